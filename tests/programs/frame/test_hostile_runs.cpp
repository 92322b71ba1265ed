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
  tltest::RunOutcome run(const std::string& program) {
    tltest::RunLimits limits;
    limits.wallSeconds = kWatchdog;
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
      {"NBODIX", {{"INT_LENGTH", "1e6"}}, {"INT_LENGTH AND TAB_INT_OUT GIVE MORE THAN 1000000 TABULAR EPOCHS"}},
      {"NBODIX", {{"INT_LENGTH", "1e308"}}, {"(INT_LENGTH) MUST LIE BETWEEN -1000000 AND 1000000 YEARS"}},
      {"NBODIX", {{"INT_LENGTH", "-2.0D6"}}, {"(INT_LENGTH) MUST LIE BETWEEN -1000000 AND 1000000 YEARS"}},
      {"NBODIX", {{"INT_LENGTH", "1e400"}}, {"A NUMBER IS EXPECTED FOR KEYWORD \"INT_LENGTH\""}},
      {"NBODIX", {{"INI_DE_200", "0"}, {"DAY", "1e17"}}, {"(DAY) MUST LIE BETWEEN 0 AND 32"}},
      {"NBODIX", {{"TAB_INT_OUT", "1e-4"}}, {"INT_LENGTH AND TAB_INT_OUT GIVE MORE THAN 1000000 TABULAR EPOCHS"}},
      {"NBODIX",
       {{"COLLOC_MULTI", "MULTISTEP"}, {"INC_MINOR", "0"}, {"INITIAL_STEP", "1e-8"}, {"TAB_INT_OUT", "1000"}},
       {"INT_LENGTH AND INITIAL_STEP GIVE MORE THAN 100000000000 STEPS"}},
      {"NBODIX", {{"ITER_STEP", "2000000000"}}, {"(ITER_STEP) MUST LIE BETWEEN 0 AND 20"}},
      {"NBODIX", {{"SAMP_INVAR", "-1"}}, {"(SAMP_INVAR) MUST LIE BETWEEN 0 AND 2147483647"}},
      {"NBODIX", {{"SAMP_JUPITER", "-3"}}, {"(SAMP_JUPITER) MUST LIE BETWEEN 0 AND 2147483647"}},
      {"NBODIX", {{"NREV_SATURN", "-2"}}, {"(NREV_SATURN) MUST LIE BETWEEN -1 AND 2147483647"}},
      // DIFFEQ: numbers beyond the range of doubles and the comparison points.
      {"DIFFEQ", {{"TRIGHT", "1e400"}}, {"A real number is expected for keyword \"TRIGHT\"", "1e400"}},
      {"DIFFEQ", {{"TRIGHT", "-1.0D400"}}, {"A real number is expected for keyword \"TRIGHT\""}},
      {"DIFFEQ", {{"POINTS_TABULAR", "2000000000"}}, {"\"POINTS_TABULAR\" exceeds the range", "value <= 10000"}},
      // LOWDYN: the option reader refuses an overflowing number; constants missing or
      // overflowing.
      {"LOWDYN", {{"EPHORB", "EPHEMERIS"}, {"SEMI_MAJOR", "1e400"}}, {"A REAL NUMBER EXPECTED FOR KEYWORD SEMI_MAJOR"}},
      {"LOWDYN", {{"@" + constants, ""}}, {" *** SR CHKCON: CONSTANT GM MISSING OR ZERO IN THE CONSTANTS FILE",
                                          "CONSTANT AE MISSING", "CONSTANT OMEGA MISSING", "CONST."}},
      {"LOWDYN", {{"@" + constants, "C        1.0D400\nGM       3.986004418D14\n"}},
       {" *** SR DEFCON: ERROR DECODING DATA ON THE FOLLOWING LINE:", " C        1.0D400"}},
      // FITKEP: constants and observations missing.
      {"FITKEP", {{"@" + constants, ""}}, {" *** SR CHKCON: CONSTANT AE MISSING OR ZERO IN THE CONSTANTS FILE"}},
      {"FITKEP", {{"@" + constants, "GM       3.986004418D14\nAE       0.0\n"}}, {"CONSTANT AE MISSING OR ZERO"}},
      {"FITKEP", {{"@GEN/11234.MPC", ""}}, {" *** SR BNGOBS: NO OBSERVATIONS FOUND", "11234.MPC"}},
  };
  const bool data = haveModelsData();
  for (const Case& c : cases) {
    std::string label = c.program;
    // The LOWDYN option reader needs the pole file before it reaches the orbit.
    if (!data && label == "LOWDYN" && c.changes.back().first == "SEMI_MAJOR") continue;
    copyExample();
    for (const auto& [what, value] : c.changes) {
      label += " " + what + "=" + value.substr(0, 20);
      if (what[0] == '@') std::ofstream(root / what.substr(1), std::ios::binary) << value;
      else setKeyword(c.program, what, value);
    }
    const tltest::RunOutcome o = run(c.program);
    EXPECT_TRUE(o.ended) << label << ": stopped after " << kWatchdog << " s";
    EXPECT_EQ(1, o.status) << label << "\n" << o.text.substr(0, 3000);
    EXPECT_LT(o.cpu, kCpuLimit) << label;
    EXPECT_LT(o.bytes, kMaxOutput) << label;
    for (const std::string& m : c.messages)
      EXPECT_NE(std::string::npos, o.text.find(m)) << label << ": no \"" << m << "\"\n" << o.text.substr(0, 3000);
  }
}

}  // namespace
