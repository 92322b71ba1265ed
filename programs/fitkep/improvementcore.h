// The least-squares core of FITKEP's orbit improvements: per observation the
// residuals in right ascension and declination with their design rows, the scaled
// normal equations, their solution, the post-fit residuals, the RMS and the
// convergence test.  The two-body improvement (BNIMP0) and the improvement with
// perturbations (BNIMPP) differ only in the model they pass: how the residuals and
// partials of an observation are computed, which parameters there are, how the
// corrections are applied and how convergence is judged.
#pragma once
#include <cmath>
#include <string>
#include <vector>

#include "bngobs.h"

namespace tl {

// One observation of a fit: the residuals RES (radians; alpha times cos delta_obs,
// then delta), the design rows A[c][j] of the parameters j, the post-fit residuals
// POST (arcseconds) and the distance DIST written to RESIDU (length unit of the orbit).
struct ImprovementRow {
  double res[2] = {0, 0};
  double a[2][6] = {};
  double post[2] = {0, 0};
  double dist = 0.0;
};

// The observation I of OBS reduced against the computed direction from the observer:
// D the topocentric vector of the body (light time applied) of length RHO.  ROW.RES
// receives the residuals (observed minus computed, reduced into [-pi, pi]; the right
// ascension's times cos delta_obs); DALPHA and DDELTA the partials of the two
// residual components with respect to D.
void directionResiduals(const FitkepObservations& OBS, int i, const double d[3], double rho, ImprovementRow& row,
                        double dAlpha[3], double dDelta[3]);

// What an improvement's model supplies to the core.
class ImprovementModel {
 public:
  virtual ~ImprovementModel() = default;
  // Starts an iteration; returns the number of parameters NPAR (at most 6).
  virtual int beginIteration() = 0;
  // True for a parameter (0-based) kept out of the fit: no row or column in the
  // normal equations, no correction.
  virtual bool held(int /*j*/) const { return false; }
  // Residuals, design rows and distances of every observation for the parameters as
  // they stand; S[j] (j < NPAR) receives the sums of the squared design rows of the
  // observations whose mark is blank (S is zero on entry).
  virtual void evaluate(std::vector<ImprovementRow>& rows, double S[6]) = 0;
  // RMS (arcseconds) of an iteration from the sum SUM2 of the squared post-fit
  // residuals of the NUSED angles used and the parameter count NPAR.
  virtual double iterationRms(double sum2, int nused, int npar) const {
    return nused > npar ? std::sqrt(sum2 / (nused - npar)) : 1.0;
  }
  // Applies the corrections DE (unscaled) of iteration ITER with its RMS; false when
  // the iteration failed (the model has then restored what the caller expects).
  virtual bool apply(const double dE[6], int iter, double rms) = 0;
  // Convergence on the scaled corrections DE(j)*S(j) (else on DE(j) itself).
  virtual bool scaledConvergence() const { return false; }
};

// The state of a fit after the iterations: the rows of the last evaluation, the
// inverse Q of the scaled normal matrix (packed, 21), the scale factors S, the last
// corrections DE, NPAR, the angles used NUSED, the iteration that ended the loop ITER
// (NITER + 1 without convergence), the parameters (1-based) the inversion dropped, the
// RMS (arcseconds) and FAILED when the model refused a correction.  RATIO: the
// largest correction of the last iteration in units of its parameter's standard
// deviation (PARAMETER, 0-based, the one it belongs to); ATNOISE: the fit converged
// at the noise of its computation (improveOrbit).
struct ImprovementFit {
  std::vector<ImprovementRow> rows;
  std::vector<double> Q = std::vector<double>(21, 0.0);
  double S[6] = {0, 0, 0, 0, 0, 0}, dE[6] = {0, 0, 0, 0, 0, 0};
  int npar = 6, nused = 0, iter = 1;
  std::vector<int> regularised;
  double rms = 0.0;
  bool failed = false;
  double ratio = 0.0;
  int parameter = 0;
  bool atNoise = false;
};

// Corrections that are at most this part of their standard deviations change the
// orbit far less than its uncertainty (a fifth of a deviation adds 2 per cent to it,
// taken in quadrature): iterations that stall there (the integration's or the two-body
// model's rounding noise; over a decade with the integrator's tolerance of 1e-13 the
// corrections jump by 0.005 to 0.09 of their deviations) have converged.
constexpr double kNoiseConvergence = 0.2;

// Iterates the least-squares improvement of MODEL on the NOBS observations of OBS
// (marks blank: used) at most NITER times.  Converged when every correction is at
// most min(RMS, SIGCAP) times 0.001 arcseconds in units of the parameters' deviations
// (at most 0.001 standard deviations for an RMS up to SIGCAP), or at the noise of
// the computation: the largest correction at most kNoiseConvergence of its standard
// deviation and not below half the largest of the iteration before (the iterations
// no longer shrink the corrections: they jump between states that differ by the
// noise; FIT.ATNOISE).
ImprovementFit improveOrbit(ImprovementModel& model, const FitkepObservations& OBS, double SIGCAP, int NITER);

// The residuals of the orbit the model holds now (a fresh evaluation, no prediction),
// written as post-fit residuals, with NUSED and the RMS over NFREE parameters
// (EMPTYRMS when the angles used do not exceed them).  The scale factors of FIT stay.
void refitResiduals(ImprovementModel& model, const FitkepObservations& OBS, int nfree, double emptyRms,
                    ImprovementFit& fit);

// Deviation scale of element set covariances: the packed inverse Q scaled back,
// Q(j,k) / (S(j) S(k)).
double scaledCovariance(const ImprovementFit& fit, int j, int k);

// The dialogue after an improvement that reached its iteration limit NITER (ITER of
// FIT is NITER + 1): in automatic mode with IPRINT 1 the warning with the last
// corrections (LABELS, CORR in UNITS) and how large the largest is against its
// standard deviation (FIT), then the question whether to go on; true to go on.
bool improvementLimitReached(const std::string& routine, int IPRINT, int AUTO, int NITER, const ImprovementFit& fit,
                             const std::vector<std::string>& labels, const std::vector<double>& corr,
                             const std::vector<std::string>& units);

}  // namespace tl
