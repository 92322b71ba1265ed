// The computation programs run as a user runs them, on a copy of the example root
// with one file or option value changed: an option that would run without end, fill
// the disk or overflow, a number beyond the range of doubles, a constants file or an
// observation file without the values the run needs.  Every run ends by itself
// within a second of CPU time, with exit status 1, a message that names the
// keyword, constant or file, and less than 1 MB of output.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "programrun.h"

namespace {

namespace fs = std::filesystem;

// CPU seconds a refused run may take (the sanitizers slow the build down about tenfold),
// and the wall-clock seconds after which a run that does not end is stopped.
#ifdef TL_SANITIZED_BUILD
constexpr double kCpuLimit = 10.0;
#else
constexpr double kCpuLimit = 1.0;
#endif
constexpr double kWatchdog = 30.0;
constexpr double kComputingWatchdog = 600.0;  // a whole run of an example
constexpr std::uintmax_t kMaxOutput = 1u << 20;

class HostileRuns : public ::testing::Test {
 protected:
  fs::path root;

  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    root = fs::temp_directory_path() / ("tl_hostile_" + std::string(info->name()) + "_" + std::to_string(getpid()));
    fs::remove_all(root);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  void copyExample() { tltest::copyExampleRoot(root, TL_MODELS_DATA_DIR); }
  static bool haveModelsData() { return tltest::haveModelsData(TL_MODELS_DATA_DIR); }
  void setKeyword(const std::string& program, const std::string& keyword, const std::string& value) {
    ASSERT_TRUE(tltest::setKeyword(root, program, keyword, value)) << program << " " << keyword;
  }
  // A fresh copy of the example root with PROGRAM's keyword changes ("KEYWORD", "value")
  // made, or a file of the root replaced ("@GEN/CONST.", "content"); returns the changes
  // as a label.
  std::string prepare(const std::string& program, const std::vector<std::pair<std::string, std::string>>& changes) {
    copyExample();
    std::string label;
    for (const auto& [what, value] : changes) {
      label += " " + what + "=" + value.substr(0, 20);
      if (what[0] == '@') std::ofstream(root / what.substr(1), std::ios::binary) << value;
      else setKeyword(program, what, value);
    }
    return label;
  }
  // Runs the program in the copy's root with its input file; stops it after the watchdog.
  // STDOUTFULL: the standard output is /dev/full (the console file then takes only the
  // standard error stream).
  // WATCHDOG: the wall-clock seconds after which the run is stopped (a run that
  // computes on a busy machine may need more than a refused one).
  tltest::RunOutcome run(const std::string& program, bool stdoutFull = false, double watchdog = kWatchdog) {
    tltest::RunLimits limits;
    limits.wallSeconds = watchdog;
    limits.consoleFull = stdoutFull;
    return tltest::runProgram(root, program, limits);
  }
};

struct Case {
  const char* program;
  // Keyword changes of the input file ("KEYWORD", "value"), or a file of the root
  // replaced ("@GEN/CONST.", "content").
  std::vector<std::pair<std::string, std::string>> changes;
  std::vector<std::string> messages;  // texts the messages must hold
};

TEST_F(HostileRuns, EndAtOnceWithAMessageNamingTheCause) {
  const std::string constants = "GEN/CONST.";
  const std::vector<Case> cases = {
      // NBODIX: span, tabular epochs, steps, iterations and samplings (the example
      // writes elements every 10 days).
      {"NBODIX", {{"INT_LENGTH", "1e6"}}, {"\"TAB_INT_OUT\" does not fit the other options.", "A SHORTER INT_LENGTH"}},
      {"NBODIX", {{"INT_LENGTH", "1e308"}}, {"\"INT_LENGTH\" exceeds the range.", "( -1000000 <= value <=  1000000 ) YEARS"}},
      {"NBODIX", {{"INT_LENGTH", "-2.0D6"}}, {"\"INT_LENGTH\" exceeds the range.", "( -1000000 <= value <=  1000000 ) YEARS"}},
      {"NBODIX", {{"INT_LENGTH", "1e400"}}, {"A number string is expected for keyword \"INT_LENGTH\""}},
      {"NBODIX", {{"INI_DE_200", "0"}, {"DAY", "1e17"}}, {"\"DAY\" exceeds the range.", "(  0 <= value <= 32 )"}},
      {"NBODIX", {{"TAB_INT_OUT", "1e-4"}}, {"\"TAB_INT_OUT\" does not fit the other options.", "MB, AT MOST 4000 MB"}},
      {"NBODIX", {{"ITER_STEP", "2000000000"}}, {"\"ITER_STEP\" exceeds the range.", "(  0 <= value <= 20 )"}},
      {"NBODIX", {{"SAMP_INVAR", "-1"}}, {"\"SAMP_INVAR\" exceeds the range.", " 0 <= value <= 2147483647 )"}},
      {"NBODIX", {{"SAMP_JUPITER", "-3"}}, {"\"SAMP_JUPITER\" exceeds the range.", " 0 <= value <= 2147483647 )"}},
      {"NBODIX", {{"NREV_SATURN", "-2"}}, {"\"NREV_SATURN\" exceeds the range.", " -1 <= value <= 2147483647 )"}},
      // DIFFEQ: numbers beyond the range of doubles and the comparison points.
      {"DIFFEQ", {{"TRIGHT", "1e400"}}, {"A number string is expected for keyword \"TRIGHT\"", "1e400"}},
      {"DIFFEQ", {{"TRIGHT", "-1.0D400"}}, {"A number string is expected for keyword \"TRIGHT\""}},
      {"DIFFEQ", {{"POINTS_TABULAR", "2000000000"}}, {"\"POINTS_TABULAR\" exceeds the range", "value <= 10000000"}},
      // LOWDYN: the option reader refuses an overflowing number; constants missing or
      // overflowing.
      {"LOWDYN", {{"EPHORB", "EPHEMERIS"}, {"SEMI_MAJOR", "1e400"}}, {"A number string is expected for keyword \"SEMI_MAJOR\""}},
      {"LOWDYN", {{"@" + constants, ""}}, {" *** SR CHKCON: CONSTANT GM MISSING IN THE CONSTANTS FILE",
                                          "CONSTANT AE MISSING", "CONSTANT OMEGA MISSING", "CONST."}},
      {"LOWDYN", {{"@" + constants, "C        1.0D400\nGM       3.986004418D14\n"}},
       {" *** SR DEFCON: ERROR DECODING DATA ON THE FOLLOWING LINE:", " C        1.0D400"}},
      // FITKEP: constants and observations missing.
      {"FITKEP", {{"@" + constants, ""}}, {" *** SR CHKCON: CONSTANT AE MISSING IN THE CONSTANTS FILE"}},
      {"FITKEP", {{"@" + constants, "GM       3.986004418D14\nAE       0.0\n"}}, {"CONSTANT AE IS ZERO ON LINE 2 OF THE CONSTANTS FILE"}},
      {"FITKEP", {{"@GEN/11234.MPC", ""}}, {" *** SR BNGOBS: NO OBSERVATIONS FOUND", "11234.MPC"}},
  };
  const bool data = haveModelsData();
  for (const Case& c : cases) {
    std::string label = c.program;
    // The LOWDYN option reader needs the pole file before it reaches the orbit.
    if (!data && label == "LOWDYN" && c.changes.back().first == "SEMI_MAJOR") continue;
    label += prepare(c.program, c.changes);
    const tltest::RunOutcome o = run(c.program);
    EXPECT_TRUE(o.ended) << label << ": stopped after " << kWatchdog << " s";
    EXPECT_EQ(1, o.status) << label << "\n" << o.text.substr(0, 3000);
    EXPECT_LT(o.cpu, kCpuLimit) << label;
    EXPECT_LT(o.bytes, kMaxOutput) << label;
    for (const std::string& m : c.messages)
      EXPECT_NE(std::string::npos, o.text.find(m)) << label << ": no \"" << m << "\"\n" << o.text.substr(0, 3000);
  }
}

// FITKEP's options, its ET-UT table and the file names of all programs: a value that
// cannot be used ends the run at once with exit status 1 and a message naming the
// keyword (or the file), before any result is written.
TEST_F(HostileRuns, FitkepValuesAndLongFileNamesAreRefusedWithTheKeyword) {
  const std::string name306 = "${TL}/OUT/" + std::string(296, 'R');
  const std::vector<Case> cases = {
      {"FITKEP", {{"INC_JUPITER", "-5"}}, {"\"INC_JUPITER\" exceeds the range.", "Valid range: ( 0 <= value <= 1 )"}},
      {"FITKEP", {{"AUTO_LOBS", "-100000"}}, {"\"AUTO_LOBS\" exceeds the range.", "0 <= value <= 10000"}},
      {"FITKEP", {{"AUTO_FOBS", "1e9"}}, {"An integer string is expected for keyword \"AUTO_FOBS\""}},
      {"FITKEP", {{"PARABOLIC_SOLUTION", "1e300"}}, {"keyword \"PARABOLIC_SOLUTION\""}},
      {"FITKEP", {{"CIRC_THREE", ""}}, {"\"CIRC_THREE\" is not one of its choices.", "CIRCULAR_ORBIT BOUNDARY_VALUE"}},
      {"FITKEP", {{"CIRC_THREE", "word"}}, {"\"CIRC_THREE\" is not one of its choices."}},
      {"FITKEP", {{"ANALYTICAL_NUMERICAL", "analytical"}}, {"\"ANALYTICAL_NUMERICAL\" is not one of its choices."}},
      {"FITKEP", {{"@GEN/ET-UT.DAT", " 1999.0   63.00  0\n 1E+99    0.00  0\n"}},
       {" *** SR ETUTF: UNREADABLE RECORD IN THE ET-UT FILE", "ET-UT.DAT", "1E+99"}},
      // File names longer than their line: 306 characters for the 255 of SYSOUT (the
      // message then goes to the console) and of RESULT.
      {"FITKEP", {{"SYSOUT", name306}}, {" *** SR READKEYS: Value beyond column 255 of its line", "keyword: SYSOUT", "maximum: 255 characters a line"}},
      {"DIFFEQ", {{"RESULT", name306}}, {" *** SR READKEYS: Value beyond column 255 of its line", "keyword: RESULT", "maximum: 255 characters a line"}},
  };
  for (const Case& c : cases) {
    std::string label = c.program;
    label += prepare(c.program, c.changes);
    const tltest::RunOutcome o = run(c.program);
    EXPECT_TRUE(o.ended) << label;
    EXPECT_EQ(1, o.status) << label << "\n" << o.text.substr(0, 3000);
    EXPECT_LT(o.cpu, kCpuLimit) << label;
    for (const std::string& m : c.messages)
      EXPECT_NE(std::string::npos, o.text.find(m)) << label << ": no \"" << m << "\"\n" << o.text.substr(0, 3000);
    // Nothing was written under a cut name, and no result was computed.
    for (const auto& f : fs::directory_iterator(root / "OUT")) {
      const std::string n = f.path().filename().string();
      EXPECT_TRUE(n.size() < 20 && (n.find(".OUT") != std::string::npos || n.find(".ERR") != std::string::npos))
          << label << ": " << n;
    }
  }
}

// A console that cannot be written (standard output on /dev/full) fails no run whose
// result files are complete: each program, with its program output on the console,
// ends with exit status 0, its results equal those of a run with a working console, and
// the loss is noted in the message file.  Only FITKEP's interactive dialogue, held on
// the console, ends with exit status 1.
TEST_F(HostileRuns, AFullConsoleIsNotedAndFailsOnlyTheDialogue) {
  struct Row {
    const char* program;
    std::vector<std::pair<std::string, std::string>> changes;
    const char* result;  // result file of OUT/ compared with a normal run's
    int status;          // exit status with the console on /dev/full
  };
  const std::vector<Row> rows = {
      {"FITKEP", {}, "FITKEP.RES", 0},  // program output in its file, listings also on the console
      {"FITKEP", {{"SYSOUT", ""}}, "FITKEP.RES", 0},
      {"DIFFEQ", {{"SYSOUT", ""}}, "DIFFEQ.RES", 0},
      {"NBODIX", {{"SYSOUT", ""}}, "NBODIX.INV", 0},
      {"NBODIX", {}, "NBODIX.INV", 0},  // program output in its file, progress lines on the console
#ifndef TL_SANITIZED_BUILD
      // LOWDYN's example arc (a tenth of a day: the same console lines) runs longer than
      // the watchdog under the sanitizers.
      {"LOWDYN", {{"INT_LENGTH", "0.1"}}, "LOWDYN.RES", 0},  // progress lines of the integration on the console
#endif
      {"FITKEP", {{"AUTO_MODE", "0"}}, nullptr, 1},  // the first question cannot be asked
  };
  const bool data = haveModelsData();
  for (const Row& r : rows) {
    if (!data && std::string(r.program) != "DIFFEQ") continue;
    std::string label = r.program;
    std::string expected;
    if (r.result) {
      copyExample();
      for (const auto& [k, v] : r.changes) setKeyword(r.program, k, v);
      const tltest::RunOutcome normal = run(r.program, false, kComputingWatchdog);
      ASSERT_EQ(0, normal.status) << label << "\n" << normal.text.substr(0, 3000);
      expected = tltest::readHead(root / "OUT" / r.result);
      ASSERT_FALSE(expected.empty()) << label;
    }
    copyExample();
    for (const auto& [k, v] : r.changes) {
      setKeyword(r.program, k, v);
      label += " " + k + "=" + v;
    }
    const tltest::RunOutcome o = run(r.program, true, kComputingWatchdog);
    EXPECT_TRUE(o.ended) << label;
    EXPECT_EQ(r.status, o.status) << label << "\n" << o.text.substr(0, 3000);
    const std::string messages = tltest::readHead(root / "OUT" / (std::string(r.program) + ".ERR"));
    if (r.status == 0) {
      EXPECT_EQ(expected, tltest::readHead(root / "OUT" / r.result)) << label;
      EXPECT_NE(std::string::npos, messages.find(" ### SR WRTERR: WRITE FAILED\n"
                                                 "                FILE NAME : STANDARD OUTPUT\n"
                                                 "                FILE UNIT :      6\n"
                                                 "                REASON    : DISK FULL\n"
                                                 "                THE CONSOLE OUTPUT IS LOST; THE RUN GOES ON\n"))
          << label << "\n" << messages;
      EXPECT_EQ(std::string::npos, messages.find("***")) << label << "\n" << messages;
    } else {
      EXPECT_NE(std::string::npos, messages.find(" *** SR WRTERR: WRITE FAILED")) << label << "\n" << messages;
    }
  }
}

}  // namespace
