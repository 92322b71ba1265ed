// The product main window: menu bar captions and ids, the menu handler (Rerun bookkeeping,
// run and browse commands, plots), the run command, restoring defaults, the about box and the
// start-up with its root directory.
#include "widgets/canvas.h"
#include "widgets/datedial.h"
#include "dlgimpl.h"
#include "model/inpfile.h"
#include "model/menuvars.h"
#include "platform.h"
#include "productfixture.h"
#include "checkedin.h"
#include "testdata.h"
#include "widgets/textwin.h"
#include "tl_mainwin.h"

#include <QComboBox>
#include <QDateTime>
#include <QFileDialog>
#include <QPlainTextEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMetaMethod>
#include <QProcess>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <QRadioButton>
#include <QSettings>
#include <QToolButton>

#include <filesystem>

#include <unistd.h>

using namespace producttest;

namespace {

// A small input file with one panel, in the layout the programs' input files have.
QString inputFile(const QString& extra = QString()) {
  return QStringLiteral(
             "SYSODEF 1  \"1\"\n  ## widget = checkbox\n\n"
             "SYSOUT 1  \"\"\n  ## widget = lineedit; path = DIR_OUT; ext = EXT_OUT; emptyallowed = true\n\n"
             "ERRMRG 1  \"1\"\n  ## widget = checkbox\n\n"
             "SYSERR 1  \"\"\n  ## widget = lineedit; path = DIR_OUT; ext = EXT_ERR; emptyallowed = true\n\n") +
         extra +
         QStringLiteral(
             "\n# BEGIN_PANEL NO_CONDITION #####################################################\n"
             "# TEST PROGRAM                                                                 #\n"
             "#   > % < Default name of the program output                                   # SYSODEF\n"
             "# END_PANEL ####################################################################\n");
}

class MainWin : public ProductTest {
protected:
  QString menu(const QString& extra = QString()) {
    return extra + block("PTH_SKL", {"${TL}/SKL"}) + block("PTH_LOWDYN_OUT", {"${TL}/OUT"}) +
           block("PTH_DIFFEQ", {"${TL}/OUT"}) + block("EXT_ERR", {"ERR"}) + block("PTH_GORLAN", {"${TL}/PAN"}) +
           block("MAIN_WIDTH", {"750"}) + block("MAIN_HEIGHT", {"500"}) +
           block("MAIN_PALETTE", {"192 192 192 192 192 192"}) + block("CMD_BACKGROUND", {"0"});
  }
  void SetUp() override {
    ProductTest::SetUp();
    QDir(root).mkpath("OUT");
    QDir(root).mkpath("PGM");
  }

  static QString exampleRoot() { return QString::fromStdString(tltest::sourceDir()) + "/examples/root"; }
  static QString binDir() { return QString::fromStdString(tltest::binDir()); }
  // Copies the example root as the repository holds it (without what the example run left
  // there) into this test's root, with the data files the project's tools
  // made put in place of the example's (`data`: "DE200.EPH", "POLE.DAT"). Returns why the
  // test cannot run, "" when it can: the example's `input` file or the built `program` is
  // missing, or a data file was not made.
  std::string copyExampleRoot(const QString& input, const QString& program, const QStringList& data = {}) {
    if (!QFileInfo::exists(exampleRoot() + "/" + input)) return "example root incomplete";
    if (!QFileInfo::exists(binDir() + "/" + program)) return program.toStdString() + " not built";
    for (const QString& f : data)
      if (!QFileInfo::exists(binDir() + "/../data/" + f.toLower())) return f.toStdString() + " not made";
    const std::string why = tltest::copyExampleRootAsCommitted(root.toStdString());
    if (!why.empty()) {
      ADD_FAILURE() << why;
      return "example root not copied";
    }
    for (const QString& f : data) {
      QFile::remove(path("GEN/" + f));
      if (!QFile::copy(binDir() + "/../data/" + f.toLower(), path("GEN/" + f))) ADD_FAILURE() << "cannot copy " << f.toStdString();
    }
    return "";
  }
  // The menu finds the built programs (TL_BIN) and reads the copied root's menu file.
  void readExampleMenu() {
    qputenv("TL_BIN", binDir().toLocal8Bit());
    ASSERT_EQ(menuConf().readMenu(path("INP/TL_MENU.INP")), 0);
  }
  // Opens a program's input file through its menu entry and runs it.
  void openAndRun(tl_mainwin& w, int entry) {
    w.menuAction(entry)->trigger();
    ASSERT_NE(w.inpFile, nullptr) << ui.messages.join("|").toStdString();
    ui.clear();
    w.slotRun();
  }

  // Menu-bar entries in order: captions, "|" for a separator.
  static QStringList barCaptions(QMenuBar* bar) {
    QStringList out;
    for (QAction* a : bar->actions()) out.append(a->isSeparator() ? QStringLiteral("|") : a->text());
    return out;
  }
  // Items of a popup: "caption=id", "|" for a separator, "caption>" for a submenu.
  static QStringList items(QMenu* menu) {
    QStringList out;
    for (QAction* a : menu->actions()) {
      if (a->isSeparator()) out.append("|");
      else if (a->menu()) out.append(a->text() + ">");
      else out.append(a->text() + "=" + (a->data().isValid() ? QString::number(a->data().toInt()) : "-"));
    }
    return out;
  }
  static QMenu* popup(QMenuBar* bar, const QString& caption) {
    for (QAction* a : bar->actions())
      if (a->text() == caption) return a->menu();
    return nullptr;
  }
  static QMenu* submenu(QMenu* menu, const QString& caption) {
    for (QAction* a : menu->actions())
      if (a->text() == caption) return a->menu();
    return nullptr;
  }
};

}  // namespace

TEST_F(MainWin, MenuBarCaptionsAndIds) {
  ASSERT_EQ(readMenu(menu()), 0);
  tl_mainwin w;
  EXPECT_EQ(w.windowTitle(), "Taurelon");
  EXPECT_FALSE(w.windowIcon().isNull());
  EXPECT_EQ(w.windowIcon().availableSizes().value(0), QSize(16, 16));
  QMenuBar* bar = w.menuBar();
  EXPECT_EQ(barCaptions(bar), (QStringList{"&Config        ", "|", "  &STEPRA  ", "  &DIFFEQ  ", "  &FITKEP  ",
                                           "  &LOWDYN  ", "  PNT&POS  ", "  SP&INAX  ", "  &NBODIX  ", "  SP&EKTRO ",
                                           "|", "   &Help   "}));
  QMenu* config = popup(bar, "&Config        ");
  ASSERT_NE(config, nullptr);
  EXPECT_EQ(items(config), (QStringList{"Set/Compute &Date=95", "&Fonts>", "Select back&ground color=4",
                                        "Select button &color=3", "Restore default &options=151", "|", "&Quit=-"}));
  EXPECT_EQ(items(submenu(config, "&Fonts")),
            (QStringList{"&Menu/statusbar font=0", "&Panel text font=1", "&Browser text font=2"}));
  const struct {
    const char* caption;
    int run, browse, display;
  } programs[] = {{"  &STEPRA  ", 140, 141, 142}, {"  &DIFFEQ  ", 128, 129, 130}, {"  &FITKEP  ", 134, 135, 136},
                  {"  &LOWDYN  ", 137, 138, 139}, {"  SP&INAX  ", 148, 149, 150}, {"  SP&EKTRO ", 131, 132, 133}};
  for (const auto& p : programs) {
    QMenu* m = popup(bar, p.caption);
    ASSERT_NE(m, nullptr) << p.caption;
    EXPECT_EQ(items(m), (QStringList{"&Run Program=" + QString::number(p.run),
                                     "Browse &Output=" + QString::number(p.browse),
                                     "&Display Results=" + QString::number(p.display)}))
        << p.caption;
  }
  QMenu* pntpos = popup(bar, "  PNT&POS  ");
  EXPECT_EQ(items(pntpos), (QStringList{"&Run Program=143", "Browse &Output=144", "|", "Orbit &Comparison>"}));
  EXPECT_EQ(items(submenu(pntpos, "Orbit &Comparison")),
            (QStringList{"&Run Program=145", "Browse &Output=146", "&Display Results=147"}));
  QMenu* nbodix = popup(bar, "  &NBODIX  ");
  EXPECT_EQ(items(nbodix), (QStringList{"&Run Program=123", "Browse &Output=124", "&Display Results>"}));
  EXPECT_EQ(items(submenu(nbodix, "&Display Results")),
            (QStringList{"&Invariants=125", "&Osculating Elements=126", "&Variational Equations=127"}));
  EXPECT_EQ(items(popup(bar, "   &Help   ")), (QStringList{"&Help on context=120", "&About=121"}));

  // The slots of the meta object, in order, so that connections by name reach the overrides.
  const QMetaObject& mo = tl_mainwin::staticMetaObject;
  QStringList slotNames;
  for (int i = mo.methodOffset(); i < mo.methodCount(); ++i) slotNames.append(mo.method(i).methodSignature());
  EXPECT_EQ(slotNames, (QStringList{"slotMenu(int)", "slotAbout()", "slotRun()"}));
}

// The keys of the menu bar and the tool bar work whether or not their entries fit: at the
// largest menu font in a narrow window Help stands in the menu bar's extension and Rerun in
// the tool bar's, and Alt+H and Ctrl+U still open and click them; Alt+N, Return runs NBODIX's
// first item from the extension as from the bar. Every popup of the bar has
// an Alt letter of its own, and a freshly opened input file has its first field focused.
TEST_F(MainWin, BarKeysWorkWhetherOrNotTheirEntriesFit) {
  ASSERT_EQ(readMenu(menu()), 0);
  put("INP/LOWDYN.INP", inputFile());
  tl_mainwin w;
  QSet<QChar> letters;
  for (QAction* a : w.menuBar()->actions()) {
    if (!a->menu()) continue;
    const int at = a->text().indexOf('&');
    ASSERT_GE(at, 0) << a->text().toStdString();
    EXPECT_FALSE(letters.contains(a->text().at(at + 1).toLower())) << a->text().toStdString();
    letters.insert(a->text().at(at + 1).toLower());
  }
  const QFont usual = QApplication::font();
  QFont large = usual;
  large.setPointSize(16);
  QApplication::setFont(large);
  w.resize(420, 400);
  w.show();
  QApplication::setActiveWindow(&w);
  QApplication::processEvents();

  w.menuAction(137)->trigger();
  ASSERT_NE(w.inpFile, nullptr);
  // The first field of the first panel has the focus.
  EXPECT_EQ(w.canvas->focusName(), "SYSODEF");
  w.slotRun();  // no program LOWDYN: Rerun is enabled, Output not
  ASSERT_TRUE(w.toolButton(t_mainwin::Rerun)->isEnabled());
  EXPECT_FALSE(w.toolButton(t_mainwin::Rerun)->isVisible());  // in the tool bar's extension
  QTest::keyClick(&w, Qt::Key_U, Qt::ControlModifier);
  ASSERT_NE(w.inpFile, nullptr);  // Rerun opened LOWDYN.INP again
  EXPECT_EQ(w.inpFile->name(), path("INP/LOWDYN.INP"));

  QAction* help = nullptr;
  for (QAction* a : w.menuBar()->actions())
    if (a->text() == "   &Help   ") help = a;
  ASSERT_NE(help, nullptr);
  const QRect shown = w.menuBar()->actionGeometry(help);
  EXPECT_TRUE(shown.isEmpty() || shown.right() >= w.menuBar()->width() - 1 ||
              w.menuBar()->findChild<QWidget*>("qt_menubar_ext_button")->isVisible());
  QTest::keyClick(w.focusWidget() ? w.focusWidget() : &w, Qt::Key_H, Qt::AltModifier);
  EXPECT_TRUE(help->menu()->isVisible());
  help->menu()->close();

  // A popup opened from the extension has its first item chosen, as one opened from the bar:
  // Alt+N, Return runs NBODIX's "Run Program".
  QAction* nbodix = nullptr;
  for (QAction* a : w.menuBar()->actions())
    if (a->text() == "  &NBODIX  ") nbodix = a;
  ASSERT_NE(nbodix, nullptr);
  put("INP/NBODIX.INP", inputFile());
  QTest::keyClick(w.focusWidget() ? w.focusWidget() : &w, Qt::Key_N, Qt::AltModifier);
  ASSERT_TRUE(nbodix->menu()->isVisible());
  ASSERT_NE(nbodix->menu()->activeAction(), nullptr);
  EXPECT_EQ(nbodix->menu()->activeAction()->text(), "&Run Program");
  ui.answers << t_userInterface::No;  // "Previous input file not saved. Save it now?"
  QTest::keyClick(nbodix->menu(), Qt::Key_Return);
  ASSERT_NE(w.inpFile, nullptr);
  EXPECT_EQ(w.inpFile->name(), path("INP/NBODIX.INP"));
  w.canvas->clearPanel();
  QApplication::setFont(usual);
}

TEST_F(MainWin, SettingCommandsKeepTheRerunId) {
  ASSERT_EQ(readMenu(menu()), 0);
  tl_mainwin w;
  w.menuId = 137;
  w.menuAction(95)->trigger();  // the date dialog is not modal
  EXPECT_EQ(w.menuId, 137);
  // A font dialog, cancelled.
  rejectNextModal();
  w.menuAction(1)->trigger();
  EXPECT_EQ(w.menuId, 137);
  // Display Results is a command of its own: Rerun no longer repeats the run.
  w.menuAction(130)->trigger();  // DIFFEQ.INP missing: reported by the input file, nothing plotted
  EXPECT_EQ(w.menuId, 130);
  w.slotRun();
  EXPECT_FALSE(w.toolButton(t_mainwin::Rerun)->isEnabled());
}

TEST_F(MainWin, RunProgramOpensTheInputFileAndRuns) {
  ASSERT_EQ(readMenu(menu()), 0);
  put("INP/LOWDYN.INP", inputFile());
  tl_mainwin w;
  w.menuAction(137)->trigger();
  EXPECT_EQ(w.menuId, 137);
  ASSERT_NE(w.inpFile, nullptr);
  EXPECT_EQ(w.inpFile->name(), path("INP/LOWDYN.INP"));
  EXPECT_TRUE(w.runAllowed);
  ui.clear();
  w.slotRun();  // saves, then there is no program LOWDYN in the program directory
  EXPECT_TRUE(ui.warnings.filter("Program not found: " + path("PGM/LOWDYN")).size() == 1) << ui.messages.join("|").toStdString();
  EXPECT_TRUE(w.toolButton(t_mainwin::Rerun)->isEnabled());
  EXPECT_FALSE(w.outputFile.isEmpty());
  // No program ran, so there is no output to offer.
  EXPECT_FALSE(w.toolButton(t_mainwin::Output)->isEnabled());
  w.canvas->clearPanel();  // the framework window deletes its file before its canvas
}

// Run acts on the file on screen, under the command that opened it, whatever commands came or
// were cancelled after it: Browse Output, Display Results, Run Program of another program
// cancelled at "Previous input file not saved". Rerun then repeats that command.
TEST_F(MainWin, RunAfterOtherCommandsRunsTheFileOnScreen) {
  ASSERT_EQ(readMenu(menu(block("PTH_FITKEP_OUT", {"${TL}/OUT"}))), 0);
  put("INP/DIFFEQ.INP", inputFile());
  put("INP/FITKEP.INP", inputFile());
  const struct {
    const char* what;
    int id;
  } cases[] = {{"Browse Output, cancelled", 129}, {"Display Results", 130}, {"Run Program of FITKEP, cancelled", 134}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tl_mainwin w;
    w.menuAction(128)->trigger();
    ASSERT_NE(w.inpFile, nullptr);
    ui.clear();
    if (c.id == 129) rejectNextModal();
    if (c.id == 134) ui.answers << t_userInterface::Cancel;  // "Previous input file not saved. Save it now?"
    w.menuAction(c.id)->trigger();
    ASSERT_NE(w.inpFile, nullptr);
    EXPECT_EQ(w.inpFile->name(), path("INP/DIFFEQ.INP"));
    EXPECT_EQ(ui.questions.size(), c.id == 134 ? 1 : 0) << ui.questions.join("|").toStdString();
    // A cancelled command changes nothing; the others are the last command.
    EXPECT_EQ(w.menuId, c.id == 134 ? 128 : c.id);
    EXPECT_FALSE(QFileInfo::exists(path("INP/FITKEP.bck")));
    ui.clear();
    w.slotRun();  // DIFFEQ is run: not there in this root
    EXPECT_EQ(ui.warnings, QStringList{"Program not found: " + path("PGM/DIFFEQ")});
    ASSERT_TRUE(w.toolButton(t_mainwin::Rerun)->isEnabled());
    w.toolButton(t_mainwin::Rerun)->click();
    ASSERT_NE(w.inpFile, nullptr);
    EXPECT_EQ(w.inpFile->name(), path("INP/DIFFEQ.INP"));
    EXPECT_EQ(w.menuId, 128);
    w.canvas->clearPanel();
  }
}

// Browse Output starts at the output of the last saved input file only when that is the chosen
// program's; another program's browser starts in its own output directory.
TEST_F(MainWin, BrowseOutputOffersTheLastOutputOnlyToItsProgram) {
  ASSERT_EQ(readMenu(menu(block("PTH_NBODIX_OUT", {"${TL}/NBOUT"}) + block("EXT_OUT", {"OUT"}))), 0);
  QDir(root).mkpath("NBOUT");
  putLines("OUT/DIFFEQ.OUT", {"diffeq"});
  tl_mainwin w;
  w.outputFile = "${TL}/OUT/DIFFEQ.OUT";
  struct Case {
    int id;
    QString directory, selected;
  };
  const Case cases[] = {{124, "NBOUT", ""}, {129, "OUT", "DIFFEQ.OUT"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    QString dir, selected;
    onNextModal([&](QWidget* d) {
      auto* dialog = qobject_cast<QFileDialog*>(d);
      ASSERT_TRUE(dialog);
      dir = dialog->directory().absolutePath();
      const QStringList files = dialog->selectedFiles();
      selected = files.isEmpty() ? QString() : QFileInfo(files.first()).fileName();
      dialog->reject();
    });
    w.menuAction(c.id)->trigger();
    EXPECT_EQ(dir, QDir(path(c.directory)).absolutePath());
    if (c.selected.isEmpty()) {
      EXPECT_NE(selected, "DIFFEQ.OUT");
    } else {
      EXPECT_EQ(selected, c.selected);
    }
  }
}

TEST_F(MainWin, DirectPlotFromTheKeyword) {
  ASSERT_EQ(readMenu(menu()), 0);
  put("INP/DIFFEQ.INP", inputFile());
  tl_mainwin w;
  t_windowWatch watch;
  ui.clear();
  w.menuAction(130)->trigger();  // no keyword RESULT: nothing, no message
  EXPECT_TRUE(watch.shown.isEmpty());
  EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join("|").toStdString();

  put("INP/DIFFEQ.INP", inputFile(block("RESULT", {"${TL}/OUT/DIFFEQ.RES"})));
  putLines("OUT/DIFFEQ.RES", {"        0.5000000000        0.4794255386D+00        0.1110223025D-15"});
  w.menuAction(130)->trigger();
  ASSERT_EQ(watch.shown.size(), 1);
  EXPECT_EQ(watch.shown[0].title, "DIFFEQ.RES");
  EXPECT_EQ(watch.shown[0].names, (QStringList{"value", "error"}));
  // The input file was only read.
  EXPECT_FALSE(QFileInfo::exists(path("INP/DIFFEQ.bck")));
}

// With a job identifier the direct plots read the job's input file, the one Run Program
// edits and runs (NBODIX.INP_SA, DIFFEQ.INP_SA with JOB_ID SA), as FITKEP's plot dialog
// does: the job's invariants, variational equations and DIFFEQ results are plotted, never the
// files of the input file without the job's name. A job that has no input file of its own is
// reported, and nothing is plotted.
TEST_F(MainWin, DirectPlotsFollowTheJob) {
  ASSERT_EQ(readMenu(menu(block("JOB_ID", {"SA"}))), 0);
  const QString nbodix = block("INVARP", {"${TL}/OUT/NBODIX.INV"}) + "  ## widget = lineedit; path = DIR_OUT\n" +
                         block("VAREQN", {"${TL}/OUT/NBODIX.VAR"}) + "  ## widget = lineedit; path = DIR_OUT\n";
  QString job = nbodix;
  job.replace("NBODIX.INV", "NBODIXSA.INV").replace("NBODIX.VAR", "NBODIXSA.VAR");
  put("INP/NBODIX.INP", inputFile(nbodix));
  put("INP/NBODIX.INP_SA", inputFile(job));
  const QString diffeq = block("RESULT", {"${TL}/OUT/DIFFEQ.RES"}) + "  ## widget = lineedit; path = DIR_OUT; ext = EXT_RES\n";
  put("INP/DIFFEQ.INP", inputFile(diffeq));
  put("INP/DIFFEQ.INP_SA", inputFile(QString(diffeq).replace("DIFFEQ.RES", "DIFFEQSA.RES")));
  // Each file of the job one line longer than the file of the same kind without the job.
  const QStringList invariants = {"# YEARS ...", "   0.0  1.0  2.0  3.0  -4.0  5.0  6.0",
                                  "   1.0  1.0  2.0  3.0  -4.0  5.0  6.0", "   2.0  1.0  2.0  3.0  -4.0  5.0  6.0"};
  const QStringList variations = {"# VARIATIONAL EQUATIONS", "  0.5  1  0.1  0.2  0.3  1.5",
                                  "  1.0  1  0.1  0.2  0.3  1.6", "  1.5  1  0.1  0.2  0.3  1.7"};
  const QStringList results = {"   0.5   0.4794255386D+00   0.1110223025D-15", "   1.0   0.8414709848D+00   0.2D-15",
                               "   1.5   0.9974949866D+00   0.3D-15"};
  putLines("OUT/NBODIX.INV", invariants.mid(0, 3));
  putLines("OUT/NBODIXSA.INV", invariants);
  putLines("OUT/NBODIX.VAR", variations.mid(0, 3));
  putLines("OUT/NBODIXSA.VAR", variations);
  putLines("OUT/DIFFEQ.RES", results.mid(0, 2));
  putLines("OUT/DIFFEQSA.RES", results);
  tl_mainwin w;
  t_windowWatch watch;
  ui.clear();
  const struct {
    int id;
    int windows;
    const char* title;
  } cases[] = {{125, 5, "NBODIXSA.INV"}, {127, 1, "NBODIXSA.VAR: Semimajor Axis"}, {130, 1, "DIFFEQSA.RES"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    watch.shown.clear();
    w.menuAction(c.id)->trigger();
    ASSERT_EQ(watch.shown.size(), c.windows) << ui.messages.join("|").toStdString();
    EXPECT_EQ(watch.shown[0].title, c.title);
    EXPECT_EQ(watch.shown[0].points, 3);
  }
  EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join("|").toStdString();

  // No DIFFEQ.INP_SA: its absence is said, DIFFEQ.RES is not plotted in its place.
  ASSERT_TRUE(QFile::remove(path("INP/DIFFEQ.INP_SA")));
  watch.shown.clear();
  w.menuAction(130)->trigger();
  EXPECT_TRUE(watch.shown.isEmpty());
  EXPECT_EQ(ui.messages, QStringList{"Cannot open INP file " + path("INP/DIFFEQ.INP_SA")});
  // Without a job the input file of the program's own name.
  ASSERT_EQ(readMenu(menu()), 0);
  watch.shown.clear();
  w.menuAction(130)->trigger();
  ASSERT_EQ(watch.shown.size(), 1);
  EXPECT_EQ(watch.shown[0].title, "DIFFEQ.RES");
  EXPECT_EQ(watch.shown[0].points, 2);
}

// Display Results reads the file that the input file names at the moment of the request, as
// the program reads it (its value line, folder and all): after a 40-year run into OUT, INVARP
// was set to another folder and a 10-year run wrote there; the plots show the 10-year run and
// name its file with the folder in the window's caption. The next request follows the next
// change.
TEST_F(MainWin, DirectPlotsReadTheFileTheInputFileNamesNow) {
  ASSERT_EQ(readMenu(menu()), 0);
  auto rows = [](int years) {
    QStringList out;
    for (int i = 1; i <= years; ++i)
      out << QString::asprintf("%18.8f  0.1D+01  0.2D+01  0.3D+01  0.4D+01  0.5D+01  0.6D+01", double(i));
    return out;
  };
  auto variations = [](int years) {
    QStringList out = {"          0.00000000 1  0.1000D+01  0.0000D+00  0.0000D+00  0.0000D+00"};
    for (int i = 1; i <= years; ++i) out << QString::asprintf("%20.8f 1  0.3000D+01  0.4000D+01  0.0000D+00  0.1000D+01", double(i));
    return out;
  };
  putLines("OUT/NBODIX.INV", rows(40));
  putLines("OUT/NBODIX.VAR", variations(40));
  putLines("TEN/NBODIX.INV", rows(10));
  putLines("TEN/NBODIX.VAR", variations(10));
  putLines("OUT/DIFFEQ.RES", {"0.5 1 2", "1.0 1 2"});
  putLines("TEN/DIFFEQ.RES", {"0.5 1 2"});
  // The input files as the program reads them: the value line names the other folder, the
  // field's line the name.
  auto named = [](const QString& key, const QString& value, const QString& shown) {
    return block(key, {value}) + "  ## widget = lineedit; path = DIR_OUT\n  # " + shown + "\n";
  };
  auto nbodix = [&](const QString& folder) {
    put("INP/NBODIX.INP", inputFile(named("INVARP", folder + "/NBODIX.INV", "NBODIX.INV") +
                                    named("VAREQN", folder + "/NBODIX.VAR", "NBODIX.VAR")));
    put("INP/DIFFEQ.INP", inputFile(named("RESULT", folder + "/DIFFEQ.RES", "DIFFEQ.RES")));
  };
  nbodix(path("TEN"));
  tl_mainwin w;
  ui.clear();
  t_windowWatch watch;
  QStringList captions;
  watch.inspect = [&captions](t_graphwin* g) { captions << g->windowTitle(); };
  const struct {
    int id;
    const char* file;
    int windows, ten, forty;
  } cases[] = {{125, "NBODIX.INV", 5, 10, 40}, {127, "NBODIX.VAR", 1, 10, 40}, {130, "DIFFEQ.RES", 1, 1, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    watch.shown.clear();
    captions.clear();
    nbodix(path("TEN"));
    w.menuAction(c.id)->trigger();
    ASSERT_EQ(watch.shown.size(), c.windows) << ui.messages.join("|").toStdString();
    EXPECT_EQ(watch.shown[0].points, c.ten);
    EXPECT_TRUE(captions[0].endsWith(" - " + path("TEN/") + c.file)) << captions[0].toStdString();
    // Set back to OUT with a named reference, as the menu writes it.
    watch.shown.clear();
    captions.clear();
    nbodix("${TL}/OUT");
    w.menuAction(c.id)->trigger();
    ASSERT_EQ(watch.shown.size(), c.windows);
    EXPECT_EQ(watch.shown[0].points, c.forty);
    EXPECT_TRUE(captions[0].endsWith(" - " + path("OUT/") + c.file)) << captions[0].toStdString();
  }
  EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join("|").toStdString();
}

// The programs of the wider package (STEPRA, PNTPOS, DIFTRK, SPINAX, SPEKTRO) are said not to
// be part of this installation when neither their input file nor a master copy is there;
// one installed with its input file opens like any other.
TEST_F(MainWin, WiderPackageProgramsWithoutInputFileAreSaidToBeMissing) {
  ASSERT_EQ(readMenu(menu()), 0);
  tl_mainwin w;
  const struct {
    int id;
    const char* program;
  } cases[] = {{140, "STEPRA"}, {143, "PNTPOS"}, {145, "DIFTRK"}, {148, "SPINAX"}, {131, "SPEKTRO"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.program);
    ui.clear();
    w.menuAction(c.id)->trigger();
    EXPECT_EQ(w.inpFile, nullptr);
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_TRUE(ui.messages[0].startsWith(QString(c.program) + " is not part of this installation"))
        << ui.messages[0].toStdString();
    EXPECT_TRUE(ui.messages[0].endsWith(path(QString("INP/") + c.program + ".INP"))) << ui.messages[0].toStdString();
  }
  // Installed with its input file: opened for editing and running.
  put("INP/STEPRA.INP", inputFile());
  ui.clear();
  w.menuAction(140)->trigger();
  ASSERT_NE(w.inpFile, nullptr) << ui.messages.join("|").toStdString();
  EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join("|").toStdString();
  w.canvas->clearPanel();
  // A program of this installation whose input file is missing keeps the file's message.
  ui.clear();
  ui.answers << t_userInterface::No;
  w.menuAction(128)->trigger();
  ASSERT_FALSE(ui.messages.isEmpty());
  EXPECT_FALSE(ui.messages.join("|").contains("not part of this installation"));
}

TEST_F(MainWin, PlotDialogOpensAndCloses) {
  ASSERT_EQ(readMenu(menu(block("PTH_LOWDYN_ORB", {"${TL}/OUT"}) + block("LOWDYN_OLDPLOTFILE_RES", {"X.RES"}) +
                          block("LOWDYN_OLDPLOTFILE_ELE", {""}))),
            0);
  tl_mainwin w;
  QString caption;
  QString restored;
  onNextModal([&](QWidget* d) {
    caption = d->windowTitle();
    if (auto* e = d->findChild<QLineEdit*>("resLineEdit")) restored = e->text();
    QMetaObject::invokeMethod(d, "reject");
  });
  w.menuAction(139)->trigger();
  EXPECT_EQ(caption, "Plot LOWDYN Results");
  EXPECT_EQ(restored, path("OUT/X.RES"));
  EXPECT_EQ(w.menuId, 139);
}

TEST_F(MainWin, RestoreDefaultsOfTheOpenInputFile) {
  ASSERT_EQ(readMenu(menu()), 0);
  put("INP/LOWDYN.INP", inputFile(block("RESULT", {"changed"})));
  put("SKL/LOWDYN.INP", inputFile(block("RESULT", {"default"})));
  tl_mainwin w;
  w.menuAction(137)->trigger();
  ASSERT_NE(w.inpFile, nullptr);
  w.menuAction(151)->trigger();
  ASSERT_NE(w.inpFile, nullptr);
  EXPECT_EQ(w.inpFile->value("RESULT"), "default");
  EXPECT_TRUE(readBytes(path("INP/LOWDYN.INP")).contains("default"));
  // The restored file is edited for running like the one it replaced: after a run, Rerun
  // repeats the command that opened it.
  EXPECT_EQ(w.menuId, 137);
  w.slotRun();  // no program LOWDYN: "Program not found: "
  EXPECT_TRUE(w.toolButton(t_mainwin::Rerun)->isEnabled());
  w.toolButton(t_mainwin::Rerun)->click();
  ASSERT_NE(w.inpFile, nullptr);
  EXPECT_EQ(w.inpFile->name(), path("INP/LOWDYN.INP"));
  w.canvas->clearPanel();
}

TEST_F(MainWin, RestoreDefaultsWithoutInputFileEndsTheProgram) {
  ASSERT_EQ(readMenu(menu()), 0);
  put("SKL/TL_MENU.INP", readBytes(path("INP/TL_MENU.INP")) + block("MARKER", {"skeleton"}));
  QPointer<tl_mainwin> w = new tl_mainwin;
  w->show();
  w->menuAction(151)->trigger();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(w.isNull());
  EXPECT_TRUE(readBytes(path("INP/TL_MENU.INP")).contains("skeleton"));
  ASSERT_FALSE(ui.messages.isEmpty());
  EXPECT_EQ(ui.messages.last(),
            "The application is going to be closed now.\nDefault options will be used when\n"
            "the application is started next time.");
}

// Restoring the defaults replaces the user's file only after a question that names it; Cancel
// changes nothing, with or without an open input file.
TEST_F(MainWin, RestoreDefaultsAsksFirstAndCancelChangesNothing) {
  ASSERT_EQ(readMenu(menu()), 0);
  put("INP/LOWDYN.INP", inputFile(block("RESULT", {"changed"})));
  put("SKL/LOWDYN.INP", inputFile(block("RESULT", {"default"})));
  put("SKL/TL_MENU.INP", readBytes(path("INP/TL_MENU.INP")) + block("MARKER", {"skeleton"}));
  const QByteArray userInput = readBytes(path("INP/LOWDYN.INP"));
  const QByteArray userMenu = readBytes(path("INP/TL_MENU.INP"));
  QPointer<tl_mainwin> w = new tl_mainwin;
  w->show();
  for (const bool open : {true, false}) {
    SCOPED_TRACE(open ? "LOWDYN.INP open" : "no file open");
    if (open) {
      w->menuAction(137)->trigger();
      ASSERT_NE(w->inpFile, nullptr);
    }
    t_inpfile* before = w->inpFile;
    const QString file = open ? path("INP/LOWDYN.INP") : path("INP/TL_MENU.INP");
    ui.clear();
    ui.answers << t_userInterface::Cancel;
    w->menuAction(151)->trigger();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(w.isNull());
    ASSERT_EQ(ui.questions.size(), 1);
    EXPECT_TRUE(ui.questions[0].startsWith("Restore default options|Restore default options?")) << ui.questions[0].toStdString();
    EXPECT_TRUE(ui.questions[0].contains("The file\n" + file + "\nwill be replaced")) << ui.questions[0].toStdString();
    EXPECT_TRUE(ui.questions[0].contains("The present file will be kept as\n" + file + ".old")) << ui.questions[0].toStdString();
    EXPECT_EQ(ui.questions[0].contains("The application will be closed afterwards."), !open);
    EXPECT_TRUE(ui.noDefaults[0]);  // the safe answer is the default
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join('|').toStdString();
    EXPECT_EQ(w->inpFile, before);
    EXPECT_EQ(readBytes(path("INP/LOWDYN.INP")), userInput);
    EXPECT_EQ(readBytes(path("INP/TL_MENU.INP")), userMenu);
    EXPECT_FALSE(QFileInfo::exists(file + ".old"));
    if (open) {
      EXPECT_EQ(w->inpFile->value("RESULT"), "changed");
      ui.answers << t_userInterface::No;  // close it without saving
      w->slotCancel();
      ASSERT_EQ(w->inpFile, nullptr);
    }
  }
  w->canvas->clearPanel();
  delete w.data();
}

// Yes keeps the replaced file under the name the question states, also when the backup of
// the reopened file takes the default and when the defaults are restored once more.
TEST_F(MainWin, RestoreDefaultsKeepsTheReplacedFileUnderTheStatedName) {
  ASSERT_EQ(readMenu(menu()), 0);
  put("INP/LOWDYN.INP", inputFile(block("RESULT", {"changed"})));
  put("SKL/LOWDYN.INP", inputFile(block("RESULT", {"default"})));
  const QByteArray userInput = readBytes(path("INP/LOWDYN.INP"));
  tl_mainwin w;
  w.menuAction(137)->trigger();
  ASSERT_NE(w.inpFile, nullptr);
  ui.clear();
  w.menuAction(151)->trigger();
  ASSERT_EQ(ui.questions.size(), 1);
  EXPECT_TRUE(ui.questions[0].endsWith("The present file will be kept as\n" + path("INP/LOWDYN.INP.old")))
      << ui.questions[0].toStdString();
  ASSERT_NE(w.inpFile, nullptr);
  EXPECT_EQ(w.inpFile->value("RESULT"), "default");
  EXPECT_EQ(readBytes(path("INP/LOWDYN.INP.old")), userInput);
  EXPECT_EQ(readBytes(path("INP/LOWDYN.INP")), readBytes(path("SKL/LOWDYN.INP")));
  EXPECT_EQ(readBytes(path("INP/LOWDYN.bck")), readBytes(path("SKL/LOWDYN.INP")));
  // Once more: the first kept file stays, the default just replaced is kept beside it.
  ui.clear();
  w.menuAction(151)->trigger();
  ASSERT_EQ(ui.questions.size(), 1);
  EXPECT_TRUE(ui.questions[0].endsWith("kept as\n" + path("INP/LOWDYN.INP.old2"))) << ui.questions[0].toStdString();
  EXPECT_EQ(readBytes(path("INP/LOWDYN.INP.old")), userInput);
  EXPECT_EQ(readBytes(path("INP/LOWDYN.INP.old2")), readBytes(path("SKL/LOWDYN.INP")));
  w.canvas->clearPanel();

  // With no file open the menu file is kept the same way before the program ends.
  ASSERT_EQ(readMenu(menu()), 0);
  const QByteArray userMenu = readBytes(path("INP/TL_MENU.INP"));
  put("SKL/TL_MENU.INP", userMenu + block("MARKER", {"skeleton"}));
  QPointer<tl_mainwin> last = new tl_mainwin;
  last->show();
  ui.clear();
  last->menuAction(151)->trigger();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(last.isNull());
  ASSERT_EQ(ui.questions.size(), 1);
  EXPECT_TRUE(ui.questions[0].contains("kept as\n" + path("INP/TL_MENU.INP.old"))) << ui.questions[0].toStdString();
  EXPECT_EQ(readBytes(path("INP/TL_MENU.INP.old")), userMenu);
  EXPECT_TRUE(readBytes(path("INP/TL_MENU.INP")).contains("skeleton"));
}

// A missing default copy is reported before anything is asked or replaced.
TEST_F(MainWin, RestoreDefaultsWithoutADefaultCopyChangesNothing) {
  ASSERT_EQ(readMenu(menu()), 0);
  put("INP/LOWDYN.INP", inputFile(block("RESULT", {"changed"})));
  const QByteArray userInput = readBytes(path("INP/LOWDYN.INP"));
  tl_mainwin w;
  w.menuAction(137)->trigger();
  ASSERT_NE(w.inpFile, nullptr);
  t_inpfile* before = w.inpFile;
  ui.clear();
  w.menuAction(151)->trigger();
  EXPECT_TRUE(ui.questions.isEmpty());
  EXPECT_EQ(ui.messages, QStringList("Could not read file " + path("SKL/LOWDYN.INP")));
  EXPECT_EQ(w.inpFile, before);
  EXPECT_EQ(readBytes(path("INP/LOWDYN.INP")), userInput);
  w.canvas->clearPanel();
}

// Restore on the file of job SA restores that file, NBODIX.INP_SA, and keeps it on screen
// for running: from the job's own default copy when there is one, else from the program's
// (the question says which); the job is never appended a second time. Without either copy
// the message names both, expanded, and nothing changes.
TEST_F(MainWin, RestoreDefaultsOfAJobsFile) {
  const struct {
    const char* label;
    bool jobCopy;
    bool programCopy;
    const char* restoredFrom;  // the default copy's MARK, or none when nothing is restored
  } cases[] = {
      {"the job's own default copy", true, true, "job default"},
      {"only the program's default copy", false, true, "program default"},
      {"no default copy", false, false, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    QDir(path("SKL")).removeRecursively();
    for (const char* f : {"INP/NBODIX.INP_SA.old", "INP/NBODIX.INP_SA_SA", "INP/NBODIX.bck_SA_SA"}) QFile::remove(path(f));
    put("INP/NBODIX.INP", inputFile(block("MARK", {"program"})));
    put("INP/NBODIX.INP_SA", inputFile(block("MARK", {"job edited"})));
    if (c.jobCopy) put("SKL/NBODIX.INP_SA", inputFile(block("MARK", {"job default"})));
    if (c.programCopy) put("SKL/NBODIX.INP", inputFile(block("MARK", {"program default"})));
    const QByteArray edited = readBytes(path("INP/NBODIX.INP_SA"));
    ASSERT_EQ(readMenu(menu(block("JOB_ID", {"SA"}))), 0);
    tl_mainwin w;
    w.show();
    w.menuAction(123)->trigger();
    ASSERT_NE(w.inpFile, nullptr);
    ASSERT_EQ(w.inpFile->name(), path("INP/NBODIX.INP_SA"));
    ui.clear();
    w.menuAction(151)->trigger();
    for (const QString& m : ui.messages + ui.questions + ui.warnings)
      EXPECT_FALSE(m.contains("${")) << m.toStdString();
    EXPECT_FALSE(QFileInfo::exists(path("INP/NBODIX.INP_SA_SA")));
    EXPECT_FALSE(QFileInfo::exists(path("INP/NBODIX.bck_SA_SA")));
    ASSERT_NE(w.inpFile, nullptr);
    EXPECT_EQ(w.inpFile->name(), path("INP/NBODIX.INP_SA"));
    if (!c.restoredFrom) {
      EXPECT_TRUE(ui.questions.isEmpty()) << ui.questions.join('|').toStdString();
      EXPECT_EQ(ui.messages, QStringList("No default copy of NBODIX.INP_SA:\nneither the job's own\n" +
                                         path("SKL/NBODIX.INP_SA") + "\nnor the program's\n" + path("SKL/NBODIX.INP") +
                                         "\nis there."));
      EXPECT_EQ(w.inpFile->value("MARK"), "job edited");
      EXPECT_EQ(readBytes(path("INP/NBODIX.INP_SA")), edited);
    } else {
      ASSERT_EQ(ui.questions.size(), 1);
      const QString from = c.jobCopy ? "the job's default copy\n" + path("SKL/NBODIX.INP_SA")
                                     : "the program's default copy (the job has none of its own)\n" + path("SKL/NBODIX.INP");
      EXPECT_TRUE(ui.questions[0].contains("The file\n" + path("INP/NBODIX.INP_SA") + "\nwill be replaced by " + from))
          << ui.questions[0].toStdString();
      EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join('|').toStdString();
      EXPECT_EQ(w.inpFile->value("MARK"), c.restoredFrom);
      EXPECT_TRUE(readBytes(path("INP/NBODIX.INP_SA")).contains(c.restoredFrom));
      EXPECT_EQ(readBytes(path("INP/NBODIX.INP_SA.old")), edited);
      EXPECT_TRUE(readBytes(path("INP/NBODIX.INP")).contains("program"));  // the program's file untouched
    }
    // The file on screen is the job's, ready for running, and named in the status bar.
    EXPECT_TRUE(w.toolButton(t_mainwin::Run)->isEnabled());
    EXPECT_TRUE(w.toolButton(t_mainwin::Save)->isEnabled());
    QLabel* status = w.findChild<QLabel*>("statusFile");
    ASSERT_NE(status, nullptr);
    EXPECT_TRUE(status->text().endsWith("NBODIX.INP_SA")) << status->text().toStdString();
    EXPECT_EQ(w.menuId, 123);
    w.canvas->clearPanel();
  }
}

// The copy question for a missing job file answered No: no file is open, and the window says
// so (no file in the status bar, no button of a file enabled).
TEST_F(MainWin, NoToTheCopyQuestionLeavesNoFileOpen) {
  put("INP/NBODIX.INP", inputFile(block("MARK", {"program"})));
  ASSERT_EQ(readMenu(menu(block("JOB_ID", {"SB"}))), 0);
  tl_mainwin w;
  w.show();
  put("INP/LOWDYN.INP", inputFile());
  w.menuAction(137)->trigger();  // LOWDYN.INP_SB is offered from LOWDYN.INP: Yes
  ASSERT_NE(w.inpFile, nullptr);
  ui.clear();
  ui.answers << t_userInterface::No << t_userInterface::No;  // leave LOWDYN unsaved; do not copy NBODIX.INP
  w.menuAction(123)->trigger();
  ASSERT_EQ(ui.questions.size(), 2) << ui.questions.join('|').toStdString();
  EXPECT_TRUE(ui.questions[1].contains("NBODIX.INP_SB does not exist")) << ui.questions[1].toStdString();
  EXPECT_EQ(w.inpFile, nullptr);
  EXPECT_FALSE(QFileInfo::exists(path("INP/NBODIX.INP_SB")));
  for (t_mainwin::button b : {t_mainwin::Next, t_mainwin::Save, t_mainwin::SaveAs, t_mainwin::Run, t_mainwin::Cancel})
    EXPECT_FALSE(w.toolButton(b)->isEnabled()) << b;
  QLabel* status = w.findChild<QLabel*>("statusFile");
  ASSERT_NE(status, nullptr);
  EXPECT_TRUE(status->text().isEmpty()) << status->text().toStdString();
}

// A root the user cannot write: the menu starts without a box (it writes nothing that did
// not change), and a menu file that cannot be saved is told once, at its first failed save.
TEST_F(MainWin, AReadOnlyRootStartsWithoutABox) {
  const std::string why = copyExampleRoot("INP/TL_MENU.INP", "DIFFEQ");
  if (!why.empty()) GTEST_SKIP() << why;
  ASSERT_NO_FATAL_FAILURE(readExampleMenu());
  const QString menuFile = path("INP/TL_MENU.INP");
  const QByteArray before = readBytes(menuFile);
  // The superuser writes into read-only folders: a folder in the place of the save's
  // temporary file makes every save fail for any user.
  const QString blocker = path("INP/") + QString::fromStdString(tl::platform::temporaryFileName(
                                             "TL_MENU.INP", tl::platform::processId()));
  ASSERT_TRUE(QDir().mkpath(blocker));
  const QFile::Permissions dirPermissions = QFile::permissions(path("INP"));
  const QFile::Permissions filePermissions = QFile::permissions(menuFile);
  ASSERT_TRUE(QFile::setPermissions(menuFile, QFile::ReadOwner | QFile::ReadUser));
  ASSERT_TRUE(QFile::setPermissions(path("INP"), QFile::ReadOwner | QFile::ExeOwner | QFile::ReadUser | QFile::ExeUser));
  ui.clear();
  {
    tl_mainwin w;
    w.show();
    QTest::qWait(50);
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join('|').toStdString();
    w.resize(760, 510);
    QTest::qWait(20);
    w.resize(770, 520);
    QTest::qWait(20);
    ASSERT_EQ(ui.messages.size(), 1) << ui.messages.join('|').toStdString();
    EXPECT_TRUE(ui.messages[0].contains(menuFile)) << ui.messages[0].toStdString();
    w.close();
  }
  QFile::setPermissions(path("INP"), dirPermissions);
  QFile::setPermissions(menuFile, filePermissions);
  QDir(blocker).removeRecursively();
  EXPECT_EQ(readBytes(menuFile), before);
}

TEST_F(MainWin, AboutBox) {
  ASSERT_EQ(readMenu(menu()), 0);
  tl_mainwin w;
  ui.clear();
  w.menuAction(121)->trigger();
  ASSERT_EQ(ui.messages.size(), 1);
  const QStringList lines = ui.messages[0].split('\n');
  ASSERT_EQ(lines.size(), 5);
  EXPECT_EQ(lines[0], QString("Taurelon").leftJustified(24));
  EXPECT_EQ(lines[1], QString("Version 1.0").leftJustified(24));
  for (const QString& l : lines) EXPECT_EQ(l.size(), 24);
}

TEST_F(MainWin, StartUpRootDirectory) {
  // An empty first argument: no root, whatever the setting holds.
  EXPECT_EQ(startMenu({""}), 1);
  EXPECT_EQ(ui.messages, QStringList{"Taurel Root Directory not set"});
  // A root without menu files.
  ui.clear();
  EXPECT_EQ(startMenu({path("NOWHERE")}), 1);
  EXPECT_FALSE(ui.messages.isEmpty());
  // The argument wins; further arguments are ignored.
  EXPECT_EQ(rootFromArguments({"/a/b", "/c"}), "/a/b");

  // Without an argument the system-wide setting is read.
  QTemporaryDir settingsDir;
  QSettings::setPath(QSettings::NativeFormat, QSettings::SystemScope, settingsDir.path());
  EXPECT_TRUE(rootFromArguments({}).isEmpty());
  {
    QSettings s(QSettings::SystemScope, QStringLiteral("Taurelon"));
    s.setValue(QStringLiteral("Taurel_Root"), root);
  }
  EXPECT_EQ(rootFromArguments({}), root);

  // A root with menu files: the window opens and the event loop runs until it is closed.
  ASSERT_EQ(readMenu(menu()), 0);
  menuConf().reset();
  menuConf().setConsoleMode(false);
  QTimer::singleShot(50, [] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (qobject_cast<tl_mainwin*>(w)) w->close();
  });
  EXPECT_EQ(startMenu({root}), 0);
  EXPECT_EQ(rootDir, root);
}

// The example root: DIFFEQ's input file is opened, saved and run, and its RESULT plotted; a
// program whose input file is missing is reported.
TEST_F(MainWin, ExampleRootRunsAndPlotsDiffeq) {
  const QString bin = binDir();
  // Work on a copy: the menu writes into its root.
  const std::string why = copyExampleRoot("INP/DIFFEQ.INP", "DIFFEQ");
  if (!why.empty()) GTEST_SKIP() << why;
  ASSERT_NO_FATAL_FAILURE(readExampleMenu());
  tl_mainwin w;
  ASSERT_NO_FATAL_FAILURE(openAndRun(w, 128));
  EXPECT_TRUE(ui.messages.filter("Program not found").isEmpty()) << ui.messages.join("|").toStdString();
  EXPECT_TRUE(w.toolButton(t_mainwin::Output)->isEnabled());
  EXPECT_TRUE(w.toolButton(t_mainwin::Rerun)->isEnabled());

  // Opening the file again to look at it leaves it as the run read it, byte for byte and with
  // its time; Output and Rerun are off while a file is on screen (Run runs what it shows).
  const QString input = path("INP/DIFFEQ.INP");
  const QByteArray ran = readBytes(input);
  // An hour back, so that a rewrite within the same tick shows as well.
  const QDateTime ranAt = QFileInfo(input).fileTime(QFileDevice::FileModificationTime).addSecs(-3600);
  {
    QFile f(input);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite) && f.setFileTime(ranAt, QFileDevice::FileModificationTime));
  }
  w.menuAction(128)->trigger();
  ASSERT_NE(w.inpFile, nullptr);
  EXPECT_EQ(readBytes(input), ran);
  EXPECT_EQ(QFileInfo(input).fileTime(QFileDevice::FileModificationTime), ranAt);
  EXPECT_FALSE(w.toolButton(t_mainwin::Output)->isEnabled());
  EXPECT_FALSE(w.toolButton(t_mainwin::Rerun)->isEnabled());
  ui.answers << t_userInterface::No;  // "Previous input file not saved. Save it now?"
  w.slotCancel();
  EXPECT_EQ(w.inpFile, nullptr);
  EXPECT_EQ(readBytes(input), ran);
  EXPECT_EQ(QFileInfo(input).fileTime(QFileDevice::FileModificationTime), ranAt);
  w.canvas->clearPanel();

  t_windowWatch watch;
  w.menuAction(130)->trigger();
  ASSERT_EQ(watch.shown.size(), 1) << ui.messages.join("|").toStdString();
  EXPECT_EQ(watch.shown[0].names, (QStringList{"value", "error"}));
  EXPECT_GT(watch.shown[0].points, 2);

  // LOWDYN: a missing input file is reported; a program not built yet gives "Program not found: ".
  ui.clear();
  w.menuAction(137)->trigger();
  if (!w.inpFile) {
    EXPECT_FALSE(ui.messages.isEmpty());
  } else if (!QFileInfo::exists(bin + "/LOWDYN")) {
    w.slotRun();
    EXPECT_EQ(ui.messages.filter("Program not found: ").size(), 1) << ui.messages.join("|").toStdString();
  }
  if (w.inpFile) w.canvas->clearPanel();
}

// The example root without its output folder: DIFFEQ cannot write its output, its messages
// nor its console file. The warning holds the program's own reason (its console), and ^Output
// names the missing output with the root written out.
TEST_F(MainWin, ExampleRootWithoutItsOutputFolderShowsTheProgramsReason) {
  if (isatty(0)) GTEST_SKIP() << "the program would share the terminal";
  const std::string why = copyExampleRoot("INP/DIFFEQ.INP", "DIFFEQ");
  if (!why.empty()) GTEST_SKIP() << why;
  ASSERT_TRUE(QDir(root).rename("OUT", "OUT.away"));
  ASSERT_NO_FATAL_FAILURE(readExampleMenu());
  tl_mainwin w;
  ASSERT_NO_FATAL_FAILURE(openAndRun(w, 128));
  ASSERT_EQ(ui.warnings.size(), 1) << ui.messages.join("|").toStdString();
  const QString& warning = ui.warnings.first();
  EXPECT_TRUE(warning.startsWith("DIFFEQ ended with exit status ")) << warning.toStdString();
  EXPECT_TRUE(warning.contains(" *** SR ")) << warning.toStdString();
  EXPECT_TRUE(warning.contains("No such file or directory")) << warning.toStdString();
  EXPECT_TRUE(warning.contains("Its console output could not be kept in " + path("OUT/DIFFEQ.CON")))
      << warning.toStdString();
  for (const QString& m : ui.messages) EXPECT_FALSE(m.contains("${")) << m.toStdString();

  // The run wrote no output: Output offers none.
  EXPECT_FALSE(w.toolButton(t_mainwin::Output)->isEnabled());
  EXPECT_TRUE(w.toolButton(t_mainwin::Rerun)->isEnabled());
  for (QWidget* t : QApplication::topLevelWidgets())
    if (qobject_cast<t_textwin*>(t)) t->close();
}

// A run from the menu beside another run that holds DIFFEQ's message file (as the programs
// hold their files: flock): the menu's DIFFEQ is refused and the menu says so; the file stays
// as the other run has it, the same file with the same bytes, and is not shown as this run's.
TEST_F(MainWin, RunBesideAnotherRunHoldingTheMessageFileLeavesIt) {
  if (isatty(0)) GTEST_SKIP() << "the program would share the terminal";
  if (!QFileInfo::exists("/usr/bin/flock")) GTEST_SKIP() << "no flock command";
  const std::string why = copyExampleRoot("INP/DIFFEQ.INP", "DIFFEQ");
  if (!why.empty()) GTEST_SKIP() << why;
  ASSERT_NO_FATAL_FAILURE(readExampleMenu());
  const QString messages = path("OUT/DIFFEQ.ERR");
  put("OUT/DIFFEQ.ERR", " ### SR OTHER: MESSAGE OF THE OTHER RUN\n");
  const QByteArray before = readBytes(messages);
  tl::platform::FileId idBefore, idAfter;
  ASSERT_TRUE(tl::platform::fileIdOf(messages.toStdString(), idBefore));
  QProcess holder;
  holder.start("/usr/bin/flock", {messages, "sleep", "60"});
  ASSERT_TRUE(holder.waitForStarted());
  for (int i = 0; i < 500 && !tl::platform::writeLockHeld(messages.toStdString()); ++i) QTest::qWait(10);
  ASSERT_TRUE(tl::platform::writeLockHeld(messages.toStdString()));

  // Any viewer the run opens is recorded and closed (a modal one would wait for the user).
  QStringList viewers;
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [&] {
    for (QWidget* t : QApplication::topLevelWidgets())
      if (qobject_cast<t_textwin*>(t) && t->isVisible()) {
        viewers << t->windowTitle();
        t->close();
      }
  });
  closer.start(10);
  tl_mainwin w;
  ASSERT_NO_FATAL_FAILURE(openAndRun(w, 128));
  closer.stop();
  holder.kill();
  holder.waitForFinished();

  ASSERT_EQ(ui.warnings.size(), 1) << ui.messages.join("|").toStdString();
  EXPECT_TRUE(ui.warnings[0].startsWith("DIFFEQ ended with exit status 1")) << ui.warnings[0].toStdString();
  EXPECT_TRUE(ui.warnings[0].contains("The run was refused: a file it writes is in use by another run:\n" + messages))
      << ui.warnings[0].toStdString();
  ASSERT_TRUE(tl::platform::fileIdOf(messages.toStdString(), idAfter));
  EXPECT_TRUE(idAfter == idBefore);
  EXPECT_EQ(readBytes(messages), before);
  EXPECT_FALSE(viewers.contains(messages)) << viewers.join("|").toStdString();
  // Output offers nothing of a refused run, least of all the other run's messages.
  EXPECT_FALSE(w.toolButton(t_mainwin::Output)->isEnabled());
  EXPECT_TRUE(w.runMessageFile.isEmpty()) << w.runMessageFile.toStdString();
  // The program's own refusal went where it writes before it has a message file: its console.
  EXPECT_TRUE(readBytes(path("OUT/DIFFEQ.CON")).contains("FILE IN USE BY ANOTHER RUN"));
  for (QWidget* t : QApplication::topLevelWidgets())
    if (qobject_cast<t_textwin*>(t)) t->close();
}

// Each job of a program keeps a backup of its own input file: NBODIX.INP in NBODIX.bck, the
// job SA's NBODIX.INP_SA in NBODIX.bck_SA; opening one never replaces the other's.
TEST_F(MainWin, EveryJobKeepsItsOwnBackup) {
  put("INP/NBODIX.INP", inputFile(block("MARK", {"no job"})));
  put("INP/NBODIX.INP_SA", inputFile(block("MARK", {"job SA"})));
  const QByteArray plain = readBytes(path("INP/NBODIX.INP"));
  const QByteArray job = readBytes(path("INP/NBODIX.INP_SA"));
  const QString jobs[] = {"", "SA", ""};
  for (const QString& id : jobs) {
    SCOPED_TRACE(id.toStdString());
    ASSERT_EQ(readMenu(menu(block("JOB_ID", {id}))), 0);
    tl_mainwin w;
    w.menuAction(123)->trigger();
    ASSERT_NE(w.inpFile, nullptr);
    EXPECT_EQ(w.inpFile->value("MARK"), id.isEmpty() ? "no job" : "job SA");
    EXPECT_EQ(readBytes(path("INP/NBODIX.bck")), plain);
    if (!id.isEmpty() || QFileInfo::exists(path("INP/NBODIX.bck_SA")))
      EXPECT_EQ(readBytes(path("INP/NBODIX.bck_SA")), job);
    w.canvas->clearPanel();
  }
  EXPECT_TRUE(QFileInfo::exists(path("INP/NBODIX.bck_SA")));
}

// The example root: NBODIX's input file is opened, saved and run on the DE200 file the
// project's tool makes, and its invariants, variational equations and elements plotted.
TEST_F(MainWin, ExampleRootRunsAndPlotsNbodix) {
  const std::string why = copyExampleRoot("INP/NBODIX.INP", "NBODIX", {"DE200.EPH"});
  if (!why.empty()) GTEST_SKIP() << why;
  ASSERT_FALSE(QFileInfo::exists(path("OUT/NBODIX.INV")));
  ASSERT_NO_FATAL_FAILURE(readExampleMenu());
  tl_mainwin w;
  ASSERT_NO_FATAL_FAILURE(openAndRun(w, 123));
  EXPECT_TRUE(ui.messages.filter("Program not found").isEmpty()) << ui.messages.join("|").toStdString();
  w.canvas->clearPanel();
  ASSERT_TRUE(QFileInfo::exists(path("OUT/NBODIX.INV"))) << ui.messages.join("|").toStdString();

  t_windowWatch watch;
  w.menuAction(125)->trigger();  // invariants: one window per quantity
  ASSERT_EQ(watch.shown.size(), 5) << ui.messages.join("|").toStdString();
  EXPECT_GT(watch.shown[3].points, 700);
  watch.shown.clear();
  w.menuAction(127)->trigger();  // variational equations: one window per element
  EXPECT_EQ(watch.shown.size(), 6) << ui.messages.join("|").toStdString();
  watch.shown.clear();
  t_dlgNbodixImpl dlg(&w);
  dlg.lineEdit->setText(path("OUT/JUPITR.ELE"));
  dlg.slotPlotFile();
  ASSERT_EQ(watch.shown.size(), 1);
  EXPECT_GT(watch.shown[0].points, 700);
}

// The example root: LOWDYN's input file (orbit determination of Sentinel-3A from a day of
// its precise orbit) is opened, saved and run with the pole and DE200 files the project's
// tools make, and its residuals plotted with the LOWDYN plot dialog; switched in the menu
// to the ephemeris mode and run again, its element file is plotted too.
TEST_F(MainWin, ExampleRootRunsAndPlotsLowdyn) {
  const std::string why = copyExampleRoot("INP/LOWDYN.INP", "LOWDYN", {"DE200.EPH", "POLE.DAT"});
  if (!why.empty()) GTEST_SKIP() << why;
  QFile::remove(path("OUT/LOWDYN.ELE"));
  QFile::remove(path("OUT/LOWDYN.RES"));
  ASSERT_NO_FATAL_FAILURE(readExampleMenu());
  tl_mainwin w;
  w.menuAction(137)->trigger();
  ASSERT_NE(w.inpFile, nullptr) << ui.messages.join("|").toStdString();
  ASSERT_EQ(w.inpFile->value(QStringLiteral("EPHORB")), QStringLiteral("ORBIT_DET(PSEUDO_OBS)"));
  ui.clear();
  // The example keeps its messages apart: the orbit determination's one trace line in the
  // message file opens the message viewer after the run.
  QString viewed;
  tltest::actWhenShown({"t_textwin", [] { return tltest::shownWidget<t_textwin>(false); }, 50, 300000},
                       [&viewed](QWidget* v) {
                         viewed = static_cast<t_textwin*>(v)->textEdit()->toPlainText();
                         static_cast<t_textwin*>(v)->slotClose();
                       });
  w.slotRun();
  EXPECT_TRUE(viewed.contains(QStringLiteral("LEOGPS,HCUR="))) << viewed.toStdString();
  EXPECT_TRUE(ui.messages.filter("Program not found").isEmpty()) << ui.messages.join("|").toStdString();
  w.canvas->clearPanel();
  ASSERT_TRUE(QFileInfo::exists(path("OUT/LOWDYN.RES"))) << ui.messages.join("|").toStdString();

  // Residuals: radial, along-track and out-of-plane at each of the day's 289 epochs.
  t_windowWatch watch;
  {
    t_dlgLowdynImpl dlg(&w);
    dlg.resRadioButton->click();
    dlg.resLineEdit->setText(path("OUT/LOWDYN.RES"));
    dlg.slotPlotFile();
  }
  ASSERT_EQ(watch.shown.size(), 1) << ui.messages.join("|").toStdString();
  EXPECT_EQ(watch.shown[0].names, (QStringList{"Radial", "Along Track", "Out of Plane"}));
  EXPECT_GE(watch.shown[0].points, 289);

  // The ephemeris mode of the same file: one mean element set per revolution of a day.
  w.menuAction(137)->trigger();
  ASSERT_NE(w.inpFile, nullptr) << ui.messages.join("|").toStdString();
  QComboBox* mode = nullptr;  // the mode's field on the first panel, chosen as a user would
  for (QComboBox* c : w.findChildren<QComboBox*>())
    if (c->currentText() == QStringLiteral("ORBIT_DET(PSEUDO_OBS)")) mode = c;
  ASSERT_NE(mode, nullptr);
  mode->setCurrentIndex(mode->findText(QStringLiteral("EPHEMERIS")));
  ASSERT_EQ(mode->currentText(), QStringLiteral("EPHEMERIS"));
  ui.clear();
  w.slotRun();
  w.canvas->clearPanel();
  ASSERT_TRUE(QFileInfo::exists(path("OUT/LOWDYN.ELE"))) << ui.messages.join("|").toStdString();
  watch.shown.clear();
  t_dlgLowdynImpl dlg(&w);
  dlg.eleRadioButton->click();
  dlg.eleLineEdit->setText(path("OUT/LOWDYN.ELE"));
  dlg.eleComboBox->setCurrentIndex(0);
  dlg.slotPlotFile();
  ASSERT_EQ(watch.shown.size(), 1) << ui.messages.join("|").toStdString();
  EXPECT_GT(watch.shown[0].points, 10);
}

// A root whose path holds "ü", as UTF-8 and as Latin-1 bytes: the menu starts on it from its
// argument, saves DIFFEQ.INP with the root's bytes unchanged in ENVIRONMENT, runs DIFFEQ,
// which finds every file, and shows a help page whose folder a menu file names by its bytes.
TEST_F(MainWin, RootWithUmlautRunsDiffeqFromTheMenu) {
  const QString bin = binDir();
  if (!QFileInfo::exists(bin + "/DIFFEQ")) GTEST_SKIP() << "DIFFEQ not built";
  qputenv("TL_BIN", bin.toLocal8Bit());
  for (const QByteArray folder : {QByteArray("w\xc3\xbcr"), QByteArray("w\xfcr")}) {
    SCOPED_TRACE(folder.toHex().toStdString());
    const QByteArray rootBytes = QFile::encodeName(tmp.path()) + '/' + folder + "/root";
    ASSERT_TRUE(std::filesystem::create_directories(rootBytes.toStdString()));
    // The argument as tl_menu's main receives it.
    const QString rootArg = QString::fromLocal8Bit(rootBytes);
    ASSERT_EQ(tltest::copyExampleRootAsCommitted(rootBytes.toStdString()), "");
    ASSERT_TRUE(std::filesystem::exists(rootBytes.toStdString() + "/INP/DIFFEQ.INP"));
    // The help folder typed into a menu file as the bytes of its path.
    const QString cmp = rootArg + "/INP/MENU_CMP.INP";
    QByteArray menuCmp = readBytes(cmp);
    ASSERT_TRUE(menuCmp.contains("PTH_HLP 1  \"${TL}/HLP\""));
    menuCmp.replace("PTH_HLP 1  \"${TL}/HLP\"", "PTH_HLP 1  \"" + rootBytes + "/HLP\"");
    {
      QFile f(cmp);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
      f.write(menuCmp);
    }

    menuConf().reset();
    menuConf().setConsoleMode(false);
    ui.clear();
    QString helpText;
    QTimer::singleShot(0, [&] {
      tl_mainwin* w = nullptr;
      for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* m = qobject_cast<tl_mainwin*>(top)) w = m;
      if (!w) return;
      w->menuAction(128)->trigger();
      if (w->inpFile) {
        w->slotRun();
        w->canvas->clearPanel();
      }
      w->menuAction(128)->trigger();
      w->slotHelp(120);  // help on DIFFEQ.INP
      for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* v = qobject_cast<t_textwin*>(top))
          if (v->browser()) {
            helpText = v->browser()->toPlainText();
            v->close();
          }
      if (w->inpFile) w->canvas->clearPanel();
      ui.answers.append(t_userInterface::No);  // leave the reopened file unsaved
      w->close();
    });
    EXPECT_EQ(startMenu({rootArg}), 0);
    EXPECT_EQ(rootDir.toLocal8Bit(), rootBytes);
    // The same root typed into the system-wide setting with an editor: the same bytes.
    QTemporaryDir settingsDir;
    QSettings::setPath(QSettings::NativeFormat, QSettings::SystemScope, settingsDir.path());
    {
      QFile conf(settingsDir.path() + "/Taurelon.conf");
      ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
      conf.write("[General]\nTaurel_Root=" + rootBytes + "\n");
    }
    EXPECT_EQ(rootFromArguments({}).toLocal8Bit(), rootBytes);
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join("|").toStdString();

    const QByteArray saved = readBytes(rootArg + "/INP/DIFFEQ.INP");
    EXPECT_TRUE(saved.contains("\"TL\" \"" + rootBytes + "\"")) << saved.left(400).toStdString();
    const QByteArray listing = readBytes(rootArg + "/OUT/DIFFEQ.OUT");
    EXPECT_TRUE(listing.contains(" TEST OF NUMERICAL INTEGRATION")) << listing.left(400).toStdString();
    EXPECT_FALSE(listing.contains("***")) << listing.toStdString();
    EXPECT_EQ(readBytes(rootArg + "/OUT/DIFFEQ.RES").count('\n'), 101);
    EXPECT_FALSE(helpText.isEmpty());
  }
}

// "&Quit" while the date dialog and a help viewer (windows without parent) are open: the
// event loop ends, and the two windows close with the main window.
TEST_F(MainWin, QuitEndsTheMenuWithHelpAndDateWindowsOpen) {
  ASSERT_EQ(tltest::copyExampleRootAsCommitted(root.toStdString()), "");
  menuConf().reset();
  menuConf().setConsoleMode(false);
  int helpWindows = 0;
  bool dateShown = false, stuck = false;
  QTimer::singleShot(0, [&] {
    tl_mainwin* w = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
      if (auto* m = qobject_cast<tl_mainwin*>(top)) w = m;
    if (!w) return;
    w->menuAction(95)->trigger();  // the date dialog
    dateShown = w->dateDialog && w->dateDialog->isVisible();
    w->slotHelp(120);  // help without an open file: the primary page
    for (QWidget* top : QApplication::topLevelWidgets())
      if (qobject_cast<t_textwin*>(top) && top->isVisible()) ++helpWindows;
    for (QAction* a : w->menuBar()->actions())
      if (a->menu())
        for (QAction* item : a->menu()->actions())
          if (item->text() == "&Quit") item->trigger();
  });
  // Safety net: a loop still running after 5 s counts as the fault and is ended here.
  QTimer safety;
  safety.setSingleShot(true);
  QObject::connect(&safety, &QTimer::timeout, [&] {
    stuck = true;
    for (QWidget* top : QApplication::topLevelWidgets()) top->close();
    QApplication::exit(7);
  });
  safety.start(5000);
  EXPECT_EQ(startMenu({root}), 0);
  safety.stop();
  EXPECT_FALSE(stuck);
  EXPECT_TRUE(dateShown);
  EXPECT_EQ(helpWindows, 1);
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  for (QWidget* top : QApplication::topLevelWidgets()) EXPECT_FALSE(top->isVisible()) << top->metaObject()->className();
  EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join("|").toStdString();
}

// The example root: FITKEP's input file is opened and run in automatic mode (the menu's
// empty standard input) on the DE200 and pole files the project's tools make, and its
// residuals and B-values plotted.
TEST_F(MainWin, ExampleRootRunsAndPlotsFitkep) {
  const std::string why = copyExampleRoot("INP/FITKEP.INP", "FITKEP", {"DE200.EPH", "POLE.DAT"});
  if (!why.empty()) GTEST_SKIP() << why;
  for (const char* f : {"OUT/FITKEP.RES", "OUT/FITKEP.TAB"}) QFile::remove(path(f));
  ASSERT_NO_FATAL_FAILURE(readExampleMenu());
  tl_mainwin w;
  ASSERT_NO_FATAL_FAILURE(openAndRun(w, 134));
  EXPECT_TRUE(ui.messages.filter("Program not found").isEmpty()) << ui.messages.join("|").toStdString();
  w.canvas->clearPanel();
  ASSERT_TRUE(QFileInfo::exists(path("OUT/FITKEP.RES"))) << ui.messages.join("|").toStdString();

  t_windowWatch watch;
  t_dlgFitkepImpl dlg(&w);
  dlg.resRadioButton->setChecked(true);
  dlg.resLineEdit->setText(path("OUT/FITKEP.RES"));
  dlg.slotPlotFile();
  ASSERT_EQ(watch.shown.size(), 1) << ui.messages.join("|").toStdString();
  EXPECT_EQ(watch.shown[0].points, 47);
  watch.shown.clear();
  dlg.bValRadioButton->setChecked(true);
  dlg.bValLineEdit->setText(path("OUT/FITKEP.TAB"));
  dlg.slotPlotFile();
  ASSERT_EQ(watch.shown.size(), 1) << ui.messages.join("|").toStdString();
  EXPECT_EQ(watch.shown[0].points, 399);
}

// The example's satellite run: with the menu variable JOB_ID "SA", "Run Program" of FITKEP
// opens INP/FITKEP.INP_SA (the input file's name with "_" and the job identifier) and runs
// FITKEP in satellite mode on GEN/SATOBS.DAT; its 72 residuals are plotted.
TEST_F(MainWin, ExampleRootRunsFitkepSatelliteWithJobId) {
  const QString example = exampleRoot();
  const std::string why = copyExampleRoot("INP/FITKEP.INP_SA", "FITKEP", {"POLE.DAT"});
  if (!why.empty()) GTEST_SKIP() << why;
  ASSERT_NO_FATAL_FAILURE(readExampleMenu());
  menuConf().setValue(QStringLiteral("JOB_ID"), QStringLiteral("SA"));
  tl_mainwin w;
  w.menuAction(134)->trigger();
  ASSERT_NE(w.inpFile, nullptr);
  EXPECT_TRUE(w.inpFile->name().endsWith("/INP/FITKEP.INP_SA")) << w.inpFile->name().toStdString();
  ui.clear();
  // The message file holds the damping notes of the table's smallest distances: the menu
  // shows it.
  QString shownMessages;
  onNextModal([&](QWidget* v) {
    shownMessages = v->windowTitle();
    v->close();
  });
  w.slotRun();
  EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join("|").toStdString();
  EXPECT_TRUE(shownMessages.endsWith("/OUT/FITKEPSA.ERR")) << shownMessages.toStdString();
  // Saved before the run as it is shipped (the ENVIRONMENT keyword then names this root).
  QByteArray saved = readBytes(path("INP/FITKEP.INP_SA"));
  saved.replace("ENVIRONMENT 1  \"TL\" \"" + root.toLocal8Bit() + "\"", "ENVIRONMENT 1  \"TL\" \".\"");
  EXPECT_TRUE(saved == readBytes(example + "/INP/FITKEP.INP_SA"));
  w.canvas->clearPanel();
  ASSERT_TRUE(QFileInfo::exists(path("OUT/FITKEPSA.RES"))) << ui.messages.join("|").toStdString();
  EXPECT_FALSE(QFileInfo::exists(path("OUT/FITKEP.RES")));  // the minor-planet example's results untouched
  const QByteArray out = readBytes(path("OUT/FITKEPSA.OUT"));
  EXPECT_TRUE(out.contains(" ORBIT DETERMINATION FOR OBJECT SYNTHETIC MEO SATELLITE"));
  EXPECT_TRUE(out.contains(" # OBS         =  72"));
  EXPECT_TRUE(out.contains(" A    =     265601")) << out.right(2000).toStdString();

  t_windowWatch watch;
  t_dlgFitkepImpl dlg(&w);
  dlg.resRadioButton->setChecked(true);
  dlg.resLineEdit->setText(path("OUT/FITKEPSA.RES"));
  dlg.slotPlotFile();
  ASSERT_EQ(watch.shown.size(), 1) << ui.messages.join("|").toStdString();
  EXPECT_EQ(watch.shown[0].points, 72);
}

// The example's FITKEP with an observation window that ends before it begins (40 to 30): FITKEP
// writes why into its program output only and ends with exit status 1. The menu says so on
// the canvas and in a message, and shows that output.
TEST_F(MainWin, ExampleRootFitkepWithAnIllegalWindowSaysItFailed) {
  const std::string why = copyExampleRoot("INP/FITKEP.INP", "FITKEP", {"DE200.EPH", "POLE.DAT"});
  if (!why.empty()) GTEST_SKIP() << why;
  QByteArray input = readBytes(path("INP/FITKEP.INP"));
  ASSERT_TRUE(input.contains("AUTO_FOBS 1  \"1\"\n"));
  input.replace("AUTO_FOBS 1  \"1\"\n", "AUTO_FOBS 1  \"40\"\n");
  put("INP/FITKEP.INP", QString::fromLatin1(input));
  ASSERT_NO_FATAL_FAILURE(readExampleMenu());
  tl_mainwin w;
  w.menuAction(134)->trigger();
  ASSERT_NE(w.inpFile, nullptr);
  ui.clear();
  const QList<QWidget*> before = QApplication::topLevelWidgets();
  w.slotRun();
  EXPECT_EQ(ui.messages, QStringList("FITKEP ended with exit status 1"));
  EXPECT_TRUE(w.canvas->progressText().endsWith("/FITKEP ended with exit status 1")) << w.canvas->progressText().toStdString();
  QStringList shown;
  for (QWidget* v : QApplication::topLevelWidgets()) {
    auto* viewer = qobject_cast<t_textwin*>(v);
    if (before.contains(v) || !viewer || !viewer->isVisible()) continue;
    shown << viewer->windowTitle();
    ASSERT_TRUE(viewer->textEdit());
    EXPECT_TRUE(viewer->textEdit()->toPlainText().contains("illegal input"));
    EXPECT_TRUE(viewer->textEdit()->textCursor().atEnd());  // shown at its end, where the reason stands
    viewer->close();
  }
  EXPECT_EQ(shown, QStringList(expandEnvVars(w.outputFile)));
  EXPECT_TRUE(w.outputFile.endsWith("FITKEP.OUT")) << w.outputFile.toStdString();
}

// The console file of a run is NAME.CON in the program's output folder (its Browse Output
// keyword); a program without one keeps no console file.
TEST_F(MainWin, TheConsoleFileLiesInTheProgramsOutputFolder) {
  ASSERT_EQ(readMenu(menu()), 0);
  EXPECT_EQ(tl_mainwin::consoleFile(path("INP/LOWDYN.INP")), "${TL}/OUT/LOWDYN.CON");
  EXPECT_EQ(tl_mainwin::consoleFile(path("INP/LOWDYN.INP_7")), "${TL}/OUT/LOWDYN.CON");
  EXPECT_EQ(tl_mainwin::consoleFile(path("INP/DIFFEQ.INP")), "${TL}/OUT/DIFFEQ.CON");
  ui.clear();
  EXPECT_EQ(tl_mainwin::consoleFile(path("INP/FITKEP.INP")), "");  // PTH_FITKEP_OUT missing
  EXPECT_EQ(tl_mainwin::consoleFile(path("INP/OTHER.INP")), "");
  EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join("|").toStdString();
}

// The example's LOWDYN with its program output and message files in a folder that does not
// exist: LOWDYN says why on its console only and ends with exit status 1. The menu warns and shows the console
// file of the run at its end.
TEST_F(MainWin, ExampleRootLowdynWithOutputInAMissingFolderShowsItsConsole) {
  if (isatty(0)) GTEST_SKIP() << "the tests share a terminal";
  const std::string why = copyExampleRoot("INP/LOWDYN.INP", "LOWDYN");
  if (!why.empty()) GTEST_SKIP() << why;
  // The folder of program output and message files (DIR_OUT) does not exist.
  QByteArray menu = readBytes(path("INP/MENU_CMP.INP"));
  ASSERT_TRUE(menu.contains("DIR_OUT 1  \"OUT\"\n"));
  menu.replace("DIR_OUT 1  \"OUT\"\n", "DIR_OUT 1  \"NOWHERE\"\n");
  put("INP/MENU_CMP.INP", QString::fromLatin1(menu));
  put("OUT/LOWDYN.CON", "the console of an earlier run\n");
  ASSERT_NO_FATAL_FAILURE(readExampleMenu());
  tl_mainwin w;
  w.menuAction(137)->trigger();
  ASSERT_NE(w.inpFile, nullptr);
  ui.clear();
  const QList<QWidget*> before = QApplication::topLevelWidgets();
  QString messages;  // a message file would be shown modally: none is written
  QPointer<QTimer> watcher = tltest::whenShown<t_textwin>([&](t_textwin* v) {
    messages = v->windowTitle() + "|" + (v->textEdit() ? v->textEdit()->toPlainText() : QString());
    v->slotClose();
  });
  w.slotRun();
  delete watcher.data();
  EXPECT_TRUE(messages.isEmpty()) << messages.toStdString();
  EXPECT_EQ(ui.warnings, QStringList("LOWDYN ended with exit status 1"));
  EXPECT_EQ(ui.messages, ui.warnings);
  QStringList shown;
  for (QWidget* v : QApplication::topLevelWidgets()) {
    auto* viewer = qobject_cast<t_textwin*>(v);
    if (before.contains(v) || !viewer || !viewer->isVisible()) continue;
    shown << viewer->windowTitle();
    ASSERT_TRUE(viewer->textEdit());
    const QString text = viewer->textEdit()->toPlainText();
    // The program refuses the run before it empties anything: the unwritable program
    // output is named with its reason.
    EXPECT_TRUE(text.contains("A RESULT FILE CANNOT BE WRITTEN")) << text.toStdString();
    EXPECT_TRUE(text.contains("NOWHERE/LOWDYN.OUT")) << text.toStdString();
    EXPECT_TRUE(text.contains("No such file or directory")) << text.toStdString();
    EXPECT_FALSE(text.contains("earlier run")) << text.toStdString();
    EXPECT_TRUE(viewer->textEdit()->textCursor().atEnd());
    viewer->close();
  }
  EXPECT_EQ(shown, QStringList(path("OUT/LOWDYN.CON")));
  w.canvas->clearPanel();
}
