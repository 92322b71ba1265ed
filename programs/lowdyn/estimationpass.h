// The estimation pass of LOWDYN: one iteration of an arc confronted with its
// observations (variational equations of the dynamical parameters, every observation
// to SETNOR), and the pulse and sensor corrections of the computed positions.
#pragma once
#include <functional>
#include <vector>

#include "arcorbit.h"
#include "deqldy.h"
#include "deqvar.h"
#include "observation.h"
#include "rdldyx.h"
#include "setlcq.h"
#include "setnor.h"
#include "stchdl.h"

namespace tl {

// What a pass is for: an iteration before the arc's last one, the arc's last iteration
// (residual files and rejection lines written, gravity coefficients free), or an
// approach of the angle mode's a-priori orbit (the elements alone adjusted, nothing
// written, the stack untouched).
enum class PassKind { Iteration, LastIteration, Approach };

// The arc a pass works on: the satellite's observations SO, the arc ARC of them
// (number IARC), its dynamical parameters DYN, the Sun of the pulse partials, the last
// digit of the observed values RESOLUTION (m; 0 unknown) and whether it is the last
// arc of the run (LASTARC: the stack of gravity coefficients is solved at its end).
struct EstimationArc {
  const SatObservations* so = nullptr;
  const LcqArc* arc = nullptr;
  int iarc = 1;
  std::vector<DynParameter> dyn;
  SunSource sun;
  double resolution = 0;
  bool lastArc = false;
};

// Inertial offset OFF (m) of the sensor of the observations SO at the epoch T (MJD)
// for the state Y (NEQ 21: position, then velocity at 21): SENOFF with the offset of
// the satellite-information file; zero when no sensor is named.
void sensorOffset(const SatObservations& so, double t, const double* y, double off[3]);

// Sum DR (m) of the position effects of the estimated pulses PULVAL (m/s; epochs
// PULEPO, MJD) at the epoch T (MJD), from the element partials of the state Y (NEQ 21)
// at T.
void pulseEffect(const PulseContext& ctx, const std::vector<ParDesc>& pardsc, const double* pulepo,
                 const double* pulval, double* pularg, double t, const double* y, double dr[3]);

// Estimation pass of iteration ITER of the arc EA: variational equations of the
// dynamical parameters by quadrature, every observation of the arc to SETNOR with the
// a-priori elements ELE (time of perigee from the arc start) and the pulses PULVAL,
// PULARG (improved in place).  IPOTCO is the stacking control of the run: 1 turns
// into 2 (with the console line "IPOTCO SET TO 2") at the last observation of the
// run's last arc.  An arc whose last observation lies in no integration interval ends
// the run (" *** PGM LOWDYN: NO SOLUTION FOR ARC").  JUDGE (may be empty) sees the
// solution before SETNOR lists it (SetnorArc::judge).  Returns SETNOR's solution.
SetnorSolution estimationPass(const LowdynOptions& o, ForceModel& fm, const EstimationArc& ea, PassKind kind, int iter,
                              const ArcOrbit& orbit, const double ele[6], std::vector<double>& pulval,
                              std::vector<double>& pularg, int& ipotco,
                              const std::function<void(const SetnorSolution&)>& judge = {});

}  // namespace tl
