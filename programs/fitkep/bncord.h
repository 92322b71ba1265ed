// FITKEP circular first orbit from two observations (BNCORD).
#pragma once
#include <array>
#include <vector>

namespace tl {

// BNCORD: tabulates B(R) = angle between the two positions on the sphere of radius
// R minus the angle a circular orbit of radius R covers in the light-time corrected
// interval (degrees), refines every sign change, lets the user (AUTO 1: the first)
// choose a root and returns the circular orbit through the first observation:
// epoch TOSC (TT[0] minus the light time), position R0 and velocity V0.
//   GM, C    gravitational parameter and speed of light (GM < 1: AU and days)
//   FIRST    1 first call of a run (table and roots), 0 the root list again
//   MAXPNT   largest number of table points (BARG, BVAL are sized to it)
//   TT       epochs of the two observations; EVEC, RVEC lines of sight and observers
//   NB, BARG, BVAL  the table: BARG(j) = R, BVAL(j) = (B in degrees, R, 0)
//   STATUS   0 orbit returned; 1 no root and no new table wanted, or the input ended
// The roots (at most 10; further sign changes are reported and left out) are kept
// for calls with FIRST = 0.  No root in automatic mode ends the run (return code 2).
void BNCORD(double GM, double C, int FIRST, int MAXPNT, const double TT[2], const double EVEC[2][3],
            const double RVEC[2][3], int AUTO, double& TOSC, double R0[3], double V0[3], int& NB,
            std::vector<double>& BARG, std::vector<std::array<double, 3>>& BVAL, int& STATUS);

// Saved state of BNCORD: the table limits of the run and the root list.
struct BncordState {
  static constexpr int MAXROOT = 10;
  double start = 0.0, end = 0.0, step = 0.0;
  int nroot = 0;
  double rootr[MAXROOT] = {};
  double rho[MAXROOT][2] = {};
  void reset() { *this = BncordState(); }
};
BncordState& bncordState();

}  // namespace tl
