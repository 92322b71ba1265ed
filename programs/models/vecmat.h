// Vector and matrix utilities of the computation programs.
//
// Conventions (every routine of the models and programs uses them):
// - a vector is double[3]; a state vector is double[6] (position, then velocity);
// - a 3x3 matrix is double[3][3] with R[i][k] = element (i+1, k+1) in the usual
//   mathematical notation (row i, column k), the layout ERFA uses, so an ERFA
//   matrix can be passed directly;
// - all routines return their results in their last arguments.
// Out-of-domain calls (an axis other than 1..3, a zero frame vector, a position
// parallel to the velocity) write a message on LUERR and end the run (EXITRC 2)
// rather than handing NaN to the caller.
#pragma once
#include <cmath>

namespace tl {

using Mat3 = double[3][3];

// dot: the scalar product of the vectors A and B.
inline double dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// norm: the length of the vector A (the square root of dot(A, A)).
inline double norm(const double a[3]) { return std::sqrt(dot(a, a)); }

// MATV3: W = R*V.  W may be the same array as V.
void MATV3(const double V[3], const double R[3][3], double W[3]);

// MATTV3: W = transpose(R)*V.  W may be the same array as V.
void MATTV3(const double V[3], const double R[3][3], double W[3]);

// MATM3: C = A*B.  C may be the same array as A or B.
void MATM3(const double A[3][3], const double B[3][3], double C[3][3]);

// MATTM3: C = transpose(A)*B.  C may be the same array as A or B.
void MATTM3(const double A[3][3], const double B[3][3], double C[3][3]);

// CROSS3: C = A x B.  C must be an array other than A and B.
void CROSS3(const double A[3], const double B[3], double C[3]);

// DOTNRM: DOT = A.B, ANORM = |A|, BNORM = |B|.
void DOTNRM(const double A[3], const double B[3], double& DOT, double& ANORM, double& BNORM);

// VECFRM: C(k) = (V.E_k)/|E_k| for E1, E2 and E3 = E1 x E2 (E1, E2 need be neither
// orthogonal nor of unit length; none of E1, E2, E3 may be zero).
void VECFRM(const double V[3], const double E1[3], const double E2[3], double C[3]);

// ROTAXS: rotation of the frame by ANGLE (radians) about axis IAXIS (1, 2 or 3):
//   R1(a) = [[1,0,0],[0,c,s],[0,-s,c]], R2(a) = [[c,0,-s],[0,1,0],[s,0,c]],
//   R3(a) = [[c,s,0],[-s,c,0],[0,0,1]]  (rows), so R*r gives the coordinates of a
// fixed vector r in the turned frame (ERFA's eraRx/eraRy/eraRz of the identity).
void ROTAXS(int IAXIS, double ANGLE, double R[3][3]);

// RSWUNI: unit vectors radial ER = r/|r|, cross-track EW = (r x v)/|r x v| and
// along-track ES = EW x ER of the state X (position X[0..2], velocity X[3..5]).
void RSWUNI(const double X[6], double ER[3], double ES[3], double EW[3]);

}  // namespace tl
