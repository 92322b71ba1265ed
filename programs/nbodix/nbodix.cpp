// NBODIX main program: set-up, interval loop with the three integration methods,
// tabular output and the summary.
#include "nbodix.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <cstdlib>
#include <ostream>
#include <set>
#include <string>

#include "adjust.h"
#include "collocation.h"
#include "constants.h"
#include "error1.h"
#include "exitrc.h"
#include "files.h"
#include "fmt.h"
#include "jplephem.h"
#include "keys.h"
#include "poleva.h"
#include "runfiles.h"
#include "sysfiles.h"
#include "unitnr.h"
#include "units.h"
#include "vecmat.h"

namespace tl {

namespace {

void write(int unit, std::string_view layout, const fmt::Values& values = {}) {
  for (const auto& r : fmt::writeRecords(layout, values)) writeLine(unit, r);
}

// Name of the body of list position I without its trailing blanks.
std::string bodyName(const NbodixOptions& o, int i) {
  std::string n = o.names[i];
  while (!n.empty() && n.back() == ' ') n.pop_back();
  return n;
}

// The test body's two-body orbit about one body of gravitational parameter MU (AU^3/day^2)
// from its state R, V (AU, AU/day) relative to that body.  The watch computes it at every
// step for every body, so it holds only products of the state; the tests it makes at
// every step (inside a sphere, an ellipse, a pericentre below a distance) compare squares
// and take no square root and no division; distance, energy, eccentricity, pericentre
// distance and speeds are computed where a passage is near or a message is written.
struct Conic {
  double mu = 0;
  double r2 = 0, rv = 0, v2 = 0, h2 = 0;  // |r|^2, r.v, |v|^2, |r x v|^2
  double r() const { return std::sqrt(r2); }
  double energy() const { return 0.5 * v2 - mu / r(); }
  double ecc() const { return std::sqrt(std::max(0.0, 1.0 + 2.0 * energy() * h2 / (mu * mu))); }
  double q() const { return h2 / mu / (1.0 + ecc()); }  // pericentre distance (AU)
  double vq() const {                                     // speed there (AU/day)
    const double p = q();
    return p > 0.0 ? std::sqrt(mu * (1.0 + ecc()) / p) : HUGE_VAL;
  }
  // Bound (energy below 0): v2 r < 2 mu.
  bool bound() const { return v2 * v2 * r2 < 4.0 * mu * mu; }
  // Whether the pericentre distance h2 / (mu (1 + e)) is below X (> 0).  With A = mu X:
  // true when h2 < A; else, with D = h2 - A, when D^2 < A^2 e^2 = A^2 + X^2 h2 (v2 - 2 mu / r),
  // that is when K = A^2 + X^2 h2 v2 - D^2 > 0 and (2 mu X^2 h2)^2 < K^2 r2.
  bool qBelow(double x) const {
    const double a = mu * x;
    if (h2 < a) return true;
    const double d = h2 - a, x2h2 = x * x * h2;
    const double k = a * a + x2h2 * v2 - d * d;
    const double m = 2.0 * mu * x2h2;
    return k > 0.0 && m * m < k * k * r2;
  }
};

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
        first = bodyName(o, i);
        second = j < nb ? bodyName(o, j) : "SUN";
      }
    }
  }
}

// The message that ends a run which cannot go on at the epoch T (MJD): TEXT, the
// epoch, DETAIL and the nearest bodies in the positions Y; EXITRC(2).  The tables
// written up to there stay as they are.
[[noreturn]] void endRun(const NbodixOptions& o, const std::string& text, double t, double tstart,
                         const std::string& detail, const double* y) {
  const double years = (o.iback == 1 ? tstart - t : t - tstart) / 365.25;
  std::string a, b;
  double d = 0;
  nearestPair(o, y, a, b, d);
  write(UNITNR.LUERR, "(/' *** SR NBODIX: ',A/16X,'AT MJD',F16.6,' (',F14.6,' YEARS)')", {text, t, years});
  if (!detail.empty()) write(UNITNR.LUERR, "(16X,A)", {detail});
  write(UNITNR.LUERR, "(16X,'NEAREST BODIES: ',A,' AND ',A,', DISTANCE',D13.5,' AU'/"
                      "16X,'THE RUN ENDS; THE TABLES WRITTEN UP TO THIS EPOCH ARE KEPT'/)",
        {a, b, d});
  EXITRC(2);
  std::abort();  // EXITRC does not return
}

}  // namespace

NbodixHooks& nbodixHooks() {
  static NbodixHooks hooks;
  return hooks;
}

const FileTable& nbodixFileTable() {
  std::vector<FileRow> rows = {inputRow("CONST"), inputRow("JPLEPH")};
  // The element file of every body of the body table but the Sun (the one body
  // without INC_/NREV_/SAMP_ keywords), under the body's table name.
  for (const NbodixBody& b : NBODIX_BODIES)
    if (*b.suffix != '\0') rows.push_back(resultRow(b.name));
  for (const char* kw : {"INVARP", "PLANET", "VAREQN", "HISTOG"}) rows.push_back(resultRow(kw));
  static const FileTable table("NBODIX", {}, rows);
  return table;
}

std::set<std::string> nbodixResultsNotWritten(const NbodixOptions& o) {
  std::set<std::string> out;
  for (const NbodixBody& b : NBODIX_BODIES)
    if (*b.suffix != '\0') out.insert(b.name);
  // The element file of a listed body with NREV_ not below 0 (INISYS).
  for (int i = 0; i < o.nbody; ++i)
    if (o.nrev[i] >= 0) out.erase(o.names[i]);
  if (o.nvar == 0 && o.incvar != 1) out.insert("VAREQN");
  // The histograms: with the test body and SPC_EFFECT 1 (CONJUN).
  const bool test = std::find(o.list, o.list + o.nbody, 11) != o.list + o.nbody;
  if (!test || !KEYEXI("SPC_EFFECT") || std::atoi(firstKeyValue("SPC_EFFECT").c_str()) != 1) out.insert("HISTOG");
  return out;
}

void NBODIX() {
  const double pi = 4.0 * std::atan(1.0);
  fillUnitNumbers();
  useFileTable(&nbodixFileTable());
  // The program output and message file before OPNSYS empties them, the other results
  // then (their message lands in the message file): against the constants and the
  // JPL ephemeris (read at the start and again while the planets are integrated) and
  // against each other.
  CKRUNF(RunFiles::beforeSystemFiles(nbodixFileTable()));
  OPNSYS();
  checkRunFiles(RunFiles(nbodixFileTable(), {}));
  DEFCON();
  nbodixState().reset();
  adjustState().reset();
  jplState().reset();

  NbodixOptions o;
  RDNBDX(o);
  // The options are read and checked: the results this run writes are locked and
  // emptied now, and held until the run ends.
  const RunFiles files(nbodixFileTable(), {});
  const std::set<std::string> notWritten = nbodixResultsNotWritten(o);
  // The keywords of the results this run writes are demanded with the others: each
  // result is opened only when the run reaches it, after the others are emptied.
  checkFileKeywords(files, notWritten);
  // A result without a name ends the run here (GTFLNA), before any result is emptied.
  for (const FileRow& row : nbodixFileTable().rows()) {
    if (row.use != FileUse::Result || row.keyword == "SYSOUT" || row.keyword == "SYSERR" ||
        notWritten.count(row.keyword) != 0)
      continue;
    std::string name;
    int irc = 0;
    GTFLNA(1, row.keyword, name, irc);
  }
  INICHK(o);
  claimResults(files, notWritten);
  NbodixState& s = nbodixState();
  s.nfct = 0;
  Error1 error1;
  error1.NV = o.nvar;
  const std::clock_t cpu0 = std::clock();

  std::vector<int> units, counter;
  std::vector<double> y0;
  INISYS(o, units, counter, y0);
  const int nb = o.nbody;
  const int neq = 3 * (nb + o.nvar);
  int q = o.q;
  // Room for the degree the integrators may correct Q to (2 to 17), and for the
  // degree as read, which the first renormalisation still uses.
  std::vector<double> coef(static_cast<std::size_t>(neq) * std::max(std::clamp(q, 2, 17) + 16, q + 1), 0.0),
      ytab(2 * static_cast<std::size_t>(neq));
  RENORM(o.method, neq, q, coef.data(), y0.data());

  double t = o.time[0];
  const double tstart = o.time[0];
  double ttab = o.time[0];
  double ntab = 0.0;  // tabular epochs written
  long ninv = 0;      // invariants records written
  bool invReference = true;  // the next invariants epoch is the reference
  const double len = std::fabs(o.time[1] - o.time[0]);
  int init = 1;
  double hmin = 1000.0, hmax = 0.0, sumh = 0.0, h0 = o.h0;
  long nstep = 0;
  double nint = 0.0;
  std::vector<double> osc(6 * static_cast<std::size_t>(nb), 0.0), semi(nb, 0.0);
  int nconj = 0, hist1[360] = {}, hist2[360] = {};
  const DeqRhs fct = o.ieqn == 2 ? DeqRhs(DEQREL) : DeqRhs(DEQNEW);
  Multistep multi;
  CollocationIntegrator colloc(1.2);
  double hold = 0.0, errcon = 0.0;
  int incr = 2;
  std::vector<double> derr(2 * static_cast<std::size_t>(neq));

  // The state must stay finite: a step far too large for the orbits makes it overflow,
  // and the run would go on with values that mean nothing.
  auto finiteState = [&]() {
    for (double v : y0)
      if (!std::isfinite(v)) return false;
    return true;
  };
  // The test body (the last listed body) at the end of every interval, against the
  // Sun and every planet integrated.  Point masses describe the system only outside
  // the bodies, so a passage inside a body ends the run; it is told only from a state
  // the integration resolved about that body:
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
  //   passage: a pericentre inside the body ends the run as above, from that state;
  //   any other passage is reported (the step cannot follow it) and the run goes on,
  //   though what it writes after the passage may mean nothing.  A state not
  //   resolved that lies inside the body ends the run for that reason (the step), not
  //   as a passage inside the body.
  // An orbit that stops being an ellipse (a close encounter can make it a hyperbola
  // for a while, or for good) is reported with the epoch, and again when it is an
  // ellipse once more; the run goes on and the element tables hold the osculating
  // hyperbola (a < 0, e > 1).
  const bool testBody = o.list[nb - 1] == 11;
  const int isun = static_cast<int>(std::find(o.list, o.list + nb, 10) - o.list);
  // Bodies the test body is checked against, with what the watch needs of each, fixed
  // for the run (list position nb: the Sun at the origin of the heliocentric equations).
  struct Attracting {
    int pos = 0;          // list position
    bool sun = false;
    double mu = 0;        // K2 times the mass
    double radius = 0;    // AU
    double sphere = 0;    // sphere of influence (AU; the Sun's: everywhere)
    double radius2 = 0, sphere2 = 0;  // their squares
    double radiusKm = 0;
  };
  std::vector<Attracting> attracting;
  auto addAttracting = [&](int pos) {
    Attracting b;
    b.pos = pos;
    const int table = pos < nb ? o.list[pos] : 10;
    b.sun = table == 10;
    const double mass = pos < nb ? s.mass[pos] : 1.0;
    b.mu = NBODIX_K2 * mass;
    b.radiusKm = NBODIX_BODIES[table - 1].radius;
    b.radius = b.radiusKm / NBODIX_AU_KM;
    b.sphere = b.sun ? HUGE_VAL : NBODIX_BODIES[table - 1].a * std::pow(mass, 0.4);
    b.radius2 = b.radius * b.radius;
    b.sphere2 = b.sphere * b.sphere;
    attracting.push_back(b);
  };
  if (testBody) {
    if (isun == nb) addAttracting(nb);
    for (int i = 0; i < nb; ++i)
      if (o.list[i] != 11) addAttracting(i);
  }
  // Per body: the previous state's two-body orbit; FOLLOWING while the steps follow the
  // motion about the body.  The last state they followed is then the previous step's
  // (its epoch and positions are kept once for all bodies).
  struct Watch {
    Conic prev;
    bool havePrev = false;
    bool following = true;
  };
  std::vector<Watch> watch(nb + 1);
  double prevT = t;
  std::vector<double> prevY(3 * static_cast<std::size_t>(nb));
  bool ellipse = true;
  int changes = 0, unresolved = 0;
  constexpr int kMaxChanges = 20;     // reported changes between ellipse and hyperbola
  constexpr int kMaxUnresolved = 20;  // reported passages the fixed step cannot follow
  // Years since the start, negative backwards (the start is 0, not -0).
  auto yearsOf = [&](double te) { return (o.iback == 1 ? tstart - te : te - tstart) / 365.25; };
  // The texts of the messages, made only when one is written.
  auto nameOf = [&](const Attracting& b) { return b.sun ? std::string("THE SUN") : bodyName(o, b.pos); };
  auto insideText = [&](const Attracting& b) {
    return "THE TEST BODY PASSES INSIDE " + nameOf(b) + " (RADIUS " + OptionTable::numberText(b.radiusKm) + " KM)";
  };
  auto stateText = [&](const Attracting& b, const Conic& x) {
    return (b.sun ? "HELIOCENTRIC DISTANCE" : "DISTANCE FROM " + nameOf(b)) + fmt::write("(D13.5)", {x.r()}) +
           " AU, ECCENTRICITY" + fmt::write("(D13.5)", {x.ecc()}) + (b.sun ? ", PERIHELION" : ", PERICENTRE") +
           " DISTANCE" + fmt::write("(D13.5)", {x.q()}) + " AU";
  };
  // HUSED: the step that reached the state Y at TE (0 at the start); HNEXT: the next step.
  auto checkTestBody = [&](double te, const double* y, double hused, double hnext) {
    const int k = 3 * (nb - 1);
    for (const Attracting& b : attracting) {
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
      if (!resolved) {
        // (hused <= r / speed, without the square root)
        resolved = !(c.r2 < b.sphere2) || hused * hused * c.v2 <= c.r2;
        if (resolved && passed && (c.qBelow(b.sphere) || w.prev.qBelow(b.sphere))) {
          const double turn = std::min(c.q() / c.vq(), w.prev.q() / w.prev.vq());
          resolved = !(hused > turn);
        }
      }
      if (resolved) {
        if (!(c.r2 > b.radius2) || (passed && w.following && (c.qBelow(b.radius) || w.prev.qBelow(b.radius))))
          endRun(o, insideText(b), te, tstart, stateText(b, c), y);
        // Pericentre inside the body within the next step: no step can follow the orbit
        // through it.
        if (c.qBelow(b.radius)) {
          const double tp = toPericentre(c);
          if (tp <= hnext)
            endRun(o, insideText(b), te + tp, tstart, stateText(b, c) + " AT MJD" + fmt::write("(F16.6)", {te}), y);
        }
        w.following = true;
      } else {
        if (w.following) {
          // The step has lost the motion about the body: the passage as the last
          // resolved state's orbit (the previous step's) gives it.
          w.following = false;
          const Conic& l = w.prev;
          const double tp = toPericentre(l);
          const bool inbound = tp < HUGE_VAL;
          const double at = inbound ? prevT + tp : te;
          const std::string from = stateText(b, l) + " AT MJD" + fmt::write("(F16.6)", {prevT});
          if (inbound && l.qBelow(b.radius))
            endRun(o, insideText(b), at, tstart, from + ", THE LAST STATE THE FIXED STEP FOLLOWED", prevY.data());
          if (++unresolved <= kMaxUnresolved)
            write(UNITNR.LUERR,
                  "(/' ### SR NBODIX: THE FIXED STEP CANNOT FOLLOW A CLOSE PASSAGE OF THE TEST BODY BY ',A/"
                  "16X,'AT MJD',F16.6,' (',F14.6,' YEARS)'/16X,A/"
                  "16X,'THE MOTION TURNS WITHIN',D12.4,' DAYS (PERICENTRE DISTANCE / SPEED THERE);',"
                  "' THE STEP IS',D12.4,' DAYS'/"
                  "16X,'THE RESULTS AFTER THE PASSAGE MAY MEAN NOTHING: USE A SHORTER INITIAL_STEP OR',"
                  "' AUTOMATIC STEPS'/16X,A/)",
                  {nameOf(b), at, yearsOf(at), from, l.q() / l.vq(), hused,
                   std::string(unresolved == kMaxUnresolved ? "THE RUN GOES ON; FURTHER PASSAGES ARE NOT REPORTED"
                                                            : "THE RUN GOES ON")});
        }
        // A state the step did not follow that lies inside the body means nothing: the
        // run ends for the step, not for a passage inside the body.
        if (!(c.r2 > b.radius2)) {
          write(UNITNR.LUERR,
                "(/' *** SR NBODIX: THE FIXED STEP CANNOT FOLLOW THE PASSAGE OF THE TEST BODY BY ',A/"
                "16X,'AT MJD',F16.6,' (',F14.6,' YEARS) THE STEP OF',D12.4,' DAYS HAS REACHED A STATE INSIDE IT'/"
                "16X,'THAT MEANS NOTHING (',A,')'/"
                "16X,'USE A SHORTER INITIAL_STEP OR AUTOMATIC STEPS'/"
                "16X,'THE RUN ENDS; THE TABLES WRITTEN UP TO THIS EPOCH ARE KEPT'/)",
                {nameOf(b), te, yearsOf(te), hused, stateText(b, c)});
          EXITRC(2);
        }
      }
      w.prev = c;
      w.havePrev = true;
      if (!b.sun) continue;
      if (ellipse != c.bound()) {
        ellipse = c.bound();
        if (++changes <= kMaxChanges) {
          std::string a, b2;
          double d = 0;
          nearestPair(o, y, a, b2, d);
          write(UNITNR.LUERR, "(/' ### SR NBODIX: ',A/16X,'AT MJD',F16.6,' (',F14.6,' YEARS)'/16X,A/"
                              "16X,'NEAREST BODIES: ',A,' AND ',A,', DISTANCE',D13.5,' AU'/16X,A/)",
                {std::string(ellipse ? "THE ORBIT OF THE TEST BODY IS AN ELLIPSE AGAIN"
                                     : "THE ORBIT OF THE TEST BODY IS NO LONGER AN ELLIPSE"),
                 te, yearsOf(te), stateText(b, c), a, b2, d,
                 std::string(changes == kMaxChanges ? "THE RUN GOES ON; FURTHER CHANGES ARE NOT REPORTED"
                                                    : "THE RUN GOES ON")});
        }
      }
    }
    prevT = te;
    std::copy(y, y + 3 * nb, prevY.begin());
  };
  if (testBody) checkTestBody(t, y0.data(), 0.0, h0);

  bool ended = false;
  for (double loop = 0; loop < NBODIX_MAXSTEPS; loop += 1.0) {
    if (static_cast<long>(nint) % 1000 == 0)  // every 1000 intervals
      FileUnits::instance().writeLine(6, fmt::write("('  % CPU=',F12.7)", {len > 0 ? (t - tstart) * 100.0 / len : 0.0}));
    int ier = 0;
    double hused = h0, ia = t, ib = t;
    if (o.method == 1) {
      // The Taylor coefficients are made only for steps with a tabular epoch.
      multi.MULTI0(fct, 2, q, init, o.iter, neq, h0, t, y0.data(), nullptr, ier);
      hused = h0;
      ia = t - h0;
      ib = t;
    } else if (o.stepmode == 1) {
      colloc.COLLON(fct, 2, q, incr, o.iter, neq, h0, 0.0, t, y0.data(), hold, coef.data(), errcon, ier);
      hused = h0;
    } else {
      double hnew = 0.0;
      colloc.COLLEC(fct, error1.procedure(), 2, q, incr, init, o.iter, neq, h0, t, y0.data(), o.tol, coef.data(),
                    hnew, derr.data(), ier);
      hused = hnew;
    }
    if (o.method == 2) {
      ia = t;
      ib = t + hused;
    }
    init = 0;
    // Automatic steps end at the smallest step: shorter steps resolve a passage
    // closer to a body than a planet's radius (the shortest period of an orbit
    // grazing a planet is 84 minutes, the Earth's, some fifty such steps), where
    // the bodies as points no longer describe the system.
    if (o.stepmode == 2 && !(hused >= NBODIX_MIN_AUTO_STEP))
      endRun(o, "AUTOMATIC STEP" + fmt::write("(D11.3)", {hused}) + " DAYS, BELOW THE SMALLEST STEP" +
                    fmt::write("(F7.3)", {NBODIX_MIN_AUTO_STEP}) + " DAYS",
             t, tstart, "", y0.data());
    if (hused < hmin) hmin = hused;
    if (hused > hmax) hmax = hused;
    // Tabular epochs in [ia, ib): every one of them, however many the interval holds
    // (a table interval far below the step writes thousands per interval).  The k-th
    // epoch is TSTART + k DTAB, so no epoch is lost or repeated by sums of DTAB, and
    // the count K ends the repetition (DTAB > 0).
    if (ia <= ttab && ttab < ib) {
      if (o.method == 1) multi.coefficients(y0.data(), coef.data());
      for (;;) {
        const double years = yearsOf(ttab);
        POLEVA(2, q, neq, ttab - t, h0, coef.data(), ytab.data());
        if (nbodixHooks().tabular) nbodixHooks().tabular(ttab, ytab.data(), neq);
        for (int i = 1; i <= nb; ++i) ELEOUT(o, ttab, tstart, years, ytab.data(), i, counter, units, osc, semi);
        CONJUN(years, o.iref, o.list, nb, neq, ytab.data(), osc, 0, nconj, hist1, hist2);
        if (counter[nb] != -1 && counter[nb] % o.samp[nb] == 0) {
          double ang[3], de = 0, di = 0;
          INVARI(o.ieqn, nb, o.nvar, ytab.data(), ang, de, di);
          // The first sampling epoch is the reference (no record); every later one is
          // recorded, also when its energy change is exactly 0 (Newtonian planets keep
          // it to the last bit at many epochs).
          if (invReference) invReference = false;
          else {
            write(units[nb], "(F18.8,4D14.6,2D20.12)", {years, ang[0], ang[1], ang[2], de, di, h0});
            ninv += 1;
          }
          counter[nb] = 0;
        }
        if (counter[nb] != -1) counter[nb] += 1;
        ntab += 1.0;
        ttab = tstart + ntab * o.dtab;
        if (ttab > ib) break;
      }
    }
    if (o.method == 2) {
      POLEVA(2, q, neq, hused, h0, coef.data(), y0.data());
      h0 = hused;
      t += hused;
    }
    RENORM(o.method, neq, q, coef.data(), y0.data());
    if (nbodixHooks().interval) nbodixHooks().interval(t, y0.data(), neq);
    if (!finiteState()) {
      const double years = yearsOf(t);
      write(UNITNR.LUERR,
            "(/' *** SR NBODIX: STATE OF THE INTEGRATION NOT FINITE AT MJD',F16.6,' (',F16.6,' YEARS)'/"
            "16X,'STEP',D12.4,' DAYS: REDUCE INITIAL_STEP (OR MAXVEL WITH AUTOMATIC STEPS)'/)",
            {t, years, hused});
      EXITRC(2);
    }
    if (testBody) checkTestBody(t, y0.data(), hused, h0);
    if (t > o.time[1]) {
      ended = true;
      break;
    }
    nstep += 1;
    sumh += hused;
    nint += 1.0;
  }

  if (!ended) {
    // Automatic steps so small that the loop's bound is reached before the end.
    write(UNITNR.LUERR, "(/' *** SR NBODIX: END OF THE SPAN NOT REACHED AFTER',D12.4,' INTERVALS, AT MJD',F16.6/)",
          {NBODIX_MAXSTEPS, t});
    EXITRC(2);
  }
  if (nbodixHooks().finished) nbodixHooks().finished(nstep + 1);
  // A span inside the first interval counts no step: the mean is the step itself.
  const double meanh = nstep > 0 ? sumh / nstep : h0;
  // Invariants sampled at the reference epoch only (SAMP_INVAR beyond the run's
  // epochs): the file says so, so that no file of an earlier run passes for this one.
  if (counter[nb] != -1 && ninv == 0)
    writeLine(units[nb], " NO INVARIANTS SAMPLED AFTER THE FIRST (REFERENCE) EPOCH IN THIS RUN: SAMP_INVAR " +
                             std::to_string(o.samp[nb]) + ", " + std::to_string(static_cast<long long>(ntab)) +
                             " TABULAR EPOCHS");
  for (int i = 0; i < nb + 2; ++i)
    if (units[i] != 0) closeUnit(units[i]);

  const int lu = UNITNR.LUOUT;
  if (nb > 1) {
    std::vector<double> p(nb), syn(static_cast<std::size_t>(nb) * nb);
    for (int i = 0; i < nb; ++i) {
      p[i] = semi[i] > 0 ? 2.0 * pi / std::sqrt(NBODIX_K2 * (1.0 + s.mass[i]) / std::pow(semi[i], 3)) / 365.25 : 0.0;
      syn[i * nb + i] = p[i];
      // Equal periods (or a body without an elliptic mean) have no synodic period: 0.
      for (int j = 0; j < i; ++j)
        syn[i * nb + j] = syn[j * nb + i] = p[i] != p[j] ? p[i] * p[j] / (p[i] - p[j]) : 0.0;
    }
    fmt::Values head;
    for (int i = 0; i < nb; ++i) head.add(o.names[i]);
    write(lu, "(//' SIDEREAL AND SYNODIC REVOLUTION PERIODS'/' ---------------------------------------'/12X,20(2X,A7,1X)/)",
          head);
    fmt::Values dashes{std::string("------------")};
    for (int i = 0; i < nb; ++i) dashes.add(std::string("----------"));
    write(lu, "(A12,20A10)", dashes);
    for (int i = 0; i < nb; ++i) {
      fmt::Values row{o.names[i]};
      for (int j = 0; j < nb; ++j) row.add(syn[j * nb + i]);
      write(lu, "(A7,1X,'|',1X,20(F10.3))", row);
    }
    write(lu, "(A12,20A10)", dashes);
  }
  const double cpu = static_cast<double>(std::clock() - cpu0) / CLOCKS_PER_SEC;
  write(lu, "(/' TOTAL ENERGY OF SYSTEM:',D15.8,' M(SUN)*A.U.**2/DAY**2'//' TOTAL ANGULAR MOMENTUM COMP 1:',D15.8,"
            "' M(SUN)*A.U.**2/DAY'/24X,'COMP 2:',D15.8,10X,'\"',8X/24X,'COMP 3:',D15.8,10X,'\"',8X/)",
        {s.etot, s.ltot[0], s.ltot[1], s.ltot[2]});
  write(lu, "(/' MINIMUM STEPSIZE:',F10.3,' DAYS'/' MAXIMUM STEPSIZE:',F10.3,' DAYS'/' MEAN STEPSIZE   :',F10.3,' DAYS'/)",
        {hmin, hmax, meanh});
  write(lu, "(' CPU          ',F20.3,' MIN'/)", {cpu / 60.0});
  write(lu, "(' FCT CALLS    ',F20.0)", {s.nfct});
  if (nb == 1 && osc[0] > 0) {
    const double p = 2.0 * pi / std::sqrt(NBODIX_K2 * (1.0 + s.mass[0]) / std::pow(osc[0], 3));
    write(lu, "(' FCT CALLS/REV',F20.0)", {len > 0 ? s.nfct / (len / p) : 0.0});
  }
  // The histograms of a run with the test body are written also when it met no
  // conjunction (every bin 0): no histogram file of an earlier run passes for this run's.
  if (std::find(o.list, o.list + nb, 11) != o.list + nb)
    CONJUN(0.0, o.iref, o.list, nb, neq, ytab.data(), osc, 1, nconj, hist1, hist2);
  EXITRC(0);
}

}  // namespace tl
