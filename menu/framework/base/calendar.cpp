#include "calendar.h"

#include <climits>
#include <cmath>

double t_date::mjdOf(int year, int month, double day) {
  long long y = year;  // 64-bit: any year and month give a finite value
  long long m = month;
  if (m <= 2) {
    y -= 1;
    m += 12;
  }
  const long long a = y / 100;
  return std::trunc(365.25 * static_cast<double>(y)) - 679006.0 + std::floor(30.6001 * static_cast<double>(m + 1)) +
         2 - static_cast<double>(a) + static_cast<double>(a / 4) + day;
}

bool t_date::inRange(double mjd) {
  static const double first = mjdOf(1, 1, 1.0);
  static const double end = mjdOf(10000, 1, 1.0);
  return mjd >= first && mjd < end;
}

void t_date::setYMD(int year, int month, double day) { mjd_ = mjdOf(year, month, day); }
void t_date::setGPS(int week, double dayOfWeek) { mjd_ = 7.0 * week + dayOfWeek + 44244.0; }
void t_date::setDOY(int year, double dayOfYear) { mjd_ = mjdOf(year, 1, 0) + dayOfYear; }

namespace {
// D cut towards zero to an integer; values beyond the integers (and NaN) give the nearest end
// instead of an undefined conversion. Dates in the years 1 to 9999 never reach the ends.
int toInt(double d) {
  if (!(d > static_cast<double>(INT_MIN))) return INT_MIN;
  if (!(d < static_cast<double>(INT_MAX))) return INT_MAX;
  return static_cast<int>(d);
}
}  // namespace

void t_date::ymd(int& year, int& month, double& day) const {
  const double f = mjd_ - std::trunc(mjd_);
  const double z = std::trunc(mjd_ + 1) + 2400000.0;
  const double alpha = std::trunc((z - 1867216.25) / 36524.25);
  const double b = z + 1 + alpha - std::trunc(alpha / 4) - 1720995.0;
  const double c = std::trunc((b - 122.1) / 365.25);
  const double e = std::trunc((b - std::trunc(365.25 * c)) / 30.6001);
  day = b - std::trunc(365.25 * c) - std::trunc(30.6001 * e) + f;
  month = toInt(e > 13 ? e - 13 : e - 1);
  year = toInt(c);
  if (month <= 2 && year < INT_MAX) ++year;
}

void t_date::gps(int& week, double& dayOfWeek) const {
  const double t = mjd_ - 44244.0;
  week = toInt(std::floor(t / 7));
  dayOfWeek = t - 7.0 * week;
}

void t_date::doy(int& year, double& dayOfYear) const {
  int month;
  double day;
  ymd(year, month, day);
  dayOfYear = mjd_ - mjdOf(year, 1, 0);
}
