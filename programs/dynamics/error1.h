// Step-size control of the collocation integrator (error procedure ERROR1).
#pragma once
#include <vector>

#include "collocation.h"

namespace tl {

// ERROR1 measures the local error of a collocation step from the highest-degree
// coefficient of its polynomial and proposes the next step.  One object per
// integration context: it holds the number NV of variational 3-vectors that
// follow the first three equations (they do not enter the error measure) and its
// factorial table.
class Error1 {
 public:
  static constexpr int QMAX = 50;

  // Number of variational 3-vectors after the first three equations; only the
  // first NEQ - 3*NV equations count.  The program sets it before an integration.
  int NV = 0;

  // ERROR1 (ERRPRC interface):
  //   Q, N, NEQ  degree, order, number of equations
  //   TOL        tolerance (for N = 2: of the first derivative, e.g. a velocity)
  //   Y0         not read
  //   COEF       (NEQ, 0:Q) polynomial of the step just made (not changed)
  //   H          step used; ERRCON error constant of the collocation
  //   HNEW  out  proposed step: H (1/E)^(1/(Q-KMAX+1)), E the largest |est|/TOL.
  //              With every highest coefficient zero E is 0 and the proposal is
  //              +infinity (no measurable error); a coefficient that is not a number
  //              gives a proposal that is not a number.  COLLEC bounds both.
  //   DERR  out  (NEQ, N): derivatives of the highest-degree term, scaled to HNEW
  //              (left unscaled when HNEW/H is not finite); rows 1..NEQ-3NV only.
  // Q above 50 writes " *** SR ERROR1: REQUESTED ORDER..." and ends the run (rc 2).
  void operator()(int q, int n, int neq, double tol, const double* y0, const double* coef,
                  double h, double errcon, double& hnew, double* derr);

  // This object as the error procedure of COLLEC (the object must outlive its use).
  ErrPrc procedure();

  // Forgets the factorial table (as before the first call).
  void reset() { fact_.clear(); }

 private:
  std::vector<double> fact_;
};

}  // namespace tl
