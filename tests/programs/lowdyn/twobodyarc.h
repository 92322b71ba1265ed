// An arc of two-body motion with its six variational vectors (NEQ 21), integrated by
// the collocation integrator and stored interval by interval as the main program
// stores an arc; the initial partials are those of RVPDER at the osculation epoch.
#pragma once
#include <cmath>
#include <vector>

#include "arcorbit.h"
#include "collocation.h"
#include "constants.h"
#include "elements.h"
#include "error1.h"
#include "poleva.h"

namespace twobody {

// Elements a (m), e, i, node, perigee (rad), perigee time (s from the arc epoch).
struct Elements {
  double a = 7.0e6, e = 0.01, i = 1.2, node = 0.5, per = 0.3, tper = -500.0;
};

inline void rhs(const double* y, double* f) {
  const double gm = tl::CONSTS.GM;
  const double r2 = y[0] * y[0] + y[1] * y[1] + y[2] * y[2], r = std::sqrt(r2), r3 = r2 * r, r5 = r3 * r2;
  for (int i = 0; i < 3; ++i) f[i] = -gm * y[i] / r3;
  for (int k = 1; k <= 6; ++k) {
    const double* p = y + 3 * k;
    const double rp = y[0] * p[0] + y[1] * p[1] + y[2] * p[2];
    for (int i = 0; i < 3; ++i) f[3 * k + i] = gm * (3 * y[i] * rp / r5 - p[i] / r3);
  }
}

// Integrates SPAN seconds from the epoch MJD0.
inline tl::ArcOrbit integrate(const Elements& el, double mjd0, double span) {
  tl::ArcOrbit orbit;
  orbit.start = mjd0;
  orbit.neq = 21;
  int q = 12, incr = 2, ier = 0;
  double y0[42] = {};
  tl::ELEXYZ(tl::CONSTS.GM, el.a, el.e, el.i, el.node, el.per, el.tper, 0.0, y0, y0 + 21);
  double drde[3][6], dvde[3][6];
  tl::RVPDER(0, 1, tl::CONSTS.GM, 0.0, 0.0, el.a, el.e, el.i, el.node, el.per, el.tper, drde, dvde);
  for (int k = 1; k <= 6; ++k)
    for (int c = 0; c < 3; ++c) {
      y0[3 * k + c] = drde[c][k - 1];
      y0[21 + 3 * k + c] = dvde[c][k - 1];
    }
  tl::CollocationIntegrator integ(2.0);
  tl::Error1 error1;
  error1.NV = 6;
  std::vector<double> coef(21 * 51), derr(42);
  double h = 200.0, hnew = 0, t = 0;
  int init = 1;
  const tl::DeqRhs f = [](double, const double* y, double* ff) { rhs(y, ff); };
  while (t < span) {
    integ.COLLEC(f, error1.procedure(), 2, q, incr, init, 1, 21, h, t, y0, 1e-9, coef.data(), hnew, derr.data(), ier);
    init = 0;
    const double used = std::min(hnew, h);
    orbit.coef.emplace_back(coef.begin(), coef.begin() + 21 * (q + 1));
    orbit.h.push_back(h);
    orbit.t.push_back(t);
    orbit.len.push_back(used);
    orbit.q = q;
    ++orbit.intervals;
    tl::POLEVA(2, q, 21, used, h, coef.data(), y0);
    t += used;
    h = hnew;
  }
  return orbit;
}

// Six orbit parameters (a, e, i, node, perigee, argument of latitude at the epoch)
// of the two-body orbit through the state X at T seconds from the epoch.
inline void parameters(const double x[6], double t, double p[6]) {
  double tper = 0, u0 = 0;
  tl::XYZELE(tl::CONSTS.GM, t, x, x + 3, p[0], p[1], p[2], p[3], p[4], tper);
  tl::KEPEQU(1, p[0], p[1], p[4], 0.0, tper, u0);
  p[5] = u0;
}

}  // namespace twobody
