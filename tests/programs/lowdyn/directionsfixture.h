// Directions as observers give them, made independently of the programs: stations
// turned into the celestial frame with ERFA (IAU 2006/2000A celestial-to-terrestrial
// matrix with the IERS finals' pole and UT1), a satellite on a given track (a public
// precise orbit, or a two-body orbit solved from Kepler's equation here), light time
// iterated, neither aberration nor refraction; right ascension and declination in the
// packed layout of OBSFIL with reproducible normal noise.  Shared by the tests of
// LOWDYN's orbit determination from directions.
#pragma once
#ifdef TL_HAVE_ERFA
#include <erfa.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace ldydir {

// Reproducible normal noise of unit sigma (a sum of twelve uniform numbers from a
// linear congruential sequence started at SEED): the same observations in every run.
class GaussNoise {
 public:
  explicit GaussNoise(unsigned seed) : seed_(seed) {}
  double operator()() {
    double g = 0;
    for (int i = 0; i < 12; ++i) {
      seed_ = seed_ * 1103515245u + 12345u;
      g += (seed_ >> 8) / 16777216.0;
    }
    return g - 6.0;
  }

 private:
  unsigned seed_;
};

constexpr double kC = 299792458.0;
constexpr double kArcsec = M_PI / 180.0 / 3600.0;
constexpr double kGm = 3.986004418e14;  // GEN/CONST.

// IERS finals: pole (radians) and UT1-UTC (s), interpolated linearly.
struct Eop {
  std::vector<double> mjd, xp, yp, dut;
  void at(double t, double& x, double& y, double& d) const {
    std::size_t k = 0;
    while (k + 2 < mjd.size() && mjd[k + 1] <= t) ++k;
    const double w = (t - mjd[k]) / (mjd[k + 1] - mjd[k]);
    x = (xp[k] + w * (xp[k + 1] - xp[k])) * kArcsec;
    y = (yp[k] + w * (yp[k + 1] - yp[k])) * kArcsec;
    d = dut[k] + w * (dut[k + 1] - dut[k]);
  }
};

inline Eop readFinals(const std::string& file) {
  Eop e;
  std::ifstream f(file);
  std::string l;
  while (std::getline(f, l)) {
    if (l.size() < 68) continue;
    e.mjd.push_back(std::stod(l.substr(7, 8)));
    e.xp.push_back(std::stod(l.substr(18, 9)));
    e.yp.push_back(std::stod(l.substr(37, 9)));
    e.dut.push_back(std::stod(l.substr(58, 10)));
  }
  return e;
}

// A station: its name and Earth-fixed position (m).
struct Station {
  const char* name;
  double x[3];
};
// ILRS stations (ITRF, m).
inline const Station STATIONS[] = {
    {"ZIMMERWALD", {4331297.048, 567555.640, 4633133.728}},    {"HARTEBEESTHOEK", {5085401.090, 2668330.110, -2768688.870}},
    {"GRAZ", {4194426.550, 1162694.010, 4647246.620}},         {"YARRAGADEE", {-2389006.520, 5043329.280, -3078525.150}},
    {"MCDONALD", {-1330021.060, -5328401.780, 3236480.710}},   {"HALEAKALA", {-5466000.440, -2404424.590, 2242206.610}},
    {"CHANGCHUN", {-2674386.980, 3757189.330, 4391508.190}},   {"AREQUIPA", {1942807.830, -5804069.880, -1796920.020}},
    {"PAPEETE", {-5246410.210, -3077306.420, -1913825.780}},   {"WETTZELL", {4075576.790, 931785.530, 4801583.590}},
};

// The celestial-to-terrestrial rotation near the epoch T (MJD, GPS time): the
// GCRS-to-CIRS matrix and the polar motion at T (they change by micro-arcseconds
// over a light time), the Earth rotation angle at T + DT (s).
struct Frame {
  double rc2i[3][3], rpom[3][3], ut1 = 0;
  Frame(const Eop& eop, double t) {
    const double utc = t - 18.0 / 86400.0;  // GPS-UTC 18 s since 2017
    double xp, yp, dut;
    eop.at(utc, xp, yp, dut);
    const double tt = t + 51.184 / 86400.0;
    eraC2i06a(2400000.5, tt, rc2i);
    eraPom00(xp, yp, eraSp00(2400000.5, tt), rpom);
    ut1 = utc + dut / 86400.0;
  }
  // The inertial (GCRS) position OUT of the Earth-fixed X at T + DT.
  void inertial(double dt, const double x[3], double out[3]) const {
    double rc2t[3][3];
    eraC2tcio(const_cast<double(*)[3]>(rc2i), eraEra00(2400000.5, ut1 + dt / 86400.0),
              const_cast<double(*)[3]>(rpom), rc2t);
    eraTrxp(rc2t, const_cast<double*>(x), out);
  }
};

inline void toInertial(const Eop& eop, double t, const double x[3], double out[3]) {
  Frame(eop, t).inertial(0.0, x, out);
}

// HH.MMSSsss of V (hours or degrees) with its seconds rounded to DECIMALS digits.
inline double pack(double v, int decimals) {
  const double a = std::fabs(v), q = std::pow(10.0, decimals);
  long long units = std::llround(a * 3600.0 * q);
  const long long h = units / (3600LL * static_cast<long long>(q));
  units -= h * 3600LL * static_cast<long long>(q);
  const long long m = units / (60LL * static_cast<long long>(q));
  const double s = static_cast<double>(units - m * 60LL * static_cast<long long>(q)) / q;
  return (v < 0 ? -1 : 1) * (static_cast<double>(h) + m / 100.0 + s / 10000.0);
}

// A two-body orbit about kGm: a (m), e, inclination, node, perigee (degrees) and the
// epoch of its perigee passage T0 (MJD, GPS time).
struct KeplerOrbit {
  double a = 7.0e6, e = 0, incl = 0, node = 0, per = 0, t0 = 0;
  // The inertial position X (m) at T (MJD, GPS time).
  void position(double t, double x[3]) const {
    const double deg = M_PI / 180.0, n = std::sqrt(kGm / (a * a * a)), m = n * (t - t0) * 86400.0;
    double ea = m;
    for (int k = 0; k < 50; ++k) ea -= (ea - e * std::sin(ea) - m) / (1 - e * std::cos(ea));
    const double px = a * (std::cos(ea) - e), py = a * std::sqrt(1 - e * e) * std::sin(ea);
    const double w = per * deg, o = node * deg, i = incl * deg;
    const double p[3] = {std::cos(o) * std::cos(w) - std::sin(o) * std::sin(w) * std::cos(i),
                         std::sin(o) * std::cos(w) + std::cos(o) * std::sin(w) * std::cos(i), std::sin(w) * std::sin(i)};
    const double q[3] = {-std::cos(o) * std::sin(w) - std::sin(o) * std::cos(w) * std::cos(i),
                         -std::sin(o) * std::sin(w) + std::cos(o) * std::cos(w) * std::cos(i), std::cos(w) * std::sin(i)};
    for (int k = 0; k < 3; ++k) x[k] = px * p[k] + py * q[k];
  }
};

// The inertial position (GCRS, m) of a satellite at T (MJD, GPS time).
using InertialTrack = std::function<void(double t, double x[3])>;

// The direction from station ST at the epoch of reception UTC (MJD) to the satellite
// on TRACK at the epoch its light left it, with NOISE arcseconds of normal noise from
// GAUSS: the OBSFIL record of OBJECT, or "" when it lies below MINELEV degrees.
inline std::string directionRecord(const Eop& eop, const Station& st, const char* object, double utc,
                                   const InertialTrack& track, double minElev, double noise, GaussNoise& gauss) {
  const double gps = utc + 18.0 / 86400.0;
  const Frame frame(eop, gps);
  double sta[3], d[3], tau = 0;
  frame.inertial(0.0, st.x, sta);
  for (int it = 0; it < 4; ++it) {
    double sat[3];
    track(gps - tau / 86400.0, sat);
    for (int i = 0; i < 3; ++i) d[i] = sat[i] - sta[i];
    tau = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]) / kC;
  }
  const double rho = tau * kC, rs = std::sqrt(sta[0] * sta[0] + sta[1] * sta[1] + sta[2] * sta[2]);
  if ((d[0] * sta[0] + d[1] * sta[1] + d[2] * sta[2]) / (rho * rs) < std::sin(minElev * M_PI / 180.0)) return "";
  const double de = std::asin(d[2] / rho) + gauss() * noise * kArcsec;
  double ra = std::atan2(d[1], d[0]) + gauss() * noise * kArcsec / std::cos(de);
  ra = std::fmod(ra + 4 * M_PI, 2 * M_PI);
  char l[200];
  std::snprintf(l, sizeof l, " %-16s %-35s%17.9f%13.9f%13.8f\n", st.name, object, utc, pack(ra * 12.0 / M_PI, 5),
                pack(de * 180.0 / M_PI, 4));
  return l;
}

// The a-priori elements file (ELEAPR) of the elements a (m), e, i, node, perigee
// (degrees) and perigee time (s from EPOCH) at the reference epoch EPOCH (MJD).
inline std::string aprioriFile(double epoch, const std::array<double, 6>& ele) {
  std::string text = "A PRIORI ELEMENTS\n\n\n";
  char l[200];
  std::snprintf(l, sizeof l, "%-23s%20.9f\n\n\n", "REFERENCE EPOCH (MJD):", epoch);
  text += l;
  for (double x : ele) {
    std::snprintf(l, sizeof l, "%-7s%20.6f\n", "VALUE", x);
    text += l;
  }
  return text;
}

// The station file (COORD) of STATIONS.
inline std::string stationFile(const std::vector<Station>& stations) {
  std::string crd = "COORDINATES\n-----\nLOCAL GEODETIC DATUM: WGS - 84            \n\nNUM  STATION\n\n";
  char l[200];
  for (std::size_t k = 0; k < stations.size(); ++k) {
    std::snprintf(l, sizeof l, "%3d  %-16s%15.4f%15.4f%15.4f\n", static_cast<int>(k + 1), stations[k].name,
                  stations[k].x[0], stations[k].x[1], stations[k].x[2]);
    crd += l;
  }
  return crd;
}

using Keys = std::map<std::string, std::vector<std::string>>;

// The keywords of an orbit determination from the directions OBS.DAT in the central
// field (no force but the Earth's GM) with the stations CRD and the a-priori elements
// ELE (file names), the example's constants and datum (GEN, the example's GEN folder
// with its '/'), the pole file pole.dat, NITER iterations, a first step of STEP
// seconds; program output LOWDYN.OUT, messages LOWDYN.ERR.
inline Keys centralFieldAngleKeys(const std::string& gen, const std::string& crd, const std::string& ele, int niter,
                                  const std::string& step) {
  return {{"CONST", {gen + "CONST."}}, {"DATUM", {gen + "DATUM."}}, {"COORD", {crd}},
          {"ECCENT", {""}}, {"OBSFIL", {"OBS.DAT"}}, {"ELEAPR", {ele}},
          {"POLE", {"pole.dat"}}, {"JPLEPH", {""}}, {"POTCOE", {""}}, {"OTIDES", {""}}, {"STOCHP", {""}},
          {"SYSODEF", {"0"}}, {"SYSOUT", {"LOWDYN.OUT"}}, {"ERRMRG", {"0"}}, {"SYSERR", {"LOWDYN.ERR"}},
          {"RESIDU", {"RESIDU.RES"}}, {"RESPPD", {"RESPPD.RES"}}, {"SATTYP", {"LEO"}}, {"BOOK_VANTREL", {"0"}},
          {"EPHORB", {"ORBIT_DET(ANGLES)"}}, {"TABSP3", {"SP3"}}, {"SATNUM", {"1"}}, {"EOP_PA", {"CORRECT"}},
          {"UPPER_N", {"0"}}, {"UPPER_M", {"0"}}, {"POT_EST", {"0"}}, {"POT_IND", {"0"}}, {"SUNGRAV", {"0"}},
          {"MOONGRAV", {"0"}}, {"TIDES", {"0"}}, {"GENREL", {"0"}}, {"NGR_ACC", {"0"}}, {"RPR0", {"0"}},
          {"ROCKIV", {"0"}}, {"AIRDRAG", {"0"}}, {"ALBEDO", {"0"}}, {"DRAG_AM_RATIO", {"0"}},
          {"DRAG_COEFF_C", {"0"}}, {"DRAG_SOLAR", {"150"}}, {"DRAG_MAG", {"10"}}, {"RPR_AM_RATIO", {"0"}},
          {"RPR_COEFF_C", {"0"}}, {"INTEGRATION_ORDER", {"12"}}, {"INITIAL_STEP", {step}}, {"ITER_STEP", {"3"}},
          {"MAXVEL", {"1D-9"}}, {"INTEGRATION_ORDER_VAR", {"8"}}, {"STEP_VAR", {"1"}}, {"RMS_APRIORI", {"1"}},
          {"NUM_ITER_ODET", {std::to_string(niter)}}, {"NEW_ARC_GAP", {"1440"}}, {"NEW_ARC_AFTER", {"1440"}},
          {"OFF_ACC", {"0"}}, {"SCL_ACC", {"0"}}, {"ESTDRAG", {"0"}}, {"SC_DIRRAD", {"0"}}, {"SCREEN_OBS", {"0"}},
          {"OFFSET_ESTIMATE", {"0"}}, {"NEW_OFFSET_GAP", {"0"}}, {"RSW_DYX", {"RSW"}}, {"R_D", {"0"}},
          {"S_Y", {"0"}}, {"W_X", {"0"}}, {"R_D_SINCOS", {"0"}}, {"S_Y_SINCOS", {"0"}}, {"W_X_SINCOS", {"0"}},
          {"STOPUL", {"0"}}, {"STOCH_MAN", {"0"}}, {"CREATE_STD", {"0"}}, {"CREATE_EPHFILE", {"0"}},
          {"CREATE_TABOUT", {"0"}}};
}

// The value of the line LABEL of the listing TEXT (its last one) and, where the line
// gives one, its sigma (after "+-"); empty when TEXT holds no such line.
inline std::vector<double> listedRow(const std::string& text, const std::string& label) {
  std::vector<double> v;
  const std::size_t at = text.rfind(label);
  if (at == std::string::npos) return v;
  const std::size_t from = at + label.size();
  const std::string line = text.substr(from, text.find('\n', from) - from);
  v.push_back(std::strtod(line.c_str(), nullptr));
  const std::size_t pm = line.find("+-");
  if (pm != std::string::npos) v.push_back(std::strtod(line.c_str() + pm + 2, nullptr));
  return v;
}

// The inertial position X (m) at its osculation epoch of the last osculating orbit the
// listing TEXT gives (semi-major axis, eccentricity, inclination, node, perigee and the
// argument of latitude at that epoch); false when an element is missing.
inline bool listedPosition(const std::string& text, double x[3]) {
  double el[6];
  const char* labels[6] = {" SEMIMAJOR AXIS   =", " ECCENTRICITY     =", " INCLINATION      =",
                           " R.A. OF NODE     =", " ARG OF PERIGEE   =", " ARG OF LAT AT T0 ="};
  for (int k = 0; k < 6; ++k) {
    const std::vector<double> row = listedRow(text, labels[k]);
    if (row.empty()) return false;
    el[k] = row[0];
  }
  const double deg = M_PI / 180.0, a = el[0], e = el[1], i = el[2] * deg, node = el[3] * deg, u = el[5] * deg;
  const double v = u - el[4] * deg, r = a * (1 - e * e) / (1 + e * std::cos(v));
  x[0] = r * (std::cos(node) * std::cos(u) - std::sin(node) * std::sin(u) * std::cos(i));
  x[1] = r * (std::sin(node) * std::cos(u) + std::cos(node) * std::sin(u) * std::cos(i));
  x[2] = r * std::sin(u) * std::sin(i);
  return true;
}

}  // namespace ldydir
#endif
