#include "scriptui.h"

t_scriptedUi::t_scriptedUi() { setUserInterface(this); }

t_scriptedUi::~t_scriptedUi() {
  if (userInterface() == this) setUserInterface(nullptr);
}

void t_scriptedUi::messageBox(const QString& text, bool) { messages << text; }

void t_scriptedUi::warningBox(const QString& text) {
  messages << text;
  warnings << text;
}

t_userInterface::answer t_scriptedUi::question(const QString& caption, const QString& text, bool, bool defaultNo) {
  questions << caption + "|" + text;
  noDefaults << defaultNo;
  return answers.isEmpty() ? Yes : answers.takeFirst();
}

int t_scriptedUi::choose(const QString& caption, const QString& text, const QStringList& buttons) {
  choiceTexts << caption + "|" + text + "|" + buttons.join(QLatin1Char('/'));
  return choices.isEmpty() ? qMax(0, int(buttons.size()) - 1) : choices.takeFirst();
}

int t_scriptedUi::checkPanel(const QString& text) {
  checkTexts << text;
  return checkAnswers.isEmpty() ? 3 : checkAnswers.takeFirst();
}

void t_scriptedUi::setBusy(bool on) { busyDepth += on ? 1 : -1; }

void t_scriptedUi::clear() {
  messages.clear();
  warnings.clear();
  questions.clear();
  noDefaults.clear();
  choiceTexts.clear();
  choices.clear();
  checkTexts.clear();
  answers.clear();
  checkAnswers.clear();
}
