// Root directory from the system-wide settings (stand-in for the Windows registry).
#include "platform.h"

#include <QSettings>
#include <QString>

namespace tl::platform {

std::string settingsRootDir() {
  // Organisation "Taurelon", no application name, system scope only (a user's own settings
  // do not count, as the registry value lies below HKEY_LOCAL_MACHINE).
  QSettings settings(QSettings::SystemScope, QStringLiteral("Taurelon"));
  const QByteArray value = settings.value(QStringLiteral("Taurel_Root")).toString().toLocal8Bit();
  // The registry value was read into a buffer of 255 bytes; a longer one was not read.
  if (value.size() > 255) return std::string();
  return value.toStdString();
}

}  // namespace tl::platform
