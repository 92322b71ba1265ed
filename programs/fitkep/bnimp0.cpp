#include "bnimp0.h"

#include <array>
#include <cmath>
#include <vector>

#include "exitrc.h"
#include "files.h"
#include "fitkepio.h"
#include "fitkepres.h"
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

struct Row {
  double res[2] = {0, 0};   // residuals (radians), alpha times cos delta
  double a[2][6] = {};      // design rows
  double post[2] = {0, 0};  // post-fit residuals (arcseconds)
  double dist = 0.0;
};
}  // namespace

void BNIMP0(int IPRINT, const std::string& TITLE, double& SIGCAP, int& NITER, int ISYS, FitkepObservations& OBS,
            double TREF, double T0, double GM, double C, int NSELE, int METHOD, int AUTO, const int AUTOV[5],
            double& A, double& E, double& XI, double& XNODE, double& PER, double& TPER, double& RMS, int& IRC) {
  IRC = 0;
  int FIX[6] = {0, 0, 0, 0, 0, 0};
  const bool planet = GM < 1.0;
  const std::string lenWord = planet ? "AU  " : "M   ", timeWord = planet ? "DAYS" : "SEC ";
  bool fixed = false;
  Bnimp0State& st = bnimp0State();
  if (METHOD == 1) {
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
    FIX[1] = FIX[4] = 1;
    fixed = answer == 'y' || answer == 'Y';
  }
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
  if (!fitkepEnoughObservations("BNIMP0", OBS, (E == 1.0 ? 5 : 6) - (fixed ? 2 : 0), IPRINT != 0)) {
    IRC = 3;
    return;
  }
  const int nobs = OBS.NOBS;
  const double entry[6] = {A, E, XI, XNODE, PER, TPER};
  std::vector<Row> rows(nobs);
  std::vector<double> N(21), Q(21);
  double b[6], S[6], dE[6] = {0, 0, 0, 0, 0, 0}, ele6[6] = {0, 0, 0, 0, 0, 0};
  int npar = 6, nused = 0, iter = 1;
  std::vector<int> regularised;  // parameters (1-based) SYMIN8 dropped in the last iteration
  bool held[6] = {false, false, false, false, false, false};  // parameters kept out of the fit
  bool converged = false;
  // Residuals, design rows and distances of every observation for the elements as they
  // stand (P the semi-latus rectum); the scale sums S of the unmarked observations.
  auto evaluate = [&](double p) {
    for (int j = 0; j < 6; ++j) S[j] = 0.0;
    for (int i = 0; i < nobs; ++i) {
      Row& r = rows[i];
      double X[3], V[3], DX[6][3], DV[6][3];
      RVPARP(GM, OBS.T[i] - TREF, ISYS, p, E, XI, XNODE, PER, TPER, X, V, DX, DV);
      const auto& R = OBS.OBSPOS[i];
      const double t0 = std::sqrt((X[0] - R[0]) * (X[0] - R[0]) + (X[1] - R[1]) * (X[1] - R[1]) +
                                  (X[2] - R[2]) * (X[2] - R[2])) / C;
      double d[3];
      for (int k = 0; k < 3; ++k) d[k] = X[k] - t0 * V[k] - R[k];
      const double rho = norm(d), tau = rho / C;
      double xe[3];
      for (int k = 0; k < 3; ++k) xe[k] = X[k] - tau * V[k];
      r.dist = norm(xe);
      const double ra = std::atan2(d[1], d[0]), de = std::asin(d[2] / rho);
      const double cdo = std::cos(OBS.RADE[i][1]);
      r.res[0] = fitkepReduceAngle(OBS.RADE[i][0] - ra) * cdo;
      r.res[1] = fitkepReduceAngle(OBS.RADE[i][1] - de);
      double dad[3], ddd[3];
      fitkepAnglePartials(d, rho, cdo, dad, ddd);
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
  };
  for (iter = 1; iter <= NITER; ++iter) {
    npar = E == 1.0 ? 5 : 6;
    const int s = npar == 5 ? 1 : 0;
    // Held elements (e and per after a circular first orbit) are no parameters of the
    // fit: their rows and columns stay out of the normal equations.
    for (int j = 0; j < 6; ++j) held[j] = fixed && npar == 6 && FIX[j] == 1;
    std::fill(N.begin(), N.end(), 0.0);
    for (int j = 0; j < 6; ++j) b[j] = 0.0;
    double p = E < 1.0 ? (1.0 - E * E) * A : (E > 1.0 ? (E * E - 1.0) * A : A);
    const double std6[6] = {A, E, XI, XNODE, PER, TPER};
    int rc = 0;
    ODETRF(1, 6, std6, ele6, rc);
    evaluate(p);
    for (int j = 0; j < npar; ++j) S[j] = S[j] > 0.0 ? std::sqrt(S[j]) : 1.0;
    for (int i = 0; i < nobs; ++i) {
      if (OBS.MARK[i] != ' ') continue;
      const Row& r = rows[i];
      for (int j = 0; j < npar; ++j) {
        if (held[j]) continue;
        b[j] += (r.a[0][j] * r.res[0] + r.a[1][j] * r.res[1]) / S[j];
        for (int k = 0; k <= j; ++k)
          if (!held[k])
            N[PCKIDX(j + 1, k + 1) - 1] += (r.a[0][j] * r.a[0][k] + r.a[1][j] * r.a[1][k]) / (S[j] * S[k]);
      }
    }
    // The free parameters' matrix is inverted alone; a held parameter's row and column
    // of the inverse are 0 (no correction, no deviation).
    std::vector<int> freeIdx;
    for (int j = 0; j < npar; ++j)
      if (!held[j]) freeIdx.push_back(j);
    const int nf = static_cast<int>(freeIdx.size());
    std::vector<double> nq(nf * (nf + 1) / 2);
    for (int u = 0; u < nf; ++u)
      for (int v = 0; v <= u; ++v) nq[PCKIDX(u + 1, v + 1) - 1] = N[PCKIDX(freeIdx[u] + 1, freeIdx[v] + 1) - 1];
    std::vector<int> regFree;
    SYMIN8(nf, nq, regFree);
    regularised.clear();
    for (int u : regFree) regularised.push_back(freeIdx[u - 1] + 1);
    std::fill(Q.begin(), Q.end(), 0.0);
    for (int u = 0; u < nf; ++u)
      for (int v = 0; v <= u; ++v) Q[PCKIDX(freeIdx[u] + 1, freeIdx[v] + 1) - 1] = nq[PCKIDX(u + 1, v + 1) - 1];
    for (int j = 0; j < npar; ++j) {
      double sum = 0.0;
      for (int k = 0; k < npar; ++k) sum += Q[PCKIDX(j + 1, k + 1) - 1] * b[k];
      dE[j] = sum / S[j];
    }
    double sum2 = 0.0;
    nused = 0;
    for (int i = 0; i < nobs; ++i) {
      Row& r = rows[i];
      for (int c = 0; c < 2; ++c) {
        double corr = 0.0;
        for (int j = 0; j < npar; ++j) corr += r.a[c][j] * dE[j];
        r.post[c] = (r.res[c] - corr) * kArcsec;
        if (OBS.MARK[i] == ' ') {
          ++nused;
          sum2 += r.post[c] * r.post[c];
        }
      }
    }
    if (!fixed) RMS = nused > npar ? std::sqrt(sum2 / (nused - npar)) : 1.0;
    else RMS = nused == 4 ? 0.0 : std::sqrt(sum2 / (nused - npar + 2));
    // Corrections.
    const double pNew = p + dE[0];
    if (pNew < 0.0) {
      IRC = 2;
      return;
    }
    p = pNew;
    if (!held[1] && npar == 6) E += dE[1];
    XI += dE[2 - s];
    XNODE += dE[3 - s];
    if (!held[4]) PER += dE[4 - s];
    TPER += dE[5 - s];
    if (E < 1.0) A = p / (1.0 - E * E);
    else if (E > 1.0) A = p / (E * E - 1.0);
    else A = p;
    // A diverging orbit (no finite elements or RMS) is a failure, never a result.
    if (!std::isfinite(RMS) || !std::isfinite(A) || !std::isfinite(E) || !std::isfinite(XI) ||
        !std::isfinite(XNODE) || !std::isfinite(PER) || !std::isfinite(TPER)) {
      A = entry[0], E = entry[1], XI = entry[2], XNODE = entry[3], PER = entry[4], TPER = entry[5];
      IRC = 2;
      return;
    }
    const double sigma = std::fmin(RMS, SIGCAP), tol = sigma * 0.001 / kArcsec;
    converged = true;
    for (int j = 0; j < npar; ++j)
      if (std::fabs(dE[j]) > tol * std::sqrt(std::fabs(Q[PCKIDX(j + 1, j + 1) - 1]))) converged = false;
    if (converged) break;
  }
  const int shown = iter;
  if (shown == NITER + 1) {
    if (E == 1.0) {
      fitkepFree(UNITNR.LUOUT, " UNSATISFACTORY CONVERGENCE FOR PARABOLIC SOLUTION");
      if (UNITNR.LUOUT != 6) fitkepFree(6, " UNSATISFACTORY CONVERGENCE FOR PARABOLIC SOLUTION");
    } else {
      if (AUTO == 1 && IPRINT != 0) {
        const double deg = 360.0 / kTwoPi;
        const std::vector<std::string> labels = {"P", "E", "I", "NODE", "PER", "TPER"};
        fitkepIterationLimit("BNIMP0", NITER, RMS, labels,
                             {dE[0], dE[1], dE[2] * deg, dE[3] * deg, dE[4] * deg, dE[5]},
                             {planet ? "AU" : "M", "", "DEG", "DEG", "DEG", planet ? "DAYS" : "SEC"});
      }
      if (!fitkepProceedAnyway(AUTO, RMS)) {
        IRC = 2;
        return;
      }
    }
  }
  // A negative eccentricity describes the orbit of eccentricity -E whose perihelion
  // lies opposite (PER + pi) and is passed half a period earlier or later: the
  // elements are returned and listed in that form.  E <= -1 has no such ellipse.
  const double eFitted = E;
  if (E <= -1.0) {
    fitkepFree(UNITNR.LUERR, "*** SR BNIMP0: THE FIT GAVE AN ECCENTRICITY OF -1 OR BELOW: NO ORBIT");
    A = entry[0], E = entry[1], XI = entry[2], XNODE = entry[3], PER = entry[4], TPER = entry[5];
    IRC = 2;
    return;
  }
  double tperShift = 0.0;  // half a period, signed (0: not folded)
  if (E < 0.0) {
    E = -E;
    PER = std::fmod(PER + kTwoPi / 2, kTwoPi);
    if (PER < 0.0) PER += kTwoPi;
    const double halfPeriod = kTwoPi / 2 * std::sqrt(A * A * A / GM);
    tperShift = TPER > 0.0 ? -halfPeriod : halfPeriod;  // the passage nearer to TREF
    TPER += tperShift;
  }
  // The residuals listed and their RMS are those of the orbit returned and listed:
  // computed afresh from its elements (the linear prediction of the last iteration
  // is that orbit's only at convergence).
  {
    double Sfit[6];
    std::copy(S, S + 6, Sfit);
    evaluate(E < 1.0 ? (1.0 - E * E) * A : (E > 1.0 ? (E * E - 1.0) * A : A));
    std::copy(Sfit, Sfit + 6, S);
    int nfree = 0;
    for (int j = 0; j < npar; ++j)
      if (!held[j]) ++nfree;
    double sum2 = 0.0;
    nused = 0;
    for (int i = 0; i < nobs; ++i)
      for (int c = 0; c < 2; ++c) {
        rows[i].post[c] = rows[i].res[c] * kArcsec;
        if (OBS.MARK[i] == ' ') ++nused, sum2 += rows[i].post[c] * rows[i].post[c];
      }
    if (nused > nfree) RMS = std::sqrt(sum2 / (nused - nfree));
    else RMS = fixed ? 0.0 : 1.0;
  }
  if (IPRINT == 0) return;

  // Standard deviations (angles in degrees), in the order p, e, i, node, per, T.
  const double deg = 360.0 / kTwoPi;
  double sd[6] = {0, 0, 0, 0, 0, 0};
  int map[6] = {0, 1, 2, 3, 4, 5};  // standard element -> parameter (-1: not a parameter)
  if (npar == 5) map[1] = -1, map[2] = 1, map[3] = 2, map[4] = 3, map[5] = 4;
  auto qq = [&](int j, int k) { return Q[PCKIDX(j + 1, k + 1) - 1] / (S[j] * S[k]); };
  for (int e = 0; e < 6; ++e) {
    if (map[e] < 0) continue;
    sd[e] = std::sqrt(std::fabs(qq(map[e], map[e]))) * RMS / kArcsec;
    if (e >= 2 && e <= 4) sd[e] *= deg;
  }
  if (tperShift != 0.0) {
    // TPER moved by half a period, which depends on p and e through a.
    const double e2 = eFitted * eFitted, p0 = A * (1.0 - e2);
    const double dShift = 1.5 * tperShift / A;  // d(shift)/da
    const double g[6] = {dShift / (1.0 - e2), dShift * 2.0 * eFitted * p0 / ((1.0 - e2) * (1.0 - e2)), 0.0, 0.0, 0.0,
                         1.0};
    double var = 0.0;
    for (int j = 0; j < 6; ++j)
      for (int k = 0; k < 6; ++k) var += g[j] * g[k] * qq(j, k);
    sd[5] = std::sqrt(std::fabs(var)) * RMS / kArcsec;
  }
  // Parameters the regularisation dropped (not those held fixed): no deviation.
  static const char* const kLabels[6] = {"P", "E", "I", "NODE", "PER", "TPER"};
  std::vector<std::string> notDetermined, withoutDeviation;
  for (int j : regularised) {
    const int e = npar == 5 && j >= 2 ? j : j - 1;  // standard element of parameter j
    if (fixed && FIX[j - 1] == 1) continue;
    notDetermined.push_back(kLabels[e]);
  }
  withoutDeviation = notDetermined;
  auto has = [&](const char* l) {
    for (const std::string& n : notDetermined)
      if (n == l) return true;
    return false;
  };
  // h, k depend on e, node and per; P, Q on i and node (listed for distant orbits).
  if (E != 1.0 && A >= 200.0 && !fixed && NSELE == 1) {
    if (has("E") || has("NODE") || has("PER")) withoutDeviation.insert(withoutDeviation.end(), {"H1", "K1"});
    if (has("I") || has("NODE")) withoutDeviation.insert(withoutDeviation.end(), {"H2", "K2"});
  }
  const double p = E < 1.0 ? (1.0 - E * E) * A : (E > 1.0 ? (E * E - 1.0) * A : A);
  const int lu = UNITNR.LUOUT;
  fitkepWrite(lu, "(//A80/' ',76('-'))", {TITLE});
  fitkepWrite(lu, "(//' ORBIT DETERMINATION WITHOUT PERTURBATIONS'/' -----------------------------------------'/"
                  "' # OBS         =',I4/' RMS           =',F10.2,' \"'/' TIME INTERVAL =',F12.3,1X,A4/"
                  "' # ITERATIONS  =',I4/)",
              {nused / 2, RMS, fitkepTimeSpan(OBS), timeWord, shown});
  const double tp = TPER + TREF;
  const std::string f10 =
      "(' P    =',F20.10,' +/-',F20.10,1X,A4/' A    =',F20.10,1X,A4/' E    =',F20.10,' +/-',F20.10/"
      "' I    =',F20.7,' +/-',F20.7,' (DEG)'/' NODE =',F20.7,' +/-',F20.7,' (DEG)'/"
      "' PER  =',F20.7,' +/-',F20.7,' (DEG)'/' TPER =',F20.7,' +/-',F20.7,1X,A4)";
  const std::string f6 =
      "(' P    =',F20.6,' +/-',F20.6,1X,A4/' A    =',F20.6,1X,A4/' E    =',F20.10,' +/-',F20.10/"
      "' I    =',F20.7,' +/-',F20.7,' (DEG)'/' NODE =',F20.7,' +/-',F20.7,' (DEG)'/"
      "' PER  =',F20.7,' +/-',F20.7,' (DEG)'/' TPER =',F20.7,' +/-',F20.7,1X,A4)";
  const std::string fd =
      "(' P    =',D20.10,' +/-',D20.10,1X,A4/' I    =',F20.7,' +/-',F20.7,' (DEG)'/"
      "' NODE =',F20.7,' +/-',F20.7,' (DEG)'/' PER  =',F20.7,' +/-',F20.7,' (DEG)'/"
      "' TPER =',F20.7,' +/-',F20.7,1X,A4)";
  auto full = [&](double aShown, double eShown, double eSd) {
    return fmt::Values{p,          sd[0],      lenWord,    aShown,     lenWord,    eShown, eSd,
                       XI * deg,   sd[2],      XNODE * deg, sd[3],     PER * deg,  sd[4],  tp,
                       sd[5],      timeWord};
  };
  // A hyperbola's semi-major axis is listed negative (a = p / (1 - e^2)).
  const double aList = E > 1.0 ? -A : A;
  // Held elements carry no deviation; every listed deviation assumes them, and the
  // parameters not determined, at the values listed.
  const std::vector<std::string> heldLabels =
      fixed ? std::vector<std::string>{"E", "PER"}
            : (E == 1.0 ? std::vector<std::string>{"E"} : std::vector<std::string>{});
  const fmt::Values parabola{p, sd[0], lenWord, XI * deg, sd[2], XNODE * deg, sd[3], PER * deg, sd[4], tp, sd[5],
                             timeWord};
  if (E == 1.0) fitkepWriteElements(lu, fd, parabola, withoutDeviation);
  else if (A < 200.0) fitkepWriteElements(lu, f10, full(aList, E, sd[1]), withoutDeviation, heldLabels);
  else {
    fitkepWriteElements(lu, f6, full(aList, E, sd[1]), withoutDeviation, heldLabels);
    if (NSELE == 1 && !fixed) {
      // Deviations of h, k, P, Q by linear propagation of the covariance of e, i, node, per.
      double hsd[4];
      fitkepHkpqDeviations(E, XI, XNODE, PER, [&](int j, int k) { return qq(1 + j, 1 + k); }, RMS / kArcsec, hsd);
      fitkepWriteElements(lu,
                          "(/' H1   =',F20.7,' +/-',F20.7/' K1   =',F20.7,' +/-',F20.7/' H2   =',F20.7,' +/-',F20.7/"
                          "' K2   =',F20.7,' +/-',F20.7/)",
                          {ele6[1], hsd[0], ele6[2], hsd[1], ele6[3], hsd[2], ele6[4], hsd[3]}, withoutDeviation);
    }
  }
  fitkepConditionalNote(lu, heldLabels, notDetermined);
  if (!notDetermined.empty()) fitkepUndeterminedReport("BNIMP0", notDetermined, withoutDeviation);
  if (tperShift != 0.0) {
    const std::vector<std::string> note = fmt::writeRecords(
        "(/' ### SR BNIMP0: THE FIT GAVE A NEGATIVE ECCENTRICITY, E =',F14.10/"
        "16X,'LISTED AS THE SAME ORBIT: E =',F13.10,', PER + 180 DEG, TPER MOVED BY',F16.7,1X,A4/"
        "16X,'(HALF A PERIOD), WITH THE STANDARD DEVIATIONS CARRIED OVER')",
        {eFitted, E, tperShift, timeWord});
    for (int unit : {UNITNR.LUERR, lu}) {
      for (const std::string& l : note) writeLine(unit, l);
      if (lu == UNITNR.LUERR) break;
    }
  }

  // Residual table.
  std::vector<std::array<double, 2>> post(nobs);
  std::vector<double> dist(nobs);
  for (int i = 0; i < nobs; ++i) post[i] = {rows[i].post[0], rows[i].post[1]}, dist[i] = rows[i].dist;
  // The file's header labels every column of the record: the two residuals, the
  // mark, the observed direction and the distance from the central body (the Sun or
  // the Earth; the improvement with perturbations writes the topocentric distance).
  fitkepResidualTable("BNIMP0",
                      "(//' RESIDUALS IN RIGHT ASCENSION AND DECLINATION'/"
                      "' --------------------------------------------'/"
                      "'   #       TIME           RA*COS(DE)     DE    MARK','       RA           DE            "
                      "Cen.Dist.'/'                            (\")          (\")',13X,'(DEG)',8X,'(DEG)'/)",
                      OBS, post, dist, RMS);

  // Element listing.
  const int lf = fitkepOpenResult("ELEFIL", "BNIMP0");
  fitkepWrite(lf, "(A80/' ',76('-')/)", {TITLE});
  const std::string epochLine = "(' REFERENCE EPOCH (MJD):',F20.9/)";
  const std::string rmsLine = "(/A7,F10.2)";
  if (E == 1.0) {
    if (p < 200.0) fitkepWriteElements(lf, f10, full(0.0, 1.0, 0.0), withoutDeviation, heldLabels);
    else {
      fitkepWrite(lf, epochLine, {T0});
      fitkepWriteElements(lf, f6, full(0.0, 1.0, 0.0), withoutDeviation, heldLabels);
    }
  } else if (A < 200.0) {
    fitkepWriteElements(lf, f10, full(aList, E, sd[1]), withoutDeviation, heldLabels);
  } else {
    fitkepWrite(lf, epochLine, {T0});
    fitkepWriteElements(lf, f6, full(aList, E, sd[1]), withoutDeviation, heldLabels);
  }
  fitkepConditionalNote(lf, heldLabels, notDetermined);
  if (E != 1.0 && A >= 200.0) fitkepWrite(lf, rmsLine, {" RMS  =", RMS});
  closeUnit(lf);
}

}  // namespace tl
