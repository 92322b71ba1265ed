// Special functions, Keplerian derivatives and the set-up of the test problems.
// GSL (where found) is the independent implementation of J_n (BESSJN itself falls back
// on the standard library's); GSL and the standard library's special functions of P_n.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "problems.h"

#ifdef TL_HAVE_GSL
#include <gsl/gsl_errno.h>
#include <gsl/gsl_sf_bessel.h>
#include <gsl/gsl_sf_exp.h>
#include <gsl/gsl_sf_legendre.h>
#include <gsl/gsl_sf_trig.h>
#endif

namespace {

#ifdef TL_HAVE_GSL
std::string scientific(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2e", v);
  return text;
}
#endif

TEST(Bessjn, SeriesValuesAndSpecialCases) {
  EXPECT_EQ(tl::BESSJN(0, 0.0), 1.0);
  EXPECT_EQ(tl::BESSJN(3, 0.0), 0.0);
  EXPECT_EQ(tl::BESSJN(40, 0.0), 0.0);
  for (int n : {0, 1, 2, 5, 39}) {
    for (double x : {0.1, 1.0, 3.7, 10.0}) {
      // Odd in x for odd orders, even for even ones; J_-n = (-1)^n J_n.
      EXPECT_EQ(tl::BESSJN(n, -x), n % 2 ? -tl::BESSJN(n, x) : tl::BESSJN(n, x)) << n << " " << x;
      EXPECT_EQ(tl::BESSJN(-n, x), n % 2 ? -tl::BESSJN(n, x) : tl::BESSJN(n, x)) << n << " " << x;
    }
  }
#ifdef TL_HAVE_GSL
  // The values of the power series against GSL, also beyond its factorial table.
  EXPECT_NEAR(tl::BESSJN(40, 1.0), gsl_sf_bessel_Jn(40, 1.0), 1e-12 * gsl_sf_bessel_Jn(40, 1.0));
  for (int n : {0, 1, 2, 5, 39}) {
    for (double x : {0.1, 1.0, 3.7, 10.0}) {
      const double j = gsl_sf_bessel_Jn(n, x);
      EXPECT_NEAR(tl::BESSJN(n, x), j, 1e-14 * std::max(std::fabs(j), 0.1)) << n << " " << x;
    }
  }
#else
  GTEST_SKIP() << "GSL not found: the values are compared in a build with GSL";
#endif
}

#ifdef TL_HAVE_GSL
// Against GSL's J_n over every argument a Bessel problem can reach (|TRIGHT| up to
// 100000), orders 0 to 10 densely, 11 to 39 more coarsely: within 1e-10 of the larger of |J_n(x)| and the envelope
// sqrt(2/(pi x)) of the oscillation (the libraries' phases of the oscillation differ
// by some 1e-11 at large arguments; the report needs 1e-9).  Dense near the origin,
// where the power series and its cancellation change over, logarithmically beyond.
TEST(Bessjn, AgreesWithGslOverTheWholeInterval) {
  std::vector<double> xs;
  for (int i = 0; i <= 4000; ++i) xs.push_back(i * 0.01);
  for (double x = 40.0; x <= 100000.0; x *= 1.0007) xs.push_back(x);
  xs.push_back(99999.999999);
  double worst = 0;
  // Deviation from GSL relative to the larger of |J_n(x)| and the envelope sqrt(2/(pi x)).
  auto check = [&](int n, double x) {
    const double ref = gsl_sf_bessel_Jn(n, x);
    const double scale = std::max(std::fabs(ref), x > n ? std::sqrt(2 / (M_PI * x)) : 0.0);
    const double diff = std::fabs(tl::BESSJN(n, x) - ref);
    const double dev = diff == 0 ? 0.0 : diff / scale;
    worst = std::max(worst, dev);
    ASSERT_LE(dev, 1e-10) << "n " << n << " x " << x << " " << tl::BESSJN(n, x) << " " << ref;
  };
  for (int n = 0; n <= 10; ++n)
    for (double x : xs) ASSERT_NO_FATAL_FAILURE(check(n, x));
  // The higher orders BESSEL_POINTER accepts (up to 39), on a coarser grid.
  for (int n = 11; n <= 39; ++n)
    for (double x = 0.05; x <= 100000.0; x *= 1.01) ASSERT_NO_FATAL_FAILURE(check(n, x));
  RecordProperty("worst_relative_deviation", scientific(worst));
}
#endif

TEST(Legval, RootsAndPowerSeriesAgreeWithTheStandardLibrary) {
  for (int n : {0, 1, 2, 6, 7, 13, 30, 35}) {
    const tl::Legendre p(n);
    EXPECT_NEAR(p(1.0), 1.0, 1e-13) << n;
    EXPECT_NEAR(p(-1.0), n % 2 ? -1.0 : 1.0, 1e-13) << n;
    for (double t : {-0.93, -0.5, 0.0, 0.31, 0.77}) {
      EXPECT_NEAR(p(t), std::legendre(n, t), 1e-13) << n << " " << t;
    }
  }
}

#ifdef TL_HAVE_GSL
// P_n over the whole interval [-1, 1], every degree LEGENDRE_DEGREE accepts, against
// GSL: within 1e-13 (|P_n| <= 1 there).
TEST(Legval, AgreesWithGslOverTheWholeInterval) {
  double worst = 0;
  for (int n = 1; n <= 30; ++n) {
    const tl::Legendre p(n);
    for (int i = 0; i <= 2000; ++i) {
      const double t = -1.0 + i / 1000.0;
      const double dev = std::fabs(p(t) - gsl_sf_legendre_Pl(n, t));
      worst = std::max(worst, dev);
      ASSERT_LT(dev, 1e-13) << n << " " << t;
    }
  }
  RecordProperty("worst_deviation", scientific(worst));
}

// The exact solutions that are elementary functions, over the whole interval each
// problem accepts (|TRIGHT| up to 100000; EXP from -227.95), against GSL's own sine and
// cosine and against the exponential written independently.
TEST(Problems, ElementaryExactSolutionsOverTheWholeInterval) {
  struct Case {
    int type;
    double from, to;
    double (*exact)(double);
  };
  const Case cases[] = {
      {1, -227.95, 100000, [](double t) { return gsl_sf_exp(-t); }},
      {2, -100000, 100000, [](double t) { return gsl_sf_cos(t); }},
      {4, -100000, 100000, [](double t) { return gsl_sf_exp(-gsl_sf_cos(t)); }},
      {7, -100000, 100000, [](double t) { return gsl_sf_cos(t); }},
      {8, -1, 0, [](double t) { return 1.0 + (t + 1.0) * (gsl_sf_sin(std::hypot(1.0, t)) - gsl_sf_sin(1.0)); }},
      {9, -100000, 100000, [](double t) { return gsl_sf_sin(t); }},
  };
  // e^-t underflows beyond t = 708: GSL then returns 0 instead of stopping the test.
  gsl_error_handler_t* const handler = gsl_set_error_handler_off();
  for (const Case& c : cases) {
    tl::ProblemOptions o;
    o.type = c.type;
    const tl::TestProblem p = tl::setupProblem(o);
    for (int i = 0; i <= 20000; ++i) {
      const double t = c.from + (c.to - c.from) * i / 20000.0;
      const double ref = c.exact(t);
      // Relative for the exponential (it spans 1e-43430 to 1e99), absolute to 1e-12 of
      // the unit amplitude for the others (the argument reduction of 1e5 rad).
      const double tol = c.type == 1 ? 1e-13 * ref + 1e-300 : 1e-12;
      EXPECT_NEAR(p.exact(t), ref, tol) << c.type << " t " << t;
      if (std::fabs(p.exact(t) - ref) > tol) break;
    }
  }
  gsl_set_error_handler(handler);
}
#endif

// Position on a Kepler ellipse (a = 1, n = 1) at mean anomaly M.
void keplerPosition(double e, double m, double& x, double& y) {
  double ea = m;
  for (int i = 0; i < 60; ++i) ea -= (ea - e * std::sin(ea) - m) / (1 - e * std::cos(ea));
  x = std::cos(ea) - e;
  y = std::sqrt(1 - e * e) * std::sin(ea);
}

TEST(Kepder, CircularMotion) {
  std::vector<double> r(2 * 21);
  tl::KEPDER(20, 0.0, 0.0, r.data());
  const double expect[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
  // Rounding in the auxiliary series grows with k! in the highest orders.
  for (int k = 0; k <= 20; ++k) {
    const double tol = k <= 8 ? 1e-14 : 1e-8;
    EXPECT_NEAR(r[2 * k], expect[k % 4][0], tol) << k;
    EXPECT_NEAR(r[2 * k + 1], expect[k % 4][1], tol) << k;
  }
}

TEST(Kepder, TaylorSeriesFollowsTheEllipse) {
  // sum_k R(:,k) h^k/k! reproduces the position a little later on the orbit.
  for (double e : {0.048, 0.3, 0.7}) {
    for (double ea : {0.0, 1.0, M_PI}) {
      std::vector<double> r(2 * 21);
      tl::KEPDER(20, e, ea, r.data());
      const double m0 = ea - e * std::sin(ea);
      double x0, y0;
      keplerPosition(e, m0, x0, y0);
      EXPECT_NEAR(r[0], x0, 1e-15);
      EXPECT_NEAR(r[1], y0, 1e-15);
      const double h = e < 0.5 ? 0.05 : 0.01;
      double sx = 0, sy = 0, fact = 1;
      for (int k = 0; k <= 20; ++k) {
        if (k > 0) fact *= k;
        sx += r[2 * k] * std::pow(h, k) / fact;
        sy += r[2 * k + 1] * std::pow(h, k) / fact;
      }
      double x1, y1;
      keplerPosition(e, m0 + h, x1, y1);
      EXPECT_NEAR(sx, x1, 1e-13) << e << " " << ea;
      EXPECT_NEAR(sy, y1, 1e-13) << e << " " << ea;
    }
  }
}

TEST(Problems, ConditionsOfTheCatalogue) {
  tl::ProblemOptions o;
  o.tleft = 0;
  o.tright = 5;
  o.type = 3;
  o.besselPointer = 2;
  tl::TestProblem p = tl::setupProblem(o);
  EXPECT_EQ(p.q, 2);
  EXPECT_EQ(p.kcond, (std::vector<int>{0, 2}));
  EXPECT_EQ(p.ycond, (std::vector<double>{0.0, 0.25}));
  EXPECT_NEAR(p.exact(1.5), std::cyl_bessel_j(2, 1.5), 1e-14);
  o.type = 5;
  o.legendreDegree = 3;
  o.tleft = -1;
  o.tright = 1;
  p = tl::setupProblem(o);
  EXPECT_EQ(p.tcond, (std::vector<double>{-1, 1}));
  EXPECT_EQ(p.ycond, (std::vector<double>{-1, 1}));
  o.type = 8;
  o.tleft = -1;
  o.tright = 0;
  p = tl::setupProblem(o);
  EXPECT_EQ(p.tcond, (std::vector<double>{-1, 0}));
  EXPECT_EQ(p.kcond, (std::vector<int>{0, 1}));
  // f8 is the second derivative of the exact solution.
  double w[3], f[1];
  for (double t : {-0.8, -0.3}) {
    p.coefficients(1, 2, t, w, f);
    const double h = 1e-4;
    const double d2 = (p.exact(t + h) - 2 * p.exact(t) + p.exact(t - h)) / (h * h);
    EXPECT_NEAR(f[0], d2, 1e-6) << t;
  }
  o.type = 6;
  o.tleft = 0;
  o.tright = 4;
  p = tl::setupProblem(o);
  double w2[2 * 2 * 2], f2[2];
  p.coefficients(2, 1, 2.0, w2, f2);
  EXPECT_EQ(w2[0], 0.0);   // (1,1)
  EXPECT_EQ(w2[2], 1.0);   // (1,2)
  EXPECT_EQ(w2[1], -1.0);  // (2,1)
  EXPECT_EQ(w2[3], -0.5);  // (2,2) = -1/t
  o.type = 11;
  EXPECT_EQ(tl::setupProblem(o).type, 0);
}

TEST(Problems, ErrorFunctionOfTheCollocation) {
  tl::ProblemOptions o;
  o.type = 10;
  o.errorT0 = 0;
  o.errorQ = 4;
  tl::TestProblem p = tl::setupProblem(o);
  EXPECT_EQ(p.tleft, 0.0);
  EXPECT_EQ(p.tright, 2.0);
  EXPECT_EQ(p.compareEnd, 2.0);
  double w[3], f[1];
  for (double t : {0.5, 1.0, 2.7}) {
    p.coefficients(1, 2, t, w, f);
    EXPECT_NEAR(f[0], t * (t - 1) * (t - 2) / 6 * (1 + t / 4), 1e-15) << t;
  }
  // T0 = EQ - 2: the comparison runs one unit beyond the interval; no factor (1 + t/..).
  o.errorT0 = 3;
  o.errorQ = 5;
  p = tl::setupProblem(o);
  EXPECT_EQ(p.tleft, -3.0);
  EXPECT_EQ(p.tright, 0.0);
  EXPECT_EQ(p.compareEnd, 1.0);
  p.coefficients(1, 2, 0.5, w, f);
  EXPECT_NEAR(f[0], (0.5 + 3) * (0.5 + 2) * (0.5 + 1) * 0.5 / 24, 1e-15);
}

}  // namespace
