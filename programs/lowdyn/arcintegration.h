// The integration of one arc of LOWDYN interval by interval, with the limits of its
// first step and of its tolerance, and the Sun the shadow tests use.
#pragma once
#include <functional>
#include <string>

#include "arcorbit.h"
#include "deqldy.h"

namespace tl {

// The interval tables of an arc grow with it up to MAXTABLEBYTES: one polynomial of
// NEQ (Q + 1) values and its step, start and span per interval, about 486000
// intervals at degree 12 with the variational equations (990 days of a low satellite
// at its 3-minute steps), beyond the longest arc of the Sun/Moon table (416 days).
constexpr double MAXTABLEBYTES = 1073741824.0;
// The most intervals the tables of an arc hold at degree Q with NEQ equations.
long maxIntervals(int neq, int q);
constexpr int MAXSHD = 500;   // shadow entries (and exits) per arc
constexpr double TT_GPS = 51.184 / 86400.0;  // TT - GPS time (days)

// Called after every interval with the orbit and the index of the new interval.
using IntervalHook = std::function<void(const ArcOrbit& orbit, int i)>;

// Integration of one arc of DAYS days from START (MJD) with COLLEC, DEQLDY and
// ERROR1: the state Y0 (2 NEQ values, NEQ of the force model's options) at the
// start, degree Q, ITER_STEP, the velocity tolerance MAXVEL, the first step H (s),
// the semi-major axis SMA of the shadow search and the shadow flag ISHAD at the
// start (1: an entry at the start).  Every interval's usable span ends at its
// proposed next step or at the first Earth-shadow crossing (SHDCHG, 400 grid
// points); the progress line goes to the console.  KEEPALL: every interval stays
// in the result, else only the last.  More than maxIntervals: message naming
// NEW_ARC_AFTER and the longest arc that fits at the steps taken, EXITRC(2).
// The orbit ends, with a message naming the epoch and the height, and EXITRC(2),
// when the end of an interval lies below the Earth's radius AE, when MAXFAIL
// consecutive intervals miss the tolerance in all their tries (" *** SR COLLEC: TOO
// MANY ITERATIONS"), or when an interval no longer moves the time; BEFORESTOP (when
// given) is called first, so that a caller can write what it has collected.  The
// interval that ends below the radius is not handed to HOOK.  STOP (when given)
// writes the message in place of the integrator's own, from what ended the orbit
// (WHY, the text after " *** PGM LOWDYN: "), the epoch (MJD) and the height (km)
// where the orbit is last known: an orbit determination names what led its orbit
// there.
constexpr int MAXFAIL = 3;
using IntegrationStop = std::function<void(const std::string& why, double epoch, double heightKm)>;
ArcOrbit integrateArc(ForceModel& fm, int q, int iterStep, double& maxvel, double h, const double* y0, double start,
                      double days, double sma, int ishad, int sat, int arc, int iter, bool keepAll,
                      const IntervalHook& hook, const std::function<void()>& beforeStop = {},
                      const IntegrationStop& stop = {});

// The first step H (s) of iteration ITER held within a thousandth and a tenth of the
// period of the orbit of semi-major axis A (m) about GM (m**3/s**2): outside, H := 0.02
// times the period, with the message " *** PGM LOWDYN, ITER=..., INITIAL STEPSIZE
// ADJUSTED TO" on LUERR when REPORT.
void limitStep(int iter, double gm, double a, double& h, bool report = true);

// The velocity tolerance MAXVEL (m/s) of iteration ITER held within 16**-13 and 1e-10
// times the speed |V| (m/s), with the messages "(=TOLMAX)", "(=TOLMIN)" on LUERR.
void limitTolerance(int iter, const double v[3], double& maxvel);

// The Sun SUN (m; distance in SUN[3]) at the epoch T (MJD, GPS time): from the arc's
// table (MOSUPN) with EOP_PA 1, else SUNPOS in the run's reference system.
void sunAt(int eoppa, double t, double sun[4]);

}  // namespace tl
