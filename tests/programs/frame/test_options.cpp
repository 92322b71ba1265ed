#include <string>
#include <vector>

#include "framefixture.h"
#include "keys.h"
#include "options.h"

using namespace tl;
using Strings = std::vector<std::string>;

class Options : public FrameTest {
 protected:
  std::string path;
  void keys(const std::string& text) { path = input(text); }
  std::string head(const std::string& caller, const std::string& option) {
    return "                Input file:  " + path + "\n                Called by:   " + caller +
           "\n                Option:      " + option + "\n";
  }
  Strings valuesOf(const std::string& k, int& irc) {
    Strings v;
    READKEYS(k, v, irc);
    return v;
  }
};

TEST_F(Options, CheckBoxValues) {
  keys("ON 1 \"1\"\n\nOFF 1 \"0\"\n\nTWO 1 \"2\"\n\nYES 1 \"yes\"\n\nBOTH 2\n  \"1\"\n  \"0\"\n");
  struct Case {
    const char* key;
    int mode;
    bool selected;
    int index;
    int errorsAdded;
    std::string message;
  };
  const Case cases[] = {
      {"ON", 1, true, 1, 0, ""},
      {"OFF", 1, false, 0, 0, ""},
      {"TWO", 1, false, -9, 1,
       "\n *** SR CKOPTI: The value for keyword \"TWO\" exceeds the range.\n" + head("TESTPGM", "Use the box") +
           "                Bad value:    2\n"
           "                Valid range: ( 0 <= value <= 1 )\n\n"},
      {"YES", 1, false, -9, 1,
       "\n *** SR CKOPTI: An integer string is expected for keyword \"YES\"\n" + head("TESTPGM", "Use the box") +
           "                Bad value:   \" yes \"\n"
           "                             The string could not be converted to an integer!\n\n"},
      // Warning mode: the value 2 is taken as it stands, so the box counts as ticked.
      {"TWO", 0, true, 1, 0,
       "\n ### SR CKOPTI: The value for keyword \"TWO\" exceeds the range.\n" + head("TESTPGM", "Use the box") +
           "                Bad value:    2\n"
           "                Valid range: ( 0 <= value <= 1 )\n\n"},
      {"YES", 0, false, 0, 0,
       "\n ### SR CKOPTI: An integer string is expected for keyword \"YES\"\n" + head("TESTPGM", "Use the box") +
           "                Bad value:   \" yes \"\n"
           "                             The string could not be converted to an integer!\n\n"},
      {"BOTH", 1, false, -9, 1,
       "\n *** SR CKOPTN: Too many items found for keyword \"BOTH\".\n" + head("TESTPGM", "Use the box") +
           "                Num of items:    2\n"
           "                Max of items:    1\n\n"},
      {"BOTH", 0, false, -9, 1,
       "\n *** SR CKOPTN: Too many items found for keyword \"BOTH\".\n" + head("TESTPGM", "Use the box") +
           "                Num of items:    2\n"
           "                Max of items:    1\n\n"},
  };
  for (const auto& c : cases) {
    clearOut();
    int errors = 3, index = 77;
    bool selected = !c.selected;
    CkoptbArgs a;
    a.index = &index;
    a.selected = &selected;
    a.errorIndex = -9;
    ASSERT_EQ(0, run([&] { CKOPTB(c.mode, {c.key}, "TESTPGM", "Use the box", errors, a); })) << c.key;
    EXPECT_EQ(c.selected, selected) << c.key << c.mode;
    EXPECT_EQ(c.index, index) << c.key << c.mode;
    EXPECT_EQ(3 + c.errorsAdded, errors) << c.key << c.mode;
    EXPECT_EQ(c.message, out()) << c.key << c.mode;
  }
  // An unticked box gives the default index when one is given.
  int errors = 0, index = 0;
  CkoptbArgs a;
  a.index = &index;
  a.defaultIndex = 4;
  CKOPTB(1, {"OFF"}, "T", "d", errors, a);
  EXPECT_EQ(4, index);
}

TEST_F(Options, RadioButtonSets) {
  keys("R1 1 \"1\"\n\nR2 1 \"1\"\n\nR3 1 \"0\"\n\nZ1 1 \"0\"\n\nZ2 1 \"0\"\n\nZ3 1 \"0\"\n");
  int errors = 0, index = 0;
  bool selected = false;
  CkoptbArgs a;
  a.index = &index;
  a.selected = &selected;
  a.errorIndex = -1;
  a.column = "2";
  a.entry = "SAT 5";
  a.lineNumber = 17;
  CKOPTB(1, {"R1", "R2", "R3"}, "SETUP", "Kind of run", errors, a);
  EXPECT_EQ(1, errors);
  EXPECT_EQ(-1, index);
  EXPECT_FALSE(selected);
  const std::string body = head("SETUP", "Kind of run") +
                           "                Column:      2\n"
                           "                Entry for:   SAT 5\n"
                           "                Line number:    17\n"
                           "                Item 1:      R1 = 1\n"
                           "                Item 2:      R2 = 1\n"
                           "                Item 3:      R3 = 0\n\n";
  EXPECT_EQ("\n *** SR CKOPTB: More than one item was selected for a set of radiobottons.\n" + body, out());

  clearOut();
  errors = 0;
  CKOPTB(0, {"R1", "R2", "R3"}, "SETUP", "Kind of run", errors, a);
  EXPECT_EQ(0, errors);
  EXPECT_EQ(2, index);  // the last selected button
  EXPECT_TRUE(selected);
  EXPECT_EQ("\n ### SR CKOPTB: More than one item was selected for a set of radiobottons.\n" + body, out());

  clearOut();
  CkoptbArgs z;
  z.index = &index;
  z.selected = &selected;
  index = 5;
  CKOPTB(1, {"Z1", "Z2", "Z3"}, "SETUP", "Kind of run", errors, z);
  EXPECT_EQ(1, errors);
  EXPECT_EQ(5, index);  // no error index given: unchanged
  EXPECT_EQ("\n *** SR CKOPTB: No item was selected for a set of radiobottons.\n" + head("SETUP", "Kind of run") +
                "                Item 1:      Z1 = 0\n"
                "                Item 2:      Z2 = 0\n"
                "                Item 3:      Z3 = 0\n\n",
            out());

  // Exactly one selected: no message.
  clearOut();
  errors = 0;
  CKOPTB(1, {"Z1", "R2", "Z3"}, "SETUP", "Kind of run", errors, z);
  EXPECT_EQ(0, errors);
  EXPECT_EQ(2, index);
  EXPECT_TRUE(selected);
  EXPECT_EQ("", out());
}

TEST_F(Options, ItemLabelsOfTwelveButtons) {
  std::string text;
  Strings names;
  for (int i = 1; i <= 12; ++i) {
    names.push_back("B" + std::to_string(i));
    text += names.back() + " 1 \"0\"\n\n";
  }
  keys(text);
  int errors = 0;
  CKOPTB(1, names, "C", "twelve", errors);
  EXPECT_NE(std::string::npos, out().find("\n                Item  1:     B1 = 0\n"));
  EXPECT_NE(std::string::npos, out().find("\n                Item 12:     B12 = 0\n"));
}

TEST_F(Options, MissingKeywordCountsInBothModes) {
  keys("OTHER 1 \"1\"\n");
  for (int mode : {0, 1}) {
    int errors = 0, bad = 0, single = 5;
    Strings v;
    int irc = 0;
    v = valuesOf("ABSENT", irc);
    CkoptiArgs a;
    a.badCount = &bad;
    a.singleResult = &single;
    a.errorValue = -1;
    CKOPTI(mode, "ABSENT", v, "C", "d", irc, errors, a);
    EXPECT_EQ(1, errors) << mode;
    EXPECT_EQ(99, bad) << mode;
    EXPECT_EQ(-1, single) << mode;
  }
  // CKOPTB: only the not-found message of the reader.
  clearOut();
  int errors = 0;
  bool selected = true;
  CKOPTB(0, {"ABSENT"}, "C", "d", errors, selected);
  EXPECT_EQ(1, errors);
  EXPECT_FALSE(selected);
  EXPECT_EQ("\n *** SR READKEYS: Keyword \"ABSENT\" not found.\n" + std::string(18, ' ') + "Input file name:  " + path +
                "\n\n",
            out());
}

TEST_F(Options, IntegerListReports) {
  keys("LIST 3\n  \"12\"\n  \"abc\"\n  \"7\"\n\nEMPTY 1 \"\"\n\nRANGE 3\n  \"5\"\n  \"-20\"\n  \"300\"\n");
  int irc = 0;
  Strings v = valuesOf("LIST", irc);
  int errors = 0, bad = -1, good = -1, count = -1, single = -1;
  std::vector<int> result(5, 0);
  CkoptiArgs a;
  a.badCount = &bad;
  a.goodCount = &good;
  a.valueCount = &count;
  a.singleResult = &single;
  a.result = &result;
  a.defaultValue = 1;
  a.errorValue = -1;
  CKOPTI(1, "LIST", v, "RDOPT", "Numbers", irc, errors, a);
  EXPECT_EQ(1, errors);
  EXPECT_EQ(1, bad);
  EXPECT_EQ(2, good);
  EXPECT_EQ(3, count);
  EXPECT_EQ(12, single);
  EXPECT_EQ((std::vector<int>{12, -1, 7, 1, 1}), result);
  EXPECT_EQ("\n *** SR CKOPTI: An integer string is expected for keyword \"LIST\"\n" + head("RDOPT", "Numbers") +
                "                Bad value:   \" abc \"  in line 2\n"
                "                             The string could not be converted to an integer!\n\n",
            out());

  // An empty value: valid with emptyValue, else code 1.
  clearOut();
  v = valuesOf("EMPTY", irc);
  errors = 0;
  CkoptiArgs e;
  e.singleResult = &single;
  e.emptyValue = 42;
  CKOPTI(1, "EMPTY", v, "RDOPT", "Numbers", irc, errors, e);
  EXPECT_EQ(0, errors);
  EXPECT_EQ(42, single);
  EXPECT_EQ("", out());
  e.emptyValue.reset();
  e.column = "3";
  e.entry = "first";
  e.lineNumber = 4;
  CKOPTI(1, "EMPTY", v, "RDOPT", "Numbers", irc, errors, e);
  EXPECT_EQ(1, errors);
  EXPECT_EQ("\n *** SR CKOPTI: An integer string is expected for keyword \"EMPTY\"\n" + head("RDOPT", "Numbers") +
                "                Column:      3\n"
                "                Entry for:   first\n"
                "                Line number:     4\n"
                "                Bad value:   \" \"\n"
                "                             An empty string is not allowed here!\n\n",
            out());

  // Out of range, with one bound and with both; positions line up behind the longest value.
  v = valuesOf("RANGE", irc);
  const struct { std::optional<int> lo, hi; std::string closing; } bounds[] = {
      {0, 100, "Valid range: (   0 <= value <= 100 )"},
      {0, std::nullopt, "Expected:    ( value >= 0 )"},
      {std::nullopt, 100, "Expected:    ( value <= 100 )"},
      // Negative numbers stand behind one blank as well.
      {-5, 5, "Valid range: ( -5 <= value <=  5 )"},
      {-5, std::nullopt, "Expected:    ( value >= -5 )"},
  };
  for (const auto& b : bounds) {
    clearOut();
    errors = 0;
    CkoptiArgs r;
    r.lowerBound = b.lo;
    r.upperBound = b.hi;
    CKOPTI(0, "RANGE", v, "RDOPT", "Numbers", irc, errors, r);
    EXPECT_EQ(0, errors);
    std::string lines;
    if (b.lo) lines += "                Bad value:    -20     in line 2\n";
    if (b.hi) lines += "                Bad value:    300     in line 3\n";
    EXPECT_EQ("\n ### SR CKOPTI: The value for keyword \"RANGE\" exceeds the range.\n" + head("RDOPT", "Numbers") +
                  lines + "                " + b.closing + "\n\n",
              out());
  }
}

// A number beyond the range of the programs' integers cannot be read as one: it
// is a text that is not an integer, never a wrapped-around number.
TEST_F(Options, NumberBeyondTheIntegerRangeIsNotAnInteger) {
  keys("BIG 2\n  \"4294967297\"\n  \"-2147483649\"\n\nEDGE 2\n  \"2147483647\"\n  \"-2147483648\"\n");
  int irc = 0;
  Strings v = valuesOf("BIG", irc);
  int errors = 0, bad = -1, good = -1, single = -1;
  std::vector<int> result(2, 0);
  CkoptiArgs a;
  a.badCount = &bad;
  a.goodCount = &good;
  a.singleResult = &single;
  a.result = &result;
  a.errorValue = 7;
  CKOPTI(1, "BIG", v, "RDOPT", "Numbers", irc, errors, a);
  EXPECT_EQ(2, errors);
  EXPECT_EQ(2, bad);
  EXPECT_EQ(0, good);
  EXPECT_EQ(7, single);
  EXPECT_EQ((std::vector<int>{7, 7}), result);
  EXPECT_EQ("\n *** SR CKOPTI: An integer string is expected for keyword \"BIG\"\n" + head("RDOPT", "Numbers") +
                "                Bad value:   \" 4294967297 \"   in line 1\n"
                "                Bad value:   \" -2147483649 \"  in line 2\n"
                "                             The string could not be converted to an integer!\n\n",
            out());
  clearOut();
  v = valuesOf("EDGE", irc);
  errors = 0;
  CKOPTI(1, "EDGE", v, "RDOPT", "Numbers", irc, errors, a);
  EXPECT_EQ(0, errors);
  EXPECT_EQ((std::vector<int>{2147483647, -2147483647 - 1}), result);
  EXPECT_EQ("", out());
}

TEST_F(Options, MaximumNumberOfValues) {
  keys("LIST 3\n  \"1\"\n  \"2\"\n  \"3\"\n");
  int irc = 0;
  Strings v = valuesOf("LIST", irc);
  int errors = 0, bad = 0, count = -1;
  std::vector<int> result(2, 9);
  CkoptiArgs a;
  a.result = &result;
  a.badCount = &bad;
  a.valueCount = &count;
  a.errorValue = 0;
  CKOPTI(0, "LIST", v, "C", "d", irc, errors, a);  // CKOPTN counts in error mode
  EXPECT_EQ(1, errors);
  EXPECT_EQ(2, bad);
  EXPECT_EQ(0, count);
  EXPECT_EQ((std::vector<int>{0, 0}), result);
  EXPECT_NE(std::string::npos, out().find(" *** SR CKOPTN: Too many items found for keyword \"LIST\".\n"));
  EXPECT_NE(std::string::npos, out().find("Num of items:    3\n                Max of items:    2\n"));
  clearOut();
  int n = 0;
  errors = 0;
  CKOPTN(0, "LIST", v, n, "C", "d", errors, 2);
  EXPECT_EQ(0, errors);
  EXPECT_EQ(3, n);
  EXPECT_NE(std::string::npos, out().find(" ### SR CKOPTN: Too many items"));
}

TEST_F(Options, LongDescriptionWarning) {
  keys("BOX 1 \"1\"\n");
  const std::string d46 = "A description that is one character too long!!";
  ASSERT_EQ(46u, d46.size());
  int errors = 0;
  bool selected = false;
  CKOPTB(1, {"BOX"}, "C", d46, errors, selected);
  EXPECT_TRUE(selected);
  EXPECT_EQ("\n ### SR CKOPTB: Dear programmer, please give a shorter description\n"
            "                for this option - not more than 45 chr. are possible\n"
            "                to get a \"nice\" error message.\n"
            "                You have a description with  46 characters.\n"
            "                Keyword 1: BOX\n\n",
            out());
  clearOut();
  int irc = 0;
  CKOPTI(1, "BOX", valuesOf("BOX", irc), "C", d46, 0, errors);
  EXPECT_NE(std::string::npos, out().find(" ### SR CKOPTI: Dear programmer, please give a shorter description\n"));
  EXPECT_NE(std::string::npos, out().find("                Keyword:  BOX\n\n"));
}

TEST_F(Options, ProgrammingErrorsEndTheRun) {
  keys("BOX 1 \"1\"\n");
  int errors = 0;
  EXPECT_EQ(1, run([&] { CKOPTB(2, {"BOX"}, "C", "d", errors); }));
  EXPECT_EQ("\n *** SR CKOPTB: Dear programmer, you did a FATAL ERROR!!!\n"
            "                The first parameter has to be \"0\" or \"1\".\n\n",
            out());
  clearOut();
  EXPECT_EQ(1, run([&] { CKOPTI(-1, "BOX", {"1"}, "C", "d", 0, errors); }));
  EXPECT_EQ("\n *** SR CKOPTI: Dear programmer, you did a FATAL ERROR!!!\n"
            "                The first parameter has to be \"0\" or \"1\".\n"
            "                Keyword:  BOX\n\n",
            out());
  clearOut();
  int n = 0;
  EXPECT_EQ(1, run([&] { CKOPTN(3, "BOX", {"1"}, n, "C", "d", errors, 1); }));
  EXPECT_EQ("\n *** SR CKOPTN: Dear programmer, you did a FATAL ERROR!!!\n"
            "                The first parameter has to be \"0\" or \"1\".\n\n",
            out());
  clearOut();
  std::vector<int> result(1);
  CkoptiArgs a;
  a.result = &result;
  a.maxVal = 2;
  EXPECT_EQ(1, run([&] { CKOPTI(1, "BOX", {"1"}, "C", "d", 0, errors, a); }));
  EXPECT_EQ("\n *** SR CKOPTI: Dear programmer, you did a FATAL ERROR!!!\n"
            "                The optional parameter \"maxVal\" is bigger than the\n"
            "                size of the \"result\" array.\n"
            "                Keyword:  BOX\n\n",
            out());
  // A missing keyword is counted before the mode is looked at.
  clearOut();
  errors = 0;
  EXPECT_EQ(0, run([&] { CKOPTI(7, "GONE", {""}, "C", "d", 1, errors); }));
  EXPECT_EQ(1, errors);
}

// The item lines of CKOPTB: only the label is cut to its width; the keyword and its value
// follow in full, however far beyond column 80 they reach.
TEST_F(Options, ItemLinesKeepLongKeywordsAndValuesInFull) {
  const std::string k1 = "A_RADIO_BUTTON_WITH_A_LONG_NAME1", k2 = "A_RADIO_BUTTON_WITH_A_LONG_NAME2";
  const std::string v = "not a number but a remark written into the value by the user of this panel";
  keys(k1 + " 1 \"" + v + "\"\n\n" + k2 + " 1 \"" + v + "\"\n");
  int errors = 0;
  CKOPTB(0, {k1, k2}, "C", "Two buttons", errors);
  EXPECT_EQ(0, errors);
  const std::string item1 = "\n                Item 1:      " + k1 + " = " + v + "\n";
  ASSERT_GT(item1.size(), 120u);
  EXPECT_NE(std::string::npos, out().find(item1)) << out();
  EXPECT_NE(std::string::npos, out().find("\n                Item 2:      " + k2 + " = " + v + "\n")) << out();
}
