// LOWDYN's force model: DEQLDY, the right-hand side of the equations of motion of an
// Earth satellite (interface DEQRHS of the collocation integrator), with the saved
// state of its terms.
//
// The acceleration in the inertial frame of the arc (B1950.0 or J2000.0, REFSYS) is
// the sum of the terms the options switch on, evaluated in this order: central
// attraction, relativistic term, Moon, Sun, Earth gravity field with tides,
// accelerometer data, radiation pressure with the D/Y/X empirical accelerations
// (sunlight only), R/S/W empirical accelerations, Earth albedo, air drag; with 21
// equations also the second derivatives of the six partial-derivative vectors of the
// initial state.
//
// Units: metres, seconds, radians; epochs MJD in GPS time, the integrator's time in
// seconds since the arc start.
#pragma once
#include "airdrag.h"
#include "collocation.h"
#include "frcopt.h"
#include "gravity.h"
#include "radpress.h"
#include "readacc.h"

namespace tl {

// Values the main program keeps for the current arc and satellite.
struct ForceArc {
  double start = 0;  // arc start epoch (MJD, GPS time)
  double end = 0;    // arc end epoch; the MOSUPN tables reach end + 0.3 days
  int shadow = 0;    // 0 sunlight, 1 Earth shadow (kept by the main program)
  int svn = 0;       // current satellite number
};

// Adjustable force-model values (started by the main program and the parameter
// set-up, improved by the normal-equation solution).
struct ForceValues {
  double empacc[3][3] = {};  // EMPACC(component, kind): kind 1 constant, 2 cosine, 3 sine (m/s^2)
  int decomposition = 1;     // 1 R/S/W, 2 D/Y/X (the RSW_DYX code of the arc's set-up)
  double scldrg = 1.0;       // air-drag scale
  double scldrp = 1.0;       // direct-radiation-pressure scale
  double sclalb = 0.3;       // albedo scale
  double accscl[3] = {1.0, 1.0, 1.0};  // accelerometer scale factors
  double accoff[3] = {0.0, 0.0, 0.0};  // accelerometer offsets (m/s^2)
  int albedoSectors = ForceOptions::ALBEDO_SECTORS;
  int albedoRings = ForceOptions::ALBEDO_RINGS;

  // The values every arc starts from (the decomposition code is kept): no empirical
  // accelerations, unit scales, no accelerometer offsets, the albedo scale 0.3.
  void resetArc() {
    const int code = decomposition;
    const int sectors = albedoSectors, rings = albedoRings;
    *this = ForceValues();
    decomposition = code;
    albedoSectors = sectors;
    albedoRings = rings;
  }
};

class ForceModel {
 public:
  explicit ForceModel(ForceOptions& options) : options_(options) {}

  // DEQLDY(T, Y, F): T seconds since the arc start; Y(2*NEQ) positions (Y(1..3) the
  // satellite, Y(4..NEQ) the six partial vectors when NEQ = 21), then velocities (the
  // satellite's at Y(NEQ+1..NEQ+3)); F(NEQ) out: acceleration (m/s^2) and the second
  // derivatives of the partial vectors.  NEQ is the options' neq (3 or 21).
  // Side effects: the first evaluation with UPPER_N != 0 loads the gravity field
  // (GETPOT, unless a field was set beforehand) and replaces GM and AE of CONSTS by the
  // field's values; the first sunlit evaluation turns RPR0 off when ROCKIV is also on.
  // Drag (AIRDRAG = 1, or accelerometer data missing under NGR_ACC = 1) without the
  // gravity field writes " *** SR DEQLDY: EARTH POTENTIAL HAS TO BE ON FOR DRAG!"
  // between two blank lines before and after on LUERR and ends the run (EXITRC 2).
  void DEQLDY(double t, const double* y, double* f);

  // Loads the gravity field as the first evaluation with UPPER_N != 0 does (GETPOT at
  // the epoch EPOCH, MJD, unless a field was set beforehand; GM and AE of CONSTS
  // replaced by the field's values; orders above UPPER_M zeroed), without evaluating
  // any force: for a caller that needs the field's GM before it has a state.  Nothing
  // when UPPER_N is 0 or the field is already in place.
  void loadFieldAt(double epoch);

  // Orientation of the epoch MJD (GPS time) as the evaluation uses it: pole values,
  // UT1-UTC, GPS-UTC, precession, nutation, Sun and Moon into the members below
  // (from MOSUPN's arc tables with EOP_PA 1, else computed directly).
  void orient(double epoch);
  // Earth rotation after orient(): theta, erot, m = R*N*P and ref = m*R.
  void rotate(const double r[3]);

  // The integrator's callable.
  DeqRhs rhs() {
    return [this](double t, const double* y, double* f) { DEQLDY(t, y, f); };
  }

  ForceOptions& options() { return options_; }
  ForceArc arc;
  ForceValues values;

  // Term routines with their saved state.
  GravityField field;               // set before the first evaluation to skip GETPOT
  AccelerometerData accelerometer;  // READACC
  Rockmd rockmd;
  Albacc albacc;
  AirDrag drag;

  // State of the last evaluation (read by the variational right-hand side and the
  // main program).
  double mjd = 0;
  double xp = 0, yp = 0, ut1utc = 0, gpsutc = 0;  // pole (rad), UT1-UTC and GPS-UTC (days)
  double prec[3][3] = {}, nut[3][3] = {}, erot[3][3] = {}, m[3][3] = {};  // P, N, R, M = R*N*P
  double theta = 0;                   // apparent sidereal angle (rad)
  double state[6] = {};               // position, velocity
  double ref[3] = {};                 // Earth-fixed position
  double sun[4] = {}, moon[4] = {};   // geocentric, inertial; distance in [3]
  double grad[3][3] = {};             // gravity gradient G (inertial, s^-2)
  int accStatus = 1;                  // READACC status of the evaluation (0 data found)
  double flux = 1.0;                  // flux factor of the D/Y/X accelerations

  // Whether the first sunlit evaluation has fixed the radiation constants.
  bool sunlitStarted() const { return sunlitStarted_; }

 private:
  void loadField();
  ForceOptions& options_;
  bool fieldReady_ = false;
  bool sunlitStarted_ = false;
};

}  // namespace tl
