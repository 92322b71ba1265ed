#include "collocation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "dynmsg.h"
#include "exitrc.h"
#include "poleva.h"
#include "unitnr.h"

namespace tl {

namespace {

// A(K,J) = s(J,K)/J! for 1 <= K <= J <= STIRLING_MAXORDER, from the exact integer
// Stirling numbers of the first kind (recurrence s(n+1,k) = s(n,k-1) - n s(n,k)).
struct SeriesTable {
  std::array<std::array<double, STIRLING_MAXORDER + 1>, STIRLING_MAXORDER + 1> a{};
  SeriesTable() {
    std::int64_t s[STIRLING_MAXORDER + 1][STIRLING_MAXORDER + 1] = {};
    s[0][0] = 1;
    for (int n = 0; n < STIRLING_MAXORDER; ++n)
      for (int k = 1; k <= n + 1; ++k) s[n + 1][k] = s[n][k - 1] - n * s[n][k];
    double fact = 1.0;
    for (int j = 1; j <= STIRLING_MAXORDER; ++j) {
      fact *= j;
      for (int k = 1; k <= j; ++k) a[k][j] = static_cast<double>(s[j][k]) / fact;
    }
  }
};

const SeriesTable& seriesTable() {
  static const SeriesTable table;
  return table;
}

}  // namespace

double stirlingSeries(int k, int j) {
  if (k < 1 || j < k || j > STIRLING_MAXORDER) return 0.0;
  return seriesTable().a[k][j];
}

double collocationErrorConstant(int p) {
  double errcon = 0.0;
  for (int k = 1; k <= p; ++k) {
    double pk = 1.0;  // p^(K+1)
    for (int i = 0; i <= k; ++i) pk *= p;
    errcon += stirlingSeries(k, p) * pk / (k + 1);
  }
  return errcon;
}

void CollocationIntegrator::reset() {
  collon_ = RoutineState{};
  collor_ = RoutineState{};
  errcon_ = 0.0;
  collecHold_ = 0.0;
  passes_ = tries_ = 0;
  rhsCalls_ = totalRhsCalls_ = 0;
}

void CollocationIntegrator::checkDimension(const char* name, int neq) {
  if (neq > DIMLOC) {
    writeMessage(UNITNR.LUERR,
                 "(//' ** SR " + std::string(name) + ": DIMENSION',I3,' GT DIMLOC',I3//)",
                 {neq, DIMLOC});
    EXITRC(2);
  }
}

namespace {
bool allFinite(const double* x, long n) {
  for (long i = 0; i < n; ++i)
    if (!std::isfinite(x[i])) return false;
  return true;
}
}  // namespace

void CollocationIntegrator::checkFinite(const char* name, const char* what, const double* x, long n, double t0) {
  if (allFinite(x, n)) return;
  // An orbit or solution that is no longer a number cannot be continued: every
  // further step would be rejected and retried for ever, or give numbers that are
  // none.  The run ends with the epoch of the interval.
  writeMessage(UNITNR.LUERR,
               "(/' *** SR " + std::string(name) + ": " + what + " NOT FINITE AT T0=',D20.10/" +
                   "'                 THE INTEGRATION CANNOT BE CONTINUED'/)",
               {t0});
  EXITRC(2);
}

void CollocationIntegrator::firstCall(const char* name, RoutineState& st, int n, int& q,
                                      int& incr, int& ier) {
  const std::string sr = std::string(" ** SR ") + name + ": ";
  if (q > n + 15) {
    writeMessage(UNITNR.LUERR, "(//'" + sr + "Q=',I3,' NOT ALLOWED(QMAX=15+N)'//)", {q});
    ier = 3;
    q = n + 15;
  }
  if (q < n) {
    ier = 2;
    q = n;
  }
  if (incr < 1 || incr > n) {
    writeMessage(UNITNR.LUERR, "(//'" + sr + "INCR=',I3,' NOT OK(0<INCR<N+1)'//)", {incr});
    ier = 1;
    incr = 1;
  }
  if (q > QLOC) {
    writeMessage(UNITNR.LUERR, "(//'" + sr + "Q=',I3,' GT QLOC=',I3//)", {q, QLOC});
    ier = 1;
    incr = 1;
  }
  st.fact.assign(q + 1, 1.0);
  for (int i = 1; i <= q; ++i) st.fact[i] = st.fact[i - 1] * i;
  st.first = false;
}

// A larger degree than on the first call: extend the saved factorials to Q!.
void CollocationIntegrator::extendFactorials(RoutineState& st, int q) {
  const int old = static_cast<int>(st.fact.size());
  if (old >= q + 1) return;
  st.fact.resize(q + 1);
  for (int i = old; i <= q; ++i) st.fact[i] = st.fact[i - 1] * i;
}

void CollocationIntegrator::prepareWork(int n, int q, int neq) {
  const std::size_t nf = static_cast<std::size_t>(neq) * (q - n + 2);
  const std::size_t ny = static_cast<std::size_t>(neq) * n;
  if (f_.size() < nf) f_.resize(nf);
  if (yk_.size() < ny) yk_.resize(ny);
}

void CollocationIntegrator::evalRhs(const DeqRhs& fct, double t, const double* y, double* f) {
  fct(t, y, f);
  ++rhsCalls_;
  ++totalRhsCalls_;
}

void CollocationIntegrator::taylorStart(int n, int neq, double h, const double* y0,
                                        const double* f0, double* coef,
                                        const std::vector<double>& fact) {
  double hi = 1.0;  // H^i
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < neq; ++j)
      coef[static_cast<long>(i) * neq + j] = y0[static_cast<long>(i) * neq + j] * hi / fact[i];
    hi *= h;
  }
  for (int j = 0; j < neq; ++j) coef[static_cast<long>(n) * neq + j] = f0[j] * hi / fact[n];
}

// Start of an interval shared by COLLON and COLLOR: the right-hand side at T0
// (also kept as the derivative at the start) and, on the first interval
// (HOLD = 0) or when Q = N, the Taylor polynomial from the initial values.
// Returns the degree from which the iteration starts, or -1 when the Taylor
// polynomial is already the whole result (Q = N).
int CollocationIntegrator::startInterval(const DeqRhs& fct, RoutineState& st, int n, int q,
                                         int neq, double t0, double h, const double* y0,
                                         double* f, double* coef, double& hold) {
  evalRhs(fct, t0, y0, f);
  std::copy(f, f + neq, f + neq);
  if (hold == 0.0 || q == n) {
    taylorStart(n, neq, h, y0, f, coef, st.fact);
    st.tprev = t0;
    const bool fresh = hold == 0.0;
    hold = h;
    if (q == n) return -1;
    if (fresh) return n;
  }
  return q;
}

void CollocationIntegrator::differences(int neq, int m) {
  // Forward differences in place over columns 1..m+1: column i+1 becomes Delta^i f_0.
  double* f = f_.data();
  for (int level = 1; level <= m; ++level)
    for (int i = m + 1; i >= level + 1; --i)
      for (int j = 0; j < neq; ++j)
        f[static_cast<long>(i) * neq + j] -= f[static_cast<long>(i - 1) * neq + j];
}

void CollocationIntegrator::highCoefficients(int n, int neq, int m, double h, double hgrid,
                                             const std::vector<double>& fact, double* coef) {
  // COEF(j,N+K) = [sum_{J=K..m} A(K,J) Delta^J f_j] / hgrid^K * K!/(N+K)! * H^(N+K)
  const double* f = f_.data();
  double hn = 1.0;  // H^N
  for (int i = 0; i < n; ++i) hn *= h;
  double hk = 1.0, hnk = hn;
  for (int k = 1; k <= m; ++k) {
    hk *= hgrid;
    hnk *= h;
    const double factor = fact[k] / fact[n + k] * hnk;
    double* ck = coef + static_cast<long>(n + k) * neq;
    for (int j = 0; j < neq; ++j) ck[j] = 0.0;
    for (int jj = k; jj <= m; ++jj) {
      const double a = stirlingSeries(k, jj);
      const double* fj = f + static_cast<long>(jj + 1) * neq;
      for (int j = 0; j < neq; ++j) ck[j] += a * fj[j];
    }
    for (int j = 0; j < neq; ++j) ck[j] = ck[j] / hk * factor;
  }
}

void CollocationIntegrator::COLLON(const DeqRhs& fct, int n, int& q, int& incr, int iter, int neq,
                                   double h, double /*reserved*/, double t0, const double* y0,
                                   double& hold, double* coef, double& errcon, int& ier) {
  checkDimension("COLLON", neq);
  if (collon_.first) {
    firstCall("COLLON", collon_, n, q, incr, ier);
    errcon_ = collocationErrorConstant(q - n);
    errcon = errcon_;
  } else {
    extendFactorials(collon_, q);
  }
  prepareWork(n, q, neq);
  passes_ = 0;
  rhsCalls_ = 0;
  const auto& fact = collon_.fact;
  double* f = f_.data();
  double* yk = yk_.data();

  checkFinite("COLLON", "INITIAL STATE", y0, static_cast<long>(n) * neq, t0);
  int d = startInterval(fct, collon_, n, q, neq, t0, h, y0, f, coef, hold);
  if (d < 0) {
    if (!trial_) checkFinite("COLLON", "SOLUTION", coef, static_cast<long>(q + 1) * neq, t0);
    return;
  }
  int c = 0;
  for (int pass = 1; pass <= MAXPASS; ++pass) {
    const int d0 = d;
    d = std::min(d + incr, q);
    const int m = d - n;
    for (int k = 1; k <= m; ++k) {
      const double tau = k * h / (q - n);
      POLEVA(n, d0, neq, t0 - collon_.tprev + tau, hold, coef, yk);
      evalRhs(fct, t0 + tau, yk, f + static_cast<long>(k + 1) * neq);
    }
    differences(neq, m);
    highCoefficients(n, neq, m, h, h / (q - n), fact, coef);
    taylorStart(n, neq, h, y0, f, coef, fact);
    hold = h;
    collon_.tprev = t0;
    ++passes_;
    if (d == q) {
      if (c == iter) break;
      ++c;
    }
  }
  // Within COLLEC a polynomial that is not finite is a rejected try (a smaller step
  // may give a finite one); COLLEC ends the run when no try gives one.
  if (!trial_) checkFinite("COLLON", "SOLUTION", coef, static_cast<long>(q + 1) * neq, t0);
}

void CollocationIntegrator::COLLEC(const DeqRhs& fct, const ErrPrc& errprc, int n, int& q,
                                   int& incr, int init, int iter, int neq, double& h, double t0,
                                   const double* y0, double tol, double* coef, double& hnew,
                                   double* derr, int& ier) {
  if (init == 1) collecHold_ = 0.0;
  failed_ = false;
  int passes = 0;
  long calls = 0;
  double errconArg = 0.0;
  for (int tr = 1; tr <= MAXTRY; ++tr) {
    trial_ = true;
    try {
      COLLON(fct, n, q, incr, iter, neq, h, 0.0, t0, y0, collecHold_, coef, errconArg, ier);
    } catch (...) {
      trial_ = false;
      throw;
    }
    trial_ = false;
    passes += passes_;
    calls += rhsCalls_;
    tries_ = tr;
    errprc(q, n, neq, tol, y0, coef, h, errcon_, hnew, derr);
    double r = hnew / h;
    bool bounded = false;
    if (std::isinf(r) && r > 0.0) {
      // No measurable error: the largest step the driver accepts.
      hnew = rmax_ * h;
      r = rmax_;
    } else if (!(r > 0.0) || !std::isfinite(r)) {
      // Zero, negative or not a number: retry with half the step.
      hnew = 0.5 * h;
      bounded = true;
    }
    if (!bounded && hnew > maxStep_) {
      hnew = maxStep_;
      r = hnew / h;
    }
    if (!bounded && r >= 0.5 && r <= rmax_) {
      passes_ = passes;
      rhsCalls_ = calls;
      return;
    }
    if (tr < MAXTRY) {
      h = hnew;
      collecHold_ = 0.0;
    }
  }
  passes_ = passes;
  rhsCalls_ = calls;
  failed_ = true;
  writeMessage(UNITNR.LUERR, "(//' *** SR COLLEC: TOO MANY ITERATIONS AT T0=',D20.10)", {t0});
  checkFinite("COLLEC", "SOLUTION", coef, static_cast<long>(q + 1) * neq, t0);
}

void CollocationIntegrator::COLLOR(const DeqRhs& fct, int n, int& q, int& incr, int iter,
                                   int neq, const double* tb, const double* yb, double& hold,
                                   double& t0, double& h, double* y0, double* coef, int& ier) {
  if (n < 2) throw std::invalid_argument("COLLOR solves second-order systems (N >= 2)");
  checkDimension("COLLOR", neq);
  if (collor_.first) {
    firstCall("COLLOR", collor_, n, q, incr, ier);
  } else {
    extendFactorials(collor_, q);
  }
  prepareWork(n, q, neq);
  passes_ = 0;
  rhsCalls_ = 0;
  const auto& fact = collor_.fact;
  double* f = f_.data();
  double* yk = yk_.data();

  t0 = tb[0];
  h = tb[1] - tb[0];
  const double* yb1 = yb;
  const double* yb2 = yb + neq;
  for (int j = 0; j < neq; ++j) {
    y0[j] = yb1[j];
    y0[neq + j] = (yb2[j] - yb1[j]) / h;
  }
  for (long i = 2L * neq; i < static_cast<long>(n) * neq; ++i) y0[i] = 0.0;

  checkFinite("COLLOR", "BOUNDARY VALUES", yb, 2L * neq, tb[0]);
  int d = startInterval(fct, collor_, n, q, neq, t0, h, y0, f, coef, hold);
  if (d < 0) {
    checkFinite("COLLOR", "SOLUTION", coef, static_cast<long>(q + 1) * neq, t0);
    return;
  }
  int c = 0;
  for (int pass = 1; pass <= MAXPASS; ++pass) {
    const int d0 = d;
    d = std::min(d + incr, q);
    const int m = d - n;
    for (int k = 0; k <= m; ++k) {
      const double tau = k * h / m;
      POLEVA(n, d0, neq, t0 - collor_.tprev + tau, hold, coef, yk);
      evalRhs(fct, t0 + tau, yk, f + static_cast<long>(k + 1) * neq);
    }
    differences(neq, m);
    highCoefficients(n, neq, m, h, h / m, fact, coef);
    // First derivative from the far boundary (COEF(.,N) still of the previous pass).
    for (int j = 0; j < neq; ++j) {
      double sum = 0.0;
      for (int i = n; i <= d; ++i) sum += coef[static_cast<long>(i) * neq + j];
      y0[neq + j] = (yb2[j] - yb1[j] - sum) / h;
    }
    taylorStart(n, neq, h, y0, f + neq, coef, fact);
    hold = h;
    collor_.tprev = t0;
    ++passes_;
    if (d == q) {
      if (c == iter) break;
      ++c;
    }
  }
  checkFinite("COLLOR", "SOLUTION", coef, static_cast<long>(q + 1) * neq, t0);
}

}  // namespace tl
