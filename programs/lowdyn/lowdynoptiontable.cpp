// The option table of RDLDYX: one row per keyword of a LOWDYN run, in the order the
// options are read, grouped by concern, with the reason each bound lies where it lies.
#include <cmath>
#include <limits>
#include <vector>

#include "gravity.h"
#include "opttable.h"
#include "rdldyx.h"
#include "varqua.h"

namespace tl {

namespace {

// The options of a run, one row per keyword RDLDYX reads, with the reason each
// bound lies where it lies.  A panel may offer less; the program refuses only what
// it cannot compute.
constexpr double kIntMax = 2147483647.0;
// The largest finite double: a value that leaves nothing to fail but the range of
// the program's reals.
constexpr double kRealMax = std::numeric_limits<double>::max();
constexpr double kSiderealDay = 86164.09556313993;
// The longest arc of a run (INT_LENGTH) in minutes and seconds.
constexpr double kMaxArcMinutes = LOWDYN_MAXDAYS * 1440.0;
constexpr double kMaxArcSeconds = LOWDYN_MAXDAYS * 86400.0;
// The ephemeris listing writes the node and the argument of perigee in F14.5
// (degrees): eight digits before the point, the sign among them.
constexpr double kAngleF145 = 9999999.99999;
// The epoch interval of the SP3 header (F14.8, seconds), which EPHFILE and TABOUT
// share through SPAC_SP3_TAB.
constexpr double kSp3IntervalF148 = 99999.99999999;
// A sigma of a position (m): beyond the Earth's Hill sphere a position says nothing
// of an Earth orbit.  A pulse sigma (mm/s): beyond the escape velocity at the
// Earth's surface, sqrt(2 GM / AE) = 11.18 km/s, a pulse leaves every Earth orbit.
constexpr double kMaxSigmaM = kHillRadiusKm * 1000.0;
constexpr double kMaxPulseSigmaMmS = 1.118e7;
// F10.7 of the MSISE-90 thermosphere: above 580 the model's exospheric temperature
// falls with the flux (its quadratic term), at some place and season (Ap 0 to 400)
// down to the temperature of its 120-km boundary, and its densities above 120 km
// are no longer numbers (585: infinite at 500 km, latitude -60, June, 4.5 h).
constexpr double kMsiseMaxF107 = 580.0;

// Period (sidereal days) of an orbit of semi-major axis A metres about the nominal
// Earth (GM of WGS 84).
double periodSiderealDays(double a) {
  return 2.0 * 3.141592653589793 * std::sqrt(a * a * a / 3.986004418e14) / kSiderealDay;
}
double hillPeriodSiderealDays() { return periodSiderealDays(kHillRadiusKm * 1000.0); }
// The period of a circular orbit at the Earth's equatorial radius (6378.137 km), 5063 s:
// no orbit about the Earth is shorter.
double surfacePeriodSiderealDays() { return periodSiderealDays(6378137.0); }

using B = OptionBound;

// The satellite type, the book's layout, the mode and the screening of the observations.
std::vector<OptionRow> modeRows() {
  return {
      choiceRow("SATTYP", "Satellite type", {"LEO", "GPS/GLONASS"}),
      switchRow("BOOK_VANTREL", "Orbit files in the book's layout"),
      // Any other text: angle observations (the mode without a name of its own).
      choiceRow("EPHORB", "Ephemeris or orbit determination",
                {"EPHEMERIS", "ORBIT_DET(PSEUDO_OBS)", "ORBIT_DET(ANGLES)"}, "ORBIT_DET(ANGLES)"),
      switchRow("SCREEN_OBS", "Screen the observations"),
      intRow("SCREEN_OBS_AFTER", "Screening after iteration", 0, B::Meaning,  // no screening before
             LOWDYN_MAXITER, B::Array),                                       // the iteration table
  };
}

// The test satellite of the ephemeris mode: its epoch, arc, elements, tabulation and Earth
// orientation.
std::vector<OptionRow> ephemerisRows() {
  return {
      // The four-digit year of the orbit and element files; the data files (JPL
      // ephemeris, pole file) refuse epochs they do not cover where they are read.
      intRow("YEAR", "Year of the initial epoch", 1, B::Format, 9999, B::Format),
      intRow("MONTH", "Month of the initial epoch", 1, B::Meaning, 12, B::Meaning),
      // A day of the month; day 0 is the last day of the month before.
      realRow("DAY", "Day of the initial epoch", 0, B::Meaning, 32, B::Meaning),
      // About a century of integration: a LEO arc of that length is a day of computing.
      realRow("INT_LENGTH", "Length of the arc (negative: taken positive)", -LOWDYN_MAXDAYS, B::Computing,
              LOWDYN_MAXDAYS, B::Computing, "DAYS"),
      switchRow("LONG_NODE", "Node as geographical longitude"),
      realRow("ECCENTRICITY", "Eccentricity", 0, B::Physics, 1, B::Physics, "", false, true),  // an ellipse
      realRow("INCLINATION", "Inclination", 0, B::Physics, 180, B::Physics, "DEGREES"),
      // Any angle: the orbit takes it modulo a turn; the listing's F14.5 ends it.
      realRow("NODE", "Right ascension of the node", -kAngleF145, B::Field, kAngleF145, B::Field, "DEGREES"),
      realRow("PERIHELION", "Argument of perigee", -kAngleF145, B::Field, kAngleF145, B::Field, "DEGREES"),
      // The time of perigee, at most the longest arc before or after the epoch.
      realRow("PERIHELION_PASSING", "Time of perigee passage", -kMaxArcSeconds, B::Computing, kMaxArcSeconds,
              B::Computing, "SECONDS"),
      switchRow("USE_REV", "Semi-major axis from the revolution period"),
      // From an orbit grazing the Earth's surface to one filling the Earth's Hill
      // sphere.  Below the surface period the first semi-major axis lies inside the
      // Earth and the oblateness term of the period, which grows with its inverse
      // square, no longer corrects it but swamps it (1E-30 gave an axis of 1E36 M).
      // The perigee and the axis corrected for the oblateness are checked with the
      // eccentricity.
      realRow("REV_PER", "Revolution period", surfacePeriodSiderealDays(), B::Physics, hillPeriodSiderealDays(),
              B::Physics, "SIDEREAL DAYS"),
      realRow("SEMI_MAJOR", "Semi-major axis", 0, B::Physics, kHillRadiusKm, B::Physics, "KM", true),
      // An interval within the longest arc (the number of epochs is checked with
      // INT_LENGTH).
      realRow("TAB_INT", "Tabulation interval", 0, B::Meaning, kMaxArcMinutes, B::Computing, "MINUTES", true),
      intRow("SAMP_TAB", "Sampling of the tabulated positions", 1, B::Meaning, kIntMax, B::Field),
      // -1: no means, 0: osculating elements; the window of N revolutions.
      intRow("NUMBER_REV", "Revolutions per mean element", -1, B::Meaning, kIntMax, B::Field),
      // Any other text: no polar motion and UT1 (the mode without a name of its own).
      choiceRow("EOP_PA", "Earth orientation parameters", {"CORRECT", "NONE"}, "NONE"),
  };
}

// The gravity field integrated and its estimated coefficients.
std::vector<OptionRow> gravityRows() {
  return {
      intRow("UPPER_N", "Degree of the gravity field", 0, B::Meaning, MAXDEG, B::Array),
      intRow("UPPER_M", "Order of the gravity field", 0, B::Meaning, MAXDEG, B::Array),  // and at most UPPER_N
      switchRow("POT_EST", "Estimate gravity-field coefficients"),
      switchRow("POT_LIM", "Coefficients up to a degree and order"),
      intRow("POT_LIM_N", "Degree of the estimated coefficients", 0, B::Meaning, MAXDEG, B::Array),
      intRow("POT_LIM_M", "Order of the estimated coefficients", 0, B::Meaning, MAXDEG,
             B::Array),  // and at most POT_LIM_N
      switchRow("POT_IND", "Individual coefficients"),
      // The list holds ForceOptions::MAXPOTIND pairs (its own message).
      intRow("POT_IND_NM", "Degree and order of an estimated coefficient", 0, B::Meaning, MAXDEG, B::Array),
  };
}

// The switches and values of the force model.
std::vector<OptionRow> forceRows() {
  return {
      switchRow("SUNGRAV", "Attraction of the Sun"),
      switchRow("MOONGRAV", "Attraction of the Moon"),
      switchRow("TIDES", "Tides"),
      switchRow("GENREL", "Relativistic term"),
      switchRow("NGR_ACC", "Accelerometer data"),
      // Ratios and coefficients are never negative.  No sheet is lighter than one
      // layer of atoms (kLightestAmRatio); a coefficient is any real, its product
      // with the ratio checked with the other options (a surface returns at most
      // the momentum it receives, twice over).
      realRow("DRAG_AM_RATIO", "Area-to-mass ratio for drag", 0, B::Physics, kLightestAmRatio, B::Physics,
              "M**2/KG"),
      realRow("DRAG_COEFF_C", "Drag coefficient", 0, B::Physics, kRealMax, B::Field),
      // The flux MSISE-90 computes (kMsiseMaxF107); the Ap scale ends at 400 (Kp 9o).
      realRow("DRAG_SOLAR", "Solar flux", 0, B::Physics, kMsiseMaxF107, B::Physics, "SOLAR FLUX UNITS"),
      realRow("DRAG_MAG", "Geomagnetic index", 0, B::Meaning, 400, B::Meaning, "AP"),
      realRow("RPR_AM_RATIO", "Area-to-mass ratio for radiation pressure", 0, B::Physics, kLightestAmRatio,
              B::Physics, "M**2/KG"),
      realRow("RPR_COEFF_C", "Radiation-pressure coefficient", 0, B::Physics, kRealMax, B::Field),
      switchRow("RPR0", "Direct radiation pressure"),
      switchRow("ROCKIV", "Radiation-pressure model of navigation satellites"),
      switchRow("AIRDRAG", "Air drag"),
      switchRow("ALBEDO", "Earth albedo"),
  };
}

// The a-priori sigma and the settings of the orbit integration.
std::vector<OptionRow> integrationRows() {
  return {
      // A sigma of a position (kMaxSigmaM).
      realRow("RMS_APRIORI", "A-priori sigma of unit weight", 0, B::Meaning, kMaxSigmaM, B::Physics, "M", true),
      // Orders above N+15 the integrator lowers with its message (I3: 999 at most).
      intRow("INTEGRATION_ORDER", "Order of the integration", 2, B::Meaning, 999, B::Format),
      // The integrator keeps the step within 0.1 to 10 % of the period; at most the
      // longest arc.
      realRow("INITIAL_STEP", "Initial step", 0, B::Meaning, kMaxArcSeconds, B::Computing, "SECONDS", true),
      // A step makes at most 20 passes (COLLON): 19 or more further passes are all
      // the passes a step has; any count of the program's integers.
      intRow("ITER_STEP", "Iterations per step", 0, B::Meaning, kIntMax, B::Field),
      // A velocity tolerance of at most 1 m/s (then limited to the speed's range).
      realRow("MAXVEL", "Velocity tolerance", 0, B::Meaning, 1, B::Physics, "M/S", true),
  };
}

// The result files of a low satellite's orbit determination.
std::vector<OptionRow> resultFileRows() {
  return {
      switchRow("CREATE_STD", "Standard orbit"),
      switchRow("CREATE_EPHFILE", "Precise orbit file"),
      switchRow("CREATE_TABOUT", "Tabulated orbit"),
      // The SP3 header's interval (kSp3IntervalF148); the epochs of the files are
      // checked with the arcs.
      realRow("SPAC_SP3_TAB", "Spacing of the orbit files", 0, B::Meaning, kSp3IntervalF148, B::Format,
              "SECONDS", true),
      intRow("STD_ORDER", "Degree of the standard orbit", 0, B::Meaning, LOWDYN_MAXSTDORD, B::Array),
      // A standard interval is at most an arc of a century; what its STD_ORDER + 1 samples
      // can represent of the orbit is checked with the arcs (checkStdLength).
      realRow("STD_LENGTH", "Interval of the standard orbit", 0, B::Meaning, LOWDYN_MAXDAYS * 86400.0,
              B::Computing, "SECONDS", true),
  };
}

// The variational equations of the dynamical parameters.
std::vector<OptionRow> variationalRows() {
  return {
      // Checked only where the variational equations are integrated.
      intRow("INTEGRATION_ORDER_VAR", "Points per variational sub-interval", 1, B::Meaning, Varqua::MAXNQ,
             B::Array),
      realRow("STEP_VAR", "Variational sub-interval", 0, B::Meaning, LOWDYN_MAXDAYS * 24.0, B::Computing,
              "HOURS", true),
  };
}

// The kind of the orbit files and the sigmas of their observations.
std::vector<OptionRow> observationRows() {
  return {
      // Any other text: position differences (the PPD files).
      choiceRow("TABSP3", "Kind of the orbit file", {"SP3", "TAB", "PPD"}, "PPD"),
      // Sigmas of positions (kMaxSigmaM); the ratios give a difference the sigma
      // RMS_RATIO_2 / RMS_RATIO_1 against 1 m of a position.
      realRow("RMS_RATIO_1", "Screening ratio of positions", 0, B::Meaning, kMaxSigmaM, B::Physics),
      realRow("RMS_RATIO_2", "Screening ratio of differences", 0, B::Meaning, kMaxSigmaM, B::Physics),
      realRow("RMS_MIN_POS", "Smallest sigma of positions", 0, B::Meaning, kMaxSigmaM, B::Physics, "M"),
      realRow("RMS_MIN_PPD", "Smallest sigma of differences", 0, B::Meaning, kMaxSigmaM, B::Physics, "M"),
  };
}

// The satellite, the iterations, the arcs and a low satellite's estimation switches.
std::vector<OptionRow> arcRows() {
  return {
      // -99: none; the three digits of the satellite numbers.
      blankMeans(intRow("SATNUM", "Satellite number", -99, B::Meaning, 999, B::Format), -99),
      intRow("NUM_ITER_ODET", "Iterations of the orbit determination", 1, B::Meaning, LOWDYN_MAXITER,
             B::Array),
      // 10000000 minutes (19 years) is the value of a blank, no new arc; any longer
      // gap or arc of the program's integers means the same.
      blankMeans(intRow("NEW_ARC_GAP", "Gap that opens a new arc", 1, B::Meaning, kIntMax, B::Field, "MINUTES"),
                 10000000),
      blankMeans(intRow("NEW_ARC_AFTER", "Longest arc", 1, B::Meaning, kIntMax, B::Field, "MINUTES"), 10000000),
      switchRow("OFF_ACC", "Accelerometer offsets"),
      switchRow("SCL_ACC", "Accelerometer scale factors"),
      switchRow("ESTDRAG", "Drag scale"),
      switchRow("OFFSET_ESTIMATE", "Position offsets"),
      blankMeans(intRow("NEW_OFFSET_GAP", "Gap that opens a new offset", 0, B::Meaning, kIntMax, B::Field,
                        "SECONDS"),
                 kIntMax),
  };
}

// The empirical accelerations and the scale factors estimated.
std::vector<OptionRow> empiricalRows() {
  return {
      // Any other text: X, Y, Z components.
      choiceRow("RSW_DYX", "Components of the empirical accelerations", {"RSW", "DYX"}, "DYX"),
      switchRow("R_D", "Constant acceleration R or D"),
      switchRow("S_Y", "Constant acceleration S or Y"),
      switchRow("W_X", "Constant acceleration W or X"),
      switchRow("R_D_SINCOS", "Periodic acceleration R or D"),
      switchRow("S_Y_SINCOS", "Periodic acceleration S or Y"),
      switchRow("W_X_SINCOS", "Periodic acceleration W or X"),
      switchRow("SC_DIRRAD", "Radiation-pressure scale"),
      switchRow("SC_ALBEDO", "Albedo scale"),
  };
}

// The stochastic pulses.
std::vector<OptionRow> pulseRows() {
  return {
      choiceRow("STOPUL", "Stochastic pulses", {"0", "1"}),
      switchRow("STOCH_MAN", "Pulses at manoeuvres"),
      // 2147483647 minutes: no regular pulses (the value of a blank).
      blankMeans(realRow("GAP_STOCH_R", "Interval of pulses R", 0, B::Meaning, kIntMax, B::Field, "MINUTES"),
                 kIntMax),
      blankMeans(realRow("GAP_STOCH_S", "Interval of pulses S", 0, B::Meaning, kIntMax, B::Field, "MINUTES"),
                 kIntMax),
      blankMeans(realRow("GAP_STOCH_W", "Interval of pulses W", 0, B::Meaning, kIntMax, B::Field, "MINUTES"),
                 kIntMax),
      // A pulse sigma (kMaxPulseSigmaMmS).
      realRow("RMS_STOCH_R", "Sigma of pulses R", 0, B::Meaning, kMaxPulseSigmaMmS, B::Physics, "MM/S"),
      realRow("RMS_STOCH_S", "Sigma of pulses S", 0, B::Meaning, kMaxPulseSigmaMmS, B::Physics, "MM/S"),
      realRow("RMS_STOCH_W", "Sigma of pulses W", 0, B::Meaning, kMaxPulseSigmaMmS, B::Physics, "MM/S"),
  };
}

}  // namespace

// The option table: the groups above in the order RDLDYX reads their keywords.
const OptionTable& lowdynOptionTable() {
  static const OptionTable t("RDLDYX", [] {
    std::vector<OptionRow> rows;
    for (auto group : {modeRows, ephemerisRows, gravityRows, forceRows, integrationRows, resultFileRows,
                       variationalRows, observationRows, arcRows, empiricalRows, pulseRows}) {
      std::vector<OptionRow> g = group();
      rows.insert(rows.end(), g.begin(), g.end());
    }
    return rows;
  }());
  return t;
}

}  // namespace tl
