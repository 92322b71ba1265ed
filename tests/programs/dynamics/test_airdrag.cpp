// Air drag with the MSISE-90 density: time and place arguments, the co-rotating
// atmosphere, and the energy a 400 km orbit loses in one day.
#include <gtest/gtest.h>

#include <cmath>

#include "airdrag.h"
#include "constants.h"
#include "geodesy.h"
#include "msise90.h"

using namespace tl;

namespace {

constexpr double GM = 3.986004418e14;
constexpr double AE = 6378137.0;
constexpr double OMEGA = 7.292115e-5;

struct DragCase : ::testing::Test {
  AirDrag drag;
  DragParameters p;
  const double zero[3] = {0, 0, 0};
  void SetUp() override {
    CONSTS.reset();
    CONSTS.PI = 4 * std::atan(1.0);
    CONSTS.OMEGA = OMEGA;
    CONSTS.GM = GM;
    CONSTS.AE = AE;
    drag.setEllipsoid(AE, AE * (1 - 1 / 298.257223563), zero, zero, 1.0);
    p.amRatio = 0.01;
    p.cd = 2.2;
    p.solar = 150.0;
    p.mag = 4.0;
    p.scale = 1.0;
  }
  void TearDown() override { CONSTS.reset(); }
  // Earth-fixed frame turned by THETA about z from the inertial one.
  static void rotation(double theta, double m[3][3]) {
    const double c = std::cos(theta), s = std::sin(theta);
    const double r[3][3] = {{c, s, 0}, {-s, c, 0}, {0, 0, 1}};
    for (int i = 0; i < 3; ++i)
      for (int k = 0; k < 3; ++k) m[i][k] = r[i][k];
  }
};

}  // namespace

// 0 h of January 1 is day 1, second 0; the density is MSISE-90's at the geodetic
// position with the local solar time from the sidereal angle and the Sun.
TEST_F(DragCase, TimeAndPlaceArgumentsOfTheDensity) {
  DragInput in;
  in.mjd = 51544.0;  // 2000 January 1, 0 h
  in.theta = 1.2;
  rotation(in.theta, in.m);
  // Sun at right ascension 0.2; the point at longitude 0.5 east: STL = (1.2-0.2+0.5)*12/pi + 12.
  in.sun[0] = std::cos(0.2) * 1.5e11;
  in.sun[1] = std::sin(0.2) * 1.5e11;
  in.sun[3] = 1.5e11;
  const double ell[3] = {0.3, 0.5, 420e3};
  ELLCAR(AE, AE * (1 - 1 / 298.257223563), zero, zero, 1.0, ell, in.ref);
  double got[3];
  const double rho = drag.density(in, p, got);
  EXPECT_NEAR(0.3, got[0], 1e-9);
  EXPECT_NEAR(0.5, got[1], 1e-9);
  EXPECT_NEAR(420e3, got[2], 1e-3);
  Msise90 model;
  const double ap[7] = {4, 4, 4, 4, 4, 4, 4};
  double d[8], t[2];
  const double stl = std::fmod((1.2 - 0.2 + 0.5) * 12 / M_PI + 12, 24.0);
  model.GTD6(1, 0.0, got[2] / 1000, got[0] * 180 / M_PI, got[1] * 180 / M_PI, stl, 150, 150, ap, 48, d, t);
  EXPECT_DOUBLE_EQ(d[5] * 1000, rho);
  EXPECT_GT(rho, 1e-12);
  EXPECT_LT(rho, 1e-11);
  // Half a day later on the last day of a leap year: day 366, 43200 s.
  in.mjd = 51909.5;  // 2000 December 31, 12 h
  const double rho2 = drag.density(in, p, got);
  model.GTD6(366, 43200.0, got[2] / 1000, got[0] * 180 / M_PI, got[1] * 180 / M_PI, stl, 150, 150, ap, 48, d, t);
  EXPECT_DOUBLE_EQ(d[5] * 1000, rho2);
}

// Above the North Pole the atmosphere does not move: the drag opposes M*v exactly.
// Over the equator the relative velocity lacks the rotation speed of the atmosphere.
TEST_F(DragCase, DragOpposesTheVelocityRelativeToTheRotatingAtmosphere) {
  DragInput in;
  in.mjd = 51544.25;
  in.theta = 0.7;
  rotation(in.theta, in.m);
  in.sun[0] = in.sun[3] = 1.5e11;
  const double v[3] = {7.6e3, 0.0, 0.0};
  // North Pole, 400 km.
  in.ref[2] = AE * (1 - 1 / 298.257223563) + 400e3;
  for (int i = 0; i < 3; ++i) in.v[i] = v[i];
  double f[3] = {0, 0, 0};
  const double rho = drag.acceleration(in, p, f);
  const double speed = 7.6e3;
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(-2.2 * 0.5 * 0.01 * rho * speed * v[i], f[i], 1e-12 * rho * speed * speed);
  // Equator, longitude 0 Earth-fixed, 400 km, moving east (inertial velocity along
  // the Earth-fixed y axis): relative speed v - Omega*r.
  const double r = AE + 400e3;
  in.ref[0] = r;
  in.ref[1] = in.ref[2] = 0.0;
  const double yef[3] = {in.m[1][0], in.m[1][1], in.m[1][2]};  // Earth-fixed y in inertial axes
  for (int i = 0; i < 3; ++i) in.v[i] = speed * yef[i];
  double g[3] = {0, 0, 0};
  const double rho2 = drag.acceleration(in, p, g);
  const double vrel = speed - OMEGA * r;
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(-2.2 * 0.5 * 0.01 * rho2 * vrel * vrel * yef[i], g[i], 1e-9 * std::abs(g[1]) + 1e-25);
  // The scale multiplies.
  p.scale = 1.5;
  double h[3] = {0, 0, 0};
  drag.acceleration(in, p, h);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(1.5 * g[i], h[i], 1e-15 * std::abs(h[1]) + 1e-30);
}

// A 400 km circular orbit over one day (a quarter day in sanitized builds), two-body
// motion and drag: the orbit's energy -GM/2a falls by the work of the drag force,
// Int v.a_drag dt, to 1 %, and the semi-major axis by the amount
// da = 2 a^2/GM * dE.
TEST_F(DragCase, EnergyLossOfALowOrbitMatchesTheWorkOfTheDrag) {
#ifdef TL_SANITIZED_BUILD
  const double span = 21600.0;
#else
  const double span = 86400.0;
#endif
  const double a0 = AE + 400e3, v0 = std::sqrt(GM / a0), inc = 0.9;
  // State: position, velocity, accumulated work.
  double y[7] = {a0, 0, 0, 0, v0 * std::cos(inc), v0 * std::sin(inc), 0};
  const double mjd0 = 55000.0, theta0 = 0.4;
  auto rhs = [&](double t, const double* s, double* dy) {
    const double r = std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]);
    DragInput in;
    in.mjd = mjd0 + t / 86400.0;
    in.theta = theta0 + OMEGA * t;
    rotation(in.theta, in.m);
    in.sun[0] = in.sun[3] = 1.496e11;
    for (int i = 0; i < 3; ++i) {
      double ri = 0;
      for (int k = 0; k < 3; ++k) ri += in.m[i][k] * s[k];
      in.ref[i] = ri;
      in.v[i] = s[3 + i];
    }
    double ad[3] = {0, 0, 0};
    drag.acceleration(in, p, ad);
    for (int i = 0; i < 3; ++i) {
      dy[i] = s[3 + i];
      dy[3 + i] = -GM * s[i] / (r * r * r) + ad[i];
    }
    dy[6] = s[3] * ad[0] + s[4] * ad[1] + s[5] * ad[2];
  };
  auto energy = [](const double* s) {
    const double r = std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]);
    return 0.5 * (s[3] * s[3] + s[4] * s[4] + s[5] * s[5]) - GM / r;
  };
  const double e0 = energy(y);
  const double h = 10.0;
  for (double t = 0; t < span - 1e-9; t += h) {  // classical Runge-Kutta
    double k1[7], k2[7], k3[7], k4[7], tmp[7];
    rhs(t, y, k1);
    for (int i = 0; i < 7; ++i) tmp[i] = y[i] + 0.5 * h * k1[i];
    rhs(t + 0.5 * h, tmp, k2);
    for (int i = 0; i < 7; ++i) tmp[i] = y[i] + 0.5 * h * k2[i];
    rhs(t + 0.5 * h, tmp, k3);
    for (int i = 0; i < 7; ++i) tmp[i] = y[i] + h * k3[i];
    rhs(t + h, tmp, k4);
    for (int i = 0; i < 7; ++i) y[i] += h / 6 * (k1[i] + 2 * k2[i] + 2 * k3[i] + k4[i]);
  }
  const double de = energy(y) - e0, work = y[6];
  EXPECT_LT(work, 0.0);
  EXPECT_NEAR(1.0, de / work, 0.01) << de << " " << work;
  // The semi-major axis falls by 2 a^2/GM * work: some tens of metres a day at 400 km.
  const double a1 = -GM / (2 * energy(y));
  const double predicted = 2 * a0 * a0 / GM * work;
  EXPECT_NEAR(1.0, (a1 - a0) / predicted, 0.01);
  std::printf("drag at 400 km over %.0f s: da = %.2f m, predicted %.2f m\n", span, a1 - a0, predicted);
}
