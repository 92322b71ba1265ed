#include "dlgforms.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QtGlobal>

namespace {

void initDialog(QDialog* d, const char* name, const char* className, bool modal, const char* caption, int w,
                int h) {
  d->setObjectName(QString::fromLatin1(name ? name : className));
  d->setModal(modal);
  d->setWindowTitle(QString::fromLatin1(caption));
  d->resize(w, h);
}

template <class W>
W* place(W* w, const char* name, int x, int y, int width, int height) {
  w->setObjectName(QString::fromLatin1(name));
  w->setGeometry(x, y, width, height);
  return w;
}

QLabel* label(QWidget* p, const char* name, const char* text, int x, int y, int w, int h) {
  return place(new QLabel(QString::fromLatin1(text), p), name, x, y, w, h);
}
QPushButton* button(QWidget* p, const char* name, const char* text, int x, int y, int w, int h) {
  return place(new QPushButton(QString::fromLatin1(text), p), name, x, y, w, h);
}
QLineEdit* lineEdit(QWidget* p, const char* name, int x, int y, int w, int h) {
  return place(new QLineEdit(p), name, x, y, w, h);
}
QComboBox* comboBox(QWidget* p, const char* name, int x, int y, int w, int h) {
  QComboBox* c = place(new QComboBox(p), name, x, y, w, h);
  c->setEditable(false);
  return c;
}
QRadioButton* radio(QWidget* p, const char* name, const char* text, int x, int y, int w, int h) {
  return place(new QRadioButton(QString::fromLatin1(text), p), name, x, y, w, h);
}
QFrame* line(QWidget* p, const char* name, int x, int y, int w, int h) {
  QFrame* f = place(new QFrame(p), name, x, y, w, h);
  f->setFrameShape(QFrame::HLine);
  f->setFrameShadow(QFrame::Sunken);
  return f;
}
// The group that holds the two radio buttons: no frame, no title.
QGroupBox* buttonGroup(QWidget* p) {
  QGroupBox* g = place(new QGroupBox(p), "ButtonGroup2", 0, 10, 140, 220);
  g->setFlat(true);
  g->setStyleSheet(QStringLiteral("QGroupBox#ButtonGroup2 { border: 0px; margin: 0px; }"));
  return g;
}

void notImplemented(const char* what) { qWarning("%s(): Not implemented yet!", what); }

}  // namespace

// ---------------------------------------------------------------------------------------------

t_dlgNbodix::t_dlgNbodix(QWidget* parent, const char* name, bool modal, Qt::WindowFlags fl) : QDialog(parent, fl) {
  initDialog(this, name, "t_dlgNbodix", modal, "Plot Orbital System Results", 436, 169);
  labelFileSel = label(this, "labelFileSel", "File Name", 20, 20, 190, 30);
  lineEdit = ::lineEdit(this, "lineEdit", 230, 20, 131, 22);
  selectButton = button(this, "selectButton", "Select", 380, 10, 41, 30);
  labelElemSel = label(this, "labelElemSel", "Select the Osculating Element", 20, 60, 191, 30);
  elementSel = comboBox(this, "elementSel", 230, 60, 190, 30);
  plotButton = button(this, "plotButton", "Plot", 230, 120, 61, 31);
  cancelButton = button(this, "cancelButton", "Cancel", 360, 120, 61, 31);

  connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
  connect(plotButton, &QPushButton::clicked, this, &t_dlgNbodix::slotPlotFile);
  connect(selectButton, &QPushButton::clicked, this, &t_dlgNbodix::slotSelectFile);
}

void t_dlgNbodix::slotPlotFile() { notImplemented("t_dlgNbodix::slotPlotFile"); }
void t_dlgNbodix::slotSelectFile() { notImplemented("t_dlgNbodix::slotSelectFile"); }

// ---------------------------------------------------------------------------------------------

t_dlgSpek::t_dlgSpek(QWidget* parent, const char* name, bool modal, Qt::WindowFlags fl) : QDialog(parent, fl) {
  initDialog(this, name, "t_dlgSpek", modal, "SPEKTRO Analysis", 473, 313);
  labelFileSel = label(this, "labelFileSel", "File Name", 20, 20, 190, 30);
  lineEdit = ::lineEdit(this, "lineEdit", 110, 12, 270, 30);
  selectButton = button(this, "selectButton", "Select", 400, 10, 60, 30);
  labelArgSel = label(this, "labelArgSel", "Independent Argument", 20, 60, 191, 30);
  argumentSel = comboBox(this, "argumentSel", 190, 60, 190, 30);
  TextLabel1 = label(this, "TextLabel1", "Time Series No.", 20, 111, 201, 30);
  seriesSpinBox = place(new QSpinBox(this), "seriesSpinBox", 330, 110, 51, 30);
  seriesSpinBox->setRange(1, 10);
  seriesSpinBox->setValue(1);
  TextLabel1_2 = label(this, "TextLabel1_2", "frequency range", 20, 170, 100, 21);
  freqRangeLow = ::lineEdit(this, "freqRangeLow", 160, 170, 101, 22);
  freqRangeHigh = ::lineEdit(this, "freqRangeHigh", 310, 169, 110, 22);
  TextLabel2 = label(this, "TextLabel2", "period range", 20, 210, 100, 20);
  perRangeLow = ::lineEdit(this, "perRangeLow", 160, 210, 101, 22);
  perRangeHigh = ::lineEdit(this, "perRangeHigh", 310, 210, 111, 22);
  plotButton = button(this, "plotButton", "Plot", 110, 260, 61, 31);
  cancelButton = button(this, "cancelButton", "Cancel", 320, 260, 61, 31);

  connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
  connect(plotButton, &QPushButton::clicked, this, &t_dlgSpek::slotPlotFile);
  connect(selectButton, &QPushButton::clicked, this, &t_dlgSpek::slotSelectFile);
  connect(argumentSel, QOverload<int>::of(&QComboBox::activated), this, &t_dlgSpek::slotEnableRanges);
}

void t_dlgSpek::slotEnableRanges() { notImplemented("t_dlgSpek::slotEnableRanges"); }
void t_dlgSpek::slotPlotFile() { notImplemented("t_dlgSpek::slotPlotFile"); }
void t_dlgSpek::slotSelectFile() { notImplemented("t_dlgSpek::slotSelectFile"); }

// ---------------------------------------------------------------------------------------------

t_dlgFitkep::t_dlgFitkep(QWidget* parent, const char* name, bool modal, Qt::WindowFlags fl) : QDialog(parent, fl) {
  initDialog(this, name, "t_dlgFitkep", modal, "Plot FITKEP Results", 495, 340);
  ButtonGroup2 = buttonGroup(this);
  resRadioButton = radio(ButtonGroup2, "resRadioButton", "Residual File", 20, 20, 100, 20);
  resRadioButton->setChecked(true);
  bValRadioButton = radio(ButtonGroup2, "bValRadioButton", "B-Values", 20, 130, 90, 20);
  resLineEdit = ::lineEdit(this, "resLineEdit", 140, 20, 250, 30);
  resSelectButton = button(this, "resSelectButton", "Select", 410, 20, 60, 30);
  resCheckBox = place(new QCheckBox(QStringLiteral("Plot Marked "), this), "resCheckBox", 140, 70, 100, 31);
  Line1 = line(this, "Line1", 140, 110, 350, 20);
  bValLineEdit = ::lineEdit(this, "bValLineEdit", 140, 140, 250, 30);
  bValSelectButton = button(this, "bValSelectButton", "Select", 410, 140, 60, 28);
  bValComboBox = comboBox(this, "bValComboBox", 140, 200, 130, 30);
  Line2 = line(this, "Line2", 0, 250, 500, 20);
  plotButton = button(this, "plotButton", "Plot", 80, 290, 71, 30);
  cancelButton = button(this, "cancelButton", "Cancel", 350, 290, 70, 28);

  connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
  connect(plotButton, &QPushButton::clicked, this, &t_dlgFitkep::slotPlotFile);
  connect(resSelectButton, &QPushButton::clicked, this, &t_dlgFitkep::slotSelectResFile);
  connect(bValSelectButton, &QPushButton::clicked, this, &t_dlgFitkep::slotSelectBValFile);
  connect(resRadioButton, &QRadioButton::toggled, this, &t_dlgFitkep::slotEnableFields);
  connect(bValRadioButton, &QRadioButton::toggled, this, &t_dlgFitkep::slotEnableFields);
}

void t_dlgFitkep::slotEnableFields() { notImplemented("t_dlgFitkep::slotEnableFields"); }
void t_dlgFitkep::slotPlotFile() { notImplemented("t_dlgFitkep::slotPlotFile"); }
void t_dlgFitkep::slotSelectBValFile() { notImplemented("t_dlgFitkep::slotSelectBValFile"); }
void t_dlgFitkep::slotSelectResFile() { notImplemented("t_dlgFitkep::slotSelectResFile"); }

// ---------------------------------------------------------------------------------------------

t_dlgLowdyn::t_dlgLowdyn(QWidget* parent, const char* name, bool modal, Qt::WindowFlags fl) : QDialog(parent, fl) {
  initDialog(this, name, "t_dlgLowdyn", modal, "Plot LOWDYN Results", 551, 328);
  ButtonGroup2 = buttonGroup(this);
  resRadioButton = radio(ButtonGroup2, "resRadioButton", "Residual File", 20, 20, 140, 20);
  resRadioButton->setChecked(true);
  eleRadioButton = radio(ButtonGroup2, "eleRadioButton", "Elements", 20, 110, 90, 20);
  resLineEdit = ::lineEdit(this, "resLineEdit", 200, 20, 250, 30);
  resSelectButton = button(this, "resSelectButton", "Select", 470, 20, 60, 30);
  Line1 = line(this, "Line1", 150, 80, 390, 20);
  eleLineEdit = ::lineEdit(this, "eleLineEdit", 200, 120, 250, 30);
  eleSelectButton = button(this, "eleSelectButton", "Select", 470, 120, 60, 28);
  eleComboBox = comboBox(this, "eleComboBox", 200, 180, 130, 30);
  Line2 = line(this, "Line2", 0, 230, 550, 20);
  plotButton = button(this, "plotButton", "Plot", 100, 270, 71, 30);
  cancelButton = button(this, "cancelButton", "Cancel", 430, 270, 70, 28);

  connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
  connect(plotButton, &QPushButton::clicked, this, &t_dlgLowdyn::slotPlotFile);
  connect(resSelectButton, &QPushButton::clicked, this, &t_dlgLowdyn::slotSelectResFile);
  connect(eleSelectButton, &QPushButton::clicked, this, &t_dlgLowdyn::slotSelectEleFile);
  connect(resRadioButton, &QRadioButton::toggled, this, &t_dlgLowdyn::slotEnableFields);
  connect(eleRadioButton, &QRadioButton::toggled, this, &t_dlgLowdyn::slotEnableFields);
}

void t_dlgLowdyn::slotEnableFields() { notImplemented("t_dlgLowdyn::slotEnableFields"); }
void t_dlgLowdyn::slotPlotFile() { notImplemented("t_dlgLowdyn::slotPlotFile"); }
void t_dlgLowdyn::slotSelectEleFile() { notImplemented("t_dlgLowdyn::slotSelectEleFile"); }
void t_dlgLowdyn::slotSelectResFile() { notImplemented("t_dlgLowdyn::slotSelectResFile"); }

// ---------------------------------------------------------------------------------------------

t_dlgStepra::t_dlgStepra(QWidget* parent, const char* name, bool modal, Qt::WindowFlags fl) : QDialog(parent, fl) {
  initDialog(this, name, "t_dlgStepra", modal, "Plot STEPRA Results", 547, 328);
  ButtonGroup2 = buttonGroup(this);
  hillRadioButton = radio(ButtonGroup2, "hillRadioButton", "Hill Surface", 20, 20, 140, 20);
  hillRadioButton->setChecked(true);
  eleRadioButton = radio(ButtonGroup2, "eleRadioButton", "Elements", 20, 110, 90, 20);
  hillLineEdit = ::lineEdit(this, "hillLineEdit", 200, 20, 250, 30);
  hillSelectButton = button(this, "hillSelectButton", "Select", 470, 20, 60, 30);
  Line1 = line(this, "Line1", 150, 80, 390, 20);
  eleLineEdit = ::lineEdit(this, "eleLineEdit", 200, 120, 250, 30);
  eleSelectButton = button(this, "eleSelectButton", "Select", 470, 120, 60, 28);
  eleComboBox = comboBox(this, "eleComboBox", 200, 180, 130, 30);
  Line2 = line(this, "Line2", 0, 230, 550, 20);
  plotButton = button(this, "plotButton", "Plot", 100, 270, 71, 30);
  cancelButton = button(this, "cancelButton", "Cancel", 430, 270, 70, 28);

  connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
  connect(plotButton, &QPushButton::clicked, this, &t_dlgStepra::slotPlotFile);
  connect(hillSelectButton, &QPushButton::clicked, this, &t_dlgStepra::slotSelectHillFile);
  connect(eleSelectButton, &QPushButton::clicked, this, &t_dlgStepra::slotSelectEleFile);
  connect(hillRadioButton, &QRadioButton::toggled, this, &t_dlgStepra::slotEnableFields);
  connect(eleRadioButton, &QRadioButton::toggled, this, &t_dlgStepra::slotEnableFields);
}

void t_dlgStepra::slotEnableFields() { notImplemented("t_dlgStepra::slotEnableFields"); }
void t_dlgStepra::slotPlotFile() { notImplemented("t_dlgStepra::slotPlotFile"); }
void t_dlgStepra::slotSelectEleFile() { notImplemented("t_dlgStepra::slotSelectEleFile"); }
void t_dlgStepra::slotSelectHillFile() { notImplemented("t_dlgStepra::slotSelectHillFile"); }

// ---------------------------------------------------------------------------------------------

t_dlgSpinax::t_dlgSpinax(QWidget* parent, const char* name, bool modal, Qt::WindowFlags fl) : QDialog(parent, fl) {
  initDialog(this, name, "t_dlgSpinax", modal, "Plot SPINAX Results", 555, 366);
  ButtonGroup2 = buttonGroup(this);
  resRadioButton = radio(ButtonGroup2, "resRadioButton", "Residual File", 20, 20, 140, 20);
  resRadioButton->setChecked(true);
  eleRadioButton = radio(ButtonGroup2, "eleRadioButton", "Elements", 20, 170, 90, 20);
  resLineEdit = ::lineEdit(this, "resLineEdit", 200, 20, 250, 30);
  resSelectButton = button(this, "resSelectButton", "Select", 470, 20, 60, 30);
  resComboBox = comboBox(this, "resComboBox", 200, 70, 150, 30);
  Line1 = line(this, "Line1", 140, 120, 390, 20);
  eleLineEdit = ::lineEdit(this, "eleLineEdit", 200, 170, 250, 30);
  eleSelectButton = button(this, "eleSelectButton", "Select", 470, 170, 60, 28);
  eleComboBox = comboBox(this, "eleComboBox", 200, 220, 130, 30);
  Line2 = line(this, "Line2", 0, 270, 550, 20);
  plotButton = button(this, "plotButton", "Plot", 100, 310, 71, 30);
  cancelButton = button(this, "cancelButton", "Cancel", 430, 310, 70, 28);

  connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
  connect(plotButton, &QPushButton::clicked, this, &t_dlgSpinax::slotPlotFile);
  connect(resSelectButton, &QPushButton::clicked, this, &t_dlgSpinax::slotSelectResFile);
  connect(eleSelectButton, &QPushButton::clicked, this, &t_dlgSpinax::slotSelectEleFile);
  connect(resRadioButton, &QRadioButton::toggled, this, &t_dlgSpinax::slotEnableFields);
  connect(eleRadioButton, &QRadioButton::toggled, this, &t_dlgSpinax::slotEnableFields);
}

void t_dlgSpinax::slotEnableFields() { notImplemented("t_dlgSpinax::slotEnableFields"); }
void t_dlgSpinax::slotPlotFile() { notImplemented("t_dlgSpinax::slotPlotFile"); }
void t_dlgSpinax::slotSelectEleFile() { notImplemented("t_dlgSpinax::slotSelectEleFile"); }
void t_dlgSpinax::slotSelectResFile() { notImplemented("t_dlgSpinax::slotSelectResFile"); }
