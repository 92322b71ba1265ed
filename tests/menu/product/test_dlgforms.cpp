// The plot dialog forms: captions, object names, texts, layouts without overlap or cut texts,
// connections and the warning of the forms' own slots.
#include "dlgforms.h"
#include "layoutcheck.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <memory>

namespace {

QStringList warnings;
void collect(QtMsgType type, const QMessageLogContext&, const QString& text) {
  if (type == QtWarningMsg) warnings.append(text);
}

struct Widget {
  const char* name;
  const char* kind;  // L label, E line edit, B push button, C combo box, R radio, X check box, F line, S spin, G group
  const char* text;
};

// The dialog laid out in FONT: no widget covers another and no text is cut; the dialog is at
// least as large as its starting size.
void checkLayout(QDialog* d, const QSize& start) {
  for (const QFont& font : {QApplication::font(), QFont("DejaVu Sans", 10), QFont("DejaVu Sans", 16)}) {
    SCOPED_TRACE(font.toString().toStdString());
    d->setFont(font);
    d->show();
    QApplication::processEvents();
    const QStringList overlaps = tltest::overlaps(d);
    EXPECT_TRUE(overlaps.isEmpty()) << overlaps.join("\n").toStdString();
    const QStringList cut = tltest::cutTexts(d);
    EXPECT_TRUE(cut.isEmpty()) << cut.join("\n").toStdString();
    EXPECT_GE(d->width(), start.width());
    EXPECT_GE(d->height(), start.height());
    d->hide();
  }
  d->setFont(QApplication::font());
}

void checkWidgets(QDialog* d, const std::vector<Widget>& table) {
  for (const Widget& w : table) {
    SCOPED_TRACE(w.name);
    QWidget* child = d->findChild<QWidget*>(QString::fromLatin1(w.name));
    ASSERT_NE(child, nullptr);
    const QString text = QString::fromLatin1(w.text);
    // The caption as shown: without the '&' before its Alt letter.
    const auto shown = [](QString t) { return t.remove(QLatin1Char('&')); };
    switch (w.kind[0]) {
      case 'L': EXPECT_EQ(qobject_cast<QLabel*>(child)->text(), text); break;
      case 'E': EXPECT_TRUE(qobject_cast<QLineEdit*>(child)->text().isEmpty()); break;
      case 'B': EXPECT_EQ(shown(qobject_cast<QPushButton*>(child)->text()), text); break;
      case 'C': EXPECT_FALSE(qobject_cast<QComboBox*>(child)->isEditable()); break;
      case 'R':
        ASSERT_NE(qobject_cast<QRadioButton*>(child), nullptr);
        EXPECT_EQ(shown(qobject_cast<QRadioButton*>(child)->text()), text);
        EXPECT_EQ(child->parentWidget()->objectName(), "ButtonGroup2");
        break;
      case 'X': EXPECT_EQ(shown(qobject_cast<QCheckBox*>(child)->text()), text); break;
      case 'F': {
        auto* f = qobject_cast<QFrame*>(child);
        EXPECT_EQ(f->frameShape(), QFrame::HLine);
        EXPECT_EQ(f->frameShadow(), QFrame::Sunken);
        break;
      }
      case 'S': {
        auto* s = qobject_cast<QSpinBox*>(child);
        EXPECT_EQ(s->minimum(), 1);
        EXPECT_EQ(s->maximum(), 10);
        EXPECT_EQ(s->value(), 1);
        break;
      }
      case 'G': EXPECT_TRUE(qobject_cast<QGroupBox*>(child)->title().isEmpty()); break;
    }
    EXPECT_TRUE(d->isAncestorOf(child));
  }
}

// The keyboard: Return plots (Plot is the one default button, a Select button never takes
// Return), every button, radio button and check box has an Alt letter no other has, and the
// first file name field has the focus.
void checkKeys(QDialog* d) {
  auto* plot = d->findChild<QPushButton*>("plotButton");
  ASSERT_NE(plot, nullptr);
  QSet<QChar> letters;
  for (QAbstractButton* b : d->findChildren<QAbstractButton*>()) {
    const int at = b->text().indexOf(QLatin1Char('&'));
    ASSERT_GE(at, 0) << b->objectName().toStdString() << " has no Alt letter";
    const QChar letter = b->text().at(at + 1).toLower();
    EXPECT_FALSE(letters.contains(letter)) << b->objectName().toStdString() << " shares Alt+" << letter.toLatin1();
    letters.insert(letter);
    if (auto* p = qobject_cast<QPushButton*>(b)) {
      EXPECT_EQ(p->isDefault(), p == plot) << p->objectName().toStdString();
      EXPECT_FALSE(p->autoDefault()) << p->objectName().toStdString();
    }
  }
  d->show();
  QApplication::setActiveWindow(d);
  QApplication::processEvents();
  QLineEdit* first = d->findChildren<QLineEdit*>().value(0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(QApplication::focusWidget(), first);
  QSignalSpy plotted(plot, &QPushButton::clicked);
  warnings.clear();
  auto old = qInstallMessageHandler(collect);
  QTest::keyClick(first, Qt::Key_Return);
  qInstallMessageHandler(old);
  EXPECT_EQ(plotted.count(), 1);
  d->hide();
}

// Clicking every button whose slot the form only declares gives the warning; Cancel rejects.
void checkSlots(QDialog* d, const QString& cls, const QStringList& buttonsAndSlots) {
  warnings.clear();
  auto old = qInstallMessageHandler(collect);
  for (int i = 0; i + 1 < buttonsAndSlots.size(); i += 2) {
    auto* b = d->findChild<QAbstractButton*>(buttonsAndSlots[i]);
    ASSERT_NE(b, nullptr) << buttonsAndSlots[i].toStdString();
    b->click();
    EXPECT_TRUE(warnings.contains(cls + "::" + buttonsAndSlots[i + 1] + "(): Not implemented yet!"))
        << buttonsAndSlots[i + 1].toStdString();
  }
  qInstallMessageHandler(old);
  QSignalSpy rejected(d, &QDialog::rejected);
  d->show();
  d->findChild<QPushButton*>("cancelButton")->click();
  EXPECT_EQ(rejected.count(), 1);
}

}  // namespace

TEST(DlgForms, Nbodix) {
  t_dlgNbodix d;
  EXPECT_EQ(d.objectName(), "t_dlgNbodix");
  EXPECT_EQ(d.windowTitle(), "Plot Orbital System Results");
  checkWidgets(&d, {{"labelFileSel", "L", "File Name"},
                    {"lineEdit", "E", ""},
                    {"selectButton", "B", "Select"},
                    {"labelElemSel", "L", "Select the Osculating Element"},
                    {"elementSel", "C", ""},
                    {"plotButton", "B", "Plot"},
                    {"cancelButton", "B", "Cancel"}});
  checkLayout(&d, QSize(436, 169));
  checkKeys(&d);
  checkSlots(&d, "t_dlgNbodix", {"plotButton", "slotPlotFile", "selectButton", "slotSelectFile"});
  t_dlgNbodix named(nullptr, "other", true);
  EXPECT_EQ(named.objectName(), "other");
  EXPECT_TRUE(named.isModal());
}

TEST(DlgForms, Spektro) {
  t_dlgSpek d;
  EXPECT_EQ(d.objectName(), "t_dlgSpek");
  EXPECT_EQ(d.windowTitle(), "SPEKTRO Analysis");
  checkWidgets(&d, {{"labelFileSel", "L", "File Name"},
                    {"lineEdit", "E", ""},
                    {"selectButton", "B", "Select"},
                    {"labelArgSel", "L", "Independent Argument"},
                    {"argumentSel", "C", ""},
                    {"TextLabel1", "L", "Time Series No."},
                    {"seriesSpinBox", "S", ""},
                    {"TextLabel1_2", "L", "frequency range"},
                    {"freqRangeLow", "E", ""},
                    {"freqRangeHigh", "E", ""},
                    {"TextLabel2", "L", "period range"},
                    {"perRangeLow", "E", ""},
                    {"perRangeHigh", "E", ""},
                    {"plotButton", "B", "Plot"},
                    {"cancelButton", "B", "Cancel"}});
  warnings.clear();
  auto old = qInstallMessageHandler(collect);
  d.argumentSel->addItem("Frequency");
  d.argumentSel->activated(0);
  qInstallMessageHandler(old);
  EXPECT_TRUE(warnings.contains("t_dlgSpek::slotEnableRanges(): Not implemented yet!"));
  checkLayout(&d, QSize(473, 313));
  checkKeys(&d);
  checkSlots(&d, "t_dlgSpek", {"plotButton", "slotPlotFile", "selectButton", "slotSelectFile"});
}

TEST(DlgForms, Fitkep) {
  t_dlgFitkep d;
  EXPECT_EQ(d.windowTitle(), "Plot FITKEP Results");
  checkWidgets(&d, {{"ButtonGroup2", "G", ""},
                    {"resRadioButton", "R", "Residual File"},
                    {"bValRadioButton", "R", "B-Values"},
                    {"resLineEdit", "E", ""},
                    {"resSelectButton", "B", "Select"},
                    {"resCheckBox", "X", "Plot Marked "},
                    {"Line1", "F", ""},
                    {"bValLineEdit", "E", ""},
                    {"bValSelectButton", "B", "Select"},
                    {"bValComboBox", "C", ""},
                    {"Line2", "F", ""},
                    {"plotButton", "B", "Plot"},
                    {"cancelButton", "B", "Cancel"}});
  EXPECT_TRUE(d.resRadioButton->isChecked());
  EXPECT_FALSE(d.resCheckBox->isChecked());
  checkLayout(&d, QSize(495, 340));
  checkKeys(&d);
  checkSlots(&d, "t_dlgFitkep",
             {"plotButton", "slotPlotFile", "resSelectButton", "slotSelectResFile", "bValSelectButton",
              "slotSelectBValFile", "bValRadioButton", "slotEnableFields"});
}

TEST(DlgForms, Lowdyn) {
  t_dlgLowdyn d;
  EXPECT_EQ(d.windowTitle(), "Plot LOWDYN Results");
  checkWidgets(&d, {{"ButtonGroup2", "G", ""},
                    {"resRadioButton", "R", "Residual File"},
                    {"eleRadioButton", "R", "Elements"},
                    {"resLineEdit", "E", ""},
                    {"resSelectButton", "B", "Select"},
                    {"Line1", "F", ""},
                    {"eleLineEdit", "E", ""},
                    {"eleSelectButton", "B", "Select"},
                    {"eleComboBox", "C", ""},
                    {"Line2", "F", ""},
                    {"plotButton", "B", "Plot"},
                    {"cancelButton", "B", "Cancel"}});
  EXPECT_TRUE(d.resRadioButton->isChecked());
  checkLayout(&d, QSize(551, 328));
  checkKeys(&d);
  checkSlots(&d, "t_dlgLowdyn",
             {"plotButton", "slotPlotFile", "resSelectButton", "slotSelectResFile", "eleSelectButton",
              "slotSelectEleFile", "eleRadioButton", "slotEnableFields"});
}

TEST(DlgForms, Stepra) {
  t_dlgStepra d;
  EXPECT_EQ(d.windowTitle(), "Plot STEPRA Results");
  checkWidgets(&d, {{"ButtonGroup2", "G", ""},
                    {"hillRadioButton", "R", "Hill Surface"},
                    {"eleRadioButton", "R", "Elements"},
                    {"hillLineEdit", "E", ""},
                    {"hillSelectButton", "B", "Select"},
                    {"Line1", "F", ""},
                    {"eleLineEdit", "E", ""},
                    {"eleSelectButton", "B", "Select"},
                    {"eleComboBox", "C", ""},
                    {"Line2", "F", ""},
                    {"plotButton", "B", "Plot"},
                    {"cancelButton", "B", "Cancel"}});
  EXPECT_TRUE(d.hillRadioButton->isChecked());
  checkLayout(&d, QSize(547, 328));
  checkKeys(&d);
  checkSlots(&d, "t_dlgStepra",
             {"plotButton", "slotPlotFile", "hillSelectButton", "slotSelectHillFile", "eleSelectButton",
              "slotSelectEleFile", "eleRadioButton", "slotEnableFields"});
}

TEST(DlgForms, Spinax) {
  t_dlgSpinax d;
  EXPECT_EQ(d.windowTitle(), "Plot SPINAX Results");
  checkWidgets(&d, {{"ButtonGroup2", "G", ""},
                    {"resRadioButton", "R", "Residual File"},
                    {"eleRadioButton", "R", "Elements"},
                    {"resLineEdit", "E", ""},
                    {"resSelectButton", "B", "Select"},
                    {"resComboBox", "C", ""},
                    {"Line1", "F", ""},
                    {"eleLineEdit", "E", ""},
                    {"eleSelectButton", "B", "Select"},
                    {"eleComboBox", "C", ""},
                    {"Line2", "F", ""},
                    {"plotButton", "B", "Plot"},
                    {"cancelButton", "B", "Cancel"}});
  checkLayout(&d, QSize(555, 366));
  checkKeys(&d);
  checkSlots(&d, "t_dlgSpinax",
             {"plotButton", "slotPlotFile", "resSelectButton", "slotSelectResFile", "eleSelectButton",
              "slotSelectEleFile", "eleRadioButton", "slotEnableFields"});
}

TEST(DlgForms, SlotsDeclaredInOrder) {
  // The meta objects declare the slots in the forms' order, so connections by name reach them.
  auto slotsOf = [](const QMetaObject& mo) {
    QStringList out;
    for (int i = mo.methodOffset(); i < mo.methodCount(); ++i)
      if (mo.method(i).methodType() == QMetaMethod::Slot) out.append(QString::fromLatin1(mo.method(i).methodSignature()));
    return out;
  };
  EXPECT_EQ(slotsOf(t_dlgNbodix::staticMetaObject), (QStringList{"slotPlotFile()", "slotSelectFile()"}));
  EXPECT_EQ(slotsOf(t_dlgSpek::staticMetaObject),
            (QStringList{"slotEnableRanges()", "slotPlotFile()", "slotSelectFile()"}));
  EXPECT_EQ(slotsOf(t_dlgFitkep::staticMetaObject),
            (QStringList{"slotEnableFields()", "slotPlotFile()", "slotSelectBValFile()", "slotSelectResFile()"}));
  EXPECT_EQ(slotsOf(t_dlgLowdyn::staticMetaObject),
            (QStringList{"slotEnableFields()", "slotPlotFile()", "slotSelectEleFile()", "slotSelectResFile()"}));
  EXPECT_EQ(slotsOf(t_dlgStepra::staticMetaObject),
            (QStringList{"slotEnableFields()", "slotPlotFile()", "slotSelectEleFile()", "slotSelectHillFile()"}));
  EXPECT_EQ(slotsOf(t_dlgSpinax::staticMetaObject),
            (QStringList{"slotEnableFields()", "slotPlotFile()", "slotSelectEleFile()", "slotSelectResFile()"}));
}
