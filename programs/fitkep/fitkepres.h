// Residual helpers of FITKEP's fits: angle reduction, the partials of right
// ascension and declination, the residual table (RESIDU and its copies) and the
// deviations of the non-singular elements.
#pragma once
#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "fmt.h"

#include "bngobs.h"

namespace tl {

// An angle difference reduced by the remainder of 2 pi (sign of X) into [-pi, pi].
double fitkepReduceAngle(double x);

// Partials of alpha (times cos delta_obs, COSDE) and delta with respect to the
// topocentric vector D of length RHO.
void fitkepAnglePartials(const double d[3], double rho, double cosde, double dAlpha[3], double dDelta[3]);

// Opens the result file of KEYWORD (required; GTFLNA) on LUPGM, reporting an open
// error under ROUTINE; returns the unit.  The keyword is noted as written by this run.
int fitkepOpenResult(const std::string& keyword, const std::string& routine);

// The result keywords opened by fitkepOpenResult since the start of the run (FITKEP
// empties the list when it starts).
std::vector<std::string>& fitkepResultsWritten();

// The residual table: header A on LUOUT and the console, HEADB on the file of the
// keyword RESIDU (opened on LUPGM, open errors reported under ROUTINE); per
// observation i the row (I4,2X,F20.7,2F12.2,5X,A1) with the post-fit residuals
// POST[i] (arcseconds) on LUOUT and the console, with the observed angles in degrees
// and DIST[i] (D20.10) on the file; then "RMS = " on the console.
void fitkepResidualTable(const std::string& routine, const std::string& headB, const FitkepObservations& OBS,
                         const std::vector<std::array<double, 2>>& post, const std::vector<double>& dist, double RMS);

// Standard deviations of h = e sin(node + per), k = e cos(node + per),
// P = sin i sin node, Q = sin i cos node from the covariance COV(j, k) of
// (e, i, node, per) (j, k = 0..3), each times SCALE.
void fitkepHkpqDeviations(double E, double XI, double XNODE, double PER, const std::function<double(int, int)>& cov,
                          double scale, double sd[4]);

// Writes the element block LAYOUT with VALUES on UNIT.  The standard deviation (the
// F20 field after " +/-") of every element whose label (the text before "=", as
// "E" or "NODE") is in UNDETERMINED is written as "NOT DETERMINED" in its 20
// columns: the observations gave no deviation for it, and a 0 would read as exact.
// An element whose label is in HELD was kept at its value, out of the fit: its
// " +/-" and deviation give way to "HELD".
void fitkepWriteElements(int unit, std::string_view layout, const fmt::Values& values,
                         const std::vector<std::string>& undetermined, const std::vector<std::string>& held = {});

// The line that says what the listed deviations assume: the elements HELD and the
// parameters UNDETERMINED (labels) kept at their values, " STANDARD DEVIATIONS
// CONDITIONAL ON E PER HELD" or "... CONDITIONAL ON PER (NOT DETERMINED) HELD AT THE
// VALUES LISTED"; nothing when both lists are empty.
void fitkepConditionalNote(int unit, const std::vector<std::string>& held, const std::vector<std::string>& undetermined);

// The warning that the normal matrix of ROUTINE was regularised: the parameters
// NAMES were not determined by the observations (their corrections are 0, their
// values as they came into the iteration) and ELEMENTS (labels) are listed without
// a standard deviation; on LUERR and the program output.
void fitkepUndeterminedReport(const std::string& routine, const std::vector<std::string>& names,
                              const std::vector<std::string>& elements);

// The time interval of the observations used (blank mark): the latest epoch less
// the earliest; 0 when none is used.
double fitkepTimeSpan(const FitkepObservations& OBS);

// Observations for an improvement of NFREE parameters: false (and, with REPORT, the
// refusal on LUERR and the console naming the count) when the unmarked observations
// give fewer angles (two each) than parameters; the improvement is then not made and
// no result file is written.  AUTO 1: the run ends on it (" *** "); in the dialogue
// the marks are asked for again (" ### ").
bool fitkepEnoughObservations(const std::string& routine, const FitkepObservations& OBS, int NFREE, bool REPORT,
                              int AUTO);

// RATIO (a correction in units of its standard deviation) as listed: three decimals,
// an exponent from 100000 on; no leading blanks.
std::string fitkepRatioText(double ratio);

// Automatic mode: the warning that an improvement stopped at its iteration limit
// NITER without converging and is written anyway, with the RMS (arcseconds), the
// corrections of its last iteration (LABELS[j] = CORR[j], in the units UNITS[j]) and
// the largest of them (of LARGEST) as RATIO times its standard deviation, on LUERR,
// the program output and the console.
void fitkepIterationLimit(const std::string& routine, int NITER, double RMS, const std::vector<std::string>& labels,
                          const std::vector<double>& corr, const std::vector<std::string>& units, double ratio,
                          const std::string& largest);

// The question after an unconverged improvement: " UNSATISFACTORY CONVERGENCE" on
// LUOUT and the console, how large the last corrections were (RATIO times their
// standard deviations), the RMS with " PROCEED ANYWAY? (YES="Y")" and one answer;
// true for 'Y' or 'y'.  AUTO 1: true without a question; the end of the input: false.
bool fitkepProceedAnyway(int AUTO, double RMS, double ratio);

}  // namespace tl
