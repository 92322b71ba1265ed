#include "poleva.h"

#include <array>

#include "dynmsg.h"
#include "exitrc.h"
#include "unitnr.h"

namespace tl {

namespace {
// i!/(i-d)! for 0 <= d <= i <= 39, from the factorials 0!..39! (one division each).
struct FactorialRatios {
  double r[POLEVA_MAXDEG + 1][POLEVA_MAXDEG + 1] = {};
  FactorialRatios() {
    std::array<double, POLEVA_MAXDEG + 1> f{};
    f[0] = 1.0;
    for (int i = 1; i <= POLEVA_MAXDEG; ++i) f[i] = f[i - 1] * i;
    for (int i = 0; i <= POLEVA_MAXDEG; ++i)
      for (int d = 0; d <= i; ++d) r[i][d] = f[i] / f[i - d];
  }
};
const FactorialRatios& ratios() {
  static const FactorialRatios table;
  return table;
}
}  // namespace

void POLEVA(int n, int deg, int neq, double t, double h, const double* coef, double* y) {
  // The degree is checked on every call: the tables end at degree 39.
  if (deg + 1 > POLEVA_MAXDEG + 1) {
    writeMessage(UNITNR.LUERR, "(//' MAXIMUM POLYNOMIAL DEGREE Q=',I3,' TOO HIGH'//)", {deg});
    EXITRC(2);
  }
  const auto& ratio = ratios().r;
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
    // Per equation the sum runs from i = DEG down to d; the factor of a term is
    // the same for every equation.
    for (int j = 0; j < neq; ++j) yd[j] = 0.0;
    for (int i = deg; i >= d; --i) {
      const double factor = ratio[i][d] * pw[i - d];
      const double* ci = coef + static_cast<long>(i) * neq;
      for (int j = 0; j < neq; ++j) yd[j] += ci[j] * factor;
    }
    for (int j = 0; j < neq; ++j) yd[j] /= hd;
  }
}

}  // namespace tl
