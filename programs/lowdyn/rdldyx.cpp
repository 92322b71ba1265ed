// RDLDYX: options of a LOWDYN run.
#include "rdldyx.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "calendar.h"
#include "constants.h"
#include "exitrc.h"
#include "fmt.h"
#include "freefmt.h"
#include "gravity.h"
#include "keys.h"
#include "textutil.h"
#include "unitnr.h"
#include "units.h"
#include "varqua.h"

namespace tl {

namespace {

const std::string B16(16, ' ');

// All values of KEYWORD (READKEYS reports a missing keyword and gives one blank value).
std::vector<std::string> values(const std::string& keyword) {
  std::vector<std::string> v;
  int irc = 0;
  READKEYS(keyword, v, irc);
  if (v.empty()) v.emplace_back();
  return v;
}
std::string first(const std::string& keyword) { return values(keyword).front(); }

[[noreturn]] void badValue(const std::string& keyword, const std::string& value, const char* expected) {
  const int lu = UNITNR.LUERR;
  writeLine(lu, "");
  writeLine(lu, " *** SR RDLDYX: " + std::string(expected) + " EXPECTED FOR KEYWORD " + keyword);
  writeLine(lu, B16 + "VALUE: \"" + trimRight(value) + "\"");
  writeLine(lu, "");
  EXITRC(2);
}

// A value that converts but lies outside the range the run can use: the keyword,
// its value and the allowed range; the run ends before anything is computed.
[[noreturn]] void outOfRange(const std::string& keyword, const std::string& allowed) {
  const int lu = UNITNR.LUERR;
  writeLine(lu, "");
  writeLine(lu, " *** SR RDLDYX: VALUE OUT OF RANGE FOR KEYWORD " + keyword);
  writeLine(lu, B16 + "VALUE:   \"" + trimRight(first(keyword)) + "\"");
  writeLine(lu, B16 + "ALLOWED: " + allowed);
  writeLine(lu, "");
  EXITRC(2);
}

// A gravity-field degree above the field's table (coefficients of degrees 0 to
// MAXDEG), requested under KEYWORD.
[[noreturn]] void degreeTooLarge(const std::string& keyword, int n) {
  const int lu = UNITNR.LUERR;
  writeLine(lu, "");
  writeLine(lu, " *** SR RDLDYX: ORDER/DEGREE OF EARTH ");
  writeLine(lu, B16 + "POTENTIAL TERMS IS TOO LARGE");
  writeLine(lu, B16 + "REQUESTED ORDER/DEGREE   >=" + formatI(n, 4));
  writeLine(lu, B16 + "MAX. ORDER OF POTENTIAL   :" + formatI(MAXDEG, 4));
  writeLine(lu, B16 + "KEYWORD: " + keyword);
  writeLine(lu, "");
  EXITRC(2);
}

// The legal range of every numeric option, checked as soon as its value is read
// (a keyword that the mode does not read is not checked; the iteration and arc
// limits, read in every mode but used only by the orbit determination, are checked
// by checkOptions for that mode alone).  Switches are 0 or 1;
// degrees, orders, masses, coefficients and sigmas are not negative; the upper
// bounds are those of the arrays and files an option feeds, of the panel, or of
// physics (the largest area-to-mass ratio of any object in orbit, the largest solar
// flux and geomagnetic index).  Ranges that depend on another option (order at most
// degree, the tabulation epochs of the arc) are checked where both are known.
struct OptionRange {
  const char* keyword;
  double min, max;
  bool minOpen;         // the minimum itself is not allowed
  const char* allowed;  // the range as the message states it
};

const OptionRange RANGES[] = {
    {"BOOK_VANTREL", 0, 1, false, "0 OR 1"},
    {"SCREEN_OBS", 0, 1, false, "0 OR 1"},
    {"SCREEN_OBS_AFTER", 0, LOWDYN_MAXITER, false, "0 TO 50"},
    {"YEAR", 1960, 2060, false, "1960 TO 2060"},
    {"MONTH", 1, 12, false, "1 TO 12"},
    {"DAY", 0, 32, false, "0 TO 32"},
    {"INT_LENGTH", -LOWDYN_MAXDAYS, LOWDYN_MAXDAYS, false,
     "-36525 TO 36525 (DAYS; A NEGATIVE VALUE IS TAKEN POSITIVE)"},
    {"LONG_NODE", 0, 1, false, "0 OR 1"},
    {"ECCENTRICITY", 0, 1, false, "0 TO BELOW 1"},
    {"INCLINATION", 0, 180, false, "0 TO 180 (DEGREES)"},
    {"NODE", -360, 360, false, "-360 TO 360 (DEGREES)"},
    {"PERIHELION", -360, 360, false, "-360 TO 360 (DEGREES)"},
    {"PERIHELION_PASSING", -1e9, 1e9, false, "-1E9 TO 1E9 (SECONDS)"},
    {"USE_REV", 0, 1, false, "0 OR 1"},
    {"REV_PER", 0, 1000, true, "GREATER THAN 0, AT MOST 1000 (SIDEREAL DAYS)"},
    {"SEMI_MAJOR", 0, 1e6, true, "GREATER THAN 0, AT MOST 1000000 (KM)"},
    {"TAB_INT", 0, 1440, true, "GREATER THAN 0, AT MOST 1440 (MINUTES)"},
    {"SAMP_TAB", 1, 10000, false, "1 TO 10000"},
    {"NUMBER_REV", -1, 100, false, "-1 TO 100"},
    {"UPPER_N", 0, INT_MAX, false, "0 TO 120"},  // above 120: the field's own message
    {"UPPER_M", 0, MAXDEG, false, "0 TO UPPER_N"},
    {"POT_EST", 0, 1, false, "0 OR 1"},
    {"POT_LIM", 0, 1, false, "0 OR 1"},
    {"POT_LIM_N", 0, INT_MAX, false, "0 TO 120"},
    {"POT_LIM_M", 0, MAXDEG, false, "0 TO POT_LIM_N"},
    {"POT_IND", 0, 1, false, "0 OR 1"},
    {"SUNGRAV", 0, 1, false, "0 OR 1"},
    {"MOONGRAV", 0, 1, false, "0 OR 1"},
    {"TIDES", 0, 1, false, "0 OR 1"},
    {"GENREL", 0, 1, false, "0 OR 1"},
    {"NGR_ACC", 0, 1, false, "0 OR 1"},
    {"DRAG_AM_RATIO", 0, 100, false, "0 TO 100 (M**2/KG)"},
    {"DRAG_COEFF_C", 0, 10, false, "0 TO 10"},
    {"DRAG_SOLAR", 0, 500, false, "0 TO 500 (SOLAR FLUX UNITS)"},
    {"DRAG_MAG", 0, 400, false, "0 TO 400 (AP)"},
    {"RPR_AM_RATIO", 0, 100, false, "0 TO 100 (M**2/KG)"},
    {"RPR_COEFF_C", 0, 10, false, "0 TO 10"},
    {"RPR0", 0, 1, false, "0 OR 1"},
    {"ROCKIV", 0, 1, false, "0 OR 1"},
    {"AIRDRAG", 0, 1, false, "0 OR 1"},
    {"ALBEDO", 0, 1, false, "0 OR 1"},
    {"RMS_APRIORI", 0, 1e6, true, "GREATER THAN 0, AT MOST 1000000 (M)"},
    {"INTEGRATION_ORDER", 2, 30, false, "2 TO 30"},
    {"INITIAL_STEP", 0, 86400, true, "GREATER THAN 0, AT MOST 86400 (SECONDS)"},
    {"ITER_STEP", 0, 20, false, "0 TO 20"},
    {"MAXVEL", 0, 1, true, "GREATER THAN 0, AT MOST 1 (M/S)"},  // then limited to the speed's range
    {"CREATE_STD", 0, 1, false, "0 OR 1"},
    {"CREATE_EPHFILE", 0, 1, false, "0 OR 1"},
    {"CREATE_TABOUT", 0, 1, false, "0 OR 1"},
    {"SPAC_SP3_TAB", 0, 86400, true, "GREATER THAN 0, AT MOST 86400 (SECONDS)"},
    {"STD_ORDER", 0, LOWDYN_MAXSTDORD, false, "0 TO 20"},
    {"STD_LENGTH", 0, 86400, true, "GREATER THAN 0, AT MOST 86400 (SECONDS)"},
    {"RMS_RATIO_1", 0, 1e6, false, "0 TO 1000000"},
    {"RMS_RATIO_2", 0, 1e6, false, "0 TO 1000000"},
    {"RMS_MIN_POS", 0, 1e6, false, "0 TO 1000000 (M)"},
    {"RMS_MIN_PPD", 0, 1e6, false, "0 TO 1000000 (M)"},
    {"OFF_ACC", 0, 1, false, "0 OR 1"},
    {"SCL_ACC", 0, 1, false, "0 OR 1"},
    {"ESTDRAG", 0, 1, false, "0 OR 1"},
    {"OFFSET_ESTIMATE", 0, 1, false, "0 OR 1"},
    {"NEW_OFFSET_GAP", 0, 2147483647.0, false, "0 TO 2147483647 (SECONDS)"},
    {"R_D", 0, 1, false, "0 OR 1"},
    {"S_Y", 0, 1, false, "0 OR 1"},
    {"W_X", 0, 1, false, "0 OR 1"},
    {"R_D_SINCOS", 0, 1, false, "0 OR 1"},
    {"S_Y_SINCOS", 0, 1, false, "0 OR 1"},
    {"W_X_SINCOS", 0, 1, false, "0 OR 1"},
    {"SC_DIRRAD", 0, 1, false, "0 OR 1"},
    {"SC_ALBEDO", 0, 1, false, "0 OR 1"},
    {"STOCH_MAN", 0, 1, false, "0 OR 1"},
    {"GAP_STOCH_R", 0, 2147483647.0, false, "0 (NONE) TO 2147483647 (MINUTES)"},
    {"GAP_STOCH_S", 0, 2147483647.0, false, "0 (NONE) TO 2147483647 (MINUTES)"},
    {"GAP_STOCH_W", 0, 2147483647.0, false, "0 (NONE) TO 2147483647 (MINUTES)"},
    {"RMS_STOCH_R", 0, 1e6, false, "0 TO 1000000 (MM/S)"},
    {"RMS_STOCH_S", 0, 1e6, false, "0 TO 1000000 (MM/S)"},
    {"RMS_STOCH_W", 0, 1e6, false, "0 TO 1000000 (MM/S)"},
};

// A value read under KEYWORD outside its range (or not a finite number) ends the run.
void checkRange(const std::string& keyword, double x) {
  for (const OptionRange& r : RANGES) {
    if (keyword != r.keyword) continue;
    const bool below = r.minOpen ? !(x > r.min) : !(x >= r.min);
    if (below || !(x <= r.max)) outOfRange(keyword, r.allowed);
    // The eccentricity of an ellipse stays below 1.
    if (keyword == "ECCENTRICITY" && !(x < 1.0)) outOfRange(keyword, r.allowed);
    return;
  }
}

// Kind text: code of the listed word equal to the value.  Any other text (also a
// blank value or a word of another case) is not one of the choices and ends the run.
int textCode(const std::string& keyword, std::initializer_list<std::pair<const char*, int>> words) {
  const std::string v = trimRight(first(keyword));
  std::string allowed;
  for (const auto& [word, code] : words) {
    if (v == word) return code;
    allowed += (allowed.empty() ? "" : ", ") + std::string(word);
  }
  outOfRange(keyword, "ONE OF " + allowed);
}

// Free-format integer: the first item of a text; a null item keeps TARGET.
void freeInt(const std::string& keyword, const std::string& text, int& target) {
  const FreeItems items = splitFree(text, 1);
  if (!items.items.empty() && items.items[0].null) return;
  long long x = 0;
  if (items.items.empty() || !freeInteger(items.items[0], x) || x < INT_MIN || x > INT_MAX)
    badValue(keyword, text, "AN INTEGER");
  target = static_cast<int>(x);
}

// Kind int: first number of the first value; BLANK, when given, is stored for a blank value.
int readInt(const std::string& keyword, int current = 0, std::optional<int> blank = {}) {
  const std::string v = first(keyword);
  if (blank && trimRight(v).empty()) return *blank;
  freeInt(keyword, v, current);
  checkRange(keyword, current);
  return current;
}

// Kind real.
double readReal(const std::string& keyword, double current = 0.0, std::optional<double> blank = {}) {
  const std::string v = first(keyword);
  if (blank && trimRight(v).empty()) return *blank;
  const FreeItems items = splitFree(v, 1);
  if (!items.items.empty() && items.items[0].null) return current;
  double x = 0.0;
  if (items.items.empty() || !freeReal(items.items[0], x)) badValue(keyword, v, "A REAL NUMBER");
  checkRange(keyword, x);
  return x;
}

// Kind I4: the first four characters as an integer field (blanks ignored).
int readI4(const std::string& keyword) {
  const std::string v = first(keyword);
  long long x = 0;
  if (!readIntField(v.substr(0, 4), x)) badValue(keyword, v, "AN INTEGER (I4)");
  checkRange(keyword, static_cast<double>(x));
  return static_cast<int>(x);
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

void readOptions(LowdynOptions& o, const ZonalC20& c20) {
  ForceOptions& f = o.frc;
  EstimationOptions& e = o.est;
  const int lu = UNITNR.LUERR;
  const double deg = CONSTS.PI / 180.0;

  // Start values: the switch and estimation records all 0, no arc limits.
  {
    ForceOptions fresh;
    f.genrel = f.moongrav = f.sungrav = f.upperN = f.upperM = f.tides = f.albedo = f.rpr0 = f.airdrag = 0;
    f.field10 = f.rockiv = f.ngrAcc = f.potEst = f.potLim = f.potLimN = f.potLimM = f.potInd = 0;
    f.field18 = f.field19 = f.field20 = 0;
    f.potIndNm = fresh.potIndNm;
    f.rswDyx = 0;
    f.integrationOrderVar = 0;
    e = EstimationOptions();
    e.newArcAfter = e.newArcGap = 10000000;
  }

  // 1-3. Satellite type, book option, mode.
  f.sattyp = textCode("SATTYP", {{"LEO", 2}, {"GPS/GLONASS", 1}});
  if (f.sattyp == 2) f.rockiv = 0;
  const bool leo = f.sattyp == 2;
  o.bookVantrel = readInt("BOOK_VANTREL", o.bookVantrel);
  o.ephorb = textCode("EPHORB", {{"EPHEMERIS", 1}, {"ORBIT_DET(PSEUDO_OBS)", 2}, {"ORBIT_DET(ANGLES)", 3}});

  // 4-5. Screening.
  if (o.ephorb == 3 || (o.ephorb == 2 && leo)) {
    e.screenObs = readInt("SCREEN_OBS", e.screenObs);
    e.screenObsAfter = e.screenObs == 1 ? readInt("SCREEN_OBS_AFTER", e.screenObsAfter) : 0;
  } else if (o.ephorb == 2) {
    e.screenObsAfter = 0;
  }

  // 6-22. A-priori orbit of the ephemeris mode.
  if (o.ephorb == 1) {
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
    f.eopPa = textCode("EOP_PA", {{"CORRECT", 1}, {"NONE", 2}});
  } else {
    f.eopPa = 1;
  }

  // 23-30. Gravity field and its estimated coefficients.
  f.upperN = readI4("UPPER_N");
  if (f.upperN > MAXDEG) degreeTooLarge("UPPER_N", f.upperN);
  f.upperM = readI4("UPPER_M");
  if (f.upperM > f.upperN) outOfRange("UPPER_M", "0 TO UPPER_N");
  f.potEst = readI4("POT_EST");
  if (f.potEst == 1) {
    f.potLim = readI4("POT_LIM");
    if (f.potLim == 1) {
      f.potLimN = readI4("POT_LIM_N");
      if (f.potLimN > MAXDEG) degreeTooLarge("POT_LIM_N", f.potLimN);
      f.potLimM = readI4("POT_LIM_M");
      if (f.potLimM > f.potLimN) outOfRange("POT_LIM_M", "0 TO POT_LIM_N");
    }
    f.potInd = readI4("POT_IND");
    if (f.potInd == 1) {
      std::vector<std::string> list;
      int irc = 0;
      // A missing keyword gives one blank value, a negative count an empty list (no
      // coefficient).
      READKEYS("POT_IND_NM", list, irc);
      const int n = static_cast<int>(list.size());
      if (n > ForceOptions::MAXPOTIND) {
        writeLine(lu, "");
        writeLine(lu, " ### SR RDLDYX: TOO MANY GEOPOTENTIAL PARAMETER REQUESTS");
        writeLine(lu, "                NUMBER REQUESTED: " + formatI(n, 4));
        writeLine(lu, "                MAXIMUM NUMBER:   " + formatI(ForceOptions::MAXPOTIND, 4));
        writeLine(lu, "");
        EXITRC(2);
      }
      for (int i = 0; i < n; ++i) {
        const std::string& line = list[static_cast<std::size_t>(i)];
        const FreeItems tokens = splitFree(line, 2);
        if (tokens.items.size() < 2) badValue("POT_IND_NM", line, "DEGREE AND ORDER");
        auto& pair = f.potIndNm[static_cast<std::size_t>(i)];
        freeInt("POT_IND_NM", tokens.items[0].text, pair[0]);
        freeInt("POT_IND_NM", tokens.items[1].text, pair[1]);
        // The variational equations hold one coefficient of a table of degrees up to
        // MAXDEG; a negative degree or order would never be set up and be lost.
        if (pair[0] > MAXDEG) degreeTooLarge("POT_IND_NM", pair[0]);
        if (pair[0] < 0 || pair[1] < 0 || pair[1] > pair[0])
          badValue("POT_IND_NM", line, "A DEGREE NOT BELOW 0 AND AN ORDER FROM 0 TO THE DEGREE");
      }
      f.potInd = n;
    }
  }

  // 31-45. Force-model switches and values.
  f.sungrav = readInt("SUNGRAV");
  f.moongrav = readInt("MOONGRAV");
  f.tides = readInt("TIDES");
  f.genrel = readInt("GENREL");
  f.ngrAcc = readInt("NGR_ACC");
  f.dragAmRatio = readReal("DRAG_AM_RATIO", f.dragAmRatio);
  f.dragCoeffC = readReal("DRAG_COEFF_C", f.dragCoeffC);
  f.dragSolar = readReal("DRAG_SOLAR", f.dragSolar);
  f.dragMag = readReal("DRAG_MAG", f.dragMag);
  f.rprAmRatio = readReal("RPR_AM_RATIO", f.rprAmRatio);
  f.rprCoeffC = readReal("RPR_COEFF_C", f.rprCoeffC);
  if (f.ngrAcc == 0) {
    f.rpr0 = readInt("RPR0");
    // The block model of navigation satellites: never for a low satellite (whose
    // SATTYP has already set it to 0).
    f.rockiv = (o.ephorb == 2 && f.rpr0 != 1 && !leo) ? readInt("ROCKIV") : 0;
    f.airdrag = readInt("AIRDRAG");
    f.albedo = readInt("ALBEDO");
  }

  // 46-50. A-priori sigma and the orbit integration.
  o.rmsApriori = readReal("RMS_APRIORI", o.rmsApriori);
  f.integrationOrder = readInt("INTEGRATION_ORDER", f.integrationOrder);
  f.initialStep = readReal("INITIAL_STEP", f.initialStep);
  f.iterStep = readInt("ITER_STEP", f.iterStep);
  f.maxvel = readReal("MAXVEL", f.maxvel);

  // 51-56. Result files of a low satellite's orbit determination.
  if (o.ephorb == 2 && leo) {
    o.createStd = readInt("CREATE_STD", o.createStd);
    o.createEphfile = readInt("CREATE_EPHFILE", o.createEphfile);
    o.createTabout = readInt("CREATE_TABOUT", o.createTabout);
    if (o.createEphfile != 0 || o.createTabout != 0) o.spacSp3Tab = readReal("SPAC_SP3_TAB", o.spacSp3Tab);
    if (o.createStd == 1) {
      o.stdOrder = readInt("STD_ORDER", o.stdOrder);
      o.stdTotal = 0.0;
      o.stdLength = readReal("STD_LENGTH", o.stdLength);
    }
  } else {
    o.createStd = 0;
    o.stdLength = 0.0;
  }

  // 57-58. Variational equations.
  f.neq = o.ephorb == 1 ? 3 : 21;
  f.integrationOrderVar = readInt("INTEGRATION_ORDER_VAR");
  f.stepVar = readReal("STEP_VAR", f.stepVar);

  // 59-63. Observation files and their screening limits.
  e.tabsp3 = textCode("TABSP3", {{"SP3", 1}, {"TAB", 2}, {"PPD", 4}});
  if (e.tabsp3 == 4) {
    o.rmsRatio[0] = readReal("RMS_RATIO_1", o.rmsRatio[0]);
    o.rmsRatio[1] = readReal("RMS_RATIO_2", o.rmsRatio[1]);
    o.rmsMin[0] = readReal("RMS_MIN_POS", o.rmsMin[0]);
    o.rmsMin[1] = readReal("RMS_MIN_PPD", o.rmsMin[1]);
  }

  // 64-73. Satellite, iterations, arcs, low-satellite estimation switches.
  if (leo) {
    first("SATNUM");
    e.satnum = -99;
  } else {
    e.satnum = readInt("SATNUM", e.satnum, -99);
    if (e.satnum != -99 && (e.satnum < 1 || e.satnum > 999)) outOfRange("SATNUM", "-99 (NONE) OR 1 TO 999");
  }
  e.field25 = 0;
  e.numIterOdet = readInt("NUM_ITER_ODET");
  e.newArcGap = readInt("NEW_ARC_GAP", e.newArcGap, 10000000);
  if (o.ephorb == 2) {
    e.newArcAfter = readInt("NEW_ARC_AFTER", e.newArcAfter, 10000000);
  } else {
    e.newArcAfter = e.newArcGap = 10000000;
  }
  if (leo) {
    e.offAcc = readInt("OFF_ACC");
    e.sclAcc = readInt("SCL_ACC");
    e.estDrag = readInt("ESTDRAG");
    e.screenObs = readInt("SCREEN_OBS", e.screenObs);
    e.offsetEstimate = readInt("OFFSET_ESTIMATE");
    e.newOffsetGap = readInt("NEW_OFFSET_GAP", e.newOffsetGap, 2147483647);
  }

  // 74-82. Empirical accelerations and scale factors.
  f.rswDyx = textCode("RSW_DYX", {{"RSW", 1}, {"DYX", 2}});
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

  // 83-90. Stochastic pulses.
  if (textCode("STOPUL", {{"0", 0}, {"1", 1}}) != 1) return;
  e.stopul = 1;
  e.stochMan = readInt("STOCH_MAN");
  static const char* const gaps[3] = {"GAP_STOCH_R", "GAP_STOCH_S", "GAP_STOCH_W"};
  static const char* const sigmas[3] = {"RMS_STOCH_R", "RMS_STOCH_S", "RMS_STOCH_W"};
  for (int k = 0; k < 3; ++k) o.gapStoch[k] = readReal(gaps[k], o.gapStoch[k], 2147483647.0);
  for (int k = 0; k < 3; ++k) o.rmsStoch[k] = readReal(sigmas[k], o.rmsStoch[k]);
}

bool positive(double x) { return x > 0.0 && std::isfinite(x); }

// The options that size a loop, an output or an allocation of the run, against the
// limits of the arrays and files they feed.  The limits that depend on the arcs
// (standard-orbit intervals, variational sub-intervals, tabulation epochs of the
// orbit files) are checked by the main program once the arcs are known.
void checkOptions(const LowdynOptions& o) {
  const ForceOptions& f = o.frc;
  const EstimationOptions& e = o.est;
  // The collocation polynomial of a second-order system has degree 2 at least (a
  // degree above 17 the integrator lowers to 17 with its message).
  if (f.integrationOrder < 2) outOfRange("INTEGRATION_ORDER", "AT LEAST 2");
  if (o.ephorb == 1) {
    // Tabulation epochs of the ephemeris mode over the arc.
    if (!std::isfinite(o.intLength)) outOfRange("INT_LENGTH", "A FINITE NUMBER (DAYS)");
    // The test satellite's orbit: an ellipse whose perigee lies above the Earth's
    // surface (a collocation through the Earth's centre never ends).
    const double e = o.ele[1];
    if (!(e >= 0.0 && e < 1.0)) outOfRange("ECCENTRICITY", "0 TO BELOW 1");
    if (!(o.ele[0] * (1.0 - e) >= CONSTS.AE))
      outOfRange(o.useRev ? "REV_PER" : "SEMI_MAJOR",
                 "AN ORBIT WHOSE PERIGEE SEMI_MAJOR*(1-ECCENTRICITY) IS AT LEAST AE (KM)");
    if (!positive(o.tabInt)) outOfRange("TAB_INT", "GREATER THAN 0 (MINUTES)");
    // The rule as the message states it: INT_LENGTH*1440/TAB_INT at most 1000000
    // (tabulation intervals; the epochs at both ends of the arc make one more).  The
    // ratio is formed in floating point: a value that meets the rule exactly (1 day
    // at 0.00144 minutes) may come out a few units of the last place above it.
    if (o.intLength * 1440.0 / o.tabInt > LOWDYN_MAXTABEPO * (1.0 + 1e-12))
      outOfRange("TAB_INT", "AT LEAST INT_LENGTH*1440/" + std::to_string(LOWDYN_MAXTABEPO) + " MINUTES (AT MOST " +
                                std::to_string(LOWDYN_MAXTABEPO) + " TABULATION INTERVALS)");
    return;
  }
  if (e.numIterOdet < 1 || e.numIterOdet > LOWDYN_MAXITER)
    outOfRange("NUM_ITER_ODET", "1 TO " + std::to_string(LOWDYN_MAXITER));
  if (o.ephorb == 2) {
    // A limit of 0 makes every observation an arc of its own, and such arcs are dropped.
    if (e.newArcGap < 1 || e.newArcGap > 10000000) outOfRange("NEW_ARC_GAP", "1 TO 10000000 (MINUTES)");
    if (e.newArcAfter < 1 || e.newArcAfter > 10000000) outOfRange("NEW_ARC_AFTER", "1 TO 10000000 (MINUTES)");
  }
  if (o.createStd == 1) {
    if (!positive(o.stdLength)) outOfRange("STD_LENGTH", "GREATER THAN 0 (SECONDS)");
    if (o.stdOrder < 0 || o.stdOrder > LOWDYN_MAXSTDORD)
      outOfRange("STD_ORDER", "0 TO " + std::to_string(LOWDYN_MAXSTDORD));
  }
  if ((o.createTabout == 1 || o.createEphfile == 1) && !positive(o.spacSp3Tab))
    outOfRange("SPAC_SP3_TAB", "GREATER THAN 0 (SECONDS)");
  // The variational equations of dynamical parameters are integrated over
  // sub-intervals of STEP_VAR hours with INTEGRATION_ORDER_VAR points each; fitting
  // the six elements alone does not use them.
  if (dynamicalParameters(o)) {
    if (!positive(f.stepVar)) outOfRange("STEP_VAR", "GREATER THAN 0 (HOURS)");
    if (f.integrationOrderVar < 1 || f.integrationOrderVar > Varqua::MAXNQ)
      outOfRange("INTEGRATION_ORDER_VAR", "1 TO " + std::to_string(Varqua::MAXNQ));
  }
  // A drag scale cannot be estimated from a drag that is zero: its partials vanish and
  // the normal equations are singular.
  if (e.estDrag == 1) {
    if (!positive(f.dragAmRatio)) outOfRange("DRAG_AM_RATIO", "GREATER THAN 0 WHEN THE DRAG SCALE IS ESTIMATED (ESTDRAG 1)");
    if (!positive(f.dragCoeffC)) outOfRange("DRAG_COEFF_C", "GREATER THAN 0 WHEN THE DRAG SCALE IS ESTIMATED (ESTDRAG 1)");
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

void RDLDYX(LowdynOptions& o, const ZonalC20& c20) {
  readOptions(o, c20);
  checkOptions(o);
}

}  // namespace tl
