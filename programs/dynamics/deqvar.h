// DEQVAR: the integrand of the variational equations of LOWDYN's dynamical
// parameters.  The six orbit parameters p of the arc drift under the perturbation
// da/dq of a dynamical parameter q at the rate dp/dt = Phi^-1(., 4..6) da/dq, Phi the
// 6 x 6 partials of position and velocity with respect to p, read with the state from
// the stored interval polynomials of the arc.  VARQUA integrates the rate.
//
// Units: metres, seconds; the rate is per day (per unit of the parameter).
#pragma once
#include <vector>

#include "arcorbit.h"
#include "deqldy.h"
#include "varqua.h"

namespace tl {

// One dynamical parameter as the variational equations need it: fields 4 (type), 5
// (degree of a coefficient) and 7 (order of types 16, 17; decomposition 1 R/S/W or
// 2 D/Y/X of types 7-15) of its descriptor.
struct DynParameter {
  int type = 0;
  int degree = 0;
  int field7 = 0;
};

class Deqvar {
 public:
  // FORCES the arc's force model (options, adjustable values, term state); ORBIT the
  // stored arc (NEQ 21); PARAMS the dynamical parameters in the order of the arc.
  Deqvar(ForceModel& forces, const ArcOrbit& orbit, std::vector<DynParameter> params)
      : fm_(forces), orbit_(orbit), params_(std::move(params)) {}

  // DEQVAR(T, G): T epoch (MJD, GPS time) inside the arc; G(6*NDYN) out: G[6k + j] the
  // rate (per day) of orbit parameter j caused by a unit change of parameter k.
  // Types: 7-15 empirical accelerations; 16, 17 C and S of (degree, order); 19 direct
  // radiation pressure scale; 20 air-drag scale (along the velocity relative to the
  // atmosphere, as the force); 21-23 accelerometer offsets, 24-26 scales (0 when no
  // data at T); 27 albedo scale.  Other types give 0.  The radiation-type partials
  // (D/Y/X accelerations, radiation scale) are the sunlit ones in the Earth's shadow
  // too, so the integrand has no jump at the shadow boundaries; the force acts in
  // sunlight only, and ARCSAV takes the change accumulated in the shadow out.
  void operator()(double t, double* g);

  // The acceleration partials da/dq (inertial, m/s^2 per unit; 3 per parameter) at the
  // epoch T for the state X (position, velocity); used by operator() and by tests.
  void accelerationPartials(double t, const double x[6], std::vector<double>& dadq);

  QuadIntegrand integrand() {
    return [this](double t, double* g) { (*this)(t, g); };
  }
  int ndyn() const { return static_cast<int>(params_.size()); }
  int interval() const { return interval_; }

 private:
  ForceModel& fm_;
  const ArcOrbit& orbit_;
  std::vector<DynParameter> params_;
  int interval_ = -1;  // interval used last (0-based), -1 before the first call
  // Gravity-field partials: the field's GM and radius, a field of one unit coefficient.
  bool potFirst_ = true;
  double gmp_ = 0, aep_ = 0;
  GravityField unit_;
  std::vector<double> y_;
};

}  // namespace tl
