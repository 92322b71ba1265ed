// Option values of a LOWDYN run that the satellite force model, its variational
// right-hand side and the orbit integration read (FRCOPT and the real force-model
// options).  The LOWDYN option reader RDLDYX fills one such record; the force model
// only reads it (the single exception: DEQLDY turns RPR0 off when RPR0 and ROCKIV
// are both on, at its first sunlit evaluation).
//
// Switches are 0 = off, 1 = on.  Units: metres, seconds, radians, kilograms.
#pragma once
#include <array>

namespace tl {

// FRCOPT: force-model switches and gravity-field settings, plus the real options
// and integration settings the force model and the integrator use.
struct ForceOptions {
  // --- FRCOPT, 20 integers, in field order (field number in brackets) ---
  int genrel = 0;     // [1]  GENREL: relativistic term
  int moongrav = 0;   // [2]  MOONGRAV: lunar attraction
  int sungrav = 0;    // [3]  SUNGRAV: solar attraction
  int upperN = 0;     // [4]  UPPER_N: maximum degree of the gravity field (0 = no field, no tides)
  int upperM = 0;     // [5]  UPPER_M: maximum order of the gravity field
  int tides = 0;      // [6]  TIDES: tides (only with the gravity field on)
  int albedo = 0;     // [7]  ALBEDO: Earth albedo
  int rpr0 = 0;       // [8]  RPR0: direct solar radiation pressure
  int airdrag = 0;    // [9]  AIRDRAG: air drag (MSISE-90)
  int field10 = 0;    // [10] always 0
  int rockiv = 0;     // [11] ROCKIV: block-dependent radiation-pressure model of navigation satellites
  int ngrAcc = 0;     // [12] NGR_ACC: non-gravitational accelerations from accelerometer data
  int potEst = 0;     // [13] POT_EST: estimate gravity-field coefficients
  int potLim = 0;     // [14] POT_LIM: limit the estimated coefficients by degree and order
  int potLimN = 0;    // [15] POT_LIM_N: degree limit of the estimated coefficients
  int potLimM = 0;    // [16] POT_LIM_M: order limit of the estimated coefficients
  int potInd = 0;     // [17] POT_IND: number of (degree, order) pairs in potIndNm (0 = none)
  int field18 = 0;    // [18] always 0
  int field19 = 0;    // [19] always 0
  int field20 = 0;    // [20] always 0

  // POT_IND_NM: the individually estimated coefficients, potInd (degree, order)
  // pairs in the order listed; the rest of the table is 0.
  static constexpr int MAXPOTIND = 120;
  std::array<std::array<int, 2>, MAXPOTIND> potIndNm{};

  // --- real force-model options ---
  double dragAmRatio = 0.0;  // DRAG_AM_RATIO: area-to-mass ratio of air drag (m^2/kg)
  double dragCoeffC = 0.0;   // DRAG_COEFF_C: drag coefficient (dimensionless)
  double dragSolar = 0.0;    // DRAG_SOLAR: solar flux index F10.7 (10^-22 W/m^2/Hz), daily and 81-day mean
  double dragMag = 0.0;      // DRAG_MAG: daily geomagnetic index Ap
  double rprAmRatio = 0.0;   // RPR_AM_RATIO: area-to-mass ratio of radiation pressure (m^2/kg)
  double rprCoeffC = 0.0;    // RPR_COEFF_C: radiation-pressure coefficient (dimensionless)

  // --- codes ---
  int sattyp = 0;   // SATTYP: 1 = "GPS/GLONASS", 2 = "LEO", 0 = neither
  int eopPa = 1;    // EOP_PA: 1 = "CORRECT" (orientation, pole, Sun and Moon from the arc
                    // tables of MOSUPN), 2 = direct evaluation without pole data
  int rswDyx = 1;   // RSW_DYX: decomposition of the empirical accelerations, 1 = R/S/W,
                    // 2 = D/Y/X (the force model uses the copy made at each arc's set-up)
  int neq = 21;     // number of equations integrated: 3 (orbit only) or 21 (orbit and
                    // the six variational vectors of the initial state)

  // --- integration settings ---
  int integrationOrder = 0;     // INTEGRATION_ORDER: collocation degree Q of the orbit
  int iterStep = 0;             // ITER_STEP: iterations of the collocation per interval
  double initialStep = 0.0;     // INITIAL_STEP: first step size (s)
  double maxvel = 0.0;          // MAXVEL: velocity tolerance of the step control (m/s)
  int integrationOrderVar = 0;  // INTEGRATION_ORDER_VAR: quadrature points of the
                                // variational equations of the dynamical parameters
  double stepVar = 0.0;         // STEP_VAR: sub-interval of that quadrature (hours)

  // Albedo grid and its pressure coefficient CALB (N/m^2 times m^2/kg = m/s^2):
  // 36 longitude sectors, 10 rings, CALB = 0.5 RPR_COEFF_C RPR_AM_RATIO 5e-6.
  static constexpr int ALBEDO_SECTORS = 36;
  static constexpr int ALBEDO_RINGS = 10;
  double albedoCoefficient() const { return 0.5 * rprCoeffC * rprAmRatio * 5.0e-6; }
};

// Adjustable force-model values of the current arc: started by LOWDYN's parameter
// set-up, read by the force model, improved by the normal-equation solution.
struct ForceParameters {
  double empacc[3][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};  // EMPACC(direction, kind): kind 0 constant,
                                                            // 1 cosine, 2 sine of the argument of
                                                            // latitude (m/s^2)
  int decomposition = 1;  // 1 = R/S/W, 2 = D/Y/X (RSW_DYX copied at each arc's set-up)
  double sclDrg = 1.0;    // SCLDRG: air-drag scale
  double sclDrp = 1.0;    // SCLDRP: direct-radiation-pressure scale
  double sclAlb = 0.3;    // SCLALB: albedo scale
  double accScl[3] = {1, 1, 1};  // ACCSCL: accelerometer scale factors
  double accOff[3] = {0, 0, 0};  // ACCOFF: accelerometer offsets (m/s^2)
};

}  // namespace tl
