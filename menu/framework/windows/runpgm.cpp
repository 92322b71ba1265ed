#include "runpgm.h"

#include "platform.h"
#include "base/crepro.h"
#include "base/message.h"
#include "model/menuconf.h"
#include "model/menuvars.h"
#include "widgets/canvas.h"
#include "widgets/textwin.h"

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

// Whether another process holds PATH for writing (a program's claim on its file).
bool heldByAnotherRun(const QString& path) {
  return !path.isEmpty() && tl::platform::writeLockHeld(QFile::encodeName(path).toStdString());
}

// Whether the run that just ended wrote PATH (BEFORE: its state before the run): it is there
// now and changed, and no other run holds it (what a file another run holds contains is that
// run's, also when it changed meanwhile).
bool writtenByRun(const QString& path, const t_fileState& before) {
  if (path.isEmpty()) return false;
  const t_fileState after(path);
  return after.exists && !(after == before) && !heldByAnotherRun(path);
}

// The last part of the file PATH (where a program writes why it stopped).
QString tailOf(const QString& path) {
  QFile file(path);
  if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) return QString();
  const qint64 limit = 65536;
  if (file.size() > limit) file.seek(file.size() - limit);
  return QString::fromLocal8Bit(file.readAll());
}

// How a program says that a file it writes is held by another run.
const char kInUse[] = "IN USE BY ANOTHER RUN";

// The canvas line after a waited run: how PROGRAM ended.
QString endText(const QString& program, const t_runEnd& end) {
  if (end.signal != 0) return program + QStringLiteral(" was stopped by signal ") + QString::number(end.signal);
  return program + QStringLiteral(" ended with exit status ") + QString::number(end.exitStatus);
}

// The last lines of a console shown in the warning box of a failed run.
const int kConsoleLines = 25;

}  // namespace

bool runPgm(const QString& inputFile, const QString& messageFile, t_canvas* canvas, bool background, bool show,
            const QString& outputFile, const QString& consoleFile, bool* wroteMessagesOut) {
  if (wroteMessagesOut) *wroteMessagesOut = false;
  QString name = expandEnvVars(inputFile);
  const int sep = qMax(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
  name = name.mid(sep + 1).trimmed();
  const int dot = name.indexOf(QLatin1Char('.'));
  if (dot >= 0) name.truncate(dot);

  const QString program = menuConf().pgmDirectory(name) + name;
  // The user sees where the program really is: named references in the progress text and in
  // the messages are expanded (the command line expands them as well).
  const QString expanded = expandEnvVars(program);
  const QString progress = QStringLiteral("Running ") + expanded + QStringLiteral(" ...");

  // The executable as the system names it (with ".EXE" on Windows, without on Linux).
  const auto exeName = [](const QString& path) {
    return QFile::decodeName(
        QByteArray::fromStdString(tl::platform::executableFile(QFile::encodeName(path + QStringLiteral(".EXE")).toStdString())));
  };
  const QFileInfo exe(exeName(expanded));
  if (!exe.exists() || exe.isDir()) {
    showWarning(QStringLiteral("Program not found: ") + exeName(expanded));
    return false;
  }

  // The message file is left to the program: it empties the file when it claims it, and a file
  // that another run holds is never touched (that run goes on writing it). Whether this run
  // wrote it is told afterwards by its state.
  const QString& messages = messageFile;  // expanded by the caller
  const t_fileState messagesBefore(messages);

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
  // A run left in the background has written nothing yet.
  const bool wroteOutput = !noWait && started == 0 && writtenByRun(output, outputBefore);
  const bool wroteMessages = !noWait && started == 0 && writtenByRun(messages, messagesBefore);
  const bool failed =
      !noWait && started == 0 && (end.known ? end.signal != 0 || end.exitStatus != 0 : end.inTerminal);
  bool refused = false;
  if (failed) {
    const bool outputShown = wroteOutput && QFileInfo(output).size() > 0;
    const bool messagesShown = wroteMessages && QFileInfo(messages).size() > 0;
    QString shown;
    if (outputShown)
      shown = outputFile;
    else if (!messagesShown && end.consoleKept && QFileInfo(expandEnvVars(consoleFile)).size() > 0)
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
    // A run refused because another run holds a file it writes: said as such, with the files
    // the menu knows of that another run holds.
    QStringList held;
    for (const QString& f : {output, messages})
      if (heldByAnotherRun(f)) held << f;
    const QString written = (outputShown ? tailOf(output) : QString()) + (messagesShown ? tailOf(messages) : QString()) +
                            (end.consoleKept ? tailOf(expandEnvVars(consoleFile)) : end.consoleText);
    if (!held.isEmpty() || written.contains(QLatin1String(kInUse))) {
      refused = true;
      text += QStringLiteral("\n\nThe run was refused: a file it writes is in use by another run");
      text += held.isEmpty() ? QStringLiteral(" (its program output names it).")
                             : QStringLiteral(":\n") + held.join(QLatin1Char('\n'));
    }
    if (!outputShown && !messagesShown && !end.consoleError.isEmpty()) {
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

  // The message file, when this run wrote something into it.
  if (wroteMessages && QFileInfo(messages).size() > 0)
    new t_textwin(nullptr, true, messages, t_textwin::textMode, QString());
  if (wroteMessagesOut) *wroteMessagesOut = wroteMessages && !refused;
  // A run left in the background writes its output while the menu goes on. A refused run
  // stopped before its work: whatever it left in its output file is no result to offer.
  return noWait ? started == 0 : wroteOutput && !refused;
}
