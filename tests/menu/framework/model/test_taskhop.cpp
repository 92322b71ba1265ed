// The auxiliary-program protocol, driven by the fake auxiliary program tl_fake_taskhop.
#include "../menufixture.h"

#include "platform.h"
#include "testdata.h"
#include "base/crepro.h"

using tltest::block;
using tltest::MenuTest;

// Fixture for the auxiliary-program tests: SetUp points FAKE_TASKHOP_LOG at root/taskhop.log,
// where tl_fake_taskhop writes its argument count, the protocol file's path and that file's text,
// and each test reads a menu whose CMD_PATH and TASKHOP_EXE lead to that fake program.
class TaskhopTest : public MenuTest {
protected:
  QString program;
  QString log;
  // Owns the input file under test; TearDown resets it before MenuTest::TearDown runs.
  std::unique_ptr<t_inpfile> file;

  void SetUp() override {
    MenuTest::SetUp();
    program = QString::fromStdString(tltest::binDir()) + "/tl_fake_taskhop";
    log = path("taskhop.log");
    qputenv("FAKE_TASKHOP_LOG", log.toLocal8Bit());
    // The temporary protocol files TASKHOP.INP_ and TASKHOP.ERR_ are written into SCR; scratch()
    // lists them to check what a run left behind.
    QDir().mkpath(path("SCR"));
  }
  void TearDown() override {
    qunsetenv("FAKE_TASKHOP_LOG");
    file.reset();
    MenuTest::TearDown();
  }
  // EXTRA goes in front of the appended TASKHOP_EXE block; MissingProgram relies on its own
  // TASKHOP_EXE there being the one used.
  int readTaskhopMenu(const QString& extra = QString()) {
    return readMenu(extra + block("CMD_PATH", {QString::fromStdString(tltest::binDir()) + "/"}) +
                    block("TASKHOP_EXE", {"tl_fake_taskhop"}));
  }
  void load(const QString& text) {
    put("INP/T.INP", text);
    file = std::make_unique<t_inpfile>(path("INP/T.INP"), 1);
  }
  t_keyword* key(const char* name) { return file->findKeyword(name); }
  QStringList scratch() { return QDir(path("SCR")).entryList(QDir::Files); }
  // Process id and running number of the Nth auxiliary run in this process, as in the temporary
  // file names; for process 4711 the second run gives "4711_2".
  QString suffix(int n) { return QString("%1_%2").arg(menuConf().processId()).arg(n); }
};

TEST_F(TaskhopTest, ProtocolFileAndResult) {
  ASSERT_EQ(readTaskhopMenu(), 0);
  load(block("A", {"a1"}, "  ## widget = lineedit\n") + block("B", {"b1", "b2"}) +
       block("LIST", {"old"}, "  ## widget = selwin; taskhop = X; action = LIST3; taskhopkeys = A MISSING B\n"));
  // The selwin keyword's taskhop runs with action LIST3, whose three results replace "old".
  EXPECT_EQ(key("LIST")->updateValues(false, true), 0);
  EXPECT_EQ(key("LIST")->values(), QStringList({"R1", "R2", "R3"}));

  const QString tempFile = root + "/SCR/TASKHOP.INP_" + suffix(1);
  // The log holds ARGC 2, the protocol file, then the taskhopkeys in their order with MISSING
  // skipped, then the fixed entries: SYSERR in SCR with the same suffix, the action, and
  // TASKHOP_IRCODE preset to 9.
  const QString expected = "ARGC 2\nFILE " + tempFile + "\n" +
                           "\nA 1  \"a1\"\n  ## widget = lineedit\n"
                           "\nB 2\n  \"b1\"\n  \"b2\"\n"
                           "\nENVIRONMENT 1  \"TL\" \"" + root + "\"\n  ## widget = initmenu; pointer = ENVIR_LIST\n"
                           "\nCONST 1  \"${TL}/GEN/CONST.\"\n"
                           "\nDATUM 1  \"${TL}/GEN/DATUM.\"\n"
                           "\nSYSOUT 0\n"
                           "\nSYSERR 1  \"${TL}/SCR/TASKHOP.ERR_" + suffix(1) + "\"\n"
                           "\nTASKHOP_ACTION 1  \"LIST3\"\n"
                           "\nTASKHOP_IRCODE 1  \"9\"\n";
  EXPECT_EQ(QString::fromLatin1(tltest::readBytes(log)), expected);
  // A successful run removes both temporary files.
  EXPECT_TRUE(scratch().isEmpty()) << scratch().join(' ').toStdString();
  EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join('|').toStdString();
}

TEST_F(TaskhopTest, ResultByReceivingWidget) {
  ASSERT_EQ(readTaskhopMenu(), 0);
  // One action's result lands by widget: a uniline gets display values only and its values are
  // emptied, a lineedit gets both, and a dummy keeps its value.
  load(block("TABLE", {"x\" \"y"}, "  ## widget = uniline; taskhop = X; action = LIST3\n") +
       block("LINE", {"old"}, "  ## widget = lineedit; taskhop = X; action = ONE\n  # shown\n") +
       block("DUMMY", {"keep"}, "  ## widget = dummy; taskhop = X; action = LIST3\n"));
  EXPECT_EQ(key("TABLE")->runTaskhop(), 0);
  EXPECT_EQ(key("TABLE")->displayValues(), QStringList({"R1", "R2", "R3"}));
  EXPECT_TRUE(key("TABLE")->values().isEmpty());
  EXPECT_EQ(key("LINE")->runTaskhop(), 0);
  EXPECT_EQ(key("LINE")->values(), QStringList({"ONLY"}));
  EXPECT_EQ(key("LINE")->displayValues(), QStringList({"ONLY"}));
  EXPECT_EQ(key("DUMMY")->runTaskhop(), 0);
  EXPECT_EQ(key("DUMMY")->values(), QStringList({"keep"}));
  EXPECT_TRUE(scratch().isEmpty());
}

TEST_F(TaskhopTest, FailureCodesAndTheirMessages) {
  ASSERT_EQ(readTaskhopMenu(), 0);
  load(block("K", {"keep"}, "  ## widget = selwin; taskhop = X\n"));
  struct Case {
    const char* action;
    int code;
    QString message;
  };
  // Each action makes the fake answer differently; the unknown code 7 comes back as 5, and NOTHING
  // comes back as 9, the preset TASKHOP_IRCODE, with the cannot-execute message.
  const Case cases[] = {
      {"ERR", 2, "Error in " + program + ":\n\nbad input\n"},
      {"ERREMPTY", 2, "Error in " + program},
      {"FATAL", 5, "Fatal Error in " + program},
      {"ODD", 5, "Unknown taskhop return code 7"},
      {"NOTHING", 9, "Cannot find or execute " + program},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    ui.messages.clear();
    EXPECT_EQ(key("K")->taskhop(c.action, {}), c.code);
    // A failed run leaves the value alone and, without TASKHOP_DEBUG, removes its temporary files.
    EXPECT_EQ(key("K")->values(), QStringList({"keep"}));
    EXPECT_EQ(ui.messages, QStringList({c.message}));
    EXPECT_TRUE(scratch().isEmpty()) << scratch().join(' ').toStdString();
  }
  ui.messages.clear();
  // Silent mode keeps the return code but suppresses every message.
  menuConf().setSilentMode(true);
  EXPECT_EQ(key("K")->taskhop("FATAL", {}), 5);
  menuConf().setSilentMode(false);
  EXPECT_TRUE(ui.messages.isEmpty());
}

TEST_F(TaskhopTest, MissingProgram) {
  ASSERT_EQ(readTaskhopMenu(block("TASKHOP_EXE", {"tl_no_such_program"})), 0);
  load(block("K", {"keep"}, "  ## widget = selwin; taskhop = X\n"));
  const QString missing = QString::fromStdString(tltest::binDir()) + "/tl_no_such_program";
  // When the program cannot be started, crepro reports the command line with CreateProcess Error
  // 2, then taskhop adds its own message and returns 9.
  EXPECT_EQ(key("K")->taskhop("LIST3", {}), 9);
  EXPECT_EQ(ui.messages, QStringList({missing + " " + root + "/SCR/TASKHOP.INP_" + suffix(1) +
                                          "\ncrepro: CreateProcess Error 2",
                                      "Cannot find or execute " + missing}));
  EXPECT_EQ(key("K")->values(), QStringList({"keep"}));
}

TEST_F(TaskhopTest, DebugKeepsTheFilesAndAnUnwritableFileRunsNothing) {
  // TASKHOP_DEBUG 1 keeps both temporary files even after a failing run.
  ASSERT_EQ(readTaskhopMenu(block("TASKHOP_DEBUG", {"1"})), 0);
  load(block("K", {"keep"}, "  ## widget = selwin; taskhop = X\n"));
  EXPECT_EQ(key("K")->taskhop("ERR", {}), 2);
  EXPECT_EQ(scratch(), QStringList({"TASKHOP.ERR_" + suffix(1), "TASKHOP.INP_" + suffix(1)}));

  ui.messages.clear();
  QFile::remove(log);
  key("K")->setValue("keep");
  // With PTH_SCR in a missing folder, writing the protocol file fails, taskhop returns 1 and the
  // program never starts; the running number still advances to 2.
  menuConf().findKeyword("PTH_SCR")->setValue("${TL}/NOSCR/");
  EXPECT_EQ(key("K")->taskhop("LIST3", {}), 1);
  EXPECT_EQ(ui.messages, QStringList({"Cannot write into file " + root + "/NOSCR/TASKHOP.INP_" + suffix(2)}));
  EXPECT_FALSE(QFile::exists(log));  // the program did not run
}

TEST_F(TaskhopTest, FailureDuringSaveEndsTheResolutionOnceAndLeavesTheFile) {
  ASSERT_EQ(readTaskhopMenu(), 0);
  QDir().mkpath(path("CAMP/OUT"));
  // Saving runs CALC because of updateifsave; its FATAL action stops the resolution between FIRST
  // and AFTER.
  load(block("FIRST", {"1"}, "  ## widget = lineedit\n  # changed\n") +
       block("CALC", {"c"}, "  ## widget = selwin; taskhop = X; action = FATAL; updateifsave = true\n") +
       block("AFTER", {"2"}, "  ## widget = lineedit\n  # also changed\n") + block("SYSODEF", {"1"}) +
       block("SYSOUT", {""}, "  ## widget = lineedit; path = PTH_ANY\n"));
  const QByteArray before = tltest::readBytes(path("INP/T.INP"));
  EXPECT_FALSE(file->save());
  EXPECT_TRUE(file->errorState());
  EXPECT_EQ(ui.messages, QStringList({"t_keyword::taskhop: Fatal Error in " + program}));
  EXPECT_EQ(tltest::readBytes(path("INP/T.INP")), before);
  EXPECT_EQ(key("FIRST")->values(), QStringList({"changed"}));  // handled before the failure
  EXPECT_EQ(key("AFTER")->values(), QStringList({"2"}));        // not reached
  // A failure before the output name is drawn uses up no job counter, so T.J is never created.
  EXPECT_FALSE(QFile::exists(path("CAMP/OUT/T.J")));           // no output name drawn
  // Both resolution flags are cleared after the failure so a later save starts afresh.
  EXPECT_FALSE(menuConf().resolving());
  EXPECT_FALSE(menuConf().resolutionFailed());
  // The temporary file stays for inspection.
  EXPECT_EQ(scratch(), QStringList({"TASKHOP.INP_" + suffix(1)}));

  // A later save without the failing program writes the file.
  ui.messages.clear();
  // Replacing CALC's description removes its taskhop, so the next save resolves and writes.
  key("CALC")->description().setItems({"widget = selwin"});
  EXPECT_TRUE(file->save());
  EXPECT_FALSE(file->errorState());
  EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join('|').toStdString();
  EXPECT_NE(tltest::readBytes(path("INP/T.INP")), before);
}

// DATE's evaluation saves the menu file, whose own resolution runs MENUCALC and fails; the outer
// write must fail too, report both messages in this order and leave both files unchanged.
TEST_F(TaskhopTest, FailureInANestedSaveIsReportedByTheOuterResolution) {
  // Evaluating DATE asks for a session that the table lacks; storing the session character
  // saves the menu file, whose resolution runs a failing auxiliary program.
  put("INP/SESS.TAB", block("LIST_OF_SESSIONS", {"001C\" \"2001 01 01"}));
  ASSERT_EQ(readTaskhopMenu(block("SESSION_TABLE", {"${TL}/INP/SESS.TAB"}) + block("SESSION_CHAR", {"A"}) +
                            block("MENUCALC", {"m"}, "  ## widget = selwin; taskhop = X; action = FATAL; updateifsave = true\n")),
            0);
  const QByteArray menuBefore = tltest::readBytes(path("INP/TL_MENU.INP"));
  load(block("DATE", {"x"}, "  ## widget = lineedit\n  # $YD+1\n") + block("AFTER", {"2"}, "  ## widget = lineedit\n  # 3\n"));
  const QByteArray before = tltest::readBytes(path("INP/T.INP"));
  EXPECT_FALSE(file->write(path("INP/T.INP")));
  EXPECT_EQ(ui.messages, QStringList({"Session 091A not found in session table",
                                      "t_keyword::taskhop: Fatal Error in " + program}));
  EXPECT_EQ(tltest::readBytes(path("INP/T.INP")), before);
  EXPECT_EQ(tltest::readBytes(path("INP/TL_MENU.INP")), menuBefore);
  EXPECT_EQ(key("AFTER")->values(), QStringList({"2"}));
  // The nested failure is consumed by the outer resolution and does not stay flagged.
  EXPECT_FALSE(menuConf().resolutionFailed());
}

TEST_F(TaskhopTest, CreproPassesTheArgumentUnchangedAndNeverUsesAShell) {
  ASSERT_EQ(readTaskhopMenu(), 0);
  // The fake program receives the text with blanks and shell characters as its one argument
  // and answers by rewriting that file; a shell would have split or interpreted it.
  QDir().mkpath(path("odd dir"));
  // Blanks, a semicolon, backquotes, quotes and an ampersand in the path would be split or
  // executed by a shell.
  const QString odd = path("odd dir/in;`touch x` 'q' &.INP");
  put("odd dir/in;`touch x` 'q' &.INP", block("TASKHOP_ACTION", {"FATAL"}) + block("TASKHOP_IRCODE", {"9"}));
  // The fake reads FATAL from the file and answers in place with TASKHOP_IRCODE 5; crepro itself
  // returns 0.
  EXPECT_EQ(crepro(program, odd, false, true), 0);
  EXPECT_TRUE(QString::fromLatin1(tltest::readBytes(log)).startsWith("ARGC 2\nFILE " + odd + "\n"));
  EXPECT_TRUE(QString::fromLatin1(tltest::readBytes(odd)).contains("TASKHOP_IRCODE 1  \"5\""));
  // A shell would have created x in the current directory through the backquoted command.
  EXPECT_FALSE(QFile::exists("x"));
  // Named references are expanded in both parts; no program search along PATH.
  EXPECT_EQ(crepro("${TL}/../no/such", "a b", false, false), 1);
  EXPECT_EQ(crepro("sh", "-c true", false, false), 1);
  ASSERT_EQ(ui.messages.size(), 2);
  EXPECT_EQ(ui.messages[0], root + "/../no/such a b\ncrepro: CreateProcess Error 2");
  EXPECT_EQ(ui.messages[1], "sh -c true\ncrepro: CreateProcess Error 2");
}

TEST_F(TaskhopTest, CreproWithoutWaitingReturnsAtOnce) {
  ASSERT_EQ(readTaskhopMenu(), 0);
  put("BG.INP", block("TASKHOP_ACTION", {"ONE"}) + block("TASKHOP_IRCODE", {"9"}));
  // With the third argument true crepro returns 0 at once; the loop below waits at most 500 times
  // 10 ms for the answer.
  EXPECT_EQ(crepro(program, path("BG.INP"), true, false), 0);
  // The program ends on its own; wait for its answer (bounded).
  for (int i = 0; i < 500 && !QString::fromLatin1(tltest::readBytes(path("BG.INP"))).contains("ONLY"); ++i)
    tl::platform::sleepMilliseconds(10);
  EXPECT_TRUE(QString::fromLatin1(tltest::readBytes(path("BG.INP"))).contains("TASKHOP_RESULT 1  \"ONLY\""));
  EXPECT_TRUE(ui.messages.isEmpty());
}
