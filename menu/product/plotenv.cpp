// The result plots' services from the menu framework: the message function, the menu
// setting PLOT_MAXPOINTS and the file a keyword names.
#include "plotenv.h"

#include "plotdata.h"
#include "base/message.h"
#include "model/keyword.h"
#include "model/menuconf.h"
#include "model/menuvars.h"

void plotMessage(const QString& text) { showMessage(text); }

QString fileNamedBy(const t_keyword* key) {
  // Not the values the field would give at the next save (its folder keyword may have
  // changed since, or the line was written by hand): the name the run read.
  if (!key || key->values().isEmpty()) return QString();
  // The reader keeps a file keyword's name apart from its folder; the line as read has both.
  const QStringList& read = key->valuesAsRead();
  const QString line = key->values().size() == 1 && !read.isEmpty() ? read.first() : key->value();
  return expandEnvVars(line.trimmed());
}

bool t_plotMaxPoints::read_ = false;
int t_plotMaxPoints::value_ = 10000;

int t_plotMaxPoints::value() {
  if (!read_) {
    t_menuconf& conf = menuConf();
    const bool silent = conf.silentMode();
    conf.setSilentMode(true);  // a missing keyword is no error here
    const QString text = conf.value(QStringLiteral("PLOT_MAXPOINTS"));
    conf.setSilentMode(silent);
    bool bad = false;
    value_ = plotdata::maxPointsFromText(text, &bad);
    read_ = true;
    if (bad)
      showMessage(QStringLiteral("PLOT_MAXPOINTS \"") + text.trimmed() +
                  QStringLiteral("\" is no whole number from %1 to %2: plots draw at most %3 points")
                      .arg(plotdata::smallestMaxPoints())
                      .arg(plotdata::largestMaxPoints())
                      .arg(value_));
  }
  return value_;
}

void t_plotMaxPoints::reset() { read_ = false; }
