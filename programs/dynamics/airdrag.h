// Air drag on a low satellite with the MSISE-90 total mass density.
#pragma once
#include "msise90.h"

namespace tl {

// Inputs of one drag evaluation, all taken from the force model's current evaluation.
struct DragInput {
  double mjd = 0;          // epoch, MJD (GPS time)
  double ref[3] = {0, 0, 0};  // Earth-fixed position (m)
  double m[3][3] = {};     // inertial to Earth-fixed rotation M = R*N*P
  double theta = 0;        // apparent sidereal angle (rad)
  double sun[4] = {0, 0, 0, 0};  // Sun vector in the inertial frame (m; distance)
  double v[3] = {0, 0, 0};  // inertial velocity (m/s)
};

// Drag options (LOWDYN options) and the estimated scale.
struct DragParameters {
  double amRatio = 0;  // DRAG_AM_RATIO, area-to-mass ratio (m^2/kg)
  double cd = 0;       // DRAG_COEFF_C, drag coefficient
  double solar = 0;    // DRAG_SOLAR, F10.7 (as 81-day mean and daily value)
  double mag = 0;      // DRAG_MAG, daily Ap
  double scale = 1;    // SCLDRG
};

// The drag term with its saved state: the reference ellipsoid and the atmosphere.
class AirDrag {
 public:
  // The ellipsoid "WGS - 84" is read with GETDAT on the first evaluation unless set here.
  void setEllipsoid(double semaj, double semin, const double shift[3], const double rotang[3], double scale);

  // Total mass density (kg/m^3) at the input's position and epoch, and the geodetic
  // latitude, longitude (rad) and height (m) used.  Day of the year (1 = January 1)
  // and UT seconds from the epoch; local solar time ((theta - alpha_Sun + lon)*12/pi
  // + 12) modulo 24 hours, alpha_Sun = atan2(Sun_y, Sun_x).
  double density(const DragInput& in, const DragParameters& p, double ell[3]);

  // Drag acceleration added to F (inertial, m/s^2):
  //   v_rel = M*v - Omega x r_ef (the co-rotating atmosphere removed, Earth-fixed axes)
  //   a_ef  = -CD*SCALE*0.5*AMRATIO*rho*|v_rel|*v_rel;  F += M^T*a_ef
  // Returns the density used (kg/m^3).
  double acceleration(const DragInput& in, const DragParameters& p, double f[3]);

  Msise90& atmosphere() { return msis_; }

 private:
  void loadEllipsoid();
  bool ellipsoidSet_ = false;
  double semaj_ = 0, semin_ = 0, shift_[3] = {0, 0, 0}, rotang_[3] = {0, 0, 0}, scale_ = 1;
  Msise90 msis_;
};

}  // namespace tl
