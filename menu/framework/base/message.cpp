/*
 * Holds the process-wide interface pointer and the console and silent flags, gives t_userInterface
 * its fallback behaviour, and routes showMessage and showWarning. Silent mode is tested first,
 * then console mode, which writes to standard output, then the installed interface's box; without
 * an interface the text goes to standard error.
 */
#include "message.h"

#include "platform.h"

#include <cstdio>

namespace {
t_userInterface* theUi = nullptr;
bool consoleMode = true;
bool silentMode = false;
}  // namespace

bool messageConsoleMode() { return consoleMode; }
void setMessageConsoleMode(bool on) { consoleMode = on; }
bool messageSilentMode() { return silentMode; }
void setMessageSilentMode(bool on) { silentMode = on; }

t_userInterface::~t_userInterface() = default;
void t_userInterface::setBusy(bool) {}
void t_userInterface::beginWait(const QString&, int) {}
bool t_userInterface::waitFor(int ms) {
  tl::platform::sleepMilliseconds(ms);
  // The default wait only sleeps and never reports a cancel.
  return true;
}
void t_userInterface::endWait() {}
void t_userInterface::warningBox(const QString& text) { messageBox(text, false); }

t_userInterface::answer t_userInterface::confirm(const QString& caption, const QString& text) {
  // defaultNo is true, so No is the default, and any answer but Yes counts as Cancel.
  return question(caption, text, false, true) == Yes ? Yes : Cancel;
}

int t_userInterface::choose(const QString& caption, const QString& text, const QStringList& buttons) {
  const answer a = question(caption, text, buttons.size() > 2);
  // Cancel is offered only for more than two buttons; answers 0, 1, 2 are clamped to the last
  // index, so with two buttons a Cancel would give 1, and with one or none every answer gives 0.
  return qMin(a == Yes ? 0 : a == No ? 1 : 2, qMax(0, int(buttons.size()) - 1));
}

void setUserInterface(t_userInterface* ui) { theUi = ui; }
t_userInterface* userInterface() { return theUi; }

namespace {

// Silent and console mode of the message functions; false when the text is to be shown in a box.
bool handledWithoutBox(const QString& text) {
  if (silentMode) return true;
  if (consoleMode) {
    std::fputs(text.toLocal8Bit().constData(), stdout);
    std::fputc('\n', stdout);
    // Flushed at once, so each message appears immediately even when standard output is a pipe or
    // file.
    std::fflush(stdout);
    return true;
  }
  if (theUi) return false;
  std::fputs(text.toLocal8Bit().constData(), stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
  return true;
}

}  // namespace

void showWarning(const QString& text) {
  // theUi is reached only when handledWithoutBox returned false, which requires it to be set.
  if (!handledWithoutBox(text)) theUi->warningBox(text);
}

void showMessage(const QString& text, bool useFont) {
  if (!handledWithoutBox(text)) theUi->messageBox(text, useFont);
}
