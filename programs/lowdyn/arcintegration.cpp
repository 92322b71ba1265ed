#include "arcintegration.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "arctables.h"
#include "collocation.h"
#include "constants.h"
#include "error1.h"
#include "exitrc.h"
#include "files.h"
#include "fmt.h"
#include "lowdynput.h"
#include "poleva.h"
#include "refsys.h"
#include "shadow.h"
#include "sunmoon.h"
#include "unitnr.h"
#include "vecmat.h"

namespace tl {

long maxIntervals(int neq, int q) {
  const double perInterval = 8.0 * (static_cast<double>(neq) * (std::max(q, 2) + 1) + 3.0);
  return static_cast<long>(MAXTABLEBYTES / perInterval);
}

void sunAt(int eoppa, double t, double sun[4]) {
  if (eoppa == 1) {
    double xp, yp, ut1, gps, pre[3][3], nut[3][3], moon[4];
    MOSUPN(t, 2, 0, 0, 0, xp, yp, ut1, gps, pre, nut, sun, moon);
  } else {
    SUNPOS(REFSYS, 24.0, t + TT_GPS, sun);
  }
}

void limitStep(int iter, double gm, double a, double& h, bool report) {
  const double period = 2.0 * CONSTS.PI / std::sqrt(gm / (a * a * a));
  const double r = h / period;
  if (r < 0.001 || r > 0.1) {
    h = 0.02 * period;
    if (report)
      put(UNITNR.LUERR, "(' *** PGM LOWDYN, ITER=',I3,', INITIAL STEPSIZE ADJUSTED TO',F12.2,' MIN')", {iter, h / 60.0});
  }
}
void limitTolerance(int iter, const double v[3], double& maxvel) {
  const double speed = norm(v);
  const double tolmax = 1e-10 * speed, tolmin = std::pow(16.0, -13.0) * speed;
  if (maxvel > tolmax) {
    maxvel = tolmax;
    put(UNITNR.LUERR, "(' *** PGM LOWDYN, ITER=',I3,', TOLXV ADJUSTED TO           ',D14.5,' M/S (=TOLMAX)')",
        {iter, maxvel});
  }
  if (maxvel < tolmin) {
    maxvel = tolmin;
    put(UNITNR.LUERR, "(' *** PGM LOWDYN, ITER=',I3,', TOLXV ADJUSTED TO           ',D12.5,' M/S (=TOLMIN)')",
        {iter, maxvel});
  }
}

ArcOrbit integrateArc(ForceModel& fm, int q, int iterStep, double& maxvel, double h, const double* y0in,
                      double start, double days, double sma, int ishad, int sat, int arc, int iter, bool keepAll,
                      const IntervalHook& hook, const std::function<void()>& beforeStop, const IntegrationStop& stop) {
  const int neq = fm.options().neq;
  int failures = 0;  // consecutive intervals whose tries all missed the tolerance
  ArcOrbit orbit;
  orbit.q = q;
  orbit.neq = neq;
  orbit.start = start;
  if (ishad == 1) orbit.shadowEntry.push_back(start);
  fm.arc.shadow = ishad;
  CollocationIntegrator integ(2.0);
  Error1 err;
  err.NV = neq / 3 - 1;
  const DeqRhs rhs = fm.rhs();
  // Every try of a step ends at the arc's end at the latest: the force model is
  // evaluated over the arc only, so that the files it reads (the pole file, the JPL
  // ephemeris) are asked for over the arc only.  The integrator proposes the shorter last step
  // itself.  ROOM: seconds from the arc's start to a millisecond past its end, so
  // that an epoch of the arc rounded to the microsecond lies inside the last interval.
  const double room = days * 86400.0 + 1e-3;
  double T = 0.0;
  const ErrPrc error1 = err.procedure();
  const ErrPrc errprc = ErrPrc([&](int q1, int n1, int neq1, double tol, const double* y, const double* c, double h1,
                                   double errcon, double& hn, double* d) {
    error1(q1, n1, neq1, tol, y, c, h1, errcon, hn, d);
    if (std::isfinite(hn) && hn > room - T) hn = room - T;
  });
  std::vector<double> y0(y0in, y0in + 2 * neq), derr(2 * neq);
  std::vector<double> coef(static_cast<std::size_t>(neq) * (std::max(q, 2) + 16), 0.0);
  int incr = 1;
  const double arcSec = days * 86400.0;
  const long most = maxIntervals(neq, q);
  for (int i = 1;; ++i) {
    // Only a kept arc stores its intervals; the ephemeris mode keeps the last one.
    if (keepAll && i > most) {
      // The arc's length that the tables hold at the steps taken so far.
      const double minutes = std::floor(T / 60.0 * static_cast<double>(most) / static_cast<double>(i - 1));
      put(UNITNR.LUERR, "(//' *** PGM LOWDYN: # INT. INTERVALS EXCEEDED:',I8)", {i});
      put(UNITNR.LUERR,
          "(17X,'THE INTERVAL TABLES OF AN ARC HOLD',I8,' INTEGRATION STEPS (',F6.3,' GIB)'/"
          "17X,'KEYWORD NEW_ARC_AFTER: AT MOST',F12.0,' MINUTES FIT AT THE STEPS OF THIS ARC'//)",
          {static_cast<int>(std::min<long>(most, 2147483647L)), MAXTABLEBYTES / 1073741824.0, minutes});
      EXITRC(2);
    }
    const long p = arcSec > 0 ? std::lround(1e4 * T / arcSec) : 0;
    if (p % 1000 < 10)
      FileUnits::instance().writeLine(6, fmt::write("(' sat,arc,iter=',3I5,'  % CPU=',F6.2,' HCUR=',F7.2,' MIN')",
                                                    {sat, arc, iter, p / 100.0, h / 60.0}));
    double hnew = 0;
    int ier = 0;
    if (h > room - T) h = room - T;
    integ.COLLEC(rhs, errprc, 2, q, incr, i == 1 ? 1 : 0, iterStep, neq, h, T, y0.data(), maxvel, coef.data(), hnew,
                 derr.data(), ier);
    orbit.q = q;
    // The polynomial solves the equations over the step H it was collocated on; the
    // proposal HNEW may be up to twice as long, and continuing the polynomial that
    // far would extrapolate it beyond its collocation points with an error MAXVEL
    // no longer controls.  So an interval is used over the shorter of the two; the
    // next interval starts there with the proposed step.
    const double usable = std::min(hnew, h);
    const double t1 = start + T / 86400.0;
    int ishnew = ishad;
    double tcross = 0;
    // The Sun of the search at the dynamical time of the grid epochs, less the
    // GPS-UTC difference of the force model's last evaluation (days; 0 without pole
    // data), which moves the Sun's epoch by a fraction of a millisecond.
    SHDCHG(t1, t1 + usable / 86400.0, fm.gpsutc, 400, h, q, coef.data(), neq, sma, ishad, ishnew, tcross);
    double len = usable;
    if (ishnew != ishad) {
      ishad = ishnew;
      fm.arc.shadow = ishad;
      len = (tcross - t1) * 86400.0;
      if (ishad == 1 && orbit.shadowEntry.size() < MAXSHD) orbit.shadowEntry.push_back(tcross);
      if (ishad == 0 && orbit.shadowExit.size() < MAXSHD) orbit.shadowExit.push_back(tcross);
    }
    // Only the last interval is kept unless the whole arc is asked for.
    if (!keepAll && !orbit.coef.empty()) {
      orbit.coef.clear();
      orbit.h.clear();
      orbit.t.clear();
      orbit.len.clear();
    }
    orbit.coef.emplace_back(coef.begin(), coef.begin() + static_cast<std::ptrdiff_t>(neq) * (q + 1));
    orbit.h.push_back(h);
    orbit.t.push_back(T);
    orbit.len.push_back(len);
    // The orbit ends where the satellite meets the Earth, and where the step control
    // cannot go on: the tolerance missed in consecutive intervals, or an interval that
    // no longer moves the time.  The interval's end is tested before it is handed on,
    // so nothing inside the Earth is tabulated.
    std::vector<double> yend(2 * neq);
    POLEVA(2, q, neq, len, h, coef.data(), yend.data());
    failures = integ.lastFailed() ? failures + 1 : 0;
    const double r = norm(yend.data());
    const char* why = nullptr;
    if (!(r >= CONSTS.AE)) why = "THE SATELLITE HAS FALLEN BELOW THE EARTH'S RADIUS";
    else if (failures >= MAXFAIL) why = "THE INTEGRATION FAILS REPEATEDLY (COLLEC)";
    else if (!(T + len > T)) why = "THE INTEGRATION NO LONGER ADVANCES";
    if (why) {
      // The epoch and height where the orbit is last known above the ground: the
      // interval's start when its end lies below.
      const bool below = !(r >= CONSTS.AE);
      double rs = r;
      if (below) rs = norm(y0.data());
      const double epoch = start + (below ? T : T + len) / 86400.0, height = ((below ? rs : r) - CONSTS.AE) / 1000.0;
      if (stop)
        stop(why, epoch, height);
      else
        put(UNITNR.LUERR,
            "(//' *** PGM LOWDYN: ',A/18X,'SATELLITE',I5,'  ARC',I4,'  EPOCH (MJD)',F16.8/"
            "18X,'HEIGHT ABOVE THE EARTH''S RADIUS',F14.3,' KM'/18X,'THE RUN ENDS; TABULATED EPOCHS BEFORE ARE KEPT'//)",
            {std::string(why), sat, arc, epoch, height});
      if (beforeStop) beforeStop();
      EXITRC(2);
    }
    if (hook) hook(orbit, static_cast<int>(orbit.t.size()) - 1);
    std::copy(yend.begin(), yend.end(), y0.begin());
    h = hnew;
    T += len;
    orbit.intervals = i;
    if (T >= arcSec) break;
  }
  if (ishad == 1 && orbit.shadowExit.size() < MAXSHD) orbit.shadowExit.push_back(start + days);
  return orbit;
}

}  // namespace tl
