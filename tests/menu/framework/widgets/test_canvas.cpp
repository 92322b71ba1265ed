// The panel canvas and its fields as a user sees and uses them.
#include "../widgetfixture.h"
#include "model/inpfile.h"
#include "model/panel.h"
#include "widgets/canvas.h"
#include "widgets/field.h"
#include "widgets/fieldwidgets.h"
#include "widgets/selwin.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace tltest;

namespace {

// A panel line: '#', TEXT padded to 60 columns, '#', then the field names.
QString pline(const QString& text, const QString& keys = QString()) {
  QString s = QStringLiteral("# ") + text;
  s = s.leftJustified(61, QLatin1Char(' ')) + QLatin1Char('#');
  return keys.isEmpty() ? s : s + QLatin1Char(' ') + keys;
}

QString panel(const QStringList& body, const QString& condition = QStringLiteral("NO_CONDITION")) {
  QString s = QStringLiteral("\n\n# BEGIN_PANEL ") + condition + QLatin1Char(' ');
  s = s.leftJustified(64, QLatin1Char('#')) + QLatin1Char('\n');
  for (const QString& l : body) s += l + QLatin1Char('\n');
  return s + QStringLiteral("# END_PANEL ").leftJustified(62, QLatin1Char('#')) + QLatin1Char('\n');
}

class CanvasTest : public WidgetTest {
protected:
  std::unique_ptr<t_inpfile> file;
  std::unique_ptr<t_canvas> canvas;

  // Writes INP/T.INP, reads it and shows its first panel.
  void show(const QString& text) {
    put(QStringLiteral("INP/T.INP"), text);
    canvas.reset();  // its fields refer to the keywords of the file shown before
    file.reset(new t_inpfile(path(QStringLiteral("INP/T.INP")), 1));
    ASSERT_TRUE(file->name().size() > 0);
    canvas.reset(new t_canvas);
    canvas->resize(800, 600);
    canvas->show();
    ASSERT_TRUE(file->firstPanel());
    canvas->showPanel(file.get());
  }
  void TearDown() override {
    canvas.reset();
    file.reset();
    WidgetTest::TearDown();
  }
  t_field* field(const QString& name) const {
    for (t_field* f : canvas->fields())
      if (f->keyword()->name() == name) return f;
    return nullptr;
  }
  QWidget* widget(const QString& name) const {
    t_field* f = field(name);
    return f && !f->widgets().isEmpty() ? f->widgets().first() : nullptr;
  }
  QString written() const { return QString::fromLatin1(readBytes(path(QStringLiteral("INP/OUT.INP")))); }
};

}  // namespace

TEST_F(CanvasTest, TextAndFieldsLieOnTheCharacterGridOfTheFont) {
  show(block("NAME", {"abc"}, "  ## widget = lineedit; path = PTH_GEN; ext = EXT_DAT\n") +
       block("COUNT", {"7"}, "  ## widget = spinbox; range = 0 100 1\n") +
       panel({pline("TITLE LINE"), pline("Name  > %%%%%%%% <", "NAME"), pline("Count > %% <", "COUNT")}));
  const QFontMetrics fm(canvas->font());
  const int h = fm.height();
  const int c = fm.horizontalAdvance(QLatin1Char('W'));
  const int r = static_cast<int>(1.6 * h);
  EXPECT_EQ(canvas->font().family(), menuFont(t_menuconf::largeFont).family());
  EXPECT_EQ(canvas->font().pointSize(), menuFont(t_menuconf::largeFont).pointSize());
  EXPECT_EQ(canvas->rowHeight(), r);
  // Five lines: head, three body lines, end; the text lines are labels 1 to 3.
  EXPECT_EQ(canvas->contentsHeight(), 5 * r);
  EXPECT_EQ(canvas->contentsWidth(), file->currentPanel()->width() * c);
  ASSERT_GE(canvas->labels().size(), 3);
  QLabel* title = canvas->labels()[0];
  EXPECT_EQ(title->text().trimmed(), QStringLiteral("TITLE LINE"));
  EXPECT_TRUE(title->font().bold());
  EXPECT_EQ(title->pos(), QPoint(0, r));
  QLabel* second = canvas->labels()[1];
  EXPECT_FALSE(second->font().bold());
  EXPECT_EQ(second->pos(), QPoint(0, 2 * r));
  // '#', '>' and '<' show as blanks; the names after the last '#' do not show.
  EXPECT_EQ(second->text(), QStringLiteral("  Name    %%%%%%%%  ").leftJustified(61, QLatin1Char(' ')));
  EXPECT_FALSE(second->text().contains(QLatin1String("NAME")));

  // The line edit covers the run between '>' and '<'.
  t_keyword* name = file->findKeyword(QStringLiteral("NAME"));
  const int a = name->startColumn();
  const int b = name->endColumn();
  EXPECT_EQ(a, QStringLiteral("# Name  ").length());
  QWidget* edit = widget(QStringLiteral("NAME"));
  ASSERT_TRUE(edit);
  EXPECT_EQ(edit->geometry(), QRect((a + 2) * c - 2, 2 * r - 2, (b - a - 2) * c, h + 4));
  EXPECT_EQ(edit->objectName(), QStringLiteral("NAME"));
  // Its extension label stands right of the '<'.
  QLabel* ext = canvas->labels().last();
  EXPECT_EQ(ext->text(), QStringLiteral("DAT"));
  EXPECT_EQ(ext->pos(), QPoint((b + 1) * c, 2 * r));
  // Spin boxes are two characters wider, and at least wide enough for their largest value.
  t_keyword* count = file->findKeyword(QStringLiteral("COUNT"));
  EXPECT_EQ(widget(QStringLiteral("COUNT"))->width(),
            qMax((count->endColumn() - count->startColumn() - 2) * c + 2 * c,
                 widget(QStringLiteral("COUNT"))->minimumSizeHint().width()));
}

// A spin box shows every legal value whole beside its arrows, also the largest one in a run of
// the panel that is short for it.
TEST_F(CanvasTest, SpinBoxShowsItsLargestValueWhole) {
  struct Case {
    const char* range;
    const char* run;
  };
  const Case cases[] = {{"0 9 1", "> % <"},       {"0 100 1", "> % <"},     {"0 999 1", "> %%% <"},
                        {"-999 999 1", "> %% <"}, {"0 10000 1", "> %%% <"}, {"1 1000 10", "> %%%%%%%% <"}};
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.range) + " in " + k.run);
    show(block("COUNT", {"0"}, QStringLiteral("  ## widget = spinbox; range = %1\n").arg(k.range)) +
         panel({pline("T"), pline(k.run, "COUNT")}));
    auto* spin = dynamic_cast<t_myspinbox*>(widget(QStringLiteral("COUNT")));
    ASSERT_TRUE(spin);
    const QFontMetrics fm(spin->editor()->font());
    for (const int value : {spin->minimum(), spin->maximum()}) {
      spin->setValue(value);
      const QString text = spin->editor()->text();
      // The editor's text area: its width less the margins of its frame and text.
      const int room = spin->editor()->contentsRect().width() - spin->editor()->textMargins().left() -
                       spin->editor()->textMargins().right() - 4;
      EXPECT_GE(room, fm.horizontalAdvance(text)) << text.toStdString();
    }
  }
}

TEST_F(CanvasTest, RadioGroupsAreExclusiveOnlyWithinTheirGroupAndSwitchTheirRadiokeys) {
  show(block("A1", {"1"}, "  ## widget = radiobutton; group = A; radiokeys = X\n") +
       block("A2", {"0"}, "  ## widget = radiobutton; group = A; radiokeys = Y X\n") +
       block("B1", {"1"}, "  ## widget = radiobutton; group = B\n") +
       block("X", {"x"}, "  ## widget = lineedit\n") + block("Y", {"y"}, "  ## widget = lineedit\n") +
       panel({pline("T"), pline("> % < A1 > % < A2 > % < B1", "A1 A2 B1"), pline("> %%%% < > %%%% <", "X Y")}));
  auto* a1 = qobject_cast<QRadioButton*>(widget(QStringLiteral("A1")));
  auto* a2 = qobject_cast<QRadioButton*>(widget(QStringLiteral("A2")));
  auto* b1 = qobject_cast<QRadioButton*>(widget(QStringLiteral("B1")));
  ASSERT_TRUE(a1 && a2 && b1);
  EXPECT_EQ(canvas->buttonGroup(QStringLiteral("A"))->buttons().size(), 2);
  EXPECT_TRUE(a1->isChecked());
  EXPECT_TRUE(b1->isChecked());
  // A1 on: X named by A1 (on) and by A2 (off) ends disabled; Y (A2 off) disabled.
  EXPECT_FALSE(widget(QStringLiteral("X"))->isEnabled());
  EXPECT_FALSE(widget(QStringLiteral("Y"))->isEnabled());

  QTest::mouseClick(a2, Qt::LeftButton);
  EXPECT_TRUE(a2->isChecked());
  EXPECT_FALSE(a1->isChecked());
  EXPECT_TRUE(b1->isChecked());  // another group keeps its choice
  EXPECT_TRUE(widget(QStringLiteral("Y"))->isEnabled());
  EXPECT_FALSE(widget(QStringLiteral("X"))->isEnabled());  // named by the unselected A1 too
  canvas->updateKeywords();
  EXPECT_EQ(file->findKeyword(QStringLiteral("A1"))->displayValue(), QStringLiteral("0"));
  EXPECT_EQ(file->findKeyword(QStringLiteral("A2"))->displayValue(), QStringLiteral("1"));
}

TEST_F(CanvasTest, ActiveifEnablesFieldsWhenTheConditionHoldsAndDisabledFieldsAreNotChecked) {
  show(block("USE", {"0"}, "  ## widget = checkbox\n") +
       block("VAL", {"bad"}, "  ## widget = lineedit; check_type = integer; activeif = USE = 1\n") +
       panel({pline("T"), pline("> % < use > %%%% <", "USE VAL")}));
  QWidget* val = widget(QStringLiteral("VAL"));
  EXPECT_FALSE(val->isEnabled());
  EXPECT_EQ(canvas->checkPanel(1), 3);
  EXPECT_TRUE(ui.checkTexts.isEmpty());

  QTest::mouseClick(widget(QStringLiteral("USE")), Qt::LeftButton);
  EXPECT_TRUE(val->isEnabled());
  ui.checkAnswers << 4;
  EXPECT_EQ(canvas->checkPanel(1), 4);
  ASSERT_EQ(ui.checkTexts.size(), 1);
  EXPECT_EQ(ui.checkTexts[0], QStringLiteral("\nKeyword: VAL\nField bad is not integer\n  use: an integer"));
  // File types 99 to 101 are not checked.
  EXPECT_EQ(canvas->checkPanel(100), 3);
  EXPECT_EQ(ui.checkTexts.size(), 1);
}

TEST_F(CanvasTest, FixedValuesAreShownReadOnlyAndWrittenBackWithTheirFrame) {
  show(block("VERSION", {"#1.0#"}, "  ## widget = lineedit\n") + panel({pline("T"), pline("> %%%%%% <", "VERSION")}));
  auto* edit = qobject_cast<t_mylineedit*>(widget(QStringLiteral("VERSION")));
  ASSERT_TRUE(edit);
  EXPECT_EQ(edit->QLineEdit::text(), QStringLiteral("1.0"));
  EXPECT_TRUE(edit->isReadOnly());
  EXPECT_FALSE(edit->isEnabled());
  EXPECT_EQ(edit->text(), QStringLiteral("#1.0#"));
  field(QStringLiteral("VERSION"))->setEnabled(true);
  EXPECT_FALSE(edit->isEnabled());
  canvas->updateKeywords();
  ASSERT_TRUE(file->write(path(QStringLiteral("INP/OUT.INP"))));
  EXPECT_TRUE(written().contains(QStringLiteral("VERSION 1  \"#1.0#\"")));

  t_mylineedit plain(nullptr, QStringLiteral("P"));
  plain.setText(QStringLiteral("#"));
  EXPECT_FALSE(plain.fixed());
  EXPECT_EQ(plain.text(), QStringLiteral("#"));
}

TEST_F(CanvasTest, UnilineRowsAreDeletedAndRepeatedTwoFontHeightsApart) {
  show(block("TAB", {"A\" \"1", "B\" \"2", "C\" \"3"},
             "  ## widget = uniline\n") +
       block("FIX", {"ab\" \"cd"}, "  ## widget = uniline\n") +
       panel({pline("T"), pline("> %%%% %%%% <", "TAB"), pline(""), pline(""), pline(""), pline(""),
              pline("> %%%%% &&&&& <", "FIX")}));
  t_field* tab = field(QStringLiteral("TAB"));
  ASSERT_TRUE(tab);
  ASSERT_EQ(tab->rows().size(), 3);
  const int h = canvas->fontHeight();
  const int c = canvas->charWidth();
  const int y0 = tab->y();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(tab->rows()[i]->rowY(), y0 + 2 * i * h);
  t_uniline* first = tab->rows()[0];
  ASSERT_EQ(first->edits().size(), 2);
  EXPECT_EQ(first->edits()[0]->geometry(), QRect(tab->x(), y0, 4 * c + 4, h + 2));
  EXPECT_EQ(first->edits()[1]->x(), tab->x() + 5 * c);
  EXPECT_EQ(first->edits()[0]->objectName(), QStringLiteral("TAB"));
  ASSERT_TRUE(first->deleteButton() && first->repeatButton());
  const int right = first->edits()[1]->x() + first->edits()[1]->width();
  EXPECT_EQ(first->deleteButton()->geometry(), QRect(right + 3, y0 + 1, h, h));
  EXPECT_EQ(first->repeatButton()->pos(), QPoint(right + h + 6, y0 + 1));
  EXPECT_EQ(first->text(), QStringLiteral("\"A\" \"1\""));

  // Repeat row 2: the copy is third, rows 3 and 4 lie two font heights lower than before.
  QTest::mouseClick(tab->rows()[1]->repeatButton(), Qt::LeftButton);
  ASSERT_EQ(tab->rows().size(), 4);
  EXPECT_EQ(tab->rows()[2]->text(), QStringLiteral("\"B\" \"2\""));
  EXPECT_EQ(tab->rows()[2]->rowY(), y0 + 4 * h);
  EXPECT_EQ(tab->rows()[3]->rowY(), y0 + 6 * h);
  EXPECT_EQ(tab->rows()[3]->text(), QStringLiteral("\"C\" \"3\""));
  // Delete row 1: the others move up.
  QTest::mouseClick(tab->rows()[0]->deleteButton(), Qt::LeftButton);
  pump(0);
  ASSERT_EQ(tab->rows().size(), 3);
  EXPECT_EQ(tab->rows()[0]->rowY(), y0);
  QTest::keyClicks(tab->rows()[0]->edits()[0], QStringLiteral("X"));
  canvas->updateKeywords();
  EXPECT_EQ(file->findKeyword(QStringLiteral("TAB"))->displayValues(),
            QStringList({"\"BX\" \"2\"", "\"B\" \"2\"", "\"C\" \"3\""}));

  // A read-only column ('&') is disabled and the row has no buttons.
  t_field* fix = field(QStringLiteral("FIX"));
  ASSERT_EQ(fix->rows().size(), 1);
  EXPECT_FALSE(fix->rows()[0]->deleteButton());
  EXPECT_TRUE(fix->rows()[0]->edits()[0]->isEnabled());
  EXPECT_FALSE(fix->rows()[0]->edits()[1]->isEnabled());
  // The only row of a field is never deleted.
  while (tab->rows().size() > 1) {
    QTest::mouseClick(tab->rows().last()->deleteButton(), Qt::LeftButton);
    pump(0);
  }
  tab->rows()[0]->slotDelete();
  pump(0);
  EXPECT_EQ(tab->rows().size(), 1);
}

TEST_F(CanvasTest, ShortUnilineRowsGetBlanksWithOneWarning) {
  show(block("TAB", {"A"}, "  ## widget = uniline\n") + panel({pline("T"), pline("> %%%% %%%% <", "TAB")}));
  EXPECT_EQ(ui.messages, QStringList({"Not enough Values in uniline widget - using blanks"}));
  EXPECT_EQ(field(QStringLiteral("TAB"))->rows()[0]->text(), QStringLiteral("\"A\" \"\""));
}

TEST_F(CanvasTest, SpinBoxCorrectsTypedValuesOutsideItsRangeWithAWarning) {
  show(block("COUNT", {"7"}, "  ## widget = spinbox; range = 0 100 1\n") +
       block("OTHER", {"x"}, "  ## widget = lineedit\n") +
       panel({pline("T"), pline("> %%% <", "COUNT"), pline("> %%% <", "OTHER")}));
  auto* spin = dynamic_cast<t_myspinbox*>(widget(QStringLiteral("COUNT")));
  ASSERT_TRUE(spin);
  spin->setFocus();
  spin->editor()->selectAll();
  QTest::keyClicks(spin, QStringLiteral("500"));
  EXPECT_EQ(spin->editor()->text(), QStringLiteral("500"));  // the typed text stands until taken over
  QTest::keyClick(spin, Qt::Key_Return);
  EXPECT_EQ(spin->value(), 100);
  EXPECT_EQ(spin->text(), QStringLiteral("100"));
  EXPECT_EQ(ui.messages, QStringList({"Field COUNT:\nUser Input Changed to 100\n"}));
  canvas->updateKeywords();
  EXPECT_EQ(file->findKeyword(QStringLiteral("COUNT"))->displayValue(), QStringLiteral("100"));
  // In range: no warning.
  ui.clear();
  spin->editor()->selectAll();
  QTest::keyClicks(spin, QStringLiteral("42"));
  QTest::keyClick(spin, Qt::Key_Return);
  EXPECT_EQ(spin->value(), 42);
  EXPECT_TRUE(ui.messages.isEmpty());
  // Copying back takes over typed text as well.
  spin->editor()->selectAll();
  QTest::keyClicks(spin, QStringLiteral("-5"));
  canvas->updateKeywords();
  EXPECT_EQ(file->findKeyword(QStringLiteral("COUNT"))->displayValue(), QStringLiteral("0"));
  EXPECT_EQ(ui.messages, QStringList({"Field COUNT:\nUser Input Changed to 0\n"}));
}

TEST_F(CanvasTest, ComboBoxShowsAValueOutsideItsCardsAsFirstItem) {
  show(block("C1", {"B"}, "  ## widget = combobox; editable = false; cards = A B C\n") +
       block("C2", {"  Z  "}, "  ## widget = combobox; cards = A B C\n") +
       panel({pline("T"), pline("> %%%% <", "C1"), pline("> %%%% <", "C2")}));
  auto* c1 = qobject_cast<QComboBox*>(widget(QStringLiteral("C1")));
  auto* c2 = qobject_cast<QComboBox*>(widget(QStringLiteral("C2")));
  EXPECT_EQ(c1->currentText(), QStringLiteral("B"));
  EXPECT_EQ(c1->count(), 3);
  EXPECT_FALSE(c1->isEditable());
  EXPECT_EQ(c2->itemText(0), QStringLiteral("Z"));
  EXPECT_EQ(c2->currentIndex(), 0);
  EXPECT_EQ(c2->count(), 4);
  c1->setCurrentIndex(2);
  emit c1->activated(2);
  canvas->updateKeywords();
  EXPECT_EQ(file->findKeyword(QStringLiteral("C1"))->displayValue(), QStringLiteral("C"));
}

TEST_F(CanvasTest, CheckPanelListsEveryComplaintAndTruncatesLongLists) {
  QString blocks;
  QStringList lines({pline("T")});
  for (int i = 1; i <= 6; ++i) {
    blocks += block(QStringLiteral("V%1").arg(i), {"x"}, "  ## widget = lineedit; check_type = real\n");
    lines << pline("> %%%% <", QStringLiteral("V%1").arg(i));
  }
  show(blocks + panel(lines));
  ui.checkAnswers << 3;
  EXPECT_EQ(canvas->checkPanel(1), 3);
  ASSERT_EQ(ui.checkTexts.size(), 1);
  // Eighteen lines (a heading, a complaint and what fits per field), cut before the tenth line
  // break. A field without a label on its line is named by its keyword.
  EXPECT_EQ(ui.checkTexts[0], QStringLiteral("\nKeyword: V1\nField x is not real\n  V1: a real number"
                                             "\nKeyword: V2\nField x is not real\n  V2: a real number"
                                             "\nKeyword: V3\nField x is not real\n  V3: a real number"
                                             "\n... \n(List of messages truncated)"));
}

// The example root's LOWDYN input file: a gravity-field file whose path, as the program reads
// it, no longer fits the keyword's line of 255 characters ("POTCOE 1  \"...\"" leaves 243) is
// refused by the panel check, although its name alone fits.
TEST_F(CanvasTest, AFileValueLongerThanItsLineWithItsDirectoryIsRefused) {
  const QString name = QStringLiteral("EGM2008_20_") + QString(225, QLatin1Char('X')) + QStringLiteral(".POT");
  ASSERT_EQ(name.length(), 240);
  put(QStringLiteral("GEN/") + name, QStringLiteral("x"));
  file.reset(new t_inpfile(path(QStringLiteral("INP/LOWDYN.INP")), 1));
  t_keyword* potcoe = file->findKeyword(QStringLiteral("POTCOE"));
  ASSERT_TRUE(potcoe);
  ASSERT_GT(potcoe->panelNumber(), 0);
  canvas.reset(new t_canvas);
  canvas->resize(800, 600);
  canvas->show();
  ASSERT_TRUE(file->findPanel(file->panels().at(potcoe->panelNumber() - 1)));
  canvas->showPanel(file.get());
  EXPECT_EQ(canvas->checkPanel(1), 3);
  EXPECT_TRUE(ui.checkTexts.isEmpty()) << ui.checkTexts.join('|').toStdString();

  auto* edit = qobject_cast<QLineEdit*>(widget(QStringLiteral("POTCOE")));
  ASSERT_TRUE(edit);
  edit->setText(name);
  ui.checkAnswers << 4;
  EXPECT_EQ(canvas->checkPanel(1), 4);
  ASSERT_EQ(ui.checkTexts.size(), 1);
  EXPECT_TRUE(ui.checkTexts[0].contains(QStringLiteral("\nInput value too long: ${TL}/GEN/") + name))
      << ui.checkTexts[0].toStdString();
}

TEST_F(CanvasTest, UnknownWidgetsAndMissingKeywordsAreReportedAndLeftOut) {
  show(block("ODD", {"x"}, "  ## widget = slider\n") + block("OK", {"y"}, "  ## widget = lineedit\n") +
       panel({pline("T"), pline("> %%%% < > %%%% < > %%%% <", "ODD OK GONE")}));
  EXPECT_EQ(ui.messages, QStringList({"Keyword ODD:\nempty or unknown widget type slider",
                                      "Keys not found in current panel:\n GONE"}));
  EXPECT_EQ(canvas->fields().size(), 1);
  EXPECT_TRUE(widget(QStringLiteral("OK")));
}

TEST_F(CanvasTest, ProgressTextIsPaintedCentredWhileNoPanelIsShown) {
  show(block("OK", {"y"}, "  ## widget = lineedit\n") + panel({pline("T"), pline("> %%%% <", "OK")}));
  canvas->showText(QStringLiteral("ignored while a panel is shown"));
  EXPECT_TRUE(canvas->progressText().isEmpty());
  canvas->clearPanel();
  EXPECT_EQ(canvas->contentsHeight(), 0);
  EXPECT_TRUE(canvas->fields().isEmpty());
  EXPECT_TRUE(canvas->contents()->findChildren<QWidget*>().isEmpty());
  canvas->showText(QStringLiteral("Running /x/PGM/FAKEPGM ..."));
  EXPECT_EQ(canvas->progressText(), QStringLiteral("Running /x/PGM/FAKEPGM ..."));
  // The text is on the screen at once: the viewport shows dark pixels near its centre row.
  const QImage shot = canvas->viewport()->grab().toImage();
  const int y = canvas->viewport()->height() / 2 - canvas->fontHeight() / 3;
  int dark = 0;
  for (int x = 0; x < shot.width(); ++x) dark += qGray(shot.pixel(x, y)) < 100;
  EXPECT_GT(dark, 0);
  // The next clear removes it.
  canvas->clearPanel();
  EXPECT_TRUE(canvas->progressText().isEmpty());
}

// A progress text wider than the next panel (a long program path) leaves nothing of itself
// beside that panel: where the text was, the window shows after the text and the panel what
// it shows of the panel alone. The part of the viewport that no panel covers is painted again
// when the text goes; the window's pixels are those that reach the screen (the backing store).
TEST_F(CanvasTest, AProgressTextLeavesNothingBesideTheNextPanel) {
  show(block("OK", {"y"}, "  ## widget = lineedit\n") + panel({pline("T"), pline("> %%%% <", "OK")}));
  const QString text = QStringLiteral("/a/folder/with/a/rather/long/name/for/the/built/programs/DIFFEQ ended "
                                      "with exit status 0, wider than the panel and the window");
  ASSERT_GT(QFontMetrics(canvas->font()).horizontalAdvance(text), canvas->viewport()->width());
  ASSERT_LT(canvas->contentsWidth(), canvas->viewport()->width());
  auto shot = [&] {
    pump(50);
    return QGuiApplication::primaryScreen()->grabWindow(canvas->winId()).toImage();
  };
  const QImage panelAlone = shot();
  ASSERT_FALSE(panelAlone.isNull());
  canvas->clearPanel();
  canvas->showText(text);
  const QImage withText = shot();
  ASSERT_TRUE(withText != panelAlone);  // the text is shown
  ASSERT_TRUE(file->firstPanel());
  canvas->showPanel(file.get());
  const QImage after = shot();
  ASSERT_EQ(after.size(), panelAlone.size());
  // The band of rows that the text crossed (the field above it may have taken the focus).
  const QPoint centre = canvas->viewport()->mapTo(canvas.get(), canvas->viewport()->rect().center());
  int differing = 0, changedByText = 0;
  for (int y = centre.y() - 2 * canvas->fontHeight(); y < centre.y() + canvas->fontHeight(); ++y)
    for (int x = 0; x < after.width(); ++x) {
      differing += after.pixel(x, y) != panelAlone.pixel(x, y);
      changedByText += withText.pixel(x, y) != panelAlone.pixel(x, y);
    }
  EXPECT_GT(changedByText, 100);
  EXPECT_EQ(differing, 0) << "pixels left of the text";
}

// Clearing a panel removes every one of its labels and fields: none stays behind to show
// through the next, narrower panel (a stray character at the end of a longer line).
TEST_F(CanvasTest, ClearingAPanelLeavesNoWidgetBehind) {
  show(block("A", {"1"}, "  ## widget = lineedit\n") + block("B", {"2"}, "  ## widget = lineedit\n") +
       panel({pline("TITLE"), pline("first line of text (with a closing parenthesis)"), pline("> %%%% <", "A"),
              pline("> %%%% <", "B"), pline("last")}));
  ASSERT_GT(canvas->contents()->findChildren<QWidget*>().size(), 4);
  canvas->clearPanel();
  EXPECT_TRUE(canvas->contents()->findChildren<QWidget*>().isEmpty());
}

TEST_F(CanvasTest, MenuFontsComeFromTheFontKeywordsWithTheirDefaults) {
  resetMenuFonts();
  menuConf().setValue(QStringLiteral("FONTSIZE_LARGE"), QStringLiteral("0"));
  menuConf().setValue(QStringLiteral("FONTTYPE_SMALL"), QStringLiteral("DejaVu Sans"));
  menuConf().setValue(QStringLiteral("FONTBOLD_SMALL"), QStringLiteral("1"));
  menuConf().setValue(QStringLiteral("FONTTYPE_BASE"), QString());
  readMenuFonts();
  EXPECT_EQ(menuFont(t_menuconf::largeFont).pointSize(), 14);
  EXPECT_EQ(menuFont(t_menuconf::baseFont).family(), QStringLiteral("Helvetica"));
  EXPECT_EQ(menuFont(t_menuconf::baseFont).pointSize(), 10);
  const QFont small = menuFont(t_menuconf::smallFont);
  if (isProportional(QFont(QStringLiteral("DejaVu Sans"), 10))) {
    EXPECT_EQ(small.family(), QStringLiteral("Courier"));
    EXPECT_EQ(small.pointSize(), 12);
  }
  EXPECT_TRUE(small.bold());
  // Stored fonts write their six keywords.
  QFont f(QStringLiteral("DejaVu Sans Mono"), 9);
  f.setItalic(true);
  saveMenuFont(t_menuconf::largeFont, f);
  EXPECT_EQ(menuConf().value(QStringLiteral("FONTTYPE_LARGE")), QStringLiteral("DejaVu Sans Mono"));
  EXPECT_EQ(menuConf().value(QStringLiteral("FONTSIZE_LARGE")), QStringLiteral("9"));
  EXPECT_EQ(menuConf().value(QStringLiteral("FONTITALIC_LARGE")), QStringLiteral("1"));
  EXPECT_EQ(menuConf().value(QStringLiteral("FONTBOLD_LARGE")), QStringLiteral("0"));
  EXPECT_EQ(menuFont(t_menuconf::largeFont).pointSize(), 9);
}

TEST_F(CanvasTest, UnilineRowsFarOutsideTheVisiblePartAreHidden) {
  QStringList rows;
  for (int i = 0; i < 60; ++i) rows << QStringLiteral("R%1\" \"%2").arg(i).arg(i);
  show(block("TAB", rows, "  ## widget = uniline\n") + panel({pline("T"), pline("> %%%% %%%% <", "TAB")}));
  t_field* tab = field(QStringLiteral("TAB"));
  ASSERT_EQ(tab->rows().size(), 60);
  // The contents grew below the last row.
  EXPECT_GE(canvas->contentsHeight(), tab->rows().last()->rowY());
  EXPECT_TRUE(tab->rows().first()->edits().first()->isVisible());
  EXPECT_FALSE(tab->rows().last()->edits().first()->isVisible());
  canvas->slotScrollPageDown();
  EXPECT_EQ(canvas->contentsY(), canvas->visibleHeight() / 2);
  canvas->ensureVisible(0, tab->rows().last()->rowY(), 0, 0);
  pump(0);
  EXPECT_TRUE(tab->rows().last()->edits().first()->isVisible());
  EXPECT_FALSE(tab->rows().first()->edits().first()->isVisible());
}
