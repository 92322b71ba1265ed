/*
 * Sets up widget tests on a copy of the committed example root, with a private PGM folder as
 * TL_BIN, the menu read from that copy, and its fonts loaded. Teardown closes every top-level
 * window and resets the fonts. pump drives the event loop, and installProgram copies the fake
 * program into PGM as an executable.
 */
#include "widgetfixture.h"

#include "checkedin.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <cstdlib>

namespace tltest {

QApplication& testApp() { return *static_cast<QApplication*>(QCoreApplication::instance()); }

void pump(int ms) {
  QElapsedTimer t;
  t.start();
  do {
    // The do-while runs at least once, so pump(0) in TearDown still handles the pending close
    // events.
    QApplication::processEvents(QEventLoop::AllEvents, 10);
  } while (t.elapsed() < ms);
}

void WidgetTest::SetUp() {
  MenuTest::SetUp();
  ASSERT_EQ(copyExampleRootAsCommitted(root.toStdString()), "");
  pgmDir = path(QStringLiteral("PGM"));
  QDir().mkpath(pgmDir);
  // The menu's CMD_PATH expands ${TL_BIN}, so the variable is set before the menu is read.
  qputenv("TL_BIN", pgmDir.toLocal8Bit());
  qunsetenv("TL_TERMINAL");
  resetMenuFonts();
  ASSERT_EQ(menuConf().readMenu(path(QStringLiteral("INP/TL_MENU.INP"))), 0);
  readMenuFonts();
}

void WidgetTest::TearDown() {
  for (QWidget* w : QApplication::topLevelWidgets()) w->close();
  pump(0);
  resetMenuFonts();
  MenuTest::TearDown();
}

void WidgetTest::installProgram(const QString& name) {
  const QString target = pgmDir + QLatin1Char('/') + name;
  // QFile::copy does not overwrite an existing file, so the old copy is removed first.
  QFile::remove(target);
  ASSERT_TRUE(QFile::copy(QStringLiteral(TL_BIN_DIR "/tl_fake_program"), target));
  QFile::setPermissions(target, QFile::permissions(target) | QFileDevice::ExeOwner);
}

}  // namespace tltest
