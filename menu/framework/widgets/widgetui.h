// The menu's user interface for the core: message boxes, questions, the panel check box and
// the busy cursor, shown with Qt widgets.
#pragma once
#include "base/message.h"

#include <QElapsedTimer>

class QProgressDialog;

class t_widgetUi : public t_userInterface {
public:
  void messageBox(const QString& text, bool useFont) override;
  void warningBox(const QString& text) override;
  answer question(const QString& caption, const QString& text, bool withCancel, bool defaultNo = false) override;
  answer confirm(const QString& caption, const QString& text) override;
  int choose(const QString& caption, const QString& text, const QStringList& buttons) override;
  int checkPanel(const QString& text) override;
  void setBusy(bool on) override;
  // The window keeps painting while it waits; after a moment a modal progress box with the
  // text and a Cancel button shows (it takes the clicks, so that no other menu action starts
  // in the middle of the one that waits).
  void beginWait(const QString& text, int totalMs) override;
  bool waitFor(int ms) override;
  void endWait() override;

  // Installs one widget interface for the process unless an interface is installed already.
  static void installDefault();

private:
  QProgressDialog* wait_ = nullptr;
  QElapsedTimer waited_;
  int waitDepth_ = 0;
};
