// The example root's keyword files are exactly what the menu writes: each program input file,
// opened from the product window's menu and saved unchanged with " Save ", and each menu file,
// saved by the menu setting one of its keywords to the value it has, comes out byte for byte
// as committed. The menu runs as `tl_menu .` started inside a copy of the root, so that the
// named reference TL (written into ENVIRONMENT for the programs) is the relative root "." with
// which examples/run.sh runs the programs.
#include "widgets/canvas.h"
#include "layoutcheck.h"
#include "widgets/menufonts.h"
#include "model/panel.h"
#include "model/inpfile.h"
#include "productfixture.h"
#include "checkedin.h"
#include "testdata.h"
#include "widgets/textwin.h"
#include "tl_mainwin.h"

#include <QAction>
#include <QComboBox>
#include <QFontDialog>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QScrollBar>
#include <QToolButton>

using namespace producttest;

namespace {

// Where two texts first differ: line number and both lines, for the failure message.
std::string firstDifference(const QByteArray& expected, const QByteArray& actual) {
  const QList<QByteArray> e = expected.split('\n'), a = actual.split('\n');
  for (int i = 0; i < qMax(e.size(), a.size()); ++i) {
    const QByteArray le = e.value(i, "<end of file>"), la = a.value(i, "<end of file>");
    if (le != la)
      return "line " + std::to_string(i + 1) + "\n  committed: " + le.toStdString() + "\n  menu:      " +
             la.toStdString();
  }
  return "same lines";
}

// Whether a help page describes a field: the section that holds the field's anchor (from its
// <h3> heading to the next) names the field in the text below the heading, or the anchor is
// the heading itself (it encloses the heading's words) and text follows it.
bool describedInHelp(const QString& page, const QString& field) {
  const QString anchor = "name=\"" + field + "\"";
  const int at = page.indexOf(anchor);
  if (at < 0) return false;
  const int start = qMax(0, page.lastIndexOf("<h3", at));
  const int next = page.indexOf("<h3", at);
  const QString section = page.mid(start, next < 0 ? -1 : next - start);
  const int headingEnd = section.indexOf("</h3>");
  QString body = headingEnd < 0 ? section : section.mid(headingEnd + 5);
  body.replace(QRegularExpression("<[^>]*>"), " ");  // table cells and tags part words
  const QRegularExpression named("(?<![A-Z0-9_])" + QRegularExpression::escape(field) + "(?![A-Z0-9_])");
  if (body.contains(named)) return true;
  const QRegularExpression heading(QRegularExpression::escape(anchor) + ">[^<]*[^<\\s][^<]*</a>");
  return section.contains(heading) && !body.trimmed().isEmpty();
}

class ExampleFiles : public ProductTest {
protected:
  QString example, startDir;

  void SetUp() override {
    ProductTest::SetUp();
    example = QString::fromStdString(tltest::sourceDir()) + "/examples/root";
    ASSERT_EQ(tltest::copyExampleRootAsCommitted(root.toStdString()), "");
    // `tl_menu .` in the root: the root is the relative path ".".
    startDir = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(root));
    rootDir = QStringLiteral(".");
    qputenv("TL_BIN", QByteArray::fromStdString(tltest::binDir()));
    ASSERT_EQ(menuConf().readMenu(tl_mainwin::menuFilePath()), 0) << ui.messages.join("|").toStdString();
  }
  void TearDown() override {
    QDir::setCurrent(startDir);
    ProductTest::TearDown();
  }
  void expectCommitted(const QString& file) {
    const QByteArray committed = readBytes(example + "/INP/" + file);
    const QByteArray written = readBytes(path("INP/" + file));
    ASSERT_FALSE(committed.isEmpty()) << file.toStdString();
    EXPECT_TRUE(written == committed) << file.toStdString() << " differs at " << firstDifference(committed, written);
  }
};

}  // namespace

// Every program input file of the example root: "&Run Program" opens it, "&Help on context"
// shows its help page (also at each field), " Next " shows each of its panels, " Save " writes it.
TEST_F(ExampleFiles, ProgramInputFilesAreAsTheMenuWritesThem) {
  const struct {
    int runId;
    const char* file;
  } programs[] = {{128, "DIFFEQ.INP"}, {134, "FITKEP.INP"}, {137, "LOWDYN.INP"}, {123, "NBODIX.INP"}};
  tl_mainwin w;
  for (const auto& p : programs) {
    SCOPED_TRACE(p.file);
    ui.clear();
    w.menuAction(p.runId)->trigger();
    ASSERT_NE(w.inpFile, nullptr) << ui.messages.join("|").toStdString();
    const QString program = QString::fromLatin1(p.file).section('.', 0, 0);
    EXPECT_EQ(w.inpFile->name(), "./INP/" + program + ".INP");

    // Help on context: the program's page, at the section of the field in focus. Every field
    // of the panels has its anchor there, in a section that describes it; the last one in file
    // order lies far down the page.
    const QByteArray page = readBytes(path("HLP/" + program + ".HLP"));
    QString lastField;
    for (const t_keyword* k : w.inpFile->keywords()) {
      if (k->panelNumber() == 0) continue;
      EXPECT_TRUE(page.contains("name=\"" + k->name().toLatin1() + "\""))
          << "no help anchor for " << k->name().toStdString();
      EXPECT_TRUE(describedInHelp(QString::fromLatin1(page), k->name()))
          << "the help section of " << k->name().toStdString() << " does not describe it";
      lastField = k->name();
    }
    w.slotHelp(120);
    QStringList helpTitles;
    for (QWidget* top : QApplication::topLevelWidgets())
      if (auto* v = qobject_cast<t_textwin*>(top)) {
        if (v->isVisible() && v->browser()) {
          helpTitles << v->windowTitle();
          const QString text = v->browser()->toPlainText();
          EXPECT_TRUE(text.startsWith(program + ": ")) << text.left(80).toStdString();
        }
        v->close();
      }
    EXPECT_EQ(helpTitles, QStringList("./HLP/" + program + ".HLP"));
    auto* atField = new t_textwin(nullptr, false, w.inpFile->name(), t_textwin::helpMode, lastField);
    QApplication::processEvents();
    ASSERT_NE(atField->browser(), nullptr);
    EXPECT_GT(atField->browser()->verticalScrollBar()->value(), 0) << lastField.toStdString();
    atField->close();

    // Every panel is shown once (its fields take the values and check them), then saved. A
    // panel whose condition does not hold (FITKEP's satellite stations for a minor planet) is
    // passed over.
    int visible = 0;
    for (const t_panel* panel : w.inpFile->panels()) visible += panel->isVisible() ? 1 : 0;
    int panels = 1;
    for (; w.toolButton(t_mainwin::Next)->isEnabled() && panels <= w.inpFile->panels().size(); ++panels)
      w.toolButton(t_mainwin::Next)->click();
    EXPECT_EQ(panels, visible);
    w.toolButton(t_mainwin::Save)->click();
    EXPECT_EQ(w.inpFile, nullptr) << "not saved: " << ui.messages.join("|").toStdString();
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join("|").toStdString();
    expectCommitted(QString::fromLatin1(p.file));
  }
}

// The menu files: the menu rewrites a whole menu file whenever it stores a setting in it (window
// size, date, plotted file); here each one stores a keyword's own value.
TEST_F(ExampleFiles, MenuFilesAreAsTheMenuWritesThem) {
  const struct {
    const char* file;
    const char* keyword;
  } menuFiles[] = {{"TL_MENU.INP", "MAIN_WIDTH"},
                   {"MENU_EXT.INP", "EXT_INP"},
                   {"MENU_VAR.INP", "MODJULDATE"},
                   {"MENU_CMP.INP", "PTH_INP"},
                   {"MENU_PGM.INP", "LOWDYN_OLDPLOTFILE_RES"}};
  for (const auto& m : menuFiles) {
    SCOPED_TRACE(m.file);
    const t_keyword* key = menuConf().findKeywordSilently(QString::fromLatin1(m.keyword));
    ASSERT_NE(key, nullptr);
    ASSERT_EQ(key->values().size(), 1);
    EXPECT_TRUE(menuConf().setValue(key->name(), key->value()));
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join("|").toStdString();
    expectCommitted(QString::fromLatin1(m.file));
  }
}

// "Restore default options" with a program input file open copies the program's default file
// from PAN (PTH_SKL) over the changed one in INP and shows it; saved unchanged, the restored
// file is byte for byte the default file, which is therefore as the menu writes it.
TEST_F(ExampleFiles, RestoreDefaultOptionsOfTheProgramInputFiles) {
  const struct {
    int runId;
    const char* file;
    const char* keyword;  // changed before the restore
  } programs[] = {{137, "LOWDYN.INP", "NUM_ITER_ODET"},
                  {128, "DIFFEQ.INP", "INTEGRATION_ORDER"},
                  {134, "FITKEP.INP", "AUTO_LOBS"},
                  {123, "NBODIX.INP", "INT_LENGTH"}};
  tl_mainwin w;
  for (const auto& p : programs) {
    SCOPED_TRACE(p.file);
    const QString file = QString::fromLatin1(p.file), keyword = QString::fromLatin1(p.keyword);
    const QByteArray defaults = readBytes(path("PAN/" + file));
    ASSERT_FALSE(defaults.isEmpty());
    QString changed = QString::fromLatin1(readBytes(path("INP/" + file)));
    changed.replace(QRegularExpression("\n" + keyword + " 1  \"[^\"]*\""), "\n" + keyword + " 1  \"7\"");
    put("INP/" + file, changed);

    ui.clear();
    w.menuAction(p.runId)->trigger();
    ASSERT_NE(w.inpFile, nullptr) << ui.messages.join("|").toStdString();
    EXPECT_EQ(w.inpFile->value(keyword), "7");
    w.menuAction(151)->trigger();
    ASSERT_NE(w.inpFile, nullptr) << ui.messages.join("|").toStdString();
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join("|").toStdString();
    EXPECT_TRUE(w.inpFile->name().endsWith("/INP/" + file)) << w.inpFile->name().toStdString();
    t_inpfile pan(path("PAN/" + file), -1);
    ASSERT_NE(pan.findKeyword(keyword), nullptr);
    EXPECT_NE(pan.findKeyword(keyword)->value(), "7");
    EXPECT_EQ(w.inpFile->value(keyword), pan.findKeyword(keyword)->value());
    EXPECT_TRUE(readBytes(path("INP/" + file)) == defaults) << "not restored";

    w.toolButton(t_mainwin::Save)->click();
    EXPECT_EQ(w.inpFile, nullptr) << "not saved: " << ui.messages.join("|").toStdString();
    const QByteArray saved = readBytes(path("INP/" + file));
    EXPECT_TRUE(saved == defaults) << "differs at " << firstDifference(defaults, saved);
  }
}

// With no input file open it restores the menu file and ends the menu.
TEST_F(ExampleFiles, RestoreDefaultOptionsOfTheMenu) {
  put("INP/TL_MENU.INP", QString::fromLatin1(readBytes(path("INP/TL_MENU.INP"))) + block("MARKER", {"changed"}));
  QPointer<tl_mainwin> w = new tl_mainwin;
  w->show();
  ui.clear();
  w->menuAction(151)->trigger();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(w.isNull());
  EXPECT_EQ(ui.messages, QStringList("The application is going to be closed now.\nDefault options will be used when\n"
                                     "the application is started next time."));
  EXPECT_TRUE(readBytes(path("INP/TL_MENU.INP")) == readBytes(path("PAN/TL_MENU.INP")));
}

// Every panel of every input file of the example root (the program input files and the test
// program's), shown in the window of the size the menu file sets (MAIN_WIDTH by MAIN_HEIGHT):
// no text or field covers another, no text is cut by its widget and no field mark of a panel
// line stands beside its field (a stray glyph), with the menu's own fonts
// and with the panel font made larger through the font dialog (16 and 20 points); with the
// menu's own fonts the panel also fits into the window without scrolling. The default copies
// in PAN hold the same panels.
TEST_F(ExampleFiles, EveryPanelFitsTheDefaultWindowWithoutOverlap) {
  for (const int points : {0, 16, 20}) {
    SCOPED_TRACE("panel font " + (points ? std::to_string(points) + " pt" : std::string("of the menu files")));
    tl_mainwin w;
    EXPECT_EQ(w.size(), QSize(menuConf().value("MAIN_WIDTH").toInt(), menuConf().value("MAIN_HEIGHT").toInt()));
    w.show();
    if (points) {
      tltest::whenShown<QFontDialog>([points](QFontDialog* d) {
        QFont f = d->currentFont();
        f.setPointSize(points);
        d->setCurrentFont(f);
        QMetaObject::invokeMethod(d, "accept");
      });
      w.selectFont(1);
      ASSERT_EQ(w.canvas->font().pointSize(), points);
    }
    const QString pictures = qEnvironmentVariable("TL_PANEL_PICTURES");  // optional: PNG of each panel
    int files = 0;
    for (const QString& name : QDir(example + "/INP").entryList({"*.INP"}, QDir::Files, QDir::Name)) {
      const QByteArray text = readBytes(example + "/INP/" + name);
      const int panelsAt = text.indexOf("BEGIN_PANEL");
      if (panelsAt < 0) continue;  // a menu file
      ++files;
      SCOPED_TRACE(name.toStdString());
      const QByteArray pan = readBytes(example + "/PAN/" + name);
      EXPECT_EQ(pan.mid(pan.indexOf("BEGIN_PANEL")), text.mid(panelsAt)) << "PAN/" << name.toStdString();
      ui.clear();
      w.inpFileList = QStringList("./INP/" + name);
      w.editInpFiles(false);
      ASSERT_NE(w.inpFile, nullptr) << ui.messages.join("|").toStdString();
      const int count = w.inpFile->panels().size();
      for (int n = 1; n <= count; ++n) {
        SCOPED_TRACE("panel " + std::to_string(n));
        QApplication::processEvents();
        t_canvas* canvas = w.canvas;
        ASSERT_NE(canvas->panel(), nullptr);
        if (canvas->panel()->number() != n) continue;  // hidden by its condition
        const QStringList overlaps = tltest::overlaps(canvas->contents());
        EXPECT_TRUE(overlaps.isEmpty()) << overlaps.join("\n").toStdString();
        const QStringList cut = tltest::cutTexts(canvas->contents());
        EXPECT_TRUE(cut.isEmpty()) << cut.join("\n").toStdString();
        const QStringList marks = tltest::uncoveredMarks(canvas->contents());
        EXPECT_TRUE(marks.isEmpty()) << marks.join("\n").toStdString();
        if (!points) {
          EXPECT_LE(canvas->contentsHeight(), canvas->visibleHeight());
          EXPECT_LE(canvas->contentsWidth(), canvas->visibleWidth());
        }
        if (!pictures.isEmpty())
          w.grab().save(pictures + "/" + name.section('.', 0, 0) + QString::number(n) +
                        (points ? "-" + QString::number(points) + "pt" : QString()) + ".png");
        if (w.toolButton(t_mainwin::Next)->isEnabled()) w.toolButton(t_mainwin::Next)->click();
      }
      EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join("|").toStdString();
      w.toolButton(t_mainwin::Save)->click();
      EXPECT_EQ(w.inpFile, nullptr);
    }
    EXPECT_EQ(files, 5);  // DIFFEQ, FAKEPGM, FITKEP, LOWDYN, NBODIX
    if (points) resetMenuFonts();  // the next window reads the menu files' fonts again
  }
}

// The example menu files remember no plotted file: after a run the plot dialogs of LOWDYN,
// FITKEP and NBODIX start with the result files that the programs' input files name.
TEST_F(ExampleFiles, PlotDialogsStartWithTheFilesOfTheExampleRun) {
  for (const char* f : {"LOWDYN.RES", "LOWDYN.ELE", "FITKEP.RES", "FITKEP.TAB", "MERCUR.ELE"})
    put("OUT/" + QString::fromLatin1(f), "1 2 3 4 5 6 7 8\n");
  t_dlgLowdynImpl lowdyn;
  EXPECT_EQ(lowdyn.resLineEdit->text(), "./OUT/LOWDYN.RES");
  EXPECT_EQ(lowdyn.eleLineEdit->text(), "./OUT/LOWDYN.ELE");
  t_dlgFitkepImpl fitkep;
  EXPECT_EQ(fitkep.resLineEdit->text(), "./OUT/FITKEP.RES");
  EXPECT_EQ(fitkep.bValLineEdit->text(), "./OUT/FITKEP.TAB");
  t_dlgNbodixImpl nbodix;
  EXPECT_EQ(nbodix.lineEdit->text(), "./OUT/MERCUR.ELE");
  EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join("|").toStdString();
}

// The panels refuse what the programs refuse when they read the file: NBODIX's step must be
// above 0 (any positive step is taken), and a satellite run of FITKEP needs its station
// coordinates (COORD), which minor planets do not read: their panel is shown only for
// satellites. A refused value is named in the panel check ("Back" keeps the panel); an accepted
// one lets the panel go without a check message.
TEST_F(ExampleFiles, PanelsRefuseWhatTheProgramsRefuse) {
  const struct {
    const char* file;
    const char* keyword;
    const char* value;
    const char* refusal;  // empty: accepted
  } cases[] = {
      {"NBODIX.INP", "INITIAL_STEP", "0", "Input value out of range: 0"},
      {"NBODIX.INP", "INITIAL_STEP", "0.0D0", "Input value out of range: 0.0D0"},
      {"NBODIX.INP", "INITIAL_STEP", "-1.1", "Input value out of range: -1.1"},
      {"NBODIX.INP", "INITIAL_STEP", "1D-9", ""},
      {"NBODIX.INP", "INITIAL_STEP", "40", ""},
      {"FITKEP.INP_SA", "COORD", "", "Empty Selection: COORD"},
      {"FITKEP.INP_SA", "COORD", "  ", "Empty Selection: COORD"},
      {"FITKEP.INP_SA", "COORD", "${TL}/GEN/FITKEP.CRD", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + c.keyword + " '" + c.value + "'");
    tl_mainwin w;
    ui.clear();
    w.inpFileList = QStringList("./INP/" + QString::fromLatin1(c.file));
    w.editInpFiles(false);
    ASSERT_NE(w.inpFile, nullptr) << ui.messages.join("|").toStdString();
    QLineEdit* edit = nullptr;
    for (int n = 0; !edit && n < w.inpFile->panels().size(); ++n) {
      edit = w.canvas->findChild<QLineEdit*>(QString::fromLatin1(c.keyword));
      if (!edit) w.toolButton(t_mainwin::Next)->click();
    }
    ASSERT_NE(edit, nullptr);
    const QString shown = edit->text();
    edit->setText(QString::fromLatin1(c.value));
    ui.checkTexts.clear();
    ui.checkAnswers = {4};  // Back
    w.toolButton(t_mainwin::Next)->click();
    if (*c.refusal) {
      ASSERT_EQ(ui.checkTexts.size(), 1);
      EXPECT_TRUE(ui.checkTexts[0].contains(QString::fromLatin1(c.refusal))) << ui.checkTexts[0].toStdString();
      EXPECT_EQ(w.canvas->findChild<QLineEdit*>(QString::fromLatin1(c.keyword)), edit) << "the panel was left";
      edit->setText(shown);
    } else {
      EXPECT_TRUE(ui.checkTexts.isEmpty()) << ui.checkTexts.join("|").toStdString();
    }
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join("|").toStdString();
    ui.clear();
    ui.checkTexts.clear();
    ui.checkAnswers.clear();
    w.toolButton(t_mainwin::Save)->click();
    EXPECT_EQ(w.inpFile, nullptr) << ui.messages.join("|").toStdString();
  }

  // Minor planets: COORD is not read and the stations' panel is not shown, so an empty COORD
  // passes; made a satellite run on the object's panel, the next panel is the stations' one,
  // which refuses it. The name stays in the file either way.
  QString planet = QString::fromLatin1(readBytes(path("INP/FITKEP.INP")));
  const QString named = "\nCOORD 1  \"${TL}/GEN/FITKEP.CRD\"\n  ## widget = lineedit; path = PTH_GEN; "
                        "emptyallowed = false\n  ## check_strlen = 244\n  # FITKEP.CRD\n";
  ASSERT_TRUE(planet.contains(named));
  planet.replace(named, QString(named).replace("COORD 1  \"${TL}/GEN/FITKEP.CRD\"", "COORD 0")
                            .replace("# FITKEP.CRD", "# "));
  put("INP/FITKEP.INP", planet);
  tl_mainwin w;
  ui.clear();
  w.inpFileList = QStringList("./INP/FITKEP.INP");
  w.editInpFiles(false);
  ASSERT_NE(w.inpFile, nullptr) << ui.messages.join("|").toStdString();
  QStringList titles;
  ui.checkTexts.clear();
  for (int n = 0; n < 6 && w.toolButton(t_mainwin::Next)->isEnabled(); ++n) {
    EXPECT_EQ(w.canvas->findChild<QLineEdit*>("COORD"), nullptr);
    w.toolButton(t_mainwin::Next)->click();
  }
  EXPECT_TRUE(ui.checkTexts.isEmpty()) << ui.checkTexts.join("|").toStdString();
  EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join("|").toStdString();
  w.toolButton(t_mainwin::Top)->click();
  w.toolButton(t_mainwin::Next)->click();
  auto* object = w.canvas->findChild<QComboBox*>("PLA_SAT");
  ASSERT_NE(object, nullptr);
  object->setCurrentIndex(object->findText("SATELLITE"));
  emit object->activated(QStringLiteral("SATELLITE"));
  w.toolButton(t_mainwin::Next)->click();
  QLineEdit* coord = w.canvas->findChild<QLineEdit*>("COORD");
  ASSERT_NE(coord, nullptr);
  EXPECT_TRUE(coord->text().isEmpty());
  ui.checkAnswers = {4};
  w.toolButton(t_mainwin::Next)->click();
  ASSERT_EQ(ui.checkTexts.size(), 1);
  EXPECT_TRUE(ui.checkTexts[0].contains("Empty Selection: COORD")) << ui.checkTexts[0].toStdString();
  coord->setText("${TL}/GEN/FITKEP.CRD");
  ui.checkTexts.clear();
  ui.checkAnswers.clear();
  w.toolButton(t_mainwin::Save)->click();
  EXPECT_TRUE(ui.checkTexts.isEmpty()) << ui.checkTexts.join("|").toStdString();
  EXPECT_EQ(w.inpFile, nullptr) << ui.messages.join("|").toStdString();
  const QByteArray saved = readBytes(path("INP/FITKEP.INP"));
  EXPECT_TRUE(saved.contains("\nCOORD 1  \"${TL}/GEN/FITKEP.CRD\"\n"));
  EXPECT_TRUE(saved.contains("\nPLA_SAT 1  \"SATELLITE\"\n"));

}
