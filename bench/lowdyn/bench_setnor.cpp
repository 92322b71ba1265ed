// SETNOR: accumulation and solution time against the number of stochastic pulses
// (one day of positions every 30 s, 6 elements and 9 empirical accelerations, 0 to
// 400 pulses), against the peer: dense normal equations in which every observation
// equation carries all pulse columns (the same SYMIN8 solution).  SETNOR keeps one
// block of 15 parameters per pulse interval and forms the pulse rows once per
// solution, so its accumulation does not grow with the pulses and its pulse-pulse
// block grows as pulses^2.  Both solve the same equations (the same residuals; the pulses'
// pseudo-observations, weight (RMS_APRIORI / sigma)^2, on the dense diagonal as well):
// checked, the improvements agree to 1e-6 of their largest.
//
//   tl_bench_setnor [--smallest]   (--smallest: 0 and 50 pulses only)
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include <unistd.h>
#include <vector>

#include "benchcheck.h"
#include "constants.h"
#include "framestate.h"
#include "keys.h"
#include "numutil.h"
#include "setnor.h"
#include "unitnr.h"
#include "units.h"

namespace {

using Clock = std::chrono::steady_clock;
double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

}  // namespace

int main(int argc, char** argv) {
  const bool smallest = tlbench::takeSmallest(argc, argv);
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("tl_bench_setnor_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::ofstream(dir / "B.INP") << "STOCHP 1 \"" << (dir / "STOCH.OUT").string() << "\"\n";
  tl::resetFrameState();
  tl::fillUnitNumbers();
  tl::setCommandLine(std::vector<std::string>{(dir / "B.INP").string()});
  tl::CONSTS.GM = 3.986004418e14;
  std::ostringstream sink;
  tl::FileUnits::instance().setConsole(nullptr, &sink);

  constexpr int NOBS = 2880, NDYN = 9;
  std::mt19937 rng(1);
  std::uniform_real_distribution<double> u(-1, 1);
  std::vector<double> tobs(NOBS), sig(NOBS, 0.02), dt(NOBS, 0.0);
  std::vector<int> typ(NOBS, 1);
  std::vector<double> ysat(NOBS * 42), dedp(NOBS * 6 * NDYN);
  for (int i = 0; i < NOBS; ++i) tobs[i] = 53000.0 + (i + 0.5) * 30.0 / 86400.0;
  for (double& x : ysat) x = u(rng);
  for (double& x : dedp) x = u(rng);
  // Observed minus computed of every coordinate, the same for both solutions.
  std::vector<double> residual(3 * NOBS);
  for (double& x : residual) x = 0.01 * u(rng);
  tlbench::Checks check;
  std::printf("%8s %6s %12s %12s %12s %12s %8s\n", "pulses", "NPAR", "accum (s)", "solve (s)", "dense acc", "dense sol",
              "ratio");
  const std::vector<int> pulses = smallest ? std::vector<int>{0, 50} : std::vector<int>{0, 50, 100, 200, 400};
  for (int npul : pulses) {
    std::vector<tl::ParDesc> pd;
    const int npar = 6 + NDYN + npul;
    for (int t = 1; t <= 6; ++t) pd.push_back({3, 1, 7, t, 0, npar, 0});
    for (int t = 7; t <= 15; ++t) pd.push_back({3, 1, 7, t, 0, npar, 1});
    std::vector<double> pulepo(npul), pulval(npul, 0.0), d(6 * npul);
    for (int k = 1; k <= npul; ++k) {
      pd.push_back({3, 1, 7, 100 + (k - 1) % 3 + 1, k, npar, 0});
      pulepo[k - 1] = 53000.0 + (k - 1) / 3 * 3.0 / npul + 0.01;  // three directions per epoch
    }
    for (double& x : d) x = u(rng);
    tl::Setnor s;
    tl::SetnorArc a;
    a.ephorb = 1;
    a.tosc = 53000.0;
    const double ele[6] = {6.8e6, 0.001, 1.5, 0.3, 0.2, -100.0};
    for (int e = 0; e < 6; ++e) a.ele[e] = ele[e];
    a.tobsa = tobs.data();
    a.obstyp = typ.data();
    a.sigobs = sig.data();
    a.dtppd = dt.data();
    a.pardsc = &pd;
    a.ndyn = NDYN;
    a.npulse = npul;
    a.pulepo = pulepo.data();
    a.pulval = pulval.data();
    a.stchdl = [&](int i, double dd[6], double& epoch) {
      const int k = i - (6 + NDYN);
      for (int e = 0; e < 6; ++e) dd[e] = d[6 * (k - 1) + e];
      epoch = pulepo[k - 1];
    };
    a.rmsStoch[0] = a.rmsStoch[1] = a.rmsStoch[2] = 1.0;
    a.iter = 4;
    a.lastIteration = false;  // not the arc's last iteration
    const auto t0 = Clock::now();
    auto t1 = t0;
    std::vector<double> improvement;
    for (int i = 0; i < NOBS; ++i) {
      tl::SetnorObs o;
      o.icall = i == 0 ? 1 : (i == NOBS - 1 ? 2 : 0);
      o.tobs = tobs[i];
      o.iobs = i + 1;
      o.ysat = &ysat[42 * i];
      o.dedp1 = &dedp[6 * NDYN * i];
      for (int c = 0; c < 3; ++c) o.resvec[c] = residual[3 * i + c];
      if (o.icall == 2) t1 = Clock::now();
      const tl::SetnorSolution& sol = s(a, o);
      if (sol.solved)
        for (int p = 1; p <= npar; ++p) improvement.push_back(sol.improvement(p));
    }
    const auto t2 = Clock::now();
    // Peer: dense normal equations with the pulse columns in every observation row.
    const auto p0 = Clock::now();
    std::vector<double> n(static_cast<std::size_t>(npar) * (npar + 1) / 2, 0.0), b(npar, 0.0), row(npar);
    for (int i = 0; i < NOBS; ++i) {
      const double* y = &ysat[42 * i];
      for (int c = 0; c < 3; ++c) {
        for (int e = 1; e <= 6; ++e) row[e - 1] = y[3 * e + c];
        for (int j = 0; j < NDYN; ++j) {
          double sum = 0;
          for (int e = 0; e < 6; ++e) sum += row[e] * dedp[6 * NDYN * i + 6 * j + e];
          row[6 + j] = sum;
        }
        for (int k = 0; k < npul; ++k) {
          double sum = 0;
          if (tobs[i] >= pulepo[k])
            for (int e = 0; e < 6; ++e) sum += row[e] * d[6 * k + e];
          row[6 + NDYN + k] = sum;
        }
        const double w = 1.0 / (0.02 * 0.02), r = residual[3 * i + c];
        for (int p = 0; p < npar; ++p) {
          if (row[p] == 0) continue;
          b[p] += w * row[p] * r;
          double* col = &n[tl::packedIndex(1, p + 1)];
          for (int q = 0; q <= p; ++q) col[q] += w * row[p] * row[q];
        }
      }
    }
    // The pulses' pseudo-observations of their values (0), sigma 1 mm/s.
    for (int k = 0; k < npul; ++k) n[tl::packedIndex(6 + NDYN + k + 1, 6 + NDYN + k + 1)] += 1.0 / (1e-3 * 1e-3);
    const auto p1 = Clock::now();
    tl::SYMIN8(npar, n);
    std::vector<double> x(npar, 0.0);
    for (int p = 1; p <= npar; ++p)
      for (int q = 1; q <= npar; ++q) x[p - 1] += n[tl::packedIndex(p, q)] * b[q - 1];
    const auto p2 = Clock::now();
    double worst = 0, largest = 0;
    for (int p = 0; p < npar && p < static_cast<int>(improvement.size()); ++p) {
      worst = std::max(worst, std::isfinite(improvement[p]) ? std::fabs(improvement[p] - x[p]) : HUGE_VAL);
      largest = std::max(largest, std::fabs(x[p]));
    }
    const double acc = seconds(t0, t1), sol = seconds(t1, t2), dacc = seconds(p0, p1), dsol = seconds(p1, p2);
    std::printf("%8d %6d %12.4f %12.4f %12.4f %12.4f %8.3f\n", npul, npar, acc, sol, dacc, dsol, (acc + sol) / (dacc + dsol));
    std::printf("%8s improvements of SETNOR and the dense solution differ by %.2e at most (largest %.2e)\n", "",
                worst, largest);
    check.expect(static_cast<int>(improvement.size()) == npar, "%d pulses: SETNOR gave no solution of %d parameters",
                 npul, npar);
    check.expect(worst <= 1e-6 * largest, "%d pulses: SETNOR's improvements %.3e off the dense solution's (largest %.3e)",
                 npul, worst, largest);
  }
  std::printf("ratio: SETNOR time / dense normal equations time (accumulation + solution)\n");
  tl::FileUnits::instance().reset();
  std::error_code ec;
  fs::remove_all(dir, ec);
  return check.status();
}
