// The stored orbit of an arc: see arcorbit.h.
#include "arcorbit.h"

#include "matutil.h"
#include "poleva.h"

namespace tl {

int ArcOrbit::find(double t) const {
  for (std::size_t k = 0; k < intervals.size(); ++k)
    if (intervals[k].start <= t && t <= intervals[k].end) return static_cast<int>(k);
  return -1;
}

void ArcOrbit::evaluate(int k, double t, double* y) const {
  const ArcInterval& iv = intervals[static_cast<std::size_t>(k)];
  POLEVA(2, degree, neq, t - iv.start, iv.step, iv.coef.data(), y);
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
