// A user interface for tests: it records every message and question and answers from
// queues prepared by the test (default answers when a queue is empty).
#pragma once
#include "message.h"

#include <QList>
#include <QStringList>

class t_scriptedUi : public t_userInterface {
public:
  t_scriptedUi();            // installs itself as the interface in use
  ~t_scriptedUi() override;  // uninstalls itself when it is still the one in use

  void messageBox(const QString& text, bool useFont) override;
  void warningBox(const QString& text) override;  // recorded in MESSAGES and WARNINGS
  answer question(const QString& caption, const QString& text, bool withCancel, bool defaultNo = false) override;
  int choose(const QString& caption, const QString& text, const QStringList& buttons) override;
  int checkPanel(const QString& text) override;
  void setBusy(bool on) override;

  QStringList messages;             // texts of messageBox and warningBox, in order
  QStringList warnings;             // texts of warningBox, in order
  QStringList questions;            // caption + "|" + text of every question
  QList<bool> noDefaults;           // per question: whether No was its default button
  QStringList choiceTexts;          // caption + "|" + text + "|" + the buttons joined by "/"
  QList<int> choices;               // next answers to choose (default the last button)
  QStringList checkTexts;           // texts of checkPanel
  QList<answer> answers;            // next answers to questions (default Yes)
  QList<int> checkAnswers;          // next answers to checkPanel (default 3, Ignore)
  int busyDepth = 0;                // current nesting of setBusy(true)

  void clear();
};
