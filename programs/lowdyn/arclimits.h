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

// Accuracy (m) to which a standard orbit must give the orbit: the precise orbit
// files' millimetre.
constexpr double STD_ACCURACY = 1.0e-3;
// Smallest ratio assumed between the terms of an orbit at successive multiples of its
// mean motion (the Earth's flattening makes terms of about 0.001 of the radius).
constexpr double STD_HARMONIC_FLOOR = 2.0e-3;

// Largest difference (relative to the radius) between the circle exp(i W tau), tau in
// [0, 1], and its polynomial of degree Q through the nodes STDNOD(Q) (as WTSTDO
// forms it), between the nodes.
double stdCircleError(int q, double w);

// Bound (m) of the difference between an orbit of radii RMIN to RMAX (m) and its
// standard polynomials of degree Q over intervals of LENGTH seconds.
double stdOrbitError(int q, double length, double rmin, double rmax);

// Longest standard interval (s, to a millisecond) whose error bound stays within
// STD_ACCURACY (0 when not even a millisecond does).
double stdLengthLimit(int q, double rmin, double rmax);

// With CREATE_STD 1: STD_ORDER and STD_LENGTH (s) against the orbit of radii RMIN to
// RMAX (m; RMIN 0: not known, nothing checked) and LONGEST, the longest span (days) an
// arc can cover: refused, naming STD_LENGTH with its longest value and the order that
// fits it, or naming STD_ORDER when no length the arcs allow (LOWDYN_MAXSTDINT
// intervals) fits the order.
void checkStdLength(const LowdynOptions& opt, double rmin, double rmax, double longest);

// No observation at all in the files of the run (NOBS 0): the message names the
// keyword of the file list the mode reads.  Returns when NOBS is above 0.
void checkObservationsFound(const LowdynOptions& opt, std::size_t nobs);

}  // namespace tl
