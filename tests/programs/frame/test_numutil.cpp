#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "framefixture.h"
#include "numutil.h"
#include "unitnr.h"

using namespace tl;

namespace {
std::vector<double> packed(const std::vector<std::vector<double>>& full) {
  const std::size_t n = full.size();
  std::vector<double> p(n * (n + 1) / 2);
  for (std::size_t k = 1; k <= n; ++k)
    for (std::size_t i = 1; i <= k; ++i) p[packedIndex(i, k)] = full[i - 1][k - 1];
  return p;
}
}  // namespace

using Symin8 = FrameTest;

TEST_F(Symin8, PositiveDefiniteOrderFive) {
  // A = B^T B + I with a fixed B: well conditioned, symmetric, positive definite.
  const int n = 5;
  std::vector<std::vector<double>> a(n, std::vector<double>(n, 0.0));
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      double s = i == j ? 1.0 : 0.0;
      for (int k = 0; k < n; ++k) s += std::sin(1.0 + k + 2.0 * i) * std::sin(1.0 + k + 2.0 * j);
      a[i][j] = s;
    }
  std::vector<double> q = packed(a);
  SYMIN8(n, q);
  double worst = 0;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      double s = 0;
      for (int k = 0; k < n; ++k) {
        std::size_t r = static_cast<std::size_t>(k + 1), c = static_cast<std::size_t>(j + 1);
        s += a[i][k] * q[packedIndex(r, c)];
      }
      worst = std::max(worst, std::fabs(s - (i == j ? 1.0 : 0.0)));
    }
  EXPECT_LT(worst, 1e-12);
  EXPECT_EQ("", out());
}

TEST_F(Symin8, OrderOneAndSingularMatrix) {
  std::vector<double> one{5.0};
  SYMIN8(1, one);
  EXPECT_DOUBLE_EQ(0.2, one[0]);

  std::vector<double> q = packed({{1, 1, 0}, {1, 1, 0}, {0, 0, 2}});
  std::vector<double> w1(3), w2(3);
  std::vector<char> flags(3);
  int status = 7;
  SYMIN8(3, q.data(), w1.data(), w2.data(), flags.data(), status);
  EXPECT_EQ(0, status);
  EXPECT_EQ(" *** SR SYMIN8: MATRIX REGULARIZED IN STEP NO:    3   PIVOT:    1\n", out());
  const std::vector<double> expected = packed({{0, 0, 0}, {0, 1, 0}, {0, 0, 0.5}});
  for (std::size_t i = 0; i < q.size(); ++i) EXPECT_NEAR(expected[i], q[i], 1e-15) << i;
}

TEST_F(Symin8, NotANumberIsNeverAPivot) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  std::vector<double> q = packed({{4, 0, 0}, {0, nan, 0}, {0, 0, 2}});
  std::vector<int> dropped = {9};
  SYMIN8(3, q, dropped);
  EXPECT_EQ(std::vector<int>{2}, dropped);  // the parameter left undetermined
  EXPECT_DOUBLE_EQ(0.25, q[packedIndex(1, 1)]);
  EXPECT_DOUBLE_EQ(0.5, q[packedIndex(3, 3)]);
  EXPECT_EQ(0.0, q[packedIndex(2, 2)]);
  EXPECT_EQ(" *** SR SYMIN8: MATRIX REGULARIZED IN STEP NO:    3   PIVOT:    2\n", out());
}

TEST(Idxsrt, OrderAndStability) {
  EXPECT_EQ((std::vector<int>{2, 4, 1, 3}), IDXSRT({3.0, 1.0, 3.0, 2.0}));
  EXPECT_EQ((std::vector<int>{1, 2, 3, 4, 5}), IDXSRT({7.0, 7.0, 7.0, 7.0, 7.0}));
  EXPECT_EQ((std::vector<int>{3, 1, 4, 2}), IDXSRT({-1.0, 5.0, -2.5, 0.0}));
  EXPECT_EQ((std::vector<int>{}), IDXSRT(std::vector<double>{}));
  // Exactly -1.7E38 is the lower bound and is taken first; numbers above the upper
  // bound and NaNs come last, in index order, so ORDER stays a permutation.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ((std::vector<int>{4, 3, 5, 1, 2}), IDXSRT({2e38, nan, 1.0, -1.7e38, 4.0}));
}

using LinCount = FrameTest;

TEST_F(LinCount, ByKeywordOrName) {
  std::string f = file("five.txt", "one\ntwo\n\nfour\nfive\n");
  input("ECCENT 1 \"" + f + "\"\n");
  EXPECT_EQ(2, linCount("ECCENT", 0));
  EXPECT_EQ(0, linCount("ECCENT", 10));
  EXPECT_EQ(2, linCount("ECCENT", 3));
  EXPECT_EQ(2, linCount(f, 0));
  EXPECT_EQ(0, linCount((dir / "none.txt").string(), 0));
  EXPECT_EQ(0, linCount("NOT_A_KEYWORD", 0));
  EXPECT_EQ("", out());  // the keyword is looked up silently
  EXPECT_FALSE(unitOpen(UNITNR.LU999));
}

TEST_F(LinCount, FileThatCannotBeOpenedEndsTheRun) {
  input("X 1 \"x\"\n");
  const std::string folder = dir.string();
  EXPECT_EQ(1, run([&] { linCount(folder, 0); }));
  EXPECT_NE(std::string::npos, out().find("PGM./SUBR.:   linCount\n"));
}
