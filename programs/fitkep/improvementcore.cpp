#include "improvementcore.h"

#include <algorithm>
#include <cmath>

#include "fitkepres.h"
#include "matutil.h"
#include "numutil.h"

namespace tl {

namespace {
constexpr double kArcsec = 206264.8;

double& packed(std::vector<double>& m, int j, int k) { return m[PCKIDX(j + 1, k + 1) - 1]; }

// The scaled normal equations N (packed) and right-hand side B of the rows with a
// blank mark, the held parameters of MODEL left out.
void normalEquations(const ImprovementModel& model, const FitkepObservations& OBS, const ImprovementFit& fit,
                     std::vector<double>& N, double b[6]) {
  std::fill(N.begin(), N.end(), 0.0);
  for (int j = 0; j < 6; ++j) b[j] = 0.0;
  const double* S = fit.S;
  for (int i = 0; i < OBS.NOBS; ++i) {
    if (OBS.MARK[i] != ' ') continue;
    const ImprovementRow& r = fit.rows[i];
    for (int j = 0; j < fit.npar; ++j) {
      if (model.held(j)) continue;
      b[j] += (r.a[0][j] * r.res[0] + r.a[1][j] * r.res[1]) / S[j];
      for (int k = 0; k <= j; ++k)
        if (!model.held(k)) packed(N, j, k) += (r.a[0][j] * r.a[0][k] + r.a[1][j] * r.a[1][k]) / (S[j] * S[k]);
    }
  }
}

// Inverts the free parameters' part of N into FIT.Q (a held parameter's row and
// column of the inverse are 0: no correction, no deviation) and solves for the
// unscaled corrections FIT.DE.
void solveCorrections(const ImprovementModel& model, std::vector<double>& N, const double b[6],
                      ImprovementFit& fit) {
  std::vector<int> freeIdx;
  for (int j = 0; j < fit.npar; ++j)
    if (!model.held(j)) freeIdx.push_back(j);
  const int nf = static_cast<int>(freeIdx.size());
  std::vector<double> nq(nf * (nf + 1) / 2);
  for (int u = 0; u < nf; ++u)
    for (int v = 0; v <= u; ++v) packed(nq, u, v) = packed(N, freeIdx[u], freeIdx[v]);
  std::vector<int> regFree;
  SYMIN8(nf, nq, regFree);
  fit.regularised.clear();
  for (int u : regFree) fit.regularised.push_back(freeIdx[u - 1] + 1);
  std::fill(fit.Q.begin(), fit.Q.end(), 0.0);
  for (int u = 0; u < nf; ++u)
    for (int v = 0; v <= u; ++v) packed(fit.Q, freeIdx[u], freeIdx[v]) = packed(nq, u, v);
  for (int j = 0; j < fit.npar; ++j) {
    double sum = 0.0;
    for (int k = 0; k < fit.npar; ++k) sum += packed(fit.Q, j, k) * b[k];
    fit.dE[j] = sum / fit.S[j];
  }
}

// Post-fit residuals predicted by the corrections; returns the sum of squares of the
// angles used and counts them in FIT.NUSED.
double postFitResiduals(const FitkepObservations& OBS, ImprovementFit& fit) {
  double sum2 = 0.0;
  fit.nused = 0;
  for (int i = 0; i < OBS.NOBS; ++i) {
    ImprovementRow& r = fit.rows[i];
    for (int c = 0; c < 2; ++c) {
      double corr = 0.0;
      for (int j = 0; j < fit.npar; ++j) corr += r.a[c][j] * fit.dE[j];
      r.post[c] = (r.res[c] - corr) * kArcsec;
      if (OBS.MARK[i] == ' ') {
        ++fit.nused;
        sum2 += r.post[c] * r.post[c];
      }
    }
  }
  return sum2;
}

// The largest correction of the iteration in units of its parameter's standard
// deviation (sqrt(Q(j,j)) / S(j) times the RMS): FIT.RATIO and FIT.PARAMETER.  A held
// or dropped parameter (no deviation) has no correction.  An RMS of 0 (observations
// fitted exactly) gives no deviations: the ratio is then infinite unless every
// correction is 0.
void correctionRatio(const ImprovementModel& model, ImprovementFit& fit) {
  fit.ratio = 0.0;
  fit.parameter = 0;
  for (int j = 0; j < fit.npar; ++j) {
    if (model.held(j) || fit.dE[j] == 0.0) continue;
    const double sd = std::sqrt(std::fabs(packed(fit.Q, j, j))) / fit.S[j] * fit.rms / kArcsec;
    const double r = sd > 0.0 ? std::fabs(fit.dE[j]) / sd : HUGE_VAL;
    if (!(r <= fit.ratio)) fit.ratio = r, fit.parameter = j;
  }
}

// The convergence test of iteration FIT.ITER; PREVIOUS the ratio of the iteration
// before (0 for the first).
bool converged(const ImprovementModel& model, double SIGCAP, double previous, ImprovementFit& fit) {
  const double sigma = std::fmin(fit.rms, SIGCAP), tol = sigma * 0.001 / kArcsec;
  bool strict = true;
  for (int j = 0; j < fit.npar; ++j) {
    const double dE = model.scaledConvergence() ? std::fabs(fit.dE[j]) * fit.S[j] : std::fabs(fit.dE[j]);
    if (dE > tol * std::sqrt(std::fabs(packed(fit.Q, j, j)))) strict = false;
  }
  if (strict) return true;
  fit.atNoise = previous > 0.0 && fit.ratio <= kNoiseConvergence && fit.ratio >= 0.5 * previous;
  return fit.atNoise;
}
}  // namespace

void directionResiduals(const FitkepObservations& OBS, int i, const double d[3], double rho, ImprovementRow& row,
                        double dAlpha[3], double dDelta[3]) {
  const double ra = std::atan2(d[1], d[0]), de = std::asin(d[2] / rho);
  const double cdo = std::cos(OBS.RADE[i][1]);
  row.res[0] = fitkepReduceAngle(OBS.RADE[i][0] - ra) * cdo;
  row.res[1] = fitkepReduceAngle(OBS.RADE[i][1] - de);
  fitkepAnglePartials(d, rho, cdo, dAlpha, dDelta);
}

ImprovementFit improveOrbit(ImprovementModel& model, const FitkepObservations& OBS, double SIGCAP, int NITER) {
  ImprovementFit fit;
  fit.rows.resize(OBS.NOBS);
  std::vector<double> N(21);
  double b[6], previous = 0.0;
  for (fit.iter = 1; fit.iter <= NITER; ++fit.iter) {
    fit.npar = model.beginIteration();
    for (double& s : fit.S) s = 0.0;
    model.evaluate(fit.rows, fit.S);
    for (int j = 0; j < fit.npar; ++j) fit.S[j] = fit.S[j] > 0.0 ? std::sqrt(fit.S[j]) : 1.0;
    normalEquations(model, OBS, fit, N, b);
    solveCorrections(model, N, b, fit);
    const double sum2 = postFitResiduals(OBS, fit);
    fit.rms = model.iterationRms(sum2, fit.nused, fit.npar);
    if (!model.apply(fit.dE, fit.iter, fit.rms)) {
      fit.failed = true;
      return fit;
    }
    correctionRatio(model, fit);
    if (converged(model, SIGCAP, previous, fit)) break;
    previous = fit.ratio;
  }
  return fit;
}

void refitResiduals(ImprovementModel& model, const FitkepObservations& OBS, int nfree, double emptyRms,
                    ImprovementFit& fit) {
  double S[6] = {0, 0, 0, 0, 0, 0};
  model.evaluate(fit.rows, S);
  double sum2 = 0.0;
  fit.nused = 0;
  for (int i = 0; i < OBS.NOBS; ++i)
    for (int c = 0; c < 2; ++c) {
      fit.rows[i].post[c] = fit.rows[i].res[c] * kArcsec;
      if (OBS.MARK[i] == ' ') ++fit.nused, sum2 += fit.rows[i].post[c] * fit.rows[i].post[c];
    }
  fit.rms = fit.nused > nfree ? std::sqrt(sum2 / (fit.nused - nfree)) : emptyRms;
}

double scaledCovariance(const ImprovementFit& fit, int j, int k) {
  return fit.Q[PCKIDX(j + 1, k + 1) - 1] / (fit.S[j] * fit.S[k]);
}

bool improvementLimitReached(const std::string& routine, int IPRINT, int AUTO, int NITER, const ImprovementFit& fit,
                             const std::vector<std::string>& labels, const std::vector<double>& corr,
                             const std::vector<std::string>& units) {
  if (AUTO == 1 && IPRINT != 0)
    fitkepIterationLimit(routine, NITER, fit.rms, labels, corr, units, fit.ratio, labels[fit.parameter]);
  return fitkepProceedAnyway(AUTO, fit.rms, fit.ratio);
}

}  // namespace tl
