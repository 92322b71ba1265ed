#include "crepro.h"

#include "message.h"
#include "namedrefs.h"
#include "platform.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryFile>

#include <cerrno>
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

// The script that runs a program inside the terminal emulator and reports its end: $1 is the
// status file, the remaining words are the program and its arguments. Nothing of them is
// read as shell text: they only appear as quoted positional parameters.
const char kStatusScript[] = "f=$1; shift; \"$@\"; s=$?; echo \"$s\" > \"$f\"; exit \"$s\"";

// The end that the status file of a run in the terminal emulator reports: the shell's status
// of the program, above 128 for a program stopped by a signal (128 + its number).
void readStatusFile(const QString& name, t_runEnd& end) {
  QFile file(name);
  if (!file.open(QIODevice::ReadOnly)) return;
  bool ok = false;
  const int status = QString::fromLatin1(file.read(32)).trimmed().toInt(&ok);
  if (!ok || status < 0 || status > 255) return;
  end.known = true;
  if (status > 128) {
    end.signal = status - 128;
    end.exitStatus = -1;
  } else {
    end.signal = 0;
    end.exitStatus = status;
  }
}

}  // namespace

int crepro(const QString& program, const QString& arguments, bool noWait, bool show, t_runEnd* end,
           const QString& consoleFile) {
  return crepro(program, QStringList{arguments}, noWait, show, end, consoleFile);
}

int crepro(const QString& program, const QStringList& arguments, bool noWait, bool show, t_runEnd* end,
           const QString& consoleFile) {
  t_runEnd ignored;
  t_runEnd& result = end ? *end : ignored;
  result = t_runEnd();
  const QString path = expandEnvVars(program);
  QStringList expanded;
  for (const QString& a : arguments)
    if (!a.isEmpty()) expanded << expandEnvVars(a);
  const QString args = expanded.join(QLatin1Char(' '));
  std::vector<std::string> command;
  command.push_back(tl::platform::executableFile(QFile::encodeName(path).toStdString()));
  for (const QString& a : expanded) command.push_back(QFile::encodeName(a).toStdString());

  // A program with a console: it shares the menu's terminal when the menu has one, else it
  // runs inside the terminal emulator of TL_TERMINAL when that is set. Without a console its
  // standard input is empty, so that a question to the user ends instead of hanging.
  std::vector<std::string> argv;
  bool emptyStdin = false;
  if (!tl::platform::stdinIsTerminal()) {
    if (show) argv = terminalCommand();
    emptyStdin = argv.empty();
  }
  const bool inTerminal = !argv.empty();

  // A waited run in the emulator reports the program's own end through a status file: the
  // emulator's exit status says nothing about the program.
  // The file is private (mode 0600, a fresh name) and removed when this call ends.
  QTemporaryFile status(QDir::tempPath() + QStringLiteral("/taurelon-status-XXXXXX"));
  bool statusFile = false;
  if (inTerminal && !noWait) {
    result.inTerminal = true;
    if (status.open()) {
      status.close();
      statusFile = true;
      argv.insert(argv.end(), {"/bin/sh", "-c", kStatusScript, "taurelon-run",
                               QFile::encodeName(status.fileName()).toStdString()});
    }
  }
  argv.insert(argv.end(), command.begin(), command.end());

  // A waited run without any terminal: its console goes into the console file.
  int consoleFd = -1;
  // When the console file cannot be written (its folder is gone, the disk is full), the
  // console goes into a private temporary file instead, so that the program's own reason for
  // a failure still reaches the user (t_runEnd::consoleText).
  QTemporaryFile fallback(QDir::tempPath() + QStringLiteral("/taurelon-console-XXXXXX"));
  bool fallbackUsed = false;
  if (emptyStdin && !noWait && !consoleFile.isEmpty()) {
    int error = 0;
    const QString name = expandEnvVars(consoleFile);
    if (tl::platform::openConsoleFile(QFile::encodeName(name).toStdString(), consoleFd, error)) {
      result.consoleKept = true;
    } else {
      // Another run (of another menu) writes its console there: left as it is.
      result.consoleError = error == EWOULDBLOCK ? QStringLiteral("in use by another run")
                                                 : QString::fromLocal8Bit(tl::platform::errorText(error).c_str());
      if (fallback.open()) {
        fallback.close();
        int ignored = 0;
        fallbackUsed =
            tl::platform::openConsoleFile(QFile::encodeName(fallback.fileName()).toStdString(), consoleFd, ignored);
      }
    }
  }

  int error = 0;
  bool started;
  if (noWait) {
    started = tl::platform::startDetached(argv, true, error, emptyStdin);
  } else {
    tl::platform::ChildProcess process;
    started = process.start(argv, true, error, emptyStdin, consoleFd);
    tl::platform::closeFile(consoleFd);
    if (started) {
      process.waitPolling(10);
      if (result.inTerminal) {
        if (statusFile) readStatusFile(status.fileName(), result);
      } else if (process.termSignal() != 0 || process.exitStatus() >= 0) {
        result.known = true;
        result.signal = process.termSignal();
        result.exitStatus = process.exitStatus();
      }
    }
  }
  if (fallbackUsed && started) {
    // The last part of it: where a program says why it stopped.
    QFile kept(fallback.fileName());
    if (kept.open(QIODevice::ReadOnly)) {
      const qint64 limit = 16384;
      if (kept.size() > limit) kept.seek(kept.size() - limit);
      result.consoleText = QString::fromLocal8Bit(kept.readAll());
    }
  }
  if (!started) {
    result.consoleKept = false;
    showMessage(path + QLatin1Char(' ') + args + QLatin1Char('\n') +
                QString::asprintf("crepro: CreateProcess Error %ld", static_cast<long>(error)));
    return 1;
  }
  return 0;
}
