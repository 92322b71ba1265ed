// Directions as observers give them, made with ERFA for LOWDYN's tests of the angle
// mode: the IAU 2006/2000A celestial-to-terrestrial matrix with the IERS finals' pole
// and UT1 (an implementation independent of the programs' IAU 1976/1980 models),
// the satellite at the epoch the light left it (light time iterated) seen from the
// station at the epoch of reception, neither aberration nor refraction, every record
// above 15 degrees of elevation.  The truth is a precise orbit (SP3, Earth-fixed) or a
// two-body orbit (inertial); the records are OBSFIL lines (the files and keywords of
// the fit in anglefit.h).  Include only where ERFA is linked.
#pragma once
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

#include "anglefit.h"

namespace erfadir {

using namespace anglefit;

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

// Positions of one satellite of an SP3 file: epochs (MJD, GPS time: a file in TAI is
// moved by TAI-GPS = 19 s) and Earth-fixed positions (m); a position of zeros is no
// position.
struct Track {
  std::vector<double> t;
  std::vector<std::array<double, 3>> x;

  // Lagrange interpolation over the 10 nearest epochs.
  std::array<double, 3> at(double mjd) const {
    std::size_t k = 0;
    while (k + 1 < t.size() && t[k + 1] <= mjd) ++k;
    const std::size_t n = 10;
    std::size_t first = k >= n / 2 - 1 ? k - (n / 2 - 1) : 0;
    if (first + n > t.size()) first = t.size() - n;
    std::array<double, 3> r{0, 0, 0};
    for (std::size_t i = first; i < first + n; ++i) {
      double w = 1;
      for (std::size_t j = first; j < first + n; ++j)
        if (j != i) w *= (mjd - t[j]) / (t[i] - t[j]);
      for (int c = 0; c < 3; ++c) r[c] += w * x[i][c];
    }
    return r;
  }
};

inline Track readSp3(const std::string& file, const std::string& id) {
  Track tr;
  std::ifstream f(file);
  std::string line;
  double shift = 0, epoch = 0;
  while (std::getline(f, line)) {
    if (line.rfind("%c", 0) == 0 && tr.t.empty() && line.size() > 12 && line.substr(9, 3) == "TAI") shift = -19.0;
    if (line.rfind("*  ", 0) == 0) {
      int y, mo, d, h, mi;
      double s;
      std::sscanf(line.c_str() + 1, "%d %d %d %d %d %lf", &y, &mo, &d, &h, &mi, &s);
      double djm0, djm;
      eraCal2jd(y, mo, d, &djm0, &djm);
      epoch = djm + (h * 3600.0 + mi * 60.0 + s + shift) / 86400.0;
    } else if (line.rfind("P" + id, 0) == 0) {
      double x, y, z;
      if (std::sscanf(line.c_str() + 4, "%lf %lf %lf", &x, &y, &z) != 3 || (x == 0 && y == 0 && z == 0)) continue;
      tr.t.push_back(epoch);
      tr.x.push_back({x * 1000.0, y * 1000.0, z * 1000.0});
    }
  }
  return tr;
}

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
    const double utc = t - 18.0 / 86400.0;  // GPS-UTC 18 s in 2018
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
  // The Earth-fixed position OUT of the inertial (GCRS) X at T.
  void earthFixed(const double x[3], double out[3]) const {
    double rc2t[3][3];
    eraC2tcio(const_cast<double(*)[3]>(rc2i), eraEra00(2400000.5, ut1), const_cast<double(*)[3]>(rpom), rc2t);
    eraRxp(rc2t, const_cast<double*>(x), out);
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

// The inertial position X (m) of the satellite at the epoch the light left it, TAU
// seconds before the reception.
using Emission = std::function<void(double tau, double x[3])>;

// The direction D (m, inertial) from the station STA (Earth-fixed, m) to the
// satellite at reception epoch of FRAME, light time iterated; false when the
// satellite stands below 15 degrees of elevation.
inline bool observe(const Frame& frame, const double sta[3], const Emission& satellite, double d[3]) {
  double s[3];
  frame.inertial(0.0, sta, s);
  double tau = 0;
  for (int it = 0; it < 4; ++it) {
    double x[3];
    satellite(tau, x);
    for (int c = 0; c < 3; ++c) d[c] = x[c] - s[c];
    tau = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]) / kC;
  }
  const double rho = tau * kC, rs = std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]);
  return (d[0] * s[0] + d[1] * s[1] + d[2] * s[2]) / (rho * rs) >= std::sin(15.0 * M_PI / 180.0);
}

// The OBSFIL record of the direction D seen from STATION by OBJECT at the UTC epoch
// UTC (MJD), with NOISE arcseconds of normal noise from GAUSS in each coordinate.
inline std::string obsLine(const char* station, const char* object, double utc, const double d[3], double noise,
                           GaussNoise& gauss) {
  const double rho = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  const double de = std::asin(d[2] / rho) + gauss() * noise * kArcsec;
  double ra = std::atan2(d[1], d[0]) + gauss() * noise * kArcsec / std::cos(de);
  ra = std::fmod(ra + 4 * M_PI, 2 * M_PI);
  char l[200];
  std::snprintf(l, sizeof l, " %-16s %-35s%17.9f%13.9f%13.8f\n", station, object, utc, pack(ra * 12.0 / M_PI, 5),
                pack(de * 180.0 / M_PI, 4));
  return l;
}

// A two-body orbit about GM: a (m), e, inclination, node, perigee (degrees) and the
// perigee passage TP (MJD, GPS time).
struct Kepler {
  double a, e, incl, node, per, tp;
  // The inertial position X (m) at T (MJD, GPS time).
  void at(double t, double x[3]) const {
    const double deg = M_PI / 180.0, n = std::sqrt(kGm / (a * a * a)), m = n * (t - tp) * 86400.0;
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

}  // namespace erfadir
