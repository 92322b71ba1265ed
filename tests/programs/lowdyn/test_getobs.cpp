// Position pseudo-observations: precise files (time systems, satellite choice,
// rotation to the inertial frame against ERFA), PPD weights, tabular files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "../../common/testdata.h"
#include "getobs.h"
#include "lowdynfixture.h"
#include "pole.h"
#include "precnut.h"
#include "precorb.h"
#include "taborbit.h"

#ifdef TL_HAVE_ERFA
#include <erfa.h>
#endif

using namespace tl;

namespace {

constexpr double AS = 206264.806;
const double XP = 0.1 / AS, YP = 0.3 / AS, UT1 = -0.2 / 86400.0, GPSUTC = 18.0 / 86400.0;

// Pole file of constant values, one record a day from Y-M-D for N days.
std::string poleFile(int y, int m, int d, int n) {
  std::string models = "CELESTIAL POLE OFFSETS:NO        " + std::string(36, ' ') + "NO        ";
  std::string s = "TEST POLE FILE\n----\n" + models +
                  "\n    DATE   TIME   X-POLE   Y-POLE   UT1-UTC  GPS-UTC\nunits\n----\n";
  for (int i = 0; i < n; ++i) {
    int dd = d + i, mm = m, yy = y;
    static const int len[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    while (dd > len[mm - 1]) {
      dd -= len[mm - 1];
      if (++mm > 12) mm = 1, ++yy;
    }
    char b[128];
    std::snprintf(b, sizeof b, "%4d %2d %2d %2d %2d %8.5f %8.5f %9.6f  %2d. %-3s %8.5f%8.5f%9.6f\n", yy, mm, dd, 0,
                  0, 0.1, 0.3, -0.2, 18, "C04", 0.0001, 0.0001, 0.00001);
    s += b;
  }
  return s;
}

#ifdef TL_HAVE_ERFA
// Inertial position of the Earth-fixed R at the GPS epoch T with ERFA's IAU 1976
// precession, IAU 1980 nutation and 1982 sidereal time.
void erfaInertial(double t, double xp, double yp, double ut1utc, double gpsutc, const double r[3], double out[3]) {
  const double tt = t + 51.184 / 86400.0;
  double p[3][3], n[3][3], rpom[3][3], c[3][3];
  eraPmat76(2400000.5, tt, p);
  eraNutm80(2400000.5, tt, n);
  const double theta = eraGmst82(2400000.5, t - gpsutc + ut1utc) + n[1][0];
  eraPom00(xp, yp, 0.0, rpom);
  double v[3];
  double rr[3] = {r[0], r[1], r[2]};
  eraTrxp(rpom, rr, v);  // Earth-fixed to the terrestrial intermediate frame
  eraRxr(n, p, c);
  eraRz(theta, c);      // inertial to terrestrial intermediate: Rz(theta) N P
  eraTrxp(c, v, out);
}
#endif

}  // namespace

// Every time system the SP3 format names, to GPS time (GPS-UTC 18 s): the offsets
// the systems define, and a system the program does not know flagged.
TEST(PrecEpochToGps, TimeSystems) {
  const double s = 1.0 / 86400.0, gpsutc = 18.0 * s;
  const struct {
    const char* ts;
    double gps;  // MJD of the label 100.0
    bool known;
  } cases[] = {{"GPS", 100.0, true},           {"", 100.0, true},           {"ccc", 100.0, true},
               {"GAL", 100.0, true},           {"QZS", 100.0, true},        {"IRN", 100.0, true},
               {"TAI", 100.0 - 19.0 * s, true}, {"BDT", 100.0 + 14.0 * s, true}, {"UTC", 100.0 + 18.0 * s, true},
               {"GLO", 100.0 - 0.125 + 18.0 * s, true}, {"TT ", 100.0, false},    {"XYZ", 100.0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ts);
    bool known = !c.known;
    EXPECT_NEAR(c.gps, precEpochToGps(100.0, c.ts, gpsutc, known), 1e-12);
    EXPECT_EQ(c.known, known);
  }
}

namespace {
std::string tabFile(int min0, int n, bool split = false);
}  // namespace

class Getobs : public LowdynFileTest {
 protected:
  // The input file names FILES (full paths) under TABFILL, with the auxiliary file in
  // the test folder, and is written.
  void useTabularFiles(const std::vector<std::string>& files) {
    keys["TABFILL"] = files;
    keys["TABFILL_EXT_COL_2"] = {"."};
    keys["TABFILL_PTH_COL_2"] = {"."};
    keys["TABAUX"] = {(dir / "TABAUX.TMP").string()};
    writeInput();
  }
  // GETOBS on the tabular file of tabFile(0, 3) whose last record's X (km) is the text
  // X, right-aligned in its field; returns the exit status.
  int tabularWithLastX(const std::string& x) {
    RdtfilState::instance().reset();
    std::string text = tabFile(0, 3);
    const std::size_t last = text.rfind('\n', text.size() - 2) + 1;
    text.replace(last + 5, 25, std::string(25 - x.size(), ' ') + x);
    useTabularFiles({file("A.TAB", text)});
    GetobsOptions o;
    o.tabsp3 = 2;
    o.sattyp = 2;
    PseudoObservations obs;
    clearOut();
    return run([&] { GETOBS(o, obs); });
  }
  void SetUp() override {
    LowdynFileTest::SetUp();
    precnutState().reset();
    poleState().reset();
  }
  std::string pole;
  void TearDown() override {
    if (!pole.empty()) std::filesystem::remove(pole);
    precnutState().reset();
    poleState().reset();
    LowdynFileTest::TearDown();
  }
  // A precise file of layout CODE and time system TS with satellites SATS over
  // NEPO epochs of 60 s from T0; position of satellite i at epoch k: POS(i, k).
  std::string precise(const std::string& name, int code, const std::string& ts, std::vector<int> sats, double t0,
                      int nepo, const std::function<std::array<double, 3>(int, int)>& pos) {
    const std::string path = (dir / name).string();
    EXPECT_EQ(0, run([&] {
      const std::string title[4] = {"", "", "", ""};
      std::vector<int> acc(sats.size(), 5);
      std::string agency = "TLN";
      WTPREH(path, 30, code, static_cast<int>(sats.size()), sats.data(), acc.data(), t0, nepo, 60.0, title, "ORBIT",
             "ITRF", "FIT", agency, ts, 1.25, 1.025);
      for (int k = 0; k < nepo; ++k) {
        std::vector<double> p;
        for (std::size_t i = 0; i < sats.size(); ++i)
          for (double x : pos(static_cast<int>(i), k)) p.push_back(x);
        const int iw[2] = {0, 0};
        int irc = 0;
        WTPREI(30, code, iw, static_cast<int>(sats.size()), sats.data(), t0 + k * 60.0 / 86400.0, p.data(), nullptr,
               nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, irc);
      }
      tl::writeLine(30, "EOF");  // a complete SP3 file ends with its EOF line
      tl::closeUnit(30);
    })) << out();
    return path;
  }
  void inputFor(const std::vector<std::string>& files) {
    keys["PREFIL"] = files;
    keys["PREFIL_EXT_COL_2"] = {"."};
    keys["PREFIL_PTH_COL_2"] = {"."};
    // Pole file names have at most 32 characters.
    pole = "/tmp/tlpole_" + std::to_string(getpid()) + ".dat";
    std::ofstream(pole) << poleFile(2018, 12, 22, 16);
    keys["POLE"] = {pole};
    writeInput();
  }
};

namespace {
std::array<double, 3> leo(int i, int k) {
  const double a = 0.001 * k + i;
  return {7.0e6 * std::cos(a) + 0.123, 7.0e6 * std::sin(a) - 0.456, 1.0e6 * (i + 1)};
}
}  // namespace

TEST_F(Getobs, PreciseFilesUnionOrderAndSelection) {
  const double t0 = 58476.5;
  // The second file is earlier; satellite 2 has no position at its epoch 1.
  const std::string a = precise("A.SP3", 2, "", {1, 2}, t0, 3, leo);
  const std::string b = precise("B.SP3", 2, "", {2, 3}, t0 - 0.01, 3, [](int i, int k) {
    return (i == 0 && k == 1) ? std::array<double, 3>{0, 0, 0} : leo(i, k);
  });
  inputFor({a, b});
  GetobsOptions o;
  o.satnum = -99;
  PseudoObservations obs;
  ASSERT_EQ(0, run([&] { GETOBS(o, obs); })) << out();
  EXPECT_EQ((std::vector<int>{1, 2, 3}), obs.svns());
  ASSERT_EQ(3u, obs.sats[0].size());
  ASSERT_EQ(5u, obs.sats[1].size());  // 3 from A, 2 from B
  EXPECT_EQ(3u, obs.sats[2].size());
  const std::vector<double> t1 = obs.sats[1].epochs();
  EXPECT_TRUE(std::is_sorted(t1.begin(), t1.end()));
  EXPECT_NEAR(t0 - 0.01, obs.sats[1].obs[0].epoch, 1e-10);
  EXPECT_NEAR(t0, obs.sats[1].obs[2].epoch, 1e-10);
  EXPECT_NEAR(60.0, obs.spacing, 1e-4);
  for (std::size_t k = 0; k < 3; ++k) {
    const auto r = leo(0, static_cast<int>(k));
    EXPECT_NEAR(std::hypot(r[0], r[1], r[2]), std::hypot(obs.sats[0].obs[k].value[0], obs.sats[0].obs[k].value[1], obs.sats[0].obs[k].value[2]), 1e-4);
    EXPECT_EQ(1, obs.sats[0].obs[k].type);
    EXPECT_EQ(1.0, obs.sats[0].obs[k].sigma);
    EXPECT_EQ(0.0, obs.sats[0].obs[k].length);
  }
  EXPECT_EQ("", out());

  // One satellite: a file without it is skipped silently.
  o.satnum = 3;
  ASSERT_EQ(0, run([&] { GETOBS(o, obs); }));
  EXPECT_EQ((std::vector<int>{3}), obs.svns());
  EXPECT_EQ(3u, obs.sats[0].size());
  EXPECT_EQ("", out());
  o.satnum = 0;
  EXPECT_EQ(1, run([&] { GETOBS(o, obs); }));
  EXPECT_EQ("\n\n *** SR GETOBS: ILLEGAL SVN:     0\n\n\n", out());
}

// A multi-system file: a satellite of a system without a satellite number
// (BeiDou C02 here) is left out of a run of all satellites with a warning; a
// selected satellite is taken alone; a selected satellite of no file is named.
TEST_F(Getobs, MultiSystemFilesAndTheSelectedSatellite) {
  const double t0 = 58476.5;
  const std::string m = precise("M.SP3", 4, "GPS", {1, 2, 101}, t0, 3, leo);
  {
    std::stringstream text;
    text << std::ifstream(m).rdbuf();
    std::string t = text.str();
    for (std::size_t at; (at = t.find("G02")) != std::string::npos;) t.replace(at, 3, "C02");
    std::ofstream(m) << t;
  }
  inputFor({m});
  struct Case {
    int satnum;
    int status;
    std::vector<int> svn;
    std::string message;
  } cases[] = {
      {-99, 0, {1, 101},
       "\n ### SR GETOBS: SATELLITES OF SYSTEMS WITHOUT A SATELLITE NUMBER LEFT OUT\n"
       "                SATELLITES LEFT OUT: 1\n"
       "                SATELLITES:          C02\n"
       "                KEYWORD   : PREFIL\n"
       "                FILE NAME : " + m + "\n\n"},
      {101, 0, {101}, ""},
      {1, 0, {1}, ""},
      {5, 1, {},
       "\n *** SR GETOBS: SATELLITE NOT FOUND IN THE PRECISE ORBIT FILES\n"
       "                SATELLITE NUMBER (SATNUM): 5  (G05)\n"
       "                FILES READ:                1\n"
       "                KEYWORD   : PREFIL\n"
       "                FILE NAME : " + m + "\n\n"},
      {102, 1, {}, "(R02)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.satnum);
    clearOut();
    GetobsOptions o;
    o.satnum = c.satnum;
    PseudoObservations obs;
    ASSERT_EQ(c.status, run([&] { GETOBS(o, obs); })) << out();
    if (c.status == 0) {
      EXPECT_EQ(c.svn, obs.svns());
      for (const auto& so : obs.sats) EXPECT_EQ(3u, so.size());
      EXPECT_EQ(c.message, out());
    } else if (c.message[0] == '\n') {
      EXPECT_EQ(c.message, out());
    } else {
      EXPECT_NE(std::string::npos, out().find(c.message)) << out();
    }
  }
}

TEST_F(Getobs, DeclaredTimeSystemsAndTheEarthOrientationModel) {
  const double t0 = 58476.5;
  const std::string utc = precise("U.SP3", 4, "UTC", {974}, t0, 2, leo);
  const std::string glo = precise("G.SP3", 4, "GLO", {974}, t0, 2, leo);
  inputFor({utc, glo});
  GetobsOptions o;
  PseudoObservations obs;
  ASSERT_EQ(0, run([&] { GETOBS(o, obs); })) << out();
  ASSERT_EQ(4u, obs.sats[0].size());
  EXPECT_NEAR(t0 - 0.125 + 18.0 / 86400.0, obs.sats[0].obs[0].epoch, 1e-10);  // GLO: UTC + 3 h
  EXPECT_NEAR(t0 + 18.0 / 86400.0, obs.sats[0].obs[2].epoch, 1e-10);          // UTC + GPS-UTC
  EXPECT_EQ(std::string::npos, out().find("###")) << out();

  // A time system the program cannot convert is refused, naming it and the file.
  const std::string tt = precise("T.SP3", 4, "TT", {974}, t0, 2, leo);
  inputFor({tt});
  EXPECT_EQ(1, run([&] { GETOBS(o, obs); }));
  EXPECT_NE(std::string::npos, out().find(" *** SR GETOBS: TIME SYSTEM OF A PRECISE ORBIT FILE NOT KNOWN")) << out();
  EXPECT_NE(std::string::npos, out().find("TIME SYSTEM: TT")) << out();
  EXPECT_NE(std::string::npos, out().find("T.SP3")) << out();
  inputFor({utc, glo});

#ifdef TL_HAVE_ERFA
  // The rotation against ERFA, with and without the pole data.
  for (int eop : {1, 2}) {
    SCOPED_TRACE(eop);
    inputFor({utc});
    o.eopPa = eop;
    precnutState().reset();
    poleState().reset();
    ASSERT_EQ(0, run([&] { GETOBS(o, obs); })) << out();
    const auto r = leo(0, 1);
    double ref[3];
    if (eop == 1) {
      erfaInertial(obs.sats[0].obs[1].epoch, XP, YP, UT1, GPSUTC, r.data(), ref);
    } else {
      erfaInertial(obs.sats[0].obs[1].epoch, 0, 0, 0, 0, r.data(), ref);
    }
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(ref[j], obs.sats[0].obs[1].value[j], 0.01) << j;
  }
#endif
}

TEST_F(Getobs, RealLowOrbiterFileInTai) {
  TL_SHARED_FILE_OR_SKIP(path, "sp3/principia_ssas3a20.b18358.e19003.DG_.sp3");
  inputFor({path});
  GetobsOptions o;
  PseudoObservations obs;
  ASSERT_EQ(0, run([&] { GETOBS(o, obs); })) << out();
  EXPECT_EQ("", out());
  ASSERT_EQ((std::vector<int>{974}), obs.svns());
  EXPECT_EQ(13109u, obs.sats[0].size());
  // 2018-12-24 21:56:00 TAI is 21:55:41 GPS time.
  EXPECT_NEAR(58476.0 + (21 * 3600 + 55 * 60 + 41) / 86400.0, obs.sats[0].obs[0].epoch, 1e-9);
  EXPECT_NEAR(60.0, obs.spacing, 1e-4);
  // The first record: -4380.408826 769.413868 -5647.173482 km.
  const double r[3] = {-4380408.826, 769413.868, -5647173.482};
  EXPECT_NEAR(std::hypot(r[0], r[1], r[2]), std::hypot(obs.sats[0].obs[0].value[0], obs.sats[0].obs[0].value[1], obs.sats[0].obs[0].value[2]), 1e-4);  // interpolated matrices: 0.1 mm
#ifdef TL_HAVE_ERFA
  double ref[3];
  erfaInertial(obs.sats[0].obs[0].epoch, XP, YP, UT1, GPSUTC, r, ref);
  for (int j = 0; j < 3; ++j) EXPECT_NEAR(ref[j], obs.sats[0].obs[0].value[j], 0.01) << j;
#endif
}

namespace {
// The nine header lines of a PPD file: satellite 974 (SENTINEL-3A), reference epoch
// MJD 58476.0.
std::string ppdHeader() {
  std::string text = "L1\nL2\nL3\nL4\n";
  char b[200];
  std::snprintf(b, sizeof b, "%22s%4d%12s%-16s\n", "SATELLITE NUMBER:", 974, "", "SENTINEL-3A");
  text += b;
  std::snprintf(b, sizeof b, "%21s%10.1f\n", "REFERENCE EPOCH:", 58476.0);
  text += b;
  return text + "L7\nL8\nL9\n";
}
}  // namespace

TEST_F(Getobs, PpdFileWeights) {
  std::string text = ppdHeader();
  char b[200];
  const double rec[][3] = {{1, 0.5, 0.25}, {2, 0.1, 0.05}, {1, 0.0, 0.03}, {3, 0.02, 0.001}};
  for (int i = 0; i < 4; ++i) {
    std::snprintf(b, sizeof b, "%3d %17.12f %17.12f %14.4f %14.4f %14.4f %8.4f\n", static_cast<int>(rec[i][0]),
                  0.001 * i, 0.001 * i + rec[i][2], 7000000.0 + i, 1.0, 2.0, rec[i][1]);
    text += b;
  }
  keys["PPDFIL"] = {file("ORB.PPD", text)};
  writeInput();
  struct Case {
    double ratio1, ratio2, min1, min2;
    std::vector<double> sigma;
  } cases[] = {
      {2, 1, 0, 0, {1.0, 0.5, 0.0, 0.5}},    // ratios; a read sigma of 0 stays 0
      {0, 3, 0, 0, {0.0, 3.0, 0.0, 3.0}},    // first ratio 0
      {0, 0, 0.7, 0.2, {0.7, 0.2, 0.0, 0.2}},  // minima
      {0, 0, 0.1, 0.01, {0.5, 0.0, 0.0, 0.02}},  // type 2 at 0.1: 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ratio1 * 1000 + c.ratio2 * 100 + c.min1 * 10 + c.min2);
    GetobsOptions o;
    o.tabsp3 = 4;
    o.rmsRatio[0] = c.ratio1;
    o.rmsRatio[1] = c.ratio2;
    o.rmsMin[0] = c.min1;
    o.rmsMin[1] = c.min2;
    PseudoObservations obs;
    clearOut();
    ASSERT_EQ(0, run([&] { GETOBS(o, obs); })) << out();
    ASSERT_EQ((std::vector<int>{974}), obs.svns());
    EXPECT_EQ("SENTINEL-3A", obs.text);
    ASSERT_EQ(4u, obs.sats[0].size());
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(c.sigma[i], obs.sats[0].obs[i].sigma, 1e-12) << i;
    EXPECT_EQ((std::vector<int>{1, 2, 1, 3}), obs.sats[0].types());
    EXPECT_NEAR(58476.002, obs.sats[0].obs[2].epoch, 1e-12);
    EXPECT_NEAR(0.05 * 86400, obs.sats[0].obs[1].length, 1e-6);
    EXPECT_EQ(7000003.0, obs.sats[0].obs[3].value[0]);
    EXPECT_NEAR(0.001 * 86400, obs.spacing, 1e-6);
    EXPECT_EQ(" SATNUM,TIMREF= 974    58476.0\n NEPSAT= 4\n", out());
  }
}

namespace {
std::string dnum(double x, int w, int d) {
  char b[64];
  std::snprintf(b, sizeof b, "%*.*E", w, d, x);
  std::string s(b);
  for (char& c : s)
    if (c == 'E') c = 'D';
  return s;
}
// A tabular orbit file of satellites 5 and 7 from 2000-01-01 00:MIN0 over N epochs of 60 s;
// satellite 5 at epoch e (minute MIN0+e) is at (7000 + minute, 0, 0) km.  SPLIT: the
// list of the first epoch goes on over a blank line to the next (list-directed
// reading allows it): date, then the time of day.
std::string tabFile(int min0, int n, bool split) {
  std::ostringstream o;
  char b[200];
  std::snprintf(b, sizeof b, "%-43s%-10s%-9s%-7s", "TABULAR EPHEMERIS", "ARC 001", "  SYSTEM ", "J2000.0");
  o << b << "\n" << std::string(10, ' ') << "\n";
  for (int mi : {min0, min0 + n - 1}) {
    std::snprintf(b, sizeof b, "%4d%5d%5d", 1, 1, 2000);
    o << b << (split && mi == min0 ? "\n\n" : "") << dnum(0, 20, 12) << dnum(mi, 20, 12) << dnum(0, 20, 12) << "\n";
  }
  o << dnum(60.0, 19, 12) << "    3\n";
  o << dnum(0.1, 24, 12) << " " << dnum(0.05, 24, 12) << " " << dnum(0.35, 24, 12) << "\n";
  o << "          \n          \n          \n    2\n";
  for (int s : {5, 7}) {
    std::snprintf(b, sizeof b, "SVN%8d", s);
    o << b << "\n" << std::string(10, ' ') << "\n";
  }
  for (int e = 0; e < n; ++e)
    for (int k = 0; k < 2; ++k) {
      std::snprintf(b, sizeof b, "%5d", 2 * e + k + 1);
      o << b << dnum(7000.0 + min0 + e + 100 * k, 25, 15) << dnum(0, 25, 15) << dnum(1, 25, 15) << "\n";
    }
  return o.str();
}
}  // namespace

TEST_F(Getobs, TabularFilesMergedByFirstEpoch) {
  for (bool split : {false, true}) {
    SCOPED_TRACE(split ? "first epochs continued on a later line" : "first epochs on one line");
    RdtfilState::instance().reset();
    clearOut();
    useTabularFiles({file("B.TAB", tabFile(2, 3, split)), file("A.TAB", tabFile(0, 3, split))});  // minutes 2-4, 0-2
    GetobsOptions o;
    o.tabsp3 = 2;
    PseudoObservations obs;
    ASSERT_EQ(0, run([&] { GETOBS(o, obs); })) << out();
    ASSERT_EQ((std::vector<int>{5, 7}), obs.svns());
    ASSERT_EQ(5u, obs.sats[0].size());  // minute 2 of both files once
    for (int m = 0; m < 5; ++m) {
      EXPECT_NEAR(51544.0 + m / 1440.0, obs.sats[0].obs[static_cast<std::size_t>(m)].epoch, 1e-9) << m;
      EXPECT_EQ((7000.0 + m) * 1000.0, obs.sats[0].obs[static_cast<std::size_t>(m)].value[0]) << m;
    }
    EXPECT_EQ(7100000.0, obs.sats[1].obs[0].value[0]);
    EXPECT_NEAR(60.0, obs.spacing, 1e-4);
    // Every record of both files is copied (the console line counts them); minute 2,
    // which both hold, is taken once, with the warning.
    EXPECT_NE(std::string::npos, out().find(" NEPSAT,ISAT= 6 2\n")) << out();
    EXPECT_NE(std::string::npos, out().find(" ### SR GETOBS: EPOCHS HELD BY MORE THAN ONE FILE TAKEN ONCE")) << out();
    o.satnum = 7;
    ASSERT_EQ(0, run([&] { GETOBS(o, obs); })) << out();
    ASSERT_EQ((std::vector<int>{7}), obs.svns());
    EXPECT_EQ(5u, obs.sats[0].size());
    RdtfilState::instance().reset();
  }
}

// A tabular file that gives no position (its header alone) is refused, naming the
// list, the file and why: its data would be lost without a trace.
TEST_F(Getobs, TabularFileWithoutAPositionIsRefused) {
  RdtfilState::instance().reset();
  useTabularFiles({file("A.TAB", tabFile(0, 3, false)), file("EMPTY.TAB", tabFile(5, 0, false))});
  GetobsOptions o;
  o.tabsp3 = 2;
  PseudoObservations obs;
  EXPECT_EQ(1, run([&] { GETOBS(o, obs); })) << out();
  EXPECT_NE(std::string::npos, out().find(" *** SR SETXYZ: TABULAR ORBIT FILE WITHOUT A POSITION")) << out();
  EXPECT_NE(std::string::npos, out().find("TABFILL")) << out();
  EXPECT_NE(std::string::npos, out().find("EMPTY.TAB")) << out();
  RdtfilState::instance().reset();
}

TEST_F(Getobs, DimensionLimits) {
  {
    SCOPED_TRACE("more than 100 files");
    keys["PREFIL"] = std::vector<std::string>(101, "X.SP3");
    keys["PREFIL_EXT_COL_2"] = {"."};
    keys["PREFIL_PTH_COL_2"] = {"."};
    writeInput();
    PseudoObservations obs;
    EXPECT_EQ(1, run([&] { GETOBS(GetobsOptions(), obs); }));
    EXPECT_NE(std::string::npos, out().find("\"MAXFIL\"")) << out();
    EXPECT_NE(std::string::npos, out().find("    101")) << out();
  }
  {
    SCOPED_TRACE("more than 48 satellites over two files");
    std::vector<int> s1, s2;
    for (int i = 1; i <= 30; ++i) {
      s1.push_back(i);
      s2.push_back(100 + i);
    }
    const std::string a = precise("A.SP3", 2, "", s1, 58476.5, 1, leo);
    const std::string b = precise("B.SP3", 2, "", s2, 58476.5, 1, leo);
    keys.clear();
    inputFor({a, b});
    clearOut();
    PseudoObservations obs;
    EXPECT_EQ(1, run([&] { GETOBS(GetobsOptions(), obs); }));
    // All the satellites the run would use are counted and named, with the option
    // that selects one.
    EXPECT_NE(std::string::npos, out().find("MORE SATELLITES IN THE PRECISE ORBIT FILES THAN ONE RUN HOLDS (KEYWORD "
                                            "PREFIL)"))
        << out();
    EXPECT_NE(std::string::npos, out().find("SATELLITES OF THE FILES (SATNUM -99): 60")) << out();
    EXPECT_NE(std::string::npos, out().find("MAXIMUM OF A RUN (MAXSAT):           48")) << out();
    EXPECT_NE(std::string::npos, out().find("SATELLITES: G01 G02")) << out();
    EXPECT_NE(std::string::npos, out().find(" R29 R30\n")) << out();
    EXPECT_NE(std::string::npos, out().find("SATNUM SELECTS ONE OF THEM")) << out();
  }
  {
    SCOPED_TRACE("more than 18000 epochs of a satellite");
    std::string text = "L1\nL2\nL3\nL4\n                       974            SAT\n"
                       "                     58476.0\nL7\nL8\nL9\n";
    char b[160];
    for (int i = 0; i < 18001; ++i) {
      std::snprintf(b, sizeof b, "%3d %17.12f %17.12f %14.4f %14.4f %14.4f %8.4f\n", 1, i / 86400.0, i / 86400.0,
                    7.0e6, 0.0, 0.0, 0.01);
      text += b;
    }
    keys.clear();
    keys["PPDFIL"] = {file("ORB.PPD", text)};
    writeInput();
    clearOut();
    GetobsOptions o;
    o.tabsp3 = 4;
    PseudoObservations obs;
    EXPECT_EQ(1, run([&] { GETOBS(o, obs); }));
    EXPECT_NE(std::string::npos, out().find("\"MAXEPO\"")) << out();
    EXPECT_NE(std::string::npos, out().find("  18001")) << out();
  }
}

// A position that is not a number or lies beyond any Earth orbit (above 1e9 m) is an
// unreadable record of its file: the run ends with the reader's message; the value
// never becomes an observation.
TEST_F(Getobs, AbsurdPositionsAreUnreadable) {
  // Tabular file: the last record's X (km) replaced.
  for (const char* x : {"1.0D+300", "NaN", "2.0D+06"}) {
    SCOPED_TRACE(x);
    const std::string v(x);
    EXPECT_EQ(1, tabularWithLastX(v));
    EXPECT_NE(std::string::npos, out().find(" *** ")) << out();
    if (v != "NaN") {  // (a text that does not convert is the reader's own read error)
      EXPECT_NE(std::string::npos, out().find(" *** SR GETOBS: POSITION OF A TABULAR ORBIT FILE NOT FINITE OR BEYOND "
                                              "1.0E9 M\n                KEYWORD   : TABFILL\n"))
          << out();
      EXPECT_NE(std::string::npos, out().find("                SATELLITE :    7\n"))
          << out();
    }
    RdtfilState::instance().reset();
  }
  // PPD file: a position of the second record.
  for (const char* x : {"1.0E+308", "2000000000.0", "-1.5E+9"}) {
    SCOPED_TRACE(x);
    std::string text = ppdHeader();
    char b[200];
    for (int i = 0; i < 3; ++i) {
      std::snprintf(b, sizeof b, "%3d %17.12f %17.12f %14s %14.4f %14.4f %8.4f\n", 1, 0.001 * i, 0.001 * i,
                    i == 1 ? x : "7000000.0000", 1.0, 2.0, 0.5);
      text += b;
    }
    keys["PPDFIL"] = {file("ORB.PPD", text)};
    writeInput();
    GetobsOptions o;
    o.tabsp3 = 4;
    PseudoObservations obs;
    clearOut();
    EXPECT_EQ(1, run([&] { GETOBS(o, obs); }));
    EXPECT_NE(std::string::npos, out().find(" *** SR GETOBS: ERROR READING THE PPD FILE")) << out();
    EXPECT_NE(std::string::npos, out().find("                LINE      : 11\n")) << out();
  }
}

// A position of a tabular orbit file within 6000 km of the geocentre (inside the
// Earth) ends the run where it is read, naming the keyword, the satellite, the epoch
// and the file; 6000 km itself and orbits above it are read.
TEST_F(Getobs, TabularPositionInsideTheEarthIsRefused) {
  struct Case {
    const char* x;  // the last record's X (km); Y 0, Z 0.001 km
    bool refused;
  };
  for (const Case& c : {Case{"5999.999", true}, Case{"0.0", true}, Case{"-3000.0", true}, Case{"6000.0", false},
                        Case{"6378.0", false}}) {
    SCOPED_TRACE(c.x);
    EXPECT_EQ(c.refused ? 1 : 0, tabularWithLastX(c.x)) << out();
    if (c.refused) {
      EXPECT_NE(std::string::npos, out().find(" *** SR GETOBS: POSITION INSIDE THE EARTH IN AN ORBIT FILE (KEYWORD "
                                              "TABFILL)"))
          << out();
      EXPECT_NE(std::string::npos, out().find("SATELLITE :    7")) << out();
      EXPECT_NE(std::string::npos, out().find("A.TAB")) << out();
    }
    RdtfilState::instance().reset();
  }
}
