// What the test body costs: the nine planets over 300 years with the Newton-Euler
// equations, multistep order 12 with a fixed 0.25-day step and no variational equations,
// once without and once with the test body (a Ceres-like orbit, REF_PLANET JUPITR), in
// the same process.  Both runs make the same number of steps; the second integrates 30
// equations instead of 27 and watches the test body's passages at every step.  Tabular
// epochs are a year apart and write nothing but the invariants, so the steps dominate.
// Prints CPU seconds (the least of three runs each), steps, right-hand-side evaluations
// and the CPU ratio (with / without).
//
// Checks: every run ends with status 0, and both make the same number of steps.
//
//   tl_bench_nbodix_testbody [--smallest] [YEARS]   (default 300; --smallest 3)
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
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

std::string gDir;
double gYears = 300.0;

void input(bool testBody) {
  std::ofstream f(gDir + "/NBODIX.INP");
  f << "ENVIRONMENT  2\n  \"D\"  \"" << gDir << "\"\n  \"B\"  \"" << TL_MODELS_DATA_DIR << "\"\n\n";
  auto key = [&](const std::string& k, const std::string& v) { f << k << " 1  \"" << v << "\"\n\n"; };
  key("CONST", "${D}/CONST.");
  key("JPLEPH", "${B}/de200.eph");
  key("SYSOUT", "${D}/NBODIX.OUT");
  key("ERRMRG", "1");
  key("SYSERR", "${D}/NBODIX.OUT");
  key("INVARP", "${D}/INVARP");
  key("PLANET", "${D}/PLANET");
  key("VAREQN", "${D}/VAREQN");
  key("HISTOG", "${D}/HISTOG");
  key("SPC_EFFECT", "0");
  key("INI_DE_200", "0");
  key("NEWTON_RELATIV", "NEWTON-EULER");
  key("YEAR", "2000");
  key("MONTH", "1");
  key("DAY", "1.0");
  key("INT_LENGTH", std::to_string(gYears));
  key("TAB_INT_OUT", "365.25");
  key("SAMP_INVAR", "1");
  key("FIXED_AUTO", "FIXED");
  key("COLLOC_MULTI", "MULTISTEP");
  key("INTEGRATION_ORDER", "12");
  key("INITIAL_STEP", "0.25");
  key("MAXVEL", "1.0D-10");
  key("ITER_STEP", "1");
  key("REF_PLANET", "JUPITR");
  // Ceres: a = 2.77 AU (4.60 years, 0.388 of Jupiter's period), e 0.0785, i 10.6 degrees.
  key("REV_PER", "0.388");
  key("ECCENTRICITY", "0.0785");
  key("INCLINATION", "10.59");
  key("NODE", "80.3");
  key("PERIHELION", "60.0");
  key("PERIHELION_PASSING", "0.3");
  key("INC_VAR", "0");
  key("VAR_SAMP", "1");
  for (const char* k : {"VAR_A", "VAR_E", "VAR_I", "VAR_N", "VAR_P", "VAR_U"}) key(k, "0");
  const char* sfx[] = {"MERCURY", "VENUS", "EARTH", "MARS", "JUPITER", "SATURN", "URANUS", "NEPTUN", "PLUTO", "MINOR"};
  const char* names[] = {"MERCUR", "VENUS", "EARTH", "MARS", "JUPITR", "SATURN", "URANUS", "NEPTUN", "PLUTO", "TEST"};
  for (int i = 0; i < 10; ++i) {
    key(std::string("INC_") + sfx[i], i < 9 || testBody ? "1" : "0");
    key(std::string("NREV_") + sfx[i], "-1");
    key(std::string("SAMP_") + sfx[i], "0");
    key(names[i], std::string("${D}/") + names[i] + ".ELE");
  }
  key("SUN", "${D}/SUN.ELE");
  tl::setCommandLine(std::vector<std::string>{gDir + "/NBODIX.INP"});
}

struct Result {
  double cpu = 0, calls = 0;
  long steps = 0;
  int status = 0;
};

Result run(bool testBody) {
  tl::resetFrameState();
  static std::istringstream keyboard;
  static std::ostringstream console;  // the progress lines
  console.str("");
  tl::FileUnits::instance().setConsole(&keyboard, &console);
  tl::jplState().reset();
  input(testBody);
  Result r;
  tl::nbodixHooks().finished = [&](long intervals) { r.steps = intervals; };
  const std::clock_t c0 = std::clock();
  r.status = tl::runProgram(tl::NBODIX);
  r.cpu = static_cast<double>(std::clock() - c0) / CLOCKS_PER_SEC;
  r.calls = tl::nbodixState().nfct;
  tl::nbodixHooks() = tl::NbodixHooks();
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  if (tlbench::takeSmallest(argc, argv)) gYears = 3.0;
  if (argc > 1) gYears = std::atof(argv[1]);
  char tmpl[] = "/tmp/tl_bench_nbodix_testbody_XXXXXX";
  gDir = mkdtemp(tmpl);
  std::ofstream(gDir + "/CONST.") << "Constants\n\nC        299792458.0\n";
  std::printf("Nine planets, Newton-Euler, multistep order 12, 0.25 day, %.0f years\n", gYears);
  std::printf("%-26s %10s %12s %14s %8s\n", "run", "CPU (s)", "steps", "RHS calls", "status");
  // Three runs of each, alternating; the least CPU time of each stands (the machine
  // may be shared).
  Result without, with;
  tlbench::Checks check;
  for (int rep = 0; rep < 3; ++rep) {
    const Result a = run(false), b = run(true);
    check.expect(a.status == 0 && b.status == 0, "runs ended with status %d (without) and %d (with the test body)",
                 a.status, b.status);
    check.expect(a.steps == b.steps && a.steps > 0, "steps %ld without and %ld with the test body", a.steps, b.steps);
    if (rep == 0 || a.cpu < without.cpu) without = a;
    if (rep == 0 || b.cpu < with.cpu) with = b;
  }
  auto print = [](const char* name, const Result& r) {
    std::printf("%-26s %10.3f %12ld %14.0f %8d\n", name, r.cpu, r.steps, r.calls, r.status);
  };
  print("without the test body", without);
  print("with the test body", with);
  std::printf("CPU ratio with / without the test body: %.2f\n", without.cpu > 0 ? with.cpu / without.cpu : 0.0);
  std::filesystem::remove_all(gDir);
  return check.status();
}
