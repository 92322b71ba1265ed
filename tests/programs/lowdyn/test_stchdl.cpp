// STCHDL against a two-body arc: the element changes of a pulse and the partials of
// the later position equal central differences of Kepler orbits through the state
// with the velocity changed at the pulse epoch.
#include <gtest/gtest.h>

#include <cmath>

#include "lowdynfixture.h"
#include "stchdl.h"
#include "twobodyarc.h"
#include "vecmat.h"

namespace {

constexpr double MJD0 = 53000.0;

class StchdlTest : public LowdynFileTest {
 protected:
  void SetUp() override {
    LowdynFileTest::SetUp();
    tl::CONSTS.GM = 3.986004418e14;
    tl::rvpderCache().reset();
  }
};

// Two-body position at T (s) of the orbit whose state at TE (s) is X.
void propagate(const double x[6], double te, double t, double r[3]) {
  double a, e, i, node, per, tper, v[3];
  tl::XYZELE(tl::CONSTS.GM, te, x, x + 3, a, e, i, node, per, tper);
  tl::ELEXYZ(tl::CONSTS.GM, a, e, i, node, per, tper, t, r, v);
}

TEST_F(StchdlTest, PulseMappingEqualsKeplerDifferences) {
  const twobody::Elements el;
  const tl::ArcOrbit orbit = twobody::integrate(el, MJD0, 3 * 3600.0);
  // Three pulses: R and W at 2400 s, S at 5000 s.
  std::vector<tl::ParDesc> pd;
  for (int t = 1; t <= 6; ++t) pd.push_back({3, 1, 7, t, 0, 9, 0});
  pd.push_back({3, 1, 7, 101, 1, 9, 0});
  pd.push_back({3, 1, 7, 103, 2, 9, 0});
  pd.push_back({3, 1, 7, 102, 3, 9, 0});
  const double pulepo[3] = {MJD0 + 2400 / 86400.0, MJD0 + 2400 / 86400.0, MJD0 + 5000 / 86400.0};
  double pularg[3] = {-1, -1, -1};
  tl::PulseContext ctx;
  ctx.orbit = &orbit;
  ctx.pardsc = &pd;
  ctx.iter = 1;
  // The Sun along the node line: its longitude in the orbital plane is 0.
  ctx.sun = [&](double, double s[4]) {
    s[0] = 1.5e11 * std::cos(el.node);
    s[1] = 1.5e11 * std::sin(el.node);
    s[2] = 0;
    s[3] = 1.5e11;
  };
  tl::Stchdl st;
  const double tobs = 8000.0;  // s, after all pulses
  double drde[3][6], dvde[3][6];
  tl::RVPDER(0, 1, tl::CONSTS.GM, tobs, 0.0, el.a, el.e, el.i, el.node, el.per, el.tper, drde, dvde);
  double r0[3], v0[3];
  tl::ELEXYZ(tl::CONSTS.GM, el.a, el.e, el.i, el.node, el.per, el.tper, tobs, r0, v0);
  for (int i = 7; i <= 9; ++i) {
    const int k = pd[static_cast<std::size_t>(i - 1)][4];
    double drdp[3], dvdp[3], d[6], epoch = 0;
    st(ctx, i, MJD0 + tobs / 86400.0, drde, dvde, pulepo, drdp, dvdp, d, epoch, pularg);
    EXPECT_EQ(epoch, pulepo[k - 1]);
    // Finite differences of the state at the pulse epoch.
    const double te = (pulepo[k - 1] - MJD0) * 86400.0;
    double x[6];
    tl::ELEXYZ(tl::CONSTS.GM, el.a, el.e, el.i, el.node, el.per, el.tper, te, x, x + 3);
    double er[3], es[3], ew[3];
    tl::RSWUNI(x, er, es, ew);
    const double* dir = pd[static_cast<std::size_t>(i - 1)][3] == 101 ? er : pd[static_cast<std::size_t>(i - 1)][3] == 102 ? es : ew;
    const double dv = 0.01;
    double xp[6], xm[6], pp[6], pm[6], rp[3], rm[3];
    for (int c = 0; c < 6; ++c) xp[c] = xm[c] = x[c];
    for (int c = 0; c < 3; ++c) {
      xp[3 + c] += dv * dir[c];
      xm[3 + c] -= dv * dir[c];
    }
    twobody::parameters(xp, te, pp);
    twobody::parameters(xm, te, pm);
    const double scales[6] = {el.a, 1, 1, 1, 1, 1};
    for (int e = 0; e < 6; ++e) {
      const double want = (pp[e] - pm[e]) / (2 * dv);
      EXPECT_NEAR(d[e], want, 1e-6 * std::fabs(want) + 1e-9 * scales[e] / 7.5e3) << "pulse " << k << " element " << e;
    }
    propagate(xp, te, tobs, rp);
    propagate(xm, te, tobs, rm);
    const double scale = std::sqrt(drdp[0] * drdp[0] + drdp[1] * drdp[1] + drdp[2] * drdp[2]);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(drdp[c], (rp[c] - rm[c]) / (2 * dv), 1e-6 * scale) << "pulse " << k;
    // Before the pulse epoch: nothing.
    st(ctx, i, pulepo[k - 1] - 1e-3, drde, dvde, pulepo, drdp, dvdp, d, epoch, pularg);
    EXPECT_EQ(drdp[0], 0.0);
    EXPECT_EQ(dvdp[2], 0.0);
  }
  // The angle: with the Sun at the node, the argument of latitude in [0, 360).
  double x[6], u = 0;
  tl::ELEXYZ(tl::CONSTS.GM, el.a, el.e, el.i, el.node, el.per, el.tper, 2400.0, x, x + 3);
  tl::ARGLAT(x, u);
  if (u < 0) u += 2 * M_PI;
  EXPECT_NEAR(pularg[0], u * 180 / M_PI, 1e-6);
  EXPECT_EQ(pularg[0], pularg[1]);
  // A second call of the same iteration and arc does no preparation.
  pularg[0] = -5;
  double d[6], epoch;
  st.mapping(ctx, 7, pulepo, pularg, d, epoch);
  EXPECT_EQ(pularg[0], -5);
  ctx.iter = 2;
  st.mapping(ctx, 7, pulepo, pularg, d, epoch);
  EXPECT_NE(pularg[0], -5);
}

// Arcs are counted per satellite: the first arc of the next satellite has the
// same arc index, and in a one-iteration run the same iteration number, as the
// last arc of the previous satellite; it is prepared all the same.
TEST_F(StchdlTest, NextSatelliteWithTheSameArcAndIterationIsPrepared) {
  const twobody::Elements el;
  const tl::ArcOrbit orbit = twobody::integrate(el, MJD0, 3 * 3600.0);
  std::vector<tl::ParDesc> pd7, pd8;
  for (int t = 1; t <= 6; ++t) {
    pd7.push_back({3, 1, 7, t, 0, 7, 0});
    pd8.push_back({3, 1, 8, t, 0, 8, 0});
  }
  pd7.push_back({3, 1, 7, 101, 1, 7, 0});
  pd8.push_back({3, 1, 8, 102, 1, 8, 0});
  pd8.push_back({3, 1, 8, 103, 2, 8, 0});
  const double pulepo7[1] = {MJD0 + 2400 / 86400.0}, pulepo8[2] = {MJD0 + 3000 / 86400.0, MJD0 + 6000 / 86400.0};
  double pularg7[1] = {-1}, pularg8[2] = {-1, -1}, fresh[2] = {-1, -1};
  tl::PulseContext ctx;
  ctx.orbit = &orbit;
  ctx.pardsc = &pd7;
  ctx.sun = [](double, double s[4]) {
    s[0] = 1.5e11;
    s[1] = s[2] = 0;
    s[3] = 1.5e11;
  };
  tl::Stchdl st, st8;
  double d[6], d8[6], epoch = 0;
  st.mapping(ctx, 7, pulepo7, pularg7, d, epoch);
  ctx.pardsc = &pd8;
  st.mapping(ctx, 7, pulepo8, pularg8, d, epoch);
  ASSERT_NE(pularg8[0], -1.0);
  st.mapping(ctx, 8, pulepo8, pularg8, d, epoch);
  st8.mapping(ctx, 8, pulepo8, fresh, d8, epoch);
  EXPECT_EQ(epoch, pulepo8[1]);
  for (int e = 0; e < 6; ++e) EXPECT_EQ(d[e], d8[e]) << e;
  EXPECT_EQ(pularg8[1], fresh[1]);
  EXPECT_EQ(st.pulses(), 2);
}

TEST_F(StchdlTest, OrbitWithoutVariationalEquationsEndsTheRun) {
  tl::ArcOrbit orbit;
  orbit.neq = 3;
  std::vector<tl::ParDesc> pd = {{3, 1, 7, 101, 1, 1, 0}};
  tl::PulseContext ctx;
  ctx.orbit = &orbit;
  ctx.pardsc = &pd;
  const double pulepo[1] = {MJD0};
  tl::Stchdl st;
  double d[6], epoch;
  EXPECT_EQ(1, run([&] { st.mapping(ctx, 1, pulepo, nullptr, d, epoch); }));
  EXPECT_NE(out().find(" *** SR STCHDL: COMPUTE VAR EQNS PRECISELY!!"), std::string::npos);
}

}  // namespace
