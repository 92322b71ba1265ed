#include "problems.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "exitrc.h"
#include "fmt.h"
#include "gaussleg.h"
#include "unitnr.h"
#include "units.h"

namespace tl {

namespace {

double power(double x, int k) {
  double p = 1.0;
  for (int i = 0; i < k; ++i) p *= x;
  return p;
}

// Index of WCOE(j, m, l+1) (1-based j, m; l from 0) in a D x D x (Q+1) array.
inline long widx(int d, int j, int m, int l) {
  return (j - 1) + static_cast<long>(d) * (m - 1) + static_cast<long>(d) * d * l;
}

}  // namespace

double BESSJN(int n, double x) {
  static const std::vector<double> fact = [] {
    std::vector<double> f(41);
    for (int i = 0; i <= 40; ++i) f[i] = FACTRL(i);
    return f;
  }();
  if (n == 0 && x == 0.0) return 1.0;
  // Negative orders: J_-n = (-1)^n J_n.
  if (n < 0) return (n % 2 ? -1.0 : 1.0) * BESSJN(-n, x);
  // The power series, smallest terms first, with the terms n+k <= 39 of the
  // factorial table; SIZE sums the magnitudes of the terms.
  double sum = 0.0, size = 0.0;
  int kmax = -1;
  for (int k = 100; k >= 0; --k) {
    if (n + k > 39) continue;
    const double term = power(x / 2, n + 2 * k) / (fact[k] * fact[n + k]);
    sum += (k % 2 ? -term : term);
    size += std::fabs(term);
    kmax = std::max(kmax, k);
  }
  // The series holds where the first term left out is below the rounding of the sum
  // and the terms cancel little (an alternating series loses the ratio of the
  // magnitudes to the sum: about e^x / J_n(x), already 1e-9 at x = 20).  Elsewhere
  // (large arguments, near the zeros, orders whose series the table cuts short) the
  // standard library's evaluation, J_n(-x) = (-1)^n J_n(x).
  if (kmax >= 0) {
    const double k1 = kmax + 1.0;
    const double left = std::fabs(power(x / 2, n + 2 * kmax) / (fact[kmax] * fact[n + kmax])) *
                        (x / 2) * (x / 2) / (k1 * (n + k1));
    if (std::isfinite(size) && left <= 0x1p-53 * std::fabs(sum) && size <= 4.0 * std::fabs(sum)) return sum;
  }
  const double j = std::cyl_bessel_j(static_cast<double>(n), std::fabs(x));
  return x < 0 && n % 2 ? -j : j;
}

void KEPDER(int n, double e, double ea, double* r) {
  const int nn = n < 1 ? 1 : n;
  std::vector<double> zx(nn + 1), zy(nn + 1), p(nn), b(nn), c(nn), s(nn);
  const double ce = std::cos(ea), se = std::sin(ea);
  const double rho = 1.0 - e * ce, w = std::sqrt(1.0 - e * e);
  zx[0] = ce - e;
  zy[0] = w * se;
  zx[1] = -se / rho;
  zy[1] = w * ce / rho;
  p[0] = 1.0 / (rho * rho * rho);
  b[0] = 1.0 / (rho * rho);
  c[0] = zx[0] * zx[1] + zy[0] * zy[1];
  s[0] = c[0] * b[0];
  for (int k = 1; k <= n - 1; ++k) {
    double sx = 0.0, sy = 0.0;
    for (int i = 0; i <= k - 1; ++i) {
      sx += zx[i] * p[k - 1 - i];
      sy += zy[i] * p[k - 1 - i];
    }
    zx[k + 1] = -sx / (k * (k + 1.0));
    zy[k + 1] = -sy / (k * (k + 1.0));
    double sp = 0.0, sb = 0.0;
    for (int i = 0; i <= k - 1; ++i) {
      sp += p[i] * s[k - 1 - i];
      sb += b[i] * s[k - 1 - i];
    }
    p[k] = -3.0 * sp / k;
    b[k] = -2.0 * sb / k;
    double sc = 0.0;
    for (int i = 0; i <= k; ++i) sc += (i + 1) * (zx[i + 1] * zx[k - i] + zy[i + 1] * zy[k - i]);
    c[k] = sc;
    double ss = 0.0;
    for (int i = 0; i <= k; ++i) ss += b[i] * c[k - i];
    s[k] = ss;
  }
  for (int k = n; k >= 0; --k) {
    const double f = FACTRL(k);
    r[2 * k] = f * zx[k];
    r[2 * k + 1] = f * zy[k];
  }
}

Legendre::Legendre(int n) : n_(n) {
  if (n == 7 || n < 1 || n > GAUSS_LEGENDRE_MAXPOINTS) return;
  roots_ = gaussLegendre(n).nodes;
  double prod = 1.0;
  for (double x : roots_) prod *= 1.0 - x;
  norm_ = std::fabs(prod);
}

double Legendre::operator()(double t) const {
  if (n_ == 7) {
    static const double coef[8] = {0, -2.1875, 0, 19.6875, 0, -43.3125, 0, 26.8125};
    double fact[8], out[1];
    YPOL(0, 7, 1, 1.0, fact, t, coef, out);
    return out[0];
  }
  if (n_ > GAUSS_LEGENDRE_MAXPOINTS) {
    // Beyond the root table: the three-term recurrence.
    double p0 = 1.0, p1 = t;
    for (int k = 2; k <= n_; ++k) {
      const double p2 = ((2 * k - 1) * t * p1 - (k - 1) * p0) / k;
      p0 = p1;
      p1 = p2;
    }
    return p1;
  }
  double prod = 1.0;
  for (double x : roots_) prod *= t - x;
  return prod / norm_;
}

ErrorFunction::ErrorFunction(int t0, int eq) {
  // omega's coefficients, lowest power first: the product of (t + a), a = -(m - 1 - T0).
  std::vector<Quad> g = {1};
  for (int m = 1; m <= eq - 1; ++m) {
    const Quad a = -(m - 1 - t0);
    std::vector<Quad> next(g.size() + 1, Quad(0));
    for (std::size_t k = 0; k < g.size(); ++k) {
      next[k + 1] += g[k];
      next[k] += a * g[k];
    }
    g.swap(next);
  }
  if (t0 == 0) {  // times (1 + t/EQ)
    g.push_back(0);
    for (std::size_t k = g.size() - 1; k >= 1; --k) g[k] += g[k - 1] / Quad(eq);
  }
  Quad fact = 1;
  for (int i = 2; i <= eq - 1; ++i) fact *= i;
  // eps = sum_k g_k t^(k+2) / ((k+1)(k+2)), the double integral from 0.
  coef_.assign(g.size() + 2, Quad(0));
  for (std::size_t k = 0; k < g.size(); ++k) coef_[k + 2] = g[k] / (Quad(k + 1) * Quad(k + 2)) / fact;
}

double ErrorFunction::operator()(double t) const {
  Quad sum = 0;
  for (std::size_t k = coef_.size(); k-- > 0;) sum = sum * t + coef_[k];
  return static_cast<double>(sum);
}

double ErrorFunction::derivative(double t) const {
  Quad sum = 0;
  for (std::size_t k = coef_.size(); k-- > 1;) sum = sum * t + coef_[k] * Quad(k);
  return static_cast<double>(sum);
}

TestProblem setupProblem(const ProblemOptions& o) {
  TestProblem pb;
  pb.type = (o.type >= 1 && o.type <= 10) ? o.type : 0;
  pb.tleft = o.tleft;
  pb.tright = o.tright;
  pb.compareEnd = o.tright;
  switch (pb.type) {
    case 1: {  // y' = c y, c = -1
      const double c = -1.0;
      pb.q = 1, pb.d = 1;
      pb.tcond = {o.tleft}, pb.kcond = {0}, pb.ycond = {1.0};
      pb.coefficients = [c](int, int, double, double* w, double* f) { w[0] = c; f[0] = 0; };
      pb.exact = [](double t) { return std::exp(-t); };
      break;
    }
    case 2:  // y'' = -y
      pb.q = 2, pb.d = 1;
      pb.tcond = {o.tleft, o.tleft}, pb.kcond = {0, 1}, pb.ycond = {1.0, 0.0};
      pb.coefficients = [](int, int, double, double* w, double* f) { w[0] = -1; w[1] = 0; f[0] = 0; };
      pb.exact = [](double t) { return std::cos(t); };
      break;
    case 3: {  // Bessel's equation of order n
      const int n = o.besselPointer;
      if (n < 0) {
        for (const auto& rec : fmt::writeRecords(
                 "(/' *** PGM DIFFEQ: BESSEL_POINTER MUST NOT BE NEGATIVE:',I5/)", {n}))
          writeLine(UNITNR.LUERR, rec);
        EXITRC(2);
      }
      pb.q = 2, pb.d = 1;
      pb.tcond = {o.tleft, o.tleft};
      if (n == 0) {
        pb.kcond = {0, 1}, pb.ycond = {1.0, 0.0};
      } else {
        pb.kcond = {0, n}, pb.ycond = {0.0, power(0.5, n)};
      }
      pb.coefficients = [n](int, int, double t, double* w, double* f) {
        w[0] = static_cast<double>(n) * n / (t * t) - 1.0;
        w[1] = -1.0 / t;
        f[0] = 0;
      };
      pb.exact = [n](double t) { return BESSJN(n, t); };
      break;
    }
    case 4:  // y' = sin(t) y
      pb.q = 1, pb.d = 1;
      pb.tcond = {o.tleft}, pb.kcond = {0}, pb.ycond = {std::exp(-1.0)};
      pb.coefficients = [](int, int, double t, double* w, double* f) { w[0] = std::sin(t); f[0] = 0; };
      pb.exact = [](double t) { return std::exp(-std::cos(t)); };
      break;
    case 5: {  // Legendre's equation of degree n on [-1, 1]
      const int n = o.legendreDegree;
      pb.q = 2, pb.d = 1;
      pb.tcond = {-1.0, 1.0}, pb.kcond = {0, 0}, pb.ycond = {n % 2 ? -1.0 : 1.0, 1.0};
      pb.coefficients = [n](int, int, double t, double* w, double* f) {
        w[0] = -n * (n + 1.0) / (1.0 - t * t);
        w[1] = 2.0 * t / (1.0 - t * t);
        f[0] = 0;
      };
      Legendre legendre(n);
      pb.exact = [legendre](double t) { return legendre(t); };
      break;
    }
    case 6:    // y1' = y2, y2' = -y1 - y2/t  (J_0)
    case 7: {  // y1' = y2, y2' = -y1         (cos)
      const bool bessel = pb.type == 6;
      pb.q = 1, pb.d = 2;
      pb.tcond = {o.tleft}, pb.kcond = {0}, pb.ycond = {1.0, 0.0};
      pb.coefficients = [bessel](int d, int, double t, double* w, double* f) {
        w[widx(d, 1, 1, 0)] = 0;
        w[widx(d, 1, 2, 0)] = 1;
        w[widx(d, 2, 1, 0)] = -1;
        w[widx(d, 2, 2, 0)] = bessel ? -1.0 / t : 0.0;
        f[0] = f[1] = 0;
      };
      if (bessel)
        pb.exact = [](double t) { return BESSJN(0, t); };
      else
        pb.exact = [](double t) { return std::cos(t); };
      break;
    }
    case 8:  // y'' = f8(t), boundary problem on [-1, 0]
      pb.q = 2, pb.d = 1;
      pb.tcond = {o.tleft, o.tright}, pb.kcond = {0, 1}, pb.ycond = {1.0, 0.0};
      pb.coefficients = [](int, int, double t, double* w, double* f) {
        const double t2 = t * t, r = std::sqrt(1.0 + t2);
        w[0] = w[1] = 0;
        f[0] = (2 * t2 * t + 3 * t + 1) / ((1 + t2) * r) * std::cos(r) -
               (t + 1) * t2 / (1 + t2) * std::sin(r);
      };
      pb.exact = [](double t) {
        return 1.0 + (t + 1.0) * (std::sin(std::sqrt(1.0 + t * t)) - std::sin(1.0));
      };
      break;
    case 9:  // y' = cos t
      pb.q = 1, pb.d = 1;
      pb.tcond = {0.0}, pb.kcond = {0}, pb.ycond = {0.0};
      pb.coefficients = [](int, int, double t, double* w, double* f) { w[0] = 0; f[0] = std::cos(t); };
      pb.exact = [](double t) { return std::sin(t); };
      break;
    case 10: {  // collocation error: eps'' = g(t)
      const int t0 = o.errorT0, eq = o.errorQ;
      pb.q = 2, pb.d = 1;
      pb.tleft = -t0;
      pb.tright = pb.tleft + eq - 2;
      pb.compareEnd = (eq - 2 == t0) ? pb.tright + 1 : pb.tright;
      pb.tcond = {0.0, 0.0}, pb.kcond = {0, 1}, pb.ycond = {0.0, 0.0};
      // g in either arithmetic: the product over the grid points, the factor (1 + t/EQ)
      // of T0 = 0, the division by (EQ - 1)!.
      auto g = [t0, eq](auto t, int q) {
        using T = decltype(t);
        T omega = 1;
        for (int m = 1; m <= eq - q + 1; ++m) omega *= t - T(m - 1 - t0);
        T fact = 1;
        for (int i = 2; i <= eq - 1; ++i) fact *= i;
        T value = omega / fact;
        if (t0 == 0 && eq - q + 2 != 0) value *= 1 + t / T(eq - q + 2);
        return value;
      };
      pb.coefficients = [g](int, int q, double t, double* w, double* f) {
        w[0] = w[1] = 0;
        f[0] = g(t, q);
      };
      pb.coefficientsQ = [g](int, int q, Quad t, Quad* w, Quad* f) {
        w[0] = w[1] = 0;
        f[0] = g(t, q);
      };
      const ErrorFunction eps(t0, eq);
      pb.exact = [eps](double t) { return eps(t); };
      break;
    }
    default:
      break;
  }
  return pb;
}

}  // namespace tl
