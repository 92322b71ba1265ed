// LOWDYN's ephemeris mode end to end: a test satellite in the central field alone
// keeps its elements and follows Kepler's orbit; the element file, the position
// table and the SP3-c orbit file as the program writes them, the latter read back
// by the project's reader and by RTKLIB.  Also the element and ephemeris routines
// on their own.
#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "constants.h"
#include "elements.h"
#include "ephout.h"
#include "lowdyn.h"
#include "lowdynrun.h"
#include "orbitfiles.h"
#include "obsrea.h"
#include "orbitout.h"
#include "refsys.h"
#include "sunmoon.h"
#include "testdata.h"

using namespace tl;

namespace {

constexpr double DEG = M_PI / 180.0;

using ldytest::linesOf;
using ldytest::numbers;

class LowdynEphemeris : public LowdynRunTest {};

// The central field alone: the osculating elements stay constant and the orbit is
// Kepler's to the integrator's tolerance; the SP3-c file holds the Earth-fixed
// Kepler positions and reads back identically with the project's reader and RTKLIB.
TEST_F(LowdynEphemeris, CentralFieldKeepsKeplerOrbit) {
#ifdef TL_SANITIZED_BUILD
  const double days = 0.125;
#else
  const double days = 1.0;
#endif
  centralField(days);
  ASSERT_EQ(0, run(LOWDYN)) << out();
  const std::string listing = [&] {
    std::ifstream f(path("LOWDYN.OUT"));
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }();
  // The title underlined by a line of 41 dashes, then the epoch.
  EXPECT_NE(std::string::npos, listing.find(" Ephemeris Computation of a Test Satellite\n" + std::string(41, '-') +
                                            "\n Initial Epoch   =  2016  3  1.00000\n"))
      << listing;
  EXPECT_NE(std::string::npos, listing.find(" A            =   7180000.000 M")) << listing;

  // Element file: header, AREF line, one row of osculating elements per 5 minutes,
  // to the end of the last interval (a few rows past the arc end).
  const auto ele = linesOf(path("ELEFIL.ELE"));
  const int rows = static_cast<int>(ele.size()) - 4;
  ASSERT_GE(rows, static_cast<int>(std::lround(days * 288)) + 1);
  ASSERT_LE(rows, static_cast<int>(std::lround(days * 288)) + 12);
  EXPECT_EQ(0u, ele[0].find("# MEAN/OSCULATING ELEMENTS"));
  EXPECT_EQ("#        AREF=           0.00 + ", ele[3]);
  const std::vector<double> first = numbers(ele[4]);
  ASSERT_EQ(7u, first.size());
  EXPECT_NEAR(57448.0, first[0], 1e-7);
  const double expect[6] = {7180000.0, 0.01, 98.6, 40.0, 30.0, -100.0 * std::sqrt(3.986004418e14 / std::pow(7.18e6, 3)) / DEG};
  double worst[6] = {0, 0, 0, 0, 0, 0};
  for (int k = 4; k < static_cast<int>(ele.size()); ++k) {
    const std::vector<double> v = numbers(ele[k]);
    ASSERT_EQ(7u, v.size()) << ele[k];
    EXPECT_NEAR(57448.0 + (k - 4) * 5.0 / 1440.0, v[0], 2e-7);
    for (int j = 0; j < 6; ++j) worst[j] = std::max(worst[j], std::fabs(v[j + 1] - expect[j]));
  }
  std::printf("largest element changes: a %.3g m, e %.3g, i %.3g, node %.3g, per %.3g, M0 %.3g deg\n", worst[0],
              worst[1], worst[2], worst[3], worst[4], worst[5]);
  EXPECT_LT(worst[0], 0.02);
  EXPECT_LT(worst[1], 2e-9);
  for (int j = 2; j < 6; ++j) EXPECT_LT(worst[j], 2e-6) << j;

  // Position table: every second tabulation epoch, difference to Kepler.
  const auto tab = linesOf(path("TABPOS.TAB"));
  ASSERT_GT(tab.size(), 5u);
  EXPECT_EQ(0u, tab[0].find("X, Y, Z (Earth-fixed), Diff. w.r.t. initial osc. orbit"));
  EXPECT_EQ(std::string(175, '*'), tab[2]);
  const int tabRows = (rows + 1) / 2;
  ASSERT_EQ(static_cast<std::size_t>(4 + tabRows), tab.size());
  double worstDiff = 0, prevU = -1e9;
  for (int k = 4; k < static_cast<int>(tab.size()); ++k) {
    const std::vector<double> v = numbers(tab[k]);
    ASSERT_EQ(11u, v.size()) << tab[k];
    EXPECT_NEAR((k - 4) * 10.0 / 1440.0, v[0], 1e-8);
    for (int j = 4; j < 7; ++j) worstDiff = std::max(worstDiff, std::fabs(v[j]));
    for (int j = 7; j < 10; ++j) EXPECT_LT(std::fabs(v[j]), 1e-8) << tab[k];  // no perturbation
    if (k == 4) {
      EXPECT_LE(v[10], 0.0);
    }
    EXPECT_GT(v[10], prevU);  // argument of latitude grows without jumps
    prevU = v[10];
  }
  std::printf("largest difference to Kepler's orbit: %.3g m\n", worstDiff);
  EXPECT_LT(worstDiff, 0.01);

  // SP3-c file: the TABPOS epochs; positions equal the Earth-fixed Kepler positions
  // (rotated with the run's input, which names the pole file).
  std::vector<std::array<double, 3>> kepler;
  ASSERT_EQ(0, run([&] {
    for (int k = 0; k < tabRows; ++k) {
      const double t = 57448.0 + k * 600.0 / 86400.0;
      double r[3], v[3], rf[3];
      ELEXYZ(3.986004418e14, 7.18e6, 0.01, 98.6 * DEG, 40 * DEG, 30 * DEG, 100.0, (t - 57448.0) * 86400.0, r, v);
      inertialToEarthFixed(2, t, r, rf);
      kepler.push_back({rf[0], rf[1], rf[2]});
    }
  })) << out();
  fresh();
  PreciseOrbitHeader hdr;
  std::vector<PreciseOrbitEpoch> epochs;
  ASSERT_TRUE(ldytest::readPrecise(path("LOWDYN.SP3"), hdr, epochs)) << out();
  EXPECT_EQ(4, hdr.ifrmat);
  EXPECT_EQ(tabRows, hdr.nepo);
  EXPECT_EQ(600.0, hdr.interval);
  ASSERT_EQ(static_cast<std::size_t>(tabRows), epochs.size());
  CONSTS.PI = M_PI;
  double worstSp3 = 0;
  for (std::size_t k = 0; k < epochs.size(); ++k) {
    const double t = 57448.0 + k * 600.0 / 86400.0;
    EXPECT_NEAR(t, epochs[k].epoch, 1e-9);
    for (int j = 0; j < 3; ++j) worstSp3 = std::max(worstSp3, std::fabs(epochs[k].pos[0][j] - kepler[k][j]));
  }
  std::printf("largest SP3 difference to the Earth-fixed Kepler position: %.3g m\n", worstSp3);
  EXPECT_LT(worstSp3, 0.01);
  ldytest::expectRtklibReadsTheSame(path("LOWDYN.SP3"), hdr, epochs, 1456790400, 600);  // 2016-03-01 00:00:00
}

// The tables hold the tabulation epochs from the arc's start to its end, both
// included, and the last interval of the arc (integrated here once more as the
// program integrates it) ends there, within a millisecond, so that no force (nor
// table) is asked for past the arc: over 0.1 days every minute, 145 element rows,
// every third epoch in TABPOS.
TEST_F(LowdynEphemeris, TablesEndAtTheEndOfTheArc) {
  centralField(0.1);
  keys["TAB_INT"] = {"1"};
  keys["SAMP_TAB"] = {"3"};
  writeInput();
  ASSERT_EQ(0, run(LOWDYN)) << out();
  const auto ele = linesOf(path("ELEFIL.ELE"));
  const auto tab = linesOf(path("TABPOS.TAB"));
  ASSERT_GT(ele.size(), 4u);
  ASSERT_GT(tab.size(), 4u);
  const int rows = static_cast<int>(ele.size()) - 4;
  double tend = 0;
  ASSERT_EQ(0, run([&] {
    REFSYS = 2;
    ForceOptions f;
    f.neq = 3;
    f.eopPa = 2;
    ForceModel fm(f);
    fm.arc.start = 57448.0;
    fm.arc.end = 57448.1;
    const double rad = M_PI / 180.0;
    double y0[6], sun[4];
    ELEXYZ(3.986004418e14, 7180000.0, 0.01, 98.6 * rad, 40.0 * rad, 30.0 * rad, 100.0, 0.0, y0, y0 + 3);
    SUNPOS(REFSYS, 24.0, 57448.0 + 51.184 / 86400.0, sun);
    int ishad = 0;
    SHDTST(y0, sun, ishad);
    double maxvel = 1e-9;
    const ArcOrbit orbit = integrateArc(fm, 12, 3, maxvel, 60.0, y0, 57448.0, 0.1, 7180000.0, ishad, 1, 1, 1, true, {});
    tend = orbit.t.back() + orbit.len.back();
  })) << out();
  std::printf("last interval ends %.3f s after the arc end: %d element rows, %d TABPOS rows\n", tend - 8640.0, rows,
              static_cast<int>(tab.size()) - 4);
  EXPECT_GE(tend, 8640.0);
  EXPECT_LE(tend, 8640.0 + 1e-3);
  EXPECT_EQ(145, rows);
  EXPECT_EQ(static_cast<std::size_t>(4 + (rows + 2) / 3), tab.size());
  for (int k = 0; k < rows; ++k) EXPECT_NEAR(57448.0 + k / 1440.0, numbers(ele[4 + k])[0], 2e-7) << k;
}

// The example input file switched to the ephemeris mode, with the full force model
// (EGM2008 to degree 20, Sun, Moon, tides, relativity, drag, radiation pressure), one
// day of a Sentinel-3-like orbit: the SP3-c file holds the TABPOS positions and reads
// back identically with the project's reader and with RTKLIB.
TEST_F(LowdynEphemeris, ExampleInputFullForceModel) {
  const std::string pole = TL_MODELS_DATA_DIR "/pole.dat", de200 = TL_MODELS_DATA_DIR "/de200.eph";
  if (!std::filesystem::exists(pole) || !std::filesystem::exists(de200)) GTEST_SKIP() << "no pole or DE200 file";
  std::string text;
  {
    std::ifstream f(tltest::sourceDir() + "/examples/root/INP/LOWDYN.INP");
    std::stringstream ss;
    ss << f.rdbuf();
    text = ss.str();
  }
  auto replace = [&](const std::string& from, const std::string& to) {
    const auto at = text.find(from);
    ASSERT_NE(std::string::npos, at) << from;
    text.replace(at, from.size(), to);
  };
  // The example's data files are read in place (TL is the example root); the results go
  // into the run's folder.
  replace("\"TL\" \".\"", "\"TL\" \"" + tltest::sourceDir() + "/examples/root\"");
  replace("\"${TL}/GEN/POLE.DAT\"", "\"" + pole + "\"");
  replace("\"${TL}/GEN/DE200.EPH\"", "\"" + de200 + "\"");
  for (std::size_t at; (at = text.find("\"${TL}/OUT/")) != std::string::npos;) text.replace(at, 11, "\"OUT/");
  replace("EPHORB 1  \"ORBIT_DET(PSEUDO_OBS)\"", "EPHORB 1  \"EPHEMERIS\"");
#ifdef TL_SANITIZED_BUILD
  replace("INT_LENGTH 1  \"1.0\"", "INT_LENGTH 1  \"0.25\"");
  const int nominal = 73;
#else
  const int nominal = 289;
#endif
  std::filesystem::create_directories(dir / "OUT");
  fresh();
  setCommandLine(std::vector<std::string>{file("LOWDYN.INP", text)});
  ASSERT_EQ(0, run(LOWDYN)) << out();

  // The epochs of the arc, and those of the last interval past the arc end.
  const auto tab = linesOf(path("OUT/LOWDYN.TAB"));
  ASSERT_GE(tab.size(), static_cast<std::size_t>(4 + nominal));
  const int nepo = static_cast<int>(tab.size()) - 4;
  ASSERT_LE(nepo, nominal + 6);
  fresh();
  PreciseOrbitHeader hdr;
  std::vector<PreciseOrbitEpoch> epochs;
  ASSERT_TRUE(ldytest::readPrecise(path("OUT/LOWDYN.SP3"), hdr, epochs)) << out();
  ASSERT_EQ(static_cast<std::size_t>(nepo), epochs.size());
  EXPECT_EQ(nepo, hdr.nepo);
  EXPECT_EQ(300.0, hdr.interval);
  for (int k = 0; k < nepo; ++k) {
    const std::vector<double> v = numbers(tab[4 + k]);
    EXPECT_NEAR(58477.0 + k * 300.0 / 86400.0, epochs[k].epoch, 1e-9);
    // TABPOS rotates with EPHOUT's rotation, the precise orbit file with the inverse
    // of the rotation its reader uses: before rounding they agree to better than a
    // millimetre, so the two millimetre digits differ by at most 2.
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(v[1 + j], epochs[k].pos[0][j], 2.0e-3 + 1e-9) << k;
  }
  ldytest::expectRtklibReadsTheSame(path("OUT/LOWDYN.SP3"), hdr, epochs, 1545696000, 300);  // 2018-12-25 00:00:00
}

// A tolerance at its lower limit with a low degree takes very short intervals.
// The ephemeris mode keeps only the interval being tabulated, so the number of
// intervals is no limit of it (the orbit determination, which keeps an arc's
// intervals, has one): the run goes to the arc's end; the step and tolerance
// limits are reported.
TEST_F(LowdynEphemeris, ManyIntervalsRunToTheEnd) {
  centralField(0.02);
  keys["INTEGRATION_ORDER"] = {"4"};
  keys["INITIAL_STEP"] = {"6000"};
  keys["MAXVEL"] = {"1D-30"};
  keys["TAB_INT"] = {"7.2"};
  writeInput();
  EXPECT_EQ(0, run(LOWDYN));
  const auto listing = linesOf(path("LOWDYN.OUT"));
  std::string all;
  for (const auto& l : listing) all += l + "\n";
  EXPECT_EQ(std::string::npos, all.find("INT. INTERVALS EXCEEDED")) << all;
  EXPECT_NE(std::string::npos, all.find(" *** PGM LOWDYN, ITER=  1, INITIAL STEPSIZE ADJUSTED TO")) << all;
  EXPECT_NE(std::string::npos, all.find("M/S (=TOLMIN)")) << all;
  // The element file reaches the arc's end (5 epochs 7.2 minutes apart).
  const auto ele = linesOf(path("ELEFIL.ELE"));
  ASSERT_FALSE(ele.empty());
  EXPECT_NEAR(57448.02, std::stod(ele.back()), 1e-6) << ele.back();
}

// A value that does not convert ends the program with the option reader's message
// and exit status 1, before any result file is written.
TEST_F(LowdynEphemeris, BadOptionValueEndsTheRun) {
  centralField(1.0);
  keys["SEMI_MAJOR"] = {"seven thousand"};
  writeInput();
  EXPECT_EQ(1, run(LOWDYN));
  std::string all;
  for (const auto& l : linesOf(path("LOWDYN.OUT"))) all += l + "\n";
  EXPECT_NE(std::string::npos, all.find("SEMI_MAJOR")) << all;
  EXPECT_FALSE(std::filesystem::exists(path("ELEFIL.ELE")));
}

// Round trip: the precise orbit file of the ephemeris mode, used as position
// observations of the orbit determination, fits back to below 1 mm (the file's
// resolution), without and with stochastic pulses.
TEST_F(LowdynEphemeris, PreciseOrbitFitsBack) {
#ifdef TL_SANITIZED_BUILD
  const double hours = 1.0;
#else
  const double hours = 4.0;
#endif
  centralField(hours / 24.0);
  // Both runs rotate between the Earth-fixed and the inertial frame with the pole file.
  keys["EOP_PA"] = {"CORRECT"};
  // Degree 12 integrates this orbit to micrometres (every interval polynomial is
  // used over its own step only; continued to the proposed step it left millimetres
  // that changed from one integration to the next).
  keys["INTEGRATION_ORDER"] = {"12"};
  keys["TAB_INT"] = {"1"};
  keys["SAMP_TAB"] = {"1"};
  writeInput();
  ASSERT_EQ(0, run(LOWDYN)) << out();
  ASSERT_TRUE(std::filesystem::exists(path("LOWDYN.SP3")));
  std::filesystem::rename(path("LOWDYN.SP3"), path("OBS.SP3"));
  // The observations: every minute to the end of the last interval of the arc, a
  // few minutes past its end.
  int epochs = 0;
  double lastEpoch = 0;
  {
    PreciseOrbitHeader h;
    std::vector<PreciseOrbitEpoch> e;
    ASSERT_TRUE(ldytest::readPrecise(path("OBS.SP3"), h, e));
    ASSERT_FALSE(e.empty());
    epochs = static_cast<int>(e.size());
    lastEpoch = e.back().epoch;
    EXPECT_GE(epochs, static_cast<int>(std::lround(hours * 60)) + 1);
    EXPECT_NEAR(57448.0 + (epochs - 1) / 1440.0, lastEpoch, 1e-8);
  }
  for (const bool pulses : {false, true}) {
    SCOPED_TRACE(pulses ? "pulses" : "no pulses");
    resetModels();
    CONSTS.reset();
    fitCentralField(hours / 24.0, pulses ? 5 : 3);
    // The fit's orbit integrated as precisely as the observed one, so that the free
    // pulses of one iteration find the same orbit in the next; the pulses are written
    // to STOCHP.
    keys["STOCHP"] = {"STOCHP.STO"};
    keys["INTEGRATION_ORDER"] = {"12"};
    keys["EOP_PA"] = {"CORRECT"};
    keys["CREATE_EPHFILE"] = {"1"};
    keys["SPAC_SP3_TAB"] = {"300"};
    keys["STOPUL"] = {pulses ? "1" : "0"};
    for (const char* k : {"GAP_STOCH_R", "GAP_STOCH_S", "GAP_STOCH_W"}) keys[k] = {"20"};
    for (const char* k : {"RMS_STOCH_R", "RMS_STOCH_S", "RMS_STOCH_W"}) keys[k] = {"1"};
    writeInput();
    ASSERT_EQ(0, run(LOWDYN)) << out();
    // The console's last solution line: a-posteriori RMS (per coordinate) and the RMS
    // of the residuals before that last adjustment, both in metres.
    const std::string console = out();
    const std::size_t at = console.rfind("RMS,RMSXXX,NOBS,NPAR=");
    ASSERT_NE(std::string::npos, at) << console;
    const std::vector<double> fit = numbers(console.substr(at + 21, console.find('\n', at) - at - 21));
    ASSERT_EQ(4u, fit.size());
    std::printf("%s: RMS %.3f mm, before the last adjustment %.3f mm\n", pulses ? "pulses" : "no pulses",
                fit[0] * 1e3, fit[1] * 1e3);
    EXPECT_LT(fit[0], 0.001);
    // Converged: the residuals of the last iteration's orbit (pulses added) are those
    // the previous adjustment left.
    EXPECT_LT(fit[1], 1.05 * fit[0]);
    const auto listing = linesOf(path("LOWDYN.OUT"));
    // The pulses are written: one row each.
    if (pulses) EXPECT_LT(0u, linesOf(path("STOCHP.STO")).size());
    std::size_t k = 0;
    while (k < listing.size() && listing[k].find(" SUMMARY OF RUN") == std::string::npos) ++k;
    ASSERT_LT(k + 4, listing.size()) << out();
    EXPECT_EQ("   SAT   ARC   NOBS   NPAR   RMS(CM)    BETA    NODE   SHAD", listing[k + 2]);
    const std::vector<double> row = numbers(listing[k + 4].substr(0, 58));
    ASSERT_GE(row.size(), 7u) << listing[k + 4];
    // NOBS counts coordinates (and the pulses' pseudo-observations).
    if (pulses) {
      EXPECT_LT(3 * epochs, std::lround(row[2]));
    } else {
      EXPECT_EQ(3 * epochs, std::lround(row[2]));
    }
    EXPECT_EQ(pulses, row[3] > 6);
    EXPECT_LE(row[4], 0.1);  // RMS in cm
    // Residual file (residuals before the last adjustment): 3-D RMS, with the 0.5 mm
    // that the millimetres of the observation file alone give, below 1 mm with and
    // without pulses.
    const auto res = linesOf(path("RESIDU.RES"));
    ASSERT_EQ(static_cast<std::size_t>(epochs), res.size());
    double sum = 0;
    for (const auto& l : res) {
      const std::vector<double> v = numbers(l);
      ASSERT_EQ(9u, v.size()) << l;  // the satellite's number last
      sum += v[2] * v[2] + v[3] * v[3] + v[4] * v[4];
    }
    const double rms = std::sqrt(sum / res.size());
    std::printf("3-D RMS of the residual file: %.3f mm\n", rms * 1e3);
    EXPECT_LT(rms, 0.001);
    EXPECT_NEAR(40.0, row[6], 0.01);  // node
    // The orbit file of the fit reproduces the observations.
    PreciseOrbitHeader hin, hout;
    std::vector<PreciseOrbitEpoch> ein, eout;
    ASSERT_TRUE(ldytest::readPrecise(path("OBS.SP3"), hin, ein));
    ASSERT_TRUE(ldytest::readPrecise(path("LOWDYN.SP3"), hout, eout));
    ASSERT_EQ(static_cast<std::size_t>((lastEpoch - 57448.0) * 288.0 + 1e-6) + 1, eout.size());
    double worst = 0;
    int compared = 0;
    for (const auto& eo : eout)
      for (const auto& ei : ein)
        if (std::fabs(ei.epoch - eo.epoch) < 1e-8) {
          ++compared;
          for (int c = 0; c < 3; ++c) worst = std::max(worst, std::fabs(ei.pos[0][c] - eo.pos[0][c]));
        }
    EXPECT_EQ(static_cast<int>(eout.size()), compared);
    std::printf("largest difference of the written orbit: %.3f m\n", worst);
    EXPECT_LT(worst, 0.003);
  }
}

TEST_F(LowdynEphemeris, ElePosIsKepler) {
  elePosState().reset();
  const double gm = 3.986004418e14;
  for (double e : {0.0, 0.1, 0.6}) {
    double x[3], v[3], xr[3], vr[3];
    ELEPOS(gm, 7.0e6, e, 1.0, 0.5, 2.0, 300.0, 1234.0, x, v);
    ELEXYZ(gm, 7.0e6, e, 1.0, 0.5, 2.0, 300.0, 1234.0, xr, vr);
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(xr[k], x[k], 1e-6) << e;
      EXPECT_NEAR(vr[k], v[k], 1e-9) << e;
    }
  }
}

// MEASEL: NREV 0 writes one row per call; NREV 1 with a tabulation of a tenth of a
// revolution writes a row every tenth call, the epoch that reaches the window end
// included, with the mean of the elements.
TEST_F(LowdynEphemeris, MeanElementsWindow) {
  const double gm = 3.986004418e14, a = 7.0e6;
  const double period = 2 * M_PI / std::sqrt(gm / (a * a * a));
  for (int nrev : {0, 1}) {
    fresh();
    measelState().reset();
    const std::string name = path(nrev == 0 ? "osc.ele" : "mean.ele");
    ASSERT_EQ(0, run([&] {
      int iostat = 0;
      FileUnits::instance().open(994, name, OpenSpec{});
      (void)iostat;
      for (int k = 0; k < 25; ++k) {
        const double ele[6] = {a + k, 0.001, 1.0, 2.0, 3.0, 0.1 * k};
        MEASEL(994, nrev, gm, 57000.0 + k * period / 10.0 / 86400.0, 0.0, period / 10.0, ele);
      }
      closeUnit(994);
    })) << out();
    const auto l = linesOf(name);
    if (nrev == 0) {
      ASSERT_EQ(29u, l.size());
      EXPECT_NEAR(7000005.0, numbers(l[9])[1], 1e-9);
    } else {
      ASSERT_EQ(6u, l.size());
      // Windows of one revolution: the calls 0..9 and 10..19.
      const auto v = numbers(l[4]);
      EXPECT_NEAR(7000004.5, v[1], 1e-9);
      EXPECT_NEAR(0.45 / DEG, v[6], 1e-4);
      EXPECT_NEAR(7000014.5, numbers(l[5])[1], 1e-9);
    }
  }
}

}  // namespace

// Mode 3 runs: right ascensions and declinations of a GPS-like satellite simulated
// from its Kepler orbit at three stations (epochs in UTC, the orbit in GPS time, no
// refraction; only above the station's horizon) with 0.5" noise, four iterations from perturbed a-priori elements.
class LowdynAngleRun : public LowdynEphemeris {
 protected:
  // The input and observation files of the run from the epoch T0 (MJD, UTC); the
  // keywords EXTRA are set last.  The true elements are TRUTH.
  void writeAngleRun(double t0, const std::map<std::string, std::string>& extra = {}) {
    centralField(0.25);
    const double gm = 3.986004418e14;
    // GPS-UTC (days) at a UTC epoch.
    auto gpsutc = [](double utc) { return (utc >= 57754.0 ? 18.0 : 17.0) / 86400.0; };
    threeStations();
    const auto& names = kStationNames;
    const auto& xyz = kStationXyz;
    // A-priori elements: 2 km and 0.01 degrees away from the truth.
    std::string ele = "A PRIORI ELEMENTS\n\n\n";
    char l[200];
    std::snprintf(l, sizeof l, "%-23s%20.9f\n\n\n", "REFERENCE EPOCH (MJD):", t0);
    ele += l;
    const double apr[6] = {26562000.0, 0.0101, 55.01, 120.01, 29.99, 610.0};
    for (double x : apr) {
      std::snprintf(l, sizeof l, "%-7s%20.6f\n", "VALUE", x);
      ele += l;
    }
    keys["ELEAPR"] = {file("ELE.APR", ele)};
    keys["EPHORB"] = {"ORBIT_DET(ANGLES)"};
    keys["SATTYP"] = {"GPS/GLONASS"};
    keys["INITIAL_STEP"] = {"600"};
    keys["RESIDU"] = {"RESIDU.RES"};
    keys["RESPPD"] = {"RESPPD.RES"};
    keys["NUM_ITER_ODET"] = {"4"};
    keys["NEW_ARC_AFTER"] = {"10000000"};
    keys["EOP_PA"] = {"CORRECT"};
    // Epochs (UTC): every 5 minutes, the stations in turn.
    std::vector<double> epochs;
    std::vector<int> station;
    for (int k = 0; k < 72; ++k) {
      epochs.push_back(t0 + 0.01 + k * 5.0 / 1440.0);
      station.push_back(k % 3);
    }
    auto record = [&](int k, double ra, double de) {
      auto pack = [](double v, int decimals) {
        const double a = std::fabs(v);
        int d = static_cast<int>(a), m = static_cast<int>((a - d) * 60.0);
        double s = (a - d - m / 60.0) * 3600.0;
        const double packed = d + m / 100.0 + s / 10000.0;
        (void)decimals;
        return v < 0 ? -packed : packed;
      };
      char r[200];
      std::snprintf(r, sizeof r, " %-16s %-35s%17.9f%13.9f%13.8f\n", names[station[k]], "TEST SATELLITE", epochs[k],
                    pack(ra * 12.0 / M_PI, 9), pack(de * 180.0 / M_PI, 8));
      return std::string(r);
    };
    // Station positions of the epochs as the reader computes them, from placeholder
    // directions near the visible celestial pole of each station.
    std::string obs;
    for (std::size_t k = 0; k < epochs.size(); ++k)
      obs += record(static_cast<int>(k), 1.0, xyz[station[k]][2] > 0 ? 1.55 : -1.55);
    keys["OBSFIL"] = {file("OBS.DAT", obs)};
    writeInput();
    AngleData d;
    CONSTS.PI = M_PI;
    CONSTS.GM = gm;
    ASSERT_EQ(0, run([&] { OBSREA(OBSREA_MAXEPO, d); })) << out();
    CONSTS.reset();
    ASSERT_EQ(epochs.size(), d.obs.station.size());
    // Simulated directions with 0.5" noise (a fixed sequence).
    const double noise = 0.5 / 206264.8;
    unsigned seed = 12345;
    auto gauss = [&] {
      double s = 0;
      for (int i = 0; i < 12; ++i) {
        seed = seed * 1103515245u + 12345u;
        s += (seed >> 8) / 16777216.0;
      }
      return s - 6.0;
    };
    obs.clear();
    for (std::size_t k = 0; k < epochs.size(); ++k) {
      // The satellite when the light left it (light time iterated) from the station.
      double r[3], v[3], u[3], tau = 0;
      for (int it = 0; it < 4; ++it) {
        ELEXYZ(gm, truth[0], truth[1], truth[2], truth[3], truth[4], truth[5],
               (epochs[k] + gpsutc(epochs[k]) - t0) * 86400.0 - tau, r, v);
        for (int c = 0; c < 3; ++c) u[c] = r[c] - d.obs.station[k][c];
        tau = std::hypot(u[0], u[1], u[2]) / 299792458.0;
      }
      double ra = std::atan2(u[1], u[0]);
      if (ra < 0) ra += 2 * M_PI;
      const double de = std::atan2(u[2], std::hypot(u[0], u[1]));
      // A station sees the satellite only above its horizon.
      const auto& s = d.obs.station[k];
      if (u[0] * s[0] + u[1] * s[1] + u[2] * s[2] <= 0) continue;
      obs += record(static_cast<int>(k), ra + gauss() * noise / std::cos(de), de + gauss() * noise);
    }
    keys["OBSFIL"] = {file("OBS.DAT", obs)};
    for (const auto& [k, v] : extra) keys[k] = {v};
    resetModels();
    writeInput();
  }
  const double truth[6] = {26560000.0, 0.01, 55.0 * DEG, 120.0 * DEG, 30.0 * DEG, 600.0};
};

// The angles fit back to the noise, also over the leap second at the end of 2016
// (GPS-UTC from 17 to 18 s).
class LowdynAngles : public LowdynAngleRun, public ::testing::WithParamInterface<double> {};
INSTANTIATE_TEST_SUITE_P(Epochs, LowdynAngles, ::testing::Values(57448.0, 57753.875));

TEST_P(LowdynAngles, ThreeStationsFitBack) {
  writeAngleRun(GetParam());
  const double t0 = GetParam();
  ASSERT_EQ(0, run(LOWDYN)) << out();
  const auto listing = linesOf(path("LOWDYN.OUT"));
  std::string all;
  for (const auto& line : listing) all += line + "\n";
  const std::size_t at = all.find(" SAT   1 : RMS=");
  ASSERT_NE(std::string::npos, at) << all;
  const double rms = std::stod(all.substr(at + 15, 7));
  std::printf("mode 3 from MJD %.3f: RMS %.3f arcsec (noise 0.5)\n", t0, rms);
  EXPECT_GT(rms, 0.35);
  EXPECT_LT(rms, 0.65);
  EXPECT_EQ(std::string::npos, all.find(" SUMMARY OF RUN"));  // mode 3 writes no summary
  // The improved semi-major axis is the true one, within what six hours of directions
  // above the horizons determine (0.5" is 65 m at the satellite).
  const std::size_t a = all.find(" SEMIMAJOR AXIS   =");
  ASSERT_NE(std::string::npos, a);
  EXPECT_NEAR(truth[0], std::stod(all.substr(a + 19, 14)), 300.0);
}

// Angles with the drag model on (which needs the gravity field: one of degree 2 with
// zero coefficients leaves the central field): the field is loaded before the arc has a
// state, without a force evaluated at the first observation's direction, so the
// geodetic coordinates of the drag model see satellite positions only and write no
// warning; the fit stays at the noise.
TEST_F(LowdynAngleRun, DragSeesOnlySatellitePositions) {
  file("ZERO.POT", "  JGM-3 field of zero coefficients\nskip\n                        3.9860044180E+14    6.3781366000E+06\nskip\n"
                   "       2 0 0.00000000000000D+00 0.00000000000000D+00\n");
  writeAngleRun(57448.0, {{"AIRDRAG", "1"}, {"UPPER_N", "2"}, {"UPPER_M", "0"}, {"POTCOE", "ZERO.POT"},
                          {"DRAG_AM_RATIO", "0.005"}, {"DRAG_COEFF_C", "2.2"}});
  const int status = run(LOWDYN);
  std::string all;
  for (const auto& line : linesOf(path("LOWDYN.OUT"))) all += line + "\n";
  ASSERT_EQ(0, status) << all;
  EXPECT_EQ(std::string::npos, all.find("XYZELL")) << all;
  EXPECT_EQ(std::string::npos, out().find("XYZELL")) << out();
  const std::size_t at = all.find(" SAT   1 : RMS=");
  ASSERT_NE(std::string::npos, at) << all;
  const double rms = std::stod(all.substr(at + 15, 7));
  EXPECT_GT(rms, 0.35);
  EXPECT_LT(rms, 0.65);
}

// Angles with a dynamical parameter: the variational sub-intervals are held, as in
// the mode of positions, to what INTEGRATION_ORDER_VAR points follow of the orbit,
// here the a-priori orbit's perigee (26294 km: P/pi (NQ!)^(1/NQ) = 3.751 hours with
// one point).  The arc of six hours in one sub-interval is refused when read, before
// RESIDU is opened; sub-intervals of three hours run.
TEST_F(LowdynAngleRun, StepVarHeldToTheAprioriOrbit) {
  for (const char* step : {"24", "3"}) {
    SCOPED_TRACE(step);
    writeAngleRun(57448.0, {{"R_D", "1"}, {"INTEGRATION_ORDER_VAR", "1"}, {"STEP_VAR", step}});
    std::filesystem::remove(path("RESIDU.RES"));
    const int status = run(LOWDYN);
    const std::string all = tltest::readFile(path("LOWDYN.OUT"));
    if (std::string(step) == "24") {
      EXPECT_EQ(1, status);
      EXPECT_NE(std::string::npos, all.find(" *** SR RDLDYX: The value for keyword \"STEP_VAR\" does not fit the other "
                                            "options.")) << all;
      EXPECT_NE(std::string::npos, all.find("MAXIMUM: 3.751 (HOURS)")) << all;
      EXPECT_FALSE(std::filesystem::exists(path("RESIDU.RES")));
    } else {
      EXPECT_EQ(0, status) << all;
      EXPECT_NE(std::string::npos, all.find(" SAT   1 : RMS=")) << all;
    }
    std::filesystem::remove(path("LOWDYN.OUT"));
  }
}

// Angles with along-track pulses every hour (a-priori sigma 1 mm/s, in force from
// the fourth iteration): the a-priori sigma of unit weight is one arcsecond, the
// unit of the observations, so the pulses keep sigmas near their a-priori value and
// the fit stays at the noise (with a sigma of unit weight of 1, the value of the
// input file, the pulses would be held at zero to a few nm/s).
TEST_F(LowdynAngleRun, PulsesWeightedInArcseconds) {
  writeAngleRun(57448.0, {{"STOPUL", "1"}, {"STOCH_MAN", "0"}, {"GAP_STOCH_R", "0"}, {"GAP_STOCH_S", "60"},
                          {"GAP_STOCH_W", "0"}, {"RMS_STOCH_R", "1"}, {"RMS_STOCH_S", "1"}, {"RMS_STOCH_W", "1"},
                          {"STOCHP", "STOCHP.STO"}});
  ASSERT_EQ(0, run(LOWDYN)) << out();
  const auto l = linesOf(path("LOWDYN.OUT"));
  std::size_t k = 0;
  while (k < l.size() && l[k].find(" NUMBER OF STOCHASTIC PULSES:") == std::string::npos) ++k;
  ASSERT_LT(k + 5, l.size());
  const int npulse = std::stoi(l[k].substr(29));
  ASSERT_EQ(4, npulse) << l[k];
  for (int p = 0; p < npulse; ++p) {
    const std::string& row = l[k + 5 + static_cast<std::size_t>(p)];
    ASSERT_GE(row.size(), 56u) << row;
    EXPECT_EQ('S', row[15]) << row;
    std::string sigma = row.substr(32, 12);
    std::replace(sigma.begin(), sigma.end(), 'D', 'E');
    EXPECT_GT(std::stod(sigma), 1e-4) << row;
    EXPECT_LT(std::stod(sigma), 1.1e-3) << row;
  }
  std::string all;
  for (const auto& line : l) all += line + "\n";
  const std::size_t at = all.find(" SAT   1 : RMS=");
  ASSERT_NE(std::string::npos, at) << all;
  const double rms = std::stod(all.substr(at + 15, 7));
  EXPECT_GT(rms, 0.35);
  EXPECT_LT(rms, 0.65);
}

// Legitimate extremes of the ephemeris mode run: years before and after the usual data
// (no pole corrections, no JPL ephemeris), a wide eccentric orbit with a long step, a
// two-day tabulation interval, means over 450 revolutions, sparse sampling, the period
// of a far orbit, and absolute names of 200 characters for the data and result files.
TEST_F(LowdynEphemeris, LegitimateExtremesRun) {
  struct Row {
    const char* what;
    std::map<std::string, std::string> changes;
  };
  const Row rows[] = {
      // Without the SP3 file, whose header holds the years 1980 to 2132.
      {"year 1958", {{"YEAR", "1958"}, {"EPHFILE", ""}}},
      {"year 2061", {{"YEAR", "2061"}}},
      {"a = 240000 km, e = 0.5, step 100000 s",
       {{"SEMI_MAJOR", "240000"}, {"ECCENTRICITY", "0.5"}, {"INITIAL_STEP", "100000"}, {"INT_LENGTH", "2"}}},
      {"two-day tabulation", {{"TAB_INT", "2880"}, {"INT_LENGTH", "4"}}},
      {"means over 450 revolutions", {{"NUMBER_REV", "450"}}},
      {"sampling 14400", {{"SAMP_TAB", "14400"}, {"TAB_INT", "0.01"}}},
      // Angles of many turns, as far as the listing's F14.5 writes them.
      {"node and perigee of many turns", {{"NODE", "9999999.99999"}, {"PERIHELION", "-9999999.99999"}}},
      // A light foil in the Sun: the radiation pressure of 1000 m**2/kg.
      {"area-to-mass ratio 1000", {{"RPR0", "1"}, {"RPR_AM_RATIO", "1000"}, {"RPR_COEFF_C", "2.6"}, {"SC_DIRRAD", "0"}}},
      {"period of 100 sidereal days",
       {{"USE_REV", "1"}, {"REV_PER", "100"}, {"INITIAL_STEP", "100000"},
        {"POTCOE", tltest::sourceDir() + "/examples/root/GEN/EGM2008_70.POT"}}},
      // Its first step of 4 days would reach past the Sun/Moon table, which ends 0.3 days
      // after the arc: the steps are held inside it.  Without the SP3 file, whose
      // coordinates end at 999999.999 km (the orbit's apocentre is 1.46 million km).
      {"period of 200 sidereal days with the Sun/Moon table",
       {{"USE_REV", "1"}, {"REV_PER", "200"}, {"EOP_PA", "CORRECT"}, {"POLE", "pole.dat"}, {"INT_LENGTH", "1"},
        {"EPHFILE", ""},
        {"POTCOE", tltest::sourceDir() + "/examples/root/GEN/EGM2008_70.POT"}}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    centralField(0.1);
    for (const auto& [k, v] : r.changes) keys[k] = {v};
    writeInput();
    ASSERT_EQ(0, run(LOWDYN)) << out() << tltest::readFile(path("LOWDYN.OUT"));
    EXPECT_EQ(std::string::npos, out().find(" *** ")) << out();
    EXPECT_GT(linesOf(path("ELEFIL.ELE")).size(), 2u);
  }
  // Absolute names of 200 characters for the constants, the pole file and the results.
  centralField(0.05);
  const std::string folder = (dir / std::string(200 - (dir.string().size() + 1) - 12, 'd')).string();
  std::filesystem::create_directories(folder);
  for (const char* k : {"CONST", "POLE", "ELEFIL", "TABPOS", "EPHFILE"}) {
    const std::string name = folder + "/" + std::string(k).substr(0, 4) + ".DATAFI";
    ASSERT_EQ(200u, name.size()) << k;
    if (std::string(k) == "CONST" || std::string(k) == "POLE")
      std::filesystem::copy_file(path(keys[k][0].c_str()), name, std::filesystem::copy_options::overwrite_existing);
    keys[k] = {name};
  }
  writeInput();
  ASSERT_EQ(0, run(LOWDYN)) << out();
  EXPECT_GT(linesOf(folder + "/ELEF.DATAFI").size(), 2u);
  EXPECT_GT(linesOf(folder + "/TABP.DATAFI").size(), 2u);
}
