// How an arc of LOWDYN starts: the state of its first iteration from its first two
// positions (the boundary-value collocation or the force-model orbit through them,
// carried back to the arc's start) or from the a-priori elements of the angle mode
// (approached to the observations where they lie far off), the first step of a low
// satellite, and the orbits that check the positions starting an arc.
#pragma once
#include <array>
#include <vector>

#include "estimationpass.h"
#include "observation.h"
#include "obsrea.h"
#include "rdldyx.h"

#include "arcorbit.h"
#include "deqldy.h"
#include "stchdl.h"

namespace tl {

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

// The start's integration for the force options F (their INTEGRATION_ORDER, ITER_STEP
// and MAXVEL), the first step H (s), satellite SVN, arc IARC and the Sun SUN.
StartIntegration startIntegration(const ForceOptions& f, double h, int svn, int iarc, SunSource sun);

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

// The first step of an arc of positions: INITIAL_STEP, at most 120 s for a low
// satellite (SATTYP 2) whose INITIAL_STEP exceeds 240 s.
constexpr double LEO_MAX_STEP = 240.0, LEO_FIRST_STEP = 120.0;  // s
double firstStep(const ForceOptions& f);

// The second position of the start of an arc: among the positions (type 1) after the
// first position I1 up to LAST (1-based indices of SO), the one whose offset from I1
// is nearest to H (the scan stops at the first position whose distance to H does not
// decrease); 0 when there is none.
int secondBoundary(const SatObservations& so, int i1, int last, double h);

// Position and velocity of the elements ELE at time 0 of the arc into the state Y0
// (2*21 values), beside them their partials with respect to the six orbit parameters:
// the elements (a, e, i, node, perigee, argument of latitude at time 0), or with
// CARTESIAN the position and velocity themselves (unit partials).
void startState(double gm, const double ele[6], double* y0, bool cartesian = false);

// The elements ELE (time of perigee counted from the arc start) of the orbit that,
// integrated with the force model from the arc start START (MJD), passes through the
// state YS (position, velocity) TB seconds later: the first iteration's orbit when
// the arc begins before its first observation (an arc aligned to the standard-orbit
// grid).  The state is carried back in steps of at most 15 minutes: for each step
// the two-body orbit through the target state is the first guess of the step's start,
// the force model's departure from it over the step is taken off the target and the
// start found anew; the departure changes little with the start, so each pass gains
// orders of magnitude, and the passes end when the start moves by less than a
// millimetre (at most ten).  The step's start is the next step's target.  Should a
// step not give a finite state, the two-body orbit through YS is kept.  FM
// integrates three equations (no partials).
void elementsAtArcStart(ForceModel& fm, int q, double gm, double start, double tb, const double ys[6], double h,
                        int ishad, int svn, int iarc, double ele[6]);

// How far the elements E1 move the orbit of the elements E0 (both with the time of
// perigee from the arc's start): the largest distance (m) of their two-body positions
// at the start, the middle and the end of an arc of DAYS.
double orbitShift(const double e0[6], const double e1[6], double days);

// The state an arc's iterations start from: the elements ELE (time of perigee from the
// arc start), the state Y0 with the element partials (NEQ 21, 2*21 values) and the
// shadow flag ISHAD at the arc start (1: in the Earth's shadow).
struct ArcStart {
  double ele[6] = {0, 0, 0, 0, 0, 0};
  std::vector<double> y0 = std::vector<double>(42, 0.0);
  int ishad = 0;
};

// The start of the arc EA of positions (mode 2) at START (MJD), the Sun SUN there: the
// trace line "LEOGPS,HCUR=", the first step H of a low satellite limited (firstStep,
// with its message; INITIAL_STEP keeps the limit for the run), the second position
// nearest to H after the first (none: message, EXITRC(2)), the state at the first
// position from the boundary-value collocation through the two (where safe) or the
// force-model orbit through them, carried back to the arc's start (elementsAtArcStart).
ArcStart positionArcStart(ForceOptions& f, ForceModel& fm, const EstimationArc& ea, double start, const double sun[4],
                          double& h);

// The start of the arc EA of angles (mode 3) at START (MJD), the Sun SUN there: the
// a-priori elements of ANGLES at their epoch taken to the arc start; with dynamical
// parameters, the a-priori orbit approached to the observations (approachApriori).
// REACH (days) is the integration's length, DAYS the arc's, IPOTCO the run's stacking
// control (left as it is).
ArcStart angleArcStart(LowdynOptions& o, ForceModel& fm, const EstimationArc& ea, const AngleData& angles,
                       double start, double reach, double days, const double sun[4], int ipotco,
                       std::vector<double>& pulval, std::vector<double>& pularg);

}  // namespace tl
