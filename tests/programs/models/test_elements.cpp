// Elements and state vectors: round trips, independent invariants, Kepler's
// equation, orbit geometry, shadow test and the element partials.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "capture.h"
#include "constants.h"
#include "elements.h"
#include "vecmat.h"

using namespace tl;

namespace {
const double PI = 4.0 * std::atan(1.0);
const double GM = 3.986004418e14;

// Absolute angle between a and b modulo a full turn; remainder maps the difference into [-pi, pi],
// so angDiff(0.1, 2*PI - 0.1) is 0.2 rather than about 6.08.
double angDiff(double a, double b) { return std::fabs(std::remainder(a - b, 2 * PI)); }

// The six elements in the argument order of ELEXYZ and XYZELE; tper is a time of pericentre
// passage, i the inclination in radians.
struct Elements {
  double a, e, i, node, per, tper;
};
}  // namespace

// ELEXYZ -> XYZELE -> ELEXYZ, and the elements themselves where they are defined.
TEST(Elements, RoundTripsOverEccentricityAndInclination) {
  // Worst errors over all cases, kept only for the printed summary; pass or fail is decided per
  // case by the EXPECT lines.
  double worstState = 0, worstA = 0, worstE = 0, worstAng = 0, worstT = 0;
  int cases = 0;
  // 3 * 4 * 5 * 3 * 3 * 4 = 2160 element sets and times are checked.
  for (double a : {6.9e6, 2.66e7, 4.2164e7}) {
    for (double e : {0.0, 1e-8, 0.5, 0.99}) {
      for (double ideg : {0.0, 90.0, 180.0, 63.4, 123.0}) {
        for (double node : {0.0, 1.1, -2.5}) {
          for (double per : {0.0, 0.7, -2.9}) {
            for (double t : {0.0, 1234.5, 86400.0 * 3.3, -5000.0}) {
              const Elements el{a, e, ideg * PI / 180, node, per, 100.0};
              double x[3], v[3];
              ELEXYZ(GM, el.a, el.e, el.i, el.node, el.per, el.tper, t, x, v);
              // Independent invariants: vis-viva and |h| = sqrt(GM p).
              const double r = norm(x), vv = norm(v);
              // Vis-viva, v^2 = GM(2/r - 1/a), checks ELEXYZ without using XYZELE; the tolerance
              // is relative to v^2.
              EXPECT_NEAR(vv * vv, GM * (2 / r - 1 / a), 1e-13 * vv * vv);
              double h[3];
              CROSS3(x, v, h);
              EXPECT_NEAR(norm(h), std::sqrt(GM * a * (1 - e * e)), 1e-13 * norm(h));
              // With h = r x v, the z component of the unit normal is cos i, so inclination is
              // measured from the z axis.
              EXPECT_NEAR(h[2] / norm(h), std::cos(el.i), 1e-14);

              Elements b;
              // The state is regenerated from XYZELE's elements and compared with the first one;
              // this comparison holds even where individual angles are undefined.
              XYZELE(GM, t, x, v, b.a, b.e, b.i, b.node, b.per, b.tper);
              double x2[3], v2[3];
              ELEXYZ(GM, b.a, b.e, b.i, b.node, b.per, b.tper, t, x2, v2);
              double dx[3], dv[3];
              for (int k = 0; k < 3; ++k) {
                dx[k] = x2[k] - x[k];
                dv[k] = v2[k] - v[k];
              }
              // Position error is relative to r and velocity error relative to speed; the worse
              // one counts.
              const double ds = std::max(norm(dx) / r, norm(dv) / vv);
              worstState = std::max(worstState, ds);
              EXPECT_LT(ds, 1e-12) << a << " " << e << " " << ideg << " " << node << " " << per << " " << t;

              worstA = std::max(worstA, std::fabs(b.a - a) / a);
              worstE = std::max(worstE, std::fabs(b.e - e));
              EXPECT_LT(std::fabs(b.a - a) / a, 1e-12);
              EXPECT_LT(std::fabs(b.e - e), 1e-12);
              EXPECT_LT(angDiff(b.i, el.i), 1e-12);
              // At inclination 0 or 180 degrees the node line is undefined, so node is not
              // compared, and per and tper are not compared either.
              const bool equatorial = ideg == 0.0 || ideg == 180.0;
              if (!equatorial) {
                EXPECT_LT(angDiff(b.node, el.node), 1e-12);
                worstAng = std::max(worstAng, angDiff(b.node, el.node));
              }
              // Pericentre is only compared for e of 0.5 and 0.99; at e of 0 or 1e-8 it is not
              // compared.
              if (e >= 0.5 && !equatorial) {
                const double period = 2 * PI / std::sqrt(GM / (a * a * a));
                // Any pericentre passage is valid, so tper is compared modulo one period (2*pi/n,
                // n = sqrt(GM/a^3)) and expressed as a fraction of it.
                const double dt = std::fabs(std::remainder(b.tper - el.tper, period)) / period;
                EXPECT_LT(angDiff(b.per, el.per), 1e-12);
                EXPECT_LT(dt, 1e-12);
                worstAng = std::max(worstAng, angDiff(b.per, el.per));
                worstT = std::max(worstT, dt);
              }
              ++cases;
            }
          }
        }
      }
    }
  }
  RecordProperty("cases", cases);
  std::printf("round trips: %d cases; state %.2e, A %.2e, E %.2e, angles %.2e, TPER/period %.2e\n",
              cases, worstState, worstA, worstE, worstAng, worstT);
}

TEST(Elements, CircularEquatorialState) {
  const double r = 7.0e6;
  // Circular speed sqrt(GM/r) at right angles to the radius in the xy plane gives a prograde
  // circle with e = 0.
  const double x[3] = {r, 0, 0}, v[3] = {0, std::sqrt(GM / r), 0};
  double a, e, i, node, per, tper;
  XYZELE(GM, 0.0, x, v, a, e, i, node, per, tper);
  EXPECT_LT(e, 1e-12);
  // Exact equality: the equatorial case must give exactly zero, not just a small value.
  EXPECT_EQ(0.0, i);
  EXPECT_EQ(0.0, node);
  EXPECT_NEAR(r, a, 1e-12 * r);
  // Retrograde equatorial: INCL pi, NODE 0.
  const double vr[3] = {0, -std::sqrt(GM / r), 0};
  // The same position with the velocity reversed is the retrograde case.
  XYZELE(GM, 0.0, x, vr, a, e, i, node, per, tper);
  EXPECT_DOUBLE_EQ(PI, i);
  EXPECT_EQ(0.0, node);
}

TEST(Elements, NonEllipticStateStopsTheRun) {
  const double r = 7.0e6;
  // f = sqrt(2) gives escape speed, so e = 1; 1.6 gives e > 1. Both must stop the run.
  for (double f : {std::sqrt(2.0), 1.6}) {
    auto c = tltest::runCaptured([&] {
      const double x[3] = {r, 0, 0}, v[3] = {0, f * std::sqrt(GM / r), 0};
      double a, e, i, node, per, tper;
      XYZELE(GM, 0.0, x, v, a, e, i, node, per, tper);
    });
    // The stop is seen as exit status 1, and the exact text is compared, blank lines included.
    EXPECT_EQ(1, c.status);
    EXPECT_EQ("\n\n ** SR XYZELE: ORBIT NO ELLIPSE, PROC STOPPED\n\n\n", c.text);
  }
}

TEST(Elements, KeplerSolverConvergesEverywhere) {
  double worst = 0;
  for (double e : {0.0, 1e-8, 0.1, 0.5, 0.8, 0.9, 0.99, 0.999999}) {
    for (int k = -2000; k <= 2000; ++k) {
      // M runs from about -2pi to 2pi in steps of pi/1000, shifted by 1e-3, so k = 1000 gives pi +
      // 0.001 rather than exactly pi.
      const double m = k * PI / 1000.0 + 1e-3;
      const double ea = keplerEccentric(m, e);
      // The residual of E - e sin E = M is reduced modulo 2pi, so an E returned in another turn
      // than M is still accepted.
      worst = std::max(worst, std::fabs(std::remainder(ea - e * std::sin(ea) - m, 2 * PI)));
    }
  }
  EXPECT_LT(worst, 1e-14);
  // A mean anomaly of many turns (the unreduced Newton iteration never ends here).
  for (double m : {3e4, -7.7e5, 1e9}) {
    const double ea = keplerEccentric(m, 0.3);
    // The bound grows with |m| because m itself carries rounding of about 1e-16 * |m|; for m = 1e9
    // it allows about 1e-6.
    EXPECT_LT(std::fabs(std::remainder(ea - 0.3 * std::sin(ea) - m, 2 * PI)), 1e-15 * std::fabs(m) + 1e-14);
  }
}

TEST(Elements, Kepequ) {
  // The KEPEQU and ARGLAT calls take no GM argument, so GM is placed in the shared CONSTS after a
  // reset.
  CONSTS.reset();
  CONSTS.GM = GM;
  const double a = 7.1e6;
  for (double per : {0.3, -0.3, -7.0, 12.0, 0.0}) {
    double tper = 500.0, u = 0;
    // Flag 1 at t = tper, that is at pericentre, must give u = per mapped into [0, 2pi]; for per =
    // -0.3, u is 2pi - 0.3.
    KEPEQU(1, a, 0.01, per, 500.0, tper, u);
    EXPECT_GE(u, 0.0);
    EXPECT_LE(u, 2 * PI);
    EXPECT_LT(angDiff(u, per), 1e-14);
    double t2 = 0;
    u = per;
    // Flag 2 takes u and t and returns tper; with u = per the satellite is at pericentre, so tper
    // must equal t = 777.
    KEPEQU(2, a, 0.01, per, 777.0, t2, u);
    EXPECT_NEAR(777.0, t2, 1e-9);
  }
  // U at T agrees with the state of ELEXYZ, and flag 2 inverts flag 1, also
  // for arcs of many revolutions (a mean anomaly far beyond one turn).
  for (double e : {0.0, 0.001, 0.5, 0.99}) {
    // 5e7 s covers many revolutions, so KEPEQU must handle a mean anomaly far beyond one turn.
    for (double t : {100.0, 3.3e4, 5e7}) {
      const double incl = 1.0, node = 0.4, per = 2.0, tper = 0.0;
      double u = 0, tp = tper;
      KEPEQU(1, a, e, per, t, tp, u);
      double x[6];
      // x holds position then velocity; x + 3 is the velocity half.
      ELEXYZ(GM, a, e, incl, node, per, tper, t, x, x + 3);
      double ua;
      ARGLAT(x, ua);
      EXPECT_LT(angDiff(u, ua), 1e-9) << e << " " << t;
      double tp2 = 0;
      KEPEQU(2, a, e, per, t, tp2, u);
      const double period = 2 * PI * std::sqrt(a * a * a / GM);
      // Recovered tper may differ by whole periods, so it is compared modulo the period to 1e-6 of
      // it.
      EXPECT_LT(std::fabs(std::remainder(tp2 - tper, period)), 1e-6 * period) << e << " " << t;
    }
  }
}

TEST(Elements, ArglatAndOrbang) {
  CONSTS.reset();
  CONSTS.GM = GM;
  const double a = 7.1e6, e = 0.02, incl = 1.2, node = -0.8, per = 0.5;
  for (double t : {0.0, 900.0, 2500.0, 4000.0}) {
    double x[6];
    ELEXYZ(GM, a, e, incl, node, per, 0.0, t, x, x + 3);
    double ea, el[6];
    XYZELE(GM, t, x, x + 3, el[0], el[1], el[2], el[3], el[4], el[5]);
    // u = PER + true anomaly.
    const double n = std::sqrt(GM / (a * a * a));
    // With tper = 0 the mean anomaly is simply n * t.
    ea = keplerEccentric(n * t, e);
    // True anomaly from eccentric anomaly by tan(v/2) = sqrt((1+e)/(1-e)) tan(E/2).
    const double v = 2 * std::atan(std::sqrt((1 + e) / (1 - e)) * std::tan(ea / 2));
    double u;
    ARGLAT(x, u);
    EXPECT_GT(u, -PI);
    EXPECT_LE(u, PI);
    EXPECT_LT(angDiff(u, per + v), 1e-12);

    // ORBANG against the frame built directly from the angular momentum.
    double h[3], nv[3], w[3];
    // An independent frame: h = r x v is the orbit normal, nv = z x h points along the node line,
    // and w = h x nv lies in the orbit plane 90 degrees ahead of nv.
    CROSS3(x, x + 3, h);
    const double z[3] = {0, 0, 1};
    CROSS3(z, h, nv);
    const double hn = norm(h), nn = norm(nv);
    for (int k = 0; k < 3; ++k) {
      h[k] /= hn;
      nv[k] /= nn;
    }
    CROSS3(h, nv, w);
    // The test vectors are a large arbitrary one, the orbit normal itself, the node direction and
    // a small arbitrary one.
    for (const auto& vec : std::vector<std::vector<double>>{
             {1.4e11, -3e10, 2e10}, {h[0], h[1], h[2]}, {nv[0], nv[1], nv[2]}, {-1, 2, -3}}) {
      double beta, alpha;
      ORBANG(0.0, vec.data(), x, beta, alpha);
      const double vn = norm(vec.data());
      // The clamp keeps asin defined when rounding pushes the cosine past 1, as for vec = h, where
      // beta is pi/2.
      const double b = std::asin(std::max(-1.0, std::min(1.0, (vec[0] * h[0] + vec[1] * h[1] + vec[2] * h[2]) / vn)));
      const double al = std::atan2(vec[0] * w[0] + vec[1] * w[1] + vec[2] * w[2],
                                   vec[0] * nv[0] + vec[1] * nv[1] + vec[2] * nv[2]);
      EXPECT_NEAR(b, beta, 1e-12);
      // Near the poles of the orbit plane the in-plane angle is undefined, so it is skipped when
      // |beta| is at least 1.5 rad.
      if (std::fabs(b) < 1.5) {
        EXPECT_LT(angDiff(al, alpha), 1e-12);
      }
    }
  }
}

TEST(Elements, ShadowTest) {
  const double au = 1.495978707e11;
  // The fourth component is the Sun's distance, here equal to the norm of the first three.
  const double sun[4] = {au, 0, 0, au};
  // Each case pairs a position with the expected SHDTST flag: 1 for shadow, 0 for sunlit.
  struct {
    double x[3];
    int shadow;
  } cases[] = {
      {{-7e6, 0, 0}, 1},            // opposite the Sun
      {{7e6, 0, 0}, 0},             // towards the Sun
      {{0, 7e6, 0}, 0},             // to the side
      {{-7e6, 6.3e6, 0}, 1},        // night side, inside the cylinder
      {{-7e6, 6.4e6, 0}, 0},        // night side, outside
      {{-4.2e7, 0, 6.36e6}, 1},     // far behind, just inside
  };
  for (const auto& c : cases) {
    // Preset to -1 so an output that SHDTST never writes fails the check.
    int s = -1;
    SHDTST(c.x, sun, s);
    EXPECT_EQ(c.shadow, s) << c.x[0] << " " << c.x[1] << " " << c.x[2];
  }
  // Exactly behind the Earth along a general direction: the cosine may round
  // below -1; the satellite is still in shadow.
  int rounded = 0;
  for (int k = 1; k < 2000; ++k) {
    // A unit direction that changes with k; the Sun lies along d and the satellite at 7e6 exactly
    // opposite.
    const double d[3] = {std::cos(k * 0.37) * std::sin(k * 0.11), std::sin(k * 0.37) * std::sin(k * 0.11),
                         std::cos(k * 0.11)};
    const double s[4] = {au * d[0], au * d[1], au * d[2], au * norm(d)};
    const double x[3] = {-7e6 * d[0], -7e6 * d[1], -7e6 * d[2]};
    // The same cosine is computed here to count how often rounding pushes it below -1.
    const double c = (x[0] * s[0] + x[1] * s[1] + x[2] * s[2]) / (norm(x) * s[3]);
    if (c < -1.0) ++rounded;
    int sh = -1;
    SHDTST(x, s, sh);
    EXPECT_EQ(1, sh) << k;
  }
  // Without at least one sample below -1 the loop would not reach the rounding case at all.
  EXPECT_GT(rounded, 0);  // the clamp was exercised
}

// ---------------------------------------------------------------------------
// Element partials.

namespace {
// State at T as a function of (A, E, INCL, NODE, PER, u0): TPER from u0 at T0.
void stateOfParams(const double p[6], double T, double T0, double x[3], double v[3]) {
  // p[5] is the argument of latitude u0 at T0; true anomaly u0 - per is turned into eccentric
  // anomaly, then Kepler's equation gives tper. For example, u0 = per gives ea = 0 and tper = T0.
  const double n = std::sqrt(GM / (p[0] * p[0] * p[0]));
  const double vv = p[5] - p[4];
  const double ea = 2 * std::atan(std::sqrt((1 - p[1]) / (1 + p[1])) * std::tan(vv / 2));
  const double tper = T0 - (ea - p[1] * std::sin(ea)) / n;
  ELEXYZ(GM, p[0], p[1], p[2], p[3], p[4], tper, T, x, v);
}

// The same tper as in stateOfParams, passed to RVPDER so both describe one orbit.
double tperOfParams(const double p[6], double T0) {
  const double n = std::sqrt(GM / (p[0] * p[0] * p[0]));
  const double vv = p[5] - p[4];
  const double ea = 2 * std::atan(std::sqrt((1 - p[1]) / (1 + p[1])) * std::tan(vv / 2));
  return T0 - (ea - p[1] * std::sin(ea)) / n;
}

// Worst relative difference of RVPDER's columns from central differences (fourth
// order), each column measured against its natural scale.
double partialsError(const double p[6], double T, double T0, int isat) {
  double drde[3][6], dvde[3][6];
  // RVPDER is called with arc 0, the given satellite number and the unperturbed elements; its
  // velocity partials are compared as well.
  RVPDER(0, isat, GM, T, T0, p[0], p[1], p[2], p[3], p[4], tperOfParams(p, T0), drde, dvde);
  double x[3], v[3];
  stateOfParams(p, T, T0, x, v);
  // a steps by 1e-7 of itself; e steps by 1e-4 * (1 - e) so e + 2h stays below 1 (e = 0.99 gives h
  // = 1e-6); angles step by 1e-5 rad.
  const double steps[6] = {p[0] * 1e-7, 1e-4 * (1 - p[1]), 1e-5, 1e-5, 1e-5, 1e-5};
  double worst = 0;
  for (int k = 0; k < 6; ++k) {
    double f[4][6];
    // A fourth-order central stencil: (f(-2h) - 8f(-h) + 8f(h) - f(2h)) / (12h).
    const double mult[4] = {-2, -1, 1, 2};
    for (int j = 0; j < 4; ++j) {
      double q[6];
      for (int m = 0; m < 6; ++m) q[m] = p[m];
      q[k] += mult[j] * steps[k];
      stateOfParams(q, T, T0, f[j], f[j] + 3);
    }
    double dr[3], dv[3];
    for (int i = 0; i < 3; ++i) {
      dr[i] = (f[0][i] - 8 * f[1][i] + 8 * f[2][i] - f[3][i]) / (12 * steps[k]);
      dv[i] = (f[0][i + 3] - 8 * f[1][i + 3] + 8 * f[2][i + 3] - f[3][i + 3]) / (12 * steps[k]);
    }
    double er[3], ev[3];
    for (int i = 0; i < 3; ++i) {
      er[i] = drde[i][k] - dr[i];
      ev[i] = dvde[i][k] - dv[i];
    }
    // For a the natural scale is |x|/a, since the state grows in proportion to a; for the angles
    // it is |x| per radian. Taking the max with the derivative norm makes large derivatives count
    // relatively.
    const double scaleR = std::max(norm(dr), k == 0 ? norm(x) / p[0] : norm(x));
    const double scaleV = std::max(norm(dv), k == 0 ? norm(v) / p[0] : norm(v));
    worst = std::max({worst, norm(er) / scaleR, norm(ev) / scaleV});
  }
  return worst;
}
}  // namespace

TEST(Rvpder, PartialsAgreeWithCentralDifferences) {
  // Emptied first so that earlier tests leave no cached directions behind.
  rvpderCache().reset();
  double worst = 0;
  int cases = 0;
  for (double a : {7.0e6, 2.66e7}) {
    for (double e : {0.0, 1e-8, 0.001, 0.1, 0.5, 0.9, 0.99}) {
      for (double ideg : {0.0, 51.6, 90.0, 180.0}) {
        for (double t : {0.0, 700.0, 86400.0}) {
          const double p[6] = {a, e, ideg * PI / 180, 0.6, 1.9, 2.4};
          const double err = partialsError(p, t, 0.0, 1);
          EXPECT_LT(err, 1e-7) << a << " " << e << " " << ideg << " " << t;
          worst = std::max(worst, err);
          ++cases;
        }
      }
    }
  }
  // Osculation epoch away from zero.
  const double p[6] = {7.2e6, 0.3, 1.0, -1.0, 0.3, -2.0};
  EXPECT_LT(partialsError(p, 5000.0, 1200.0, 1), 1e-7);
  std::printf("RVPDER: %d cases, worst relative difference %.2e\n", cases, worst);
}

TEST(Rvpder, CacheFollowsTheArcKey) {
  rvpderCache().reset();
  // Only the position partials are returned; the velocity partials are discarded.
  auto call = [](int iarc, int isat, const double p[6], double T, double out[3][6]) {
    double dv[3][6];
    RVPDER(iarc, isat, GM, T, 0.0, p[0], p[1], p[2], p[3], p[4], tperOfParams(p, 0.0), out, dv);
  };
  const double p1[6] = {7.0e6, 0.01, 1.0, 0.5, 0.2, 0.9};
  const double p2[6] = {7.0e6, 0.01, 1.3, 0.5, 0.2, 0.9};  // other inclination
  double r1[3][6], r2[3][6], r3[3][6];
  call(1, 5, p1, 600.0, r1);
  call(1, 5, p1, 600.0, r2);
  // A repeated call with the same key and elements must give bitwise identical partials.
  EXPECT_EQ(0, std::memcmp(r1, r2, sizeof r1));
  // Same arc, changed elements without emptying: the cached directions stay.
  call(1, 5, p2, 600.0, r2);
  // Row z, inclination column: it stays at p1's value although p2 has another inclination.
  EXPECT_EQ(r1[2][2], r2[2][2]);
  // New arc number: the cache is emptied and the new elements are used.
  call(2, 5, p2, 600.0, r2);
  call(0, 5, p2, 600.0, r3);
  // Arc 2 and arc 0 both computed with p2 agree bitwise.
  EXPECT_EQ(0, std::memcmp(r2, r3, sizeof r2));
  EXPECT_NE(r1[2][2], r2[2][2]);
  // IARC 0 unset the key: non-zero arcs now leave the cache unchanged.
  call(7, 5, p1, 600.0, r3);
  EXPECT_EQ(0, std::memcmp(r2, r3, sizeof r2));
  // IARC 0 with p1 recomputes and reproduces r1 exactly.
  call(0, 5, p1, 600.0, r3);
  EXPECT_EQ(0, std::memcmp(r1, r3, sizeof r1));
}

TEST(Rvpder, CapacityChecks) {
  const double p[6] = {7.0e6, 0.01, 1.0, 0.5, 0.2, 0.9};
  // 48 satellites fit; the 49th is refused with the dimension message.
  rvpderCache().reset();
  auto c = tltest::runCaptured([&] {
    double dr[3][6], dv[3][6];
    // 48 distinct satellites fill the cache; satellite 17 repeated must reuse its slot without
    // error.
    for (int s = 1; s <= 48; ++s) RVPDER(3, s, GM, 0.0, 0.0, p[0], p[1], p[2], p[3], p[4], 0.0, dr, dv);
    RVPDER(3, 17, GM, 0.0, 0.0, p[0], p[1], p[2], p[3], p[4], 0.0, dr, dv);
  });
  EXPECT_EQ(0, c.status);
  EXPECT_EQ("", c.text);
  c = tltest::runCaptured([&] {
    double dr[3][6], dv[3][6];
    RVPDER(3, 49, GM, 0.0, 0.0, p[0], p[1], p[2], p[3], p[4], 0.0, dr, dv);
  });
  EXPECT_EQ(1, c.status);
  EXPECT_NE(std::string::npos, c.text.find(" *** SR DIMTST: MAXIMUM DIMENSION \"MAXSAT\" EXCEEDED IN SR RVPDER"))
      << c.text;
  // A program with more satellites than the cache holds: DIMCHK on the first call.
  rvpderCache().reset();
  // A program limit of 49, above the cache's 48, must fail on the first call even for satellite 1.
  rvpderCache().programMaxSat = 49;
  c = tltest::runCaptured([&] {
    double dr[3][6], dv[3][6];
    RVPDER(3, 1, GM, 0.0, 0.0, p[0], p[1], p[2], p[3], p[4], 0.0, dr, dv);
  });
  EXPECT_EQ(1, c.status);
  EXPECT_EQ("\n *** SR RVPDER: LOCAL MAXIMUM DIMENSION TOO SMALL\n"
            "                MAXIMUM DIMENSION VARIABLE    : MAXSAT\n"
            "                MAX. DIMENSION IN SUBROUTINE  :     48\n"
            "                MAX. DIMENSION IN MAIN PROGRAM:     49\n\n",
            c.text);
  // Reset again so the raised programMaxSat does not carry into later tests.
  rvpderCache().reset();
}
