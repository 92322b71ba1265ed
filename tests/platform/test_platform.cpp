// Platform layer: processes, environment, sleep, lock files, executable names, root setting.
#include "platform.h"
#include "testdata.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <sys/resource.h>
#include <unistd.h>

namespace tp = tl::platform;

namespace {
std::string argdump() { return tltest::binDir() + "/tl_test_argdump"; }
QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
}  // namespace

TEST(Platform, ProcessIdEnvironmentAndSleep) {
  EXPECT_EQ(tp::processId(), static_cast<int>(getpid()));
  setenv("TL_PLATFORM_TEST_VAR", "a b", 1);
  std::string v = "unchanged";
  EXPECT_TRUE(tp::environmentValue("TL_PLATFORM_TEST_VAR", v));
  EXPECT_EQ(v, "a b");
  unsetenv("TL_PLATFORM_TEST_VAR");
  v = "unchanged";
  EXPECT_FALSE(tp::environmentValue("TL_PLATFORM_TEST_VAR", v));
  EXPECT_FALSE(tp::environmentValue("", v));
  EXPECT_EQ(v, "unchanged");
  const auto start = std::chrono::steady_clock::now();
  tp::sleepMilliseconds(30);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(30));
  tp::sleepMilliseconds(-5);  // returns at once
}

TEST(Platform, ExecutableNames) {
  EXPECT_EQ(tp::executableFile("/opt/tl/PGM/LOWDYN"), "/opt/tl/PGM/LOWDYN");
  EXPECT_EQ(tp::executableFile("/opt/tl/PGM/TASKHOP.EXE"), "/opt/tl/PGM/TASKHOP");
  EXPECT_EQ(tp::executableFile("prog.exe"), "prog");
  EXPECT_EQ(tp::executableFile("prog.exe.sh"), "prog.exe.sh");
  EXPECT_EQ(tp::executableFile(".EXE"), "");
  EXPECT_EQ(tp::dirSeparator(), '/');
}

TEST(Platform, ArgumentsReachTheProgramExactly) {
  QTemporaryDir tmp;
  const QString out = tmp.path() + "/args.txt";
  setenv("ARGDUMP_OUT", out.toLocal8Bit().constData(), 1);
  setenv("ARGDUMP_EXIT", "3", 1);
  tp::ChildProcess p;
  int error = -1;
  const std::vector<std::string> argv = {argdump(), "one arg with  blanks", "$(echo no) `x` ;|&*", ""};
  ASSERT_TRUE(p.start(argv, false, error));
  EXPECT_EQ(error, 0);
  p.waitPolling(10);
  EXPECT_FALSE(p.isRunning());
  EXPECT_EQ(p.exitStatus(), 3);
  const QList<QByteArray> lines = readAll(out).split('\n');
  ASSERT_GE(lines.size(), 5);
  EXPECT_EQ(lines[0], "4");
  EXPECT_EQ(lines[2], "one arg with  blanks");
  EXPECT_EQ(lines[3], "$(echo no) `x` ;|&*");
  EXPECT_EQ(lines[4], "");
  unsetenv("ARGDUMP_EXIT");
  unsetenv("ARGDUMP_OUT");
}

TEST(Platform, NoSearchPathAndClearErrors) {
  tp::ChildProcess p;
  int error = 0;
  // "true" exists in /bin, but a bare name is not looked up along PATH.
  EXPECT_FALSE(p.start({"true"}, false, error));
  EXPECT_EQ(error, ENOENT);
  EXPECT_FALSE(p.isRunning());
  EXPECT_FALSE(p.start({"/no/such/program", "x"}, false, error));
  EXPECT_EQ(error, ENOENT);
  EXPECT_FALSE(p.start({}, false, error));
  EXPECT_EQ(error, ENOENT);
  QTemporaryDir tmp;
  const QString plain = tmp.path() + "/plain";
  QFile f(plain);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  EXPECT_FALSE(p.start({plain.toStdString()}, false, error));  // not executable
  EXPECT_EQ(error, EACCES);
  EXPECT_FALSE(tp::startDetached({"/no/such/program"}, true, error));
  EXPECT_EQ(error, ENOENT);
}

TEST(Platform, RunningStateAndRaisedPriority) {
  QTemporaryDir tmp;
  const QString out = tmp.path() + "/nice.txt";
  setenv("ARGDUMP_OUT", out.toLocal8Bit().constData(), 1);
  setenv("ARGDUMP_SLEEP_MS", "150", 1);
  tp::ChildProcess p;
  int error = 0;
  ASSERT_TRUE(p.start({argdump()}, true, error));
  EXPECT_TRUE(p.isRunning());
  p.waitPolling(10);
  EXPECT_FALSE(p.isRunning());
  EXPECT_EQ(p.exitStatus(), 0);
  unsetenv("ARGDUMP_SLEEP_MS");
  unsetenv("ARGDUMP_OUT");
  // Raised where permitted (nice lowered by 5), else left as it is; the start succeeds either way.
  errno = 0;
  const int own = getpriority(PRIO_PROCESS, 0);
  const QList<QByteArray> lines = readAll(out).split('\n');
  ASSERT_GE(lines.size(), 3);
  const int child = lines[2].mid(5).toInt();
  if (geteuid() == 0)
    EXPECT_EQ(child, own - 5);
  else
    EXPECT_LE(child, own);
}

TEST(Platform, DetachedProcessRunsOnItsOwn) {
  QTemporaryDir tmp;
  const QString out = tmp.path() + "/detached.txt";
  setenv("ARGDUMP_OUT", out.toLocal8Bit().constData(), 1);
  setenv("ARGDUMP_SLEEP_MS", "50", 1);
  int error = 0;
  ASSERT_TRUE(tp::startDetached({argdump(), "bg"}, false, error));
  unsetenv("ARGDUMP_SLEEP_MS");
  unsetenv("ARGDUMP_OUT");
  EXPECT_FALSE(QFile::exists(out));  // still sleeping: the call did not wait
  for (int i = 0; i < 500 && !readAll(out).contains("nice"); ++i) tp::sleepMilliseconds(10);
  EXPECT_TRUE(readAll(out).startsWith("2\n"));
}

TEST(Platform, ExclusiveLockFiles) {
  QTemporaryDir tmp;
  const std::string lock = (tmp.path() + "/file_lk").toStdString();
  int error = 0;
  EXPECT_EQ(tp::createLockFile(lock, 4711, error), tp::LockCreate::Created);
  EXPECT_EQ(readAll(QString::fromStdString(lock)), QByteArray("4711\n"));
  EXPECT_EQ(tp::createLockFile(lock, 4712, error), tp::LockCreate::Exists);
  EXPECT_EQ(error, EEXIST);
  EXPECT_EQ(readAll(QString::fromStdString(lock)), QByteArray("4711\n"));  // never overwritten
  EXPECT_EQ(tp::createLockFile(tmp.path().toStdString() + "/no/dir/x_lk", 1, error), tp::LockCreate::Failed);
  EXPECT_EQ(error, ENOENT);
}

TEST(Platform, RootDirectoryFromSystemSettings) {
  QTemporaryDir tmp;
  // Qt on Linux keeps native settings in INI files; the folder is redirected for the test.
  QSettings::setPath(QSettings::NativeFormat, QSettings::SystemScope, tmp.path());
  EXPECT_EQ(tp::settingsRootDir(), "");
  {
    QSettings s(QSettings::SystemScope, "Taurelon");
    s.setValue("Taurel_Root", "/opt/taurelon");
  }
  EXPECT_EQ(tp::settingsRootDir(), "/opt/taurelon");
  EXPECT_TRUE(readAll(tmp.path() + "/Taurelon.conf").contains("Taurel_Root=/opt/taurelon"));
  {
    QSettings s(QSettings::SystemScope, "Taurelon");
    s.setValue("Taurel_Root", QString(256, 'x'));
  }
  EXPECT_EQ(tp::settingsRootDir(), "");  // longer than the registry's 255 bytes
  // A user's own settings do not count.
  QTemporaryDir user;
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, user.path());
  {
    QSettings s(QSettings::SystemScope, "Taurelon");
    s.remove("Taurel_Root");
    QSettings u(QSettings::UserScope, "Taurelon");
    u.setValue("Taurel_Root", "/home/me/tl");
  }
  EXPECT_EQ(tp::settingsRootDir(), "");
}
