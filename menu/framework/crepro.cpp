#include "crepro.h"

#include "menuvars.h"
#include "message.h"
#include "platform.h"

#include <QFile>

#include <string>
#include <vector>

int crepro(const QString& program, const QString& arguments, bool noWait, bool /*show*/) {
  const QString path = expandEnvVars(program);
  const QString args = expandEnvVars(arguments);
  std::vector<std::string> argv;
  argv.push_back(tl::platform::executableFile(QFile::encodeName(path).toStdString()));
  if (!args.isEmpty()) argv.push_back(QFile::encodeName(args).toStdString());

  int error = 0;
  bool started;
  if (noWait) {
    started = tl::platform::startDetached(argv, true, error);
  } else {
    tl::platform::ChildProcess process;
    started = process.start(argv, true, error);
    if (started) process.waitPolling(10);
  }
  if (!started) {
    showMessage(path + QLatin1Char(' ') + args + QLatin1Char('\n') +
                QString::asprintf("crepro: CreateProcess Error %ld", static_cast<long>(error)));
    return 1;
  }
  return 0;
}
