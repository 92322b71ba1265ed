// Point-mass attraction of a third body on a geocentric satellite, its gradient, and the
// relativistic correction of the Earth's central field.
//
// Body vector B(4): geocentric position (m) in B[0..2] and its distance |B| in B[3]
// (TBDACC takes the distance as given).  Units: metres, seconds, m^3/s^2.
#pragma once

namespace tl {

// TBDACC(GMJ, R, B, F): F -= GMJ (d/|d|^3 + B/B[3]^3) with d = R - B: the direct
// attraction of the body on the satellite R less its attraction on the Earth (the
// gradient of the disturbing potential GMJ (1/|B - R| - R.B/|B|^3)).  F in/out (m/s^2).
void TBDACC(double gmj, const double r[3], const double b[4], double f[3]);

// TBDGRD(GMJ, R, B, G): gradient of the direct term, G(i,j) = 3 GMJ d_i d_j/|d|^5 and on
// the diagonal minus GMJ/|d|^3 (3x3, column-major, overwritten; s^-2).
void TBDGRD(double gmj, const double r[3], const double b[4], double g[9]);

// Saved constants of RELACC: post-Newtonian parameters and c^2, fixed at the first call.
struct RelaccState {
  bool first = true;
  double beta = 1.0, gamma = 1.0, c2 = 0.0;
  static RelaccState& instance();
  void reset() { *this = RelaccState(); }
};

// RELACC(XV, F): adds the Schwarzschild term of the Earth's field (IERS Conventions 2010,
// eq. 10.12, without the Lense-Thirring and de Sitter terms):
//   F += GM/(c^2 r^3) [(2(beta+gamma) GM/r - gamma v^2) x + 2(1+gamma)(x.v) v]
// with GM and C from CONSTS (GM read at every call, c^2 fixed at the first).  On a
// circular orbit the term is +3 GM^2/(c^2 r^3) x/r, away from the geocentre; it makes the
// perigee advance by 6 pi GM/(c^2 a (1-e^2)) per revolution.
// XV: position (m) and velocity (m/s); F in/out (m/s^2).
void RELACC(const double xv[6], double f[3]);

}  // namespace tl
