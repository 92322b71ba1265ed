// Integrates a one-day low-Earth Kepler orbit with the collocation integrator
// (COLLEC with ERROR1, each interval used over [T0, T0+HNEW]) and with GSL's
// Runge-Kutta-Prince-Dormand 8(9) at the same final accuracy, and prints the
// right-hand-side calls and the time of each.  Checks: the collocation's final position
// error is below a metre (0.1 mm at the defaults), and GSL reaches it.
//
//   tl_bench_collocation [--smallest] [Q ITER MAXVEL_REL RMAX]   (defaults 10 2 1e-12 2;
//   --smallest times 3 runs of each instead of 50)
#include <gsl/gsl_errno.h>
#include <gsl/gsl_odeiv2.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "benchcheck.h"
#include "kepler.h"

namespace {

constexpr double DEG = M_PI / 180;
constexpr double SPAN = 86400.0;
const kepler::Elements leo{6778137.0, 0.001, 51.6 * DEG, 30 * DEG, 40 * DEG, 0.3};

double posError(const double* y) {
  double r[3], v[3];
  kepler::state(leo, SPAN, r, v);
  return std::sqrt((y[0] - r[0]) * (y[0] - r[0]) + (y[1] - r[1]) * (y[1] - r[1]) +
                   (y[2] - r[2]) * (y[2] - r[2]));
}

struct Outcome {
  double error;  // final position error, m
  long calls;
  int steps;
};

// Collocation over the day; final state from the last interval's polynomial.
Outcome collocation(int q, int iter, double tol, double rmax) {
  tl::CollocationIntegrator integ(rmax);
  tl::Error1 error1;
  const tl::ErrPrc errprc = error1.procedure();
  int qq = q, incr = 1, ier = 0, steps = 0;
  std::vector<double> coef(3 * (q + 1)), derr(6);
  double y0[6];
  kepler::state(leo, 0, y0, y0 + 3);
  double t = 0, h = 60, hnew = 0;
  int init = 1;
  const tl::DeqRhs fct = [](double, const double* y, double* f) { kepler::twoBody(y, f); };
  while (t < SPAN) {
    integ.COLLEC(fct, errprc, 2, qq, incr, init, iter, 3, h, t, y0, tol, coef.data(), hnew, derr.data(),
                 ier);
    init = 0;
    ++steps;
    const double use = std::min(hnew, SPAN - t);
    tl::POLEVA(2, qq, 3, use, h, coef.data(), y0);
    t += use;
    h = hnew;
  }
  return {posError(y0), integ.totalRhsCalls(), steps};
}

struct GslCount {
  long calls = 0;
};

int gslRhs(double, const double y[], double f[], void* params) {
  ++static_cast<GslCount*>(params)->calls;
  f[0] = y[3];
  f[1] = y[4];
  f[2] = y[5];
  kepler::twoBody(y, f + 3);
  return GSL_SUCCESS;
}

Outcome rk8pd(double eps) {
  GslCount count;
  gsl_odeiv2_system sys = {gslRhs, nullptr, 6, &count};
  gsl_odeiv2_driver* d = gsl_odeiv2_driver_alloc_y_new(&sys, gsl_odeiv2_step_rk8pd, 60.0, 0.0, eps);
  double y[6], t = 0;
  kepler::state(leo, 0, y, y + 3);
  gsl_odeiv2_driver_apply(d, &t, SPAN, y);
  gsl_odeiv2_driver_free(d);
  return {posError(y), count.calls, 0};
}

// Shortest of REPS timed runs (the least disturbed by other load).
template <class F>
double seconds(F f, int reps) {
  double best = 1e30;
  for (int i = 0; i < reps; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  const bool smallest = tlbench::takeSmallest(argc, argv);
  const int q = argc > 1 ? std::atoi(argv[1]) : 10;
  const int iter = argc > 2 ? std::atoi(argv[2]) : 2;
  const double rel = argc > 3 ? std::atof(argv[3]) : 1e-12;
  const double rmax = argc > 4 ? std::atof(argv[4]) : 2.0;
  double r[3], v[3];
  kepler::state(leo, 0, r, v);
  const double tol = rel * std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);

  const Outcome col = collocation(q, iter, tol, rmax);
  // The loosest GSL relative tolerance that reaches the collocation's final error
  // (bisection on its logarithm; the error falls with the tolerance).
  double lo = -16, hi = -4;
  for (int i = 0; i < 40; ++i) {
    const double mid = 0.5 * (lo + hi);
    if (rk8pd(std::pow(10.0, mid)).error <= col.error) lo = mid;
    else hi = mid;
  }
  const double eps = std::pow(10.0, lo);
  const Outcome gsl = rk8pd(eps);

  const int reps = smallest ? 3 : 50;
  const double tc = seconds([&] { collocation(q, iter, tol, rmax); }, reps);
  const double tg = seconds([&] { rk8pd(eps); }, reps);

  std::printf("One day of a low-Earth Kepler orbit (a = 6778.137 km, e = 0.001)\n");
  std::printf("%-44s %14s %10s %12s\n", "integrator", "final |dr| m", "RHS calls", "time ms");
  char name[64];
  std::snprintf(name, sizeof name, "collocation Q=%d ITER=%d MAXVEL=%.0e|v| RMAX=%g", q, iter, rel, rmax);
  std::printf("%-44s %14.3e %10ld %12.3f\n", name, col.error, col.calls, tc * 1e3);
  std::snprintf(name, sizeof name, "GSL rk8pd eps_rel=%.2e", eps);
  std::printf("%-44s %14.3e %10ld %12.3f\n", name, gsl.error, gsl.calls, tg * 1e3);
  std::printf("collocation intervals: %d\n", col.steps);
  tlbench::Checks check;
  check.expect(std::isfinite(col.error) && col.error < 1.0, "collocation final error %.3e m, at most 1 m", col.error);
  check.expect(gsl.error <= col.error, "GSL rk8pd error %.3e m above the collocation's %.3e m", gsl.error, col.error);
  return check.status();
}
