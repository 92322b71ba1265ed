#include "parentutil.h"

#include "platform.h"
#include "base/fileutil.h"
#include "base/lockfile.h"
#include "base/message.h"
#include "model/menuconf.h"

#include <QFile>
#include <QFileInfo>

// --- Lock files -----------------------------------------------------------------------------

namespace {

enum class t_staleLock { None, Removed, Kept };

// A lock file of NAME that names a process of this computer that no longer exists is offered
// for removal. Only a lock of this computer can be seen to be stale: another computer's
// process is not visible from here, whatever its id.
t_staleLock offerStaleLockRemoval(const QString& name) {
  const QString lock = name + QStringLiteral("_lk");
  QFile f(lock);
  if (!f.open(QIODevice::ReadOnly)) return t_staleLock::None;
  const QByteArray content = f.read(1024);
  f.close();
  const int owner = leadingInt(QString::fromLatin1(content));
  if (owner == menuConf().processId() || !tl::platform::lockOwnerEnded(content.toStdString())) return t_staleLock::None;
  t_userInterface* ui = userInterface();
  const QString text = QStringLiteral("The lock file ") + lock + QStringLiteral(" is stale: process ") +
                       QString::number(owner) + QStringLiteral(" no longer exists.\nRemove it?");
  if (!ui || ui->question(QStringLiteral("Question"), text, false) != t_userInterface::Yes) return t_staleLock::Kept;
  if (!QFile::remove(lock)) {
    showMessage(QStringLiteral("Cannot remove file ") + lock);
    return t_staleLock::Kept;
  }
  return t_staleLock::Removed;
}

}  // namespace

bool lockWithStaleCheck(const QString& name, int attempts, double pause) {
  // A stale lock is asked about before any wait: waiting cannot end it.
  if (offerStaleLockRemoval(name) == t_staleLock::Kept) return false;
  if (lockFile(name, attempts, pause)) return true;
  // Its holder may have ended during the wait.
  if (offerStaleLockRemoval(name) != t_staleLock::Removed) return false;
  return lockFile(name, 1, 0);
}

bool offerMasterCopy(const QString& skeleton, bool ask) {
  if (QFileInfo::exists(skeleton)) return true;
  const QString master = expandEnvVars(menuConf().directory(QStringLiteral("PTH_GORLAN")) + stripPath(skeleton));
  if (ask) {
    t_userInterface* ui = userInterface();
    const QString q = QStringLiteral("File ") + skeleton + QStringLiteral(" does not exist,\nDo you wish to use ") + master +
                      QStringLiteral(" ?");
    if (!ui || ui->question(QStringLiteral("Question"), q, false) != t_userInterface::Yes) return false;
  }
  return !copyFile(master, skeleton);  // a failed copy reports itself
}
