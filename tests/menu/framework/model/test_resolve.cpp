// Resolution of the keyword values before a save: program output and message file names,
// pointed keywords, the input directory of saved files, atomic and checked writes.
#include "../menufixture.h"

#include "childrun.h"
#include "platform.h"
#include "checkedin.h"
#include "testdata.h"


#include <sys/stat.h>
#include <unistd.h>

using tltest::block;
using tltest::MenuTest;

class ResolveTest : public MenuTest {
protected:
  void SetUp() override {
    MenuTest::SetUp();
    QDir().mkpath(path("CAMP/OUT"));
  }
};

TEST_F(ResolveTest, ProgramOutputAndMessageFileNames) {
  ASSERT_EQ(readMenu(), 0);
  const QString sysout = block("SYSOUT", {"${TL}/MY/OWN.OUT"}, "  ## widget = lineedit; path = PTH_ANY\n");
  const QString emptySysout = block("SYSOUT", {""}, "  ## widget = lineedit; path = PTH_ANY\n");
  const QString syserr = block("SYSERR", {"${TL}/MY/OWN.ERR"}, "  ## widget = lineedit; path = PTH_ANY\n");
  struct Case {
    const char* name;
    QString text;
    const char* sysoutName;
    const char* syserrName;
  };
  const Case cases[] = {
      {"SYSODEF 1 always draws a new name", block("SYSODEF", {"1"}) + sysout, "${TL}/CAMP/OUT/LOWDYN.L00", ""},
      {"SYSODEF 0 keeps the user's name", block("SYSODEF", {"0"}) + sysout, "${TL}/MY/OWN.OUT", ""},
      {"SYSODEF 0 with an empty name draws one", block("SYSODEF", {"0"}) + emptySysout, "${TL}/CAMP/OUT/LOWDYN.L00", ""},
      {"no SYSODEF and a name", sysout, "${TL}/MY/OWN.OUT", ""},
      {"no SYSODEF and no name", emptySysout, "${TL}/CAMP/OUT/LOWDYN.L00", ""},
      {"ERRMRG 1 merges", block("ERRMRG", {"1"}) + syserr, "", ""},
      {"ERRMRG 0 separates", block("ERRMRG", {"0"}) + syserr, "", "${TL}/MY/OWN.ERR"},
      {"no ERRMRG", syserr, "", "${TL}/MY/OWN.ERR"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QFile::remove(path("CAMP/OUT/LOWDYN.J"));
    put("INP/LOWDYN.INP", c.text);
    t_inpfile f(path("INP/LOWDYN.INP"), 137);
    ASSERT_TRUE(f.resolveKeys(true));
    EXPECT_EQ(f.sysoutName(), QString(c.sysoutName));
    EXPECT_EQ(f.syserrName(), QString(c.syserrName));
    if (const t_keyword* k = f.findKeyword("SYSOUT")) EXPECT_EQ(k->value(), QString(c.sysoutName));
  }
  EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join('|').toStdString();
}

TEST_F(ResolveTest, DrawnOutputNameAdvancesWithEverySave) {
  ASSERT_EQ(readMenu(), 0);
  put("INP/LOWDYN.INP", block("SYSODEF", {"1"}) + block("SYSOUT", {""}, "  ## widget = lineedit; path = PTH_ANY\n"));
  t_inpfile f(path("INP/LOWDYN.INP"), 137);
  ASSERT_TRUE(f.save());
  ASSERT_TRUE(f.save());
  EXPECT_EQ(f.sysoutName(), QString("${TL}/CAMP/OUT/LOWDYN.L01"));
  EXPECT_TRUE(QString::fromLatin1(tltest::readBytes(path("INP/LOWDYN.INP")))
                  .contains("\nSYSOUT 1  \"${TL}/CAMP/OUT/LOWDYN.L01\"\n"));
  // Resolution without advance names the last run's file.
  ASSERT_TRUE(f.resolveKeys(false));
  EXPECT_EQ(f.sysoutName(), QString("${TL}/CAMP/OUT/LOWDYN.L01"));
}

TEST_F(ResolveTest, SaveWritesIntoTheInputOutputDirectory) {
  ASSERT_EQ(readMenu(block("PTH_INP_OUT", {"${TL}/INPOUT/"})), 0);
  QDir().mkpath(path("INPOUT"));
  put("INP/A.INP", block("K", {"v"}));
  put("ELSE/B.INP", block("K", {"w"}));
  const QByteArray before = tltest::readBytes(path("INP/A.INP"));
  {
    t_inpfile a(path("INP/A.INP"), 1);
    ASSERT_TRUE(a.save());
  }
  EXPECT_EQ(tltest::readBytes(path("INPOUT/A.INP")), QByteArray("\nK 1  \"v\"\n"));
  EXPECT_EQ(tltest::readBytes(path("INP/A.INP")), before);
  {
    t_inpfile b(path("ELSE/B.INP"), 1);
    ASSERT_TRUE(b.save());
  }
  EXPECT_EQ(tltest::readBytes(path("ELSE/B.INP")), QByteArray("\nK 1  \"w\"\n"));
}

TEST_F(ResolveTest, TwoPointersToOneKeywordUpdateItOnce) {
  // The pointed keyword is computed by the auxiliary program; the number of calls shows in
  // the running number of the temporary files.
  ASSERT_EQ(readMenu(block("CMD_PATH", {QString::fromStdString(tltest::binDir()) + "/"}) +
                     block("TASKHOP_EXE", {"tl_fake_taskhop"})),
            0);
  QDir().mkpath(path("SCR"));
  put("INP/P.INP", block("LISTS", {"old"}, "  ## widget = selwin; taskhop = X; action = LIST3\n  # *\n") +
                       block("ALL", {}, "  ## widget = selwin; pointer = LISTS\n  # *\n") +
                       block("SOME", {}, "  ## widget = selwin; pointer = LISTS\n  # R?\n") +
                       block("NAMED", {}, "  ## widget = selwin; pointer = LISTS\n  # R1\n"));
  t_inpfile f(path("INP/P.INP"), 1);
  ASSERT_TRUE(f.write(path("INP/P.INP")));
  EXPECT_EQ(menuConf().jobSuffix(), QString("%1_2").arg(menuConf().processId()));
  EXPECT_EQ(f.findKeyword("LISTS")->values(), QStringList({"R1", "R2", "R3"}));
  EXPECT_EQ(f.findKeyword("ALL")->values(), QStringList({"R1", "R2", "R3"}));
  EXPECT_EQ(f.findKeyword("SOME")->values(), QStringList({"R1", "R2", "R3"}));
  EXPECT_EQ(f.findKeyword("NAMED")->values(), QStringList({"R1"}));
  EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join('|').toStdString();
}

TEST_F(ResolveTest, UnwritableTargetIsReportedBeforeAnythingIsResolved) {
  ASSERT_EQ(readMenu(), 0);
  put("INP/LOWDYN.INP", block("SYSODEF", {"1"}) + block("SYSOUT", {""}, "  ## widget = lineedit; path = PTH_ANY\n"));
  t_inpfile f(path("INP/LOWDYN.INP"), 137);
  EXPECT_FALSE(f.write("${TL}/NO/SUCH/DIR/LOWDYN.INP"));
  EXPECT_EQ(ui.messages, QStringList({"Cannot write into file " + path("NO/SUCH/DIR/LOWDYN.INP") + ":\nNo such file or directory"}));
  EXPECT_FALSE(QFile::exists(path("CAMP/OUT/LOWDYN.J")));  // no job number used up
}

TEST_F(ResolveTest, NewFilesAreReadableByOthers) {
  ASSERT_EQ(readMenu(), 0);
  put("INP/A.INP", block("K", {"v"}));
  t_inpfile f(path("INP/A.INP"), 1);
  ASSERT_TRUE(f.write(path("INP/NEW.INP")));
  EXPECT_TRUE(QFileInfo(path("INP/NEW.INP")).permissions() & QFileDevice::ReadOther);
}

namespace {
// Files in the folder DIR, hidden ones too (temporary files of a save).
QStringList filesIn(const QString& dir) {
  return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}
}  // namespace

// Past a file-size limit (ulimit -f 2) the save fails: the message, and the old file byte for
// byte, however large the new one (the writer's buffer once hid the failure below 16 KiB). The
// job counter is small enough to advance.
TEST_F(ResolveTest, SavePastAFileSizeLimitFailsAndLeavesTheOldFile) {
  ASSERT_EQ(readMenu(), 0);
  const struct {
    int size;
    long limit;
    bool saved;
  } cases[] = {{5400, 2048, false}, {15500, 2048, false}, {20000, 2048, false}, {5400, 65536, true}};
  int counter = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.size) + " bytes, limit " + std::to_string(c.limit));
    QString text = block("SYSODEF", {"1"}) + block("SYSOUT", {"${TL}/CAMP/OUT/LOWDYN.L77"}, "  ## widget = lineedit\n");
    for (int i = 0; text.size() < c.size; ++i) text += block(QString("K%1").arg(i), {QString(60, QChar('a' + i % 26))});
    put("INP/LOWDYN.INP", text);
    const QByteArray old = tltest::readBytes(path("INP/LOWDYN.INP"));
    const std::string got = tltest::runInChild(
        [&] {
          t_inpfile f(path("INP/LOWDYN.INP"), 137);
          const bool ok = f.save();
          return std::string(ok ? "saved" : "failed") + "|" + ui.messages.join('|').toStdString();
        },
        c.limit);
    const QByteArray now = tltest::readBytes(path("INP/LOWDYN.INP"));
    if (c.saved) {
      EXPECT_EQ(got, "saved|");
      EXPECT_TRUE(now.contains(QString("\nSYSOUT 1  \"${TL}/CAMP/OUT/LOWDYN.L%1\"\n").arg(counter, 2, 10, QChar('0')).toLatin1()));
    } else {
      EXPECT_EQ(got, "failed|Cannot write into file " + path("INP/LOWDYN.INP").toStdString() + ":\nFile too large");
      EXPECT_TRUE(now == old) << now.size() << " bytes instead of " << old.size();
    }
    EXPECT_EQ(filesIn(path("INP")), QStringList({"LOWDYN.INP", "TL_MENU.INP"}));
    EXPECT_EQ(tltest::readBytes(path("CAMP/OUT/LOWDYN.J")),
              QString::asprintf(" %3d     NEXT OUTPUT-FILE EXTENSION\n", ++counter).toLatin1());
  }
}

// A copy of the example root: the menu's save of the program input files of about 5, 15 and
// 20 KB under ulimit -f 1 fails and leaves each file as it was.
TEST_F(ResolveTest, ExampleInputFilesSavedUnderAFileSizeLimitStayIntact) {
  ASSERT_EQ(tltest::copyExampleRootAsCommitted(root.toStdString()), "");
  menuConf().reset();
  menuConf().setConsoleMode(false);
  ASSERT_EQ(menuConf().readMenu(path("INP/TL_MENU.INP")), 0) << ui.messages.join('|').toStdString();
  const QStringList before = filesIn(path("INP"));
  for (const char* name : {"DIFFEQ.INP", "NBODIX.INP", "LOWDYN.INP"}) {
    SCOPED_TRACE(name);
    const QString file = path("INP/") + name;
    const QByteArray old = tltest::readBytes(file);
    ASSERT_GT(old.size(), 1024);
    const std::string got = tltest::runInChild(
        [&] {
          t_inpfile f(file, 1);
          const bool ok = f.save();
          return std::string(ok ? "saved" : "failed") + "|" + ui.messages.join('|').toStdString();
        },
        1024);
    EXPECT_EQ(got, "failed|Cannot write into file " + file.toStdString() + ":\nFile too large");
    EXPECT_TRUE(tltest::readBytes(file) == old);
  }
  EXPECT_EQ(filesIn(path("INP")), before);
}

// A writable input file in a folder that takes no new file is saved in place: the same file
// (hard links see the new content), its permissions kept; a new file there is refused.
TEST_F(ResolveTest, WritableFileInAReadOnlyFolderIsSavedInPlace) {
  ASSERT_EQ(readMenu(), 0);
  put("RO/A.INP", block("K", {"old"}, "  ## widget = lineedit\n"));
  const QString file = path("RO/A.INP");
  const QByteArray native = QFile::encodeName(file);
  ASSERT_EQ(::link(native.constData(), QFile::encodeName(path("A_LINK.INP")).constData()), 0);
  ASSERT_EQ(::chown(native.constData(), tltest::unprivilegedUid(), tltest::unprivilegedGid()), 0);
  ASSERT_EQ(::chmod(native.constData(), 0604), 0);
  ASSERT_EQ(::chmod(QFile::encodeName(root).constData(), 0755), 0);
  ASSERT_EQ(::chmod(QFile::encodeName(path("RO")).constData(), 0555), 0);
  const std::string got = tltest::runInChild(
      [&] {
        t_inpfile f(file, 1);
        f.findKeyword("K")->setDisplayValues(QStringList("new"));
        std::string r = f.write(file) ? "saved" : "failed";
        r += f.write(path("RO/B.INP")) ? " saved" : " failed";
        return r + "|" + ui.messages.join('|').toStdString();
      },
      -1, true);
  ::chmod(QFile::encodeName(path("RO")).constData(), 0755);
  EXPECT_EQ(got, "saved failed|Cannot write into file " + path("RO/B.INP").toStdString() + ":\nPermission denied");
  EXPECT_TRUE(tltest::readBytes(path("A_LINK.INP")).contains("\nK 1  \"new\"\n")) << tltest::readBytes(file).toStdString();
  EXPECT_EQ(tltest::readBytes(path("A_LINK.INP")), tltest::readBytes(file));
  struct stat st {};
  ASSERT_EQ(::stat(native.constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0604u);
  EXPECT_EQ(st.st_uid, tltest::unprivilegedUid());
  EXPECT_EQ(filesIn(path("RO")), QStringList("A.INP"));
}

// The temporary file that a save killed before its end left beside the input file goes with
// the next save of that file; one of a save still under way in another process stays.
TEST_F(ResolveTest, TheNextSaveRemovesTheTemporaryFileOfAnInterruptedOne) {
  ASSERT_EQ(readMenu(), 0);
  put("INP/A.INP", block("K", {"v"}));
  if (tl::platform::hostTag().empty()) GTEST_SKIP() << "the host name does not identify this computer";
  // Temporary names carry the process id and the computer.
  const QString killed = path("INP/") + QString::fromStdString(tl::platform::temporaryFileName("A.INP", tltest::endedProcessId()));
  const QString running = path("INP/") + QString::fromStdString(tl::platform::temporaryFileName("A.INP", static_cast<int>(getppid())));
  ASSERT_TRUE(tltest::writeBytes(killed, "\nK 1  \"v"));
  ASSERT_TRUE(tltest::writeBytes(running, "\nK 1  \"v"));
  t_inpfile f(path("INP/A.INP"), 1);
  ASSERT_TRUE(f.save());
  EXPECT_EQ(filesIn(path("INP")), QStringList({QFileInfo(running).fileName(), "A.INP", "TL_MENU.INP"}));
}
