#include "bnimpp.h"

#include <algorithm>

#include <cmath>
#include <vector>

#include "constants.h"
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
#include "plaele.h"
#include "poleva.h"
#include "precnut.h"
#include "rdftkx.h"
#include "rvparp.h"
#include "sunmoon.h"
#include "thirdbody.h"
#include "unitnr.h"
#include "units.h"
#include "vecmat.h"

namespace tl {

BnimppState& bnimppState() {
  static BnimppState s;
  return s;
}

namespace {
constexpr double kArcsec = 206264.8;
constexpr double kTwoPi = 6.283185307179586476925;
constexpr double kAu = 149597870660.0;
constexpr double kEarthMass = 3.0032175355688505e-06;
constexpr double kC20 = 0.00048416954814456403;
constexpr int kNeq = 21;

void mul(const double M[3][3], const double v[3], double w[3]) {
  for (int i = 0; i < 3; ++i) w[i] = M[i][0] * v[0] + M[i][1] * v[1] + M[i][2] * v[2];
}
void mulT(const double M[3][3], const double v[3], double w[3]) {
  for (int i = 0; i < 3; ++i) w[i] = M[0][i] * v[0] + M[1][i] * v[1] + M[2][i] * v[2];
}

// Oblateness acceleration of the vector D (integration frame) added to F: D is
// rotated into the true equator of date, the zonal term of degree 2 evaluated and
// the result rotated back.
void oblateness(const BnimppState& st, const double D[3], double F[3]) {
  double m[3], t[3];
  mul(st.P, D, m);
  mul(st.N, m, t);
  const double r2 = dot(t, t), r = std::sqrt(r2), r5 = r2 * r2 * r;
  const double c[3] = {1.0, 1.0, 3.0};
  double a[3];
  for (int k = 0; k < 3; ++k) a[k] = st.K * t[k] * (c[k] - 5.0 * t[2] * t[2] / r2) / r5;
  mulT(st.N, a, m);
  mulT(st.P, m, t);
  for (int k = 0; k < 3; ++k) F[k] += t[k];
}

void addBody(double gm, const double X[3], const double B[4], double F[3], double G[9]) {
  TBDACC(gm, X, B, F);
  double g[9];
  TBDGRD(gm, X, B, g);
  for (int k = 0; k < 9; ++k) G[k] += g[k];
}

}  // namespace

void DEQFIT(double T, const double* Y, double* F) {
  BnimppState& st = bnimppState();
  const double GM = st.GM;
  const double X[3] = {Y[0], Y[1], Y[2]};
  const double r2 = dot(X, X), r = std::sqrt(r2), r3 = r2 * r;
  for (int k = 0; k < 3; ++k) F[k] = -GM * X[k] / r3;
  double G[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};  // column-major, symmetric
  const FitkepPlanets& pl = fitkepPlanets();
  const bool satellite = GM > 1e10;
  bool oblate = false;
  if (!satellite) {
    if (st.first) {
      st.first = false;
      st.K = -std::sqrt(5.0) * 1.5 * GM * kEarthMass * CONSTS.AE * CONSTS.AE / 2.237952290600609e22 * kC20;
      PRECMT(2, 5.0, T, st.P);
      NUTAMT(2, 2.0, T, st.N);
    }
    const double gmMoon = GM * 3.694283846965965e-08;
    for (int n = 0; n < pl.NPLA; ++n) {
      const int k = pl.PLALIST[n];
      double ele[6], xl = 0.0, mass = 0.0;
      PLAELE(T, k, 2000.0, ele, xl, mass);
      double B[4];
      if (k == 3) {
        double sun[4], moon[4];
        SUNPOS(2, 0.5, T, sun);
        MOONPOS(2, 0.5, T, moon);
        double M[4];
        for (int c = 0; c < 3; ++c) B[c] = -sun[c] / kAu, M[c] = (moon[c] - sun[c]) / kAu;
        B[3] = norm(B);
        M[3] = norm(M);
        addBody(gmMoon, X, M, F, G);
        const double D[3] = {X[0] - B[0], X[1] - B[1], X[2] - B[2]};
        if (norm(D) < 0.01) oblateness(st, D, F);
        addBody(GM * kEarthMass, X, B, F, G);
      } else {
        double v[3];
        KEPRV(GM * (1.0 + mass), 2, ele[0], ele[1], ele[2], ele[3], ele[4], ele[5], T, B, v);
        B[3] = norm(B);
        addBody(GM * mass, X, B, F, G);
      }
    }
  } else {
    if (st.first) {
      st.first = false;
      st.K = -std::sqrt(5.0) * 1.5 * GM * CONSTS.AE * CONSTS.AE * kC20;
      const double mjd = (T - st.TREF) / 86400.0 + st.T0 + 0.0005924074074074074;
      PRECMT(2, 5.0, mjd, st.P);
      NUTAMT(2, 2.0, mjd, st.N);
    }
    const double mjd = (T - st.TREF) / 86400.0 + st.T0 + 0.0005924074074074074;
    oblate = pl.PLALIST[0] == 1;
    if (oblate) oblateness(st, X, F);
    double B[4];
    if (pl.PLALIST[1] == 1) {
      MOONPOS(2, 0.5, mjd, B);
      addBody(CONSTS.GMM, X, B, F, G);
    }
    if (pl.PLALIST[2] == 1) {
      SUNPOS(2, 0.5, mjd, B);
      addBody(CONSTS.GMS, X, B, F, G);
    }
  }
  // Gradient of the acceleration.
  double A[3][3];
  const double r5 = r3 * r2, r7 = r5 * r2, z2 = X[2] * X[2];
  const double c[3] = {1.0, 1.0, 3.0};
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) {
      A[i][k] = GM / r3 * (3.0 * X[i] * X[k] / r2 - (i == k ? 1.0 : 0.0)) + G[k * 3 + i];
      if (oblate) {
        const double cp = (i == 2 || k == 2) ? 3.0 : 1.0;
        A[i][k] += st.K * ((i == k ? (c[i] - 5.0 * z2 / r2) / r5 : 0.0) + 5.0 * X[i] * X[k] * (7.0 * z2 / r2 - cp) / r7 -
                           (i == 2 && k == 2 ? 10.0 * z2 / r7 : 0.0));
      }
    }
  for (int j = 1; j < kNeq / 3; ++j)
    for (int i = 0; i < 3; ++i)
      F[3 * j + i] = A[i][0] * Y[3 * j] + A[i][1] * Y[3 * j + 1] + A[i][2] * Y[3 * j + 2];
}

namespace {
// The model of the improvement with perturbations: the position and velocity at TREF,
// integrated with their variational equations from TREF forward through the later
// observations and backward through the earlier ones (in time order whatever the
// table's order), the light time iterated on the integrated orbit; corrections
// damped to a third when one exceeds a fifth of the state, convergence judged on the
// scaled corrections.
class PerturbedModel : public ImprovementModel {
 public:
  PerturbedModel(const FitkepObservations& obs, double tref, double c, double tol, double h0, double R0[3],
                 double V0[3])
      : OBS(obs), TREF(tref), C(c), tol(tol), h0(h0), R0(R0), V0(V0), R0in{R0[0], R0[1], R0[2]},
        V0in{V0[0], V0[1], V0[2]}, order(obs.NOBS) {
    const int nobs = OBS.NOBS;
    for (int i = 0; i < nobs; ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return OBS.T[a] < OBS.T[b]; });
    firstFwd = nobs;
    for (int k = 0; k < nobs; ++k)
      if (OBS.T[order[k]] >= TREF) {
        firstFwd = k;
        break;
      }
  }
  int beginIteration() override { return 6; }
  void evaluate(std::vector<ImprovementRow>& rows, double S[6]) override;
  bool apply(const double dE[6], int iter, double rms) override;
  bool scaledConvergence() const override { return true; }

 private:
  // Moves the integration on by whole spans until the epoch T lies in the current
  // polynomial's span (direction D); 100000 spans end the run.
  void reach(double T, int d);
  // Residuals, design rows and topocentric distance of observation I from the
  // current polynomial.
  void observe(int i, ImprovementRow& r, double S[6]);

  const FitkepObservations& OBS;
  const double TREF, C, tol, h0;
  double* R0;
  double* V0;
  const double R0in[3], V0in[3];
  std::vector<int> order;
  int firstFwd = 0;
  std::vector<double> coef = std::vector<double>(kNeq * 13), y0 = std::vector<double>(2 * kNeq),
                      y = std::vector<double>(2 * kNeq), derr = std::vector<double>(2 * kNeq);
  double H = 0.0, t0 = 0.0, hnew = 0.0;
  int q = 12, incr = 2, ier = 0;
};

void PerturbedModel::reach(double T, int d) {
  BnimppState& st = bnimppState();
  const ErrPrc errprc = st.error.procedure();
  int spans = 0;
  while (d > 0 ? T > t0 + hnew : T < t0 + hnew) {
    if (++spans > 100000 || !std::isfinite(hnew) || hnew == 0.0) {
      fitkepWrite(UNITNR.LUERR, "(//' *** SR BNIMPP: NUMERICAL INTEGRATION FAILED'//'EXCEEDED MAXIMUM NUMBER OF "
                                "STEPS')");
      EXITRC(2);
    }
    POLEVA(2, q, kNeq, hnew, H, coef.data(), y0.data());
    t0 += hnew;
    H = hnew;
    st.integrator.COLLEC(DEQFIT, errprc, 2, q, incr, 0, 1, kNeq, H, t0, y0.data(), tol, coef.data(), hnew,
                         derr.data(), ier);
  }
}

void PerturbedModel::observe(int i, ImprovementRow& r, double S[6]) {
  // Light time on the integrated orbit.
  const auto& op = OBS.OBSPOS[i];
  double rho = 0.0, dv[3];
  for (int it = 0; it < 3; ++it) {
    POLEVA(2, q, kNeq, OBS.T[i] - t0 - rho / C, H, coef.data(), y.data());
    for (int k = 0; k < 3; ++k) dv[k] = y[k] - op[k];
    rho = norm(dv);
  }
  r.dist = rho;
  double dad[3], ddd[3];
  directionResiduals(OBS, i, dv, rho, r, dad, ddd);
  for (int j = 0; j < 6; ++j) {
    const double* px = &y[3 * (j + 1)];
    r.a[0][j] = dot(dad, px);
    r.a[1][j] = dot(ddd, px);
    if (OBS.MARK[i] == ' ') S[j] += r.a[0][j] * r.a[0][j] + r.a[1][j] * r.a[1][j];
  }
}

// One pass along the orbit of the state R0, V0 at TREF.  The backward pass starts
// with the negative of the step the forward pass ended with.
void PerturbedModel::evaluate(std::vector<ImprovementRow>& rows, double S[6]) {
  BnimppState& st = bnimppState();
  const ErrPrc errprc = st.error.procedure();
  const int nobs = OBS.NOBS;
  H = h0;
  for (int d : {+1, -1}) {
    H = d * std::fabs(H);
    const int start = d > 0 ? firstFwd : firstFwd - 1, stop = d > 0 ? nobs : -1;
    t0 = TREF, hnew = 0.0;
    q = 12, incr = 2, ier = 0;
    for (int pos = start; pos != stop; pos += d) {
      const int i = order[pos];
      if (pos == start) {
        std::fill(y0.begin(), y0.end(), 0.0);
        for (int k = 0; k < 3; ++k) {
          y0[k] = R0[k];
          y0[kNeq + k] = V0[k];
          y0[3 * (k + 1) + k] = 1.0;
          y0[kNeq + 3 * (k + 4) + k] = 1.0;
        }
        t0 = TREF;
        st.integrator.COLLEC(DEQFIT, errprc, 2, q, incr, 1, 1, kNeq, H, t0, y0.data(), tol, coef.data(), hnew,
                             derr.data(), ier);
      }
      reach(OBS.T[i], d);
      observe(i, rows[i], S);
    }
  }
}

// Damping of big corrections: a third of the correction when a component exceeds a
// fifth (held in single precision) of |R0| or |V0|, with the message once.  A diverging
// orbit is a failure, never a result (R0, V0 of the call back).
bool PerturbedModel::apply(const double dE[6], int iter, double rms) {
  const double big = static_cast<double>(0.2f);
  const double rn = norm(R0);
  const double vn = norm(V0);
  double f = 1.0;
  for (int k = 0; k < 3; ++k)
    if (std::fabs(dE[k]) / rn > big || std::fabs(dE[k + 3]) / vn > big) f = 3.0;
  if (f == 3.0) fitkepWrite(UNITNR.LUERR, "(//' *** SR BNIMPP: BIG CORRECTIONS IN ITER-STEP',I3//)", {iter});
  for (int k = 0; k < 3; ++k) R0[k] += dE[k] / f, V0[k] += dE[k + 3] / f;
  bool finite = std::isfinite(rms);
  for (int k = 0; k < 3; ++k) finite = finite && std::isfinite(R0[k]) && std::isfinite(V0[k]);
  if (finite) return true;
  for (int k = 0; k < 3; ++k) R0[k] = R0in[k], V0[k] = V0in[k];
  return false;
}

// The elements of the final state with their deviations: the covariance of the
// state propagated to the elements, C = J^-1 QQ J^-T with J = d(X, V)/d(p, e, i, node,
// per, T); a's variance from p's and e's.  The report's elements, deviations and
// non-singular elements; the elements of the state returned in E .. TPER.
void stateElements(const ImprovementFit& fit, double GM, int ISYS, const double R0[3], const double V0[3], double& a,
                   double& E, double& XI, double& XNODE, double& PER, double& TPER, ImprovementReport& r) {
  RVKEP(GM, ISYS, R0, V0, 0.0, a, E, XI, XNODE, PER, TPER);
  XNODE = fitkepAngle0To2Pi(XNODE);  // one turn, 0 to 360 degrees, as listed
  PER = fitkepAngle0To2Pi(PER);
  const double p = E < 1.0 ? (1.0 - E * E) * a : (E > 1.0 ? (E * E - 1.0) * a : a);
  double ele6[6];
  {
    const double std6[6] = {a, E, XI, XNODE, PER, TPER};
    int rc = 0;
    ODETRF(1, 6, std6, ele6, rc);
  }
  double X[3], V[3], DX[6][3], DV[6][3];
  RVPARP(GM, 0.0, ISYS, p, E, XI, XNODE, PER, TPER, X, V, DX, DV);
  double J[36];
  for (int e = 0; e < 6; ++e)
    for (int k = 0; k < 3; ++k) J[e * 6 + k] = DX[e][k], J[e * 6 + 3 + k] = DV[e][k];
  double det = 0.0;
  int l6[6], m6[6];
  MATINV(J, 6, det, l6, m6);
  double Ce[6][6];
  for (int u = 0; u < 6; ++u)
    for (int v = 0; v < 6; ++v) {
      double s = 0.0;
      for (int j = 0; j < 6; ++j)
        for (int k = 0; k < 6; ++k) s += J[j * 6 + u] * scaledCovariance(fit, j, k) * J[k * 6 + v];
      Ce[u][v] = s;
    }
  const double deg = 360.0 / kTwoPi, scale = fit.rms / kArcsec;
  for (int e = 0; e < 6; ++e) r.sd[e] = std::sqrt(std::fabs(Ce[e][e])) * scale * (e >= 2 && e <= 4 ? deg : 1.0);
  const double ap = a / p, g = 2.0 * E * ap * ap * p;
  r.sdA = std::sqrt(std::fabs(ap * ap * Ce[0][0] + 2.0 * ap * g * Ce[0][1] + g * g * Ce[1][1])) * scale;
  r.p = p;
  for (int k = 0; k < 4; ++k) r.hk[k] = ele6[k + 1];
  if (r.hkpq && a >= 200.0)
    fitkepHkpqDeviations(E, XI, XNODE, PER, [&](int j, int k) { return Ce[1 + j][1 + k]; }, scale, r.hkSd);
}
}  // namespace

void BNIMPP(int IPRINT, const std::string& TITLE, double& SIGCAP, int& NITER, int ISYS, FitkepObservations& OBS,
            double TREF, double T0, double GM, double C, int NSELE, int AUTO, double R0[3], double V0[3],
            double /*ADUM*/, double& E, double& XI, double& XNODE, double& PER, double& TPER, double& RMS, int& IRC) {
  IRC = 0;
  BnimppState& st = bnimppState();
  st.TREF = TREF;
  st.T0 = T0;
  st.GM = GM;
  st.error.NV = 6;
  const bool planet = GM < 1.0;
  // Fewer angles than the six parameters: no improvement, no file (IRC 3).
  if (!fitkepEnoughObservations("BNIMPP", OBS, 6, IPRINT != 0, AUTO)) {
    IRC = 3;
    return;
  }
  // Observations whose epochs the pole file does not give and that move too fast for
  // the second their time scale may be off: no improvement (IRC 3).  The first orbit's
  // silent improvements (IPRINT 0) use them: they only start the listed improvement.
  if (IPRINT != 0 && !fitkepEpochsUsable("BNIMPP", OBS, true, AUTO)) {
    IRC = 3;
    return;
  }
  PerturbedModel model(OBS, TREF, C, planet ? 1e-13 : 1e-8, planet ? 1.0 : 1000.0, R0, V0);
  ImprovementFit fit = improveOrbit(model, OBS, SIGCAP, NITER);
  RMS = fit.rms;
  if (fit.failed) {
    IRC = 2;
    return;
  }
  // The residuals listed and their RMS are those of the final state, whose elements
  // are listed: one more pass along its orbit (the linear prediction of the last
  // iteration is that orbit's only at convergence, and not after a damped step).
  refitResiduals(model, OBS, 6, 1.0, fit);
  RMS = fit.rms;
  ImprovementReport r;
  r.hkpq = NSELE == 1;
  double a = 0.0;
  stateElements(fit, GM, ISYS, R0, V0, a, E, XI, XNODE, PER, TPER, r);
  if (fit.iter == NITER + 1) {
    const double* dE = fit.dE;
    if (!improvementLimitReached("BNIMPP", IPRINT, AUTO, NITER, fit, {"X", "Y", "Z", "VX", "VY", "VZ"},
                                 {dE[0], dE[1], dE[2], dE[3], dE[4], dE[5]},
                                 planet ? std::vector<std::string>{"AU", "AU", "AU", "AU/DAY", "AU/DAY", "AU/DAY"}
                                        : std::vector<std::string>{"M", "M", "M", "M/S", "M/S", "M/S"})) {
      IRC = 2;
      return;
    }
  }
  if (IPRINT == 0) return;
  r.routine = "BNIMPP", r.title = TITLE, r.heading = "WITH PERTURBATIONS", r.distance = "Top.Dist.";
  r.planet = planet, r.nused = fit.nused, r.iterations = fit.iter, r.rms = RMS, r.T0 = T0;
  r.noiseRatio = fit.atNoise ? fit.ratio : 0.0, r.noise = "NUMERICAL INTEGRATION";
  r.xi = XI, r.xnode = XNODE, r.per = PER, r.tper = TPER + TREF;
  // A hyperbola's semi-major axis is listed negative (a = p / (1 - e^2)).
  const double aList = E > 1.0 ? -a : a;
  r.listing = {aList, E, r.sd[1]};
  r.file = {E == 1.0 ? 0.0 : aList, E, r.sd[1]};
  r.aDeviation = true;
  r.far = r.fileFar = r.fileRms = a >= 200.0;
  // A state component the regularisation dropped leaves every element without a
  // deviation: each depends on all six components.
  static const char* const kState[6] = {"X", "Y", "Z", "VX", "VY", "VZ"};
  for (int j : fit.regularised) r.notDetermined.push_back(kState[j - 1]);
  if (!r.notDetermined.empty()) {
    r.withoutDeviation = {"P", "A", "E", "I", "NODE", "PER", "TPER"};
    if (a >= 200.0 && NSELE == 1) r.withoutDeviation.insert(r.withoutDeviation.end(), {"H1", "K1", "H2", "K2"});
  }
  r.post.resize(fit.rows.size());
  r.dist.resize(fit.rows.size());
  for (std::size_t i = 0; i < fit.rows.size(); ++i)
    r.post[i] = {fit.rows[i].post[0], fit.rows[i].post[1]}, r.dist[i] = fit.rows[i].dist;
  writeImprovementResults(r, OBS);
}

}  // namespace tl
