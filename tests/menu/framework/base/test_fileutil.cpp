// Path, word-list and file helpers; the line reader of keyword files.
#include "../menufixture.h"

#include "childrun.h"

#include "base/fileutil.h"

#include <QFileInfo>

using tltest::MenuTest;

TEST(FileUtil, PathParts) {
  struct Case {
    const char* path;
    const char* file;
    const char* fileNoExt;
    const char* base;
    const char* ext;
    const char* dir;
  };
  const Case cases[] = {
      {"C:\\DATA\\ORB.DAT", "ORB.DAT", "ORB", "C:\\DATA\\ORB", "DAT", "C:\\DATA"},
      {"ORB.DAT", "ORB.DAT", "ORB", "ORB", "DAT", ""},
      {"C:\\A.B\\FILE", "FILE", "FILE", "C:\\A.B\\FILE", "", "C:\\A.B"},
      {"FILE.TAR.GZ", "FILE.TAR.GZ", "FILE", "FILE", "TAR.GZ", ""},
      {"/opt/tl/INP/LOWDYN.INP_7", "LOWDYN.INP_7", "LOWDYN", "/opt/tl/INP/LOWDYN", "INP_7", "/opt/tl/INP"},
      {"  NAME  ", "NAME", "NAME", "NAME", "", ""},
      {"a/b\\c.x", "c.x", "c", "a/b\\c", "x", "a/b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(stripPath(c.path), QString(c.file));
    EXPECT_EQ(stripPath(c.path, true), QString(c.fileNoExt));
    QString ext = "unchanged";
    EXPECT_EQ(stripExtension(c.path, &ext), QString(c.base));
    EXPECT_EQ(ext, QString(c.ext));
    EXPECT_EQ(pathDir(c.path), QString(c.dir));
  }
}

TEST(FileUtil, SplitQuotedAndWords) {
  QStringList parts;
  splitQuoted("\"A\"  \"B C\"   \"D\"", parts);
  EXPECT_EQ(parts, QStringList({"A", "B C", "D"}));
  splitQuoted("no quotes here", parts);
  EXPECT_EQ(parts, QStringList({"no quotes here"}));
  // Inner columns lose a '#' frame; the outer ones keep it (the quote is still attached).
  splitQuoted("\"#A#\" \"#B#\" \"#C#\"", parts);
  EXPECT_EQ(parts, QStringList({"#A#", "B", "#C#"}));
  // Empty columns stay.
  splitQuoted("\"A\" \"\" \"C\"", parts);
  EXPECT_EQ(parts, QStringList({"A", "", "C"}));

  splitWords("A   B\tC ", parts);
  EXPECT_EQ(parts, QStringList({"A", "B", "C"}));
  splitWords("\"001A\" \"2001 01 01\"", parts);
  EXPECT_EQ(parts, QStringList({"001A", "2001 01 01"}));
}

TEST(FileUtil, RootReplacedOnlyAtSeparatorBoundaries) {
  struct Case {
    const char* path;
    const char* root;
    const char* expected;
  };
  const Case cases[] = {
      {"/opt/tl/INP/X.INP", "/opt/tl", "${TL}/INP/X.INP"},
      {"/opt/tl/INP/X.INP", "/opt/tl/", "${TL}/INP/X.INP"},
      {"/opt/tl", "/opt/tl", "${TL}"},
      {"/opt/tl2/INP/X.INP", "/opt/tl", "/opt/tl2/INP/X.INP"},
      {"/data/opt/tl/X", "/opt/tl", "/data/opt/tl/X"},
      {"/opt/TL/X", "/opt/tl", "/opt/TL/X"},  // case-sensitive on Linux
      {"/x/y", "", "/x/y"},
      {"/x/y", "/", "/x/y"},
      {"C:\\TL\\INP\\A", "C:\\TL", "${TL}\\INP\\A"},
      {"/a/tlx/a/tl/b", "/a/tl", "/a/tlx/a/tl/b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(replaceRootByTL(c.path, c.root), QString(c.expected));
  }
  EXPECT_EQ(replaceRootByTL("C:\\TL\\INP", "c:\\tl", true), QString("${TL}\\INP"));
}

TEST(FileUtil, LeadingIntAndWildcards) {
  bool ok;
  EXPECT_EQ(leadingInt("  42 NEXT", &ok), 42);
  EXPECT_TRUE(ok);
  EXPECT_EQ(leadingInt("-7x"), -7);
  EXPECT_EQ(leadingInt("abc", &ok), 0);
  EXPECT_FALSE(ok);
  EXPECT_EQ(leadingInt(""), 0);
  EXPECT_TRUE(isWildcardText("ORB*"));
  EXPECT_TRUE(isWildcardText("A?"));
  EXPECT_TRUE(isWildcardText("[AB]"));
  EXPECT_FALSE(isWildcardText("[AB"));
  EXPECT_FALSE(isWildcardText("PLAIN"));
}

TEST(FileUtil, LineStreamTakesLfAndCrLf) {
  t_linestream in(QByteArray("one\r\ntwo\n\nthree\r\n\xe9t\xe9"));
  QStringList lines;
  while (!in.atEnd()) lines << in.readLine();
  EXPECT_EQ(lines, QStringList({"one", "two", "", "three", QString::fromLatin1("\xe9t\xe9")}));
  EXPECT_TRUE(in.readLine().isNull());
}

TEST_F(MenuTest, CopyFileCopiesBytesAndCreatesTheTargetDirectory) {
  const QByteArray bytes("A\r\nB\0C\xff", 8);
  ASSERT_TRUE(tltest::writeBytes(path("src.bin"), bytes));
  EXPECT_FALSE(copyFile("${TL}/src.bin", "${TL}/NEW/dst.bin"));
  EXPECT_EQ(tltest::readBytes(path("NEW/dst.bin")), bytes);
  EXPECT_TRUE(ui.messages.isEmpty());
  // readFile stops at the first zero byte.
  EXPECT_EQ(readFile("${TL}/src.bin"), QString("A\r\nB"));
}

TEST_F(MenuTest, CopyFileFailuresAreReportedAndLeaveTheTarget) {
  ASSERT_TRUE(tltest::writeBytes(path("old.txt"), "old"));
  EXPECT_TRUE(copyFile("${TL}/missing.txt", "${TL}/old.txt"));
  EXPECT_EQ(ui.messages, QStringList({"Could not read file " + path("missing.txt")}));
  EXPECT_EQ(tltest::readBytes(path("old.txt")), QByteArray("old"));

  ui.messages.clear();
  ASSERT_TRUE(tltest::writeBytes(path("src.txt"), "new"));
  // The target's directory is a plain file: it can neither be created nor written into.
  EXPECT_TRUE(copyFile("${TL}/src.txt", "${TL}/old.txt/x.txt"));
  EXPECT_EQ(ui.messages, QStringList({"Could not write into file " + path("old.txt/x.txt") + ":\nNot a directory"}));
  EXPECT_EQ(tltest::readBytes(path("old.txt")), QByteArray("old"));
  // Past a file-size limit (ulimit -f 2) the copy fails and the old target stays.
  ui.messages.clear();
  ASSERT_TRUE(tltest::writeBytes(path("big.txt"), QByteArray(5400, 'n')));
  const std::string got = tltest::runInChild(
      [&] {
        const bool failed = copyFile("${TL}/big.txt", "${TL}/old.txt");
        return std::string(failed ? "failed|" : "copied|") + ui.messages.join('|').toStdString();
      },
      2048);
  EXPECT_EQ(got, "failed|Could not write into file " + path("old.txt").toStdString() + ":\nFile too large");
  EXPECT_EQ(tltest::readBytes(path("old.txt")), QByteArray("old"));
  EXPECT_EQ(QDir(root).entryList(QDir::Files | QDir::Hidden, QDir::Name),
            QStringList({"big.txt", "old.txt", "src.txt"}));
  ui.messages.clear();
  EXPECT_TRUE(readFile("${TL}/nothere").isEmpty());
  EXPECT_EQ(ui.messages, QStringList({"Could not read file " + path("nothere")}));
}
