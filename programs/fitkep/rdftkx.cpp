#include "rdftkx.h"

#include <string>
#include <vector>

#include "bngobs.h"
#include "exitrc.h"
#include "freefmt.h"
#include "keys.h"
#include "options.h"
#include "textutil.h"
#include "unitnr.h"
#include "units.h"

namespace tl {

FitkepPlanets& fitkepPlanets() {
  static FitkepPlanets p;
  return p;
}

const std::vector<FitkepIntegerOption>& fitkepIntegerOptions() {
  static const std::vector<FitkepIntegerOption> table = {
      {"INC_MERCURY", 0, 1, "Perturbations by Mercury"},
      {"INC_VENUS", 0, 1, "Perturbations by Venus"},
      {"INC_EARTH", 0, 1, "Perturbations by Earth and Moon"},
      {"INC_MARS", 0, 1, "Perturbations by Mars"},
      {"INC_JUPITER", 0, 1, "Perturbations by Jupiter"},
      {"INC_SATURN", 0, 1, "Perturbations by Saturn"},
      {"INC_URANUS", 0, 1, "Perturbations by Uranus"},
      {"INC_NEPTUN", 0, 1, "Perturbations by Neptune"},
      {"INC_PLUTO", 0, 1, "Perturbations by Pluto"},
      {"INC_OBLATE", 0, 1, "Perturbations by the Earth's oblateness"},
      {"INC_MOON", 0, 1, "Perturbations by the Moon"},
      {"INC_SUN", 0, 1, "Perturbations by the Sun"},
      {"INC_NSELE", 0, 1, "Non-singular elements in the listings"},
      {"PARABOLIC_SOLUTION", 0, 1, "Look for parabolic orbits"},
      {"AUTO_MODE", 0, 1, "Automatic mode"},
      // Observation numbers: the observation table holds FITKEP_MAXOBS observations.
      {"AUTO_FOBS", 0, FITKEP_MAXOBS, "First observation (window and first orbit)"},
      {"AUTO_LOBS", 0, FITKEP_MAXOBS, "Last observation (window and first orbit)"},
      {"AUTO_IMPRV", 0, 1, "Improvement with perturbations"},
      {"AUTO_MARKS", 0, 1, "Reset all marks before it"},
      {"AUTO_CIRC", 0, 1, "Fix e and perihelion"},
      {"CCD_MODE", 0, 1, "Satellite stations from the CCD-software file"},
  };
  return table;
}

const std::vector<FitkepChoiceOption>& fitkepChoiceOptions() {
  static const std::vector<FitkepChoiceOption> table = {
      {"PLA_SAT", {"M_PLANET", "SATELLITE"}, "Object"},
      {"CIRC_THREE", {"CIRCULAR_ORBIT", "BOUNDARY_VALUE"}, "First orbit method"},
      {"ANALYTICAL_NUMERICAL", {"ANALYTICAL", "NUMERICAL"}, "Boundary-value solver"},
  };
  return table;
}

namespace {

const std::string kIndent(16, ' ');

// Integer option KEYWORD checked against its range in the table (CKOPTI, error mode);
// a missing keyword (reported by READKEYS) or an empty value gives 0.  A bad value is
// reported and counted in ERRORS; its result is 0.
int integerOption(const std::string& keyword, int& errors, int* keyStatus = nullptr) {
  const FitkepIntegerOption* range = nullptr;
  for (const FitkepIntegerOption& r : fitkepIntegerOptions())
    if (keyword == r.keyword) range = &r;
  std::vector<std::string> values;
  int irc = 0;
  READKEYS(keyword, values, irc);
  if (keyStatus) *keyStatus = irc;
  if (irc != 0) return 0;  // missing: READKEYS has reported it
  int result = 0, problems = 0;
  CkoptiArgs args;
  args.emptyValue = 0;
  args.lowerBound = range->lo;
  args.upperBound = range->hi;
  args.maxVal = 1;
  args.defaultValue = 0;
  args.errorValue = 0;
  args.singleResult = &result;
  CKOPTI(1, keyword, values, "RDFTKX", range->description, irc, problems, args);
  errors += problems;
  return result;
}

// Choice option KEYWORD: the index (0-based) of its value among the table's choices;
// any other value (also an empty one, or the word in another case) is reported in the
// layout of the option checks and counted in ERRORS; its result is 0.  A missing
// keyword (reported by READKEYS) gives -1, the alternative of the first choice.
int choiceOption(const std::string& keyword, int& errors) {
  const FitkepChoiceOption* choice = nullptr;
  for (const FitkepChoiceOption& c : fitkepChoiceOptions())
    if (keyword == c.keyword) choice = &c;
  std::vector<std::string> values;
  int irc = 0;
  READKEYS(keyword, values, irc);
  if (irc != 0) return -1;
  std::string word;
  if (!values.empty()) {
    const FreeItems items = splitFree(values.front(), 1);
    if (!items.items.empty() && !items.items.front().null) word = items.items.front().text;
  }
  for (std::size_t k = 0; k < choice->words.size(); ++k)
    if (word == choice->words[k]) return static_cast<int>(k);
  ++errors;
  std::vector<std::string> inputFile;
  int rc = 0;
  READKEYS("", inputFile, rc);
  std::string words;
  for (const std::string& w : choice->words) words += (words.empty() ? "" : " ") + w;
  const int lu = UNITNR.LUERR;
  writeLine(lu, "");
  writeLine(lu, " *** SR RDFTKX: The value for keyword \"" + keyword + "\" is not one of its choices.");
  writeLine(lu, kIndent + "Input file:  " + trimRight(inputFile.empty() ? std::string() : inputFile[0]));
  writeLine(lu, kIndent + "Called by:   RDFTKX");
  writeLine(lu, kIndent + "Option:      " + choice->description);
  writeLine(lu, kIndent + "Bad value:   \" " + trimRight(values.empty() ? std::string() : values.front()) + " \"");
  writeLine(lu, kIndent + "Choices:     " + words);
  writeLine(lu, "");
  return 0;
}

}  // namespace

void RDFTKX(FitkepOptions& o) {
  o = FitkepOptions();
  FitkepPlanets& pl = fitkepPlanets();
  pl.reset();
  int errors = 0;
  o.mode = choiceOption("PLA_SAT", errors) == 0 ? 1 : 2;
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
  o.NSELE = integerOption("INC_NSELE", errors);
  o.METHOD = choiceOption("CIRC_THREE", errors) == 0 ? 1 : 3;
  if (o.METHOD == 3) {
    o.ANALYTICAL_NUMERICAL = choiceOption("ANALYTICAL_NUMERICAL", errors) == 0 ? 1 : 2;
    o.PARABOLIC_SOLUTION = integerOption("PARABOLIC_SOLUTION", errors);
  }
  o.AUTO = integerOption("AUTO_MODE", errors);
  if (o.AUTO == 1) {
    static const char* const autos[5] = {"AUTO_FOBS", "AUTO_LOBS", "AUTO_IMPRV", "AUTO_MARKS", "AUTO_CIRC"};
    for (int k = 0; k < 5; ++k) o.AUTOV[k] = integerOption(autos[k], errors);
  }
  int irc = 0;
  const int ccd = integerOption("CCD_MODE", errors, &irc);
  o.CCD_MODE = irc != 0 ? 0 : ccd;
  // Every bad value has been reported: nothing is computed or written with them.
  if (errors != 0) EXITRC(2);
  if (o.CCD_MODE == 1) writeLine(UNITNR.LUOUT, " Running in CCD-Software controlled mode.");
}

}  // namespace tl
