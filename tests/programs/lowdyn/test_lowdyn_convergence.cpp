// LOWDYN's fits from directions whose a-priori orbit lies far from the observations:
// directions made here of a two-body orbit (the central field, the truth solved from
// Kepler's equation in the test, inertial frame GCRS) from ILRS stations turned with
// ERFA and the IERS finals' pole and UT1 (erfadirections.h), light time iterated,
// 1" of noise; LOWDYN fits them in the central field from the truth's elements with
// the semi-major axis 10 km to 1000 km off at the first direction.  A fit that
// converges lists an orbit within its sigmas of the truth; one still approaching the
// observations is listed with its warning; one that diverges, or whose orbit can no
// longer be computed in an iteration, is no result: the run ends with exit status 1,
// naming the a-priori orbit (ELEAPR), and lists no elements.  Observations that span
// no time are refused naming the arc.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "datetext.h"
#include "lowdynrun.h"
#ifdef TL_HAVE_ERFA
#include "erfadirections.h"
#endif
#include "testdata.h"

using namespace tl;

#ifndef TL_HAVE_ERFA
TEST(LowdynConvergence, NeedsErfa) { GTEST_SKIP() << "ERFA (liberfa-dev) absent"; }
#else
namespace {

using namespace erfadir;

// What a fit comes to.
enum class Outcome {
  Converges,   // exit 0, no word of convergence, the orbit within its sigmas of the truth
  Approaches,  // exit 0, " ### ... HAS NOT CONVERGED", the orbit listed
  Diverges,    // exit 1, " *** ... HAS NOT CONVERGED IN ... ITERATIONS: THE FIT DIVERGES", no orbit listed
  OrbitLost    // exit 1, " *** ... HAS NOT CONVERGED: " an orbit that cannot be computed, no orbit listed
};

struct FitCase {
  const char* name;
  double a, e, incl, node, per;  // truth (m, degrees); the perigee passage at the first direction
  bool overStation;              // the perigee turned to lie over the first station at the first direction
  double da;                     // a-priori semi-major axis minus the truth's (m)
  std::vector<int> stations;     // of STATIONS
  double hours, step;            // span of the directions, seconds between them
  int iterations;                // NUM_ITER_ODET
  Outcome outcome;
  const char* says = nullptr;    // a line of the messages (Diverges, OrbitLost)
  double limit = 0;              // m: the largest distance of a converged orbit from the truth
  const char* open = nullptr;    // the line of an element the data leave open, or null
  const char* reason = nullptr;  // what it says instead of a sigma
};

const std::vector<int> SIX = {0, 1, 2, 3, 4, 5};

const FitCase CASES[] = {
    // A low orbit 10 km off over a day from six stations: one geometry diverges, one
    // converges, one still approaches the observations after six iterations.
    {"LeoTenKmDiverges", 7000000.0, 0.01, 98.0, 0.0, 180.0, false, 10000.0, SIX, 24.0, 55.0, 6, Outcome::Diverges,
     "THE A-PRIORI ORBIT DOES NOT APPROACH THE OBSERVATIONS (KEYWORD ELEAPR)"},
    {"LeoTenKmConverges", 7000000.0, 0.01, 98.0, 0.0, 90.0, false, 10000.0, SIX, 24.0, 55.0, 6, Outcome::Converges,
     nullptr, 20.0},
    {"LeoTenKmApproaches", 7000000.0, 0.01, 98.0, 270.0, 0.0, false, 10000.0, SIX, 24.0, 55.0, 6,
     Outcome::Approaches},
    // A near-circular low orbit 100 km off: the iterations stay a radian from the
    // directions, or carry the orbit into the Earth or out of any ellipse.
    {"LeoNearCircularDiverges", 7000000.0, 0.0005, 98.0, 135.0, 180.0, false, 100000.0, SIX, 24.0, 55.0, 6,
     Outcome::Diverges, "THE A-PRIORI ORBIT DOES NOT APPROACH THE OBSERVATIONS (KEYWORD ELEAPR)"},
    {"LeoNearCircularFalls", 7000000.0, 0.0005, 98.0, 0.0, 90.0, false, 100000.0, SIX, 24.0, 55.0, 6,
     Outcome::OrbitLost, "THE ORBIT OF ITERATION  2 CANNOT BE INTEGRATED"},
    {"LeoNearCircularNoEllipse", 7000000.0, 0.0005, 98.0, 0.0, 180.0, false, 100000.0, SIX, 24.0, 55.0, 6,
     Outcome::OrbitLost, "THE CORRECTION OF ITERATION  2 LEAVES NO ELLIPSE"},
    // Navigation and geostationary orbits converge from 1000 km off; a geostationary
    // one seen from one station, an equatorial one named as having no node.
    {"MeoThousandKm", 26560000.0, 0.01, 55.0, 120.0, 30.0, false, 1000000.0, SIX, 24.0, 600.0, 6, Outcome::Converges,
     nullptr, 100.0},
    {"GeoOneStationThousandKm", 42164000.0, 0.0003, 0.05, 40.0, 0.0, true, 1000000.0, {0}, 24.0, 600.0, 8,
     Outcome::Converges, nullptr, 300.0},
    {"GeoEquatorialNoNode", 42164000.0, 0.0003, 0.0, 0.0, 0.0, true, 100000.0, {0, 2}, 24.0, 600.0, 8,
     Outcome::Converges, nullptr, 300.0, " R.A. OF NODE     =",
     "NOT DETERMINED: NO NODE, INCLINATION NOT DISTINGUISHABLE FROM 0 OR 180 DEG"},
};

void PrintTo(const FitCase& c, std::ostream* os) { *os << c.name; }

class LowdynConvergence : public LowdynRunTest, public ::testing::WithParamInterface<FitCase> {
 protected:
  Eop eop;
  static constexpr double kStartUtc = 58477.0 + 3600.0 / 86400.0;  // 2018-12-25 1h UTC
  static constexpr double kT0 = kStartUtc + 18.0 / 86400.0;        // the same in GPS time

  void SetUp() override {
    LowdynRunTest::SetUp();
    const std::string finals = tltest::sharedDataFile("eop/finals_excerpt_s3a_ssas3a20_and_nga20342.txt");
    if (finals.empty()) GTEST_SKIP() << "no shared data (eop/finals_excerpt_s3a_ssas3a20_and_nga20342.txt)";
    if (!std::filesystem::exists(TL_MODELS_DATA_DIR "/pole.dat")) GTEST_SKIP() << "no pole file (tools/make-test-data.sh)";
    std::filesystem::copy_file(TL_MODELS_DATA_DIR "/pole.dat", path("pole.dat"));
    eop = readFinals(finals);
  }

  // The truth of C: its perigee over the first station at the first direction when asked.
  Kepler truthOf(const FitCase& c) const {
    Kepler k{c.a, c.e, c.incl, c.node, c.per, kT0};
    if (c.overStation) {
      double sta[3];
      toInertial(eop, kT0, STATIONS[c.stations.front()].x, sta);
      k.per = std::atan2(sta[1], sta[0]) * 180.0 / M_PI - c.node;
    }
    return k;
  }

  // The stations of C.
  static std::vector<Station> stationsOf(const FitCase& c) {
    std::vector<Station> stations;
    for (int k : c.stations) stations.push_back(STATIONS[k]);
    return stations;
  }

  // The keywords of the fit of C: its stations, the a-priori elements of the truth
  // with C's semi-major axis at the first direction, its iterations.
  void fitKeywords(const FitCase& c, const Kepler& truth) {
    keys = centralFieldKeys(file("STA.CRD", stationFile(stationsOf(c))),
                            file("ELE.APR", eleApr(kT0, {truth.a + c.da, truth.e, truth.incl, truth.node, truth.per, 0.0})),
                            c.iterations);
    // Ten minutes for the navigation and geostationary orbits.
    if (c.a > 1.0e7) keys["INITIAL_STEP"] = {"600"};
    writeInput();
  }

  // The OBSFIL record of the direction from ST to TRUTH at the UTC epoch UTC (MJD)
  // with 1" of noise from GAUSS; "" below 15 degrees of elevation.
  std::string direction(const Station& st, const Kepler& truth, double utc, GaussNoise& gauss) const {
    const double gps = utc + 18.0 / 86400.0;
    double d[3];
    if (!observe(Frame(eop, gps), st.x, [&](double tau, double x[3]) { truth.at(gps - tau / 86400.0, x); }, d))
      return "";
    return obsLine(st.name, "SAT", utc, d, 1.0, gauss);
  }

  // The directions of C from its stations every STEP seconds above 15 degrees, with
  // 1" of noise, into OBS.DAT, and the keywords of their fit; returns their number.
  int directions(const FitCase& c, const Kepler& truth) {
    GaussNoise gauss(98u + static_cast<unsigned>(c.node + c.per));
    std::string obs;
    int count = 0;
    for (int k = 0; k <= static_cast<int>(c.hours * 3600.0 / c.step); ++k)
      for (const Station& st : stationsOf(c)) {
        const std::string r = direction(st, truth, kStartUtc + k * c.step / 86400.0, gauss);
        count += !r.empty();
        obs += r;
      }
    std::ofstream(path("OBS.DAT")) << obs;
    fitKeywords(c, truth);
    return count;
  }
};

TEST_P(LowdynConvergence, TellsTheFitAsItIs) {
  const FitCase& c = GetParam();
  const Kepler truth = truthOf(c);
  const int count = directions(c, truth);
  const int rc = run(LOWDYN);
  const std::string all = tltest::readFile(path("LOWDYN.OUT")), messages = tltest::readFile(path("LOWDYN.ERR"));
  std::printf("%s: %d directions, exit status %d\n", c.name, count, rc);
  const std::string block = orbitBlock(all);
  const std::string headline = c.outcome == Outcome::Diverges ? " *** PGM LOWDYN: ARC   1 OF SATELLITE   1 HAS NOT "
                                                                "CONVERGED IN  " + std::to_string(c.iterations) +
                                                                " ITERATIONS: THE FIT DIVERGES"
                                                              : " *** PGM LOWDYN: ARC   1 OF SATELLITE   1 HAS NOT "
                                                                "CONVERGED: ";
  if (c.outcome == Outcome::Diverges || c.outcome == Outcome::OrbitLost) {
    // No result: exit status 1, the fit named as not converged in the message file
    // and in the program output, with what led there and the a-priori orbit, and no
    // elements listed.
    EXPECT_EQ(1, rc) << messages;
    for (const std::string* text : {&messages, &all}) {
      const std::size_t at = text->find(headline);
      ASSERT_NE(std::string::npos, at) << *text;
      const std::string message = text->substr(at);
      EXPECT_NE(std::string::npos, message.find(c.says)) << message;
      EXPECT_NE(std::string::npos, message.find("ELE.APR")) << message;
      EXPECT_NE(std::string::npos, message.find("NO RESULT IS LISTED")) << message;
    }
    // Named as the fit's, not as an internal step's.
    EXPECT_EQ(std::string::npos, messages.find("XYZELE")) << messages;
    EXPECT_EQ(std::string::npos, messages.find("*** PGM LOWDYN: THE SATELLITE HAS FALLEN")) << messages;
    EXPECT_TRUE(block.empty()) << all;
    std::printf("%s\n", messages.substr(messages.find(headline)).c_str());
    return;
  }
  ASSERT_EQ(0, rc) << messages << all;
  ASSERT_FALSE(block.empty()) << all;
  const char* warning = " ### PGM LOWDYN: ARC   1 OF SATELLITE   1 HAS NOT CONVERGED IN";
  if (c.outcome == Outcome::Approaches) {
    EXPECT_NE(std::string::npos, all.find(warning)) << all;
    EXPECT_NE(std::string::npos, messages.find(warning)) << messages;
    return;
  }
  EXPECT_EQ(std::string::npos, all.find("NOT CONVERGED")) << all;
  EXPECT_EQ(std::string::npos, messages.find("NOT CONVERGED")) << messages;
  // The osculating orbit at its epoch (the first direction, GPS time) within LIMIT of
  // the truth, and its semi-major axis within three sigmas.
  // The sigma of the semi-major axis: after the "+-" of its line.
  const std::size_t pm = block.find("+-", block.find(" SEMIMAJOR AXIS   ="));
  const double tosc = listed(block, " OSCULATION EPOCH ="), a = listed(block, " SEMIMAJOR AXIS   ="),
               sigma = pm == std::string::npos ? NAN : std::strtod(block.c_str() + pm + 2, nullptr);
  double x[3], xt[3];
  listedPosition(block, x);
  truth.at(tosc, xt);
  const double distance = std::hypot(x[0] - xt[0], x[1] - xt[1], x[2] - xt[2]);
  std::printf("  a %+.2f m (sigma %.2f m), %.2f m from the truth\n", a - truth.a, sigma, distance);
  EXPECT_LT(std::fabs(a - truth.a), 3.0 * sigma) << block;
  EXPECT_LT(distance, c.limit) << block;
  if (c.open) {
    const std::size_t k = block.find(c.open);
    ASSERT_NE(std::string::npos, k) << block;
    const std::string line = block.substr(k, block.find('\n', k) - k);
    EXPECT_NE(std::string::npos, line.find(c.reason)) << line;
  } else {
    EXPECT_EQ(std::string::npos, block.find("NOT DETERMINED")) << block;
  }
}

INSTANTIATE_TEST_SUITE_P(AprioriOff, LowdynConvergence, ::testing::ValuesIn(CASES),
                         [](const ::testing::TestParamInfo<FitCase>& i) { return std::string(i.param.name); });

// Five directions of one instant, from five stations, span no time: refused before
// anything is computed, naming the arc, OBSFIL and the epoch, the earlier residual
// file intact.
TEST_F(LowdynConvergence, DirectionsOfOneEpochAreRefusedNamingTheArc) {
  FitCase c = CASES[0];
  c.a = 26560000.0;
  c.incl = 55.0;
  c.node = 120.0;
  c.per = 30.0;
  c.stations = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  const Kepler truth = truthOf(c);
  GaussNoise gauss(5u);
  std::string obs;
  double utc = kStartUtc;
  for (int k = 0, count = 0; k < 144 && count < 5; ++k) {
    utc = kStartUtc + k * 600.0 / 86400.0;
    obs.clear();
    count = 0;
    for (const Station& st : STATIONS) {
      const std::string r = direction(st, truth, utc, gauss);
      if (r.empty() || count == 5) continue;
      obs += r;
      ++count;
    }
  }
  std::ofstream(path("OBS.DAT")) << obs;
  fitKeywords(c, truth);
  ASSERT_EQ(5, std::count(obs.begin(), obs.end(), '\n')) << obs;
  std::ofstream(path("RESIDU.RES")) << "EARLIER RUN\n";
  EXPECT_EQ(1, run(LOWDYN));
  const std::string messages = tltest::readFile(path("LOWDYN.ERR"));
  const std::size_t at = messages.find(" *** PGM LOWDYN: ARC 1 OF SATELLITE 1 SPANS NO TIME");
  ASSERT_NE(std::string::npos, at) << messages;
  const std::string message = messages.substr(at);
  EXPECT_NE(std::string::npos, message.find("ITS 5 OBSERVATIONS ARE ALL OF ONE EPOCH")) << message;
  EXPECT_NE(std::string::npos, message.find("KEYWORD   : OBSFIL")) << message;
  EXPECT_NE(std::string::npos, message.find("OBS.DAT")) << message;
  const double e[1] = {utc};
  EXPECT_NE(std::string::npos, message.find(WINTXT(1, 1, e) + " UTC")) << message;
  EXPECT_EQ(std::string::npos, messages.find("NOT FINITE")) << messages;
  EXPECT_EQ("EARLIER RUN\n", tltest::readFile(path("RESIDU.RES")));
  std::printf("%s", message.c_str());
}

}  // namespace
#endif
