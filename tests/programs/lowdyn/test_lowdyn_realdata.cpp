// LOWDYN's orbit determination from precise orbit files on real data: DORIS/SLR
// orbits of Sentinel-3A and Jason-1 (SP3-c, 60 s, CNES) fitted with EGM2008 to
// degree 90, Sun, Moon, tides, relativity, drag and radiation pressure with their
// scales and once-per-revolution R/S/W accelerations, without and with stochastic
// pulses every 20 minutes (a-priori RMS 1 mm/s).  The 3-D RMS of the position
// residuals of the last iteration's orbit is printed and held to 1 m without
// pulses and to 5 cm with pulses.  The variational equations take 12 points per
// half hour; 8 per hour give the same fits (a day of Sentinel-3A: 9.54 cm from the
// second iteration on, the radiation scale and the once-per-revolution terms
// estimated together).
//
// A normal build fits the first 6 hours of each file, the sanitized build skips;
// TL_LOWDYN_REALDATA_HOURS sets the arc length (24 for the day-long figures).
//
// Navigation satellites: one day of the CODE multi-GNSS final orbit of 2018-05-06
// (81 satellites, 5 minutes) read in place, one satellite selected by SATNUM, fitted
// at degree 12 with Sun, Moon, tides and relativity, the radiation model ROCKIV with
// the shipped satellite file GEN/GNSS2018.SAT and the empirical D/Y/X set (constant
// D, Y, X and once-per-revolution X): below 0.1 m 3-D.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <ctime>

#include "quoted.h"
#include "lowdyn.h"
#include "lowdynrun.h"
#include "orbitout.h"
#include "testdata.h"

using namespace tl;

namespace {

using ldytest::linesOf;
using ldytest::numbers;

// One satellite: its precise orbit file and the day's solar flux and Ap index
// (from the space-weather excerpt of the same days).
struct RealArc {
  const char* name;
  const char* sp3;      // below the shared data folder
  const char* f107;     // DRAG_SOLAR
  const char* ap;       // DRAG_MAG
  const char* amRatio;  // DRAG_AM_RATIO and RPR_AM_RATIO (m**2/kg)
};

void PrintTo(const RealArc& arc, std::ostream* os) { *os << arc.name; }

const RealArc ARCS[] = {
    {"Sentinel-3A", "sp3/principia_ssas3a20.b18358.e19003.DG_.sp3", "67.3", "3", "0.0085"},
    {"Jason-1", "sp3/principia_ssaja102.b03007.e03017.DGS.sp3", "157.8", "6", "0.02"},
};

class LowdynRealData : public LowdynRunTest, public ::testing::WithParamInterface<RealArc> {
 protected:
  // Keywords of the fit: the example input with the observations, gravity field,
  // pole and JPL files of the test and the estimated parameters named above.
  void keywords(const RealArc& arc, const std::string& pot, bool pulses) {
    keys = {{"CONST", {tltest::sourceDir() + "/examples/root/GEN/CONST."}},
            {"DATUM", {tltest::sourceDir() + "/examples/root/GEN/DATUM."}},
            {"POLE", {"pole.dat"}}, {"JPLEPH", {TL_MODELS_DATA_DIR "/de200.eph"}}, {"POTCOE", {pot}},
            {"SYSODEF", {"0"}}, {"SYSOUT", {"LOWDYN.OUT"}}, {"ERRMRG", {"1"}},
            {"RESIDU", {"RESIDU.RES"}}, {"RESPPD", {"RESPPD.RES"}}, {"STOCHP", {"STOCHP.STO"}},
            {"SATTYP", {"LEO"}}, {"BOOK_VANTREL", {"0"}}, {"EPHORB", {"ORBIT_DET(PSEUDO_OBS)"}},
            {"TABSP3", {"SP3"}}, {"PREFIL", {"OBS.SP3"}}, {"PREFIL_EXT_COL_2", {"."}}, {"PREFIL_PTH_COL_2", {"."}},
            {"SATNUM", {"-99"}}, {"YEAR", {"2018"}}, {"MONTH", {"12"}}, {"DAY", {"25.0"}}, {"INT_LENGTH", {"1.0"}},
            {"EOP_PA", {"CORRECT"}}, {"UPPER_N", {"90"}}, {"UPPER_M", {"90"}}, {"POT_EST", {"0"}},
            {"SUNGRAV", {"1"}}, {"MOONGRAV", {"1"}}, {"TIDES", {"1"}}, {"GENREL", {"1"}}, {"NGR_ACC", {"0"}},
            {"RPR0", {"1"}}, {"ROCKIV", {"0"}}, {"AIRDRAG", {"1"}}, {"ALBEDO", {"0"}},
            {"DRAG_AM_RATIO", {arc.amRatio}}, {"DRAG_COEFF_C", {"2.2"}}, {"DRAG_SOLAR", {arc.f107}},
            {"DRAG_MAG", {arc.ap}}, {"RPR_AM_RATIO", {arc.amRatio}}, {"RPR_COEFF_C", {"1.3"}},
            {"INTEGRATION_ORDER", {"12"}}, {"INITIAL_STEP", {"120"}}, {"ITER_STEP", {"3"}}, {"MAXVEL", {"1.0D-8"}},
            {"INTEGRATION_ORDER_VAR", {"12"}}, {"STEP_VAR", {"0.5"}},
            {"RMS_RATIO_1", {"3.0"}}, {"RMS_RATIO_2", {"3.0"}}, {"RMS_MIN_POS", {"0.05"}}, {"RMS_MIN_PPD", {"0.05"}},
            {"RMS_APRIORI", {"0.01"}}, {"NUM_ITER_ODET", {"6"}}, {"NEW_ARC_GAP", {"60"}},
            {"NEW_ARC_AFTER", {"1440"}}, {"SCREEN_OBS", {"0"}}, {"OFF_ACC", {"0"}}, {"SCL_ACC", {"0"}},
            {"ESTDRAG", {"1"}}, {"SC_DIRRAD", {"1"}}, {"OFFSET_ESTIMATE", {"0"}}, {"NEW_OFFSET_GAP", {"600"}},
            {"RSW_DYX", {"RSW"}}, {"R_D", {"0"}}, {"S_Y", {"0"}}, {"W_X", {"0"}},
            {"R_D_SINCOS", {"1"}}, {"S_Y_SINCOS", {"1"}}, {"W_X_SINCOS", {"1"}},
            {"STOPUL", {pulses ? "1" : "0"}}, {"STOCH_MAN", {"0"}},
            {"GAP_STOCH_R", {"20"}}, {"GAP_STOCH_S", {"20"}}, {"GAP_STOCH_W", {"20"}},
            {"RMS_STOCH_R", {"1.0D-3"}}, {"RMS_STOCH_S", {"1.0D-3"}}, {"RMS_STOCH_W", {"1.0D-3"}},
            {"CREATE_STD", {"0"}}, {"CREATE_TABOUT", {"0"}}, {"CREATE_EPHFILE", {"0"}}, {"OTIDES", {""}}};
    writeInput();
  }

  // 3-D RMS (m) of the residual file's X/Y/Z residuals (columns 3 to 5); EPOCHS
  // receives the number of rows.
  double rms3d(int& epochs) const {
    double sum = 0;
    epochs = 0;
    for (const std::string& line : linesOf(path("RESIDU.RES"))) {
      const std::vector<double> v = numbers(line);
      if (v.size() < 5) continue;
      sum += v[2] * v[2] + v[3] * v[3] + v[4] * v[4];
      ++epochs;
    }
    return epochs > 0 ? std::sqrt(sum / epochs) : 1e300;
  }
};

TEST_P(LowdynRealData, FitsPreciseOrbit) {
#ifdef TL_SANITIZED_BUILD
  GTEST_SKIP() << "a fit at degree 90 takes too long under the sanitizers";
#endif
  const RealArc& arc = GetParam();
  TL_SHARED_FILE_OR_SKIP(sp3, arc.sp3);
  TL_SHARED_FILE_OR_SKIP(gfc, "gravity/EGM2008_90.gfc");
  if (!std::filesystem::exists(TL_MODELS_DATA_DIR "/pole.dat") || !std::filesystem::exists(TL_MODELS_DATA_DIR "/de200.eph"))
    GTEST_SKIP() << "no pole or DE200 file (tools/make-test-data.sh)";
  const char* env = std::getenv("TL_LOWDYN_REALDATA_HOURS");
  const double hours = env ? std::atof(env) : 6.0;
  const int nepo = static_cast<int>(std::lround(hours * 60)) + 1;

  // The pole file and the gravity field under short names (the pole and gravity
  // routines keep 32 characters of a name).
  std::filesystem::copy_file(TL_MODELS_DATA_DIR "/pole.dat", path("pole.dat"));
  ASSERT_TRUE(sp3Excerpt(sp3, path("OBS.SP3"), nepo)) << sp3;
  const std::string pot = path("EGM2008_90.POT");
  const std::string cmd = "/usr/bin/python3 " + tltest::sourceDir() + "/tools/icgem2potcoe.py " + gfc + " " + pot +
                          " 90 2>/dev/null";
  ASSERT_EQ(0, std::system(cmd.c_str())) << cmd;

  for (const bool pulses : {false, true}) {
    SCOPED_TRACE(pulses ? "pulses" : "no pulses");
    resetModels();
    CONSTS.reset();
    keywords(arc, "EGM2008_90.POT", pulses);
    const auto t0 = std::chrono::steady_clock::now();
    ASSERT_EQ(0, run(LOWDYN)) << out() << tltest::readFile(path("LOWDYN.OUT"));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const std::string console = out();
    const std::size_t at = console.rfind("RMS,RMSXXX,NOBS,NPAR=");
    ASSERT_NE(std::string::npos, at) << console;
    const std::vector<double> fit = numbers(console.substr(at + 21, console.find('\n', at) - at - 21));
    ASSERT_EQ(4u, fit.size());
    int epochs = 0;
    const double rms = rms3d(epochs);
    std::printf("%s, %.1f h, degree 90, %s: 3-D RMS %.3f m over %d epochs; a-posteriori RMS %.3f m, "
                "%d parameters; %.1f s\n",
                arc.name, hours, pulses ? "pulses every 20 min" : "no pulses", rms, epochs, fit[0],
                static_cast<int>(fit[3]), seconds);
    EXPECT_EQ(nepo, epochs);
    EXPECT_LT(rms, pulses ? 0.05 : 1.0);
    if (pulses) {
      EXPECT_LT(3 * nepo, std::lround(fit[2]));  // the pulses' pseudo-observations
    }
    clearOut();
  }
}

INSTANTIATE_TEST_SUITE_P(Satellites, LowdynRealData, ::testing::ValuesIn(ARCS),
                         [](const ::testing::TestParamInfo<RealArc>& i) {
                           return std::string(i.index == 0 ? "Sentinel3A" : "Jason1");
                         });

}  // namespace

namespace {

// One navigation satellite of the multi-GNSS orbit and the 3-D RMS its fit must reach.
struct GnssArc {
  const char* name;
  const char* satnum;
  double limit;  // m, 3-D RMS of the residuals
};

void PrintTo(const GnssArc& arc, std::ostream* os) { *os << arc.name; }

const GnssArc GNSS_ARCS[] = {
    {"G05", "5", 0.1},    // GPS IIR-M
    {"G01", "1", 0.1},    // GPS IIF (the IIR model with the IIF's mass)
    {"R01", "101", 0.1},  // GLONASS-M (code 8 with its a-priori pressure)
    {"G12", "12", 0.1},   // GPS IIR-M
};

class LowdynGnss : public LowdynRunTest, public ::testing::WithParamInterface<GnssArc> {
 protected:
  void keywords(const std::string& sp3, const GnssArc& arc) {
    keys = {{"CONST", {tltest::sourceDir() + "/examples/root/GEN/CONST."}},
            {"DATUM", {tltest::sourceDir() + "/examples/root/GEN/DATUM."}},
            {"SATELL", {tltest::sourceDir() + "/examples/root/GEN/GNSS2018.SAT"}},
            {"POLE", {"pole.dat"}}, {"JPLEPH", {TL_MODELS_DATA_DIR "/de200.eph"}}, {"POTCOE", {"EGM2008_12.POT"}},
            {"SYSODEF", {"0"}}, {"SYSOUT", {"LOWDYN.OUT"}}, {"ERRMRG", {"1"}},
            {"RESIDU", {"RESIDU.RES"}}, {"RESPPD", {"RESPPD.RES"}}, {"STOCHP", {"STOCHP.STO"}},
            {"SATTYP", {"GPS/GLONASS"}}, {"BOOK_VANTREL", {"0"}}, {"EPHORB", {"ORBIT_DET(PSEUDO_OBS)"}},
            {"TABSP3", {"SP3"}}, {"PREFIL", {sp3}}, {"PREFIL_EXT_COL_2", {"."}}, {"PREFIL_PTH_COL_2", {"."}},
            {"SATNUM", {arc.satnum}}, {"EOP_PA", {"CORRECT"}}, {"UPPER_N", {"12"}}, {"UPPER_M", {"12"}}, {"POT_EST", {"0"}},
            {"SUNGRAV", {"1"}}, {"MOONGRAV", {"1"}}, {"TIDES", {"1"}}, {"GENREL", {"1"}}, {"NGR_ACC", {"0"}},
            {"RPR0", {"0"}}, {"ROCKIV", {"1"}}, {"AIRDRAG", {"0"}}, {"ALBEDO", {"0"}},
            {"DRAG_AM_RATIO", {"0"}}, {"DRAG_COEFF_C", {"0"}}, {"DRAG_SOLAR", {"150"}}, {"DRAG_MAG", {"10"}},
            {"RPR_AM_RATIO", {"0.02"}}, {"RPR_COEFF_C", {"1.3"}},
            {"INTEGRATION_ORDER", {"12"}}, {"INITIAL_STEP", {"600"}}, {"ITER_STEP", {"3"}}, {"MAXVEL", {"1.0D-8"}},
            {"INTEGRATION_ORDER_VAR", {"8"}}, {"STEP_VAR", {"1"}}, {"RMS_APRIORI", {"0.01"}},
            {"NUM_ITER_ODET", {"4"}}, {"NEW_ARC_GAP", {"60"}}, {"NEW_ARC_AFTER", {"1440"}},
            {"RSW_DYX", {"DYX"}}, {"R_D", {"1"}}, {"S_Y", {"1"}}, {"W_X", {"1"}},
            {"R_D_SINCOS", {"0"}}, {"S_Y_SINCOS", {"0"}}, {"W_X_SINCOS", {"1"}}, {"SC_DIRRAD", {"0"}},
            {"STOPUL", {"0"}}, {"OTIDES", {""}}};
    writeInput();
  }
  // The day of the multi-GNSS final (its path in SP3), with the pole file under a short
  // name and EGM2008 to degree 12 as EGM2008_12.POT in the test folder; the test is
  // skipped when a file is absent.
  void multiGnssDay(std::string& sp3) {
    TL_SHARED_FILE_OR_SKIP(file, "sp3/principia_COD0MGXFIN_20181260000_01D_05M_ORB.SP3");
    TL_SHARED_FILE_OR_SKIP(gfc, "gravity/EGM2008_90.gfc");
    if (!std::filesystem::exists(TL_MODELS_DATA_DIR "/pole.dat") || !std::filesystem::exists(TL_MODELS_DATA_DIR "/de200.eph"))
      GTEST_SKIP() << "no pole or DE200 file (tools/make-test-data.sh)";
    std::filesystem::copy_file(TL_MODELS_DATA_DIR "/pole.dat", path("pole.dat"));
    const std::string cmd = "/usr/bin/python3 " + tltest::sourceDir() + "/tools/icgem2potcoe.py " + gfc + " " +
                            path("EGM2008_12.POT") + " 12 2>/dev/null";
    ASSERT_EQ(0, std::system(cmd.c_str())) << cmd;
    sp3 = file;
  }
  double rms3d(int& epochs) const {
    double sum = 0;
    epochs = 0;
    for (const std::string& line : linesOf(path("RESIDU.RES"))) {
      const std::vector<double> v = numbers(line);
      if (v.size() < 5) continue;
      sum += v[2] * v[2] + v[3] * v[3] + v[4] * v[4];
      ++epochs;
    }
    return epochs > 0 ? std::sqrt(sum / epochs) : 1e300;
  }
};

TEST_P(LowdynGnss, FitsOneDayOfAMultiGnssOrbit) {
#ifdef TL_SANITIZED_BUILD
  GTEST_SKIP() << "the day-long fits are left to the normal build";
#endif
  const GnssArc& arc = GetParam();
  std::string sp3;
  ASSERT_NO_FATAL_FAILURE(multiGnssDay(sp3));
  if (IsSkipped()) return;
  keywords(sp3, arc);
  const auto t0 = std::chrono::steady_clock::now();
  ASSERT_EQ(0, run(LOWDYN)) << out() << tltest::readFile(path("LOWDYN.OUT"));
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  const std::string console = out();
  const std::size_t at = console.rfind("RMS,RMSXXX,NOBS,NPAR=");
  ASSERT_NE(std::string::npos, at) << console;
  const std::vector<double> fit = numbers(console.substr(at + 21, console.find('\n', at) - at - 21));
  ASSERT_EQ(4u, fit.size());
  int epochs = 0;
  const double rms = rms3d(epochs);
  std::printf("%s, one day, degree 12, ROCKIV with D, Y, X and once-per-revolution X: 3-D RMS %.3f m over %d "
              "epochs; %d parameters; %.1f s\n",
              arc.name, rms, epochs, static_cast<int>(fit[3]), seconds);
  EXPECT_EQ(289, epochs);
  EXPECT_EQ(11, static_cast<int>(fit[3]));
  EXPECT_LT(rms, arc.limit);
  EXPECT_EQ(std::string::npos, console.find("SR ROCKMD")) << console;  // the shipped file's models act
  // The figures the LOWDYN help and the README quote of these fits.
  const std::string name = arc.name;
  const char* const help = "examples/root/HLP/LOWDYN.HLP";
  if (name == "G05") {
    EXPECT_TRUE(tltest::pageQuotes(help, tltest::quote("ROCKIV, RSW_DYX DYX, R_D, S_Y, W_X and W_X_SINCOS 11 %.3f %.3f",
                                                       rms / std::sqrt(3.0), rms)));
  } else {
    const char* label = name == "G12" ? "G12 (IIR-M) fits to" : name == "G01" ? "G01 (IIF) to" : "R01 (GLONASS-M, SATNUM 101) to";
    EXPECT_TRUE(tltest::pageQuotes(help, tltest::quote("%s %.3f m", label, rms)));
  }
  if (name != "G12") {
    EXPECT_TRUE(tltest::pageQuotes("README.md", tltest::quote("%s %.3f m", arc.name, rms)));
  }
}

INSTANTIATE_TEST_SUITE_P(Satellites, LowdynGnss, ::testing::ValuesIn(GNSS_ARCS),
                         [](const ::testing::TestParamInfo<GnssArc>& i) { return std::string(i.param.name); });

// The figures the LOWDYN help quotes around its table of radiation models, on the same
// day: G05 with each model of the table, G05 with pulses every 20 minutes after 4 and
// 6 iterations, G01 and R01 with ROCKIV alone, and R01 without radiation pressure.
class LowdynGnssFigures : public LowdynGnss {
 protected:
  struct Fit {
    double rms3d = 0, listed = 0;  // m: 3-D RMS of RESIDU, the listed RMS
    int epochs = 0, nobs = 0, npar = 0;
  };
  // One fit of ARC: the keywords of LowdynGnss with CHANGES; each fit starts with the
  // models reset, as a process does.
  Fit fit(const std::string& sp3, const GnssArc& arc, const std::map<std::string, std::string>& changes) {
    resetModels();
    tl::CONSTS.reset();
    keywords(sp3, arc);
    for (const auto& [k, v] : changes) keys[k] = {v};
    writeInput();
    Fit f;
    EXPECT_EQ(0, run(LOWDYN)) << out() << tltest::readFile(path("LOWDYN.OUT"));
    const std::string console = out();
    const std::size_t at = console.rfind("RMS,RMSXXX,NOBS,NPAR=");
    EXPECT_NE(std::string::npos, at) << console;
    if (at == std::string::npos) return f;
    const std::vector<double> v = numbers(console.substr(at + 21, console.find('\n', at) - at - 21));
    EXPECT_EQ(4u, v.size());
    if (v.size() < 4) return f;
    f.listed = v[0];
    f.nobs = static_cast<int>(std::lround(v[2]));
    f.npar = static_cast<int>(std::lround(v[3]));
    f.rms3d = rms3d(f.epochs);
    EXPECT_EQ(289, f.epochs);
    return f;
  }
};

TEST_F(LowdynGnssFigures, RadiationModelsPulsesAndOtherSatellites) {
#ifdef TL_SANITIZED_BUILD
  GTEST_SKIP() << "the day-long fits are left to the normal build";
#endif
  std::string sp3;
  ASSERT_NO_FATAL_FAILURE(multiGnssDay(sp3));
  if (IsSkipped()) return;
  const GnssArc g05 = GNSS_ARCS[0], g01 = GNSS_ARCS[1], r01 = GNSS_ARCS[2];
  const std::map<std::string, std::string> bare = {{"ROCKIV", "0"}, {"R_D", "0"}, {"S_Y", "0"}, {"W_X", "0"},
                                                    {"W_X_SINCOS", "0"}};
  auto with = [&](std::map<std::string, std::string> m, const std::map<std::string, std::string>& more) {
    for (const auto& [k, v] : more) m[k] = v;
    return m;
  };
  const std::map<std::string, std::string> rockiv = with(bare, {{"ROCKIV", "1"}});
  const std::map<std::string, std::string> pulses = {{"STOPUL", "1"}, {"STOCH_MAN", "0"}, {"GAP_STOCH_R", "20"},
                                                     {"GAP_STOCH_S", "20"},   {"GAP_STOCH_W", "20"},
                                                     {"RMS_STOCH_R", "1.0D-3"}, {"RMS_STOCH_S", "1.0D-3"},
                                                     {"RMS_STOCH_W", "1.0D-3"}};
  struct Row {
    const char* label;
    std::map<std::string, std::string> changes;
  };
  const Row rows[] = {{"none", bare},
                      {"RPR0, RPR_AM_RATIO 0.02, RPR_COEFF_C 1.3", with(bare, {{"RPR0", "1"}})},
                      {"RPR0 and SC_DIRRAD", with(bare, {{"RPR0", "1"}, {"SC_DIRRAD", "1"}})},
                      {"ROCKIV with GEN/GNSS2018.SAT", rockiv}};
  // The table's rows: parameters, RMS per coordinate and 3-D RMS of RESIDU.
  const char* const help = "examples/root/HLP/LOWDYN.HLP";
  for (const Row& row : rows) {
    const Fit f = fit(sp3, g05, row.changes);
    EXPECT_TRUE(tltest::pageQuotes(help, tltest::quote("%s %d %.2f %.2f", row.label, f.npar, f.rms3d / std::sqrt(3.0),
                                                       f.rms3d)));
  }
  // The last set with pulses every 20 minutes: the listed RMS counts the pulses'
  // pseudo-observations, RESIDU holds the residuals before the last adjustment.
  Fit withPulses[2];
  for (int k = 0; k < 2; ++k) {
    auto m = pulses;
    m["NUM_ITER_ODET"] = k == 0 ? "4" : "6";
    withPulses[k] = fit(sp3, g05, m);
  }
  const Fit& p4 = withPulses[0];
  EXPECT_EQ(tltest::quote("%.3f", p4.listed), tltest::quote("%.3f", withPulses[1].listed));
  EXPECT_TRUE(tltest::pageQuotes(
      help, tltest::quote("(G05 above with pulses every 20 minutes, RMS_STOCH 1 mm/s: the listing gives %.3f m over %d "
                          "coordinates and %d pulse pseudo-observations, RESIDU %.3f m per coordinate after 4 iterations "
                          "and %.4f m after 6).",
                          p4.listed, 3 * p4.epochs, p4.nobs - 3 * p4.epochs, p4.rms3d / std::sqrt(3.0),
                          withPulses[1].rms3d / std::sqrt(3.0))));
  // ROCKIV alone for G01 and R01, and R01 without any radiation model or empirical term.
  const Fit g01Rockiv = fit(sp3, g01, rockiv), r01Rockiv = fit(sp3, r01, rockiv), r01Bare = fit(sp3, r01, bare);
  EXPECT_EQ(tltest::quote("%.0f", g01Rockiv.rms3d), tltest::quote("%.0f", r01Rockiv.rms3d));
  EXPECT_TRUE(tltest::pageQuotes(help, tltest::quote("ROCKIV alone leaves G01 and R01 at %.0f m 3-D, and R01 without "
                                                     "radiation pressure at %.1f m.",
                                                     g01Rockiv.rms3d, r01Bare.rms3d)));
}

// The first six hours of the multi-GNSS day relabelled in every time system the SP3
// format names, each epoch moved by the offset that system has from GPS time on
// 2018-05-06 (GPS-UTC 18 s; GLONASS time UTC + 3 h; BDT = GPS - 14 s; TAI = GPS +
// 19 s): G05 fitted from each gives the GPS-labelled fit's osculation epoch, node
// and RMS.  A time system the program cannot convert is refused naming it.
class LowdynGnssTimeSystems : public LowdynGnss {
 protected:
  // IN's first NEPO epochs with the header's time system TS and every epoch label
  // (line 1, line 2 and the epoch lines) moved by SHIFT seconds, as OUT.
  static bool relabel(const std::string& in, const std::string& out, const char* ts, int shift, int nepo) {
    std::ifstream f(in);
    std::ofstream o(out);
    std::string line;
    int epochs = 0, n = 0;
    // A label "yyyy mm dd hh mm ss" (whole seconds) at column C of L, moved.
    const auto moved = [shift](const std::string& l, std::size_t c, std::time_t& t) {
      std::tm tm{};
      tm.tm_year = std::stoi(l.substr(c, 4)) - 1900;
      tm.tm_mon = std::stoi(l.substr(c + 5, 2)) - 1;
      tm.tm_mday = std::stoi(l.substr(c + 8, 2));
      tm.tm_hour = std::stoi(l.substr(c + 11, 2));
      tm.tm_min = std::stoi(l.substr(c + 14, 2));
      tm.tm_sec = static_cast<int>(std::stod(l.substr(c + 17, 11)));
      t = timegm(&tm) + shift;
      std::tm u{};
      gmtime_r(&t, &u);
      char b[40];
      std::snprintf(b, sizeof b, "%4d %2d %2d %2d %2d %11.8f", u.tm_year + 1900, u.tm_mon + 1, u.tm_mday, u.tm_hour,
                    u.tm_min, static_cast<double>(u.tm_sec));
      return l.substr(0, c) + b + l.substr(c + 28);
    };
    std::time_t t = 0;
    while (std::getline(f, line)) {
      ++n;
      if (line.rfind("EOF", 0) == 0) break;
      if (n == 1) {
        line = moved(line, 3, t);
        char count[16];
        std::snprintf(count, sizeof count, "%7d", nepo);
        line.replace(32, 7, count);
      } else if (n == 2) {
        // The first epoch as MJD and fraction of the day (t from line 1).
        char b[40];
        std::snprintf(b, sizeof b, "%5ld %15.13f", static_cast<long>(t / 86400 + 40587),
                      static_cast<double>(t % 86400) / 86400.0);
        line = line.substr(0, 39) + b + line.substr(std::min(line.size(), std::size_t(60)));
      } else if (line.rfind("%c", 0) == 0 && n == 13) {
        line.replace(9, 3, ts);
      } else if (line[0] == '*') {
        if (++epochs > nepo) break;
        line = moved(line, 3, t);
      }
      o << line << '\n';
    }
    o << "EOF\n";
    return epochs >= nepo && static_cast<bool>(o);
  }
  // The listed value after LABEL in TEXT.
  static double listed(const std::string& text, const std::string& label) {
    const std::size_t at = text.rfind(label);
    EXPECT_NE(std::string::npos, at) << label;
    return at == std::string::npos ? 0.0 : std::atof(text.c_str() + at + label.size());
  }
};

TEST_F(LowdynGnssTimeSystems, EveryTimeSystemGivesTheSameOrbit) {
#ifdef TL_SANITIZED_BUILD
  GTEST_SKIP() << "the fits are left to the normal build";
#endif
  std::string sp3;
  ASSERT_NO_FATAL_FAILURE(multiGnssDay(sp3));
  if (IsSkipped()) return;
  const struct {
    const char* ts;
    int shift;  // label minus GPS time (s)
  } systems[] = {{"GPS", 0}, {"GAL", 0}, {"QZS", 0}, {"IRN", 0}, {"TAI", 19}, {"BDT", -14}, {"UTC", -18},
                 {"GLO", 10800 - 18}};
  const std::map<std::string, std::string> changes = {{"ROCKIV", "0"}, {"RPR0", "1"}, {"R_D", "0"}, {"S_Y", "0"},
                                                      {"W_X", "0"},    {"W_X_SINCOS", "0"}, {"NUM_ITER_ODET", "3"}};
  double ref[3] = {0, 0, 0};
  for (const auto& c : systems) {
    SCOPED_TRACE(c.ts);
    ASSERT_TRUE(relabel(sp3, path("TS.SP3"), c.ts, c.shift, 73));
    resetModels();
    tl::CONSTS.reset();
    keywords("TS.SP3", GNSS_ARCS[0]);
    for (const auto& [k, v] : changes) keys[k] = {v};
    writeInput();
    clearOut();
    ASSERT_EQ(0, run(LOWDYN)) << out() << tltest::readFile(path("LOWDYN.OUT"));
    const std::string text = tltest::readFile(path("LOWDYN.OUT"));
    const double got[3] = {listed(text, " OSCULATION EPOCH ="), listed(text, " R.A. OF NODE     ="),
                           listed(text, " SAT   5 : RMS=")};
    std::printf("%s (labels %+6d s): osculation epoch %.11f MJD, node %.7f deg, RMS %.2f m\n", c.ts, c.shift, got[0],
                got[1], got[2]);
    if (c.shift == 0 && std::string(c.ts) == "GPS") std::copy(got, got + 3, ref);
    EXPECT_NEAR(ref[0], got[0], 1.0e-11);  // below a microsecond
    EXPECT_NEAR(ref[1], got[1], 2.0e-7);   // the listing's last digit
    EXPECT_NEAR(ref[2], got[2], 0.005);
    EXPECT_EQ(std::string::npos, (out() + text).find("SR GETOBS")) << out() + text;  // no word on the labels
  }
  EXPECT_NEAR(58244.0, ref[0], 1e-11);  // 2018-05-06 00:00 GPS time

  // A time system the program cannot convert: refused, naming it, the keyword and the file.
  ASSERT_TRUE(relabel(sp3, path("TS.SP3"), "TT ", 0, 73));
  resetModels();
  clearOut();
  EXPECT_EQ(1, run(LOWDYN));
  const std::string text = out() + tltest::readFile(path("LOWDYN.OUT"));
  EXPECT_NE(std::string::npos, text.find(" *** SR GETOBS: TIME SYSTEM OF A PRECISE ORBIT FILE NOT KNOWN")) << text;
  EXPECT_NE(std::string::npos, text.find("TIME SYSTEM: TT")) << text;
  EXPECT_NE(std::string::npos, text.find("TS.SP3")) << text;
  EXPECT_NE(std::string::npos, text.find("PREFIL")) << text;
}

// Several satellites at once (SATNUM -99) on four hours cut from the multi-GNSS orbit:
// G05 without its epochs 31 to 43 (a gap of 70 minutes, so that its last 6 epochs
// make an arc too short to keep), R01, E01 and last G12 with its first 16 epochs only
// (too few for an arc).
class LowdynGnssSeveral : public LowdynGnss {
 protected:
  // The cut as CUT.SP3; false (with a failure) when the satellites are not found.
  bool cut(const std::string& sp3) {
    tl::PreciseOrbitHeader hdr;
    std::vector<tl::PreciseOrbitEpoch> epochs;
    if (!ldytest::readPrecise(sp3, hdr, epochs)) return false;
    const int sats[4] = {5, 101, 201, 12};
    int slot[4];
    for (int k = 0; k < 4; ++k) {
      const auto it = std::find(hdr.satnum.begin(), hdr.satnum.end(), sats[k]);
      EXPECT_NE(hdr.satnum.end(), it) << sats[k];
      if (it == hdr.satnum.end()) return false;
      slot[k] = static_cast<int>(it - hdr.satnum.begin());
    }
    fresh();
    return run([&] {
             tl::PreciseOrbitCollector c;
             for (std::size_t e = 0; e < 49 && e < epochs.size(); ++e)
               for (int k = 0; k < 4; ++k) {
                 if (sats[k] == 12 && e >= 16) continue;
                 if (sats[k] == 5 && e >= 30 && e < 43) continue;
                 const auto& r = epochs[e].pos[static_cast<std::size_t>(slot[k])];
                 c.add(sats[k], epochs[e].epoch, r.data());
               }
             const std::string title[4] = {"FOUR HOURS OF FOUR SATELLITES", "", "", ""};
             c.write(path("CUT.SP3"), 994, 300.0, title, "TEST");
           }) == 0;
  }
  std::string listing() const { return tltest::readFile(path("LOWDYN.OUT")); }
};

TEST_F(LowdynGnssSeveral, ShortAndMissingSatellitesNamedRowsBySatellite) {
#ifdef TL_SANITIZED_BUILD
  GTEST_SKIP() << "the real-data fits are left to the normal build";
#endif
  std::string sp3;
  ASSERT_NO_FATAL_FAILURE(multiGnssDay(sp3));
  if (IsSkipped()) return;
  ASSERT_TRUE(cut(sp3)) << out();
  const GnssArc all{"all", "-99", 0.0};
  keywords(path("CUT.SP3"), all);

  // E01 has no record in the GPS/GLONASS satellite-information file: with ROCKIV the
  // run ends before anything is computed, naming the satellite, the arc and the file.
  ASSERT_EQ(1, run(LOWDYN));
  std::string text = listing();
  EXPECT_NE(std::string::npos, text.find(" *** PGM LOWDYN: SATELLITE NOT IN THE SATELLITE-INFORMATION FILE "
                                         "(KEYWORD SATELL) OVER ITS ARC")) << text;
  EXPECT_NE(std::string::npos, text.find("SATELLITE : E01 (201), ARC 1")) << text;
  EXPECT_NE(std::string::npos, text.find("KEYWORD   : SATELL")) << text;
  EXPECT_NE(std::string::npos, text.find("GNSS2018.SAT")) << text;
  EXPECT_EQ(std::string::npos, text.find(" SATELLITE   5    ARC")) << text;
  EXPECT_FALSE(std::filesystem::exists(path("RESIDU.RES")));

  // The direct radiation pressure with the D, Y, X accelerations and the once-per-
  // revolution term, C(2,0) estimated and stacked: G12 is left out and named, the
  // stacked coefficient is listed though the satellite left out came last, and every
  // row of RESIDU ends with its satellite's number.
  keys["ROCKIV"] = {"0"};
  keys["RPR0"] = {"1"};
  keys["POT_EST"] = {"1"};
  keys["POT_LIM"] = {"1"};
  keys["POT_LIM_N"] = {"2"};
  keys["POT_LIM_M"] = {"0"};
  keys["POT_IND"] = {"0"};
  writeInput();
  ASSERT_EQ(0, run(LOWDYN)) << listing();
  text = listing();
  EXPECT_NE(std::string::npos, text.find("FILES FOR   3 SATELLITE(S)")) << text;
  EXPECT_NE(std::string::npos, text.find(" SATELLITES LEFT OUT: G12 (12): NO ARC WITH MORE THAN 21 OBSERVATIONS "
                                         "(16 OBSERVATIONS)")) << text;
  EXPECT_NE(std::string::npos, text.find(" ### PGM LOWDYN: SATELLITE G12 (12) LEFT OUT: NO ARC WITH MORE THAN 21"))
      << text;
  EXPECT_NE(std::string::npos, text.find(" STACKED GEOPOTENTIAL COEFFICIENTS")) << text;
  // G05 keeps its first arc and loses its last, named with its epochs as the file gives them.
  for (const char* m : {" ### PGM LOWDYN: AN ARC OF SATELLITE G05 (5) LEFT OUT: NOT MORE THAN 21 OBSERVATIONS",
                        "ARC       : OBSERVATIONS 31 TO 36 OF THE SATELLITE, AFTER ITS ARC 1",
                        "EPOCH     : 2018-05-06 03:35:00 GPS  (AS THE FILE GIVES IT)",
                        "LAST EPOCH: 2018-05-06 04:00:00 GPS",
                        " ARCS LEFT OUT: G05 (5), AFTER ITS ARC 1: 2018-05-06 03:35:00 GPS TO 2018-05-06 04:00:00 GPS, "
                        "6 OBSERVATIONS (NOT MORE THAN 21)"})
    EXPECT_NE(std::string::npos, text.find(m)) << m << "\n" << text;
  std::map<int, int> rows;
  for (const std::string& line : linesOf(path("RESIDU.RES"))) {
    const std::vector<double> v = numbers(line);
    ASSERT_EQ(9u, v.size()) << line;
    ++rows[static_cast<int>(v[8])];
  }
  EXPECT_EQ((std::map<int, int>{{5, 30}, {101, 49}, {201, 49}}), rows);

  // Options the mode does not read: a second SATNUM value, SCREEN_OBS.
  keys["SATNUM"] = {"5", "1"};
  keys["SCREEN_OBS"] = {"1"};
  keys["POT_EST"] = {"0"};
  writeInput();
  ASSERT_EQ(0, run(LOWDYN)) << listing();
  text = listing();
  EXPECT_NE(std::string::npos, text.find(" ### PGM LOWDYN: SATNUM HOLDS 2 VALUES: ONLY THE FIRST (5) IS READ AND "
                                         "FITTED;")) << text;
  EXPECT_NE(std::string::npos, text.find(" ### PGM LOWDYN: SCREEN_OBS 1 IGNORED:")) << text;
  EXPECT_NE(std::string::npos, text.find("FILES FOR   1 SATELLITE(S)")) << text;
}

}  // namespace
