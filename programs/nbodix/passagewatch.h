// NBODIX's passage watch: the test body at the end of every interval against the Sun
// and every planet integrated (passages inside a body, passages a fixed step cannot
// follow, changes between ellipse and hyperbola), and the end of a run that cannot
// go on, with the nearest bodies.
#pragma once
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "nbodix.h"

namespace tl {

// Name of the body of list position I without its trailing blanks.
std::string nbodixBodyName(const NbodixOptions& o, int i);

// The message that ends a run which cannot go on at the internal epoch T (MJD): TEXT,
// the real epoch (with the years since TSTART), DETAIL and the nearest bodies in the positions
// Y; EXITRC(2).  The tables written up to there stay as they are.
[[noreturn]] void nbodixEndRun(const NbodixOptions& o, const std::string& text, double t, double tstart,
                               const std::string& detail, const double* y);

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

// A body the test body is checked against, with what the watch needs of it, fixed for
// the run (list position nbody: the Sun at the origin of the heliocentric equations).
struct Attracting {
  int pos = 0;  // list position
  bool sun = false;
  double mu = 0;                    // K2 times the mass
  double radius = 0;                // AU
  double sphere = 0;                // sphere of influence (AU; the Sun's: everywhere)
  double radius2 = 0, sphere2 = 0;  // their squares
  double radiusKm = 0;
};

// Per body: the previous state's two-body orbit; FOLLOWING while the steps follow the
// motion about the body.  The last state they followed is then the previous step's
// (its epoch and positions are kept once for all bodies).
struct Watch {
  Conic prev;
  bool havePrev = false;
  bool following = true;
};

// The watch of the test body (the last listed body) of a run: built once from the
// options and the masses, then checked at the start and at the end of every interval.
class PassageWatch {
 public:
  // O the options, MASS the masses in list order, NEQ the equations, TSTART the start.
  PassageWatch(const NbodixOptions& o, const double* mass, int neq, double tstart);
  // The state Y (positions, then velocities at NEQ) at TE (MJD), reached by the step
  // HUSED (0 at the start); HNEXT the next step (days).  Ends the run (EXITRC 2) at a
  // passage inside a body, reports what the step cannot follow and the changes of
  // the test body's heliocentric orbit between ellipse and hyperbola.
  void check(double te, const double* y, double hused, double hnext);
  // The largest step that follows the test body from the state of the last check:
  // the step of the method and order for the circular orbit at its distance from the
  // Sun and from each planet whose sphere of influence it is in (nbodixLargestStep).
  // The automatic steps are held to it, so that they follow a pericentre passage as
  // the bound of the options follows the planets.
  double largestStep() const { return largest; }
  // The largest step that follows a passage at the pericentre of the orbit C: the step
  // for the circular orbit at the pericentre distance.
  double followStep(const Conic& c) const;

 private:
  void checkBody(const Attracting& b, double te, const double* y, double hused, double hnext);
  void lostMotion(const Attracting& b, Watch& w, const Conic& c, double te, double hused);
  // The largest step that resolves a passage of the orbit C about B at its pericentre
  // (no closer than B's radius): the pericentre's step (followStep) and the time the
  // motion takes there to cover its distance.
  double passageStep(const Attracting& b, const Conic& c) const;
  void orbitKind(const Attracting& b, const Conic& c, double te, const double* y);
  // The years since the start and the real epoch (MJD) of the internal epoch TE.
  double yearsOf(double te) const;
  double epochOf(double te) const;

  const NbodixOptions& o;
  const int nb, neq;
  const double tstart;
  std::vector<Attracting> attracting;
  std::vector<Watch> watch;
  double prevT;
  std::vector<double> prevY;
  bool ellipse = true;
  int changes = 0;
  // A passage the fixed step could not follow has been told: the states after it mean
  // nothing, and no passage, pericentre inside a body or change of the orbit is told
  // from them as an event.
  bool lost = false;
  double largest = HUGE_VAL;
};

}  // namespace tl
