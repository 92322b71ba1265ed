// Precession, nutation and Earth rotation matrices.
//
// A position r in the mean equator and equinox of a standard epoch (B1950.0 or
// J2000.0) becomes R*N*P*r in the Earth-fixed frame.  Matrices are double[3][3]
// with M[i][k] = element (i+1, k+1) (the layout of vecmat.h and of ERFA); R1, R2,
// R3 are the frame rotations of ROTAXS.  Epochs are MJD (days), angles radians.
//
// PRECMT and NUTAMT compute the rigorous matrices only at the points of a
// regular time grid from MJD 0 and interpolate each element in between: a value
// depends on the epoch and the grid alone, never on the epochs asked before.  The
// grid points last used by each are kept in precnutState().
#pragma once

namespace tl {

// PRECMT: precession matrix from the standard epoch (ISYS 1 = B1950.0, any other
// value = J2000.0) to the mean equator and equinox of T, interpolated linearly in
// the interval of the grid of GRIDH hours from MJD 0 that holds T.
void PRECMT(int isys, double gridh, double t, double p[3][3]);

// NUTAMT: nutation matrix (mean to true equator and equinox of T); IMODEL 1 =
// approximate series (NUTAPP), any other value = full IAU 1980 series with the
// celestial pole offsets of the pole file (NUTTAB); interpolated quadratically
// (QITPOL) in the grid point nearest to T and its two neighbours, on the grid from
// MJD 0 of GRIDH hours, at most 1 hour: within 2e-7" of the series (a grid of 24 h
// would leave 1e-3", a straight line on 1 h 1.4e-5").
void NUTAMT(int imodel, double gridh, double t, double n[3][3]);

// PREB50 / PREJ20: IAU 1976 precession from B1950.0 / J2000.0 to the mean
// equator and equinox of T, computed directly: P = R3(-z)*R2(theta)*R3(-zeta).
void PREB50(double t, double p[3][3]);
void PREJ20(double t, double p[3][3]);

// PRDB50: low-precision precession from B1950.0 with the angles linear and
// quadratic in days (for the analytical Sun and Moon).
void PRDB50(double t, double p[3][3]);

// NUTAPP: approximate nutation matrix (20 terms in longitude, 12 in obliquity,
// down to 0.0046"), no celestial pole offsets.
void NUTAPP(double t, double n[3][3]);

// NUTTAB: nutation matrix from the 106-term IAU 1980 series plus the celestial
// pole offsets of the pole file (GETCPO): N = R1(-eps)*R3(-psi)*R1(eps0).
void NUTTAB(double t, double n[3][3]);

// NUT80: the IAU 1980 series alone: nutation in longitude DPSI and obliquity
// DEPS and the mean obliquity EPS0 (IAU 1976), radians (the sums of NUTTAB).
void NUT80(double t, double& dpsi, double& deps, double& eps0);

// ERTPOL: Earth rotation with first-order polar motion, R = W*R3(GST) with
// W = [[1,0,XP],[0,1,-YP],[-XP,YP,1]]; GST the sidereal angle of the caller's
// choice, XP, YP the pole coordinates (radians).
void ERTPOL(double gst, double xp, double yp, double r[3][3]);

// The grid points last used by PRECMT (two) and by NUTAMT (three) with their
// matrices.  fills counts the rigorous evaluations.  reset() empties them (tests).
struct PrecnutState {
  struct Grid {
    bool valid = false;   // points present
    int model = 0;        // its matrices: 1 B1950.0 (PRECMT) or approximate series
                          // (NUTAMT), 2 J2000.0 or full series
    int npoint = 0;       // grid points held
    double g[3] = {0.0, 0.0, 0.0};
    double m[3][3][3] = {};
    long fills = 0;
  } prec, nut;
  void reset() { *this = PrecnutState(); }
};
PrecnutState& precnutState();

}  // namespace tl
