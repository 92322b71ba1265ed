// FK4 to FK5 against ERFA; the analytical Sun and Moon against DE200 over
// 1960-2060; the Sun and Moon tables of SUNPOS/MOONPOS and QITPOL.
#include <erfa.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "m2_fixture.h"
#include "quoted.h"
#include "sunmoon.h"
#include "vecmat.h"

namespace {

using m2test::Fixture;
constexpr double kPi = 3.141592653589793;
constexpr double kArcsec = kPi / 648000.0;
constexpr double kAu = 1.4959787e11;

double angle(const double a[3], const double b[3]) {
  double c[3];
  eraPxp(const_cast<double*>(a), const_cast<double*>(b), c);
  return std::atan2(eraPm(c), eraPdp(const_cast<double*>(a), const_cast<double*>(b)));
}

class SunMoon : public Fixture {};

TEST_F(SunMoon, Fk4to5AgainstErfaOver1950To2060) {
  double worst = 0;
  int count = 0;
  for (int i = 0; i < 400; ++i) {
    const double ra = 2 * kPi * std::fmod(i * 0.6180339887, 1.0);
    const double dec = std::asin(std::fmod(i * 0.7548776662, 2.0) - 1.0) * 0.999;
    double r0[3];
    eraS2c(ra, dec, r0);
    const double zero[3] = {0, 0, 0};
    double r1[3], rate[3], par = 0, rv = 0;
    tl::FK4TO5(r0, zero, 0.0, 0.0, r1, rate, par, rv);
    EXPECT_EQ(par, 0.0);
    EXPECT_EQ(rv, 0.0);
    double r2000, d2000, dr, dd, p, v;
    eraFk425(ra, dec, 0.0, 0.0, 0.0, 0.0, &r2000, &d2000, &dr, &dd, &p, &v);
    for (double year = 1950.0; year <= 2060.0; year += 11.0) {
      const double tc = (year - 2000.0) / 100.0;
      double ours[3], theirs[3];
      for (int k = 0; k < 3; ++k) ours[k] = r1[k] + tc * rate[k];
      eraS2c(r2000 + dr * (year - 2000.0), d2000 + dd * (year - 2000.0), theirs);
      worst = std::max(worst, angle(ours, theirs));
      ++count;
    }
  }
  // A star with proper motion, parallax and radial velocity.
  const double ra = 1.234, dec = -0.4321, pmr = 1e-7, pmd = -2e-7, px = 0.3, rv0 = 25.0;
  double r0[3], r0d[3];
  eraS2c(ra, dec, r0);
  // Rate of the unit vector (radians per tropical century) from the angular rates per year.
  r0d[0] = (-std::sin(ra) * std::cos(dec) * pmr - std::cos(ra) * std::sin(dec) * pmd) * 100;
  r0d[1] = (std::cos(ra) * std::cos(dec) * pmr - std::sin(ra) * std::sin(dec) * pmd) * 100;
  r0d[2] = std::cos(dec) * pmd * 100;
  double r1[3], rate[3], par = 0, rv = 0;
  tl::FK4TO5(r0, r0d, px, rv0, r1, rate, par, rv);
  double r2000, d2000, dr, dd, p, v;
  eraFk425(ra, dec, pmr, pmd, px, rv0, &r2000, &d2000, &dr, &dd, &p, &v);
  double theirs[3];
  eraS2c(r2000, d2000, theirs);
  worst = std::max(worst, angle(r1, theirs));
  EXPECT_NEAR(par, p, 1e-7 * p);
  EXPECT_NEAR(rv, v, 1e-8);
  std::printf("FK4TO5 vs eraFk425: %d directions and epochs, max difference %.3g rad\n", count + 1, worst);
  EXPECT_LT(worst, 1e-9);
}

TEST_F(SunMoon, SunSeriesPropertiesAndSystems) {
  // The two Sun routines share longitude, latitude and distance.
  for (double t = 37000.0; t < 73000.0; t += 997.3) {
    double p1[3], p2[3], d1, d2, l1, l2, b1, b2;
    tl::SUNB50(t, p1, d1, l1, b1);
    tl::SUNJ20(t, p2, d2, l2, b2);
    EXPECT_EQ(d1, d2);
    EXPECT_EQ(l1, l2);
    EXPECT_EQ(b1, b2);
    EXPECT_GT(d1, 0.983);
    EXPECT_LT(d1, 1.017);
    EXPECT_NEAR(std::sqrt(p1[0] * p1[0] + p1[1] * p1[1] + p1[2] * p1[2]), d1, 1e-12);
    EXPECT_GT(angle(p1, p2), 100 * kArcsec);  // B1950 and J2000 vectors differ by the precession
  }
  double lon, lat, par, ra, dec;
  for (double t = 40000.0; t < 41000.0; t += 0.77) {
    tl::MONB50(t, lon, lat, par, ra, dec);
    EXPECT_GE(ra, 0.0);
    EXPECT_LT(ra, 2 * kPi);
  }
}

// Analytical series against DE200 over 1960-2060 (geometric, J2000.0).
// The rows of Newcomb's perturbation tables as Newcomb published them (phases in
// 0.1 degree, Mercury's in whole degrees), and the phases published more precisely
// as multiples of 180 degrees.
TEST(NewcombTables, PublishedRowsAndPrecisePhases) {
  // group (0 Mercury, 1 Venus, 2 Mars, 3 Jupiter, 4 Saturn, 5-8 their latitude
  // groups), row, the published columns.
  const struct { int group, row; std::vector<double> columns; } rows[] = {
      {0, 1, {13, 28, 335, 243, 1, -1}},
      {1, 2, {4838, 2359, -1, 1, 2091, 2991}},
      {1, 7, {5526, 6842, -2, 2, 583, 1483}},
      {2, 5, {2043, 2057, 2, 2, 2538, 3439}},
      {3, 3, {7208, 7067, 1, -1, 895, 1795}},
      {4, 2, {419, 429, 1, -1, 106, 1006}},
      {5, 11, {-3, 210, 4, 1518}},
      {7, 5, {2, 166, -1, 2655}},
      {8, 1, {1, 6, -1, 2600}},
      {8, 2, {1, 6, 1, 2800}},
  };
  for (const auto& r : rows) {
    const std::vector<double> got = tl::newcombSunTerm(r.group, r.row);
    ASSERT_EQ(r.columns.size(), got.size()) << r.group << " " << r.row;
    const bool mercury = r.group == 0, latitude = r.group >= 5;
    for (std::size_t c = 0; c < got.size(); ++c) {
      const bool phase = mercury ? (c == 2 || c == 3) : latitude ? c == 3 : c >= 4;
      if (!phase) {
        EXPECT_EQ(r.columns[c], got[c]) << "group " << r.group << " row " << r.row << " column " << c + 1;
      } else {
        // A phase replaced by its precise value still rounds to the published one.
        const double unit = mercury ? 1.0 : 0.1;
        EXPECT_NEAR(r.columns[c], got[c] / unit, 0.5) << "group " << r.group << " row " << r.row << " column " << c + 1;
      }
    }
  }
  // group, row, longitude and radius phases / 180 degrees (0: as in the table).
  const struct { int group, row; double lon, rad; } precise[] = {
      {1, 2, 1.6616762, 1.1615555},   {1, 7, 0.82396275, 0.32399055}, {1, 8, 1.7552406, 0},
      {1, 11, 0.9872778, 0.4865},     {1, 12, 1.9180739, 1.4180555},  {1, 13, 1.7673333, 0},
      {1, 16, 0, 0.646},              {2, 5, 1.9104906, 1.4101572},   {2, 6, 1.1133428, 0},
      {2, 10, 1.8826667, 0},          {2, 13, 0.58433336, 0.08427778}, {2, 14, 1.8558333, 0},
      {3, 3, 0.9973983, 0.49747223},  {3, 4, 1.4623151, 0},           {3, 7, 0.48413888, 1.983935},
      {3, 8, 0.6082961, 0.10814833},  {3, 12, 0.45916668, 1.9586667}, {4, 2, 0.5587778, 0},
      {4, 3, 1.497, 0},
  };
  for (const auto& p : precise) {
    const std::vector<double> got = tl::newcombSunTerm(p.group, p.row);
    ASSERT_EQ(6u, got.size());
    if (p.lon != 0) {
      EXPECT_NEAR(p.lon * 180.0, got[5], 1e-9) << p.group << " " << p.row;
    }
    if (p.rad != 0) {
      EXPECT_NEAR(p.rad * 180.0, got[4], 1e-9) << p.group << " " << p.row;
    }
  }
  // The sizes of the groups; nothing outside them.
  const int sizes[] = {4, 39, 45, 21, 11, 22, 3, 7, 2};
  for (int g = 0; g < 9; ++g) {
    EXPECT_FALSE(tl::newcombSunTerm(g, sizes[g]).empty()) << g;
    EXPECT_TRUE(tl::newcombSunTerm(g, sizes[g] + 1).empty()) << g;
  }
  EXPECT_TRUE(tl::newcombSunTerm(9, 1).empty());
}

TEST_F(SunMoon, AnalyticalSeriesAgainstDe200) {
  if (m2test::dataFile("de200.eph").empty()) GTEST_SKIP() << "DE200 file not made";
  setKeys({{"JPLEPH", "${B}/de200.eph"}});
  tl::jplState().ctrl.ncomp = 1;
  double sunAng = 0, sunDist = 0, moonAng = 0, moonDist = 0, sunB50 = 0, moonB50 = 0;
  double sunAt = 0, moonAt = 0;
  int n = 0;
  const double t0 = 36913.0, t1 = 73487.0;
  for (double t = t0; t <= t1; t += 1.37) {
    double jpl[3], ours[3], dist, lon, lat, par;
    ASSERT_EQ(tl::JEPEPH(t + 2400000.5, 11, 3, jpl), 0);
    tl::SUNJ20(t, ours, dist, lon, lat);
    const double a = angle(ours, jpl);
    if (a > sunAng) sunAng = a, sunAt = t;
    sunDist = std::max(sunDist, std::fabs(dist - eraPm(jpl)) * kAu);
    // B1950: DE200 precessed to the mean equator of date, then back to B1950.0 with
    // the IAU 1976 precession (FK4's equinox and E-terms not modelled: ~1").
    double pm[3][3], pb[3][3], date[3], b50[3], sb[3];
    eraPmat76(2400000.5, t, pm);
    eraRxp(pm, jpl, date);
    tl::PREB50(t, pb);
    tl::MATTV3(date, pb, b50);
    tl::SUNB50(t, sb, dist, lon, lat);
    sunB50 = std::max(sunB50, angle(sb, b50));

    double mj[3], mo[3];
    ASSERT_EQ(tl::JEPEPH(t + 2400000.5, 10, 3, mj), 0);
    tl::MONJ20(t, mo, dist, lon, lat, par);
    const double b = angle(mo, mj);
    if (b > moonAng) moonAng = b, moonAt = t;
    moonDist = std::max(moonDist, std::fabs(dist - eraPm(mj) * kAu));
    // MONB50: apparent place of date against DE200 with precession and nutation.
    double ra, dec, nm[3][3], app[3], mdate[3];
    tl::MONB50(t, lon, lat, par, ra, dec);
    eraRxp(pm, mj, mdate);
    eraNutm80(2400000.5, t, nm);
    eraRxp(nm, mdate, app);
    double ours2[3];
    eraS2c(ra, dec, ours2);
    moonB50 = std::max(moonB50, angle(ours2, app));
    ++n;
  }
  std::printf("Analytical vs DE200 over MJD %.0f-%.0f (%d epochs):\n", t0, t1, n);
  std::printf("  SUNJ20: max %.2f\" (at MJD %.1f), distance %.0f km; SUNB50: max %.2f\"\n",
              sunAng / kArcsec, sunAt, sunDist / 1000.0, sunB50 / kArcsec);
  std::printf("  MONJ20: max %.2f\" (at MJD %.1f), distance %.1f km; MONB50 (apparent of date): max %.2f\"\n",
              moonAng / kArcsec, moonAt, moonDist / 1000.0, moonB50 / kArcsec);
  // Newcomb's Sun with its full perturbation tables: 1.2" at most in J2000.0; the
  // B1950.0 comparison adds the FK4 equinox and E-terms that DE200 does not carry.
  EXPECT_LT(sunAng, 1.5 * kArcsec);
  EXPECT_LT(sunB50, 2.6 * kArcsec);
  EXPECT_LT(moonAng, 30 * kArcsec);
  EXPECT_LT(moonB50, 35 * kArcsec);
  EXPECT_LT(moonDist, 60000.0);
  EXPECT_LT(sunDist, 3.5e5);
  // The figures the README gives for the series (J2000.0).
  EXPECT_TRUE(tltest::pageQuotes(
      "README.md", tltest::quote("it agrees with DE200 to %.0f\". Newcomb's Sun carries all its perturbation rows and "
                                 "agrees with DE200 to %.1f\" (J2000.0)",
                                 moonAng / kArcsec, sunAng / kArcsec)));
}

TEST_F(SunMoon, QitpolExactAtEpochsAndMessages) {
  const double t[3] = {10.0, 11.0, 12.0};
  const double f[6] = {1.0, 2.0, 4.0, 3.0, 9.0, 4.0};  // y = x^2-ish in the first value
  double y[2];
  for (int k = 0; k < 3; ++k) {
    tl::QITPOL(3, 2, t, f, t[k], y);
    EXPECT_DOUBLE_EQ(y[0], f[2 * k]);
    EXPECT_DOUBLE_EQ(y[1], f[2 * k + 1]);
  }
  tl::QITPOL(3, 2, t, f, 10.5, y);
  EXPECT_DOUBLE_EQ(y[0], 2.25);
  const double td[4] = {13.0, 12.0, 11.0, 10.0};
  const double fd[4] = {16.0, 9.0, 4.0, 1.0};
  tl::QITPOL(4, 1, td, fd, 10.5, y);
  EXPECT_DOUBLE_EQ(y[0], 2.25);
  EXPECT_EQ(exitCode([&] { tl::QITPOL(2, 1, t, f, 10.5, y); }), 2);
  EXPECT_EQ(messages(), "\n *** SR QITPOL: NOT ENOUGH VALUES FOR QUADR. INTERPOLATION\n"
                        "                NUMBER OF VALUES:  2\n\n");
  clearMessages();
  EXPECT_EQ(exitCode([&] { tl::QITPOL(3, 1, t, f, 12.5, y); }), 2);
  EXPECT_EQ(messages(), "\n *** SR QITPOL: ARGUMENT OUT OF RANGE\n"
                        "                ARGUMENT       :      12.500\n"
                        "                RANGE START    :      10.000\n"
                        "                RANGE END      :      12.000\n\n");
}

TEST_F(SunMoon, PositionTablesFillOnlyWhenLeaving) {
  setKeys({});
  double x[4];
  tl::SUNPOS(2, 0.5, 50000.0, x);
  tl::SUNPOS(2, 0.5, 50000.0 + 10.0 / 1440.0, x);
  auto& sun = tl::sunMoonState().sun;
  EXPECT_EQ(sun.fills, 3);  // one fill for both calls
  EXPECT_FALSE(sun.ephemeris);
  // A grid point starts the table of its epoch (the value depends on the epoch alone),
  // and gives the model's value.
  tl::SUNPOS(2, 0.5, 50000.0 + 1.0 / 24.0, x);
  EXPECT_EQ(sun.fills, 6);
  double p[3], d, l, b;
  tl::SUNJ20(50000.0 + 1.0 / 24.0, p, d, l, b);
  EXPECT_NEAR(x[0], p[0] * kAu, 0.05);
  EXPECT_NEAR(x[3], d * kAu, 0.05);
  // An earlier epoch: the grid point at or below it, on the grid from MJD 0 (a step of
  // 24 h is taken as the Sun's longest, 1 h).
  tl::sunMoonState().reset();
  tl::SUNPOS(2, 24.0, 50000.0, x);
  tl::SUNPOS(2, 24.0, 49999.5, x);
  const auto& tb = tl::sunMoonState().sun.table[1];
  EXPECT_EQ(tb.t[0], 49999.5);
  EXPECT_NEAR(tb.t[1], 49999.5 + 1.0 / 24.0, 1e-9);
  EXPECT_NEAR(tb.t[2], 49999.5 + 2.0 / 24.0, 1e-9);
}

// The tables against the series they interpolate, at the steps their callers ask for
// (the force model's 24 and 6 h, the shadow search's 1 h, the arc tables' 0.5 h): the
// Sun within 5 m, the Moon within 5 m, whatever the step, so that the grid the values
// come from never moves a force or a shadow's epoch.
TEST_F(SunMoon, PositionTablesFollowTheSeriesAtEveryStep) {
  setKeys({});
  for (double step : {24.0, 6.0, 2.0, 1.0, 0.5}) {
    tl::sunMoonState().reset();
    double worstSun = 0, worstMoon = 0;
    for (int i = 0; i < 2000; ++i) {
      const double t = 51000.0 + i * 0.00713;
      double x[4], m[4], p[3], q[3], d, l, b, dm, lm, bm, pm;
      tl::SUNPOS(2, step, t, x);
      tl::MOONPOS(2, step, t, m);
      tl::SUNJ20(t, p, d, l, b);
      tl::MONJ20(t, q, dm, lm, bm, pm);
      for (int k = 0; k < 3; ++k) {
        worstSun = std::max(worstSun, std::fabs(x[k] - p[k] * kAu));
        worstMoon = std::max(worstMoon, std::fabs(m[k] - q[k]));
      }
    }
    std::printf("step %4.1f h: Sun within %.2f m, Moon within %.2f m of the series\n", step, worstSun, worstMoon);
    EXPECT_LT(worstSun, 5.0) << step;
    EXPECT_LT(worstMoon, 5.0) << step;
  }
}

// A position depends on its epoch and step alone: the same epochs give bit-identical
// positions whatever was asked before (other epochs, another step).
TEST_F(SunMoon, PositionsIndependentOfEarlierCalls) {
  setKeys({});
  const double epochs[] = {50000.3, 50000.3 + 1.0 / 24.0, 50001.0, 49999.73};
  auto values = [&]() {
    std::vector<double> v;
    for (double t : epochs)
      for (double step : {24.0, 1.0, 0.5}) {
        double x[4], m[4];
        tl::SUNPOS(2, step, t, x);
        tl::MOONPOS(2, step, t, m);
        v.insert(v.end(), {x[0], x[1], x[2], x[3], m[0], m[1], m[2], m[3]});
      }
    return v;
  };
  const std::vector<double> plain = values();
  tl::sunMoonState().reset();
  double x[4];
  tl::SUNPOS(2, 24.0, 50000.1234, x);
  tl::MOONPOS(2, 1.0, 49999.9, x);
  tl::SUNPOS(2, 0.5, 50001.01, x);
  EXPECT_EQ(plain, values());
}

TEST_F(SunMoon, TablesAreKeptApartPerReferenceSystem) {
  setKeys({});
  double b50[4], j20[4], again[4];
  tl::SUNPOS(1, 0.5, 51000.0, b50);
  tl::SUNPOS(2, 0.5, 51000.0, j20);
  tl::SUNPOS(1, 0.5, 51000.0, again);
  EXPECT_GT(angle(b50, j20), 100 * kArcsec);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(b50[k], again[k]);
  double p[3], d, l, b;
  tl::SUNB50(51000.0, p, d, l, b);
  EXPECT_NEAR(b50[0], p[0] * kAu, 1e-3);
  tl::MOONPOS(2, 0.5, 51000.0, j20);
  tl::MOONPOS(1, 0.5, 51000.0, b50);
  EXPECT_GT(angle(b50, j20), 100 * kArcsec);
  tl::MOONPOS(2, 0.5, 51000.01, again);
  EXPECT_LT(angle(again, j20), 1000 * kArcsec);
}

TEST_F(SunMoon, MoonB1950ThroughPrecessionAndNutation) {
  setKeys({});
  double x[4];
  tl::MOONPOS(1, 0.5, 51000.0, x);
  double lon, lat, par, ra, dec;
  tl::MONB50(51000.0, lon, lat, par, ra, dec);
  const double r = 6378137.0 / std::sin(par);
  EXPECT_NEAR(x[3], r, 1e-6);
  double v[3] = {r * std::cos(dec) * std::cos(ra), r * std::cos(dec) * std::sin(ra), r * std::sin(dec)};
  double p[3][3], n[3][3];
  tl::PREB50(51000.0, p);
  tl::NUTAPP(51000.0, n);
  tl::MATTV3(v, n, v);
  tl::MATTV3(v, p, v);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(x[k], v[k], 1.0);
}

TEST_F(SunMoon, EphemerisForJ2000OnlyAndNeverForB1950) {
  if (m2test::dataFile("de200.eph").empty()) GTEST_SKIP() << "DE200 file not made";
  setKeys({{"JPLEPH", "${B}/de200.eph"}});
  double x[4];
  tl::SUNPOS(1, 0.5, 51000.0, x);
  tl::MOONPOS(1, 0.5, 51000.0, x);
  EXPECT_FALSE(tl::jplState().opened);  // B1950: the JPL file is never read
  EXPECT_TRUE(tl::sunMoonState().sun.ephemeris);
  tl::SUNPOS(2, 0.5, 51000.0, x);
  EXPECT_TRUE(tl::jplState().opened);
  double r[3];
  ASSERT_EQ(tl::JEPEPH(51000.0 + 2400000.5, 11, 3, r), 0);
  EXPECT_NEAR(x[0], r[0] * kAu, 1e-3);
  EXPECT_NEAR(x[3], eraPm(r) * kAu, 1e-3);
  tl::MOONPOS(2, 0.5, 51000.0, x);
  ASSERT_EQ(tl::JEPEPH(51000.0 + 2400000.5, 10, 3, r), 0);
  EXPECT_NEAR(x[2], r[2] * kAu, 1e-6);
  // An epoch outside the ephemeris ends the run after JEPEPH's message.
  EXPECT_EQ(exitCode([&] { tl::SUNPOS(2, 0.5, 80000.0, x); }), 2);
  EXPECT_NE(messages().find("EPOCH OUT OF RANGE"), std::string::npos);
}

}  // namespace
