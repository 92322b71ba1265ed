// Helper of the lock tests: one menu process that locks NAME the way the job counter does
// (ATTEMPTS tries PAUSE seconds apart, a stale lock of this computer taken over), with the
// menu MENUFILE below ROOT in console mode, so that messages go to standard output. It
// prints "<host> locked" or "<host> not locked" and then, when it holds the lock:
//   HOLD "-"     unlocks at once;
//   HOLD "kill"  ends by the signal SIGKILL, as a killed menu would: the lock file stays;
//   HOLD a path  waits (at most a minute) until that file exists, then unlocks.
// After unlocking it prints "unlocked" when its own lock file was still there to remove.
#include "platform.h"
#include "base/lockfile.h"
#include "model/menuconf.h"

#include <QFile>

#include <csignal>
#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 7) return 3;
  rootDir = QString::fromLocal8Bit(argv[1]);
  menuConf().setConsoleMode(true);
  if (menuConf().readMenu(QString::fromLocal8Bit(argv[2])) != 0) return 4;
  const QString name = QString::fromLocal8Bit(argv[3]);
  const bool locked = lockFile(name, QString::fromLocal8Bit(argv[4]).toInt(), QString::fromLocal8Bit(argv[5]).toDouble(), true);
  std::printf("%s %s\n", tl::platform::hostTag().c_str(), locked ? "locked" : "not locked");
  std::fflush(stdout);
  if (!locked) return 0;
  const QString hold = QString::fromLocal8Bit(argv[6]);
  if (hold == QLatin1String("kill")) std::raise(SIGKILL);
  if (hold != QLatin1String("-"))
    for (int i = 0; i < 6000 && !QFile::exists(hold); ++i) tl::platform::sleepMilliseconds(10);
  const bool own = QFile::exists(name + QStringLiteral("_lk"));
  if (unlockFile(name) && own) std::printf("unlocked\n");
  return 0;
}
