// Variational equations by Gauss-Legendre quadrature: integrates z' = g(t) over one
// sub-interval [TA, TB], giving the definite integral and a polynomial of degree NQ
// that represents z over the sub-interval.
#pragma once
#include <functional>
#include <vector>

namespace tl {

// Integrand: G(NDIM) := g(T).
using QuadIntegrand = std::function<void(double t, double* g)>;

// One object per integration context: it keeps the rule of the last NQ, the
// inverse derivative matrix and the work array between calls.
class Varqua {
 public:
  static constexpr int MAXNQ = 30;

  // VARQUA(NDIM, NQ, FCT, TA, TB, Z0, ZINT, TMID, HH, CQ, IER):
  //   NDIM components, NQ quadrature points (1..30), FCT the integrand,
  //   TA, TB ends of the sub-interval (TB < TA allowed), Z0(NDIM) values at TA;
  //   out: ZINT(NDIM) integral of g from TA to TB by the Gauss rule,
  //        TMID = (TA+TB)/2, HH = (TB-TA)/2,
  //        CQ(NDIM, 0:NQ): z(t) = sum_k CQ(i,k) x^k, x = (t - TMID)/HH, with z(TA) = Z0
  //        (POLEVA evaluates it with T = t - TMID and H = HH);
  //   IER := 1 when NQ is outside 1..30 (nothing else is computed or changed).
  void operator()(int ndim, int nq, const QuadIntegrand& fct, double ta, double tb,
                  const double* z0, double* zint, double& tmid, double& hh, double* cq, int& ier);

  void reset();

 private:
  int ndimAlloc_ = -1, nqAlloc_ = -1;  // sizes of the last allocation
  int nqTable_ = -1;                   // NQ of the last table set-up
  std::vector<double> x_, w_;          // nodes and weights
  std::vector<double> minv_;           // inverse of M(j,k) = k x_j^(k-1), (NQ, NQ)
  std::vector<double> g_;              // integrand at the nodes (NDIM, NQ)
  std::vector<double> at_;             // polynomial value at TA
};

}  // namespace tl
