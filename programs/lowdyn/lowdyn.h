// LOWDYN main program: one batch run from the input file (named on the command
// line) to the result files.
#pragma once
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "arcorbit.h"
#include "deqldy.h"
#include "rdldyx.h"
#include "runfiles.h"

namespace tl {

// Called after every interval with the orbit and the index of the new interval.
using IntervalHook = std::function<void(const ArcOrbit& orbit, int i)>;

// Integration of one arc of DAYS days from START (MJD) with COLLEC, DEQLDY and
// ERROR1: the state Y0 (2 NEQ values, NEQ of the force model's options) at the
// start, degree Q, ITER_STEP, the velocity tolerance MAXVEL, the first step H (s),
// the semi-major axis SMA of the shadow search and the shadow flag ISHAD at the
// start (1: an entry at the start).  Every interval's usable span ends at its
// proposed next step or at the first Earth-shadow crossing (SHDCHG, 400 grid
// points); the progress line goes to the console.  KEEPALL: every interval stays
// in the result, else only the last.  More than 4000 intervals: message, EXITRC(2).
// The orbit ends, with a message naming the epoch and the height, and EXITRC(2),
// when the end of an interval lies below the Earth's radius AE, when MAXFAIL
// consecutive intervals miss the tolerance in all their tries (" *** SR COLLEC: TOO
// MANY ITERATIONS"), or when an interval no longer moves the time; BEFORESTOP (when
// given) is called first, so that a caller can write what it has collected.  The
// interval that ends below the radius is not handed to HOOK.
constexpr int MAXFAIL = 3;
ArcOrbit integrateArc(ForceModel& fm, int q, int iterStep, double& maxvel, double h, const double* y0, double start,
                      double days, double sma, int ishad, int sat, int arc, int iter, bool keepAll,
                      const IntervalHook& hook, const std::function<void()>& beforeStop = {});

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

// The file keywords of LOWDYN, and the tags of the rows a run with the options O reads
// or writes.
const FileTable& lowdynFileTable();
std::set<std::string> lowdynFileTags(const LowdynOptions& o);

// The tag of the observations of a run (EPHORB, TABSP3 and SATTYP codes): ANGLES
// (EPHORB 3), PRECISE (TABSP3 1), TABULAR_LEO (TABSP3 2, SATTYP 2), TABULAR (TABSP3 2,
// any other SATTYP) or PPD; "" in the ephemeris mode (EPHORB 1).
std::string lowdynObservationTag(int ephorb, int tabsp3, int sattyp);
// The keyword of the observation files of a run: the first input row of the file
// table with the run's observation tag (PREFIL, TABFIL, TABFILL, PPDFIL or OBSFIL).
std::string lowdynObservationKeyword(int ephorb, int tabsp3, int sattyp);

// The orbit files an orbit determination writes on request: the switch that asks for
// one (its keyword, also the tag of the file's row in the file table), its value in
// the options and what the file holds.
struct OrbitFileSwitch {
  const char* keyword;
  int LowdynOptions::*on;
  const char* what;
};
const std::vector<OrbitFileSwitch>& orbitFileSwitches();
// The result keyword of the file the switch SWITCHKEY asks for: the row of the file
// table tagged with it.
std::string orbitFileOfSwitch(const std::string& switchKey);

// Saved state of the LOWDYN output routines back to the start of a run (the
// program calls it first; tests run several programs in one process).
void resetLowdynRun();

}  // namespace tl
