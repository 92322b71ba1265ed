/*
 * Records how an arc's orbit fit progresses from iteration to iteration, judges whether it has
 * converged, is still approaching the observations or has diverged, and reports the outcome. Each
 * SetnorSolution becomes an IterationFit through iterationFit, and FitHistory::add keeps these in
 * order. verdict combines noise (the floor a correction must stay under), lastModel (where the
 * last run of iterations with an unchanged observation set begins), approachedIn and approaching.
 * convergenceWarning only writes lines and returns. divergenceFault, orbitLostFault and the
 * callback from iterationStop all end in fitFault, which writes the message and ends the run with
 * EXITRC(2).
 */
#include "convergence.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "datetext.h"
#include "exitrc.h"
#include "files.h"
#include "fmt.h"
#include "lowdynput.h"
#include "obsrea.h"
#include "unitnr.h"
#include "units.h"

namespace tl {

namespace {

// The units a message of the fit goes to: the message file and, where it is not
// merged into it, the program output beside the solution it qualifies.
std::vector<int> fitMessageUnits() {
  // LUERR always gets the message.
  std::vector<int> units = {UNITNR.LUERR};
  // LUOUT is added only when it is a separate unit, so a merged output does not get the message
  // twice.
  if (UNITNR.LUOUT != UNITNR.LUERR) units.push_back(UNITNR.LUOUT);
  return units;
}

// A value of the fit in the units of its listing: arcseconds for directions
// (MODE 3), metres for positions.
double shown(int mode, double v) { return mode == 3 ? v * ARCSEC_PER_RADIAN : v; }
const char* unitText(int mode) { return mode == 3 ? "\"" : " M"; }
// V as the text of a value in those units (three decimals, no leading blanks).
std::string valueText(int mode, double v) {
  const std::string t = fmt::write("(F16.3)", {shown(mode, v)});
  // The std::min keeps substr in range if the text were all blanks: find_first_not_of would then
  // return npos, and substr(size) gives an empty string.
  return t.substr(std::min(t.find_first_not_of(' '), t.size())) + unitText(mode);
}

// The iterations of H as lines: per iteration the RMS of its orbit against the
// observations, what its correction moves and the RMS after it.
std::vector<std::string> iterationLines(const FitHistory& h) {
  const int mode = h.mode();
  std::vector<std::string> l;
  // With no iterations there is neither a header nor rows.
  if (h.iterations() == 0) return l;
  l.push_back(fmt::write("('ITERATION   RMS OF ITS ORBIT   ITS CORRECTION   RMS AFTER IT   (',A,')')",
                         {std::string(mode == 3 ? "ARCSECONDS" : "METRES")}));
  for (int k = 0; k < h.iterations(); ++k) {
    const IterationFit& f = h.fits()[static_cast<std::size_t>(k)];
    l.push_back(fmt::write("(I9,F19.3,F17.3,F15.3)",
                           {k + 1, shown(mode, f.prefit), shown(mode, f.moved), shown(mode, f.fit)}));
  }
  return l;
}

// The lines naming the a-priori orbit of ORIGIN as the cause, and its place.
std::vector<std::string> aprioriLines(const AprioriOrigin& origin, FilePlace& place) {
  // For the angle mode the place is the ELEAPR file at the reference epoch; otherwise only the
  // keyword of the origin is filled in.
  if (origin.mode == 3) {
    place = aprioriPlace(origin.refEpoch);
    return {"THE A-PRIORI ORBIT DOES NOT APPROACH THE OBSERVATIONS (KEYWORD ELEAPR)"};
  }
  place.keyword = origin.keyword;
  return {"THE ORBIT THROUGH THE ARC'S FIRST POSITIONS DOES NOT APPROACH THE OBSERVATIONS (KEYWORD " +
          origin.keyword + ")"};
}

// What the user can do about a fit that is no result.
std::vector<std::string> remedyLines(const AprioriOrigin& origin, bool approached) {
  // Approached means an iteration had come within twice the noise, so the corrections are blamed
  // rather than the starting orbit.
  if (approached)
    return {"NO RESULT IS LISTED: THE CORRECTIONS LEAVE AN ORBIT THAT HAD COME NEAR THE OBSERVATIONS;",
            "FEWER ESTIMATED PARAMETERS, OR OBSERVATIONS THAT DETERMINE THEM, ARE NEEDED"};
  if (origin.mode == 3)
    return {"NO RESULT IS LISTED: A-PRIORI ELEMENTS NEARER THE ORBIT OBSERVED ARE NEEDED",
            "(THE REFERENCE EPOCH IS GPS TIME, THE OBSERVATIONS' UTC)"};
  return {"NO RESULT IS LISTED: THE ARC'S FIRST POSITIONS OR THE FORCE MODEL ARE AT FAULT"};
}

// The message of a fit that is no result (faultLines: HEADLINE, the lines BEFORE, the
// place PLACE, the lines AFTER) on the units of fitMessageUnits; ends the run.
[[noreturn]] void fitFault(const std::string& headline, const FilePlace& place, const std::vector<std::string>& before,
                           const std::vector<std::string>& after) {
  // Every unit gets the same lines; the run then ends with EXITRC(2).
  for (const int lu : fitMessageUnits())
    for (const std::string& t : faultLines(headline, place, before, after)) writeLine(lu, t);
  EXITRC(2);
}

}  // namespace

IterationFit iterationFit(const SetnorSolution& s) {
  IterationFit f;
  f.prefit = s.prefit;
  // The RMS of unit weight in the units of the observed values (an observation of
  // the mean weight).
  f.fit = s.weights > 0 ? s.rms * std::sqrt(s.nobsObserved / s.weights) : s.rms;
  f.moved = s.changeRms();
  f.observed = s.nobsObserved;
  f.held = s.held;
  return f;
}

FilePlace aprioriPlace(double refEpoch) {
  FilePlace where;
  where.keyword = "ELEAPR";
  int rc = 0;
  GTFLNA(0, "ELEAPR", where.file, rc);
  where.line = 4;
  const double e[1] = {refEpoch};
  where.epoch = WINTXT(1, 1, e) + "  (MJD " + fmt::write("(F15.8)", {refEpoch}) + ", READ AS GPS TIME)";
  return where;
}

FitHistory::FitHistory(int mode, double resolution, double integration, double cap)
    : mode_(mode), resolution_(resolution), integration_(integration), cap_(cap) {}

void FitHistory::add(const SetnorSolution& s) { fits_.push_back(iterationFit(s)); }

double FitHistory::noise() const {
  // The best fit is the smallest fit RMS over all iterations.
  double best = std::numeric_limits<double>::infinity();
  for (const IterationFit& f : fits_) best = std::min(best, f.fit);
  // In the angle mode cap_ bounds the noise from above.
  if (mode_ == 3) best = std::min(best, cap_);
  if (fits_.empty()) best = 0;
  // Resolution and integration set the floor. Example: fits 0.05 and 0.03, resolution 0.001,
  // integration 0.01 give a noise of 0.03.
  return std::max({best, resolution_, integration_});
}

int FitHistory::approachedIn() const {
  // Returns the 1-based number of the first iteration whose pre-fit RMS lies within twice the
  // noise; 0 when none does.
  const double near = 2.0 * noise();
  for (std::size_t k = 0; k < fits_.size(); ++k)
    if (fits_[k].prefit <= near) return static_cast<int>(k) + 1;
  return 0;
}

std::size_t FitHistory::lastModel() const {
  std::size_t s = fits_.empty() ? 0 : fits_.size() - 1;
  while (s > 0 && fits_[s - 1].observed == fits_[s].observed && fits_[s - 1].held == fits_[s].held) --s;
  return s;
}

bool FitHistory::approaching() const {
  const std::size_t n = fits_.size(), s = lastModel();
  // At least two iterations since the last change of the observation set are needed to judge a
  // trend.
  if (n - s < 2) return false;
  // Up to the last two steps are checked; with only two iterations in the run, just one is.
  const std::size_t steps = std::min<std::size_t>(2, n - 1 - s);
  // Both the pre-fit RMS and the size of the correction must fall strictly; the !(a<b) form also
  // fails on NaN.
  for (std::size_t i = n - steps; i < n; ++i)
    if (!(fits_[i].prefit < fits_[i - 1].prefit) || !(fits_[i].moved < fits_[i - 1].moved)) return false;
  // The last pre-fit RMS must lie strictly below every earlier one in the run.
  for (std::size_t k = s; k + 1 < n; ++k)
    if (!(fits_.back().prefit < fits_[k].prefit)) return false;
  // The last correction must also at least halve the RMS.
  return fits_.back().fit <= fits_.back().prefit / 2.0;
}

Convergence FitHistory::verdict() const {
  // An empty history counts as converged.
  if (fits_.empty()) return Convergence::Converged;
  const IterationFit& last = fits_.back();
  // A last correction no larger than twice the noise counts as converged.
  if (!(last.moved > 2.0 * noise())) return Convergence::Converged;
  const std::size_t s = lastModel();
  // A run of fewer than two iterations since the last change cannot show a trend yet.
  if (fits_.size() - s < 2) return Convergence::Approaching;
  // A pre-fit RMS above that of the run's first iteration counts as divergence.
  if (last.prefit > fits_[s].prefit) return Convergence::Diverged;
  // Divergence is also declared when no iteration came near and the last ones are not closing in.
  if (approachedIn() == 0 && !approaching()) return Convergence::Diverged;
  return Convergence::Approaching;
}

void convergenceWarning(int svn, int iarc, const FitHistory& h) {
  const int mode = h.mode(), niter = h.iterations();
  // Expects at least one iteration in H.
  const IterationFit& last = h.fits().back();
  for (const int lu : fitMessageUnits()) {
    put(lu, "(/' ### PGM LOWDYN: ARC',I4,' OF SATELLITE',I4,' HAS NOT CONVERGED IN',I3,' ITERATIONS')",
        {iarc, svn, niter});
    if (mode == 3)
      put(lu, "(17X,'THE LAST CORRECTION MOVES THE ORBIT BY',F12.3,'\" IN THE OBSERVED DIRECTIONS ',"
              "'(RMS OVER THE OBSERVATIONS; RMS OF THE FIT',F12.3,'\")')",
          {last.moved * ARCSEC_PER_RADIAN, last.fit * ARCSEC_PER_RADIAN});
    else
      put(lu, "(17X,'THE LAST CORRECTION MOVES THE ORBIT BY',F16.6,' M AT THE DATA EPOCHS (RMS OVER THE ',"
              "'OBSERVATIONS)'/17X,'RMS OF THE FIT',F14.6,' M, LAST DIGIT OF THE DATA',F12.6,' M, INTEGRATION',F12.6,"
              "' M')",
          {last.moved, last.fit, h.resolution(), h.integration()});
    // The RMS trend line is written only with more than one iteration.
    if (niter > 1)
      put(lu, "(17X,'THE ITERATIONS APPROACH THE OBSERVATIONS: THE RMS OF THEIR ORBITS FROM ',A,' TO ',A)",
          {valueText(mode, h.fits().front().prefit), valueText(mode, last.prefit)});
    put(lu, "(17X,'RESIDU AND RESPPD HOLD THE RESIDUALS BEFORE THIS CORRECTION (PRE-FIT);'/"
            "17X,'MORE ITERATIONS (NUM_ITER_ODET) OR A BETTER A-PRIORI ORBIT ARE NEEDED'/)",
        {});
  }
}

void divergenceFault(const AprioriOrigin& origin, int svn, int iarc, const FitHistory& h) {
  const int mode = h.mode();
  const std::string headline = fmt::write(
      "(' *** PGM LOWDYN: ARC',I4,' OF SATELLITE',I4,' HAS NOT CONVERGED IN',I3,' ITERATIONS: THE FIT DIVERGES')",
      {iarc, svn, h.iterations()});
  std::vector<std::string> before = iterationLines(h);
  const int near = h.approachedIn();
  FilePlace place;
  const std::size_t s = h.lastModel();
  // The growth message names the a-priori orbit when the run starts at the first iteration;
  // otherwise it names the iteration where the run starts.
  if (h.fits().back().prefit > h.fits()[s].prefit)
    before.push_back(s == 0 ? "THE LAST ORBIT LIES FARTHER FROM THE OBSERVATIONS THAN THE A-PRIORI ORBIT (THE RMS HAS GROWN)"
                            : "THE LAST ORBIT LIES FARTHER FROM THE OBSERVATIONS THAN THAT OF ITERATION " +
                                  std::to_string(s + 1) + " (THE RMS HAS GROWN)");
  else
    before.insert(before.end(), {"NO ITERATION CAME WITHIN TWICE THE NOISE (" + valueText(mode, h.noise()) +
                                     ") OF THE OBSERVATIONS,",
                                 "AND THE LAST ITERATIONS DO NOT APPROACH THEM"});
  // Only when no iteration came near do the a-priori lines set PLACE; otherwise PLACE stays empty.
  if (near > 0) {
    before.insert(before.end(), {"THE ORBIT OF ITERATION " + std::to_string(near) + " CAME WITHIN TWICE THE NOISE (" +
                                     valueText(mode, h.noise()) + ") OF THE OBSERVATIONS;",
                                 "THE CORRECTIONS AFTER IT CARRIED IT AWAY"});
  } else {
    for (const std::string& l : aprioriLines(origin, place)) before.push_back(l);
  }
  fitFault(headline, place, before, remedyLines(origin, near > 0));
}

void orbitLostFault(const AprioriOrigin& origin, int svn, int iarc, bool aprioriItself, const FitHistory& h,
                    const std::string& lost, const std::vector<std::string>& what) {
  FilePlace place;
  std::vector<std::string> before = what;
  // fitFault does not return, so a failing a-priori orbit never reaches the iteration lines.
  if (aprioriItself)
    fitFault(fmt::write("(' *** PGM LOWDYN: THE A-PRIORI ORBIT OF ARC',I4,' OF SATELLITE',I4,' CANNOT BE COMPUTED ',"
                        "'OVER THE ARC (KEYWORD ELEAPR)')",
                        {iarc, svn}),
             aprioriPlace(origin.refEpoch), before,
             {"NO RESULT IS LISTED: A-PRIORI ELEMENTS OF AN ORBIT ABOVE THE EARTH OVER THE ARC ARE NEEDED"});
  for (const std::string& l : iterationLines(h)) before.push_back(l);
  const int near = h.approachedIn();
  if (near > 0)
    before.insert(before.end(), {"THE ORBIT OF ITERATION " + std::to_string(near) + " CAME WITHIN TWICE THE NOISE (" +
                                     valueText(h.mode(), h.noise()) + ") OF THE OBSERVATIONS;",
                                 "THE CORRECTIONS AFTER IT CARRIED IT AWAY"});
  else
    for (const std::string& l : aprioriLines(origin, place)) before.push_back(l);
  fitFault(fmt::write("(' *** PGM LOWDYN: ARC',I4,' OF SATELLITE',I4,' HAS NOT CONVERGED: ',A)", {iarc, svn, lost}),
           place, before, remedyLines(origin, near > 0));
}
IntegrationStop iterationStop(const AprioriOrigin& origin, int svn, int iarc, bool aprioriItself, const FitHistory& h,
                              const std::string& lost) {
  // Everything but H is captured by copy. H is captured by reference, so it must outlive the
  // callback, and its iterations are read when the callback runs.
  return [=, &h](const std::string& why, double epoch, double heightKm) {
    orbitLostFault(origin, svn, iarc, aprioriItself, h, lost,
                   {why, fmt::write("('EPOCH (MJD)',F16.8,', HEIGHT ABOVE THE EARTH''S RADIUS',F14.3,' KM')",
                                    {epoch, heightKm})});
  };
}

}  // namespace tl
