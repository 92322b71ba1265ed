// Two-body orbit between two positions (Lambert's problem).
#pragma once

namespace tl {

// LAMBRT: the two-body orbit that leaves the position R1 and reaches the position R2
// DT later, the short way (the angle swept from R1 to R2 below 180 degrees, the
// motion along R1 x R2) and within one revolution.  Universal variables; the time of
// flight is monotonic in the variable, which is found by bisection.
//   GM   gravitational parameter (m**3/s**2)
//   R1, R2  positions (m);  DT time of flight (s, > 0)
//   V1, V2  out: velocities at R1 and R2 (m/s)
// Returns false, V1 and V2 untouched, when the positions are collinear with the
// centre (the plane undefined), DT is not positive, or no orbit of the short way
// takes DT (a value or a result not finite).
bool LAMBRT(double GM, const double R1[3], const double R2[3], double DT, double V1[3], double V2[3]);

}  // namespace tl
