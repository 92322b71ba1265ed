// Third-body attraction and the relativistic correction.
#include "thirdbody.h"

#include <cmath>

#include "constants.h"
#include "vecmat.h"

namespace tl {

void TBDACC(double gmj, const double r[3], const double b[4], double f[3]) {
  const double d[3] = {r[0] - b[0], r[1] - b[1], r[2] - b[2]};
  const double dd = norm(d);
  const double kd = gmj / (dd * dd * dd), kb = gmj / (b[3] * b[3] * b[3]);
  for (int i = 0; i < 3; ++i) f[i] -= kd * d[i] + kb * b[i];
}

void TBDGRD(double gmj, const double r[3], const double b[4], double g[9]) {
  const double d[3] = {r[0] - b[0], r[1] - b[1], r[2] - b[2]};
  const double d2 = dot(d, d);
  const double dd = std::sqrt(d2);
  const double k3 = gmj / (d2 * dd), k5 = 3.0 * k3 / d2;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) g[i + 3 * j] = k5 * d[i] * d[j] - (i == j ? k3 : 0.0);
}

RelaccState& RelaccState::instance() {
  static RelaccState state;
  return state;
}

void RELACC(const double xv[6], double f[3]) {
  RelaccState& st = RelaccState::instance();
  if (st.first) {
    st.first = false;
    st.beta = 1.0;
    st.gamma = 1.0;
    st.c2 = CONSTS.C * CONSTS.C;
  }
  const double gm = CONSTS.GM;
  const double* x = xv;
  const double* v = xv + 3;
  const double r = norm(x);
  const double v2 = dot(v, v);
  const double xdv = dot(x, v);
  const double k = gm / (st.c2 * r * r * r);
  const double a = 2.0 * (st.beta + st.gamma) * gm / r - st.gamma * v2;
  const double bb = 2.0 * (1.0 + st.gamma) * xdv;
  // Added as in IERS 2010 eq. 10.12: the sign that gives the observed perigee advance.
  for (int i = 0; i < 3; ++i) f[i] += k * (a * x[i] + bb * v[i]);
}

}  // namespace tl
