#include <cctype>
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
#include "options.h"
#include "textutil.h"
#include "unitnr.h"
#include "units.h"

namespace tl {

namespace {

const char* const kCaller = "RDDFQR";

// Ranges of the options:
// - the degree of the polynomial: the comparison evaluates degrees up to 39;
// - the comparison points, one record each: at most the panel's 10000;
// - the interval end: the listing writes the arguments as F12.6, so |TRIGHT| < 10000;
// - the Bessel order: the series of J_n holds 40 terms (n <= 39);
// - the Legendre degree and the Legendre epochs: the root table ends at 30;
// - the grid of the error function: the collocation degrees (up to 40), at least one
//   step between its first and its last point.
constexpr int kMaxDegree = 39;
constexpr int kMaxPoints = 10000;
constexpr double kMaxTright = 9999.0;
constexpr int kMaxBesselOrder = 39;
// - EXP's interval end: e^-t written in D24.10 below 1E99 (ln 1E99 = 227.956).
constexpr double kExpLowestTright = -227.95;
constexpr int kMaxLegendreDegree = 30;
constexpr int kMaxLegendreEpochs = 30;
constexpr int kMaxErrorGrid = 40;

const char* const kTypes[] = {"EXP",           "COS",           "BESSEL",       "EXP(COS)",  "LEGENDRE",
                              "BESSEL(1ST_ORDER)", "COS(1ST_ORDER)", "PLEMO_EXAMPLE", "dY/dt=cos(t)",
                              "ERROR_COLL"};
// Order of the equation of each problem type (the conditions a polynomial must meet).
const int kOrder[] = {1, 2, 2, 1, 2, 1, 1, 2, 1, 2};
const char* const kEpochs[] = {"EQUIDISTANT", "CHEBYSHEV", "LEGENDRE"};

void writeRecords(int unit, std::string_view layout, const fmt::Values& values = {}) {
  for (const auto& record : fmt::writeRecords(layout, values)) writeLine(unit, record);
}

// First value of KEYWORD (READKEYS reports a missing keyword).
std::string firstValue(const std::string& keyword, int& irc) {
  std::vector<std::string> values;
  READKEYS(keyword, values, irc);
  return values.empty() ? std::string() : values.front();
}

// The value as the report shows it: bytes that are no printable ASCII become '?'.
std::string shown(const std::string& v) {
  std::string s = trimRight(v);
  for (char& c : s)
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7e) c = '?';
  return s;
}

// A refused value, in the layout of the framework's option checks: the headline, the
// input file, the caller, the option, the value and the rule it breaks.
void report(const std::string& headline, const std::string& description, const std::string& value,
            const std::string& ruleLabel, const std::string& rule) {
  std::vector<std::string> input;
  int dummy = 0;
  READKEYS("", input, dummy);
  const std::string indent(16, ' ');
  const int lu = UNITNR.LUERR;
  writeLine(lu, "");
  writeLine(lu, " *** SR RDDFQR: " + headline);
  writeLine(lu, indent + "Input file:  " + (input.empty() ? std::string() : trimRight(input[0])));
  writeLine(lu, indent + "Called by:   " + kCaller);
  writeLine(lu, indent + "Option:      " + description);
  writeLine(lu, indent + "Bad value:   \" " + shown(value) + " \"");
  writeLine(lu, indent + ruleLabel + rule);
  writeLine(lu, "");
}

// Integer option in free format, within LOWER..UPPER; a value that is no integer or
// lies outside is reported by the framework's option check and counted in ERRORS. A
// missing keyword (reported by READKEYS) gives DEFAULTVALUE, the value the option's
// panel offers, and the run goes on.
int readInteger(const std::string& keyword, const std::string& description, int defaultValue, int lower,
                int upper, int& errors) {
  std::vector<std::string> values;
  int irc = 0, result = defaultValue;
  READKEYS(keyword, values, irc);
  if (irc != 0) return defaultValue;
  CkoptiArgs args;
  args.singleResult = &result;
  args.lowerBound = lower;
  args.upperBound = upper;
  args.errorValue = defaultValue;
  // Only the first value is used; the others are not checked.
  std::vector<std::string> first(values.begin(), values.begin() + (values.empty() ? 0 : 1));
  CKOPTI(1, keyword, first, kCaller, description, irc, errors, args);
  return result;
}

// Real option in free format; a missing keyword (reported by READKEYS) gives
// DEFAULTVALUE and the run goes on.  A value that is no number, or one outside
// -LIMIT..LIMIT or 0, is reported and counted in ERRORS.
double readReal(const std::string& keyword, const std::string& description, double defaultValue, double limit,
                int& errors) {
  int irc = 0;
  const std::string value = firstValue(keyword, irc);
  if (irc != 0) return defaultValue;
  const FreeItems items = splitFree(value, 1);
  double x = 0.0;
  if (items.items.empty() || items.items[0].null || items.items[0].quoted || !freeReal(items.items[0].text, x)) {
    report("A real number is expected for keyword \"" + trimRight(keyword) + "\"", description, value,
           "Expected:    ", "a number in free format");
    ++errors;
    return defaultValue;
  }
  if (!(std::fabs(x) <= limit) || x == 0.0) {
    const std::string l = std::to_string(static_cast<long long>(limit));
    report("The value for keyword \"" + trimRight(keyword) + "\" exceeds the range.", description, value,
           "Valid range: ", "( -" + l + " <= value <= " + l + ", value not 0 )");
    ++errors;
    return defaultValue;
  }
  return x;
}

// A choice: the 1-based index of the value among CHOICES, else 0, reported and
// counted in ERRORS (also an empty value and a missing keyword).
int readChoice(const std::string& keyword, const std::string& description, const char* const* choices, int n,
               int& errors) {
  int irc = 0;
  const std::string value = trimRight(firstValue(keyword, irc));
  for (int i = 0; i < n; ++i)
    if (value == choices[i]) return i + 1;
  std::string list;
  for (int i = 0; i < n; ++i) list += std::string(i ? " " : "") + choices[i];
  report("The value for keyword \"" + keyword + "\" is none of its choices.", description, value,
         "Choices:     ", list);
  ++errors;
  return 0;
}

}  // namespace

// Every option is checked before anything is computed or written: a value outside its
// range or choices is reported, all options are read, and then the run ends with
// return code 2 when any was refused.  A numeric keyword missing from the input file
// takes the value that DIFFEQ's panel offers (the example input file): TRIGHT 10.0,
// INTEGRATION_ORDER 20, POINTS_TABULAR 101, BESSEL_POINTER 0, LEGENDRE_DEGREE 7,
// ERROR_T0 0, ERROR_Q 10.
void RDDFQR(DiffeqOptions& o) {
  int errors = 0;
  o.ityp = readChoice("PROBLEM_TYP", "Test problem", kTypes, 10, errors);
  const int order = o.ityp > 0 ? kOrder[o.ityp - 1] : 1;

  o.integrationOrder =
      readInteger("INTEGRATION_ORDER", "Degree of the collocation polynomial", 20, 0, kMaxDegree, errors);

  if (o.ityp == 5) {
    o.tleft = -1.0;
    o.tright = 1.0;
  } else if (o.ityp == 8) {
    o.tleft = -1.0;
    o.tright = 0.0;
  } else {
    o.tleft = 0.0;
    o.tright = readReal("TRIGHT", "Right boundary of the interval", 10.0, kMaxTright, errors);
  }

  // Each point writes a record (none for 0).
  o.pointsTabular = readInteger("POINTS_TABULAR", "Number of comparison points", 101, 0, kMaxPoints, errors);

  o.collocEpoch = readChoice("COLLOC_EPOCH", "Kind of collocation epochs", kEpochs, 3, errors);

  if (o.ityp == 3)
    o.besselPointer = readInteger("BESSEL_POINTER", "Order of the Bessel function", 0, 0, kMaxBesselOrder, errors);
  if (o.ityp == 6) o.besselPointer = 0;

  if (o.ityp == 5) {
    // Two boundary conditions need a degree of at least 1.
    o.legendreDegree =
        readInteger("LEGENDRE_DEGREE", "Degree of the Legendre polynomial", 7, 1, kMaxLegendreDegree, errors);
    if (errors == 0 && o.integrationOrder != o.legendreDegree) {
      writeRecords(UNITNR.LUERR, "(//' SR RDDFQR: Q=',I3,' SET TO DEGREE OF LEG POL=',I3)",
                   {o.integrationOrder, o.legendreDegree});
      o.integrationOrder = o.legendreDegree;
    }
  }

  if (o.ityp == 10) {
    // The error function's grid and degree, within the collocation degrees.
    o.errorT0 = readInteger("ERROR_T0", "Start point of the error function", 0, 0, kMaxErrorGrid, errors);
    o.errorQ = readInteger("ERROR_Q", "Degree of the error function", 10, 3, kMaxErrorGrid, errors);
  }

  // The degree against the problem: a polynomial of degree N meets the conditions of an
  // equation of order Q only for N >= Q - 1; the Bessel condition of order n needs
  // N >= n; Legendre epochs are N - Q + 1 roots of the table.
  if (o.ityp != 0 && errors == 0) {
    const std::string n = std::to_string(o.integrationOrder);
    const char* key = o.ityp == 5 ? "LEGENDRE_DEGREE" : "INTEGRATION_ORDER";
    if (o.integrationOrder < order - 1) {
      report(std::string("The value for keyword \"") + key + "\" is below the order of the equation.",
             "Degree of the collocation polynomial", n, "Expected:    ",
             "( value >= " + std::to_string(order - 1) + " for " + kTypes[o.ityp - 1] + " )");
      ++errors;
    }
    // EXP's solution e^-t on [TRIGHT, 0] must stay below 1E99: the D24.10 columns of the
    // result file write larger magnitudes without their exponent letter.
    if (o.ityp == 1 && o.tright < kExpLowestTright) {
      std::ostringstream value;
      value << o.tright;
      report("The value for keyword \"TRIGHT\" is below the limit of EXP.", "Right boundary of the interval",
             value.str(), "Expected:    ", "( value >= -227.95 for EXP: e**(-t) below 1E99 )");
      ++errors;
    }
    if (o.ityp == 3 && o.besselPointer > o.integrationOrder) {
      report("The value for keyword \"BESSEL_POINTER\" exceeds the degree of the polynomial.",
             "Order of the Bessel function", std::to_string(o.besselPointer), "Expected:    ",
             "( value <= INTEGRATION_ORDER = " + n + " )");
      ++errors;
    }
    if (o.collocEpoch == 3 && o.integrationOrder - order + 1 > kMaxLegendreEpochs) {
      report(std::string("The value for keyword \"") + key + "\" gives more than 30 Legendre epochs.",
             "Degree of the collocation polynomial", n, "Expected:    ",
             "( value <= " + std::to_string(kMaxLegendreEpochs + order - 1) + " with COLLOC_EPOCH LEGENDRE for " +
                 kTypes[o.ityp - 1] + " )");
      ++errors;
    }
  }
  if (errors != 0) EXITRC(2);

  if (o.collocEpoch == 1 && (o.ityp == 3 || o.ityp == 5 || o.ityp == 6 || o.ityp == 8)) {
    writeRecords(UNITNR.LUERR,
                 "(//' SR RDDFQR: PROCESSING TERMINATED DUE'/'            INTEGRABLE SINGULARITIES'/"
                 "'            USE CHEBYSHEV OR LEGENDRE'//)");
    EXITRC(2);
  }
}

}  // namespace tl
