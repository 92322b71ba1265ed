// Combinations of LOWDYN options that each option's own range lets through but
// that cannot run: refused when the options and epochs are read, with the keyword
// to change and the value that fits, and every result file left as it was.  Beside
// them the neighbouring combinations that fit, which run.
#include <cmath>
#include <complex>
#include <cstdio>
#include <functional>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "arclimits.h"
#include "combos.h"
#include "constants.h"
#include "elements.h"
#include "lowdyn.h"
#include "lowdynrun.h"
#include "orbitout.h"
#include "setlcq.h"
#include "testdata.h"

using namespace tl;

namespace {

constexpr double GM = 3.986004418e14;  // the fixture's constants file
constexpr double DEG = M_PI / 180.0;
constexpr double T0 = 57448.0;  // 2016-03-01 0h, the fixture's epoch

// Result files of both modes, present before the run with this text.
const char* const RESULTS[] = {"RESIDU.RES", "RESPPD.RES", "TABPOS.TAB", "ELEFIL.ELE", "TABOUT.TAB", "STD.ORB",
                               "FIT.SP3", "LOWDYN.SP3", "STOCHP.STO"};
const char* const OLD = "RESULT OF AN EARLIER RUN\n";

class LowdynCombinations : public LowdynRunTest {
 protected:
  // A precise orbit file OBS.SP3 of a Kepler orbit, NEPO epochs STEP seconds apart
  // from T0, and the keywords of its fit in the central field (one arc).
  void observations(int nepo, double step) {
    keplerObservationFit(nepo, step);
    keys["GAP_STOCH_R"] = {"0"};
    keys["GAP_STOCH_S"] = {"0"};
    keys["GAP_STOCH_W"] = {"0"};
    keys["RMS_STOCH_R"] = {"1"};
    keys["RMS_STOCH_S"] = {"1"};
    keys["RMS_STOCH_W"] = {"1"};
    // The pulses' file, which a run with pulses must name.
    keys["STOCHP"] = {"STOCHP.STO"};
    writeInput();
  }
  void oldResults() {
    for (const char* name : RESULTS) file(name, OLD);
  }
  void expectOldResults() {
    for (const char* name : RESULTS) EXPECT_EQ(OLD, tltest::readFile(path(name))) << name;
  }
};

struct Row {
  const char* what;
  int nepo;  // observations one minute apart (0: the ephemeris mode)
  std::map<std::string, std::string> changes;
  std::vector<const char*> expected;  // in the messages
};

// Each refused row names the keyword to change and the limit that fits.
TEST_F(LowdynCombinations, RefusedWhenReadWithTheKeywordNamed) {
  const Row rows[] = {
      // Mean elements of one revolution (about 101 minutes) with a day between the
      // tabulation epochs: a mean holds no epoch.
      {"means without an epoch", 0,
       {{"TAB_INT", "1440"}, {"NUMBER_REV", "1"}, {"INT_LENGTH", "3"}},
       {"keyword \"TAB_INT\" does not fit the other options.", "NUMBER_REV AT LEAST 8", "MAXIMUM: 199."}},
      {"means without an epoch (2 revolutions, 12 hours)", 0,
       {{"TAB_INT", "720"}, {"NUMBER_REV", "2"}, {"INT_LENGTH", "3"}},
       {"keyword \"TAB_INT\" does not fit the other options.", "NUMBER_REV AT LEAST 4", "MAXIMUM: 399."}},
      // Ten years of Sun/Moon table on a half-hour grid.
      {"Sun/Moon table of ten years", 0,
       {{"INT_LENGTH", "3652"}, {"EOP_PA", "CORRECT"}, {"TAB_INT", "60"}},
       {"keyword \"INT_LENGTH\" does not fit the other options.", "MAXIMUM: 416.34", "EOP_PA NONE"}},
      {"drag without the field's rotation", 0,
       {{"AIRDRAG", "1"}, {"DRAG_AM_RATIO", "0.01"}, {"DRAG_COEFF_C", "2.2"}},
       {"keyword \"UPPER_N\" does not fit the other options.", "AIRDRAG 1"}},
      // An orbit file asked for without its file name.
      {"standard orbit without STDORB", 121,
       {{"CREATE_STD", "1"}, {"STDORB", ""}},
       {"keyword \"CREATE_STD\" does not fit the other options.", "THE STANDARD ORBIT IS ASKED FOR, BUT KEYWORD STDORB NAMES NO FILE",
        "ALLOWED: 0, OR A FILE NAME FOR KEYWORD STDORB"}},
      {"tabular orbit without TABOUT", 121,
       {{"CREATE_TABOUT", "1"}, {"TABOUT", ""}},
       {"keyword \"CREATE_TABOUT\" does not fit the other options.", "KEYWORD TABOUT NAMES NO FILE"}},
      {"precise orbit without EPHFILE", 121,
       {{"CREATE_EPHFILE", "1"}, {"EPHFILE", ""}},
       {"keyword \"CREATE_EPHFILE\" does not fit the other options.", "KEYWORD EPHFILE NAMES NO FILE"}},
      // More momentum per mass than a perfectly reflecting sheet of one layer of atoms
      // takes (4 x 1.31e6 m**2/kg).
      // (Each with its force: the values are read with it only.)
      {"drag coefficient beyond a sheet of atoms", 0,
       {{"AIRDRAG", "1"}, {"DRAG_AM_RATIO", "0.0085"}, {"DRAG_COEFF_C", "1e9"}},
       {"keyword \"DRAG_COEFF_C\" does not fit the other options.", "MAXIMUM: 616470588.235294 WITH DRAG_AM_RATIO 0.0085"}},
      {"radiation coefficient beyond a sheet of atoms", 0,
       {{"RPR0", "1"}, {"RPR_AM_RATIO", "1e6"}, {"RPR_COEFF_C", "5.25"}},
       {"keyword \"RPR_COEFF_C\" does not fit the other options.", "MAXIMUM: 5.240000 WITH RPR_AM_RATIO 1e6"}},
      {"drag scale of no drag", 121,
       {{"ESTDRAG", "1"}, {"DRAG_AM_RATIO", "0.01"}, {"DRAG_COEFF_C", "2.2"}, {"AIRDRAG", "0"}},
       {"keyword \"ESTDRAG\" does not fit the other options.", "AIRDRAG 0"}},
      // A day of pulses every 30 s (2879) or every minute (1439); 1000 at most.
      {"pulses every 30 s", 1441,
       {{"STOPUL", "1"}, {"GAP_STOCH_R", "0.5"}},
       {"keyword \"GAP_STOCH_R\" does not fit the other options.", "STOCHASTIC PULSES IN ARC 1 OF SATELLITE 1 (1440.0 MINUTES): 2879",
        "MINIMUM: 1.446 (MINUTES)"}},
      // A gap so small that the count of pulses leaves every integer type.
      {"pulses every 1e-30 minutes", 1441,
       {{"STOPUL", "1"}, {"GAP_STOCH_R", "1e-30"}},
       {"keyword \"GAP_STOCH_R\" does not fit the other options.", "MINIMUM: 1.446 (MINUTES)"}},
      {"pulses every minute in all three directions", 1441,
       {{"STOPUL", "1"}, {"GAP_STOCH_R", "1"}, {"GAP_STOCH_S", "60"}, {"GAP_STOCH_W", "2"}},
       {"keyword \"GAP_STOCH_R\" does not fit the other options.", "MINIMUM: "}},
      // The field to degree and order 70 (5037 coefficients) or 20 (437): the normal
      // equations of the orbit hold 400 parameters.
      {"field 70/70 estimated", 121,
       {{"POT_EST", "1"}, {"POT_LIM", "1"}, {"POT_LIM_N", "70"}, {"POT_LIM_M", "70"}, {"POTCOE", "EGM.POT"},
        {"UPPER_N", "70"}, {"UPPER_M", "70"}},
       {"keyword \"POT_LIM_N\" does not fit the other options.", "MAXIMUM: 18 WITH POT_LIM_M 70"}},
      {"field 20/20 estimated", 121,
       {{"POT_EST", "1"}, {"POT_LIM", "1"}, {"POT_LIM_N", "20"}, {"POT_LIM_M", "20"}, {"POTCOE", "EGM.POT"},
        {"UPPER_N", "20"}, {"UPPER_M", "20"}},
       {"keyword \"POT_LIM_N\" does not fit the other options.", "ORBIT PARAMETERS IN ARC 1 OF SATELLITE 1: 443", "MAXIMUM: 18 WITH POT_LIM_M 20",
        "OR POT_LIM_M AT MOST 13 WITH POT_LIM_N 20"}},
      // 799 regular pulses fit the 1000 of an arc, but not the 700 intervals of the
      // normal equations between distinct pulse epochs.
      {"799 pulse epochs", 1441,
       {{"STOPUL", "1"}, {"GAP_STOCH_R", "1.8"}},
       {"keyword \"GAP_STOCH_R\" does not fit the other options.", "DISTINCT PULSE EPOCHS IN ARC 1 OF SATELLITE 1: 799",
        "MINIMUM: 2.052 (MINUTES)"}},
      // 400 manoeuvres in the day of the arc: 1200 pulses.
      {"pulses at 400 manoeuvres", 1441,
       {{"STOPUL", "1"}, {"STOCH_MAN", "1"}, {"MISCFIL", "LEO.ACC"}, {"MISCFIL_EXT_COL_2", "."},
        {"MISCFIL_PTH_COL_2", "."}, {"MISCFIL_EXT_COL_3", "MAN"}, {"MISCFIL_PTH_COL_3", "."}},
       {"keyword \"STOCH_MAN\" does not fit the other options.", "PULSES AT THE 400 MANOEUVRES IN ARC 1 OF SATELLITE 1",
        "MAXIMUM: 331 MANOEUVRES PER ARC"}},
      // Accelerometer calibration without accelerometer data, and data or pulses at
      // manoeuvres without their file in MISCFIL.
      {"accelerometer offsets without data", 121,
       {{"OFF_ACC", "1"}},
       {"keyword \"OFF_ACC\" does not fit the other options.", "NO ACCELEROMETER DATA ARE", "USED (NGR_ACC 0)",
        "ALLOWED: 0, OR NGR_ACC 1"}},
      {"accelerometer scales without data", 121,
       {{"SCL_ACC", "1"}},
       {"keyword \"SCL_ACC\" does not fit the other options.", "ALLOWED: 0, OR NGR_ACC 1"}},
      {"accelerometer data without a file", 0,
       {{"NGR_ACC", "1"}, {"MISCFIL", "LEO.ORB"}, {"MISCFIL_EXT_COL_2", "."}, {"MISCFIL_PTH_COL_2", "."}},
       {"keyword \"NGR_ACC\" does not fit the other options.", "MISCFIL NAMES NO ACCELEROMETER FILE",
        "ALLOWED: 0, OR A FILE IN MISCFIL WITH MISCFIL_EXT_COL_2 SET"}},
      {"pulses at manoeuvres without a file", 121,
       {{"STOPUL", "1"}, {"STOCH_MAN", "1"}, {"MISCFIL", "LEO.ORB"}, {"MISCFIL_EXT_COL_2", "ACC"},
        {"MISCFIL_PTH_COL_2", "."}, {"MISCFIL_EXT_COL_3", "."}, {"MISCFIL_PTH_COL_3", "."}},
       {"keyword \"STOCH_MAN\" does not fit the other options.", "MISCFIL NAMES NO MANOEUVRE FILE",
        "ALLOWED: 0, OR A FILE IN MISCFIL WITH MISCFIL_EXT_COL_3 SET"}},
      // 200 offset segments (606 parameters) fit the 1000 of an arc, but not the 400
      // that the normal equations hold in one interval.
      {"200 offset segments in one interval", 200,
       {{"OFFSET_ESTIMATE", "1"}, {"NEW_OFFSET_GAP", "30"}},
       {"keyword \"NEW_OFFSET_GAP\" does not fit the other options.",
        "PARAMETERS IN AN INTERVAL BETWEEN THE PULSES OF ARC 1 OF SATELLITE 1: 606", "MINIMUM: 60 (SECONDS)"}},
      // Every observation a segment of its own: 3 offsets each.
      {"an offset per observation", 1441,
       {{"OFFSET_ESTIMATE", "1"}, {"NEW_OFFSET_GAP", "1"}},
       {"keyword \"NEW_OFFSET_GAP\" does not fit the other options.", "1441 OFFSET SEGMENTS", "MINIMUM: 60 (SECONDS)"}},
      // The variational equations over the whole two-hour arc with 8 points, or over
      // an hour with one point: the sub-interval cannot follow the twice-per-revolution
      // terms of a 99-minute orbit (P/pi (NQ!)^(1/NQ) hours).
      {"variational sub-interval of the whole arc", 121,
       {{"R_D_SINCOS", "1"}, {"STEP_VAR", "24"}},
       {"keyword \"STEP_VAR\" does not fit the other options.", "SUB-INTERVALS OF 2.000 HOURS WITH 8 POINTS", "MAXIMUM: 1.985"}},
      {"one quadrature point over an hour", 121,
       {{"R_D_SINCOS", "1"}, {"STEP_VAR", "1"}, {"INTEGRATION_ORDER_VAR", "1"}},
       {"keyword \"STEP_VAR\" does not fit the other options.", "MAXIMUM: 0.527"}},
      // A standard orbit of two days on two hours of positions, 9 samples a day: such a
      // polynomial gives no orbit of 99 minutes.
      {"standard orbit of two-day intervals", 121,
       {{"CREATE_STD", "1"}, {"STD_LENGTH", "172800"}},
       {"keyword \"STD_LENGTH\" does not fit the other options.",
        "THE STANDARD ORBIT OF STD_ORDER 8 OVER INTERVALS OF STD_LENGTH 172800.000 SECONDS",
        "(SECONDS) WITH STD_ORDER 8"}},
      // Hourly arcs of a day: 24, a satellite holds 20 (70 minutes make 20 arcs of
      // 71 epochs, and the last 21 epochs are too few for an arc).
      {"24 arcs", 1441, {{"NEW_ARC_AFTER", "60"}}, {"keyword \"NEW_ARC_AFTER\" does not fit the other options.", "24 ARCS", "MINIMUM: 70 (MINUTES)"}},
  };
  const std::string field = tltest::sourceDir() + "/examples/root/GEN/EGM2008_70.POT";
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    if (row.nepo > 0) {
      observations(row.nepo, 60.0);
    } else {
      centralField(3.0);
    }
    if (HasFatalFailure() || IsSkipped()) return;
    std::filesystem::copy_file(field, path("EGM.POT"), std::filesystem::copy_options::overwrite_existing);
    // The manoeuvre list: 400 manoeuvres in the day from the fixture's epoch.
    std::string man = "57448\n";
    for (int k = 0; k < 400; ++k) {
      char b[80];
      std::snprintf(b, sizeof b, "%18.14f%12.3f 00000000000000\n", (k + 0.5) / 400.0, 0.01);
      man += b;
    }
    file("LEO.MAN", man);
    file("LEO.ACC", "");
    for (const auto& [k, v] : row.changes) keys[k] = {v};
    writeInput();
    oldResults();
    clearOut();
    EXPECT_EQ(1, run(LOWDYN));
    const std::string listing = tltest::readFile(path("LOWDYN.OUT"));
    for (const char* text : row.expected) EXPECT_NE(std::string::npos, listing.find(text)) << text << "\n" << listing;
    // The layout of every option check: the value as read, the reason, what fits.
    EXPECT_NE(std::string::npos, listing.find(" *** SR RDLDYX: The value for keyword \"")) << listing;
    for (const char* line : {"                Bad value:   \" ", "                Reason:      ",
                             "                Expected:    "})
      EXPECT_NE(std::string::npos, listing.find(line)) << line << "\n" << listing;
    // Nothing computed and every result file as it was.
    EXPECT_EQ(std::string::npos, out().find("sat,arc,iter=")) << out();
    expectOldResults();
    std::filesystem::remove(path("LOWDYN.OUT"));
  }
}

// Observation files that cannot start an orbit, refused with the file keyword named
// before any result file is opened: a PPD file of position differences alone (the
// orbit of an arc starts from two positions), positions that the screening ratios leave
// without weight, a PPD header naming a sensor without the satellite file that holds its
// offset, a tabular-orbit list naming no file.
TEST_F(LowdynCombinations, ObservationsThatCannotStartAnOrbit) {
  // A PPD file of two hours, a record a minute: differences over 30 s, with a
  // position every STEP minutes (0: none); SENSOR in the header's sensor field.
  auto ppdFile = [&](int positionStep, const char* sensor) {
    std::string ppd = ppdHeader("PPD TEST FILE", 1, sensor, T0);
    for (int k = 0; k < 120; ++k) {
      const double t1 = k * 60.0 / 86400.0, t2 = t1 + 30.0 / 86400.0;
      double r1[3], r2[3], v[3];
      ELEXYZ(GM, 7180000.0, 0.01, 98.6 * DEG, 40 * DEG, 30 * DEG, 100.0, t1 * 86400.0, r1, v);
      ELEXYZ(GM, 7180000.0, 0.01, 98.6 * DEG, 40 * DEG, 30 * DEG, 100.0, t2 * 86400.0, r2, v);
      const bool position = positionStep > 0 && k % positionStep == 0;
      const double x[3] = {position ? r1[0] : r2[0] - r1[0], position ? r1[1] : r2[1] - r1[1],
                           position ? r1[2] : r2[2] - r1[2]};
      ppd += ppdRecord(position ? 1 : 2, t1, position ? t1 : t2, x, position ? 0.05 : 0.005);
    }
    return file("OBS.PPD", ppd);
  };
  struct Case {
    const char* what;
    int positionStep;
    const char* sensor;
    std::map<std::string, std::string> changes;
    std::vector<const char*> expected;
  };
  const Case cases[] = {
      {"differences alone", 0, "", {{"TABSP3", "PPD"}},
       {" *** PGM LOWDYN: ARC 1 OF SATELLITE 1 HAS NO SECOND OBSERVATION", "POSITIONS IN THE ARC:            0",
        "POSITION DIFFERENCES IN THE ARC: 120", "FILES OF KEYWORD:                PPDFIL"}},
      {"one position", 1000, "", {{"TABSP3", "PPD"}},
       {"HAS NO SECOND OBSERVATION", "POSITIONS IN THE ARC:            1"}},
      // Positions alone with RMS_RATIO_1 0: every position gets sigma 0 and no weight
      // (the normal equations were regularized and the run ended with status 0).
      {"positions left out by RMS_RATIO_1 0", 1, "", {{"TABSP3", "PPD"}, {"RMS_RATIO_1", "0"}, {"RMS_RATIO_2", "1"}},
       {" *** SR RDLDYX: The value for keyword \"RMS_RATIO_1\" does not fit the other options.",
        "ARC 1 OF SATELLITE 1 HAS NO OBSERVATION WITH WEIGHT: RMS_RATIO_1 0 GIVES ITS 120 POSITIONS",
        "GREATER THAN 0 FOR THE POSITIONS OF PPDFIL"}},
      {"sensor without SATELL", 10, "STAR CAMERA 1", {{"TABSP3", "PPD"}},
       {" *** PGM LOWDYN: NO FILE NAME FOR KEYWORD SATELL", "NAMES THE SENSOR \"STAR CAMERA 1\""}},
      {"empty tabular list", 10, "",
       {{"TABSP3", "TAB"}, {"TABFILL", ""}, {"TABFILL_EXT_COL_2", "."}, {"TABFILL_PTH_COL_2", "."},
        {"TABAUX", "TAB.AUX"}},
       {" *** PGM LOWDYN: NO OBSERVATIONS IN THE FILES OF KEYWORD TABFILL", "FILES NAMED: 0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    observations(121, 60.0);
    if (HasFatalFailure() || IsSkipped()) return;
    keys.erase("PREFIL");
    keys["PPDFIL"] = {ppdFile(c.positionStep, c.sensor)};
    for (const char* k : {"RMS_RATIO_1", "RMS_RATIO_2"}) keys[k] = {"0"};
    for (const char* k : {"RMS_MIN_POS", "RMS_MIN_PPD"}) keys[k] = {"0.001"};
    for (const auto& [k, v] : c.changes) keys[k] = {v};
    writeInput();
    oldResults();
    clearOut();
    EXPECT_EQ(1, run(LOWDYN));
    const std::string listing = tltest::readFile(path("LOWDYN.OUT"));
    for (const char* text : c.expected) EXPECT_NE(std::string::npos, listing.find(text)) << text << "\n" << listing;
    EXPECT_EQ(std::string::npos, out().find("sat,arc,iter=")) << out();
    expectOldResults();
    std::filesystem::remove(path("LOWDYN.OUT"));
  }
}

// The neighbours that fit run to the end and write their files.
TEST_F(LowdynCombinations, NeighboursThatFitRun) {
  // Means over 8 revolutions of a day-long tabulation interval: every mean holds
  // its epoch.
  centralField(3.0);
  if (IsSkipped()) return;
  keys["TAB_INT"] = {"1440"};
  keys["NUMBER_REV"] = {"8"};
  writeInput();
  ASSERT_EQ(0, run(LOWDYN)) << tltest::readFile(path("LOWDYN.OUT"));
  const std::string means = tltest::readFile(path("ELEFIL.ELE"));
  EXPECT_NE(std::string::npos, means.find("AREF=")) << means;
  // Header (3 lines), AREF, then a mean per day of the three-day arc, both ends
  // included.
  int lines = 0;
  for (char c : means) lines += c == '\n';
  EXPECT_EQ(3 + 1 + 4, lines) << means;
}

// The example's day of Sentinel-3A positions (first observation 23:59:41) with the
// arc aligned to standard-orbit intervals of an hour: the first iteration starts from
// the force model's orbit carried back to 23:00 and the fit converges as without
// the alignment (RMS 0.08 m, the drag scale 0.943 of the unaligned fit; a two-body
// start there ended at 2.29 m and a drag scale of 10.96).  One iteration alone has
// not converged, and says so with its last correction.
TEST_F(LowdynCombinations, ExampleAlignedToTheStandardOrbitConverges) {
  std::string base = exampleInputInPlace();
  if (base.empty()) GTEST_SKIP() << "no pole or DE200 file";
  if (HasFatalFailure()) return;
  const auto replace = replaceOnce;
  replace(base, "CREATE_STD 1  \"0\"", "CREATE_STD 1  \"1\"");
  replace(base, "STDORB 0", "STDORB 1  \"OUT/LOWDYN.STD\"");
  replace(base, "STD_LENGTH 1  \"900\"", "STD_LENGTH 1  \"3600\"");
  replace(base, "STD_ORDER 1  \"10\"", "STD_ORDER 1  \"20\"");  // an hour to a millimetre
  for (const int niter : {4, 1}) {
    SCOPED_TRACE(niter);
    std::string text = base;
    replace(text, "NUM_ITER_ODET 1  \"4\"", "NUM_ITER_ODET 1  \"" + std::to_string(niter) + "\"");
    fresh();
    setCommandLine(std::vector<std::string>{file("LOWDYN.INP", text)});
    ASSERT_EQ(0, run(LOWDYN)) << tltest::readFile(path("OUT/LOWDYN.ERR"));
    const std::string listing = tltest::readFile(path("OUT/LOWDYN.OUT"));
    const std::string messages = tltest::readFile(path("OUT/LOWDYN.ERR"));
    EXPECT_NE(std::string::npos, listing.find("FROM (MJD)   = 58476.958")) << listing;  // 23:00
    EXPECT_NE(std::string::npos, listing.find("RMS=   0.08 M")) << listing;
    if (niter == 4) {
      EXPECT_NE(std::string::npos, listing.find("PARAMETER = AD  VALUE =0.94")) << listing;
      EXPECT_EQ(std::string::npos, messages.find("NOT CONVERGED")) << messages;
    } else {
      EXPECT_NE(std::string::npos, messages.find(" ### PGM LOWDYN: ARC   1 OF SATELLITE 974 HAS NOT CONVERGED IN  1 "
                                                 "ITERATIONS\n                 THE LAST CORRECTION MOVES THE ORBIT BY"))
          << messages;
    }
  }
}

// A satellite of the navigation systems fitted from its positions writes no orbit
// file: the switches are not read, and the user is told so.
TEST_F(LowdynCombinations, OrbitFilesOfOtherModesAreNamedAsIgnored) {
  observations(121, 60.0);
  if (IsSkipped()) return;
  keys["SATTYP"] = {"GPS/GLONASS"};
  keys["CREATE_STD"] = {"1"};
  keys["CREATE_TABOUT"] = {"1"};
  writeInput();
  ASSERT_EQ(0, run(LOWDYN)) << tltest::readFile(path("LOWDYN.OUT"));
  const std::string listing = tltest::readFile(path("LOWDYN.OUT"));
  EXPECT_NE(std::string::npos, listing.find(" ### PGM LOWDYN: CREATE_STD, CREATE_TABOUT IGNORED:")) << listing;
  EXPECT_FALSE(std::filesystem::exists(path("STD.ORB")));
  EXPECT_FALSE(std::filesystem::exists(path("TABOUT.TAB")));
  // A low satellite's run has no such warning.
  keys["SATTYP"] = {"LEO"};
  keys["CREATE_STD"] = {"0"};
  keys["CREATE_TABOUT"] = {"0"};
  writeInput();
  std::filesystem::remove(path("LOWDYN.OUT"));
  ASSERT_EQ(0, run(LOWDYN));
  EXPECT_EQ(std::string::npos, tltest::readFile(path("LOWDYN.OUT")).find("IGNORED"));
}

// The parameter count the early check makes is the count SETLCQ sets up.
TEST_F(LowdynCombinations, ParameterCountIsSetlcqs) {
  std::vector<double> t;
  for (int k = 0; k < 300; ++k) t.push_back(T0 + k * 60.0 / 86400.0 + (k >= 150 ? 0.01 : 0.0));
  struct Case {
    const char* what;
    std::function<void(LcqOptions&)> set;
  };
  const Case cases[] = {
      {"elements alone", [](LcqOptions&) {}},
      {"empirical", [](LcqOptions& o) { o.est.rD = o.est.wX = o.est.sYSinCos = 1; }},
      {"scales", [](LcqOptions& o) { o.est.scDirrad = o.est.estDrag = o.est.offAcc = o.est.sclAcc = o.est.scAlbedo = 1; }},
      {"field 6/3", [](LcqOptions& o) { o.frc.potEst = o.frc.potLim = 1; o.frc.potLimN = 6; o.frc.potLimM = 3; }},
      {"field 4/9", [](LcqOptions& o) { o.frc.potEst = o.frc.potLim = 1; o.frc.potLimN = 4; o.frc.potLimM = 9; }},
      {"field list", [](LcqOptions& o) {
         o.frc.potEst = 1;
         o.frc.potInd = 3;
         o.frc.potIndNm[0] = {3, 1};
         o.frc.potIndNm[1] = {2, 0};
         o.frc.potIndNm[2] = {1, 0};
       }},
      {"offsets", [](LcqOptions& o) { o.est.offsetEstimate = 1; o.est.newOffsetGap = 600; }},
      {"pulses", [](LcqOptions& o) {
         o.est.stopul = 1;
         o.gapStoch[0] = 7;
         o.gapStoch[1] = 0;
         o.gapStoch[2] = 60;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LcqOptions o;
    o.ephorb = 2;
    o.est.newArcGap = o.est.newArcAfter = 10000000;
    c.set(o);
    std::vector<LcqArc> arcs;
    int potflag = 0;
    ForceParameters forces;
    ASSERT_EQ(0, run([&] { SETLCQ(1, o, static_cast<int>(t.size()), t.data(), arcs, potflag, forces); })) << out();
    ASSERT_EQ(1u, arcs.size());
    long ndyn = 0, npulse = 0, noffset = 0;
    EXPECT_EQ(arcs[0].npar(), arcParameterCount(o, arcs[0], t.data(), ndyn, npulse, noffset));
    EXPECT_EQ(static_cast<long>(arcs[0].pulseEpochs.size()), npulse);
    EXPECT_EQ(arcs[0].noffsets, noffset);
  }
}

}  // namespace
