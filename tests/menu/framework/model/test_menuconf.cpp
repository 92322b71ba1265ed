// Menu configuration: menu files, lookups, directories, settings written back, sessions, fonts.
#include "../menufixture.h"
#include "model/inpfile.h"
#include "model/keyword.h"
#include "model/menuvars.h"

#include <QFile>

#include <unistd.h>

using tltest::block;
using tltest::MenuTest;

TEST_F(MenuTest, MenuFilesAreReadInOrderAndTheFirstDefinitionWins) {
  put("INP/TL_MENU.INP", block("MENU_EXT_INP", {"${TL}/INP/EXT.INP"}) + block("DUP", {"main"}) +
                             block("ACTIVE_CAMPAIGN", {"C"}) + block("MODJULDATE", {"52000.25"}) +
                             block("SESSION_CHAR", {"AB"}) + block("JOB_ID", {"123"}));
  put("INP/EXT.INP", block("MENU_VAR_INP", {"${TL}/INP/VAR.INP"}) + block("DUP", {"ext"}) +
                         block("MENU_CMP_INP", {""}) + block("MENU_PGM_INP", {"${TL}/INP/PGM.INP"}));
  put("INP/VAR.INP", block("ONLYVAR", {"v"}));
  put("INP/PGM.INP", block("ONLYPGM", {"p"}) + block("DUP", {"pgm"}));
  ASSERT_EQ(menuConf().readMenu(path("INP/TL_MENU.INP")), 0);
  EXPECT_EQ(menuConf().menuFiles().size(), 4);
  EXPECT_EQ(menuConf().value("DUP"), QString("main"));
  EXPECT_EQ(menuConf().value("ONLYVAR"), QString("v"));
  EXPECT_EQ(menuConf().value("ONLYPGM"), QString("p"));
  EXPECT_EQ(menuConf().campaignDir(), QString("C"));
  EXPECT_EQ(menuConf().modJulDate(), 52000.25);
  EXPECT_EQ(menuConf().sessionChar(), QString("B"));
  EXPECT_EQ(menuConf().jobId(), QString("23"));
  // Without a session table the standard wildcard session is used, quietly.
  EXPECT_EQ(menuConf().sessionNames(), QStringList({"???AB"}));
  EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join('|').toStdString();

  // A later read takes new keyword values but keeps date, session, job id and campaign.
  put("INP/TL_MENU.INP", block("MENU_EXT_INP", {""}) + block("DUP", {"changed"}) + block("ACTIVE_CAMPAIGN", {"D"}) +
                             block("MODJULDATE", {"1"}) + block("SESSION_CHAR", {"Z"}) + block("JOB_ID", {"99"}) +
                             block("MENU_VAR_INP", {""}) + block("MENU_CMP_INP", {""}) + block("MENU_PGM_INP", {""}));
  ASSERT_EQ(menuConf().read(), 0);
  EXPECT_EQ(menuConf().value("DUP"), QString("changed"));
  EXPECT_EQ(menuConf().menuFiles().size(), 1);
  EXPECT_EQ(menuConf().campaignDir(), QString("C"));
  EXPECT_EQ(menuConf().modJulDate(), 52000.25);
  EXPECT_EQ(menuConf().jobId(), QString("23"));
}

TEST_F(MenuTest, UnreadableMenuFilesFailTheRead) {
  EXPECT_EQ(menuConf().readMenu(path("INP/TL_MENU.INP")), 1);
  EXPECT_EQ(ui.messages, QStringList({"Cannot open INP file " + path("INP/TL_MENU.INP")}));
  ui.messages.clear();
  put("INP/TL_MENU.INP", block("MENU_EXT_INP", {"${TL}/INP/MISSING.INP"}));
  EXPECT_EQ(menuConf().readMenu(path("INP/TL_MENU.INP")), 1);
  EXPECT_EQ(ui.messages, QStringList({"Cannot open INP file " + path("INP/MISSING.INP")}));
}

TEST_F(MenuTest, MissingKeywordsAreReportedExceptTheSilentNames) {
  ASSERT_EQ(readMenu(), 0);
  EXPECT_EQ(menuConf().findKeyword("NOT_THERE"), nullptr);
  EXPECT_TRUE(menuConf().value("ALSO_NOT").isEmpty());
  for (const char* silent : {"EDIT_KEYWORD", "NO_PTH", "NO_DIR", "NO_EXT", "EXT_ANY", "SERVER_VARIABLES", "OUT_FILE_NAME", ""})
    EXPECT_EQ(menuConf().findKeyword(silent), nullptr);
  EXPECT_EQ(ui.messages, QStringList({"Cannot find the keyword NOT_THERE", "Cannot find the keyword ALSO_NOT"}));
  ui.messages.clear();
  menuConf().setConsoleMode(true);  // console mode: lookups are silent
  EXPECT_EQ(menuConf().findKeyword("NOT_THERE"), nullptr);
  EXPECT_TRUE(ui.messages.isEmpty());
  menuConf().setConsoleMode(false);
  EXPECT_TRUE(menuConf().inpFileName("NOT_AN_INPUT").isEmpty());
  EXPECT_EQ(ui.messages, QStringList({"Cannot Find the Name of Input File\nKeyword: NOT_AN_INPUT"}));
}

TEST_F(MenuTest, DirectoriesAndProgramDirectories) {
  ASSERT_EQ(readMenu(block("DIR_ORB", {"ORB"}) + block("PTH_EMPTY", {""}) + block("PTH_SLASH", {"/data/x/"}) +
                     block("SPECIAL_PATH", {"FITKEP /opt/fitkep", "\"LOWDYN\" \"/opt/low dyn\"", "ALONE"})),
            0);
  EXPECT_EQ(menuConf().directory("DIR_ORB"), QString("${TL}/CAMP/ORB/"));
  EXPECT_EQ(menuConf().directory("PTH_EMPTY"), QString());
  EXPECT_EQ(menuConf().directory("PTH_ORB"), QString("${TL}/ORB/"));
  EXPECT_EQ(menuConf().directory("PTH_SLASH"), QString("/data/x/"));
  EXPECT_EQ(menuConf().pgmDirectory("FITKEP"), QString("/opt/fitkep/"));
  EXPECT_EQ(menuConf().pgmDirectory("LOWDYN"), QString("/opt/low dyn/"));
  EXPECT_EQ(menuConf().pgmDirectory("NBODIX"), QString("${TL}/PGM/"));
  EXPECT_EQ(menuConf().inpFileName("TASKHOP_INP"), QString("TASKHOP.INP"));
  EXPECT_EQ(menuConf().taskhopInpName(), root + "/SCR/TASKHOP.INP");
  EXPECT_TRUE(ui.messages.isEmpty());
  EXPECT_TRUE(menuConf().directory("PTH_NONE").isEmpty());
  EXPECT_EQ(ui.messages, QStringList({"Cannot find the keyword PTH_NONE"}));
}

TEST_F(MenuTest, SettingsAreWrittenBackToTheirMenuFile) {
  ASSERT_EQ(readMenu(), 0);
  menuConf().setModJulDate(52001.5);
  menuConf().setSessionChar(" XY ");
  menuConf().setJobId("123");
  EXPECT_EQ(menuConf().modJulDate(), 52001.5);
  EXPECT_EQ(menuConf().sessionChar(), QString("Y"));
  EXPECT_EQ(menuConf().jobId(), QString("23"));
  const QString text = QString::fromLatin1(tltest::readBytes(path("INP/TL_MENU.INP")));
  EXPECT_TRUE(text.contains("\nMODJULDATE 1  \"52001.500000\"\n"));
  EXPECT_TRUE(text.contains("\nSESSION_CHAR 1  \"Y\"\n"));
  EXPECT_TRUE(text.contains("\nJOB_ID 1  \"23\"\n"));
  EXPECT_FALSE(menuConf().setValue("NOPE", "x"));
  EXPECT_EQ(ui.messages, QStringList({"Cannot find the keyword NOPE"}));
  // A menu file read back after the writes has the same keywords.
  ASSERT_EQ(menuConf().read(), 0);
  EXPECT_EQ(menuConf().value("JOB_ID"), QString("23"));
}

// Two menus on one menu file: each saves a setting after the other one read the file. No
// save loses the other's change; a setting both changed takes the value saved last.
TEST_F(MenuTest, ASettingSavedAfterAnotherMenusSaveKeepsItsChange) {
  ASSERT_EQ(readMenu(), 0);
  const QString file = path("INP/TL_MENU.INP");
  {
    t_inpfile other(file, -1);  // the second menu, which read the file at the same time
    other.keepLock();
    other.findKeyword("SESSION_CHAR")->setValue("Q");
    other.findKeyword("JOB_ID")->setValue("77");
    ASSERT_TRUE(other.save());
  }
  menuConf().setJobId("45");
  QString text = QString::fromLatin1(tltest::readBytes(file));
  EXPECT_TRUE(text.contains("\nSESSION_CHAR 1  \"Q\"\n")) << text.toStdString();
  EXPECT_TRUE(text.contains("\nJOB_ID 1  \"45\"\n")) << text.toStdString();
  // A further setting of this menu keeps both, without the other menu saving again.
  menuConf().setModJulDate(52002.0);
  text = QString::fromLatin1(tltest::readBytes(file));
  EXPECT_TRUE(text.contains("\nSESSION_CHAR 1  \"Q\"\n")) << text.toStdString();
  EXPECT_TRUE(text.contains("\nJOB_ID 1  \"45\"\n")) << text.toStdString();
  EXPECT_TRUE(text.contains("\nMODJULDATE 1  \"52002.000000\"\n")) << text.toStdString();
  EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join('|').toStdString();
  // The file read again holds one block per keyword.
  ASSERT_EQ(menuConf().read(), 0);
  EXPECT_EQ(menuConf().value("SESSION_CHAR"), QString("Q"));
  EXPECT_EQ(menuConf().value("JOB_ID"), QString("45"));
  EXPECT_EQ(text.count("\nJOB_ID "), 1);
}

// A save records what it wrote as the state it read: menu A saves JOB_ID, menu B reads the
// file and saves another JOB_ID, menu A saves a date; B's JOB_ID stays, since A did not
// change it again. The check for another save and the write hold the file's lock: while
// another menu holds it, nothing is written.
TEST_F(MenuTest, ThreeSavesOfTwoMenusKeepTheLaterSettingAndTheWriteWaitsForTheLock) {
  ASSERT_EQ(readMenu(), 0);
  const QString file = path("INP/TL_MENU.INP");
  menuConf().setJobId("45");
  QString text = QString::fromLatin1(tltest::readBytes(file));
  EXPECT_TRUE(text.contains("\nJOB_ID 1  \"45\"\n")) << text.toStdString();
  {
    t_inpfile other(file, -1);  // menu B reads the file after A's save
    other.keepLock();
    EXPECT_EQ(other.value("JOB_ID"), QString("45"));
    other.findKeyword("JOB_ID")->setValue("77");
    ASSERT_TRUE(other.save());
  }
  menuConf().setModJulDate(52002.0);
  text = QString::fromLatin1(tltest::readBytes(file));
  EXPECT_TRUE(text.contains("\nJOB_ID 1  \"77\"\n")) << text.toStdString();
  EXPECT_TRUE(text.contains("\nMODJULDATE 1  \"52002.000000\"\n")) << text.toStdString();
  // A's copy holds the merged file: a further save without another menu keeps 77 as well.
  menuConf().setSessionChar("K");
  text = QString::fromLatin1(tltest::readBytes(file));
  EXPECT_TRUE(text.contains("\nJOB_ID 1  \"77\"\n")) << text.toStdString();
  EXPECT_TRUE(text.contains("\nSESSION_CHAR 1  \"K\"\n")) << text.toStdString();
  EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join('|').toStdString();

  // Another menu (the process that started the tests) holds the file's lock: the save waits
  // for it, then gives up without writing.
  menuConf().setCounterLockRetry(3, 0.005);
  const QByteArray foreign = QByteArray::number(static_cast<int>(getppid())) + "\n";
  ASSERT_TRUE(tltest::writeBytes(file + "_lk", foreign));
  const QByteArray before = tltest::readBytes(file);
  menuConf().setJobId("12");
  EXPECT_EQ(tltest::readBytes(file), before);
  EXPECT_EQ(tltest::readBytes(file + "_lk"), foreign);
  EXPECT_EQ(ui.messages, QStringList({"lockFile: file\n" + file + "\ncannot be locked\nit is locked by process " +
                                      QString::number(getppid())}));
  QFile::remove(file + "_lk");
  ui.messages.clear();
  menuConf().setJobId("13");
  EXPECT_TRUE(QString::fromLatin1(tltest::readBytes(file)).contains("\nJOB_ID 1  \"13\"\n"));
  EXPECT_FALSE(QFile::exists(file + "_lk"));
  EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join('|').toStdString();
}

TEST_F(MenuTest, JobSuffixCountsPerProcess) {
  ASSERT_EQ(readMenu(), 0);
  menuConf().setProcessId(4711);
  EXPECT_EQ(menuConf().jobSuffix(), QString("4711_1"));
  EXPECT_EQ(menuConf().jobSuffix(), QString("4711_2"));
  EXPECT_EQ(menuConf().jobSuffix(), QString("4711_3"));
}

TEST_F(MenuTest, SessionTables) {
  put("INP/FIXED.TAB", block("LIST_OF_SESSIONS", {"001A\" \"2001 01 01", "002A\" \"2001 01 02"}));
  put("INP/MIXED.TAB", block("LIST_OF_SESSIONS", {"???A\" \"", "002A\" \"2001 01 02"}));
  ASSERT_EQ(readMenu(block("SESSION_TABLE", {"${TL}/INP/FIXED.TAB"})), 0);
  EXPECT_EQ(menuConf().sessionNames(), QStringList({"001A", "002A"}));
  EXPECT_EQ(menuConf().sessionData(), QStringList({"2001 01 01", "2001 01 02"}));
  EXPECT_TRUE(ui.messages.isEmpty());

  t_keyword* table = menuConf().findKeyword("SESSION_TABLE");
  table->setValue("${TL}/INP/MIXED.TAB");
  EXPECT_EQ(menuConf().readSessions(), 0);
  EXPECT_EQ(ui.messages, QStringList({"Mixture of wildcard session definitions and\nfixed sessions in ${TL}/INP/MIXED.TAB"}));
  ui.messages.clear();
  table->setValue("${TL}/INP/NONE.TAB");
  EXPECT_EQ(menuConf().readSessions(), 1);
  EXPECT_EQ(menuConf().sessionNames(), QStringList({"???0"}));
  EXPECT_EQ(menuConf().sessionData(), QStringList({""}));
  EXPECT_EQ(ui.messages, QStringList({"Cannot open INP file " + path("INP/NONE.TAB"), "Using standard session definition"}));
}

// The session table is read whole before any of it is used: a line that is no session
// (no date, an unclosed quote, words without quotes, a date not in the calendar, a count
// larger than the lines given or no session at all) is refused naming the file and the
// line, and the standard session is used: date variables come from it, and no menu file is
// rewritten (SESSION_CHAR keeps its value).
TEST_F(MenuTest, SessionTablesAreCheckedLineByLine) {
  const QString good = "  \"001A\" \"2001 01 01\"\n";
  const struct {
    const char* label;
    QString table;
    QString refusal;  // after "Session table <file>"; empty: the table is used
  } cases[] = {
      {"a session without a date", "LIST_OF_SESSIONS 2\n" + good + "  \"0920\" \"\"\n", ", line 3: the fixed session 0920 has no date"},
      {"one quoted word", "LIST_OF_SESSIONS 2\n" + good + "  \"0920\"\n", ", line 3: no session line"},
      {"an unclosed quote", "LIST_OF_SESSIONS 2\n  \"002A\" \"2001 01 02\n" + good, ", line 2: no session line"},
      {"words without quotes", "LIST_OF_SESSIONS 2\n" + good + "  002A 2001 01 02\n", ", line 3: no session line"},
      {"month 13", "LIST_OF_SESSIONS 2\n" + good + "  \"002A\" \"2001 13 45\"\n",
       ", line 3: the date \"2001 13 45\" of session 002A is no date of the calendar"},
      {"29 February of a common year", "! sessions\nLIST_OF_SESSIONS 1  \"060A\" \"2001 02 29\"\n",
       ", line 2: the date \"2001 02 29\" of session 060A is no date of the calendar"},
      {"day 0", "LIST_OF_SESSIONS 2\n" + good + "  \"002A\" \"2001 01 0\"\n", ", line 3: the date"},
      {"a session name of three characters", "LIST_OF_SESSIONS 2\n" + good + "  \"02A\" \"2001 01 02\"\n",
       ", line 3: the session \"02A\" is not a day of year"},
      {"four counted, three given", "LIST_OF_SESSIONS 4\n" + good + good + good + "\nOTHER 1  \"x\"\n",
       ", line 5: no session line"},
      {"four counted, the file ends", "LIST_OF_SESSIONS 4\n" + good + good + good,
       ": LIST_OF_SESSIONS counts 4 sessions, the file ends after 3"},
      {"no session", "LIST_OF_SESSIONS 0\n\nOTHER 1  \"x\"\n", ", line 1: LIST_OF_SESSIONS holds no session"},
      {"no LIST_OF_SESSIONS", "OTHER 1  \"x\"\n", " has no LIST_OF_SESSIONS"},
      {"a leap day, a fraction and a wildcard", "LIST_OF_SESSIONS 3\n  \"060A\" \"2000 02 29.5\"\n  \"???B\" \" \"\n" + good, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    menuConf().reset();
    menuConf().setConsoleMode(false);
    ui.clear();
    put("INP/SESS.TAB", c.table);
    ASSERT_EQ(readMenu(block("SESSION_TABLE", {"${TL}/INP/SESS.TAB"})), 0);
    const QByteArray menuFile = tltest::readBytes(path("INP/TL_MENU.INP"));
    if (QString(c.refusal).isEmpty()) {
      EXPECT_EQ(menuConf().sessionNames(), QStringList({"060A", "???B", "001A"}));
      EXPECT_EQ(ui.warnings,
                QStringList("Mixture of wildcard session definitions and\nfixed sessions in ${TL}/INP/SESS.TAB"));
      continue;
    }
    EXPECT_EQ(menuConf().sessionNames(), QStringList({"???0"}));
    ASSERT_EQ(ui.messages.size(), 1) << ui.messages.join('|').toStdString();
    EXPECT_EQ(ui.warnings, ui.messages);  // a refusal: the warning icon
    EXPECT_TRUE(ui.messages[0].startsWith("Session table " + path("INP/SESS.TAB") + c.refusal)) << ui.messages[0].toStdString();
    EXPECT_TRUE(ui.messages[0].endsWith("\n\nUsing standard session definition")) << ui.messages[0].toStdString();
    // The variables come from the standard session, and nothing is written.
    ui.clear();
    QString text = "$YSS+1 $YMD_STR+0 $S+0";
    menuConf().substitute(text);
    EXPECT_EQ(text, QString("010920 2001 04 01 0910"));
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join('|').toStdString();
    EXPECT_EQ(tltest::readBytes(path("INP/TL_MENU.INP")), menuFile);
  }
}

TEST_F(MenuTest, FontKeywordsAndDefaults) {
  ASSERT_EQ(readMenu(block("FONTTYPE_BASE", {""}) + block("FONTSIZE_BASE", {"x"}) + block("FONTBOLD_BASE", {"1"}) +
                     block("FONTITALIC_BASE", {"0"}) + block("FONTSTRIKEOUT_BASE", {"0"}) +
                     block("FONTUNDERLINE_BASE", {"1"}) + block("FONTTYPE_LARGE", {"Mono"}) +
                     block("FONTSIZE_LARGE", {"0"}) + block("FONTBOLD_LARGE", {"0"}) +
                     block("FONTITALIC_LARGE", {"1"}) + block("FONTSTRIKEOUT_LARGE", {"1"}) +
                     block("FONTUNDERLINE_LARGE", {"0"})),
            0);
  const t_fontspec base = menuConf().fontSpec(t_menuconf::baseFont);
  EXPECT_EQ(base.family, QString("Helvetica"));
  EXPECT_EQ(base.pointSize, 12);
  EXPECT_TRUE(base.bold);
  EXPECT_FALSE(base.italic);
  EXPECT_TRUE(base.underline);
  const t_fontspec large = menuConf().fontSpec(t_menuconf::largeFont);
  EXPECT_EQ(large.family, QString("Mono"));
  EXPECT_EQ(large.pointSize, 14);
  EXPECT_TRUE(large.italic && large.strikeOut && !large.bold);
  t_fontspec stored;
  stored.family = "Courier New";
  stored.pointSize = 11;
  stored.bold = true;
  menuConf().saveFontSpec(t_menuconf::largeFont, stored);
  const QString text = QString::fromLatin1(tltest::readBytes(path("INP/TL_MENU.INP")));
  EXPECT_TRUE(text.contains("\nFONTTYPE_LARGE 1  \"Courier New\"\n"));
  EXPECT_TRUE(text.contains("\nFONTSIZE_LARGE 1  \"11\"\n"));
  EXPECT_TRUE(text.contains("\nFONTBOLD_LARGE 1  \"1\"\n"));
  EXPECT_TRUE(text.contains("\nFONTITALIC_LARGE 1  \"0\"\n"));
  EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join('|').toStdString();
}

TEST_F(MenuTest, MessageModes) {
  ASSERT_EQ(readMenu(), 0);
  showMessage("box");
  menuConf().setSilentMode(true);
  showMessage("dropped");
  menuConf().setSilentMode(false);
  menuConf().setConsoleMode(true);
  testing::internal::CaptureStdout();
  showMessage("to the console");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "to the console\n");
  EXPECT_EQ(ui.messages, QStringList({"box"}));
}

// The menu date feeds every date variable through the calendar conversion: a MODJULDATE that is
// no number or lies outside the years 1 to 9999 fails the read with one message, before the
// date is taken over (the conversion is never reached with it).
TEST_F(MenuTest, MenuDateOutsideTheFourDigitYearsIsRefusedWhenRead) {
  const double firstDay = t_date::mjdOf(1, 1, 1.0), endDay = t_date::mjdOf(10000, 1, 1.0);
  struct Case {
    QString text;
    bool accepted;
  };
  const Case cases[] = {{"1e300", false},
                        {"-1e300", false},
                        {"nan", false},
                        {"inf", false},
                        {"52000x", false},
                        {QString::number(firstDay - 1, 'f', 1), false},  // year 0
                        {QString::number(endDay, 'f', 1), false},        // 1 January 10000
                        {QString::number(firstDay, 'f', 1), true},       // 1 January of year 1
                        {QString::number(endDay - 0.5, 'f', 1), true},   // 31 December 9999, noon
                        {"", true}};                                     // empty: MJD 0
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    menuConf().reset();
    menuConf().setConsoleMode(false);
    ui.messages.clear();
    const int rc = readMenu(block("MODJULDATE", {c.text}));
    if (c.accepted) {
      EXPECT_EQ(rc, 0);
      EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join('|').toStdString();
      EXPECT_TRUE(t_date::inRange(menuConf().modJulDate()));
    } else {
      EXPECT_EQ(rc, 1);
      EXPECT_EQ(ui.messages, QStringList({"Date out of range (years 1 to 9999): MODJULDATE " + c.text}));
      EXPECT_EQ(menuConf().modJulDate(), 0.0);  // not taken over
    }
  }
  // The year of the accepted ends.
  int year, month;
  double day;
  t_date(endDay - 0.5).ymd(year, month, day);
  EXPECT_EQ(year, 9999);
  EXPECT_EQ(month, 12);
  t_date(firstDay).ymd(year, month, day);
  EXPECT_EQ(year, 1);
  EXPECT_EQ(month, 1);
}
