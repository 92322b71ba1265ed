// Calendar dates and sexagesimal fields of angles and of the day: the date
// arithmetic that the framework's date texts and the models share.
//
// Epochs are Modified Julian Dates in days (MJD = JD - 2400000.5).  The calendar
// is the Gregorian one for every date.  None of the routines keeps state.
#pragma once

namespace tl {

// MJDDAT: calendar date of an epoch.
//   mjd   Modified Julian Date (days)
//   year, month   calendar year and month (1..12)
//   day   day of the month with the fraction of the day (1.5 = noon of the first)
void MJDDAT(double mjd, int& year, int& month, double& day);

// DATMJD: Modified Julian Date of YEAR, MONTH and DAY (day of the month with
// fraction).  Months 1 and 2 count as months 13 and 14 of the year before; a day
// beyond the month's length, or month 13, counts on from the month's start.
double DATMJD(int year, int month, double day);

// RADGMS: splits an angle or a fraction of a day into three fields.
//   ityp 0: X radians -> hours, minutes, seconds of time
//        1: X radians -> degrees, arc minutes, arc seconds
//        2: X radians -> gon, hundredths, ten-thousandths of a gon (base 100)
//        3: X days    -> hours, minutes, seconds of the day (fraction of X, sign of X)
//   sign "-" for X < 0 and ' ' otherwise (types 0-2; type 3 leaves it unchanged)
//   sec  is never negative.
// Any other ITYP writes the illegal-type message and ends the run (return code 2).
void RADGMS(int ityp, double x, char& sign, int& ideg, int& imin, double& sec);

// DMSRAD: radians from degree (or, for ITYP 0, hour) fields; SIGN '-' negates.
void DMSRAD(int ityp, char sign, int ideg, int imin, double sec, double& x);

}  // namespace tl

#include <string>

namespace tl {

// calendarFieldFault: the first field of a calendar epoch outside its range, as
// "MINUTE = 61, RANGE 0 TO BELOW 60"; "" when every field lies in its range.
//   year 1 to 9999, month 1 to 12, day 1 to the length of that month (leap years
//   counted), hour, minute and second 0 to below 24, 60 and 60.  A value that is
//   not a number is out of range.  A minute of 61 would otherwise be taken as the
//   next hour's first minute without a word.
std::string calendarFieldFault(int year, int month, int day, double hour, double minute, double second);

}  // namespace tl
