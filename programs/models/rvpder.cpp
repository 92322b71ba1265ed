// Partial derivatives of the two-body position and velocity with respect to the
// elements A, E, INCL, NODE, PER and u0 (argument of latitude at T0).
//
// With M = n (T - TPER) and TPER = T0 - M0(E, u0 - PER)/n(A):
//   dX/dp = (dX/dp at fixed M) + (V/n) dM/dp,   dV/dp = (dV/dp at fixed M) - GM X/(r^3 n) dM/dp,
//   dM/dA = -1.5 n/A (T - TPER) - n dTPER/dA,   dM/dE = -n dTPER/dE,   dM/du0 = -n dTPER/du0,
//   dM/dPER = -dM/du0 (so the u0 column is subtracted from the PER column),
// with dTPER/dA = -1.5 M0/(n A), dTPER/dE = -(dM0/dE at fixed v0)/n,
// dTPER/du0 = -(dM0/dv0)/n, dM0/dE = -sin E0 (1 - E cos E0)/(1 - E^2) - sin E0,
// dM0/dv0 = (1 - E cos E0)^2 / sqrt(1 - E^2).
// Kepler's equation is solved to convergence at T0 and at T (keplerEccentric): a
// fixed number of three Newton steps leaves errors of 1e-3 rad in the eccentric
// anomaly at E = 0.9 and spoils the partials of eccentric orbits.
#include <cmath>
#include <string>

#include "dimtst.h"
#include "elements.h"
#include "exitrc.h"

namespace tl {

RvpderCache& rvpderCache() {
  static RvpderCache cache;
  return cache;
}

namespace {

void addEntry(RvpderEntry& s, int isat, double GM, double T0, double A, double E, double INCL,
              double NODE, double PER, double TPER) {
  s.isat = isat;
  const double cn = std::cos(NODE), sn = std::sin(NODE), cw = std::cos(PER), sw = std::sin(PER);
  const double ci = std::cos(INCL), si = std::sin(INCL);
  s.P[0] = cn * cw - sn * sw * ci;
  s.P[1] = sn * cw + cn * sw * ci;
  s.P[2] = sw * si;
  s.Q[0] = -cn * sw - sn * cw * ci;
  s.Q[1] = -sn * sw + cn * cw * ci;
  s.Q[2] = cw * si;
  s.dPdI[0] = sn * sw * si;
  s.dPdI[1] = -cn * sw * si;
  s.dPdI[2] = sw * ci;
  s.dQdI[0] = sn * cw * si;
  s.dQdI[1] = -cn * cw * si;
  s.dQdI[2] = cw * ci;
  s.dPdN[0] = -s.P[1];
  s.dPdN[1] = s.P[0];
  s.dPdN[2] = 0.0;
  s.dQdN[0] = -s.Q[1];
  s.dQdN[1] = s.Q[0];
  s.dQdN[2] = 0.0;

  const double n = std::sqrt(GM / (A * A * A));
  const double sq = std::sqrt(1.0 - E * E);
  const double m0 = n * (T0 - TPER);
  const double e0 = keplerEccentric(m0, E);
  const double se0 = std::sin(e0), d0 = 1.0 - E * std::cos(e0);
  const double dM0dE = -se0 * d0 / (sq * sq) - se0;
  const double dM0dv0 = d0 * d0 / sq;
  s.dTdA = -1.5 * m0 / (n * A);
  s.dTdE = -dM0dE / n;
  s.dTdU0 = -dM0dv0 / n;
}

}  // namespace

void RVPDER(int IARC, int ISAT, double GM, double T, double T0, double A, double E, double INCL,
            double NODE, double PER, double TPER, double DRDE[3][6], double DVDE[3][6]) {
  RvpderCache& c = rvpderCache();
  if (!c.checked) {
    c.checked = true;
    int irc = 0;
    DIMCHK(1, "RVPDER", "MAXSAT", RvpderCache::CAPACITY, c.programMaxSat, irc);
    if (irc != 0) EXITRC(2);
  }
  // Cache key.
  if (IARC == 0) {
    c.count = 0;
    c.keyIsArc = false;
  } else if (c.keyIsArc && IARC != c.key) {
    c.count = 0;
    c.key = IARC;
  }
  RvpderEntry* s = nullptr;
  for (int k = 0; k < c.count; ++k)
    if (c.entries[k].isat == ISAT) {
      s = &c.entries[k];
      break;
    }
  if (s == nullptr) {
    int irc = 0;
    DIMTST(1, 2, 2, "RVPDER", "MAXSAT", "SATELLITES WITH CACHED ELEMENT PARTIALS", "", c.count + 1,
           RvpderCache::CAPACITY, irc);
    s = &c.entries[c.count++];
    addEntry(*s, ISAT, GM, T0, A, E, INCL, NODE, PER, TPER);
  }

  // State and its derivatives with respect to M at T.
  const double n = std::sqrt(GM / (A * A * A));
  const double sq = std::sqrt(1.0 - E * E);
  const double ea = keplerEccentric(n * (T - TPER), E);
  const double ce = std::cos(ea), se = std::sin(ea);
  const double D = 1.0 - E * ce;
  const double xp = A * (ce - E), yp = A * sq * se;
  const double vxp = -n * A * se / D, vyp = n * A * sq * ce / D;
  const double r = A * D;
  const double g = -GM / (r * r * r * n);  // dV/dM = g X

  // In-plane derivatives with respect to E at fixed M.
  const double dea = se / D;
  const double dxp = A * (-se * dea - 1.0);
  const double dyp = A * (-E / sq * se + sq * ce * dea);
  const double dD = -ce + E * se * dea;
  const double dvxp = -n * A * (ce * dea * D - se * dD) / (D * D);
  const double dvyp = n * A * ((-E / sq * ce - sq * se * dea) * D - sq * ce * dD) / (D * D);

  // Derivatives of M.
  const double dMdA = -1.5 * n / A * (T - TPER) - n * s->dTdA;
  const double dMdE = -n * s->dTdE;
  const double dMdU0 = -n * s->dTdU0;

  for (int i = 0; i < 3; ++i) {
    const double X = xp * s->P[i] + yp * s->Q[i];
    const double V = vxp * s->P[i] + vyp * s->Q[i];
    const double dXdM = V / n, dVdM = g * X;
    DRDE[i][0] = X / A + dXdM * dMdA;
    DVDE[i][0] = -V / (2.0 * A) + dVdM * dMdA;
    DRDE[i][1] = dxp * s->P[i] + dyp * s->Q[i] + dXdM * dMdE;
    DVDE[i][1] = dvxp * s->P[i] + dvyp * s->Q[i] + dVdM * dMdE;
    DRDE[i][2] = xp * s->dPdI[i] + yp * s->dQdI[i];
    DVDE[i][2] = vxp * s->dPdI[i] + vyp * s->dQdI[i];
    DRDE[i][3] = xp * s->dPdN[i] + yp * s->dQdN[i];
    DVDE[i][3] = vxp * s->dPdN[i] + vyp * s->dQdN[i];
    DRDE[i][5] = dXdM * dMdU0;
    DVDE[i][5] = dVdM * dMdU0;
    // dP/dPER = Q, dQ/dPER = -P; the M dependence through TPER is minus the u0 column.
    DRDE[i][4] = xp * s->Q[i] - yp * s->P[i] - DRDE[i][5];
    DVDE[i][4] = vxp * s->Q[i] - vyp * s->P[i] - DVDE[i][5];
  }
}

}  // namespace tl
