// Tidal acceleration of an Earth satellite from corrections of the gravity-field
// coefficients of degrees 2 to 4: solid-Earth tide of the Moon and the Sun with
// frequency-independent Love numbers, the frequency-dependent correction of the diurnal
// C21/S21 terms, the permanent tide, the pole tide and the ocean tides of OTIDES.
#pragma once
#include <vector>

#include "gravity.h"

namespace tl {

// Saved state of TIDPT2: Love numbers and the highest tidal degree (set on the first
// call), the coefficient corrections of the last call (storage of gravity.h, room for
// degree 20) and the work of its field sum.
struct TidesState {
  static constexpr int MAXTID = 20;
  static constexpr int NCOR = (MAXTID + 1) * (MAXTID + 2) / 2;  // 231
  bool first = true;
  int ntid = 0;
  double k20 = 0, k21 = 0, k22 = 0, k30 = 0, k31 = 0, k32 = 0, k33 = 0;
  double k20p = 0, k21p = 0, k22p = 0;  // degree-4 terms of the degree-2 tide
  std::vector<double> dc = std::vector<double>(NCOR), ds = std::vector<double>(NCOR);
  PotentialWork work;
  static TidesState& instance();
  void reset() { *this = TidesState(); }
};

// TIDPT2(XEF, SUN, MOON, TMJD, THETA, PREC, NUT, ERM, XP, YP, FLAGS, ACC)
//   XEF       satellite position, Earth-fixed (m)
//   SUN,MOON  geocentric inertial positions (m) and distances (4th element)
//   TMJD      epoch, MJD in GPS time (tidal arguments at TMJD + 51.184 s)
//   THETA     Greenwich apparent sidereal angle (rad)
//   PREC,NUT,ERM  precession, nutation and Earth-rotation matrices of the epoch
//             (M[i][k] = element (i+1, k+1)); bodies Earth-fixed = ERM NUT PREC b
//   XP, YP    pole coordinates (rad)
//   FLAGS     FLAGS[1] = 1 adds the permanent tide; FLAGS[0] is not read
//   ACC       in/out: the tidal acceleration (m/s^2, Earth-fixed) is added
// GM, GMS, GMM and AE come from CONSTS at every call.  The corrections stay in
// TidesState::instance().dc/.ds (index cindex(n, m)) until the next call.
void TIDPT2(const double xef[3], const double sun[4], const double moon[4], double tmjd,
            double theta, const double prec[3][3], const double nut[3][3], const double erm[3][3],
            double xp, double yp, const int flags[2], double acc[3]);

}  // namespace tl
