// Stochastic pulses STCHDL: see stchdl.h.
#include "stchdl.h"

#include <cmath>

#include "arctables.h"
#include "dynmsg.h"
#include "elements.h"
#include "exitrc.h"
#include "unitnr.h"
#include "vecmat.h"

namespace tl {

namespace {
constexpr double PI = 3.141592653589793;
}

int arcSatellite(const std::vector<ParDesc>& pd) {
  int svn = 0;
  for (const ParDesc& d : pd)
    if (d[0] == 3) svn = d[2];
  return svn;
}

Stchdl& stchdl() {
  static Stchdl s;
  return s;
}

void Stchdl::prepare(const PulseContext& ctx, const double* pulepo, double* pularg) {
  const ArcOrbit& orbit = *ctx.orbit;
  if (orbit.neq == 3) {
    writeMessage(UNITNR.LUERR, "(//' *** SR STCHDL: COMPUTE VAR EQNS PRECISELY!!'//)");
    EXITRC(2);
  }
  iter_ = ctx.iter;
  iarc_ = ctx.iarc;
  svn_ = arcSatellite(*ctx.pardsc);
  npulse_ = 0;
  const int neq = orbit.neq;
  std::vector<double> y(2 * static_cast<std::size_t>(neq));
  for (const ParDesc& p : *ctx.pardsc) {
    if (p[0] != 3 || p[3] < 101 || p[3] > 103) continue;
    ++npulse_;
    const int k = p[4];
    if (static_cast<int>(d_.size()) < k) {
      d_.resize(static_cast<std::size_t>(k));
      direction_.resize(static_cast<std::size_t>(k));
    }
    direction_[static_cast<std::size_t>(k - 1)] = p[3] - 100;
    // 1. Interval of the pulse epoch (start <= epoch < end, as MJD).
    const double te = pulepo[k - 1];
    int iv = -1;
    for (std::size_t j = 0; j < orbit.t.size() && iv < 0; ++j)
      if (orbit.t[j] / 86400.0 + orbit.start <= te && te < (orbit.t[j] + orbit.len[j]) / 86400.0 + orbit.start)
        iv = static_cast<int>(j);
    if (iv < 0) iv = static_cast<int>(orbit.t.size()) - 1;  // the arc's last epoch
    // 2. State and partials at the pulse epoch.
    orbit.evaluate(iv, (te - orbit.start) * 86400.0, y.data());
    const double state[6] = {y[0], y[1], y[2], y[static_cast<std::size_t>(neq)], y[static_cast<std::size_t>(neq) + 1],
                             y[static_cast<std::size_t>(neq) + 2]};
    // 3. Directions and the angle of the pulse.
    double e[3][3];
    RSWUNI(state, e[0], e[1], e[2]);
    double u = 0, beta = 0, lambda = 0, sun[4] = {0, 0, 0, 0};
    ARGLAT(state, u);
    if (ctx.sun) {
      ctx.sun(te, sun);
    } else {
      double xp, yp, ut, gps, pr[3][3], nu[3][3], moon[4];
      MOSUPN(te, 2, 0, 0, 0, xp, yp, ut, gps, pr, nu, sun, moon);
    }
    ORBANG(0.0, sun, state, beta, lambda);
    double arg = std::fmod(u - lambda, 2 * PI);
    if (arg < 0) arg += 2 * PI;
    if (pularg) pularg[k - 1] = arg * 180.0 / PI;
    // 4. Phi: column e the partials of (r, v) with respect to orbit parameter e.
    double phi[36];
    inverseTransition(neq, y.data(), phi);
    // 5. D = Phi^-1 (0, unit vector of the direction).
    const double* dir = e[p[3] - 101];
    auto& d = d_[static_cast<std::size_t>(k - 1)];
    for (int r = 0; r < 6; ++r) {
      d[static_cast<std::size_t>(r)] = 0;
      for (int c = 0; c < 3; ++c) d[static_cast<std::size_t>(r)] += phi[(3 + c) * 6 + r] * dir[c];
    }
  }
}

void Stchdl::mapping(const PulseContext& ctx, int i, const double* pulepo, double* pularg, double d[6],
                     double& epoch) {
  // Arcs are counted per satellite: the satellite belongs to the arc's identity.
  if (ctx.iter != iter_ || ctx.iarc != iarc_ || arcSatellite(*ctx.pardsc) != svn_) prepare(ctx, pulepo, pularg);
  const int k = (*ctx.pardsc)[static_cast<std::size_t>(i - 1)][4];
  for (int e = 0; e < 6; ++e) d[e] = d_[static_cast<std::size_t>(k - 1)][static_cast<std::size_t>(e)];
  epoch = pulepo[k - 1];
}

void Stchdl::operator()(const PulseContext& ctx, int i, double t, const double drde[3][6], const double dvde[3][6],
                        const double* pulepo, double drdp[3], double dvdp[3], double d[6], double& epoch,
                        double* pularg) {
  mapping(ctx, i, pulepo, pularg, d, epoch);
  for (int c = 0; c < 3; ++c) {
    drdp[c] = dvdp[c] = 0;
    if (npulse_ > 0 && t >= epoch)
      for (int e = 0; e < 6; ++e) {
        drdp[c] += d[e] * drde[c][e];
        dvdp[c] += d[e] * dvde[c][e];
      }
  }
}

}  // namespace tl
