// Plot dialogs: fill the choice lists, restore the remembered files and settings from the menu
// keywords, choose files, and plot the chosen quantity of the chosen file in a graph window,
// remembering the file's name (without directory) in the menu files at every plot.
#pragma once
#include "dlgforms.h"

#include <QString>

#include <functional>

class QLineEdit;
class t_keyword;
struct t_plotSpec;

// How the plot dialogs ask for one existing file: the dialog as parent, the start directory and
// the filter in the file dialog's form ("*.RES ;; *"); returns the chosen file's full path, or an
// empty text when nothing was chosen.
using t_plotFileChooser = std::function<QString(QWidget* parent, const QString& dir, const QString& filter)>;

// The chooser every select button of the plot dialogs calls. Empty (the default): the toolkit's
// standard open-file dialog with its default caption. Tests put a chooser of their own here to
// see which directory and filter a row asks for; assigning nullptr restores the default.
t_plotFileChooser& plotFileChooser();

class t_dlgNbodixImpl : public t_dlgNbodix {
  Q_OBJECT
public:
  explicit t_dlgNbodixImpl(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                           Qt::WindowFlags fl = Qt::WindowFlags());
public slots:
  void slotPlotFile() override;
  void slotSelectFile() override;

private:
  QString dir_;
  t_keyword* oldPlotFile_ = nullptr;
};

class t_dlgSpekImpl : public t_dlgSpek {
  Q_OBJECT
public:
  explicit t_dlgSpekImpl(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                         Qt::WindowFlags fl = Qt::WindowFlags());
public slots:
  void slotEnableRanges() override;
  void slotPlotFile() override;
  void slotSelectFile() override;

private:
  QString dir_;
  t_keyword* oldPlotFile_ = nullptr;
  t_keyword* oldArg_ = nullptr;
  t_keyword* oldSerie_ = nullptr;
  t_keyword* oldFreqMin_ = nullptr;
  t_keyword* oldFreqMax_ = nullptr;
  t_keyword* oldPerMin_ = nullptr;
  t_keyword* oldPerMax_ = nullptr;
};

class t_dlgFitkepImpl : public t_dlgFitkep {
  Q_OBJECT
public:
  explicit t_dlgFitkepImpl(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                           Qt::WindowFlags fl = Qt::WindowFlags());
public slots:
  void slotEnableFields() override;
  void slotPlotFile() override;
  void slotSelectBValFile() override;
  void slotSelectResFile() override;

private:
  QString dir_;
  t_keyword* oldResFile_ = nullptr;
  t_keyword* oldBValFile_ = nullptr;
};

class t_dlgLowdynImpl : public t_dlgLowdyn {
  Q_OBJECT
public:
  explicit t_dlgLowdynImpl(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                           Qt::WindowFlags fl = Qt::WindowFlags());
public slots:
  void slotEnableFields() override;
  void slotPlotFile() override;
  void slotSelectEleFile() override;
  void slotSelectResFile() override;

private:
  QString resDir_;
  QString eleDir_;
  t_keyword* oldResFile_ = nullptr;
  t_keyword* oldEleFile_ = nullptr;
};

class t_dlgStepraImpl : public t_dlgStepra {
  Q_OBJECT
public:
  explicit t_dlgStepraImpl(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                           Qt::WindowFlags fl = Qt::WindowFlags());
public slots:
  void slotEnableFields() override;
  void slotPlotFile() override;
  void slotSelectEleFile() override;
  void slotSelectHillFile() override;

private:
  QString hillDir_;
  QString eleDir_;
  t_keyword* oldHillFile_ = nullptr;
  t_keyword* oldEleFile_ = nullptr;
};

class t_dlgSpinaxImpl : public t_dlgSpinax {
  Q_OBJECT
public:
  explicit t_dlgSpinaxImpl(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                           Qt::WindowFlags fl = Qt::WindowFlags());
public slots:
  void slotEnableFields() override;
  void slotPlotFile() override;
  void slotSelectEleFile() override;
  void slotSelectResFile() override;

private:
  QString dir_;
  t_keyword* oldResFile_ = nullptr;
  t_keyword* oldEleFile_ = nullptr;
};
