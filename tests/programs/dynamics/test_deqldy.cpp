// LOWDYN's force model DEQLDY: the switching and order of its terms, the shadow, the
// first-call behaviour, the variational equations and a one-day low orbit through
// the collocation integrator with every term on.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "../models/m2_fixture.h"
#include "airdrag.h"
#include "collocation.h"
#include "constants.h"
#include "deqldy.h"
#include "elements.h"
#include "error1.h"
#include "gfcfield.h"
#include "poleva.h"
#include "radpress.h"
#include "readacc.h"
#include "solidtide.h"
#include "tides.h"
#include "thirdbody.h"
#include "vecmat.h"

using namespace tl;

namespace {

constexpr double WGS_A = 6378137.0, WGS_F = 1 / 298.257223563;

double norm3(const double a[3]) { return std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]); }

class Deqldy : public m2test::Fixture {
 protected:
  ForceOptions opt;
  // A 420 km orbit, inclination 87 degrees, on 2005 May 14 (MJD 53504).
  // Circular: node 30 degrees, at the node.
  double y[6] = {5.8873593404e+06, 3.3990685000e+06, 0.0, -2.0037526034e+02, 3.4706013149e+02, 7.6467754629e+03};

  void SetUp() override {
    Fixture::SetUp();
    if (m2test::dataFile("pole.dat").empty()) GTEST_SKIP() << "no pole file (tools/make-test-data.sh)";
    setKeys({{"POLE", "${B}/pole.dat"}});
    gfctest::setForceConstants();
    RelaccState::instance().reset();
    TidesState::instance().reset();
    OtidesState::instance().reset();
    opt = ForceOptions();
    opt.neq = 3;
    opt.eopPa = 2;
    opt.rprAmRatio = 0.005;
    opt.rprCoeffC = 2.6;
    opt.dragAmRatio = 0.005;
    opt.dragCoeffC = 2.2;
    opt.dragSolar = 150;
    opt.dragMag = 10;
  }
  void TearDown() override {
    CONSTS.reset();
    RelaccState::instance().reset();
    TidesState::instance().reset();
    OtidesState::instance().reset();
    Fixture::TearDown();
  }
  std::unique_ptr<ForceModel> model() {
    auto fm = std::make_unique<ForceModel>(opt);
    fm->arc.start = 53504.0;
    fm->arc.end = 53505.0;
    const double zero[3] = {0, 0, 0};
    fm->drag.setEllipsoid(WGS_A, WGS_A * (1 - WGS_F), zero, zero, 1.0);
    return fm;
  }
  bool loadField(ForceModel& fm, int nmax) {
    const std::string gfc = tltest::sharedDataFile("gravity/EGM2008_90.gfc");
    return !gfc.empty() && gfctest::loadGfc(gfc, nmax, fm.field);
  }
  // F of one evaluation at T = 3600 s.
  void eval(ForceModel& fm, double f[3]) {
    std::vector<double> yy(2 * opt.neq, 0.0), ff(opt.neq, 0.0);
    for (int i = 0; i < 3; ++i) {
      yy[i] = y[i];
      yy[opt.neq + i] = y[3 + i];
    }
    fm.DEQLDY(3600.0, yy.data(), ff.data());
    for (int i = 0; i < 3; ++i) f[i] = ff[i];
  }
  // The second evaluation of a model with the field on: its central term has the
  // field's GM, as every later evaluation has.
  void evalSecond(ForceModel& fm, double f[3]) {
    eval(fm, f);
    eval(fm, f);
  }
  // The drag routine with the quantities of the model's last evaluation (velocity V).
  static void dragOf(const ForceModel& fm, const double v[3], double t[3]) {
    DragInput in;
    in.mjd = fm.mjd;
    in.theta = fm.theta;
    for (int i = 0; i < 3; ++i) {
      in.ref[i] = fm.ref[i];
      in.v[i] = v[i];
      for (int k = 0; k < 3; ++k) in.m[i][k] = fm.m[i][k];
    }
    for (int i = 0; i < 4; ++i) in.sun[i] = fm.sun[i];
    AirDrag drag;
    const double zero[3] = {0, 0, 0};
    drag.setEllipsoid(WGS_A, WGS_A * (1 - WGS_F), zero, zero, 1.0);
    drag.acceleration(in, DragParameters{0.005, 2.2, 150, 10, 1.0}, t);
  }
  // ALBACC with the default grid and scale for the state X and the model's Sun.
  static void albedoOf(const ForceModel& fm, const double x[6], double t[3]) {
    double er[3], es[3], ew[3];
    RSWUNI(x, er, es, ew);
    const double rswm[3][3] = {{er[0], es[0], ew[0]}, {er[1], es[1], ew[1]}, {er[2], es[2], ew[2]}};
    Albacc alb;
    alb.ALBACC(0.3, 36, 10, x, fm.sun, rswm, 0.5 * 2.6 * 0.005 * 5e-6, 0, 1, t);
  }
  static void expectAdds(const double base[3], const double term[3], const double with[3], const char* what) {
    const double scale = norm3(term);
    EXPECT_GT(scale, 0.0) << what;
    for (int i = 0; i < 3; ++i)
      EXPECT_NEAR(with[i] - base[i], term[i], 1e-10 * scale + 1e-16 * norm3(base)) << what << " component " << i;
  }
};

}  // namespace

TEST_F(Deqldy, AllTermsOffIsTwoBodyMotion) {
  auto fm = model();
  double f[3];
  eval(*fm, f);
  const double r = norm3(y);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(-(CONSTS.GM / (r * r * r)) * y[i], f[i]);
  EXPECT_EQ(53504.0 + 3600.0 / 86400.0, fm->mjd);
  EXPECT_EQ("", messages());
}

// Each term switched on alone changes the acceleration by what its own routine gives.
TEST_F(Deqldy, EachTermAddsWhatItsRoutineGives) {
  double base[3];
  { auto fm = model(); eval(*fm, base); }
  const double x[6] = {y[0], y[1], y[2], y[3], y[4], y[5]};
  auto withOption = [&](int ForceOptions::*field, const char* what, auto term) {
    opt = opt;
    opt.*field = 1;
    auto fm = model();
    double f[3];
    eval(*fm, f);
    double t[3] = {0, 0, 0};
    term(*fm, t);
    expectAdds(base, t, f, what);
    opt.*field = 0;
  };
  withOption(&ForceOptions::genrel, "relativity", [&](ForceModel&, double t[3]) { RELACC(x, t); });
  withOption(&ForceOptions::moongrav, "Moon", [&](ForceModel& fm, double t[3]) { TBDACC(CONSTS.GMM, x, fm.moon, t); });
  withOption(&ForceOptions::sungrav, "Sun", [&](ForceModel& fm, double t[3]) { TBDACC(CONSTS.GMS, x, fm.sun, t); });
  withOption(&ForceOptions::rpr0, "direct radiation", [&](ForceModel& fm, double t[3]) {
    directRadiationPressure(x, fm.sun, opt.rprCoeffC, opt.rprAmRatio, 1.0, t);
  });
  withOption(&ForceOptions::albedo, "albedo", [&](ForceModel& fm, double t[3]) { albedoOf(fm, x, t); });
  // R/S/W and D/Y/X empirical accelerations (constant along-track, constant along D).
  {
    auto fm = model();
    fm->values.empacc[1][0] = 2e-8;
    double f[3], er[3], es[3], ew[3];
    eval(*fm, f);
    RSWUNI(x, er, es, ew);
    const double t[3] = {2e-8 * es[0], 2e-8 * es[1], 2e-8 * es[2]};
    expectAdds(base, t, f, "R/S/W");
    fm = model();
    fm->values.decomposition = 2;
    fm->values.empacc[0][0] = 3e-8;
    eval(*fm, f);
    const double d[3] = {fm->sun[0] - x[0], fm->sun[1] - x[1], fm->sun[2] - x[2]};
    const double dn = norm3(d), fl = std::pow(ASTRONOMICAL_UNIT / dn, 2);
    const double u[3] = {3e-8 * fl * d[0] / dn, 3e-8 * fl * d[1] / dn, 3e-8 * fl * d[2] / dn};
    expectAdds(base, u, f, "D/Y/X");
  }
}

TEST_F(Deqldy, GravityFieldDragAndAccelerometerTerms) {
  // Field alone: M^T times the field's Earth-fixed acceleration; GM and AE replaced.
  opt.upperN = 20;
  opt.upperM = 20;
  auto fm = model();
  if (!loadField(*fm, 20)) GTEST_SKIP() << "reference data absent: gravity/EGM2008_90.gfc";
  double base[3], withField[3];
  // The first evaluation's central term still uses the constants' GM; the second the field's.
  const double gmConst = CONSTS.GM;
  eval(*fm, withField);
  EXPECT_NE(gmConst, CONSTS.GM);
  eval(*fm, withField);
  EXPECT_EQ(fm->field.gm(), CONSTS.GM);
  EXPECT_EQ(fm->field.ae(), CONSTS.AE);
  {
    const double r = norm3(y);
    for (int i = 0; i < 3; ++i) base[i] = -CONSTS.GM * y[i] / (r * r * r);
    double u, aef[3], t[3];
    fm->field.evaluate(fm->ref, u, aef, nullptr);
    MATTV3(aef, fm->m, t);
    expectAdds(base, t, withField, "gravity field");
    // r_ef = M r with M = R N P, |r_ef| = |r|.
    EXPECT_NEAR(norm3(y), norm3(fm->ref), 1e-6);
  }
  // Tides on top of the field: M^T times TIDPT2's Earth-fixed acceleration.
  opt.tides = 1;
  {
    auto ft = model();
    double f[3];
    ASSERT_TRUE(loadField(*ft, 20));
    evalSecond(*ft, f);
    double aef[3] = {0, 0, 0}, t[3];
    const int flags[2] = {1, 1};
    TIDPT2(ft->ref, ft->sun, ft->moon, ft->mjd, ft->theta, ft->prec, ft->nut, ft->erot, ft->xp, ft->yp, flags, aef);
    MATTV3(aef, ft->m, t);
    expectAdds(withField, t, f, "tides");
    EXPECT_GT(norm3(t), 1e-8);  // the solid tide of a low orbit: some 1e-7 m/s^2
  }
  opt.tides = 0;
  clearMessages();  // the notice that no ocean-tide file is named
  // Drag on top of the field: the drag routine with the model's Earth-fixed quantities.
  opt.airdrag = 1;
  {
    auto fd = model();
    ASSERT_TRUE(loadField(*fd, 20));
    double f[3];
    evalSecond(*fd, f);
    double t[3] = {0, 0, 0};
    dragOf(*fd, y + 3, t);
    expectAdds(withField, t, f, "air drag");
    // Drag points against the motion (within the few per cent of the atmosphere's rotation).
    EXPECT_LT((t[0] * y[3] + t[1] * y[4] + t[2] * y[5]) / (norm3(t) * norm3(y + 3)), -0.99);
  }
  opt.airdrag = 0;
  // Accelerometer data: the calibrated acceleration; without data at the epoch the
  // albedo and drag models stand in.
  opt.ngrAcc = 1;
  {
    auto fa = model();
    ASSERT_TRUE(loadField(*fa, 20));
    char rec[200];
    std::string text = "RSW\n53504.\n";
    for (double t : {0.0, 0.5}) {
      std::snprintf(rec, sizeof rec, "%19.14f%19.14f%19.14f%19.14f%19.14f%19.14f%19.14f\n", t, 1e-3, -2e-3, 5e-4,
                    0.0, 0.0, 0.0);
      text += rec;
    }
    fa->accelerometer = AccelerometerData(writeFile("acc.txt", text));
    fa->values.accoff[1] = 1e-8;
    double f[3];
    evalSecond(*fa, f);
    EXPECT_EQ(0, fa->accStatus);
    const double acc[3] = {1e-3, -2e-3, 5e-4}, scl[3] = {1, 1, 1}, off[3] = {0, 1e-8, 0};
    double t[3] = {0, 0, 0};
    accelerometerAcceleration(fa->mjd, acc, scl, off, y, t);
    expectAdds(withField, t, f, "accelerometer");
    // Beyond the records: no accelerometer term; albedo and drag stand in, ROCKMD is
    // not called (its list lacks the satellite: a call would end the run) and with
    // RPR0 off no radiation acts.
    opt.rockiv = 1;
    RockmdSatellite other;
    other.svn = 99;
    other.window[1] = 1e20;
    other.mass = 1000;
    fa->rockmd.setSatellites({other}, "CODE");
    fa->arc.svn = 7;
    std::vector<double> yy(y, y + 6), ff(3);
    fa->DEQLDY(0.6 * 86400.0, yy.data(), ff.data());
    EXPECT_EQ(1, fa->accStatus);
    opt.ngrAcc = opt.rockiv = 0;
    auto ref = model();
    ASSERT_TRUE(loadField(*ref, 20));
    std::vector<double> fr(3);
    ref->DEQLDY(0.6 * 86400.0, yy.data(), fr.data());
    ref->DEQLDY(0.6 * 86400.0, yy.data(), fr.data());
    double alb[3] = {0, 0, 0}, drg[3] = {0, 0, 0};
    albedoOf(*ref, y, alb);
    dragOf(*ref, y + 3, drg);
    const double both[3] = {alb[0] + drg[0], alb[1] + drg[1], alb[2] + drg[2]};
    expectAdds(fr.data(), both, ff.data(), "albedo and drag without accelerometer data");
  }
  EXPECT_EQ("", messages());
}

// In shadow: no radiation and no D/Y/X term; R/S/W acts.
TEST_F(Deqldy, ShadowStopsTheSunlitTermsOnly) {
  opt.rpr0 = 1;
  auto lit = model();
  lit->values.decomposition = 2;
  lit->values.empacc[0][0] = 1e-8;
  auto dark = model();
  dark->arc.shadow = 1;
  dark->values.decomposition = 2;
  dark->values.empacc[0][0] = 1e-8;
  double fl[3], fd[3];
  eval(*lit, fl);
  eval(*dark, fd);
  const double r = norm3(y);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(-(CONSTS.GM / (r * r * r)) * y[i], fd[i]);
  EXPECT_GT(std::abs(fl[0] - fd[0]) + std::abs(fl[1] - fd[1]), 1e-9);
  auto rsw = model();
  rsw->arc.shadow = 1;
  rsw->values.empacc[2][0] = 1e-8;
  double fr[3];
  eval(*rsw, fr);
  EXPECT_GT(std::abs(fr[0] - fd[0]) + std::abs(fr[1] - fd[1]) + std::abs(fr[2] - fd[2]), 5e-9);
}

TEST_F(Deqldy, DragWithoutTheGravityFieldEndsTheRun) {
  opt.airdrag = 1;
  auto fm = model();
  double f[3];
  EXPECT_EQ(2, exitCode([&] { eval(*fm, f); }));
  EXPECT_EQ("\n\n *** SR DEQLDY: EARTH POTENTIAL HAS TO BE ON FOR DRAG!\n\n\n", messages());
}

TEST_F(Deqldy, BlockModelWinsOverTheDirectTermAtTheFirstSunlitEvaluation) {
  opt.rpr0 = 1;
  opt.rockiv = 1;
  auto fm = model();
  RockmdSatellite s;
  s.svn = 7;
  s.block = 3;
  s.window[1] = 1e20;
  s.mass = 1000;
  s.coef[0] = 1e-9;
  fm->rockmd.setSatellites({s}, "CODE");
  fm->arc.svn = 7;
  fm->arc.shadow = 1;
  double f[3];
  eval(*fm, f);
  EXPECT_EQ(1, opt.rpr0);  // not yet: the block has not run
  fm->arc.shadow = 0;
  eval(*fm, f);
  EXPECT_EQ(0, opt.rpr0);
  // The added term is ROCKMD's a-priori 1e-9 m/s^2 along D with the flux factor.
  const double r = norm3(y);
  double d[3] = {fm->sun[0] - y[0], fm->sun[1] - y[1], fm->sun[2] - y[2]};
  const double dn = norm3(d), fac = std::pow(ASTRONOMICAL_UNIT / dn, 2);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(fac * 1e-9 * d[i] / dn, f[i] + (CONSTS.GM / (r * r * r)) * y[i], 2e-15);
  EXPECT_DOUBLE_EQ(fac, fm->flux);
}

// Without a field set beforehand the first evaluation reads the file of POTCOE (GETPOT)
// and the field's GM and reference radius replace those of the constants; the
// central term of that first evaluation still has the constants' GM.
TEST_F(Deqldy, FirstEvaluationReadsTheFieldFileAndTakesItsConstants) {
  TL_SHARED_FILE_OR_SKIP(gfc, "gravity/EGM2008_90.gfc");
  const std::string pot = dir_ + "/egm.pot";
  const std::string cmd = "/usr/bin/python3 " + tltest::sourceDir() + "/tools/icgem2potcoe.py " + gfc + " " + pot +
                          " 20 > /dev/null";
  ASSERT_EQ(0, std::system(cmd.c_str()));
  setKeys({{"POLE", "${B}/pole.dat"}, {"POTCOE", "${D}/egm.pot"}});
  opt.upperN = opt.upperM = 8;
  auto fm = model();
  const double gmConst = CONSTS.GM;
  double first[3], second[3];
  eval(*fm, first);
  ASSERT_TRUE(fm->field.loaded());
  EXPECT_EQ(3.986004415e14, CONSTS.GM);
  EXPECT_EQ(6378136.3, CONSTS.AE);
  EXPECT_EQ(8, fm->field.nmax());
  eval(*fm, second);
  const double r = norm3(y);
  for (int i = 0; i < 3; ++i)
    EXPECT_NEAR((gmConst - CONSTS.GM) / (r * r * r) * -y[i], first[i] - second[i], 1e-15) << i;
  EXPECT_EQ("", messages());
}

// Orders above UPPER_M are zeroed once at the first evaluation.
TEST_F(Deqldy, OrdersAboveUpperMAreZeroed) {
  opt.upperN = 12;
  opt.upperM = 4;
  auto fm = model();
  if (!loadField(*fm, 12)) GTEST_SKIP() << "reference data absent: gravity/EGM2008_90.gfc";
  double f[3];
  eval(*fm, f);
  EXPECT_EQ(0.0, fm->field.c()[cindex(5, 5)]);
  EXPECT_EQ(0.0, fm->field.s()[cindex(12, 5)]);
  EXPECT_NE(0.0, fm->field.c()[cindex(12, 4)]);
  EXPECT_NE(0.0, fm->field.c()[cindex(2, 0)]);
}

// With 21 equations the partial vectors get G*Y, G the gradient of the gravitational
// terms; G is checked against central differences of the acceleration.
TEST_F(Deqldy, VariationalEquationsUseTheGravityGradient) {
  opt.neq = 21;
  opt.upperN = 20;
  opt.upperM = 20;
  opt.moongrav = opt.sungrav = 1;
  opt.rpr0 = 1;  // non-gravitational: not in G
  auto fm = model();
  if (!loadField(*fm, 20)) GTEST_SKIP() << "reference data absent: gravity/EGM2008_90.gfc";
  std::vector<double> yy(42, 0.0), ff(21);
  for (int i = 0; i < 3; ++i) {
    yy[i] = y[i];
    yy[21 + i] = y[3 + i];
  }
  for (int k = 1; k <= 6; ++k)
    for (int i = 0; i < 3; ++i) yy[3 * k + i] = (k == i + 1) ? 1.0 : 0.1 * k - 0.05 * i;
  fm->DEQLDY(3600.0, yy.data(), ff.data());
  double g[3][3];
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) g[i][k] = fm->grad[i][k];
  // Central differences of the acceleration (gravitational terms only).
  opt.rpr0 = 0;
  auto fd = model();
  ASSERT_TRUE(loadField(*fd, 20));
  const double h = 10.0;
  for (int k = 0; k < 3; ++k) {
    std::vector<double> yp(yy), ym(yy), fp(21), fmn(21);
    yp[k] += h;
    ym[k] -= h;
    fd->DEQLDY(3600.0, yp.data(), fp.data());
    fd->DEQLDY(3600.0, ym.data(), fmn.data());
    for (int i = 0; i < 3; ++i) EXPECT_NEAR((fp[i] - fmn[i]) / (2 * h), g[i][k], 1e-11) << i << k;
  }
  for (int k = 1; k <= 6; ++k)
    for (int i = 0; i < 3; ++i) {
      double want = 0;
      for (int j = 0; j < 3; ++j) want += g[i][j] * yy[3 * k + j];
      EXPECT_NEAR(want, ff[3 * k + i], 1e-20 + 1e-14 * std::abs(want));
    }
}

// One day of a 420 km orbit with every term on (degree 70 field, tides, Sun, Moon,
// relativity, direct radiation, albedo, drag, R/S/W accelerations) through the
// collocation integrator, the Earth's shadow followed at the interval ends: no
// warning, and the orbit decays slowly and stays bound.  Sanitized builds integrate
// three hours.
TEST_F(Deqldy, OneDayLowOrbitWithEverythingOn) {
#ifdef TL_SANITIZED_BUILD
  const double span = 3 * 3600.0;
  const int degree = 20;
#else
  const double span = 86400.0;
  const int degree = 70;
#endif
  opt.eopPa = 1;
  opt.upperN = opt.upperM = degree;
  opt.genrel = opt.moongrav = opt.sungrav = opt.tides = 1;
  opt.rpr0 = opt.albedo = opt.airdrag = 1;
  auto fm = model();
  if (!loadField(*fm, degree)) GTEST_SKIP() << "reference data absent: gravity/EGM2008_90.gfc";
  fm->values.empacc[1][0] = 1e-9;
  {
    double xp, yp, ut, gps, p[3][3], n[3][3], s[4], m[4];
    MOSUPN(0.0, -1, fm->arc.start, fm->arc.end + 0.3, 0.5, xp, yp, ut, gps, p, n, s, m);
  }
  CollocationIntegrator integ(2.0);
  Error1 error1;
  const int q = 10, n = 2, neq = 3;
  int qq = q, incr = 2, ier = 0;
  std::vector<double> coef(neq * (q + 1)), derr(neq * n);
  double y0[6], h = 300.0, hnew = 0.0, t = 0.0;
  for (int i = 0; i < 6; ++i) y0[i] = y[i];
  const double a0 = -CONSTS.GM / (2 * (0.5 * (y[3] * y[3] + y[4] * y[4] + y[5] * y[5]) - CONSTS.GM / norm3(y)));
  int intervals = 0, init = 1;
  const int code = exitCode([&] {
  while (t < span) {
    int shadow = 0;
    SHDTST(y0, fm->sun, shadow);
    fm->arc.shadow = shadow;
    integ.COLLEC(fm->rhs(), error1.procedure(), n, qq, incr, init, 1, neq, h, t, y0, 1e-6, coef.data(), hnew,
                 derr.data(), ier);
    init = 0;
    const double used = std::min(hnew, h);
    POLEVA(2, qq, neq, used, h, coef.data(), y0);
    t += used;
    h = hnew;
    ++intervals;
  }
  });
  EXPECT_EQ(-1, code);
  // Nothing but the notice that no ocean-tide file is named: no warning of the integrator.
  EXPECT_EQ("\n\n ### SR OTIDES: NO OTIDES-FILE FOUND\n\n\n", messages());
  EXPECT_EQ(0, ier);
  const double r = norm3(y0), v = norm3(y0 + 3);
  EXPECT_GT(r, 6.7e6);
  EXPECT_LT(r, 6.9e6);
  EXPECT_GT(v, 7.5e3);
  EXPECT_LT(v, 7.8e3);
  std::printf("%d intervals, %ld force evaluations, |r| %.1f m at %.0f s (a0 %.1f m)\n", intervals,
              integ.totalRhsCalls(), r, t, a0);
}
