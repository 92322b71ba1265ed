// Arcs of every length in each mode with the Sun, Moon and Earth-orientation tables of
// EOP_PA CORRECT (half-hour points): 61, 121 and 1471 minutes end one minute past a
// point of the tables, 91 minutes as well, 60 minutes on one.  Each arc runs to its end
// and ends with exit status 0:
//  - the ephemeris mode of the example input (EGM2008 to degree 70, Sun, Moon, tides,
//    drag) tabulated every minute into its SP3-c file, whose last epoch is the arc's end;
//  - the example's orbit determination from the first minutes of the CNES precise orbit
//    of Sentinel-3A (DORIS/SLR, 60 s; the example's GEN/S3A.SP3 is a five-minute
//    excerpt of the same orbit), every position in the fit;
//  - directions of a two-body MEO orbit (Kepler's equation solved in the test) from the
//    ILRS stations, turned with ERFA's IAU 2006/2000A models and the IERS finals, light
//    time iterated, 0.5" of noise, fitted in the central field: the semi-major axis
//    within 4 listed standard deviations of the truth.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "lowdynrun.h"
#include "testdata.h"

#ifdef TL_HAVE_ERFA
#include "erfadirections.h"
#endif

using namespace tl;

namespace {

enum class Mode { Ephemeris, PreciseOrbit, Directions };

struct ArcLength {
  Mode mode;
  int minutes;
};

const ArcLength ARCS[] = {
    {Mode::Ephemeris, 60},     {Mode::Ephemeris, 61},     {Mode::Ephemeris, 91},     {Mode::Ephemeris, 121},
    {Mode::Ephemeris, 1471},   {Mode::PreciseOrbit, 61},  {Mode::PreciseOrbit, 121}, {Mode::PreciseOrbit, 1471},
    {Mode::Directions, 61},    {Mode::Directions, 91},    {Mode::Directions, 121},   {Mode::Directions, 1471},
};

std::string modeName(Mode m) {
  return m == Mode::Ephemeris ? "Ephemeris" : m == Mode::PreciseOrbit ? "PreciseOrbit" : "Directions";
}

void PrintTo(const ArcLength& a, std::ostream* os) { *os << modeName(a.mode) << a.minutes; }

class LowdynArcLengths : public LowdynRunTest, public ::testing::WithParamInterface<ArcLength> {
 protected:
  // The ephemeris of the example over MINUTES, every minute into EPHFILE.
  void ephemeris(int minutes) {
    char length[40];
    std::snprintf(length, sizeof length, "INT_LENGTH 1  \"%.17g\"", minutes / 1440.0);
    const int rc = runExample({{"EPHORB 1  \"ORBIT_DET(PSEUDO_OBS)\"", "EPHORB 1  \"EPHEMERIS\""},
                               {"INT_LENGTH 1  \"1.0\"", length},
                               {"SAMP_TAB 1  \"5\"", "SAMP_TAB 1  \"1\""}});
    if (rc == -1) GTEST_SKIP() << "no pole or DE200 file";
    ASSERT_EQ(0, rc) << messages;
    // The last epoch of the SP3-c file: the arc's end, 2018-12-25 0h + MINUTES.
    const std::string sp3 = tltest::readFile(path("OUT/LOWDYN.SP3"));
    const std::size_t last = sp3.rfind("\n*  ");
    ASSERT_NE(std::string::npos, last) << sp3.substr(0, 2000);
    char end[40];
    std::snprintf(end, sizeof end, "*  2018 12 %2d %2d %2d  0.00000000", 25 + minutes / 1440, minutes / 60 % 24,
                  minutes % 60);
    EXPECT_EQ(end, sp3.substr(last + 1, std::string(end).size()));
    long epochs = 0;
    for (std::size_t at = 0; (at = sp3.find("\n*  ", at)) != std::string::npos; ++at) ++epochs;
    EXPECT_EQ(minutes + 1, epochs);
  }

  // The example's fit of the first MINUTES + 1 positions of the CNES orbit, as one arc,
  // at degree 30 in two iterations.
  void preciseOrbit(int minutes) {
    TL_SHARED_FILE_OR_SKIP(sp3, "sp3/principia_ssas3a20.b18358.e19003.DG_.sp3");
    ASSERT_TRUE(sp3Excerpt(sp3, path("OBS.SP3"), minutes + 1));
    const int rc = runExample({{"PREFIL 1  \"${TL}/GEN/S3A.SP3\"", "PREFIL 1  \"" + path("OBS.SP3") + "\""},
                               {"NEW_ARC_AFTER 1  \"1440\"", "NEW_ARC_AFTER 1  \"1500\""},
                               {"UPPER_N 1  \"70\"", "UPPER_N 1  \"30\""},
                               {"UPPER_M 1  \"70\"", "UPPER_M 1  \"30\""},
                               {"NUM_ITER_ODET 1  \"4\"", "NUM_ITER_ODET 1  \"2\""}});
    if (rc == -1) GTEST_SKIP() << "no pole or DE200 file";
    ASSERT_EQ(0, rc) << messages;
    const std::size_t at = listing.find(" SAT 974 : RMS=");
    ASSERT_NE(std::string::npos, at) << listing;
    const double rms = std::strtod(listing.c_str() + at + 15, nullptr);
    char nobs[40];
    std::snprintf(nobs, sizeof nobs, "# OBS =%5d", 3 * (minutes + 1));
    std::printf("%d minutes of Sentinel-3A: RMS %.2f m\n", minutes, rms);
    EXPECT_NE(std::string::npos, listing.find(nobs, at)) << listing.substr(at, 100);
    EXPECT_LT(rms, 1.0);
  }

  // Directions of a two-body MEO orbit over MINUTES from the ILRS stations that see it,
  // at 25 epochs from the first to the last, fitted in the central field.
  void directions(int minutes) {
#ifndef TL_HAVE_ERFA
    (void)minutes;
    GTEST_SKIP() << "ERFA (liberfa-dev) absent";
#else
    using namespace erfadir;
    TL_SHARED_FILE_OR_SKIP(finals, "eop/finals_excerpt_s3a_ssas3a20_and_nga20342.txt");
    if (!std::filesystem::exists(TL_MODELS_DATA_DIR "/pole.dat")) GTEST_SKIP() << "no pole file";
    std::filesystem::copy_file(TL_MODELS_DATA_DIR "/pole.dat", path("pole.dat"));
    const Eop eop = readFinals(finals);
    const double first = 58477.0 + 1.0 / 24.0 + 18.0 / 86400.0;  // 2018-12-25 1h UTC, in GPS time
    const Kepler truth{26560000.0, 0.01, 55.0, 120.0, 30.0, first - 0.1};
    GaussNoise gauss(61u);
    std::string obs;
    const std::vector<Station> stations(std::begin(STATIONS), std::end(STATIONS));
    for (int k = 0; k <= 24; ++k) {
      const double gps = first + k * minutes / 24.0 / 1440.0, utc = gps - 18.0 / 86400.0;
      const Frame frame(eop, gps);
      int seen = 0;
      for (const Station& st : stations) {
        double d[3];
        if (!observe(frame, st.x, [&](double tau, double x[3]) { truth.at(gps - tau / 86400.0, x); }, d)) continue;
        obs += obsLine(st.name, "MEO", utc, d, 0.5, gauss);
        ++seen;
      }
      ASSERT_GT(seen, 0) << "no station sees epoch " << k;
    }
    std::ofstream(path("OBS.DAT")) << obs;
    // A-priori elements: the truth's with a 1 km higher.
    const std::string ele = eleApr(first, {truth.a + 1000.0, truth.e, truth.incl, truth.node, truth.per,
                                           (truth.tp - first) * 86400.0});
    keys = centralFieldKeys(file("STA.CRD", stationFile(stations)), file("ELE.APR", ele), 5);
    keys["SATTYP"] = {"GPS/GLONASS"};
    keys["INITIAL_STEP"] = {"600"};
    writeInput();
    const int rc = run(LOWDYN);
    const std::string all = tltest::readFile(path("LOWDYN.OUT"));
    ASSERT_EQ(0, rc) << out() << tltest::readFile(path("LOWDYN.ERR"));
    // The semi-major axis within 4 of its listed standard deviations of the truth.
    const std::string block = orbitBlock(all);
    ASSERT_FALSE(block.empty()) << all;
    const double a = listed(block, " SEMIMAJOR AXIS   =");
    const double sigma = std::strtod(block.c_str() + block.find("+-", block.find(" SEMIMAJOR AXIS")) + 2, nullptr);
    std::printf("%d minutes of directions: a %+.1f m (sigma %.1f m)\n", minutes, a - truth.a, sigma);
    EXPECT_LT(std::fabs(a - truth.a), 4.0 * sigma) << block;
#endif
  }
};

TEST_P(LowdynArcLengths, RunsToTheArcsEnd) {
  const ArcLength& a = GetParam();
#ifdef TL_SANITIZED_BUILD
  if (a.minutes > 121) GTEST_SKIP() << "the day-long arcs are left to the normal build";
#endif
  switch (a.mode) {
    case Mode::Ephemeris:
      ephemeris(a.minutes);
      break;
    case Mode::PreciseOrbit:
      preciseOrbit(a.minutes);
      break;
    case Mode::Directions:
      directions(a.minutes);
      break;
  }
}

INSTANTIATE_TEST_SUITE_P(Arcs, LowdynArcLengths, ::testing::ValuesIn(ARCS),
                         [](const ::testing::TestParamInfo<ArcLength>& i) {
                           return modeName(i.param.mode) + std::to_string(i.param.minutes);
                         });

}  // namespace
