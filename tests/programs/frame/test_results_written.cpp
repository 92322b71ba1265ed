// Every result file a run asks for is written by that run when it ends with exit
// status 0, also when it has nothing to record: no file of an earlier run may pass
// for this run's.  Each input file of the example root that belongs to a program (and
// each variant of it) is run on a copy of the root whose result files hold a marker;
// the result keywords are those whose panel widget lies in the output folder, and the
// run's own list of its results after the check of its files (the program's file table
// under the run's options, TL_RUN_FILES) tells which of them it asks for.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "programrun.h"

namespace {

namespace fs = std::filesystem;

#ifdef TL_SANITIZED_BUILD
constexpr double kWatchdog = 600.0;
#else
constexpr double kWatchdog = 120.0;
#endif

const std::string kMarker = "MARKER: A RESULT OF AN EARLIER RUN\n";

struct ResultKeyword {
  std::string keyword;
  std::string value;  // the file name as the input file holds it
};

// The keywords of TEXT (an input file) whose one quoted value is edited in the output
// folder of the panel ("path = DIR_OUT" on the widget line that follows).
std::vector<ResultKeyword> resultKeywords(const std::string& text) {
  std::vector<ResultKeyword> out;
  const std::regex block("(^|\n)([A-Z][A-Z0-9_-]*) +1 +\"([^\"\n]+)\"[^\n]*\n *## *widget[^\n]*path *= *DIR_OUT\\b");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), block); it != std::sregex_iterator(); ++it)
    out.push_back({(*it)[2].str(), (*it)[3].str()});
  return out;
}

// The file a value names for a run in ROOT (the example inputs set TL to the root).
fs::path resolve(const fs::path& root, std::string value) {
  const std::string tl = "${TL}";
  if (value.compare(0, tl.size(), tl) == 0) value = root.string() + value.substr(tl.size());
  const fs::path p(value);
  return p.is_absolute() ? p : root / p;
}

struct Variant {
  std::string program;  // the program, and the name of its input file INP/<program>.INP
  std::string file;     // the shipped input file of examples/root/INP it takes
};

// Every input file of the example root named after a program that is built: the
// program's own file and its variants (<program>.INP_<x>).
std::vector<Variant> shippedInputs() {
  std::vector<Variant> out;
  for (const auto& e : fs::directory_iterator(tltest::sourceDir() + "/examples/root/INP")) {
    const std::string name = e.path().filename().string();
    const std::size_t dot = name.find(".INP");
    if (dot == std::string::npos || (name.size() > dot + 4 && name[dot + 4] != '_')) continue;
    const std::string program = name.substr(0, dot);
    if (fs::exists(tltest::binDir() + "/" + program)) out.push_back({program, name});
  }
  std::sort(out.begin(), out.end(), [](const Variant& a, const Variant& b) { return a.file < b.file; });
  return out;
}

class ResultsWritten : public ::testing::Test {
 protected:
  fs::path root;
  void SetUp() override {
    if (!tltest::haveModelsData(TL_MODELS_DATA_DIR)) GTEST_SKIP() << "no pole or DE200 file (tools/make-test-data.sh)";
    root = fs::temp_directory_path() / ("tl_written_" + std::to_string(getpid()));
  }
  void TearDown() override {
    std::error_code ec;
    if (!root.empty()) fs::remove_all(root, ec);
  }

  // Runs VARIANT with CHANGES to its keywords and ANSWERS on the console; every result
  // keyword the run asked for must name a file this run wrote.  Returns the number of
  // result files checked.
  int check(const Variant& v, const std::vector<std::pair<std::string, std::string>>& changes,
            const std::string& answers = "") {
    std::string label = v.file + (answers.empty() ? "" : " (dialogue)");
    for (const auto& [key, value] : changes) label += " " + key + " " + value;
    tltest::copyExampleRoot(root, TL_MODELS_DATA_DIR);
    if (v.file != v.program + ".INP")
      fs::copy_file(root / "INP" / v.file, root / "INP" / (v.program + ".INP"), fs::copy_options::overwrite_existing);
    for (const auto& [key, value] : changes)
      EXPECT_TRUE(tltest::setKeyword(root, v.program, key, value)) << label << " " << key;
    const std::string text = tltest::readHead(root / "INP" / (v.program + ".INP"));
    const std::vector<ResultKeyword> results = resultKeywords(text);
    EXPECT_FALSE(results.empty()) << label;
    tltest::RunLimits limits;
    limits.wallSeconds = kWatchdog;
    // The results this run asks for, as the program lists them before it computes.
    const tltest::RunPlan plan = tltest::runPlan(root, v.program, limits);
    EXPECT_EQ(0, plan.outcome.status) << label << ": no list of the run's files\n" << plan.text.substr(0, 3000);
    for (const ResultKeyword& r : results) {
      const fs::path p = resolve(root, r.value);
      fs::create_directories(p.parent_path());
      std::ofstream(p, std::ios::binary) << kMarker;
    }
    if (!answers.empty()) {
      std::ofstream(root / "answers.txt") << answers;
      limits.input = "answers.txt";
    }
    const tltest::RunOutcome o = tltest::runProgram(root, v.program, limits);
    EXPECT_EQ(0, o.status) << label << "\n" << o.text.substr(0, 3000);
    int checked = 0;
    for (const ResultKeyword& r : results) {
      if (!plan.hasResult(r.keyword)) continue;
      ++checked;
      const std::string head = tltest::readHead(resolve(root, r.value), kMarker.size());
      EXPECT_NE(kMarker, head) << label << ": " << r.keyword << " " << r.value << " is the file of an earlier run";
      // A result with nothing to record says so in a line: an empty file tells nothing.
      // The message file alone is empty when the run had nothing to report (the menu
      // shows a message file only when it holds a message).
      if (r.keyword != "SYSERR") {
        EXPECT_FALSE(head.empty()) << label << ": " << r.keyword << " " << r.value << " is empty";
      }
    }
    return checked;
  }
};

// The examples as shipped (LOWDYN's arc shortened to a tenth of a day: the same
// results, a tenth of the time).  NBODIX's test body meets no conjunction with the
// reference planet, LOWDYN estimates no pulses and fits no position differences: their
// files say so all the same.
TEST_F(ResultsWritten, EveryShippedInputWritesEveryResultItAsksFor) {
  const std::vector<Variant> inputs = shippedInputs();
  ASSERT_GE(inputs.size(), 4u);
  for (const Variant& v : inputs) {
    std::vector<std::pair<std::string, std::string>> changes;
    if (v.program == "LOWDYN") changes.push_back({"INT_LENGTH", "0.1"});
    EXPECT_GT(check(v, changes), 2) << v.file;
  }
}

// The modes the shipped inputs do not choose: a FITKEP dialogue ended at its first
// question, before any orbit (the result files say that no orbit was determined),
// LOWDYN's ephemeris mode, NBODIX without sampled invariants and DIFFEQ without
// comparison points.
TEST_F(ResultsWritten, OtherModesOfTheShippedInputs) {
  for (const Variant& v : shippedInputs()) {
    if (v.program == "FITKEP") {
      EXPECT_GT(check(v, {{"AUTO_MODE", "0"}}, "0 0\n"), 2) << v.file;
    } else if (v.program == "LOWDYN") {
      EXPECT_GT(check(v, {{"EPHORB", "EPHEMERIS"}, {"INT_LENGTH", "0.1"}}), 2) << v.file;
    } else if (v.program == "NBODIX") {
      EXPECT_GT(check(v, {{"SAMP_INVAR", "0"}}), 2) << v.file;
    } else if (v.program == "DIFFEQ") {
      EXPECT_GT(check(v, {{"POINTS_TABULAR", "0"}}), 2) << v.file;
    }
  }
}

}  // namespace
