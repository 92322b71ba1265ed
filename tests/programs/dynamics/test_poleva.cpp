// Interval polynomial evaluation: values, derivatives, extrapolation, degree limit.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "console.h"
#include "exitrc.h"
#include "poleva.h"

namespace {

using tl::POLEVA;

TEST(Poleva, StartEndAndDerivatives) {
  // Two equations, degree 3: y1 = 1 + 2 tau + 3 tau^2 + 4 tau^3, y2 = -tau^3.
  const int neq = 2, deg = 3;
  const std::vector<double> coef = {1, 0, 2, 0, 3, 0, 4, -1};
  const double h = 0.5;
  double y[6];
  // T = 0: Y(j,d) = COEF(j,d) d!/H^d
  POLEVA(3, deg, neq, 0.0, h, coef.data(), y);
  EXPECT_EQ(y[0], 1.0);
  EXPECT_EQ(y[2], 2.0 / h);
  EXPECT_EQ(y[4], 3.0 * 2 / (h * h));
  EXPECT_EQ(y[5], 0.0);
  // T = H: the end values are the sums of the coefficients.
  POLEVA(3, deg, neq, h, h, coef.data(), y);
  EXPECT_EQ(y[0], 10.0);
  EXPECT_EQ(y[1], -1.0);
  EXPECT_DOUBLE_EQ(y[2], (2 + 6 + 12) / h);
  EXPECT_DOUBLE_EQ(y[5], -6.0 / (h * h));
  // Extrapolation beyond the interval: tau = 2.
  POLEVA(2, deg, neq, 2 * h, h, coef.data(), y);
  EXPECT_DOUBLE_EQ(y[0], 1 + 4 + 12 + 32);
  EXPECT_DOUBLE_EQ(y[3], -12.0 / h);
}

TEST(Poleva, ValuesOnlyAndOrdersBeyondTheDegree) {
  const std::vector<double> coef = {2, 3};  // one equation, degree 1: 2 + 3 tau
  double y[4] = {-1, -1, -1, -1};
  POLEVA(1, 1, 1, 1.0, 2.0, coef.data(), y);
  EXPECT_EQ(y[0], 3.5);
  EXPECT_EQ(y[1], -1.0);  // only N = 1 order written
  POLEVA(4, 1, 1, 1.0, 2.0, coef.data(), y);
  EXPECT_EQ(y[1], 1.5);
  EXPECT_EQ(y[2], 0.0);
  EXPECT_EQ(y[3], 0.0);
}

TEST(Poleva, DegreeAboveThirtyNineEndsTheRun) {
  ConsoleCapture console;
  std::vector<double> coef(41, 1.0);
  double y[1];
  EXPECT_EQ(0, tl::runProgram([&] { POLEVA(1, 39, 1, 0.5, 1.0, coef.data(), y); }));
  EXPECT_EQ("", console.text());
  EXPECT_EQ(1, tl::runProgram([&] { POLEVA(1, 40, 1, 0.5, 1.0, coef.data(), y); }));
  EXPECT_EQ("\n\n MAXIMUM POLYNOMIAL DEGREE Q= 40 TOO HIGH\n\n\n", console.text());
}

}  // namespace
