// The auxiliary-program call of a keyword: a temporary keyword file with the keywords the
// program needs and an action word, the program run on it, and its answer read back.
#include "keyword.h"

#include "inpfile.h"
#include "menuconf.h"
#include "menuvars.h"
#include "base/crepro.h"
#include "base/fileutil.h"
#include "base/message.h"

#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <memory>

// Writes KEYWORDS and the fixed keywords the program needs into a temporary file, runs the program
// on it and reads TASKHOP_IRCODE back from that same file. Returns 0 on success, 1 when the file
// cannot be written, otherwise the program's 2, 5 or 9, with 5 also for any unknown code.
int t_keyword::taskhop(const QString& action, const QList<t_keyword*>& keywords) {
  t_menuconf& conf = menuConf();
  // A failure already ended the resolution in progress: nothing more runs in it.
  if (conf.resolving() && conf.resolutionFailed()) return 5;

  const QString suffix = conf.jobSuffix();
  const QString tempName = conf.taskhopInpName() + QLatin1Char('_') + suffix;
  const QString errorFile = conf.directory(QStringLiteral("PTH_SCR")) +
                            conf.inpFileName(QStringLiteral("TASKHOP_ERR")) + QLatin1Char('_') + suffix;
  // The unexpanded name goes into SYSERR for the program; the expanded path is what this process
  // checks and removes.
  const QString errorPath = expandEnvVars(errorFile);

  // The temporary file.
  {
    QString text;
    QTextStream out(&text);
    for (t_keyword* k : keywords) k->write(out);

    t_keyword environment(QStringLiteral("ENVIRONMENT"));
    environment.setDescription(QStringLiteral("initmenu ENVIR_LIST"));
    // ENVIRONMENT gets its values by evaluating its description before it is written.
    environment.evalValues();
    environment.write(out);

    t_keyword constFile(QStringLiteral("CONST"));
    constFile.setValue(conf.directory(QStringLiteral("PTH_GEN")) + conf.inpFileName(QStringLiteral("GEN_CONST_FILE")));
    constFile.write(out);
    t_keyword datumFile(QStringLiteral("DATUM"));
    datumFile.setValue(conf.directory(QStringLiteral("PTH_GEN")) + conf.inpFileName(QStringLiteral("GEN_DATUM_FILE")));
    datumFile.write(out);
    t_keyword sysout(QStringLiteral("SYSOUT"));
    sysout.write(out);
    // A leftover error file is removed before the run, so a code 2 shows only what this run wrote.
    if (QFileInfo::exists(errorPath)) QFile::remove(errorPath);
    t_keyword syserr(QStringLiteral("SYSERR"));
    syserr.setValue(errorFile);
    syserr.write(out);
    t_keyword actionKey(QStringLiteral("TASKHOP_ACTION"));
    actionKey.setValue(action);
    actionKey.write(out);
    // The code is preset to 9: a program that never rewrites the file leaves it, which reads as
    // one that could not be found or run.
    t_keyword code(QStringLiteral("TASKHOP_IRCODE"));
    code.setValue(QStringLiteral("9"));
    code.write(out);
    out.flush();

    // Nothing runs when the file cannot be written.
    if (!writeWholeFile(tempName, text.toLatin1())) {
      showMessage(QStringLiteral("Cannot write into file ") + tempName);
      return 1;
    }
  }

  // The program: TASKHOP_EXE in the program directory of TASKHOP, the file as its argument.
  const QString program = conf.pgmDirectory(QStringLiteral("TASKHOP")) + conf.value(QStringLiteral("TASKHOP_EXE"));
  crepro(program, tempName, false, false);

  // The answer.
  QString codeText;
  {
    // The program answers in the file it was given.
    t_inpfile answer(tempName, -1);
    codeText = answer.value(QStringLiteral("TASKHOP_IRCODE"));
    if (codeText == QLatin1String("0")) {
      const t_keyword* result = answer.findKeyword(QStringLiteral("TASKHOP_RESULT"));
      const QString widget = descr_.widget();
      // A "dummy" widget takes no result; "uniline" shows the result without storing values,
      // "lineedit" stores them and shows the first, any other widget only stores them.
      if (widget != QLatin1String("dummy") && result) {
        const QStringList resultValues = result->values();
        if (widget == QLatin1String("uniline")) {
          displayValues_ = resultValues;
          values_.clear();
        } else {
          values_ = resultValues;
          if (widget == QLatin1String("lineedit") && !resultValues.isEmpty()) {
            if (displayValues_.isEmpty())
              displayValues_ << resultValues.first();
            else
              displayValues_[0] = resultValues.first();
          }
        }
      }
    }
  }

  int code;
  QString message;
  if (codeText == QLatin1String("0")) {
    code = 0;
  } else if (codeText == QLatin1String("2")) {
    code = 2;
    message = QStringLiteral("Error in ") + program;
    QFile err(errorPath);
    // The error text is appended only when the program wrote some.
    if (err.size() > 0 && err.open(QIODevice::ReadOnly))
      message += QStringLiteral(":\n\n") + QString::fromLatin1(err.readAll());
  } else if (codeText == QLatin1String("5")) {
    code = 5;
    message = QStringLiteral("Fatal Error in ") + program;
  } else if (codeText == QLatin1String("9")) {
    code = 9;
    message = QStringLiteral("Cannot find or execute ") + program;
  } else {
    // Any other text, including an empty one when no code can be read, counts as fatal.
    code = 5;
    message = QStringLiteral("Unknown taskhop return code ") + codeText;
  }

  if (code != 0) {
    if (conf.resolving()) {
      // Ends the resolution in progress, which reports it once; the files stay for inspection.
      conf.setResolutionFailure(QStringLiteral("t_keyword::taskhop: ") + message);
      return code;
    }
    if (!conf.silentMode()) showMessage(message, true);
  }
  // With TASKHOP_DEBUG set to 1 both files are kept.
  if (conf.value(QStringLiteral("TASKHOP_DEBUG")) != QLatin1String("1")) {
    if (QFileInfo::exists(errorPath)) QFile::remove(errorPath);
    QFile::remove(expandEnvVars(tempName));
  }
  return code;
}
