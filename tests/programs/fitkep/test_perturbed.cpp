// Orbit improvement with perturbations: the force model's gradient against
// differences of its accelerations, a two-body fit of exact directions, and the
// (11234) arc with all planets against its published orbit.
#include <cmath>
#include <cstdio>

#include "bnbndv.h"
#include "bnbvp.h"
#include "bnimpp.h"
#include "fitkepfixture.h"
#include "kepconv.h"

namespace {

constexpr double kC = 173.14463;
constexpr double kDeg = M_PI / 180.0;

class Perturbed : public fktest::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    tl::bnimppState().reset();
    tl::bnbvpState().reset();
    tl::bnbndvState().reset();
  }
  bool setUpData() { return setUp11234(); }
};

// The variational equations use the gradient of the acceleration: compare it with
// central differences of DEQFIT's accelerations (all planets, near the Earth too).
TEST_F(Perturbed, GradientMatchesDifferences) {
  if (!setUpData()) GTEST_SKIP() << "reference data absent";
  allPlanets();
  tl::bnimppState().GM = fktest::kGaussGM;
  const double t = 56000.0;
  double sun[4];
  tl::SUNPOS(2, 0.5, t, sun);
  const double nearEarth[3] = {-sun[0] / fktest::kAuMetres + 0.012, -sun[1] / fktest::kAuMetres,
                               -sun[2] / fktest::kAuMetres + 0.016};
  const double mainBelt[3] = {2.1, 1.3, 0.4};
  for (const double* x : {nearEarth, mainBelt}) {
    double y[42] = {}, f[21], fp[21], fm[21];
    for (int k = 0; k < 3; ++k) y[k] = x[k];
    for (int j = 0; j < 3; ++j) y[3 * (j + 1) + j] = 1.0;
    tl::DEQFIT(t, y, f);
    for (int j = 0; j < 3; ++j) {
      const double h = 1e-6;
      double yp[42], ym[42];
      std::copy(y, y + 42, yp);
      std::copy(y, y + 42, ym);
      yp[j] += h;
      ym[j] -= h;
      tl::DEQFIT(t, yp, fp);
      tl::DEQFIT(t, ym, fm);
      for (int i = 0; i < 3; ++i) {
        const double diff = (fp[i] - fm[i]) / (2 * h), grad = f[3 * (j + 1) + i];
        EXPECT_NEAR(grad, diff, 1e-6 * std::fabs(diff) + 1e-12) << "column " << j << " row " << i;
      }
    }
  }
}

// Satellite mode (metres, seconds since TREF): the oblateness, Moon and Sun
// gradient against differences of the accelerations.  The oblateness gradient is
// taken in the integration frame, not the true equator of date: at J2000.0 the two
// differ by the nutation alone (2012: the precession adds 0.6 per cent of it).
TEST_F(Perturbed, SatelliteGradientMatchesDifferences) {
  if (!setUpData()) GTEST_SKIP() << "reference data absent";
  auto& pl = tl::fitkepPlanets();
  pl.PLALIST[0] = pl.PLALIST[1] = pl.PLALIST[2] = 1;
  auto& st = tl::bnimppState();
  st.GM = 3.986004418e14;
  st.TREF = 0.0;
  st.T0 = 51544.5;
  const double x[3] = {4.1e6, -3.2e6, 4.9e6};
  double y[42] = {}, f[21], fp[21], fm[21];
  for (int k = 0; k < 3; ++k) y[k] = x[k];
  for (int j = 0; j < 3; ++j) y[3 * (j + 1) + j] = 1.0;
  tl::DEQFIT(3600.0, y, f);
  for (int j = 0; j < 3; ++j) {
    const double h = 1.0;  // metres
    double yp[42], ym[42];
    std::copy(y, y + 42, yp);
    std::copy(y, y + 42, ym);
    yp[j] += h;
    ym[j] -= h;
    tl::DEQFIT(3600.0, yp, fp);
    tl::DEQFIT(3600.0, ym, fm);
    for (int i = 0; i < 3; ++i) {
      const double diff = (fp[i] - fm[i]) / (2 * h), grad = f[3 * (j + 1) + i];
      EXPECT_NEAR(grad, diff, 1e-5 * std::fabs(diff) + 1e-12) << "column " << j << " row " << i;
    }
  }
}

// Two-body motion (no planets): a disturbed start converges to the ellipse of
// the exact directions, with observations on both sides of the reference epoch.
TEST_F(Perturbed, TwoBodyFitRecoversTheEllipse) {
  if (!setUpData()) GTEST_SKIP() << "reference data absent";
  tl::FitkepObservations obs;
  const double a = 2.5, e = 0.2, i = 10 * kDeg, node = 40 * kDeg, per = 60 * kDeg, tp = 56000.0;
  for (int k = 0; k < 12; ++k) {
    const double t = 56010.0 + 8.0 * k, l = 0.0172 * (t - 56000.0);
    const double o[3] = {std::cos(l), 0.917 * std::sin(l), 0.398 * std::sin(l)};
    double r[3], v[3];
    tl::KEPRV(fktest::kGaussGM, 0, a, e, i, node, per, tp, t, r, v);
    double d[3], rho = 0;
    for (int it = 0; it < 4; ++it) {  // position at the emission of the light
      tl::KEPRV(fktest::kGaussGM, 0, a, e, i, node, per, tp, t - rho / kC, r, v);
      for (int c = 0; c < 3; ++c) d[c] = r[c] - o[c];
      rho = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    }
    obs.push(t, std::atan2(d[1], d[0]), std::asin(d[2] / rho), o, "500");
  }
  for (auto& m : obs.MARK) m = ' ';
  const double tref = obs.T[5];
  double r0[3], v0[3], rt[3], vt[3];
  tl::KEPRV(fktest::kGaussGM, 0, a, e, i, node, per, tp, tref, rt, vt);
  for (int k = 0; k < 3; ++k) r0[k] = rt[k] * 1.002, v0[k] = vt[k] * 0.998;
  double sigcap = 1.0, rms = 0, ee, xi, xn, pe, tpe;
  int niter = 20, irc = -1;
  tl::BNIMPP(1, obs.TITLE, sigcap, niter, 0, obs, tref, tref, fktest::kGaussGM, kC, 0, 1, r0, v0, 0.0, ee, xi, xn,
             pe, tpe, rms, irc);
  ASSERT_EQ(irc, 0);
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(r0[k], rt[k], 1e-9);
    EXPECT_NEAR(v0[k], vt[k], 1e-11);
  }
  EXPECT_LT(rms, 1e-4);
  EXPECT_NEAR(ee, e, 1e-8);
  EXPECT_NEAR(tpe + tref, tp, 1e-5);
  EXPECT_NE(console().find(" ORBIT DETERMINATION WITH PERTURBATIONS"), std::string::npos);
}

// (11234): boundary-value first orbit on observations 1-30, then all 47 with all planets.
TEST_F(Perturbed, AllPlanetsOn11234) {
  if (!setUpData()) GTEST_SKIP() << "reference data absent";
  tl::FitkepObservations obs;
  int isys = 2, status = 0;
  tl::BNGOBS(1, tl::FITKEP_MAXOBS, isys, 0, 1, obs, status);
  ASSERT_EQ(obs.NOBS, 47);
  for (int k = 0; k < obs.NOBS; ++k) obs.MARK[k] = k < 30 ? ' ' : '*';
  const int iobs[2] = {1, 30};
  const double tref = obs.T[0];
  double r0[3], v0[3], rms, a0, e0;
  ASSERT_TRUE(minorPlanetFirstOrbit(obs, iobs, false, r0, v0, a0, e0));
  for (auto& m : obs.MARK) m = ' ';
  allPlanets();
  double sigcap = 1.0, e, xi, node, per, tper;
  int niter = 20, irc = 0;
  tl::BNIMPP(1, obs.TITLE, sigcap, niter, 2, obs, tref, tref, fktest::kGaussGM, kC, 0, 1, r0, v0, 0.0, e, xi, node,
             per, tper, rms, irc);
  ASSERT_EQ(irc, 0);
  double a, e2, i2, n2, p2, t2;
  tl::RVKEP(fktest::kGaussGM, 2, r0, v0, 0.0, a, e2, i2, n2, p2, t2);
  std::printf("(11234) with all planets: RMS %.3f\", a %.6f e %.6f i %.5f deg (published 2.680854, 0.048938, 12.7744)\n",
              rms, a, e, xi / kDeg);
  EXPECT_LE(rms, 0.7);
  EXPECT_NEAR(a, 2.680854, 0.005);
  EXPECT_NEAR(e, 0.048938, 0.003);
  EXPECT_NEAR(xi / kDeg, 12.7744, 0.02);
}

}  // namespace
