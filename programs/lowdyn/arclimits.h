// Limits that the data of a LOWDYN run sets: the arrays an arc fills (arcs,
// parameters and pulses of an arc, the intervals of the normal equations) and the
// option values an orbit of the observed radii can follow.  Each is checked as soon
// as the observation epochs are known, before any result file is opened, and the
// refusal names the keyword and the value that fits.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "rdldyx.h"
#include "setlcq.h"

namespace tl {

// Number of parameters SETLCQ sets up for an arc from START to END (MJD) holding the
// epochs T[FIRST-1 .. LAST-1]: NDYN receives the dynamical parameters besides the six
// elements, NPULSE the regular stochastic pulses (pulses at manoeuvres are not
// counted: the manoeuvre file is read by SETLCQ), NOFFSET the offset segments.
// Returns 6 + NDYN + 3*NOFFSET + NPULSE.
long arcParameterCount(const LcqOptions& opt, const LcqArc& arc, const double* t, long& ndyn, long& npulse,
                       long& noffset);

// The limits of the arrays an arc of satellite SVN fills, checked before anything is
// computed: the arcs per satellite (MAXARC), parameters per arc (MAXPAR), pulses per
// arc (MAXSTC; the manoeuvre file is read for the pulses at manoeuvres), orbit
// parameters of the normal equations (Setnor::MAXPR0), the intervals between distinct
// pulse epochs (Setnor::MAXSTE), the parameters of one interval with the offsets of
// its observations (Setnor::MAXPR0) and the points of the Sun/Moon table over the arc.  ARCS as cutArcs gives them for the
// satellite's NEPO epochs T.
void checkArcParameters(const LowdynOptions& opt, int svn, const std::vector<LcqArc>& arcs, int nepo,
                        const double* t);

// The observations of a satellite against what the orbit determination needs before
// it starts: the orbit of an arc starts from two of its position records (a PPD file
// may hold position differences, type 2, which are no positions); TYPES holds the
// type of each of the NEPO epochs.  A PPD header that names a sensor (SENSOR not
// blank) needs the satellite-information file SATELL for the sensor's offset.  With
// SIGMAS (the sigma of each epoch from a PPD file; nullptr: not checked) an arc needs
// an observation with weight: a sigma of 0 leaves an observation out of the fit.
void checkArcObservations(const LowdynOptions& opt, int svn, const std::vector<LcqArc>& arcs, const int* types,
                          const std::string& sensor, const double* sigmas = nullptr);

// The sub-intervals of the variational equations (STEP_VAR hours, or the arc when it
// is shorter: LONGEST days is the longest arc) against what INTEGRATION_ORDER_VAR
// Gauss-Legendre points can follow of an orbit whose smallest radius is RMIN (m; 0:
// not known, nothing checked).  Only with dynamical parameters.
void checkStepVar(const LowdynOptions& opt, double rmin, double longest);

// With CREATE_STD 1: STD_LENGTH (s) against what STD_ORDER + 1 equidistant samples can
// represent of an orbit whose smallest radius is RMIN (m; 0: not known, nothing
// checked).  A constant polynomial (STD_ORDER 0) is not checked.
void checkStdLength(const LowdynOptions& opt, double rmin);

// Longest standard-orbit interval (s) whose polynomial of degree Q (>= 1) gives the
// velocity of a circular orbit of PERIOD seconds from its slope with an error below
// sqrt(2) - 1 of its speed.
double stdLengthLimit(int q, double period);

// No observation at all in the files of the run (NOBS 0): the message names the
// keyword of the file list the mode reads.  Returns when NOBS is above 0.
void checkObservationsFound(const LowdynOptions& opt, std::size_t nobs);

}  // namespace tl
