// Precession, nutation and Earth rotation matrices.
#include "precnut.h"

#include <algorithm>
#include <cmath>

#include "pole.h"
#include "sunmoon.h"

namespace tl {

namespace {

// The longest grid of NUTAMT (hours).  The quadratic through three points of the grid
// departs from the series by at most about h**3/(9*sqrt(3)) times the third
// derivative, dominated by the 13.66-day term (0.23"): 1e-7" at 1 h, 1e-3" at 24 h;
// the straight line of two points would depart by 1e-5" at 1 h and 6e-3" at 24 h, a
// turn that moves a low satellite by 0.2 m and a fit's empirical accelerations in
// their fourth digit.
constexpr double kNutationGridLimit = 1.0;
constexpr double kTwoPi = 6.283185307179586;
constexpr double kArcsec = 4.84813681109536e-6;  // radians per arcsecond

// R3(-z)*R2(theta)*R3(-zeta) from the three precession angles.
void precessionMatrix(double zeta, double z, double theta, double p[3][3]) {
  const double cz = std::cos(zeta), sz = std::sin(zeta);
  const double cZ = std::cos(z), sZ = std::sin(z);
  const double ct = std::cos(theta), st = std::sin(theta);
  p[0][0] = cz * ct * cZ - sz * sZ;
  p[1][0] = cz * ct * sZ + sz * cZ;
  p[2][0] = cz * st;
  p[0][1] = -sz * ct * cZ - cz * sZ;
  p[1][1] = cz * cZ - sz * ct * sZ;
  p[2][1] = -sz * st;
  p[0][2] = -cZ * st;
  p[1][2] = -sZ * st;
  p[2][2] = ct;
}

// The grid points of G around T (MJD) on the grid of GRIDH hours from MJD 0 (point m
// at m*GRIDH/24): NPOINT 2, the interval whose first point lies at or below T; NPOINT
// 3, the point nearest to T and its two neighbours.  MATRIX fills the matrices of the
// model MODEL at the points when G holds other points or another model.
template <class Matrix>
void fillGrid(PrecnutState::Grid& g, int npoint, int model, double gridh, double t, Matrix matrix) {
  const auto point = [gridh](double m) { return m * gridh / 24.0; };
  double m = npoint == 2 ? std::floor(t * 24.0 / gridh) : std::round(t * 24.0 / gridh) - 1.0;
  if (npoint == 2 && point(m) > t) m -= 1.0;
  if (npoint == 2 && point(m + 1.0) < t) m += 1.0;
  double p[3];
  for (int k = 0; k < npoint; ++k) p[k] = point(m + k);
  bool same = g.valid && g.model == model && g.npoint == npoint;
  for (int k = 0; k < npoint && same; ++k) same = g.g[k] == p[k];
  if (same) return;
  for (int k = 0; k < npoint; ++k) {
    g.g[k] = p[k];
    matrix(g.g[k], g.m[k]);
  }
  g.npoint = npoint;
  g.model = model;
  g.valid = true;
  g.fills += npoint;
}

}  // namespace

PrecnutState& precnutState() {
  static PrecnutState state;
  return state;
}

void PRECMT(int isys, double gridh, double t, double p[3][3]) {
  PrecnutState::Grid& g = precnutState().prec;
  fillGrid(g, 2, isys == 1 ? 1 : 2, gridh, t, [isys](double tk, double m[3][3]) {
    if (isys == 1) PREB50(tk, m);
    else PREJ20(tk, m);
  });
  LITPOL(2, 9, g.g, &g.m[0][0][0], t, &p[0][0], "PRECESSION MATRICES (GRID OF PRECMT)");
}

void NUTAMT(int imodel, double gridh, double t, double n[3][3]) {
  PrecnutState::Grid& g = precnutState().nut;
  fillGrid(g, 3, imodel == 1 ? 1 : 2, std::min(gridh, kNutationGridLimit), t, [imodel](double tk, double m[3][3]) {
    if (imodel == 1) NUTAPP(tk, m);
    else NUTTAB(tk, m);
  });
  QITPOL(3, 9, g.g, &g.m[0][0][0], t, &n[0][0]);
}

void PREJ20(double t, double p[3][3]) {
  const double tc = (t - 51544.5) / 36525.0;
  const double zeta = (2306.2181 * tc + 0.30188 * tc * tc + 0.017998 * tc * tc * tc) / 206264.8;
  const double z = (2306.2181 * tc + 1.09468 * tc * tc + 0.018203 * tc * tc * tc) / 206264.8;
  const double theta = (2004.3109 * tc - 0.42665 * tc * tc - 0.041833 * tc * tc * tc) / 206264.8;
  precessionMatrix(zeta, z, theta, p);
}

void PREB50(double t, double p[3][3]) {
  const double tc = (t - 33281.9234) / 36525.0;
  const double zeta =
      (2305.519782320852 * tc + 0.3020520007214346 * tc * tc + 0.017998 * tc * tc * tc) / 206264.8;
  const double z =
      (2305.519782320852 * tc + 1.0946469998615853 * tc * tc + 0.018203 * tc * tc * tc) / 206264.8;
  const double theta =
      (2004.73749753908 * tc - 0.42654149954490894 * tc * tc - 0.041833 * tc * tc * tc) / 206264.8;
  precessionMatrix(zeta, z, theta, p);
}

void PRDB50(double t, double p[3][3]) {
  const double d = t - 33281.9234;
  const double zeta = d * (3.059532e-7 + 1.09e-15 * d);
  const double z = d * (3.059532e-7 + 3.96e-15 * d);
  const double theta = d * (2.6604e-7 - 1.56e-15 * d);
  precessionMatrix(zeta, z, theta, p);
}

namespace {
struct NutationTerm {
  int n[5];   // multipliers of l, l', F, D, Omega
  double a;   // longitude, 0.0001"
  double a1;  // its rate per century
  double b;   // obliquity, 0.0001"
  double b1;  // its rate per century
};
const NutationTerm kNutation80[106] = {
#include "nutation80_terms.inc"
};
}  // namespace

void NUT80(double t, double& dpsi, double& deps, double& eps0) {
  const double tc = (t - 51544.5) / 36525.0;
  const double t2 = tc * tc, t3 = t2 * tc;
  const double r = 1296000.0;
  // Fundamental arguments of the IAU 1980 theory (arcseconds), in double precision.
  const double arg[5] = {
      (485866.733 + (1325.0 * r + 715922.633) * tc + 31.310 * t2 + 0.064 * t3) * kArcsec,
      (1287099.804 + (99.0 * r + 1292581.224) * tc - 0.577 * t2 - 0.012 * t3) * kArcsec,
      (335778.877 + (1342.0 * r + 295263.137) * tc - 13.257 * t2 + 0.011 * t3) * kArcsec,
      (1072261.307 + (1236.0 * r + 1105601.328) * tc - 6.891 * t2 + 0.019 * t3) * kArcsec,
      (450160.280 - (5.0 * r + 482890.539) * tc + 7.455 * t2 + 0.008 * t3) * kArcsec};
  eps0 = (84381.448 - 46.8150 * tc - 0.00059 * t2 + 0.001813 * t3) * kArcsec;
  double sp = 0.0, se = 0.0;
  for (const NutationTerm& term : kNutation80) {
    double a = 0.0;
    for (int j = 0; j < 5; ++j) a += term.n[j] * arg[j];
    a = std::fmod(a, kTwoPi);
    sp += (term.a + term.a1 * tc) * std::sin(a);
    se += (term.b + term.b1 * tc) * std::cos(a);
  }
  dpsi = sp * kArcsec / 10000.0;
  deps = se * kArcsec / 10000.0;
}

void NUTTAB(double t, double n[3][3]) {
  double dpsi = 0, deps = 0, eps0 = 0;
  NUT80(t, dpsi, deps, eps0);
  double tcpo[2], cdeps[2], cdpsi[2];
  GETCPO(t, tcpo, cdeps, cdpsi);
  double de = 0, dp = 0;
  const char* table = "CELESTIAL POLE OFFSETS OF THE POLE FILE (KEYWORD POLE)";
  LITPOL(2, 1, tcpo, cdeps, t, &de, table);
  LITPOL(2, 1, tcpo, cdpsi, t, &dp, table);
  const double psi = dpsi + dp;
  const double eps = eps0 + deps + de;
  const double cp = std::cos(psi), sp = std::sin(psi);
  const double ce = std::cos(eps), se = std::sin(eps);
  const double c0 = std::cos(eps0), s0 = std::sin(eps0);
  n[0][0] = cp;
  n[1][0] = sp * ce;
  n[2][0] = sp * se;
  n[0][1] = -sp * c0;
  n[1][1] = cp * ce * c0 + se * s0;
  n[2][1] = cp * se * c0 - ce * s0;
  n[0][2] = -sp * s0;
  n[1][2] = cp * ce * s0 - se * c0;
  n[2][2] = cp * se * s0 + ce * c0;
}

void NUTAPP(double t, double n[3][3]) {
  const double tc = (t - 51544.5) / 36525.0;
  const double deg = 3.141592653589793 / 180.0;
  auto red = [&](double a) { return std::fmod(a, 360.0) * deg; };
  const double l = red(134.9629814 + 477198.867398 * tc);
  const double lp = red(357.5277233 + 35999.05034 * tc);
  const double f = red(93.2719103 + 483202.0175381 * tc);
  const double d = red(297.8503631 + 445267.11148 * tc);
  const double om = red(125.0445222 - 1934.1362608 * tc);
  const double eps0 = (84381.45 - 46.815 * tc - 0.0006 * tc * tc + 0.00181 * tc * tc * tc) / 206264.8;
  using std::sin;
  using std::cos;
  const double dpsi =
      (-17.1996 - 0.01742 * tc) * sin(om) + 0.2062 * sin(2 * om) + 0.0046 * sin(-2 * l + 2 * f + om) +
      (-1.3187 - 0.00016 * tc) * sin(2 * f - 2 * d + 2 * om) + (0.1426 - 0.00034 * tc) * sin(lp) +
      (-0.0517 + 0.00012 * tc) * sin(lp + 2 * f - 2 * d + 2 * om) +
      (0.0217 - 0.00005 * tc) * sin(-lp + 2 * f - 2 * d + 2 * om) + 0.0129 * sin(2 * f - 2 * d + om) +
      0.0048 * sin(2 * l - 2 * d) - 0.2274 * sin(2 * f + 2 * om) + 0.0712 * sin(l) -
      0.0386 * sin(2 * f + om) - 0.0301 * sin(l + 2 * f + 2 * om) - 0.0158 * sin(l - 2 * d) +
      0.0123 * sin(-l + 2 * f + 2 * om) + 0.0063 * sin(2 * d) + 0.0063 * sin(l + om) -
      0.0058 * sin(-l + om) - 0.0059 * sin(-l + 2 * f + 2 * d + 2 * om) - 0.0051 * sin(l + 2 * f + om);
  const double deps =
      (9.2025 + 0.00089 * tc) * cos(om) + (-0.0895 + 0.00005 * tc) * cos(2 * om) -
      0.0024 * cos(-2 * l + 2 * f + om) + (0.5736 - 0.00031 * tc) * cos(2 * f - 2 * d + 2 * om) +
      0.0054 * cos(lp) + (0.0224 - 0.00006 * tc) * cos(lp + 2 * f - 2 * d + 2 * om) -
      0.0095 * cos(-lp + 2 * f - 2 * d + 2 * om) - 0.0070 * cos(2 * f - 2 * d + om) +
      (0.0977 - 0.00005 * tc) * cos(2 * f + 2 * om) + 0.0200 * cos(2 * f + om) +
      0.0129 * cos(l + 2 * f + 2 * om) - 0.0053 * cos(-l + 2 * f + 2 * om);
  const double a = dpsi * cos(eps0) / 206264.8;
  const double b = dpsi * sin(eps0) / 206264.8;
  const double c = deps / 206264.8;
  const double ca = cos(a), sa = sin(a), cb = cos(b), sb = sin(b), cc = cos(c), sc = sin(c);
  n[0][0] = ca * cb;
  n[1][0] = sa * cb * cc - sb * sc;
  n[2][0] = sa * cb * sc + sb * cc;
  n[0][1] = -sa;
  n[1][1] = ca * cc;
  n[2][1] = ca * sc;
  n[0][2] = -ca * sb;
  n[1][2] = -sa * sb * cc - cb * sc;
  n[2][2] = cb * cc - sa * sb * sc;
}

void ERTPOL(double gst, double xp, double yp, double r[3][3]) {
  const double c = std::cos(gst), s = std::sin(gst);
  r[0][0] = c;
  r[1][0] = -s;
  r[2][0] = -xp * c - yp * s;
  r[0][1] = s;
  r[1][1] = c;
  r[2][1] = yp * c - xp * s;
  r[0][2] = xp;
  r[1][2] = -yp;
  r[2][2] = 1.0;
}

}  // namespace tl
