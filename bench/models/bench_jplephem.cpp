// JPL ephemeris look-ups per second (Moon relative to the Earth, position and velocity)
// at sequential epochs 60 s apart and at random epochs, with JEPEPH and, in the same
// run on the same file, Debian's independent reader (pluto, jpl_pleph).  Ratio = our
// time per look-up / pluto's; below 1 means faster.
//
// Usage: tl_bench_jplephem [FILE]   (default: the shared DE200 file lnxp1990p2040.200,
// 6608-byte records, 1990-2040)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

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

template <class F>
double rate(const std::vector<double>& epochs, F f) {
  const auto t0 = Clock::now();
  for (double jd : epochs) f(jd);
  return epochs.size() / std::chrono::duration<double>(Clock::now() - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
  std::string file = argc > 1 ? argv[1] : std::string(TL_SHARED_DATA_DEFAULT) + "/jpl/lnxp1990p2040.200";
  if (!std::filesystem::exists(file)) {
    std::printf("no ephemeris file %s\n", file.c_str());
    return 1;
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
  for (int i = 0; i < 144000; ++i) seq.push_back(2451545.0 + i * 60.0 / 86400.0);
  std::mt19937 gen(7);
  std::uniform_real_distribution<double> ud(jd0 + 1, jd1 - 1);
  for (int i = 0; i < 200000; ++i) rnd.push_back(ud(gen));

  auto ours = [&](double jd) {
    double rv[6];
    if (tl::JEPEPH(jd, 10, 3, rv) != 0) std::abort();
    sink += rv[0] + rv[3];
  };
  ours(seq[0]);  // opens the file
  const double ourSeq = rate(seq, ours), ourRnd = rate(rnd, ours);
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
  auto theirs = [&](double jd) {
    double rv[6];
    if (jpl_pleph(eph, jd, 10, 3, rv, 1) != 0) std::abort();
    sink += rv[0] + rv[3];
  };
  const double plSeq = rate(seq, theirs), plRnd = rate(rnd, theirs);
  jpl_close_ephemeris(eph);
  std::printf(" sequential %10.0f %12.0f %12.3f\n", ourSeq, plSeq, plSeq / ourSeq);
  std::printf(" random     %10.0f %12.0f %12.3f\n", ourRnd, plRnd, plRnd / ourRnd);
#else
  std::printf(" sequential %10.0f   (pluto not installed)\n random     %10.0f\n", ourSeq, ourRnd);
#endif
  std::printf("(sink %g)\n", sink);
  return 0;
}
