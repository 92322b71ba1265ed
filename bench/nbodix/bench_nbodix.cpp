// Sun and nine planets from the DE200 state of 2000-01-01 over 40 years with the
// relativistic (EIH) equations: NBODIX with the multistep method (order 12, 0.25 day) and
// with collocation (order 12, fixed step), and in the same run GSL's rk8pd on the same
// right-hand side, its tolerance lowered until its error matches the multistep run's.
// Two errors, both the largest difference of the heliocentric directions of the nine
// planets every 20 days: against DE200 (the model's accuracy; the Earth-Moon barycentre
// is left out there, a point mass here, Earth and Moon in DE200), and against a reference
// integration of the same equations (GSL rk8pd, eps_abs 1e-17): the integration error, at
// which the methods are compared.  Prints wall times, right-hand-side evaluations and the
// time ratio.  Checks every run it times: NBODIX ends with status 0, the planets stay
// within 0.1" of DE200 and the integration error of each method is below 0.01".
//
//   tl_bench_nbodix [--smallest] [YEARS]   (default 40; --smallest 1)
#include <gsl/gsl_errno.h>
#include <gsl/gsl_odeiv2.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "benchcheck.h"
#include "exitrc.h"
#include "framestate.h"
#include "jplephem.h"
#include "keys.h"
#include "nbodix.h"
#include "units.h"

namespace {

using Clock = std::chrono::steady_clock;
const double kT0 = 51544.0;  // 2000-01-01 0h
std::string gDir;
double gYears = 40.0;
tlbench::Checks gCheck;

void input(const std::string& method, double step, int iter = 1) {
  std::ofstream f(gDir + "/NBODIX.INP");
  f << "ENVIRONMENT  2\n  \"D\"  \"" << gDir << "\"\n  \"B\"  \"" << TL_MODELS_DATA_DIR << "\"\n\n";
  auto key = [&](const std::string& k, const std::string& v) { f << k << " 1  \"" << v << "\"\n\n"; };
  key("CONST", "${D}/CONST.");
  key("JPLEPH", "${B}/de200.eph");
  key("SYSOUT", "${D}/NBODIX.OUT");
  key("ERRMRG", "1");
  key("INVARP", "${D}/INVARP");
  key("PLANET", "${D}/PLANET");
  key("INI_DE_200", "1");
  key("NEWTON_RELATIV", "RELATIVISTIC");
  key("YEAR", "2000");
  key("MONTH", "1");
  key("DAY", "1.0");
  key("INT_LENGTH", std::to_string(gYears));
  key("TAB_INT_OUT", "20.0");
  key("SAMP_INVAR", "0");
  key("FIXED_AUTO", "FIXED");
  key("COLLOC_MULTI", method);
  key("INTEGRATION_ORDER", "12");
  key("INITIAL_STEP", std::to_string(step));
  key("ITER_STEP", std::to_string(iter));
  key("REF_PLANET", "JUPITR");
  for (const char* k : {"REV_PER", "ECCENTRICITY", "INCLINATION", "NODE", "PERIHELION", "PERIHELION_PASSING"})
    key(k, "0.0");
  for (int b = 0; b < 9; ++b) {
    const std::string s = tl::NBODIX_BODIES[b].suffix, name = tl::NBODIX_BODIES[b].name;
    key("INC_" + s, "1");
    key("NREV_" + s, "-1");
    key("SAMP_" + s, "0");
    key(name, "${D}/" + name + ".ELE");  // the element file: one line without elements
  }
  key("INC_MINOR", "0");
  tl::setCommandLine(std::vector<std::string>{gDir + "/NBODIX.INP"});
}

// DE200 heliocentric directions (ecliptic J2000) at the comparison epochs.
std::vector<std::vector<double>> gTruth;
void loadTruth() {
  tl::resetFrameState();
  tl::jplState().reset();
  input("MULTISTEP", 0.25);
  tl::jplState().ctrl.ncomp = 2;
  const double eps = 0.13021822824074075 * M_PI;
  for (double t = kT0; t <= kT0 + gYears * 365.25; t += 20.0) {
    std::vector<double> row;
    for (int p = 1; p <= 9; ++p) {
      double rv[6];
      if (tl::JEPEPH(t + 2400000.5, p == 3 ? 13 : p, 11, rv) != 0) std::exit(1);
      row.insert(row.end(), {rv[0], std::cos(eps) * rv[1] + std::sin(eps) * rv[2],
                             -std::sin(eps) * rv[1] + std::cos(eps) * rv[2]});
    }
    gTruth.push_back(row);
  }
  tl::jplState().reset();
}

double angle(const double* a, const double* b) {
  const double c[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
  return std::atan2(std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]), a[0] * b[0] + a[1] * b[1] + a[2] * b[2]);
}

// Heliocentric positions of the reference integration at the comparison epochs.
std::vector<std::vector<double>> gReference;

// Largest direction error (arcseconds) of a barycentric state (Sun at index 9) at
// comparison epoch E against DE200 (MODEL) and against the reference integration.
void errorAt(std::size_t e, const double* y, double& model, double& integration) {
  for (int p = 0; p < 9; ++p) {
    const double r[3] = {y[3 * p] - y[27], y[3 * p + 1] - y[28], y[3 * p + 2] - y[29]};
    if (p != 2) model = std::max(model, angle(r, &gTruth[e][3 * p]) * 180 / M_PI * 3600);
    if (e < gReference.size())
      integration = std::max(integration, angle(r, &gReference[e][3 * p]) * 180 / M_PI * 3600);
  }
}

struct Result {
  double seconds, model, error, calls;
};

std::vector<double> gStart;

Result runNbodix(const std::string& method, double step, int iter = 1) {
  tl::resetFrameState();
  static std::istringstream keyboard;
  static std::ostringstream console;  // the progress lines
  console.str("");
  tl::FileUnits::instance().setConsole(&keyboard, &console);
  tl::jplState().reset();
  input(method, step, iter);
  double model = 0, worst = 0;
  tl::nbodixHooks().tabular = [&](double t, const double* y, int) {
    if (gStart.empty()) gStart.assign(y, y + 60);
    const auto e = static_cast<std::size_t>(std::lround((t - kT0) / 20.0));
    if (e < gTruth.size()) errorAt(e, y, model, worst);
  };
  const auto start = Clock::now();
  const int status = tl::runProgram(tl::NBODIX);
  const double secs = std::chrono::duration<double>(Clock::now() - start).count();
  tl::nbodixHooks() = tl::NbodixHooks();
  if (!gCheck.expect(status == 0 && gStart.size() == 60, "NBODIX %s ended with status %d", method.c_str(), status)) {
    std::ifstream out(gDir + "/NBODIX.OUT");
    std::printf("%s\n", std::string(std::istreambuf_iterator<char>(out), {}).c_str());
    std::exit(gCheck.status());
  }
  return {secs, model, worst, tl::nbodixState().nfct};
}

long gCalls = 0;
int gslRhs(double t, const double y[], double f[], void*) {
  ++gCalls;
  for (int i = 0; i < 30; ++i) f[i] = y[30 + i];
  tl::DEQREL(t, y, f + 30);
  return GSL_SUCCESS;
}

Result runGsl(double tol, bool reference = false) {
  tl::NbodixState& s = tl::nbodixState();
  s.reset();
  s.nbody = 10;
  s.ieqn = 2;
  for (int i = 0; i < 9; ++i) s.mass[i] = 1.0 / tl::NBODIX_BODIES[i].invMass;
  s.mass[9] = 1.0;
  gsl_odeiv2_system sys = {gslRhs, nullptr, 60, nullptr};
  gsl_odeiv2_driver* d = gsl_odeiv2_driver_alloc_y_new(&sys, gsl_odeiv2_step_rk8pd, 1.0, tol, 0.0);
  std::vector<double> y = gStart;
  double t = kT0, model = 0, worst = 0;
  gCalls = 0;
  const auto start = Clock::now();
  for (std::size_t e = 0; e < gTruth.size(); ++e) {
    const double te = kT0 + 20.0 * e;
    if (te > t && gsl_odeiv2_driver_apply(d, &t, te, y.data()) != GSL_SUCCESS) break;
    if (reference) {
      std::vector<double> r(27);
      for (int i = 0; i < 27; ++i) r[i] = y[i] - y[27 + i % 3];
      gReference.push_back(r);
    } else {
      errorAt(e, y.data(), model, worst);
    }
  }
  const double secs = std::chrono::duration<double>(Clock::now() - start).count();
  gsl_odeiv2_driver_free(d);
  return {secs, model, worst, static_cast<double>(gCalls)};
}

}  // namespace

int main(int argc, char** argv) {
  if (tlbench::takeSmallest(argc, argv)) gYears = 1.0;
  if (argc > 1) gYears = std::atof(argv[1]);
  char tmpl[] = "/tmp/tl_bench_nbodix_XXXXXX";
  gDir = mkdtemp(tmpl);
  std::ofstream(gDir + "/CONST.") << "Constants\n\nC        299792458.0\n";
  if (!std::filesystem::exists(std::string(TL_MODELS_DATA_DIR) + "/de200.eph")) {
    std::printf("no DE200 file in %s (tools/make-test-data.sh)\n", TL_MODELS_DATA_DIR);
    return tlbench::SKIPPED;
  }
  loadTruth();
  std::printf("Sun + 9 planets, %.0f years, EIH equations, error = largest direction difference to DE200\n", gYears);
  std::printf("%-34s %9s %12s %14s %14s\n", "method", "time (s)", "vs DE200 (\")", "integration (\")",
              "RHS calls");
  auto print = [](const char* name, const Result& r) {
    std::printf("%-34s %9.3f %12.4f %14.2e %14.0f\n", name, r.seconds, r.model, r.error, r.calls);
  };
  // A run of NBODIX off DE200 or off the reference integration times nothing worth a figure.
  auto checkRun = [](const char* name, const Result& r) {
    gCheck.expect(r.model < 0.1, "%s: %.4f\" off DE200, at most 0.1\"", name, r.model);
    gCheck.expect(r.error < 0.01, "%s: integration error %.2e\", at most 0.01\"", name, r.error);
  };
  const Result first = runNbodix("MULTISTEP", 0.25);  // gives the start state
  (void)first;
  runGsl(1e-17, true);
  // Wall times: the best of three runs (the machine is shared).
  auto best = [](auto fn) {
    Result r = fn();
    for (int i = 0; i < 2; ++i) r.seconds = std::min(r.seconds, fn().seconds);
    return r;
  };
  const Result ms = best([] { return runNbodix("MULTISTEP", 0.25); });
  print("NBODIX multistep Q=12 h=0.25 d", ms);
  checkRun("NBODIX multistep", ms);
  const Result pe = best([] { return runNbodix("MULTISTEP", 0.25, 0); });
  print("NBODIX multistep, ITER_STEP 0", pe);
  checkRun("NBODIX multistep, ITER_STEP 0", pe);
  const Result co = best([] { return runNbodix("COLLOCATION", 2.0); });
  print("NBODIX collocation Q=12 h=2 d", co);
  checkRun("NBODIX collocation", co);
  // GSL: tolerances down to the one whose integration error is below all of NBODIX's.
  std::vector<Result> gsl;
  for (double tol = 1e-11; tol >= 0.99e-16; tol /= std::sqrt(10.0)) {
    gsl.push_back(best([tol] { return runGsl(tol); }));
    char name[64];
    std::snprintf(name, sizeof name, "GSL rk8pd eps_abs=%.1e", tol);
    print(name, gsl.back());
    if (gsl.back().error <= std::min({ms.error, pe.error, co.error})) break;
  }
  auto ratio = [&](const char* name, const Result& r) {
    for (const Result& g : gsl)
      if (g.error <= r.error) {
        // The ratio of the right-hand-side calls is the time ratio when the calls
        // cost all the time: the bound the integrator's own work adds to.
        std::printf("ratio %s / GSL rk8pd at equal integration error: %.3f (right-hand-side calls %.3f)\n", name,
                    r.seconds / g.seconds, r.calls / g.calls);
        return;
      }
    std::printf("ratio %s / GSL rk8pd: GSL did not reach its error\n", name);
  };
  ratio("NBODIX multistep (ITER_STEP 1)", ms);
  ratio("NBODIX multistep (ITER_STEP 0)", pe);
  ratio("NBODIX collocation", co);
  std::filesystem::remove_all(gDir);
  return gCheck.status();
}
