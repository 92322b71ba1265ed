// One day of a 420 km orbit with LOWDYN's force model (gravity field
// of degree 70 from EGM2008 and of degree 120 from GGM01S, tides, Sun, Moon,
// relativity, air drag; radiation pressure off), integrated as the main
// program integrates an arc (integrateArc: COLLEC, ERROR1, intervals stopped at
// shadow crossings) and, as the peer measured in the same run, by GSL's rk8pd with
// the same force function DEQLDY at the same final position error (the cheapest of
// a series of tolerances that reaches it).  Times are processor time of this thread.
//
// Checks: the collocation's final position is within 1 m of the reference (its error is
// some millimetres at the defaults), and the run ends with status 0.
//
//   tl_bench_lowdyn [--smallest] [MAXVEL Q ITER_STEP]   (defaults 1e-8 m/s, 12, 3;
//   --smallest: the field of degree 20 from EGM2008 only)
// Needs the shared gravity files and the pole file made for the tests (build/data).
// The reference orbit: rk8pd at eps_abs 1e-11.
// The estimation parts of an iteration (variational quadrature, normal equations)
// are not measured here.
#include <gsl/gsl_errno.h>
#include <gsl/gsl_odeiv2.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "arctables.h"
#include "benchcheck.h"
#include "constants.h"
#include "deqldy.h"
#include "exitrc.h"
#include "framestate.h"
#include "gfcfield.h"
#include "keys.h"
#include "lowdyn.h"
#include "poleva.h"
#include "refsys.h"
#include "unitnr.h"
#include "units.h"

namespace {

constexpr double START = 53504.0;
constexpr double SPAN = 86400.0;

double threadSeconds() {
  timespec ts;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return ts.tv_sec + 1e-9 * ts.tv_nsec;
}

void initialState(double* y) {
  const double a = 6378137.0 + 420e3, vc = std::sqrt(3.986004418e14 / a);
  const double node = 30 * M_PI / 180, inc = 87 * M_PI / 180;
  y[0] = a * std::cos(node);
  y[1] = a * std::sin(node);
  y[2] = 0;
  y[3] = vc * (-std::sin(node) * std::cos(inc));
  y[4] = vc * (std::cos(node) * std::cos(inc));
  y[5] = vc * std::sin(inc);
}

struct Run {
  double r[3];
  double seconds;
  long calls;
};

std::unique_ptr<tl::ForceModel> model(tl::ForceOptions& o, const std::string& gfc, int degree) {
  const double zero[3] = {0, 0, 0};
  auto fm = std::make_unique<tl::ForceModel>(o);
  fm->arc.start = START;
  fm->arc.end = START + 1.0;
  fm->drag.setEllipsoid(6378137.0, 6378137.0 * (1 - 1 / 298.257223563), zero, zero, 1.0);
  gfctest::loadGfc(gfc, degree, fm->field);
  return fm;
}

Run collocation(tl::ForceOptions& o, const std::string& gfc, int degree, int q, int iter, double maxvel) {
  auto fm = model(o, gfc, degree);
  double y0[6], f[3];
  initialState(y0);
  fm->DEQLDY(0, y0, f);  // loads GM and AE of the field
  long calls = 0;
  const double t0 = threadSeconds();
  tl::ArcOrbit orbit = tl::integrateArc(*fm, q, iter, maxvel, 60.0, y0, START, SPAN / 86400.0, 6798137.0, 0, 1, 1,
                                        1, false, [&](const tl::ArcOrbit&, int) { ++calls; });
  const double seconds = threadSeconds() - t0;
  Run r{};
  double y[6];
  tl::POLEVA(2, orbit.q, 3, SPAN - orbit.t.back(), orbit.h.back(), orbit.coef.back().data(), y);
  for (int k = 0; k < 3; ++k) r.r[k] = y[k];
  r.seconds = seconds;
  r.calls = calls;  // intervals
  return r;
}

struct GslContext {
  tl::ForceModel* fm;
  long calls;
};

int gslRhs(double t, const double y[], double dydt[], void* p) {
  auto* c = static_cast<GslContext*>(p);
  double f[3];
  c->fm->DEQLDY(t, y, f);
  ++c->calls;
  for (int k = 0; k < 3; ++k) {
    dydt[k] = y[3 + k];
    dydt[3 + k] = f[k];
  }
  return GSL_SUCCESS;
}

Run rk8pd(tl::ForceOptions& o, const std::string& gfc, int degree, double eps) {
  auto fm = model(o, gfc, degree);
  double y[6], f[3];
  initialState(y);
  fm->DEQLDY(0, y, f);
  GslContext ctx{fm.get(), 0};
  gsl_odeiv2_system sys = {gslRhs, nullptr, 6, &ctx};
  gsl_odeiv2_driver* d = gsl_odeiv2_driver_alloc_y_new(&sys, gsl_odeiv2_step_rk8pd, 60.0, eps, 0.0);
  double t = 0;
  const double t0 = threadSeconds();
  gsl_odeiv2_driver_apply(d, &t, SPAN, y);
  Run r{};
  r.seconds = threadSeconds() - t0;
  gsl_odeiv2_driver_free(d);
  for (int k = 0; k < 3; ++k) r.r[k] = y[k];
  r.calls = ctx.calls;
  return r;
}

double distance(const double a[3], const double b[3]) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

}  // namespace

int main(int argc, char** argv) {
  const bool smallest = tlbench::takeSmallest(argc, argv);
  const double maxvel = argc > 1 ? std::atof(argv[1]) : 1e-8;
  const int q = argc > 2 ? std::atoi(argv[2]) : 12;
  const int iter = argc > 3 ? std::atoi(argv[3]) : 3;
  const std::string pole = std::string(TL_BENCH_DATA_DIR) + "/pole.dat";
  const char* shared = std::getenv("TL_SHARED_DATA");
  const std::string dir = std::string(shared && *shared ? shared : TL_SHARED_DATA_DEFAULT) + "/gravity/";
  if (!std::filesystem::exists(pole) || !std::filesystem::exists(dir + "GGM01S.gfc") ||
      !std::filesystem::exists(dir + "EGM2008_90.gfc")) {
    std::printf("bench_lowdyn: needs %s, %sGGM01S.gfc and %sEGM2008_90.gfc\n", pole.c_str(), dir.c_str(), dir.c_str());
    return tlbench::SKIPPED;
  }
  tlbench::Checks check;
  const std::string inp = (std::filesystem::temp_directory_path() / "tl_bench_lowdyn.inp").string();
  std::ofstream(inp) << "ENVIRONMENT  1  \"B\"  \"" << TL_BENCH_DATA_DIR << "\"\n\nPOLE  1  \"${B}/pole.dat\"\n";
  tl::resetFrameState();
  tl::fillUnitNumbers();
  tl::setCommandLine(std::vector<std::string>{inp});
  std::ostringstream console;
  tl::FileUnits::instance().setConsole(nullptr, &console);
  tl::REFSYS = 2;
  gfctest::setForceConstants();
  const int status = tl::runProgram([&] {
  {
    double xp, yp, ut, gps, p[3][3], n[3][3], s[4], m[4];
    tl::MOSUPN(0.0, -1, START, START + 1.3, 0.5, xp, yp, ut, gps, p, n, s, m);
  }
  struct Field {
    const char* file;
    int degree;
  };
  const std::vector<Field> fields = smallest ? std::vector<Field>{{"EGM2008_90.gfc", 20}}
                                             : std::vector<Field>{{"EGM2008_90.gfc", 70}, {"GGM01S.gfc", 120}};
  for (const Field& fld : fields) {
    tl::ForceOptions o;
    o.neq = 3;
    o.eopPa = 1;
    o.upperN = o.upperM = fld.degree;
    o.genrel = o.moongrav = o.sungrav = o.tides = 1;
    // Radiation pressure and albedo follow the shadow flag that only the main
    // program's integration keeps: off, so that both integrate the same function.
    o.airdrag = 1;
    o.rprAmRatio = o.dragAmRatio = 0.005;
    o.rprCoeffC = 2.6;
    o.dragCoeffC = 2.2;
    o.dragSolar = 150;
    o.dragMag = 10;
    const std::string gfc = dir + fld.file;
    const Run ref = rk8pd(o, gfc, fld.degree, 1e-11);
    const Run col = collocation(o, gfc, fld.degree, q, iter, maxvel);
    const double err = distance(col.r, ref.r);
    check.expect(std::isfinite(err) && err < 1.0, "degree %d: the collocation's final position %.3e m off the reference",
                 fld.degree, err);
    Run best{};
    double bestErr = 0, bestEps = 0;
    for (double eps = 1e-1; eps >= 3e-11; eps /= 3.0) {
      const Run g = rk8pd(o, gfc, fld.degree, eps);
      const double e = distance(g.r, ref.r);
      if (e <= err) {
        best = g;
        bestErr = e;
        bestEps = eps;
        break;
      }
    }
    std::printf("degree %3d: LOWDYN collocation (Q %d, ITER_STEP %d, MAXVEL %.1e m/s): %7.3f s, %5ld intervals, "
                "final position error %.3g m\n",
                fld.degree, q, iter, maxvel, col.seconds, col.calls, err);
    if (bestEps == 0) {
      std::printf("            GSL rk8pd: no tolerance down to 3e-11 reached that error\n");
      continue;
    }
    std::printf("            peer GSL rk8pd (eps_abs %.2e): %7.3f s, %6ld force evaluations, error %.3g m\n",
                bestEps, best.seconds, best.calls, bestErr);
    std::printf("            ratio time(LOWDYN integration)/time(GSL rk8pd) = %.3f (goal <= 0.5)\n",
                col.seconds / best.seconds);
  }
  });
  if (status != 0) std::printf("bench_lowdyn: the run ended:\n%s\n", console.str().c_str());
  std::remove(inp.c_str());
  check.expect(status == 0, "the run ended with status %d", status);
  return check.status();
}
