// Record formatter: writing and reading rules on hand-picked cases (the bulk
// comparison with gfortran is in test_fmt_gfortran.cpp).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

#include "fmt.h"

using tl::fmt::read;
using tl::fmt::readRecords;
using tl::fmt::Values;
using tl::fmt::write;
using tl::fmt::writeRecords;
using Records = std::vector<std::string>;

TEST(FmtWrite, SingleDescriptors) {
  const struct {
    const char* layout;
    Values v;
    const char* expected;
  } cases[] = {
      {"(I5)", {42}, "   42"},
      {"(I3)", {-99}, "-99"},
      {"(I2)", {-100}, "**"},
      {"(I5.3)", {-5}, " -005"},
      {"(I2.2)", {7}, "07"},
      {"(I4.0)", {0}, "    "},
      {"(I4.4)", {2024}, "2024"},
      {"(F8.3)", {3.14159}, "   3.142"},
      {"(F5.2)", {0.125}, " 0.12"},  // exact tie: to even
      {"(F5.2)", {-0.001}, "-0.00"},
      {"(F4.2)", {-0.5}, "-.50"},
      {"(F5.0)", {2.5}, "   2."},
      {"(F5.0)", {-0.4}, "  -0."},
      {"(F1.0)", {0.4}, "*"},
      {"(F8.2)", {1e300}, "********"},
      {"(F10.3)", {7}, "     7.000"},  // integers are accepted by real descriptors
      {"(E10.4)", {1.2345}, "0.1234E+01"},
      {"(E9.4)", {1.2345}, ".1234E+01"},
      {"(D12.4)", {1e-5}, "  0.1000D-04"},
      {"(E10.3)", {1e100}, " 0.100+101"},
      {"(E12.4E3)", {1.5e200}, " 0.1500E+201"},
      {"(E12.4)", {0.0}, "  0.0000E+00"},
      {"(E12.4)", {-0.0}, " -0.0000E+00"},
      {"(D10.3)", {9.9996}, " 0.100D+02"},
      {"(E4.2)", {1.0}, "****"},
      {"(A3)", {"abcdef"}, "abc"},
      {"(A5)", {"ab"}, "   ab"},  // a literal: right-justified, as gfortran writes it
      {"(A5)", {std::string("ab")}, "ab   "},  // a text held without its trailing blanks
      {"(A7,F6.2)", {"RMS = ", 1.5}, " RMS =   1.50"},
      {"(A5)", {tl::fmt::Text{"ab", 3}}, "  ab "},  // a value of declared length 3
      {"(A2)", {tl::fmt::Text{"abc", 3}}, "ab"},
      {"(A)", {tl::fmt::Text{"ab", 4}}, "ab  "},
      {"(A)", {tl::fmt::Text{"abcdef", 4}}, "abcd"},
      {"(A3)", {'x'}, "  x"},  // one character: a text of length 1
      {"(A)", {"xyz"}, "xyz"},
      {"(3X,A1)", {"q"}, "   q"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.expected, write(c.layout, c.v)) << c.layout;
}

TEST(FmtWrite, NonFinite) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ("Inf", write("(F3.0)", {inf}));
  EXPECT_EQ("-Inf", write("(F4.1)", {-inf}));
  EXPECT_EQ("***", write("(F3.1)", {-inf}));
  EXPECT_EQ("    Infinity", write("(E12.4)", {inf}));
  EXPECT_EQ("-Infinity", write("(F9.3)", {-inf}));
  EXPECT_EQ("         NaN", write("(E12.4)", {nan}));
  EXPECT_EQ("**", write("(F2.0)", {nan}));
}

TEST(FmtWrite, LiteralsGroupsAndRecords) {
  EXPECT_EQ(" *** SR SETTIM: ILLEGAL METHOD =         7", write("(' *** SR SETTIM: ILLEGAL METHOD =',I10)", {7}));
  EXPECT_EQ("it's \"q\"", write("('it''s ',\"\"\"q\"\"\")", {}));
  EXPECT_EQ(" " + std::string(76, '-'), write("(' ',76('-'))", {}));
  EXPECT_EQ((Records{"", "", "TITLE"}), writeRecords("(//A)", {"TITLE"}));
  EXPECT_EQ((Records{"x", ""}), writeRecords("(A1/)", {"x"}));
  EXPECT_EQ((Records{"a", "", "b"}), writeRecords("(A1,2/A1)", {"a", "b"}));
  EXPECT_EQ((Records{"/* a", "/* b", "/* c"}), writeRecords("(2('/* ',A1,/),'/* ',A1)", {"a", "b", "c"}));
  EXPECT_EQ((Records{" SV 5      1.00000      2.00000      3.00000"}),
            writeRecords("(' SV',I2,3(1X,F12.5))", {5, 1.0, 2.0, 3.0}));
  // Trailing nX writes nothing; output stops at the first data descriptor without an item.
  EXPECT_EQ("  5", write("(I3,2X)", {5}));
  EXPECT_EQ(" X=  5 Y=", write("(' X=',I3,' Y=',I3)", {5}));
  EXPECT_EQ("", write("(I3)", {}));
  // Colon stops before the literal when no item is left.
  EXPECT_EQ("  1", write("(I3,:,' more')", {1}));
}

TEST(FmtWrite, Reversion) {
  EXPECT_EQ((Records{" 1  2", "  3  4  5", "  6  7  8", "  9 10"}),
            writeRecords("(2(I2,1X),/,(3I3))", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  // Reversion takes the last top-level group with its repeat count.
  EXPECT_EQ((Records{" 1  2   3  4   5", "  6   7  8   9", " 10"}),
            writeRecords("(I2,2(I3,I4))", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  // Without a group the whole layout is used again.
  EXPECT_EQ((Records{"  1  2", "  3"}), writeRecords("(2I3)", {1, 2, 3}));
  EXPECT_EQ((Records{" I=   1 1.00 2.00", "        3.00"}),
            writeRecords("(' I=',I4,2F5.2/100(7X,20F5.2/))", {1, 1.0, 2.0, 3.0}));
}

TEST(FmtWrite, LongRecordsAreWhole) {
  std::vector<double> v(102, 1.5);
  std::string rec = write("(F12.6,I2,102D20.10)", {2.0, 3, v});
  EXPECT_EQ(12u + 2u + 102u * 20u, rec.size());
  EXPECT_EQ("    2.000000 3", rec.substr(0, 14));
  EXPECT_EQ("    0.1500000000D+01", rec.substr(rec.size() - 20));
}

TEST(FmtWrite, ValuesFromArraysAndMixedItems) {
  double a[4] = {1, 2, 3, 4};
  std::vector<int> n = {1, 2};
  EXPECT_EQ("         10.00000000 1  0.1000D+01  0.2000D+01  0.3000D+01  0.4000D+01 2",
            write("(F20.8,6(I2,4D12.4))", {10.0, n[0], a, n[1]}));
}

TEST(FmtWrite, BadLayoutsAndItems) {
  for (const char* l : {"I5", "(I5", "(Q5)", "(F5)", "(E10.0)", "(I0)", "('abc", "(I5))", "(3'x')", "(1P,E10.3)"})
    EXPECT_THROW(write(l, {1}), std::invalid_argument) << l;
  EXPECT_THROW(write("(I5)", {1.5}), std::invalid_argument);
  EXPECT_THROW(write("(F5.1)", {"x"}), std::invalid_argument);
  EXPECT_THROW(write("(A5)", {1}), std::invalid_argument);
  EXPECT_THROW(write("('no data')", {1}), std::invalid_argument);
}

// Repeat counts are walked one by one, so a layout whose one pass takes more
// than a million steps or columns is refused at once, for writing and reading.
TEST(FmtWrite, LayoutsOfTooManyStepsAreRefused) {
  for (const char* l : {"( 13331(X 13331(X)))", "(1001(1000X))", "(100(100(101I5)))", "(20000('abcdefghijklmnopqrstuvwxyz:;,.!?%&=+*'))"}) {
    EXPECT_THROW(write(l, {1}), std::invalid_argument) << l;
    int n = 0;
    EXPECT_THROW(read(l, "1", {&n}), std::invalid_argument) << l;
  }
  EXPECT_EQ(std::string(990000, ' ') + "    7", write("(990(1000X),I5)", {7}));
}

TEST(FmtWrite, LowerCaseAndBlanksInLayout) {
  EXPECT_EQ("   42  1.50", write("( i5 , f6.2 )", {42, 1.5}));
}

TEST(FmtRead, NumericFields) {
  // Blanks are ignored, an all-blank field is 0, no decimal point means d implied decimals.
  const struct {
    const char* layout;
    const char* record;
    double expected;
  } reals[] = {
      {"(F10.3)", "   1234567", 1234.567},
      {"(F10.3)", "  1 234 5 ", 12.345},
      {"(F10.3)", "      1.5 ", 1.5},
      {"(F10.3)", "          ", 0.0},
      {"(F10.3)", "", 0.0},  // short record: padded with blanks
      {"(F6.2)", "  -125", -1.25},
      {"(F6.0)", "    12", 12.0},
      {"(D12.4)", "  0.1500D+01", 1.5},
      {"(D12.4)", "  0.1500d+01", 1.5},
      {"(E12.4)", "  0.1500E-01", 0.015},
      {"(E12.4)", "      1.5E2 ", 150.0},
      {"(E12.4)", "     1.0+05 ", 1.0e5},
      {"(E12.4)", "     1.0-05 ", 1.0e-5},
      {"(F8.2)", "    15D1", 1.5},  // implied decimals, then the exponent
      {"(F8.2)", "   15E-1", 0.015},
      {"(F20.0)", "  0.1", 0.1},
      {"(D25.15)", "  0.123456789012345D+308", 0.123456789012345e308},
      {"(E10.3)", "  1.5E-320", 1.5e-320},
      {"(F5.1)", "+.5  ", 0.5},
      {"(F5.1)", "-5.  ", -5.0},
  };
  for (const auto& c : reals) {
    double x = -999;
    EXPECT_EQ(0, read(c.layout, c.record, {&x})) << c.layout << " [" << c.record << "]";
    EXPECT_EQ(c.expected, x) << c.layout << " [" << c.record << "]";
  }
  const struct {
    const char* record;
    long long expected;
  } ints[] = {{"   42", 42}, {" -  7", -7}, {"     ", 0}, {"1 2 3", 123}, {"+0042", 42}};
  for (const auto& c : ints) {
    long long n = -999;
    EXPECT_EQ(0, read("(I5)", c.record, {&n})) << c.record;
    EXPECT_EQ(c.expected, n) << c.record;
  }
  long long big = 0;
  EXPECT_EQ(0, read("(I20)", "-9223372036854775808", {&big}));
  EXPECT_EQ(std::numeric_limits<long long>::min(), big);
  float f = 0;
  EXPECT_EQ(0, read("(F8.3)", "  2.5   ", {&f}));
  EXPECT_EQ(2.5f, f);
}

TEST(FmtRead, InvalidFieldsGiveThePositionOfTheItem) {
  for (const char* rec : {"  12a", "1.2.3", "  1E ", "   --1", "    +", "    .", " 1E+ ", "1.5Q+X"}) {
    double x = 7;
    int n = 0;
    EXPECT_EQ(2, read("(I2,F6.1)", std::string("12") + rec, {&n, &x})) << rec;
    EXPECT_EQ(12, n) << rec;
    EXPECT_EQ(7, x) << rec;  // the failing target is left as it was
  }
  int i = 5;
  EXPECT_EQ(1, read("(I12)", " 99999999999", {&i}));  // does not fit an int
  EXPECT_EQ(5, i);
  EXPECT_EQ(1, read("(I3)", "1.0", {&i}));
  double d = 0;
  EXPECT_EQ(1, read("(D10.3)", " 1.5D+400", {&d}));
  float f = 0;
  EXPECT_EQ(1, read("(E10.3)", " 1.5E+100", {&f}));
}

TEST(FmtRead, TextsSkipsRecordsAndReversion) {
  std::string a, b, c;
  int n = 0;
  double x = 0;
  // Aw takes the columns as they stand (trailing blanks dropped); nX skips.
  EXPECT_EQ(0, read("(A3,2X,A5,I3)", " ab  xy z 17", {&a, &b, &n}));
  EXPECT_EQ(" ab", a);
  EXPECT_EQ("xy z", b);
  EXPECT_EQ(17, n);
  EXPECT_EQ(0, read("(A10,A5)", "short", {&a, &b}));
  EXPECT_EQ("short", a);
  EXPECT_EQ("", b);
  EXPECT_EQ(0, read("(2X,A)", "  rest of it  ", {&a}));
  EXPECT_EQ("rest of it", a);
  // A layout used for writing can read back: its literals skip their columns.
  EXPECT_EQ(0, read("(' SV',I2,1X,F12.5)", write("(' SV',I2,1X,F12.5)", {7, -3.25}), {&n, &x}));
  EXPECT_EQ(7, n);
  EXPECT_EQ(-3.25, x);

  // '/' moves to the next record; running out of records gives -1.
  EXPECT_EQ(0, readRecords("(A80/' ',I3)", {"TITLE", "  42"}, {&a, &n}));
  EXPECT_EQ("TITLE", a);
  EXPECT_EQ(42, n);
  EXPECT_EQ(-1, readRecords("(A80/I3)", {"TITLE"}, {&a, &n}));
  EXPECT_EQ(-1, readRecords("(I3)", {}, {&n}));
  // Reversion: targets left at the end of the layout continue on the next record.
  int v[5] = {};
  EXPECT_EQ(0, readRecords("(I2,(2I3))", {" 1  2  3", "  4  5"}, {&v[0], &v[1], &v[2], &v[3], &v[4]}));
  EXPECT_EQ(1, v[0]);
  EXPECT_EQ(3, v[2]);
  EXPECT_EQ(5, v[4]);
  EXPECT_EQ(-1, readRecords("(2I3)", {"  1  2"}, {&v[0], &v[1], &v[2]}));
  // Round trip of a long record (wider than 255 columns).
  std::vector<double> w(12);
  for (std::size_t k = 0; k < w.size(); ++k) w[k] = -1.0 / (k + 3.0);
  std::string rec = write("(F20.8,2(I2,5D25.15))", {123.5, 1, w[0], w[1], w[2], w[3], w[4], 2, w[5], w[6], w[7], w[8], w[9]});
  ASSERT_GT(rec.size(), 255u);
  double t = 0, r[10];
  int i1 = 0, i2 = 0;
  EXPECT_EQ(0, read("(F20.8,2(I2,5D25.15))", rec,
                    {&t, &i1, &r[0], &r[1], &r[2], &r[3], &r[4], &i2, &r[5], &r[6], &r[7], &r[8], &r[9]}));
  EXPECT_EQ(123.5, t);
  EXPECT_EQ(2, i2);
  for (int k = 0; k < 10; ++k) EXPECT_NEAR(w[k], r[k], 1e-15) << k;
}

TEST(FmtRead, TargetMismatchThrows) {
  int n = 0;
  double x = 0;
  std::string s;
  EXPECT_THROW(read("(F5.1)", "  1.0", {&n}), std::invalid_argument);
  EXPECT_THROW(read("(I5)", "    1", {&x}), std::invalid_argument);
  EXPECT_THROW(read("(I5)", "    1", {&s}), std::invalid_argument);
  EXPECT_THROW(read("(A5)", "    1", {&x}), std::invalid_argument);
}

TEST(FmtRead, FromARecordSourceConsumesAsAFortranRead) {
  const Records file = {"TITLE LINE", "   42", "  1  2", "  3  4", "tail"};
  std::size_t next = 0;
  tl::fmt::RecordSource src = [&](std::string& r) {
    if (next >= file.size()) return false;
    r = file[next++];
    return true;
  };
  std::string title;
  int n = 0;
  EXPECT_EQ(0, tl::fmt::readFrom("(A80/I5)", src, {&title, &n}));
  EXPECT_EQ("TITLE LINE", title);
  EXPECT_EQ(42, n);
  EXPECT_EQ(2u, next);
  // Reversion fetches the next record; a trailing '/' consumes one more.
  int v[4] = {};
  EXPECT_EQ(0, tl::fmt::readFrom("(2I3)", src, {&v[0], &v[1], &v[2], &v[3]}));
  EXPECT_EQ(4, v[3]);
  EXPECT_EQ(4u, next);
  EXPECT_EQ(-1, tl::fmt::readFrom("(A4/)", src, {&title}));
  EXPECT_EQ("tail", title);
  EXPECT_EQ(-1, tl::fmt::readFrom("(A4)", src, {&title}));
}

TEST(FmtWrite, UnsignedAndViewItems) {
  std::size_t n = 12;
  std::string_view name = "NAME";
  EXPECT_EQ("  12NAME", write("(I4,A4)", {n, name}));
}
