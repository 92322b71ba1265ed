#include "modalwatch.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QList>

#include <gtest/gtest.h>

#include <memory>

namespace tltest {

namespace {

// Helpers still waiting for their widget; dropped when a test ends.
QList<QPointer<QTimer>>& pendingHelpers() {
  static QList<QPointer<QTimer>> list;
  return list;
}

void dropPendingHelpers() {
  for (const QPointer<QTimer>& t : pendingHelpers()) delete t.data();
  pendingHelpers().clear();
}

std::string text(const QString& s) { return s.toStdString(); }

// Fails the running test when one modal widget stays the active modal widget for too long.
class t_modalWatchdog : public QObject {
public:
  explicit t_modalWatchdog(int limitMs, QObject* parent) : QObject(parent), limitMs_(limitMs) {
    connect(&timer_, &QTimer::timeout, this, [this] { poll(); });
    timer_.start(100);
  }
  void reset() {
    open_.clear();
    since_.invalidate();
  }

private:
  void poll() {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal != open_.data()) {
      open_ = modal;
      since_.start();
      return;
    }
    if (!modal || since_.elapsed() < limitMs_) return;
    const QString name = describeWidget(modal);
    const QStringList closed = closeOpenModals();
    reset();
    ADD_FAILURE() << "The modal widget " << text(name) << " was still open after " << limitMs_ / 1000.0
                  << " s: nothing answered it (closed: " << text(closed.join(QStringLiteral(", "))) << ")";
  }

  int limitMs_;
  QTimer timer_;
  QPointer<QWidget> open_;
  QElapsedTimer since_;
};

class t_modalListener : public ::testing::EmptyTestEventListener {
public:
  explicit t_modalListener(t_modalWatchdog* watchdog) : watchdog_(watchdog) {}
  void OnTestStart(const ::testing::TestInfo&) override {
    if (watchdog_) watchdog_->reset();
  }
  void OnTestEnd(const ::testing::TestInfo&) override {
    dropPendingHelpers();
    if (watchdog_) watchdog_->reset();
  }

private:
  QPointer<t_modalWatchdog> watchdog_;
};

}  // namespace

QString describeWidget(const QWidget* w) {
  if (!w) return QStringLiteral("(none)");
  QString s = QString::fromLatin1(w->metaObject()->className());
  if (!w->objectName().isEmpty()) s += QStringLiteral(" \"") + w->objectName() + QLatin1Char('"');
  if (!w->windowTitle().isEmpty()) s += QStringLiteral(" titled \"") + w->windowTitle() + QLatin1Char('"');
  return s;
}

QStringList closeOpenModals() {
  QStringList closed;
  // A bounded number of rounds: a widget that refuses to close must not loop for ever.
  for (int round = 0; round < 20; ++round) {
    QPointer<QWidget> modal = QApplication::activeModalWidget();
    if (!modal) break;
    closed << describeWidget(modal);
    if (auto* dialog = qobject_cast<QDialog*>(modal.data())) dialog->reject();
    if (modal && modal->isVisible()) modal->close();
    if (modal && modal->isVisible()) modal->hide();
  }
  return closed;
}

int recordedFailures() {
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  if (!info) return 0;
  const ::testing::TestResult* result = info->result();
  int n = 0;
  for (int i = 0; i < result->total_part_count(); ++i)
    if (result->GetTestPartResult(i).failed()) ++n;
  return n;
}

QPointer<QTimer> actWhenShown(const t_awaited& awaited, std::function<void(QWidget*)> act) {
  auto* timer = new QTimer;
  pendingHelpers().append(timer);
  auto clock = std::make_shared<QElapsedTimer>();
  clock->start();
  auto target = std::make_shared<QPointer<QWidget>>();
  auto shownAt = std::make_shared<qint64>(0);
  QObject::connect(timer, &QTimer::timeout, [=] {
    if (*target && !(*target)->isVisible()) target->clear();  // gone again before the action
    if (!*target) {
      if (QWidget* w = awaited.find()) {
        *target = w;
        *shownAt = clock->elapsed();
      }
    }
    if (*target && clock->elapsed() - *shownAt >= awaited.delayMs) {
      timer->stop();
      timer->deleteLater();
      pendingHelpers().removeAll(timer);
      QWidget* w = target->data();
      const QString name = describeWidget(w);
      const int before = recordedFailures();
      act(w);
      if (recordedFailures() > before) {
        // The expectation failed: the dialog may still wait for an answer that never comes.
        const QStringList closed = closeOpenModals();
        if (!closed.isEmpty())
          ADD_FAILURE() << "Answering " << text(name) << " failed; closed the open modal widgets "
                        << text(closed.join(QStringLiteral(", ")));
      }
      return;
    }
    if (!*target && clock->elapsed() > awaited.timeoutMs) {
      timer->stop();
      timer->deleteLater();
      pendingHelpers().removeAll(timer);
      const QString open = describeWidget(QApplication::activeModalWidget());
      const QStringList closed = closeOpenModals();
      ADD_FAILURE() << "Waited " << awaited.timeoutMs / 1000.0 << " s for a " << text(awaited.name)
                    << " to show; the active modal widget was " << text(open)
                    << (closed.isEmpty() ? std::string() : " (closed)");
    }
  });
  timer->start(10);
  return timer;
}

void installModalWatchdog(int limitMs) {
  auto* watchdog = new t_modalWatchdog(limitMs, QCoreApplication::instance());
  ::testing::UnitTest::GetInstance()->listeners().Append(new t_modalListener(watchdog));
}

}  // namespace tltest
