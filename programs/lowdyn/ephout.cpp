#include "ephout.h"

#include <cmath>
#include <string>

#include "calendar.h"
#include "constants.h"
#include "elements.h"
#include "exitrc.h"
#include "fmt.h"
#include "pole.h"
#include "precnut.h"
#include "refsys.h"
#include "unitnr.h"
#include "units.h"
#include "vecmat.h"

namespace tl {

namespace {

constexpr double TWO_PI = 2.0 * 3.14159265358979323846;
constexpr double DEG = 180.0 / 3.14159265358979323846;

void writeRecords(int lu, const char* layout, const fmt::Values& values) {
  for (const auto& record : fmt::writeRecords(layout, values)) writeLine(lu, record);
}

// Whole number nearest to X, halves away from zero.
double nearestWhole(double x) { return std::round(x); }

}  // namespace

ElePosState& elePosState() {
  static ElePosState s;
  return s;
}
EphOutState& ephOutState() {
  static EphOutState s;
  return s;
}
MeaselState& measelState() {
  static MeaselState s;
  return s;
}

void ELEPOS(double gm, double a, double e, double incl, double node, double per, double tper, double t,
            double x[3], double v[3]) {
  ElePosState& s = elePosState();
  if (a != s.a || e != s.e || gm != s.gm) {
    s.a = a;
    s.e = e;
    s.gm = gm;
    s.b = a * std::sqrt(1.0 - e * e);
    s.n = std::sqrt(gm / (a * a * a));
  }
  if (incl != s.incl || node != s.node || per != s.per) {
    s.incl = incl;
    s.node = node;
    s.per = per;
    const double cO = std::cos(node), sO = std::sin(node), cw = std::cos(per), sw = std::sin(per);
    const double ci = std::cos(incl), si = std::sin(incl);
    s.p[0] = cO * cw - sO * sw * ci;
    s.p[1] = sO * cw + cO * sw * ci;
    s.p[2] = sw * si;
    s.q[0] = -cO * sw - sO * cw * ci;
    s.q[1] = -sO * sw + cO * cw * ci;
    s.q[2] = cw * si;
  }
  const double m = s.n * (t - tper);
  double ea = m;
  for (int k = 0; k < 6; ++k) {
    const double d = (m - ea + e * std::sin(ea)) / (1.0 - e * std::cos(ea));
    ea += d;
    if (std::fabs(d) < 1e-12) break;
  }
  const double ce = std::cos(ea), se = std::sin(ea), den = 1.0 - e * ce;
  const double xo = a * (ce - e), yo = s.b * se;
  const double vx = -a * s.n * se / den, vy = s.b * s.n * ce / den;
  for (int k = 0; k < 3; ++k) {
    x[k] = xo * s.p[k] + yo * s.q[k];
    v[k] = vx * s.p[k] + vy * s.q[k];
  }
}

void earthFixedPosition(int eoppa, double tmjd, const double r[3], double rf[3]) {
  double xp = 0, yp = 0, ut1utc = 0, gpsutc = 0;
  double nut[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  if (eoppa == 1) POLVAL(tmjd, 0, xp, yp, ut1utc, gpsutc);
  // Dynamical time of the epoch: GPS time + 51.184 s.
  const double tt = tmjd + 51.184 / 86400.0;
  if (eoppa == 1) NUTAMT(2, 24.0, tt, nut);
  double prec[3][3];
  PRECMT(REFSYS, 24.0, tt, prec);
  double r1[3];
  MATV3(r, prec, r1);
  MATV3(r1, nut, r1);
  const double theta = GMSTRA(tmjd + ut1utc - gpsutc) + nut[1][0];
  double rot[3][3];
  ERTPOL(theta, xp, yp, rot);
  MATV3(r1, rot, rf);
}

void EPHOUT(int lu, int eoppa, double gm, double tsec, double tmjd, const double state[9], const double ele0[6]) {
  EphOutState& s = ephOutState();
  if (s.first) {
    s.first = false;
    s.t0 = tmjd;
    writeRecords(lu,
                 "('X, Y, Z (Earth-fixed),',' Diff. w.r.t. initial osc. orbit (rad,along, out)',"
                 "' Perturbing acceleration  (rad,along, out)'/5X,' MJD',17X,'X',18X,'Y',18X,'Z',17X,"
                 "'d(rad)',7X,'d(along)',9X,'d(out)',5X,'da(rad)',7X,'da(along)',7X,'da(out)',7X,"
                 "'arg.lat.'/175('*')/)",
                 {});
  }
  // 1-2. Difference to the Keplerian orbit and the perturbing acceleration.
  double xk[3], vk[3];
  ELEPOS(gm, ele0[0], ele0[1], ele0[2], ele0[3], ele0[4], ele0[5], tsec, xk, vk);
  const double* r = state;
  const double* v = state + 3;
  const double rr = norm(r);
  double d[3], acc[3], dr[3], da[3];
  for (int k = 0; k < 3; ++k) {
    d[k] = r[k] - xk[k];
    acc[k] = state[6 + k] + gm * r[k] / (rr * rr * rr);
  }
  VECFRM(d, r, v, dr);
  VECFRM(acc, r, v, da);
  // 3. Continuous argument of latitude.
  double a, e, incl, node, per, tper;
  XYZELE(gm, 0.0, r, v, a, e, incl, node, per, tper);
  double r3[3][3], r1[3][3], p[3];
  ROTAXS(3, node, r3);
  ROTAXS(1, incl, r1);
  MATV3(r, r3, p);
  MATV3(p, r1, p);
  double u = std::atan2(p[1], p[0]);
  if (!s.haveU) {
    if (u > 0) u -= TWO_PI;
    s.haveU = true;
  } else {
    u += TWO_PI * nearestWhole((s.uPrev - u) / TWO_PI);
  }
  s.uPrev = u;
  // 4. Earth-fixed position.
  double rf[3];
  earthFixedPosition(eoppa, tmjd, r, rf);
  writeRecords(lu, "(F13.8,3F20.3,3F15.3,3D15.6,F12.3)",
               {tmjd - s.t0, rf[0], rf[1], rf[2], dr[0], dr[1], dr[2], da[0], da[1], da[2], u * DEG});
}

void MEASEL(int lu, int nrev, double gm, double tmjd, double /*tref*/, double ttab, const double ele[6]) {
  if (nrev < 0) return;
  MeaselState& s = measelState();
  if (s.first) {
    s.first = false;
    writeRecords(lu,
                 "('# MEAN/OSCULATING ELEMENTS',38X,A9,2X,A5/'#',4X,' MJD',14X,'A',12X,'E',12X,'INCL',9X,"
                 "'NODE',11X,'PER',10X,'SIGMA0'/'# ',95('*'))",
                 {CONSTS.DATE, CONSTS.TIME});
  }
  const double n = std::sqrt(gm / (ele[0] * ele[0] * ele[0]));
  const double half = ttab / 86400.0 / 2.0;
  if (s.openWindow) {
    s.openWindow = false;
    s.count = 0;
    s.tsum = 0;
    for (double& x : s.esum) x = 0;
    s.last = 0;
    const double period = TWO_PI / n / 86400.0;
    s.start = tmjd - half;
    s.end = nrev == 0 ? tmjd + half : s.start + nrev * period;
  }
  // (The first epoch of a window is taken whatever its sign: MJD are negative before 1858.)
  if ((s.count == 0 || tmjd > s.last) && s.start <= tmjd && tmjd <= s.end) {
    s.count += 1;
    s.tsum += tmjd;
    s.last = tmjd;
    for (int k = 0; k < 6; ++k) s.esum[k] += ele[k];
  }
  if (tmjd + half >= s.end) {
    if (s.count == 0) {
      writeRecords(UNITNR.LUERR, "(//' SR MEASEL: NUMBER OF OSC ELE=0'//)", {});
      EXITRC(2);
    }
    if (!s.arefWritten) {
      s.arefWritten = true;
      writeRecords(lu, "('#',8X,'AREF=',F15.2,' + ')", {s.aref});
    }
    const double c = s.count;
    // The MJD in its 14 columns: seven decimals from 1858 to 4596, six for the
    // epochs of seven digits and a sign (the years 1 to 1858 and 4596 to 9999).
    const double mjd = s.tsum / c;
    writeRecords(lu, std::fabs(mjd) < 999999.99999995 && mjd >= 0.0 ? "(F14.7,F15.2,F13.9,5F14.6)"
                                                                     : "(F14.6,F15.2,F13.9,5F14.6)",
                 {mjd, s.esum[0] / c - s.aref, s.esum[1] / c, s.esum[2] / c * DEG, s.esum[3] / c * DEG,
                  s.esum[4] / c * DEG, s.esum[5] / c * DEG});
    s.openWindow = true;
  }
}

}  // namespace tl
