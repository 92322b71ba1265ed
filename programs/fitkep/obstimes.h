// FITKEP's minor-planet epochs and the pole file: a UTC epoch from 1972 is moved to
// dynamical time with the leap seconds of the pole file (keyword POLE) and the
// observatory turned with its UT1-UTC.  Epochs after the pole file's last record take
// the last record's values; epochs from 1972 before its first record take the ET-UT
// table, as those before 1972.  How far such an epoch may be off, and how far that
// moves its computed direction, is estimated from the observations themselves, told
// in one warning after the observations are read, and an improvement refuses the
// observations it would move by more than the best observations' accuracy.
#pragma once
#include <string>

#include "bngobs.h"

namespace tl {

// UTC in whole seconds of TAI, with leap seconds, from 1972 January 1 (MJD 41317).
constexpr double FITKEP_FIRST_LEAP_MJD = 41317.0;

// How an observation's epoch is moved to dynamical time (FitkepObservations::TSCALE).
enum FitkepTimeScale : int {
  TSCALE_EXACT = 0,       // from the pole file's records (UTC from 1972), or the ET-UT table before 1972
  TSCALE_AFTER = 1,       // after the last record, before the first day a leap second could follow it
  TSCALE_AFTER_LEAP = 2,  // after the last record, from the first day a leap second could follow it
  TSCALE_BEFORE = 3,      // from 1972, before the first record
};

// The largest change of an observation's computed direction (arcseconds) that its
// epoch's unknown time scale may make in an improvement: the accuracy of the best
// astrometry of minor planets from the ground (a few hundredths to a tenth of an arc
// second).  A larger change would move the fit by more than such an observation's error.
constexpr double FITKEP_TIMESCALE_TOLERANCE = 0.1;

// The seconds an epoch of the time-scale kind KIND may be off: a leap second the pole
// file does not hold (TT and UT1 1 s early after a positive leap second), or UT1-UTC,
// which leap seconds keep within 0.9 s, taken as 0 before the first record; 0 for the
// other kinds.
double fitkepTimeScaleError(int kind);

// The epochs of a minor-planet observation at the UT epoch UT (MJD) of its record.
// From 1972 (MJD 41317) UT is UTC: within the pole file's records TT = UTC + 32.184 s +
// (TAI-UTC), TAI-UTC = (GPS-UTC) + 19 s, UT1 = UTC + (UT1-UTC), both from the pole file
// (POLVAL); after its last record (one minute on) GPS-UTC and UT1-UTC of the last
// record, held; before its first record, and before 1972, TT = UT + ETUTF(UT), UT1 = UT.
// Given:    UT   MJD of the record (UTC from 1972)
// Returned: TT   MJD, dynamical time
//           UT1  MJD, UT1
//           KIND the time-scale kind (FitkepTimeScale)
void minorPlanetTimes(double UT, double& TT, double& UT1, int& KIND);

// The pole file's span as minor-planet epochs need it (read once per run through
// POLSPN; the state lives in bngobsState()): false when it holds no record.
bool fitkepPoleSpan();

// After the observations of a minor planet are read (OBS.TSCALE set): OBS.TMOVE of each
// observation that may be off by a second (kinds TSCALE_AFTER_LEAP, TSCALE_BEFORE), its
// observed motion over that time (arcseconds): the angle to the nearest observation of
// its station 0.002 to 0.5 days away over their time difference, times
// fitkepTimeScaleError; -1 without such an observation.  Then one warning per group of
// epochs the pole file does not give (after its last record, before its first), on
// LUERR, the program output and the console: the pole file and its last (first) epoch,
// the span and numbers of the observations, the values taken, what a leap second (or
// UT1-UTC) there would change, the limit an improvement keeps and how to extend the file.
void reportTimeScales(FitkepObservations& OBS);

// The observations an improvement would use (blank mark) whose epochs' time scale may
// move their computed directions by more than FITKEP_TIMESCALE_TOLERANCE: false (and,
// with REPORT, the refusal naming their count, the largest change and their numbers,
// " *** " with AUTO 1, where the run ends, " ### " in the dialogue, where the marks are
// asked for again) when there are any; the improvement is then not made.
bool fitkepEpochsUsable(const std::string& routine, const FitkepObservations& OBS, bool REPORT, int AUTO);

}  // namespace tl
