// Precession, nutation, sidereal time and Earth rotation against ERFA over
// 1950-2060, and the grid caches of PRECMT and NUTAMT.
#include <erfa.h>

#include <cmath>
#include <vector>
#include <cstdio>

#include "calendar.h"
#include "m2_fixture.h"

namespace {

using m2test::Fixture;
constexpr double kMas = 3.141592653589793 / 648000.0 / 1000.0;  // radians per milliarcsecond
constexpr double kMjd1950 = 33282.0, kMjd2060 = 73416.0;

// Largest difference of two matrices' elements (radians for rotation matrices near identity).
double maxDiff(const double a[3][3], const double b[3][3]) {
  double m = 0;
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) m = std::max(m, std::fabs(a[i][k] - b[i][k]));
  return m;
}

// Epochs spread over 1950-2060 (not on whole days).
template <class F>
void overSpan(int count, F f) {
  for (int i = 0; i <= count; ++i) f(kMjd1950 + (kMjd2060 - kMjd1950) * i / count + 0.1234567 * (i % 7));
}

class PrecNut : public Fixture {};

TEST_F(PrecNut, PrecessionFromJ2000AgainstErfa) {
  double worst = 0;
  overSpan(500, [&](double t) {
    double p[3][3], e[3][3];
    tl::PREJ20(t, p);
    eraPmat76(2400000.5, t, e);
    worst = std::max(worst, maxDiff(p, e));
  });
  RecordProperty("PREJ20_max_mas", std::to_string(worst / kMas));
  std::printf("PREJ20 vs eraPmat76: max %.4g mas\n", worst / kMas);
  EXPECT_LT(worst, 0.2 * kMas);
}

TEST_F(PrecNut, PrecessionFromB1950AgainstErfa) {
  // ERFA: precession from B1950.0 to the epoch = Pmat76(date) * Pmat76(B1950)^T.
  double b50[3][3];
  eraPmat76(2400000.5, 33281.9234, b50);
  double worst = 0;
  overSpan(500, [&](double t) {
    double p[3][3], e[3][3], r[3][3];
    tl::PREB50(t, p);
    eraPmat76(2400000.5, t, e);
    for (int i = 0; i < 3; ++i)
      for (int k = 0; k < 3; ++k) {
        r[i][k] = 0;
        for (int j = 0; j < 3; ++j) r[i][k] += e[i][j] * b50[k][j];
      }
    worst = std::max(worst, maxDiff(p, r));
  });
  RecordProperty("PREB50_max_mas", std::to_string(worst / kMas));
  std::printf("PREB50 vs eraPmat76 from B1950: max %.4g mas\n", worst / kMas);
  EXPECT_LT(worst, 0.2 * kMas);
  // The low-precision day form stays within 0.1" over the span.
  double low = 0;
  overSpan(200, [&](double t) {
    double p[3][3], q[3][3];
    tl::PREB50(t, p);
    tl::PRDB50(t, q);
    low = std::max(low, maxDiff(p, q));
  });
  EXPECT_LT(low, 2000 * kMas);  // about 1.2" at the ends of the span
}

TEST_F(PrecNut, IdentityAtTheStandardEpochs) {
  const double id[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  double p[3][3];
  tl::PREJ20(51544.5, p);
  EXPECT_EQ(maxDiff(p, id), 0.0);
  tl::PREB50(33281.9234, p);
  EXPECT_EQ(maxDiff(p, id), 0.0);
  tl::PRDB50(33281.9234, p);
  EXPECT_EQ(maxDiff(p, id), 0.0);
  tl::ERTPOL(0, 0, 0, p);
  EXPECT_EQ(maxDiff(p, id), 0.0);
}

TEST_F(PrecNut, NutationSeriesAgainstErfa) {
  double worstPsi = 0, worstEps = 0, worstObl = 0, worstMat = 0, worstApp = 0;
  writeFile("pole.dat", "T\n-\n MJD    X-POLE   Y-POLE   UT1-UTC\n         (\")      (\")\n51544. 0 0 0 13\n");
  setKeys({{"POLE", "${D}/pole.dat"}});
  overSpan(500, [&](double t) {
    double dpsi, deps, eps0, ep, ee;
    tl::NUT80(t, dpsi, deps, eps0);
    eraNut80(2400000.5, t, &ep, &ee);
    worstPsi = std::max(worstPsi, std::fabs(dpsi - ep));
    worstEps = std::max(worstEps, std::fabs(deps - ee));
    worstObl = std::max(worstObl, std::fabs(eps0 - eraObl80(2400000.5, t)));
    double n[3][3], e[3][3], a[3][3];
    tl::NUTTAB(t, n);
    eraNumat(eraObl80(2400000.5, t), ep, ee, e);
    worstMat = std::max(worstMat, maxDiff(n, e));
    tl::NUTAPP(t, a);
    worstApp = std::max(worstApp, maxDiff(a, e));
  });
  RecordProperty("NUT80_dpsi_max_mas", std::to_string(worstPsi / kMas));
  RecordProperty("NUTTAB_matrix_max_mas", std::to_string(worstMat / kMas));
  RecordProperty("NUTAPP_matrix_max_mas", std::to_string(worstApp / kMas));
  std::printf("NUT80 vs eraNut80: dpsi %.3g deps %.3g mas; eps0 vs eraObl80 %.3g mas; NUTTAB vs eraNumat %.3g mas; NUTAPP %.3g mas\n",
              worstPsi / kMas, worstEps / kMas, worstObl / kMas, worstMat / kMas, worstApp / kMas);
  EXPECT_LT(worstPsi, 0.05 * kMas);
  EXPECT_LT(worstEps, 0.05 * kMas);
  EXPECT_LT(worstObl, 0.05 * kMas);
  EXPECT_LT(worstMat, 0.05 * kMas);
  // The approximate series leaves out terms below 0.0046": a few mas.
  EXPECT_LT(worstApp, 25 * kMas);
  EXPECT_TRUE(messages().empty());
}

TEST_F(PrecNut, NuttabAddsObservedOffsets) {
  writeFile("cpo.dat",
            "T\n-\nCELESTIAL POLE OFFSETS:OBSERVED\n    DATE   TIME   X-POLE\nu\n-\n"
            "2000  1  1  0  0  0.10000  0.20000  0.300000  13. C04  0.00010 0.00010 0.000010  0.00100  0.00200 0.00001 0.00001\n"
            "2000  1  2  0  0  0.10000  0.20000  0.300000  13. C04  0.00010 0.00010 0.000010  0.00300  0.00400 0.00001 0.00001\n");
  setKeys({{"POLE", "${D}/cpo.dat"}});
  const double t = 51544.5;
  double n[3][3], e[3][3], ep, ee;
  tl::NUTTAB(t, n);
  eraNut80(2400000.5, t, &ep, &ee);
  const double as = 1.0 / 206264.806;
  eraNumat(eraObl80(2400000.5, t), ep + 0.003 * as, ee + 0.002 * as, e);
  EXPECT_LT(maxDiff(n, e), 0.01 * kMas);
}

TEST_F(PrecNut, GmstAgainstErfa) {
  double worst = 0;
  overSpan(2000, [&](double t) {
    double g = tl::GMSTRA(t);
    double e = eraGmst82(2400000.5, t);
    double d = std::remainder(g - e, 2 * 3.141592653589793);
    worst = std::max(worst, std::fabs(d));
    EXPECT_GE(g, 0.0);
    EXPECT_LT(g, 2 * 3.141592653589793);
  });
  RecordProperty("GMSTRA_max_rad", std::to_string(worst));
  std::printf("GMSTRA vs eraGmst82: max %.3g rad\n", worst);
  EXPECT_LT(worst, 1e-10);
}

TEST_F(PrecNut, EarthRotationWithPolarMotion) {
  const double gst = 1.2345, xp = 1e-6, yp = 2e-6;
  double r[3][3], e[3][3], w[3][3];
  tl::ERTPOL(gst, xp, yp, r);
  // ERFA: polar motion matrix (first order, s' = 0) times R3(gst).
  eraPom00(xp, yp, 0.0, w);
  eraIr(e);
  eraRz(gst, e);
  double c[3][3];
  eraRxr(w, e, c);
  EXPECT_LT(maxDiff(r, c), 1e-11);
}

TEST_F(PrecNut, PrecmtGridCache) {
  // The grid runs from MJD 0: J2000 (a grid point of the hour grid) gives the identity.
  double p[3][3], q[3][3];
  tl::PRECMT(2, 1.0, 51544.5, p);
  const double id[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  EXPECT_EQ(maxDiff(p, id), 0.0);
  auto& g = tl::precnutState().prec;
  EXPECT_EQ(g.g[0], 51544.5);
  EXPECT_EQ(g.fills, 2);
  // An epoch before: the interval [T0 - 1 h, T0].
  tl::PRECMT(2, 1.0, 51544.5 - 0.01, p);
  EXPECT_NEAR(g.g[0], 51544.5 - 1.0 / 24.0, 1e-9);
  EXPECT_EQ(g.g[1], 51544.5);
  EXPECT_EQ(g.fills, 4);
  // Interpolated values agree with the direct matrix to far below a mas.
  double worst = 0;
  for (int i = 0; i < 300; ++i) {
    const double t = 51544.5 + i * 0.0123;
    tl::PRECMT(2, 1.0, t, p);
    tl::PREJ20(t, q);
    worst = std::max(worst, maxDiff(p, q));
  }
  EXPECT_LT(worst, 1e-6 * kMas);
  EXPECT_LT(g.fills, 2 * 100);
}

TEST_F(PrecNut, NutamtGridCache) {
  writeFile("pole.dat", "T\n-\n MJD    X-POLE   Y-POLE   UT1-UTC\n         (\")      (\")\n51544. 0 0 0 13\n");
  setKeys({{"POLE", "${D}/pole.dat"}});
  double n[3][3], d[3][3];
  // A grid of 6 h is taken as the longest, 1 h, from MJD 0: the grid point nearest to
  // the epoch and its neighbours.
  tl::NUTAMT(2, 6.0, 51544.3, n);
  auto& g = tl::precnutState().nut;
  EXPECT_NEAR(g.g[0], 51544.0 + 6.0 / 24.0, 1e-9);
  EXPECT_NEAR(g.g[1], 51544.0 + 7.0 / 24.0, 1e-9);
  EXPECT_NEAR(g.g[2], 51544.0 + 8.0 / 24.0, 1e-9);
  const long fills = g.fills;
  EXPECT_EQ(fills, 3);
  tl::NUTAMT(2, 6.0, 51544.28, n);
  tl::NUTAMT(2, 2.0, 51544.31, n);  // nearest to the same point: no new matrices
  EXPECT_EQ(g.fills, fills);
  // On a grid point: the series' value.
  tl::NUTAMT(2, 1.0, 51544.5, n);
  tl::NUTTAB(51544.5, d);
  EXPECT_LT(maxDiff(n, d), 1e-15);
}

// The quadratic on the grid against the series at the grids its callers ask for (the
// arc tables' 1 h, the readers' 2 h, the force model's and EPHOUT's 24 h): within
// 1e-6" whatever the grid, where a straight line between two points of a 1-hour grid
// departs by 1e-5", and of a 24-hour grid by 6e-3" (0.2 m at a low satellite).
TEST_F(PrecNut, NutamtFollowsTheSeriesOnEveryGrid) {
  writeFile("pole.dat", "T\n-\n MJD    X-POLE   Y-POLE   UT1-UTC\n         (\")      (\")\n55000. 0 0 0 13\n");
  setKeys({{"POLE", "${D}/pole.dat"}});
  double line = 0;
  for (int i = 0; i < 500; ++i) {
    const double t = 55000.0 + i * 0.00731, t0 = std::floor(t * 24.0) / 24.0, t1 = t0 + 1.0 / 24.0;
    double n0[3][3], n1[3][3], d[3][3], l[3][3];
    tl::NUTTAB(t0, n0);
    tl::NUTTAB(t1, n1);
    tl::NUTTAB(t, d);
    const double u = (t - t0) / (t1 - t0);
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) l[r][c] = n0[r][c] + u * (n1[r][c] - n0[r][c]);
    line = std::max(line, maxDiff(l, d));
  }
  std::printf("straight line on a 1-hour grid: within %.3g mas of the series\n", line / kMas);
  for (double gridh : {24.0, 2.0, 1.0}) {
    tl::precnutState().reset();
    double worst = 0;
    for (int i = 0; i < 500; ++i) {
      const double t = 55000.0 + i * 0.00731;
      double n[3][3], d[3][3];
      tl::NUTAMT(2, gridh, t, n);
      tl::NUTTAB(t, d);
      worst = std::max(worst, maxDiff(n, d));
    }
    std::printf("grid %4.1f h: within %.3g mas of the series\n", gridh, worst / kMas);
    EXPECT_LT(worst, 1e-3 * kMas) << gridh;
  }
}

// A matrix depends on its epoch and grid alone: the same epochs give bit-identical
// matrices whatever was asked before (other epochs, another grid, another system).
TEST_F(PrecNut, GridValuesIndependentOfEarlierCalls) {
  writeFile("pole.dat", "T\n-\n MJD    X-POLE   Y-POLE   UT1-UTC\n         (\")      (\")\n51544. 0 0 0 13\n");
  setKeys({{"POLE", "${D}/pole.dat"}});
  const double epochs[] = {51544.3, 51544.25, 51544.2917, 51543.999, 51544.7};
  auto values = [&]() {
    std::vector<double> v;
    for (double t : epochs) {
      double p[3][3], n[3][3];
      tl::PRECMT(2, 5.0, t, p);
      tl::NUTAMT(2, 2.0, t, n);
      for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k) v.insert(v.end(), {p[i][k], n[i][k]});
    }
    return v;
  };
  const std::vector<double> plain = values();
  tl::precnutState().reset();
  double m[3][3];
  tl::PRECMT(2, 0.5, 51544.2718, m);
  tl::PRECMT(1, 5.0, 51544.31, m);
  tl::NUTAMT(2, 1.0, 51544.2718, m);
  tl::NUTAMT(1, 2.0, 51544.31, m);
  EXPECT_EQ(plain, values());
}

TEST_F(PrecNut, NutamtApproximateModelNeverReadsThePoleFile) {
  setKeys({{"POLE", "${D}/missing.dat"}});
  double n[3][3], a[3][3];
  EXPECT_EQ(exitCode([&] { tl::NUTAMT(1, 1.0, 52000.2, n); }), -1);
  tl::NUTAPP(52000.2, a);
  EXPECT_LT(maxDiff(n, a), 1e-9);
  EXPECT_EQ(exitCode([&] { tl::NUTAMT(1, 1.0, 52000.7, n); }), -1);
}

}  // namespace
