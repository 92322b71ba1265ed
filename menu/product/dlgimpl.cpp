#include "dlgimpl.h"

#include "graphwin.h"
#include "plotenv.h"
#include "plotquantities.h"
#include "base/fileutil.h"
#include "base/message.h"
#include "model/inpfile.h"
#include "model/keyword.h"
#include "model/menuconf.h"
#include "model/menuvars.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTextStream>

namespace {

// The kind of file (extension keyword) each row of a plot dialog draws: its file filter,
// and the result keywords of the program's input file whose files it starts with.
const char* const kNbodixElements = "EXT_ELE";
const char* const kFitkepResiduals = "EXT_RES";
const char* const kFitkepBValues = "EXT_TAB";
const char* const kLowdynResiduals = "EXT_RES";
const char* const kLowdynElements = "EXT_ELE";

// Start directory of a file choice: the directory of a PTH_ keyword with named references
// expanded (ends with the separator).
QString startDir(const char* pathKeyword) {
  return expandEnvVars(menuConf().directory(QString::fromLatin1(pathKeyword)));
}

t_keyword* remembered(const char* name) { return menuConf().findKeyword(QString::fromLatin1(name)); }

// The result files of one kind that the last run of the current job named: the job's input
// file (INPUT in the root's INP directory, with the job identifier appended as Run Program
// edits and runs it) describes each result keyword by its field (path DIR_OUT, the output
// folder) and the kind of its files (ext, the extension keyword such as EXT_ELE); the files
// that every result keyword of the kind EXTENSION names on its value line (in whatever
// folder: the line the program reads) are taken, expanded, in the order of the file. So a row of a plot dialog states its kind once, for its file filter and for these
// files, and a result keyword added to a program's input file is found without a list here.
// FRESH holds the files written since the input file was last saved (the menu saves it at
// the start of every run), OLDER those left by an earlier run (the residuals of an orbit
// determination after an ephemeris run, which writes none). Files that do not exist are left
// out; the input file is only read.
struct t_runFiles {
  QStringList fresh;
  QStringList older;
};

t_runFiles programFiles(const char* input, const char* extension) {
  const QChar sep = dirSeparator();
  const QString path =
      menuConf().jobFileName(rootDir + sep + QStringLiteral("INP") + sep + QString::fromLatin1(input));
  t_runFiles files;
  if (rootDir.isEmpty() || !QFileInfo(path).isFile()) return files;
  const QDateTime saved = QFileInfo(path).lastModified();
  t_inpfile file(path, -1);
  for (t_keyword* key : file.keywords()) {
    const t_keydescr& d = key->description();
    if (d.path() != QLatin1String("DIR_OUT") || d.ext() != QLatin1String(extension)) continue;
    const QString f = fileNamedBy(key);
    const QFileInfo info(f);
    if (f.isEmpty() || !info.isFile()) continue;
    (info.lastModified() >= saved ? files.fresh : files.older) << f;
  }
  return files;
}

// The remembered file of KEY: a name without folder stands in the start directory DIR; a
// path (a file plotted from another folder) stands for itself. Empty when none is remembered.
QString rememberedFile(const t_keyword* key, const QString& dir) {
  if (!key || key->values().isEmpty()) return QString();
  const QString v = key->value().trimmed();
  if (v.isEmpty()) return QString();
  const QString path = expandEnvVars(v);
  return QDir::isAbsolutePath(path) ? path : dir + v;
}

// What KEY remembers of FILE: its name alone when it lies in the start directory DIR, else its
// whole path, with the root directory written ${TL} when the file lies below it (so that a
// root moved elsewhere still finds its files).
QString rememberedText(const QString& file, const QString& dir) {
  const QFileInfo info(file);
  if (!dir.isEmpty() && QDir(info.absolutePath()) == QDir(dir)) return stripPath(file);
  const QString path = info.isAbsolute() ? file : info.absoluteFilePath();
  const QString inRoot = replaceRootByTL(path, QFileInfo(expandEnvVars(rootDir)).absoluteFilePath());
  return inRoot.startsWith(QLatin1String("${TL}")) ? inRoot : path;
}

// The file a row starts with: the file of the last run of the current job; else the
// remembered file (see rememberedFile) when it exists; else a file of an earlier run; else the
// remembered file as it is. True when the row starts with a file of the last run.
bool restore(QLineEdit* edit, const QString& dir, const t_keyword* key, const t_runFiles& run = {}) {
  const QString old = rememberedFile(key, dir);
  if (!run.fresh.isEmpty())
    edit->setText(run.fresh.first());
  else if (!old.isEmpty() && QFileInfo(old).isFile())
    edit->setText(old);
  else if (!run.older.isEmpty())
    edit->setText(run.older.first());
  else if (!old.isEmpty())
    edit->setText(old);
  return !run.fresh.isEmpty();
}

// Two-row dialogs select the second row when only it holds a file of the last run.
void selectRunRow(bool firstHasRun, bool secondHasRun, QAbstractButton* second) {
  if (!firstHasRun && secondHasRun) second->setChecked(true);
}

QString filterFor(const char* extensionKeyword) {
  return QStringLiteral("*.") + menuConf().value(QString::fromLatin1(extensionKeyword)) + QStringLiteral(" ;; *");
}

void chooseFile(QWidget* parent, QLineEdit* edit, const QString& dir, const QString& filter) {
  const t_plotFileChooser& chooser = plotFileChooser();
  const QString file = chooser ? chooser(parent, dir, filter) : QFileDialog::getOpenFileName(parent, QString(), dir, filter);
  if (!file.isEmpty()) edit->setText(file);
}

void setRemembered(t_keyword* key, const QString& text) {
  key->setValue(text);
  key->displayFromValues();
}

// Remembers FILE (see rememberedText) in KEY and saves its menu file silently.
void rememberFile(t_keyword* key, const QString& file, const QString& dir) {
  if (!key) return;
  t_menuconf& conf = menuConf();
  conf.setSilentMode(true);
  setRemembered(key, rememberedText(file, dir));
  key->saveInpFile();
  conf.setSilentMode(false);
}

// A refused FILE is not offered again: when KEY remembers it (see rememberedFile), KEY is
// emptied and its menu file saved silently.
void forgetFile(t_keyword* key, const QString& dir, const QString& file) {
  const QString old = rememberedFile(key, dir);
  if (old.isEmpty() || QFileInfo(old).absoluteFilePath() != QFileInfo(file).absoluteFilePath()) return;
  t_menuconf& conf = menuConf();
  conf.setSilentMode(true);
  setRemembered(key, QString());
  key->saveInpFile();
  conf.setSilentMode(false);
}

// Plot without a file name: says that a file is needed instead of failing to open "".
bool haveFile(const QString& file) {
  if (!file.trimmed().isEmpty()) return true;
  showMessage(QStringLiteral("No file to plot: type the name of a result file or choose one with Select"));
  return false;
}

// Plots FILE; it is remembered in KEY only when the file could be read, and forgotten when
// it is the remembered file and cannot be read, so that the dialog never starts with a file it
// has refused. A reading the user stopped changes neither.
void plotTable(QWidget* parent, const QString& file, const t_plotSpec& spec, t_keyword* key = nullptr,
               const QString& dir = QString()) {
  t_graphwin window(parent, file, stripPath(file), spec);
  if (window.cancelled()) return;
  if (window.hasData())
    rememberFile(key, file, dir);
  else
    forgetFile(key, dir, file);
  window.exec();
}

void enableRow(bool on, std::initializer_list<QWidget*> widgets) {
  for (QWidget* w : widgets) w->setEnabled(on);
}

}  // namespace

t_plotFileChooser& plotFileChooser() {
  static t_plotFileChooser chooser;
  return chooser;
}

// ---- NBODIX ---------------------------------------------------------------------------------

t_dlgNbodixImpl::t_dlgNbodixImpl(QWidget* parent, const char* name, bool modal, Qt::WindowFlags fl)
    : t_dlgNbodix(parent, name, modal, fl) {
  elementSel->addItems(plotquantities::nbodixItems());
  dir_ = startDir("PTH_NBODIX_ORB");
  oldPlotFile_ = remembered("NBODIX_OLDPLOTFILE");
  restore(lineEdit, dir_, oldPlotFile_, programFiles("NBODIX.INP", kNbodixElements));
}

void t_dlgNbodixImpl::slotSelectFile() { chooseFile(this, lineEdit, dir_, filterFor(kNbodixElements)); }

void t_dlgNbodixImpl::slotPlotFile() {
  const QString file = lineEdit->text();
  if (!haveFile(file)) return;
  plotTable(this, file, plotquantities::nbodixSpec(elementSel->currentIndex()), oldPlotFile_, dir_);
}

// ---- SPEKTRO --------------------------------------------------------------------------------

t_dlgSpekImpl::t_dlgSpekImpl(QWidget* parent, const char* name, bool modal, Qt::WindowFlags fl)
    : t_dlgSpek(parent, name, modal, fl) {
  argumentSel->addItems(plotquantities::spektroArguments());
  t_menuconf& conf = menuConf();
  conf.setSilentMode(true);
  dir_ = startDir("PTH_SPEKTRO");
  oldPlotFile_ = remembered("SPEKTRO_OLDPLOTFILE");
  oldArg_ = remembered("SPEKTRO_OLDARG");
  oldSerie_ = remembered("SPEKTRO_OLDSERIE");
  oldFreqMin_ = remembered("SPEKTRO_OLDFREQMIN");
  oldFreqMax_ = remembered("SPEKTRO_OLDFREQMAX");
  oldPerMin_ = remembered("SPEKTRO_OLDPERMIN");
  oldPerMax_ = remembered("SPEKTRO_OLDPERMAX");
  conf.setSilentMode(false);

  restore(lineEdit, dir_, oldPlotFile_);
  seriesSpinBox->setValue(oldSerie_ ? oldSerie_->value().trimmed().toInt() : 1);
  freqRangeHigh->setText(oldFreqMax_ ? oldFreqMax_->value() : QString());
  freqRangeLow->setText(oldFreqMin_ ? oldFreqMin_->value() : QString());
  perRangeHigh->setText(oldPerMax_ ? oldPerMax_->value() : QString());
  perRangeLow->setText(oldPerMin_ ? oldPerMin_->value() : QString());
  // A remembered argument that is not one of the choices falls back to the first choice.
  int arg = oldArg_ ? oldArg_->value().trimmed().toInt() : 0;
  if (arg < 0 || arg >= argumentSel->count()) arg = 0;
  argumentSel->setCurrentIndex(arg);
  slotEnableRanges();
}

void t_dlgSpekImpl::slotEnableRanges() {
  const bool frequency = argumentSel->currentText() == QLatin1String("Frequency");
  enableRow(frequency, {freqRangeLow, freqRangeHigh});
  enableRow(!frequency, {perRangeLow, perRangeHigh});
}

void t_dlgSpekImpl::slotSelectFile() { chooseFile(this, lineEdit, dir_, QStringLiteral("*")); }

void t_dlgSpekImpl::slotPlotFile() {
  const QString file = lineEdit->text();
  if (!haveFile(file)) return;
  const int arg = argumentSel->currentIndex();

  // Every setting whose keyword exists is stored; each menu file that holds one of them is
  // then saved once, so that no setting is lost when they live in different menu files.
  QList<t_inpfile*> changed;
  auto store = [&changed](t_keyword* key, const QString& text) {
    if (!key) return;
    setRemembered(key, text);
    if (key->inpFile() && !changed.contains(key->inpFile())) changed.append(key->inpFile());
  };
  t_menuconf& conf = menuConf();
  conf.setSilentMode(true);
  // The file's name only when the file can be read: the dialog never starts with a file that
  // could not be plotted.
  if (QFile(file).open(QIODevice::ReadOnly))
    store(oldPlotFile_, rememberedText(file, dir_));
  else if (QFileInfo(rememberedFile(oldPlotFile_, dir_)).absoluteFilePath() == QFileInfo(file).absoluteFilePath())
    store(oldPlotFile_, QString());
  store(oldSerie_, QString::asprintf("%d", seriesSpinBox->value()));
  store(oldFreqMax_, freqRangeHigh->text());
  store(oldFreqMin_, freqRangeLow->text());
  store(oldPerMax_, perRangeHigh->text());
  store(oldPerMin_, perRangeLow->text());
  store(oldArg_, QString::asprintf("%d", arg));
  for (t_inpfile* menuFile : changed) menuFile->save();
  conf.setSilentMode(false);

  const bool frequency = argumentSel->currentText() == QLatin1String("Frequency");
  const double low = plotquantities::rangeValue(frequency ? freqRangeLow->text() : perRangeLow->text());
  const double high = plotquantities::rangeValue(frequency ? freqRangeHigh->text() : perRangeHigh->text());
  plotTable(this, file, plotquantities::spektroSpec(frequency ? 0 : 1, seriesSpinBox->value(), low, high));
}

// ---- FITKEP ---------------------------------------------------------------------------------

t_dlgFitkepImpl::t_dlgFitkepImpl(QWidget* parent, const char* name, bool modal, Qt::WindowFlags fl)
    : t_dlgFitkep(parent, name, modal, fl) {
  bValComboBox->addItems(plotquantities::fitkepBValueItems());
  dir_ = startDir("PTH_FITKEP_ORB");
  oldResFile_ = remembered("FITKEP_OLDPLOTFILE_RES");
  const bool res = restore(resLineEdit, dir_, oldResFile_, programFiles("FITKEP.INP", kFitkepResiduals));
  oldBValFile_ = remembered("FITKEP_OLDPLOTFILE_BVAL");
  const bool bval = restore(bValLineEdit, dir_, oldBValFile_, programFiles("FITKEP.INP", kFitkepBValues));
  selectRunRow(res, bval, bValRadioButton);
  slotEnableFields();
}

void t_dlgFitkepImpl::slotEnableFields() {
  const bool first = resRadioButton->isChecked();
  enableRow(first, {resLineEdit, resSelectButton, resCheckBox});
  enableRow(!first, {bValLineEdit, bValSelectButton, bValComboBox});
}

void t_dlgFitkepImpl::slotSelectResFile() { chooseFile(this, resLineEdit, dir_, filterFor(kFitkepResiduals)); }
void t_dlgFitkepImpl::slotSelectBValFile() { chooseFile(this, bValLineEdit, dir_, filterFor(kFitkepBValues)); }

void t_dlgFitkepImpl::slotPlotFile() {
  if (resRadioButton->isChecked()) {
    const QString file = resLineEdit->text();
    if (!haveFile(file)) return;
    plotTable(this, file, plotquantities::fitkepResidualSpec(resCheckBox->isChecked()), oldResFile_, dir_);
  } else {
    const QString file = bValLineEdit->text();
    if (!haveFile(file)) return;
    plotTable(this, file, plotquantities::fitkepBValueSpec(bValComboBox->currentIndex()), oldBValFile_, dir_);
  }
}

// ---- LOWDYN ---------------------------------------------------------------------------------

t_dlgLowdynImpl::t_dlgLowdynImpl(QWidget* parent, const char* name, bool modal, Qt::WindowFlags fl)
    : t_dlgLowdyn(parent, name, modal, fl) {
  eleComboBox->addItems(plotquantities::lowdynElementItems());
  resDir_ = startDir("PTH_LOWDYN_OUT");
  oldResFile_ = remembered("LOWDYN_OLDPLOTFILE_RES");
  const bool res = restore(resLineEdit, resDir_, oldResFile_, programFiles("LOWDYN.INP", kLowdynResiduals));
  eleDir_ = startDir("PTH_LOWDYN_ORB");
  oldEleFile_ = remembered("LOWDYN_OLDPLOTFILE_ELE");
  const bool ele = restore(eleLineEdit, eleDir_, oldEleFile_, programFiles("LOWDYN.INP", kLowdynElements));
  selectRunRow(res, ele, eleRadioButton);
  slotEnableFields();
}

void t_dlgLowdynImpl::slotEnableFields() {
  const bool first = resRadioButton->isChecked();
  enableRow(first, {resLineEdit, resSelectButton});
  enableRow(!first, {eleLineEdit, eleSelectButton, eleComboBox});
}

void t_dlgLowdynImpl::slotSelectResFile() { chooseFile(this, resLineEdit, resDir_, filterFor(kLowdynResiduals)); }
void t_dlgLowdynImpl::slotSelectEleFile() { chooseFile(this, eleLineEdit, eleDir_, filterFor(kLowdynElements)); }

void t_dlgLowdynImpl::slotPlotFile() {
  if (!resRadioButton->isChecked()) {
    const QString file = eleLineEdit->text();
    if (!haveFile(file)) return;
    // Any text file passes the table filter: one that is no element table is named, not drawn.
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
      showMessage(QStringLiteral("Cannot open file ") + file);
      forgetFile(oldEleFile_, eleDir_, file);
      return;
    }
    bool table = true, stopped = false;
    t_graphwin::readingWithProgress(this, file, [&](const std::function<bool(qint64)>& progress) {
      table = plotquantities::isLowdynElementTable(in, progress, &stopped);
    });
    in.close();
    if (stopped) return;
    if (!table) {
      showMessage(QStringLiteral("Wrong format of file ") + file);
      forgetFile(oldEleFile_, eleDir_, file);
      return;
    }
    plotTable(this, file, plotquantities::lowdynElementSpec(eleComboBox->currentIndex()), oldEleFile_, eleDir_);
    return;
  }
  const QString file = resLineEdit->text();
  if (!haveFile(file)) return;
  // Positions or angles: told by the number of fields of the file's first line.
  QFile in(file);
  if (!in.open(QIODevice::ReadOnly)) {
    showMessage(QStringLiteral("Cannot open file ") + file);
    forgetFile(oldResFile_, resDir_, file);
    return;
  }
  plotquantities::t_lowdynLayout layout = plotquantities::lowdynWrong;
  bool stopped = false;
  t_graphwin::readingWithProgress(this, file, [&](const std::function<bool(qint64)>& progress) {
    layout = plotquantities::lowdynResidualLayout(in, progress, &stopped);
  });
  in.close();
  if (stopped) return;
  if (layout == plotquantities::lowdynWrong) {
    showMessage(QStringLiteral("Wrong format of file ") + file);
    forgetFile(oldResFile_, resDir_, file);
    return;
  }
  plotTable(this, file, plotquantities::lowdynResidualSpec(layout), oldResFile_, resDir_);
}

// ---- STEPRA ---------------------------------------------------------------------------------

t_dlgStepraImpl::t_dlgStepraImpl(QWidget* parent, const char* name, bool modal, Qt::WindowFlags fl)
    : t_dlgStepra(parent, name, modal, fl) {
  eleComboBox->addItems(plotquantities::stepraElementItems());
  hillDir_ = startDir("PTH_STEPRA_OUT");
  oldHillFile_ = remembered("STEPRA_OLDPLOTFILE_HILL");
  restore(hillLineEdit, hillDir_, oldHillFile_);
  eleDir_ = startDir("PTH_STEPRA_ORB");
  oldEleFile_ = remembered("STEPRA_OLDPLOTFILE_ELE");
  restore(eleLineEdit, eleDir_, oldEleFile_);
  slotEnableFields();
}

void t_dlgStepraImpl::slotEnableFields() {
  const bool first = hillRadioButton->isChecked();
  enableRow(first, {hillLineEdit, hillSelectButton});
  enableRow(!first, {eleLineEdit, eleSelectButton, eleComboBox});
}

void t_dlgStepraImpl::slotSelectHillFile() { chooseFile(this, hillLineEdit, hillDir_, QStringLiteral("*")); }
void t_dlgStepraImpl::slotSelectEleFile() { chooseFile(this, eleLineEdit, eleDir_, filterFor("EXT_ELE")); }

void t_dlgStepraImpl::slotPlotFile() {
  if (hillRadioButton->isChecked()) {
    const QString file = hillLineEdit->text();
    if (!haveFile(file)) return;
    plotTable(this, file, plotquantities::stepraHillSpec(), oldHillFile_, hillDir_);
  } else {
    const QString file = eleLineEdit->text();
    if (!haveFile(file)) return;
    plotTable(this, file, plotquantities::stepraElementSpec(eleComboBox->currentIndex()), oldEleFile_, eleDir_);
  }
}

// ---- SPINAX ---------------------------------------------------------------------------------

t_dlgSpinaxImpl::t_dlgSpinaxImpl(QWidget* parent, const char* name, bool modal, Qt::WindowFlags fl)
    : t_dlgSpinax(parent, name, modal, fl) {
  resComboBox->addItems(plotquantities::spinaxResidualItems());
  eleComboBox->addItems(plotquantities::spinaxElementItems());
  dir_ = startDir("PTH_SPINAX");
  oldResFile_ = remembered("SPINAX_OLDPLOTFILE_RES");
  restore(resLineEdit, dir_, oldResFile_);
  oldEleFile_ = remembered("SPINAX_OLDPLOTFILE_ELE");
  restore(eleLineEdit, dir_, oldEleFile_);
  slotEnableFields();
}

void t_dlgSpinaxImpl::slotEnableFields() {
  const bool first = resRadioButton->isChecked();
  enableRow(first, {resLineEdit, resSelectButton, resComboBox});
  enableRow(!first, {eleLineEdit, eleSelectButton, eleComboBox});
}

void t_dlgSpinaxImpl::slotSelectResFile() { chooseFile(this, resLineEdit, dir_, filterFor("EXT_RES")); }
void t_dlgSpinaxImpl::slotSelectEleFile() { chooseFile(this, eleLineEdit, dir_, filterFor("EXT_ELE")); }

void t_dlgSpinaxImpl::slotPlotFile() {
  if (resRadioButton->isChecked()) {
    const QString file = resLineEdit->text();
    if (!haveFile(file)) return;
    plotTable(this, file, plotquantities::spinaxResidualSpec(resComboBox->currentIndex()), oldResFile_, dir_);
  } else {
    const QString file = eleLineEdit->text();
    if (!haveFile(file)) return;
    plotTable(this, file, plotquantities::spinaxElementSpec(eleComboBox->currentIndex()), oldEleFile_, dir_);
  }
}
