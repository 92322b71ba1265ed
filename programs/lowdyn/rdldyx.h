// RDLDYX: the options of a LOWDYN run, read from the input file keyword by
// keyword (READKEYS), with text choices turned into codes, angles into radians,
// and a keyword read only when the options read before it make it meaningful.
#pragma once
#include <functional>

#include "opttable.h"

#include "frcopt.h"

namespace tl {

// ESTOPT: estimation and arc options (field number of the option record in
// brackets).  Field 5 (INTEGRATION_ORDER_VAR) is ForceOptions::integrationOrderVar
// and field 6 (RSW_DYX) ForceOptions::rswDyx.
struct EstimationOptions {
  int tabsp3 = 0;              // [1]  TABSP3: 2 = "TAB", 1 = "SP3", 4 = any other text
  int satnum = 0;              // [2]  SATNUM: satellite number, -99 = none (always for a low satellite)
  int numIterOdet = 0;         // [3]  NUM_ITER_ODET: orbit-determination iterations
  int newArcAfter = 10000000;  // [4]  NEW_ARC_AFTER: arc-length limit (minutes), 10000000 = none
  int rD = 0;                  // [7]  R_D: constant acceleration, first component (R or D)
  int sY = 0;                  // [8]  S_Y: constant acceleration, second component (S or Y)
  int wX = 0;                  // [9]  W_X: constant acceleration, third component (W or X)
  int rDSinCos = 0;            // [10] R_D_SINCOS: periodic terms, first component
  int sYSinCos = 0;            // [11] S_Y_SINCOS: periodic terms, second component
  int wXSinCos = 0;            // [12] W_X_SINCOS: periodic terms, third component
  int estDrag = 0;             // [13] ESTDRAG: estimate the air-drag scale
  int newArcGap = 10000000;    // [14] NEW_ARC_GAP: data gap (minutes) opening a new arc, 10000000 = never
  int screenObs = 0;           // [15] SCREEN_OBS: screen observations
  int offsetEstimate = 0;      // [16] OFFSET_ESTIMATE: estimate position offsets
  int newOffsetGap = 0;        // [17] NEW_OFFSET_GAP: data gap (s) opening a new offset segment,
                               //      2147483647 = never
  int stopul = 0;              // [18] STOPUL: 1 = stochastic pulses requested
  int stochMan = 0;            // [19] STOCH_MAN: 1 = pulses at manoeuvre epochs, 0 = regular pulses
  int scDirrad = 0;            // [20] SC_DIRRAD: estimate the direct-radiation-pressure scale
  int offAcc = 0;              // [21] OFF_ACC: estimate accelerometer offsets
  int sclAcc = 0;              // [22] SCL_ACC: estimate accelerometer scale factors
  int scAlbedo = 0;            // [23] SC_ALBEDO: estimate the albedo scale
  int screenObsAfter = 0;      // [24] SCREEN_OBS_AFTER: screening starts after this iteration
  int field25 = 0;             // [25] always 0
  int field26 = 0;             // [26] always 0
};

// All options of a LOWDYN run.  A value whose keyword is not read keeps the value
// it had on entry unless RDLDYX sets it (the main program starts from this
// record's defaults).
struct LowdynOptions {
  ForceOptions frc;         // FRCOPT, real force-model options, SATTYP, EOP_PA, RSW_DYX,
                            // NEQ and the integration settings
  EstimationOptions est;    // ESTOPT
  int ephorb = 0;           // EPHORB: 1 = "EPHEMERIS", 2 = "ORBIT_DET(PSEUDO_OBS)", 3 = other text
  int bookVantrel = 0;      // BOOK_VANTREL
  double rmsRatio[2] = {0, 0};  // RMS_RATIO_1, RMS_RATIO_2
  double rmsMin[2] = {0, 0};    // RMS_MIN_POS, RMS_MIN_PPD
  double rmsApriori = 0;        // RMS_APRIORI: a-priori sigma of unit weight
  double gapStoch[3] = {0, 0, 0};  // GAP_STOCH_R/S/W: minutes between regular pulses, 2147483647.0 = none
  double rmsStoch[3] = {0, 0, 0};  // RMS_STOCH_R/S/W: a-priori sigmas of the pulses
  int createStd = 0;        // CREATE_STD: write the standard orbit file
  int stdOrder = 0;         // STD_ORDER
  double stdLength = 0;     // STD_LENGTH (s)
  double stdTotal = 0;      // total standard-orbit length, 0 whenever STD_ORDER is read
  int createTabout = 0;     // CREATE_TABOUT
  int createEphfile = 0;    // CREATE_EPHFILE
  double spacSp3Tab = 0;    // SPAC_SP3_TAB
  // Ephemeris mode (EPHORB 1):
  double epoch = 0;         // initial epoch (MJD) from YEAR, MONTH, DAY
  double intLength = 0;     // INT_LENGTH (days), never negative
  int longNode = 0;         // 2 when LONG_NODE is 1 (node given as geographic longitude), else 1
  double ele[6] = {0, 0, 0, 0, 0, 0};  // a (m), e, i, node, perigee (radians), PERIHELION_PASSING as read
  bool useRev = false;      // USE_REV: a follows from the revolution period REV_PER
  double tabInt = 0;        // TAB_INT (minutes)
  int sampTab = 0;          // SAMP_TAB
  int numberRev = 0;        // NUMBER_REV
};

// Source of the normalised zonal coefficient C20 of the gravity field at an
// epoch (MJD); without one RDLDYX takes it from the gravity-field file (GETPOT
// with degree 2).  Only the revolution-period option REV_PER needs it.
using ZonalC20 = std::function<double(double mjd)>;

// Limits of the option values (RDLDYX and the main program check them before
// anything is computed or written):
constexpr int LOWDYN_MAXITER = 50;          // NUM_ITER_ODET: 1 to 50 iterations per arc
constexpr int LOWDYN_MAXSTDORD = 20;        // STD_ORDER: degree 0 to 20 of the standard orbit
// The largest area-to-mass ratio of any object (m**2/kg): one layer of graphene,
// 0.763 mg/m**2.  A coefficient times the ratio is at most 4 times this (a sheet
// that reverses all the momentum it receives: drag coefficient 4, and 4 for the
// radiation coefficient, which is twice the reflectivity coefficient 2).
constexpr double kLightestAmRatio = 1.31e6;
// The Earth's Hill sphere, 1 AU (M_EARTH / 3 M_SUN)^(1/3) = 1.4966E6 km: beyond it
// an orbit about the Earth is no longer bound to it.
constexpr double kHillRadiusKm = 1.5e6;
constexpr double LOWDYN_MAXDAYS = 36525;   // INT_LENGTH: a century of the ephemeris mode
constexpr long LOWDYN_MAXTABEPO = 1000000;  // tabulation epochs of the ephemeris mode (TAB_INT)
constexpr long LOWDYN_MAXSTDINT = 4000;     // standard-orbit intervals per arc (STD_LENGTH), as
                                            // many as the integration intervals of an arc
constexpr long LOWDYN_MAXVARINT = 100000;   // variational sub-intervals per arc (STEP_VAR)
constexpr long LOWDYN_MAXORBEPO = 99999;    // records of TABOUT (SPAC_SP3_TAB): its record
                                            // numbers, counted from the day's start, have five digits
constexpr long LOWDYN_MAXSP3EPO = 9999999;  // epochs of EPHFILE (SPAC_SP3_TAB): the SP3 header's
                                            // epoch count has seven digits

// RDLDYX: reads all options into OPT (CONSTS must hold PI, GM and AE).
// Messages on LUERR: " *** SR RDLDYX: Negative interval length set positive"
// (warning); " ### SR RDLDYX: TOO MANY GEOPOTENTIAL PARAMETER REQUESTS", a
// gravity-field degree above 120 (UPPER_N, POT_LIM_N, POT_IND_NM: " *** SR RDLDYX:
// ORDER/DEGREE OF EARTH POTENTIAL TERMS IS TOO LARGE"), and a value that does not
// convert or lies outside its row of the option table (the table's messages, see
// opttable.h) end the run with return code 2.  A text that is none of the words of
// EPHORB, EOP_PA, TABSP3 or RSW_DYX selects the mode of "any other text" with a
// warning naming it.
void RDLDYX(LowdynOptions& opt, const ZonalC20& c20 = {});

// The option table of RDLDYX: one row per keyword it reads.
const OptionTable& lowdynOptionTable();

// The ephemeris mode's initial epoch (YEAR, MONTH, DAY) and arc against the tables
// that end somewhere: the JPL ephemeris (JPLEPH) and the pole file (POLE, with EOP_PA
// CORRECT or observed celestial-pole offsets).  An arc that leaves one is refused with
// the option message naming YEAR, the file, its span and the years that fit (exit
// status 1).  Called after the option combinations, before anything is computed.
void checkEpochTables(const LowdynOptions& o);

// True when the options set up dynamical parameters besides the six elements
// (empirical accelerations, scale factors, accelerometer parameters, gravity-field
// coefficients): only then are the variational equations integrated by quadrature.
bool dynamicalParameters(const LowdynOptions& opt);

// Highest degree of the gravity-field coefficients the options set up (0: none).
int coefficientDegree(const LowdynOptions& opt);

// Semi-major axis (m) of the a-priori orbit from its revolution period REVPER
// (sidereal days), eccentricity E, inclination INCL, argument of perigee PER
// (radians), PERIHELION_PASSING value T0, the Earth's GM (m^3/s^2) and AE (m)
// and the normalised C20, with the first-order J2 correction of the period.
double revolutionSemiMajor(double revper, double e, double incl, double per, double t0, double gm, double ae,
                           double c20);

}  // namespace tl
