// Analytical Sun and Moon series, FK4 to FK5, and the geocentric Sun and Moon
// positions with their three-epoch interpolation tables.
//
// Epochs are MJD in ephemeris (terrestrial) time; angles radians at the
// interfaces.  Reference-system flag: 1 = mean equator and equinox of B1950.0
// (FK4), any other value = J2000.0 (FK5).
#pragma once
#include <vector>

namespace tl {

// SUNB50: Newcomb's Sun.  POS geocentric position (AU) in the mean equator and
// equinox of B1950.0, DIST distance (AU), LON/LAT geometric ecliptic longitude
// and latitude of the mean equinox of date.
void SUNB50(double t, double pos[3], double& dist, double& lon, double& lat);

// SUNJ20: the same with the position referred to J2000.0 (FK5).
void SUNJ20(double t, double pos[3], double& dist, double& lon, double& lat);

// MONB50: truncated lunar theory.  Apparent longitude, latitude, horizontal
// parallax; apparent right ascension in [0, 2pi) and declination of the true
// equator and equinox of date.
void MONB50(double t, double& lon, double& lat, double& par, double& ra, double& dec);

// MONJ20: geocentric Moon in metres referred to J2000.0 (FK5), its distance (m),
// and longitude, latitude (mean ecliptic and equinox of date) and parallax.
void MONJ20(double t, double pos[3], double& dist, double& lon, double& lat, double& par);

// MONPRT: the Moon's periodic longitude and latitude sums (radians) from the
// arguments M, M', F, D, A, B (radians), E, E^2 and the degree factor pi/180.
void MONPRT(double m, double mp, double f, double d, double a, double b, double e, double e2,
            double degfac, double& suml, double& sumb);

// FK4TO5: FK4 (B1950.0) to FK5 (J2000.0) of a unit direction R0 with its rate
// (radians per century), parallax (arcsec) and radial velocity (km/s), by the
// 6x6 matrix of the Explanatory Supplement (E-terms removed first).
void FK4TO5(const double r0[3], const double rate0[3], double par0, double rv0, double r1[3],
            double rate1[3], double& par1, double& rv1);

// One row of Newcomb's perturbation tables of the Sun, in the published column
// order of its group: GROUP 0 Mercury (longitude amplitude, radius amplitude,
// radius phase, longitude phase, k, j), 1 to 4 Venus, Mars, Jupiter, Saturn
// (longitude amplitude, radius amplitude, j, k, radius phase, longitude phase),
// 5 to 8 their latitude groups (j, amplitude, k, phase); amplitudes in 0.001"
// and 1e-9 of log10 R, phases in degrees; ROW counted from 1.  Empty for a row
// or group that does not exist.  Exposed for tests.
std::vector<double> newcombSunTerm(int group, int row);

// Number of cosine terms of the Moon's horizontal parallax after its constant.
int moonParallaxTerms();

// SUNPOS / MOONPOS: geocentric Sun / Moon (x, y, z, distance; metres) at T in
// system ISYS, interpolated quadratically in a table of three epochs STEP hours
// apart, at most 1 h for the Sun and 0.5 h for the Moon (within 4 m of the model), on
// a grid from MJD 0 (the first interval holding T), so that a value depends on T and
// STEP alone.  J2000.0 values come from the JPL ephemeris when keyword JPLEPH names
// one (evaluated at T itself where the three epochs would pass an end of the file),
// else from the analytical series; B1950.0 values always from the series.
void SUNPOS(int isys, double step, double t, double x[4]);
void MOONPOS(int isys, double step, double t, double x[4]);

// The last epoch (MJD, terrestrial time) at which SUNPOS and MOONPOS of system ISYS
// have values: the last date of the JPL ephemeris when J2000.0 values come from it,
// else HUGE_VAL (the analytical series hold for every year).
double sunMoonLastEpoch(int isys);

// QITPOL: quadratic interpolation in a table of N >= 3 equally spaced monotonic
// epochs T[N] with NDIM values per epoch (F[k*NDIM + j]); FX[NDIM] at TX.
void QITPOL(int n, int ndim, const double* t, const double* f, double tx, double* fx);

// Saved tables of SUNPOS and MOONPOS.  Each routine keeps one table per reference
// system (index 0 B1950.0, 1 J2000.0), so that a caller of one system never gets
// vectors filled for the other.  A table holds three epochs of the grid of the
// caller's step from MJD 0, the first interval holding the epoch asked: it is filled
// anew when the epoch leaves it or another step is asked for.  fills counts model evaluations (tests, benchmark).
struct SunMoonState {
  struct Table {
    double t[3] = {0.0, 0.0, -1.0};
    double v[3][4] = {};
  };
  struct Body {
    bool first = true;
    bool ephemeris = false;
    Table table[2];
    long fills = 0;
  } sun, moon;
  void reset() { *this = SunMoonState(); }
};
SunMoonState& sunMoonState();

}  // namespace tl
