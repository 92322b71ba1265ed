// FITKEP two-body state with partial derivatives, and element sets.
//
// Standard elements (set 1): semi-latus rectum p (AU or m), eccentricity e,
// inclination i, node, argument of perihelion (radians), time of perihelion T
// (days or seconds, same origin as the epoch).  ISYS: 2 ecliptic J2000.0,
// 1 ecliptic B1950.0, other values the equator (see kepconv.h).
#pragma once

namespace tl {

// RVPARP: position X, velocity V at the epoch DT and their partial derivatives
// DX[j][k] = d x_k / d E_j, DV[j][k] = d v_k / d E_j for E = (p, e, i, node, per, T)
// (the three components of one element contiguous).  Ellipse (e < 1), parabola
// (e == 1 exactly) and hyperbola (e > 1).
// A hyperbola is refused only when its Kepler equation e sinh F - F = M cannot be
// solved in double precision: M not finite, or a root beyond |F| = 30 (there the true
// anomaly rounds to the asymptote and the distance is lost; sinh and cosh run on
// towards the double range), or no convergence from either start value.  Refused, with IRC null: the Kepler-equation
// message on LUERR and the end of the run (return code 2); with IRC given: *IRC := 1,
// nothing written, X, V, DX, DV zero.  *IRC := 0 otherwise.
void RVPARP(double GM, double DT, int ISYS, double P, double E, double XI, double XNODE, double PER,
            double TPER, double X[3], double V[3], double DX[6][3], double DV[6][3], int* IRC = nullptr);

// The largest |M| of a hyperbola with eccentricity E that RVPARP solves: the root
// of e sinh F - F = M stays within |F| <= 30.
double rvparpHyperbolaLimit(double E);

struct RvparpState {
  double anomaly = 0.0;
  double trueAnomaly = 0.0;
  void reset() { *this = RvparpState(); }
};
RvparpState& rvparpState();

// ODETRF: ISEL 1 standard elements EIN -> element set IELE (1..6) in EOUT;
// ISEL 2 set IELE -> standard elements.  Sets: 1 (x1,e,i,node,per,x6),
// 2 (.., node+per+x6), 3 (x1,e,i,node,lp,lp+x6), 4 (x1,h,k,i,node,lp+x6),
// 5 (x1,e,lp,P,Q,lp+x6), 6 (x1,h,k,P,Q,lp+x6) with lp = node + per,
// h = e sin lp, k = e cos lp, P = sin i sin node, Q = sin i cos node.  IRC 0; a
// set outside 1..6 (IRC 2) or a direction other than 1, 2 (IRC 1) writes a
// message and leaves EOUT unchanged.
void ODETRF(int ISEL, int IELE, const double EIN[6], double EOUT[6], int& IRC);

// ODDTRF: partial derivatives DIN (of a 3-vector, columns by standard element of
// ELE) turned into derivatives DOUT with respect to the elements of set IELE.
// IRC 0, 2 when a reciprocal 1/e, 1/sin i or 1/cos i had to be bounded (1e20),
// 1 for a set outside 1..6 (message, DOUT unchanged).
void ODDTRF(int IELE, const double ELE[6], const double DIN[6][3], double DOUT[6][3], int& IRC);

}  // namespace tl
