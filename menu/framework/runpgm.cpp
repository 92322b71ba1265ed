#include "runpgm.h"

#include "canvas.h"
#include "crepro.h"
#include "menuconf.h"
#include "menuvars.h"
#include "message.h"
#include "platform.h"
#include "textwin.h"

#include <QFile>
#include <QFileInfo>

void runPgm(const QString& inputFile, const QString& messageFile, t_canvas* canvas, bool background, bool show) {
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

  if (canvas) canvas->showText(progress);
  if (userInterface()) userInterface()->setBusy(true);
  crepro(program, inputFile, noWait, show);
  if (userInterface()) userInterface()->setBusy(false);

  if (messageFile.isEmpty()) return;
  const QFileInfo info(messageFile);
  if (info.exists() && info.size() > 0) new t_textwin(nullptr, true, messageFile, t_textwin::textMode, QString());
}
