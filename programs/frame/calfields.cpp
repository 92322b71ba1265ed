#include "calfields.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "exitrc.h"
#include "textutil.h"
#include "unitnr.h"
#include "units.h"

namespace tl {

namespace {
constexpr double kPi = 3.14159265358979323846;
}

void MJDDAT(double mjd, int& year, int& month, double& day) {
  const double f = std::fmod(mjd, 1.0);
  const double z = mjd + 1.0 - f + 2400000.0;
  const double alpha = std::trunc((z - 1867216.25) / 36524.25);
  const double a = z + 1.0 + alpha - std::trunc(alpha / 4.0);
  const double b = a - 1720995.0;
  const double c = std::trunc((b - 122.1) / 365.25);
  const double d = 365.25 * c - std::fmod(365.25 * c, 1.0);
  const double e = std::trunc((b - d) / 30.6001);
  day = b - d - std::trunc(30.6001 * e) + f;
  month = static_cast<int>(e <= 13.0 ? e - 1.0 : e - 13.0);
  year = static_cast<int>(month > 2 ? c : c + 1.0);
}

double DATMJD(int year, int month, double day) {
  // 64-bit arithmetic: any year and month read from a file give a finite value.
  long long y = year, m = month;
  if (m <= 2) {
    y -= 1;
    m += 12;
  }
  const long long a = y / 100;
  const long long b = 2 - a + a / 4;
  const double yd = 365.25 * static_cast<double>(y);
  return (yd - std::fmod(yd, 1.0)) - 679006.0 + std::trunc(30.6001 * static_cast<double>(m + 1)) + day +
         static_cast<double>(b);
}

void RADGMS(int ityp, double x, char& sign, int& ideg, int& imin, double& sec) {
  double s = 0.0;
  double u = 60.0;
  switch (ityp) {
    case 0: s = std::fabs(x) * 43200.0 / kPi; break;
    case 1: s = std::fabs(x) * 648000.0 / kPi; break;
    case 2: s = std::fabs(x) * 2000000.0 / kPi; u = 100.0; break;
    case 3: s = std::fmod(x, 1.0) * 86400.0; break;
    default: {
      const int lu = UNITNR.LUERR;
      writeLine(lu, "");
      writeLine(lu, " *** SR RADGMS: ILLEGAL TRANSFORMATION TYPE");
      writeLine(lu, std::string(16, ' ') + "TRANS. TYPE:" + formatI(ityp, 2));
      writeLine(lu, "");
      EXITRC(2);
    }
  }
  s += 0.000001;
  const double u2 = u * u;
  const double deg = std::trunc(s / u2);
  const double min = std::trunc((s - deg * u2) / u);
  sec = s - deg * u2 - min * u - 0.000001;
  if (sec < 0.0) sec = 0.0;
  ideg = static_cast<int>(deg);
  imin = static_cast<int>(min);
  if (ityp != 3) sign = x < 0.0 ? '-' : ' ';
}

void DMSRAD(int ityp, char sign, int ideg, int imin, double sec, double& x) {
  const double f = ityp == 0 ? 3.819718634205488 : 57.29577951308232;
  x = (ideg + imin / 60.0 + sec / 3600.0) / f;
  if (sign == '-') x = -x;
}

}  // namespace tl

namespace tl {

std::string calendarFieldFault(int year, int month, int day, double hour, double minute, double second) {
  int ndays = 31;
  if (month >= 1 && month <= 12 && year >= 1 && year <= 9999) {
    const int next = month == 12 ? 1 : month + 1;
    ndays = static_cast<int>(std::lround(DATMJD(month == 12 ? year + 1 : year, next, 1.0) - DATMJD(year, month, 1.0)));
  }
  const struct {
    const char* name;
    double value, lo, hi;
    bool open;  // the upper bound excluded
  } fields[] = {{"YEAR", static_cast<double>(year), 1, 9999, false},
                {"MONTH", static_cast<double>(month), 1, 12, false},
                {"DAY", static_cast<double>(day), 1, static_cast<double>(ndays), false},
                {"HOUR", hour, 0, 24, true},
                {"MINUTE", minute, 0, 60, true},
                {"SECOND", second, 0, 60, true}};
  for (const auto& f : fields) {
    if (f.value >= f.lo && (f.open ? f.value < f.hi : f.value <= f.hi)) continue;
    char v[40];
    std::snprintf(v, sizeof v, "%.10g", f.value);
    return std::string(f.name) + " = " + v + ", RANGE " + std::to_string(static_cast<int>(f.lo)) + " TO " +
           (f.open ? "BELOW " : "") + std::to_string(static_cast<int>(f.hi));
  }
  return {};
}

}  // namespace tl
