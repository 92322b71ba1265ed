// Satellite numbering: conversions, list questions and their messages.
#include <gtest/gtest.h>

#include <vector>

#include "capture.h"
#include "satnum.h"

using namespace tl;

// The number is the SVN less its hundreds, and the character comes from the hundreds: 105 gives 5
// 'R', 905 gives 5 'L', and 450 gives 50 with a blank. Zero and negative SVNs keep their value and
// get 'G'.
TEST(Satnum, Svn2chrAndChr2svn) {
  const struct {
    int svn, number;
    char c;
  } cases[] = {{5, 5, 'G'}, {105, 5, 'R'}, {905, 5, 'L'}, {450, 50, ' '}, {1001, 1, 'M'},
               {0, 0, 'G'}, {-5, -5, 'G'}, {299, 99, 'E'}, {301, 1, 'S'}, {1099, 99, 'M'}};
  for (const auto& c : cases) {
    // The outputs start with values no case expects, so each call must write both of them.
    int n = -7;
    char ch = '?';
    SVN2CHR(c.svn, n, ch);
    EXPECT_EQ(c.number, n) << c.svn;
    EXPECT_EQ(c.c, ch) << c.svn;
  }
  const struct {
    int number;
    char c;
    int svn;
  } back[] = {{12, ' ', 12}, {12, 'G', 12}, {3, 'L', 903}, {7, 'R', 107}, {1, 'E', 201},
              {24, 'S', 324}, {150, 'G', 150}};
  for (const auto& b : back) {
    int s = -1;
    CHR2SVN(b.number, b.c, s);
    EXPECT_EQ(b.svn, s) << b.number << b.c;
  }
  const int nums[3] = {1, 2, 3};
  const char chars[3] = {' ', 'R', 'L'};
  int svns[3] = {0, 0, 0};
  CHRSVL(3, nums, chars, svns);
  EXPECT_EQ((std::vector<int>{1, 102, 903}), std::vector<int>(svns, svns + 3));
  // A count of zero must return without stopping.
  CHRSVL(0, nums, chars, svns);  // nothing
}

TEST(Satnum, FatalNumbersAndCharacters) {
  // SVN2CHR accepts 1099 and -5 above but stops on 1100 and -100, with status 1.
  for (int svn : {1100, -100}) {
    auto c = tltest::runCaptured([&] {
      int n;
      char ch;
      SVN2CHR(svn, n, ch);
    });
    EXPECT_EQ(1, c.status);
    EXPECT_EQ(" *** SR SVN2CHR: INVALID SATELLITE NUMBER\n"
              "                 SATELLITE NUMBER: " +
                  std::string(svn == 1100 ? "1100" : "-100") + "\n\n",
              c.text);
  }
  // 'M' comes out of SVN2CHR for 1001, yet CHR2SVN refuses it, and it refuses lowercase 'g' as
  // well.
  for (char ch : {'M', 'X', 'g'}) {
    auto c = tltest::runCaptured([&] {
      int s;
      CHR2SVN(3, ch, s);
    });
    EXPECT_EQ(1, c.status);
    EXPECT_EQ(" *** SR CHR2SVN: INVALID SATELLITE SYSTEM CHARACTER\n"
              "                 CHARACTER: " + std::string(1, ch) + "\n\n",
              c.text);
  }
  auto c = tltest::runCaptured([] {
    const int l[1] = {5};
    SVNSYS(11, 1, l);
  });
  EXPECT_EQ(1, c.status);
  EXPECT_EQ(" *** SR SVNSYS: INVALID SATELLITE SYSTEM IDENTIFIER\n"
            "                 SYSTEM IDENTIFIER:   11\n\n",
            c.text);
}

TEST(Satnum, Svnsys) {
  // For these lists, code 10 is true for the GPS and GLONASS pair and the three-system list, and
  // false for the GPS-only pair. Every code tried with an empty list answers false.
  const int gr[2] = {5, 107}, gg[2] = {5, 7}, mixed[3] = {450, 205, 803};
  const struct {
    const int* list;
    int n, code;
    bool answer;
  } cases[] = {{gr, 2, -1, true},  {gr, 2, 0, true},  {gr, 2, 1, true},     {gr, 2, 10, true},
               {gr, 2, 2, false},  {gg, 2, 10, false}, {gg, 2, -1, false},  {gg, 2, 0, true},
               {mixed, 3, 4, true}, {mixed, 3, 7, true}, {mixed, 3, 2, true}, {mixed, 3, 9, false},
               {mixed, 3, 10, true}, {gr, 0, 0, false}, {gr, 0, 10, false}, {gr, 0, -1, false}};
  for (const auto& c : cases) EXPECT_EQ(c.answer, SVNSYS(c.code, c.n, c.list)) << c.code << " " << c.n;
  // Every number is checked, also behind the one that decides.
  auto r = tltest::runCaptured([] {
    const int l[2] = {5, 1200};
    SVNSYS(0, 2, l);
  });
  EXPECT_EQ(1, r.status);
  EXPECT_NE(std::string::npos, r.text.find("SVN2CHR"));
}

TEST(Satnum, Svn2typ) {
  int n[3];
  char c[3];
  const int gg[2] = {5, 7};
  // A list of GPS numbers only gets blank characters. Once a GLONASS number is in the list, the
  // GPS entry gets 'G'.
  SVN2TYP(2, gg, n, c);
  EXPECT_EQ(5, n[0]);
  EXPECT_EQ(7, n[1]);
  EXPECT_EQ(' ', c[0]);
  EXPECT_EQ(' ', c[1]);
  const int gr[2] = {5, 107};
  SVN2TYP(2, gr, n, c);
  EXPECT_EQ('G', c[0]);
  EXPECT_EQ('R', c[1]);
  EXPECT_EQ(7, n[1]);
  const int l[1] = {905};
  SVN2TYP(1, l, n, c);
  EXPECT_EQ('L', c[0]);
  EXPECT_EQ(5, n[0]);
  // A GLONASS-only list keeps 'R', so only a GPS-only list gets blanks.
  const int rr[2] = {101, 102};
  SVN2TYP(2, rr, n, c);
  EXPECT_EQ('R', c[0]);

  // SVN2CHR accepts 0 and negative numbers, but SVN2TYP stops on them and on 1000. The number is
  // right-justified in 4 columns, so -3 prints as "  -3".
  for (int bad : {0, 1000, -3}) {
    auto r = tltest::runCaptured([&] {
      const int list[2] = {5, bad};
      int nn[2];
      char cc[2];
      SVN2TYP(2, list, nn, cc);
    });
    EXPECT_EQ(1, r.status);
    EXPECT_EQ("\n *** SR SVN2TYP: INVALID SATELLITE NUMBER\n"
              "                 SV NUMBER: " + std::string(4 - std::to_string(bad).size(), ' ') +
                  std::to_string(bad) + "\n                 SUBROUTINE SVN2TYP MUST STOP PROGRAM\n\n",
              r.text);
  }
  // 1100 is refused inside SVN2CHR first, so that message is the whole output and starts at
  // position 0.
  auto r = tltest::runCaptured([&] {
    const int list[1] = {1100};
    int nn[1];
    char cc[1];
    SVN2TYP(1, list, nn, cc);
  });
  EXPECT_EQ(1, r.status);
  EXPECT_EQ(0u, r.text.find(" *** SR SVN2CHR: INVALID SATELLITE NUMBER"));
}

TEST(Satnum, Svnmod) {
  // From the table: 51 gives 1, 76 gives 26, 151 gives 101 and 899 gives 849. 50, 100, 951, 999, 0
  // and -51 come back unchanged.
  const int in[] = {51, 50, 899, 951, 76, 151, 100, 999, 0, -51};
  const int out[] = {1, 50, 849, 951, 26, 101, 100, 999, 0, -51};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(out[i], SVNMOD(in[i])) << in[i];
}
