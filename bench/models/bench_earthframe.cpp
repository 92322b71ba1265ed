// Cost of one hour of 30-second celestial-to-Earth-fixed transformations
// (r_E = R*N*P*r with pole values and sidereal time) with and without the grid
// caches of PRECMT and NUTAMT, and with the arc table of MOSUPN.
//
// Checks the transformed vectors of the timed runs: with the caches within 1 mm of the
// rigorous matrices' (a 7000 km vector), and the arc table's Sun and Moon finite.
//
// Usage: tl_bench_earthframe [--smallest] [HOURS]   (default 200, --smallest 2; at most
// 140 hours stay inside one pole-file window; needs the pole file made by
// tools/make-test-data.sh)
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "arctables.h"
#include "benchcheck.h"
#include "calendar.h"
#include "framestate.h"
#include "keys.h"
#include "pole.h"
#include "precnut.h"
#include "refsys.h"
#include "sunmoon.h"
#include "vecmat.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kPerHour = 120;  // 30-second steps
constexpr double kStep = 30.0 / 86400.0;
constexpr double kTt = 51.184 / 86400.0;

double sink = 0.0;

// One transformation at GPS epoch T with the given precession and nutation matrices;
// the result in W.
void transform(double t, double p[3][3], double n[3][3], double w[3]) {
  double x, y, ut1, gps;
  tl::POLVAL(t, 1, x, y, ut1, gps);
  const double gst = tl::GMSTRA(t - gps + ut1);
  double r[3][3], rn[3][3], rnp[3][3];
  tl::ERTPOL(gst, x, y, r);
  tl::MATM3(r, n, rn);
  tl::MATM3(rn, p, rnp);
  const double v[3] = {7000e3, 100e3, -50e3};
  tl::MATV3(v, rnp, w);
  sink += w[0];
}

// Microseconds per hour of STEP(t, w) over HOURS hours; the results W of every step
// (3 per step) in OUT.
template <class F>
double perHourMicroseconds(int hours, double start, std::vector<double>& out, F step) {
  out.assign(3 * static_cast<std::size_t>(hours) * kPerHour, 0.0);
  const auto t0 = Clock::now();
  for (int h = 0; h < hours; ++h) {
    const double t = start + h * 1.37;  // a new hour, a little more than a day further on
    for (int i = 0; i < kPerHour; ++i) step(t + i * kStep, &out[3 * (static_cast<std::size_t>(h) * kPerHour + i)]);
  }
  const std::chrono::duration<double, std::micro> d = Clock::now() - t0;
  return d.count() / hours;
}

}  // namespace

int main(int argc, char** argv) {
  const bool smallest = tlbench::takeSmallest(argc, argv);
  const int hours = argc > 1 ? std::atoi(argv[1]) : smallest ? 2 : 200;
  const std::string pole = std::string(TL_MODELS_DATA_DIR) + "/pole.dat";
  if (!std::filesystem::exists(pole)) {
    std::printf("bench_earthframe: %s missing (run tools/make-test-data.sh)\n", pole.c_str());
    return tlbench::SKIPPED;
  }
  const std::string dir = std::filesystem::temp_directory_path() / "tl_bench_earthframe";
  std::filesystem::create_directories(dir);
  std::ofstream(dir + "/BENCH.INP") << "ENVIRONMENT 1 \"B\" \"" << TL_MODELS_DATA_DIR << "\"\n\n"
                                     << "POLE 1 \"${B}/pole.dat\"\n\n";
  tl::resetFrameState();
  tl::setCommandLine(std::vector<std::string>{dir + "/BENCH.INP"});
  const double start = 55000.1;
  // Load the pole file's window first (its one reading of the file is not what is measured).
  {
    double x, y, u, g;
    tl::POLVAL(start, 1, x, y, u, g);
  }

  // With the caches: PRECMT on a 0.5-hour grid, NUTAMT (full series) on a 1-hour grid.
  std::vector<double> withCaches, rigorous;
  const double cached = perHourMicroseconds(hours, start, withCaches, [](double t, double* w) {
    double p[3][3], n[3][3];
    tl::PRECMT(2, 0.5, t + kTt, p);
    tl::NUTAMT(2, 1.0, t + kTt, n);
    transform(t, p, n, w);
  });
  const long fills = tl::precnutState().prec.fills + tl::precnutState().nut.fills;

  // Without: the rigorous matrices at every epoch (the full series reads the
  // celestial pole offsets from the pole file each time).
  const double direct = perHourMicroseconds(hours, start, rigorous, [](double t, double* w) {
    double p[3][3], n[3][3];
    tl::PREJ20(t + kTt, p);
    tl::NUTTAB(t + kTt, n);
    transform(t, p, n, w);
  });

  // The arc table: built once per hour (0.5-hour grid), then evaluated.
  tl::REFSYS = 2;
  double xp, yp, ut1, gps, pre[3][3], nut[3][3], sun[4], moon[4];
  bool tableFinite = true;
  const auto b0 = Clock::now();
  for (int h = 0; h < hours; ++h) {
    const double t = start + h * 1.37;
    tl::MOSUPN(0.0, -1, t, t + 1.0 / 24.0, 0.5, xp, yp, ut1, gps, pre, nut, sun, moon);
    for (int i = 0; i < kPerHour; ++i) {
      tl::MOSUPN(t + i * kStep, -1, 0, 0, 0, xp, yp, ut1, gps, pre, nut, sun, moon);
      const double s = sun[0] + moon[0] + pre[0][0] + nut[0][0] + xp;
      tableFinite = tableFinite && std::isfinite(s);
      sink += s;
    }
  }
  const std::chrono::duration<double, std::micro> arc = Clock::now() - b0;

  std::printf("bench_earthframe: %d hours of %d transformations (30 s apart)\n", hours, kPerHour);
  std::printf("  with PRECMT/NUTAMT grid caches : %10.1f us per hour (%ld rigorous matrices in all)\n",
              cached, fills);
  std::printf("  rigorous matrices at each epoch: %10.1f us per hour (%.1f x)\n", direct, direct / cached);
  std::printf("  MOSUPN table (build + 120 evaluations of all quantities): %10.1f us per hour\n",
              arc.count() / hours);
  std::printf("  (checksum %.3g)\n", sink);
  std::filesystem::remove_all(dir);
  tlbench::Checks check;
  double worst = 0;
  for (std::size_t i = 0; i < rigorous.size(); i += 3) {
    const double d = std::hypot(withCaches[i] - rigorous[i], withCaches[i + 1] - rigorous[i + 1],
                                withCaches[i + 2] - rigorous[i + 2]);
    worst = std::max(worst, std::isfinite(d) ? d : HUGE_VAL);
  }
  std::printf("  largest difference with and without the caches: %.3e m\n", worst);
  check.expect(worst < 1e-3, "the cached transformation %.3e m off the rigorous one, at most 1 mm", worst);
  check.expect(tableFinite, "the arc table gave a value that is not finite");
  return check.status();
}
