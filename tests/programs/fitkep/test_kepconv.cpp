// Element conversions, two-body partial derivatives and element sets of FITKEP.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "exitrc.h"
#include "framestate.h"
#include "kepconv.h"
#include "rvparp.h"
#include "unitnr.h"
#include "units.h"

namespace {

constexpr double kGM = 0.00029591220828559115;  // AU^3/day^2

struct Case {
  double e, a;  // a: semi-major axis, p/(e^2-1) for hyperbolae, p for the parabola
};
const Case kCases[] = {{0.0, 2.7}, {1e-8, 2.7}, {0.5, 2.7}, {0.99, 3.0}, {0.995, 20.0}, {1.0, 1.2}, {1.005, 20.0}, {1.5, 2.0}};

double relDiff(const double a[3], const double b[3]) {
  const double n = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2])) / n;
}

// State -> elements -> state at several epochs, in the ecliptic and the equator.
TEST(Kepconv, RoundTripsForAllConics) {
  for (int isys : {2, 0}) {
    for (const Case& c : kCases) {
      for (double t : {-40.0, 0.0, 3.0, 170.0}) {
        double r[3], v[3];
        tl::KEPRV(kGM, isys, c.a, c.e, 0.3, 1.1, 4.0, 10.0, t, r, v);
        double a, e, i, n, w, tp;
        tl::RVKEP(kGM, isys, r, v, t, a, e, i, n, w, tp);
        double r2[3], v2[3];
        tl::KEPRV(kGM, isys, a, e, i, n, w, tp, t, r2, v2);
        SCOPED_TRACE(testing::Message() << "e=" << c.e << " t=" << t << " isys=" << isys);
        EXPECT_LT(relDiff(r, r2), 1e-12);
        EXPECT_LT(relDiff(v, v2), 1e-12);
        EXPECT_NEAR(e, c.e, 1e-12);
        if (c.e > 1e-6) {
          // The J2000 obliquity pair of the element frame is orthonormal to 2.7e-13 only.
          EXPECT_NEAR(a, c.a, (isys == 2 ? 1e-10 : 1e-12) * c.a);
          EXPECT_NEAR(std::remainder(w - 4.0, 2 * M_PI), 0.0, 1e-9);
          EXPECT_NEAR(tp, 10.0, 1e-8);
        }
        EXPECT_NEAR(i, 0.3, 1e-12);
        EXPECT_NEAR(n, 1.1, 1e-12);
        // The two-body state of RVPARP is the same orbit.
        const double p = c.e == 1.0 ? c.a : c.a * std::fabs(1 - c.e * c.e);
        double x[3], xv[3], dx[6][3], dv[6][3];
        tl::RVPARP(kGM, t, isys, p, c.e, 0.3, 1.1, 4.0, 10.0, x, xv, dx, dv);
        EXPECT_LT(relDiff(r, x), 1e-12);
        EXPECT_LT(relDiff(v, xv), 1e-12);
      }
    }
  }
}

TEST(Kepconv, NearParabolaBecomesParabolaAndPerihelionGivesZeroAnomaly) {
  double r[3], v[3], a, e, i, n, w, tp;
  tl::KEPRV(kGM, 2, 1.2, 1.0, 0.4, 0.2, 0.1, 5.0, 5.0, r, v);
  // At perihelion the position lies along the argument of perihelion (u = w).
  tl::RVKEP(kGM, 2, r, v, 5.0, a, e, i, n, w, tp);
  EXPECT_EQ(e, 1.0);
  EXPECT_NEAR(a, 1.2, 1e-12);
  EXPECT_NEAR(w, 0.1, 1e-10);
  EXPECT_NEAR(tp, 5.0, 1e-10);
  // Large mean anomalies of a hyperbola start from the logarithm (e = 3) or the cubic (e = 2).
  for (double ecc : {2.0, 3.0}) {
    tl::KEPRV(kGM, 0, 1.0, ecc, 0.4, 0.2, 0.1, 0.0, 3e4, r, v);
    tl::RVKEP(kGM, 0, r, v, 3e4, a, e, i, n, w, tp);
    EXPECT_NEAR(tp, 0.0, 1e-6);
    EXPECT_NEAR(e, ecc, 1e-12);
  }
}

// Analytical partials against central differences of the position and velocity.
TEST(Rvparp, PartialsAgreeWithCentralDifferences) {
  for (int isys : {2, 0}) {
    for (const Case& c : kCases) {
      for (double t : {-30.0, 2.0, 200.0}) {
        const double p = c.e == 1.0 ? c.a : c.a * std::fabs(1 - c.e * c.e);
        const double el[6] = {p, c.e, 0.3, 1.1, 4.0, 10.0};
        double x[3], v[3], dx[6][3], dv[6][3];
        tl::RVPARP(kGM, t, isys, el[0], el[1], el[2], el[3], el[4], el[5], x, v, dx, dv);
        const double rn = std::sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]);
        const double vn = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        for (int j = 0; j < 6; ++j) {
          // e cannot be varied on both sides of the parabola or below 0.
          if (j == 1 && (c.e == 1.0 || c.e < 1e-6)) continue;
          const double h = j == 0 ? 1e-6 * p : (j == 5 ? 1e-4 : 1e-6);
          double ep[6], em[6], xp[3], vp[3], xm[3], vm[3], d1[6][3], d2[6][3];
          std::copy(el, el + 6, ep);
          std::copy(el, el + 6, em);
          ep[j] += h;
          em[j] -= h;
          tl::RVPARP(kGM, t, isys, ep[0], ep[1], ep[2], ep[3], ep[4], ep[5], xp, vp, d1, d1);
          tl::RVPARP(kGM, t, isys, em[0], em[1], em[2], em[3], em[4], em[5], xm, vm, d2, d2);
          for (int k = 0; k < 3; ++k) {
            SCOPED_TRACE(testing::Message() << "e=" << c.e << " t=" << t << " j=" << j << " k=" << k);
            const double scale = j == 0 ? p : 1.0;
            EXPECT_NEAR(dx[j][k] * scale, (xp[k] - xm[k]) / (2 * h) * scale, 1e-7 * rn);
            EXPECT_NEAR(dv[j][k] * scale, (vp[k] - vm[k]) / (2 * h) * scale, 1e-7 * vn * (j == 5 ? 1.0 : 1.0));
          }
        }
      }
    }
  }
}

// The hyperbola's Kepler equation e sinh F - F = M is refused only where its root
// lies beyond |F| = 30 (M of order e sinh 30 = 5e12 e), where the distance is lost in
// rounding on the way to the double range: e = 9.707 with
// M = 2.95 (a trial orbit of a satellite table) and |M| just above 90 are solved; a
// mean anomaly beyond the limit ends the run, or with a status argument returns 1
// and writes nothing.  GM = 1, p = e^2 - 1 make the mean motion 1: M = DT.
TEST(Rvparp, HyperbolaRefusedOnlyBeyondTheDoubleRange) {
  tl::resetFrameState();
  std::ostringstream out;
  tl::FileUnits::instance().setConsole(nullptr, &out);
  double x[3], v[3], dx[6][3], dv[6][3];
  struct Case {
    double e, M;
  };
  for (const Case c : {Case{9.707, 2.95}, Case{std::sqrt(2.0), -90.0001}, Case{std::sqrt(2.0), 600.0},
                       Case{1.5, 1e9}, Case{30.0, -1e12}}) {
    const double p = c.e * c.e - 1.0;
    int irc = -1;
    tl::rvparpState().reset();
    tl::RVPARP(1.0, c.M, 0, p, c.e, 0.1, 0.2, 0.3, 0.0, x, v, dx, dv, &irc);
    EXPECT_EQ(irc, 0) << c.e << " " << c.M;
    const double F = tl::rvparpState().anomaly;
    EXPECT_NEAR((c.e * std::sinh(F) - F - c.M) / std::fmax(1.0, std::fabs(c.M)), 0.0, 1e-12) << c.e << " " << c.M;
    const double r = std::sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]);
    EXPECT_NEAR(r, p / (1.0 + c.e * std::cos(tl::rvparpState().trueAnomaly)), 1e-6 * r);
  }
  EXPECT_EQ(out.str(), "");
  // Beyond the limit (1.5 sinh 30 - 30 = 8.0e12): status 1, nothing written; without
  // a status argument the message and the end of the run.
  const double e = 1.5, p = e * e - 1.0, M = 1.01 * tl::rvparpHyperbolaLimit(e);
  int irc = -1;
  tl::RVPARP(1.0, M, 0, p, e, 0.1, 0.2, 0.3, 0.0, x, v, dx, dv, &irc);
  EXPECT_EQ(irc, 1);
  EXPECT_EQ(x[0], 0.0);
  EXPECT_EQ(out.str(), "");
  int code = -1;
  try {
    tl::RVPARP(1.0, M, 0, p, e, 0.1, 0.2, 0.3, 0.0, x, v, dx, dv);
  } catch (const tl::ProgramExit& ex) {
    code = ex.returnCode;
  }
  EXPECT_EQ(code, 2);
  EXPECT_NE(out.str().find("FAILED SOLVING KEPLER EQUATION in HYPERBOLA"), std::string::npos);
  tl::resetFrameState();
}

TEST(ElementSets, TransformationsInvertEachOther) {
  const double std6[6] = {2.5, 0.2, 0.4, 1.3, -2.0, 17.0};
  for (int set = 1; set <= 6; ++set) {
    double o[6], back[6];
    int irc = -1;
    tl::ODETRF(1, set, std6, o, irc);
    EXPECT_EQ(irc, 0);
    tl::ODETRF(2, set, o, back, irc);
    for (int k = 0; k < 6; ++k) {
      const double d = (k >= 2 && k <= 4) ? std::remainder(back[k] - std6[k], 2 * M_PI) : back[k] - std6[k];
      EXPECT_NEAR(d, 0.0, 1e-12) << "set " << set << " element " << k;
    }
  }
  // Degenerate set 6: h = k = P = Q = 0 gives node = per = 0 and x6 unchanged.
  const double flat[6] = {1.0, 0.0, 0.0, 0.0, 0.0, 3.0};
  double o[6];
  int irc;
  tl::ODETRF(2, 6, flat, o, irc);
  EXPECT_EQ(o[3], 0.0);
  EXPECT_EQ(o[4], 0.0);
  EXPECT_EQ(o[5], 3.0);
}

// Partials by the elements of each set: chain rule against the derivatives of the
// state computed through the inverse map with central differences.
TEST(ElementSets, DerivativeTransformationMatchesDifferences) {
  const double ele[6] = {2.5, 0.2, 0.4, 1.3, -2.0, 17.0};
  auto posOfSet = [&](int set, const double s[6], double x[3]) {
    double st[6], v[3], dx[6][3], dv[6][3];
    int irc;
    tl::ODETRF(2, set, s, st, irc);
    tl::RVPARP(kGM, 40.0, 2, st[0], st[1], st[2], st[3], st[4], st[5], x, v, dx, dv);
  };
  double x[3], v[3], dx[6][3], dv[6][3];
  tl::RVPARP(kGM, 40.0, 2, ele[0], ele[1], ele[2], ele[3], ele[4], ele[5], x, v, dx, dv);
  for (int set = 1; set <= 6; ++set) {
    double out[6][3], s[6];
    int irc;
    tl::ODDTRF(set, ele, dx, out, irc);
    EXPECT_EQ(irc, 0);
    tl::ODETRF(1, set, ele, s, irc);
    for (int j = 0; j < 6; ++j) {
      double sp[6], sm[6], xp[3], xm[3];
      std::copy(s, s + 6, sp);
      std::copy(s, s + 6, sm);
      sp[j] += 1e-6;
      sm[j] -= 1e-6;
      posOfSet(set, sp, xp);
      posOfSet(set, sm, xm);
      for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(out[j][k], (xp[k] - xm[k]) / 2e-6, 1e-6) << "set " << set << " j " << j;
    }
  }
  // e = 0 in set 4: the reciprocal is bounded and reported.
  const double circ[6] = {2.5, 0.0, 0.4, 1.3, -2.0, 17.0};
  double out[6][3];
  int irc;
  tl::ODDTRF(4, circ, dx, out, irc);
  EXPECT_EQ(irc, 2);
}

}  // namespace
