// Fixture of the widget tests: a copy of the example root directory in a temporary folder,
// the menu configuration read from it, messages and questions recorded by a scripted user
// interface, and a QApplication on the offscreen platform.
#pragma once
#include "menufixture.h"
#include "menufonts.h"

#include <QApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace tltest {

// The one application object of a widget test program.
QApplication& testApp();

// Copies the folder FROM with everything below it to TO.
bool copyTree(const QString& from, const QString& to);

// Runs ACTION on the active modal widget, or else the first visible top-level widget, of
// type T once it shows (for modal
// dialogs that block the caller); polls every 20 ms for up to 5 s.
// Returns the polling timer: a caller that stops waiting deletes it.
template <class T>
QPointer<QTimer> whenShown(std::function<void(T*)> action) {
  auto* timer = new QTimer;
  auto* clock = new QElapsedTimer;
  clock->start();
  QObject::connect(timer, &QTimer::timeout, [timer, clock, action]() {
    // A modal dialog of the awaited type comes first: other windows of that type may be open.
    QList<QWidget*> candidates = QApplication::topLevelWidgets();
    if (QWidget* modal = QApplication::activeModalWidget()) candidates.prepend(modal);
    for (QWidget* w : candidates) {
      T* t = qobject_cast<T*>(w);
        if (t && t->isVisible()) {
        timer->stop();
        timer->deleteLater();
        delete clock;
        // Acts a little later, once a modal dialog runs its own event loop.
        QPointer<T> guard(t);
        QTimer::singleShot(50, [guard, action]() {
                if (guard) action(guard.data());
        });
        return;
      }
    }
    if (clock->elapsed() > 5000) {
      // Never leave a test blocked in a modal dialog that did not show the awaited widget.
      while (QWidget* modal = QApplication::activeModalWidget()) modal->close();
      timer->stop();
      timer->deleteLater();
      delete clock;
    }
  });
  timer->start(20);
  return timer;
}

// Processes events for MS milliseconds.
void pump(int ms);

class WidgetTest : public MenuTest {
protected:
  QString pgmDir;

  void SetUp() override;
  void TearDown() override;

  // Installs the fake program as PGM/<NAME> of the root (the menu's CMD_PATH is ${TL_BIN}).
  void installProgram(const QString& name = QStringLiteral("FAKEPGM"));
};

}  // namespace tltest
