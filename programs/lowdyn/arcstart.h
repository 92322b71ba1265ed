// The first orbit of an arc of positions: the force-model orbit through two observed
// positions, and the check of the positions that start an arc against their neighbours.
#pragma once
#include <array>
#include <vector>

#include "arcorbit.h"
#include "arctables.h"
#include "deqldy.h"
#include "precnut.h"
#include "shadow.h"
#include "stchdl.h"
#include "sunmoon.h"

namespace tl {

// The interpolation caches of the models (the Sun and Moon tables of SUNPOS and
// MOONPOS, the precession and nutation intervals, the shadow search's grid, the
// Sun/Moon/orientation table of the arc) as they are when the guard is made, brought
// back when it ends.  The caches choose their interpolation points from the epochs
// asked before, so that orbits integrated to check or start an arc would otherwise
// change the run's later orbits in their last digits: with the guard, a run whose
// start needs no other way gives the results it gave before.
class ModelCacheGuard {
 public:
  ModelCacheGuard()
      : sunMoon_(sunMoonState()), precnut_(precnutState()), shdchg_(ShdchgState::instance()), table_(arcTableState()) {}
  ~ModelCacheGuard() {
    sunMoonState() = sunMoon_;
    precnutState() = precnut_;
    ShdchgState::instance() = shdchg_;
    arcTableState() = table_;
  }
  ModelCacheGuard(const ModelCacheGuard&) = delete;
  ModelCacheGuard& operator=(const ModelCacheGuard&) = delete;

 private:
  SunMoonState sunMoon_;
  PrecnutState precnut_;
  ShdchgState shdchg_;
  ArcTableState table_;
};

// How the orbits of the start are integrated: degree Q, ITER_STEP, the velocity
// tolerance MAXVEL (m/s; kept within the limits of the iterations, without their
// messages), the first step H (s), the satellite and arc of the console lines, and
// the Sun (for the shadow flag where an integration starts).
struct StartIntegration {
  int q = 12, iterStep = 3;
  double maxvel = 1e-8, h = 120.0;
  int svn = 1, iarc = 1;
  SunSource sun;
};

// The orbit of the force model FM that passes through the position PA at TA and the
// position PB at TB (s since START, MJD; TA < TB), integrated (three equations, every
// interval kept, times from T0) from T0 <= TA to T1 >= TB; Y0 out: its position and
// velocity at T0.  The two-body orbit through the two positions (LAMBRT, the short
// way) is the first guess; the force model's departure from it at TA and TB is taken
// off the positions it aims at and the two-body orbit found anew, until the
// integrated orbit meets both positions within a millimetre (the departure changes
// little with the orbit, so each pass gains orders of magnitude; at most ten
// passes).  FM's arc start is START again on return.  Returns false when there is no
// such orbit: no two-body orbit of the short way, one that is not elliptic or whose
// perigee lies below the Earth's radius (AE), or passes that do not meet the
// positions within 0.1 m.
bool orbitThroughPositions(ForceModel& fm, const StartIntegration& si, double start, double t0, double t1, double ta,
                           const double pa[3], double tb, const double pb[3], ArcOrbit& orbit, double y0[6]);

// Whether the boundary-value collocation (COLLOR) may start an arc from the position
// R1 and a second position H seconds later.  COLLOR starts from the straight line
// between the positions and the acceleration at the first one; its first pass
// evaluates the forces along that parabola, whose far end falls GM/|R1|**2 * H**2/2
// below the second position.  The start is tried when that fall stays within half
// the height above the Earth's radius AE and the interval within half a radian of
// the orbit (the passes contract by about (n*H)**2/4, n the mean motion); beyond,
// the parabola reaches into the atmosphere's lowest layers or the Earth, where the
// forces are no longer those of the orbit, and the passes need not converge.
bool collocationStartSafe(double gm, double ae, const double r1[3], double h);

// The positions X at the times T (s since START, ascending; at least 4 of them)
// checked against each other: the force-model orbit through every two neighbours
// (k, k+1) is integrated over the whole window, and every position j gets the
// smallest miss of the orbits not through it, each divided by the gain of the
// pair's noise at j (the sum of the magnitudes of the linear interpolation weights;
// 1 between the pair, 3 one spacing beyond it).  MISS(j) out: that smallest
// normalised miss (m; a huge value when no orbit tests j), DISTANCE(j) out: that
// orbit's distance from the position (m).  Returns the number of orbits found (pairs
// through a gross position may have none).
int checkPositionWindow(ForceModel& fm, const StartIntegration& si, double start, const std::vector<double>& t,
                        const std::vector<std::array<double, 3>>& x, std::vector<double>& miss,
                        std::vector<double>& distance);

}  // namespace tl
