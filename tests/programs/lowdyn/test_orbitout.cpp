// Orbit files of the orbit determination from an integrated arc: the tabular
// orbit (grid from the day of the arc start, epochs before the first interval
// skipped), the precise orbit of several satellites, and the standard orbit.
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

#include "calendar.h"
#include "constants.h"
#include "elements.h"
#include "ephout.h"
#include "lowdyn.h"
#include "lowdynfixture.h"
#include "orbitfiles.h"
#include "orbitout.h"
#include "pole.h"
#include "precnut.h"
#include "rdpre.h"
#include "refsys.h"
#include "sunmoon.h"
#include "vecmat.h"
#include "wtstdo.h"

using namespace tl;
using ldytest::numbers;

namespace {

constexpr double GM = 3.986004418e14;

using ldytest::linesOf;

class OrbitOut : public LowdynFileTest {
 protected:
  void SetUp() override {
    LowdynFileTest::SetUp();
    if (!std::filesystem::exists(TL_MODELS_DATA_DIR "/pole.dat")) GTEST_SKIP() << "no pole file";
    reset();
    CONSTS.PI = M_PI;
    CONSTS.GM = GM;
    CONSTS.AE = 6378137.0;
    keys = {{"POLE", {TL_MODELS_DATA_DIR "/pole.dat"}}, {"STDORB", {(dir / "STD.ORB").string()}}};
    writeInput();
  }
  void TearDown() override {
    reset();
    CONSTS.reset();
    LowdynFileTest::TearDown();
  }
  static void reset() { ldytest::resetModels(); }
  // The central field alone integrated from Y0 over DAYS from START as the main
  // program integrates an arc (degree 12, 60-s first step), every interval kept.
  ArcOrbit centralArc(double start, double days, const double y0[6], int iter, double maxvel, double sma) {
    ForceOptions f;
    f.neq = 3;
    f.eopPa = 2;
    ForceModel fm(f);
    fm.arc.start = start;
    fm.arc.end = start + days;
    ArcOrbit orbit;
    EXPECT_EQ(0, run([&] {
      orbit = integrateArc(fm, 12, iter, maxvel, 60.0, y0, start, days, sma, 0, 1, 1, 1, true, {});
    })) << out();
    return orbit;
  }
  // A Kepler orbit over DAYS from START.
  ArcOrbit kepler(double start, double days, double node) {
    double y0[6];
    ELEXYZ(GM, 7.0e6, 0.001, 1.7, node, 0.5, 0.0, 0.0, y0, y0 + 3);
    return centralArc(start, days, y0, 3, 1e-9, 7.0e6);
  }
  static void keplerAt(double node, double tsec, double r[3]) {
    double v[3];
    ELEXYZ(GM, 7.0e6, 0.001, 1.7, node, 0.5, 0.0, tsec, r, v);
  }
};

// Arc start MJD 53000.3 with 900 s spacing: the grid point 28 x 900 s after the
// day's start lies before the arc and is skipped; the first record is number 30.
TEST_F(OrbitOut, TabularOrbitGrid) {
  const double start = 53000.3;
  const ArcOrbit orbit = kepler(start, 0.1, 0.3);
  const std::string name = (dir / "TABOUT.TAB").string();
  OrbitFiles files;
  ASSERT_EQ(0, run([&] {
    FileUnits::instance().open(992, name, OpenSpec{});
    files.writeTaboutHeader(992, 901, start, start + 0.1, 900.0, start + 0.05);
    files.tabulateArc(orbit, 901, start, start + 0.1, 900.0, 1, true, nullptr, {});
    closeUnit(992);
  })) << out();
  const auto l = linesOf(name);
  ASSERT_GE(l.size(), 13u);
  EXPECT_EQ("TABULAR EPHEMERIS DERIVED USING LOWDYN" + std::string(15, ' ') + "  SYSTEM J2000.0", l[0]);
  // 2003-12-27, the day of the arc start, and the last record's epoch 09:30.
  EXPECT_EQ("  12   27 2003  0.000000000000D+00  0.000000000000D+00  0.000000000000D+00", l[2]);
  EXPECT_EQ("  12   27 2003  0.900000000000D+01  0.300000000000D+02  0.000000000000D+00", l[3]);
  EXPECT_EQ(" 0.900000000000D+03    10", l[4]);  // the number of records
  EXPECT_EQ("    1", l[9]);
  EXPECT_EQ("SVN     901", l[10]);
  // Records: numbers 30 .. 39 (53000.302083 .. 53000.395833).
  ASSERT_EQ(12u + 10u, l.size());
  double worst = 0;
  for (int k = 0; k < 10; ++k) {
    std::istringstream s(l[12 + k]);
    int n;
    std::string x[3];
    s >> n >> x[0] >> x[1] >> x[2];
    EXPECT_EQ(30 + k, n);
    double r[3];
    keplerAt(0.3, ((53000.0 + (29 + k) * 900.0 / 86400.0) - start) * 86400.0, r);
    for (int j = 0; j < 3; ++j) {
      x[j][x[j].find('D')] = 'E';
      worst = std::max(worst, std::fabs(std::stod(x[j]) * 1000.0 - r[j]));
    }
  }
  EXPECT_LT(worst, 0.01);
}

// The TABOUT header counts the records and names the last record's epoch, read back
// against the records: one arc from an odd start, and two arcs with a gap between them
// (whose grid points in the gap have no record).
TEST_F(OrbitOut, TabularOrbitHeaderCountsTheRecords) {
  struct Case {
    std::vector<std::pair<double, double>> arcs;
    double spacing;
    int records;
  } cases[] = {{{{53000.3, 53000.4}}, 900.0, 10},
               {{{58476.98958, 58478.0}}, 300.0, 292},
               {{{57448.0, 57448.125}}, 300.0, 37},
               {{{57448.0, 57448.25}, {57448.5, 57448.75}}, 60.0, 722},
               {{{57448.0, 57448.125}}, 1.0, 10801}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arcs.front().first);
    const std::string name = (dir / "TABOUT.TAB").string();
    std::vector<ArcOrbit> orbits;
    for (const auto& [start, end] : c.arcs) orbits.push_back(kepler(start, end - start, 0.3));
    OrbitFiles files;
    ASSERT_EQ(0, run([&] {
      FileUnits::instance().open(992, name, OpenSpec{});
      files.writeTaboutHeader(992, 901, c.arcs.front().first, c.arcs.back().second, c.spacing, c.arcs.front().first);
      for (std::size_t k = 0; k < c.arcs.size(); ++k)
        files.tabulateArc(orbits[k], 901, c.arcs[k].first, c.arcs[k].second, c.spacing, 1, true, nullptr, {});
      closeUnit(992);
    })) << out();
    const auto l = linesOf(name);
    ASSERT_GE(l.size(), 13u);
    EXPECT_EQ(c.records, static_cast<int>(l.size()) - 12);
    // Line 5: the spacing and the count, separated by a blank for every count.
    const std::vector<double> line5 = numbers(l[4]);
    ASSERT_EQ(2u, line5.size()) << l[4];
    EXPECT_EQ(c.spacing, line5[0]) << l[4];
    EXPECT_EQ(c.records, static_cast<int>(line5[1])) << l[4];
    // Line 4 (month, day, year, hours, minutes, seconds) is the epoch of the last
    // record, the first epoch of line 3 plus its number less one times the spacing.
    const auto epoch = [](const std::string& line) {
      const std::vector<double> v = numbers(line);
      return DATMJD(static_cast<int>(v[2]), static_cast<int>(v[0]), v[1]) + v[3] / 24.0 + v[4] / 1440.0 +
             v[5] / 86400.0;
    };
    const int last = std::stoi(l.back().substr(0, 5));
    EXPECT_NEAR(epoch(l[2]) + (last - 1) * c.spacing / 86400.0, epoch(l[3]), 1e-6 / 86400.0) << l[3];
  }
}

// Two satellites in one precise orbit file: both in the header, each record with
// its own number, the positions Earth-fixed; read back by the project's reader.
TEST_F(OrbitOut, PreciseOrbitOfTwoSatellites) {
  const double start = 57448.0;
  const ArcOrbit a = kepler(start, 0.05, 0.3), b = kepler(start, 0.05, 1.3);
  const std::string name = (dir / "TWO.SP3").string();
  PreciseOrbitCollector eph;
  OrbitFiles files;
  ASSERT_EQ(0, run([&] {
    files.tabulateArc(a, 5, start, start + 0.05, 600.0, 1, false, &eph, {});
    files.tabulateArc(b, 7, start, start + 0.05, 600.0, 1, false, &eph, {});
    const std::string title[4] = {"T", "", "", ""};
    eph.write(name, 994, 600.0, title, "TAUR");
  })) << out();
  fresh();
  PreciseOrbitHeader hdr;
  std::vector<PreciseOrbitEpoch> epochs;
  ASSERT_TRUE(ldytest::readPrecise(name, hdr, epochs)) << out();
  ASSERT_EQ(2, hdr.nsat);
  EXPECT_EQ(5, hdr.satnum[0]);
  EXPECT_EQ(7, hdr.satnum[1]);
  ASSERT_EQ(8u, epochs.size());  // 0 .. 72 minutes every 10 minutes
  // The reference positions with the input file named again (the nutation reads the
  // pole file's celestial pole offsets).
  writeInput();
  double worst = 0;
  for (std::size_t k = 0; k < epochs.size(); ++k)
    for (int i = 0; i < 2; ++i) {
      const double t = start + k * 600.0 / 86400.0;
      double r[3], rf[3];
      keplerAt(i == 0 ? 0.3 : 1.3, k * 600.0, r);
      ASSERT_EQ(0, run([&] { earthFixedPosition(1, t, r, rf); })) << out();
      for (int j = 0; j < 3; ++j) worst = std::max(worst, std::fabs(epochs[k].pos[i][j] - rf[j]));
    }
  EXPECT_LT(worst, 0.01);
}

// EPHOUT's Earth-fixed position: precession and nutation at the dynamical time of
// the epoch (GPS time + 51.184 s, not UTC + 51.184 s, which is 17 s earlier in 2016
// and moves a low orbiter's position by about a millimetre), the sidereal angle of
// UT1 and the pole of the pole file.
TEST_F(OrbitOut, EarthFixedPositionAtDynamicalTime) {
  const double t = 57448.3;
  const double r[3] = {6.5e6, 1.5e6, 2.5e6};
  double rf[3], ref[3];
  ASSERT_EQ(0, run([&] {
    earthFixedPosition(1, t, r, rf);
    double xp, yp, ut1, gps, pre[3][3], nut[3][3], rot[3][3], r1[3];
    POLVAL(t, 0, xp, yp, ut1, gps);
    const double tt = t + 51.184 / 86400.0;
    PRECMT(REFSYS, 24.0, tt, pre);
    NUTAMT(2, 24.0, tt, nut);
    MATV3(r, pre, r1);
    MATV3(r1, nut, r1);
    ERTPOL(GMSTRA(t + ut1 - gps) + nut[1][0], xp, yp, rot);
    MATV3(r1, rot, ref);
  })) << out();
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(ref[c], rf[c], 1e-5) << c;
}

// Standard orbit of an arc of two hours in two intervals: the polynomials give the
// orbit again; the last sample epoch of interval 1 lies on the first epoch of
// interval 2.
TEST_F(OrbitOut, StandardOrbitOfAnArc) {
  const double start = 57448.0;
  const ArcOrbit orbit = kepler(start, 1.0 / 24.0, 0.3);
  const int sat = 901;
  const std::vector<double> bounds = {start, start + 0.5 / 24.0, start + 1.0 / 24.0};
  ASSERT_EQ(0, run([&] {
    standardOrbit(orbit, 1, &sat, 1, 1, 1, bounds, 10, 1800.0, {});
    closeUnit(993);
  })) << out();
  fresh();
  OpenSpec spec;
  spec.status = "OLD";
  spec.form = UnitForm::Unformatted;
  ASSERT_EQ(0, FileUnits::instance().open(993, (dir / "STD.ORB").string(), spec));
  std::vector<std::vector<char>> r;
  for (std::vector<char> rec; FileUnits::instance().readRecord(993, rec);) r.push_back(rec);
  closeUnit(993);
  ASSERT_EQ(1u + 1u + 1u + 3u + 1u + 2u * 12u, r.size());
  double worst = 0;
  for (int intv = 0; intv < 2; ++intv) {
    const std::size_t base = 7 + intv * 12;
    for (double tau = 0; tau <= 1.0; tau += 0.1) {
      double ref[3];
      keplerAt(0.3, intv * 1800.0 + tau * 1800.0, ref);
      for (int c = 0; c < 3; ++c) {
        double p = 0;
        for (int k = 10; k >= 0; --k) {
          double v;
          std::memcpy(&v, r[base + 1 + k].data() + 8 * c, 8);
          p = p * tau + v;
        }
        worst = std::max(worst, std::fabs(p - ref[c]));
      }
    }
  }
  EXPECT_LT(worst, 0.05);
}

// Every interval is used only over the step it was collocated on.  On an orbit of
// eccentricity 0.3 the proposed step grows from perigee to apogee, often to more
// than the step used; continuing the polynomial up to the proposed step there
// extrapolates it beyond its collocation points and its error is no longer the one
// MAXVEL controls (on this orbit 2.6 mm at the interval ends within a day at MAXVEL
// 1e-10 m/s, against 0.013 mm with each polynomial used on its own step).
TEST_F(OrbitOut, IntervalsAreUsedOnlyOverTheirOwnStep) {
  const double start = 57448.0, days = 1.0, a = 1.2e7, e = 0.3;
  double y0[6];
  ELEXYZ(GM, a, e, 1.1, 0.4, 0.5, 0.0, 0.0, y0, y0 + 3);
  const ArcOrbit orbit = centralArc(start, days, y0, 1, 1e-10, a);
  ASSERT_FALSE(orbit.t.empty());
  int longer = 0;
  double worst = 0;
  for (std::size_t i = 0; i < orbit.t.size(); ++i) {
    EXPECT_LE(orbit.len[i], orbit.h[i] * (1 + 1e-12)) << "interval " << i;
    if (i + 1 < orbit.h.size() && orbit.h[i + 1] > orbit.h[i]) ++longer;
    double y[6], r[3], v[3];
    const double t = orbit.t[i] + orbit.len[i];
    orbit.evaluate(static_cast<int>(i), t, y);
    ELEXYZ(GM, a, e, 1.1, 0.4, 0.5, 0.0, t, r, v);
    for (int c = 0; c < 3; ++c) worst = std::max(worst, std::fabs(y[c] - r[c]));
  }
  EXPECT_GT(longer, 100);  // the case arises
  EXPECT_LT(worst, 1e-4) << orbit.t.size() << " intervals";
}

}  // namespace
