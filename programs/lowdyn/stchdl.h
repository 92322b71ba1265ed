// Stochastic velocity pulses: STCHDL maps a pulse of 1 m/s in the radial (R),
// along-track (S) or out-of-plane (W) direction at its epoch onto the six orbit
// parameters of the arc, and gives the resulting partials of position and velocity
// at a later epoch.
#pragma once
#include <array>
#include <functional>
#include <vector>

#include "arcorbit.h"
#include "setlcq.h"

namespace tl {

// Geocentric Sun (m, distance in [3]) at an epoch (MJD); by default MOSUPN's tables.
using SunSource = std::function<void(double mjd, double sun[4])>;

// What STCHDL reads of the main program at a preparation.
struct PulseContext {
  const ArcOrbit* orbit = nullptr;                 // the arc's integrated orbit (NEQ 21)
  const std::vector<ParDesc>* pardsc = nullptr;    // the arc's parameters
  int iter = 1;                                    // iteration number
  int iarc = 1;                                    // arc index
  SunSource sun;                                   // empty: MOSUPN(T, 2, ...)
};

class Stchdl {
 public:
  // STCHDL(I, T, DRDE, DVDE, PULEPO, DRDP, DVDP, D, EPOCH, PULARG):
  //   I     global number of the pulse parameter (class 3, type 101-103)
  //   T     epoch (MJD) of the wanted partials
  //   DRDE, DVDE  partials of position and velocity at T with respect to the six orbit
  //         parameters (DRDE[c][e])
  //   PULEPO pulse epochs by pulse number (descriptor field 5, 1-based)
  //   out DRDP, DVDP partials of position and velocity at T with respect to the pulse
  //         (0 before the pulse epoch); D the changes of the six orbit parameters of a
  //         pulse of 1 m/s; EPOCH the pulse epoch; PULARG (degrees, by pulse number)
  //         filled at a preparation: the argument of latitude less the Sun's longitude
  //         in the orbital plane, in [0, 360).
  // A preparation runs when the iteration or the arc (its index and satellite)
  // differs from the last one; an orbit integrated without variational equations
  // (NEQ 3) writes " *** SR STCHDL: COMPUTE VAR EQNS PRECISELY!!" and ends the run.
  void operator()(const PulseContext& ctx, int i, double t, const double drde[3][6], const double dvde[3][6],
                  const double* pulepo, double drdp[3], double dvdp[3], double d[6], double& epoch, double* pularg);

  // D and epoch only (the normal-equation step's pulse rows).
  void mapping(const PulseContext& ctx, int i, const double* pulepo, double* pularg, double d[6], double& epoch);

  int pulses() const { return npulse_; }
  void reset() { *this = Stchdl(); }

 private:
  void prepare(const PulseContext& ctx, const double* pulepo, double* pularg);
  int iter_ = -1, iarc_ = -1, svn_ = -1;
  int npulse_ = 0;
  std::vector<int> direction_;              // by pulse number
  std::vector<std::array<double, 6>> d_;    // by pulse number
};

// The satellite of an arc: field 3 of its class-3 descriptors (0 when it has none).
// Arcs are counted per satellite, so an arc is its index together with its satellite.
int arcSatellite(const std::vector<ParDesc>& pd);

// The run's STCHDL.
Stchdl& stchdl();

}  // namespace tl
