// The parent package's menu on the framework window: menu bar and ids, handler and run
// command, campaigns, the processing engine, CPU files, scripts, panel update and option
// change, each with its failure cases.
#include "paneltools.h"
#include "parentmenu.h"
#include "parentutil.h"
#include "platform.h"
#include "rpe.h"
#include "widgetfixture.h"
#include "base/lockfile.h"
#include "model/inpfile.h"
#include "model/keyword.h"
#include "model/menuvars.h"
#include "widgets/canvas.h"
#include "widgets/field.h"
#include "widgets/fieldwidgets.h"
#include "widgets/selwin.h"
#include "widgets/textwin.h"
#include "widgets/widgetui.h"
#include "windows/mainwin.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QElapsedTimer>
#include <QProgressDialog>
#include <QPushButton>
#include <QMap>
#include <QSet>
#include <QTest>
#include <QToolButton>

using namespace tltest;

namespace {

class ParentMenuTest : public WidgetTest {
protected:
  t_mainwin* win = nullptr;

  void SetUp() override {
    WidgetTest::SetUp();
    QDir(root).mkpath(QStringLiteral("CPU"));
    QDir(root).mkpath(QStringLiteral("SCRIPT"));
    QDir(root).mkpath(QStringLiteral("OPT/A"));
    addMenuKeys(block("FAKEPGM_INP", {"${TL}/INP/FAKEPGM.INP"}) + block("USER1_INP", {"${TL}/INP/FAKEPGM.INP"}) +
                block("USER2_INP", {""}) +
                block("PARENT_ITEMS", {"\"23\" \"&Fake program\" \"FAKEPGM\"", "\"35\" \"Orbit &tool\""}) +
                block("CAMPAIGN", {"\"${TL}/CAMPA\"", "\"${TL}/CAMPB\""}) + block("PTH_CPU", {"${TL}/CPU"}) +
                block("EXT_CPU", {"CPU"}) + block("PTH_SCRIPT", {"${TL}/SCRIPT"}) + block("PTH_OPT", {"${TL}/OPT"}) +
                block("PTH_PCF", {"${TL}/PCF"}) + block("EXT_PCF", {"PCF"}) +
                block("PCF_EDIT_INP", {"${TL}/INP/PCFEDIT.INP"}) + block("RPE_EXE", {"FAKE_ENGINE"}));
    win = new t_mainwin;
    win->createMenus();
    win->show();
  }
  void TearDown() override {
    ui.answers.clear();
    ui.answers << t_userInterface::No << t_userInterface::No;
    delete win;
    WidgetTest::TearDown();
  }
  // Appends keyword blocks to the main menu file and reads the menu files again.
  void addMenuKeys(const QString& blocks) {
    const QString menu = path(QStringLiteral("INP/TL_MENU.INP"));
    ASSERT_TRUE(writeBytes(menu, readBytes(menu) + blocks.toLatin1()));
    ASSERT_EQ(menuConf().read(), 0);
  }
  void installAs(const QString& from, const QString& name) {
    const QString target = pgmDir + QLatin1Char('/') + name;
    QFile::remove(target);
    ASSERT_TRUE(QFile::copy(QStringLiteral(TL_BIN_DIR "/") + from, target));
    QFile::setPermissions(target, QFile::permissions(target) | QFileDevice::ExeOwner);
  }
  QString text(const QString& relative) const { return QString::fromLatin1(readBytes(path(relative))); }
  // Everything written into OUT by a tool of that name.
  QString toolOutput(const QString& tool) const {
    QString all;
    for (const QString& n : QDir(path(QStringLiteral("OUT"))).entryList({tool + QStringLiteral(".*")}, QDir::Files))
      if (!n.endsWith(QLatin1String(".J"))) all += text(QStringLiteral("OUT/") + n);
    return all;
  }
  // Names of the top-level popups of the menu bar.
  QStringList popupTitles() const {
    QStringList titles;
    for (QAction* a : win->menuBar()->actions())
      if (a->menu()) titles << a->menu()->title();
    return titles;
  }
};

}  // namespace

TEST_F(ParentMenuTest, MenuBarCarriesTheParentPopupsIdsAndCaptions) {
  EXPECT_EQ(win->windowTitle(), QStringLiteral("Vantrel Version 5.0"));
  EXPECT_EQ(popupTitles(), QStringList({"Con&figure ", " &Campaign ", "  &RINEX   ", "&Orbits/EOP", "&Processing",
                                        " &Service  ", "Con&version", "   RP&E    ", "   &User   ", "   &Help   "}));
  // Every popup opens with its own Alt+letter in one key press.
  QSet<QChar> mnemonics;
  for (const QString& title : popupTitles()) {
    const int at = title.indexOf(QLatin1Char('&'));
    ASSERT_GE(at, 0) << title.toStdString();
    EXPECT_TRUE(!mnemonics.contains(title.at(at + 1).toLower())) << title.toStdString();
    mnemonics.insert(title.at(at + 1).toLower());
  }
  const struct {
    int id;
    const char* caption;
  } items[] = {{95, "Set session/compute &date"}, {107, "Menu &variables"},  {102, "Change &general options"},
               {101, "&Update input files"},      {5, "&Reset menu layout"}, {9, "&Select active campaign"},
               {10, "Create &new campaign "},     {12, "Station &coordinates"}, {22, "&Tectonic plate assignment"},
               {57, "&Edit observation header file"}, {93, "Browse &program output"}, {94, "Browse &error message"},
               {96, "Edit &process control file (PCF)"}, {98, "&Reset CPU file"}, {108, "&Start RPE process"},
               {23, "&Fake program"},             {35, "Orbit &tool"},         {24, "Program 24"},
               {109, "User Program 0&1: FAKEPGM"}, {110, "User Program 0&2: "}, {118, "User Program 1&0: "},
               {119, "&General"},                 {122, "&Menu commands"}, {121, "&About"}};
  for (const auto& item : items) {
    QAction* a = win->parentAction(item.id);
    ASSERT_TRUE(a) << item.id;
    EXPECT_EQ(a->text(), QString::fromLatin1(item.caption)) << item.id;
  }
  EXPECT_TRUE(win->parentAction(109)->isEnabled());
  EXPECT_FALSE(win->parentAction(110)->isEnabled());
  // Id 62 has a program but no item; 63 is handled without an item.
  EXPECT_FALSE(win->parentAction(62));
  EXPECT_FALSE(win->parentAction(63));
  EXPECT_EQ(t_parentItems::instance().keyword(62), QStringLiteral("PGM62_INP"));
  EXPECT_EQ(t_parentItems::instance().keyword(101), QStringLiteral("GORLAN_INP"));
  EXPECT_EQ(t_parentItems::instance().keyword(118), QStringLiteral("USER10_INP"));
  EXPECT_EQ(t_parentItems::instance().keyword(23), QStringLiteral("FAKEPGM_INP"));
  EXPECT_TRUE(t_parentItems::instance().keyword(11).isEmpty());
  int programIds = 0;
  for (int id = 0; id < t_parentItems::kTableSize; ++id) programIds += t_parentItems::isProgramId(id) ? 1 : 0;
  EXPECT_EQ(programIds, 85);

  // About box and plot stub go through the message function.
  win->slotHelp(121);
  ASSERT_EQ(ui.messages.size(), 1);
  const QStringList about = ui.messages.first().split(QLatin1Char('\n'));
  ASSERT_EQ(about.size(), 6);
  EXPECT_EQ(about[0], QStringLiteral("Vantrel").leftJustified(23));
  EXPECT_EQ(about[4], QString(22, QLatin1Char('-')) + QLatin1Char(' '));
  // The release itself, not a placeholder.
  EXPECT_TRUE(about[5].startsWith(QLatin1String("Release ")) && about[5].trimmed().size() > 8) << about[5].toStdString();
  EXPECT_FALSE(about[5].contains(QLatin1String("time tag")));
  win->slotMenu(63);
  ASSERT_EQ(ui.messages.size(), 2);
  EXPECT_TRUE(ui.messages.last().startsWith(QLatin1String("This version of the menu program     \n")));
  EXPECT_EQ(win->menuId, -1);
}

TEST_F(ParentMenuTest, UserProgramsRunShownOthersHiddenAndRerunSurvivesCampaignSelection) {
  installProgram();
  // A terminal emulator stand-in marks the programs started with a window shown.
  const QString marker = path(QStringLiteral("shown.txt"));
  const QString term = path(QStringLiteral("term.sh"));
  ASSERT_TRUE(writeBytes(term, QStringLiteral("#!/bin/sh\necho \"$@\" >> '%1'\nexec \"$@\"\n").arg(marker).toLatin1()));
  QFile::setPermissions(term, QFile::permissions(term) | QFileDevice::ExeOwner);
  qputenv("TL_TERMINAL", term.toLocal8Bit());

  // The fake program's message file is shown after each run.
  const auto closeMessages = [] { whenShown<t_textwin>([](t_textwin* v) { v->slotClose(); }); };
  win->slotMenu(23);
  ASSERT_TRUE(win->inpFile);
  EXPECT_TRUE(win->toolButton(t_mainwin::Run)->isEnabled());
  closeMessages();
  win->slotRun();
  EXPECT_FALSE(QFile::exists(marker));
  EXPECT_TRUE(toolOutput(QStringLiteral("FAKEPGM")).contains(QLatin1String("FAKEPGM OUTPUT")));
  EXPECT_TRUE(win->toolButton(t_mainwin::Rerun)->isEnabled());

  win->slotMenu(109);
  ASSERT_TRUE(win->inpFile);
  closeMessages();
  win->slotRun();
  EXPECT_TRUE(text(QStringLiteral("shown.txt")).contains(QLatin1String("FAKEPGM")));
  qunsetenv("TL_TERMINAL");

  // Selecting the active campaign keeps the last program command for Rerun.
  whenShown<t_seldial>([](t_seldial* d) {
    EXPECT_EQ(d->windowTitle(), QStringLiteral("CAMPAIGN"));
    ASSERT_EQ(d->list()->count(), 2);
    EXPECT_EQ(d->list()->item(0)->text(), QStringLiteral("${TL}/CAMPA"));
    EXPECT_EQ(d->list()->item(1)->text(), QStringLiteral("${TL}/CAMPB"));
    d->list()->setCurrentRow(1);
    d->okButton()->click();
  });
  win->slotMenu(9);
  EXPECT_EQ(win->menuId, 109);
  EXPECT_EQ(menuConf().campaignDir(), QStringLiteral("${TL}/CAMPB"));
  EXPECT_TRUE(text(QStringLiteral("INP/TL_MENU.INP")).contains(QLatin1String("ACTIVE_CAMPAIGN 1  \"${TL}/CAMPB\"")));
}

// After a menu command that was cancelled (at "Previous input file not saved", or in its own
// dialog), Run runs the file on screen: its program runs, never the cancelled command's
// action; Rerun opens that file's command again.
TEST_F(ParentMenuTest, RunAfterACancelledCommandRunsTheFileOnScreen) {
  installProgram();
  addMenuKeys(block("NEWCAMP_INP", {"${TL}/INP/NEWCAMP.INP"}) + block("PGM24_INP", {"${TL}/INP/OTHER.INP"}));
  put(QStringLiteral("INP/NEWCAMP.INP"),
      block("LIST_SUBDIRS", {"\"NEWDIR\""}) + block("LIST_FILES", {}) + block("SOURCE_DIR", {"${TL}/SKEL"}) +
          QStringLiteral("\n# BEGIN_PANEL NO_CONDITION #####\n# Subdirectories > %%%%%%%% < # LIST_SUBDIRS\n# END_PANEL\n"));
  put(QStringLiteral("INP/OTHER.INP"), text(QStringLiteral("INP/FAKEPGM.INP")));
  const struct {
    int id;
    const char* command;
  } cases[] = {{10, "Create new campaign"}, {24, "Run Program of another program"}, {9, "Select active campaign"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    win->slotMenu(23);
    ASSERT_TRUE(win->inpFile);
    ui.clear();
    if (c.id == 9)
      whenShown<t_seldial>([](t_seldial* d) { d->reject(); });
    else
      ui.answers << t_userInterface::Cancel;  // "Previous input file not saved. Save it now?"
    win->slotMenu(c.id);
    ASSERT_TRUE(win->inpFile);
    EXPECT_EQ(QFileInfo(win->inpFile->name()).fileName(), QStringLiteral("FAKEPGM.INP"));
    EXPECT_EQ(win->menuId, 23);
    const QString previous = win->outputFile;
    whenShown<t_textwin>([](t_textwin* v) { v->slotClose(); });
    win->slotRun();
    // The program ran (a new output file); no campaign was made.
    EXPECT_NE(win->outputFile, previous);
    EXPECT_TRUE(readBytes(expandEnvVars(win->outputFile)).contains("FAKEPGM OUTPUT"));
    EXPECT_TRUE(win->toolButton(t_mainwin::Output)->isEnabled());
    EXPECT_FALSE(QFileInfo::exists(expandEnvVars(menuConf().campaignDir()) + QStringLiteral("/NEWDIR")));
    EXPECT_TRUE(ui.messages.filter(QStringLiteral("Campaign")).isEmpty()) << ui.messages.join('|').toStdString();
    ASSERT_TRUE(win->toolButton(t_mainwin::Rerun)->isEnabled());
    win->toolButton(t_mainwin::Rerun)->click();
    ASSERT_TRUE(win->inpFile);
    EXPECT_EQ(QFileInfo(win->inpFile->name()).fileName(), QStringLiteral("FAKEPGM.INP"));
    ui.answers << t_userInterface::No;
    win->slotCancel();
    ASSERT_FALSE(win->inpFile);
  }
}

TEST_F(ParentMenuTest, CreateCampaignMakesDirectoriesSaysWhatAndOverwritesOnlyOnYes) {
  addMenuKeys(block("NEWCAMP_INP", {"${TL}/INP/NEWCAMP.INP"}));
  menuConf().setActiveCampaign(QStringLiteral("${TL}/NEWCAMP"));
  put(QStringLiteral("SKEL/SESSIONS.SES"), QStringLiteral("new table\n"));
  put(QStringLiteral("INP/NEWCAMP.INP"),
      block("SYSOUT", {""}, "  ## widget = lineedit; path = DIR_OUT; ext = EXT_OUT; emptyallowed = true\n  # NEWCAMP\n") +
          block("LIST_SUBDIRS", {"\"ORB\"", "\"STA\"", "\"OUT\""}) + block("LIST_FILES", {"\"STA/SESSIONS.SES\""}) +
          block("SOURCE_DIR", {"${TL}/SKEL"}) +
          QStringLiteral("\n# BEGIN_PANEL NO_CONDITION #####\n# Output > %%%%%%%% < # SYSOUT\n# END_PANEL\n"));
  const QString campaign = path(QStringLiteral("NEWCAMP"));
  const QString sessions = path(QStringLiteral("NEWCAMP/STA/SESSIONS.SES"));
  win->slotMenu(10);
  ASSERT_TRUE(win->inpFile) << ui.messages.join('|').toStdString();
  win->slotRun();
  EXPECT_TRUE(QFileInfo(path(QStringLiteral("NEWCAMP/ORB"))).isDir());
  EXPECT_EQ(text(QStringLiteral("NEWCAMP/STA/SESSIONS.SES")), QStringLiteral("new table\n"));
  EXPECT_TRUE(ui.questions.isEmpty());
  // The user is told what was made; no program ran, so there is no output to offer.
  EXPECT_EQ(ui.messages, QStringList({QStringLiteral("Campaign ") + campaign + QStringLiteral(" created:\n") + campaign +
                                      QStringLiteral("/ORB/\n") + campaign + QStringLiteral("/STA/\n") + campaign +
                                      QStringLiteral("/OUT/\n") + sessions}));
  EXPECT_FALSE(win->toolButton(t_mainwin::Output)->isEnabled());
  EXPECT_TRUE(win->toolButton(t_mainwin::Rerun)->isEnabled());

  // Again over the user's edited file: No keeps it, and No is the question's default.
  put(QStringLiteral("NEWCAMP/STA/SESSIONS.SES"), QStringLiteral("edited\n"));
  ui.clear();
  ui.answers << t_userInterface::No;
  win->createCampaign(path(QStringLiteral("INP/NEWCAMP.INP")));
  ASSERT_EQ(ui.questions.size(), 1);
  EXPECT_TRUE(ui.questions.first().endsWith(QLatin1String("Overwrite these files?")));
  EXPECT_EQ(ui.noDefaults, QList<bool>({true}));
  EXPECT_EQ(text(QStringLiteral("NEWCAMP/STA/SESSIONS.SES")), QStringLiteral("edited\n"));
  EXPECT_EQ(ui.messages, QStringList({QStringLiteral("Campaign ") + campaign +
                                      QStringLiteral(": nothing created\nKept as they were:\n") + sessions}));

  // In the shown box Return answers No and keeps the file; Yes replaces it.
  t_widgetUi widgets;
  setUserInterface(&widgets);
  for (const bool yes : {false, true}) {
    bool noIsDefault = false;
    QString report;
    whenShown<QMessageBox>([&](QMessageBox* box) {
      noIsDefault = box->defaultButton() == box->button(QMessageBox::No);
      if (yes)
        box->button(QMessageBox::Yes)->click();
      else
        QTest::keyClick(box, Qt::Key_Return);
      whenShown<QMessageBox>([&](QMessageBox* told) {
        report = told->text();
        told->accept();
      });
    });
    win->createCampaign(path(QStringLiteral("INP/NEWCAMP.INP")));
    EXPECT_TRUE(noIsDefault);
    EXPECT_EQ(text(QStringLiteral("NEWCAMP/STA/SESSIONS.SES")), yes ? QStringLiteral("new table\n") : QStringLiteral("edited\n"));
    EXPECT_TRUE(report.startsWith(QStringLiteral("Campaign ") + campaign)) << report.toStdString();
    // A file replaced after Yes is told as replaced, never as created.
    EXPECT_EQ(report.endsWith(QStringLiteral("Replaced:\n") + sessions), yes) << report.toStdString();
    EXPECT_FALSE(report.contains(QLatin1String("created:"))) << report.toStdString();
  }
  setUserInterface(&ui);
}

TEST_F(ParentMenuTest, CpuFileReadResetAndInvalidEntry) {
  const QString good = block("LIST_OF_CPUS", {"\"alpha\" \"ssh alpha <COMMAND> <ARGV>\" \"x\" \"2\" \"5\"",
                                              "\"beta\" \"<COMMAND> <ARGV>\" \"y\" \"1\" \"3\" \"7\""});
  put(QStringLiteral("CPU/HOSTS.CPU"), good);
  {
    t_cpufile cpu(QStringLiteral("${TL}/CPU/HOSTS.CPU"), false);
    ASSERT_TRUE(cpu.isValid());
    ASSERT_EQ(cpu.entries().size(), 2);
    EXPECT_EQ(cpu.entries()[0].name, QStringLiteral("alpha"));
    EXPECT_EQ(cpu.entries()[0].jobs, 5);
    EXPECT_EQ(cpu.entries()[0].sixth, 0);  // five words: the sixth integer is 0
    EXPECT_EQ(cpu.entries()[1].sixth, 7);
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("CPU/HOSTS.CPU_lk"))));
  }
  {
    t_cpufile cpu(QStringLiteral("${TL}/CPU/HOSTS.CPU"), true);
    EXPECT_TRUE(cpu.isWritten());
  }
  const QString reset = text(QStringLiteral("CPU/HOSTS.CPU"));
  EXPECT_TRUE(reset.contains(QLatin1String("\"alpha\" \"ssh alpha <COMMAND> <ARGV>\" \"x\" \"2\" \"0\" \"0\"")))
      << reset.toStdString();
  EXPECT_TRUE(reset.contains(QLatin1String("\"beta\" \"<COMMAND> <ARGV>\" \"y\" \"1\" \"0\" \"7\"")));
  EXPECT_FALSE(QFile::exists(path(QStringLiteral("CPU/HOSTS.CPU_lk"))));
  // The menu's reset command names the file it reset and keeps the last program command.
  whenShown<QFileDialog>([&](QFileDialog* d) {
    EXPECT_EQ(d->nameFilters(), QStringList({"*.CPU"}));
    auto* name = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_TRUE(name);
    name->setText(path(QStringLiteral("CPU/HOSTS.CPU")));
    QMetaObject::invokeMethod(d, "accept");
  });
  win->slotMenu(98);
  EXPECT_EQ(ui.messages, QStringList({QStringLiteral("CPU File ") + path(QStringLiteral("CPU/HOSTS.CPU")) +
                                      QStringLiteral(" has been reset")}));
  EXPECT_EQ(win->menuId, -1);

  // An entry without <ARGV>: reported, and the file is not written.
  const QString bad = block("LIST_OF_CPUS", {"\"alpha\" \"<COMMAND>\" \"x\" \"2\" \"5\""});
  put(QStringLiteral("CPU/BAD.CPU"), bad);
  ui.clear();
  {
    t_cpufile cpu(QStringLiteral("${TL}/CPU/BAD.CPU"), true);
    EXPECT_FALSE(cpu.isValid());
    EXPECT_FALSE(cpu.isWritten());
  }
  EXPECT_EQ(ui.messages, QStringList({"<ARGV> part not found for CPU alpha"}));
  EXPECT_EQ(text(QStringLiteral("CPU/BAD.CPU")), bad);
  // Not a CPU file.
  put(QStringLiteral("CPU/OTHER.CPU"), block("SOMETHING", {"1"}));
  ui.clear();
  { t_cpufile cpu(QStringLiteral("${TL}/CPU/OTHER.CPU"), true); }
  ASSERT_EQ(ui.messages.size(), 1);
  EXPECT_TRUE(ui.messages.first().startsWith(QLatin1String("LIST_OF_CPUS not found in ")));
}

TEST_F(ParentMenuTest, StaleLockIsReportedAndRemovedOnlyWhenTheUserAgrees) {
  put(QStringLiteral("CPU/HOSTS.CPU"), block("LIST_OF_CPUS", {"\"alpha\" \"<COMMAND> <ARGV>\" \"x\" \"2\" \"5\""}));
  // A lock of this computer naming a pid far above any running process.
  if (tl::platform::hostTag().empty()) GTEST_SKIP() << "the host name does not identify this computer";
  put(QStringLiteral("CPU/HOSTS.CPU_lk"), QString::fromStdString(tl::platform::lockFileContent(2147483000)));
  menuConf().setConsoleMode(false);
  ui.answers << t_userInterface::No;
  // Asked before any wait: the CPU file's 1000 attempts 10 ms apart are not waited through.
  QElapsedTimer clock;
  clock.start();
  EXPECT_FALSE(lockWithStaleCheck(path(QStringLiteral("CPU/HOSTS.CPU")), 1000, 0.01));
  EXPECT_LT(clock.elapsed(), 1000);
  ASSERT_EQ(ui.questions.size(), 1);
  EXPECT_TRUE(ui.questions.first().contains(QLatin1String("is stale: process 2147483000 no longer exists")));
  EXPECT_TRUE(QFile::exists(path(QStringLiteral("CPU/HOSTS.CPU_lk"))));
  ui.answers << t_userInterface::Yes;
  EXPECT_TRUE(lockWithStaleCheck(path(QStringLiteral("CPU/HOSTS.CPU")), 2, 0.001));
  EXPECT_TRUE(unlockFile(path(QStringLiteral("CPU/HOSTS.CPU"))));
  // A lock held by a live process is never offered for removal, nor one of another computer or
  // one without a computer's name, whose process cannot be seen from here.
  for (const QString& kept : {QString::fromStdString(tl::platform::lockFileContent(1)), QStringLiteral("2147483000\n"),
                              QStringLiteral("2147483000\nother-host\n")}) {
    put(QStringLiteral("CPU/HOSTS.CPU_lk"), kept);
    ui.clear();
    EXPECT_FALSE(lockWithStaleCheck(path(QStringLiteral("CPU/HOSTS.CPU")), 2, 0.001));
    EXPECT_TRUE(ui.questions.isEmpty());
    EXPECT_EQ(tltest::readBytes(path(QStringLiteral("CPU/HOSTS.CPU_lk"))), kept.toLatin1());
  }
}

TEST_F(ParentMenuTest, ScriptProgramsFollowPgmnamAndRunPgms) {
  put(QStringLiteral("SCRIPT/S1"), QStringLiteral("RUN_PGMS\n"
                                                  "PGMNAM = \"FIRST\"\n"
                                                  "  # PGMNAM = \"COMMENTED\"\n"
                                                  "call RUN_PGMS\n"
                                                  "PGMNAM=\"SECOND\" ; more\n"
                                                  "RUN_PGMS\n"));
  bool ok = false;
  EXPECT_EQ(scriptPrograms(QStringLiteral("S1"), &ok), QStringList({"FIRST", "SECOND"}));
  EXPECT_TRUE(ok);
  EXPECT_TRUE(scriptPrograms(QStringLiteral("MISSING"), &ok).isEmpty());
  EXPECT_FALSE(ok);
}

TEST_F(ParentMenuTest, PcfProgramsAreOfferedAndTheirOptionFilesEdited) {
  installAs(QStringLiteral("tl_fake_taskhop"), QStringLiteral("TASKHOP"));
  put(QStringLiteral("PAN/PCFEDIT.INP"), block("LIST_OF_SCRIPTS", {"\"001\" \"S1\" \"A\"", "\"002\" \"NOPE\" \"A\""}) +
                                             QStringLiteral("\n# BEGIN_PANEL NO_CONDITION #####\n# > < LIST_OF_SCRIPTS\n# END_PANEL\n"));
  put(QStringLiteral("SCRIPT/S1"), QStringLiteral("PGMNAM = \"FAKEPGM\"\nRUN_PGMS\n"));
  put(QStringLiteral("OPT/A/FAKEPGM.INP"), text(QStringLiteral("INP/FAKEPGM.INP")));
  put(QStringLiteral("PCF/JOB.PCF"), QStringLiteral("pcf\n"));
  // The panel is missing: the master copy is offered (Yes), the PCF is chosen, the programs listed.
  whenShown<QFileDialog>([&](QFileDialog* d) {
    auto* name = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_TRUE(name);
    name->setText(path(QStringLiteral("PCF/JOB.PCF")));
    QMetaObject::invokeMethod(d, "accept");
  });
  QStringList offered;
  whenShown<t_seldial>([&](t_seldial* d) {
    for (int i = 0; i < d->list()->count(); ++i) offered << d->list()->item(i)->text();
    ASSERT_GE(d->list()->count(), 1);
    d->list()->item(0)->setSelected(true);
    d->okButton()->click();
  });
  win->edtRPE();
  EXPECT_EQ(offered, QStringList({" 001 S1         A          FAKEPGM.INP"}));
  EXPECT_TRUE(ui.messages.contains(QStringLiteral("Scripts Not found:\nNOPE\n"))) << ui.messages.join('|').toStdString();
  ASSERT_EQ(win->inpFileList.size(), 1);
  EXPECT_EQ(expandEnvVars(win->inpFileList.first()), path(QStringLiteral("OPT/A/FAKEPGM.INP")));
  EXPECT_TRUE(QFile::exists(path(QStringLiteral("OPT/A/TL_MENU.INP"))));
  EXPECT_TRUE(QFile::exists(path(QStringLiteral("INP/PCFEDIT.INP"))));

  // Without the auxiliary program the skeleton is not used and a message says why.
  QFile::remove(pgmDir + QStringLiteral("/TASKHOP"));
  ui.clear();
  EXPECT_TRUE(win->pcfSkeleton(QStringLiteral("${TL}/PCF/JOB.PCF"), true).isEmpty());
  EXPECT_FALSE(ui.messages.isEmpty());
  QStringList copies = QDir(path(QStringLiteral("INP"))).entryList({QStringLiteral("PCFEDIT.INP_*")});
  EXPECT_TRUE(copies.isEmpty()) << copies.join(' ').toStdString();
}

TEST_F(ParentMenuTest, EngineGetsMenuFileAndRequestFileAsTwoArguments) {
  installAs(QStringLiteral("tl_fake_engine"), QStringLiteral("FAKE_ENGINE"));
  const QString log = path(QStringLiteral("engine.log"));
  qputenv("FAKE_ENGINE_LOG", log.toLocal8Bit());
  win->runRpe(QStringLiteral("${TL}/INP/JOB WITH BLANK.INP"));
  for (int i = 0; i < 300 && !QFile::exists(log); ++i) pump(10);
  qunsetenv("FAKE_ENGINE_LOG");
  const QString request = menuConf().taskhopInpName();
  EXPECT_EQ(text(QStringLiteral("engine.log")),
            QStringLiteral("ARGC 2\nARG ") + menuConf().menuFileName() + QStringLiteral("\nARG ") + request + "\n");
  const QString written = QString::fromLatin1(readBytes(request));
  EXPECT_TRUE(written.contains(QLatin1String("MODUS 1  \"INTERACTIVE\""))) << written.toStdString();
  EXPECT_TRUE(written.contains(QLatin1String("RUN_RPE 1  \"${TL}/INP/JOB WITH BLANK.INP\"")));
  EXPECT_FALSE(QFile::exists(request + QStringLiteral("_lk")));
  // A missing engine: the start failure is reported.
  QFile::remove(pgmDir + QStringLiteral("/FAKE_ENGINE"));
  ui.clear();
  win->runRpe(QStringLiteral("${TL}/INP/X.INP"));
  ASSERT_EQ(ui.messages.size(), 1);
  EXPECT_TRUE(ui.messages.first().contains(QLatin1String("crepro: CreateProcess Error")));
}

TEST_F(ParentMenuTest, PanelUpdateKeepsUserValuesInMastersAndJobCopies) {
  const QString master = block("SYSOUT", {""}) + block("ALPHA", {"master"}) + block("NEWKEY", {"fresh"}) +
                         block("MSG_TEXT", {"new help"});
  put(QStringLiteral("PAN/TOOL.INP"), master);
  const QString user = block("ALPHA", {"mine"}) + block("OLDKEY", {"gone"}) + block("MSG_TEXT", {"old help"});
  for (const char* n : {"W/D1/TOOL.INP", "W/D1/TOOL.INP_123_4", "W/D2/tool.inp", "W/D2/TOOL.INP_1.2"})
    put(QString::fromLatin1(n), user);
  put(QStringLiteral("W/NOTDIR"), QStringLiteral("x"));
  put(QStringLiteral("INP/GORLAN.INP"), block("SYSOUT", {""}) + block("OLDPAN", {"TOOL.INP"}, "  ## path = PTH_GORLAN\n") +
                                            block("RADIO_UPDDIR", {"1"}) + block("UPDDIR", {"${TL}/W/*"}) +
                                            block("UPDOPT", {"UPDATE"}) + block("EXIOPT", {"EXISTING"}));
  win->updatePanels(path(QStringLiteral("INP/GORLAN.INP")));
  EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join('|').toStdString();
  for (const char* n : {"W/D1/TOOL.INP", "W/D1/TOOL.INP_123_4", "W/D2/tool.inp"}) {
    const QString t = text(QString::fromLatin1(n));
    EXPECT_TRUE(t.contains(QLatin1String("ALPHA 1  \"mine\""))) << n << t.toStdString();
    EXPECT_TRUE(t.contains(QLatin1String("NEWKEY 1  \"fresh\""))) << n;
    EXPECT_TRUE(t.contains(QLatin1String("MSG_TEXT 1  \"new help\""))) << n;
    EXPECT_FALSE(t.contains(QLatin1String("OLDKEY"))) << n;
  }
  EXPECT_TRUE(QFile::exists(path(QStringLiteral("W/D1/TOOL.old"))));
  EXPECT_EQ(text(QStringLiteral("W/D2/TOOL.INP_1.2")), user);  // a dotted suffix is no job copy
  const QString report = toolOutput(QStringLiteral("GORLAN"));
  EXPECT_TRUE(report.contains(QStringLiteral("UPDATE ") + path(QStringLiteral("W/D1/TOOL.INP")) +
                              QStringLiteral(" # keys =   4, new =  2, del =  1\n")))
      << report.toStdString();
  EXPECT_TRUE(report.contains(QStringLiteral("UPDATE ") + path(QStringLiteral("W/D1/TOOL.INP_123_4"))));

  // EXIOPT ALL copies the master where it is missing; an unreadable master changes nothing more.
  QDir(root).mkpath(QStringLiteral("W/D3"));
  put(QStringLiteral("INP/GORLAN.INP"), block("SYSOUT", {""}) + block("OLDPAN", {"TOOL.INP"}, "  ## path = PTH_GORLAN\n") +
                                            block("RADIO_UPDDIR", {"1"}) + block("UPDDIR", {"${TL}/W/D3"}) +
                                            block("UPDOPT", {"UPDATE"}) + block("EXIOPT", {"ALL"}));
  win->updatePanels(path(QStringLiteral("INP/GORLAN.INP")));
  EXPECT_EQ(text(QStringLiteral("W/D3/TOOL.INP")), master);
  QFile::remove(path(QStringLiteral("PAN/TOOL.INP")));
  const QString before = text(QStringLiteral("W/D1/TOOL.INP"));
  put(QStringLiteral("INP/GORLAN.INP"), block("SYSOUT", {""}) + block("OLDPAN", {"TOOL.INP"}, "  ## path = PTH_GORLAN\n") +
                                            block("RADIO_UPDDIR", {"1"}) + block("UPDDIR", {"${TL}/W/*"}) +
                                            block("UPDOPT", {"UPDATE"}) + block("EXIOPT", {"EXISTING"}));
  ui.clear();
  win->updatePanels(path(QStringLiteral("INP/GORLAN.INP")));
  EXPECT_FALSE(ui.messages.isEmpty());
  EXPECT_EQ(text(QStringLiteral("W/D1/TOOL.INP")), before);
  // Without a directory or list: wrong options.
  put(QStringLiteral("INP/GORLAN.INP"), block("OLDPAN", {"TOOL.INP"}) + block("RADIO_UPDDIR", {"0"}));
  ui.clear();
  win->updatePanels(path(QStringLiteral("INP/GORLAN.INP")));
  EXPECT_EQ(ui.messages, QStringList({"gorlan: wrong options"}));
}

TEST_F(ParentMenuTest, PanelUpdateKeepsEveryBackupAndRefusesAnUnknownMode) {
  put(QStringLiteral("PAN/TOOL.INP"), block("SYSOUT", {""}) + block("ALPHA", {"master"}));
  const QString own = block("ALPHA", {"mine"}) + block("OLDKEY", {"own"});
  const QString job = block("ALPHA", {"job"}) + block("OLDKEY", {"job only"});
  put(QStringLiteral("W/D1/TOOL.INP"), own);
  put(QStringLiteral("W/D1/TOOL.INP_77"), job);
  const auto options = [](const char* mode) {
    return block("SYSOUT", {""}) + block("OLDPAN", {"TOOL.INP"}, "  ## path = PTH_GORLAN\n") + block("RADIO_UPDDIR", {"1"}) +
           block("UPDDIR", {"${TL}/W/D1"}) + block("UPDOPT", {mode}) + block("EXIOPT", {"EXISTING"});
  };
  // A mode that is neither UPDATE nor COPY replaces no panel without the question of COPY.
  for (const char* mode : {"", "UPDATES"}) {
    put(QStringLiteral("INP/GORLAN.INP"), options(mode));
    ui.clear();
    win->updatePanels(path(QStringLiteral("INP/GORLAN.INP")));
    EXPECT_EQ(ui.messages, QStringList({"gorlan: wrong options"})) << mode;
    EXPECT_TRUE(ui.questions.isEmpty()) << mode;
    EXPECT_EQ(text(QStringLiteral("W/D1/TOOL.INP")), own) << mode;
    EXPECT_EQ(text(QStringLiteral("W/D1/TOOL.INP_77")), job) << mode;
  }
  // COPY replaces the panels only after Yes; No is the question's default.
  put(QStringLiteral("INP/GORLAN.INP"), options("COPY"));
  ui.clear();
  ui.answers << t_userInterface::No;
  win->updatePanels(path(QStringLiteral("INP/GORLAN.INP")));
  ASSERT_EQ(ui.questions.size(), 1);
  EXPECT_TRUE(ui.questions.first().contains(QLatin1String("Options stored in your panels will be overwritten.")));
  EXPECT_EQ(ui.noDefaults, QList<bool>({true}));
  EXPECT_EQ(text(QStringLiteral("W/D1/TOOL.INP")), own);
  EXPECT_EQ(text(QStringLiteral("W/D1/TOOL.INP_77")), job);
  // The master's namesake and its job copy each keep their own backup of the removed keyword.
  put(QStringLiteral("INP/GORLAN.INP"), options("UPDATE"));
  ui.clear();
  win->updatePanels(path(QStringLiteral("INP/GORLAN.INP")));
  EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join('|').toStdString();
  EXPECT_FALSE(text(QStringLiteral("W/D1/TOOL.INP")).contains(QLatin1String("OLDKEY")));
  EXPECT_EQ(text(QStringLiteral("W/D1/TOOL.old")), own);
  EXPECT_EQ(text(QStringLiteral("W/D1/TOOL_77.old")), job);
}

TEST_F(ParentMenuTest, OptionChangeTouchesOnlyMatchingValues) {
  const QString panel = block("ALPHA", {"one"}) + block("BETA", {"two"});
  put(QStringLiteral("V/A.INP"), panel);
  put(QStringLiteral("V/B.INP_12"), panel);
  put(QStringLiteral("V/C.TXT"), panel);
  put(QStringLiteral("INP/VESTIK.INP"),
      block("SYSOUT", {""}) + block("RADIO_UPDFIL", {"0"}) + block("RADIO_UPDDIR", {"1"}) + block("UPDDIR", {"${TL}/V"}) +
          block("NEW_ALPHA", {"uno"}) + block("OLD_ALPHA", {"nothing"}) + block("CHK_ALPHA", {"1"}) +
          block("NEW_BETA", {"due"}) + block("OLD_BETA", {"two"}) + block("CHK_BETA", {"0"}) +
          block("ADVANCED_USERS", {"0"}));
  win->changeOptions(path(QStringLiteral("INP/VESTIK.INP")));
  // OLD_ALPHA matches nothing, BETA is not checked: the files stay as they were.
  EXPECT_EQ(text(QStringLiteral("V/A.INP")), panel);
  EXPECT_EQ(text(QStringLiteral("V/B.INP_12")), panel);
  EXPECT_FALSE(toolOutput(QStringLiteral("VESTIK")).contains(QLatin1String("File: ")));

  put(QStringLiteral("INP/VESTIK.INP"),
      block("SYSOUT", {""}) + block("RADIO_UPDDIR", {"1"}) + block("UPDDIR", {"${TL}/V"}) + block("NEW_BETA", {"due"}) +
          block("OLD_BETA", {"two"}) + block("CHK_BETA", {"1"}) + block("ADVANCED_USERS", {"1"}) +
          block("UNIVERSAL", {"\"ALPHA\" \"\" \"any\"", "\"\" \"x\" \"y\""}));
  win->changeOptions(path(QStringLiteral("INP/VESTIK.INP")));
  for (const char* n : {"V/A.INP", "V/B.INP_12"}) {
    const QString t = text(QString::fromLatin1(n));
    EXPECT_TRUE(t.contains(QLatin1String("BETA 1  \"due\""))) << n << t.toStdString();
    EXPECT_TRUE(t.contains(QLatin1String("ALPHA 1  \"any\""))) << n;
  }
  EXPECT_EQ(text(QStringLiteral("V/C.TXT")), panel);
  const QString report = toolOutput(QStringLiteral("VESTIK"));
  EXPECT_TRUE(report.contains(QStringLiteral("File: ") + path(QStringLiteral("V/A.INP")) +
                              QStringLiteral(" Key: BETA Old: two New: due\n")))
      << report.toStdString();
  EXPECT_TRUE(report.contains(QStringLiteral(" Key: ALPHA Old:  New: any\n")));

  put(QStringLiteral("INP/VESTIK.INP"), block("SYSOUT", {""}) + block("RADIO_UPDDIR", {"0"}));
  ui.clear();
  win->changeOptions(path(QStringLiteral("INP/VESTIK.INP")));
  EXPECT_EQ(ui.messages, QStringList({"vestik: wrong options"}));
}

TEST_F(ParentMenuTest, ExpandDirPatternLastComponentStar) {
  QDir(root).mkpath(QStringLiteral("P/B"));
  QDir(root).mkpath(QStringLiteral("P/A"));
  put(QStringLiteral("P/FILE"), QStringLiteral("x"));
  QStringList dirs;
  expandDirPattern(dirs, QStringLiteral("${TL}/P/*"));
  EXPECT_EQ(dirs, QStringList({path(QStringLiteral("P/A")), path(QStringLiteral("P/B"))}));
  dirs.clear();
  expandDirPattern(dirs, QStringLiteral("${TL}/P/NONE"));
  EXPECT_EQ(dirs, QStringList({path(QStringLiteral("P/NONE"))}));
}

TEST_F(ParentMenuTest, StationFilesGoThroughTheAuxiliaryProgramAndOnlyNonCoordinatesAskForACompanion) {
  installAs(QStringLiteral("tl_fake_taskhop"), QStringLiteral("TASKHOP"));
  addMenuKeys(block("DIR_CRD", {"STA"}) + block("EXT_CRD", {"CRD"}) + block("DIR_STA", {"STA"}) +
              block("EXT_STA", {"STA"}) + block("CRD_EDIT_INP", {"${TL}/INP/CRDEDIT.INP"}) +
              block("STAX_EDIT_INP", {"${TL}/INP/CRDEDIT.INP"}) + block("TASKHOP_SCR", {"TASKHOP.SCR"}));
  put(QStringLiteral("PAN/CRDEDIT.INP"), block("FILE_EDIT", {""}, "  ## widget = lineedit\n") +
                                             QStringLiteral("\n# BEGIN_PANEL NO_CONDITION #####\n# > < FILE_EDIT\n# END_PANEL\n"));
  const QString log = path(QStringLiteral("taskhop.log"));
  qputenv("FAKE_TASKHOP_LOG", log.toLocal8Bit());
  const auto typeName = [this](QFileDialog* d, const QString& relative) {
    auto* name = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_TRUE(name);
    name->setText(path(relative));
    QMetaObject::invokeMethod(d, "accept");
  };
  QStringList titles;
  whenShown<QFileDialog>([&](QFileDialog* d) {
    titles << d->windowTitle();
    typeName(d, QStringLiteral("STA/NEW.CRD"));
  });
  win->slotMenu(12);
  EXPECT_EQ(titles, QStringList({"Edit Coordinates"}));
  ASSERT_EQ(ui.questions.size(), 1);  // the missing editor panel is taken from its master
  EXPECT_TRUE(ui.questions.first().contains(QLatin1String("CRDEDIT.INP does not exist,\nDo you wish to use ")));
  QString sent = text(QStringLiteral("taskhop.log"));
  EXPECT_TRUE(sent.contains(QLatin1String("TASKHOP_ACTION 1  \"CRD_EDIT\""))) << sent.toStdString();
  EXPECT_TRUE(sent.contains(QStringLiteral("FILE_EDIT 1  \"") + path(QStringLiteral("STA/NEW.CRD")) + "\""));
  EXPECT_TRUE(sent.contains(QStringLiteral("FILE_SCRATCH 1  \"") + path(QStringLiteral("SCR/TASKHOP.SCR")) + "\""));
  ASSERT_TRUE(win->inpFile);
  EXPECT_EQ(win->inpFile->name(), path(QStringLiteral("INP/CRDEDIT.INP")));

  // Station information for a new file asks for a skeleton coordinate file.
  ui.answers << t_userInterface::No;  // leave the open panel without saving
  titles.clear();
  put(QStringLiteral("STA/SKEL.CRD"), QStringLiteral("crd\n"));
  whenShown<QFileDialog>([&](QFileDialog* d) {
    titles << d->windowTitle();
    whenShown<QFileDialog>([&](QFileDialog* second) {
      titles << second->windowTitle();
      typeName(second, QStringLiteral("STA/SKEL.CRD"));
    });
    typeName(d, QStringLiteral("STA/NEW.STA"));
  });
  win->slotMenu(13);
  qunsetenv("FAKE_TASKHOP_LOG");
  EXPECT_EQ(titles, QStringList({"Station Info", "Select Skeleton Coordinate File"}));
  sent = text(QStringLiteral("taskhop.log"));
  EXPECT_TRUE(sent.contains(QLatin1String("TASKHOP_ACTION 1  \"STAX_EDIT\""))) << sent.toStdString();
  EXPECT_TRUE(sent.contains(QStringLiteral("FILE_CRD 1  \"") + path(QStringLiteral("STA/SKEL.CRD")) + "\""));

  // Without a coordinate extension the skeleton coordinate file is still asked for, on all files.
  menuConf().setValue(QStringLiteral("EXT_CRD"), QString());
  ui.answers << t_userInterface::No;
  titles.clear();
  QStringList filters;
  whenShown<QFileDialog>([&](QFileDialog* d) {
    titles << d->windowTitle();
    whenShown<QFileDialog>([&](QFileDialog* second) {
      titles << second->windowTitle();
      filters = second->nameFilters();
      second->reject();
    });
    typeName(d, QStringLiteral("STA/OTHER.STA"));
  });
  win->slotMenu(13);
  EXPECT_EQ(titles, QStringList({"Station Info", "Select Skeleton Coordinate File"}));
  EXPECT_TRUE(filters.contains(QStringLiteral("*.*"))) << filters.join(' ').toStdString();
}

TEST_F(ParentMenuTest, SessionTableMenuFilesAndLockedCampaignList) {
  put(QStringLiteral("STA/SESSIONS.INP"), text(QStringLiteral("INP/FAKEPGM.INP")));
  addMenuKeys(block("SESSION_TABLE", {"${TL}/STA/SESSIONS.INP"}));
  win->slotMenu(11);
  ASSERT_TRUE(win->inpFile);
  EXPECT_EQ(win->inpFile->name(), path(QStringLiteral("STA/SESSIONS.INP")));
  EXPECT_FALSE(win->toolButton(t_mainwin::Run)->isEnabled());  // edited, not run
  ui.answers << t_userInterface::No;
  ASSERT_TRUE(win->checkSaved());

  // The example menu files carry no panels: give two of them one.
  for (const char* f : {"INP/MENU_EXT.INP", "INP/MENU_CMP.INP"})
    put(QString::fromLatin1(f), text(QString::fromLatin1(f)) +
                                    QStringLiteral("\n# BEGIN_PANEL NO_CONDITION #####\n# > < PTH_INP\n# END_PANEL\n"));
  put(QStringLiteral("INP/MENU_EXT.INP"), text(QStringLiteral("INP/MENU_EXT.INP")).replace("PTH_INP\n# END", "EXT_INP\n# END"));
  win->slotMenu(7);
  ASSERT_TRUE(win->inpFile) << ui.messages.join('|').toStdString();
  EXPECT_EQ(win->inpFile->name(), path(QStringLiteral("INP/MENU_EXT.INP")));
  ui.answers << t_userInterface::No;
  ASSERT_TRUE(win->checkSaved());

  // The campaign list held by another process is not opened.
  put(QStringLiteral("INP/MENU_CMP.INP_lk"), QStringLiteral("1\n"));
  ui.clear();
  win->slotMenu(8);
  EXPECT_FALSE(win->inpFile);
  ASSERT_EQ(ui.messages.size(), 1);
  EXPECT_TRUE(ui.messages.first().startsWith(QLatin1String("lockFile: file\n")));
  QFile::remove(path(QStringLiteral("INP/MENU_CMP.INP_lk")));
  ui.clear();
  win->slotMenu(8);
  ASSERT_TRUE(win->inpFile) << ui.messages.join('|').toStdString();
  EXPECT_TRUE(holdsLock(path(QStringLiteral("INP/MENU_CMP.INP"))));
  // Another menu action re-reads the menu files while the list is still edited: the lock stays
  // until the list is closed.
  win->slotMenu(63);
  ASSERT_TRUE(win->inpFile);
  EXPECT_TRUE(holdsLock(path(QStringLiteral("INP/MENU_CMP.INP"))));
  EXPECT_TRUE(QFile::exists(path(QStringLiteral("INP/MENU_CMP.INP_lk"))));
  ui.answers << t_userInterface::No;
  ASSERT_TRUE(win->checkSaved());
  EXPECT_FALSE(holdsLock(path(QStringLiteral("INP/MENU_CMP.INP"))));
}

// Edit list of campaigns holds the lock on MENU_CMP.INP only while the list is open here:
// every way out of the command without it (Cancel at the question to save the file on
// screen, a list without panels) leaves no lock, so that this menu and others can open it
// later; a lock another menu holds is refused naming that menu's process.
TEST_F(ParentMenuTest, EditListOfCampaignsLeavesNoLockBehind) {
  const QString list = path(QStringLiteral("INP/MENU_CMP.INP"));
  const QString plain = text(QStringLiteral("INP/MENU_CMP.INP"));
  const QString withPanel = plain + QStringLiteral("\n# BEGIN_PANEL NO_CONDITION #####\n# > < PTH_INP\n# END_PANEL\n");

  // Cancel at "Previous input file not saved": the file on screen stays, the list is not
  // opened and not locked.
  put(QStringLiteral("INP/MENU_CMP.INP"), withPanel);
  win->slotMenu(23);
  ASSERT_TRUE(win->inpFile);
  t_inpfile* onScreen = win->inpFile;
  ui.clear();
  ui.answers << t_userInterface::Cancel;
  win->slotMenu(8);
  EXPECT_EQ(win->inpFile, onScreen);
  ASSERT_EQ(ui.questions.size(), 1);
  EXPECT_TRUE(ui.questions[0].contains(QLatin1String("Previous input file not saved")));
  EXPECT_FALSE(holdsLock(list));
  EXPECT_FALSE(QFile::exists(list + QStringLiteral("_lk")));
  ui.answers << t_userInterface::No;
  ASSERT_TRUE(win->checkSaved());

  // A list without panels cannot be edited, and the command says what the root lacks: no
  // lock either.
  put(QStringLiteral("INP/MENU_CMP.INP"), plain);
  ui.clear();
  win->slotMenu(8);
  EXPECT_FALSE(win->inpFile);
  ASSERT_EQ(ui.messages.size(), 1);
  EXPECT_TRUE(ui.messages[0].startsWith(QStringLiteral("\"Edit list of campaigns\" needs panels to edit in the menu file ") +
                                        list + QStringLiteral(" (named by MENU_CMP_INP), which holds none")))
      << ui.messages[0].toStdString();
  EXPECT_FALSE(QFile::exists(list + QStringLiteral("_lk")));

  // Another menu holds it: refused, naming the holder.
  put(QStringLiteral("INP/MENU_CMP.INP"), withPanel);
  put(QStringLiteral("INP/MENU_CMP.INP_lk"), QStringLiteral("1\n"));
  ui.clear();
  win->slotMenu(8);
  EXPECT_FALSE(win->inpFile);
  ASSERT_EQ(ui.messages.size(), 1) << ui.messages.join('|').toStdString();
  EXPECT_EQ(ui.messages[0], QStringLiteral("lockFile: file\n") + list + QStringLiteral("\ncannot be locked\nit is locked by process 1"));
  QFile::remove(list + QStringLiteral("_lk"));

  // Opened: locked while it is on screen, released when it is left.
  ui.clear();
  win->slotMenu(8);
  ASSERT_TRUE(win->inpFile) << ui.messages.join('|').toStdString();
  EXPECT_TRUE(holdsLock(list));
  ui.answers << t_userInterface::No;
  ASSERT_TRUE(win->checkSaved());
  EXPECT_FALSE(QFile::exists(list + QStringLiteral("_lk")));
}

// A campaign name typed in Edit list of campaigns is stored as typed: characters that no
// Latin-1 byte stands for ("東京") are kept as their UTF-8 bytes, never as '?', and the new
// campaign's folder gets that name on disk.
TEST_F(ParentMenuTest, ACampaignNameBeyondLatin1IsStoredAsTyped) {
  put(QStringLiteral("INP/MENU_CMP.INP"),
      text(QStringLiteral("INP/MENU_CMP.INP")) + block("CAMPAIGN", {"\"${TL}/CAMPA\""}, "  ## widget = uniline\n") +
          QStringLiteral("\n# BEGIN_PANEL NO_CONDITION #####\n# Campaigns > %%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%% < # CAMPAIGN\n"
                         "# END_PANEL\n"));
  win->slotMenu(8);
  ASSERT_TRUE(win->inpFile) << ui.messages.join('|').toStdString();
  t_field* field = nullptr;
  for (t_field* f : win->canvas->fields())
    if (f->keyword()->name() == QLatin1String("CAMPAIGN")) field = f;
  ASSERT_TRUE(field);
  ASSERT_FALSE(field->rows().isEmpty());
  QLineEdit* edit = field->rows().first()->edits().value(0);
  ASSERT_TRUE(edit);
  edit->selectAll();
  // Typed by an input method (the test's key clicks take Latin-1 only): each character as
  // one key event with its text.
  for (const QChar c : QString::fromUtf8("${TL}/Camp_\xe6\x9d\xb1\xe4\xba\xac")) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(edit, &press);
  }
  ASSERT_EQ(edit->text(), QString::fromUtf8("${TL}/Camp_\xe6\x9d\xb1\xe4\xba\xac"));
  ASSERT_EQ(win->slotSavePanels(), 1) << ui.messages.join('|').toStdString();
  const QByteArray saved = readBytes(path(QStringLiteral("INP/MENU_CMP.INP")));
  EXPECT_TRUE(saved.contains("CAMPAIGN 1  \"\\\"${TL}/Camp_\xe6\x9d\xb1\xe4\xba\xac\\\"\"") ||
              saved.contains("\"${TL}/Camp_\xe6\x9d\xb1\xe4\xba\xac\""))
      << saved.toStdString();
  EXPECT_FALSE(saved.contains("Camp_?"));

  // The stored name (8-bit, one character per byte) becomes the active campaign; its folder
  // is made under the UTF-8 name.
  t_inpfile list(path(QStringLiteral("INP/MENU_CMP.INP")), -1);
  const t_keyword* key = list.findKeyword(QStringLiteral("CAMPAIGN"));
  ASSERT_TRUE(key);
  QString campaign = key->value();
  campaign.remove(QLatin1Char('"'));
  EXPECT_EQ(campaign.toLatin1(), QByteArray("${TL}/Camp_\xe6\x9d\xb1\xe4\xba\xac"));
  menuConf().setActiveCampaign(campaign);
  put(QStringLiteral("INP/NEWCAMP.INP"), block("LIST_SUBDIRS", {"\"ORB\""}) + block("LIST_FILES", {}) +
                                             block("SOURCE_DIR", {"${TL}"}) +
                                             QStringLiteral("\n# BEGIN_PANEL NO_CONDITION #####\n# X\n# END_PANEL\n"));
  ui.clear();
  win->createCampaign(path(QStringLiteral("INP/NEWCAMP.INP")));
  const std::string folder = QFile::encodeName(root).toStdString() + "/Camp_\xe6\x9d\xb1\xe4\xba\xac/ORB";
  EXPECT_TRUE(QFileInfo(QFile::decodeName(QByteArray::fromStdString(folder))).isDir()) << ui.messages.join('|').toStdString();
  EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("Camp_?"))));
}

// Help > Menu commands opens the page of the processing menu's commands; it names every
// popup of the menu bar and the session table's form.
TEST_F(ParentMenuTest, HelpOnTheMenuCommands) {
  QAction* item = win->parentAction(122);
  ASSERT_TRUE(item);
  const QList<QWidget*> before = QApplication::topLevelWidgets();
  item->trigger();
  t_textwin* viewer = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (!before.contains(w) && qobject_cast<t_textwin*>(w)) viewer = qobject_cast<t_textwin*>(w);
  ASSERT_TRUE(viewer) << ui.messages.join('|').toStdString();
  ASSERT_TRUE(viewer->browser());
  EXPECT_EQ(viewer->windowTitle(), path(QStringLiteral("HLP/PARENT.HLP")));
  const QString text = viewer->browser()->toPlainText();
  for (const char* words : {"Campaign", "Select active campaign", "Edit list of campaigns", "Create new campaign",
                            "Edit session table", "LIST_OF_SESSIONS", "Edit CPU file", "Reset CPU file",
                            "Start RPE process", "Edit PCF program input files"})
    EXPECT_TRUE(text.contains(QLatin1String(words))) << words;
  viewer->slotClose();
}

// Folders of a new campaign that cannot be created are told in one warning, each with the
// system's reason; a campaign folder that cannot be created stops at once.
TEST_F(ParentMenuTest, CreateCampaignTellsWhyAFolderCannotBeMade) {
  put(QStringLiteral("INP/NEWCAMP.INP"), block("LIST_SUBDIRS", {"\"ORB\"", "\"ORB/SUB\"", "\"STA\""}) +
                                             block("LIST_FILES", {}) + block("SOURCE_DIR", {"${TL}"}) +
                                             QStringLiteral("\n# BEGIN_PANEL NO_CONDITION #####\n# X\n# END_PANEL\n"));
  put(QStringLiteral("AFILE"), QStringLiteral("a file, not a folder\n"));
  menuConf().setActiveCampaign(QStringLiteral("${TL}/AFILE/CAMP"));
  ui.clear();
  win->createCampaign(path(QStringLiteral("INP/NEWCAMP.INP")));
  EXPECT_EQ(ui.warnings, QStringList(QStringLiteral("Error Creating Directory ") + path(QStringLiteral("AFILE/CAMP")) +
                                     QStringLiteral(":\nNot a directory")));
  EXPECT_EQ(ui.messages, ui.warnings);

  menuConf().setActiveCampaign(QStringLiteral("${TL}/CAMPX"));
  put(QStringLiteral("CAMPX/ORB"), QStringLiteral("a file where a folder should be\n"));
  ui.clear();
  win->createCampaign(path(QStringLiteral("INP/NEWCAMP.INP")));
  const QString campaign = path(QStringLiteral("CAMPX"));
  EXPECT_EQ(ui.warnings, QStringList(QStringLiteral("Campaign ") + campaign + QStringLiteral(" created:\n") + campaign +
                                     QStringLiteral("/STA/\nError Creating Directory:\n") + campaign +
                                     QStringLiteral("/ORB: a file of that name is in the way\n") + campaign +
                                     QStringLiteral("/ORB/SUB: Not a directory")));
  EXPECT_EQ(ui.messages, ui.warnings);
}

// A file that no menu command opened (the framework window's file named on its command line)
// gets Rerun after its run like any other: Rerun opens that file again for running.
TEST_F(ParentMenuTest, RerunOpensAFileGivenOnTheCommandLineAgain) {
  const QString file = path(QStringLiteral("INP/FAKEPGM.INP"));
  win->inpFileList << file;
  win->editInpFiles(true);
  ASSERT_TRUE(win->inpFile);
  EXPECT_EQ(win->menuId, -1);
  win->slotRun();
  EXPECT_FALSE(win->inpFile);
  ASSERT_TRUE(win->toolButton(t_mainwin::Rerun)->isEnabled());
  win->toolButton(t_mainwin::Rerun)->click();
  ASSERT_TRUE(win->inpFile) << ui.messages.join('|').toStdString();
  EXPECT_EQ(win->inpFile->name(), file);
  EXPECT_TRUE(win->toolButton(t_mainwin::Run)->isEnabled());
}

TEST_F(ParentMenuTest, ResetAppearanceOnlyAfterYes) {
  ui.answers << t_userInterface::No;
  win->resize(900, 700);
  win->slotMenu(5);
  EXPECT_EQ(win->size(), QSize(900, 700));
  win->slotMenu(5);  // default answer Yes
  EXPECT_EQ(win->size(), QSize(750, 500));
  EXPECT_EQ(menuConf().value(QStringLiteral("MAIN_PALETTE")), QStringLiteral("192 192 192 192 192 192"));
  EXPECT_EQ(menuConf().value(QStringLiteral("FONTTYPE_LARGE")), QStringLiteral("Courier"));
  EXPECT_EQ(menuConf().value(QStringLiteral("FONTSIZE_LARGE")), QStringLiteral("14"));
  EXPECT_EQ(QApplication::palette().color(QPalette::Active, QPalette::Window), QColor(192, 192, 192));
  EXPECT_EQ(ui.questions.size(), 2);
  EXPECT_TRUE(ui.questions.first().endsWith(QLatin1String("Do you really want to reset the default appearance?")));
  // No is the default button of this question: Return in the shown box keeps the appearance.
  EXPECT_EQ(ui.noDefaults, QList<bool>({true, true}));
  t_widgetUi widgets;
  bool noIsDefault = false;
  whenShown<QMessageBox>([&](QMessageBox* box) {
    noIsDefault = box->defaultButton() == box->button(QMessageBox::No);
    QTest::keyClick(box, Qt::Key_Return);
  });
  EXPECT_EQ(widgets.question(QStringLiteral("Question"), QStringLiteral("Reset?"), false, true), t_userInterface::No);
  EXPECT_TRUE(noIsDefault);
}

TEST_F(ParentMenuTest, ObservationFilesBrowseAsTextOrBinaryDump) {
  addMenuKeys(block("DIR_PSH", {"OBS"}) + block("EXT_PSH", {"PSH"}) + block("EXT_CSH", {"CSH"}) +
              block("EXT_PZH", {"PZH"}) + block("EXT_CZH", {"CZH"}));
  put(QStringLiteral("OBS/A.PSH"), QStringLiteral("header\n"));
  ASSERT_TRUE(writeBytes(path(QStringLiteral("OBS/A.PZH")), QByteArray("AB\x00\x01", 4)));
  QStringList filters;
  QString shown;
  for (const auto& c : {std::make_pair(57, "OBS/A.PSH"), std::make_pair(58, "OBS/A.PZH")}) {
    whenShown<QFileDialog>([&](QFileDialog* d) {
      filters = d->nameFilters();
      auto* name = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      ASSERT_TRUE(name);
      name->setText(path(QString::fromLatin1(c.second)));
      QMetaObject::invokeMethod(d, "accept");
    });
    win->slotMenu(c.first);
    pump(20);
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* v = qobject_cast<t_textwin*>(w); v && v->isVisible()) {
        shown += v->windowTitle() + QLatin1Char('|') + v->textEdit()->toPlainText();
        v->slotClose();
      }
  }
  EXPECT_EQ(filters, QStringList({"*.PSH", "*.CSH", "*.PZH", "*.CZH", "*.*"}));
  EXPECT_TRUE(shown.startsWith(QLatin1String("OBSHEAD|header"))) << shown.toStdString();
  EXPECT_TRUE(shown.contains(QLatin1String("OBSFILE|00000000  41 42 00 01"))) << shown.toStdString();
  EXPECT_TRUE(shown.contains(QLatin1String("AB..")));
  EXPECT_EQ(win->menuId, -1);
}

TEST_F(ParentMenuTest, RunCommandStartsTheEngineAndTheUpdateToolReportsAPartialRun) {
  installAs(QStringLiteral("tl_fake_engine"), QStringLiteral("FAKE_ENGINE"));
  addMenuKeys(block("RUNRPE_INP", {"${TL}/INP/RUNRPE.INP"}) + block("GORLAN_INP", {"${TL}/INP/GORLAN.INP"}));
  const QString panel = QStringLiteral("\n# BEGIN_PANEL NO_CONDITION #####\n# > < UPDOPT\n# END_PANEL\n");
  put(QStringLiteral("INP/RUNRPE.INP"), block("SYSOUT", {""}) + block("UPDOPT", {"x"}, "  ## widget = lineedit\n") + panel);
  const QString log = path(QStringLiteral("engine.log"));
  qputenv("FAKE_ENGINE_LOG", log.toLocal8Bit());
  win->slotMenu(108);
  ASSERT_TRUE(win->inpFile);
  win->slotRun();
  for (int i = 0; i < 300 && !QFile::exists(log); ++i) pump(10);
  qunsetenv("FAKE_ENGINE_LOG");
  EXPECT_TRUE(text(QStringLiteral("engine.log")).startsWith(QLatin1String("ARGC 2\n")));
  EXPECT_TRUE(QString::fromLatin1(readBytes(menuConf().taskhopInpName()))
                  .contains(QStringLiteral("RUN_RPE 1  \"") + path(QStringLiteral("INP/RUNRPE.INP")) + "\""));
  EXPECT_TRUE(win->toolButton(t_mainwin::Rerun)->isEnabled());

  // Two masters, the second unreadable: the first one's panels are updated and reported, then
  // the tool stops with a message and nothing more is changed.
  put(QStringLiteral("PAN/TOOL.INP"), block("ALPHA", {"master"}));
  put(QStringLiteral("W/D1/TOOL.INP"), block("ALPHA", {"mine"}) + block("BETA", {"b"}));
  put(QStringLiteral("W/D1/OTHER.INP"), block("GAMMA", {"g"}));
  put(QStringLiteral("INP/GORLAN.INP"), block("SYSOUT", {""}) +
                                            block("OLDPAN", {"TOOL.INP", "OTHER.INP"}, "  ## widget = uniline; path = PTH_GORLAN\n") +
                                            block("RADIO_UPDDIR", {"1"}) + block("UPDDIR", {"${TL}/W/D1"}) +
                                            block("UPDOPT", {"UPDATE"}, "  ## widget = lineedit\n") +
                                            block("EXIOPT", {"EXISTING"}) + panel);
  win->slotMenu(101);
  ASSERT_TRUE(win->inpFile);
  ui.clear();
  win->slotRun();
  EXPECT_EQ(ui.busyDepth, 0);
  EXPECT_TRUE(text(QStringLiteral("W/D1/TOOL.INP")).contains(QLatin1String("ALPHA 1  \"mine\"")));
  EXPECT_EQ(text(QStringLiteral("W/D1/OTHER.INP")), block("GAMMA", {"g"}));
  EXPECT_TRUE(ui.messages.contains(QStringLiteral("Cannot read master panel ") + path(QStringLiteral("PAN/OTHER.INP"))))
      << ui.messages.join('|').toStdString();
  const QString report = toolOutput(QStringLiteral("GORLAN"));
  EXPECT_TRUE(report.contains(QStringLiteral("UPDATE ") + path(QStringLiteral("W/D1/TOOL.INP")))) << report.toStdString();
  EXPECT_TRUE(report.contains(QStringLiteral("STOPPED: cannot read master panel ")));
}

TEST_F(ParentMenuTest, FileListsOfCpuAndOptionFiles) {
  installProgram();
  win->slotMenu(23);  // a program command to come back to
  ASSERT_TRUE(win->inpFile);
  ui.answers << t_userInterface::No;
  ASSERT_TRUE(win->checkSaved());
  // Nothing chosen for the CPU files: no editing, the program command stays for Rerun.
  whenShown<QFileDialog>([](QFileDialog* d) { d->reject(); });
  win->slotMenu(97);
  EXPECT_FALSE(win->inpFile);
  EXPECT_EQ(win->menuId, 23);
  // Two option files chosen: both are edited in turn.
  put(QStringLiteral("OPT/A/ONE.INP"), text(QStringLiteral("INP/FAKEPGM.INP")));
  put(QStringLiteral("OPT/A/TWO.INP"), text(QStringLiteral("INP/FAKEPGM.INP")));
  whenShown<QFileDialog>([&](QFileDialog* d) {
    EXPECT_EQ(d->fileMode(), QFileDialog::ExistingFiles);
    EXPECT_EQ(d->nameFilters(), QStringList({"*.INP"}));
    d->setDirectory(path(QStringLiteral("OPT/A")));
    auto* name = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_TRUE(name);
    name->setText(QStringLiteral("\"ONE.INP\" \"TWO.INP\""));
    QMetaObject::invokeMethod(d, "accept");
  });
  win->slotMenu(100);
  ASSERT_EQ(win->inpFileList.size(), 2);
  ASSERT_TRUE(win->inpFile);
  EXPECT_EQ(win->inpFile->name(), path(QStringLiteral("OPT/A/ONE.INP")));
  EXPECT_EQ(win->menuId, 100);
}

// A reset writes job count 0 into every entry on disk in each form a CPU file comes in: rows
// without a field, one quoted value per entry, and a table (uniline) shown in a panel, which
// the menu also edits. A list shown in another kind of field is not written at all.
TEST_F(ParentMenuTest, CpuFileResetWritesZeroJobsInEveryForm) {
  const QString panel = QStringLiteral(
      "\n# BEGIN_PANEL NO_CONDITION #####\n# CPUs\n#   > %%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%% < # LIST_OF_CPUS\n"
      "# END_PANEL\n");
  const QString alpha = QStringLiteral("\"alpha\" \"ssh alpha <COMMAND> <ARGV>\" \"x\" \"2\" \"5\"");
  const QString beta = QStringLiteral("\"beta\" \"<COMMAND> <ARGV>\" \"y\" \"1\" \"3\" \"7\"");
  const QString alpha0 = QStringLiteral("\"alpha\" \"ssh alpha <COMMAND> <ARGV>\" \"x\" \"2\" \"0\" \"0\"");
  const QString beta0 = QStringLiteral("\"beta\" \"<COMMAND> <ARGV>\" \"y\" \"1\" \"0\" \"7\"");
  // The writer's form: one row stands on the name line, more on lines of their own.
  const auto rows = [](const QStringList& lines, const QString& extra) {
    QString s = QStringLiteral("\nLIST_OF_CPUS %1").arg(lines.size());
    if (lines.size() == 1) return s + QStringLiteral("  ") + lines.first() + QLatin1Char('\n') + extra;
    s += QLatin1Char('\n');
    for (const QString& l : lines) s += QStringLiteral("  ") + l + QLatin1Char('\n');
    return s + extra;
  };
  const struct {
    const char* form;
    QString before;
    QString after;  // empty: the file is kept as it was
    bool editable;
  } cases[] = {
      {"rows, no field", rows({alpha, beta}, QString()), rows({alpha0, beta0}, QString()), false},
      {"one quoted value per entry", block("LIST_OF_CPUS", {alpha, beta}), rows({alpha0, beta0}, QString()), false},
      {"table in a panel", rows({alpha, beta}, "  ## widget = uniline\n") + panel,
       rows({alpha0, beta0}, "  ## widget = uniline\n\n") + panel, true},
      {"one-row table in a panel", rows({alpha}, "  ## widget = uniline\n") + panel,
       rows({alpha0}, "  ## widget = uniline\n\n") + panel, true},
      {"one-line field in a panel", rows({alpha, beta}, "  ## widget = lineedit\n") + panel, QString(), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.form);
    put(QStringLiteral("CPU/HOSTS.CPU"), c.before);
    ui.clear();
    {
      t_cpufile cpu(QStringLiteral("${TL}/CPU/HOSTS.CPU"), true);
      EXPECT_EQ(cpu.isWritten(), !c.after.isEmpty());
    }
    EXPECT_EQ(text(QStringLiteral("CPU/HOSTS.CPU")), c.after.isEmpty() ? c.before : c.after);
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("CPU/HOSTS.CPU_lk"))));
    if (c.after.isEmpty()) {
      ASSERT_EQ(ui.messages.size(), 1);
      EXPECT_TRUE(ui.messages.first().contains(QLatin1String("The file is not written")));
    } else {
      EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join('|').toStdString();
    }
    if (!c.editable) continue;
    // The same file opens in the editor.
    ui.clear();
    win->inpFileList = QStringList{path(QStringLiteral("CPU/HOSTS.CPU"))};
    win->editInpFiles(false);
    EXPECT_TRUE(win->inpFile) << ui.messages.join('|').toStdString();
    ui.answers << t_userInterface::No;
    EXPECT_TRUE(win->checkSaved());
  }

  // The menu's reset of the table form says so, and the bytes agree.
  put(QStringLiteral("CPU/HOSTS.CPU"), rows({alpha, beta}, "  ## widget = uniline\n") + panel);
  ui.clear();
  whenShown<QFileDialog>([&](QFileDialog* d) {
    auto* name = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_TRUE(name);
    name->setText(path(QStringLiteral("CPU/HOSTS.CPU")));
    QMetaObject::invokeMethod(d, "accept");
  });
  win->slotMenu(98);
  EXPECT_EQ(ui.messages, QStringList({QStringLiteral("CPU File ") + path(QStringLiteral("CPU/HOSTS.CPU")) +
                                      QStringLiteral(" has been reset")}));
  EXPECT_EQ(text(QStringLiteral("CPU/HOSTS.CPU")), rows({alpha0, beta0}, "  ## widget = uniline\n\n") + panel);

  // Reading the written file back does not give up the lock that the writer still holds.
  {
    t_cpufile cpu(QStringLiteral("${TL}/CPU/HOSTS.CPU"), false);
    ASSERT_TRUE(cpu.lockAndRead());
    ASSERT_TRUE(cpu.write());
    EXPECT_TRUE(holdsLock(path(QStringLiteral("CPU/HOSTS.CPU"))));
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("CPU/HOSTS.CPU_lk"))));
    EXPECT_TRUE(cpu.writeAndUnlock());
  }
  EXPECT_FALSE(QFile::exists(path(QStringLiteral("CPU/HOSTS.CPU_lk"))));
}

// A lock held by a live process: the window goes on handling events while the menu waits,
// a box names the file and the holder and lets the user give up, and the reset then says in
// the window, at once, that the file could not be locked and by whom.
TEST_F(ParentMenuTest, LockWaitKeepsTheWindowAliveAndAFailedResetSaysWhoHoldsTheLock) {
  const QString cpu = path(QStringLiteral("CPU/HOSTS.CPU"));
  const QString before = block("LIST_OF_CPUS", {"\"alpha\" \"<COMMAND> <ARGV>\" \"x\" \"2\" \"5\""});
  put(QStringLiteral("CPU/HOSTS.CPU"), before);
  // Process 1 of this computer runs as long as the computer does.
  const QString holder = QString::fromStdString(tl::platform::lockFileContent(1));
  put(QStringLiteral("CPU/HOSTS.CPU_lk"), holder);
  const QString host = QString::fromStdString(tl::platform::hostTag());
  const QString named = host.isEmpty() ? QStringLiteral("process 1") : QStringLiteral("process 1 on computer ") + host;
  EXPECT_EQ(lockHolder(cpu), named);

  t_widgetUi widgets;
  setUserInterface(&widgets);
  int ticks = 0;
  QTimer ticker;
  QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
  ticker.start(20);

  // Locking with a few attempts: events keep coming during the 0.6 s wait, and the box shows.
  QString waitText;
  QString failure;
  whenShown<QProgressDialog>([&](QProgressDialog* d) { waitText = d->labelText(); });
  whenShown<QMessageBox>([&](QMessageBox* box) {
    failure = box->text();
    box->accept();
  });
  QElapsedTimer clock;
  clock.start();
  EXPECT_FALSE(lockFile(cpu, 30, 0.02));
  EXPECT_GE(clock.elapsed(), 550);
  EXPECT_EQ(failure, QStringLiteral("lockFile: file\n") + cpu + QStringLiteral("\ncannot be locked\nit is locked by ") + named);
  EXPECT_GE(ticks, 10);  // about 30 at 20 ms; a frozen window handles none
  EXPECT_EQ(waitText, QStringLiteral("Waiting for the lock of\n") + cpu + QStringLiteral("\nheld by ") + named);

  // The reset gives up when the user cancels the wait and says so in the window.
  whenShown<QFileDialog>([&](QFileDialog* d) {
    auto* name = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_TRUE(name);
    name->setText(cpu);
    QMetaObject::invokeMethod(d, "accept");
  });
  qint64 cancelled = -1;
  qint64 told = -1;
  QString message;
  whenShown<QProgressDialog>([&](QProgressDialog* d) {
    cancelled = clock.elapsed();
    d->cancel();
  });
  // A message box on the way that is not the reset's own is closed and fails the test below.
  std::function<void(QMessageBox*)> answer = [&](QMessageBox* box) {
    if (!box->text().startsWith(QLatin1String("CPU File "))) {
      message += box->text() + QLatin1Char('|');
      box->accept();
      whenShown<QMessageBox>(answer);
      return;
    }
    told = clock.elapsed();
    message += box->text();
    box->accept();
  };
  whenShown<QMessageBox>(answer);
  clock.restart();
  win->slotMenu(98);
  setUserInterface(&ui);
  ASSERT_GE(cancelled, 0);
  ASSERT_GE(told, 0) << message.toStdString();
  EXPECT_LT(told - cancelled, 1000);
  EXPECT_LT(told, 5000);  // not the full 10-s wait
  EXPECT_EQ(message, QStringLiteral("CPU File ") + cpu + QStringLiteral(" cannot be locked:\nit is locked by ") + named);
  EXPECT_EQ(text(QStringLiteral("CPU/HOSTS.CPU")), before);
  EXPECT_EQ(tltest::readBytes(path(QStringLiteral("CPU/HOSTS.CPU_lk"))), holder.toLatin1());
  EXPECT_FALSE(QApplication::activeModalWidget());
}

namespace {
class ParentMenuOnTheExampleRoot : public WidgetTest {};
}  // namespace

// On the example root, which sets up Taurelon's menu and not the parent package's, every
// command of the parent menu bar either works (the date dialog, fonts, colours, the layout
// reset, program output) or says once what the root lacks for it, naming the keywords or the
// menu file without panels, and does nothing else: no file dialog (none with the filter "*."),
// no second message, no file opened, and Rerun keeps the command it had.
TEST_F(ParentMenuOnTheExampleRoot, EveryCommandWorksOrSaysOnceWhatTheRootLacks) {
  t_mainwin win;
  win.createMenus();
  win.show();
  QList<QAction*> commands;
  for (QAction* a : win.menuBar()->findChildren<QAction*>())
    if (a->data().isValid() && !a->menu() && a->data().toInt() < 119) commands << a;
  ASSERT_GE(commands.size(), 100);
  const QSet<int> working = {0, 1, 2, 3, 4, 5, 93, 95};
  const QMap<int, QString> lacks = {
      {9, "the keyword CAMPAIGN, which"},
      {107, "panels to edit in the menu file " + path("INP/MENU_VAR.INP") + " (named by MENU_VAR_INP), which holds none"},
      {97, "the keywords PTH_CPU and EXT_CPU, which"},
      {12, "the keywords DIR_CRD and EXT_CRD, which"},
      {94, "the keyword PTH_ERR, which"},
      {23, "the keyword PGM23_INP, which"},
  };
  QStringList dialogs;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&dialogs] {
    QWidget* m = QApplication::activeModalWidget();
    if (!m || !m->isVisible()) return;
    QString d = QString::fromLatin1(m->metaObject()->className());
    if (auto* f = qobject_cast<QFileDialog*>(m)) d += " " + f->nameFilters().join(';');
    dialogs << d;
    QMetaObject::invokeMethod(m, "reject");
  });
  poll.start(10);
  for (QAction* a : commands) {
    const int id = a->data().toInt();
    const QString caption = a->text().remove('&').trimmed();
    SCOPED_TRACE(QString("%1 %2").arg(id).arg(caption).toStdString());
    ui.clear();
    ui.answers << t_userInterface::No;
    dialogs.clear();
    win.menuId = 140;
    a->trigger();
    if (working.contains(id)) {
      EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join('|').toStdString();
    } else {
      ASSERT_EQ(ui.messages.size(), 1) << ui.messages.join('|').toStdString();
      EXPECT_TRUE(ui.messages[0].startsWith('"' + caption + "\" needs ")) << ui.messages[0].toStdString();
      if (lacks.contains(id)) {
        EXPECT_TRUE(ui.messages[0].contains(lacks[id])) << ui.messages[0].toStdString();
      }
      EXPECT_TRUE(ui.messages[0].endsWith("Help > Menu commands says what each command needs."));
      EXPECT_TRUE(dialogs.isEmpty()) << dialogs.join('|').toStdString();
      EXPECT_FALSE(win.inpFile);
      EXPECT_EQ(win.menuId, 140);
    }
    for (const QString& d : dialogs) EXPECT_FALSE(d.contains("*. ") || d.endsWith("*.")) << d.toStdString();
    if (win.inpFile) win.slotCancel();
  }
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w != &win && w->isVisible()) w->close();
}
