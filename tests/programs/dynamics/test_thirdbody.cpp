// Third bodies and the relativistic term: accelerations against differences of their
// potentials, the gradient against differences of the acceleration, and the perigee
// advance of a one-year orbit under the relativistic term alone.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "constants.h"
#include "thirdbody.h"

namespace {

// Disturbing potential of a body: GMJ (1/|B - R| - R.B/|B|^3), in extended precision:
// for the Sun it is the small difference of two large terms.
long double potential(double gmj, const double r[3], const double b[4]) {
  const long double d[3] = {(long double)b[0] - r[0], (long double)b[1] - r[1], (long double)b[2] - r[2]};
  const long double rb = (long double)r[0] * b[0] + (long double)r[1] * b[1] + (long double)r[2] * b[2];
  const long double nb = std::sqrt((long double)b[0] * b[0] + (long double)b[1] * b[1] + (long double)b[2] * b[2]);
  return gmj * (1.0L / std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]) - rb / (nb * nb * nb));
}

struct Body {
  const char* name;
  double gm;
  double b[3];
};
const Body kBodies[] = {
    {"Moon", 4.902800076e12, {-2.1e8, 3.0e8, 1.2e8}},
    {"Sun", 1.32712440018e20, {1.1e11, -8.0e10, -3.5e10}},
};
const double kSats[][3] = {{6778e3, 0, 0}, {-3000e3, 5000e3, 4000e3}, {1.5e7, -2.0e7, 5e6}};

TEST(ThirdBody, AccelerationIsTheGradientOfItsPotential) {
  for (const auto& body : kBodies) {
    const double nb = std::sqrt(body.b[0] * body.b[0] + body.b[1] * body.b[1] + body.b[2] * body.b[2]);
    const double b[4] = {body.b[0], body.b[1], body.b[2], nb};
    for (const auto& r : kSats) {
      SCOPED_TRACE(body.name);
      double f[3] = {1.0, 2.0, 3.0};  // TBDACC adds to F
      tl::TBDACC(body.gm, r, b, f);
      double g[9];
      tl::TBDGRD(body.gm, r, b, g);
      const double h = 1e-6 * nb;  // small against the distance, large against rounding
      double fmax = 0, gmax = 0;
      for (double x : g) gmax = std::max(gmax, std::fabs(x));
      for (int i = 0; i < 3; ++i) fmax = std::max(fmax, std::fabs(f[i] - (i + 1.0)));
      for (int j = 0; j < 3; ++j) {
        double rp[3] = {r[0], r[1], r[2]}, rm[3] = {r[0], r[1], r[2]};
        rp[j] += h;
        rm[j] -= h;
        const double fd = double((potential(body.gm, rp, b) - potential(body.gm, rm, b)) / (2 * h));
        EXPECT_NEAR(f[j] - (j + 1.0), fd, 1e-7 * fmax);
        // The gradient of the direct term: differences of TBDACC (the indirect part is
        // constant in R).
        double ap[3] = {0, 0, 0}, am[3] = {0, 0, 0};
        tl::TBDACC(body.gm, rp, b, ap);
        tl::TBDACC(body.gm, rm, b, am);
        for (int i = 0; i < 3; ++i) {
          const double gfd = (ap[i] - am[i]) / (2 * h);
          EXPECT_NEAR(g[i + 3 * j], gfd, 1e-7 * gmax);
        }
      }
      // Symmetric and trace-free (the direct term is harmonic away from the body).
      EXPECT_DOUBLE_EQ(g[1], g[3]);
      EXPECT_NEAR(g[0] + g[4] + g[8], 0.0, 1e-14 * gmax);
    }
  }
}

TEST(ThirdBody, StoredDistanceEntersTheIndirectTermOnly) {
  const double r[3] = {7000e3, 100e3, -200e3};
  const double b[4] = {3.0e8, 1.0e8, 0.5e8, std::sqrt(9e16 + 1e16 + 0.25e16)};
  double b2[4] = {b[0], b[1], b[2], 2.0 * b[3]};
  double f1[3] = {0, 0, 0}, f2[3] = {0, 0, 0};
  tl::TBDACC(4.9e12, r, b, f1);
  tl::TBDACC(4.9e12, r, b2, f2);
  for (int i = 0; i < 3; ++i) {
    const double ind1 = -4.9e12 * b[i] / std::pow(b[3], 3), ind2 = -4.9e12 * b[i] / std::pow(b2[3], 3);
    EXPECT_NEAR(f2[i] - f1[i], ind2 - ind1, 1e-12 * std::fabs(ind1));
  }
}

// ---------------------------------------------------------------------------------------
// Relativistic term.

class Relativity : public ::testing::Test {
 protected:
  void SetUp() override {
    tl::CONSTS.reset();
    tl::CONSTS.GM = 3.986004418e14;
    tl::CONSTS.C = 299792458.0;
    tl::RelaccState::instance().reset();
  }
  void TearDown() override {
    tl::CONSTS.reset();
    tl::RelaccState::instance().reset();
  }
};

TEST_F(Relativity, CircularOrbitPointsOutwards) {
  const double gm = tl::CONSTS.GM, c = tl::CONSTS.C, r = 7000e3;
  const double v = std::sqrt(gm / r);
  const double xv[6] = {r / std::sqrt(2.0), 0, r / std::sqrt(2.0), 0, v, 0};
  double f[3] = {0, 0, 0};
  tl::RELACC(xv, f);
  const double k = 3 * gm * gm / (c * c * r * r * r);
  EXPECT_NEAR(f[0], k / std::sqrt(2.0), 1e-12 * k);
  EXPECT_NEAR(f[1], 0.0, 1e-12 * k);
  EXPECT_NEAR(f[2], k / std::sqrt(2.0), 1e-12 * k);
  // The speed of light is fixed at the first call.
  tl::CONSTS.C = 1.0;
  double f2[3] = {0, 0, 0};
  tl::RELACC(xv, f2);
  EXPECT_EQ(f2[0], f[0]);
}

// Classical fixed-step Runge-Kutta of the two-body problem with or without the term; the
// run without it has the same integration error, which cancels in the difference.
void rhs(const double* y, double* dy, bool rel) {
  const double gm = tl::CONSTS.GM;
  const double r = std::sqrt(y[0] * y[0] + y[1] * y[1] + y[2] * y[2]);
  const double k = -gm / (r * r * r);
  for (int i = 0; i < 3; ++i) {
    dy[i] = y[3 + i];
    dy[3 + i] = k * y[i];
  }
  if (rel) tl::RELACC(y, dy + 3);
}

double perigeeLongitude(const double* y) {
  const double gm = tl::CONSTS.GM;
  const double r = std::sqrt(y[0] * y[0] + y[1] * y[1]);
  const double h = y[0] * y[4] - y[1] * y[3];  // orbit in the x-y plane
  const double ex = y[4] * h / gm - y[0] / r, ey = -y[3] * h / gm - y[1] / r;
  return std::atan2(ey, ex);
}

// Integrates REVS whole revolutions (the short-period terms of the osculating perigee
// then nearly return to their start values) and returns the total change of the perigee.
double integrate(double a, double e, long revs, bool rel, int stepsPerRev) {
  const double gm = tl::CONSTS.GM;
  const double period = 2 * M_PI * std::sqrt(a * a * a / gm);
  const double rp = a * (1 - e), vp = std::sqrt(gm * (1 + e) / rp);
  double y[6] = {rp, 0, 0, 0, vp, 0};
  const double h = period / stepsPerRev;
  const long n = revs * stepsPerRev;
  double total = 0.0, prev = perigeeLongitude(y);
  double k1[6], k2[6], k3[6], k4[6], t[6];
  for (long s = 0; s < n; ++s) {
    rhs(y, k1, rel);
    for (int i = 0; i < 6; ++i) t[i] = y[i] + 0.5 * h * k1[i];
    rhs(t, k2, rel);
    for (int i = 0; i < 6; ++i) t[i] = y[i] + 0.5 * h * k2[i];
    rhs(t, k3, rel);
    for (int i = 0; i < 6; ++i) t[i] = y[i] + h * k3[i];
    rhs(t, k4, rel);
    for (int i = 0; i < 6; ++i) y[i] += h / 6 * (k1[i] + 2 * k2[i] + 2 * k3[i] + k4[i]);
    const double w = perigeeLongitude(y);
    total += std::remainder(w - prev, 2 * M_PI);
    prev = w;
  }
  return total;
}

TEST_F(Relativity, PerigeeAdvancesAsSchwarzschild) {
#ifdef TL_SANITIZED_BUILD
  const double days = 10.0;
#else
  const double days = 365.25;
#endif
  const double a = 7000e3, e = 0.1, gm = tl::CONSTS.GM, c = tl::CONSTS.C;
  const double period = 2 * M_PI * std::sqrt(a * a * a / gm);
  const int steps = 400;
  const long revs = std::lround(days * 86400.0 / period);
  const double advance = integrate(a, e, revs, true, steps) - integrate(a, e, revs, false, steps);
  const double expected = revs * 6 * M_PI * gm / (c * c * a * (1 - e * e));
  std::printf("perigee advance over %.2f days: %.6e rad, expected %.6e rad (ratio %.5f)\n", days,
              advance, expected, advance / expected);
  EXPECT_GT(advance, 0.0);  // an advance, not a regression
  EXPECT_NEAR(advance / expected, 1.0, 1e-3);
}

}  // namespace
