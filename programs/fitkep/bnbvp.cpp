#include "bnbvp.h"

#include <cmath>
#include <functional>

#include "exitrc.h"
#include "fitkepio.h"
#include "fitkepres.h"
#include "kepconv.h"
#include "matutil.h"
#include "numutil.h"
#include "poleva.h"
#include "rvparp.h"
#include "unitnr.h"
#include "units.h"
#include "vecmat.h"

namespace tl {

BnbvpState& bnbvpState() {
  static BnbvpState s;
  return s;
}

namespace {
constexpr double kTwoPi = 6.283185307179586476925;

// Free values: IDX[m] (1-based value number) for m = 0..NPB-1.
void freeValues(int NPB, int idx[6]) {
  if (NPB == 1) idx[0] = 4;
  else if (NPB == 2) idx[0] = 1, idx[1] = 4;
  else
    for (int m = 0; m < NPB; ++m) idx[m] = m + 1;
}

// Boundary block from the boundary values and the observer positions.
void boundaryBlock(const FitkepObservations& OBS, const int IOBS[2], const double PBND[2][3], int NPB,
                   const int idx[6], double BND[2][7][3]) {
  for (int j = 0; j < 2; ++j) {
    const double rho = PBND[j][0], a = PBND[j][1], d = PBND[j][2];
    const double ca = std::cos(a), sa = std::sin(a), cd = std::cos(d), sd = std::sin(d);
    const double u[3] = {cd * ca, cd * sa, sd};
    const auto& op = OBS.OBSPOS[IOBS[j] - 1];
    for (int k = 0; k < 3; ++k) BND[j][0][k] = rho * u[k] + op[k];
    for (int m = 1; m <= NPB; ++m) {
      const int p = idx[m - 1];
      double* b = BND[j][m];
      b[0] = b[1] = b[2] = 0.0;
      if ((p - 1) / 3 != j) continue;
      switch ((p - 1) % 3) {
        case 0: b[0] = u[0], b[1] = u[1], b[2] = u[2]; break;
        case 1: b[0] = -rho * cd * sa, b[1] = rho * cd * ca, b[2] = 0.0; break;
        default: b[0] = -rho * sd * ca, b[1] = -rho * sd * sa, b[2] = rho * cd; break;
      }
    }
  }
}

// Model orbit of a solver at an epoch: position, velocity and their partials.
using Model = std::function<void(double t, double X[3], double V[3], double DX[6][3], double DV[6][3])>;

// The least-squares step common to both solvers.
void solverStep(const FitkepObservations& OBS, const std::function<bool(int)>& usable, const double TBND[2],
                const double PBND[2][3], int NPB, const int idx[6], double SIG, double C, double TREF,
                const Model& model, double R[3], double V[3], double PNEW[2][3], double& RMS) {
  const double W = 1.0 / (SIG * SIG);
  std::vector<double> N(21, 0.0);
  double b[6] = {0, 0, 0, 0, 0, 0}, S[6], dP[6];
  double rms = 0.0;
  int nused = 0;
  for (int i = 0; i < OBS.NOBS; ++i) {
    if (!usable(i)) continue;
    nused += 2;
    double X[3], Vx[3], DX[6][3], DV[6][3];
    model(OBS.T[i], X, Vx, DX, DV);
    const auto& op = OBS.OBSPOS[i];
    double rho = PBND[0][0] + (PBND[1][0] - PBND[0][0]) * (OBS.T[i] - TBND[0]) / (TBND[1] - TBND[0]);
    double d[3];
    for (int it = 0; it < 2; ++it) {
      for (int k = 0; k < 3; ++k) d[k] = X[k] - rho / C * Vx[k] - op[k];
      rho = norm(d);
    }
    const double ra = std::atan2(d[1], d[0]), de = std::asin(d[2] / rho);
    const double cdo = std::cos(OBS.RADE[i][1]);
    const double res[2] = {fitkepReduceAngle(OBS.RADE[i][0] - ra) * cdo, fitkepReduceAngle(OBS.RADE[i][1] - de)};
    double dad[3], ddd[3];
    fitkepAnglePartials(d, rho, cdo, dad, ddd);
    double Aa[6], Ad[6];
    for (int m = 0; m < NPB; ++m) {
      const double rdot = (d[0] * DX[m][0] + d[1] * DX[m][1] + d[2] * DX[m][2]) / rho;
      Aa[m] = Ad[m] = 0.0;
      for (int k = 0; k < 3; ++k) {
        const double dd = DX[m][k] - rho / C * DV[m][k] - Vx[k] * rdot / C;
        Aa[m] += dad[k] * dd;
        Ad[m] += ddd[k] * dd;
      }
    }
    rms += W * (res[0] * res[0] + res[1] * res[1]);
    for (int m = 0; m < NPB; ++m) {
      b[m] += W * (Aa[m] * res[0] + Ad[m] * res[1]);
      for (int l = 0; l <= m; ++l) N[PCKIDX(m + 1, l + 1) - 1] += W * (Aa[m] * Aa[l] + Ad[m] * Ad[l]);
    }
  }
  if (bnbvpState().noSolution) return;  // a trial orbit of the table scan without a solution
  for (int m = 0; m < NPB; ++m) {
    const double nn = N[PCKIDX(m + 1, m + 1) - 1];
    S[m] = nn > 0.0 ? std::sqrt(nn) : 1.0;
  }
  for (int m = 0; m < NPB; ++m) {
    b[m] /= S[m];
    for (int l = 0; l <= m; ++l) N[PCKIDX(m + 1, l + 1) - 1] /= S[m] * S[l];
  }
  std::vector<double> Q(N.begin(), N.begin() + NPB * (NPB + 1) / 2);
  SYMIN8(NPB, Q);
  for (int m = 0; m < NPB; ++m) {
    dP[m] = 0.0;
    for (int l = 0; l < NPB; ++l) dP[m] += Q[PCKIDX(m + 1, l + 1) - 1] * b[l];
  }
  for (int m = 0; m < NPB; ++m) rms -= b[m] * dP[m];
  for (int m = 0; m < NPB; ++m) dP[m] /= S[m];
  RMS = nused > NPB ? std::sqrt(std::fabs(rms) / (nused - NPB)) * SIG : rms;
  for (int j = 0; j < 2; ++j)
    for (int c = 0; c < 3; ++c) PNEW[j][c] = PBND[j][c];
  for (int m = 0; m < NPB; ++m) {
    const int p = idx[m] - 1;
    PNEW[p / 3][p % 3] += dP[m];
  }
  double X[3], Vx[3], DX[6][3], DV[6][3];
  model(TREF, X, Vx, DX, DV);
  for (int k = 0; k < 3; ++k) {
    R[k] = X[k];
    V[k] = Vx[k];
    for (int m = 0; m < NPB; ++m) R[k] += DX[m][k] * dP[m], V[k] += DV[m][k] * dP[m];
  }
}

// Semi-major axis (p for a parabola) of the standard elements.
double semiMajor(const double ele[6]) {
  const double p = ele[0], e = ele[1];
  return e < 1.0 ? p / (1.0 - e * e) : (e > 1.0 ? p / (e * e - 1.0) : p);
}
}  // namespace

void TBPRHS(double /*T*/, const double* Y, double* F) {
  const double GM = bnbvpState().GM;
  const double r = norm(Y), g = -GM / (r * r * r);
  for (int k = 0; k < 3; ++k) F[k] = g * Y[k];
}

void BNBVRH(double /*T*/, const double* Y, double* F) {
  const BnbvpState& st = bnbvpState();
  const double r2 = dot(Y, Y), r = std::sqrt(r2), gr3 = st.GM / (r2 * r);
  for (int k = 0; k < 3; ++k) F[k] = -gr3 * Y[k];
  double A[3][3];
  for (int k = 0; k < 3; ++k)
    for (int l = 0; l < 3; ++l) A[k][l] = gr3 * (3.0 * Y[k] * Y[l] / r2 - (k == l ? 1.0 : 0.0));
  for (int m = 1; m < st.NEQ / 3; ++m)
    for (int k = 0; k < 3; ++k)
      F[3 * m + k] = A[k][0] * Y[3 * m] + A[k][1] * Y[3 * m + 1] + A[k][2] * Y[3 * m + 2];
}

void TBPBND(double GM, int IFLAG, const double TB[2], const double XB[2][3], int NREV, double ELE[6], int& IRC) {
  BnbvpState& st = bnbvpState();
  st.NEQ = 3;
  st.GM = GM;
  const double n[3] = {XB[0][1] * XB[1][2] - XB[0][2] * XB[1][1], XB[0][2] * XB[1][0] - XB[0][0] * XB[1][2],
                       XB[0][0] * XB[1][1] - XB[0][1] * XB[1][0]};
  const double nn = norm(n);
  if (nn == 0.0) {
    fitkepWrite(UNITNR.LUERR, "(//' BOUNDARY VECTORS ARE COLLINEAR')");
    IRC = 1;
    return;
  }
  IRC = 0;
  double node = std::atan2(n[0], -n[1]);
  if (node < 0.0) node += kTwoPi;
  const double inc = std::acos(n[2] / nn);
  double u[2];
  for (int j = 0; j < 2; ++j) {
    // Rotation about z by the node, then about x by the inclination.
    const double x = std::cos(node) * XB[j][0] + std::sin(node) * XB[j][1];
    const double y1 = -std::sin(node) * XB[j][0] + std::cos(node) * XB[j][1];
    const double y = std::cos(inc) * y1 + std::sin(inc) * XB[j][2];
    u[j] = std::atan2(y, x);
  }
  double du = kTwoPi * NREV + u[1] - u[0];
  if (du < 0.0) du += kTwoPi;
  if (du >= kTwoPi / 6.0) {
    if (st.scan) {
      st.noSolution = true;
      IRC = 2;
      return;
    }
    fitkepWrite(UNITNR.LUERR, "(//' *** SR TBPBND: DV0',F20.3,' TO BIG'/' SELECT OBS-NRS (BND EPOCHS) CLOSER "
                              "TOGETHER!'//)",
                {du * 360.0 / kTwoPi});
    if (!bnbvpState().epochSource.empty()) {
      writeLine(UNITNR.LUERR, " " + bnbvpState().epochSource);
      writeLine(UNITNR.LUERR, "");
    }
    EXITRC(2);
  }
  int q = 12, incr = 1, ier = 0;
  double hold = 0.0, t0 = 0.0, h = 0.0, y0[6], coef[3 * 13];
  double yb[6];
  for (int j = 0; j < 2; ++j)
    for (int k = 0; k < 3; ++k) yb[3 * j + k] = XB[j][k];
  st.tbpbnd.COLLOR(TBPRHS, 2, q, incr, 1, 3, TB, yb, hold, t0, h, y0, coef, ier);
  double a, e, i, o, w, tp;
  RVKEP(GM, IFLAG, XB[0], y0 + 3, TB[0], a, e, i, o, w, tp);
  ELE[0] = e < 1.0 ? (1.0 - e * e) * a : (e > 1.0 ? (e * e - 1.0) * a : a);
  ELE[1] = e, ELE[2] = i, ELE[3] = o, ELE[4] = w, ELE[5] = tp;
}

void TBPPAR(double GM, int IFLAG, const double TBND[2], const double BND[2][7][3], const double ELE[6], int NPB,
            double TE, double DX[6][3], double DV[6][3]) {
  BnbvpState& st = bnbvpState();
  double X[3], V[3], PX[6][3], PV[6][3];
  if (ELE[0] != st.lastP) {
    st.lastP = ELE[0];
    double J[36];  // column-major 6 x 6: row 3j+k = component k at boundary j, column = element
    for (int j = 0; j < 2; ++j) {
      int rc = 0;
      RVPARP(GM, TBND[j], IFLAG, ELE[0], ELE[1], ELE[2], ELE[3], ELE[4], ELE[5], X, V, PX, PV,
             st.scan ? &rc : nullptr);
      if (rc != 0) st.noSolution = true;
      for (int e = 0; e < 6; ++e)
        for (int k = 0; k < 3; ++k) J[e * 6 + 3 * j + k] = PX[e][k];
    }
    if (st.noSolution) {
      st.lastP = -20.0;  // no partials for this orbit
      for (int c = 0; c < NPB; ++c)
        for (int k = 0; k < 3; ++k) DX[c][k] = DV[c][k] = 0.0;
      return;
    }
    double det = 0.0;
    int l[6], m[6];
    MATINV(J, 6, det, l, m);
    for (int e = 0; e < 6; ++e)
      for (int c = 0; c < NPB; ++c) {
        double s = 0.0;
        for (int j = 0; j < 2; ++j)
          for (int k = 0; k < 3; ++k) s += J[(3 * j + k) * 6 + e] * BND[j][c + 1][k];
        st.Cmat[e][c] = s;
      }
  }
  int rc = 0;
  RVPARP(GM, TE, IFLAG, ELE[0], ELE[1], ELE[2], ELE[3], ELE[4], ELE[5], X, V, PX, PV, st.scan ? &rc : nullptr);
  if (rc != 0) st.noSolution = true;
  for (int c = 0; c < NPB; ++c)
    for (int k = 0; k < 3; ++k) {
      DX[c][k] = DV[c][k] = 0.0;
      for (int e = 0; e < 6; ++e) DX[c][k] += PX[e][k] * st.Cmat[e][c], DV[c][k] += PV[e][k] * st.Cmat[e][c];
    }
}

void BNBVPA(int /*ISYS*/, const FitkepObservations& OBS, const int IOBS[2], const double TBND[2],
            const double PBND[2][3], int NPB, double SIG, double C, double GM, double TREF, double R[3],
            double V[3], double PNEW[2][3], double& RMS) {
  int idx[6] = {0, 0, 0, 0, 0, 0};
  freeValues(NPB, idx);
  double BND[2][7][3];
  boundaryBlock(OBS, IOBS, PBND, NPB, idx, BND);
  double ele[6] = {0, 0, 0, 0, 0, 0};
  const double xb[2][3] = {{BND[0][0][0], BND[0][0][1], BND[0][0][2]}, {BND[1][0][0], BND[1][0][1], BND[1][0][2]}};
  int irc = 0;
  BnbvpState& st = bnbvpState();
  st.noSolution = false;
  TBPBND(GM, 0, TBND, xb, 0, ele, irc);
  auto unchanged = [&] {
    // Boundary positions on one line through the centre: no orbit plane.  The values
    // come back unchanged with an RMS of one radian, so that a table point is no root.
    for (int j = 0; j < 2; ++j)
      for (int c = 0; c < 3; ++c) PNEW[j][c] = PBND[j][c];
    for (int k = 0; k < 3; ++k) R[k] = xb[0][k], V[k] = 0.0;
    RMS = 1.0;
  };
  if (irc != 0) {
    unchanged();
    return;
  }
  const double a = semiMajor(ele);
  const Model model = [&](double t, double X[3], double Vx[3], double DX[6][3], double DV[6][3]) {
    KEPRV(GM, 0, a, ele[1], ele[2], ele[3], ele[4], ele[5], t, X, Vx);
    TBPPAR(GM, 0, TBND, BND, ele, NPB, t, DX, DV);
  };
  solverStep(OBS, [&](int i) { return OBS.MARK[i] == ' '; }, TBND, PBND, NPB, idx, SIG, C, TREF, model, R, V,
             PNEW, RMS);
  if (st.noSolution) unchanged();
}

void BNBVPN(const FitkepObservations& OBS, const int IOBS[2], const double TBND[2], const double PBND[2][3],
            int NPB, double SIG, double C, double GM, double TREF, double R[3], double V[3], double PNEW[2][3],
            double& RMS) {
  BnbvpState& st = bnbvpState();
  st.noSolution = false;
  int idx[6] = {0, 0, 0, 0, 0, 0};
  freeValues(NPB, idx);
  double BND[2][7][3];
  boundaryBlock(OBS, IOBS, PBND, NPB, idx, BND);
  st.GM = GM;
  const int neq = 3 + 3 * NPB;
  st.NEQ = neq;
  std::vector<double> yb(2 * neq), y0(2 * neq), coef(neq * 15), y(2 * neq);
  for (int j = 0; j < 2; ++j)
    for (int m = 0; m <= NPB; ++m)
      for (int k = 0; k < 3; ++k) yb[j * neq + 3 * m + k] = BND[j][m][k];
  int q = 14, incr = 1, ier = 0;
  double hold = 0.0, t0 = 0.0, h = 0.0;
  st.bnbvpn.COLLOR(BNBVRH, 2, q, incr, 1, neq, TBND, yb.data(), hold, t0, h, y0.data(), coef.data(), ier);
  const Model model = [&](double t, double X[3], double Vx[3], double DX[6][3], double DV[6][3]) {
    POLEVA(2, q, neq, t - t0, h, coef.data(), y.data());
    for (int k = 0; k < 3; ++k) X[k] = y[k], Vx[k] = y[neq + k];
    for (int m = 0; m < NPB; ++m)
      for (int k = 0; k < 3; ++k) DX[m][k] = y[3 * (m + 1) + k], DV[m][k] = y[neq + 3 * (m + 1) + k];
  };
  const double t1 = OBS.T[IOBS[0] - 1], t2 = OBS.T[IOBS[1] - 1];
  solverStep(OBS, [&](int i) { return OBS.MARK[i] != '*' && OBS.T[i] >= t1 && OBS.T[i] <= t2; }, TBND, PBND,
             NPB, idx, SIG, C, TREF, model, R, V, PNEW, RMS);
}

}  // namespace tl
