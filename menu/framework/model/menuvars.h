// Sessions of the menu's session table behind its date and session variables (the variables
// themselves are t_menuconf::substitute and its kin, defined in menuvars.cpp). Dates are
// t_date of calendar.h, named references ("$X", "${NAME}") expandEnvVars of namedrefs.h.
#pragma once
#include "base/calendar.h"
#include "base/namedrefs.h"

#include <QString>


// A date and session of the menu's session table, moved by a number of sessions.
class t_sessdate {
public:
  // YEARTEXT: four-digit year; SESSIONTEXT: day of year in three digits and the session
  // character; OFFSET: number of sessions to move. Reports a session missing from the table
  // (the first session is used, the offset dropped) and an offset beyond the table.
  t_sessdate(const QString& yearText, const QString& sessionText, int offset);

  bool valid() const { return position_ >= 0; }
  int position() const { return position_; }
  bool wildcardMode() const { return wildcard_; }
  double date() const { return date_; }  // MJD of the session's day (valid positions only)

  // Formatted parts; strings of blanks of the usual width when the position is invalid.
  QString mjdText() const;      // "%5.5d"
  QString year2() const;        // "%2.2d", year modulo 100
  QString year4() const;        // "%4.4d"
  QString month() const;        // "%2.2d"
  QString day() const;          // "%2.2d", integer part
  QString dayOfYear() const;    // "%3.3d", integer part
  QString gpsWeek() const;      // "%4.4d"
  QString gpsDay() const;       // "%d", integer part
  QString sessionChar() const;  // one character

private:
  double base_ = 0;
  bool wildcard_ = false;
  int position_ = -1;
  double date_ = 0;
  QString sessionName_;
};
