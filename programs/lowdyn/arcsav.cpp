// Dynamical-parameter partials at an epoch ARCSAV: see arcsav.h.
#include "arcsav.h"

#include "poleva.h"

#include <algorithm>

namespace tl {

Arcsav& arcsav() {
  static Arcsav a;
  return a;
}

void Arcsav::operator()(int ndyn, int iarc, double t, double ta, double tb, int nq, double hh, double torg,
                        const double* cq, int nshad, const double* shad, const std::vector<ParDesc>& pardsc,
                        double* dedp, const double* start) {
  const int n = 6 * ndyn;
  // 1. Passes of the interval, clipped to it, with the polynomial at their ends: again
  //    whenever the interval, its polynomial or the passes change (a new iteration of
  //    an arc that has one interval starts at the same epoch with a new polynomial).
  const std::size_t ncq = static_cast<std::size_t>(n) * static_cast<std::size_t>(nq + 1);
  const std::size_t nsh = 2 * static_cast<std::size_t>(std::max(nshad, 0));
  if (!prepared_ || ta != start_ || tb != end_ || iarc != arc_ || nq != nq_ || hh != hh_ || torg != torg_ ||
      cq_.size() != ncq || !std::equal(cq_.begin(), cq_.end(), cq) || shad_.size() != nsh ||
      !std::equal(shad_.begin(), shad_.end(), shad)) {
    prepared_ = true;
    start_ = ta;
    end_ = tb;
    arc_ = iarc;
    nq_ = nq;
    hh_ = hh;
    torg_ = torg;
    cq_.assign(cq, cq + ncq);
    shad_.assign(shad, shad + nsh);
    entry_.clear();
    exit_.clear();
    atEntry_.clear();
    atExit_.clear();
    for (int k = 0; k < nshad; ++k) {
      double a = shad[2 * k], b = shad[2 * k + 1];
      if (!(b > ta && a <= tb)) continue;
      if (a < ta) a = ta;
      if (b > tb) b = tb;
      entry_.push_back(a);
      exit_.push_back(b);
      std::vector<double> va(static_cast<std::size_t>(n)), vb(static_cast<std::size_t>(n));
      if (start && a == ta) {
        va.assign(start, start + n);
      } else {
        POLEVA(1, nq, n, a - torg, hh, cq, va.data());
      }
      POLEVA(1, nq, n, b - torg, hh, cq, vb.data());
      atEntry_.push_back(std::move(va));
      atExit_.push_back(std::move(vb));
    }
  }
  // 2. The polynomial at T.
  POLEVA(1, nq, n, t - torg, hh, cq, dedp);
  // 3. Radiation-type parameters: the shadow passes taken out.  Inside a pass the
  //    values stay those at its entry (at the entry itself too), less what the
  //    earlier passes took out.
  for (int j = 0; j < ndyn; ++j) {
    const ParDesc& d = pardsc[static_cast<std::size_t>(6 + j)];
    const bool radiation = d[0] == 3 && ((d[3] >= 7 && d[3] <= 15 && d[6] == 2) || d[3] == 19);
    if (!radiation) continue;
    for (int e = 0; e < 6; ++e) {
      const std::size_t i = static_cast<std::size_t>(6 * j + e);
      double removed = 0;
      for (std::size_t k = 0; k < entry_.size(); ++k) {
        if (exit_[k] <= t) {
          removed += atExit_[k][i] - atEntry_[k][i];
          dedp[i] -= atExit_[k][i] - atEntry_[k][i];
        } else if (entry_[k] <= t) {
          dedp[i] = atEntry_[k][i] - removed;
        }
      }
    }
  }
}

}  // namespace tl
