// Pole file reading, windows and interpolation (leap seconds, gaps, file ends),
// the models of UT1 tides, subdaily pole and celestial pole offsets.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "m2_fixture.h"
#include "m2util.h"

namespace {

using m2test::Fixture;
constexpr double kAs = 206264.806;

// One date record (layout 1) as the pole-file tool writes it.
std::string dateRecord(int y, int m, int d, int hh, double x, double yp, double ut1, int gps,
                       const std::string& remark = "C04") {
  char b[128];
  std::snprintf(b, sizeof b, "%4d %2d %2d %2d %2d %8.5f %8.5f %9.6f  %2d. %-3s %8.5f%8.5f%9.6f", y, m, d,
                hh, 0, x, yp, ut1, gps, remark.c_str(), 0.0001, 0.0001, 0.00001);
  return b;
}

// One MJD record (layout 2) without its remark.
std::string mjdRecord(int mjd, double x, double y, double ut1, int gps) {
  char b[80];
  std::snprintf(b, sizeof b, "%5d.%8.4f%9.4f%10.5f%7d.", mjd, x, y, ut1, gps);
  return b;
}

std::string header(const std::string& cpo = "NO", const std::string& sub = "NO") {
  std::string models = "CELESTIAL POLE OFFSETS:";
  models += (cpo + std::string(10, ' ')).substr(0, 10);
  models += std::string(36, ' ');
  models += (sub + std::string(10, ' ')).substr(0, 10);
  return "TEST POLE FILE\n----\n" + models +
         "\n    DATE   TIME   X-POLE   Y-POLE   UT1-UTC  GPS-UTC\nunits\n----\n";
}

// Daily records from 1998-12-25 to 1999-01-05 around the leap second of 1999-01-01
// (GPS-UTC 12 -> 13 s, UT1-UTC jumps by +1 s).
std::string leapFile() {
  std::string s = header();
  for (int i = 0; i < 12; ++i) {
    const int day = 25 + i;
    const bool after = day > 31;
    const int y = after ? 1999 : 1998, m = after ? 1 : 12, d = after ? day - 31 : day;
    const double ut1 = 0.2 - 0.002 * i + (after ? 1.0 : 0.0) - 0.5;
    s += dateRecord(y, m, d, 0, 0.1 + 0.001 * i, 0.3 - 0.001 * i, ut1, after ? 13 : 12) + "\n";
  }
  return s;
}

class Pole : public Fixture {};

TEST_F(Pole, LitpolInterpolatesAscendingAndDescendingAndRefusesOutside) {
  const double t[2] = {10.0, 12.0};
  const double f[4] = {1.0, 10.0, 3.0, 30.0};  // two values per epoch
  double fx[2];
  tl::LITPOL(2, 2, t, f, 11.5, fx);
  EXPECT_DOUBLE_EQ(fx[0], 2.5);
  EXPECT_DOUBLE_EQ(fx[1], 25.0);
  const double td[2] = {50000.0, 50000.0 - 1.0 / 1440.0};
  const double fd[2] = {4.0, 2.0};
  double y = 0;
  tl::LITPOL(2, 1, td, fd, 50000.0 - 0.5 / 1440.0, &y);
  EXPECT_NEAR(y, 3.0, 1e-9);
  const double t3[3] = {0.0, 1.0, 3.0};
  const double f3[3] = {0.0, 1.0, 5.0};
  tl::LITPOL(3, 1, t3, f3, 2.0, &y);
  EXPECT_DOUBLE_EQ(y, 3.0);
  EXPECT_EQ(exitCode([&] { tl::LITPOL(2, 1, t, f, 12.5, fx, "TEST TABLE"); }), 2);
  EXPECT_EQ(messages(),
            "\n *** SR LITPOL: ARGUMENT OUT OF RANGE\n"
            "                TABLE       : TEST TABLE\n"
            "                ARGUMENT    :       12.500000  1858-11-29 12:00:00\n"
            "                LOWER RANGE :       10.000000  1858-11-27 00:00:00\n"
            "                UPPER RANGE :       12.000000  1858-11-29 00:00:00\n"
            "                EPOCH NUMBER:   2\n\n");
  // Epochs of the years 1 and 9999 are printed in full, not as stars.
  const double tw[2] = {0.0, 1.0e6};
  EXPECT_EQ(exitCode([&] { tl::LITPOL(2, 1, tw, f, -678575.0, fx, "WIDE"); }), 2);
  EXPECT_NE(std::string::npos, messages().find("ARGUMENT    :  -678575.000000  0001-01-01 00:00:00")) << messages();
  EXPECT_EQ(std::string::npos, messages().find("****")) << messages();
}

TEST_F(Pole, HeaderModelsAndLayouts) {
  struct Case {
    std::string text;
    int cpo, sub, header, end;
  } cases[] = {
      {header("NO", "NO"), 1, 1, 1, 0},
      {header("OBSERVED", "RAY"), 2, 2, 1, 0},
      {header("HERRING", ""), 3, 1, 1, 0},
      {header("", ""), 1, 1, 1, 0},
      {"T\n-\n MJD    X-POLE   Y-POLE   UT1-UTC   GPS-UTC   MODEL XYZ\n         (\")      (\")  (S)\n", 1, 1,
       2, 0},
      {"T\n-\n", 1, 1, 0, 1},
  };
  for (const Case& c : cases) {
    const std::string path = writeFile("h.dat", c.text);
    ASSERT_EQ(tl::FileUnits::instance().open(999, path, tl::OpenSpec{"OLD"}), 0);
    std::string title;
    int models[2], hdr = -1, end = -1;
    tl::RDPOLH(999, title, models, hdr, end);
    tl::closeUnit(999);
    EXPECT_EQ(models[0], c.cpo) << c.text;
    EXPECT_EQ(models[1], c.sub) << c.text;
    EXPECT_EQ(hdr, c.header) << c.text;
    EXPECT_EQ(end, c.end) << c.text;
  }
  const std::string bad = writeFile("bad.dat", header("XYZ", "NO"));
  ASSERT_EQ(tl::FileUnits::instance().open(999, bad, tl::OpenSpec{"OLD"}), 0);
  std::string title;
  int models[2], hdr, end;
  EXPECT_EQ(exitCode([&] { tl::RDPOLH(999, title, models, hdr, end); }), 2);
  EXPECT_EQ(messages(),
            "\n *** SR RDPOLH: CELESTIAL POLE OFFSET MODEL NOT VALID: XYZ       \n"
            "                CHECK POLE FILE HEADER\n\n");
  clearMessages();
  const std::string bad2 = writeFile("bad2.dat", header("NO", "FOO"));
  ASSERT_EQ(tl::FileUnits::instance().open(999, bad2, tl::OpenSpec{"OLD"}), 0);
  EXPECT_EQ(exitCode([&] { tl::RDPOLH(999, title, models, hdr, end); }), 2);
  EXPECT_NE(messages().find(" *** SR RDPOLH: SUBDAILY POLE MODEL NOT VALID: FOO       "), std::string::npos);
}

TEST_F(Pole, RecordLayouts) {
  std::string rec1 = dateRecord(2000, 1, 1, 12, 0.04321, 0.37654, 0.355123, 13, "ABC");
  std::string rec4 = rec1 + "  0.00012 -0.00034 0.00001 0.00002";
  std::string rec79 = rec1;  // last non-blank column 79: no offsets
  const std::string text = rec1 + "\n" + rec4 + "\n" + mjdRecord(51545, 0.0432, 0.3765, 0.35512, 13) + "                ABC\n" +
                           "51546.5 0.05 0.38 0.3551D0 13\n" + "garbage line here\n" + "\n" + rec1 + "\n";
  const std::string path = writeFile("r.dat", text);
  ASSERT_EQ(tl::FileUnits::instance().open(999, path, tl::OpenSpec{"OLD"}), 0);
  tl::PoleRecord r;
  tl::RDPOLI(999, r);
  EXPECT_EQ(r.layout, 1);
  EXPECT_EQ(r.end, 0);
  EXPECT_DOUBLE_EQ(r.epoch, 51544.5);
  EXPECT_DOUBLE_EQ(r.pol[0], 0.04321);
  EXPECT_DOUBLE_EQ(r.pol[1], 0.37654);
  EXPECT_DOUBLE_EQ(r.pol[2], 0.355123);
  EXPECT_EQ(r.pol[3], 0.0);
  EXPECT_DOUBLE_EQ(r.gpsutc, 13.0);
  EXPECT_EQ(r.remark, "ABC");
  EXPECT_EQ(static_cast<int>(rec79.size()), 79);
  tl::RDPOLI(999, r);
  EXPECT_EQ(r.layout, 4);
  EXPECT_DOUBLE_EQ(r.pol[3], 0.00012);
  EXPECT_DOUBLE_EQ(r.pol[4], -0.00034);
  EXPECT_DOUBLE_EQ(r.rms[3], 0.00001);
  tl::RDPOLI(999, r);
  EXPECT_EQ(r.layout, 2);
  EXPECT_DOUBLE_EQ(r.epoch, 51545.0);
  EXPECT_DOUBLE_EQ(r.pol[1], 0.3765);
  EXPECT_DOUBLE_EQ(r.pol[2], 0.35512);
  EXPECT_DOUBLE_EQ(r.gpsutc, 13.0);
  EXPECT_EQ(r.remark, "ABC");
  tl::RDPOLI(999, r);
  EXPECT_EQ(r.layout, 3);
  EXPECT_DOUBLE_EQ(r.epoch, 51546.5);
  EXPECT_DOUBLE_EQ(r.pol[2], 0.3551);
  tl::RDPOLI(999, r);
  EXPECT_EQ(r.layout, 0);
  EXPECT_EQ(r.end, 0);
  EXPECT_EQ(r.epoch, 0.0);
  EXPECT_TRUE(messages().empty());
  tl::RDPOLI(999, r);
  EXPECT_EQ(r.end, 1);  // a blank line ends the data even though records follow
  tl::closeUnit(999);

  // A record of a known layout whose value cannot be read ends the run naming the
  // file and the line; it is never taken as the end of the data.
  const std::string bad = dateRecord(2000, 1, 3, 0, 0.1, 0.2, 0.3, 13).replace(36, 9, "  x.12345");
  const std::string badPath = writeFile("bad.dat", rec1 + "\n" + bad + "\n" + rec1 + "\n");
  ASSERT_EQ(tl::FileUnits::instance().open(999, badPath, tl::OpenSpec{"OLD"}), 0);
  tl::RDPOLI(999, r);
  EXPECT_EQ(r.end, 0);
  clearMessages();
  EXPECT_EQ(exitCode([&] { tl::RDPOLI(999, r); }), 2);
  EXPECT_NE(messages().find(" *** SR RDPOLI: ERROR READING POLE FILE RECORD"), std::string::npos);
  EXPECT_NE(messages().find("FILE NAME : " + badPath), std::string::npos) << messages();
  EXPECT_NE(messages().find("LINE      : 2"), std::string::npos) << messages();
  EXPECT_FALSE(tl::unitOpen(999));
}

TEST_F(Pole, GetpolWindowEndsAndEpochOnRecord) {
  std::string s = header();
  for (int i = 0; i < 450; ++i) {
    char b[80];
    std::snprintf(b, sizeof b, "%5d.%8.4f%9.4f%10.5f%7d.", 51000 + i, 0.1, 0.2, 0.3, 13);
    s += std::string(b) + "\n";
  }
  writeFile("p.dat", s);
  setKeys({{"POLE", "${D}/p.dat"}});
  double tpol[2], x[2], y[2], u[2], g[2];
  int models[2];
  tl::GETPOL(51010.0, tpol, x, y, u, g, models);
  EXPECT_EQ(tpol[0], 51010.0);  // an epoch on a file epoch starts the interval
  EXPECT_EQ(tpol[1], 51011.0);
  EXPECT_NEAR(x[0], 0.1 / kAs, 1e-18);
  EXPECT_NEAR(u[0], 0.3 / 86400.0, 1e-18);
  EXPECT_NEAR(g[0], 13.0 / 86400.0, 1e-18);
  EXPECT_EQ(tl::poleState().window.count, 200);
  EXPECT_EQ(tl::poleState().window.loads, 1);
  // Forward in the window: no new reading.
  tl::GETPOL(51150.5, tpol, x, y, u, g, models);
  EXPECT_EQ(tl::poleState().window.loads, 1);
  // Beyond the window: the file is read again, the window slides to the epoch.
  tl::GETPOL(51300.25, tpol, x, y, u, g, models);
  EXPECT_EQ(tl::poleState().window.loads, 2);
  EXPECT_EQ(tpol[0], 51300.0);
  EXPECT_LE(tl::poleState().window.epoch[0], 51300.25);
  // The file's ends: 30 s outside takes the end values, 2 minutes outside stops.
  double X, Y, U, G;
  tl::POLVAL(51000.0 - 30.0 / 86400.0, 0, X, Y, U, G);
  EXPECT_NEAR(X, 0.1 / kAs, 1e-18);
  tl::POLVAL(51449.0 + 30.0 / 86400.0, 0, X, Y, U, G);
  EXPECT_NEAR(Y, 0.2 / kAs, 1e-18);
  EXPECT_TRUE(messages().empty());
  EXPECT_EQ(exitCode([&] { tl::POLVAL(51449.0 + 2.0 / 1440.0, 0, X, Y, U, G); }), 2);
  EXPECT_EQ(messages(), "\n *** SR GETPOL: NO SUITABLE EPOCHS IN POLE FILE\n"
                        "                EPOCH    : 1999-09-28 00:02:00\n"
                        "                POLE FILE: " + dir_ + "/p.dat\n\n");
  clearMessages();
  EXPECT_EQ(exitCode([&] { tl::POLVAL(51000.0 - 2.0 / 1440.0, 0, X, Y, U, G); }), 2);
  EXPECT_NE(messages().find("NO SUITABLE EPOCHS IN POLE FILE"), std::string::npos);
  EXPECT_FALSE(tl::unitOpen(999));
}

TEST_F(Pole, LeapSecondKeepsGpsUtcOfFirstEpochAndUt1Smooth) {
  writeFile("leap.dat", leapFile());
  setKeys({{"POLE", "${D}/leap.dat"}});
  double x, y, u, g;
  const double t = 51178.5;  // 1998-12-31 12h, between the records of 31 Dec and 1 Jan
  tl::POLVAL(t, 0, x, y, u, g);
  EXPECT_NEAR(g * 86400.0, 12.0, 1e-9);
  // UT1-UTC interpolated with the second epoch lowered by one second.
  double tide0 = 0, tide1 = 0, tide = 0;
  tl::UT1TID(51178.0, tide0);
  tl::UT1TID(51179.0, tide1);
  tl::UT1TID(t, tide);
  const double u0 = 0.2 - 0.002 * 6 - 0.5, u1 = 0.2 - 0.002 * 7 - 0.5;
  const double expect = 0.5 * ((u0 - tide0 / 1000) + (u1 - tide1 / 1000)) + tide / 1000;
  EXPECT_NEAR(u * 86400.0, expect, 1e-9);
  EXPECT_EQ(messages(), "\n ### SR GETPOL: LEAP SECOND DETECTED\n"
                        "                EPOCHS IN POLE FILE: 1998-12-31 00:00:00  1999-01-01 00:00:00\n\n");
  // After the leap second, GPS-UTC is 13 s.
  tl::POLVAL(51180.25, 0, x, y, u, g);
  EXPECT_NEAR(g * 86400.0, 13.0, 1e-9);
}

TEST_F(Pole, JumpsAndGapsStopOrWarn) {
  // GPS-UTC 13 -> 15 s.
  std::string s = header() + dateRecord(2000, 1, 1, 0, 0.1, 0.2, 0.3, 13) + "\n" +
                  dateRecord(2000, 1, 2, 0, 0.1, 0.2, 0.3, 15) + "\n";
  writeFile("jump.dat", s);
  setKeys({{"POLE", "${D}/jump.dat"}});
  double x, y, u, g;
  EXPECT_EQ(exitCode([&] { tl::POLVAL(51544.5, 0, x, y, u, g); }), 2);
  EXPECT_EQ(messages(), "\n *** SR GETPOL: JUMP IN GPS-UTC\n"
                        "                JUMP IN SEC        :        2.\n"
                        "                EPOCHS IN POLE FILE: 2000-01-01 00:00:00  2000-01-02 00:00:00\n\n");
  clearMessages();
  // UT1-UTC step of 0.9 s without a leap second.
  tl::poleState().reset();
  s = header() + dateRecord(2000, 1, 1, 0, 0.1, 0.2, 0.3, 13) + "\n" +
      dateRecord(2000, 1, 2, 0, 0.1, 0.2, -0.6, 13) + "\n";
  writeFile("inc.dat", s);
  setKeys({{"POLE", "${D}/inc.dat"}});
  EXPECT_EQ(exitCode([&] { tl::POLVAL(51544.5, 0, x, y, u, g); }), 2);
  EXPECT_EQ(messages(), "\n *** SR GETPOL: INCONSISTENCY BETWEEN UT1-UTC AND GPS-UTC\n"
                        "                PROBABLY LEAP SECOND PROBLEM\n"
                        "                EPOCHS IN POLE FILE: 2000-01-01 00:00:00  2000-01-02 00:00:00\n\n");
  clearMessages();
  // Records 12 days apart: GETPOL warns and interpolates, GETPL1 passes the pair over.
  tl::poleState().reset();
  s = header() + dateRecord(2000, 1, 1, 0, 0.1, 0.2, 0.3, 13) + "\n" +
      dateRecord(2000, 1, 13, 0, 0.22, 0.2, 0.3, 13) + "\n" + dateRecord(2000, 1, 14, 0, 0.22, 0.2, 0.3, 13) +
      "\n";
  writeFile("gap.dat", s);
  setKeys({{"POLE", "${D}/gap.dat"}});
  tl::POLVAL(51550.5, 0, x, y, u, g);
  EXPECT_NEAR(x * kAs, 0.1 + 0.12 * 6.5 / 12.0, 1e-9);
  EXPECT_EQ(messages(), "\n ### SR GETPOL: POLE VALUES FURTHER APART THAN 10 DAYS\n"
                        "                INTERPOLATION ERRORS MAY RESULT\n"
                        "                POLE FILE: " + dir_ + "/gap.dat\n"
                        "                EPOCHS   : 2000-01-01 00:00:00  2000-01-13 00:00:00\n\n");
  clearMessages();
  const std::string gap = dir_ + "/gap.dat";
  std::filesystem::copy_file(gap, "/tmp/tl_m2_gap.dat", std::filesystem::copy_options::overwrite_existing);
  EXPECT_EQ(exitCode([&] { tl::POLVL1("/tmp/tl_m2_gap.dat", 51550.5, 0, x, y, u, g); }), 2);
  EXPECT_EQ(messages(), "\n *** SR GETPL1: NO SUITABLE EPOCHS IN POLE FILE\n"
                        "                EPOCH: 2000-01-07 12:00:00\n"
                        "                POLE FILE: /tmp/tl_m2_gap.dat\n\n");
  clearMessages();
  tl::POLVL1("/tmp/tl_m2_gap.dat", 51556.5, 0, x, y, u, g);
  EXPECT_NEAR(x * kAs, 0.22, 1e-9);
  std::remove("/tmp/tl_m2_gap.dat");
}

TEST_F(Pole, Getpl1EndsAndLeapSecond) {
  const std::string path = "/tmp/tl_m2_leap.dat";
  std::ofstream(path) << leapFile();
  double tpol[2], x[2], y[2], u[2], g[2];
  int models[2] = {0, 0};
  // 30 s before the first epoch: a descending pair with the first values.
  tl::GETPL1(path, 51172.0 - 30.0 / 86400.0, tpol, x, y, u, g, models);
  EXPECT_EQ(tpol[0], 51172.0);
  EXPECT_NEAR(tpol[1], 51172.0 - 1.0 / 1440.0, 1e-12);
  EXPECT_EQ(models[0], 1);
  double X, Y, U, G;
  tl::POLVL1(path, 51172.0 - 30.0 / 86400.0, 0, X, Y, U, G);
  EXPECT_NEAR(X * kAs, 0.1, 1e-12);
  // 30 s after the last epoch.
  tl::POLVL1(path, 51183.0 + 30.0 / 86400.0, 0, X, Y, U, G);
  EXPECT_NEAR(X * kAs, 0.111, 1e-12);
  EXPECT_EQ(exitCode([&] { tl::POLVL1(path, 51183.0 + 2.0 / 1440.0, 0, X, Y, U, G); }), 2);
  clearMessages();
  tl::GETPL1(path, 51178.5, tpol, x, y, u, g);
  EXPECT_NEAR(g[1] * 86400.0, 12.0, 1e-9);
  EXPECT_EQ(messages(), "\n ### SR GETPL1: LEAP SECOND DETECTED\n"
                        "                EPOCHS IN POLE FILE: 1998-12-31 00:00:00  1999-01-01 00:00:00\n\n");
  // The same leap second met again, by either routine, is not told again in the run.
  clearMessages();
  tl::GETPL1(path, 51178.25, tpol, x, y, u, g);
  tl::GETPL1(path, 51178.75, tpol, x, y, u, g);
  EXPECT_NEAR(g[1] * 86400.0, 12.0, 1e-9);
  setKeys({{"POLE", path}});
  tl::POLVAL(51178.5, 0, X, Y, U, G);
  EXPECT_NEAR(G * 86400.0, 12.0, 1e-9);
  EXPECT_EQ(messages(), "");
  std::remove(path.c_str());
}

// A value the programs use left blank in a record (GPS-UTC above all: read as 0 it
// would put GPS epochs 18 s off) ends the run naming POLE, the file, the line and the
// field, whichever routine reads the record; a GPS-UTC written as 0 (1980 to mid-1981)
// is a value.
TEST_F(Pole, BlankValueOfARecordRefusedNamingTheLine) {
  struct Case {
    const char* what;
    std::function<void(std::string&)> change;  // applied to the 9th line (the 3rd record)
    const char* field;                          // "": read
  } cases[] = {
      {"GPS-UTC blank", [](std::string& l) { l.replace(46, 3, "   "); }, "GPS-UTC (COLUMNS 47-49): BLANK"},
      {"x blank", [](std::string& l) { l.replace(17, 8, "        "); }, "X-POLE (COLUMNS 18-25): BLANK"},
      {"UT1-UTC blank", [](std::string& l) { l.replace(35, 9, "         "); }, "UT1-UTC (COLUMNS 36-44): BLANK"},
      {"record cut after UT1-UTC", [](std::string& l) { l.resize(44); }, "GPS-UTC (COLUMNS 47-49): BLANK"},
      {"MJD record, GPS-UTC blank", [](std::string& l) { l = mjdRecord(51174, 0.1, 0.3, -0.3, 12); l.replace(33, 8, "        "); },
       "GPS-UTC (COLUMNS 34-41): BLANK"},
      // Every record 12 s lower: 0 s before the leap second, 1 s after it.
      {"GPS-UTC 0", [](std::string& l) { l.replace(46, 3, l.substr(46, 3) == "12." ? " 0." : " 1."); }, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> lines;
    std::istringstream in(leapFile());
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    if (*c.field) {
      c.change(lines[8]);
    } else {
      for (std::size_t k = 6; k < lines.size(); ++k) c.change(lines[k]);
    }
    std::string text;
    for (const std::string& l : lines) text += l + "\n";
    const std::string path = writeFile("p.dat", text);
    setKeys({{"POLE", "${D}/p.dat"}});
    for (int routine = 0; routine < 2; ++routine) {
      tl::poleState().reset();
      clearMessages();
      double X, Y, U, G;
      const int rc = exitCode([&] {
        if (routine == 0) tl::POLVAL(51176.5, 0, X, Y, U, G);
        else tl::POLVL1(path, 51176.5, 0, X, Y, U, G);
      });
      if (!*c.field) {
        EXPECT_EQ(rc, -1) << messages();
        EXPECT_NEAR(G * 86400.0, 0.0, 1e-9);
        continue;
      }
      EXPECT_EQ(rc, 2);
      EXPECT_EQ(messages(), "\n *** SR RDPOLI: BLANK VALUE IN A POLE FILE RECORD\n                KEYWORD   : POLE\n"
                            "                FILE NAME : " + path + "\n                LINE      : 9\n"
                            "                FIELD     : " + c.field + "\n                LINE TEXT : " +
                                lines[8].substr(0, lines[8].find_last_not_of(' ') + 1) +
                                "\n                EVERY RECORD GIVES X, Y, UT1-UTC AND GPS-UTC (A BLANK IS NO VALUE)\n\n");
      EXPECT_FALSE(tl::unitOpen(999));
    }
  }
}

// A pole file the tool makes from the IERS finals series (the shared finals.all): its
// observed and predicted records are read as written, 2025 with GPS-UTC 18 s.
TEST_F(Pole, FinalsPoleFileReadToItsPredictions) {
  const std::string finals = tltest::sharedDataFile("eop/finals.all.iau2000.txt");
  if (finals.empty()) GTEST_SKIP() << "reference data absent: eop/finals.all.iau2000.txt";
  if (!std::ifstream("/usr/lib/python3/dist-packages/astropy/utils/iers/data/Leap_Second.dat"))
    GTEST_SKIP() << "python3-astropy's leap-second table absent";
  const std::string pole = dir_ + "/finals.pole";
  const std::string cmd = "/usr/bin/python3 " + tltest::sourceDir() + "/tools/make_pole.py " + pole +
                          " --finals " + finals + " --start 60600 > /dev/null 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  setKeys({{"POLE", pole}});
  std::ifstream in(pole);
  std::string line;
  for (int i = 0; i < 6; ++i) std::getline(in, line);
  int observed = 0, predicted = 0;
  for (int n = 0; std::getline(in, line); ++n) {
    if (n % 5 != 0) continue;
    double x, yp, ut1, gps;
    ASSERT_EQ(std::sscanf(line.c_str() + 17, "%lf %lf %lf %lf", &x, &yp, &ut1, &gps), 4) << line;
    double X, Y, U, G;
    tl::POLVAL(60600.0 + n, 0, X, Y, U, G);
    EXPECT_NEAR(X * kAs, x, 1e-12) << line;
    EXPECT_NEAR(U * 86400.0, ut1, 1e-9) << line;
    EXPECT_EQ(gps, 18.0) << line;
    EXPECT_NEAR(G * 86400.0, 18.0, 1e-9) << line;
    (line.substr(50, 3) == "PRD" ? predicted : observed)++;
  }
  EXPECT_GT(observed, 50);
  EXPECT_GT(predicted, 50);
  EXPECT_EQ(messages(), "");
}

TEST_F(Pole, CelestialPoleOffsetModels) {
  // NO: zero offsets at every epoch of the years 1 to 9999 (MJD -678575 to 2973484).
  writeFile("no.dat", leapFile());
  setKeys({{"POLE", "${D}/no.dat"}});
  double tc[2], de[2], dp[2];
  tl::GETCPO(51178.5, tc, de, dp);
  EXPECT_LE(tc[0], -678575.0);
  EXPECT_GE(tc[1], 2973484.0);
  EXPECT_EQ(de[0], 0.0);
  EXPECT_EQ(dp[1], 0.0);
  // OBSERVED: the records' offsets; the search accepts T on the second epoch.
  std::string s = header("OBSERVED") + dateRecord(2000, 1, 1, 0, 0.1, 0.2, 0.3, 13) +
                  " -0.00100  0.00200 0.00001 0.00001\n" + dateRecord(2000, 1, 2, 0, 0.1, 0.2, 0.3, 13) +
                  " -0.00300  0.00400 0.00001 0.00001\n";
  writeFile("obs.dat", s);
  setKeys({{"POLE", "${D}/obs.dat"}});
  tl::GETCPO(51545.0, tc, de, dp);
  EXPECT_EQ(tc[0], 51544.0);
  EXPECT_EQ(tc[1], 51545.0);
  EXPECT_NEAR(de[1] * kAs, -0.003, 1e-12);
  EXPECT_NEAR(dp[1] * kAs, 0.004, 1e-12);
  tl::GETCPO(51545.0 + 30.0 / 86400.0, tc, de, dp);
  EXPECT_EQ(tc[0], 51545.0);
  EXPECT_EQ(exitCode([&] { tl::GETCPO(51546.0, tc, de, dp); }), 2);
  EXPECT_EQ(messages(), "\n *** SR GETCPO: NO SUITABLE EPOCHS IN POLE FILE\n"
                        "                EPOCH: 2000-01-03 00:00:00\n"
                        "                POLE FILE: " + dir_ + "/obs.dat\n\n");
  // HERRING: the model at T and one hour later.
  writeFile("her.dat", header("HERRING") + dateRecord(2000, 1, 1, 0, 0.1, 0.2, 0.3, 13) + "\n");
  setKeys({{"POLE", "${D}/her.dat"}});
  tl::GETCPO(51600.0, tc, de, dp);
  EXPECT_EQ(tc[0], 51600.0);
  EXPECT_NEAR(tc[1], 51600.0 + 1.0 / 24.0, 1e-12);
  double mp = 0, me = 0;
  tl::CPOMOD(51600.0, mp, me);
  EXPECT_DOUBLE_EQ(dp[0], mp / 206264806.0);
  EXPECT_DOUBLE_EQ(de[0], me / 206264806.0);
  // The linear drift of the model: -3 mas per year from MJD 45700.
  double mp2 = 0;
  tl::CPOMOD(51600.0 + 365.2422 * 18.6 * 3, mp2, me);
  EXPECT_NEAR(mp2 - mp, -3.0 * 18.6 * 3, 25.0);
}

TEST_F(Pole, SubdailyModelAndTides) {
  double dx, dy, du;
  tl::SUBPOL(1, 51544.5, dx, dy, du);
  EXPECT_EQ(dx, 0.0);
  EXPECT_EQ(du, 0.0);
  // RAY: the eight tides add up to at most a few tenths of a milliarcsecond and
  // 0.1 ms; a day later the diurnal terms repeat.
  double maxx = 0, maxu = 0;
  for (int i = 0; i < 200; ++i) {
    tl::SUBPOL(2, 51544.5 + i * 0.0137, dx, dy, du);
    maxx = std::max(maxx, std::hypot(dx, dy));
    maxu = std::max(maxu, std::fabs(du));
  }
  EXPECT_GT(maxx, 1e-4);
  EXPECT_LT(maxx, 1e-3);
  EXPECT_GT(maxu, 1e-5);
  EXPECT_LT(maxu, 1e-4);
  EXPECT_EQ(exitCode([&] { tl::SUBPOL(3, 51544.5, dx, dy, du); }), 2);
  EXPECT_EQ(messages(), "\n *** SR SUBPOL: UNKNOWN SUBDAILY POLE MODEL\n                MODEL NUMBER : 2\n\n");
  // Zonal tides of UT1: amplitude below 1 ms, the fortnightly term (0.8 ms) dominates.
  double mx = 0;
  for (int i = 0; i < 400; ++i) {
    double d;
    tl::UT1TID(51544.5 + 0.25 * i, d);
    mx = std::max(mx, std::fabs(d));
  }
  EXPECT_GT(mx, 0.6);
  EXPECT_LT(mx, 2.0);
}

// The zonal tides of UT1 against the published UT1-UT1R table of the IERS Standards
// (1992) / Conventions (1996) (41 sine terms in 1e-4 s, arguments l = 134.96 +
// 13.064993 d, l' = 357.53 + 0.9856 d, F = 93.27 + 13.22935 d, D = 297.85 + 12.190749 d,
// Omega = 125.04 - 0.052954 d degrees, d = MJD - 51544.5).  The later IERS 2003/2010
// table (e.g. -7.8468 and -8.4046 for the 13.66- and 27.56-day terms) differs by up to
// about 30 microseconds and fails both checks.
TEST_F(Pole, Ut1TidesFollowThePublishedTable) {
  // Function values: the full published table summed in double precision (ms); the
  // single-precision rates of the arguments account for up to 0.03 microseconds.
  const struct {
    double mjd, ms;
  } values[] = {{44239.0, -0.966866967}, {48000.5, 1.916702944}, {51544.5, -1.260687411},
                {53005.25, -1.253863831}, {60000.0, -1.836229805}};
  for (const auto& v : values) {
    double d = 0;
    tl::UT1TID(v.mjd, d);
    EXPECT_NEAR(d, v.ms, 5e-5) << v.mjd;
  }
  // The largest terms recovered by projecting the function on the sine of their
  // argument over three nodal periods (55.8 years, daily); leakage of the other
  // terms stays below 0.007 (in 1e-4 s).
  const double deg = 3.141592653589793 / 180.0;
  const struct {
    int n[5];
    double coef;  // published, 1e-4 s
  } terms[] = {{{1, 0, 0, 0, 0}, -8.26},   // 27.56 d
               {{0, 0, 2, 0, 2}, -7.76},   // 13.66 d
               {{0, 0, 2, 0, 1}, -3.21},   // 13.63 d
               {{-1, 0, 0, 2, 0}, -1.82},  // 31.81 d
               {{1, 0, 2, 0, 2}, -0.99}};  // 9.13 d
  double fs[5] = {}, ss[5] = {};
  const int days = static_cast<int>(3 * 6798.38);
  for (int i = 0; i < days; ++i) {
    const double d = i;
    const double a[5] = {(134.96 + 13.064993 * d) * deg, (357.53 + 0.9856 * d) * deg,
                         (93.27 + 13.22935 * d) * deg, (297.85 + 12.190749 * d) * deg,
                         (125.04 - 0.052954 * d) * deg};
    double f = 0;
    tl::UT1TID(51544.5 + d, f);
    for (int k = 0; k < 5; ++k) {
      double x = 0;
      for (int j = 0; j < 5; ++j) x += terms[k].n[j] * a[j];
      fs[k] += f * std::sin(x);
      ss[k] += std::sin(x) * std::sin(x);
    }
  }
  for (int k = 0; k < 5; ++k) EXPECT_NEAR(10.0 * fs[k] / ss[k], terms[k].coef, 0.01) << k;
}

TEST_F(Pole, SubdailyModelOnlyWithIsub1) {
  writeFile("ray.dat", header("NO", "RAY") + dateRecord(2000, 1, 1, 0, 0.1, 0.2, 0.3, 13) + "\n" +
                           dateRecord(2000, 1, 2, 0, 0.1, 0.2, 0.3, 13) + "\n");
  setKeys({{"POLE", "${D}/ray.dat"}});
  double x0, y0, u0, g0, x1, y1, u1, g1, dx, dy, du;
  tl::POLVAL(51544.3, 0, x0, y0, u0, g0);
  tl::POLVAL(51544.3, 1, x1, y1, u1, g1);
  tl::SUBPOL(2, 51544.3, dx, dy, du);
  EXPECT_NEAR(x1 - x0, dx / kAs, 1e-20);
  EXPECT_NEAR(u1 - u0, du / 86400.0, 1e-20);
  EXPECT_NE(dx, 0.0);
}

// The project's pole file from IERS C04: values at the records, tides removed and put
// back, and every leap second of the file crossed without an error.
TEST_F(Pole, MadePoleFileAgainstItsRecords) {
  const std::string pole = m2test::dataFile("pole.dat");
  if (pole.empty()) GTEST_SKIP() << "pole file not made (python3-astropy missing)";
  setKeys({{"POLE", "${B}/pole.dat"}});
  std::ifstream in(pole);
  std::string line;
  for (int i = 0; i < 6; ++i) std::getline(in, line);
  int checked = 0, leaps = 0;
  double lastGps = -100;
  for (int n = 0; std::getline(in, line); ++n) {
    int y, m, d, hh, mi;
    double x, yp, ut1, gps;
    if (std::sscanf(line.c_str(), "%d %d %d %d %d %lf %lf %lf %lf", &y, &m, &d, &hh, &mi, &x, &yp, &ut1, &gps) != 9)
      continue;
    if (lastGps > -100 && gps != lastGps) ++leaps;
    lastGps = gps;
    if (n % 7 != 0) continue;
    // The epoch of the record from its date: the file starts 1972-01-01 = MJD 41317.
    const double mjd = 41317.0 + n;
    double X, Y, U, G;
    tl::POLVAL(mjd, 0, X, Y, U, G);
    EXPECT_NEAR(X * kAs, x, 1e-12) << line;
    EXPECT_NEAR(Y * kAs, yp, 1e-12) << line;
    EXPECT_NEAR(U * 86400.0, ut1, 1e-9) << line;
    EXPECT_NEAR(G * 86400.0, gps, 1e-9) << line;
    ++checked;
  }
  EXPECT_GT(checked, 2000);
  EXPECT_EQ(leaps, 27);
  EXPECT_LT(tl::poleState().window.loads, 120);
}

// A pole file in a folder with a long name: the name of the keyword POLE is taken up to
// 255 characters, as every data file's, by the window reader and by the offset reader.
TEST_F(Pole, LongFileNameIsTakenInFull) {
  const std::string folder = "a_folder_with_a_name_much_longer_than_thirty_two_characters";
  std::filesystem::create_directories(dir_ + "/" + folder);
  const std::string name = dir_ + "/" + folder + "/pole.dat";
  ASSERT_GT(name.size(), 80u);
  writeFile(folder + "/pole.dat", header("OBSERVED") + dateRecord(2000, 1, 1, 0, 0.1, 0.2, 0.3, 13) +
                                      " -0.00100  0.00200 0.00001 0.00001\n" +
                                      dateRecord(2000, 1, 2, 0, 0.1, 0.2, 0.3, 13) +
                                      " -0.00300  0.00400 0.00001 0.00001\n");
  setKeys({{"POLE", name}});
  double x, y, u, g;
  EXPECT_EQ(exitCode([&] { tl::POLVAL(51544.5, 0, x, y, u, g); }), -1) << messages();
  EXPECT_NEAR(x * kAs, 0.1, 1e-12);
  double tc[2], de[2], dp[2];
  EXPECT_EQ(exitCode([&] { tl::GETCPO(51544.5, tc, de, dp); }), -1) << messages();
  EXPECT_NEAR(de[0] * kAs, -0.001, 1e-12);
  // The reader of precise orbit files names the pole file itself.
  EXPECT_EQ(exitCode([&] { tl::POLVL1(name, 51544.5, 0, x, y, u, g); }), -1) << messages();
  EXPECT_NEAR(y * kAs, 0.2, 1e-12);
  EXPECT_TRUE(messages().empty()) << messages();
}

// A date record whose month lies outside 1-12 is decoded, and the calendar carries the
// month over into the neighbouring year; the data go on after it.
TEST_F(Pole, MonthOutsideTheYearCarriesOver) {
  const std::string text = dateRecord(1999, 13, 1, 0, 0.1, 0.2, 0.3, 13) + "\n" +
                           dateRecord(2000, 0, 31, 12, 0.1, 0.2, 0.3, 13) + "\n" +
                           dateRecord(2000, 1, 3, 0, 0.1, 0.2, 0.3, 13) + "\n";
  const std::string path = writeFile("months.dat", text);
  ASSERT_EQ(tl::FileUnits::instance().open(999, path, tl::OpenSpec{"OLD"}), 0);
  const double expected[] = {51544.0, 51543.5, 51546.0};  // 2000-01-01, 1999-12-31 12h, 2000-01-03
  for (double mjd : expected) {
    tl::PoleRecord r;
    tl::RDPOLI(999, r);
    EXPECT_EQ(r.end, 0);
    EXPECT_EQ(r.layout, 1);
    EXPECT_DOUBLE_EQ(r.epoch, mjd);
    EXPECT_DOUBLE_EQ(r.pol[0], 0.1);
  }
  tl::closeUnit(999);
  EXPECT_TRUE(messages().empty()) << messages();
}
}  // namespace

namespace {

// The lines of the made pole file: header (6 lines) and records, each with its MJD.
struct MadeFile {
  std::vector<std::string> header;
  std::vector<std::pair<double, std::string>> records;
};
MadeFile readMade(const std::string& path) {
  MadeFile f;
  std::ifstream in(path);
  std::string line;
  for (int i = 0; i < 6 && std::getline(in, line); ++i) f.header.push_back(line);
  for (int n = 0; std::getline(in, line); ++n) f.records.push_back({41317.0 + n, line});
  return f;
}
std::string joined(const MadeFile& f, const std::function<bool(double)>& keep) {
  std::string s;
  for (const std::string& l : f.header) s += l + "\n";
  for (const auto& r : f.records)
    if (keep(r.first)) s += r.second + "\n";
  return s;
}

}  // namespace

// GPS-UTC steps at the leap second itself whatever the spacing of the records: the made
// C04 pole file thinned to every fifth day, and with the three days around each leap
// second removed, gives the daily file's GPS-UTC at every hour of the six days around
// each of its 27 leap seconds (every five hours), by either reader, and UT1-UTC continuous across the step
// (one second exactly between the values just before and at the step).
TEST_F(Pole, SparseRecordsPlaceTheLeapSecondAtItsMidnight) {
  const std::string pole = m2test::dataFile("pole.dat");
  if (pole.empty()) GTEST_SKIP() << "pole file not made (python3-astropy missing)";
  const MadeFile made = readMade(pole);
  std::vector<double> leaps;  // MJD of the first record after each step
  for (std::size_t k = 1; k < made.records.size(); ++k)
    if (made.records[k].second.substr(46, 3) != made.records[k - 1].second.substr(46, 3))
      leaps.push_back(made.records[k].first);
  ASSERT_EQ(leaps.size(), 27u);
  struct Case {
    const char* what;
    std::function<bool(double)> keep;
  };
  const Case cases[] = {
      {"every fifth day", [](double mjd) { return std::fmod(mjd, 5.0) == 2.0; }},
      {"three days removed at each leap second", [&](double mjd) {
         for (double l : leaps)
           if (mjd >= l - 1.0 && mjd <= l + 1.0) return false;
         return true;
       }}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tl::poleState().reset();
    writeFile("sparse.dat", joined(made, c.keep));
    const std::string sparse = dir_ + "/sparse.dat";
    setKeys({{"POLE", sparse}});
    int told = 0;
#ifdef TL_SANITIZED_BUILD
    const int every = 13;  // hours between probes
#else
    const int every = 5;
#endif
    for (double l : leaps) {
      for (int h = -72; h < 72; h += every) {
        const double t = l + h / 24.0;
        // The daily file's values: GPS-UTC of the record of the day, UT1-UTC along the
        // line between the records of the day and the next (one second added across
        // the step).
        const double day = std::floor(t);
        const auto& rec0 = made.records.at(static_cast<std::size_t>(day - 41317.0)).second;
        const auto& rec1 = made.records.at(static_cast<std::size_t>(day - 41316.0)).second;
        const double gd = std::stod(rec0.substr(46, 3));
        const double u0 = std::stod(rec0.substr(35, 9));
        const double u1 = std::stod(rec1.substr(35, 9)) - (std::stod(rec1.substr(46, 3)) - gd);
        const double ud = u0 + (t - day) * (u1 - u0);
        double x, y, u, g, x1, y1, u1s, g1;
        tl::POLVAL(t, 0, x, y, u, g);
        tl::POLVL1(sparse, t, 0, x1, y1, u1s, g1);
        ASSERT_NEAR(g * 86400.0, gd, 1e-9) << tl::m2::epochText(t);
        ASSERT_NEAR(g1 * 86400.0, gd, 1e-9) << tl::m2::epochText(t);
        // Five-day linear interpolation of UT1: within 5 ms of the daily values.
        EXPECT_NEAR(u * 86400.0, ud, 5e-3) << tl::m2::epochText(t);
        EXPECT_NEAR(u1s * 86400.0, u * 86400.0, 1e-12);
        EXPECT_NEAR(x1, x, 1e-15);
      }
      double u0, u1, x, y, g0, g1;
      tl::POLVAL(l - 1e-7, 0, x, y, u0, g0);
      tl::POLVAL(l, 0, x, y, u1, g1);
      EXPECT_NEAR((u1 - u0) * 86400.0, (g1 - g0) * 86400.0, 1e-6);
      EXPECT_NEAR(std::fabs(g1 - g0) * 86400.0, 1.0, 1e-9);
      ++told;
    }
    EXPECT_EQ(told, 27);
  }
}

// A step in GPS-UTC that no 0h UTC of a month's first day lies in (records four days
// apart in the middle of a month) cannot be placed: refused naming the file; records a
// day apart keep it at the second record; a step between records at noon is placed at
// the midnight between them.
TEST_F(Pole, LeapSecondBetweenRecordsIsPlacedOrRefused) {
  std::string s = header() + dateRecord(2000, 1, 10, 0, 0.1, 0.2, 0.3, 13) + "\n" +
                  dateRecord(2000, 1, 14, 0, 0.1, 0.2, 1.3, 14) + "\n";
  writeFile("mid.dat", s);
  setKeys({{"POLE", "${D}/mid.dat"}});
  double x, y, u, g;
  EXPECT_EQ(exitCode([&] { tl::POLVAL(51553.5, 0, x, y, u, g); }), 2);
  EXPECT_EQ(messages(), "\n ### SR GETPOL: LEAP SECOND DETECTED\n"
                        "                EPOCHS IN POLE FILE: 2000-01-10 00:00:00  2000-01-14 00:00:00\n\n"
                        "\n *** SR GETPOL: LEAP SECOND CANNOT BE PLACED BETWEEN POLE FILE RECORDS\n"
                        "                GPS-UTC CHANGES BY 1. S BETWEEN THE RECORDS, WITH NO\n"
                        "                SINGLE 0H UTC OF A MONTH'S FIRST DAY BETWEEN THEM\n"
                        "                EPOCHS IN POLE FILE: 2000-01-10 00:00:00  2000-01-14 00:00:00\n"
                        "                POLE FILE: " + dir_ + "/mid.dat\n\n");
  clearMessages();
  tl::poleState().reset();
  // The same step between records a day apart: taken at the second record, as the
  // records give it.
  s = header() + dateRecord(2000, 1, 10, 0, 0.1, 0.2, 0.3, 13) + "\n" +
      dateRecord(2000, 1, 11, 0, 0.1, 0.2, 1.3, 14) + "\n";
  writeFile("daily.dat", s);
  setKeys({{"POLE", "${D}/daily.dat"}});
  EXPECT_EQ(exitCode([&] { tl::POLVAL(51553.5, 0, x, y, u, g); }), -1) << messages();
  EXPECT_NEAR(g * 86400.0, 13.0, 1e-9);
  clearMessages();
  tl::poleState().reset();
  // Noon records on 2005-12-31 and 2006-01-01 around the leap second of 2006 (13 -> 14 s).
  s = header() + dateRecord(2005, 12, 31, 12, 0.1, 0.2, -0.66, 13) + "\n" +
      dateRecord(2006, 1, 1, 12, 0.1, 0.2, 0.34, 14) + "\n";
  writeFile("noon.dat", s);
  const std::string noon = dir_ + "/noon.dat";
  setKeys({{"POLE", noon}});
  const double midnight = 53736.0;  // 2006-01-01
  struct Probe {
    double t, gps;
  } probes[] = {{midnight - 0.25, 13}, {midnight - 1e-6, 13}, {midnight, 14}, {midnight + 0.25, 14}};
  for (const Probe& p : probes) {
    tl::POLVAL(p.t, 0, x, y, u, g);
    EXPECT_NEAR(g * 86400.0, p.gps, 1e-9) << p.t;
    double x1, y1, u1, g1;
    tl::POLVL1(noon, p.t, 0, x1, y1, u1, g1);
    EXPECT_NEAR(g1 * 86400.0, p.gps, 1e-9) << p.t;
    EXPECT_NEAR(u1, u, 1e-15) << p.t;
    // UT1-UTC: -0.66 s at noon, 0 s/day drift, one second more after the step.
    double tide = 0;
    tl::UT1TID(p.t, tide);
    double tideA = 0, tideB = 0;
    tl::UT1TID(midnight - 0.5, tideA);
    tl::UT1TID(midnight + 0.5, tideB);
    const double q = (p.t - (midnight - 0.5));
    const double smooth = (-0.66 - tideA / 1000) + q * ((0.34 - 1.0 - tideB / 1000) - (-0.66 - tideA / 1000));
    EXPECT_NEAR(u * 86400.0, smooth + tide / 1000 + (p.gps - 13), 1e-9) << p.t;
  }
}
