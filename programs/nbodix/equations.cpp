// Equations of motion of NBODIX: DEQNEW, DEQREL and RENORM.
#include <cmath>

#include "nbodix.h"

namespace tl {

namespace {

constexpr double kC2 = 29979.062897836902;  // c^2 in AU^2/day^2 (c = 173.14463 AU/day)

inline double dot3(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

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
  // Pair table: (r_i - r_j)/|r_i - r_j|^3, and r_i/|r_i|^3 on the diagonal.
  double pv[NBODIX_MAXBODY][NBODIX_MAXBODY][3];
  for (int i = 0; i < nb; ++i)
    for (int j = 0; j <= i; ++j) {
      double d[3];
      for (int k = 0; k < 3; ++k) d[k] = j == i ? y[3 * i + k] : y[3 * i + k] - y[3 * j + k];
      const double rho = std::sqrt(dot3(d, d));
      const double r3 = rho * rho * rho;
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
      const double* r = y + 3 * i;
      const double* vi = v + 3 * i;
      const double rr = std::sqrt(dot3(r, r));
      const double v2 = dot3(vi, vi);
      const double fac = NBODIX_K2 / (kC2 * rr * rr * rr);
      const double c1 = 4.0 * NBODIX_K2 / rr - v2, c2 = 4.0 * dot3(r, vi);
      for (int k = 0; k < 3; ++k) f[3 * i + k] += fac * (c1 * r[k] + c2 * vi[k]);
    }
  }
  if (s.nvar != 0) {
    // Gradient of the test body's acceleration (the last body).
    const int n = nb - 1;
    double g[3][3] = {};
    auto addTerm = [&](const double* d, double m) {
      const double rho2 = dot3(d, d), rho = std::sqrt(rho2);
      const double r3 = rho2 * rho, r5 = r3 * rho2;
      for (int a = 0; a < 3; ++a)
        for (int b = a; b < 3; ++b) g[a][b] += m * (3.0 * d[a] * d[b] / r5 - (a == b ? 1.0 / r3 : 0.0));
    };
    addTerm(y + 3 * n, s.central);
    for (int j = 0; j < n; ++j) {
      const double d[3] = {y[3 * n] - y[3 * j], y[3 * n + 1] - y[3 * j + 1], y[3 * n + 2] - y[3 * j + 2]};
      addTerm(d, s.mass[j]);
    }
    for (int a = 0; a < 3; ++a)
      for (int b = 0; b < a; ++b) g[a][b] = g[b][a];
    for (int jv = 0; jv < s.nvar; ++jv) {
      const double* w = y + 3 * nb + 3 * jv;
      for (int a = 0; a < 3; ++a) f[3 * nb + 3 * jv + a] = NBODIX_K2 * (g[a][0] * w[0] + g[a][1] * w[1] + g[a][2] * w[2]);
    }
  }
}

void DEQREL(double /*t*/, const double* y, double* f) {
  NbodixState& s = nbodixState();
  s.nfct += 1.0;
  const int nb = s.nbody;
  const int neq = 3 * (nb + s.nvar);
  const double* v = y + neq;
  const double kappa = NBODIX_K2 / kC2, gamma = 1.0;
  double pv[NBODIX_MAXBODY][NBODIX_MAXBODY][3], rij[NBODIX_MAXBODY][NBODIX_MAXBODY];
  for (int i = 0; i < nb; ++i)
    for (int j = 0; j < i; ++j) {
      double d[3];
      for (int k = 0; k < 3; ++k) d[k] = y[3 * i + k] - y[3 * j + k];
      const double rho = std::sqrt(dot3(d, d));
      const double r3 = rho * rho * rho;
      rij[i][j] = rij[j][i] = rho;
      for (int k = 0; k < 3; ++k) {
        pv[i][j][k] = d[k] / r3;
        pv[j][i][k] = -d[k] / r3;
      }
    }
  // Newtonian accelerations and the potentials sum_l m_l / r_il.
  double an[NBODIX_MAXBODY][3] = {}, pot[NBODIX_MAXBODY] = {};
  for (int i = 0; i < nb; ++i)
    for (int j = 0; j < nb; ++j) {
      if (j == i || s.mass[j] == 0.0) continue;
      for (int k = 0; k < 3; ++k) an[i][k] -= NBODIX_K2 * s.mass[j] * pv[i][j][k];
      pot[i] += s.mass[j] / rij[i][j];
    }
  for (int i = 0; i < nb; ++i) {
    const double* vi = v + 3 * i;
    const double vi2 = dot3(vi, vi);
    double acc[3] = {0, 0, 0};
    for (int j = 0; j < nb; ++j) {
      if (j == i || s.mass[j] == 0.0) continue;
      const double* vj = v + 3 * j;
      const double mj = s.mass[j];
      double dij[3];  // r_i - r_j
      for (int k = 0; k < 3; ++k) dij[k] = y[3 * i + k] - y[3 * j + k];
      const double r = rij[i][j];
      const double rdv = dot3(dij, vj) / r;
      const double sij = -4.0 * kappa * pot[i] - kappa * pot[j] +
                         (gamma * vi2 + (1.0 + gamma) * dot3(vj, vj) - 2.0 * (1.0 + gamma) * dot3(vi, vj)) / kC2 -
                         1.5 / kC2 * rdv * rdv - dot3(dij, an[j]) / (2.0 * kC2);
      const double w = dot3(dij, vi) * (2.0 + 2.0 * gamma) - dot3(dij, vj) * (1.0 + 2.0 * gamma);
      for (int k = 0; k < 3; ++k) {
        acc[k] += -NBODIX_K2 * mj * pv[i][j][k] * (1.0 + sij);
        acc[k] += NBODIX_K2 * mj / (kC2 * r * r * r) * w * (vi[k] - vj[k]);
        acc[k] += (3.0 + 4.0 * gamma) / 2.0 * NBODIX_K2 * mj * an[j][k] / (kC2 * r);
      }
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
    const double norm = std::sqrt(dot3(y0 + off, y0 + off));
    // A vector without length cannot be rescaled; it is left as it is.
    if (!(norm > 0.0) || !std::isfinite(norm)) continue;
    s.sumln[j] += std::log(norm);
    for (int k = 0; k < 3; ++k) {
      y0[off + k] /= norm;
      y0[neq + off + k] /= norm;
      for (int c = 0; c <= q; ++c) coef[static_cast<std::size_t>(c) * neq + off + k] /= norm;
    }
  }
}

}  // namespace tl
