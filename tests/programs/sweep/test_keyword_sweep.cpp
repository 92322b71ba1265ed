// Every numeric and choice keyword of the example input files, set in turn to hostile
// values, as a user may write them into an input file by hand: each run either computes
// (exit status 0, no error message, its result files written) or is refused (exit
// status 1 with a message that names the keyword); it ends within its time limit, with
// no sanitizer report, and writes less than 50 MB.
//
// The keywords are read from the input files themselves, so that a new keyword is swept
// without a change here: a keyword whose values all read as numbers is numeric; one the
// panel shows as a combo box or radio button is a choice and gets an empty value and a
// word as well. A value holding several numbers (a line of "N M") is changed one number
// at a time. A value equal to the base case's is not run again.
//
// Each keyword the base case reads is also taken out of the input file in turn: the run is
// refused with exit status 1, the keyword named as missing (READKEYS' " *** SR READKEYS:
// Keyword "X" not found." and CKKEYS' message) before any result is emptied, and no
// message about a value comes first; or, for a file the options do not need that the run
// looks at in passing (SATELL, MISCFIL in the ephemeris mode), the run computes.  The keywords the base case does not read, taken out
// all at once, leave a run that computes: a run demands exactly what it uses.
//
// One test per program and mode (the longer ones in parts); each runs its cases in a
// pool of child processes, TL_SWEEP_JOBS at a time (default the processors this process
// may use, at most 4; CTest reserves 4 processors for each). A failure prints a table of the failing
// runs; with TL_SWEEP_REPORT=FILE they are appended to FILE as well.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <map>
#include <set>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "programrun.h"

namespace {

namespace fs = std::filesystem;

// CPU seconds and wall-clock seconds a run may take (the base cases take about 2 s of CPU
// under the sanitizers), and the bytes it may write.
#ifdef TL_SANITIZED_BUILD
constexpr double kCpuLimit = 30.0;
#else
constexpr double kCpuLimit = 5.0;
#endif
constexpr double kWallLimit = 150.0;
constexpr std::uintmax_t kMaxBytes = 50u << 20;

const std::vector<std::string> kNumbers = {"-5", "-100000", "0", "1e-30", "1e9", "1e300"};
const std::vector<std::string> kChoiceExtras = {"", "NOSUCHWORD"};

// A program in one mode: keyword values of the base case (a short arc of the example
// keeps the sweep fast) and the result files every successful run writes.
struct Mode {
  std::string program;
  std::string name;
  int shards;  // the cases are split into this many tests (each well within CTest's time limit)
  std::vector<std::pair<std::string, std::string>> base;
  int sp3Epochs;  // > 0: GEN/S3A.SP3 cut to its first epochs (a short arc), and the pole
                  // file to the years 2018 and 2019 (its search takes most of a short run)
  std::vector<std::string> results;
  std::string answers;  // the console answers of a program that asks (its standard input)
  // An input file of the base case that the base case of another mode of the program
  // writes (the example root holds no such file): that mode, its result file, and
  // where the file goes below the root.
  struct Made {
    std::string mode, result, file;
    bool ppd;  // the result, a tabular orbit, rewritten as a PPD file of positions (false: copied)
  } made;
  // The keywords swept (empty: every keyword the base case reads): a base case of a
  // group sweeps the group's keywords and those that feed it; its other keywords are
  // swept in the program's main base cases, which read them the same way.
  std::vector<std::string> focus;
  // Keywords of the input the base case must not read (they are not used in its mode,
  // so a run without them computes), and keywords it must read (a result the mode
  // writes): what users met.
  std::vector<std::string> notRead, demanded;
  // Files below the root that a run refused for a missing keyword leaves as they were
  // (a work file the mode writes while it reads its observations): each holds a text of
  // an earlier run in the base case.
  std::vector<std::string> untouched;
  Mode(std::string program_, std::string name_, int shards_, std::vector<std::pair<std::string, std::string>> base_,
       int sp3Epochs_, std::vector<std::string> results_, std::string answers_ = "", Made made_ = {},
       std::vector<std::string> focus_ = {})
      : program(std::move(program_)), name(std::move(name_)), shards(shards_), base(std::move(base_)),
        sp3Epochs(sp3Epochs_), results(std::move(results_)), answers(std::move(answers_)), made(std::move(made_)),
        focus(std::move(focus_)) {}
  Mode& reads(std::vector<std::string> must, std::vector<std::string> mustNot) {
    demanded = std::move(must);
    notRead = std::move(mustNot);
    return *this;
  }
  Mode& keeps(std::vector<std::string> files) {
    untouched = std::move(files);
    return *this;
  }
};

// LOWDYN: two hours of the example's Sentinel-3A positions (the fit needs more than 21),
// the gravity field to degree 10, two iterations; in ephemeris mode 0.05 days.
// NBODIX: one year instead of twenty.
const std::vector<Mode>& modes() {
  static const std::vector<Mode> m = {
      // The example's forces: air drag (with its datum), direct radiation pressure, tides
      // (with the ocean tides); no offsets.
      Mode("LOWDYN", "ORBIT_DET", 3, {{"UPPER_N", "10"}, {"UPPER_M", "10"}, {"NUM_ITER_ODET", "2"}}, 25,
           {"LOWDYN.OUT", "LOWDYN.RES"})
          .reads({"DATUM", "POTCOE", "OTIDES", "DRAG_SOLAR", "RPR_AM_RATIO", "TABSP3", "NEW_ARC_GAP"},
                 {"NEW_OFFSET_GAP", "RMS_RATIO_1", "TABAUX"}),
      Mode("LOWDYN", "EPHEMERIS", 2,
           {{"EPHORB", "EPHEMERIS"}, {"UPPER_N", "10"}, {"UPPER_M", "10"}, {"INT_LENGTH", "0.05"}}, 25,
           {"LOWDYN.OUT", "LOWDYN.ELE"})
          .reads({"TABPOS", "ELEFIL", "EPHFILE"},
                 {"TABSP3", "NUM_ITER_ODET", "SCREEN_OBS", "RMS_APRIORI", "STEP_VAR", "INTEGRATION_ORDER_VAR",
                  "NEW_ARC_GAP", "SATNUM", "STOPUL", "R_D", "POT_EST", "RESIDU", "PREFIL"}),
      // The switch groups the example leaves off: pulses, field estimation and
      // screening.
      {"LOWDYN", "PULSES", 1,
       {{"UPPER_N", "10"}, {"UPPER_M", "10"}, {"NUM_ITER_ODET", "2"}, {"STOPUL", "1"}}, 25,
       {"LOWDYN.OUT", "LOWDYN.RES"}},
      // The limits replace the list of coefficients, which is not read.
      Mode("LOWDYN", "POT_EST", 1,
           {{"UPPER_N", "10"}, {"UPPER_M", "10"}, {"NUM_ITER_ODET", "2"}, {"POT_EST", "1"}, {"POT_LIM", "1"},
            {"POT_LIM_N", "4"}, {"POT_LIM_M", "4"}}, 25,
           {"LOWDYN.OUT", "LOWDYN.RES"})
          .reads({"POT_LIM_N"}, {"POT_IND", "POT_IND_NM"}),
      {"LOWDYN", "SCREEN", 1,
       {{"UPPER_N", "10"}, {"UPPER_M", "10"}, {"NUM_ITER_ODET", "2"}, {"SCREEN_OBS", "1"}}, 25,
       {"LOWDYN.OUT", "LOWDYN.RES"}},
      // Gravity-field coefficients listed one by one (POT_IND_NM), and the Earth's
      // albedo with its scale.
      {"LOWDYN", "POT_IND", 1,
       {{"UPPER_N", "10"}, {"UPPER_M", "10"}, {"NUM_ITER_ODET", "2"}, {"POT_EST", "1"}, {"POT_IND", "1"}}, 25,
       {"LOWDYN.OUT", "LOWDYN.RES"}, "", {},
       {"POT_EST", "POT_IND", "POT_IND_NM", "POT_LIM", "UPPER_N", "UPPER_M", "STEP_VAR", "INTEGRATION_ORDER_VAR",
        "NUM_ITER_ODET"}},
      {"LOWDYN", "ALBEDO", 1,
       {{"UPPER_N", "10"}, {"UPPER_M", "10"}, {"NUM_ITER_ODET", "2"}, {"ALBEDO", "1"}, {"SC_ALBEDO", "1"}}, 25,
       {"LOWDYN.OUT", "LOWDYN.RES"}, "", {},
       {"ALBEDO", "SC_ALBEDO", "RPR0", "SC_DIRRAD", "RPR_AM_RATIO", "RPR_COEFF_C", "R_D", "STEP_VAR",
        "INTEGRATION_ORDER_VAR", "NUM_ITER_ODET", "UPPER_N"}},
      // Every orbit file of the last iteration: the standard orbit, the tabular orbit
      // and the precise orbit file (the example names no file for the first two).
      {"LOWDYN", "ORBIT_FILES", 1,
       {{"UPPER_N", "10"}, {"UPPER_M", "10"}, {"NUM_ITER_ODET", "2"}, {"CREATE_STD", "1"}, {"CREATE_TABOUT", "1"},
        {"CREATE_EPHFILE", "1"}, {"STDORB", "${TL}/OUT/LOWDYN.STD"}, {"TABOUT", "${TL}/OUT/LOWDYN.TOU"}}, 25,
       {"LOWDYN.OUT", "LOWDYN.RES", "LOWDYN.STD", "LOWDYN.TOU", "LOWDYN.SP3"}, "", {},
       {"CREATE_STD", "CREATE_TABOUT", "CREATE_EPHFILE", "SPAC_SP3_TAB", "STD_ORDER", "STD_LENGTH", "BOOK_VANTREL",
        "NEW_ARC_GAP", "NEW_ARC_AFTER", "NUM_ITER_ODET", "STOPUL", "INTEGRATION_ORDER", "INITIAL_STEP", "SATTYP",
        "EPHORB"}},
      // Tabular orbit files (TABSP3 TAB): the tabular orbit the base case of every
      // orbit file writes, 30 s apart.
      // A keyword taken out leaves its work file TABAUX as it was: every file of the run
      // is tried before the observations are read.
      Mode("LOWDYN", "TAB", 1,
           {{"UPPER_N", "10"}, {"UPPER_M", "10"}, {"NUM_ITER_ODET", "2"}, {"TABSP3", "TAB"},
            {"TABFILL", "${TL}/GEN/S3A.TAB"}, {"TABFILL_PTH_COL_2", "."}, {"TABFILL_EXT_COL_2", "."}}, 25,
           {"LOWDYN.OUT", "LOWDYN.RES"}, "", {"ORBIT_FILES", "LOWDYN.TOU", "GEN/S3A.TAB", false},
           {"TABSP3", "SATTYP", "EPHORB", "NEW_ARC_GAP", "NEW_ARC_AFTER", "NUM_ITER_ODET", "SCREEN_OBS",
            "INITIAL_STEP", "RMS_APRIORI", "R_D_SINCOS", "STEP_VAR", "INTEGRATION_ORDER_VAR", "ESTDRAG", "DATUM",
            "POTCOE", "POLE", "JPLEPH", "OTIDES", "TABFILL", "TABFILL_PTH_COL_2", "TABFILL_EXT_COL_2", "TABAUX"})
          .keeps({"SCR/LOWDYN.AUX"}),
      // A PPD file (TABSP3 any other text) of the same positions, with the screening
      // ratios of its positions, and offsets of the positions (NEW_OFFSET_GAP).
      {"LOWDYN", "PPD", 1,
       {{"UPPER_N", "10"}, {"UPPER_M", "10"}, {"NUM_ITER_ODET", "2"}, {"TABSP3", "PPD"},
        {"PPDFIL", "${TL}/GEN/S3A.PPD"}, {"OFFSET_ESTIMATE", "1"}}, 25,
       {"LOWDYN.OUT", "LOWDYN.RES"}, "", {"ORBIT_FILES", "LOWDYN.TOU", "GEN/S3A.PPD", true},
       {"TABSP3", "SATTYP", "EPHORB", "NEW_ARC_GAP", "NEW_ARC_AFTER", "NUM_ITER_ODET", "SCREEN_OBS", "INITIAL_STEP",
        "RMS_APRIORI", "RMS_RATIO_1", "RMS_RATIO_2", "RMS_MIN_POS", "RMS_MIN_PPD", "OFFSET_ESTIMATE",
        "NEW_OFFSET_GAP"}},
      // The semi-major axis from the revolution period.
      {"LOWDYN", "REVOLUTIONS", 1,
       {{"EPHORB", "EPHEMERIS"}, {"UPPER_N", "10"}, {"UPPER_M", "10"}, {"INT_LENGTH", "0.05"}, {"USE_REV", "1"}}, 25,
       {"LOWDYN.OUT", "LOWDYN.ELE"}, "", {},
       {"USE_REV", "REV_PER", "ECCENTRICITY", "INCLINATION", "PERIHELION", "PERIHELION_PASSING", "YEAR", "MONTH",
        "DAY", "INT_LENGTH", "TAB_INT", "NUMBER_REV", "INITIAL_STEP", "UPPER_N", "UPPER_M", "EOP_PA", "LONG_NODE"}},
      {"FITKEP", "AUTO", 1, {}, 0, {"FITKEP.OUT", "FITKEP.RES", "FITKEP.ELE"}},
      // An automatic run without the improvement with perturbations: no perturbing body
      // and no mark reset is read.
      Mode("FITKEP", "TWO_BODY", 1, {{"AUTO_IMPRV", "0"}}, 0, {"FITKEP.OUT", "FITKEP.RES", "FITKEP.ELE"}, "", {},
           {"AUTO_IMPRV", "AUTO_CIRC", "INC_NSELE"})
          .reads({}, {"INC_MERCURY", "INC_JUPITER", "INC_PLUTO", "AUTO_MARKS"}),
      // The satellite mode: the observations of the satellite example (INP/FITKEP.INP_SA)
      // from three stations, with the Earth's oblateness, the Moon and the Sun.
      {"FITKEP", "SATELLITE", 1,
       {{"PLA_SAT", "SATELLITE"}, {"OBSFIL", "${TL}/GEN/SATOBS.DAT"}, {"AUTO_LOBS", "20"}}, 0,
       {"FITKEP.OUT", "FITKEP.RES", "FITKEP.ELE"}},
      // The console dialogue: the window and the pair 1 30, the table's defaults kept,
      // root 1, the improvement with perturbations after all marks are reset, and the
      // stop answer to the mark question.
      {"FITKEP", "DIALOGUE", 1, {{"AUTO_MODE", "0"}}, 0, {"FITKEP.OUT", "FITKEP.RES", "FITKEP.ELE"},
       "1 30\n1 30\nn\n1\ny\ny\n0\n"},
      {"NBODIX", "COLLOCATION", 1, {{"INT_LENGTH", "1.0"}}, 0, {"NBODIX.OUT", "NBODIX.PLA"}},
      {"NBODIX", "MULTISTEP", 1,
       {{"INT_LENGTH", "1.0"}, {"COLLOC_MULTI", "MULTISTEP"}, {"INC_VAR", "0"}, {"INITIAL_STEP", "0.25"}}, 0,
       {"NBODIX.OUT", "NBODIX.PLA"}},
      Mode("NBODIX", "PLANETS", 1, {{"INT_LENGTH", "1.0"}, {"INC_MINOR", "0"}}, 0, {"NBODIX.OUT", "NBODIX.PLA"})
          .reads({}, {"REV_PER", "ECCENTRICITY", "REF_PLANET", "INC_VAR"}),
      // Automatic steps, with and without the test body.
      {"NBODIX", "AUTOMATIC", 1, {{"INT_LENGTH", "1.0"}, {"FIXED_AUTO", "AUTOMATIC"}}, 0,
       {"NBODIX.OUT", "NBODIX.PLA"}},
      {"NBODIX", "AUTOMATIC_PLANETS", 1, {{"INT_LENGTH", "1.0"}, {"FIXED_AUTO", "AUTOMATIC"}, {"INC_MINOR", "0"}}, 0,
       {"NBODIX.OUT", "NBODIX.PLA"}},
      Mode("DIFFEQ", "EXAMPLE", 1, {}, 0, {"DIFFEQ.OUT", "DIFFEQ.RES"}).reads({"RESULT"}, {}),
      // Every other problem type, with the epochs its singularities need.
      {"DIFFEQ", "EXP", 1, {{"PROBLEM_TYP", "EXP"}}, 0, {"DIFFEQ.OUT", "DIFFEQ.RES"}},
      {"DIFFEQ", "BESSEL", 1, {{"PROBLEM_TYP", "BESSEL"}, {"COLLOC_EPOCH", "CHEBYSHEV"}}, 0,
       {"DIFFEQ.OUT", "DIFFEQ.RES"}},
      {"DIFFEQ", "EXP_COS", 1, {{"PROBLEM_TYP", "EXP(COS)"}}, 0, {"DIFFEQ.OUT", "DIFFEQ.RES"}},
      Mode("DIFFEQ", "LEGENDRE", 1, {{"PROBLEM_TYP", "LEGENDRE"}, {"COLLOC_EPOCH", "CHEBYSHEV"}}, 0,
           {"DIFFEQ.OUT", "DIFFEQ.RES"})
          .reads({"LEGENDRE_DEGREE"}, {"TRIGHT", "ERROR_Q", "INTEGRATION_ORDER"}),
      {"DIFFEQ", "BESSEL_1ST", 1, {{"PROBLEM_TYP", "BESSEL(1ST_ORDER)"}, {"COLLOC_EPOCH", "CHEBYSHEV"}}, 0,
       {"DIFFEQ.OUT", "DIFFEQ.RES"}},
      {"DIFFEQ", "COS_1ST", 1, {{"PROBLEM_TYP", "COS(1ST_ORDER)"}}, 0, {"DIFFEQ.OUT", "DIFFEQ.RES"}},
      {"DIFFEQ", "PLEMO", 1, {{"PROBLEM_TYP", "PLEMO_EXAMPLE"}, {"COLLOC_EPOCH", "CHEBYSHEV"}}, 0,
       {"DIFFEQ.OUT", "DIFFEQ.RES"}},
      {"DIFFEQ", "SIN", 1, {{"PROBLEM_TYP", "dY/dt=cos(t)"}}, 0, {"DIFFEQ.OUT", "DIFFEQ.RES"}},
      Mode("DIFFEQ", "ERROR_COLL", 1, {{"PROBLEM_TYP", "ERROR_COLL"}}, 0, {"DIFFEQ.OUT", "DIFFEQ.RES"})
          .reads({"RESULT", "ERROR_T0", "ERROR_Q"}, {"TRIGHT"}),
  };
  return m;
}

// One test: a mode and a part of its cases.
struct Part {
  const Mode* mode;
  int shard;
};
std::vector<Part> parts() {
  std::vector<Part> p;
  for (const Mode& m : modes())
    for (int i = 0; i < m.shards; ++i) p.push_back({&m, i});
  return p;
}
std::string partName(const Part& p) {
  std::string name = p.mode->program + "_" + p.mode->name;
  if (p.mode->shards > 1) name += "_" + std::to_string(p.shard + 1) + "of" + std::to_string(p.mode->shards);
  return name;
}
void PrintTo(const Part& p, std::ostream* os) { *os << partName(p); }

// A keyword line of an input file: name, count, values, and the panel widget of its
// description ("## widget = ...").
struct KeywordLine {
  std::string name;
  std::vector<std::string> values;
  std::string widget;
};

bool isNumber(const std::string& s) {
  static const std::regex number(R"(\s*[+-]?(\d+\.?\d*|\.\d+)([EeDd][+-]?\d+)?\s*)");
  return std::regex_match(s, number);
}

std::vector<std::string> tokens(const std::string& value) {
  std::istringstream s(value);
  std::vector<std::string> t;
  for (std::string w; s >> w;) t.push_back(w);
  return t;
}

const std::regex& keywordLineRegex() {
  static const std::regex r(R"(^([A-Z][A-Z0-9_()\-]*) +([0-9]+)(.*)$)");
  return r;
}

std::vector<std::string> quoted(const std::string& rest) {
  std::vector<std::string> v;
  static const std::regex q("\"([^\"]*)\"");
  for (auto it = std::sregex_iterator(rest.begin(), rest.end(), q); it != std::sregex_iterator(); ++it)
    v.push_back((*it)[1]);
  return v;
}

std::vector<KeywordLine> readKeywords(const std::string& text) {
  std::vector<KeywordLine> out;
  const std::vector<std::string> lines = [&] {
    std::vector<std::string> l;
    std::istringstream s(text);
    for (std::string x; std::getline(s, x);) l.push_back(x);
    return l;
  }();
  static const std::regex widget(R"(widget *= *([a-z]+))");
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::smatch m;
    if (!std::regex_match(lines[i], m, keywordLineRegex())) continue;
    KeywordLine k;
    k.name = m[1];
    if (std::stoi(m[2]) == 0) continue;
    k.values = quoted(m[3]);
    for (std::size_t j = i + 1; j < lines.size() && lines[j].rfind("  ", 0) == 0; ++j) {
      std::smatch w;
      if (std::regex_search(lines[j], w, widget)) k.widget = w[1];
    }
    out.push_back(k);
  }
  return out;
}

// TEXT with value VALUE of KEYWORD's line replaced (all values: INDEX -1), or token
// TOKEN of that value (-1: the whole value).
std::string replaceValue(const std::string& text, const std::string& keyword, int index, int token,
                         const std::string& value) {
  std::istringstream s(text);
  std::string out;
  bool done = false;
  for (std::string line; std::getline(s, line);) {
    std::smatch m;
    if (!done && std::regex_match(line, m, keywordLineRegex()) && m[1] == keyword && std::stoi(m[2]) > 0) {
      std::vector<std::string> v = quoted(m[3]);
      if (index >= 0 && index < static_cast<int>(v.size())) {
        if (token >= 0) {
          std::vector<std::string> t = tokens(v[index]);
          t[token] = value;
          std::string joined;
          for (std::size_t i = 0; i < t.size(); ++i) joined += (i ? " " : "") + t[i];
          v[index] = joined;
        } else {
          v[index] = value;
        }
      }
      line = keyword + " " + std::string(m[2]) + " ";
      for (const std::string& x : v) line += " \"" + x + "\"";
      done = true;
    }
    out += line + "\n";
  }
  return out;
}

// One run of the sweep.
struct Case {
  std::string keyword;  // KEYWORD, or KEYWORD[n] for the n-th number of a value
  int index = 0, token = -1;
  std::string value;
  // The keyword's block taken out of the input file (value unused); or, for the label
  // kUnreadLabel, the blocks of every keyword the base case does not read.
  bool removed = false;
};

const char* const kUnreadLabel = "(EVERY KEYWORD NOT READ)";
// The text of an earlier run in the files a refused run must leave as they were.
const char* const kEarlierWorkFile = "EARLIER RUN'S WORK FILE\n";
const char* const kRemoved = "(TAKEN OUT)";

// Keywords every run may do without (the system files, the named references) and the
// optional keywords the help pages name: never taken out by the sweep, whose runs need
// their system files where the base case has them.
const std::set<std::string> kMayBeAbsent = {"SYSINP", "SYSOUT", "SYSERR", "ERRMRG", "SYSODEF", "ENVIRONMENT",
                                            "CCD_MODE", "ATTIT"};

// TEXT without the blocks of the keywords NAMES: each keyword line with its value lines
// (as many significant lines as its count of 2 or more announces).
std::string withoutBlocks(const std::string& text, const std::set<std::string>& names) {
  std::vector<std::string> lines;
  {
    std::istringstream s(text);
    for (std::string x; std::getline(s, x);) lines.push_back(x);
  }
  auto significant = [](const std::string& l) {
    const std::size_t p = l.find_first_not_of(" \t");
    return p != std::string::npos && l[p] != '#' && l[p] != '!' && l[p] != '*';
  };
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::smatch m;
    if (std::regex_match(lines[i], m, keywordLineRegex()) && names.count(m[1]) != 0) {
      for (long n = std::stol(m[2]); n >= 2 && i + 1 < lines.size();)
        if (significant(lines[++i])) --n;
      continue;
    }
    out += lines[i] + "\n";
  }
  return out;
}

// Every keyword name of an input file, in file order.
std::vector<std::string> keywordNames(const std::string& text) {
  std::vector<std::string> names;
  std::istringstream s(text);
  for (std::string line; std::getline(s, line);) {
    std::smatch m;
    if (std::regex_match(line, m, keywordLineRegex()) &&
        std::find(names.begin(), names.end(), std::string(m[1])) == names.end())
      names.push_back(m[1]);
  }
  return names;
}

// The sweep of MODE's input file BASETEXT.
std::vector<Case> sweepCases(const std::string& baseText) {
  std::vector<Case> cases;
  for (const KeywordLine& k : readKeywords(baseText)) {
    const bool choice = k.widget == "combobox" || k.widget == "radiobutton";
    for (std::size_t i = 0; i < k.values.size(); ++i) {
      const std::vector<std::string> t = tokens(k.values[i]);
      const bool numeric = !t.empty() && std::all_of(t.begin(), t.end(), isNumber);
      if (!numeric && !choice) continue;
      std::vector<std::string> values = kNumbers;
      if (choice) values.insert(values.end(), kChoiceExtras.begin(), kChoiceExtras.end());
      // One number of a value holding several at a time; a choice as a whole.
      const int nTokens = numeric && t.size() > 1 ? static_cast<int>(t.size()) : 1;
      for (int j = 0; j < nTokens; ++j) {
        const int token = nTokens > 1 ? j : -1;
        const std::string current = token >= 0 ? t[j] : k.values[i];
        std::string label = k.name;
        if (k.values.size() > 1) label += "#" + std::to_string(i + 1);
        if (token >= 0) label += "[" + std::to_string(j + 1) + "]";
        for (const std::string& v : values) {
          if (v.empty() ? current.empty()
                        : (isNumber(current) && isNumber(v) &&
                           std::strtod(current.c_str(), nullptr) == std::strtod(v.c_str(), nullptr)))
            continue;
          cases.push_back({label, static_cast<int>(i), token, v});
        }
      }
    }
  }
  return cases;
}

// The keyword of a case label (KEYWORD, KEYWORD#n, KEYWORD[n]).
std::string bareKeyword(const std::string& label) { return label.substr(0, label.find_first_of("#[")); }

bool namesWord(const std::string& text, const std::string& word) {
  auto ident = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
  for (std::size_t p = text.find(word); p != std::string::npos; p = text.find(word, p + 1)) {
    const bool before = p > 0 && ident(text[p - 1]);
    const bool after = p + word.size() < text.size() && ident(text[p + word.size()]);
    if (!before && !after) return true;
  }
  return false;
}

bool sanitizerReport(const std::string& console) {
  return console.find("Sanitizer") != std::string::npos || console.find("runtime error:") != std::string::npos;
}

// An error message of the programs (" *** SR name:", " *** PGM name:", " *** I/O ERROR",
// " ** SR name:"); a field of stars where a number overflowed its format is none.
bool isErrorLine(const std::string& line) {
  for (const char* m : {"*** SR ", "*** PGM ", "*** I/O ", " ** SR "})
    if (line.find(m) != std::string::npos) return true;
  return false;
}
// Lines of the error form with which a program corrects a value of the legal range and
// goes on, as its help page states: a step or tolerance raised or lowered to what the
// orbits allow, a negative span taken positive.  A run that writes one and its results
// has run.
bool isCorrection(const std::string& line) {
  static const std::regex corrections[] = {
      std::regex(R"(\*\*\* SR RDNBDX: (STEPSIZE|TOLERANCE IN V).*(INCREASED|REDUCED) TO)"),
      // RELATIVISTIC without INI_DE_200: the initial values are taken from DE200 all the same.
      std::regex(R"(\*\*\* SR RDNBDX: FOR RELATIVISTIC EQNS USE DE200 \(SWITCH\))"),
      std::regex(R"(\*\*\* PGM LOWDYN, ITER=.*(INITIAL STEPSIZE|TOLXV) ADJUSTED TO)"),
      std::regex(R"(\*\*\* PGM LOWDYN: STEPSIZE =.*SET TO)"),
      std::regex(R"(\*\*\* SR RDLDYX: Negative interval length set positive)"),
      // A point of FITKEP's table of distances whose second distance stays negative:
      // listed with its (large) RMS, and the table goes on.
      std::regex(R"(\*\*\* SR BNBNDV: NO SATISFACTORY CONVERGENCE, RMS=)"),
      // FITKEP's damping of a big correction (a third applied), and its dialogue's table
      // range that cannot be read (the window asked again).
      std::regex(R"(\*\*\* SR BNIMPP: BIG CORRECTIONS IN ITER-STEP)"),
      std::regex(R"(\*\*\* SR BNDCORD Error from subroutine READ)"),
      // A parameter the observations do not determine: held, and listed as not estimated.
      std::regex(R"(\*\*\* SR SYMIN8: MATRIX REGULARIZED IN STEP NO:)"),
      // A collocation step whose five tries miss the tolerance: kept with its fifth try.
      std::regex(R"(\*\*\* SR COLLEC: TOO MANY ITERATIONS AT T0=)"),
  };
  for (const std::regex& r : corrections)
    if (std::regex_search(line, r)) return true;
  return false;
}
bool errorMessage(const std::string& text) {
  std::istringstream s(text);
  for (std::string line; std::getline(s, line);)
    if (isErrorLine(" " + line) && !isCorrection(line)) return true;
  return false;
}

// The first message of a run: the first error line (" *** ", "###", a sanitizer's) with
// the lines that continue it, else the first warning lines, else the console's last
// lines; repeated lines once.
std::string firstMessages(const tltest::RunOutcome& o) {
  std::vector<std::string> lines;
  {
    std::istringstream s(o.text);
    for (std::string line; std::getline(s, line);) {
      line.erase(0, std::min(line.find_first_not_of(' '), line.size()));
      while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
      lines.push_back(line.substr(0, 110));
    }
  }
  auto isError = [](const std::string& l) {
    return isErrorLine(" " + l) || l.find("###") != std::string::npos ||
           l.find("Sanitizer") != std::string::npos || l.find("runtime error") != std::string::npos;
  };
  auto isWarning = [](const std::string& l) {
    return l.find("** ") != std::string::npos || l.find("rror") != std::string::npos ||
           l.find("RROR") != std::string::npos || l.find("ARNING") != std::string::npos;
  };
  std::vector<std::string> picked;
  auto pick = [&](auto&& test, std::size_t follow) {
    for (std::size_t i = 0; i < lines.size() && picked.size() < 5; ++i) {
      if (!test(lines[i])) continue;
      for (std::size_t j = i; j < lines.size() && j <= i + follow && picked.size() < 5; ++j)
        if (!lines[j].empty() && std::find(picked.begin(), picked.end(), lines[j]) == picked.end())
          picked.push_back(lines[j]);
      if (follow > 0) break;
    }
  };
  pick(isError, 3);
  if (picked.empty()) pick(isWarning, 0);
  if (picked.empty()) {
    std::istringstream c(o.console);
    std::vector<std::string> all;
    for (std::string line; std::getline(c, line);)
      if (line.find_first_not_of(' ') != std::string::npos) all.push_back(line.substr(0, 110));
    for (std::size_t i = all.size() > 2 ? all.size() - 2 : 0; i < all.size(); ++i) picked.push_back(all[i]);
  }
  std::string joined;
  for (const std::string& l : picked) joined += (joined.empty() ? "" : " | ") + l;
  return joined;
}

// Values that end with exit status 1 without naming their keyword, as they should: with
// AUTO_MODE 0 FITKEP asks its questions at the console, and the empty console input
// before an orbit has been improved is an error. The message must hold the text given.
struct ExpectedEnd {
  const char* program;
  const char* keyword;
  const char* value;
  const char* message;
};
const ExpectedEnd kExpectedEnds[] = {
    {"FITKEP", "AUTO_MODE", "0", "Error from subroutine READ"},
};

// The end of a dialogue's answers (a value that changes the dialogue asks more than
// the answers of the base case hold): FITKEP's read error, status 1.
const char* const kAnswersRanOut = "Error from subroutine READ";
bool answersRanOut(const Mode& mode, const tltest::RunOutcome& o) {
  return !mode.answers.empty() && o.status == 1 && o.text.find(kAnswersRanOut) != std::string::npos;
}

// Orbits that cannot go on end the run with a message naming the epoch rather than the
// keyword that led there (a satellite that meets the Earth, a test body that passes
// inside the Sun or a planet or needs steps below the smallest one): status 1 with one of these.
const char* const kRunEndings[] = {
    " *** PGM LOWDYN: THE SATELLITE HAS FALLEN BELOW THE EARTH'S RADIUS",
    " *** PGM LOWDYN: THE INTEGRATION FAILS REPEATEDLY (COLLEC)",
    " *** PGM LOWDYN: THE INTEGRATION NO LONGER ADVANCES",
    " *** SR NBODIX: THE TEST BODY PASSES INSIDE ",
    " *** SR NBODIX: THE FIXED STEP CANNOT FOLLOW THE PASSAGE OF THE TEST BODY BY ",
    ", BELOW THE SMALLEST STEP",
};

// Values that ask for no results: DIFFEQ with POINTS_TABULAR 0 compares at no argument,
// and its result file holds the heading alone.
const ExpectedEnd kNoResults[] = {
    {"DIFFEQ", "POINTS_TABULAR", "0", ""},
};

// The files of FILES (names in OUT) that a run in ROOT does not ask for (a switch set to
// 0, such as CREATE_TABOUT): those its own list of results leaves out, as the program
// makes it from its file table and the run's options (the run again, up to the check
// of its files; none when that run fails).
std::vector<std::string> notAskedFor(const Mode& mode, const fs::path& root, const std::vector<std::string>& files) {
  tltest::RunLimits limits;
  limits.wallSeconds = kWallLimit;
  const tltest::RunPlan plan = tltest::runPlan(root, mode.program, limits);
  std::vector<std::string> out;
  // Without the list every file counts as asked for.
  if (plan.outcome.status != 0) return out;
  for (const std::string& f : files) {
    bool listed = false;
    for (const auto& r : plan.results) listed = listed || fs::path(r.second).filename() == f;
    if (!listed) out.push_back(f);
  }
  return out;
}

// "" when run O of keyword KEYWORD is sound, else what is wrong.
std::string judge(const Mode& mode, const fs::path& root, const std::string& keyword, const std::string& value,
                  const tltest::RunOutcome& o) {
  if (sanitizerReport(o.console)) return "sanitizer report";
  if (!o.ended) return "timeout (" + std::to_string(static_cast<int>(kWallLimit)) + " s wall)";
  if (o.signal == SIGXCPU || (o.signal == SIGKILL && o.cpu >= kCpuLimit))
    return "timeout (" + std::to_string(static_cast<int>(kCpuLimit)) + " s CPU)";
  if (o.signal != 0) return "signal " + std::to_string(o.signal);
  if (o.bytes >= kMaxBytes) return "size " + std::to_string(o.bytes >> 20) + " MB";
  if (o.status == 0) {
    if (errorMessage(o.text)) return "status 0 with error message";
    std::vector<std::string> empty;
    for (const std::string& f : mode.results) {
      std::error_code ec;
      if (fs::file_size(root / "OUT" / f, ec) == 0 || ec) empty.push_back(f);
    }
    const std::vector<std::string> other = empty.empty() ? empty : notAskedFor(mode, root, empty);
    std::string missing;
    for (const std::string& f : empty)
      if (std::find(other.begin(), other.end(), f) == other.end()) missing += " " + f;
    for (const ExpectedEnd& e : kNoResults)
      if (mode.program == e.program && keyword == e.keyword && value == e.value) missing.clear();
    if (!missing.empty()) return "status 0 without results:" + missing;
    return "";
  }
  const std::string bare = bareKeyword(keyword);
  if (o.status == 1) {
    for (const ExpectedEnd& e : kExpectedEnds)
      if (mode.program == e.program && keyword == e.keyword && value == e.value)
        return o.text.find(e.message) != std::string::npos ? "" : "status 1 without \"" + std::string(e.message) + "\"";
    for (const char* m : kRunEndings)
      if (o.text.find(m) != std::string::npos && o.text.find("THE RUN ENDS") != std::string::npos) return "";
    if (answersRanOut(mode, o)) return "";
    return namesWord(o.text, bare) ? "" : "status 1, keyword not named";
  }
  return "status " + std::to_string(o.status);
}

// "" when run O without KEYWORD is refused as it should be: exit status 1, the keyword
// named as missing by READKEYS and CKKEYS before any result is emptied, and no other
// error message (none about a value, of this keyword's stand-in or of one checked
// against it), else what is wrong.
std::string judgeRemoved(const std::string& keyword, const tltest::RunOutcome& o) {
  if (sanitizerReport(o.console)) return "sanitizer report";
  if (!o.ended) return "timeout (" + std::to_string(static_cast<int>(kWallLimit)) + " s wall)";
  if (o.signal != 0) return "signal " + std::to_string(o.signal);
  if (o.status != 1) return "status " + std::to_string(o.status) + " without the keyword";
  const std::string notFound = " *** SR READKEYS: Keyword \"" + keyword + "\" not found.";
  if (o.text.find(notFound) == std::string::npos) return "not reported by READKEYS";
  if (o.text.find("KEYWORD   : " + keyword + "\n") == std::string::npos ||
      o.text.find(" *** SR CKKEYS: KEYWORD") == std::string::npos)
    return "not named by CKKEYS";
  if (o.text.find("THE RUN ENDS BEFORE ANY RESULT FILE IS OPENED OR EMPTIED") == std::string::npos)
    return "named after the results were claimed";
  std::istringstream s(o.text);
  for (std::string line; std::getline(s, line);)
    if (isErrorLine(" " + line) && line.find(" *** SR READKEYS: Keyword \"") == std::string::npos &&
        line.find(" *** SR CKKEYS: KEYWORD") == std::string::npos)
      return "other message: " + line.substr(0, 80);
  return "";
}

int jobs() { return tltest::parallelRuns(); }

// Modified Julian Date of 0h of a calendar day.
long mjdOfDay(int year, int month, int day) {
  const long a = (14 - month) / 12, y = year + 4800 - a, m = month + 12 * a - 3;
  return day + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 - 32045 - 2400001;
}

// Rewrites the tabular orbit FROM (LOWDYN's TABOUT: a header of ten lines and two per
// satellite, then records of the epoch number and X, Y, Z in km, inertial J2000.0) as
// the PPD file TO of the same positions: one record of type 1 per epoch, in metres,
// sigma 0.05 m, times in days from 0h of the first epoch.  False when FROM is no
// tabular orbit of one satellite.
bool tabularToPpd(const fs::path& from, const fs::path& to) {
  std::vector<std::string> lines;
  {
    std::istringstream in(tltest::readHead(from));
    for (std::string l; std::getline(in, l);) {
      std::replace(l.begin(), l.end(), 'D', 'E');
      lines.push_back(l);
    }
  }
  if (lines.size() < 13) return false;
  int month = 0, day = 0, year = 0, nsat = 0, svn = 0;
  double spacing = 0;
  std::istringstream(lines[2]) >> month >> day >> year;
  std::istringstream(lines[4]) >> spacing;
  std::istringstream(lines[9]) >> nsat;
  std::istringstream(lines[10].substr(3)) >> svn;
  if (nsat != 1 || !(spacing > 0) || year < 1900) return false;
  const double timref = static_cast<double>(mjdOfDay(year, month, day));
  char b[200];
  std::string ppd = "PPD FILE OF THE TABULAR ORBIT " + from.filename().string() + "\n\n\n\n";
  std::snprintf(b, sizeof b, "%22s%4d%12s%-16s\n", "SATELLITE:", svn, "", "");
  ppd += b;
  std::snprintf(b, sizeof b, "%21s%10.1f\n\n\n\n", "REFERENCE EPOCH:", timref);
  ppd += b;
  int records = 0;
  for (std::size_t k = 12; k < lines.size(); ++k) {
    long n = 0;
    double x = 0, y = 0, z = 0;
    if (!(std::istringstream(lines[k]) >> n >> x >> y >> z)) continue;
    const double t = (n - 1) * spacing / 86400.0;
    std::snprintf(b, sizeof b, "%3d %17.12f %17.12f %14.4f %14.4f %14.4f %8.4f\n", 1, t, t, x * 1000.0,
                  y * 1000.0, z * 1000.0, 0.05);
    ppd += b;
    ++records;
  }
  std::ofstream(to, std::ios::binary) << ppd;
  return records > 0;
}

// Makes BASE the example root of MODE's base case and returns the limits of its runs.
tltest::RunLimits prepareBase(const Mode& mode, const fs::path& base) {
  if (!mode.made.mode.empty()) {
    // The input file another base case writes: that base case run once.
    const auto from = std::find_if(modes().begin(), modes().end(), [&](const Mode& m) {
      return m.program == mode.program && m.name == mode.made.mode;
    });
    EXPECT_NE(from, modes().end()) << mode.made.mode;
    if (from == modes().end()) return {};
    const fs::path other = base.parent_path() / (base.filename().string() + "-" + from->name);
    tltest::RunOutcome o = tltest::runProgram(other, from->program, prepareBase(*from, other));
    EXPECT_EQ(0, o.status) << from->name << " base case\n" << o.text.substr(0, 3000);
    tltest::RunLimits limits = prepareBase(Mode(mode.program, mode.name, mode.shards, mode.base, mode.sp3Epochs,
                                                mode.results, mode.answers),
                                           base);
    for (const std::string& f : mode.untouched) {
      fs::create_directories((base / f).parent_path());
      std::ofstream(base / f, std::ios::binary) << kEarlierWorkFile;
    }
    std::error_code ec;
    if (mode.made.ppd)
      EXPECT_TRUE(tabularToPpd(other / "OUT" / mode.made.result, base / mode.made.file))
          << mode.made.result << " of the " << from->name << " base case";
    else
      fs::copy_file(other / "OUT" / mode.made.result, base / mode.made.file, fs::copy_options::overwrite_existing, ec);
    EXPECT_FALSE(ec) << mode.made.result << " of the " << from->name << " base case: " << ec.message();
    fs::remove_all(other, ec);
    return limits;
  }
  tltest::RunLimits limits;
  limits.cpuSeconds = kCpuLimit;
  limits.wallSeconds = kWallLimit;
  limits.fileBytes = kMaxBytes;
  tltest::copyExampleRoot(base, TL_MODELS_DATA_DIR);
  for (const std::string& f : mode.untouched) {
    fs::create_directories((base / f).parent_path());
    std::ofstream(base / f, std::ios::binary) << kEarlierWorkFile;
  }
  for (const auto& [keyword, value] : mode.base)
    EXPECT_TRUE(tltest::setKeyword(base, mode.program, keyword, value)) << mode.name << ": " << keyword;
  if (mode.sp3Epochs > 0) {
    tltest::cutSp3(base / "GEN" / "S3A.SP3", mode.sp3Epochs);
    tltest::cutPole(base / "GEN" / "POLE.DAT", 2018, 2019);
  }
  if (!mode.answers.empty()) {
    std::ofstream(base / "answers.txt", std::ios::binary) << mode.answers;
    limits.input = "answers.txt";
  }
  return limits;
}

// Runs MODE's base case prepared in BASE once, in a copy ROOT, and returns the keywords
// it read.  The base case must compute: status 0, no error message, its results written.
std::vector<std::string> baseCaseKeywords(const Mode& mode, const fs::path& base, const fs::path& root,
                                          const tltest::RunLimits& limits) {
  fs::copy(base, root, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
  tltest::RunOutcome o;
  // A keyword the base case does not read cannot change what the run does: its cases
  // would prove nothing.
  const std::vector<std::string> asked = tltest::runCollectingAsked(root, mode.program, limits, o);
  const std::string verdict = judge(mode, root, "", "", o);
  EXPECT_TRUE(verdict.empty() && o.status == 0)
      << mode.program << " " << mode.name << " base case: " << verdict << "\n" << o.text.substr(0, 3000);
  EXPECT_FALSE(asked.empty()) << mode.name << " base case: no list of the keywords read (TL_KEYS_ASKED)";
  std::error_code ec;
  fs::remove_all(root, ec);
  return asked;
}

class KeywordSweep : public ::testing::TestWithParam<Part> {
 protected:
  fs::path dir;

  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string("tl_sweep_") + info->name() + "_" + std::to_string(getpid());
    std::replace(name.begin(), name.end(), '/', '_');
    dir = fs::temp_directory_path() / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

class KeywordSweepCoverage : public ::testing::Test {
 protected:
  fs::path dir;
  void SetUp() override {
    dir = fs::temp_directory_path() / ("tl_sweep_coverage_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

struct Failure {
  Case c;
  std::string outcome;
  std::string messages;
  double cpu;
};

TEST_P(KeywordSweep, EveryValueRunsOrIsRefusedNamingTheKeyword) {
  const Mode& mode = *GetParam().mode;
  const int shard = GetParam().shard;
  if (!tltest::haveModelsData(TL_MODELS_DATA_DIR)) GTEST_SKIP() << "DE200 and pole file of the model tests absent";
  const fs::path base = dir / "base";
  const tltest::RunLimits limits = prepareBase(mode, base);
  if (HasFailure()) return;
  const fs::path inp = fs::path("INP") / (mode.program + ".INP");
  const std::string baseText = tltest::readHead(base / inp);

  // The base case itself computes; it gives the keywords the program reads.
  const std::vector<std::string> asked = baseCaseKeywords(mode, base, dir / "run-base", limits);
  if (HasFailure()) return;

  // Only keywords the base case reads are swept; the others are listed.
  std::vector<Case> all;
  std::vector<std::string> unread;
  for (const std::string& k : mode.focus)
    EXPECT_NE(std::find(asked.begin(), asked.end(), k), asked.end()) << k << ": to be swept, but not read";
  auto swept = [&](const std::string& k) {
    return mode.focus.empty() || std::find(mode.focus.begin(), mode.focus.end(), k) != mode.focus.end();
  };
  auto read = [&](const std::string& k) { return std::find(asked.begin(), asked.end(), k) != asked.end(); };
  for (const std::string& k : mode.demanded) EXPECT_TRUE(read(k)) << k << ": a keyword the mode uses, not demanded";
  for (const std::string& k : mode.notRead) EXPECT_FALSE(read(k)) << k << ": demanded, but not used in this mode";
  for (const Case& c : sweepCases(baseText)) {
    const std::string k = bareKeyword(c.keyword);
    if (!swept(k)) continue;
    if (read(k))
      all.push_back(c);
    else if (std::find(unread.begin(), unread.end(), k) == unread.end())
      unread.push_back(k);
  }
  // Each keyword read taken out in turn (named as missing), and every keyword not read
  // taken out at once (the run computes).
  bool anyUnread = false;
  for (const std::string& k : keywordNames(baseText)) {
    if (kMayBeAbsent.count(k) != 0) continue;
    if (!read(k)) anyUnread = true;
    else if (swept(k)) all.push_back({k, 0, -1, kRemoved, true});
  }
  if (anyUnread) all.push_back({kUnreadLabel, 0, -1, kRemoved, true});
  if (shard == 0 && !unread.empty()) {
    std::cout << partName(GetParam()) << ": not read in this base case, not swept:";
    for (const std::string& k : unread) std::cout << " " << k;
    std::cout << "\n";
  }
  ASSERT_GT(all.size(), 10u);
  const std::vector<Case> cases(all.begin() + all.size() * shard / mode.shards,
                                all.begin() + all.size() * (shard + 1) / mode.shards);
  std::vector<Failure> failures;
  struct Slot {
    std::size_t index;
    fs::path root;
    tltest::RunningProgram run;
  };
  std::deque<Slot> running;
  // Runs still going when the loop is left by an exception are killed with their groups.
  struct KillLeft {
    std::deque<Slot>& running;
    ~KillLeft() {
      for (Slot& s : running) {
        tltest::RunOutcome ignored;
        s.run.limits.wallSeconds = 0;
        tltest::pollProgram(s.run, ignored, true);
      }
    }
  } killLeft{running};
  std::size_t next = 0, ranOut = 0;
  double cpu = 0.0;
  const auto start = std::chrono::steady_clock::now();
  while (next < cases.size() || !running.empty()) {
    while (next < cases.size() && static_cast<int>(running.size()) < jobs()) {
      const Case& c = cases[next];
      Slot s{next, dir / ("run" + std::to_string(next)), {}};
      fs::copy(base, s.root, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
      std::set<std::string> out;
      if (c.keyword == kUnreadLabel) {
        for (const std::string& k : keywordNames(baseText))
          if (kMayBeAbsent.count(k) == 0 && std::find(asked.begin(), asked.end(), k) == asked.end()) out.insert(k);
      } else if (c.removed) {
        out.insert(c.keyword);
      }
      std::ofstream(s.root / inp, std::ios::binary)
          << (c.removed ? withoutBlocks(baseText, out)
                        : replaceValue(baseText, bareKeyword(c.keyword), c.index, c.token, c.value));
      s.run = tltest::startProgram(s.root, mode.program, limits);
      running.push_back(std::move(s));
      ++next;
    }
    bool any = false;
    for (auto it = running.begin(); it != running.end();) {
      tltest::RunOutcome o;
      if (!tltest::pollProgram(it->run, o)) {
        ++it;
        continue;
      }
      any = true;
      cpu += o.cpu;
      const Case& c = cases[it->index];
      // A keyword taken out is named as missing, or it was looked at only in passing (a
      // file the options do not need: the run computes without it).
      const bool named = c.removed && c.keyword != kUnreadLabel && o.status != 0;
      std::string verdict = named ? judgeRemoved(c.keyword, o) : judge(mode, it->root, c.keyword, c.value, o);
      if (named && verdict.empty())
        for (const std::string& f : mode.untouched)
          if (tltest::readHead(it->root / f) != kEarlierWorkFile) verdict = f + " changed by the refused run";
      if (!verdict.empty()) failures.push_back({c, verdict, firstMessages(o), o.cpu});
      if (verdict.empty() && answersRanOut(mode, o)) ++ranOut;
      std::error_code ec;
      fs::remove_all(it->root, ec);
      it = running.erase(it);
    }
    if (!any) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::cout << partName(GetParam()) << ": " << cases.size() << " runs, " << failures.size() << " failing";
  if (!mode.answers.empty()) std::cout << ", " << ranOut << " ended when the answers ran out";
  std::cout << "; " << std::fixed << std::setprecision(1) << wall << " s wall, " << cpu << " s CPU, "
            << jobs() << " at a time\n";

  std::sort(failures.begin(), failures.end(), [&](const Failure& a, const Failure& b) {
    return std::tie(a.c.keyword, a.c.value) < std::tie(b.c.keyword, b.c.value);
  });
  std::ostringstream table;
  table << "program mode        keyword              value       outcome                          messages\n";
  for (const Failure& f : failures)
    table << std::left << std::setw(7) << mode.program << " " << std::setw(11) << mode.name << " " << std::setw(20)
          << f.c.keyword << " " << std::setw(11) << ("\"" + f.c.value + "\"") << " " << std::setw(32) << f.outcome
          << " " << f.messages << "\n";
  if (const char* report = std::getenv("TL_SWEEP_REPORT"); report && *report && !failures.empty()) {
    std::ofstream r(report, std::ios::app);
    r << "# " << mode.program << " " << mode.name << ", base case:";
    for (const auto& [k, v] : mode.base) r << " " << k << "=\"" << v << "\"";
    if (mode.sp3Epochs > 0)
      r << ", GEN/S3A.SP3 cut to its first " << mode.sp3Epochs << " epochs, GEN/POLE.DAT to 2018-2019";
    r << "\n" << table.str() << "\n";
  }
  EXPECT_TRUE(failures.empty()) << failures.size() << " of " << cases.size() << " runs failed:\n" << table.str();
}

// Keywords of the example input files that no base case reads, and why: a keyword of
// this list must be read by no base case (else its line is out of date), and one the
// program never reads must not occur in the program's sources at all.
struct Unread {
  const char* program;
  const char* keyword;
  bool neverRead;      // read by no mode of the program (a keyword of the menu, a panel's own)
  const char* reason;  // the mode that reads it, or what the keyword is for
};
const std::vector<Unread> kUnread = {
    {"LOWDYN", "SATNUM", false, "read for navigation satellites (SATTYP GPS/GLONASS); every base case fits a LEO"},
    {"LOWDYN", "ROCKIV", false, "read in orbit determination of navigation satellites without RPR0"},
    {"LOWDYN", "TABFIL", false, "tabular orbits of navigation satellites (TABSP3 TAB, SATTYP GPS/GLONASS)"},
    {"LOWDYN", "TABFIL_PTH_COL_2", false, "a column of TABFIL"},
    {"LOWDYN", "TABFIL_EXT_COL_2", false, "a column of TABFIL"},
    {"LOWDYN", "OBSFIL", false, "orbit determination from angles (EPHORB ORBIT_DET(ANGLES))"},
    {"LOWDYN", "ELEAPR", false, "orbit determination from angles (EPHORB ORBIT_DET(ANGLES))"},
    {"LOWDYN", "COORD", false, "orbit determination from angles (EPHORB ORBIT_DET(ANGLES))"},
};

// The text of every source file of the programs.
std::string programSources() {
  std::string all;
  for (const auto& e : fs::recursive_directory_iterator(fs::path(tltest::sourceDir()) / "programs")) {
    const std::string ext = e.path().extension().string();
    if (e.is_regular_file() && (ext == ".cpp" || ext == ".h")) all += tltest::readHead(e.path()) + "\n";
  }
  return all;
}

// True when the program sources SOURCES ask for KEYWORD by name: its literal, or for
// a column keyword of a file list (LIST_PTH_COL_n, LIST_EXT_COL_n) the list's, whose
// name the list reader extends.
bool namedInSources(const std::string& sources, const std::string& keyword) {
  static const std::regex column("(.*)_(PTH|EXT)_COL_[0-9]+");
  std::smatch m;
  const std::string name = std::regex_match(keyword, m, column) ? std::string(m[1]) : keyword;
  return sources.find("\"" + name + "\"") != std::string::npos;
}

// Every keyword of the example input files is read in some base case of the sweep: a
// keyword no base case reads is never swept, and its values are never tried.  Each
// base case runs once (without sweeping) and lists the keywords it read.
TEST_F(KeywordSweepCoverage, EveryExampleKeywordIsReadInABaseCase) {
  if (!tltest::haveModelsData(TL_MODELS_DATA_DIR)) GTEST_SKIP() << "DE200 and pole file of the model tests absent";
  std::map<std::string, std::set<std::string>> read;  // program -> keywords read by its base cases
  for (const Mode& mode : modes()) {
    const fs::path base = dir / (mode.program + "_" + mode.name);
    const tltest::RunLimits limits = prepareBase(mode, base);
    const std::vector<std::string> asked = baseCaseKeywords(mode, base, dir / "run", limits);
    read[mode.program].insert(asked.begin(), asked.end());
    fs::remove_all(base);
  }
  if (HasFailure()) return;
  auto listed = [](const std::string& program, const std::string& keyword) -> const Unread* {
    for (const Unread& u : kUnread)
      if (program == u.program && keyword == u.keyword) return &u;
    return nullptr;
  };
  std::map<std::string, std::set<std::string>> inExample;
  for (const auto& [program, keywords] : read) {
    const std::string text =
        tltest::readHead(fs::path(tltest::sourceDir()) / "examples/root/INP" / (program + ".INP"));
    ASSERT_FALSE(text.empty()) << program;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
      std::smatch m;
      if (!std::regex_match(line, m, keywordLineRegex())) continue;
      const std::string k = m[1];
      inExample[program].insert(k);
      if (!keywords.count(k) && !listed(program, k))
        ADD_FAILURE() << program << " " << k << ": a keyword of the example input that no base case reads";
    }
    std::size_t covered = 0;
    for (const std::string& k : inExample[program]) covered += keywords.count(k);
    std::cout << program << ": " << covered << " of the " << inExample[program].size()
              << " keywords of the example input read by the base cases\n";
  }
  // The list itself: each keyword in its example input, read by no base case, and
  // either asked for by the program's sources or, when never read, named nowhere in them.
  const std::string sources = programSources();
  for (const Unread& u : kUnread) {
    SCOPED_TRACE(std::string(u.program) + " " + u.keyword + ": " + u.reason);
    EXPECT_TRUE(inExample[u.program].count(u.keyword)) << "not a keyword of the example input";
    EXPECT_FALSE(read[u.program].count(u.keyword)) << "read by a base case: the line is out of date";
    EXPECT_EQ(!u.neverRead, namedInSources(sources, u.keyword))
        << (u.neverRead ? "named in the program sources" : "named nowhere in the program sources");
  }
}

INSTANTIATE_TEST_SUITE_P(Programs, KeywordSweep, ::testing::ValuesIn(parts()),
                         [](const ::testing::TestParamInfo<Part>& info) { return partName(info.param); });

}  // namespace
