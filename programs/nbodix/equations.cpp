// Equations of motion of NBODIX: DEQNEW, DEQREL and RENORM.
#include <cmath>

#include "vecmat.h"
#include "nbodix.h"

namespace tl {

namespace {

constexpr double kC2 = 29979.062897836902;  // c^2 in AU^2/day^2 (c = 173.14463 AU/day)

// The Sun's Schwarzschild term for a test particle at the heliocentric position R (AU)
// with the velocity V (AU/day): A = GM / (c^2 r^3) [(4 GM / r - v^2) R + 4 (R.V) V]
// (IERS Conventions eq. 10.12, beta = gamma = 1; GM = K2, the Sun's mass alone), AU/day^2.
void sunTerm(const double* r, const double* v, double a[3]) {
  const double rr = norm(r);
  const double f = NBODIX_K2 / (kC2 * rr * rr * rr);
  const double c1 = 4.0 * NBODIX_K2 / rr - dot(v, v), c2 = 4.0 * dot(r, v);
  for (int k = 0; k < 3; ++k) a[k] = f * (c1 * r[k] + c2 * v[k]);
}

// The partials of sunTerm: AR(a,b) = dA_a/dR_b (1/day^2) and AV(a,b) = dA_a/dV_b (1/day).
// With f = GM/(c^2 r^3), c1 = 4 GM/r - v^2, c2 = 4 R.V: df/dR = -3 f R/r^2,
// dc1/dR = -4 GM R/r^3, dc1/dV = -2 V, dc2/dR = 4 V, dc2/dV = 4 R.
void sunTermPartials(const double* r, const double* v, double ar[3][3], double av[3][3]) {
  const double r2 = dot(r, r), rr = std::sqrt(r2);
  const double f = NBODIX_K2 / (kC2 * rr * r2);
  const double c1 = 4.0 * NBODIX_K2 / rr - dot(v, v), c2 = 4.0 * dot(r, v);
  for (int a = 0; a < 3; ++a) {
    const double term = c1 * r[a] + c2 * v[a];
    for (int b = 0; b < 3; ++b) {
      const double delta = a == b ? 1.0 : 0.0;
      ar[a][b] = -3.0 * f * r[b] / r2 * term +
                 f * (-4.0 * NBODIX_K2 * r[b] / (r2 * rr) * r[a] + c1 * delta + 4.0 * v[b] * v[a]);
      av[a][b] = f * (-2.0 * v[b] * r[a] + c2 * delta + 4.0 * r[b] * v[a]);
    }
  }
}


}  // namespace

NbodixState& nbodixState() {
  static NbodixState state;
  return state;
}

void DEQNEW(double /*t*/, const double* y, double* f) {
  NbodixState& s = nbodixState();
  s.nfct += 1.0;
  const int nb = s.nbody;
  const int neq = 3 * (nb + s.nvar);
  const double* v = y + neq;
  // Pair table: (r_i - r_j)/|r_i - r_j|^3 and |r_i - r_j|, and r_i/|r_i|^3 and |r_i|
  // on the diagonal.
  double pv[NBODIX_MAXBODY][NBODIX_MAXBODY][3], dist[NBODIX_MAXBODY][NBODIX_MAXBODY];
  for (int i = 0; i < nb; ++i)
    for (int j = 0; j <= i; ++j) {
      double d[3];
      for (int k = 0; k < 3; ++k) d[k] = j == i ? y[3 * i + k] : y[3 * i + k] - y[3 * j + k];
      const double rho = norm(d);
      const double r3 = rho * rho * rho;
      dist[i][j] = dist[j][i] = rho;
      for (int k = 0; k < 3; ++k) {
        pv[i][j][k] = d[k] / r3;
        if (j != i) pv[j][i][k] = -d[k] / r3;
      }
    }
  for (int i = 0; i < nb; ++i) {
    double acc[3];
    for (int k = 0; k < 3; ++k) acc[k] = -(s.central + s.mass[i]) * pv[i][i][k];
    for (int j = 0; j < nb; ++j) {
      if (j == i || s.mass[j] == 0.0) continue;
      for (int k = 0; k < 3; ++k) acc[k] -= s.mass[j] * (pv[i][j][k] + pv[j][j][k]);
    }
    for (int k = 0; k < 3; ++k) f[3 * i + k] = NBODIX_K2 * acc[k];
    if (s.ieqn == 3) {
      double a[3];
      sunTerm(y + 3 * i, v + 3 * i, a);
      for (int k = 0; k < 3; ++k) f[3 * i + k] += a[k];
    }
  }
  if (s.nvar != 0) {
    // Gradient of the test body's acceleration (the last body).
    const int n = nb - 1;
    double g[3][3] = {};
    auto addTerm = [&](const double* d, double rho, double m) {
      const double rho2 = dot(d, d);
      const double r3 = rho2 * rho, r5 = r3 * rho2;
      for (int a = 0; a < 3; ++a)
        for (int b = a; b < 3; ++b) g[a][b] += m * (3.0 * d[a] * d[b] / r5 - (a == b ? 1.0 / r3 : 0.0));
    };
    addTerm(y + 3 * n, dist[n][n], s.central);
    for (int j = 0; j < n; ++j) {
      const double d[3] = {y[3 * n] - y[3 * j], y[3 * n + 1] - y[3 * j + 1], y[3 * n + 2] - y[3 * j + 2]};
      addTerm(d, dist[n][j], s.mass[j]);
    }
    for (int a = 0; a < 3; ++a)
      for (int b = 0; b < a; ++b) g[a][b] = g[b][a];
    // With the Sun's relativistic term its partials with respect to the position (AR)
    // and the velocity (AV): the variational vectors' velocities enter as well.
    double ar[3][3] = {}, av[3][3] = {};
    if (s.ieqn == 3) sunTermPartials(y + 3 * n, v + 3 * n, ar, av);
    for (int jv = 0; jv < s.nvar; ++jv) {
      const double* w = y + 3 * nb + 3 * jv;
      const double* wd = v + 3 * nb + 3 * jv;
      for (int a = 0; a < 3; ++a) {
        double x = NBODIX_K2 * (g[a][0] * w[0] + g[a][1] * w[1] + g[a][2] * w[2]);
        if (s.ieqn == 3)
          for (int b = 0; b < 3; ++b) x += ar[a][b] * w[b] + av[a][b] * wd[b];
        f[3 * nb + 3 * jv + a] = x;
      }
    }
  }
}

void DEQREL(double /*t*/, const double* y, double* f) {
  NbodixState& s = nbodixState();
  s.nfct += 1.0;
  const int nb = s.nbody;
  const int neq = 3 * (nb + s.nvar);
  const double* v = y + neq;
  constexpr double kappa = NBODIX_K2 / kC2, ic2 = 1.0 / kC2;
  // gamma = 1: the factors 1+gamma, 2+2*gamma, 1+2*gamma and (3+4*gamma)/2 below.
  // Pair tables, each pair once: d_ij = r_i - r_j and d_ij/r_ij^3 (and their
  // negatives), 1/r_ij, 1/r_ij^3, (r_i - r_j).v_j and (r_j - r_i).v_i, v_i.v_j; v_i^2
  // on the diagonal.
  double dij[NBODIX_MAXBODY][NBODIX_MAXBODY][3], pv[NBODIX_MAXBODY][NBODIX_MAXBODY][3];
  double ir[NBODIX_MAXBODY][NBODIX_MAXBODY], ir3[NBODIX_MAXBODY][NBODIX_MAXBODY];
  double dv[NBODIX_MAXBODY][NBODIX_MAXBODY], vv[NBODIX_MAXBODY][NBODIX_MAXBODY];
  for (int i = 0; i < nb; ++i) {
    const double* vi = v + 3 * i;
    vv[i][i] = dot(vi, vi);
    for (int j = 0; j < i; ++j) {
      const double* vj = v + 3 * j;
      double* d = dij[i][j];
      for (int k = 0; k < 3; ++k) {
        d[k] = y[3 * i + k] - y[3 * j + k];
        dij[j][i][k] = -d[k];
      }
      const double rho = norm(d);
      const double r3 = rho * rho * rho;
      ir[i][j] = ir[j][i] = 1.0 / rho;
      ir3[i][j] = ir3[j][i] = 1.0 / r3;
      for (int k = 0; k < 3; ++k) {
        pv[i][j][k] = d[k] / r3;
        pv[j][i][k] = -d[k] / r3;
      }
      dv[i][j] = dot(d, vj);
      dv[j][i] = -dot(d, vi);
      vv[i][j] = vv[j][i] = dot(vi, vj);
    }
  }
  // Newtonian accelerations and the potentials sum_l m_l / r_il.
  double an[NBODIX_MAXBODY][3] = {}, pot[NBODIX_MAXBODY] = {}, gm[NBODIX_MAXBODY];
  for (int j = 0; j < nb; ++j) gm[j] = NBODIX_K2 * s.mass[j];
  for (int i = 0; i < nb; ++i)
    for (int j = 0; j < nb; ++j) {
      if (j == i || s.mass[j] == 0.0) continue;
      for (int k = 0; k < 3; ++k) an[i][k] -= gm[j] * pv[i][j][k];
      pot[i] += s.mass[j] * ir[i][j];
    }
  for (int i = 0; i < nb; ++i) {
    const double* vi = v + 3 * i;
    double acc[3] = {0, 0, 0};
    for (int j = 0; j < nb; ++j) {
      if (j == i || s.mass[j] == 0.0) continue;
      const double* vj = v + 3 * j;
      const double* d = dij[i][j];
      const double rdv = dv[i][j] * ir[i][j];
      const double sij = -4.0 * kappa * pot[i] - kappa * pot[j] + (vv[i][i] + 2.0 * vv[j][j] - 4.0 * vv[i][j]) * ic2 -
                         1.5 * ic2 * rdv * rdv - 0.5 * ic2 * dot(d, an[j]);
      const double w = -4.0 * dv[j][i] - 3.0 * dv[i][j];  // d.((2+2g) v_i - (1+2g) v_j)
      const double c1 = 1.0 + sij, c2 = gm[j] * ir3[i][j] * ic2 * w, c3 = 3.5 * gm[j] * ic2 * ir[i][j];
      for (int k = 0; k < 3; ++k) acc[k] += -gm[j] * pv[i][j][k] * c1 + c2 * (vi[k] - vj[k]) + c3 * an[j][k];
    }
    for (int k = 0; k < 3; ++k) f[3 * i + k] = acc[k];
  }
}

void RENORM(int method, int neq, int q, double* coef, double* y0) {
  NbodixState& s = nbodixState();
  if (s.renFirst) {
    s.renFirst = false;
    s.sumln.assign(static_cast<std::size_t>(s.nvar), 0.0);
    return;
  }
  if (method == 1) return;
  for (int j = 0; j < s.nvar; ++j) {
    const int off = 3 * s.nbody + 3 * j;
    const double length = norm(y0 + off);
    // A vector without length cannot be rescaled; it is left as it is.
    if (!(length > 0.0) || !std::isfinite(length)) continue;
    s.sumln[j] += std::log(length);
    for (int k = 0; k < 3; ++k) {
      y0[off + k] /= length;
      y0[neq + off + k] /= length;
      for (int c = 0; c <= q; ++c) coef[static_cast<std::size_t>(c) * neq + off + k] /= length;
    }
  }
}

}  // namespace tl
