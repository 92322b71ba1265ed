// Satellite-information file: reader, accessors, their rules and messages.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>
#include <string>
#include <functional>
#include <fstream>

#include "modelsfixture.h"
#include "satinfo.h"
#include "testdata.h"
#include "textutil.h"

using namespace tl;

namespace {
// One window with two date forms: the start in blank-separated fields and the end with dashes and
// colons. They are read as MJD 53005.0 and 53370 + 86399/86400 in ReadsTheWholeFile below.
const char* W_2004 = "2004 01 01 00 00 00  2004-12-31 23:59:59";
// Only a start date is given. The blank end reads as 1.0e20, so the window stays open after MJD
// 53371.0.
const char* W_OPEN_END = "2005-01-01 00:00:00                     ";
// %-40s pads this to 40 blanks. A window left blank reads with start 0.0, and GTATTFLG finds
// satellite 902 at MJD 0.0.
const char* W_OPEN = "";

// Builds one part-1 record in fixed columns: SVN 1-3, block 4-8, ident 12-20, attitude 21-26,
// window 32-71, mass 72-81 and coefficient 1 at 99-109. RealFieldsReadAsWrittenOrRefused
// overwrites these same columns. The constants 0.5, 1.5, 7, 2.5 and 9 fill the extra fields, and
// come back as extra1 to extra5.
std::string sat(int svn, int block, const char* ident, int att, const char* win, double mass, int flag, double c1,
                double c2, double c3) {
  // The widest record built here is 166 characters with its newline, so 256 bytes leave room.
  char l[256];
  std::snprintf(l, sizeof l, "%3d%5d   %-9s%6d     %-40s%10.1f%11.4f%6d%11.4f%11.4f%11.4f%11.4f%6d%11.4f%6d\n", svn,
                block, ident, att, win, mass, 0.5, flag, c1, c2, c3, 1.5, 7, 2.5, 9);
  return l;
}
// Builds one part-2 record: SVN in 1-3, a 20-column sensor name from 7, the window in 32-71 as in
// sat(), then the offset and the two unit vectors.
std::string sensor(int svn, const char* name, const char* win, const double off[3], const double u1[3],
                   const double u2[3]) {
  char l[256];
  std::snprintf(l, sizeof l, "%3d   %-20s     %-40s   %10.4f%10.4f%10.4f   %8.4f%8.4f%8.4f   %8.4f%8.4f%8.4f\n", svn,
                name, win, off[0], off[1], off[2], u1[0], u1[1], u1[2], u2[0], u2[1], u2[2]);
  return l;
}
// The model is written with trailing blanks, and ReadsTheWholeFile expects "ROCK4" without them.
std::string head(const char* model = "ROCK4   ") {
  std::string h;
  for (int i = 1; i <= 8; ++i) h += "FREE TEXT LINE " + std::to_string(i) + "\n";
  return h + "RADIATION PRESSURE MODEL : " + model + "\n\n";
}
// The first record must follow directly after the "***" line. The tabs test finds that line to
// locate the first record of the shipped file.
const std::string PART1 =
    "PART 1: PHYSICAL SATELLITE PARAMETERS\n-------------------------------------\n\n"
    "PRN BLOCK  IDENT  ATT  VALIDITY ...\n"
    "*** ***** ********* ***** ...\n";
const std::string PART2 =
    "PART 2: ON-BOARD SENSORS\n------------------------\n"
    "PRN   SENSOR NAME  ...\n"
    "***   ********************\n";
// Each sensor below pairs two of X, Y and Z, so its two unit vectors are orthonormal.
const double O1[3] = {0.1, -0.2, 1.5}, X[3] = {1, 0, 0}, Y[3] = {0, 1, 0}, Z[3] = {0, 0, 1};

// Two records for SVN 901 with consecutive windows and attitude flags 1 and 2, then one for 902. A
// blank line ends part 1, and another blank line after the last sensor ends part 2. The free text
// before and after the sensor part must be skipped.
std::string fullFile() {
  const double o2[3] = {-0.5, 0.25, 0.0};
  return head() + PART1 + sat(901, 3, "CHAMP", 1, W_2004, 522.5, 1, 12.5, 12.5, -3.0) +
         sat(901, 3, "CHAMP", 2, W_OPEN_END, 510.0, 0, 1.0, 2.0, 3.0) + sat(902, 4, "GRACE-A", 4, W_OPEN, 487.2, 1, 0, 0, 0) +
         "\nfree text between the parts\n" + PART2 + sensor(901, "CHAMP GPS ANTENNA19", W_OPEN, O1, X, Z) +
         sensor(901, "CHAMP SLR", W_2004, O1, Z, X) + sensor(902, "GRACE SLR", W_OPEN, o2, X, Y) + "\n" +
         "trailing text\n";
}
}  // namespace

// Clearing the cache on both sides makes each test's accessors read the file that test writes, not
// a copy left from an earlier test.
class SatInfo : public ModelsFileTest {
 protected:
  void SetUp() override {
    ModelsFileTest::SetUp();
    satInfoCache().reset();
  }
  void TearDown() override {
    satInfoCache().reset();
    ModelsFileTest::TearDown();
  }
};

TEST_F(SatInfo, ReadsTheWholeFile) {
  const std::string path = file("SAT.INF", fullFile());
  // RDSATFIL is given the path itself, so no SATELL keyword is needed here.
  keyword("OTHER", "x");
  t_satfil f;
  ASSERT_EQ(0, run([&] { RDSATFIL(path, f); })) << out();
  EXPECT_EQ("", out());
  EXPECT_EQ("ROCK4", f.rpmodel);
  ASSERT_EQ(3, f.nsatellite);
  ASSERT_EQ(3u, f.satellite.size());
  const t_satellite& s = f.satellite[0];
  EXPECT_EQ(901, s.svnnr);
  EXPECT_EQ(3, s.iblock);
  EXPECT_EQ("CHAMP", s.ident);
  EXPECT_EQ(1, s.attflag);
  // MJD 53005 is 2004-01-01, and the end 23:59:59 is kept as a fraction of a day.
  EXPECT_DOUBLE_EQ(53005.0, s.timint[0]);
  EXPECT_DOUBLE_EQ(53370.0 + (86399.0 / 86400.0), s.timint[1]);
  EXPECT_EQ(522.5, s.mass);
  EXPECT_EQ(0.5, s.extra1);
  EXPECT_EQ(1, s.rprflag);
  // The coefficients are stored in m/s**2. The first is written in units of 1E-8 (12.5 gives
  // 1.25e-7), the second and third in units of 1E-9 (12.5 gives 1.25e-8, -3.0 gives -3.0e-9).
  EXPECT_DOUBLE_EQ(1.25e-7, s.rprcoe[0]);
  EXPECT_DOUBLE_EQ(1.25e-8, s.rprcoe[1]);
  EXPECT_DOUBLE_EQ(-3.0e-9, s.rprcoe[2]);
  EXPECT_EQ(1.5, s.extra2);
  EXPECT_EQ(7, s.extra3);
  EXPECT_EQ(2.5, s.extra4);
  EXPECT_EQ(9, s.extra5);
  EXPECT_DOUBLE_EQ(53371.0, f.satellite[1].timint[0]);
  EXPECT_EQ(1.0e20, f.satellite[1].timint[1]);  // open end
  EXPECT_EQ(0.0, f.satellite[2].timint[0]);     // open start
  ASSERT_EQ(3, f.nsensor);
  EXPECT_EQ("CHAMP GPS ANTENNA19", f.sensor[0].name);
  EXPECT_EQ(901, f.sensor[0].svnnr);
  EXPECT_EQ(-0.2, f.sensor[0].offset[1]);
  EXPECT_EQ(1.0, f.sensor[0].unitvec1[0]);
  EXPECT_EQ(1.0, f.sensor[0].unitvec2[2]);
  EXPECT_DOUBLE_EQ(53005.0, f.sensor[1].timint[0]);
  // The reader closes its unit on success, so a later read can use LU999 again.
  EXPECT_FALSE(unitOpen(UNITNR.LU999));
}

TEST_F(SatInfo, Accessors) {
  // The accessors take the file named by the SATELL keyword.
  keyword("SATELL", file("SAT.INF", fullFile()));
  ASSERT_EQ(0, run([&] {
    int n = 0;
    std::vector<int> svn, block, flag;
    std::vector<double> mass;
    std::vector<std::array<double, 3>> coe;
    std::vector<std::array<double, 2>> win;
    std::string model;
    // A maximum equal to the record count is accepted. A maximum of 2 stops the run in
    // EmptyPartOneAndTooManySatellites.
    GTSATR(3, n, svn, block, mass, coe, flag, win, model);  // maximum equal to the count
    EXPECT_EQ(3, n);
    EXPECT_EQ((std::vector<int>{901, 901, 902}), svn);
    EXPECT_EQ((std::vector<int>{3, 3, 4}), block);
    EXPECT_EQ((std::vector<int>{1, 0, 1}), flag);
    EXPECT_EQ(510.0, mass[1]);
    EXPECT_DOUBLE_EQ(2.0e-9, coe[1][1]);
    EXPECT_EQ(1.0e20, win[1][1]);
    EXPECT_EQ("ROCK4", model);

    int att = -1;
    // Both window bounds count as inside: the exact start and the exact end of the first 901
    // record both give flag 1.
    GTATTFLG(901, 53005.0, att);  // window start inside
    EXPECT_EQ(1, att);
    GTATTFLG(901, 53370.0 + 86399.0 / 86400.0, att);  // window end inside
    EXPECT_EQ(1, att);
    // MJD 60000 lies past the first window and in the open-ended second one, so SVN 901 has flag 2
    // there.
    GTATTFLG(901, 60000.0, att);
    EXPECT_EQ(2, att);
    GTATTFLG(902, 0.0, att);
    EXPECT_EQ(4, att);

    int s = -1;
    GTSENSAT("CHAMP GPS ANTENNA", 53100.0, s);  // first 16 characters of a 19-character name
    EXPECT_EQ(901, s);
    GTSENSAT("CHAMP SLR", 53100.0, s);
    EXPECT_EQ(901, s);
    // A sensor outside its window, or not in the file at all, gives 0 without a message, as the
    // empty output checked after this run shows.
    GTSENSAT("CHAMP SLR", 60000.0, s);  // outside its window
    EXPECT_EQ(0, s);
    GTSENSAT("NO SUCH SENSOR", 53100.0, s);
    EXPECT_EQ(0, s);

    const int svns[2] = {902, 901};
    const std::string names[2] = {"GRACE SLR", "CHAMP SLR"};
    double off[2][3], u1[2][3], u2[2][3];
    // The results follow the order of the request lists, not the file. Entry 0 is GRACE SLR
    // (offset -0.5 and u2 = Y), entry 1 is CHAMP SLR (offset z 1.5 and u1 = Z).
    GTOFFUNI(2, svns, names, 53100.0, off, u1, u2);
    EXPECT_EQ(-0.5, off[0][0]);
    EXPECT_EQ(1.0, u2[0][1]);
    EXPECT_EQ(1.5, off[1][2]);
    EXPECT_EQ(1.0, u1[1][2]);
  })) << out();
  EXPECT_EQ("", out());

  // A stored name longer than 16 characters is not found by GTOFFUNI.
  EXPECT_EQ(1, run([&] {
    const int svns[1] = {901};
    const std::string names[1] = {"CHAMP GPS ANTENN"};
    double off[1][3], u1[1][3], u2[1][3];
    // GTSENSAT found this sensor from a 17-character request, but GTOFFUNI stops on this
    // 16-character one.
    GTOFFUNI(1, svns, names, 53100.0, off, u1, u2);
  }));
  EXPECT_EQ("*** SR GTOFFUNI: sensor offsets and unit vector not found\n"
            "                    SVN number:  901\n"
            "                Onboard sensor: CHAMP GPS ANTENN\n\n",
            out());
  clearOut();
  EXPECT_EQ(1, run([&] {
    int att;
    // MJD 53004.5 is half a day before the first 901 window and before the second, so no flag is
    // found and the run stops.
    GTATTFLG(901, 53004.5, att);
  }));
  EXPECT_EQ("*** SR GTATTFLG: attitude flag not found\n                    LEO number:  901\n\n", out());
}

TEST_F(SatInfo, EachAccessorReadsTheFileOnce) {
  const std::string path = file("SAT.INF", fullFile());
  keyword("SATELL", path);
  int att = 0, s = 0;
  // The first GTATTFLG call reads the file and keeps it for the next calls.
  ASSERT_EQ(0, run([&] { GTATTFLG(902, 1.0, att); }));
  EXPECT_EQ(4, att);
  // The file is replaced with content that cannot be read.
  file("SAT.INF", "replaced\n");  // later calls of GTATTFLG keep their copy
  ASSERT_EQ(0, run([&] { GTATTFLG(901, 60000.0, att); }));
  EXPECT_EQ(2, att);
  // GTSENSAT keeps a copy apart from GTATTFLG's, so its first call reads the replaced file and
  // stops with the reader's message.
  EXPECT_EQ(1, run([&] { GTSENSAT("CHAMP SLR", 53100.0, s); }));  // GTSENSAT reads it anew
  EXPECT_EQ(" *** SR RDSATFIL: Error reading file " + path + "\n", out());
}

TEST_F(SatInfo, EmptyPartOneAndTooManySatellites) {
  // A part 1 that ends at once with its blank line reads without error. Only the lookup then
  // fails.
  keyword("SATELL", file("SAT.INF", head() + PART1 + "\n" + PART2 + "\n"));
  int att = 0;
  EXPECT_EQ(1, run([&] { GTATTFLG(901, 53100.0, att); }));
  EXPECT_EQ("*** SR GTATTFLG: attitude flag not found\n                    LEO number:  901\n\n", out());

  // Without this reset, GTATTFLG's copy of the empty file would be kept.
  satInfoCache().reset();
  const std::string path = file("SAT.INF", fullFile());
  keyword("SATELL", path);
  clearOut();
  EXPECT_EQ(1, run([&] {
    int n;
    std::vector<int> a, b, c;
    std::vector<double> m;
    std::vector<std::array<double, 3>> coe;
    std::vector<std::array<double, 2>> w;
    std::string model;
    GTSATR(2, n, a, b, m, coe, c, w, model);
  }));
  char name[64];
  // %-32s pads the path to at least 32 columns, matching the padded path in the message. A longer
  // path is printed whole.
  std::snprintf(name, sizeof name, "%-32s", path.c_str());
  EXPECT_EQ(std::string("*** SR GTSATR: too many satellites in satellite file\n"
                        "                maximum number of satellites:   2\n"
                        "                satellite file: ") +
                name + "\n\n",
            out());
}

TEST_F(SatInfo, SensorVectorsMustBeOrthonormal) {
  keyword("OTHER", "x");
  // y9996 is perpendicular to X but 4e-4 short of unit length, and is accepted. tilted has unit
  // length to within 2e-7 but a dot product of 6e-4 with X, and is refused.
  const double y9996[3] = {0, 0.9996, 0}, tilted[3] = {0.0006, 1, 0};
  t_satfil f;
  std::string path = file("OK.INF", head() + PART1 + "\n" + PART2 + sensor(5, "S", W_OPEN, O1, X, y9996) + "\n");
  ASSERT_EQ(0, run([&] { RDSATFIL(path, f); })) << out();
  EXPECT_EQ(1, f.nsensor);
  // The vector is stored as written, not normalized.
  EXPECT_EQ(0.9996, f.sensor[0].unitvec2[1]);
  path = file("BAD.INF", head() + PART1 + "\n" + PART2 + sensor(5, "STAR CAMERA 1", W_OPEN, O1, X, tilted) + "\n");
  EXPECT_EQ(1, run([&] { RDSATFIL(path, f); }));
  // The sensor name is printed padded to its 20 columns.
  EXPECT_EQ(" *** SR RDSATFIL: Sensor vectors should be orthonormal\n"
            "                  SVN   :     5\n"
            "                  Sensor: STAR CAMERA 1       \n",
            out());
}

TEST_F(SatInfo, MalformedFilesStopWithTheirMessages) {
  keyword("OTHER", "x");
  const std::string good = fullFile();
  // The cut ends right after the last sensor's newline, so part 2 has no closing blank line.
  std::string noFinalBlank = good.substr(0, good.rfind("\ntrailing text\n"));  // ends after the last sensor
  std::string badNumber = good;
  badNumber.replace(badNumber.find("  522.5"), 7, "  52x.5");
  // A $ in a message stands for the path of that case's file.
  const struct {
    std::string name, content, message;
  } cases[] = {
      {"NOBLANK.INF", noFinalBlank, " *** SR RDSATFIL: Error reading file $\n"},
      {"NOPART2.INF", head() + PART1 + sat(1, 1, "X", 0, W_OPEN, 1, 0, 0, 0, 0) + "\n", " *** SR RDSATFIL: Error reading file $\n"},
      {"NOPRN.INF", head() + "PART 1: PHYSICAL SATELLITE PARAMETERS\n\n", " *** SR RDSATFIL: Error reading file $\n"},
      {"EMPTY.INF", "", " *** SR RDSATFIL: Error reading file $\n"},
      {"MODEL.INF", head().replace(head().find("RADIATION"), 9, "RADIATIOM") + PART1 + "\n" + PART2 + "\n",
       " *** SR RDSATFIL: Error reading RADIATION PRESSURE MODEL\n"},
      {"NUMBER.INF", badNumber, " *** SR RDSATFIL: Error reading file $\n                  Line  :     16\n"},
  };
  for (const auto& c : cases) {
    const std::string path = file(c.name, c.content);
    std::string expect = c.message;
    if (expect.find('$') != std::string::npos) expect.replace(expect.find('$'), 1, path);
    clearOut();
    t_satfil f;
    EXPECT_EQ(1, run([&] { RDSATFIL(path, f); })) << c.name;
    EXPECT_EQ(expect, out()) << c.name;
    // The unit is closed on the failing paths too.
    EXPECT_FALSE(unitOpen(UNITNR.LU999));
  }
  // A window that is not a date: the date reader's message.
  std::string badDate = good;
  // The invalid date is in the first record's window, and is refused by the date reader, not by
  // RDSATFIL's own message.
  badDate.replace(badDate.find("2004 01 01"), 10, "2004 0A 01");
  const std::string path = file("DATE.INF", badDate);
  clearOut();
  t_satfil f;
  EXPECT_EQ(1, run([&] { RDSATFIL(path, f); }));
  EXPECT_NE(std::string::npos, out().find("ST2TIM")) << out();
  // No SATELL keyword.
  clearOut();
  int att;
  // The keyword set at the start of this test is still "OTHER", so GTATTFLG has no SATELL file to
  // read and CKKEYS stops the run.
  EXPECT_EQ(1, run([&] { GTATTFLG(1, 1.0, att); }));
  EXPECT_NE(std::string::npos, out().find(" *** SR CKKEYS: KEYWORD MISSING IN THE INPUT FILE")) << out();
  EXPECT_NE(std::string::npos, out().find("KEYWORD   : SATELL")) << out();
}

// Real fields as typed by hand: a number without a decimal point is the number
// written (the mass "      1080" of F10.1 is 1080.0 kg, not 108.0), a coefficient
// "12" is 12.0; a blank mass, a field with a blank inside and letters are refused
// naming SATELL, the file, the line and the field.
TEST_F(SatInfo, RealFieldsReadAsWrittenOrRefused) {
  const struct {
    // The columns are 1-based, as in the messages: mass 72-81 and coefficient 1 at 99-109, the
    // widths that sat() writes.
    int first, width;   // columns of the field replaced
    const char* text;
    // Rows with a mass are read. The NaN rows must be refused.
    double mass, c1;    // expected (c1 in 1E-8 m/s**2); NaN mass: refused
    const char* field;  // the field named when refused
  } cases[] = {
      {72, 10, "      1080", 1080.0, 12.5, nullptr},
      {72, 10, "    1080.0", 1080.0, 12.5, nullptr},
      {72, 10, "  1.08E+03", 1080.0, 12.5, nullptr},
      {99, 11, "         12", 522.5, 12.0, nullptr},
      {72, 10, "          ", NAN, 0, "MASS, COLUMNS 72-81: BLANK"},
      {72, 10, "   10 80.0", NAN, 0, "MASS, COLUMNS 72-81: NOT ONE NUMBER"},
      {99, 11, "           ", NAN, 0, "RADIATION-PRESSURE COEFFICIENT 1, COLUMNS 99-109: BLANK"},
  };
  for (const auto& c : cases) {
    // Each case starts again from an intact record, so only the field under test differs.
    std::string rec = sat(901, 3, "CHAMP", 1, W_2004, 522.5, 1, 12.5, 12.5, -3.0);
    rec.replace(static_cast<std::size_t>(c.first - 1), static_cast<std::size_t>(c.width), c.text);
    const std::string path = file("SAT.INF", head() + PART1 + rec + "\n" + PART2 + "\n");
    keyword("OTHER", "x");
    t_satfil f;
    clearOut();
    const bool refused = std::isnan(c.mass);
    ASSERT_EQ(refused ? 1 : 0, run([&] { RDSATFIL(path, f); })) << c.text << out();
    if (refused) {
      EXPECT_NE(std::string::npos, out().find("FIELD     : " + std::string(c.field))) << out();
      EXPECT_NE(std::string::npos, out().find("KEYWORD   : SATELL")) << out();
      EXPECT_NE(std::string::npos, out().find("LINE      : 16")) << out();
      continue;
    }
    ASSERT_EQ(1, f.nsatellite);
    EXPECT_DOUBLE_EQ(c.mass, f.satellite[0].mass) << c.text;
    // c1 is given in 1E-8 m/s**2, so the "12" row expects 1.2e-7.
    EXPECT_DOUBLE_EQ(c.c1 * 1.0e-8, f.satellite[0].rprcoe[0]) << c.text;
  }
}

// The shipped satellite-information file written with tabs, as an editor that keeps
// tabs writes it (the blanks before each tab stop of 8 columns replaced by a tab), with
// tabs at the ends of its lines and lines of tabs for its blank lines: read as the file
// itself.  A tab that moves a field out of its columns is refused naming the line.
TEST_F(SatInfo, TabsReadAsTheBlanksAnEditorShows) {
  std::ifstream in(tltest::sourceDir() + "/examples/root/GEN/GNSS2018.SAT");
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  ASSERT_GT(lines.size(), 60u);
  // Rebuilds the whole file by passing every line through one change, so only that change differs
  // from the reference read.
  auto text = [&](const std::function<std::string(const std::string&)>& change) {
    std::string t;
    for (const std::string& l : lines) t += change(l) + "\n";
    return t;
  };
  auto read = [&](const std::string& content, t_satfil& f) {
    const std::string path = file("SAT.INF", content);
    keyword("OTHER", "x");
    clearOut();
    return run([&] { RDSATFIL(path, f); });
  };
  t_satfil ref;
  // The unchanged file is the reference that each tab variant must match field by field.
  ASSERT_EQ(0, read(text([](const std::string& l) { return l; }), ref)) << out();
  ASSERT_GT(ref.nsatellite, 50);
  // Blanks before a tab stop as one tab (a run of two or more, or one blank that ends a
  // stop after a blank), as "unexpand -a" writes them.
  auto unexpand = [](const std::string& l) {
    std::string out;
    // Only full 8-column chunks are changed. A shorter last chunk is copied as it is.
    for (std::size_t at = 0; at < l.size(); at += 8) {
      std::string chunk = l.substr(at, 8);
      // For an all-blank chunk, find_last_not_of gives npos and npos + 1 wraps to 0, so the whole
      // chunk becomes one tab. For "AB      ", keep is 2 and the chunk becomes "AB\t".
      const std::size_t keep = chunk.find_last_not_of(' ') + 1;
      // keep + 2 <= 8 requires at least two trailing blanks. "ABCDEFG " has keep 7 and is kept
      // with its blank.
      if (chunk.size() == 8 && keep + 2 <= 8) chunk = chunk.substr(0, keep) + "\t";
      out += chunk;
    }
    return out;
  };
  const struct {
    const char* what;
    std::function<std::string(const std::string&)> change;
  } variants[] = {
      {"blanks before tab stops as tabs", unexpand},
      {"a tab at the end of every line", [](const std::string& l) { return l + "\t"; }},
      {"blank lines of tabs", [](const std::string& l) { return l.empty() ? std::string("\t\t") : l; }},
  };
  for (const auto& v : variants) {
    SCOPED_TRACE(v.what);
    const std::string t = text(v.change);
    // Guards against a variant that leaves the file without any tab and so tests nothing.
    ASSERT_NE(t.find('\t'), std::string::npos);
    t_satfil f;
    ASSERT_EQ(0, read(t, f)) << out();
    EXPECT_EQ(f.rpmodel, ref.rpmodel);
    ASSERT_EQ(f.nsatellite, ref.nsatellite);
    ASSERT_EQ(f.nsensor, ref.nsensor);
    for (int k = 0; k < f.nsatellite; ++k) {
      const t_satellite &a = f.satellite[k], &b = ref.satellite[k];
      EXPECT_EQ(a.svnnr, b.svnnr);
      EXPECT_EQ(a.iblock, b.iblock);
      EXPECT_EQ(a.ident, b.ident);
      EXPECT_EQ(a.attflag, b.attflag);
      EXPECT_EQ(a.timint[0], b.timint[0]);
      EXPECT_EQ(a.timint[1], b.timint[1]);
      EXPECT_EQ(a.mass, b.mass);
      EXPECT_EQ(a.rprflag, b.rprflag);
      for (int i = 0; i < 3; ++i) EXPECT_EQ(a.rprcoe[i], b.rprcoe[i]);
    }
    for (int k = 0; k < f.nsensor; ++k) {
      EXPECT_EQ(f.sensor[k].name, ref.sensor[k].name);
      for (int i = 0; i < 3; ++i) EXPECT_EQ(f.sensor[k].offset[i], ref.sensor[k].offset[i]);
    }
  }
  // A tab before the first record's number: its fields move by a tab stop, out of their
  // columns.
  std::size_t first = 0;
  while (first < lines.size() && lines[first].compare(0, 3, "***") != 0) ++first;
  // first is the 0-based index of the first "***" line. The record after it, at index first + 1,
  // is file line first + 2.
  ASSERT_LT(first + 1, lines.size());
  std::vector<std::string> moved = lines;
  moved[first + 1] = "\t" + moved[first + 1];
  std::string t;
  for (const std::string& l : moved) t += l + "\n";
  t_satfil f;
  EXPECT_EQ(1, read(t, f));
  EXPECT_NE(out().find(" *** SR RDSATFIL: Error reading file "), std::string::npos) << out();
  EXPECT_NE(out().find("Line  : " + tl::formatI(static_cast<long long>(first + 2), 6)), std::string::npos) << out();
}
