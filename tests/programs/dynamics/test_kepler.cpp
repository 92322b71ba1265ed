// Keplerian orbits over one day with the collocation integrator and ERROR1,
// compared with the analytic motion.  Each interval is used over [T0, T0+HNEW],
// so a step that proposes a longer successor extrapolates its polynomial.
#include <gtest/gtest.h>

#include <cstdio>

#include "kepler.h"

namespace {

constexpr double DEG = M_PI / 180;

struct Orbit {
  const char* name;
  kepler::Elements el;
  double h0;  // first trial step, s
};

const Orbit orbits[] = {
    {"low orbit 400 km e=0.001", {6778137.0, 0.001, 51.6 * DEG, 30 * DEG, 40 * DEG, 0.3}, 60.0},
    {"GPS-like e=0.01", {26559700.0, 0.01, 55 * DEG, 120 * DEG, 10 * DEG, 2.0}, 300.0},
    {"e=0.7 a=26600 km", {26600000.0, 0.7, 63.4 * DEG, 200 * DEG, 270 * DEG, 0.0}, 60.0},
};

// Speed at t = 0: the velocity tolerance is given relative to it, as LOWDYN
// limits MAXVEL to [2^-52, 1e-10] times the speed.
double speed(const kepler::Elements& el) {
  double r[3], v[3];
  kepler::state(el, 0, r, v);
  return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

TEST(KeplerOrbits, OneDayAgainstTheAnalyticSolution) {
  std::printf("%-26s %7s %3s %4s %12s %12s %7s %6s\n", "orbit (RMAX 2)", "MAXVEL", "Q", "ITER",
              "max|dr| m", "max|dv| m/s", "RHS", "steps");
  for (const Orbit& o : orbits) {
    for (double rel : {1e-12, 1e-14}) {
      const double tol = rel * speed(o.el);
      for (int q : {8, 10, 12, 14, 16}) {
        for (int iter : {0, 1, 2}) {
          const kepler::Result r = kepler::integrate(o.el, 86400.0, q, iter, tol, o.h0, 2.0);
          std::printf("%-26s %7.0e %3d %4d %12.3e %12.3e %7ld %6d\n", o.name, rel, q, iter, r.maxPos,
                      r.maxVel, r.rhsCalls, r.intervals);
          // Degrees 8 and 10 with at least two full-degree passes stay within a
          // centimetre over the day; higher degrees lose accuracy where a
          // polynomial is extrapolated to HNEW > H.
          if (q <= 10 && iter >= 1) {
            EXPECT_LT(r.maxPos, 1e-2) << o.name << " " << rel << " Q=" << q << " ITER=" << iter;
            EXPECT_LT(r.maxVel, 1e-5) << o.name << " " << rel << " Q=" << q << " ITER=" << iter;
          }
        }
      }
    }
  }
}

}  // namespace
