// Earth gravity field in fully normalised spherical harmonics.
//
//   GETPOT  reads the coefficients of the gravity-field file (keyword POTCOE) in one
//           of six layouts, chosen by characters 3-5 of the title line
//   LEGPO2  fully normalised associated Legendre functions of one order and their
//           first and second derivatives with respect to the colatitude
//   POTSPH  the field sum and its first and second derivatives in (r, lambda, phi)
//   POTXYZ  those derivatives turned into the Earth-fixed Cartesian acceleration and
//           gravity gradient
//   GravityField  the loaded field of a run with one call for V, acceleration and
//           gradient at a Cartesian point (used by the force model)
//
// Coefficient storage: C and S fully normalised, degree n and order m at the
// 0-based index n(n+1)/2 + m (cindex), degrees 0..MAXDEG.  The sums leave out degree 0
// (the caller adds the central term); they start at degree 1 for order 0.
//
// Units: metres, seconds, radians; GM in m^3/s^2.
//
// Near the rotation axis the colatitude's cosine and sine come from z/r and
// sqrt(x^2+y^2)/r (the angle atan2(sqrt(x^2+y^2), z) without forming it), and the
// derivatives of the Legendre functions come from the differentiated column recursion,
// which has no division by sin(theta): the functions and derivatives are finite and
// accurate at every colatitude, the poles included.  POTXYZ needs the longitude
// direction: on the axis it is finite but leaves out the longitude terms; GravityField
// evaluates points near the axis from points around them (see there).
#pragma once
#include <string>
#include <vector>

namespace tl {

constexpr int MAXDEG = 120;                                  // highest degree of the field
constexpr int MAXCOE = (MAXDEG + 1) * (MAXDEG + 2) / 2;      // 7381 coefficients
constexpr int cindex(int n, int m) { return n * (n + 1) / 2 + m; }

// GETPOT(NMAX, TMJD, NDEG, TITLE, GM, AE, C, S)
//   NMAX  in   highest degree and order to keep (0..120; above 120: message, return code 2)
//   TMJD  in   epoch (MJD) of the time-variable terms
//   NDEG  out  highest degree or order among the stored records
//   TITLE out  first line of the file (80 characters, trailing blanks removed)
//   GM,AE out  the field's GM (m^3/s^2) and reference radius (m)
//   C,S   out  coefficients (resized to MAXCOE; the entries up to degree NMAX cleared first)
// Layouts by title characters 3-5: "GEM" 1, "JGM" 2, "GRI" 3, "EGM" 4, "TEG" 5, "EIG" 6.
// Records above NMAX are skipped (layout 4: reading ends there).  A file that ends inside
// its header, a field that is not a number, a negative degree or order, an order above the
// degree, a GM or AE that is not positive, a blank line inside the coefficients (blank
// lines may end the file), or a file without any coefficient record ends the run with a
// message on LUERR naming POTCOE, the file and the line, and return code 2; so does
// POTCOE naming more than one file (a run uses one field).
void GETPOT(int nmax, double tmjd, int& ndeg, std::string& title, double& gm, double& ae,
            std::vector<double>& c, std::vector<double>& s);

// Saved tables of LEGPO2: recursion factors (built once), the colatitude's sine and
// cosine and the sectorial values with their derivatives (rebuilt when FIRST is 0).
class LegendreTables {
 public:
  LegendreTables();

  // LEGPO2(FIRST, M, N, THETA, IDER, P, DP, D2P)
  //   FIRST in/out  0: new colatitude, the sectorial tables are rebuilt for degree N and
  //                 FIRST set to 1; the caller sets 0 once per evaluation point
  //   M, N          order and highest degree (M <= N <= 120; N > 120: message, code 2)
  //   THETA         colatitude (rad)
  //   IDER          0 functions, 1 with first, 2 with second derivatives (d/dtheta)
  //   P, DP, D2P    out (N+1): element n holds degree n = M..N (others untouched)
  // With FIRST = 1 the tables of the previous FIRST = 0 call are used (its N and IDER
  // must cover this call).
  void LEGPO2(int& first, int m, int n, double theta, int ider, double* p, double* dp, double* d2p);

  // The same from cos(theta) and sin(theta) (POTSPH takes them from the coordinates,
  // which keeps the sine's relative precision near the south pole).
  void columns(int& first, int m, int n, double cost, double sint, int ider, double* p, double* dp,
               double* d2p);

  double cosTheta() const { return ct_; }
  double sinTheta() const { return st_; }

 private:
  std::vector<double> a_, b_;   // column recursion factors at cindex(n, m)
  std::vector<double> sect_;    // sqrt(2m+1)/sqrt(2m) (sqrt(3) for m = 1)
  double ct_ = 1.0, st_ = 0.0;
  int nTab_ = -1, iderTab_ = -1;
  std::vector<double> pmm_, dpmm_, d2pmm_;
};

// Work and saved tables of POTSPH (one object per evaluation context).
struct PotentialWork {
  LegendreTables legendre;
  std::vector<double> cosm, sinm, qn, p, dp, d2p;
  PotentialWork();
};

// POTSPH(AE, GM, N, C, S, X, IDER, V, DV, D2V)
//   X     Earth-fixed position (m);  N highest degree (<= 120); IDER as for LEGPO2
//   V     out  sum over n = 1..N of (AE/r)^n (C cos m.lambda + S sin m.lambda) Pnm
//              (the potential without the factor GM/r)
//   DV    out  (dU/dr, dU/dlambda, dU/dphi) for IDER >= 1, U = (GM/r) V
//   D2V   out  3x3 column-major second derivatives in (r, lambda, phi) for IDER >= 2
// On the rotation axis the longitude is taken as 0 (all terms of order >= 1 vanish there
// in V and in the derivatives with respect to r and phi).  Also stores pi into CONSTS.PI.
void POTSPH(PotentialWork& work, double ae, double gm, int n, const double* c, const double* s,
            const double x[3], int ider, double& v, double dv[3], double d2v[9]);
// The same with the run's default work object (potentialWork()).
void POTSPH(double ae, double gm, int n, const double* c, const double* s, const double x[3],
            int ider, double& v, double dv[3], double d2v[9]);
PotentialWork& potentialWork();

// POTXYZ(X, MODE, DV, D2V, ACC, GRAD)
//   MODE 1 acceleration only, 2 gradient only, other values both
//   ACC   out  gradient of U in Earth-fixed axes (m/s^2)
//   GRAD  out  3x3 Cartesian second derivatives (s^-2), may be the same array as D2V
// Needs the distance from the axis: a point on the axis gets finite values without the
// longitude terms (GravityField handles the axis completely).
void POTXYZ(const double x[3], int mode, const double dv[3], const double* d2v, double acc[3],
            double grad[9]);

// The loaded gravity field of a run with its work tables.
class GravityField {
 public:
  // Points closer than AXIS_RADIUS * r to the rotation axis, where the Cartesian gradient
  // would lose digits to cancelling terms of order 1/distance, are evaluated from the
  // means over points displaced by +-h and +-2h along x (h = AXIS_OFFSET * r), combined
  // by Richardson extrapolation: the error is of fourth order in h (about 1e-15 of the
  // potential and 1e-12 of the gradient at degree 120), and every value is finite.
  static constexpr double AXIS_RADIUS = 1e-5;
  static constexpr double AXIS_OFFSET = 2e-5;

  // Reads the field with GETPOT; nmax as there.
  void load(int nmax, double tmjd);
  // A field from given coefficients (tests, partials of single coefficients).
  void set(int nmax, double gm, double ae, std::vector<double> c, std::vector<double> s);

  // Disturbing potential U = (GM/r) V (central term excluded), acceleration (m/s^2) and,
  // when GRAD is not null, the gravity gradient (s^-2, column-major) at the Earth-fixed X.
  void evaluate(const double x[3], double& u, double acc[3], double* grad);

  int nmax() const { return nmax_; }
  int ndeg() const { return ndeg_; }
  double gm() const { return gm_; }
  double ae() const { return ae_; }
  const std::string& title() const { return title_; }
  const std::vector<double>& c() const { return c_; }
  const std::vector<double>& s() const { return s_; }
  bool loaded() const { return loaded_; }

 private:
  void evaluateOffAxis(const double x[3], double& u, double acc[3], double* grad);
  bool loaded_ = false;
  int nmax_ = 0, ndeg_ = 0;
  double gm_ = 0.0, ae_ = 0.0;
  std::string title_;
  std::vector<double> c_, s_;
  PotentialWork work_;
};

}  // namespace tl
