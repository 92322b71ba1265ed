// FITKEP observer positions: station lists (BEOSTA), sidereal angle, precession,
// the CCD-software station file (GSTACCD) and the station-list tool.
#include <cmath>
#include <map>
#include <sstream>

#include "fitkepfixture.h"
#include "fmt.h"
#include "textutil.h"
#ifdef TL_HAVE_ERFA
#include <erfa.h>
#include <erfam.h>
#endif

namespace {

class Stations : public fktest::Fixture {
 protected:
  // Station list made by the project's tool from the published list; "" when it cannot be made.
  std::string convertedList(const std::string& published) {
    const std::string src = tltest::sharedDataFile("astrometry/" + published);
    if (src.empty()) return "";
    const std::string out = path("stations.dat");
    return tool("stations", src, out) ? out : "";
  }
  void useList(const std::string& listFile) {
    (void)listFile;
    setKeys({{"STACOO", "${D}/stations.dat"}, {"POLE", "${D}/pole.dat"}});
    poleFile();
  }
};

TEST_F(Stations, SiderealAngleAndPrecession) {
  EXPECT_NEAR(tl::SIDTIM(2, 51544.5), std::fmod((24110.54841 + 43200.0) * M_PI / 43200.0, 2 * M_PI), 1e-12);
#ifdef TL_HAVE_ERFA
  for (double t : {41317.0, 51544.5, 55977.39239, 60000.75}) {
    EXPECT_NEAR(tl::SIDTIM(2, t), eraGmst82(2400000.5, t), 1e-9);
    double p[3][3], e[3][3];
    tl::PRCMAT(2, t, p);
    eraPmat76(2400000.5, t, e);
    for (int i = 0; i < 3; ++i)
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(p[i][k], e[i][k], 5e-10);  // arc seconds per radian taken as 206264.8
  }
#else
  GTEST_SKIP() << "ERFA absent";
#endif
}

// Geocentric observer positions of five observatories from the converted published
// list, against ERFA: geodetic coordinates (eraGc2gd / eraGd2gc, WGS84), Earth
// rotation by the Greenwich apparent sidereal angle (IAU 1982 + equation of the
// equinoxes) and the IAU 1976/1980 precession-nutation matrix.
TEST_F(Stations, FiveObservatoriesAgainstErfa) {
#ifndef TL_HAVE_ERFA
  GTEST_SKIP() << "ERFA absent";
#else
  const std::string list = convertedList("oorb_OBSCODE.dat");
  if (list.empty()) GTEST_SKIP() << "station list not made (reference data or Python absent)";
  useList(list);
  std::map<std::string, std::array<double, 3>> table;  // longitude, rho cos, rho sin as written
  std::ifstream in(list);
  std::string line;
  while (std::getline(in, line)) {
    // The published columns, every digit: longitude 4-13, rho cos phi' 14-21, rho sin phi' 22-30.
    if (line.size() >= 30 && line.compare(0, 4, "Code") != 0 && line.substr(13, 8).find_first_not_of(' ') != std::string::npos)
      table[line.substr(0, 3)] = {std::stod(line.substr(3, 10)), std::stod(line.substr(13, 8)), std::stod(line.substr(21, 9))};
  }
  const double tut = 55977.39239;  // 2012-02-20 09:25 UTC, taken as UT1
  double worst = 0.0;
  for (const char* code : {"000", "051", "568", "703", "704"}) {
    const auto& v = table.at(code);
    const double lon = v[0] * M_PI / 180.0;
    const double ref[3] = {6378137.0 * v[1] * std::cos(lon), 6378137.0 * v[1] * std::sin(lon), 6378137.0 * v[2]};
    double elong, phi, h, ef[3];
    ASSERT_EQ(eraGc2gd(ERFA_WGS84, const_cast<double*>(ref), &elong, &phi, &h), 0);
    ASSERT_EQ(eraGd2gc(ERFA_WGS84, elong, phi, h, ef), 0);
    double rz[3][3], tod[3], rnpb[3][3], j2000[3];
    eraIr(rz);
    eraRz(-(eraGmst82(2400000.5, tut) + eraEqeq94(2400000.5, tut)), rz);
    eraRxp(rz, ef, tod);
    eraPnm80(2400000.5, tut, rnpb);
    eraTrxp(rnpb, tod, j2000);
    std::string c = code;
    double xsta[3];
    ASSERT_EQ(tl::BEOSTA(2, c, tut, xsta, 1), 0);
    RecordProperty(std::string("station_") + code, "checked");
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(-xsta[k] * fktest::kAuMetres, j2000[k], 1.0) << code << " " << k;
      worst = std::max(worst, std::fabs(-xsta[k] * fktest::kAuMetres - j2000[k]));
    }
  }
  std::printf("largest difference from ERFA: %.3f m\n", worst);
#endif
}

// One station in both layouts: an old-style list (longitude counted westward,
// components in 1e-7 AU) and the observatory-code list give the same vector.
TEST_F(Stations, OldStyleAndObservatoryCodeLayoutsAgree) {
  const double ae = 6378137.0 / fktest::kAuMetres * 1e7;  // Earth radius in 1e-7 AU
  const double c = 0.83187, s = 0.55354, lonEast = 253.3409;
  char rec[128];
  std::snprintf(rec, sizeof rec, "704%30s%10.4f %7.1f%7.1f", "", 360.0 - lonEast, c * ae, s * ae);
  writeFile("old.dat", std::string("NUM  NAME\n") + rec + "\n");
  writeFile("mpc.dat", "Code  Long.    cos     sin\n704 253.3409 0.83187 0.55354  Lincoln\n");
  poleFile();
  double a[3], b[3];
  std::string code = "704";
  setKeys({{"STACOO", "${D}/old.dat"}, {"POLE", "${D}/pole.dat"}});
  tl::BEOSTA(2, code, 55977.4, a);
  tl::beostaState().reset();
  setKeys({{"STACOO", "${D}/mpc.dat"}, {"POLE", "${D}/pole.dat"}});
  tl::BEOSTA(2, code, 55977.4, b);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(a[k] * fktest::kAuMetres, b[k] * fktest::kAuMetres, 1500.0);
  // Both point away from the station's side: -XSTA is the geocentric station vector,
  // whose z component is positive for a northern observatory.
  EXPECT_LT(a[2], 0.0);
  EXPECT_LT(b[2], 0.0);
}

// The published list named directly (the HTML page, and the plain list with the
// page's header line put before it): every digit
// of the three fields is read (six decimals, the sign of rho sin phi' in its
// column), the same numbers as a free reading of the columns; the page's closing tag
// ends the list; the geocentre (500) is a station at the centre, the codes without
// constants are none.
TEST_F(Stations, PublishedListsReadDirectly) {
  for (const char* published : {"ObsCodes_2016_findorb.html", "oorb_OBSCODE.dat"}) {
    std::string src = tltest::sharedDataFile(std::string("astrometry/") + published);
    if (src.empty()) GTEST_SKIP() << "published list absent";
    if (src.find(".html") == std::string::npos) {
      std::ifstream plain(src);
      std::stringstream text;
      text << "Code  Long.   cos      sin    Name\n" << plain.rdbuf();
      src = writeFile("plain.dat", text.str());
    }
    tl::beostaState().reset();
    poleFile();
    setKeys({{"STACOO", src}, {"POLE", "${D}/pole.dat"}});
    std::string code = "G96";
    double x[3];
    int found = -1;
    ASSERT_EQ(exitCode([&] { found = tl::BEOSTA(2, code, 55977.4, x, 1); }), -1) << console();
    ASSERT_EQ(found, 0);
    std::map<std::string, std::array<double, 3>> expected;
    std::ifstream in(src);
    bool records = false;
    for (std::string l; std::getline(in, l);) {
      if (l.compare(0, 4, "Code") == 0) records = true;
      else if (records && l.size() >= 30 && l.substr(13, 8).find_first_not_of(' ') != std::string::npos)
        expected[l.substr(0, 3)] = {std::stod(l.substr(3, 10)), std::stod(l.substr(13, 8)), std::stod(l.substr(21, 9))};
    }
    ASSERT_GT(expected.size(), 1700u);
    std::size_t compared = 0;
    for (const auto& st : tl::beostaState().stations) {
      if (!st.onGround) continue;
      const auto it = expected.find(st.code);
      ASSERT_NE(it, expected.end()) << st.code;
      ++compared;
      EXPECT_NEAR(st.lon * 180.0 / M_PI, it->second[0], 1e-12) << st.code;
      EXPECT_EQ(st.c1, it->second[1]) << st.code;
      EXPECT_EQ(st.c2, it->second[2]) << st.code;
    }
    EXPECT_EQ(compared, expected.size()) << published;
    // Mt. Lemmon (G96): 0.845111 and +0.533614, and Cerro Tololo (W85) -0.499760.
    std::map<std::string, double> sines;
    for (const auto& st : tl::beostaState().stations) sines[st.code] = st.c2;
    EXPECT_EQ(sines["G96"], 0.533614);
    EXPECT_EQ(sines["W85"], -0.499760);
    code = "C51";
    EXPECT_EQ(tl::BEOSTA(2, code, 55977.4, x, 1), 3);
  }
}

// Hand-written and damaged records of the list of observatory codes: each is refused
// naming the file, the line and the field, or read as written.
TEST_F(Stations, DamagedObservatoryRecords) {
  struct Case {
    const char* record;
    const char* field;  // "" read; else the FIELD line of the refusal
    double sin;         // rho sin phi' read
  };
  const Case cases[] = {
      {"G96 249.211280.845111+0.533614Mt. Lemmon Survey", "", 0.533614},
      {"F51 203.7441 0.93624 +0.33725 Pan-STARRS", "", 0.33725},
      {"F51 203.7441 0.93624 0.35154  Pan-STARRS (tool layout)", "", 0.35154},
      {"051  18.4776 0.83180 -.55331  Cape (tool layout, southern)", "", -0.55331},
      {"F51 203.7441 0.93624 +33725   implied point", "RHO SIN PHI' (COLUMNS 22-30): NOT A NUMBER WITH ITS DECIMAL POINT", 0},
      {"F51 203.7441 0.93624 +0.3 725 blank inside", "RHO SIN PHI' (COLUMNS 22-30): NOT A NUMBER WITH ITS DECIMAL POINT", 0},
      {"F51          0.93624 +0.33725 blank longitude", "LONGITUDE EAST (COLUMNS 4-13): BLANK", 0},
      {"F51 203.7441         +0.33725 one constant blank", "RHO COS PHI' (COLUMNS 14-21): BLANK", 0},
      {"F51 403.7441 0.93624 +0.33725 longitude", "LONGITUDE EAST (COLUMNS 4-13): OUTSIDE 0 TO 360 DEGREES", 0},
      {"F51 203.7441 9.93624 +0.33725 rho", "RHO COS PHI', RHO SIN PHI': NOT A PLACE ON THE EARTH", 0},
      {"F51 203.7441 0.93624x+0.33725 stray", "RHO COS PHI' (COLUMNS 14-21): NOT A NUMBER WITH ITS DECIMAL POINT", 0},
      // (A3,1X,F8.4,1X,F7.5,1X,F7.5) with the name after it: the name from column 30.
      {"703 249.2674 0.84532 0.53321 Catalina Sky Survey", "", 0.53321},
      {"051  18.4776 0.83180 -.55331 Cape, southern", "", -0.55331},
      {"703 249.2674 0.84532 0.53321 2nd telescope (a digit first)", "", 0.53321},
      // ... but a number not as (F7.5) writes it, before a blank and a letter, is damaged.
      {"703 249.2674 0.84532 0.5332  Catalina", "RHO SIN PHI' (COLUMNS 22-30): NOT A NUMBER WITH ITS DECIMAL POINT", 0},
      {"703 249.2674 0.84532  0.5332 Catalina", "RHO SIN PHI' (COLUMNS 22-30): NOT A NUMBER WITH ITS DECIMAL POINT", 0},
      {"703 249.2674 0.84532 0.53 21 Catalina", "RHO SIN PHI' (COLUMNS 22-30): NOT A NUMBER WITH ITS DECIMAL POINT", 0},
      // Tabs between the fields (the columns depend on the tab stops), or before the name.
      {"703\t249.2674\t0.84532\t0.53321\tCatalina Sky Survey", "", 0.53321},
      {"004\t1.4625\t0.72520\t+0.68627\tToulouse", "", 0.68627},
      {"703 249.2674 0.84532 0.53321\tCatalina", "", 0.53321},
      {"G96 249.211280.845111+0.533614\tMt. Lemmon Survey", "", 0.533614},
      {"703\t249.2674\t0.84532\t0.5332x\tCatalina",
       "RHO SIN PHI' (FOURTH FIELD, SEPARATED BY TABS): NOT A NUMBER WITH ITS DECIMAL POINT: \"0.5332x\"", 0},
      {"703\t249.2674\t0.84532\t53321\tCatalina",
       "RHO SIN PHI' (FOURTH FIELD, SEPARATED BY TABS): NOT A NUMBER WITH ITS DECIMAL POINT: \"53321\"", 0},
      {"7034\t249.2674\t0.84532\t0.53321\tCatalina",
       "CODE (FIRST FIELD, SEPARATED BY TABS): LONGER THAN 3 CHARACTERS: \"7034\"", 0},
  };
  for (const Case& k : cases) {
    tl::beostaState().reset();
    out_.str("");
    writeFile("list.dat", std::string("Code  Long.   cos      sin    Name\n000   0.0000 0.62411 +0.77873 Greenwich\n") +
                              k.record + "\n");
    poleFile();
    setKeys({{"STACOO", "${D}/list.dat"}, {"POLE", "${D}/pole.dat"}});
    std::string code = "000";
    double x[3];
    if (*k.field == '\0') {
      int found = -1;
      ASSERT_EQ(exitCode([&] { found = tl::BEOSTA(2, code, 55977.4, x, 1); }), -1) << k.record << console();
      ASSERT_EQ(found, 0) << k.record << console();
      EXPECT_EQ(tl::beostaState().stations.back().c2, k.sin) << k.record;
    } else {
      EXPECT_EQ(exitCode([&] { tl::BEOSTA(2, code, 55977.4, x, 1); }), 2) << k.record;
      EXPECT_NE(console().find("INDEX #   2 DOESN'T MATCH THE REQUIRED FORMAT.\n                KEYWORD   : STACOO\n"
                               "                FILE NAME : " + path("list.dat") + "\n                LINE      : 3\n"
                               "                FIELD     : " + std::string(k.field)),
                std::string::npos)
          << k.record << console();
      // The layout the minor-planet mode expects, after the place.
      EXPECT_NE(console().find("                LAYOUT    : LIST OF OBSERVATORY CODES (HEADER \"Code\"): CODE 1-3, "
                               "EAST LONGITUDE (DEG) 4-13, RHO COS PHI'\n"),
                std::string::npos)
          << console();
    }
  }
}

// The old-style list: a component written without its decimal point is refused, not
// read with the point the layout implies.
TEST_F(Stations, OldStyleNumberWithoutItsPointRefused) {
  char rec[128];
  std::snprintf(rec, sizeof rec, "704%30s%10.4f %7.1f%7s", "", 106.6591, 3564.5, "23720");
  writeFile("old.dat", std::string("NUM  NAME\n") + rec + "\n");
  poleFile();
  setKeys({{"STACOO", "${D}/old.dat"}, {"POLE", "${D}/pole.dat"}});
  std::string code = "704";
  double x[3];
  EXPECT_EQ(exitCode([&] { tl::BEOSTA(2, code, 55977.4, x, 1); }), 2);
  EXPECT_NE(console().find("                LINE      : 2\n                FIELD     : B (COLUMNS 52-58): NOT A NUMBER "
                           "WITH ITS DECIMAL POINT: \"23720\""),
            std::string::npos)
      << console();
}

TEST_F(Stations, PublishedListsConvertedAndRead) {
  for (const char* published : {"ObsCodes_2016_findorb.html", "oorb_OBSCODE.dat"}) {
    tl::beostaState().reset();
    const std::string list = convertedList(published);
    if (list.empty()) GTEST_SKIP() << "station list not made";
    useList(list);
    std::string code = "F51";
    double x[3];
    ASSERT_EQ(tl::BEOSTA(2, code, 55977.4, x, 1), 0);
    EXPECT_GT(tl::beostaState().stations.size(), 1800u) << published;
    // Southern station: negative rho sin written as "-.nnnnn" and read back.
    code = "051";
    ASSERT_EQ(tl::BEOSTA(0, code, 55977.4, x, 1), 0);
    EXPECT_GT(x[2], 0.0);  // minus a southern station vector
    // Space-based codes have no parallax constants: not in the list, skipped in automatic mode.
    code = "C51";
    EXPECT_EQ(tl::BEOSTA(2, code, 55977.4, x, 1), 2);
  }
  EXPECT_GT(tl::beostaState().stations.size(), 2200u);
  EXPECT_LE(tl::beostaState().stations.size(), static_cast<std::size_t>(tl::FITKEP_MAXSTA));
}

TEST_F(Stations, ListErrorsAndTheDialogue) {
  poleFile();
  writeFile("nohead.dat", "000   0.0000 0.62411 0.77873\n");
  setKeys({{"STACOO", "${D}/nohead.dat"}, {"POLE", "${D}/pole.dat"}});
  std::string code = "000";
  double x[3];
  EXPECT_EQ(exitCode([&] { tl::BEOSTA(2, code, 55977.4, x); }), 2);
  EXPECT_NE(console().find("*** SR BEOSTA: TYPE OF STACOO FILE UNKNOWN:\n"
                           "TABLE HEADER REQUIRED TO START WITH \"Cod\" FOR MPC FILES\n"
                           "OR \"NUM\" FOR OLD-STYLE FILES.\n"
                           "                KEYWORD   : STACOO\n"
                           "                FILE NAME : " + path("nohead.dat") + "\n"),
            std::string::npos)
      << console();

  tl::beostaState().reset();
  writeFile("blank.dat", "Code\n000   0.0000 0.62411 0.77873\n\n001   0.1542 0.62992 0.77411\n");
  setKeys({{"STACOO", "${D}/blank.dat"}, {"POLE", "${D}/pole.dat"}});
  EXPECT_EQ(exitCode([&] { tl::BEOSTA(2, code, 55977.4, x); }), 2);
  EXPECT_NE(console().find("INDEX #   2 DOESN'T MATCH THE REQUIRED FORMAT.\n                KEYWORD   : STACOO\n"
                           "                FILE NAME : " + path("blank.dat") + "\n"),
            std::string::npos)
      << console();

  // One station more than the table holds: the dimension message, the file, the line of
  // that station and the layout.
  tl::beostaState().reset();
  {
    std::string many = "Code\n";
    for (int k = 0; k <= tl::FITKEP_MAXSTA; ++k) {
      const char* digits = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
      char rec[64];
      std::snprintf(rec, sizeof rec, "%c%c%c %8.4f 0.62411 +0.77873 Station\n", digits[k / 1296], digits[k / 36 % 36],
                    digits[k % 36], 0.01 * k);
      many += rec;
    }
    writeFile("many.dat", many);
  }
  setKeys({{"STACOO", "${D}/many.dat"}, {"POLE", "${D}/pole.dat"}});
  out_.str("");
  EXPECT_EQ(exitCode([&] { tl::BEOSTA(2, code, 55977.4, x); }), 2);
  EXPECT_NE(console().find("MAXIMUM DIMENSION \"MAXSTA\" EXCEEDED IN SR BEOSTA"), std::string::npos) << console();
  EXPECT_NE(console().find("                FILE NAME : " + path("many.dat") + "\n                LINE      : " +
                           std::to_string(tl::FITKEP_MAXSTA + 2) + "\n                FIELD     : STATION " +
                           std::to_string(tl::FITKEP_MAXSTA + 1) + ": MORE THAN"),
            std::string::npos)
      << console().substr(0, 3000);
  EXPECT_NE(console().find("                LAYOUT    : LIST OF OBSERVATORY CODES"), std::string::npos);

  // Interactive: an unknown code, answer 1 and an existing code: the new code is kept.
  tl::beostaState().reset();
  writeFile("two.dat", "Code\n000   0.0000 0.62411 0.77873\n000  90.0000 0.62411 0.77873\n");
  setKeys({{"STACOO", "${D}/two.dat"}, {"POLE", "${D}/pole.dat"}});
  feed("1\n000\n");
  code = "XYZ";
  double first[3];
  EXPECT_EQ(tl::BEOSTA(0, code, 55977.4, x), 0);
  EXPECT_EQ(code, "000");
  EXPECT_NE(console().find(" STATION-CODE  XYZ  NOT FOUND"), std::string::npos);
  tl::BEOSTA(0, code, 55977.4, first);
  EXPECT_EQ(first[0], x[0]);  // the first of two equal codes is used
  // Answers outside the choices 1 and 3 (the typed coordinates, 2, are not offered),
  // and a new code longer than three characters, are said and asked again: none puts
  // the observer at the geocentre.
  {
    const char* refused[] = {"9", "0", "-1", "2", "abc", "1 x", ""};
    std::string answers;
    for (const char* a : refused) answers += std::string(a) + "\n";
    feed(answers + "1\n0000\n000\n");
    out_.str("");
    code = "XYU";
    EXPECT_EQ(tl::BEOSTA(0, code, 55977.4, x), 0);
    EXPECT_EQ(code, "000");
    const std::string c = console();
    std::size_t n = 0;
    for (std::size_t p = c.find("ANSWER NOT READ: 1 (A NEW STATION-CODE) OR 3 (THE ZERO VECTOR) IS EXPECTED");
         p != std::string::npos; p = c.find("ANSWER NOT READ: 1 (A NEW", p + 1))
      ++n;
    EXPECT_EQ(n, std::size(refused)) << c;
    EXPECT_NE(c.find("ANSWER NOT READ: A STATION-CODE HAS THREE CHARACTERS"), std::string::npos) << c;
  }
  // The choice that is not available (typed coordinates) is not offered.
  EXPECT_EQ(console().find("ENTER STATION COORDINATES"), std::string::npos) << console();
  EXPECT_EQ(console().find("NOT YET IMPLEMENTED"), std::string::npos) << console();
  // The dialogue is asked once per code: the next observation of XYZ takes 000 unasked.
  out_.str("");
  feed("");
  code = "XYZ";
  EXPECT_EQ(tl::BEOSTA(0, code, 55977.5, x), 0);
  EXPECT_EQ(code, "000");
  EXPECT_EQ(console().find("NOT FOUND"), std::string::npos) << console();
  // Answer 3: zero vector, again for the code's next observation without a question;
  // end of input: reported as not found, for that code's later observations too.
  feed("3\n");
  code = "XYW";
  EXPECT_EQ(tl::BEOSTA(0, code, 55977.4, x), 1);
  EXPECT_EQ(x[0], 0.0);
  out_.str("");
  code = "XYW";
  EXPECT_EQ(tl::BEOSTA(0, code, 55977.5, x), 1);
  EXPECT_EQ(console().find("NOT FOUND"), std::string::npos) << console();
  feed("");
  code = "XYV";
  EXPECT_EQ(tl::BEOSTA(0, code, 55977.4, x), 2);
  feed("1\n000\n");
  code = "XYV";
  EXPECT_EQ(tl::BEOSTA(0, code, 55977.4, x), 2);
}

TEST_F(Stations, CcdStationFile) {
  const std::string block = "\\begin{Station_coordinate}\nx\n{%d}\n{%s}\n{%s}\n{       46.87722      7.46528    939.5}\n";
  auto blk = [&](int n, const std::string& id, const std::string& xyz) {
    char b[512];
    std::snprintf(b, sizeof b, block.c_str(), n, id.c_str(), xyz.c_str());
    return std::string(b);
  };
  writeFile("ccd.dat", blk(1, "ZIMMERWALD", "    4331283.5570   567549.8750  4633140.3510") +
                           blk(2, "BERN", "    4327000.0000   566000.0000  4637000.0000"));
  setKeys({{"STACOO", "${D}/ccd.dat"}});
  int number = 0, irc = -1;
  double x[3];
  ASSERT_EQ(exitCode([&] { tl::GSTACCD("BERN            ", number, x, irc); }), -1) << console();
  EXPECT_EQ(number, 2);
  EXPECT_EQ(irc, 0);
  EXPECT_DOUBLE_EQ(x[0], 4327000.0);
  EXPECT_EQ(exitCode([&] { tl::GSTACCD("NOWHERE", number, x, irc); }), 2);
  EXPECT_NE(console().find(" *** SR GSTACCD: Error reading " + path("ccd.dat") + "\n                Return Code: -1\n"
                           "                KEYWORD   : STACOO\n                FILE NAME : " + path("ccd.dat") +
                           "\n                LINE      : 12\n                FIELD     : STATION \"NOWHERE\" (IDENTIFIER, "
                           "FIRST 15 CHARACTERS): NOT IN THE FILE'S 2 BLOCKS (\"ZIMMERWALD\", \"BERN\")"),
            std::string::npos)
      << console();
  // Every refusal names the file, the line, the field and the layout CCD_MODE 1 expects:
  // the example's list of observatory codes named by mistake, damaged values, a block
  // cut short.
  struct Case {
    const char* what;
    std::string file;
    const char* field;  // the FIELD line's start
    int line;
  };
  const std::string zim = blk(1, "ZIMMERWALD", "    4331283.5570   567549.8750  4633140.3510");
  // A block of BERN whose number line is NUMBER as written.
  auto raw = [](const std::string& number) {
    return "\\begin{Station_coordinate}\nx\n" + number +
           "\n{BERN}\n{    4327000.0000   566000.0000  4637000.0000}\n{       46.87722      7.46528    939.5}\n";
  };
  std::ifstream example(tltest::sourceDir() + "/examples/root/GEN/FITKEP.STA");
  std::stringstream list;
  list << example.rdbuf();
  const Case cases[] = {
      {"the example's list of observatory codes", list.str(),
       "STATION \"BERN\" (IDENTIFIER, FIRST 15 CHARACTERS): NO STATION BLOCK; THE FILE BEGINS WITH \"Code\": A MINOR "
       "PLANET'S LIST OF OBSERVATORY CODES, NOT THE CCD SOFTWARE'S STATIONS",
       5},
      {"no block", "stations\n", "STATION \"BERN\" (IDENTIFIER, FIRST 15 CHARACTERS): NO STATION BLOCK (NO LINE", 1},
      {"X without its decimal point", zim + blk(2, "BERN", "      4327000000   566000.0000  4637000.0000"),
       "X Y Z (THIRD VALUE OF THE BLOCK): NOT READ AS (F16.4,1X,F13.4,1X,F13.4): \"      4327000000", 11},
      {"Y blank", zim + blk(2, "BERN", "    4327000.0000                4637000.0000"),
       "X Y Z (THIRD VALUE OF THE BLOCK): NOT READ AS", 11},
      {"a number of letters", zim + raw("{x}"), "STATION NUMBER (FIRST VALUE OF THE BLOCK): NOT READ AS (I5)", 9},
      {"no braces", zim + raw("2"), "STATION NUMBER (FIRST VALUE OF THE BLOCK): NO VALUE BETWEEN { AND }", 9},
      {"cut short", zim + "\\begin{Station_coordinate}\nx\n{2}\n",
       "BLOCK \\begin{Station_coordinate} CUT SHORT BY THE END OF THE FILE", 9},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    writeFile("ccd.dat", k.file);
    out_.str("");
    EXPECT_EQ(exitCode([&] { tl::GSTACCD("BERN            ", number, x, irc); }), 2);
    const std::string c = console();
    EXPECT_NE(c.find("                FILE NAME : " + path("ccd.dat") + "\n                LINE      : " +
                     std::to_string(k.line) + "\n                FIELD     : " + k.field),
              std::string::npos)
        << c;
    EXPECT_NE(c.find("                LAYOUT    : CCD_MODE 1: STATION FILE OF THE CCD SOFTWARE, ONE BLOCK PER STATION"),
              std::string::npos)
        << c;
  }
}

}  // namespace
