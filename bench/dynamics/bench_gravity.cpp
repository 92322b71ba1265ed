// Force evaluations per second of the gravity field (GravityField::evaluate: potential
// and acceleration, and with the gravity gradient) at degrees 20, 70 and 120, and in the
// same run GeographicLib's SphericalHarmonic (potential and acceleration, Clenshaw
// summation) with the same coefficients and points.  Ratio = our time per evaluation
// (potential and acceleration) / GeographicLib's; below 1 means faster.
//
// Checks the accelerations of the timed runs: ours equal GeographicLib's (times GM/a, the
// factor its sums leave out) to 1e-11 of their size at every point and degree.
//
// Usage: tl_bench_gravity [--smallest] [SECONDS per measurement, default 0.5; --smallest 0.02]
#include <GeographicLib/SphericalHarmonic.hpp>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "benchcheck.h"
#include "gravity.h"

namespace {

using Clock = std::chrono::steady_clock;
double sink = 0.0;

// Evaluations per second of F over the point list, repeated for about SECONDS.
template <class F>
double rate(const std::vector<std::array<double, 3>>& pts, double seconds, F f) {
  long count = 0;
  const auto t0 = Clock::now();
  double elapsed = 0.0;
  do {
    for (const auto& p : pts) f(p.data());
    count += static_cast<long>(pts.size());
    elapsed = std::chrono::duration<double>(Clock::now() - t0).count();
  } while (elapsed < seconds);
  return count / elapsed;
}

}  // namespace

int main(int argc, char** argv) {
  const bool smallest = tlbench::takeSmallest(argc, argv);
  const double seconds = argc > 1 ? std::atof(argv[1]) : smallest ? 0.02 : 0.5;
  tlbench::Checks check;
  const double gm = 3.986004415e14, ae = 6378136.3;
  // Coefficients of a realistic size (Kaula's rule 1e-5/n^2), fixed seed.
  std::mt19937 gen(12345);
  std::normal_distribution<double> nd;
  std::vector<double> c(tl::MAXCOE), s(tl::MAXCOE);
  for (int n = 2; n <= tl::MAXDEG; ++n)
    for (int m = 0; m <= n; ++m) {
      c[tl::cindex(n, m)] = 1e-5 / (n * n) * nd(gen);
      if (m > 0) s[tl::cindex(n, m)] = 1e-5 / (n * n) * nd(gen);
    }
  c[tl::cindex(2, 0)] = -4.84165e-4;
  // Points from 300 km to GPS height, every latitude.
  std::vector<std::array<double, 3>> pts;
  std::uniform_real_distribution<double> ud(0.0, 1.0);
  for (int i = 0; i < 1000; ++i) {
    const double r = 6678e3 + ud(gen) * 20000e3, z = 2 * ud(gen) - 1, lon = 2 * M_PI * ud(gen);
    const double rho = r * std::sqrt(1 - z * z);
    pts.push_back({rho * std::cos(lon), rho * std::sin(lon), r * z});
  }
  std::printf("gravity field: evaluations per second (%zu points, %.2f s per figure)\n", pts.size(), seconds);
  std::printf(" degree   acc(ours)   acc+grad(ours)   acc(GeographicLib)   ratio ours/GeographicLib\n");
  for (int N : {20, 70, 120}) {
    tl::GravityField field;
    field.set(N, gm, ae, c, s);
    std::vector<double> cg, sg;
    for (int m = 0; m <= N; ++m)
      for (int n = m; n <= N; ++n) {
        cg.push_back(n == 0 ? 0.0 : c[tl::cindex(n, m)]);
        if (m > 0) sg.push_back(s[tl::cindex(n, m)]);
      }
    const GeographicLib::SphericalHarmonic sh(cg, sg, N, ae, GeographicLib::SphericalHarmonic::FULL);
    // The accelerations of the timed runs, per point (checked below).
    std::vector<std::array<double, 3>> ours(pts.size()), theirs(pts.size());
    auto index = [&](const double* x) { return reinterpret_cast<const std::array<double, 3>*>(x) - pts.data(); };
    const double oursAcc = rate(pts, seconds, [&](const double* x) {
      double u, a[3];
      field.evaluate(x, u, a, nullptr);
      sink += u + a[0];
      ours[index(x)] = {a[0], a[1], a[2]};
    });
    const double oursGrad = rate(pts, seconds, [&](const double* x) {
      double u, a[3], g[9];
      field.evaluate(x, u, a, g);
      sink += u + a[0] + g[0];
    });
    const double geo = rate(pts, seconds, [&](const double* x) {
      double gx, gy, gz;
      sink += sh(x[0], x[1], x[2], gx, gy, gz) + gx;
      theirs[index(x)] = {gm / ae * gx, gm / ae * gy, gm / ae * gz};
    });
    double worst = 0;
    for (std::size_t i = 0; i < pts.size(); ++i) {
      double d2 = 0, a2 = 0;
      for (int k = 0; k < 3; ++k) {
        d2 += (ours[i][k] - theirs[i][k]) * (ours[i][k] - theirs[i][k]);
        a2 += theirs[i][k] * theirs[i][k];
      }
      worst = std::max(worst, std::isfinite(d2) && a2 > 0 ? std::sqrt(d2 / a2) : HUGE_VAL);
    }
    check.expect(worst < 1e-11, "degree %d: acceleration %.3e off GeographicLib's (relative), at most 1e-11", N, worst);
    std::printf(" %6d %11.0f %16.0f %20.0f %26.3f\n", N, oursAcc, oursGrad, geo, geo / oursAcc);
  }
  std::printf("(sink %g)\n", sink);
  return check.status();
}
