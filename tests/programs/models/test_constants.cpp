// Constants file: recognised names, value decoding and the decoding error.
#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "constants.h"
#include "modelsfixture.h"
#include "testdata.h"

using namespace tl;

using Constants = ModelsFileTest;

namespace {
// One record: name in columns 1-6, value in 10-25, anything after.
std::string rec(const std::string& name, const std::string& value, const std::string& rest = "") {
  std::string r = name;
  r.resize(9, ' ');
  std::string v = value;
  v.resize(16, ' ');
  return r + v + rest + "\n";
}
}  // namespace

TEST_F(Constants, OnlyTheGivenNamesAreSet) {
  keyword("CONST", file("CONST.DAT", "Physical constants of the test\n" + rec("GM", "3.986004418D14", " m**3/s**2") +
                                         rec("AE", "6378137.", "  m")));
  CONSTS.C = 99.0;  // left from an earlier run: DEFCON starts from 0
  ASSERT_EQ(0, run([] { DEFCON(); }));
  EXPECT_EQ("", out());
  EXPECT_EQ(3.986004418e14, CONSTS.GM);
  EXPECT_EQ(6378137.0, CONSTS.AE);
  EXPECT_EQ(4.0 * std::atan(1.0), CONSTS.PI);
  for (const ConstName& c : CONST_NAMES) {
    if (std::string(c.name) != "GM    " && std::string(c.name) != "AE    ") {
      EXPECT_EQ(0.0, CONSTS.*(c.member)) << c.name;
    }
  }
  // Run date and time as RUNDTM gives them ("05-MAR-04", "09:07").
  ASSERT_EQ(9u, CONSTS.DATE.size()) << CONSTS.DATE;
  EXPECT_EQ('-', CONSTS.DATE[2]);
  EXPECT_EQ('-', CONSTS.DATE[6]);
  EXPECT_NE(std::string::npos, std::string("JANFEBMARAPRMAYJUNJULAUGSEPOCTNOVDEC").find(CONSTS.DATE.substr(3, 3)));
  ASSERT_EQ(5u, CONSTS.TIME.size()) << CONSTS.TIME;
  EXPECT_EQ(':', CONSTS.TIME[2]);
  EXPECT_FALSE(unitOpen(UNITNR.LU999));
}

TEST_F(Constants, AllNamesAndRecordRules) {
  std::string text = "TITLE LINE\n-----------------------------\n\n";
  double expected = 1.0;
  for (const ConstName& c : CONST_NAMES) {
    text += rec(c.name, std::to_string(expected));
    expected += 1.0;
  }
  text += rec("gm", "1.0") + rec(" GM", "2.0") + rec("GMX", "3.0") + rec("OMEGA", "7.2921151467E-5") +
          rec("OMEGA", "7.292115D-5,rad/s") + rec("P0", "  -12") + "C        299792458.       1.0E+99 ignored\n" +
          "HREF         0.5\n";
  keyword("CONST", file("CONST.DAT", text));
  ASSERT_EQ(0, run([] { DEFCON(); })) << out();
  EXPECT_EQ("", out());
  expected = 1.0;
  for (const ConstName& c : CONST_NAMES) {
    const std::string n = c.name;
    double want = expected;
    if (n == "OMEGA ") want = 7.292115e-5;      // the last record wins
    if (n == "P0    ") want = -12.0;
    if (n == "C     ") want = 299792458.0;     // behind column 25 is not read
    if (n == "HREF  ") want = 0.5;
    if (n == "GM    ") want = 1.0;              // "gm" is GM
    EXPECT_EQ(want, CONSTS.*(c.member)) << n;
    expected += 1.0;
  }
  EXPECT_EQ(1.0, CONSTS.GM);  // "gm" read as GM, " GM" and "GMX" passed over
}

TEST_F(Constants, UndecodableValueStopsTheRun) {
  const struct {
    std::string record, echo;
  } cases[] = {
      {rec("C", "ABC", "  m/s"), " C        ABC             "},
      {rec("GMS", "", "1.0"), " GMS                      "},
      {rec("ET-UTC", "1.5.3"), " ET-UTC   1.5.3           "},
      {rec("AE", "6378D"), " AE       6378D           "},
  };
  for (const auto& c : cases) {
    keyword("CONST", file("CONST.DAT", rec("GM", "3.986D14") + c.record));
    clearOut();
    EXPECT_EQ(1, run([] { DEFCON(); }));
    // The record as the layout reads it, then where it stands: keyword, file, line.
    const std::string name = c.echo.substr(1, 6);
    EXPECT_EQ("\n *** SR DEFCON: ERROR DECODING DATA ON THE FOLLOWING LINE:\n" + c.echo + "\n" +
                  "                KEYWORD   : CONST\n                FILE NAME : " + (dir / "CONST.DAT").string() +
                  "\n                LINE      : 2\n                FIELD     : VALUE OF " +
                  name.substr(0, name.find_last_not_of(' ') + 1) +
                  " (FROM COLUMN 10 TO ITS BLANK OR COMMA)\n                LINE TEXT : " +
                  c.record.substr(0, c.record.find_last_not_of(" \n") + 1) + "\n\n",
              out());
    EXPECT_FALSE(unitOpen(UNITNR.LU999));
  }
}

// Values with all their published digits run on past column 25: each is read whole,
// up to its blank or comma, and gives the number written.  A value beginning in
// columns 7-9, which the layout passes over, and a value that runs on into letters are
// refused naming CONST, the file and the line.
TEST_F(Constants, ValuesPastTheirColumnsReadWholeOrRefused) {
  const struct {
    std::string record;
    const char* member;
    double value;   // read as written; NaN: refused
    const char* message;
  } cases[] = {
      {"GMS      1.32712440041D+20\n", "GMS   ", 1.32712440041e20, nullptr},
      {"OMEGA    7.292115146706979D-05\n", "OMEGA ", 7.292115146706979e-05, nullptr},
      {"OMEGA    7.292115146706979D-05  rad/s (IERS 2010)\n", "OMEGA ", 7.292115146706979e-05, nullptr},
      {"GM       3.986004418000000D+14,m**3/s**2\n", "GM    ", 3.986004418e14, nullptr},
      {"AE       6378136.6000000000000\n", "AE    ", 6378136.6, nullptr},
      // A value of 17 characters, then its unit after a blank.
      {"GMM      4.90280030555D+12 m**3/s**2\n", "GMM   ", 4.90280030555e12, nullptr},
      {"GMM   4.9028D12\n", "GMM   ", NAN, "VALUE OUTSIDE ITS COLUMNS"},
      {"C      299792458.0\n", "C     ", NAN, "VALUE OUTSIDE ITS COLUMNS"},
      {"GM       3.986004418000D+14m3/s2\n", "GM    ", NAN, "ERROR DECODING DATA"},
  };
  for (const auto& c : cases) {
    keyword("CONST", file("CONST.DAT", "Constants\n" + c.record));
    clearOut();
    const bool refused = std::isnan(c.value);
    ASSERT_EQ(refused ? 1 : 0, run([] { DEFCON(); })) << c.record << out();
    if (refused) {
      EXPECT_NE(std::string::npos, out().find(c.message)) << out();
      EXPECT_NE(std::string::npos, out().find("KEYWORD   : CONST")) << out();
      EXPECT_NE(std::string::npos, out().find("LINE      : 2")) << out();
      continue;
    }
    EXPECT_EQ("", out());
    for (const ConstName& n : CONST_NAMES)
      if (std::string(n.name) == c.member) {
        EXPECT_EQ(c.value, CONSTS.*(n.member)) << c.record;
      }
  }
}

TEST_F(Constants, MissingKeywordOrFile) {
  keyword("OTHER", "x");
  EXPECT_EQ(1, run([] { DEFCON(); }));
  EXPECT_NE(std::string::npos, out().find(" *** SR CKKEYS: KEYWORD MISSING IN THE INPUT FILE")) << out();
  EXPECT_NE(std::string::npos, out().find("KEYWORD   : CONST")) << out();
  keyword("CONST", (dir / "NOFILE.DAT").string());
  clearOut();
  EXPECT_EQ(1, run([] { DEFCON(); }));
  EXPECT_NE(std::string::npos, out().find(" *** SR OPNERR: OPEN FAILED")) << out();
  EXPECT_NE(std::string::npos, out().find("PGM./SUBR.:     DEFCON")) << out();
}

TEST(ConstantsDecode, FreeFormatItems) {
  const struct {
    const char* field;
    bool ok;
    double value;
  } cases[] = {{"3.986004418D14", true, 3.986004418e14}, {"  42", true, 42.0}, {"-1.5e-3 m", true, -1.5e-3},
               {"+.5", true, 0.5}, {"5.", true, 5.0}, {"1,2", true, 1.0}, {"2.5d+2", true, 250.0},
               {"", false, 0}, {"   ", false, 0}, {"ABC", false, 0}, {"1.0E", false, 0}, {"0x10", false, 0},
               {"inf", false, 0}, {"nan", false, 0}, {"1.2.3", false, 0}, {".", false, 0}, {"-", false, 0},
               {",5", false, 0}, {"1.0D400", false, 0}, {"-1E309", false, 0}, {"1.7D308", true, 1.7e308}};
  for (const auto& c : cases) {
    double v = -999;
    EXPECT_EQ(c.ok, decodeConstValue(c.field, v)) << c.field;
    if (c.ok) {
      EXPECT_EQ(c.value, v) << c.field;
    }
  }
}

// The constants a program needs: each one missing or zero is named, then the file
// and the program; the run ends with return code 2.  Given ones pass silently.
TEST_F(Constants, NeededConstantsMissingOrZeroEndTheRun) {
  const struct {
    std::string file;
    std::vector<std::string> needed;
    int status;
    std::vector<std::string> named;
  } cases[] = {
      {"", {"C", "GM", "AE"}, 1, {"C MISSING", "GM MISSING", "AE MISSING"}},
      {rec("GM", "3.986004418D14") + rec("AE", "0.0"), {"GM", "AE"}, 1, {"AE IS ZERO ON LINE 3 OF"}},
      {rec("GM", "3.986004418D14") + rec("ET-UTC", "0"), {"GM", "ET-UTC", "OMEGA"}, 1,
       {"ET-UTC IS ZERO ON LINE 3 OF", "OMEGA MISSING"}},
      {rec("GM", "3.986004418D14") + rec("AE", "6378137."), {"GM", "AE"}, 0, {}},
      {"", {}, 0, {}},
  };
  for (const auto& c : cases) {
    clearOut();
    keyword("CONST", file("CONST.DAT", "Constants of the test\n" + c.file));
    EXPECT_EQ(c.status, run([&] {
                DEFCON();
                CHKCON(c.needed, "TESTPGM");
              }))
        << c.file;
    if (c.status == 0) {
      EXPECT_EQ("", out());
      continue;
    }
    std::string expected = "\n";
    for (const std::string& n : c.named)
      expected += " *** SR CHKCON: CONSTANT " + n + (n.back() == 'F' ? "" : " IN") + " THE CONSTANTS FILE\n";
    expected += "                KEYWORD   : CONST\n                FILE NAME : " + (dir / "CONST.DAT").string() + "\n" +
                "                PGM./SUBR.: TESTPGM\n\n";
    EXPECT_EQ(expected, out()) << c.file;
  }
}

// A constants file written by hand: a tab wherever blanks separate the name, the value
// and the description, names in lower or mixed case, CR LF line ends: each variant of
// the shipped file gives its values; a value that cannot be read is refused naming the
// line; a constant the file lacks is called missing, one it gives as 0 is called zero.
TEST_F(Constants, TabsAndCaseReadAsTheShippedFile) {
  std::ifstream in(tltest::sourceDir() + "/examples/root/GEN/CONST.");
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  ASSERT_EQ(lines.size(), 8u);
  auto values = [&](const std::string& text) {
    keyword("CONST", file("CONST.DAT", text));
    clearOut();
    std::vector<double> v;
    if (run([] { DEFCON(); }) != 0) return v;
    for (const ConstName& c : CONST_NAMES) v.push_back(CONSTS.*(c.member));
    return v;
  };
  auto variant = [&](const std::function<std::string(const std::string&)>& record, const std::string& eol = "\n") {
    std::string t;
    for (std::size_t k = 0; k < lines.size(); ++k) t += (k < 2 ? lines[k] : record(lines[k])) + eol;
    return t;
  };
  // The record's name, value and description as words.
  auto words = [](const std::string& r) {
    std::istringstream w(r);
    std::string name, value, rest;
    w >> name >> value;
    std::getline(w, rest);
    return std::array<std::string, 3>{name, value, rest.substr(rest.find_first_not_of(' '))};
  };
  const std::vector<double> clean = values(variant([](const std::string& r) { return r; }));
  ASSERT_FALSE(clean.empty()) << out();
  ASSERT_EQ(clean[1], 3.986004418e14);
  const struct {
    const char* what;
    std::function<std::string(const std::string&)> record;
    std::string eol;
  } variants[] = {
      {"a tab between the words", [&](const std::string& r) { auto w = words(r); return w[0] + "\t" + w[1] + "\t" + w[2]; }, "\n"},
      {"blanks and a tab before the value", [&](const std::string& r) { auto w = words(r); return w[0] + "   \t" + w[1] + " " + w[2]; }, "\n"},
      {"two tabs, CR LF", [&](const std::string& r) { auto w = words(r); return w[0] + "\t\t" + w[1] + "\t" + w[2]; }, "\r\n"},
      {"a tab after the value in its columns", [&](const std::string& r) { return r.substr(0, 25) + "\t" + r.substr(25); }, "\n"},
      {"lower-case names", [&](const std::string& r) {
         std::string l = r;
         for (std::size_t k = 0; k < 6 && k < l.size(); ++k) l[k] = static_cast<char>(std::tolower(l[k]));
         return l;
       }, "\n"},
      {"mixed case and a tab", [&](const std::string& r) { auto w = words(r); w[0][w[0].size() - 1] = static_cast<char>(std::tolower(w[0].back())); return w[0] + "\t" + w[1]; }, "\n"},
  };
  for (const auto& v : variants) {
    SCOPED_TRACE(v.what);
    EXPECT_EQ(values(variant(v.record, v.eol)), clean) << out();
    EXPECT_EQ(out(), "");
  }
  // A value that cannot be read, in a record with tabs: refused naming the line.
  for (const std::string& bad : {std::string("GM\t3.98x6D14\tEarth"), std::string("gm\t"), std::string("Gm\t\t,")}) {
    SCOPED_TRACE(bad);
    EXPECT_TRUE(values(lines[0] + "\n" + bad + "\n").empty());
    EXPECT_NE(out().find(" *** SR DEFCON: ERROR DECODING DATA ON THE FOLLOWING LINE:\n GM       "), std::string::npos) << out();
    EXPECT_NE(out().find("LINE      : 2\n                FIELD     : VALUE OF GM (THE WORD AFTER THE NAME)"), std::string::npos)
        << out();
  }
  // Missing is missing, zero is zero.
  std::string noAe, zeroAe;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    if (lines[k].compare(0, 2, "AE") == 0) {
      zeroAe += "ae\t0.0\tgiven as zero\n";
      continue;
    }
    noAe += lines[k] + "\n";
    zeroAe += lines[k] + "\n";
  }
  keyword("CONST", file("CONST.DAT", noAe));
  clearOut();
  EXPECT_EQ(1, run([] { DEFCON(); CHKCON({"GM", "AE"}, "TESTPGM"); }));
  EXPECT_NE(out().find(" *** SR CHKCON: CONSTANT AE MISSING IN THE CONSTANTS FILE\n"), std::string::npos) << out();
  keyword("CONST", file("CONST.DAT", zeroAe));
  clearOut();
  EXPECT_EQ(1, run([] { DEFCON(); CHKCON({"GM", "AE"}, "TESTPGM"); }));
  EXPECT_NE(out().find(" *** SR CHKCON: CONSTANT AE IS ZERO ON LINE 7 OF THE CONSTANTS FILE\n"), std::string::npos) << out();
}

// A file cut inside its last record (no line end after it) may have lost digits of its
// last value: it is refused, wherever the cut falls.  Line ends of either kind and
// blank lines at the end are whole files.
TEST_F(Constants, AFileCutInsideItsLastRecordIsRefused) {
  const std::string whole = rec("GM", "3.986004418D14") + rec("AE", "6378137.");
  const struct {
    std::string text;
    bool cut;
  } cases[] = {
      {whole, false},
      {whole + "\n\n", false},
      {rec("GM", "3.986004418D14").substr(0, 26) + "\r\n", false},
      {whole.substr(0, whole.size() - 1), true},
      {rec("GM", "3.986004418D14") + "AE       6378", true},
      {whole + "END OF FILE", true},
  };
  for (const auto& c : cases) {
    keyword("CONST", file("CONST.DAT", c.text));
    clearOut();
    EXPECT_EQ(c.cut ? 1 : 0, run([] { DEFCON(); })) << c.text;
    if (c.cut) {
      EXPECT_NE(std::string::npos, out().find(" *** SR DEFCON: THE CONSTANTS FILE ENDS INSIDE A RECORD")) << out();
      EXPECT_NE(std::string::npos, out().find("KEYWORD   : CONST")) << out();
    } else {
      EXPECT_EQ("", out()) << c.text;
      EXPECT_EQ(3.986004418e14, CONSTS.GM);
    }
    EXPECT_FALSE(unitOpen(UNITNR.LU999));
  }
}
