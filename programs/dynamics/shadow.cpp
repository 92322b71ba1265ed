// Earth-shadow crossings.
#include "shadow.h"

#include <algorithm>
#include <cmath>

#include "dynmsg.h"
#include "exitrc.h"
#include "poleva.h"
#include "refsys.h"
#include "sunmoon.h"
#include "unitnr.h"
#include "vecmat.h"

namespace tl {

double shadowFunction(const double r[3], const double s[4], double sma) {
  const double rr = norm(r);
  double ct = dot(r, s) / (s[3] * rr);
  ct = std::clamp(ct, -1.0, 1.0);
  double f = rr * std::sqrt(1.0 - ct * ct) - SHADOW_RADIUS;
  if (ct > 0.0) f += sma * ct;
  return f;
}

ShdchgState& ShdchgState::instance() {
  static ShdchgState state;
  return state;
}

void SHDCHG(double ta, double tb, double dt0, int ngrid, double h, int q, const double* coef,
            int neq, double sma, int ishad, int& ishnew, double& tcross) {
  ShdchgState& st = ShdchgState::instance();
  // The grid tables hold MAXGRID points: every call is checked (not only the first), and
  // fewer than three points leave no parabola.
  st.first = false;
  if (ngrid > ShdchgState::MAXGRID || ngrid < 3) {
    writeMessage(UNITNR.LUERR,
                 ngrid > ShdchgState::MAXGRID
                     ? "(/' *** SR SHDCHG: TOO MANY GRID POINTS REQUESTED'/16X,"
                       "'POINTS REQUESTED      :',I4/16X,'MAXIMUM NUMBER ALLOWED:',I4/)"
                     : "(/' *** SR SHDCHG: TOO FEW GRID POINTS REQUESTED'/16X,"
                       "'POINTS REQUESTED      :',I4/16X,'MINIMUM NUMBER ALLOWED:',I4/)",
                 {ngrid, ngrid > ShdchgState::MAXGRID ? ShdchgState::MAXGRID : 3});
    EXITRC(2);
  }
  ishnew = ishad;
  tcross = 0.0;
  const double delta = (tb - ta) / (ngrid - 1);
  double* t = st.t.data();
  double* f = st.f.data();
  const double tsun = (51.184 - dt0) / 86400.0;
  std::vector<double> y(neq);
  for (int k = 0; k < ngrid; ++k) {
    t[k] = ta + k * delta;
    double tau = (t[k] - ta) * 86400.0;
    if (std::fabs(tau) < 1e-4) tau = 0.0;
    POLEVA(1, q, neq, tau, h, coef, y.data());
    double sun[4];
    SUNPOS(REFSYS, 1.0, t[k] + tsun, sun);
    f[k] = shadowFunction(y.data(), sun, sma);
  }

  // First grid point on the other side, or a dip between grid points.
  int hit = -1;
  for (int k = 1; k < ngrid && hit < 0; ++k) {
    if ((ishad == 0 && f[k] < 0.0) || (ishad != 0 && f[k] > 0.0)) {
      hit = k;
    } else if (k >= 2) {
      const double b = (f[k] - f[k - 2]) / (2.0 * delta);
      const double c = (f[k - 2] + f[k] - 2.0 * f[k - 1]) / (2.0 * delta * delta);
      const double x = c != 0.0 ? -b / (2.0 * c) : 0.0;
      const double vertex = f[k - 1] + b * x + c * x * x;
      if (std::fabs(x) <= std::fabs(delta) && (vertex < 0.0) != (f[k - 1] < 0.0) && vertex != 0.0) {
        hit = k;
      }
    }
  }
  if (hit < 0) return;

  // Refinement on the parabola through the grid values around the hit (the last grid
  // step uses the parabola centred on the next-to-last point).
  const int m = hit == ngrid - 1 ? ngrid - 2 : hit;
  const double c2 = (f[m + 1] + f[m - 1] - 2.0 * f[m]) / (2.0 * delta * delta);
  const double b = (f[m + 1] - f[m - 1]) / (2.0 * delta);
  const double d = b * b - 4.0 * f[m] * c2;
  if (d < 0.0 || c2 == 0.0) return;
  const double sq = std::sqrt(d);
  const double roots[2] = {(-b - sq) / (2.0 * c2) + t[m], (-b + sq) / (2.0 * c2) + t[m]};
  const double lo = std::min(ta, tb), hi = std::max(ta, tb);
  const double dir = tb > ta ? 1.0 : -1.0;
  // The two roots have slopes of opposite sign: at most one changes the state.
  for (const double r : roots) {
    if (!(r >= lo && r <= hi)) continue;
    const double slope = dir * ((r - t[m]) * 2.0 * c2 + b);
    const int flag = slope < 0.0 ? 1 : 0;
    if (flag != ishad) {
      ishnew = flag;
      tcross = r;
      return;
    }
  }
}

}  // namespace tl
