// Collocation solver of DIFFEQ: a linear system of D ordinary differential
// equations of order Q,
//   y^(Q)(t) = sum_{l<Q} A_l(t) y^(l)(t) + f(t),
// on [TLEFT, TRIGHT] by one polynomial of degree N per component, fixed by Q
// conditions and by the equation at N-Q+1 collocation epochs.
#pragma once
#include <vector>
#include <functional>

namespace tl {

constexpr int DQLCOL_MAXN = 40;  // largest degree
constexpr int DQLCOL_MAXD = 20;  // largest dimension

// DQLFCT(D, Q, T, WCOE, FVEC): coefficients at epoch T.  WCOE(D, D, Q+1) column-major:
// WCOE(j, m, l+1) (at [(j-1) + D(m-1) + D*D*l]) is the coefficient of the l-th
// derivative of component m in equation j, l = 0..Q-1; FVEC(D) the known term.
using DqlFct = std::function<void(int d, int q, double t, double* wcoe, double* fvec)>;

// 113-bit floating point (GCC's __float128): the arithmetic in which a solution of
// DQLCOL is checked (DQLSPR).
using Quad = __float128;

// The coefficient routine of an equation in 113-bit arithmetic: DqlFct's arguments and
// layout, the coefficients computed at that precision at the epoch T.
using DqlFctQ = std::function<void(int d, int q, Quad t, Quad* wcoe, Quad* fvec)>;

// FACTRL: n! as a double (1 for n <= 1).
double FACTRL(int n);

// MATVEC: X(i) = sum_j A(i,j) B(j) for the N x N matrix A (column-major), summed
// from j = N down to 1.
void MATVEC(int n, const double* a, const double* b, double* x);

// SETTIM(METHOD, NPT, TAU): NPT normalised collocation epochs in [-1, 1], ascending:
// 1 equidistant (both ends included), 2 Chebyshev zeros, 3 Legendre roots (NPT <= 30).
// NPT = 1 gives the midpoint 0 whatever METHOD is; NPT <= 0 gives none.
// Legendre with NPT > 30: message and return code 2.  Another METHOD: message
// " SR SETTIM: ILLEGAL METHOD =..." and the run stops (exit status 0).
void SETTIM(int method, int npt, double* tau);

// SETTIMQ(METHOD, NPT, TAU): SETTIM's epochs computed in 113-bit arithmetic, not
// SETTIM's double values widened: equidistant ones from their formula, Chebyshev zeros
// and Legendre roots by Newton's method on the polynomial's three-term recurrence,
// started from SETTIM's values (the Legendre roots of the upper half, mirrored).  The
// same cases and messages as SETTIM (METHOD 1 to 3 only, NPT <= 30 for Legendre).
void SETTIMQ(int method, int npt, Quad* tau);

// REFINE(N, A, AINV, B, X): improves the solution X(N) of A X = B, first found as
// AINV B, by residual correction: R = B - A X (formed in twice the working precision),
// X += AINV R, kept only when the residual of the corrected X is smaller, repeated
// while it falls, at most REFINE_MAXSTEPS times.
// A (N x N, column-major) is the system, AINV its inverse as MATINV returns it.
// The explicit inverse of an ill-conditioned system (the powers of tau at high
// degree) applied to a right-hand side with many non-zero elements loses about
// cond(A) times the rounding; the correction recovers it while cond(A) * rounding < 1.
// What it cannot recover is the rounding of A's own elements.
constexpr int REFINE_MAXSTEPS = 10;
void REFINE(int n, const double* a, const double* ainv, const double* b, double* x);

// DQLCOL(FCT, TLEFT, TRIGHT, METHOD, Q, D, N, TCOND, KCOND, YCOND, AMAT, BVEC,
//        WCOE, FVEC, TMID, H, COEF)
//   TCOND(Q) epochs, KCOND(Q) derivative orders, YCOND(D, Q) values of the conditions:
//   d^k y_j/dt^k (TCOND(i)) = YCOND(j, i), k = KCOND(i), for every component j.
//   AMAT(NUNK, NUNK), BVEC(NUNK) work arrays, NUNK = D(N+1); WCOE(D, D, Q+1), FVEC(D).
//   out: TMID = (TLEFT+TRIGHT)/2, H = (TRIGHT-TLEFT)/2, COEF(D, 0:N) with
//   y_m(t) = sum_n COEF(m, n) tau^n, tau = (t - TMID)/H.
//   The system is inverted by MATINV; its solution MATVEC(AMAT, BVEC) is refined by
//   REFINE against the assembled system.
// N > 40 or D > 20: message on LUOUT and the run stops (exit status 0).
// N < Q-1 (fewer unknowns than conditions), a negative derivative order in a
// condition, an interval of length zero and a singular collocation system:
// message on LUERR and return code 2.
void DQLCOL(const DqlFct& fct, double tleft, double tright, int method, int q, int d, int n,
            const double* tcond, const int* kcond, const double* ycond, double* amat, double* bvec,
            double* wcoe, double* fvec, double& tmid, double& h, double* coef);

// DQLSPR: how far the solution COEF (D, 0:N) of DQLCOL with the same arguments can be
// trusted.  The system is formed and solved again wholly in 113-bit arithmetic: its
// epochs (SETTIMQ), the equation's coefficients at them (FCTQ, the 113-bit twin of the
// coefficient routine DQLCOL was given), its elements and its solution.  The double
// system carries the rounding of its epochs, of the coefficients at them and of its
// elements, which the conditioning of the system amplifies in the solution (conditions
// far outside the interval, a high degree); the 113-bit one carries the same
// amplification of a rounding 2^60 times smaller.  Returned is the largest difference
// |p(tau) - p113(tau)| of the two polynomials of the first component at the arguments
// TAU (normalised time); LARGEST receives the largest |p113(tau)|.  HUGE_VAL when a
// value is not finite or the 113-bit system is singular.
double DQLSPR(const DqlFctQ& fctq, double tleft, double tright, int method, int q, int d, int n, const double* tcond,
              const int* kcond, const double* ycond, const double* coef, const std::vector<double>& tau,
              double& largest);

// YPOL(NDER, Q, NEQ, H, FACT, T, COEF, OUT): derivatives of order 0..min(NDER, Q) of
// sum_{i=0..Q} COEF(j, i) (T/H)^i for j = 1..NEQ; FACT(0:Q) receives the factorials;
// OUT(NEQ, 0:min(NDER, Q)).  Q > 40: message and return code 2.
void YPOL(int nder, int q, int neq, double h, double* fact, double t, const double* coef,
          double* out);

}  // namespace tl
