// LOWDYN main program: one batch run from the input file (named on the command
// line) to the result files.
#pragma once
#include "arcintegration.h"
#include "lowdynfiles.h"
#include "rdldyx.h"

namespace tl {

// LOWDYN: fills the unit block, opens the system files, reads the constants and
// the options and runs the mode of EPHORB; ends through EXITRC.
//   Mode 1 ("EPHEMERIS"): integrates the test satellite over INT_LENGTH days and
//   writes ELEFIL (MEASEL), TABPOS (EPHOUT) and, when the keyword EPHFILE names a
//   file, the SP3-c orbit of the TABPOS epochs.
//   Modes 2 ("ORBIT_DET(PSEUDO_OBS)", positions of GETOBS; the positions of a PPD
//   file whose header names a sensor are those of that sensor, whose offset SENOFF
//   takes into the computed positions) and 3 (angles of
//   OBSREA, station epochs taken from UTC to GPS time with the pole file's GPS-UTC):
//   per satellite the arcs of SETLCQ, per arc NUM_ITER_ODET iterations of
//   integration (NEQ 21) and estimation pass (variational equations of the
//   dynamical parameters by VARQUA/DEQVAR, SETNOR per observation, pulses from the
//   second iteration on); the arc listing after the last iteration; estimated
//   gravity-field coefficients stacked over the arcs (IPOTCO 1) and solved at the
//   last arc of the last satellite (IPOTCO 2, listed after it); STDORB, TABOUT and
//   EPHFILE from one more integration with the final elements and pulses (the
//   standard orbit written at the end in the order arc, interval, satellite); the
//   run summary (mode 2).
void LOWDYN();

// Saved state of the LOWDYN output routines back to the start of a run (the
// program calls it first; tests run several programs in one process).
void resetLowdynRun();

}  // namespace tl
