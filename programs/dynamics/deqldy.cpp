// LOWDYN's force model DEQLDY: see deqldy.h.
#include "deqldy.h"

#include <cmath>

#include "arctables.h"
#include "calendar.h"
#include "constants.h"
#include "dynmsg.h"
#include "elements.h"
#include "exitrc.h"
#include "files.h"
#include "fmt.h"
#include "precnut.h"
#include "refsys.h"
#include "solidtide.h"
#include "sunmoon.h"
#include "thirdbody.h"
#include "unitnr.h"
#include "vecmat.h"
#include "where.h"

namespace tl {

namespace {

// Empirical acceleration of one component: constant, cosine and sine of U.
inline double empirical(const double e[3], double u) { return e[0] + e[1] * std::cos(u) + e[2] * std::sin(u); }

}  // namespace

void ForceModel::loadField() {
  fieldReady_ = true;
  if (!field.loaded()) {
    field.load(options_.upperN, mjd);
    // A field file of lower degree than asked for serves up to its own degree; the
    // orbit then lacks the higher terms, which the user must know.
    if (field.ndeg() < options_.upperN) {
      FilePlace p;
      p.keyword = "POTCOE";
      int irc = 0;
      GTFLNA(1, "POTCOE", p.file, irc);
      fileFault(" ### SR DEQLDY: UPPER_N =" + fmt::write("(I4)", {options_.upperN}) +
                    " ABOVE THE DEGREE OF THE GRAVITY FIELD FILE (POTCOE)",
                p, {},
                {"FIELD DEGREE:" + fmt::write("(I4)", {field.ndeg()}) + "  " + field.title(),
                 "THE FIELD IS USED UP TO DEGREE" + fmt::write("(I4)", {field.ndeg()})});
    }
  }
  // The field's GM and reference radius serve every later evaluation and every
  // other user of the constants.
  CONSTS.GM = field.gm();
  CONSTS.AE = field.ae();
  // Orders above UPPER_M are zeroed once instead of being skipped in the sums.
  if (options_.upperM < options_.upperN) {
    std::vector<double> c = field.c(), s = field.s();
    for (int n = 2; n <= options_.upperN && n <= MAXDEG; ++n)
      for (int m = options_.upperM + 1; m <= n; ++m) c[cindex(n, m)] = s[cindex(n, m)] = 0.0;
    field.set(field.nmax(), field.gm(), field.ae(), std::move(c), std::move(s));
  }
}

void ForceModel::loadFieldAt(double epoch) {
  if (options_.upperN == 0 || fieldReady_) return;
  mjd = epoch;
  loadField();
}

void ForceModel::orient(double epoch) {
  const ForceOptions& o = options_;
  mjd = epoch;
  if (o.eopPa == 1) {
    MOSUPN(mjd, -1, arc.start, arc.end, 0.5, xp, yp, ut1utc, gpsutc, prec, nut, sun, moon);
  } else {
    const double tt = mjd + 51.184 / 86400.0;
    PRECMT(REFSYS, 24.0, tt, prec);
    NUTAMT(REFSYS, 24.0, tt, nut);
    SUNPOS(REFSYS, 24.0, tt, sun);
    MOONPOS(REFSYS, 6.0, tt, moon);
    xp = yp = 0.0;
    ut1utc = gpsutc = 0.0;
  }
}

void ForceModel::rotate(const double r[3]) {
  theta = GMSTRA(mjd + ut1utc - gpsutc) + nut[1][0];
  ERTPOL(theta, xp, yp, erot);
  MATM3(nut, prec, m);
  MATM3(erot, m, m);
  MATV3(r, m, ref);
}

void ForceModel::DEQLDY(double t, const double* y, double* f) {
  ForceOptions& o = options_;
  const int neq = o.neq;
  // 1. Epoch and state.
  mjd = t / 86400.0 + arc.start;
  for (int i = 0; i < 3; ++i) {
    state[i] = y[i];
    state[3 + i] = y[neq + i];
  }
  const double* r = state;
  const double* v = state + 3;

  // 2. Orientation, pole, Sun and Moon.
  orient(mjd);

  // 3. Central attraction.
  const double rn = norm(r);
  const double gmr3 = CONSTS.GM / (rn * rn * rn);
  for (int i = 0; i < 3; ++i) f[i] = -gmr3 * r[i];

  // 4. Relativistic term.
  if (o.genrel == 1) RELACC(state, f);
  // 5. Moon and Sun.
  if (o.moongrav == 1) TBDACC(CONSTS.GMM, r, moon, f);
  if (o.sungrav == 1) TBDACC(CONSTS.GMS, r, sun, f);

  // 6. Earth gravity field and tides, Earth-fixed.
  for (auto& row : grad)
    for (double& g : row) g = 0.0;
  if (o.upperN != 0) {
    if (!fieldReady_) loadField();
    rotate(r);
    double u = 0.0, aef[3], gef[9];
    field.evaluate(ref, u, aef, neq > 3 ? gef : nullptr);
    if (o.tides == 1) {
      const int flags[2] = {1, 1};
      TIDPT2(ref, sun, moon, mjd, theta, prec, nut, erot, xp, yp, flags, aef);
    }
    double a[3];
    MATTV3(aef, m, a);
    for (int i = 0; i < 3; ++i) f[i] += a[i];
    if (neq > 3) {
      // G = M^T G_ef M (G_ef symmetric, column-major).
      double ge[3][3], tmp[3][3];
      for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k) ge[i][k] = gef[k * 3 + i];
      MATM3(ge, m, tmp);
      MATTM3(m, tmp, grad);
    }
  }

  // 7. Accelerometer data.
  accStatus = 1;
  if (o.ngrAcc == 1) {
    double acc[6] = {0, 0, 0, 0, 0, 0};
    accelerometer.READACC(mjd, acc, accStatus);
    if (accStatus == 0) accelerometerAcceleration(mjd, acc, values.accscl, values.accoff, state, f);
  }
  const bool noAccData = o.ngrAcc == 1 && accStatus == 1;

  // 8. Sunlit block: radiation pressure and the D/Y/X empirical accelerations.
  flux = 1.0;
  if (arc.shadow == 0 && (values.decomposition == 2 || o.rockiv == 1 || o.rpr0 == 1 || noAccData)) {
    if (!sunlitStarted_) {
      sunlitStarted_ = true;
      // The block-dependent model wins over the direct term for the rest of the run.
      if (o.rpr0 == 1 && o.rockiv == 1) o.rpr0 = 0;
    }
    const double e[3] = {-r[0] / rn, -r[1] / rn, -r[2] / rn};
    const double dv[3] = {sun[0] - r[0], sun[1] - r[1], sun[2] - r[2]};
    const double dn = norm(dv);
    const double d[3] = {dv[0] / dn, dv[1] / dn, dv[2] / dn};
    double yv[3], xv[3];
    CROSS3(e, d, yv);
    const double yn = norm(yv);
    for (double& c : yv) c /= yn;
    CROSS3(d, yv, xv);
    flux = (ASTRONOMICAL_UNIT / dn) * (ASTRONOMICAL_UNIT / dn);
    // ROCKMD only when neither RPR0 nor missing accelerometer data select the direct
    // term (with data missing and RPR0 off no radiation force acts); the angles in the
    // orbital plane only where a term uses them.
    const bool block = !(o.rpr0 == 1 || noAccData) && o.rockiv == 1;
    double u = 0.0, beta = 0.0, lambda = 0.0;
    if (block || values.decomposition == 2) ARGLAT(state, u);
    if (block) ORBANG(0.0, sun, state, beta, lambda);
    if (o.rpr0 == 1) {
      directRadiationPressure(r, sun, o.rprCoeffC, o.rprAmRatio, values.scldrp, f);
    } else if (block) {
      const double yr[3] = {-yv[0], -yv[1], -yv[2]};
      rockmd.ROCKMD(mjd, arc.svn, state, sun, yr, u, beta, lambda, f, flux);
    }
    if (values.decomposition == 2) {
      const double a1 = empirical(values.empacc[0], u), a2 = empirical(values.empacc[1], u),
                   a3 = empirical(values.empacc[2], u);
      for (int i = 0; i < 3; ++i) f[i] += flux * (a1 * d[i] + a2 * yv[i] + a3 * xv[i]);
    }
  }

  // 9. R/S/W empirical accelerations, in shadow too.
  const bool albedoOn = o.albedo == 1 || noAccData;
  double er[3], es[3], ew[3];
  if (values.decomposition == 1 || albedoOn) RSWUNI(state, er, es, ew);
  if (values.decomposition == 1) {
    double u = 0.0;
    ARGLAT(state, u);
    const double a1 = empirical(values.empacc[0], u), a2 = empirical(values.empacc[1], u),
                 a3 = empirical(values.empacc[2], u);
    for (int i = 0; i < 3; ++i) f[i] += a1 * er[i] + a2 * es[i] + a3 * ew[i];
  }

  // 10. Earth albedo, not gated by the shadow flag.
  if (albedoOn) {
    const double rswm[3][3] = {{er[0], es[0], ew[0]}, {er[1], es[1], ew[1]}, {er[2], es[2], ew[2]}};
    double acc[3];
    albacc.ALBACC(values.sclalb, values.albedoSectors, values.albedoRings, state, sun, rswm,
                  o.albedoCoefficient(), arc.svn, 1, acc);
    for (int i = 0; i < 3; ++i) f[i] += acc[i];
  }

  // 11. Air drag: needs the Earth-fixed position and rotation of the gravity field.
  if (o.airdrag == 1 || noAccData) {
    if (o.upperN == 0) {
      writeMessage(UNITNR.LUERR, "(//' *** SR DEQLDY: EARTH POTENTIAL HAS',' TO BE ON FOR DRAG!'//)");
      EXITRC(2);
    }
    DragInput in;
    in.mjd = mjd;
    for (int i = 0; i < 3; ++i) {
      in.ref[i] = ref[i];
      in.v[i] = v[i];
      for (int k = 0; k < 3; ++k) in.m[i][k] = m[i][k];
    }
    in.theta = theta;
    for (int i = 0; i < 4; ++i) in.sun[i] = sun[i];
    const DragParameters p{o.dragAmRatio, o.dragCoeffC, o.dragSolar, o.dragMag, values.scldrg};
    drag.acceleration(in, p, f);
  }

  // 12. Variational equations of the initial state.
  if (neq > 3) {
    const double gm = CONSTS.GM, r2 = rn * rn, r5 = r2 * r2 * rn;
    for (int i = 0; i < 3; ++i) {
      for (int k = 0; k < 3; ++k) grad[i][k] += 3.0 * gm * r[i] * r[k] / r5;
      grad[i][i] -= gm / (rn * r2);
    }
    double g9[9];
    if (o.moongrav == 1) {
      TBDGRD(CONSTS.GMM, r, moon, g9);
      for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k) grad[i][k] += g9[k * 3 + i];
    }
    if (o.sungrav == 1) {
      TBDGRD(CONSTS.GMS, r, sun, g9);
      for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k) grad[i][k] += g9[k * 3 + i];
    }
    for (int k = 1; k <= 6; ++k) MATV3(y + 3 * k, grad, f + 3 * k);
  }
}

}  // namespace tl
