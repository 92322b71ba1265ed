#include <cctype>
#include <cstdlib>
#include <optional>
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

// Limits of the options that size loops, tables and the RESULT file (the
// ranges of the input panel).
constexpr int kMaxPoints = 10000;
constexpr int kMaxBesselOrder = 39;
constexpr int kMaxLegendreDegree = 30;
constexpr int kMaxErrorGrid = 40;

void writeRecords(int unit, std::string_view layout, const fmt::Values& values = {}) {
  for (const auto& record : fmt::writeRecords(layout, values)) writeLine(unit, record);
}

// First value of KEYWORD (READKEYS reports a missing keyword).
std::string firstValue(const std::string& keyword, int& irc) {
  std::vector<std::string> values;
  READKEYS(keyword, values, irc);
  return values.empty() ? std::string() : values.front();
}

// Integer option in free format; a value that is no integer, or one outside
// LOWER..UPPER, is reported by the framework's option check and ends the run. A missing
// keyword (reported by READKEYS) gives DEFAULTVALUE, the value the option's panel offers,
// and the run goes on.
int readInteger(const std::string& keyword, const std::string& description, int defaultValue,
                std::optional<int> lower = std::nullopt, std::optional<int> upper = std::nullopt) {
  std::vector<std::string> values;
  int irc = 0, errors = 0, result = 0;
  READKEYS(keyword, values, irc);
  if (irc != 0) return defaultValue;
  CkoptiArgs args;
  args.singleResult = &result;
  args.lowerBound = lower;
  args.upperBound = upper;
  // Only the first value is used; the others are not checked.
  std::vector<std::string> first(values.begin(), values.begin() + (values.empty() ? 0 : 1));
  CKOPTI(1, keyword, first, kCaller, description, irc, errors, args);
  if (errors != 0) EXITRC(2);
  return result;
}

// Real option in free format; a missing keyword (reported by READKEYS) gives
// DEFAULTVALUE and the run goes on.
double readReal(const std::string& keyword, double defaultValue) {
  int irc = 0;
  const std::string value = firstValue(keyword, irc);
  if (irc != 0) return defaultValue;
  const FreeItems items = splitFree(value, 1);
  double x = 0.0;
  if (!items.items.empty() && !items.items[0].null && !items.items[0].quoted &&
      freeReal(items.items[0].text, x))
    return x;
  std::vector<std::string> input;
  int dummy = 0;
  READKEYS("", input, dummy);
  const std::string indent(16, ' ');
  const int lu = UNITNR.LUERR;
  writeLine(lu, "");
  writeLine(lu, " *** SR RDDFQR: A real number is expected for keyword \"" + trimRight(keyword) + "\"");
  writeLine(lu, indent + "Input file:  " + (input.empty() ? std::string() : trimRight(input[0])));
  writeLine(lu, indent + "Called by:   " + kCaller);
  writeLine(lu, indent + "Bad value:   \" " + trimRight(value) + " \"");
  writeLine(lu, "");
  EXITRC(2);
}

}  // namespace

// A numeric keyword missing from the input file takes the value that DIFFEQ's panel
// offers (the example input file): TRIGHT 10.0, INTEGRATION_ORDER 20, POINTS_TABULAR
// 101, BESSEL_POINTER 0, LEGENDRE_DEGREE 7, ERROR_T0 0, ERROR_Q 10.
void RDDFQR(DiffeqOptions& o) {
  static const char* const types[] = {"EXP",      "COS",  "BESSEL", "EXP(COS)", "LEGENDRE",
                                      "BESSEL(1ST_ORDER)", "COS(1ST_ORDER)", "PLEMO_EXAMPLE",
                                      "dY/dt=cos(t)", "ERROR_COLL"};
  int irc = 0;
  o.ityp = 0;
  const std::string type = trimRight(firstValue("PROBLEM_TYP", irc));
  for (int i = 0; i < 10; ++i)
    if (type == types[i]) {
      o.ityp = i + 1;
      break;
    }

  o.integrationOrder = readInteger("INTEGRATION_ORDER", "Degree of the collocation polynomial", 20);

  if (o.ityp == 5) {
    o.tleft = -1.0;
    o.tright = 1.0;
  } else if (o.ityp == 8) {
    o.tleft = -1.0;
    o.tright = 0.0;
  } else {
    o.tleft = 0.0;
    o.tright = readReal("TRIGHT", 10.0);
  }

  // Each point writes a record: at most the panel's 10000 (none for 0 or less).
  o.pointsTabular = readInteger("POINTS_TABULAR", "Number of comparison points", 101,
                                std::nullopt, kMaxPoints);

  o.collocEpoch = 0;
  const std::string epoch = trimRight(firstValue("COLLOC_EPOCH", irc));
  if (epoch == "EQUIDISTANT") o.collocEpoch = 1;
  else if (epoch == "CHEBYSHEV") o.collocEpoch = 2;
  else if (epoch == "LEGENDRE") o.collocEpoch = 3;

  if (o.ityp == 3) o.besselPointer = readInteger("BESSEL_POINTER", "Order of the Bessel function", 0,
                                                 std::nullopt, kMaxBesselOrder);
  if (o.ityp == 6) o.besselPointer = 0;

  if (o.ityp == 5) {
    o.legendreDegree = readInteger("LEGENDRE_DEGREE", "Degree of the Legendre polynomial", 7,
                                    0, kMaxLegendreDegree);
    if (o.integrationOrder != o.legendreDegree) {
      writeRecords(UNITNR.LUERR, "(//' SR RDDFQR: Q=',I3,' SET TO DEGREE OF LEG POL=',I3)",
                   {o.integrationOrder, o.legendreDegree});
      o.integrationOrder = o.legendreDegree;
    }
  }

  if (o.ityp == 10) {
    // The error function's grid and degree, within the collocation degrees.
    o.errorT0 = readInteger("ERROR_T0", "Start point of the error function", 0, 0, kMaxErrorGrid);
    o.errorQ = readInteger("ERROR_Q", "Degree of the error function", 10, 2, kMaxErrorGrid);
  }

  if (o.collocEpoch == 1 && (o.ityp == 3 || o.ityp == 5 || o.ityp == 6 || o.ityp == 8)) {
    writeRecords(UNITNR.LUERR,
                 "(//' SR RDDFQR: PROCESSING TERMINATED DUE'/'            INTEGRABLE SINGULARITIES'/"
                 "'            USE CHEBYSHEV OR LEGENDRE'//)");
    EXITRC(2);
  }
}

}  // namespace tl
