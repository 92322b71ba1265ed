#include "menuentry.h"

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QString>

#include <cstdlib>
#include <filesystem>

#include "base/lockfile.h"
#include "base/scriptui.h"
#include "model/inpfile.h"
#include "model/menuconf.h"

namespace tlfuzz {

namespace {

QString block(const QString& name, const QString& value) {
  return QStringLiteral("\n") + name + QStringLiteral(" 1  \"") + value + QStringLiteral("\"\n");
}

bool put(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

QByteArray get(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void removeRoot();

// A root folder with a menu (wildcard session table, a fixed date) read once per process.
const QString& menuRoot() {
  // Never destroyed: the exit handler that removes the folder still needs the name.
  static const QString* root = [] {
    const QString r = QString::fromStdString(
        (std::filesystem::temp_directory_path() / ("tl_fuzz_menu_" + std::to_string(static_cast<long>(getpid()))))
            .string());
    QDir().mkpath(r + QStringLiteral("/INP"));
    QDir().mkpath(r + QStringLiteral("/OUT"));
    put(r + QStringLiteral("/INP/SESS.TAB"),
        QByteArray("\nLIST_OF_SESSIONS 2\n  \"???0\" \"\"\n  \"???1\" \"\"\n"));
    QString menu;
    const char* const keys[][2] = {
        {"PTH_INP", "${TL}/INP/"}, {"PTH_INP_OUT", "${TL}/INP/"}, {"DIR_OUT", "OUT"},
        {"PTH_OUT", "${TL}/OUT/"}, {"MAXJOBNUM", "99"}, {"MODJULDATE", "52000.000000"},
        {"SESSION_CHAR", "0"}, {"JOB_ID", ""}, {"SESSION_TABLE", "${TL}/INP/SESS.TAB"},
        {"VAR_MINUS", "-1"}, {"VAR_PLUS", "1"}, {"CMD_PATH", "${TL}/PGM/"}, {"MENU_EXT_INP", ""},
        {"MENU_VAR_INP", ""}, {"MENU_CMP_INP", ""}, {"MENU_PGM_INP", ""}, {"PTH_SCR", "${TL}/SCR/"},
        {"EXT_INP", "INP"}, {"ENVIR_LIST", "TL"}};
    for (const auto& k : keys) menu += block(QLatin1String(k[0]), QLatin1String(k[1]));
    put(r + QStringLiteral("/INP/TL_MENU.INP"), menu.toLatin1());
    auto* name = new QString(r);
    std::atexit(removeRoot);
    return name;
  }();
  return *root;
}

void removeRoot() { QDir(menuRoot()).removeRecursively(); }

}  // namespace

MenuOutcome menuEntry(const std::uint8_t* data, std::size_t size) {
  const QString root = menuRoot();
  t_scriptedUi ui;
  menuConf().reset();
  menuConf().setConsoleMode(false);
  rootDir = root;
  menuConf().readMenu(root + QStringLiteral("/INP/TL_MENU.INP"));

  const QString input = root + QStringLiteral("/INP/FUZZ.INP");
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<int>(size));
  put(input, bytes);
  {
    t_inpfile f(input, 1);
    f.write(root + QStringLiteral("/INP/W1.INP"));
  }
  {
    t_inpfile f(root + QStringLiteral("/INP/W1.INP"), 1);
    f.write(root + QStringLiteral("/INP/W2.INP"));
  }
  MenuOutcome o;
  o.inputUntouched = get(input) == bytes;
  o.messages = ui.messages.join(QLatin1Char('\n')).toStdString();
  menuConf().reset();
  removeHeldLocks();
  for (const char* name : {"FUZZ.INP", "W1.INP", "W2.INP"}) QFile::remove(root + QStringLiteral("/INP/") + name);
  QDir(root + QStringLiteral("/OUT")).removeRecursively();
  QDir().mkpath(root + QStringLiteral("/OUT"));
  return o;
}

}  // namespace tlfuzz
