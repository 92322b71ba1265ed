// A parameter no observation depends on: a constant acceleration towards the Sun (D0 of
// RSW_DYX DYX, which acts in sunlight only) estimated with the orbit from directions
// taken while the satellite crosses the Earth's shadow.  The truth is a two-body orbit
// (Kepler's equation solved in the test); the Sun that places the shadow is ERFA's
// (eraEpv00, a cylindrical shadow of the Earth's equatorial radius); the stations,
// set under the ground track, are turned with ERFA's IAU 2006/2000A models and the IERS
// finals, light time iterated; 0.5" of noise.  LOWDYN fits the directions in the
// central field from a-priori elements 1 km above the truth.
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

#ifndef TL_HAVE_ERFA
TEST(LowdynUnobserved, NeedsErfa) { GTEST_SKIP() << "ERFA (liberfa-dev) absent"; }
#else
namespace {

using namespace erfadir;

// The geocentric Sun (unit vector) at T (MJD, GPS time) from ERFA's Earth ephemeris.
void sunDirection(double t, double s[3]) {
  double pvh[2][3], pvb[2][3];
  eraEpv00(2400000.5, t + 51.184 / 86400.0, pvh, pvb);
  const double r = std::sqrt(pvh[0][0] * pvh[0][0] + pvh[0][1] * pvh[0][1] + pvh[0][2] * pvh[0][2]);
  for (int c = 0; c < 3; ++c) s[c] = -pvh[0][c] / r;
}

// True when X (m, inertial) lies in the Earth's cylindrical shadow at T.
bool inShadow(double t, const double x[3]) {
  double s[3];
  sunDirection(t, s);
  const double along = x[0] * s[0] + x[1] * s[1] + x[2] * s[2];
  const double r2 = x[0] * x[0] + x[1] * x[1] + x[2] * x[2];
  return along < 0 && r2 - along * along < 6378137.0 * 6378137.0;
}

struct ShadowCase {
  const char* name;
  bool shadow;     // the directions while the satellite crosses the shadow, else in sunlight
  const char* d0;  // what the line of D0 says instead of its value's sigma, or null: a sigma
};

const ShadowCase CASES[] = {
    {"InTheShadow", true, "NOT ESTIMATED: NO OBSERVATION DEPENDS ON IT"},
    {"InSunlight", false, nullptr},
};

void PrintTo(const ShadowCase& c, std::ostream* os) { *os << c.name; }

class LowdynUnobserved : public LowdynRunTest, public ::testing::WithParamInterface<ShadowCase> {};

// 34 directions over 21 minutes, one every 38.2 s from the highest of four stations
// under the track, fitted with D0 and without it: in the shadow D0 is left out and
// named, the elements are those of the fit without D0 and lie within 50 m of the
// truth; in sunlight D0 is estimated (with the sigma 21 minutes allow).
TEST_P(LowdynUnobserved, ShadowLeavesOutTheSunlightAcceleration) {
  const ShadowCase& c = GetParam();
  TL_SHARED_FILE_OR_SKIP(finals, "eop/finals_excerpt_s3a_ssas3a20_and_nga20342.txt");
  if (!std::filesystem::exists(TL_MODELS_DATA_DIR "/pole.dat")) GTEST_SKIP() << "no pole file (tools/make-test-data.sh)";
  std::filesystem::copy_file(TL_MODELS_DATA_DIR "/pole.dat", path("pole.dat"));
  const Eop eop = readFinals(finals);
  // A low polar orbit whose node faces away from the Sun, so that it crosses the
  // shadow near the anti-solar point; perigee passage at 2018-12-25 10h GPS time.
  const double tp = 58477.0 + 10.0 / 24.0;
  double s[3];
  sunDirection(tp, s);
  const double antiRa = std::atan2(-s[1], -s[0]) * 180.0 / M_PI;
  const Kepler truth{7078000.0, 0.001, 98.2, antiRa, 30.0, tp};
  // The first epoch: two minutes after the first shadow entry after TP, or 40 minutes
  // after the following exit (sunlight).
  const double dt = 10.0 / 86400.0;
  double t = tp, x[3];
  truth.at(t, x);
  while (inShadow(t, x)) truth.at(t += dt, x);
  while (!inShadow(t, x)) truth.at(t += dt, x);
  if (!c.shadow) {
    while (inShadow(t, x)) truth.at(t += dt, x);
    t += 38.0 / 1440.0;
  }
  const double first = t + 2.0 / 1440.0, span = 21.0 / 1440.0;
  // Four stations at the points under the track 1, 7.7, 14.3 and 21 minutes in (a
  // spherical Earth).
  std::vector<Station> stations;
  static const char* names[4] = {"UNDER TRACK 1", "UNDER TRACK 2", "UNDER TRACK 3", "UNDER TRACK 4"};
  for (int k = 0; k < 4; ++k) {
    const double tk = first + (1.0 + k * 20.0 / 3.0) / 1440.0;
    double xi[3], xf[3];
    truth.at(tk, xi);
    Frame(eop, tk).earthFixed(xi, xf);
    const double r = std::sqrt(xf[0] * xf[0] + xf[1] * xf[1] + xf[2] * xf[2]);
    stations.push_back({names[k], {xf[0] / r * 6378137.0, xf[1] / r * 6378137.0, xf[2] / r * 6378137.0}});
  }
  GaussNoise gauss(98u);
  std::string obs;
  int count = 0;
  for (int k = 0; k < 34; ++k) {
    const double gps = first + k * span / 33.0, utc = gps - 18.0 / 86400.0;
    truth.at(gps, x);
    ASSERT_EQ(c.shadow, inShadow(gps, x)) << k;
    const Frame frame(eop, gps);
    // The station that sees the satellite highest.
    int best = -1;
    double bestUp = -1, d[3] = {0, 0, 0};
    for (int st = 0; st < 4; ++st) {
      double dk[3];
      if (!observe(frame, stations[st].x, [&](double tau, double xe[3]) { truth.at(gps - tau / 86400.0, xe); }, dk))
        continue;
      double sta[3];
      frame.inertial(0.0, stations[st].x, sta);
      const double up = (dk[0] * sta[0] + dk[1] * sta[1] + dk[2] * sta[2]) /
                        (std::hypot(dk[0], dk[1], dk[2]) * std::hypot(sta[0], sta[1], sta[2]));
      if (up > bestUp) {
        bestUp = up;
        best = st;
        std::copy(dk, dk + 3, d);
      }
    }
    ASSERT_GE(best, 0) << "no station sees direction " << k;
    obs += obsLine(stations[best].name, "SHADOW", utc, d, 0.5, gauss);
    ++count;
  }
  std::ofstream(path("OBS.DAT")) << obs;
  // A-priori elements: the truth's at the first epoch with a 1 km higher.
  const std::array<double, 6> apr = {truth.a + 1000.0, truth.e, truth.incl, truth.node, truth.per,
                                     (tp - first) * 86400.0};
  const std::string crd = file("STA.CRD", stationFile(stations)), ele = file("ELE.APR", eleApr(first, apr));

  // Without D0, then with it.
  std::string without, with;
  for (const bool d0 : {false, true}) {
    SCOPED_TRACE(d0 ? "with D0" : "without D0");
    resetModels();
    CONSTS.reset();
    clearOut();
    keys = centralFieldKeys(crd, ele, 5);
    keys["RSW_DYX"] = {"DYX"};
    keys["R_D"] = {d0 ? "1" : "0"};
    writeInput();
    ASSERT_EQ(0, run(LOWDYN)) << out() << tltest::readFile(path("LOWDYN.OUT"));
    (d0 ? with : without) = orbitBlock(tltest::readFile(path("LOWDYN.OUT")));
  }
  ASSERT_FALSE(with.empty());
  const std::string messages = tltest::readFile(path("LOWDYN.ERR"));
  EXPECT_EQ(std::string::npos, messages.find("MATRIX REGULARIZED")) << messages;
  double xl[3], xt[3];
  listedPosition(with, xl);
  truth.at(first, xt);
  const double distance = std::hypot(xl[0] - xt[0], xl[1] - xt[1], xl[2] - xt[2]);
  const double da = listed(with, " SEMIMAJOR AXIS   =") - truth.a;
  const std::size_t at = with.find(" PARAMETER = D0");
  ASSERT_NE(std::string::npos, at) << with;
  const std::string d0line = with.substr(at, with.find('\n', at) - at);
  std::printf("%s: %d directions, a %+.1f m, %.1f m from the truth; %s\n", c.name, count, da, distance,
              d0line.c_str());
  EXPECT_LT(distance, 50.0) << with;
  EXPECT_LT(std::fabs(da), 50.0) << with;
  EXPECT_EQ(std::string::npos, with.find("NOT DETERMINED")) << with;
  if (c.d0) {
    EXPECT_NE(std::string::npos, d0line.find(c.d0)) << d0line;
    EXPECT_EQ(std::string::npos, d0line.find("+-")) << d0line;
    // The elements and their sigmas are those of the fit without D0.
    const std::string elements = with.substr(0, with.find(" NUMBER OF DYNAMICAL PARAMETERS"));
    EXPECT_EQ(without.substr(0, elements.size()), elements);
  } else {
    EXPECT_NE(std::string::npos, d0line.find("+-")) << d0line;
  }
}

INSTANTIATE_TEST_SUITE_P(Arcs, LowdynUnobserved, ::testing::ValuesIn(CASES),
                         [](const ::testing::TestParamInfo<ShadowCase>& i) { return std::string(i.param.name); });

}  // namespace
#endif
