#include "kepconv.h"
#include "vecmat.h"

#include <cmath>

namespace tl {

namespace {
constexpr double kTwoPi = 6.283185307179586476925;

// Eccentric anomaly of the mean anomaly M: Newton's method from M + e sin M.  The
// mean anomaly is reduced to (-pi, pi] first (the true anomaly is periodic), which
// keeps the iteration short; 100 steps bound it against rounding cycles.
double eccentricAnomaly(double M, double e) {
  const double m = std::remainder(M, kTwoPi);
  double E = m + e * std::sin(m);
  for (int k = 0; k < 100; ++k) {
    const double d = (m - E + e * std::sin(E)) / (1.0 - e * std::cos(E));
    E += d;
    if (std::fabs(d) < 1e-10) break;
  }
  return E;
}

// Hyperbolic anomaly F of e sinh F - F = M: cubic (or, for e >= 2.5, logarithmic)
// start value, then Newton's method.
double hyperbolicAnomaly(double M, double e, double dt) {
  double F;
  if (e >= 2.5 && M != 0.0) {
    F = (dt < 0 ? -1.0 : 1.0) * std::log(2.0 * std::fabs(M) / e);
  } else {
    const double m = 3.0 * M / e;
    const double q = std::sqrt(m * m + 8.0 * std::pow((e - 1.0) / e, 3));
    F = std::cbrt(m + q) - std::cbrt(q - m);
  }
  for (int k = 0; k < 200; ++k) {
    const double d = (M + F - e * std::sinh(F)) / (e * std::cosh(F) - 1.0);
    F += d;
    if (std::fabs(d) < 1e-10) break;
  }
  return F;
}
}  // namespace

void fitkepObliquity(int isys, double& ce, double& se) {
  if (isys == 2) {
    ce = 0.917482062069;
    se = 0.397777155932;
  } else if (isys == 1) {
    ce = 0.917436951382955;
    se = 0.39788118859422;
  } else {
    ce = 1.0;
    se = 0.0;
  }
}

void fitkepRotate(double ce, double se, int sign, const double in[3], double out[3]) {
  const double s = sign > 0 ? se : -se;
  const double y = in[1], z = in[2];
  out[0] = in[0];
  out[1] = y * ce - z * s;
  out[2] = y * s + z * ce;
}

void KEPRV(double GM, int ISYS, double A, double E, double XI, double XNODE, double PER, double TPER,
           double T, double R[3], double V[3]) {
  double p, v;
  if (E < 1.0) {
    p = A * (1.0 - E * E);
    const double M = std::sqrt(GM / (A * A * A)) * (T - TPER);
    const double Ea = eccentricAnomaly(M, E);
    v = 2.0 * std::atan(std::sqrt((1.0 + E) / (1.0 - E)) * std::tan(Ea / 2.0));
  } else if (E == 1.0) {
    p = A;
    const double W = 3.0 * std::sqrt(GM / (p * p * p)) * (T - TPER);
    const double S = std::sqrt(1.0 + W * W);
    v = 2.0 * std::atan(std::cbrt(W + S) - std::cbrt(S - W));
  } else {
    p = A * (E * E - 1.0);
    const double M = std::sqrt(GM / (A * A * A)) * (T - TPER);
    const double F = hyperbolicAnomaly(M, E, T - TPER);
    v = 2.0 * std::atan(std::sqrt((E + 1.0) / (E - 1.0)) * std::tanh(F / 2.0));
  }
  const double r = p / (1.0 + E * std::cos(v));
  const double u = PER + v;
  const double cu = std::cos(u), su = std::sin(u), cn = std::cos(XNODE), sn = std::sin(XNODE);
  const double ci = std::cos(XI), si = std::sin(XI);
  const double pos[3] = {r * (cn * cu - sn * su * ci), r * (sn * cu + cn * su * ci), r * su * si};
  const double ahead[3] = {-cn * su - sn * cu * ci, -sn * su + cn * cu * ci, cu * si};
  const double f = std::sqrt(GM * p) / r, g = E * std::sin(v) / p;
  const double vel[3] = {f * (ahead[0] + g * pos[0]), f * (ahead[1] + g * pos[1]), f * (ahead[2] + g * pos[2])};
  double ce, se;
  fitkepObliquity(ISYS, ce, se);
  fitkepRotate(ce, se, +1, pos, R);
  fitkepRotate(ce, se, +1, vel, V);
}

double fitkepAngle0To2Pi(double x) {
  double r = std::fmod(x, kTwoPi);
  if (r < 0.0) r += kTwoPi;
  // Half a unit of the seventh decimal of degrees below a full turn rounds to 360.
  if (!(r < kTwoPi * (1.0 - 0.5e-7 / 360.0))) r = 0.0;
  return r;
}

void RVKEP(double GM, int ISYS, const double Rin[3], const double Vin[3], double TOSC, double& A, double& E,
           double& XI, double& XNODE, double& PER, double& TPER) {
  double ce, se, R[3], V[3];
  fitkepObliquity(ISYS, ce, se);
  fitkepRotate(ce, se, -1, Rin, R);
  fitkepRotate(ce, se, -1, Vin, V);
  const double h[3] = {R[1] * V[2] - R[2] * V[1], R[2] * V[0] - R[0] * V[2], R[0] * V[1] - R[1] * V[0]};
  XNODE = std::atan2(h[0], -h[1]);
  XI = std::atan2(std::hypot(h[0], h[1]), h[2]);
  const double p = (dot(h, h)) / GM;
  const double r = norm(R);
  const double ecv = p / r - 1.0;
  const double esv = std::sqrt(p / GM) * (dot(R, V)) / r;
  const double v = std::atan2(esv, ecv);
  E = std::hypot(ecv, esv);
  const double cn = std::cos(XNODE), sn = std::sin(XNODE), ci = std::cos(XI), si = std::sin(XI);
  const double x2 = R[0] * cn + R[1] * sn;
  const double y2 = (-R[0] * sn + R[1] * cn) * ci + R[2] * si;
  PER = std::atan2(y2, x2) - v;
  if (std::fabs(E - 1.0) < 1e-10) E = 1.0;
  if (E < 1.0) {
    A = p / (1.0 - E * E);
    const double Ea = 2.0 * std::atan(std::sqrt((1.0 - E) / (1.0 + E)) * std::tan(v / 2.0));
    TPER = TOSC - (Ea - E * std::sin(Ea)) / std::sqrt(GM / (A * A * A));
  } else if (E == 1.0) {
    A = p;
    const double D = std::tan(v / 2.0);
    TPER = TOSC - 0.5 * (D + D * D * D / 3.0) / std::sqrt(GM / (p * p * p));
  } else {
    A = p / (E * E - 1.0);
    const double k = std::sqrt((E - 1.0) / (E + 1.0)) * std::tan(v / 2.0);
    const double F = std::log((1.0 + k) / (1.0 - k));
    TPER = TOSC + (F - E * std::sinh(F)) / std::sqrt(GM / (A * A * A));
  }
}

}  // namespace tl
