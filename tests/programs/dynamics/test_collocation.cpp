// Collocation steps (COLLON), the step driver (COLLEC) and the boundary-value
// interval (COLLOR).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "collocation.h"
#include "console.h"
#include "exitrc.h"
#include "gaussleg.h"
#include "poleva.h"

namespace {

using tl::CollocationIntegrator;
using tl::POLEVA;

// y'' = -y for every equation.
void harmonic(int neq, const double* y, double* f) {
  for (int j = 0; j < neq; ++j) f[j] = -y[j];
}

TEST(SeriesTable, StirlingRowsAndDiagonal) {
  const double row1[] = {1, -1.0 / 2, 1.0 / 3, -1.0 / 4, 1.0 / 5};
  for (int j = 1; j <= 5; ++j) EXPECT_DOUBLE_EQ(tl::stirlingSeries(1, j), row1[j - 1]);
  EXPECT_DOUBLE_EQ(tl::stirlingSeries(1, 14), -1.0 / 14);
  const double row2[] = {1.0 / 2, -1.0 / 2, 11.0 / 24, -5.0 / 12, 137.0 / 360};
  for (int j = 2; j <= 6; ++j) EXPECT_DOUBLE_EQ(tl::stirlingSeries(2, j), row2[j - 2]);
  double fact = 1;
  for (int k = 1; k <= tl::STIRLING_MAXORDER; ++k) {
    fact *= k;
    EXPECT_DOUBLE_EQ(tl::stirlingSeries(k, k), 1.0 / fact);
  }
  EXPECT_EQ(tl::stirlingSeries(3, 2), 0.0);
  EXPECT_EQ(tl::stirlingSeries(1, 16), 0.0);
  // Row sums: sum_K A(K,J) = coefficient of x^J in exp(ln(1+x)) - 1 = 0 for J >= 2.
  for (int j = 2; j <= tl::STIRLING_MAXORDER; ++j) {
    double s = 0;
    for (int k = 1; k <= j; ++k) s += tl::stirlingSeries(k, j);
    EXPECT_NEAR(s, 0.0, 1e-16) << j;
  }
}

TEST(SeriesTable, ErrorConstantIsTheIntegralOfTheBinomial) {
  // Integral over [0,p] of C(s,p), a polynomial of degree p <= 15: exact with the
  // 8-point Gauss rule.  (p = 4: 14/45 and p = 5: 95/288, the Newton-Cotes weights.)
  const auto& rule = tl::gaussLegendre(8);
  for (int p = 1; p <= 15; ++p) {
    double integral = 0;
    for (int i = 0; i < 8; ++i) {
      const double s = p * (rule.nodes[i] + 1) / 2;
      double c = 1;
      for (int k = 0; k < p; ++k) c *= (s - k) / (k + 1);
      integral += rule.weights[i] * c * p / 2;
    }
    // The power sum cancels heavily for large p (p = 15: relative error about 1e-8).
    EXPECT_NEAR(tl::collocationErrorConstant(p), integral, 1e-7 * integral) << p;
  }
  EXPECT_DOUBLE_EQ(tl::collocationErrorConstant(1), 0.5);
  EXPECT_DOUBLE_EQ(tl::collocationErrorConstant(2), 1.0 / 3);
  EXPECT_NEAR(tl::collocationErrorConstant(5), 95.0 / 288, 1e-13);
  EXPECT_EQ(tl::collocationErrorConstant(0), 0.0);
}

// The check problem: y'' = -y, y(0) = 1, y'(0) = 0, N = 2, Q = 10, INCR = 1,
// ITER = 2, H = 0.5, eight steps, each from the previous polynomial's end values.
TEST(Collon, HarmonicOscillatorOverEightSteps) {
  CollocationIntegrator integ;
  int n = 2, q = 10, incr = 1, iter = 2, neq = 1, ier = 0;
  double h = 0.5, hold = 0, errcon = 0, t0 = 0;
  double y0[2] = {1, 0};
  std::vector<double> coef(q + 1);
  long calls = 0;
  auto fct = [&](double, const double* y, double* f) {
    ++calls;
    harmonic(1, y, f);
  };
  for (int step = 0; step < 8; ++step) {
    calls = 0;
    integ.COLLON(fct, n, q, incr, iter, neq, h, 0, t0, y0, hold, coef.data(), errcon, ier);
    if (step == 0) {
      // Start: degrees 3..9 over the leading grid (1+2+...+7 calls), then three
      // full-degree passes of 8 calls, plus the call at T0.
      EXPECT_EQ(integ.lastPasses(), 10);
      EXPECT_EQ(calls, 1 + 28 + 24);
      EXPECT_DOUBLE_EQ(errcon, tl::collocationErrorConstant(8));
    } else {
      // Continuing from the previous polynomial: ITER+1 full-degree passes.
      EXPECT_EQ(integ.lastPasses(), 3);
      EXPECT_EQ(calls, 1 + 3 * 8);
    }
    EXPECT_EQ(integ.lastRhsCalls(), calls);
    EXPECT_EQ(hold, h);
    POLEVA(2, q, neq, h, h, coef.data(), y0);
    t0 += h;
  }
  EXPECT_EQ(ier, 0);
  EXPECT_NEAR(y0[0], std::cos(4.0), 2e-14);
  EXPECT_NEAR(y0[1], -std::sin(4.0), 2e-14);
  EXPECT_EQ(integ.totalRhsCalls(), 53 + 7 * 25);
}

TEST(Collon, DegreeEqualToOrderGivesTheTaylorPolynomial) {
  CollocationIntegrator integ;
  int n = 2, q = 2, incr = 1, ier = 0;
  double hold = 0.3, errcon = -1;  // HOLD != 0: still the Taylor polynomial
  double y0[2] = {2, 3};
  std::vector<double> coef(3, 99.0);
  long calls = 0;
  integ.COLLON([&](double, const double* y, double* f) { ++calls; harmonic(1, y, f); }, n, q, incr,
               5, 1, 0.5, 0, 0, y0, hold, coef.data(), errcon, ier);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(integ.lastPasses(), 0);
  EXPECT_EQ(coef[0], 2.0);
  EXPECT_EQ(coef[1], 1.5);
  EXPECT_EQ(coef[2], -2.0 * 0.25 / 2);
  EXPECT_EQ(errcon, 0.0);
  EXPECT_EQ(hold, 0.5);
}

TEST(Collon, PassCountsOfTheStart) {
  // (Q-N, INCR, ITER) -> passes and calls of a start from the initial values.
  struct Case { int p, incr, iter, passes; long calls; };
  const Case cases[] = {
      {8, 2, 0, 4, 1 + 2 + 4 + 6 + 8},  // ceil(8/2) passes, the last at full degree
      {4, 2, 1, 3, 1 + 2 + 4 + 4},      // INCR > Q-N reaches nothing more than Q
      {3, 2, 2, 4, 1 + 2 + 3 * 3},      // degree N+2, then capped at Q
      {15, 1, 10, 20, 1 + 105 + 6 * 15},  // Q reached in pass 15, then only 5 of 10 more
  };
  for (const Case& c : cases) {
    CollocationIntegrator integ;
    int n = 2, q = n + c.p, incr = c.incr, ier = 0;
    double hold = 0, errcon = 0, y0[2] = {1, 0};
    std::vector<double> coef(q + 1);
    integ.COLLON([](double, const double* y, double* f) { harmonic(1, y, f); }, n, q, incr, c.iter,
                 1, 0.5, 0, 0, y0, hold, coef.data(), errcon, ier);
    EXPECT_EQ(integ.lastPasses(), c.passes) << c.p << " " << c.incr << " " << c.iter;
    EXPECT_EQ(integ.lastRhsCalls(), c.calls) << c.p << " " << c.incr << " " << c.iter;
    EXPECT_EQ(ier, 0);
  }
  // INCR = 2 > Q - N = 1: the first pass is at full degree.
  CollocationIntegrator integ;
  int n = 2, q = 3, incr = 2, ier = 0;
  double hold = 0, errcon = 0, y0[2] = {1, 0};
  std::vector<double> coef(q + 1);
  integ.COLLON([](double, const double* y, double* f) { harmonic(1, y, f); }, n, q, incr, 0, 1, 0.5,
               0, 0, y0, hold, coef.data(), errcon, ier);
  EXPECT_EQ(integ.lastPasses(), 1);
  EXPECT_EQ(integ.lastRhsCalls(), 2);
}

TEST(Collon, FirstCallChecksCorrectTheArguments) {
  ConsoleCapture console;
  auto fct = [](double, const double* y, double* f) { harmonic(1, y, f); };
  std::vector<double> coef(60);
  double y0[2] = {1, 0}, errcon = 0;
  {
    CollocationIntegrator integ;
    int q = 18, incr = 1, ier = 0;
    double hold = 0;
    integ.COLLON(fct, 2, q, incr, 1, 1, 0.5, 0, 0, y0, hold, coef.data(), errcon, ier);
    EXPECT_EQ(ier, 3);
    EXPECT_EQ(q, 17);
    EXPECT_EQ(console.text(), "\n\n ** SR COLLON: Q= 18 NOT ALLOWED(QMAX=15+N)\n\n\n");
  }
  console.out.str("");
  {
    CollocationIntegrator integ;
    int q = 1, incr = 1, ier = 0;
    double hold = 0;
    integ.COLLON(fct, 2, q, incr, 1, 1, 0.5, 0, 0, y0, hold, coef.data(), errcon, ier);
    EXPECT_EQ(ier, 2);
    EXPECT_EQ(q, 2);
    EXPECT_EQ(console.text(), "");
  }
  {
    CollocationIntegrator integ;
    int q = 10, incr = 3, ier = 0;
    double hold = 0;
    integ.COLLOR(fct, 2, q, incr, 1, 1, std::vector<double>{0, 1}.data(),
                 std::vector<double>{1, 1}.data(), hold, errcon, errcon, y0, coef.data(), ier);
    EXPECT_EQ(ier, 1);
    EXPECT_EQ(incr, 1);
    EXPECT_EQ(console.text(), "\n\n ** SR COLLOR: INCR=  3 NOT OK(0<INCR<N+1)\n\n\n");
  }
}

TEST(Collon, TooManyEquationsEndTheRun) {
  ConsoleCapture console;
  CollocationIntegrator integ;
  int q = 10, incr = 1, ier = 0;
  double hold = 0, errcon = 0;
  std::vector<double> y0(2 * 501, 0.0), coef(501 * 11);
  const int status = tl::runProgram([&] {
    integ.COLLON([](double, const double*, double* f) { f[0] = 0; }, 2, q, incr, 1, 501, 0.5, 0, 0,
                 y0.data(), hold, coef.data(), errcon, ier);
  });
  EXPECT_EQ(status, 1);
  EXPECT_EQ(console.text(), "\n\n ** SR COLLON: DIMENSION501 GT DIMLOC500\n\n\n");
}

TEST(Collon, DegreeAboveTheLocalTablesIsReportedThenStopsInThePolynomialEvaluation) {
  // N = 40 allows Q = 52 > QLOC: message, INCR := 1, Q kept; the first pass then
  // evaluates a degree-40 polynomial, which POLEVA refuses.
  ConsoleCapture console;
  CollocationIntegrator integ;
  int q = 52, incr = 1, ier = 0;
  double hold = 0, errcon = 0;
  std::vector<double> y0(40, 0.0), coef(53);
  const int status = tl::runProgram([&] {
    integ.COLLON([](double, const double*, double* f) { f[0] = 0; }, 40, q, incr, 0, 1, 0.5, 0, 0,
                 y0.data(), hold, coef.data(), errcon, ier);
  });
  EXPECT_EQ(status, 1);
  EXPECT_EQ(ier, 1);
  EXPECT_EQ(q, 52);
  EXPECT_EQ(console.text(),
            "\n\n ** SR COLLON: Q= 52 GT QLOC= 50\n\n\n"
            "\n\n MAXIMUM POLYNOMIAL DEGREE Q= 40 TOO HIGH\n\n\n");
}

// COLLEC with a scripted error procedure proposing HNEW = ratio * H.
struct ScriptedCollec : ::testing::Test {
  ConsoleCapture console;
  std::vector<double> ratios;
  std::vector<double> steps;  // H of every try
  int q = 6, incr = 1, ier = 0;
  std::vector<double> coef = std::vector<double>(7), derr = std::vector<double>(2);
  double y0[2] = {1, 0};

  double run(double rmax, double& h, double& hnew) {
    CollocationIntegrator integ(rmax);
    std::size_t call = 0;
    tl::ErrPrc errprc = [&](int, int, int, double, const double*, const double*, double hh, double,
                            double& hn, double*) {
      steps.push_back(hh);
      hn = ratios[std::min(call++, ratios.size() - 1)] * hh;
    };
    integ.COLLEC([](double, const double* y, double* f) { harmonic(1, y, f); }, errprc, 2, q, incr,
                 1, 0, 1, h, 0.25, y0, 1e-9, coef.data(), hnew, derr.data(), ier);
    return integ.lastTries();
  }
};

TEST_F(ScriptedCollec, RatioLimitsAreInclusive) {
  struct Case { double rmax, ratio; int tries; };
  const Case cases[] = {{2.0, 0.5, 1}, {2.0, 2.0, 1}, {2.0, 1.5, 1}, {1.2, 1.2, 1},
                        {1.2, 1.5, 2}, {2.0, 0.49, 2}, {2.0, 2.01, 2}};
  for (const Case& c : cases) {
    ratios = {c.ratio, 1.0};
    steps.clear();
    double h = 10, hnew = 0;
    EXPECT_EQ(run(c.rmax, h, hnew), c.tries) << c.rmax << " " << c.ratio;
    if (c.tries == 2) {
      EXPECT_DOUBLE_EQ(steps[1], 10 * c.ratio);  // the retry uses the proposal
      EXPECT_DOUBLE_EQ(h, 10 * c.ratio);
    } else {
      EXPECT_EQ(h, 10.0);
      EXPECT_DOUBLE_EQ(hnew, 10 * c.ratio);
    }
  }
  EXPECT_EQ(console.text(), "");
}

TEST_F(ScriptedCollec, FiveRejectionsReturnTheFifthTry) {
  ratios = {3.0};
  double h = 1, hnew = 0;
  EXPECT_EQ(run(2.0, h, hnew), 5);
  EXPECT_EQ(steps, (std::vector<double>{1, 3, 9, 27, 81}));
  EXPECT_EQ(h, 81.0);
  EXPECT_EQ(hnew, 243.0);
  EXPECT_EQ(console.text(), "\n\n *** SR COLLEC: TOO MANY ITERATIONS AT T0=    0.2500000000D+00\n");
}

TEST_F(ScriptedCollec, ProposalsWithoutFiniteRatioAreBounded) {
  // No measurable error: the largest accepted step.
  ratios = {std::numeric_limits<double>::infinity()};
  double h = 4, hnew = 0;
  EXPECT_EQ(run(1.2, h, hnew), 1);
  EXPECT_DOUBLE_EQ(hnew, 4.8);
  // Not a number or zero: halve, at most five tries, and a finite proposal at the end.
  for (double bad : {std::nan(""), 0.0, -1.0}) {
    ratios = {bad};
    steps.clear();
    console.out.str("");
    h = 4;
    EXPECT_EQ(run(2.0, h, hnew), 5);
    EXPECT_EQ(steps, (std::vector<double>{4, 2, 1, 0.5, 0.25}));
    EXPECT_EQ(hnew, 0.125);
    EXPECT_NE(console.text().find("TOO MANY ITERATIONS"), std::string::npos);
  }
  // A rejection followed by a good proposal.
  ratios = {std::nan(""), 1.0};
  steps.clear();
  h = 4;
  EXPECT_EQ(run(2.0, h, hnew), 2);
  EXPECT_EQ(h, 2.0);
}

TEST(Collec, RejectedTryRestartsFromTheInitialValues) {
  // After an accepted step the next step extrapolates the polynomial (ITER+1
  // full-degree passes); after a rejection it starts again from the Taylor start.
  CollocationIntegrator integ(2.0);
  int q = 8, incr = 2, ier = 0;
  std::vector<double> coef(9), derr(2);
  double y0[2] = {1, 0}, h = 0.5, hnew = 0;
  std::vector<double> proposal = {1.0, 1.0, 5.0, 1.0};
  std::size_t k = 0;
  tl::ErrPrc errprc = [&](int, int, int, double, const double*, const double*, double hh, double,
                          double& hn, double*) { hn = proposal[k++] * hh; };
  auto fct = [](double, const double* y, double* f) { harmonic(1, y, f); };
  integ.COLLEC(fct, errprc, 2, q, incr, 1, 1, 1, h, 0, y0, 1e-9, coef.data(), hnew, derr.data(), ier);
  EXPECT_EQ(integ.lastPasses(), 4);  // degrees 4, 6, 8, then one more at 8
  POLEVA(2, q, 1, hnew, h, coef.data(), y0);
  integ.COLLEC(fct, errprc, 2, q, incr, 0, 1, 1, h, 0.5, y0, 1e-9, coef.data(), hnew, derr.data(), ier);
  EXPECT_EQ(integ.lastPasses(), 2);
  POLEVA(2, q, 1, hnew, h, coef.data(), y0);
  integ.COLLEC(fct, errprc, 2, q, incr, 0, 1, 1, h, 1.0, y0, 1e-9, coef.data(), hnew, derr.data(), ier);
  EXPECT_EQ(integ.lastTries(), 2);
  EXPECT_EQ(integ.lastPasses(), 2 + 4);
  EXPECT_EQ(h, 2.5);
}

// A right-hand side that is no longer a number (a force beyond any physical value)
// ends the run with a message naming the epoch, instead of halving the step for
// ever: in COLLEC once no try gives a finite polynomial, in COLLON and COLLOR at
// once, and for a start state that is not finite before the right-hand side is
// evaluated.
TEST(Collocation, StateThatIsNotFiniteEndsTheRun) {
  const double nan = std::nan("");
  // NaN from t = 2 on: the first steps are fine, the one starting at t = 2 is not.
  const tl::DeqRhs late = [](double t, const double* y, double* f) {
    f[0] = t >= 2.0 ? std::nan("") : -y[0];
  };
  struct Case {
    const char* name;
    std::function<void(CollocationIntegrator&)> call;
    const char* expected;
  };
  const Case cases[] = {
      {"COLLEC along an arc",
       [&](CollocationIntegrator& integ) {
         int q = 8, incr = 1, ier = 0;
         std::vector<double> coef(9), derr(2);
         double y0[2] = {1, 0}, h = 0.5, hnew = 0, t = 0;
         const tl::ErrPrc errprc = [](int, int, int, double, const double*, const double* c, double hh, double,
                                      double& hn, double*) { hn = std::isfinite(c[8]) ? hh : std::nan(""); };
         // NaN from the 40th evaluation on, whatever the step (a state gone wild); the
         // driver's loop would never end if a non-finite state were carried on.
         long calls = 0;
         const tl::DeqRhs wild = [&calls](double, const double* y, double* f) {
           f[0] = ++calls >= 40 ? std::nan("") : -y[0];
         };
         for (int i = 0; i < 1000; ++i) {
           integ.COLLEC(wild, errprc, 2, q, incr, i == 0 ? 1 : 0, 1, 1, h, t, y0, 1e-9, coef.data(), hnew,
                        derr.data(), ier);
           POLEVA(2, q, 1, h, h, coef.data(), y0);
           t += h;
         }
       },
       " *** SR COLLEC: SOLUTION NOT FINITE AT T0="},
      {"COLLON with a start state of NaN",
       [&](CollocationIntegrator& integ) {
         int q = 8, incr = 1, ier = 0;
         double hold = 0, errcon = 0, y0[2] = {nan, 0};
         std::vector<double> coef(9);
         integ.COLLON([](double, const double* y, double* f) { f[0] = -y[0]; }, 2, q, incr, 1, 1, 0.5, 0, 3.0, y0,
                      hold, coef.data(), errcon, ier);
       },
       " *** SR COLLON: INITIAL STATE NOT FINITE AT T0=    0.3000000000D+01"},
      {"COLLON with a right-hand side of NaN",
       [&](CollocationIntegrator& integ) {
         int q = 8, incr = 1, ier = 0;
         double hold = 0, errcon = 0, y0[2] = {1, 0};
         std::vector<double> coef(9);
         integ.COLLON(late, 2, q, incr, 1, 1, 0.5, 0, 2.5, y0, hold, coef.data(), errcon, ier);
       },
       " *** SR COLLON: SOLUTION NOT FINITE AT T0=    0.2500000000D+01"},
      {"COLLOR with a right-hand side of NaN",
       [&](CollocationIntegrator& integ) {
         int q = 10, incr = 1, ier = 0;
         const double tb[2] = {2, 3}, yb[2] = {1, 0.5};
         double hold = 0, t0 = 0, h = 0, y0[2];
         std::vector<double> coef(11);
         integ.COLLOR(late, 2, q, incr, 20, 1, tb, yb, hold, t0, h, y0, coef.data(), ier);
       },
       " *** SR COLLOR: SOLUTION NOT FINITE AT T0=    0.2000000000D+01"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ConsoleCapture console;
    CollocationIntegrator integ(2.0);
    const int status = tl::runProgram([&] { c.call(integ); });
    EXPECT_EQ(status, 1);
    EXPECT_NE(console.text().find(c.expected), std::string::npos) << console.text();
  }
}

// The boundary check problem: y'' = -y, y(0) = 1, y(1) = cos 1, Q = 10, INCR = 1, ITER = 20.
TEST(Collor, HarmonicBoundaryProblem) {
  CollocationIntegrator integ;
  int n = 2, q = 10, incr = 1, ier = 0;
  const double tb[2] = {0, 1}, yb[2] = {1, std::cos(1.0)};
  double hold = 0, t0 = -1, h = -1, y0[2];
  std::vector<double> coef(q + 1);
  long calls = 0;
  integ.COLLOR([&](double, const double* y, double* f) { ++calls; harmonic(1, y, f); }, n, q, incr,
               20, 1, tb, yb, hold, t0, h, y0, coef.data(), ier);
  EXPECT_EQ(t0, 0.0);
  EXPECT_EQ(h, 1.0);
  EXPECT_EQ(y0[0], 1.0);
  EXPECT_NEAR(y0[1], 0.0, 1e-11);
  double ye[2];
  POLEVA(2, q, 1, 1.0, 1.0, coef.data(), ye);
  EXPECT_NEAR(ye[0], std::cos(1.0), 1e-11);
  EXPECT_NEAR(ye[1], -std::sin(1.0), 1e-11);
  // 20 passes: degrees 3..9 with m+1 points each (2+...+8), 13 at full degree with 9.
  EXPECT_EQ(integ.lastPasses(), 20);
  EXPECT_EQ(calls, 1 + 35 + 13 * 9);
  EXPECT_EQ(ier, 0);
}

TEST(Collor, StraightLineWithoutForce) {
  CollocationIntegrator integ;
  int q = 8, incr = 2, ier = 0;
  const double tb[2] = {3, 5};
  const double yb[4] = {2, -1, 2, -1};  // two equations, equal ends
  double hold = 0, t0, h, y0[4];
  std::vector<double> coef(2 * 9, 7.0);
  integ.COLLOR([](double, const double*, double* f) { f[0] = f[1] = 0; }, 2, q, incr, 2, 2, tb, yb,
               hold, t0, h, y0, coef.data(), ier);
  EXPECT_EQ(coef[0], 2.0);
  EXPECT_EQ(coef[1], -1.0);
  for (int i = 2; i < 18; ++i) EXPECT_EQ(coef[i], 0.0) << i;
  EXPECT_EQ(y0[2], 0.0);
  EXPECT_EQ(y0[3], 0.0);
}

}  // namespace
