#include "arcstart.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "constants.h"
#include "elements.h"
#include "lambert.h"
#include "lowdyn.h"

namespace tl {

namespace {

double norm3(const double x[3]) { return std::sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]); }

}  // namespace

bool orbitThroughPositions(ForceModel& fm, const StartIntegration& si, double start, double t0, double t1, double ta,
                           const double pa[3], double tb, const double pb[3], ArcOrbit& orbit, double y0[6]) {
  if (!(t0 <= ta && ta < tb && tb <= t1)) return false;
  const double gm = CONSTS.GM, ae = CONSTS.AE;
  double aimA[3] = {pa[0], pa[1], pa[2]}, aimB[3] = {pb[0], pb[1], pb[2]};
  const double arcStart = fm.arc.start;
  const int shadow = fm.arc.shadow;
  bool met = false;
  for (int pass = 0; pass < 10 && !met; ++pass) {
    double va[3], vb[3];
    if (!LAMBRT(gm, aimA, aimB, tb - ta, va, vb)) break;
    double e[6];
    XYZELE(gm, ta, aimA, va, e[0], e[1], e[2], e[3], e[4], e[5]);
    bool ok = e[0] > 0 && e[1] < 1.0 && e[0] * (1.0 - e[1]) > ae;
    for (double v : e) ok = ok && std::isfinite(v);
    if (!ok) break;
    double x0[6];
    ELEXYZ(gm, e[0], e[1], e[2], e[3], e[4], e[5], t0, x0, x0 + 3);
    // The tolerance of the iterations at this speed, without their messages.
    const double speed = norm3(x0 + 3);
    double maxvel = std::min(std::max(si.maxvel, std::pow(16.0, -13.0) * speed), 1e-10 * speed);
    fm.arc.start = start + t0 / 86400.0;
    int ishad = 0;
    if (si.sun) {
      double sun[4];
      si.sun(fm.arc.start, sun);
      SHDTST(x0, sun, ishad);
    }
    const double span = t1 - t0;
    if (span > 0) {
      const double period = 2.0 * CONSTS.PI * std::sqrt(e[0] * e[0] * e[0] / gm);
      const double h = std::min({si.h, span, 0.02 * period});
      orbit = integrateArc(fm, si.q, si.iterStep, maxvel, h, x0, fm.arc.start, span / 86400.0, e[0], ishad, si.svn,
                           si.iarc, 1, true, {});
    } else {
      orbit = ArcOrbit();
    }
    fm.arc.start = arcStart;
    fm.arc.shadow = shadow;
    double miss = 0;
    for (int k = 0; k < 2; ++k) {
      const double t = k == 0 ? ta : tb;
      const double* p = k == 0 ? pa : pb;
      double* aim = k == 0 ? aimA : aimB;
      double y[6];
      if (span > 0) {
        const int i = orbit.find(t - t0);
        if (i < 0) return false;
        orbit.evaluate(i, t - t0, y);
      } else {
        std::copy(x0, x0 + 3, y);
      }
      double d[3];
      for (int c = 0; c < 3; ++c) {
        d[c] = p[c] - y[c];
        aim[c] += d[c];
      }
      const double m = norm3(d);
      if (!std::isfinite(m)) return false;
      miss = std::max(miss, m);
    }
    std::copy(x0, x0 + 6, y0);
    met = miss < 1e-3;
    if (pass == 9 && miss < 0.1) met = true;
  }
  fm.arc.start = arcStart;
  fm.arc.shadow = shadow;
  return met;
}

bool collocationStartSafe(double gm, double ae, const double r1[3], double h) {
  const double r = norm3(r1);
  if (!(r > ae) || !(gm > 0)) return false;
  const double fall = gm / (r * r) * h * h / 2.0;
  const double n = std::sqrt(gm / (r * r * r));
  return fall < 0.5 * (r - ae) && n * std::fabs(h) < 0.5;
}

int checkPositionWindow(ForceModel& fm, const StartIntegration& si, double start, const std::vector<double>& t,
                        const std::vector<std::array<double, 3>>& x, std::vector<double>& miss,
                        std::vector<double>& distance) {
  const std::size_t m = t.size();
  miss.assign(m, std::numeric_limits<double>::max());
  distance.assign(m, std::numeric_limits<double>::max());
  if (m < 4) return 0;
  int orbits = 0;
  for (std::size_t k = 0; k + 1 < m; ++k) {
    ArcOrbit orbit;
    double y0[6];
    if (!orbitThroughPositions(fm, si, start, t.front(), t.back(), t[k], x[k].data(), t[k + 1], x[k + 1].data(), orbit,
                               y0))
      continue;
    ++orbits;
    for (std::size_t j = 0; j < m; ++j) {
      if (j == k || j == k + 1) continue;
      const double tj = t[j] - t.front();
      const int i = orbit.find(tj);
      if (i < 0) continue;
      double y[6];
      orbit.evaluate(i, tj, y);
      const double d[3] = {x[j][0] - y[0], x[j][1] - y[1], x[j][2] - y[2]};
      const double la = (t[j] - t[k + 1]) / (t[k] - t[k + 1]), lb = (t[j] - t[k]) / (t[k + 1] - t[k]);
      const double u = norm3(d) / (std::fabs(la) + std::fabs(lb));
      if (std::isfinite(u) && u < miss[j]) {
        miss[j] = u;
        distance[j] = norm3(d);
      }
    }
  }
  return orbits;
}

}  // namespace tl
