/*
 * Checks the tl text helpers against literal expected strings: case change, left adjustment,
 * nonblank lengths, character counts, fixed-width integer output and integer field reading.
 */
#include <gtest/gtest.h>

#include <string>

#include "textutil.h"

using namespace tl;

TEST(TextUtil, CaseAndAdjustment) {
  std::string t = "abz 09 \xc3\xa4 ABC";
  UPPERC(t);
  EXPECT_EQ("ABZ 09 \xc3\xa4 ABC", t);  // digits, blanks and accented letters stay
  t = "  ab";
  LFTADJ(t);
  EXPECT_EQ("ab  ", t);
  t = "   ";
  LFTADJ(t);
  EXPECT_EQ("   ", t);
}

TEST(TextUtil, LengthsAndCounts) {
  // LSTNB1 never gives less than 1, even for a blank or empty string, where LSTNB0 gives 0.
  EXPECT_EQ(1, LSTNB1("    "));
  EXPECT_EQ(0, LSTNB0("    "));
  EXPECT_EQ(1, LSTNB1(""));
  // Trailing NUL bytes count as blanks, like spaces.
  EXPECT_EQ(3, LSTNB1(std::string("abc\0\0 ", 6)));
  EXPECT_EQ(3, LSTNB0(std::string("abc \0", 5)));
  int first = -1;
  // Four quotes; first is the 1-based position of the first one (K=1 … quote=5), and 0 when there
  // is none.
  EXPECT_EQ(4, CNTCHR("\"", "K 1 \"a b\" \"c\"", first));
  EXPECT_EQ(5, first);
  EXPECT_EQ(0, CNTCHR("\"", "no quotes", first));
  EXPECT_EQ(0, first);
}

TEST(TextUtil, IntegerFields) {
  // Value, width, minimum digits, text: a value too wide fills the field with '*', e.g. -420 in
  // width 3.
  const struct { long long v; int w, m; const char* text; } out[] = {
      {42, 5, 0, "   42"}, {-42, 3, 0, "-42"}, {-420, 3, 0, "***"}, {7, 2, 2, "07"},
      {0, 2, 2, "00"},      {5, 3, 2, " 05"},   {123, 2, 0, "**"},   {-5, 4, 3, "-005"}};
  for (const auto& c : out) EXPECT_EQ(c.text, formatI(c.v, c.w, c.m)) << c.v;
  EXPECT_EQ(" 12", numberText(12));
  EXPECT_EQ(" -3", numberText(-3));  // the blank stands before a minus sign too
  std::string a = " 1", b = " 100";
  // The shorter is padded on the left to the longer's length, " 1" to "   1"; a given length pads
  // both.
  equalLength(a, b);
  EXPECT_EQ("   1", a);
  equalLength(a, b, 6);
  EXPECT_EQ("     1", a);
  EXPECT_EQ("   100", b);
  // A blank field reads as 0 and a blank may follow the sign; a lone sign, a letter or a decimal
  // point is refused.
  const struct { const char* field; bool ok; long long v; } in[] = {
      {"  ", true, 0}, {"1 ", true, 1}, {" 5", true, 5}, {"-7", true, -7}, {"+ 3", true, 3},
      {"x-", false, 0}, {" -", false, 0}, {"1.", false, 0}};
  for (const auto& c : in) {
    long long v = 99;
    EXPECT_EQ(c.ok, readIntField(c.field, v)) << c.field;
    if (c.ok) {
      EXPECT_EQ(c.v, v) << c.field;
    }
  }
}
