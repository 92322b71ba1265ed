#include "widgetfixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <cstdlib>

namespace tltest {

QApplication& testApp() { return *static_cast<QApplication*>(QCoreApplication::instance()); }

bool copyTree(const QString& from, const QString& to) {
  QDir src(from);
  if (!QDir().mkpath(to)) return false;
  for (const QFileInfo& fi : src.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
    const QString target = to + QLatin1Char('/') + fi.fileName();
    if (fi.isDir()) {
      if (!copyTree(fi.filePath(), target)) return false;
    } else if (!QFile::copy(fi.filePath(), target)) {
      return false;
    }
  }
  return true;
}

void pump(int ms) {
  QElapsedTimer t;
  t.start();
  do {
    QApplication::processEvents(QEventLoop::AllEvents, 10);
  } while (t.elapsed() < ms);
}

void WidgetTest::SetUp() {
  MenuTest::SetUp();
  ASSERT_TRUE(copyTree(QStringLiteral(TL_SOURCE_DIR "/examples/root"), root));
  pgmDir = path(QStringLiteral("PGM"));
  QDir().mkpath(pgmDir);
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
  QFile::remove(target);
  ASSERT_TRUE(QFile::copy(QStringLiteral(TL_BIN_DIR "/tl_fake_program"), target));
  QFile::setPermissions(target, QFile::permissions(target) | QFileDevice::ExeOwner);
}

}  // namespace tltest
