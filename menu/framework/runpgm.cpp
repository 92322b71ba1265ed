#include "runpgm.h"

#include "canvas.h"
#include "crepro.h"
#include "menuconf.h"
#include "menuvars.h"
#include "message.h"
#include "platform.h"
#include "textwin.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QTextCursor>

namespace {

// What the program output file was before a run: a failed run shows it only when the run
// wrote it, never an older file of the same name.
struct t_fileState {
  bool exists = false;
  qint64 size = -1;
  QDateTime modified;
  tl::platform::FileId id;
  explicit t_fileState(const QString& path) {
    if (path.isEmpty()) return;
    const QFileInfo info(path);
    exists = info.exists() && info.isFile();
    if (!exists) return;
    size = info.size();
    modified = info.fileTime(QFileDevice::FileModificationTime);
    tl::platform::fileIdOf(QFile::encodeName(path).toStdString(), id);
  }
  bool operator==(const t_fileState& o) const {
    return exists == o.exists && size == o.size && modified == o.modified && id == o.id;
  }
};

// The canvas line after a waited run: how PROGRAM ended.
QString endText(const QString& program, const t_runEnd& end) {
  if (end.signal != 0) return program + QStringLiteral(" was stopped by signal ") + QString::number(end.signal);
  return program + QStringLiteral(" ended with exit status ") + QString::number(end.exitStatus);
}

// The last lines of a console shown in the warning box of a failed run.
const int kConsoleLines = 25;

}  // namespace

void runPgm(const QString& inputFile, const QString& messageFile, t_canvas* canvas, bool background, bool show,
            const QString& outputFile, const QString& consoleFile) {
  QString name = expandEnvVars(inputFile);
  const int sep = qMax(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
  name = name.mid(sep + 1).trimmed();
  const int dot = name.indexOf(QLatin1Char('.'));
  if (dot >= 0) name.truncate(dot);

  const QString program = menuConf().pgmDirectory(name) + name;
  // The user sees where the program really is: named references in the progress text are
  // expanded (the command line expands them as well).
  const QString expanded = expandEnvVars(program);
  const QString progress = QStringLiteral("Running ") + expanded + QStringLiteral(" ...");

  // The executable as the system names it (with ".EXE" on Windows, without on Linux).
  const auto exeName = [](const QString& path) {
    return QFile::decodeName(
        QByteArray::fromStdString(tl::platform::executableFile(QFile::encodeName(path + QStringLiteral(".EXE")).toStdString())));
  };
  const QFileInfo exe(exeName(expanded));
  if (!exe.exists() || exe.isDir()) {
    showMessage(QStringLiteral("Program not found: ") + exeName(program));
    return;
  }

  if (!messageFile.isEmpty() && QFileInfo::exists(messageFile)) QFile::remove(messageFile);

  bool noWait = false;
  if (background) noWait = menuConf().value(QStringLiteral("CMD_BACKGROUND")) == QLatin1String("1");

  const QString output = outputFile.isEmpty() ? QString() : expandEnvVars(outputFile);
  const t_fileState outputBefore(output);

  if (canvas) canvas->showText(progress);
  if (userInterface()) userInterface()->setBusy(true);
  t_runEnd end;
  const int started = crepro(program, inputFile, noWait, show, &end, consoleFile);
  if (userInterface()) userInterface()->setBusy(false);

  // A waited run: the canvas says how it ended, and a failure is never silent. The user gets
  // the exit status or the signal and sees what the run left of why it stopped: its program
  // output, else (when it wrote neither that nor its message file) its console.
  if (!noWait && canvas) {
    if (started != 0)
      canvas->showText(expanded + QStringLiteral(" could not be started"));
    else if (end.known)
      canvas->showText(endText(expanded, end));
    else if (end.inTerminal)
      canvas->showText(expanded + QStringLiteral(" ended without reporting its exit status"));
    else
      canvas->showText(expanded + QStringLiteral(" ended"));
  }
  const bool failed =
      !noWait && started == 0 && (end.known ? end.signal != 0 || end.exitStatus != 0 : end.inTerminal);
  if (failed) {
    const t_fileState outputAfter(output);
    const bool wroteOutput = outputAfter.exists && outputAfter.size > 0 && !(outputAfter == outputBefore);
    // The message file was deleted before the run: whatever it holds now, this run wrote.
    const bool wroteMessages = !messageFile.isEmpty() && QFileInfo(messageFile).size() > 0;
    QString shown;
    if (wroteOutput)
      shown = outputFile;
    else if (!wroteMessages && end.consoleKept && QFileInfo(expandEnvVars(consoleFile)).size() > 0)
      shown = consoleFile;
    if (!shown.isEmpty()) {
      // At its end, where a program writes why it stopped.
      auto* viewer = new t_textwin(canvas ? canvas->window() : nullptr, false, shown, t_textwin::textMode, QString());
      if (QPlainTextEdit* text = viewer->textEdit()) {
        text->moveCursor(QTextCursor::End);
        text->ensureCursorVisible();
      }
    }
    QString text = end.known ? endText(name, end) : name + QStringLiteral(" ended without reporting its exit status");
    if (!wroteOutput && !wroteMessages && !end.consoleError.isEmpty()) {
      // Nothing else could be written: the program's own reason is its console output.
      // Its last lines as written (the leading blanks of its layout kept).
      QStringList lines = end.consoleText.split(QLatin1Char('\n'));
      while (!lines.isEmpty() && lines.last().trimmed().isEmpty()) lines.removeLast();
      while (!lines.isEmpty() && lines.first().trimmed().isEmpty()) lines.removeFirst();
      if (lines.size() > kConsoleLines) lines = lines.mid(lines.size() - kConsoleLines);
      const QString console = lines.join(QLatin1Char('\n'));
      if (!console.isEmpty()) text += QStringLiteral(":\n\n") + console + QLatin1Char('\n');
      text += QStringLiteral("\nIts console output could not be kept in ") + expandEnvVars(consoleFile) +
              QStringLiteral(": ") + end.consoleError;
    }
    showWarning(text);
  }

  if (messageFile.isEmpty()) return;
  const QFileInfo info(messageFile);
  if (info.exists() && info.size() > 0) new t_textwin(nullptr, true, messageFile, t_textwin::textMode, QString());
}
