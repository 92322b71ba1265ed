// Fixture of the NBODIX tests: a fresh framework and program state, a temporary folder
// with an input file (file names through ENVIRONMENT: ${D} the folder, ${B} the DE200 and
// pole files made for the model tests), the console captured, and in-process runs.
#pragma once
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "adjust.h"
#include "elements.h"
#include "exitrc.h"
#include "framestate.h"
#include "scratch.h"
#include "jplephem.h"
#include "keys.h"
#include "nbodix.h"
#include "units.h"

namespace nbxtest {

// The DE200 file made by tools/make-test-data.sh ("" when it could not be made).
inline std::string de200File() {
  const std::string p = std::string(TL_MODELS_DATA_DIR) + "/de200.eph";
  std::error_code ec;
  return std::filesystem::exists(p, ec) && std::filesystem::file_size(p, ec) > 0 ? p : "";
}

class NbodixTest : public ::testing::Test {
 protected:
  std::filesystem::path dir;
  std::ostringstream console;
  std::istringstream keyboard;

  void SetUp() override {
    dir = tltest::makeTestDir("tl_nbx_");
    std::ofstream(path("CONST.")) << "Constants\n\nC        299792458.0\nGM       3.986004418D14\n";
    fresh();
  }
  void TearDown() override {
    fresh();
    tl::nbodixHooks() = tl::NbodixHooks();
    tltest::removeTestDir(dir);
  }
  void fresh() {
    tl::resetFrameState();
    tl::jplState().reset();
    tl::nbodixState().reset();
    tl::adjustState().reset();
    tl::rvpderCache().reset();
    tl::setCommandLine(std::vector<std::string>{});
    console.str("");
    tl::FileUnits::instance().setConsole(&keyboard, &console);
  }

  std::string path(const std::string& name) const { return (dir / name).string(); }
  static std::string contents(const std::string& p) { return tltest::readFile(p); }
  static std::vector<std::string> lines(const std::string& text) { return tltest::splitLines(text); }

  // Options of a run: Sun, Jupiter, Saturn and a test body from mean elements, Newton-Euler,
  // multistep order 12, 2 days, one year.  "" leaves a keyword out.
  static std::map<std::string, std::string> keys() {
    std::map<std::string, std::string> k = {
        {"CONST", "${D}/CONST."}, {"JPLEPH", "${B}/de200.eph"}, {"SYSOUT", "${D}/NBODIX.OUT"},
        {"ERRMRG", "1"}, {"SYSERR", "${D}/NBODIX.OUT"}, {"INVARP", "${D}/INVARP"}, {"PLANET", "${D}/PLANET"},
        {"VAREQN", "${D}/VAREQN"}, {"HISTOG", "${D}/HISTOG"}, {"SPC_EFFECT", "1"},
        {"INI_DE_200", "0"}, {"NEWTON_RELATIV", "NEWTON-EULER"}, {"YEAR", "2000"}, {"MONTH", "1"},
        {"DAY", "1.0"}, {"INT_LENGTH", "1.0"}, {"TAB_INT_OUT", "10.0"}, {"SAMP_INVAR", "1"},
        {"FIXED_AUTO", "FIXED"}, {"COLLOC_MULTI", "MULTISTEP"}, {"INTEGRATION_ORDER", "12"},
        {"INITIAL_STEP", "5.0"}, {"MAXVEL", "1.0D-10"}, {"ITER_STEP", "1"}, {"REF_PLANET", "JUPITR"},
        {"REV_PER", "0.9"}, {"ECCENTRICITY", "0.1"}, {"INCLINATION", "2.0"}, {"NODE", "50.0"},
        {"PERIHELION", "30.0"}, {"PERIHELION_PASSING", "0.2"}, {"INC_VAR", "0"}, {"VAR_SAMP", "1"},
        {"VAR_A", "1"}, {"VAR_E", "0"}, {"VAR_I", "0"}, {"VAR_N", "0"}, {"VAR_P", "0"}, {"VAR_U", "1"}};
    const char* sfx[] = {"MERCURY", "VENUS", "EARTH", "MARS", "JUPITER", "SATURN", "URANUS", "NEPTUN", "PLUTO", "MINOR"};
    const char* names[] = {"MERCUR", "VENUS", "EARTH", "MARS", "JUPITR", "SATURN", "URANUS", "NEPTUN", "PLUTO", "TEST"};
    for (int i = 0; i < 10; ++i) {
      const bool in = i == 4 || i == 5 || i == 9;
      k[std::string("INC_") + sfx[i]] = in ? "1" : "0";
      k[std::string("NREV_") + sfx[i]] = "0";
      k[std::string("SAMP_") + sfx[i]] = "1";
      k[names[i]] = std::string("${D}/") + names[i] + ".ELE";
    }
    k["SUN"] = "${D}/SUN.ELE";
    return k;
  }
  // Includes exactly the bodies named (keyword suffixes), with their NREV.
  static void bodies(std::map<std::string, std::string>& k, const std::vector<std::string>& which, int nrev = 0) {
    for (const char* s : {"MERCURY", "VENUS", "EARTH", "MARS", "JUPITER", "SATURN", "URANUS", "NEPTUN", "PLUTO", "MINOR"})
      k[std::string("INC_") + s] = "0";
    for (const auto& s : which) {
      k["INC_" + s] = "1";
      k["NREV_" + s] = std::to_string(nrev);
    }
  }
  void input(const std::map<std::string, std::string>& k) {
    std::ofstream f(path("NBODIX.INP"));
    f << "ENVIRONMENT  2\n  \"D\"  \"" << dir.string() << "\"\n  \"B\"  \"" << TL_MODELS_DATA_DIR << "\"\n\n";
    for (const auto& [name, value] : k)
      if (!value.empty()) f << name << " 1  \"" << value << "\"\n\n";
    tl::setCommandLine(std::vector<std::string>{path("NBODIX.INP")});
  }
  // Runs NBODIX in process; returns the exit status.
  int run(const std::map<std::string, std::string>& k) {
    fresh();
    input(k);
    return tl::runProgram(tl::NBODIX);
  }
  std::string output() const { return contents(path("NBODIX.OUT")); }
};

// Heliocentric ecliptic-J2000 state of DE200 (the reader must be set up: keyword JPLEPH).
inline void de200Heliocentric(double mjd, int body, double r[3]) {
  const double eps = 0.13021822824074075 * M_PI;
  double rv[6];
  tl::jplState().ctrl.ncomp = 2;
  if (tl::JEPEPH(mjd + 2400000.5, body, 11, rv) != 0) throw std::runtime_error("DE200 epoch");
  r[0] = rv[0];
  r[1] = std::cos(eps) * rv[1] + std::sin(eps) * rv[2];
  r[2] = -std::sin(eps) * rv[1] + std::cos(eps) * rv[2];
}

inline double angleBetween(const double a[3], const double b[3]) {
  const double c[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
  return std::atan2(std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]), a[0] * b[0] + a[1] * b[1] + a[2] * b[2]);
}

}  // namespace nbxtest
