// Element and ephemeris outputs of LOWDYN's ephemeris mode: the Keplerian state
// (ELEPOS), the element file ELEFIL (MEASEL), the position table TABPOS (EPHOUT),
// and the rotation of an inertial position into the Earth-fixed frame that EPHOUT
// and the precise-orbit output share.
//
// Units: metres, seconds, radians; epochs MJD in GPS time.
#pragma once

namespace tl {

// Saved state of ELEPOS: the last (a, e) with b and n, the last plane (i, node,
// perigee) with its unit vectors P and Q.
struct ElePosState {
  double a = -1, e = -1, b = 0, n = 0, gm = -1;
  double incl = -1, node = -1, per = -1;
  double p[3] = {0, 0, 0}, q[3] = {0, 0, 0};
  void reset() { *this = ElePosState(); }
};
ElePosState& elePosState();

// ELEPOS(GM, A, E, INCL, NODE, PER, TPER, T, X, V): Keplerian position X (m) and
// velocity V (m/s) at time T (s, the origin of TPER, the time of perigee passing).
// Kepler's equation: Newton from E = M, at most 6 steps, stop below 1e-12.
void ELEPOS(double gm, double a, double e, double incl, double node, double per, double tper, double t,
            double x[3], double v[3]);

// Earth-fixed position RF of the inertial position R (the run's reference system)
// at the epoch TMJD (GPS time).  EOPPA 1: pole, UT1-UTC, GPS-UTC from the pole file
// (POLVAL) and nutation (NUTAMT); otherwise no nutation and zero Earth-orientation
// values.  Precession PRECMT (and NUTAMT) at TT = TMJD + 51.184 s; sidereal
// angle GMSTRA(TMJD + (UT1-UTC) - (GPS-UTC)) + N(2,1); ERTPOL.
void earthFixedPosition(int eoppa, double tmjd, const double r[3], double rf[3]);

// Saved state of EPHOUT: header flag, first epoch, previous argument of latitude.
struct EphOutState {
  bool first = true;
  double t0 = 0;
  bool haveU = false;
  double uPrev = 0;
  void reset() { *this = EphOutState(); }
};
EphOutState& ephOutState();

// EPHOUT(LU, EOPPA, GM, TSEC, TMJD, STATE, ELE0): one row of TABPOS on unit LU:
// TMJD minus the first epoch of the run (days), Earth-fixed X, Y, Z (m), the
// difference to the Keplerian orbit of ELE0 (sixth element the time of perigee
// passing, s, same origin as TSEC) and the perturbing acceleration (total
// acceleration STATE[6..8] + GM r/r^3), both along position, velocity and their
// cross product (m, m/s^2), and the continuous argument of latitude (degrees).
// The first call writes the table header.
void EPHOUT(int lu, int eoppa, double gm, double tsec, double tmjd, const double state[9], const double ele0[6]);

// Saved state of MEASEL: header flag, the averaging window and its sums.
struct MeaselState {
  bool first = true;
  bool openWindow = true;
  double start = 0, end = 0, last = 0;
  int count = 0;
  double tsum = 0, esum[6] = {0, 0, 0, 0, 0, 0};
  double aref = 0;
  bool arefWritten = false;
  void reset() { *this = MeaselState(); }
};
MeaselState& measelState();

// MEASEL(LU, NREV, GM, TMJD, TREF, TTAB, ELE): mean (NREV revolutions per mean)
// or, for NREV 0, osculating elements to the element file on LU; TTAB the
// tabulation interval (s), TREF not read.  NREV < 0 does nothing.  A window
// without elements writes " SR MEASEL: NUMBER OF OSC ELE=0" and ends the run
// (return code 2).  Angles of ELE in radians, written in degrees.
void MEASEL(int lu, int nrev, double gm, double tmjd, double tref, double ttab, const double ele[6]);

}  // namespace tl
