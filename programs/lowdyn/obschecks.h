// The checks of LOWDYN's observations before any orbit is fitted: positions that no
// Earth orbit can meet, and positions that start an arc off their neighbours.  Each
// names the observation by its own file, line, satellite and epoch.
#pragma once
#include <cstddef>
#include <vector>

#include "deqldy.h"
#include "observation.h"
#include "rdldyx.h"
#include "where.h"

namespace tl {

// Where the position OB stands: the keyword and file of FILES, its line and the epoch as
// the file gives it (its time system), then in the GPS time of the orbit.
FilePlace positionWhere(const ObservationFiles& files, const Observation& ob);

// Positions that no Earth orbit can meet, found before any orbit is fitted.  Between
// two epochs the acceleration of a satellite above the Earth's surface is at most
// GM/AE**2 (the attraction at the surface; the perturbations are a thousandth of
// it), so a position at t lies within GM/AE**2/2*|(t - ta)*(t - tb)| of the straight
// line through the positions at ta and tb (the error bound of linear interpolation
// and extrapolation), plus a metre for the noise of the positions (the bound alone
// vanishes for epochs a fraction of a second apart).  A position is tested against
// its two predecessors, its two neighbours and its two successors, where it has them,
// and the first and the last position also against the two positions beyond those:
// one that misses every line it is tested against is a gross error (a neighbour of
// it misses only the lines through it, so that a first position is not blamed for a
// gross second one).  Such a position would carry the first
// adjustment away from any orbit and end the run in the integrator far from its cause.
// With SCREEN_OBS 1 it is rejected with a warning; otherwise the run ends naming the
// keyword, the file, the satellite and the epoch.  Position differences of a PPD file
// are not tested.
void checkReach(const LowdynOptions& o, const ObservationFiles& files, std::vector<SatObservations>& sats);

// A position that starts an arc checked against its neighbours: the first two
// positions of every arc and the second position of its start (the one nearest to the
// first step) are compared with the force-model orbits through two neighbouring
// positions of a window of five (checkPositionWindow).  The positions of a window
// agree with each other to within the noise of the data and the force model's error
// over the window, whatever the spacing; a position of the start is bad when even the
// orbit that meets it best misses it by more than TOLERANCE times the median of the
// window's smallest misses, or by more than a metre when the window agrees better than
// 5 cm (the data's level of a precise orbit: the example day agrees to millimetres).
// Such a position would end the start, or carry the first iterations far from the
// orbit.  With SCREEN_OBS 1 it is left out with a warning and the arc starts from the
// next positions (checked in turn); otherwise the run ends naming the keyword, the
// file, the satellite and the epoch.  FM is the run's model: a copy of its options
// integrates the orbits (the run's own state is untouched).
void checkStartPositions(const LowdynOptions& o, const ObservationFiles& files, std::vector<SatObservations>& sats,
                         ForceModel& fm);

}  // namespace tl
