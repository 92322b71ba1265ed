// Tides on the gravity-field coefficients.
#include "solidtide.h"

#include <algorithm>
#include <cmath>

#include "constants.h"
#include "tides.h"
#include "vecmat.h"

namespace tl {

TidesState& TidesState::instance() {
  static TidesState state;
  return state;
}

void TIDPT2(const double xef[3], const double sun[4], const double moon[4], double tmjd,
            double theta, const double prec[3][3], const double nut[3][3], const double erm[3][3],
            double xp, double yp, const int flags[2], double acc[3]) {
  TidesState& st = TidesState::instance();
  if (st.first) {
    st.first = false;
    st.k20 = 0.29525;
    st.k21 = 0.2947;
    st.k22 = 0.29801;
    st.k30 = st.k31 = st.k32 = 0.093;
    st.k33 = 0.094;
    st.k20p = -0.00087;
    st.k21p = -0.00079;
    st.k22p = -0.00057;
    st.ntid = 4;
  }
  double* dc = st.dc.data();
  double* ds = st.ds.data();
  const int nclear = (st.ntid + 1) * (st.ntid + 2) / 2;
  std::fill(dc, dc + nclear, 0.0);
  std::fill(ds, ds + nclear, 0.0);

  // Solid-Earth tide of the Moon, then of the Sun.
  const double gm = CONSTS.GM, ae = CONSTS.AE;
  const double* bodies[2] = {moon, sun};
  const double gmb[2] = {CONSTS.GMM, CONSTS.GMS};
  for (int j = 0; j < 2; ++j) {
    double np[3], nn[3], b[3];
    for (int i = 0; i < 3; ++i)
      np[i] = prec[i][0] * bodies[j][0] + prec[i][1] * bodies[j][1] + prec[i][2] * bodies[j][2];
    for (int i = 0; i < 3; ++i) nn[i] = nut[i][0] * np[0] + nut[i][1] * np[1] + nut[i][2] * np[2];
    for (int i = 0; i < 3; ++i) b[i] = erm[i][0] * nn[0] + erm[i][1] * nn[1] + erm[i][2] * nn[2];
    const double rj = norm(b);
    const double s = b[2] / rj, c = std::sqrt(std::max(0.0, 1.0 - s * s));
    const double lam = std::atan2(b[1], b[0]);
    const double q = ae / rj;
    const double rho3 = gmb[j] / gm * q * q * q, rho4 = rho3 * q;
    const double c1 = std::cos(lam), s1 = std::sin(lam);
    const double c2 = std::cos(2 * lam), s2 = std::sin(2 * lam);
    const double c3 = std::cos(3 * lam), s3 = std::sin(3 * lam);
    const double p20 = (3 * s * s - 1) / 2 / std::sqrt(5.0);
    const double p21 = std::sqrt(1.0 / 15.0) * 3 * s * c;
    const double p22 = std::sqrt(1.0 / 60.0) * 3 * (1 - s * s);
    dc[cindex(2, 0)] += rho3 * st.k20 * p20;
    dc[cindex(2, 1)] += rho3 * st.k21 * p21 * c1;
    ds[cindex(2, 1)] += rho3 * st.k21 * p21 * s1;
    dc[cindex(2, 2)] += rho3 * st.k22 * p22 * c2;
    ds[cindex(2, 2)] += rho3 * st.k22 * p22 * s2;
    const double p30 = (5 * s * s * s - 3 * s) / 2 / std::sqrt(7.0);
    const double p31 = 1.5 * (5 * s * s - 1) * c / std::sqrt(42.0);
    const double p32 = 15 * s * c * c / std::sqrt(420.0);
    const double p33 = 15 * c * c * c / std::sqrt(2520.0);
    dc[cindex(3, 0)] += rho4 * st.k30 * p30;
    dc[cindex(3, 1)] += rho4 * st.k31 * p31 * c1;
    ds[cindex(3, 1)] += rho4 * st.k31 * p31 * s1;
    dc[cindex(3, 2)] += rho4 * st.k32 * p32 * c2;
    ds[cindex(3, 2)] += rho4 * st.k32 * p32 * s2;
    dc[cindex(3, 3)] += rho4 * st.k33 * p33 * c3;
    ds[cindex(3, 3)] += rho4 * st.k33 * p33 * s3;
    dc[cindex(4, 0)] += rho3 * st.k20p * p20;
    dc[cindex(4, 1)] += rho3 * st.k21p * p21 * c1;
    ds[cindex(4, 1)] += rho3 * st.k21p * p21 * s1;
    dc[cindex(4, 2)] += rho3 * st.k22p * p22 * c2;
    ds[cindex(4, 2)] += rho3 * st.k22p * p22 * s2;
  }

  // Permanent tide.
  if (flags[1] == 1) dc[cindex(2, 0)] += st.k20 * 1.3914129e-8;

  // Frequency-dependent corrections of the diurnal band (C21, S21).
  double d[6], f[5];
  TIDARG(tmjd + 51.184 / 86400.0, theta, d, f);
  const double tp = d[0] + d[1];  // theta' = tau + s
  dc[cindex(2, 1)] -= 4.72e-10 * std::sin(theta);
  ds[cindex(2, 1)] -= 4.72e-10 * std::cos(theta);
  const double amp[6] = {6.83e-11, -4.33e-11, -2.08e-11, -8.8e-12, -6.6e-12, -5e-12};
  const double arg[6] = {tp + d[4],        tp - 2 * d[2], tp + d[2] - d[5],
                         tp - d[4],        d[0] - d[1],   tp + 2 * d[2]};
  for (int k = 0; k < 6; ++k) {
    dc[cindex(2, 1)] += amp[k] * std::sin(arg[k]);
    ds[cindex(2, 1)] += amp[k] * std::cos(arg[k]);
  }

  // Pole tide against the mean pole (0.033", 0.331").
  dc[cindex(2, 1)] -= 1.29e-9 * (xp * 206264.8 - 0.033);
  ds[cindex(2, 1)] += 1.29e-9 * (yp * 206264.8 - 0.331);

  // Ocean tides (their arrays start at degree 2, order 0).
  OTIDES(st.ntid, 0.05, d, dc + cindex(2, 0), ds + cindex(2, 0));

  double v = 0.0, dv[3], d2v[9], a[3], grad[9];
  POTSPH(st.work, ae, gm, st.ntid, dc, ds, xef, 1, v, dv, d2v);
  POTXYZ(xef, 1, dv, d2v, a, grad);
  for (int i = 0; i < 3; ++i) acc[i] += a[i];
}

}  // namespace tl
