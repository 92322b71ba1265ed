// The framework test program FRMTST run as a user runs it: a separate process
// with the input file on its command line, checked through its exit status, its
// console and its output and message files.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "testdata.h"

extern char** environ;

namespace {

class Frmtst : public ::testing::Test {
 protected:
  std::filesystem::path dir;
  std::string console;

  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir = std::filesystem::temp_directory_path() / ("tl_frmtst_" + std::string(info->name()) + "_" +
                                                    std::to_string(getpid())) / "run dir";
    std::filesystem::remove_all(dir.parent_path());
    std::filesystem::create_directories(dir);
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(dir.parent_path(), ec);
  }
  std::string path(const std::string& name) const { return (dir / name).string(); }
  std::string file(const std::string& name, const std::string& content) {
    std::ofstream f(path(name), std::ios::binary);
    f << content;
    return path(name);
  }
  static std::string contents(const std::string& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }
  // Runs FRMTST with ARGS; the console output lands in CONSOLE; returns the exit status.
  int run(const std::vector<std::string>& args) {
    const std::string exe = tltest::binDir() + "/FRMTST";
    const std::string log = (dir.parent_path() / "console.txt").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(exe.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_EQ(0, rc) << exe;
    int status = 0;
    waitpid(pid, &status, 0);
    console = contents(log);
    EXPECT_TRUE(WIFEXITED(status)) << "the program did not end normally";
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // Input file with the usual system-file keywords; names go through ${R}.
  std::string input(const std::string& keys, bool separateMessages = true) {
    std::string text = "ENVIRONMENT 1 \"R\" \"" + dir.string() + "\"\n\n";
    text += "SYSOUT 1 \"${R}/FRMTST.OUT\"\n\n";
    text += separateMessages ? "ERRMRG 1 \"0\"\n\nSYSERR 1 \"${R}/FRMTST.ERR\"\n\n" : "ERRMRG 1 \"1\"\n\n";
    return file("FRMTST.INP", text + keys);
  }
  std::string output() { return contents(path("FRMTST.OUT")); }
  std::string messages() { return contents(path("FRMTST.ERR")); }
  std::string header() {
    return " FRMTST: FRAMEWORK TEST PROGRAM\n INPUT FILE: " + path("FRMTST.INP") + "\n\n";
  }
};

const std::string kEcho = "MODE_ECHO 1 \"1\"\n\nMODE_COUNT 1 \"0\"\n\nMODE_TABLE 1 \"0\"\n\n";
const std::string kTable = "MODE_ECHO 1 \"0\"\n\nMODE_COUNT 1 \"0\"\n\nMODE_TABLE 1 \"1\"\n\n";

}  // namespace

TEST_F(Frmtst, NormalRunWithAPathHoldingABlank) {
  file("data.txt", "# header comment\nalpha\n\nbeta gamma\ndelta\n");
  std::string inp = input(kEcho + "LINES 1 \"2\"\n\nDATAFIL 1 \"${R}/data.txt\"\n\nEPOCH 2\n  \"51544.5\"\n  \"53069.520833333333\"\n");
  // The path holds a blank and is passed unquoted: two arguments joined again.
  const std::size_t blank = inp.find("run dir");
  EXPECT_EQ(0, run({inp.substr(0, blank + 3), inp.substr(blank + 4)}));
  EXPECT_EQ("", console);
  EXPECT_EQ(header() +
                "    1  alpha\n"
                "    2  beta gamma\n"
                " EPOCH: 00-01-01 12:00:00  2000-01-01 12:00:00\n"
                " EPOCH: 04-03-05 12:30:00  2004-03-05 12:30:00\n"
                "\n END OF FRMTST, RETURN CODE  0\n",
            output());
  EXPECT_EQ("", messages());
}

TEST_F(Frmtst, ExitStatusOfReturnCodes) {
  file("data.txt", "x\n");
  const struct { int rc, status; } cases[] = {{0, 0}, {1, 0}, {2, 1}, {3, 1}};
  for (const auto& c : cases) {
    std::string inp = input(kEcho + "LINES 0\n\nDATAFIL 1 \"${R}/data.txt\"\n\nRETCODE 1 \"" + std::to_string(c.rc) + "\"\n");
    EXPECT_EQ(c.status, run({inp})) << c.rc;
    EXPECT_NE(std::string::npos, output().find("RETURN CODE  " + std::to_string(c.rc))) << c.rc;
  }
}

TEST_F(Frmtst, CountAndTableModes) {
  file("table.txt", "    1.5       3\n    -2.250  -40\n\n      1234    4\n");
  std::string inp = input("MODE_ECHO 1 \"0\"\n\nMODE_COUNT 1 \"1\"\n\nMODE_TABLE 1 \"0\"\n\nLINES 1 \"\"\n\n"
                          "DATAFIL 1 \"${R}/table.txt\"\n");
  EXPECT_EQ(0, run({inp}));
  EXPECT_EQ(header() + " LINES IN DATA FILE:     2\n\n END OF FRMTST, RETURN CODE  0\n", output());
  inp = input(kTable + "LINES 1 \"\"\n\nDATAFIL 1 \"${R}/table.txt\"\n");
  EXPECT_EQ(0, run({inp}));
  EXPECT_EQ(header() +
                "    1          1.500       3\n"
                "    2         -2.250     -40\n"
                "    3          1.234       4\n"  // implied decimals: 1234 in F10.3
                "\n END OF FRMTST, RETURN CODE  0\n",
            output());
}

TEST_F(Frmtst, MissingKeywordEndsWithTheMessages) {
  std::string inp = input(kEcho + "LINES 1 \"1\"\n");
  EXPECT_EQ(1, run({inp}));
  EXPECT_EQ(header(), output());
  EXPECT_EQ("\n *** SR READKEYS: Keyword \"DATAFIL\" not found.\n" + std::string(18, ' ') + "Input file name:  " +
                inp + "\n\n\n *** SR CKKEYS: KEYWORD MISSING IN THE INPUT FILE\n                KEYWORD   : DATAFIL\n"
                "                INPUT FILE: " + inp + "\n"
                "                THE RUN ENDS BEFORE ANY RESULT FILE IS OPENED OR EMPTIED\n\n",
            messages());
  EXPECT_EQ("", console);
}

TEST_F(Frmtst, UndecodableValuesAreReportedTogether) {
  std::string inp = input("MODE_ECHO 1 \"1\"\n\nMODE_COUNT 1 \"1\"\n\nMODE_TABLE 1 \"0\"\n\nLINES 1 \"ten\"\n\n"
                          "DATAFIL 1 \"${R}/data.txt\"\n");
  EXPECT_EQ(1, run({inp}));
  EXPECT_EQ("\n *** SR CKOPTB: More than one item was selected for a set of radiobottons.\n"
            "                Input file:  " + inp + "\n"
            "                Called by:   FRMTST\n"
            "                Option:      Kind of work\n"
            "                Item 1:      MODE_ECHO = 1\n"
            "                Item 2:      MODE_COUNT = 1\n"
            "                Item 3:      MODE_TABLE = 0\n\n"
            "\n *** SR CKOPTI: An integer string is expected for keyword \"LINES\"\n"
            "                Input file:  " + inp + "\n"
            "                Called by:   FRMTST\n"
            "                Option:      Number of lines to copy\n"
            "                Bad value:   \" ten \"\n"
            "                             The string could not be converted to an integer!\n\n",
            messages());
}

TEST_F(Frmtst, MissingOrUnreadableDataFile) {
  std::string inp = input(kEcho + "LINES 1 \"1\"\n\nDATAFIL 1 \"${R}/absent.txt\"\n");
  EXPECT_EQ(1, run({inp}));
  EXPECT_EQ("\n *** SR OPNERR: OPEN FAILED\n"
            "                FILE NAME : " + path("absent.txt") + "\n"
            "                PGM./SUBR.:     FRMTST\n"
            "                IOSTAT    :      2\n"
            "                FILE UNIT :     11\n"
            "                KEYWORD   : DATAFIL\n"
            "                REASON    : No such file or directory\n\n",
            messages());
  // A folder cannot be read as a data file.
  std::filesystem::create_directories(dir / "folder.txt");
  inp = input(kEcho + "LINES 1 \"1\"\n\nDATAFIL 1 \"${R}/folder.txt\"\n");
  EXPECT_EQ(1, run({inp}));
  EXPECT_NE(std::string::npos, messages().find(" *** SR OPNERR: OPEN FAILED\n"
                                               "                FILE NAME : " + path("folder.txt") + "\n"));
  EXPECT_NE(std::string::npos, messages().find("REASON    : Is a directory\n")) << messages();
}

TEST_F(Frmtst, WrongNumberInTheDataFile) {
  file("table.txt", "    1.5       3\n   x.5         1\n");
  std::string inp = input(kTable + "LINES 1 \"\"\n\nDATAFIL 1 \"${R}/table.txt\"\n", false);
  EXPECT_EQ(1, run({inp}));
  // Messages merged into the output.
  EXPECT_EQ(header() +
                "    1          1.500       3\n"
                "\n *** PGM FRMTST: WRONG VALUE IN DATA FILE\n"
                "                FILE NAME : " + path("table.txt") + "\n"
                "                LINE      :     2\n\n",
            output());
  EXPECT_FALSE(std::filesystem::exists(path("FRMTST.ERR")));
}

TEST_F(Frmtst, BadInputFiles) {
  // No input file at all.
  EXPECT_EQ(1, run({path("NONE.INP")}));
  EXPECT_EQ("\n *** SR OPNERR: OPEN FAILED\n"
            "                FILE NAME : " + path("NONE.INP") + "\n"
            "                PGM./SUBR.:   readkeys\n"
            "                IOSTAT    :      2\n"
            "                FILE UNIT :    999\n"
            "                REASON    : No such file or directory\n\n",
            console);
  EXPECT_EQ(1, run({}));
  EXPECT_NE(std::string::npos, console.find("PGM./SUBR.:   readkeys"));
  // A keyword line that cannot be decoded.
  std::string inp = file("BAD.INP", "SYSOUT 1 \"x\"\n\nLINES two \"2\"\n");
  EXPECT_EQ(1, run({inp}));
  EXPECT_EQ("\n *** SR READKEYS: Error decoding keyword line\n"
            "                  panel: " + inp + "\n"
            "                  line 3: LINES two \"2\"\n\n",
            console);
  // An unresolved reference in a file name.
  inp = file("REF.INP", "SYSOUT 1 \"${NOWHERE}/x.out\"\n");
  EXPECT_EQ(1, run({inp}));
  EXPECT_NE(std::string::npos, console.find(" *** SR READKEYS: Keyword \"ENVIRONMENT\" not found.\n"));
  EXPECT_NE(std::string::npos, console.find("\n *** SR RPLENVAR: Variable NOWHERE not resolved in: ${NOWHERE}/x.out\n"));
}

TEST_F(Frmtst, ProgramOutputNeverReplacesTheInputFile) {
  const std::string text = "ENVIRONMENT 1 \"R\" \"" + dir.string() + "\"\n\nSYSOUT 1 \"${R}/FRMTST.INP\"\n";
  std::string inp = file("FRMTST.INP", text);
  EXPECT_EQ(1, run({inp}));
  EXPECT_EQ(text, contents(inp));
  EXPECT_NE(std::string::npos, console.find(" *** SR OPNSYS: SYSTEM FILE IS THE INPUT FILE OR A FILE IN USE\n"));
}

TEST_F(Frmtst, KeyboardInputFromSysinp) {
  file("data.txt", "x\n");
  file("answers.txt", "yes\n3\n");
  std::string inp = input(kEcho + "LINES 0\n\nDATAFIL 1 \"${R}/data.txt\"\n\nSYSINP 1 \"${R}/answers.txt\"\n");
  EXPECT_EQ(0, run({inp}));
  EXPECT_EQ(header() + " ANSWER: yes\n ANSWER: 3\n\n END OF FRMTST, RETURN CODE  0\n", output());
}
