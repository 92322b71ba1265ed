// Air drag: see airdrag.h.
#include "airdrag.h"

#include <cmath>

#include "calendar.h"
#include "constants.h"
#include "geodesy.h"
#include "vecmat.h"

namespace tl {

void AirDrag::setEllipsoid(double semaj, double semin, const double shift[3], const double rotang[3],
                           double scale) {
  semaj_ = semaj;
  semin_ = semin;
  for (int i = 0; i < 3; ++i) {
    shift_[i] = shift[i];
    rotang_[i] = rotang[i];
  }
  scale_ = scale;
  ellipsoidSet_ = true;
}

void AirDrag::loadEllipsoid() {
  GETDAT("WGS - 84", semaj_, semin_, shift_, rotang_, scale_);
  ellipsoidSet_ = true;
}

double AirDrag::density(const DragInput& in, const DragParameters& p, double ell[3]) {
  // The ellipsoid defaults to WGS-84 on the first call unless setEllipsoid ran before it.
  if (!ellipsoidSet_) loadEllipsoid();
  XYZELL(semaj_, semin_, shift_, rotang_, scale_, in.ref, ell);
  // Day of the year and seconds of the day.
  int year = 0, month = 0;
  double day = 0;
  MJDDAT(in.mjd, year, month, day);
  const double mjd0 = DATMJD(year, 1, 0.0);
  // DATMJD(year, 1, 0.0) is January's day 0, so noon on 1 January gives iday = 1 and sec = 43200.
  const int iday = static_cast<int>(in.mjd - mjd0);
  const double sec = (in.mjd - mjd0 - iday) * 86400.0;
  // Local apparent solar time.
  const double pi = CONSTS.PI;
  const double alphaSun = std::atan2(in.sun[1], in.sun[0]);
  // The Sun's hour angle (theta plus longitude minus the Sun's right ascension), turned from
  // radians into hours, plus 12 so that the Sun on the meridian gives noon; fmod may return a
  // negative value, hence the next line.
  double stl = std::fmod((in.theta - alphaSun + ell[1]) * 12.0 / pi + 12.0, 24.0);
  if (stl < 0.0) stl += 24.0;
  const double ap[7] = {p.mag, p.mag, p.mag, p.mag, p.mag, p.mag, p.mag};
  double d[8], t[2];
  msis_.GTD6(iday, sec, ell[2] / 1000.0, ell[0] * 180.0 / pi, ell[1] * 180.0 / pi, stl, p.solar, p.solar, ap, 48, d,
             t);
  // d[5] is the total mass density in g/cm^3; times 1000 gives kg/m^3.
  return d[5] * 1000.0;
}

double AirDrag::acceleration(const DragInput& in, const DragParameters& p, double f[3]) {
  double ell[3];
  const double rho = density(in, p, ell);
  // Velocity relative to the co-rotating atmosphere, Earth-fixed axes.
  double vrel[3];
  MATV3(in.v, in.m, vrel);
  // The atmosphere co-rotates at distance-from-axis times the rotation rate, so vrel = v - omega x
  // r in Earth-fixed axes.
  const double rot = std::sqrt(in.ref[0] * in.ref[0] + in.ref[1] * in.ref[1]) * CONSTS.OMEGA;
  vrel[0] += rot * std::sin(ell[1]);
  vrel[1] -= rot * std::cos(ell[1]);
  const double vn = norm(vrel);
  const double k = -p.cd * p.scale * 0.5 * p.amRatio * rho * vn;
  const double aef[3] = {k * vrel[0], k * vrel[1], k * vrel[2]};
  double a[3];
  // The drag, opposite to vrel, is rotated back by the transposed matrix and added to f.
  MATTV3(aef, in.m, a);
  for (int i = 0; i < 3; ++i) f[i] += a[i];
  return rho;
}

}  // namespace tl
