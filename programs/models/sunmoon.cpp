// Analytical Sun (Newcomb) and Moon series, FK4 to FK5, and the Sun and Moon
// position tables.
#include "sunmoon.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>

#include "exitrc.h"
#include "files.h"
#include "jplephem.h"
#include "m2util.h"
#include "precnut.h"
#include "vecmat.h"

namespace tl {

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 2.0 * kPi;
constexpr double kDeg = kPi / 180.0;
// Radians per arcsecond (180 * 3600 = 648000 arcseconds in pi).
constexpr double kArcsec = kPi / 648000.0;
// The series and the JPL ephemeris give AU; fillValue multiplies by this to get metres.
constexpr double kAu = 1.4959787e11;        // metres per AU for the Sun and Moon vectors
// Used as distance = kEarthRadius / sin(parallax) in MONJ20 and fillValue.
constexpr double kEarthRadius = 6378137.0;  // Moon distance from its horizontal parallax

// std::fmod keeps the sign, so negative angles stay in (-360, 0] degrees; the trigonometric
// functions do not need [0, 360). Example: 725 degrees gives 5 degrees, 0.08727 rad.
double reduceDeg(double a) { return std::fmod(a, 360.0) * kDeg; }

// ---------------------------------------------------------------- Newcomb's Sun

// Perturbations by a planet in longitude (0.001") and log10 R (1e-9): amplitudes,
// the integers j, k of the argument and the phases (degrees).
struct PlanetTerm {
  double lonAmp, radAmp;
  int j, k;
  double radPhase, lonPhase;  // degrees
};
struct LatitudeTerm {
  int j;
  double amp;  // 0.001"
  int k;
  double phase;  // degrees
};

// Newcomb's perturbation tables of the Sun (S. Newcomb, Tables of the Sun,
// Astronomical Papers of the American Ephemeris VI, part I, 1895), one row per
// term in amplitude and phase form: amplitudes in 0.001" (longitude, latitude)
// and 1e-9 of log10 R; phases in degrees, to 0.1 degree (Mercury: whole
// degrees), referred to the arguments built in newcombSun. Where the phase is
// published more precisely it is written as a multiple of 180 degrees. The rows
// were checked term by term against the coefficients of the cosine and sine of
// Newcomb's arguments as carried by M. Kretlow's independent implementation of
// the tables (github.com/mkretlow/Newcomb.jl, deps/newcomb_jl.for, routine
// IAUSUN), turned into amplitude and phase for these arguments.
const PlanetTerm kMercury[] = {
    {13, 28, -1, 1, 335.0, 243.0},  // 1
    {4, 6, -1, 2, 129.0, 226.0},  // 2
    {15, 18, -1, 3, 268.0, 357.0},  // 3
    {23, 4, -1, 4, 244.0, 326.0},  // 4
};
const PlanetTerm kVenus[] = {
    {75, 94, -1, 0, 204.6, 296.2},  // 1
    {4838, 2359, -1, 1, 1.1615555 * 180.0, 1.6616762 * 180.0},  // 2
    {73, 69, -1, 2, 348.4, 207.6},  // 3
    {9, 16, -1, 3, 330.3, 249.4},  // 4
    {0, 4, -2, 0, 90.0, 0.0},  // 5
    {116, 160, -2, 1, 58.3, 148.8},  // 6
    {5526, 6842, -2, 2, 0.32399055 * 180.0, 0.82396275 * 180.0},  // 7
    {2498, 869, -2, 3, 226.7, 1.7552406 * 180.0},  // 8
    {45, 52, -2, 4, 39.5, 312.3},  // 9
    {13, 21, -3, 2, 90.0, 180.0},  // 10
    {667, 1045, -3, 3, 0.4865 * 180.0, 0.9872778 * 180.0},  // 11
    {1559, 1497, -3, 4, 1.4180555 * 180.0, 1.9180739 * 180.0},  // 12
    {1025, 194, -3, 5, 49.6, 1.7673333 * 180.0},  // 13
    {17, 19, -3, 6, 42.9, 315.0},  // 14
    {0, 6, -4, 3, 90.0, 0.0},  // 15
    {210, 376, -4, 4, 0.646 * 180.0, 206.3},  // 16
    {144, 196, -4, 5, 105.1, 195.3},  // 17
    {152, 94, -4, 6, 254.6, 343.9},  // 18
    {6, 6, -4, 7, 59.0, 321.3},  // 19
    {83, 163, -5, 5, 145.2, 235.7},  // 20
    {38, 58, -5, 6, 132.2, 221.7},  // 21
    {123, 141, -5, 7, 105.2, 195.5},  // 22
    {154, 26, -5, 8, 270.0, 0.0},  // 23
    {38, 80, -6, 6, 174.3, 264.0},  // 24
    {14, 25, -6, 7, 163.7, 252.9},  // 25
    {9, 14, -6, 8, 135.0, 229.4},  // 26
    {14, 12, -6, 9, 284.0, 12.1},  // 27
    {20, 42, -7, 7, 204.1, 293.9},  // 28
    {6, 12, -7, 8, 194.0, 279.4},  // 29
    {3, 4, -7, 9, 165.9, 288.4},  // 30
    {3, 4, -7, 10, 135.0, 225.0},  // 31
    {11, 24, -8, 8, 233.6, 322.1},  // 32
    {4, 6, -8, 9, 218.6, 303.7},  // 33
    {63, 44, -8, 12, 169.4, 238.6},  // 34
    {0, 12, -8, 13, 221.6, 0.0},  // 35
    {0, 33, -8, 14, 138.6, 0.0},  // 36
    {6, 13, -9, 9, 261.2, 350.5},  // 37
    {0, 4, -9, 10, 255.9, 0.0},  // 38
    {0, 8, -10, 10, 293.2, 0.0},  // 39
};
const PlanetTerm kMars[] = {
    {6, 8, 1, 2, 129.8, 218.7},  // 1
    {273, 150, 1, 1, 127.7, 217.7},  // 2
    {48, 28, 1, 0, 347.5, 260.3},  // 3
    {41, 52, 2, 3, 255.4, 346.0},  // 4
    {2043, 2057, 2, 2, 1.4101572 * 180.0, 1.9104906 * 180.0},  // 5
    {1770, 151, 2, 1, 295.1, 1.1133428 * 180.0},  // 6
    {28, 31, 2, 0, 234.3, 148.0},  // 7
    {4, 6, 3, 4, 180.0, 284.1},  // 8
    {129, 168, 3, 3, 203.5, 294.2},  // 9
    {425, 215, 3, 2, 249.1, 1.8826667 * 180.0},  // 10
    {8, 6, 3, 1, 90.0, 7.1},  // 11
    {34, 49, 4, 4, 339.7, 71.1},  // 12
    {500, 478, 4, 3, 0.08427778 * 180.0, 0.58433336 * 180.0},  // 13
    {585, 105, 4, 2, 65.9, 1.8558333 * 180.0},  // 14
    {9, 10, 4, 1, 53.2, 324.5},  // 15
    {7, 12, 5, 5, 90.0, 171.9},  // 16
    {85, 107, 5, 4, 324.6, 54.7},  // 17
    {204, 89, 5, 3, 11.1, 100.8},  // 18
    {3, 3, 5, 2, 108.5, 18.5},  // 19
    {0, 5, 6, 6, 216.9, 0.0},  // 20
    {20, 30, 6, 5, 95.8, 185.8},  // 21
    {154, 139, 6, 4, 137.4, 227.4},  // 22
    {101, 27, 6, 3, 188.5, 96.3},  // 23
    {6, 10, 7, 6, 209.1, 301.0},  // 24
    {49, 60, 7, 5, 86.2, 176.5},  // 25
    {106, 38, 7, 4, 132.9, 222.8},  // 26
    {3, 5, 8, 7, 348.8, 71.6},  // 27
    {10, 15, 8, 6, 216.9, 306.9},  // 28
    {52, 45, 8, 5, 259.8, 349.0},  // 29
    {21, 8, 8, 4, 309.9, 215.3},  // 30
    {4, 6, 9, 7, 329.1, 56.4},  // 31
    {28, 34, 9, 6, 208.1, 297.5},  // 32
    {62, 17, 9, 5, 256.8, 346.0},  // 33
    {5, 8, 10, 7, 336.9, 68.3},  // 34
    {19, 15, 10, 6, 23.3, 111.3},  // 35
    {5, 0, 10, 5, 0.1, 338.3},  // 36
    {17, 20, 11, 7, 329.6, 59.1},  // 37
    {44, 9, 11, 6, 20.6, 106.0},  // 38
    {6, 5, 12, 7, 143.2, 231.4},  // 39
    {13, 15, 13, 8, 93.9, 184.5},  // 40
    {45, 5, 13, 7, 143.2, 227.8},  // 41
    {21, 22, 15, 9, 219.6, 309.2},  // 42
    {202, 6, 15, 8, 260.7, 351.6},  // 43
    {4, 4, 17, 10, 153.6, 243.6},  // 44
    {26, 0, 17, 9, 0.1, 112.7},  // 45
};
const PlanetTerm kJupiter[] = {
    {3, 5, 1, -3, 111.8, 198.4},  // 1
    {163, 208, 1, -2, 112.0, 198.5},  // 2
    {7208, 7067, 1, -1, 0.49747223 * 180.0, 0.9973983 * 180.0},  // 3
    {2600, 244, 1, 0, 338.6, 1.4623151 * 180.0},  // 4
    {73, 80, 1, 1, 6.5, 276.2},  // 5
    {69, 103, 2, -3, 350.5, 80.8},  // 6
    {2731, 4026, 2, -2, 1.983935 * 180.0, 0.48413888 * 180.0},  // 7
    {1610, 1459, 2, -1, 0.10814833 * 180.0, 0.6082961 * 180.0},  // 8
    {73, 8, 2, 0, 262.9, 252.5},  // 9
    {5, 9, 3, -4, 69.4, 158.2},  // 10
    {164, 281, 3, -3, 81.2, 170.5},  // 11
    {556, 803, 3, -2, 1.9586667 * 180.0, 0.45916668 * 180.0},  // 12
    {210, 174, 3, -1, 8.6, 98.5},  // 13
    {16, 29, 4, -4, 170.2, 259.4},  // 14
    {44, 74, 4, -3, 79.9, 168.1},  // 15
    {80, 113, 4, -2, 347.7, 77.7},  // 16
    {23, 17, 4, -1, 3.3, 92.5},  // 17
    {0, 3, 5, -5, 251.5, 0.0},  // 18
    {5, 10, 5, -4, 168.7, 258.7},  // 19
    {7, 12, 5, -3, 75.9, 164.0},  // 20
    {9, 14, 5, -2, 342.9, 71.5},  // 21
};
const PlanetTerm kSaturn[] = {
    {11, 15, 1, -2, 11.3, 105.2},  // 1
    {419, 429, 1, -1, 10.6, 0.5587778 * 180.0},  // 2
    {320, 8, 1, 0, 352.9, 1.497 * 180.0},  // 3
    {8, 8, 1, 1, 0.0, 270.0},  // 4
    {0, 3, 2, -3, 198.4, 0.0},  // 5
    {108, 162, 2, -2, 200.5, 290.6},  // 6
    {112, 112, 2, -1, 203.1, 293.6},  // 7
    {17, 0, 2, 0, 0.0, 276.7},  // 8
    {21, 32, 3, -2, 200.1, 289.3},  // 9
    {17, 17, 3, -1, 200.5, 290.5},  // 10
    {3, 4, 4, -2, 194.0, 288.4},  // 11
};
const LatitudeTerm kVenusLat[] = {
    {-1, 29, 0, 144.7},  // 1
    {-1, 5, 1, 323.1},  // 2
    {-1, 92, 2, 93.7},  // 3
    {-1, 7, 3, 261.9},  // 4
    {-2, 23, 1, 172.6},  // 5
    {-2, 12, 2, 149.0},  // 6
    {-2, 67, 3, 123.4},  // 7
    {-2, 14, 4, 111.0},  // 8
    {-3, 14, 2, 201.0},  // 9
    {-3, 8, 3, 187.1},  // 10
    {-3, 210, 4, 151.8},  // 11
    {-3, 7, 5, 153.4},  // 12
    {-3, 4, 6, 296.6},  // 13
    {-4, 6, 3, 231.3},  // 14
    {-4, 31, 5, 1.8},  // 15
    {-4, 12, 6, 180.0},  // 16
    {-5, 9, 6, 26.6},  // 17
    {-5, 19, 7, 18.4},  // 18
    {-6, 6, 5, 288.4},  // 19
    {-6, 4, 7, 56.3},  // 20
    {-6, 4, 8, 56.3},  // 21
    {-8, 10, 12, 60.9},  // 22
};
const LatitudeTerm kMarsLat[] = {
    {2, 8, -2, 90.0},  // 1
    {2, 8, 0, 346.0},  // 2
    {4, 7, -3, 188.2},  // 3
};
const LatitudeTerm kJupiterLat[] = {
    {1, 7, -2, 180.0},  // 1
    {1, 17, -1, 273.4},  // 2
    {1, 16, 0, 180.0},  // 3
    {1, 23, 1, 267.5},  // 4
    {2, 166, -1, 265.5},  // 5
    {3, 6, -2, 170.5},  // 6
    {3, 18, -1, 266.8},  // 7
};
const LatitudeTerm kSaturnLat[] = {
    {1, 6, -1, 260.0},  // 1
    {1, 6, 1, 280.0},  // 2
};

struct SunSeries {
  double lon;   // geometric ecliptic longitude of date (rad)
  double lat;   // latitude (rad)
  double dist;  // AU
  double eps;   // mean obliquity (rad)
};

// T counts Julian centuries of 36525 days from MJD 15019.5; every argument below is built in
// degrees (the long-term rates in arcseconds, hence / 3600) and turned into radians by reduceDeg.
SunSeries newcombSun(double t) {
  const double T = (t - 15019.5) / 36525.0;
  const double T2 = T * T, T3 = T2 * T;
  double L = reduceDeg(279.6966778 + (129602768.13 * T + 1.089 * T2) / 3600.0);
  double g = reduceDeg(358.4758333 + (129596579.1 * T - 0.54 * T2 - 0.012 * T3) / 3600.0);
  // a1 is built from days (t + 3242.297) / 365.25 rather than T; it, a2, a3, a4 and a5 enter the
  // Mercury, Venus, Jupiter, Saturn and Mars arguments below.
  const double a1 = reduceDeg(248.07 + 1494.7235 * (t + 3242.297) / 365.25);
  double a2 = reduceDeg(63.07037 + 22518.442986 * T);
  double a3 = reduceDeg(221.64742 + 32964.466939 * T);
  double a4 = reduceDeg(193.1323 + 34777.259042 * T);
  const double a5 = reduceDeg(165.94905 + 16859.069667 * T);

  // The long-period correction is in arcseconds; it must be applied to L, g and a2..a4 before the
  // equation of the centre and the planetary sums use them, and L here also feeds u = L - om
  // below.
  const double delta = (6.40 * std::sin((231.19 + 20.20 * T) * kDeg) +
                        (1.882 - 0.016 * T) * std::sin((57.24 + 150.27 * T) * kDeg) +
                        0.266 * std::sin((31.8 + 119.0 * T) * kDeg) +
                        0.202 * std::sin((315.6 + 893.3 * T) * kDeg)) *
                       kArcsec;
  L += delta;
  g += delta;
  a2 -= delta;
  a3 += delta;
  a4 += delta;

  // The equation of the centre c is in arcseconds converted to radians; logElliptic is in units of
  // 1e-8 of log10 R. Example at T = 0 and g = 0: 3057 - 727412 - 9138 - 145 - 2 = -733640, so
  // log10 R = -0.0073364 and R = 0.98325 AU.
  const double c = ((6910.057 - 17.24 * T - 0.052 * T2) * std::sin(g) +
                    (72.338 - 0.361 * T) * std::sin(2 * g) + (1.054 - 0.001 * T) * std::sin(3 * g) +
                    0.018 * std::sin(4 * g)) *
                   kArcsec;
  const double logElliptic = 3057 - 15 * T + (-727412 + 1814 * T + 5 * T2) * std::cos(g) +
                             (-9138 + 46 * T) * std::cos(2 * g) + (-145 + T) * std::cos(3 * g) -
                             2 * std::cos(4 * g);

  double sumLon = 0.0, sumRad = 0.0, sumLat = 0.0;
  // Each term adds amplitude * cos(theta + phase) to both sums; longitude and radius share the
  // argument theta but have their own phases.
  auto addPlanet = [&](const PlanetTerm& p, double theta) {
    sumLon += p.lonAmp * std::cos(theta + p.lonPhase * kDeg);
    sumRad += p.radAmp * std::cos(theta + p.radPhase * kDeg);
  };
  // Mercury rows do not go through the lambdas: theta = -(j*a1 + k*g), so row 1 (j -1, k 1) gives
  // a1 - g.
  for (const auto& p : kMercury) addPlanet(p, -(p.j * a1 + p.k * g));
  // Example: Venus row 2 (j -1, k 1) gives theta = 510.9017 degrees + a2, since the g term
  // vanishes with j + k = 0.
  auto thetaVenus = [&](int j, int k) { return -j * (330.9017 + 180.0) * kDeg - (j + k) * g - j * a2; };
  // Mars rows carry positive j and count g with (k - j); row 5 (j 2, k 2) gives 2*a5 - 254.1266
  // degrees.
  auto thetaMars = [&](int j, int k) { return j * a5 + (k - j) * g - j * 127.0633 * kDeg; };
  auto thetaJupiter = [&](int j, int k) { return j * a3 - (j + k) * g - j * 88.445 * kDeg; };
  auto thetaSaturn = [&](int j, int k) { return j * a4 - (j + k) * g - j * 10.2417 * kDeg; };
  for (const auto& p : kVenus) addPlanet(p, thetaVenus(p.j, p.k));
  for (const auto& p : kMars) addPlanet(p, thetaMars(p.j, p.k));
  for (const auto& p : kJupiter) addPlanet(p, thetaJupiter(p.j, p.k));
  for (const auto& p : kSaturn) addPlanet(p, thetaSaturn(p.j, p.k));
  for (const auto& q : kVenusLat) sumLat += q.amp * std::cos(thetaVenus(q.j, q.k) + q.phase * kDeg);
  // Mars' latitude terms count k from the Earth's anomaly like the other planets.
  for (const auto& q : kMarsLat) {
    // Unlike thetaMars, the latitude argument uses -(j + k)*g.
    sumLat += q.amp * std::cos(q.j * a5 - (q.j + q.k) * g - q.j * 127.0633 * kDeg + q.phase * kDeg);
  }
  for (const auto& q : kJupiterLat) sumLat += q.amp * std::cos(thetaJupiter(q.j, q.k) + q.phase * kDeg);
  for (const auto& q : kSaturnLat) sumLat += q.amp * std::cos(thetaSaturn(q.j, q.k) + q.phase * kDeg);

  // Perturbations by the Moon.
  const double D = reduceDeg(350.737486 + 445267.114217 * T - 0.001436 * T2 + 0.000002 * T3);
  const double l = reduceDeg(296.104608 + 477198.849108 * T + 0.009192 * T2 + 0.000014 * T3);
  const double F = reduceDeg(11.250889 + (1739527290.54 * T - 11.56 * T2 - 0.0012 * T3) / 3600.0);
  const double om = reduceDeg(259.183275 - (6962911.23 * T - 7.48 * T2 - 0.0086 * T3) / 3600.0);
  const double u = L - om;
  using std::sin;
  using std::cos;
  // moonLon is in arcseconds converted to radians; moonRad, like logElliptic, is in units of 1e-8
  // of log10 R; moonLat is in arcseconds.
  const double moonLon = (6.454 * sin(D) + 0.013 * sin(3 * D) + 0.177 * sin(D + l) - 0.424 * sin(D - l) +
                          0.039 * sin(3 * D - l) - 0.064 * sin(D + g) + 0.172 * sin(D - g) -
                          0.013 * sin(D - l - g) - 0.013 * sin(2 * u)) *
                         kArcsec;
  const double moonRad = 1336 * cos(D) + 3 * cos(3 * D) + 37 * cos(D + l) - 133 * cos(D - l) +
                         8 * cos(3 * D - l) - 14 * cos(D + g) + 36 * cos(D - g) - 3 * cos(D - l - g) +
                         3 * cos(2 * u);
  const double moonLat = (0.576 * sin(F) + 0.016 * sin(F + l) - 0.047 * sin(F - l) + 0.021 * sin(F - 2 * u) +
                          0.005 * sin(F - 2 * u - l) + 0.005 * sin(F + g) + 0.005 * sin(F - g)) *
                         kArcsec;

  SunSeries s;
  // sumLon is in 0.001 arcsecond, hence / 1000 before kArcsec.
  s.lon = L + (c + moonLon) + sumLon / 1000.0 * kArcsec;
  s.lat = moonLat - sumLat / 1000.0 * kArcsec;
  // sumRad is in 1e-9 of log10 R; / 10 brings it to the 1e-8 unit of logElliptic and moonRad
  // before the common 1e-8 scale.
  const double logR = 1e-8 * (sumRad / 10.0 + logElliptic + moonRad);
  s.dist = std::pow(10.0, logR);
  // Mean obliquity: 23.4522944 degrees at T = 0, decreasing by 46.845 arcseconds per century.
  s.eps = (23.4522944 - (46.845 * T + 0.0059 * T2 - 0.00181 * T3) / 3600.0) * kDeg;
  return s;
}

// Direction of date from ecliptic longitude, latitude and obliquity.
void eclipticToEquator(double lon, double lat, double eps, double d[3]) {
  // Rotation about the x axis by eps. Example: lon 90 degrees and lat 0 give (0, cos eps, sin
  // eps).
  const double cb = std::cos(lat), sb = std::sin(lat);
  const double cl = std::cos(lon), sl = std::sin(lon);
  const double ce = std::cos(eps), se = std::sin(eps);
  d[0] = cb * cl;
  d[1] = cb * sl * ce - sb * se;
  d[2] = cb * sl * se + sb * ce;
}

// Direction of date -> J2000.0 (FK5): back to B1950.0 with the day form of the
// precession, then FK4 to FK5 with the E-terms' rate applied to the epoch.
void dateToJ2000(double t, const double d[3], double out[3]) {
  double p[3][3];
  PRDB50(t, p);
  double b50[3];
  MATTV3(d, p, b50);
  // Zero rate, parallax and radial velocity leave only the E-terms in FK4TO5's rate, which the
  // loop below applies over tc Julian centuries from MJD 51544.5.
  const double zero[3] = {0.0, 0.0, 0.0};
  double d5[3], rate[3], par = 0.0, rv = 0.0;
  FK4TO5(b50, zero, 0.0, 0.0, d5, rate, par, rv);
  const double tc = (t - 51544.5) / 36525.0;
  // rate comes back from FK4TO5 in radians per century, so tc * rate is a direction change in
  // radians; out is not renormalized.
  for (int i = 0; i < 3; ++i) out[i] = d5[i] + tc * rate[i];
}

// ---------------------------------------------------------------- the Moon

struct MoonTerm {
  int d, m, mp, f;  // multipliers of D, M, M', F
  double amp;       // degrees
};

// Longitude (sine terms).
const MoonTerm kMoonLon[] = {
    {0, 0, 1, 0, 6.288750},    {2, 0, -1, 0, 1.274018},   {2, 0, 0, 0, 0.658309},
    {0, 0, 2, 0, 0.213616},    {0, 1, 0, 0, -0.185596},   {0, 0, 0, 2, -0.114336},
    {2, 0, -2, 0, 0.058793},   {2, -1, -1, 0, 0.057212},  {2, 0, 1, 0, 0.053320},
    {2, -1, 0, 0, 0.045874},   {0, -1, 1, 0, 0.041024},   {1, 0, 0, 0, -0.034718},
    {0, 1, 1, 0, -0.030465},   {2, 0, 0, -2, 0.015326},   {0, 0, 1, 2, -0.012528},
    {0, 0, -1, 2, -0.010980},  {4, 0, -1, 0, 0.010674},   {0, 0, 3, 0, 0.010034},
    {4, 0, -2, 0, 0.008548},   {2, 1, -1, 0, -0.007910},  {2, 1, 0, 0, -0.006783},
    {-1, 0, 1, 0, 0.005162},   {1, 1, 0, 0, 0.005000},    {2, -1, 1, 0, 0.004049},
    {2, 0, 2, 0, 0.003996},    {4, 0, 0, 0, 0.003862},    {2, 0, -3, 0, 0.003665},
    {0, -1, 2, 0, 0.002695},   {-2, 0, 1, -2, 0.002602},  {2, -1, -2, 0, 0.002396},
    {1, 0, 1, 0, -0.002349},   {2, -2, 0, 0, 0.002249},   {0, 1, 2, 0, -0.002125},
    {0, 2, 0, 0, -0.002079},   {2, -2, -1, 0, 0.002059},  {2, 0, 1, -2, -0.001773},
    {2, 0, 0, 2, -0.001595},   {4, -1, -1, 0, 0.001220},  {0, 0, 2, 2, -0.001110},
    {-3, 0, 1, 0, 0.000892},   {2, 1, 1, 0, -0.000811},   {4, -1, -2, 0, 0.000761},
    {0, -2, 1, 0, 0.000717},   {-2, -2, 1, 0, 0.000704},  {2, 1, -2, 0, 0.000693},
    {2, -1, 0, -2, 0.000598},  {4, 0, 1, 0, 0.000550},    {0, 0, 4, 0, 0.000538},
    {4, -1, 0, 0, 0.000521},   {-1, 0, 2, 0, 0.000486},
};

// Latitude (sine terms).
const MoonTerm kMoonLat[] = {
    {0, 0, 0, 1, 5.128189},    {0, 0, 1, 1, 0.280606},    {0, 0, 1, -1, 0.277693},
    {2, 0, 0, -1, 0.173238},   {2, 0, -1, 1, 0.055413},   {2, 0, -1, -1, 0.046272},
    {2, 0, 0, 1, 0.032573},    {0, 0, 2, 1, 0.017198},    {2, 0, 1, -1, 0.009267},
    {0, 0, 2, -1, 0.008823},   {2, -1, 0, -1, 0.008247},  {2, 0, -2, -1, 0.004323},
    {2, 0, 1, 1, 0.004200},    {-2, -1, 0, 1, 0.003372},  {2, -1, -1, 1, 0.002472},
    {2, -1, 0, 1, 0.002222},   {2, -1, -1, -1, 0.002072}, {0, -1, 1, 1, 0.001877},
    {4, 0, -1, -1, 0.001828},  {0, 1, 0, 1, -0.001803},   {0, 0, 0, 3, -0.001750},
    {0, -1, 1, -1, 0.001570},  {1, 0, 0, 1, -0.001487},   {0, 1, 1, 1, -0.001481},
    {0, -1, -1, 1, 0.001417},  {0, -1, 0, 1, 0.001350},   {-1, 0, 0, 1, 0.001330},
    {0, 0, 3, 1, 0.001106},    {4, 0, 0, -1, 0.001020},   {4, 0, -1, 1, 0.000833},
    {0, 0, 1, -3, 0.000781},   {4, 0, -2, 1, 0.000670},   {2, 0, 0, -3, 0.000606},
    {2, 0, 2, -1, 0.000597},   {2, -1, 1, -1, 0.000492},  {-2, 0, 2, -1, 0.000450},
    {0, 0, 3, -1, 0.000439},   {2, 0, 2, 1, 0.000423},    {2, 0, -3, -1, 0.000422},
    {2, 1, -1, 1, -0.000367},  {2, 1, 0, 1, -0.000353},   {4, 0, 0, 1, 0.000331},
    {2, -1, 1, 1, 0.000317},   {2, -2, 0, -1, 0.000306},  {0, 0, 1, 3, -0.000283},
};

// Horizontal parallax (cosine terms after the constant 0.950724 degrees).
const MoonTerm kMoonPar[] = {
    {0, 0, 1, 0, 0.051818},   {2, 0, -1, 0, 0.009531},  {2, 0, 0, 0, 0.007843},
    {0, 0, 2, 0, 0.002824},   {2, 0, 1, 0, 0.000857},   {2, -1, 0, 0, 0.000533},
    {2, -1, -1, 0, 0.000401}, {0, -1, 1, 0, 0.000320},  {1, 0, 0, 0, -0.000271},
    {0, 1, 1, 0, -0.000264},  {0, 0, -1, 2, -0.000198}, {0, 0, 3, 0, 0.000173},
    {4, 0, -1, 0, 0.000167},  {0, 1, 0, 0, -0.000111},  {4, 0, -2, 0, 0.000103},
    {-2, 0, 2, 0, -0.000084}, {2, 1, 0, 0, -0.000083},  {2, 0, 2, 0, 0.000079},
    {4, 0, 0, 0, 0.000072},   {2, -1, 1, 0, 0.000064},  {2, 1, -1, 0, -0.000063},
    {1, 1, 0, 0, 0.000041},   {0, -1, 2, 0, 0.000035},  {-2, 0, 3, 0, -0.000033},
    {1, 0, 1, 0, -0.000030},  {-2, 0, 0, 2, -0.000029}, {0, 1, 2, 0, -0.000029},
    {2, -2, 0, 0, 0.000026},  {-2, 0, 1, 2, -0.000023}, {4, -1, -1, 0, 0.000019},
};

// Terms with an M multiplier of +-1 are scaled by e and those of +-2 by e*e; all others keep their
// amplitude. Example: m -2 gives e2.
double eFactor(int m, double e, double e2) {
  const int a = m < 0 ? -m : m;
  return a == 1 ? e : (a == 2 ? e2 : 1.0);
}

struct MoonSeries {
  // lon, lat and par are in radians; T is in centuries; om, f and d are reduced to radians for
  // MONB50's nutation and for the parallax sum.
  double lon, lat, par, T, om, f, d;
};

MoonSeries moonSeries(double t) {
  // Same origin and unit of T as newcombSun.
  const double T = (t - 15019.5) / 36525.0;
  const double T2 = T * T, T3 = T2 * T;
  double Lp = 270.434164 + 481267.8831 * T - 0.001133 * T2 + 0.0000019 * T3;
  double M = 358.475833 + 35999.0498 * T - 0.000150 * T2 - 0.0000033 * T3;
  double Mp = 296.104608 + 477198.8491 * T + 0.009192 * T2 + 0.0000144 * T3;
  double D = 350.737486 + 445267.1142 * T - 0.001436 * T2 + 0.0000019 * T3;
  double F = 11.250889 + 483202.0251 * T - 0.003211 * T2 - 0.0000003 * T3;
  const double Om = 259.183275 - 1934.1420 * T + 0.002078 * T2 + 0.0000022 * T3;
  const double A = 63.07037 + 22518.442986 * T;
  const double B = 221.64742 + 32964.466939 * T;
  // Additive terms (degrees).
  const double a = std::sin((51.2 + 20.2 * T) * kDeg);
  // The periodic corrections are in degrees, so they are added to the mean arguments before any
  // reduceDeg; M, M', D and F then go to MONPRT already corrected.
  Lp += 0.000233 * a;
  M -= 0.001778 * a;
  Mp += 0.000817 * a;
  D += 0.002011 * a;
  const double v = 0.003964 * std::sin((346.560 + 132.870 * T - 0.0091731 * T2) * kDeg);
  Lp += v;
  Mp += v;
  D += v;
  F += v;
  const double so = std::sin(Om * kDeg);
  Lp += 0.001964 * so;
  Mp += 0.002541 * so;
  D += 0.001964 * so;
  const double omb = (Om + 275.05 - 2.30 * T) * kDeg;
  F += -0.024691 * so - 0.004328 * std::sin(omb);
  // e shrinks by 0.002495 per century and scales the M terms through eFactor.
  const double e = 1.0 - 0.002495 * T - 0.00000752 * T2;
  const double e2 = e * e;
  MoonSeries s;
  s.T = T;
  s.om = reduceDeg(Om);
  s.f = reduceDeg(F);
  s.d = reduceDeg(D);
  double suml = 0.0, sumb = 0.0;
  // Every angle is passed in radians with degfac = kDeg, so MONPRT's degree amplitudes come back
  // as radians.
  MONPRT(reduceDeg(M), reduceDeg(Mp), s.f, s.d, reduceDeg(A), reduceDeg(B), e, e2, kDeg, suml, sumb);
  s.lon = reduceDeg(Lp) + suml;
  // The latitude sum is scaled by a factor close to 1 that depends on the node om and omb.
  s.lat = sumb * (1.0 - 0.0004664 * std::cos(s.om) - 0.0000754 * std::cos(omb));
  const double mr = reduceDeg(M), mpr = reduceDeg(Mp);
  // Parallax starts at 0.950724 degrees; the constant alone would give a distance of 6378137 /
  // sin(0.950724 degrees), about 3.844e8 m.
  double par = 0.950724;
  for (const MoonTerm& k : kMoonPar) {
    par += k.amp * eFactor(k.m, e, e2) * std::cos(k.d * s.d + k.m * mr + k.mp * mpr + k.f * s.f);
  }
  s.par = par * kDeg;
  return s;
}

}  // namespace

// Returns one 1-based row of a table as numbers: groups 0..4 are the planets' longitude and radius
// rows, 5..8 the latitude rows. An unknown group or a row outside 1..size gives an empty vector.
// Mercury rows come in another order, so Mercury row 1 gives {13, 28, 335, 243, 1, -1}.
std::vector<double> newcombSunTerm(int group, int row) {
  auto planet = [row](const auto& table, bool mercury) -> std::vector<double> {
    const int n = static_cast<int>(std::size(table));
    if (row < 1 || row > n) return {};
    const PlanetTerm& p = table[row - 1];
    if (mercury) return {p.lonAmp, p.radAmp, p.radPhase, p.lonPhase, double(p.k), double(p.j)};
    return {p.lonAmp, p.radAmp, double(p.j), double(p.k), p.radPhase, p.lonPhase};
  };
  auto latitude = [row](const auto& table) -> std::vector<double> {
    const int n = static_cast<int>(std::size(table));
    if (row < 1 || row > n) return {};
    const LatitudeTerm& q = table[row - 1];
    return {double(q.j), q.amp, double(q.k), q.phase};
  };
  switch (group) {
    case 0: return planet(kMercury, true);
    case 1: return planet(kVenus, false);
    case 2: return planet(kMars, false);
    case 3: return planet(kJupiter, false);
    case 4: return planet(kSaturn, false);
    case 5: return latitude(kVenusLat);
    case 6: return latitude(kMarsLat);
    case 7: return latitude(kJupiterLat);
    case 8: return latitude(kSaturnLat);
    default: return {};
  }
}

// Returns 30, the number of cosine terms in kMoonPar.
int moonParallaxTerms() { return static_cast<int>(std::size(kMoonPar)); }

void MONPRT(double m, double mp, double f, double d, double a, double b, double e, double e2,
            double degfac, double& suml, double& sumb) {
  double sl = 0.0, sb = 0.0;
  // Sine series in degrees: amplitude * eFactor(M multiplier) * sin(dD + mM + m'M' + fF); the same
  // form serves the latitude loop below.
  for (const MoonTerm& k : kMoonLon) {
    sl += k.amp * eFactor(k.m, e, e2) * std::sin(k.d * d + k.m * m + k.mp * mp + k.f * f);
  }
  // Four further longitude terms in the arguments a and b, also in degrees; the phases 180.3 and
  // 1.2 are scaled by degfac like the result.
  sl += 0.0003166667 * std::sin(2 * b + 2 * d - mp + 180.3 * degfac) + 0.0002277778 * std::sin(a) +
        0.0001833333 * std::sin(3 * a + 2 * d - mp) + 0.0001777778 * std::sin(b + 1.2 * degfac);
  for (const MoonTerm& k : kMoonLat) {
    sb += k.amp * eFactor(k.m, e, e2) * std::sin(k.d * d + k.m * m + k.mp * mp + k.f * f);
  }
  // The degree sums are multiplied once by degfac; moonSeries passes kDeg, giving radians.
  suml = sl * degfac;
  sumb = sb * degfac;
}

// pos is the direction in B1950.0 times the distance, in AU; lon and lat stay the ecliptic values
// of date, not rotated.
void SUNB50(double t, double pos[3], double& dist, double& lon, double& lat) {
  const SunSeries s = newcombSun(t);
  double d[3];
  eclipticToEquator(s.lon, s.lat, s.eps, d);
  double p[3][3];
  PREB50(t, p);
  double b50[3];
  MATTV3(d, p, b50);
  for (int i = 0; i < 3; ++i) pos[i] = s.dist * b50[i];
  dist = s.dist;
  lon = s.lon;
  lat = s.lat;
}

// Like SUNB50, but the direction of date goes through dateToJ2000 (B1950 back-precession, then FK4
// to FK5).
void SUNJ20(double t, double pos[3], double& dist, double& lon, double& lat) {
  const SunSeries s = newcombSun(t);
  double d[3], j2[3];
  eclipticToEquator(s.lon, s.lat, s.eps, d);
  dateToJ2000(t, d, j2);
  for (int i = 0; i < 3; ++i) pos[i] = s.dist * j2[i];
  dist = s.dist;
  lon = s.lon;
  lat = s.lat;
}

// The longitude is corrected by four nutation terms and the obliquity by two, so ra and dec are
// apparent of date; lat and par pass through from moonSeries.
void MONB50(double t, double& lon, double& lat, double& par, double& ra, double& dec) {
  const MoonSeries s = moonSeries(t);
  const double T = s.T;
  const double lsun = s.f - s.d + s.om;  // F - D + Omega
  const double lmoon = s.f + s.om;       // F + Omega
  const double dpsi = (-17.2327 * std::sin(s.om) - 1.273 * std::sin(2 * lsun) + 0.2088 * std::sin(2 * s.om) -
                       0.2037 * std::sin(2 * lmoon)) *
                      kArcsec;
  const double deps = ((9.21 + 0.00091 * T) * std::cos(s.om) + 0.552 * std::cos(2 * lsun)) * kArcsec;
  const double eps =
      (23.452294 - 0.0130125 * T - 0.00000164 * T * T + 0.000000503 * T * T * T) * kDeg + deps;
  lon = s.lon + dpsi;
  lat = s.lat;
  par = s.par;
  double d[3];
  eclipticToEquator(lon, lat, eps, d);
  ra = std::atan2(d[1], d[0]);
  // std::atan2 gives (-pi, pi]; adding 2*pi brings ra into [0, 2*pi).
  if (ra < 0.0) ra += kTwoPi;
  // std::atan of z over the equatorial norm keeps dec in (-pi/2, pi/2).
  dec = std::atan(d[2] / std::sqrt(d[0] * d[0] + d[1] * d[1]));
}

void MONJ20(double t, double pos[3], double& dist, double& lon, double& lat, double& par) {
  const MoonSeries s = moonSeries(t);
  const double T = s.T;
  // The mean obliquity without nutation, unlike MONB50, because the direction then goes through
  // dateToJ2000.
  const double eps = (23.452294 - 0.0130125 * T - 0.00000164 * T * T + 0.000000503 * T * T * T) * kDeg;
  double d[3], j2[3];
  eclipticToEquator(s.lon, s.lat, eps, d);
  dateToJ2000(t, d, j2);
  // Example: the parallax constant alone, 0.950724 degrees, gives 6378137 / 0.016593, about
  // 3.844e8 m.
  dist = kEarthRadius / std::sin(s.par);
  for (int i = 0; i < 3; ++i) pos[i] = dist * j2[i];
  lon = s.lon;
  lat = s.lat;
  par = s.par;
}

void FK4TO5(const double r0[3], const double rate0[3], double par0, double rv0, double r1[3],
            double rate1[3], double& par1, double& rv1) {
  // a and ad are the E-terms of position and of their rate; they are removed before the 6x6 matrix
  // em turns the FK4 position and velocity into FK5.
  static const double a[3] = {-1.62557e-6, -0.31919e-6, -0.13843e-6};
  static const double ad[3] = {1.244e-3, -1.579e-3, -0.660e-3};
  static const double em[6][6] = {
      {0.9999256782, -0.0111820611, -0.0048579477, 2.42395018e-6, -2.710663e-8, -1.177656e-8},
      {0.0111820610, 0.9999374784, -0.0000271765, 2.710663e-8, 2.42397878e-6, -6.587e-11},
      {0.0048579479, -0.0000271474, 0.9999881997, 1.177656e-8, -6.582e-11, 2.42410173e-6},
      {-0.000551, -0.238565, 0.435739, 0.99994704, -0.01118251, -0.00485767},
      {0.238514, -0.002667, -0.008541, 0.01118251, 0.99995883, -0.00002718},
      {-0.435623, 0.012254, 0.002117, 0.00485767, -0.00002714, 1.00000956}};
  // Arcseconds per radian: the rates are worked in arcseconds per century and converted back at
  // the end.
  constexpr double kAs = 206264.806247;
  constexpr double kVf = 21.0945021977;
  double dot = 0, n0 = 0, na = 0, dotd = 0, nd = 0;
  DOTNRM(r0, a, dot, n0, na);
  DOTNRM(r0, ad, dotd, n0, nd);
  double v[6];
  for (int i = 0; i < 3; ++i) {
    // The position part removes the E-term a and adds back its component along r0; with zero input
    // rate, parallax and radial velocity (as dateToJ2000 passes), the velocity part reduces to -ad
    // + dotd * r0.
    v[i] = r0[i] - a[i] + dot * r0[i];
    // Rates in arcseconds per century: the given rate is in radians per century, the
    // radial-velocity term (parallax in arcseconds) is in those units already.
    v[3 + i] = kVf * par0 * rv0 * r0[i] + rate0[i] * kAs - ad[i] + dotd * r0[i];
  }
  double w[6];
  for (int i = 0; i < 6; ++i) {
    w[i] = 0.0;
    for (int k = 0; k < 6; ++k) w[i] += em[i][k] * v[k];
  }
  // r1 is made a unit vector; the rate and parallax are divided by the same norm so that they stay
  // consistent with it.
  const double rn = norm(w);
  for (int i = 0; i < 3; ++i) {
    r1[i] = w[i] / rn;
    rate1[i] = w[3 + i] / kAs / rn;
  }
  par1 = par0 / rn;
  // With zero parallax there is nothing to divide by, so the radial velocity is passed through
  // unchanged.
  if (par0 == 0.0) {
    rv1 = rv0;
  } else {
    rv1 = (w[0] * w[3] + w[1] * w[4] + w[2] * w[5]) / rn / par0 / kVf;
  }
}

// ---------------------------------------------------------------- position tables

SunMoonState& sunMoonState() {
  // A single function-local state, shared by SUNPOS, MOONPOS and sunMoonLastEpoch for the whole
  // run.
  static SunMoonState state;
  return state;
}

// Quadratic interpolation at tx among n monotone epochs t (ascending or descending), with f
// holding n rows of ndim values; fewer than 3 values, or tx outside [t[0], t[n-1]], end the run.
void QITPOL(int n, int ndim, const double* t, const double* f, double tx, double* fx) {
  if (n < 3) {
    m2::message({" *** SR QITPOL: NOT ENOUGH VALUES FOR QUADR. INTERPOLATION",
                 m2::indent16() + "NUMBER OF VALUES:" + m2::field("(I3)", n)});
    EXITRC(2);
  }
  const bool ascending = t[0] <= t[n - 1];
  const bool inside = ascending ? (tx >= t[0] && tx <= t[n - 1]) : (tx <= t[0] && tx >= t[n - 1]);
  if (!inside) {
    m2::message({" *** SR QITPOL: ARGUMENT OUT OF RANGE",
                 m2::indent16() + "ARGUMENT       :" + m2::field("(F12.3)", tx),
                 m2::indent16() + "RANGE START    :" + m2::field("(F12.3)", t[0]),
                 m2::indent16() + "RANGE END      :" + m2::field("(F12.3)", t[n - 1])});
    EXITRC(2);
  }
  // k advances while tx lies beyond t[k+1], stopping at n-2 so that k+1 stays a valid index; a tx
  // in the first interval uses points 0, 1 and 2.
  int k = 1;  // 0-based index of the middle epoch
  while (k < n - 2 && (ascending ? tx > t[k + 1] : tx < t[k + 1])) ++k;
  // With equally spaced epochs, as the grid in position gives, the quadratic passes through y0, y1
  // and y2 at u = 0, 1 and 2. Example: y = 0, 1, 4 and u = 1.5 give d = 1 and fx = 0 + 1.5*0 +
  // 2.25 = 2.25.
  const double u = (tx - t[k - 1]) / (t[k] - t[k - 1]);
  for (int j = 0; j < ndim; ++j) {
    const double y0 = f[(k - 1) * ndim + j], y1 = f[k * ndim + j], y2 = f[(k + 1) * ndim + j];
    const double d = (y2 - 2.0 * y1 + y0) / 2.0;
    fx[j] = y0 + u * (y1 - y0 - d) + u * u * d;
  }
}

namespace {

enum class Body { Sun, Moon };

// Fills out with a geocentric position in metres (out[0..2]) and its distance (out[3]) at epoch
// te. isys 1 uses the B1950 series; otherwise the J2000 series are used, or the JPL ephemeris when
// settleSource chose it.
void fillValue(Body body, int isys, bool ephemeris, double step, double te, double out[4]) {
  if (body == Body::Sun) {
    double pos[3], dist = 0, lon = 0, lat = 0;
    if (isys == 1) {
      SUNB50(te, pos, dist, lon, lat);
    } else if (!ephemeris) {
      SUNJ20(te, pos, dist, lon, lat);
    } else {
      // A nonzero return from JEPEPH ends the run; its values are scaled by kAu like the series.
      if (JEPEPH(te + 2400000.5, 11, 3, pos) != 0) EXITRC(2);
      dist = norm(pos);
    }
    for (int i = 0; i < 3; ++i) out[i] = pos[i] * kAu;
    out[3] = dist * kAu;
    return;
  }
  if (isys == 1) {
    double lon = 0, lat = 0, par = 0, ra = 0, dec = 0;
    MONB50(te, lon, lat, par, ra, dec);
    // The B1950 Moon is built from MONB50's ra, dec and parallax distance, then passed through the
    // NUTAMT and then the PRECMT matrix via MATTV3, with step handed to both.
    const double r = kEarthRadius / std::sin(par);
    double v[3] = {r * std::cos(dec) * std::cos(ra), r * std::cos(dec) * std::sin(ra), r * std::sin(dec)};
    double p[3][3], n[3][3];
    PRECMT(1, step, te, p);
    NUTAMT(1, step, te, n);
    MATTV3(v, n, v);
    MATTV3(v, p, v);
    for (int i = 0; i < 3; ++i) out[i] = v[i];
    out[3] = r;
  } else if (!ephemeris) {
    double pos[3], dist = 0, lon = 0, lat = 0, par = 0;
    MONJ20(te, pos, dist, lon, lat, par);
    for (int i = 0; i < 3; ++i) out[i] = pos[i];
    out[3] = dist;
  } else {
    double pos[3];
    if (JEPEPH(te + 2400000.5, 10, 3, pos) != 0) EXITRC(2);
    const double dist = norm(pos);
    for (int i = 0; i < 3; ++i) out[i] = pos[i] * kAu;
    out[3] = dist * kAu;
  }
}

// The longest grid step (hours) of the position tables: the quadratic through three
// points of the grid departs from the model by at most about h**3/(9*sqrt(3)) times
// the third derivative, which for the Moon (its mean motion 2.66e-6 rad/s at 3.8e8 m)
// is 2.7 m at 0.5 h (4.7 km at 6 h), and for the Sun (2.0e-7 rad/s at 1.5e11 m) 3.5 m
// at 1 h (49 km at 24 h).  Metres keep the forces on a satellite (the Moon's tidal
// acceleration changes by 1e-14 m/s**2) and the shadow's epochs (by 1e-8 s) where the
// model puts them; kilometres would move a fit's empirical accelerations.
double positionStepLimit(Body body) { return body == Body::Sun ? 1.0 : 0.5; }

// The source of a body's J2000.0 values, settled on its first use: the JPL ephemeris
// when keyword JPLEPH names one, else the analytical series.
void settleSource(SunMoonState::Body& st) {
  // Settled once per body: later calls return at once, so the choice and jplState's setup are kept
  // for the run.
  if (!st.first) return;
  st.first = false;
  std::string name;
  int irc = 0;
  GTFLNA(0, "JPLEPH", name, irc);
  // A nonzero irc or an empty name keeps the analytical series.
  st.ephemeris = irc == 0 && !name.empty();
  if (st.ephemeris) {
    jplState().ctrl.ncomp = 1;
    jplState().ctrl.km = false;
  }
}

void position(Body body, SunMoonState::Body& st, int isys, double step, double t, double x[4]) {
  settleSource(st);
  // Separate tables for isys 1 and for the J2000 system, so that switching systems never
  // interpolates values from the other frame.
  SunMoonState::Table& tb = st.table[isys == 1 ? 0 : 1];
  // The three epochs lie on a grid from MJD 0 (grid point n at n*H), the first interval
  // holding T: the value at T depends on T and the grid alone, never on the epochs asked
  // before.  H is STEP, at most the longest step whose quadratic stays within metres
  // of the body's model (positionStepLimit).
  const double hours = std::min(step, positionStepLimit(body));
  const auto node = [hours](double n) { return n * hours / 24.0; };
  double n = std::floor(t * 24.0 / hours);
  // Guards against node(n) rounding to just above t, which would put t before the first epoch.
  if (node(n) > t) n -= 1.0;
  // The exact comparison works because each node is computed by the same expression; when the
  // first two epochs match, the third does too, and no value is recomputed.
  if (tb.t[0] != node(n) || tb.t[1] != node(n + 1.0)) {
    // The three epochs reach up to two steps past T (two days with a step of 24 h).
    // Where they pass an end of the JPL ephemeris while T lies inside it (a file that
    // ends soon after the run's last epoch), the file, itself a set of Chebyshev
    // series, is evaluated at T: it is asked for at the epochs the run uses only.
    if (st.ephemeris && isys != 1) {
      double first = 0, last = 0;
      JPLSPN(first, last);
      const double jd0 = node(n) + 2400000.5, jd2 = node(n + 2.0) + 2400000.5;
      if (jd0 < first || jd2 > last) {
        // The value is computed at t itself and the table is left unchanged, so the next request
        // inside the ephemeris rebuilds it; fills counts the one evaluation.
        fillValue(body, isys, true, hours, t, x);
        ++st.fills;
        return;
      }
    }
    // The three grid values are filled at hours, not step, so that the B1950 Moon matrices get the
    // same step.
    for (int i = 0; i < 3; ++i) {
      tb.t[i] = node(n + i);
      fillValue(body, isys, st.ephemeris, hours, tb.t[i], tb.v[i]);
    }
    st.fills += 3;
  }
  // t lies in [t[0], t[1]), so QITPOL's range check always passes and it uses all three epochs.
  QITPOL(3, 4, tb.t, &tb.v[0][0], t, x);
}

}  // namespace

// Sun position and distance in metres at t, in B1950 for isys 1 and J2000 otherwise, interpolated
// from the Sun's table.
void SUNPOS(int isys, double step, double t, double x[4]) {
  position(Body::Sun, sunMoonState().sun, isys, step, t, x);
}

// The same for the Moon, with its own table, source and step limit of 0.5 h.
void MOONPOS(int isys, double step, double t, double x[4]) {
  position(Body::Moon, sunMoonState().moon, isys, step, t, x);
}

double sunMoonLastEpoch(int isys) {
  SunMoonState& s = sunMoonState();
  settleSource(s.sun);
  settleSource(s.moon);
  // HUGE_VAL (no limit) when the B1950 series are asked for or neither body uses the ephemeris;
  // both sources are settled first, so this call may itself read keyword JPLEPH.
  if (isys == 1 || !(s.sun.ephemeris || s.moon.ephemeris)) return HUGE_VAL;
  double first = 0, last = 0;
  JPLSPN(first, last);
  // The ephemeris end is a Julian date; subtracting 2400000.5 gives MJD, the epochs' unit.
  return last - 2400000.5;
}

}  // namespace tl
