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

// MJDSEC: the epoch (MJD) SECONDS after the epoch T (MJD).  T is taken to its whole
// microsecond of the day (an MJD in double precision holds an epoch only to about
// 0.6 microseconds) and the seconds are added to the seconds of the day, so that the
// result is one rounding of an MJD off (a third of a microsecond), however many sums
// lie behind it: a whole-microsecond epoch stays recoverable.
double MJDSEC(double t, double seconds);

}  // namespace tl
