// Fixture of the FITKEP tests: a temporary folder with an input file whose
// keywords name the files (through ENVIRONMENT: D the folder, S the shared
// reference data, A its astrometry folder, T the source tree; file names hold 32 characters), captured console and messages, fixed
// constants and every saved state of the models and of FITKEP reset.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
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
#include "calfields.h"
#include "constants.h"
#include "exitrc.h"
#include "framestate.h"
#include "jplephem.h"
#include "keys.h"
#include "kepconv.h"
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

  // The leap seconds of an independent public table (IERS Bulletin C as OpenOrb ships
  // it, else python3-astropy's): pairs (MJD of the step, TAI-UTC in seconds) from 1972
  // January 1; empty when neither is present.
  static std::vector<std::pair<double, int>> leapSeconds() {
    std::vector<std::pair<double, int>> steps;
    std::ifstream oorb(tltest::sharedDataFile("astrometry/oorb_TAI-UTC.dat"));
    for (std::string l; oorb && std::getline(oorb, l);) {
      int d = 0, m = 0, y = 0, v = 0;
      // The table ends at its last step of one second (later lines are placeholders).
      if (std::sscanf(l.c_str(), "%d %d %d %d", &d, &m, &y, &v) == 4 && (steps.empty() || v == steps.back().second + 1))
        steps.push_back({tl::DATMJD(y, m, d), v});
    }
    if (!steps.empty()) return steps;
    std::ifstream astropy("/usr/lib/python3/dist-packages/astropy/utils/iers/data/Leap_Second.dat");
    for (std::string l; astropy && std::getline(astropy, l);) {
      double mjd = 0;
      int d = 0, m = 0, y = 0, v = 0;
      if (l.empty() || l[0] == '#') continue;
      if (std::sscanf(l.c_str(), "%lf %d %d %d %d", &mjd, &d, &m, &y, &v) == 5) steps.push_back({mjd, v});
    }
    return steps;
  }

  // A pole file without celestial pole offsets (the nutation of the observer positions
  // reads it): pole 0, GPS-UTC of the leap-second table from 1972 to 2030 (no records
  // when no table is present), records on the day before and the day of each step and
  // two between; UT1-UTC runs from +0.55 s after a step down to -0.45 s before the
  // next (the step puts the second back), as the pole file's checks demand.
  std::string poleFile() {
    std::string models = "CELESTIAL POLE OFFSETS:NO        " + std::string(36, ' ') + "NO        ";
    std::string records;
    auto record = [&](double mjd, int taiutc, double ut1utc) {
      int y = 0, m = 0;
      double d = 0;
      tl::MJDDAT(mjd, y, m, d);
      char b[128];
      std::snprintf(b, sizeof b, "%4d %2d %2d %2d %2d %8.5f %8.5f %9.6f  %2d. %-3s %8.5f%8.5f%9.6f\n", y, m,
                    static_cast<int>(d), 0, 0, 0.0, 0.0, ut1utc, taiutc - 19, "TST", 0.0001, 0.0001, 0.00001);
      records += b;
    };
    const auto steps = leapSeconds();
    for (std::size_t k = 0; k < steps.size(); ++k) {
      const double from = steps[k].first, to = k + 1 < steps.size() ? steps[k + 1].first - 1.0 : 62502.0;
      const double last = k + 1 < steps.size() ? -0.45 : 0.2;  // 2030 January 1
      for (int j = 0; j <= 3; ++j)
        record(std::round(from + (to - from) * j / 3.0), steps[k].second, 0.55 + (last - 0.55) * j / 3.0);
    }
    return writeFile("pole.dat", "TEST POLE FILE\n----\n" + models +
                                     "\n    DATE   TIME   X-POLE   Y-POLE   UT1-UTC  GPS-UTC\nunits\n----\n" + records);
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

  // The boundary-value first orbit of a minor planet (automatic mode, the analytical
  // solver, the table's defaults) between the observations IOBS (1-based) of OBS, and
  // with KEPLERIAN the two-body improvement on the observations whose mark is blank:
  // the state R0, V0 at the first one's epoch; A and E of the last orbit; false when
  // either method failed.
  static bool minorPlanetFirstOrbit(tl::FitkepObservations& obs, const int iobs[2], bool keplerian, double r0[3],
                                    double v0[3], double& a, double& e) {
    const double c = 173.14463, tref = obs.T[iobs[0] - 1];
    double tosc = 0, rms = 0, xi, node, per, tper;
    int nb = 0, irc = 0;
    std::vector<double> barg;
    std::vector<std::array<double, 3>> bval;
    tl::BNBNDV(obs.TITLE, 2.0, 2, obs, iobs, tref, tref, kGaussGM, c, 1000, 1, 1, 0, tosc, r0, v0, rms, nb, barg, bval,
               irc);
    if (irc != 0) return false;
    tl::RVKEP(kGaussGM, 2, r0, v0, tosc, a, e, xi, node, per, tper);
    if (!keplerian) return true;
    double sigcap = 1.0;
    int niter = 20;
    const int autov[5] = {0, 0, 0, 0, 0};
    tl::BNIMP0(0, obs.TITLE, sigcap, niter, 2, obs, tref, tref, kGaussGM, c, 0, 3, 1, autov, a, e, xi, node, per, tper,
               rms, irc);
    if (irc != 0) return false;
    tl::KEPRV(kGaussGM, 2, a, e, xi, node, per, tper, 0.0, r0, v0);
    return true;
  }

  // Every planet in the improvement with perturbations.
  static void allPlanets() {
    auto& pl = tl::fitkepPlanets();
    pl.NPLA = 9;
    for (int k = 0; k < 9; ++k) pl.PLALIST[k] = k + 1;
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
