// Platform layer: processes, environment, sleep, lock files, checked file writes, executable
// names, root setting.
#include "platform.h"
#include "childrun.h"
#include "hostns.h"
#include "testdata.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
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
  EXPECT_EQ(p.termSignal(), 0);
  const QList<QByteArray> lines = readAll(out).split('\n');
  ASSERT_GE(lines.size(), 5);
  EXPECT_EQ(lines[0], "4");
  EXPECT_EQ(lines[2], "one arg with  blanks");
  EXPECT_EQ(lines[3], "$(echo no) `x` ;|&*");
  EXPECT_EQ(lines[4], "");
  unsetenv("ARGDUMP_EXIT");
  unsetenv("ARGDUMP_OUT");
}

// The console file receives standard output and error in the order written, and replaces an
// earlier content; a folder that does not exist is an error with its number.
TEST(Platform, AConsoleFileTakesStandardOutputAndError) {
  QTemporaryDir tmp;
  const std::string file = (tmp.path() + "/RUN.CON").toStdString();
  {
    FILE* old = std::fopen(file.c_str(), "w");
    ASSERT_TRUE(old);
    std::fputs("an older run with a longer text\n", old);
    std::fclose(old);
  }
  int fd = -1, error = -1;
  ASSERT_TRUE(tp::openConsoleFile(file, fd, error));
  EXPECT_EQ(error, 0);
  tp::ChildProcess p;
  ASSERT_TRUE(p.start({"/bin/sh", "-c", "echo out; echo err >&2; echo out2"}, false, error, true, fd));
  tp::closeFile(fd);
  p.waitPolling(10);
  EXPECT_EQ(p.exitStatus(), 0);
  EXPECT_EQ(readAll(QString::fromStdString(file)), "out\nerr\nout2\n");

  EXPECT_FALSE(tp::openConsoleFile((tmp.path() + "/no/such/RUN.CON").toStdString(), fd, error));
  EXPECT_EQ(error, ENOENT);
  EXPECT_EQ(fd, -1);
}

TEST(Platform, AProcessEndedByASignalReportsTheSignal) {
  tp::ChildProcess p;
  int error = 0;
  ASSERT_TRUE(p.start({"/bin/sh", "-c", "kill -TERM $$"}, false, error));
  p.waitPolling(10);
  EXPECT_EQ(p.termSignal(), SIGTERM);
  EXPECT_EQ(p.exitStatus(), -1);
  // A new start forgets the signal of the last one.
  ASSERT_TRUE(p.start({"/bin/sh", "-c", "exit 0"}, false, error));
  p.waitPolling(10);
  EXPECT_EQ(p.termSignal(), 0);
  EXPECT_EQ(p.exitStatus(), 0);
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
  // The owner's process id on the first line, the computer's name on the second.
  const QByteArray content = "4711\n" + QByteArray::fromStdString(tp::hostTag()) + "\n";
  EXPECT_EQ(tp::lockFileContent(4711), content.toStdString());
  EXPECT_EQ(tp::createLockFile(lock, 4711, error), tp::LockCreate::Created);
  EXPECT_EQ(readAll(QString::fromStdString(lock)), content);
  EXPECT_EQ(tp::createLockFile(lock, 4712, error), tp::LockCreate::Exists);
  EXPECT_EQ(error, EEXIST);
  EXPECT_EQ(readAll(QString::fromStdString(lock)), content);  // never overwritten
  EXPECT_EQ(tp::createLockFile(tmp.path().toStdString() + "/no/dir/x_lk", 1, error), tp::LockCreate::Failed);
  EXPECT_EQ(error, ENOENT);
}

// The host name as lock files and temporary names record it: bytes that could upset a file
// name or a line written as %XX; a name that does not tell computers apart gives no tag.
TEST(Platform, HostTags) {
  const std::string why = tltest::hostNamespacesUnavailable();
  if (!why.empty()) GTEST_SKIP() << "no UTS namespace of its own here: " << why;
  const struct {
    std::string host, tag;
  } cases[] = {
      {"alpha", "alpha"},
      {"node-7.campaign_net.example", "node-7.campaign_net.example"},
      {std::string("a b/c\n\xFC"), "a%20b%2Fc%0A%FC"},
      {"localhost", ""},
      {"LocalHost.localdomain", ""},
      {"(none)", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.host);
    const std::string got = tltest::runInChild([&] {
      const std::string failed = tltest::enterHost(c.host);
      return failed.empty() ? tp::hostTag() : failed;
    });
    EXPECT_EQ(got, c.tag);
  }
}

TEST(Platform, StaleLockFilesOfEndedProcessesOfThisComputerAreRemovedOnly) {
  if (tp::hostTag().empty()) GTEST_SKIP() << "the host name does not identify this computer";
  QTemporaryDir tmp;
  const std::string lock = (tmp.path() + "/file_lk").toStdString();
  const QString qlock = QString::fromStdString(lock);
  auto put = [&](const QByteArray& text) {
    QFile f(qlock);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text) == text.size();
  };
  int error = 0;
  EXPECT_EQ(tp::removeStaleLockFile(lock, error), tp::StaleLock::Gone);
  const QByteArray ended = QByteArray::number(tltest::endedProcessId());
  const QByteArray host = QByteArray::fromStdString(tp::hostTag());
  const struct {
    QByteArray content;
    tp::StaleLock expected;
  } cases[] = {
      {ended + "\n" + host + "\n", tp::StaleLock::Removed},
      {QByteArray::fromStdString(tp::lockFileContent(tp::processId())), tp::StaleLock::Held},  // this process
      {QByteArray::fromStdString(tp::lockFileContent(1)), tp::StaleLock::Held},               // init always runs
      {ended + "\nother-host\n", tp::StaleLock::Held},  // its process cannot be seen from here
      {ended + "\n" + host + "x\n", tp::StaleLock::Held},
      {ended + "\n", tp::StaleLock::Held},  // no computer named: an older menu or another program
      {ended + "\n" + host, tp::StaleLock::Held},  // not yet whole
      {" " + ended + "\n" + host + "\n", tp::StaleLock::Held},
      {"", tp::StaleLock::Held},  // being written by its creator
      {"x\n", tp::StaleLock::Held},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.content.toStdString());
    ASSERT_TRUE(put(c.content));
    EXPECT_EQ(tp::lockOwnerEnded(c.content.toStdString()), c.expected == tp::StaleLock::Removed);
    EXPECT_EQ(tp::removeStaleLockFile(lock, error), c.expected);
    EXPECT_EQ(QFile::exists(qlock), c.expected != tp::StaleLock::Removed);
  }
  // A stale lock that is being judged by another process is left to that one.
  ASSERT_TRUE(put(ended + "\n" + host + "\n"));
  const int fd = ::open(lock.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX), 0);
  const std::string other = tltest::runInChild([&] {
    int e = 0;
    return std::to_string(static_cast<int>(tp::removeStaleLockFile(lock, e)));
  });
  EXPECT_EQ(other, std::to_string(static_cast<int>(tp::StaleLock::Held)));
  ::close(fd);
  EXPECT_EQ(tp::removeStaleLockFile(lock, error), tp::StaleLock::Removed);
}

namespace {
// Names in the folder DIR other than "." and "..", hidden ones too.
QStringList entries(const QString& dir) {
  return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}
QByteArray pattern(int size) {
  QByteArray b(size, '\0');
  for (int i = 0; i < size; ++i) b[i] = static_cast<char>('A' + i % 26);
  return b;
}
std::string replaceIn(const std::string& path, const QByteArray& bytes) {
  int error = 0;
  const bool ok = tp::replaceFileContent(path, bytes.constData(), static_cast<std::size_t>(bytes.size()), error);
  return ok ? std::string("ok") : "error " + std::to_string(error);
}
}  // namespace

TEST(Platform, ReplacedFilesKeepTheirPermissionsAndFollowLinks) {
  QTemporaryDir tmp;
  const QString file = tmp.path() + "/A.INP";
  const std::string path = file.toStdString();
  EXPECT_EQ(replaceIn(path, "first"), "ok");  // a new file
  EXPECT_EQ(readAll(file), QByteArray("first"));
  const mode_t mask = ::umask(022);
  ::umask(mask);
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  EXPECT_EQ(replaceIn(path, "second"), "ok");
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  // A symbolic link stays and its file gets the content.
  const QString link = tmp.path() + "/LINK.INP";
  ASSERT_TRUE(QFile::link(file, link));
  EXPECT_EQ(replaceIn(link.toStdString(), "third"), "ok");
  EXPECT_TRUE(QFileInfo(link).isSymLink());
  EXPECT_EQ(readAll(file), QByteArray("third"));
  // Folders and the files of a missing folder are refused.
  int error = 0;
  EXPECT_FALSE(tp::fileReplaceable(tmp.path().toStdString(), error));
  EXPECT_EQ(error, EISDIR);
  EXPECT_EQ(replaceIn(tmp.path().toStdString(), "x"), "error " + std::to_string(EISDIR));
  EXPECT_FALSE(tp::fileReplaceable((tmp.path() + "/no/B.INP").toStdString(), error));
  EXPECT_EQ(error, ENOENT);
  EXPECT_EQ(replaceIn((tmp.path() + "/no/B.INP").toStdString(), "x"), "error " + std::to_string(ENOENT));
  EXPECT_TRUE(tp::fileReplaceable(path, error));
  EXPECT_TRUE(tp::fileReplaceable((tmp.path() + "/NEW.INP").toStdString(), error));
  EXPECT_EQ(entries(tmp.path()), QStringList({"A.INP", "LINK.INP"}));
}

TEST(Platform, ReplacingPastAFileSizeLimitFailsAndLeavesTheOldFile) {
  QTemporaryDir tmp;
  const QString file = tmp.path() + "/A.INP";
  const std::string path = file.toStdString();
  // Old files below and above the limit of 2048 bytes (ulimit -f 2), new ones of about 5, 15
  // and 20 KB, and a new one that fits.
  const struct {
    int oldSize, newSize;
    const char* result;
  } cases[] = {
      {300, 5400, "EFBIG"}, {300, 15500, "EFBIG"}, {300, 20000, "EFBIG"}, {2000, 2100, "EFBIG"},
      {2000, 1500, "ok"},   {0, 2048, "ok"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.oldSize) + " -> " + std::to_string(c.newSize));
    const QByteArray old = QByteArray(c.oldSize, 'o');
    {
      QFile f(file);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
      ASSERT_EQ(f.write(old), old.size());
    }
    const QByteArray fresh = pattern(c.newSize);
    const std::string got = tltest::runInChild([&] { return replaceIn(path, fresh); }, 2048);
    EXPECT_EQ(got, std::string(c.result) == "ok" ? "ok" : "error " + std::to_string(EFBIG));
    EXPECT_TRUE(readAll(file) == (std::string(c.result) == "ok" ? fresh : old));
    EXPECT_EQ(entries(tmp.path()), QStringList("A.INP"));  // no temporary file stays
  }
}

// Temporary files carry the process id and the computer: only those of ended processes of this
// computer are leftovers; another computer's process cannot be seen from here, and a name
// without a computer (an older save) cannot be judged.
TEST(Platform, LeftoverTemporaryFilesOfEndedSavesOfThisComputerAreRemoved) {
  if (tp::hostTag().empty()) GTEST_SKIP() << "the host name does not identify this computer";
  QTemporaryDir tmp;
  const QString file = tmp.path() + "/A.INP";
  auto touch = [](const QString& name) {
    QFile f(name);
    return f.open(QIODevice::WriteOnly) && f.write("partial") == 7;
  };
  const int ended = tltest::endedProcessId();
  const QString host = QString::fromStdString(tp::hostTag());
  const QString endedName = QString::fromStdString(tp::temporaryFileName("A.INP", ended));
  EXPECT_EQ(endedName, ".A.INP.tl" + QString::number(ended) + "@" + host + "~");
  const struct {
    QString name;
    bool removed;
  } cases[] = {
      {endedName, true},
      {QString::fromStdString(tp::temporaryFileName("A.INP", tp::processId())), true},  // its own, left earlier
      {QString::fromStdString(tp::temporaryFileName("A.INP", 1)), false},                // init's save would still go on
      {".A.INP.tl" + QString::number(ended) + "@other-host~", false},
      {".A.INP.tl" + QString::number(ended) + "~", false},
      {".A.INP.tl" + QString::number(ended) + "@x" + host + "~", false},
      {QString::fromStdString(tp::temporaryFileName("B.INP", ended)), false},  // another file's
      {"A.INP.backup", false},
  };
  for (const auto& c : cases) ASSERT_TRUE(touch(tmp.path() + "/" + c.name)) << c.name.toStdString();
  EXPECT_EQ(replaceIn(file.toStdString(), "new"), "ok");
  for (const auto& c : cases) EXPECT_EQ(QFile::exists(tmp.path() + "/" + c.name), !c.removed) << c.name.toStdString();
  EXPECT_EQ(readAll(file), QByteArray("new"));
}

// The write probe a run makes to learn that a new result can be written, left behind by a
// run killed between making and removing it: the next check in that folder removes the
// probes of ended processes of this computer, and keeps those of running processes,
// of other computers and without a host tag.
TEST(Platform, WriteProbesOfEndedProcessesOfThisComputerAreRemoved) {
  if (tp::hostTag().empty()) GTEST_SKIP() << "the host name does not identify this computer";
  QTemporaryDir tmp;
  const QString ended = QString::number(tltest::endedProcessId());
  const QString host = QString::fromStdString(tp::hostTag());
  const struct {
    QString name;
    bool removed;
  } cases[] = {
      {".tl_write_probe_" + ended + "_1@" + host, true},
      {".tl_write_probe_" + ended + "_17@" + host, true},
      {".tl_write_probe_1_1@" + host, false},  // init runs
      {".tl_write_probe_" + ended + "_1@other-host", false},
      {".tl_write_probe_" + ended + "_1", false},
      {".tl_write_probe_" + ended + "_1@x" + host, false},
      {".tl_write_probe_x" + ended + "_1@" + host, false},
      {"RESULT.OUT", false},
  };
  auto touch = [](const QString& name) {
    QFile f(name);
    return f.open(QIODevice::WriteOnly);
  };
  for (const auto& c : cases) ASSERT_TRUE(touch(tmp.path() + "/" + c.name)) << c.name.toStdString();
  int error = 0;
  EXPECT_TRUE(tp::resultWritable((tmp.path() + "/NEW.RES").toStdString(), error)) << error;
  for (const auto& c : cases) EXPECT_EQ(QFile::exists(tmp.path() + "/" + c.name), !c.removed) << c.name.toStdString();
  // The check's own probe is gone, and no result was made.
  EXPECT_EQ(entries(tmp.path()).size(), 6);
  EXPECT_FALSE(QFile::exists(tmp.path() + "/NEW.RES"));
}

// A name so long that the temporary name would pass the 255 bytes of a file name: the
// temporary name is cut, and its leftovers are still found.
TEST(Platform, TemporaryNamesOfLongFileNames) {
  QTemporaryDir tmp;
  const std::string base(250, 'N');
  const std::string temp = tp::temporaryFileName(base, 2147483647);
  EXPECT_EQ(temp.size(), 255u);
  EXPECT_EQ(temp.substr(0, 5), ".NNNN");
  const QString file = tmp.path() + "/" + QString::fromStdString(base);
  const int ended = tltest::endedProcessId();
  const QString left = tmp.path() + "/" + QString::fromStdString(tp::temporaryFileName(base, ended));
  {
    QFile f(left);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  EXPECT_EQ(replaceIn(file.toStdString(), "long"), "ok");
  EXPECT_EQ(readAll(file), QByteArray("long"));
  EXPECT_EQ(QFile::exists(left), tp::hostTag().empty());
}

// A symbolic link whose file does not exist (ln -s missing link): the save creates that file
// and the link stays a link, as the programs' own open through the link would do. A chain of
// links is followed to its end; a loop of links and a missing folder are refused.
TEST(Platform, ASaveThroughALinkToAMissingFileCreatesThatFile) {
  QTemporaryDir tmp;
  const QString d = tmp.path();
  ASSERT_TRUE(QDir().mkdir(d + "/SUB"));
  auto symlink = [&](const QString& target, const QString& link) {
    return ::symlink(target.toLocal8Bit().constData(), (d + "/" + link).toLocal8Bit().constData()) == 0;
  };
  ASSERT_TRUE(symlink("MISSING.INP", "LINK.INP"));                  // relative to the link's folder
  ASSERT_TRUE(symlink(d + "/SUB/CHAIN.INP", "SUB/NEXT.INP"));        // absolute
  ASSERT_TRUE(symlink("SUB/NEXT.INP", "FIRST.INP"));                // a chain of two
  ASSERT_TRUE(symlink("LOOP.INP", "LOOP.INP"));
  ASSERT_TRUE(symlink("NOFOLDER/X.INP", "NOWHERE.INP"));
  const struct {
    const char* link;
    const char* file;  // the file that gets the content; none when refused
    int error;
  } cases[] = {
      {"LINK.INP", "MISSING.INP", 0},
      {"FIRST.INP", "SUB/CHAIN.INP", 0},
      {"LOOP.INP", nullptr, ELOOP},
      {"NOWHERE.INP", nullptr, ENOENT},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.link);
    const std::string link = (d + "/" + c.link).toStdString();
    int error = 0;
    EXPECT_EQ(tp::fileReplaceable(link, error), c.file != nullptr);
    EXPECT_EQ(replaceIn(link, "through"), c.file ? std::string("ok") : "error " + std::to_string(c.error));
    EXPECT_TRUE(QFileInfo(d + "/" + c.link).isSymLink());
    if (c.file) {
      EXPECT_EQ(readAll(d + "/" + c.file), QByteArray("through"));
    }
  }
  EXPECT_EQ(replaceIn((d + "/LINK.INP").toStdString(), "again"), "ok");
  EXPECT_EQ(readAll(d + "/MISSING.INP"), QByteArray("again"));
  EXPECT_EQ(entries(d), QStringList({"FIRST.INP", "LINK.INP", "LOOP.INP", "MISSING.INP", "NOWHERE.INP", "SUB"}));
  EXPECT_EQ(entries(d + "/SUB"), QStringList({"CHAIN.INP", "NEXT.INP"}));
}

// A folder that takes no new file: its writable files are rewritten in place (same file, so
// hard links and the owner stay), with the old content kept when the new one does not fit.
TEST(Platform, WritableFilesInAReadOnlyFolderAreRewrittenInPlace) {
  QTemporaryDir tmp;
  const QString dir = tmp.path() + "/RO";
  ASSERT_TRUE(QDir().mkdir(dir));
  const QString file = dir + "/A.INP", link = dir + "/HARD.INP", locked = dir + "/R.INP";
  const QByteArray old = pattern(1000);
  for (const QString& n : {file, locked}) {
    QFile f(n);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(old), old.size());
  }
  ASSERT_EQ(::link(file.toLocal8Bit().constData(), link.toLocal8Bit().constData()), 0);
  ASSERT_EQ(::chown(file.toLocal8Bit().constData(), tltest::unprivilegedUid(), tltest::unprivilegedGid()), 0);
  ASSERT_EQ(::chmod(file.toLocal8Bit().constData(), 0640), 0);
  ASSERT_EQ(::chmod(locked.toLocal8Bit().constData(), 0444), 0);
  ASSERT_EQ(::chmod(tmp.path().toLocal8Bit().constData(), 0755), 0);
  ASSERT_EQ(::chmod(dir.toLocal8Bit().constData(), 0555), 0);
  const std::string path = file.toStdString();
  struct stat before {};
  ASSERT_EQ(::stat(path.c_str(), &before), 0);

  const QByteArray longer = QByteArray(3000, 'L'), shorter = QByteArray("short\n");
  const std::string got = tltest::runInChild(
      [&] {
        int error = 0;
        std::string r = tp::fileReplaceable(path, error) ? "replaceable" : "not replaceable";
        r += tp::fileReplaceable((dir + "/NEW.INP").toStdString(), error) ? " new" : " no new";
        r += " " + replaceIn(path, longer);
        r += " " + replaceIn(locked.toStdString(), shorter);
        r += " " + replaceIn((dir + "/NEW.INP").toStdString(), shorter);
        return r;
      },
      -1, true);
  EXPECT_EQ(got, "replaceable no new ok error " + std::to_string(EACCES) + " error " + std::to_string(EACCES));
  EXPECT_EQ(readAll(link), longer);  // the hard link sees the new content: the same file
  EXPECT_EQ(readAll(locked), old);
  struct stat after {};
  ASSERT_EQ(::stat(path.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_uid, before.st_uid);
  EXPECT_EQ(after.st_mode & 0777, 0640u);

  // Shorter, then longer past a file-size limit: the old content stays, byte for byte.
  EXPECT_EQ(tltest::runInChild([&] { return replaceIn(path, shorter); }, -1, true), "ok");
  EXPECT_EQ(readAll(file), shorter);
  EXPECT_EQ(tltest::runInChild([&] { return replaceIn(path, pattern(5400)); }, 2048, true),
            "error " + std::to_string(EFBIG));
  EXPECT_EQ(readAll(file), shorter);
  EXPECT_EQ(entries(dir), QStringList({"A.INP", "HARD.INP", "R.INP"}));
  ::chmod(dir.toLocal8Bit().constData(), 0755);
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
