#include "rpe.h"

#include "parentutil.h"
#include "platform.h"
#include "base/crepro.h"
#include "base/fileutil.h"
#include "base/lockfile.h"
#include "base/message.h"
#include "model/inpfile.h"
#include "model/keyword.h"
#include "model/menuconf.h"
#include "model/menuvars.h"
#include "widgets/filedialog.h"
#include "widgets/selwin.h"
#include "windows/mainwin.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextStream>

// --- Scripts --------------------------------------------------------------------------------

QStringList scriptPrograms(const QString& script, bool* ok) {
  QStringList programs;
  QFile file(expandEnvVars(menuConf().directory(QStringLiteral("PTH_SCRIPT")) + script));
  if (!file.open(QIODevice::ReadOnly)) {
    if (ok) *ok = false;
    return programs;
  }
  if (ok) *ok = true;
  static const QRegularExpression pgmnam(QStringLiteral("PGMNAM\\s*=\\s*"));
  QString current;
  while (!file.atEnd()) {
    const QString line = QString::fromLatin1(file.readLine());
    if (line.trimmed().startsWith(QLatin1Char('#'))) continue;
    const QRegularExpressionMatch m = pgmnam.match(line);
    if (m.hasMatch()) {
      const int a = line.indexOf(QLatin1Char('"'), m.capturedEnd());
      const int b = a < 0 ? -1 : line.indexOf(QLatin1Char('"'), a + 1);
      current = b > a ? line.mid(a + 1, b - a - 1) : QString();
    } else if (line.contains(QLatin1String("RUN_PGMS")) && !current.isEmpty()) {
      programs << current;
    }
  }
  return programs;
}

// --- CPU file -------------------------------------------------------------------------------

t_cpuentry t_cpuentry::parse(const QString& line) {
  QStringList words;
  splitQuoted(line.trimmed(), words);
  while (!words.isEmpty() && words.first().trimmed().isEmpty()) words.removeFirst();
  t_cpuentry e;
  const auto word = [&words](int i) { return i < words.size() ? words[i].trimmed() : QString(); };
  e.name = word(0);
  e.command = word(1);
  e.text = word(2);
  e.first = leadingInt(word(3));
  e.jobs = leadingInt(word(4));
  e.sixth = leadingInt(word(5));  // 0 when missing or empty
  e.valid = true;
  if (!e.command.contains(QLatin1String("<COMMAND>"))) {
    showMessage(QStringLiteral("<COMMAND> part not found for CPU ") + e.name);
    e.valid = false;
  }
  if (!e.command.contains(QLatin1String("<ARGV>"))) {
    showMessage(QStringLiteral("<ARGV> part not found for CPU ") + e.name);
    e.valid = false;
  }
  return e;
}

QString t_cpuentry::format() const {
  const auto q = [](const QString& s) { return QLatin1Char('"') + s + QLatin1Char('"'); };
  return QStringList{q(name), q(command), q(text), q(QString::number(first)), q(QString::number(jobs)),
                     q(QString::number(sixth))}
      .join(QLatin1Char(' '));
}

t_cpufile::t_cpufile(const QString& name, bool reset) : name_(expandEnvVars(name)) {
  lockAndRead();
  if (valid_ && reset) {
    for (t_cpuentry& e : entries_) e.jobs = 0;
    writeAndUnlock();
  } else if (locked_) {
    unlockFile(name_);
    locked_ = false;
  }
}

t_cpufile::~t_cpufile() {
  if (locked_) unlockFile(name_);
  delete file_;
}

bool t_cpufile::lockAndRead() {
  t_menuconf& conf = menuConf();
  const bool console = conf.consoleMode();
  conf.setConsoleMode(true);  // the lock's own messages go to standard output
  locked_ = lockWithStaleCheck(name_, 1000, 0.01);
  conf.setConsoleMode(console);
  if (!locked_) {
    // The user of the window is told as well: which file, and who holds it.
    const QString holder = lockHolder(name_);
    showWarning(QStringLiteral("CPU File ") + name_ + QStringLiteral(" cannot be locked") +
                (holder.isEmpty() ? QString() : QStringLiteral(":\nit is locked by ") + holder));
    return false;
  }
  return read();
}

bool t_cpufile::read() {
  valid_ = false;
  if (name_.isEmpty()) {
    showMessage(QStringLiteral("Error creating CPU File"));
    return false;
  }
  delete file_;
  file_ = new t_inpfile(name_, -1);
  file_->keepLock();  // the lock is this object's: taken by lockAndRead, given up by writeAndUnlock
  if (file_->name().isEmpty()) return false;  // reported by the read
  const t_keyword* list = file_->findKeyword(QStringLiteral("LIST_OF_CPUS"));
  if (!list) {
    showMessage(QStringLiteral("LIST_OF_CPUS not found in ") + name_ + QStringLiteral("\nThis may not be a CPU File!"));
    return false;
  }
  if (list->values().isEmpty()) {
    showMessage(QStringLiteral("Empty list of CPUs in ") + name_);
    return false;
  }
  if (!entries_.isEmpty() && entries_.size() != list->values().size())
    showMessage(QStringLiteral("Number of CPUs changed in ") + name_);
  entries_.clear();
  bool all = true;
  for (const QString& line : list->values()) {
    entries_ << t_cpuentry::parse(line);
    all = all && entries_.last().valid;
  }
  valid_ = all;
  return valid_;
}

bool t_cpufile::write() {
  written_ = false;
  if (!valid_ || !file_) return false;
  t_keyword* list = file_->findKeyword(QStringLiteral("LIST_OF_CPUS"));
  if (!list) {
    showMessage(QStringLiteral("LIST_OF_CPUS not found in ") + name_);
    return false;
  }
  // A list shown in a panel is written from its field's texts, one table row per computer
  // (uniline); any other field would write its own text instead of the rows and lose computers.
  const QString widget = list->description().widget();
  if (!widget.isEmpty() && widget != QLatin1String("uniline")) {
    showMessage(QStringLiteral("LIST_OF_CPUS in ") + name_ + QStringLiteral(" is shown as a ") + widget +
                QStringLiteral(" field, not as a table (uniline)\nThe file is not written"));
    return false;
  }
  QStringList lines;
  for (const t_cpuentry& e : entries_) lines << e.format();
  list->setValues(lines);
  if (!widget.isEmpty()) list->setDisplayValues(lines);
  if (!file_->save()) return false;  // reported by the save
  // Written only when the file on disk holds these entries.
  t_inpfile check(name_, -1);
  check.keepLock();  // the CPU file's lock stays until writeAndUnlock releases it
  const t_keyword* back = check.name().isEmpty() ? nullptr : check.findKeyword(QStringLiteral("LIST_OF_CPUS"));
  QStringList onDisk;
  if (back)
    for (const QString& line : back->values()) onDisk << t_cpuentry::parse(line).format();
  if (onDisk != lines) {
    showMessage(QStringLiteral("CPU File ") + name_ + QStringLiteral(" was written but does not hold the new entries"));
    return false;
  }
  written_ = true;
  return true;
}

bool t_cpufile::writeAndUnlock() {
  if (!locked_) return false;
  const bool ok = write();
  tl::platform::sleepMilliseconds(10);
  unlockFile(name_);
  locked_ = false;
  return ok;
}

QString rpeProgram() {
  t_menuconf& conf = menuConf();
  QString exe = conf.findKeywordSilently(QStringLiteral("RPE_EXE")) ? conf.value(QStringLiteral("RPE_EXE")) : QString();
  if (exe.isEmpty()) exe = QStringLiteral("RPE");
  return conf.pgmDirectory(QStringLiteral("RPE")) + exe;
}

// --- Menu actions ---------------------------------------------------------------------------

QString t_mainwin::pcfSkeleton(const QString& file, bool copy) {
  t_menuconf& conf = menuConf();
  QString pcf;
  if (!file.isEmpty()) {
    pcf = expandEnvVars(file);
  } else {
    pcf = getFileName(expandEnvVars(conf.directory(QStringLiteral("PTH_PCF"))),
                      QStringLiteral("*.") + conf.value(QStringLiteral("EXT_PCF")) + QStringLiteral(";;*.*"), this,
                      QStringLiteral("pcfFile"), QStringLiteral("Process Control File"));
    if (pcf.isEmpty()) return QString();
  }

  QString skeleton = expandEnvVars(conf.inpFileName(QString::fromLatin1(pcfEditorKeyword())));
  if (skeleton.isEmpty()) return QString();
  if (!offerMasterCopy(skeleton, !conf.consoleMode())) return QString();
  bool privateCopy = false;
  if (copy) {
    const QString own = skeleton + QLatin1Char('_') + conf.jobSuffix();
    if (copyFile(skeleton, own)) return QString();
    skeleton = own;
    privateCopy = true;
  }

  t_keyword pcfKey(QStringLiteral("FILE_PCF"));
  pcfKey.setValue(pcf);
  t_keyword skeletonKey(QStringLiteral("FILE_SKELETON"));
  skeletonKey.setValue(skeleton);
  t_keyword dummy(QStringLiteral("DUMMY"));
  if (dummy.taskhop(QStringLiteral("PCF_EDIT"), {&pcfKey, &skeletonKey}) == 0) return skeleton;
  if (privateCopy) QFile::remove(skeleton);
  return QString();
}

void t_mainwin::edtRPE() {
  t_menuconf& conf = menuConf();
  const QString skeleton = pcfSkeleton(QString(), false);
  if (skeleton.isEmpty()) return;
  t_inpfile panel(skeleton, -1);
  if (panel.name().isEmpty()) return;  // reported by the read
  const t_keyword* scripts = panel.findKeyword(QStringLiteral("LIST_OF_SCRIPTS"));
  if (!scripts) {
    showMessage(QStringLiteral("edtRPE: keyword not found: LIST_OF_SCRIPTS"));
    return;
  }
  const QString ext = conf.value(QStringLiteral("EXT_INP"));
  QStringList items;
  QStringList missing;
  for (const QString& line : scripts->values()) {
    QStringList words;
    splitQuoted(line.trimmed(), words);
    while (!words.isEmpty() && words.first().trimmed().isEmpty()) words.removeFirst();
    const auto word = [&words](int i) { return i < words.size() ? words[i].trimmed() : QString(); };
    bool ok = false;
    const QStringList programs = scriptPrograms(word(1), &ok);
    if (!ok) {
      if (!missing.contains(word(1))) missing << word(1);
      continue;
    }
    for (const QString& p : programs)
      items << QStringLiteral("%1 %2 %3 %4")
                   .arg(word(0), 4)
                   .arg(word(1), -10)
                   .arg(word(2), -10)
                   .arg(p + QLatin1Char('.') + ext);
  }
  if (!missing.isEmpty()) {
    QString text = QStringLiteral("Scripts Not found:\n");
    for (const QString& s : missing) text += s + QLatin1Char('\n');
    showMessage(text);
  }
  QStringList selected;
  t_seldial dialog(this, scripts->name(), items, selected, true);
  dialog.setObjectName(QStringLiteral("pcfPrograms"));
  if (dialog.exec() != 1) return;
  inpFileList.clear();
  const QString sep = dirSeparator();
  for (const QString& item : selected) {
    const QStringList words = item.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    if (words.size() < 4) continue;
    const QString optDir = conf.directory(QStringLiteral("PTH_OPT")) + words[2] + sep;
    inpFileList << optDir + words[3];
    // The option directory gets a copy of each of the menu's own files it does not hold yet.
    for (t_inpfile* menuFile : conf.menuFiles()) {
      const QString copy = expandEnvVars(optDir + stripPath(menuFile->fileName(), true) + QLatin1Char('.') + ext);
      if (!QFileInfo::exists(copy)) copyFile(menuFile->fileName(), copy);
    }
  }
  editInpFiles(false);
}

void t_mainwin::runRpe(const QString& inputFile) {
  t_menuconf& conf = menuConf();
  const QString request = conf.taskhopInpName();
  if (!lockWithStaleCheck(request, 50, 0.1)) {
    showMessage(QStringLiteral("Cannot lock file ") + request);
    return;
  }
  QString text;
  {
    QTextStream out(&text);
    t_keyword modus(QStringLiteral("MODUS"));
    modus.setValue(QStringLiteral("INTERACTIVE"));
    modus.write(out);
    t_keyword run(QStringLiteral("RUN_RPE"));
    run.setValue(inputFile);
    run.write(out);
  }
  if (!writeWholeFile(request, text.toLatin1())) {
    unlockFile(request);
    showMessage(QStringLiteral("Cannot write into file ") + request);
    return;
  }
  unlockFile(request);
  // The main menu file and the request file are two arguments of their own.
  crepro(rpeProgram(), QStringList{conf.menuFileName(), request}, true, true);
}
