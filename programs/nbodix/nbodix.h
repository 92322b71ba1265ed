// NBODIX: integration of the planetary system (Sun, up to nine planets and one
// massless test body) with Newton-Euler or relativistic equations; element, position,
// invariant and variational output, close encounters.
//
// Units: days (epochs MJD), astronomical units, AU/day, solar masses; K2 = k^2 with
// the Gaussian constant k = 0.01720209895.  Integration frame: ecliptic of J2000.
#pragma once
#include "opttable.h"
#include "runfiles.h"
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "collocation.h"
#include "fmt.h"

namespace tl {

constexpr double NBODIX_K2 = 0.00029591220828559115;
constexpr int NBODIX_MAXBODY = 11;  // nine planets, the Sun, the test body
// Most intervals of a run: the fixed-step limit of the options and the bound of the
// interval loop (about a day of computing with the cheapest method).
constexpr double NBODIX_MAXSTEPS = 1.0e11;
// Smallest automatic step (days): reaching it ends the run with the epoch and the
// nearest bodies.
constexpr double NBODIX_MIN_AUTO_STEP = 1.0e-3;

// The largest step (days) that keeps an orbit of period PERIOD (days) with the method
// METHOD (1 multistep, 2 collocation) of order Q and ITER corrector iterations: the
// stability rule (1.2 P / 10 (Q - 2), 1.2 P / 10) or, where smaller, the step at which
// Mercury's position is 0.3" off after ten years (41 revolutions).  RDNBDX bounds the
// steps of a run by it with the shortest period of the listed bodies; the passage
// watch asks it of the circular orbit at a pericentre distance.  HUGE_VAL for an
// order below the lowest (refused by RDNBDX).
double nbodixLargestStep(int method, int q, int iter, double period);
// The largest step that follows a passage at the pericentre distance Q (AU) about a
// body of gravitational parameter MU (AU^3/day^2): nbodixLargestStep for the circular
// orbit there, of period 2 pi (Q^3/MU)^(1/2).
double nbodixPassageStep(int method, int order, int iter, double mu, double q);

// The time of a run.  The integration's internal time T (MJD) runs forward also in a
// backward run (integrated with reversed velocities); what a run tells is the real epoch
// (MJD) of T, the start TSTART minus the time integrated in a backward run, and the
// years since the start (negative backwards; the start is 0, not -0).  IBACK 1: backward.
double nbodixEpoch(int iback, double tstart, double t);
double nbodixYears(int iback, double tstart, double t);

// X (> 0) with two significant digits in plain decimals, as a user types a value
// ("0.0048", "0.3", "17", "1200"): rounded down when ROUNDDOWN (an advised step is at
// most the step it stands for), else to the nearest; VALUE the number written.
std::string nbodixTwoDigits(double x, bool roundDown, double& value);
// The decimals (at least LEAST, at most 9) that write the step H (days) with all its
// digits, to a billionth of its size: 0.02 two, 0.125 three, 1.1 one.
int nbodixStepDecimals(double h, int least);

// Options of a run (RDNBDX).
struct NbodixOptions {
  double time[2] = {0, 0};  // start MJD; start + |INT_LENGTH| * 365.25
  int ieqn = 1;             // 1 Newton-Euler, 2 relativistic (barycentric), 3 Newton-Euler + Sun's term
  int ide200 = 0;           // 1 initial values from the JPL ephemeris
  int iback = 0;            // 1 backward run
  int nbody = 0;
  int list[NBODIX_MAXBODY] = {};  // table indices (1..11) of the listed bodies
  std::string names[NBODIX_MAXBODY];
  int nrev[NBODIX_MAXBODY + 1] = {};
  int samp[NBODIX_MAXBODY + 1] = {};  // samp[nbody] is the invariants sampling
  double dtab = 0;
  int q = 0, iter = 0;
  int method = 1;    // 1 multistep, 2 collocation
  int stepmode = 1;  // 1 fixed, 2 automatic
  double h0 = 0, tol = 0;
  double hmax = 0;  // the largest step (days): fixed steps and every automatic step
  double hmin = 0;  // the smallest fixed step (days)
  double ele[6] = {};  // test body: REV_PER, e, i, node, perihelion (rad), perihelion passing
  int iref = 10;
  int nvar = 0;
  int incvar = 0;  // INC_VAR of an integrated test body (1: VAREQN is written)
  int ivare[6] = {};
  int varsamp = 0;
  int spcEffect = 0;            // SPC_EFFECT of a run with the test body (1: HISTOG)
  bool de200Switched = false;  // RELATIVISTIC with INI_DE_200 not 1: DE200 taken
  // Working values printed or checked
  int year = 0, month = 0;
  double day = 0, intLength = 0;
};

// Body table: name, keyword suffix, semi-major axis for the step checks.
struct NbodixBody {
  const char* name;    // 7-character table name (file keyword, REF_PLANET value)
  const char* suffix;  // INC_/NREV_/SAMP_ suffix ("" for the Sun)
  double a;            // AU (single-precision constants widened)
  double invMass;      // DE200 reciprocal mass (Sun: 1; test body: 0 = massless)
  double radius;       // equatorial radius, km (IAU 2015; the test body: 0)
  double e;            // eccentricity of the planet's orbit (mean, J2000; others 0)
};
constexpr double NBODIX_AU_KM = 149597870.7;  // the astronomical unit, km
extern const NbodixBody NBODIX_BODIES[NBODIX_MAXBODY];

// Run variables shared by the routines (one object per run; reset() for tests).
struct NbodixState {
  double mass[NBODIX_MAXBODY] = {};  // solar masses, in list order
  double central = 1.0;
  int nbody = 0, nvar = 0, ieqn = 1;
  double nfct = 0;  // right-hand-side evaluations
  // ELEOUT / MEAELE
  bool eleFirst = true;
  int ntest = 0;
  double suma[NBODIX_MAXBODY] = {}, cnta[NBODIX_MAXBODY] = {}, n0[NBODIX_MAXBODY] = {};
  double osc0[6] = {}, nn0 = 0, p0 = 0, t0 = 0, m0 = 0;
  bool header[NBODIX_MAXBODY] = {};
  long ivarcnt = 0;
  // Planets whose orbit is no ellipse at the last tabular epoch, and the changes reported.
  bool planetOff[NBODIX_MAXBODY] = {};
  int planetChanges = 0;
  bool meaFirst = true;
  struct Window {
    bool newwin = true;
    double win1 = 0, win2 = 0, tsum = 0, cnt = 0, sums[10] = {};
  } win[NBODIX_MAXBODY];
  // INVARI
  double etot = 0, ltot[3] = {};
  // CONJUN
  bool conFirst = true;
  int itest = 0, irefp = 0, nclose = 0;
  double prevYears = 0, prevLonT = 0, prevLonR = 0;
  // RENORM
  bool renFirst = true;
  std::vector<double> sumln;
  void reset() { *this = NbodixState(); }
};
NbodixState& nbodixState();

// RDNBDX: reads and checks the options, prints the input summary.  Every keyword it
// reads has a row of its option table (nbodixOptionTable); a value outside its row
// ends the run with the table's message (see opttable.h) naming the keyword, the value
// and the range, and return code 2, before anything is integrated or written.  So do
// more than 1E10 tabular epochs or (fixed steps) NBODIX_MAXSTEPS steps (a day of
// computing), result files of more than 4 GB, and more than 36 equations with the
// multistep method.  An order above N + 15 or below N is corrected by the integrator.
void RDNBDX(NbodixOptions& o);

// The option table of RDNBDX: one row per keyword it reads.
const OptionTable& nbodixOptionTable();

// INICHK: what the initial state needs of the options and files, checked before any
// result is claimed: with INI_DE_200 1 a JPL ephemeris under JPLEPH, and the
// relativistic equations only with it.  A fault ends the run (EXITRC(2)).
void INICHK(const NbodixOptions& o);
// INISYS: masses, initial state Y0 (2 NEQ values), file units and counters; opens the
// result files.  UNITS(NBODY+3), COUNTER(NBODY+1).
void INISYS(NbodixOptions& o, std::vector<int>& units, std::vector<int>& counter, std::vector<double>& y0);

// Right-hand sides (DEQRHS, N = 2): heliocentric Newton-Euler with variational
// equations and, for IEQN 3, the Sun's Schwarzschild term; barycentric EIH equations.
void DEQNEW(double t, const double* y, double* f);
void DEQREL(double t, const double* y, double* f);

// RENORM: rescales the variational vectors after a collocation interval; SUMLN.
void RENORM(int method, int neq, int q, double* coef, double* y0);

// Multistep integrator of order Q on backward differences (MULTI0 with MULSTA,
// MULCOE, MULDIF).  One object per integrated system.  COEF may be null: the step
// then leaves out the Taylor coefficients, and coefficients() gives them for the
// newest step when they are wanted (dense output at a few epochs only).
class Multistep {
 public:
  static constexpr int DIMLOC = 36, MAXN = 5, LDT = 20;
  void MULTI0(const DeqRhs& fct, int n, int& q, int init, int iter, int neq, double h, double& t,
              double* y, double* coef, int& ier);
  // COEF (NEQ, 0:Q) referred to T of the last call, from its state Y (MULCOE).
  void coefficients(const double* y, double* coef) const;
  // Series tables: A(m,j) of (-ln(1-x))^m/m!, B(m,j) of (1-x)(-ln(1-x))^m/m!.
  double A(int m, int j) const { return a_[m][j]; }
  double B(int m, int j) const { return b_[m][j]; }
  long rhsCalls() const { return calls_; }

 private:
  void tables(int q);
  void weights(int q, int n, double h);
  void mulcoe(int q, int n, int neq, const double* y, double* coef) const;
  void muldif(int neq, int m);
  void predict(int n, int m, int neq, const double* y);
  void correct(int n, int neq, const double* f);
  bool first_ = true;
  double a_[LDT][LDT] = {}, b_[LDT][LDT] = {};
  double fac_[MAXN + LDT] = {};
  // Weights for the step H they were made for (hw_): wa_(m,j) = H^N m!/(N+m)! A(m,j),
  // the Taylor coefficient N+m at the newest point from difference j.  The r-th
  // derivative of the corrector (B table, one step after the newest point) written on
  // the new right-hand side F and DOLD: gc_(r) F minus sum_j sc_(r,j) DOLD(j), plus
  // the Taylor terms of Y.  hk_(k) = H^k/k!.
  double hw_ = 0.0;
  double wa_[LDT][LDT] = {}, sc_[MAXN][LDT] = {}, gc_[MAXN] = {}, hk_[MAXN] = {};
  // Difference tables D and DOLD (columns of DIMLOC equations): D is dd_[cur_], DOLD
  // the other one, so a step swaps them instead of copying.
  double dd_[2][LDT][DIMLOC] = {};
  int cur_ = 0;
  int n_ = 0, q_ = 0, neq_ = 0;  // of the last call
  double yp_[MAXN * DIMLOC] = {}, base_[MAXN * DIMLOC] = {};
  double cs_[(MAXN + LDT) * DIMLOC] = {};  // start-up coefficients without a caller's COEF
  long calls_ = 0;
};

// ELEOUT: elements, positions and variational vectors of body IBODY (1-based) at a
// tabular epoch.  OSC (6 x NBODY) and SEMI (NBODY) are kept by the caller.
void ELEOUT(const NbodixOptions& o, double ttab, double tstart, double years, const double* ytab,
            int ibody, std::vector<int>& counter, const std::vector<int>& units,
            std::vector<double>& osc, std::vector<double>& semi);

// The energy E (kinetic minus the Newtonian potential of point masses, M_sun AU^2/day^2),
// the angular momentum L and the polar moment of inertia DI of the system at YTAB,
// about its centre of mass.
struct SystemInvariants {
  double e = 0.0, l[3] = {0.0, 0.0, 0.0}, di = 0.0;
};
SystemInvariants systemInvariants(int ieqn, int nbody, int nvar, const double* ytab);

// The largest relative change of the energy a run keeps without a warning: beyond it
// the step or the order no longer keeps the planets on their orbits (Mercury's energy
// is a few thousandths of the system's, so this is a change of its semi-major axis by
// some 10^-4).  The relativistic equations swing by a few 10^-9.
constexpr double NBODIX_ENERGY_WARNING = 1.0e-6;

// INVARI: relative changes (times 1e9) of the angular momentum (ANG) and the energy
// (DE), and the polar moment of inertia DI of the system at YTAB.
void INVARI(int ieqn, int nbody, int nvar, const double* ytab, double ang[3], double& de, double& di);

// CONJUN: close encounters (distance below 0.2 AU) of the test body with the reference
// planet and the conjunction histograms; MODE 1 writes HISTOG when SPC_EFFECT is 1
// (the main program calls it at the end of every run with the test body, also when
// no conjunction was counted: then every bin is 0).
void CONJUN(double years, int iref, const int* list, int nbody, int neq, const double* ytab,
            const std::vector<double>& osc, int mode, int& nconj, int hist1[360], int hist2[360]);

// Elements of a state about GM that never stop the run: A (negative for a
// hyperbola, 0 for a parabola), E, I, NODE, PER and the perihelion time (0 when
// the orbit is not an ellipse).  Returns true for an ellipse.
bool stateElements(double gm, double t, const double r[3], const double v[3], double ele[6]);

// The edit descriptor of a fixed column of WIDTH characters for X with up to DECIMALS
// decimals: as many decimals as leave a blank before the number, so that the columns of
// a record stay apart (the menu's plots and the readers split them at blanks); a value
// no fixed-point field holds with a blank is written in D form with the digits that fit.
// Every fixed column NBODIX writes for a value of unbounded size follows it.
std::string fittedField(double x, int width, int decimals);

// Observers of a run (tests and benchmarks): called at every tabular epoch with the
// epoch and YTAB (values and first derivatives, 2 NEQ), after every interval, and once
// at the end with the number of intervals integrated.  Empty by default; kept across runs.
struct NbodixHooks {
  std::function<void(double ttab, const double* ytab, int neq)> tabular;
  std::function<void(long intervals)> finished;
  // After every interval, with the epoch T and the state Y0 (2 NEQ values) that the
  // next interval starts from; a fault test may change the state.
  std::function<void(double t, double* y0, int neq)> interval;
  // Once the initial state Y0 (2 NEQ values; the velocities reversed in a backward run)
  // is built, before anything is integrated; a test may change it.
  std::function<void(double* y0, int neq)> start;
};
NbodixHooks& nbodixHooks();

// The main program.
void NBODIX();

// Writes the records of LAYOUT with VALUES on UNIT.
void nbodixWrite(int unit, std::string_view layout, const fmt::Values& values = {});

// The file keywords of NBODIX.
const FileTable& nbodixFileTable();
// The tags of the results a run with options O writes (the rows of nbodixFileTable
// active for it): the table name of each listed body whose NREV_ is not below 0 (its
// element file), VAREQN with INC_VAR 1, HISTOG with the test body and SPC_EFFECT 1.
// The results of the others are neither checked nor claimed nor demanded.
std::set<std::string> nbodixFileTags(const NbodixOptions& o);

}  // namespace tl
