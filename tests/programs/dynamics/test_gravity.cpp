// Gravity field: the six file layouts of GETPOT, its errors, the Legendre functions,
// and the field sums against GeographicLib's independent Clenshaw summation, the J2
// closed formula, and differences of the potential and the acceleration.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../models/modelsfixture.h"
#include "gravity.h"
#include "testdata.h"

#ifdef TL_HAVE_GEOGRAPHICLIB
#include <GeographicLib/SphericalHarmonic.hpp>
#endif

namespace {

// File names are cut to 32 characters: the tests work inside their folder.
class GravityFile : public ModelsFileTest {
 protected:
  std::filesystem::path oldDir;
  void SetUp() override {
    ModelsFileTest::SetUp();
    oldDir = std::filesystem::current_path();
    std::filesystem::current_path(dir);
  }
  void TearDown() override {
    std::filesystem::current_path(oldDir);
    ModelsFileTest::TearDown();
  }
  struct Result {
    int status = -1, ndeg = -1;
    std::string title;
    double gm = 0, ae = 0;
    std::vector<double> c, s;
  };
  Result read(const std::string& content, int nmax, double tmjd = 51544.0) {
    file("field.pot", content);
    keyword("POTCOE", "field.pot");
    Result r;
    r.status = run([&] { tl::GETPOT(nmax, tmjd, r.ndeg, r.title, r.gm, r.ae, r.c, r.s); });
    return r;
  }
};

using tl::cindex;

// A small field in each layout: C20, C21/S21, C30 and one record of degree 5.
TEST_F(GravityFile, ReadsEveryLayout) {
  const double yr = 365.25;
  struct Case {
    const char* name;
    std::string text;
    double gm, ae;
    double c20, c21, s21, c30;
  };
  const double t = 51544.0 + yr;  // one Julian year after 2000-01-01 (the reference epochs)
  const std::vector<Case> cases = {
      {"GEM",
       "  GEM-T3 test\n"
       "                   123456.78    9999.999\n"
       "       2 0-4.84165370D-04 0.00000000D+00\n"
       "       2 1-1.00000000D-10 2.00000000D-09\n"
       "       3 0 9.57160000D-07 0.00000000D+00\n"
       "       5 5 1.00000000D-07 2.00000000D-07\n"
       "       0 0 1.00000000D+00 0.00000000D+00\n"
       "       4 0 7.00000000D-07 0.00000000D+00\n",
       3.986004375e14, 6378137.20703125, -4.8416537e-4, -1e-10, 2e-9, 9.5716e-7},
      {"JGM",
       "  JGM-3 test\nskip\n                        3.9860044150E+14    6.3781363000E+06\nskip\n"
       "       2 0-4.84165371736000D-04 0.00000000000000D+00\n"
       "       2 1-1.86987635955000D-10 1.19528012031000D-09\n"
       "       3 0 9.57254173792000D-07 0.00000000000000D+00\n"
       "       5 5 1.00000000000000D-07 2.00000000000000D-07\n",
       3.986004415e14, 6378136.3, -4.84165371736e-4, -1.86987635955e-10, 1.19528012031e-9,
       9.57254173792e-7},
      {"GRI",
       "  GRIM test\nskip\nskip\n"
       " .63781360000000E+07 .29825781000000E+03 .39860044150000E+15 .72921151000000E-04\n"
       "REFERENCE DATE : 2000.00\nskip\nskip\n"
       "  2  0DOT  .10000000000000E-10\n"
       "  3  0DOT  .20000000000000E-10\n"
       "  4  0DOT  .30000000000000E-10\n"
       "  2  0    -.48416562369644E-03 0.00000000000000E+00\n"
       "  2  1    -.10000000000000E-09  .20000000000000E-08\n"
       "  3  0     .95730188751320E-06 0.00000000000000E+00\n"
       "  5  5     .10000000000000E-06  .20000000000000E-06\n",
       3.986004415e14, 6378136.0, -4.8416562369644e-4 + 1e-11, -1e-10, 2e-9,
       9.5730188751320e-7 + 2e-11},
      {"EGM",
       "  EGM96 test\nskip\nskip\n"
       "6378136.3      3.986004415E+14\n"
       "REFERENCE DATE : 2000.00\nskip\nskip\n"
       "               1.1627553E-11  0.000000000000E+00\n"
       "              -3.2000000E-11  1.620000000000E-11\n"
       "   2   0 -4.841653717360E-04 0.000000000000E+00\n"
       "   2   1 -1.869876359550E-10 1.195280120310E-09\n"
       "   3   0  9.572541737920E-07 0.000000000000E+00\n"
       "   5   5  1.000000000000E-07 2.000000000000E-07\n",
       3.986004415e14, 6378136.3, -4.84165371736e-4 + 1.1627553e-11 - 4.201e-9,
       -1.86987635955e-10 - 3.2e-11, 1.19528012031e-9 + 1.62e-11, 9.57254173792e-7},
      {"TEG",
       "  TEG-4 test\nskip\n                        3.9860044150E+14    6.3781363000E+06\nskip\n"
       "        2  0-4.84165371736000D-04 0.00000000000000D+00\n"
       "        2  1-1.86987635955000D-10 1.19528012031000D-09\n"
       "        3  0 9.57254173792000D-07 0.00000000000000D+00\n"
       "        5  5 1.00000000000000D-07 2.00000000000000D-07\n",
       3.986004415e14, 6378136.3, -4.84165371736e-4, -1.86987635955e-10, 1.19528012031e-9,
       9.57254173792e-7},
      {"EIG",
       std::string("  EIGEN test\nskip\n      0.3986004415D+15 0.6378136460D+07\n") +
           "skip\nskip\nskip\nskip\nskip\nskip\nskip\nskip\nskip\nskip\nskip\nskip\nskip\n"
           "GRCOEF    2    0 -.484165000000D-03 0.000000000000D+00\n"
           "GRCOEF    2    0 -.100000000000D-08 0.000000000000D+00\n"
           "GRDOTA    2    0 0.116280000000D-10 0.500000000000D-10\n"
           "GRCOEF    2    1 -.100000000000D-09 0.200000000000D-08\n"
           "GRDOTA    2    1 0.100000000000D-10 0.500000000000D-10\n"
           "GRCOEF    3    0 0.957200000000D-06 0.000000000000D+00\n"
           "RECOEF    6    0 0.100000000000D-06 0.000000000000D+00\n"
           "GRCOEF    5    5 0.100000000000D-06 0.200000000000D-06\n",
       3.986004415e14, 6378136.46, -4.84165e-4 - 1e-9 - 2 * 4.201e-9 + (t - 50449.0) * 1.1628e-11 / yr,
       -1e-10 + (t - 50449.0) * 1e-11 / yr, 2e-9, 9.572e-7},
  };
  for (const auto& cs : cases) {
    SCOPED_TRACE(cs.name);
    const Result r = read(cs.text, 20, t);
    ASSERT_EQ(r.status, 0) << out();
    EXPECT_EQ(r.title.substr(2, 3), cs.name);
    EXPECT_DOUBLE_EQ(r.gm, cs.gm);
    EXPECT_DOUBLE_EQ(r.ae, cs.ae);
    // Every GRCOEF record of C20 has the offset 4.201e-9 taken off.
    EXPECT_NEAR(r.c[cindex(2, 0)], cs.c20, 1e-19);
    EXPECT_NEAR(r.c[cindex(2, 1)], cs.c21, 1e-22);
    EXPECT_NEAR(r.s[cindex(2, 1)], cs.s21, 1e-22);
    EXPECT_NEAR(r.c[cindex(3, 0)], cs.c30, 1e-22);
    EXPECT_DOUBLE_EQ(r.c[cindex(5, 5)], 1e-7);
    EXPECT_DOUBLE_EQ(r.s[cindex(5, 5)], 2e-7);
    // GEM: the record 0 0 ends the reading, the C40 after it is never read.
    EXPECT_EQ(r.c[cindex(4, 0)], 0.0);
    EXPECT_EQ(r.ndeg, std::string(cs.name) == "EIG" ? 6 : 5);
  }
}

TEST_F(GravityFile, CutsAtTheRequestedDegree) {
  const std::string teg =
      "  TEG test\nskip\n                        3.9860044150E+14    6.3781363000E+06\nskip\n"
      "        2  0-4.84165371736000D-04 0.00000000000000D+00\n"
      "        5  5 1.00000000000000D-07 2.00000000000000D-07\n"
      "        3  0 9.57254173792000D-07 0.00000000000000D+00\n";
  Result r = read(teg, 4);
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.ndeg, 3);  // the degree-5 record is skipped, the later C30 read
  EXPECT_NE(r.c[cindex(3, 0)], 0.0);
  EXPECT_EQ(r.c[cindex(5, 5)], 0.0);
  // EGM: reading ends at the first record above NMAX.
  const std::string egm =
      "  EGM test\nskip\nskip\n6378136.3      3.986004415E+14\nREFERENCE DATE : 2000.00\nskip\nskip\n"
      "               0.0000000E+00  0.000000000000E+00\n               0.0000000E+00  0.000000000000E+00\n"
      "   2   0 -4.841653717360E-04 0.000000000000E+00\n"
      "   5   5  1.000000000000E-07 2.000000000000E-07\n"
      "   3   0  9.572541737920E-07 0.000000000000E+00\n";
  r = read(egm, 4);
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.ndeg, 2);
  EXPECT_EQ(r.c[cindex(3, 0)], 0.0);
  // The field sum refuses degrees above 120 with LEGPO2's message.
  clearOut();
  EXPECT_EQ(run([&] {
              const double x[3] = {7e6, 0, 0};
              double v, dv[3], d2v[9];
              tl::POTSPH(6378136.3, 3.986e14, 121, r.c.data(), r.s.data(), x, 1, v, dv, d2v);
            }),
            1);
  EXPECT_NE(out().find(" *** SR LEGPO2 : ORDER/DEGREE OF EARTH"), std::string::npos) << out();
  // 120 accepted, 121 refused.
  EXPECT_EQ(read(teg, 120).status, 0);
  clearOut();
  EXPECT_EQ(read(teg, 121).status, 1);
  EXPECT_NE(out().find(" *** SR GETPOT: ORDER/DEGREE OF EARTH"), std::string::npos) << out();
  EXPECT_NE(out().find("REQUESTED ORDER/DEGREE   >= 121"), std::string::npos);
}

TEST_F(GravityFile, RefusesBadFiles) {
  const std::string head = "  TEG test\nskip\n                        3.9860044150E+14    6.3781363000E+06\nskip\n";
  struct Case {
    const char* what;
    std::string text;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"unknown layout", "FIELD - GRIM4-S4\n", "UNKNOW EARTH GRAVITY FILE FORMAT"},
      {"short header", "  TEG test\nskip\n", "ENDS INSIDE ITS HEADER"},
      {"bad GM", "  TEG test\nskip\n                        3.98600xx50E+14    6.3781363000E+06\nskip\n",
       "ERROR READING EARTH GRAVITY FILE"},
      {"non-numeric record", head + "        2  0-4.8416537x736000D-04 0.00000000000000D+00\n",
       "ERROR READING EARTH GRAVITY FILE"},
      {"order above degree", head + "        2  3-4.84165371736000D-04 0.00000000000000D+00\n",
       "INVALID DEGREE/ORDER"},
      {"negative degree", head + "       -2  0-4.84165371736000D-04 0.00000000000000D+00\n",
       "INVALID DEGREE/ORDER"},
      {"no coefficients", head, "NO COEFFICIENTS"},
      // Cut inside a coefficient: -4.8416537 for -4.84165371736000D-04.
      {"record cut short", head + "        2  0-4.84165371736000D-04 0.00000000000000D+00\n        2  1-4.8416537",
       "ENDS INSIDE A RECORD"},
      {"zero GM", "  TEG test\nskip\n                        0.0000000000E+00    6.3781363000E+06\nskip\n",
       "NOT POSITIVE"},
  };
  for (const auto& cs : cases) {
    SCOPED_TRACE(cs.what);
    clearOut();
    EXPECT_EQ(read(cs.text, 20).status, 1);
    EXPECT_NE(out().find(cs.message), std::string::npos) << out();
  }
}

// A field is read whole: a blank line inside the coefficients, which would read as
// the record 0 0 that ends them, is refused naming POTCOE, the file and the line (the
// coefficients after it are never lost silently); blank lines at the file's end are
// no records.  A second file under POTCOE is refused naming POTCOE: a run uses one field.
TEST_F(GravityFile, ReadWholeOrRefusedNamingPotcoe) {
  const std::string head = "  TEG test\nskip\n                        3.9860044150E+14    6.3781363000E+06\nskip\n";
  const std::string c20 = "        2  0-4.84165371736000D-04 0.00000000000000D+00\n";
  const std::string c22 = "        2  2 2.43914352398000D-06-1.40016683654000D-06\n";
  {
    SCOPED_TRACE("blank line between two records");
    clearOut();
    EXPECT_EQ(read(head + c20 + "\n" + c22, 20).status, 1);
    EXPECT_NE(out().find(" *** SR GETPOT: BLANK LINE INSIDE THE COEFFICIENTS OF THE EARTH GRAVITY FILE\n"
                         "                KEYWORD   : POTCOE\n"
                         "                FILE NAME : field.pot\n"
                         "                LINE      : 6\n"),
              std::string::npos)
        << out();
  }
  {
    SCOPED_TRACE("blank lines at the end");
    clearOut();
    const Result r = read(head + c20 + c22 + "\n   \n", 20);
    ASSERT_EQ(r.status, 0) << out();
    EXPECT_EQ(r.s[cindex(2, 2)], -1.40016683654000e-06);
  }
  {
    SCOPED_TRACE("unreadable line inside the coefficients");
    clearOut();
    EXPECT_EQ(read(head + c20 + "        2  1 garbage\n" + c22, 20).status, 1);
    EXPECT_NE(out().find("KEYWORD   : POTCOE\n                FILE NAME : field.pot\n                LINE      : 6\n"),
              std::string::npos)
        << out();
  }
  {
    SCOPED_TRACE("two files under POTCOE");
    clearOut();
    file("field.pot", head + c20);
    file("other.pot", head + c22);
    keywords({{"POTCOE", "field.pot"}});
    file("TEST.INP", "POTCOE 2\n  \"field.pot\"\n  \"other.pot\"\n");
    Result r;
    r.status = run([&] { tl::GETPOT(20, 51544.0, r.ndeg, r.title, r.gm, r.ae, r.c, r.s); });
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(out().find(" *** SR GETPOT: POTCOE NAMES 2 FILES\n                KEYWORD   : POTCOE\n"), std::string::npos)
        << out();
  }
}

// Header and comment lines are taken by what they are: the shipped example field (the
// layout tools/icgem2potcoe.py writes) without its column-header line, with a blank one,
// with CR LF line ends, is read as the file itself (the first coefficient, C20, is never
// taken for the comment line); a file whose header lacks a line before its values, or a
// coefficient record among the header lines of a layout with values after them, is
// refused naming POTCOE, the file and the line.
TEST_F(GravityFile, HeaderLinesTakenByWhatTheyAre) {
  std::ifstream in(tltest::sourceDir() + "/examples/root/GEN/EGM2008_70.POT");
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  ASSERT_GT(lines.size(), 2000u);
  ASSERT_EQ(lines[3].find("N  M"), 4u) << "line 4 is the column header";
  auto text = [&](const std::vector<std::string>& l, const std::string& eol = "\n") {
    std::string t;
    for (const std::string& x : l) t += x + eol;
    return t;
  };
  auto without = [&](std::initializer_list<std::size_t> drop) {
    std::vector<std::string> l;
    for (std::size_t k = 0; k < lines.size(); ++k)
      if (std::find(drop.begin(), drop.end(), k) == drop.end()) l.push_back(lines[k]);
    return l;
  };
  const Result ref = read(text(lines), 70);
  ASSERT_EQ(ref.status, 0) << out();
  ASSERT_EQ(ref.c[cindex(2, 0)], -4.84169317366974E-04);
  struct Case {
    const char* what;
    std::string text;
    long line;  // 0: read as the clean file; else the line the refusal names
    const char* message;
  };
  std::vector<std::string> blankHeader = lines, eig = {"  EIG test", "skip", "      0.3986004415D+15 0.6378136460D+07"};
  blankHeader[3] = "";
  std::vector<std::string> gri = {"  GRIM test", "skip", "skip",
                                  " .63781360000000E+07 .29825781000000E+03 .39860044150000E+15 .72921151000000E-04",
                                  "REFERENCE DATE : 2000.00", "skip",
                                  "  2  0    -.48416562369644E-03 0.00000000000000E+00",
                                  "  2  0DOT  .10000000000000E-10", "  3  0DOT  .20000000000000E-10",
                                  "  4  0DOT  .30000000000000E-10", "  2  1    -.10000000000000E-09  .20000000000000E-08"};
  for (int k = 0; k < 9; ++k) eig.push_back("CMMNT a comment line");
  eig.push_back("GRCOEF    2    0 -.484165000000D-03 0.000000000000D+00");
  eig.push_back("GRCOEF    2    1 -.100000000000D-09 0.200000000000D-08");
  const Case cases[] = {
      {"without the column-header line", text(without({3})), 0, ""},
      {"with a blank column-header line", text(blankHeader), 0, ""},
      {"CR LF line ends", text(lines, "\r\n"), 0, ""},
      {"without the comment line before GM", text(without({1})), 3, "ERROR READING EARTH GRAVITY FILE"},
      {"without both comment lines", text(without({1, 3})), 3, "ERROR READING EARTH GRAVITY FILE"},
      {"GRI: a record where the header has a comment line", text(gri), 7,
       "COEFFICIENT RECORD IN THE HEADER OF THE EARTH GRAVITY FILE: THE \"GRI\" LAYOUT HAS 10 HEADER LINES"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    clearOut();
    const Result r = read(c.text, 70);
    if (c.line == 0) {
      ASSERT_EQ(r.status, 0) << out();
      EXPECT_EQ(r.gm, ref.gm);
      EXPECT_EQ(r.ae, ref.ae);
      EXPECT_EQ(r.ndeg, ref.ndeg);
      EXPECT_EQ(r.c, ref.c);
      EXPECT_EQ(r.s, ref.s);
      continue;
    }
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(out().find(std::string(" *** SR GETPOT: ") + c.message + "\n                KEYWORD   : POTCOE\n"
                         "                FILE NAME : field.pot\n                LINE      : " + std::to_string(c.line) + "\n"),
              std::string::npos)
        << out();
  }
  // An EIG file with 12 header lines instead of 16: its records are read from line 13.
  clearOut();
  const Result r = read(text(eig), 20);
  ASSERT_EQ(r.status, 0) << out();
  EXPECT_EQ(r.c[cindex(2, 0)], -.484165e-3 - 4.201e-9);
  EXPECT_EQ(r.s[cindex(2, 1)], 0.2e-8);
}

// The real GRGS and SHM files of the shared data carry titles of no layout GETPOT knows
// ("FIELD - GRIM4-S4", "FIRST ... SHM"): read in place (through a short link), they end
// with the unknown-layout message instead of being misread.
TEST_F(GravityFile, RefusesRealFilesOfOtherLayouts) {
  for (const char* rel : {"gravity/orekit_grim4s4_gr", "gravity/orekit_eigen_cg03c_coef_truncated"}) {
    const std::string path = tltest::sharedDataFile(rel);
    if (path.empty()) GTEST_SKIP() << "reference data absent: " << rel;
    std::filesystem::remove("real.pot");
    std::filesystem::create_symlink(path, "real.pot");
    keyword("POTCOE", "real.pot");
    clearOut();
    Result r;
    EXPECT_EQ(run([&] { tl::GETPOT(20, 51544.0, r.ndeg, r.title, r.gm, r.ae, r.c, r.s); }), 1);
    EXPECT_NE(out().find("UNKNOW EARTH GRAVITY FILE FORMAT"), std::string::npos) << out();
    EXPECT_NE(out().find("TITLE : FI"), std::string::npos) << out();
  }
}

// Converts an ICGEM file with the project's converter and reads it back; the converter's
// error output lands in *err when given.
bool convertIcgem(const std::string& gfc, const std::string& out, int maxdeg,
                  const std::string& options = "", std::string* err = nullptr) {
  const std::string cmd = "/usr/bin/python3 " + tltest::sourceDir() + "/tools/icgem2potcoe.py " +
                          options + " " + gfc + " " + out + " " + std::to_string(maxdeg) +
                          " > /dev/null 2> convert.err";
  const bool ok = std::system(cmd.c_str()) == 0;
  if (err) {
    std::ifstream in("convert.err");
    *err = std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return ok;
}

TEST_F(GravityFile, ReadsConvertedIcgemField) {
  TL_SHARED_FILE_OR_SKIP(gfc, "gravity/EGM2008_90.gfc");
  const std::string pot = "egm2008.pot";
  ASSERT_TRUE(convertIcgem(gfc, pot, 20));
  keyword("POTCOE", pot);
  Result r;
  r.status = run([&] { tl::GETPOT(20, 51544.0, r.ndeg, r.title, r.gm, r.ae, r.c, r.s); });
  ASSERT_EQ(r.status, 0) << out();
  EXPECT_EQ(r.ndeg, 20);
  EXPECT_EQ(r.gm, 3.986004415e14);
  EXPECT_EQ(r.ae, 6378136.3);
  EXPECT_EQ(r.title, "  TEG EGM2008 zero tide (ICGEM file EGM2008_90.gfc, tide_free)");
  // The file is tide free: C20 becomes EGM2008's published zero-tide value; the other
  // coefficients are those of the file.
  EXPECT_EQ(r.c[cindex(2, 0)], -0.484169317366974e-03);
  EXPECT_EQ(r.s[cindex(20, 20)], -0.126949126479726e-07);
}

// The force model's permanent-tide term assumes a zero-tide field: the converter writes
// every field in that system, from the tide system its header names.
TEST_F(GravityFile, ConvertsFieldsToZeroTide) {
  auto icgem = [](const std::string& tideLine) {
    return "modelname EGM2008\nearth_gravity_constant 0.3986004415E+15\nradius 0.63781363E+07\n"
           "max_degree 2\nnorm fully_normalized\n" + tideLine +
           "end_of_head =====\n"
           "gfc 0 0 1.0e0 0.0e0\n"
           "gfc 2 0 -0.484165143790815e-03 0.0e0\n"
           "gfc 2 1 0.0e0 0.0e0\n"
           "gfc 2 2 0.243938357328313e-05 -0.140027370385934e-05\n";
  };
  struct Case {
    const char* what;
    std::string header, options;
    double c20;           // 0: refused
    const char* refusal;  // part of the refusal, after the file's name
  };
  const Case cases[] = {
      {"tide free", "tide_system tide_free\n", "", -0.484169317366974e-03, ""},
      {"zero tide unchanged", "tide_system zero_tide\n", "", -0.484165143790815e-03, ""},
      {"undeclared, stated tide free", "", "--tide tide_free", -0.484169317366974e-03, ""},
      {"mean tide", "tide_system mean_tide\n", "", 0, "tide_system mean_tide cannot be converted"},
      {"undeclared", "", "", 0, "the header names no tide_system"},
      {"stated against the header", "tide_system zero_tide\n", "--tide tide_free", 0,
       "the header's tide_system zero_tide differs from --tide tide_free"},
  };
  for (const Case& cs : cases) {
    SCOPED_TRACE(cs.what);
    file("field.gfc", icgem(cs.header));
    std::filesystem::remove("field.pot");
    std::string err;
    const bool ok = convertIcgem("field.gfc", "field.pot", 20, cs.options, &err);
    if (cs.c20 == 0) {
      EXPECT_FALSE(ok);
      EXPECT_NE(err.find(std::string("field.gfc: ") + cs.refusal), std::string::npos) << err;
      EXPECT_FALSE(std::filesystem::exists("field.pot"));
      continue;
    }
    ASSERT_TRUE(ok) << err;
    keyword("POTCOE", "field.pot");
    Result r;
    r.status = run([&] { tl::GETPOT(20, 51544.0, r.ndeg, r.title, r.gm, r.ae, r.c, r.s); });
    ASSERT_EQ(r.status, 0) << out();
    EXPECT_EQ(r.c[cindex(2, 0)], cs.c20);
    EXPECT_EQ(r.c[cindex(2, 2)], 0.243938357328313e-05);
    EXPECT_NE(r.title.find(" zero tide ("), std::string::npos) << r.title;
  }
}

// A time-variable field (ICGEM 2.0): each "gfct" record's value, the static part at
// its reference epoch, is written as the coefficient; the rate and periodic records
// are dropped and counted in a warning, and the conversion succeeds.
TEST_F(GravityFile, TimeVariableFieldKeepsItsStaticPart) {
  file("tv.gfc",
       "modelname TV\nearth_gravity_constant 0.3986004415E+15\nradius 0.63781363E+07\n"
       "max_degree 2\nnorm fully_normalized\ntide_system zero_tide\nformat icgem2.0\n"
       "key n m C S sigC sigS t0 t1 period\nend_of_head =====\n"
       "gfc 2 1 0.0 0.0 0 0\n"
       "gfc 2 2 0.243938357328313e-05 -0.140027370385934e-05 0 0\n"
       "gfct 2 0 -0.484165e-03 0.0 0 0 20050101.0000 20100101.0000\n"
       "trnd 2 0 1.0e-11 0.0 0 0 20050101.0000 20100101.0000\n"
       "asin 2 0 1.0e-11 0.0 0 0 20050101.0000 20100101.0000 1.0\n"
       "acos 2 0 1.0e-11 0.0 0 0 20050101.0000 20100101.0000 1.0\n");
  std::string err;
  ASSERT_TRUE(convertIcgem("tv.gfc", "tv.pot", 20, "", &err)) << err;
  EXPECT_NE(err.find("icgem2potcoe: warning: 3 time-variable records dropped"), std::string::npos) << err;
  keyword("POTCOE", "tv.pot");
  Result r;
  r.status = run([&] { tl::GETPOT(20, 51544.0, r.ndeg, r.title, r.gm, r.ae, r.c, r.s); });
  ASSERT_EQ(r.status, 0) << out();
  EXPECT_EQ(r.c[cindex(2, 0)], -0.484165e-03);
  EXPECT_EQ(r.c[cindex(2, 2)], 0.243938357328313e-05);
}

// ---------------------------------------------------------------------------------------
// Legendre functions: derivatives of the recursion at the poles and against differences.

TEST(Legendre, ValuesAndDerivatives) {
  tl::LegendreTables leg;
  const int N = 120;
  std::vector<double> p(N + 1), dp(N + 1), d2p(N + 1), pp(N + 1), pm(N + 1), dpp(N + 1), dpm(N + 1);
  for (double theta : {1e-3, 0.4, 1.5, 2.9}) {
    const double h = 1e-6;
    for (int m : {0, 1, 7, 60, 119, 120}) {
      int first = 0, f2 = 0, f3 = 0;
      tl::LegendreTables plus, minus;
      leg.LEGPO2(first, m, N, theta, 2, p.data(), dp.data(), d2p.data());
      plus.LEGPO2(f2, m, N, theta + h, 1, pp.data(), dpp.data(), nullptr);
      minus.LEGPO2(f3, m, N, theta - h, 1, pm.data(), dpm.data(), nullptr);
      for (int n = m; n <= N; ++n) {
        const double scale = std::max(1.0, std::fabs(p[n])) * n * n;
        EXPECT_NEAR(dp[n], (pp[n] - pm[n]) / (2 * h), 1e-7 * scale) << n << " " << m;
        EXPECT_NEAR(d2p[n], (dpp[n] - dpm[n]) / (2 * h), 1e-7 * scale * n) << n << " " << m;
      }
    }
  }
  // P20 = sqrt(5) (3 cos^2 - 1)/2 and P22 = sqrt(15)/2 sin^2; M = N gives the sectorial only.
  int first = 0;
  leg.LEGPO2(first, 0, 2, 0.7, 0, p.data(), dp.data(), d2p.data());
  EXPECT_NEAR(p[2], std::sqrt(5.0) * (3 * std::pow(std::cos(0.7), 2) - 1) / 2, 1e-15);
  leg.LEGPO2(first, 2, 2, 0.7, 0, p.data(), dp.data(), d2p.data());
  EXPECT_NEAR(p[2], std::sqrt(15.0) / 2 * std::pow(std::sin(0.7), 2), 1e-15);
  // At the pole: finite derivatives, dP10 = -sqrt(3) sin = 0, dP11 = sqrt(3) cos = sqrt(3).
  first = 0;
  leg.LEGPO2(first, 1, 10, 0.0, 2, p.data(), dp.data(), d2p.data());
  EXPECT_DOUBLE_EQ(dp[1], std::sqrt(3.0));
  for (int n = 1; n <= 10; ++n) EXPECT_TRUE(std::isfinite(dp[n]) && std::isfinite(d2p[n]));
}

// ---------------------------------------------------------------------------------------
// Field sums.

std::vector<std::array<double, 3>> testPoints() {
  // From 200 km to GPS height, at every latitude, near-polar ones included.
  std::vector<std::array<double, 3>> pts;
  const double radii[] = {6578e3, 7078e3, 12000e3, 26560e3};
  const double colat[] = {1e-6, 1e-3, 0.3, 1.2, 1.5707963, 2.4, 3.14159165, 3.1415925};
  int k = 0;
  for (double r : radii)
    for (double th : colat) {
      const double lon = 0.7 + 1.3 * k++;
      pts.push_back({r * std::sin(th) * std::cos(lon), r * std::sin(th) * std::sin(lon), r * std::cos(th)});
    }
  return pts;
}

TEST(GravityField, J2MatchesClosedFormula) {
  const double gm = 3.986004415e14, ae = 6378136.3, j2 = 1.0826e-3;
  std::vector<double> c(tl::MAXCOE), s(tl::MAXCOE);
  c[cindex(2, 0)] = -j2 / std::sqrt(5.0);
  tl::GravityField f;
  f.set(2, gm, ae, c, s);
  for (const auto& x : testPoints()) {
    const double r = std::sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]);
    const double sphi = x[2] / r, k = 1.5 * j2 * gm * ae * ae / std::pow(r, 5);
    const double uref = -gm / r * j2 * std::pow(ae / r, 2) * (3 * sphi * sphi - 1) / 2;
    const double aref[3] = {-k * x[0] * (1 - 5 * sphi * sphi), -k * x[1] * (1 - 5 * sphi * sphi),
                            -k * x[2] * (3 - 5 * sphi * sphi)};
    double u, a[3], g[9];
    f.evaluate(x.data(), u, a, g);
    EXPECT_NEAR(u, uref, 1e-14 * gm / r);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(a[i], aref[i], 1e-14 * gm / (r * r));
  }
}

// Real field of degree 120 (GGM01S converted from its ICGEM file).
class Ggm01s : public GravityFile {
 protected:
  tl::GravityField field;
  void SetUp() override {
    GravityFile::SetUp();
    const std::string gfc = tltest::sharedDataFile("gravity/GGM01S.gfc");
    if (gfc.empty()) GTEST_SKIP() << "reference data absent: gravity/GGM01S.gfc";
    const std::string pot = "ggm01s.pot";
    ASSERT_TRUE(convertIcgem(gfc, pot, 120));
    keyword("POTCOE", pot);
    ASSERT_EQ(run([&] { field.load(120, 52000.0); }), 0) << out();
    ASSERT_EQ(field.ndeg(), 120);
  }
};

TEST_F(Ggm01s, DerivativesMatchDifferences) {
  double worstA = 0, worstG = 0, worstTrace = 0;
  for (const auto& p : testPoints()) {
    const double r = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
    const double h = 1.0;  // metres
    double u, a[3], g[9];
    field.evaluate(p.data(), u, a, g);
    double na = 0, ng = 0;
    for (int i = 0; i < 3; ++i) na = std::max(na, std::fabs(a[i]));
    for (int i = 0; i < 9; ++i) ng = std::max(ng, std::fabs(g[i]));
    for (int j = 0; j < 3; ++j) {
      double xp[3] = {p[0], p[1], p[2]}, xm[3] = {p[0], p[1], p[2]};
      xp[j] += h;
      xm[j] -= h;
      double up, um, ap[3], am[3];
      field.evaluate(xp, up, ap, nullptr);
      field.evaluate(xm, um, am, nullptr);
      EXPECT_NEAR(a[j], (up - um) / (2 * h), 1e-8 * na) << r << " " << j;
      worstA = std::max(worstA, std::fabs(a[j] - (up - um) / (2 * h)) / na);
      for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(g[i + 3 * j], (ap[i] - am[i]) / (2 * h), 1e-6 * ng) << r;
        worstG = std::max(worstG, std::fabs(g[i + 3 * j] - (ap[i] - am[i]) / (2 * h)) / ng);
      }
    }
    EXPECT_NEAR(g[0] + g[4] + g[8], 0.0, 1e-12 * ng) << "colat " << std::acos(p[2] / r);  // harmonic: no trace
    EXPECT_EQ(g[1], g[3]);
    worstTrace = std::max(worstTrace, std::fabs(g[0] + g[4] + g[8]) / ng);
  }
  std::printf("differences (1 m steps): acceleration %.2e, gradient %.2e, trace %.2e (relative)\n",
              worstA, worstG, worstTrace);
}

TEST_F(Ggm01s, PointOnTheAxisIsFinite) {
  // On the axis and 1 mm beside it against the mean over four points 1 cm around it
  // (whose error, of second order in the offset, is far below the tolerances).
  for (double z : {7000e3, -7000e3, 26560e3}) {
    for (double off : {0.0, 1e-3}) {
      const double x[3] = {off, 0.0, z};
      double u, a[3], g[9];
      field.evaluate(x, u, a, g);
      double um = 0, am[3] = {}, gm[9] = {};
      const double d = 1e-2, around[4][2] = {{d, 0}, {-d, 0}, {0, d}, {0, -d}};
      for (const auto& o : around) {
        const double y[3] = {off + o[0], o[1], z};
        double u2, a2[3], g2[9];
        field.evaluate(y, u2, a2, g2);
        um += u2 / 4;
        for (int i = 0; i < 3; ++i) am[i] += a2[i] / 4;
        for (int i = 0; i < 9; ++i) gm[i] += g2[i] / 4;
      }
      EXPECT_NEAR(u, um, 1e-14 * std::fabs(u));
      for (int i = 0; i < 3; ++i) EXPECT_NEAR(a[i], am[i], 1e-13 * std::fabs(a[2]));
      for (int i = 0; i < 9; ++i) {
        EXPECT_TRUE(std::isfinite(g[i]));
        EXPECT_NEAR(g[i], gm[i], 1e-10 * std::fabs(g[8]));
      }
    }
  }
}

#ifdef TL_HAVE_GEOGRAPHICLIB
TEST_F(Ggm01s, AgreesWithGeographicLib) {
  // GeographicLib stores the coefficients by order, then degree; degree 0 left out.
  const int N = 120;
  std::vector<double> cg, sg;
  for (int m = 0; m <= N; ++m)
    for (int n = m; n <= N; ++n) {
      cg.push_back(n == 0 ? 0.0 : field.c()[cindex(n, m)]);
      if (m > 0) sg.push_back(field.s()[cindex(n, m)]);
    }
  const GeographicLib::SphericalHarmonic sh(cg, sg, N, field.ae(),
                                            GeographicLib::SphericalHarmonic::FULL);
  const double k = field.gm() / field.ae();  // its sums carry (a/r)^(n+1)
  double maxU = 0, maxA = 0;
  for (const auto& p : testPoints()) {
    const double r = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
    double gx, gy, gz;
    const double uref = k * sh(p[0], p[1], p[2], gx, gy, gz);
    const double aref[3] = {k * gx, k * gy, k * gz};
    double u, a[3];
    field.evaluate(p.data(), u, a, nullptr);
    // Relative to the disturbing potential and acceleration of the degree-2 term scale.
    const double uscale = field.gm() / r * 1e-3 * std::pow(field.ae() / r, 2);
    const double ascale = uscale / r;
    maxU = std::max(maxU, std::fabs(u - uref) / uscale);
    for (int i = 0; i < 3; ++i) maxA = std::max(maxA, std::fabs(a[i] - aref[i]) / ascale);
  }
  RecordProperty("max_rel_potential", std::to_string(maxU));
  RecordProperty("max_rel_acceleration", std::to_string(maxA));
  std::printf("GeographicLib: max relative difference potential %.2e, acceleration %.2e\n", maxU, maxA);
  EXPECT_LT(maxU, 1e-12);
  EXPECT_LT(maxA, 1e-12);
}
#endif

}  // namespace
