#include "rdftkx.h"

#include <climits>
#include <string>
#include <vector>

#include "exitrc.h"
#include "freefmt.h"
#include "keys.h"
#include "unitnr.h"
#include "units.h"

namespace tl {

FitkepPlanets& fitkepPlanets() {
  static FitkepPlanets p;
  return p;
}

namespace {

// First free-format item of the keyword's first value ("" when there is none).
std::string firstItem(const std::string& keyword, int& irc) {
  std::vector<std::string> values;
  READKEYS(keyword, values, irc);
  if (values.empty()) return std::string();
  const FreeItems items = splitFree(values.front(), 1);
  return items.items.empty() || items.items.front().null ? std::string() : items.items.front().text;
}

int integerOption(const std::string& keyword, int* ircOut = nullptr) {
  int irc = 0;
  const std::string text = firstItem(keyword, irc);
  if (ircOut) *ircOut = irc;
  if (text.empty()) return 0;
  FreeItem item;
  item.text = text;
  long long v = 0;
  // A value beyond the integer range is no integer option either (it would wrap).
  if (!freeInteger(item, v) || v < INT_MIN || v > INT_MAX) {
    writeLine(UNITNR.LUERR, "");
    writeLine(UNITNR.LUERR, " *** SR RDFTKX: INVALID INTEGER VALUE");
    writeLine(UNITNR.LUERR, std::string(16, ' ') + "KEYWORD: " + keyword);
    writeLine(UNITNR.LUERR, std::string(16, ' ') + "VALUE  : " + text);
    writeLine(UNITNR.LUERR, "");
    EXITRC(2);
  }
  return static_cast<int>(v);
}

bool wordIs(const std::string& keyword, const std::string& word) {
  int irc = 0;
  return firstItem(keyword, irc) == word;
}

}  // namespace

void RDFTKX(FitkepOptions& o) {
  o = FitkepOptions();
  FitkepPlanets& pl = fitkepPlanets();
  pl.reset();
  o.mode = wordIs("PLA_SAT", "M_PLANET") ? 1 : 2;
  if (o.mode == 1) {
    static const char* const planets[9] = {"INC_MERCURY", "INC_VENUS",  "INC_EARTH",  "INC_MARS", "INC_JUPITER",
                                           "INC_SATURN",  "INC_URANUS", "INC_NEPTUN", "INC_PLUTO"};
    for (int k = 0; k < 9; ++k)
      if (integerOption(planets[k]) == 1) pl.PLALIST[pl.NPLA++] = k + 1;
  } else {
    pl.PLALIST[0] = integerOption("INC_OBLATE") == 1 ? 1 : 0;
    pl.PLALIST[1] = integerOption("INC_MOON") == 1 ? 1 : 0;
    pl.PLALIST[2] = integerOption("INC_SUN") == 1 ? 1 : 0;
  }
  o.NSELE = integerOption("INC_NSELE");
  o.METHOD = wordIs("CIRC_THREE", "CIRCULAR_ORBIT") ? 1 : 3;
  if (o.METHOD == 3) {
    o.ANALYTICAL_NUMERICAL = wordIs("ANALYTICAL_NUMERICAL", "ANALYTICAL") ? 1 : 2;
    o.PARABOLIC_SOLUTION = integerOption("PARABOLIC_SOLUTION");
  }
  o.AUTO = integerOption("AUTO_MODE");
  if (o.AUTO == 1) {
    static const char* const autos[5] = {"AUTO_FOBS", "AUTO_LOBS", "AUTO_IMPRV", "AUTO_MARKS", "AUTO_CIRC"};
    for (int k = 0; k < 5; ++k) o.AUTOV[k] = integerOption(autos[k]);
  }
  int irc = 0;
  const int ccd = integerOption("CCD_MODE", &irc);
  o.CCD_MODE = irc != 0 ? 0 : ccd;
  if (o.CCD_MODE == 1) writeLine(UNITNR.LUOUT, " Running in CCD-Software controlled mode.");
}

}  // namespace tl
