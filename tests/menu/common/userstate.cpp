#include "userstate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>

namespace tltest {

namespace {
std::unique_ptr<QTemporaryDir>& ownFolder() {
  static std::unique_ptr<QTemporaryDir> dir;
  return dir;
}
}  // namespace

QString useOwnUserState(const char* program) {
  const QString name = QFileInfo(QString::fromLocal8Bit(program ? program : "tl_test")).fileName();
  auto dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/") + name +
                                             QStringLiteral("-user-XXXXXX"));
  if (!dir->isValid()) return QString();
  const QString base = dir->path();
  const struct {
    const char* variable;
    const char* folder;
  } homes[] = {{"XDG_CONFIG_HOME", "config"}, {"XDG_DATA_HOME", "data"},       {"XDG_CACHE_HOME", "cache"},
               {"XDG_STATE_HOME", "state"},   {"XDG_RUNTIME_DIR", "runtime"}};
  for (const auto& h : homes) {
    const QString folder = base + QLatin1Char('/') + QLatin1String(h.folder);
    QDir().mkpath(folder);
    qputenv(h.variable, QFile::encodeName(folder));
  }
  // Qt accepts a runtime folder only when it is private to the user.
  QFile::setPermissions(base + QStringLiteral("/runtime"),
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  ownFolder() = std::move(dir);
  return base;
}

void removeOwnUserState() { ownFolder().reset(); }

}  // namespace tltest
