// Collocation integrator for systems of ordinary differential equations of order N,
//   y^(N) = f(t, y, y', ..., y^(N-1)),
// one interval [T0, T0+H] at a time.  Over an interval every component is one
// polynomial of degree Q in tau = (t - T0)/H that takes the initial values and
// derivatives at T0 and satisfies the equation at Q-N+1 equally spaced points.
// The polynomial (COEF, with T0 and H) is the result; POLEVA evaluates it.
//
// Array layouts (column-major, first index fastest):
//   state Y(NEQ, 0:N-1): values, then first derivatives, ...
//   right-hand side F(NEQ): the N-th derivatives
//   polynomial COEF(NEQ, 0:Q): coefficient of tau^k of equation j at [k*NEQ + j]
//
// The integrator keeps saved state between calls (tables built on the first call,
// the start epoch of the polynomial held in the caller's COEF, the step of that
// polynomial for COLLEC).  That state lives in one CollocationIntegrator object per
// integration context; a program that integrates one thing at a time holds one.
#pragma once
#include <cmath>
#include <functional>
#include <vector>

namespace tl {

// DEQRHS: F(NEQ) := the N-th derivatives at epoch T for the state Y(NEQ, 0:N-1).
// A program's context reaches its right-hand side through the callable.
using DeqRhs = std::function<void(double t, const double* y, double* f)>;

// ERRPRC: error procedure called by COLLEC after each try (ERROR1, error1.h):
// (Q, N, NEQ, TOL, Y0, COEF, H, ERRCON, HNEW out, DERR(NEQ, N) out).
using ErrPrc = std::function<void(int q, int n, int neq, double tol, const double* y0,
                                  const double* coef, double h, double errcon, double& hnew,
                                  double* derr)>;

// Series table A(K,J), 1 <= K <= J <= 15: the coefficient of x^J in (ln(1+x))^K / K!,
// i.e. the signed Stirling number of the first kind s(J,K) divided by J!; zero
// elsewhere.  With equally spaced values f_k, the coefficient of (t-t0)^K of the
// interpolating polynomial is h^-K * sum_{J=K..m} A(K,J) * Delta^J f_0.
// Difference orders up to 15 cover the largest degree the integrator accepts (N+15).
constexpr int STIRLING_MAXORDER = 15;
double stirlingSeries(int k, int j);

// Error constant of a collocation with p = Q - N grid intervals:
// sum_{K=1..p} A(K,p) p^(K+1)/(K+1), the integral over [0, p] of the binomial
// coefficient C(s, p).  0 for p = 0.
double collocationErrorConstant(int p);

class CollocationIntegrator {
 public:
  static constexpr int DIMLOC = 500;  // largest number of equations
  static constexpr int QLOC = 50;     // largest degree of the local tables
  static constexpr int MAXPASS = 20;  // passes per step
  static constexpr int MAXTRY = 5;    // tries of COLLEC per step

  // RMAX: upper bound of the ratio HNEW/H at which COLLEC accepts a step
  // (2 in LOWDYN, 1.2 in FITKEP and NBODIX); the lower bound is 0.5.
  explicit CollocationIntegrator(double rmax = 2.0) : rmax_(rmax) {}

  double rmax() const { return rmax_; }
  // The largest step COLLEC proposes (HNEW; HUGE_VAL, the default: no bound besides
  // the tolerance).  A caller whose tolerance lets the steps grow beyond what keeps its
  // solution sets it; the first step H is the caller's to keep below it.
  void setMaxStep(double hmax) { maxStep_ = hmax; }

  // COLLON: one step of the initial-value problem.
  //   FCT     right-hand side
  //   N       order of the equations
  //   Q       in/out degree (corrected on the first call)
  //   INCR    in/out degree increase per pass while starting (corrected on the first call)
  //   ITER    further passes at full degree (ITER+1 in all)
  //   NEQ     number of equations
  //   H       step;  RESERVED not read
  //   T0      start of the interval;  Y0 (NEQ, 0:N-1) values and derivatives at T0
  //   HOLD    in/out step of the polynomial now in COEF (0 = none); set to H
  //   COEF    in/out (NEQ, 0:Q): previous polynomial (used when HOLD != 0) / this one
  //   ERRCON  out, written on the first call only: the error constant
  //   IER     out, written only when a first-call check corrects an argument:
  //           3 Q > N+15 (Q := N+15), 2 Q < N (Q := N), 1 INCR outside 1..N or Q > 50
  // More than 500 equations: message and the run ends with return code 2.  So does
  // an initial state or a polynomial that is not finite (" *** SR COLLON: INITIAL
  // STATE NOT FINITE AT T0=..." or "... SOLUTION NOT FINITE ..."), which no further
  // step could mend.
  void COLLON(const DeqRhs& fct, int n, int& q, int& incr, int iter, int neq, double h,
              double reserved, double t0, const double* y0, double& hold, double* coef,
              double& errcon, int& ier);

  // COLLEC: one step with step control.  INIT = 1 discards any previous polynomial.
  //   H     in: step to try; out: the step with which COEF was computed
  //   TOL   tolerance handed to ERRPRC;  HNEW out: step proposed for the next interval
  //   DERR  (NEQ, N) out, handed to ERRPRC
  // A try is accepted when 0.5 <= HNEW/H <= RMAX, else retried from the initial
  // values with H := HNEW, at most five tries (then a message and a normal return).
  // A proposal whose ratio is not a finite positive number is bounded: +infinity (no
  // measurable error) becomes RMAX*H and is accepted; zero, negative or not a number
  // (a polynomial that is not finite) counts as rejected and becomes 0.5*H.  When the
  // last try still gives a polynomial that is not finite, or the initial values are
  // not finite, the run ends with a message naming the epoch T0 (return code 2).
  void COLLEC(const DeqRhs& fct, const ErrPrc& errprc, int n, int& q, int& incr, int init,
              int iter, int neq, double& h, double t0, const double* y0, double tol, double* coef,
              double& hnew, double* derr, int& ier);

  // COLLOR: one interval of the boundary-value problem of a second-order system.
  //   TB(2) epochs of the boundaries;  YB (NEQ, 2) values at TB(1) and TB(2)
  //   HOLD  in/out as for COLLON (0 for a new problem)
  //   T0 out TB(1);  H out TB(2) - TB(1)
  //   Y0 out (NEQ, 0:N-1): values at TB(1) and the first derivative solved for
  //   COEF out (NEQ, 0:Q)
  // Boundary values or a solution that are not finite end the run (message naming
  // T0, return code 2).
  void COLLOR(const DeqRhs& fct, int n, int& q, int& incr, int iter, int neq, const double* tb,
              const double* yb, double& hold, double& t0, double& h, double* y0, double* coef,
              int& ier);

  // Back to the state before the first call (tables, saved epochs and steps).
  void reset();

  // Counts of the last call (for tests and benchmarks): collocation passes made,
  // right-hand side evaluations, and tries of COLLEC.
  int lastPasses() const { return passes_; }
  long lastRhsCalls() const { return rhsCalls_; }
  int lastTries() const { return tries_; }
  // True when the last COLLEC call missed the tolerance in all its tries.
  bool lastFailed() const { return failed_; }
  // Right-hand side evaluations since construction or reset.
  long totalRhsCalls() const { return totalRhsCalls_; }

 private:
  // Saved state of one routine (COLLON or COLLOR): first-call tables and the start
  // epoch of the polynomial held in the caller's COEF.
  struct RoutineState {
    bool first = true;
    std::vector<double> fact;  // 0!..Q!
    double tprev = 0.0;
  };
  void firstCall(const char* name, RoutineState& st, int n, int& q, int& incr, int& ier);
  void checkDimension(const char* name, int neq);
  // X(N) not all finite: message naming routine NAME, WHAT and the epoch T0 on
  // LUERR, and the run ends with return code 2.
  void checkFinite(const char* name, const char* what, const double* x, long n, double t0);
  void extendFactorials(RoutineState& st, int q);
  void prepareWork(int n, int q, int neq);
  void evalRhs(const DeqRhs& fct, double t, const double* y, double* f);
  void taylorStart(int n, int neq, double h, const double* y0, const double* f0, double* coef,
                   const std::vector<double>& fact);
  int startInterval(const DeqRhs& fct, RoutineState& st, int n, int q, int neq, double t0,
                    double h, const double* y0, double* f, double* coef, double& hold);
  void differences(int neq, int m);
  void highCoefficients(int n, int neq, int m, double h, double hgrid,
                        const std::vector<double>& fact, double* coef);

  double rmax_;
  double maxStep_ = HUGE_VAL;
  RoutineState collon_, collor_;
  double errcon_ = 0.0;      // COLLON's error constant (first call)
  double collecHold_ = 0.0;  // COLLEC: step of the polynomial in COEF, 0 = none
  std::vector<double> f_;    // right-hand side table (NEQ, 0:Q-N+1)
  std::vector<double> yk_;   // state at a collocation point (NEQ, 0:N-1)
  bool trial_ = false;       // COLLON runs as a try of COLLEC
  int passes_ = 0, tries_ = 0;
  bool failed_ = false;
  long rhsCalls_ = 0, totalRhsCalls_ = 0;
};

}  // namespace tl
