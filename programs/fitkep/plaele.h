// Heliocentric mean elements of the nine major planets from built-in tables.
#pragma once

namespace tl {

// PLAELE: mean Keplerian elements, mean longitude and mass of a major planet.
//   T      epoch (MJD)
//   IPLA   planet 1 Mercury .. 9 Pluto (3: the Earth-Moon barycentre); not checked
//   EQX    equinox as a year: 1999 < EQX < 2001 gives the elements referred to the
//          ecliptic and equinox of J2000.0, any other value those of B1950.0
//          (NBODIX asks for J2000.0 with EQX = 2000.0, see PLAELE_NBODIX)
//   ELE    out: a (AU), e, i, node, argument of perihelion (radians), time of
//          perihelion (MJD) belonging to the mean anomaly at T
//   XL     out: mean longitude (radians), in [0, 2 pi) for positive values
//   XMASS  out: planet mass in solar masses
// The time of perihelion is taken with the planet's own mean motion
// k sqrt(1 + m) / a^1.5 (k the Gaussian constant), the one with which callers turn
// the elements into a position (GM (1 + m)); the position is then continuous in T
// also where the reduced mean longitude wraps.
// Tables: cubics in Julian centuries from MJD 15019.5 (planets 1-8) or 51544.5
// (Pluto); see plaele.cpp for their sources.
void PLAELE(double T, int IPLA, double EQX, double ELE[6], double& XL, double& XMASS);

// NBODIX's variant: the J2000.0 elements only when EQX is exactly 2000.0.
void PLAELE_NBODIX(double T, int IPLA, double EQX, double ELE[6], double& XL, double& XMASS);

}  // namespace tl
