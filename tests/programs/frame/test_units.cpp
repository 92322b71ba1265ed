// Failed writes of the file units and the claims of result files.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "files.h"
#include "framefixture.h"
#include "platform.h"
#include "unitnr.h"
#include "units.h"

using namespace tl;

namespace {

// What a run in a child process left: its exit status, its console and its standard error.
struct Outcome {
  int status = -1;
  std::string console;
  std::string errors;
};

}  // namespace

class UnitFaults : public FrameTest {
 protected:
  // Runs BODY as a program in a child process. FILESIZELIMIT > 0: RLIMIT_FSIZE in bytes;
  // STDOUTFULL: the process's standard output is /dev/full and the console is the real one.
  Outcome runInChild(const std::function<void()>& body, long fileSizeLimit, bool stdoutFull) {
    const std::string consoleFile = (dir / "console.txt").string();
    const std::string errorFile = (dir / "stderr.txt").string();
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
      const int err = ::open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (err < 0 || ::dup2(err, 2) < 0) std::_Exit(126);
      if (stdoutFull) {
        const int full = ::open("/dev/full", O_WRONLY);
        if (full < 0 || ::dup2(full, 1) < 0) std::_Exit(126);
        FileUnits::instance().setConsole(&keyboard, nullptr);
      }
      if (fileSizeLimit > 0) {
        const rlimit limit{static_cast<rlim_t>(fileSizeLimit), static_cast<rlim_t>(fileSizeLimit)};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) std::_Exit(126);
      }
      const int status = run(body);
      std::ofstream(consoleFile) << out();
      std::_Exit(status);
    }
    int ws = 0;
    EXPECT_EQ(pid, ::waitpid(pid, &ws, 0));
    Outcome o;
    o.status = WIFEXITED(ws) ? WEXITSTATUS(ws) : -1;  // -1: ended by a signal (SIGXFSZ)
    o.console = contents(consoleFile);
    o.errors = contents(errorFile);
    return o;
  }
};

// Every failed write ends the run with status 1 and a report that names the file, the
// unit and the reason, on the message unit or, when that is the failing file or the
// console, on the standard error stream.  An earlier, longer result does not survive.
TEST_F(UnitFaults, FailedWritesEndTheRunWithAReport) {
  input("X 1 \"x\"\n");
  const std::string result = (dir / "result.txt").string();
  const std::string earlier(16384, 'o');
  struct Row {
    const char* what;
    std::function<void()> body;  // opens unit 20 (name in FILE) and writes
    std::string file;
    long limit;                  // RLIMIT_FSIZE, 0 = none
    bool stdoutFull;
    bool onStderr;               // the report goes to the standard error stream
    std::string reason;
  };
  auto lines = [](int unit) {
    for (int i = 0; i < 400; ++i) writeLine(unit, std::string(79, 'n'));
  };
  int ios = 0;
  const Row rows[] = {
      {"line on /dev/full",
       [&] {
         OPNFIL(20, "/dev/full", "UNKNOWN", "FORMATTED", "", "", ios);
         writeLine(20, "lost");
         EXITRC(0);
       },
       "/dev/full", 0, false, false, "DISK FULL"},
      {"record on /dev/full",
       [&] {
         OPNFIL(20, "/dev/full", "UNKNOWN", "UNFORMATTED", "", "", ios);
         const double x = 1.0;
         FileUnits::instance().writeRecord(20, &x, sizeof x);
         EXITRC(0);
       },
       "/dev/full", 0, false, false, "DISK FULL"},
      {"earlier result past the file-size limit",
       [&] {
         OPNFIL(20, result, "UNKNOWN", "FORMATTED", "", "", ios);
         lines(20);
         EXITRC(0);
       },
       result, 8192, false, false, "FILE TOO LARGE"},
      {"file opened for reading only",
       [&] {
         OPNFIL(20, result, "OLD", "FORMATTED", "READONLY", "", ios);
         writeLine(20, "lost");
         EXITRC(0);
       },
       result, 0, false, false, "FILE OPENED FOR READING ONLY"},
      {"the message file itself",
       [&] {
         OPNFIL(20, "/dev/full", "UNKNOWN", "FORMATTED", "", "", ios);
         UNITNR.LUERR = 20;
         writeLine(20, "lost");
         EXITRC(0);
       },
       "/dev/full", 0, false, true, "DISK FULL"},
  };
  for (const Row& r : rows) {
    file("result.txt", earlier);
    const Outcome o = runInChild(r.body, r.limit, r.stdoutFull);
    EXPECT_EQ(1, o.status) << r.what;
    const std::string report = "\n *** SR WRTERR: WRITE FAILED\n"
                               "                FILE NAME : " + r.file + "\n"
                               "                FILE UNIT : " + (r.stdoutFull ? "     6" : "    20") + "\n"
                               "                REASON    : " + r.reason + "\n\n";
    EXPECT_EQ(r.onStderr ? report : "", o.errors) << r.what;
    if (!r.stdoutFull) {
      EXPECT_EQ(r.onStderr ? "" : report, o.console) << r.what;
    }
    if (r.limit > 0) {
      EXPECT_LE(std::filesystem::file_size(result), static_cast<std::uintmax_t>(r.limit)) << r.what;
      EXPECT_EQ(std::string::npos, contents(result).find('o')) << r.what;
    } else {
      EXPECT_EQ(earlier, contents(result)) << r.what;
    }
  }
}

// The console is no result file: a console that cannot be written is noted once on the
// message unit (here the console itself, so on the standard error stream), later console
// writes are dropped and the run ends as it would have.  Where the console holds a
// dialogue (essential) the failed write ends the run like any other.  (A full console
// once ended every run with status 1.)
TEST_F(UnitFaults, AFullConsoleIsNotedUnlessItHoldsTheDialogue) {
  input("X 1 \"x\"\n");
  const std::string result = (dir / "result.txt").string();
  int ios = 0;
  for (const bool essential : {false, true}) {
    const Outcome o = runInChild(
        [&] {
          FileUnits::instance().setConsoleEssential(essential);
          OPNFIL(20, result, "UNKNOWN", "FORMATTED", "", "", ios);
          writeLine(6, "lost");
          writeLine(6, "lost again");
          writeLine(20, "complete");
          EXITRC(0);
        },
        0, true);
    const std::string head = essential ? " *** SR WRTERR: WRITE FAILED\n" : " ### SR WRTERR: WRITE FAILED\n";
    const std::string tail = essential ? "" : "                THE CONSOLE OUTPUT IS LOST; THE RUN GOES ON\n";
    EXPECT_EQ(essential ? 1 : 0, o.status) << essential;
    EXPECT_EQ("\n" + head +
                  "                FILE NAME : STANDARD OUTPUT\n"
                  "                FILE UNIT :      6\n"
                  "                REASON    : DISK FULL\n" +
                  tail + "\n",
              o.errors)
        << essential;
    EXPECT_EQ(essential ? "" : "complete\n", contents(result)) << essential;
  }
}

// A result file is emptied when it is opened and claimed by the run until the run ends;
// a file that another run has claimed is refused with the file named, and left as it is.
TEST_F(UnitFaults, ResultFilesAreEmptiedAndClaimedForTheRun) {
  input("X 1 \"x\"\n");
  const std::string result = file("result.txt", "earlier result\n");
  int ios = -1;
  ASSERT_EQ(0, run([&] {
    OPNFIL(20, result, "UNKNOWN", "FORMATTED", "", "", ios);
    EXPECT_EQ(0, ios);
    EXPECT_EQ("", contents(result));  // emptied before anything is written
    writeLine(20, "new");
    closeUnit(20);
    EXPECT_TRUE(platform::writeLockHeld(result));  // still claimed after its unit is closed
    OPNFIL(21, result, "UNKNOWN", "FORMATTED", "", "", ios);  // this run's own claim
    EXPECT_EQ(0, ios);
    writeLine(21, "newer");
    // Devices are neither claimed nor emptied.
    OPNFIL(22, "/dev/null", "UNKNOWN", "FORMATTED", "", "", ios);
    EXPECT_EQ(0, ios);
    writeLine(22, "gone");
  }));
  EXPECT_FALSE(platform::writeLockHeld(result));
  EXPECT_EQ("newer\n", contents(result));
  EXPECT_EQ("", out());

  // Another run holds the file.
  int fd = -1, err = 0;
  platform::FileId id;
  ASSERT_EQ(platform::WriteClaim::Taken, platform::claimForWriting(result, fd, id, err));
  EXPECT_EQ(1, run([&] {
    OPNFIL(20, result, "UNKNOWN", "FORMATTED", "", "", ios);
    EXPECT_EQ(IOS_LOCKED, ios);
    OPNERR(UNITNR.LUERR, 20, ios, result, "PGM");
    writeLine(20, "lost");
  }));
  platform::releaseWriteLock(fd);
  EXPECT_EQ("newer\n", contents(result));
  EXPECT_EQ("\n *** SR OPNERR: OPEN FAILED\n"
            "                FILE NAME : " + result + "\n"
            "                PGM./SUBR.:        PGM\n"
            "                IOSTAT    :     11\n"
            "                FILE UNIT :     20\n"
            "                REASON    : FILE IN USE BY ANOTHER RUN\n\n",
            out());
}
