// Test fixture of the menu core: a fresh root directory with a menu file, the configuration
// reset and read, messages recorded by a scripted user interface.
#pragma once
#include "base/fileutil.h"
#include "base/lockfile.h"
#include "base/scriptui.h"
#include "model/inpfile.h"
#include "model/keyword.h"
#include "model/menuconf.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

#include <ostream>

// Readable QString and QStringList values in test failures.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) {
  *os << '{';
  for (int i = 0; i < l.size(); ++i) *os << (i ? ", \"" : "\"") << l[i].toStdString() << '"';
  *os << '}';
}

namespace tltest {

// One keyword block in the writer's form: an empty line, the name line, value lines and
// optional raw description/display lines.
inline QString block(const QString& name, const QStringList& values, const QString& extra = QString()) {
  QString s = QStringLiteral("\n") + name + QLatin1Char(' ') + QString::number(values.size());
  if (values.size() == 1) {
    s += QStringLiteral("  \"") + values.first() + QStringLiteral("\"\n");
  } else {
    s += QLatin1Char('\n');
    for (const QString& v : values) s += QStringLiteral("  \"") + v + QStringLiteral("\"\n");
  }
  return s + extra;
}

inline QByteArray readBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool writeBytes(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  return f.write(bytes) == bytes.size();
}

class MenuTest : public ::testing::Test {
protected:
  QTemporaryDir tmp;
  QString root;
  t_scriptedUi ui;

  void SetUp() override {
    menuConf().reset();
    menuConf().setConsoleMode(false);
    root = tmp.path();
    rootDir = root;
    QDir(root).mkpath(QStringLiteral("INP"));
  }
  void TearDown() override {
    menuConf().reset();
    removeHeldLocks();
    rootDir.clear();
  }

  QString path(const QString& relative) const { return root + QLatin1Char('/') + relative; }
  void put(const QString& relative, const QString& text) const {
    ASSERT_TRUE(writeBytes(path(relative), text.toLatin1()));
  }

  // Menu keywords every test menu has; EXTRA (blocks) come first and so win.
  static QString defaultMenu() {
    return block("PTH_INP", {"${TL}/INP/"}) + block("PTH_INP_OUT", {"${TL}/INP/"}) +
           block("ACTIVE_CAMPAIGN", {"${TL}/CAMP"}) + block("DIR_OUT", {"OUT"}) + block("PTH_OUT", {"${TL}/POUT/"}) +
           block("MAXJOBNUM", {"99"}) + block("MODJULDATE", {"52000.000000"}) + block("SESSION_CHAR", {"0"}) +
           block("JOB_ID", {""}) + block("SESSION_TABLE", {""}) + block("VAR_MINUS", {"-1"}) +
           block("VAR_PLUS", {"1"}) + block("SPECIAL_PATH", {}) + block("CMD_PATH", {"${TL}/PGM/"}) +
           block("MENU_EXT_INP", {""}) + block("MENU_VAR_INP", {""}) + block("MENU_CMP_INP", {""}) +
           block("MENU_PGM_INP", {""}) + block("USERVAR", {}, "  ## widget = uniline\n") +
           block("PTH_ANY", {""}) + block("PTH_ORB", {"${TL}/ORB/"}) + block("EXT_DAT", {"DAT"}) +
           block("EXT_INP", {"INP"}) + block("ENVIR_LIST", {"TL"}) + block("PTH_SCR", {"${TL}/SCR/"}) +
           block("TASKHOP_INP", {"TASKHOP.INP"}) + block("TASKHOP_ERR", {"TASKHOP.ERR"}) +
           block("TASKHOP_EXE", {"TASKHOP"}) + block("TASKHOP_DEBUG", {"0"}) + block("PTH_GEN", {"${TL}/GEN/"}) +
           block("GEN_CONST_FILE", {"CONST."}) + block("GEN_DATUM_FILE", {"DATUM."});
  }

  // Writes INP/TL_MENU.INP (EXTRA blocks before the defaults) and reads the menu files.
  int readMenu(const QString& extra = QString()) {
    put(QStringLiteral("INP/TL_MENU.INP"), extra + defaultMenu());
    return menuConf().readMenu(path(QStringLiteral("INP/TL_MENU.INP")));
  }
};

}  // namespace tltest
