// Sun, Moon, precession, nutation and Earth-orientation tables over an arc.
#include "arctables.h"

#include <algorithm>
#include <cmath>

#include "exitrc.h"
#include "m2util.h"
#include "pole.h"
#include "precnut.h"
#include "refsys.h"
#include "sunmoon.h"

namespace tl {

int REFSYS = 2;

ArcTableState& arcTableState() {
  static ArcTableState state;
  return state;
}

double QITCEN(double u, double u2, double ym, double y0, double yp) {
  return y0 + u * (yp - ym) / 2.0 + u2 * (yp - 2.0 * y0 + ym) / 2.0;
}

namespace {

constexpr double kGpsToTt = 0.0005924074074074074;  // 51.184 s in days

// Epoch of the last of COUNT grid points from ORIGIN, H days apart: the one expression
// of the build and of the evaluation, so that both round alike.
double lastPoint(double origin, double count, double h) { return origin + (count - 1.0) * h; }

}  // namespace

double arcTablePoints(double start, double end, double step, double tolerance) {
  const double h = step / 24.0;
  const double d = end - start;
  const double m = std::round(d / h) + 1.0;  // halves away from zero
  double count = (d - (m - 1.0) * h > tolerance) ? m + 1.0 : m;
  // Quadratic interpolation needs three points: a short arc gets a grid that
  // reaches past its end instead of a table read beyond its last point.
  if (count < 3.0) count = 3.0;
  // One rule for the end: the evaluation takes an epoch less than TOLERANCE past the
  // last point.  An end that the evaluation, rounding its own way, would find that far
  // past the last point (an end one minute past a grid point) gets the next point.
  if (std::isfinite(count))
    while (!(end - lastPoint(start, count, h) < tolerance)) count += 1.0;
  return count;
}

namespace {

// The table of COUNT points from START with a grid of STEP hours, its end epoch END.
void build(double start, double end, double step, double count) {
  ArcTableState& s = arcTableState();
  const double h = step / 24.0;
  s.origin = start;
  s.end = end;
  s.h = h;
  s.count = count > 1e9 ? 1000000000 : static_cast<int>(count);
  if (s.count > ArcTableState::kMaxPoints) {
    const int requested = s.count;
    s.count = 0;  // nothing valid is held
    m2::message({" *** SR MOSUPN: TOO MANY DATA POINTS OF SUN/MOON TABLE",
                 m2::indent16() + "NUMBER OF POINTS RTEQUESTED  :" + m2::field("(I5)", requested),
                 m2::indent16() + "MAX. NUMBER OF POINTS ALLOWED:" +
                     m2::field("(I5)", ArcTableState::kMaxPoints)});
    EXITRC(2);
  }
  const std::size_t n = static_cast<std::size_t>(s.count);
  s.epoch.assign(n, 0.0);
  s.pre.assign(9 * n, 0.0);
  s.nut.assign(9 * n, 0.0);
  s.sun.assign(4 * n, 0.0);
  s.moon.assign(4 * n, 0.0);
  s.xp.assign(n, 0.0);
  s.yp.assign(n, 0.0);
  s.ut1.assign(n, 0.0);
  s.gps.assign(n, 0.0);
  const int refsys = REFSYS;
  for (std::size_t i = 0; i < n; ++i) {
    const double t = s.origin + static_cast<double>(i) * h;
    const double tt = t + kGpsToTt;
    s.epoch[i] = t;
    double p[3][3], q[3][3];
    PRECMT(refsys, 0.5, tt, p);
    NUTAMT(refsys, 1.0, tt, q);
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) {
        s.pre[9 * i + 3 * r + c] = p[r][c];
        s.nut[9 * i + 3 * r + c] = q[r][c];
      }
    SUNPOS(refsys, 0.5, tt, &s.sun[4 * i]);
    MOONPOS(refsys, 0.5, tt, &s.moon[4 * i]);
    POLVAL(t < s.poleUntil ? t : s.poleUntil, 1, s.xp[i], s.yp[i], s.ut1[i], s.gps[i]);
  }
}

}  // namespace

void buildArcTables(double start, double end, double step) {
  ArcTableState& s = arcTableState();
  const double h = step / 24.0;
  double count = arcTablePoints(start, end + ARC_TABLE_REACH, step, s.tolerance);
  double reach = end + ARC_TABLE_REACH;
  // A JPL ephemeris that ends within the reach: the grid stops at its last point the
  // file holds, but never before the arc's end.
  const double last = sunMoonLastEpoch(REFSYS) - kGpsToTt;
  if (last < lastPoint(start, count, h)) {
    const double held = std::floor((last - start) / h) + 1.0;
    count = std::max(arcTablePoints(start, end, step, s.tolerance), std::min(count, held));
    reach = std::max(end, std::min(reach, lastPoint(start, count, h)));
  }
  s.poleUntil = end;
  build(start, reach, step, count);
  s.poleUntil = 1e300;
}

void MOSUPN(double epoch, int selection, double start, double end, double step, double& xpole,
            double& ypole, double& ut1utc, double& gpsutc, double pre[3][3], double nut[3][3],
            double sun[4], double moon[4]) {
  if (epoch == 0.0) {
    build(start, end, step, arcTablePoints(start, end, step, arcTableState().tolerance));
    return;
  }
  const ArcTableState& s = arcTableState();
  if (s.count == 0) {
    m2::message({" *** SR MOSUPN: ATTEMPT TO EVALUATE SUN/MOON TABLE",
                 m2::indent16() + "BEFORE INITIALIZATION !"});
    EXITRC(2);
  }
  const double dt = epoch - s.origin;
  const double de = epoch - lastPoint(s.origin, s.count, s.h);
  double kd = std::trunc(dt / s.h + 1.0);
  if (-s.tolerance < dt && dt < 0.0) kd = 1.0;
  if (0.0 < de && de < s.tolerance) kd = s.count;
  // Past the last grid point only the one-minute tolerance counts as inside.
  if (kd < 1.0 || kd > s.count || de >= s.tolerance) {
    m2::message({" *** SR MOSUPN: REQUESTED TIME FOR SUN/MOON TABLE OUTSIDE TABLE",
                 m2::indent16() + "REQUESTED TIME: " + m2::epochText(epoch),
                 m2::indent16() + "START OF TABLE: " + m2::epochText(s.origin),
                 m2::indent16() + "END OF TABLE  : " + m2::epochText(s.end)});
    EXITRC(2);
  }
  int k = static_cast<int>(kd) - 1;  // 0-based
  if (k == 0) k = 1;
  if (k == s.count - 1) k = s.count - 2;
  const double u = (epoch - s.epoch[k]) / s.h;
  const double u2 = u * u;
  auto q = [&](const std::vector<double>& v, int stride, int j) {
    return QITCEN(u, u2, v[(k - 1) * stride + j], v[k * stride + j], v[(k + 1) * stride + j]);
  };
  if (selection == -1 || selection == 1) {
    xpole = q(s.xp, 1, 0);
    ypole = q(s.yp, 1, 0);
    double g[3] = {s.gps[k - 1], s.gps[k], s.gps[k + 1]};
    double w[3] = {s.ut1[k - 1], s.ut1[k], s.ut1[k + 1]};
    double j = std::round((g[1] - g[0]) * 86400.0);
    if (j != 0.0) {
      g[1] -= j / 86400.0;
      w[1] -= j / 86400.0;
    }
    j = std::round((g[2] - g[1]) * 86400.0);
    if (j != 0.0) {
      g[2] -= j / 86400.0;
      w[2] -= j / 86400.0;
    }
    ut1utc = QITCEN(u, u2, w[0], w[1], w[2]);
    gpsutc = QITCEN(u, u2, g[0], g[1], g[2]);
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) {
        pre[r][c] = q(s.pre, 9, 3 * r + c);
        nut[r][c] = q(s.nut, 9, 3 * r + c);
      }
  }
  if (selection == -1 || selection == 2) {
    for (int j = 0; j < 4; ++j) sun[j] = q(s.sun, 4, j);
  }
  if (selection == -1 || selection == 3) {
    for (int j = 0; j < 4; ++j) moon[j] = q(s.moon, 4, j);
  }
}

}  // namespace tl
