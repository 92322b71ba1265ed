// The result plots' services from the menu framework: the message function and the menu
// setting PLOT_MAXPOINTS.
#include "plotenv.h"

#include "plotdata.h"
#include "base/message.h"
#include "model/menuconf.h"

void plotMessage(const QString& text) { showMessage(text); }

bool t_plotMaxPoints::read_ = false;
int t_plotMaxPoints::value_ = 10000;

int t_plotMaxPoints::value() {
  if (!read_) {
    t_menuconf& conf = menuConf();
    const bool silent = conf.silentMode();
    conf.setSilentMode(true);  // a missing keyword is no error here
    const QString text = conf.value(QStringLiteral("PLOT_MAXPOINTS"));
    conf.setSilentMode(silent);
    value_ = plotdata::maxPointsFromText(text);
    read_ = true;
  }
  return value_;
}

void t_plotMaxPoints::reset() { read_ = false; }
