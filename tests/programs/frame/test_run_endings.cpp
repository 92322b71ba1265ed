// Runs that cannot go on end by themselves: a LOWDYN satellite that meets the Earth or
// whose integration fails again and again, an NBODIX step or tolerance beyond the
// method's bounds, a test body that passes inside the Sun or a planet, closer than a
// fixed step can follow, or leaves its ellipse; and data files that cannot give
// what the options ask.  Each case runs on a copy of the example root and ends as its
// row says: exit status, the texts of its messages and the result files it keeps.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "programrun.h"

namespace {

namespace fs = std::filesystem;

// Wall-clock seconds after which a run that does not end is stopped (the sanitizers
// slow a run about tenfold; the slowest case takes 3 s without them).
#ifdef TL_SANITIZED_BUILD
constexpr double kWatchdog = 300.0;
#else
constexpr double kWatchdog = 60.0;
#endif

struct Ending {
  const char* program;
  // Keyword changes of the input file ("KEYWORD", "value"), or a file of the root
  // replaced ("@GEN/FILE", "content").
  std::vector<std::pair<std::string, std::string>> changes;
  int status;                          // exit status
  std::vector<std::string> messages;   // texts the console and the files of OUT/ must hold
  std::vector<std::string> kept;       // result files (below the root) that must hold data
  std::vector<std::string> absent = {};  // texts that must not appear
};

class RunEndings : public ::testing::Test {
 protected:
  fs::path root;

  void SetUp() override {
    if (!tltest::haveModelsData(TL_MODELS_DATA_DIR)) GTEST_SKIP() << "no pole or DE200 file (tools/make-test-data.sh)";
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    root = fs::temp_directory_path() / ("tl_ending_" + std::string(info->name()) + "_" + std::to_string(getpid()));
  }
  void TearDown() override {
    std::error_code ec;
    if (!root.empty()) fs::remove_all(root, ec);
  }
  std::string prepare(const Ending& c) {
    tltest::copyExampleRoot(root, TL_MODELS_DATA_DIR);
    std::string label = c.program;
    for (const auto& [what, value] : c.changes) {
      label += " " + what + "=" + value.substr(0, 20);
      if (what[0] == '@') {
        std::ofstream(root / what.substr(1), std::ios::binary) << value;
      } else {
        EXPECT_TRUE(tltest::setKeyword(root, c.program, what, value)) << c.program << " " << what;
      }
    }
    return label;
  }
  void check(const std::vector<Ending>& cases) {
    for (const Ending& c : cases) {
      const std::string label = prepare(c);
      tltest::RunLimits limits;
      limits.wallSeconds = kWatchdog;
      const tltest::RunOutcome o = tltest::runProgram(root, c.program, limits);
      EXPECT_TRUE(o.ended) << label << ": stopped after " << kWatchdog << " s";
      EXPECT_EQ(c.status, o.status) << label << "\n" << o.text.substr(0, 3000);
      for (const std::string& m : c.messages)
        EXPECT_NE(std::string::npos, o.text.find(m)) << label << ": no \"" << m << "\"\n" << o.text.substr(0, 3000);
      for (const std::string& m : c.absent)
        EXPECT_EQ(std::string::npos, o.text.find(m)) << label << ": \"" << m << "\"\n" << o.text.substr(0, 3000);
      for (const std::string& f : c.kept) {
        std::error_code ec;
        EXPECT_GT(fs::file_size(root / f, ec), 0u) << label << ": " << f << " not kept";
      }
    }
  }
};

// LOWDYN's ephemeris of a satellite that decays or starts at the Earth's radius: the
// run stops with the epoch and the height, exit status 1, and the tabulation written
// so far (elements, positions and the precise orbit of the positions) is kept.
TEST_F(RunEndings, LowdynSatelliteThatMeetsTheEarth) {
  const std::vector<std::pair<std::string, std::string>> eph = {{"EPHORB", "EPHEMERIS"}, {"USE_REV", "0"}};
  auto with = [&](std::vector<std::pair<std::string, std::string>> more) {
    auto v = eph;
    v.insert(v.end(), more.begin(), more.end());
    return v;
  };
  const std::vector<std::string> kept = {"OUT/LOWDYN.ELE", "OUT/LOWDYN.TAB", "OUT/LOWDYN.SP3"};
  const std::string ended = "THE RUN ENDS; TABULATED EPOCHS BEFORE ARE KEPT";
  const std::vector<Ending> cases = {
      // 122 km: the air drag brings it down until the step control fails again and again.
      {"LOWDYN", with({{"SEMI_MAJOR", "6500"}, {"ECCENTRICITY", "0"}}), 1,
       {" *** PGM LOWDYN: THE INTEGRATION FAILS REPEATEDLY (COLLEC)", "EPOCH (MJD)", "HEIGHT ABOVE THE EARTH'S RADIUS",
        ended},
       kept},
      // At the radius itself: below it within the first interval; nothing to tabulate.
      {"LOWDYN", with({{"SEMI_MAJOR", "6378.1366"}, {"ECCENTRICITY", "0"}}), 1,
       {" *** PGM LOWDYN: THE SATELLITE HAS FALLEN BELOW THE EARTH'S RADIUS", "EPOCH (MJD)  58477.0000",
        "HEIGHT ABOVE THE EARTH'S RADIUS         0.000 KM", ended},
       {}},
      {"LOWDYN", with({{"SEMI_MAJOR", "6600"}, {"ECCENTRICITY", "0"}, {"DRAG_AM_RATIO", "100"}}), 1,
       {" *** PGM LOWDYN: THE INTEGRATION FAILS REPEATEDLY (COLLEC)", " *** SR COLLEC: TOO MANY ITERATIONS AT T0=",
        ended},
       kept},
      // Perigee 22 km above the radius.
      {"LOWDYN", with({{"SEMI_MAJOR", "64000"}, {"ECCENTRICITY", "0.9"}}), 1,
       {" *** PGM LOWDYN: THE SATELLITE HAS FALLEN BELOW THE EARTH'S RADIUS", ended}, kept},
      // A satellite that stays up runs to its end.
      {"LOWDYN", with({{"SEMI_MAJOR", "6700"}, {"ECCENTRICITY", "0"}, {"INT_LENGTH", "0.05"}}), 0, {}, kept,
       {"THE RUN ENDS"}},
  };
  check(cases);
}

// NBODIX: the step bounds of the method and the tolerance bounds hold with and without
// the test body; a test body that passes inside the Sun or a planet (in every step
// mode), that passes closer than a fixed step can follow, or that leaves its ellipse.
TEST_F(RunEndings, NbodixStepsAndTestBody) {
  using KV = std::vector<std::pair<std::string, std::string>>;
  const KV planets = {{"INC_MINOR", "0"}, {"INT_LENGTH", "1"}};
  auto with = [](KV base, const KV& more) {
    base.insert(base.end(), more.begin(), more.end());
    return base;
  };
  const std::string ended = "THE RUN ENDS; THE TABLES WRITTEN UP TO THIS EPOCH ARE KEPT";
  const std::vector<Ending> cases = {
      // Tolerances beyond the velocities' precision, and far above it, without the test body.
      {"NBODIX", with(planets, {{"FIXED_AUTO", "AUTOMATIC"}, {"MAXVEL", "1e-30"}}), 0,
       {" *** SR RDNBDX: TOLERANCE IN V   0.100D-29 AU/D, INCREASED TO"}, {"OUT/MERCUR.ELE", "OUT/NBODIX.INV"}},
      {"NBODIX", with(planets, {{"FIXED_AUTO", "AUTOMATIC"}, {"MAXVEL", "1e9"}}), 0,
       {" ### SR RDNBDX: TOLERANCE IN V   0.100D+10 AU/D, REDUCED TO"}, {"OUT/MERCUR.ELE"},
       {"TOO MANY ITERATIONS"}},
      // Multistep steps beyond the method's bound, without the test body.
      {"NBODIX", with(planets, {{"COLLOC_MULTI", "MULTISTEP"}, {"INITIAL_STEP", "50"}}), 0,
       {" *** SR RDNBDX: STEPSIZE      50.000 DAYS, REDUCED TO        1.068 DAYS"}, {"OUT/MERCUR.ELE"}},
      {"NBODIX", with(planets, {{"COLLOC_MULTI", "MULTISTEP"}, {"INITIAL_STEP", "1e5"}}), 0,
       {" *** SR RDNBDX: STEPSIZE  100000.000 DAYS, REDUCED TO        1.068 DAYS"}, {"OUT/MERCUR.ELE"}},
      // A step far below the bound (more steps than a run may make) is raised to it.
      {"NBODIX", with(planets, {{"COLLOC_MULTI", "MULTISTEP"}, {"INITIAL_STEP", "1e-8"}, {"TAB_INT_OUT", "1000"}}), 0,
       {" *** SR RDNBDX: STEPSIZE       0.000 DAYS, INCREASED TO        0.107 DAYS"}, {"OUT/MERCUR.ELE"},
       {"100000000000 STEPS"}},
      {"NBODIX", with(planets, {{"INITIAL_STEP", "1e5"}}), 0,
       {" *** SR RDNBDX: STEPSIZE  100000.000 DAYS, REDUCED TO        5.338 DAYS"}, {"OUT/MERCUR.ELE"}},
      // The test body starts next to Jupiter and falls into it (its heliocentric orbit
      // turns into a hyperbola on the way, a warning): every step mode ends the run at
      // the passage inside Jupiter's radius, naming the body and the distances.
      {"NBODIX", {{"FIXED_AUTO", "AUTOMATIC"}, {"PERIHELION_PASSING", "0"}}, 1,
       {" ### SR NBODIX: THE ORBIT OF THE TEST BODY IS NO LONGER AN ELLIPSE", "THE RUN GOES ON",
        " *** SR NBODIX: THE TEST BODY PASSES INSIDE JUPITR (RADIUS 71492 KM)", "AT MJD    51557.359",
        "DISTANCE FROM JUPITR  0.43446D-03 AU", "NEAREST BODIES: JUPITR AND TEST", ended},
       {"OUT/TEST.ELE", "OUT/JUPITR.ELE"}, {"BELOW THE SMALLEST STEP"}},
      // Fixed steps tell the passage from the last state they followed (the point masses
      // pass about 6 km apart).
      {"NBODIX", {{"PERIHELION_PASSING", "0"}}, 1,
       {" *** SR NBODIX: THE TEST BODY PASSES INSIDE JUPITR (RADIUS 71492 KM)", "AT MJD    51557.36",
        "DISTANCE FROM JUPITR  0.11717D-01 AU", "PERICENTRE DISTANCE  0.41725D-07 AU AT MJD    51556.100000, "
        "THE LAST STATE THE FIXED STEP FOLLOWED", ended},
       {"OUT/TEST.ELE", "OUT/JUPITR.ELE"}, {"CANNOT FOLLOW"}},
      {"NBODIX", {{"PERIHELION_PASSING", "0"}, {"COLLOC_MULTI", "MULTISTEP"}, {"INITIAL_STEP", "0.25"}, {"INC_VAR", "0"}},
       1,
       {" *** SR NBODIX: THE TEST BODY PASSES INSIDE JUPITR (RADIUS 71492 KM)", "AT MJD    51557.36",
        "PERICENTRE DISTANCE  0.41523D-07 AU AT MJD    51557.000000, THE LAST STATE THE FIXED STEP FOLLOWED", ended},
       {"OUT/TEST.ELE", "OUT/JUPITR.ELE"}, {"CANNOT FOLLOW"}},
      // A perihelion 0.052 AU from the Sun that the fixed step of 1.1 days cannot
      // follow (0.26 day does, as it follows the circular orbit at that distance): told
      // at the passage with that step; the run goes on.
      {"NBODIX", {{"ECCENTRICITY", "0.99"}, {"INT_LENGTH", "11.01"}, {"INC_VAR", "0"}}, 0,
       {" ### SR NBODIX: THE FIXED STEP CANNOT FOLLOW A CLOSE PASSAGE OF THE TEST BODY BY THE SUN",
        "AT MJD    55559.851", "PERIHELION DISTANCE  0.51862D-01 AU",
        "THE STEP IS  0.1100D+01 DAYS; ONE OF AT MOST  0.2588D+00 DAYS FOLLOWS THE PASSAGE"},
       {"OUT/TEST.ELE"}},
      // With automatic steps the same perihelion is followed without a word.
      {"NBODIX", {{"ECCENTRICITY", "0.99"}, {"INT_LENGTH", "11.01"}, {"INC_VAR", "0"}, {"FIXED_AUTO", "AUTOMATIC"}},
       0, {}, {"OUT/TEST.ELE"}, {"CANNOT FOLLOW"}},
      // With mean elements the encounter is a wider one: a hyperbola for a while, then an
      // ellipse again, and the run ends normally.
      {"NBODIX", {{"FIXED_AUTO", "AUTOMATIC"}, {"PERIHELION_PASSING", "0"}, {"INI_DE_200", "0"}}, 0,
       {" ### SR NBODIX: THE ORBIT OF THE TEST BODY IS NO LONGER AN ELLIPSE",
        " ### SR NBODIX: THE ORBIT OF THE TEST BODY IS AN ELLIPSE AGAIN", "NEAREST BODIES: JUPITR AND TEST"},
       {"OUT/TEST.ELE", "OUT/NBODIX.HIS"}},
      // Perihelion inside the Sun, with fixed and with automatic steps.
      {"NBODIX", {{"ECCENTRICITY", "0.99999"}}, 1,
       {" *** SR NBODIX: THE TEST BODY PASSES INSIDE THE SUN (RADIUS 695700 KM)", "PERIHELION DISTANCE  0.5490",
        "NEAREST BODIES: TEST AND SUN", ended},
       {"OUT/TEST.ELE"}, {"NO LONGER AN ELLIPSE"}},
      {"NBODIX", {{"ECCENTRICITY", "0.99999"}, {"FIXED_AUTO", "AUTOMATIC"}}, 1,
       {" *** SR NBODIX: THE TEST BODY PASSES INSIDE THE SUN (RADIUS 695700 KM)", ended}, {"OUT/TEST.ELE"}},
  };
  check(cases);
}

// Data files that cannot give what the options ask are refused, naming the keyword and
// the file, before any result is written.
TEST_F(RunEndings, DataThatCannotServeTheOptionsIsRefused) {
  // The example's observations with the first record's columns FROM..FROM+TEXT replaced.
  const std::string mpc = tltest::readHead(tltest::sourceDir() + "/examples/root/GEN/11234.MPC");
  auto firstRecord = [&](std::size_t from, const std::string& text) {
    std::string t = mpc;
    t.replace(from, text.size(), text);
    return t;
  };
  const std::string badRecord = " *** SR BNGOBS: OBSERVATION RECORD THAT CANNOT BE READ AS ITS LAYOUT: ";
  // The precise orbit with the first position's Z set to zero: 5095 km from the geocentre.
  std::string sp3 = tltest::readHead(tltest::sourceDir() + "/examples/root/GEN/S3A.SP3");
  const std::string firstPosition = "PL74   4752.036070  -1837.689740  -5070.496399";
  const std::size_t at = sp3.find(firstPosition);
  EXPECT_NE(std::string::npos, at);
  if (at != std::string::npos) sp3.replace(at, firstPosition.size(), "PL74   4752.036070  -1837.689740      0.000000");
  // FITKEP's satellite example with the second observation (Wettzell) turned round:
  // 20.9 degrees below the station's horizon.
  const std::string satInput = tltest::readHead(tltest::sourceDir() + "/examples/root/INP/FITKEP.INP_SA");
  std::string satObs = tltest::readHead(tltest::sourceDir() + "/examples/root/GEN/SATOBS.DAT");
  const std::string wettzell = "58000.752314815 10.472595800  40.46169000";
  const std::size_t w = satObs.find(wettzell);
  EXPECT_NE(std::string::npos, w);
  if (w != std::string::npos) satObs.replace(w, wettzell.size(), "58000.752314815 22.472595800 -40.46169000");
  const std::vector<Ending> cases = {
      // FITKEP: a right ascension of 24 h or more, a declination beyond 90 degrees, month 13.
      {"FITKEP", {{"@GEN/11234.MPC", firstRecord(32, "25 70 99.99")}}, 1,
       {badRecord + "RIGHT ASCENSION NOT BELOW 24 H", "GEN/11234.MPC", "LINE TEXT : 11234         C2012 02 20.39239 25 70 99.99"},
       {}},
      {"FITKEP", {{"@GEN/11234.MPC", firstRecord(32, "24 00 00.00")}}, 1, {badRecord + "RIGHT ASCENSION"}, {}},
      {"FITKEP", {{"@GEN/11234.MPC", firstRecord(44, "+95")}}, 1,
       {badRecord + "DECLINATION BEYOND 90 DEGREES", "GEN/11234.MPC"}, {}},
      {"FITKEP", {{"@GEN/11234.MPC", firstRecord(20, "13")}}, 1, {badRecord + "MONTH OUTSIDE 1 TO 12"}, {}},
      // Years outside the ET-UT table (1800 to 3000 in the example) before 1972; a UTC
      // epoch far past the pole file's end, outside the JPL ephemeris (1990 to 2050).
      {"FITKEP", {{"@GEN/11234.MPC", firstRecord(15, "0001")}}, 1,
       {" *** SR BNGOBS: OBSERVATION EPOCH OUTSIDE THE ET-UT TABLE (KEYWORD ET-UT)", "TABLE     : 1800 TO 3000",
        "GEN/ET-UT.DAT", "GEN/11234.MPC", "LINE TEXT : 11234         C0001 02 20.39239"},
       {}, {"LITPOL"}},
      {"FITKEP", {{"@GEN/11234.MPC", firstRecord(15, "9999")}}, 1,
       {" *** SR BNGOBS: OBSERVATION EPOCH OUTSIDE THE JPL EPHEMERIS (KEYWORD JPLEPH)", "GEN/DE200.EPH",
        "GEN/11234.MPC", "LINE      : 1", "C9999 02 20.39239"}, {}, {"LITPOL"}},
      // A precise-orbit position inside the Earth: named where it is read, not as a
      // collocation failure of its arc.
      {"LOWDYN", {{"@GEN/S3A.SP3", sp3}}, 1,
       {" *** SR GETOBS: POSITION INSIDE THE EARTH IN AN ORBIT FILE (KEYWORD PREFIL)",
        "DISTANCE FROM THE GEOCENTRE:     5094.993 KM, BELOW  6000.0 KM", "SATELLITE :  974",
        "EPOCH     :    58477.000000", "KEYWORD   : PREFIL", "GEN/S3A.SP3"},
       {}, {"COLLOR", "NOT FINITE"}},
      // A satellite direction below the station's horizon.
      {"FITKEP", {{"@INP/FITKEP.INP", satInput}, {"@GEN/SATOBS.DAT", satObs}}, 1,
       {" *** SR BNGOBS: OBSERVED DIRECTION BELOW THE OBSERVER'S HORIZON (KEYWORD OBSFIL)",
        "FIELD     : ELEVATION -20.93 DEG, BELOW -5.0 DEG, STATION WETTZELL, OBSERVATION 2", "KEYWORD   : OBSFIL", "GEN/SATOBS.DAT"},
       {}},
      // DE200 start values without the ephemeris: no keyword value, no file, an empty file.
      {"NBODIX", {{"JPLEPH", ""}}, 1, {" *** SR INISYS: KEYWORD JPLEPH NAMES NO JPL EPHEMERIS", "UNTICK INI_DE_200"},
       {}, {"INITIAL VALUES APPROXIMATE"}},
      {"NBODIX", {{"JPLEPH", "${TL}/GEN/NONE.EPH"}}, 1,
       {" *** SR INISYS: THE JPL EPHEMERIS (KEYWORD JPLEPH) IS MISSING OR EMPTY", "GEN/NONE.EPH"}, {}},
      {"NBODIX", {{"@GEN/EMPTY.EPH", ""}, {"JPLEPH", "${TL}/GEN/EMPTY.EPH"}}, 1,
       {" *** SR INISYS: THE JPL EPHEMERIS (KEYWORD JPLEPH) IS MISSING OR EMPTY", "GEN/EMPTY.EPH"}, {}},
      // A gravity field of lower degree than UPPER_N: a warning naming UPPER_N, the file
      // and its degree, and the orbit with the field the file holds.
      {"LOWDYN", {{"EPHORB", "EPHEMERIS"}, {"INT_LENGTH", "0.02"}, {"UPPER_N", "100"}}, 0,
       {" ### SR DEQLDY: UPPER_N = 100 ABOVE THE DEGREE OF THE GRAVITY FIELD FILE (POTCOE)", "GEN/EGM2008_70.POT",
        "FIELD DEGREE:  70", "THE FIELD IS USED UP TO DEGREE  70"},
       {"OUT/LOWDYN.TAB"}},
      {"LOWDYN",
       {{"@GEN/C20.POT", "  TEG C20 ONLY\nTEST FIELD\n                        3.9860044150E+14    6.3781363000E+06\n"
                         "    N  M        C                    S\n"
                         "COEF    2  0-4.84165143790815E-04 0.00000000000000E+00\n"},
        {"POTCOE", "${TL}/GEN/C20.POT"}, {"EPHORB", "EPHEMERIS"}, {"INT_LENGTH", "0.02"}},
       0, {" ### SR DEQLDY: UPPER_N =  70 ABOVE THE DEGREE", "GEN/C20.POT", "FIELD DEGREE:   2"}, {"OUT/LOWDYN.TAB"}},
      // Estimated coefficients need the degrees the file lacks: refused.
      {"LOWDYN",
       {{"@GEN/C20.POT", "  TEG C20 ONLY\nTEST FIELD\n                        3.9860044150E+14    6.3781363000E+06\n"
                         "    N  M        C                    S\n"
                         "COEF    2  0-4.84165143790815E-04 0.00000000000000E+00\n"},
        {"POTCOE", "${TL}/GEN/C20.POT"}, {"POT_EST", "1"}, {"POT_LIM", "1"}, {"POT_LIM_N", "4"}, {"POT_LIM_M", "4"}},
       1, {"ESTIMATED GRAVITY-FIELD COEFFICIENT ABOVE THE DEGREE OF THE FIELD", "POT_LIM_N", "FIELD DEGREE:     2"},
       {}},
      // Mean elements need no ephemeris.  (The example's test body, a hundredth of a
      // period behind Jupiter, falls into Jupiter after 14 days on mean elements: started
      // half a period away.)
      {"NBODIX", {{"JPLEPH", ""}, {"INI_DE_200", "0"}, {"INT_LENGTH", "1"}, {"PERIHELION_PASSING", "0.5"}}, 0,
       {"INITIAL VALUES APPROXIMATE"}, {"OUT/JUPITR.ELE"}},
      {"NBODIX", {{"JPLEPH", ""}, {"INI_DE_200", "0"}, {"INT_LENGTH", "1"}}, 1,
       {"INITIAL VALUES APPROXIMATE", " *** SR NBODIX: THE TEST BODY PASSES INSIDE JUPITR (RADIUS 71492 KM)",
        "AT MJD    51557.75"},
       {"OUT/JUPITR.ELE"}},
  };
  check(cases);
}

}  // namespace
