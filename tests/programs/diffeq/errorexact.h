// The exact solution of DIFFEQ's ERROR_COLL, computed by the tests independently of the
// program: eps'' = g with eps(0) = eps'(0) = 0, g's power coefficients whole numbers over a
// factorial, in 113-bit arithmetic.
#pragma once
#include <cstddef>
#include <vector>

namespace tltest {

using Q = __float128;

inline Q absq(Q x) { return x < 0 ? -x : x; }

// A polynomial, lowest power first, in 113 bits.
using Poly = std::vector<Q>;

inline Q evaluate(const Poly& p, Q t) {
  Q s = 0;
  for (std::size_t k = p.size(); k-- > 0;) s = s * t + p[k];
  return s;
}
inline Poly derivative(const Poly& p) {
  Poly d;
  for (std::size_t k = 1; k < p.size(); ++k) d.push_back(p[k] * Q(k));
  return d;
}
// The double integral from 0 with value and slope 0 there.
inline Poly integrateTwice(const Poly& g) {
  Poly e(g.size() + 2, Q(0));
  for (std::size_t k = 0; k < g.size(); ++k) e[k + 2] = g[k] / (Q(k + 1) * Q(k + 2));
  return e;
}

// g of ERROR_COLL with T0 and EQ: the product of (t - p) over the EQ - 1 integer points
// p = -T0 .. EQ - 2 - T0, over (EQ - 1)!; with T0 = 0 times (t + EQ) over EQ!.  The
// numerator's coefficients are whole numbers, formed exactly (in 113 bits they are exact
// below 2^113, that is up to EQ = 25 or so).
inline Poly errorG(int t0, int eq) {
  Poly c = {1};
  const int last = eq - 2 - t0;
  std::vector<int> roots;
  for (int p = -t0; p <= last; ++p) roots.push_back(p);
  Q den = 1;
  for (int i = 2; i <= eq - 1; ++i) den *= i;
  if (t0 == 0) {
    roots.push_back(-eq);
    den *= eq;
  }
  for (int r : roots) {
    Poly next(c.size() + 1, Q(0));
    for (std::size_t k = 0; k < c.size(); ++k) {
      next[k + 1] += c[k];
      next[k] -= Q(r) * c[k];
    }
    c.swap(next);
  }
  for (Q& v : c) v /= den;
  return c;
}

}  // namespace tltest
