// FITKEP boundary-value solvers: the orbit through two observed directions
// described by the topocentric distance, right ascension and declination at the
// two boundary observations, improved by one least-squares step against all
// usable observations.
//
// Boundary values PBND[j][c] (j = 0, 1 the boundary; c = 0 distance, 1 right
// ascension, 2 declination, radians) and the free values: NPB = 1 the second
// distance only, NPB = 2 both distances, any other NPB the first NPB of
// (rho1, alpha1, delta1, rho2, alpha2, delta2).  Observation numbers IOBS are
// 1-based.  Units follow GM (AU, days for GM < 1; metres, seconds otherwise).
#pragma once
#include <string>
#include <vector>

#include "bngobs.h"
#include "collocation.h"
#include "error1.h"

namespace tl {

// TBPBND: two-body orbit through the positions XB[0] at TB[0] and XB[1] at TB[1]
// (NREV whole revolutions in between) by the collocation boundary-value method.
// ELE out = (p, e, i, node, per, TPER), TPER in the epoch scale of TB; IRC 0, or 1
// when the two positions are collinear with the centre (message, ELE unchanged).
// Positions 60 degrees or more apart in the orbital plane end the run (rc 2); during
// the table scan (state SCAN) they set NOSOLUTION and give IRC 2, without a message.
void TBPBND(double GM, int IFLAG, const double TB[2], const double XB[2][3], int NREV, double ELE[6], int& IRC);

// TBPPAR: partials DX[m], DV[m] of position and velocity at the epoch TE with
// respect to the free boundary value m, for the orbit ELE of TBPBND.
// BND[j][m] (m = 0..NPB) is the boundary block: m = 0 the position X_j, m >= 1
// dX_j/dP_m (zero when P_m belongs to the other boundary).
void TBPPAR(double GM, int IFLAG, const double TBND[2], const double BND[2][7][3], const double ELE[6], int NPB,
            double TE, double DX[6][3], double DV[6][3]);

// BNBVPA (analytical, two-body orbit through the boundary positions) and BNBVPN
// (numerical, collocation of the boundary-value problem with its variational
// equations): one least-squares step.  BNBVPA uses every observation with a blank
// mark; BNBVPN those not marked '*' between the two boundary epochs.
//   TBND     boundary epochs (emission of the light);  SIG sigma of one angle (rad)
//   TREF     reference epoch;  R, V out the state at TREF of the improved orbit
//   PNEW     out the improved boundary values;  RMS out (radians)
// BNBVPA with boundary positions on one line through the centre (TBPBND's message)
// returns PBND unchanged, R the first boundary position, V zero and RMS 1 radian; so
// does a trial orbit of the table scan without a solution (state NOSOLUTION set).
void BNBVPA(int ISYS, const FitkepObservations& OBS, const int IOBS[2], const double TBND[2],
            const double PBND[2][3], int NPB, double SIG, double C, double GM, double TREF, double R[3],
            double V[3], double PNEW[2][3], double& RMS);
void BNBVPN(const FitkepObservations& OBS, const int IOBS[2], const double TBND[2], const double PBND[2][3],
            int NPB, double SIG, double C, double GM, double TREF, double R[3], double V[3], double PNEW[2][3],
            double& RMS);

// BNBVRH, TBPRHS: right-hand sides (second order): the two-body acceleration with
// the variational vectors that follow the position (BNBVRH), or alone (TBPRHS).
// Both read GM and NEQ of the solver state.
void BNBVRH(double T, const double* Y, double* F);
void TBPRHS(double T, const double* Y, double* F);

// Saved state of the solvers: the right-hand sides' GM and NEQ, TBPPAR's last
// orbit (p, initially -20) with its element partials, and the integrators.
struct BnbvpState {
  double GM = 0.0;
  int NEQ = 3;
  double lastP = -20.0;
  double Cmat[6][6] = {};  // d(element e)/d(free value m): Cmat[e][m]
  CollocationIntegrator tbpbnd{1.2}, bnbvpn{1.2};
  // Where the boundary epochs came from, added to TBPBND's "TO BIG" report when not
  // empty (automatic mode: the options that chose them).
  std::string epochSource;
  // Table scan of the boundary-value method: a trial orbit that cannot be formed (its
  // boundary points 60 degrees or more apart in the orbit plane, or a Kepler equation
  // that cannot be solved) sets NOSOLUTION instead of ending the run; BNBVPA then
  // returns the boundary values unchanged.  Out of the scan both end the run.
  bool scan = false;
  bool noSolution = false;
  void reset() { *this = BnbvpState(); }
};
BnbvpState& bnbvpState();

}  // namespace tl
