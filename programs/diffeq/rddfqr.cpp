#include <cctype>
#include <climits>
#include <iterator>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "diffeq.h"
#include "exitrc.h"
#include "fmt.h"
#include "freefmt.h"
#include "keys.h"
#include "opttable.h"
#include "textutil.h"
#include "unitnr.h"
#include "units.h"

namespace tl {

namespace {

using B = OptionBound;

const char* const kTypes[] = {"EXP",           "COS",           "BESSEL",       "EXP(COS)",  "LEGENDRE",
                              "BESSEL(1ST_ORDER)", "COS(1ST_ORDER)", "PLEMO_EXAMPLE", "dY/dt=cos(t)",
                              "ERROR_COLL"};
// Order of the equation of each problem type (the conditions a polynomial must meet).
const int kOrder[] = {1, 2, 2, 1, 2, 1, 1, 2, 1, 2};
constexpr int kMaxLegendreEpochs = 30;  // the root table of the Legendre epochs
// EXP's interval end: e^-t written in D24.10 below 1E99 (ln 1E99 = 227.956).
constexpr double kExpLowestTright = -227.95;

const OptionTable& table() {
  static const OptionTable t(
      "RDDFQR",
      {
          // A type no word names has no equation: refused.
          choiceRow("PROBLEM_TYP", "Test problem", std::vector<std::string>(std::begin(kTypes), std::end(kTypes))),
          // The comparison evaluates degrees up to 39 (its coefficient table).
          intRow("INTEGRATION_ORDER", "Degree of the collocation polynomial", 0, B::Meaning, 39, B::Array),
          // The listing writes the arguments as F12.6: |t| at most 99999.999999.
          realRow("TRIGHT", "Right boundary of the interval", -99999.999999, B::Format, 99999.999999, B::Format),
          // Each point writes a record of about 100 bytes: 1E7 points are a GB.
          intRow("POINTS_TABULAR", "Number of comparison points", 0, B::Meaning, 10000000, B::Output),
          choiceRow("COLLOC_EPOCH", "Kind of collocation epochs", {"EQUIDISTANT", "CHEBYSHEV", "LEGENDRE"}),
          // The series of J_n holds 40 terms.
          intRow("BESSEL_POINTER", "Order of the Bessel function", 0, B::Meaning, 39, B::Array),
          // The root table of the Legendre polynomials ends at 30; two boundary
          // conditions need a degree of at least 1.
          intRow("LEGENDRE_DEGREE", "Degree of the Legendre polynomial", 1, B::Meaning, 30, B::Array),
          // The grid of the error function within the collocation degrees (up to 40).
          intRow("ERROR_T0", "Start point of the error function", 0, B::Meaning, 40, B::Array),
          intRow("ERROR_Q", "Degree of the error function", 3, B::Meaning, 40, B::Array),
      });
  return t;
}

void writeRecords(int unit, std::string_view layout, const fmt::Values& values = {}) {
  for (const auto& record : fmt::writeRecords(layout, values)) writeLine(unit, record);
}

// A number of KEYWORD in free format within its row; a missing keyword (reported by
// READKEYS) gives DEFAULTVALUE, the value the option's panel offers, to read the other
// options with: the run is refused once they are read (CKKEYS).  A value that is no number or lies outside is reported and counted in ERRORS.
// With DEMANDED false the keyword is only looked at: missing or blank it gives
// DEFAULTVALUE without a message, and it is not listed among the keywords the run needs.
double readNumber(const std::string& keyword, double defaultValue, int& errors, bool demanded = true) {
  const OptionRow& row = table().row(keyword);
  int irc = 0;
  const std::string value = demanded ? firstKeyValue(keyword, irc) : firstKeyValue(keyword);
  if (irc != 0) return defaultValue;
  if (!demanded && value.find_first_not_of(' ') == std::string::npos) return defaultValue;
  const FreeItems items = splitFree(value, 1);
  double x = 0.0;
  bool ok = !items.items.empty() && !items.items[0].null && !items.items[0].quoted;
  if (ok && row.integer) {
    long long n = 0;
    ok = freeInteger(items.items[0], n) && n >= INT_MIN && n <= INT_MAX;
    x = static_cast<double>(n);
  } else if (ok) {
    ok = freeReal(items.items[0].text, x);
  }
  if (!ok) {
    table().reportNotNumber(keyword, value, row.integer);
    ++errors;
    return defaultValue;
  }
  if (!table().inRange(keyword, x)) {
    table().reportRange(keyword, value);
    ++errors;
    return defaultValue;
  }
  return x;
}

int readInteger(const std::string& keyword, int defaultValue, int& errors, bool demanded = true) {
  return static_cast<int>(readNumber(keyword, defaultValue, errors, demanded));
}

// A choice: the 1-based index of the value among the row's words, else 0, reported and
// counted in ERRORS (also an empty value); 0 for a missing keyword (reported by
// READKEYS, named once the options are read).
int readChoice(const std::string& keyword, int& errors) {
  int irc = 0;
  bool refused = false;
  const std::string value = firstKeyValue(keyword, irc);
  if (irc != 0) return 0;
  const int k = table().choiceIndex(keyword, value, refused);
  if (refused) ++errors;
  return k + 1;
}

}  // namespace

const OptionTable& diffeqOptionTable() { return table(); }

// Every option is checked before anything is computed or written: a value outside its
// range or choices is reported, all options are read, and then the run ends with
// return code 2 when any was refused.  A keyword missing from the input file is
// reported by READKEYS and refuses the run once the options are read, before any
// value message (CKKEYS).  Each problem type reads the keywords it uses: TRIGHT only
// where the interval ends at it (not LEGENDRE, PLEMO_EXAMPLE and ERROR_COLL, whose
// intervals are fixed by the problem).
void RDDFQR(DiffeqOptions& o) {
  int errors = 0;
  o.ityp = readChoice("PROBLEM_TYP", errors);
  const int order = o.ityp > 0 ? kOrder[o.ityp - 1] : 1;

  // LEGENDRE's degree is LEGENDRE_DEGREE's: there INTEGRATION_ORDER is only looked at, for
  // the note that it is replaced (below), and may be missing or blank.
  constexpr int kNoOrder = -1;
  o.integrationOrder = readInteger("INTEGRATION_ORDER", o.ityp == 5 ? kNoOrder : 20, errors, o.ityp != 5);

  if (o.ityp == 5) {
    o.tleft = -1.0;
    o.tright = 1.0;
  } else if (o.ityp == 8) {
    o.tleft = -1.0;
    o.tright = 0.0;
  } else if (o.ityp == 10) {
    // The error function's interval follows from ERROR_T0 and ERROR_Q (setupProblem).
    o.tleft = 0.0;
    o.tright = 0.0;
  } else {
    o.tleft = 0.0;
    o.tright = readNumber("TRIGHT", 10.0, errors);
    // The interval starts at 0: an end at 0 leaves no interval.
    if (o.tright == 0.0) {
      int irc = 0;
      table().reportRule("TRIGHT", firstKeyValue("TRIGHT", irc), "( value not 0: the interval starts at TLEFT = 0 )");
      ++errors;
    }
  }

  // Each point writes a record (none for 0).
  o.pointsTabular = readInteger("POINTS_TABULAR", 101, errors);

  o.collocEpoch = readChoice("COLLOC_EPOCH", errors);

  if (o.ityp == 3)
    o.besselPointer = readInteger("BESSEL_POINTER", 0, errors);
  if (o.ityp == 6) o.besselPointer = 0;

  if (o.ityp == 5) {
    // Two boundary conditions need a degree of at least 1.
    o.legendreDegree = readInteger("LEGENDRE_DEGREE", 7, errors);
    if (errors == 0 && o.integrationOrder != kNoOrder && o.integrationOrder != o.legendreDegree) {
      writeRecords(UNITNR.LUERR, "(//' SR RDDFQR: Q=',I3,' SET TO DEGREE OF LEG POL=',I3)",
                   {o.integrationOrder, o.legendreDegree});
    }
    o.integrationOrder = o.legendreDegree;
  }

  if (o.ityp == 10) {
    // The error function's grid and degree, within the collocation degrees.
    o.errorT0 = readInteger("ERROR_T0", 0, errors);
    o.errorQ = readInteger("ERROR_Q", 10, errors);
  }

  // The degree against the problem: a polynomial of degree N meets the conditions of an
  // equation of order Q only for N >= Q - 1; the Bessel condition of order n needs
  // N >= n; Legendre epochs are N - Q + 1 roots of the table.
  if (o.ityp != 0 && errors == 0) {
    const std::string n = std::to_string(o.integrationOrder);
    const char* key = o.ityp == 5 ? "LEGENDRE_DEGREE" : "INTEGRATION_ORDER";
    if (o.integrationOrder < order - 1) {
      table().reportRule(key, n, "( value >= " + std::to_string(order - 1) + " for " + kTypes[o.ityp - 1] + " )");
      ++errors;
    }
    // EXP's solution e^-t on [TRIGHT, 0] must stay below 1E99: the D24.10 columns of the
    // result file write larger magnitudes without their exponent letter.
    if (o.ityp == 1 && o.tright < kExpLowestTright) {
      std::ostringstream value;
      value << o.tright;
      table().reportRule("TRIGHT", value.str(), "( value >= -227.95 for EXP: e**(-t) below 1E99 )");
      ++errors;
    }
    if (o.ityp == 3 && o.besselPointer > o.integrationOrder) {
      table().reportRule("BESSEL_POINTER", std::to_string(o.besselPointer), "( value <= INTEGRATION_ORDER = " + n + " )");
      ++errors;
    }
    if (o.collocEpoch == 3 && o.integrationOrder - order + 1 > kMaxLegendreEpochs) {
      table().reportRule(key, n,
                         "( value <= " + std::to_string(kMaxLegendreEpochs + order - 1) +
                             " with COLLOC_EPOCH LEGENDRE for " + kTypes[o.ityp - 1] + ": at most " +
                             std::to_string(kMaxLegendreEpochs) + " Legendre epochs )");
      ++errors;
    }
  }
  CKKEYS();
  if (errors != 0) EXITRC(2);

  if (o.collocEpoch == 1 && (o.ityp == 3 || o.ityp == 5 || o.ityp == 6 || o.ityp == 8)) {
    // The run is refused: " *** " and the keyword to change, with the problem it does not fit.
    writeRecords(UNITNR.LUERR,
                 "(//' *** SR RDDFQR: PROCESSING TERMINATED DUE'/'                INTEGRABLE SINGULARITIES'/"
                 "'                USE CHEBYSHEV OR LEGENDRE'/"
                 "'                (COLLOC_EPOCH EQUIDISTANT WITH PROBLEM_TYP ',A,':'/"
                 "'                THE EQUIDISTANT EPOCHS INCLUDE THE INTERVAL ENDS)'//)",
                 {std::string(kTypes[o.ityp - 1])});
    EXITRC(2);
  }
}

}  // namespace tl
