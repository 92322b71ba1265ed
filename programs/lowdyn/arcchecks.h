// The checks of LOWDYN's arcs before anything is computed or written, one concern
// each: the standard orbit against the observed radii, the arcs of every satellite
// (short arcs left out, parameter and interval limits), satellites without an arc,
// the satellite-information file over the arcs, the orbit files' epochs, the degree of
// estimated gravity coefficients and the accelerometer file's coverage.
#pragma once
#include <string>
#include <vector>

#include "observation.h"
#include "rdldyx.h"
#include "setlcq.h"

namespace tl {

// One arc of one satellite as the checks see it: its boundaries (MJD).
struct ArcSpan {
  int svn = 0;
  std::size_t arc = 0;  // 1-based
  double start = 0, end = 0;
};

// What the arc checks leave: the lines of the listing on the satellites and arcs left
// out, the arcs of the run and the number of arc spans without accelerometer data.
struct ArcCheck {
  std::vector<std::string> satellitesLeftOut, arcsLeftOut;
  std::vector<ArcSpan> spans;
  int uncovered = 0;
};

// An option whose value gives an arc or the orbit files more epochs or intervals
// than the run can hold: the keyword, its value, the count and its limit.  Ends the run.
[[noreturn]] void arcLimit(const std::string& keyword, const std::string& what, double count, long maximum);

// The standard interval STD_LENGTH checked on the smallest and largest observed radius
// of every satellite of SATS (mode 2) over the longest arc; returns the smallest radius
// of the orbit (m): PERIGEE (mode 3, the a-priori perigee), else the smallest observed
// position.
double checkStdOrbitRadii(const LowdynOptions& o, const std::vector<SatObservations>& sats, double perigee);

// The arcs of every satellite of SATS cut as SETLCQ cuts them and checked: short arcs of
// a satellite that keeps others named (SYSERR, and a line of CHECK.arcsLeftOut, with the
// epochs as the files FILES give them in mode 2), the parameters and observations of
// every arc, the standard-orbit intervals (LOWDYN_MAXSTDINT) and variational
// sub-intervals (LOWDYN_MAXVARINT) of every arc, observations found, STEP_VAR on the
// smallest radius RMIN (m), a run without any arc (message, EXITRC(2)).  Satellites
// without an arc are left out of SATS, named in SYSERR and CHECK.satellitesLeftOut.
// The arcs go to CHECK.spans.
void checkSatelliteArcs(const LowdynOptions& o, std::vector<SatObservations>& sats, double rmin,
                        const ObservationFiles* files, ArcCheck& check);

// ROCKIV 1: every satellite needs an entry of the satellite-information file over its
// arcs SPANS (ROCKMD would end the run where one is missing, after the satellites
// before it were fitted).  A missing one ends the run naming it.
void checkSatelliteInformation(const LowdynOptions& o, const std::vector<ArcSpan>& spans);

// TABOUT's record numbers (I5, from the day's start before the first arc) and EPHFILE's
// epochs (seven digits, from the first arc's start; its first epoch a GPS week and an
// MJD) over the arcs SPANS.
void checkOrbitFileEpochs(const LowdynOptions& o, const std::vector<ArcSpan>& spans);

// Estimated gravity coefficients within the degree of the field file (read at the first
// arc's start FIRST, MJD).
void checkCoefficientDegree(const LowdynOptions& o, double first);

// All the checks above on SATS before anything is computed or written (PERIGEE (m):
// the a-priori perigee of the angle mode, 0 for positions; FILES: the observation
// files of mode 2, else null); with NGR_ACC 1 the arcs that the accelerometer file does
// not cover are named (ACCCOV) and counted.
ArcCheck checkArcs(const LowdynOptions& o, std::vector<SatObservations>& sats, double perigee,
                   const ObservationFiles* files);

}  // namespace tl
