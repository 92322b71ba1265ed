#include "bnimp0.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "exitrc.h"
#include "files.h"
#include "fitkepio.h"
#include "fitkepres.h"
#include "improvementcore.h"
#include "improvementlisting.h"
#include "kepconv.h"
#include "obstimes.h"
#include "matutil.h"
#include "numutil.h"
#include "rvparp.h"
#include "unitnr.h"
#include "units.h"
#include "vecmat.h"

namespace tl {

Bnimp0State& bnimp0State() {
  static Bnimp0State s;
  return s;
}

namespace {
constexpr double kArcsec = 206264.8;
constexpr double kTwoPi = 6.283185307179586476925;

// p from the semi-major axis A (p itself for a parabola).
double semiLatus(double A, double E) { return E < 1.0 ? (1.0 - E * E) * A : (E > 1.0 ? (E * E - 1.0) * A : A); }

// The two-body model of the improvement: the standard elements (p, e, i, node, per,
// T; five without e for a parabola) on an orbit with light time; e and per held after
// a circular first orbit when the user fixes them.
class TwoBodyModel : public ImprovementModel {
 public:
  TwoBodyModel(const FitkepObservations& obs, int isys, double tref, double gm, double c, bool fixed, double& A,
               double& E, double& XI, double& XNODE, double& PER, double& TPER)
      : OBS(obs), ISYS(isys), TREF(tref), GM(gm), C(c), fixed(fixed), A(A), E(E), XI(XI), XNODE(XNODE), PER(PER),
        TPER(TPER), entry{A, E, XI, XNODE, PER, TPER} {}

  int beginIteration() override {
    npar = E == 1.0 ? 5 : 6;
    p = semiLatus(A, E);
    const double std6[6] = {A, E, XI, XNODE, PER, TPER};
    int rc = 0;
    ODETRF(1, 6, std6, ele6, rc);
    return npar;
  }
  // Held elements (e and per after a circular first orbit) are no parameters of the fit.
  bool held(int j) const override { return fixed && npar == 6 && (j == 1 || j == 4); }
  void evaluate(std::vector<ImprovementRow>& rows, double S[6]) override;
  double iterationRms(double sum2, int nused, int n) const override {
    if (!fixed) return ImprovementModel::iterationRms(sum2, nused, n);
    return nused == 4 ? 0.0 : std::sqrt(sum2 / (nused - n + 2));
  }
  bool apply(const double dE[6], int iter, double rms) override;
  // The elements of the call back: the iteration diverged.
  void restore() { A = entry[0], E = entry[1], XI = entry[2], XNODE = entry[3], PER = entry[4], TPER = entry[5]; }

  const FitkepObservations& OBS;
  const int ISYS;
  const double TREF, GM, C;
  const bool fixed;
  double &A, &E, &XI, &XNODE, &PER, &TPER;
  const double entry[6];
  int npar = 6;
  double p = 0.0;
  double ele6[6] = {0, 0, 0, 0, 0, 0};  // element set 6 of the last iteration (block H)
};

// Residuals, design rows and distances of every observation for the elements as they
// stand: position, velocity and partials from RVPARP, the light time, the observed
// direction against the computed one and the partials of the angles.
void TwoBodyModel::evaluate(std::vector<ImprovementRow>& rows, double S[6]) {
  const double pl = semiLatus(A, E);
  for (int i = 0; i < OBS.NOBS; ++i) {
    ImprovementRow& r = rows[i];
    double X[3], V[3], DX[6][3], DV[6][3];
    RVPARP(GM, OBS.T[i] - TREF, ISYS, pl, E, XI, XNODE, PER, TPER, X, V, DX, DV);
    const auto& R = OBS.OBSPOS[i];
    const double t0 = std::sqrt((X[0] - R[0]) * (X[0] - R[0]) + (X[1] - R[1]) * (X[1] - R[1]) +
                                (X[2] - R[2]) * (X[2] - R[2])) / C;
    double d[3];
    for (int k = 0; k < 3; ++k) d[k] = X[k] - t0 * V[k] - R[k];
    const double rho = norm(d), tau = rho / C;
    double xe[3];
    for (int k = 0; k < 3; ++k) xe[k] = X[k] - tau * V[k];
    r.dist = norm(xe);
    double dad[3], ddd[3];
    directionResiduals(OBS, i, d, rho, r, dad, ddd);
    double col[2][6];
    for (int j = 0; j < 6; ++j) {
      const double rdot = (d[0] * DX[j][0] + d[1] * DX[j][1] + d[2] * DX[j][2]) / rho;
      col[0][j] = col[1][j] = 0.0;
      for (int k = 0; k < 3; ++k) {
        const double dd = DX[j][k] - tau * DV[j][k] - V[k] / C * rdot;
        col[0][j] += dad[k] * dd;
        col[1][j] += ddd[k] * dd;
      }
    }
    // A parabola has no e among its parameters: the columns after it move up.
    for (int c = 0; c < 2; ++c) {
      if (npar == 5) {
        r.a[c][0] = col[c][0];
        for (int j = 1; j < 5; ++j) r.a[c][j] = col[c][j + 1];
        r.a[c][5] = 0.0;
      } else {
        for (int j = 0; j < 6; ++j) r.a[c][j] = col[c][j];
      }
    }
    if (OBS.MARK[i] == ' ')
      for (int j = 0; j < npar; ++j) S[j] += r.a[0][j] * r.a[0][j] + r.a[1][j] * r.a[1][j];
  }
}

// Corrections: p < 0 is a failure (the elements of the iteration before stay), as is
// an orbit that diverges to values that are not numbers (the elements of the call).
bool TwoBodyModel::apply(const double dE[6], int /*iter*/, double rms) {
  const int s = npar == 5 ? 1 : 0;
  const double pNew = p + dE[0];
  if (pNew < 0.0) return false;
  p = pNew;
  if (!held(1) && npar == 6) E += dE[1];
  XI += dE[2 - s];
  XNODE += dE[3 - s];
  if (!held(4)) PER += dE[4 - s];
  TPER += dE[5 - s];
  if (E < 1.0) A = p / (1.0 - E * E);
  else if (E > 1.0) A = p / (E * E - 1.0);
  else A = p;
  if (!std::isfinite(rms) || !std::isfinite(A) || !std::isfinite(E) || !std::isfinite(XI) || !std::isfinite(XNODE) ||
      !std::isfinite(PER) || !std::isfinite(TPER)) {
    restore();
    return false;
  }
  return true;
}

// The question "FIX e AND per?" after a circular first orbit (automatic mode: AUTOV[4]
// answers; 1 yes, 0 no, other values the last answer); true when they are fixed.
bool fixQuestion(int AUTO, const int AUTOV[5]) {
  Bnimp0State& st = bnimp0State();
  char answer = st.fixAnswer;
  if (AUTO == 1) {
    if (AUTOV[4] == 1) answer = 'y';
    else if (AUTOV[4] == 0) answer = 'n';
  } else {
    fitkepFree(6, "FIX e AND per?");
    if (!fitkepReadAnswer(answer)) {
      // The end of the input: the improvement cannot be chosen, as at the questions before.
      fitkepReadFailure("SR BNIMP0", "READ  ", -1);
      EXITRC(2);
    }
  }
  st.fixAnswer = answer;
  return answer == 'y' || answer == 'Y';
}

// A negative eccentricity describes the orbit of eccentricity -E whose perihelion
// lies opposite (PER + pi) and is passed half a period earlier or later: the elements
// are returned and listed in that form.  Returns the shift of TPER (0: not folded).
double foldNegativeEccentricity(double GM, double A, double& E, double& PER, double& TPER) {
  if (E >= 0.0) return 0.0;
  E = -E;
  PER += kTwoPi / 2;  // reduced to one turn with the node by the caller
  const double halfPeriod = kTwoPi / 2 * std::sqrt(A * A * A / GM);
  const double shift = TPER > 0.0 ? -halfPeriod : halfPeriod;  // the passage nearer to TREF
  TPER += shift;
  return shift;
}

// Standard deviations (angles in degrees) of p, e, i, node, per, T from the fit, T's
// including the half period a folded eccentricity moved it by (it depends on p and e
// through a).
void elementDeviations(const ImprovementFit& fit, double A, double eFitted, double tperShift, double RMS,
                       double sd[6]) {
  const double deg = 360.0 / kTwoPi;
  int map[6] = {0, 1, 2, 3, 4, 5};  // standard element -> parameter (-1: not a parameter)
  if (fit.npar == 5) map[1] = -1, map[2] = 1, map[3] = 2, map[4] = 3, map[5] = 4;
  for (int e = 0; e < 6; ++e) {
    sd[e] = 0.0;
    if (map[e] < 0) continue;
    sd[e] = std::sqrt(std::fabs(scaledCovariance(fit, map[e], map[e]))) * RMS / kArcsec;
    if (e >= 2 && e <= 4) sd[e] *= deg;
  }
  if (tperShift == 0.0) return;
  const double e2 = eFitted * eFitted, p0 = A * (1.0 - e2);
  const double dShift = 1.5 * tperShift / A;  // d(shift)/da
  const double g[6] = {dShift / (1.0 - e2), dShift * 2.0 * eFitted * p0 / ((1.0 - e2) * (1.0 - e2)), 0.0, 0.0, 0.0,
                       1.0};
  double var = 0.0;
  for (int j = 0; j < 6; ++j)
    for (int k = 0; k < 6; ++k) var += g[j] * g[k] * scaledCovariance(fit, j, k);
  sd[5] = std::sqrt(std::fabs(var)) * RMS / kArcsec;
}

// The parameters the regularisation dropped (not those held fixed), and the elements
// listed without a deviation: those, and h, k (on e, node, per) and P, Q (on i, node)
// when the non-singular elements are listed.
void undeterminedElements(const ImprovementFit& fit, bool fixed, bool hkpq, ImprovementReport& r) {
  static const char* const kLabels[6] = {"P", "E", "I", "NODE", "PER", "TPER"};
  for (int j : fit.regularised) {
    const int e = fit.npar == 5 && j >= 2 ? j : j - 1;  // standard element of parameter j
    if (fixed && (j == 2 || j == 5)) continue;
    r.notDetermined.push_back(kLabels[e]);
  }
  r.conditionalOn = r.withoutDeviation = r.notDetermined;
  auto has = [&](const char* l) {
    return std::find(r.notDetermined.begin(), r.notDetermined.end(), l) != r.notDetermined.end();
  };
  if (hkpq) {
    if (has("E") || has("NODE") || has("PER")) r.withoutDeviation.insert(r.withoutDeviation.end(), {"H1", "K1"});
    if (has("I") || has("NODE")) r.withoutDeviation.insert(r.withoutDeviation.end(), {"H2", "K2"});
  }
}

// The results of the improvement as listed: the blocks by the kind of orbit (parabola,
// near, distant), held and undetermined elements, the folded eccentricity.
ImprovementReport twoBodyReport(const TwoBodyModel& m, const ImprovementFit& fit, const std::string& TITLE,
                                double T0, int NSELE, int shown, double eFitted, double tperShift) {
  ImprovementReport r;
  r.routine = "BNIMP0", r.title = TITLE, r.heading = "WITHOUT PERTURBATIONS", r.distance = "Cen.Dist.";
  r.planet = m.GM < 1.0, r.nused = fit.nused, r.iterations = shown, r.rms = fit.rms, r.T0 = T0;
  r.noiseRatio = fit.atNoise ? fit.ratio : 0.0, r.noise = "TWO-BODY COMPUTATION";
  const double A = m.A, E = m.E;
  r.p = semiLatus(A, E), r.xi = m.XI, r.xnode = m.XNODE, r.per = m.PER, r.tper = m.TPER + m.TREF;
  elementDeviations(fit, A, eFitted, tperShift, fit.rms, r.sd);
  // A hyperbola's semi-major axis is listed negative (a = p / (1 - e^2)).
  const double aList = E > 1.0 ? -A : A;
  r.listing = {aList, E, r.sd[1]};
  r.file = E == 1.0 ? ListedShape{0.0, 1.0, 0.0} : r.listing;
  r.parabola = E == 1.0;
  r.far = A >= 200.0;
  r.fileFar = E == 1.0 ? r.p >= 200.0 : A >= 200.0;
  r.fileRms = E != 1.0 && A >= 200.0;
  r.hkpq = NSELE == 1 && !m.fixed;
  undeterminedElements(fit, m.fixed, E != 1.0 && A >= 200.0 && r.hkpq, r);
  if (!r.parabola && r.far && r.hkpq) {
    // Deviations of h, k, P, Q by linear propagation of the covariance of e, i, node, per.
    for (int k = 0; k < 4; ++k) r.hk[k] = m.ele6[k + 1];
    fitkepHkpqDeviations(E, m.XI, m.XNODE, m.PER, [&](int j, int k) { return scaledCovariance(fit, 1 + j, 1 + k); },
                         fit.rms / kArcsec, r.hkSd);
  }
  // Held elements carry no deviation; every listed deviation assumes them, and the
  // parameters not determined, at the values listed.
  r.held = m.fixed ? std::vector<std::string>{"E", "PER"}
                   : (E == 1.0 ? std::vector<std::string>{"E"} : std::vector<std::string>{});
  r.eFitted = eFitted, r.tperShift = tperShift;
  r.post.resize(fit.rows.size());
  r.dist.resize(fit.rows.size());
  for (std::size_t i = 0; i < fit.rows.size(); ++i)
    r.post[i] = {fit.rows[i].post[0], fit.rows[i].post[1]}, r.dist[i] = fit.rows[i].dist;
  return r;
}
}  // namespace

void BNIMP0(int IPRINT, const std::string& TITLE, double& SIGCAP, int& NITER, int ISYS, FitkepObservations& OBS,
            double TREF, double T0, double GM, double C, int NSELE, int METHOD, int AUTO, const int AUTOV[5],
            double& A, double& E, double& XI, double& XNODE, double& PER, double& TPER, double& RMS, int& IRC) {
  IRC = 0;
  const bool fixed = METHOD == 1 && fixQuestion(AUTO, AUTOV);
  // Held: the circular orbit (e = 0, per = 0, TPER the passage through the node)
  // is iterated to convergence with e and per kept out of the fit, so that the orbit
  // listed is the least-squares circular orbit whose residuals are listed.
  if (fixed && E != 0.0 && E < 1.0) {
    TPER -= PER / std::sqrt(GM / (A * A * A));
    E = 0.0, PER = 0.0;
  } else if (fixed && E == 0.0 && PER != 0.0) {
    TPER -= PER / std::sqrt(GM / (A * A * A));
    PER = 0.0;
  }
  // Fewer angles than free parameters: no improvement, no file (IRC 3).
  if (!fitkepEnoughObservations("BNIMP0", OBS, (E == 1.0 ? 5 : 6) - (fixed ? 2 : 0), IPRINT != 0, AUTO)) {
    IRC = 3;
    return;
  }
  // Observations whose epochs the pole file does not give and that move too fast for
  // the second their time scale may be off: no improvement (IRC 3).  The first orbit's
  // silent improvements (IPRINT 0) use them: they only start the listed improvement.
  if (IPRINT != 0 && !fitkepEpochsUsable("BNIMP0", OBS, true, AUTO)) {
    IRC = 3;
    return;
  }
  TwoBodyModel model(OBS, ISYS, TREF, GM, C, fixed, A, E, XI, XNODE, PER, TPER);
  ImprovementFit fit = improveOrbit(model, OBS, SIGCAP, NITER);
  RMS = fit.rms;
  if (fit.failed) {
    IRC = 2;
    return;
  }
  const int shown = fit.iter;
  if (shown == NITER + 1) {
    if (E == 1.0) {
      fitkepBothFree(" UNSATISFACTORY CONVERGENCE FOR PARABOLIC SOLUTION");
    } else {
      const double deg = 360.0 / kTwoPi, *dE = fit.dE;
      const bool planet = GM < 1.0;
      if (!improvementLimitReached("BNIMP0", IPRINT, AUTO, NITER, fit, {"P", "E", "I", "NODE", "PER", "TPER"},
                                   {dE[0], dE[1], dE[2] * deg, dE[3] * deg, dE[4] * deg, dE[5]},
                                   {planet ? "AU" : "M", "", "DEG", "DEG", "DEG", planet ? "DAYS" : "SEC"})) {
        IRC = 2;
        return;
      }
    }
  }
  const double eFitted = E;
  if (E <= -1.0) {
    fitkepFree(UNITNR.LUERR, "### SR BNIMP0: THE FIT GAVE AN ECCENTRICITY OF -1 OR BELOW: NO ORBIT (THE FIRST ORBIT AGAIN)");
    model.restore();
    IRC = 2;
    return;
  }
  const double tperShift = foldNegativeEccentricity(GM, A, E, PER, TPER);
  // Node and perihelion as one turn, 0 to 360 degrees: the iterations add their
  // corrections without reducing them.
  XNODE = fitkepAngle0To2Pi(XNODE);
  PER = fitkepAngle0To2Pi(PER);
  // The residuals listed and their RMS are those of the orbit returned and listed:
  // computed afresh from its elements (the linear prediction of the last iteration
  // is that orbit's only at convergence).
  int nfree = 0;
  for (int j = 0; j < fit.npar; ++j)
    if (!model.held(j)) ++nfree;
  refitResiduals(model, OBS, nfree, fixed ? 0.0 : 1.0, fit);
  RMS = fit.rms;
  if (IPRINT == 0) return;
  writeImprovementResults(twoBodyReport(model, fit, TITLE, T0, NSELE, shown, eFitted, tperShift), OBS);
}

}  // namespace tl
