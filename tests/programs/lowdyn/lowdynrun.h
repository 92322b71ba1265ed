// Fixture of the LOWDYN runs end to end: the framework fixture with the model state
// reset before and after each test and the test folder as the working folder (the
// system files are named relative to it: the pole and gravity routines keep names
// of 32 characters).
#pragma once
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "constants.h"
#include "elements.h"
#include "jplephem.h"
#include "keys.h"
#include "lowdyn.h"
#include "lowdynfixture.h"
#include "orbitfiles.h"
#include "orbitout.h"
#include "testdata.h"

// The header of a file of positions and position differences (PPD): a title line and
// three blank lines, the satellite number with the sensor name, the reference epoch
// (MJD) and four blank lines.
inline std::string ppdHeader(const std::string& title, int satellite, const std::string& sensor, double refEpoch) {
  char b[200];
  std::string h = title + "\n\n\n\n";
  std::snprintf(b, sizeof b, "%22s%4d%12s%-16s\n", "SATELLITE:", satellite, "", sensor.c_str());
  h += b;
  std::snprintf(b, sizeof b, "%21s%10.1f\n\n\n\n", "REFERENCE EPOCH:", refEpoch);
  return h + b;
}

// One PPD record: TYPE 1 a position at T1, 2 the difference from T1 to T2 (days from
// the reference epoch), X in metres, SIGMA its a priori sigma (m).
inline std::string ppdRecord(int type, double t1, double t2, const double x[3], double sigma) {
  char b[200];
  std::snprintf(b, sizeof b, "%3d %17.12f %17.12f %14.4f %14.4f %14.4f %8.4f\n", type, t1, t2, x[0], x[1], x[2], sigma);
  return b;
}

// The header and the first NEPO epochs of the precise orbit file IN, with the
// header's epoch count set to NEPO, as OUT.  The orbit determination takes every
// epoch of its files; the shared files hold days.
inline bool sp3Excerpt(const std::string& in, const std::string& out, int nepo) {
  std::ifstream f(in);
  std::ofstream o(out);
  std::string line;
  int epochs = 0;
  bool first = true;
  while (std::getline(f, line)) {
    if (line.rfind("EOF", 0) == 0) break;
    if (line[0] == '*' && ++epochs > nepo) break;
    if (first) {
      char count[16];
      std::snprintf(count, sizeof count, "%7d", nepo);
      line.replace(32, 7, std::string(count).substr(0, 7));
      first = false;
    }
    o << line << '\n';
  }
  o << "EOF\n";
  return epochs >= nepo && static_cast<bool>(o);
}

class LowdynRunTest : public LowdynFileTest {
 protected:
  // NOBS and RMS (cm) of the summary row of the run's one arc.
  bool summary(long& nobs, double& rmsCm) const {
    const auto listing = ldytest::linesOf(path("LOWDYN.OUT"));
    std::size_t k = 0;
    while (k < listing.size() && listing[k].find(" SUMMARY OF RUN") == std::string::npos) ++k;
    if (k + 4 >= listing.size()) return false;
    const std::vector<double> row = ldytest::numbers(listing[k + 4].substr(0, 58));
    if (row.size() < 5) return false;
    nobs = std::lround(row[2]);
    rmsCm = row[4];
    return true;
  }
  // The stations of threeStations(): names and Earth-fixed coordinates (m).
  static constexpr const char* kStationNames[3] = {"ZIMMERWALD", "HARTEBEESTHOEK", "GRAZ"};
  static constexpr double kStationXyz[3][3] = {
      {4331297.048, 567555.64, 4633133.728}, {5084625.0, 2670366.0, -2768494.0}, {4194426.0, 1162694.0, 4647246.0}};
  void SetUp() override {
    LowdynFileTest::SetUp();
    resetModels();
    home = std::filesystem::current_path();
    std::filesystem::current_path(dir);
  }
  void TearDown() override {
    resetModels();
    tl::CONSTS.reset();
    std::filesystem::current_path(home);
    LowdynFileTest::TearDown();
  }
  static void resetModels() {
    ldytest::resetModels();
    tl::rvpderCache().reset();
    tl::jplState().reset();
  }
  std::string path(const char* name) const { return (dir / name).string(); }
  // Replaces the first FROM in TEXT by TO; a failure when TEXT holds no FROM.
  static void replaceOnce(std::string& text, const std::string& from, const std::string& to) {
    const auto at = text.find(from);
    ASSERT_NE(std::string::npos, at) << from;
    text.replace(at, from.size(), to);
  }
  // The example's LOWDYN.INP with its data files read in place (TL the example root, the
  // pole and DE200 files of the model tests) and its results in OUT/ of the test folder,
  // which is made.  Empty when the pole or DE200 file is absent.
  std::string exampleInputInPlace() {
    const std::string pole = TL_MODELS_DATA_DIR "/pole.dat", de200 = TL_MODELS_DATA_DIR "/de200.eph";
    if (!std::filesystem::exists(pole) || !std::filesystem::exists(de200)) return {};
    std::string base = tltest::readFile(tltest::sourceDir() + "/examples/root/INP/LOWDYN.INP");
    replaceOnce(base, "\"TL\" \".\"", "\"TL\" \"" + tltest::sourceDir() + "/examples/root\"");
    replaceOnce(base, "\"${TL}/GEN/POLE.DAT\"", "\"" + pole + "\"");
    replaceOnce(base, "\"${TL}/GEN/DE200.EPH\"", "\"" + de200 + "\"");
    for (std::size_t at; (at = base.find("\"${TL}/OUT/")) != std::string::npos;) base.replace(at, 11, "\"OUT/");
    std::filesystem::create_directories(dir / "OUT");
    return base;
  }
  // The example input with CHANGES (keyword line as shipped, keyword line wanted),
  // run; returns the exit status (-1: no pole or DE200 file, or a change not found).
  // The listing and the messages are kept in `listing` and `messages`.
  int runExample(const std::vector<std::pair<std::string, std::string>>& changes) {
    std::string text = exampleInputInPlace();
    if (text.empty()) return -1;
    for (const auto& [from, to] : changes) {
      replaceOnce(text, from, to);
      if (HasFatalFailure()) return -1;
    }
    fresh();
    tl::setCommandLine(std::vector<std::string>{file("LOWDYN.INP", text)});
    const int rc = run(tl::LOWDYN);
    listing = tltest::readFile(path("OUT/LOWDYN.OUT"));
    messages = tltest::readFile(path("OUT/LOWDYN.ERR"));
    return rc;
  }
  // Three stations (Zimmerwald, Hartebeesthoek, Graz) in WGS-84 without eccentricities:
  // the DATUM, COORD and ECCENT keywords of an angle run.
  void threeStations() {
    const auto& names = kStationNames;
    const auto& xyz = kStationXyz;
    std::string crd = "COORDINATES\n-----\nLOCAL GEODETIC DATUM: WGS - 84            \n\nNUM  STATION\n\n";
    for (int s = 0; s < 3; ++s) {
      char l[160];
      std::snprintf(l, sizeof l, "%3d  %-16s%15.4f%15.4f%15.4f\n", s + 1, names[s], xyz[s][0], xyz[s][1], xyz[s][2]);
      crd += l;
    }
    keys["DATUM"] = {file("DATUM.", "GEODETIC DATUMS\n\nNAME                   PARAMETERS\n========\n"
                                    "WGS - 84         A   =  6378137.000 DX  =       0.0000 RX  =     0.0000\n"
                                    "                 1/F =  298.2572236 DY  =       0.0000 RY  =     0.0000\n"
                                    "                 SC-1=   0.0000D+00 DZ  =       0.0000 RZ  =     0.0000\n")};
    keys["COORD"] = {file("STA.CRD", crd)};
    keys["ECCENT"] = {file("STA.ECC", "ECC\n---\nLOCAL GEODETIC DATUM: WGS - 84          OFFSETS:  G\n\nNUM\n---\n")};
  }
  // Keywords of a mode-1 run in the central field, outputs in the test folder.
  void centralField(double days) {
    if (!std::filesystem::exists(TL_MODELS_DATA_DIR "/pole.dat")) GTEST_SKIP() << "no pole file (tools/make-test-data.sh)";
    // The pole file under a short name (file names of the pole routines hold 32 characters).
    std::filesystem::copy_file(TL_MODELS_DATA_DIR "/pole.dat", path("pole.dat"),
                               std::filesystem::copy_options::overwrite_existing);
    file("CONST.", "Constants\n---------\nC        299792458.0\nGM       3.986004418D14\nGMS      1.32712442099D20\n"
                   "GMM      4.9028D12\nAE       6378136.6\nOMEGA    7.292115D-5\n");
    keys = {{"CONST", {"CONST."}},
            {"SYSODEF", {"0"}},
            {"SYSOUT", {"LOWDYN.OUT"}},
            {"ERRMRG", {"1"}},
            {"TABPOS", {"TABPOS.TAB"}},
            {"ELEFIL", {"ELEFIL.ELE"}},
            {"EPHFILE", {"LOWDYN.SP3"}},
            {"SATTYP", {"LEO"}}, {"BOOK_VANTREL", {"0"}}, {"EPHORB", {"EPHEMERIS"}},
            {"YEAR", {"2016"}}, {"MONTH", {"3"}}, {"DAY", {"1.0"}}, {"INT_LENGTH", {std::to_string(days)}},
            {"LONG_NODE", {"0"}}, {"ECCENTRICITY", {"0.01"}}, {"INCLINATION", {"98.6"}}, {"NODE", {"40"}},
            {"PERIHELION", {"30"}}, {"PERIHELION_PASSING", {"100"}}, {"USE_REV", {"0"}},
            {"SEMI_MAJOR", {"7180"}}, {"TAB_INT", {"5"}}, {"SAMP_TAB", {"2"}}, {"NUMBER_REV", {"0"}},
            {"EOP_PA", {"NONE"}}, {"UPPER_N", {"0"}}, {"UPPER_M", {"0"}}, {"POT_EST", {"0"}},
            {"SUNGRAV", {"0"}}, {"MOONGRAV", {"0"}}, {"TIDES", {"0"}}, {"GENREL", {"0"}}, {"NGR_ACC", {"0"}},
            {"DRAG_AM_RATIO", {"0"}}, {"DRAG_COEFF_C", {"0"}}, {"DRAG_SOLAR", {"150"}}, {"DRAG_MAG", {"10"}},
            {"RPR_AM_RATIO", {"0"}}, {"RPR_COEFF_C", {"0"}}, {"RPR0", {"0"}}, {"ROCKIV", {"0"}}, {"AIRDRAG", {"0"}},
            {"ALBEDO", {"0"}}, {"RMS_APRIORI", {"1"}}, {"INTEGRATION_ORDER", {"12"}}, {"INITIAL_STEP", {"60"}},
            {"ITER_STEP", {"3"}}, {"MAXVEL", {"1D-9"}}, {"INTEGRATION_ORDER_VAR", {"8"}}, {"STEP_VAR", {"1"}},
            {"TABSP3", {"SP3"}}, {"SATNUM", {"1"}}, {"NUM_ITER_ODET", {"1"}}, {"NEW_ARC_GAP", {"60"}},
            {"OFF_ACC", {"0"}}, {"SCL_ACC", {"0"}}, {"ESTDRAG", {"0"}}, {"SCREEN_OBS", {"0"}},
            {"OFFSET_ESTIMATE", {"0"}}, {"NEW_OFFSET_GAP", {"0"}}, {"RSW_DYX", {"RSW"}}, {"R_D", {"0"}},
            {"S_Y", {"0"}}, {"W_X", {"0"}}, {"R_D_SINCOS", {"0"}}, {"S_Y_SINCOS", {"0"}}, {"W_X_SINCOS", {"0"}},
            {"STOPUL", {"0"}}, {"CREATE_STD", {"0"}}, {"CREATE_EPHFILE", {"0"}}, {"CREATE_TABOUT", {"0"}},
            {"POLE", {"pole.dat"}}, {"JPLEPH", {""}}, {"OTIDES", {""}}, {"STOCHP", {""}}, {"POT_IND", {"0"}}};
    writeInput();
  }
  // Keywords of an orbit determination (mode 2) from the precise orbit file OBS.SP3
  // in the central field over DAYS, NITER iterations of one arc, degree 8, residual
  // files RESIDU.RES and RESPPD.RES.
  void fitCentralField(double days, int niter) {
    centralField(days);
    keys["EPHORB"] = {"ORBIT_DET(PSEUDO_OBS)"};
    keys["PREFIL"] = {"OBS.SP3"};
    keys["PREFIL_EXT_COL_2"] = {"."};
    keys["PREFIL_PTH_COL_2"] = {"."};
    keys["RESIDU"] = {"RESIDU.RES"};
    keys["RESPPD"] = {"RESPPD.RES"};
    keys["INTEGRATION_ORDER"] = {"8"};
    keys["NUM_ITER_ODET"] = {std::to_string(niter)};
    keys["NEW_ARC_AFTER"] = {"10000000"};
    keys["STOCH_MAN"] = {"0"};
    writeInput();
  }
  // A precise orbit file OBS.SP3 of a Kepler orbit (a = 7180 km, e = 0.01, i = 98.6 deg),
  // NEPO epochs STEP seconds apart from MJD 57448 (2016-03-01 0h), and the keywords of
  // its one-day fit in the central field in two iterations with every orbit file named;
  // the caller adds its own keywords and writes the input file.
  void keplerObservationFit(int nepo, double step) {
    constexpr double gm = 3.986004418e14, deg = M_PI / 180.0, t0 = 57448.0;
    centralField(1.0);
    tl::CONSTS.PI = M_PI;
    ASSERT_EQ(0, run([&] {
      tl::PreciseOrbitCollector c;
      for (int k = 0; k < nepo; ++k) {
        const double t = t0 + k * step / 86400.0;
        double r[3], v[3], rf[3];
        tl::ELEXYZ(gm, 7180000.0, 0.01, 98.6 * deg, 40 * deg, 30 * deg, 100.0, (t - t0) * 86400.0, r, v);
        tl::inertialToEarthFixed(1, t, r, rf);
        c.add(1, t, rf);
      }
      const std::string title[4] = {"SIMULATED OBSERVATIONS", "", "", ""};
      c.write(path("OBS.SP3"), 994, step, title, "TEST");
    })) << out();
    fitCentralField(1.0, 2);
    keys["TABOUT"] = {"TABOUT.TAB"};
    keys["STDORB"] = {"STD.ORB"};
    keys["EPHFILE"] = {"FIT.SP3"};
    keys["STD_ORDER"] = {"8"};
    keys["STD_LENGTH"] = {"900"};
    keys["SPAC_SP3_TAB"] = {"60"};
  }
  std::filesystem::path home;
  std::string listing, messages;
};
