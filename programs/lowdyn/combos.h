// Combinations of LOWDYN options that no single option's range can catch: each
// would otherwise end the run late, after result files were emptied, with a
// message about an internal table.  They are checked as soon as the options are
// known, before any result file is opened, and the refusal names the keywords and
// the value that fits.  The limits the observations set are in arclimits.h.
#pragma once
#include "rdldyx.h"

namespace tl {

// Options that do not fit together, checked right after RDLDYX: in the ephemeris
// mode the mean elements of NUMBER_REV revolutions against TAB_INT (a mean must hold
// a tabulation epoch), INT_LENGTH against the Sun/Moon table of EOP_PA CORRECT; in
// every mode AIRDRAG against UPPER_N (drag needs the field's rotation) and NGR_ACC
// against MISCFIL (the accelerometer file of its second column); in the orbit
// determination ESTDRAG against AIRDRAG, OFF_ACC and SCL_ACC against NGR_ACC (a
// calibration of data that are used), STOCH_MAN against MISCFIL (the manoeuvre file
// of its third column), and the orbit files of CREATE_STD,
// CREATE_EPHFILE, CREATE_TABOUT, which only a low satellite's positions write
// (warning).  A refusal writes its message on LUERR and ends the run with EXITRC(2).
void checkCombinations(const LowdynOptions& opt);

}  // namespace tl
