// Fixture of the FITKEP tests: a temporary folder with an input file whose
// keywords name the files (through ENVIRONMENT: D the folder, S the shared
// reference data, A its astrometry folder, T the source tree; file names hold 32 characters), captured console and messages, fixed
// constants and every saved state of the models and of FITKEP reset.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "arctables.h"
#include "beosta.h"
#include "bnbndv.h"
#include "bnbvp.h"
#include "bncord.h"
#include "bnimp0.h"
#include "bnimpp.h"
#include "bngobs.h"
#include "constants.h"
#include "exitrc.h"
#include "framestate.h"
#include "jplephem.h"
#include "keys.h"
#include "pole.h"
#include "precnut.h"
#include "rdftkx.h"
#include "rvparp.h"
#include "sunmoon.h"
#include "testdata.h"
#include "unitnr.h"
#include "units.h"

namespace fktest {

constexpr double kGaussGM = 0.00029591220828559115;
constexpr double kAuMetres = 149597870660.0;

class Fixture : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/tl_fitkep_XXXXXX";
    dir_ = mkdtemp(tmpl);
    resetAll();
    tl::FileUnits::instance().setConsole(&in_, &out_);
  }
  void TearDown() override {
    resetAll();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  static void resetAll() {
    tl::resetFrameState();
    tl::fillUnitNumbers();
    tl::poleState().reset();
    tl::precnutState().reset();
    tl::jplState().reset();
    tl::sunMoonState().reset();
    tl::arcTableState().reset();
    tl::beostaState().reset();
    tl::bngobsState().reset();
    tl::rvparpState().reset();
    tl::fitkepPlanets().reset();
    tl::bnbvpState().reset();
    tl::bnbndvState().reset();
    tl::bnimppState().reset();
    tl::bncordState().reset();
    tl::bnimp0State().reset();
    tl::CONSTS.reset();
    tl::CONSTS.PI = 3.141592653589793;
    tl::CONSTS.AE = 6378137.0;
    tl::CONSTS.GM = 3.986004418e14;
    tl::CONSTS.C = 299792458.0;
    tl::CONSTS.DATE = "14-DEC-26";
    tl::CONSTS.TIME = "18:00";
  }

  // Every saved state back to the start of a run, and an empty console: what a new
  // process of FITKEP starts from.
  void fresh() {
    resetAll();
    out_.str("");
    tl::FileUnits::instance().setConsole(&in_, &out_);
  }

  // Options of an automatic minor-planet run by the boundary-value method on the
  // observations 1 to LOBS (0: all), with the improvement IMPRV ("0" or "1") and every
  // planet's perturbation switched PLANETS ("0" or "1"); OVERRIDE follows (a later
  // value replaces an earlier one).
  static std::vector<std::pair<std::string, std::string>> automaticRunKeys(
      const char* lobs, const char* imprv, const char* planets,
      const std::vector<std::pair<std::string, std::string>>& override) {
    std::vector<std::pair<std::string, std::string>> k = {
        {"CONST", "${T}/examples/root/GEN/CONST."}, {"PLA_SAT", "M_PLANET"}, {"INC_NSELE", "0"},
        {"CIRC_THREE", "BOUNDARY_VALUE"}, {"ANALYTICAL_NUMERICAL", "ANALYTICAL"}, {"PARABOLIC_SOLUTION", "0"},
        {"AUTO_MODE", "1"}, {"AUTO_FOBS", "1"}, {"AUTO_LOBS", lobs}, {"AUTO_IMPRV", imprv}, {"AUTO_MARKS", "1"},
        {"AUTO_CIRC", "0"}, {"CCD_MODE", "0"}};
    for (const char* p : {"MERCURY", "VENUS", "EARTH", "MARS", "JUPITER", "SATURN", "URANUS", "NEPTUN", "PLUTO"})
      k.push_back({std::string("INC_") + p, planets});
    k.insert(k.end(), override.begin(), override.end());
    return k;
  }

  std::string writeFile(const std::string& name, const std::string& text) {
    const std::string path = dir_ + "/" + name;
    std::ofstream(path) << text;
    return path;
  }
  std::string path(const std::string& name) const { return dir_ + "/" + name; }

  // Input file with the keywords (in order) and the ENVIRONMENT references D, S, T.
  void setKeys(const std::vector<std::pair<std::string, std::string>>& keys) {
    std::ostringstream s;
    s << "ENVIRONMENT  4\n  \"D\"  \"" << dir_ << "\"\n  \"S\"  \"" << tltest::sharedDataDir() << "\"\n  \"A\"  \""
      << tltest::sharedDataDir() << "/astrometry\"\n  \"T\"  \"" << tltest::sourceDir() << "\"\n\n";
    for (const auto& [k, v] : keys) s << k << "  1  \"" << v << "\"\n\n";
    const std::string inp = writeFile("FITKEP.INP", s.str());
    tl::resetKeyReader();
    tl::setCommandLine(std::vector<std::string>{inp});
  }

  // A pole file without celestial pole offsets (the nutation of the observer positions reads it).
  std::string poleFile() {
    std::string models = "CELESTIAL POLE OFFSETS:NO        " + std::string(36, ' ') + "NO        ";
    return writeFile("pole.dat", "TEST POLE FILE\n----\n" + models +
                                     "\n    DATE   TIME   X-POLE   Y-POLE   UT1-UTC  GPS-UTC\nunits\n----\n");
  }

  // The (11234) arc's run: station list and ET-UT table made by the project's tool, a
  // pole file, and the keywords of its files followed by EXTRA (a keyword of EXTRA that
  // is already there replaces its value).  False when the data or the tool are absent.
  bool setUp11234(const std::vector<std::pair<std::string, std::string>>& extra = {}) {
    const std::string codes = tltest::sharedDataFile("astrometry/oorb_OBSCODE.dat");
    const std::string etut = tltest::sharedDataFile("astrometry/oorb_ET-UT.dat");
    if (codes.empty() || etut.empty() || tltest::sharedDataFile("jpl/lnxp1990p2040.200").empty() ||
        tltest::sharedDataFile("astrometry/11234_2012-02-20_75d.mpc").empty())
      return false;
    if (!tool("stations", codes, path("sta.dat")) || !tool("etut", etut, path("etut.dat"))) return false;
    poleFile();
    tl::jplState().recordLength = 6608;
    std::vector<std::pair<std::string, std::string>> keys = {
        {"OBSFIL", "${A}/11234_2012-02-20_75d.mpc"}, {"STACOO", "${D}/sta.dat"}, {"ET-UT", "${D}/etut.dat"},
        {"POLE", "${D}/pole.dat"}, {"JPLEPH", "${S}/jpl/lnxp1990p2040.200"}, {"B_FUNC", "${D}/bfunc.dat"},
        {"RESIDU", "${D}/residu.dat"}, {"ELEFIL", "${D}/elefil.dat"}};
    for (const auto& [k, v] : extra) {
      bool found = false;
      for (auto& kv : keys)
        if (kv.first == k) kv.second = v, found = true;
      if (!found) keys.push_back({k, v});
    }
    setKeys(keys);
    return true;
  }

  // Runs the project's table tool; false when it cannot run (no Python).
  bool tool(const std::string& what, const std::string& in, const std::string& out) {
    const std::string cmd = "/usr/bin/python3 " + tltest::sourceDir() + "/tools/fitkep_tables.py " + what + " " +
                            in + " " + out + " > /dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
  }

  // Return code of EXITRC, or -1 when BODY returned.
  static int exitCode(const std::function<void()>& body) {
    try {
      body();
    } catch (const tl::ProgramExit& e) {
      return e.returnCode;
    }
    return -1;
  }

  void feed(const std::string& text) {
    in_.clear();
    in_.str(text);
  }
  std::string console() const { return out_.str(); }

  std::string dir_;
  std::istringstream in_;
  std::ostringstream out_;
};

}  // namespace fktest
