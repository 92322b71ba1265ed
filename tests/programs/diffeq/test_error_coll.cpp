// ERROR_COLL against values computed here, independently of the program: the exact
// solution of its equation, eps'' = g(t) with eps(0) = eps'(0) = 0, from g's power
// coefficients (whole numbers over a factorial), and the collocation polynomial the
// method gives in exact arithmetic (where its degree is too low to hold eps: g
// interpolated at the collocation epochs, computed here in 113 bits, and integrated twice).
// Every run the program accepts writes the collocation polynomial and its error against
// eps within 1e-6 of the largest value on the comparison interval; the others are refused.
#include <quadmath.h>

#include <array>
#include <cmath>
#include <fstream>
#include <iostream>
#include <sstream>

#include "diffeqfixture.h"
#include "errorexact.h"
#include "dqlcol.h"
#include "poleva.h"
#include "problems.h"

namespace {

using tltest::absq;
using tltest::derivative;
using tltest::errorG;
using tltest::evaluate;
using tltest::integrateTwice;
using tltest::Poly;
using tltest::Q;

const Q kPi = 4 * atanq(Q(1));

// The collocation epochs of KIND (1 equidistant, 2 Chebyshev, 3 Legendre) on [-1, 1],
// NPT of them, in 113 bits: the Chebyshev zeros from cosq, the Legendre roots by
// Newton's method from the asymptotic guess cos(pi (k - 1/4) / (NPT + 1/2)).
std::vector<Q> epochs(int kind, int npt) {
  std::vector<Q> tau(npt);
  if (npt == 1) return {Q(0)};
  for (int i = 0; i < npt; ++i) {
    if (kind == 1) {
      tau[i] = Q(2 * i) / Q(npt - 1) - 1;
    } else if (kind == 2) {
      tau[i] = -cosq((Q(i) + Q(0.5)) * kPi / Q(npt));
    } else {
      Q x = -cosq((Q(i) + Q(0.75)) * kPi / (Q(npt) + Q(0.5)));
      for (int it = 0; it < 100; ++it) {
        Q p0 = 1, p1 = x;
        for (int k = 1; k < npt; ++k) {
          const Q p2 = (Q(2 * k + 1) * x * p1 - Q(k) * p0) / Q(k + 1);
          p0 = p1;
          p1 = p2;
        }
        const Q dx = p1 / (Q(npt) * (x * p1 - p0) / (x * x - 1));
        x -= dx;
        if (absq(dx) < Q(1e-33)) break;
      }
      tau[i] = x;
    }
  }
  return tau;
}

// The collocation polynomial of degree N for eps'' = g, eps(0) = eps'(0) = 0, with the
// epochs of KIND on [TL, TR]: its second derivative, of degree N - 2, equals g at the
// N - 1 epochs, so it is g's interpolant there (g itself when g's degree is at most
// N - 2: then the polynomial is eps).
Poly collocation(const Poly& g, int n, int kind, double tl, double tr) {
  const int npt = n - 1;
  if (static_cast<int>(g.size()) - 1 <= n - 2) return integrateTwice(g);
  const Q tmid = (Q(tl) + Q(tr)) / 2, h = (Q(tr) - Q(tl)) / 2;
  std::vector<Q> t;
  for (Q x : epochs(kind, npt)) t.push_back(x * h + tmid);
  Poly interp(npt, Q(0));
  for (int i = 0; i < npt; ++i) {
    Poly basis = {1};
    Q denom = 1;
    for (int j = 0; j < npt; ++j) {
      if (j == i) continue;
      Poly next(basis.size() + 1, Q(0));
      for (std::size_t k = 0; k < basis.size(); ++k) {
        next[k + 1] += basis[k];
        next[k] -= t[j] * basis[k];
      }
      basis.swap(next);
      denom *= t[i] - t[j];
    }
    const Q gi = evaluate(g, t[i]) / denom;
    for (std::size_t k = 0; k < basis.size(); ++k) interp[k] += gi * basis[k];
  }
  return integrateTwice(interp);
}

const char* const kKinds[] = {"", "EQUIDISTANT", "CHEBYSHEV", "LEGENDRE"};

// Values of eps computed exactly from its rational coefficients (Python's fractions),
// the independent check of errorG and integrateTwice and of the program's exact
// solution, up to the largest grid.
TEST(ErrorColl, ExactSolutionAgainstRationalValues) {
  struct Value {
    int t0, eq;
    double t;
    long double exact;
  };
  const Value values[] = {
      {5, 3, -5.0, 1375.0L / 24.0L},  // the value the issue reports
      {20, 3, -20.0, 56000.0L / 3.0L},
      {20, 4, -20.0, 788000.0L / 9.0L},
      {0, 4, 2.0, 2.0L / 45.0L},
      {40, 6, -36.0, 4453015824.0L / 35.0L},
      {20, 6, -20.0, 50743600.0L / 63.0L},
      {0, 10, 8.0, 4736.0L / 93555.0L},
      // Quotients of numbers of 40 digits, to 17 digits.
      {0, 40, 38.0, 0.037393264703560004L},
      {40, 40, -20.0, 226.27546992543066L},
  };
  for (const Value& v : values) {
    const Q e = evaluate(integrateTwice(errorG(v.t0, v.eq)), Q(v.t));
    // Up to EQ 10 the coefficients are exact in 113 bits; with EQ 40 (of 40 digits) their
    // sums cancel to about 13 digits.
    const double tol = v.eq <= 10 ? 1e-15 : 1e-11;
    EXPECT_NEAR(static_cast<double>(e / Q(v.exact) - 1), 0.0, tol) << v.t0 << " " << v.eq;
    const tl::ErrorFunction eps(v.t0, v.eq);
    EXPECT_NEAR(eps(v.t) / static_cast<double>(v.exact) - 1, 0.0, tol) << v.t0 << " " << v.eq;
  }
}

// The table: T0 5 to 40, EQ 3 to 6, degrees 4 to 39, the three kinds of epochs (Legendre
// up to the 30 epochs of degree 31, the options refuse more).  Solved by the program's
// routines (setupProblem, DQLCOL, errorCollSpread: the run's own test), written as RESCMP
// writes it (POLEVA at the comparison arguments, the exact solution of the problem).
TEST(ErrorColl, EveryAcceptedCellWithinOneMillionthOfTheExactValues) {
  const int points = 21;
  int accepted = 0, refused = 0, lowDegree = 0, epsDegreeAccepted = 0;
  std::ostringstream refusedCells;
  for (int t0 : {5, 9, 17, 26, 40}) {
    for (int eq = 3; eq <= 6; ++eq) {
      const Poly g = errorG(t0, eq);
      const Poly eps = integrateTwice(g);
      for (int kind = 1; kind <= 3; ++kind) {
        for (int n = 4; n <= (kind == 3 ? 31 : 39); ++n) {
          const std::string cell = "T0 " + std::to_string(t0) + " EQ " + std::to_string(eq) + " N " +
                                   std::to_string(n) + " " + kKinds[kind];
          SCOPED_TRACE(cell);
          tl::DiffeqOptions o;
          o.ityp = 10;
          o.errorT0 = t0;
          o.errorQ = eq;
          o.collocEpoch = kind;
          o.integrationOrder = n;
          o.pointsTabular = points;
          tl::ProblemOptions po;
          po.type = 10;
          po.errorT0 = t0;
          po.errorQ = eq;
          const tl::TestProblem pb = tl::setupProblem(po);
          const int nunk = n + 1;
          std::vector<double> amat(nunk * nunk), bvec(nunk), wcoe(3), fvec(1), coef(nunk);
          double tmid = 0, h = 0, spread = HUGE_VAL;
          // A solution that is not finite ends the run with its message (refused).
          tl::runProgram([&] {
            tl::DQLCOL(pb.coefficients, pb.tleft, pb.tright, kind, 2, 1, n, pb.tcond.data(), pb.kcond.data(),
                       pb.ycond.data(), amat.data(), bvec.data(), wcoe.data(), fvec.data(), tmid, h, coef.data());
            spread = tl::errorCollSpread(o, pb, n, tmid, h, coef);
          });
          if (!(spread <= tl::ERROR_COLL_MAX_SPREAD)) {
            ++refused;
            refusedCells << " " << t0 << "/" << eq << "/" << n << "/" << kind;
            continue;
          }
          ++accepted;
          if (n == static_cast<int>(eps.size()) - 1) ++epsDegreeAccepted;
          const Poly p = collocation(g, n, kind, pb.tleft, pb.tright);
          if (static_cast<int>(g.size()) - 1 > n - 2) ++lowDegree;
          // The comparison arguments of RESCMP and the epoch of the error print.
          std::vector<double> ts;
          for (int k = 0; k < points; ++k)
            ts.push_back(pb.tleft + (pb.compareEnd - pb.tleft) * (static_cast<double>(k) / (points - 1)));
          const double tStar = pb.tleft + t0 + 1;
          double scale = 0;
          for (double t : ts)
            scale = std::max({scale, static_cast<double>(absq(evaluate(eps, t))),
                              static_cast<double>(absq(evaluate(p, t)))});
          for (double t : ts) {
            double y[2];
            tl::POLEVA(2, n, 1, t - tmid, h, coef.data(), y);
            const double exactEps = static_cast<double>(evaluate(eps, t));
            const double exactP = static_cast<double>(evaluate(p, t));
            // The exact-value column, the solution and the error as RESCMP writes them.
            ASSERT_NEAR(pb.exact(t), exactEps, 1e-12 * scale) << "t " << t;
            ASSERT_NEAR(y[0], exactP, 1e-6 * scale) << "t " << t;
            ASSERT_NEAR(y[0] - pb.exact(t), exactP - exactEps, 1e-6 * scale) << "t " << t;
          }
          // The error print: EPS and EPSDOT at t* = 1.
          double y[2];
          tl::POLEVA(2, n, 1, tStar - tmid, h, coef.data(), y);
          EXPECT_NEAR(y[0], static_cast<double>(evaluate(p, tStar)), 1e-6 * scale);
          const Q slope = evaluate(derivative(p), tStar);
          EXPECT_NEAR(y[1], static_cast<double>(slope), 1e-4 * static_cast<double>(absq(slope)) + 1e-9 * scale)
              << "EPSDOT";
        }
      }
    }
  }
  std::cout << "ERROR_COLL table: " << accepted << " accepted (" << lowDegree << " of a degree below eps's), "
            << refused << " refused\n";
  // Every T0, EQ and kind of epochs has the degree of eps itself accepted.
  EXPECT_EQ(epsDegreeAccepted, 5 * 4 * 3);
  EXPECT_GT(accepted, 200);
  EXPECT_GT(lowDegree, 20);
  // The cells of the issue: T0 5, EQ 3, degree 12, equidistant (9.4e-6 off when the
  // 113-bit system reused the double epochs) is refused now.
  EXPECT_NE(refusedCells.str().find(" 5/3/12/1 "), std::string::npos) << refusedCells.str();
}

}  // namespace

// Whole runs: the RESULT records and the error print against the exact values, and the
// refusal that leaves RESULT as it was.
TEST_F(DiffeqTest, ErrorCollRunsAgainstTheExactSolution) {
  struct Row {
    int t0, eq, n;
    const char* epochs;
    bool accepted;
  };
  const Row rows[] = {
      {5, 3, 12, "EQUIDISTANT", false},  // 9.4e-6 off before
      {20, 4, 12, "LEGENDRE", false},    // 4.3e-6 off before
      {5, 3, 4, "EQUIDISTANT", true},    {40, 3, 4, "CHEBYSHEV", true},
      {20, 6, 5, "CHEBYSHEV", true},     // degree below eps's 7: the error column is p - eps
      {0, 10, 20, "LEGENDRE", true},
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
    if (!r.accepted) {
      EXPECT_EQ(status, 1);
      EXPECT_NE(out().find(" *** SR DIFFEQ: THE COLLOCATION SYSTEM GIVES NO TRUSTWORTHY RESULT"), std::string::npos)
          << out();
      EXPECT_NE(out().find("(INTEGRATION_ORDER)"), std::string::npos) << out();
      EXPECT_EQ(result(), "earlier\n");
      continue;
    }
    ASSERT_EQ(status, 0) << out();
    const Poly g = errorG(r.t0, r.eq);
    const Poly eps = integrateTwice(g);
    const int kind = std::string(r.epochs) == "EQUIDISTANT" ? 1 : std::string(r.epochs) == "CHEBYSHEV" ? 2 : 3;
    const double tl = -r.t0, tr = tl + r.eq - 2;
    const Poly p = collocation(g, r.n, kind, tl, tr);
    double largest = 0;
    std::vector<std::array<double, 3>> recs;
    for (std::string l : lines(result())) {
      for (char& c : l)
        if (c == 'D') c = 'E';
      std::istringstream ls(l);
      double t = 0, y = 0, e = 0;
      ASSERT_TRUE(static_cast<bool>(ls >> t >> y >> e)) << l;
      recs.push_back({t, y, e});
      largest = std::max({largest, static_cast<double>(absq(evaluate(eps, t))), static_cast<double>(absq(evaluate(p, t)))});
    }
    ASSERT_EQ(recs.size(), 21u);
    for (const auto& [t, y, e] : recs) {
      // RESULT rounds to ten significant digits.
      const double tol = 1e-6 * largest + 1e-10 * std::fabs(y);
      EXPECT_NEAR(y, static_cast<double>(evaluate(p, t)), tol) << t;
      EXPECT_NEAR(e, static_cast<double>(evaluate(p, t) - evaluate(eps, t)), tol) << t;
    }
    if (static_cast<int>(g.size()) - 1 <= r.n - 2) {
      // The degree holds eps: no error beyond the rounding.
      for (const auto& rec : recs) EXPECT_LE(std::fabs(rec[2]), 1e-6 * largest);
    } else {
      double worst = 0;
      for (const auto& rec : recs) worst = std::max(worst, std::fabs(rec[2]));
      EXPECT_GT(worst, 1e-3 * largest);
    }
  }
}
