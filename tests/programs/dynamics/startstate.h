// Start state of an arc integration with the six variational vectors: used by the
// tests that integrate an arc and by the LOWDYN arc benchmark.
#pragma once
#include <vector>

#include "constants.h"
#include "elements.h"

namespace arctest {

// Y0 (2 NEQ values) := position and velocity X0 (m, m/s) and, with NEQ 21, the
// partials of position and velocity with respect to the osculating elements of X0 at
// time 0 (RVPDER); A := the semi-major axis (m).
inline std::vector<double> startState(int neq, const double x0[6], double& a) {
  std::vector<double> y0(2 * static_cast<std::size_t>(neq), 0.0);
  double e, inc, node, per, tper;
  tl::XYZELE(tl::CONSTS.GM, 0.0, x0, x0 + 3, a, e, inc, node, per, tper);
  for (int i = 0; i < 3; ++i) {
    y0[i] = x0[i];
    y0[neq + i] = x0[3 + i];
  }
  if (neq == 21) {
    double drde[3][6], dvde[3][6];
    tl::rvpderCache().reset();
    tl::RVPDER(0, 1, tl::CONSTS.GM, 0.0, 0.0, a, e, inc, node, per, tper, drde, dvde);
    for (int k = 1; k <= 6; ++k)
      for (int c = 0; c < 3; ++c) {
        y0[3 * k + c] = drde[c][k - 1];
        y0[21 + 3 * k + c] = dvde[c][k - 1];
      }
  }
  return y0;
}

}  // namespace arctest
