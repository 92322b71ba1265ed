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

std::string epochText(double t) {
  const double e[1] = {t};
  return EPOTXT(1, e);
}

std::string epochText(double t1, double t2) {
  const double e[2] = {t1, t2};
  return EPOTXT(2, e);
}

std::string field(const char* layout, double value) { return fmt::write(layout, {value}); }
std::string field(const char* layout, int value) { return fmt::write(layout, {value}); }

}  // namespace tl::m2
