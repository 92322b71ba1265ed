// Stand-in for the menu framework's services while the product layer is built without it:
// messages go to standard error and PLOT_MAXPOINTS is absent.
#include "plotenv.h"
#include "plotdata.h"

#include <cstdio>

void plotMessage(const QString& text) {
  std::fputs(text.toLocal8Bit().constData(), stderr);
  std::fputc('\n', stderr);
}

bool t_plotMaxPoints::read_ = false;
int t_plotMaxPoints::value_ = 10000;

int t_plotMaxPoints::value() {
  if (!read_) {
    value_ = plotdata::maxPointsFromText(QString());
    read_ = true;
  }
  return value_;
}

void t_plotMaxPoints::reset() { read_ = false; }
