// The stored orbit of an arc: see arcorbit.h.
#include "arcorbit.h"

#include "matutil.h"
#include "poleva.h"

namespace tl {

int ArcOrbit::find(double tsec) const {
  for (std::size_t i = 0; i < t.size(); ++i)
    if (t[i] <= tsec && tsec <= t[i] + len[i]) return static_cast<int>(i);
  return -1;
}

void ArcOrbit::evaluate(int i, double tsec, double* y) const {
  const std::size_t k = static_cast<std::size_t>(i);
  POLEVA(2, q, neq, tsec - t[k], h[k], coef[k].data(), y);
}

void inverseTransition(int neq, const double* y, double phi[36]) {
  for (int c = 1; c <= 6; ++c)
    for (int i = 0; i < 3; ++i) {
      phi[(c - 1) * 6 + i] = y[3 * c + i];
      phi[(c - 1) * 6 + 3 + i] = y[neq + 3 * c + i];
    }
  double det = 0;
  int l[6], m[6];
  MATINV(phi, 6, det, l, m);
}

}  // namespace tl
