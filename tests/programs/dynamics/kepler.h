// Analytic Keplerian motion and a one-day collocation integration of it.
#pragma once
#include <algorithm>
#include <cmath>
#include <vector>

#include "collocation.h"
#include "error1.h"
#include "poleva.h"

namespace kepler {

constexpr double GM = 3.986004418e14;  // m^3/s^2

struct Elements {
  double a, e, i, node, peri, m0;  // m, -, rad, rad, rad, rad (mean anomaly at t = 0)
};

// Position and velocity at time t (s) from the elements (Kepler's equation by Newton).
inline void state(const Elements& el, double t, double* r, double* v) {
  const double n = std::sqrt(GM / (el.a * el.a * el.a));
  const double m = el.m0 + n * t;
  double ea = el.e < 0.8 ? m : M_PI;
  for (int it = 0; it < 50; ++it) {
    const double d = (ea - el.e * std::sin(ea) - m) / (1 - el.e * std::cos(ea));
    ea -= d;
    if (std::fabs(d) < 1e-15) break;
  }
  const double ce = std::cos(ea), se = std::sin(ea), w = std::sqrt(1 - el.e * el.e);
  const double xp = el.a * (ce - el.e), yp = el.a * w * se;
  const double rr = el.a * (1 - el.e * ce);
  const double vs = std::sqrt(GM * el.a) / rr;
  const double vxp = -vs * se, vyp = vs * w * ce;
  const double cO = std::cos(el.node), sO = std::sin(el.node);
  const double cw = std::cos(el.peri), sw = std::sin(el.peri);
  const double ci = std::cos(el.i), si = std::sin(el.i);
  const double p[3] = {cO * cw - sO * sw * ci, sO * cw + cO * sw * ci, sw * si};
  const double q[3] = {-cO * sw - sO * cw * ci, -sO * sw + cO * cw * ci, cw * si};
  for (int k = 0; k < 3; ++k) {
    r[k] = xp * p[k] + yp * q[k];
    v[k] = vxp * p[k] + vyp * q[k];
  }
}

// Two-body acceleration: y = (r, v), f = -GM r/|r|^3.
inline void twoBody(const double* y, double* f) {
  const double r2 = y[0] * y[0] + y[1] * y[1] + y[2] * y[2];
  const double c = -GM / (r2 * std::sqrt(r2));
  for (int k = 0; k < 3; ++k) f[k] = c * y[k];
}

struct Result {
  double maxPos = 0, maxVel = 0;  // m, m/s over the span
  long rhsCalls = 0;
  int intervals = 0;
};

// Integrates the orbit over [0, span] s with COLLEC (N = 2, INCR = 1, ERROR1, step
// ratio bound RMAX), each interval used over [T0, T0 + HNEW]; compares with the
// analytic motion at the ends and at points inside every interval.
inline Result integrate(const Elements& el, double span, int q, int iter, double tol, double h0,
                        double rmax, int samples = 4) {
  tl::CollocationIntegrator integ(rmax);
  tl::Error1 error1;
  error1.NV = 0;
  const int n = 2, neq = 3;
  int qq = q, incr = 1, ier = 0;
  std::vector<double> coef(neq * (q + 1)), derr(neq * n);
  double y0[6], y[6], r[3], v[3];
  state(el, 0, y0, y0 + 3);
  double t = 0, h = h0, hnew = 0;
  Result res;
  auto fct = [](double, const double* yy, double* f) { twoBody(yy, f); };
  const tl::ErrPrc errprc = error1.procedure();
  int init = 1;
  while (t < span) {
    integ.COLLEC(fct, errprc, n, qq, incr, init, iter, neq, h, t, y0, tol, coef.data(), hnew,
                 derr.data(), ier);
    init = 0;
    ++res.intervals;
    const double use = std::min(hnew, span - t);
    for (int s = 1; s <= samples; ++s) {
      const double dt = use * s / samples;
      tl::POLEVA(2, qq, neq, dt, h, coef.data(), y);
      state(el, t + dt, r, v);
      for (int k = 0; k < 3; ++k) {
        res.maxPos = std::max(res.maxPos, std::fabs(y[k] - r[k]));
        res.maxVel = std::max(res.maxVel, std::fabs(y[3 + k] - v[k]));
      }
    }
    tl::POLEVA(2, qq, neq, use, h, coef.data(), y0);
    t += use;
    h = hnew;
  }
  res.rhsCalls = integ.totalRhsCalls();
  return res;
}

}  // namespace kepler
