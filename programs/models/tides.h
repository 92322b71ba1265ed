// Tidal arguments and the ocean-tide model file.
//
// TIDARG gives the angles the tide waves are expanded in; OTIDES reads an
// ocean-tide model (keyword OTIDES) once and adds its corrections of the
// spherical-harmonic coefficients to the caller's arrays.
#pragma once
#include <array>
#include <vector>

namespace tl {

// TIDARG: tidal arguments at an epoch.
//   TT     epoch, Modified Julian Date (terrestrial time)
//   THETA  Greenwich sidereal time, radians
//   D      out: Doodson arguments (tau = THETA + pi - s, s = F + Omega, h = s - D,
//          p = s - l, N' = -Omega, ps = s - D - l'), radians, not reduced
//   F      out: fundamental (Delaunay) arguments l, l', F, D, Omega of the
//          IAU 1980 nutation theory, radians, not reduced
// pi is taken from CONSTS.
void TIDARG(double TT, double THETA, double D[6], double F[5]);

// Packed index (0-based) of degree n and order m in the DC/DS arrays of OTIDES:
// (2,0) is 0, (2,1) 1, (2,2) 2, (3,0) 3, ...  (n(n+1)/2 + m - 3).
inline int otidesIndex(int n, int m) { return n * (n + 1) / 2 + m - 3; }

// OTIDES: adds the ocean-tide part to the coefficient corrections.
//   NMAX  maximum degree (used on the first call only)
//   AMIN  threshold in centimetres (first call only): a wave is kept when one of
//         its four coefficients exceeds it in absolute value
//   D     Doodson arguments as TIDARG gives them, radians
//   DC,DS in/out: corrections packed by degree and order from degree 2
//         (see otidesIndex); elements of waves not kept are not touched
// The file of the keyword OTIDES is read on the first call; without a name one
// warning is written and no call adds anything.  Waves of degree below 2 (the
// geocentre terms, which have no place in the arrays) are dropped; waves whose
// degree or order lies outside the factorial (0! .. 30!) or Love-number (k'1 ..
// k'20) tables are refused with a warning.
void OTIDES(int NMAX, double AMIN, const double D[6], double* DC, double* DS);

// Saved state of OTIDES (one object for the run; reset() for tests).
struct OtidesState {
  struct Term {
    int k[6];       // Doodson multipliers: first digit, the others minus 5
    int n, m;       // degree, order
    float c[4];     // C+, S+, C-, S- in centimetres
  };
  static constexpr int MAXTRM = 3000;
  bool first = true;
  bool haveFile = false;
  std::vector<Term> terms;
  double rhoWater = 0.0;            // sea-water density, kg/m^3
  std::array<double, 20> love{};    // load Love numbers k'1 .. k'20
  std::array<double, 31> fact{};    // 0! .. 30!

  static OtidesState& instance();
  void reset() { *this = OtidesState(); }
};

}  // namespace tl
