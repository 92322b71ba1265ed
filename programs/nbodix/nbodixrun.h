// The stages of an NBODIX run and the record they share: the options, the initial
// state and the integration's tables, the tabular output's counters and the step
// statistics of the summary.
#pragma once
#include <ctime>
#include <vector>

#include "nbodix.h"

namespace tl {

struct NbodixRun {
  NbodixOptions o;
  // Initial state (INISYS): the result units and sampling counters of the bodies (the
  // invariants at NBODY, the variational equations at NBODY + 1), the state Y0.
  std::vector<int> units, counter;
  std::vector<double> y0;
  int neq = 0, q = 0;
  std::vector<double> coef, ytab;  // interval polynomial; state at a tabular epoch
  double tstart = 0, t = 0, len = 0, h0 = 0;  // MJD, MJD, days, days
  // Tabular output: the next epoch TTAB, the epochs written NTAB, the invariants
  // records written NINV (the first sampled epoch is their reference), the
  // osculating and mean semi-major axes, the conjunctions and their histograms.
  double ttab = 0, ntab = 0;
  long ninv = 0;
  bool invReference = true;
  std::vector<double> osc, semi;
  int nconj = 0, hist1[360] = {}, hist2[360] = {};
  // Step statistics.
  double hmin = 1000.0, hmax = 0.0, sumh = 0.0, nint = 0.0;
  long nstep = 0;
  std::clock_t cpu0 = 0;
};

// Options and result files: the options read and checked, the keywords and names of
// the results this run writes demanded, the run's files checked, the results claimed.
void nbodixOptionsAndFiles(NbodixRun& run);

// The initial state (INISYS) with the tables the integration needs, renormalised for
// the first interval.
void nbodixInitialState(NbodixRun& run);

// The interval loop to the end of the span: each interval by the method and step
// mode of the options, its tabular epochs, the test body's passage watch; a state
// that is not finite, a step below the smallest automatic step or a span not ended
// within NBODIX_MAXSTEPS intervals end the run (return code 2).
void nbodixIntegrate(NbodixRun& run);

// The outputs at every tabular epoch from the next one (TTAB) to IB of the interval
// that starts at the run's epoch T with the step H0: elements (ELEOUT), conjunctions
// (CONJUN) and invariants (INVARI), from the interval polynomial.
void nbodixTabularEpochs(NbodixRun& run, double ib);

// The summary: the invariants file's note when it holds no record, the result files
// closed, the revolution periods, the invariants of the system, the step sizes, CPU
// and function calls, and the conjunction histograms of a run with the test body.
void nbodixSummary(NbodixRun& run);

}  // namespace tl
