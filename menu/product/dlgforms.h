// Forms of the plot dialogs: each builds its widgets with their object names, texts and
// layouts, connects their signals and declares the slots, whose own versions only warn that
// they are not implemented. The implementation classes (dlgimpl.h) derive from them.
#pragma once
#include <QDialog>

// Forward declarations are enough here because the forms hold only pointers to these widgets.
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

// NBODIX: osculating elements of one body.
class t_dlgNbodix : public QDialog {
  Q_OBJECT
public:
  // The implementation class passes all four arguments through unchanged. It then fills elementSel
  // and starts lineEdit with the last run's element file, or else with the remembered file.
  explicit t_dlgNbodix(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                       Qt::WindowFlags fl = Qt::WindowFlags());

  QLabel* labelFileSel;
  QLineEdit* lineEdit;
  QPushButton* selectButton;
  QLabel* labelElemSel;
  // The implementation fills elementSel, and its current index picks the quantity handed to
  // nbodixSpec.
  QComboBox* elementSel;
  QPushButton* plotButton;
  QPushButton* cancelButton;

public slots:
  // The override refuses an empty file name, plots lineEdit's file, and remembers the file only
  // when it could be read.
  virtual void slotPlotFile();
  virtual void slotSelectFile();
};

// SPEKTRO: one time series against frequency or period.
class t_dlgSpek : public QDialog {
  Q_OBJECT
public:
  explicit t_dlgSpek(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                     Qt::WindowFlags fl = Qt::WindowFlags());

  QLabel* labelFileSel;
  QLineEdit* lineEdit;
  QPushButton* selectButton;
  QLabel* labelArgSel;
  QComboBox* argumentSel;
  QLabel* TextLabel1;
  // seriesSpinBox is restored from SPEKTRO_OLDSERIE, or set to 1 when that keyword is missing. It
  // is stored as a decimal number on each plot.
  QSpinBox* seriesSpinBox;
  QLabel* TextLabel1_2;
  // The frequency pair and the period pair are never enabled together: the implementation enables
  // the frequency fields only when argumentSel's text is exactly "Frequency".
  QLineEdit* freqRangeLow;
  QLineEdit* freqRangeHigh;
  QLabel* TextLabel2;
  QLineEdit* perRangeLow;
  QLineEdit* perRangeHigh;
  QPushButton* plotButton;
  QPushButton* cancelButton;

public slots:
  // The implementation's constructor calls this after restoring the argument, so the enabled range
  // matches the remembered argument.
  virtual void slotEnableRanges();
  virtual void slotPlotFile();
  virtual void slotSelectFile();
};

// FITKEP: residuals or B-values.
class t_dlgFitkep : public QDialog {
  Q_OBJECT
public:
  explicit t_dlgFitkep(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                       Qt::WindowFlags fl = Qt::WindowFlags());

  // The checked radio button in ButtonGroup2 decides which row slotEnableFields enables and which
  // file slotPlotFile draws.
  QGroupBox* ButtonGroup2;
  QRadioButton* resRadioButton;
  QRadioButton* bValRadioButton;
  QLineEdit* resLineEdit;
  QPushButton* resSelectButton;
  // resCheckBox's state is handed to fitkepResidualSpec. The box is disabled together with its row
  // when B-values are chosen.
  QCheckBox* resCheckBox;
  QFrame* Line1;
  QLineEdit* bValLineEdit;
  QPushButton* bValSelectButton;
  QComboBox* bValComboBox;
  QFrame* Line2;
  QPushButton* plotButton;
  QPushButton* cancelButton;

public slots:
  // The implementation's constructor calls this last, after the B-value row may have been checked
  // because only it held a file of the last run.
  virtual void slotEnableFields();
  virtual void slotPlotFile();
  virtual void slotSelectBValFile();
  virtual void slotSelectResFile();
};

// LOWDYN: residuals or elements.
class t_dlgLowdyn : public QDialog {
  Q_OBJECT
public:
  explicit t_dlgLowdyn(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                       Qt::WindowFlags fl = Qt::WindowFlags());

  QGroupBox* ButtonGroup2;
  QRadioButton* resRadioButton;
  QRadioButton* eleRadioButton;
  QLineEdit* resLineEdit;
  QPushButton* resSelectButton;
  QFrame* Line1;
  QLineEdit* eleLineEdit;
  QPushButton* eleSelectButton;
  QComboBox* eleComboBox;
  QFrame* Line2;
  QPushButton* plotButton;
  QPushButton* cancelButton;

public slots:
  virtual void slotEnableFields();
  // Before plotting, the implementation checks that an elements file is an element table. For
  // residuals, it reads the layout from the file's first line. Either way, it forgets a remembered
  // file that fails the check.
  virtual void slotPlotFile();
  virtual void slotSelectEleFile();
  virtual void slotSelectResFile();
};

// STEPRA: Hill surface or elements.
class t_dlgStepra : public QDialog {
  Q_OBJECT
public:
  explicit t_dlgStepra(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                       Qt::WindowFlags fl = Qt::WindowFlags());

  QGroupBox* ButtonGroup2;
  QRadioButton* hillRadioButton;
  QRadioButton* eleRadioButton;
  QLineEdit* hillLineEdit;
  // The implementation's chooser for the Hill row uses the filter "*", not an extension keyword.
  QPushButton* hillSelectButton;
  QFrame* Line1;
  QLineEdit* eleLineEdit;
  QPushButton* eleSelectButton;
  QComboBox* eleComboBox;
  QFrame* Line2;
  QPushButton* plotButton;
  QPushButton* cancelButton;

public slots:
  virtual void slotEnableFields();
  virtual void slotPlotFile();
  virtual void slotSelectEleFile();
  virtual void slotSelectHillFile();
};

// SPINAX: residual quantities or elements.
class t_dlgSpinax : public QDialog {
  Q_OBJECT
public:
  explicit t_dlgSpinax(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                       Qt::WindowFlags fl = Qt::WindowFlags());

  QGroupBox* ButtonGroup2;
  QRadioButton* resRadioButton;
  QRadioButton* eleRadioButton;
  QLineEdit* resLineEdit;
  QPushButton* resSelectButton;
  // resComboBox's current index picks the residual quantity handed to spinaxResidualSpec.
  QComboBox* resComboBox;
  QFrame* Line1;
  QLineEdit* eleLineEdit;
  QPushButton* eleSelectButton;
  QComboBox* eleComboBox;
  QFrame* Line2;
  QPushButton* plotButton;
  QPushButton* cancelButton;

public slots:
  virtual void slotEnableFields();
  virtual void slotPlotFile();
  virtual void slotSelectEleFile();
  virtual void slotSelectResFile();
};
