// FITKEP element conversions: osculating Keplerian elements of an ellipse, a
// parabola or a hyperbola <-> position and velocity in the equator system.
//
// Elements: A semi-major axis (ellipse), p/(e^2 - 1) (hyperbola) or the
// semi-latus rectum p (parabola, E = 1 exactly); E eccentricity; XI, XNODE,
// PER inclination, node and argument of perihelion (radians); TPER time of
// perihelion passage in the time unit and origin of the epochs passed.  GM
// fixes the units (AU^3/day^2 or m^3/s^2).
//
// ISYS chooses the plane of the elements: 2 ecliptic J2000.0, 1 ecliptic
// B1950.0, any other value the equator of the vectors (no rotation).
#pragma once

namespace tl {

// Obliquity of the element frame: cos and sin of epsilon for ISYS (1, 0 for the equator).
void fitkepObliquity(int isys, double& ce, double& se);

// Rotation ecliptic -> equator (sign +1) or equator -> ecliptic (sign -1) about x.
void fitkepRotate(double ce, double se, int sign, const double in[3], double out[3]);

// KEPRV: position R and velocity V at the epoch T from the elements.
void KEPRV(double GM, int ISYS, double A, double E, double XI, double XNODE, double PER, double TPER,
           double T, double R[3], double V[3]);

// RVKEP: elements of the state (R, V) at the epoch TOSC.  An eccentricity within
// 1e-10 of 1 becomes exactly 1 (parabola).  XNODE and PER are not reduced to
// 0 .. 2 pi.
void RVKEP(double GM, int ISYS, const double R[3], const double V[3], double TOSC, double& A, double& E,
           double& XI, double& XNODE, double& PER, double& TPER);

// fitkepAngle0To2Pi: the angle X (radians) reduced to [0, 2 pi), as node and
// perihelion are listed and written (seven decimals of degrees): a value that would be
// written as 360.0000000 is 0.
double fitkepAngle0To2Pi(double x);

}  // namespace tl
