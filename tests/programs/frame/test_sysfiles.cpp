/*
 * Tests how OPNSYS and openSystemFiles pick the program output, message and input units from
 * keywords in the run's input file, checked through the unit numbers in UNITNR and the contents of
 * files in the fixture's directory. Each test builds keyword text with key and env, hands it to
 * input, and calls the routine inside run, whose result is the exit code: 0 when the run goes on,
 * 1 when it ends. Tests that loop over cases call resetFrameState and reattach the fixture's
 * keyboard and console before each case, so no open unit or key value carries over.
 */
#include <string>
#include <vector>

#include "framefixture.h"
#include "runfiles.h"
#include "sysfiles.h"
#include "unitnr.h"
#include "units.h"

using namespace tl;

namespace {
// Builds one keyword block with a single quoted value and a blank line after it; key("SYSOUT",
// "x") gives SYSOUT 1 "x" followed by two newlines.
std::string key(const std::string& name, const std::string& value) {
  return name + " 1 \"" + value + "\"\n\n";
}
}  // namespace

class Opnsys : public FrameTest {
 protected:
  // Defines D as the fixture directory, so a value such as ${D}/PGM.OUT names a file inside it, as
  // outPath and errPath expect.
  std::string env() { return "ENVIRONMENT 1 \"D\" \"" + dir.string() + "\"\n\n"; }
  std::string outPath() { return (dir / "PGM.OUT").string(); }
  std::string errPath() { return (dir / "PGM.ERR").string(); }
};

// With no SYSOUT or SYSERR keyword, output and messages both stay on console unit 6 and nothing is
// written.
TEST_F(Opnsys, NoOutputFileMeansConsole) {
  input(key("OTHER", "x"));
  ASSERT_EQ(0, run([] { OPNSYS(); }));
  EXPECT_EQ(6, UNITNR.LUOUT);
  EXPECT_EQ(6, UNITNR.LUERR);
  EXPECT_EQ("", out());
}

TEST_F(Opnsys, SeparateOutputAndMessageFilesAreEmptiedAtStart) {
  // The old contents must be gone afterwards, which shows both files are written from the start.
  file("PGM.OUT", "old output\n");
  file("PGM.ERR", "old messages\n");
  input(env() + key("SYSOUT", "${D}/PGM.OUT") + key("SYSERR", "${D}/PGM.ERR"));
  ASSERT_EQ(0, run([] {
    OPNSYS();
    // 998 and 997 are the units the separate output and message files are expected on.
    EXPECT_EQ(998, UNITNR.LUOUT);
    EXPECT_EQ(997, UNITNR.LUERR);
    writeLine(UNITNR.LUOUT, "listing");
    writeLine(UNITNR.LUERR, "message");
    EXITRC(0);
  }));
  EXPECT_EQ("listing\n", contents(outPath()));
  EXPECT_EQ("message\n", contents(errPath()));
  EXPECT_EQ("", out());
}

TEST_F(Opnsys, MergedMessages) {
  // Each case must put messages on the output unit 998: SYSERR naming SYSOUT, ERRMRG 1 whatever
  // SYSERR says, or ERRMRG 0 with SYSERR naming the SYSOUT file, also by another spelling of its
  // path.
  const struct { std::string keys; } cases[] = {
      {key("SYSERR", "SYSOUT")},
      {key("ERRMRG", "1") + key("SYSERR", "${D}/PGM.ERR")},  // SYSERR is not looked at
      {key("ERRMRG", "0") + key("SYSERR", "SYSOUT")},
      {key("SYSERR", "${D}/./PGM.OUT")},                    // the SYSOUT file by another spelling
      {key("ERRMRG", "0") + key("SYSERR", "${D}/PGM.OUT")},
  };
  for (const auto& c : cases) {
    resetFrameState();
    FileUnits::instance().setConsole(&keyboard, &console);
    input(env() + key("SYSOUT", "${D}/PGM.OUT") + c.keys);
    ASSERT_EQ(0, run([] {
      OPNSYS();
      EXPECT_EQ(998, UNITNR.LUOUT);
      EXPECT_EQ(998, UNITNR.LUERR);
      writeLine(UNITNR.LUOUT, "listing");
      writeLine(UNITNR.LUERR, "message");
    })) << c.keys;
    EXPECT_EQ("listing\nmessage\n", contents(outPath())) << c.keys;
    // A merged run must not create the separate message file at all.
    EXPECT_FALSE(std::filesystem::exists(errPath())) << c.keys;
  }
  EXPECT_EQ("", out());
}

TEST_F(Opnsys, ErrmrgWithoutSyserrEndsTheRun) {
  // input returns the path of the input file, which the expected report quotes.
  std::string path = input(env() + key("SYSOUT", "${D}/PGM.OUT") + key("ERRMRG", "0"));
  // ERRMRG 0 asks for a separate message file, so a missing SYSERR is reported first by READKEYS
  // and then by GTFLNA, and the run ends with code 1.
  EXPECT_EQ(1, run([] { OPNSYS(); }));
  // Reported in the program output, which the run has started anew.
  EXPECT_EQ("\n *** SR READKEYS: Keyword \"SYSERR\" not found.\n" + std::string(18, ' ') +
                "Input file name:  " + path +
                "\n\n\n *** SR GTFLNA: File name not found or blank\n                Keyword:  SYSERR\n\n",
            contents(outPath()));
  EXPECT_EQ("", out());
}

// A fault of the input file met while the system files are opened is told on the console
// at once and, once they are open, in the message file and the program output, which
// are started anew.  A fault in the keywords that name the system files ends the run at once, the
// earlier files as they were.
TEST_F(Opnsys, AFaultOfTheInputFileIsWrittenIntoTheNewMessageFile) {
  const std::string system = env() + key("SYSOUT", "${D}/PGM.OUT") + key("ERRMRG", "0") + key("SYSERR", "${D}/PGM.ERR");
  // text is the whole input file, message the report expected, and inMessageFile whether the fault
  // is met once the system files are open.
  const struct {
    std::string text, message;
    bool inMessageFile;
  } cases[] = {
      {system + "OTHER 1 \"cut", " *** SR READKEYS: Value not closed by its quote\n", true},
      {"OTHER 1 \"cut\n" + system, " *** SR READKEYS: Value not closed by its quote\n", true},
      {system + "LIST 3\n  \"a\"\n", " *** SR READKEYS: Keyword block cut short by the end of the file\n", true},
      {"TRIGHT 10.0\n" + system, " *** SR READKEYS: Error decoding keyword line\n", true},
      {system + "LONG 1 \"" + std::string(300, 'l') + "\"\n", " *** SR READKEYS: Value beyond column 255 of its line\n",
       true},
      {system + "HUGE 999999999\n", " *** SR READKEYS: Value count beyond the lines of the file\n", true},
      {env() + key("SYSOUT", "${D}/PGM.OUT") + key("ERRMRG", "0") + "SYSERR 1 \"${D}/PGM.ERR",
       " *** SR READKEYS: Value not closed by its quote\n", false},
  };
  // Static, so the lambda passed to run can use it without a capture.
  static const FileTable table("PGM", {}, {});
  for (const auto& c : cases) {
    resetFrameState();
    FileUnits::instance().setConsole(&keyboard, &console);
    clearOut();
    // Old contents in both files let each case show whether they were started anew or left
    // untouched.
    file("PGM.OUT", "old output\n");
    file("PGM.ERR", "old messages\n");
    input(c.text);
    EXPECT_EQ(1, run([] { openSystemFiles(table); })) << c.text;
    EXPECT_NE(std::string::npos, out().find(c.message)) << c.text << "\n" << out();
    if (c.inMessageFile) {
      EXPECT_NE(std::string::npos, contents(errPath()).find(c.message)) << c.text << "\n" << contents(errPath());
      // The separate program output (ERRMRG 0) holds the refusal, and nothing of before.
      EXPECT_NE(std::string::npos, contents(outPath()).find(c.message)) << c.text << "\n" << contents(outPath());
      EXPECT_EQ(std::string::npos, contents(outPath()).find("old output")) << c.text;
    } else {
      // In the last case the fault lies in SYSERR's own value, so the run ends before either file
      // is opened and both keep their old text.
      EXPECT_EQ("old output\n", contents(outPath())) << c.text;
      EXPECT_EQ("old messages\n", contents(errPath())) << c.text;
    }
  }
}

TEST_F(Opnsys, BadCheckBoxValueIsReportedThenTheRunEnds) {
  // ERRMRG accepts only 0 or 1, so 2 is refused by CKOPTI with the option's range in the report.
  std::string path = input(env() + key("SYSOUT", "${D}/PGM.OUT") + key("ERRMRG", "2") + key("SYSERR", "SYSOUT"));
  EXPECT_EQ(1, run([] { OPNSYS(); }));
  EXPECT_EQ("\n *** SR CKOPTI: The value for keyword \"ERRMRG\" exceeds the range.\n"
            "                Input file:  " + path + "\n"
            "                Called by:   OPNSYS\n"
            "                Option:      Merge program messages into output\n"
            "                Bad value:    2\n"
            "                Valid range: ( 0 <= value <= 1 )\n\n",
            out());  // reported on the console: the message unit is not yet set
}

TEST_F(Opnsys, DefaultNameWarning) {
  // With SYSODEF 0, names ending in .J07, .J 7 or .J-7 draw the warning; .J7A, .OUT, or SYSODEF 1
  // do not.
  const struct { const char* name; const char* sysodef; bool warned; } cases[] = {
      {"LOWDYN.J07", "0", true}, {"LOWDYN.J7A", "0", false}, {"LOWDYN.J07", "1", false},
      {"LOWDYN.J 7", "0", true}, {"LOWDYN.J-7", "0", true},   {"LOWDYN.OUT", "0", false},
  };
  for (const auto& c : cases) {
    resetFrameState();
    FileUnits::instance().setConsole(&keyboard, &console);
    input(env() + key("SYSOUT", std::string("${D}/") + c.name) + key("SYSODEF", c.sysodef));
    ASSERT_EQ(0, run([] { OPNSYS(); })) << c.name;
    std::string expected = c.warned ? "\n ### SR OPNSYS: Special program output requested, but default file name found.\n"
                                      "                Program output: " + (dir / c.name).string() + "\n\n"
                                    : "";
    // The warning is written into the output file itself, which otherwise stays empty.
    EXPECT_EQ(expected, contents((dir / c.name).string())) << c.name << " " << c.sysodef;
  }
}

// A system-file name takes what its line holds: a name of 200 characters is opened; one
// that runs beyond the 255 characters of its line is refused, never opened under the
// part the line held.
TEST_F(Opnsys, SystemFileNamesAsLongAsTheirLine) {
  // 250 b's and then 50 c's, so the value runs past column 255 of its line; the check on the 250
  // b's makes sure no file was opened under a cut name.
  const std::string name = std::string(250, 'b') + std::string(50, 'c');
  input(env() + key("SYSOUT", "${D}/" + name));
  ASSERT_EQ(1, run([] { OPNSYS(); }));
  EXPECT_NE(std::string::npos, out().find(" *** SR READKEYS: Value beyond column 255 of its line\n"
                                          "                  keyword: SYSOUT\n"))
      << out();
  EXPECT_FALSE(std::filesystem::exists(dir / std::string(250, 'b')));
  // Clears the key reader before the second input file is read.
  resetKeyReader();
  // Sized so the whole path, directory plus slash plus name, comes to exactly 200 characters.
  const std::string name200 = std::string(200 - dir.string().size() - 1, 'a');
  input(env() + key("SYSOUT", dir.string() + "/" + name200));
  ASSERT_EQ(0, run([] { OPNSYS(); }));
  EXPECT_TRUE(std::filesystem::exists(dir / name200));
}

TEST_F(Opnsys, InputFileReplacesTheKeyboard) {
  file("answers.txt", "first answer\nsecond\n");
  input(env() + key("SYSINP", "${D}/answers.txt"));
  std::string line;
  ASSERT_EQ(0, run([&] {
    OPNSYS();
    // With SYSINP set, LUINP reads from the named file in place of the keyboard, so the first line
    // read is the file's first line.
    EXPECT_TRUE(readLine(UNITNR.LUINP, line));
    EXPECT_EQ("first answer", line);
  }));
}

TEST_F(Opnsys, UnopenableFilesEndTheRun) {
  input(env() + key("SYSOUT", "${D}/nodir/PGM.OUT"));
  EXPECT_EQ(1, run([] { OPNSYS(); }));
  // The report gives the failed path, the unit it was meant for, the keyword and the system's
  // reason text.
  EXPECT_EQ("\n *** SR OPNERR: OPEN FAILED\n"
            "                FILE NAME : " + (dir / "nodir/PGM.OUT").string() + "\n"
            "                PGM./SUBR.:     OPNSYS\n"
            "                IOSTAT    :     29\n"
            "                FILE UNIT :    998\n"
            "                KEYWORD   : SYSOUT\n"
            "                REASON    : No such file or directory\n\n",
            out());
  // A message file that cannot be opened is reported on the unit in force before it.
  resetFrameState();
  FileUnits::instance().setConsole(&keyboard, &console);
  // SYSOUT opens, then SYSERR fails; only the name and caller lines of the report are matched.
  input(env() + key("SYSOUT", "${D}/PGM.OUT") + key("SYSERR", "${D}/nodir/PGM.ERR"));
  EXPECT_EQ(1, run([] { OPNSYS(); }));
  EXPECT_NE(std::string::npos, out().find("FILE NAME : " + (dir / "nodir/PGM.ERR").string() + "\n"
                                                        "                PGM./SUBR.:     OPNSYS\n"));
  // A missing input file.
  resetFrameState();
  FileUnits::instance().setConsole(&keyboard, &console);
  clearOut();
  // A SYSINP file that does not exist is an open failure as well and ends the run with code 1.
  input(env() + key("SYSINP", "${D}/none.txt"));
  EXPECT_EQ(1, run([] { OPNSYS(); }));
  EXPECT_NE(std::string::npos, out().find("FILE NAME : " + (dir / "none.txt").string() + "\n"));
}

TEST_F(Opnsys, NeverEmptiesTheInputFileOrAFileInUse) {
  // SYSOUT names the input file itself; it must be refused before opening, so the input file keeps
  // its text.
  const std::string inputText = env() + key("SYSOUT", "${D}/TEST.INP");
  std::string path = input(inputText);
  EXPECT_EQ(1, run([] { OPNSYS(); }));
  EXPECT_EQ(inputText, contents(path));
  EXPECT_EQ("\n *** SR OPNSYS: SYSTEM FILE IS THE INPUT FILE OR A FILE IN USE\n"
            "                KEYWORD   : SYSOUT\n"
            "                FILE NAME : " + (dir / "TEST.INP").string() + "\n\n",
            out());

  // SYSOUT naming the SYSINP file, SYSERR naming the SYSINP file.
  for (const char* which : {"SYSOUT", "SYSERR"}) {
    resetFrameState();
    FileUnits::instance().setConsole(&keyboard, &console);
    clearOut();
    file("answers.txt", "keep me\n");
    std::string keys = env() + key("SYSINP", "${D}/answers.txt");
    // In the SYSOUT case the output names the SYSINP file; in the SYSERR case a separate SYSOUT
    // comes first, so the clash is met on SYSERR.
    keys += std::string(which) == "SYSOUT" ? key("SYSOUT", "${D}/answers.txt")
                                           : key("SYSOUT", "${D}/PGM.OUT") + key("SYSERR", "${D}/answers.txt");
    input(keys);
    EXPECT_EQ(1, run([] { OPNSYS(); })) << which;
    // The SYSINP file must keep its text, showing it was never opened for writing.
    EXPECT_EQ("keep me\n", contents((dir / "answers.txt").string())) << which;
    EXPECT_NE(std::string::npos, out().find(" *** SR OPNSYS: SYSTEM FILE IS THE INPUT FILE OR A FILE IN USE\n"
                                            "                KEYWORD   : " + std::string(which)))
        << which;
  }
}
