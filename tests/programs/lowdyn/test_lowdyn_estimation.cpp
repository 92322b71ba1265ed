// LOWDYN's estimation on the example day of Sentinel-3A (GEN/S3A.SP3, 289 positions
// 5 minutes apart) as users change it: one bad position of 10 m to 300 km at the
// start, in the middle and at the end, or the 12:00 position labelled 12:01, with
// and without screening; the convergence statement with a gravity coefficient set
// free in the last iteration only and on eccentric orbits (e = 0.96, Molniya) written
// by the ephemeris mode and fitted to themselves at the data's level; and parameters
// that the normal equations do not determine (accelerometer offsets and scale
// factors together, an accelerometer file without records, a drag scale beside
// pulses every 10 minutes), which are named, never listed with a sigma of 0.
//
// Each case prints its exit status, the RMS of the listing and how many positions
// were rejected.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "lowdyn.h"
#include "lowdynrun.h"
#include "quoted.h"
#include "testdata.h"

using namespace tl;

namespace {

using ldytest::linesOf;
using ldytest::numbers;

class LowdynEstimation : public LowdynRunTest {
 protected:
  // The RMS of the arc's line " SAT ... RMS=" (NaN when missing).
  double listedRms() const {
    const auto at = listing.rfind(" RMS=");
    return at == std::string::npos ? std::nan("") : std::atof(listing.c_str() + at + 5);
  }
  // Observations the screening rejected in the last iteration (-1: no screening line).
  int rejected() const {
    const std::string key = "SCREENING (SCREEN_OBS 1):";
    const auto at = listing.rfind(key);
    return at == std::string::npos ? -1 : std::atoi(listing.substr(at + key.size(), 6).c_str());
  }
  // Per-coordinate RMS (m) of RESIDU's X/Y/Z residuals, and the rows in ROWS.
  double residuRms(int& rows) const {
    double sum = 0;
    rows = 0;
    for (const std::string& line : linesOf(path("OUT/LOWDYN.RES"))) {
      const std::vector<double> v = numbers(line);
      if (v.size() < 5) continue;
      sum += v[2] * v[2] + v[3] * v[3] + v[4] * v[4];
      ++rows;
    }
    return rows > 0 ? std::sqrt(sum / (3.0 * rows)) : std::nan("");
  }
  // The parameter lines of the listing.
  std::vector<std::string> parameterLines() const {
    std::vector<std::string> out;
    std::istringstream in(listing);
    for (std::string line; std::getline(in, line);)
      if (line.rfind(" PARAMETER = ", 0) == 0) out.push_back(line);
    return out;
  }
  // No parameter is listed with a sigma of 0; every line is either a value with its
  // sigma or a value named as not estimated, with the reason.
  void expectNoZeroSigma() const {
    for (const std::string& line : parameterLines()) {
      EXPECT_EQ(std::string::npos, line.find("+-0.000000D+00")) << line;
      EXPECT_TRUE(line.find(" +-") != std::string::npos || line.find("   NOT ESTIMATED: ") != std::string::npos)
          << line;
    }
  }
};

// --- one bad position --------------------------------------------------------------

struct BadEpoch {
  const char* where;
  int index;      // epoch of the file, 0-based (2 00:10, 144 12:00, 288 last)
  double metres;  // added to X; 0: the epoch is labelled a minute late
};

void PrintTo(const BadEpoch& b, std::ostream* os) {
  *os << b.where << ' ' << (b.metres > 0 ? std::to_string(static_cast<long>(b.metres)) + " m" : "12:01");
}

std::vector<BadEpoch> badEpochs() {
  std::vector<BadEpoch> v;
#ifdef TL_SANITIZED_BUILD
  // Under the sanitizers a day at degree 70 takes minutes: one case.
  v = {{"middle", 144, 1e5}};
#else
  // The first two positions, through which the first iteration's orbit starts, are
  // checked before it with the start of the arc; the screening acts inside the
  // iterations, from the third position (00:10) on.
  for (const auto& [where, index] : {std::pair<const char*, int>{"start", 2}, {"middle", 144}, {"end", 288}})
    for (const double m : {10.0, 1e4, 3e4, 1e5, 3e5}) v.push_back({where, index, m});
  v.push_back({"middle", 144, 0.0});
#endif
  return v;
}

class LowdynBadEpoch : public LowdynEstimation, public ::testing::WithParamInterface<BadEpoch> {
 protected:
  // The example's precise orbit file with the bad epoch, as BAD.SP3.
  void writeBadFile(const BadEpoch& b) {
    std::ifstream in(tltest::sourceDir() + "/examples/root/GEN/S3A.SP3");
    std::ofstream out(path("BAD.SP3"));
    int epoch = -1;
    bool next = false;
    for (std::string line; std::getline(in, line);) {
      if (line.rfind("*  ", 0) == 0) {
        ++epoch;
        if (epoch == b.index && b.metres == 0) {
          ASSERT_EQ("*  2018 12 25 12  0", line.substr(0, 19));
          line.replace(17, 2, " 1");
        }
        next = epoch == b.index && b.metres > 0;
      } else if (next && line.rfind("PL", 0) == 0) {
        char x[16];
        std::snprintf(x, sizeof x, "%14.6f", std::atof(line.substr(4, 14).c_str()) + b.metres / 1000.0);
        line.replace(4, 14, x);
        next = false;
      }
      out << line << '\n';
    }
    ASSERT_EQ(288, epoch);
  }
};

// With SCREEN_OBS 1 the bad position goes, alone, and the fit is the example's own
// (0.08 m per coordinate); without it the run ends naming the position (PREFIL, the
// file, the epoch) or fits with an RMS that shows it (its residual in RESIDU).  The
// screening starts after the example's two iterations (SCREEN_OBS_AFTER 2), whose
// orbit the bad position has pulled away: the screened runs take six iterations, so
// that four are free of it (with two, see below).
TEST_P(LowdynBadEpoch, GoesAloneWithScreening) {
#ifdef TL_SANITIZED_BUILD
  GTEST_SKIP() << "a day at degree 70 takes too long under the sanitizers";
#endif
  const BadEpoch& b = GetParam();
  writeBadFile(b);
  if (HasFatalFailure()) return;
  for (const bool screen : {true, false}) {
    SCOPED_TRACE(screen ? "SCREEN_OBS 1" : "SCREEN_OBS 0");
    const int rc = runExample({{"PREFIL 1  \"${TL}/GEN/S3A.SP3\"", "PREFIL 1  \"" + path("BAD.SP3") + "\""},
                               {"SCREEN_OBS 1  \"0\"", std::string("SCREEN_OBS 1  \"") + (screen ? "1" : "0") + "\""},
                               {"NUM_ITER_ODET 1  \"4\"", std::string("NUM_ITER_ODET 1  \"") + (screen ? "6" : "4") + "\""}});
    if (rc == -1) GTEST_SKIP() << "no pole or DE200 file";
    // Positions rejected before the first iteration, as no Earth orbit can meet them.
    int before = 0;
    for (std::size_t at = 0; (at = messages.find("POSITION NO EARTH ORBIT CAN MEET, REJECTED", at)) != std::string::npos;
         ++at)
      ++before;
    int rows = 0;
    const double res = rc == 0 ? residuRms(rows) : std::nan("");
    std::printf("%-6s %9.0f m  SCREEN_OBS %d: exit %d  RMS %.3f m  RESIDU %.3f m (%d rows)  rejected %d + %d\n",
                b.where, b.metres, screen ? 1 : 0, rc, listedRms(), res, rows, before, rejected());
    if (screen) {
      ASSERT_EQ(0, rc) << messages;
      EXPECT_EQ(1, before + rejected()) << listing << messages;
      EXPECT_EQ(288, rows);
      EXPECT_NEAR(0.08, listedRms(), 0.006) << listing;
      EXPECT_NEAR(0.08, res, 0.01);
      EXPECT_EQ(std::string::npos, messages.find("NOT CONVERGED")) << messages;
      EXPECT_EQ(std::string::npos, messages.find("MORE THAN")) << messages;
    } else if (rc != 0) {
      for (const std::string& text : {std::string("PREFIL"), path("BAD.SP3")})
        EXPECT_NE(std::string::npos, messages.find(text)) << text << '\n' << messages;
    } else {
      // The outlier is in the fit and in its RMS: its residual is in RESIDU.
      EXPECT_EQ(-1, rejected());
      EXPECT_EQ(289, rows);
      EXPECT_GT(res, 0.08 + 0.2 * b.metres / std::sqrt(867.0) * (b.metres > 0 ? 1.0 : 0.0));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(ExampleDay, LowdynBadEpoch, ::testing::ValuesIn(badEpochs()));

// The example's four iterations with the screening after two: 100 km in the middle
// goes alone, and the two iterations without it do not bring the orbit back to the
// data; the run says so (RESIDU holds the residuals before the last correction).
TEST_F(LowdynBadEpoch, TwoIterationsAfterTheScreeningSayTheyHaveNotConverged) {
#ifdef TL_SANITIZED_BUILD
  GTEST_SKIP() << "covered by the table above";
#endif
  writeBadFile({"middle", 144, 1e5});
  if (HasFatalFailure()) return;
  const int rc = runExample({{"PREFIL 1  \"${TL}/GEN/S3A.SP3\"", "PREFIL 1  \"" + path("BAD.SP3") + "\""},
                             {"SCREEN_OBS 1  \"0\"", "SCREEN_OBS 1  \"1\""}});
  if (rc == -1) GTEST_SKIP() << "no pole or DE200 file";
  ASSERT_EQ(0, rc) << messages;
  int rows = 0;
  const double res = residuRms(rows);
  std::printf("100 km in the middle, 4 iterations: RMS %.3f m, RESIDU %.3f m, rejected %d\n", listedRms(), res,
              rejected());
  EXPECT_EQ(1, rejected());
  EXPECT_GT(res, 0.2);
  EXPECT_NE(std::string::npos, messages.find("HAS NOT CONVERGED IN  4 ITERATIONS")) << messages;
}

// The example as shipped with screening: nothing rejected, the example's fit.
TEST_F(LowdynEstimation, ScreeningKeepsTheExampleDay) {
#ifdef TL_SANITIZED_BUILD
  GTEST_SKIP() << "a day at degree 70 takes too long under the sanitizers";
#endif
  const int rc = runExample({{"SCREEN_OBS 1  \"0\"", "SCREEN_OBS 1  \"1\""}});
  if (rc == -1) GTEST_SKIP() << "no pole or DE200 file";
  ASSERT_EQ(0, rc) << messages;
  EXPECT_EQ(0, rejected()) << listing;
  EXPECT_NE(std::string::npos, listing.find("RMS=   0.08 M")) << listing;
  EXPECT_EQ(std::string::npos, messages.find("SCREENING REJECTED")) << messages;
}

// --- the convergence statement ----------------------------------------------------

// C20 estimated (held in every iteration but the last): the last correction takes it
// up with the elements and changes the fit at the data epochs by next to nothing;
// no warning at 4, 6 or 10 iterations, and RESIDU agrees with the listed RMS.
TEST_F(LowdynEstimation, CoefficientFreeInTheLastIterationIsNoNonConvergence) {
#ifdef TL_SANITIZED_BUILD
  GTEST_SKIP() << "days at degree 70 take too long under the sanitizers";
#endif
  for (const int niter : {4, 6, 10}) {
    SCOPED_TRACE(niter);
    const int rc = runExample({{"POT_EST 1  \"0\"", "POT_EST 1  \"1\""},
                               {"POT_IND 1  \"0\"", "POT_IND 1  \"1\""},
                               {"NUM_ITER_ODET 1  \"4\"", "NUM_ITER_ODET 1  \"" + std::to_string(niter) + "\""}});
    if (rc == -1) GTEST_SKIP() << "no pole or DE200 file";
    ASSERT_EQ(0, rc) << messages;
    int rows = 0;
    const double res = residuRms(rows);
    std::printf("C20, %d iterations: RMS %.4f m, RESIDU %.4f m\n", niter, listedRms(), res);
    EXPECT_EQ(std::string::npos, messages.find("NOT CONVERGED")) << messages;
    EXPECT_NEAR(listedRms(), res, 0.006);
  }
}

// --- parameters the normal equations drop -------------------------------------------

// Offsets and scale factors of the shipped readings (a constant bias: the two cannot
// be told apart), and a file with its header and no record: the parameters dropped are
// named with the reason, never listed with a sigma of 0.
TEST_F(LowdynEstimation, DroppedAccelerometerParametersAreNamed) {
#ifdef TL_SANITIZED_BUILD
  GTEST_SKIP() << "a day at degree 70 takes too long under the sanitizers";
#endif
  const std::string acc = tltest::readFile(tltest::sourceDir() + "/examples/root/GEN/S3A.ACC");
  std::string header;
  {
    std::istringstream in(acc);
    std::string line;
    for (int k = 0; k < 4 && std::getline(in, line); ++k) header += line + "\n";
  }
  file("EMPTY.ACC", header);
  const std::vector<std::pair<std::string, std::string>> base = {{"NGR_ACC 1  \"0\"", "NGR_ACC 1  \"1\""},
                                                                  {"OFF_ACC 1  \"0\"", "OFF_ACC 1  \"1\""},
                                                                  {"SCL_ACC 1  \"0\"", "SCL_ACC 1  \"1\""}};
  for (const bool empty : {false, true}) {
    SCOPED_TRACE(empty ? "file without records" : "shipped readings");
    auto changes = base;
    if (empty) {
      changes.push_back({"MISCFIL 1  \"${TL}/GEN/S3A.ACC\"", "MISCFIL 1  \"" + path("EMPTY.ACC") + "\""});
      changes.push_back({"NUM_ITER_ODET 1  \"4\"", "NUM_ITER_ODET 1  \"2\""});
    }
    const int rc = runExample(changes);
    if (rc == -1) GTEST_SKIP() << "no pole or DE200 file";
    ASSERT_EQ(0, rc) << messages;
    std::printf("accelerometer (%s): RMS %.3f m\n", empty ? "no records" : "shipped", listedRms());
    int named = 0;
    for (const std::string& line : parameterLines()) {
      std::printf("  %s\n", line.c_str());
      named += line.find("   NOT ESTIMATED: ") != std::string::npos;
    }
    expectNoZeroSigma();
    if (empty) {
      // No reading: no observation depends on any of the six.
      EXPECT_EQ(6, named) << listing;
      EXPECT_NE(std::string::npos, listing.find("NOT ESTIMATED: NO OBSERVATION DEPENDS ON IT")) << listing;
    } else if (messages.find("MATRIX REGULARIZED") != std::string::npos) {
      EXPECT_GT(named, 0) << listing;
    }
  }
}

// A drag scale beside pulses every 10 minutes in R, S and W, the along-track ones
// with an a-priori sigma of 1 mm/s: listed with its sigma or named as not estimated.
TEST_F(LowdynEstimation, DragScaleBesidePulsesIsNeverZeroSigma) {
#ifdef TL_SANITIZED_BUILD
  GTEST_SKIP() << "six iterations with 400 pulses take too long under the sanitizers";
#endif
  const int rc = runExample({{"STOPUL 1  \"0\"", "STOPUL 1  \"1\""},
                             {"GAP_STOCH_R 1  \"20\"", "GAP_STOCH_R 1  \"10\""},
                             {"GAP_STOCH_S 1  \"20\"", "GAP_STOCH_S 1  \"10\""},
                             {"GAP_STOCH_W 1  \"20\"", "GAP_STOCH_W 1  \"10\""},
                             {"NUM_ITER_ODET 1  \"4\"", "NUM_ITER_ODET 1  \"6\""},
                             {"RMS_STOCH_S 1  \"1.0D-3\"", "RMS_STOCH_S 1  \"1\""}});
  if (rc == -1) GTEST_SKIP() << "no pole or DE200 file";
  ASSERT_EQ(0, rc) << messages;
  std::printf("pulses every 10 minutes: RMS %.3f m\n", listedRms());
  for (const std::string& line : parameterLines()) std::printf("  %s\n", line.c_str());
  EXPECT_NE(std::string::npos, listing.find(" PARAMETER = AD  VALUE =")) << listing;
  expectNoZeroSigma();
}

}  // namespace

namespace {

// Eccentric orbits written by the ephemeris mode in the central field and fitted to
// themselves in 1 to 4 iterations: 10 days of a = 200,000 km, e = 0.96 every 30 minutes
// (perigee 1,600 km above the Earth, passed within minutes between two positions, the
// arc starting at apogee) and 2 days of a Molniya orbit (a = 26,560 km, e = 0.74,
// perigee 530 km high) every 15 minutes from its perigee.  The ephemeris is written with
// EOP_PA CORRECT, in the Earth-fixed frame of the pole file, in which orbit
// determination reads every precise orbit file (with EOP_PA NONE it lacks the pole,
// 0.35" in March 2016, and the fit of the first orbit stays at 250 m whatever the
// iterations).  From the second iteration on the fit is at the level of the file's
// last digit (1 mm).  What the N-th iteration's correction changed at the data epochs
// is the difference of the RESIDU files of N and N + 1 iterations (the residuals before
// the N-th and before the (N+1)-th correction): the warning, when given, states it; no
// warning means it is within twice the larger of the fit's RMS and the data's last
// digit.
struct EccentricOrbit {
  const char* name;
  const char* semiMajorKm;
  const char* eccentricity;
  const char* perigee;         // argument of perigee (degrees)
  const char* perigeePassing;  // time of perigee passage minus the start (s)
  double days, minutes;        // the arc and the spacing of its positions
  const char* help;            // how the LOWDYN help names the orbit
};
void PrintTo(const EccentricOrbit& o, std::ostream* os) { *os << o.name; }

class LowdynEccentric : public LowdynRunTest, public ::testing::WithParamInterface<EccentricOrbit> {
 protected:
  std::vector<std::vector<double>> residuals() const {
    std::vector<std::vector<double>> rows;
    for (const std::string& line : linesOf(path("RESIDU.RES"))) {
      const std::vector<double> v = numbers(line);
      if (v.size() >= 5) rows.push_back({v[2], v[3], v[4]});
    }
    return rows;
  }
  // RMS per coordinate of ROWS (m).
  static double rmsOf(const std::vector<std::vector<double>>& rows) {
    double sum = 0;
    for (const auto& r : rows) sum += r[0] * r[0] + r[1] * r[1] + r[2] * r[2];
    return rows.empty() ? std::nan("") : std::sqrt(sum / (3.0 * rows.size()));
  }
};
INSTANTIATE_TEST_SUITE_P(
    Orbits, LowdynEccentric,
    ::testing::Values(EccentricOrbit{"a 200000 km, e 0.96", "200000", "0.96", "30", "-445000", 10.0, 30.0,
                                     "10 days of a = 200000 km, e = 0.96 every 30 minutes"},
                      EccentricOrbit{"Molniya", "26560", "0.74", "270", "100", 2.0, 15.0,
                                     "2 days of a Molniya orbit (a = 26560 km, e = 0.74) every 15 minutes"}));

TEST_P(LowdynEccentric, FitsItselfAndStatesConvergenceTruly) {
  const EccentricOrbit& orbit = GetParam();
  centralField(orbit.days);
  if (IsSkipped()) return;
  for (const auto& [k, v] : std::vector<std::pair<std::string, std::string>>{
           {"SEMI_MAJOR", orbit.semiMajorKm}, {"ECCENTRICITY", orbit.eccentricity}, {"INCLINATION", "63.4"},
           {"PERIHELION", orbit.perigee}, {"PERIHELION_PASSING", orbit.perigeePassing}, {"EOP_PA", "CORRECT"},
           {"TAB_INT", std::to_string(orbit.minutes)}, {"SAMP_TAB", "1"}, {"EPHFILE", "OBS.SP3"},
           {"SATTYP", "GPS/GLONASS"}, {"INITIAL_STEP", "300"}})
    keys[k] = {v};
  // The ephemeris keywords; OBS.SP3 written with the EOP_PA code EOP.
  const auto ephemeris = keys;
  auto writeEphemeris = [&](const char* eop) {
    resetModels();
    CONSTS.reset();
    keys = ephemeris;
    keys["EOP_PA"] = {eop};
    writeInput();
    ASSERT_EQ(0, run(LOWDYN)) << out();
  };
  // The fit in NITER iterations; the listing.
  auto fitItself = [&](int niter, std::string& listing) {
    resetModels();
    CONSTS.reset();
    fitCentralField(orbit.days, niter);
    keys["SATTYP"] = {"GPS/GLONASS"};
    keys["INITIAL_STEP"] = {"300"};
    keys.erase("TABPOS");
    keys.erase("ELEFIL");
    keys.erase("EPHFILE");
    writeInput();
    const int rc = run(LOWDYN);
    listing = tltest::readFile(path("LOWDYN.OUT"));
    ASSERT_EQ(0, rc) << listing;
  };
  writeEphemeris("CORRECT");
  if (HasFatalFailure()) return;
  std::vector<std::vector<double>> before;
  double stated = 0, rms = 0, level = 0;
  for (const int niter : {1, 2, 3, 4}) {
    SCOPED_TRACE(niter);
    std::string listing;
    fitItself(niter, listing);
    if (HasFatalFailure()) return;
    const std::vector<std::vector<double>> now = residuals();
    ASSERT_EQ(static_cast<std::size_t>(std::lround(orbit.days * 1440.0 / orbit.minutes)) + 1, now.size());
    if (!before.empty()) {
      // What the previous run's last correction changed.
      ASSERT_EQ(before.size(), now.size());
      double sum = 0;
      for (std::size_t k = 0; k < now.size(); ++k)
        for (int c = 0; c < 3; ++c) sum += (now[k][c] - before[k][c]) * (now[k][c] - before[k][c]);
      const double moved = std::sqrt(sum / (3.0 * now.size()));
      std::printf("%s, %d iterations: RMS %.4f m, stated change %.6f m, change at the data epochs %.6f m\n",
                  orbit.name, niter - 1, rms, stated, moved);
      if (stated > 0) {
        EXPECT_GT(stated, 0.5 * moved - 1e-3);
        EXPECT_LT(stated, 2.0 * moved + 1e-3);
      } else {
        EXPECT_LE(moved, 2.0 * std::max(rms, 0.001) + 1e-3);
      }
    }
    const auto at = listing.find("THE LAST CORRECTION MOVES THE ORBIT BY");
    stated = at == std::string::npos ? 0.0 : std::atof(listing.substr(at + 38, 16).c_str());
    rms = std::atof(listing.c_str() + listing.rfind(" RMS=") + 5);
    // The residuals before the last correction: from the second iteration on, those
    // of the data's last digit.
    level = rmsOf(now);
    std::printf("%s, %d iterations: RESIDU %.5f m per coordinate over %zu positions\n", orbit.name, niter, level,
                now.size());
    if (niter >= 2) {
      EXPECT_LE(level, 0.001) << listing;
      EXPECT_LE(rms, 0.001) << listing;
    }
    before = now;
  }
  // The same ephemeris written with EOP_PA NONE: the file says that its frame lacks the
  // pole, and the fit keeps what the pole moves.
  writeEphemeris("NONE");
  if (HasFatalFailure()) return;
  EXPECT_NE(std::string::npos, tltest::readFile(path("OBS.SP3")).find("\n/* EOP_PA NONE: NO POLE, UT1-UTC OR GPS-UTC"));
  std::string listing;
  fitItself(4, listing);
  if (HasFatalFailure()) return;
  const double none = rmsOf(residuals());
  std::printf("%s, written with EOP_PA NONE, 4 iterations: RESIDU %.3f m per coordinate\n", orbit.name, none);
  EXPECT_GT(none, 1000 * level);
#ifndef TL_SANITIZED_BUILD
  EXPECT_TRUE(tltest::pageQuotes("examples/root/HLP/LOWDYN.HLP",
                                 tltest::quote("%s fit themselves within %.1f mm per coordinate written with CORRECT, "
                                               "%.1f m with NONE",
                                               orbit.help, level * 1e3, none)));
#endif
}

}  // namespace
