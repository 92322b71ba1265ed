// The ten test problems of DIFFEQ, their exact solutions and the special functions
// these need, and the derivatives of Keplerian motion tabulated for problem 10.
#pragma once
#include <functional>
#include <vector>

#include "dqlcol.h"

namespace tl {

// EXASOL: the value of the first solution component at t.
using ExaSol = std::function<double(double t)>;

// BESSJN(n, x): Bessel function J_n(x), any real x.  The power series (terms with
// n+k <= 39) where it holds to the rounding: small arguments, away from the zeros;
// elsewhere std::cyl_bessel_j.  Negative n: J_-n = (-1)^n J_n.
double BESSJN(int n, double x);

// KEPDER(N, e, E, R): position (x, y) of a Keplerian orbit (semi-major axis 1, mean
// motion 1, x towards the pericentre) at eccentric anomaly E and eccentricity e, and
// its derivatives of order 1..N with respect to mean anomaly: R(2, 0:N) column-major.
void KEPDER(int n, double e, double ea, double* r);

// One test problem as the main program passes it to DQLCOL: the order Q and the
// dimension D of the equation, its interval, Q conditions, the coefficient routine,
// the exact solution and the end of the comparison interval.  The routines reach
// the problem's parameters through the object (captured), not through globals.
struct TestProblem {
  int type = 0;
  int q = 0, d = 0;
  double tleft = 0, tright = 0;
  double compareEnd = 0;      // end of the comparison interval
  std::vector<double> tcond;  // TCOND(Q)
  std::vector<int> kcond;     // KCOND(Q)
  std::vector<double> ycond;  // YCOND(D, Q)
  DqlFct coefficients;
  // The coefficient routine in 113-bit arithmetic, by which DQLSPR checks the solution
  // (ERROR_COLL only: the other problems leave it empty).
  DqlFctQ coefficientsQ;
  ExaSol exact;
};

// Parameters of the problems, as the options give them.
struct ProblemOptions {
  int type = 0;
  double tleft = 0, tright = 0;
  int besselPointer = 0;   // n of problem 3 (0 for problem 6)
  int legendreDegree = 0;  // n of problem 5
  int errorT0 = 0, errorQ = 0;  // problem 10
};

// Legendre polynomial P_n: degree 7 from its power series, other degrees from the
// roots (degrees above the root table of 30 from the three-term recurrence).
class Legendre {
 public:
  explicit Legendre(int n);
  double operator()(double t) const;  // LEGVAL
 private:
  int n_;
  std::vector<double> roots_;
  double norm_ = 1.0;
};

// The exact solution of ERROR_COLL with T0 and EQ (ERROR_T0, ERROR_Q; Q = 2):
//   eps(t) = int_0^t (t - s) g(s) ds,  eps(0) = eps'(0) = 0,
// with g of setupProblem: omega(t) / (EQ - 1)!, times (1 + t/EQ) when T0 = 0, omega the
// product of (t - p) over the EQ - 1 integer points p of [-T0, EQ - 2 - T0].  g's power
// coefficients (whole numbers over (EQ - 1)!) and their double integral are formed and
// summed by Horner's scheme in 113-bit arithmetic: eps(t) to about 1e-12 of its largest
// value on the comparison interval, T0 and EQ up to 40.
class ErrorFunction {
 public:
  ErrorFunction(int t0, int eq);
  double operator()(double t) const;
  // eps'(t).
  double derivative(double t) const;
 private:
  std::vector<Quad> coef_;  // eps(t) = sum_k coef_[k] t^k
};

// Sets up problem TYPE (1..10); the constant c of problem 1 is -1.  A type outside
// 1..10 gives type 0 (nothing to compute).  Problem 3 with a negative order writes
// a message and ends the run with return code 2.
TestProblem setupProblem(const ProblemOptions& options);

}  // namespace tl
