// Earth-shadow crossings inside an interval of the orbit polynomial.
//
// Shadow model: a cylinder of radius SHADOW_RADIUS along the Earth-Sun line, on the side
// away from the Sun (the model of SHDTST).  The shadow function of a satellite position
// R and the Sun S (S[3] its distance) is
//   f = |R| sin(theta) - SHADOW_RADIUS (+ SMA cos(theta) when cos(theta) > 0),
// cos(theta) = R.S/(|R||S|) clamped to [-1, 1]; the satellite is in shadow when f < 0.
#pragma once
#include <vector>

namespace tl {

constexpr double SHADOW_RADIUS = 6367395.1;  // m

// Shadow function of the position R (m) and the Sun S(4) for the semi-major axis SMA (m).
double shadowFunction(const double r[3], const double s[4], double sma);

// The grid of SHDCHG (room for MAXGRID points) and its first-call flag.  Every call
// fills the grid it searches anew, so that nothing of an earlier search reaches a later
// one; the grid stays after the call for a look at the last search (tests).
struct ShdchgState {
  static constexpr int MAXGRID = 500;
  bool first = true;
  std::vector<double> t = std::vector<double>(MAXGRID), f = std::vector<double>(MAXGRID);
  static ShdchgState& instance();
  void reset() { *this = ShdchgState(); }
};

// SHDCHG(TA, TB, DT0, NGRID, H, Q, COEF, NEQ, SMA, ISHAD, ISHNEW, TCROSS): the first
// change of the shadow state between TA and TB.
//   TA      start of the search (MJD, GPS time), also the start of the polynomial
//   TB      end of the search (MJD); TB < TA searches backwards
//   DT0     seconds subtracted from 51.184 s when the Sun is evaluated: the Sun comes
//           from SUNPOS(REFSYS, step 1 h) at t + (51.184 s - DT0)/86400, in the
//           reference system of the arc's positions (LOWDYN passes its GPS-UTC value
//           held in days, which moves the Sun's epoch by less than 1 ms)
//   NGRID   grid points (3..500; LOWDYN 400); outside: message and return code 2
//   H, Q, COEF, NEQ  interval polynomial (POLEVA; time in seconds since TA), the first
//           three equations the position (m)
//   SMA     semi-major axis (m);  ISHAD shadow flag at TA (0 sunlight, 1 shadow)
//   ISHNEW  out: flag after the crossing (ISHAD when there is none)
//   TCROSS  out: epoch of the crossing (MJD), 0 when there is none
// The shadow function is sampled on the grid; the first grid value on the other side of
// zero, or a dip between grid points found by the vertex of the parabola through three
// values, marks the crossing, and the parabola through three grid values around it gives
// the epoch.
void SHDCHG(double ta, double tb, double dt0, int ngrid, double h, int q, const double* coef,
            int neq, double sma, int ishad, int& ishnew, double& tcross);

}  // namespace tl
