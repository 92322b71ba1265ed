#include "rvparp.h"

#include <cmath>
#include <string>

#include "exitrc.h"
#include "fmt.h"
#include "kepconv.h"
#include "unitnr.h"
#include "units.h"

namespace tl {

RvparpState& rvparpState() {
  static RvparpState s;
  return s;
}

namespace {
constexpr double kTwoPi = 6.283185307179586476925;

// A message that ends the run: on the message unit and, when that is a file, on the
// console too, where the user of the dialogue waits.
void message(std::string_view layout, const fmt::Values& values) {
  for (const auto& r : fmt::writeRecords(layout, values)) {
    writeLine(UNITNR.LUERR, r);
    if (UNITNR.LUERR != 6) writeLine(6, r);
  }
}

// d g / d e at fixed v of g(e, v) = integral_0^v dv' / (1 + e cos v')^2 (the time
// since perihelion in units of sqrt(p^3/GM)), from the closed form
// (1 - e^2) dg/de = 3 e g - sin v (2 + e cos v) / (1 + e cos v)^2, and near e = 1,
// where that form cancels, by Gauss-Legendre quadrature of
// -2 integral_0^D 2 (1 - s^2)(1 + s^2) / ((1 + e) + (1 - e) s^2)^3 ds, s = tan(v'/2).
double dgde(double e, double v, double g) {
  const double c = std::cos(v), w = 1.0 + e * c;
  if (std::fabs(1.0 - e) > 1e-2) return (3.0 * e * g - std::sin(v) * (2.0 + e * c) / (w * w)) / (1.0 - e * e);
  static const double x[8] = {-0.9602898564975363, -0.7966664774136267, -0.5255324099163290,
                              -0.1834346424956498, 0.1834346424956498,  0.5255324099163290,
                              0.7966664774136267,  0.9602898564975363};
  static const double wt[8] = {0.1012285362903763, 0.2223810344533745, 0.3137066458778873,
                               0.3626837833783620, 0.3626837833783620, 0.3137066458778873,
                               0.2223810344533745, 0.1012285362903763};
  const double D = std::tan(v / 2.0);
  const int panels = 16;
  const double h = D / panels;
  double sum = 0.0;
  for (int k = 0; k < panels; ++k) {
    const double mid = (k + 0.5) * h;
    for (int j = 0; j < 8; ++j) {
      const double s = mid + 0.5 * h * x[j], s2 = s * s;
      const double den = (1.0 + e) + (1.0 - e) * s2;
      sum += wt[j] * 0.5 * h * 2.0 * (1.0 - s2) * (1.0 + s2) / (den * den * den);
    }
  }
  return -2.0 * sum;
}
}  // namespace

// Beyond |F| = 30 tanh(F/2) differs from 1 by less than 1e-12: the true anomaly sits on
// the asymptote and the distance p / (1 + e cos v) is lost in rounding (and sinh, cosh
// run on towards the double range).
double rvparpHyperbolaLimit(double E) { return E * std::sinh(30.0) - 30.0; }

namespace {
// Newton's method for e sinh F - F = M from the start F (steps bounded to 1 beyond
// |F| = 100); true when a step of at most 1e-10 was reached within 1000 steps.
bool hyperbolicAnomaly(double E, double M, double& F) {
  for (int k = 0; k < 1000; ++k) {
    double d;
    if (F >= 100.0) d = -1.0;
    else if (F <= -100.0) d = 1.0;
    else d = (E * std::sinh(F) - F - M) / (1.0 - E * std::cosh(F));
    F += d;
    if (std::fabs(d) <= 1e-10) return std::isfinite(F);
  }
  return false;
}
}  // namespace

void RVPARP(double GM, double DT, int ISYS, double P, double E, double XI, double XNODE, double PER,
            double TPER, double X[3], double V[3], double DX[6][3], double DV[6][3], int* IRC) {
  RvparpState& st = rvparpState();
  if (IRC) *IRC = 0;
  double ce, se;
  fitkepObliquity(ISYS, ce, se);
  const double dt = DT - TPER;
  const double np = std::sqrt(GM / (P * P * P));  // sqrt(GM/p^3)
  double v;
  if (E < 1.0) {
    const double q = 1.0 - E * E;
    const double M = np * q * std::sqrt(q) * dt;
    const double m = std::remainder(M, kTwoPi);
    double Ea = m + E * std::sin(m);
    for (int k = 0; k < 100; ++k) {
      const double d = (m + E * std::sin(Ea) - Ea) / (1.0 - E * std::cos(Ea));
      Ea += d;
      if (std::fabs(d) <= 1e-10) break;
    }
    st.anomaly = Ea;
    v = 2.0 * std::atan(std::sqrt((1.0 + E) / (1.0 - E)) * std::tan(Ea / 2.0));
  } else if (E == 1.0) {
    const double W = 3.0 * np * dt;
    const double S = std::sqrt(W * W + 1.0);
    v = 2.0 * std::atan(std::cbrt(W + S) - std::cbrt(S - W));
  } else {
    const double q = E * E - 1.0;
    const double M = np * q * std::sqrt(q) * dt;
    // The iteration starts from the last anomaly; when that start does not lead to the
    // root, from asinh(M/e), beside which the root lies (|F| grows by at most |F|/e).
    double F = st.anomaly;
    bool solved = std::isfinite(M) && std::fabs(M) <= rvparpHyperbolaLimit(E);
    if (solved && !(std::isfinite(F) && hyperbolicAnomaly(E, M, F))) {
      F = std::asinh(M / E);
      solved = hyperbolicAnomaly(E, M, F);
    }
    if (!solved) {
      if (IRC) {
        *IRC = 1;
        for (int k = 0; k < 3; ++k) {
          X[k] = V[k] = 0.0;
          for (int j = 0; j < 6; ++j) DX[j][k] = DV[j][k] = 0.0;
        }
        return;
      }
      message("(//'*** SR RVPARP: ERROR '/'FAILED SOLVING KEPLER EQUATION in HYPERBOLA'/"
              "'numerical excentricity e=',E12.6/'Mean anomaly [rad]     M=',E12.6/"
              "'Check used observation data!')",
              {E, M});
      EXITRC(2);
    }
    st.anomaly = F;
    v = 2.0 * std::atan(std::sqrt((E + 1.0) / (E - 1.0)) * std::tanh(F / 2.0));
  }
  st.trueAnomaly = v;

  // Perifocal position and velocity and their derivatives by p, e (at fixed v) and v.
  const double cv = std::cos(v), sv = std::sin(v), w = 1.0 + E * cv;
  const double r = P / w, c = std::sqrt(GM / P);
  const double pf[2] = {r * cv, r * sv}, vf[2] = {-c * sv, c * (E + cv)};
  const double drdv = r * r * E * sv / P;
  const double dpf_dv[2] = {drdv * cv - r * sv, drdv * sv + r * cv};
  const double dvf_dv[2] = {-c * cv, -c * sv};
  const double dpf_dp[2] = {cv / w, sv / w};
  const double dvf_dp[2] = {c * sv / (2.0 * P), -c * (E + cv) / (2.0 * P)};
  const double drde = -r * r * cv / P;
  const double dpf_de[2] = {drde * cv, drde * sv};
  const double dvf_de[2] = {0.0, c};
  // True anomaly as a function of p, e and T at the fixed epoch.
  const double dvdT = -np * w * w;
  const double dvdp = -1.5 * dt / P * np * w * w;
  double dvde;
  if (E == 1.0) {
    const double D = std::tan(v / 2.0), D2 = 1.0 + D * D;
    dvde = 2.0 * (D - std::pow(D, 5) / 5.0) / (D2 * D2);
  } else {
    dvde = -dgde(E, v, dt * np) * w * w;
  }

  // Gaussian vectors in the ecliptic (or equator) frame and their angle derivatives.
  const double co = std::cos(PER), so = std::sin(PER), cn = std::cos(XNODE), sn = std::sin(XNODE);
  const double ci = std::cos(XI), si = std::sin(XI);
  const double Pv[3] = {co * cn - so * sn * ci, co * sn + so * cn * ci, so * si};
  const double Qv[3] = {-so * cn - co * sn * ci, -so * sn + co * cn * ci, co * si};
  const double Wi[3] = {sn * si, -cn * si, ci};
  double dP[3][3], dQ[3][3];  // by i, node, per
  for (int k = 0; k < 3; ++k) {
    dP[0][k] = so * Wi[k];
    dQ[0][k] = co * Wi[k];
    dP[2][k] = Qv[k];
    dQ[2][k] = -Pv[k];
  }
  dP[1][0] = -Pv[1], dP[1][1] = Pv[0], dP[1][2] = 0.0;
  dQ[1][0] = -Qv[1], dQ[1][1] = Qv[0], dQ[1][2] = 0.0;

  double x[3], vel[3], dx[6][3], dv[6][3];
  for (int k = 0; k < 3; ++k) {
    x[k] = Pv[k] * pf[0] + Qv[k] * pf[1];
    vel[k] = Pv[k] * vf[0] + Qv[k] * vf[1];
    const double xv = Pv[k] * dpf_dv[0] + Qv[k] * dpf_dv[1];
    const double vv = Pv[k] * dvf_dv[0] + Qv[k] * dvf_dv[1];
    dx[0][k] = Pv[k] * dpf_dp[0] + Qv[k] * dpf_dp[1] + xv * dvdp;
    dv[0][k] = Pv[k] * dvf_dp[0] + Qv[k] * dvf_dp[1] + vv * dvdp;
    dx[1][k] = Pv[k] * dpf_de[0] + Qv[k] * dpf_de[1] + xv * dvde;
    dv[1][k] = Pv[k] * dvf_de[0] + Qv[k] * dvf_de[1] + vv * dvde;
    for (int a = 0; a < 3; ++a) {
      dx[2 + a][k] = dP[a][k] * pf[0] + dQ[a][k] * pf[1];
      dv[2 + a][k] = dP[a][k] * vf[0] + dQ[a][k] * vf[1];
    }
    dx[5][k] = xv * dvdT;
    dv[5][k] = vv * dvdT;
  }
  fitkepRotate(ce, se, +1, x, X);
  fitkepRotate(ce, se, +1, vel, V);
  for (int j = 0; j < 6; ++j) {
    fitkepRotate(ce, se, +1, dx[j], DX[j]);
    fitkepRotate(ce, se, +1, dv[j], DV[j]);
  }
}

void ODETRF(int ISEL, int IELE, const double EIN[6], double EOUT[6], int& IRC) {
  IRC = 0;
  if (IELE < 1 || IELE > 6) {
    message("(' ***   SR ODETRF: IELE NOT DEFINED, IELE =',I6)", {IELE});
    IRC = 2;
    return;
  }
  if (ISEL != 1 && ISEL != 2) {
    message("(' ***   SR ODETRF: ISEL NOT DEFINED, ISEL =',I6)", {ISEL});
    IRC = 1;
    return;
  }
  double o[6];
  if (ISEL == 1) {
    const double e = EIN[1], i = EIN[2], n = EIN[3], w = EIN[4], lp = n + w;
    o[0] = EIN[0];
    switch (IELE) {
      case 1: o[1] = e, o[2] = i, o[3] = n, o[4] = w, o[5] = EIN[5]; break;
      case 2: o[1] = e, o[2] = i, o[3] = n, o[4] = w, o[5] = n + w + EIN[5]; break;
      case 3: o[1] = e, o[2] = i, o[3] = n, o[4] = lp, o[5] = lp + EIN[5]; break;
      case 4: o[1] = e * std::sin(lp), o[2] = e * std::cos(lp), o[3] = i, o[4] = n, o[5] = lp + EIN[5]; break;
      case 5:
        o[1] = e, o[2] = lp, o[3] = std::sin(i) * std::sin(n), o[4] = std::sin(i) * std::cos(n);
        o[5] = lp + EIN[5];
        break;
      default:
        o[1] = e * std::sin(lp), o[2] = e * std::cos(lp), o[3] = std::sin(i) * std::sin(n);
        o[4] = std::sin(i) * std::cos(n), o[5] = lp + EIN[5];
        break;
    }
  } else {
    double e = 0, i = 0, n = 0, lp = 0, w = 0;
    o[0] = EIN[0];
    switch (IELE) {
      case 1: e = EIN[1], i = EIN[2], n = EIN[3], w = EIN[4], lp = n + w; break;
      case 2: e = EIN[1], i = EIN[2], n = EIN[3], w = EIN[4], lp = n + w; break;
      case 3: e = EIN[1], i = EIN[2], n = EIN[3], lp = EIN[4], w = lp - n; break;
      case 4:
        e = std::hypot(EIN[1], EIN[2]), i = EIN[3], n = EIN[4];
        lp = (EIN[1] == 0.0 && EIN[2] == 0.0) ? n : std::atan2(EIN[1], EIN[2]);
        w = lp - n;
        break;
      case 5:
        e = EIN[1], lp = EIN[2], i = std::asin(std::hypot(EIN[3], EIN[4]));
        n = (EIN[3] == 0.0 && EIN[4] == 0.0) ? 0.0 : std::atan2(EIN[3], EIN[4]);
        w = lp - n;
        break;
      default:
        e = std::hypot(EIN[1], EIN[2]), i = std::asin(std::hypot(EIN[3], EIN[4]));
        n = (EIN[3] == 0.0 && EIN[4] == 0.0) ? 0.0 : std::atan2(EIN[3], EIN[4]);
        if (EIN[1] == 0.0 && EIN[2] == 0.0) {
          w = 0.0;
          lp = n;
        } else {
          lp = std::atan2(EIN[1], EIN[2]);
          w = lp - n;
        }
        break;
    }
    o[1] = e, o[2] = i, o[3] = n, o[4] = w;
    o[5] = IELE == 1 ? EIN[5] : EIN[5] - lp;
  }
  for (int k = 0; k < 6; ++k) EOUT[k] = o[k];
}

void ODDTRF(int IELE, const double ELE[6], const double DIN[6][3], double DOUT[6][3], int& IRC) {
  IRC = 0;
  if (IELE < 1 || IELE > 6) {
    message("(' ***   SR ODDTRF: IELE NOT DEFINED, IELE =',I6)", {IELE});
    IRC = 1;
    return;
  }
  auto recip = [&](double x) {
    if (x >= 0.0 && x < 1e-20) {
      IRC = 2;
      return 1e20;
    }
    if (x < 0.0 && x > -1e-20) {
      IRC = 2;
      return -1e20;
    }
    return 1.0 / x;
  };
  const double e = ELE[1], i = ELE[2], n = ELE[3], lp = ELE[3] + ELE[4];
  double o[6][3];
  for (int k = 0; k < 3; ++k) {
    const double F1 = DIN[0][k], F2 = DIN[1][k], F3 = DIN[2][k], F4 = DIN[3][k], F5 = DIN[4][k],
                 F6 = DIN[5][k];
    o[0][k] = F1;
    o[5][k] = F6;
    switch (IELE) {
      case 1: o[1][k] = F2, o[2][k] = F3, o[3][k] = F4, o[4][k] = F5; break;
      case 2: o[1][k] = F2, o[2][k] = F3, o[3][k] = F4 - F6, o[4][k] = F5 - F6; break;
      case 3: o[1][k] = F2, o[2][k] = F3, o[3][k] = F4 - F5, o[4][k] = F5 - F6; break;
      default: break;
    }
    if (IELE == 4 || IELE == 6) {
      const double re = recip(e);
      o[1][k] = std::sin(lp) * F2 + std::cos(lp) * re * (F5 - F6);
      o[2][k] = std::cos(lp) * F2 - std::sin(lp) * re * (F5 - F6);
    }
    if (IELE == 4) o[3][k] = F3, o[4][k] = F4 - F5;
    if (IELE == 5) o[1][k] = F2, o[2][k] = F5 - F6;
    if (IELE == 5 || IELE == 6) {
      const double rc = recip(std::cos(i)), rs = recip(std::sin(i));
      o[3][k] = std::sin(n) * rc * F3 + std::cos(n) * rs * (F4 - F5);
      o[4][k] = std::cos(n) * rc * F3 - std::sin(n) * rs * (F4 - F5);
    }
  }
  for (int j = 0; j < 6; ++j)
    for (int k = 0; k < 3; ++k) DOUT[j][k] = o[j][k];
}

}  // namespace tl
