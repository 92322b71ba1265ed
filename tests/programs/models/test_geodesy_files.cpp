// Datum and eccentricity files: every reading rule and message.
#include <gtest/gtest.h>

#include <cstdio>

#include "geodesy.h"
#include "modelsfixture.h"

using namespace tl;

using DatumFile = ModelsFileTest;
using EccentFile = ModelsFileTest;

namespace {
// One datum block in the file's layout, with labels in the skipped columns.
std::string block(const char* name, double a, double rf, double scaleM1, const double shift[3], const double rot[3],
                  bool separator = true) {
  char l1[128], l2[128], l3[128], num[32];
  std::snprintf(l1, sizeof l1, "%-16s A   = %12.3f DX  = %12.4f RX  = %10.4f\n", name, a, shift[0], rot[0]);
  std::snprintf(l2, sizeof l2, "%16s 1/F = %12.7f DY  = %12.4f RY  = %10.4f\n", "", rf, shift[1], rot[1]);
  // The scale minus one is printed in E format and its exponent letter is then turned into 'D',
  // the Fortran double-precision form; for example 1.25e-6 becomes "  1.2500D-06".
  std::snprintf(num, sizeof num, "%12.4E", scaleM1);
  std::string d = num;
  d[d.find('E')] = 'D';
  std::snprintf(l3, sizeof l3, "%16s SC-1= %s DZ  = %12.4f RZ  = %10.4f\n", "", d.c_str(), shift[2], rot[2]);
  // The separator line is optional, so a test can end the file on a block that has none.
  return std::string(l1) + l2 + l3 + (separator ? "--------------------------------------------------------\n" : "");
}
const std::string HEADER = "GEODETIC DATUMS\n\nNAME                   PARAMETERS\n========\n";
const double Z3[3] = {0, 0, 0};
const double ED_SHIFT[3] = {-87.0, -98.0, -121.0}, ED_ROT[3] = {0.0, 0.0, 0.0};
// The shifts are exact binary values with at most four decimals, so they survive the F12.4 layout
// unchanged and can be compared with EXPECT_EQ; the rotations are written in arc seconds.
const double XX_SHIFT[3] = {1.5, -2.25, 3.125}, XX_ROT[3] = {0.75, -1.5, 2.0};
}  // namespace

TEST_F(DatumFile, FindsTheDatumAndConvertsItsParameters) {
  keyword("DATUM", file("DATUM.", HEADER + block("WGS - 84", 6378137.0, 298.257223563, 0.0, Z3, Z3) +
                                      block("ED50", 6378388.0, 297.0, 0.0, ED_SHIFT, ED_ROT) +
                                      block("TEST DATUM", 6378000.0, 300.0, 1.25e-6, XX_SHIFT, XX_ROT, false)));
  double a, b, shift[3], rot[3], scale;
  ASSERT_EQ(0, run([&] { GETDAT("WGS - 84", a, b, shift, rot, scale); }));
  EXPECT_EQ(6378137.0, a);
  // The file holds 1/F to seven decimals (298.2572236), so b is derived from that rounded value,
  // not from 298.257223563.
  EXPECT_DOUBLE_EQ(6378137.0 * (1 - 1 / 298.2572236), b);  // F12.7 as written
  // A written scale-minus-one of zero must come back as a scale of exactly 1.0.
  EXPECT_EQ(1.0, scale);
  ASSERT_EQ(0, run([&] { GETDAT("ED50", a, b, shift, rot, scale); }));
  EXPECT_EQ(6378388.0, a);
  EXPECT_DOUBLE_EQ(6378388.0 * (1 - 1 / 297.0), b);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(ED_SHIFT[k], shift[k]);
  // The last block needs no separator line.
  ASSERT_EQ(0, run([&] { GETDAT("TEST DATUM", a, b, shift, rot, scale); }));
  EXPECT_DOUBLE_EQ(1.0 + 1.25e-6, scale);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(XX_SHIFT[k], shift[k]);
    // Rotations are read in arc seconds and returned in radians, divided by 206264.806.
    EXPECT_DOUBLE_EQ(XX_ROT[k] / 206264.806, rot[k]);
  }
  EXPECT_EQ("", out());
  // After a successful read, the unit LU999 must be closed again.
  EXPECT_FALSE(unitOpen(UNITNR.LU999));
}

TEST_F(DatumFile, NamesCompareOverSixteenCharactersWithCaseAndBlanks) {
  const std::string path = file("DATUM.", HEADER + block("ED50", 6378388.0, 297.0, 0.0, ED_SHIFT, ED_ROT));
  keyword("DATUM", path);
  // Each name differs from the file's "ED50" only by case, a leading blank or its length, and
  // every one must fail: names match exactly over the 16-character field.
  for (const char* name : {"ed50", " ED50", "ED5", "ED50X"}) {
    clearOut();
    double a, b, shift[3], rot[3], scale;
    EXPECT_EQ(1, run([&] { GETDAT(name, a, b, shift, rot, scale); }));
    // The datum, then the file searched and its keyword.
    char expect[200];
    // %-16s pads the requested name to the field width used in the message.
    std::snprintf(expect, sizeof expect,
                  "\n *** SR GETDAT: LOCAL GEODETIC DATUM NOT FOUND\n                DATUM: %-16s\n", name);
    EXPECT_EQ(expect + ("                KEYWORD   : DATUM\n                FILE NAME : " + path + "\n\n"), out());
  }
}

TEST_F(DatumFile, MalformedFileStopsWithAMessage) {
  std::string bad = block("ED50", 6378388.0, 297.0, 0.0, ED_SHIFT, ED_ROT);
  bad.replace(bad.find("6378388.000"), 11, "6378388.0X0");
  const std::string path = file("DATUM.", HEADER + bad);
  keyword("DATUM", path);
  double a, b, shift[3], rot[3], scale;
  EXPECT_EQ(1, run([&] { GETDAT("ED50", a, b, shift, rot, scale); }));
  EXPECT_EQ("\n *** SR GETDAT: ERROR READING THE DATUM FILE\n                KEYWORD   : DATUM\n"
            "                FILE NAME : " + path + "\n                LINE      : 5\n\n",
            out());
  // Only the header: the datum is not found.
  keyword("DATUM", file("DATUM2", HEADER));
  clearOut();
  EXPECT_EQ(1, run([&] { GETDAT("ED50", a, b, shift, rot, scale); }));
  EXPECT_NE(std::string::npos, out().find("LOCAL GEODETIC DATUM NOT FOUND"));
  // No DATUM keyword.
  keyword("OTHER", "x");
  clearOut();
  EXPECT_EQ(1, run([&] { GETDAT("ED50", a, b, shift, rot, scale); }));
  EXPECT_NE(std::string::npos, out().find(" *** SR CKKEYS: KEYWORD MISSING IN THE INPUT FILE")) << out();
  EXPECT_NE(std::string::npos, out().find("KEYWORD   : DATUM")) << out();
}

namespace {
std::string eccHeader(const std::string& datum, char kind) {
  char l3[128];
  std::snprintf(l3, sizeof l3, "LOCAL GEODETIC DATUM: %-16s  OFFSETS:  %c\n", datum.c_str(), kind);
  // The reader keeps only the first 80 characters of the title, so the "(cut here)" marker after
  // the padding must not reach ecc.title.
  return "ECCENTRICITIES OF THE TEST NETWORK                                                   (cut here)\n"
         "------------------------------------------------------------------\n" +
         std::string(l3) + "\nNUM  STATION NAME      CENTER NAME             N/X        E/Y        U/Z\n"
                           "---  ----------------  ----------------  ---------- ---------- ----------\n";
}
std::string eccRecord(int num, const char* point, const char* centre, double a, double b, double c) {
  char l[128];
  // Fixed columns: number in three places, two 16-character names, then three values in F11.4.
  std::snprintf(l, sizeof l, "%3d  %-16s  %-16s%11.4f%11.4f%11.4f\n", num, point, centre, a, b, c);
  return l;
}
}  // namespace

TEST_F(EccentFile, ReadsHeaderAndRecordsUpToTheFirstBlankLine) {
  keyword("OTHER", "x");
  const std::string path =
      file("ECC.ECC", eccHeader("WGS - 84", 'g') + eccRecord(1, "ZIMM 14001S004", "ZIMMERWALD", 1.25, -2.5, 0.125) +
                          eccRecord(12, "WETT ECC", "WETTZELL", 0, 0, 1.6) + "\n" +
                          eccRecord(3, "NOT READ", "ZIMMERWALD", 9, 9, 9));
  std::string name = path;
  t_eccent ecc;
  ASSERT_EQ(0, run([&] { READECC(name, ecc); }));
  EXPECT_EQ("", out());
  EXPECT_EQ("ECCENTRICITIES OF THE TEST NETWORK", ecc.title);  // the first 80 characters
  EXPECT_EQ("WGS - 84", ecc.datumName);
  // The kind letter 'g' here and 'G' in the loop give 2; blank, 'N' and 'x' all give 1.
  EXPECT_EQ(2, ecc.offsetKind);
  ASSERT_EQ(2, ecc.count);
  ASSERT_EQ(2u, ecc.ecc.size());
  EXPECT_EQ(1, ecc.ecc[0].stationNumber);
  EXPECT_EQ("ZIMM 14001S004", ecc.ecc[0].pointName);
  EXPECT_EQ("ZIMMERWALD", ecc.ecc[0].centreName);
  EXPECT_EQ(1.25, ecc.ecc[0].offsets[0]);
  EXPECT_EQ(-2.5, ecc.ecc[0].offsets[1]);
  EXPECT_EQ(0.125, ecc.ecc[0].offsets[2]);
  EXPECT_EQ(12, ecc.ecc[1].stationNumber);
  EXPECT_EQ(1.6, ecc.ecc[1].offsets[2]);
  EXPECT_FALSE(unitOpen(UNITNR.LU999));

  for (char kind : {'G', ' ', 'N', 'x'}) {
    file("ECC.ECC", eccHeader("ED50", kind) + eccRecord(1, "A", "B", 0, 0, 0));
    ASSERT_EQ(0, run([&] { READECC(name, ecc); }));
    EXPECT_EQ(kind == 'G' ? 2 : 1, ecc.offsetKind) << kind;
    EXPECT_EQ("ED50", ecc.datumName);
  }
}

// A blank name with no ECCENT keyword is not an error: the set comes back empty, the stale count
// of 5 is reset to 0, and the name stays blank.
TEST_F(EccentFile, BlankNameUsesTheOptionalKeyword) {
  keyword("OTHER", "x");
  std::string name;
  t_eccent ecc;
  ecc.count = 5;
  ASSERT_EQ(0, run([&] { READECC(name, ecc); }));
  EXPECT_EQ("", out());
  EXPECT_EQ(0, ecc.count);
  EXPECT_TRUE(ecc.ecc.empty());
  EXPECT_EQ("", name);

  const std::string path = file("ECC.ECC", eccHeader("ED50", ' ') + eccRecord(7, "A", "B", 1, 2, 3));
  // Once the ECCENT keyword exists, a blank name is filled from it.
  keyword("ECCENT", path);
  ASSERT_EQ(0, run([&] { READECC(name, ecc); }));
  EXPECT_EQ(path, name);
  EXPECT_EQ(1, ecc.count);
  // An empty record block.
  file("ECC.ECC", eccHeader("ED50", ' ') + "\n");
  ASSERT_EQ(0, run([&] { READECC(name, ecc); }));
  EXPECT_EQ(0, ecc.count);
}

TEST_F(EccentFile, Errors) {
  keyword("OTHER", "x");
  // b17 is the 17-blank indentation of each continuation line in the messages.
  const std::string b17(17, ' ');
  // The file ends right after the datum line, so reading the rest of the header fails.
  std::string name = file("SHORT.ECC", "TITLE\n\nLOCAL GEODETIC DATUM: ED50\n");
  t_eccent ecc;
  EXPECT_EQ(1, run([&] { READECC(name, ecc); }));
  EXPECT_EQ("\n *** SR READECC: Error reading header of the eccentricity file\n" + b17 + "File name:  " + name +
                "\n\n",
            out());

  std::string bad = eccRecord(2, "C", "D", 1, 2, 3);
  // The letter O in place of a zero makes the second record unreadable; the reported line number 2
  // counts records, not file lines.
  bad.replace(bad.find("2.0000"), 6, "2.0O00");
  name = file("BAD.ECC", eccHeader("ED50", ' ') + eccRecord(1, "A", "B", 1, 2, 3) + bad);
  clearOut();
  EXPECT_EQ(1, run([&] { READECC(name, ecc); }));
  EXPECT_EQ("\n *** SR READECC: Error reading records of the eccentricity file\n" + b17 + "File name:  " + name + "\n" +
                b17 + "Line number:      2\n\n",
            out());

  // A record whose point and centre names are the same is rejected.
  name = file("SAME.ECC", eccHeader("ED50", ' ') + eccRecord(1, "A", "B", 1, 2, 3) +
                              eccRecord(2, "PILLAR 1", "PILLAR 1", 1, 2, 3));
  clearOut();
  EXPECT_EQ(1, run([&] { READECC(name, ecc); }));
  EXPECT_EQ("\n *** SR READECC: Eccenter and center may not have the same name\n" + b17 + "Station name: PILLAR 1\n" +
                b17 + "File name:    " + name + "\n\n",
            out());

  // A path that does not exist makes the open fail, and the OPNERR message names readecc as the
  // caller.
  name = (dir / "MISSING.ECC").string();
  clearOut();
  EXPECT_EQ(1, run([&] { READECC(name, ecc); }));
  EXPECT_NE(std::string::npos, out().find(" *** SR OPNERR: OPEN FAILED"));
  EXPECT_NE(std::string::npos, out().find("PGM./SUBR.:    readecc"));
}
