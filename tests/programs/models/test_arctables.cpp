// Sun, Moon, precession, nutation and pole tables over an arc (MOSUPN).
#include <cmath>
#include <cstdio>
#include <string>

#include "m2_fixture.h"

namespace {

using m2test::Fixture;

// Daily pole records (MJD layout) from 49990 to 50010 with a leap second at 50001:
// GPS-UTC 10 -> 11 s and UT1-UTC up by one second.
std::string poleFile() {
  std::string s = "TEST\n-\n MJD    X-POLE   Y-POLE   UT1-UTC\n         (\")      (\")\n";
  for (int mjd = 49990; mjd <= 50010; ++mjd) {
    const bool after = mjd >= 50001;
    char b[80];
    std::snprintf(b, sizeof b, "%5d.%8.4f%9.4f%10.5f%7d.\n", mjd, 0.1 + 0.001 * (mjd - 49990),
                  0.3 - 0.0005 * (mjd - 49990), -0.4 - 0.002 * (mjd - 49990) + (after ? 1.0 : 0.0),
                  after ? 11 : 10);
    s += b;
  }
  return s;
}

class Arc : public Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    writeFile("pole.dat", poleFile());
    setKeys({{"POLE", "${D}/pole.dat"}});
  }
  struct Out {
    double xp = -1, yp = -1, ut1 = -1, gps = -1;
    double pre[3][3], nut[3][3], sun[4], moon[4];
    Out() {
      for (auto& r : pre)
        for (double& v : r) v = -7;
      for (auto& r : nut)
        for (double& v : r) v = -7;
      for (double& v : sun) v = -7;
      for (double& v : moon) v = -7;
    }
  };
  static void eval(double t, int sel, Out& o) {
    tl::MOSUPN(t, sel, 0, 0, 0, o.xp, o.yp, o.ut1, o.gps, o.pre, o.nut, o.sun, o.moon);
  }
  static void build(double start, double end, double step) {
    Out o;
    tl::MOSUPN(0.0, -1, start, end, step, o.xp, o.yp, o.ut1, o.gps, o.pre, o.nut, o.sun, o.moon);
  }
};

TEST_F(Arc, QitcenIsTheCentredQuadratic) {
  for (double u : {-1.0, 0.0, 1.0, 0.3}) {
    const double y = tl::QITCEN(u, u * u, 1.0 - 2 + 3, 3.0, 1.0 + 2 + 3);  // 3 + 2u + u^2... at -1,0,1
    EXPECT_DOUBLE_EQ(y, 3.0 + 2.0 * u + u * u);
  }
}

TEST_F(Arc, PointCounts) {
  build(50000.0, 50001.0, 0.5);
  EXPECT_EQ(tl::arcTableState().count, 49);
  build(50000.0, 50001.01, 0.5);
  EXPECT_EQ(tl::arcTableState().count, 50);
  build(50000.0, 50001.0 + 0.5 / 1440.0, 0.5);  // within one minute past a point: no point added
  EXPECT_EQ(tl::arcTableState().count, 49);
  build(50000.0, 50000.0, 0.5);  // a short arc still gets the three points of one quadratic
  EXPECT_EQ(tl::arcTableState().count, 3);
  Out o;
  eval(50000.0, -1, o);
  EXPECT_EQ(o.sun[3] > 1.4e11, true);
}

TEST_F(Arc, GridPointsGiveStoredValuesAndSelectionsLeaveOthersAlone) {
  build(50000.0, 50001.0, 0.5);
  const auto& s = tl::arcTableState();
  const int k = 10;  // 0-based point
  Out o;
  eval(s.epoch[k], -1, o);
  EXPECT_EQ(o.xp, s.xp[k]);
  EXPECT_EQ(o.gps, s.gps[k]);
  EXPECT_EQ(o.pre[1][2], s.pre[9 * k + 5]);
  EXPECT_EQ(o.nut[2][0], s.nut[9 * k + 6]);
  EXPECT_EQ(o.sun[2], s.sun[4 * k + 2]);
  EXPECT_EQ(o.moon[3], s.moon[4 * k + 3]);
  // Selection 2: the Sun only.
  Out two;
  eval(s.epoch[k] + 0.001, 2, two);
  EXPECT_EQ(two.xp, -1.0);
  EXPECT_EQ(two.pre[0][0], -7.0);
  EXPECT_EQ(two.moon[0], -7.0);
  EXPECT_NE(two.sun[0], -7.0);
  Out three;
  eval(s.epoch[k] + 0.001, 3, three);
  EXPECT_EQ(three.sun[0], -7.0);
  EXPECT_NE(three.moon[0], -7.0);
  Out none;
  eval(s.epoch[k] + 0.001, 7, none);
  EXPECT_EQ(none.sun[0], -7.0);
  EXPECT_EQ(none.xp, -1.0);
}

TEST_F(Arc, InterpolationAgainstTheDirectRoutines) {
  // The table in J2000 from the analytical series; compare with fresh direct calls.
  build(50000.0, 50002.0, 0.5);
  std::vector<double> ts;
  for (int i = 0; i < 95; ++i) ts.push_back(50000.013 + i * 0.021);
  double worstSun = 0, worstMoon = 0, worstPre = 0, worstNut = 0, worstPole = 0;
  for (double t : ts) {
    Out o;
    eval(t, -1, o);
    const double tt = t + 51.184 / 86400.0;
    double p[3][3], q[3][3], pd[3][3], qd[3][3], sun[4], moon[4], dist, lon, lat, par;
    tl::PREJ20(tt, pd);
    tl::NUTTAB(tt, qd);
    double sp[3], mp[3];
    tl::SUNJ20(tt, sp, dist, lon, lat);
    for (int k = 0; k < 3; ++k) sun[k] = sp[k] * 1.4959787e11;
    tl::MONJ20(tt, mp, dist, lon, lat, par);
    for (int k = 0; k < 3; ++k) moon[k] = mp[k];
    (void)p, (void)q;
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) {
        worstPre = std::max(worstPre, std::fabs(o.pre[r][c] - pd[r][c]));
        worstNut = std::max(worstNut, std::fabs(o.nut[r][c] - qd[r][c]));
      }
    for (int k = 0; k < 3; ++k) {
      worstSun = std::max(worstSun, std::fabs(o.sun[k] - sun[k]));
      worstMoon = std::max(worstMoon, std::fabs(o.moon[k] - moon[k]));
    }
    tl::poleState().polval = tl::PoleState::Buffer();
    double x, y, u, g;
    tl::POLVAL(t, 1, x, y, u, g);
    worstPole = std::max(worstPole, std::fabs(o.xp - x));
  }
  EXPECT_LT(worstPre, 1e-12);
  EXPECT_LT(worstNut, 3e-10);  // linear over the one-hour grid of NUTAMT: 0.03 mas
  EXPECT_LT(worstSun, 100.0);   // metres
  EXPECT_LT(worstMoon, 20.0);   // metres
  EXPECT_LT(worstPole, 1e-11);  // radians
}

TEST_F(Arc, LeapSecondInsideTheThreePoints) {
  build(50000.0, 50002.0, 0.5);
  clearMessages();
  Out o;
  eval(50000.99, 1, o);  // points 50000.958, 50000.979, 50001.0: the last one after the leap
  EXPECT_NEAR(o.gps * 86400.0, 10.0, 1e-9);
  // UT1-UTC continues the values of before the leap second.
  const double expect = -0.4 - 0.002 * 10.99;
  EXPECT_NEAR(o.ut1 * 86400.0, expect, 2e-3);
  // After the leap second, GPS-UTC is 11 s and UT1-GPS has no jump.
  Out a;
  eval(50001.05, 1, a);
  EXPECT_NEAR(a.gps * 86400.0, 11.0, 1e-9);
  const double before = (o.ut1 - o.gps) * 86400.0, after = (a.ut1 - a.gps) * 86400.0;
  EXPECT_NEAR(after - before, -0.002 * 0.06, 2e-3);
}

TEST_F(Arc, MessagesBeforeBuildOutsideAndTooMany) {
  Out o;
  EXPECT_EQ(exitCode([&] { eval(50000.5, -1, o); }), 2);
  EXPECT_EQ(messages(), "\n *** SR MOSUPN: ATTEMPT TO EVALUATE SUN/MOON TABLE\n"
                        "                BEFORE INITIALIZATION !\n\n");
  clearMessages();
  build(50000.0, 50001.0, 0.5);
  clearMessages();
  // 30 s before the start: still inside (k = 2, u just below -1).
  EXPECT_EQ(exitCode([&] { eval(50000.0 - 30.0 / 86400.0, -1, o); }), -1);
  EXPECT_EQ(exitCode([&] { eval(50001.0 + 30.0 / 86400.0, -1, o); }), -1);
  EXPECT_TRUE(messages().empty());
  EXPECT_EQ(exitCode([&] { eval(50000.0 - 2.0 / 1440.0, -1, o); }), 2);
  EXPECT_EQ(messages(), "\n *** SR MOSUPN: REQUESTED TIME FOR SUN/MOON TABLE OUTSIDE TABLE\n"
                        "                REQUESTED TIME: 1995-10-09 23:58:00\n"
                        "                START OF TABLE: 1995-10-10 00:00:00\n"
                        "                END OF TABLE  : 1995-10-11 00:00:00\n\n");
  clearMessages();
  // Past the last point by more than a minute (but less than a step): outside.
  EXPECT_EQ(exitCode([&] { eval(50001.0 + 5.0 / 1440.0, -1, o); }), 2);
  EXPECT_NE(messages().find("OUTSIDE TABLE"), std::string::npos);
  clearMessages();
  EXPECT_EQ(exitCode([&] { build(50000.0, 50000.0 + 20000.0 / 48.0, 0.5); }), 2);
  EXPECT_EQ(messages(), "\n *** SR MOSUPN: TOO MANY DATA POINTS OF SUN/MOON TABLE\n"
                        "                NUMBER OF POINTS RTEQUESTED  :20001\n"
                        "                MAX. NUMBER OF POINTS ALLOWED:20000\n\n");
}

// One rule for the end of a build: every epoch up to the end given to the build
// evaluates, whatever the arc's length; an end one minute past a grid point (an arc of
// 61, 91, 121, ... 1471 minutes, rounding either way) gets the next point.
TEST_F(Arc, EveryEndOfABuildEvaluates) {
  Out o;
  std::vector<int> lengths;
  for (int minutes = 1; minutes <= 1471; minutes += minutes < 121 || minutes >= 1441 ? 1 : 30) lengths.push_back(minutes);
  for (double start : {50000.0, 50000.913194444445})
    for (int minutes : lengths)
      for (double extra : {0.0, -1e-9, 1e-9}) {
        const double end = start + minutes / 1440.0 + extra;
        build(start, end, 0.5);
        clearMessages();
        ASSERT_EQ(exitCode([&] { eval(end, -1, o); }), -1) << start << " + " << minutes << " min" << messages();
      }
}

// The table of an arc reaches 0.3 days past the arc's end on the build's grid, with the
// pole values of the arc's end past it; the Sun and the Moon of every point are the
// bodies' own.
TEST_F(Arc, ArcTableReachesPastTheEndWithTheEndsPole) {
  const double start = 50000.0, end = 50000.0 + 61.0 / 1440.0;
  tl::buildArcTables(start, end, 0.5);
  const auto& s = tl::arcTableState();
  EXPECT_EQ(s.count, tl::arcTablePoints(start, end + tl::ARC_TABLE_REACH, 0.5));
  EXPECT_GE(s.epoch.back(), end + tl::ARC_TABLE_REACH - 1.0 / 1440.0);
  Out o;
  clearMessages();
  EXPECT_EQ(exitCode([&] { eval(end + 0.29, -1, o); }), -1) << messages();
  double x, y, u, g;
  tl::poleState().polval = tl::PoleState::Buffer();
  tl::POLVAL(end, 1, x, y, u, g);
  EXPECT_EQ(s.xp.back(), x);
  EXPECT_EQ(s.ut1.back(), u);
  double sun[4];
  tl::SUNPOS(tl::REFSYS, 0.5, s.epoch.back() + 51.184 / 86400.0, sun);
  EXPECT_NEAR(s.sun[4 * (s.count - 1)], sun[0], 1e-3);
}

TEST_F(Arc, BuiltInTheReferenceSystemOfTheBuild) {
  tl::REFSYS = 1;
  build(50000.0, 50000.5, 0.5);
  tl::REFSYS = 2;
  Out o;
  eval(50000.25, 2, o);
  double p[3], d, l, b;
  tl::SUNB50(50000.25 + 51.184 / 86400.0, p, d, l, b);
  EXPECT_NEAR(o.sun[0], p[0] * 1.4959787e11, 200.0);
}

}  // namespace
