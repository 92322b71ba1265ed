#include "error1.h"

#include <cmath>

#include "dynmsg.h"
#include "exitrc.h"
#include "unitnr.h"

namespace tl {

void Error1::operator()(int q, int n, int neq, double tol, const double* /*y0*/,
                        const double* coef, double h, double errcon, double& hnew, double* derr) {
  // Checked on every call: the factorial table ends at QMAX.
  if (q > QMAX) {
    writeMessage(UNITNR.LUERR,
                 "(//' *** SR ERROR1: REQUESTED ORDER',I3,' EXCEEDS MAX. ORDER QMAX',I3//)",
                 {q, QMAX});
    EXITRC(2);
  }
  if (fact_.empty()) {
    fact_.assign(QMAX + 1, 1.0);
    for (int i = 1; i <= QMAX; ++i) fact_[i] = fact_[i - 1] * i;
  }
  const int nerr = neq - 3 * NV;
  double hq = 1.0;  // H^Q
  for (int i = 0; i < q; ++i) hq *= h;
  double hs = 1.0;  // (H/(Q-2))^(Q-1), H/(Q-2) the grid spacing for N = 2
  if (q > 2)
    for (int i = 0; i < q - 1; ++i) hs *= h / (q - 2);

  double e = 0.0;
  int kmax = 0;
  bool nan = false;
  for (int i = 1; i <= n; ++i) {
    double hi = 1.0;  // H^(i-1)
    for (int k = 1; k < i; ++k) hi *= h;
    for (int j = 0; j < nerr; ++j) {
      const double cq = coef[static_cast<long>(q) * neq + j];
      derr[static_cast<long>(i - 1) * neq + j] = fact_[q] / fact_[q - i + 1] * cq / hi;
      // The grid spacing H/(Q-2) needs Q > 2; below that no estimate is made.
      const double est = q > 2 ? errcon * cq * fact_[q] / hq * hs : 0.0;
      if (i == n) {
        if (std::isnan(est)) nan = true;
        if (std::fabs(est) / tol > e) {
          e = std::fabs(est) / tol;
          kmax = i;
        }
      }
    }
  }
  hnew = nan ? std::nan("") : h * std::pow(1.0 / e, 1.0 / (q - kmax + 1));
  const double r = hnew / h;
  if (!std::isfinite(r)) return;
  for (int i = 1; i <= n; ++i) {
    double ri = 1.0;  // r^(i-1)
    for (int k = 1; k < i; ++k) ri *= r;
    for (int j = 0; j < nerr; ++j) derr[static_cast<long>(i - 1) * neq + j] *= ri;
  }
}

ErrPrc Error1::procedure() {
  return [this](int q, int n, int neq, double tol, const double* y0, const double* coef, double h,
                double errcon, double& hnew, double* derr) {
    (*this)(q, n, neq, tol, y0, coef, h, errcon, hnew, derr);
  };
}

}  // namespace tl
