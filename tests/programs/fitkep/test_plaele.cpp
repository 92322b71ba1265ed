// Planet mean elements: table values, choice of the element set, continuity of the
// positions, and every planet against the project's DE200 file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "elements.h"
#include "exitrc.h"
#include "framestate.h"
#include "jplephem.h"
#include "keys.h"
#include "plaele.h"
#include "units.h"

namespace {

const double kDeg = M_PI / 180.0;
const double kK2 = 0.00029591220828559115;

// Heliocentric ecliptic-J2000 position (AU) of planet IPLA at MJD T from PLAELE, with
// the planet's own gravitational parameter, as FITKEP and NBODIX use the elements.
void planetPosition(double t, int ipla, double r[3]) {
  double ele[6], xl, m, v[3];
  tl::PLAELE(t, ipla, 2000.0, ele, xl, m);
  tl::ELEXYZ(kK2 * (1.0 + m), ele[0], ele[1], ele[2], ele[3], ele[4], ele[5], t, r, v);
}

double angle(const double a[3], const double b[3]) {
  const double c[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
  return std::atan2(std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]),
                    a[0] * b[0] + a[1] * b[1] + a[2] * b[2]);
}

TEST(Plaele, JupiterAtTheTableEpoch) {
  double ele[6], xl, m;
  tl::PLAELE(15019.5, 5, 2000.0, ele, xl, m);
  EXPECT_DOUBLE_EQ(ele[0], 5.202561);
  EXPECT_DOUBLE_EQ(ele[1], 0.04833475);
  EXPECT_NEAR(ele[2], 1.305288 * kDeg, 1e-15);
  EXPECT_NEAR(ele[3], 100.287838 * kDeg, 1e-14);
  EXPECT_NEAR(ele[4], 273.829584 * kDeg, 1e-14);
  // Mean longitude referred to the fixed equinox of J2000.0 (the longitude of date
  // 238.049257 minus the general precession of -1.39666 degrees from 1900 to 2000).
  EXPECT_NEAR(xl, 239.445919631 * kDeg, 1e-14);
  EXPECT_DOUBLE_EQ(m, 1.0 / 1047.355);
  // The perihelion time gives back the mean anomaly with the planet's mean motion.
  const double n = 0.01720209895 * std::sqrt(1.0 + m) / std::pow(ele[0], 1.5);
  EXPECT_NEAR(n * (15019.5 - ele[5]), xl - ele[3] - ele[4], 1e-12);
}

TEST(Plaele, EquinoxChoosesTheElementSet) {
  struct Case { double eqx; bool j2000; bool j2000Nbodix; };
  const Case cases[] = {{1950.0, false, false}, {1999.0, false, false}, {2001.0, false, false},
                        {1999.5, true, false},  {2000.0, true, true}};
  for (const Case& c : cases) {
    double ele[6], xl, m, eleN[6];
    tl::PLAELE(15019.5, 5, c.eqx, ele, xl, m);
    tl::PLAELE_NBODIX(15019.5, 5, c.eqx, eleN, xl, m);
    EXPECT_NEAR(ele[2], (c.j2000 ? 1.305288 : 1.307028) * kDeg, 1e-15) << c.eqx;
    EXPECT_NEAR(ele[3], (c.j2000 ? 100.287838 : 99.865881) * kDeg, 1e-14) << c.eqx;
    EXPECT_NEAR(eleN[3], (c.j2000Nbodix ? 100.287838 : 99.865881) * kDeg, 1e-14) << c.eqx;
  }
}

TEST(Plaele, MeanLongitudeIsReducedAndPlutoCountsFromJ2000) {
  double ele[6], xl, m;
  tl::PLAELE(51544.5 + 36525.0 * 0.37, 1, 2000.0, ele, xl, m);  // Mercury: 55000 degrees
  EXPECT_GE(xl, 0.0);
  EXPECT_LT(xl, 2.0 * M_PI);
  tl::PLAELE(51544.5, 9, 2000.0, ele, xl, m);
  EXPECT_NEAR(xl, 238.92903833 * kDeg, 1e-14);
  EXPECT_NEAR(ele[3], 110.30393684 * kDeg, 1e-14);
}

// The B1950.0 set is the J2000.0 set in the older frame: the same orbit, so the
// angle between the two positions is the precession between the frames (0.70 deg
// in longitude, times the cosine of the latitude).
TEST(Plaele, B1950SetDescribesTheSameOrbit) {
  for (int p = 1; p <= 9; ++p) {
    double e2[6], e1[6], xl, m, r2[3], r1[3], v[3];
    tl::PLAELE(33281.9234, p, 2000.0, e2, xl, m);
    tl::PLAELE(33281.9234, p, 1950.0, e1, xl, m);
    tl::ELEXYZ(kK2, e2[0], e2[1], e2[2], e2[3], e2[4], 0.0, 0.0, r2, v);
    tl::ELEXYZ(kK2, e1[0], e1[1], e1[2], e1[3], e1[4], 0.0, 0.0, r1, v);
    const double lat = std::asin(r2[2] / std::hypot(r2[0], r2[1], r2[2]));
    EXPECT_NEAR(angle(r1, r2) / kDeg, 0.6984 * std::cos(lat), 0.003) << "planet " << p;
    EXPECT_NEAR(e1[2] / kDeg, e2[2] / kDeg, 0.01) << "planet " << p;
  }
}

// Where the reduced mean longitude wraps from 360 to 0 degrees the position stays
// continuous (the perihelion time is taken with the planet's own mean motion).
TEST(Plaele, PositionIsContinuousAcrossTheLongitudeWrap) {
  for (int p = 1; p <= 9; ++p) {
    double lo = 51544.5, hi = lo, ele[6], xl0, xl, m;
    tl::PLAELE(lo, p, 2000.0, ele, xl0, m);
    // Step forward until the reduced longitude decreases, then bisect.
    const double step = p == 9 ? 3000.0 : 10.0;
    for (int i = 0; i < 40000; ++i) {
      hi = lo + step;
      tl::PLAELE(hi, p, 2000.0, ele, xl, m);
      if (xl < xl0) break;
      lo = hi;
      xl0 = xl;
    }
    for (int i = 0; i < 60; ++i) {
      const double mid = 0.5 * (lo + hi);
      tl::PLAELE(mid, p, 2000.0, ele, xl, m);
      (xl < xl0 ? hi : lo) = mid;
    }
    double ra[3], rb[3], rc[3];
    planetPosition(lo, p, ra);
    planetPosition(hi, p, rb);
    planetPosition(lo - 1.0, p, rc);
    const double jump = std::hypot(ra[0] - rb[0], ra[1] - rb[1], ra[2] - rb[2]);
    const double day = std::hypot(ra[0] - rc[0], ra[1] - rc[1], ra[2] - rc[2]);
    EXPECT_LT(jump, 1e-6 * day) << "planet " << p << " wrap at MJD " << lo;
  }
}

// Every planet against DE200 (ecliptic J2000) every 5 days over 1960-2050 (the span of
// the DE200 file the project makes).  Heliocentric directions, as FITKEP and NBODIX use
// the elements; the limits are the largest differences found plus 10 per cent.  The
// published rows of the outer planets are fitted to positions about the barycentre:
// the Sun's motion about it (0.005 AU, Jupiter's period) adds up to 50" at Neptune, so
// those planets are compared with barycentric DE200 positions as well.
class PlaeleDe200 : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string de200 = std::string(TL_MODELS_DATA_DIR) + "/de200.eph";
    std::error_code ec;
    if (!std::filesystem::exists(de200, ec)) GTEST_SKIP() << "DE200 file not made";
    char tmpl[] = "/tmp/tl_plaele_XXXXXX";
    dir_ = mkdtemp(tmpl);
    tl::resetFrameState();
    tl::jplState().reset();
    std::ofstream(dir_ + "/T.INP") << "ENVIRONMENT  2\n  \"B\"  \"" << TL_MODELS_DATA_DIR
                                   << "\"\n  \"T\"  \"/tmp\"\n\nJPLEPH  1  \"${B}/de200.eph\"\n";
    tl::resetKeyReader();
    tl::setCommandLine(std::vector<std::string>{dir_ + "/T.INP"});
    tl::jplState().ctrl.ncomp = 2;
  }
  void TearDown() override {
    tl::jplState().reset();
    tl::resetFrameState();
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }
  std::string dir_;
};

TEST_F(PlaeleDe200, EveryPlanetWithinThePublishedAccuracy) {
  const double heliocentric[9] = {36, 30, 25, 111, 900, 615, 124, 66, 60};  // arcseconds
  const double barycentric[9] = {0, 0, 0, 0, 850, 690, 125, 12.5, 17};
  const double eps = 84381.4119 / 3600.0 * kDeg;
  const double t0 = 36934.0, t1 = 69807.0;  // 1960-02-01 .. 2050-01-01
  for (int p = 1; p <= 9; ++p) {
    double worst[2] = {0.0, 0.0};
    for (double t = t0; t <= t1; t += 5.0) {
      double r[3];
      planetPosition(t, p, r);
      for (int c = 0; c < (p >= 5 ? 2 : 1); ++c) {
        double rv[6];
        ASSERT_EQ(tl::JEPEPH(t + 2400000.5, p == 3 ? 13 : p, c == 0 ? 11 : 12, rv), 0);
        const double ecl[3] = {rv[0], std::cos(eps) * rv[1] + std::sin(eps) * rv[2],
                               -std::sin(eps) * rv[1] + std::cos(eps) * rv[2]};
        worst[c] = std::max(worst[c], angle(r, ecl) / kDeg * 3600.0);
      }
    }
    if (p >= 5)
      std::printf("planet %d: largest difference to DE200 %.1f\" heliocentric, %.1f\" barycentric\n", p,
                  worst[0], worst[1]);
    else
      std::printf("planet %d: largest difference to DE200 %.1f\" heliocentric\n", p, worst[0]);
    EXPECT_LT(worst[0], heliocentric[p - 1]) << "planet " << p;
    if (p >= 5) EXPECT_LT(worst[1], barycentric[p - 1]) << "planet " << p;
  }
}

}  // namespace
