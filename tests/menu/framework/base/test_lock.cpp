// Lock files and the job counter, also with several processes saving at once.
#include "../menufixture.h"

#include "childrun.h"
#include "hostns.h"
#include "platform.h"
#include "testdata.h"

#include <QFileInfo>
#include <QSet>

#include <memory>
#include <unistd.h>
#include <vector>

using tltest::block;
using tltest::MenuTest;

TEST_F(MenuTest, LockAndUnlock) {
  ASSERT_EQ(readMenu(), 0);
  const QString name = path("DATA.J");
  const int pid = menuConf().processId();
  ASSERT_TRUE(lockFile(name, 3, 0.01));
  // The process id on the first line, as every reader of lock files expects, and the computer.
  EXPECT_EQ(tltest::readBytes(name + "_lk"), QByteArray::number(pid) + "\n" + QByteArray::fromStdString(tl::platform::hostTag()) + "\n");
  EXPECT_EQ(heldLocks(), QStringList({QFileInfo(name + "_lk").absoluteFilePath()}));
  EXPECT_TRUE(holdsLock(name));
  // The same process cannot lock twice: the lock file exists. One message after all attempts.
  EXPECT_FALSE(lockFile(name, 3, 0.01));
  // The message names the holder: this menu.
  EXPECT_EQ(ui.messages,
            QStringList({"lockFile: file\n" + name + "\ncannot be locked\nit is held by this menu (" + lockHolder(name) + ")"}));
  ui.messages.clear();
  EXPECT_TRUE(unlockFile(name));
  EXPECT_FALSE(QFile::exists(name + "_lk"));
  EXPECT_TRUE(heldLocks().isEmpty());
  // Unlocking a file that is not locked is no error.
  EXPECT_TRUE(unlockFile(name));
  EXPECT_TRUE(ui.messages.isEmpty());
}

TEST_F(MenuTest, LockOfAnotherProcessIsRespected) {
  ASSERT_EQ(readMenu(), 0);
  const QString name = path("DATA.J");
  const QByteArray foreign = QByteArray::number(menuConf().processId() + 1) + "\n";
  ASSERT_TRUE(tltest::writeBytes(name + "_lk", foreign));
  EXPECT_FALSE(lockFile(name, 4, 0.005));
  EXPECT_FALSE(unlockFile(name));
  EXPECT_EQ(ui.messages,
            QStringList({"lockFile: file\n" + name + "\ncannot be locked\nit is locked by " + lockHolder(name),
                         "lockFile: cannot unlock file\n" + name}));
  EXPECT_EQ(tltest::readBytes(name + "_lk"), foreign);
  // Closing an input file of that name leaves a foreign lock alone, without a message.
  ui.messages.clear();
  put("DATA.J", block("K", {"v"}));
  delete new t_inpfile(name, 1);
  EXPECT_EQ(tltest::readBytes(name + "_lk"), foreign);
  EXPECT_TRUE(ui.messages.isEmpty());
}

TEST_F(MenuTest, InputFileReleasesItsOwnLockAndTheWindowRemovesAll) {
  ASSERT_EQ(readMenu(), 0);
  put("INP/A.INP", block("K", {"v"}));
  {
    t_inpfile f(path("INP/A.INP"), 1);
    ASSERT_TRUE(lockFile(f.name(), 1, 0));
  }
  EXPECT_FALSE(QFile::exists(path("INP/A.INP_lk")));
  ASSERT_TRUE(lockFile(path("X"), 1, 0));
  ASSERT_TRUE(lockFile(path("Y"), 1, 0));
  removeHeldLocks();
  EXPECT_FALSE(QFile::exists(path("X_lk")));
  EXPECT_FALSE(QFile::exists(path("Y_lk")));
  EXPECT_TRUE(heldLocks().isEmpty());
}

class JobCounterTest : public MenuTest {
protected:
  QString counter() { return path("CAMP/OUT/LOWDYN.J"); }
  void setCounter(const QByteArray& text) { ASSERT_TRUE(tltest::writeBytes(counter(), text)); }
  QString outputName(bool advance = true) {
    t_inpfile f(path("INP/LOWDYN.INP"), 1);
    return f.outputName(advance);
  }
  void SetUp() override {
    MenuTest::SetUp();
    put("INP/LOWDYN.INP", block("SYSOUT", {""}));
    QDir().mkpath(path("CAMP/OUT"));
  }
};

TEST_F(JobCounterTest, ExtensionsAndTheCounterLine) {
  struct Case {
    const char* maxjob;
    QByteArray before;
    bool advance;
    const char* extension;
    QByteArray after;
  };
  const Case cases[] = {
      {"99", "   7     NEXT OUTPUT-FILE EXTENSION\n", true, ".L07", "   8     NEXT OUTPUT-FILE EXTENSION\n"},
      {"99", "  99     NEXT OUTPUT-FILE EXTENSION\n", true, ".L99", "   0     NEXT OUTPUT-FILE EXTENSION\n"},
      {"99", "", true, ".L00", "   1     NEXT OUTPUT-FILE EXTENSION\n"},
      {"500", " 499\n", true, ".499", " 500     NEXT OUTPUT-FILE EXTENSION\n"},
      {"500", " 500\n", true, ".500", "   0     NEXT OUTPUT-FILE EXTENSION\n"},
      {"1500", " 999\n", true, ".999", "   0     NEXT OUTPUT-FILE EXTENSION\n"},  // clamped to 999
      {"-5", "   0\n", true, ".L00", "   0     NEXT OUTPUT-FILE EXTENSION\n"},   // counts as 0
      {"x", "   3\n", true, ".L03", "   0     NEXT OUTPUT-FILE EXTENSION\n"},   // no number: 0
      {"99", "  12 and more\n", false, ".L11", "  12     NEXT OUTPUT-FILE EXTENSION\n"},
      // The counter wrapped to 0: the last run had the largest extension.
      {"99", "   0     NEXT OUTPUT-FILE EXTENSION\n", false, ".L99", "   0     NEXT OUTPUT-FILE EXTENSION\n"},
      {"-5", "   0\n", false, ".L00", "   0     NEXT OUTPUT-FILE EXTENSION\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.maxjob);
    SCOPED_TRACE(c.before.constData());
    menuConf().reset();
    menuConf().setConsoleMode(false);
    ASSERT_EQ(readMenu(block("MAXJOBNUM", {c.maxjob})), 0);
    setCounter(c.before);
    EXPECT_EQ(outputName(c.advance), "${TL}/CAMP/OUT/LOWDYN" + QString(c.extension));
    EXPECT_EQ(tltest::readBytes(counter()), c.after);
  }
  EXPECT_TRUE(heldLocks().isEmpty());
  EXPECT_FALSE(QFile::exists(counter() + "_lk"));
  EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join('|').toStdString();
}

TEST_F(JobCounterTest, SuccessiveSavesWrapAroundAndEditKeywordFreezesTheCounter) {
  ASSERT_EQ(readMenu(block("MAXJOBNUM", {"2"})), 0);
  QStringList got;
  for (int i = 0; i < 4; ++i) got << stripPath(outputName());
  EXPECT_EQ(got, QStringList({"LOWDYN.L00", "LOWDYN.L01", "LOWDYN.L02", "LOWDYN.L00"}));

  menuConf().reset();
  menuConf().setConsoleMode(false);
  ASSERT_EQ(readMenu(block("EDIT_KEYWORD", {""})), 0);
  setCounter("   5     NEXT OUTPUT-FILE EXTENSION\n");
  EXPECT_EQ(stripPath(outputName()), QString("LOWDYN.L05"));
  EXPECT_EQ(stripPath(outputName()), QString("LOWDYN.L05"));
  EXPECT_EQ(tltest::readBytes(counter()), QByteArray("   5     NEXT OUTPUT-FILE EXTENSION\n"));
}

TEST_F(JobCounterTest, ParentToolsUseTheOutputPath) {
  ASSERT_EQ(readMenu(), 0);
  QDir().mkpath(path("POUT"));
  put("INP/GORLAN.INP", block("K", {""}));
  t_inpfile f(path("INP/GORLAN.INP"), 1);
  EXPECT_EQ(f.outputName(true), QString("${TL}/POUT/GORLAN.L00"));
  EXPECT_TRUE(QFile::exists(path("POUT/GORLAN.J")));
}

TEST_F(JobCounterTest, FailuresGiveTheXxxExtensionAndLeaveTheCounter) {
  ASSERT_EQ(readMenu(), 0);
  menuConf().setCounterLockRetry(3, 0.005);
  setCounter("   4     NEXT OUTPUT-FILE EXTENSION\n");
  // The owner runs (the process that started the tests): its lock is waited for.
  const QByteArray foreign = QByteArray::number(static_cast<int>(getppid())) + "\n";
  ASSERT_TRUE(tltest::writeBytes(counter() + "_lk", foreign));
  EXPECT_EQ(outputName(), QString("${TL}/CAMP/OUT/LOWDYN.XXX"));
  EXPECT_EQ(tltest::readBytes(counter()), QByteArray("   4     NEXT OUTPUT-FILE EXTENSION\n"));
  EXPECT_EQ(tltest::readBytes(counter() + "_lk"), foreign);
  EXPECT_EQ(ui.messages, QStringList({"lockFile: file\n" + counter() + "\ncannot be locked\nit is locked by process " +
                                      QString::number(getppid())}));
  QFile::remove(counter() + "_lk");

  // A counter file that cannot be opened.
  ui.messages.clear();
  QFile::remove(counter());
  QDir().mkpath(counter());  // a directory in its place
  EXPECT_EQ(outputName(), QString("${TL}/CAMP/OUT/LOWDYN.XXX"));
  EXPECT_EQ(ui.messages, QStringList({"Cannot Open File " + counter()}));
  EXPECT_FALSE(QFile::exists(counter() + "_lk"));
}

// The lock of a menu of this computer that ended while holding it is taken over at once: a
// single attempt suffices. A lock of another computer, or one without the computer's name
// (written by an older menu or another program), is waited for: its process cannot be seen
// from here. Other users of lock files keep a stale lock until it is removed on purpose.
TEST_F(JobCounterTest, AStaleCounterLockOfThisComputerIsTakenOverAtOnce) {
  if (tl::platform::hostTag().empty()) GTEST_SKIP() << "the host name does not identify this computer";
  ASSERT_EQ(readMenu(), 0);
  menuConf().setCounterLockRetry(1, 0);
  setCounter("   4     NEXT OUTPUT-FILE EXTENSION\n");
  const int endedPid = tltest::endedProcessId();
  const QByteArray ended = QByteArray::fromStdString(tl::platform::lockFileContent(endedPid));
  ASSERT_TRUE(tltest::writeBytes(counter() + "_lk", ended));
  EXPECT_EQ(outputName(), QString("${TL}/CAMP/OUT/LOWDYN.L04"));
  EXPECT_EQ(tltest::readBytes(counter()), QByteArray("   5     NEXT OUTPUT-FILE EXTENSION\n"));
  EXPECT_FALSE(QFile::exists(counter() + "_lk"));
  EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join('|').toStdString();

  for (const QByteArray& kept : {QByteArray::number(endedPid) + "\n", QByteArray::number(endedPid) + "\nother-host\n",
                                 QByteArray::number(endedPid) + "\n" + QByteArray::fromStdString(tl::platform::hostTag())}) {
    SCOPED_TRACE(kept.toStdString());
    ui.messages.clear();
    ASSERT_TRUE(tltest::writeBytes(counter() + "_lk", kept));
    EXPECT_EQ(outputName(), QString("${TL}/CAMP/OUT/LOWDYN.XXX"));
    EXPECT_EQ(tltest::readBytes(counter() + "_lk"), kept);
    EXPECT_EQ(ui.messages,
              QStringList({"lockFile: file\n" + counter() + "\ncannot be locked\nit is locked by " + lockHolder(counter())}));
  }
  EXPECT_EQ(tltest::readBytes(counter()), QByteArray("   5     NEXT OUTPUT-FILE EXTENSION\n"));
  QFile::remove(counter() + "_lk");

  ASSERT_TRUE(tltest::writeBytes(path("OTHER_lk"), ended));
  EXPECT_FALSE(lockFile(path("OTHER"), 1, 0));
  EXPECT_EQ(tltest::readBytes(path("OTHER_lk")), ended);
}

// A lock of this process's id written on another computer is not this process's: it is
// neither taken for its own when locking nor removed when unlocking.
TEST_F(MenuTest, ALockOfTheSameProcessIdOnAnotherComputerIsNotOwn) {
  ASSERT_EQ(readMenu(), 0);
  const QString name = path("DATA.J");
  const QByteArray foreign = QByteArray::number(menuConf().processId()) + "\nother-host\n";
  ASSERT_TRUE(tltest::writeBytes(name + "_lk", foreign));
  EXPECT_FALSE(lockFile(name, 2, 0.001, true));
  EXPECT_FALSE(unlockFile(name));
  EXPECT_EQ(ui.messages,
            QStringList({"lockFile: file\n" + name + "\ncannot be locked\nit is locked by " + lockHolder(name),
                         "lockFile: cannot unlock file\n" + name}));
  EXPECT_EQ(tltest::readBytes(name + "_lk"), foreign);
}

// Two menus on two computers (each a UTS and PID namespace of its own, with its own host
// name) lock files in one folder: the second never takes the first's live lock, although the
// first's process id names no process that the second can see, and takes over at once the lock
// that a killed menu of its own computer left.
TEST_F(MenuTest, MenusOnTwoComputersSharingAFolder) {
  const std::string why = tltest::hostNamespacesUnavailable();
  if (!why.empty()) GTEST_SKIP() << "no namespaces of their own for two computers here: " << why;
  ASSERT_EQ(readMenu(), 0);
  const std::string locker = tltest::binDir() + "/tl_test_locker";
  const std::string menu = path("INP/TL_MENU.INP").toStdString();
  const QString shared = path("CAMP/OUT/LOWDYN.J"), own = path("CAMP/OUT/OTHER.J");
  QDir().mkpath(path("CAMP/OUT"));
  auto lockerRun = [&](const QString& name, const char* attempts, const char* pause, const std::string& hold) {
    return std::vector<std::string>{locker, root.toStdString(), menu, name.toStdString(), attempts, pause, hold};
  };
  const std::string outA = path("alpha.txt").toStdString(), outB = path("beta.txt").toStdString();
  const std::string release = path("release").toStdString();

  // Computer alpha locks and holds until released.
  const pid_t alpha = tltest::startOnHost("alpha", {lockerRun(shared, "1", "0", release)}, outA);
  ASSERT_GT(alpha, 0);
  for (int i = 0; i < 1000 && !QString::fromLocal8Bit(tltest::readBytes(QString::fromStdString(outA))).contains("locked");
       ++i)
    tl::platform::sleepMilliseconds(10);
  const QByteArray alphaLock = tltest::readBytes(shared + "_lk");
  ASSERT_TRUE(alphaLock.endsWith("\nalpha\n")) << alphaLock.toStdString();

  // Computer beta: a menu killed while holding a lock, a second one that takes that lock over
  // in one attempt, and a third that tries alpha's lock five times.
  const pid_t beta = tltest::startOnHost(
      "beta", {lockerRun(own, "1", "0", "kill"), lockerRun(own, "1", "0", "-"), lockerRun(shared, "5", "0.01", "-")},
      outB);
  ASSERT_GT(beta, 0);
  EXPECT_EQ(tltest::waitChild(beta), 0);
  EXPECT_EQ(QString::fromLocal8Bit(tltest::readBytes(QString::fromStdString(outB))).toStdString(),
            "beta locked\nsignal 9\n"
            "beta locked\nunlocked\nexit 0\n"
            "lockFile: file\n" + shared.toStdString() + "\ncannot be locked\nit is locked by process " +
                alphaLock.left(alphaLock.indexOf('\n')).toStdString() + " on computer alpha\nbeta not locked\nexit 0\n");
  EXPECT_EQ(tltest::readBytes(shared + "_lk"), alphaLock);
  EXPECT_FALSE(QFile::exists(own + "_lk"));

  // Alpha still holds its lock and releases it itself.
  ASSERT_TRUE(tltest::writeBytes(path("release"), ""));
  EXPECT_EQ(tltest::waitChild(alpha), 0);
  EXPECT_EQ(QString::fromLocal8Bit(tltest::readBytes(QString::fromStdString(outA))).toStdString(),
            "alpha locked\nunlocked\nexit 0\n");
  EXPECT_FALSE(QFile::exists(shared + "_lk"));
}

// A lock that cannot be created fails at once and says why; waiting would not help.
TEST_F(JobCounterTest, ALockThatCannotBeCreatedSaysWhy) {
  ASSERT_EQ(readMenu(), 0);
  menuConf().setCounterLockRetry(3, 0.005);
  ASSERT_TRUE(QDir(path("CAMP/OUT")).removeRecursively());
  EXPECT_EQ(outputName(), QString("${TL}/CAMP/OUT/LOWDYN.XXX"));
  EXPECT_EQ(ui.messages, QStringList({"lockFile: file\n" + counter() + "\ncannot be locked\nNo such file or directory"}));
  EXPECT_TRUE(heldLocks().isEmpty());
}

// A counter that cannot be rewritten (here past a file-size limit smaller than its line) keeps
// its number: the run gets ".XXX" instead of a number that the next save would hand out again.
TEST_F(JobCounterTest, ACounterThatCannotBeRewrittenDoesNotAdvance) {
  ASSERT_EQ(readMenu(block("MAXJOBNUM", {"999"})), 0);
  const QByteArray before = " 297     NEXT OUTPUT-FILE EXTENSION\n";
  setCounter(before);
  const std::string got = tltest::runInChild(
      [&] {
        const QString name = outputName();
        return (name + "|" + ui.messages.join('|')).toStdString();
      },
      16);
  EXPECT_EQ(got, "${TL}/CAMP/OUT/LOWDYN.XXX|Cannot write into file " + counter().toStdString() + ":\nFile too large");
  EXPECT_EQ(tltest::readBytes(counter()), before);
  EXPECT_FALSE(QFile::exists(counter() + "_lk"));
  EXPECT_EQ(QDir(path("CAMP/OUT")).entryList(QDir::Files | QDir::Hidden), QStringList("LOWDYN.J"));
  EXPECT_EQ(outputName(), QString("${TL}/CAMP/OUT/LOWDYN.297"));
}

TEST_F(JobCounterTest, ProcessesSavingAtOnceNeverGetTheSameExtension) {
  ASSERT_EQ(readMenu(block("MAXJOBNUM", {"999"})), 0);
  const int processes = 3;
  const int saves = 20;
  std::vector<std::unique_ptr<tl::platform::ChildProcess>> children;
  for (int i = 0; i < processes; ++i) {
    auto child = std::make_unique<tl::platform::ChildProcess>();
    int error = 0;
    const std::vector<std::string> argv = {tltest::binDir() + "/tl_test_jobsaver", root.toStdString(),
                                           path("INP/TL_MENU.INP").toStdString(),
                                           path("INP/LOWDYN.INP").toStdString(), std::to_string(saves),
                                           path(QString("names%1.txt").arg(i)).toStdString()};
    ASSERT_TRUE(child->start(argv, false, error)) << error;
    children.push_back(std::move(child));
  }
  for (auto& child : children) {
    child->waitPolling(10);
    EXPECT_EQ(child->exitStatus(), 0);
  }
  QSet<QString> all;
  for (int i = 0; i < processes; ++i) {
    const QStringList names =
        QString::fromLocal8Bit(tltest::readBytes(path(QString("names%1.txt").arg(i)))).split('\n', Qt::SkipEmptyParts);
    EXPECT_EQ(names.size(), saves);
    for (const QString& n : names) {
      EXPECT_FALSE(n.endsWith(".XXX"));
      all.insert(n);
    }
  }
  EXPECT_EQ(all.size(), processes * saves);
  EXPECT_EQ(tltest::readBytes(counter()), QByteArray("  60     NEXT OUTPUT-FILE EXTENSION\n"));
  EXPECT_FALSE(QFile::exists(counter() + "_lk"));
}
