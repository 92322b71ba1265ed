/*
 * Writes message blocks framed by empty lines on the error unit, and turns epochs and numbers into
 * the fixed-width texts those messages carry.
 */
#include "m2util.h"

#include "datetext.h"
#include "fmt.h"
#include "unitnr.h"
#include "units.h"

namespace tl::m2 {

void message(std::initializer_list<std::string> lines) {
  const int lu = UNITNR.LUERR;
  writeLine(lu, "");
  for (const auto& l : lines) writeLine(lu, l);
  writeLine(lu, "");
}

void message(const std::vector<std::string>& lines) {
  const int lu = UNITNR.LUERR;
  writeLine(lu, "");
  for (const auto& l : lines) writeLine(lu, l);
  writeLine(lu, "");
}

// WINTXT leaves the epoch 0.0 blank (no epoch); here it is a date like any other.
std::string epochText(double t) {
  // Moving 0.0 by 1e-12 day avoids WINTXT's blank case while the text still shows the same second.
  const double e[1] = {t == 0.0 ? 1.0e-12 : t};
  return WINTXT(1, 1, e);
}

// 19 + 2 blanks + 19 gives the 40 columns.
std::string epochText(double t1, double t2) { return epochText(t1) + "  " + epochText(t2); }

std::string field(const char* layout, double value) { return fmt::write(layout, {value}); }
std::string field(const char* layout, int value) { return fmt::write(layout, {value}); }

}  // namespace tl::m2
