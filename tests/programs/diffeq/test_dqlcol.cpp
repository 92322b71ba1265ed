// Collocation epochs, the collocation solver and polynomial evaluation of DIFFEQ.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "diffeqfixture.h"
#include "dqlcol.h"
#include "gaussleg.h"
#include "matutil.h"
#include "poleva.h"
#include "unitnr.h"

namespace {

using tl::DQLCOL;
using tl::SETTIM;

TEST(Factrl, SmallArgumentsAndMatvec) {
  EXPECT_EQ(tl::FACTRL(-3), 1.0);
  EXPECT_EQ(tl::FACTRL(0), 1.0);
  EXPECT_EQ(tl::FACTRL(1), 1.0);
  EXPECT_EQ(tl::FACTRL(10), 3628800.0);
  const double a[4] = {1, 3, 2, 4};  // rows (1 2), (3 4)
  const double b[2] = {5, 6};
  double x[2];
  tl::MATVEC(2, a, b, x);
  EXPECT_EQ(x[0], 17.0);
  EXPECT_EQ(x[1], 39.0);
}

// The powers of 25 equally spaced points in [-1, 1] (a matrix of condition ~1e11) with
// the solution (1, -1, 1, ...): the explicit inverse times the right-hand side loses
// about eight digits; the refinement against the matrix brings them back.
TEST(Refine, RecoversTheDigitsTheExplicitInverseLoses) {
  const int n = 25;
  std::vector<double> a(n * n), x(n), b(n), ainv;
  for (int i = 0; i < n; ++i) x[i] = i % 2 ? -1.0 : 1.0;
  for (int i = 0; i < n; ++i) {
    const double t = -1.0 + 2.0 * i / (n - 1);
    long double sum = 0, p = 1;
    for (int j = 0; j < n; ++j, p *= t) {
      a[j * n + i] = static_cast<double>(p);
      sum += static_cast<long double>(a[j * n + i]) * x[j];
    }
    b[i] = static_cast<double>(sum);
  }
  ainv = a;
  std::vector<int> l(n), m(n);
  double det = 0;
  tl::MATINV(ainv.data(), n, det, l.data(), m.data());
  ASSERT_EQ(det, 1.0);
  std::vector<double> y(n);
  tl::MATVEC(n, ainv.data(), b.data(), y.data());
  auto residual = [&](const std::vector<double>& v) {
    double r = 0;
    for (int i = 0; i < n; ++i) {
      long double s = b[i];
      for (int j = 0; j < n; ++j) s -= static_cast<long double>(a[j * n + i]) * v[j];
      r = std::max(r, static_cast<double>(std::fabs(s)));
    }
    return r;
  };
  const double before = residual(y);
  tl::REFINE(n, a.data(), ainv.data(), b.data(), y.data());
  EXPECT_GT(before, 1e-9);
  EXPECT_LT(residual(y), 1e-14) << "before " << before;
  // The same on a solution that is already exact: nothing to correct, nothing changes.
  std::vector<double> exact = x;
  tl::REFINE(n, a.data(), ainv.data(), b.data(), exact.data());
  for (int i = 0; i < n; ++i) EXPECT_NEAR(exact[i], x[i], 1e-6) << i;
}

// The Hilbert matrix of order 14 (condition ~1e17, beyond what double can invert): its
// explicit inverse is so poor that a correction with it makes the residual larger.  The
// refinement keeps no such correction: neither the residual nor the error grows.
TEST(Refine, KeepsNoCorrectionThatRaisesTheResidual) {
  const int n = 14;
  std::vector<double> a(n * n), b(n), x(n, 1.0);
  for (int i = 0; i < n; ++i) {
    long double sum = 0;
    for (int j = 0; j < n; ++j) {
      a[j * n + i] = 1.0 / (i + j + 1);
      sum += static_cast<long double>(a[j * n + i]);
    }
    b[i] = static_cast<double>(sum);
  }
  std::vector<double> ainv = a;
  std::vector<int> l(n), m(n);
  double det = 0;
  tl::MATINV(ainv.data(), n, det, l.data(), m.data());
  ASSERT_NE(det, 0.0);
  auto residual = [&](const std::vector<double>& v) {
    long double sum = 0;
    for (int i = 0; i < n; ++i) {
      long double s = b[i];
      for (int j = 0; j < n; ++j) s -= static_cast<long double>(a[j * n + i]) * v[j];
      sum += s * s;
    }
    return static_cast<double>(std::sqrt(sum));
  };
  auto error = [&](const std::vector<double>& v) {
    double e = 0;
    for (int i = 0; i < n; ++i) e = std::max(e, std::fabs(v[i] - x[i]));
    return e;
  };
  std::vector<double> y(n), once(n), r(n), dx(n);
  tl::MATVEC(n, ainv.data(), b.data(), y.data());
  // One correction by hand: this system is one where it makes things worse.
  for (int i = 0; i < n; ++i) {
    long double s = b[i];
    for (int j = 0; j < n; ++j) s -= static_cast<long double>(a[j * n + i]) * y[j];
    r[i] = static_cast<double>(s);
  }
  tl::MATVEC(n, ainv.data(), r.data(), dx.data());
  for (int i = 0; i < n; ++i) once[i] = y[i] + dx[i];
  ASSERT_GT(residual(once), 10 * residual(y));
  const double before = residual(y), errorBefore = error(y);
  tl::REFINE(n, a.data(), ainv.data(), b.data(), y.data());
  EXPECT_LE(residual(y), before);
  EXPECT_LE(error(y), errorBefore);
}

struct Settim : DiffeqTest {};

TEST_F(Settim, EpochsOfTheThreeMethods) {
  std::vector<double> tau(30);
  for (int method : {1, 2, 3, 7}) {
    tau[0] = 9;
    SETTIM(method, 1, tau.data());
    EXPECT_EQ(tau[0], 0.0) << method;  // a single epoch is the midpoint
  }
  SETTIM(1, 5, tau.data());
  EXPECT_EQ(std::vector<double>(tau.begin(), tau.begin() + 5), (std::vector<double>{-1, -0.5, 0, 0.5, 1}));
  SETTIM(2, 4, tau.data());
  for (int k = 1; k <= 4; ++k) EXPECT_DOUBLE_EQ(tau[4 - k], std::cos((k - 0.5) * M_PI / 4));
  EXPECT_LT(tau[0], tau[1]);
  EXPECT_GT(tau[0], -1.0);
  SETTIM(3, 30, tau.data());
  EXPECT_EQ(tau, tl::gaussLegendre(30).nodes);
  // Legendre roots of degree 3: 0 and +-sqrt(3/5).
  SETTIM(3, 3, tau.data());
  EXPECT_DOUBLE_EQ(tau[2], std::sqrt(0.6));
  EXPECT_EQ(tau[1], 0.0);
  EXPECT_EQ(out(), "");
}

TEST_F(Settim, IllegalDegreeAndMethod) {
  std::vector<double> tau(31);
  EXPECT_EQ(1, tl::runProgram([&] { SETTIM(3, 31, tau.data()); }));
  EXPECT_EQ(out(), "\n\n SR SETTIM : ILLEGAL DEGREE FOR METHOD 3             LEGAL DEGREE: 0-30\n\n\n");
  console.str("");
  EXPECT_EQ(0, tl::runProgram([&] { SETTIM(0, 5, tau.data()); }));
  EXPECT_EQ(out(), " SR SETTIM: ILLEGAL METHOD =         0\n");
}

// y' = -y on [0, 2] (type 1) and y'' = -y on [0, 3] (type 2) by the solver.
struct Solver : DiffeqTest {
  std::vector<double> amat, bvec, wcoe, fvec, coef;
  double tmid = 0, h = 0;
  void solve(const tl::DqlFct& f, double a, double b, int method, int q, int d, int n,
             std::vector<double> tc, std::vector<int> kc, std::vector<double> yc) {
    const int nunk = d * (n + 1);
    amat.assign(nunk * nunk, 0);
    bvec.assign(nunk, 0);
    wcoe.assign(d * d * (q + 1), 0);
    fvec.assign(d, 0);
    coef.assign(nunk, 0);
    DQLCOL(f, a, b, method, q, d, n, tc.data(), kc.data(), yc.data(), amat.data(), bvec.data(),
           wcoe.data(), fvec.data(), tmid, h, coef.data());
  }
  double value(double t, int d = 1, int n = -1) {
    if (n < 0) n = static_cast<int>(coef.size()) / d - 1;
    std::vector<double> y(2 * d);
    tl::POLEVA(2, n, d, t - tmid, h, coef.data(), y.data());
    return y[0];
  }
};

TEST_F(Solver, InitialAndBoundaryProblems) {
  auto decay = [](int, int, double, double* w, double* f) { w[0] = -1; f[0] = 0; };
  for (int method : {1, 2, 3}) {
    solve(decay, 0, 2, method, 1, 1, 16, {0}, {0}, {1});
    EXPECT_EQ(tmid, 1.0);
    EXPECT_EQ(h, 1.0);
    for (double t : {0.0, 0.7, 2.0}) EXPECT_NEAR(value(t), std::exp(-t), 1e-14) << method << " " << t;
  }
  // y'' = -y with a condition on the derivative at the right end: y(0) = 1, y'(3) = -sin 3.
  auto harmonic = [](int, int, double, double* w, double* f) { w[0] = -1; w[1] = 0; f[0] = 0; };
  solve(harmonic, 0, 3, 2, 2, 1, 20, {0, 3}, {0, 1}, {1, -std::sin(3.0)});
  for (double t : {0.0, 1.5, 3.0}) EXPECT_NEAR(value(t), std::cos(t), 1e-13) << t;
}

TEST_F(Solver, ConditionsAloneWhenThereAreNoCollocationEpochs) {
  // N = Q - 1: a straight line through y(1) = 2 and y(3) = 6 for y'' = anything.
  int calls = 0;
  auto f = [&](int, int, double, double* w, double* fv) { ++calls; w[0] = w[1] = 0; fv[0] = 1e9; };
  solve(f, 1, 3, 2, 2, 1, 1, {1, 3}, {0, 0}, {2, 6});
  EXPECT_EQ(calls, 0);
  EXPECT_NEAR(coef[0], 4.0, 1e-15);
  EXPECT_NEAR(coef[1], 2.0, 1e-15);
}

TEST_F(Solver, LimitsAndSingularSystems) {
  auto f = [](int, int, double, double* w, double* fv) { w[0] = -1; fv[0] = 0; };
  std::vector<double> big(2000);
  double tm, hh;
  const double tc[2] = {0, 0}, yc[2] = {1, 0};
  const int kc[2] = {0, 1};
  // Degree above 40: message on the program output, stop with status 0.
  EXPECT_EQ(0, tl::runProgram([&] {
              DQLCOL(f, 0, 1, 2, 1, 1, 41, tc, kc, yc, big.data(), big.data(), big.data(), big.data(),
                     tm, hh, big.data());
            }));
  EXPECT_EQ(out(), " SR DQLCOL: ACTUAL Q:                 41\n"
                   "            GT MAXIMUM IN DQLCOL  :   40\n\n");
  console.str("");
  EXPECT_EQ(0, tl::runProgram([&] {
              DQLCOL(f, 0, 1, 2, 1, 21, 3, tc, kc, yc, big.data(), big.data(), big.data(), big.data(),
                     tm, hh, big.data());
            }));
  EXPECT_EQ(out(), " SR DQLCOL: ACTUAL D              :   21\n"
                   "            GT MAXIMUM IN DQLCOL  :   20\n\n");
  // Fewer unknowns than conditions, and a condition on a derivative above the degree.
  console.str("");
  EXPECT_EQ(1, tl::runProgram([&] {
              DQLCOL(f, 0, 1, 2, 2, 1, 0, tc, kc, yc, big.data(), big.data(), big.data(), big.data(),
                     tm, hh, big.data());
            }));
  EXPECT_NE(out().find("DEGREE OF POLYNOMIAL:    0"), std::string::npos);
  console.str("");
  const int kc5[2] = {0, 5};
  EXPECT_EQ(1, tl::runProgram([&] {
              DQLCOL(f, 0, 1, 2, 2, 1, 3, tc, kc5, yc, big.data(), big.data(), big.data(), big.data(),
                     tm, hh, big.data());
            }));
  EXPECT_NE(out().find("COLLOCATION SYSTEM SINGULAR"), std::string::npos);
}

// Coefficients that are not finite at a collocation epoch, or a solution that
// overflows, end the run with a message naming the epoch or the interval.
TEST_F(Solver, NonFiniteCoefficientsOrSolutionEndTheRun) {
  std::vector<double> amat(400), bvec(20), wcoe(4), fvec(2), coef(20);
  double tm, hh;
  const double tc[1] = {0}, yc[1] = {1};
  const int kc[1] = {0};
  const auto solve = [&](const tl::DqlFct& f, double b) {
    return tl::runProgram([&] {
      DQLCOL(f, 0, b, 2, 1, 1, 5, tc, kc, yc, amat.data(), bvec.data(), wcoe.data(), fvec.data(), tm, hh,
             coef.data());
    });
  };
  // y' = a(t) y with a(t) not finite beyond t = 0.5 of [0, 1] (Chebyshev epochs).
  EXPECT_EQ(1, solve([](int, int, double t, double* w, double* fv) {
              w[0] = t > 0.5 ? std::nan("") : -1.0;
              fv[0] = 0;
            }, 1.0));
  EXPECT_NE(out().find(" *** SR DQLCOL: COEFFICIENTS OF THE EQUATION NOT FINITE AT T =  0.79389262614624D+00\n"),
            std::string::npos)
      << out();
  // A known term that overflows the solution although it is finite at every epoch.
  console.str("");
  EXPECT_EQ(1, solve([](int, int, double, double* w, double* fv) {
              w[0] = 0.0;
              fv[0] = 1e308;
            }, 1e3));
  EXPECT_NE(out().find(" *** SR DQLCOL: COLLOCATION SOLUTION NOT FINITE ON THE INTERVAL T ="), std::string::npos)
      << out();
}

TEST_F(Solver, YpolAgreesWithPoleva) {
  const std::vector<double> coef = {0.5, -1, 2, 0.25, -3, 1.5, 0.1, -0.2};  // NEQ 2, degree 3
  double fact[4] = {0, 0, 0, 0}, out[8], ref[6];
  for (double t : {-0.7, 0.0, 0.4, 2.5}) {
    tl::YPOL(3, 3, 2, 0.8, fact, t, coef.data(), out);
    tl::POLEVA(3, 3, 2, t, 0.8, coef.data(), ref);
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(out[i], ref[i], 1e-13 * (1 + std::fabs(ref[i]))) << t;
  }
  EXPECT_EQ(fact[3], 6.0);
  // Orders above the degree are not written.
  out[4] = out[5] = 42;
  tl::YPOL(5, 1, 2, 1.0, fact, 0.5, coef.data(), out);
  EXPECT_EQ(out[4], 42.0);
  std::vector<double> c41(42, 1.0), f41(42);
  EXPECT_EQ(1, tl::runProgram([&] { tl::YPOL(0, 41, 1, 1.0, f41.data(), 0.0, c41.data(), out); }));
  EXPECT_EQ(this->out(), "\n *** SR YPOL: POLYNOMIAL DEGREE TOO LARGE\n"
                         "              POLYNOMIAL DEGREE: 41\n"
                         "              MAX. POLY. DEGREE: 40\n\n");
}

}  // namespace
