// The NBODIX executable under faults while writing: a full device, a file-size limit,
// a second run on the same files.
#include <fcntl.h>
#include <sys/stat.h>

#include "childrun.h"
#include "nbodixfixture.h"
#include "testdata.h"

namespace {

class NbodixFaults : public nbxtest::NbodixTest {
 protected:
  void SetUp() override {
    NbodixTest::SetUp();
    if (nbxtest::de200File().empty()) GTEST_SKIP() << "DE200 file not made";
    ASSERT_TRUE(std::filesystem::exists(exe()));
  }
  static std::string exe() { return tltest::binDir() + "/NBODIX"; }
  // Starts NBODIX on the input file INP; its console in DIR/<TAG>.stdout and .stderr.
  pid_t start(const std::string& inp, const std::string& tag, long fileSizeLimit = 0) {
    return tltest::startChild({exe(), inp}, dir.string(), path(tag + ".stdout"), path(tag + ".stderr"),
                              fileSizeLimit);
  }
  int runExe(const std::string& tag, long fileSizeLimit = 0) {
    const pid_t pid = start(path("NBODIX.INP"), tag, fileSizeLimit);
    return pid < 0 ? -1 : tltest::waitChild(pid);
  }
  // The result files of a run: the element files of the three bodies and the summaries.
  std::map<std::string, std::string> results() const {
    std::map<std::string, std::string> r;
    for (const char* f : {"JUPITR.ELE", "SATURN.ELE", "TEST.ELE", "INVARP", "PLANET", "VAREQN", "HISTOG"})
      r[f] = contents(path(f));
    return r;
  }
};

// A failed write ends the run with status 1 and names the file and the reason: in the
// program output, or on the standard error stream when the program output itself fails.
TEST_F(NbodixFaults, FailedWritesEndTheRun) {
  struct Row {
    const char* what;
    std::string keyword, value;  // the option changed ("" none)
    long limit;                  // file-size limit of the run in bytes, 0 none
    std::string file;            // the file the report names ("" any)
    std::string reason;
    bool onStderr;
    std::vector<std::string> emptied;  // earlier results that must be gone
  };
  const Row rows[] = {
      {"program output on /dev/full", "SYSOUT", "/dev/full", 0, "/dev/full", "DISK FULL", true, {}},
      {"element file on /dev/full", "SATURN", "/dev/full", 0, "/dev/full", "DISK FULL", false,
       {"JUPITR.ELE", "TEST.ELE"}},
      {"earlier results past the file-size limit", "", "", 64 * 1024, "", "FILE TOO LARGE", false,
       {"JUPITR.ELE", "SATURN.ELE", "TEST.ELE", "PLANET"}},
  };
  const std::string earlier(100000, 'o');
  for (const Row& r : rows) {
    auto k = keys();
    k["INT_LENGTH"] = "20.0";
    if (!r.keyword.empty()) k[r.keyword] = r.value;
    for (const auto& [name, text] : results()) tltest::writeFile(dir, name, earlier);
    tltest::writeFile(dir, "NBODIX.OUT", "");
    input(k);
    EXPECT_EQ(1, runExe("run", r.limit)) << r.what;
    const std::string where = r.onStderr ? contents(path("run.stderr")) : output();
    const std::string head = "\n *** SR WRTERR: WRITE FAILED\n                FILE NAME : " + r.file;
    EXPECT_NE(std::string::npos, where.find(head)) << r.what << "\n" << where;
    // The keyword that named the file.
    if (!r.keyword.empty())
      EXPECT_NE(std::string::npos, where.find(head + "\n                KEYWORD   : " + r.keyword + "\n"))
          << r.what << "\n" << where;
    EXPECT_NE(std::string::npos, where.find("                REASON    : " + r.reason + "\n")) << r.what << "\n"
                                                                                           << where;
    // No earlier result survives beside the new program output.
    // A device named as a result is written, never deleted and made anew.
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/full")) << r.what;
    for (const std::string& name : r.emptied)
      EXPECT_EQ(std::string::npos, contents(path(name)).find("oooo")) << r.what << " " << name;
  }
}

// Two runs on the same files: the second is refused at once with the file named and
// writes nothing; the first ends normally with the same results as a run alone.
TEST_F(NbodixFaults, SecondRunOnTheSameFilesIsRefused) {
  auto k = keys();
  k["INT_LENGTH"] = "2.0";
  input(k);
  ASSERT_EQ(0, runExe("alone")) << output();
  const auto alone = results();

  // The first run reads its constants from a pipe and so waits, holding its files,
  // until the second run has been tried.
  const std::string constants = contents(path("CONST."));
  ASSERT_EQ(0, ::mkfifo(path("CONST.PIPE").c_str(), 0600));
  k["CONST"] = "${D}/CONST.PIPE";
  input(k);
  std::filesystem::copy_file(path("NBODIX.INP"), path("FIRST.INP"));
  k["CONST"] = "${D}/CONST.";
  input(k);
  const pid_t first = start(path("FIRST.INP"), "first");
  ASSERT_GT(first, 0);
  int pipe = -1;
  while (pipe < 0) {  // open succeeds once the first run reads the pipe
    pipe = ::open(path("CONST.PIPE").c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    int status = 0;
    if (pipe < 0) {
      ASSERT_EQ(0, ::waitpid(first, &status, WNOHANG)) << "first run ended early";
    }
  }
  const std::string programOutput = output();

  EXPECT_EQ(1, runExe("second"));
  const std::string refusal = contents(path("second.stdout"));
  EXPECT_NE(std::string::npos, refusal.find(" *** SR OPNERR: OPEN FAILED\n"
                                            "                FILE NAME : " + path("NBODIX.OUT") + "\n"))
      << refusal;
  EXPECT_NE(std::string::npos, refusal.find("                REASON    : FILE IN USE BY ANOTHER RUN\n")) << refusal;
  EXPECT_EQ(programOutput, output());  // the first run's program output is untouched

  ::fcntl(pipe, F_SETFL, 0);
  ASSERT_EQ(static_cast<ssize_t>(constants.size()), ::write(pipe, constants.data(), constants.size()));
  ::close(pipe);
  EXPECT_EQ(0, tltest::waitChild(first)) << output();
  EXPECT_EQ(alone, results());
  EXPECT_EQ(std::string::npos, output().find(" *** ")) << output();
}

// A run killed at its last writes (the histograms, written after every other result)
// is told apart by its program output, which lacks the summary a complete run ends with.
TEST_F(NbodixFaults, RunKilledAtItsLastWritesHasNoSummary) {
  auto k = keys();
  k["INT_LENGTH"] = "0.1";
  input(k);
  const std::string summary = "\n FCT CALLS    ";
  ASSERT_EQ(runExe("whole"), 0) << output();
  const std::string whole = output();
  ASSERT_NE(whole.find(summary), std::string::npos) << whole;
  // The summary comes after the last result record: the histograms are complete.
  EXPECT_EQ(lines(contents(path("HISTOG"))).size(), 360u);
  ASSERT_EQ(::setenv("TL_KILL_AT_WRITE", "HISTOG:300", 1), 0);
  const int status = runExe("killed");
  ::unsetenv("TL_KILL_AT_WRITE");
  EXPECT_EQ(status, -1);
  EXPECT_EQ(lines(contents(path("HISTOG"))).size(), 299u);
  const std::string killed = output();
  EXPECT_EQ(killed.find(summary), std::string::npos) << killed;
  EXPECT_EQ(killed.find(" TOTAL ENERGY OF SYSTEM"), std::string::npos) << killed;
  EXPECT_EQ(killed.find(" SIDEREAL AND SYNODIC REVOLUTION PERIODS"), std::string::npos) << killed;
}

}  // namespace
