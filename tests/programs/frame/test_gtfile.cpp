#include <string>
#include <vector>

#include "framefixture.h"
#include "gtfile.h"

using namespace tl;
using Strings = std::vector<std::string>;

using Gtfile = FrameTest;

TEST_F(Gtfile, CompanionNamesFromExtensionAndDirectory) {
  input(
      "TABFIL 3\n"
      "  \"C:\\DATA\\ORB001.TAB\"\n"
      "  \"/other/dir/ORB002.TAB\"\n"
      "  \"NODOT\"\n\n"
      "TABFIL_EXT_COL_2 1 \"STD\"\n\n"
      "TABFIL_EXT_COL_3 1 \"RESIDUALS\"\n\n"
      "TABFIL_PTH_COL_3 1 \"D:\\STD\\\"\n\n");
  int count = -1;
  Strings names;
  ASSERT_EQ(0, run([&] { gtfile("TABFIL  ", 3, 4, count, names); }));
  EXPECT_EQ(3, count);
  ASSERT_EQ(12u, names.size());
  EXPECT_EQ((Strings{"C:\\DATA\\ORB001.TAB", "C:\\DATA\\ORB001.STD", "D:\\STD\\ORB001.RES",
                     "/other/dir/ORB002.TAB", "/other/dir/ORB002.STD", "D:\\STD\\ORB002.RES",
                     "NODOT", "STD", "D:\\STD\\RES", "", "", ""}),
            names);
  // The column-2 directory keyword is absent: reported by the reader, the run goes on.
  EXPECT_NE(std::string::npos, out().find("Keyword \"TABFIL_PTH_COL_2\" not found."));
}

TEST_F(Gtfile, OneColumnLooksUpNoColumnKeyword) {
  input("PPDFIL 1 \"/a/b.ppd\"\n");
  int count = 0;
  Strings names(2, "x");
  gtfile("PPDFIL", 1, 2, count, names);
  EXPECT_EQ(1, count);
  EXPECT_EQ((Strings{"/a/b.ppd", "x"}), names);
  EXPECT_EQ("", out());
}

TEST_F(Gtfile, NotSetExtensionDotInDirectoryAndCut) {
  input(
      "MISCFIL 1 \"C:\\A.B\\NAME\"\n\n"
      "MISCFIL_EXT_COL_2 1 \".\"\n\n"
      "MISCFIL_PTH_COL_2 1 \"/acc/\"\n\n"
      "MISCFIL_EXT_COL_3 1 \"MAN\"\n\n"
      "MISCFIL_PTH_COL_3 1 \".\"\n\n"
      "LONG 1 \"/a/very/long/directory/name/and/a/file.dat\"\n\n"
      "LONG_EXT_COL_2 1 \"IDX\"\n\n"
      "LONG_PTH_COL_2 1 \"/short/\"\n\n");
  int count = 0;
  Strings names;
  gtfile("MISCFIL", 3, 3, count, names);
  EXPECT_EQ(1, count);
  EXPECT_EQ("/acc/", names[1]);        // no extension: the directory alone
  EXPECT_EQ("C:\\A.MAN", names[2]);    // the last dot lies in the directory part
  names.clear();
  gtfile("LONG", 2, 1, count, names);
  EXPECT_EQ("/a/very/long/directory/name/and/a/file.dat", names[0]);  // never cut
  EXPECT_EQ("/short/file.IDX", names[1]);
  // A name that goes on beyond its line ends the run naming the keyword (the reader's).
  resetFrameState();
  FileUnits::instance().setConsole(&keyboard, &console);
  clearOut();
  input("CUT 1 \"/a/" + std::string(300, 'c') + "\"\n\n");
  EXPECT_EQ(1, run([&] { gtfile("CUT", 2, 1, count, names); }));
  EXPECT_NE(std::string::npos, out().find(" *** SR READKEYS: Value beyond column 255 of its line\n"
                                          "                  keyword: CUT")) << out();
}

TEST_F(Gtfile, EmptyAndMissingLists) {
  input("EMPTY 0\n\nNEG -1\n");
  int count = 5;
  Strings names;
  gtfile("EMPTY", 1, 3, count, names);
  EXPECT_EQ(0, count);
  gtfile("NEG", 1, 3, count, names);
  EXPECT_EQ(0, count);
  gtfile("ABSENT", 1, 3, count, names);
  EXPECT_EQ(0, count);
  EXPECT_NE(std::string::npos, out().find("Keyword \"ABSENT\" not found."));
}

TEST_F(Gtfile, TooManyColumnsOrFilesEndTheRun) {
  input("LIST 3\n  \"a\"\n  \"b\"\n  \"c\"\n\nBADEXT 1 \"a.b\"\n\nBADEXT_EXT_COL_2 0\n");
  int count = 0;
  Strings names;
  EXPECT_EQ(1, run([&] { gtfile("LIST", 6, 10, count, names); }));
  EXPECT_EQ("  *** gtfile: too many columns:            6\n", out());
  clearOut();
  EXPECT_EQ(1, run([&] { gtfile("LIST", 1, 2, count, names); }));
  EXPECT_EQ("  *** gtfile: too many files: LIST           3\n", out());
}

// An extension keyword without a value, as the menu writes it for an empty list,
// leaves its column not set, like a missing one.
TEST_F(Gtfile, ExtensionKeywordWithoutValueIsNotSet) {
  input("NOEXT 1 \"dir/a.b\"\n\nNOEXT_EXT_COL_2 0\n\nNOEXT_PTH_COL_2 0\n");
  int count = 0;
  Strings names;
  EXPECT_EQ(0, run([&] { gtfile("NOEXT", 2, 2, count, names); }));
  EXPECT_EQ(1, count);
  EXPECT_EQ("dir/a.b", names[0]);
  EXPECT_EQ("", names[1]);
  EXPECT_EQ("", out());
}
