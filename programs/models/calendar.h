// Calendar dates, sexagesimal angle fields (from the framework) and Greenwich mean
// sidereal time.
//
// Epochs are Modified Julian Dates in days (MJD = JD - 2400000.5).  None of the
// routines keeps state.
#pragma once

#include "calfields.h"

namespace tl {

// GMSTRA: Greenwich mean sidereal time (IAU 1982) in radians, in [0, 2 pi), of the
// UT1 epoch UT1 (MJD).
double GMSTRA(double ut1);

}  // namespace tl
