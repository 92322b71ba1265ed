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
  fac_[0] = 1.0;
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

// The products of the series tables with the powers of H and the factorials that
// MULCOE and the corrector apply to every equation, made once per step size.
void Multistep::weights(int q, int n, double h) {
  hw_ = h;
  const int m = q - n;
  double hk = 1.0;
  for (int k = 0; k < n; ++k, hk *= h) hk_[k] = hk / fac_[k];
  const double hn = hk;  // H^N
  double wb[LDT][LDT] = {};
  for (int i = 0; i <= m; ++i) {
    const double f = hn * fac_[i] / fac_[n + i];
    for (int j = i; j <= m; ++j) {
      wa_[i][j] = f * a_[i][j];
      wb[i][j] = f * b_[i][j];
    }
  }
  // Derivative r at tau = 1 of sum_k c_k tau^k is sum_k c_k k!/(k-r)! / H^r: the
  // corrector (B table) at the newest point + H.
  double hr = 1.0;
  for (int r = 0; r < n; ++r) {
    if (r > 0) hr *= h;
    double wc[LDT] = {};
    for (int j = 0; j <= m; ++j) {
      double w = 0.0;
      for (int i = 0; i <= j; ++i) w += wb[i][j] * (fac_[n + i] / fac_[n + i - r]);
      wc[j] = w / hr;
    }
    // The new differences are F - DOLD(0) - ... - DOLD(j-1), so the corrector is
    // gc_ F minus the sums sc_ of the weights of the later columns times DOLD.
    double sum = 0.0;
    for (int j = m; j >= 0; --j) {
      sc_[r][j] = sum;
      sum += wc[j];
    }
    gc_[r] = sum;
  }
}

// MULCOE with the A table: the Taylor coefficients at the newest point of D.
void Multistep::mulcoe(int q, int n, int neq, const double* y, double* coef) const {
  for (int k = 0; k < n; ++k) {
    const double f = hk_[k];
    const double* yk = y + static_cast<std::size_t>(k) * neq;
    double* ck = coef + static_cast<std::size_t>(k) * neq;
    for (int i = 0; i < neq; ++i) ck[i] = yk[i] * f;
  }
  const double(*d)[DIMLOC] = dd_[cur_];
  for (int m = 0; m <= q - n; ++m) {
    double* c = coef + static_cast<std::size_t>(n + m) * neq;
    for (int i = 0; i < neq; ++i) c[i] = 0.0;
    // Column by column of the difference table (contiguous in the equations).
    for (int j = q - n; j >= m; --j) {
      const double w = wa_[m][j];
      const double* dj = d[j];
      for (int i = 0; i < neq; ++i) c[i] += w * dj[i];
    }
  }
}

// MULDIF: the new D (its first column already holds F) from DOLD.
void Multistep::muldif(int neq, int m) {
  double(*d)[DIMLOC] = dd_[cur_];
  const double(*dold)[DIMLOC] = dd_[1 - cur_];
  for (int j = 1; j <= m; ++j)
    for (int i = 0; i < neq; ++i) d[j][i] = d[j - 1][i] - dold[j - 1][i];
}

// The corrector (MULCOE with table B at T and POLEVA at +H) on the new right-hand
// side F is BASE + GC F, BASE from Y and DOLD (made once per step).  The predictor
// (MULCOE with table A at T and POLEVA at +H) is the same polynomial for the F that
// the differences of DOLD extrapolate to T+H, the sum of all its columns: a degree-M
// interpolant of the right-hand side is unchanged by a point on itself.
void Multistep::predict(int n, int m, int neq, const double* y) {
  const double(*d)[DIMLOC] = dd_[cur_];
  // One block of B equations at a time, its sums kept in registers over the columns.
  // The columns of D have DIMLOC rows (a multiple of B), so the last block may read
  // past NEQ there; only NEQ results are kept.
  constexpr int B = 4;
  for (int i0 = 0; i0 < neq; i0 += B) {
    const int nb = std::min(B, neq - i0);
    double fx[B] = {};
    for (int j = m; j >= 0; --j)
      for (int u = 0; u < B; ++u) fx[u] += d[j][i0 + u];
    for (int r = 0; r < n; ++r) {
      double c[B] = {};
      for (int j = m; j >= 0; --j) {
        const double sc = sc_[r][j];
        for (int u = 0; u < B; ++u) c[u] -= sc * d[j][i0 + u];
      }
      // Y(k) H^(k-r)/(k-r)!, the lower Taylor terms
      for (int k = n - 1; k >= r; --k) {
        const double f = hk_[k - r];
        const double* yk = y + static_cast<std::size_t>(k) * neq + i0;
        for (int u = 0; u < nb; ++u) c[u] += f * yk[u];
      }
      const double g = gc_[r];
      double* yr = yp_ + static_cast<std::size_t>(r) * neq + i0;
      double* br = base_ + static_cast<std::size_t>(r) * neq + i0;
      for (int u = 0; u < nb; ++u) {
        br[u] = c[u];
        yr[u] = c[u] + g * fx[u];
      }
    }
  }
}

// The corrector from the newest right-hand side F.
void Multistep::correct(int n, int neq, const double* f) {
  for (int r = 0; r < n; ++r) {
    const double g = gc_[r];
    double* yr = yp_ + static_cast<std::size_t>(r) * neq;
    const double* br = base_ + static_cast<std::size_t>(r) * neq;
    for (int i = 0; i < neq; ++i) yr[i] = br[i] + g * f[i];
  }
}

void Multistep::coefficients(const double* y, double* coef) const { mulcoe(q_, n_, neq_, y, coef); }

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
    weights(q, n, h);
  }
  if (h != hw_) weights(q, n, h);
  const int m = q - n;
  n_ = n;
  q_ = q;
  neq_ = neq;
  if (init == 1) {
    // MULSTA: Taylor polynomial of degree N, then passes of rising order that
    // evaluate the right-hand side at the points before T on the previous polynomial.
    // Without a caller's COEF the passes work in the object's own.
    if (coef == nullptr) coef = cs_;
    double(*d)[DIMLOC] = dd_[cur_];
    std::fill(&d[0][0], &d[0][0] + LDT * DIMLOC, 0.0);
    eval(t, y, d[0]);
    for (int k = 0; k < n; ++k)
      for (int i = 0; i < neq; ++i)
        coef[static_cast<std::size_t>(k) * neq + i] = y[static_cast<std::size_t>(k) * neq + i] * std::pow(h, k) / fac_[k];
    for (int i = 0; i < neq; ++i) coef[static_cast<std::size_t>(n) * neq + i] = d[0][i] * std::pow(h, n) / fac_[n];
    int cur = n, atFull = 0;
    for (int pass = 0; pass < 20 && m > 0; ++pass) {
      const int q0 = cur;
      cur = std::min(cur + 1, q);
      for (int i = 1; i <= cur - n; ++i) {
        POLEVA(n, q0, neq, -i * h, h, coef, yp_);
        eval(t - i * h, yp_, d[i]);
      }
      for (int p = 1; p <= cur - n; ++p)
        for (int c = cur - n + 1; c >= p + 1; --c)
          for (int i = 0; i < neq; ++i) d[c - 1][i] = d[c - 2][i] - d[c - 1][i];
      mulcoe(cur, n, neq, y, coef);
      // The higher coefficients of the current order are zero in the polynomial of
      // degree Q handed out.
      for (int k = cur + 1; k <= q; ++k)
        for (int i = 0; i < neq; ++i) coef[static_cast<std::size_t>(k) * neq + i] = 0.0;
      if (cur == q && ++atFull == 3) break;
    }
    return;
  }
  // One step: predictor (the current polynomial at T+H), evaluation, ITER
  // corrector-evaluation iterations, then the differences of the last evaluation.
  // The new table is built in the other buffer; the current one stays as DOLD.
  predict(n, m, neq, y);
  cur_ = 1 - cur_;
  double* fnew = dd_[cur_][0];
  eval(t + h, yp_, fnew);
  for (int it = 0; it < iter; ++it) {
    correct(n, neq, fnew);
    eval(t + h, yp_, fnew);
  }
  muldif(neq, m);
  std::copy(yp_, yp_ + static_cast<std::size_t>(neq) * n, y);
  if (coef != nullptr) mulcoe(q, n, neq, y, coef);
  t += h;
}

}  // namespace tl
