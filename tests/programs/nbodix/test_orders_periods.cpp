// What the lowest orders and the extreme steps give the planets, the warnings of a
// planet lost by the integration and of an energy drift, and the period table of a far
// test body.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "nbodixfixture.h"

using nbxtest::NbodixTest;

namespace {

const char* const kPlanets[] = {"MERCURY", "VENUS", "EARTH", "MARS", "JUPITER", "SATURN", "URANUS", "NEPTUN", "PLUTO"};
const char* const kFiles[] = {"MERCUR", "VENUS", "EARTH", "MARS", "JUPITR", "SATURN", "URANUS", "NEPTUN", "PLUTO"};

// The largest relative energy change of an INVARP file (column 5, times 1e9).
double largestEnergyChange(const std::string& text) {
  double m = 0.0;
  std::istringstream s(text);
  for (std::string l; std::getline(s, l);) {
    std::replace(l.begin(), l.end(), 'D', 'E');
    std::istringstream ls(l);
    double c[5];
    if (ls >> c[0] >> c[1] >> c[2] >> c[3] >> c[4]) m = std::max(m, std::fabs(c[4]));
  }
  return m;
}

// Records marked '#' (no ellipse) below the three header lines.
int markedRecords(const std::string& text) {
  int n = 0;
  std::istringstream s(text);
  for (std::string l; std::getline(s, l);) n += !l.empty() && l[0] == '#';
  return n - 3;
}

}  // namespace

class NbodixOrders : public NbodixTest {
 protected:
  // The nine planets from mean elements, Newton-Euler, ten years, invariants at every
  // tabular epoch.
  static std::map<std::string, std::string> ninePlanets() {
    auto k = keys();
    bodies(k, std::vector<std::string>(std::begin(kPlanets), std::end(kPlanets)));
    k["INT_LENGTH"] = "10.0";
    k["TAB_INT_OUT"] = "50.0";
    k["SAMP_INVAR"] = "1";
    for (const char* p : kPlanets) k[std::string("SAMP_") + p] = "0";
    return k;
  }
};

// Each of the lowest orders at the extreme steps is either refused, naming
// INTEGRATION_ORDER, or keeps the energy of the nine planets within the figure of the
// help (NBODIX_ENERGY_WARNING, 1e-6) over ten years and every planet on an ellipse.
TEST_F(NbodixOrders, LowestOrdersAtExtremeStepsAreRefusedOrKeepThePlanets) {
  struct Row {
    const char* method;
    const char* order;
    const char* step;  // 1e-9: raised to the smallest step; 1e5: reduced to the largest
    bool refused;
  };
  const Row rows[] = {
      {"MULTISTEP", "2", "1e-9", true},    {"MULTISTEP", "3", "1e5", true},    {"COLLOCATION", "2", "1.068", true},
      {"MULTISTEP", "5", "1e5", false},    {"MULTISTEP", "5", "1e-9", false},  {"COLLOCATION", "4", "1e5", false},
      {"COLLOCATION", "4", "1e-9", false}, {"MULTISTEP", "8", "1e5", false},   {"COLLOCATION", "12", "1e5", false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.method) + " order " + r.order + " step " + r.step);
    auto k = ninePlanets();
    k["COLLOC_MULTI"] = r.method;
    k["INTEGRATION_ORDER"] = r.order;
    k["INITIAL_STEP"] = r.step;
    if (r.refused) {
      EXPECT_EQ(run(k), 1) << output();
      EXPECT_NE(output().find("keyword \"INTEGRATION_ORDER\" does not fit the other options"), std::string::npos)
          << output();
      continue;
    }
    ASSERT_EQ(run(k), 0) << output();
    EXPECT_LE(largestEnergyChange(contents(path("INVARP"))), tl::NBODIX_ENERGY_WARNING * 1e9);
    for (const char* f : kFiles) EXPECT_EQ(markedRecords(contents(path(std::string(f) + ".ELE"))), 0) << f;
    EXPECT_EQ(output().find("ENERGY OF THE SYSTEM"), std::string::npos) << output();
    EXPECT_EQ(output().find("IS NO LONGER AN ELLIPSE"), std::string::npos) << output();
  }
}

// A planet thrown out of its orbit (Mercury's speed raised above the escape speed after
// a year) is named in a warning as the test body is, its records are marked '#' with
// DSIGMA 0, and the energy change beyond the help's figure is told with its epoch.
TEST_F(NbodixOrders, APlanetOffItsEllipseAndAnEnergyDriftAreTold) {
  auto k = ninePlanets();
  k["INT_LENGTH"] = "2.0";
  k["TAB_INT_OUT"] = "10.0";
  k["COLLOC_MULTI"] = "COLLOCATION";
  k["INITIAL_STEP"] = "1.0";
  bool kicked = false;
  tl::nbodixHooks().interval = [&](double t, double* y0, int neq) {
    if (kicked || t < 51544.5 + 365.25) return;
    kicked = true;
    for (int c = 0; c < 3; ++c) y0[neq + c] *= 1.6;  // Mercury: the first listed body
  };
  ASSERT_EQ(run(k), 0) << output();
  const std::string out = output();
  EXPECT_NE(out.find(" ### SR NBODIX: THE ORBIT OF MERCUR IS NO LONGER AN ELLIPSE"), std::string::npos) << out;
  EXPECT_NE(out.find("USE A SHORTER INITIAL_STEP OR A HIGHER INTEGRATION_ORDER"), std::string::npos) << out;
  EXPECT_NE(out.find(" ### SR NBODIX: THE ENERGY OF THE SYSTEM HAS CHANGED BY"), std::string::npos) << out;
  EXPECT_EQ(out.find("THE ORBIT OF VENUS"), std::string::npos) << out;
  const std::string mer = contents(path("MERCUR.ELE"));
  EXPECT_GT(markedRecords(mer), 30);
  // The marked records: a negative A, E above 1, DSIGMA (column 7) 0.
  std::istringstream s(mer);
  int checked = 0;
  for (std::string l; std::getline(s, l);) {
    if (l.size() < 2 || l[0] != '#' || l.find("ELEMENTS") != std::string::npos || l.find("***") != std::string::npos ||
        l.find("TIME") != std::string::npos)
      continue;
    std::replace(l.begin(), l.end(), 'D', 'E');
    std::istringstream ls(l.substr(1));
    double c[11];
    for (double& x : c) ASSERT_TRUE(static_cast<bool>(ls >> x)) << l;
    EXPECT_LT(c[1], 0.0) << l;
    EXPECT_GT(c[2], 1.0) << l;
    EXPECT_EQ(c[6], 0.0) << l;
    ++checked;
  }
  EXPECT_GT(checked, 30);
}

// The test body at the largest REV_PER accepted (230000 AU with REF_PLANET MERCUR): every
// field of the period table, the step lines of the summary and the test body's records
// parse as numbers, separated by blanks.
TEST_F(NbodixOrders, PeriodTableHoldsTheFarthestTestBody) {
  auto k = keys();
  bodies(k, {"MERCURY", "MINOR"});
  k["REF_PLANET"] = "MERCUR";
  char rev[40];
  std::snprintf(rev, sizeof rev, "%.17g", std::pow(230000.0 / static_cast<double>(0.39f), 1.5));
  k["REV_PER"] = rev;
  k["INT_LENGTH"] = "0.2";
  k["INITIAL_STEP"] = "1.0";
  ASSERT_EQ(run(k), 0) << output();
  const std::string out = output();
  const auto head = out.find(" SIDEREAL AND SYNODIC REVOLUTION PERIODS");
  ASSERT_NE(head, std::string::npos) << out;
  std::istringstream s(out.substr(head));
  int rows = 0;
  double testPeriod = 0.0;
  for (std::string l; std::getline(s, l) && rows < 2;) {
    const auto bar = l.find('|');
    if (bar == std::string::npos) continue;
    std::string f = l.substr(bar + 1);
    std::replace(f.begin(), f.end(), 'D', 'E');
    std::istringstream ls(f);
    std::vector<double> v;
    for (std::string w; ls >> w;) {
      char* end = nullptr;
      v.push_back(std::strtod(w.c_str(), &end));
      EXPECT_EQ(*end, '\0') << "field \"" << w << "\" of " << l;
    }
    ASSERT_EQ(v.size(), 2u) << l;
    if (l.rfind("TEST", 0) == 0) testPeriod = v[1];
    ++rows;
  }
  EXPECT_EQ(rows, 2);
  // About 1.1e8 years (a^1.5).
  EXPECT_NEAR(testPeriod / std::pow(230000.0, 1.5), 1.0, 0.01) << out;
  for (const char* line : {" MINIMUM STEPSIZE:", " MAXIMUM STEPSIZE:", " MEAN STEPSIZE   :"}) {
    const auto p = out.find(line);
    ASSERT_NE(p, std::string::npos) << line;
    const std::string rest = out.substr(p + std::string(line).size(), 10);
    EXPECT_EQ(rest[0], ' ') << line << rest;
    EXPECT_NE(rest.find_first_of("0123456789"), std::string::npos) << line << rest;
  }
}
