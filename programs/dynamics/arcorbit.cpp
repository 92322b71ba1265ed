// The stored orbit of an arc: see arcorbit.h.
#include "arcorbit.h"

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

}  // namespace tl
