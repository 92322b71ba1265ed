// The framework main window with the runner: walking an input file's panels, saving, running
// the fake program, showing its output; missing programs, rerun, locks and failures.
#include "../widgetfixture.h"
#include "platform.h"
#include "base/crepro.h"
#include "base/lockfile.h"
#include "model/inpfile.h"
#include "model/menuvars.h"
#include "model/panel.h"
#include "widgets/canvas.h"
#include "widgets/datedial.h"
#include "widgets/field.h"
#include "widgets/fieldwidgets.h"
#include "widgets/menufonts.h"
#include "widgets/textwin.h"
#include "widgets/widgetui.h"
#include "windows/mainwin.h"
#include "windows/runpgm.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QLabel>
#include <QLayout>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QProxyStyle>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>

#include <unistd.h>

#include <functional>
#include <memory>

using namespace tltest;

namespace {

// The product window's part that the tests need: menu command 1 edits FAKEPGM.INP for
// running, the run command saves and runs it.
class t_testwin : public t_mainwin {
public:
  QString entry = QStringLiteral("${TL}/INP/FAKEPGM.INP");
  QString console = QStringLiteral("${TL}/OUT/FAKEPGM.CON");
  void slotMenu(int id) override {
    menuId = id;
    inpFileList.clear();
    inpFileList << entry;
    editInpFiles(true);
  }
  void slotRun() override {
    if (inpFile) {
      const QString name = inpFile->name();
      const int id = inpFile->menuId();
      if (!slotSavePanels()) return;
      bool wroteMessages = false;
      const bool wroteOutput = runPgm(name, messageFile, canvas, false, true, outputFile, console, &wroteMessages);
      ranInpFile(id, wroteOutput, wroteMessages, id == 1);
      return;
    }
    setRunButtons(runMenuId == 1);
  }
};

// What the status bar shows: its temporary message, or else its visible labels.
QString shownStatus(QMainWindow* win) {
  if (!win->statusBar()->currentMessage().isEmpty()) return win->statusBar()->currentMessage();
  QStringList texts;
  for (QLabel* l : win->statusBar()->findChildren<QLabel*>())
    if (l->isVisible() && !l->text().isEmpty()) texts << l->text();
  return texts.join(QLatin1Char('|'));
}

class MainWinTest : public WidgetTest {
protected:
  t_testwin* win = nullptr;

  QByteArray oldTmpdir;

  void SetUp() override {
    WidgetTest::SetUp();
    // A temporary folder of this test's own: the status files of emulator runs that tests
    // running at the same time leave for a moment are not counted as this test's.
    oldTmpdir = qgetenv("TMPDIR");
    QDir().mkpath(path(QStringLiteral("tmp")));
    qputenv("TMPDIR", path(QStringLiteral("tmp")).toLocal8Bit());
    win = new t_testwin;
    win->show();
  }
  void TearDown() override {
    ui.answers.clear();
    ui.answers << t_userInterface::No << t_userInterface::No;
    delete win;
    if (oldTmpdir.isEmpty()) qunsetenv("TMPDIR");
    else qputenv("TMPDIR", oldTmpdir);
    WidgetTest::TearDown();
  }
  QToolButton* button(t_mainwin::button b) const { return win->toolButton(b); }
  int panelNumber() const { return win->canvas->panel() ? win->canvas->panel()->number() : 0; }
  t_field* field(const QString& name) const {
    for (t_field* f : win->canvas->fields())
      if (f->keyword()->name() == name) return f;
    return nullptr;
  }
  QWidget* widget(const QString& name) const {
    t_field* f = field(name);
    return f && !f->widgets().isEmpty() ? f->widgets().first() : nullptr;
  }
  void setText(const QString& name, const QString& text) {
    auto* edit = qobject_cast<QLineEdit*>(widget(name));
    ASSERT_TRUE(edit) << name.toStdString();
    edit->selectAll();
    if (text.isEmpty())
      QTest::keyClick(edit, Qt::Key_Delete);
    else
      QTest::keyClicks(edit, text);
  }
  void setAction(const QString& action) {
    auto* box = qobject_cast<QComboBox*>(widget(QStringLiteral("ACTION")));
    ASSERT_TRUE(box);
    box->setCurrentText(action);
    emit box->activated(box->currentIndex());
  }
  QString text(const QString& relative) const { return QString::fromLatin1(readBytes(path(relative))); }
  // Runs the open file; a modal message viewer is read and closed.
  QString runAndReadMessages() {
    QString shown;
    QPointer<QTimer> watcher = whenShown<t_textwin>([&](t_textwin* v) {
      shown = v->windowTitle() + QLatin1Char('|') + (v->textEdit() ? v->textEdit()->toPlainText() : QString());
      v->slotClose();
    });
    button(t_mainwin::Run)->click();
    pump(100);
    delete watcher.data();  // no viewer was shown
    return shown;
  }
  // Runs the open file and returns what the one viewer showed (title, '|', text), modal or
  // not; empty when none was shown. A second viewer fails the test.
  QString runAndReadViewer() {
    QString shown = runAndReadMessages();
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* viewer = qobject_cast<t_textwin*>(w);
      if (!viewer || !viewer->isVisible()) continue;
      EXPECT_TRUE(shown.isEmpty()) << "a second viewer: " << viewer->windowTitle().toStdString();
      shown = viewer->windowTitle() + QLatin1Char('|') + (viewer->textEdit() ? viewer->textEdit()->toPlainText() : QString());
      viewer->close();
    }
    return shown;
  }
  // A stand-in terminal emulator PGM/NAME with BODY after "#!/bin/sh"; TL_TERMINAL names it
  // with the option "-e".
  void useTerminal(const QString& name, const QString& body) {
    const QString file = QStringLiteral("PGM/") + name;
    put(file, QStringLiteral("#!/bin/sh\n") + body);
    QFile::setPermissions(path(file), QFile::permissions(path(file)) | QFileDevice::ExeOwner);
    qputenv("TL_TERMINAL", (path(file) + QStringLiteral(" -e")).toLocal8Bit());
  }
  // Status files of runs in a terminal emulator that are still in the temporary folder.
  static QStringList statusFiles() {
    return QDir(QDir::tempPath()).entryList({QStringLiteral("taurelon-status-*")}, QDir::Files | QDir::Hidden);
  }
};

}  // namespace

TEST_F(MainWinTest, WindowTakesSizePaletteAndFontsFromTheMenuAndStartsWithoutFile) {
  EXPECT_EQ(win->size(), QSize(900, 640));
  EXPECT_EQ(QApplication::palette().color(QPalette::Active, QPalette::Window), QColor(212, 208, 200));
  EXPECT_EQ(QApplication::font().family(), menuFont(t_menuconf::baseFont).family());
  EXPECT_EQ(win->menuId, -1);
  EXPECT_EQ(win->inpFileIndex, -1);
  const QStringList captions({" ^Top  ", " ^Prev ", " ^Next ", "Cance^l", "Save^As", " ^Save ", " ^Run  ", "^Output",
                              "Rer^un "});
  const QStringList keys({"Ctrl+T", "Ctrl+P", "Ctrl+N", "Ctrl+L", "Ctrl+A", "Ctrl+S", "Ctrl+R", "Ctrl+O", "Ctrl+U"});
  for (int b = 0; b < t_mainwin::buttonCount; ++b) {
    EXPECT_EQ(button(t_mainwin::button(b))->text(), captions[b]);
    EXPECT_EQ(button(t_mainwin::button(b))->shortcut(), QKeySequence(keys[b]));
    EXPECT_FALSE(button(t_mainwin::button(b))->isEnabled());
  }
  EXPECT_EQ(win->toolBarArea(win->toolBar()), Qt::BottomToolBarArea);
  EXPECT_TRUE(shownStatus(win).isEmpty());
  // A resize is remembered in the menu file.
  win->resize(800, 600);
  pump(50);
  EXPECT_EQ(menuConf().value(QStringLiteral("MAIN_WIDTH")), QStringLiteral("800"));
  EXPECT_TRUE(text(QStringLiteral("INP/TL_MENU.INP")).contains(QLatin1String("MAIN_HEIGHT 1  \"600\"")));
}

TEST_F(MainWinTest, DefaultsReplaceABadPaletteAndSize) {
  delete win;
  menuConf().setValue(QStringLiteral("MAIN_PALETTE"), QStringLiteral("1 2 3 4 5"));
  menuConf().setValue(QStringLiteral("MAIN_WIDTH"), QStringLiteral("0"));
  win = new t_testwin;
  EXPECT_EQ(win->size(), QSize(750, 500));
  EXPECT_EQ(QApplication::palette().color(QPalette::Active, QPalette::Button), QColor(192, 192, 192));
  EXPECT_EQ(QApplication::palette().color(QPalette::Active, QPalette::Window), QColor(192, 192, 192));
}

TEST_F(MainWinTest, WalkPanelsSaveRunAndShowTheOutput) {
  installProgram();
  win->slotMenu(1);
  ASSERT_TRUE(win->inpFile);
  EXPECT_EQ(win->inpFileIndex, 0);
  EXPECT_TRUE(QFile::exists(path(QStringLiteral("INP/FAKEPGM.bck"))));
  EXPECT_TRUE(shownStatus(win).startsWith(QLatin1String("   File: ")));
  EXPECT_TRUE(shownStatus(win).endsWith(QLatin1String("INP/FAKEPGM.INP")));
  EXPECT_EQ(panelNumber(), 1);
  EXPECT_FALSE(button(t_mainwin::Top)->isEnabled());
  EXPECT_FALSE(button(t_mainwin::Prev)->isEnabled());
  EXPECT_TRUE(button(t_mainwin::Next)->isEnabled());
  EXPECT_TRUE(button(t_mainwin::Run)->isEnabled());
  EXPECT_TRUE(button(t_mainwin::Save)->isEnabled());
  EXPECT_FALSE(button(t_mainwin::Output)->isEnabled());

  setText(QStringLiteral("MESSAGE"), QStringLiteral("Hello from the test"));
  button(t_mainwin::Next)->click();
  EXPECT_EQ(panelNumber(), 2);
  EXPECT_TRUE(button(t_mainwin::Prev)->isEnabled());
  // The exclusive radio buttons of panel 2 switch their spin box and line edit.
  EXPECT_TRUE(widget(QStringLiteral("STEP_LIMIT"))->isEnabled());
  EXPECT_FALSE(widget(QStringLiteral("TOLERANCE"))->isEnabled());
  // The fixed version is read-only.
  EXPECT_FALSE(widget(QStringLiteral("VERSION"))->isEnabled());
  button(t_mainwin::Next)->click();
  EXPECT_EQ(panelNumber(), 3);
  EXPECT_FALSE(button(t_mainwin::Next)->isEnabled());
  button(t_mainwin::Prev)->click();
  EXPECT_EQ(panelNumber(), 2);
  // Without the table its panel is skipped: panel 2 is then the last visible one.
  QTest::mouseClick(widget(QStringLiteral("SHOW_TABLE")), Qt::LeftButton);
  EXPECT_FALSE(button(t_mainwin::Next)->isEnabled());
  QTest::mouseClick(widget(QStringLiteral("SHOW_TABLE")), Qt::LeftButton);
  EXPECT_TRUE(button(t_mainwin::Next)->isEnabled());
  button(t_mainwin::Top)->click();
  EXPECT_EQ(panelNumber(), 1);
  EXPECT_TRUE(ui.checkTexts.isEmpty());

  const QString shown = runAndReadMessages();
  // Saved: the edited value, the generated output name and the advanced job counter.
  const QString saved = text(QStringLiteral("INP/FAKEPGM.INP"));
  EXPECT_TRUE(saved.contains(QLatin1String("MESSAGE 1  \"Hello from the test\""))) << saved.toStdString();
  EXPECT_TRUE(saved.contains(QLatin1String("SYSOUT 1  \"${TL}/OUT/FAKEPGM.L00\""))) << saved.toStdString();
  EXPECT_TRUE(saved.contains(QLatin1String("# BEGIN_PANEL SHOW_TABLE = 1")));
  EXPECT_EQ(text(QStringLiteral("OUT/FAKEPGM.J")), QStringLiteral("   1     NEXT OUTPUT-FILE EXTENSION\n"));
  EXPECT_EQ(win->outputFile, QStringLiteral("${TL}/OUT/FAKEPGM.L00"));
  EXPECT_EQ(win->messageFile, path(QStringLiteral("OUT/FAKEPGM.ERR")));
  EXPECT_FALSE(win->inpFile);
  // The program got the input file as its one argument and wrote output and messages.
  const QString output = text(QStringLiteral("OUT/FAKEPGM.L00"));
  EXPECT_TRUE(output.contains(QStringLiteral("ARGC 1\nARG1 ") + path(QStringLiteral("INP/FAKEPGM.INP")) + "\n"))
      << output.toStdString();
  EXPECT_TRUE(output.contains(QLatin1String("MESSAGE Hello from the test")));
  EXPECT_EQ(shown, path(QStringLiteral("OUT/FAKEPGM.ERR")) + QStringLiteral("|Hello from the test\n"));
  // After the run the canvas line names the program, with its directory expanded, and its end.
  EXPECT_EQ(win->canvas->progressText(), pgmDir + QStringLiteral("/FAKEPGM ended with exit status 0"));
  EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join('|').toStdString();
  EXPECT_TRUE(button(t_mainwin::Output)->isEnabled());
  EXPECT_TRUE(button(t_mainwin::Rerun)->isEnabled());

  // Output shows the program output and, beside it, the message file.
  const QList<QWidget*> before = QApplication::topLevelWidgets();
  button(t_mainwin::Output)->click();
  QStringList titles;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (before.contains(w) || !qobject_cast<t_textwin*>(w) || !w->isVisible()) continue;
    titles << w->windowTitle();
    w->close();
  }
  titles.sort();
  // The viewers' captions name the files with their directories expanded.
  EXPECT_EQ(titles, QStringList({path(QStringLiteral("OUT/FAKEPGM.ERR")), path(QStringLiteral("OUT/FAKEPGM.L00"))}));

  // Rerun opens the same input file again; a field change disables Output and Rerun.
  button(t_mainwin::Rerun)->click();
  ASSERT_TRUE(win->inpFile);
  EXPECT_EQ(panelNumber(), 1);
  EXPECT_FALSE(button(t_mainwin::Output)->isEnabled());
  EXPECT_FALSE(button(t_mainwin::Rerun)->isEnabled());
  runAndReadMessages();
  EXPECT_TRUE(QFile::exists(path(QStringLiteral("OUT/FAKEPGM.L01"))));
  EXPECT_EQ(text(QStringLiteral("OUT/FAKEPGM.J")), QStringLiteral("   2     NEXT OUTPUT-FILE EXTENSION\n"));
}

TEST_F(MainWinTest, MissingProgramIsReportedAndNothingRuns) {
  put(QStringLiteral("OUT/FAKEPGM.ERR"), QStringLiteral("old messages\n"));
  win->slotMenu(1);
  ASSERT_TRUE(win->inpFile);
  const QString shown = runAndReadMessages();
  EXPECT_TRUE(shown.isEmpty());
  // Named with its folder written out, as a refusal (the warning icon).
  EXPECT_EQ(ui.warnings, QStringList({"Program not found: " + pgmDir + "/FAKEPGM"}));
  EXPECT_EQ(text(QStringLiteral("OUT/FAKEPGM.ERR")), QStringLiteral("old messages\n"));
  EXPECT_TRUE(win->canvas->progressText().isEmpty());
}

TEST_F(MainWinTest, BadValuesStayOnThePanelUntilTheUserIgnoresThem) {
  win->slotMenu(1);
  const QByteArray original = readBytes(path(QStringLiteral("INP/FAKEPGM.INP")));
  button(t_mainwin::Next)->click();
  setText(QStringLiteral("FACTOR"), QStringLiteral("1.5Q3"));
  ui.checkAnswers << 4;
  button(t_mainwin::Next)->click();
  EXPECT_EQ(panelNumber(), 2);  // Back: stay
  ASSERT_EQ(ui.checkTexts.size(), 1);
  EXPECT_EQ(ui.checkTexts[0], QStringLiteral("\nKeyword: FACTOR\nField 1.5Q3 is not real"
                                             "\n  Factor: a real number from 0 to 1000"));
  ui.checkAnswers << 4;
  EXPECT_EQ(win->slotSavePanels(), 0);
  EXPECT_EQ(readBytes(path(QStringLiteral("INP/FAKEPGM.INP"))), original);
  EXPECT_TRUE(win->inpFile);
  // A spin box value typed out of range is written corrected.
  setText(QStringLiteral("FACTOR"), QStringLiteral("2.5D1"));
  auto* spin = dynamic_cast<t_myspinbox*>(widget(QStringLiteral("COUNT")));
  ASSERT_TRUE(spin);
  spin->editor()->selectAll();
  QTest::keyClicks(spin->editor(), QStringLiteral("500"));
  EXPECT_EQ(win->slotSavePanels(), 1);
  const QString saved = text(QStringLiteral("INP/FAKEPGM.INP"));
  EXPECT_TRUE(saved.contains(QLatin1String("COUNT 1  \"100\"")));
  EXPECT_TRUE(saved.contains(QLatin1String("FACTOR 1  \"2.5D1\"")));
  EXPECT_TRUE(ui.messages.contains(QStringLiteral("Field COUNT:\nUser Input Changed to 100\n")));
}

// Two menus on one input file (two windows, or two computers sharing the root): menu A saves a
// change, then menu B, which opened the file before, saves its own. B asks first, naming the
// file, and each answer does what it says: Cancel writes nothing and keeps B's edit, Overwrite
// replaces A's change, Reload brings A's change in with B's edit on it, to be saved again.
// Nothing is lost unless the user chose to overwrite.
TEST_F(MainWinTest, ASaveOverAnotherMenusChangeAsksFirst) {
  const QString file = path(QStringLiteral("INP/FAKEPGM.INP"));
  const QByteArray original = readBytes(file);
  auto fieldOf = [](t_mainwin* w, const QString& name) -> QWidget* {
    for (t_field* f : w->canvas->fields())
      if (f->keyword()->name() == name && !f->widgets().isEmpty()) return f->widgets().first();
    return nullptr;
  };
  auto setMessage = [&](t_mainwin* w, const QString& text) {
    auto* edit = qobject_cast<QLineEdit*>(fieldOf(w, QStringLiteral("MESSAGE")));
    ASSERT_TRUE(edit);
    edit->setText(text);
  };
  auto setAction = [&](t_mainwin* w, const QString& text) {
    auto* box = qobject_cast<QComboBox*>(fieldOf(w, QStringLiteral("ACTION")));
    ASSERT_TRUE(box);
    box->setCurrentText(text);
    emit box->activated(box->currentIndex());
  };
  auto shownBy = [](t_mainwin* w, const QString& name) { return w->inpFile->findKeyword(name)->displayValue(); };
  const QString question = QStringLiteral("File changed on disk|The file\n") + file +
                           QStringLiteral("\nwas changed on disk after it was opened here");
  const QString buttons = QStringLiteral("|Reload/Overwrite/Cancel");
  enum { reload, overwrite, cancel };

  for (const int answer : {cancel, overwrite, reload}) {
    SCOPED_TRACE(answer);
    ASSERT_TRUE(writeBytes(file, original));
    ui.clear();
    auto menuA = std::make_unique<t_testwin>();
    menuA->slotMenu(1);
    win->slotMenu(1);
    ASSERT_TRUE(menuA->inpFile && win->inpFile);
    setMessage(menuA.get(), QStringLiteral("Changed by menu A"));
    ASSERT_EQ(menuA->slotSavePanels(), 1);
    EXPECT_TRUE(ui.choiceTexts.isEmpty());  // nothing changed since A opened it
    setAction(win, QStringLiteral("STDIN"));
    ui.choices << answer;
    const int saved = win->slotSavePanels();
    ASSERT_EQ(ui.choiceTexts.size(), 1);
    EXPECT_TRUE(ui.choiceTexts[0].startsWith(question)) << ui.choiceTexts[0].toStdString();
    EXPECT_TRUE(ui.choiceTexts[0].endsWith(buttons));
    const QString disk = text(QStringLiteral("INP/FAKEPGM.INP"));
    if (answer == cancel) {
      EXPECT_EQ(saved, 0);
      EXPECT_TRUE(disk.contains(QLatin1String("MESSAGE 1  \"Changed by menu A\"")));
      EXPECT_TRUE(disk.contains(QLatin1String("ACTION 1  \"NORMAL\"")));
      ASSERT_TRUE(win->inpFile);  // B's edit stays on the panel
      EXPECT_EQ(qobject_cast<QComboBox*>(fieldOf(win, QStringLiteral("ACTION")))->currentText(), QStringLiteral("STDIN"));
      ui.answers << t_userInterface::No;
      win->slotCancel();
    } else if (answer == overwrite) {
      EXPECT_EQ(saved, 1);
      EXPECT_TRUE(disk.contains(QLatin1String("ACTION 1  \"STDIN\"")));
      EXPECT_TRUE(disk.contains(QLatin1String("MESSAGE 1  \"Run finished\"")));  // A's change, as chosen
    } else {
      EXPECT_EQ(saved, 0);
      EXPECT_TRUE(disk.contains(QLatin1String("ACTION 1  \"NORMAL\"")));  // nothing written yet
      ASSERT_TRUE(win->inpFile);
      EXPECT_EQ(panelNumber(), 1);
      EXPECT_EQ(shownBy(win, QStringLiteral("MESSAGE")), QStringLiteral("Changed by menu A"));
      EXPECT_EQ(qobject_cast<QLineEdit*>(fieldOf(win, QStringLiteral("MESSAGE")))->text(),
                QStringLiteral("Changed by menu A"));
      EXPECT_EQ(shownBy(win, QStringLiteral("ACTION")), QStringLiteral("STDIN"));
      EXPECT_TRUE(button(t_mainwin::Run)->isEnabled());
      EXPECT_EQ(win->slotSavePanels(), 1);
      EXPECT_EQ(ui.choiceTexts.size(), 1);  // not asked again
      const QString both = text(QStringLiteral("INP/FAKEPGM.INP"));
      EXPECT_TRUE(both.contains(QLatin1String("MESSAGE 1  \"Changed by menu A\""))) << both.toStdString();
      EXPECT_TRUE(both.contains(QLatin1String("ACTION 1  \"STDIN\""))) << both.toStdString();
    }
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join('|').toStdString();
  }

  // Both changed the same value: Reload keeps the file's value and names the one typed here.
  ASSERT_TRUE(writeBytes(file, original));
  ui.clear();
  auto menuA = std::make_unique<t_testwin>();
  menuA->slotMenu(1);
  win->slotMenu(1);
  setMessage(menuA.get(), QStringLiteral("Changed by menu A"));
  ASSERT_EQ(menuA->slotSavePanels(), 1);
  setMessage(win, QStringLiteral("Changed by menu B"));
  setAction(win, QStringLiteral("FAIL"));
  ui.choices << reload;
  EXPECT_EQ(win->slotSavePanels(), 0);
  EXPECT_EQ(ui.messages, QStringList({"Changed on disk as well; the file's values are kept, the values of this menu "
                                      "were:\nMESSAGE: Changed by menu B"}));
  EXPECT_EQ(shownBy(win, QStringLiteral("MESSAGE")), QStringLiteral("Changed by menu A"));
  EXPECT_EQ(shownBy(win, QStringLiteral("ACTION")), QStringLiteral("FAIL"));
}

TEST_F(MainWinTest, MissingInputFileIsOfferedFromThePanelUpdateDirectory) {
  QFile::remove(path(QStringLiteral("INP/FAKEPGM.INP")));
  ui.answers << t_userInterface::No;
  win->slotMenu(1);
  EXPECT_FALSE(win->inpFile);
  ASSERT_EQ(ui.questions.size(), 1);
  EXPECT_EQ(ui.questions[0], QStringLiteral("Question|File ") + path(QStringLiteral("INP/FAKEPGM.INP")) + QStringLiteral(" does not exist,\nDo you wish to use ") +
                                 path(QStringLiteral("PAN/FAKEPGM.INP")) + QStringLiteral(" ?"));
  EXPECT_FALSE(win->canvas->panel());
  win->slotMenu(1);  // Yes
  ASSERT_TRUE(win->inpFile);
  EXPECT_EQ(readBytes(path(QStringLiteral("INP/FAKEPGM.INP"))), readBytes(path(QStringLiteral("PAN/FAKEPGM.INP"))));
}

TEST_F(MainWinTest, JobIdentifierSelectsAJobCopyOfTheInputFile) {
  menuConf().setValue(QStringLiteral("JOB_ID"), QStringLiteral("7"));
  win->slotMenu(1);
  ASSERT_EQ(ui.questions.size(), 1);
  EXPECT_EQ(ui.questions[0], QStringLiteral("Question|File ") + path(QStringLiteral("INP/FAKEPGM.INP_7")) + QStringLiteral(" does not exist,\nDo you wish to use ") +
                                 path(QStringLiteral("INP/FAKEPGM.INP")) + QStringLiteral(" ?"));
  ASSERT_TRUE(win->inpFile);
  EXPECT_EQ(win->inpFile->name(), path(QStringLiteral("INP/FAKEPGM.INP_7")));
  // The job's backup is its own: FAKEPGM.bck stays the backup of FAKEPGM.INP.
  EXPECT_TRUE(QFile::exists(path(QStringLiteral("INP/FAKEPGM.bck_7"))));
  EXPECT_FALSE(QFile::exists(path(QStringLiteral("INP/FAKEPGM.bck"))));
}

TEST_F(MainWinTest, CancelAsksToSaveAndToContinueWithTheRemainingFiles) {
  win->inpFileList = QStringList({"${TL}/INP/FAKEPGM.INP", "${TL}/INP/DIFFEQ.INP"});
  win->editInpFiles(false);
  ASSERT_TRUE(win->inpFile);
  EXPECT_FALSE(button(t_mainwin::Run)->isEnabled());
  ui.answers << t_userInterface::No << t_userInterface::Yes;
  button(t_mainwin::Cancel)->click();
  EXPECT_EQ(ui.questions, QStringList({"Warning|Previous input file not saved. Save it now?",
                                       "Question|Continue Editing remaining Files?"}));
  ASSERT_TRUE(win->inpFile);
  EXPECT_TRUE(win->inpFile->name().endsWith(QLatin1String("DIFFEQ.INP")));
  // Cancel in the save question keeps the file.
  ui.answers << t_userInterface::Cancel;
  button(t_mainwin::Cancel)->click();
  EXPECT_TRUE(win->inpFile);
  // Saving the last file leaves none open.
  EXPECT_EQ(win->slotSavePanels(), 1);
  EXPECT_FALSE(win->inpFile);
  EXPECT_FALSE(button(t_mainwin::Save)->isEnabled());
}

TEST_F(MainWinTest, ClosingTheWindowRemovesEveryLockUnlessTheUserCancels) {
  ASSERT_TRUE(lockFile(path(QStringLiteral("OUT/ONE")), 1, 0));
  ASSERT_TRUE(lockFile(path(QStringLiteral("OUT/TWO")), 1, 0));
  win->slotMenu(1);
  ui.answers << t_userInterface::Cancel;
  EXPECT_FALSE(win->close());
  EXPECT_TRUE(QFile::exists(path(QStringLiteral("OUT/ONE_lk"))));
  EXPECT_TRUE(win->inpFile);
  ui.answers << t_userInterface::No;
  EXPECT_TRUE(win->close());
  EXPECT_FALSE(QFile::exists(path(QStringLiteral("OUT/ONE_lk"))));
  EXPECT_FALSE(QFile::exists(path(QStringLiteral("OUT/TWO_lk"))));
  EXPECT_TRUE(heldLocks().isEmpty());
}

TEST_F(MainWinTest, AKilledProgramLeavesTheInputFileIntact) {
  installProgram();
  win->slotMenu(1);
  setAction(QStringLiteral("KILL"));
  runAndReadMessages();
  const QByteArray saved = readBytes(path(QStringLiteral("INP/FAKEPGM.INP")));
  EXPECT_TRUE(saved.contains("ACTION 1  \"KILL\""));
  EXPECT_EQ(text(QStringLiteral("OUT/FAKEPGM.L00")), QStringLiteral("FAKEPGM OUTPUT\n"));
  // The menu goes on: the file opens again with every keyword.
  button(t_mainwin::Rerun)->click();
  ASSERT_TRUE(win->inpFile);
  EXPECT_EQ(win->inpFile->value(QStringLiteral("ACTION")), QStringLiteral("KILL"));
  EXPECT_EQ(win->inpFile->panels().size(), 3);
}

// A run that fails without a word in its message file is never taken for a success: the
// runner says how the program ended and shows the program output that the run wrote; the
// canvas line names the end of every run.
TEST_F(MainWinTest, AFailedRunSaysHowItEndedAndShowsItsOutput) {
  installProgram();
  const struct {
    const char* action;
    const char* end;      // canvas line after the program's path
    const char* message;  // the runner's message, none after a success
    const char* shown;    // what the one viewer shows
  } cases[] = {{"NORMAL", "ended with exit status 0", nullptr, "Run finished"},
               {"FAIL", "ended with exit status 1", "FAKEPGM ended with exit status 1", "*** FAKEPGM: RUN FAILED"},
               {"KILL", "was stopped by signal 9", "FAKEPGM was stopped by signal 9", "FAKEPGM OUTPUT"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.action);
    win->slotMenu(1);
    ASSERT_TRUE(win->inpFile);
    setAction(QString::fromLatin1(c.action));
    ui.clear();
    QString shown = runAndReadMessages();
    // The program output opens without blocking: when the watcher did not take it in time, it
    // is still open here.
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* viewer = qobject_cast<t_textwin*>(w);
      if (!viewer || !viewer->isVisible()) continue;
      EXPECT_TRUE(shown.isEmpty()) << "a second viewer: " << viewer->windowTitle().toStdString();
      shown = viewer->windowTitle() + QLatin1Char('|') + (viewer->textEdit() ? viewer->textEdit()->toPlainText() : QString());
      viewer->close();
    }
    EXPECT_EQ(win->canvas->progressText(), pgmDir + QStringLiteral("/FAKEPGM ") + QString::fromLatin1(c.end));
    const QString output = expandEnvVars(win->outputFile);
    if (!c.message) {
      EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join('|').toStdString();
      EXPECT_TRUE(shown.startsWith(path(QStringLiteral("OUT/FAKEPGM.ERR")) + QLatin1Char('|'))) << shown.toStdString();
    } else {
      EXPECT_EQ(ui.messages, QStringList(QString::fromLatin1(c.message)));
      EXPECT_EQ(ui.warnings, ui.messages);  // the box has the warning icon
      // The menu left the message file as the earlier run wrote it (a program empties it
      // when it claims it), and this run did not write it: the viewer shows this run's
      // program output only.
      EXPECT_TRUE(text(QStringLiteral("OUT/FAKEPGM.ERR")).startsWith(QLatin1String("Run finished")));
      EXPECT_TRUE(shown.startsWith(output + QLatin1Char('|'))) << shown.toStdString();
    }
    EXPECT_TRUE(shown.contains(QLatin1String(c.shown))) << shown.toStdString();
  }
}

// A failed run shows no program output that it did not write (an older file of the name, or
// no file at all), and a background run is left alone: no message, the progress line stays.
TEST_F(MainWinTest, AFailedRunShowsOnlyOutputItWroteAndBackgroundRunsStayQuiet) {
  installProgram();
  win->slotMenu(1);
  setAction(QStringLiteral("FAIL"));
  ASSERT_EQ(win->slotSavePanels(), 1);
  put(QStringLiteral("OUT/OLD.OUT"), QStringLiteral("an older run\n"));
  const QString input = path(QStringLiteral("INP/FAKEPGM.INP"));
  for (const QString& output : {QStringLiteral("${TL}/OUT/OLD.OUT"), QStringLiteral("${TL}/OUT/NONE.OUT"), QString()}) {
    SCOPED_TRACE(output.toStdString());
    ui.clear();
    runPgm(input, QString(), win->canvas, false, true, output);
    pump(50);
    EXPECT_EQ(ui.messages, QStringList(QStringLiteral("FAKEPGM ended with exit status 1")));
    for (QWidget* w : QApplication::topLevelWidgets())
      EXPECT_FALSE(qobject_cast<t_textwin*>(w) && w->isVisible()) << w->windowTitle().toStdString();
  }
  EXPECT_EQ(text(QStringLiteral("OUT/OLD.OUT")), QStringLiteral("an older run\n"));

  menuConf().setValue(QStringLiteral("CMD_BACKGROUND"), QStringLiteral("1"));
  ui.clear();
  runPgm(input, QString(), win->canvas, true, true, QStringLiteral("${TL}/OUT/OLD.OUT"));
  pump(300);  // the background run ends meanwhile
  EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join('|').toStdString();
  EXPECT_EQ(win->canvas->progressText(), QStringLiteral("Running ") + pgmDir + QStringLiteral("/FAKEPGM ..."));
}

// A file field keeps only the file's name: a folder typed into it is told once, and after
// Ignore the field shows the file the run will use. A folder put into the file by hand, for a
// field not on the shown panel, is told the same way when the file is saved.
// A file name changed on the value line outside the menu (an editor, sed) is the name the
// program reads: the field shows it, a save keeps it and writes the display line from it, and
// so does Reload when the change came while the file was open here. Another field edited here
// goes along with it.
TEST_F(MainWinTest, AFileNameEditedOutsideIsShownAndKept) {
  struct Case {
    const char* file;         // input file of the example root
    const char* keyword;      // file keyword
    const char* before;       // its value line's name as shipped
    const char* after;        // the name typed in its place outside the menu
    const char* shownBefore;  // what the field shows of the shipped name
    const char* shown;        // what the field shows of the new one
  };
  const Case cases[] = {
      {"FITKEP.INP", "OBSFIL", "${TL}/GEN/11234.MPC", "${TL}/GEN/11234B.MPC", "11234.MPC", "11234B.MPC"},
      {"NBODIX.INP", "PLANET", "${TL}/OUT/NBODIX.PLA", "${TL}/OUT/NBODIXSA.PLA", "NBODIX.PLA", "NBODIXSA.PLA"},
      {"DIFFEQ.INP", "RESULT", "${TL}/OUT/DIFFEQ.RES", "${TL}/OUT/DIFFEQSA.RES", "DIFFEQ", "DIFFEQSA"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keyword);
    const QString relative = QStringLiteral("INP/") + c.file, key = QLatin1String(c.keyword);
    const QByteArray shipped = readBytes(path(relative));
    const QByteArray line = QByteArray(c.keyword) + " 1  \"" + c.before + "\"\n";
    const QByteArray edited = QByteArray(c.keyword) + " 1  \"" + c.after + "\"\n";
    ASSERT_TRUE(shipped.contains(line));
    QByteArray outside = shipped;
    outside.replace(line, edited);
    // The field that shows KEY: its panel is walked to (panel checks ignored).
    auto shownInField = [&]() -> QString {
      t_keyword* k = win->inpFile ? win->inpFile->findKeyword(key) : nullptr;
      if (!k) return QStringLiteral("(no keyword)");
      for (int steps = 0; panelNumber() != k->panelNumber() && steps < 20; ++steps) {
        ui.checkAnswers << 3;
        button(panelNumber() < k->panelNumber() ? t_mainwin::Next : t_mainwin::Prev)->click();
      }
      auto* edit = qobject_cast<QLineEdit*>(widget(key));
      return edit ? edit->text() : QStringLiteral("(no field)");
    };
    // The saved file: the new name on the value line and on the display line, nothing else changed.
    auto expectSavedWithNewName = [&](const QString& why) {
      const QByteArray disk = readBytes(path(relative));
      EXPECT_TRUE(disk.contains(edited)) << why.toStdString();
      EXPECT_FALSE(disk.contains(line)) << why.toStdString();
      const int at = disk.indexOf(edited);
      EXPECT_TRUE(disk.indexOf(QByteArray("  # ") + c.shown + "\n", at) > at) << why.toStdString();
    };

    // Edited before the file is opened: shown, kept by a save of another field.
    ASSERT_TRUE(writeBytes(path(relative), outside));
    win->entry = QStringLiteral("${TL}/") + relative;
    win->slotMenu(1);
    ASSERT_TRUE(win->inpFile);
    EXPECT_EQ(shownInField(), QLatin1String(c.shown));
    ui.checkAnswers << 3 << 3;
    EXPECT_EQ(win->slotSavePanels(), 1);
    expectSavedWithNewName(QStringLiteral("save"));
    // Read again: the names agree, and the field shows the same.
    win->slotMenu(1);
    EXPECT_EQ(shownInField(), QLatin1String(c.shown));
    ui.answers << t_userInterface::No;
    win->slotCancel();

    // Edited while the file is open here: the save asks, Reload shows the new name and the
    // next save writes it.
    ASSERT_TRUE(writeBytes(path(relative), shipped));
    win->slotMenu(1);
    ASSERT_TRUE(win->inpFile);
    EXPECT_EQ(shownInField(), QLatin1String(c.shownBefore));
    ASSERT_TRUE(writeBytes(path(relative), outside));
    ui.choiceTexts.clear();
    ui.choices << 0;  // Reload
    ui.checkAnswers << 3 << 3;
    EXPECT_EQ(win->slotSavePanels(), 0);
    EXPECT_EQ(ui.choiceTexts.size(), 1);
    ASSERT_TRUE(win->inpFile);
    EXPECT_EQ(shownInField(), QLatin1String(c.shown));
    EXPECT_EQ(win->inpFile->findKeyword(key)->displayValue(), QLatin1String(c.shown));
    ui.checkAnswers << 3 << 3;
    EXPECT_EQ(win->slotSavePanels(), 1);
    expectSavedWithNewName(QStringLiteral("reload"));
    ASSERT_TRUE(writeBytes(path(relative), shipped));
  }
}

TEST_F(MainWinTest, ADroppedFolderIsToldOnceAndTheFieldShowsTheFileUsed) {
  qputenv("TL_TEST_SUB", path(QStringLiteral("sub")).toLocal8Bit());
  win->slotMenu(1);
  setText(QStringLiteral("SYSERR"), QStringLiteral("${TL_TEST_SUB}/FAKEPGM"));
  ui.checkAnswers << 3;  // Ignore
  button(t_mainwin::Next)->click();
  EXPECT_EQ(panelNumber(), 2);
  const QString out = expandEnvVars(menuConf().directory(QStringLiteral("DIR_OUT")));
  ASSERT_EQ(ui.checkTexts.size(), 1);
  EXPECT_TRUE(ui.checkTexts[0].contains(QStringLiteral("\nFolder not used: ") + path(QStringLiteral("sub/")) +
                                        QStringLiteral("\n  Messages, or the file: the file is ") + out +
                                        QStringLiteral("FAKEPGM.ERR")))
      << ui.checkTexts[0].toStdString();
  button(t_mainwin::Prev)->click();
  auto* edit = qobject_cast<QLineEdit*>(widget(QStringLiteral("SYSERR")));
  ASSERT_TRUE(edit);
  EXPECT_EQ(edit->text(), QStringLiteral("FAKEPGM"));
  EXPECT_EQ(win->slotSavePanels(), 1);
  EXPECT_EQ(ui.checkTexts.size(), 1);  // told once
  QString saved = text(QStringLiteral("INP/FAKEPGM.INP"));
  EXPECT_TRUE(saved.contains(QStringLiteral("\nSYSERR 1  \"") + out + QStringLiteral("FAKEPGM.ERR\"\n")) ||
              saved.contains(QStringLiteral("\nSYSERR 1  \"${TL}/OUT/FAKEPGM.ERR\"\n")))
      << saved.toStdString();
  EXPECT_FALSE(saved.contains(QStringLiteral("sub/FAKEPGM"))) << saved.toStdString();

  // By hand: a file keyword that no panel shows names a folder; it is told at the save.
  QString byHand = saved;
  const int at = byHand.indexOf(QStringLiteral("\nDATA_FILE 1"));
  ASSERT_GE(at, 0);
  byHand.insert(at, QStringLiteral("\nEXTRA 1  \"${TL}/NOPE/EXTRA.ERR\"\n  ## widget = lineedit; path = DIR_OUT; ext = EXT_ERR\n"));
  put(QStringLiteral("INP/FAKEPGM.INP"), byHand);
  win->slotMenu(1);
  ui.checkAnswers << 4;  // Back: nothing written
  EXPECT_EQ(win->slotSavePanels(), 0);
  ASSERT_EQ(ui.checkTexts.size(), 2);
  EXPECT_TRUE(ui.checkTexts[1].contains(QStringLiteral("\nFolder not used: ") + path(QStringLiteral("NOPE/")) +
                                        QStringLiteral("\n  EXTRA: the file is ") + out + QStringLiteral("EXTRA.ERR")))
      << ui.checkTexts[1].toStdString();
  EXPECT_EQ(text(QStringLiteral("INP/FAKEPGM.INP")), byHand);
  ui.checkAnswers << 3;  // Ignore: saved with the file used
  EXPECT_EQ(win->slotSavePanels(), 1);
  EXPECT_EQ(ui.checkTexts.size(), 3);
  saved = text(QStringLiteral("INP/FAKEPGM.INP"));
  EXPECT_FALSE(saved.contains(QStringLiteral("NOPE"))) << saved.toStdString();
  win->slotMenu(1);  // told once: the file now names the folder used
  EXPECT_EQ(win->slotSavePanels(), 1);
  EXPECT_EQ(ui.checkTexts.size(), 3);
  qunsetenv("TL_TEST_SUB");
}

// A file that cannot be written is told with the system's reason and the warning icon; a
// file deleted on disk while it was open is made again only when the user says so.
TEST_F(MainWinTest, AnUnwritableFileGivesTheReasonAndADeletedOneAsksFirst) {
  win->slotMenu(1);
  const QString name = path(QStringLiteral("INP/FAKEPGM.INP"));
  QFile::remove(name);
  ui.answers << t_userInterface::No;
  EXPECT_EQ(win->slotSavePanels(), 0);
  EXPECT_FALSE(QFile::exists(name));
  ASSERT_FALSE(ui.questions.isEmpty());
  EXPECT_TRUE(ui.questions.last().contains(QStringLiteral("was deleted on disk after it was opened here")))
      << ui.questions.last().toStdString();
  EXPECT_TRUE(win->inpFile);
  ui.answers << t_userInterface::Yes;
  EXPECT_EQ(win->slotSavePanels(), 1);
  EXPECT_TRUE(QFile::exists(name));

  // A name below a file, not a folder (also the super-user cannot write it).
  win->slotMenu(1);
  const QString target = name + QStringLiteral("/X.INP");
  ui.clear();
  EXPECT_EQ(win->writeInpFile(target), 0);
  EXPECT_EQ(ui.warnings, QStringList(QStringLiteral("Cannot write into file ") + target +
                                     QStringLiteral(":\nNot a directory")));
  EXPECT_TRUE(win->inpFile);
}

TEST_F(MainWinTest, AFailingSaveKeepsTheFileOpenAndTheFileOnDiskUnchanged) {
  win->slotMenu(1);
  setText(QStringLiteral("MESSAGE"), QStringLiteral("kept in memory"));
  // The input file's name now belongs to a folder: the write cannot replace it.
  const QString name = path(QStringLiteral("INP/FAKEPGM.INP"));
  ASSERT_TRUE(QFile::rename(name, name + ".away"));
  ASSERT_TRUE(QDir().mkdir(name));
  EXPECT_EQ(win->slotSavePanels(), 0);
  EXPECT_TRUE(ui.messages.last().startsWith(QLatin1String("Cannot write into file ")));
  EXPECT_TRUE(win->inpFile);
  EXPECT_EQ(panelNumber(), 1);
  ASSERT_TRUE(QDir().rmdir(name));
  ASSERT_TRUE(QFile::rename(name + ".away", name));
  EXPECT_EQ(win->slotSavePanels(), 1);
  EXPECT_TRUE(text(QStringLiteral("INP/FAKEPGM.INP")).contains(QLatin1String("MESSAGE 1  \"kept in memory\"")));
}

TEST_F(MainWinTest, WithoutATerminalAProgramReadsAnEmptyInputOrRunsInTheConfiguredEmulator) {
  if (isatty(0)) GTEST_SKIP() << "the tests share a terminal";
  installProgram();
  win->slotMenu(1);
  setAction(QStringLiteral("STDIN"));
  runAndReadMessages();
  EXPECT_TRUE(text(QStringLiteral("OUT/FAKEPGM.L00")).contains(QLatin1String("STDIN EOF")));

  // A stand-in terminal emulator that marks its use and runs the command after "-e".
  useTerminal(QStringLiteral("term.sh"), QStringLiteral("echo \"$@\" > \"$(dirname \"$0\")/TERM_USED\"\n"
                                                         "shift\nexec \"$@\" < /dev/null\n"));
  button(t_mainwin::Rerun)->click();
  ui.clear();
  runAndReadMessages();
  qunsetenv("TL_TERMINAL");
  // The emulator runs a shell that runs the program and reports its status.
  const QString used = text(QStringLiteral("PGM/TERM_USED"));
  EXPECT_TRUE(used.startsWith(QStringLiteral("-e /bin/sh -c "))) << used.toStdString();
  EXPECT_TRUE(used.endsWith(QLatin1Char(' ') + pgmDir + QStringLiteral("/FAKEPGM ") + path(QStringLiteral("INP/FAKEPGM.INP")) + "\n"))
      << used.toStdString();
  EXPECT_TRUE(text(QStringLiteral("OUT/FAKEPGM.L01")).contains(QLatin1String("STDIN EOF")));
  EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join('|').toStdString();
  EXPECT_EQ(win->canvas->progressText(), pgmDir + QStringLiteral("/FAKEPGM ended with exit status 0"));
  EXPECT_TRUE(statusFiles().isEmpty()) << statusFiles().join(' ').toStdString();
}

// In a terminal emulator the menu learns the program's own end, not the emulator's: an
// emulator that always ends with status 0 still lets a failure through, and one that ends
// without having run the program leaves the end unknown, which is reported as a failure.
TEST_F(MainWinTest, InATerminalEmulatorTheProgramsOwnExitStatusIsReported) {
  if (isatty(0)) GTEST_SKIP() << "the tests share a terminal";
  installProgram();
  const QString before = statusFiles().join(' ');
  const struct {
    const char* terminal;  // body of the stand-in emulator
    const char* action;
    const char* end;       // canvas line after the program's path
    const char* message;   // the warning, none after a success
  } cases[] = {
      {"shift\n\"$@\" < /dev/null\nexit 0\n", "FAIL", "ended with exit status 1", "FAKEPGM ended with exit status 1"},
      {"shift\n\"$@\" < /dev/null\nexit 0\n", "KILL", "was stopped by signal 9", "FAKEPGM was stopped by signal 9"},
      {"shift\n\"$@\" < /dev/null\nexit 3\n", "NORMAL", "ended with exit status 0", nullptr},
      {"exit 0\n", "NORMAL", "ended without reporting its exit status",
       "FAKEPGM ended without reporting its exit status"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.action) + " in " + c.terminal);
    win->slotMenu(1);
    ASSERT_TRUE(win->inpFile);
    setAction(QString::fromLatin1(c.action));
    useTerminal(QStringLiteral("term.sh"), QString::fromLatin1(c.terminal));
    ui.clear();
    runAndReadViewer();
    qunsetenv("TL_TERMINAL");
    EXPECT_EQ(win->canvas->progressText(), pgmDir + QStringLiteral("/FAKEPGM ") + QString::fromLatin1(c.end));
    if (c.message) {
      EXPECT_EQ(ui.warnings, QStringList(QString::fromLatin1(c.message)));
    } else {
      EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join('|').toStdString();
    }
    EXPECT_EQ(statusFiles().join(' '), before);
  }

  // Paths with blanks and shell characters reach the program as one argument, unread by the
  // shell that reports the status.
  useTerminal(QStringLiteral("term.sh"), QStringLiteral("shift\nexec \"$@\" < /dev/null\n"));
  QDir().mkpath(path(QStringLiteral("odd dir")));
  const QString odd = path(QStringLiteral("odd dir/in;`touch x` 'q' $(touch y) \"&.INP"));
  const QString out = path(QStringLiteral("OUT/ODD.OUT"));
  put(QStringLiteral("odd dir/in;`touch x` 'q' $(touch y) \"&.INP"),
      QStringLiteral("SYSOUT 1  \"") + out + QStringLiteral("\"\nACTION 1  \"FAIL\"\n"));
  t_runEnd end;
  EXPECT_EQ(crepro(pgmDir + QStringLiteral("/FAKEPGM"), odd, false, true, &end), 0);
  qunsetenv("TL_TERMINAL");
  EXPECT_TRUE(end.inTerminal);
  EXPECT_TRUE(end.known);
  EXPECT_EQ(end.exitStatus, 1);
  EXPECT_TRUE(text(QStringLiteral("OUT/ODD.OUT")).contains(QStringLiteral("ARGC 1\nARG1 ") + odd + "\n"))
      << text(QStringLiteral("OUT/ODD.OUT")).toStdString();
  for (const QString& made : {QStringLiteral("x"), QStringLiteral("y"), path(QStringLiteral("x")), path(QStringLiteral("y")),
                              path(QStringLiteral("odd dir/x")), path(QStringLiteral("odd dir/y"))})
    EXPECT_FALSE(QFile::exists(made)) << made.toStdString();
  EXPECT_EQ(statusFiles().join(' '), before);
}

// Without a terminal a waited run's console goes into the console file, replaced at each run:
// a failed run that wrote neither its program output nor its message file shows that file at
// its end; a folder that does not exist is named in the warning and the run goes on.
TEST_F(MainWinTest, AFailedRunThatWroteNoFileShowsItsConsole) {
  if (isatty(0)) GTEST_SKIP() << "the tests share a terminal";
  installProgram();
  const QString console = path(QStringLiteral("OUT/FAKEPGM.CON"));
  put(QStringLiteral("OUT/FAKEPGM.CON"), QStringLiteral("an older console\n"));
  win->slotMenu(1);
  setAction(QStringLiteral("CONSOLE"));
  ui.clear();
  QString shown = runAndReadViewer();
  EXPECT_EQ(ui.warnings, QStringList(QStringLiteral("FAKEPGM ended with exit status 1")));
  EXPECT_EQ(ui.messages, ui.warnings);
  EXPECT_TRUE(shown.startsWith(console + QLatin1Char('|'))) << shown.toStdString();
  EXPECT_TRUE(shown.contains(QLatin1String(" *** SR OPNERR: OPEN FAILED\n     FILE NAME : ") + expandEnvVars(win->outputFile)))
      << shown.toStdString();
  EXPECT_FALSE(shown.contains(QLatin1String("older"))) << shown.toStdString();
  EXPECT_FALSE(QFile::exists(expandEnvVars(win->outputFile)));

  // A run that fails after writing its output shows the output; the console file holds this
  // run's console (here none).
  button(t_mainwin::Rerun)->click();
  setAction(QStringLiteral("FAIL"));
  ui.clear();
  shown = runAndReadViewer();
  EXPECT_EQ(ui.warnings, QStringList(QStringLiteral("FAKEPGM ended with exit status 1")));
  EXPECT_TRUE(shown.startsWith(expandEnvVars(win->outputFile) + QLatin1Char('|'))) << shown.toStdString();
  EXPECT_EQ(text(QStringLiteral("OUT/FAKEPGM.CON")), QString());

  // The console file cannot be made: the run goes on and the warning says where it failed.
  win->console = QStringLiteral("${TL}/NO/SUCH/FOLDER/FAKEPGM.CON");
  button(t_mainwin::Rerun)->click();
  setAction(QStringLiteral("CONSOLE"));
  ui.clear();
  shown = runAndReadViewer();
  EXPECT_TRUE(shown.isEmpty()) << shown.toStdString();
  // Nothing else could be written: the warning holds the program's console.
  EXPECT_EQ(ui.warnings, QStringList(QStringLiteral("FAKEPGM ended with exit status 1:\n\n *** SR OPNERR: OPEN FAILED\n"
                                                    "     FILE NAME : ") +
                                     expandEnvVars(win->outputFile) +
                                     QStringLiteral("\n\nIts console output could not be kept in ") +
                                     path(QStringLiteral("NO/SUCH/FOLDER/FAKEPGM.CON")) +
                                     QStringLiteral(": No such file or directory")));
  EXPECT_FALSE(QDir(path(QStringLiteral("NO"))).exists());
}

// A console file that another run holds (flock, as every run holds its console file and
// the programs their files) is left as it is: this run's console goes elsewhere, and the
// warning gives the program's console lines and why they were not kept in that file.
TEST_F(MainWinTest, AConsoleFileAnotherRunHoldsIsLeftAsItIs) {
  if (isatty(0)) GTEST_SKIP() << "the tests share a terminal";
  installProgram();
  const QString console = path(QStringLiteral("OUT/FAKEPGM.CON"));
  put(QStringLiteral("OUT/FAKEPGM.CON"), QStringLiteral("console of the other run\n"));
  int fd = -1;
  int error = 0;
  tl::platform::FileId id;
  ASSERT_EQ(tl::platform::claimForWriting(console.toStdString(), fd, id, error), tl::platform::WriteClaim::Taken);
  win->slotMenu(1);
  setAction(QStringLiteral("CONSOLE"));
  ui.clear();
  const QString shown = runAndReadViewer();
  tl::platform::releaseWriteLock(fd);
  EXPECT_EQ(text(QStringLiteral("OUT/FAKEPGM.CON")), QStringLiteral("console of the other run\n"));
  EXPECT_TRUE(shown.isEmpty()) << shown.toStdString();
  ASSERT_EQ(ui.warnings.size(), 1);
  EXPECT_TRUE(ui.warnings[0].contains(QLatin1String(" *** SR OPNERR: OPEN FAILED"))) << ui.warnings[0].toStdString();
  EXPECT_TRUE(ui.warnings[0].endsWith(QStringLiteral("Its console output could not be kept in ") + console +
                                      QStringLiteral(": in use by another run")))
      << ui.warnings[0].toStdString();
}

// Output offers what the last run wrote, and only that: a run refused because another run
// holds its message file offers no Output at all (what its output file holds is no result),
// and a failed run that wrote no messages shows its output without the message file that an
// earlier run left.
TEST_F(MainWinTest, OutputOffersOnlyWhatThisRunWrote) {
  if (isatty(0)) GTEST_SKIP() << "the tests share a terminal";
  installProgram();
  const QString messages = path(QStringLiteral("OUT/FAKEPGM.ERR"));
  const struct {
    const char* label;
    bool held;            // another run holds the message file
    bool outputOffered;
  } cases[] = {
      {"message file held by another run", true, false},
      {"message file of an earlier run", false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    put(QStringLiteral("OUT/FAKEPGM.ERR"), QStringLiteral("messages of another run\n"));
    int fd = -1;
    if (c.held) {
      int error = 0;
      tl::platform::FileId id;
      ASSERT_EQ(tl::platform::claimForWriting(messages.toStdString(), fd, id, error), tl::platform::WriteClaim::Taken);
    }
    win->slotMenu(1);
    ASSERT_TRUE(win->inpFile);
    setAction(QStringLiteral("FAIL"));
    ui.clear();
    const QString shown = runAndReadViewer();
    if (c.held) tl::platform::releaseWriteLock(fd);
    EXPECT_FALSE(shown.startsWith(messages + QLatin1Char('|'))) << shown.toStdString();
    EXPECT_EQ(text(QStringLiteral("OUT/FAKEPGM.ERR")), QStringLiteral("messages of another run\n"));
    ASSERT_EQ(ui.warnings.size(), 1);
    EXPECT_EQ(ui.warnings[0].contains(QLatin1String("The run was refused")), c.held) << ui.warnings[0].toStdString();
    EXPECT_EQ(button(t_mainwin::Output)->isEnabled(), c.outputOffered);
    EXPECT_TRUE(button(t_mainwin::Rerun)->isEnabled());
    EXPECT_TRUE(win->runMessageFile.isEmpty()) << win->runMessageFile.toStdString();
    if (!c.outputOffered) {
      EXPECT_TRUE(win->runOutputFile.isEmpty()) << win->runOutputFile.toStdString();
      continue;
    }
    const QList<QWidget*> before = QApplication::topLevelWidgets();
    button(t_mainwin::Output)->click();
    QStringList titles;
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (before.contains(w) || !qobject_cast<t_textwin*>(w) || !w->isVisible()) continue;
      titles << w->windowTitle();
      w->close();
    }
    EXPECT_EQ(titles, QStringList(expandEnvVars(win->runOutputFile)));
  }
}

TEST_F(MainWinTest, StatusBarShowsTheLongestTailOfThePathThatFits) {
  win->slotMenu(1);
  const QString full = win->inpFile->name();
  EXPECT_EQ(shownStatus(win), QStringLiteral("   File: ") + full);
  win->resize(260, 300);
  pump(50);
  const QString shown = shownStatus(win);
  ASSERT_TRUE(shown.startsWith(QLatin1String("   File: ")));
  const QString tail = shown.mid(9);
  EXPECT_TRUE(full.endsWith(tail));
  EXPECT_LT(tail.length(), full.length());
  const QFontMetrics fm(win->font());
  const int room = win->statusBar()->width() - 1 - fm.horizontalAdvance(QStringLiteral("   File: ")) - 19;
  EXPECT_LT(fm.horizontalAdvance(tail), room);
  EXPECT_GE(fm.horizontalAdvance(full.right(tail.length() + 1)), room);
}

// The file name stays in the status bar while the pointer passes over menu items (each
// hover shows the item's status tip, mostly an empty one, as a temporary message) and while
// the user pages through the panels.
TEST_F(MainWinTest, StatusBarKeepsNamingTheFileOverMenuItemsAndPanelChanges) {
  QMenu menu(QStringLiteral("&File"), win);
  QAction* plain = menu.addAction(QStringLiteral("&Open"));
  QAction* tipped = menu.addAction(QStringLiteral("&Save"));
  tipped->setStatusTip(QStringLiteral("Saves the file"));
  win->slotMenu(1);
  ASSERT_TRUE(win->inpFile);
  const QString status = QStringLiteral("   File: ") + win->inpFile->name();
  EXPECT_EQ(shownStatus(win), status);
  const struct {
    const char* step;
    std::function<void()> act;
  } steps[] = {{"hover over an item without tip", [&] { plain->showStatusText(win); }},
               {"Next", [&] { button(t_mainwin::Next)->click(); }},
               {"hover over an item with tip", [&] { tipped->showStatusText(win); }},
               {"pointer leaves the item", [&] { plain->showStatusText(win); }},
               {"Prev", [&] { button(t_mainwin::Prev)->click(); }},
               {"Next again", [&] { button(t_mainwin::Next)->click(); }},
               {"Top", [&] { button(t_mainwin::Top)->click(); }}};
  for (const auto& s : steps) {
    s.act();
    pump(20);
    const bool tip = QString::fromLatin1(s.step) == QLatin1String("hover over an item with tip");
    EXPECT_EQ(shownStatus(win), tip ? QStringLiteral("Saves the file") : status) << s.step;
  }
  EXPECT_EQ(panelNumber(), 1);
}

// A disabled line edit on a panel is drawn in the window colour, an enabled one in the white
// of an editable field.
TEST_F(MainWinTest, DisabledFieldsLookDisabled) {
  win->slotMenu(1);
  ASSERT_TRUE(win->inpFile);
  auto* edit = new QLineEdit(win->canvas->viewport());
  edit->setGeometry(0, 0, 120, 30);
  edit->show();
  const auto inside = [&] { return QColor(edit->grab().toImage().pixel(60, 15)); };
  const QColor enabled = inside();
  edit->setEnabled(false);
  const QColor disabled = inside();
  EXPECT_EQ(enabled, QColor(Qt::white));
  EXPECT_EQ(disabled, QApplication::palette().color(QPalette::Active, QPalette::Window));
  // Also after the user chooses another background colour.
  whenShown<QColorDialog>([](QColorDialog* d) {
    d->setCurrentColor(QColor(150, 170, 190));
    QMetaObject::invokeMethod(d, "accept");
  });
  win->selectColor(4);
  EXPECT_EQ(inside(), QColor(150, 170, 190));
  delete edit;
}

TEST_F(MainWinTest, ContextHelpOpensTheProgramsHelpPageAtTheEditedKeyword) {
  win->slotMenu(1);
  QApplication::setActiveWindow(win);
  widget(QStringLiteral("MESSAGE"))->setFocus();
  EXPECT_EQ(win->canvas->focusName(), QStringLiteral("MESSAGE"));
  const QList<QWidget*> before = QApplication::topLevelWidgets();
  win->slotHelp(120);
  t_textwin* help = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (!before.contains(w)) help = qobject_cast<t_textwin*>(w);
  ASSERT_TRUE(help && help->browser());
  EXPECT_EQ(help->windowTitle(), path(QStringLiteral("HLP/FAKEPGM.HLP")));
  EXPECT_EQ(help->browser()->source().fragment(), QStringLiteral("MESSAGE"));
  help->slotClose();
}

TEST_F(MainWinTest, SaveAsWritesTheChosenFileAndLeavesTheOriginal) {
  win->slotMenu(1);
  const QByteArray original = readBytes(path(QStringLiteral("INP/FAKEPGM.INP")));
  setText(QStringLiteral("MESSAGE"), QStringLiteral("saved elsewhere"));
  QStringList filters;
  whenShown<QFileDialog>([&](QFileDialog* d) {
    filters = d->nameFilters();
    auto* name = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_TRUE(name);
    name->setText(QStringLiteral("COPY.INP"));
    QMetaObject::invokeMethod(d, "accept");
  });
  EXPECT_EQ(win->slotSaveAsPanels(), 1);
  EXPECT_EQ(filters, QStringList({"*.INP", "*.*"}));
  EXPECT_TRUE(text(QStringLiteral("INP/COPY.INP")).contains(QLatin1String("MESSAGE 1  \"saved elsewhere\"")));
  EXPECT_EQ(readBytes(path(QStringLiteral("INP/FAKEPGM.INP"))), original);
  // Cancelled: nothing happens.
  win->slotMenu(1);
  whenShown<QFileDialog>([](QFileDialog* d) { d->reject(); });
  EXPECT_EQ(win->slotSaveAsPanels(), 0);
  EXPECT_TRUE(win->inpFile);
}

TEST_F(MainWinTest, ColoursAreStoredAndAProportionalPanelFontOnlyWarns) {
  whenShown<QColorDialog>([](QColorDialog* d) {
    d->setCurrentColor(QColor(10, 20, 30));
    QMetaObject::invokeMethod(d, "accept");
  });
  win->selectColor(3);
  EXPECT_EQ(QApplication::palette().color(QPalette::Active, QPalette::Button), QColor(10, 20, 30));
  EXPECT_EQ(menuConf().value(QStringLiteral("MAIN_PALETTE")), QStringLiteral("10 20 30 212 208 200"));
  whenShown<QColorDialog>([](QColorDialog* d) { d->reject(); });
  win->selectColor(4);
  EXPECT_EQ(menuConf().value(QStringLiteral("MAIN_PALETTE")), QStringLiteral("10 20 30 212 208 200"));

  win->slotMenu(1);
  whenShown<QFontDialog>([](QFontDialog* d) {
    // As the user picks it in the dialog: family, style ("Book") and size.
    QFont chosen(QStringLiteral("DejaVu Sans"), 13);
    chosen.setStyleName(QStringLiteral("Book"));
    d->setCurrentFont(chosen);
    QMetaObject::invokeMethod(d, "accept");
  });
  win->selectFont(1);
  if (isProportional(QFont(QStringLiteral("DejaVu Sans"), 13)))
    EXPECT_TRUE(ui.messages.contains(QStringLiteral("Selected font is proportional\ndisplay may become very ugly")));
  EXPECT_EQ(menuConf().value(QStringLiteral("FONTSIZE_LARGE")), QStringLiteral("13"));
  EXPECT_EQ(win->canvas->font().pointSize(), 13);
  EXPECT_EQ(panelNumber(), 1);  // the panel is shown again in the new font
  EXPECT_EQ(win->canvas->labels()[0]->font().pointSize(), 13);
  // The panel's title line stays bold in the new font (the dialog's style name, "Book", would
  // otherwise decide the weight).
  EXPECT_TRUE(QFontInfo(win->canvas->labels()[0]->font()).bold());
  EXPECT_FALSE(QFontInfo(win->canvas->labels()[1]->font()).bold());
  // So it does after a change of the menu font, which every widget takes its unset parts from.
  whenShown<QFontDialog>([](QFontDialog* d) {
    QFont chosen(QStringLiteral("DejaVu Sans"), 11);
    chosen.setStyleName(QStringLiteral("Book"));
    d->setCurrentFont(chosen);
    QMetaObject::invokeMethod(d, "accept");
  });
  win->selectFont(0);
  EXPECT_EQ(QApplication::font().pointSize(), 11);
  EXPECT_TRUE(QApplication::font().styleName().isEmpty()) << QApplication::font().styleName().toStdString();
  EXPECT_TRUE(QFontInfo(win->canvas->labels()[0]->font()).bold());
  win->showPanel();
  EXPECT_TRUE(QFontInfo(win->canvas->labels()[0]->font()).bold());
}

// OK in a font dialog without a change keeps every font keyword as it was, also for a family
// whose plain style is not the first the dialog lists (DejaVu Sans Mono: "Book", "Oblique", ...).
TEST_F(MainWinTest, FontDialogAcceptedUnchangedKeepsEveryFontSetting) {
  const QStringList kinds = {"BASE", "LARGE", "SMALL"};
  const QStringList attrs = {"FONTTYPE_", "FONTSIZE_", "FONTBOLD_", "FONTITALIC_", "FONTSTRIKEOUT_", "FONTUNDERLINE_"};
  const struct {
    const char* family;
    const char* size;
    const char* bold;
    const char* italic;
  } settings[] = {{"DejaVu Sans Mono", "11", "0", "0"}, {"DejaVu Sans Mono", "10", "1", "0"},
                  {"DejaVu Sans Mono", "12", "0", "1"}, {"DejaVu Sans", "10", "0", "0"}};
  auto current = [&]() {
    QStringList values;
    for (const QString& k : kinds)
      for (const QString& a : attrs) values << a + k + "=" + menuConf().value(a + k);
    return values;
  };
  win->slotMenu(1);
  for (const auto& s : settings) {
    for (int which = 0; which < 3; ++which) {
      SCOPED_TRACE(std::string(s.family) + " " + s.size + " bold " + s.bold + " italic " + s.italic + " font " +
                   std::to_string(which));
      const QString kind = kinds[which];
      menuConf().setValue("FONTTYPE_" + kind, QString::fromLatin1(s.family));
      menuConf().setValue("FONTSIZE_" + kind, QString::fromLatin1(s.size));
      menuConf().setValue("FONTBOLD_" + kind, QString::fromLatin1(s.bold));
      menuConf().setValue("FONTITALIC_" + kind, QString::fromLatin1(s.italic));
      resetMenuFonts();
      readMenuFonts();
      if (which == 0) QApplication::setFont(menuFont(t_menuconf::baseFont));
      const QStringList before = current();
      whenShown<QFontDialog>([](QFontDialog* d) { QMetaObject::invokeMethod(d, "accept"); });
      win->selectFont(which);
      EXPECT_EQ(current(), before);
    }
  }
}

TEST_F(MainWinTest, AnAcceptedDateRedrawsThePanelAndKeepsItsEdits) {
  win->slotMenu(1);
  setText(QStringLiteral("MESSAGE"), QStringLiteral("edited before the date"));
  win->showDateDialog();
  ASSERT_TRUE(win->dateDialog);
  t_datedial* first = win->dateDialog;
  win->showDateDialog();  // only one at a time
  EXPECT_EQ(win->dateDialog, first);
  win->dateDialog->plusButton()->click();
  win->dateDialog->okButton()->click();
  EXPECT_FALSE(win->dateDialog);
  EXPECT_DOUBLE_EQ(menuConf().modJulDate(), 52001.0);
  ASSERT_TRUE(widget(QStringLiteral("MESSAGE")));
  EXPECT_EQ(qobject_cast<QLineEdit*>(widget(QStringLiteral("MESSAGE")))->text(),
            QStringLiteral("edited before the date"));
}

TEST_F(MainWinTest, AFileWhoseFirstPanelIsHiddenOpensOnItsFirstVisiblePanel) {
  // FAKEPGM.INP with the table switched off and its table panel moved to the front.
  QString text = QString::fromLatin1(readBytes(path(QStringLiteral("INP/FAKEPGM.INP"))));
  text.replace(QLatin1String("SHOW_TABLE 1  \"1\""), QLatin1String("SHOW_TABLE 1  \"0\""));
  const int table = text.indexOf(QLatin1String("# BEGIN_PANEL SHOW_TABLE = 1"));
  const int first = text.indexOf(QLatin1String("# BEGIN_PANEL NO_CONDITION"));
  ASSERT_GT(table, first);
  const QString tablePanel = text.mid(table);
  text = text.left(first) + tablePanel + QStringLiteral("\n\n") + text.mid(first, table - first);
  put(QStringLiteral("INP/FAKEPGM.INP"), text);
  win->slotMenu(1);
  ASSERT_TRUE(win->inpFile);
  EXPECT_EQ(panelNumber(), 2);
  EXPECT_TRUE(button(t_mainwin::Run)->isEnabled());
  EXPECT_FALSE(button(t_mainwin::Top)->isEnabled());  // no visible panel precedes it
  EXPECT_FALSE(button(t_mainwin::Prev)->isEnabled());
}

TEST_F(MainWinTest, AnEmptyMessageFileIsNotShown) {
  installProgram();
  win->slotMenu(1);
  setText(QStringLiteral("MESSAGE"), QString());
  EXPECT_TRUE(runAndReadMessages().isEmpty());
  EXPECT_TRUE(QFile::exists(path(QStringLiteral("OUT/FAKEPGM.ERR"))));
  EXPECT_EQ(QFileInfo(path(QStringLiteral("OUT/FAKEPGM.ERR"))).size(), 0);
  EXPECT_TRUE(QFile::exists(path(QStringLiteral("OUT/FAKEPGM.L00"))));
}

TEST_F(MainWinTest, TheRunnerWaitsUnlessBackgroundRunningIsAllowedAndSet) {
  if (isatty(0)) GTEST_SKIP() << "the tests share a terminal";
  installProgram();
  // A slow stand-in terminal: the program starts one second late.
  put(QStringLiteral("PGM/slow.sh"), QStringLiteral("#!/bin/sh\nsleep 1\nexec \"$@\" < /dev/null\n"));
  QFile::setPermissions(path(QStringLiteral("PGM/slow.sh")),
                        QFile::permissions(path(QStringLiteral("PGM/slow.sh"))) | QFileDevice::ExeOwner);
  qputenv("TL_TERMINAL", path(QStringLiteral("PGM/slow.sh")).toLocal8Bit());
  const QString input = path(QStringLiteral("INP/FAKEPGM.INP"));
  menuConf().setValue(QStringLiteral("CMD_BACKGROUND"), QStringLiteral("1"));
  QElapsedTimer clock;
  clock.start();
  runPgm(input, QString(), win->canvas, false, true);  // background not allowed: waits
  EXPECT_GE(clock.elapsed(), 900);
  clock.restart();
  runPgm(input, QString(), win->canvas, true, true);  // allowed and set: returns at once
  EXPECT_LT(clock.elapsed(), 700);
  menuConf().setValue(QStringLiteral("CMD_BACKGROUND"), QStringLiteral("yes"));
  clock.restart();
  runPgm(input, QString(), win->canvas, true, true);  // only "1" runs in the background
  EXPECT_GE(clock.elapsed(), 900);
  qunsetenv("TL_TERMINAL");
  pump(1200);  // let the background run end
}

// Ctrl+A ("Save^As") while a line edit or a spin box of the panel has the focus opens the
// Save As dialog instead of selecting the field's text; select-all stays on the field's
// context menu, and a line edit outside the main window keeps Ctrl+A for itself.
TEST_F(MainWinTest, CtrlAIsSaveAsAlsoWhileAFieldHasTheFocus) {
  win->slotMenu(1);
  QApplication::setActiveWindow(win);
  for (const QString& name : {QStringLiteral("MESSAGE"), QStringLiteral("COUNT")}) {
    if (name == QLatin1String("COUNT")) win->slotNextPanel();
    QWidget* w = widget(name);
    ASSERT_TRUE(w) << name.toStdString();
    QLineEdit* edit = qobject_cast<QLineEdit*>(w);
    if (!edit) edit = w->findChild<QLineEdit*>();
    ASSERT_TRUE(edit) << name.toStdString();
    QApplication::setActiveWindow(win);  // again after the previous dialog
    w->setFocus();
    bool saveAsShown = false;
    QPointer<QTimer> watcher = whenShown<QFileDialog>([&](QFileDialog* d) {
      saveAsShown = true;
      d->reject();
    });
    QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
    pump(400);
    delete watcher.data();
    EXPECT_TRUE(saveAsShown) << name.toStdString();
    EXPECT_TRUE(edit->selectedText().isEmpty()) << name.toStdString();
  }
  // Select-all by the mouse: the field's context menu.
  win->slotTopPanel();
  auto* edit = qobject_cast<QLineEdit*>(widget(QStringLiteral("MESSAGE")));
  ASSERT_TRUE(edit);
  std::unique_ptr<QMenu> menu(edit->createStandardContextMenu());
  bool selectAll = false;
  for (QAction* a : menu->actions())
    if (a->text().remove(QLatin1Char('&')).startsWith(QLatin1String("Select All")) && a->isEnabled()) selectAll = true;
  EXPECT_TRUE(selectAll);

  // Outside the main window Ctrl+A still selects all.
  QLineEdit other;
  other.setText(QStringLiteral("abc"));
  other.show();
  QApplication::setActiveWindow(&other);
  other.setFocus();
  QTest::keyClick(&other, Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(other.selectedText(), QStringLiteral("abc"));
}

namespace {
// A style that lays dialog buttons out as the given platform does.
class t_layoutStyle : public QProxyStyle {
public:
  explicit t_layoutStyle(int layout) : layout_(layout) {}
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* data) const override {
    if (hint == QStyle::SH_DialogButtonLayout) return layout_;
    return QProxyStyle::styleHint(hint, option, widget, data);
  }

private:
  int layout_;
};
}  // namespace

// The question before a user's file is replaced offers Yes and Cancel, Cancel the default and
// the escape button.
TEST_F(WidgetTest, ConfirmBoxOffersYesAndCancelWithCancelTheDefault) {
  t_widgetUi widgets;
  const struct {
    const char* name;
    bool clickYes;  // else Escape
    t_userInterface::answer answer;
  } cases[] = {{"Escape", false, t_userInterface::Cancel}, {"Yes", true, t_userInterface::Yes}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QStringList buttons;
    QString defaultButton, caption, text;
    whenShown<QMessageBox>([&](QMessageBox* box) {
      caption = box->windowTitle();
      text = box->text();
      for (QAbstractButton* b : box->buttons()) buttons << b->text().remove(QLatin1Char('&'));
      if (box->defaultButton()) defaultButton = box->defaultButton()->text().remove(QLatin1Char('&'));
      if (c.clickYes)
        box->button(QMessageBox::Yes)->click();
      else
        QTest::keyClick(box, Qt::Key_Escape);
    });
    EXPECT_EQ(widgets.confirm(QStringLiteral("Restore default options"), QStringLiteral("Replace it?")), c.answer);
    EXPECT_EQ(caption, QStringLiteral("Restore default options"));
    EXPECT_EQ(text, QStringLiteral("Replace it?"));
    buttons.sort();
    EXPECT_EQ(buttons, QStringList({"Cancel", "Yes"}));
    EXPECT_EQ(defaultButton, QStringLiteral("Cancel"));
  }
}

// The box of the panel check shows "Back" left of "Ignore" in the button layout of every
// platform; Back is the default and the escape button.
TEST_F(WidgetTest, CheckPanelBoxShowsBackThenIgnoreInEveryButtonLayout) {
  t_widgetUi widgets;
  const struct {
    QDialogButtonBox::ButtonLayout layout;
    const char* name;
    Qt::Key key;  // how the user answers (with Alt: the button's letter)
    bool alt;
    int answer;
  } cases[] = {{QDialogButtonBox::WinLayout, "Windows", Qt::Key_Escape, false, 4},
               {QDialogButtonBox::MacLayout, "Mac", Qt::Key_Return, false, 4},
               {QDialogButtonBox::KdeLayout, "KDE", Qt::Key_I, true, 3},
               {QDialogButtonBox::GnomeLayout, "GNOME", Qt::Key_B, true, 4},
               {QDialogButtonBox::AndroidLayout, "Android", Qt::Key_unknown, false, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    t_layoutStyle style(c.layout);
    QStringList order;
    QString caption;
    whenShown<QMessageBox>([&](QMessageBox* box) {
      caption = box->windowTitle();
      auto* buttons = box->findChild<QDialogButtonBox*>();
      ASSERT_TRUE(buttons);
      buttons->setStyle(&style);
      buttons->setOrientation(Qt::Vertical);  // lays the buttons out again with the style
      buttons->setOrientation(Qt::Horizontal);
      buttons->layout()->activate();
      QList<QAbstractButton*> shown = buttons->buttons();
      std::sort(shown.begin(), shown.end(), [](QAbstractButton* a, QAbstractButton* b) { return a->x() < b->x(); });
      for (QAbstractButton* b : shown) order << b->text();
      if (c.alt) {
        // The Alt letter of a button: its shortcut, as the toolkit gives every "&" caption.
        for (QAbstractButton* b : shown)
          if (b->shortcut() == QKeySequence(Qt::ALT | c.key)) b->click();
      } else if (c.key != Qt::Key_unknown) {
        QTest::keyClick(box, c.key);
      } else {
        for (QAbstractButton* b : shown)
          if (b->text() == QLatin1String("&Ignore")) b->click();
      }
    });
    EXPECT_EQ(widgets.checkPanel(QStringLiteral("\nKeyword: X\nField x is not real")), c.answer);
    EXPECT_EQ(caption, QStringLiteral("Check Panel"));
    EXPECT_EQ(order, QStringList({"&Back", "&Ignore"}));
  }
}

// The box of a choice among named buttons shows them in the given order; the first is the
// default (Return) and the last the escape button; a click answers the button's index.
TEST_F(WidgetTest, ChoiceBoxShowsItsButtonsInOrder) {
  t_widgetUi widgets;
  const QStringList names({"Reload", "Overwrite", "Cancel"});
  const struct {
    Qt::Key key;
    const char* click;
    int answer;
  } cases[] = {{Qt::Key_Return, nullptr, 0}, {Qt::Key_Escape, nullptr, 2}, {Qt::Key_unknown, "Overwrite", 1}};
  for (const auto& c : cases) {
    QStringList order;
    QString caption;
    whenShown<QMessageBox>([&](QMessageBox* box) {
      caption = box->windowTitle();
      QList<QAbstractButton*> shown = box->findChild<QDialogButtonBox*>()->buttons();
      std::sort(shown.begin(), shown.end(), [](QAbstractButton* a, QAbstractButton* b) { return a->x() < b->x(); });
      for (QAbstractButton* b : shown) order << b->text();
      if (c.click) {
        for (QAbstractButton* b : shown)
          if (b->text() == QLatin1String(c.click)) b->click();
      } else {
        QTest::keyClick(box, c.key);
      }
    });
    EXPECT_EQ(widgets.choose(QStringLiteral("File changed on disk"), QStringLiteral("text"), names), c.answer);
    EXPECT_EQ(caption, QStringLiteral("File changed on disk"));
    EXPECT_EQ(order, names);
  }
}
