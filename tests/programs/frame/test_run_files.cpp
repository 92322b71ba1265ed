// The files of a run checked against each other before any result is opened: a
// result keyword that names a file the run reads ends the run with status 1, a
// message naming both keywords, and every input byte for byte as it was.  Devices
// may be named by any number of results.  Text records have a maximum length, and a
// file of unreadable observations ends after a bounded number of messages.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "programrun.h"
#include "quoted.h"

namespace {

namespace fs = std::filesystem;

constexpr double kWatchdog = 60.0;

class RunFilesTest : public ::testing::Test {
 protected:
  fs::path root;

  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    root = fs::temp_directory_path() / ("tl_runfiles_" + std::string(info->name()) + "_" + std::to_string(getpid()));
    fs::remove_all(root);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  // A fresh copy of the example root.  When a case names the DE200 or pole file as a
  // result, they are real copies (not links to the model tests' files), so that a run
  // that wrongly wrote them could harm only this copy.
  void prepare(const std::string& program, const std::vector<std::pair<std::string, std::string>>& keys) {
    tltest::copyExampleRoot(root, TL_MODELS_DATA_DIR);
    bool linkedNamed = false;
    for (const auto& kv : keys)
      linkedNamed = linkedNamed || kv.second.find("DE200") != std::string::npos ||
                    kv.second.find("POLE") != std::string::npos;
    for (const char* f : {"GEN/DE200.EPH", "GEN/POLE.DAT"}) {
      if (!linkedNamed) break;
      std::error_code ec;
      const fs::path target = fs::read_symlink(root / f, ec);
      if (ec) continue;
      fs::remove(root / f);
      fs::copy_file(target, root / f, ec);
    }
    for (const auto& [k, v] : keys) setLine(program, k, v);
  }
  // Sets KEYWORD of PROGRAM's input file to the single value VALUE: its keyword line
  // (whatever its count and values) is replaced, or the line is added at the end.
  void setLine(const std::string& program, const std::string& keyword, const std::string& value) {
    tltest::setKeywordLine(root / "INP" / (program.find('.') == std::string::npos ? program + ".INP" : program),
                           keyword, value);
  }
  // Content of every file of OUT but the program output and message file (*.OUT,
  // *.ERR), which hold the messages of the run.
  // Runs PROGRAM on INP/INPUT as a user would; the run must end with status 1 and every
  // text of MESSAGES, and leave the input files and the earlier results (LABEL names
  // the case) byte for byte as they were.
  tltest::RunOutcome runRefused(const char* program, const std::string& input,
                                const std::vector<std::string>& messages, const std::string& label) {
    const auto before = inputs();
    const auto earlier = earlierResults();
    tltest::RunLimits limits;
    limits.wallSeconds = kWatchdog;
    limits.inputFile = "INP/" + input;
    const tltest::RunOutcome o = tltest::runProgram(root, program, limits);
    EXPECT_TRUE(o.ended) << label;
    EXPECT_EQ(o.status, 1) << label << "\n" << o.text.substr(0, 3000);
    for (const std::string& m : messages)
      EXPECT_NE(o.text.find(m), std::string::npos) << label << ": " << m << "\n" << o.text.substr(0, 3000);
    EXPECT_EQ(inputs(), before) << label << ": an input file changed";
    EXPECT_EQ(earlierResults(), earlier) << label << ": a result of the earlier run changed";
    return o;
  }
  std::vector<std::pair<std::string, std::string>> earlierResults() const {
    std::vector<std::pair<std::string, std::string>> all;
    for (const auto& e : fs::directory_iterator(root / "OUT")) {
      const std::string ext = e.path().extension().string();
      if (e.is_regular_file() && ext != ".OUT" && ext != ".ERR")
        all.emplace_back(e.path().string(), tltest::readHead(e.path()));
    }
    std::sort(all.begin(), all.end());
    return all;
  }
  tltest::RunOutcome run(const std::string& program) {
    tltest::RunLimits limits;
    limits.wallSeconds = kWatchdog;
    return tltest::runProgram(root, program, limits);
  }
  // Content of every file of GEN and INP (a link to a large file of the model tests
  // only where a case has made it a copy).
  std::vector<std::pair<std::string, std::string>> inputs() const {
    std::vector<std::pair<std::string, std::string>> all;
    for (const char* dir : {"GEN", "INP"})
      for (const auto& e : fs::directory_iterator(root / dir))
        if (e.is_regular_file() && (!e.is_symlink() || fs::file_size(e.path()) < (2u << 20)))
          all.emplace_back(e.path().string(), tltest::readHead(e.path()));
    return all;
  }
};

struct LossCase {
  const char* program;
  std::vector<std::pair<std::string, std::string>> keys;
  std::vector<std::string> messages;  // texts the message must hold (both keywords)
  std::vector<std::pair<std::string, std::string>> files = {};  // made below the root first: path, content
};

// The runs that destroyed one of their inputs: each is refused before anything is
// written, with both keywords named, and leaves every input as it was.
TEST_F(RunFilesTest, AResultNamingAnInputEndsTheRunAndChangesNothing) {
  if (!tltest::haveModelsData(TL_MODELS_DATA_DIR)) GTEST_SKIP() << "no DE200 or pole file of the model tests";
  const std::string refused = " *** SR CKRUNF: A RESULT FILE IS A FILE THAT THE RUN READS";
  const std::vector<LossCase> cases = {
      {"LOWDYN", {{"RESIDU", "${TL}/GEN/S3A.SP3"}}, {"RESULT    : RESIDU", "INPUT     : PREFIL", "S3A.SP3"}},
      {"NBODIX", {{"MERCUR", "${TL}/GEN/DE200.EPH"}}, {"RESULT    : MERCUR", "INPUT     : JPLEPH"}},
      {"NBODIX", {{"TEST", "${TL}/GEN/CONST."}}, {"RESULT    : TEST", "INPUT     : CONST"}},
      {"FITKEP", {{"RESIDU", "${TL}/GEN/11234.MPC"}}, {"RESULT    : RESIDU", "INPUT     : OBSFIL"}},
      {"FITKEP", {{"ELEFIL", "${TL}/GEN/FITKEP.STA"}}, {"RESULT    : ELEFIL", "INPUT     : STACOO"}},
      {"FITKEP", {{"B_FUNC", "${TL}/GEN/ET-UT.DAT"}}, {"RESULT    : B_FUNC", "INPUT     : ET-UT"}},
      // The program output and the message file are emptied first of all.
      {"FITKEP", {{"SYSOUT", "GEN/CONST."}}, {"RESULT    : SYSOUT", "INPUT     : CONST"}},
      {"LOWDYN", {{"SYSERR", "GEN/S3A.SP3"}}, {"RESULT    : SYSERR", "INPUT     : PREFIL"}},
      // Another spelling of the same path, and the keyword file itself.
      {"LOWDYN", {{"RESPPD", "${TL}/OUT/../GEN/./EGM2008_70.POT"}}, {"RESULT    : RESPPD", "INPUT     : POTCOE"}},
      {"DIFFEQ", {{"RESULT", "INP/DIFFEQ.INP"}}, {"RESULT    : RESULT", "INPUT     : INPUT FILE"}},
      // Files whose names gtfile builds from a list entry: the accelerometer and the
      // manoeuvre file of MISCFIL's first entry (columns 2 and 3, here one in another
      // directory and named by the message file), and the second column of the lists
      // of precise and tabular orbits.
      {"LOWDYN",
       {{"MISCFIL", "${TL}/GEN/LEO.ORB"}, {"MISCFIL_EXT_COL_2", "ACC"}, {"RESIDU", "${TL}/GEN/LEO.ACC"}},
       {"RESULT    : RESIDU", "INPUT     : MISCFIL COLUMN 2", "LEO.ACC"},
       {{"GEN/LEO.ACC", "RSW\n51544\n"}}},
      {"LOWDYN",
       {{"MISCFIL", "${TL}/GEN/LEO.ORB"},
        {"MISCFIL_EXT_COL_3", "MAN"},
        {"MISCFIL_PTH_COL_3", "${TL}/INP/"},
        {"SYSERR", "INP/LEO.MAN"}},
       {"RESULT    : SYSERR", "INPUT     : MISCFIL COLUMN 3", "INP/LEO.MAN"},
       {{"INP/LEO.MAN", "51544\n"}}},
      {"LOWDYN",
       {{"PREFIL_EXT_COL_2", "CLK"}, {"RESPPD", "${TL}/GEN/S3A.CLK"}},
       {"RESULT    : RESPPD", "INPUT     : PREFIL COLUMN 2", "S3A.CLK"},
       {{"GEN/S3A.CLK", "clocks\n"}}},
      {"LOWDYN",
       {{"TABSP3", "TAB"},
        {"TABFILL", "${TL}/GEN/S3A.TAB"},
        {"TABFILL_EXT_COL_2", "STD"},
        {"TABFILL_PTH_COL_2", "${TL}/INP/"},
        {"STOCHP", "${TL}/INP/S3A.STD"}},
       {"RESULT    : STOCHP", "INPUT     : TABFILL COLUMN 2", "S3A.STD"},
       {{"INP/S3A.STD", "standard orbit\n"}}},
  };
  for (const LossCase& c : cases) {
    std::string label = c.program;
    for (const auto& [k, v] : c.keys) label += " " + k + "=" + v;
    prepare(c.program, c.keys);
    for (const auto& [path, content] : c.files) std::ofstream(root / path, std::ios::binary) << content;
    const auto before = inputs();
    const tltest::RunOutcome o = run(c.program);
    EXPECT_TRUE(o.ended) << label;
    EXPECT_EQ(o.status, 1) << label << "\n" << o.text;
    EXPECT_NE(o.text.find(refused), std::string::npos) << label << "\n" << o.text;
    for (const std::string& m : c.messages) EXPECT_NE(o.text.find(m), std::string::npos) << label << ": " << m;
    EXPECT_EQ(inputs(), before) << label << ": an input file changed";
  }
}

// Every result a run will write, also those opened late and those of the options
// chosen, is checked before any file is emptied: against the inputs of every mode,
// against every other result, and for a folder that takes it.  Each case ends with
// status 1 before anything is computed, naming the keywords and the reason, and leaves
// every input and every result of an earlier run byte for byte.
TEST_F(RunFilesTest, EveryResultIsCheckedBeforeAnyFileIsEmptied) {
  if (!tltest::haveModelsData(TL_MODELS_DATA_DIR)) GTEST_SKIP() << "no DE200 or pole file of the model tests";
  struct Case {
    const char* program;
    const char* inputFile;  // below INP
    std::vector<std::pair<std::string, std::string>> keys;
    std::vector<std::string> messages;
  };
  const std::string longName(300, 'e');
  const std::string longPole = "${TL}/GEN/" + std::string(240, 'p');
  const std::vector<Case> cases = {
      // Read in the satellite mode only, and never to be written in the other.
      {"FITKEP", "FITKEP.INP_SA", {{"RESIDU", "${TL}/GEN/FITKEP.CRD"}}, {"RESULT    : RESIDU", "INPUT     : COORD"}},
      {"FITKEP", "FITKEP.INP_SA", {{"ELEFIL", "${TL}/GEN/DATUM."}}, {"RESULT    : ELEFIL", "INPUT     : DATUM"}},
      {"FITKEP", "FITKEP.INP", {{"B_FUNC", "${TL}/GEN/FITKEP.CRD"}}, {"RESULT    : B_FUNC", "INPUT     : COORD"}},
      // Two results of one run.
      {"FITKEP", "FITKEP.INP", {{"RESIDU", "${TL}/OUT/FITKEP.ELE"}}, {"RESULT    : RESIDU", "RESULT    : ELEFIL"}},
      {"FITKEP", "FITKEP.INP", {{"RESIDU", "${TL}/OUT/FITKEP.TAB"}}, {"RESULT    : RESIDU", "RESULT    : B_FUNC"}},
      {"LOWDYN", "LOWDYN.INP", {{"RESPPD", "${TL}/OUT/LOWDYN.RES"}}, {"RESULT    : RESIDU", "RESULT    : RESPPD"}},
      {"LOWDYN", "LOWDYN.INP", {{"CREATE_STD", "1"}, {"STDORB", "${TL}/OUT/LOWDYN.RES"}},
       {"RESULT    : RESIDU", "RESULT    : STDORB"}},
      {"LOWDYN", "LOWDYN.INP", {{"CREATE_EPHFILE", "1"}, {"EPHFILE", "${TL}/OUT/LOWDYN.OUT"}},
       {"RESULT    : SYSOUT", "RESULT    : EPHFILE"}},
      {"LOWDYN", "LOWDYN.INP", {{"CREATE_EPHFILE", "1"}, {"CREATE_TABOUT", "1"}, {"TABOUT", "${TL}/OUT/LOWDYN.SP3"}},
       {"RESULT    : EPHFILE", "RESULT    : TABOUT"}},
      {"LOWDYN", "LOWDYN.INP", {{"EPHORB", "EPHEMERIS"}, {"EPHFILE", "${TL}/OUT/LOWDYN.ELE"}},
       {"RESULT    : ELEFIL", "RESULT    : EPHFILE"}},
      {"NBODIX", "NBODIX.INP", {{"MARS", "${TL}/OUT/NBODIX.INV"}}, {"RESULT    : MARS", "RESULT    : INVARP"}},
      // Results that cannot be written: a folder, a folder that does not exist, a
      // name that does not fit.
      {"LOWDYN", "LOWDYN.INP", {{"RESIDU", "${TL}/OUT"}}, {"RESULT    : RESIDU", "REASON    : Is a directory"}},
      {"NBODIX", "NBODIX.INP", {{"TEST", "${TL}/NOFOLDER/N.TST"}},
       {"RESULT    : TEST", "REASON    : No such file or directory"}},
      {"LOWDYN", "LOWDYN.INP", {{"EPHORB", "EPHEMERIS"}, {"EPHFILE", "${TL}/OUT/" + longName}},
       {"Value beyond column 255 of its line", "keyword: EPHFILE", "maximum: 255 characters a line"}},
      // An input whose name goes on beyond its line is never opened under a cut name.
      {"LOWDYN", "LOWDYN.INP", {{"POLE", longPole}},
       {"Value beyond column 255 of its line", "keyword: POLE", "maximum: 255 characters a line"}},
      // A faulty file of the force model (gravity field, ocean tides, datum), which the
      // force model reads on its first evaluation: read before any result is opened.
      {"LOWDYN", "LOWDYN.INP", {{"OTIDES", "/dev/zero"}}, {"RECORD TOO LONG", "FILE NAME : /dev/zero"}},
      {"LOWDYN", "LOWDYN.INP", {{"DATUM", "/dev/zero"}}, {"RECORD TOO LONG", "FILE NAME : /dev/zero"}},
      {"LOWDYN", "LOWDYN.INP", {{"EPHORB", "EPHEMERIS"}, {"POTCOE", "/dev/zero"}},
       {"RECORD TOO LONG", "FILE NAME : /dev/zero"}},
      // An input that cannot be opened: the keyword and the reason in words.
      {"FITKEP", "FITKEP.INP", {{"OBSFIL", "${TL}/GEN/NOSUCH.MPC"}},
       {" *** SR CKINPF: AN INPUT FILE OF THE RUN CANNOT BE OPENED", "INPUT     : OBSFIL  ./GEN/NOSUCH.MPC",
        "REASON    : No such file or directory"}},
      // The satellite mode's JPL ephemeris (the Moon and the Sun), tried before its
      // results are emptied.
      {"FITKEP", "FITKEP.INP_SA", {{"JPLEPH", "${TL}/GEN/NOSUCH.EPH"}},
       {" *** SR CKINPF: AN INPUT FILE OF THE RUN CANNOT BE OPENED", "INPUT     : JPLEPH  ./GEN/NOSUCH.EPH"}},
      // The tabular mode writes its work file TABAUX (here in OUT, holding an earlier
      // run's text) as it reads the observations: the model files are tried before
      // (the tabular file named is never read).
      {"LOWDYN", "LOWDYN.INP",
       {{"TABSP3", "TAB"}, {"TABFILL", "${TL}/GEN/S3A.SP3"}, {"TABFILL_PTH_COL_2", "."}, {"TABFILL_EXT_COL_2", "."},
        {"TABAUX", "${TL}/OUT/LOWDYN.AUX"}, {"POLE", " "}},
       {" *** SR GTFLNA: File name not found or blank", "Keyword:  POLE"}},
      {"LOWDYN", "LOWDYN.INP",
       {{"TABSP3", "TAB"}, {"TABFILL", "${TL}/GEN/S3A.SP3"}, {"TABFILL_PTH_COL_2", "."}, {"TABFILL_EXT_COL_2", "."},
        {"TABAUX", "${TL}/OUT/LOWDYN.AUX"}, {"OTIDES", "${TL}/GEN/NOSUCH.OTD"}},
       {" *** SR CKINPF: AN INPUT FILE OF THE RUN CANNOT BE OPENED", "INPUT     : OTIDES  ./GEN/NOSUCH.OTD"}},
  };
  for (const Case& c : cases) {
    std::string label = std::string(c.program) + " " + c.inputFile;
    for (const auto& [k, v] : c.keys) label += " " + k + "=" + v.substr(0, 40);
    prepare(c.program, {});
    for (const auto& [k, v] : c.keys) setLine(c.inputFile, k, v);
    // The results of an earlier run, with the names the input file gives them.
    const std::string text = tltest::readHead(root / "INP" / c.inputFile);
    const std::regex named("\\$\\{TL\\}/OUT/([A-Za-z0-9_.]+)\"");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), named); it != std::sregex_iterator(); ++it)
      std::ofstream(root / "OUT" / (*it)[1].str(), std::ios::binary) << "earlier run: " << (*it)[1].str() << "\n";
    runRefused(c.program, c.inputFile, c.messages, label);
  }
}

// An orbit that cannot be flown: the example's precise orbit brought down to about
// 100 km above the Earth (every position times 0.9).  The integration of the first arc
// fails after the run has claimed its results; the run ends with status 1, a message
// naming the satellite and the height, and none of its results still holding what an
// earlier run wrote, so that nothing passes for this run's residuals.
TEST_F(RunFilesTest, AnOrbitThatDecaysLeavesNoEarlierResult) {
  if (!tltest::haveModelsData(TL_MODELS_DATA_DIR)) GTEST_SKIP() << "no DE200 or pole file of the model tests";
  prepare("LOWDYN", {{"CREATE_TABOUT", "1"}, {"TABOUT", "${TL}/OUT/LOWDYN.TBO"}});
  std::istringstream in(tltest::readHead(root / "GEN" / "S3A.SP3"));
  std::string low;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("PL74", 0) == 0) {
      double x = 0, y = 0, z = 0;
      std::istringstream(line.substr(4, 42)) >> x >> y >> z;
      char b[64];
      std::snprintf(b, sizeof b, "%14.6f%14.6f%14.6f", 0.9 * x, 0.9 * y, 0.9 * z);
      line = "PL74" + std::string(b) + line.substr(46);
    }
    low += line + "\n";
  }
  std::ofstream(root / "GEN" / "S3A.SP3", std::ios::binary) << low;
  for (const char* f : {"LOWDYN.RES", "LOWDYN.PPD", "LOWDYN.STO", "LOWDYN.TBO"})
    std::ofstream(root / "OUT" / f, std::ios::binary) << "earlier run: " << f << "\n";
  const tltest::RunOutcome o = run("LOWDYN");
  EXPECT_TRUE(o.ended);
  EXPECT_EQ(o.status, 1) << o.text.substr(0, 3000);
  EXPECT_NE(o.text.find("SATELLITE  974  ARC   1"), std::string::npos) << o.text.substr(0, 3000);
  EXPECT_NE(o.text.find("HEIGHT ABOVE THE EARTH'S RADIUS"), std::string::npos) << o.text.substr(0, 3000);
  for (const auto& [file, text] : earlierResults()) {
    EXPECT_EQ(text.find("earlier run: "), std::string::npos) << file << " still holds the earlier run's result";
  }
}

// A link to an input is the input: refused as well.
TEST_F(RunFilesTest, ALinkToAnInputIsThatInput) {
  if (!tltest::haveModelsData(TL_MODELS_DATA_DIR)) GTEST_SKIP() << "no DE200 or pole file of the model tests";
  prepare("NBODIX", {{"INVARP", "${TL}/OUT/LINK.INV"}});
  fs::create_symlink(fs::absolute(root / "GEN" / "CONST."), root / "OUT" / "LINK.INV");
  const auto before = inputs();
  const tltest::RunOutcome o = run("NBODIX");
  EXPECT_EQ(o.status, 1) << o.text;
  EXPECT_NE(o.text.find("RESULT    : INVARP"), std::string::npos) << o.text;
  EXPECT_EQ(inputs(), before);
}

// A result file of one mode may be the input of another: LOWDYN's ephemeris mode does
// not read the precise orbit named for the orbit determination, so it may write it.
TEST_F(RunFilesTest, AnInputOfAnotherModeMayBeWritten) {
  if (!tltest::haveModelsData(TL_MODELS_DATA_DIR)) GTEST_SKIP() << "no DE200 or pole file of the model tests";
  prepare("LOWDYN", {{"EPHORB", "EPHEMERIS"}, {"INT_LENGTH", "0.1"}, {"EPHFILE", "${TL}/GEN/S3A.SP3"}});
  const tltest::RunOutcome o = run("LOWDYN");
  EXPECT_EQ(o.status, 0) << o.text;
  EXPECT_EQ(o.text.find("CKRUNF"), std::string::npos) << o.text;
}

// Several results on the null device: allowed, the run ends normally.
TEST_F(RunFilesTest, DevicesMayBeNamedByAnyNumberOfResults) {
  if (!tltest::haveModelsData(TL_MODELS_DATA_DIR)) GTEST_SKIP() << "no DE200 or pole file of the model tests";
  const std::vector<LossCase> cases = {
      {"NBODIX", {{"TEST", "/dev/null"}, {"PLUTO", "/dev/null"}}, {}},
      {"DIFFEQ", {{"RESULT", "/dev/null"}, {"SYSERR", "/dev/null"}}, {}},
      {"DIFFEQ", {{"RESULT", "/dev/null"}, {"SYSERR", "/dev/null"}, {"SYSOUT", "/dev/null"}}, {}},
  };
  for (const LossCase& c : cases) {
    std::string label = c.program;
    for (const auto& [k, v] : c.keys) label += " " + k + "=" + v;
    prepare(c.program, c.keys);
    const tltest::RunOutcome o = run(c.program);
    EXPECT_EQ(o.status, 0) << label << "\n" << o.text;
  }
}

// Text inputs whose lines are no records of their layout end the run at once with a
// message naming the file and the line (also an endless line: /dev/zero).
TEST_F(RunFilesTest, ALineLongerThanAnyRecordEndsTheRun) {
  if (!tltest::haveModelsData(TL_MODELS_DATA_DIR)) GTEST_SKIP() << "no DE200 or pole file of the model tests";
  struct LongCase {
    const char* program;
    const char* file;     // replaced below the root ("" : none)
    std::string content;  // its new content
    std::vector<std::pair<std::string, std::string>> keys;
    std::vector<std::string> messages;
  };
  const std::string longLine(100000, 'x');
  const std::vector<LongCase> cases = {
      {"NBODIX", "GEN/CONST.", "C 1.0\n" + longLine + "\n", {}, {"CONST.", "LINE      : 2"}},
      {"FITKEP", "GEN/ET-UT.DAT", longLine, {}, {"ET-UT.DAT", "LINE      : 1"}},
      {"DIFFEQ", "", "", {{"SYSOUT", "/dev/zero"}}, {"CKRUNF"}},
      {"FITKEP", "", "", {{"STACOO", "/dev/zero"}}, {"/dev/zero", "LINE      : 1"}},
      {"LOWDYN", "", "", {{"CONST", "/dev/zero"}}, {"/dev/zero", "LINE      : 1"}},
      {"LOWDYN", "GEN/S3A.SP3", "#cP2018 12 24\n" + std::string(5000, '\0') + "\n", {}, {"S3A.SP3", "LINE      : 2"}},
  };
  for (const LongCase& c : cases) {
    std::string label = std::string(c.program) + " " + c.file;
    prepare(c.program, c.keys);
    if (*c.file) std::ofstream(root / c.file, std::ios::binary) << c.content;
    const tltest::RunOutcome o = run(c.program);
    EXPECT_TRUE(o.ended) << label;
    if (c.messages.front() == "CKRUNF") {
      // A result on /dev/zero is a device like /dev/null: written, not refused.
      EXPECT_EQ(o.status, 0) << label << "\n" << o.text;
      continue;
    }
    EXPECT_EQ(o.status, 1) << label << "\n" << o.text;
    EXPECT_NE(o.text.find(" *** SR RDREC: RECORD TOO LONG"), std::string::npos) << label << "\n" << o.text;
    for (const std::string& m : c.messages) EXPECT_NE(o.text.find(m), std::string::npos) << label << ": " << m;
    // What the run writes does not grow with the line: it is named, not echoed.
    EXPECT_LT(o.bytes, longLine.size() / 4) << label;
  }
}

// An observation file of unreadable records: a message for each of the first ones,
// then the run ends naming the file; the message file stays small.
TEST_F(RunFilesTest, UnreadableObservationsEndAfterABoundedNumberOfMessages) {
  if (!tltest::haveModelsData(TL_MODELS_DATA_DIR)) GTEST_SKIP() << "no DE200 or pole file of the model tests";
  prepare("FITKEP", {});
  {
    std::ofstream f(root / "GEN" / "11234.MPC", std::ios::binary);
    for (int i = 0; i < 200000; ++i) f << "11234         C2012 xx 20.39239 14 10 20.73 +04 12 22.2          17.6        704\n";
  }
  const tltest::RunOutcome o = run("FITKEP");
  EXPECT_TRUE(o.ended);
  EXPECT_EQ(o.status, 1) << o.text.substr(0, 4000);
  EXPECT_NE(o.text.find(" *** SR BNGOBS: TOO MANY UNREADABLE RECORDS"), std::string::npos) << o.text.substr(0, 4000);
  EXPECT_NE(o.text.find("11234.MPC"), std::string::npos);
  EXPECT_LT(o.bytes, 200000u);
}

}  // namespace

namespace {

// A text input cut inside its last record (no line end after it, its last field short)
// ends the run with status 1, a message naming the file and its keyword, and the
// earlier results as they were; a last record that is whole without a line end is read.
TEST_F(RunFilesTest, AnInputCutInsideItsLastRecordEndsTheRun) {
  if (!tltest::haveModelsData(TL_MODELS_DATA_DIR)) GTEST_SKIP() << "no DE200 or pole file of the model tests";
  struct CutCase {
    const char* input;  // below INP
    const char* file;   // below the root
    std::size_t drop;   // characters cut from the end of the file
    std::vector<std::string> messages;  // none: the run ends normally
  };
  const std::vector<CutCase> cases = {
      // The station code of the last observation lost (it would be skipped as unknown).
      {"FITKEP.INP", "GEN/11234.MPC", 3, {" *** SR RDMPC: THE OBSERVATION FILE ENDS INSIDE A RECORD", "KEYWORD   : OBSFIL"}},
      // The declination of the last satellite observation lost its last digits.
      {"FITKEP.INP_SA", "GEN/SATOBS.DAT", 4, {" *** SR BNGOBS: THE OBSERVATION FILE ENDS INSIDE A RECORD", "KEYWORD   : OBSFIL"}},
      // The sine of the last observatory cut to "0." (a zero, silently).
      {"FITKEP.INP", "GEN/FITKEP.STA", 24, {"*** SR BEOSTA: THE STACOO FILE ENDS INSIDE A RECORD", "KEYWORD   : STACOO"}},
      // Only the line end missing: whole records.
      {"FITKEP.INP", "GEN/11234.MPC", 1, {}},
      {"FITKEP.INP_SA", "GEN/SATOBS.DAT", 1, {}},
      // The observatory's name cut: its numbers are whole.
      {"FITKEP.INP", "GEN/FITKEP.STA", 6, {}},
  };
  for (const CutCase& c : cases) {
    const std::string label = std::string(c.input) + " " + c.file + " less " + std::to_string(c.drop);
    prepare("FITKEP", {});
    const std::string whole = tltest::readHead(root / c.file);
    ASSERT_GT(whole.size(), c.drop);
    ASSERT_EQ(whole.back(), '\n');
    const std::string cut = whole.substr(0, whole.size() - c.drop);
    std::ofstream(root / c.file, std::ios::binary) << cut;
    std::ofstream(root / "OUT" / "FITKEP.RES", std::ios::binary) << "earlier residuals\n";
    std::ofstream(root / "OUT" / "FITKEPSA.RES", std::ios::binary) << "earlier residuals\n";
    const auto before = earlierResults();
    tltest::RunLimits limits;
    limits.wallSeconds = kWatchdog;
    limits.inputFile = std::string("INP/") + c.input;
    const tltest::RunOutcome o = tltest::runProgram(root, "FITKEP", limits);
    EXPECT_TRUE(o.ended) << label;
    EXPECT_EQ(tltest::readHead(root / c.file), cut) << label;
    if (c.messages.empty()) {
      EXPECT_EQ(o.status, 0) << label << "\n" << o.text.substr(0, 3000);
      EXPECT_EQ(o.text.find("ENDS INSIDE A RECORD"), std::string::npos) << label;
      continue;
    }
    EXPECT_EQ(o.status, 1) << label << "\n" << o.text.substr(0, 3000);
    for (const std::string& m : c.messages) EXPECT_NE(o.text.find(m), std::string::npos) << label << ": " << m;
    EXPECT_NE(o.text.find(fs::path(c.file).filename().string()), std::string::npos) << label;
    EXPECT_EQ(earlierResults(), before) << label;
  }
}

}  // namespace

namespace {

// An eccentricity file of one station that none of the example's observations uses.
const char* const kEccentricities =
    "STATION ECCENTRICITIES FOR THE FILE TESTS\n"
    "--------------------------------------------------------------------------------\n"
    "LOCAL GEODETIC DATUM: WGS - 84             CENTER:L\n"
    "\n"
    "NUM  STATION NAME      CENTER NAME            DX         DY         DZ\n"
    "\n"
    "  1  NOWHERE 1         NOWHERE              1.0000     2.0000     3.0000\n";

}  // namespace

// Results through links to files that are not there yet are the files the links will
// make (however many links deep); a result whose links lead into a missing folder, or
// into /proc or /sys, cannot be written; the eccentricity file of FITKEP's satellite
// mode is an input of either mode.  Each case ends with status 1 before anything is
// computed, naming both keywords or the reason, and leaves every input and every
// result of an earlier run byte for byte.
TEST_F(RunFilesTest, LinksToFilesNotYetThereAndFoldersThatTakeNoFile) {
  if (!tltest::haveModelsData(TL_MODELS_DATA_DIR)) GTEST_SKIP() << "no DE200 or pole file of the model tests";
  struct Case {
    const char* program;
    const char* inputFile;  // below INP
    std::vector<std::pair<std::string, std::string>> keys;
    std::vector<std::pair<std::string, std::string>> links;  // below the root: link, target as written
    std::vector<std::string> messages;
  };
  const std::vector<Case> cases = {
      {"FITKEP", "FITKEP.INP", {{"RESIDU", "${TL}/OUT/NEW.RES"}, {"ELEFIL", "${TL}/OUT/DANG"}}, {{"OUT/DANG", "NEW.RES"}},
       {"TWO RESULTS NAME ONE FILE", "RESULT    : RESIDU", "RESULT    : ELEFIL"}},
      {"NBODIX", "NBODIX.INP", {{"INVARP", "${TL}/OUT/NEW.INV"}, {"HISTOG", "${TL}/OUT/DANG"}}, {{"OUT/DANG", "NEW.INV"}},
       {"TWO RESULTS NAME ONE FILE", "RESULT    : INVARP", "RESULT    : HISTOG"}},
      // Two links deep, one of them absolute.
      {"NBODIX", "NBODIX.INP", {{"EARTH", "${TL}/OUT/NEW.E"}, {"MARS", "${TL}/OUT/DANG2"}},
       {{"OUT/DANG", "NEW.E"}, {"OUT/DANG2", "@OUT/DANG"}},
       {"TWO RESULTS NAME ONE FILE", "RESULT    : EARTH", "RESULT    : MARS"}},
      {"LOWDYN", "LOWDYN.INP", {{"RESIDU", "${TL}/OUT/NEW.RES"}, {"RESPPD", "${TL}/OUT/DANG"}}, {{"OUT/DANG", "NEW.RES"}},
       {"TWO RESULTS NAME ONE FILE", "RESULT    : RESIDU", "RESULT    : RESPPD"}},
      // A link through a folder that does not exist, its ".." after it.
      {"LOWDYN", "LOWDYN.INP", {{"EPHORB", "EPHEMERIS"}, {"TABPOS", "${TL}/OUT/DANG"}}, {{"OUT/DANG", "../GEN/X/../NEW"}},
       {"A RESULT FILE CANNOT BE WRITTEN", "RESULT    : TABPOS", "REASON    : No such file or directory"}},
      // A link into a folder that does not exist.
      {"LOWDYN", "LOWDYN.INP", {{"RESIDU", "${TL}/OUT/DANGM"}}, {{"OUT/DANGM", "../NOPE/X.RES"}},
       {"A RESULT FILE CANNOT BE WRITTEN", "RESULT    : RESIDU", "REASON    : No such file or directory"}},
      {"NBODIX", "NBODIX.INP", {{"INVARP", "${TL}/OUT/DANGM"}}, {{"OUT/DANGM", "../NOPE/X.INV"}},
       {"A RESULT FILE CANNOT BE WRITTEN", "RESULT    : INVARP", "REASON    : No such file or directory"}},
      // The system's own state is no place for a result, whatever the rights.
      {"LOWDYN", "LOWDYN.INP", {{"RESIDU", "/proc/X.RES"}}, {},
       {"A RESULT FILE CANNOT BE WRITTEN", "RESULT    : RESIDU", "/proc/X.RES"}},
      {"NBODIX", "NBODIX.INP", {{"INVARP", "${TL}/OUT/PROC"}}, {{"OUT/PROC", "/sys/X.INV"}},
       {"A RESULT FILE CANNOT BE WRITTEN", "RESULT    : INVARP"}},
      // The eccentricities are read in the satellite mode and protected in both.
      {"FITKEP", "FITKEP.INP_SA", {{"ECCENT", "${TL}/GEN/FK.ECC"}, {"RESIDU", "${TL}/GEN/FK.ECC"}}, {},
       {"A RESULT FILE IS A FILE THAT THE RUN READS", "RESULT    : RESIDU", "INPUT     : ECCENT"}},
      {"FITKEP", "FITKEP.INP_SA", {{"ECCENT", "${TL}/GEN/FK.ECC"}, {"SYSOUT", "${TL}/GEN/FK.ECC"}}, {},
       {"A RESULT FILE IS A FILE THAT THE RUN READS", "RESULT    : SYSOUT", "INPUT     : ECCENT"}},
      {"FITKEP", "FITKEP.INP", {{"ECCENT", "${TL}/GEN/FK.ECC"}, {"ELEFIL", "${TL}/OUT/ECC"}}, {{"OUT/ECC", "../GEN/FK.ECC"}},
       {"A RESULT FILE IS A FILE THAT THE RUN READS", "RESULT    : ELEFIL", "INPUT     : ECCENT"}},
  };
  for (const Case& c : cases) {
    std::string label = std::string(c.program) + " " + c.inputFile;
    for (const auto& [k, v] : c.keys) label += " " + k + "=" + v;
    prepare(c.program, {});
    std::ofstream(root / "GEN" / "FK.ECC", std::ios::binary) << kEccentricities;
    for (const auto& [k, v] : c.keys) setLine(c.inputFile, k, v);
    for (const auto& [link, target] : c.links) {
      if (target.empty()) continue;
      fs::create_symlink(target[0] == '@' ? (root / target.substr(1)).string() : target, root / link);
    }
    const std::string text = tltest::readHead(root / "INP" / c.inputFile);
    const std::regex named("\\$\\{TL\\}/OUT/([A-Za-z0-9_.]+)\"");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), named); it != std::sregex_iterator(); ++it) {
      // (The files a case names as not there yet, NEW.*, stay absent.)
      const fs::path p = root / "OUT" / (*it)[1].str();
      std::error_code ec;
      if (!fs::is_symlink(p, ec) && (*it)[1].str().rfind("NEW.", 0) != 0)
        std::ofstream(p, std::ios::binary) << "earlier run: " << (*it)[1].str() << "\n";
    }
    std::vector<std::string> messages = c.messages;
    messages.push_back("CKRUNF");
    runRefused(c.program, c.inputFile, messages, label);
    EXPECT_FALSE(fs::exists(root / "NOPE")) << label;
    for (const char* made : {"OUT/NEW.RES", "OUT/NEW.INV", "OUT/NEW.E", "GEN/NEW"})
      EXPECT_FALSE(fs::exists(root / made)) << label << ": " << made << " was made";
  }
}

// The eccentricity file of the satellite mode is read through its row of FITKEP's
// file table: a run with ECCENT set ends normally (a file opened through a keyword
// without an active row would end it with an internal error).
TEST_F(RunFilesTest, EveryFileIsReadThroughItsRow) {
  if (!tltest::haveModelsData(TL_MODELS_DATA_DIR)) GTEST_SKIP() << "no DE200 or pole file of the model tests";
  prepare("FITKEP", {});
  std::ofstream(root / "GEN" / "FK.ECC", std::ios::binary) << kEccentricities;
  setLine("FITKEP.INP_SA", "ECCENT", "${TL}/GEN/FK.ECC");
  tltest::RunLimits limits;
  limits.wallSeconds = kWatchdog;
  limits.inputFile = "INP/FITKEP.INP_SA";
  const tltest::RunOutcome o = tltest::runProgram(root, "FITKEP", limits);
  EXPECT_EQ(o.status, 0) << o.text.substr(0, 3000);
  EXPECT_EQ(o.text.find("INTERNAL ERROR"), std::string::npos) << o.text.substr(0, 3000);
  EXPECT_EQ(tltest::readHead(root / "GEN" / "FK.ECC"), kEccentricities);
}

// The satellite example (INP/FITKEP.INP_SA on GEN/SATOBS.DAT, which tools/fitkep_satobs.py
// makes with light time from a = 26560 km, e = 0.01, i = 55, node 120, perigee 30 degrees,
// perigee passage at UTC MJD 58000.70) fits each element of that orbit within 3 sigmas.
TEST_F(RunFilesTest, SatelliteExampleFitsItsGeneratingElements) {
  if (!tltest::haveModelsData(TL_MODELS_DATA_DIR)) GTEST_SKIP() << "no DE200 or pole file of the model tests";
  prepare("FITKEP", {});
  tltest::RunLimits limits;
  limits.wallSeconds = kWatchdog;
  limits.inputFile = "INP/FITKEP.INP_SA";
  const tltest::RunOutcome o = tltest::runProgram(root, "FITKEP", limits);
  ASSERT_EQ(o.status, 0) << o.text.substr(0, 3000);
  const std::string ele = tltest::readHead(root / "OUT" / "FITKEPSA.ELE");
  // The value and sigma of the line LABEL.
  auto row = [&](const char* label, double& value, double& sigma) {
    const std::size_t at = ele.find(label);
    if (at == std::string::npos) return false;
    const char* p = ele.c_str() + at + std::string(label).size();
    value = std::strtod(p, nullptr);
    const std::size_t pm = ele.find("+/-", at);
    sigma = pm == std::string::npos ? 0.0 : std::strtod(ele.c_str() + pm + 3, nullptr);
    return true;
  };
  double epoch = 0, unused = 0;
  ASSERT_TRUE(row(" REFERENCE EPOCH (MJD):", epoch, unused)) << ele;
  const struct {
    const char* label;
    double truth;
  } elements[] = {{" A    =", 26560000.0}, {" E    =", 0.01}, {" I    =", 55.0}, {" NODE =", 120.0},
                  {" PER  =", 30.0}, {" TPER =", (58000.70 - epoch) * 86400.0}};
  for (const auto& e : elements) {
    double value = 0, sigma = 0;
    ASSERT_TRUE(row(e.label, value, sigma)) << e.label << "\n" << ele;
    std::printf("FITKEP.INP_SA%s %.7f +- %.7f, %.2f sigma from the orbit that made GEN/SATOBS.DAT\n", e.label, value,
                sigma, (value - e.truth) / sigma);
    EXPECT_LT(std::fabs(value - e.truth), 3.0 * sigma) << e.label;
    if (std::string(e.label) == " A    =")
      EXPECT_TRUE(tltest::pageQuotes("README.md", tltest::quote("gives both programs a = %.0f ± %.0f m", value, sigma)));
  }
}
