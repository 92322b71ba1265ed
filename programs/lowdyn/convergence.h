// Whether the iterations of an arc have brought its orbit to the observations, and
// what the run says when they have not.  A fit still on its way to the observations
// is listed with a warning; a fit that diverges, or whose orbit can no longer be
// computed in an iteration, is no result: the run ends, naming where its a-priori
// orbit came from, before anything of the fit is listed.
#pragma once
#include <string>
#include <vector>

#include "arcintegration.h"
#include "setnor.h"
#include "where.h"

namespace tl {

// What one iteration's adjustment tells of the fit, in the units of the observed
// values (m; radians for directions): PREFIT the RMS of the residuals of the
// iteration's orbit before its correction, FIT the a-posteriori RMS of the adjustment
// (of the mean observation), MOVED the RMS change of the computed values by the
// correction.
// OBSERVED and HELD (the accepted observed components, the parameters held at their
// values) tell whether two iterations fit one model to one set of observations.
struct IterationFit {
  double prefit = 0, fit = 0, moved = 0;
  int observed = 0, held = 0;
};
IterationFit iterationFit(const SetnorSolution& s);

// Where the a-priori orbit of an arc comes from: MODE 3 the elements of ELEAPR at
// their reference epoch REFEPOCH (MJD, read as GPS time); MODE 2 the arc's first
// positions in the observation files of KEYWORD.
struct AprioriOrigin {
  int mode = 3;
  std::string keyword;
  double refEpoch = 0;
};

// The place of the a-priori elements: ELEAPR, its file, line 4 and the reference
// epoch REFEPOCH (MJD) as a date.
FilePlace aprioriPlace(double refEpoch);

// The three states of a fit after its last iteration.
enum class Convergence {
  Converged,    // the last correction lies within twice the noise
  Approaching,  // not converged, but on its way (or one iteration only: no way to tell)
  Diverged      // the iterations carry the orbit away, or never brought it near
};

// The iterations of one arc, as their adjustments tell them.
//
// The noise of the fit is the smallest a-posteriori RMS of its iterations (the best
// the data have been fitted), at least the smallest change the data show
// (RESOLUTION: the last digit of the observed values; INTEGRATION: the integrator's
// tolerance over the arc), and for directions at most the a-priori sigma of unit
// weight CAP (1"): directions are bounded angles, so the RMS of a fit far from its
// data bounds every correction it can make, and a test against that RMS would
// never fail.  Converged: the last correction moves the computed values by at most
// twice the noise.
//
// A fit that has not converged is judged on its last iterations of one model (the
// same observations accepted by the screening, the same parameters held): a change
// of either (the screening setting in, pulses or coefficients set free) starts
// anew.  It diverges when
//  - its last orbit lies farther from the observations than the first orbit of
//    those iterations did (the RMS has grown), or
//  - no iteration's orbit came within twice the noise of the observations and the
//    last iterations do not approach them: each of the last two corrections (one
//    where the model has two iterations) lowered the RMS and was smaller than the
//    correction before it, the last orbit is the nearest of them, and the last
//    adjustment leaves at most half of its orbit's RMS (the correction explains the
//    misfit, as it does where the linearised observations hold);
// else it is approaching.  A fit whose last model has one iteration only (one
// iteration in all, or a model changed in the last one) cannot be told to diverge:
// it is approaching when it has not converged.
class FitHistory {
 public:
  FitHistory(int mode, double resolution, double integration, double cap);
  void add(const SetnorSolution& s);
  int iterations() const { return static_cast<int>(fits_.size()); }
  const std::vector<IterationFit>& fits() const { return fits_; }
  double noise() const;
  Convergence verdict() const;
  // The first iteration whose orbit came within twice the noise of the observations;
  // 0 none.
  int approachedIn() const;
  // The index (from 0) of the first of the last iterations of one model.
  std::size_t lastModel() const;
  // The integrator's tolerance over the arc (m), set once the iterations have fixed it.
  void setIntegration(double integration) { integration_ = integration; }
  int mode() const { return mode_; }
  double resolution() const { return resolution_; }
  double integration() const { return integration_; }

 private:
  bool approaching() const;
  int mode_;
  double resolution_, integration_, cap_;
  std::vector<IterationFit> fits_;
};

// A fit that has not converged but approaches its observations (Approaching): the
// warning " ### PGM LOWDYN: ARC ... HAS NOT CONVERGED IN ... ITERATIONS" with what the
// last correction moves, the RMS of the fit, and (positions) the last digit and the
// integration, in the message file and in the program output.
void convergenceWarning(int svn, int iarc, const FitHistory& h);

// A fit that diverges (Diverged): " *** PGM LOWDYN: ARC ... HAS NOT CONVERGED IN ...
// ITERATIONS: THE FIT DIVERGES", the RMS of every iteration's orbit, and whether the
// a-priori orbit ORIGIN does not approach the observations (naming ELEAPR or the
// observation files) or the fit came near them and left them; in the message file
// and in the program output.  Ends the run.
[[noreturn]] void divergenceFault(const AprioriOrigin& origin, int svn, int iarc, const FitHistory& h);

// The orbit of an iteration cannot be computed: LOST says what (" THE ORBIT OF
// ITERATION 3 CANNOT BE INTEGRATED", "THE CORRECTION OF ITERATION 2 LEAVES NO
// ELLIPSE"), WHAT how (the integration's stop with its epoch and height).  Named as a
// fit that has not converged, with the iterations H before it and the a-priori orbit
// ORIGIN; with APRIORIITSELF (the orbit of the angle mode's first iteration, that of
// the elements of ELEAPR) the a-priori orbit is named as what cannot be computed.  In
// the message file and in the program output.  Ends the run.
[[noreturn]] void orbitLostFault(const AprioriOrigin& origin, int svn, int iarc, bool aprioriItself,
                                 const FitHistory& h, const std::string& lost, const std::vector<std::string>& what);
// The stop of the integration of an iteration's orbit as orbitLostFault names it:
// LOST the headline's end, the integrator's reason, epoch and height the lines.
IntegrationStop iterationStop(const AprioriOrigin& origin, int svn, int iarc, bool aprioriItself, const FitHistory& h,
                              const std::string& lost);

}  // namespace tl
