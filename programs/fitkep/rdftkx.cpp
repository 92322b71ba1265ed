#include "rdftkx.h"

#include <climits>
#include <string>
#include <vector>

#include "bngobs.h"
#include "exitrc.h"
#include "freefmt.h"
#include "keys.h"
#include "opttable.h"
#include "textutil.h"
#include "unitnr.h"
#include "units.h"

namespace tl {

FitkepPlanets& fitkepPlanets() {
  static FitkepPlanets p;
  return p;
}

namespace {

using B = OptionBound;

const OptionTable& table() {
  static const OptionTable t(
      "RDFTKX",
      {
          // Any other word: the satellite mode (also the word in other letters).
          choiceRow("PLA_SAT", "Object", {"M_PLANET", "SATELLITE"}, "SATELLITE"),
          switchRow("INC_MERCURY", "Perturbations by Mercury"),
          switchRow("INC_VENUS", "Perturbations by Venus"),
          switchRow("INC_EARTH", "Perturbations by Earth and Moon"),
          switchRow("INC_MARS", "Perturbations by Mars"),
          switchRow("INC_JUPITER", "Perturbations by Jupiter"),
          switchRow("INC_SATURN", "Perturbations by Saturn"),
          switchRow("INC_URANUS", "Perturbations by Uranus"),
          switchRow("INC_NEPTUN", "Perturbations by Neptune"),
          switchRow("INC_PLUTO", "Perturbations by Pluto"),
          switchRow("INC_OBLATE", "Perturbations by the Earth's oblateness"),
          switchRow("INC_MOON", "Perturbations by the Moon"),
          switchRow("INC_SUN", "Perturbations by the Sun"),
          switchRow("INC_NSELE", "Non-singular elements in the listings"),
          choiceRow("CIRC_THREE", "First orbit method", {"CIRCULAR_ORBIT", "BOUNDARY_VALUE"}),
          choiceRow("ANALYTICAL_NUMERICAL", "Boundary-value solver", {"ANALYTICAL", "NUMERICAL"}),
          switchRow("PARABOLIC_SOLUTION", "Look for parabolic orbits"),
          switchRow("AUTO_MODE", "Automatic mode"),
          // Observation numbers: the observation table holds FITKEP_MAXOBS observations.
          intRow("AUTO_FOBS", "First observation (window and first orbit)", 0, B::Meaning, FITKEP_MAXOBS, B::Array),
          intRow("AUTO_LOBS", "Last observation (window and first orbit)", 0, B::Meaning, FITKEP_MAXOBS, B::Array),
          switchRow("AUTO_IMPRV", "Improvement with perturbations"),
          switchRow("AUTO_MARKS", "Reset all marks before it"),
          switchRow("AUTO_CIRC", "Fix e and perihelion"),
          switchRow("CCD_MODE", "Satellite stations from the CCD-software file"),
      });
  return t;
}

// Integer option KEYWORD checked against its row of the table; a missing keyword
// (reported by READKEYS, and refused once the options are read) or an empty value
// gives 0.  A bad value is reported and
// counted in ERRORS; its result is 0.
int integerOption(const std::string& keyword, int& errors, int* keyStatus = nullptr) {
  const OptionRow& row = table().row(keyword);
  std::vector<std::string> values;
  int irc = 0;
  READKEYS(keyword, values, irc);
  if (keyStatus) *keyStatus = irc;
  if (irc != 0) return 0;  // missing: READKEYS has reported it
  const std::string value = values.empty() ? std::string() : values.front();
  if (value.find_first_not_of(' ') == std::string::npos) return 0;
  const FreeItems items = splitFree(value, 1);
  long long n = 0;
  if (items.items.empty() || items.items[0].null || !freeInteger(items.items[0], n) || n < INT_MIN ||
      n > INT_MAX) {
    table().reportNotNumber(keyword, value, row.integer);
    ++errors;
    return 0;
  }
  if (!table().inRange(keyword, static_cast<double>(n))) {
    table().reportRange(keyword, value);
    ++errors;
    return 0;
  }
  return static_cast<int>(n);
}

// Choice option KEYWORD: the index (0-based) of its first word among the row's words;
// any other word selects the row's mode for it (with a warning) and gives -1, or is
// reported and counted in ERRORS (result 0).  A missing keyword (reported by READKEYS,
// and refused once the options are read) gives -1.
int choiceOption(const std::string& keyword, int& errors) {
  std::vector<std::string> values;
  int irc = 0;
  READKEYS(keyword, values, irc);
  if (irc != 0) return -1;
  std::string word;
  if (!values.empty()) {
    const FreeItems items = splitFree(values.front(), 1);
    if (!items.items.empty() && !items.items.front().null) word = items.items.front().text;
  }
  bool refused = false;
  const int k = table().choiceIndex(keyword, word, refused);
  if (refused) {
    ++errors;
    return 0;
  }
  return k;
}

}  // namespace

const OptionTable& fitkepOptionTable() { return table(); }

void RDFTKX(FitkepOptions& o) {
  o = FitkepOptions();
  FitkepPlanets& pl = fitkepPlanets();
  pl.reset();
  int errors = 0;
  o.mode = choiceOption("PLA_SAT", errors) == 0 ? 1 : 2;
  o.NSELE = integerOption("INC_NSELE", errors);
  o.METHOD = choiceOption("CIRC_THREE", errors) == 0 ? 1 : 3;
  if (o.METHOD == 3) {
    o.ANALYTICAL_NUMERICAL = choiceOption("ANALYTICAL_NUMERICAL", errors) == 0 ? 1 : 2;
    o.PARABOLIC_SOLUTION = integerOption("PARABOLIC_SOLUTION", errors);
  }
  o.AUTO = integerOption("AUTO_MODE", errors);
  if (o.AUTO == 1) {
    static const char* const autos[5] = {"AUTO_FOBS", "AUTO_LOBS", "AUTO_IMPRV", "AUTO_MARKS", "AUTO_CIRC"};
    int bad = 0;
    for (int k = 0; k < 5; ++k) {
      // The marks are reset (or not) before an improvement with perturbations only.
      if (k == 3 && o.AUTOV[2] != 1) continue;
      const int before = errors;
      o.AUTOV[k] = integerOption(autos[k], errors);
      if (k < 2 && errors != before) ++bad;
    }
    // The window starts at observation 1 at least: 0 for both numbers names no
    // observation at all (AUTO_LOBS 0 alone means the file's last one).
    if (bad == 0 && o.AUTOV[0] == 0 && o.AUTOV[1] == 0) {
      std::vector<std::string> v;
      int rc = 0;
      READKEYS("AUTO_FOBS", v, rc);
      table().reportRule("AUTO_FOBS", v.empty() ? std::string() : v.front(),
                         "AT LEAST 1: WITH AUTO_LOBS 0 (THE LAST OBSERVATION) THE WINDOW STARTS AT AUTO_FOBS");
      ++errors;
    }
  }
  // The perturbations act in the improvement with perturbations only: an automatic
  // run without it (AUTO_IMPRV 0) does not read them.
  if (!(o.AUTO == 1 && o.AUTOV[2] != 1)) {
    if (o.mode == 1) {
      static const char* const planets[9] = {"INC_MERCURY", "INC_VENUS",  "INC_EARTH",  "INC_MARS", "INC_JUPITER",
                                             "INC_SATURN",  "INC_URANUS", "INC_NEPTUN", "INC_PLUTO"};
      for (int k = 0; k < 9; ++k)
        if (integerOption(planets[k], errors) == 1) pl.PLALIST[pl.NPLA++] = k + 1;
    } else {
      pl.PLALIST[0] = integerOption("INC_OBLATE", errors);
      pl.PLALIST[1] = integerOption("INC_MOON", errors);
      pl.PLALIST[2] = integerOption("INC_SUN", errors);
    }
  }
  // The one option FITKEP may do without: absent, it is 0 (no message: the run
  // computes what it is asked for).
  o.CCD_MODE = KEYEXI("CCD_MODE") ? integerOption("CCD_MODE", errors) : 0;
  // Every bad value has been reported: nothing is computed or written with them.
  if (errors != 0) EXITRC(2);
  if (o.CCD_MODE == 1) writeLine(UNITNR.LUOUT, " Running in CCD-Software controlled mode.");
}

}  // namespace tl
