// JPL ephemeris look-ups per second (Moon relative to the Earth, position and velocity)
// at sequential epochs 60 s apart and at random epochs, with JEPEPH and, in the same
// run on the same file, Debian's independent reader (pluto, jpl_pleph).  Ratio = our
// time per look-up / pluto's; below 1 means faster.
//
// Checks every look-up of the timed runs: each succeeds and gives the Moon between
// 350000 and 410000 km from the Earth, and with pluto the same position to 1 mm.
//
// Usage: tl_bench_jplephem [--smallest] [FILE]   (default: the shared DE200 file
// lnxp1990p2040.200, 6608-byte records, 1990-2040; --smallest looks up 2000 epochs of
// each kind instead of 144000 and 200000)
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "benchcheck.h"
#include "framestate.h"
#include "jplephem.h"
#include "keys.h"
#include "unitnr.h"
#include "units.h"

#ifdef TL_HAVE_PLUTO
#include <pluto/jpleph.h>
#endif

namespace {

using Clock = std::chrono::steady_clock;
double sink = 0.0;

// Look-ups per second of F(jd, rv) over EPOCHS; the states (6 per epoch) in OUT.
template <class F>
double rate(const std::vector<double>& epochs, std::vector<double>& out, F f) {
  out.assign(6 * epochs.size(), 0.0);
  const auto t0 = Clock::now();
  for (std::size_t i = 0; i < epochs.size(); ++i) f(epochs[i], &out[6 * i]);
  return epochs.size() / std::chrono::duration<double>(Clock::now() - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
  const bool smallest = tlbench::takeSmallest(argc, argv);
  std::string file = argc > 1 ? argv[1] : std::string(TL_SHARED_DATA_DEFAULT) + "/jpl/lnxp1990p2040.200";
  if (!std::filesystem::exists(file)) {
    std::printf("no ephemeris file %s\n", file.c_str());
    return tlbench::SKIPPED;
  }
  file = std::filesystem::absolute(file).string();
  const std::string inp = (std::filesystem::temp_directory_path() / "tl_bench_jplephem.inp").string();
  std::ofstream(inp) << "JPLEPH  1  \"" << file << "\"\n";
  tl::resetFrameState();
  tl::fillUnitNumbers();
  tl::setCommandLine(std::vector<std::string>{inp});
  tl::jplState().ctrl.ncomp = 2;

  // Epochs inside 1990-2040: 100 days of 60-second steps, and 200000 random ones.
  const double jd0 = 2447892.5, jd1 = 2466154.5;
  std::vector<double> seq, rnd;
  const int nseq = smallest ? 2000 : 144000, nrnd = smallest ? 2000 : 200000;
  for (int i = 0; i < nseq; ++i) seq.push_back(2451545.0 + i * 60.0 / 86400.0);
  std::mt19937 gen(7);
  std::uniform_real_distribution<double> ud(jd0 + 1, jd1 - 1);
  for (int i = 0; i < nrnd; ++i) rnd.push_back(ud(gen));

  long failures = 0;
  auto ours = [&](double jd, double* rv) {
    if (tl::JEPEPH(jd, 10, 3, rv) != 0) ++failures;
    sink += rv[0] + rv[3];
  };
  double first[6];
  ours(seq[0], first);  // opens the file
  std::vector<double> oursSeq, oursRnd;
  const double ourSeq = rate(seq, oursSeq, ours), ourRnd = rate(rnd, oursRnd, ours);
  tlbench::Checks check;
  check.expect(failures == 0, "%ld look-ups failed", failures);
  // The states are in AU and AU/day.
  const double au = tl::jplState().head.au;
  double rmin = HUGE_VAL, rmax = 0;
  for (const std::vector<double>* v : {&oursSeq, &oursRnd})
    for (std::size_t i = 0; i < v->size(); i += 6) {
      const double r = std::hypot((*v)[i], (*v)[i + 1], (*v)[i + 2]) * au;
      rmin = std::min(rmin, std::isfinite(r) ? r : 0.0);
      rmax = std::max(rmax, std::isfinite(r) ? r : HUGE_VAL);
    }
  check.expect(rmin > 350000 && rmax < 410000, "Moon distances %.0f to %.0f km, not within 350000 to 410000 km", rmin,
               rmax);
  std::printf("JPL reader, record length %zu bytes: look-ups (position and velocity) per second\n",
              tl::jplState().recordLength);
  std::printf("              ours        pluto      ratio ours/pluto\n");
#ifdef TL_HAVE_PLUTO
  char names[400][6];
  double values[400];
  void* eph = jpl_init_ephemeris(file.c_str(), names, values);
  if (!eph) {
    std::printf("pluto cannot open %s\n", file.c_str());
    return 1;
  }
  long theirFailures = 0;
  auto theirs = [&](double jd, double* rv) {
    if (jpl_pleph(eph, jd, 10, 3, rv, 1) != 0) ++theirFailures;
    sink += rv[0] + rv[3];
  };
  std::vector<double> theirSeq, theirRnd;
  const double plSeq = rate(seq, theirSeq, theirs), plRnd = rate(rnd, theirRnd, theirs);
  jpl_close_ephemeris(eph);
  check.expect(theirFailures == 0, "%ld look-ups of pluto failed", theirFailures);
  // pluto gives AU and AU/day as well.
  double worst = 0;
  for (auto [a, b] : {std::pair{&oursSeq, &theirSeq}, std::pair{&oursRnd, &theirRnd}})
    for (std::size_t i = 0; i < a->size(); i += 6) {
      const double d = std::hypot((*a)[i] - (*b)[i], (*a)[i + 1] - (*b)[i + 1], (*a)[i + 2] - (*b)[i + 2]) * au;
      worst = std::max(worst, std::isfinite(d) ? d : HUGE_VAL);
    }
  std::printf("largest difference to pluto: %.3e km\n", worst);
  check.expect(worst < 1e-6, "positions %.3e km off pluto's, at most 1 mm", worst);
  std::printf(" sequential %10.0f %12.0f %12.3f\n", ourSeq, plSeq, plSeq / ourSeq);
  std::printf(" random     %10.0f %12.0f %12.3f\n", ourRnd, plRnd, plRnd / ourRnd);
#else
  std::printf(" sequential %10.0f   (pluto not installed)\n random     %10.0f\n", ourSeq, ourRnd);
#endif
  std::printf("(sink %g)\n", sink);
  return check.status();
}
