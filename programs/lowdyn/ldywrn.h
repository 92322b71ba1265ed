// LDYWRN: warnings on panel values that RDLDYX does not read because other options
// exclude them, so that a switch set in the panel never goes unused without a word.
#pragma once
#include "rdldyx.h"

namespace tl {

// LDYWRN: compares the raw panel values of ROCKIV, SC_DIRRAD and SATNUM with the
// options OPT as RDLDYX set them, and the pulses with the iterations, and writes on
// LUERR (the run continues):
// - " ### SR LDYWRN: ROCKIV 1 NOT USED" with the reason: NGR_ACC 1 (the accelerometer
//   data stand for the non-gravitational forces), SATTYP LEO, an EPHORB other than
//   ORBIT_DET(PSEUDO_OBS), or RPR0 1 (the direct radiation pressure excludes the
//   navigation-satellite model: RPR0 is read first and wins);
// - " ### SR LDYWRN: SC_DIRRAD 1 NOT USED": the scale belongs to the direct radiation
//   pressure of RPR0, which is off;
// - " ### SR LDYWRN: SATNUM NOT USED WITH SATTYP LEO": a low-satellite run fits every
//   satellite of its orbit files; a number of a navigation satellite is named as such;
// - " ### SR LDYWRN: STOPUL 1 WITH NUM_ITER_ODET n: THE PULSES ARE NOT ESTIMATED" in an
//   orbit determination of fewer than 4 iterations (the pulses are held in 1 to 3).
// Keywords missing from the panel are passed over without the reader's report.
void LDYWRN(const LowdynOptions& opt);

}  // namespace tl
