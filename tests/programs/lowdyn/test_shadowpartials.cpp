// Partials of the orbit with respect to the radiation-type parameters across Earth-
// shadow passes, as the estimation pass forms them: the orbit integrated with its
// shadow crossings (integrateArc), DEQVAR integrated by VARQUA over sub-intervals of
// STEP_VAR hours with INTEGRATION_ORDER_VAR nodes, ARCSAV taking the passes out and
// carrying the values from one sub-interval to the next; against central differences
// of two full integrations of the force model with the parameter changed.  A 700 km
// orbit at a beta angle of 20 degrees spends a third of every revolution in the
// shadow; the epochs checked lie in sunlight and in shadow over four hours (one hour,
// sanitized).
//
// Measured (four hours, largest error relative to the largest partial): 8 nodes per
// hour 4e-5 for the radiation scale, 8e-5 for D, 2e-2 for Y and X, whose axes turn
// fast near the subsolar point (a limit of the quadrature order; 12 nodes per half
// hour: 8e-7, 6e-7, 5e-6).  A radiation partial set to zero in the shadow made the
// integrand jump at every crossing: 2e-2 (8 per hour) and 3e-2 (12 per half hour).
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "../dynamics/arcstate.h"
#include "arcsav.h"
#include "constants.h"
#include "deqldy.h"
#include "deqvar.h"
#include "elements.h"
#include "lowdyn.h"
#include "poleva.h"
#include "refsys.h"
#include "shadow.h"
#include "sunmoon.h"
#include "varqua.h"
#include "vecmat.h"

using namespace tl;

namespace {

constexpr double MJD0 = 53504.0;
#ifdef TL_SANITIZED_BUILD
constexpr double HOURS = 1.0;
#else
constexpr double HOURS = 4.0;
#endif

class ShadowPartials : public arctest::ForceFixture {
 protected:
  void SetUp() override {
    ForceFixture::SetUp();
    opt.upperN = opt.upperM = 2;
    opt.rpr0 = 1;
    opt.rprAmRatio = 0.02;
    opt.rprCoeffC = 2.6;
  }
  // The force model: J2 only besides the central term, direct radiation pressure,
  // empirical accelerations in D/Y/X.
  std::unique_ptr<ForceModel> model() {
    auto fm = std::make_unique<ForceModel>(opt);
    fm->arc.start = MJD0;
    fm->arc.end = MJD0 + HOURS / 24.0;
    fm->values.decomposition = 2;
    std::vector<double> c(MAXCOE, 0.0), s(MAXCOE, 0.0);
    c[cindex(2, 0)] = -4.84165371736e-4;
    fm->field.set(2, CONSTS.GM, CONSTS.AE, c, s);
    return fm;
  }
  // The arc from the state X0 with NEQ 3 or 21 (initial partials those of the
  // osculating elements); the shadow flag at the start from SHDTST.
  ArcOrbit integrate(ForceModel& fm, int neq, const double x0[6]) {
    opt.neq = neq;
    double a = 0;
    const std::vector<double> y0 = arctest::startState(neq, x0, a);
    fm.orient(MJD0);
    int ishad = 0;
    SHDTST(x0, fm.sun, ishad);
    double tol = 1e-13;
    return integrateArc(fm, 12, 3, tol, 120.0, y0.data(), MJD0, HOURS / 24.0, a, ishad, 1, 1, 1, true, {});
  }
};

// A 700 km orbit, slightly eccentric, whose plane makes 20 degrees with the Sun
// direction (beta): the shadow lasts about 35 of its 99 minutes.  (At beta 0 the Y axis
// of D/Y/X, normal to the Earth and Sun directions, would flip at the subsolar point.)
void sunPlaneOrbit(const double sun[4], double x0[6]) {
  const double s[3] = {sun[0] / sun[3], sun[1] / sun[3], sun[2] / sun[3]};
  const double z[3] = {0, 0, 1};
  double w[3], u[3];
  CROSS3(s, z, w);
  const double wn = std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
  for (double& c : w) c /= wn;
  CROSS3(w, s, u);
  const double radius = 6378137.0 + 700e3, speed = 1.002 * std::sqrt(CONSTS.GM / radius);
  const double beta = 20.0 / 57.29577951308232;
  for (int i = 0; i < 3; ++i) {
    x0[i] = radius * w[i];
    x0[3 + i] = speed * (std::cos(beta) * s[i] + std::sin(beta) * u[i]);
  }
}

// The pole tables over the arc of FM, the model oriented at the arc's start and the
// state X0 of sunPlaneOrbit there.
void startInSunPlane(ForceModel& fm, double x0[6]) {
  double xp, yp, ut, gps, p[3][3], n[3][3], s[4], m[4];
  MOSUPN(0.0, -1, fm.arc.start, fm.arc.end + 0.3, 0.5, xp, yp, ut, gps, p, n, s, m);
  fm.orient(MJD0);
  sunPlaneOrbit(fm.sun, x0);
}

TEST_F(ShadowPartials, RadiationPartialsEqualCentralDifferencesAcrossShadowPasses) {
  auto fm = model();
  double x0[6];
  startInSunPlane(*fm, x0);
  struct Case {
    DynParameter p;
    double delta;
    const char* name;
  };
  const std::vector<Case> cases = {{{19, 0, 0}, 1.0, "radiation scale"},
                                   {{10, 0, 2}, 1e-8, "D cosine"},
                                   {{14, 0, 2}, 1e-8, "Y sine"}};
  // Quadrature settings and the largest error allowed per case, relative to the
  // largest partial over the arc.
  struct Setting {
    int nq;
    double hours;
    double tol[3];
  };
  const Setting settings[] = {{8, 1.0, {2e-4, 1e-3, 5e-2}}, {12, 0.5, {2e-5, 2e-5, 2e-4}}};
  std::vector<DynParameter> params;
  std::vector<ParDesc> pardsc;
  for (int t = 1; t <= 6; ++t) pardsc.push_back({3, 1, 1, t, 0, 6, 0});
  for (const Case& c : cases) {
    params.push_back(c.p);
    pardsc.push_back({3, 1, 1, c.p.type, 0, 6, c.p.field7});
  }
  const int nd = static_cast<int>(params.size());
  const ArcOrbit nominal = integrate(*fm, 21, x0);
  ASSERT_GE(nominal.shadowEntry.size(), HOURS > 2 ? 2u : 1u);
  std::vector<double> shad;
  for (std::size_t k = 0; k < nominal.shadowEntry.size(); ++k) {
    shad.push_back(nominal.shadowEntry[k]);
    shad.push_back(k < nominal.shadowExit.size() ? nominal.shadowExit[k] : MJD0 + HOURS / 24.0);
  }
  const int nshad = static_cast<int>(nominal.shadowEntry.size());

  // Check epochs every 7 minutes; the position partials of the nominal orbit there.
  std::vector<double> epochs;
  for (double t = 420.0; t <= HOURS * 3600.0; t += 420.0) epochs.push_back(t);
  std::vector<std::vector<double>> drdp;
  for (double tsec : epochs) {
    std::vector<double> y(42);
    nominal.evaluate(nominal.find(tsec), tsec, y.data());
    drdp.push_back(y);
  }
  // Central differences of two full integrations per parameter.
  std::vector<std::vector<double>> want(cases.size());
  for (std::size_t k = 0; k < cases.size(); ++k) {
    const Case& c = cases[k];
    std::vector<ArcOrbit> sides;
    for (int side = 0; side < 2; ++side) {
      auto fd = model();
      const double dq = side == 0 ? c.delta : -c.delta;
      if (c.p.type == 19) fd->values.scldrp += dq;
      else fd->values.empacc[(c.p.type - 7) % 3][(c.p.type - 7) / 3] += dq;
      sides.push_back(integrate(*fd, 3, x0));
    }
    for (double tsec : epochs) {
      double r[2][3];
      arctest::position(sides[0], tsec, r[0]);
      arctest::position(sides[1], tsec, r[1]);
      for (int i = 0; i < 3; ++i) want[k].push_back((r[0][i] - r[1][i]) / (2 * c.delta));
    }
  }

  for (const Setting& st : settings) {
    // The estimation pass's quadrature: VARQUA per sub-interval, ARCSAV at its end for
    // the start values of the next and at each epoch.
    std::vector<std::vector<double>> dedp;
    Deqvar deqvar(*fm, nominal, params);
    Varqua varqua;
    Arcsav arcsav;
    const double step = st.hours / 24.0, end = MJD0 + HOURS / 24.0;
    std::vector<double> z0(6 * nd, 0.0), zint(6 * nd), cq(6 * nd * (st.nq + 1)), d(6 * nd);
    double ta = MJD0, tb = std::min(ta + step, end), tmid = 0, hh = 0;
    int ier = 0;
    varqua(6 * nd, st.nq, deqvar.integrand(), ta, tb, z0.data(), zint.data(), tmid, hh, cq.data(), ier);
    for (double tsec : epochs) {
      const double t = MJD0 + tsec / 86400.0;
      while (t > tb) {
        arcsav(nd, 1, tb, ta, tb, st.nq, hh, tmid, cq.data(), nshad, shad.data(), pardsc, z0.data());
        ta = tb;
        tb = std::min(tb + step, end);
        varqua(6 * nd, st.nq, deqvar.integrand(), ta, tb, z0.data(), zint.data(), tmid, hh, cq.data(), ier);
      }
      arcsav(nd, 1, t, ta, tb, st.nq, hh, tmid, cq.data(), nshad, shad.data(), pardsc, d.data());
      dedp.push_back(d);
    }
    for (std::size_t k = 0; k < cases.size(); ++k) {
      double worst = 0, largest = 0;
      for (std::size_t j = 0; j < epochs.size(); ++j) {
        double diff = 0, size = 0;
        for (int i = 0; i < 3; ++i) {
          double partial = 0;
          for (int e = 1; e <= 6; ++e) partial += drdp[j][3 * e + i] * dedp[j][6 * k + e - 1];
          const double w = want[k][3 * j + i];
          diff += (partial - w) * (partial - w);
          size += w * w;
        }
        worst = std::max(worst, std::sqrt(diff));
        largest = std::max(largest, std::sqrt(size));
      }
      std::printf("%2d nodes per %.1f h, %-16s max |dr/dq| %.4e  max error %.3e (relative %.2e), %d passes\n", st.nq,
                  st.hours, cases[k].name, largest, worst, worst / largest, nshad);
      EXPECT_LT(worst, st.tol[k] * largest) << cases[k].name << ", " << st.nq << " nodes per " << st.hours << " h";
    }
  }
}

// The shadow search of every interval takes the Sun at the grid epochs moved from GPS
// to dynamical time by 51.184 s less the GPS-UTC difference the force model keeps from
// the pole data (in days, as the main program holds it): the last grid value of every
// search equals the shadow function of the interval's position and that Sun.  The
// Sun taken 51.184 s after the GPS epoch alone moves the values by about 0.3 mm.
TEST_F(ShadowPartials, ShadowSearchTakesTheSunWithTheGpsUtcDifference) {
  auto fm = model();
  double x0[6];
  startInSunPlane(*fm, x0);
  opt.neq = 3;
  double a = 0;
  const std::vector<double> y0 = arctest::startState(3, x0, a);
  int ishad = 0;
  SHDTST(x0, fm->sun, ishad);
  double tol = 1e-12, worst = 0, shift = 0;
  int checked = 0;
  const IntervalHook hook = [&](const ArcOrbit& orbit, int i) {
    const double dt0 = fm->gpsutc;
    ASSERT_GT(dt0, 10.0 / 86400.0);  // the pole file's GPS-UTC, days
    const ShdchgState& st = ShdchgState::instance();
    const double t1 = MJD0 + orbit.t[i] / 86400.0;
    // The last grid point: SUNPOS interpolates in a table of three epochs that the
    // search has just set up for it, so the Sun is the search's to the last bit.
    for (int k : {399}) {
      double r[3], sun[4], sun0[4];
      POLEVA(1, orbit.q, 3, (st.t[k] - t1) * 86400.0, orbit.h[i], orbit.coef[i].data(), r);
      SUNPOS(REFSYS, 1.0, st.t[k] + (51.184 - dt0) / 86400.0, sun);
      SUNPOS(REFSYS, 1.0, st.t[k] + 51.184 / 86400.0, sun0);
      worst = std::max(worst, std::fabs(st.f[k] - shadowFunction(r, sun, a)));
      shift = std::max(shift, std::fabs(shadowFunction(r, sun0, a) - shadowFunction(r, sun, a)));
      ++checked;
    }
  };
  integrateArc(*fm, 12, 3, tol, 120.0, y0.data(), MJD0, HOURS / 24.0, a, ishad, 1, 1, 1, false, hook);
  std::printf("%d grid values: largest difference %.3g m, the Sun without GPS-UTC %.3g m\n", checked, worst, shift);
  ASSERT_GT(checked, 0);
  EXPECT_GT(shift, 1e-5);
  EXPECT_LT(worst, 1e-7);
}

}  // namespace
