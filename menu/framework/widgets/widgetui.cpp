#include "widgetui.h"

#include "menufonts.h"

#include <QApplication>
#include <QEventLoop>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>

void t_widgetUi::messageBox(const QString& text, bool useFont) {
  QMessageBox box(QMessageBox::Information, QStringLiteral("Message"), text, QMessageBox::Ok);
  if (useFont) box.setFont(menuFont(t_menuconf::smallFont));
  QApplication::setOverrideCursor(Qt::ArrowCursor);
  box.exec();
  QApplication::restoreOverrideCursor();
}

void t_widgetUi::warningBox(const QString& text) {
  QMessageBox box(QMessageBox::Warning, QStringLiteral("Message"), text, QMessageBox::Ok);
  QApplication::setOverrideCursor(Qt::ArrowCursor);
  box.exec();
  QApplication::restoreOverrideCursor();
}

t_userInterface::answer t_widgetUi::question(const QString& caption, const QString& text, bool withCancel,
                                             bool defaultNo) {
  QMessageBox box(QMessageBox::Warning, caption, text);
  QPushButton* yes = box.addButton(QMessageBox::Yes);
  QPushButton* no = box.addButton(QMessageBox::No);
  QPushButton* cancel = withCancel ? box.addButton(QMessageBox::Cancel) : nullptr;
  box.setDefaultButton(defaultNo ? no : yes);
  box.setEscapeButton(withCancel ? static_cast<QAbstractButton*>(cancel) : static_cast<QAbstractButton*>(no));
  QApplication::setOverrideCursor(Qt::ArrowCursor);
  box.exec();
  QApplication::restoreOverrideCursor();
  if (box.clickedButton() == yes) return Yes;
  if (box.clickedButton() == no) return No;
  return Cancel;
}

t_userInterface::answer t_widgetUi::confirm(const QString& caption, const QString& text) {
  QMessageBox box(QMessageBox::Warning, caption, text);
  QPushButton* yes = box.addButton(QMessageBox::Yes);
  QPushButton* cancel = box.addButton(QMessageBox::Cancel);
  box.setDefaultButton(cancel);
  box.setEscapeButton(cancel);
  QApplication::setOverrideCursor(Qt::ArrowCursor);
  box.exec();
  QApplication::restoreOverrideCursor();
  return box.clickedButton() == yes ? Yes : Cancel;
}

int t_widgetUi::choose(const QString& caption, const QString& text, const QStringList& buttons) {
  QMessageBox box(QMessageBox::Warning, caption, text);
  // One role for all, so that every platform shows them in the given order.
  QList<QPushButton*> shown;
  for (const QString& b : buttons) shown << box.addButton(b, QMessageBox::ActionRole);
  if (!shown.isEmpty()) {
    box.setDefaultButton(shown.first());
    box.setEscapeButton(shown.last());
  }
  QApplication::setOverrideCursor(Qt::ArrowCursor);
  box.exec();
  QApplication::restoreOverrideCursor();
  const int at = shown.indexOf(static_cast<QPushButton*>(box.clickedButton()));
  return at >= 0 ? at : qMax(0, int(shown.size()) - 1);
}

int t_widgetUi::checkPanel(const QString& text) {
  QMessageBox box(QMessageBox::Warning, QStringLiteral("Check Panel"), text);
  // Both buttons in one role: every platform's button layout keeps the buttons of one role in
  // the order they were added, so "Back" stands left of "Ignore" everywhere (the roles
  // accept and reject change sides between the platforms).
  // Alt+B and Alt+I answer from the keyboard.
  QPushButton* back = box.addButton(QStringLiteral("&Back"), QMessageBox::ActionRole);
  QPushButton* ignore = box.addButton(QStringLiteral("&Ignore"), QMessageBox::ActionRole);
  box.setDefaultButton(back);
  box.setEscapeButton(back);
  QApplication::setOverrideCursor(Qt::ArrowCursor);
  box.exec();
  QApplication::restoreOverrideCursor();
  return box.clickedButton() == ignore ? 3 : 4;
}

void t_widgetUi::setBusy(bool on) {
  if (on)
    QApplication::setOverrideCursor(Qt::WaitCursor);
  else
    QApplication::restoreOverrideCursor();
}

// A wait shows its box only when it lasts: most locks are taken at the second attempt.
constexpr int kWaitBoxDelayMs = 400;

void t_widgetUi::beginWait(const QString& text, int totalMs) {
  // A wait that starts while another one waits (an event handled meanwhile) shares its box.
  if (waitDepth_++ > 0 && wait_) {
    wait_->setLabelText(text);
    return;
  }
  wait_ = new QProgressDialog(text, QStringLiteral("Cancel"), 0, qMax(1, totalMs));
  wait_->setObjectName(QStringLiteral("lockWait"));
  wait_->setWindowTitle(QStringLiteral("Waiting"));
  wait_->setWindowModality(Qt::ApplicationModal);
  wait_->setAutoClose(false);
  wait_->setAutoReset(false);
  wait_->setMinimumDuration(1 << 30);  // shown by waitFor, not by the box itself
  wait_->hide();
  waited_.start();
}

bool t_widgetUi::waitFor(int ms) {
  if (!wait_) return t_userInterface::waitFor(ms);
  if (!wait_->isVisible() && waited_.elapsed() >= kWaitBoxDelayMs) wait_->show();
  // Before the box shows, the window paints but takes no input; with the box shown, the modal
  // box takes it all.
  const QEventLoop::ProcessEventsFlags flags =
      wait_->isVisible() ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents;
  QEventLoop loop;
  QTimer::singleShot(qMax(0, ms), &loop, &QEventLoop::quit);
  QObject::connect(wait_, &QProgressDialog::canceled, &loop, &QEventLoop::quit);
  if (!wait_->wasCanceled()) loop.exec(flags);
  if (!wait_) return false;
  // (setValue of a modal box handles events itself: only once the box holds the input.)
  if (wait_->isVisible()) wait_->setValue(static_cast<int>(qMin<qint64>(waited_.elapsed(), wait_->maximum())));
  return !wait_->wasCanceled();
}

void t_widgetUi::endWait() {
  if (waitDepth_ > 0 && --waitDepth_ > 0) return;
  delete wait_;
  wait_ = nullptr;
}

void t_widgetUi::installDefault() {
  static t_widgetUi ui;
  if (!userInterface()) setUserInterface(&ui);
}
