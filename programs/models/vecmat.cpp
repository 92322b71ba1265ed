// Vector and matrix utilities.
#include "vecmat.h"

#include <cmath>
#include <cstring>

#include "exitrc.h"
#include "msgfield.h"
#include "unitnr.h"
#include "units.h"

namespace tl {

void MATV3(const double V[3], const double R[3][3], double W[3]) {
  // The result is built in buf and copied at the end, so W may be the same array as V.
  double buf[3];
  for (int i = 0; i < 3; ++i) buf[i] = R[i][0] * V[0] + R[i][1] * V[1] + R[i][2] * V[2];
  std::memcpy(W, buf, sizeof buf);
}

void MATTV3(const double V[3], const double R[3][3], double W[3]) {
  double buf[3];
  for (int i = 0; i < 3; ++i) buf[i] = R[0][i] * V[0] + R[1][i] * V[1] + R[2][i] * V[2];
  std::memcpy(W, buf, sizeof buf);
}

void MATM3(const double A[3][3], const double B[3][3], double C[3][3]) {
  // Computing into buf keeps an element of A or B from being overwritten while it is still needed
  // when C aliases one of them.
  double buf[3][3];
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) buf[i][k] = A[i][0] * B[0][k] + A[i][1] * B[1][k] + A[i][2] * B[2][k];
  std::memcpy(C, buf, sizeof buf);
}

void MATTM3(const double A[3][3], const double B[3][3], double C[3][3]) {
  double buf[3][3];
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) buf[i][k] = A[0][i] * B[0][k] + A[1][i] * B[1][k] + A[2][i] * B[2][k];
  std::memcpy(C, buf, sizeof buf);
}

void CROSS3(const double A[3], const double B[3], double C[3]) {
  C[0] = A[1] * B[2] - A[2] * B[1];
  C[1] = A[2] * B[0] - A[0] * B[2];
  C[2] = A[0] * B[1] - A[1] * B[0];
}

void DOTNRM(const double A[3], const double B[3], double& DOT, double& ANORM, double& BNORM) {
  DOT = dot(A, B);
  ANORM = norm(A);
  BNORM = norm(B);
}

namespace {
[[noreturn]] void domainError(const std::string& line) {
  const int lu = UNITNR.LUERR;
  writeLine(lu, "");
  writeLine(lu, line);
  writeLine(lu, "");
  EXITRC(2);
}
}  // namespace

void VECFRM(const double V[3], const double E1[3], const double E2[3], double C[3]) {
  double e3[3];
  // If E1 and E2 are parallel, e3 is zero and its norm stops the run on the third pass.
  CROSS3(E1, E2, e3);
  const double* axes[3] = {E1, E2, e3};
  double out[3];
  for (int k = 0; k < 3; ++k) {
    double dot, vn, en;
    DOTNRM(V, axes[k], dot, vn, en);
    if (en == 0.0) domainError(" *** SR VECFRM: ZERO OR PARALLEL FRAME VECTORS");
    // Example: V = (2,0,0) and E1 = (3,0,0) give C[0] = 6/3 = 2, the component along the unit
    // axis.
    out[k] = dot / en;
  }
  std::memcpy(C, out, sizeof out);
}

void ROTAXS(int IAXIS, double ANGLE, double R[3][3]) {
  if (IAXIS < 1 || IAXIS > 3)
    domainError(" *** SR ROTAXS: INVALID ROTATION AXIS:" + models::intField(IAXIS, 4));
  const double c = std::cos(ANGLE), s = std::sin(ANGLE);
  // The cyclic sign pattern is filled for all axes, and then the row and column of IAXIS are
  // cleared. For IAXIS = 3, this leaves [[c,s,0],[-s,c,0],[0,0,1]].
  R[0][0] = c; R[1][1] = c; R[2][2] = c;
  R[0][1] = s; R[1][2] = s; R[2][0] = s;
  R[1][0] = -s; R[2][1] = -s; R[0][2] = -s;
  const int a = IAXIS - 1;
  for (int k = 0; k < 3; ++k) {
    R[a][k] = 0.0;
    R[k][a] = 0.0;
  }
  R[a][a] = 1.0;
}

void RSWUNI(const double X[6], double ER[3], double ES[3], double EW[3]) {
  const double r = norm(X);
  double w[3];
  // w = r x v is zero when v is zero or parallel to r, so it is checked before dividing.
  CROSS3(X, X + 3, w);
  const double wn = norm(w);
  if (r == 0.0 || wn == 0.0) domainError(" *** SR RSWUNI: POSITION ZERO OR PARALLEL TO VELOCITY");
  double er[3], ew[3];
  for (int i = 0; i < 3; ++i) {
    er[i] = X[i] / r;
    ew[i] = w[i] / wn;
  }
  double es[3];
  // EW is perpendicular to ER, so ES is already a unit vector and completes a right-handed triad.
  CROSS3(ew, er, es);
  for (int i = 0; i < 3; ++i) {
    ER[i] = er[i];
    EW[i] = ew[i];
    ES[i] = es[i];
  }
}

}  // namespace tl
