// The steps NBODIX accepts keep the orbits: every order at its largest accepted step,
// fixed and automatic, keeps Mercury on its orbit over ten years; an eccentric test
// body is followed through its perihelion or told at its first perihelion; the test
// body's period is REV_PER times the reference planet's; synodic periods are positive.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <regex>

#include "nbodixfixture.h"

namespace {

using nbxtest::NbodixTest;

// Positions of one body at the tabular epochs of a run (MJD -> heliocentric position).
using Track = std::map<double, std::array<double, 3>>;

class NbodixSteps : public NbodixTest {
 protected:
  // Runs K and keeps the positions of list position BODY at every tabular epoch.
  int runTrack(const std::map<std::string, std::string>& k, int body, Track& track) {
    track.clear();
    tl::nbodixHooks().tabular = [&](double t, const double* y, int) {
      track[t] = {y[3 * body], y[3 * body + 1], y[3 * body + 2]};
    };
    const int status = run(k);
    tl::nbodixHooks().tabular = nullptr;
    return status;
  }
  // The largest angle (arcseconds) between the positions of two tracks at their common
  // epochs, and the largest distance (AU); NaN when they have no epoch in common.
  static void differences(const Track& a, const Track& b, double& arcsec, double& au, double upTo = HUGE_VAL) {
    arcsec = au = 0.0;
    int common = 0;
    for (const auto& [t, p] : a) {
      const auto it = b.find(t);
      if (it == b.end() || t > upTo) continue;
      ++common;
      arcsec = std::max(arcsec, nbxtest::angleBetween(p.data(), it->second.data()) * 206264.806);
      double d2 = 0;
      for (int c = 0; c < 3; ++c) d2 += (p[c] - it->second[c]) * (p[c] - it->second[c]);
      au = std::max(au, std::sqrt(d2));
    }
    if (common == 0) arcsec = au = std::nan("");
  }
  // Mercury alone about the Sun from mean elements, ten years, a tabular epoch every
  // 100 days, no result but the program output (every NREV_ -1, no sampling).
  static std::map<std::string, std::string> mercury() {
    auto k = keys();
    bodies(k, {"MERCURY"}, -1);
    k["INT_LENGTH"] = "10.0";
    k["TAB_INT_OUT"] = "100.0";
    k["SAMP_INVAR"] = "0";
    k["SAMP_MERCURY"] = "0";
    k["MAXVEL"] = "1.0";  // as loose as NBODIX allows: the steps grow to their bound
    return k;
  }
};

// Every order at its largest accepted step (INITIAL_STEP far above it, reduced with the
// message), multistep and collocation with fixed steps and collocation with automatic
// steps, with and without corrector iterations: Mercury stays within 1" of the
// program's own run at a small step of a high order after ten years (41 revolutions).
TEST_F(NbodixSteps, EveryOrderAtItsLargestStepKeepsMercury) {
  Track ref;
  auto k = mercury();
  k["COLLOC_MULTI"] = "MULTISTEP";
  k["INTEGRATION_ORDER"] = "12";
  k["INITIAL_STEP"] = "0.107";  // the smallest step of the order
  ASSERT_EQ(runTrack(k, 0, ref), 0) << output();
  ASSERT_EQ(ref.size(), 37u);
  struct Mode {
    const char* fixedAuto;
    const char* method;
    int lowest;
  };
  const Mode modes[] = {{"FIXED", "MULTISTEP", 5}, {"FIXED", "COLLOCATION", 4}, {"AUTOMATIC", "", 4}};
  std::string table;
  for (const char* iter : {"1", "0"})
    for (const Mode& m : modes)
      for (int q = m.lowest; q <= 17; ++q) {
#ifdef TL_SANITIZED_BUILD
        if (*iter == '0' && q % 4 != 0) continue;  // a quarter of the orders without iterations
#endif
        const std::string what = std::string(m.fixedAuto) + " " + m.method + " Q " + std::to_string(q) +
                                 " ITER_STEP " + iter;
        k = mercury();
        k["FIXED_AUTO"] = m.fixedAuto;
        if (*m.method) k["COLLOC_MULTI"] = m.method;
        k["INTEGRATION_ORDER"] = std::to_string(q);
        k["ITER_STEP"] = iter;
        k["INITIAL_STEP"] = "1000.0";
        Track t;
        ASSERT_EQ(runTrack(k, 0, t), 0) << what << "\n" << output();
        const std::string out = output();
        std::smatch step;
        ASSERT_TRUE(std::regex_search(out, step, std::regex("REDUCED TO +([0-9.]+) DAYS"))) << what << "\n" << out;
        double arcsec = 0, au = 0;
        differences(t, ref, arcsec, au);
        char row[160];
        std::snprintf(row, sizeof row, "%-40s step %8s days  Mercury %8.3f\"\n", what.c_str(), step[1].str().c_str(),
                      arcsec);
        table += row;
        EXPECT_LT(arcsec, 1.0) << what << "\n" << out;
        // The automatic steps never grow beyond the largest step.
        std::smatch largest;
        ASSERT_TRUE(std::regex_search(out, largest, std::regex("MAXIMUM STEPSIZE: +([0-9.]+) DAYS"))) << out;
        EXPECT_LE(std::stod(largest[1]), std::stod(step[1]) + 0.0005) << what << "\n" << out;
      }
  std::printf("%s", table.c_str());
}

// A test body about Jupiter with e = 0.99 (perihelion 0.052 AU, the first after 1.7
// years): followed to within 1e-3 AU of a run at a small step over ten years by every
// step that follows the passage and by automatic steps; a fixed step that cannot
// follow it is told at that first perihelion, once, with the step that does, and
// nothing after it is told as an event of the orbit.
TEST_F(NbodixSteps, EccentricTestBodyFollowedOrToldAtItsFirstPerihelion) {
  auto base = keys();
  bodies(base, {"JUPITER", "MINOR"}, -1);
  base["NREV_MINOR"] = "-1";
  base["REV_PER"] = "1.0";
  base["ECCENTRICITY"] = "0.99";
  base["PERIHELION_PASSING"] = "0.2";
  base["INT_LENGTH"] = "10.0";
  base["TAB_INT_OUT"] = "10.0";
  base["SAMP_INVAR"] = "0";
  base["SAMP_JUPITER"] = base["SAMP_MINOR"] = "0";
  base["SPC_EFFECT"] = "0";
  Track ref;
  auto k = base;
  k["INITIAL_STEP"] = "0.02";  // multistep Q 12: 0.052 day follows the passage
  ASSERT_EQ(runTrack(k, 1, ref), 0) << output();
  // The first perihelion: the epoch of the smallest heliocentric distance.
  double tperi = 0, rmin = HUGE_VAL;
  for (const auto& [t, p] : ref) {
    const double r = std::hypot(p[0], p[1], p[2]);
    if (r < rmin) rmin = r, tperi = t;
  }
  ASSERT_LT(rmin, 0.3);
  struct Case {
    const char* what;
    std::map<std::string, std::string> change;
    bool told;
    double follow;  // days: the step that follows the passage (told cases)
  };
  const std::vector<Case> cases = {
      {"multistep Q 12, 0.05 day", {{"INITIAL_STEP", "0.05"}}, false, 0},
      {"collocation Q 12, 0.25 day", {{"COLLOC_MULTI", "COLLOCATION"}, {"INITIAL_STEP", "0.25"}}, false, 0},
      {"automatic Q 12", {{"FIXED_AUTO", "AUTOMATIC"}, {"MAXVEL", "1.0"}, {"INITIAL_STEP", "1.0"}}, false, 0},
      {"automatic Q 17, ITER_STEP 0",
       {{"FIXED_AUTO", "AUTOMATIC"}, {"MAXVEL", "1.0"}, {"INITIAL_STEP", "1.0"}, {"INTEGRATION_ORDER", "17"},
        {"ITER_STEP", "0"}},
       false, 0},
      {"multistep Q 12, 0.107 day", {{"INITIAL_STEP", "0.107"}}, true, 0.0524},
      {"multistep Q 12, 0.3 day", {{"INITIAL_STEP", "0.3"}}, true, 0.0524},
      {"multistep Q 12, the largest step", {{"INITIAL_STEP", "1000.0"}}, true, 0.0524},
      {"collocation Q 12, 1 day", {{"COLLOC_MULTI", "COLLOCATION"}, {"INITIAL_STEP", "1.0"}}, true, 0.262},
  };
  const std::string told = " ### SR NBODIX: THE FIXED STEP CANNOT FOLLOW A CLOSE PASSAGE OF THE TEST BODY BY THE SUN";
  for (const Case& c : cases) {
    k = base;
    for (const auto& [key, value] : c.change) k[key] = value;
    Track t;
    const int status = runTrack(k, 1, t);
    const std::string out = output();
    EXPECT_EQ(status, 0) << c.what << "\n" << out;
    double arcsec = 0, au = 0;
    if (!c.told) {
      differences(t, ref, arcsec, au);
      EXPECT_LT(au, 1e-3) << c.what << "\n" << out;
      EXPECT_EQ(out.find(" ### SR NBODIX"), std::string::npos) << c.what << "\n" << out;
      continue;
    }
    const std::size_t at = out.find(told);
    ASSERT_NE(at, std::string::npos) << c.what << "\n" << out;
    EXPECT_EQ(out.find(told, at + 1), std::string::npos) << c.what << ": told once\n" << out;
    // At the first perihelion (the reference's, within a tabular interval), with the
    // step that follows it, and nothing told of the orbit after it.
    std::smatch m;
    const std::string rest = out.substr(at);
    ASSERT_TRUE(std::regex_search(rest, m, std::regex("AT MJD +([0-9.]+)"))) << out;
    EXPECT_NEAR(std::stod(m[1]), tperi, 10.0) << c.what << "\n" << out;
    ASSERT_TRUE(std::regex_search(rest, m, std::regex("ONE OF AT MOST +([0-9.]+)D([-+][0-9]+) DAYS FOLLOWS THE PASSAGE"
                                                     " \\(INITIAL_STEP WITH INTEGRATION_ORDER 12")))
        << c.what << "\n" << out;
    EXPECT_NEAR(std::stod(m[1]) * std::pow(10.0, std::stod(m[2])), c.follow, 0.05 * c.follow) << c.what << "\n" << out;
    for (const char* event : {"NO LONGER AN ELLIPSE", "AN ELLIPSE AGAIN", "PASSES INSIDE"})
      EXPECT_EQ(out.find(event), std::string::npos) << c.what << "\n" << out;
    // Up to the passage the run is what the reference is.
    differences(t, ref, arcsec, au, tperi - 100.0);
    EXPECT_LT(au, 1e-3) << c.what << "\n" << out;
  }
}

// The test body's period is REV_PER times the reference planet's: its axis with the
// Sun's mass alone (it is massless), the planet's period with its own mass; the
// synodic periods of the period table are positive.
TEST_F(NbodixSteps, TestBodyPeriodAndSynodicPeriods) {
  auto k = keys();
  k["REV_PER"] = "1.5";
  k["INT_LENGTH"] = "0.1";
  std::vector<double> y;
  tl::nbodixHooks().tabular = [&](double, const double* yt, int neq) {
    if (y.empty()) y.assign(yt, yt + 2 * neq);
  };
  ASSERT_EQ(run(k), 0) << output();
  tl::nbodixHooks().tabular = nullptr;
  const int neq = static_cast<int>(y.size() / 2);
  // List positions: Jupiter 0, Saturn 1, the test body 2.
  auto period = [&](int i, double mu) {
    const double* r = &y[3 * i];
    const double* v = &y[neq + 3 * i];
    const double a = 1.0 / (2.0 / std::hypot(r[0], r[1], r[2]) - (v[0] * v[0] + v[1] * v[1] + v[2] * v[2]) / mu);
    return 2.0 * M_PI * std::sqrt(a * a * a / mu);
  };
  const double mj = 1.0 / 1047.35;
  const double pj = period(0, tl::NBODIX_K2 * (1.0 + mj)), pt = period(2, tl::NBODIX_K2);
  // (A tabular state of the integration: 1e-8; the planet's mass in the test body's
  // axis made it 1.5 x 1.000477.)
  EXPECT_NEAR(pt / pj, 1.5, 1e-7);
  const std::string out = output();
  const std::size_t table = out.find(" SIDEREAL AND SYNODIC REVOLUTION PERIODS");
  ASSERT_NE(table, std::string::npos) << out;
  std::istringstream s(out.substr(table));
  int rows = 0;
  for (std::string l; std::getline(s, l);) {
    const std::size_t bar = l.find('|');
    if (bar == std::string::npos) continue;
    ++rows;
    std::istringstream ls(l.substr(bar + 1));
    for (double p; ls >> p;) EXPECT_GT(p, 0.0) << l;
  }
  EXPECT_EQ(rows, 3) << out;
}

}  // namespace
