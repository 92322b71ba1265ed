// Answering modal dialogs in widget tests without ever hanging the test.
//
// A dialog run with exec() blocks the test until something closes it. The helpers below act on a
// dialog once it shows (from a timer, inside the dialog's own event loop) and make sure that it
// is closed whatever happens:
//  - when the action records a test failure (an ASSERT that returns early, a failed EXPECT),
//    every open modal widget is closed (rejected, then closed) so that exec() returns and the
//    test goes on to fail at once;
//  - when the awaited widget does not show in time, the helper records a failure naming the
//    modal widget that was open instead, and closes it;
//  - the watchdog of the test main() fails a test whose modal widget stays open longer than a few
//    seconds (say a message box that no helper answers, or a dialog that refused its answer),
//    names it and closes it.
// Helpers still waiting when a test ends are dropped, so they cannot act in the next test.
#pragma once
#include <QApplication>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace tltest {

// Class, object name and caption of a widget, for failure messages.
QString describeWidget(const QWidget* w);

// Closes every open modal widget, innermost first: a dialog is rejected, a widget still visible
// afterwards is closed and then hidden. Returns the descriptions of the widgets closed.
QStringList closeOpenModals();

// Number of failures the running test has recorded so far.
int recordedFailures();

// How a helper looks for its widget.
struct t_awaited {
  QString name;                        // what is awaited, for messages (a class name)
  std::function<QWidget*()> find;      // the widget to act on, or null while it has not shown
  int delayMs = 0;                     // wait this long after it showed before acting
  int timeoutMs = 5000;                // give up (and fail) after this long
};

// Runs ACT once on the widget that AWAITED finds (polling every 10 ms), under the rules above.
// Returns the polling timer; a caller that stops waiting before the widget showed deletes it.
QPointer<QTimer> actWhenShown(const t_awaited& awaited, std::function<void(QWidget*)> act);

// The active modal widget when it is a visible T; with ANYTOPLEVEL also a visible top-level T
// (modal or not) when the active modal widget is none or of another type.
template <class T>
T* shownWidget(bool anyTopLevel) {
  QWidget* modal = QApplication::activeModalWidget();
  if (T* t = qobject_cast<T*>(modal); t && t->isVisible()) return t;
  if (!anyTopLevel) return nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (T* t = qobject_cast<T*>(w); t && t->isVisible()) return t;
  return nullptr;
}

// Runs ACTION on the active modal widget, or else the first visible top-level widget, of type T
// once it shows, 50 ms later (once a modal dialog runs its own event loop).
template <class T>
QPointer<QTimer> whenShown(std::function<void(T*)> action) {
  return actWhenShown({QString::fromLatin1(T::staticMetaObject.className()), [] { return shownWidget<T>(true); }, 50},
                      [action](QWidget* w) { action(static_cast<T*>(w)); });
}

// Runs ACT on the next active modal widget of type T (any modal widget for QWidget).
template <class T = QWidget>
QPointer<QTimer> whenModal(std::function<void(T*)> act) {
  return actWhenShown({QString::fromLatin1(T::staticMetaObject.className()), [] { return shownWidget<T>(false); }},
                      [act](QWidget* w) { act(static_cast<T*>(w)); });
}

// Installs the watchdog and the end-of-test clean-up; called once by the test main() after the
// QApplication exists. A modal widget open for longer than LIMITMS fails the running test.
void installModalWatchdog(int limitMs = 8000);

}  // namespace tltest
