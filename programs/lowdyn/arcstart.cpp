/*
 * Finds the state an arc's orbit integration starts from. With positions, positionArcStart takes
 * the arc's first position and the one nearest a step later. It gets the velocity from
 * boundary-value collocation or from a Lambert arc corrected through the force model
 * (orbitThroughPositions), carries the state back to the arc's start (elementsAtArcStart) and
 * builds the 42-value state with its element partials (startState). With angles, angleArcStart
 * carries the a-priori elements to the arc's start and, when there are dynamical parameters,
 * iterates the elements alone (approachApriori). checkPositionWindow judges each position of a
 * window against the orbits through neighbouring pairs.
 */
#include "arcstart.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "constants.h"
#include "elements.h"
#include "arcintegration.h"
#include "collocation.h"
#include "convergence.h"
#include "datetext.h"
#include "exitrc.h"
#include "files.h"
#include "fmt.h"
#include "lambert.h"
#include "lowdynput.h"
#include "orbitout.h"
#include "unitnr.h"
#include "units.h"
#include "where.h"
#include "vecmat.h"

namespace tl {

// Times are seconds after START (MJD). Each pass solves Lambert's problem between two aim points
// over tb - ta, carries that Kepler orbit back to t0 and integrates the force model from t0 to t1.
// The misses at ta and tb then shift the aim points, so the next Kepler arc aims where the
// force-model orbit lands on the positions. Y0 gets the state at t0 of the last pass.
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
    // Only an ellipse whose perigee radius a(1-e) lies above AE is integrated: a = 6.8e6 m and e =
    // 0.06 give 6.392e6 m, which is compared with AE.
    bool ok = e[0] > 0 && e[1] < 1.0 && e[0] * (1.0 - e[1]) > ae;
    for (double v : e) ok = ok && std::isfinite(v);
    if (!ok) break;
    double x0[6];
    ELEXYZ(gm, e[0], e[1], e[2], e[3], e[4], e[5], t0, x0, x0 + 3);
    // The tolerance of the iterations at this speed, without their messages.
    const double speed = norm(x0 + 3);
    // The velocity tolerance is held between 16^-13 (2^-52) and 1e-10 times the speed: at 7600 m/s
    // that is between about 1.7e-12 and 7.6e-7 m/s.
    double maxvel = std::min(std::max(si.maxvel, std::pow(16.0, -13.0) * speed), 1e-10 * speed);
    fm.arc.start = start + t0 / 86400.0;
    int ishad = 0;
    // Without a Sun source, ISHAD stays 0 and no shadow test is made.
    if (si.sun) {
      double sun[4];
      si.sun(fm.arc.start, sun);
      SHDTST(x0, sun, ishad);
    }
    const double span = t1 - t0;
    if (span > 0) {
      const double period = 2.0 * CONSTS.PI * std::sqrt(e[0] * e[0] * e[0] / gm);
      // The step is at most the span and 2 % of the Kepler period: a = 7.0e6 m gives a period of
      // about 5830 s, so the step is at most about 117 s.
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
        // A miss epoch outside the integrated orbit ends the search with false.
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
      const double m = norm(d);
      if (!std::isfinite(m)) return false;
      miss = std::max(miss, m);
    }
    std::copy(x0, x0 + 6, y0);
    met = miss < 1e-3;
    // The tenth pass accepts a miss under 0.1 m instead of 1 mm. A failed Lambert solution or an
    // unbound orbit on any pass ends the passes with false.
    if (pass == 9 && miss < 0.1) met = true;
  }
  fm.arc.start = arcStart;
  fm.arc.shadow = shadow;
  return met;
}

// Collocation between two positions H seconds apart is judged safe when the free fall gm/r^2 h^2/2
// stays under half the height above AE and the mean motion times H stays under 0.5 rad. Example: r
// = 6.778e6 m and h = 60 s give a fall of about 15.6 km and n h of about 0.068, which is safe when
// r - AE exceeds 31.2 km. With h = 600 s the fall is about 1560 km.
bool collocationStartSafe(double gm, double ae, const double r1[3], double h) {
  const double r = norm(r1);
  if (!(r > ae) || !(gm > 0)) return false;
  const double fall = gm / (r * r) * h * h / 2.0;
  const double n = std::sqrt(gm / (r * r * r));
  return fall < 0.5 * (r - ae) && n * std::fabs(h) < 0.5;
}

// Each neighbouring pair that orbitThroughPositions connects gives an orbit over the whole window.
// Every other position's distance from that orbit is divided by |la| + |lb|, the sizes of the
// pair's linear interpolation weights, so a distance reached by far extrapolation weighs less.
// Example: with epochs 0, 10, 20, 30 and the pair 0, 10, the position at 30 has la = -2 and lb =
// 3, so the divisor is 5. MISS keeps the smallest ratio per position; a position no orbit reaches
// keeps the largest double.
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
      const double u = norm(d) / (std::fabs(la) + std::fabs(lb));
      if (std::isfinite(u) && u < miss[j]) {
        miss[j] = u;
        distance[j] = norm(d);
      }
    }
  }
  return orbits;
}

StartIntegration startIntegration(const ForceOptions& f, double h, int svn, int iarc, SunSource sun) {
  StartIntegration si;
  si.q = f.integrationOrder;
  si.iterStep = f.iterStep;
  si.maxvel = f.maxvel;
  si.h = h;
  si.svn = svn;
  si.iarc = iarc;
  si.sun = std::move(sun);
  return si;
}

// A satellite of type 2 whose first step is above LEO_MAX_STEP gets LEO_FIRST_STEP;
// positionArcStart reports the change.
double firstStep(const ForceOptions& f) {
  return f.sattyp == 2 && f.initialStep > LEO_MAX_STEP ? LEO_FIRST_STEP : f.initialStep;
}

// Indices are 1-based. The result is the position after I1, up to LAST, whose time after I1 is
// nearest H seconds. The search stops once the difference grows, which relies on increasing
// epochs. Example: H = 30 with positions 10, 25 and 40 s later gives differences 20, 5 and 10, so
// the one at 25 s. It returns 0 when I1 is no position or no position follows.
int secondBoundary(const SatObservations& so, int i1, int last, double h) {
  int i2 = 0;
  double best = 1e300;
  for (int k = i1 + 1; k <= last && so.obs[i1 - 1].type == 1; ++k) {
    if (so.obs[k - 1].type != 1) continue;
    const double d = std::fabs((so.obs[k - 1].epoch - so.obs[i1 - 1].epoch) * 86400.0 - h);
    if (d >= best) break;
    best = d;
    i2 = k;
  }
  return i2;
}

// Each half holds 21 equations: the position, then its partials with respect to the six elements,
// three per element; the velocity half follows at offset 21. With CARTESIAN the parameters are the
// state itself, so the partials are the identity.
void startState(double gm, const double ele[6], double* y0, bool cartesian) {
  const int neq = 21;
  std::fill(y0, y0 + 2 * neq, 0.0);
  double x[3], v[3], drde[3][6], dvde[3][6];
  ELEXYZ(gm, ele[0], ele[1], ele[2], ele[3], ele[4], ele[5], 0.0, x, v);
  if (cartesian) {
    for (int c = 0; c < 3; ++c) {
      for (int e = 0; e < 6; ++e) drde[c][e] = dvde[c][e] = 0.0;
      drde[c][c] = dvde[c][3 + c] = 1.0;
    }
  } else {
    RVPDER(0, 1, gm, 0.0, 0.0, ele[0], ele[1], ele[2], ele[3], ele[4], ele[5], drde, dvde);
  }
  for (int c = 0; c < 3; ++c) {
    y0[c] = x[c];
    y0[neq + c] = v[c];
    for (int e = 0; e < 6; ++e) {
      y0[3 + 3 * e + c] = drde[c][e];
      y0[neq + 3 + 3 * e + c] = dvde[c][e];
    }
  }
}

// YS is the state TB seconds after START. The osculating elements at TB are kept when TB is within
// 1 ms or when a non-finite value stops the walk. Otherwise the state is carried back in pieces of
// at most 900 s: elements at each piece's start are shot until the force-model orbit meets the
// target at its end, and their Kepler state becomes the next target. Example: TB = 2000 s gives
// the pieces 1100-2000, 200-1100 and 0-200.
void elementsAtArcStart(ForceModel& fm, int q, double gm, double start, double tb, const double ys[6], double h,
                        int ishad, int svn, int iarc, double ele[6]) {
  XYZELE(gm, tb, ys, ys + 3, ele[0], ele[1], ele[2], ele[3], ele[4], ele[5]);
  if (!(tb > 1e-3)) return;
  const ForceOptions& f = fm.options();
  const double arcStart = fm.arc.start;
  constexpr double STEP = 900.0;
  double target[6], t = tb;
  std::copy(ys, ys + 6, target);
  bool finite = true;
  for (int k = 0; k < 1000000 && t > 1e-3 && finite; ++k) {
    const double t0 = std::max(0.0, t - STEP), dt = t - t0;
    double e[6], y0[6] = {0, 0, 0, 0, 0, 0}, previous[3] = {0, 0, 0};
    // The target's elements take the epoch DT, so at time 0 they give the Kepler state at the
    // piece's start.
    XYZELE(gm, dt, target, target + 3, e[0], e[1], e[2], e[3], e[4], e[5]);
    fm.arc.start = start + t0 / 86400.0;
    for (int pass = 0; pass < 10; ++pass) {
      ELEXYZ(gm, e[0], e[1], e[2], e[3], e[4], e[5], 0.0, y0, y0 + 3);
      // The tolerance of the iterations, without their messages.
      const double speed = std::sqrt(y0[3] * y0[3] + y0[4] * y0[4] + y0[5] * y0[5]);
      double maxvel = std::min(std::max(f.maxvel, std::pow(16.0, -13.0) * speed), 1e-10 * speed);
      const ArcOrbit orbit = integrateArc(fm, q, f.iterStep, maxvel, std::min(h, dt), y0, fm.arc.start,
                                          dt / 86400.0, e[0], ishad, svn, iarc, 1, false, {});
      const int i = orbit.find(dt);
      double y[6] = {0, 0, 0, 0, 0, 0}, xk[3], vk[3], aim[6];
      if (i >= 0) orbit.evaluate(i, dt, y);
      ELEXYZ(gm, e[0], e[1], e[2], e[3], e[4], e[5], dt, xk, vk);
      for (int c = 0; c < 3; ++c) {
        // The aim is the target less the force model's departure from Kepler over the piece.
        aim[c] = target[c] - (y[c] - xk[c]);
        aim[3 + c] = target[3 + c] - (y[3 + c] - vk[c]);
      }
      for (double x : aim) finite = finite && i >= 0 && std::isfinite(x);
      if (!finite) break;
      XYZELE(gm, dt, aim, aim + 3, e[0], e[1], e[2], e[3], e[4], e[5]);
      double moved = 0;
      for (int c = 0; c < 3; ++c) {
        moved = std::max(moved, std::fabs(y0[c] - previous[c]));
        previous[c] = y0[c];
      }
      // A piece has converged when its start position moves less than 1 mm between passes, and it
      // gets at most ten passes.
      if (pass > 0 && moved < 1e-3) break;
    }
    if (!finite) break;
    ELEXYZ(gm, e[0], e[1], e[2], e[3], e[4], e[5], 0.0, target, target + 3);
    t = t0;
  }
  fm.arc.start = arcStart;
  if (finite) XYZELE(gm, 0.0, target, target + 3, ele[0], ele[1], ele[2], ele[3], ele[4], ele[5]);
}

// The largest position difference between the two Kepler orbits at the start, the middle and the
// end of DAYS days.
double orbitShift(const double e0[6], const double e1[6], double days) {
  const double gm = CONSTS.GM;
  double moved = 0;
  for (double t : {0.0, days * 43200.0, days * 86400.0}) {
    double x0[3], v0[3], x1[3], v1[3];
    ELEXYZ(gm, e0[0], e0[1], e0[2], e0[3], e0[4], e0[5], t, x0, v0);
    ELEXYZ(gm, e1[0], e1[1], e1[2], e1[3], e1[4], e1[5], t, x1, v1);
    const double d = std::sqrt((x1[0] - x0[0]) * (x1[0] - x0[0]) + (x1[1] - x0[1]) * (x1[1] - x0[1]) +
                               (x1[2] - x0[2]) * (x1[2] - x0[2]));
    if (!(d <= moved)) moved = d;
  }
  return moved;
}

ArcStart positionArcStart(ForceOptions& f, ForceModel& fm, const EstimationArc& ea, double start, const double sun[4],
                          double& h) {
  const SatObservations& so = *ea.so;
  const LcqArc& arc = *ea.arc;
  const int iarc = ea.iarc, q = f.integrationOrder;
  const double gm = CONSTS.GM;
  ArcStart st;
  // The first position observation of the arc (a PPD file may begin with position
  // differences, which are no positions).
  int i1 = arc.first;
  while (i1 < arc.last && so.obs[static_cast<std::size_t>(i1 - 1)].type != 1) ++i1;
  // The shadow state is taken at the first position found; the search above stops at arc.last even
  // when that epoch is no position.
  SHDTST(so.obs[static_cast<std::size_t>(i1 - 1)].value.data(), sun, st.ishad);
  writeLine(UNITNR.LUERR, fmt::write("(' LEOGPS,HCUR=',I3,F10.2)", {f.sattyp, h}));
  const double first = firstStep(f);
  if (first != f.initialStep) {
    put(UNITNR.LUERR, "(' *** PGM LOWDYN: STEPSIZE =',F10.2,' S UNREAONABLE FOR LEO, SET TO 120 S')",
        {f.initialStep});
    // H is changed for the caller as well, and the option with it.
    h = f.initialStep = first;
  }
  // Second boundary observation: the position nearest to H after the first.
  const int i2 = secondBoundary(so, i1, arc.last, h);
  if (i2 == 0) {
    put(UNITNR.LUERR, "(/' *** PGM LOWDYN: ARC',I4,' OF SATELLITE',I4,' HAS NO SECOND OBSERVATION'/)",
        {iarc, so.svn});
    EXITRC(2);
  }
  const Observation& p1 = so.obs[static_cast<std::size_t>(i1 - 1)];
  const Observation& p2 = so.obs[static_cast<std::size_t>(i2 - 1)];
  // The boundary times are seconds after START; YB holds the two positions, not a position and a
  // velocity.
  const double tb[2] = {(p1.epoch - start) * 86400.0, (p2.epoch - start) * 86400.0};
  double yb[6], ys[6] = {0, 0, 0, 0, 0, 0}, hold = 0, t0 = 0, hb = 0;
  for (int c = 0; c < 3; ++c) {
    yb[c] = p1.value[c];
    yb[3 + c] = p2.value[c];
  }
  // The state at the first position: the boundary-value collocation between the
  // two positions where it is safe (collocationStartSafe), else, and where its
  // solution differs from it by more than a metre over the interval, the
  // force-model orbit through the two positions (orbitThroughPositions).
  double hs = f.initialStep;
  limitStep(1, gm, norm(yb), hs, false);
  const bool collocation = collocationStartSafe(gm, CONSTS.AE, yb, tb[1] - tb[0]);
  const auto collor = [&]() {
    std::vector<double> coef(3 * (std::max(q, 2) + 16), 0.0);
    int qb = q, incr = 1, ier = 0;
    CollocationIntegrator bound(2.0);
    bound.COLLOR(fm.rhs(), 2, qb, incr, 20, 3, tb, yb, hold, t0, hb, ys, coef.data(), ier);
  };
  if (collocation) collor();
  const StartIntegration si = startIntegration(f, hs, so.svn, iarc, ea.sun);
  ArcOrbit through;
  double yr[6];
  const bool found = orbitThroughPositions(fm, si, start, tb[0], tb[1], tb[0], yb, tb[1], yb + 3, through, yr);
  double dv = 0;
  for (int c = 3; c < 6; ++c) dv += (yr[c] - ys[c]) * (yr[c] - ys[c]);
  // The force-model velocity replaces the collocation one when collocation was not run, or when
  // the two differ by more than 1 m over the interval: 0.02 m/s over 60 s is 1.2 m.
  if (found && (!collocation || !(std::sqrt(dv) * (tb[1] - tb[0]) <= 1.0))) std::copy(yr, yr + 6, ys);
  // Without an orbit through the two positions (one below the Earth's radius, as
  // of a satellite that decays) the collocation is the start, as before.
  if (!found && !collocation) collor();
  elementsAtArcStart(fm, q, gm, start, tb[0], ys, hs, st.ishad, so.svn, iarc, st.ele);
  f.neq = 21;
  startState(gm, st.ele, st.y0.data());
  return st;
}

namespace {

// The angle mode's a-priori orbit ST iterated to the observations of EA with the six
// elements alone (the dynamical parameters held) while one such iteration moves
// it by more than APPROACH (m) at the arc's start, middle or end: an a-priori orbit
// far from the data (an ELEAPR epoch written in UTC instead of GPS time is 18 s
// along the orbit) would otherwise carry the dynamical parameters of the first
// adjustment far beyond any physical value.  An orbit that the first such
// iteration moves by less is left as it was.  One that still moves by more after
// MAXAPPROACH iterations is named as the cause (ELEAPR, reference epoch REFEPOCH),
// and the run ends.  The force-model values and the pulses PULVAL, PULARG are left as
// they were.
void approachApriori(LowdynOptions& o, ForceModel& fm, const EstimationArc& ea, double refEpoch, double start,
                     double reach, double days, int ipotco, ArcStart& st, std::vector<double>& pulval,
                     std::vector<double>& pularg) {
  constexpr double APPROACH = 1000.0;
  constexpr int MAXAPPROACH = 20;
  ForceOptions& f = o.frc;
  const int q = f.integrationOrder;
  // The force values and pulses are copied so that every pass puts them back, and only the
  // elements carry from one iteration to the next.
  const ForceValues values = fm.values;
  const ArcStart apriori = st;
  const std::vector<double> pulvalApriori = pulval, pulargApriori = pularg;
  double moved = 0;
  AprioriOrigin origin;
  origin.refEpoch = refEpoch;
  const FitHistory none(3, 0.0, 0.0, 0.0);
  const int svn = ea.so->svn;
  for (int k = 1; k <= MAXAPPROACH; ++k) {
    double hk = f.initialStep;
    limitStep(1, CONSTS.GM, st.ele[0], hk, false);
    limitTolerance(1, st.y0.data() + 21, f.maxvel);
    // The first orbit is that of the a-priori elements; later ones those of the
    // approach.
    const std::string step = fmt::write("('STEP',I3,' OF ITS APPROACH WITH THE ELEMENTS ALONE')", {k});
    const ArcOrbit o1 = integrateArc(fm, q, f.iterStep, f.maxvel, hk, st.y0.data(), start, reach, st.ele[0],
                                     st.ishad, svn, ea.iarc, 1, true, {}, {},
                                     iterationStop(origin, svn, ea.iarc, k == 1, none,
                                                   "THE ORBIT OF " + step + " CANNOT BE INTEGRATED"));
    const auto judge = [&](const SetnorSolution& s) {
      if (!s.ellipse)
        orbitLostFault(origin, svn, ea.iarc, false, none, "THE CORRECTION OF " + step + " LEAVES NO ELLIPSE",
                       {"THE IMPROVED STATE AT THE ARC'S START IS NOT BOUND TO THE EARTH"});
    };
    const SetnorSolution s1 =
        estimationPass(o, fm, ea, PassKind::Approach, 1, o1, st.ele, pulval, pularg, ipotco, judge);
    moved = orbitShift(st.ele, s1.elenew, days);
    fm.values = values;
    pulval = pulvalApriori;
    pularg = pulargApriori;
    if (k == 1 && moved <= APPROACH) {
      // Near the data: the a-priori orbit stays as it was.
      st = apriori;
      return;
    }
    // The iterated elements become the start, and the state is rebuilt with the arc's choice of
    // orbit parameters.
    std::copy(s1.elenew, s1.elenew + 6, st.ele);
    startState(CONSTS.GM, st.ele, st.y0.data(), cartesianOrbitParameters(o.ephorb));
    FileUnits::instance().writeLine(
        6, fmt::write("(' A-PRIORI ORBIT APPROACHED WITH THE ELEMENTS ALONE, STEP',I3,': MOVED BY',F14.3,' M')",
                      {k, moved}));
    if (moved <= APPROACH) return;
  }
  // After MAXAPPROACH iterations the shift is still above APPROACH; the message gives the last
  // shift in km and the run ends.
  fileFault(" *** PGM LOWDYN: THE A-PRIORI ORBIT DOES NOT APPROACH THE OBSERVATIONS (KEYWORD ELEAPR)",
            aprioriPlace(refEpoch), {},
            {"AFTER " + std::to_string(MAXAPPROACH) + " ITERATIONS OF THE ELEMENTS ALONE THE LAST MOVES THE ORBIT BY" +
                 fmt::write("(F14.3)", {moved / 1000.0}) + " KM",
             "THE ELEMENTS OR THEIR EPOCH ARE FAR FROM THE ORBIT OBSERVED (THE EPOCH IS GPS TIME,",
             "THE OBSERVATIONS' UTC)"});
  EXITRC(2);
}

}  // namespace

ArcStart angleArcStart(LowdynOptions& o, ForceModel& fm, const EstimationArc& ea, const AngleData& angles,
                       double start, double reach, double days, const double sun[4], int ipotco,
                       std::vector<double>& pulval, std::vector<double>& pularg) {
  const double gm = CONSTS.GM;
  ArcStart st;
  // The a-priori orbit at its epoch, taken to the arc start.
  const double tref = (angles.refEpoch - start) * 86400.0;
  double x[3], v[3];
  // TREF, the seconds from the a-priori epoch to the arc start, is added to the sixth element
  // before the state is taken at time 0. XYZELE then gives elements whose epoch is the arc start.
  ELEXYZ(gm, angles.ele[0], angles.ele[1], angles.ele[2], angles.ele[3], angles.ele[4], angles.ele[5] + tref, 0.0, x,
         v);
  XYZELE(gm, 0.0, x, v, st.ele[0], st.ele[1], st.ele[2], st.ele[3], st.ele[4], st.ele[5]);
  SHDTST(x, sun, st.ishad);
  o.frc.neq = 21;
  startState(gm, st.ele, st.y0.data(), cartesianOrbitParameters(o.ephorb));
  // Only an arc with dynamical parameters is approached, and the file epoch is named in its
  // messages.
  if (!ea.dyn.empty())
    approachApriori(o, fm, ea, angles.fileEpoch, start, reach, days, ipotco, st, pulval, pularg);
  return st;
}

}  // namespace tl
