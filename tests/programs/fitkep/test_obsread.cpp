// FITKEP observation reader: the shared MPC files, epochs against the leap-second
// table, observer positions against ERFA, two-line records, the observation limit,
// and the old layout.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <cstring>
#include <cstdio>

#include "bnimp0.h"
#include "calendar.h"
#include "fitkepfixture.h"
#include "kepconv.h"
#include "obstimes.h"
#include "programrun.h"
#include "scratch.h"
#include "textutil.h"
#ifdef TL_HAVE_ERFA
#include <erfa.h>
#endif

namespace {

class ObsRead : public fktest::Fixture {
 protected:
  // Keywords of a minor-planet run on the shared file OBS; false when the tables cannot be made.
  // The JPL file covers 1990-2040; WITHJPL false takes the analytical Sun series.
  bool setUpRun(const std::string& obs, bool withJpl = true) {
    const std::string codes = tltest::sharedDataFile("astrometry/oorb_OBSCODE.dat");
    const std::string etut = tltest::sharedDataFile("astrometry/oorb_ET-UT.dat");
    const std::string jpl = tltest::sharedDataFile("jpl/lnxp1990p2040.200");
    if (codes.empty() || etut.empty() || jpl.empty()) return false;
    if (!tool("stations", codes, path("sta.dat")) || !tool("etut", etut, path("etut.dat"))) return false;
    poleFile();
    tl::jplState().recordLength = 6608;
    std::vector<std::pair<std::string, std::string>> keys = {
        {"OBSFIL", obs}, {"STACOO", "${D}/sta.dat"}, {"ET-UT", "${D}/etut.dat"}, {"POLE", "${D}/pole.dat"}};
    if (withJpl) keys.push_back({"JPLEPH", "${S}/jpl/lnxp1990p2040.200"});
    setKeys(keys);
    return true;
  }
#ifdef TL_HAVE_ERFA
  // A noise-free arc of a near-Earth object seen from Mt. Lemmon (G96) every 6 hours
  // from 2016 December 30 to 2017 January 3, across the leap second of 2017 January 1:
  // the object at DISTANCE (AU) from the Earth at 2017 January 1 12h TT, 3 km/s across
  // the line of sight, moving on a two-body orbit integrated here (fourth-order
  // Runge-Kutta); its epochs in TT from the published leap-second table, the
  // observatory turned by ERFA (IAU 1982 sidereal time at UT1, IAU 1976/1980
  // precession-nutation) with UT1-UTC of the test's pole file, the light time iterated,
  // the directions written in the MPC layout with all their digits.  The Earth is
  // FITKEP's own (the JPL file), so that the time scale and the observer are what
  // differ.  SECONDMOVE: the change of each direction (") when its UTC epoch is a
  // second later (TT and UT1 with it).
  struct NeoArc {
    std::string records;
    std::vector<double> tt, secondMove;
    double r0[3], v0[3], tt0;
  };
  NeoArc neoArc(double distance) {
    NeoArc arc;
    double lon = 0, rc = 0, rs = 0;
    std::ifstream in(path("sta.dat"));
    for (std::string l; std::getline(in, l);)
      if (l.compare(0, 3, "G96") == 0) std::sscanf(l.c_str() + 3, "%lf %lf %lf", &lon, &rc, &rs);
    arc.tt0 = 57754.5;
    double e0[3], e1[3];
    earth(arc.tt0, e0);
    earth(arc.tt0 + 0.01, e1);
    const double u[3] = {0.48, -0.6, 0.64}, w[3] = {0.8, 0.6, 0.0}, kms = 86400.0e3 / kAu;
    for (int k = 0; k < 3; ++k)
      arc.r0[k] = e0[k] + distance * u[k], arc.v0[k] = (e1[k] - e0[k]) / 0.01 + 3.0 * kms * w[k];
    // The direction (radians) seen at the UTC epoch UTC.
    auto direction = [&](double utc, double& ra, double& de, double& tt) {
      tt = utc + (32.184 + taiUtc(utc)) / 86400.0;
      double xp, yp, ut1utc, gpsutc;
      tl::POLVAL(utc, 0, xp, yp, ut1utc, gpsutc);
      const double ut1 = utc + ut1utc;
      const double ef[3] = {6378137.0 * rc * std::cos(lon * M_PI / 180.0), 6378137.0 * rc * std::sin(lon * M_PI / 180.0),
                            6378137.0 * rs};
      double rz[3][3], tod[3], rnpb[3][3], j2000[3], obs[3], x[3] = {0, 0, 0};
      eraIr(rz);
      eraRz(-(eraGmst82(2400000.5, ut1) + eraEqeq94(2400000.5, ut1)), rz);
      eraRxp(rz, const_cast<double*>(ef), tod);
      eraPnm80(2400000.5, ut1, rnpb);
      eraTrxp(rnpb, tod, j2000);
      earth(tt, obs);
      for (int k = 0; k < 3; ++k) obs[k] += j2000[k] / fktest::kAuMetres;
      double tau = 0, d[3] = {0, 0, 0};
      for (int it = 0; it < 4; ++it) {
        propagate(arc.r0, arc.v0, arc.tt0, tt - tau, x);
        for (int k = 0; k < 3; ++k) d[k] = x[k] - obs[k];
        tau = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]) / kC;
      }
      ra = std::atan2(d[1], d[0]);
      if (ra < 0) ra += 2 * M_PI;
      de = std::atan2(d[2], std::hypot(d[0], d[1]));
    };
    for (int i = 0; i <= 16; ++i) {
      const double utc = tl::DATMJD(2016, 12, 30.0) + 0.25 * i;
      double ra, de, tt, ra1, de1, tt1;
      direction(utc, ra, de, tt);
      direction(utc + 1.0 / 86400.0, ra1, de1, tt1);
      arc.secondMove.push_back(std::acos(std::sin(de) * std::sin(de1) + std::cos(de) * std::cos(de1) * std::cos(ra1 - ra)) *
                               206264.80624709636);
      const long long ms = std::llround(ra * 12.0 / M_PI * 3600000.0), cas = std::llround(std::fabs(de) * 180.0 / M_PI * 360000.0);
      std::string rec(80, ' ');
      int y, m;
      double day;
      tl::MJDDAT(utc, y, m, day);
      char b[96];
      std::snprintf(b, sizeof b, "%4d %02d %09.6f%02lld %02lld %06.3f%c%02lld %02lld %05.2f", y, m, day, ms / 3600000,
                    ms / 60000 % 60, (ms % 60000) / 1000.0, de < 0 ? '-' : '+', cas / 360000, cas / 6000 % 60,
                    (cas % 6000) / 100.0);
      rec.replace(0, 5, "K17N1");
      rec[14] = 'C';
      rec.replace(15, std::strlen(b), b);
      rec.replace(77, 3, "G96");
      arc.records += rec + "\n";
      arc.tt.push_back(tt);
    }
    return arc;
  }
  // A new run on the arc at DISTANCE, its records in the observation file neo.mpc.
  NeoArc neoRun(double distance) {
    fresh();
    setUpRun("${D}/neo.mpc");
    const NeoArc arc = neoArc(distance);
    writeFile("neo.mpc", arc.records);
    return arc;
  }
  // The RMS of the two-body fit (BNIMP0, automatic mode, nothing written) of the
  // observations O, from elements a little off the truth's of ARC; IPRINT 1 lists it.
  double neoFit(const NeoArc& arc, tl::FitkepObservations& o, int IPRINT = 0) {
    const double tref = o.T[0];
    double r[3], r2[3], rm[3], v[3], a, e, xi, node, per, tper;
    propagate(arc.r0, arc.v0, arc.tt0, tref, r);
    propagate(arc.r0, arc.v0, arc.tt0, tref + 1e-4, r2);
    propagate(arc.r0, arc.v0, arc.tt0, tref - 1e-4, rm);
    for (int k = 0; k < 3; ++k) v[k] = (r2[k] - rm[k]) / 2e-4;
    tl::RVKEP(fktest::kGaussGM, 2, r, v, 0.0, a, e, xi, node, per, tper);
    a *= 1.0 + 1e-5, e += 1e-5, xi += 1e-5, node -= 1e-5, per += 1e-5, tper += 1e-3;
    double sigcap = 1.0, rms = -1;
    int niter = 20, irc = -1;
    const int autov[5] = {0, 0, 0, 0, 0};
    tl::BNIMP0(IPRINT, o.TITLE, sigcap, niter, 2, o, tref, tref, fktest::kGaussGM, kC, 0, 3, 1, autov, a, e, xi, node,
               per, tper, rms, irc);
    EXPECT_EQ(irc, 0);
    return rms;
  }
  static constexpr double kAu = 149597870000.0, kC = 173.14463;
  // The Earth's heliocentric position (AU, equator J2000.0) at TT, as FITKEP takes it.
  static void earth(double tt, double x[3]) {
    double xs[4];
    tl::SUNPOS(2, 0.5, tt, xs);
    for (int k = 0; k < 3; ++k) x[k] = -xs[k] / kAu;
  }
  // Two-body motion from (R0, V0) at T0 to T.
  static void propagate(const double r0[3], const double v0[3], double t0, double t, double r[3]) {
    double y[6] = {r0[0], r0[1], r0[2], v0[0], v0[1], v0[2]};
    const int n = std::max(1, static_cast<int>(std::ceil(std::fabs(t - t0) / 0.005)));
    const double h = (t - t0) / n;
    auto f = [&](const double* z, double* dz) {
      const double r3 = std::pow(z[0] * z[0] + z[1] * z[1] + z[2] * z[2], 1.5);
      for (int k = 0; k < 3; ++k) dz[k] = z[3 + k], dz[3 + k] = -fktest::kGaussGM * z[k] / r3;
    };
    for (int s = 0; s < n; ++s) {
      double k1[6], k2[6], k3[6], k4[6], z[6];
      f(y, k1);
      for (int k = 0; k < 6; ++k) z[k] = y[k] + 0.5 * h * k1[k];
      f(z, k2);
      for (int k = 0; k < 6; ++k) z[k] = y[k] + 0.5 * h * k2[k];
      f(z, k3);
      for (int k = 0; k < 6; ++k) z[k] = y[k] + h * k3[k];
      f(z, k4);
      for (int k = 0; k < 6; ++k) y[k] += h / 6.0 * (k1[k] + 2 * k2[k] + 2 * k3[k] + k4[k]);
    }
    for (int k = 0; k < 3; ++k) r[k] = y[k];
  }
#endif
  // TAI-UTC (s) at MJD from the published leap-second table.
  static double taiUtc(double mjd) {
    std::ifstream in(tltest::sharedDataFile("astrometry/oorb_TAI-UTC.dat"));
    std::string line;
    double value = 0;
    while (std::getline(in, line)) {
      int d, m, y;
      double v;
      if (std::sscanf(line.c_str(), "%d %d %d %lf", &d, &m, &y, &v) == 4 && tl::DATMJD(y, m, d) <= mjd) value = v;
    }
    return value;
  }
};

TEST_F(ObsRead, Minor11234EpochsAnglesAndObserverPositions) {
  if (!setUpRun("${A}/11234_2012-02-20_75d.mpc")) GTEST_SKIP() << "reference data or tool absent";
  tl::FitkepObservations obs;
  int isys = 2, status = -1;
  ASSERT_EQ(exitCode([&] { tl::BNGOBS(1, tl::FITKEP_MAXOBS, isys, 0, 1, obs, status); }), -1) << console();
  ASSERT_EQ(status, 0);
  ASSERT_EQ(obs.NOBS, 47);
  EXPECT_EQ(isys, 2);
  EXPECT_EQ(obs.STACOD[0], "704");
  EXPECT_NE(console().find("  NR   JJJJ MM DD.DDDDD  HH MM SS.SS JB HH MM SS.S   STA"), std::string::npos);
  // The listing row carries the declination sign as it stands in the record.
  EXPECT_NE(console().find("\n   1   2012  2 20.39239  14 10 20.73 2 + 4 12 22.2   704\n"), std::string::npos);
  // First record: 2012 02 20.39239 14 10 20.73 +04 12 22.2 (704).
  const double ut = tl::DATMJD(2012, 2, 20.39239);
  // Dynamical time = UTC + 32.184 s + TAI-UTC (the published table).
  const double ttUtc = 32.184 + taiUtc(ut);
  EXPECT_EQ(ttUtc, 66.184);
  EXPECT_NEAR((obs.T[0] - ut) * 86400.0, ttUtc, 1e-5);
  std::printf("TT-UTC %.3f s, the table's %.3f s\n", (obs.T[0] - ut) * 86400.0, ttUtc);
  EXPECT_NEAR(obs.RADE[0][0], (14 + 10 / 60.0 + 20.73 / 3600.0) * M_PI / 12.0, 1e-15);
  EXPECT_NEAR(obs.RADE[0][1], (4 + 12 / 60.0 + 22.2 / 3600.0) * M_PI / 180.0, 1e-15);
  EXPECT_NEAR(std::hypot(std::hypot(obs.EOBS[5][0], obs.EOBS[5][1]), obs.EOBS[5][2]), 1.0, 1e-15);
#ifdef TL_HAVE_ERFA
  // Observer = heliocentric Earth (ERFA's model) + geocentric station (below 0.0001 AU).
  double worst = 0.0;
  for (int i : {0, 20, 46}) {
    double pvh[2][3], pvb[2][3], xsta[3];
    eraEpv00(2400000.5, obs.T[i], pvh, pvb);
    std::string code = obs.STACOD[i];
    // The observatory turned at UT1 = UTC + (UT1-UTC) of the pole file.
    const double utc = obs.T[i] - (32.184 + taiUtc(obs.T[i])) / 86400.0;
    double xp, yp, ut1utc, gpsutc;
    tl::POLVAL(utc, 0, xp, yp, ut1utc, gpsutc);
    tl::BEOSTA(2, code, utc + ut1utc, xsta, 1);
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(obs.OBSPOS[i][k] + xsta[k], pvh[0][k], 2e-7) << i << " " << k;
      worst = std::max(worst, std::fabs(obs.OBSPOS[i][k] + xsta[k] - pvh[0][k]));
      EXPECT_GT(std::fabs(xsta[k]), 0.0);
    }
  }
  std::printf("heliocentric Earth against ERFA's eraEpv00: %.2e AU\n", worst);
#endif
}

// The full history of (8467): 4,635 records, 887 of them second lines of satellite
// observations; their first lines (column 15 'S') and codes without parallax
// constants or not in the list are left out and named in one summary (code and count).
TEST_F(ObsRead, FullHistoryAboveTheOldLimitAndTwoLineRecords) {
  const std::string file = tltest::sharedDataFile("astrometry/08467_outfit_full.obs");
  if (file.empty() || !setUpRun("${A}/08467_outfit_full.obs", false)) GTEST_SKIP() << "reference data absent";
  std::ifstream in(file);
  std::string line;
  int records = 0, second = 0, first = 0;
  while (std::getline(in, line)) {
    ++records;
    if (line[14] == 's') ++second;
    if (line[14] == 'S') ++first;
  }
  tl::FitkepObservations obs;
  int isys = 2, status = -1;
  tl::BNGOBS(1, tl::FITKEP_MAXOBS, isys, 0, 1, obs, status);
  EXPECT_EQ(status, 0);
  const std::string msg = console();
  // The summary: one line per code and reason with its count.
  int skipped = 0, spaceBased = 0;
  for (const std::string& l : tltest::splitLines(msg)) {
    if (l.compare(0, 21, std::string(16, ' ') + "CODE ") != 0) continue;
    const int n = std::stoi(l.substr(24, 7));
    skipped += n;
    if (l.find("SPACE-BASED OBSERVER (COLUMN 15 'S')") != std::string::npos) spaceBased += n;
  }
  EXPECT_EQ(spaceBased, first);
  EXPECT_EQ(obs.NOBS + skipped, records - second);
  EXPECT_GT(obs.NOBS, 2500);
  std::printf("(8467): %d records, %d second lines, %d left out, %d observations\n", records, second, skipped,
              obs.NOBS);
  EXPECT_NE(msg.find("OBSERVATIONS LEFT OUT"), std::string::npos);
  EXPECT_EQ(msg.find("SECOND LINE"), std::string::npos);
  // Every digit of the record: 2010 01 14.962245 13 21 52.318 -09 02 06.86 (C51 is skipped,
  // so the same digits are checked on a record of a ground station below).
  // A smaller limit keeps the first observations, with the dimension warning and status 2.
  tl::bngobsState().reset();
  tl::beostaState().reset();
  tl::BNGOBS(1, 20, isys, 0, 1, obs, status);
  EXPECT_EQ(status, 2);
  EXPECT_EQ(obs.NOBS, 20);
  EXPECT_NE(console().find("### SR DIMTST: MAXIMUM DIMENSION \"MAXOBS\" EXCEEDED IN SR BNGOBS"), std::string::npos);
}

TEST_F(ObsRead, AllDigitsOfTheMpcRecord) {
  if (!setUpRun("${D}/one.obs")) GTEST_SKIP() << "reference data absent";
  writeFile("one.obs", "08467         C2010 01 14.96224513 21 52.318-09 02 06.86               L~2n2SC704\n"
                       "08467         s2010 01 14.9622451 - 6397.1540 - 2389.2827 - 1075.6130   ~2n2SC704\n");
  tl::FitkepObservations obs;
  int isys = 2, status = -1;
  tl::BNGOBS(1, 100, isys, 0, 1, obs, status);
  ASSERT_EQ(obs.NOBS, 1);
  EXPECT_NEAR(obs.RADE[0][0], (13 + 21 / 60.0 + 52.318 / 3600.0) * M_PI / 12.0, 1e-15);
  EXPECT_NEAR(obs.RADE[0][1], -(9 + 2 / 60.0 + 6.86 / 3600.0) * M_PI / 180.0, 1e-15);
  const double ut = tl::DATMJD(2010, 1, 14.962245);
  EXPECT_NEAR((obs.T[0] - ut) * 86400.0, 32.184 + taiUtc(ut), 1e-5);
  // The headings name the object by the first record's designation.
  EXPECT_EQ(obs.TITLE, tl::padTo(" ORBIT DETERMINATION FOR OBJECT 08467", 80));
  EXPECT_EQ(console().find(tl::padTo(" ORBIT DETERMINATION FOR OBJECT", 80)), std::string::npos) << console();
  EXPECT_NE(console().find(" ORBIT DETERMINATION FOR OBJECT 08467"), std::string::npos) << console();
}

// One record of each code of column 15 (note 2 of the format) in the shared (11234)
// file: every code that marks how a position was measured is used, in the order of the
// file; the records the format says not to use as a position (replaced discovery
// observations 'X', 'x'; offsets from another body 'O') are left out and counted under
// their code and reason in the summary, as the help's table gives.
TEST_F(ObsRead, EachCodeOfColumn15UsedOrLeftOutAndCounted) {
  const std::string src = tltest::sharedDataFile("astrometry/11234_2012-02-20_75d.mpc");
  if (src.empty() || !setUpRun("${D}/codes.mpc")) GTEST_SKIP() << "reference data absent";
  const std::string codes = " PeCBTMcEHNnAKaXxO";  // then the file's own codes
  std::ifstream in(src);
  std::vector<std::string> records;
  for (std::string l; std::getline(in, l);)
    if (l.size() >= 80) records.push_back(l);
  ASSERT_GE(records.size(), codes.size());
  std::string text;
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (i < codes.size()) records[i][14] = codes[i];
    text += records[i] + "\n";
  }
  writeFile("codes.mpc", text);
  tl::FitkepObservations obs;
  int isys = 2, status = -1;
  tl::BNGOBS(1, tl::FITKEP_MAXOBS, isys, 0, 1, obs, status);
  ASSERT_EQ(status, 0);
  const int leftOut = 3;
  ASSERT_EQ(obs.NOBS, static_cast<int>(records.size()) - leftOut) << console();
  // The used records keep their order: observation k is record k for the codes
  // before 'X', and record k + 3 after the three left out.
  auto ra = [](const std::string& r) {
    return (std::stoi(r.substr(32, 2)) + std::stoi(r.substr(35, 2)) / 60.0 + std::stod(r.substr(38, 6)) / 3600.0) *
           M_PI / 12.0;
  };
  const std::size_t firstLeft = codes.find('X');
  for (std::size_t k = 0; k < static_cast<std::size_t>(obs.NOBS); ++k) {
    const std::size_t rec = k < firstLeft ? k : k + leftOut;
    EXPECT_NEAR(obs.RADE[k][0], ra(records[rec]), 1e-12) << "observation " << k + 1 << " code '" << records[rec][14]
                                                          << "'";
  }
  const std::string msg = console();
  EXPECT_NE(msg.find(" ### SR BNGOBS: 3 OBSERVATIONS LEFT OUT (NOT NUMBERED, NOT USED)"), std::string::npos) << msg;
  for (const char* line : {"CODE 704      1  REPLACED BY A REMEASURED OBSERVATION (COLUMN 15 'X', NOT TO BE USED)",
                           "CODE 704      1  REPLACED BY A REMEASURED OBSERVATION (COLUMN 15 'x', NOT TO BE USED)",
                           "CODE 704      1  OFFSET FROM ANOTHER BODY (COLUMN 15 'O', NOT A POSITION)"})
    EXPECT_NE(msg.find(line), std::string::npos) << line << "\n" << msg;
}

// A record that cannot be read is shown whole under its message, up to its station code
// in columns 78-80 (C51, not "C5"), and takes no number: the next observation is 1.
TEST_F(ObsRead, UnreadableRecordShownWholeAndNotNumbered) {
  if (!setUpRun("${D}/two.obs")) GTEST_SKIP() << "reference data absent";
  const std::string bad = "08467         C2010 01 14.9X224513 21 52.318-09 02 06.86               L~2n2SC51";
  writeFile("two.obs", bad + "\n08467         C2010 01 14.96224513 21 52.318-09 02 06.86               L~2n2SC704\n");
  tl::FitkepObservations obs;
  int isys = 2, status = -1;
  tl::BNGOBS(1, 100, isys, 0, 1, obs, status);
  ASSERT_EQ(obs.NOBS, 1);
  EXPECT_NE(console().find(" 1: READING ERROR, OBSERVATION SKIPPED\n      " + bad + "\n"), std::string::npos)
      << console();
  EXPECT_NE(console().find("\n   1   2010  1 14.96224"), std::string::npos) << console();
}

// The observation limit: the observations up to it are read and listed, the file is
// not read further (the next observation is neither listed nor reported as bad), and
// the status is 2 whenever the table is full; the warning only when records follow.
TEST_F(ObsRead, NothingBeyondTheLimitIsReadOrListed) {
  if (!setUpRun("${D}/three.obs")) GTEST_SKIP() << "reference data absent";
  const std::string r1 = "08467         C2010 01 14.96224513 21 52.318-09 02 06.86               L~2n2SC704\n";
  const std::string r2 = "08467         C2010 01 15.96224513 21 52.318-09 02 06.86               L~2n2SC704\n";
  // A third observation that would be listed, and a spoilt one that would be reported.
  const std::string r3 = "08467         C2010 01 16.96224513 21 52.318-09 02 06.86               L~2n2SC704\n";
  const std::string bad = "08467         C2010 01 1x.96224513 21 52.318-09 02 06.86               L~2n2SC704\n";
  struct Case {
    std::string text;
    bool warning;
  };
  for (const Case& c : {Case{r1 + r2 + r3, true}, Case{r1 + r2 + bad, true}, Case{r1 + r2 + "\n", false},
                        Case{r1 + r2, false}}) {
    resetAll();
    tl::FileUnits::instance().setConsole(&in_, &out_);
    out_.str("");
    setUpRun("${D}/three.obs");
    writeFile("three.obs", c.text);
    tl::FitkepObservations obs;
    int isys = 2, status = -1;
    tl::BNGOBS(1, 2, isys, 0, 1, obs, status);
    EXPECT_EQ(obs.NOBS, 2);
    EXPECT_EQ(status, 2);
    const std::string msg = console();
    EXPECT_NE(msg.find("\n   2   2010  1 15.9622"), std::string::npos) << msg;
    EXPECT_EQ(msg.find("\n   3   "), std::string::npos) << msg;
    EXPECT_EQ(msg.find("READING ERROR"), std::string::npos) << msg;
    EXPECT_EQ(msg.find("MAXIMUM DIMENSION \"MAXOBS\" EXCEEDED") != std::string::npos, c.warning) << msg;
  }
}

// Old layout: object name, the "JJJJ" header, B1950.0 directions converted, day
// fraction and time compared.
TEST_F(ObsRead, OldLayout) {
  if (!setUpRun("${D}/old.obs")) GTEST_SKIP() << "reference data absent";
  auto rec = [](const char* day, const char* time, char flag, const char* ra, const char* de) {
    char b[128];
    std::snprintf(b, sizeof b, " 2012  2 %-8s  %-8s  %c %-12s  %-12s    704   ", day, time, flag, ra, de);
    return std::string(b);
  };
  writeFile("old.obs", std::string("         CERES           \n") + " JJJJ MM DD ...\n" + "----\n" +
                           rec("15.5", "12 00 00", '2', "14 10 20.730", "+04 12 22.20") + "\n" +
                           rec("15.25", "12 00 00", '2', "14 10 20.730", "+04 12 22.20") + "\n" +
                           rec("15", "", ' ', "14 10 20.730", "+04 12 22.20") + "\n" +
                           rec("16", "12:00:00", '2', "14 10 20.730", "+04 12 22.20") + "\n");
  tl::FitkepObservations obs;
  int isys = 2, status = -1;
  tl::BNGOBS(1, 100, isys, 0, 1, obs, status);
  ASSERT_EQ(obs.NOBS, 3);
  EXPECT_EQ(obs.TITLE.substr(32, 5), "CERES");
  EXPECT_NE(console().find(" ORBIT DETERMINATION FOR OBJECT CERES"), std::string::npos) << console();
  const double et = (32.184 + taiUtc(tl::DATMJD(2012, 2, 15.0))) / 86400.0;  // UTC epochs
  EXPECT_NEAR(obs.T[0] - et, tl::DATMJD(2012, 2, 15.5), 1e-9);
  EXPECT_NEAR(obs.T[1] - et, tl::DATMJD(2012, 2, 15.5), 1e-9);  // the time is taken
  EXPECT_NEAR(obs.T[2] - et, tl::DATMJD(2012, 2, 15.0), 1e-9);
  EXPECT_NE(console().find("DAYFRACTION AND TIME NOT CONSISTENT"), std::string::npos);
  EXPECT_NE(console().find("4: READING ERROR, OBSERVATION SKIPPED"), std::string::npos);
  // The B1950.0 record moved by 50 years of precession: 3.02 s of time a year at this place.
  EXPECT_NEAR(obs.RADE[2][0] - obs.RADE[0][0], 50 * 3.022 * M_PI / 43200.0, 2e-4);
}

// The noise-free arcs of a near-Earth object across the leap second of 2017 January 1
// (neoArc, at 0.02 AU and at 0.005 AU): the epochs read are the TT of the truth, and the
// fit of the Keplerian elements from a nearby start has the RMS of the directions'
// rounding; the same arc with the second after the step dropped (the time scale without
// the leap second) fits many times worse.
TEST_F(ObsRead, NoiseFreeArcAcrossALeapSecond) {
#ifndef TL_HAVE_ERFA
  GTEST_SKIP() << "ERFA absent";
#else
  if (!setUpRun("${D}/neo.mpc")) GTEST_SKIP() << "reference data or tool absent";
  if (leapSeconds().empty()) GTEST_SKIP() << "no leap-second table";
  for (const double distance : {0.02, 0.005}) {
    SCOPED_TRACE(testing::Message() << distance << " AU");
    const NeoArc arc = neoRun(distance);
    tl::FitkepObservations obs;
    int isys = 2, status = -1;
    tl::BNGOBS(1, 100, isys, 0, 1, obs, status);
    ASSERT_EQ(obs.NOBS, 17) << console();
    for (int i = 0; i < obs.NOBS; ++i) EXPECT_NEAR((obs.T[i] - arc.tt[i]) * 86400.0, 0.0, 1e-5) << i;
    const double rms = neoFit(arc, obs);
    // Without the leap second: the epochs after the step a second early.
    tl::FitkepObservations noLeap = obs;
    for (int i = 0; i < noLeap.NOBS; ++i)
      if (arc.tt[i] > 57754.0) noLeap.T[i] -= 1.0 / 86400.0;
    const double rmsNoLeap = neoFit(arc, noLeap);
    std::printf("NEO at %.3f AU across 2017 January 1: RMS %.4f\" (without the leap second %.3f\")\n", distance, rms,
                rmsNoLeap);
    EXPECT_LT(rms, 0.005);  // the listing shows 0.00
    EXPECT_GT(rmsNoLeap, 10.0 * rms);
    EXPECT_GT(rmsNoLeap, 0.02);
  }
#endif
}

// The same arcs with a pole file that ends 2016 December 20, before the leap second of
// 2017 January 1: the epochs after it take the last record's GPS-UTC (one second short
// after the step) with a warning naming the pole file, its last epoch, the observations
// after it and what a leap second from 2017 January 1 would change.  That change,
// estimated from the observations' own motion, is the truth's (its directions a second
// apart, observatory turned with them) to some per cent; it exceeds the 0.1" an
// improvement allows, which refuses them (exit status 1 in automatic mode) and fits the
// observations before the step.  A main-belt object's epochs are taken (Observers and
// TodaysObservations tests).
TEST_F(ObsRead, NearEarthObjectAfterThePoleFile) {
#ifndef TL_HAVE_ERFA
  GTEST_SKIP() << "ERFA absent";
#else
  if (!setUpRun("${D}/neo.mpc")) GTEST_SKIP() << "reference data or tool absent";
  if (leapSeconds().empty()) GTEST_SKIP() << "no leap-second table";
  for (const double distance : {0.02, 0.005}) {
    SCOPED_TRACE(testing::Message() << distance << " AU");
    const NeoArc arc = neoRun(distance);
    // The pole file up to 2016 December 20, daily from December 1 (its values there).
    {
      std::istringstream in(tltest::readHead(path("pole.dat")));
      std::string cut;
      const double dec1 = tl::DATMJD(2016, 12, 1.0);
      for (std::string l; std::getline(in, l);)
        if (l.size() < 10 || !std::isdigit(static_cast<unsigned char>(l[0])) ||
            tl::DATMJD(std::stoi(l.substr(0, 4)), std::stoi(l.substr(5, 2)), std::stoi(l.substr(8, 2))) < dec1)
          cut += l + "\n";
      for (int d = 1; d <= 20; ++d) {
        double xp, yp, ut1utc, gpsutc;
        tl::POLVAL(dec1 + d - 1, 0, xp, yp, ut1utc, gpsutc);
        char b[128];
        std::snprintf(b, sizeof b, "2016 12 %2d  0  0 %8.5f %8.5f %9.6f  %2d. TST  0.00010 0.00010 0.000010\n", d,
                      xp * 206264.806, yp * 206264.806, ut1utc * 86400.0, static_cast<int>(std::lround(gpsutc * 86400.0)));
        cut += b;
      }
      writeFile("pole.dat", cut);
      tl::poleState().reset();
    }
    tl::FitkepObservations obs;
    int isys = 2, status = -1;
    ASSERT_EQ(exitCode([&] { tl::BNGOBS(1, 100, isys, 0, 1, obs, status); }), -1) << console();
    ASSERT_EQ(obs.NOBS, 17);
    const std::string c = console();
    EXPECT_NE(c.find(" ### SR BNGOBS: 17 OBSERVATIONS AFTER THE LAST RECORD OF THE POLE FILE (KEYWORD POLE)\n"
                     "                KEYWORD   : POLE\n                FILE NAME : " + path("pole.dat") + "\n"
                     "                LAST EPOCH: MJD 57742.000 (2016-12-20)\n"),
              std::string::npos)
        << c;
    EXPECT_NE(c.find("NO LEAP SECOND CAN LIE BETWEEN THE LAST RECORD AND THE 8 OBSERVED BEFORE 2017-01-01"),
              std::string::npos)
        << c;
    EXPECT_NE(c.find("EACH LEAP SECOND FROM 2017-01-01 ON, NOT IN THE POLE FILE, WOULD MAKE\n"
                     "                THE EPOCHS OF 9 OF THEM 1 S EARLY IN TT AND UT1 AND MOVE THEIR COMPUTED DIRECTIONS BY UP TO "),
              std::string::npos)
        << c;
    // Before the step the time scale is exact; after it a second short, as without the
    // leap second.
    double worst = 0;
    for (int i = 0; i < obs.NOBS; ++i) {
      const bool after = arc.tt[i] > 57754.0;
      EXPECT_EQ(obs.TSCALE[i], after ? tl::TSCALE_AFTER_LEAP : tl::TSCALE_AFTER) << i;
      EXPECT_NEAR((obs.T[i] - arc.tt[i]) * 86400.0, after ? -1.0 : 0.0, 1e-5) << i;
      if (!after) continue;
      // The estimate against the truth's change over the second.
      EXPECT_GT(obs.TMOVE[i], 0.0);
      worst = std::max(worst, std::fabs(obs.TMOVE[i] / arc.secondMove[i] - 1.0));
    }
    std::printf("NEO at %.3f AU: largest change in a second %.3f\" (truth %.3f\"), estimate within %.1f%%\n",
                distance, *std::max_element(obs.TMOVE.begin(), obs.TMOVE.end()),
                *std::max_element(arc.secondMove.begin(), arc.secondMove.end()), 100.0 * worst);
    EXPECT_LT(worst, 0.3);
    // The improvement refuses the observations after the step, and fits those before.
    out_.str("");
    double sigcap = 1.0, rms = -1, a = 1.5, e = 0.3, xi = 0.3, node = 1, per = 1, tper = 0;
    int niter = 20, irc = -1;
    const int autov[5] = {0, 0, 0, 0, 0};
    tl::BNIMP0(1, obs.TITLE, sigcap, niter, 2, obs, obs.T[0], obs.T[0], fktest::kGaussGM, 173.14463, 0, 3, 1, autov,
               a, e, xi, node, per, tper, rms, irc);
    EXPECT_EQ(irc, 3);
    EXPECT_NE(console().find(" *** SR BNIMP0: ORBIT IMPROVEMENT REFUSED: 9 OBSERVATIONS USED WHOSE EPOCHS THE POLE "
                             "FILE DOES NOT GIVE\n"),
              std::string::npos)
        << console();
    EXPECT_NE(console().find("OBSERVATIONS 9 TO 17\n"), std::string::npos) << console();
    for (int i = 0; i < obs.NOBS; ++i)
      if (arc.tt[i] > 57754.0) obs.MARK[i] = '*';
    setKeys({{"RESIDU", "${D}/residu.dat"}, {"ELEFIL", "${D}/elefil.dat"}});
    double fitted = -1;
    ASSERT_EQ(exitCode([&] { fitted = neoFit(arc, obs, 1); }), -1) << console();
    EXPECT_LT(fitted, 0.005);
  }
#endif
}
// An MPC file's layout is decided by its first record, not by its first line: the
// (11234) file with a leading blank line, a comment, each header line of an MPC
// submission, and all of them together, gives the observations of the file without
// them (the lines skipped with a warning each, blank lines without one); so does the
// (8467) file of 4,635 records behind a submission header (it was read as the old
// layout: "TOO MANY UNREADABLE RECORDS").  A record commented out with '#' in
// column 1 (its 80 columns otherwise whole) is no observation, anywhere in the file.
TEST_F(ObsRead, LeadingLinesBeforeTheFirstMpcRecord) {
  struct Case {
    const char* what;
    const char* source;
    const char* before;
    int warnings;  // lines before the first record that are skipped with a warning
  };
  const Case cases[] = {
      {"blank line", "11234_2012-02-20_75d.mpc", "\n", 0},
      {"two blank lines, one of blanks", "11234_2012-02-20_75d.mpc", "\n        \n", 0},
      {"comment", "11234_2012-02-20_75d.mpc", "# (11234) from AstDyS\n", 1},
      {"COD", "11234_2012-02-20_75d.mpc", "COD 704\n", 1},
      {"OBS", "11234_2012-02-20_75d.mpc", "OBS J. Smith, A. Jones\n", 1},
      {"submission header", "11234_2012-02-20_75d.mpc",
       "COD 704\nCON J. Smith, Observatory, Street, Town [smith@example.org]\nOBS J. Smith\nMEA A. Jones\n"
       "TEL 0.5-m f/2.0 reflector + CCD\nACK Batch 1\nAC2 smith@example.org\nCOM Long. 106 39 34 W\n"
       "NET Gaia-DR2\nBND G\nNUM 47\n\n",
       11},
      {"(8467) behind a header", "08467_outfit_full.obs", "COD 703\nOBS A. B. Observer\n\n", 2},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const std::string source = tltest::sharedDataFile(std::string("astrometry/") + k.source);
    // The JPL file covers 1990-2040: (8467)'s records of 1978 on take the analytical Sun.
    const bool jpl = k.source[0] == '1';
    if (source.empty() || !setUpRun(std::string("${A}/") + k.source, jpl)) GTEST_SKIP() << "reference data absent";
    fresh();
    ASSERT_TRUE(setUpRun(std::string("${A}/") + k.source, jpl));
    tl::FitkepObservations clean, variant;
    int isys = 2, status = -1;
    ASSERT_EQ(exitCode([&] { tl::BNGOBS(1, tl::FITKEP_MAXOBS, isys, 0, 1, clean, status); }), -1);
    const std::string cleanListing = console();
    std::ifstream in(source);
    std::stringstream text;
    text << k.before << in.rdbuf();
    writeFile("variant.obs", text.str());
    fresh();
    ASSERT_TRUE(setUpRun("${D}/variant.obs", jpl));
    const int rc = exitCode([&] { tl::BNGOBS(1, tl::FITKEP_MAXOBS, isys, 0, 1, variant, status); });
    const std::string c = console();
    ASSERT_EQ(rc, -1) << c.substr(0, 3000);
    ASSERT_EQ(variant.NOBS, clean.NOBS);
    EXPECT_EQ(variant.TITLE, clean.TITLE);
    for (int i = 0; i < clean.NOBS; ++i) {
      ASSERT_EQ(variant.T[i], clean.T[i]) << i;
      ASSERT_EQ(variant.RADE[i], clean.RADE[i]) << i;
      ASSERT_EQ(variant.OBSPOS[i], clean.OBSPOS[i]) << i;
    }
    int warned = 0;
    for (std::size_t at = c.find(" ### SR RDMPC: "); at != std::string::npos; at = c.find(" ### SR RDMPC: ", at + 1))
      ++warned;
    int before = 0;
    for (std::size_t at = cleanListing.find(" ### SR RDMPC: "); at != std::string::npos;
         at = cleanListing.find(" ### SR RDMPC: ", at + 1))
      ++before;
    // Each warning is written on the message file, the program output and the console,
    // which are one stream here.
    EXPECT_EQ(warned - before, k.warnings) << c.substr(0, 3000);
    EXPECT_EQ(c.find("TOO MANY UNREADABLE RECORDS"), std::string::npos);
  }
  // A record commented out: '#' in column 1 of the 47 records' second.
  fresh();
  ASSERT_TRUE(setUpRun("${D}/variant.obs"));
  std::ifstream in(tltest::sharedDataFile("astrometry/11234_2012-02-20_75d.mpc"));
  std::string text, line;
  for (int n = 1; std::getline(in, line); ++n) text += (n == 2 ? "#" + line.substr(1) : line) + "\n";
  writeFile("variant.obs", text);
  tl::FitkepObservations obs;
  int isys = 2, status = -1;
  ASSERT_EQ(exitCode([&] { tl::BNGOBS(1, tl::FITKEP_MAXOBS, isys, 0, 1, obs, status); }), -1);
  EXPECT_EQ(obs.NOBS, 46);
  const std::string c = console();
  EXPECT_NE(c.find(" ### SR RDMPC: COMMENT LINE ('#') SKIPPED, NO OBSERVATION"), std::string::npos) << c;
  EXPECT_NE(c.find("LINE      : 2"), std::string::npos);
}

// A UTC epoch from 1972 outside the pole file's records: after its last record it takes
// the last record's GPS-UTC (TT = UTC + 66.184 s in 2012), with the warning; before its
// first record the ET-UT table, as before 1972, with the warning; a pole file without
// records gives no leap seconds at all and is refused naming POLE and why.
TEST_F(ObsRead, UtcEpochOutsideThePoleFile) {
  if (!setUpRun("${D}/one.obs")) GTEST_SKIP() << "reference data absent";
  std::string models = "CELESTIAL POLE OFFSETS:NO        " + std::string(36, ' ') + "NO        ";
  const std::string head = "TEST POLE FILE\n----\n" + models +
                           "\n    DATE   TIME   X-POLE   Y-POLE   UT1-UTC  GPS-UTC\nunits\n----\n";
  const std::string records = "2012  2 19  0  0  0.10000  0.30000 -0.400000  15. C04  0.00010 0.00010 0.000010\n"
                              "2012  2 20  0  0  0.10000  0.30000 -0.400000  15. C04  0.00010 0.00010 0.000010\n";
  struct Case {
    const char* record;
    std::string pole;
    int tscale;          // -1: refused
    const char* shown;
  };
  const Case cases[] = {
      {"08467         C2012 02 25.96224513 21 52.318-09 02 06.86               L~2n2SC704", head + records,
       tl::TSCALE_AFTER, " ### SR BNGOBS: 1 OBSERVATIONS AFTER THE LAST RECORD OF THE POLE FILE (KEYWORD POLE)"},
      {"08467         C2010 01 14.96224513 21 52.318-09 02 06.86               L~2n2SC704", head + records,
       tl::TSCALE_BEFORE,
       " ### SR BNGOBS: 1 OBSERVATIONS FROM 1972 BEFORE THE FIRST RECORD OF THE POLE FILE (KEYWORD POLE)"},
      {"08467         C2010 01 14.96224513 21 52.318-09 02 06.86               L~2n2SC704", head, -1,
       " *** SR BNGOBS: OBSERVATION EPOCH OUTSIDE THE POLE FILE (KEYWORD POLE)"},
      // Observed celestial pole offsets (the long records): the observatory's nutation
      // after the last record takes the last record's offsets.
      {"08467         C2012 02 25.96224513 21 52.318-09 02 06.86               L~2n2SC704",
       "TEST POLE FILE\n----\nCELESTIAL POLE OFFSETS:OBSERVED  " + std::string(36, ' ') + "NO        " +
           "\n    DATE   TIME   X-POLE   Y-POLE   UT1-UTC  GPS-UTC\nunits\n----\n"
           "2012  2 19  0  0  0.10000  0.30000 -0.400000  15. C04  0.00010 0.00010 0.000010 -0.00010 -0.00020"
           " 0.00001 0.00001\n"
           "2012  2 20  0  0  0.10000  0.30000 -0.400000  15. C04  0.00010 0.00010 0.000010 -0.00030 -0.00040"
           " 0.00001 0.00001\n",
       tl::TSCALE_AFTER, " ### SR BNGOBS: 1 OBSERVATIONS AFTER THE LAST RECORD OF THE POLE FILE (KEYWORD POLE)"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.record);
    fresh();
    ASSERT_TRUE(setUpRun("${D}/one.obs"));
    writeFile("one.obs", std::string(k.record) + "\n");
    writeFile("pole.dat", k.pole);
    tl::FitkepObservations obs;
    int isys = 2, status = -1;
    const int rc = exitCode([&] { tl::BNGOBS(1, 100, isys, 0, 1, obs, status); });
    const std::string c = console();
    EXPECT_NE(c.find(k.shown), std::string::npos) << c;
    if (k.tscale < 0) {
      EXPECT_EQ(rc, 2);
      EXPECT_NE(c.find("POLE FILE : NO RECORDS, FILE " + path("pole.dat")), std::string::npos) << c;
      EXPECT_NE(c.find("FROM 1972 ON A UTC EPOCH TAKES ITS LEAP SECONDS (GPS-UTC) AND UT1-UTC FROM THE POLE FILE"),
                std::string::npos);
      EXPECT_NE(c.find("LINE      : 1"), std::string::npos) << c;
      continue;
    }
    ASSERT_EQ(rc, -1) << c;
    ASSERT_EQ(obs.NOBS, 1);
    EXPECT_EQ(obs.TSCALE[0], k.tscale);
    const double utc = tl::DATMJD(std::stoi(std::string(k.record).substr(15, 4)),
                                  std::stoi(std::string(k.record).substr(20, 2)),
                                  std::stod(std::string(k.record).substr(23, 9)));
    const double ttUtc = (obs.T[0] - utc) * 86400.0;
    if (k.tscale == tl::TSCALE_AFTER)
      EXPECT_NEAR(ttUtc, 32.184 + taiUtc(utc), 1e-5);
    else
      EXPECT_NEAR(ttUtc, tl::ETUTF(utc) * 86400.0, 1e-5);
    std::printf("%.4s: TT-UTC %.3f s (the leap-second table's %.3f s)\n", k.record + 15, ttUtc, 32.184 + taiUtc(utc));
    if (k.pole.find("OBSERVED") != std::string::npos) {
      double tcpo[2], deps[2], dpsi[2];
      ASSERT_EQ(exitCode([&] { tl::GETCPO(utc, tcpo, deps, dpsi); }), -1);
      EXPECT_LE(tcpo[0], utc);
      EXPECT_GE(tcpo[1], utc);
      EXPECT_NEAR(deps[0] * 206264.806, -0.0003, 1e-12);
      EXPECT_NEAR(dpsi[1] * 206264.806, -0.0004, 1e-12);
      // Elsewhere (LOWDYN, satellites) such an epoch ends the run.
      tl::poleState().offsetsHeld = false;
      EXPECT_EQ(exitCode([&] { tl::GETCPO(utc, tcpo, deps, dpsi); }), 2);
    }
  }
}

// An ET-UT table of 1961 to 1963 serves observations of 1962 (before UTC in leap
// seconds) in the old layout: the table is asked for at the observations' epochs only
// (no epoch of 1988 it does not hold, which drew the untrue "ET EXTRAPOLATED").
TEST_F(ObsRead, ShortEtUtTableAskedForAtTheObservationsOnly) {
  if (!setUpRun("${D}/old.obs", false)) GTEST_SKIP() << "reference data absent";
  writeFile("etut.dat", " 1961.0   33.59  0\n 1962.0   34.03  0\n 1963.0   34.47  0\n");
  char b[2][128];
  for (int k = 0; k < 2; ++k)
    std::snprintf(b[k], sizeof b[k], " 1962  2 %-8s  %-8s  %c %-12s  %-12s    704   ", k == 0 ? "15.5" : "16.5",
                  "12 00 00", '2', "14 10 20.730", "+04 12 22.20");
  writeFile("old.obs", std::string("         CERES           \n") + " JJJJ MM DD ...\n" + "----\n" + b[0] + "\n" +
                           b[1] + "\n");
  tl::FitkepObservations obs;
  int isys = 2, status = -1;
  tl::BNGOBS(1, 100, isys, 0, 1, obs, status);
  ASSERT_EQ(obs.NOBS, 2) << console();
  EXPECT_EQ(console().find("EXTRAPOLATED"), std::string::npos) << console();
  EXPECT_NEAR((obs.T[0] - tl::DATMJD(1962, 2, 15.5)) * 86400.0, 34.03 + 0.44 * 45.5 / 365.0, 1e-5);
}

TEST_F(ObsRead, EtUtTableInterpolatesAndExtrapolatesOnce) {
  writeFile("etut.dat", " 2000.0   63.83  0\n 2001.0   64.09  0\n 2002.0   64.30  0\n");
  setKeys({{"ET-UT", "${D}/etut.dat"}});
  EXPECT_NEAR(tl::ETUTF(tl::DATMJD(2000, 7, 2.5)) * 86400.0, 63.83 + 0.26 * 183.5 / 366.0, 1e-9);
  EXPECT_NEAR(tl::ETUTF(tl::DATMJD(2002, 1, 1.0)) * 86400.0, 64.30, 1e-9);
  EXPECT_EQ(console().find("ET EXTRAPOLATED"), std::string::npos);
  EXPECT_NEAR(tl::ETUTF(tl::DATMJD(2003, 1, 1.0)) * 86400.0, 64.30, 1e-9);
  tl::ETUTF(tl::DATMJD(2004, 1, 1.0));
  EXPECT_NEAR(tl::ETUTF(tl::DATMJD(1999, 1, 1.0)) * 86400.0, 63.83 - 0.26 * 365 / 366.0, 1e-9);
  const std::string msg = console();
  EXPECT_EQ(msg.find("T LATER THAN  2002. ET EXTRAPOLATED"), msg.rfind("T LATER THAN  2002. ET EXTRAPOLATED"));
  EXPECT_NE(msg.find("T EARLIER THAN  2000: ET EXTRAPOLATED"), std::string::npos);
}

}  // namespace

namespace {

// Satellite mode: station from the coordinate file (GETSTA), epochs as MJD, angles
// in the HH.MMSSsss / DD.MMSSss fields, the station rotated into the equator
// J2000.0 with polar motion, sidereal angle, nutation and precession (against ERFA).
class SatelliteObs : public fktest::Fixture {};

TEST_F(SatelliteObs, StationPositionAnglesAndEpochs) {
  writeFile("DATUM.", "GEODETIC DATUMS\n\nNAME                   PARAMETERS\n========\n"
                      "WGS - 84         A   =  6378137.000 DX  =       0.0000 RX  =     0.0000\n"
                      "                 1/F =  298.2572236 DY  =       0.0000 RY  =     0.0000\n"
                      "                 SC-1=   0.0000D+00 DZ  =       0.0000 RZ  =     0.0000\n");
  char rec[160];
  std::snprintf(rec, sizeof rec, "%3d  %-16s%15.4f%15.4f%15.4f\n", 7, "ZIMMERWALD", 4331283.557, 567549.875,
                4633140.351);
  writeFile("STA.CRD", std::string("STATION COORDINATES\n----\nLOCAL GEODETIC DATUM: WGS - 84          EPOCH:     \n") +
                           "\nNUM  STATION NAME           X (M)          Y (M)          Z (M)\n\n" + rec);
  std::string models = "CELESTIAL POLE OFFSETS:NO        " + std::string(36, ' ') + "NO        ";
  auto poleRec = [](int d) {
    char b[128];
    std::snprintf(b, sizeof b, "%4d %2d %2d %2d %2d %8.5f %8.5f %9.6f  %2d. %-3s %8.5f%8.5f%9.6f\n", 2012, 2, d, 0,
                  0, 0.1, 0.3, -0.4, 16, "C04", 0.0001, 0.0001, 0.00001);
    return std::string(b);
  };
  writeFile("pole.dat", "TEST POLE FILE\n----\n" + models +
                            "\n    DATE   TIME   X-POLE   Y-POLE   UT1-UTC  GPS-UTC\nunits\n----\n" + poleRec(19) +
                            poleRec(20) + poleRec(21));
  const double mjd1 = 55977.25, mjd2 = 55977.2505;
  char o1[200], o2[200];
  std::snprintf(o1, sizeof o1, " %-16s %-35s%17.9f%13.9f%13.8f\n", "ZIMMERWALD", "LAGEOS 1", mjd1, 14.102073, 4.122220);
  std::snprintf(o2, sizeof o2, " %-16s %-35s%17.9f%13.9f%13.8f\n", "ZIMMERWALD", "LAGEOS 1", mjd2, 14.102073, -0.3);
  writeFile("sat.obs", std::string(o1) + o2);
  setKeys({{"OBSFIL", "${D}/sat.obs"}, {"COORD", "${D}/STA.CRD"}, {"DATUM", "${D}/DATUM."}, {"POLE", "${D}/pole.dat"}});
  tl::FitkepObservations obs;
  int isys = 2, status = -1;
  ASSERT_EQ(exitCode([&] { tl::BNGOBS(2, 100, isys, 0, 0, obs, status); }), -1) << console();
  EXPECT_EQ(isys, 0);
  ASSERT_EQ(obs.NOBS, 2);
  EXPECT_EQ(obs.TITLE.substr(32, 8), "LAGEOS 1");
  EXPECT_EQ(obs.T[0], mjd1);
  EXPECT_EQ(obs.TMJD[1], mjd2);
  EXPECT_NEAR(obs.RADE[0][0], (14 + 10 / 60.0 + 20.73 / 3600.0) * M_PI / 12.0, 1e-9);
  EXPECT_NEAR(obs.RADE[0][1], (4 + 12 / 60.0 + 22.2 / 3600.0) * M_PI / 180.0, 1e-9);
  EXPECT_NEAR(obs.RADE[1][1], -0.5 * M_PI / 180.0, 1e-12);  // -0.3000000: -30 minutes
  // The rows list the direction in hours and degrees with decimals.
  EXPECT_NE(console().find("\n   1       7   LAGEOS 1   2012  2 20   6  0  0.000    14.172425      4.20617\n"),
            std::string::npos) << console();
  EXPECT_NE(console().find("\n   2       7   LAGEOS 1   2012  2 20   6  0 43.200    14.172425     -0.50000\n"),
            std::string::npos) << console();
#ifdef TL_HAVE_ERFA
  const double xp = 0.1 / 206264.806, yp = 0.3 / 206264.806, ut1 = -0.4 / 86400.0;
  const double tt = mjd1 + 51.184 / 86400.0;
  double rpom[3][3], rc2t[3][3], rnpb[3][3], tirs[3], tod[3], j2000[3];
  double itrs[3] = {4331283.557, 567549.875, 4633140.351};
  eraPom00(xp, yp, 0.0, rpom);
  eraTrxp(rpom, itrs, tirs);
  eraIr(rc2t);
  eraRz(-(eraGmst82(2400000.5, mjd1 + ut1) + eraEqeq94(2400000.5, tt)), rc2t);
  eraRxp(rc2t, tirs, tod);
  eraPnm80(2400000.5, tt, rnpb);
  eraTrxp(rnpb, tod, j2000);
  double worst = 0;
  for (int k = 0; k < 3; ++k) worst = std::max(worst, std::fabs(obs.OBSPOS[0][k] - j2000[k]));
  std::printf("satellite station against ERFA: %.3f m\n", worst);
  EXPECT_LT(worst, 1.0);
#endif
}

}  // namespace
