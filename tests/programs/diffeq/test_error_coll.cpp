// ERROR_COLL far from 0: the collocation polynomial against the exact solution of its
// equation, eps'' = g(t) with eps(0) = eps'(0) = 0, integrated here from the power
// coefficients of g, which are whole numbers (the product of (t - (m - 1 - T0))) over
// (EQ - 1)!; each run either writes values within 1e-6 of the exact ones (relative to
// the largest) or is refused naming the keywords, RESULT untouched.
#include <cmath>
#include <fstream>
#include <sstream>

#include "diffeqfixture.h"

namespace {

// eps(t) = int_0^t (t - s) g(s) ds for problem 10 with T0 and EQ (Q = 2), in long double
// from exact integer coefficients.
long double exactEps(int t0, int eq, long double t) {
  std::vector<long long> c = {1};  // omega = prod_{m=1..EQ-1} (t - (m - 1 - T0))
  for (int m = 1; m <= eq - 1; ++m) {
    const long long a = -(m - 1 - t0);  // factor (t + a)
    std::vector<long long> next(c.size() + 1, 0);
    for (std::size_t k = 0; k < c.size(); ++k) {
      next[k + 1] += c[k];
      next[k] += a * c[k];
    }
    c = next;
  }
  long double fact = 1;
  for (int i = 2; i <= eq - 1; ++i) fact *= i;
  std::vector<long double> g(c.begin(), c.end());
  if (t0 == 0) {  // times (1 + t/EQ)
    g.push_back(0);
    for (std::size_t k = g.size() - 1; k >= 1; --k) g[k] += c[k - 1] / static_cast<long double>(eq);
  }
  long double sum = 0;
  for (std::size_t k = g.size(); k-- > 0;) sum = sum * t + g[k] / ((k + 1.0L) * (k + 2.0L));
  return sum * t * t / fact;
}

}  // namespace

TEST_F(DiffeqTest, ErrorCollFarFromZeroAgainstTheExactSolution) {
  struct Row {
    int t0, eq, n;
    const char* epochs;
    bool mustRun;  // the system is well conditioned: the run must give the converged values
  };
  const Row rows[] = {
      {20, 3, 20, "CHEBYSHEV", false},   {20, 3, 10, "EQUIDISTANT", true}, {20, 3, 39, "CHEBYSHEV", false},
      {20, 3, 4, "CHEBYSHEV", true},     {40, 3, 4, "CHEBYSHEV", true},    {40, 3, 20, "LEGENDRE", false},
      {40, 3, 39, "CHEBYSHEV", false},   {40, 6, 12, "CHEBYSHEV", false},  {20, 6, 12, "EQUIDISTANT", false},
      {0, 10, 20, "CHEBYSHEV", true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE("T0 " + std::to_string(r.t0) + " EQ " + std::to_string(r.eq) + " N " + std::to_string(r.n) + " " +
                 r.epochs);
    auto k = keys();
    k["PROBLEM_TYP"] = "ERROR_COLL";
    k["ERROR_T0"] = std::to_string(r.t0);
    k["ERROR_Q"] = std::to_string(r.eq);
    k["INTEGRATION_ORDER"] = std::to_string(r.n);
    k["COLLOC_EPOCH"] = r.epochs;
    k["POINTS_TABULAR"] = "21";
    // An earlier run's result, which a refused run leaves as it was.
    fresh();
    input(k);
    std::filesystem::remove(path("DIFFEQ.RES"));
    std::ofstream(path("DIFFEQ.RES")) << "earlier\n";
    const int status = tl::runProgram(tl::DIFFEQ);
    if (status != 0) {
      EXPECT_FALSE(r.mustRun) << out();
      EXPECT_EQ(status, 1);
      EXPECT_NE(out().find(" *** SR DIFFEQ: THE COLLOCATION SYSTEM GIVES NO TRUSTWORTHY RESULT"), std::string::npos)
          << out();
      EXPECT_NE(out().find("(INTEGRATION_ORDER)"), std::string::npos) << out();
      EXPECT_NE(out().find("ERROR_T0"), std::string::npos) << out();
      EXPECT_EQ(result(), "earlier\n");
      continue;
    }
    double largest = 0, worst = 0;
    int records = 0;
    for (std::string l : lines(result())) {
      for (char& c : l)
        if (c == 'D') c = 'E';
      std::istringstream ls(l);
      double t = 0, y = 0, e = 0;
      ASSERT_TRUE(static_cast<bool>(ls >> t >> y >> e)) << l;
      const double x = static_cast<double>(exactEps(r.t0, r.eq, t));
      largest = std::max(largest, std::fabs(x));
      worst = std::max(worst, std::fabs(y - x));
      ++records;
    }
    EXPECT_EQ(records, 21);
    EXPECT_LE(worst, 1e-6 * largest) << "largest exact value " << largest;
    if (r.t0 == 20 && r.eq == 3) {
      // eps(-20) = 56000/3 exactly.
      EXPECT_NEAR(static_cast<double>(exactEps(20, 3, -20.0L)), 56000.0 / 3.0, 1e-9);
    }
  }
}
