// Station geodesy against ERFA, datum transformations and local vectors.
#include <gtest/gtest.h>

#include <erfa.h>

#include <cmath>
#include <cstdio>

#include "capture.h"
#include "geodesy.h"
#include "vecmat.h"

using namespace tl;

namespace {
const double PI = 4.0 * std::atan(1.0);
const double A = 6378137.0, F = 1.0 / 298.257223563, B = A * (1.0 - F);
const double ZERO3[3] = {0, 0, 0};
}  // namespace

// Extended-precision reference of the conversions (same ellipsoid, iterated to
// convergence in long double), to tell the errors of ERFA and of ours apart:
// both are double-precision codes whose results differ by a few units in the
// last place of the Earth's radius (1 ulp of 6.4e6 m is 9.3e-10 m).
namespace {
using LD = long double;
void refGd2gc(const double ell[3], double x[3]) {
  const LD b = A * (1 - (LD)F), e2 = (A * (LD)A - b * b) / (A * (LD)A);
  const LD sp = sinl(ell[0]), cp = cosl(ell[0]), n = A / sqrtl(1 - e2 * sp * sp);
  x[0] = (double)((n + ell[2]) * cp * cosl(ell[1]));
  x[1] = (double)((n + ell[2]) * cp * sinl(ell[1]));
  x[2] = (double)((n * (1 - e2) + ell[2]) * sp);
}
void refGc2gd(const double x[3], LD ell[3]) {
  const LD b = A * (1 - (LD)F), e2 = (A * (LD)A - b * b) / (A * (LD)A);
  const LD p = sqrtl((LD)x[0] * x[0] + (LD)x[1] * x[1]), z = x[2];
  LD phi = atan2l(z, p * (1 - e2));
  for (int i = 0; i < 100; ++i) {
    const LD s = sinl(phi), n = A / sqrtl(1 - e2 * s * s);
    const LD h = p * cosl(phi) + z * s - A * sqrtl(1 - e2 * s * s);
    const LD pn = atan2l(z, p * (1 - e2 * n / (n + h)));
    const bool done = fabsl(pn - phi) < 1e-19L;
    phi = pn;
    if (done) break;
  }
  const LD s = sinl(phi);
  ell[0] = phi;
  ell[1] = atan2l((LD)x[1], (LD)x[0]);
  ell[2] = p * cosl(phi) + z * s - A * sqrtl(1 - e2 * s * s);
}
double dist(const double a[3], const double b[3]) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}
struct Worst {
  double v = 0;
  void add(double x) { v = std::max(v, x); }
};
}  // namespace

// Ellipsoidal to Cartesian (ELLCAR, eraGd2gce) and back (XYZELL, eraGc2gde),
// zero datum shift: surface points in metres, satellites in radians.
TEST(Geodesy, AgreesWithErfaAtTheSurfaceAndForSatellites) {
  Worst fwdRef, fwdErfa, erfaFwdRef, invRef, invErfa, erfaInvRef;      // surface, m
  Worst satRef, satErfaLeo, satErfaAll, erfaSatRef;                    // satellites, rad
  int surf = 0, sat = 0;
  for (double latd = -89.9; latd <= 89.9; latd += 2.3) {
    for (double lond = -179.0; lond < 180.0; lond += 17.0) {
      for (double h : {-430.0, 0.0, 120.5, 4807.0, 8848.0, 3.0e5, 8.0e5, 2.0e6, 2.02e7, 3.58e7}) {
        const double phi = latd * PI / 180, lam = lond * PI / 180;
        const double ell[3] = {phi, lam, h};
        double xe[3], x[3], xr[3];
        ASSERT_EQ(0, eraGd2gce(A, F, lam, phi, h, xe));
        ELLCAR(A, B, ZERO3, ZERO3, 1.0, ell, x);
        refGd2gc(ell, xr);

        double elong, ephi, eh, back[3];
        ASSERT_EQ(0, eraGc2gde(A, F, xe, &elong, &ephi, &eh));
        XYZELL(A, B, ZERO3, ZERO3, 1.0, xe, back);
        LD ref[3];
        refGc2gd(xe, ref);
        // Metric difference of two ellipsoidal triples near the surface.
        auto metres = [&](double p1, double l1, double h1, LD p2, LD l2, LD h2) {
          return std::max({(double)fabsl(p1 - p2) * A, (double)fabsl(remainderl(l1 - l2, 2 * PI)) * A * std::cos(phi),
                           (double)fabsl(h1 - h2)});
        };
        auto radians = [&](double p1, double l1, LD p2, LD l2) {
          return std::max((double)fabsl(p1 - p2), (double)fabsl(remainderl(l1 - l2, 2 * PI)));
        };
        if (std::fabs(h) < 1e4) {
          fwdRef.add(dist(x, xr));
          fwdErfa.add(dist(x, xe));
          erfaFwdRef.add(dist(xe, xr));
          invRef.add(metres(back[0], back[1], back[2], ref[0], ref[1], ref[2]));
          invErfa.add(metres(back[0], back[1], back[2], ephi, elong, eh));
          erfaInvRef.add(metres(ephi, elong, eh, ref[0], ref[1], ref[2]));
          EXPECT_LT(dist(x, xr), 1e-9) << latd << " " << lond << " " << h;
          // About 1e-9 m: the floor of double precision here (1 ulp of the Earth's
          // radius is 9.3e-10 m, 1 ulp of a latitude above 1 rad 1.4e-9 m).
          EXPECT_LT(metres(back[0], back[1], back[2], ref[0], ref[1], ref[2]), 1.2e-9)
              << latd << " " << lond << " " << h;
          EXPECT_LT(dist(x, xe), 3e-9) << latd << " " << lond << " " << h;
          EXPECT_LT(metres(back[0], back[1], back[2], ephi, elong, eh), 3e-9) << latd << " " << lond << " " << h;
          ++surf;
        } else {
          satRef.add(radians(back[0], back[1], ref[0], ref[1]));
          erfaSatRef.add(radians(ephi, elong, ref[0], ref[1]));
          satErfaAll.add(radians(back[0], back[1], ephi, elong));
          EXPECT_LT(radians(back[0], back[1], ref[0], ref[1]), 1e-11) << latd << " " << lond << " " << h;
          EXPECT_LT(std::fabs(back[2] - (double)ref[2]), 1e-9 * (A + h));
          EXPECT_LT(dist(x, xe), 1e-15 * (A + h)) << latd << " " << lond << " " << h;
          if (h <= 2.0e6) {
            satErfaLeo.add(radians(back[0], back[1], ephi, elong));
            EXPECT_LT(radians(back[0], back[1], ephi, elong), 1e-11) << latd << " " << lond << " " << h;
          }
          ++sat;
        }
      }
    }
  }
  std::printf("surface (%d points), metres: ELLCAR-ref %.2e, ELLCAR-ERFA %.2e, ERFA-ref %.2e;"
              " XYZELL-ref %.2e, XYZELL-ERFA %.2e, ERFA-ref %.2e\n",
              surf, fwdRef.v, fwdErfa.v, erfaFwdRef.v, invRef.v, invErfa.v, erfaInvRef.v);
  std::printf("satellites (%d points), radians: XYZELL-ref %.2e, XYZELL-ERFA %.2e (to 2000 km) %.2e (all),"
              " ERFA-ref %.2e\n",
              sat, satRef.v, satErfaLeo.v, satErfaAll.v, erfaSatRef.v);
}

TEST(Geodesy, SpecialPoints) {
  double ell[3];
  // On the axis: longitude 0, |z| - SEMIN, no iteration.
  for (double z : {6.4e6, -6.3e6, 7.0e6}) {
    const double x[3] = {0, 0, z};
    XYZELL(A, B, ZERO3, ZERO3, 1.0, x, ell);
    EXPECT_EQ(0.0, ell[1]);
    EXPECT_DOUBLE_EQ(z > 0 ? PI / 2 : -PI / 2, ell[0]);
    EXPECT_DOUBLE_EQ(std::fabs(z) - B, ell[2]);
  }
  // The datum origin.
  const double shift[3] = {-87.0, -98.0, -121.0};
  XYZELL(A, B, shift, ZERO3, 1.0, shift, ell);
  EXPECT_EQ(0.0, ell[0]);
  EXPECT_EQ(0.0, ell[1]);
  EXPECT_EQ(-A, ell[2]);
}

TEST(Geodesy, FarPointsWarnAndReturnTheFirstApproximation) {
  // Deep inside the Earth the iteration does not settle.
  const double x[3] = {6e4, 3e4, 7.4e4};
  double ell[3] = {0, 0, 0};
  auto c = tltest::runCaptured([&] { XYZELL(A, B, ZERO3, ZERO3, 1.0, x, ell); });
  EXPECT_EQ(0, c.status);
  EXPECT_EQ("\n ### SR XYZELL: A PRIORI COORDINATES TOO FAR FROM THE EARTHS SURFACE\n"
            "                RETURNING APPROXIMATE HEIGHT AND LATITUDE\n\n",
            c.text);
  const double e2 = (A * A - B * B) / (A * A), p = std::hypot(x[0], x[1]), r = std::hypot(p, x[2]);
  EXPECT_DOUBLE_EQ(std::atan2(x[2], (1 - e2 * A / r) * p), ell[0]);
  EXPECT_DOUBLE_EQ(std::atan2(x[1], x[0]), ell[1]);
  EXPECT_DOUBLE_EQ(r - A, ell[2]);
  // 1000 km below the surface still converges, silently.
  const double y[3] = {3.3e6, 1.65e6, 4.07e6};
  c = tltest::runCaptured([&] { XYZELL(A, B, ZERO3, ZERO3, 1.0, y, ell); });
  EXPECT_EQ("", c.text);
}

TEST(Geodesy, DatumShiftRotationAndScaleRoundTrip) {
  // ED50-like datum with exaggerated rotations.
  const double a = 6378388.0, b = a * (1 - 1 / 297.0);
  const double shift[3] = {-87.0, -98.0, -121.0};
  const double rot[3] = {1.5 / 206264.806, -0.8 / 206264.806, 2.2 / 206264.806};
  const double scale = 1.0 + 3.2e-6;
  // The rotation matrix equals the element formulas.
  double R[3][3];
  datumRotation(rot, R);
  const double c1 = std::cos(rot[0]), s1 = std::sin(rot[0]), c2 = std::cos(rot[1]), s2 = std::sin(rot[1]);
  const double c3 = std::cos(rot[2]), s3 = std::sin(rot[2]);
  const double Re[3][3] = {{c2 * c3, s3 * c1 + c3 * s2 * s1, s3 * s1 - c3 * s2 * c1},
                           {-c2 * s3, c3 * c1 - s3 * s2 * s1, c3 * s1 + s3 * s2 * c1},
                           {s2, -c2 * s1, c2 * c1}};
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(Re[i][k], R[i][k], 1e-17);
  for (double latd : {-75.0, -10.0, 0.0, 46.9, 89.0}) {
    for (double lond : {-120.0, 7.4, 170.0}) {
      for (double h : {0.0, 560.0, 7.0e5}) {
        const double ell[3] = {latd * PI / 180, lond * PI / 180, h};
        double x[3], back[3];
        ELLCAR(a, b, shift, rot, scale, ell, x);
        XYZELL(a, b, shift, rot, scale, x, back);
        EXPECT_NEAR(ell[0], back[0], 1e-11);
        EXPECT_NEAR(ell[1], back[1], 1e-11);
        EXPECT_NEAR(ell[2], back[2], 1e-5);
        // Independently: X = SHIFT + SCALE R X_d with X_d from ERFA on the datum's ellipsoid.
        double xd[3];
        eraGd2gce(a, 1 - b / a, ell[1], ell[0], h, xd);
        double rx[3];
        MATV3(xd, R, rx);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(shift[i] + scale * rx[i], x[i], 1e-8);
      }
    }
  }
}

TEST(Geodesy, NeuxyzGivesTheLocalFrame) {
  for (double latd : {-60.0, 0.0, 35.0, 90.0}) {
    for (double lond : {0.0, 90.0, -135.0}) {
      const double ell[3] = {latd * PI / 180, lond * PI / 180, 0.0};
      // Up is the ellipsoid normal: ERFA's direction between two heights.
      double x0[3], x1[3];
      eraGd2gce(A, F, ell[1], ell[0], 0.0, x0);
      eraGd2gce(A, F, ell[1], ell[0], 1000.0, x1);
      const double up[3] = {0, 0, 1};
      double v[3];
      NEUXYZ(ell, up, v);
      for (int i = 0; i < 3; ++i) EXPECT_NEAR((x1[i] - x0[i]) / 1000.0, v[i], 1e-9);
      // North and east: orthonormal, east horizontal, north towards the pole.
      const double n[3] = {1, 0, 0}, e[3] = {0, 1, 0};
      double vn[3], ve[3], t[3];
      NEUXYZ(ell, n, vn);
      NEUXYZ(ell, e, ve);
      EXPECT_NEAR(0.0, ve[2], 1e-16);
      if (latd < 90) {
        EXPECT_GT(vn[2], 0.0);
      }
      CROSS3(ve, vn, t);  // east x north = up
      for (int i = 0; i < 3; ++i) EXPECT_NEAR(v[i], t[i], 1e-15);
      // Linear in the vector.
      const double mix[3] = {2.0, -3.0, 0.5};
      double vm[3];
      NEUXYZ(ell, mix, vm);
      for (int i = 0; i < 3; ++i) EXPECT_NEAR(2 * vn[i] - 3 * ve[i] + 0.5 * v[i], vm[i], 1e-14);
    }
  }
}
