// Osculating elements and state vectors, Kepler's equation, orbit geometry.
#include "elements.h"

#include <cmath>

#include "constants.h"
#include "exitrc.h"
#include "unitnr.h"
#include "units.h"
#include "vecmat.h"

namespace tl {

namespace {
constexpr double TWO_PI = 6.283185307179586476925287;

// Node and inclination of the angular momentum H (NODE 0 for an equatorial orbit,
// where atan2(0, -0) would otherwise give pi).
void nodeIncl(const double H[3], double& NODE, double& INCL) {
  // atan2(Hx, -Hy) is the direction of the ascending node: H = (0, -1, 1) gives NODE 0.
  NODE = (H[0] == 0.0 && H[1] == 0.0) ? 0.0 : std::atan2(H[0], -H[1]);
  INCL = std::atan2(std::sqrt(H[0] * H[0] + H[1] * H[1]), H[2]);
}

// Argument of latitude of X in the plane of NODE and INCL.
double argLat(const double X[3], double NODE, double INCL) {
  const double sn = std::sin(NODE), cn = std::cos(NODE), si = std::sin(INCL), ci = std::cos(INCL);
  // The second argument is the component of X along the node line, the first its component along
  // the in-plane axis 90 degrees ahead of it.
  return std::atan2(-X[0] * sn * ci + X[1] * cn * ci + X[2] * si, X[0] * cn + X[1] * sn);
}

// Perigee direction P and semi-latus-rectum direction Q of ELEXYZ.
void perifocal(double INCL, double NODE, double PER, double P[3], double Q[3]) {
  const double cn = std::cos(NODE), sn = std::sin(NODE), cw = std::cos(PER), sw = std::sin(PER);
  const double ci = std::cos(INCL), si = std::sin(INCL);
  P[0] = cn * cw - sn * sw * ci;
  P[1] = sn * cw + cn * sw * ci;
  P[2] = sw * si;
  Q[0] = -cn * sw - sn * cw * ci;
  Q[1] = -sn * sw + cn * cw * ci;
  Q[2] = cw * si;
}
}  // namespace

double keplerEccentric(double M, double E) {
  // M is reduced to [-pi, pi], so the result lies near that range rather than near M.
  const double m = std::remainder(M, TWO_PI);
  double ea = m;
  // For E above 0.8 the start is moved by 0.85*E toward the sign of sin m; the loop stops after
  // KEPLER_MAX_STEPS even if no step fell below 1e-12.
  if (E > 0.8) ea = m + (std::sin(m) >= 0.0 ? 0.85 : -0.85) * E;
  for (int k = 0; k < KEPLER_MAX_STEPS; ++k) {
    // Newton step on f(ea) = ea - E*sin(ea) - m.
    const double step = (m - ea + E * std::sin(ea)) / (1.0 - E * std::cos(ea));
    ea += step;
    if (std::fabs(step) < 1e-12) break;
  }
  return ea;
}

void XYZELE(double GM, double T, const double X[3], const double V[3], double& A, double& E,
            double& INCL, double& NODE, double& PER, double& TPER) {
  double h[3];
  CROSS3(X, V, h);
  nodeIncl(h, NODE, INCL);
  // p = |h|^2/GM is the semi-latus rectum; ecv and esv are E*cos and E*sin of the true anomaly v.
  const double p = (dot(h, h)) / GM;
  const double r = norm(X);
  const double xv = dot(X, V);
  const double ecv = p / r - 1.0;
  const double esv = std::sqrt(p / GM) * xv / r;
  const double v = std::atan2(esv, ecv);
  E = std::sqrt(ecv * ecv + esv * esv);
  // Written as !(E < 1.0) so that a NaN eccentricity ends the run along with parabolic and
  // hyperbolic orbits.
  if (!(E < 1.0)) {
    const int lu = UNITNR.LUERR;
    writeLine(lu, "");
    writeLine(lu, "");
    writeLine(lu, " ** SR XYZELE: ORBIT NO ELLIPSE, PROC STOPPED");
    writeLine(lu, "");
    writeLine(lu, "");
    EXITRC(2);
  }
  PER = argLat(X, NODE, INCL) - v;
  // Eccentric anomaly from tan(ea/2) = sqrt((1-E)/(1+E)) * tan(v/2).
  const double ea = 2.0 * std::atan(std::sqrt((1.0 - E) / (1.0 + E)) * std::tan(v / 2.0));
  A = p / (1.0 - E * E);
  const double m = ea - E * std::sin(ea);
  TPER = T - m / std::sqrt(GM / (A * A * A));
}

void ELEXYZ(double GM, double A, double E, double INCL, double NODE, double PER, double TPER,
            double T, double X[3], double V[3]) {
  const double n = std::sqrt(GM / (A * A * A));
  const double ea = keplerEccentric(n * (T - TPER), E);
  const double v = 2.0 * std::atan(std::sqrt((1.0 + E) / (1.0 - E)) * std::tan(ea / 2.0));
  const double r = A * (1.0 - E * std::cos(ea));
  const double p = A * (1.0 - E * E);
  double P[3], Q[3];
  perifocal(INCL, NODE, PER, P, Q);
  const double cv = std::cos(v), sv = std::sin(v), w = std::sqrt(GM / p);
  for (int i = 0; i < 3; ++i) {
    X[i] = r * cv * P[i] + r * sv * Q[i];
    V[i] = w * (-sv * P[i] + (E + cv) * Q[i]);
  }
}

// IFLAG 1 turns the epoch T into the argument of latitude U; any other value turns U back into the
// perigee epoch TPER; both use CONSTS.GM, so DEFCON must have filled it.
void KEPEQU(int IFLAG, double A, double E, double PER, double T, double& TPER, double& U) {
  const double n = std::sqrt(CONSTS.GM / (A * A * A));
  if (IFLAG == 1) {
    const double ea = keplerEccentric((T - TPER) * n, E);
    const double v = 2.0 * std::atan(std::sqrt((1.0 + E) / (1.0 - E)) * std::tan(ea / 2.0));
    U = v + PER;
    // Two additions bring v + PER back from as low as -4 pi; the result lies in [0, 2 pi].
    if (U < 0.0) U += TWO_PI;
    if (U < 0.0) U += TWO_PI;
    if (U > TWO_PI) U -= TWO_PI;
  } else {
    const double v = U - PER;
    const double ea = 2.0 * std::atan(std::sqrt((1.0 - E) / (1.0 + E)) * std::tan(v / 2.0));
    const double m = ea - E * std::sin(ea);
    TPER = T - m / n;
  }
}

void ARGLAT(const double X[6], double& U) {
  double h[3], node, incl;
  CROSS3(X, X + 3, h);
  nodeIncl(h, node, incl);
  U = argLat(X, node, incl);
}

void ORBANG(double T, const double VEC[3], const double XSAT[6], double& BETA, double& ALPHA) {
  double a, e, incl, node, per, tper;
  XYZELE(CONSTS.GM, T, XSAT, XSAT + 3, a, e, incl, node, per, tper);
  double r1[3][3], r3[3][3], w[3];
  ROTAXS(3, node, r3);
  ROTAXS(1, incl, r1);
  // VEC is rotated by the node about axis 3 and by the inclination about axis 1; BETA is the
  // elevation of the result above its x-y plane, ALPHA its angle from x in that plane.
  MATV3(VEC, r3, w);
  MATV3(w, r1, w);
  BETA = std::atan2(w[2], std::sqrt(w[0] * w[0] + w[1] * w[1]));
  ALPHA = std::atan2(w[1], w[0]);
}

void SHDTST(const double XSAT[3], const double XSUN[4], int& ISHAD) {
  const double r = norm(XSAT);
  // c is the cosine of the angle between satellite and Sun, with XSUN[3] as the Sun's distance;
  // clamping keeps rounding out of sqrt.
  double c = (dot(XSAT, XSUN)) / (r * XSUN[3]);
  if (c > 1.0) c = 1.0;
  if (c < -1.0) c = -1.0;
  const double d = r * std::sqrt(1.0 - c * c);
  // Shadow only when the satellite lies on the side away from the Sun (c < 0) and within 6367395.1
  // of the line through the origin towards the Sun.
  ISHAD = (d < 6367395.1 && c < 0.0) ? 1 : 0;
}

}  // namespace tl
