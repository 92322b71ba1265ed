// The integrated orbit of one arc as the main program stores it: the interval
// polynomials of the collocation integrator with their start, end and step, read back
// by the pulse mapping, the variational right-hand side of the dynamical parameters
// and the orbit outputs.
#pragma once
#include <vector>

namespace tl {

struct ArcInterval {
  double start = 0;           // seconds since the arc epoch
  double end = 0;             // seconds since the arc epoch
  double step = 0;            // normalising step H of the polynomial (s)
  std::vector<double> coef;   // COEF(NEQ, 0:degree), column-major
};

struct ArcOrbit {
  double epoch = 0;  // arc start epoch (MJD, GPS time)
  int degree = 0;    // collocation degree of the polynomials
  int neq = 21;      // equations: 3 the orbit alone, 21 with the six variational vectors
  std::vector<ArcInterval> intervals;

  // First interval (0-based) with start <= T <= end, T in seconds since the epoch;
  // -1 when T lies in none.
  int find(double t) const;
  // Values and first derivatives Y(2*NEQ) of all equations at T (seconds since the
  // epoch) from interval K.
  void evaluate(int k, double t, double* y) const;
};

// PHI(6x6, column-major) := the inverse of the matrix whose column e holds the
// partials of position and velocity with respect to orbit parameter e, read from the
// values and derivatives Y(2*NEQ) of an orbit with its six variational vectors.
void inverseTransition(int neq, const double* y, double phi[36]);

}  // namespace tl
