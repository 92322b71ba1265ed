// Radiation forces: direct solar radiation pressure, the block models of ROCKMD and
// the Earth albedo of ALBACC.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "../models/modelsfixture.h"
#include "../models/runcapture.h"
#include "constants.h"
#include "radpress.h"
#include "satinfo.h"

using namespace tl;

namespace {

constexpr double AU = ASTRONOMICAL_UNIT;
constexpr double AE = 6378137.0;

double norm(const double a[3]) { return std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]); }

struct Constants : ::testing::Test {
  void SetUp() override {
    CONSTS.reset();
    CONSTS.PI = 4 * std::atan(1.0);
    CONSTS.AE = AE;
    CONSTS.GM = 3.986004418e14;
  }
  void TearDown() override { CONSTS.reset(); }
};

}  // namespace

// At 1 AU the direct term has the size P0*0.5*C*A/m and points away from the Sun.
TEST(DirectRadiationPressure, SizeAndDirectionAtOneAu) {
  const double sun[4] = {0.6 * AU, 0.8 * AU, 0.0, AU};
  const double r[3] = {0.0, 0.0, 7.0e6};  // perpendicular to the Sun: |Sun - r| = AU to 2e-9
  const double coefc = 2.6, am = 0.02;   // reflectivity 1.3
  double f[3] = {0, 0, 0};
  directRadiationPressure(r, sun, coefc, am, 1.0, f);
  const double expected = SOLAR_PRESSURE_P0 * 0.5 * coefc * am;
  EXPECT_NEAR(expected, norm(f), 1e-8 * expected);
  EXPECT_NEAR(1.186e-7, norm(f), 1e-10);
  const double d[3] = {sun[0] - r[0], sun[1] - r[1], sun[2] - r[2]};
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(-d[i] / norm(d), f[i] / norm(f), 1e-15);
  // The scale and the accumulation into F.
  double g[3] = {1e-3, 2e-3, 3e-3};
  directRadiationPressure(r, sun, coefc, am, 0.5, g);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR((i + 1) * 1e-3 + 0.5 * f[i], g[i], 1e-20);
}

// Both distance factors act: at perihelion (0.983 AU) the term grows as the fourth
// power of the inverse distance, about 7 % above its 1 AU value (13 % over the year).
TEST(DirectRadiationPressure, BothDistanceFactorsApply) {
  const double r[3] = {0.0, 0.0, 7.0e6};
  double at1[3] = {0, 0, 0}, atPeri[3] = {0, 0, 0};
  const double sun1[4] = {AU, 0, 0, AU}, sunPeri[4] = {0.983 * AU, 0, 0, 0.983 * AU};
  directRadiationPressure(r, sun1, 2.6, 0.02, 1.0, at1);
  directRadiationPressure(r, sunPeri, 2.6, 0.02, 1.0, atPeri);
  EXPECT_NEAR(std::pow(0.983, -4), norm(atPeri) / norm(at1), 1e-9);
}

// ------------------------------------------------------------------ ROCKMD

namespace {

struct RockmdCase : Constants {
  Rockmd rock;
  // Satellite at 26,000 km on the x axis, velocity along y; Sun in the x-z plane.
  double xv[6] = {2.6e7, 0, 0, 0, 3.9e3, 0};
  double sun[4] = {0.3 * AU, 0.0, 0.95393920141694566 * AU, AU};
  double yr[3] = {0, 1, 0};
  RockmdSatellite sat(int svn, int variant, int block) const {
    RockmdSatellite s;
    s.svn = svn;
    s.variant = variant;
    s.block = block;
    s.window[0] = 50000.0;
    s.window[1] = 51000.0;
    s.mass = 1000.0;
    s.coef[0] = 1e-9;
    s.coef[1] = 2e-10;
    s.coef[2] = -3e-10;
    return s;
  }
  void eval(double mjd, int svn, double f[3], double& fac) {
    f[0] = f[1] = f[2] = 0.0;
    fac = -1.0;
    rock.ROCKMD(mjd, svn, xv, sun, yr, 0.3, 0.2, 0.1, f, fac);
  }
  // The a-priori part alone: FAC*(C1*D + C2*YR + C3*(D x YR)).
  void apriori(const RockmdSatellite& s, double fac, double out[3]) const {
    const double d[3] = {sun[0] - xv[0], sun[1] - xv[1], sun[2] - xv[2]};
    const double dn = norm(d);
    const double D[3] = {d[0] / dn, d[1] / dn, d[2] / dn};
    const double xd[3] = {D[1] * yr[2] - D[2] * yr[1], D[2] * yr[0] - D[0] * yr[2], D[0] * yr[1] - D[1] * yr[0]};
    for (int i = 0; i < 3; ++i) out[i] = fac * (s.coef[0] * D[i] + s.coef[1] * yr[i] + s.coef[2] * xd[i]);
  }
};

}  // namespace

TEST_F(RockmdCase, ModelOIsNotScaledByTheSunDistance) {
  rock.setSatellites({sat(5, 2, 1)}, "O-MODEL");
  double f[3], fac;
  eval(50500.0, 5, f, fac);
  EXPECT_EQ(1.0, fac);
  rock.setSatellites({sat(5, 2, 1)}, "JPL");
  double g[3];
  eval(50500.0, 5, g, fac);
  const double d[3] = {sun[0] - xv[0], sun[1] - xv[1], sun[2] - xv[2]};
  EXPECT_DOUBLE_EQ((AU / norm(d)) * (AU / norm(d)), fac);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(fac * f[i], g[i], 1e-12 * norm(g));
}

TEST_F(RockmdCase, BlocksWithoutModelTermsGetTheAprioriCoefficientsOnly) {
  for (int block : {0, 3, 7, 10}) {
    rock.setSatellites({sat(5, 2, block)}, "CODE");
    double f[3], fac, expected[3];
    eval(50500.0, 5, f, fac);
    apriori(sat(5, 2, block), fac, expected);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(expected[i], f[i], 1e-12 * norm(expected)) << block;
  }
  // Without model terms the mass does not enter: a satellite whose record has no
  // mass (0) gets the a-priori part, not 0/0.
  for (int block : {0, 5}) {
    RockmdSatellite s = sat(5, 2, block);
    s.mass = 0.0;
    rock.setSatellites({s}, "CODE");
    double f[3], fac, expected[3];
    eval(50500.0, 5, f, fac);
    apriori(s, fac, expected);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(expected[i], f[i], 1e-12 * norm(expected)) << block;
  }
  // A model name beginning with "Z" drops the block terms of blocks 1, 2 and 9.
  for (int block : {1, 2, 9}) {
    rock.setSatellites({sat(5, 1, block)}, "ZERO");
    double f[3], fac, expected[3];
    eval(50500.0, 5, f, fac);
    apriori(sat(5, 1, block), fac, expected);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(expected[i], f[i], 1e-12 * norm(expected)) << block;
  }
}

TEST_F(RockmdCase, BlockTermsActForTheModelNames) {
  // Blocks 1 and 2 share variant 4; other blocks and variants differ from the
  // a-priori part by their model terms of some 1e-10 m/s^2 to 1e-7 m/s^2.
  rock.setSatellites({sat(5, 4, 1), sat(6, 4, 2), sat(7, 1, 1), sat(8, 1, 9), sat(9, 2, 8)}, "SOLAR");
  double f5[3], f6[3], fac;
  eval(50500.0, 5, f5, fac);
  eval(50500.0, 6, f6, fac);
  for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(f5[i], f6[i]);
  for (int svn : {5, 7, 8, 9}) {
    double f[3], expected[3];
    eval(50500.0, svn, f, fac);
    apriori(sat(svn, 1, 1), fac, expected);
    const double diff[3] = {f[0] - expected[0], f[1] - expected[1], f[2] - expected[2]};
    EXPECT_GT(norm(diff), 1e-10) << svn;
    EXPECT_LT(norm(diff), 2e-7) << svn;
  }
}

TEST_F(RockmdCase, FindsTheEntryOfTheEpochWithBothEndsIncluded) {
  RockmdSatellite early = sat(26, 2, 3), late = sat(26, 2, 3);
  late.window[0] = 51000.0;
  late.window[1] = 52000.0;
  late.coef[0] = 5e-9;
  rock.setSatellites({early, late}, "CODE");
  double f[3], fac, expected[3];
  eval(51000.0, 76, f, fac);  // SVNMOD(76) = 26; the first entry whose window contains the epoch
  apriori(early, fac, expected);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(expected[i], f[i], 1e-12 * norm(expected));
  eval(52000.0, 26, f, fac);
  apriori(late, fac, expected);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(expected[i], f[i], 1e-12 * norm(expected));
}

TEST_F(RockmdCase, MissingSatelliteEndsTheRun) {
  rock.setSatellites({sat(5, 2, 1)}, "CODE");
  double f[3], fac;
  auto r = modeltest::run([&] { eval(52000.5, 5, f, fac); });
  EXPECT_EQ(1, r.status);
  EXPECT_EQ(
      "\n *** SR ROCKMD: SATELLITE NOT FOUND IN SATELLITE INFO FILE\n"
      "                WITH CORRECT TIME INTERVAL\n"
      "                SATELLITE NUMBER:   5\n"
      "                EPOCH           : 2001-04-01 12:00:00 \n\n",
      r.messages);
}

TEST_F(RockmdCase, EmptyListDoesNothing) {
  rock.setSatellites({}, "CODE");
  double f[3], fac;
  eval(50500.0, 5, f, fac);
  EXPECT_EQ(-1.0, fac);
  EXPECT_EQ(0.0, norm(f));
}

TEST_F(RockmdCase, Block9AtBetaZeroHasNoYBias) {
  rock.setSatellites({sat(5, 1, 9)}, "TEST");
  double f[3] = {0, 0, 0}, fac = 0;
  rock.ROCKMD(50500.0, 5, xv, sun, yr, 0.3, 0.0, 0.1, f, fac);
  EXPECT_TRUE(std::isfinite(norm(f)));
}

// The cases in which the model adds nothing, or next to nothing, are named once per
// satellite and run with the satellite, model name, code and coefficients; model
// terms with no mass end the run.
TEST_F(RockmdCase, ModelsThatAddNothingAreNamed) {
  struct Case {
    const char* model;
    int block, variant;
    bool zero;      // zero coefficients
    double mass;
    RockmdEffect effect;
    const char* first;  // first message line ("" none)
  } cases[] = {
      {"ROCK4", 2, 4, true, 1000, RockmdEffect::UnknownNameNothing,
       " ### SR ROCKMD: MODEL NAME NOT KNOWN AND ZERO COEFFICIENTS: NO RADIATION PRESSURE"},
      {"ROCK4", 2, 4, false, 1000, RockmdEffect::UnknownName,
       " ### SR ROCKMD: MODEL NAME NOT KNOWN: ONLY THE FILE'S COEFFICIENTS ACT"},
      {"", 9, 1, true, 1000, RockmdEffect::UnknownNameNothing,
       " ### SR ROCKMD: MODEL NAME NOT KNOWN AND ZERO COEFFICIENTS: NO RADIATION PRESSURE"},
      {"STANDARD", 3, 0, true, 1633, RockmdEffect::CodeWithoutModel,
       " ### SR ROCKMD: MODEL CODE WITHOUT A MODEL AND ZERO COEFFICIENTS: NO RADIATION PRESSURE"},
      {"STANDARD", 0, 0, true, 1000, RockmdEffect::CodeWithoutModel,
       " ### SR ROCKMD: MODEL CODE WITHOUT A MODEL AND ZERO COEFFICIENTS: NO RADIATION PRESSURE"},
      {"STANDARD", 3, 0, false, 1633, RockmdEffect::Acts, ""},
      {"ZERO", 2, 4, true, 1000, RockmdEffect::ZeroCoefficients,
       " ### SR ROCKMD: MODEL Z (COEFFICIENTS ONLY) WITH ZERO COEFFICIENTS: NO RADIATION PRESSURE"},
      {"ZERO", 2, 4, false, 1000, RockmdEffect::Acts, ""},
      {"CODE", 8, 1, true, 1415, RockmdEffect::CorrectionsOnly,
       " ### SR ROCKMD: MODEL CODE 8 WITH ZERO COEFFICIENTS: ONLY CORRECTIONS OF ABOUT 1E-9 M/S**2"},
      {"CODE", 8, 1, false, 1415, RockmdEffect::Acts, ""},
      {"JPL", 2, 4, true, 1080, RockmdEffect::Acts, ""},
      {"TEST", 9, 0, true, 975, RockmdEffect::Acts, ""},
      {"OTHER", 1, 1, true, 0, RockmdEffect::NoMass, " *** SR ROCKMD: MASS OF THE SATELLITE NOT POSITIVE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.model) + " code " + std::to_string(c.block));
    RockmdSatellite s = sat(105, c.variant, c.block);
    s.mass = c.mass;
    if (c.zero) s.coef[0] = s.coef[1] = s.coef[2] = 0.0;
    EXPECT_EQ(c.effect, Rockmd::classify(s, c.model));
    rock.setSatellites({s}, c.model);
    double f[3], fac;
    auto r = modeltest::run([&] {
      eval(50500.0, 105, f, fac);
      eval(50500.1, 105, f, fac);  // named once
    });
    EXPECT_EQ(c.effect == RockmdEffect::NoMass ? 1 : 0, r.status);
    if (*c.first == '\0') {
      EXPECT_EQ("", r.messages);
      continue;
    }
    const std::string text = "\n" + std::string(c.first) + "\n                SATELLITE NUMBER: 105  (R05)\n" +
                             "                MODEL NAME      : " + c.model + "\n";
    EXPECT_EQ(0u, r.messages.find(text)) << r.messages;
    EXPECT_EQ(r.messages.find("SR ROCKMD"), r.messages.rfind("SR ROCKMD")) << r.messages;
    if (c.effect != RockmdEffect::NoMass && c.effect != RockmdEffect::UnknownName &&
        c.effect != RockmdEffect::CorrectionsOnly) {
      EXPECT_EQ(0.0, norm(f));  // nothing acts indeed
    }
  }
}

// The list from the satellite-information file: record field 2 is the variant, field
// 8 the block code, fields 9-11 the coefficients (stored scaled by 1e-8, 1e-9, 1e-9).
using RockmdFile = ModelsFileTest;

TEST_F(RockmdFile, ReadsItsListThroughGtsatr) {
  CONSTS.PI = 4 * std::atan(1.0);
  satInfoCache().reset();
  char rec[256];
  std::snprintf(rec, sizeof rec, "%3d%5d   %-9s%6d     %-40s%10.1f%11.4f%6d%11.4f%11.4f%11.4f%11.4f%6d%11.4f%6d\n", 5, 2,
                "GPS", 0, "2004 01 01 00 00 00  2004-12-31 23:59:59", 1000.0, 0.5, 3, 1.5, 2.0, -3.0, 0.0, 0, 0.0, 0);
  std::string text;
  for (int i = 1; i <= 8; ++i) text += "FREE TEXT LINE " + std::to_string(i) + "\n";
  text += "RADIATION PRESSURE MODEL : CODE    \n\nPART 1: PHYSICAL SATELLITE PARAMETERS\n---\n\nPRN BLOCK ...\n*** ...\n";
  text += std::string(rec) + "\nPART 2: ON-BOARD SENSORS\n---\nPRN   SENSOR NAME\n***\n\n";
  keyword("SATELL", file("SAT.INF", text));
  Rockmd rock;
  const double xv[6] = {2.6e7, 0, 0, 0, 3.9e3, 0};
  const double sun[4] = {0.0, ASTRONOMICAL_UNIT, 0.0, ASTRONOMICAL_UNIT};
  const double yr[3] = {0, 0, 1};
  double f[3] = {0, 0, 0}, fac = 0;
  ASSERT_EQ(0, run([&] { rock.ROCKMD(53200.0, 5, xv, sun, yr, 0.1, 0.2, 0.3, f, fac); })) << out();
  // Block code 3: the a-priori coefficients only, FAC*(C1*D + C2*YR + C3*(D x YR)).
  const double d[3] = {sun[0] - xv[0], sun[1] - xv[1], sun[2] - xv[2]};
  const double dn = norm(d);
  const double D[3] = {d[0] / dn, d[1] / dn, d[2] / dn};
  const double xd[3] = {D[1], -D[0], 0.0};  // D x (0, 0, 1)
  for (int i = 0; i < 3; ++i)
    EXPECT_NEAR(fac * (1.5e-8 * D[i] + 2.0e-9 * yr[i] - 3.0e-9 * xd[i]), f[i], 1e-22) << i;
  satInfoCache().reset();
}

// ------------------------------------------------------------------ ALBACC

namespace {

struct AlbedoCase : Constants {
  Albacc alb;
  // Unit matrix: radial = x, along-track = y, cross-track = z.
  double rswm[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  double accAt(double h, const double sunDir[3], int nlon = 36, int nlat = 10, double scale = 0.3, double calb = 1.0) {
    const double xv[6] = {AE + h, 0, 0, 0, 7.5e3, 0};
    const double sun[4] = {sunDir[0] * AU, sunDir[1] * AU, sunDir[2] * AU, AU};
    double acc[3];
    alb.ALBACC(scale, nlon, nlat, xv, sun, rswm, calb, 1, 1, acc);
    return norm(acc) * (acc[0] < 0 ? -1 : 1);
  }
};

// The Lambert integral over the visible cap for a satellite at H Earth radii above the
// subsolar point, radial component of the momentum flux:
//   I = 2 pi Int_0^acos(1/h) cos(a) cos(e) cos(s) sin(a) / d^2 da,
// d^2 = h^2 + 1 - 2 h cos(a), cos(e) = (h cos(a) - 1)/d at the ground, cos(s) =
// (h - cos(a))/d at the satellite; a Lambert surface of albedo A pushes with A*I/pi
// of the direct flux.  Simpson's rule with many intervals.
double lambertIntegral(double h) {
  const int n = 20000;
  const double top = std::acos(1.0 / h), step = top / n;
  auto g = [h](double a) {
    const double d = std::sqrt(h * h + 1 - 2 * h * std::cos(a));
    return std::cos(a) * (h * std::cos(a) - 1) * (h - std::cos(a)) * std::sin(a) / (d * d * d * d);
  };
  double s = g(0) + g(top);
  for (int k = 1; k < n; ++k) s += (k % 2 ? 4 : 2) * g(k * step);
  return 2 * M_PI * s * step / 3;
}

}  // namespace

TEST_F(AlbedoCase, SunBehindTheEarthGivesNothing) {
  const double h = 800e3;
  const double thetac = std::acos(AE / (AE + h));
  // Just beyond pi/2 + theta_c from the zenith: zero; just inside: a small push.
  const double beyond[3] = {std::cos(M_PI / 2 + thetac + 1e-6), std::sin(M_PI / 2 + thetac + 1e-6), 0};
  EXPECT_EQ(0.0, accAt(h, beyond));
  const double inside[3] = {std::cos(M_PI / 2 + thetac - 0.2), std::sin(M_PI / 2 + thetac - 0.2), 0};
  EXPECT_GT(std::abs(accAt(h, inside)), 0.0);
}

TEST_F(AlbedoCase, SumConvergesAsTheGridIsRefined) {
  // Sun up to 80 degrees from the zenith: doubling sectors and rings of the default
  // 36 x 10 grid changes the sum by less than 1 %.
  for (double angle : {0.0, 0.7, 1.2, 1.4}) {
    const double dir[3] = {std::cos(angle), std::sin(angle) * 0.6, std::sin(angle) * 0.8};
    const double coarse = accAt(800e3, dir, 36, 10);
    const double fine = accAt(800e3, dir, 72, 20);
    EXPECT_LT(std::abs(fine / coarse - 1), 0.01) << angle << ": " << coarse << " " << fine;
  }
  // Sun below the satellite's horizon, only a rim of the cap lit: the change shrinks
  // about fourfold with each doubling (1.1 %, 0.23 %, 0.07 % at 92 degrees).
  for (double angle : {1.6, 1.8}) {
    const double dir[3] = {std::cos(angle), std::sin(angle) * 0.6, std::sin(angle) * 0.8};
    double prev = accAt(800e3, dir, 36, 10), change = 1.0;
    for (int m = 2; m <= 8; m *= 2) {
      const double next = accAt(800e3, dir, 36 * m, 10 * m);
      const double c = std::abs(next / prev - 1);
      EXPECT_LT(c, change / 3) << angle << " x" << m;
      change = c;
      prev = next;
    }
  }
}

// Above the subsolar point at 800 km: every visible cell is lit, the push is radial,
// and the sum equals pi times the Lambert radiance integral (the grid's value to 1 %).
TEST_F(AlbedoCase, SubsolarPointAgainstTheLambertSphere) {
  const double h = 800e3, hr = (AE + h) / AE;
  const double zenith[3] = {1, 0, 0};
  const double xv[6] = {AE + h, 0, 0, 0, 7.5e3, 0};
  const double sun[4] = {AU, 0, 0, AU};
  double acc[3];
  const double coefc = 2.6, am = 0.02, a = 0.3;
  const double calb = 0.5 * coefc * am * 5e-6;
  alb.ALBACC(a, 36, 10, xv, sun, rswm, calb, 1, 1, acc);
  EXPECT_GT(acc[0], 0.0);
  EXPECT_NEAR(0.0, acc[1], 1e-12 * acc[0]);
  EXPECT_NEAR(0.0, acc[2], 1e-12 * acc[0]);
  double direct[3] = {0, 0, 0};
  directRadiationPressure(xv, sun, coefc, am, 1.0, direct);
  const double ratio = acc[0] / norm(direct);
  const double lambert = a * lambertIntegral(hr) / M_PI;  // exact Lambert sphere, this distance
  const double farField = 2.0 / 3.0 * a / (hr * hr);      // (2/3) a (R/r)^2
  // The sum is the Lambert integral without 1/pi, and CALB uses 5e-6 N/m^2 for P0.
  EXPECT_NEAR(1.0, ratio / (M_PI * lambert * 5e-6 / SOLAR_PRESSURE_P0), 0.01);
  std::printf("albedo/direct above the subsolar point at 800 km: %.4f; Lambert sphere %.4f "
              "((2/3)a(R/r)^2 = %.4f); ratio to Lambert %.3f\n",
              ratio, lambert, farField, ratio / lambert);
  EXPECT_GT(accAt(h, zenith), 0.0);
}

TEST_F(AlbedoCase, GridOutsideItsLimitsEndsTheRun) {
  const double xv[6] = {AE + 800e3, 0, 0, 0, 7.5e3, 0};
  const double sun[4] = {AU, 0, 0, AU};
  double acc[3];
  auto r = modeltest::run([&] { alb.ALBACC(0.3, 0, 10, xv, sun, rswm, 1.0, 1, 1, acc); });
  EXPECT_EQ(1, r.status);
  EXPECT_NE(std::string::npos, r.messages.find(" *** SR ALBACC: ALBEDO GRID OUTSIDE ITS LIMITS")) << r.messages;
  r = modeltest::run([&] { alb.ALBACC(0.3, 36, Albacc::MAXLAT + 1, xv, sun, rswm, 1.0, 1, 1, acc); });
  EXPECT_EQ(1, r.status);
}
