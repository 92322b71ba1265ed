#include <string>
#include <vector>

#include "framefixture.h"
#include "freefmt.h"
#include "keys.h"
#include "unitnr.h"
#include "units.h"

using namespace tl;
using Strings = std::vector<std::string>;

namespace {
Strings values(const std::string& keyword, int* status = nullptr) {
  Strings v{"stale", "list"};
  int irc = -5;
  READKEYS(keyword, v, irc);
  if (status) *status = irc;
  return v;
}
}  // namespace

TEST(FreeFormat, ItemsSeparatorsQuotesAndSlash) {
  FreeItems it = splitFree("NAME,  2 \"a \"\"b\"\" c\" 'x''y' plain/rest");
  ASSERT_EQ(5u, it.items.size());
  EXPECT_EQ("NAME", it.items[0].text);
  EXPECT_EQ("2", it.items[1].text);
  EXPECT_EQ("a \"b\" c", it.items[2].text);
  EXPECT_EQ("x'y", it.items[3].text);
  EXPECT_EQ("plain", it.items[4].text);
  EXPECT_TRUE(it.slash);

  it = splitFree("a,,b 3*7 2*");
  ASSERT_EQ(8u, it.items.size());
  EXPECT_TRUE(it.items[1].null);
  EXPECT_EQ("b", it.items[2].text);
  EXPECT_EQ("7", it.items[3].text);
  EXPECT_EQ("7", it.items[5].text);
  EXPECT_TRUE(it.items[6].null && it.items[7].null);

  long long n = 0;
  const struct { const char* text; bool ok; long long value; } ints[] = {
      {"12", true, 12}, {"+4", true, 4}, {"-7", true, -7}, {"1.5", false, 0}, {"abc", false, 0},
      {"1e1", false, 0}, {"-", false, 0}, {"\"5\"", false, 0}};
  for (const auto& c : ints) {
    FreeItems one = splitFree(c.text, 1);
    ASSERT_EQ(1u, one.items.size()) << c.text;
    EXPECT_EQ(c.ok, freeInteger(one.items[0], n)) << c.text;
    if (c.ok) {
      EXPECT_EQ(c.value, n) << c.text;
    }
  }

  double x = 0.0;
  const struct { const char* text; bool ok; double value; } reals[] = {
      {"12", true, 12.0}, {"-.5", true, -0.5}, {"3.", true, 3.0}, {"1.5D-3", true, 1.5e-3},
      {"2e+2", true, 200.0}, {"7q1", true, 70.0}, {".", false, 0}, {"1.0.0", false, 0}, {"1e", false, 0},
      {"1+3", false, 0}, {"\"5\"", false, 0}, {"1e308", true, 1e308}, {"1e-400", true, 0.0},
      {"1e400", false, 0}, {"-1.0D400", false, 0}, {"1Q999", false, 0}};
  for (const auto& c : reals) {
    FreeItems one = splitFree(c.text, 1);
    ASSERT_EQ(1u, one.items.size()) << c.text;
    EXPECT_EQ(c.ok, freeReal(one.items[0], x)) << c.text;
    if (c.ok) {
      EXPECT_DOUBLE_EQ(c.value, x) << c.text;
    }
  }
}

using CommandLine = FrameTest;

TEST_F(CommandLine, JoinsArgumentsWithSingleBlanks) {
  std::string text = "old";
  setCommandLine(Strings{});
  CMDLIN(text);
  EXPECT_EQ("", text);
  setCommandLine(Strings{"/home/a user/My", "Files/LOWDYN.INP"});
  CMDLIN(text);
  EXPECT_EQ("/home/a user/My Files/LOWDYN.INP", text);
  const char* argv[] = {"/bin/LOWDYN", "C:\\X", "Y.INP"};
  setCommandLine(3, argv);
  CMDLIN(text);
  EXPECT_EQ("C:\\X Y.INP", text);
  setCommandLine(Strings{std::string(300, 'a')});
  CMDLIN(text);
  EXPECT_EQ(255u, text.size());
}

using Rdline = FrameTest;

// As editors leave them: a byte-order mark before the first line, tabs before a comment,
// lines of tabs and blanks.
TEST_F(Rdline, SkipsBlankAndCommentLinesAndCutsAt255) {
  std::string longLine(300, 'x');
  std::string path = file("lines.txt", "\xEF\xBB\xBF\n   \n\t\n \t \r\n# comment\n! bang\n* star\n  # indented\n"
                                       "\t## widget = lineedit\nfirst\r\n  second  \n" + longLine + "\n");
  int ios = 0;
  ASSERT_EQ(0, FileUnits::instance().open(30, path, OpenSpec()));
  EXPECT_EQ("  # indented", RDLINE(30, 0));  // option 0 tests the line as read
  EXPECT_EQ("\t## widget = lineedit", RDLINE(30, 0));
  EXPECT_EQ("first", RDLINE(30, 0));
  EXPECT_EQ("  second", RDLINE(30, 0));
  EXPECT_EQ(std::string(255, 'x'), RDLINE(30, 0));
  EXPECT_EQ("EOF", RDLINE(30, 0));
  EXPECT_EQ("EOF", RDLINE(30, 1));
  FileUnits::instance().rewind(30);
  EXPECT_EQ("first", RDLINE(30, 1));  // option 1: the indented '#' lines are comments
  EXPECT_EQ("second", RDLINE(30, 1));
  EXPECT_EQ("EOF", RDLINE(31, 1));    // a unit without a file
  (void)ios;
}

using Readkeys = FrameTest;

TEST_F(Readkeys, ValueRules) {
  input(
      "! comment lines and blank lines may stand anywhere\n"
      "TWOWORDS 1 \"two words\"\n\n"
      "UNQUOTED 1 two words\n"
      "ZERO 0\n"
      "NEGATIVE -1\n"
      "PAIR 2\n"
      "# a comment between keyword and values\n"
      "  \"a\"\n"
      "\n"
      "  \"#b#\"\n"
      "TABLE 1 \"x\" \"#y#\" \"#\"\n"
      "TABLE2 2\n"
      "  \"x\"  \"#y#\"  \"#\"\n"
      "  \"#p q#\" \"##\" \"r\"\n"
      "HASHES 2\n"
      "  \"##\"\n"
      "  \"#\"\n"
      "RAW 1 \"one\" \"two\"\n"
      "FIXED 1 \"#fixed value#\"\n"
      "  DOUBLE 1 'it''s'\n"
      "* star comment\n");
  const struct { const char* key; Strings expected; } cases[] = {
      {"TWOWORDS", {"two words"}},
      {"UNQUOTED", {"two"}},
      {"ZERO", {""}},
      {"NEGATIVE", {}},
      {"PAIR", {"a", "b"}},
      {"TABLE", {"\"x\" \"y\" \"#\""}},  // six quotes: raw from the first quote, frames removed
      {"TABLE2", {"\"x\"  \"y\"  \"#\"", "\"p q\" \"\" \"r\""}},
      {"HASHES", {"", "#"}},
      {"RAW", {"\"one\" \"two\""}},
      {"FIXED", {"fixed value"}},
      {"DOUBLE", {"it's"}},
  };
  ASSERT_EQ(0, run([&] {
    for (const auto& c : cases) {
      int irc = -1;
      EXPECT_EQ(c.expected, values(c.key, &irc)) << c.key;
      EXPECT_EQ(0, irc) << c.key;
    }
  }));
  EXPECT_EQ("", out());
}

TEST_F(Readkeys, SpecialRequestsDuplicatesAndLongNames) {
  std::string path = input(
      "DUP 1 \"first\"\n\n"
      "A_NAME_OF_MORE_THAN_32_CHARACTERS_X 1 \"long\"\n\n"
      "DUP 1 \"second\"\n\n"
      "# BEGIN_PANEL the panel section is skipped\n"
      "# END_PANEL\n");
  int irc = -1;
  EXPECT_EQ(Strings{path}, values("", &irc));
  EXPECT_EQ(0, irc);
  EXPECT_EQ((Strings{"DUP", "A_NAME_OF_MORE_THAN_32_CHARACTER", "DUP"}), values("*", &irc));
  EXPECT_EQ(Strings{"second"}, values("DUP"));
  EXPECT_EQ(Strings{"long"}, values("A_NAME_OF_MORE_THAN_32_CHARACTER"));
  EXPECT_EQ(Strings{""}, values("A_NAME_OF_MORE_THAN_32_CHARACTERS_X", &irc));
  EXPECT_EQ(1, irc);
  EXPECT_TRUE(KEYEXI("DUP"));
  EXPECT_TRUE(KEYEXI("DUP   "));
  EXPECT_FALSE(KEYEXI("DU"));
}

// A keyword given twice (or more) gives the values of its last block, and its first
// request says so once, naming the keyword, the input file and the line of every
// block; a keyword given once, "*" and KEYEXI say nothing.
TEST_F(Readkeys, RepeatedKeywordWarnedOnceWithItsLines) {
  const std::string path = input(
      "TRIGHT 1 \"10.0\"\n"
      "ONCE 1 \"1\"\n"
      "# a comment line\n"
      "TRIGHT 1 \"5.0\"\n"
      "LIST 2\n  \"a\"\n  \"b\"\n"
      "LIST 1 \"c\"\n"
      "TRIGHT 1 \"2.5\"\n");
  EXPECT_EQ(Strings{"1"}, values("ONCE"));
  EXPECT_TRUE(KEYEXI("TRIGHT"));
  values("*");
  EXPECT_EQ("", out());
  EXPECT_EQ(Strings{"2.5"}, values("TRIGHT"));
  const std::string indent(18, ' ');
  EXPECT_EQ("\n ### SR READKEYS: Keyword \"TRIGHT\" given 3 times; the value of its last block is used.\n" + indent +
                "panel: " + path + "\n" + indent + "lines: 1, 4 and 9\n\n",
            out());
  clearOut();
  EXPECT_EQ(Strings{"2.5"}, values("TRIGHT"));
  EXPECT_EQ("", out()) << "said once";
  EXPECT_EQ(Strings{"c"}, values("LIST"));
  EXPECT_NE(std::string::npos, out().find("Keyword \"LIST\" given 2 times")) << out();
  EXPECT_NE(std::string::npos, out().find("lines: 5 and 8\n")) << out();
}

TEST_F(Readkeys, NotFoundMessageEveryTimeButNotForSysinpAndDummy) {
  std::string path = input("ONE 1 \"1\"\n");
  int irc = 0;
  EXPECT_EQ(Strings{""}, values("MISSING", &irc));
  EXPECT_EQ(1, irc);
  const std::string message = "\n *** SR READKEYS: Keyword \"MISSING\" not found.\n" + std::string(18, ' ') +
                              "Input file name:  " + path + "\n\n";
  EXPECT_EQ(message, out());
  values("MISSING  ");
  EXPECT_EQ(message + message, out());
  clearOut();
  values("SYSINP", &irc);
  EXPECT_EQ(1, irc);
  values("DUMMY_KEY");
  EXPECT_EQ("", out());
}

// The first value: what READKEYS gives, the last occurrence, blank for no value; a
// missing keyword is silent without a status and READKEYS' message with one.
TEST_F(Readkeys, FirstValueOfAKeyword) {
  std::string path = input("PAIR 2\n  \"#a b#\"\n  \"c\"\nNEGATIVE -1\nZERO 0\nDUP 1 \"x\"\nDUP 1 \" y\"\n");
  const struct { const char* key; const char* expected; } cases[] = {
      {"PAIR", "a b"}, {"NEGATIVE", ""}, {"ZERO", ""}, {"DUP", " y"}, {"MISSING", ""}};
  for (const auto& c : cases) EXPECT_EQ(c.expected, firstKeyValue(c.key)) << c.key;
  EXPECT_EQ("", out());
  int irc = -1;
  EXPECT_EQ("a b", firstKeyValue("PAIR", irc));
  EXPECT_EQ(0, irc);
  EXPECT_EQ("", firstKeyValue("MISSING", irc));
  EXPECT_EQ(1, irc);
  EXPECT_EQ("\n *** SR READKEYS: Keyword \"MISSING\" not found.\n" + std::string(18, ' ') + "Input file name:  " +
                path + "\n\n",
            out());
}

TEST_F(Readkeys, EofLineEndsTheKeywordSection) {
  input("A 1 \"a\"\n  EOF_KEY 1 \"x\"\nB 1 \"b\"\n");
  EXPECT_EQ(Strings{"A"}, values("*"));
}

// Only a keyword line that begins with EOF ends the reading; a value line that
// begins with EOF is a value like any other.
TEST_F(Readkeys, ValueLineBeginningWithEofIsAValue) {
  input("LIST 2\n  EOF_A\n  \"b\"\nNEXT 1 \"n\"\n");
  EXPECT_EQ((Strings{"LIST", "NEXT"}), values("*"));
  EXPECT_EQ((Strings{"EOF_A", "b"}), values("LIST"));
  EXPECT_EQ(Strings{"n"}, values("NEXT"));
  EXPECT_EQ("", out());
}

TEST_F(Readkeys, EmptyFileAndRereadOnFileName) {
  std::string empty = input("");
  EXPECT_EQ(Strings{}, values("*"));
  EXPECT_EQ(Strings{empty}, values(""));
  std::string other = file("OTHER.INP", "K 1 \"v\"\n");
  Strings v;
  int irc = 1;
  READKEYS("", v, irc, &other);
  EXPECT_EQ(Strings{other}, v);
  EXPECT_EQ(Strings{"v"}, values("K"));
}

TEST_F(Readkeys, DecodingErrorsEndTheRun) {
  const char* lines[] = {"NAME", "NAME abc", "NAME 1.5", "NAME / 3", "NAME 1", "\"QUOTED NAME\""};
  for (const char* bad : lines) {
    resetFrameState();
    FileUnits::instance().setConsole(&keyboard, &console);
    clearOut();
    std::string path = input(std::string("GOOD 1 \"g\"\n\n   ") + bad + "   \n");
    int status = run([] { values("GOOD"); });
    EXPECT_EQ(1, status) << bad;
    // The line's number in the file (a blank line before it), as the reader's other
    // refusals give it.
    EXPECT_EQ(std::string("\n *** SR READKEYS: Error decoding keyword line\n                  panel: ") + path +
                  "\n                  line 3: " + bad + "\n\n",
              out())
        << bad;
    EXPECT_FALSE(unitOpen(UNITNR.LU999));
  }
}

TEST_F(Readkeys, MissingOrUnreadableInputFile) {
  const std::string missing = (dir / "NONE.INP").string();
  setCommandLine(Strings{missing});
  EXPECT_EQ(1, run([] { values("X"); }));
  EXPECT_EQ("\n *** SR OPNERR: OPEN FAILED\n"
            "                FILE NAME : " + missing + "\n"
            "                PGM./SUBR.:   readkeys\n"
            "                IOSTAT    :      2\n"
            "                FILE UNIT :    999\n"
            "                REASON    : No such file or directory\n\n",
            out());
  // A folder in place of the file cannot be read either.
  resetFrameState();
  FileUnits::instance().setConsole(&keyboard, &console);
  clearOut();
  setCommandLine(Strings{dir.string()});
  EXPECT_EQ(1, run([] { values("X"); }));
  EXPECT_NE(std::string::npos, out().find(" *** SR OPNERR: OPEN FAILED"));
}

TEST_F(Readkeys, InputFileNameWithDollarIsTakenAsItStands) {
  std::filesystem::create_directories(dir / "$work");
  std::string path = file("$work/T.INP", "K 1 \"v\"\n");
  setCommandLine(Strings{path});
  EXPECT_EQ(Strings{"v"}, values("K"));
  EXPECT_EQ("", out());
}

TEST_F(Readkeys, AbsurdValueCountIsAFailedCreation) {
  const std::string path = input("HUGE 999999999\n  \"one\"\n");
  EXPECT_EQ(1, run([] { values("HUGE"); }));
  EXPECT_EQ("\n *** SR READKEYS: Value count beyond the lines of the file\n"
            "                  panel: " + path + "\n"
            "                  line : HUGE 999999999\n"
            "\n *** SR ALCERR: ALLOCATION OF AN ARRAY FAILED\n"
            "                VARIABLE NAME : keys(ikey)%value\n"
            "                SIZE OF ARRAY : (*****)\n"
            "                PGM./SUBR.    : readkeys\n"
            "                ERROR STATUS  :      1\n\n",
            out());
}

// A count is bounded by what the file holds: more values than the file has bytes
// is a list that cannot be created, found at once; a count within the file's size
// is a block cut short (ValuesCutShortAreRefusedNamingTheKeywordAndTheLine).
TEST_F(Readkeys, ValueCountBeyondTheFileSizeIsRefusedAtOnce) {
  for (const char* text : {"K 16777216\n", "K 12\n"}) {
    resetFrameState();
    FileUnits::instance().setConsole(&keyboard, &console);
    clearOut();
    input(text);
    EXPECT_EQ(1, run([] { values("K"); })) << text;
    EXPECT_NE(std::string::npos, out().find(" *** SR ALCERR: ALLOCATION OF AN ARRAY FAILED\n"
                                            "                VARIABLE NAME : keys(ikey)%value\n"))
        << text;
  }
  // A keyword of count 1 given a second value line: the value line is taken for a
  // keyword line, and the keyword before it is named.
  resetFrameState();
  FileUnits::instance().setConsole(&keyboard, &console);
  clearOut();
  input("TRIGHT 1  \"10.0\"\n  20000 30000\nNEXT 1 \"x\"\n");
  EXPECT_EQ(1, run([] { values("TRIGHT"); }));
  EXPECT_NE(std::string::npos, out().find("                  line : 20000 30000\n"
                                          "                  after keyword: TRIGHT\n"
                                          "\n *** SR ALCERR: ALLOCATION OF AN ARRAY FAILED\n"))
      << out();
  resetFrameState();
  FileUnits::instance().setConsole(&keyboard, &console);
  clearOut();
  input("K 4\n");
  EXPECT_EQ(1, run([] { values("K"); }));
  EXPECT_NE(std::string::npos, out().find(" *** SR READKEYS: Keyword block cut short by the end of the file\n"
                                          "                  keyword: K\n"))
      << out();
}

// A file cut short (an editor rewriting it as the run starts, a copy broken off): a
// value whose quote does not close, or a block with fewer value lines than its count,
// is refused naming the keyword and the line; nothing is read from it.
TEST_F(Readkeys, ValuesCutShortAreRefusedNamingTheKeywordAndTheLine) {
  const struct {
    std::string text;
    const char* headline;
    const char* keyword;
    std::string line;
  } cases[] = {
      // The end of an input file cut inside its last value.
      {"TRIGHT 1  \"10.0\"\nPOINTS_TABULAR 1  \"10", "Value not closed by its quote", "POINTS_TABULAR",
       "line 2: POINTS_TABULAR 1  \"10"},
      {"A 1 'it''s\nB 1 \"b\"\n", "Value not closed by its quote", "A", "line 1: A 1 'it''s"},
      // A value line of a block, and a table line of quoted columns.
      {"LIST 2\n  \"a\"\n  \"b\nNEXT 1 \"n\"\n", "Value not closed by its quote", "LIST", "line 3: \"b"},
      {"# comment\nROWS 1 \"x\" \"y\" \"z\n", "Value not closed by its quote", "ROWS", "line 2: ROWS 1 \"x\" \"y\" \"z"},
      {"ROWS 2\n  \"x\" \"y\" \"z\"\n  \"p\" \"q\" \"r\n", "Value not closed by its quote", "ROWS",
       "line 3: \"p\" \"q\" \"r"},
      // A block whose value lines the file does not hold.
      {"A 1 \"a\"\nENVIRONMENT 3\n  \"X\"  \"/x\"\n\n", "Keyword block cut short by the end of the file",
       "ENVIRONMENT", "line 2: ENVIRONMENT 3"},
      // Values that go on beyond column 255: never taken cut, whatever the keyword (the
      // cut of a long root would name another root).
      {"ENVIRONMENT 1  \"TL\" \"/r/" + std::string(230, 'x') + "10\"\n", "Value beyond column 255 of its line",
       "ENVIRONMENT", "line 1: ENVIRONMENT 1  \"TL\" \"/r/" + std::string(230, 'x') + "1..."},
      {"ENVIRONMENT 2\n\n  \"TL\" \"/r\"\n  \"W\"  \"" + std::string(250, 'w') + "\"\n", "Value beyond column 255 of its line",
       "ENVIRONMENT", "line 4: \"W\"  \"" + std::string(247, 'w') + "..."},
      {"TRIGHT 1 " + std::string(246, ' ') + "\"10.5\"\n", "Value beyond column 255 of its line", "TRIGHT",
       "line 1: TRIGHT 1..."},  // the first 255 characters hold no value
  };
  for (const auto& c : cases) {
    resetFrameState();
    FileUnits::instance().setConsole(&keyboard, &console);
    clearOut();
    const std::string path = input(c.text);
    EXPECT_EQ(1, run([] { values("A"); })) << c.text;
    const std::string expected = std::string(" *** SR READKEYS: ") + c.headline + "\n" +
                                 "                  keyword: " + c.keyword + "\n" +
                                 "                  panel: " + path + "\n" +
                                 "                  " + c.line + "\n";
    EXPECT_NE(std::string::npos, out().find(expected)) << c.text << "\n" << out();
  }
  // Quotes that close, a doubled apostrophe inside and an apostrophe inside double quotes
  // are values like any other; so is a value that ends at column 255, with blanks or a
  // comment after it, and a file as editors leave it (a byte-order mark, a tab before a
  // comment, between the keyword line and its values, a line of tabs).
  resetFrameState();
  FileUnits::instance().setConsole(&keyboard, &console);
  clearOut();
  input("\xEF\xBB\xBF" "A 1 'it''s'\n\t# tab comment\nB 1 \"it's\"\nC 2\n\t\n\t! tab\n  \"x\" \"y\" \"z\"\n \t* star\n  'p'\n"
        "D 1 \"" + std::string(248, 'd') + "\"" + std::string(40, ' ') + "! a comment beyond column 255\n");
  EXPECT_EQ(Strings{std::string(248, 'd')}, values("D"));
  EXPECT_EQ(Strings{"it's"}, values("A"));
  EXPECT_EQ(Strings{"it's"}, values("B"));
  EXPECT_EQ((Strings{"\"x\" \"y\" \"z\"", "p"}), values("C"));
  EXPECT_EQ("", out());
}
