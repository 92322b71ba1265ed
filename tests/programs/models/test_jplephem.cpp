// JPL ephemeris reader: the project's DE200 file against Debian's independent
// reader (pluto) and the shared test points; record-length and date checks.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "m2_fixture.h"

#ifdef TL_HAVE_PLUTO
#include <pluto/jpleph.h>
#endif

namespace {

using m2test::Fixture;

class Jpl : public Fixture {
 protected:
  bool useMadeFile() {
    if (m2test::dataFile("de200.eph").empty()) return false;
    setKeys({{"JPLEPH", "${B}/de200.eph"}});
    return true;
  }
};

#define NEED_DE200()                                                                  \
  if (!useMadeFile()) GTEST_SKIP() << "DE200 file not made (casacore-data-jpl-de200)"

TEST_F(Jpl, JespltSplitsIntoWholeAndFraction) {
  double p[2];
  tl::JESPLT(2451545.25, p);
  EXPECT_EQ(p[0], 2451545.0);
  EXPECT_EQ(p[1], 0.25);
  tl::JESPLT(-1.25, p);
  EXPECT_EQ(p[0], -2.0);
  EXPECT_EQ(p[1], 0.75);
  tl::JESPLT(-3.0, p);
  EXPECT_EQ(p[0], -3.0);
  EXPECT_EQ(p[1], 0.0);
}

TEST_F(Jpl, JechebEvaluatesChebyshevSeriesAndRates) {
  // One component, 4 coefficients, 2 sub-intervals: f = sum c_i T_i(tc).
  const double c[8] = {1.0, 2.0, 3.0, 4.0, -1.0, 0.5, 0.25, 0.125};
  for (double t1 : {0.0, 0.2, 0.5, 0.7, 1.0}) {
    const double t[2] = {t1, 10.0};
    double pv[2];
    tl::JECHEB(c, t, 4, 1, 2, 2, pv);
    const int l = t1 < 0.5 ? 0 : 1;
    const double tc = t1 == 1.0 ? 1.0 : 2.0 * (2.0 * t1 - l) - 1.0;
    const double* k = c + 4 * l;
    const double f = k[0] + k[1] * tc + k[2] * (2 * tc * tc - 1) + k[3] * (4 * tc * tc * tc - 3 * tc);
    const double df = (k[1] + k[2] * 4 * tc + k[3] * (12 * tc * tc - 3)) * 2.0 * 2.0 / 10.0;
    EXPECT_NEAR(pv[0], f, 1e-14) << t1;
    EXPECT_NEAR(pv[1], df, 1e-14) << t1;
  }
}

#ifdef TL_HAVE_PLUTO
// Positions and velocities of every pair of bodies at 300 epochs over 1960-2060,
// nutations included, against pluto on the same records in 6608-byte records.
TEST_F(Jpl, AgreesWithPlutoReader) {
  NEED_DE200();
  const std::string other = m2test::dataFile("de200_6608.eph");
  if (other.empty()) GTEST_SKIP() << "6608-byte DE200 file not made";
  char names[400][6];
  double values[400];
  void* eph = jpl_init_ephemeris(other.c_str(), names, values);
  ASSERT_NE(eph, nullptr);
  tl::jplState().ctrl.ncomp = 2;
  double worstPos = 0, worstVel = 0;
  int compared = 0;
  const double jd0 = 2436912.5, jd1 = 2473488.5;
  for (int i = 0; i < 300; ++i) {
    const double jd = jd0 + (jd1 - jd0) * (i + 0.37) / 300.0;
    const int target = 1 + i % 14;
    const int centre = 1 + (i * 7 + 3) % 13;
    double ours[6] = {}, theirs[6] = {};
    ASSERT_EQ(tl::JEPEPH(jd, target, centre, ours), 0) << jd << " " << target << " " << centre;
    ASSERT_EQ(jpl_pleph(eph, jd, target, centre, theirs, 1), 0);
    const int n = target == 14 ? 2 : 3;
    for (int k = 0; k < n; ++k) {
      worstPos = std::max(worstPos, std::fabs(ours[k] - theirs[k]));
      worstVel = std::max(worstVel, std::fabs(ours[n + k] - theirs[n + k]));
    }
    ++compared;
  }
  jpl_close_ephemeris(eph);
  std::printf("JEPEPH vs pluto: %d epochs, max position difference %.3g AU, velocity %.3g AU/day\n",
              compared, worstPos, worstVel);
  EXPECT_LT(worstPos, 1e-12);
  EXPECT_LT(worstVel, 1e-12);
}
#endif

// The shared test points (testpo layout), computed independently from the shared copy.
TEST_F(Jpl, AgreesWithSharedTestPoints) {
  NEED_DE200();
  TL_SHARED_FILE_OR_SKIP(testpo, "jpl/testpo_generated.200");
  std::ifstream in(testpo);
  std::string line;
  bool data = false;
  int count = 0;
  double worst = 0;
  tl::jplState().ctrl.ncomp = 2;
  while (std::getline(in, line)) {
    if (!data) {
      data = line.rfind("EOT", 0) == 0;
      continue;
    }
    std::istringstream s(line);
    int de, target, centre, coord;
    std::string date;
    double jd, value;
    if (!(s >> de >> date >> jd >> target >> centre >> coord >> value)) continue;
    double r[6] = {};
    if (target == 15) {
      EXPECT_EQ(tl::JEPEPH(jd, target, centre, r), 1);  // DE200 has no librations
      continue;
    }
    ASSERT_EQ(tl::JEPEPH(jd, target, centre, r), 0) << line;
    const double d = std::fabs(r[coord - 1] - value);
    worst = std::max(worst, d);
    EXPECT_LT(d, 2e-13) << line;
    ++count;
  }
  std::printf("JEPEPH vs testpo_generated.200: %d values, max difference %.3g\n", count, worst);
  EXPECT_GT(count, 100);
}

TEST_F(Jpl, RangeEndsAndBodyRelations) {
  NEED_DE200();
  tl::JplState& s = tl::jplState();
  s.ctrl.ncomp = 1;
  double r[6] = {9, 9, 9, 9, 9, 9};
  // Target equal to centre: zeros without reading a data record.
  ASSERT_EQ(tl::JEPEPH(2451545.0, 5, 5, r), 0);
  EXPECT_EQ(r[0], 0.0);
  EXPECT_EQ(r[3], 9.0);  // component count 1: only three values written
  EXPECT_EQ(s.reads, 0);
  // Two dates in one record read it once.
  ASSERT_EQ(tl::JEPEPH(2451545.0, 11, 3, r), 0);
  ASSERT_EQ(tl::JEPEPH(2451546.0, 11, 3, r), 0);
  EXPECT_EQ(s.reads, 1);
  // Moon relative to Earth and the reverse; Earth relative to the Earth-Moon barycentre.
  double moon[3], earth[3], emb[3], back[3];
  ASSERT_EQ(tl::JEPEPH(2451545.0, 10, 3, moon), 0);
  ASSERT_EQ(tl::JEPEPH(2451545.0, 3, 10, earth), 0);
  ASSERT_EQ(tl::JEPEPH(2451545.0, 3, 13, emb), 0);
  ASSERT_EQ(tl::JEPEPH(2451545.0, 13, 3, back), 0);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(earth[k], -moon[k]);
    EXPECT_NEAR(emb[k], -moon[k] / (1.0 + s.head.emrat), 1e-18);
    EXPECT_NEAR(back[k], -emb[k], 1e-18);
  }
  // The last date of the file is evaluated in the last record; the first date's 0 h
  // is accepted and every date before it rejected with the message.
  EXPECT_EQ(tl::JEPEPH(s.head.ss[1], 10, 3, r), 0);
  EXPECT_EQ(tl::JEPEPH(s.head.ss[0], 10, 3, r), 0);
  EXPECT_TRUE(messages().empty());
  EXPECT_EQ(tl::JEPEPH(s.head.ss[0] - 1e-6, 10, 3, r), 1);
  // The message gives the epoch and the file's span, as Julian dates and dates.
  EXPECT_EQ(0u, messages().find("\n *** SR JEPEPH: ERROR RETURN FROM CALL TO JESTAT\n"
                                "                 EPOCH OUT OF RANGE\n"
                                "                KEYWORD   : JPLEPH\n"
                                "                FILE NAME : " + m2test::dataFile("de200.eph") + "\n"
                                "                EPOCH     : JD 2436912.5  (1959-12-10 00:00:00)\n"
                                "                FILE SPAN : JD 2436912.5  (1959-12-10 00:00:00) TO "))
      << messages();
  clearMessages();
  EXPECT_EQ(tl::JEPEPH(s.head.ss[1] + 0.5, 10, 3, r), 1);
  EXPECT_FALSE(messages().empty());
  // Librations are not in DE200: 1 without a message.
  clearMessages();
  EXPECT_EQ(tl::JEPEPH(2451545.0, 15, 0, r), 1);
  EXPECT_TRUE(messages().empty());
  EXPECT_EQ(tl::JEPEPH(2451545.0, 16, 3, r), 1);
  EXPECT_NE(messages().find("ILLEGAL BODY NUMBER"), std::string::npos);
}

TEST_F(Jpl, KilometresAndSeconds) {
  NEED_DE200();
  tl::jplState().ctrl.km = true;
  tl::jplState().ctrl.ncomp = 2;
  double km[6];
  ASSERT_EQ(tl::JEPEPH(2451545.0, 10, 3, km), 0);
  tl::jplState().reset();
  tl::jplState().ctrl.ncomp = 2;
  double au[6];
  ASSERT_EQ(tl::JEPEPH(2451545.0, 10, 3, au), 0);
  const double a = tl::jplState().head.au;
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(km[k], au[k] * a, 1e-6);
    EXPECT_NEAR(km[3 + k], au[3 + k] * a / 86400.0, 1e-9);
  }
  EXPECT_GT(std::sqrt(km[0] * km[0] + km[1] * km[1] + km[2] * km[2]), 350000.0);
}

// The publisher's 6608-byte records and the padded 26432-byte copy are both read
// without any setting, with the same results.
TEST_F(Jpl, ReadsBothRecordLengths) {
  TL_SHARED_FILE_OR_SKIP(bytes6608, "jpl/lnxp2000p2001.200");
  TL_SHARED_FILE_OR_SKIP(padded, "jpl/lnxp2000p2001_rec26432.200");
  double r[2][6];
  const char* files[2] = {"${S}/jpl/lnxp2000p2001.200", "${S}/jpl/lnxp2000p2001_rec26432.200"};
  const std::size_t lengths[2] = {6608, 26432};
  for (int f = 0; f < 2; ++f) {
    tl::FileUnits::instance().reset();
    tl::FileUnits::instance().setConsole(&in_, &out_);
    tl::jplState().reset();
    setKeys({{"JPLEPH", files[f]}});
    tl::jplState().ctrl.ncomp = 2;
    ASSERT_EQ(tl::JEPEPH(2451700.25, 10, 3, r[f]), 0) << messages();
    EXPECT_EQ(tl::jplState().recordLength, lengths[f]);
  }
  for (int k = 0; k < 6; ++k) EXPECT_EQ(r[0][k], r[1][k]);
  // The Moon's distance lies between 356000 and 407000 km (0.00238 to 0.00272 AU).
  const double d = std::sqrt(r[0][0] * r[0][0] + r[0][1] * r[0][1] + r[0][2] * r[0][2]);
  EXPECT_GT(d, 0.00238);
  EXPECT_LT(d, 0.00272);
}

TEST_F(Jpl, ReadsTheSharedPaddedCopyAndRefusesForeignFiles) {
  TL_SHARED_FILE_OR_SKIP(padded, "jpl/lnxp2000p2001_rec26432.200");
  setKeys({{"JPLEPH", "${S}/jpl/lnxp2000p2001_rec26432.200"}});
  tl::jplState().ctrl.ncomp = 1;
  double r[3];
  ASSERT_EQ(tl::JEPEPH(2451545.0, 11, 3, r), 0);
  EXPECT_NEAR(std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]), 0.9833, 0.001);
  // A big-endian DE405 file: header values make no sense in this byte order.
  TL_SHARED_FILE_OR_SKIP(de405, "jpl/unxp0003.405-bigendian-edited-header");
  tl::FileUnits::instance().reset();
  tl::FileUnits::instance().setConsole(&in_, &out_);
  tl::jplState().reset();
  setKeys({{"JPLEPH", "${S}/jpl/unxp0003.405-bigendian-edited-header"}});
  tl::jplState().ctrl.ncomp = 1;
  EXPECT_EQ(exitCode([&] { tl::JEPEPH(2452640.0, 11, 3, r); }), 2);
  EXPECT_NE(messages().find(" *** SR JEOPEN: "), std::string::npos) << messages();
}

// The first six records of the made file (header, constants, four data records of
// 32 days from FIRST); with END the header's last date is set to it.
std::vector<char> firstRecords(double end = 0.0) {
  std::ifstream in(m2test::dataFile("de200.eph"), std::ios::binary);
  std::vector<char> data(26432 * 6);
  in.read(data.data(), static_cast<std::streamsize>(data.size()));
  if (end != 0.0) std::memcpy(data.data() + 2660, &end, sizeof end);
  return data;
}
constexpr double kFirst = 2436912.5;

TEST_F(Jpl, RefusesARecordWithWrongDates) {
  NEED_DE200();
  // A whole file of four data records, one record's dates spoilt.
  std::vector<char> data = firstRecords(kFirst + 4 * 32.0);
  double bad = 1.0;
  std::memcpy(data.data() + 26432 * 4, &bad, sizeof bad);  // record 5
  std::ofstream(dir_ + "/bad.eph", std::ios::binary).write(data.data(), static_cast<std::streamsize>(data.size()));
  setKeys({{"JPLEPH", "${D}/bad.eph"}});
  tl::jplState().ctrl.ncomp = 1;
  double r[3];
  EXPECT_EQ(tl::JEPEPH(kFirst + 10.0, 10, 3, r), 0);
  EXPECT_EQ(tl::JEPEPH(kFirst + 70.0, 10, 3, r), 1);
  EXPECT_NE(messages().find(" *** SR JESTAT: WRONG DATES IN JPL EPHEMERIS RECORD"), std::string::npos);
  EXPECT_NE(messages().find("KEYWORD   : JPLEPH\n                FILE NAME : " + dir_ + "/bad.eph\n"), std::string::npos)
      << messages();
  // The last date of the file is read from its last record; a date after it is out of
  // range, and the message names the file.
  clearMessages();
  EXPECT_EQ(tl::JEPEPH(kFirst + 128.0, 10, 3, r), 0) << messages();
  EXPECT_EQ(tl::JEPEPH(kFirst + 129.0, 10, 3, r), 1);
  EXPECT_NE(std::string::npos, messages().find(" *** SR JEPEPH: ERROR RETURN FROM CALL TO JESTAT\n"
                                               "                 EPOCH OUT OF RANGE\n"))
      << messages();
  EXPECT_NE(std::string::npos, messages().find("                FILE NAME : " + dir_ + "/bad.eph\n"))
      << messages();
}

// A file that ends before the span of its header (cut after a record, or inside one)
// is refused when it is opened, naming the file and the records it lacks; a date
// inside the records it holds does not make it usable.
TEST_F(Jpl, RefusesAFileShorterThanItsHeaderSays) {
  NEED_DE200();
  struct Case {
    const char* name;
    double end;         // the header's last date (0: as made, 1960 to 2060)
    std::size_t bytes;  // bytes written of the six records
    const char* needed;
  };
  const Case cases[] = {
      {"cut.eph", 0.0, 26432 * 6, "RECORDS NEEDED: "},
      {"inside.eph", kFirst + 4 * 32.0, 26432 * 5 + 1000, "RECORDS NEEDED: 6 (HEADER, CONSTANTS AND 4 DATA RECORDS)"},
      {"onemore.eph", kFirst + 4 * 32.0 + 0.5, 26432 * 6, "RECORDS NEEDED: 7 (HEADER, CONSTANTS AND 5 DATA RECORDS)"},
  };
  for (const Case& c : cases) {
    tl::FileUnits::instance().reset();
    tl::FileUnits::instance().setConsole(&in_, &out_);
    tl::jplState().reset();
    clearMessages();
    const std::vector<char> data = firstRecords(c.end);
    std::ofstream(dir_ + "/" + c.name, std::ios::binary).write(data.data(), static_cast<std::streamsize>(c.bytes));
    setKeys({{"JPLEPH", std::string("${D}/") + c.name}});
    tl::jplState().ctrl.ncomp = 1;
    double r[3];
    EXPECT_EQ(exitCode([&] { tl::JEPEPH(kFirst + 10.0, 10, 3, r); }), 2) << c.name;
    const std::string m = messages();
    EXPECT_NE(m.find(" *** SR JEOPEN: JPL EPHEMERIS SHORTER THAN ITS HEADER SAYS"), std::string::npos) << m;
    EXPECT_NE(m.find(c.needed), std::string::npos) << m;
    EXPECT_NE(m.find("RECORDS FOUND : " + std::to_string(c.bytes / 26432) + " WHOLE RECORDS"), std::string::npos) << m;
    EXPECT_NE(m.find("KEYWORD   : JPLEPH\n                FILE NAME : " + dir_ + "/" + c.name + "\n"),
              std::string::npos)
        << m;
  }
}

}  // namespace
