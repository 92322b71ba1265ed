// Equations of motion: Newton-Euler forms, the relativistic terms against the Sun's
// Schwarzschild term (IERS Conventions eq. 10.12, beta = gamma = 1) and Mercury's
// perihelion advance, the variational equations against central differences.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "elements.h"
#include "framestate.h"
#include "nbodix.h"
#include "poleva.h"

namespace {

const double kK2 = tl::NBODIX_K2;
const double kC2 = 29979.062897836902;

class Equations : public ::testing::Test {
 protected:
  void SetUp() override { tl::nbodixState().reset(); }
  void TearDown() override { tl::nbodixState().reset(); }
  // Bodies with their masses (in list order), IEQN and NVAR.
  static void system(const std::vector<double>& masses, int ieqn, int nvar = 0) {
    tl::NbodixState& s = tl::nbodixState();
    s.reset();
    s.nbody = static_cast<int>(masses.size());
    for (int i = 0; i < s.nbody; ++i) s.mass[i] = masses[i];
    s.ieqn = ieqn;
    s.nvar = nvar;
  }
};

TEST_F(Equations, NewtonEulerTwoBodiesAndIndirectTerms) {
  // Planet (m = 1e-3) and a test body: heliocentric accelerations.
  const double m = 1e-3;
  system({m, 0.0}, 1);
  const double y[12] = {5, 0, 0, 0, 6, 0.5, 0, 0.007, 0, 0.006, 0, 0};
  double f[6];
  tl::DEQNEW(0, y, f);
  EXPECT_NEAR(f[0], -kK2 * (1 + m) / 25.0, 1e-18);
  EXPECT_NEAR(f[1], 0.0, 1e-20);
  // Test body: the Sun, the planet directly, the planet's pull on the Sun.
  const double d[3] = {-5, 6, 0.5}, rd = std::sqrt(61.25), rt = std::sqrt(36.25);
  const double r[3] = {0, 6, 0.5};
  for (int k = 0; k < 3; ++k) {
    const double pl = k == 0 ? 5.0 : 0.0;
    const double want = -kK2 * (r[k] / (rt * rt * rt) + m * (d[k] / (rd * rd * rd) + pl / 125.0));
    EXPECT_NEAR(f[3 + k], want, 1e-18) << k;
  }
  EXPECT_EQ(tl::nbodixState().nfct, 1.0);
}

// With the Sun at rest at the origin and a massless body, the barycentric EIH equations
// reduce to the Newtonian term plus the Sun's Schwarzschild term; so must the
// Newton-Euler equations with the third option.
TEST_F(Equations, RelativisticTermsAreTheSchwarzschildTerm) {
  const double r[3] = {0.2, 0.35, 0.03}, v[3] = {-0.02, 0.012, 0.001};
  const double rr = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
  const double v2 = v[0] * v[0] + v[1] * v[1] + v[2] * v[2], rv = r[0] * v[0] + r[1] * v[1] + r[2] * v[2];
  double schw[3];
  for (int k = 0; k < 3; ++k)
    schw[k] = kK2 / (kC2 * rr * rr * rr) * ((4 * kK2 / rr - v2) * r[k] + 4 * rv * v[k]);
  system({0.0}, 3);
  const double yh[6] = {r[0], r[1], r[2], v[0], v[1], v[2]};
  double fh[3];
  tl::DEQNEW(0, yh, fh);
  system({1.0, 0.0}, 2);
  const double yb[12] = {0, 0, 0, r[0], r[1], r[2], 0, 0, 0, v[0], v[1], v[2]};
  double fb[6];
  tl::DEQREL(0, yb, fb);
  for (int k = 0; k < 3; ++k) {
    const double newton = -kK2 * r[k] / (rr * rr * rr);
    EXPECT_NEAR((fh[k] - newton) / schw[k], 1.0, 1e-9) << k;
    EXPECT_NEAR((fb[3 + k] - newton) / schw[k], 1.0, 1e-9) << k;
    EXPECT_EQ(fb[k], 0.0);  // the massless body does not pull the Sun
  }
}

// Longitude of perihelion of Sun + Mercury after a span, by the multistep method.
double perihelionLongitude(int ieqn, double years) {
  const double mm = 1.0 / 6023600.0;
  const double a = 0.387098, e = 0.205630, incl = 7.005 * M_PI / 180, node = 48.33 * M_PI / 180,
               per = 29.12 * M_PI / 180;
  double r[3], v[3];
  tl::ELEXYZ(kK2 * (1 + mm), a, e, incl, node, per, 0.0, 0.0, r, v);
  tl::NbodixState& s = tl::nbodixState();
  s.reset();
  s.ieqn = ieqn;
  std::vector<double> y;
  if (ieqn == 2) {
    // Barycentric: the Sun and Mercury about their centre of mass.
    s.nbody = 2;
    s.mass[0] = 1.0;
    s.mass[1] = mm;
    y.assign(12, 0.0);
    for (int k = 0; k < 3; ++k) {
      y[k] = -mm / (1 + mm) * r[k];
      y[3 + k] = r[k] / (1 + mm);
      y[6 + k] = -mm / (1 + mm) * v[k];
      y[9 + k] = v[k] / (1 + mm);
    }
  } else {
    s.nbody = 1;
    s.mass[0] = mm;
    y = {r[0], r[1], r[2], v[0], v[1], v[2]};
  }
  const int neq = 3 * s.nbody;
  tl::Multistep m;
  const tl::DeqRhs fct = ieqn == 2 ? tl::DeqRhs(tl::DEQREL) : tl::DeqRhs(tl::DEQNEW);
  double t = 0, h = 0.25;
  int q = 12, ier = 0;
  std::vector<double> coef(static_cast<std::size_t>(neq) * 13);
  m.MULTI0(fct, 2, q, 1, 1, neq, h, t, y.data(), coef.data(), ier);
  const int steps = static_cast<int>(years * 365.25 / h);
  for (int i = 0; i < steps; ++i) m.MULTI0(fct, 2, q, 0, 1, neq, h, t, y.data(), coef.data(), ier);
  // The last part of a step from the polynomial.
  std::vector<double> yend(2 * static_cast<std::size_t>(neq));
  tl::POLEVA(2, q, neq, years * 365.25 - t, h, coef.data(), yend.data());
  y = yend;
  double rr[3], vv[3];
  for (int k = 0; k < 3; ++k) {
    rr[k] = y[3 * (s.nbody - 1) + k] - (ieqn == 2 ? y[k] : 0.0);
    vv[k] = y[neq + 3 * (s.nbody - 1) + k] - (ieqn == 2 ? y[neq + k] : 0.0);
  }
  double ele[6];
  tl::stateElements(kK2 * (1 + mm), t, rr, vv, ele);
  return ele[3] + ele[4];
}

TEST_F(Equations, MercuryPerihelionAdvancesBy43ArcsecondsPerCentury) {
  // Whole revolutions from perihelion to perihelion (the relativistic change of the
  // osculating perihelion has a part that repeats with the revolution).
  const double period = 2 * M_PI * std::sqrt(std::pow(0.387098, 3) / (kK2 * (1 + 1.0 / 6023600.0))) / 365.25;
#ifdef TL_SANITIZED_BUILD
  const double years = 8 * period;
#else
  const double years = 41 * period;
#endif
  const double newton = perihelionLongitude(1, years);
  const double sunTerm = perihelionLongitude(3, years);
  const double eih = perihelionLongitude(2, years);
  const double perCentury = 100.0 / years * 180.0 / M_PI * 3600.0;
  const double a3 = (sunTerm - newton) * perCentury, a2 = (eih - newton) * perCentury;
  std::printf("perihelion advance over Newton: Sun's term %.3f\"/cy, EIH %.3f\"/cy\n", a3, a2);
  // General relativity: 6 pi GM / (c^2 a (1 - e^2)) per revolution = 42.98"/cy.
  EXPECT_NEAR(a3, 42.98, 0.05);
  EXPECT_NEAR(a2, 42.98, 0.05);
}

// Variational equations of the test body (Sun, Jupiter, Saturn, test body) over two
// years against central differences of two integrations, with the Newton-Euler
// equations and with the Sun's relativistic term (whose partials depend on the
// velocity as well).
TEST_F(Equations, VariationalEquationsEqualCentralDifferences) {
  for (const int ieqn : {1, 3}) {
    const double mj = 1 / 1047.35, ms = 1 / 3498.0;
    double rj[3], vj[3], rs[3], vs[3], rt[3], vt[3];
    tl::ELEXYZ(kK2 * (1 + mj), 5.2, 0.048, 0.023, 1.75, 4.78, -300.0, 0.0, rj, vj);
    tl::ELEXYZ(kK2 * (1 + ms), 9.55, 0.055, 0.043, 1.98, 5.92, 2000.0, 0.0, rs, vs);
    // The test body: with the Sun's term on Mercury's orbit, where the term is largest.
    if (ieqn == 1) tl::ELEXYZ(kK2, 4.6, 0.15, 0.05, 1.0, 0.5, 100.0, 0.0, rt, vt);
    else tl::ELEXYZ(kK2, 0.387, 0.2056, 0.122, 0.84, 0.51, 10.0, 0.0, rt, vt);
    const double dir[6] = {0.3, -0.2, 0.1, 0.002, 0.001, -0.0015};  // start of the variation
    auto integrate = [&](double eps, int nvar, std::vector<double>& out) {
      system({mj, ms, 0.0}, ieqn, nvar);
      const int nb = 3, neq = 3 * (nb + nvar);
      std::vector<double> y(2 * neq, 0.0);
      for (int k = 0; k < 3; ++k) {
        y[k] = rj[k], y[3 + k] = rs[k], y[6 + k] = rt[k] + eps * dir[k];
        y[neq + k] = vj[k], y[neq + 3 + k] = vs[k], y[neq + 6 + k] = vt[k] + eps * dir[3 + k];
        if (nvar) y[9 + k] = dir[k], y[neq + 9 + k] = dir[3 + k];
      }
      tl::Multistep m;
      double t = 0;
      int q = 12, ier = 0;
      std::vector<double> coef(static_cast<std::size_t>(neq) * 13);
      m.MULTI0(tl::DEQNEW, 2, q, 1, 1, neq, 1.0, t, y.data(), coef.data(), ier);
      for (int i = 0; i < 730; ++i) m.MULTI0(tl::DEQNEW, 2, q, 0, 1, neq, 1.0, t, y.data(), coef.data(), ier);
      out = y;
    };
    std::vector<double> yv, yp, ym;
    integrate(0.0, 1, yv);
    const double eps = ieqn == 1 ? 1e-5 : 1e-6;  // the fast orbit: a smaller step of the differences
    integrate(eps, 0, yp);
    integrate(-eps, 0, ym);
    double worst = 0, scale = 0;
    for (int k = 0; k < 3; ++k) {
      const double dpos = (yp[6 + k] - ym[6 + k]) / (2 * eps);
      const double dvel = (yp[9 + 6 + k] - ym[9 + 6 + k]) / (2 * eps);
      worst = std::max(worst, std::fabs(dpos - yv[9 + k]));
      scale = std::max(scale, std::fabs(dpos));
      EXPECT_NEAR(yv[12 + 9 + k], dvel, 1e-6 * std::fabs(dvel) + 1e-9) << "IEQN " << ieqn << " " << k;
    }
    std::printf("IEQN %d: variational position vector vs central differences: largest relative difference %.2e\n",
                ieqn, worst / scale);
    EXPECT_LT(worst / scale, 1e-6) << "IEQN " << ieqn;
  }
}

}  // namespace
