// DIFFEQ's Error column against errors computed here from independent exact
// solutions (GSL's special functions where present), for all ten problems,
// Chebyshev epochs, degrees 10, 20 and 30, on TRIGHT 10 and on the largest
// interval each problem accepts; and the error levels the help page states.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#ifdef TL_HAVE_GSL
#include <gsl/gsl_sf_bessel.h>
#include <gsl/gsl_sf_legendre.h>
#endif

#include "diffeqfixture.h"
#include "errorexact.h"
#include "quoted.h"

namespace {

struct Accuracy : DiffeqTest {
  // One RESULT record: argument, collocation solution, listed error.
  struct Record {
    double t, y, error;
  };
  std::vector<Record> records() const {
    std::vector<Record> r;
    for (const std::string& l : lines(result())) {
      auto number = [&l](std::size_t from, std::size_t width) {
        std::string s = l.substr(from, width);
        for (char& c : s)
          if (c == 'D') c = 'E';
        return std::stod(s);
      };
      r.push_back({number(0, 20), number(20, 24), number(44, 24)});
    }
    return r;
  }
};

double besselJ(int n, double x) {
#ifdef TL_HAVE_GSL
  return gsl_sf_bessel_Jn(n, x);
#else
  return std::cyl_bessel_j(n, std::fabs(x)) * (x < 0 && n % 2 ? -1 : 1);
#endif
}

double legendreP(int n, double t) {
#ifdef TL_HAVE_GSL
  return gsl_sf_legendre_Pl(n, t);
#else
  return std::legendre(n, t);
#endif
}

// The exact first solution component of each problem, written out from its equation.
std::function<double(double)> exactSolution(const std::string& type, int order) {
  if (type == "EXP") return [](double t) { return std::exp(-t); };
  if (type == "COS" || type == "COS(1ST_ORDER)") return [](double t) { return std::cos(t); };
  if (type == "BESSEL") return [order](double t) { return besselJ(order, t); };
  if (type == "BESSEL(1ST_ORDER)") return [](double t) { return besselJ(0, t); };
  if (type == "EXP(COS)") return [](double t) { return std::exp(-std::cos(t)); };
  if (type == "LEGENDRE") return [order](double t) { return legendreP(order, t); };
  if (type == "PLEMO_EXAMPLE")
    return [](double t) { return 1.0 + (t + 1.0) * (std::sin(std::hypot(1.0, t)) - std::sin(1.0)); };
  if (type == "dY/dt=cos(t)") return [](double t) { return std::sin(t); };
  // ERROR_COLL with T0 0 and EQ = ORDER: eps from g's whole-number coefficients.
  const tltest::Poly eps = tltest::integrateTwice(tltest::errorG(0, order));
  return [eps](double t) { return static_cast<double>(tltest::evaluate(eps, t)); };
}

// Largest |TRIGHT| the options accept; EXP is bounded below by e^-t in the result file.
constexpr double kLargestTright = 99999.999999;
constexpr double kExpLowestTright = -227.95;

TEST_F(Accuracy, ListedErrorIsTheErrorAgainstIndependentSolutions) {
  struct Case {
    const char* type;
    int order;  // BESSEL_POINTER, or LEGENDRE_DEGREE
    std::vector<double> trights;  // empty: the problem's fixed interval
  };
  const double big = kLargestTright;
  const Case cases[] = {
      {"EXP", 0, {10.0, big, kExpLowestTright}},
      {"COS", 0, {10.0, big, -big}},
      {"BESSEL", 0, {10.0, 30.0, big, -big}},
      {"BESSEL", 5, {10.0, 30.0, big}},
      {"EXP(COS)", 0, {10.0, big, -big}},
      {"LEGENDRE", 0, {}},
      {"BESSEL(1ST_ORDER)", 0, {10.0, 40.0, big, -big}},
      {"COS(1ST_ORDER)", 0, {10.0, big, -big}},
      {"PLEMO_EXAMPLE", 0, {}},
      {"dY/dt=cos(t)", 0, {10.0, big, -big}},
      {"ERROR_COLL", 0, {}},
  };
  const int points = 501;
  for (const Case& c : cases) {
    const std::string type = c.type;
    for (int degree : {10, 20, 30}) {
      std::vector<std::map<std::string, std::string>> runs;
      auto opts = keys();
      opts["PROBLEM_TYP"] = type;
      opts["INTEGRATION_ORDER"] = std::to_string(degree);
      opts["COLLOC_EPOCH"] = "CHEBYSHEV";
      opts["POINTS_TABULAR"] = std::to_string(points);
      opts["BESSEL_POINTER"] = std::to_string(c.order);
      opts["LEGENDRE_DEGREE"] = std::to_string(degree);
      if (type == "ERROR_COLL") {
        // [0, 10] and the largest grid [0, 38].
        for (const char* q : {"12", "40"}) {
          opts["ERROR_Q"] = q;
          runs.push_back(opts);
        }
      } else if (c.trights.empty()) {
        runs.push_back(opts);
      }
      for (double tr : c.trights) {
        char text[32];
        std::snprintf(text, sizeof text, "%.6f", tr);
        opts["TRIGHT"] = text;
        runs.push_back(opts);
      }
      for (const auto& o : runs) {
        const std::string label = type + " n " + std::to_string(c.order) + " degree " + std::to_string(degree) +
                                  " TRIGHT " + o.at("TRIGHT") + " ERROR_Q " + o.at("ERROR_Q");
        ASSERT_EQ(run(o), 0) << label << "\n" << out();
        const auto exact = exactSolution(
            type, type == "LEGENDRE" ? degree : type == "ERROR_COLL" ? std::stoi(o.at("ERROR_Q")) : c.order);
        const std::vector<Record> recs = records();
        ASSERT_EQ(recs.size(), static_cast<std::size_t>(points)) << label;
        double size = 0;
        for (const Record& r : recs) size = std::max(size, std::fabs(exact(r.t)));
        const double ta = recs.front().t, tb = recs.back().t;
        for (std::size_t k = 0; k < recs.size(); ++k) {
          const Record& r = recs[k];
          // The argument as the program computes it (the listing rounds it).
          const double t = ta + (tb - ta) * (static_cast<double>(k) / (points - 1));
          const double error = r.y - exact(t);
          // Ten significant digits (D24.10) in the listing of the solution and the error.
          const double tol = 1e-9 * size + 5e-10 * (std::fabs(r.y) + std::fabs(r.error));
          ASSERT_NEAR(r.error, error, tol) << label << " t " << t;
        }
      }
    }
  }
}

// EXP on [TRIGHT, 0] reaches e^-TRIGHT: below -227.95 it would no longer fit the
// D24.10 columns of the result file (1E99 and above, 0.1D+100, lose the exponent letter), so
// such an interval is refused when the options are read and RESULT is left as it was.
TEST_F(Accuracy, ExpIntervalEndsWhereItsSolutionLeavesTheResultFormat) {
  auto opts = keys();
  opts["PROBLEM_TYP"] = "EXP";
  opts["TRIGHT"] = "-227.95";
  opts["POINTS_TABULAR"] = "2";
  ASSERT_EQ(run(opts), 0) << out();
  const std::vector<std::string> l = lines(result());
  ASSERT_EQ(l.size(), 2u);
  EXPECT_NE(l[1].find("D+99"), std::string::npos) << l[1];
  opts["TRIGHT"] = "-227.96";
  fresh();
  input(opts);
  EXPECT_EQ(tl::runProgram(tl::DIFFEQ), 1);
  EXPECT_NE(out().find("The value for keyword \"TRIGHT\" does not fit the other options."), std::string::npos) << out();
  EXPECT_NE(out().find("( value >= -227.95 for EXP: e**(-t) below 1E99 )"), std::string::npos) << out();
  EXPECT_EQ(lines(result()), l);
}

// A largest error as the help page writes it: two digits, "3.1e-5" below 0.1, "0.44" or
// "162" above.
std::string helpFigure(double v) {
  if (v >= 100) return tltest::quote("%.0f", v);
  if (v >= 0.1) return tltest::quote("%.2g", v);
  std::string s = tltest::quote("%.1e", v);  // "3.1e-05"
  const std::size_t e = s.find('e');
  std::size_t digits = e + 2;
  while (digits + 1 < s.size() && s[digits] == '0') ++digits;
  return s.substr(0, e + 2) + s.substr(digits);
}

// The error levels and figures the help page gives: the table for TRIGHT 10 and
// Chebyshev epochs (degrees 10, 20, 30 and 39), checked against upper bounds that fall
// with the degree except where the help names the limit (EXP(COS) converges slowly;
// LEGENDRE's powers), and the figures of its list of the method's limits.  In the
// normal build the page must state each figure as the runs give it, to its two digits
// (the sanitized build's rounding of the last digits of 1e-16 may differ).
TEST_F(Accuracy, ErrorLevelsOfTheHelpPage) {
  const char* const help = "examples/root/HLP/DIFFEQ.HLP";
  auto largest = [&](std::map<std::string, std::string> changes) {
    auto opts = keys();
    opts["POINTS_TABULAR"] = "1001";
    for (const auto& [k, v] : changes) opts[k] = v;
    EXPECT_EQ(run(opts), 0) << out();
    return maxError();
  };
  auto quoted = [&](const std::string& text) {
#ifndef TL_SANITIZED_BUILD
    EXPECT_TRUE(tltest::pageQuotes(help, text));
#else
    (void)help, (void)text;
#endif
  };
  struct Case {
    const char* type;
    const char* row;                       // the table's name of the problem
    double degree10, degree20, degree30;  // upper bounds of the largest |error|
  };
  const Case cases[] = {
      {"EXP", "EXP", 1e-4, 1e-12, 1e-14},
      {"COS", "COS", 1e-2, 1e-10, 1e-13},
      {"BESSEL", "BESSEL (n = 0)", 1e-2, 1e-10, 1e-13},
      {"EXP(COS)", "EXP(COS)", 1.0, 1e-2, 1e-4},
      {"LEGENDRE", "LEGENDRE (n = degree, [-1, 1])", 1e-11, 1e-8, 1e-5},  // P_n itself: the powers' rounding
      {"BESSEL(1ST_ORDER)", "BESSEL(1ST_ORDER)", 1e-2, 1e-10, 1e-13},
      {"COS(1ST_ORDER)", "COS(1ST_ORDER)", 1e-2, 1e-10, 1e-13},
      {"PLEMO_EXAMPLE", "PLEMO_EXAMPLE ([-1, 0])", 1e-7, 1e-14, 1e-14},
      {"dY/dt=cos(t)", "dY/dt=cos(t)", 1e-3, 1e-10, 1e-13},
  };
  for (const Case& c : cases) {
    const double bounds[] = {c.degree10, c.degree20, c.degree30};
    const bool legendre = std::string(c.type) == "LEGENDRE";
    std::string row = std::string("<tr><td>") + c.row + "</td>";
    for (int degree : {10, 20, 30, 39}) {
      if (legendre && degree == 39) {  // at most 30 Legendre epochs: degree 31 at most
        row += "<td></td>";
        continue;
      }
      const double e = largest({{"PROBLEM_TYP", c.type},
                                {"INTEGRATION_ORDER", std::to_string(degree)},
                                {"LEGENDRE_DEGREE", std::to_string(degree)}});
      if (degree < 39) {
        EXPECT_LT(e, bounds[degree / 10 - 1]) << c.type << " degree " << degree;
      }
      row += "<td>" + helpFigure(e) + "</td>";
    }
    quoted(row + "</tr>");
  }
  auto figure = [&](const std::map<std::string, std::string>& changes) { return helpFigure(largest(changes)); };
  // EXP(COS) on a shorter interval; LEGENDRE of degree 25 and up to 12.
  EXPECT_LT(largest({{"PROBLEM_TYP", "EXP(COS)"}, {"TRIGHT", "3.0"}, {"INTEGRATION_ORDER", "24"}}), 1e-12);
  quoted("Shorter intervals converge faster: over [0, 3] degree 24 gives less than 1e-12.");
  double legendre12 = 0;
  for (int n = 1; n <= 12; ++n)
    legendre12 = std::max(legendre12, largest({{"PROBLEM_TYP", "LEGENDRE"}, {"INTEGRATION_ORDER", std::to_string(n)},
                                                {"LEGENDRE_DEGREE", std::to_string(n)}}));
  EXPECT_LT(legendre12, 1e-12);
  auto legendre = [&](int n) {
    return figure({{"PROBLEM_TYP", "LEGENDRE"}, {"INTEGRATION_ORDER", std::to_string(n)},
                   {"LEGENDRE_DEGREE", std::to_string(n)}});
  };
  // The largest coefficient of P_30 in powers of t (the closed form, exact in long
  // double to far below the two digits quoted): the cause of LEGENDRE's rounding.
  double largestCoefficient = 0;
  for (int m = 0, n = 30; 2 * m <= n; ++m) {
    long double v = 1.0L;
    for (int k = n - 2 * m + 1; k <= 2 * n - 2 * m; ++k) v *= k;  // (2n-2m)! / (n-2m)!
    for (int k = 1; k <= m; ++k) v /= k;
    for (int k = 1; k <= n - m; ++k) v /= k;
    largestCoefficient = std::max(largestCoefficient, static_cast<double>(std::ldexp(v, -n)));
  }
  quoted("have large coefficients of alternating sign (up to " +
         tltest::quote("%.1fe%d", largestCoefficient / 1e9, 9) + " for n = 30)");
  quoted("the program lists " + legendre(20) + ", " + legendre(25) + " and " + legendre(30) +
         ". Degrees up to 12 stay below 1e-12.");
  // BESSEL of orders above 0 on [0, 10] and [0, 30].
  for (const auto& [order, degree, bound] :
       {std::tuple<int, int, double>{3, 30, 1e-8}, {5, 25, 1e-7}, {5, 39, 1e-4}}) {
    EXPECT_LT(largest({{"PROBLEM_TYP", "BESSEL"}, {"BESSEL_POINTER", std::to_string(order)},
                       {"INTEGRATION_ORDER", std::to_string(degree)}}),
              bound)
        << "n " << order << " degree " << degree;
  }
  auto bessel = [&](int n, int degree, const char* tright) {
    return figure({{"PROBLEM_TYP", "BESSEL"}, {"BESSEL_POINTER", std::to_string(n)},
                   {"INTEGRATION_ORDER", std::to_string(degree)}, {"TRIGHT", tright}});
  };
  quoted("n = 3 gives " + bessel(3, 30, "10.0") + " at degree 30 (4.5e-15); n = 5 gives " + bessel(5, 30, "10.0") +
         " at degree 30 (1.3e-11) and " + bessel(5, 39, "10.0") + " at 39 (1.6e-11); n = 10 gives " +
         bessel(10, 30, "10.0") + " at degree 30 (1.2e-5). On [0, 30], n = 5 gives " + bessel(5, 39, "30.0") +
         " at degree 39");
  // Long intervals of BESSEL and BESSEL(1ST_ORDER).
  quoted("BESSEL (n = 0) on [0, 30] needs degree 39 for " + bessel(0, 39, "30.0") + "; BESSEL(1ST_ORDER) on [0, 40] gives " +
         figure({{"PROBLEM_TYP", "BESSEL(1ST_ORDER)"}, {"TRIGHT", "40.0"}, {"INTEGRATION_ORDER", "39"}}) +
         " at degree 39");
  // Equidistant epochs: dY/dt=cos(t), the same figures in either direction.
  std::map<std::string, std::string> equidistant[2];
  for (const char* tright : {"10.0", "-10.0"}) {
    std::string text;
    for (const char* degree : {"20", "25", "30", "39"}) {
      const double e = largest({{"PROBLEM_TYP", "dY/dt=cos(t)"}, {"TRIGHT", tright}, {"INTEGRATION_ORDER", degree},
                                {"COLLOC_EPOCH", "EQUIDISTANT"}});
      const double bound = std::string(degree) == "30" ? 1e-10 : std::string(degree) == "39" ? 1e-7 : 1.0;
      EXPECT_LT(e, bound) << tright << " degree " << degree;
      equidistant[tright[0] == '-'][degree] = helpFigure(e);
    }
  }
  EXPECT_EQ(equidistant[0], equidistant[1]);
  auto& eq = equidistant[0];
  quoted("dY/dt=cos(t) on [0, 10] (or [-10, 0]) gives " + eq["20"] + " at degree 20, " + eq["25"] + " at 25, " +
         eq["30"] + " at 30 and " + eq["39"] + " at 39.");
}

}  // namespace
