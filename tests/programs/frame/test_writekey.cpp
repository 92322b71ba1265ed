/*
 * Tests writeKey, which replaces the blocks of named keywords in a keyword file and appends
 * keywords the file lacks, and the write-back of a run's return code into such a file when the run
 * exits. Each writeKey call takes the file name, keyword-to-values pairs, a quote flag and a
 * status set to 0 on success or 2 on failure. The file is written through a temporary file in the
 * same folder, which is gone after success. Leftover temporary files of killed runs, symbolic
 * links, long lines and creation of missing files are also covered.
 */
#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "childrun.h"
#include "platform.h"

#include "exitrc.h"
#include "framefixture.h"
#include "keys.h"
#include "writekey.h"

using namespace tl;
using Strings = std::vector<std::string>;

namespace {
// Mixes the line kinds a rewrite must handle: comments, a multi-line value block, description
// lines after "##" lines, an empty value, an "#OLD" line and a panel section that appended
// keywords must stay ahead of.
const std::string kFile =
    "! comment of A\n"
    "  A 1 \"old\"\n"
    "## widget = lineedit\n"
    "# old\n"
    "\n"
    "   ! indented comment stays\n"
    "  OTHER   2\n"
    "    \"v1\"\n"
    "    \"v2\"\n"
    "\n"
    "SEL 1 \"f1\"\n"
    "## widget = selwin; path = PTH_X\n"
    "# f1\n"
    "\n"
    "UNI 1 \"\"\n"
    "## widget = uniline\n"
    "\n"
    "#OLD lineedit X Y 1\n"
    "POS 1 \"p\"\n"
    "\n"
    "# BEGIN_PANEL NO_CONDITION\n"
    "  # a = POS\n"
    "# END_PANEL\n";
}  // namespace

using WriteKey = FrameTest;

// Rewritten blocks get the header "name     count", with a single value on the header line and
// several values on indented lines. A value that is already quoted is kept as is, and a
// whitespace-only value gives count 0 while an empty one gives 1.
TEST_F(WriteKey, RewritesBlocksInPlace) {
  std::string f = file("K.INP", kFile);
  int status = -1;
  writeKey(f,
           {{"A", {"new"}},
            {"SEL", {"f1", "\"f2\"", "f3"}},
            {"UNI", {""}},
            {"OTHER", {"  "}},
            {"NEWKEY", {"n1", "\"n2\""}},
            {"NEWBLANK", {""}}},
           0, status);
  // 0 is success; the fixture starts status at -1 so an untouched value fails.
  EXPECT_EQ(0, status);
  // NEWKEY and NEWBLANK land after an empty line before "# BEGIN_PANEL", the old "# old" line is
  // dropped, and SEL with three values gains "  # SELECTED".
  EXPECT_EQ(
      "! comment of A\n"
      "A     1  \"new\"\n"
      "## widget = lineedit\n"
      "\n"
      "   ! indented comment stays\n"
      "OTHER     0\n"
      "\n"
      "SEL     3\n"
      "  \"f1\"\n"
      "  \"f2\"\n"
      "  \"f3\"\n"
      "## widget = selwin; path = PTH_X\n"
      "  # SELECTED\n"
      "\n"
      "UNI     1  \"\"\n"
      "## widget = uniline\n"
      "\n"
      "#OLD lineedit X Y 1\n"
      "POS 1 \"p\"\n"
      "\n"
      "\n"
      "NEWKEY     2\n"
      "  \"n1\"\n"
      "  \"n2\"\n"
      "\n"
      "NEWBLANK     1  \"\"\n"
      "\n"
      "# BEGIN_PANEL NO_CONDITION\n"
      "  # a = POS\n"
      "# END_PANEL\n",
      contents(f));
  // A successful rewrite prints nothing.
  EXPECT_EQ("", out());
  // Nothing but the file itself is left in the folder (the temporary file is gone).
  int entries = 0;
  // Counts every name except K.INP, so a temporary file left behind would make this 1.
  for (const auto& e : std::filesystem::directory_iterator(dir)) entries += e.path().filename() != "K.INP" ? 1 : 0;
  EXPECT_EQ(0, entries);
}

// With flag 1, every value is wrapped in quotes even when it already has them. A "#" line right
// after a header is copied, but one after a "##" line is dropped.
TEST_F(WriteKey, QuoteFlagAndDescriptionLines) {
  std::string f = file("Q.INP",
                       "K 1 \"a\"\n"
                       "# old positional description\n"
                       "## later item\n"
                       "# display value\n"
                       "\n"
                       "S 2\n"
                       "  \"x\"\n"
                       "  \"y\"\n"
                       "## widget = selwin\n"
                       "# SELECTED\n");
  int status = -1;
  // S had two values and now has one, so it goes on the header line and no "# SELECTED" line
  // follows.
  writeKey(f, {{"K", {"\"q\""}}, {"S", {"one"}}}, 1, status);
  EXPECT_EQ(0, status);
  EXPECT_EQ("K     1  \"\"q\"\"\n"
            "# old positional description\n"
            "## later item\n"
            "\n"
            "S     1  \"one\"\n"
            "## widget = selwin\n"
            "\n",
            contents(f));
  // With flag 0 the already quoted "\"q\"" is written unchanged.
  writeKey(f, {{"K", {"\"q\""}}}, 0, status);
  EXPECT_EQ("K     1  \"q\"\n", contents(f).substr(0, 13));
  // Each rewrite adds one empty line after the keyword section.
  EXPECT_EQ("## widget = selwin\n\n\n", contents(f).substr(contents(f).size() - 21));
}

// A block runs until the next empty line, so the "B" line here belongs to A's block and disappears
// when A is rewritten.
TEST_F(WriteKey, BlockWithoutEmptyLineSwallowsTheNext) {
  std::string f = file("S.INP",
                       "A 1 \"a\"\n"
                       "B 1 \"b\"\n"
                       "## widget = lineedit\n"
                       "\n"
                       "C 1 \"c\"\n");
  int status = -1;
  writeKey(f, {{"A", {"z"}}}, 0, status);
  EXPECT_EQ("A     1  \"z\"\n## widget = lineedit\n\nC 1 \"c\"\n\n", contents(f));
}

// Lines that are copied keep every character, also beyond the 255 that the
// keyword reader looks at: a rewrite never shortens a comment, another keyword's
// value line, a description line or a panel line.
TEST_F(WriteKey, LongLinesAreCopiedWhole) {
  // All four lengths are beyond 255.
  const std::string c(300, 'c'), v(280, 'v'), d(270, 'd'), p(400, 'p');
  const std::string text = "! " + c + "\nK 1 \"k\"\n## widget = lineedit; " + d + "\n\nO 1 \"" + v +
                           "\"\n\n# BEGIN_PANEL\n  # " + p + " K\n# END_PANEL\n";
  std::string f = file("L.INP", text);
  int status = -1;
  writeKey(f, {{"K", {"new"}}}, 0, status);
  EXPECT_EQ(0, status);
  EXPECT_EQ("! " + c + "\nK     1  \"new\"\n## widget = lineedit; " + d + "\n\nO 1 \"" + v +
                "\"\n\n\n# BEGIN_PANEL\n  # " + p + " K\n# END_PANEL\n",
            contents(f));
}

// A file that does not exist is created, starting with an empty line before the appended keyword.
TEST_F(WriteKey, NewFileAndFailures) {
  std::string f = (dir / "NEW.INP").string();
  int status = -1;
  writeKey(f, {{"TASKHOP_RESULT", {"done"}}}, 0, status);
  EXPECT_EQ(0, status);
  EXPECT_EQ("\nTASKHOP_RESULT     1  \"done\"\n\n", contents(f));

  // A folder cannot be opened as a keyword file: status 2 and an "error opening" message.
  writeKey(dir.string(), {{"X", {"x"}}}, 0, status);
  EXPECT_EQ(2, status);
  EXPECT_EQ(" #** writeKey: error opening " + dir.string() + "\n", out());
  clearOut();
  // The parent folders do not exist, so writing fails, and no file is left at that path.
  const std::string nowhere = (dir / "no" / "such" / "F.INP").string();
  writeKey(nowhere, {{"X", {"x"}}}, 0, status);
  EXPECT_EQ(2, status);
  EXPECT_EQ(" #** writeKey: error writing " + nowhere + "\n", out());
  EXPECT_FALSE(std::filesystem::exists(nowhere));
}

// A run killed while it rewrote a keyword file (here by the file-size limit's signal) leaves
// its temporary file; the next rewrite of that file on this computer removes it. Temporary
// files of running processes, of other computers and of other files stay.
TEST_F(WriteKey, LeftoversOfKilledRunsOfThisComputerAreRemoved) {
  // Leftovers are matched by host, so without a host tag the test cannot tell its own.
  if (platform::hostTag().empty()) GTEST_SKIP() << "the host name does not identify this computer";
  std::string text;
  // 200 short blocks make the file larger than the 2048 bytes the child may write, so the rewrite
  // is killed partway.
  for (int i = 0; i < 200; ++i) text += "K" + std::to_string(i) + " 1 \"value of keyword " + std::to_string(i) + "\"\n\n";
  std::string f = file("K.INP", text);
  const std::string killed = tltest::runInChild(
      [&] {
        int status = -1;
        writeKey(f, {{"K0", {"new"}}}, 0, status);
        return "not killed, status " + std::to_string(status);
      },
      2048);
  EXPECT_EQ("child ended: signal " + std::to_string(SIGXFSZ), killed);
  // The kill hits the temporary file, so the keyword file is unchanged.
  EXPECT_EQ(text, contents(f));
  auto others = [&] {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir))
      if (e.path().filename() != "K.INP") names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  };
  ASSERT_EQ(1u, others().size());  // the killed run's temporary file
  const std::string host = platform::hostTag();
  const std::string ended = std::to_string(tltest::endedProcessId());
  // Each of these must survive: one belongs to a live process (pid 1), one to another host, one
  // lacks the temporary-file pattern and one belongs to another keyword file.
  const Strings kept = {platform::temporaryFileName("K.INP", 1),  // init's would still go on
                        ".K.INP.tl" + ended + "@other-host~", "K.INP.tmp" + ended,
                        platform::temporaryFileName("L.INP", std::stoi(ended))};
  for (const std::string& k : kept) file(k, "partial");
  int status = -1;
  writeKey(f, {{"K0", {"new"}}}, 0, status);
  EXPECT_EQ(0, status);
  EXPECT_EQ("K0     1  \"new\"\n\nK1 1", contents(f).substr(0, 21));
  Strings expected = kept;
  std::sort(expected.begin(), expected.end());
  // Only the killed run's own leftover was removed.
  EXPECT_EQ(expected, others());
}

// A keyword file named through a symbolic link whose file does not exist yet: the file is
// created where the link points, and the link stays.
TEST_F(WriteKey, ALinkToAMissingFileIsFollowed) {
  const std::string link = (dir / "LINK.INP").string();
  // The link target is relative and does not exist yet.
  std::filesystem::create_symlink("MISSING.INP", link);
  int status = -1;
  writeKey(link, {{"X", {"x"}}}, 0, status);
  EXPECT_EQ(0, status);
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ("\nX     1  \"x\"\n\n", contents((dir / "MISSING.INP").string()));
  writeKey(link, {{"X", {"y"}}}, 0, status);
  EXPECT_EQ(0, status);
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  // The second rewrite adds its empty line, giving three trailing newlines.
  EXPECT_EQ("\nX     1  \"y\"\n\n\n", contents((dir / "MISSING.INP").string()));
  EXPECT_EQ("", out());
}

using WriteBack = FrameTest;

TEST_F(WriteBack, ReturnCodeIntoTheWriteBackFile) {
  // Return codes 0 and 1 are written as "0" with run status 0, and 2 and 3 as "2" with run status
  // 1.
  const struct { int rc; const char* value; int status; } cases[] = {{0, "0", 0}, {1, "0", 0}, {2, "2", 1}, {3, "2", 1}};
  for (const auto& c : cases) {
    std::string f = file("AUX.INP", "TASKHOP_ACTION 1 \"go\"\n\nTASKHOP_IRCODE 1 \"9\"\n## widget = comment\n\n");
    input("K 1 \"v\"\n");
    // With prefix TASKHOP, the keyword written is TASKHOP_IRCODE.
    setWriteBack("TASKHOP", f);
    EXPECT_EQ(c.status, run([&] { EXITRC(c.rc); }));
    EXPECT_EQ("TASKHOP_ACTION 1 \"go\"\n\nTASKHOP_IRCODE     1  \"" + std::string(c.value) +
                  "\"\n## widget = comment\n\n\n",
              contents(f))
        << c.rc;
    // Clears the setting so the next case starts without write-back.
    resetWriteBack();
  }
  EXPECT_EQ("", out());
}

// Three skips: the file has no TASKHOP_IRCODE, the file is missing and is not created, or the
// prefix names a different keyword.
TEST_F(WriteBack, SkippedWithoutTheKeywordOrTheFileOrRunpgm) {
  const std::string text = "TASKHOP_ACTION 1 \"go\"\n";
  std::string f = file("AUX.INP", text);
  setWriteBack("TASKHOP", f);
  EXPECT_EQ(1, run([] { EXITRC(2); }));
  EXPECT_EQ(text, contents(f));
  setWriteBack("TASKHOP", (dir / "missing.INP").string());
  EXPECT_EQ(0, run([] { EXITRC(0); }));
  EXPECT_FALSE(std::filesystem::exists(dir / "missing.INP"));
  std::string g = file("AUX2.INP", "TASKHOP_IRCODE 1 \"9\"\n");
  setWriteBack("OTHER", g);
  EXPECT_EQ(1, run([] { EXITRC(2); }));
  EXPECT_EQ("TASKHOP_IRCODE 1 \"9\"\n", contents(g));
}
