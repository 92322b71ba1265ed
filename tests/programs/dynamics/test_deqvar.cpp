// DEQVAR: partials of the orbit with respect to the dynamical parameters by variation
// of constants (DEQVAR integrated by VARQUA over the stored arc) against central
// differences of two full integrations of the perturbed force model, on a low orbit
// with the gravity field, drag, radiation pressure and albedo on; the shadow and
// no-parameter cases.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "../models/m2_fixture.h"
#include "arcstate.h"
#include "arcorbit.h"
#include "collocation.h"
#include "constants.h"
#include "deqldy.h"
#include "deqvar.h"
#include "elements.h"
#include "error1.h"
#include "exitrc.h"
#include "gfcfield.h"
#include "poleva.h"
#include "varqua.h"
#include "vecmat.h"

using namespace tl;

namespace {

constexpr double WGS_A = 6378137.0, WGS_F = 1 / 298.257223563;
constexpr double MJD0 = 53504.0;
// Velocity tolerances of the integrations (m/s): the partials of the initial state
// limit the variation of constants, so the nominal arc is integrated more tightly.
// Sanitized builds integrate one hour, where looser tolerances suffice.
#ifdef TL_SANITIZED_BUILD
constexpr double TOL_PARTIALS = 3e-13, TOL_ORBIT = 1e-12;
#else
constexpr double TOL_PARTIALS = 1e-13, TOL_ORBIT = 1e-12;
#endif

class DeqvarTest : public arctest::ForceFixture {
 protected:
  std::vector<double> c0_, s0_;
  int degree_ = 20;

  void SetUp() override {
    ForceFixture::SetUp();
    if (IsSkipped()) return;
    opt.upperN = opt.upperM = degree_;
    opt.moongrav = opt.sungrav = 1;
    opt.rpr0 = opt.albedo = opt.airdrag = 1;
    opt.rprAmRatio = 0.005;
    opt.rprCoeffC = 2.6;
    opt.dragAmRatio = 1e-6;
    opt.dragCoeffC = 2.2;
    opt.dragSolar = 150;
    opt.dragMag = 10;
  }
  std::unique_ptr<ForceModel> model(double span) {
    auto fm = std::make_unique<ForceModel>(opt);
    fm->arc.start = MJD0;
    fm->arc.end = MJD0 + span / 86400.0;
    const double zero[3] = {0, 0, 0};
    fm->drag.setEllipsoid(WGS_A, WGS_A * (1 - WGS_F), zero, zero, 1.0);
    const std::string gfc = tltest::sharedDataFile("gravity/EGM2008_90.gfc");
    if (gfc.empty() || !gfctest::loadGfc(gfc, degree_, fm->field)) return nullptr;
    CONSTS.GM = fm->field.gm();  // as the force model's first evaluation sets them
    CONSTS.AE = fm->field.ae();
    return fm;
  }
  // The arc from the state X0 over SPAN seconds; with NEQ 21 the initial partials are
  // those of the osculating elements of X0 (RVPDER).
  ArcOrbit integrate(ForceModel& fm, int neq, const double x0[6], double span) {
    opt.neq = neq;
    ArcOrbit orbit;
    orbit.start = MJD0;
    orbit.neq = neq;
    double a = 0;
    std::vector<double> y0 = arctest::startState(neq, x0, a);
    CollocationIntegrator integ(2.0);
    Error1 error1;
    error1.NV = 0;
    int q = 12, incr = 2, ier = 0, init = 1;
    std::vector<double> coef(neq * 51), derr(2 * neq);
    double h = 120.0, hnew = 0, t = 0;
    while (t < span) {
      integ.COLLEC(fm.rhs(), error1.procedure(), 2, q, incr, init, 1, neq, h, t, y0.data(), neq == 21 ? TOL_PARTIALS : TOL_ORBIT, coef.data(), hnew,
                   derr.data(), ier);
      init = 0;
      const double used = std::min(hnew, h);
      orbit.coef.emplace_back(coef.begin(), coef.begin() + neq * (q + 1));
      orbit.h.push_back(h);
      orbit.t.push_back(t);
      orbit.len.push_back(used);
      orbit.q = q;
      ++orbit.intervals;
      POLEVA(2, q, neq, used, h, coef.data(), y0.data());
      t += used;
      h = hnew;
    }
    return orbit;
  }
};

// A 420 km circular orbit whose plane is perpendicular to the Sun: no shadow all day.
void sunPerpendicularOrbit(const double sun[4], double x0[6]) {
  const double s[3] = {sun[0] / sun[3], sun[1] / sun[3], sun[2] / sun[3]};
  double z[3] = {0, 0, 1}, r[3], v[3];
  CROSS3(s, z, r);
  const double rn = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
  const double radius = 6378137.0 + 420e3, speed = std::sqrt(CONSTS.GM / radius);
  for (double& c : r) c /= rn;
  CROSS3(s, r, v);
  for (int i = 0; i < 3; ++i) {
    x0[i] = radius * r[i];
    x0[3 + i] = speed * v[i];
  }
}

struct Case {
  DynParameter p;
  double delta;
  const char* name;
};

TEST_F(DeqvarTest, PartialsEqualCentralDifferencesOfFullIntegrations) {
  const char* env = std::getenv("TL_DEQVAR_SPAN_HOURS");
#ifdef TL_SANITIZED_BUILD
  const double span = 3600.0 * (env ? std::atof(env) : 1.0);
#else
  const double span = 3600.0 * (env ? std::atof(env) : 3.0);
#endif
  auto fm = model(span);
  if (!fm) GTEST_SKIP() << "reference data absent: gravity/EGM2008_90.gfc";
  {
    double xp, yp, ut, gps, p[3][3], n[3][3], s[4], m[4];
    MOSUPN(0.0, -1, fm->arc.start, fm->arc.end + 0.3, 0.5, xp, yp, ut, gps, p, n, s, m);
  }
  fm->orient(MJD0);
  double x0[6];
  sunPerpendicularOrbit(fm->sun, x0);
  // The scale factors enter the forces linearly: their steps are large so that the
  // differences of two integrations stand well above the integrator's round-off.
  const std::vector<Case> cases = {
      {{7, 0, 1}, 1e-6, "R constant"},     {{11, 0, 1}, 1e-6, "S cosine"}, {{15, 0, 1}, 1e-6, "W sine"},
      {{16, 3, 1}, 1e-6, "C(3,1)"},        {{17, 4, 4}, 1e-6, "S(4,4)"},   {{19, 0, 0}, 1000.0, "radiation scale"},
      {{20, 0, 0}, 200.0, "drag scale"},    {{27, 0, 1}, 20.0, "albedo scale"}};
  std::vector<DynParameter> params;
  for (const Case& c : cases) params.push_back(c.p);
  const ArcOrbit nominal = integrate(*fm, 21, x0, span);
  // Variation of constants: DEQVAR integrated by VARQUA over 15-minute sub-intervals.
  Deqvar deqvar(*fm, nominal, params);
  Varqua varqua;
  const int nd = static_cast<int>(params.size());
  std::vector<double> z(6 * nd, 0.0), zint(6 * nd), cq(6 * nd * 13);
  const double tend = nominal.t.back() + nominal.len.back();
  const double stepVar = 900.0;
  for (double ta = 0; ta < tend - 1e-6;) {
    const double tb = std::min(ta + stepVar, tend);
    double tmid = 0, hh = 0;
    int ier = 0;
    varqua(6 * nd, 12, deqvar.integrand(), MJD0 + ta / 86400.0, MJD0 + tb / 86400.0, z.data(), zint.data(), tmid, hh,
           cq.data(), ier);
    ASSERT_EQ(ier, 0);
    for (int i = 0; i < 6 * nd; ++i) z[i] += zint[i];
    ta = tb;
  }
  const double tcheck = std::min(span, tend);
  std::vector<double> y(42);
  nominal.evaluate(nominal.find(tcheck), tcheck, y.data());
  for (int k = 0; k < nd; ++k) {
    const Case& c = cases[static_cast<std::size_t>(k)];
    double partial[3] = {0, 0, 0};
    for (int e = 1; e <= 6; ++e)
      for (int i = 0; i < 3; ++i) partial[i] += y[3 * e + i] * z[6 * k + e - 1];
    // Central differences of two full integrations.
    double r[2][3];
    for (int side = 0; side < 2; ++side) {
      auto fd = model(span);
      const double d = side == 0 ? c.delta : -c.delta;
      switch (c.p.type) {
        case 7: fd->values.empacc[0][0] += d; break;
        case 11: fd->values.empacc[1][1] += d; break;
        case 15: fd->values.empacc[2][2] += d; break;
        case 19: fd->values.scldrp += d; break;
        case 20: fd->values.scldrg += d; break;
        case 27: fd->values.sclalb += d; break;
        default: {
          std::vector<double> cc = fd->field.c(), ss = fd->field.s();
          (c.p.type == 16 ? cc : ss)[cindex(c.p.degree, c.p.field7)] += d;
          fd->field.set(fd->field.nmax(), fd->field.gm(), fd->field.ae(), cc, ss);
        }
      }
      const ArcOrbit orbit = integrate(*fd, 3, x0, span);
      arctest::position(orbit, tcheck, r[side]);
    }
    double diff = 0, size = 0;
    for (int i = 0; i < 3; ++i) {
      const double want = (r[0][i] - r[1][i]) / (2 * c.delta);
      diff += (partial[i] - want) * (partial[i] - want);
      size += want * want;
    }
    const double rel = std::sqrt(diff / size);
    std::printf("%-16s |dr/dq| %.6e  relative difference %.2e\n", c.name, std::sqrt(size), rel);
    EXPECT_LT(rel, 1e-6) << c.name;
  }
}

TEST_F(DeqvarTest, RadiationPartialsAreTheSameInShadow) {
  auto fm = model(3600.0);
  if (!fm) GTEST_SKIP() << "reference data absent: gravity/EGM2008_90.gfc";
  {
    double xp, yp, ut, gps, p[3][3], n[3][3], s[4], m[4];
    MOSUPN(0.0, -1, fm->arc.start, fm->arc.end + 0.3, 0.5, xp, yp, ut, gps, p, n, s, m);
  }
  fm->orient(MJD0 + 0.01);
  const double* s = fm->sun;
  const double radius = 6378137.0 + 420e3;
  // Behind the Earth and in front of it, moving perpendicular to the Sun line.
  double perp[3];
  const double z[3] = {0, 0, 1};
  CROSS3(s, z, perp);
  const double pn = std::sqrt(perp[0] * perp[0] + perp[1] * perp[1] + perp[2] * perp[2]);
  ArcOrbit none;
  none.start = MJD0;
  Deqvar dv(*fm, none, {{19, 0, 0}, {8, 0, 2}});
  double sunlit = 0;
  for (int side : {1, -1}) {
    double x[6];
    for (int i = 0; i < 3; ++i) {
      x[i] = side * radius * s[i] / s[3];
      x[3 + i] = 7.6e3 * perp[i] / pn;
    }
    std::vector<double> dadq;
    dv.accelerationPartials(MJD0 + 0.01, x, dadq);
    const double rad = std::sqrt(dadq[0] * dadq[0] + dadq[1] * dadq[1] + dadq[2] * dadq[2]);
    const double dyx = std::sqrt(dadq[3] * dadq[3] + dadq[4] * dadq[4] + dadq[5] * dadq[5]);
    // The force is off in the shadow, its partial is not: ARCSAV takes the shadow
    // passes out of the integrated partials, so the integrand stays smooth.
    EXPECT_GT(rad, 1e-8);
    if (side > 0) sunlit = rad;
    EXPECT_NEAR(rad, sunlit, 1e-3 * sunlit);  // the satellite's distance from the Sun differs by 2 radii
    EXPECT_GT(dyx, 0.9);  // D/Y/X partials are the unit directions, shadow or not
  }
}

// A gravity-field parameter outside the coefficient table (degrees 0 to 120, order
// 0 to the degree) ends the run with DEQVAR's message instead of writing past it.
TEST_F(DeqvarTest, CoefficientOutsideTheTableEndsTheRun) {
  auto fm = model(3600.0);
  if (!fm) GTEST_SKIP() << "reference data absent: gravity/EGM2008_90.gfc";
  {
    double xp, yp, ut, gps, p[3][3], n[3][3], s[4], m[4];
    MOSUPN(0.0, -1, fm->arc.start, fm->arc.end + 0.3, 0.5, xp, yp, ut, gps, p, n, s, m);
  }
  const double x[6] = {6.8e6, 0.0, 0.0, 0.0, 7.6e3, 0.0};
  ArcOrbit none;
  none.start = MJD0;
  {
    Deqvar dv(*fm, none, {{16, 120, 120}});
    std::vector<double> dadq;
    EXPECT_EQ(0, tl::runProgram([&] { dv.accelerationPartials(MJD0 + 0.01, x, dadq); }));
  }
  for (const DynParameter& p : {DynParameter{16, 130, 0}, DynParameter{17, 20, 21}, DynParameter{16, 2, -1}}) {
    SCOPED_TRACE(p.degree);
    Deqvar dv(*fm, none, {p});
    std::vector<double> dadq;
    EXPECT_EQ(1, tl::runProgram([&] { dv.accelerationPartials(MJD0 + 0.01, x, dadq); }));
  }
}

TEST_F(DeqvarTest, NoDynamicalParametersWritesNothing) {
  auto fm = model(3600.0);
  if (!fm) GTEST_SKIP() << "reference data absent: gravity/EGM2008_90.gfc";
  ArcOrbit none;
  Deqvar dv(*fm, none, {});
  double g[1] = {42.0};
  dv(MJD0, g);
  EXPECT_EQ(g[0], 42.0);
}


// At one state: each acceleration partial equals the central difference of the force
// model's acceleration in its parameter (D/Y/X and R/S/W accelerations, radiation,
// drag along the relative velocity, albedo).
TEST_F(DeqvarTest, PartialsEqualForceDifferencesAtOneState) {
  opt.dragAmRatio = 0.005;
  auto fm = model(3600.0);
  if (!fm) GTEST_SKIP() << "reference data absent: gravity/EGM2008_90.gfc";
  {
    double xp, yp, ut, gps, p[3][3], n[3][3], s[4], m[4];
    MOSUPN(0.0, -1, fm->arc.start, fm->arc.end + 0.3, 0.5, xp, yp, ut, gps, p, n, s, m);
  }
  const double t = MJD0 + 0.02;
  fm->orient(t);
  double x0[6], x[6];
  sunPerpendicularOrbit(fm->sun, x0);
  // 40 degrees past the node (sine terms not zero), slightly eccentric.
  const double* s = fm->sun;
  const double n[3] = {s[0] / s[3], s[1] / s[3], s[2] / s[3]};
  const double c = std::cos(0.7), sn = std::sin(0.7);
  for (int k = 0; k < 2; ++k) {
    double cr[3];
    CROSS3(n, x0 + 3 * k, cr);
    for (int i = 0; i < 3; ++i) x[3 * k + i] = c * x0[3 * k + i] + sn * cr[i];
  }
  x[5] += 10.0;
  struct Item {
    DynParameter p;
    int decomposition;
    double delta;
  };
  const Item items[] = {{{8, 0, 2}, 2, 1e-6},  {{12, 0, 2}, 2, 1e-6}, {{13, 0, 2}, 2, 1e-6}, {{9, 0, 1}, 1, 1e-6},
                        {{10, 0, 1}, 1, 1e-6}, {{14, 0, 1}, 1, 1e-6}, {{19, 0, 0}, 1, 10.0}, {{20, 0, 0}, 1, 10.0},
                        {{27, 0, 1}, 1, 10.0}};
  for (const Item& it : items) {
    ArcOrbit none;
    none.start = MJD0;
    Deqvar dv(*fm, none, {it.p});
    std::vector<double> dadq;
    dv.accelerationPartials(t, x, dadq);
    double f[2][3];
    for (int side = 0; side < 2; ++side) {
      auto fd = model(3600.0);
      fd->values.decomposition = it.decomposition;
      const double d = side == 0 ? it.delta : -it.delta;
      const int type = it.p.type;
      if (type >= 7 && type <= 15) fd->values.empacc[(type - 7) % 3][(type - 7) / 3] += d;
      if (type == 19) fd->values.scldrp += d;
      if (type == 20) fd->values.scldrg += d;
      if (type == 27) fd->values.sclalb += d;
      std::vector<double> yy(6, 0.0), ff(3);
      for (int i = 0; i < 3; ++i) {
        yy[i] = x[i];
        yy[3 + i] = x[3 + i];
      }
      opt.neq = 3;
      fd->DEQLDY((t - MJD0) * 86400.0, yy.data(), ff.data());
      for (int i = 0; i < 3; ++i) f[side][i] = ff[i];
    }
    const double size = std::sqrt(dadq[0] * dadq[0] + dadq[1] * dadq[1] + dadq[2] * dadq[2]);
    EXPECT_GT(size, 0.0) << it.p.type;
    for (int i = 0; i < 3; ++i)
      // (rounding of the total acceleration, about 1e-15 m/s^2, divided by 2 delta)
      EXPECT_NEAR(dadq[i], (f[0][i] - f[1][i]) / (2 * it.delta), 1e-7 * size + 1e-15 / it.delta) << "type " << it.p.type << " axis " << i;
  }
}

}  // namespace

namespace {

// The D/Y/X partials under the block model of navigation satellites carry the flux
// factor ROCKMD gives the force: 1 for a model name beginning with "O", else
// (AU/|Sun - r|)^2 (in May the two differ by 2 %).  With NGR_ACC 1 the force keeps
// the block model where accelerometer data cover the epoch, and so do the partials.
TEST_F(DeqvarTest, DyxPartialsTakeTheFluxFactorOfTheBlockModel) {
  opt = ForceOptions();
  opt.eopPa = 2;
  opt.neq = 3;
  opt.rockiv = 1;
  const double t = MJD0 + 0.02;
  RockmdSatellite sat;
  sat.svn = 5;
  sat.block = 0;
  sat.window[0] = MJD0 - 1;
  sat.window[1] = MJD0 + 1;
  sat.mass = 1000.0;
  sat.coef[0] = 1e-9;
  // A GPS-like orbit at 26,560 km, 40 degrees past the node of an inclined plane.
  const double rad = 2.656e7, speed = std::sqrt(CONSTS.GM / rad), c = std::cos(0.7), s = std::sin(0.7);
  const double ci = std::cos(0.96), si = std::sin(0.96);
  const double x[6] = {rad * c, rad * s * ci, rad * s * si, -speed * s, speed * c * ci, speed * c * si};
  // Accelerometer records from a day before to a day after the epoch.
  const std::string accFile = writeFile("ACC.TXT",
                                        "RSW accelerations\n53503.\n"
                                        "   0.00000000000000   0.00100000000000   0.00200000000000   0.00300000000000"
                                        "   0.00000000000000   0.00000000000000   0.00000000000000\n"
                                        "   2.00000000000000   0.00100000000000   0.00200000000000   0.00300000000000"
                                        "   0.00000000000000   0.00000000000000   0.00000000000000\n");
  struct Case {
    const char* name;
    int ngrAcc;
  };
  for (const Case& cs : {Case{"O-MODEL", 0}, Case{"JPL", 0}, Case{"O-MODEL", 1}, Case{"JPL", 1}}) {
    const char* name = cs.name;
    opt.ngrAcc = cs.ngrAcc;
    SCOPED_TRACE(std::string(name) + " NGR_ACC " + std::to_string(cs.ngrAcc));
    auto make = [&] {
      auto fm = std::make_unique<ForceModel>(opt);
      fm->arc.start = MJD0;
      fm->arc.end = MJD0 + 1;
      fm->arc.svn = 5;
      fm->values.decomposition = 2;
      fm->rockmd.setSatellites({sat}, name);
      fm->accelerometer = AccelerometerData(accFile);
      return fm;
    };
    auto fm = make();
    ArcOrbit none;
    none.start = MJD0;
    Deqvar dv(*fm, none, {{8, 0, 2}, {12, 0, 2}});
    std::vector<double> dadq;
    dv.accelerationPartials(t, x, dadq);
    for (int k = 0; k < 2; ++k) {
      const int type = k == 0 ? 8 : 12;
      const double delta = 1e-7;
      double f[2][3];
      for (int side = 0; side < 2; ++side) {
        auto fd = make();
        fd->values.empacc[(type - 7) % 3][(type - 7) / 3] += side == 0 ? delta : -delta;
        double yy[6], ff[3];
        for (int i = 0; i < 6; ++i) yy[i] = x[i];
        fd->DEQLDY((t - MJD0) * 86400.0, yy, ff);
        if (cs.ngrAcc == 1) {
          ASSERT_EQ(0, fd->accStatus);  // the data cover the epoch
        }
        for (int i = 0; i < 3; ++i) f[side][i] = ff[i];
      }
      const double* d = &dadq[3 * k];
      const double size = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
      for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(d[i], (f[0][i] - f[1][i]) / (2 * delta), 1e-6 * size) << name << " type " << type << " axis " << i;
    }
  }
}

}  // namespace
