#include "matutil.h"

#include <cmath>
#include <utility>

namespace tl {

int PCKIDX(int i, int k) { return k <= i ? i * (i - 1) / 2 + k : k * (k - 1) / 2 + i; }

void MATINV(double* a, int n, double& det, int* l, int* m) {
  // 1-based element access, column-major.
  auto A = [a, n](int i, int j) -> double& { return a[(j - 1) * n + (i - 1)]; };
  det = 1.0;
  for (int k = 1; k <= n; ++k) {
    // Pivot: largest absolute value in rows k..n, columns k..n, scanned column by
    // column; only a strictly larger element replaces the current one.
    l[k - 1] = k;
    m[k - 1] = k;
    double big = A(k, k);
    for (int j = k; j <= n; ++j) {
      for (int i = k; i <= n; ++i) {
        if (std::fabs(big) < std::fabs(A(i, j))) {
          big = A(i, j);
          l[k - 1] = i;
          m[k - 1] = j;
        }
      }
    }
    // Row exchange; the values moved into row L(k) change sign.
    const int lk = l[k - 1];
    if (lk > k) {
      for (int j = 1; j <= n; ++j) {
        const double hold = -A(k, j);
        A(k, j) = A(lk, j);
        A(lk, j) = hold;
      }
    }
    // Column exchange; the values moved into column M(k) change sign.
    const int mk = m[k - 1];
    if (mk > k) {
      for (int i = 1; i <= n; ++i) {
        const double hold = -A(i, k);
        A(i, k) = A(i, mk);
        A(i, mk) = hold;
      }
    }
    if (big == 0.0) {
      det = 0.0;
      return;
    }
    for (int i = 1; i <= n; ++i)
      if (i != k) A(i, k) /= -big;
    for (int i = 1; i <= n; ++i) {
      if (i == k) continue;
      const double hold = A(i, k);
      for (int j = 1; j <= n; ++j)
        if (j != k) A(i, j) += hold * A(k, j);
    }
    for (int j = 1; j <= n; ++j)
      if (j != k) A(k, j) /= big;
    A(k, k) = 1.0 / big;
  }
  // Undo the exchanges in reverse order: a row exchange becomes a column exchange
  // and vice versa; the values moved into column k (row k) change sign.
  for (int k = n - 1; k >= 1; --k) {
    const int lk = l[k - 1];
    if (lk > k) {
      for (int j = 1; j <= n; ++j) {
        const double hold = A(j, k);
        A(j, k) = -A(j, lk);
        A(j, lk) = hold;
      }
    }
    const int mk = m[k - 1];
    if (mk > k) {
      for (int j = 1; j <= n; ++j) {
        const double hold = A(k, j);
        A(k, j) = -A(mk, j);
        A(mk, j) = hold;
      }
    }
  }
}

}  // namespace tl
