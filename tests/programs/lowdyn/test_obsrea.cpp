// Angle observations and a-priori elements: layouts, unpacking, station
// positions with eccentricities, listing and propagation.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "constants.h"
#include "quoted.h"
#include "elements.h"
#include "lowdynfixture.h"
#include "obsrea.h"
#include "pole.h"
#include "precnut.h"

using namespace tl;

TEST(UnpackAngle, TruncationTowardsZero) {
  EXPECT_NEAR(187.5625, unpackAngle(12.3015) * 15.0, 1e-9);
  EXPECT_NEAR(-(5 + 30 / 60.0 + 45 / 3600.0), unpackAngle(-5.3045), 1e-9);
  EXPECT_NEAR(0.5 + 1.5 / 3600.0, unpackAngle(0.30015), 1e-9);
  EXPECT_EQ(0.0, unpackAngle(0.0));
}

namespace {
const char* DATUM =
    "GEODETIC DATUMS\n\nNAME                   PARAMETERS\n========\n"
    "WGS - 84         A   =  6378137.000 DX  =       0.0000 RX  =     0.0000\n"
    "                 1/F =  298.2572236 DY  =       0.0000 RY  =     0.0000\n"
    "                 SC-1=   0.0000D+00 DZ  =       0.0000 RZ  =     0.0000\n";

std::string coordFile() {
  char l[160];
  std::string s = "COORDINATES\n-----\nLOCAL GEODETIC DATUM: WGS - 84            \n\nNUM  STATION\n\n";
  std::snprintf(l, sizeof l, "%3d  %-16s%15.4f%15.4f%15.4f\n", 1, "ZIMMERWALD", 4331297.048, 567555.64, 4633133.728);
  return s + l;
}
std::string eccFile() {
  char l[160];
  std::string s = "ECC\n---\nLOCAL GEODETIC DATUM: WGS - 84          OFFSETS:  G\n\nNUM\n---\n";
  std::snprintf(l, sizeof l, "%3d  %-16s  %-16s%11.4f%11.4f%11.4f\n", 9, "ZIMM TELESCOPE", "ZIMMERWALD", 10.0, -20.0,
                30.0);
  return s + l;
}
std::string obsRecord(const char* station, const char* object, double mjd, double ra, double de) {
  char l[200];
  std::snprintf(l, sizeof l, " %-16s %-35s%17.9f%13.9f%13.8f\n", station, object, mjd, ra, de);
  return l;
}
std::string poleFile() {
  std::string s = "TEST POLE FILE\n----\nCELESTIAL POLE OFFSETS:NO        " + std::string(36, ' ') +
                  "NO        \n    DATE   TIME   X-POLE   Y-POLE   UT1-UTC  GPS-UTC\nunits\n----\n";
  for (int d = 1; d <= 5; ++d) {
    char b[128];
    std::snprintf(b, sizeof b, "%4d %2d %2d %2d %2d %8.5f %8.5f %9.6f  %2d. %-3s %8.5f%8.5f%9.6f\n", 2020, 3, d, 0, 0,
                  0.1, 0.3, -0.2, 18, "C04", 0.0001, 0.0001, 0.00001);
    s += b;
  }
  return s;
}
}  // namespace

class Obsrea : public LowdynFileTest {
 protected:
  std::string pole;
  void SetUp() override {
    LowdynFileTest::SetUp();
    CONSTS.reset();
    CONSTS.PI = 4 * std::atan(1.0);
    CONSTS.GM = 3.986004418e14;
    CONSTS.DATE = "14-DEC-26";
    CONSTS.TIME = "18:00";
    precnutState().reset();
    poleState().reset();
    pole = "/tmp/tlpole_o" + std::to_string(getpid()) + ".dat";
    std::ofstream(pole) << poleFile();
  }
  void TearDown() override {
    std::filesystem::remove(pole);
    CONSTS.reset();
    precnutState().reset();
    poleState().reset();
    LowdynFileTest::TearDown();
  }
  void inputs(const std::string& obs) {
    keys["DATUM"] = {file("DATUM.", DATUM)};
    keys["COORD"] = {file("STA.CRD", coordFile())};
    keys["ECCENT"] = {file("STA.ECC", eccFile())};
    keys["POLE"] = {pole};
    keys["OBSFIL"] = {file("OBS.DAT", obs)};
    char l[100];
    std::string ele = "A PRIORI ELEMENTS\n\n\n";
    std::snprintf(l, sizeof l, "%-23s%20.9f\n", "REFERENCE EPOCH (MJD):", 58910.0);
    ele += std::string(l) + "\n\n";
    const double v[6] = {26560000.0, 0.01, 55.0, 120.0, 30.0, 600.0};
    for (double x : v) {
      std::snprintf(l, sizeof l, "%-7s%20.6f\n", "VALUE", x);
      ele += l;
    }
    keys["ELEAPR"] = {file("ELE.APR", ele)};
    writeInput();
  }
};

TEST_F(Obsrea, OneObservationAtAnEccentricStation) {
  // A direction 79 degrees above the horizon of Zimmerwald (local sidereal time 23.2 h).
  inputs(obsRecord("ZIMM TELESCOPE", "GPS BIIR-2  (PRN 13)", 58910.5, 23.1015, 35.3045));
  AngleData d;
  ASSERT_EQ(0, run([&] { OBSREA(OBSREA_MAXEPO, d); })) << out();
  ASSERT_EQ(1u, d.obs.epoch.size());
  EXPECT_EQ(58910.5, d.obs.epoch[0]);
  EXPECT_NEAR(347.5625 / 180 * M_PI, d.obs.radec[0][0], 1e-12);
  EXPECT_NEAR((35 + 30 / 60.0 + 45 / 3600.0) / 180 * M_PI, d.obs.radec[0][1], 1e-12);
  EXPECT_NEAR(std::cos(d.obs.radec[0][0]) * std::cos(d.obs.radec[0][1]), d.obs.unit[0][0], 1e-15);
  EXPECT_EQ(9, d.obs.stationNumber[0]);
  EXPECT_EQ((std::array<double, 3>{d.obs.radec[0][0], d.obs.radec[0][1], 0.0}), d.values[0]);
  EXPECT_EQ(3, d.kind[0]);
  // The station (centre plus eccentricity) rotated into the inertial frame keeps
  // its distance and, near the pole axis, its z coordinate.
  const double x = 4331297.048 + 10, y = 567555.64 - 20, z = 4633133.728 + 30;
  const auto& s = d.obs.station[0];
  EXPECT_NEAR(std::sqrt(x * x + y * y + z * z), std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]), 1e-3);
  EXPECT_NEAR(z, s[2], 20000.0);
  // The listing: header once, naming the object whole (its rows hold 8 characters of
  // it), one line.
  const std::string listing =
      "\n\n ORBIT DETERMINATION FOR OBJECT GPS BIIR-2  (PRN 13)\n\n DATE: 14-DEC-26 TIME: 18:00\n " + std::string(76, '-') +
      "\n\n  OBSERVATIONS\n  ------------\n\n"
      "    NR STATION OBJECT     YYYY MM DD  HH MM SS.SSS      RA(H)        DE(DEG) \n\n"
      "     1     9   GPS BIIR   2020  3  2  12  0  0.000    23.170833     35.51250\n";
  EXPECT_NE(std::string::npos, out().find(listing)) << out();
  // A-priori elements printed as read, then propagated to the first observation.
  EXPECT_NE(std::string::npos, out().find("\n\n\n A Priori Elements\n -----------------\n\n"
                                          " Reference Epoch (MJD)=    58910.000000000\n"
                                          " A    =     26560000.000000 (M)\n"
                                          " E    =        0.0100000000 ---\n"
                                          " I    =          55.0000000 (DEG)\n"
                                          " NODE =         120.0000000 (DEG)\n"
                                          " PER  =          30.0000000 (DEG)\n"
                                          " TPER =         600.0000000 (SEC)\n\n"))
      << out();
  EXPECT_EQ(58910.5, d.refEpoch);
  double r0[3], v0[3];
  ELEXYZ(CONSTS.GM, 26560000.0, 0.01, 55.0 / 180 * M_PI, 120.0 / 180 * M_PI, 30.0 / 180 * M_PI, 600.0, 43200.0, r0, v0);
  for (int j = 0; j < 3; ++j) {
    EXPECT_NEAR(r0[j], d.state[j], 1e-6);
    EXPECT_NEAR(v0[j], d.state[3 + j], 1e-9);
  }
  EXPECT_NEAR(26560000.0, d.ele[0], 1e-3);
  EXPECT_NEAR(55.0 / 180 * M_PI, d.ele[2], 1e-12);
  EXPECT_NEAR(600.0 - 43200.0, std::remainder(d.ele[5] - (600.0 - 43200.0),
                                              2 * M_PI * std::sqrt(std::pow(26560000.0, 3) / CONSTS.GM)) +
                                   (600.0 - 43200.0),
              1e-3);
}

// The listing's epoch to its millisecond, carried into the minute, hour, day and
// month (never second 60), and observation numbers beyond 9999 in their field.
TEST_F(Obsrea, ListedEpochsCarryAndNumbersFit) {
  const double ms = 1.0 / 86400000.0;
  const struct {
    double mjd;
    const char* listed;  // date and time as listed
  } cases[] = {{58910.5 + 59999.6 * ms, "2020  3  2  12  1  0.000"},
               {58910.5 + 59999.4 * ms, "2020  3  2  12  0 59.999"},
               {58910.5 + 3599999.7 * ms, "2020  3  2  13  0  0.000"},
               {58909.0 - 0.3 * ms, "2020  3  1   0  0  0.000"},
               {58908.0 + 86399999.4 * ms, "2020  2 29  23 59 59.999"}};
  // A declination of 60 degrees stays above Zimmerwald's horizon at every hour.
  std::string records;
  for (const auto& c : cases) records += obsRecord("ZIMM TELESCOPE", "GPS BIIR-2  (PRN 13)", c.mjd, 23.1015, 60.0);
  // Further records up to number 10001.
  for (int k = static_cast<int>(std::size(cases)); k < 10001; ++k)
    records += obsRecord("ZIMM TELESCOPE", "GPS BIIR-2  (PRN 13)", 58910.5 + k * 1.0e-4, 23.1015, 60.0);
  inputs(records);
  AngleObservations obs;
  int irc = -1;
  ASSERT_EQ(0, run([&] { BNGOBS(2, obs, irc); })) << out().substr(0, 2000);
  const std::string text = out();
  EXPECT_EQ(std::string::npos, text.find(" 60.000 "));  // seconds 60, not the declination
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    SCOPED_TRACE(cases[k].listed);
    // The listing numbers the observations in epoch order, so only the row's text is fixed.
    EXPECT_NE(std::string::npos, text.find(tltest::quote("     9   GPS BIIR   %s", cases[k].listed)))
        << text.substr(0, 2000);
  }
  EXPECT_NE(std::string::npos, text.find("\n 10001     9   GPS BIIR ")) << text.substr(text.size() - 500);
  EXPECT_EQ(std::string::npos, text.find("****"));
}

TEST_F(Obsrea, EmptyFileAndErrors) {
  inputs("");
  AngleObservations obs;
  int irc = -1;
  ASSERT_EQ(0, run([&] { BNGOBS(2, obs, irc); })) << out();
  EXPECT_EQ(0, irc);
  EXPECT_TRUE(obs.epoch.empty());
  EXPECT_EQ("", out());

  inputs(obsRecord("NOWHERE", "X", 58910.5, 1.0, 2.0));
  EXPECT_EQ(1, run([&] { BNGOBS(2, obs, irc); }));
  EXPECT_NE(std::string::npos, out().find(" *** SR GETSTA: COORDINATES NOT FOUND\n                STATION: NOWHERE"));

  clearOut();
  inputs(" ZIMMERWALD       X                                  58910.5000000X0\n");
  EXPECT_EQ(1, run([&] { BNGOBS(2, obs, irc); }));
  EXPECT_NE(std::string::npos, out().find(" *** SR BNGOBS: RECORD SHORTER THAN ITS LAYOUT (68 OF 96 COLUMNS)"))
      << out();

  // Epochs the calendar cannot convert (once an integer overflow in the year).
  for (const char* epoch : {"    51500000000.0", "          -3.1E+7", "              NAN", "         1.0E+300"}) {
    clearOut();
    inputs(" ZIMMERWALD       X                                  " + std::string(epoch) + " 12.301500000  -5.30450000\n");
    EXPECT_EQ(1, run([&] { BNGOBS(2, obs, irc); })) << epoch;
    EXPECT_NE(std::string::npos, out().find("\n                KEYWORD   : OBSFIL\n                FILE NAME : "))
        << epoch << out();
    EXPECT_NE(std::string::npos, out().find(" *** SR BNGOBS: ")) << epoch << out();
  }

  // Angles that are not numbers or outside their range (hours below 24, declination
  // up to 90 degrees).
  const char* const angles[][2] = {
      {"NAN", "-5.30450000"}, {"1.0E+300", "-5.30450000"}, {"24.0", "-5.30450000"}, {"12.3015", "90.1"},
      {"12.3015", "-1.0E+300"}};
  for (const auto& a : angles) {
    clearOut();
    char l[200];
    std::snprintf(l, sizeof l, " %-16s %-35s%17.9f%13s%13s\n", "ZIMMERWALD", "X", 58910.5, a[0], a[1]);
    inputs(l);
    EXPECT_EQ(1, run([&] { BNGOBS(2, obs, irc); })) << l;
    EXPECT_NE(std::string::npos, out().find("\n                KEYWORD   : OBSFIL\n                FILE NAME : "))
        << l << out();
    EXPECT_NE(std::string::npos, out().find(" *** SR BNGOBS: ")) << l << out();
  }

  // A direction turned round (79 degrees below the horizon of Zimmerwald) after a
  // visible one: the second record is named.
  clearOut();
  inputs(obsRecord("ZIMMERWALD", "X", 58910.5, 23.1015, 35.3045) + obsRecord("ZIMMERWALD", "X", 58910.5, 11.1015, -35.3045));
  EXPECT_EQ(1, run([&] { BNGOBS(2, obs, irc); }));
  EXPECT_NE(std::string::npos,
            out().find(" *** SR BNGOBS: OBSERVED DIRECTION BELOW THE OBSERVER'S HORIZON (KEYWORD OBSFIL)\n"
                       "                KEYWORD   : OBSFIL\n"
                       "                FILE NAME : " + keys["OBSFIL"][0] + "\n"
                       "                LINE      : 2\n"
                       "                FIELD     : ELEVATION -78.93 DEG, BELOW -5.0 DEG, STATION ZIMMERWALD\n"
                       "                LINE TEXT : "))
      << out();

  clearOut();
  keys["OBSFIL"] = {(dir / "ABSENT.OBS").string()};
  writeInput();
  EXPECT_EQ(1, run([&] { BNGOBS(1, obs, irc); }));
  EXPECT_NE(std::string::npos, out().find(" *** SR OPNERR: OPEN FAILED"));
  EXPECT_FALSE(std::filesystem::exists(dir / "ABSENT.OBS"));
}

// Records damaged as files are: each is read whole or refused naming OBSFIL, the file,
// the line and the line's text, before any observation is used.
TEST_F(Obsrea, DamagedRecords) {
  const std::string a = obsRecord("ZIMMERWALD", "X", 58910.5, 23.1015, 35.3045);
  const std::string b = obsRecord("ZIMMERWALD", "X", 58910.501, 23.1115, 35.3145);
  std::string noEnd = b.substr(0, b.size() - 1);  // the last record without its line end
  struct Case {
    const char* name;
    std::string text;
    const char* headline;  // nullptr: read, two observations
    long line;
  };
  const Case cases[] = {
      {"record cut after its right ascension", a + b.substr(0, 83) + "\n", "RECORD SHORTER THAN ITS LAYOUT (83 OF 96", 2},
      {"last record cut without its line end", a + b.substr(0, 90), "THE FILE ENDS INSIDE A RECORD (90 OF 96", 2},
      // Comment lines ('#', '!', '*' in column 1, which the layout passes over) are no
      // observations, also a whole record commented out.
      {"comment line", "* ZIMMERWALD observations\n" + a + b, nullptr, 0},
      {"record commented out with #", a + "#" + b.substr(1) + b, nullptr, 0},
      {"record commented out with !", "!" + a.substr(1) + a + b, nullptr, 0},
      {"record commented out with *", a + "*" + a.substr(1) + b, nullptr, 0},
      {"other character in column 1", a + "X" + b.substr(1), "CHARACTER IN A COLUMN THE LAYOUT DOES NOT READ", 2},
      {"character in column 18", a + b.substr(0, 17) + "-" + b.substr(18), "CHARACTER IN A COLUMN THE LAYOUT", 2},
      {"declination running past column 96", a + b.substr(0, 96) + "5\n", "VALUE RUNNING PAST THE LAST COLUMN", 2},
      // Packed angles: minutes and seconds below 60, declination up to 90 degrees,
      // right ascension from 0 to below 24 hours.
      {"right ascension minutes 65", a + obsRecord("ZIMMERWALD", "X", 58910.501, 1.6515, 35.3145),
       "ANGLE OUT OF RANGE", 2},
      {"right ascension seconds 60", a + obsRecord("ZIMMERWALD", "X", 58910.501, 23.1160, 35.3145),
       "ANGLE OUT OF RANGE", 2},
      {"declination minutes 60", a + obsRecord("ZIMMERWALD", "X", 58910.501, 23.1115, -35.6045),
       "ANGLE OUT OF RANGE", 2},
      {"declination 90 30", a + obsRecord("ZIMMERWALD", "X", 58910.501, 23.1115, 90.3000), "ANGLE OUT OF RANGE", 2},
      {"negative right ascension", a + obsRecord("ZIMMERWALD", "X", 58910.501, -1.1115, 35.3145),
       "ANGLE OUT OF RANGE", 2},
      {"blank epoch", a + b.substr(0, 53) + std::string(17, ' ') + b.substr(70), "BLANK FIELD", 2},
      {"epoch with a blank inside", a + b.substr(0, 53) + "    58910 .501000" + b.substr(70),
       "FIELD THAT HOLDS NO NUMBER", 2},
      {"record without a station", a + " " + std::string(16, ' ') + b.substr(17), "RECORD WITHOUT A STATION NAME", 2},
      {"last record whole without its line end", a + noEnd, nullptr, 0},
      {"blank last line", a + b + "   \n", nullptr, 0},
      {"blank line between, CRLF", a + "\r\n" + b.substr(0, b.size() - 1) + "\r\n", nullptr, 0},
      // Tabs at the end of a record, or a line of tabs, are trailing blanks.
      {"trailing tab", a + b.substr(0, 96) + "\t\n", nullptr, 0},
      {"trailing blanks and tabs, CRLF", a.substr(0, 96) + " \t \r\n" + b.substr(0, 96) + "\t\t\r\n", nullptr, 0},
      {"line of tabs", a + "\t\t\n" + b, nullptr, 0},
      {"a tab inside the declination", a + b.substr(0, 90) + "\t" + b.substr(91), "FIELD THAT HOLDS NO NUMBER", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clearOut();
    inputs(c.text);
    AngleObservations obs;
    int irc = 0;
    const int rc = run([&] { BNGOBS(2, obs, irc); });
    if (!c.headline) {
      ASSERT_EQ(0, rc) << out();
      ASSERT_EQ(2u, obs.epoch.size());
      EXPECT_NEAR(58910.501, obs.epoch[1], 1e-9);
      EXPECT_NEAR((35 + 31 / 60.0 + 45 / 3600.0) / 180 * M_PI, obs.radec[1][1], 1e-12);
      continue;
    }
    EXPECT_EQ(1, rc);
    EXPECT_NE(std::string::npos, out().find(std::string(" *** SR BNGOBS: ") + c.headline)) << out();
    EXPECT_NE(std::string::npos, out().find("                KEYWORD   : OBSFIL\n"
                                            "                FILE NAME : " + keys["OBSFIL"][0] + "\n"
                                            "                LINE      : " + std::to_string(c.line) + "\n"))
        << out();
    EXPECT_NE(std::string::npos, out().find("                LINE TEXT : ")) << out();
    EXPECT_EQ(std::string::npos, out().find("  OBSERVATIONS")) << "nothing listed before the refusal";
  }
}

// Numbers typed without a decimal point are the numbers written (no implied
// decimals): an epoch of whole days, a right ascension of whole hours.
TEST_F(Obsrea, NumbersWithoutADecimalPointAsWritten) {
  char l[200];
  std::snprintf(l, sizeof l, " %-16s %-35s%17s%13s%13s\n", "ZIMMERWALD", "X", "58911", "11", "35.3045");
  inputs(l);
  AngleObservations obs;
  int irc = 0;
  ASSERT_EQ(0, run([&] { BNGOBS(2, obs, irc); })) << out();
  ASSERT_EQ(1u, obs.epoch.size());
  EXPECT_EQ(58911.0, obs.epoch[0]);
  EXPECT_NEAR(11.0 / 12.0 * M_PI, obs.radec[0][0], 1e-12);
}

// Observations in station blocks are taken in the order of their epochs (equal epochs in
// the order of the file), the first line out of order and a repeated station and epoch
// named; the listing numbers them in that order.
TEST_F(Obsrea, SortedByEpoch) {
  const std::string r1 = obsRecord("ZIMMERWALD", "X", 58910.5, 23.1015, 35.3045);
  const std::string r2 = obsRecord("ZIMM TELESCOPE", "X", 58910.5, 23.1016, 35.3046);
  const std::string r3 = obsRecord("ZIMMERWALD", "X", 58910.502, 23.1115, 35.3145);
  inputs(r3 + r1 + r2 + r1);
  AngleData d;
  ASSERT_EQ(0, run([&] { OBSREA(OBSREA_MAXEPO, d); })) << out();
  ASSERT_EQ(4u, d.obs.epoch.size());
  EXPECT_EQ((std::vector<double>{58910.5, 58910.5, 58910.5, 58910.502}), d.obs.epoch);
  EXPECT_EQ((std::vector<int>{1, 9, 1, 1}), d.obs.stationNumber);
  EXPECT_EQ(58910.5, d.refEpoch);
  EXPECT_NE(std::string::npos, out().find(" ### SR BNGOBS: OBSERVATIONS NOT IN TIME ORDER")) << out();
  EXPECT_NE(std::string::npos, out().find("                LINE      : 2\n")) << out();
  EXPECT_NE(std::string::npos, out().find(" ### SR BNGOBS: STATION AND EPOCH OF LINE 2 REPEATED")) << out();
  EXPECT_NE(std::string::npos, out().find("                LINE      : 4\n")) << out();
}

// The coordinate file: a station it does not hold names the file and the observation's
// line; X, Y, Z written to millimetres (the '.' in column 33) is no ellipsoidal file.
TEST_F(Obsrea, StationFileRefusals) {
  inputs(obsRecord("ZIMMERWALD", "X", 58910.5, 23.1015, 35.3045) + obsRecord("WETTZELL", "X", 58910.6, 23.1015, 35.3045));
  AngleObservations obs;
  int irc = 0;
  EXPECT_EQ(1, run([&] { BNGOBS(2, obs, irc); }));
  EXPECT_NE(std::string::npos,
            out().find(" *** SR GETSTA: COORDINATES NOT FOUND\n                STATION: WETTZELL\n"
                       "                KEYWORD   : COORD\n                FILE NAME : " + keys["COORD"][0] +
                       "\n                ASKED FOR BY:\n                KEYWORD   : OBSFIL\n"
                       "                FILE NAME : " + keys["OBSFIL"][0] + "\n                LINE      : 2\n"))
      << out();

  clearOut();
  char l[160];
  std::snprintf(l, sizeof l, "%3d  %-16s%15.3f%15.3f%15.3f\n", 1, "ZIMMERWALD", 4331297.048, 567555.64, 4633133.728);
  keys["COORD"] = {file("MM.CRD", "COORDINATES\n-----\nLOCAL GEODETIC DATUM: WGS - 84            \n\nNUM  STATION\n\n" +
                                      std::string(l))};
  writeInput();
  EXPECT_EQ(1, run([&] { BNGOBS(2, obs, irc); }));
  EXPECT_NE(std::string::npos, out().find(" *** SR GETSTA: RECORD NOT IN THE LAYOUT OF THE COORDINATE FILE\n"
                                          "                KEYWORD   : COORD\n"
                                          "                FILE NAME : " + keys["COORD"][0] + "\n"
                                          "                LINE      : 7\n"))
      << out();
}
