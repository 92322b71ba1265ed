// Standard orbit file: record sequence, interpolating polynomials, several
// satellites, degree 0, and a run without a file name.
#include <cmath>
#include <cstring>

#include "constants.h"
#include "elements.h"
#include "lowdynfixture.h"
#include "wtstdo.h"

using namespace tl;

namespace {

class Wtstdo : public LowdynFileTest {
 protected:
  void SetUp() override {
    LowdynFileTest::SetUp();
    wtstdoState().reset();
    CONSTS.GM = 3.986004418e14;
  }
  void TearDown() override {
    wtstdoState().reset();
    CONSTS.reset();
    LowdynFileTest::TearDown();
  }
  // Reads every record of the file back.
  std::vector<std::vector<char>> records(const std::string& name) {
    std::vector<std::vector<char>> out;
    fresh();
    OpenSpec spec;
    spec.status = "OLD";
    spec.form = UnitForm::Unformatted;
    EXPECT_EQ(0, FileUnits::instance().open(993, name, spec));
    for (std::vector<char> r; FileUnits::instance().readRecord(993, r);) out.push_back(r);
    closeUnit(993);
    return out;
  }
  static double dbl(const std::vector<char>& r, std::size_t k) {
    double v;
    std::memcpy(&v, r.data() + 8 * k, 8);
    return v;
  }
  static int i32(const std::vector<char>& r, std::size_t k) {
    int v;
    std::memcpy(&v, r.data() + 4 * k, 4);
    return v;
  }
};

// Two satellites on Kepler orbits, two intervals of 15 minutes, degree 10, positions at
// the nodes STDNOD: the polynomials (powers of the file, formed in the Chebyshev basis)
// reproduce the orbit between the samples to a micrometre, the elements of interval 1
// are those of the orbits.
TEST_F(Wtstdo, TwoSatellitesTwoIntervals) {
  const std::string name = (dir / "STD.ORB").string();
  keys = {{"STDORB", {name}}};
  writeInput();
  const int sat[2] = {901, 902};
  const int q = 10;
  const double len = 900.0, t0 = 57000.0;
  const double bounds[3] = {t0, t0 + len / 86400, t0 + 2 * len / 86400};
  auto orbit = [](int i, double tsec, double r[3]) {
    double v[3];
    ELEXYZ(3.986004418e14, 7.0e6 + 1e5 * i, 0.001 * (i + 1), 1.0 + 0.2 * i, 0.3, 0.4, -500.0, tsec, r, v);
  };
  ASSERT_EQ(0, run([&] {
    for (int intv = 1; intv <= 2; ++intv)
      for (int i = 1; i <= 2; ++i) {
        double tepo[q + 1], pos[3 * (q + 1)];
        const std::vector<double> tau = STDNOD(q);
        for (int m = 0; m <= q; ++m) {
          tepo[m] = bounds[intv - 1] + tau[m] * len / 86400.0;
          orbit(i, (intv - 1) * len + tau[m] * len, pos + 3 * m);  // seconds exact, not from MJD
        }
        WTSTDO(2, sat, 1, 1, 2, bounds, i, intv, tepo, pos, q, len);
      }
    closeUnit(993);
  })) << out();
  const auto r = records(name);
  // 1 + (header, first boundary, 3 boundaries) + 2 element records + 2 x (1 + 9).
  ASSERT_EQ(1u + 5u + 2u + 2u * (q + 2), r.size());
  EXPECT_EQ(1, i32(r[0], 0));
  EXPECT_EQ(2, i32(r[1], 0));
  EXPECT_EQ(2, i32(r[1], 1));
  EXPECT_EQ(q, i32(r[1], 2));
  EXPECT_EQ(901, i32(r[1], 3));
  EXPECT_EQ(902, i32(r[1], 4));
  EXPECT_EQ("KLAVDT-D00", std::string(r[1].data() + 20, 10));
  EXPECT_EQ(t0, dbl(r[2], 0));
  EXPECT_EQ(2.0, dbl(r[2], 1));
  for (int j = 0; j < 3; ++j) EXPECT_EQ(bounds[j], dbl(r[3 + j], 0));
  for (int i = 0; i < 2; ++i) {  // elements of interval 1
    // (the velocity is the polynomial's derivative at the interval start)
    EXPECT_NEAR(7.0e6 + 1e5 * (i + 1), dbl(r[6 + i], 0), 20.0);
    EXPECT_NEAR(0.001 * (i + 2), dbl(r[6 + i], 1), 2e-6);
    EXPECT_NEAR(1.0 + 0.2 * (i + 1), dbl(r[6 + i], 2), 1e-6);
    EXPECT_NEAR(-500.0, dbl(r[6 + i], 6), 1.0);
  }
  double worst = 0;
  for (int intv = 0; intv < 2; ++intv) {
    const std::size_t base = 8 + intv * (q + 2);
    EXPECT_EQ(bounds[intv], dbl(r[base], 0));
    EXPECT_EQ(len, dbl(r[base], 1));
    for (double tau = 0; tau <= 1.0; tau += 0.05)
      for (int i = 0; i < 2; ++i) {
        double ref[3];
        orbit(i + 1, intv * len + tau * len, ref);
        for (int c = 0; c < 3; ++c) {
          double p = 0;
          for (int k = q; k >= 0; --k) p = p * tau + dbl(r[base + 1 + k], 3 * i + c);
          worst = std::max(worst, std::fabs(p - ref[c]));
        }
      }
  }
  std::printf("standard orbit, degree 10 over 15 minutes: largest error %.3g m\n", worst);
  EXPECT_LT(worst, 1e-6);
}

// High degrees stay well conditioned: the polynomials of degree 15 and 20 over a sixth
// of a revolution of a low orbit, and over 0.6 and 0.9 revolutions, give the Kepler orbit between their
// samples to 0.1 mm (interpolation with powers of equidistant samples was off by
// hundreds of metres at degree 15 and thousands of kilometres at 20).
TEST_F(Wtstdo, HighDegreesStayConditioned) {
  auto orbit = [](double tsec, double r[3]) {
    double v[3];
    ELEXYZ(3.986004418e14, 7.18e6, 0.0015, 1.72, 0.3, 0.4, -500.0, tsec, r, v);
  };
  for (const int q : {15, 20})
    for (const double len : {900.0, q == 15 ? 3600.0 : 5400.0}) {
      SCOPED_TRACE(std::to_string(q) + " " + std::to_string(len));
      const std::string name = (dir / ("STD" + std::to_string(q) + "_" + std::to_string(int(len)))).string();
      keys = {{"STDORB", {name}}};
      writeInput();
      wtstdoState().reset();
      const int sat = 974;
      const double t0 = 58477.0, bounds[2] = {t0, t0 + len / 86400.0};
      ASSERT_EQ(0, run([&] {
        const std::vector<double> tau = STDNOD(q);
        std::vector<double> tepo(q + 1), pos(3 * (q + 1));
        for (int m = 0; m <= q; ++m) {
          tepo[m] = t0 + tau[m] * len / 86400.0;
          orbit(tau[m] * len, &pos[3 * m]);
        }
        WTSTDO(1, &sat, 1, 1, 1, bounds, 1, 1, tepo.data(), pos.data(), q, len);
        closeUnit(993);
      })) << out();
      const auto r = records(name);
      ASSERT_EQ(1u + 4u + 1u + 1u + static_cast<std::size_t>(q) + 1u, r.size());
      double worst = 0, largest = 0;
      for (double tau = 0; tau <= 1.0; tau += 0.01) {
        double ref[3];
        orbit(tau * len, ref);
        for (int c = 0; c < 3; ++c) {
          double p = 0;
          for (int k = q; k >= 0; --k) {
            p = p * tau + dbl(r[6 + 1 + k], c);
            largest = std::max(largest, std::fabs(dbl(r[6 + 1 + k], c)));
          }
          worst = std::max(worst, std::fabs(p - ref[c]));
        }
      }
      EXPECT_LT(worst, 1e-4);
      EXPECT_LT(largest, 1e9);  // no cancelling giants
    }
}

// One interval of degree 0 of satellite 5, CALLS times.
int degreeZero(int calls) {
  const int sat = 5;
  const double bounds[2] = {57000.0, 57000.5};
  return runProgram([&] {
    const double tepo = 57000.0;
    const double pos[3] = {7.0e6, 1.0e3, 2.0e3};
    for (int k = 0; k < calls; ++k) WTSTDO(1, &sat, 1, 1, 1, bounds, 1, 1, &tepo, pos, 0, 43200.0);
    closeUnit(993);
  });
}

// Degree 0: one coefficient record per interval, the first sample position.
TEST_F(Wtstdo, DegreeZero) {
  const std::string name = (dir / "STD0.ORB").string();
  keys = {{"STDORB", {name}}};
  writeInput();
  ASSERT_EQ(0, degreeZero(1)) << out();
  const auto r = records(name);
  ASSERT_EQ(1u + 4u + 1u + 2u, r.size());
  EXPECT_EQ(0.0, dbl(r[5], 0));  // no elements without a velocity
  EXPECT_EQ(7.0e6, dbl(r.back(), 0));
  EXPECT_EQ(1.0e3, dbl(r.back(), 1));
  EXPECT_EQ(2.0e3, dbl(r.back(), 2));
}

// No STDORB name: a message, nothing written, the run goes on.
TEST_F(Wtstdo, NoFileNameSkipsTheOutput) {
  keys = {{"OTHER", {"x"}}};
  writeInput();
  ASSERT_EQ(0, degreeZero(2));
  EXPECT_NE(std::string::npos, out().find(" ### SR WTSTDO: NO FILE NAME FOR KEYWORD STDORB")) << out();
  EXPECT_FALSE(unitOpen(993));
  EXPECT_FALSE(std::filesystem::exists("fort.993"));
}

}  // namespace
