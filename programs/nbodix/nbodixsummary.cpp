// NBODIX's summary at the end of a run: revolution periods, invariants of the system,
// step sizes, CPU and function calls, conjunction histograms.
#include <algorithm>
#include <cmath>
#include <string>

#include "files.h"
#include "fmt.h"
#include "nbodixrun.h"
#include "unitnr.h"
#include "units.h"

namespace tl {

namespace {

const double kPi = 4.0 * std::atan(1.0);

// The sidereal periods (years) from the mean semi-major axes SEMI on the diagonal and
// the synodic periods of every pair off it, the time between two conjunctions, positive
// whichever body is faster (0 for equal periods or a body without an elliptic mean), on LU.
void periodTable(const NbodixRun& run, int lu) {
  const NbodixOptions& o = run.o;
  const int nb = o.nbody;
  const NbodixState& s = nbodixState();
  std::vector<double> p(nb), syn(static_cast<std::size_t>(nb) * nb);
  for (int i = 0; i < nb; ++i) {
    p[i] = run.semi[i] > 0 ? 2.0 * kPi / std::sqrt(NBODIX_K2 * (1.0 + s.mass[i]) / std::pow(run.semi[i], 3)) / 365.25
                           : 0.0;
    syn[i * nb + i] = p[i];
    for (int j = 0; j < i; ++j)
      syn[i * nb + j] = syn[j * nb + i] = p[i] != p[j] ? std::fabs(p[i] * p[j] / (p[i] - p[j])) : 0.0;
  }
  fmt::Values head;
  for (int i = 0; i < nb; ++i) head.add(o.names[i]);
  nbodixWrite(lu, "(//' SIDEREAL AND SYNODIC REVOLUTION PERIODS'/' ---------------------------------------'/12X,20(2X,A7,1X)/)",
        head);
  fmt::Values dashes{std::string("------------")};
  for (int i = 0; i < nb; ++i) dashes.add(std::string("----------"));
  nbodixWrite(lu, "(A12,20A10)", dashes);
  // Each period in its ten columns with as many of its three decimals as leave a
  // blank before it (a far test body's period runs to 10^8 years).
  for (int i = 0; i < nb; ++i) {
    fmt::Values row{o.names[i]};
    std::string layout = "(A7,1X,'|',1X";
    for (int j = 0; j < nb; ++j) {
      row.add(syn[j * nb + i]);
      layout += "," + fittedField(syn[j * nb + i], 10, 3);
    }
    nbodixWrite(lu, layout + ")", row);
  }
  nbodixWrite(lu, "(A12,20A10)", dashes);
}

}  // namespace

void nbodixSummary(NbodixRun& run) {
  const NbodixOptions& o = run.o;
  const int nb = o.nbody;
  const NbodixState& s = nbodixState();
  if (nbodixHooks().finished) nbodixHooks().finished(run.nstep + 1);
  // A span inside the first interval counts no step: the mean is the step itself.
  const double meanh = run.nstep > 0 ? run.sumh / run.nstep : run.h0;
  // Invariants sampled at the reference epoch only (SAMP_INVAR beyond the run's
  // epochs): the file says so, so that no file of an earlier run passes for this one.
  if (run.counter[nb] != -1 && run.ninv == 0)
    writeLine(run.units[nb], " NO INVARIANTS SAMPLED AFTER THE FIRST (REFERENCE) EPOCH IN THIS RUN: SAMP_INVAR " +
                                 std::to_string(o.samp[nb]) + ", " + std::to_string(static_cast<long long>(run.ntab)) +
                                 " TABULAR EPOCHS");
  for (const int unit : run.units)
    if (unit != 0) closeUnit(unit);
  // The histograms of a run with the test body are written also when it met no
  // conjunction (every bin 0): no histogram file of an earlier run passes for this run's.
  // Every result is complete before the summary, which is written last: a run that
  // dies before its end is told by the summary it lacks.
  if (std::find(o.list, o.list + nb, 11) != o.list + nb)
    CONJUN(0.0, o.iref, o.list, nb, run.neq, run.ytab.data(), run.osc, 1, run.nconj, run.hist1, run.hist2);
  const int lu = UNITNR.LUOUT;
  if (nb > 1) periodTable(run, lu);
  const double cpu = static_cast<double>(std::clock() - run.cpu0) / CLOCKS_PER_SEC;
  nbodixWrite(lu, "(/' TOTAL ENERGY OF SYSTEM:',D15.8,' M(SUN)*A.U.**2/DAY**2'//' TOTAL ANGULAR MOMENTUM COMP 1:',D15.8,"
            "' M(SUN)*A.U.**2/DAY'/24X,'COMP 2:',D15.8,10X,'\"',8X/24X,'COMP 3:',D15.8,10X,'\"',8X/)",
        {s.etot, s.ltot[0], s.ltot[1], s.ltot[2]});
  // The steps with their digits (at least three decimals): a step of 0.005336 days is
  // not shown as 0.005.
  auto stepField = [](double h) { return fittedField(h, 10, nbodixStepDecimals(h, 3)); };
  nbodixWrite(lu, "(/' MINIMUM STEPSIZE:'," + stepField(run.hmin) + ",' DAYS'/' MAXIMUM STEPSIZE:'," +
                      stepField(run.hmax) + ",' DAYS'/' MEAN STEPSIZE   :'," + stepField(meanh) + ",' DAYS'/)",
              {run.hmin, run.hmax, meanh});
  nbodixWrite(lu, "(' CPU          ',F20.3,' MIN'/)", {cpu / 60.0});
  nbodixWrite(lu, "(' FCT CALLS    ',F20.0)", {s.nfct});
  if (nb == 1 && run.osc[0] > 0) {
    const double p = 2.0 * kPi / std::sqrt(NBODIX_K2 * (1.0 + s.mass[0]) / std::pow(run.osc[0], 3));
    nbodixWrite(lu, "(' FCT CALLS/REV',F20.0)", {run.len > 0 ? s.nfct / (run.len / p) : 0.0});
  }
}

}  // namespace tl
