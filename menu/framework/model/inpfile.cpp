#include "inpfile.h"

#include "keyword.h"
#include "menulookup.h"
#include "panel.h"
#include "base/fileutil.h"
#include "base/lockfile.h"
#include "base/message.h"
#include "base/namedrefs.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTextStream>

#include <memory>

namespace {

QByteArray contentHash(const QByteArray& bytes) { return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256); }

// Hash of the file PATH as it is now; empty when it is gone or cannot be read.
QByteArray diskContentHash(const QString& path) {
  QFile file(path);
  if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) return QByteArray();
  const QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError) return QByteArray();
  return contentHash(bytes);
}

// PATH as one spelling: through links and "..", also when the file does not exist yet.
QString samePath(const QString& path) {
  const QFileInfo info(path);
  const QString canonical = info.canonicalFilePath();
  return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

}  // namespace

// The input file is the one kind of keyword file: the keyword's file seen as what it is.
t_inpfile* t_keyword::inpFile() const { return dynamic_cast<t_inpfile*>(keyFile()); }

t_inpfile::t_inpfile(const QString& name, int menuId) : name_(expandEnvVars(name)), menuId_(menuId) { open(); }

t_inpfile::~t_inpfile() {
  qDeleteAll(panels_);
  qDeleteAll(keywords_);
  if (!keepLock_ && !name_.isEmpty() && holdsLock(name_)) unlockFile(name_);
}

void t_inpfile::open() {
  qDeleteAll(panels_);
  qDeleteAll(keywords_);
  panels_.clear();
  keywords_.clear();
  current_ = -1;
  QFile file(name_);
  if (name_.isEmpty() || !file.open(QIODevice::ReadOnly)) {
    showMessage(QStringLiteral("Cannot open INP file ") + name_);
    openState_ = 1;
    return;
  }
  openState_ = 0;
  const QByteArray bytes = file.readAll();
  file.close();
  diskHash_ = contentHash(bytes);
  t_linestream in(bytes);

  QString line;
  bool panelAhead = false;
  while (!in.atEnd()) {
    line = in.readLine().trimmed();
    if (line.isEmpty()) continue;
    if (line.contains(QLatin1String("BEGIN_PANEL"))) {
      panelAhead = true;
      break;
    }
    keywords_ << new t_keyword(line, in, this);
  }
  int number = 0;
  while (panelAhead) {
    panels_ << new t_panel(line, in, keywords_, ++number);
    panelAhead = false;
    while (!in.atEnd()) {
      line = in.readLine();
      if (line.contains(QLatin1String("BEGIN_PANEL"))) {
        panelAhead = true;
        break;
      }
    }
  }
  recordReadState();
}

void t_inpfile::recordReadState() {
  readShown_.clear();
  readValues_.clear();
  for (const t_keyword* k : keywords_) {
    if (k->name().isEmpty() || readShown_.contains(k->name())) continue;
    readShown_.insert(k->name(), shownState(*k));
    readValues_.insert(k->name(), qMakePair(k->values(), k->displayValues()));
  }
}

t_inpfile::t_nameLock::t_nameLock(const QString& name) : name_(name) {
  if (holdsLock(name_)) {
    held_ = true;  // an outer step of this process holds it already
    return;
  }
  // A folder that takes no new file takes no lock file either, from no menu: the save goes on
  // without one (a writable file in it is rewritten in place).
  const QFileInfo folder(QFileInfo(name_).absolutePath());
  if (folder.isDir() && !folder.isWritable()) {
    held_ = true;
    return;
  }
  const t_menuLookup& conf = menuLookup();
  held_ = taken_ = lockFile(name_, conf.counterLockAttempts(), conf.counterLockPause(), true);
}

t_inpfile::t_nameLock::~t_nameLock() {
  if (taken_) unlockFile(name_);
}

bool t_inpfile::deletedOnDisk() const { return openState_ == 0 && !name_.isEmpty() && !QFileInfo::exists(name_); }

QStringList t_inpfile::shownState(const t_keyword& key) {
  QStringList state = key.displayValues();
  // A selection of several files shows "SELECTED"; the names are its values (compared without
  // directory and extension, which the evaluation adds).
  if (key.displayValue().trimmed() == QLatin1String("SELECTED")) {
    state << QStringLiteral("|");
    for (const QString& v : key.values()) state << stripPath(key.withoutExtension(v));
  }
  return state;
}

bool t_inpfile::isOwnFile(const QString& name) const {
  return openState_ == 0 && !name_.isEmpty() && samePath(expandEnvVars(name)) == samePath(name_);
}

bool t_inpfile::changedOnDisk() const {
  if (openState_ != 0) return false;
  const QByteArray now = diskContentHash(name_);
  return !now.isEmpty() && now != diskHash_;
}

void t_inpfile::acceptDiskState() {
  const QByteArray now = diskContentHash(name_);
  if (!now.isEmpty()) diskHash_ = now;
}

QStringList t_inpfile::carryEdits(const t_inpfile& edited) {
  QStringList conflicts;
  QSet<QString> seen;
  for (const t_keyword* mine : edited.keywords()) {
    const QString& name = mine->name();
    if (name.isEmpty() || seen.contains(name)) continue;
    seen.insert(name);
    const QStringList read = edited.readShown_.value(name);
    const QStringList now = shownState(*mine);
    if (now == read) continue;  // not edited
    t_keyword* later = findKeyword(name);
    const QString shown = name + QStringLiteral(": ") + mine->displayValues().join(QLatin1Char(' '));
    if (!later) {
      conflicts << shown;
      continue;
    }
    const QStringList theirs = shownState(*later);
    if (theirs == now) continue;  // the same change on both sides
    if (theirs != read) {
      conflicts << shown;
      continue;
    }
    later->setDisplayValues(mine->displayValues());
    if (mine->displayValue().trimmed() == QLatin1String("SELECTED")) later->setValues(mine->values());
  }
  return conflicts;
}

QString t_inpfile::name() const { return openState_ == 1 ? QString() : name_; }

t_keyword* t_inpfile::findKeyword(const QString& name) const {
  if (name.isEmpty()) return nullptr;  // the comment lines after the last block have no name
  for (t_keyword* k : keywords_)
    if (k->name() == name) return k;
  return nullptr;
}

QString t_inpfile::value(const QString& name) const {
  const t_keyword* k = findKeyword(name);
  return k ? k->value().trimmed() : QString();
}

t_panel* t_inpfile::firstPanel() {
  current_ = 0;
  return currentPanel();
}

t_panel* t_inpfile::nextPanel() {
  if (current_ < panels_.size()) ++current_;
  return currentPanel();
}

t_panel* t_inpfile::prevPanel() {
  if (current_ >= 0) --current_;
  return currentPanel();
}

t_panel* t_inpfile::currentPanel() const {
  return current_ >= 0 && current_ < panels_.size() ? panels_.at(current_) : nullptr;
}

bool t_inpfile::findPanel(t_panel* panel) {
  const int at = panels_.indexOf(panel);
  if (at < 0) return false;
  current_ = at;
  return true;
}

bool t_inpfile::hasPanels() const {
  if (!panels_.isEmpty()) return true;
  showMessage(QStringLiteral("No panels found in ") + name_);
  return false;
}

bool t_inpfile::write(const QString& name, bool unchangedOnly) {
  if (openState_ != 0) {
    // Nothing was read: writing would replace the file by an empty one.
    showWarning(QStringLiteral("Cannot write into file ") + expandEnvVars(name));
    return false;
  }
  // A file that cannot be written is reported before the resolution uses up a job number or
  // runs an auxiliary program.
  const QString path = expandEnvVars(name);
  QString reason;
  if (!canWriteWholeFile(path, &reason)) {
    showWarning(QStringLiteral("Cannot write into file ") + path + QStringLiteral(":\n") + reason);
    return false;
  }
  if (!resolveKeys(true)) return false;
  QString text;
  QTextStream ts(&text);
  for (t_keyword* k : keywords_) k->write(ts);
  for (t_panel* p : panels_) p->write(ts);
  ts.flush();
  const bool own = isOwnFile(path);
  // The resolution may have waited for the job counter or an auxiliary program: a save of
  // another menu in the meantime is not replaced. The check and the write hold the file's
  // lock, so that no other menu's save falls between them.
  std::unique_ptr<t_nameLock> lock;
  if (unchangedOnly && own) {
    lock.reset(new t_nameLock(name_));
    if (!lock->held()) return false;  // reported by the lock
    if (changedOnDisk()) {
      showMessage(QStringLiteral("File changed on disk while it was being saved, not written:\n") + path);
      return false;
    }
  }
  // Any character beyond Latin-1 (set from a dialog, not typed into a field) is written as its
  // UTF-8 bytes, never as '?'.
  const QByteArray bytes = eightBitForm(text).toLatin1();
  if (!writeWholeFile(path, bytes, &reason)) {
    showWarning(QStringLiteral("Cannot write into file ") + path + QStringLiteral(":\n") + reason);
    return false;
  }
  if (own) {
    // What was written is the state that a later save compares with.
    diskHash_ = contentHash(bytes);
    recordReadState();
  }
  return true;
}

bool t_inpfile::save() {
  QString target = name_;
  t_menuLookup& conf = menuLookup();
  const QString from = expandEnvVars(conf.value(QStringLiteral("PTH_INP")));
  if (!from.isEmpty()) {
    const int at = target.indexOf(from);
    if (at >= 0) target.replace(at, from.length(), expandEnvVars(conf.value(QStringLiteral("PTH_INP_OUT"))));
  }
  if (!isOwnFile(target)) return write(target);
  // The check for another menu's save, the merge and the write hold the file's lock: two
  // saves at the same moment take turns, and the second one merges the first one's change.
  const t_nameLock lock(name_);
  if (!lock.held()) return false;  // reported by the lock
  if (!changedOnDisk()) return write(target, true);
  // Another save changed the file since it was read or written here: its changes are kept,
  // and the keywords changed here since are written over them.
  t_inpfile fresh(name_, menuId_);
  fresh.keepLock();  // the lock on the name stays with this save
  if (fresh.openState() != 0) return false;  // reported by the read
  QSet<QString> seen;
  for (const t_keyword* mine : keywords_) {
    const QString& name = mine->name();
    if (name.isEmpty() || seen.contains(name)) continue;
    seen.insert(name);
    const auto read = readValues_.value(name);
    if (mine->values() == read.first && mine->displayValues() == read.second) continue;  // not changed here
    t_keyword* later = fresh.findKeyword(name);
    if (!later) continue;  // the other save removed it
    later->setValues(mine->values());
    later->setDisplayValues(mine->displayValues());
  }
  if (!fresh.write(target, true)) return false;
  // This copy now holds what was written, as if it had been read: a later save merges only
  // the changes made here after this one.
  for (t_keyword* mine : keywords_) {
    if (mine->name().isEmpty()) continue;
    const t_keyword* written = fresh.findKeyword(mine->name());
    if (!written) continue;
    mine->setValues(written->values());
    mine->setDisplayValues(written->displayValues());
  }
  diskHash_ = fresh.diskHash_;
  recordReadState();
  return true;
}

bool t_inpfile::resolveKeys(bool advance) {
  t_menuLookup& conf = menuLookup();
  const bool outer = conf.resolving();
  if (outer && conf.resolutionFailed()) {
    resolutionFailed_ = true;
    return false;
  }
  if (!outer) conf.takeResolutionFailure();
  conf.setResolving(true);
  sysoutName_.clear();
  syserrName_.clear();
  const bool ok = resolveSteps(advance);
  conf.setResolving(outer);
  resolutionFailed_ = !ok;
  if (!ok && !outer) showMessage(conf.takeResolutionFailure());
  return ok;
}

bool t_inpfile::resolveSteps(bool advance) {
  t_menuLookup& conf = menuLookup();
  // Pointed keywords first, each at most once.
  QSet<t_keyword*> handled;
  for (t_keyword* k : keywords_) {
    const QString pointer = k->description().pointer();
    if (pointer.isEmpty()) continue;
    if (k->description().widget() == QLatin1String("selwin")) {
      const QString shown = k->displayValue().trimmed();
      if (!shown.contains(QLatin1Char('*')) && !shown.contains(QLatin1Char('?')) && shown != QLatin1String("$first"))
        continue;
    }
    t_keyword* target = findKeyword(pointer);
    if (!target || handled.contains(target)) continue;
    handled.insert(target);
    target->updateValues(true, true);
    if (conf.resolutionFailed()) return false;
  }

  const t_keyword* sysodef = findKeyword(QStringLiteral("SYSODEF"));
  const t_keyword* errmrg = findKeyword(QStringLiteral("ERRMRG"));
  for (t_keyword* k : keywords_) {
    if (k->updateIfSave() || !k->description().hasTaskhop()) k->updateValues(false, true);
    if (conf.resolutionFailed()) return false;
    k->evalValues();
    if (conf.resolutionFailed()) return false;

    if (k->name() == QLatin1String("SYSOUT")) {
      if (sysodef) {
        const bool keep = sysodef->value().trimmed() != QLatin1String("1") && !k->displayValue().trimmed().isEmpty();
        if (!keep) k->setValue(outputName(advance));
      } else if (k->displayValue().trimmed().isEmpty()) {
        k->setValue(outputName(advance));
        k->setDisplayValues(QStringList(QString()));
      }
      sysoutName_ = k->value();
    } else if (k->name() == QLatin1String("SYSERR")) {
      if (errmrg) {
        if (errmrg->value().trimmed() == QLatin1String("0")) syserrName_ = k->value();
      } else if (!k->values().isEmpty()) {
        syserrName_ = k->value();
      }
    }
  }
  return true;
}

QString t_inpfile::outputName(bool advance) {
  t_menuLookup& conf = menuLookup();
  const QString program = stripPath(name_, true);
  const bool parentTool = program == QLatin1String("GORLAN") || program == QLatin1String("VESTIK");
  const QString base = conf.directory(parentTool ? QStringLiteral("PTH_OUT") : QStringLiteral("DIR_OUT")) + program;
  const QString failed = base + QStringLiteral(".XXX");
  const QString counter = expandEnvVars(base + QStringLiteral(".J"));
  // The counter's lock of a menu that was killed while holding it is taken over at once.
  if (!lockFile(counter, conf.counterLockAttempts(), conf.counterLockPause(), true)) return failed;

  QFile file(counter);
  if (!file.open(QIODevice::ReadWrite)) {
    showMessage(QStringLiteral("Cannot Open File ") + counter);
    unlockFile(counter);
    return failed;
  }
  const QByteArray content = file.readAll();
  file.close();
  const int m = qBound(0, conf.value(QStringLiteral("MAXJOBNUM")).toInt(), 999);
  int n = 0;
  if (!content.isEmpty()) {
    n = leadingInt(QString::fromLatin1(content));
    // The last run's extension; a counter that wrapped to 0 was last handed out as M.
    if (!advance) n = n > 0 ? n - 1 : m;
  }
  const QString extension = m <= 99 ? QString::asprintf(".L%2.2d", n) : QString::asprintf(".%3.3d", n);

  if (!conf.findKeywordSilently(QStringLiteral("EDIT_KEYWORD"))) {
    ++n;
    if (n > m) n = 0;
    const QByteArray line = QString::asprintf(" %3d     NEXT OUTPUT-FILE EXTENSION\n", n).toLatin1();
    QString reason;
    if (!writeWholeFile(counter, line, &reason)) {
      // The counter did not advance: handing out the extension would repeat it next time.
      showWarning(QStringLiteral("Cannot write into file ") + counter + QStringLiteral(":\n") + reason);
      unlockFile(counter);
      return failed;
    }
  }
  unlockFile(counter);
  return base + extension;
}
