// Vector and matrix utilities against ERFA.
#include <gtest/gtest.h>

#include <erfa.h>

#include <cmath>
#include <random>

#include "capture.h"
#include "vecmat.h"

using namespace tl;

namespace {
void randomMatrix(std::mt19937& g, double r[3][3]) {
  std::uniform_real_distribution<double> u(-2.0, 2.0);
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) r[i][k] = u(g);
}
void randomVector(std::mt19937& g, double v[3]) {
  std::uniform_real_distribution<double> u(-1e7, 1e7);
  for (int i = 0; i < 3; ++i) v[i] = u(g);
}
}  // namespace

TEST(Vecmat, ProductsAgreeWithErfaAlsoInPlace) {
  std::mt19937 g(7);
  for (int trial = 0; trial < 200; ++trial) {
    double a[3][3], b[3][3], v[3], w[3], e[3], c[3][3], ce[3][3], at[3][3];
    randomMatrix(g, a);
    randomMatrix(g, b);
    randomVector(g, v);

    MATV3(v, a, w);
    eraRxp(a, v, e);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(e[i], w[i], 1e-15 * 1e8);
    double vv[3] = {v[0], v[1], v[2]};
    MATV3(vv, a, vv);  // result over its operand
    for (int i = 0; i < 3; ++i) EXPECT_EQ(w[i], vv[i]);

    MATTV3(v, a, w);
    eraTrxp(a, v, e);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(e[i], w[i], 1e-15 * 1e8);
    for (int i = 0; i < 3; ++i) vv[i] = v[i];
    MATTV3(vv, a, vv);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(w[i], vv[i]);

    MATM3(a, b, c);
    eraRxr(a, b, ce);
    for (int i = 0; i < 3; ++i)
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(ce[i][k], c[i][k], 1e-14);
    double a2[3][3], b2[3][3];
    eraCr(a, a2);
    eraCr(b, b2);
    MATM3(a2, b2, a2);  // C = A
    MATM3(a, b2, b2);   // C = B
    for (int i = 0; i < 3; ++i)
      for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(c[i][k], a2[i][k]);
        EXPECT_EQ(c[i][k], b2[i][k]);
      }

    MATTM3(a, b, c);
    eraTr(a, at);
    eraRxr(at, b, ce);
    for (int i = 0; i < 3; ++i)
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(ce[i][k], c[i][k], 1e-14);
    eraCr(b, b2);
    MATTM3(a, b2, b2);
    for (int i = 0; i < 3; ++i)
      for (int k = 0; k < 3; ++k) EXPECT_EQ(c[i][k], b2[i][k]);

    double x[3], y[3], z[3], ze[3], dot, na, nb;
    randomVector(g, x);
    randomVector(g, y);
    CROSS3(x, y, z);
    eraPxp(x, y, ze);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(ze[i], z[i], 1e-15 * 1e14);
    DOTNRM(x, y, dot, na, nb);
    EXPECT_NEAR(eraPdp(x, y), dot, 1e-15 * 1e14);
    EXPECT_NEAR(eraPm(x), na, 1e-15 * 1e7);
    EXPECT_NEAR(eraPm(y), nb, 1e-15 * 1e7);
  }
}

TEST(Vecmat, RotaxsIsErfasFrameRotation) {
  for (double ang : {0.0, 0.3, -1.7, 3.14159, 6.0}) {
    double r[3][3], e[3][3];
    ROTAXS(1, ang, r);
    eraIr(e);
    eraRx(ang, e);
    for (int i = 0; i < 3; ++i)
      for (int k = 0; k < 3; ++k) EXPECT_DOUBLE_EQ(e[i][k], r[i][k]);
    ROTAXS(2, ang, r);
    eraIr(e);
    eraRy(ang, e);
    for (int i = 0; i < 3; ++i)
      for (int k = 0; k < 3; ++k) EXPECT_DOUBLE_EQ(e[i][k], r[i][k]);
    ROTAXS(3, ang, r);
    eraIr(e);
    eraRz(ang, e);
    for (int i = 0; i < 3; ++i)
      for (int k = 0; k < 3; ++k) EXPECT_DOUBLE_EQ(e[i][k], r[i][k]);
    // R^T R = I
    double c[3][3];
    MATTM3(r, r, c);
    for (int i = 0; i < 3; ++i)
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(i == k ? 1.0 : 0.0, c[i][k], 1e-15);
  }
  const double pi = 4.0 * std::atan(1.0);
  double r[3][3], w[3];
  const double x[3] = {1, 0, 0};
  ROTAXS(3, pi / 2, r);
  MATV3(x, r, w);
  EXPECT_NEAR(0.0, w[0], 1e-16);
  EXPECT_NEAR(-1.0, w[1], 1e-16);
  EXPECT_EQ(0.0, w[2]);
  ROTAXS(1, 0.7, r);
  MATV3(x, r, w);
  EXPECT_EQ(1.0, w[0]);
  EXPECT_EQ(0.0, w[1]);
  EXPECT_EQ(0.0, w[2]);
}

TEST(Vecmat, VecfrmAndRswuni) {
  const double v[3] = {1, 1, 1}, e1[3] = {2, 0, 0}, e2[3] = {0, 3, 0};
  double c[3];
  VECFRM(v, e1, e2, c);
  EXPECT_DOUBLE_EQ(1.0, c[0]);
  EXPECT_DOUBLE_EQ(1.0, c[1]);
  EXPECT_DOUBLE_EQ(1.0, c[2]);
  // Non-orthogonal frame: projections on each axis direction.
  const double f1[3] = {1, 1, 0}, f2[3] = {0, 1, 0}, w[3] = {3, -2, 5};
  VECFRM(w, f1, f2, c);
  EXPECT_NEAR(1.0 / std::sqrt(2.0), c[0], 1e-15);
  EXPECT_NEAR(-2.0, c[1], 1e-15);
  EXPECT_NEAR(5.0, c[2], 1e-15);

  const double x[6] = {7e6, 0, 0, 0, 7.5e3, 0};
  double er[3], es[3], ew[3];
  RSWUNI(x, er, es, ew);
  const double ter[3] = {1, 0, 0}, tes[3] = {0, 1, 0}, tew[3] = {0, 0, 1};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(ter[i], er[i]);
    EXPECT_EQ(tes[i], es[i]);
    EXPECT_EQ(tew[i], ew[i]);
  }
  // General state: orthonormal right-handed triad, ES in the direction of motion.
  const double y[6] = {-4.1e6, 5.2e6, 1.3e6, -5.1e3, -3.3e3, 4.4e3};
  RSWUNI(y, er, es, ew);
  double t[3];
  CROSS3(er, es, t);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(ew[i], t[i], 1e-15);
  EXPECT_NEAR(1.0, eraPm(er), 1e-15);
  EXPECT_NEAR(0.0, eraPdp(er, ew), 1e-15);
  double vel[3] = {y[3], y[4], y[5]};
  EXPECT_GT(eraPdp(es, vel), 0.0);
}

TEST(Vecmat, OutOfDomainCallsStopWithAMessage) {
  auto c = tltest::runCaptured([] {
    double r[3][3];
    ROTAXS(4, 1.0, r);
  });
  EXPECT_EQ(1, c.status);
  EXPECT_EQ("\n *** SR ROTAXS: INVALID ROTATION AXIS:   4\n\n", c.text);
  c = tltest::runCaptured([] {
    const double x[6] = {1, 2, 3, 2, 4, 6};
    double a[3], b[3], d[3];
    RSWUNI(x, a, b, d);
  });
  EXPECT_EQ(1, c.status);
  EXPECT_NE(std::string::npos, c.text.find(" *** SR RSWUNI: "));
  c = tltest::runCaptured([] {
    const double v[3] = {1, 1, 1}, e1[3] = {1, 0, 0};
    double d[3];
    VECFRM(v, e1, e1, d);
  });
  EXPECT_EQ(1, c.status);
  EXPECT_NE(std::string::npos, c.text.find(" *** SR VECFRM: "));
}
