#include "dlgforms.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QtGlobal>

namespace {

// The dialogs are laid out by layouts, so that no text is cut whatever font and style the
// menu uses; the sizes given here are the starting sizes, which the layouts enlarge when their
// contents need more room.
void initDialog(QDialog* d, const char* name, const char* className, bool modal, const char* caption, int w,
                int h) {
  d->setObjectName(QString::fromLatin1(name ? name : className));
  d->setModal(modal);
  d->setWindowTitle(QString::fromLatin1(caption));
  d->resize(w, h);
}

template <class W>
W* named(W* w, const char* name) {
  w->setObjectName(QString::fromLatin1(name));
  return w;
}

QLabel* label(QWidget* p, const char* name, const char* text) {
  return named(new QLabel(QString::fromLatin1(text), p), name);
}
QPushButton* button(QWidget* p, const char* name, const char* text) {
  return named(new QPushButton(QString::fromLatin1(text), p), name);
}
// A file name field: room for a path of about 40 characters.
QLineEdit* lineEdit(QWidget* p, const char* name, int chars = 40) {
  QLineEdit* e = named(new QLineEdit(p), name);
  e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QLatin1Char('x')) * chars);
  return e;
}
QComboBox* comboBox(QWidget* p, const char* name) {
  QComboBox* c = named(new QComboBox(p), name);
  c->setEditable(false);
  c->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  return c;
}
QRadioButton* radio(QWidget* p, const char* name, const char* text) {
  return named(new QRadioButton(QString::fromLatin1(text), p), name);
}
QFrame* line(QWidget* p, const char* name) {
  QFrame* f = named(new QFrame(p), name);
  f->setFrameShape(QFrame::HLine);
  f->setFrameShadow(QFrame::Sunken);
  return f;
}
// The group that holds the two radio buttons and the rows they choose between: no frame, no
// title.
QGroupBox* buttonGroup(QWidget* p) {
  QGroupBox* g = named(new QGroupBox(p), "ButtonGroup2");
  g->setFlat(true);
  g->setStyleSheet(QStringLiteral("QGroupBox#ButtonGroup2 { border: 0px; margin: 0px; padding: 0px; }"));
  return g;
}
// Plot on the left, Cancel on the right.
QHBoxLayout* buttonRow(QPushButton* plot, QPushButton* cancel) {
  auto* row = new QHBoxLayout;
  row->addWidget(plot);
  row->addStretch(1);
  row->addWidget(cancel);
  return row;
}
// A file row of a two-choice dialog: radio button, file name and select button in row ROW of
// GRID, and the extra widget (check box or combo box), when given, below the file name.
void fileRow(QGridLayout* grid, int row, QRadioButton* radio, QLineEdit* edit, QPushButton* select,
             QWidget* extra = nullptr) {
  grid->addWidget(radio, row, 0);
  grid->addWidget(edit, row, 1);
  grid->addWidget(select, row, 2);
  if (extra) grid->addWidget(extra, row + 1, 1, Qt::AlignLeft);
}
// The two-choice dialog: the group with its grid, a line, and the buttons.
void twoChoiceLayout(QDialog* d, QGroupBox* group, QGridLayout* grid, QFrame* line2, QPushButton* plot,
                     QPushButton* cancel) {
  grid->setColumnStretch(1, 1);
  group->setLayout(grid);
  auto* top = new QVBoxLayout(d);
  top->addWidget(group);
  top->addStretch(1);
  top->addWidget(line2);
  top->addLayout(buttonRow(plot, cancel));
}

void notImplemented(const char* what) { qWarning("%s(): Not implemented yet!", what); }

// The keyboard of a plot dialog: Return plots (Plot is the one default button; no other button
// takes Return), every button, radio button and check box has an Alt letter of its own (the
// first letter of its text that no other has taken: Plot and Cancel choose first), and the
// first file name field has the focus when the dialog opens.
void keyboardUse(QDialog* d, QPushButton* plot, QPushButton* cancel) {
  QSet<QChar> used;
  const auto mark = [&used](QAbstractButton* b) {
    const QString text = b->text();
    if (text.contains(QLatin1Char('&'))) return;
    for (int i = 0; i < text.size(); ++i) {
      const QChar c = text.at(i).toLower();
      if (!c.isLetter() || used.contains(c)) continue;
      used.insert(c);
      b->setText(text.left(i) + QLatin1Char('&') + text.mid(i));
      return;
    }
  };
  mark(plot);
  mark(cancel);
  for (QAbstractButton* b : d->findChildren<QAbstractButton*>()) mark(b);
  for (QPushButton* b : d->findChildren<QPushButton*>()) {
    b->setAutoDefault(false);
    b->setDefault(b == plot);
  }
  const QList<QLineEdit*> edits = d->findChildren<QLineEdit*>();
  if (!edits.isEmpty()) edits.first()->setFocus();
}

}  // namespace

// ---------------------------------------------------------------------------------------------

t_dlgNbodix::t_dlgNbodix(QWidget* parent, const char* name, bool modal, Qt::WindowFlags fl) : QDialog(parent, fl) {
  initDialog(this, name, "t_dlgNbodix", modal, "Plot Orbital System Results", 436, 169);
  labelFileSel = label(this, "labelFileSel", "File Name");
  lineEdit = ::lineEdit(this, "lineEdit");
  selectButton = button(this, "selectButton", "Select");
  labelElemSel = label(this, "labelElemSel", "Select the Osculating Element");
  elementSel = comboBox(this, "elementSel");
  plotButton = button(this, "plotButton", "Plot");
  cancelButton = button(this, "cancelButton", "Cancel");
  auto* grid = new QGridLayout;
  grid->addWidget(labelFileSel, 0, 0);
  grid->addWidget(lineEdit, 0, 1);
  grid->addWidget(selectButton, 0, 2);
  grid->addWidget(labelElemSel, 1, 0);
  grid->addWidget(elementSel, 1, 1, 1, 2, Qt::AlignLeft);
  grid->setColumnStretch(1, 1);
  auto* top = new QVBoxLayout(this);
  top->addLayout(grid);
  top->addStretch(1);
  top->addLayout(buttonRow(plotButton, cancelButton));

  connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
  keyboardUse(this, plotButton, cancelButton);
  connect(plotButton, &QPushButton::clicked, this, &t_dlgNbodix::slotPlotFile);
  connect(selectButton, &QPushButton::clicked, this, &t_dlgNbodix::slotSelectFile);
}

void t_dlgNbodix::slotPlotFile() { notImplemented("t_dlgNbodix::slotPlotFile"); }
void t_dlgNbodix::slotSelectFile() { notImplemented("t_dlgNbodix::slotSelectFile"); }

// ---------------------------------------------------------------------------------------------

t_dlgSpek::t_dlgSpek(QWidget* parent, const char* name, bool modal, Qt::WindowFlags fl) : QDialog(parent, fl) {
  initDialog(this, name, "t_dlgSpek", modal, "SPEKTRO Analysis", 473, 313);
  labelFileSel = label(this, "labelFileSel", "File Name");
  lineEdit = ::lineEdit(this, "lineEdit");
  selectButton = button(this, "selectButton", "Select");
  labelArgSel = label(this, "labelArgSel", "Independent Argument");
  argumentSel = comboBox(this, "argumentSel");
  TextLabel1 = label(this, "TextLabel1", "Time Series No.");
  seriesSpinBox = named(new QSpinBox(this), "seriesSpinBox");
  seriesSpinBox->setRange(1, 10);
  seriesSpinBox->setValue(1);
  TextLabel1_2 = label(this, "TextLabel1_2", "frequency range");
  freqRangeLow = ::lineEdit(this, "freqRangeLow", 12);
  freqRangeHigh = ::lineEdit(this, "freqRangeHigh", 12);
  TextLabel2 = label(this, "TextLabel2", "period range");
  perRangeLow = ::lineEdit(this, "perRangeLow", 12);
  perRangeHigh = ::lineEdit(this, "perRangeHigh", 12);
  plotButton = button(this, "plotButton", "Plot");
  cancelButton = button(this, "cancelButton", "Cancel");
  auto* grid = new QGridLayout;
  grid->addWidget(labelFileSel, 0, 0);
  grid->addWidget(lineEdit, 0, 1, 1, 2);
  grid->addWidget(selectButton, 0, 3);
  grid->addWidget(labelArgSel, 1, 0);
  grid->addWidget(argumentSel, 1, 1, 1, 2, Qt::AlignLeft);
  grid->addWidget(TextLabel1, 2, 0);
  grid->addWidget(seriesSpinBox, 2, 1, Qt::AlignLeft);
  grid->addWidget(TextLabel1_2, 3, 0);
  grid->addWidget(freqRangeLow, 3, 1);
  grid->addWidget(freqRangeHigh, 3, 2);
  grid->addWidget(TextLabel2, 4, 0);
  grid->addWidget(perRangeLow, 4, 1);
  grid->addWidget(perRangeHigh, 4, 2);
  grid->setColumnStretch(1, 1);
  grid->setColumnStretch(2, 1);
  auto* top = new QVBoxLayout(this);
  top->addLayout(grid);
  top->addStretch(1);
  top->addLayout(buttonRow(plotButton, cancelButton));

  connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
  keyboardUse(this, plotButton, cancelButton);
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
  resRadioButton = radio(ButtonGroup2, "resRadioButton", "Residual File");
  resRadioButton->setChecked(true);
  bValRadioButton = radio(ButtonGroup2, "bValRadioButton", "B-Values");
  resLineEdit = ::lineEdit(ButtonGroup2, "resLineEdit");
  resSelectButton = button(ButtonGroup2, "resSelectButton", "Select");
  resCheckBox = named(new QCheckBox(QStringLiteral("Plot Marked "), ButtonGroup2), "resCheckBox");
  Line1 = line(ButtonGroup2, "Line1");
  bValLineEdit = ::lineEdit(ButtonGroup2, "bValLineEdit");
  bValSelectButton = button(ButtonGroup2, "bValSelectButton", "Select");
  bValComboBox = comboBox(ButtonGroup2, "bValComboBox");
  Line2 = line(this, "Line2");
  plotButton = button(this, "plotButton", "Plot");
  cancelButton = button(this, "cancelButton", "Cancel");
  auto* grid = new QGridLayout;
  fileRow(grid, 0, resRadioButton, resLineEdit, resSelectButton, resCheckBox);
  grid->addWidget(Line1, 2, 1, 1, 2);
  fileRow(grid, 3, bValRadioButton, bValLineEdit, bValSelectButton, bValComboBox);
  twoChoiceLayout(this, ButtonGroup2, grid, Line2, plotButton, cancelButton);

  connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
  keyboardUse(this, plotButton, cancelButton);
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
  resRadioButton = radio(ButtonGroup2, "resRadioButton", "Residual File");
  resRadioButton->setChecked(true);
  eleRadioButton = radio(ButtonGroup2, "eleRadioButton", "Elements");
  resLineEdit = ::lineEdit(ButtonGroup2, "resLineEdit");
  resSelectButton = button(ButtonGroup2, "resSelectButton", "Select");
  Line1 = line(ButtonGroup2, "Line1");
  eleLineEdit = ::lineEdit(ButtonGroup2, "eleLineEdit");
  eleSelectButton = button(ButtonGroup2, "eleSelectButton", "Select");
  eleComboBox = comboBox(ButtonGroup2, "eleComboBox");
  Line2 = line(this, "Line2");
  plotButton = button(this, "plotButton", "Plot");
  cancelButton = button(this, "cancelButton", "Cancel");
  auto* grid = new QGridLayout;
  fileRow(grid, 0, resRadioButton, resLineEdit, resSelectButton);
  grid->addWidget(Line1, 1, 1, 1, 2);
  fileRow(grid, 2, eleRadioButton, eleLineEdit, eleSelectButton, eleComboBox);
  twoChoiceLayout(this, ButtonGroup2, grid, Line2, plotButton, cancelButton);

  connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
  keyboardUse(this, plotButton, cancelButton);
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
  hillRadioButton = radio(ButtonGroup2, "hillRadioButton", "Hill Surface");
  hillRadioButton->setChecked(true);
  eleRadioButton = radio(ButtonGroup2, "eleRadioButton", "Elements");
  hillLineEdit = ::lineEdit(ButtonGroup2, "hillLineEdit");
  hillSelectButton = button(ButtonGroup2, "hillSelectButton", "Select");
  Line1 = line(ButtonGroup2, "Line1");
  eleLineEdit = ::lineEdit(ButtonGroup2, "eleLineEdit");
  eleSelectButton = button(ButtonGroup2, "eleSelectButton", "Select");
  eleComboBox = comboBox(ButtonGroup2, "eleComboBox");
  Line2 = line(this, "Line2");
  plotButton = button(this, "plotButton", "Plot");
  cancelButton = button(this, "cancelButton", "Cancel");
  auto* grid = new QGridLayout;
  fileRow(grid, 0, hillRadioButton, hillLineEdit, hillSelectButton);
  grid->addWidget(Line1, 1, 1, 1, 2);
  fileRow(grid, 2, eleRadioButton, eleLineEdit, eleSelectButton, eleComboBox);
  twoChoiceLayout(this, ButtonGroup2, grid, Line2, plotButton, cancelButton);

  connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
  keyboardUse(this, plotButton, cancelButton);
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
  resRadioButton = radio(ButtonGroup2, "resRadioButton", "Residual File");
  resRadioButton->setChecked(true);
  eleRadioButton = radio(ButtonGroup2, "eleRadioButton", "Elements");
  resLineEdit = ::lineEdit(ButtonGroup2, "resLineEdit");
  resSelectButton = button(ButtonGroup2, "resSelectButton", "Select");
  resComboBox = comboBox(ButtonGroup2, "resComboBox");
  Line1 = line(ButtonGroup2, "Line1");
  eleLineEdit = ::lineEdit(ButtonGroup2, "eleLineEdit");
  eleSelectButton = button(ButtonGroup2, "eleSelectButton", "Select");
  eleComboBox = comboBox(ButtonGroup2, "eleComboBox");
  Line2 = line(this, "Line2");
  plotButton = button(this, "plotButton", "Plot");
  cancelButton = button(this, "cancelButton", "Cancel");
  auto* grid = new QGridLayout;
  fileRow(grid, 0, resRadioButton, resLineEdit, resSelectButton, resComboBox);
  grid->addWidget(Line1, 2, 1, 1, 2);
  fileRow(grid, 3, eleRadioButton, eleLineEdit, eleSelectButton, eleComboBox);
  twoChoiceLayout(this, ButtonGroup2, grid, Line2, plotButton, cancelButton);

  connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
  keyboardUse(this, plotButton, cancelButton);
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
