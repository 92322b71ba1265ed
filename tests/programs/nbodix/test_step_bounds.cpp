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
    ASSERT_TRUE(std::regex_search(rest, m, std::regex("ONE OF AT MOST +([0-9.]+)D([-+][0-9]+) DAYS FOLLOWS THE PASSAGE:\n"
                                                     " +TAKE INITIAL_STEP ([0-9.]+) WITH INTEGRATION_ORDER 12")))
        << c.what << "\n" << out;
    const double follow = std::stod(m[1]) * std::pow(10.0, std::stod(m[2])), advised = std::stod(m[3]);
    std::printf("%s: follows %.4g days, advised %g\n", c.what, follow, advised);
    EXPECT_NEAR(follow, c.follow, 0.05 * c.follow) << c.what << "\n" << out;
    EXPECT_LT(advised, follow) << c.what;
    for (const char* event : {"NO LONGER AN ELLIPSE", "AN ELLIPSE AGAIN", "PASSES INSIDE"})
      EXPECT_EQ(out.find(event), std::string::npos) << c.what << "\n" << out;
    // Up to the passage the run is what the reference is.
    differences(t, ref, arcsec, au, tperi - 100.0);
    EXPECT_LT(au, 1e-3) << c.what << "\n" << out;
  }
}

// Each warning's advice, followed, gives a run without that warning, at a step NBODIX
// accepts: the passage the fixed step could not follow (the test body by Jupiter and
// Saturn, with multistep and collocation, a Centaur whose step is reduced to the
// largest, the eccentric test body by the Sun forwards and backwards, the example's test
// body 0.0012 AU from Jupiter) and the run longer than the calibration of its step
// (Mercury over 100 years at the largest step of multistep order 5 and of collocation).
TEST_F(NbodixSteps, EachWarningsAdviceFollowedRemovesIt) {
  const std::string passage = " ### SR NBODIX: THE FIXED STEP CANNOT FOLLOW A CLOSE PASSAGE OF THE TEST BODY BY ";
  const std::string span = " ### SR RDNBDX: THE RUN SPANS ";
  struct Case {
    const char* what;
    std::map<std::string, std::string> k;
    std::string warning;
    bool de200 = false;
  };
  std::vector<Case> cases;
  auto centaur = keys();
  bodies(centaur, {"JUPITER", "SATURN", "URANUS", "NEPTUN", "MINOR"}, -1);
  for (const char* b : {"JUPITER", "SATURN", "URANUS", "NEPTUN", "MINOR"}) centaur[std::string("SAMP_") + b] = "0";
  centaur["SAMP_INVAR"] = "0";
  centaur["SPC_EFFECT"] = "0";
  centaur["INC_VAR"] = "0";
  centaur["TAB_INT_OUT"] = "100.0";
  for (const auto& [key, value] : std::map<std::string, std::string>{
           {"COLLOC_MULTI", "COLLOCATION"}, {"INITIAL_STEP", "1000.0"}, {"INT_LENGTH", "300.0"}, {"REF_PLANET", "SATURN"},
           {"REV_PER", "1.6"}, {"ECCENTRICITY", "0.5"}, {"PERIHELION_PASSING", "0.0"}, {"NODE", "0.0"},
           {"INCLINATION", "3.0"}, {"PERIHELION", "10.0"}})
    centaur[key] = value;
  cases.push_back({"Centaur by Jupiter, collocation at its largest step", centaur, passage + "JUPITR"});
  centaur["REV_PER"] = "2.2";
  centaur["NODE"] = "120.0";
  cases.push_back({"Centaur by Saturn, collocation at its largest step", centaur, passage + "SATURN"});
  auto trojan = centaur;
  bodies(trojan, {"JUPITER", "SATURN", "MINOR"}, -1);
  for (const auto& [key, value] : std::map<std::string, std::string>{
           {"COLLOC_MULTI", "MULTISTEP"}, {"INITIAL_STEP", "1.0"}, {"INT_LENGTH", "30.0"}, {"REF_PLANET", "JUPITR"},
           {"REV_PER", "1.03"}, {"ECCENTRICITY", "0.2"}, {"PERIHELION_PASSING", "0.97"}, {"NODE", "100.5"},
           {"INCLINATION", "5.0"}, {"PERIHELION", "0.0"}})
    trojan[key] = value;
  cases.push_back({"test body by Jupiter, multistep 1 day", trojan, passage + "JUPITR"});
  trojan["COLLOC_MULTI"] = "COLLOCATION";
  trojan["INITIAL_STEP"] = "5.0";
  cases.push_back({"test body by Jupiter, collocation 5 days", trojan, passage + "JUPITR"});
  auto eccentric = trojan;
  bodies(eccentric, {"JUPITER", "MINOR"}, -1);
  for (const auto& [key, value] : std::map<std::string, std::string>{
           {"COLLOC_MULTI", "MULTISTEP"}, {"INITIAL_STEP", "0.3"}, {"INT_LENGTH", "10.0"}, {"REV_PER", "1.0"},
           {"ECCENTRICITY", "0.99"}, {"PERIHELION_PASSING", "0.2"}, {"INCLINATION", "2.0"}, {"NODE", "50.0"},
           {"PERIHELION", "30.0"}})
    eccentric[key] = value;
  cases.push_back({"e 0.99 by the Sun, multistep 0.3 day", eccentric, passage + "THE SUN"});
  eccentric["COLLOC_MULTI"] = "COLLOCATION";
  eccentric["INITIAL_STEP"] = "1.0";
  eccentric["INT_LENGTH"] = "-12.0";  // the perihelion before the start: 10.2 years
  cases.push_back({"e 0.99 by the Sun, backwards, collocation 1 day", eccentric, passage + "THE SUN"});
  auto example = keys();
  bodies(example, {"MERCURY", "VENUS", "EARTH", "MARS", "JUPITER", "SATURN", "URANUS", "NEPTUN", "PLUTO", "MINOR"}, -1);
  for (const auto& [key, value] : std::map<std::string, std::string>{
           {"INI_DE_200", "1"}, {"NEWTON_RELATIV", "NEWTON-EULER+SUN"}, {"COLLOC_MULTI", "MULTISTEP"},
           {"INITIAL_STEP", "1.0"}, {"INT_LENGTH", "1.0"}, {"INC_VAR", "0"}, {"REV_PER", "0.99"},
           {"ECCENTRICITY", "0.048"}, {"INCLINATION", "5.0"}, {"NODE", "100.5"}, {"PERIHELION", "0.0"},
           {"PERIHELION_PASSING", "0.0"}, {"SPC_EFFECT", "0"}})
    example[key] = value;
  cases.push_back({"the example's test body by Jupiter, multistep 1 day", example, passage + "JUPITR", true});
  auto longer = mercury();
  longer["INT_LENGTH"] = "100.0";
  longer["INTEGRATION_ORDER"] = "5";
  longer["INITIAL_STEP"] = "1000.0";
  cases.push_back({"Mercury over 100 years, multistep order 5 at its largest step", longer, span});
  longer["COLLOC_MULTI"] = "COLLOCATION";
  longer["INTEGRATION_ORDER"] = "12";
  cases.push_back({"Mercury over 100 years, collocation order 12 at its largest step", longer, span});
  const std::regex stepAdvice("TAKE INITIAL_STEP ([0-9.]+)"), orderAdvice("OR INTEGRATION_ORDER ([0-9]+) WITH THIS STEP");
  const std::regex epoch("AT MJD +([0-9.]+)");
  for (const Case& c : cases) {
    if (c.de200 && nbxtest::de200File().empty()) continue;  // the DE200 file was not made
    ASSERT_EQ(run(c.k), 0) << c.what << "\n" << output();
    const std::string out = output();
    const std::size_t at = out.find(c.warning);
    ASSERT_NE(at, std::string::npos) << c.what << "\n" << out;
    std::smatch m, when;
    const std::string told = out.substr(at, 1000);
    ASSERT_TRUE(std::regex_search(told, m, stepAdvice)) << c.what << "\n" << told;
    const bool dated = std::regex_search(told, when, epoch);
    std::vector<std::map<std::string, std::string>> followed(1, c.k);
    followed[0]["INITIAL_STEP"] = m[1];
    if (std::regex_search(told, m, orderAdvice)) {
      // The order with the step the run took (its step as the warning gives it).
      std::smatch taken;
      ASSERT_TRUE(std::regex_search(told, taken, std::regex("INITIAL_STEP ([0-9.]+) DAYS WITH INTEGRATION_ORDER")));
      followed.push_back(c.k);
      followed[1]["INTEGRATION_ORDER"] = m[1];
      followed[1]["INITIAL_STEP"] = taken[1];
    }
    for (const auto& k : followed) {
      const std::string advice = "INITIAL_STEP " + k.at("INITIAL_STEP") + ", INTEGRATION_ORDER " + k.at("INTEGRATION_ORDER");
      ASSERT_EQ(run(k), 0) << c.what << ", " << advice << "\n" << output();
      const std::string again = output();
      std::printf("%-62s %s: %s\n", c.what, advice.c_str(), again.find(c.warning) == std::string::npos ? "not told" : "told");
      // The advised step is taken as it is: neither raised nor lowered.
      EXPECT_EQ(again.find(" *** SR RDNBDX: STEPSIZE"), std::string::npos) << c.what << ", " << advice << "\n" << again;
      // No such warning, or (a passage) none at the epoch told before: a later passage
      // of the run may be closer still.
      for (std::size_t p = again.find(c.warning); p != std::string::npos; p = again.find(c.warning, p + 1)) {
        std::smatch w;
        const std::string later = again.substr(p, 1000);
        ASSERT_TRUE(dated && std::regex_search(later, w, epoch)) << c.what << ", " << advice << "\n" << later;
        EXPECT_GT(std::fabs(std::stod(w[1]) - std::stod(when[1])), 30.0) << c.what << ", " << advice << "\n" << later;
      }
    }
  }
}

// A fixed-step run longer than the ten years its step bound is calibrated on tells,
// before its results, the error it expects over its span: Mercury over 100 years at the
// largest step of multistep order 5 and of collocation order 12 stays within the error
// told (and beyond the calibration's 0.3"), and at the step advised within 0.3",
// against the program's run at a tenth of Mercury's smallest step with order 12.
TEST_F(NbodixSteps, LongRunsTellTheErrorTheyExpect) {
  auto k = mercury();
  k["INT_LENGTH"] = "100.0";
  k["COLLOC_MULTI"] = "MULTISTEP";
  k["INITIAL_STEP"] = "0.107";
  Track ref;
  ASSERT_EQ(runTrack(k, 0, ref), 0) << output();
  EXPECT_EQ(output().find(" ### SR RDNBDX: THE RUN SPANS"), std::string::npos) << output();
  const struct {
    const char* method;
    const char* order;
  } cases[] = {{"MULTISTEP", "5"}, {"COLLOCATION", "12"}};
  for (const auto& c : cases) {
    k["COLLOC_MULTI"] = c.method;
    k["INTEGRATION_ORDER"] = c.order;
    k["INITIAL_STEP"] = "1000.0";
    Track t;
    ASSERT_EQ(runTrack(k, 0, t), 0) << output();
    const std::string out = output();
    std::smatch m;
    ASSERT_TRUE(std::regex_search(out, m, std::regex("EXPECT UP TO ([0-9.]+)\" OVER THE SPAN"))) << out;
    const double expected = std::stod(m[1]);
    ASSERT_TRUE(std::regex_search(out, m, std::regex("FOR 0.3\" TAKE INITIAL_STEP ([0-9.]+) DAYS OR LESS"))) << out;
    const std::string advised = m[1];
    double arcsec = 0, au = 0;
    differences(t, ref, arcsec, au);
    k["INITIAL_STEP"] = advised;
    ASSERT_EQ(runTrack(k, 0, t), 0) << output();
    double atAdvised = 0;
    differences(t, ref, atAdvised, au);
    std::printf("%s order %s at its largest step over 100 years: %.3f\" (told up to %g\"); at %s days %.3f\"\n",
                c.method, c.order, arcsec, expected, advised.c_str(), atAdvised);
    // Told up to the error, and not untrue: the run does lose more than the 0.3" of the
    // calibration (the estimate is an upper one: collocation's largest steps keep
    // Mercury well within 0.3" after ten years).
    EXPECT_LE(arcsec, expected) << c.method;
    EXPECT_GT(arcsec, 0.3) << c.method;
    EXPECT_LE(atAdvised, 0.3) << c.method;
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
