// RDLDYX: options of a LOWDYN run.
#include "rdldyx.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "calendar.h"
#include "constants.h"
#include "exitrc.h"
#include "fmt.h"
#include "freefmt.h"
#include "files.h"
#include "gravity.h"
#include "jplephem.h"
#include "pole.h"
#include "precorb.h"
#include "rdpre.h"
#include "m2util.h"
#include "keys.h"
#include "opttable.h"
#include "textutil.h"
#include "unitnr.h"
#include "units.h"
#include "where.h"

namespace tl {

namespace {

// All values of KEYWORD (READKEYS reports a missing keyword and gives one blank value).
std::vector<std::string> values(const std::string& keyword) {
  std::vector<std::string> v;
  int irc = 0;
  READKEYS(keyword, v, irc);
  if (v.empty()) v.emplace_back();
  return v;
}
std::string first(const std::string& keyword) { return values(keyword).front(); }

// The option table (lowdynoptiontable.cpp).
const OptionTable& table() { return lowdynOptionTable(); }

// A value that converts but does not fit: the table's message, and the run ends
// before anything is computed.
[[noreturn]] void outOfRange(const std::string& keyword) {
  table().reportRange(keyword, first(keyword));
  EXITRC(2);
}

// A value that breaks a rule joining it to other options: the rule and what fits.
[[noreturn]] void breaksRule(const std::string& keyword, const std::string& expected) {
  table().reportRule(keyword, first(keyword), expected);
  EXITRC(2);
}

[[noreturn]] void badValue(const std::string& keyword, const std::string& value, bool integer) {
  table().reportNotNumber(keyword, value, integer);
  EXITRC(2);
}

// A gravity-field degree above the field's table (coefficients of degrees 0 to
// MAXDEG), requested under KEYWORD.
[[noreturn]] void degreeTooLarge(const std::string& keyword, int n) {
  FilePlace p;
  p.keyword = keyword;
  fileFault(" *** SR RDLDYX: ORDER/DEGREE OF EARTH ", p,
            {"POTENTIAL TERMS IS TOO LARGE", "REQUESTED ORDER/DEGREE   >=" + formatI(n, 4),
             "MAX. ORDER OF POTENTIAL   :" + formatI(MAXDEG, 4)});
  EXITRC(2);
}

// Keywords read in every mode but used, and checked, only where their mode needs
// them (checkOptions).
bool checkedWithMode(const std::string& keyword) {
  static const char* const k[] = {"NUM_ITER_ODET", "NEW_ARC_GAP", "NEW_ARC_AFTER", "INTEGRATION_ORDER_VAR",
                                  "STEP_VAR", "SATNUM"};
  for (const char* x : k)
    if (keyword == x) return true;
  return false;
}

// A value read under KEYWORD outside its range (or not a finite number) ends the run.
void checkRange(const std::string& keyword, double x) {
  if (checkedWithMode(keyword)) {
    table().row(keyword);
    return;
  }
  if (keyword == "UPPER_N" || keyword == "POT_LIM_N") {
    if (x > MAXDEG) degreeTooLarge(keyword, static_cast<int>(x));
  }
  if (!table().inRange(keyword, x)) outOfRange(keyword);
}

// Kind text: code of the listed word equal to the value.  Any other text (also a
// blank value or a word of another case) is OTHER, with a warning naming the mode
// taken, where the option has such a mode, and ends the run otherwise.
int textCode(const std::string& keyword, std::initializer_list<int> codes, int other = 0) {
  const std::string v = first(keyword);
  bool refused = false;
  const int k = table().choiceIndex(keyword, v, refused);
  if (refused) EXITRC(2);
  return k < 0 ? other : *(codes.begin() + k);
}

// Free-format integer: the first item of a text; a null item keeps TARGET.
void freeInt(const std::string& keyword, const std::string& text, int& target) {
  const FreeItems items = splitFree(text, 1);
  if (!items.items.empty() && items.items[0].null) return;
  long long x = 0;
  if (items.items.empty() || !freeInteger(items.items[0], x) || x < INT_MIN || x > INT_MAX)
    badValue(keyword, text, true);
  target = static_cast<int>(x);
}

// Kind int: first number of the first value; a blank value gives what the row's blank stands
// for, where it has one.
int readInt(const std::string& keyword, int current = 0) {
  const std::string v = first(keyword);
  const OptionRow& r = table().row(keyword);
  if (r.blank && trimRight(v).empty()) return static_cast<int>(*r.blank);
  freeInt(keyword, v, current);
  checkRange(keyword, current);
  return current;
}

// Kind real.
double readReal(const std::string& keyword, double current = 0.0) {
  const std::string v = first(keyword);
  const OptionRow& r = table().row(keyword);
  if (r.blank && trimRight(v).empty()) return *r.blank;
  const FreeItems items = splitFree(v, 1);
  if (!items.items.empty() && items.items[0].null) return current;
  double x = 0.0;
  if (items.items.empty() || !freeReal(items.items[0], x)) badValue(keyword, v, false);
  checkRange(keyword, x);
  return x;
}

// Kind I4 (the gravity-field degrees and switches): the value as an integer, read
// whole.  A blank value is refused naming its keyword, as for every other number (it
// would be a field of degree 0, or no estimated coefficient, without a word), and so
// is a value longer than four characters that would be cut at its fourth.
int readI4(const std::string& keyword) {
  const std::string v = first(keyword);
  const FreeItems items = splitFree(v, 1);
  if (items.items.empty() || items.items[0].null) badValue(keyword, v, true);
  int x = 0;
  freeInt(keyword, v, x);
  checkRange(keyword, static_cast<double>(x));
  return x;
}

// C20 of the gravity field (keyword POTCOE) at EPOCH.
double fieldC20(double epoch) {
  int ndeg = 0;
  std::string title;
  double gm = 0, ae = 0;
  std::vector<double> c, s;
  GETPOT(2, epoch, ndeg, title, gm, ae, c, s);
  return c[static_cast<std::size_t>(cindex(2, 0))];
}

}  // namespace

double revolutionSemiMajor(double revper, double e, double incl, double per, double t0, double gm, double ae,
                           double c20) {
  const double pi = 4.0 * std::atan(1.0);
  const double t = revper * 86164.09556313993;
  const double n0 = 2.0 * pi / t;
  const double a0 = std::cbrt(gm / (n0 * n0));
  const double k = std::sqrt(5.0) * c20;
  // (1 - e) cubed and 3 cos i - 1 (not 1 - e^2 and 3 cos^2 i - 1): this only sets
  // the a-priori value that the orbit determination improves.
  const double x = 0.75 * k * (ae / a0) * (ae / a0) / std::sqrt(std::pow(1.0 - e, 3));
  const double t1 = t * (1.0 + x * (3.0 * std::cos(incl) - 1.0));
  const double n1 = 2.0 * pi / t1;
  const double a1 = std::cbrt(gm / (n1 * n1));
  const double y = 1.5 * k * (ae / a1) * (ae / a1);
  return a1 * (1.0 - y * std::sin(incl) * std::sin(incl) * std::cos(2.0 * (per - n1 * t0)));
}

namespace {

// The start values of the options RDLDYX sets in every run: the switch and
// estimation records all 0, no arc limits.  Given and returned: O.
void resetSwitches(LowdynOptions& o) {
  ForceOptions& f = o.frc;
  ForceOptions fresh;
  f.genrel = f.moongrav = f.sungrav = f.upperN = f.upperM = f.tides = f.albedo = f.rpr0 = f.airdrag = 0;
  f.field10 = f.rockiv = f.ngrAcc = f.potEst = f.potLim = f.potLimN = f.potLimM = f.potInd = 0;
  f.field18 = f.field19 = f.field20 = 0;
  f.potIndNm = fresh.potIndNm;
  f.rswDyx = 0;
  f.integrationOrderVar = 0;
  o.est = EstimationOptions();
  o.est.newArcAfter = o.est.newArcGap = 10000000;
}

// True for a low satellite (SATTYP "LEO", code 2).
bool lowSatellite(const LowdynOptions& o) { return o.frc.sattyp == 2; }

// SATTYP, BOOK_VANTREL, EPHORB and the screening of the observations (SCREEN_OBS,
// SCREEN_OBS_AFTER).  Returned in O: sattyp (2 LEO, 1 GPS/GLONASS), bookVantrel,
// ephorb (1 to 3), screenObs, screenObsAfter.
void readMode(LowdynOptions& o) {
  ForceOptions& f = o.frc;
  EstimationOptions& e = o.est;
  f.sattyp = textCode("SATTYP", {2, 1});
  if (f.sattyp == 2) f.rockiv = 0;
  const bool leo = lowSatellite(o);
  o.bookVantrel = readInt("BOOK_VANTREL", o.bookVantrel);
  o.ephorb = textCode("EPHORB", {1, 2, 3}, 3);
  if (o.ephorb == 3 || (o.ephorb == 2 && leo)) {
    e.screenObs = readInt("SCREEN_OBS", e.screenObs);
    e.screenObsAfter = e.screenObs == 1 ? readInt("SCREEN_OBS_AFTER", e.screenObsAfter) : 0;
  } else if (o.ephorb == 2) {
    e.screenObsAfter = 0;
  }
}

// The test satellite of the ephemeris mode (EPHORB 1): its initial epoch (MJD), the
// arc (days, a negative length taken positive with a warning), the elements (a in m,
// angles in radians; a from REV_PER and C20 when USE_REV is 1), the tabulation and
// EOP_PA.  The other modes take EOP_PA CORRECT.  Given: C20 (or the gravity-field
// file); returned in O.
void readEphemerisOrbit(LowdynOptions& o, const ZonalC20& c20) {
  ForceOptions& f = o.frc;
  if (o.ephorb != 1) {
    f.eopPa = 1;
    return;
  }
  const int lu = UNITNR.LUERR;
  const double deg = CONSTS.PI / 180.0;
  int year = 0, month = 0;
  year = readInt("YEAR");
  month = readInt("MONTH");
  const double day = readReal("DAY");
  o.epoch = DATMJD(year, month, day);
  o.intLength = readReal("INT_LENGTH", o.intLength);
  if (o.intLength < 0.0) {
    o.intLength = -o.intLength;
    writeLine(lu, "");
    writeLine(lu, "");
    writeLine(lu, " *** SR RDLDYX: Negative interval length set positive");
    writeLine(lu, "");
    writeLine(lu, "");
  }
  o.longNode = readInt("LONG_NODE") == 1 ? 2 : 1;
  o.ele[1] = readReal("ECCENTRICITY", o.ele[1]);
  o.ele[2] = readReal("INCLINATION", o.ele[2] / deg) * deg;
  o.ele[3] = readReal("NODE", o.ele[3] / deg) * deg;
  o.ele[4] = readReal("PERIHELION", o.ele[4] / deg) * deg;
  o.ele[5] = readReal("PERIHELION_PASSING", o.ele[5]);
  o.useRev = readInt("USE_REV") == 1;
  if (o.useRev) {
    const double revper = readReal("REV_PER");
    o.ele[0] = revolutionSemiMajor(revper, o.ele[1], o.ele[2], o.ele[4], o.ele[5], CONSTS.GM, CONSTS.AE,
                                   c20 ? c20(o.epoch) : fieldC20(o.epoch));
  } else {
    o.ele[0] = readReal("SEMI_MAJOR", o.ele[0] / 1000.0) * 1000.0;
  }
  o.tabInt = readReal("TAB_INT", o.tabInt);
  o.sampTab = readInt("SAMP_TAB", o.sampTab);
  o.numberRev = readInt("NUMBER_REV", o.numberRev);
  f.eopPa = textCode("EOP_PA", {1, 2}, 2);
}

// The list POT_IND_NM of individual coefficients (POT_IND 1): its non-blank pairs
// of degree and order into F.potIndNm and their count into F.potInd.  Each must lie
// in the field integrated, as INFIELD states.  More pairs than ForceOptions::MAXPOTIND,
// a degree above MAXDEG or a pair that is no coefficient end the run.
void readCoefficientList(ForceOptions& f, const std::string& inField) {
  const int lu = UNITNR.LUERR;
  std::vector<std::string> list;
  int irc = 0;
  // A missing keyword gives one blank value, a negative count an empty list: no
  // coefficient.  Blank values set up nothing.
  READKEYS("POT_IND_NM", list, irc);
  std::vector<std::string> pairs;
  for (const std::string& line : list)
    if (!trimRight(line).empty()) pairs.push_back(line);
  const int n = static_cast<int>(pairs.size());
  if (n > ForceOptions::MAXPOTIND) {
    writeLine(lu, "");
    writeLine(lu, " ### SR RDLDYX: TOO MANY GEOPOTENTIAL PARAMETER REQUESTS");
    writeLine(lu, "                NUMBER REQUESTED: " + formatI(n, 4));
    writeLine(lu, "                MAXIMUM NUMBER:   " + formatI(ForceOptions::MAXPOTIND, 4));
    writeLine(lu, "");
    EXITRC(2);
  }
  for (int i = 0; i < n; ++i) {
    const std::string& line = pairs[static_cast<std::size_t>(i)];
    const FreeItems tokens = splitFree(line, 2);
    if (tokens.items.size() < 2) badValue("POT_IND_NM", line, true);
    auto& pair = f.potIndNm[static_cast<std::size_t>(i)];
    freeInt("POT_IND_NM", tokens.items[0].text, pair[0]);
    freeInt("POT_IND_NM", tokens.items[1].text, pair[1]);
    // The variational equations hold one coefficient of a table of degrees up to
    // MAXDEG; a negative degree or order would never be set up and be lost.
    if (pair[0] > MAXDEG) degreeTooLarge("POT_IND_NM", pair[0]);
    if (pair[0] < 0 || pair[1] < 0 || pair[1] > pair[0]) {
      table().reportRule("POT_IND_NM", line, "A DEGREE NOT BELOW 0 AND AN ORDER FROM 0 TO THE DEGREE");
      EXITRC(2);
    }
    // Degrees below 2 are warned of and left out when the parameters are set up;
    // with POT_LIM the list is not used.
    if (f.potLim != 1 && pair[0] >= 2 && (pair[0] > f.upperN || pair[1] > f.upperM)) {
      table().reportRule("POT_IND_NM", line, "A DEGREE " + inField);
      EXITRC(2);
    }
  }
  f.potInd = n;
}

// The gravity field integrated (UPPER_N, UPPER_M) and the coefficients estimated
// (POT_EST, POT_LIM with POT_LIM_N and POT_LIM_M, POT_IND with POT_IND_NM); degrees
// and orders as integers.  Given: O.ephorb; returned in O.frc.
void readGravityField(LowdynOptions& o) {
  ForceOptions& f = o.frc;
  f.upperN = readI4("UPPER_N");
  if (f.upperN > MAXDEG) degreeTooLarge("UPPER_N", f.upperN);
  f.upperM = readI4("UPPER_M");
  if (f.upperM > f.upperN) breaksRule("UPPER_M", "AT MOST UPPER_N = " + std::to_string(f.upperN));
  // The ephemeris mode estimates nothing.
  if (o.ephorb == 1) return;
  f.potEst = readI4("POT_EST");
  if (f.potEst != 1) return;
  // An estimated coefficient must be part of the field the orbit is integrated with
  // (degree up to UPPER_N, order up to UPPER_M): its partials would otherwise belong
  // to a field the orbit does not follow, and its improvement mean nothing.
  const std::string inField = "AT MOST UPPER_N = " + std::to_string(f.upperN) + " AND AN ORDER AT MOST UPPER_M = " +
                              std::to_string(f.upperM) + " (THE FIELD INTEGRATED)";
  f.potLim = readI4("POT_LIM");
  if (f.potLim == 1) {
    f.potLimN = readI4("POT_LIM_N");
    if (f.potLimN > MAXDEG) degreeTooLarge("POT_LIM_N", f.potLimN);
    f.potLimM = readI4("POT_LIM_M");
    if (f.potLimM > f.potLimN) breaksRule("POT_LIM_M", "AT MOST POT_LIM_N = " + std::to_string(f.potLimN));
    if (f.potLimN >= 2 && f.potLimN > f.upperN) breaksRule("POT_LIM_N", "A DEGREE " + inField);
    if (f.potLimN >= 2 && std::min(f.potLimM, f.potLimN) > f.upperM)
      breaksRule("POT_LIM_M", "AT MOST UPPER_M = " + std::to_string(f.upperM) + " (THE FIELD INTEGRATED)");
  }
  // The limits replace the list: POT_IND and POT_IND_NM are read without them only.
  if (f.potLim == 1) return;
  f.potInd = readI4("POT_IND");
  if (f.potInd == 1) readCoefficientList(f, inField);
}

// The force model's switches and values: third bodies, tides, relativity, the
// accelerometer, (without accelerometer data) RPR0, ROCKIV, AIRDRAG and ALBEDO, and
// the drag and radiation-pressure ratios (m**2/kg) and coefficients of the forces
// that use them: DRAG_* with air drag (AIRDRAG 1, or NGR_ACC 1, whose gaps in the
// accelerometer data the drag model fills), RPR_* with the direct radiation pressure
// (RPR0 1) or the albedo (ALBEDO 1, or NGR_ACC 1 likewise).  Given: O.ephorb,
// O.frc.sattyp; returned in O.frc.
void readForceModel(LowdynOptions& o) {
  ForceOptions& f = o.frc;
  f.sungrav = readInt("SUNGRAV");
  f.moongrav = readInt("MOONGRAV");
  f.tides = readInt("TIDES");
  f.genrel = readInt("GENREL");
  f.ngrAcc = readInt("NGR_ACC");
  if (f.ngrAcc == 0) {
    f.rpr0 = readInt("RPR0");
    // The block model of navigation satellites: never for a low satellite (whose
    // SATTYP has already set it to 0).
    f.rockiv = (o.ephorb == 2 && f.rpr0 != 1 && !lowSatellite(o)) ? readInt("ROCKIV") : 0;
    f.airdrag = readInt("AIRDRAG");
    f.albedo = readInt("ALBEDO");
  }
  if (f.airdrag == 1 || f.ngrAcc != 0) {
    f.dragAmRatio = readReal("DRAG_AM_RATIO", f.dragAmRatio);
    f.dragCoeffC = readReal("DRAG_COEFF_C", f.dragCoeffC);
    f.dragSolar = readReal("DRAG_SOLAR", f.dragSolar);
    f.dragMag = readReal("DRAG_MAG", f.dragMag);
  }
  if (f.rpr0 == 1 || f.albedo == 1 || f.ngrAcc != 0) {
    f.rprAmRatio = readReal("RPR_AM_RATIO", f.rprAmRatio);
    f.rprCoeffC = readReal("RPR_COEFF_C", f.rprCoeffC);
  }
}

// The a-priori sigma (RMS_APRIORI, positions only: the angles of mode 3 take one
// arcsecond) and the orbit integration: INTEGRATION_ORDER, INITIAL_STEP (s),
// ITER_STEP, MAXVEL (m/s).  Returned in O.
void readIntegration(LowdynOptions& o) {
  ForceOptions& f = o.frc;
  if (o.ephorb == 2) o.rmsApriori = readReal("RMS_APRIORI", o.rmsApriori);
  f.integrationOrder = readInt("INTEGRATION_ORDER", f.integrationOrder);
  f.initialStep = readReal("INITIAL_STEP", f.initialStep);
  f.iterStep = readInt("ITER_STEP", f.iterStep);
  f.maxvel = readReal("MAXVEL", f.maxvel);
}

// The result files of a low satellite's orbit determination: CREATE_STD with
// STD_ORDER and STD_LENGTH (s), CREATE_EPHFILE, CREATE_TABOUT with SPAC_SP3_TAB (s).
// Other runs write no standard orbit.  Returned in O.
void readResultFiles(LowdynOptions& o) {
  if (!(o.ephorb == 2 && lowSatellite(o))) {
    o.createStd = 0;
    o.stdLength = 0.0;
    return;
  }
  o.createStd = readInt("CREATE_STD", o.createStd);
  o.createEphfile = readInt("CREATE_EPHFILE", o.createEphfile);
  o.createTabout = readInt("CREATE_TABOUT", o.createTabout);
  if (o.createEphfile != 0 || o.createTabout != 0) o.spacSp3Tab = readReal("SPAC_SP3_TAB", o.spacSp3Tab);
  if (o.createStd == 1) {
    o.stdOrder = readInt("STD_ORDER", o.stdOrder);
    o.stdTotal = 0.0;
    o.stdLength = readReal("STD_LENGTH", o.stdLength);
  }
}

// The variational equations: NEQ (3 in the ephemeris mode, else 21),
// INTEGRATION_ORDER_VAR and STEP_VAR (hours) of an orbit determination.  Returned in
// O.frc.
void readVariational(LowdynOptions& o) {
  ForceOptions& f = o.frc;
  f.neq = o.ephorb == 1 ? 3 : 21;
  if (o.ephorb == 1) return;
  f.integrationOrderVar = readInt("INTEGRATION_ORDER_VAR");
  f.stepVar = readReal("STEP_VAR", f.stepVar);
}

// The kind of the orbit files of the position mode (TABSP3: 1 SP3, 2 TAB, 4 PPD) and,
// for PPD files, the sigma ratios and smallest sigmas (m); the angle mode reads its own
// files (OBSFIL) and none of these.  Returned in O.
void readObservationFiles(LowdynOptions& o) {
  EstimationOptions& e = o.est;
  if (o.ephorb != 2) return;
  e.tabsp3 = textCode("TABSP3", {1, 2, 4}, 4);
  if (e.tabsp3 != 4) return;
  o.rmsRatio[0] = readReal("RMS_RATIO_1", o.rmsRatio[0]);
  o.rmsRatio[1] = readReal("RMS_RATIO_2", o.rmsRatio[1]);
  o.rmsMin[0] = readReal("RMS_MIN_POS", o.rmsMin[0]);
  o.rmsMin[1] = readReal("RMS_MIN_PPD", o.rmsMin[1]);
}

// The satellite (SATNUM, -99 for a low satellite), the iterations, the arc limits
// (minutes; none outside the position mode) and a low satellite's estimation
// switches (accelerometer, drag, screening, offsets with NEW_OFFSET_GAP in s).
// Returned in O.est.
void readArcs(LowdynOptions& o) {
  EstimationOptions& e = o.est;
  const bool leo = lowSatellite(o);
  if (leo) {
    // Every satellite of the orbit files is fitted: SATNUM is not read (a number given
    // there is named in LDYWRN's warning).
    e.satnum = -99;
  } else {
    e.satnum = readInt("SATNUM", e.satnum);
    if (e.satnum != -99 && (e.satnum < 1 || e.satnum > 999)) breaksRule("SATNUM", "-99 (NONE) OR 1 TO 999");
  }
  e.field25 = 0;
  e.numIterOdet = readInt("NUM_ITER_ODET");
  // Arcs are cut at gaps of the position mode only: the angle mode fits one arc.
  if (o.ephorb == 2) {
    e.newArcGap = readInt("NEW_ARC_GAP", e.newArcGap);
    e.newArcAfter = readInt("NEW_ARC_AFTER", e.newArcAfter);
  } else {
    e.newArcAfter = e.newArcGap = 10000000;
  }
  if (!leo) return;
  e.offAcc = readInt("OFF_ACC");
  e.sclAcc = readInt("SCL_ACC");
  e.estDrag = readInt("ESTDRAG");
  e.screenObs = readInt("SCREEN_OBS", e.screenObs);
  e.offsetEstimate = readInt("OFFSET_ESTIMATE");
  // The gap that starts a new set of offsets, where offsets are estimated.
  if (e.offsetEstimate == 1) e.newOffsetGap = readInt("NEW_OFFSET_GAP", e.newOffsetGap);
}

// The empirical accelerations (RSW_DYX and the six switches) and the scales of the
// direct radiation pressure (with RPR0 1; it replaces the constant first component)
// and of the albedo (with ALBEDO 1).  Given: O.frc.rpr0, albedo; returned in O.
void readEmpirical(LowdynOptions& o) {
  ForceOptions& f = o.frc;
  EstimationOptions& e = o.est;
  f.rswDyx = textCode("RSW_DYX", {1, 2}, 2);
  e.rD = readInt("R_D");
  e.sY = readInt("S_Y");
  e.wX = readInt("W_X");
  e.rDSinCos = readInt("R_D_SINCOS");
  e.sYSinCos = readInt("S_Y_SINCOS");
  e.wXSinCos = readInt("W_X_SINCOS");
  if (f.rpr0 == 1) {
    e.scDirrad = readInt("SC_DIRRAD");
    if (e.scDirrad == 1 && e.rD == 1) e.rD = 0;  // the scale replaces the constant first component
  } else {
    e.scDirrad = 0;
  }
  if (f.albedo == 1) e.scAlbedo = readInt("SC_ALBEDO");
}

// The stochastic pulses (STOPUL 1): STOCH_MAN, the intervals GAP_STOCH_R/S/W
// (minutes) and the sigmas RMS_STOCH_R/S/W (mm/s).  Returned in O.
void readPulses(LowdynOptions& o) {
  EstimationOptions& e = o.est;
  if (textCode("STOPUL", {0, 1}) != 1) return;
  e.stopul = 1;
  e.stochMan = readInt("STOCH_MAN");
  static const char* const gaps[3] = {"GAP_STOCH_R", "GAP_STOCH_S", "GAP_STOCH_W"};
  static const char* const sigmas[3] = {"RMS_STOCH_R", "RMS_STOCH_S", "RMS_STOCH_W"};
  for (int k = 0; k < 3; ++k) o.gapStoch[k] = readReal(gaps[k], o.gapStoch[k]);
  for (int k = 0; k < 3; ++k) o.rmsStoch[k] = readReal(sigmas[k], o.rmsStoch[k]);
}

// All options in the order of the input file's keywords; each group reads a keyword
// only when the groups before it make it meaningful, so that a run demands exactly the
// keywords it uses: the ephemeris mode (EPHORB 1) integrates one arc once and reads
// none of the observation, arc and estimation keywords.  Given: C20 for REV_PER;
// returned: O.
void readOptions(LowdynOptions& o, const ZonalC20& c20) {
  resetSwitches(o);
  readMode(o);
  readEphemerisOrbit(o, c20);
  readGravityField(o);
  readForceModel(o);
  readIntegration(o);
  readResultFiles(o);
  readVariational(o);
  if (o.ephorb == 1) return;
  readObservationFiles(o);
  readArcs(o);
  readEmpirical(o);
  readPulses(o);
}

bool positive(double x) { return x > 0.0 && std::isfinite(x); }

// An initial epoch (YEAR, MONTH, DAY) whose arc leaves the span of a table the run
// reads: the table, its file and span, and the years whose arcs fit, before anything
// is computed.  SPANFIRST and SPANLAST: the span (MJD); BEFORE and AFTER: the days the run
// reads the table before the epoch and after the arc's end.
void checkEpochInSpan(const LowdynOptions& o, const std::string& what, const std::string& file, double spanFirst,
                      double spanLast, double before, double after) {
  const double t0 = o.epoch - before, t1 = o.epoch + o.intLength + after;
  if (t0 >= spanFirst && t1 <= spanLast) return;
  const double from = spanFirst + before, to = spanLast - after - o.intLength;
  int y1 = 0, y2 = 0, m = 0;
  double d = 0;
  MJDDAT(from, y1, m, d);
  MJDDAT(to, y2, m, d);
  std::vector<std::string> reasons = {
      "THE ARC (INT_LENGTH) FROM " + m2::epochText(o.epoch) + " LEAVES THE SPAN OF " + what,
      "FILE: " + trimRight(file), "SPAN: " + m2::epochText(spanFirst) + " TO " + m2::epochText(spanLast)};
  std::string expected;
  if (to >= from)
    expected = "A YEAR FROM " + std::to_string(y1) + " TO " + std::to_string(y2) + " (INITIAL EPOCHS " +
               m2::epochText(from) + " TO " + m2::epochText(to) + ")";
  else
    expected = "NO YEAR: THE ARC IS LONGER THAN THE SPAN OF " + what;
  table().reportRule("YEAR", first("YEAR"), expected, reasons);
  EXITRC(2);
}


// The options that size a loop, an output or an allocation of the run, against the
// limits of the arrays and files they feed.  The limits that depend on the arcs
// (standard-orbit intervals, variational sub-intervals, tabulation epochs of the
// orbit files) are checked by the main program once the arcs are known.
void checkOptions(const LowdynOptions& o) {
  const ForceOptions& f = o.frc;
  const EstimationOptions& e = o.est;
  // The collocation polynomial of a second-order system has degree 2 at least (a
  // degree above 17 the integrator lowers to 17 with its message).
  if (!table().inRange("INTEGRATION_ORDER", f.integrationOrder)) outOfRange("INTEGRATION_ORDER");
  if (o.ephorb == 1) {
    // Tabulation epochs of the ephemeris mode over the arc.
    if (!std::isfinite(o.intLength)) outOfRange("INT_LENGTH");
    // The test satellite's orbit: an ellipse whose perigee lies above the Earth's
    // surface (a collocation through the Earth's centre never ends).
    const double e = o.ele[1];
    if (!(e >= 0.0 && e < 1.0)) outOfRange("ECCENTRICITY");
    if (!(o.ele[0] * (1.0 - e) >= CONSTS.AE))
      breaksRule(o.useRev ? "REV_PER" : "SEMI_MAJOR",
                 "AN ORBIT WHOSE PERIGEE SEMI_MAJOR*(1-ECCENTRICITY) IS AT LEAST AE (KM)");
    // The semi-major axis from the period, corrected for the oblateness (which for an
    // orbit near parabolic can stretch it many times), within the Hill sphere like
    // SEMI_MAJOR.
    if (o.useRev && !(o.ele[0] <= kHillRadiusKm * 1000.0))
      breaksRule("REV_PER", "AN ORBIT WHOSE SEMI-MAJOR AXIS FROM THE PERIOD IS AT MOST " +
                                OptionTable::numberText(kHillRadiusKm) + " KM (THE EARTH'S HILL SPHERE)");
    if (!positive(o.tabInt)) outOfRange("TAB_INT");
    // The rule as the message states it: INT_LENGTH*1440/TAB_INT at most 1000000
    // (tabulation intervals; the epochs at both ends of the arc make one more).  The
    // ratio is formed in floating point: a value that meets the rule exactly (1 day
    // at 0.00144 minutes) may come out a few units of the last place above it.
    if (o.intLength * 1440.0 / o.tabInt > LOWDYN_MAXTABEPO * (1.0 + 1e-12))
      breaksRule("TAB_INT", "AT LEAST INT_LENGTH*1440/" + std::to_string(LOWDYN_MAXTABEPO) + " MINUTES (AT MOST " +
                                std::to_string(LOWDYN_MAXTABEPO) + " TABULATION INTERVALS)");
    return;
  }
  if (!table().inRange("NUM_ITER_ODET", e.numIterOdet)) outOfRange("NUM_ITER_ODET");
  if (o.ephorb == 2) {
    // A limit of 0 makes every observation an arc of its own, and such arcs are dropped.
    if (!table().inRange("NEW_ARC_GAP", e.newArcGap)) outOfRange("NEW_ARC_GAP");
    if (!table().inRange("NEW_ARC_AFTER", e.newArcAfter)) outOfRange("NEW_ARC_AFTER");
  }
  if (o.createStd == 1) {
    if (!positive(o.stdLength)) outOfRange("STD_LENGTH");
    if (!table().inRange("STD_ORDER", o.stdOrder)) outOfRange("STD_ORDER");
  }
  if ((o.createTabout == 1 || o.createEphfile == 1) && !positive(o.spacSp3Tab))
    outOfRange("SPAC_SP3_TAB");
  // The variational equations of dynamical parameters are integrated over
  // sub-intervals of STEP_VAR hours with INTEGRATION_ORDER_VAR points each; fitting
  // the six elements alone does not use them.
  if (dynamicalParameters(o)) {
    if (!table().inRange("STEP_VAR", f.stepVar)) outOfRange("STEP_VAR");
    if (!table().inRange("INTEGRATION_ORDER_VAR", f.integrationOrderVar))
      outOfRange("INTEGRATION_ORDER_VAR");
  }
  // A drag scale cannot be estimated from a drag that is zero: its partials vanish and
  // the normal equations are singular.
  if (e.estDrag == 1 && (f.airdrag == 1 || f.ngrAcc != 0)) {
    if (!positive(f.dragAmRatio)) breaksRule("DRAG_AM_RATIO", "GREATER THAN 0 WHEN THE DRAG SCALE IS ESTIMATED (ESTDRAG 1)");
    if (!positive(f.dragCoeffC)) breaksRule("DRAG_COEFF_C", "GREATER THAN 0 WHEN THE DRAG SCALE IS ESTIMATED (ESTDRAG 1)");
  }
  // The same for the scales of the direct radiation pressure and of the albedo, both
  // proportional to RPR_AM_RATIO times RPR_COEFF_C.
  if (e.scDirrad == 1 || e.scAlbedo == 1) {
    const std::string rule = std::string("GREATER THAN 0 WHEN THE ") +
                             (e.scDirrad == 1 ? "RADIATION-PRESSURE SCALE IS ESTIMATED (SC_DIRRAD 1)"
                                              : "ALBEDO SCALE IS ESTIMATED (SC_ALBEDO 1)");
    if (!positive(f.rprAmRatio)) breaksRule("RPR_AM_RATIO", rule);
    if (!positive(f.rprCoeffC)) breaksRule("RPR_COEFF_C", rule);
  }
}

}  // namespace

bool dynamicalParameters(const LowdynOptions& o) {
  const ForceOptions& f = o.frc;
  const EstimationOptions& e = o.est;
  if (o.ephorb == 1) return false;
  if (e.rD != 0 || e.sY != 0 || e.wX != 0 || e.rDSinCos != 0 || e.sYSinCos != 0 || e.wXSinCos != 0) return true;
  if (e.scDirrad == 1 || e.scAlbedo == 1 || e.estDrag == 1 || e.offAcc == 1 || e.sclAcc == 1) return true;
  if (f.potEst != 1) return false;
  if (f.potLim == 1) return f.potLimN >= 2 && f.potLimM >= 0;
  for (int k = 0; k < f.potInd && k < ForceOptions::MAXPOTIND; ++k) {
    const auto& p = f.potIndNm[static_cast<std::size_t>(k)];
    if (p[0] >= 2 && p[1] >= 0 && p[1] <= p[0]) return true;
  }
  return false;
}

int coefficientDegree(const LowdynOptions& o) {
  const ForceOptions& f = o.frc;
  if (o.ephorb == 1 || f.potEst != 1) return 0;
  if (f.potLim == 1) return f.potLimN >= 2 && f.potLimM >= 0 ? f.potLimN : 0;
  int n = 0;
  for (int k = 0; k < f.potInd && k < ForceOptions::MAXPOTIND; ++k) {
    const auto& p = f.potIndNm[static_cast<std::size_t>(k)];
    if (p[0] >= 2 && p[1] >= 0 && p[1] <= p[0]) n = std::max(n, p[0]);
  }
  return n;
}

// The tables of the ephemeris mode that end somewhere: the JPL ephemeris (JPLEPH, the
// Sun and the Moon on a grid of a day around every epoch) and the pole file (POLE)
// when the run reads its values (EOP_PA CORRECT: over the arc) or
// its observed celestial-pole offsets (every nutation matrix).  The analytical series
// of the Sun and the Moon, precession and nutation hold for every year.
void checkEpochTables(const LowdynOptions& o) {
  if (o.ephorb != 1) return;
  std::string name;
  int irc = 0;
  GTFLNA(0, "JPLEPH", name, irc);
  if (irc == 0 && name.find_first_not_of(' ') != std::string::npos) {
    double first = 0, last = 0;
    JPLSPN(first, last);
    checkEpochInSpan(o, "THE JPL EPHEMERIS (KEYWORD JPLEPH)", name, first - 2400000.5, last - 2400000.5, 1.0, 2.0);
  }
  name.clear();
  GTFLNA(0, "POLE", name, irc);
  if (irc == 0 && name.find_first_not_of(' ') != std::string::npos) {
    double first = 0, last = 0;
    int cpo = 1;
    const bool any = POLSPN(name, first, last, cpo);
    if (o.frc.eopPa == 1 || cpo == 2) {
      if (!any) first = last = 0.0;
      checkEpochInSpan(o, o.frc.eopPa == 1 ? "THE POLE FILE (KEYWORD POLE, EOP_PA CORRECT)"
                                           : "THE OBSERVED CELESTIAL-POLE OFFSETS OF THE POLE FILE (KEYWORD POLE)",
                       name, first, last + 1.0 / 1440.0, 0.0, o.frc.eopPa == 1 ? 0.0 : 0.1);
    }
  }
  name.clear();
  // The SP3 file of the ephemeris (EPHFILE) writes each Earth-fixed coordinate in km in
  // F14.6: an orbit whose apocentre a(1+e) lies beyond 999999.999999 km would be
  // written as stars, which no reader reads back.
  GTFLNA(0, "EPHFILE", name, irc);
  if (irc == 0 && name.find_first_not_of(' ') != std::string::npos &&
      !(o.ele[0] * (1.0 + o.ele[1]) <= PREC_MAXSP3KM * 1000.0)) {
    const std::string key = o.useRev ? "REV_PER" : "SEMI_MAJOR";
    const double mostKm = std::floor(PREC_MAXSP3KM / (1.0 + o.ele[1]) * 1000.0) / 1000.0;
    char apo[40], most[40];
    std::snprintf(apo, sizeof apo, "%.3f", o.ele[0] * (1.0 + o.ele[1]) / 1000.0);
    std::snprintf(most, sizeof most, "%.3f", mostKm);
    std::string expected = std::string("A SEMI-MAJOR AXIS OF AT MOST ") + most + " KM WITH ECCENTRICITY " +
                           first("ECCENTRICITY") + " AND EPHFILE (APOCENTRE SEMI_MAJOR*(1+ECCENTRICITY) AT MOST " +
                           "999999.999 KM); ANY WITHOUT EPHFILE";
    table().reportRule(key, first(key), expected,
                       {std::string("THE SP3 FILE OF KEYWORD EPHFILE CANNOT HOLD THE ORBIT: ITS APOCENTRE IS ") + apo +
                            " KM",
                        "FILE: " + trimRight(name),
                        "ITS RECORDS HOLD EACH EARTH-FIXED COORDINATE IN KM IN F14.6 (AT MOST 999999.999999)"});
    EXITRC(2);
  }
  name.clear();
  // The SP3 file of the ephemeris (EPHFILE): its header gives the first epoch as a GPS
  // week (I4, weeks 0 to 9999 from 1980-01-06) and an MJD (I5, at most 99999, in
  // 2132): an arc that starts outside both fields is refused, naming the file.
  GTFLNA(0, "EPHFILE", name, irc);
  if (irc == 0 && name.find_first_not_of(' ') != std::string::npos) {
    constexpr double kFirstWeek = SP3_FIRST_START, lastStart = SP3_LAST_START;
    if (!(o.epoch >= kFirstWeek && o.epoch < lastStart)) {
      int y1 = 0, y2 = 0, m = 0;
      double d = 0;
      MJDDAT(kFirstWeek, y1, m, d);
      MJDDAT(lastStart, y2, m, d);
      table().reportRule(
          "YEAR", first("YEAR"),
          "A YEAR FROM " + std::to_string(y1) + " TO " + std::to_string(y2) + " WITH EPHFILE (INITIAL EPOCHS " +
              m2::epochText(kFirstWeek) + " TO " + m2::epochText(lastStart) + "); ANY YEAR WITHOUT EPHFILE",
          {"THE SP3 FILE OF KEYWORD EPHFILE CANNOT HOLD THE INITIAL EPOCH " + m2::epochText(o.epoch),
           "FILE: " + trimRight(name),
           "ITS HEADER HOLDS THE FIRST EPOCH AS A GPS WEEK (I4, FROM 1980-01-06) AND AN MJD (I5)"});
      EXITRC(2);
    }
  }
}


void RDLDYX(LowdynOptions& o, const ZonalC20& c20) {
  readOptions(o, c20);
  // A keyword the options need that the input file lacks is named before the options
  // are checked against each other (its stand-in value would be blamed otherwise).
  CKKEYS();
  checkOptions(o);
}

}  // namespace tl
