// The variational right-hand side of the dynamical parameters DEQVAR: see deqvar.h.
#include "deqvar.h"

#include <cmath>

#include "constants.h"
#include "dynmsg.h"
#include "exitrc.h"
#include "elements.h"
#include "radpress.h"
#include "readacc.h"
#include "unitnr.h"
#include "vecmat.h"

namespace tl {


void Deqvar::accelerationPartials(double t, const double x[6], std::vector<double>& dadq) {
  const ForceOptions& o = fm_.options();
  const int nd = ndyn();
  dadq.assign(3 * static_cast<std::size_t>(nd), 0.0);
  if (nd == 0) return;
  const double* r = x;
  const double* v = x + 3;
  const double tsec = (t - orbit_.start) * 86400.0;
  // Argument of latitude from the osculating elements (six Newton steps).
  double a, e, incl, node, per, tper;
  XYZELE(CONSTS.GM, tsec, r, v, a, e, incl, node, per, tper);
  const double mean = (tsec - tper) * std::sqrt(CONSTS.GM / (a * a * a));
  double ecc = mean + e * std::sin(mean);
  for (int k = 0; k < 6; ++k) ecc += (mean - ecc + e * std::sin(ecc)) / (1 - e * std::cos(ecc));
  const double u = 2 * std::atan(std::sqrt((1 + e) / (1 - e)) * std::tan(ecc / 2)) + per;
  // Orientation, Sun and the Earth-fixed position as the force model uses them.
  fm_.orient(t);
  fm_.rotate(r);
  const double* sun = fm_.sun;
  double er[3], es[3], ew[3];
  RSWUNI(x, er, es, ew);
  // READACC once per call, at the first parameter that needs the accelerometer status.
  bool accRead = false;
  double acc[6] = {0, 0, 0, 0, 0, 0};
  int accStatus = 1;
  auto readAcc = [&] {
    if (accRead) return;
    accRead = true;
    fm_.accelerometer.READACC(t, acc, accStatus);
  };
  for (int k = 0; k < nd; ++k) {
    const DynParameter& p = params_[static_cast<std::size_t>(k)];
    double* d = &dadq[3 * static_cast<std::size_t>(k)];
    const int type = p.type;
    if (type >= 7 && type <= 15) {
      const int c = (type - 7) % 3;
      const double factor = type <= 9 ? 1.0 : (type <= 12 ? std::cos(u) : std::sin(u));
      if (p.field7 == 2) {
        const double rn = norm(r);
        const double ev[3] = {-r[0] / rn, -r[1] / rn, -r[2] / rn};
        const double dv[3] = {sun[0] - r[0], sun[1] - r[1], sun[2] - r[2]};
        const double dn = norm(dv);
        const double dd[3] = {dv[0] / dn, dv[1] / dn, dv[2] / dn};
        double yv[3], xv[3];
        CROSS3(ev, dd, yv);
        const double yn = norm(yv);
        for (double& q : yv) q /= yn;
        CROSS3(dd, yv, xv);
        // The flux factor the force carries: ROCKMD's when the block model acts in
        // sunlight (1 for its "O" models), else (AU/|Sun - r|)^2.  As in the force,
        // accelerometer data missing at T select the direct term instead of the block
        // model, while data at T leave the block model in place.
        bool block = o.rockiv == 1 && o.rpr0 != 1;
        if (block && o.ngrAcc == 1) {
          readAcc();
          block = accStatus == 0;
        }
        const double f = block ? fm_.rockmd.fluxFactor(r, sun) : (ASTRONOMICAL_UNIT / dn) * (ASTRONOMICAL_UNIT / dn);
        const double* axis = c == 0 ? dd : (c == 1 ? yv : xv);
        for (int i = 0; i < 3; ++i) d[i] = f * factor * axis[i];
      } else {
        // R3(-node) R1(-i) R3(-u) applied to the unit vector of the axis.
        double r3u[3][3], r1[3][3], r3n[3][3], m[3][3];
        ROTAXS(3, -u, r3u);
        ROTAXS(1, -incl, r1);
        ROTAXS(3, -node, r3n);
        MATM3(r1, r3u, m);
        MATM3(r3n, m, m);
        for (int i = 0; i < 3; ++i) d[i] = factor * m[i][c];
      }
    } else if (type == 16 || type == 17) {
      if (potFirst_) {
        potFirst_ = false;
        if (!fm_.field.loaded()) fm_.field.load(o.upperN > 0 ? o.upperN : p.degree, t);
        gmp_ = fm_.field.gm();
        aep_ = fm_.field.ae();
      }
      // The unit coefficient goes into a table of degrees 0 to MAXDEG.
      if (p.degree < 0 || p.degree > MAXDEG || p.field7 < 0 || p.field7 > p.degree) {
        writeMessage(UNITNR.LUERR,
                     "(/' *** SR DEQVAR: GRAVITY-FIELD PARAMETER OUTSIDE THE COEFFICIENT TABLE'/"
                     "16X,'DEGREE: ',I6/16X,'ORDER:  ',I6/16X,'MAXIMUM DEGREE:',I4/)",
                     {p.degree, p.field7, MAXDEG});
        EXITRC(2);
      }
      const std::size_t size = static_cast<std::size_t>(cindex(MAXDEG, MAXDEG)) + 1;
      std::vector<double> c(size, 0.0), s(size, 0.0);
      (type == 16 ? c : s)[static_cast<std::size_t>(cindex(p.degree, p.field7))] = 1.0;
      unit_.set(p.degree, gmp_, aep_, std::move(c), std::move(s));
      double pot = 0, aef[3];
      unit_.evaluate(fm_.ref, pot, aef, nullptr);
      MATTV3(aef, fm_.m, d);
    } else if (type == 19) {
      // The same in the shadow as in sunlight, like the D/Y/X partials: the integrand
      // stays smooth for the quadrature, and ARCSAV takes the shadow passes out.
      directRadiationPressure(r, sun, o.rprCoeffC, o.rprAmRatio, 1.0, d);
    } else if (type == 20) {
      // With accelerometer data the drag acts only where the file has none.
      if (o.ngrAcc == 1) {
        readAcc();
        if (accStatus == 0) continue;
      }
      DragInput in;
      in.mjd = t;
      for (int i = 0; i < 3; ++i) {
        in.ref[i] = fm_.ref[i];
        in.v[i] = v[i];
        for (int j = 0; j < 3; ++j) in.m[i][j] = fm_.m[i][j];
      }
      in.theta = fm_.theta;
      for (int i = 0; i < 4; ++i) in.sun[i] = sun[i];
      const DragParameters dp{o.dragAmRatio, o.dragCoeffC, o.dragSolar, o.dragMag, 1.0};
      fm_.drag.acceleration(in, dp, d);
    } else if (type >= 21 && type <= 26) {
      readAcc();
      if (accStatus != 0) continue;
      const double* axis = (type - 21) % 3 == 0 ? er : ((type - 21) % 3 == 1 ? es : ew);
      double f = 1.0;
      if (type == 24) f = acc[0] / 1000.0;
      if (type == 25) f = acc[1] / 1000.0;
      if (type == 26) f = -acc[2] / 1000.0;
      for (int i = 0; i < 3; ++i) d[i] = f * axis[i];
    } else if (type == 27) {
      const double rswm[3][3] = {{er[0], es[0], ew[0]}, {er[1], es[1], ew[1]}, {er[2], es[2], ew[2]}};
      fm_.albacc.ALBACC(1.0, fm_.values.albedoSectors, fm_.values.albedoRings, x, sun, rswm, o.albedoCoefficient(),
                        fm_.arc.svn, 1, d);
    }
  }
}

void Deqvar::operator()(double t, double* g) {
  const int nd = ndyn();
  if (nd == 0) return;
  const int neq = orbit_.neq;
  const double tsec = (t - orbit_.start) * 86400.0;
  // 1. Interval: the current one while it holds T, else the first that does (an
  //    epoch outside the arc takes the nearest end interval).
  if (interval_ < 0 || interval_ >= static_cast<int>(orbit_.t.size())) interval_ = 0;
  const std::size_t cur = static_cast<std::size_t>(interval_);
  if (tsec < orbit_.t[cur] || tsec > orbit_.t[cur] + orbit_.len[cur]) {
    const int k = orbit_.find(tsec);
    interval_ = k >= 0 ? k : (tsec < orbit_.t[cur] ? 0 : static_cast<int>(orbit_.t.size()) - 1);
  }
  // 2. State and transition matrix.
  y_.resize(2 * static_cast<std::size_t>(neq));
  orbit_.evaluate(interval_, tsec, y_.data());
  const double x[6] = {y_[0], y_[1], y_[2], y_[static_cast<std::size_t>(neq)], y_[static_cast<std::size_t>(neq) + 1],
                       y_[static_cast<std::size_t>(neq) + 2]};
  double phi[36];
  inverseTransition(neq, y_.data(), phi);
  // 3.-4. Acceleration partials.
  std::vector<double> dadq;
  accelerationPartials(t, x, dadq);
  // 5. Rates per day.
  for (int k = 0; k < nd; ++k)
    for (int j = 0; j < 6; ++j) {
      double s = 0;
      for (int c = 0; c < 3; ++c) s += phi[(3 + c) * 6 + j] * dadq[3 * static_cast<std::size_t>(k) + c];
      g[6 * k + j] = 86400.0 * s;
    }
}

}  // namespace tl
