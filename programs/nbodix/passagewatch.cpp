#include "passagewatch.h"

#include <cstdlib>

#include "exitrc.h"
#include "fmt.h"
#include "opttable.h"
#include "unitnr.h"
#include "units.h"
#include "vecmat.h"

namespace tl {

namespace {

const double kPi = 4.0 * std::atan(1.0);

Conic relativeConic(double mu, const double r[3], const double v[3]) {
  Conic c;
  c.mu = mu;
  c.r2 = dot(r, r);
  c.v2 = dot(v, v);
  c.rv = dot(r, v);
  const double hx = r[1] * v[2] - r[2] * v[1], hy = r[2] * v[0] - r[0] * v[2], hz = r[0] * v[1] - r[1] * v[0];
  c.h2 = hx * hx + hy * hy + hz * hz;
  return c;
}

// Days from the state of C to its pericentre while inbound, else HUGE_VAL.
double toPericentre(const Conic& c) {
  const double mu = c.mu, e = c.ecc(), energy = c.energy();
  if (!(c.rv < 0.0) || !(e > 0.0)) return HUGE_VAL;
  if (energy < 0.0) {  // ellipse: Kepler's equation
    const double a = -mu / (2.0 * energy);
    const double ea = std::atan2(c.rv / std::sqrt(mu * a) / e, (1.0 - c.r() / a) / e);
    return -(ea - e * std::sin(ea)) / std::sqrt(mu / (a * a * a));
  }
  if (energy > 0.0) {  // hyperbola: e sinh H - H = n (t - T)
    const double a = mu / (2.0 * energy);
    const double ha = std::asinh(c.rv / std::sqrt(mu * a) / e);
    return -(e * std::sinh(ha) - ha) / std::sqrt(mu / (a * a * a));
  }
  const double d = c.rv / std::sqrt(mu);  // parabola: Barker's equation
  return -(c.q() * d + d * d * d / 6.0) / std::sqrt(mu);
}

// The two bodies closest to each other in the positions Y (list order), the Sun at
// the origin when it is not integrated (heliocentric equations); their distance D (AU).
void nearestPair(const NbodixOptions& o, const double* y, std::string& first, std::string& second, double& d) {
  const int nb = o.nbody;
  const bool sunListed = std::find(o.list, o.list + nb, 10) != o.list + nb;
  d = HUGE_VAL;
  first = second = "SUN";
  for (int i = 0; i < nb; ++i) {
    for (int j = sunListed ? i + 1 : i; j <= nb; ++j) {
      if (j == i) continue;
      const double* yj = j < nb ? y + 3 * j : nullptr;
      double r2 = 0;
      for (int c = 0; c < 3; ++c) {
        const double dx = y[3 * i + c] - (yj ? yj[c] : 0.0);
        r2 += dx * dx;
      }
      if (std::sqrt(r2) < d) {
        d = std::sqrt(r2);
        first = nbodixBodyName(o, i);
        second = j < nb ? nbodixBodyName(o, j) : "SUN";
      }
    }
  }
}

}  // namespace

std::string nbodixBodyName(const NbodixOptions& o, int i) {
  std::string n = o.names[i];
  while (!n.empty() && n.back() == ' ') n.pop_back();
  return n;
}

// The message that ends a run which cannot go on at the epoch T (MJD): TEXT, the
// epoch, DETAIL and the nearest bodies in the positions Y; EXITRC(2).  The tables
// written up to there stay as they are.
[[noreturn]] void nbodixEndRun(const NbodixOptions& o, const std::string& text, double t, double tstart,
                         const std::string& detail, const double* y) {
  std::string a, b;
  double d = 0;
  nearestPair(o, y, a, b, d);
  nbodixWrite(UNITNR.LUERR, "(/' *** SR NBODIX: ',A/16X,'AT MJD',F16.6,' (',F14.6,' YEARS)')",
              {text, nbodixEpoch(o.iback, tstart, t), nbodixYears(o.iback, tstart, t)});
  if (!detail.empty()) nbodixWrite(UNITNR.LUERR, "(16X,A)", {detail});
  nbodixWrite(UNITNR.LUERR, "(16X,'NEAREST BODIES: ',A,' AND ',A,', DISTANCE',D13.5,' AU'/"
                      "16X,'THE RUN ENDS; THE TABLES WRITTEN UP TO THIS EPOCH ARE KEPT'/)",
        {a, b, d});
  EXITRC(2);
  std::abort();  // EXITRC does not return
}


// The bodies the test body is checked against: the Sun (at the origin when it is not
// integrated) and every other listed body.
PassageWatch::PassageWatch(const NbodixOptions& o, const double* mass, int neq, double tstart)
    : o(o), nb(o.nbody), neq(neq), tstart(tstart), watch(o.nbody + 1), prevT(tstart),
      prevY(3 * static_cast<std::size_t>(o.nbody)) {
  auto add = [&](int pos) {
    Attracting b;
    b.pos = pos;
    const int table = pos < nb ? o.list[pos] : 10;
    b.sun = table == 10;
    const double m = pos < nb ? mass[pos] : 1.0;
    b.mu = NBODIX_K2 * m;
    b.radiusKm = NBODIX_BODIES[table - 1].radius;
    b.radius = b.radiusKm / NBODIX_AU_KM;
    b.sphere = b.sun ? HUGE_VAL : NBODIX_BODIES[table - 1].a * std::pow(m, 0.4);
    b.radius2 = b.radius * b.radius;
    b.sphere2 = b.sphere * b.sphere;
    attracting.push_back(b);
  };
  const int isun = static_cast<int>(std::find(o.list, o.list + nb, 10) - o.list);
  if (isun == nb) add(nb);
  for (int i = 0; i < nb; ++i)
    if (o.list[i] != 11) add(i);
}

double PassageWatch::yearsOf(double te) const { return nbodixYears(o.iback, tstart, te); }

double PassageWatch::epochOf(double te) const { return nbodixEpoch(o.iback, tstart, te); }

namespace {
// The texts of the messages, made only when one is written.
std::string nameOf(const NbodixOptions& o, const Attracting& b) {
  return b.sun ? std::string("THE SUN") : nbodixBodyName(o, b.pos);
}
std::string insideText(const NbodixOptions& o, const Attracting& b) {
  return "THE TEST BODY PASSES INSIDE " + nameOf(o, b) + " (RADIUS " + OptionTable::numberText(b.radiusKm) + " KM)";
}
std::string stateText(const NbodixOptions& o, const Attracting& b, const Conic& x) {
  return (b.sun ? "HELIOCENTRIC DISTANCE" : "DISTANCE FROM " + nameOf(o, b)) + fmt::write("(D13.5)", {x.r()}) +
         " AU, ECCENTRICITY" + fmt::write("(D13.5)", {x.ecc()}) + (b.sun ? ", PERIHELION" : ", PERICENTRE") +
         " DISTANCE" + fmt::write("(D13.5)", {x.q()}) + " AU";
}
constexpr int kMaxChanges = 20;     // reported changes between ellipse and hyperbola
// The advised step of a passage the fixed step cannot follow, as a fraction of the
// step that follows it.
constexpr double kAdviceMargin = 0.9;
}  // namespace

// Point masses describe the system only outside the bodies, so a passage inside a
// body ends the run; it is told only from a state the integration resolved about that
// body:
// - a state is resolved about a body when the step that reached it followed the
//   motion there: automatic steps always (their control follows it, down to the
//   smallest step); a fixed step when the body is the Sun or the test body lies
//   outside the planet's sphere of influence (Laplace: a m^(2/5); there the planet
//   only perturbs the motion), or when the step is no longer than the time the
//   motion takes to cover its distance from the body (r / v) and, had the step
//   passed a pericentre, than the time in which the motion turns there (pericentre
//   distance / speed there);
// - from a resolved state: the test body inside the body, a pericentre inside it
//   within the next step (the state's two-body orbit about the body), or a passage
//   of a pericentre inside it within the step that reached it, end the run; the
//   epoch named is the passage;
// - where a fixed step loses the motion about a body (the first state not resolved
//   after resolved ones), the last resolved state's two-body orbit tells the
//   passage (lostMotion).  A state not resolved that lies inside the body ends the
//   run for that reason (the step), not as a passage inside the body.
void PassageWatch::checkBody(const Attracting& b, double te, const double* y, double hused, double hnext) {
  const int k = 3 * (nb - 1);
  const double* yb = b.pos < nb ? y + 3 * b.pos : nullptr;
  const double* vb = b.pos < nb ? y + neq + 3 * b.pos : nullptr;
  double r[3], v[3];
  for (int j = 0; j < 3; ++j) {
    r[j] = y[k + j] - (yb ? yb[j] : 0.0);
    v[j] = y[neq + k + j] - (vb ? vb[j] : 0.0);
  }
  const Conic c = relativeConic(b.mu, r, v);
  Watch& w = watch[b.pos];
  const bool passed = w.havePrev && w.prev.rv < 0.0 && c.rv >= 0.0;  // a pericentre within the step
  bool resolved = o.stepmode == 2 || hused == 0.0;
  if (!resolved && !lost) {
    // (hused <= r / speed, without the square root)
    resolved = !(c.r2 < b.sphere2) || hused * hused * c.v2 <= c.r2;
    if (resolved && passed && (c.qBelow(b.sphere) || w.prev.qBelow(b.sphere)))
      resolved = !(hused > std::min(followStep(c), followStep(w.prev)));
  }
  if (c.r2 < b.sphere2) largest = std::min(largest, nbodixLargestStep(o.method, o.q, o.iter, 2.0 * kPi * std::sqrt(c.r2 * c.r() / b.mu)));
  if (resolved) {
    if (!(c.r2 > b.radius2) || (passed && w.following && (c.qBelow(b.radius) || w.prev.qBelow(b.radius))))
      nbodixEndRun(o, insideText(o, b), te, tstart, stateText(o, b, c), y);
    // Pericentre inside the body within the next step: no step can follow the orbit
    // through it.
    if (c.qBelow(b.radius)) {
      const double tp = toPericentre(c);
      if (tp <= hnext)
        nbodixEndRun(o, insideText(o, b), te + tp, tstart,
                     stateText(o, b, c) + " AT MJD" + fmt::write("(F16.6)", {epochOf(te)}), y);
    }
    w.following = true;
  } else {
    if (w.following) lostMotion(b, w, c, te, hused);
    // A state the step did not follow that lies inside the body means nothing: the
    // run ends for the step, not for a passage inside the body.
    if (!(c.r2 > b.radius2)) {
      nbodixWrite(UNITNR.LUERR,
            "(/' *** SR NBODIX: THE FIXED STEP CANNOT FOLLOW THE PASSAGE OF THE TEST BODY BY ',A/"
            "16X,'AT MJD',F16.6,' (',F14.6,' YEARS) THE STEP OF',D12.4,' DAYS HAS REACHED A STATE INSIDE IT'/"
            "16X,'THAT MEANS NOTHING (',A,')'/"
            "16X,'USE A SHORTER INITIAL_STEP OR AUTOMATIC STEPS'/"
            "16X,'THE RUN ENDS; THE TABLES WRITTEN UP TO THIS EPOCH ARE KEPT'/)",
            {nameOf(o, b), epochOf(te), yearsOf(te), hused, stateText(o, b, c)});
      EXITRC(2);
    }
  }
  w.prev = c;
  w.havePrev = true;
  if (b.sun && !lost) orbitKind(b, c, te, y);
}

double PassageWatch::followStep(const Conic& c) const {
  return nbodixPassageStep(o.method, o.q, o.iter, c.mu, c.q());
}

double PassageWatch::passageStep(const Attracting& b, const Conic& c) const {
  const double q = std::max(c.q(), b.radius);
  const double vq = q > c.q() ? std::sqrt(std::max(0.0, c.v2 + 2.0 * c.mu * (1.0 / q - 1.0 / c.r()))) : c.vq();
  return std::min(nbodixPassageStep(o.method, o.q, o.iter, c.mu, q), vq > 0.0 ? q / vq : HUGE_VAL);
}

// The step has lost the motion about the body: the passage as the last resolved
// state's orbit (the previous step's) gives it.  A pericentre inside the body ends the
// run; any other passage is reported (the step cannot follow it) and the run goes
// on, though what it writes after the passage may mean nothing.
void PassageWatch::lostMotion(const Attracting& b, Watch& w, const Conic& c, double te, double hused) {
  w.following = false;
  if (lost) return;
  const Conic& l = w.prev;
  const double tp = toPericentre(l);
  const bool inbound = tp < HUGE_VAL;
  const double at = inbound ? prevT + tp : te;
  const std::string from = stateText(o, b, l) + " AT MJD" + fmt::write("(F16.6)", {epochOf(prevT)});
  if (inbound && l.qBelow(b.radius))
    nbodixEndRun(o, insideText(o, b), at, tstart, from + ", THE LAST STATE THE FIXED STEP FOLLOWED", prevY.data());
  lost = true;
  // The step that follows the passage resolves each of its states: no longer than the
  // step of its pericentre, nor than the time the motion takes to cover its distance,
  // there and where the step lost it.  The pericentre is that of the two-body orbit of
  // the last state the step resolved and of the first it did not (the Sun's pull
  // changes it on the way in), no closer than the body's radius (a closer passage ends
  // the run).  Advised as a step a user types, rounded down with a margin.
  const double follow = std::min({passageStep(b, l), passageStep(b, c), c.r() / std::sqrt(c.v2)});
  double advised = 0;
  const std::string step = nbodixTwoDigits(kAdviceMargin * follow, true, advised);
  const std::string order = std::to_string(std::clamp(o.q, 2, 17)), iter = std::to_string(o.iter);
  const std::string advice =
      advised >= o.hmin ? "TAKE INITIAL_STEP " + step + " WITH INTEGRATION_ORDER " + order + " AND ITER_STEP " + iter +
                              ", OR AUTOMATIC STEPS"
                        : "NO FIXED STEP NBODIX ACCEPTS WITH INTEGRATION_ORDER " + order + " FOLLOWS IT: TAKE AUTOMATIC STEPS";
  nbodixWrite(UNITNR.LUERR,
              "(/' ### SR NBODIX: THE FIXED STEP CANNOT FOLLOW A CLOSE PASSAGE OF THE TEST BODY BY ',A/"
              "16X,'AT MJD',F16.6,' (',F14.6,' YEARS)'/16X,A/"
              "16X,'THE STEP IS',D12.4,' DAYS; ONE OF AT MOST',D12.4,' DAYS FOLLOWS THE PASSAGE:'/16X,A/"
              "16X,'WHAT THE RUN WRITES AFTER THE PASSAGE MEANS NOTHING: NO LATER PASSAGE OR CHANGE OF',"
              "' THE ORBIT IS TOLD'/16X,'THE RUN GOES ON'/)",
              {nameOf(o, b), epochOf(at), yearsOf(at), from, hused, follow, advice});
}

// An orbit that stops being an ellipse (a close encounter can make it a hyperbola for
// a while, or for good) is reported with the epoch, and again when it is an ellipse
// once more; the run goes on and the element tables hold the osculating hyperbola
// (a < 0, e > 1).
void PassageWatch::orbitKind(const Attracting& b, const Conic& c, double te, const double* y) {
  if (ellipse == c.bound()) return;
  ellipse = c.bound();
  if (++changes > kMaxChanges) return;
  std::string a, b2;
  double d = 0;
  nearestPair(o, y, a, b2, d);
  nbodixWrite(UNITNR.LUERR, "(/' ### SR NBODIX: ',A/16X,'AT MJD',F16.6,' (',F14.6,' YEARS)'/16X,A/"
                      "16X,'NEAREST BODIES: ',A,' AND ',A,', DISTANCE',D13.5,' AU'/16X,A/)",
        {std::string(ellipse ? "THE ORBIT OF THE TEST BODY IS AN ELLIPSE AGAIN"
                             : "THE ORBIT OF THE TEST BODY IS NO LONGER AN ELLIPSE"),
         epochOf(te), yearsOf(te), stateText(o, b, c), a, b2, d,
         std::string(changes == kMaxChanges ? "THE RUN GOES ON; FURTHER CHANGES ARE NOT REPORTED"
                                            : "THE RUN GOES ON")});
}

void PassageWatch::check(double te, const double* y, double hused, double hnext) {
  largest = HUGE_VAL;
  for (const Attracting& b : attracting) checkBody(b, te, y, hused, hnext);
  prevT = te;
  std::copy(y, y + 3 * nb, prevY.begin());
}

}  // namespace tl
