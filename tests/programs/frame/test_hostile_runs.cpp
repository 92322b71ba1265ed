// The computation programs run as a user runs them, on a copy of the example root
// with one file or option value changed: an option that would run without end, fill
// the disk or overflow, a number beyond the range of doubles, a constants file or an
// observation file without the values the run needs.  Every run ends by itself
// within a second of CPU time, with exit status 1, a message that names the
// keyword, constant or file, and less than 1 MB of output.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "testdata.h"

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

std::string readAll(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

struct Outcome {
  int status = -1;        // exit status, -1 when killed or crashed
  bool ended = false;     // ended by itself before the watchdog
  double cpu = 0.0;       // user and system seconds of the run
  std::string text;       // console and every file of OUT/, for the messages
  std::uintmax_t bytes = 0;  // size of the console and of OUT/
};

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

  // A fresh copy of the example root, with links to the pole file and DE200 made for
  // the model tests where examples/run.sh would make them.
  void copyExample() {
    fs::remove_all(root);
    fs::copy(tltest::sourceDir() + "/examples/root", root, fs::copy_options::recursive);
    // Results of earlier runs in the checkout's example root are not this run's output.
    fs::remove_all(root / "OUT");
    fs::create_directories(root / "OUT");
    std::error_code ec;
    fs::remove(root / "GEN" / "POLE.DAT", ec);
    fs::remove(root / "GEN" / "DE200.EPH", ec);
    fs::create_symlink(TL_MODELS_DATA_DIR "/pole.dat", root / "GEN" / "POLE.DAT", ec);
    fs::create_symlink(TL_MODELS_DATA_DIR "/de200.eph", root / "GEN" / "DE200.EPH", ec);
  }
  static bool haveModelsData() {
    std::error_code ec;
    return fs::exists(TL_MODELS_DATA_DIR "/pole.dat", ec) && fs::exists(TL_MODELS_DATA_DIR "/de200.eph", ec);
  }
  // Sets KEYWORD of the input file INP/<PROGRAM>.INP to the single value VALUE.
  void setKeyword(const std::string& program, const std::string& keyword, const std::string& value) {
    const fs::path inp = root / "INP" / (program + ".INP");
    std::string text = readAll(inp);
    const std::regex line("(^|\n)" + keyword + " +1 +\"[^\"\n]*\"");
    ASSERT_TRUE(std::regex_search(text, line)) << program << " " << keyword;
    text = std::regex_replace(text, line, "$1" + keyword + " 1  \"" + value + "\"",
                              std::regex_constants::format_first_only);
    std::ofstream(inp, std::ios::binary) << text;
  }

  // Runs the program in the copy's root with its input file; stops it after the watchdog.
  Outcome run(const std::string& program) {
    Outcome o;
    const std::string exe = tltest::binDir() + "/" + program;
    const std::string inp = "INP/" + program + ".INP";
    const fs::path console = root / "console.txt";
    const pid_t pid = fork();
    if (pid == 0) {
      if (chdir(root.c_str()) != 0) _exit(127);
      FILE* in = freopen("/dev/null", "r", stdin);
      FILE* out = freopen(console.c_str(), "w", stdout);
      if (!in || !out || dup2(fileno(stdout), 2) < 0) _exit(127);
      execl(exe.c_str(), exe.c_str(), inp.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    EXPECT_GT(pid, 0);
    const auto start = std::chrono::steady_clock::now();
    int status = 0;
    struct rusage usage {};
    for (;;) {
      const pid_t done = wait4(pid, &status, WNOHANG, &usage);
      if (done == pid) {
        o.ended = true;
        break;
      }
      if (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() > kWatchdog) {
        kill(pid, SIGKILL);
        wait4(pid, &status, 0, &usage);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    o.status = o.ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    o.cpu = usage.ru_utime.tv_sec + usage.ru_utime.tv_usec * 1e-6 + usage.ru_stime.tv_sec + usage.ru_stime.tv_usec * 1e-6;
    o.text = readAll(console);
    o.bytes = fs::file_size(console);
    for (const auto& f : fs::directory_iterator(root / "OUT")) {
      if (!f.is_regular_file()) continue;
      o.bytes += f.file_size();
      // Only the head of a large file is searched (messages come first).
      o.text += "\n" + readAll(f.path()).substr(0, 200000);
    }
    return o;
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
    const Outcome o = run(c.program);
    EXPECT_TRUE(o.ended) << label << ": stopped after " << kWatchdog << " s";
    EXPECT_EQ(1, o.status) << label << "\n" << o.text.substr(0, 3000);
    EXPECT_LT(o.cpu, kCpuLimit) << label;
    EXPECT_LT(o.bytes, kMaxOutput) << label;
    for (const std::string& m : c.messages)
      EXPECT_NE(std::string::npos, o.text.find(m)) << label << ": no \"" << m << "\"\n" << o.text.substr(0, 3000);
  }
}

}  // namespace
