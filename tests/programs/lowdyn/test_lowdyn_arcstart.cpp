// The start of LOWDYN's arcs on data other than the example's: the example day of
// Sentinel-3A positions (GEN/S3A.SP3, 5 minutes) thinned to longer spacings from
// every start, orbits from 200 km to beyond the geostationary height written by the
// ephemeris mode and fitted to themselves, PPD positions 10 minutes apart with and
// without position differences, one bad position at the first or second epoch with
// and without SCREEN_OBS, and angles whose a-priori elements have their epoch written
// in UTC.  Each run ends with exit status 0 and a fit at the data's level, or with
// exit status 1 and a message naming the keyword, the file and the record.
//
// The runs fit a whole day at degree 70 with the example's 13 parameters; the
// sanitized build runs the sweep lightened (degree 8, three iterations, one start
// per spacing) and the runs that end before the first iteration.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "arcintegration.h"
#include "arctables.h"
#include "constants.h"
#include "elements.h"
#include "getobs.h"
#include "lambert.h"
#include "lowdyn.h"
#include "lowdynfiles.h"
#include "lowdynrun.h"
#include "obsrea.h"
#include "precnut.h"
#include "rdldyx.h"
#include "refsys.h"
#include "runfiles.h"
#include "sunmoon.h"
#include "sysfiles.h"
#include "testdata.h"

using namespace tl;

namespace {

using ldytest::linesOf;
using ldytest::numbers;

// The two-body orbit between two positions of a Kepler orbit, from a quarter of a
// second to nearly half a revolution apart, low and eccentric: LAMBRT's velocity is
// the orbit's.
TEST(Lambrt, VelocityOfTheKeplerOrbitThroughTwoPositions) {
  constexpr double gm = 3.986004418e14, deg = M_PI / 180.0;
  struct Case {
    double a, e, dt;
  };
  for (const Case& c : {Case{6578e3, 0.001, 0.25}, Case{6628e3, 0.001, 1800.0}, Case{7192e3, 0.0011, 600.0},
                        Case{26560e3, 0.01, 20000.0}, Case{200000e3, 0.96, 3600.0}, Case{42164e3, 0.0, 43000.0}}) {
    for (double t1 : {0.0, 1000.0, 5000.0}) {
      double r1[3], v1[3], r2[3], v2[3], w1[3], w2[3];
      ELEXYZ(gm, c.a, c.e, 98.6 * deg, 40 * deg, 30 * deg, 100.0, t1, r1, v1);
      ELEXYZ(gm, c.a, c.e, 98.6 * deg, 40 * deg, 30 * deg, 100.0, t1 + c.dt, r2, v2);
      ASSERT_TRUE(LAMBRT(gm, r1, r2, c.dt, w1, w2)) << c.a << " " << c.dt;
      for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(v1[k], w1[k], 1e-6 * std::hypot(v1[0], v1[1], v1[2]) + 2e-6 / c.dt) << c.a << " " << c.dt;
        EXPECT_NEAR(v2[k], w2[k], 1e-6 * std::hypot(v2[0], v2[1], v2[2]) + 2e-6 / c.dt) << c.a << " " << c.dt;
      }
    }
  }
  // Positions in line with the centre give no plane.
  const double r1[3] = {7e6, 0, 0}, r2[3] = {-7e6, 0, 0}, r3[3] = {8e6, 0, 0};
  double w1[3], w2[3];
  EXPECT_FALSE(LAMBRT(gm, r1, r2, 3000.0, w1, w2));
  EXPECT_FALSE(LAMBRT(gm, r1, r3, 3000.0, w1, w2));
  EXPECT_FALSE(LAMBRT(gm, r1, r1, 0.0, w1, w2));
}

class LowdynArcStart : public LowdynRunTest {
 protected:
  // The example day's epochs (header lines, then per epoch its lines).
  struct Sp3 {
    std::vector<std::string> header;
    std::vector<std::vector<std::string>> epochs;
  };
  static Sp3 exampleDay() {
    Sp3 s;
    std::ifstream f(tltest::sourceDir() + "/examples/root/GEN/S3A.SP3");
    std::string line;
    while (std::getline(f, line)) {
      if (line.rfind("EOF", 0) == 0) break;
      if (line[0] == '*') s.epochs.push_back({line});
      else if (s.epochs.empty()) s.header.push_back(line);
      else s.epochs.back().push_back(line);
    }
    return s;
  }
  // OBS.SP3 in the test folder: every STEP-th epoch of the example day from OFFSET,
  // the first NMAX of them (0: all); the position of the kept epoch BAD (-1: none)
  // moved by METRES in X.  Returns its path.
  std::string thinned(int step, int offset, int bad = -1, double metres = 0, int nmax = 0) {
    const Sp3 s = exampleDay();
    std::vector<std::vector<std::string>> kept;
    for (std::size_t k = static_cast<std::size_t>(offset); k < s.epochs.size(); k += static_cast<std::size_t>(step))
      if (nmax == 0 || static_cast<int>(kept.size()) < nmax) kept.push_back(s.epochs[k]);
    std::vector<std::string> header = s.header;
    char count[16];
    std::snprintf(count, sizeof count, "%7d", static_cast<int>(kept.size()));
    header[0].replace(32, 7, count);
    header[0].replace(3, 28, kept[0][0].substr(3, 28));
    char spacing[32];
    std::snprintf(spacing, sizeof spacing, "%14.8f", 300.0 * step);
    header[1].replace(24, 14, spacing);
    std::string text;
    for (const auto& l : header) text += l + "\n";
    for (std::size_t k = 0; k < kept.size(); ++k)
      for (std::string l : kept[k]) {
        if (static_cast<int>(k) == bad && l[0] == 'P') {
          char x[32];
          std::snprintf(x, sizeof x, "%14.6f", std::stod(l.substr(4, 14)) + metres / 1000.0);
          l.replace(4, 14, x);
        }
        text += l + "\n";
      }
    return file("OBS.SP3", text + "EOF\n");
  }
  // The example input with PREFIL the file OBS and the keyword values REPLACE.
  std::string input(const std::string& obs, const std::vector<std::pair<std::string, std::string>>& replace = {}) {
    std::string text = exampleInputInPlace();
    if (text.empty()) return text;
    replaceOnce(text, "PREFIL 1  \"${TL}/GEN/S3A.SP3\"", "PREFIL 1  \"" + obs + "\"");
    for (const auto& [from, to] : replace) replaceOnce(text, from, to);
    return text;
  }
  struct Fit {
    int status = -1;
    double rms = -1;    // the listing's RMS (m)
    double res = -1;    // RMS per coordinate of RESIDU (m)
    int rows = 0;       // rows of RESIDU
    std::string listing;
  };
  // Runs LOWDYN on the input TEXT; the listing holds the program output and the
  // message file.
  Fit fit(const std::string& text) {
    fresh();
    std::filesystem::remove_all(dir / "OUT");
    std::filesystem::create_directories(dir / "OUT");
    setCommandLine(std::vector<std::string>{file("LOWDYN.INP", text)});
    Fit r;
    r.status = run(LOWDYN);
    r.listing = tltest::readFile(path("OUT/LOWDYN.OUT")) + tltest::readFile(path("OUT/LOWDYN.ERR"));
    const auto at = r.listing.find(" RMS=");
    if (at != std::string::npos) r.rms = std::stod(r.listing.substr(at + 5, 7));
    double sum = 0;
    for (const std::string& line : linesOf(path("OUT/LOWDYN.RES"))) {
      const std::vector<double> v = numbers(line);
      if (v.size() < 5) continue;
      sum += v[2] * v[2] + v[3] * v[3] + v[4] * v[4];
      ++r.rows;
    }
    if (r.rows > 0) r.res = std::sqrt(sum / (3.0 * r.rows));
    return r;
  }
};

// --- the example day thinned -----------------------------------------------------------

// Every spacing from 5 to 30 minutes from every start offset fits at 0.2 m or better
// (the boundary-value collocation starts the 5-minute arc as before; the longer
// spacings start from the force-model orbit through the first two positions).
class LowdynThinnedSweep : public LowdynArcStart, public ::testing::WithParamInterface<int> {};
INSTANTIATE_TEST_SUITE_P(Minutes, LowdynThinnedSweep, ::testing::Values(5, 10, 15, 20, 25, 30));

TEST_P(LowdynThinnedSweep, EveryStartFits) {
  const int step = GetParam() / 5;
  if (input("x").empty()) GTEST_SKIP() << "no pole or DE200 file";
  if (HasFatalFailure()) return;
#ifdef TL_SANITIZED_BUILD
  // One start per spacing (the last offset), degree 8, three iterations.
  const int first = step - 1;
  const std::vector<std::pair<std::string, std::string>> light = {
      {"UPPER_N 1  \"70\"", "UPPER_N 1  \"8\""},
      {"UPPER_M 1  \"70\"", "UPPER_M 1  \"8\""},
      {"NUM_ITER_ODET 1  \"4\"", "NUM_ITER_ODET 1  \"3\""}};
  const double limit = 20.0;  // degree 8 leaves 16.4 m per coordinate at every spacing
#else
  const int first = 0;
  const std::vector<std::pair<std::string, std::string>> light;
  const double limit = 0.2;
#endif
  for (int offset = first; offset < step; ++offset) {
    SCOPED_TRACE("spacing " + std::to_string(5 * step) + " min, offset " + std::to_string(offset));
    const Fit r = fit(input(thinned(step, offset), light));
    ASSERT_EQ(0, r.status) << r.listing;
    std::printf("%2d min from epoch %d: RMS %.4f m, RESIDU %.4f m per coordinate over %d positions\n", 5 * step,
                offset + 1, r.rms, r.res, r.rows);
    EXPECT_GE(r.rms, 0.0) << r.listing;
    EXPECT_LE(r.rms, limit) << r.listing;
    EXPECT_LE(r.res, limit) << r.listing;
  }
}

// --- one bad position at the start ---------------------------------------------------------

struct BadStart {
  int epoch;      // 0 the first, 1 the second position
  double metres;  // added to X
  bool screen;    // SCREEN_OBS 1
};
void PrintTo(const BadStart& b, std::ostream* os) {
  *os << "epoch " << b.epoch + 1 << ", " << b.metres << " m" << (b.screen ? ", SCREEN_OBS 1" : "");
}

class LowdynBadStart : public LowdynArcStart, public ::testing::WithParamInterface<BadStart> {};
INSTANTIATE_TEST_SUITE_P(Positions, LowdynBadStart,
                         ::testing::Values(BadStart{0, 10, false}, BadStart{0, 1000, false}, BadStart{0, 30000, false},
                                           BadStart{0, 300000, false}, BadStart{1, 10, false},
                                           BadStart{1, 1000, false}, BadStart{1, 30000, false},
                                           BadStart{1, 300000, false}, BadStart{0, 10, true},
                                           BadStart{0, 300000, true}, BadStart{1, 10, true},
                                           BadStart{1, 100000, true}));

// Without SCREEN_OBS the run ends before the first iteration naming PREFIL, the file,
// the satellite and the epoch of the bad position (not its good neighbour); with it
// the position is left out and the rest fits as the example does.
TEST_P(LowdynBadStart, NamedOrLeftOut) {
  const BadStart b = GetParam();
#ifdef TL_SANITIZED_BUILD
  if (b.screen) GTEST_SKIP() << "a day at degree 70 takes too long under the sanitizers";
#endif
  const std::string obs = thinned(1, 0, b.epoch, b.metres);
  const std::string text = input(obs, {{"SCREEN_OBS 1  \"0\"", b.screen ? "SCREEN_OBS 1  \"1\"" : "SCREEN_OBS 1  \"0\""}});
  if (text.empty()) GTEST_SKIP() << "no pole or DE200 file";
  if (HasFatalFailure()) return;
  const Fit r = fit(text);
  // The epochs as the file gives them (TAI), as the message names them.
  const std::string epoch = b.epoch == 0 ? "2018-12-25 00:00:00 TAI" : "2018-12-25 00:05:00 TAI";
  const std::string other = b.epoch == 0 ? "2018-12-25 00:05:00" : "2018-12-25 00:00:00";
  if (!b.screen) {
    EXPECT_EQ(1, r.status) << r.listing;
    EXPECT_NE(std::string::npos, r.listing.find(" *** PGM LOWDYN: POSITION")) << r.listing;
    EXPECT_NE(std::string::npos, r.listing.find("KEYWORD   : PREFIL")) << r.listing;
    EXPECT_NE(std::string::npos, r.listing.find("FILE NAME : " + obs)) << r.listing;
    EXPECT_NE(std::string::npos, r.listing.find("SATELLITE : 974")) << r.listing;
    EXPECT_NE(std::string::npos, r.listing.find("EPOCH     : " + epoch)) << r.listing;
    EXPECT_EQ(std::string::npos, r.listing.find("EPOCH     : " + other)) << r.listing;
    EXPECT_EQ(std::string::npos, r.listing.find(" RMS=")) << r.listing;
  } else {
    ASSERT_EQ(0, r.status) << r.listing;
    EXPECT_NE(std::string::npos, r.listing.find("EPOCH     : " + epoch)) << r.listing;
    EXPECT_EQ(std::string::npos, r.listing.find("EPOCH     : " + other)) << r.listing;
    EXPECT_NE(std::string::npos, r.listing.find("# OBS =  864")) << r.listing;
    std::printf("bad position at epoch %d (%.0f m) left out: RMS %.4f m\n", b.epoch + 1, b.metres, r.rms);
    EXPECT_LE(r.rms, 0.1) << r.listing;
  }
}

// --- orbits of every height, written by the ephemeris mode -------------------------------

// An orbit of the ephemeris mode: the semi-major axis (km) and, for an eccentric one,
// the eccentricity, inclination and argument of perigee (the example's otherwise); the
// largest RMS per coordinate of RESIDU (m).
struct OwnOrbit {
  const char* a;
  const char* e = nullptr;
  const char* i = nullptr;
  const char* perigee = nullptr;
  double residu = 0.002;
};
void PrintTo(const OwnOrbit& o, std::ostream* os) {
  *os << "a = " << o.a << " km" << (o.e ? ", e = " : "") << (o.e ? o.e : "");
}

class LowdynOwnOrbit : public LowdynArcStart, public ::testing::WithParamInterface<OwnOrbit> {};
INSTANTIATE_TEST_SUITE_P(SemiMajorKm, LowdynOwnOrbit,
                         ::testing::Values(OwnOrbit{"6578"}, OwnOrbit{"6628", nullptr, nullptr, nullptr, 0.015},
                                           OwnOrbit{"26560"}, OwnOrbit{"42164"},
                                           OwnOrbit{"60000"}, OwnOrbit{"26560", "0.74", "63.4", "270.0"}));

// A day of the example's force model (drag as in the example) written every 5 minutes by
// the ephemeris mode from 200 km height (a = 6578 km) to beyond the geostationary height,
// and a Molniya orbit (e = 0.74, perigee 530 km high at the start), fitted to itself with
// the example's parameters: the fit is at the last digit of the file (1 mm).  At 250 km
// (a = 6628 km) the iterations do not settle: from the third on, RESIDU (the orbit of
// the last iteration's start) lies between 0.4 and 11.5 mm per coordinate, from one
// iteration to the next, with the Sun, Moon, precession and nutation evaluated at
// every epoch as well; its bound is 1.5 cm.  The program says so ("HAS NOT CONVERGED"):
// the example's velocity tolerance of the collocation (MAXVEL 1e-8 m/s) leaves an
// integrated orbit that follows a change of its start only to about a centimetre at this
// height; with MAXVEL 1e-11 m/s (1.3 mm) or INTEGRATION_ORDER 8 (0.4 mm) it fits.
TEST_P(LowdynOwnOrbit, FitsItself) {
#ifdef TL_SANITIZED_BUILD
  GTEST_SKIP() << "a day at degree 70 takes too long under the sanitizers";
#endif
  const OwnOrbit& o = GetParam();
  const std::string a = o.a;
  std::vector<std::pair<std::string, std::string>> changes = {
      {"EPHORB 1  \"ORBIT_DET(PSEUDO_OBS)\"", "EPHORB 1  \"EPHEMERIS\""},
      {"SEMI_MAJOR 1  \"7192.5\"", "SEMI_MAJOR 1  \"" + a + "\""}};
  if (o.e) {
    changes.push_back({"ECCENTRICITY 1  \"0.0011\"", "ECCENTRICITY 1  \"" + std::string(o.e) + "\""});
    changes.push_back({"INCLINATION 1  \"98.62\"", "INCLINATION 1  \"" + std::string(o.i) + "\""});
    changes.push_back({"PERIHELION 1  \"90.0\"", "PERIHELION 1  \"" + std::string(o.perigee) + "\""});
  }
  std::string eph = input("x", changes);
  if (eph.empty()) GTEST_SKIP() << "no pole or DE200 file";
  if (HasFatalFailure()) return;
  const Fit e = fit(eph);
  ASSERT_EQ(0, e.status) << e.listing;
  std::filesystem::copy_file(dir / "OUT/LOWDYN.SP3", dir / "OWN.SP3");
  const Fit r = fit(input(path("OWN.SP3")));
  ASSERT_EQ(0, r.status) << r.listing;
  std::printf("a = %s km%s%s: RMS %.5f m, RESIDU %.5f m per coordinate over %d positions\n", a.c_str(),
              o.e ? ", e = " : "", o.e ? o.e : "", r.rms, r.res, r.rows);
  EXPECT_GE(r.rows, 289);
  EXPECT_LE(r.res, o.residu) << r.listing;
}

// --- PPD positions 10 minutes apart ---------------------------------------------------------

// The example day's positions (inertial, as GETOBS gives them) every 10 minutes in a
// PPD file, alone and with the differences between consecutive positions, each
// difference before the position of its start: the arc starts from two positions
// whatever stands between them, and fits as the SP3 positions do.
TEST_F(LowdynArcStart, PpdPositionsTenMinutesApart) {
#ifdef TL_SANITIZED_BUILD
  GTEST_SKIP() << "a day at degree 70 takes too long under the sanitizers";
#endif
  const std::string base = input(thinned(2, 0));
  if (base.empty()) GTEST_SKIP() << "no pole or DE200 file";
  if (HasFatalFailure()) return;
  fresh();
  setCommandLine(std::vector<std::string>{file("LOWDYN.INP", base)});
  PseudoObservations p;
  GetobsOptions g;
  ASSERT_EQ(0, run([&] { GETOBS(g, p); })) << out();
  ASSERT_EQ(1, p.nsat());
  const std::vector<double> t = p.sats[0].epochs();
  std::vector<std::array<double, 3>> x;
  for (const Observation& ob : p.sats[0].obs) x.push_back(ob.value);
  ASSERT_EQ(145u, t.size());
  const double ref = 58477.0;
  for (const bool differences : {false, true}) {
    SCOPED_TRACE(differences ? "positions and differences" : "positions");
    std::string ppd = ppdHeader("S3A POSITIONS EVERY 10 MINUTES", 974, "", ref);
    for (std::size_t k = 0; k < t.size(); ++k) {
      if (differences && k + 1 < t.size()) {
        const double d[3] = {x[k + 1][0] - x[k][0], x[k + 1][1] - x[k][1], x[k + 1][2] - x[k][2]};
        ppd += ppdRecord(2, t[k] - ref, t[k + 1] - ref, d, 0.01);
      }
      ppd += ppdRecord(1, t[k] - ref, t[k] - ref, x[k].data(), 0.01);
    }
    const std::string text = input("x", {{"TABSP3 1  \"SP3\"", "TABSP3 1  \"PPD\""},
                                         {"PPDFIL 0", "PPDFIL 1  \"" + file("S3A.PPD", ppd) + "\""}});
    const Fit r = fit(text);
    ASSERT_EQ(0, r.status) << r.listing;
    std::printf("PPD every 10 minutes%s: RMS %.4f, RESIDU %.4f m per coordinate over %d positions\n",
                differences ? " with differences" : "", r.rms, r.res, r.rows);
    EXPECT_EQ(145, r.rows);
    EXPECT_LE(r.res, 0.2) << r.listing;
  }
}

// --- angles from an a-priori orbit far from the data ------------------------------------

// Right ascensions and declinations of a low satellite (a Kepler orbit like the
// example's, 800 km high) at three stations every 30 s above 10 degrees of elevation
// over a day, epochs in UTC, 1" noise; the example's 13 parameters (the six elements,
// the drag scale and the once-per-revolution R/S/W terms) in the central field (a field
// of degree 2 with zero coefficients, which the drag model needs).  ELEAPR holds the
// true elements: once with their epoch in GPS time, once written in UTC (18 s earlier,
// 135 km along the orbit).  Both fit at the noise: the distant a-priori orbit is first
// iterated to the observations with the elements alone.
class LowdynAnglesFarApriori : public LowdynArcStart {
 protected:
  void angleRun(double aprioriShift) {
    centralField(1.0);
    const double gm = 3.986004418e14, deg = M_PI / 180.0, t0 = 58477.0;  // 2018-12-25, GPS-UTC 18 s
    const double truth[6] = {7192500.0, 0.0011, 98.62 * deg, 3.5 * deg, 90.0 * deg, 0.0};
    threeStations();
    const auto& names = kStationNames;
    const auto& xyz = kStationXyz;
    std::string ele = "A PRIORI ELEMENTS\n\n\n";
    char l[200];
    std::snprintf(l, sizeof l, "%-23s%20.9f\n\n\n", "REFERENCE EPOCH (MJD):", t0 - aprioriShift / 86400.0);
    ele += l;
    const double apr[6] = {truth[0], truth[1], truth[2] / deg, truth[3] / deg, truth[4] / deg, truth[5]};
    for (double x : apr) {
      std::snprintf(l, sizeof l, "%-7s%20.6f\n", "VALUE", x);
      ele += l;
    }
    keys["ELEAPR"] = {file("ELE.APR", ele)};
    file("ZERO.POT", "  JGM-3 field of zero coefficients\nskip\n                        3.9860044180E+14    "
                     "6.3781366000E+06\nskip\n       2 0 0.00000000000000D+00 0.00000000000000D+00\n");
    for (const auto& [k, v] : std::vector<std::pair<std::string, std::string>>{
             {"EPHORB", "ORBIT_DET(ANGLES)"}, {"RESIDU", "RESIDU.RES"}, {"RESPPD", "RESPPD.RES"},
             {"NUM_ITER_ODET", "4"}, {"NEW_ARC_AFTER", "10000000"}, {"EOP_PA", "CORRECT"}, {"INITIAL_STEP", "120"},
             {"UPPER_N", "2"}, {"UPPER_M", "0"}, {"POTCOE", "ZERO.POT"}, {"AIRDRAG", "1"},
             {"DRAG_AM_RATIO", "0.0085"}, {"DRAG_COEFF_C", "2.2"}, {"DRAG_SOLAR", "67.3"}, {"DRAG_MAG", "3"},
             {"ESTDRAG", "1"}, {"R_D_SINCOS", "1"}, {"S_Y_SINCOS", "1"}, {"W_X_SINCOS", "1"},
             {"STEP_VAR", "1"}, {"INTEGRATION_ORDER_VAR", "8"}, {"SCREEN_OBS", "0"}})
      keys[k] = {v};
    // Station positions of the epochs as the reader computes them (placeholder directions).
    std::vector<double> epochs;
    std::vector<int> station;
    for (int k = 0; k < 2880; ++k)
      for (int s = 0; s < 3; ++s) {
        epochs.push_back(t0 + 0.001 + k * 30.0 / 86400.0);
        station.push_back(s);
      }
    auto record = [&](std::size_t k, double ra, double de) {
      auto pack = [](double v) {
        const double a = std::fabs(v);
        const int d = static_cast<int>(a), m = static_cast<int>((a - d) * 60.0);
        const double s = (a - d - m / 60.0) * 3600.0;
        return (v < 0 ? -1 : 1) * (d + m / 100.0 + s / 10000.0);
      };
      char r[200];
      std::snprintf(r, sizeof r, " %-16s %-35s%17.9f%13.9f%13.8f\n", names[station[k]], "TEST SATELLITE", epochs[k],
                    pack(ra * 12.0 / M_PI), pack(de * 180.0 / M_PI));
      return std::string(r);
    };
    std::string obs;
    for (std::size_t k = 0; k < epochs.size(); ++k) obs += record(k, 1.0, xyz[station[k]][2] > 0 ? 1.55 : -1.55);
    keys["OBSFIL"] = {file("OBS.DAT", obs)};
    writeInput();
    AngleData d;
    CONSTS.PI = M_PI;
    CONSTS.GM = gm;
    ASSERT_EQ(0, run([&] { OBSREA(OBSREA_MAXEPO, d); })) << out();
    CONSTS.reset();
    ASSERT_EQ(epochs.size(), d.obs.station.size());
    unsigned seed = 4711;
    auto gauss = [&] {
      double s = 0;
      for (int i = 0; i < 12; ++i) {
        seed = seed * 1103515245u + 12345u;
        s += (seed >> 8) / 16777216.0;
      }
      return s - 6.0;
    };
    const double noise = 1.0 / 206264.8;
    obs.clear();
    for (std::size_t k = 0; k < epochs.size(); ++k) {
      // The satellite when the light left it (light time iterated) from the station.
      const auto& s = d.obs.station[k];
      double r[3], v[3], u[3], tau = 0;
      for (int it = 0; it < 4; ++it) {
        ELEXYZ(gm, truth[0], truth[1], truth[2], truth[3], truth[4], truth[5],
               (epochs[k] + 18.0 / 86400.0 - t0) * 86400.0 - tau, r, v);
        for (int c = 0; c < 3; ++c) u[c] = r[c] - s[c];
        tau = std::hypot(u[0], u[1], u[2]) / 299792458.0;
      }
      const double un = std::hypot(u[0], u[1], u[2]), sn = std::hypot(s[0], s[1], s[2]);
      if ((u[0] * s[0] + u[1] * s[1] + u[2] * s[2]) / (un * sn) < std::sin(10.0 * deg)) continue;
      double ra = std::atan2(u[1], u[0]);
      if (ra < 0) ra += 2 * M_PI;
      const double de = std::atan2(u[2], std::hypot(u[0], u[1]));
      obs += record(k, ra + gauss() * noise / std::cos(de), de + gauss() * noise);
    }
    keys["OBSFIL"] = {file("OBS.DAT", obs)};
    resetModels();
    writeInput();
  }
};

TEST_F(LowdynAnglesFarApriori, EpochInGpsTimeOrInUtc) {
#ifdef TL_SANITIZED_BUILD
  GTEST_SKIP() << "a day of angles with the variational equations takes too long under the sanitizers";
#endif
  for (const double shift : {0.0, 18.0}) {
    SCOPED_TRACE(shift == 0 ? "ELEAPR epoch in GPS time" : "ELEAPR epoch written in UTC");
    angleRun(shift);
    if (HasFatalFailure()) return;
    ASSERT_EQ(0, run(LOWDYN)) << out() << tltest::readFile(path("LOWDYN.OUT"));
    const std::string all = tltest::readFile(path("LOWDYN.OUT"));
    const std::size_t at = all.find(" SAT   1 : RMS=");
    ASSERT_NE(std::string::npos, at) << all;
    const double rms = std::stod(all.substr(at + 15, 7));
    const std::size_t n = all.find("# OBS =", at);
    std::printf("angles, a-priori epoch %s: RMS %.2f\" over %s angles\n", shift == 0 ? "GPS" : "UTC (18 s off)", rms,
                all.substr(n + 7, 6).c_str());
    EXPECT_GT(rms, 0.7);
    EXPECT_LT(rms, 1.3);
    EXPECT_EQ(shift != 0, out().find("A-PRIORI ORBIT APPROACHED") != std::string::npos) << out();
  }
}

// --- results independent of earlier model queries -----------------------------------

// The example run gives byte-identical results after a probe integration of another
// arc in the same process: the Sun, Moon, precession and nutation are interpolated on
// fixed grid points and the arc's table is built for its own arc, so that nothing asked
// before a run changes its numbers.
TEST_F(LowdynArcStart, ExampleUnchangedByAnEarlierProbeIntegration) {
  std::string text = exampleInputInPlace();
  if (text.empty()) GTEST_SKIP() << "no pole or DE200 file";
#ifdef TL_SANITIZED_BUILD
  // Degree 8 and two iterations.
  replaceOnce(text, "UPPER_N 1  \"70\"", "UPPER_N 1  \"8\"");
  replaceOnce(text, "UPPER_M 1  \"70\"", "UPPER_M 1  \"8\"");
  replaceOnce(text, "NUM_ITER_ODET 1  \"4\"", "NUM_ITER_ODET 1  \"2\"");
  if (HasFatalFailure()) return;
#endif
  const auto results = [&]() {
    const Fit r = fit(text);
    EXPECT_EQ(0, r.status) << r.listing;
    return std::make_pair(tltest::readFile(path("OUT/LOWDYN.OUT")), tltest::readFile(path("OUT/LOWDYN.RES")));
  };
  const auto plain = results();
  ASSERT_FALSE(plain.first.empty());
  ASSERT_FALSE(plain.second.empty());
  resetModels();
  // The probe: an orbit of the force model (the run's options, tables over its own arc)
  // integrated over 3 hours 17 minutes from 7 hours 13 minutes before the example's
  // first epoch, and the Sun, Moon, precession and nutation asked at epochs off every
  // grid with the steps of other callers.
  ASSERT_EQ(0, run([&] {
    fresh();
    setCommandLine(std::vector<std::string>{file("LOWDYN.INP", text)});
    LowdynOptions o;
    useFileTable(&lowdynFileTable());
    OPNSYS();
    DEFCON();
    REFSYS = 2;
    RDLDYX(o);
    const double start = 58476.9122 - (7 * 60 + 13) / 1440.0, days = (3 * 60 + 17) / 1440.0;
    double x[4], m[3][3];
    SUNPOS(REFSYS, 24.0, start + 0.123, x);
    MOONPOS(REFSYS, 6.0, start + 0.077, x);
    SUNPOS(REFSYS, 0.5, start + 0.0123, x);
    PRECMT(REFSYS, 24.0, start + 0.31, m);
    NUTAMT(2, 2.0, start + 0.29, m);
    NUTAMT(2, 24.0, start + 0.017, m);
    o.frc.neq = 3;
    ForceModel fm(o.frc);
    fm.arc.start = start;
    fm.arc.end = start + days;
    fm.arc.svn = 974;
    buildArcTables(start, start + days, 0.5);
    fm.loadFieldAt(start);
    double y0[6];
    ELEXYZ(CONSTS.GM, 7.18e6, 0.001, 1.7, 0.4, 0.3, 100.0, 0.0, y0, y0 + 3);
    double maxvel = 1e-8;
    integrateArc(fm, 12, 3, maxvel, 60.0, y0, start, days, 7.18e6, 0, 974, 1, 1, true, {});
  })) << out();
  const auto probed = results();
  EXPECT_TRUE(plain.first == probed.first) << "LOWDYN.OUT differs";
  EXPECT_TRUE(plain.second == probed.second) << "LOWDYN.RES differs";
}

}  // namespace
