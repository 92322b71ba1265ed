// Conversions between ellipsoidal and Cartesian coordinates on a datum.
#include "geodesy.h"

#include <cmath>

#include "unitnr.h"
#include "units.h"
#include "vecmat.h"

namespace tl {

void datumRotation(const double ROTANG[3], double R[3][3]) {
  double r1[3][3], r2[3][3], r3[3][3];
  ROTAXS(1, ROTANG[0], r1);
  ROTAXS(2, ROTANG[1], r2);
  ROTAXS(3, ROTANG[2], r3);
  MATM3(r2, r1, R);
  MATM3(r3, R, R);
}

void XYZELL(double SEMAJ, double SEMIN, const double SHIFT[3], const double ROTANG[3], double SCALE,
            const double XGEO[3], double XELL[3]) {
  const double e2 = (SEMAJ * SEMAJ - SEMIN * SEMIN) / (SEMAJ * SEMAJ);
  double R[3][3], d[3];
  datumRotation(ROTANG, R);
  for (int i = 0; i < 3; ++i) d[i] = (XGEO[i] - SHIFT[i]) / SCALE;
  MATTV3(d, R, d);
  const double x = d[0], y = d[1], z = d[2];
  const double p = std::sqrt(x * x + y * y);
  const double lam = p == 0.0 ? 0.0 : std::atan2(y, x);
  const double r = std::sqrt(z * z + p * p);
  double h = r - SEMAJ;
  double phi = 0.0;
  if (r != 0.0) {
    const double phi0 = std::atan2(z, (1.0 - e2 * SEMAJ / (h + SEMAJ)) * p);
    const double h0 = h;
    if (p == 0.0) {
      h = std::fabs(z) - SEMIN;
      phi = phi0;
    } else {
      phi = phi0;
      for (int it = 1;; ++it) {
        if (it > 10) {
          const int lu = UNITNR.LUERR;
          writeLine(lu, "");
          writeLine(lu, " ### SR XYZELL: A PRIORI COORDINATES TOO FAR FROM THE EARTHS SURFACE");
          writeLine(lu, std::string(16, ' ') + "RETURNING APPROXIMATE HEIGHT AND LATITUDE");
          writeLine(lu, "");
          phi = phi0;
          h = h0;
          break;
        }
        const double s = std::sin(phi);
        const double n = SEMAJ / std::sqrt(1.0 - e2 * s * s);
        const double hn = p / std::cos(phi) - n;
        if (n + hn == 0.0) {
          phi = 0.0;
          h = hn;
          break;
        }
        const double phin = std::atan2(z, (1.0 - e2 * n / (n + hn)) * p);
        const bool more = std::fabs(phin - phi) > 1e-11 || std::fabs(hn - h) > 1e-5;
        phi = phin;
        h = hn;
        if (!more) {
          // Height at the final latitude, in the form without the cancellation of
          // p/cos(phi) - N near the poles (equal to it on the converged normal).
          // Evaluated in extended precision where the platform has it: the
          // three terms are of the Earth's radius and cancel to the height.
          const long double sf = std::sin(static_cast<long double>(phi));
          const long double cf = std::cos(static_cast<long double>(phi));
          h = static_cast<double>(p * cf + z * sf - SEMAJ * std::sqrt(1.0L - e2 * sf * sf));
          break;
        }
      }
    }
  }
  XELL[0] = phi;
  XELL[1] = lam;
  XELL[2] = h;
}

void ELLCAR(double SEMAJ, double SEMIN, const double SHIFT[3], const double ROTANG[3], double SCALE,
            const double XELL[3], double XGEO[3]) {
  const double e2 = (SEMAJ * SEMAJ - SEMIN * SEMIN) / (SEMAJ * SEMAJ);
  // Extended precision where the platform has it, so the result is close to
  // correctly rounded.
  using LD = long double;
  const LD phi = XELL[0], lam = XELL[1], h = XELL[2];
  const LD sp = std::sin(phi), cp = std::cos(phi);
  const LD n = SEMAJ / std::sqrt(1.0L - e2 * sp * sp);
  double d[3] = {static_cast<double>((n + h) * cp * std::cos(lam)),
                 static_cast<double>((n + h) * cp * std::sin(lam)),
                 static_cast<double>((n * (1.0L - e2) + h) * sp)};
  double R[3][3];
  datumRotation(ROTANG, R);
  MATV3(d, R, d);
  for (int i = 0; i < 3; ++i) XGEO[i] = SHIFT[i] + SCALE * d[i];
}

void NEUXYZ(const double XELL[3], const double VNEU[3], double VXYZ[3]) {
  const double sp = std::sin(XELL[0]), cp = std::cos(XELL[0]);
  const double sl = std::sin(XELL[1]), cl = std::cos(XELL[1]);
  const double north[3] = {-sp * cl, -sp * sl, cp};
  const double east[3] = {-sl, cl, 0.0};
  const double up[3] = {cp * cl, cp * sl, sp};
  double out[3];
  for (int i = 0; i < 3; ++i) out[i] = north[i] * VNEU[0] + east[i] * VNEU[1] + up[i] * VNEU[2];
  for (int i = 0; i < 3; ++i) VXYZ[i] = out[i];
}

}  // namespace tl
