// FITKEP orbit improvement with perturbations (BNIMPP) and its force model (DEQFIT).
#pragma once
#include <string>

#include "bngobs.h"
#include "collocation.h"
#include "error1.h"

namespace tl {

// BNIMPP: least-squares improvement of the position R0 and velocity V0 at TREF
// (equator of the observations) with the equations of motion and their
// variational equations integrated by collocation from TREF forward and backward
// to the observations (light time iterated on the integrated orbit).  Arguments
// as BNIMP0's (bnimp0.h), except: R0, V0 in/out; ADUM not read; E, XI, XNODE, PER,
// TPER out: elements of the final state (TPER counted from TREF).  Observations
// are visited in time order whatever their order in the table.  IRC 0; 2 when the user declines an unconverged orbit,
// or the iteration diverged to values that are not numbers (R0, V0 of the call
// returned); 3 refused before any iteration: fewer than six unmarked angles (two
// per observation; message with IPRINT 1, no file written).  AUTO 1 without
// convergence: a warning with the RMS and the last corrections.  100000 integration intervals that do not reach an observation end
// the run (return code 2).
void BNIMPP(int IPRINT, const std::string& TITLE, double& SIGCAP, int& NITER, int ISYS, FitkepObservations& OBS,
            double TREF, double T0, double GM, double C, int NSELE, int AUTO, double R0[3], double V0[3],
            double ADUM, double& E, double& XI, double& XNODE, double& PER, double& TPER, double& RMS, int& IRC);

// DEQFIT: right-hand side of the 21 second-order equations (position and six
// variational vectors): the central body and, for a minor planet (GM <= 1e10; AU,
// days, T = MJD), the planets of the option list (positions from PLAELE, the
// Earth and the Moon from SUNPOS and MOONPOS, the Earth's oblateness within
// 0.01 AU); for a satellite (metres, seconds since TREF's observation) the
// oblateness, Moon and Sun as switched.  Y (21, 0:1), F (21).
void DEQFIT(double T, const double* Y, double* F);

// Saved state of BNIMPP and DEQFIT: the module variables TREF, T0, GM, the force
// model's first-call constants and matrices, and the integrator.
struct BnimppState {
  double TREF = 0.0, T0 = 0.0, GM = 0.0;
  bool first = true;
  double K = 0.0;             // oblateness constant
  double P[3][3] = {}, N[3][3] = {};
  CollocationIntegrator integrator{1.2};
  Error1 error;
  void reset() { *this = BnimppState(); }
};
BnimppState& bnimppState();

}  // namespace tl
