// The plot dialog forms: captions, sizes, object names, texts, positions, connections and the
// warning of the forms' own slots.
#include "dlgforms.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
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
  QRect geometry;
};

void checkWidgets(QDialog* d, const std::vector<Widget>& table) {
  for (const Widget& w : table) {
    SCOPED_TRACE(w.name);
    QWidget* child = d->findChild<QWidget*>(QString::fromLatin1(w.name));
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->geometry(), w.geometry);
    const QString text = QString::fromLatin1(w.text);
    switch (w.kind[0]) {
      case 'L': EXPECT_EQ(qobject_cast<QLabel*>(child)->text(), text); break;
      case 'E': EXPECT_TRUE(qobject_cast<QLineEdit*>(child)->text().isEmpty()); break;
      case 'B': EXPECT_EQ(qobject_cast<QPushButton*>(child)->text(), text); break;
      case 'C': EXPECT_FALSE(qobject_cast<QComboBox*>(child)->isEditable()); break;
      case 'R':
        ASSERT_NE(qobject_cast<QRadioButton*>(child), nullptr);
        EXPECT_EQ(qobject_cast<QRadioButton*>(child)->text(), text);
        EXPECT_EQ(child->parentWidget()->objectName(), "ButtonGroup2");
        break;
      case 'X': EXPECT_EQ(qobject_cast<QCheckBox*>(child)->text(), text); break;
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
    if (w.kind[0] != 'R' && w.kind[0] != 'G') {
      EXPECT_EQ(child->parentWidget(), d);
    }
  }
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
  EXPECT_EQ(d.size(), QSize(436, 169));
  checkWidgets(&d, {{"labelFileSel", "L", "File Name", {20, 20, 190, 30}},
                    {"lineEdit", "E", "", {230, 20, 131, 22}},
                    {"selectButton", "B", "Select", {380, 10, 41, 30}},
                    {"labelElemSel", "L", "Select the Osculating Element", {20, 60, 191, 30}},
                    {"elementSel", "C", "", {230, 60, 190, 30}},
                    {"plotButton", "B", "Plot", {230, 120, 61, 31}},
                    {"cancelButton", "B", "Cancel", {360, 120, 61, 31}}});
  checkSlots(&d, "t_dlgNbodix", {"plotButton", "slotPlotFile", "selectButton", "slotSelectFile"});
  t_dlgNbodix named(nullptr, "other", true);
  EXPECT_EQ(named.objectName(), "other");
  EXPECT_TRUE(named.isModal());
}

TEST(DlgForms, Spektro) {
  t_dlgSpek d;
  EXPECT_EQ(d.objectName(), "t_dlgSpek");
  EXPECT_EQ(d.windowTitle(), "SPEKTRO Analysis");
  EXPECT_EQ(d.size(), QSize(473, 313));
  checkWidgets(&d, {{"labelFileSel", "L", "File Name", {20, 20, 190, 30}},
                    {"lineEdit", "E", "", {110, 12, 270, 30}},
                    {"selectButton", "B", "Select", {400, 10, 60, 30}},
                    {"labelArgSel", "L", "Independent Argument", {20, 60, 191, 30}},
                    {"argumentSel", "C", "", {190, 60, 190, 30}},
                    {"TextLabel1", "L", "Time Series No.", {20, 111, 201, 30}},
                    {"seriesSpinBox", "S", "", {330, 110, 51, 30}},
                    {"TextLabel1_2", "L", "frequency range", {20, 170, 100, 21}},
                    {"freqRangeLow", "E", "", {160, 170, 101, 22}},
                    {"freqRangeHigh", "E", "", {310, 169, 110, 22}},
                    {"TextLabel2", "L", "period range", {20, 210, 100, 20}},
                    {"perRangeLow", "E", "", {160, 210, 101, 22}},
                    {"perRangeHigh", "E", "", {310, 210, 111, 22}},
                    {"plotButton", "B", "Plot", {110, 260, 61, 31}},
                    {"cancelButton", "B", "Cancel", {320, 260, 61, 31}}});
  warnings.clear();
  auto old = qInstallMessageHandler(collect);
  d.argumentSel->addItem("Frequency");
  d.argumentSel->activated(0);
  qInstallMessageHandler(old);
  EXPECT_TRUE(warnings.contains("t_dlgSpek::slotEnableRanges(): Not implemented yet!"));
  checkSlots(&d, "t_dlgSpek", {"plotButton", "slotPlotFile", "selectButton", "slotSelectFile"});
}

TEST(DlgForms, Fitkep) {
  t_dlgFitkep d;
  EXPECT_EQ(d.windowTitle(), "Plot FITKEP Results");
  EXPECT_EQ(d.size(), QSize(495, 340));
  checkWidgets(&d, {{"ButtonGroup2", "G", "", {0, 10, 140, 220}},
                    {"resRadioButton", "R", "Residual File", {20, 20, 100, 20}},
                    {"bValRadioButton", "R", "B-Values", {20, 130, 90, 20}},
                    {"resLineEdit", "E", "", {140, 20, 250, 30}},
                    {"resSelectButton", "B", "Select", {410, 20, 60, 30}},
                    {"resCheckBox", "X", "Plot Marked ", {140, 70, 100, 31}},
                    {"Line1", "F", "", {140, 110, 350, 20}},
                    {"bValLineEdit", "E", "", {140, 140, 250, 30}},
                    {"bValSelectButton", "B", "Select", {410, 140, 60, 28}},
                    {"bValComboBox", "C", "", {140, 200, 130, 30}},
                    {"Line2", "F", "", {0, 250, 500, 20}},
                    {"plotButton", "B", "Plot", {80, 290, 71, 30}},
                    {"cancelButton", "B", "Cancel", {350, 290, 70, 28}}});
  EXPECT_TRUE(d.resRadioButton->isChecked());
  EXPECT_FALSE(d.resCheckBox->isChecked());
  checkSlots(&d, "t_dlgFitkep",
             {"plotButton", "slotPlotFile", "resSelectButton", "slotSelectResFile", "bValSelectButton",
              "slotSelectBValFile", "bValRadioButton", "slotEnableFields"});
}

TEST(DlgForms, Lowdyn) {
  t_dlgLowdyn d;
  EXPECT_EQ(d.windowTitle(), "Plot LOWDYN Results");
  EXPECT_EQ(d.size(), QSize(551, 328));
  checkWidgets(&d, {{"ButtonGroup2", "G", "", {0, 10, 140, 220}},
                    {"resRadioButton", "R", "Residual File", {20, 20, 140, 20}},
                    {"eleRadioButton", "R", "Elements", {20, 110, 90, 20}},
                    {"resLineEdit", "E", "", {200, 20, 250, 30}},
                    {"resSelectButton", "B", "Select", {470, 20, 60, 30}},
                    {"Line1", "F", "", {150, 80, 390, 20}},
                    {"eleLineEdit", "E", "", {200, 120, 250, 30}},
                    {"eleSelectButton", "B", "Select", {470, 120, 60, 28}},
                    {"eleComboBox", "C", "", {200, 180, 130, 30}},
                    {"Line2", "F", "", {0, 230, 550, 20}},
                    {"plotButton", "B", "Plot", {100, 270, 71, 30}},
                    {"cancelButton", "B", "Cancel", {430, 270, 70, 28}}});
  EXPECT_TRUE(d.resRadioButton->isChecked());
  checkSlots(&d, "t_dlgLowdyn",
             {"plotButton", "slotPlotFile", "resSelectButton", "slotSelectResFile", "eleSelectButton",
              "slotSelectEleFile", "eleRadioButton", "slotEnableFields"});
}

TEST(DlgForms, Stepra) {
  t_dlgStepra d;
  EXPECT_EQ(d.windowTitle(), "Plot STEPRA Results");
  EXPECT_EQ(d.size(), QSize(547, 328));
  checkWidgets(&d, {{"ButtonGroup2", "G", "", {0, 10, 140, 220}},
                    {"hillRadioButton", "R", "Hill Surface", {20, 20, 140, 20}},
                    {"eleRadioButton", "R", "Elements", {20, 110, 90, 20}},
                    {"hillLineEdit", "E", "", {200, 20, 250, 30}},
                    {"hillSelectButton", "B", "Select", {470, 20, 60, 30}},
                    {"Line1", "F", "", {150, 80, 390, 20}},
                    {"eleLineEdit", "E", "", {200, 120, 250, 30}},
                    {"eleSelectButton", "B", "Select", {470, 120, 60, 28}},
                    {"eleComboBox", "C", "", {200, 180, 130, 30}},
                    {"Line2", "F", "", {0, 230, 550, 20}},
                    {"plotButton", "B", "Plot", {100, 270, 71, 30}},
                    {"cancelButton", "B", "Cancel", {430, 270, 70, 28}}});
  EXPECT_TRUE(d.hillRadioButton->isChecked());
  checkSlots(&d, "t_dlgStepra",
             {"plotButton", "slotPlotFile", "hillSelectButton", "slotSelectHillFile", "eleSelectButton",
              "slotSelectEleFile", "eleRadioButton", "slotEnableFields"});
}

TEST(DlgForms, Spinax) {
  t_dlgSpinax d;
  EXPECT_EQ(d.windowTitle(), "Plot SPINAX Results");
  EXPECT_EQ(d.size(), QSize(555, 366));
  checkWidgets(&d, {{"ButtonGroup2", "G", "", {0, 10, 140, 220}},
                    {"resRadioButton", "R", "Residual File", {20, 20, 140, 20}},
                    {"eleRadioButton", "R", "Elements", {20, 170, 90, 20}},
                    {"resLineEdit", "E", "", {200, 20, 250, 30}},
                    {"resSelectButton", "B", "Select", {470, 20, 60, 30}},
                    {"resComboBox", "C", "", {200, 70, 150, 30}},
                    {"Line1", "F", "", {140, 120, 390, 20}},
                    {"eleLineEdit", "E", "", {200, 170, 250, 30}},
                    {"eleSelectButton", "B", "Select", {470, 170, 60, 28}},
                    {"eleComboBox", "C", "", {200, 220, 130, 30}},
                    {"Line2", "F", "", {0, 270, 550, 20}},
                    {"plotButton", "B", "Plot", {100, 310, 71, 30}},
                    {"cancelButton", "B", "Cancel", {430, 310, 70, 28}}});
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
