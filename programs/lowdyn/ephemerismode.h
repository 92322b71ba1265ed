// The ephemeris mode of LOWDYN (EPHORB "EPHEMERIS"): one arc of a test satellite
// integrated from its elements and tabulated.
#pragma once
#include "rdldyx.h"

namespace tl {

// The right ascension (rad) of the node whose geographic longitude is LON (rad) at the
// epoch T (MJD, GPS time): the longitude's unit vector rotated back by the Earth's
// rotation (pole and time differences from the arc's table with EOP_PA 1, else none),
// nutation and precession.
double nodeFromLongitude(int eoppa, double t, double lon);

// Mode 1: the elements of O (node as a longitude with LONG_NODE 2) integrated over
// INT_LENGTH days from the epoch; ELEFIL (MEASEL) and TABPOS (EPHOUT) at the tabulation
// epochs of TAB_INT minutes, and the SP3-c file of EPHFILE at every SAMP_TAB-th of
// them.  Ends the run through EXITRC.
[[noreturn]] void ephemerisMode(LowdynOptions& o);

}  // namespace tl
