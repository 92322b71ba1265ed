// The integrated orbit of one arc as the main program stores it: the interval
// polynomials of the collocation integrator, read back by the orbit outputs, the
// pulse mapping and the variational right-hand side of the dynamical parameters.
#pragma once
#include <vector>

namespace tl {

// Orbit of one arc as the integration loop leaves it: per interval the polynomial
// (NEQ x (Q+1) coefficients), the step H the integrator used, the start T (s since
// the arc start) and the usable length L (s); the shadow entries and exits (MJD).
struct ArcOrbit {
  int q = 0, neq = 3;
  double start = 0;  // arc start (MJD)
  std::vector<std::vector<double>> coef;
  std::vector<double> h, t, len;
  std::vector<double> shadowEntry, shadowExit;
  int intervals = 0;  // number of intervals integrated

  // Interval (0-based) of the time TSEC (s since the arc start): the first whose
  // usable span [T, T + L] holds it; -1 when none does.
  int find(double tsec) const;
  // Values and first derivatives Y(2*NEQ) of all equations at TSEC from interval I.
  void evaluate(int i, double tsec, double* y) const;
};

// PHI(6x6, column-major) := the inverse of the matrix whose column e holds the
// partials of position and velocity with respect to orbit parameter e, read from the
// values and derivatives Y(2*NEQ) of an orbit with its six variational vectors.
void inverseTransition(int neq, const double* y, double phi[36]);

}  // namespace tl
