#include "dqlcol.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <type_traits>
#include <vector>

#include "exitrc.h"
#include "fmt.h"
#include "gaussleg.h"
#include "matutil.h"
#include "unitnr.h"
#include "units.h"

namespace tl {

namespace {

void writeRecords(int unit, std::string_view layout, const fmt::Values& values = {}) {
  for (const auto& record : fmt::writeRecords(layout, values)) writeLine(unit, record);
}

// Factorials 0!..40!.
const std::vector<double>& factorials() {
  static const std::vector<double> fact = [] {
    std::vector<double> f(DQLCOL_MAXN + 1);
    for (int i = 0; i <= DQLCOL_MAXN; ++i) f[i] = FACTRL(i);
    return f;
  }();
  return fact;
}

// x^k by repeated multiplication (x^0 = 1).
template <typename T>
T power(T x, int k) {
  T p = 1;
  for (int i = 0; i < k; ++i) p *= x;
  return p;
}

}  // namespace

double FACTRL(int n) {
  double f = 1.0;
  for (int i = 2; i <= n; ++i) f *= i;
  return f;
}

void MATVEC(int n, const double* a, const double* b, double* x) {
  for (int i = 0; i < n; ++i) {
    double sum = 0.0;
    for (int j = n - 1; j >= 0; --j) sum += a[static_cast<long>(j) * n + i] * b[j];
    x[i] = sum;
  }
}

void SETTIM(int method, int npt, double* tau) {
  const double pi = 4.0 * std::atan(1.0);
  if (npt == 1) {
    tau[0] = 0.0;
    return;
  }
  if (method == 1) {
    for (int i = 1; i <= npt; ++i) tau[i - 1] = 2.0 * (i - 1) / (npt - 1) - 1.0;
  } else if (method == 2) {
    for (int k = 1; k <= npt; ++k) tau[npt - k] = std::cos((k - 0.5) * pi / npt);
  } else if (method == 3) {
    if (npt > GAUSS_LEGENDRE_MAXPOINTS) {
      writeRecords(UNITNR.LUERR,
                   "(//' SR SETTIM : ILLEGAL DEGREE FOR METHOD 3','             LEGAL DEGREE: 0-30'//)");
      EXITRC(2);
    }
    if (npt <= 0) return;
    const GaussLegendreRule& rule = gaussLegendre(npt);
    std::copy(rule.nodes.begin(), rule.nodes.end(), tau);
  } else {
    writeRecords(UNITNR.LUERR, "(' SR SETTIM: ILLEGAL METHOD =',I10)", {method});
    EXITRC(0);
  }
}

void SETTIMQ(int method, int npt, Quad* tau) {
  if (npt <= 0) return;
  std::vector<double> start(npt);
  SETTIM(method, npt, start.data());  // the messages and ends of SETTIM
  if (npt == 1) {
    tau[0] = 0;
    return;
  }
  if (method == 1) {
    for (int i = 1; i <= npt; ++i) tau[i - 1] = Quad(2 * (i - 1)) / Quad(npt - 1) - 1;
    return;
  }
  // Newton's method on P = T_npt (Chebyshev; P' = npt U_(npt-1)) or P_npt (Legendre;
  // P' = npt (x P_npt - P_(npt-1)) / (x^2 - 1)) from the double root, which is within a
  // few units of its last place: each step doubles the correct digits; it ends when a
  // step no longer changes the root (at most eight steps).
  auto newton = [method, npt](Quad x) {
    for (int step = 0; step < 8; ++step) {
      Quad p0 = 1, p1 = x, u0 = 1, u1 = 2 * x;
      for (int k = 1; k < npt; ++k) {
        const Quad p2 = method == 2 ? 2 * x * p1 - p0 : (Quad(2 * k + 1) * x * p1 - Quad(k) * p0) / Quad(k + 1);
        p0 = p1;
        p1 = p2;
        const Quad u2 = 2 * x * u1 - u0;
        u0 = u1;
        u1 = u2;
      }
      // p1 = P(x), p0 = the polynomial of degree npt - 1, u0 = U_(npt-1)(x).
      const Quad slope = method == 2 ? Quad(npt) * u0 : Quad(npt) * (x * p1 - p0) / (x * x - 1);
      const Quad dx = p1 / slope;
      const Quad next = x - dx;
      if (next == x) break;
      x = next;
    }
    return x;
  };
  // The upper half refined, the lower half its mirror image (the centre 0 of an odd
  // count is a root exactly).
  for (int i = npt / 2; i < npt; ++i) {
    tau[i] = (npt % 2 == 1 && i == npt / 2) ? Quad(0) : newton(Quad(start[i]));
    tau[npt - 1 - i] = -tau[i];
  }
}

namespace {

// B(i) - sum_j A(i,j) X(j) as if computed in twice the working precision: each product
// split exactly by fma into value and rounding error, each sum by Knuth's two-sum; the
// errors are summed apart and added at the end (Ogita, Rump and Oishi's Dot2).
double residual2(int n, const double* a, const double* b, const double* x, int i) {
  double s = b[i], c = 0.0;
  for (int j = 0; j < n; ++j) {
    const double aij = a[static_cast<long>(j) * n + i];
    const double p = -aij * x[j];
    const double pe = std::fma(-aij, x[j], -p);  // -aij x(j) = p + pe exactly
    const double t = s + p;
    const double z = t - s;
    c += (s - (t - z)) + (p - z) + pe;  // s + p = t + that exactly
    s = t;
  }
  return s + c;
}

}  // namespace

void REFINE(int n, const double* a, const double* ainv, const double* b, double* x) {
  std::vector<double> r(n), dx(n), xn(n), rn(n);
  // Residual of the system in twice the working precision (compensated dot product):
  // in double it would be mostly rounding of the products, and the correction can be
  // no better than the residual times the condition of the system.  Its Euclidean norm
  // judges each correction.
  auto residual = [&](const double* v, std::vector<double>& res) {
    double sum = 0.0;
    for (int i = 0; i < n; ++i) {
      res[i] = residual2(n, a, b, v, i);
      sum += res[i] * res[i];
    }
    return std::sqrt(sum);
  };
  double norm = residual(x, r);
  for (int step = 0; step < REFINE_MAXSTEPS && norm > 0.0; ++step) {
    MATVEC(n, ainv, r.data(), dx.data());
    for (int i = 0; i < n; ++i) xn[i] = x[i] + dx[i];
    // A correction is kept only when the residual falls: with an inverse too poor for
    // the system (its condition times the rounding near 1 or above) the correction
    // makes the solution worse, and the solution is kept as it is.
    const double next = residual(xn.data(), rn);
    if (!(next < norm)) break;
    std::copy(xn.begin(), xn.end(), x);
    r.swap(rn);
    norm = next;
  }
}

namespace {

// True when X is neither infinite nor NaN (in any of the two arithmetics).
template <typename T>
bool finite(T x) {
  return x - x == T(0);
}

// n!/(n-k)! in the arithmetic T: in double as the quotient of the factorial table, in
// 113 bits as the product n (n-1) ... (n-k+1) (1 for k = 0).
template <typename T>
T fallingFactorial(int n, int k) {
  if constexpr (std::is_same_v<T, double>) {
    const std::vector<double>& fact = factorials();
    return fact[n] / fact[n - k];
  } else {
    T p = 1;
    for (int i = n - k + 1; i <= n; ++i) p *= i;
    return p;
  }
}

// The collocation system of DQLCOL in the arithmetic T (double, or 113 bits to judge
// the solution): condition rows, then collocation rows at the NPT epochs TAU; AMAT
// (NUNK x NUNK, column-major) and BVEC.  FCT(t, WCOE, FVEC) gives the equation's
// coefficients at the epoch t in the same arithmetic.
template <typename T, typename Fct>
void assemble(const Fct& fct, int q, int d, int n, int npt, const T* tau, double tmid, double h, const double* tcond,
              const int* kcond, const double* ycond, T* wcoe, T* fvec, T* amat, T* bvec) {
  const int nunk = d * (n + 1);
  std::fill(amat, amat + static_cast<long>(nunk) * nunk, T(0));
  std::fill(bvec, bvec + nunk, T(0));
  const long dd = static_cast<long>(d) * d;
  // 1-based accessors of the column-major arrays.
  auto A = [amat, nunk](int r, int c) -> T& { return amat[static_cast<long>(c - 1) * nunk + (r - 1)]; };
  auto W = [wcoe, d, dd](int j, int m, int l1) -> T& {
    return wcoe[(j - 1) + static_cast<long>(d) * (m - 1) + dd * (l1 - 1)];
  };
  for (int j = 1; j <= d; ++j)
    for (int m = 1; m <= d; ++m) W(j, m, q + 1) = j == m ? T(1) : T(0);

  // Condition rows.
  for (int i = 1; i <= q; ++i) {
    const T t = (T(tcond[i - 1]) - T(tmid)) / T(h);
    const int k = kcond[i - 1];
    for (int j = 1; j <= d; ++j) {
      const int r = (i - 1) * d + j;
      bvec[r - 1] = T(ycond[(j - 1) + static_cast<long>(d) * (i - 1)]) * power(T(h), k);
      for (int nn = k; nn <= n; ++nn)
        for (int m = 1; m <= d; ++m) A(r, nn * d + m) = fallingFactorial<T>(nn, k) * power(t, nn - k) * W(j, m, q + 1);
    }
  }
  // Collocation rows.
  for (int s = 1; s <= npt; ++s) {
    const T ts = tau[s - 1];
    const T t = ts * T(h) + T(tmid);
    fct(t, wcoe, fvec);
    // Coefficients that are not finite at an epoch make every coefficient of the
    // solution meaningless.
    bool ok = true;
    for (long i = 0; i < dd * q; ++i) ok = ok && finite(wcoe[i]);
    for (int j = 0; j < d; ++j) ok = ok && finite(fvec[j]);
    if (!ok) {
      writeRecords(UNITNR.LUERR, "(/' *** SR DQLCOL: COEFFICIENTS OF THE EQUATION NOT FINITE AT T =',D22.14/)",
                   {static_cast<double>(t)});
      EXITRC(2);
    }
    for (int j = 1; j <= d; ++j) {
      const int r = (q + s - 1) * d + j;
      bvec[r - 1] = fvec[j - 1];
      for (int nn = 0; nn <= n; ++nn) {
        for (int l = 0; l <= std::min(nn, q); ++l) {
          T c = fallingFactorial<T>(nn, l) * power(ts, nn - l) / power(T(h), l);
          if (l != q) c = -c;
          for (int m = 1; m <= d; ++m) A(r, nn * d + m) += c * W(j, m, l + 1);
        }
      }
    }
  }
}

}  // namespace

void DQLCOL(const DqlFct& fct, double tleft, double tright, int method, int q, int d, int n,
            const double* tcond, const int* kcond, const double* ycond, double* amat, double* bvec,
            double* wcoe, double* fvec, double& tmid, double& h, double* coef) {
  if (n > DQLCOL_MAXN) {
    writeRecords(UNITNR.LUOUT,
                 "(' SR DQLCOL: ACTUAL Q:              ',I5/'            GT MAXIMUM IN DQLCOL  :',I5/)",
                 {n, DQLCOL_MAXN});
    EXITRC(0);
  }
  if (d > DQLCOL_MAXD) {
    writeRecords(UNITNR.LUOUT,
                 "(' SR DQLCOL: ACTUAL D              :',I5/'            GT MAXIMUM IN DQLCOL  :',I5/)",
                 {d, DQLCOL_MAXD});
    EXITRC(0);
  }
  // Fewer unknowns than condition rows: the system cannot be set up.
  if (n < q - 1) {
    writeRecords(UNITNR.LUERR,
                 "(/' *** SR DQLCOL: DEGREE OF POLYNOMIAL:',I5/'                 BELOW ORDER - 1     :',I5/)",
                 {n, q - 1});
    EXITRC(2);
  }
  for (int i = 0; i < q; ++i) {
    if (kcond[i] < 0) {
      writeRecords(UNITNR.LUERR,
                   "(/' *** SR DQLCOL: NEGATIVE DERIVATIVE ORDER IN CONDITION',I3,':',I5/)",
                   {i + 1, kcond[i]});
      EXITRC(2);
    }
  }
  const int npt = n - q + 1;
  std::vector<double> tau(std::max(npt, 1));
  SETTIM(method, npt, tau.data());
  tmid = (tleft + tright) / 2;
  h = (tright - tleft) / 2;
  // An interval of length zero has no normalised argument.
  if (h == 0.0) {
    writeRecords(UNITNR.LUERR, "(/' *** SR DQLCOL: INTERVAL OF LENGTH ZERO:',2F20.8/)", {tleft, tright});
    EXITRC(2);
  }
  const int nunk = d * (n + 1);
  assemble(
      [&fct, d, q](double t, double* w, double* f) { fct(d, q, t, w, f); }, q, d, n, npt, tau.data(), tmid, h, tcond,
      kcond, ycond, wcoe, fvec, amat, bvec);
  // The assembled system, kept for the refinement of its solution below.
  const std::vector<double> system(amat, amat + static_cast<long>(nunk) * nunk);
  std::vector<int> lw(nunk), mw(nunk);
  double det = 0.0;
  MATINV(amat, nunk, det, lw.data(), mw.data());
  if (det == 0.0) {
    // A singular system has no solution; the partly transformed matrix is no inverse.
    writeRecords(UNITNR.LUERR,
                 "(/' *** SR DQLCOL: COLLOCATION SYSTEM SINGULAR, NO SOLUTION'/"
                 "'                 NUMBER OF UNKNOWNS:',I5/)",
                 {nunk});
    EXITRC(2);
  }
  MATVEC(nunk, amat, bvec, coef);
  REFINE(nunk, system.data(), amat, bvec, coef);
  // An interval far too long for the degree overflows the system or its solution.
  for (int i = 0; i < nunk; ++i) {
    if (!std::isfinite(coef[i])) {
      writeRecords(UNITNR.LUERR,
                   "(/' *** SR DQLCOL: COLLOCATION SOLUTION NOT FINITE ON THE INTERVAL T =',D22.14,' TO',D22.14/)",
                   {tleft, tright});
      EXITRC(2);
    }
  }
}

double DQLSPR(const DqlFctQ& fctq, double tleft, double tright, int method, int q, int d, int n, const double* tcond,
              const int* kcond, const double* ycond, const double* coef, const std::vector<double>& tau,
              double& largest) {
  largest = 0.0;
  const int nunk = d * (n + 1);
  auto absq = [](Quad v) { return v < 0 ? -v : v; };
  // The same system wholly in 113 bits: epochs, coefficients, elements; solved by
  // Gaussian elimination with partial pivoting.
  const int npt = n - q + 1;
  std::vector<Quad> epochs(std::max(npt, 1)), wcoe(static_cast<std::size_t>(d) * d * (q + 1)), fvec(d);
  SETTIMQ(method, npt, epochs.data());
  const double tmid = (tleft + tright) / 2, h = (tright - tleft) / 2;
  std::vector<Quad> m(static_cast<std::size_t>(nunk) * nunk), x(nunk);
  assemble(
      [&fctq, d, q](Quad t, Quad* w, Quad* f) { fctq(d, q, t, w, f); }, q, d, n, npt, epochs.data(), tmid, h, tcond,
      kcond, ycond, wcoe.data(), fvec.data(), m.data(), x.data());
  auto M = [&m, nunk](int r, int c) -> Quad& { return m[static_cast<long>(c) * nunk + r]; };
  for (int k = 0; k < nunk; ++k) {
    int p = k;
    for (int r = k + 1; r < nunk; ++r)
      if (absq(M(r, k)) > absq(M(p, k))) p = r;
    if (M(p, k) == 0) return HUGE_VAL;
    if (p != k) {
      for (int c = k; c < nunk; ++c) std::swap(M(k, c), M(p, c));
      std::swap(x[k], x[p]);
    }
    for (int r = k + 1; r < nunk; ++r) {
      const Quad f = M(r, k) / M(k, k);
      if (f == 0) continue;
      for (int c = k; c < nunk; ++c) M(r, c) -= f * M(k, c);
      x[r] -= f * x[k];
    }
  }
  for (int k = nunk - 1; k >= 0; --k) {
    Quad sum = x[k];
    for (int c = k + 1; c < nunk; ++c) sum -= M(k, c) * x[c];
    x[k] = sum / M(k, k);
  }
  // Both polynomials of the first component at TAU (Horner's scheme in 113 bits).
  double spread = 0.0;
  for (double t : tau) {
    Quad pd = 0, pq = 0;
    for (int i = n; i >= 0; --i) {
      const long j = static_cast<long>(i) * d;
      pd = pd * t + coef[j];
      pq = pq * t + x[j];
    }
    const double vq = static_cast<double>(pq), diff = static_cast<double>(absq(pd - pq));
    if (!std::isfinite(vq) || !std::isfinite(diff)) return HUGE_VAL;
    spread = std::max(spread, diff);
    largest = std::max(largest, std::fabs(vq));
  }
  return spread;
}

void YPOL(int nder, int q, int neq, double h, double* fact, double t, const double* coef,
          double* out) {
  if (q > DQLCOL_MAXN) {
    writeRecords(UNITNR.LUERR,
                 "(/' *** SR YPOL: POLYNOMIAL DEGREE TOO LARGE'/14X,'POLYNOMIAL DEGREE:',I3/"
                 "14X,'MAX. POLY. DEGREE:',I3/)",
                 {q, DQLCOL_MAXN});
    EXITRC(2);
  }
  // The caller's table is filled on every call (it is cheap and then always complete).
  fact[0] = 1.0;
  for (int i = 1; i <= q; ++i) fact[i] = i * fact[i - 1];
  double p[DQLCOL_MAXN + 1];
  double g = t / h;
  p[0] = 1.0;
  const double tiny = 2.2250738585072014e-308;
  for (int i = 1; i <= q; ++i) {
    if (std::fabs(p[i - 1]) < std::fabs(g) * tiny) g = 0.0;
    p[i] = g * p[i - 1];
  }
  const int kmax = std::min(nder, q);
  for (int k = 0; k <= kmax; ++k) {
    const double hk = power(h, k);
    for (int j = 0; j < neq; ++j) {
      double sum = fact[k] * coef[static_cast<long>(k) * neq + j];
      for (int i = q; i >= k + 1; --i)
        sum += fact[i] / fact[i - k] * coef[static_cast<long>(i) * neq + j] * p[i - k];
      out[static_cast<long>(k) * neq + j] = sum / hk;
    }
  }
}

}  // namespace tl
