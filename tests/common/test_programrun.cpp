// The program-run helpers stop what they start: a run past its watchdog is killed with
// the processes it started, a run past its CPU time ends, a file cannot grow past the
// file-size limit, and the bytes a run wrote are counted.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "programrun.h"
#include "scratch.h"

namespace {

namespace fs = std::filesystem;

class ProgramRun : public ::testing::Test {
 protected:
  fs::path dir, bin, root;
  void SetUp() override {
    dir = tltest::makeTestDir("tl_programrun_");
    bin = dir / "bin";
    root = dir / "root";
    fs::create_directories(bin);
    fs::create_directories(root / "OUT");
    fs::create_directories(root / "INP");
  }
  void TearDown() override { tltest::removeTestDir(dir); }
  // A "program" named NAME: a shell script with BODY.
  void script(const std::string& name, const std::string& body) {
    const fs::path p = bin / name;
    std::ofstream(p) << "#!/bin/sh\n" << body << "\n";
    fs::permissions(p, fs::perms::owner_all);
  }
  static bool alive(pid_t pid) {
    for (int i = 0; i < 200; ++i) {  // a killed orphan is reaped by init shortly after
      if (::kill(pid, 0) != 0) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
  }
  tltest::RunOutcome run(const std::string& name, const tltest::RunLimits& limits) {
    tltest::RunningProgram r = tltest::startProgram(root, name, limits, bin.string());
    tltest::RunOutcome o;
    EXPECT_TRUE(tltest::pollProgram(r, o, true));
    return o;
  }
};

TEST_F(ProgramRun, WatchdogKillsTheRunAndWhatItStarted) {
  script("HANG", "sleep 1000 &\necho $! > OUT/child.pid\nexec sleep 1000");
  tltest::RunLimits limits;
  limits.wallSeconds = 1.0;
  const tltest::RunOutcome o = run("HANG", limits);
  EXPECT_FALSE(o.ended);
  EXPECT_EQ(-1, o.status);
  EXPECT_EQ(SIGKILL, o.signal);
  EXPECT_GE(o.wall, 1.0);
  const pid_t child = std::stoi(tltest::readFile((root / "OUT" / "child.pid").string()));
  EXPECT_FALSE(alive(child)) << "the program's own child outlived the watchdog";
}

TEST_F(ProgramRun, CpuLimitEndsALoop) {
  script("LOOP", "while :; do :; done");
  tltest::RunLimits limits;
  limits.cpuSeconds = 1.0;
  limits.wallSeconds = 60.0;
  const tltest::RunOutcome o = run("LOOP", limits);
  EXPECT_TRUE(o.ended);
  EXPECT_EQ(SIGXCPU, o.signal);
  EXPECT_GE(o.cpu, 0.9);
  EXPECT_LT(o.wall, 30.0);
}

TEST_F(ProgramRun, FilesStopAtTheSizeLimitAndTheBytesAreCounted) {
  script("FLOOD", "echo console text\nhead -c 3000000 /dev/zero > OUT/big\necho status $? >&2\nexit 3");
  tltest::RunLimits limits;
  limits.fileBytes = 1u << 20;
  const tltest::RunOutcome o = run("FLOOD", limits);
  EXPECT_TRUE(o.ended);
  EXPECT_EQ(3, o.status);
  EXPECT_EQ(std::uintmax_t{1u << 20}, fs::file_size(root / "OUT" / "big"));
  EXPECT_GE(o.bytes, std::uintmax_t{1u << 20});
  EXPECT_LT(o.bytes, std::uintmax_t{(1u << 20) + 4096});
  EXPECT_NE(std::string::npos, o.console.find("console text"));
  EXPECT_NE(std::string::npos, o.console.find("status 1"));  // the write failed, no signal
}

// Standard input is the null device, or the answer file named, read to its end.
TEST_F(ProgramRun, StandardInputIsTheAnswerFile) {
  script("ECHO", "while read line; do echo \"got $line\"; done; echo end");
  tltest::RunLimits limits;
  tltest::RunOutcome o = run("ECHO", limits);
  EXPECT_EQ(0, o.status);
  EXPECT_EQ("end\n", o.console);
  std::ofstream(root / "answers.txt") << "1 30\ny\n";
  limits.input = "answers.txt";
  o = run("ECHO", limits);
  EXPECT_EQ(0, o.status);
  EXPECT_EQ("got 1 30\ngot y\nend\n", o.console);
}

TEST_F(ProgramRun, SetKeywordChangesOneValue) {
  std::ofstream(root / "INP" / "P.INP") << "A 1  \"1\"\n  ## widget = spinbox\nAB 1  \"2\"\n";
  EXPECT_TRUE(tltest::setKeyword(root, "P", "AB", "-5"));
  EXPECT_FALSE(tltest::setKeyword(root, "P", "B", "1"));
  EXPECT_EQ("A 1  \"1\"\n  ## widget = spinbox\nAB 1  \"-5\"\n", tltest::readFile((root / "INP" / "P.INP").string()));
  // A file keyword naming no file gets its name; a line of two values is left alone.
  std::ofstream(root / "INP" / "P.INP") << "F 0\nF2 0\nG 2\n  \"x\"\n  \"y\"\n";
  EXPECT_TRUE(tltest::setKeyword(root, "P", "F", "OUT/F.TXT"));
  EXPECT_FALSE(tltest::setKeyword(root, "P", "G", "z"));
  EXPECT_EQ("F 1  \"OUT/F.TXT\"\nF2 0\nG 2\n  \"x\"\n  \"y\"\n", tltest::readFile((root / "INP" / "P.INP").string()));
}

}  // namespace

// A copy of a root as the repository holds it: what the folders' .gitignore files name (the
// results an example run leaves in OUT, the data files it makes in GEN, backups and locks)
// stays behind; every committed file arrives byte for byte, also a name that only a
// negated pattern takes back.
TEST_F(ProgramRun, CopyAsCommittedLeavesOutWhatTheIgnoreFilesName) {
  const fs::path from = dir / "example";
  auto put = [&](const std::string& name, const std::string& text) {
    fs::create_directories((from / name).parent_path());
    std::ofstream(from / name, std::ios::binary) << text;
  };
  put("OUT/.gitignore", "*\n!.gitignore\n");
  put("OUT/FITKEP.RES", "result of an earlier run\n");
  put("OUT/OLD/NBODIX.INV", "a folder of results\n");
  put("GEN/.gitignore", "# made by the tools\nDE200.EPH\nPOLE.DAT\n");
  put("GEN/DE200.EPH", "ephemeris");
  put("GEN/11234.MPC", "observations\n");
  put("GEN/SUB/POLE.DAT", "a pattern without '/' holds at any depth");
  put("INP/.gitignore", "*.bck\n*_lk\n/LOCAL/\n");
  put("INP/FITKEP.INP", "OBSFIL 1  \"x\"\n");
  put("INP/FITKEP.bck", "backup");
  put("INP/FITKEP.J_lk", "123\n");
  put("INP/LOCAL/x", "a folder anchored to INP");
  put("INP/SUB/LOCAL/y", "not anchored here: kept");
  const fs::path to = dir / "copy";
  ASSERT_EQ(tltest::copyCheckedIn(from, to), "");
  std::vector<std::string> got;
  for (auto it = fs::recursive_directory_iterator(to); it != fs::recursive_directory_iterator(); ++it)
    if (it->is_regular_file()) got.push_back(it->path().lexically_relative(to).generic_string());
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (std::vector<std::string>{"GEN/.gitignore", "GEN/11234.MPC", "INP/.gitignore", "INP/FITKEP.INP",
                                           "INP/SUB/LOCAL/y", "OUT/.gitignore"}));
  EXPECT_EQ(tltest::readFile((to / "INP/FITKEP.INP").string()), "OBSFIL 1  \"x\"\n");
  // The example root itself: no results and no generated data files, the input files all there.
  const fs::path example = dir / "root-copy";
  ASSERT_EQ(tltest::copyExampleRootAsCommitted(example), "");
  EXPECT_TRUE(fs::exists(example / "INP" / "FITKEP.INP_SA"));
  EXPECT_TRUE(fs::exists(example / "OUT" / ".gitignore"));
  for (const char* f : {"OUT/FITKEP.RES", "GEN/DE200.EPH", "GEN/POLE.DAT"}) EXPECT_FALSE(fs::exists(example / f)) << f;
}
