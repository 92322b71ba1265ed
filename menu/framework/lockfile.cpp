#include "lockfile.h"

#include "menuconf.h"
#include "message.h"
#include "platform.h"

#include <QFile>
#include <QFileInfo>

#include "fileutil.h"

namespace {
QStringList& lockList() {
  static QStringList* list = new QStringList;  // never destroyed, see menuConf()
  return *list;
}

QString lockPath(const QString& name) { return name + QStringLiteral("_lk"); }
QString absolute(const QString& path) { return QFileInfo(path).absoluteFilePath(); }

// Process id written in a lock file; 0 when it cannot be read.
int lockOwner(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return 0;
  return leadingInt(QString::fromLatin1(f.read(64)));
}
}  // namespace

bool lockFile(const QString& name, int attempts, double pause) {
  const QString path = lockPath(name);
  const QByteArray native = QFile::encodeName(path);
  const int pid = menuConf().processId();
  for (int i = 0; i < attempts; ++i) {
    int error = 0;
    if (tl::platform::createLockFile(native.toStdString(), pid, error) == tl::platform::LockCreate::Created &&
        lockOwner(path) == pid) {
      lockList() << absolute(path);
      return true;
    }
    tl::platform::sleepMilliseconds(static_cast<int>(pause * 1000));
  }
  showMessage(QStringLiteral("lockFile: file\n") + name + QStringLiteral("\ncannot be locked"));
  return false;
}

bool unlockFile(const QString& name) {
  const QString path = lockPath(name);
  if (QFileInfo::exists(path)) {
    if (lockOwner(path) != menuConf().processId() || !QFile::remove(path)) {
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
