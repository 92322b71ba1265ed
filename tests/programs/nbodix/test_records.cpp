// What NBODIX's records and listing say: element records that read back for every test
// body the options accept, DSIGMA the same slowly varying angle backwards as forwards, an
// invariants record at every sampled epoch, an element file that no run wrote, and the
// summary's order and equations.
#include <algorithm>
#include <cmath>
#include <regex>

#include <fstream>

#include "nbodixfixture.h"
#include "quoted.h"

namespace {

using nbxtest::NbodixTest;

const double kDeg = 180.0 / M_PI;

// Splits a record at blanks, as the menu's plots do (D exponents read as E).
std::vector<double> fields(std::string line) {
  std::replace(line.begin(), line.end(), 'D', 'E');
  std::istringstream s(line);
  std::vector<double> f;
  for (std::string w; s >> w;) f.push_back(std::strtod(w.c_str(), nullptr));
  return f;
}

std::vector<std::string> records(const std::vector<std::string>& all) {
  std::vector<std::string> r;
  for (const auto& l : all)
    if (!l.empty() && l[0] != '#') r.push_back(l);
  return r;
}

// Heliocentric semi-major axis and mean anomaly (radians) of a state about the Sun
// (vis-viva and the eccentric anomaly), the velocity turned round when BACK.
void axisAndAnomaly(const double* r, const double* v0, bool back, double& a, double& m) {
  double v[3];
  for (int k = 0; k < 3; ++k) v[k] = back ? -v0[k] : v0[k];
  const double rr = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
  const double v2 = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
  const double rv = r[0] * v[0] + r[1] * v[1] + r[2] * v[2];
  a = 1.0 / (2.0 / rr - v2 / tl::NBODIX_K2);
  const double ecosE = 1.0 - rr / a, esinE = rv / std::sqrt(tl::NBODIX_K2 * a);
  const double ea = std::atan2(esinE, ecosE);
  m = ea - esinE;
}

double wrapDeg(double x) { return x - 360.0 * std::round(x / 360.0); }

// The test body from 0.5 AU to the largest orbit REV_PER accepts (about 230000 AU with
// REF_PLANET JUPITR): every osculating record splits at blanks into its eleven columns,
// the semi-major axis keeps a blank before it and reads back as the integrated state's
// to the digits written (11 decimals below 100 AU, one fewer per digit above).
TEST_F(NbodixTest, ElementRecordsReadBackForEveryAcceptedTestBody) {
  const double largest = std::pow(230000.0 / static_cast<double>(5.2f), 1.5);
  char largestText[32];
  std::snprintf(largestText, sizeof largestText, "%.4f", std::floor(largest * 1e4) / 1e4);
  const struct {
    std::string revPer;
    double axis;  // AU, about (heliocentric osculating: far out it swings with the Sun's reflex)
  } cases[] = {{"0.029814", 0.5}, {"100", 112.0}, {"2700", 1009.0}, {largestText, 230000.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE("REV_PER " + c.revPer);
    auto k = keys();
    k["REV_PER"] = c.revPer;
    k["INITIAL_STEP"] = "1.0";
    k["INT_LENGTH"] = "0.2";
    std::vector<double> axes;
    tl::nbodixHooks().tabular = [&](double, const double* y, int neq) {
      double a = 0, m = 0;
      axisAndAnomaly(y + 6, y + neq + 6, false, a, m);
      axes.push_back(a);
    };
    ASSERT_EQ(run(k), 0) << output();
    const auto rec = records(lines(contents(path("TEST.ELE"))));
    ASSERT_EQ(rec.size(), axes.size());
    for (std::size_t i = 0; i < rec.size(); ++i) {
      const auto f = fields(rec[i]);
      ASSERT_EQ(f.size(), 11u) << rec[i];
      EXPECT_NEAR(f[0], 10.0 * i / 365.25, 5e-9) << rec[i];
      EXPECT_EQ(rec[i][20], ' ') << rec[i];  // the blank before A's column
      EXPECT_EQ(rec[i][35], ' ') << rec[i];  // and before E's
      EXPECT_NEAR(f[1], axes[i], 1e-12 * axes[i] + 1e-11) << rec[i];
      EXPECT_NEAR(f[1], c.axis, 0.1 * c.axis) << rec[i];  // far out, the Sun's motion about the barycentre moves it
      EXPECT_NEAR(f[2], 0.1, 0.01) << rec[i];
    }
    // Below 100 AU the column is F15.11 as it always was.
    if (c.axis < 100) {
      EXPECT_TRUE(std::regex_search(rec[0], std::regex("^ {10}0\\.00000000 +0\\.\\d{11} "))) << rec[0];
    }
  }
  // The largest value accepted is the largest: a little more is refused.
  auto k = keys();
  k["REV_PER"] = std::to_string(largest * 1.0001);
  EXPECT_EQ(run(k), 1);
  EXPECT_NE(output().find("REV_PER"), std::string::npos) << output();
}

// A backward and a forward run from one start (Ceres with Newton-Euler, Hidalgo with the
// Sun's relativistic term): in both, DSIGMA plus the first epoch's mean motion times the
// time since the start (negative backwards) is the mean anomaly of the integrated state,
// and DSIGMA varies slowly, the same way in both directions.  The start year is 0, not -0.
TEST_F(NbodixTest, DsigmaIsTheSameSlowAngleBackwardsAsForwards) {
  const struct {
    const char* body;
    const char* equations;
    const char* revPer;
    const char* ecc;
    const char* incl;
  } bodies[] = {{"Ceres", "NEWTON-EULER", "0.3878", "0.0785", "10.59"},
                {"Hidalgo", "NEWTON-EULER+SUN", "1.161", "0.661", "42.5"}};
  for (const auto& b : bodies) {
    std::vector<std::vector<double>> dsigma(2);
    for (int back = 0; back < 2; ++back) {
      SCOPED_TRACE(std::string(b.body) + (back ? " backwards" : " forwards"));
      auto k = keys();
      k["NEWTON_RELATIV"] = b.equations;
      k["REV_PER"] = b.revPer;
      k["ECCENTRICITY"] = b.ecc;
      k["INCLINATION"] = b.incl;
      k["INITIAL_STEP"] = "1.0";
      k["INT_LENGTH"] = back ? "-3.0" : "3.0";
      std::vector<double> anomaly, epochs;
      tl::nbodixHooks().tabular = [&](double ttab, const double* y, int neq) {
        double a = 0, m = 0;
        axisAndAnomaly(y + 6, y + neq + 6, back == 1, a, m);
        anomaly.push_back(m * kDeg);
        epochs.push_back(ttab);  // internal time: forward also in a backward run
      };
      ASSERT_EQ(run(k), 0) << output();
      const auto rec = records(lines(contents(path("TEST.ELE"))));
      ASSERT_EQ(rec.size(), anomaly.size());
      ASSERT_GT(rec.size(), 100u);
      EXPECT_EQ(rec[0].substr(0, 20), "          0.00000000");
      const double n0 = std::sqrt(tl::NBODIX_K2 / std::pow(fields(rec[0])[1], 3)) * kDeg;  // degrees/day
      for (std::size_t i = 0; i < rec.size(); ++i) {
        const auto f = fields(rec[i]);
        const double t = (back ? -1.0 : 1.0) * (epochs[i] - epochs[0]);  // days since the start
        EXPECT_EQ(f[0] < 0, back == 1 && i > 0) << rec[i];
        EXPECT_NEAR(f[0] * 365.25, t, 5e-6) << rec[i];
        EXPECT_NEAR(wrapDeg(f[6] + n0 * t - anomaly[i]), 0.0, 2e-6) << rec[i];
        dsigma[back].push_back(f[6]);
      }
    }
    // Three years change DSIGMA by a degree at most (the perturbations), backwards as
    // forwards (without the sign of t it would run away by the mean motion, degrees in
    // ten days), and the two runs start from the same value.
    EXPECT_NEAR(dsigma[1][0], dsigma[0][0], 1e-6) << b.body;
    for (int back = 0; back < 2; ++back)
      for (double d : dsigma[back]) EXPECT_LT(std::fabs(d - dsigma[back][0]), 2.0) << b.body << " " << back;
  }
}

// Newtonian planets keep their energy to the last bit at many epochs: every sampled
// epoch after the first (the reference) has its record all the same.
TEST_F(NbodixTest, InvariantsRecordedAtEverySampledEpoch) {
  auto k = keys();
  bodies(k, {"MERCURY", "VENUS", "EARTH", "MARS", "JUPITER", "SATURN", "URANUS", "NEPTUN", "PLUTO"}, -1);
  k["NEWTON_RELATIV"] = "NEWTON-EULER";
  k["INT_LENGTH"] = "20.0";
  k["COLLOC_MULTI"] = "COLLOCATION";
  k["INITIAL_STEP"] = "1.1";
  for (const char* samp : {"1", "7"}) {
    SCOPED_TRACE(std::string("SAMP_INVAR ") + samp);
    k["SAMP_INVAR"] = samp;
    long epochs = 0;
    tl::nbodixHooks().tabular = [&](double, const double*, int) { ++epochs; };
    ASSERT_EQ(run(k), 0) << output();
    const auto rec = records(lines(contents(path("INVARP"))));
    const long sampled = (epochs + std::atol(samp) - 1) / std::atol(samp);
    EXPECT_GE(epochs, 731);
    EXPECT_EQ(static_cast<long>(rec.size()), sampled - 1);
    const double step = 10.0 * std::atol(samp) / 365.25;
    int unchanged = 0;
    for (std::size_t i = 0; i < rec.size(); ++i) {
      const auto f = fields(rec[i]);
      ASSERT_EQ(f.size(), 7u) << rec[i];
      EXPECT_NEAR(f[0], step * (i + 1), 5e-9) << rec[i];
      unchanged += f[4] == 0.0;
    }
    // (Collocation at 1.1 days keeps the energy to the last bit at some of them.)
    if (std::string(samp) == "1") {
      EXPECT_GT(unchanged, 0);
      EXPECT_TRUE(tltest::pageQuotes("examples/root/HLP/NBODIX.HLP",
                                     tltest::quote("20 years at 10 days with SAMP_INVAR 1 give %zu records", rec.size())));
    }
  }
}

// An element file that a run does not write (NREV_ -1) is emptied to a line saying
// why, also when an earlier run wrote it.
TEST_F(NbodixTest, ElementFileNotWrittenSaysWhy) {
  auto k = keys();
  ASSERT_EQ(run(k), 0) << output();
  ASSERT_GT(lines(contents(path("SATURN.ELE"))).size(), 30u);
  k["NREV_SATURN"] = "-1";
  ASSERT_EQ(run(k), 0) << output();
  EXPECT_EQ(contents(path("SATURN.ELE")), " NO ELEMENTS WRITTEN IN THIS RUN (NREV_SATURN -1)\n");
  EXPECT_GT(lines(contents(path("JUPITR.ELE"))).size(), 30u);
}

// The element file of every body a run integrates is demanded alike, whatever its
// NREV_ (-1 writes the line that says it holds no elements): a missing keyword is
// refused naming it before any result is touched, never an internal error; the body
// alone, then beside Jupiter.
TEST_F(NbodixTest, EveryBodysElementFileKeywordIsDemanded) {
  for (const tl::NbodixBody& body : tl::NBODIX_BODIES) {
    if (*body.suffix == '\0') continue;  // the Sun: integrated only with RELATIVISTIC, without a file
    const std::string sfx = body.suffix, name = body.name;
    for (const bool withJupiter : {false, true}) {
      auto base = keys();
      bodies(base, withJupiter && sfx != "JUPITER" ? std::vector<std::string>{"JUPITER", sfx} : std::vector<std::string>{sfx});
      base["INT_LENGTH"] = "0.1";
      base["SPC_EFFECT"] = "0";
      base["INC_VAR"] = "0";
      for (const char* nrev : {"-1", "0", "3"}) {
        const std::string what = name + " NREV_" + sfx + " " + nrev + (withJupiter ? " with JUPITR" : "");
        auto k = base;
        k["NREV_" + sfx] = nrev;
        // Named: written, with NREV_ -1 the one line.
        std::ofstream(path(name + ".ELE")) << "AN EARLIER RUN'S ELEMENTS\n";
        ASSERT_EQ(run(k), 0) << what << "\n" << output();
        const std::string file = contents(path(name + ".ELE"));
        if (std::string(nrev) == "-1")
          EXPECT_EQ(file, " NO ELEMENTS WRITTEN IN THIS RUN (NREV_" + sfx + " -1)\n") << what;
        else
          EXPECT_EQ(file.find("AN EARLIER RUN"), std::string::npos) << what;
        // Missing: refused, naming it, the earlier file kept.
        k.erase(name);
        std::ofstream(path(name + ".ELE")) << "AN EARLIER RUN'S ELEMENTS\n";
        EXPECT_EQ(run(k), 1) << what;
        const std::string out = output();
        EXPECT_NE(out.find(" *** SR CKKEYS: KEYWORD MISSING IN THE INPUT FILE\n                KEYWORD   : " + name + "\n"),
                  std::string::npos)
            << what << "\n" << out;
        EXPECT_EQ(out.find("INTERNAL ERROR"), std::string::npos) << what << "\n" << out;
        EXPECT_EQ(contents(path(name + ".ELE")), "AN EARLIER RUN'S ELEMENTS\n") << what;
      }
    }
  }
}

// The summary names the equations integrated, and the advice of a missing ephemeris
// fits the equations: RELATIVISTIC takes no mean elements.
TEST_F(NbodixTest, SummaryNamesTheEquationsUsed) {
  const struct {
    const char* value;
    const char* line;
  } rows[] = {{"NEWTON-EULER", " NEWTON-EULER EQUATIONS USED\n"},
              {"NEWTON-EULER+SUN", " NEWTON-EULER EQUATIONS WITH THE SUN'S RELATIVISTIC TERM USED\n"}};
  for (const auto& r : rows) {
    auto k = keys();
    k["NEWTON_RELATIV"] = r.value;
    ASSERT_EQ(run(k), 0) << output();
    EXPECT_NE(output().find(r.line), std::string::npos) << r.value << "\n" << output();
    EXPECT_EQ(output().find("RELATIVISTIC FORMULATION"), std::string::npos) << r.value;
  }
  auto k = keys();
  k["NEWTON_RELATIV"] = "RELATIVISTIC";
  k["INC_VAR"] = "0";
  k["INI_DE_200"] = "1";
  k["JPLEPH"] = "${D}/NONE.EPH";
  ASSERT_EQ(run(k), 1);
  EXPECT_NE(output().find("THE JPL EPHEMERIS (KEYWORD JPLEPH) IS MISSING OR EMPTY"), std::string::npos) << output();
  EXPECT_NE(output().find("CHOOSE NEWTON-EULER FOR MEAN ELEMENTS"), std::string::npos) << output();
  EXPECT_EQ(output().find("UNTICK"), std::string::npos) << output();
}

// The summary shows each step with the digits it was given: INITIAL_STEP 0.02 is not
// "0.0", 0.005336 not "0.005" (the initial step with at least one decimal, the smallest,
// largest and mean steps with at least three, as the program output always showed them).
TEST_F(NbodixTest, SummaryShowsTheStepsWithTheirDigits) {
  const struct {
    const char* step;
    const char* initial;
    const char* others;
  } rows[] = {{"0.02", "      0.02", "     0.020"}, {"0.25", "      0.25", "     0.250"},
              {"1.1", "       1.1", "     1.100"}, {"0.005336", "  0.005336", "  0.005336"},
              {"5", "       5.0", "     5.000"}};
  for (const auto& r : rows) {
    auto k = keys();
    k["INT_LENGTH"] = "0.05";
    k["INITIAL_STEP"] = r.step;
    ASSERT_EQ(run(k), 0) << r.step << "\n" << output();
    const std::string out = output();
    EXPECT_NE(out.find(std::string(" INITIAL STEPSIZE:   ") + r.initial + " DAYS\n"), std::string::npos) << r.step << "\n" << out;
    for (const char* line : {" MINIMUM STEPSIZE:", " MAXIMUM STEPSIZE:", " MEAN STEPSIZE   :"})
      EXPECT_NE(out.find(std::string(line) + r.others + " DAYS\n"), std::string::npos) << r.step << " " << line << "\n" << out;
  }
}

}  // namespace
