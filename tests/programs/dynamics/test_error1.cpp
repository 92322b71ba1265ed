// Step-size proposal of ERROR1.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "collocation.h"
#include "console.h"
#include "error1.h"
#include "exitrc.h"

namespace {

// COEF(j,Q) giving |est|/TOL = e for equation j with the estimate formula
// est = ERRCON * COEF(j,Q) * Q!/H^Q * (H/(Q-2))^(Q-1).
double coefForRatio(double e, int q, double h, double errcon, double tol) {
  double fact = 1;
  for (int i = 2; i <= q; ++i) fact *= i;
  return e * tol / (errcon * fact / std::pow(h, q) * std::pow(h / (q - 2), q - 1));
}

struct Error1Case : ::testing::Test {
  const int q = 10, n = 2;
  const double h = 30.0, tol = 1e-6;
  const double errcon = tl::collocationErrorConstant(q - n);
  tl::Error1 error1;
};

TEST_F(Error1Case, ProposalFollowsTheLargestEstimate) {
  const int neq = 3;
  std::vector<double> coef(neq * (q + 1), 0.0), derr(neq * n, 0.0);
  double hnew = 0;
  // E = 1 keeps the step.
  coef[q * neq + 1] = coefForRatio(1.0, q, h, errcon, tol);
  error1(q, n, neq, tol, nullptr, coef.data(), h, errcon, hnew, derr.data());
  EXPECT_NEAR(hnew, h, 1e-12 * h);
  // E = 2^(Q-1) halves it; the largest of the three equations decides.
  coef[q * neq + 0] = -coefForRatio(std::pow(2.0, q - 1), q, h, errcon, tol);
  error1(q, n, neq, tol, nullptr, coef.data(), h, errcon, hnew, derr.data());
  EXPECT_NEAR(hnew, h / 2, 1e-12 * h);
}

TEST_F(Error1Case, DerivativesOfTheHighestTermScaledToTheProposal) {
  const int neq = 1;
  std::vector<double> coef(q + 1, 0.0), derr(n, 0.0);
  coef[q] = coefForRatio(std::pow(2.0, q - 1), q, h, errcon, tol);
  double hnew = 0;
  error1(q, n, neq, tol, nullptr, coef.data(), h, errcon, hnew, derr.data());
  const double r = hnew / h;
  // DERR(j,1) = Q!/Q! COEF = COEF; DERR(j,2) = Q COEF / H * r
  EXPECT_DOUBLE_EQ(derr[0], coef[q]);
  EXPECT_DOUBLE_EQ(derr[1], q * coef[q] / h * r);
}

TEST_F(Error1Case, OnlyTheOrbitEquationsCount) {
  // NEQ = 21 (orbit + six partial vectors), NV = 21/3 - 1 = 6: rows 4..21 are ignored.
  const int neq = 21;
  std::vector<double> coef(neq * (q + 1), 0.0), derr(neq * n, -7.0);
  coef[q * neq + 2] = coefForRatio(1.0, q, h, errcon, tol);
  for (int j = 3; j < neq; ++j) coef[q * neq + j] = 1e30;  // huge variational terms
  error1.NV = neq / 3 - 1;
  double hnew = 0;
  error1(q, n, neq, tol, nullptr, coef.data(), h, errcon, hnew, derr.data());
  EXPECT_NEAR(hnew, h, 1e-12 * h);
  EXPECT_EQ(derr[3], -7.0);  // rows beyond NEQ - 3 NV are not written
  EXPECT_EQ(derr[neq + 20], -7.0);
}

TEST_F(Error1Case, NoFiniteProposalWithoutErrorOrWithNaN) {
  const int neq = 2;
  std::vector<double> coef(neq * (q + 1), 0.0), derr(neq * n, 0.0);
  double hnew = 0;
  error1(q, n, neq, tol, nullptr, coef.data(), h, errcon, hnew, derr.data());
  EXPECT_TRUE(std::isinf(hnew) && hnew > 0);  // bounded later by COLLEC
  EXPECT_EQ(derr[1], 0.0);
  EXPECT_EQ(derr[neq + 1], 0.0);  // not 0 * infinity
  coef[q * neq + 1] = std::nan("");
  error1(q, n, neq, tol, nullptr, coef.data(), h, errcon, hnew, derr.data());
  EXPECT_TRUE(std::isnan(hnew));
}

TEST_F(Error1Case, OrderAboveFiftyEndsTheRun) {
  ConsoleCapture console;
  std::vector<double> coef(52, 0.0), derr(2);
  double hnew;
  EXPECT_EQ(1, tl::runProgram([&] {
              error1(51, 2, 1, tol, nullptr, coef.data(), h, errcon, hnew, derr.data());
            }));
  EXPECT_EQ("\n\n *** SR ERROR1: REQUESTED ORDER 51 EXCEEDS MAX. ORDER QMAX 50\n\n\n",
            console.text());
}

}  // namespace
