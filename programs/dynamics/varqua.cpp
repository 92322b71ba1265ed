#include "varqua.h"

#include "gaussleg.h"
#include "matutil.h"
#include "poleva.h"

#include <vector>

namespace tl {

void Varqua::reset() {
  ndimAlloc_ = nqAlloc_ = nqTable_ = -1;
  x_.clear();
  w_.clear();
  minv_.clear();
  g_.clear();
  at_.clear();
}

void Varqua::operator()(int ndim, int nq, const QuadIntegrand& fct, double ta, double tb,
                        const double* z0, double* zint, double& tmid, double& hh, double* cq,
                        int& ier) {
  if (ndim != ndimAlloc_ || nq != nqAlloc_) {
    const long size = static_cast<long>(ndim) * nq;
    g_.assign(size > 0 ? size : 0, 0.0);
    ndimAlloc_ = ndim;
    nqAlloc_ = nq;
  }
  if (nq != nqTable_) {
    if (nq < 1 || nq > MAXNQ) {
      ier = 1;
      return;
    }
    const GaussLegendreRule& rule = gaussLegendre(nq);
    x_ = rule.nodes;
    w_ = rule.weights;
    nqTable_ = nq;
    // M(j,k) = k x_j^(k-1), column-major (row j = node, column k = power).
    minv_.assign(static_cast<std::size_t>(nq) * nq, 0.0);
    for (int j = 0; j < nq; ++j) {
      double pw = 1.0;
      for (int k = 1; k <= nq; ++k) {
        minv_[static_cast<std::size_t>(k - 1) * nq + j] = k * pw;
        pw *= x_[j];
      }
    }
    std::vector<int> l(nq), m(nq);
    double det = 0.0;
    MATINV(minv_.data(), nq, det, l.data(), m.data());
  }
  tmid = (ta + tb) / 2;
  hh = (tb - ta) / 2;
  for (int i = 0; i < ndim; ++i) {
    zint[i] = 0.0;
    cq[i] = 0.0;
  }
  for (int j = 0; j < nq; ++j) {
    double* gj = g_.data() + static_cast<long>(j) * ndim;
    fct(x_[j] * hh + tmid, gj);
    for (int i = 0; i < ndim; ++i) zint[i] += w_[j] * gj[i];
  }
  for (int i = 0; i < ndim; ++i) zint[i] *= hh;
  for (int k = 1; k <= nq; ++k) {
    for (int i = 0; i < ndim; ++i) {
      double sum = 0.0;
      for (int j = 0; j < nq; ++j)
        sum += minv_[static_cast<std::size_t>(j) * nq + (k - 1)] * g_[static_cast<long>(j) * ndim + i];
      cq[static_cast<long>(k) * ndim + i] = hh * sum;
    }
  }
  // Constant term: z(TA) = Z0.  The value at x = -1 is taken with a unit scale, so a
  // sub-interval of zero length gives no 0/0.
  if (static_cast<int>(at_.size()) < ndim) at_.resize(ndim);
  POLEVA(1, nq, ndim, -1.0, 1.0, cq, at_.data());
  for (int i = 0; i < ndim; ++i) cq[i] = z0[i] - at_[i];
}

}  // namespace tl
