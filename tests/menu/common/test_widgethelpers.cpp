// The shared pieces of the widget tests: the per-user state of a test process is its own, and
// closing the open modal widgets ends every nested exec().
#include "modalwatch.h"

#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QSettings>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

TEST(UserState, QtKeepsItsPerUserFilesInAFolderOfTheTestProcess) {
  const QString config = QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME"));
  ASSERT_FALSE(config.isEmpty());
  const QString own = QFileInfo(config).absolutePath();
  EXPECT_TRUE(QFileInfo(own).fileName().startsWith("tl_test_widgethelpers-user-")) << own.toStdString();
  EXPECT_EQ(QFileInfo(own).absolutePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());
  // The file dialog's state (history, view mode, last directory) goes there, not to the user's.
  const QSettings dialogState(QSettings::UserScope, "QtProject");
  EXPECT_EQ(QFileInfo(dialogState.fileName()).absolutePath(), config);
  for (auto location : {QStandardPaths::GenericConfigLocation, QStandardPaths::GenericDataLocation,
                        QStandardPaths::GenericCacheLocation, QStandardPaths::RuntimeLocation})
    EXPECT_TRUE(QStandardPaths::writableLocation(location).startsWith(own + "/"))
        << QStandardPaths::writableLocation(location).toStdString();
}

TEST(ModalWidgets, ClosingEndsEveryNestedExecInnermostFirst) {
  QDialog outer;
  outer.setObjectName("outer");
  int innerResult = -1;
  QStringList closed;
  QTimer::singleShot(0, &outer, [&] {
    // A message box without an escape button ignores close(); it is rejected.
    QMessageBox inner(QMessageBox::Warning, "Inner", "text", QMessageBox::Ok, &outer);
    QTimer::singleShot(0, &inner, [&] { closed = tltest::closeOpenModals(); });
    innerResult = inner.exec();
  });
  EXPECT_EQ(outer.exec(), int(QDialog::Rejected));
  EXPECT_EQ(innerResult, int(QDialog::Rejected));
  EXPECT_EQ(closed, (QStringList{"QMessageBox titled \"Inner\"", "QDialog \"outer\""}));
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST(ModalWidgets, AHelperActsOnceOnTheAwaitedModalWidget) {
  QDialog dialog;
  QMessageBox box;
  int calls = 0;
  tltest::whenModal<QDialog>([&](QDialog* d) {
    ++calls;
    EXPECT_EQ(d, &dialog);
    d->accept();
  });
  EXPECT_EQ(dialog.exec(), int(QDialog::Accepted));
  // Done once: the next modal dialog is left to another helper.
  tltest::whenModal<QMessageBox>([&](QMessageBox* m) { m->done(7); });
  EXPECT_EQ(box.exec(), 7);
  EXPECT_EQ(calls, 1);
}

}  // namespace
