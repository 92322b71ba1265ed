// Named references ("$X", "${NAME}") and the dates behind the menu's date and session
// variables.
#pragma once
#include <QString>

// TEXT with every named reference replaced: "${TL}" by the root directory (when it is set),
// any other name by the process environment. An undefined name stays and is reported
// ("System Variable not Defined:\n$" + name); a '{' without '}' ends the expansion
// ("Mismatched Parentheses in\n" + text). Inserted text is never searched again.
QString expandEnvVars(const QString& text);

// A Modified Julian Date (days; the fraction is the time of day) with calendar, GPS-week
// and day-of-year conversions.
class t_date {
public:
  explicit t_date(double mjd = 0) : mjd_(mjd) {}
  void setMJD(double mjd) { mjd_ = mjd; }
  void setYMD(int year, int month, double day);   // day 1.0 is 0 h of the first
  void setGPS(int week, double dayOfWeek);        // GPS week 0 begins at MJD 44244
  void setDOY(int year, double dayOfYear);        // day of year 1.0 is 1 January, 0 h
  double mjd() const { return mjd_; }
  void ymd(int& year, int& month, double& day) const;
  void gps(int& week, double& dayOfWeek) const;
  void doy(int& year, double& dayOfYear) const;

  // Date of year Y, month M, day D (M 1 and 2 count as months 13 and 14 of the year before).
  static double mjdOf(int year, int month, double day);

  // Whether MJD lies in the years 1 to 9999, the dates whose parts the menu can show and
  // convert (a four-digit year); false for NaN and infinities.
  static bool inRange(double mjd);

private:
  double mjd_;
};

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
