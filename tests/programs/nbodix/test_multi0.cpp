// Multistep integrator: series tables, start-up, exactness, accuracy, argument checks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>

#include "exitrc.h"
#include "framestate.h"
#include "nbodix.h"
#include "poleva.h"
#include "units.h"

#ifdef TL_HAVE_GSL
#include <gsl/gsl_errno.h>
#include <gsl/gsl_odeiv2.h>
#endif

namespace {

class Multi0 : public ::testing::Test {
 protected:
  void SetUp() override {
    tl::resetFrameState();
    tl::FileUnits::instance().setConsole(&in_, &out_);
  }
  void TearDown() override { tl::resetFrameState(); }
  std::istringstream in_;
  std::ostringstream out_;
};

TEST_F(Multi0, SeriesTables) {
  tl::Multistep m;
  double t = 0, y[2] = {0, 0}, coef[18] = {};
  int q = 16, ier = 0;
  m.MULTI0([](double, const double*, double* f) { f[0] = 0; }, 2, q, 1, 1, 1, 1.0, t, y, coef, ier);
  // A: (-ln(1-x))^m/m!
  const double a1[] = {0, 1, 1.0 / 2, 1.0 / 3, 1.0 / 4, 1.0 / 14};
  for (int j = 1; j <= 4; ++j) EXPECT_DOUBLE_EQ(m.A(1, j), a1[j]);
  EXPECT_DOUBLE_EQ(m.A(1, 14), 1.0 / 14);
  const double a2[] = {0, 0, 1.0 / 2, 1.0 / 2, 11.0 / 24, 5.0 / 12, 137.0 / 360};
  for (int j = 2; j <= 6; ++j) EXPECT_NEAR(m.A(2, j), a2[j], 1e-15);
  for (int k = 0; k <= 14; ++k) EXPECT_NEAR(m.A(k, k), 1.0 / std::tgamma(k + 1.0), 1e-15 / std::tgamma(k + 1.0));
  EXPECT_EQ(m.A(3, 2), 0.0);
  // B: (1-x) times A
  EXPECT_EQ(m.B(0, 0), 1.0);
  EXPECT_EQ(m.B(0, 1), -1.0);
  const double b1[] = {0, 1, -1.0 / 2, -1.0 / 6, -1.0 / 12};
  for (int j = 1; j <= 4; ++j) EXPECT_NEAR(m.B(1, j), b1[j], 1e-15);
  const double b2[] = {0, 0, 1.0 / 2, 0, -1.0 / 24, -1.0 / 24, -13.0 / 360};
  for (int j = 2; j <= 6; ++j) EXPECT_NEAR(m.B(2, j), b2[j], 1e-15);
}

TEST_F(Multi0, StartUpLeavesTheEpochAndConstantForceIsExact) {
  for (int q : {2, 5, 12}) {
    tl::Multistep m;
    const double h = 0.5, f0 = -3.0;
    double t = 1.0, y[2] = {2.0, 0.7}, coef[20] = {};
    int qq = q, ier = 0;
    auto fct = [&](double, const double*, double* f) { f[0] = f0; };
    m.MULTI0(fct, 2, qq, 1, 1, 1, h, t, y, coef, ier);
    EXPECT_EQ(t, 1.0);
    EXPECT_EQ(y[0], 2.0);
    for (int s = 0; s < 10; ++s) m.MULTI0(fct, 2, qq, 0, 1, 1, h, t, y, coef, ier);
    const double dt = t - 1.0;
    EXPECT_DOUBLE_EQ(t, 6.0);
    EXPECT_NEAR(y[0], 2.0 + 0.7 * dt + f0 * dt * dt / 2, 1e-12) << q;
    EXPECT_NEAR(y[1], 0.7 + f0 * dt, 1e-12) << q;
    // Dense output over the last step.
    double yy[2];
    tl::POLEVA(2, qq, 1, -0.2, h, coef, yy);
    EXPECT_NEAR(yy[0], 2.0 + 0.7 * (dt - 0.2) + f0 * (dt - 0.2) * (dt - 0.2) / 2, 1e-12) << q;
  }
}

// Kepler orbit (e = 0.3) over ten revolutions: order 12, 1/200 of a revolution.
TEST_F(Multi0, KeplerOrbitAccuracyAndCost) {
  const double e = 0.3;
  auto fct = [](double, const double* y, double* f) {
    const double r3 = std::pow(y[0] * y[0] + y[1] * y[1], 1.5);
    f[0] = -y[0] / r3;
    f[1] = -y[1] / r3;
  };
  tl::Multistep m;
  double t = 0, y[4] = {1 - e, 0, 0, std::sqrt((1 + e) / (1 - e))}, coef[2 * 13] = {};
  int q = 12, ier = 0;
  const double h = 2 * M_PI / 200;
  m.MULTI0(fct, 2, q, 1, 1, 2, h, t, y, coef, ier);
  const long start = m.rhsCalls();
  for (int s = 0; s < 2000; ++s) m.MULTI0(fct, 2, q, 0, 1, 2, h, t, y, coef, ier);
  EXPECT_EQ(m.rhsCalls() - start, 2 * 2000);  // 1 + ITER per step
  std::printf("Kepler e=0.3, 10 revolutions, h = P/200, order 12: error %.2e %.2e\n", y[0] - (1 - e), y[1]);
  EXPECT_NEAR(y[0], 1 - e, 1e-10);
  EXPECT_NEAR(y[1], 0.0, 2e-8);
}

// A step without COEF gives the same state, and coefficients() the same polynomial,
// as a step that returns COEF.
TEST_F(Multi0, CoefficientsOnRequestEqualThoseOfTheStep) {
  auto fct = [](double, const double* y, double* f) {
    const double r3 = std::pow(y[0] * y[0] + y[1] * y[1], 1.5);
    f[0] = -y[0] / r3;
    f[1] = -y[1] / r3;
  };
  for (int iter : {0, 1, 2}) {
    tl::Multistep a, b;
    double ta = 0, tb = 0, ya[4] = {0.8, 0, 0, 1.2}, yb[4] = {0.8, 0, 0, 1.2}, ca[2 * 11] = {}, cb[2 * 11] = {};
    int qa = 10, qb = 10, ier = 0;
    const double h = 0.02;
    a.MULTI0(fct, 2, qa, 1, iter, 2, h, ta, ya, ca, ier);
    b.MULTI0(fct, 2, qb, 1, iter, 2, h, tb, yb, nullptr, ier);
    for (int s = 0; s < 50; ++s) {
      a.MULTI0(fct, 2, qa, 0, iter, 2, h, ta, ya, ca, ier);
      b.MULTI0(fct, 2, qb, 0, iter, 2, h, tb, yb, nullptr, ier);
    }
    b.coefficients(yb, cb);
    EXPECT_EQ(ta, tb);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(ya[i], yb[i]) << iter;
    for (int i = 0; i < 2 * 11; ++i) EXPECT_EQ(ca[i], cb[i]) << iter << " " << i;
    // The polynomial reproduces the state at T.
    double y0[4];
    tl::POLEVA(2, qb, 2, 0.0, h, cb, y0);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(y0[i], yb[i], 1e-15) << iter;
  }
}

TEST_F(Multi0, ArgumentChecks) {
  auto fct = [](double, const double*, double* f) { f[0] = 0; };
  {
    tl::Multistep m;
    double t = 0, y[2] = {}, coef[40] = {};
    int q = 20, ier = 0;
    m.MULTI0(fct, 2, q, 1, 1, 1, 1.0, t, y, coef, ier);
    EXPECT_EQ(q, 17);
    EXPECT_EQ(ier, 3);
    EXPECT_NE(out_.str().find(" ** SR MULTI0: Q= 20 NOT ALLOWED(QMAX=15+N)"), std::string::npos);
  }
  {
    tl::Multistep m;
    double t = 0, y[2] = {}, coef[40] = {};
    int q = 1, ier = 0;
    m.MULTI0(fct, 2, q, 1, 1, 1, 1.0, t, y, coef, ier);
    EXPECT_EQ(q, 2);
    EXPECT_EQ(ier, 2);
  }
  {
    tl::Multistep m;
    std::vector<double> y(74), coef(37 * 13);
    double t = 0;
    int q = 12, ier = 0, rc = -1;
    try {
      m.MULTI0([](double, const double*, double* f) { for (int i = 0; i < 37; ++i) f[i] = 0; }, 2, q, 1, 1, 37,
               1.0, t, y.data(), coef.data(), ier);
    } catch (const tl::ProgramExit& x) {
      rc = x.returnCode;
    }
    EXPECT_EQ(rc, 2);
    EXPECT_NE(out_.str().find(" ** SR MULTI0: DIMENSION 37 GT DIMLOC 36"), std::string::npos) << out_.str();
  }
}

}  // namespace
