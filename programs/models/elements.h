// Osculating elements, state vectors and related orbit geometry (two-body problem).
//
// Element order and units, everywhere: A semi-major axis, E eccentricity
// (0 <= E < 1), INCL inclination, NODE right ascension of the ascending node,
// PER argument of perigee (radians), TPER time of perigee passage.  Lengths,
// times and GM in one consistent system (the programs: metres, seconds, GM of
// CONSTS; FITKEP and NBODIX their own units).  Angles are in the ranges atan2
// gives unless stated; PER = u - v may lie outside (-pi, pi].
//
// Kepler's equation is solved by one bounded Newton iteration (keplerEccentric):
// the mean anomaly is reduced to (-pi, pi] first, the start value is M (E <= 0.8)
// or M + 0.85*E*sign(sin M) (higher eccentricities, where Newton from M may leave
// the root), and the iteration stops when a step is below 1e-12 or after
// KEPLER_MAX_STEPS steps.  This always returns and converges to rounding for
// E up to 0.999999.
#pragma once

namespace tl {

constexpr int KEPLER_MAX_STEPS = 50;

// Eccentric anomaly of the mean anomaly M (radians) for eccentricity E, in (-pi, pi]
// plus the whole turns of M (so that E_a - E sin E_a = M).
double keplerEccentric(double M, double E);

// XYZELE: elements of the state (X, V) at time T about a centre of parameter GM;
// TPER in the time scale of T.  A state with E >= 1 writes
// " ** SR XYZELE: ORBIT NO ELLIPSE, PROC STOPPED" on LUERR and ends the run.
// An equatorial orbit (INCL 0 or pi) gets NODE = 0.
void XYZELE(double GM, double T, const double X[3], const double V[3], double& A, double& E,
            double& INCL, double& NODE, double& PER, double& TPER);

// ELEXYZ: position X and velocity V at time T from the elements.
void ELEXYZ(double GM, double A, double E, double INCL, double NODE, double PER, double TPER,
            double T, double X[3], double V[3]);

// KEPEQU: with n = sqrt(CONSTS.GM/A^3) (GM of the constants module).
//  IFLAG 1: U := argument of latitude at T (v + PER, brought into [0, 2pi] for
//           |PER| < 4pi); TPER is input.
//  other:   TPER := time of perigee passage from the argument of latitude U at T.
void KEPEQU(int IFLAG, double A, double E, double PER, double T, double& TPER, double& U);

// ARGLAT: argument of latitude, in (-pi, pi], of the position X[0..2] in the
// orbital plane of X[0..2] x X[3..5] (position and velocity contiguous).
void ARGLAT(const double X[6], double& U);

// ORBANG: BETA latitude of the direction VEC above the osculating orbital plane of
// XSAT (position, velocity; elements through XYZELE with CONSTS.GM, so E >= 1
// ends the run) and ALPHA its longitude in that plane counted from the ascending
// node.  T is the time handed to XYZELE (callers pass 0).
void ORBANG(double T, const double VEC[3], const double XSAT[6], double& BETA, double& ALPHA);

// RVPDER: partial derivatives of the two-body position (DRDE) and velocity (DVDE)
// at T with respect to the parameters A, E, INCL, NODE, PER, u0 (column k = 0..5,
// DRDE[i][k] = d x_i / d p_k), u0 being the argument of latitude at the
// osculation epoch T0; TPER is the time of perigee passage belonging to u0.
// Time-independent quantities are cached per satellite ISAT (at most
// RvpderCache::CAPACITY) under a cache key: IARC 0 empties the cache and unsets the
// key; while the key is an arc number (initially -1) a non-zero IARC other than
// the key empties the cache and becomes the key; while it is unset, non-zero
// IARCs leave the cache alone.  Callers empty the cache (new arc or IARC 0)
// whenever the elements of a cached satellite change.
// The first call checks (DIMCHK mode 1, "RVPDER", "MAXSAT") that the capacity is
// not smaller than the program's MAXSAT (RvpderCache::programMaxSat, 48 unless
// the program sets it); a further distinct satellite beyond the capacity ends the
// run with the dimension message of DIMTST (dimension MAXSAT).
// Used by LOWDYN as RVPDER(ICALL, 1, GM, TSEC, 0, ELE..., ...) and by NBODIX as
// RVPDER(1, 1, K2, 0, 0, ELEV..., ...).
void RVPDER(int IARC, int ISAT, double GM, double T, double T0, double A, double E, double INCL,
            double NODE, double PER, double TPER, double DRDE[3][6], double DVDE[3][6]);

// Saved state of RVPDER: one object for the run (reset() for tests).
struct RvpderEntry {
  int isat = 0;
  double P[3]{}, Q[3]{};                // perigee and semi-latus directions
  double dPdI[3]{}, dQdI[3]{}, dPdN[3]{}, dQdN[3]{};  // their derivatives (d/dPER: Q and -P)
  double dTdA = 0, dTdE = 0, dTdU0 = 0;       // d TPER / d(A, E, u0); d/dPER = -dTdU0
};
struct RvpderCache {
  static constexpr int CAPACITY = 48;
  int programMaxSat = 48;  // the program's MAXSAT, checked on the first call
  bool checked = false;
  bool keyIsArc = true;
  int key = -1;
  int count = 0;
  RvpderEntry entries[CAPACITY];
  void reset() { *this = RvpderCache(); }
};
RvpderCache& rvpderCache();

// SHDTST: ISHAD 1 when XSAT (m) lies within 6367395.1 m of the Earth-Sun line on
// the night side (XSAT . XSUN < 0), else 0; XSUN[0..2] the Sun's position, XSUN[3]
// its distance (m).  The cosine is clamped to [-1, 1], so a satellite exactly
// behind the Earth is in shadow.
void SHDTST(const double XSAT[3], const double XSUN[4], int& ISHAD);

}  // namespace tl
