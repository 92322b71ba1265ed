// Dates and times as text: the run date and time, epochs as short and full
// date-and-time texts, date texts read back, and the GPS week of an epoch.
// Epochs are Modified Julian Dates (days).
#pragma once
#include <array>
#include <string>
#include <vector>

namespace tl {

// SYSDTM: local date and time: year, month, day, difference of local time from
// UTC in minutes, hour, minute, second, millisecond.
void SYSDTM(std::array<int, 8>& clockValues);

// RUNDTM: run date "05-MAR-04" (9 characters) and run time "09:07" (5 characters).
void RUNDTM(std::string& runDate, std::string& runTime);
// The same from given clock values.
void RUNDTM(const std::array<int, 8>& clockValues, std::string& runDate, std::string& runTime);

// EPOTXT: one text "YY-MM-DD hh:mm:ss" (17 characters) per epoch, two blanks
// between them: 19*count-2 characters ("" for count <= 0).  Seconds rounding to
// 60 are printed as 60 (no carry).
std::string EPOTXT(int count, const double* epochs);
inline std::string EPOTXT(const std::vector<double>& epochs) {
  return EPOTXT(static_cast<int>(epochs.size()), epochs.data());
}

// WINTXT: one 19-character field per epoch, two blanks between them:
// 21*count-2 characters.  LAYOUT 1 "2004-03-05 12:30:00", 2 "2004 03 05 12 30 00",
// other layouts blank.  The open window ends 0 and 1.0E20 leave their field blank.
std::string WINTXT(int layout, int count, const double* epochs);
inline std::string WINTXT(int layout, const std::vector<double>& epochs) {
  return WINTXT(layout, static_cast<int>(epochs.size()), epochs.data());
}

// The same into TEXT, cut to LENGTH characters.
inline void WINTXT(int layout, int count, const double* epochs, std::string& text, std::size_t length) {
  text = WINTXT(layout, count, epochs).substr(0, length);
}

// ST2TIM: reads COUNT dates from TEXT (19 characters each, 21 apart; both WINTXT
// layouts).  A blank date gives 0 for the first and 1.0E20 for later ones.  TEXT
// must hold 21*count-2 characters (a caller that cut trailing blanks pads it
// again); a shorter text or an unreadable field ends the run (return code 2).
void ST2TIM(int reserved, int count, const std::string& text, double* epochs);

// MJDWEEK: GPS week (fraction dropped toward zero) and seconds of the week.
void MJDWEEK(double mjd, double& secondsOfWeek, int& week);

}  // namespace tl
