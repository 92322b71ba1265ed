// Packed index and general matrix inversion with complete pivoting.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "matutil.h"

namespace {

using tl::MATINV;
using tl::PCKIDX;

TEST(Pckidx, EitherOrderAndDiagonal) {
  EXPECT_EQ(PCKIDX(3, 5), 13);
  EXPECT_EQ(PCKIDX(5, 3), 13);
  EXPECT_EQ(PCKIDX(1, 1), 1);
  // Positions of a packed 4 x 4 matrix are 1..10 without gaps or repeats.
  std::vector<int> seen(11, 0);
  for (int i = 1; i <= 4; ++i)
    for (int k = 1; k <= i; ++k) ++seen[PCKIDX(i, k)];
  for (int p = 1; p <= 10; ++p) EXPECT_EQ(seen[p], 1) << p;
}

// A * B for column-major n x n matrices.
std::vector<double> product(const std::vector<double>& a, const std::vector<double>& b, int n) {
  std::vector<double> c(n * n, 0.0);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      for (int k = 0; k < n; ++k) c[j * n + i] += a[k * n + i] * b[j * n + k];
  return c;
}

void expectInverse(const std::vector<double>& a, int n, double tol) {
  std::vector<double> inv = a;
  std::vector<int> l(n), m(n);
  double det = -1;
  MATINV(inv.data(), n, det, l.data(), m.data());
  EXPECT_EQ(det, 1.0);
  const auto c = product(a, inv, n);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) EXPECT_NEAR(c[j * n + i], i == j ? 1.0 : 0.0, tol) << i << "," << j;
}

TEST(Matinv, OneByOne) {
  double a = 4.0, det = -1;
  int l, m;
  MATINV(&a, 1, det, &l, &m);
  EXPECT_EQ(a, 0.25);
  EXPECT_EQ(det, 1.0);
  a = 0.0;
  MATINV(&a, 1, det, &l, &m);
  EXPECT_EQ(det, 0.0);
  EXPECT_EQ(a, 0.0);
  a = 1e-300;  // a tiny pivot is inverted
  MATINV(&a, 1, det, &l, &m);
  EXPECT_EQ(det, 1.0);
  EXPECT_DOUBLE_EQ(a, 1e300);
}

TEST(Matinv, GeneralMatricesNeedingRowAndColumnExchanges) {
  // Zero diagonal: every step exchanges rows and columns.
  expectInverse({0, 1, 0, 0, 0, 1, 1, 0, 0}, 3, 0);
  // Non-symmetric 4 x 4 with the largest elements off the diagonal.
  expectInverse({1, 9, -2, 0.5, 3, 0.1, 7, -4, -6, 2, 0.3, 8, 2.5, -1, 5, 0.2}, 4, 1e-14);
  // Hilbert-like 6 x 6, the size of the element transformations.
  std::vector<double> h(36);
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 6; ++j) h[j * 6 + i] = 1.0 / (i + j + 1) + (i == j ? 1.0 : 0.0);
  expectInverse(h, 6, 1e-13);
}

TEST(Matinv, PivotOrderAndSignOfExchanges) {
  // 2 x 2 with the largest element at (2,1): pivot row 2, column 1.
  std::vector<double> a = {1, 4, 2, 3};  // rows (1 2), (4 3)
  std::vector<int> l(2), m(2);
  double det;
  MATINV(a.data(), 2, det, l.data(), m.data());
  EXPECT_EQ(l[0], 2);
  EXPECT_EQ(m[0], 1);
  // inverse of ((1,2),(4,3)) = ((-3,2),(4,-1))/5
  EXPECT_NEAR(a[0], -0.6, 1e-15);
  EXPECT_NEAR(a[2], 0.4, 1e-15);
  EXPECT_NEAR(a[1], 0.8, 1e-15);
  EXPECT_NEAR(a[3], -0.2, 1e-15);
}

TEST(Matinv, ExactlySingularReturnsZero) {
  // Rows (1 2), (2 4): the first step pivots 4, the second finds 1 - 2*2/4 = 0.
  std::vector<double> a = {1, 2, 2, 4};
  std::vector<int> l(2), m(2);
  double det = -1;
  MATINV(a.data(), 2, det, l.data(), m.data());
  EXPECT_EQ(det, 0.0);
  EXPECT_EQ(l[0], 2);
  EXPECT_EQ(m[0], 2);
  // A 3 x 3 with a zero row stops in the first step that meets only zeros.
  std::vector<double> b = {1, 0, 0, 0, 0, 0, 0, 0, 2};
  std::vector<int> l3(3), m3(3);
  MATINV(b.data(), 3, det, l3.data(), m3.data());
  EXPECT_EQ(det, 0.0);
}

}  // namespace
