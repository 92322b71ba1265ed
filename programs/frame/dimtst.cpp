#include "dimtst.h"

#include <algorithm>

#include "exitrc.h"
#include "textutil.h"
#include "unitnr.h"
#include "units.h"

namespace tl {

namespace {
// A text without trailing blanks and NULs; a blank text counts as one blank.
std::string text(const std::string& s) { return s.substr(0, static_cast<std::size_t>(LSTNB1(s))).append(s.empty() ? " " : ""); }
}  // namespace

void DIMTST(int stopMode, int messageType, int callerKind, const std::string& caller,
            const std::string& dimensionName, const std::string& counted, const std::string& extraText,
            long long actual, long long maximum, int& status) {
  if (actual <= maximum) {
    status = 0;
    return;
  }
  const std::string indent(16, ' ');
  const std::string what = text(counted);
  std::string first = " *** SR DIMTST: MAXIMUM DIMENSION \"" + text(dimensionName) + "\" EXCEEDED IN " +
                      (callerKind == 1 ? "PG" : "SR") + " " + text(caller);
  first = first.substr(0, 80);
  if (stopMode == 0) first.replace(1, 3, "###");
  const int lu = UNITNR.LUERR;
  writeLine(lu, "");
  writeLine(lu, trimRight(first));
  writeLine(lu, indent + "TOO MANY " + what);
  // The colon of "MAXIMUM NUMBER ALLOWED" stands under the colon of the actual number.
  std::size_t colon = 23;
  if (messageType == 1) {
    writeLine(lu, indent + "ACTUAL NUMBER OF " + what + " :" + formatI(actual, 7));
    colon = std::max<std::size_t>(what.size() + 19, 23);
  }
  std::string label = padTo("MAXIMUM NUMBER ALLOWED", colon - 1) + ":";
  writeLine(lu, indent + label + formatI(maximum, 7));
  writeLine(lu, indent + "INCREASE MAXIMUM DIMENSION \"" + text(dimensionName) + "\" OR");
  writeLine(lu, indent + "REDUCE NUMBER OF " + what);
  if (!trimRight(extraText).empty()) writeLine(lu, indent + text(extraText));
  writeLine(lu, "");
  if (stopMode == 1) EXITRC(2);
  status = 1;
}

void DIMCHK(int checkMode, const std::string& caller, const std::string& variableName, long long localMax,
            long long globalMax, int& status) {
  status = 0;
  const char* headline = nullptr;
  if (checkMode == 0 && localMax != globalMax) headline = ": LOCAL MAXIMUM DIMENSION NOT EQUAL";
  if (checkMode == 1 && localMax < globalMax) headline = ": LOCAL MAXIMUM DIMENSION TOO SMALL";
  if (!headline) return;
  status = 1;
  const std::string indent(16, ' ');
  const int lu = UNITNR.LUERR;
  writeLine(lu, "");
  writeLine(lu, " *** SR " + padTo(caller, 6) + headline);
  if (checkMode == 0) writeLine(lu, indent + "TO MAXIMUM GLOBAL DIMENSION");
  writeLine(lu, indent + "MAXIMUM DIMENSION VARIABLE    : " + padTo(variableName, 6));
  writeLine(lu, indent + "MAX. DIMENSION IN SUBROUTINE  : " + formatI(localMax, 6));
  writeLine(lu, indent + "MAX. DIMENSION IN MAIN PROGRAM: " + formatI(globalMax, 6));
  writeLine(lu, "");
}

}  // namespace tl
