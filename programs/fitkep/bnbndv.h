// FITKEP boundary-value first orbit (BNBNDV).
#pragma once
#include <array>
#include <string>
#include <vector>

#include "bngobs.h"

namespace tl {

// BNBNDV: first orbit from the boundary observations IOBS (1-based).  Steps the
// topocentric distance of the first over a table, solves at every point for the
// second distance (one free value), lists the RMS against the first distance,
// offers parabolic orbits where the table's eccentricity crosses 1
// (PARABOLIC_SOLUTION 1), takes the minima of the RMS curve as roots, lets the
// user choose one (AUTO 1: root 1) and refines it with all six boundary values.
//   TITLE, SIGCAP (arcseconds), ISYS, observations OBS, TREF = T(IOBS(1)), T0 its MJD
//   GM, C     gravitational parameter and speed of light in the orbit's units
//   MAXPNT    capacity of the table (BARG, BVAL are sized to it)
//   ANALYTICAL_NUMERICAL  2 the numerical solver, otherwise the analytical one
//   TOSC, R0, V0  out: state at TREF (TOSC = 0)
//   RMS       out: RMS of the last solver call (radians)
//   NB, BARG, BVAL  out: the table (BVAL = RMS in arcseconds, p, e)
//   IRC       out: 2 when no orbit results, otherwise unchanged
// A table distance whose trial orbit cannot be formed (boundary points 60 degrees or
// more apart in the orbit plane, a Kepler equation without a solution) is listed as
// "NO SOLUTION" and left out of the table (NB counts the points with a solution);
// the scan goes on, and roots come from three successive distances with solutions.
// The range starts from the defaults, or from the range the user entered last.
// The end of the console input ends the run (read-failure report, return code 2).
void BNBNDV(const std::string& TITLE, double SIGCAP, int ISYS, FitkepObservations& OBS, const int IOBS[2],
            double TREF, double T0, double GM, double C, int MAXPNT, int AUTO, int ANALYTICAL_NUMERICAL,
            int PARABOLIC_SOLUTION, double& TOSC, double R0[3], double V0[3], double& RMS, int& NB,
            std::vector<double>& BARG, std::vector<std::array<double, 3>>& BVAL, int& IRC);

// Saved state of BNBNDV: the last yes/no answer, the last selected root and the last
// range the user entered (start, end, step in the orbit's units; offered again by the
// next call, e.g. after an improvement that was not accepted).
struct BnbndvState {
  char answer = ' ';
  int root = 1;
  bool userRange = false;
  double RMIN = 0.0, RMAX = 0.0, H = 0.0;
  void reset() { *this = BnbndvState(); }
};
BnbndvState& bnbndvState();

}  // namespace tl
