// LOWDYN's least-squares engine SETNOR: observation equations of one observation
// (position, position difference or a pair of angles), screening, accumulation in
// normal equations kept per time interval between stochastic pulses, and at the
// last observation of an arc the assembly of the arc's normal equations (pulses
// mapped onto the six orbit parameters), a-priori constraints, solution, a-posteriori
// RMS, improvement of elements and parameters, result listings and residual rows,
// and the stacking of geopotential coefficients over the arcs.
//
// Parameter order of an arc (global numbers 1..NPAR):
//   1-6                 semi-major axis, eccentricity, inclination, node, perigee,
//                       argument of latitude at the osculation epoch
//   7..NPAR00           the NDYN dynamical parameters (NPAR00 = NDYN + 6)
//   NPAR00+1..NPAR0     position offsets (class 4)
//   NPAR0+1..NPAR       the NPULSE stochastic pulses (types 101-103)
//
// Units: metres, seconds, radians; epochs MJD.  Matrices are symmetric, packed
// (element (i,k), i <= k, at i + k(k-1)/2 counted from 1).
#pragma once
#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "deqldy.h"
#include "setlcq.h"

namespace tl {

// STCHDL as SETNOR needs it: for the pulse parameter of global number I, the changes
// D(1..6) of the six orbit parameters caused by a pulse of 1 m/s, and its epoch.
using PulseMapping = std::function<void(int i, double d[6], double& epoch)>;

// Whether the run of EPHORB code MODE estimates the Cartesian state at the arc start
// instead of the elements (SetnorArc::cartesian): the angle mode, whose a-priori
// orbit (ELEAPR) is as often as not circular or equatorial.  Positions start from
// elements fitted to two observed positions, never exactly circular.
inline bool cartesianOrbitParameters(int mode) { return mode == 3; }

struct SetnorSolution;

// Values that stay unchanged between the calls of one arc and iteration.
struct SetnorArc {
  int ephorb = 1;       // 1, 2 position observations; 3 angles
  int ipotco = 0;       // 0 no coefficients, 1 reduce and stack, 2 stack and solve
  double tosc = 0;      // osculation epoch (MJD)
  double ele[6] = {};   // a-priori a (m), e, i, node, perigee (rad), perigee time (s from TOSC)
  // The six orbit parameters estimated: false the elements a, e, i, node, perigee and
  // the argument of latitude at TOSC; true the position and velocity at TOSC (m, m/s),
  // which stay regular for a circular or equatorial orbit (the elements' partials
  // lose a rank at e = 0 or i = 0).  The integrated partials (YSAT) must be those of
  // the same set (startState).  The solution is listed in elements either way: the
  // improvements, standard deviations and correlations of the first six parameters
  // are turned into those of the elements after the solution.
  bool cartesian = false;
  const double* tobsa = nullptr;   // epochs of the arc's observations, by observation index (1-based)
  const int* obstyp = nullptr;     // 1 position, 2 position difference
  const double* sigobs = nullptr;  // a-priori standard deviation (m)
  const double* dtppd = nullptr;   // PPD time span (s)
  const std::vector<ParDesc>* pardsc = nullptr;  // the arc's NPAR descriptors
  int iarc = 1;
  int ndyn = 0;
  int neq = 21;                    // 3: partials from RVPDER; 21: from the integrated state
  int screenObs = 0, screenObsAfter = 0;
  int npulse = 0;
  const double* pulepo = nullptr;  // pulse epochs (MJD), by pulse number (1-based)
  double* pulval = nullptr;        // pulse values (m/s), improved at the solution
  const double* pularg = nullptr;  // pulse angles (degrees), for the pulse file
  PulseMapping stchdl;             // required when npulse > 0
  double rmsApriori = 1.0;
  double rmsStoch[3] = {0, 0, 0};  // mm/s
  int iter = 1;                    // current iteration number
  // The arc's last iteration: residual files and rejection lines written, gravity
  // coefficients free (held before).
  bool lastIteration = true;
  // The dynamical parameters (those after the six elements, up to the offsets) held at
  // their values, as the gravity coefficients are before the last iteration: the
  // elements alone move (the angle mode's approach of a distant a-priori orbit).
  bool holdDynamics = false;
  ForceValues* forces = nullptr;   // improved dynamical parameters go here (may be null)
  const GravityField* field = nullptr;  // a-priori coefficients for the listing (may be null)
  // Called with every solution once the improvements are applied, before the
  // listings of the last iteration (may be empty): the caller judges the fit there,
  // and may end the run before a fit that is no result is listed.
  std::function<void(const SetnorSolution&)> judge;
  // The last digit of the observed values (m; 0 unknown): the screening scale is
  // never taken below it.
  double resolution = 0;
};

// One observation.
struct SetnorObs {
  int icall = 0;            // 1 first observation of the arc, 0 further, 2 last
  double tsec = 0;          // seconds since TOSC
  double tobs = 0;          // MJD
  double radec[2] = {};     // mode 3: observed right ascension, declination (rad)
  double xsta[3] = {};      // mode 3: observer position (m)
  double resvec[3] = {};    // modes 1, 2: observed minus computed (m); mode 3: computed position
  int iobs = 1;             // observation index (1-based)
  const double* ysat = nullptr;   // state: 2*NEQ values (positions, partials, then derivatives)
  const double* ysat2 = nullptr;  // the same at the second epoch of a PPD observation
  const double* dedp1 = nullptr;  // 6 x NDYN, column-major: d(orbit parameter e)/d(dyn. parameter j)
  const double* dedp2 = nullptr;
  double uarg = 0;          // argument of latitude at the epoch (degrees)
};

// Results of the solution (ICALL = 2).
struct SetnorSolution {
  bool solved = false;      // false: no solution this call (not the last call); normal
                            // equations that are not finite end the run with their message
  int npar = 0, npar0 = 0, npar00 = 0;
  std::vector<double> anor;   // the inverse of the scaled normal matrix, packed
  std::vector<double> bnor;   // scaled right-hand side
  std::vector<double> xsol;   // scaled solution
  std::vector<double> scale;  // scale factors s_i
  int nobs = 0;
  // What NOBS counts: observed coordinates (three per position, two per angle pair),
  // pseudo-observations of the stochastic pulses, constraints of held coefficients.
  int nobsObserved = 0, nobsPulses = 0, nobsConstraints = 0;
  // Parameters held at their values by constraints in this solution (gravity
  // coefficients before the last iteration, pulses in the first three, the dynamical
  // parameters of an approach): solutions with different counts fit different models.
  int held = 0;
  double rms = 0;             // a-posteriori RMS of unit weight
  double rmsxxx = 0;          // RMS before the adjustment
  // The weighted RMS of the observed values' residuals before the adjustment,
  // sqrt(sum w r**2 / sum w) over the accepted observed components (m; radians for
  // angles): how far the iteration's orbit lies from the observations.
  double prefit = 0;
  // False when the improved orbit is no ellipse (a state not bound to the Earth, a
  // semi-major axis not above 0 or an eccentricity of 1 or more): the solution is no
  // orbit (an improved state's ELENEW then holds the a-priori elements).
  bool ellipse = true;
  double vtpv = 0;
  double u0 = 0;              // argument of latitude at TOSC (rad)
  // What the solution changes at the data epochs: the weighted square sum of the
  // changes of the computed observations, sum w |A dx|**2 over the accepted observed
  // components (every parameter counted, also one held in earlier iterations), and
  // the sum of those weights.  sqrt(change/weights) is the RMS change (m; radians
  // for angles).
  double change = 0, weights = 0;
  double changeRms() const { return weights > 0 && change > 0 ? std::sqrt(change / weights) : 0.0; }
  // Screening of this iteration: observations offered to it and rejected by it.
  int screened = 0, rejected = 0;
  // Per parameter: true when no observation and no constraint depends on it (a zero
  // diagonal of the normal matrix); it is left out of the solution.
  std::vector<bool> leftOut;
  double elenew[6] = {};
  // Improvement dx_i = xsol_i s_i and standard deviation sqrt(anor_ii) rms s_i.
  double improvement(int i) const { return xsol[i - 1] * scale[i - 1]; }
  double sigma(int i) const;
  // False for a parameter the normal equations did not determine (left out, or
  // regularised when inverted: its row of the inverse is 0).
  bool determined(int i) const;
  // True for a parameter left out: no observation depends on it.
  bool unobserved(int i) const;
  // Why parameter I was not determined: no observation depends on it (left out), or
  // it cannot be told apart from the others (regularised).
  const char* notDetermined(int i) const;
};

// The stacked geopotential solution (value improvement, standard deviation).
struct GeoStack {
  int ngeo = 0;
  bool exists = false;
  std::vector<double> n, b;  // packed matrix and right-hand side
  double vtpv = 0;
  long long nobs = 0, npar = 0;
  std::vector<double> scale, x, inverse;
  double rms = 0;
};

class Setnor {
 public:
  static constexpr int MAXPR0 = 400;  // parameters per interval
  static constexpr int MAXSTE = 700;  // boundaries between intervals

  // SETNOR for one observation.  Returns the solution after the ICALL = 2 call.
  // EMPACC and the other improved force-model values go to arc.forces; the
  // stacked geopotential solution, when solved, to geosol (value, RMS per coefficient).
  const SetnorSolution& operator()(const SetnorArc& arc, SetnorObs obs);

  const SetnorSolution& solution() const { return sol_; }
  const GeoStack& stack() const { return stack_; }
  const std::vector<std::array<double, 2>>& geosol() const { return geosol_; }
  // True when the stack was solved and determined its coefficient K (0-based).
  bool geoDetermined(std::size_t k) const;
  double sigscr() const { return sigscr_; }
  void setSigscr(double s) { sigscr_ = s; }
  // The norm of the residual of OBS as the screening compares it (positions: the 3-D
  // distance after the known offsets are removed; angles: the angle), without writing
  // anything.
  double residualNorm(const SetnorArc& arc, const SetnorObs& obs) const;
  // The screening scale SIGSCR of this iteration from the residuals of all its
  // observations, NORMS (residualNorm of each, by observation index of the arc from
  // FIRST): sqrt(3) (angles sqrt(2)) times the RMS per coordinate of norm/sigma over
  // the observations within 5 times the median of norm/sigma, at least the last
  // digit of the data.  One observation far from the rest, however far, does not
  // change it.
  void screeningScale(const SetnorArc& arc, int first, const std::vector<double>& norms);
  const std::vector<double>& boundaries() const { return bounds_; }
  const std::array<double, 3>& offset(int number) const { return offsets_.at(number - 1); }
  int nobs() const { return nobs_; }
  double squareSum() const { return rms_; }
  // True once an arc with pulses has asked for the pulse file STOCHP.
  bool pulseFileTried() const { return pulseFileTried_; }
  // Residual rows written in this run to RESIDU (positions, directions) and to RESPPD
  // (position differences).
  long residuRows() const { return residuRows_; }
  long resppdRows() const { return resppdRows_; }
  // Empties the saved state (a new run).
  void reset() { *this = Setnor(); }

 private:
  struct Interval {
    std::vector<int> l;        // global numbers of the local parameters
    std::vector<double> n, b;  // packed normal matrix and right-hand side
  };
  void initialise(const SetnorArc& arc, const SetnorObs& obs);
  void observation(const SetnorArc& arc, SetnorObs& obs);
  void listAngleResidual(const SetnorObs& obs, const double res[3], double norm);
  void listPositionResidual(const SetnorArc& arc, const SetnorObs& obs, int type, const double res[3], double norm,
                            double sig, bool rejected);
  void advanceInterval(double tobs);
  std::vector<double> orbitPartials(const SetnorArc& arc, const SetnorObs& obs, int type) const;
  Interval& offsetColumns(const SetnorArc& arc, int iobs, std::vector<double>& row);
  void accumulate(const SetnorArc& arc, Interval& iv, const std::vector<double>& row, const double res[3],
                  const double pa[2][3], double sig, int type);
  // Residual RES (positions less the known offsets; angles) and its norm; PA the
  // partials of the two angles with respect to the satellite position.
  double residualOf(const SetnorArc& arc, const SetnorObs& obs, double res[3], double pa[2][3]) const;
  void solve(const SetnorArc& arc, const SetnorObs& obs);
  std::vector<double> addConstraints(const SetnorArc& arc);
  void requireFinite(const SetnorArc& arc, bool finite) const;
  void solveScaled(const SetnorArc& arc, const std::vector<double>& constraint);
  void cartesianToElements(const SetnorArc& arc);
  void applyImprovements(const SetnorArc& arc);
  void assemble(const SetnorArc& arc);
  void stackArc(const SetnorArc& arc, std::vector<double> n, std::vector<double> b, double vtpv);
  void solveStack(const SetnorArc& arc);
  // The result listings of the last iteration (setnorlistings.cpp).
  void listings(const SetnorArc& arc);
  void listElements(const SetnorArc& arc) const;
  void listDynamical(const SetnorArc& arc) const;
  void listCoefficients(const SetnorArc& arc) const;
  void listOffsets(const SetnorArc& arc) const;
  void listPulses(const SetnorArc& arc);
  void listCorrelations() const;
  void writePulses(const SetnorArc& arc, const std::vector<double>& dx);

  // Saved state.
  int curInterval_ = 1;
  double nextBound_ = 1e33;
  std::vector<double> bounds_;
  std::vector<Interval> intervals_;
  std::vector<std::array<double, 3>> offsets_;
  double sigscr_ = 1e7;
  double t0r_ = 0;
  int mode3Row_ = 0;
  bool mode3Header_ = false;
  int sizedArc_ = -1, initArc_ = -1, initSat_ = -1;
  bool pulseFileTried_ = false;
  bool pulseFileOpen_ = false;
  long residuRows_ = 0, resppdRows_ = 0;
  double u0_ = 0;
  int nobs_ = 0;
  int nobsPulses_ = 0, nobsConstraints_ = 0;  // parts of nobs_ (the rest observed)
  double weights_ = 0;  // sum of the weights of the accepted observed components
  int screened_ = 0, rejected_ = 0;
  double rms_ = 0;  // weighted square sum during accumulation
  SetnorSolution sol_;
  GeoStack stack_;
  std::vector<std::array<double, 2>> geosol_;
  std::vector<double> pulseDx_;  // improvements of the pulses at the last solution
};

// The a-priori value of the gravity-field coefficient of the descriptor D (type 16
// C, 17 S; degree in field 5, order in field 7) in FIELD; 0 when the field is not
// loaded or does not hold it.
double aprioriCoefficient(const GravityField* field, const ParDesc& d);

// The text of a gravity-field coefficient row of the listings after its degree and
// order: times 1e6 the a-priori value, the improvement DX, their sum and the standard
// deviation SIGMA, each behind 1 (then 3) blanks in 11 columns, F11.7 or, for a value
// that needs the room (C20 is -484.1693174e-6), as many decimals as fit.  With
// NOTESTIMATED (the reason) the last three values are replaced by
// "   NOT ESTIMATED: " and the reason: a coefficient the solution did not determine
// is never shown as a measured 0 +- 0.
std::string coefficientValues(double apriori, double dx, double sigma, const char* notEstimated);

// The run's SETNOR.
Setnor& setnor();

// --- geopotential parameter reduction -------------------------------------------

// syminv: inverts the packed symmetric matrix A of order N in place (Gauss-Jordan
// sweeps, pivot on the diagonal); IRC the step of the last regularisation (pivot
// below 1e-10: row and column 0), 0 none.  The first regularisation writes
// " *** syminv: matrix had to be regularized " + NAME on LUERR.
void syminv(int n, double* a, int& irc, const std::string& name);

// SQZMAT: MODE 'R' deletes the rows of the ROWS x COLS column-major A whose flag is 1,
// 'C' the columns, 'S' rows and columns of the packed symmetric A of order ROWS;
// the result is compacted in place; other modes change nothing.
void SQZMAT(char mode, int level, int rows, int cols, const int* flags, double* a, int& rowsOut, int& colsOut);

// REDTRB: eliminates the parameters flagged 1 from the packed N (order NPAR), B and
// VTPV: NKE the NGEO x n_E couplings (kept rows, column-major), Q11 the packed
// inverse of the eliminated block.  Results stay at the kept positions.
void REDTRB(int npar, const double* nke, const double* q11, const int* flags, int ngeo, double* n, double* b,
            double& vtpv);

// redpot: replaces N, B, VTPV by the reduced system of the geopotential coefficients
// (class 3, types 16 and 17), packed at their start; NGEO their number (0: nothing
// changed).
void redpot(const std::vector<ParDesc>& pardsc, int npar, int iarc, double* n, double* b, double& vtpv, int& ngeo);

}  // namespace tl
