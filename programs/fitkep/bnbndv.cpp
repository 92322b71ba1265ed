#include "bnbndv.h"

#include <cmath>
#include <limits>

#include "bnbvp.h"
#include "bnimp0.h"
#include "exitrc.h"
#include "fitkepio.h"
#include "kepconv.h"
#include "unitnr.h"
#include "units.h"

namespace tl {

BnbndvState& bnbndvState() {
  static BnbndvState s;
  return s;
}

namespace {
constexpr double kArcsec = 206264.8;

// The end of the console input: no first orbit can be chosen.
[[noreturn]] void inputEnded() {
  fitkepReadFailure("SR BNBNDV", "READ  ", -1);
  EXITRC(2);
}

// A one-character answer: with the edit descriptor (A1) when A1, else the first
// character of the line (blank, so "no", for an empty line).
char askChar(bool a1) {
  char c = ' ';
  if (!(a1 ? fitkepReadCharA1(c) : fitkepReadAnswer(c))) inputEnded();
  return c;
}

struct Parabola {
  double p, rms, i, node, per, tper;
};
struct Root {
  double arg, rho[2];
};

// What the boundary-value search reads and what its solver calls leave: the call's
// inputs, the state R, V of the last solution and its RMS (radians).
struct BoundaryRun {
  const std::string& TITLE;
  double SIGCAP;
  int ISYS;
  FitkepObservations& OBS;
  const int* IOBS;
  double TREF, T0, GM, C;
  int MAXPNT, AUTO, ANALYTICAL_NUMERICAL, PARABOLIC_SOLUTION;
  double& RMS;
  double R[3] = {0, 0, 0}, V[3] = {0, 0, 0};
  bool planet() const { return GM < 1.0; }
  int i1() const { return IOBS[0] - 1; }
  int i2() const { return IOBS[1] - 1; }
  // One solver call with the boundary epochs TBND and values PBND, NPB of them free.
  void solve(const double tbnd[2], const double pbnd[2][3], int npb, double pnew[2][3]) {
    const double SIG = SIGCAP / kArcsec;
    if (ANALYTICAL_NUMERICAL == 2) BNBVPN(OBS, IOBS, tbnd, pbnd, npb, SIG, C, GM, TREF, R, V, pnew, RMS);
    else BNBVPA(ISYS, OBS, IOBS, tbnd, pbnd, npb, SIG, C, GM, TREF, R, V, pnew, RMS);
  }
};

// The table built by the scan: BARG, BVAL of the points with a solution (NB of them),
// the distances of both boundary observations DISTAB, the table point of each POINT,
// the parabolic orbits found, and the points without a trial orbit.
struct BoundaryTable {
  std::vector<std::array<double, 2>> distab;
  std::vector<int> point;
  std::vector<Parabola> parabolas;
  int failed = 0;
};

// The search range: the table start, end and step on the program output and the
// console, new values if wanted; the number of points NPTS.  False (no orbit) when
// the range from the input of the automatic mode holds too many points.
bool searchRange(BoundaryRun& run, BnbndvState& st, double& RMIN, double& RMAX, double& H, int& NPTS) {
  const bool planet = run.planet();
  for (;;) {
    fitkepBothFree("");
    fitkepBothFree("SEARCH FOR MINIMA IN RANGE:");
    if (planet) {
      fitkepBoth("(' TABLE START=',F12.6,' END=',F12.6,' INTERVAL=',F8.3)", {RMIN, RMAX, H});
    } else {
      const fmt::Values km{RMIN / 1000.0, RMAX / 1000.0, H / 1000.0};
      const std::string layout = "(' TABLE START=',F12.1,' END=',F12.1,' INTERVAL=',F8.1,' KM')";
      if (UNITNR.LUOUT != 6) fitkepWrite(6, layout, km);
      fitkepWrite(UNITNR.LUOUT, layout, km);
      fitkepWrite(UNITNR.LUOUT, "(1X,3F16.3)", km);
    }
    char answer = 'n';
    if (run.AUTO != 1) {
      fitkepBothFree("NEW DEFAULTS ? (YES=Y)");
      answer = askChar(true);
    }
    st.answer = answer;
    if (answer == 'Y' || answer == 'y') {
      for (;;) {
        fitkepFree(6, "RMIN,RMAX,H=");
        // An item left empty keeps the value shown (exactly, also in metres).
        const double f = planet ? 1.0 : 1000.0;
        const double shown[3] = {RMIN / f, RMAX / f, H / f};
        std::vector<double> v(shown, shown + 3);
        int rc = 0;
        if (fitkepReadNumbers(3, v, rc)) {
          if (v[0] != shown[0]) RMIN = v[0] * f;
          if (v[1] != shown[1]) RMAX = v[1] * f;
          if (v[2] != shown[2]) H = v[2] * f;
          if (RMIN == 0.0) RMIN = H;
          st.userRange = true;
          st.RMIN = RMIN, st.RMAX = RMAX, st.H = H;
          break;
        }
        if (rc == -1) inputEnded();
        fitkepFree(6, "ANSWER NOT READ: THREE NUMBERS ARE EXPECTED (START, END, STEP)");
      }
    }
    // A negative step from a start above the end gives a descending table; a count
    // of zero or below gives no points (and so no root).  Only a zero (or
    // unreadable) step has no count at all.
    const double count = (RMAX - RMIN) / H;
    NPTS = !std::isfinite(count) || count >= 2e9 ? run.MAXPNT + 1 : (count < 1.0 ? 0 : static_cast<int>(count));
    if (NPTS <= run.MAXPNT) return true;
    writeLine(UNITNR.LUERR, "");
    writeLine(UNITNR.LUERR, "");
    writeLine(UNITNR.LUERR, " ** SR BNBNDV: MAXPNT EXCEEDED:");
    if (UNITNR.LUERR != 6) {
      writeLine(6, "");
      writeLine(6, "");
      writeLine(6, " ** SR BNBNDV: MAXPNT EXCEEDED:");
    }
    // The defaults always fit; a range read from the input cannot be asked again.
    if (run.AUTO == 1) return false;
  }
}

// The orbit at the table distance RHO1 of both boundary observations: the second
// distance solved for (one free value), damped while it turns negative (at most
// three times; then a warning and the RMS reached).  False when no trial orbit exists.
bool scanPoint(BoundaryRun& run, double rho1, double pnew[2][3]) {
  const FitkepObservations& OBS = run.OBS;
  const int i1 = run.i1(), i2 = run.i2();
  double pbnd[2][3] = {{rho1, OBS.RADE[i1][0], OBS.RADE[i1][1]}, {rho1, OBS.RADE[i2][0], OBS.RADE[i2][1]}};
  double tbnd[2] = {OBS.T[i1] - rho1 / run.C, OBS.T[i2] - rho1 / run.C};
  int damping = 0;
  bool none = false;
  bnbvpState().scan = true;
  for (int pass = 0; pass < 2;) {
    run.solve(tbnd, pbnd, 1, pnew);
    if (bnbvpState().noSolution) {
      none = true;
      break;
    }
    double f = 1.0;
    const bool damped = pnew[1][0] < 0.0;
    if (damped) {
      f = 0.5 * pbnd[1][0] / (pbnd[1][0] - pnew[1][0]);
      ++damping;
    }
    for (int c = 0; c < 3; ++c) pbnd[1][c] += f * (pnew[1][c] - pbnd[1][c]);
    tbnd[1] = OBS.T[i2] - pbnd[1][0] / run.C;
    if (damped && damping < 4) {
      pass = 0;
      continue;
    }
    // A warning: the point keeps the RMS it reached, is no root, and the scan goes on.
    if (damped) {
      fitkepWrite(UNITNR.LUERR, "(' ### SR BNBNDV: NO SATISFACTORY',' CONVERGENCE, RMS=',F20.2)",
                  {run.RMS * 206264.796875});
      // The table distance the line belongs to (the table is listed on the program output).
      if (run.planet()) fitkepWrite(UNITNR.LUERR, "(16X,'AT THE TABLE DISTANCE R=',F12.8,' AU')", {rho1});
      else fitkepWrite(UNITNR.LUERR, "(16X,'AT THE TABLE DISTANCE R=',F12.1,' KM')", {rho1 / 1000.0});
    }
    ++pass;
  }
  bnbvpState().scan = false;
  bnbvpState().noSolution = false;
  return !none;
}

// Between the previous point PREV (a, e, i, node, per, TPER, p) and the elements CUR
// the eccentricity crosses 1: the parabola interpolated there, improved silently by
// BNIMP0 (at most 10 iterations), is kept when it fits (RMS below 15 SIGCAP).
void parabolaBetween(BoundaryRun& run, const double prev[7], const double cur[7], std::vector<Parabola>& found) {
  const double e = cur[1];
  const double f = -(prev[1] - 1.0) / (e - prev[1]);
  double pp = prev[6] + f * (cur[6] - prev[6]), pi = prev[2] + f * (cur[2] - prev[2]),
         pn = prev[3] + f * (cur[3] - prev[3]), pw = prev[4] + f * (cur[4] - prev[4]),
         pt = prev[5] + f * (cur[5] - prev[5]);
  double pe = 1.0, rmsp = 0.0, sigcap = run.SIGCAP;
  int niter = 10, ircp = 0;
  const int autov[5] = {0, 0, 0, 0, 0};
  BNIMP0(0, run.TITLE, sigcap, niter, run.ISYS, run.OBS, run.TREF, run.T0, run.GM, run.C, 0, 0, run.AUTO, autov, pp,
         pe, pi, pn, pw, pt, rmsp, ircp);
  if (ircp != 0 || rmsp >= 15.0 * run.SIGCAP) return;
  if (found.size() == 10) {
    for (int u : {UNITNR.LUERR, 6}) {
      writeLine(u, "");
      writeLine(u, "");
      writeLine(u, " ** SR BNBNDV: MAXPRB EXCEEDED:");
      if (UNITNR.LUERR == 6) break;
    }
    EXITRC(2);
  }
  found.push_back({pp, rmsp, pi, pn, pw, pt});
}

// The table of the NPTS distances from RMIN by H: per point the orbit, its RMS
// (arcseconds), p and e listed and kept in BARG, BVAL; points without a trial orbit
// listed as such and left out; parabolas where e crosses 1 (PARABOLIC_SOLUTION 1).
void scanTable(BoundaryRun& run, double RMIN, double H, int NPTS, std::vector<double>& BARG,
               std::vector<std::array<double, 3>>& BVAL, BoundaryTable& tab) {
  const bool planet = run.planet();
  double prev[7] = {0, 0, 0, 0, 0, 0, 0};  // a, e, i, node, per, TPER, p of the previous point
  bool havePrev = false;
  for (int k = 1; k <= NPTS; ++k) {
    const double rho1 = RMIN + (k - 1) * H;
    double pnew[2][3];
    if (!scanPoint(run, rho1, pnew)) {
      // No trial orbit at this distance: listed, left out of the table, and the scan
      // goes on (the parabola test restarts from the next point with a solution).
      ++tab.failed;
      havePrev = false;
      if (planet) fitkepBoth("(' R=',F12.8,' AU   NO SOLUTION')", {rho1});
      else fitkepBoth("(' R=',F12.1,' KM   NO SOLUTION')", {rho1 / 1000.0});
      continue;
    }
    double a, e, xi, node, per, tper;
    RVKEP(run.GM, run.ISYS, run.R, run.V, 0.0, a, e, xi, node, per, tper);
    const double p = e < 1.0 ? (1.0 - e * e) * a : (e > 1.0 ? (e * e - 1.0) * a : a);
    const double rmsSec = run.RMS * kArcsec;
    const double cur[7] = {a, e, xi, node, per, tper, p};
    if (run.PARABOLIC_SOLUTION == 1 && havePrev && (prev[1] - 1.0) * (e - 1.0) <= 0.0 && rmsSec < 20.0 * run.SIGCAP)
      parabolaBetween(run, prev, cur, tab.parabolas);
    for (int j = 0; j < 7; ++j) prev[j] = cur[j];
    havePrev = true;
    if (planet)
      fitkepBoth("(' R=',F12.8,' AU   RMS=',F10.2,'\"','  P=',F12.3,'  E=',F12.7)", {rho1, rmsSec, p, e});
    else
      fitkepBoth("(' R=',F12.1,' KM   RMS=',F10.2,'\"','  P=',F15.3,'  E=',F12.7)", {rho1 / 1000.0, rmsSec, p, e});
    const int n = static_cast<int>(tab.point.size());
    tab.point.push_back(k);
    BARG[n] = rho1;
    BVAL[n] = {rmsSec, p, e};
    tab.distab[n] = {pnew[0][0], pnew[1][0]};
  }
  if (tab.failed > 0) {
    writeLine(UNITNR.LUERR, "");
    fitkepWrite(UNITNR.LUERR,
                "(' ### SR BNBNDV: NO TRIAL ORBIT AT',I5,' OF',I5,' TABLE DISTANCES (LISTED AS \"NO SOLUTION\");'/"
                "16X,'THE SCAN WENT ON WITHOUT THEM')",
                {tab.failed, NPTS});
  }
}

// The parabolic solutions listed and offered (automatic mode: none accepted); true
// with the state of the accepted one in R0, V0 at TOSC = 0.
bool acceptParabola(const BoundaryRun& run, const std::vector<Parabola>& parabolas, double& TOSC, double R0[3],
                    double V0[3]) {
  if (parabolas.empty()) return false;
  const int n = static_cast<int>(parabolas.size());
  fitkepWrite(UNITNR.LUOUT, "(1X,I3,' PARABOLIC SOLUTION(S) DETECTED')", {n});
  if (UNITNR.LUOUT != 6) fitkepWrite(6, "(1X,I3,' PARABOLIC SOLUTIONS DETECTED')", {n});
  for (int j = 0; j < n; ++j) {
    if (run.planet())
      fitkepBoth("(' SOL=',I3,' PARAMETER=',F12.6,'AU  RMS=',F12.2,'\"')", {j + 1, parabolas[j].p, parabolas[j].rms});
    else
      fitkepBoth("(' SOL=',I3,' PARAMETER=',F12.3,'KM  RMS=',F12.2,'\"')",
                 {j + 1, parabolas[j].p / 1000.0, parabolas[j].rms});
  }
  int choice = 0;
  if (run.AUTO != 1) {
    if (UNITNR.LUOUT != 6) fitkepFree(UNITNR.LUOUT, "ACCEPT # (NONE=0)");
    if (!fitkepAskNumber("ACCEPT # (NONE=0)", 0, n, choice))
      inputEnded();
  }
  if (choice < 1 || choice > n) return false;
  const Parabola& s = parabolas[choice - 1];
  TOSC = 0.0;
  KEPRV(run.GM, run.ISYS, s.p, 1.0, s.i, s.node, s.per, s.tper, TOSC, R0, V0);
  return true;
}

// The minima of the RMS curve over three successive distances with solutions (below
// 100 SIGCAP), each interpolated with its two distances.  False when more than 70.
bool rmsMinima(const BoundaryRun& run, const std::vector<double>& BARG, const std::vector<std::array<double, 3>>& BVAL,
               const BoundaryTable& tab, std::vector<Root>& roots) {
  roots.clear();
  const int kept = static_cast<int>(tab.point.size());
  for (int k = 3; k <= kept; ++k) {
    if (tab.point[k - 1] - tab.point[k - 3] != 2) continue;  // three successive distances with solutions
    const double dk = BVAL[k - 1][0] - BVAL[k - 2][0], dk1 = BVAL[k - 2][0] - BVAL[k - 3][0];
    if (!(dk * dk1 < 0.0 && dk1 < 0.0 &&
          (BVAL[k - 1][0] < 100.0 * run.SIGCAP || BVAL[k - 2][0] < 100.0 * run.SIGCAP)))
      continue;
    if (roots.size() == 70) {
      fitkepFree(UNITNR.LUERR, "MAX NUMBER OF ROOTS EXCEEDED");
      return false;
    }
    const double A1 = 0.5 * (BARG[k - 3] + BARG[k - 2]), A2 = 0.5 * (BARG[k - 2] + BARG[k - 1]);
    const double X = -dk1 * (A2 - A1) / (dk - dk1);
    Root r{A1 + X, {0.0, 0.0}};
    for (int c = 0; c < 2; ++c) {
      const double La = 0.5 * (tab.distab[k - 3][c] + tab.distab[k - 2][c]);
      const double Lb = 0.5 * (tab.distab[k - 2][c] + tab.distab[k - 1][c]);
      r.rho[c] = La + (Lb - La) / (A2 - A1) * X;
    }
    roots.push_back(r);
  }
  return true;
}

// The root list and the choice (automatic mode: root 1), kept for the next call.
int chooseBoundaryRoot(const BoundaryRun& run, BnbndvState& st, const std::vector<Root>& roots) {
  const int nroot = static_cast<int>(roots.size());
  for (int n = 0; n < nroot; ++n) {
    if (roots[n].arg < 1000.0)
      fitkepBoth("(' ROOT #',I2,' TOP. DIST.1,2',2F10.5,' (AU)')", {n + 1, roots[n].rho[0], roots[n].rho[1]});
    else
      fitkepBoth("(' ROOT #',I2,' TOP. DIST. 1,2',2F12.3,' KM')",
                 {n + 1, roots[n].rho[0] / 1000.0, roots[n].rho[1] / 1000.0});
  }
  int sel = 1;
  if (run.AUTO != 1) {
    if (!fitkepAskNumber("SELECT ROOT:", 1, nroot, sel)) inputEnded();
    fitkepWrite(UNITNR.LUOUT, "(' ROOT #',I3,' SELECTED')", {sel});
  }
  st.root = sel;
  return sel;
}

// The chosen root refined with all six boundary values (ten solver calls).
void refineBoundaryRoot(BoundaryRun& run, const Root& r) {
  const FitkepObservations& OBS = run.OBS;
  const int i1 = run.i1(), i2 = run.i2();
  double pbnd[2][3] = {{r.rho[0], OBS.RADE[i1][0], OBS.RADE[i1][1]}, {r.rho[1], OBS.RADE[i2][0], OBS.RADE[i2][1]}};
  double pnew[2][3];
  for (int it = 0; it < 10; ++it) {
    const double tbnd[2] = {OBS.T[i1] - pbnd[0][0] / run.C, OBS.T[i2] - pbnd[1][0] / run.C};
    run.solve(tbnd, pbnd, 6, pnew);
    for (int j = 0; j < 2; ++j)
      for (int c = 0; c < 3; ++c) pbnd[j][c] = pnew[j][c];
  }
}
}  // namespace

void BNBNDV(const std::string& TITLE, double SIGCAP, int ISYS, FitkepObservations& OBS, const int IOBS[2],
            double TREF, double T0, double GM, double C, int MAXPNT, int AUTO, int ANALYTICAL_NUMERICAL,
            int PARABOLIC_SOLUTION, double& TOSC, double R0[3], double V0[3], double& RMS, int& NB,
            std::vector<double>& BARG, std::vector<std::array<double, 3>>& BVAL, int& IRC) {
  BnbndvState& st = bnbndvState();
  BoundaryRun run{TITLE, SIGCAP, ISYS, OBS, IOBS, TREF, T0, GM, C, MAXPNT, AUTO, ANALYTICAL_NUMERICAL,
                  PARABOLIC_SOLUTION, RMS};
  const bool planet = GM < 1.0;
  double H = planet ? static_cast<double>(0.01f) : 250000.0;
  double RMAX = planet ? 4.0 : 70000000.0;
  double RMIN = H;
  if (st.userRange) RMIN = st.RMIN, RMAX = st.RMAX, H = st.H;
  if (static_cast<int>(BARG.size()) < MAXPNT) BARG.resize(MAXPNT, 0.0);
  if (static_cast<int>(BVAL.size()) < MAXPNT) BVAL.resize(MAXPNT, {0.0, 0.0, 0.0});
  std::vector<Root> roots;
  for (;;) {
    int NPTS = 0;
    const bool fits = searchRange(run, st, RMIN, RMAX, H, NPTS);
    NB = NPTS;
    if (!fits) {
      IRC = 2;
      return;
    }
    BoundaryTable tab;
    tab.distab.resize(MAXPNT);
    scanTable(run, RMIN, H, NPTS, BARG, BVAL, tab);
    NB = static_cast<int>(tab.point.size());
    if (acceptParabola(run, tab.parabolas, TOSC, R0, V0)) return;
    if (!rmsMinima(run, BARG, BVAL, tab, roots)) {
      IRC = 2;
      return;
    }
    if (!roots.empty()) break;
    char again = 'n';
    if (AUTO != 1) {
      writeLine(6, " SR BNBNDV: *** NO ROOT FOUND ***");
      writeLine(6, " CHANGE PARMETERS OF SEARCH (Enter \"Y\")");
      again = askChar(false);
      st.answer = again;
    }
    if (again != 'Y' && again != 'y') {
      IRC = 2;
      return;
    }
  }
  refineBoundaryRoot(run, roots[chooseBoundaryRoot(run, st, roots) - 1]);
  TOSC = 0.0;
  for (int k = 0; k < 3; ++k) R0[k] = run.R[k], V0[k] = run.V[k];
}

}  // namespace tl
