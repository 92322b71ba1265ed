#include "bncord.h"

#include <cmath>
#include <string>

#include "exitrc.h"
#include "fitkepio.h"
#include "unitnr.h"
#include "units.h"
#include "vecmat.h"

namespace tl {

BncordState& bncordState() {
  static BncordState s;
  return s;
}

namespace {

struct Geometry {
  double GM, C;
  const double* TT;
  const double (*E)[3];
  const double (*R)[3];
  double A[2], B[2];

  // Distances along both lines of sight to the sphere of radius r.
  void distances(double r, double rho[2]) const {
    for (int k = 0; k < 2; ++k) rho[k] = -A[k] + std::sqrt(A[k] * A[k] - B[k] + r * r);
  }
  double bvalue(double r) const {
    double rho[2], x[2][3];
    distances(r, rho);
    for (int k = 0; k < 2; ++k)
      for (int i = 0; i < 3; ++i) x[k][i] = R[k][i] + rho[k] * E[k][i];
    double c = (x[0][0] * x[1][0] + x[0][1] * x[1][1] + x[0][2] * x[1][2]) / (r * r);
    c = std::fmax(-1.0, std::fmin(1.0, c));
    const double phi = std::acos(c);
    const double n = std::sqrt(GM / (r * r * r));
    return (phi - n * ((TT[1] - TT[0]) - (rho[1] - rho[0]) / C)) * 180.0 / 3.141592653589793;
  }
};

// Steps 2 and 3: the table's defaults on the program output (and the console) and,
// in the dialogue, new limits if wanted (an item left empty keeps the value shown,
// exactly, also in metres).  False when the input ended, or when after a table of too
// many points (EXCEEDED) the user keeps the limits that made it: that table cannot be
// made, and asking again would repeat the question without end.
bool tableLimits(BncordState& st, bool planet, int AUTO, bool exceeded) {
  fitkepFree(UNITNR.LUOUT, "");
  fitkepFree(UNITNR.LUOUT, "DEFAULTS FOR TABLE OF B(R)-VALUES:");
  const std::string layout = planet ? "(' TABLE START=',F12.6,' END=',F12.6,' INTERVAL=',F8.3)"
                                    : "(' TABLE START=',F12.3,' KM   END=',F12.6,' KM   INTERVAL=',F8.3,' KM')";
  const double f = planet ? 1.0 : 1000.0;
  const fmt::Values vals{st.start / f, st.end / f, st.step / f};
  fitkepWrite(UNITNR.LUOUT, layout, vals);
  if (UNITNR.LUOUT != 6) {
    fitkepFree(6, "");
    fitkepFree(6, "DEFAULTS FOR TABLE OF B(R)-VALUES:");
    fitkepWrite(6, layout, vals);
  }
  fitkepFree(UNITNR.LUOUT, "NEW DEFAULTS ? (YES=Y)");
  if (AUTO == 1) return true;
  char answer = 'n';
  if (UNITNR.LUOUT != 6) fitkepFree(6, "NEW DEFAULTS ? (YES=Y)");
  if (!fitkepReadCharA1(answer)) {
    // The end of the input: no table can be agreed on.
    fitkepReadFailure("SR BNDCORD", "READ    ", -1);
    return false;
  }
  if (answer != 'Y' && answer != 'y') {
    if (exceeded) fitkepFree(6, "NO TABLE: THE LIMITS KEPT GIVE MORE POINTS THAN THE TABLE HOLDS");
    return !exceeded;
  }
  fitkepFree(6, "RMIN,RMAX,H=");
  const double shown[3] = {st.start / f, st.end / f, st.step / f};
  std::vector<double> v(shown, shown + 3);
  int rc = 0;
  if (!fitkepReadNumbers(3, v, rc)) {
    fitkepReadFailure("SR BNDCORD", "READ    ", rc);
    return false;
  }
  if (v[0] != shown[0]) st.start = v[0] * f;
  if (v[1] != shown[1]) st.end = v[1] * f;
  if (v[2] != shown[2]) st.step = v[2] * f;
  return true;
}

// Step 5: the table of the NB points from the table start and its sign changes (at
// most MAXROOT; further ones are reported and left out), the point before each in
// ROOTPOINT.
void tabulate(BncordState& st, const Geometry& g, int NB, std::vector<double>& BARG,
              std::vector<std::array<double, 3>>& BVAL, std::vector<int>& rootPoint) {
  st.nroot = 0;
  rootPoint.clear();
  bool tooMany = false;
  for (int j = 0; j < NB; ++j) {
    const double r = st.start + j * st.step;
    BARG[j] = r;
    if (r * r < g.B[0] || r * r < g.B[1]) continue;
    BVAL[j] = {g.bvalue(r), r, 0.0};
    if (j == 0 || !(BVAL[j][0] * BVAL[j - 1][0] < 0.0)) continue;
    if (st.nroot == BncordState::MAXROOT) {
      if (!tooMany) fitkepFree(6, "MORE THAN 10 ROOTS: FURTHER ROOTS ARE LEFT OUT");
      tooMany = true;
      continue;
    }
    ++st.nroot;
    fitkepWrite(6, "('New Root',I3,3X,'A = ',F20.6)", {st.nroot, BARG[j - 1]});
    rootPoint.push_back(j - 1);
  }
}

// Step 6 in automatic mode: no root ends the run, with the table's span (the
// defaults end at 3 AU or 80,000 km and only the dialogue could change them: an
// object beyond the span has no root) on the console and the message file.
[[noreturn]] void noRootAutomatic(const BncordState& st, bool planet, int NB) {
  fitkepFree(6, "Try to shorten the observation interval");
  fitkepFree(6, "or use BOUNDARY_VALUE method");
  const double f = planet ? 1.0 : 1000.0;
  const double last = NB > 0 ? st.start + (NB - 1) * st.step : st.start;
  const std::string span =
      fmt::write(planet ? "(' B(R) TABLE SPAN: START=',F12.6,' END=',F12.6,' AU (LAST POINT',F12.6,')')"
                        : "(' B(R) TABLE SPAN: START=',F12.3,' END=',F12.3,' KM (LAST POINT',F12.3,')')",
                 {st.start / f, st.end / f, last / f});
  const std::string hint =
      "  AN ORBIT RADIUS BEYOND THE END HAS NO ROOT HERE: RUN WITH AUTO_MODE 0 AND ENTER A TABLE"
      " (NEW DEFAULTS) THAT COVERS IT";
  writeLine(6, span);
  writeLine(6, hint);
  // The message file names the cause as well (the console may be gone).
  writeLine(UNITNR.LUERR, "");
  writeLine(UNITNR.LUERR, " *** SR BNCORD: NO ROOT FOUND (KEYWORD CIRC_THREE CIRCULAR_ORBIT, AUTO_MODE 1)");
  writeLine(UNITNR.LUERR, span);
  writeLine(UNITNR.LUERR, hint);
  writeLine(UNITNR.LUERR, "  OR SHORTEN THE OBSERVATION INTERVAL, OR USE THE BOUNDARY_VALUE METHOD");
  EXITRC(2);
}

// Step 7: each root refined by regula falsi between its two table points, with the
// distances along both lines of sight kept.
void refineRoots(BncordState& st, const Geometry& g, const std::vector<double>& BARG,
                 const std::vector<std::array<double, 3>>& BVAL, const std::vector<int>& rootPoint) {
  const double eps = st.step / 100000.0;
  for (int m = 0; m < st.nroot; ++m) {
    const int j = rootPoint[m];
    double x1 = BARG[j], x2 = BARG[j + 1], f1 = BVAL[j][0], f2 = BVAL[j + 1][0];
    double x = x1, rho[2] = {0.0, 0.0};
    for (int it = 0; it < 200; ++it) {
      const double dx = -f1 * (x2 - x1) / (f2 - f1);
      x = x1 + dx;
      g.distances(x, rho);
      // Magnitudes, so that a descending table (negative interval) converges alike.
      if (std::fabs(dx) < std::fabs(eps)) break;
      const double f = g.bvalue(x);
      if (dx / (x2 - x1) > 0.5) {
        x1 = x;
        f1 = f;
      } else {
        x2 = x;
        f2 = f;
      }
    }
    st.rootr[m] = x;
    st.rho[m][0] = rho[0];
    st.rho[m][1] = rho[1];
  }
}

// The table of the first call: start below the smallest distance of the first line
// of sight from the centre, the dialogue on its limits, the roots; false (STATUS 1)
// when no table is wanted any more or the input ended.
bool rootTable(BncordState& st, const Geometry& g, int MAXPNT, int AUTO, int& NB, std::vector<double>& BARG,
               std::vector<std::array<double, 3>>& BVAL) {
  const bool planet = g.GM < 1.0;
  const double w = -g.A[0];
  double rmin = std::sqrt(g.B[0]);
  if (w >= 0.0) {
    double p[3];
    for (int i = 0; i < 3; ++i) p[i] = g.R[0][i] + w * g.E[0][i];
    rmin = norm(p);
  }
  st.step = planet ? 0.02500000037252903 : 250000.0;
  st.end = planet ? 3.0 : 80000000.0;
  st.start = std::trunc(rmin / st.step) * st.step;
  std::vector<int> rootPoint;
  bool exceeded = false;
  for (;;) {
    if (!tableLimits(st, planet, AUTO, exceeded)) return false;
    // Step 4: number of points.  A negative interval from a start above the end
    // gives a descending table; a count of zero or below gives no points (and so
    // no root).  Only a zero (or unreadable) interval has no count at all.
    const double count = (st.end - st.start) / st.step + 1.0;
    NB = !std::isfinite(count) || count >= 2e9 ? MAXPNT + 1 : (count < 1.0 ? 0 : static_cast<int>(count));
    exceeded = NB > MAXPNT;
    if (exceeded) {
      // On the console too: the user who typed the limits is told why the defaults come
      // again (an interval of 0 gives no table at all).
      fitkepWrite(UNITNR.LUERR, "(//' ** SR BNCORD: MAXPNT EXCEEDED:',I5//)", {MAXPNT});
      if (UNITNR.LUERR != 6) fitkepWrite(6, "(//' ** SR BNCORD: MAXPNT EXCEEDED:',I5//)", {MAXPNT});
      fitkepFree(6, "THE TABLE HOLDS AT MOST " + std::to_string(MAXPNT) +
                        " POINTS: ENTER A START, END AND INTERVAL (NOT 0) THAT GIVE FEWER");
      continue;
    }
    tabulate(st, g, NB, BARG, BVAL, rootPoint);
    if (st.nroot > 0) break;
    // Step 6: no root.
    fitkepFree(6, "NO ROOT FOUND");
    if (AUTO == 1) noRootAutomatic(st, planet, NB);
    fitkepFree(6, "DEFINE NEW TABLE?");
    char again = 'n';
    if (!fitkepReadAnswer(again)) {
      fitkepReadFailure("SR BNDCORD", "READ    ", -1);
      return false;
    }
    if (again != 'Y' && again != 'y') return false;
  }
  refineRoots(st, g, BARG, BVAL, rootPoint);
  return true;
}

// The root list on the program output and the console, and the choice (automatic
// mode: the first; the dialogue asks until one is named).  False when the input ended.
bool chooseRoot(const BncordState& st, bool planet, int AUTO, int& chosen) {
  for (const char* l : {"", "NR    S/M  AXIS          TOPOC. DISTANCES", ""}) fitkepBothFree(l);
  for (int m = 0; m < st.nroot; ++m) {
    if (planet)
      fitkepBoth("(I2,F15.7,4X,3F10.5)", {m + 1, st.rootr[m], st.rho[m][0], st.rho[m][1]});
    else
      fitkepBoth("(I2,F12.3,' KM',4X,2F12.3,' KM')",
                 {m + 1, st.rootr[m] / 1000.0, st.rho[m][0] / 1000.0, st.rho[m][1] / 1000.0});
  }
  fitkepFree(UNITNR.LUOUT, "");
  chosen = 1;
  if (AUTO != 1 && !fitkepAskNumber("SELECT ROOT NUMBER", 1, st.nroot, chosen)) {
    fitkepReadFailure("SR BNDCORD", "READ    ", -1);
    return false;
  }
  fitkepFree(UNITNR.LUOUT, " ROOT SELECTED: " + std::to_string(chosen));
  return true;
}

// The circular orbit of radius R through the first observation's point at the
// distance RHO1, in the plane of both points (RHO2 along the second line of sight):
// epoch TOSC (light time off), position R0, velocity V0.
void circularState(const Geometry& g, double r, double rho1, double rho2, double& TOSC, double R0[3],
                   double V0[3]) {
  TOSC = g.TT[0] - rho1 / g.C;
  double x2[3], w[3], u[3];
  for (int i = 0; i < 3; ++i) {
    R0[i] = g.R[0][i] + rho1 * g.E[0][i];
    x2[i] = g.R[1][i] + rho2 * g.E[1][i];
  }
  w[0] = R0[1] * x2[2] - R0[2] * x2[1];
  w[1] = R0[2] * x2[0] - R0[0] * x2[2];
  w[2] = R0[0] * x2[1] - R0[1] * x2[0];
  u[0] = w[1] * R0[2] - w[2] * R0[1];
  u[1] = w[2] * R0[0] - w[0] * R0[2];
  u[2] = w[0] * R0[1] - w[1] * R0[0];
  const double un = norm(u);
  const double speed = r * std::sqrt(g.GM / (r * r * r));
  for (int i = 0; i < 3; ++i) V0[i] = speed * u[i] / un;
}

}  // namespace

void BNCORD(double GM, double C, int FIRST, int MAXPNT, const double TT[2], const double EVEC[2][3],
            const double RVEC[2][3], int AUTO, double& TOSC, double R0[3], double V0[3], int& NB,
            std::vector<double>& BARG, std::vector<std::array<double, 3>>& BVAL, int& STATUS) {
  BncordState& st = bncordState();
  Geometry g{GM, C, TT, EVEC, RVEC, {}, {}};
  for (int k = 0; k < 2; ++k) {
    g.A[k] = RVEC[k][0] * EVEC[k][0] + RVEC[k][1] * EVEC[k][1] + RVEC[k][2] * EVEC[k][2];
    g.B[k] = RVEC[k][0] * RVEC[k][0] + RVEC[k][1] * RVEC[k][1] + RVEC[k][2] * RVEC[k][2];
  }
  if (static_cast<int>(BARG.size()) < MAXPNT) BARG.resize(MAXPNT, 0.0);
  if (static_cast<int>(BVAL.size()) < MAXPNT) BVAL.resize(MAXPNT, {0.0, 0.0, 0.0});
  STATUS = 1;
  if (FIRST == 1 && !rootTable(st, g, MAXPNT, AUTO, NB, BARG, BVAL)) return;
  if (st.nroot == 0) return;
  int chosen = 1;
  if (!chooseRoot(st, GM < 1.0, AUTO, chosen)) return;
  circularState(g, st.rootr[chosen - 1], st.rho[chosen - 1][0], st.rho[chosen - 1][1], TOSC, R0, V0);
  STATUS = 0;
}

}  // namespace tl
