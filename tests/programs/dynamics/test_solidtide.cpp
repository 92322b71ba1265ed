// Tides on the field coefficients: the solid tide of degrees 2 and 3 (and the degree-4
// part of the degree-2 tide) against the frequency-independent formulas of the IERS
// Conventions 2010 (eqs. 6.6 and 6.7) computed here from the Sun and Moon of the
// project's ephemerides; the permanent and pole tides; the acceleration of the
// corrections; no ocean-tide file.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "../models/modelsfixture.h"
#include "calendar.h"
#include "constants.h"
#include "precnut.h"
#include "solidtide.h"
#include "sunmoon.h"
#include "tides.h"

namespace {

using tl::cindex;

// Fully normalised associated Legendre function by its closed definition (no recursion).
double legendre(int n, int m, double x) {
  // P_nm(x) = (1-x^2)^(m/2) d^m/dx^m P_n(x); P_n from Rodrigues' formula coefficients.
  std::vector<double> c(n + 1, 0.0);  // P_n(x) = sum c_k x^k
  for (int k = 0; k <= n / 2; ++k) {
    const double v = std::pow(-1.0, k) * std::tgamma(2 * n - 2 * k + 1) /
                     (std::pow(2.0, n) * std::tgamma(k + 1) * std::tgamma(n - k + 1) *
                      std::tgamma(n - 2 * k + 1));
    c[n - 2 * k] = v;
  }
  double d = 0.0;
  for (int k = m; k <= n; ++k) d += c[k] * std::tgamma(k + 1) / std::tgamma(k - m + 1) * std::pow(x, k - m);
  const double p = std::pow(1 - x * x, m / 2.0) * d;
  const double norm = std::sqrt((m == 0 ? 1.0 : 2.0) * (2 * n + 1) * std::tgamma(n - m + 1) / std::tgamma(n + m + 1));
  return norm * p;
}

class Tides : public ModelsFileTest {
 protected:
  double t = 58000.3, tt = 0, theta = 0;
  double sun[4], moon[4], prec[3][3], nut[3][3], erm[3][3];
  const double arcsec = M_PI / 648000.0;
  void SetUp() override {
    ModelsFileTest::SetUp();
    keyword("OTIDES", "");  // no ocean-tide file
    tl::TidesState::instance().reset();
    tl::OtidesState::instance().reset();
    tl::sunMoonState().reset();
    tl::precnutState().reset();
    tl::CONSTS.reset();
    tl::CONSTS.PI = M_PI;
    tl::CONSTS.GM = 3.986004418e14;
    tl::CONSTS.AE = 6378136.3;
    tl::CONSTS.GMS = 1.32712440018e20;
    tl::CONSTS.GMM = 4.902800076e12;
    tt = t + 51.184 / 86400.0;
    tl::SUNPOS(2, 0.5, tt, sun);
    tl::MOONPOS(2, 0.5, tt, moon);
    tl::PRECMT(2, 1.0, tt, prec);
    tl::NUTAMT(1, 1.0, tt, nut);
    theta = tl::GMSTRA(t) + nut[1][0];
    tl::ERTPOL(theta, 0.1 * arcsec, 0.3 * arcsec, erm);
  }
  void TearDown() override {
    tl::TidesState::instance().reset();
    tl::OtidesState::instance().reset();
    tl::CONSTS.reset();
    ModelsFileTest::TearDown();
  }
  // Runs TIDPT2; returns the corrections (C then S) and the acceleration.
  struct Run {
    std::vector<double> dc, ds;
    double acc[3];
  };
  Run tidpt2(const double* s, const double* m, double xp, double yp, int permanent) {
    const double xef[3] = {4000e3, -3000e3, 4500e3};
    const int flags[2] = {1, permanent};
    Run r;
    r.acc[0] = r.acc[1] = r.acc[2] = 0.0;
    tl::TIDPT2(xef, s, m, t, theta, prec, nut, erm, xp, yp, flags, r.acc);
    r.dc = tl::TidesState::instance().dc;
    r.ds = tl::TidesState::instance().ds;
    return r;
  }
  void earthFixed(const double* b, double out[3]) {
    double p[3], n[3];
    for (int i = 0; i < 3; ++i) p[i] = prec[i][0] * b[0] + prec[i][1] * b[1] + prec[i][2] * b[2];
    for (int i = 0; i < 3; ++i) n[i] = nut[i][0] * p[0] + nut[i][1] * p[1] + nut[i][2] * p[2];
    for (int i = 0; i < 3; ++i) out[i] = erm[i][0] * n[0] + erm[i][1] * n[1] + erm[i][2] * n[2];
  }
};

TEST_F(Tides, SolidTideMatchesIersFormula) {
  const double mp[2] = {0.033 * arcsec, 0.331 * arcsec};  // mean pole: no pole tide
  const Run a = tidpt2(sun, moon, mp[0], mp[1], 0);
  // The same with both bodies a million times further: the solid tide vanishes, the
  // frequency-dependent terms stay.
  double sunFar[4], moonFar[4];
  for (int i = 0; i < 4; ++i) {
    sunFar[i] = sun[i] * 1e6;
    moonFar[i] = moon[i] * 1e6;
  }
  const Run b = tidpt2(sunFar, moonFar, mp[0], mp[1], 0);
  // IERS 2010 eq. 6.6 (degrees 2, 3) and 6.7 (degree 4 from the degree-2 tide).
  const double k2[3] = {0.29525, 0.2947, 0.29801}, k3[4] = {0.093, 0.093, 0.093, 0.094};
  const double k2p[3] = {-0.00087, -0.00079, -0.00057};
  double ref[2][5][4] = {};  // [C/S][n][m]
  const double* bodies[2] = {sun, moon};
  const double gmb[2] = {tl::CONSTS.GMS, tl::CONSTS.GMM};
  for (int j = 0; j < 2; ++j) {
    double x[3];
    earthFixed(bodies[j], x);
    const double r = std::sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]);
    const double sphi = x[2] / r, lam = std::atan2(x[1], x[0]);
    for (int n = 2; n <= 3; ++n)
      for (int m = 0; m <= n; ++m) {
        const double k = n == 2 ? k2[m] : k3[m];
        const double f = k / (2 * n + 1) * gmb[j] / tl::CONSTS.GM *
                         std::pow(tl::CONSTS.AE / r, n + 1) * legendre(n, m, sphi);
        ref[0][n][m] += f * std::cos(m * lam);
        ref[1][n][m] += f * std::sin(m * lam);
        if (n == 2) {
          const double f4 = k2p[m] / 5 * gmb[j] / tl::CONSTS.GM * std::pow(tl::CONSTS.AE / r, 3) *
                            legendre(2, m, sphi);
          ref[0][4][m] += f4 * std::cos(m * lam);
          ref[1][4][m] += f4 * std::sin(m * lam);
        }
      }
  }
  for (int n = 2; n <= 4; ++n)
    for (int m = 0; m <= (n == 4 ? 2 : n); ++m) {
      const int k = cindex(n, m);
      const double scale = std::fabs(ref[0][2][0]);
      EXPECT_NEAR(a.dc[k] - b.dc[k], ref[0][n][m], 1e-12 * scale) << n << " " << m;
      EXPECT_NEAR(a.ds[k] - b.ds[k], ref[1][n][m], 1e-12 * scale) << n << " " << m;
    }
  // Size check: the degree-2 solid tide is of order 1e-8 (Moon plus Sun).
  EXPECT_GT(std::fabs(a.dc[cindex(2, 0)]) + std::fabs(a.dc[cindex(2, 2)]), 1e-9);
  // Degrees 3 and 4 of order 3 and 4 outside the model; the diurnal correction only on C21/S21.
  EXPECT_EQ(a.dc[cindex(4, 3)], 0.0);
  EXPECT_LT(std::fabs(b.dc[cindex(2, 0)]), 1e-25);
  EXPECT_NE(b.dc[cindex(2, 1)], 0.0);
}

TEST_F(Tides, PermanentAndPoleTide) {
  const double mp[2] = {0.033 * arcsec, 0.331 * arcsec};
  const Run a = tidpt2(sun, moon, mp[0], mp[1], 0);
  const Run p = tidpt2(sun, moon, mp[0], mp[1], 1);
  EXPECT_NEAR(p.dc[cindex(2, 0)] - a.dc[cindex(2, 0)], 0.29525 * 1.3914129e-8, 1e-22);
  // Pole 0.2" and -0.1" off the mean pole.
  const Run q = tidpt2(sun, moon, mp[0] + 0.2 * arcsec, mp[1] - 0.1 * arcsec, 0);
  // (pole in arcseconds with 206264.8"/rad)
  EXPECT_NEAR(q.dc[cindex(2, 1)] - a.dc[cindex(2, 1)], -1.29e-9 * 0.2 * arcsec * 206264.8, 1e-22);
  EXPECT_NEAR(q.ds[cindex(2, 1)] - a.ds[cindex(2, 1)], -1.29e-9 * 0.1 * arcsec * 206264.8, 1e-22);
  EXPECT_EQ(q.dc[cindex(2, 0)], a.dc[cindex(2, 0)]);
}

TEST_F(Tides, AccelerationOfTheCorrections) {
  const Run a = tidpt2(sun, moon, 0.0, 0.0, 1);
  tl::GravityField f;
  f.set(4, tl::CONSTS.GM, tl::CONSTS.AE, a.dc, a.ds);
  const double xef[3] = {4000e3, -3000e3, 4500e3};
  double u, acc[3];
  f.evaluate(xef, u, acc, nullptr);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(a.acc[i], acc[i], 1e-15 * std::fabs(acc[0]) + 1e-25);
  // Of the order of 1e-7 m/s^2 for a low satellite.
  const double n = std::sqrt(acc[0] * acc[0] + acc[1] * acc[1] + acc[2] * acc[2]);
  EXPECT_GT(n, 1e-8);
  EXPECT_LT(n, 1e-5);
  // Without an ocean-tide file: one warning.
  EXPECT_NE(out().find("NO OTIDES-FILE FOUND"), std::string::npos);
}

}  // namespace
