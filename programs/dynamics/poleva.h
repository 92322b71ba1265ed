// Evaluation of interval polynomials (dense output of the collocation integrator).
#pragma once

namespace tl {

// Largest polynomial degree POLEVA evaluates.
constexpr int POLEVA_MAXDEG = 39;

// POLEVA: values and derivatives of an interval polynomial.
//   N     number of derivative orders wanted (0..N-1)
//   DEG   degree of the stored polynomial (0..39)
//   NEQ   number of equations
//   T     time since the start of the interval (outside 0..H: extrapolation)
//   H     step of the interval (normalising length; same unit as T)
//   COEF  (NEQ, 0:DEG) column-major: coefficient of tau^k, tau = T/H
//   Y     out (NEQ, 0:N-1): Y(j,d) = d-th time derivative of equation j
// A degree above 39 writes " MAXIMUM POLYNOMIAL DEGREE Q=..." on LUERR and ends the
// run with return code 2.
void POLEVA(int n, int deg, int neq, double t, double h, const double* coef, double* y);

}  // namespace tl
