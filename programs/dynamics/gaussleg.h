// Gauss-Legendre rules on [-1, 1] for 1 to 30 points: nodes (the roots of the
// Legendre polynomial P_n) and weights, to double precision.
#pragma once
#include <vector>

namespace tl {

constexpr int GAUSS_LEGENDRE_MAXPOINTS = 30;

struct GaussLegendreRule {
  std::vector<double> nodes;    // ascending; x_j = -x_{n+1-j}, the centre 0 for odd n
  std::vector<double> weights;  // w_j = w_{n+1-j}
};

// The rule of N points, 1 <= N <= 30 (an empty rule otherwise).  The non-negative
// half of the nodes is computed once, in extended precision, by Newton iteration
// on P_n; the negative half is its mirror image.
const GaussLegendreRule& gaussLegendre(int n);

}  // namespace tl
