// Selection field and its dialogs, date dialog, file dialogs and the text viewer.
#include "../widgetfixture.h"
#include "model/inpfile.h"
#include "validation/validate.h"
#include "widgets/canvas.h"
#include "widgets/datedial.h"
#include "widgets/field.h"
#include "widgets/filedialog.h"
#include "widgets/selwin.h"
#include "widgets/textwin.h"

#include <QAbstractItemView>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextBlock>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace tltest;

namespace {

// Fixture for the selection-field tests. It builds a one-panel input file around the keyword SEL
// and keeps the parsed file and the canvas that shows it. The canvas is always released before the
// file, both when a new panel is built and in TearDown.
class DialogTest : public WidgetTest {
protected:
  // Owns the keywords that the canvas fields point to, so it must outlive the canvas member in
  // every reset sequence.
  std::unique_ptr<t_inpfile> file;
  std::unique_ptr<t_canvas> canvas;

  // A file whose only panel shows KEY (a selection field) described by DESCR, plus BLOCKS.
  t_selwin* showSelwin(const QString& value, const QString& descr, const QString& blocks = QString()) {
    // The caller's BLOCKS come first and the SEL block follows. The panel is written by hand: one
    // run of twelve '%' between '>' and '<', and SEL named after the closing '#', so SEL becomes
    // the only field.
    const QString text = blocks + block("SEL", {value}, "  ## " + descr + "\n") +
                         "\n\n# BEGIN_PANEL NO_CONDITION ####################\n"
                         "# T                                         #\n"
                         "# > %%%%%%%%%%%% <                          # SEL\n"
                         "# END_PANEL #################################\n";
    put(QStringLiteral("INP/T.INP"), text);
    canvas.reset();  // its fields refer to the keywords of the file shown before
    file.reset(new t_inpfile(path(QStringLiteral("INP/T.INP")), 1));
    // The result is not asserted here; callers notice a failed build through the null return
    // below.
    file->firstPanel();
    canvas.reset(new t_canvas);
    canvas->resize(700, 400);
    canvas->show();
    canvas->showPanel(file.get());
    // Returns null when the canvas built no field, for example for an unknown widget type.
    // Otherwise it returns the selection widget of the first field, which here is SEL.
    return canvas->fields().isEmpty() ? nullptr : canvas->fields().first()->selwin();
  }
  // Looks SEL up again in the current file on each call, so after a second showSelwin it refers to
  // the new file's keyword.
  t_keyword* key() const { return file->findKeyword(QStringLiteral("SEL")); }
  void TearDown() override {
    canvas.reset();
    file.reset();
    WidgetTest::TearDown();
  }
};

// Searches every button box in the dialog for the button in AcceptRole. Returns null when there is
// none, or when that button is not a QPushButton (qobject_cast fails).
QPushButton* acceptButton(QFileDialog* dialog) {
  for (QDialogButtonBox* box : dialog->findChildren<QDialogButtonBox*>())
    for (QAbstractButton* b : box->buttons())
      if (box->buttonRole(b) == QDialogButtonBox::AcceptRole) return qobject_cast<QPushButton*>(b);
  return nullptr;
}

}  // namespace

// Checks the delay on typing. Keys arrive 100 ms apart, so the last one comes about 300 ms after
// the first. The changed signal must stay silent during typing and for the next 700 ms.
TEST_F(DialogTest, TypingReachesTheKeywordOnceOneSecondAfterTheLastKey) {
  t_selwin* sel = showSelwin("SAMPLE", "widget = selwin; path = PTH_GEN; ext = EXT_DAT");
  ASSERT_TRUE(sel);
  QSignalSpy spy(sel, &t_selwin::changed);
  sel->setFocus();
  QTest::keyClicks(sel, QStringLiteral("XYZ"), Qt::NoModifier, 100);
  EXPECT_EQ(spy.count(), 0);
  // About 700 ms after the last key the delay has not run out yet, so the count must still be
  // zero.
  pump(700);
  EXPECT_EQ(spy.count(), 0);
  // The signal is expected within the next second, about one second after the last key rather than
  // after each key.
  EXPECT_TRUE(spy.wait(1000));
  // The extra 300 ms shows that the three keys produced one emission, not one per key.
  pump(300);
  EXPECT_EQ(spy.count(), 1);
  // The button is named after the keyword, shows the extension and stands h/2 right of the edit.
  EXPECT_EQ(sel->button()->text(), QStringLiteral("DAT"));
  EXPECT_EQ(sel->button()->objectName(), QStringLiteral("SEL"));
  EXPECT_EQ(sel->button()->x(), sel->x() + sel->width() + sel->height() / 2);
  // The button is twice as wide as the edit is high.
  EXPECT_EQ(sel->button()->width(), 2 * sel->height());
  // Without an extension (files of any name) the button shows "...", never nothing.
  t_selwin* any = showSelwin("SAMPLE", "widget = selwin; path = PTH_ANY");
  ASSERT_TRUE(any);
  EXPECT_EQ(any->button()->text(), QStringLiteral("..."));
}

// Opening the file dialog from the field's button. The handler inspects the dialog once it is
// shown, types a name, and presses Browse, which opens a nested viewer. The blocking click on the
// field's button returns only after the dialog is accepted.
TEST_F(DialogTest, FileButtonOpensTheFileDialogInTheKeywordsDirectory) {
  t_selwin* sel = showSelwin("SAMPLE", "widget = selwin; path = PTH_GEN; ext = EXT_DAT; maxfiles = 1");
  ASSERT_TRUE(sel);
  QSignalSpy spy(sel, &t_selwin::changed);
  QString seenDir, seenTitle, seenAccept, browsed;
  bool hadSelectAll = true;
  whenShown<t_myfildlg>([&](t_myfildlg* d) {
    seenDir = d->directory().absolutePath();
    seenTitle = d->windowTitle();
    seenAccept = acceptButton(d) ? acceptButton(d)->text() : QString();
    // With maxfiles = 1 this test expects no select-all button. The PTH_ANY test with maxfiles = 5
    // expects one.
    hadSelectAll = d->selectAllButton() != nullptr;
    // The user types the name.
    auto* name = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_TRUE(name);
    name->setText(QStringLiteral("OTHER.DAT"));
    // "Browse" shows the selected file in a modal viewer first.
    whenShown<t_textwin>([&](t_textwin* v) {
      browsed = v->textEdit() ? v->textEdit()->toPlainText() : QString();
      v->slotClose();
      // The accept runs from a timer whose context is the dialog. It therefore fires only after
      // the viewer has closed and control is back in the file dialog, and Qt drops it if the
      // dialog is destroyed first.
      QTimer::singleShot(50, d, [d]() { static_cast<QDialog*>(d)->accept(); });
    });
    d->browseButton()->click();
  });
  // This click blocks until the dialog closes, so every variable the handlers fill is set before
  // the checks below.
  sel->button()->click();
  EXPECT_EQ(seenDir, QDir(path(QStringLiteral("GEN"))).absolutePath());
  EXPECT_EQ(seenTitle, QStringLiteral("SEL"));
  EXPECT_EQ(seenAccept, QStringLiteral("OK"));
  EXPECT_FALSE(hadSelectAll);
  EXPECT_EQ(browsed, QStringLiteral("Second sample data file.\n"));
  // The typed OTHER.DAT is stored without its extension because the extension matches the
  // keyword's ext in the same case. The third case of the next test shows the contrast.
  EXPECT_EQ(key()->values(), QStringList({"OTHER"}));
  EXPECT_EQ(sel->text(), QStringLiteral("OTHER"));
  EXPECT_GE(spy.count(), 1);
}

// A file chosen with its extension in another case than the keyword's keeps its whole name:
// on a case-sensitive file system the next panel check finds it.
TEST_F(DialogTest, AChosenFileKeepsTheCaseOfItsExtension) {
  // Two files whose extensions differ from the keyword's ext only in case.
  put(QStringLiteral("GEN/other2.dat"), QStringLiteral("lower-case extension\n"));
  put(QStringLiteral("GEN/Other3.Dat"), QStringLiteral("mixed-case extension\n"));
  // For each case: what is typed, the stored value, the displayed text, and the expanded path.
  // Only an upper-case .DAT is stripped from the stored value and added back in the expanded path.
  const struct {
    const char* typed;
    const char* value;    // the keyword's value after the choice
    const char* display;  // what the field shows
    const char* path;     // the value as the program gets it
  } cases[] = {{"other2.dat", "other2.dat", "other2.dat", "${TL}/GEN/other2.dat"},
               {"Other3.Dat", "Other3.Dat", "Other3.Dat", "${TL}/GEN/Other3.Dat"},
               {"OTHER.DAT", "OTHER", "OTHER", "${TL}/GEN/OTHER.DAT"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    t_selwin* sel = showSelwin("SAMPLE", "widget = selwin; path = PTH_GEN; ext = EXT_DAT; maxfiles = 1");
    ASSERT_TRUE(sel);
    whenShown<t_myfildlg>([&](t_myfildlg* d) {
      auto* name = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      ASSERT_TRUE(name);
      name->setText(QString::fromLatin1(c.typed));
      static_cast<QDialog*>(d)->accept();
    });
    sel->button()->click();
    // Before any check the value is exactly as stored after the choice.
    EXPECT_EQ(key()->values(), QStringList(c.value));
    EXPECT_EQ(sel->text(), QString::fromLatin1(c.display));
    // An empty string means checkKeyword found nothing to report. As the next expectation shows,
    // it also leaves the values expanded to the ${TL}/GEN path.
    EXPECT_EQ(checkKeyword(*key()), QString());
    EXPECT_EQ(key()->values(), QStringList(c.path));
    // Written and read again, the name keeps its case.
    canvas->clearPanel();
    ASSERT_TRUE(file->write(path(QStringLiteral("INP/T2.INP"))));
    t_inpfile again(path(QStringLiteral("INP/T2.INP")), 1);
    t_keyword* k = again.findKeyword(QStringLiteral("SEL"));
    ASSERT_TRUE(k);
    EXPECT_EQ(checkKeyword(*k), QString());
    EXPECT_EQ(k->values(), QStringList(c.path));
  }
}

// With PTH_ANY and maxfiles = 5, select-all in GEN makes every file a value, written as a full
// path with the ${TL} prefix. The field then shows the word SELECTED instead of a name.
TEST_F(DialogTest, AnyPathKeepsTheDirectoryWithTheRootAsNamedReference) {
  t_selwin* sel = showSelwin("", "widget = selwin; path = PTH_ANY; maxfiles = 5");
  ASSERT_TRUE(sel);
  bool hadSelectAll = false;
  int maxLength = 0;
  whenShown<t_myfildlg>([&](t_myfildlg* d) {
    hadSelectAll = d->selectAllButton() != nullptr;
    // Long lists of selected names fit into the name field.
    auto* names = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    // Read before the directory changes. Zero means the name field was not found.
    maxLength = names ? names->maxLength() : 0;
    d->setDirectory(path(QStringLiteral("GEN")));
    pump(500);  // the directory is read in the background
    // Pressing select-all only after the background read gives it files to select.
    d->selectAllButton()->click();
    pump(100);
    static_cast<QDialog*>(d)->accept();
  });
  sel->button()->click();
  EXPECT_TRUE(hadSelectAll);
  // The name field must accept 255000 characters, so a long list of selected names is not cut off.
  EXPECT_EQ(maxLength, 255000);
  QStringList values = key()->values();
  // Sorted so the result does not depend on the order in which the dialog returns its selection.
  values.sort();
  // Every (visible) file of the folder, whatever data files the example root carries.
  QStringList expected;
  // QDir::Files leaves out folders. Each expected value is the file name behind the ${TL}/GEN/
  // prefix.
  for (const QString& name : QDir(path(QStringLiteral("GEN"))).entryList(QDir::Files, QDir::Name))
    expected << QStringLiteral("${TL}/GEN/") + name;
  EXPECT_EQ(values, expected);
  EXPECT_EQ(sel->text(), QStringLiteral("SELECTED"));
}

// Rejecting the dialog must leave both the keyword's values and the field's text as they were.
TEST_F(DialogTest, CancelledFileDialogChangesNothing) {
  t_selwin* sel = showSelwin("SAMPLE", "widget = selwin; path = PTH_GEN; ext = EXT_DAT; maxfiles = 1");
  const QStringList before = key()->values();
  whenShown<t_myfildlg>([](t_myfildlg* d) { d->reject(); });
  sel->button()->click();
  EXPECT_EQ(key()->values(), before);
  EXPECT_EQ(sel->text(), QStringLiteral("SAMPLE"));
}

// A pointer keyword offers the first word of each LIST value ("A first" becomes "A"). Its current
// value B is preselected, and with maxfiles = 3 the All button is enabled.
TEST_F(DialogTest, PointerKeywordsChooseAmongTheValuesOfAnotherKeyword) {
  t_selwin* sel = showSelwin("B", "widget = selwin; pointer = LIST; maxfiles = 3",
                             block("LIST", {"A first", "B second", "C third"}));
  ASSERT_TRUE(sel);
  QStringList choices;
  QStringList preselected;
  bool allEnabled = false;
  whenShown<t_seldial>([&](t_seldial* d) {
    for (int i = 0; i < d->list()->count(); ++i) {
      choices << d->list()->item(i)->text();
      if (d->list()->item(i)->isSelected()) preselected << d->list()->item(i)->text();
    }
    allEnabled = d->allButton()->isEnabled();
    // A and C are selected and B is deselected before OK, so the stored values show the order of
    // the list, not the order of clicks.
    d->list()->item(0)->setSelected(true);
    d->list()->item(2)->setSelected(true);
    d->list()->item(1)->setSelected(false);
    d->okButton()->click();
  });
  sel->button()->click();
  EXPECT_EQ(choices, QStringList({"A", "B", "C"}));
  EXPECT_EQ(preselected, QStringList({"B"}));
  EXPECT_TRUE(allEnabled);
  EXPECT_EQ(key()->values(), QStringList({"A", "C"}));
  // Two chosen values also make the field show SELECTED.
  EXPECT_EQ(sel->text(), QStringLiteral("SELECTED"));
}

// Builds the selection dialog directly. The selected list is passed in, and after accept it holds
// the choice. The quoted "B" still preselects item B, so quotes are ignored when matching.
TEST_F(DialogTest, SelectionDialogLayoutQuotedPreselectionAndSingleChoice) {
  QStringList selected({"\"B\""});
  t_seldial d(nullptr, QStringLiteral("CAPTION"), {"A", "B", "C"}, selected, false);
  EXPECT_EQ(d.windowTitle(), QStringLiteral("CAPTION"));
  EXPECT_EQ(d.objectName(), QStringLiteral("CAPTION"));
  EXPECT_FALSE(d.allButton()->isEnabled());
  // With the last argument false, the tested dialog allows one choice and disables All.
  EXPECT_EQ(d.list()->selectionMode(), QAbstractItemView::SingleSelection);
  EXPECT_TRUE(d.list()->item(1)->isSelected());
  const int c = QFontMetrics(d.font()).horizontalAdvance(QLatin1Char('W'));
  // The default size is 60 character widths wide and 40 character widths plus 30 pixels high. For
  // example, with 'W' 8 pixels wide that gives 480 by 350.
  EXPECT_EQ(d.size(), QSize(60 * c, 40 * c + 30));
  d.resize(300, 230);
  d.show();
  pump(0);
  // At 300 by 230 the list fills all but the bottom 30 pixels. At this width OK and Cancel each
  // take a third, the right two thirds of that strip.
  EXPECT_EQ(d.list()->geometry(), QRect(0, 0, 300, 200));
  EXPECT_EQ(d.okButton()->geometry(), QRect(100, 200, 100, 30));
  EXPECT_EQ(d.cancelButton()->geometry(), QRect(200, 200, 100, 30));
  d.list()->item(2)->setSelected(true);
  static_cast<QDialog&>(d).accept();
  // The chosen item comes back without quotes.
  EXPECT_EQ(selected, QStringList({"C"}));
}

// The date dialog shows one date four ways. MJD 52000.75 is 1 April 2001, and 31+28+31+1 gives day
// of year 91. MJD 52000 is 7756 days after the GPS start at MJD 44244, which is exactly 1108
// weeks, so day 0.
TEST_F(DialogTest, DateDialogShowsFourFormsStepsAndStoresTheDate) {
  menuConf().setModJulDate(52000.75);
  t_datedial dialog;
  QSignalSpy accepted(&dialog, &t_datedial::dateAccept);
  QSignalSpy closed(&dialog, &t_datedial::dateClosed);
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Date Selection Dialog"));
  EXPECT_EQ(dialog.objectName(), QStringLiteral("MJD"));
  EXPECT_EQ(dialog.label(0)->text(), QStringLiteral(" Year Month Day (YYYY MM DD)"));
  auto texts = [&]() {
    return QStringList({dialog.edit(0)->text(), dialog.edit(1)->text(), dialog.edit(2)->text(), dialog.edit(3)->text()});
  };
  EXPECT_EQ(texts(), QStringList({"2001 4 1", "52000", "1108 0", "2001 91"}));
  // All four edits start disabled, and so does the compute button.
  for (int k = 0; k < 4; ++k) EXPECT_FALSE(dialog.edit(k)->isEnabled());
  EXPECT_FALSE(dialog.computeButton()->isEnabled());
  // Plus steps one whole day and keeps the fraction .75.
  dialog.plusButton()->click();
  EXPECT_EQ(texts(), QStringList({"2001 4 2", "52001", "1108 1", "2001 92"}));
  EXPECT_DOUBLE_EQ(dialog.workingDate().mjd(), 52001.75);
  dialog.minusButton()->click();
  EXPECT_DOUBLE_EQ(dialog.workingDate().mjd(), 52000.75);

  // One form at a time: the set button shows only its line edit.
  dialog.setButton(0)->click();
  EXPECT_TRUE(dialog.edit(0)->isVisible() && dialog.edit(0)->isEnabled());
  EXPECT_FALSE(dialog.edit(1)->isVisible());
  EXPECT_TRUE(dialog.computeButton()->isEnabled());
  dialog.edit(0)->selectAll();
  QTest::keyClicks(dialog.edit(0), QStringLiteral("2004 2 29"));
  // Compute converts the typed form. 2004-01-01 is MJD 53005, since 2000 to 2003 give 366+3·365
  // days after 51544, and adding 31 and 28 days reaches 29 February at 53064.
  dialog.computeButton()->click();
  EXPECT_EQ(dialog.edit(1)->text(), QStringLiteral("53064"));
  for (int k = 0; k < 4; ++k) EXPECT_FALSE(dialog.edit(k)->isEnabled());

  // GPS week and day.
  dialog.setButton(2)->click();
  dialog.edit(2)->selectAll();
  // Week and day may carry a fraction: 44244 + 1108·7 + 3.5 gives 52003.5. The day of year becomes
  // 91+3 = 94.
  QTest::keyClicks(dialog.edit(2), QStringLiteral("1108 3.5"));
  dialog.computeButton()->click();
  EXPECT_DOUBLE_EQ(dialog.workingDate().mjd(), 52003.5);
  EXPECT_EQ(dialog.edit(3)->text(), QStringLiteral("2001 94"));

  // OK emits both signals once, stores the date in the menu configuration, and writes MODJULDATE
  // with six decimals into MENU_VAR.INP.
  dialog.okButton()->click();
  EXPECT_EQ(accepted.count(), 1);
  EXPECT_EQ(closed.count(), 1);
  EXPECT_DOUBLE_EQ(menuConf().modJulDate(), 52003.5);
  EXPECT_EQ(menuConf().findKeyword(QStringLiteral("MODJULDATE"))->value(), QStringLiteral("52003.500000"));
  EXPECT_TRUE(readBytes(path(QStringLiteral("INP/MENU_VAR.INP"))).contains("MODJULDATE 1  \"52003.500000\""));
}

// A form whose month, day or day of year lies beyond its end, or whose date leaves the years 1
// to 9999, is refused with a message: the working date and the menu date stay, and the text
// stays in its enabled line edit for correction; OK does not close the dialog.
TEST_F(DialogTest, DateDialogRefusesATextThatIsNoDate) {
  // Each case gives the form row (0 year month day, 1 MJD, 2 GPS week and day, 3 year and day of
  // year), the typed text, and whether OK takes it. Limits tested: GPS day 6 taken but 7 and -1
  // refused; day 366 only in a leap year; years 1 to 9999.
  menuConf().setModJulDate(52000.75);
  struct Case {
    int row;
    const char* text;
    bool accepted;
  };
  const Case cases[] = {{0, "2018 13 45", false}, {0, "2018 2 29", false},   {0, "2018 0 10", false},
                        {0, "2018 4 0", false},   {0, "10000 1 1", false},   {0, "0 12 31", false},
                        {0, "2016 2 29", true},   {0, "9999 12 31", true},   {1, "1e300", false},
                        {1, "-1e300", false},     {1, "58000", true},        {2, "1108 7", false},
                        {2, "1108 -1", false},    {2, "1108 6", true},       {3, "2018 366", false},
                        {3, "2018 0", false},     {3, "2016 366", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.row) + ": " + c.text);
    ui.messages.clear();
    t_datedial dialog;
    QSignalSpy accepted(&dialog, &t_datedial::dateAccept);
    // Every accepted case names a day other than this start date, so the accepted branch can
    // require a change.
    const double before = dialog.workingDate().mjd();
    dialog.setButton(c.row)->click();
    dialog.edit(c.row)->selectAll();
    QTest::keyClicks(dialog.edit(c.row), QString::fromLatin1(c.text));
    dialog.okButton()->click();
    if (c.accepted) {
      EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join('|').toStdString();
      EXPECT_EQ(accepted.count(), 1);
      EXPECT_NE(dialog.workingDate().mjd(), before);
      EXPECT_EQ(menuConf().modJulDate(), dialog.workingDate().mjd());
      // Restoring the menu date keeps later cases, including the refused ones that compare with
      // 52000.75, independent of this one.
      menuConf().setModJulDate(52000.75);
    } else {
      ASSERT_EQ(ui.messages.size(), 1);
      // The message begins with "Not a date: " followed by the text exactly as typed.
      EXPECT_TRUE(ui.messages[0].startsWith(QStringLiteral("Not a date: ") + c.text)) << ui.messages[0].toStdString();
      EXPECT_EQ(accepted.count(), 0);
      EXPECT_EQ(dialog.workingDate().mjd(), before);
      EXPECT_EQ(menuConf().modJulDate(), 52000.75);
      EXPECT_EQ(dialog.edit(c.row)->text(), QString::fromLatin1(c.text));
      EXPECT_TRUE(dialog.edit(c.row)->isEnabled());
      EXPECT_TRUE(dialog.isVisible());
    }
  }
}

// After a refused text the dialog goes on: choosing another form drops it, so the date typed
// there is taken; +1 and -1 drop a refused text and step the shown date; Cancel, Escape and
// the window's close button leave without taking a date.
TEST_F(DialogTest, DateDialogRecoversFromARefusedTextAndCanBeLeftWithoutADate) {
  menuConf().setModJulDate(52000.75);
  // Opens form ROW and replaces its whole text with TEXT.
  auto type = [](t_datedial& dialog, int row, const char* text) {
    dialog.setButton(row)->click();
    dialog.edit(row)->selectAll();
    QTest::keyClicks(dialog.edit(row), QString::fromLatin1(text));
  };
  {
    SCOPED_TRACE("another form after a refusal");
    ui.messages.clear();
    t_datedial dialog;
    QSignalSpy accepted(&dialog, &t_datedial::dateAccept);
    type(dialog, 0, "2019 2 29");
    // An invalid 29 February, refused on compute with one message.
    dialog.computeButton()->click();
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_TRUE(ui.messages[0].startsWith(QStringLiteral("Not a date: 2019 2 29")));
    // Opening another form discards the refused text of the first, as the next check shows.
    type(dialog, 1, "58000");
    EXPECT_EQ(dialog.edit(0)->text(), QStringLiteral("2001 4 1"));  // the refused text is gone
    dialog.computeButton()->click();
    // The count staying at one shows that MJD 58000 is taken without a new message.
    EXPECT_EQ(ui.messages.size(), 1) << ui.messages.join('|').toStdString();
    EXPECT_DOUBLE_EQ(dialog.workingDate().mjd(), 58000.0);
    // MJD 58000 is 2017-09-04: 2017-01-01 is 57754, and adding the 243 days of January to August
    // gives 1 September at 57997.
    EXPECT_EQ(dialog.edit(0)->text(), QStringLiteral("2017 9 4"));
    dialog.okButton()->click();
    EXPECT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(accepted.count(), 1);
    EXPECT_DOUBLE_EQ(menuConf().modJulDate(), 58000.0);
    EXPECT_FALSE(dialog.isVisible());
  }
  menuConf().setModJulDate(52000.75);
  const struct {
    const char* step;
    double mjd;
  } steps[] = {{"+1", 52001.75}, {"-1", 51999.75}};
  for (const auto& c : steps) {
    SCOPED_TRACE(std::string("step ") + c.step + " after a refusal");
    ui.messages.clear();
    t_datedial dialog;
    type(dialog, 3, "2018 366");
    dialog.computeButton()->click();
    ASSERT_EQ(ui.messages.size(), 1);
    (c.step[0] == '+' ? dialog.plusButton() : dialog.minusButton())->click();
    EXPECT_EQ(ui.messages.size(), 1) << ui.messages.join('|').toStdString();
    EXPECT_DOUBLE_EQ(dialog.workingDate().mjd(), c.mjd);
    // After a step all forms are locked again.
    for (int k = 0; k < 4; ++k) EXPECT_FALSE(dialog.edit(k)->isEnabled());
  }
  {
    SCOPED_TRACE("a typed text is taken before the step");
    ui.messages.clear();
    t_datedial dialog;
    // The typed MJD is taken before the step, so +1 gives 58001 rather than 52001.75.
    type(dialog, 1, "58000");
    dialog.plusButton()->click();
    EXPECT_TRUE(ui.messages.isEmpty());
    EXPECT_DOUBLE_EQ(dialog.workingDate().mjd(), 58001.0);
  }
  // The three ways out, each after one refused text.
  const char* const ways[] = {"Cancel", "Escape", "close button"};
  for (const char* way : ways) {
    SCOPED_TRACE(way);
    ui.messages.clear();
    t_datedial dialog;
    QSignalSpy accepted(&dialog, &t_datedial::dateAccept);
    QSignalSpy closed(&dialog, &t_datedial::dateClosed);
    type(dialog, 0, "2019 2 29");
    dialog.computeButton()->click();
    // Only "Cancel" starts with an upper-case 'C'; "close button" starts with a lower-case 'c' and
    // falls to the last branch.
    if (way[0] == 'C') {
      EXPECT_EQ(dialog.cancelButton()->text(), QStringLiteral("Cancel"));
      dialog.cancelButton()->click();
    } else if (way[0] == 'E') {
      QTest::keyClick(&dialog, Qt::Key_Escape);
    } else {
      dialog.close();
    }
    // Each way emits dateClosed once and never dateAccept. The menu date stays, and the only
    // message is the earlier refusal.
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(accepted.count(), 0);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_DOUBLE_EQ(menuConf().modJulDate(), 52000.75);
    EXPECT_EQ(ui.messages.size(), 1);
  }
}

// Starting from a file path, getFileName opens the dialog in that file's folder with the file
// selected. It adds the last argument to the history, labels the accept button OK, and returns the
// chosen path.
TEST_F(DialogTest, GetFileNameStartsAtTheFileAddsTheHistoryAndAcceptsWithOK) {
  QString dir, accept;
  QStringList history, selected;
  whenShown<QFileDialog>([&](QFileDialog* d) {
    dir = d->directory().absolutePath();
    history = d->history();
    selected = d->selectedFiles();
    accept = acceptButton(d) ? acceptButton(d)->text() : QString();
    static_cast<QDialog*>(d)->accept();
  });
  // The filter holds two patterns separated by ";;", the QFileDialog convention.
  const QString chosen = getFileName(path(QStringLiteral("GEN/SAMPLE.DAT")), QStringLiteral("*.DAT;;*.*"), nullptr,
                                     QStringLiteral("browse"), QStringLiteral("Browse"), path(QStringLiteral("OUT")));
  EXPECT_EQ(dir, QDir(path(QStringLiteral("GEN"))).absolutePath());
  EXPECT_TRUE(history.contains(path(QStringLiteral("OUT"))));
  EXPECT_EQ(accept, QStringLiteral("OK"));
  EXPECT_EQ(selected, QStringList({path(QStringLiteral("GEN/SAMPLE.DAT"))}));
  EXPECT_EQ(chosen, path(QStringLiteral("GEN/SAMPLE.DAT")));

  // A rejected dialog makes getFileName return an empty string; this call passes no history
  // folder.
  whenShown<QFileDialog>([](QFileDialog* d) { d->reject(); });
  EXPECT_EQ(getFileName(path(QStringLiteral("GEN/SAMPLE.DAT")), QString(), nullptr, QString(), QString()), QString());
}

// The viewer finds text ignoring case, moves forward from the last hit, and wraps around. In
// "xABCx\nline\nxabcx\n" the hits start at 1 and 12 (6 + 5 characters + 1), and the third search
// wraps back to 1.
TEST_F(DialogTest, TextViewerSearchesForwardIgnoringCaseAndWrapsAround) {
  put(QStringLiteral("OUT/T.OUT"), QStringLiteral("xABCx\nline\nxabcx\n"));
  auto* viewer = new t_textwin(nullptr, false, path(QStringLiteral("OUT/T.OUT")), t_textwin::textMode, QString());
  ASSERT_TRUE(viewer->textEdit());
  EXPECT_TRUE(viewer->textEdit()->isReadOnly());
  EXPECT_EQ(viewer->windowTitle(), path(QStringLiteral("OUT/T.OUT")));
  EXPECT_EQ(viewer->textEdit()->font().family(), menuFont(t_menuconf::smallFont).family());
  // Find stays disabled while the search field is empty.
  EXPECT_FALSE(viewer->findButton()->isEnabled());
  QTest::keyClicks(viewer->searchField(), QStringLiteral("abc"));
  EXPECT_TRUE(viewer->findButton()->isEnabled());
  auto start = [&]() { return viewer->textEdit()->textCursor().selectionStart(); };
  viewer->findButton()->click();
  EXPECT_EQ(start(), 1);
  viewer->findButton()->click();
  EXPECT_EQ(start(), 12);
  viewer->findButton()->click();
  EXPECT_EQ(start(), 1);
  viewer->searchField()->clear();
  EXPECT_FALSE(viewer->findButton()->isEnabled());
  viewer->slotClose();
}

TEST_F(DialogTest, TextViewerReportsMissingFilesAndShowsEmptyOnes) {
  // The ${TL} reference is expanded before the existence check, so the message names the full
  // path.
  auto* missing = new t_textwin(nullptr, false, QStringLiteral("${TL}/OUT/NONE.OUT"), t_textwin::textMode, QString());
  (void)missing;
  EXPECT_EQ(ui.messages, QStringList({"File does not exist: " + path("OUT/NONE.OUT")}));
  put(QStringLiteral("OUT/EMPTY.OUT"), QString());
  // An empty file still gets a read-only text edit, with empty text.
  auto* empty = new t_textwin(nullptr, false, QStringLiteral("${TL}/OUT/EMPTY.OUT"), t_textwin::textMode, QString());
  ASSERT_TRUE(empty->textEdit());
  EXPECT_TRUE(empty->textEdit()->toPlainText().isEmpty());
  EXPECT_TRUE(empty->textEdit()->isReadOnly());
  empty->slotClose();
}

// In help mode only the base name of the input file counts: the page is HLP/FAKEPGM.HLP under the
// root. The keyword " COUNT " is trimmed to the fragment COUNT.
TEST_F(DialogTest, HelpViewerShowsHelpPagesAndLinkedTextFiles) {
  auto* help = new t_textwin(nullptr, false, QStringLiteral("/some/where/FAKEPGM.INP"), t_textwin::helpMode,
                             QStringLiteral(" COUNT "));
  ASSERT_TRUE(help->browser());
  EXPECT_EQ(help->windowTitle(), path(QStringLiteral("HLP/FAKEPGM.HLP")));
  EXPECT_TRUE(help->browser()->toPlainText().contains(QLatin1String("FAKEPGM: test program of the menu")));
  EXPECT_EQ(help->browser()->source().fragment(), QStringLiteral("COUNT"));
  help->slotClose();

  // A bare name without a folder or extension also resolves to its page in HLP.
  auto* primary = new t_textwin(nullptr, false, QStringLiteral("PRIMARY"), t_textwin::helpMode, QString());
  ASSERT_TRUE(primary->browser());
  EXPECT_EQ(primary->windowTitle(), path(QStringLiteral("HLP/PRIMARY.HLP")));
  // A link to a text file written with the named reference TL: shown through a scratch page.
  t_myhtml* html = primary->browser();
  html->setSource(html->source().resolved(QUrl(QStringLiteral("${TL}/GEN/SAMPLE.DAT"))));
  EXPECT_TRUE(html->toPlainText().contains(QLatin1String("Sample data file for the file fields")));
  // The scratch page is named after the file's base name with .htm in SCR and wraps the file's
  // text in pre tags.
  EXPECT_EQ(QString::fromLatin1(readBytes(path(QStringLiteral("SCR/SAMPLE.htm")))),
            QStringLiteral("<pre>\nSample data file for the file fields of FAKEPGM.INP.\n</pre>\n"));
  // The caption names the file shown after each link (not the scratch page).
  EXPECT_EQ(primary->windowTitle(), path(QStringLiteral("GEN/SAMPLE.DAT")));
  // A link to another help page, and one to a missing file (the page stays).
  html->setSource(QUrl::fromLocalFile(path(QStringLiteral("HLP/SETDATE.HLP"))));
  EXPECT_TRUE(html->toPlainText().contains(QLatin1String("Date selection dialog")));
  EXPECT_EQ(primary->windowTitle(), path(QStringLiteral("HLP/SETDATE.HLP")));
  // A link to a missing file reports it, and the page and caption stay on the previous page.
  html->setSource(QUrl::fromLocalFile(path(QStringLiteral("HLP/NONE.HLP"))));
  EXPECT_EQ(ui.messages.last(), QStringLiteral("Referenced File does not exist: ") + path(QStringLiteral("HLP/NONE.HLP")));
  EXPECT_TRUE(html->toPlainText().contains(QLatin1String("Date selection dialog")));
  EXPECT_EQ(primary->windowTitle(), path(QStringLiteral("HLP/SETDATE.HLP")));
  primary->slotClose();
}

namespace {

// A folder FOLDER (bytes) below the temporary root holding the files A.DAT and B.DAT and the
// subfolder SUB; returns its path as the menu holds it.
QString folderWithFiles(const QString& root, const QByteArray& folder) {
  // Built from bytes, so the folder's bytes reach the file system unchanged. QFile::encodeName and
  // decodeName convert between QString and the local 8-bit file-name encoding.
  const QByteArray dir = QFile::encodeName(root) + '/' + folder;
  QDir().mkpath(QFile::decodeName(dir + "/SUB"));
  for (const char* name : {"/A.DAT", "/B.DAT"}) {
    QFile f(QFile::decodeName(dir + name));
    // Each file holds the five bytes "data\n".
    if (f.open(QIODevice::WriteOnly)) f.write("data\n");
  }
  return QFile::decodeName(dir);
}

// Processes events until the dialog's file list shows ROWS entries (at most 5 s).
bool waitForRows(QFileDialog* d, int rows) {
  // Looks for the dialog's view by its object name "listView". If there is no such view the loop
  // simply runs for the full five seconds and returns false.
  auto* view = d->findChild<QAbstractItemView*>(QStringLiteral("listView"));
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < 5000) {
    // Row count under the view's root index, meaning the entries of the shown folder. For example,
    // A.DAT, B.DAT and SUB give 3.
    if (view && view->model() && view->model()->rowCount(view->rootIndex()) == rows) return true;
    pump(20);
  }
  return false;
}

}  // namespace

// "Select All" in a folder with a subfolder selects the files only, so that OK takes them
// instead of opening the subfolder.
// The help pages of the example root: no page shows an accelerator mark ("&Run Program") as
// text, and the main page links the help page of every program, each of which opens.
TEST_F(DialogTest, ShippedHelpPagesShowNoAcceleratorMarksAndTheMainPageLinksEveryProgram) {
  const QStringList pages = QDir(path(QStringLiteral("HLP"))).entryList({"*.HLP"}, QDir::Files, QDir::Name);
  ASSERT_TRUE(pages.contains(QStringLiteral("PRIMARY.HLP")));
  // Matches '&' followed by word characters, for example "&Run".
  static const QRegularExpression mark(QStringLiteral("&\\w+"));
  for (const QString& page : pages) {
    SCOPED_TRACE(page.toStdString());
    auto* viewer = new t_textwin(nullptr, false, page, t_textwin::helpMode, QString());
    ASSERT_TRUE(viewer->browser());
    const QString text = viewer->browser()->toPlainText();
    EXPECT_FALSE(text.isEmpty());
    // On failure the message shows the first such match.
    EXPECT_FALSE(text.contains(mark)) << mark.match(text).captured().toStdString();
    viewer->slotClose();
  }

  auto* primary = new t_textwin(nullptr, false, QStringLiteral("PRIMARY"), t_textwin::helpMode, QString());
  ASSERT_TRUE(primary->browser());
  t_myhtml* html = primary->browser();
  const QUrl home = html->source();
  // A link may arrive in several fragments of the same anchor; appending joins their text under
  // one target.
  QMap<QString, QString> links;  // link target -> link text
  for (QTextBlock b = html->document()->begin(); b.isValid(); b = b.next())
    for (auto it = b.begin(); !it.atEnd(); ++it)
      if (it.fragment().charFormat().isAnchor())
        links[it.fragment().charFormat().anchorHref()] += it.fragment().text();
  // For each program the main page must link NAME.HLP, with link text and target page both
  // starting with "NAME: ".
  for (const QString program : {"LOWDYN", "FITKEP", "NBODIX", "DIFFEQ"}) {
    SCOPED_TRACE(program.toStdString());
    const QString target = program + QStringLiteral(".HLP");
    ASSERT_TRUE(links.contains(target)) << QStringList(links.keys()).join(' ').toStdString();
    EXPECT_TRUE(links[target].startsWith(program + QStringLiteral(": ")));
    // Resolved against the main page's URL, because after the first link the browser's source has
    // moved.
    html->setSource(home.resolved(QUrl(target)));
    EXPECT_TRUE(html->toPlainText().startsWith(program + QStringLiteral(": "))) << html->toPlainText().left(60).toStdString();
  }
  // No message at all means every page and link opened.
  EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join("|").toStdString();
  primary->slotClose();
}

// SELECT holds A.DAT, B.DAT and SUB, so the list shows three rows. Select-all must pick only the
// two files, and accepting must not enter SUB.
TEST_F(DialogTest, SelectAllTakesTheFilesNotTheFolders) {
  const QString dir = folderWithFiles(root, "SELECT");
  t_myfildlg d(nullptr, nullptr, false, true);
  d.setDirectory(dir);
  d.show();
  ASSERT_TRUE(waitForRows(&d, 3));
  d.selectAllButton()->click();
  EXPECT_EQ(d.selectedFiles(), QStringList({dir + "/A.DAT", dir + "/B.DAT"}));
  static_cast<QDialog&>(d).accept();
  EXPECT_EQ(d.result(), QDialog::Accepted);
  // The unchanged folder shows that accept took the files instead of opening the subfolder.
  EXPECT_EQ(d.directory().absolutePath(), dir);
  EXPECT_EQ(d.selectedFiles(), QStringList({dir + "/A.DAT", dir + "/B.DAT"}));
}

// "Browse" on a typed name opens the viewer whether or not the file exists; the viewer
// reports a missing file.
TEST_F(DialogTest, BrowseOnATypedMissingNameReportsIt) {
  t_myfildlg d(nullptr, nullptr, false, false);
  d.setDirectory(path(QStringLiteral("GEN")));
  d.show();
  auto* name = d.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  ASSERT_TRUE(name);
  name->setText(QStringLiteral("NONE.DAT"));
  ui.clear();
  // The viewer's message names the typed file inside the dialog's folder.
  d.browseButton()->click();
  EXPECT_EQ(ui.messages, QStringList({"File does not exist: " + path(QStringLiteral("GEN/NONE.DAT"))}));
  // Nothing typed and nothing selected: nothing happens.
  name->clear();
  ui.clear();
  d.browseButton()->click();
  // With an empty name and no selection, Browse produces no message at all.
  EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join("|").toStdString();
}

// Files chosen in the dialog from a folder whose name holds "ü" as UTF-8 bytes: the input
// file holds the bytes of their paths, and a Latin-1 comment of the file stays as it was.
TEST_F(DialogTest, ChosenFilesAreWrittenAsTheBytesOfTheirNames) {
  const QByteArray folder("w\xc3\xbcr");
  const QString dir = folderWithFiles(root, folder);
  t_selwin* sel = showSelwin("", "widget = selwin; path = PTH_ANY; maxfiles = 5",
                             QString::fromLatin1("! Kommentar \xe4\xf6\xfc\n") + block("OTHER", {"x"}));
  ASSERT_TRUE(sel);
  whenShown<t_myfildlg>([&](t_myfildlg* d) {
    d->setDirectory(dir);
    // The wait's result is not asserted; a missing row shows up later through the size check.
    waitForRows(d, 3);
    d->selectAllButton()->click();
    static_cast<QDialog*>(d)->accept();
  });
  sel->button()->click();
  const QByteArray bytes = QFile::encodeName(dir);
  // Select-all must yield just the two files, leaving SUB out.
  ASSERT_EQ(key()->values().size(), 2);
  // The panel is cleared before writing, as in the case test above.
  canvas->clearPanel();
  ASSERT_TRUE(file->write(path(QStringLiteral("INP/T2.INP"))));
  const QByteArray written = readBytes(path(QStringLiteral("INP/T2.INP")));
  // Below the root the path is written with the named reference TL in front.
  EXPECT_TRUE(bytes.startsWith(QFile::encodeName(root)));
  // The folder appears in the written file as its raw bytes, behind the ${TL}/ reference.
  EXPECT_TRUE(written.contains("${TL}/" + folder + "/A.DAT\"")) << written.toStdString();
  EXPECT_TRUE(written.contains("${TL}/" + folder + "/B.DAT\""));
  // The Latin-1 comment is written back byte for byte.
  EXPECT_TRUE(written.contains("! Kommentar \xe4\xf6\xfc\n"));
}
