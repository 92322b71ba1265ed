// Multistep integrator of NBODIX (MULTI0, MULSTA, MULCOE, MULDIF).
#include <algorithm>
#include <cmath>

#include "dimtst.h"
#include "exitrc.h"
#include "fmt.h"
#include "nbodix.h"
#include "poleva.h"
#include "unitnr.h"
#include "units.h"

namespace tl {

namespace {

void message(std::string_view layout, const fmt::Values& values) {
  for (const auto& r : fmt::writeRecords(layout, values)) writeLine(UNITNR.LUERR, r);
}

}  // namespace

// Series tables up to difference order LDT-1 (19): the power series of -ln(1-x) =
// x + x^2/2 + x^3/3 + ... raised to m and divided by m!, and the same times (1-x).
// They reach order 16, so Q - N = 15 keeps its last difference term.
void Multistep::tables(int q) {
  fac_.assign(static_cast<std::size_t>(std::max(q, 1)) + 1, 1.0);
  for (int k = 1; k <= q; ++k) fac_[k] = fac_[k - 1] * k;
  double p[LDT] = {};  // (-ln(1-x))^m
  p[0] = 1.0;
  double mf = 1.0;
  for (int m = 0; m < LDT; ++m) {
    if (m > 0) {
      double np[LDT] = {};
      for (int i = 0; i < LDT; ++i)
        for (int k = 1; i + k < LDT; ++k) np[i + k] += p[i] / k;
      std::copy(np, np + LDT, p);
      mf *= m;
    }
    for (int j = 0; j < LDT; ++j) {
      a_[m][j] = p[j] / mf;
      b_[m][j] = (p[j] - (j > 0 ? p[j - 1] : 0.0)) / mf;
    }
  }
}

void Multistep::mulcoe(int q, int n, double h, const double (*tab)[LDT], int neq, const double* y, double* coef) {
  double hk = 1.0;
  for (int k = 0; k < n; ++k, hk *= h) {
    const double f = hk / fac_[k];
    for (int i = 0; i < neq; ++i) coef[static_cast<std::size_t>(k) * neq + i] = y[static_cast<std::size_t>(k) * neq + i] * f;
  }
  const double hn = hk;  // H^N
  for (int m = 0; m <= q - n; ++m) {
    const double f = hn * fac_[m] / fac_[n + m];
    double* c = coef + static_cast<std::size_t>(n + m) * neq;
    for (int i = 0; i < neq; ++i) c[i] = 0.0;
    // Column by column of the difference table (contiguous in the equations).
    for (int j = q - n; j >= m; --j) {
      const double w = f * tab[m][j];
      const double* dj = &d_[static_cast<std::size_t>(j) * DIMLOC];
      for (int i = 0; i < neq; ++i) c[i] += w * dj[i];
    }
  }
}

void Multistep::muldif(int neq, int m, const double* f) {
  for (int i = 0; i < neq; ++i) d_[i] = f[i];
  for (int j = 1; j <= m; ++j)
    for (int i = 0; i < neq; ++i)
      d_[static_cast<std::size_t>(j) * DIMLOC + i] =
          d_[static_cast<std::size_t>(j - 1) * DIMLOC + i] - dold_[static_cast<std::size_t>(j - 1) * DIMLOC + i];
}

void Multistep::MULTI0(const DeqRhs& fct, int n, int& q, int init, int iter, int neq, double h, double& t,
                       double* y, double* coef, int& ier) {
  auto eval = [&](double te, const double* ye, double* fe) {
    ++calls_;
    fct(te, ye, fe);
  };
  if (first_) {
    first_ = false;
    if (neq > DIMLOC) {
      message("(//' ** SR MULTI0: DIMENSION',I3,' GT DIMLOC',I3//)", {neq, DIMLOC});
      EXITRC(2);
    }
    if (n > MAXN) {
      message("(//' *** N',I3,' GT MAXN=',I3//)", {n, MAXN});
      EXITRC(2);
    }
    if (q > n + 15) {
      message("(//' ** SR MULTI0: Q=',I3,' NOT ALLOWED(QMAX=15+N)'//)", {q});
      ier = 3;
      q = n + 15;
    }
    if (q < n) {
      ier = 2;
      q = n;
    }
    int status = 0;
    DIMTST(1, 1, 2, "MULTI0", "LDT", "DIFFERENCE COLUMNS", "", q - n + 1, LDT, status);
    tables(q);
    d_.assign(static_cast<std::size_t>(DIMLOC) * LDT, 0.0);
    dold_ = d_;
  }
  const int m = q - n;
  std::vector<double> yp(static_cast<std::size_t>(neq) * n), f(neq);
  if (init == 1) {
    // MULSTA: Taylor polynomial of degree N, then passes of rising order that
    // evaluate the right-hand side at the points before T on the previous polynomial.
    eval(t, y, f.data());
    std::fill(d_.begin(), d_.end(), 0.0);
    std::copy(f.begin(), f.end(), d_.begin());
    for (int k = 0; k < n; ++k)
      for (int i = 0; i < neq; ++i)
        coef[static_cast<std::size_t>(k) * neq + i] = y[static_cast<std::size_t>(k) * neq + i] * std::pow(h, k) / fac_[k];
    for (int i = 0; i < neq; ++i) coef[static_cast<std::size_t>(n) * neq + i] = f[i] * std::pow(h, n) / fac_[n];
    int cur = n, atFull = 0;
    for (int pass = 0; pass < 20 && m > 0; ++pass) {
      const int q0 = cur;
      cur = std::min(cur + 1, q);
      for (int i = 1; i <= cur - n; ++i) {
        POLEVA(n, q0, neq, -i * h, h, coef, yp.data());
        eval(t - i * h, yp.data(), &d_[static_cast<std::size_t>(i) * DIMLOC]);
      }
      for (int p = 1; p <= cur - n; ++p)
        for (int c = cur - n + 1; c >= p + 1; --c)
          for (int i = 0; i < neq; ++i)
            d_[static_cast<std::size_t>(c - 1) * DIMLOC + i] =
                d_[static_cast<std::size_t>(c - 2) * DIMLOC + i] - d_[static_cast<std::size_t>(c - 1) * DIMLOC + i];
      mulcoe(cur, n, h, a_, neq, y, coef);
      // The higher coefficients of the current order are zero in the polynomial of
      // degree Q handed out.
      for (int k = cur + 1; k <= q; ++k)
        for (int i = 0; i < neq; ++i) coef[static_cast<std::size_t>(k) * neq + i] = 0.0;
      if (cur == q && ++atFull == 3) break;
    }
    return;
  }
  // One step: predictor, evaluation, ITER corrector-evaluation iterations.
  dold_ = d_;
  POLEVA(n, q, neq, h, h, coef, yp.data());
  eval(t + h, yp.data(), f.data());
  muldif(neq, m, f.data());
  for (int it = 0; it < iter; ++it) {
    mulcoe(q, n, h, b_, neq, y, coef);
    POLEVA(n, q, neq, h, h, coef, yp.data());
    eval(t + h, yp.data(), f.data());
    muldif(neq, m, f.data());
  }
  std::copy(yp.begin(), yp.end(), y);
  mulcoe(q, n, h, a_, neq, y, coef);
  t += h;
}

}  // namespace tl
