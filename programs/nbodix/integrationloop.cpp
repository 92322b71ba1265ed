// NBODIX's initial state, interval loop and tabular epochs.
#include <algorithm>
#include <cmath>
#include <memory>

#include "collocation.h"
#include "error1.h"
#include "exitrc.h"
#include "files.h"
#include "fmt.h"
#include "nbodixrun.h"
#include "passagewatch.h"
#include "poleva.h"
#include "sysfiles.h"
#include "unitnr.h"
#include "units.h"

namespace tl {

namespace {

// The integrator of the run: the right-hand side of the equations chosen, the
// multistep and collocation integrators with what they keep from interval to
// interval, and the first-call flag.
struct Integrator {
  DeqRhs fct;
  Multistep multi;
  CollocationIntegrator colloc{1.2};
  Error1 error1;
  double hold = 0.0, errcon = 0.0;
  int incr = 2, init = 1;
  std::vector<double> derr;
};

// One interval from the run's epoch T with the step H0 by the method and step mode of
// the options; returns the step used, with the span [IA, IB) of its tabular epochs.
double intervalStep(NbodixRun& run, Integrator& in, double& ia, double& ib) {
  const NbodixOptions& o = run.o;
  int ier = 0;
  double hused = run.h0;
  ia = ib = run.t;
  if (o.method == 1) {
    // The Taylor coefficients are made only for steps with a tabular epoch.
    in.multi.MULTI0(in.fct, 2, run.q, in.init, o.iter, run.neq, run.h0, run.t, run.y0.data(), nullptr, ier);
    hused = run.h0;
    ia = run.t - run.h0;
    ib = run.t;
  } else if (o.stepmode == 1) {
    in.colloc.COLLON(in.fct, 2, run.q, in.incr, o.iter, run.neq, run.h0, 0.0, run.t, run.y0.data(), in.hold,
                     run.coef.data(), in.errcon, ier);
    hused = run.h0;
  } else {
    double hnew = 0.0;
    in.colloc.COLLEC(in.fct, in.error1.procedure(), 2, run.q, in.incr, in.init, o.iter, run.neq, run.h0, run.t,
                     run.y0.data(), o.tol, run.coef.data(), hnew, in.derr.data(), ier);
    hused = hnew;
  }
  if (o.method == 2) {
    ia = run.t;
    ib = run.t + hused;
  }
  in.init = 0;
  return hused;
}

// The state must stay finite: a step far too large for the orbits makes it overflow,
// and the run would go on with values that mean nothing.
void requireFiniteState(const NbodixRun& run, double hused) {
  for (double v : run.y0)
    if (!std::isfinite(v)) {
      nbodixWrite(UNITNR.LUERR,
            "(/' *** SR NBODIX: STATE OF THE INTEGRATION NOT FINITE AT MJD',F16.6,' (',F16.6,' YEARS)'/"
            "16X,'STEP',D12.4,' DAYS: REDUCE INITIAL_STEP (OR MAXVEL WITH AUTOMATIC STEPS)'/)",
            {nbodixEpoch(run.o.iback, run.tstart, run.t), nbodixYears(run.o.iback, run.tstart, run.t), hused});
      EXITRC(2);
    }
}

// The invariants at a tabular epoch of the invariants sampling (YEARS since the start).
void invariantsRecord(NbodixRun& run, double years) {
  const NbodixOptions& o = run.o;
  const int nb = o.nbody;
  if (run.counter[nb] != -1 && run.counter[nb] % o.samp[nb] == 0) {
    double ang[3], de = 0, di = 0;
    INVARI(o.ieqn, nb, o.nvar, run.ytab.data(), ang, de, di);
    // The first sampling epoch is the reference (no record); every later one is
    // recorded, also when its energy change is exactly 0 (Newtonian planets keep it to
    // the last bit at many epochs).
    if (run.invReference) run.invReference = false;
    else {
      nbodixWrite(run.units[nb], "(F18.8,4D14.6,2D20.12)", {years, ang[0], ang[1], ang[2], de, di, run.h0});
      run.ninv += 1;
    }
    run.counter[nb] = 0;
  }
  if (run.counter[nb] != -1) run.counter[nb] += 1;
}

}  // namespace

void nbodixInitialState(NbodixRun& run) {
  const NbodixOptions& o = run.o;
  nbodixState().nfct = 0;
  run.cpu0 = std::clock();
  INISYS(run.o, run.units, run.counter, run.y0);
  const int nb = o.nbody;
  run.neq = 3 * (nb + o.nvar);
  run.q = o.q;
  // Room for the degree the integrators may correct Q to (2 to 17), and for the
  // degree as read, which the first renormalisation still uses.
  run.coef.assign(static_cast<std::size_t>(run.neq) * std::max(std::clamp(run.q, 2, 17) + 16, run.q + 1), 0.0);
  run.ytab.assign(2 * static_cast<std::size_t>(run.neq), 0.0);
  if (nbodixHooks().start) nbodixHooks().start(run.y0.data(), run.neq);
  RENORM(o.method, run.neq, run.q, run.coef.data(), run.y0.data());
  run.t = run.tstart = run.ttab = o.time[0];
  run.len = std::fabs(o.time[1] - o.time[0]);
  run.h0 = o.h0;
  run.osc.assign(6 * static_cast<std::size_t>(nb), 0.0);
  run.semi.assign(nb, 0.0);
}

// The energy of the system at the tabular epoch TE (internal MJD; YEARS since the start) against
// the first epoch's: a change beyond NBODIX_ENERGY_WARNING (the figure of the help) is
// told once, with its epoch.
namespace {
void watchEnergy(NbodixRun& run, double te, double years) {
  if (run.energyTold) return;
  const NbodixOptions& o = run.o;
  const double e = systemInvariants(o.ieqn, o.nbody, o.nvar, run.ytab.data()).e;
  if (run.energyFirst) {
    run.energyFirst = false;
    run.energy0 = e;
    return;
  }
  const double change = run.energy0 != 0.0 ? std::fabs((e - run.energy0) / run.energy0) : 0.0;
  if (change <= NBODIX_ENERGY_WARNING) return;
  run.energyTold = true;
  nbodixWrite(UNITNR.LUERR,
              "(/' ### SR NBODIX: THE ENERGY OF THE SYSTEM HAS CHANGED BY',D11.3,' OF ITS VALUE AT THE START,'/"
              "16X,'MORE THAN',D11.3,', AT MJD',F16.6,' (',F14.6,' YEARS)'/"
              "16X,'THE STEP OR THE ORDER DOES NOT KEEP THE ORBITS: USE A SHORTER INITIAL_STEP OR A HIGHER',"
              "' INTEGRATION_ORDER'/16X,'THE RUN GOES ON'/)",
              {change, NBODIX_ENERGY_WARNING, nbodixEpoch(o.iback, run.tstart, te), years});
}
}  // namespace

void nbodixTabularEpochs(NbodixRun& run, double ib) {
  const NbodixOptions& o = run.o;
  const int nb = o.nbody;
  for (;;) {
    const double years = nbodixYears(o.iback, run.tstart, run.ttab);
    POLEVA(2, run.q, run.neq, run.ttab - run.t, run.h0, run.coef.data(), run.ytab.data());
    if (nbodixHooks().tabular) nbodixHooks().tabular(run.ttab, run.ytab.data(), run.neq);
    for (int i = 1; i <= nb; ++i)
      ELEOUT(o, run.ttab, run.tstart, years, run.ytab.data(), i, run.counter, run.units, run.osc, run.semi);
    CONJUN(years, o.iref, o.list, nb, run.neq, run.ytab.data(), run.osc, 0, run.nconj, run.hist1, run.hist2);
    watchEnergy(run, run.ttab, years);
    invariantsRecord(run, years);
    run.ntab += 1.0;
    run.ttab = run.tstart + run.ntab * o.dtab;
    if (run.ttab > ib) break;
  }
}

void nbodixIntegrate(NbodixRun& run) {
  const NbodixOptions& o = run.o;
  Integrator in;
  in.fct = o.ieqn == 2 ? DeqRhs(DEQREL) : DeqRhs(DEQNEW);
  in.error1.NV = o.nvar;
  in.derr.assign(2 * static_cast<std::size_t>(run.neq), 0.0);
  // The test body (the last listed body) at the end of every interval, against the
  // Sun and every planet integrated.
  const bool testBody = o.list[o.nbody - 1] == 11;
  std::unique_ptr<PassageWatch> watch;
  if (testBody) {
    watch = std::make_unique<PassageWatch>(o, nbodixState().mass, run.neq, run.tstart);
    watch->check(run.t, run.y0.data(), 0.0, run.h0);
  }
  for (double loop = 0; loop < NBODIX_MAXSTEPS; loop += 1.0) {
    if (static_cast<long>(run.nint) % 1000 == 0)  // every 1000 intervals
      FileUnits::instance().writeLine(
          6, fmt::write("('  % CPU=',F12.7)", {run.len > 0 ? (run.t - run.tstart) * 100.0 / run.len : 0.0}));
    // Automatic steps never grow beyond the largest step of the options, nor beyond
    // the one that follows the test body where it is now, the first step included.
    if (o.stepmode == 2) {
      const double cap = watch ? std::min(o.hmax, watch->largestStep()) : o.hmax;
      in.colloc.setMaxStep(cap);
      run.h0 = std::min(run.h0, cap);
    }
    double ia = 0, ib = 0;
    const double hused = intervalStep(run, in, ia, ib);
    // Automatic steps end at the smallest step: shorter steps resolve a passage
    // closer to a body than a planet's radius (the shortest period of an orbit
    // grazing a planet is 84 minutes, the Earth's, some fifty such steps), where
    // the bodies as points no longer describe the system.
    if (o.stepmode == 2 && !(hused >= NBODIX_MIN_AUTO_STEP))
      nbodixEndRun(o, "AUTOMATIC STEP" + fmt::write("(D11.3)", {hused}) + " DAYS, BELOW THE SMALLEST STEP" +
                          fmt::write("(F7.3)", {NBODIX_MIN_AUTO_STEP}) + " DAYS",
                   run.t, run.tstart, "", run.y0.data());
    if (hused < run.hmin) run.hmin = hused;
    if (hused > run.hmax) run.hmax = hused;
    // Tabular epochs in [ia, ib): every one of them, however many the interval holds
    // (a table interval far below the step writes thousands per interval).  The k-th
    // epoch is TSTART + k DTAB, so no epoch is lost or repeated by sums of DTAB, and
    // the count K ends the repetition (DTAB > 0).
    if (ia <= run.ttab && run.ttab < ib) {
      if (o.method == 1) in.multi.coefficients(run.y0.data(), run.coef.data());
      nbodixTabularEpochs(run, ib);
    }
    if (o.method == 2) {
      POLEVA(2, run.q, run.neq, hused, run.h0, run.coef.data(), run.y0.data());
      run.h0 = hused;
      run.t += hused;
    }
    RENORM(o.method, run.neq, run.q, run.coef.data(), run.y0.data());
    if (nbodixHooks().interval) nbodixHooks().interval(run.t, run.y0.data(), run.neq);
    requireFiniteState(run, hused);
    if (watch) watch->check(run.t, run.y0.data(), hused, run.h0);
    if (run.t > o.time[1]) return;
    run.nstep += 1;
    run.sumh += hused;
    run.nint += 1.0;
  }
  // Automatic steps so small that the loop's bound is reached before the end.
  nbodixWrite(UNITNR.LUERR, "(/' *** SR NBODIX: END OF THE SPAN NOT REACHED AFTER',D12.4,' INTERVALS, AT MJD',F16.6/)",
        {NBODIX_MAXSTEPS, nbodixEpoch(o.iback, run.tstart, run.t)});
  EXITRC(2);
}

}  // namespace tl
