// LOWDYN's orbit determination (mode 2) end to end on simulated observations of
// known orbits in the central field (and a small gravity field):
//  - position differences of a PPD file (observation type 2) with position
//    observations: the fit reaches the noise, RESIDU and RESPPD in their layout;
//  - estimated gravity-field coefficients stacked over two arcs: the listing of the
//    stacked solution recovers the coefficients of the simulating field;
//  - TABOUT, STDORB and EPHFILE hold the final orbit (improved elements and
//    stochastic pulses), checked against the simulated orbit and against Kepler's
//    orbit of the listed improved elements;
//  - two satellites of two arcs each: headers, summary, the precise orbit with each
//    satellite's number, TABOUT and the standard orbit with each satellite's orbit.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>

#include "constants.h"
#include "elements.h"
#include "lowdyn.h"
#include "lowdynrun.h"
#include "orbitout.h"
#include "testdata.h"
#include "vecmat.h"

using namespace tl;

namespace {

constexpr double GM = 3.986004418e14;  // the fixture's constants file
constexpr double DEG = M_PI / 180.0;
constexpr double T0 = 57448.0;  // 2016-03-01 0h, the fixture's epoch

using ldytest::linesOf;
using ldytest::numbers;

// A Kepler orbit, optionally with a velocity change at one epoch.
struct Orbit {
  double ele[6];              // a (m), e, i, node, perigee (rad), perigee time (s from T0)
  double kickEpoch = 1e30;    // MJD
  double kick[3] = {0, 0, 0};  // radial, along-track, cross-track (m/s)

  void state(double mjd, double r[3], double v[3]) const {
    const double* e = ele;
    double after[6];
    if (mjd >= kickEpoch) {
      const double tk = (kickEpoch - T0) * 86400.0;
      double rk[3], vk[3];
      ELEXYZ(GM, e[0], e[1], e[2], e[3], e[4], e[5], tk, rk, vk);
      double er[3], es[3], ew[3];
      const double x[6] = {rk[0], rk[1], rk[2], vk[0], vk[1], vk[2]};
      RSWUNI(x, er, es, ew);
      for (int c = 0; c < 3; ++c) vk[c] += kick[0] * er[c] + kick[1] * es[c] + kick[2] * ew[c];
      XYZELE(GM, tk, rk, vk, after[0], after[1], after[2], after[3], after[4], after[5]);
      e = after;
    }
    ELEXYZ(GM, e[0], e[1], e[2], e[3], e[4], e[5], (mjd - T0) * 86400.0, r, v);
  }
  void position(double mjd, double r[3]) const {
    double v[3];
    state(mjd, r, v);
  }
};

const Orbit LEO_A{{7180000.0, 0.01, 98.6 * DEG, 40 * DEG, 30 * DEG, 100.0}};
const Orbit LEO_B{{6900000.0, 0.002, 51.6 * DEG, 200 * DEG, 80 * DEG, -900.0}};

double norm3(const double* x) { return std::sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]); }

// Argument of latitude (degrees, [0, 360)) of the orbit at MJD.
double argumentOfLatitude(const Orbit& o, double mjd) {
  double r[3], v[3];
  o.state(mjd, r, v);
  const double x[6] = {r[0], r[1], r[2], v[0], v[1], v[2]};
  double er[3], es[3], ew[3];
  RSWUNI(x, er, es, ew);
  // The node direction: the z axis crossed with the orbit normal.
  const double n[3] = {-ew[1], ew[0], 0.0};
  const double nn = std::hypot(n[0], n[1]);
  const double cu = (r[0] * n[0] + r[1] * n[1]) / (nn * norm3(r));
  double u = std::acos(std::max(-1.0, std::min(1.0, cu))) / DEG;
  if (r[2] < 0) u = 360.0 - u;
  return u;
}

class LowdynOrbitDetermination : public LowdynRunTest {
 protected:
  // The listing of the run.
  std::string listing() const { return tltest::readFile(path("LOWDYN.OUT")); }
  // The value after LABEL in the listing (first occurrence from AT on).
  double listed(const std::string& text, const std::string& label, std::size_t at = 0) const {
    const std::size_t k = text.find(label, at);
    EXPECT_NE(std::string::npos, k) << label;
    return k == std::string::npos ? 0.0 : std::stod(text.substr(k + label.size(), 14));
  }

  // Observations of SATS (number, orbit) every STEP seconds over NEPO epochs from
  // T0, as a precise orbit file OBS.SP3 (Earth-fixed with the pole file, as the
  // orbit determination reads it; positions in millimetres); NOISE (m) is added to every coordinate of the epochs for which
  // DISTURB(epoch index) holds.
  void writeObservations(const std::vector<std::pair<int, Orbit>>& sats, int nepo, double step,
                         const std::function<double(int)>& disturb = {}) {
    centralField(1.0);  // the input file the program frame reads
    CONSTS.PI = M_PI;   // the sidereal angle needs it (no constants file read here)
    ASSERT_EQ(0, run([&] {
      PreciseOrbitCollector c;
      for (int k = 0; k < nepo; ++k) {
        const double t = T0 + k * step / 86400.0;
        for (const auto& [svn, orbit] : sats) {
          double r[3], rf[3];
          orbit.position(t, r);
          if (disturb)
            for (double& x : r) x += disturb(k);
          inertialToEarthFixed(1, t, r, rf);
          c.add(svn, t, rf);
        }
      }
      const std::string title[4] = {"SIMULATED OBSERVATIONS", "", "", ""};
      c.write(path("OBS.SP3"), 994, step, title, "TEST");
    })) << out();
    fresh();
  }

  // Keywords of a fit of the precise orbit file OBS.SP3 in the central field, with
  // the names of all result files.
  void fitKeywords(double days, int niter) {
    fitCentralField(days, niter);
    keys["STOCHP"] = {"STOCHP.STO"};
    keys["TABOUT"] = {"TABOUT.TAB"};
    keys["STDORB"] = {"STD.ORB"};
    keys["EPHFILE"] = {"FIT.SP3"};
    for (const char* k : {"GAP_STOCH_R", "GAP_STOCH_S", "GAP_STOCH_W"}) keys[k] = {"0"};
    for (const char* k : {"RMS_STOCH_R", "RMS_STOCH_S", "RMS_STOCH_W"}) keys[k] = {"100"};
    writeInput();
  }
  // Orbit files asked for: TABOUT and (EPHFILE) the precise orbit every SPACING
  // seconds, the standard orbit of degree ORDER over intervals of LENGTH seconds.
  void orbitFiles(bool ephfile, double spacing, int order, double length) {
    keys["CREATE_TABOUT"] = {"1"};
    keys["CREATE_EPHFILE"] = {ephfile ? "1" : "0"};
    keys["SPAC_SP3_TAB"] = {std::to_string(spacing)};
    keys["CREATE_STD"] = {"1"};
    keys["STD_ORDER"] = {std::to_string(order)};
    keys["STD_LENGTH"] = {std::to_string(length)};
    writeInput();
  }

  // TABOUT records: epoch number and inertial position (m).
  struct TabRecord {
    int n;
    double r[3];
  };
  std::vector<TabRecord> tabout(std::vector<std::string>* header = nullptr) const {
    const auto l = linesOf(path("TABOUT.TAB"));
    std::vector<TabRecord> out;
    for (std::size_t k = 0; k < l.size(); ++k) {
      if (k < 12) {
        if (header) header->push_back(l[k]);
        continue;
      }
      const std::vector<double> v = numbers(l[k]);
      EXPECT_EQ(4u, v.size()) << l[k];
      EXPECT_EQ(80u, l[k].size()) << l[k];
      if (v.size() == 4) out.push_back({static_cast<int>(v[0]), {v[1] * 1e3, v[2] * 1e3, v[3] * 1e3}});
    }
    return out;
  }

  // Largest difference (m) of the standard-orbit polynomials of arc ARC (1-based,
  // records from FIRST on) to the orbits ORBITS; FIRST is advanced past the arc.
  // Checks the record sequence of the arc on the way.
  double standardOrbitArc(const std::vector<std::vector<char>>& r, std::size_t& first,
                          const std::vector<std::pair<int, Orbit>>& orbits, int nint, int q, double len) {
    const int nsat = static_cast<int>(orbits.size());
    std::size_t k = first;
    EXPECT_LT(k + 3 + nint, r.size());
    if (k + 3 + nint >= r.size()) return 1e30;
    EXPECT_EQ(nsat, ldytest::intAt(r[k], 0));
    EXPECT_EQ(nint, ldytest::intAt(r[k], 1));
    EXPECT_EQ(q, ldytest::intAt(r[k], 2));
    for (int i = 0; i < nsat; ++i) EXPECT_EQ(orbits[i].first, ldytest::intAt(r[k], 3 + i));
    EXPECT_EQ("KLAVDT-D00", std::string(r[k].data() + 4 * (3 + nsat), 10));
    const double b0 = ldytest::realAt(r[k + 1], 0);
    EXPECT_EQ(2.0, ldytest::realAt(r[k + 1], 1));
    for (int j = 0; j <= nint; ++j) EXPECT_NEAR(b0 + j * len / 86400.0, ldytest::realAt(r[k + 2 + j], 0), 1e-9);
    k += 3 + nint;
    double worst = 0;
    for (int intv = 0; intv < nint; ++intv) {
      if (intv == 0) {
        // Elements of interval 1 per satellite (from the polynomial's position and
        // velocity at the interval start): those of its orbit.
        for (int i = 0; i < nsat; ++i) {
          const Orbit& o = orbits[i].second;
          const std::vector<char>& e = r[k + i];
          EXPECT_NEAR(o.ele[0], ldytest::realAt(e, 0), 100.0) << i;
          EXPECT_NEAR(o.ele[1], ldytest::realAt(e, 1), 2e-5) << i;
          EXPECT_NEAR(o.ele[2], ldytest::realAt(e, 2), 1e-5) << i;
          EXPECT_NEAR(0.0, std::remainder(o.ele[3] - ldytest::realAt(e, 3), 2 * M_PI), 1e-4) << i;
          const double u = argumentOfLatitude(o, b0) * DEG;
          EXPECT_NEAR(0.0, std::remainder(u - ldytest::realAt(e, 5), 2 * M_PI), 1e-4) << i;
        }
        k += nsat;
      }
      if (k + q + 1 >= r.size()) return 1e30;
      const double ts = ldytest::realAt(r[k], 0);
      EXPECT_NEAR(b0 + intv * len / 86400.0, ts, 1e-9);
      EXPECT_EQ(len, ldytest::realAt(r[k], 1));
      for (double tau = 0; tau <= 1.0 + 1e-9; tau += 0.125)
        for (int i = 0; i < nsat; ++i) {
          double ref[3];
          orbits[i].second.position(ts + tau * len / 86400.0, ref);
          for (int c = 0; c < 3; ++c) {
            double p = 0;
            for (int m = q; m >= 0; --m) p = p * tau + ldytest::realAt(r[k + 1 + m], 3 * i + c);
            worst = std::max(worst, std::fabs(p - ref[c]));
          }
        }
      k += q + 2;
    }
    first = k;
    return worst;
  }
};

// --- position differences ----------------------------------------------------------

// A satellite-information file: satellite 5 with the attitude flag 1 (body axes
// along-track, minus the orbit normal, nadir) and its sensor "TEST SENSOR" at the
// body-frame offset OFFSET (m).
std::string satelliteFile(const double offset[3]) {
  std::string s;
  for (int i = 1; i <= 8; ++i) s += "SATELLITE INFORMATION, LINE " + std::to_string(i) + "\n";
  s += "RADIATION PRESSURE MODEL : TESTMOD \n\nPART 1: PHYSICAL SATELLITE PARAMETERS\nPRN BLOCK\n---\n";
  char b[300];
  std::snprintf(b, sizeof b, "%3d%5d   %-9s%6d     %-40s%10.1f%11.4f%6d%11.4f%11.4f%11.4f%11.4f%6d%11.4f%6d\n", 5, 1,
                "TESTSAT", 1, "", 1000.0, 0.0, 1, 1.0, 0.0, 0.0, 0.0, 0, 0.0, 0);
  s += std::string(b) + "\nPART 2: ON-BOARD SENSORS\nPRN   SENSOR\n---\n";
  std::snprintf(b, sizeof b, "%3d   %-20s     %-40s   %10.4f%10.4f%10.4f   %8.4f%8.4f%8.4f   %8.4f%8.4f%8.4f\n\n", 5,
                "TEST SENSOR", "", offset[0], offset[1], offset[2], 0.0, 0.0, 1.0, 1.0, 0.0, 0.0);
  return s + b;
}

// Inertial position of the sensor at the body-frame offset OFFSET on the orbit at
// MJD: body x along the velocity's part normal to the radius, y against the orbit
// normal, z to the Earth's centre.
void sensorPosition(const Orbit& o, double mjd, const double offset[3], double p[3]) {
  double r[3], v[3];
  o.state(mjd, r, v);
  double rh[3], ah[3], hh[3];
  const double rn = norm3(r), rv = (r[0] * v[0] + r[1] * v[1] + r[2] * v[2]) / rn;
  for (int c = 0; c < 3; ++c) {
    rh[c] = r[c] / rn;
    ah[c] = v[c] - rv * rh[c];
  }
  const double an = norm3(ah);
  for (double& x : ah) x /= an;
  CROSS3(rh, ah, hh);
  for (int c = 0; c < 3; ++c) p[c] = r[c] + offset[0] * ah[c] - offset[1] * hh[c] - offset[2] * rh[c];
}

// A PPD file of three hours of the sensor "TEST SENSOR" (1.3 m from the centre of
// mass): every minute a position difference over 30 s (sigma 5 mm) and, 30 s later,
// a position (sigma 5 cm), with Gaussian noise of these sigmas.  The file begins
// with a difference.  The fit, which takes the sensor offset of the satellite file
// into the computed positions, reaches the noise: RMS of unit weight near 1, the
// position residuals in RESIDU and the difference residuals in RESPPD at their
// noise; the rows in the residual layout, with the minutes since the first
// observation, the argument of latitude and the residual along the position, the
// velocity and the orbit normal.
TEST_F(LowdynOrbitDetermination, PositionDifferencesFitBack) {
  const int minutes = 180;
  const double sigPos = 0.05, sigDiff = 0.005, dt = 30.0;
  const double offset[3] = {0.5, -0.3, 1.2};
  std::mt19937 gen(4711);
  std::normal_distribution<double> gauss(0.0, 1.0);
  std::string ppd = ppdHeader("PPD TEST FILE", 5, "TEST SENSOR", T0);
  auto record = [&](int type, double t1, double t2, const double x[3], double sigma) {
    ppd += ppdRecord(type, t1, t2, x, sigma);
  };
  for (int k = 0; k < minutes; ++k) {
    const double t1 = k * 60.0 / 86400.0, t2 = t1 + dt / 86400.0, t3 = t1 + 30.0 / 86400.0;
    double r1[3], r2[3], d[3], p[3];
    sensorPosition(LEO_A, T0 + t1, offset, r1);
    sensorPosition(LEO_A, T0 + t2, offset, r2);
    for (int c = 0; c < 3; ++c) d[c] = r2[c] - r1[c] + sigDiff * gauss(gen);
    record(2, t1, t2, d, sigDiff);
    sensorPosition(LEO_A, T0 + t3, offset, p);
    for (double& x : p) x += sigPos * gauss(gen);
    record(1, t3, t3, p, sigPos);
  }
  fitKeywords(minutes / 1440.0, 3);
  keys["TABSP3"] = {"PPD"};
  keys["PPDFIL"] = {file("OBS.PPD", ppd)};
  keys["SATELL"] = {file("SAT.INF", satelliteFile(offset))};
  for (const char* k : {"RMS_RATIO_1", "RMS_RATIO_2"}) keys[k] = {"0"};
  for (const char* k : {"RMS_MIN_POS", "RMS_MIN_PPD"}) keys[k] = {"0.001"};
  keys.erase("PREFIL");
  writeInput();
  ASSERT_EQ(0, run(LOWDYN)) << out() << listing();
  const std::string all = listing();
  EXPECT_NE(std::string::npos, all.find(" ORBIT DETERMINATION USING *.PPD-FILES FOR   1 SATELLITE(S)")) << all;
  EXPECT_NE(std::string::npos, all.find(" SATELLITE   5    ARC          =         1")) << all;
  // RMS of unit weight (the sigmas are those of the noise).
  const double rms = listed(all, " SAT   5 : RMS=");
  const double a = listed(all, " SEMIMAJOR AXIS   =");
  std::printf("PPD fit over %d min: RMS of unit weight %.3f, a - a(true) %.4f m\n", minutes, rms, a - LEO_A.ele[0]);
  EXPECT_GT(rms, 0.8);
  EXPECT_LT(rms, 1.2);
  EXPECT_NEAR(LEO_A.ele[0], a, 0.05);

  struct Rows {
    int count = 0;
    double sum = 0;
  };
  auto check = [&](const char* name, double offsetMinutes, bool difference) {
    Rows r;
    const auto l = linesOf(path(name));
    for (std::size_t k = 0; k < l.size(); ++k) {
      const std::string& line = l[k];
      EXPECT_EQ(135u, line.size()) << line;  // (F20.7,F9.4,3F16.4,5X,3F16.4,I5)
      EXPECT_EQ(std::string(5, ' '), line.substr(77, 5)) << line;
      const std::vector<double> v = numbers(line);
      if (v.size() != 9) {
        ADD_FAILURE() << line;
        continue;
      }
      EXPECT_NEAR(k + offsetMinutes, v[0], 1e-6) << line;
      const double t = T0 + v[0] / 1440.0;
      EXPECT_NEAR(argumentOfLatitude(LEO_A, t), v[1], 2e-3) << line;
      // The same residual along the position, along the velocity and along their
      // cross product.
      double x[3], w[3], n[3];
      LEO_A.state(t, x, w);
      CROSS3(x, w, n);
      const double* res = &v[2];
      const double* axes[3] = {x, w, n};
      for (int c = 0; c < 3; ++c) {
        const double* e = axes[c];
        EXPECT_NEAR((res[0] * e[0] + res[1] * e[1] + res[2] * e[2]) / norm3(e), v[5 + c], 2e-4) << line;
      }
      r.sum += v[2] * v[2] + v[3] * v[3] + v[4] * v[4];
      ++r.count;
    }
    const double rms3 = std::sqrt(r.sum / std::max(r.count, 1));
    const double noise = (difference ? sigDiff : sigPos) * std::sqrt(3.0);
    std::printf("%s: %d rows, 3-D RMS %.4f m (noise %.4f m)\n", name, r.count, rms3, noise);
    EXPECT_EQ(minutes, r.count);
    EXPECT_GT(rms3, 0.8 * noise);
    EXPECT_LT(rms3, 1.2 * noise);
  };
  check("RESIDU.RES", 0.5, false);
  check("RESPPD.RES", 0.0, true);
}

// --- geopotential coefficients -----------------------------------------------------

// A small field (C20, C22, S22, C30) in the JGM layout with GM and radius of the
// fixture's constants.
std::string fieldFile(double c22, double s22, double c30) {
  auto d = [](double x) {
    char b[32];
    std::snprintf(b, sizeof b, "%21.14E", x);
    std::string s(b);
    s[s.find('E')] = 'D';
    return s;
  };
  return "  JGM-3 test field\nskip\n                        3.9860044180E+14    6.3781366000E+06\nskip\n"
         "       2 0-4.84165371736000D-04 0.00000000000000D+00\n"
         "       2 2" + d(c22) + d(s22) + "\n"
         "       3 0" + d(c30) + " 0.00000000000000D+00\n";
}

// Four hours of a low orbiter simulated in a field with C22, S22 and C30 (mode 1,
// precise orbit file every minute) are fitted in two arcs of two hours with a-priori
// values of these coefficients that are off by 3e-8 to 5e-8.  Each arc lists its own
// solution of the coefficients; the last arc of the run solves the stack of both
// arcs ("IPOTCO SET TO 2") and lists it: a-priori value of the fitted field,
// improvement, their sum, which is the simulating field's coefficient to its RMS,
// and the RMS.
TEST_F(LowdynOrbitDetermination, StackedGeopotentialCoefficients) {
  // Two arcs of two hours each.
  const double hours = 4.0;
  const double truth[3] = {2.43938357328e-6, -1.40027370385e-6, 9.57254173792e-7};
  const double apriori[3] = {truth[0] - 3e-8, truth[1] + 4e-8, truth[2] + 5e-8};
  centralField(hours / 24.0);
  // The gravity routines keep 32 characters of a file name: names in the test folder.
  file("TRUE.POT", fieldFile(truth[0], truth[1], truth[2]));
  file("APR.POT", fieldFile(apriori[0], apriori[1], apriori[2]));
  keys["POTCOE"] = {"TRUE.POT"};
  keys["UPPER_N"] = {"3"};
  keys["UPPER_M"] = {"2"};
  keys["EOP_PA"] = {"CORRECT"};  // the rotation of the orbit determination
  keys["INTEGRATION_ORDER"] = {"8"};
  keys["TAB_INT"] = {"1"};
  keys["SAMP_TAB"] = {"1"};
  writeInput();
  ASSERT_EQ(0, run(LOWDYN)) << out() << listing();
  std::filesystem::rename(path("LOWDYN.SP3"), path("OBS.SP3"));

  resetModels();
  CONSTS.reset();
  fitKeywords(hours / 24.0, 3);
  keys["POTCOE"] = {"APR.POT"};
  keys["UPPER_N"] = {"3"};
  keys["UPPER_M"] = {"2"};
  keys["NEW_ARC_AFTER"] = {std::to_string(static_cast<int>(hours * 30))};
  keys["POT_EST"] = {"1"};
  keys["POT_LIM"] = {"0"};
  keys["POT_IND"] = {"1"};
  keys["POT_IND_NM"] = {"3 0", "2 2"};
  // Variational equations of the coefficients over quarter hours: over the default
  // hour their polynomials of degree 8 leave 1 to 5 % of the a-priori error.
  keys["STEP_VAR"] = {"0.25"};
  writeInput();
  ASSERT_EQ(0, run(LOWDYN)) << out() << listing();
  const std::string console = out();
  EXPECT_EQ(console.find("IPOTCO SET TO 2"), console.rfind("IPOTCO SET TO 2"));
  ASSERT_NE(std::string::npos, console.find("IPOTCO SET TO 2")) << console;
  const auto l = linesOf(path("LOWDYN.OUT"));
  const std::string column = " SAT  COS/SIN  DEG  ORD   APRIORI*10^6  IMPROVE*10^6  VALUE*10^6    RMS*10^6";
  const char* names[3] = {"COS-TERM   2    2", "SIN-TERM   2    2", "COS-TERM   3    0"};
  // Rows (degree/order text, a-priori, improvement, value, RMS) after a header line.
  auto rows = [&](std::size_t at, const std::string& lead) {
    std::vector<std::array<double, 4>> out;
    for (int i = 0; i < 3; ++i) {
      const std::string& line = l.at(at + i);
      EXPECT_EQ(lead + names[i], line.substr(0, lead.size() + 17)) << line;
      EXPECT_EQ(static_cast<std::size_t>(lead.size() + 17 + 54), line.size()) << line;
      const std::vector<double> v = numbers(line.substr(lead.size() + 17));
      if (v.size() == 4) out.push_back({v[0], v[1], v[2], v[3]});
    }
    return out;
  };
  std::vector<std::array<double, 4>> arcs[2], stacked;
  int narc = 0, nstack = 0;
  for (std::size_t k = 0; k + 4 < l.size(); ++k) {
    if (l[k] == " GEOPOTENTIAL COEFFICIENTS") {
      EXPECT_EQ(" *************************", l[k + 1]);
      EXPECT_EQ(column, l[k + 2]);
      if (narc < 2) arcs[narc] = rows(k + 4, "   1  ");
      ++narc;
    }
    if (l[k] == " STACKED GEOPOTENTIAL COEFFICIENTS") {
      EXPECT_EQ("", l[k - 1]);
      EXPECT_EQ("", l[k - 2]);
      EXPECT_EQ(std::string(33, '*'), l[k + 1]);
      EXPECT_EQ(column, l[k + 2]);
      EXPECT_EQ("", l[k + 3]);
      stacked = rows(k + 4, "  99  ");
      ++nstack;
      EXPECT_EQ(2, narc);  // after the listing of the last arc
    }
  }
  EXPECT_EQ(2, narc);
  ASSERT_EQ(1, nstack);
  ASSERT_EQ(3u, stacked.size());
  for (int i = 0; i < 3; ++i) {
    const auto& s = stacked[i];
    std::printf("%s: a priori %.7f, stacked value %.7f (true %.7f), RMS %.7f; arcs %.7f, %.7f (x 1e-6)\n", names[i],
                s[0], s[2], truth[i] * 1e6, s[3], arcs[0].size() == 3 ? arcs[0][i][2] : 0.0,
                arcs[1].size() == 3 ? arcs[1][i][2] : 0.0);
    EXPECT_NEAR(apriori[i] * 1e6, s[0], 1e-7);
    EXPECT_NEAR(s[0] + s[1], s[2], 2e-7);
    // The simulating field's coefficient, within three standard deviations (a
    // thousandth of the a-priori error).
    EXPECT_GT(s[3], 0.0);
    EXPECT_LT(s[3], 1e-3 * std::fabs(apriori[i] - truth[i]) * 1e6);
    EXPECT_NEAR(truth[i] * 1e6, s[2], 3 * s[3] + 1e-7);
    // The stack's console line of the coefficient's standard deviation.
    std::size_t at = 0;
    for (int j = 0; j <= i && at != std::string::npos; ++j) at = console.find("SOLPOT(2,ISTK)", at + 1);
    ASSERT_NE(std::string::npos, at) << console;
    EXPECT_NEAR(s[3], std::stod(console.substr(at + 14, 30)) * 1e6, 1e-7);
    for (const auto& arc : arcs) {
      ASSERT_EQ(3u, arc.size());
      EXPECT_NEAR(apriori[i] * 1e6, arc[i][0], 1e-7);
      EXPECT_NEAR(arc[i][0] + arc[i][1], arc[i][2], 2e-7);
    }
  }
}

// The example's day of Sentinel-3A positions fitted with C20, C30, C22 and S22
// estimated besides the example's parameters.  The shipped field is zero tide, the
// system of the tide model: the improvement of C20 stays within 2.5e-9 (a tide-free
// field read as zero tide gave -5.0e-9 +- 1.1e-9, its permanent tide).  C20's rows are
// readable (its a-priori value, -484.169317e-6, does not fit F11.7).
TEST_F(LowdynOrbitDetermination, ExampleDayC20CarriesNoPermanentTide) {
#ifdef TL_SANITIZED_BUILD
  GTEST_SKIP() << "a day at degree 70 takes too long under the sanitizers";
#endif
  std::string text = exampleInputInPlace();
  if (text.empty()) GTEST_SKIP() << "no pole or DE200 file";
  if (HasFatalFailure()) return;
  replaceOnce(text, "POT_EST 1  \"0\"", "POT_EST 1  \"1\"");
  replaceOnce(text, "POT_IND 1  \"0\"", "POT_IND 1  \"1\"");
  replaceOnce(text, "POT_IND_NM 1  \"2 0\"", "POT_IND_NM 3\n  \"2 0\"\n  \"3 0\"\n  \"2 2\"");
  fresh();
  setCommandLine(std::vector<std::string>{file("LOWDYN.INP", text)});
  ASSERT_EQ(0, run(LOWDYN)) << tltest::readFile(path("OUT/LOWDYN.ERR"));
  const auto l = linesOf(path("OUT/LOWDYN.OUT"));
  std::vector<std::string> rows;
  for (std::size_t k = 0; k < l.size(); ++k)
    if (l[k] == " STACKED GEOPOTENTIAL COEFFICIENTS")
      for (std::size_t i = k + 4; i < l.size() && !l[i].empty(); ++i) rows.push_back(l[i]);
  ASSERT_EQ(4u, rows.size()) << tltest::readFile(path("OUT/LOWDYN.OUT"));
  EXPECT_EQ("  99  COS-TERM   2    0 -484.169317", rows[0].substr(0, 35));
  for (const std::string& row : rows) {
    EXPECT_EQ(std::string::npos, row.find('*')) << row;
    EXPECT_EQ(77u, row.size()) << row;
  }
  const std::vector<double> c20 = numbers(rows[0].substr(23));
  ASSERT_EQ(4u, c20.size()) << rows[0];
  std::printf("C20 improvement %.4f +- %.4f (x 1e-6)\n", c20[1], c20[3]);
  EXPECT_GT(c20[3], 0.0);
  EXPECT_LT(std::fabs(c20[1]), 2.5e-3);
}

// --- orbit files of the final solution ----------------------------------------------

// Three hours of positions of an orbit with a along-track velocity change of 1 cm/s
// at 90 minutes, fitted with along-track pulses every 30 minutes in five iterations
// (the pulses are free from the fourth): the pulse at 90 minutes takes the velocity
// change, and TABOUT, the standard orbit and the precise orbit file of the fit hold
// the simulated orbit, before and after the velocity change.
TEST_F(LowdynOrbitDetermination, OrbitFilesCarryThePulses) {
  Orbit truth = LEO_A;
  truth.kickEpoch = T0 + 90.0 / 1440.0;
  truth.kick[1] = 0.01;
  const int nepo = 180;
  writeObservations({{1, truth}}, nepo, 60.0);
  fitKeywords(0.125, 5);
  keys["STOPUL"] = {"1"};
  keys["GAP_STOCH_S"] = {"30"};
  orbitFiles(true, 300, 10, 900);
  ASSERT_EQ(0, run(LOWDYN)) << out() << listing();

  // The pulses: the one at 90 minutes is the velocity change.
  const auto sto = linesOf(path("STOCHP.STO"));
  ASSERT_EQ(5u, sto.size());
  for (int k = 0; k < 5; ++k) {
    const std::vector<double> v = numbers(sto[k].substr(0, 32) + " " + sto[k].substr(47, 15));
    ASSERT_EQ(3u, v.size()) << sto[k];
    EXPECT_NEAR(T0 + (k + 1) * 30.0 / 1440.0, v[0], 1e-7);
    std::printf("pulse %d: %.3e m/s\n", k + 1, v[2]);
    EXPECT_NEAR(k == 2 ? 0.01 : 0.0, v[2], 2e-5) << sto[k];
  }
  // TABOUT: every 5 minutes over the arc, the simulated orbit.
  std::vector<std::string> header;
  const auto tab = tabout(&header);
  ASSERT_EQ(37u, tab.size());
  EXPECT_EQ(" 0.300000000000D+03    37", header.at(4));
  EXPECT_EQ("SVN       1", header.at(10));
  double worst = 0;
  for (std::size_t k = 0; k < tab.size(); ++k) {
    EXPECT_EQ(static_cast<int>(k) + 1, tab[k].n);
    double r[3];
    truth.position(T0 + k * 300.0 / 86400.0, r);
    for (int c = 0; c < 3; ++c) worst = std::max(worst, std::fabs(tab[k].r[c] - r[c]));
  }
  std::printf("TABOUT with the pulses: largest difference to the simulated orbit %.4f m\n", worst);
  EXPECT_LT(worst, 0.005);
  // The standard orbit: one arc, twelve intervals of 15 minutes.
  writeInput();
  const auto rec = ldytest::unformattedRecords(path("STD.ORB"));
  ASSERT_GT(rec.size(), 1u);
  EXPECT_EQ(1, ldytest::intAt(rec[0], 0));
  std::size_t first = 1;
  const double stdWorst = standardOrbitArc(rec, first, {{1, truth}}, 12, 10, 900.0);
  std::printf("STDORB with the pulses: largest difference to the simulated orbit %.4f m\n", stdWorst);
  EXPECT_LT(stdWorst, 0.05);
  EXPECT_EQ(rec.size(), first);
  // The precise orbit file: the simulated orbit to its millimetres.
  PreciseOrbitHeader hdr;
  std::vector<PreciseOrbitEpoch> epochs;
  ASSERT_TRUE(ldytest::readPrecise(path("FIT.SP3"), hdr, epochs)) << out();
  ASSERT_EQ(37u, epochs.size());
  double sp3Worst = 0;
  ASSERT_EQ(0, run([&] {
    for (std::size_t k = 0; k < epochs.size(); ++k) {
      double r[3], rf[3];
      truth.position(epochs[k].epoch, r);
      inertialToEarthFixed(1, epochs[k].epoch, r, rf);
      for (int c = 0; c < 3; ++c) sp3Worst = std::max(sp3Worst, std::fabs(epochs[k].pos[0][c] - rf[c]));
    }
  }));
  EXPECT_LT(sp3Worst, 0.005);
}

// One iteration from a first orbit spoiled by 0.5 m errors in the two observations
// that fix it (below the metre the start's check of the positions allows): the
// residual file shows that orbit, TABOUT and the standard orbit hold the improved
// one, which is Kepler's orbit of the improved elements listed.
TEST_F(LowdynOrbitDetermination, OrbitFilesHoldTheImprovedElements) {
  const int nepo = 180;
  writeObservations({{1, LEO_A}}, nepo, 60.0, [](int k) { return k == 0 || k == 4 ? 0.5 : 0.0; });
  fitKeywords(0.125, 1);
  keys["INITIAL_STEP"] = {"240"};
  orbitFiles(false, 300, 10, 900);
  ASSERT_EQ(0, run(LOWDYN)) << out() << listing();
  const std::string all = listing();
  // Improved elements of the listing (osculation epoch T0).
  Orbit improved;
  improved.ele[0] = listed(all, " SEMIMAJOR AXIS   =");
  improved.ele[1] = listed(all, " ECCENTRICITY     =");
  improved.ele[2] = listed(all, " INCLINATION      =") * DEG;
  improved.ele[3] = listed(all, " R.A. OF NODE     =") * DEG;
  improved.ele[4] = listed(all, " ARG OF PERIGEE   =") * DEG;
  const double u0 = listed(all, " ARG OF LAT AT T0 =") * DEG, e = improved.ele[1];
  const double ecc = 2 * std::atan(std::sqrt((1 - e) / (1 + e)) * std::tan((u0 - improved.ele[4]) / 2));
  improved.ele[5] = -(ecc - e * std::sin(ecc)) / std::sqrt(GM / std::pow(improved.ele[0], 3));
  // Residuals of the first orbit: metres; of the improved orbit: centimetres.
  double resWorst = 0;
  for (const auto& line : linesOf(path("RESIDU.RES"))) resWorst = std::max(resWorst, norm3(&numbers(line)[2]));
  const auto tab = tabout();
  ASSERT_EQ(37u, tab.size());
  double toImproved = 0, toTruth = 0;
  for (std::size_t k = 0; k < tab.size(); ++k) {
    double r[3], t[3];
    improved.position(T0 + k * 300.0 / 86400.0, r);
    LEO_A.position(T0 + k * 300.0 / 86400.0, t);
    for (int c = 0; c < 3; ++c) {
      toImproved = std::max(toImproved, std::fabs(tab[k].r[c] - r[c]));
      toTruth = std::max(toTruth, std::fabs(tab[k].r[c] - t[c]));
    }
  }
  std::printf("one iteration: largest residual of the first orbit %.2f m; TABOUT to the listed elements %.4f m, "
              "to the simulated orbit %.4f m\n",
              resWorst, toImproved, toTruth);
  EXPECT_GT(resWorst, 5.0);
  EXPECT_LT(toImproved, 0.03);
  EXPECT_LT(toTruth, 0.2);
  writeInput();
  const auto rec = ldytest::unformattedRecords(path("STD.ORB"));
  std::size_t first = 1;
  EXPECT_LT(standardOrbitArc(rec, first, {{1, improved}}, 12, 10, 900.0), 0.05);
}

// An initial step below a thousandth of the period is raised with its message in each
// iteration; the integration of the final orbit for the orbit files applies the same
// limit without a further message.
TEST_F(LowdynOrbitDetermination, StepLimitReportedByTheIterationsOnly) {
  writeObservations({{1, LEO_A}}, 60, 60.0);
  fitKeywords(1.0 / 24.0, 2);
  keys["INITIAL_STEP"] = {"5"};
  orbitFiles(false, 300, 10, 900);
  ASSERT_EQ(0, run(LOWDYN)) << out() << listing();
  const std::string all = listing();
  const std::string message = ", INITIAL STEPSIZE ADJUSTED TO";
  std::vector<std::string> found;
  for (std::size_t at = all.find(message); at != std::string::npos; at = all.find(message, at + 1))
    found.push_back(all.substr(all.rfind('\n', at) + 1, at - all.rfind('\n', at) - 1));
  EXPECT_EQ((std::vector<std::string>{" *** PGM LOWDYN, ITER=  1", " *** PGM LOWDYN, ITER=  2"}), found) << all;
  EXPECT_EQ(13u, tabout().size());  // the orbit files are written
}

// --- several satellites and arcs ------------------------------------------------------

// Two satellites (7 and 12) observed over four hours, fitted in arcs of two hours
// aligned to the standard orbit's 30 minutes: every arc has its header and its row
// of the summary with its satellite's node; the precise orbit file names both
// satellites and holds each one's orbit under its number; TABOUT names the first
// satellite and holds the arcs of both in processing order; the standard orbit has
// one header per arc with both satellites and the polynomials of each one's orbit.
TEST_F(LowdynOrbitDetermination, TwoSatellitesTwoArcs) {
  const std::vector<std::pair<int, Orbit>> sats = {{7, LEO_A}, {12, LEO_B}};
  writeObservations(sats, 240, 60.0);
  fitKeywords(1.0 / 6.0, 2);
  keys["NEW_ARC_AFTER"] = {"120"};
  orbitFiles(true, 600, 16, 1800);
  ASSERT_EQ(0, run(LOWDYN)) << out() << listing();
  const std::string all = listing();
  EXPECT_NE(std::string::npos, all.find(" ORBIT DETERMINATION USING *.SP3-FILES FOR   2 SATELLITE(S)")) << all;
  std::size_t at = 0;
  for (const auto& [svn, arc] : std::vector<std::pair<int, int>>{{7, 1}, {7, 2}, {12, 1}, {12, 2}}) {
    char h[80];
    std::snprintf(h, sizeof h, " SATELLITE %3d    ARC          =%10d", svn, arc);
    at = all.find(h, at);
    ASSERT_NE(std::string::npos, at) << h << "\n" << all;
    char from[80];
    std::snprintf(from, sizeof from, "%17s FROM (MJD)   =%10.3f", "", T0 + (arc - 1) / 12.0);
    EXPECT_EQ(at + std::strlen(h) + 1, all.find(from, at)) << from;
  }
  // Summary: the four arcs in processing order, each with its satellite's node.
  const auto l = linesOf(path("LOWDYN.OUT"));
  std::size_t k = 0;
  while (k < l.size() && l[k] != " SUMMARY OF RUN") ++k;
  ASSERT_LT(k + 7, l.size()) << all;
  for (int row = 0; row < 4; ++row) {
    const std::string& line = l[k + 4 + row];
    const std::vector<double> v = numbers(line.substr(0, 58));
    ASSERT_EQ(7u, v.size()) << line;
    ASSERT_EQ(59u, line.size()) << line;  // (2I6,2I7,1X,F9.1,2F8.1,6X,A1)
    // The shadow mark: the arc's listing above has its shadow passes.
    char h[80];
    std::snprintf(h, sizeof h, " SATELLITE %3d    ARC          =%10d", static_cast<int>(v[0]), static_cast<int>(v[1]));
    const std::size_t arcAt = all.find(h);
    const std::size_t next = all.find(" SATELLITE ", arcAt + 1);
    const std::size_t passes = all.find(" NUMBER OF SHADOW PASSES =", arcAt);
    EXPECT_EQ(passes < next ? '*' : ' ', line[58]) << line;
    // The shadow block: its count, underlined, the column line and an empty line.
    if (passes < next) {
      const std::size_t eol = all.find('\n', passes);
      EXPECT_EQ(29u, eol - passes) << all.substr(passes, 120);
      const std::string block = "\n ----------------------------\n       ENTRY           EXIT        DURATION (MIN)\n\n";
      EXPECT_EQ(block, all.substr(eol, block.size()));
    }
    const Orbit& o = row < 2 ? LEO_A : LEO_B;
    EXPECT_EQ(row < 2 ? 7 : 12, v[0]);
    EXPECT_EQ(row % 2 + 1, v[1]);
    EXPECT_EQ(360, v[2]);
    EXPECT_EQ(6, v[3]);
    EXPECT_LE(v[4], 0.1);  // cm
    EXPECT_NEAR(o.ele[3] / DEG, v[6], 0.05);
  }
  // Precise orbit file: both satellites, each with its own orbit, every 10 minutes.
  PreciseOrbitHeader hdr;
  std::vector<PreciseOrbitEpoch> epochs;
  ASSERT_TRUE(ldytest::readPrecise(path("FIT.SP3"), hdr, epochs)) << out();
  ASSERT_EQ(2, hdr.nsat);
  EXPECT_EQ(7, hdr.satnum[0]);
  EXPECT_EQ(12, hdr.satnum[1]);
  ASSERT_EQ(25u, epochs.size());
  double sp3Worst = 0;
  ASSERT_EQ(0, run([&] {
    for (const auto& ep : epochs)
      for (int i = 0; i < 2; ++i) {
        double r[3], rf[3];
        sats[i].second.position(ep.epoch, r);
        inertialToEarthFixed(1, ep.epoch, r, rf);
        for (int c = 0; c < 3; ++c) sp3Worst = std::max(sp3Worst, std::fabs(ep.pos[i][c] - rf[c]));
      }
  }));
  std::printf("two satellites: largest difference of the precise orbit file %.4f m\n", sp3Worst);
  EXPECT_LT(sp3Worst, 0.005);
  ldytest::expectRtklibReadsTheSame(path("FIT.SP3"), hdr, epochs, 1456790400, 600);  // 2016-03-01 00:00:00
  // TABOUT: the first satellite's header; records of 7 (arcs 1, 2), then of 12.
  std::vector<std::string> header;
  const auto tab = tabout(&header);
  EXPECT_EQ("SVN       7", header.at(10));
  // Its last epoch and count: the end of the first satellite's last arc, 4 hours.
  EXPECT_EQ("   3    1 2016  0.400000000000D+01  0.000000000000D+00  0.000000000000D+00", header.at(3));
  EXPECT_EQ(" 0.600000000000D+03    25", header.at(4));
  ASSERT_EQ(52u, tab.size());
  double tabWorst = 0;
  for (std::size_t j = 0; j < tab.size(); ++j) {
    const std::size_t inSat = j % 26;
    const int n = static_cast<int>(inSat < 13 ? inSat : inSat - 1) + 1;
    EXPECT_EQ(n, tab[j].n) << j;
    double r[3];
    sats[j / 26].second.position(T0 + (n - 1) * 600.0 / 86400.0, r);
    for (int c = 0; c < 3; ++c) tabWorst = std::max(tabWorst, std::fabs(tab[j].r[c] - r[c]));
  }
  std::printf("two satellites: largest difference of TABOUT %.4f m\n", tabWorst);
  EXPECT_LT(tabWorst, 0.005);
  // Standard orbit: two arcs of four intervals, both satellites in every record.
  writeInput();
  const auto rec = ldytest::unformattedRecords(path("STD.ORB"));
  ASSERT_GT(rec.size(), 1u);
  EXPECT_EQ(2, ldytest::intAt(rec[0], 0));
  std::size_t first = 1;
  for (int arc = 1; arc <= 2; ++arc) {
    SCOPED_TRACE(arc);
    const double worstArc = standardOrbitArc(rec, first, sats, 4, 16, 1800.0);
    std::printf("two satellites: standard orbit of arc %d, largest difference %.4f m\n", arc, worstArc);
    EXPECT_LT(worstArc, 0.05);
  }
  EXPECT_EQ(rec.size(), first);
}

}  // namespace
