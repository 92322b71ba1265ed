// ARCSAV: the partials of the six orbit parameters with respect to the dynamical
// parameters at an epoch, from the quadrature polynomial of the variational
// equations of its interval, with the changes accumulated during Earth-shadow passes
// taken out for the radiation-type parameters (D/Y/X empirical accelerations and
// the direct-radiation-pressure scale, which act in sunlight only).
#pragma once
#include <vector>

#include "setlcq.h"

namespace tl {

class Arcsav {
 public:
  // ARCSAV(NDYN, IARC, T, TA, TB, NQ, HH, TORG, CQ, NSHAD, SHAD, PARDSC, DEDP):
  //   T epoch (MJD); TA, TB start and end of the quadrature interval (MJD); NQ degree
  //   of its polynomial; HH its normalising length and TORG the origin of its time
  //   argument (days, MJD; VARQUA's HH and TMID); CQ (6 NDYN, 0:NQ) the coefficients;
  //   SHAD(2, NSHAD) shadow entry and exit epochs (MJD) of the arc; PARDSC the arc's
  //   parameters (dynamical parameters from number 7 on); START (6 NDYN) the values at
  //   TA the polynomial started from, or null.
  //   out DEDP (6, NDYN) column-major.
  // Every pass of the interval is taken, however many (a long interval of a low orbit
  // holds several).  A pass under way at TA holds the values START gives exactly (the
  // polynomial gives them to its rounding), so that an arc that begins in the Earth's
  // shadow has partials of exactly 0 until its first exit: no observation in that
  // pass depends on a radiation-type parameter.  The passes are prepared again
  // whenever the interval, its polynomial, the pass table or the arc changes.
  void operator()(int ndyn, int iarc, double t, double ta, double tb, int nq, double hh, double torg,
                  const double* cq, int nshad, const double* shad, const std::vector<ParDesc>& pardsc, double* dedp,
                  const double* start = nullptr);

  void reset() { *this = Arcsav(); }

 private:
  bool prepared_ = false;
  double start_ = 0, end_ = 0, hh_ = 0, torg_ = 0;
  int arc_ = -1, nq_ = -1;
  std::vector<double> cq_, shad_;               // the polynomial and passes prepared from
  std::vector<double> entry_, exit_;            // clipped passes of the interval
  std::vector<std::vector<double>> atEntry_, atExit_;  // polynomial values at them
};

// The run's ARCSAV.
Arcsav& arcsav();

}  // namespace tl
