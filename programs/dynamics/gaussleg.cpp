#include "gaussleg.h"

#include <array>
#include <cmath>

namespace tl {

namespace {

// P_n(x) and P_n'(x) by the three-term recurrence, in extended precision.
void legendre(int n, long double x, long double& p, long double& dp) {
  long double p0 = 1.0L, p1 = x;
  if (n == 0) {
    p = 1.0L;
    dp = 0.0L;
    return;
  }
  for (int k = 2; k <= n; ++k) {
    const long double p2 = ((2 * k - 1) * x * p1 - (k - 1) * p0) / k;
    p0 = p1;
    p1 = p2;
  }
  p = p1;
  dp = n * (x * p1 - p0) / (x * x - 1.0L);
}

GaussLegendreRule makeRule(int n) {
  GaussLegendreRule rule;
  rule.nodes.assign(n, 0.0);
  rule.weights.assign(n, 0.0);
  const long double pi = 3.141592653589793238462643383279502884L;
  // Root i (descending from the largest): start from the Chebyshev-like estimate.
  for (int i = 1; i <= n / 2 + n % 2; ++i) {
    long double x = std::cos(pi * (i - 0.25L) / (n + 0.5L));
    long double p = 0, dp = 0;
    if (n % 2 == 1 && i == n / 2 + 1) {
      x = 0.0L;  // the centre node of an odd rule
    } else {
      for (int it = 0; it < 100; ++it) {
        legendre(n, x, p, dp);
        const long double dx = p / dp;
        x -= dx;
        if (std::fabs(dx) < 1e-19L) break;
      }
    }
    legendre(n, x, p, dp);
    const long double w = 2.0L / ((1.0L - x * x) * dp * dp);
    // Upper half ascending: the largest root goes last.
    rule.nodes[n - i] = static_cast<double>(x);
    rule.weights[n - i] = static_cast<double>(w);
    rule.nodes[i - 1] = -static_cast<double>(x);
    rule.weights[i - 1] = static_cast<double>(w);
  }
  if (n % 2 == 1) rule.nodes[n / 2] = 0.0;
  return rule;
}

}  // namespace

const GaussLegendreRule& gaussLegendre(int n) {
  static const std::array<GaussLegendreRule, GAUSS_LEGENDRE_MAXPOINTS + 1> rules = [] {
    std::array<GaussLegendreRule, GAUSS_LEGENDRE_MAXPOINTS + 1> r;
    for (int k = 1; k <= GAUSS_LEGENDRE_MAXPOINTS; ++k) r[k] = makeRule(k);
    return r;
  }();
  if (n < 1 || n > GAUSS_LEGENDRE_MAXPOINTS) return rules[0];
  return rules[n];
}

}  // namespace tl
