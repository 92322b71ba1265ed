#include "message.h"

#include "menuconf.h"

#include <cstdio>

namespace {
t_userInterface* theUi = nullptr;
}

t_userInterface::~t_userInterface() = default;
void t_userInterface::setBusy(bool) {}

t_userInterface::answer t_userInterface::confirm(const QString& caption, const QString& text) {
  return question(caption, text, false, true) == Yes ? Yes : Cancel;
}

void setUserInterface(t_userInterface* ui) { theUi = ui; }
t_userInterface* userInterface() { return theUi; }

void showMessage(const QString& text, bool useFont) {
  t_menuconf& conf = menuConf();
  if (conf.silentMode()) return;
  if (conf.consoleMode()) {
    std::fputs(text.toLocal8Bit().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
    return;
  }
  if (theUi) {
    theUi->messageBox(text, useFont);
    return;
  }
  std::fputs(text.toLocal8Bit().constData(), stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
}
