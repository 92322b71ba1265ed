/*
 * Computes Greenwich mean sidereal time from a UT1 epoch, and adds seconds to an MJD epoch through
 * its seconds of day rounded to the microsecond.
 */
#include "calendar.h"

#include <cmath>

namespace tl {

namespace {
constexpr double kPi = 3.14159265358979323846;
}

double GMSTRA(double ut1) {
  const double t = (ut1 - 51544.5) / 36525.0;
  const double g = 24110.54841 + 8640184.812866 * t + 0.093104 * t * t - 0.0000062 * t * t * t;
  // s is the UT1 seconds of the day: t*3155760000 + 43200 equals (ut1 - 51544)*86400, taken modulo
  // one day.
  const double s = std::fmod(t * 3155760000.0 + 43200.0, 86400.0);
  double theta = std::fmod((g + s) * kPi / 43200.0, 2.0 * kPi);
  if (theta < 0.0) theta += 2.0 * kPi;
  return theta;
}

double MJDSEC(double t, double seconds) {
  const double day = std::floor(t);
  const double sod = std::round((t - day) * 86400.0e6) / 1.0e6 + seconds;
  const double days = std::floor(sod / 86400.0);
  return (day + days) + (sod - days * 86400.0) / 86400.0;
}

}  // namespace tl
