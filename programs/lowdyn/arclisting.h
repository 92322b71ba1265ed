// The listings of an orbit determination in the program output: the arc's header,
// its fit after the last iteration (RMS, shadow passes, screening, stacked gravity
// coefficients) and the run summary.
#pragma once
#include <string>
#include <vector>

#include "arcorbit.h"
#include "gravity.h"
#include "setlcq.h"
#include "setnor.h"

namespace tl {

// The header of arc IARC of satellite SVN: its boundaries START, END (MJD), its
// observation epochs NOBS and iterations NITER.
void arcHeader(int svn, int iarc, double start, double end, int nobs, int niter);

// V in the field (FW.D) of a listing, widened to the digits V needs when it does not
// fit (an RMS of a fit far off its data is still read, not a field of asterisks).
std::string fixedField(double v, int w, int d);

// Listing of an arc after its last iteration (MODE 3: angles): the RMS S, observations,
// parameters, the beta angle BETA (degrees) and the shadow passes of ORBIT.
void arcListing(int mode, int svn, const SetnorSolution& s, double beta, const ArcOrbit& orbit);

// Listing of the stacked gravity-field coefficients (IPOTCO 2, after the last arc):
// per coefficient of the arc's parameters the a-priori value of FIELD, the
// improvement and the standard deviation of the stack's solution, all times 1e6.
void stackedListing(const LcqArc& arc, const GravityField& field);

// The screening of the last iteration of an arc (SCREEN_OBS 1): how many observations
// it rejected, in the listing and, when any, on LUERR; more than MAXSHARE of them is
// a warning naming the share.
constexpr double MAXSHARE = 0.05;
void screeningReport(int svn, int iarc, const SetnorSolution& s);

// One row of the run summary: satellite, arc, observations, parameters, RMS (m), beta
// angle and node (degrees), and whether the arc had a shadow entry.
struct SummaryRow {
  int svn = 0, arc = 0, nobs = 0, npar = 0;
  double rms = 0, beta = 0, node = 0;
  bool shadow = false;
};

// The run summary of ROWS (mode 2, at the end of the run).
void summaryListing(const std::vector<SummaryRow>& rows);

}  // namespace tl
