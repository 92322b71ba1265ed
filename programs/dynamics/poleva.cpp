#include "poleva.h"

#include <array>

#include "dynmsg.h"
#include "exitrc.h"
#include "unitnr.h"

namespace tl {

namespace {
const std::array<double, POLEVA_MAXDEG + 1>& factorials() {
  static const std::array<double, POLEVA_MAXDEG + 1> fact = [] {
    std::array<double, POLEVA_MAXDEG + 1> f{};
    f[0] = 1.0;
    for (int i = 1; i <= POLEVA_MAXDEG; ++i) f[i] = f[i - 1] * i;
    return f;
  }();
  return fact;
}
}  // namespace

void POLEVA(int n, int deg, int neq, double t, double h, const double* coef, double* y) {
  // The degree is checked on every call: the tables end at degree 39.
  if (deg + 1 > POLEVA_MAXDEG + 1) {
    writeMessage(UNITNR.LUERR, "(//' MAXIMUM POLYNOMIAL DEGREE Q=',I3,' TOO HIGH'//)", {deg});
    EXITRC(2);
  }
  const auto& fact = factorials();
  double pw[POLEVA_MAXDEG + 1];
  const double tau = t / h;
  pw[0] = 1.0;
  for (int i = 1; i <= deg; ++i) pw[i] = pw[i - 1] * tau;
  double hd = 1.0;  // H^d by repeated multiplication
  for (int d = 0; d < n; ++d) {
    if (d > 0) hd *= h;
    double* yd = y + static_cast<long>(d) * neq;
    if (d > deg) {
      for (int j = 0; j < neq; ++j) yd[j] = 0.0;
      continue;
    }
    for (int j = 0; j < neq; ++j) {
      double sum = 0.0;
      for (int i = deg; i >= d; --i)
        sum += coef[static_cast<long>(i) * neq + j] * (fact[i] / fact[i - d]) * pw[i - d];
      yd[j] = sum / hd;
    }
  }
}

}  // namespace tl
