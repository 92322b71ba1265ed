// Force evaluations per second of LOWDYN's force model DEQLDY with every term on
// (degree-70 field, tides, Sun, Moon, relativity, direct radiation, albedo, MSISE-90
// drag, R/S/W accelerations; Sun, Moon, precession, nutation and pole from the arc
// tables of MOSUPN), against the peer: the degree-70 gravity field alone
// (GravityField::evaluate, the same sum DEQLDY makes), both measured in this run
// along a one-day 420 km orbit.  Also prints DEQLDY with only the field switched on.
//
// Checks the accelerations of the timed runs: every one finite, the field's within 0.5%
// of GM/r^2 (J2 is 0.1%), and the further terms between 1e-10 and 1e-5 of it (drag, Sun,
// Moon and tides are about 1e-7 at 420 km).
//
//   tl_bench_deqldy [--smallest] [EVALUATIONS]   (default 20000; --smallest 500)
// Needs the shared EGM2008_90.gfc and the pole file made for the tests (build/data).
#include <algorithm>
#include <ctime>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "arctables.h"
#include "benchcheck.h"
#include "constants.h"
#include "deqldy.h"
#include "framestate.h"
#include "gfcfield.h"
#include "keys.h"
#include "refsys.h"
#include "unitnr.h"

namespace {

constexpr double START = 53504.0;
constexpr int DEGREE = 70;

// States along a circular 420 km orbit of inclination 87 degrees.
void orbitState(double t, double* y, int neq) {
  const double a = 6378137.0 + 420e3, vc = std::sqrt(3.986004418e14 / a), n = vc / a;
  const double node = 30 * M_PI / 180, inc = 87 * M_PI / 180, u = n * t;
  const double p[3] = {std::cos(node), std::sin(node), 0.0};
  const double q[3] = {-std::sin(node) * std::cos(inc), std::cos(node) * std::cos(inc), std::sin(inc)};
  for (int i = 0; i < 3; ++i) {
    y[i] = a * (std::cos(u) * p[i] + std::sin(u) * q[i]);
    y[neq + i] = vc * (-std::sin(u) * p[i] + std::cos(u) * q[i]);
  }
}

// Evaluations per second of processor time of this thread (the machine is shared:
// wall-clock time would count the other processes' share).
double threadSeconds() {
  timespec ts;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return ts.tv_sec + 1e-9 * ts.tv_nsec;
}

template <class F>
double perSecond(int count, F&& f) {
  const double t0 = threadSeconds();
  for (int k = 0; k < count; ++k) f(k);
  return count / (threadSeconds() - t0);
}

}  // namespace

int main(int argc, char** argv) {
  const bool smallest = tlbench::takeSmallest(argc, argv);
  const int count = argc > 1 ? std::atoi(argv[1]) : smallest ? 500 : 20000;
  const std::string pole = std::string(TL_BENCH_DATA_DIR) + "/pole.dat";
  const char* shared = std::getenv("TL_SHARED_DATA");
  const std::string gfc = std::string(shared && *shared ? shared : TL_SHARED_DATA_DEFAULT) + "/gravity/EGM2008_90.gfc";
  if (!std::filesystem::exists(pole) || !std::filesystem::exists(gfc)) {
    std::printf("bench_deqldy: needs %s and %s\n", pole.c_str(), gfc.c_str());
    return tlbench::SKIPPED;
  }
  // Input file naming the pole file; constants of the run.
  const std::string inp = (std::filesystem::temp_directory_path() / "tl_bench_deqldy.inp").string();
  // File names are at most 32 characters: the folder goes through ENVIRONMENT.
  std::ofstream(inp) << "ENVIRONMENT  2\n  \"B\"  \"" << TL_BENCH_DATA_DIR
                     << "\"\n  \"T\"  \"/tmp\"\n\nPOLE  1  \"${B}/pole.dat\"\n";
  tl::resetFrameState();
  tl::fillUnitNumbers();
  tl::setCommandLine(std::vector<std::string>{inp});
  tl::REFSYS = 2;
  gfctest::setForceConstants();
  {
    double xp, yp, ut, gps, p[3][3], n[3][3], s[4], m[4];
    tl::MOSUPN(0.0, -1, START, START + 1.3, 0.5, xp, yp, ut, gps, p, n, s, m);
  }
  const double zero[3] = {0, 0, 0};
  auto makeModel = [&](tl::ForceOptions& o) {
    auto fm = std::make_unique<tl::ForceModel>(o);
    fm->arc.start = START;
    fm->arc.end = START + 1.0;
    fm->drag.setEllipsoid(6378137.0, 6378137.0 * (1 - 1 / 298.257223563), zero, zero, 1.0);
    gfctest::loadGfc(gfc, DEGREE, fm->field);
    return fm;
  };
  tl::ForceOptions all;
  all.neq = 3;
  all.eopPa = 1;
  all.upperN = all.upperM = DEGREE;
  all.genrel = all.moongrav = all.sungrav = all.tides = 1;
  all.rpr0 = all.albedo = all.airdrag = 1;
  all.rprAmRatio = all.dragAmRatio = 0.005;
  all.rprCoeffC = 2.6;
  all.dragCoeffC = 2.2;
  all.dragSolar = 150;
  all.dragMag = 10;
  tl::ForceOptions fieldOnly = all;
  fieldOnly.genrel = fieldOnly.moongrav = fieldOnly.sungrav = fieldOnly.tides = 0;
  fieldOnly.rpr0 = fieldOnly.albedo = fieldOnly.airdrag = 0;
  auto everything = makeModel(all);
  everything->values.empacc[1][0] = 1e-9;
  auto field = makeModel(fieldOnly);

  const double dt = 86400.0 / count;
  std::vector<double> y(6), f(3);
  // The accelerations of the last timed round of each (checked at the end).
  std::vector<double> accAll(3 * static_cast<std::size_t>(count)), accField(accAll.size());
  // Warm-up (first calls load the field's GM and AE).
  everything->DEQLDY(0, (orbitState(0, y.data(), 3), y.data()), f.data());
  field->DEQLDY(0, y.data(), f.data());
  double sink = 0;
  auto runAll = [&] {
    return perSecond(count, [&](int k) {
      orbitState(k * dt, y.data(), 3);
      everything->DEQLDY(k * dt, y.data(), &accAll[3 * static_cast<std::size_t>(k)]);
      sink += accAll[3 * static_cast<std::size_t>(k)];
    });
  };
  auto runFieldModel = [&] {
    return perSecond(count, [&](int k) {
      orbitState(k * dt, y.data(), 3);
      field->DEQLDY(k * dt, y.data(), &accField[3 * static_cast<std::size_t>(k)]);
      sink += accField[3 * static_cast<std::size_t>(k)];
    });
  };
  tl::GravityField& g = field->field;
  auto runPeer = [&] {
    return perSecond(count, [&](int k) {
      orbitState(k * dt, y.data(), 3);
      double u, acc[3];
      g.evaluate(y.data(), u, acc, nullptr);
      sink += acc[0];
    });
  };
  // Three alternating rounds, the best rate of each.
  double rateAll = 0, rateFieldModel = 0, ratePeer = 0;
  for (int round = 0; round < 3; ++round) {
    ratePeer = std::max(ratePeer, runPeer());
    rateAll = std::max(rateAll, runAll());
    rateFieldModel = std::max(rateFieldModel, runFieldModel());
  }
  std::printf("DEQLDY, every term on, degree %d:      %10.0f evaluations/s\n", DEGREE, rateAll);
  std::printf("DEQLDY, gravity field only, degree %d: %10.0f evaluations/s\n", DEGREE, rateFieldModel);
  std::printf("peer: gravity field sum alone, degree %d: %8.0f evaluations/s\n", DEGREE, ratePeer);
  std::printf("ratio time(every term on)/time(field sum alone): %.3f (goal <= 1.3)\n", ratePeer / rateAll);
  std::printf("ratio time(every term on)/time(DEQLDY field only): %.3f\n", rateFieldModel / rateAll);
  std::remove(inp.c_str());
  tlbench::Checks check;
  double worstField = 0, smallTerms = HUGE_VAL, largeTerms = 0;
  bool finite = std::isfinite(sink);
  for (int k = 0; k < count; ++k) {
    const double* a = &accAll[3 * static_cast<std::size_t>(k)];
    const double* g = &accField[3 * static_cast<std::size_t>(k)];
    orbitState(k * dt, y.data(), 3);
    const double r2 = y[0] * y[0] + y[1] * y[1] + y[2] * y[2];
    const double ga = std::sqrt(g[0] * g[0] + g[1] * g[1] + g[2] * g[2]);
    const double d = std::sqrt((a[0] - g[0]) * (a[0] - g[0]) + (a[1] - g[1]) * (a[1] - g[1]) + (a[2] - g[2]) * (a[2] - g[2]));
    finite = finite && std::isfinite(ga) && std::isfinite(d);
    worstField = std::max(worstField, std::fabs(ga / (3.986004418e14 / r2) - 1.0));
    smallTerms = std::min(smallTerms, d / ga);
    largeTerms = std::max(largeTerms, d / ga);
  }
  check.expect(finite, "an acceleration is not finite");
  check.expect(worstField < 5e-3, "the field's acceleration %.3e off GM/r^2, at most 5e-3", worstField);
  check.expect(smallTerms > 1e-10 && largeTerms < 1e-5, "the further terms %.3e to %.3e of the field's, 1e-10 to 1e-5",
               smallTerms, largeTerms);
  return check.status();
}
