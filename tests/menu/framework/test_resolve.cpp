// Resolution of the keyword values before a save: program output and message file names,
// pointed keywords, the input directory of saved files, atomic writes.
#include "menufixture.h"

#include "testdata.h"

using tltest::block;
using tltest::MenuTest;

class ResolveTest : public MenuTest {
protected:
  void SetUp() override {
    MenuTest::SetUp();
    // Drawn output names go into CAMP/OUT, and the job file LOWDYN.J is kept there too, so the
    // folder must exist before any case resolves keywords.
    QDir().mkpath(path("CAMP/OUT"));
  }
};

TEST_F(ResolveTest, ProgramOutputAndMessageFileNames) {
  ASSERT_EQ(readMenu(), 0);
  const QString sysout = block("SYSOUT", {"${TL}/MY/OWN.OUT"}, "  ## widget = lineedit; path = PTH_ANY\n");
  const QString emptySysout = block("SYSOUT", {""}, "  ## widget = lineedit; path = PTH_ANY\n");
  const QString syserr = block("SYSERR", {"${TL}/MY/OWN.ERR"}, "  ## widget = lineedit; path = PTH_ANY\n");
  // Each case pairs an input text with the SYSOUT and SYSERR names expected after resolution; an
  // empty expected name means no name is reported.
  struct Case {
    const char* name;
    QString text;
    const char* sysoutName;
    const char* syserrName;
  };
  const Case cases[] = {
      {"SYSODEF 1 always draws a new name", block("SYSODEF", {"1"}) + sysout, "${TL}/CAMP/OUT/LOWDYN.L00", ""},
      {"SYSODEF 0 keeps the user's name", block("SYSODEF", {"0"}) + sysout, "${TL}/MY/OWN.OUT", ""},
      {"SYSODEF 0 with an empty name draws one", block("SYSODEF", {"0"}) + emptySysout, "${TL}/CAMP/OUT/LOWDYN.L00", ""},
      {"no SYSODEF and a name", sysout, "${TL}/MY/OWN.OUT", ""},
      {"no SYSODEF and no name", emptySysout, "${TL}/CAMP/OUT/LOWDYN.L00", ""},
      {"ERRMRG 1 merges", block("ERRMRG", {"1"}) + syserr, "", ""},
      {"ERRMRG 0 separates", block("ERRMRG", {"0"}) + syserr, "", "${TL}/MY/OWN.ERR"},
      {"no ERRMRG", syserr, "", "${TL}/MY/OWN.ERR"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Removing the job file before each case restarts the drawn number, so every case that draws a
    // name expects L00 rather than a number left over from the case before.
    QFile::remove(path("CAMP/OUT/LOWDYN.J"));
    put("INP/LOWDYN.INP", c.text);
    t_inpfile f(path("INP/LOWDYN.INP"), 137);
    // Passing true lets resolution draw a new output name; the next test shows false reusing the
    // last one.
    ASSERT_TRUE(f.resolveKeys(true));
    EXPECT_EQ(f.sysoutName(), QString(c.sysoutName));
    EXPECT_EQ(f.syserrName(), QString(c.syserrName));
    // The ERRMRG cases hold no SYSOUT keyword, so the keyword is compared only where it exists;
    // where it does, the resolved name must also be written back into its value.
    if (const t_keyword* k = f.findKeyword("SYSOUT")) EXPECT_EQ(k->value(), QString(c.sysoutName));
  }
  // Any user-interface message from any case fails the test, with all messages joined by '|' in
  // the failure output.
  EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join('|').toStdString();
}

TEST_F(ResolveTest, DrawnOutputNameAdvancesWithEverySave) {
  ASSERT_EQ(readMenu(), 0);
  put("INP/LOWDYN.INP", block("SYSODEF", {"1"}) + block("SYSOUT", {""}, "  ## widget = lineedit; path = PTH_ANY\n"));
  t_inpfile f(path("INP/LOWDYN.INP"), 137);
  // Each save draws once, so two saves give L00 and then L01, and the saved file holds the second
  // name.
  ASSERT_TRUE(f.save());
  ASSERT_TRUE(f.save());
  EXPECT_EQ(f.sysoutName(), QString("${TL}/CAMP/OUT/LOWDYN.L01"));
  EXPECT_TRUE(QString::fromLatin1(tltest::readBytes(path("INP/LOWDYN.INP")))
                  .contains("\nSYSOUT 1  \"${TL}/CAMP/OUT/LOWDYN.L01\"\n"));
  // Resolution without advance names the last run's file.
  ASSERT_TRUE(f.resolveKeys(false));
  // Passing false reuses the last drawn number instead of drawing L02.
  EXPECT_EQ(f.sysoutName(), QString("${TL}/CAMP/OUT/LOWDYN.L01"));
}

TEST_F(ResolveTest, SaveWritesIntoTheInputOutputDirectory) {
  // PTH_INP_OUT sends saves of files read from INP to INPOUT.
  ASSERT_EQ(readMenu(block("PTH_INP_OUT", {"${TL}/INPOUT/"})), 0);
  QDir().mkpath(path("INPOUT"));
  put("INP/A.INP", block("K", {"v"}));
  put("ELSE/B.INP", block("K", {"w"}));
  const QByteArray before = tltest::readBytes(path("INP/A.INP"));
  {
    t_inpfile a(path("INP/A.INP"), 1);
    ASSERT_TRUE(a.save());
  }
  // The saved line has the form newline, name, value count, two spaces, quoted value; the INP
  // original stays byte for byte as it was.
  EXPECT_EQ(tltest::readBytes(path("INPOUT/A.INP")), QByteArray("\nK 1  \"v\"\n"));
  EXPECT_EQ(tltest::readBytes(path("INP/A.INP")), before);
  {
    t_inpfile b(path("ELSE/B.INP"), 1);
    ASSERT_TRUE(b.save());
  }
  // A file outside INP is saved in place.
  EXPECT_EQ(tltest::readBytes(path("ELSE/B.INP")), QByteArray("\nK 1  \"w\"\n"));
}

TEST_F(ResolveTest, TwoPointersToOneKeywordUpdateItOnce) {
  // The pointed keyword is computed by the auxiliary program; the number of calls shows in
  // the running number of the temporary files.
  ASSERT_EQ(readMenu(block("CMD_PATH", {QString::fromStdString(tltest::binDir()) + "/"}) +
                     block("TASKHOP_EXE", {"tl_fake_taskhop"})),
            0);
  QDir().mkpath(path("SCR"));
  put("INP/P.INP", block("LISTS", {"old"}, "  ## widget = selwin; taskhop = X; action = LIST3\n  # *\n") +
                       block("ALL", {}, "  ## widget = selwin; pointer = LISTS\n  # *\n") +
                       block("SOME", {}, "  ## widget = selwin; pointer = LISTS\n  # R?\n") +
                       block("NAMED", {}, "  ## widget = selwin; pointer = LISTS\n  # R1\n"));
  t_inpfile f(path("INP/P.INP"), 1);
  ASSERT_TRUE(f.write(path("INP/P.INP")));
  // One write leaves the suffix at processId_2, which the test reads as LISTS being computed once
  // even though ALL and SOME both point to it.
  EXPECT_EQ(menuConf().jobSuffix(), QString("%1_2").arg(menuConf().processId()));
  // The pattern lines "*" and "R?" match all three computed values, while "R1" matches only
  // itself.
  EXPECT_EQ(f.findKeyword("LISTS")->values(), QStringList({"R1", "R2", "R3"}));
  EXPECT_EQ(f.findKeyword("ALL")->values(), QStringList({"R1", "R2", "R3"}));
  EXPECT_EQ(f.findKeyword("SOME")->values(), QStringList({"R1", "R2", "R3"}));
  EXPECT_EQ(f.findKeyword("NAMED")->values(), QStringList({"R1"}));
  EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join('|').toStdString();
}

TEST_F(ResolveTest, UnwritableTargetIsReportedBeforeAnythingIsResolved) {
  ASSERT_EQ(readMenu(), 0);
  put("INP/LOWDYN.INP", block("SYSODEF", {"1"}) + block("SYSOUT", {""}, "  ## widget = lineedit; path = PTH_ANY\n"));
  t_inpfile f(path("INP/LOWDYN.INP"), 137);
  EXPECT_FALSE(f.write("${TL}/NO/SUCH/DIR/LOWDYN.INP"));
  // The whole message list is compared, so the failure must be reported exactly once and nothing
  // else may be reported.
  EXPECT_EQ(ui.messages, QStringList({"Cannot write into file ${TL}/NO/SUCH/DIR/LOWDYN.INP"}));
  EXPECT_FALSE(QFile::exists(path("CAMP/OUT/LOWDYN.J")));  // no job number used up
}

TEST_F(ResolveTest, NewFilesAreReadableByOthers) {
  ASSERT_EQ(readMenu(), 0);
  put("INP/A.INP", block("K", {"v"}));
  t_inpfile f(path("INP/A.INP"), 1);
  ASSERT_TRUE(f.write(path("INP/NEW.INP")));
  // Only the read-by-others bit is checked.
  EXPECT_TRUE(QFileInfo(path("INP/NEW.INP")).permissions() & QFileDevice::ReadOther);
}
