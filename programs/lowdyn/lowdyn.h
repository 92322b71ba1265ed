// LOWDYN main program: one batch run from the input file (named on the command
// line) to the result files.
#pragma once
#include <vector>

#include "rdldyx.h"

namespace tl {

// Orbit of one arc as the integration loop leaves it: per interval the polynomial
// (NEQ x (Q+1) coefficients), the step H the integrator used, the start T (s since
// the arc start) and the usable length L (s); the shadow entries and exits (MJD).
struct ArcOrbit {
  int q = 0, neq = 3;
  double start = 0;  // arc start (MJD)
  std::vector<std::vector<double>> coef;
  std::vector<double> h, t, len;
  std::vector<double> shadowEntry, shadowExit;
  // Index of the interval whose usable span contains TSEC (s since the arc start),
  // searched from HINT (the current interval) and then from the first; -1 = none.
  int find(double tsec, int hint = 0) const;
};

// LOWDYN: fills the unit block, opens the system files, reads the constants and
// the options and runs the mode of EPHORB; ends through EXITRC.
//   Mode 1 ("EPHEMERIS"): integrates the test satellite over INT_LENGTH days and
//   writes ELEFIL (MEASEL), TABPOS (EPHOUT) and, when the keyword EPHFILE names a
//   file, the SP3-c orbit of the TABPOS epochs.
//   Modes 2 and 3 (orbit determination) end with a message and return code 2 in
//   this build.
void LOWDYN();

// Saved state of the LOWDYN output routines back to the start of a run (the
// program calls it first; tests run several programs in one process).
void resetLowdynRun();

}  // namespace tl
