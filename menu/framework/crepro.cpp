#include "crepro.h"

#include "menuvars.h"
#include "message.h"
#include "platform.h"

#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>

#include <string>
#include <vector>

namespace {

// The terminal emulator command of TL_TERMINAL split into words ("xterm -e"); its first word
// is looked up along PATH unless it is a path. Empty when the setting is absent or empty.
std::vector<std::string> terminalCommand() {
  std::string setting;
  if (!tl::platform::environmentValue("TL_TERMINAL", setting)) return {};
  const QStringList words =
      QString::fromLocal8Bit(setting.c_str()).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
  if (words.isEmpty()) return {};
  std::vector<std::string> argv;
  QString first = words.first();
  if (!first.contains(QLatin1Char('/'))) {
    const QString found = QStandardPaths::findExecutable(first);
    if (!found.isEmpty()) first = found;
  }
  argv.push_back(QFile::encodeName(first).toStdString());
  for (int i = 1; i < words.size(); ++i) argv.push_back(QFile::encodeName(words[i]).toStdString());
  return argv;
}

}  // namespace

int crepro(const QString& program, const QString& arguments, bool noWait, bool show, t_runEnd* end) {
  return crepro(program, QStringList{arguments}, noWait, show, end);
}

int crepro(const QString& program, const QStringList& arguments, bool noWait, bool show, t_runEnd* end) {
  if (end) *end = t_runEnd();
  const QString path = expandEnvVars(program);
  QStringList expanded;
  for (const QString& a : arguments)
    if (!a.isEmpty()) expanded << expandEnvVars(a);
  const QString args = expanded.join(QLatin1Char(' '));
  std::vector<std::string> argv;
  // A program with a console: it shares the menu's terminal when the menu has one, else it
  // runs inside the terminal emulator of TL_TERMINAL when that is set. Without a console its
  // standard input is empty, so that a question to the user ends instead of hanging.
  bool emptyStdin = false;
  if (!tl::platform::stdinIsTerminal()) {
    if (show) argv = terminalCommand();
    emptyStdin = argv.empty();
  }
  argv.push_back(tl::platform::executableFile(QFile::encodeName(path).toStdString()));
  for (const QString& a : expanded)
    if (!a.isEmpty()) argv.push_back(QFile::encodeName(a).toStdString());

  int error = 0;
  bool started;
  if (noWait) {
    started = tl::platform::startDetached(argv, true, error, emptyStdin);
  } else {
    tl::platform::ChildProcess process;
    started = process.start(argv, true, error, emptyStdin);
    if (started) {
      process.waitPolling(10);
      if (end && (process.termSignal() != 0 || process.exitStatus() >= 0)) {
        end->known = true;
        end->signal = process.termSignal();
        end->exitStatus = process.exitStatus();
      }
    }
  }
  if (!started) {
    showMessage(path + QLatin1Char(' ') + args + QLatin1Char('\n') +
                QString::asprintf("crepro: CreateProcess Error %ld", static_cast<long>(error)));
    return 1;
  }
  return 0;
}
