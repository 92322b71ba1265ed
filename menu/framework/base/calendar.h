// Dates of the menu as Modified Julian Dates, with their calendar parts.
#pragma once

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
