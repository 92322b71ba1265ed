#include "lockfile.h"

#include "menuconf.h"
#include "message.h"
#include "platform.h"

#include <QFile>
#include <QFileInfo>


namespace {
QStringList& lockList() {
  static QStringList* list = new QStringList;  // never destroyed, see menuConf()
  return *list;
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
}  // namespace

bool lockFile(const QString& name, int attempts, double pause, bool takeOverStale) {
  const QString path = lockPath(name);
  const std::string native = QFile::encodeName(path).toStdString();
  const int pid = menuConf().processId();
  const QString failure = QStringLiteral("lockFile: file\n") + name + QStringLiteral("\ncannot be locked");
  // A lock left by a process of this computer that has ended is taken over at once (a lock of
  // another computer is waited for: its process cannot be seen from here); the bound keeps
  // processes that keep taking over each other's stale locks from going round for ever.
  int takeovers = 0;
  for (int i = 0; i < attempts;) {
    int error = 0;
    const tl::platform::LockCreate created = tl::platform::createLockFile(native, pid, error);
    if (created == tl::platform::LockCreate::Created && ownLock(path, pid)) {
      lockList() << absolute(path);
      return true;
    }
    if (created == tl::platform::LockCreate::Failed) {
      // No lock can be made here (missing or read-only folder, full disk): waiting cannot help.
      showMessage(failure + QLatin1Char('\n') + QString::fromLocal8Bit(tl::platform::errorText(error).c_str()));
      return false;
    }
    if (created == tl::platform::LockCreate::Exists && takeOverStale && takeovers < 100) {
      const tl::platform::StaleLock stale = tl::platform::removeStaleLockFile(native, error);
      if (stale == tl::platform::StaleLock::Removed || stale == tl::platform::StaleLock::Gone) {
        ++takeovers;
        continue;
      }
      if (stale == tl::platform::StaleLock::Failed) {
        showMessage(failure + QLatin1Char('\n') + QString::fromLocal8Bit(tl::platform::errorText(error).c_str()));
        return false;
      }
    }
    ++i;
    tl::platform::sleepMilliseconds(static_cast<int>(pause * 1000));
  }
  showMessage(failure);
  return false;
}

bool unlockFile(const QString& name) {
  const QString path = lockPath(name);
  if (QFileInfo::exists(path)) {
    if (!ownLock(path, menuConf().processId()) || !QFile::remove(path)) {
      showMessage(QStringLiteral("lockFile: cannot unlock file\n") + name);
      return false;
    }
  }
  lockList().removeAll(absolute(path));
  return true;
}

bool holdsLock(const QString& name) { return lockList().contains(absolute(lockPath(name))); }

const QStringList& heldLocks() { return lockList(); }

void removeHeldLocks() {
  for (const QString& path : lockList()) QFile::remove(path);
  lockList().clear();
}
