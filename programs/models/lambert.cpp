#include "lambert.h"
#include "vecmat.h"

#include <cmath>

namespace tl {

namespace {

// Stumpff functions C(z) and S(z) (c2, c3) of the universal variable z.
void stumpff(double z, double& c2, double& c3) {
  if (z > 1e-6) {
    const double s = std::sqrt(z);
    c2 = (1.0 - std::cos(s)) / z;
    c3 = (s - std::sin(s)) / (s * z);
  } else if (z < -1e-6) {
    const double s = std::sqrt(-z);
    c2 = (1.0 - std::cosh(s)) / z;
    c3 = (std::sinh(s) - s) / (s * -z);
  } else {
    c2 = 0.5 - z / 24.0 + z * z / 720.0;
    c3 = 1.0 / 6.0 - z / 120.0 + z * z / 5040.0;
  }
}

}  // namespace

bool LAMBRT(double GM, const double R1[3], const double R2[3], double DT, double V1[3], double V2[3]) {
  const double r1 = norm(R1);
  const double r2 = norm(R2);
  if (!(DT > 0.0) || !(GM > 0.0) || !(r1 > 0.0) || !(r2 > 0.0)) return false;
  const double cosnu = (dot(R1, R2)) / (r1 * r2);
  // A of the short way; zero for positions 0 or 180 degrees apart.
  const double a = std::sqrt(r1 * r2 * (1.0 + cosnu));
  if (!(a > 1e-9 * (r1 + r2)) || !(1.0 - cosnu > 1e-15)) return false;
  const double sgm = std::sqrt(GM);
  // Bisection on z over the orbits of less than one revolution: the time of flight
  // grows with z from the hyperbolas (z < 0) to 4 pi**2, where it is infinite.
  constexpr double PI2SQ = 4.0 * 3.14159265358979323846 * 3.14159265358979323846;
  double lo = -PI2SQ, hi = PI2SQ, y = 0;
  // Lower bound of the hyperbolas: the time of flight at LO must be below DT.
  for (int k = 0; k < 60; ++k) {
    double c2, c3;
    stumpff(lo, c2, c3);
    const double yl = r1 + r2 + a * (lo * c3 - 1.0) / std::sqrt(c2);
    if (yl > 0) {
      const double x = std::sqrt(yl / c2);
      if ((x * x * x * c3 + a * std::sqrt(yl)) / sgm < DT) break;
    } else {
      break;
    }
    lo *= 2.0;
  }
  bool found = false;
  for (int k = 0; k < 200; ++k) {
    const double z = 0.5 * (lo + hi);
    double c2, c3;
    stumpff(z, c2, c3);
    y = r1 + r2 + a * (z * c3 - 1.0) / std::sqrt(c2);
    if (!(y > 0.0)) {
      lo = z;
      continue;
    }
    const double x = std::sqrt(y / c2);
    const double t = (x * x * x * c3 + a * std::sqrt(y)) / sgm;
    if (!std::isfinite(t)) return false;
    if (t < DT) lo = z;
    else hi = z;
    if (std::fabs(t - DT) <= 1e-12 * DT || hi - lo < 1e-15 * PI2SQ) {
      found = true;
      break;
    }
  }
  if (!found || !(y > 0.0)) return false;
  const double f = 1.0 - y / r1, g = a * std::sqrt(y / GM), gdot = 1.0 - y / r2;
  if (!(std::fabs(g) > 0.0)) return false;
  double v1[3], v2[3];
  for (int c = 0; c < 3; ++c) {
    v1[c] = (R2[c] - f * R1[c]) / g;
    v2[c] = (gdot * R2[c] - R1[c]) / g;
    if (!std::isfinite(v1[c]) || !std::isfinite(v2[c])) return false;
  }
  for (int c = 0; c < 3; ++c) {
    V1[c] = v1[c];
    V2[c] = v2[c];
  }
  return true;
}

}  // namespace tl
