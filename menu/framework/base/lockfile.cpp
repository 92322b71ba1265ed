#include "lockfile.h"

#include "message.h"
#include "platform.h"

#include <QFile>
#include <QFileInfo>


namespace {
QStringList& lockList() {
  // Never destroyed: files that close at process exit still release their locks.
  static QStringList* list = new QStringList;
  return *list;
}

int& ownerId() {
  static int pid = tl::platform::processId();
  return pid;
}

QString lockPath(const QString& name) { return name + QStringLiteral("_lk"); }
QString absolute(const QString& path) { return QFileInfo(path).absoluteFilePath(); }

// Whether the lock file PATH is this process's own: it holds exactly what this process of this
// computer writes (its process id and its host), so that a process of another computer with
// the same id never takes it for its own.
bool ownLock(const QString& path, int pid) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return false;
  return f.read(1024).toStdString() == tl::platform::lockFileContent(pid);
}
// The user interface's wait for a lock held by another process, from the first failed
// attempt to the end of the attempts (or the user's cancel).
class t_lockWait {
public:
  t_lockWait() = default;
  t_lockWait(const t_lockWait&) = delete;
  t_lockWait& operator=(const t_lockWait&) = delete;
  ~t_lockWait() { end(); }
  bool started() const { return ui_ != nullptr; }
  void start(t_userInterface* ui, const QString& name, int attempts, double pause) {
    ui_ = ui;
    const QString holder = lockHolder(name);
    ui_->beginWait(QStringLiteral("Waiting for the lock of\n") + name +
                       (holder.isEmpty() ? QString() : QStringLiteral("\nheld by ") + holder),
                   static_cast<int>(attempts * pause * 1000));
  }
  void end() {
    if (ui_) ui_->endWait();
    ui_ = nullptr;
  }

private:
  t_userInterface* ui_ = nullptr;
};
}  // namespace

int lockOwnerId() { return ownerId(); }
void setLockOwnerId(int pid) { ownerId() = pid; }

bool lockFile(const QString& name, int attempts, double pause, bool takeOverStale) {
  const QString path = lockPath(name);
  const std::string native = QFile::encodeName(path).toStdString();
  const int pid = lockOwnerId();
  const QString failure = QStringLiteral("lockFile: file\n") + name + QStringLiteral("\ncannot be locked");
  // A lock left by a process of this computer that has ended is taken over at once (a lock of
  // another computer is waited for: its process cannot be seen from here); the bound keeps
  // processes that keep taking over each other's stale locks from going round for ever.
  int takeovers = 0;
  const int pauseMs = static_cast<int>(pause * 1000);
  t_userInterface* ui = userInterface();
  t_lockWait wait;
  for (int i = 0; i < attempts;) {
    int error = 0;
    const tl::platform::LockCreate created = tl::platform::createLockFile(native, pid, error);
    if (created == tl::platform::LockCreate::Created && ownLock(path, pid)) {
      wait.end();
      lockList() << absolute(path);
      return true;
    }
    if (created == tl::platform::LockCreate::Failed) {
      wait.end();
      // No lock can be made here (missing or read-only folder, full disk): waiting cannot help.
      showWarning(failure + QLatin1Char('\n') + QString::fromLocal8Bit(tl::platform::errorText(error).c_str()));
      return false;
    }
    if (created == tl::platform::LockCreate::Exists && takeOverStale && takeovers < 100) {
      const tl::platform::StaleLock stale = tl::platform::removeStaleLockFile(native, error);
      if (stale == tl::platform::StaleLock::Removed || stale == tl::platform::StaleLock::Gone) {
        ++takeovers;
        continue;
      }
      if (stale == tl::platform::StaleLock::Failed) {
        wait.end();
        showWarning(failure + QLatin1Char('\n') + QString::fromLocal8Bit(tl::platform::errorText(error).c_str()));
        return false;
      }
    }
    ++i;
    // The window keeps painting while it waits, and the user may give up the wait.
    if (!wait.started() && ui) wait.start(ui, name, attempts, pause);
    if (!ui) {
      tl::platform::sleepMilliseconds(pauseMs);
    } else if (!ui->waitFor(pauseMs)) {
      break;  // the user gave up waiting
    }
  }
  wait.end();
  // A refusal (the warning icon), naming who holds the lock: this menu itself, or another
  // process (and its computer).
  const QString holder = lockHolder(name);
  if (holdsLock(name))
    showWarning(failure + QStringLiteral("\nit is held by this menu (") + holder + QStringLiteral(")"));
  else if (!holder.isEmpty())
    showWarning(failure + QStringLiteral("\nit is locked by ") + holder);
  else
    showWarning(failure);
  return false;
}

bool unlockFile(const QString& name) {
  const QString path = lockPath(name);
  if (QFileInfo::exists(path)) {
    if (!ownLock(path, lockOwnerId()) || !QFile::remove(path)) {
      showMessage(QStringLiteral("lockFile: cannot unlock file\n") + name);
      return false;
    }
  }
  lockList().removeAll(absolute(path));
  return true;
}

QString lockHolder(const QString& name) {
  QFile f(lockPath(name));
  if (!f.open(QIODevice::ReadOnly)) return QString();
  const QStringList lines = QString::fromLatin1(f.read(1024)).split(QLatin1Char('\n'));
  bool ok = false;
  const int pid = lines.value(0).trimmed().toInt(&ok);
  if (!ok || pid <= 0) return QString();
  const QString host = lines.value(1).trimmed();
  return QStringLiteral("process ") + QString::number(pid) +
         (host.isEmpty() ? QString() : QStringLiteral(" on computer ") + host);
}

bool holdsLock(const QString& name) { return lockList().contains(absolute(lockPath(name))); }

const QStringList& heldLocks() { return lockList(); }

void removeHeldLocks() {
  for (const QString& path : lockList()) QFile::remove(path);
  lockList().clear();
}
