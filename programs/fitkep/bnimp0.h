// FITKEP orbit improvement without perturbations (BNIMP0).
#pragma once
#include <string>

#include "bngobs.h"

namespace tl {

// BNIMP0: least-squares improvement of the Keplerian elements from the right
// ascensions and declinations of OBS on a two-body orbit with light time.
// Observations whose mark is not blank get residuals but do not enter the fit.
//   IPRINT   1: list the result on LUOUT and write RESIDU and ELEFIL; 0: iterate only
//   SIGCAP   upper bound of the RMS in the convergence test (arcseconds)
//   NITER    largest number of iterations
//   ISYS     frame of the elements (2 ecliptic J2000.0, other values the equator)
//   TREF     origin of TPER and of the epochs handed to the orbit; T0 the same epoch as MJD
//   NSELE    1: the listing adds the non-singular elements H1, K1, H2, K2
//   METHOD   1 after a circular first orbit: the question "FIX e AND per?"
//            (AUTO 1: AUTOV[4] answers; 1 yes, 0 no, other values the last answer)
//   A, E, XI, XNODE, PER, TPER  in/out elements (A = p for E = 1)
//   RMS      out: RMS of the post-fit residuals (arcseconds)
//   IRC      out: 0 success; 2 failure: p < 0 (the elements of the iteration before),
//            an orbit that diverges to values that are not numbers (the elements of
//            the call), or no convergence and no wish to go on; 3 refused before
//            any iteration: fewer unmarked angles (two per observation) than free
//            parameters (message with IPRINT 1; no file written)
//   AUTO 1 without convergence: a warning with the RMS and the last corrections, and
//   the result is written.
void BNIMP0(int IPRINT, const std::string& TITLE, double& SIGCAP, int& NITER, int ISYS, FitkepObservations& OBS,
            double TREF, double T0, double GM, double C, int NSELE, int METHOD, int AUTO, const int AUTOV[5],
            double& A, double& E, double& XI, double& XNODE, double& PER, double& TPER, double& RMS, int& IRC);

// Saved state of BNIMP0: the last answer to "FIX e AND per?".
struct Bnimp0State {
  char fixAnswer = ' ';
  void reset() { *this = Bnimp0State(); }
};
Bnimp0State& bnimp0State();

}  // namespace tl
