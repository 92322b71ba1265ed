// Planet mean elements (PLAELE).
//
// Sources of the tables (all angles in degrees, cubics c0 + c1 TC + c2 TC^2 + c3 TC^3):
// - Jupiter: the mean elements of the program's own table; its mean longitude was given
//   referred to the equinox of date while its node and perihelion are referred to
//   J2000.0, so the longitude is brought to the fixed equinox of J2000.0 by subtracting
//   the general precession in longitude p_A = 5029.0966" t + 1.11113" t^2 (IAU 1976,
//   t in centuries from J2000.0), expanded in TC.
// - Mercury, Venus, the Earth-Moon barycentre, Mars, Saturn, Uranus, Neptune: the
//   Keplerian elements with linear rates of E. M. Standish (JPL, "Keplerian Elements
//   for Approximate Positions of the Major Planets", table for 1800 AD - 2050 AD, mean
//   ecliptic and equinox of J2000), re-expanded from J2000.0 to TC (counted from
//   MJD 15019.5, one century before J2000.0), with omega = long.peri. - node.
//   The Earth-Moon barycentre keeps the program's own inclination rows; its node is
//   the node of the ecliptic of date on the fixed ecliptic (Pi_A of IAU 1976).
// - Pluto (TC from J2000.0): e, i and omega of the program's own table; its mean
//   longitude row held the mean anomaly and its node differed by 0.16 degrees from the
//   published value, so both are Standish's (table above).
// - The B1950.0 sets: the J2000.0 orbital planes and perihelion directions rotated from
//   the ecliptic and equinox of J2000.0 to those of B1950.0 (ecliptic precession of
//   IAU 2006) and fitted by cubics over 1900-2050 (fit residual below 1e-11 degrees;
//   this reproduces the program's own Jupiter rows to 0.0004 degrees).  The Earth-Moon
//   barycentre (inclination through zero) gets its node shifted by the precession
//   between the two equinoxes.  The mean longitude is one row for both sets.
#include "plaele.h"

#include <cmath>

namespace tl {

namespace {

struct PlanetRow {
  double a;         // semi-major axis (AU)
  double invMass;   // Sun's mass / planet's mass
  double e[4], L[4];
  double set2000[3][4];   // i, node, omega: ecliptic and equinox J2000.0
  double set1950[3][4];   // the same, B1950.0
};

const PlanetRow kPlanets[9] = {
    // 1 Mercury
    {0.3870986, 6023600.0,
     {0.20561687, 1.906e-05, 0, 0},
     {-149220.42378825, 149472.67411175, 0, 0},
     {{7.01092651, -0.00594749, 0, 0}, {48.45610674, -0.12534081, 0, 0}, {28.84121265, 0.2858177, 0, 0}},
     {{7.00704075, -0.00595897208, 9.29424883e-09, 9.21539105e-12},
      {47.8004229, -0.12537334, -1.3060724e-07, -5.63682823e-11},
      {28.798205, 0.285851024, 1.30931796e-07, 5.55214204e-11}}},
    // 2 Venus
    {0.7233316, 408523.5,
     {0.00681779, -4.107e-05, 0, 0},
     {-58335.83628779, 58517.81538729, 0, 0},
     {{3.39546495, -0.0007889, 0, 0}, {76.95753673, -0.27769418, 0, 0}, {54.64224716, 0.28037747, 0, 0}},
     {{3.39455811, -0.000820244793, 1.0579632e-08, 1.22879947e-10},
      {76.3681741, -0.27774238, -1.29235155e-06, -1.71800638e-11},
      {54.5330481, 0.280425846, 1.29457168e-06, 1.6259027e-11}}},
    // 3 Earth-Moon barycentre
    {1.0000002, 328900.5,
     {0.01675515, -4.392e-05, 0, 0},
     {-35898.90787815, 35999.37244981, 0, 0},
     {{-0.0130762, 0.0130855, 0, 0}, {175.117998, -0.241614, 0, 0}, {-72.50358971, 0.56488764, 0, 0}},
     {{-0.00654, 0.0130855, 0, 0}, {174.419498, -0.241614, 0, 0}, {-72.50358971, 0.56488764, 0, 0}}},
    // 4 Mars
    {1.5236883, 3098710.0,
     {0.09331528, 7.882e-05, 0, 0},
     {-19144.85611704, 19140.30268499, 0, 0},
     {{1.85782273, -0.00813131, 0, 0}, {49.85211234, -0.29257343, 0, 0}, {-74.24015281, 0.73698431, 0, 0}},
     {{1.85407167, -0.00815859797, 4.88092364e-08, 1.18262292e-10},
      {49.3186962, -0.29243999, -1.57063898e-06, -4.39507752e-09},
      {-74.4051933, 0.73685156, 1.57040515e-06, 4.38873602e-09}}},
    // 5 Jupiter
    {5.202561, 1047.355,
     {0.04833475, 0.00016418, -4.676e-07, -1.7e-09},
     {239.445919631, 3034.905632016, 0.000026053, -1.65e-06},
     {{1.305288, -0.0022374, 2.942e-05, 1.27e-07},
      {100.287838, 0.1659357, 0.00096672, -1.246e-05},
      {273.829584, 0.0478404, -0.00021857, 8.999e-06}},
     {{1.307028, -0.0022192, 2.952e-05, 1.25e-07},
      {99.865881, 0.1661852, 0.00095857, -1.25e-05},
      {273.553214, 0.047591, -0.00021041, 9.039e-06}}},
    // 6 Saturn
    {9.554747, 3498.5,
     {0.0543717, -0.00050991, 0, 0},
     {-1172.53937778, 1222.49362201, 0, 0},
     {{2.48405578, 0.00193609, 0, 0}, {113.95110242, -0.28867794, 0, 0}, {-20.93325195, -0.13029422, 0, 0}},
     {{2.48722379, 0.00190733395, -4.02676351e-08, 1.217766e-10},
      {113.38427, -0.288412235, -1.87160568e-06, -1.05777796e-10},
      {-21.0649135, -0.130560367, 1.8729077e-06, 1.08870646e-10}}},
    // 7 Uranus
    {19.21814, 22869.0,
     {0.04730141, -4.397e-05, 0, 0},
     {-115.24392334, 428.48202785, 0, 0},
     {{0.77506722, -0.00242939, 0, 0}, {73.97451914, 0.04240589, 0, 0}, {96.57170435, 0.36564692, 0, 0}},
     {{0.773845529, -0.0024245553, 6.11489778e-10, 8.71412191e-13},
      {73.7506923, 0.0439613092, 4.74275361e-06, 1.4993588e-08},
      {96.0971177, 0.36409163, -4.74272254e-06, -1.49934591e-08}}},
    // 8 Neptune
    {30.10957, 19314.0,
     {0.00853943, 5.105e-05, 0, 0},
     {-273.57948294, 218.45945325, 0, 0},
     {{1.76968975, 0.00035372, 0, 0}, {131.78931238, -0.00508664, 0, 0}, {-86.50213547, -0.317328, 0, 0}},
     {{1.77445512, 0.000353323056, -1.94607876e-11, 3.43101314e-13},
      {131.235246, -0.00510175179, 2.43800458e-09, -4.11040303e-13},
      {-86.6465085, -0.317312909, -2.43880593e-09, 3.00389357e-13}}},
    // 9 Pluto (TC from J2000.0)
    {39.48168677, 3000000.0,
     {0.24880766, 6.465e-05, 0, 0},
     {238.92903833, 145.20780515, 0, 0},
     {{17.14175, 0.003075, 0, 0}, {110.30393684, -0.01183482, 0, 0}, {113.76329, -0.0263666, 0, 0}},
     {{17.1445426, 0.00307378066, 0, 0}, {109.624703, -0.0118365953, 0, 0}, {113.743264, -0.0263650736, 0, 0}}},
};

double cubic(const double c[4], double tc) { return ((c[3] * tc + c[2]) * tc + c[1]) * tc + c[0]; }

void planetElements(double t, int ipla, bool j2000, double ele[6], double& xl, double& xmass) {
  const double deg = 4.0 * std::atan(1.0) / 180.0;
  const PlanetRow& p = kPlanets[ipla - 1];
  const double tc = (t - (ipla == 9 ? 51544.5 : 15019.5)) / 36525.0;
  ele[0] = p.a;
  ele[1] = cubic(p.e, tc);
  const auto& set = j2000 ? p.set2000 : p.set1950;
  for (int k = 0; k < 3; ++k) ele[2 + k] = cubic(set[k], tc) * deg;
  xl = std::fmod(cubic(p.L, tc), 360.0) * deg;
  xmass = 1.0 / p.invMass;
  // Mean anomaly (not reduced) and the perihelion time with the planet's mean motion.
  const double m = xl - ele[3] - ele[4];
  ele[5] = t - std::pow(p.a, 1.5) * m / (0.01720209895 * std::sqrt(1.0 + xmass));
}

}  // namespace

void PLAELE(double T, int IPLA, double EQX, double ELE[6], double& XL, double& XMASS) {
  planetElements(T, IPLA, EQX > 1999.0 && EQX < 2001.0, ELE, XL, XMASS);
}

void PLAELE_NBODIX(double T, int IPLA, double EQX, double ELE[6], double& XL, double& XMASS) {
  planetElements(T, IPLA, EQX == 2000.0, ELE, XL, XMASS);
}

}  // namespace tl
