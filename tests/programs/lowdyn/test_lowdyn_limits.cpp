// LOWDYN's option values and observations that would run without end, fill the
// disk, overflow or write outside an array: each ends the run with exit status 1
// and a message naming the keyword or the file, before anything is computed or
// written (no residual file, outputs under 1 MB).  Fitting the six elements alone
// needs no variational sub-intervals and takes any STEP_VAR.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "constants.h"
#include "elements.h"
#include "lowdyn.h"
#include "lowdynrun.h"
#include "orbitout.h"
#include "testdata.h"

using namespace tl;

namespace {


class LowdynLimits : public LowdynRunTest {
 protected:
  // A precise orbit file OBS.SP3 of a Kepler orbit, NEPO epochs STEP seconds apart
  // from the fixture epoch, and the keywords of its fit in the central field (one arc).
  void observations(int nepo, double step) {
    keplerObservationFit(nepo, step);
    keys["STEP_VAR"] = {"1"};
    writeInput();
  }
  // Sizes of the files in the test folder.
  std::map<std::string, std::uintmax_t> sizes() const {
    std::map<std::string, std::uintmax_t> m;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
      if (e.is_regular_file()) m[e.path().string()] = e.file_size();
    return m;
  }
  // Bytes of the files that are new or changed against BEFORE.
  std::uintmax_t written(const std::map<std::string, std::uintmax_t>& before) const {
    std::uintmax_t n = 0;
    for (const auto& [name, size] : sizes()) {
      const auto it = before.find(name);
      if (it == before.end() || it->second != size) n += size;
    }
    return n;
  }
};

// Each row: option values on top of a two-hour fit of 121 positions (or of the
// ephemeris mode) and the text the message must hold.
TEST_F(LowdynLimits, RefusedBeforeAnythingIsComputed) {
  struct Row {
    std::map<std::string, std::string> changes;
    const char* expected;  // in the messages
  };
  const std::map<std::string, std::string> sincos = {{"R_D_SINCOS", "1"}};
  const Row rows[] = {
      // Orbit files: spacing zero (all epochs equal) or far too dense: TABOUT numbers
      // its records in five digits (two hours at 0.01 s are 720001 records), the SP3
      // header counts its epochs in seven (two hours at 0.0001 s are 72000001).
      {{{"CREATE_TABOUT", "1"}, {"SPAC_SP3_TAB", "0"}}, "SPAC_SP3_TAB"},
      {{{"CREATE_TABOUT", "1"}, {"SPAC_SP3_TAB", "1e-9"}}, "SPAC_SP3_TAB"},
      {{{"CREATE_TABOUT", "1"}, {"SPAC_SP3_TAB", "0.01"}}, "RECORD NUMBERS OF TABOUT"},
      {{{"CREATE_EPHFILE", "1"}, {"SPAC_SP3_TAB", "-30"}}, "SPAC_SP3_TAB"},
      {{{"CREATE_EPHFILE", "1"}, {"SPAC_SP3_TAB", "0.0001"}}, "EPOCHS OF EPHFILE"},
      {{{"CREATE_EPHFILE", "1"}, {"SPAC_SP3_TAB", "1e9"}}, "SPAC_SP3_TAB"},
      // Just past the SP3 header's interval (F14.8).
      {{{"CREATE_EPHFILE", "1"}, {"SPAC_SP3_TAB", "100000"}}, "(              0 < value <= 99999.99999999 ) SECONDS"},
      // Standard orbit: interval length and degree.
      {{{"CREATE_STD", "1"}, {"STD_LENGTH", "0.1"}}, "STD_LENGTH"},
      {{{"CREATE_STD", "1"}, {"STD_LENGTH", "1e-3"}}, "STD_LENGTH"},
      {{{"CREATE_STD", "1"}, {"STD_LENGTH", "1e-9"}}, "STD_LENGTH"},
      {{{"CREATE_STD", "1"}, {"STD_LENGTH", "0"}}, "STD_LENGTH"},
      {{{"CREATE_STD", "1"}, {"STD_ORDER", "1000000"}}, "STD_ORDER"},
      // Variational sub-intervals of a dynamical parameter.
      {{{"R_D_SINCOS", "1"}, {"STEP_VAR", "1e-9"}}, "STEP_VAR"},
      {{{"R_D_SINCOS", "1"}, {"STEP_VAR", "0"}}, "STEP_VAR"},
      {{{"ESTDRAG", "1"}, {"STEP_VAR", "-1"}}, "STEP_VAR"},
      {{{"R_D", "1"}, {"INTEGRATION_ORDER_VAR", "1000000"}}, "INTEGRATION_ORDER_VAR"},
      // Iterations and arcs.
      {{{"NUM_ITER_ODET", "1000000"}}, "NUM_ITER_ODET"},
      {{{"NUM_ITER_ODET", "0"}}, "NUM_ITER_ODET"},
      {{{"NUM_ITER_ODET", "-3"}}, "NUM_ITER_ODET"},
      {{{"NEW_ARC_AFTER", "1"}}, "NEW_ARC_AFTER"},
      {{{"NEW_ARC_AFTER", "0"}}, "NEW_ARC_AFTER"},
      {{{"NEW_ARC_GAP", "0"}}, "NEW_ARC_GAP"},
      // Gravity-field degrees beyond the coefficient table or the field file.
      {{{"POT_EST", "1"}, {"POT_LIM", "0"}, {"POT_IND", "1"}, {"POT_IND_NM", "130 0"}}, "POT_IND_NM"},
      {{{"POT_EST", "1"}, {"POT_LIM", "0"}, {"POT_IND", "1"}, {"POT_IND_NM", "2 -1"}}, "POT_IND_NM"},
      {{{"POT_EST", "1"}, {"POT_LIM", "1"}, {"POT_LIM_N", "121"}, {"POT_LIM_M", "0"}}, "POT_LIM_N"},
      {{{"POT_EST", "1"}, {"POT_LIM", "0"}, {"POT_IND", "1"}, {"POT_IND_NM", "71 0"}, {"POTCOE", "EGM.POT"}}, "POT_IND_NM"},
      {{{"UPPER_N", "130"}}, "UPPER_N"},
      // The ephemeris mode: tabulation interval zero or too small for the arc.
      {{{"EPHORB", "EPHEMERIS"}, {"TAB_INT", "0"}}, "TAB_INT"},
      {{{"EPHORB", "EPHEMERIS"}, {"TAB_INT", "1e-9"}}, "TAB_INT"},
      // The ephemeris mode: an orbit through the Earth.
      {{{"EPHORB", "EPHEMERIS"}, {"SEMI_MAJOR", "0"}}, "SEMI_MAJOR"},
      {{{"EPHORB", "EPHEMERIS"}, {"SEMI_MAJOR", "6000"}}, "SEMI_MAJOR"},
      {{{"EPHORB", "EPHEMERIS"}, {"USE_REV", "1"}, {"REV_PER", "0"}, {"POTCOE", "EGM.POT"}}, "REV_PER"},
      // A period shorter than an orbit at the Earth's surface: the oblateness term made
      // an axis of 1E36 m of it, and the run ended in the Sun/Moon table.
      {{{"EPHORB", "EPHEMERIS"}, {"USE_REV", "1"}, {"REV_PER", "1e-30"}, {"POTCOE", "EGM.POT"}},
       "Valid range: ( 0.0588335984467 <= value <=   212.188349835 ) SIDEREAL DAYS"},
      {{{"EPHORB", "EPHEMERIS"}, {"USE_REV", "1"}, {"REV_PER", "0.058"}, {"POTCOE", "EGM.POT"}},
       "keyword \"REV_PER\" exceeds the range."},
      // The longest period with a retrograde orbit: the oblateness stretches the axis
      // past the Hill sphere.
      {{{"EPHORB", "EPHEMERIS"}, {"USE_REV", "1"}, {"REV_PER", "212.188349"}, {"INCLINATION", "180"},
        {"POTCOE", "EGM.POT"}},
       "AN ORBIT WHOSE SEMI-MAJOR AXIS FROM THE PERIOD IS AT MOST 1500000 KM (THE EARTH'S HILL SPHERE)"},
      {{{"EPHORB", "EPHEMERIS"}, {"ECCENTRICITY", "1.5"}}, "ECCENTRICITY"},
      // The ephemeris mode: an arc beyond its range (a negative length is taken
      // positive, and then is still too long) or a choice outside its words.
      {{{"EPHORB", "EPHEMERIS"}, {"INT_LENGTH", "-100000"}}, "INT_LENGTH"},
      {{{"EPHORB", "EPHEMERIS"}, {"INT_LENGTH", "1e300"}}, "INT_LENGTH"},
      {{{"EPHORB", "EPHEMERIS"}, {"SAMP_TAB", "0"}}, "SAMP_TAB"},
      {{{"EPHORB", "EPHEMERIS"}, {"INCLINATION", "-5"}}, "INCLINATION"},
      // Angles just past the listing's F14.5.
      {{{"EPHORB", "EPHEMERIS"}, {"NODE", "10000000"}}, "NODE"},
      {{{"EPHORB", "EPHEMERIS"}, {"PERIHELION", "-10000000"}}, "PERIHELION"},
      {{{"EPHORB", "EPHEMERIS"}, {"SEMI_MAJOR", "1e300"}}, "SEMI_MAJOR"},
      // Degree and order of the field: not negative (an order of -5 wrote outside the
      // coefficient table, a degree of -5 fitted with the central field alone), the
      // order not above the degree.
      {{{"UPPER_M", "-5"}}, "UPPER_M"},
      {{{"UPPER_M", "-100000"}}, "UPPER_M"},
      {{{"UPPER_N", "-5"}}, "UPPER_N"},
      {{{"UPPER_N", "4"}, {"UPPER_M", "5"}}, "UPPER_M"},
      {{{"POT_EST", "1"}, {"POT_LIM", "1"}, {"POT_LIM_N", "10"}, {"POT_LIM_M", "12"}}, "POT_LIM_M"},
      {{{"POT_EST", "1"}, {"POT_LIM", "1"}, {"POT_LIM_N", "-5"}, {"POT_LIM_M", "0"}}, "POT_LIM_N"},
      {{{"POT_EST", "1"}, {"POT_LIM", "0"}, {"POT_IND", "1"}, {"POT_IND_NM", "2 3"}}, "POT_IND_NM"},
      // Physical values that cannot be negative (a negative area-to-mass ratio of the
      // drag made the state NaN and the run endless), beyond the lightest sheet, the
      // reals, the flux MSISE-90 computes, the Ap scale or a sigma of an Earth orbit.
      {{{"DRAG_AM_RATIO", "-100000"}}, "DRAG_AM_RATIO"},
      {{{"DRAG_AM_RATIO", "1.32e6"}}, "(       0 <= value <= 1310000 ) M**2/KG"},
      {{{"DRAG_COEFF_C", "1e309"}}, "DRAG_COEFF_C"},
      {{{"DRAG_SOLAR", "580.5"}}, "(   0 <= value <= 580 ) SOLAR FLUX UNITS"},
      {{{"DRAG_MAG", "401"}}, "DRAG_MAG"},
      {{{"RMS_APRIORI", "1.6e9"}}, "RMS_APRIORI"},
      {{{"ITER_STEP", "2147483648"}}, "ITER_STEP"},
      {{{"DRAG_COEFF_C", "-5"}}, "DRAG_COEFF_C"},
      {{{"DRAG_SOLAR", "-5"}}, "DRAG_SOLAR"},
      {{{"DRAG_MAG", "1e300"}}, "DRAG_MAG"},
      {{{"RPR_AM_RATIO", "-5"}}, "RPR_AM_RATIO"},
      {{{"RPR_COEFF_C", "1e309"}}, "RPR_COEFF_C"},
      {{{"RMS_APRIORI", "0"}}, "RMS_APRIORI"},
      {{{"MAXVEL", "-5"}}, "MAXVEL"},
      {{{"MAXVEL", "0"}}, "MAXVEL"},
      // A drag scale estimated from no drag.
      {{{"ESTDRAG", "1"}, {"DRAG_AM_RATIO", "0"}}, "DRAG_AM_RATIO"},
      {{{"ESTDRAG", "1"}, {"DRAG_AM_RATIO", "0.01"}, {"DRAG_COEFF_C", "0"}}, "DRAG_COEFF_C"},
      // A radiation-pressure or albedo scale estimated from no radiation pressure (the
      // normal equations were regularized, exit status 0).
      {{{"RPR0", "1"}, {"SC_DIRRAD", "1"}, {"RPR_COEFF_C", "1.3"}},
       "keyword \"RPR_AM_RATIO\" does not fit the other options."},
      {{{"ALBEDO", "1"}, {"SC_ALBEDO", "1"}, {"RPR_AM_RATIO", "0.01"}},
       "GREATER THAN 0 WHEN THE ALBEDO SCALE IS ESTIMATED (SC_ALBEDO 1)"},
      {{{"INITIAL_STEP", "0"}}, "INITIAL_STEP"},
      {{{"INTEGRATION_ORDER", "100000"}}, "INTEGRATION_ORDER"},
      {{{"ITER_STEP", "-5"}}, "ITER_STEP"},
      // Switches and choices: a value outside 0 and 1, or a word that is not one of
      // the choices of an option without a mode for any other text (also an empty value);
      // a year beyond the four digits of the result files.
      {{{"SUNGRAV", "2"}}, "SUNGRAV"},
      {{{"AIRDRAG", "-5"}}, "AIRDRAG"},
      {{{"EPHORB", "EPHEMERIS"}, {"YEAR", "10000"}}, "YEAR"},
      {{{"SATTYP", ""}}, "SATTYP"},
      {{{"SATTYP", "MEO"}}, "SATTYP"},
      {{{"EPHORB", "EPHEMERIS"}, {"YEAR", "0"}}, "YEAR"},
      {{{"STOPUL", "2"}}, "STOPUL"},
      {{{"STOPUL", "YES"}}, "STOPUL"},
      {{{"STOPUL", "1"}, {"GAP_STOCH_R", "-5"}}, "GAP_STOCH_R"},
      {{{"STOPUL", "1"}, {"GAP_STOCH_R", "0"}, {"GAP_STOCH_S", "0"}, {"GAP_STOCH_W", "0"}, {"RMS_STOCH_R", "1"}, {"RMS_STOCH_S", "1"}, {"RMS_STOCH_W", "-100000"}}, "RMS_STOCH_W"},
      {{{"STOPUL", "1"}, {"GAP_STOCH_R", "0"}, {"GAP_STOCH_S", "0"}, {"GAP_STOCH_W", "0"}, {"RMS_STOCH_R", "1.2e7"}, {"RMS_STOCH_S", "1"}, {"RMS_STOCH_W", "1"}}, "RMS_STOCH_R"},
      {{{"NEW_ARC_GAP", "3e9"}}, "NEW_ARC_GAP"},
  };
  const std::string field = tltest::sourceDir() + "/examples/root/GEN/EGM2008_70.POT";
  for (const Row& row : rows) {
    std::string label;
    for (const auto& [k, v] : row.changes) label += k + "=" + v + " ";
    SCOPED_TRACE(label);
    observations(121, 60.0);
    std::filesystem::copy_file(field, path("EGM.POT"), std::filesystem::copy_options::overwrite_existing);
    // The drag and radiation values are read with their forces only.
    for (const auto& [k, v] : row.changes) {
      if (k.rfind("DRAG_", 0) == 0 && !row.changes.count("AIRDRAG")) keys["AIRDRAG"] = {"1"};
      if (k.rfind("RPR_", 0) == 0 && !row.changes.count("RPR0") && !row.changes.count("ALBEDO")) keys["RPR0"] = {"1"};
    }
    for (const auto& [k, v] : row.changes) keys[k] = {v};
    writeInput();
    const auto before = sizes();
    EXPECT_EQ(1, run(LOWDYN));
    const std::string listing = tltest::readFile(path("LOWDYN.OUT"));
    EXPECT_NE(std::string::npos, listing.find(row.expected)) << listing;
    EXPECT_NE(std::string::npos, listing.find(" *** ")) << listing;
    // Nothing computed: no residual file, no orbit file, no iteration.
    EXPECT_FALSE(std::filesystem::exists(path("RESIDU.RES")));
    EXPECT_FALSE(std::filesystem::exists(path("TABOUT.TAB")));
    EXPECT_FALSE(std::filesystem::exists(path("ELEFIL.ELE")));
    EXPECT_EQ(std::string::npos, out().find("sat,arc,iter=")) << out();
    EXPECT_LT(written(before), 1000000u);
    std::filesystem::remove(path("LOWDYN.OUT"));
  }
}

// A precise orbit file cut off inside its records, without its EOF line, or without
// epochs its header counts, is used as far as it goes, with a warning naming the file,
// the counts and where the epochs are missing (at its start, at its end, in between).
TEST_F(LowdynLimits, IncompletePreciseOrbitFileIsReported) {
  struct Row {
    const char* name;
    int keepEpochs;     // complete epochs left (-1: all)
    bool partialEpoch;  // the epoch line of the next one (and no more) follows
    const char* expected;
    const char* counts;
    int dropFrom = 0, dropTo = -1;  // epochs (from 1) taken out of the file
  };
  const Row rows[] = {
      {"cut inside an epoch", 59, true, " ### SR GETOBS: PRECISE ORBIT FILE ENDS BEFORE THE EPOCHS OF ITS HEADER",
       "EPOCHS IN THE HEADER: 121"},
      {"cut after an epoch", 100, false, " ### SR GETOBS: PRECISE ORBIT FILE ENDS BEFORE THE EPOCHS OF ITS HEADER",
       "EPOCHS READ:          100"},
      {"no EOF line", -1, false, " ### SR GETOBS: NO EOF LINE AFTER THE EPOCHS", "EPOCHS READ:          121"},
      {"first epochs missing", -1, false, " ### SR GETOBS: PRECISE ORBIT FILE STARTS AFTER THE FIRST EPOCH OF ITS HEADER",
       "EPOCHS READ:          116", 1, 5},
      {"epochs missing in between", -1, false,
       " ### SR GETOBS: PRECISE ORBIT FILE HOLDS FEWER EPOCHS THAN ITS HEADER COUNTS (GAPS BETWEEN ITS EPOCHS)",
       "EPOCHS READ:          116", 50, 54},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    observations(121, 60.0);
    std::vector<std::string> lines = ldytest::linesOf(path("OBS.SP3"));
    std::vector<std::string> kept;
    int epochs = 0;
    for (const std::string& l : lines) {
      if (l.rfind("* ", 0) == 0 && ++epochs > row.keepEpochs && row.keepEpochs >= 0) {
        if (row.partialEpoch) kept.push_back(l);
        break;
      }
      if (l == "EOF" && row.dropTo < 0) break;  // rows with epochs taken out keep their EOF line
      if (epochs >= row.dropFrom && epochs <= row.dropTo) continue;
      kept.push_back(l);
    }
    {
      std::ofstream f(path("OBS.SP3"));
      for (const auto& l : kept) f << l << '\n';
    }
    EXPECT_EQ(0, run(LOWDYN));
    const std::string listing = tltest::readFile(path("LOWDYN.OUT"));
    EXPECT_NE(std::string::npos, listing.find(row.expected)) << listing;
    EXPECT_NE(std::string::npos, listing.find(row.counts)) << listing;
    EXPECT_NE(std::string::npos, listing.find("OBS.SP3")) << listing;
    EXPECT_NE(std::string::npos, listing.find(" SUMMARY OF RUN")) << listing;
  }
  // The complete file: no warning.
  observations(121, 60.0);
  EXPECT_EQ(0, run(LOWDYN));
  EXPECT_EQ(std::string::npos, tltest::readFile(path("LOWDYN.OUT")).find("### SR GETOBS")) ;
}

// Legitimate extremes run to their end; none is refused.  The SP3 file counts its
// epochs in seven digits from the first arc's start (the five digits of TABOUT's
// record numbers do not limit it): one day at 1 s and seven days at 5 s.  The
// ephemeris mode takes the 1000000 tabulation intervals its rule allows, and
// geostationary and Molniya orbits.  The sanitizer build runs shorter arcs.
TEST_F(LowdynLimits, LegitimateExtremesRun) {
#ifdef TL_SANITIZED_BUILD
  const double scale = 0.25;
#else
  const double scale = 1.0;
#endif
  struct Sp3Row {
    const char* name;
    double days, obsStep, spacing;
  };
  const Sp3Row sp3rows[] = {{"one day at 1 s", 1.0, 60.0, 1.0}, {"seven days at 5 s", 7.0, 300.0, 5.0}};
  for (const Sp3Row& row : sp3rows) {
    SCOPED_TRACE(row.name);
    const double days = row.days * scale;
    const int nepo = static_cast<int>(std::lround(days * 86400.0 / row.obsStep)) + 1;
    observations(nepo, row.obsStep);
    keys["CREATE_EPHFILE"] = {"1"};
    keys["SPAC_SP3_TAB"] = {std::to_string(row.spacing)};
    keys["NEW_ARC_AFTER"] = {"1440"};
    keys["NUM_ITER_ODET"] = {"1"};
    writeInput();
    ASSERT_EQ(0, run(LOWDYN)) << tltest::readFile(path("LOWDYN.OUT"));
    std::ifstream f(path("FIT.SP3"));
    std::string first;
    std::getline(f, first);
    const long count = std::stol(first.substr(32, 7));
    // Every grid point of every arc: the whole span but the gaps of one observation
    // step between the arcs of one day.
    const double span = days * 86400.0 / row.spacing + 1.0;
    EXPECT_LE(static_cast<double>(count), span) << first;
    EXPECT_GE(static_cast<double>(count), span - std::ceil(days) * (row.obsStep / row.spacing + 1.0)) << first;
  }
  // The fit at the ends of the ranges: the SP3 header's largest interval, gaps and
  // arcs of the integers' range, a sigma the size of the Hill sphere, pulses of the
  // escape velocity's sigma, every pass of a step.
  const std::vector<std::map<std::string, std::string>> fitRows = {
      {{"CREATE_EPHFILE", "1"}, {"SPAC_SP3_TAB", "99999.99999999"}},
      {{"NEW_ARC_GAP", "2147483647"}, {"NEW_ARC_AFTER", "2147483647"}},
      {{"RMS_APRIORI", "1.5e9"}},
      {{"STOPUL", "1"}, {"GAP_STOCH_R", "30"}, {"GAP_STOCH_S", "0"}, {"GAP_STOCH_W", "0"}, {"RMS_STOCH_R", "1.118e7"},
       {"RMS_STOCH_S", "1"}, {"RMS_STOCH_W", "1"}},
      {{"ITER_STEP", "2147483647"}},
  };
  for (const auto& changes : fitRows) {
    std::string label;
    for (const auto& [k, v] : changes) label += k + "=" + v + " ";
    SCOPED_TRACE(label);
    observations(121, 60.0);
    // A run with pulses names its pulse file.
    if (changes.count("STOPUL")) keys["STOCHP"] = {"STOCHP.STO"};
    for (const auto& [k, v] : changes) keys[k] = {v};
    writeInput();
    ASSERT_EQ(0, run(LOWDYN)) << tltest::readFile(path("LOWDYN.OUT"));
    EXPECT_NE(std::string::npos, tltest::readFile(path("LOWDYN.OUT")).find(" SUMMARY OF RUN"));
    if (changes.count("SPAC_SP3_TAB")) {
      std::ifstream f(path("FIT.SP3"));
      std::string first, second;
      std::getline(f, first);
      std::getline(f, second);
      EXPECT_NE(std::string::npos, second.find(" 99999.99999999 ")) << second;
    }
  }
  struct EphRow {
    const char* name;
    std::map<std::string, std::string> changes;
    double a;  // km
  };
  const EphRow ephRows[] = {
      {"1000000 tabulation intervals",
       {{"INT_LENGTH", "1"}, {"TAB_INT", "0.00144"}, {"ELEFIL", ""}, {"TABPOS", ""}, {"SAMP_TAB", "10000"}},
       7180},
      {"geostationary",
       {{"INT_LENGTH", "2"}, {"SEMI_MAJOR", "42164.17"}, {"ECCENTRICITY", "0.0002"}, {"INCLINATION", "0.05"},
        {"TAB_INT", "10"}},
       42164.17},
      {"Molniya",
       {{"INT_LENGTH", "1"}, {"SEMI_MAJOR", "26600"}, {"ECCENTRICITY", "0.74"}, {"INCLINATION", "63.4"},
        {"PERIHELION", "270"}, {"TAB_INT", "10"}},
       26600},
  };
  for (const EphRow& row : ephRows) {
    SCOPED_TRACE(row.name);
    centralField(1.0);
    std::filesystem::remove(path("ELEFIL.ELE"));
    for (const auto& [k, v] : row.changes) keys[k] = {v};
    writeInput();
    ASSERT_EQ(0, run(LOWDYN)) << tltest::readFile(path("LOWDYN.OUT"));
    EXPECT_EQ(std::string::npos, tltest::readFile(path("LOWDYN.OUT")).find("OUT OF RANGE"));
    if (row.changes.count("ELEFIL")) continue;
    // The element file covers the arc: epochs every TAB_INT minutes, the semi-major
    // axis of the orbit (central field: constant).
    const std::vector<std::string> lines = ldytest::linesOf(path("ELEFIL.ELE"));
    const double nexp = std::stod(row.changes.at("INT_LENGTH")) * 1440.0 / std::stod(row.changes.at("TAB_INT"));
    EXPECT_GE(static_cast<double>(lines.size()), nexp);
    std::istringstream last(lines.back());
    double mjd = 0, a = 0;
    last >> mjd >> a;
    EXPECT_NEAR(a / 1000.0, row.a, 1e-3 * row.a) << lines.back();
  }
}

// One absurd coordinate in the precise orbit file (or one that is not a number) is
// an unreadable record: the run ends with the reader's message naming the file,
// and nothing reaches the normal equations.
TEST_F(LowdynLimits, AbsurdObservationIsUnreadable) {
  for (const char* value : {"1.0E+308", "       NaN", "2000000.000"}) {
    SCOPED_TRACE(value);
    observations(121, 60.0);
    std::vector<std::string> lines = ldytest::linesOf(path("OBS.SP3"));
    int records = 0;
    for (std::string& l : lines)
      if (l.rfind("P", 0) == 0 && ++records == 40) {
        const std::string v(value);
        l.replace(4, 14, std::string(14 - v.size(), ' ') + v);  // the x coordinate (F14.6, km)
      }
    {
      std::ofstream f(path("OBS.SP3"));
      for (const auto& l : lines) f << l << '\n';
    }
    EXPECT_EQ(1, run(LOWDYN));
    const std::string listing = tltest::readFile(path("LOWDYN.OUT"));
    EXPECT_NE(std::string::npos, listing.find(" *** SR RDPREI : ")) << listing;
    if (std::string(value).find("NaN") == std::string::npos) {  // (NaN may be the reader's read error)
      EXPECT_NE(std::string::npos, listing.find(" *** SR RDPREI : POSITION OR VELOCITY NOT FINITE OR BEYOND 1.0E9 M"))
          << listing;
      // The file, the line, the epoch and the satellite in the where-block's layout.
      for (const char* line : {"\n                KEYWORD   : PREFIL\n                FILE NAME : ",
                               "\n                LINE      : ", "\n                EPOCH     : ",
                               "\n                SATELLITE :"})
        EXPECT_NE(std::string::npos, listing.find(line)) << line << listing;
    }
    EXPECT_NE(std::string::npos, listing.find("OBS.SP3")) << listing;
    EXPECT_EQ(std::string::npos, listing.find("NORMAL EQUATIONS")) << listing;
    EXPECT_FALSE(std::filesystem::exists(path("RESIDU.RES")));
  }
}

// The six elements alone need no variational sub-intervals: STEP_VAR 0 (or an
// unusable INTEGRATION_ORDER_VAR) is not looked at, and the fit runs to its end.
TEST_F(LowdynLimits, ElementsAloneTakeAnyStepVar) {
  observations(121, 60.0);
  keys["STEP_VAR"] = {"0"};
  keys["INTEGRATION_ORDER_VAR"] = {"0"};
  writeInput();
  ASSERT_EQ(0, run(LOWDYN)) << tltest::readFile(path("LOWDYN.OUT"));
  const std::string listing = tltest::readFile(path("LOWDYN.OUT"));
  EXPECT_NE(std::string::npos, listing.find(" SUMMARY OF RUN")) << listing;
  EXPECT_NE(std::string::npos, listing.find(" # OBS =  363")) << listing;
}

// The example input (a day of Sentinel-3A positions, EGM2008 to degree 20, the full
// force model) with STEP_VAR 0: fitting the six elements alone (no drag scale, no
// once-per-revolution terms) runs to its end; with the drag scale estimated the
// value is refused before anything is computed.
TEST_F(LowdynLimits, ExampleElementsAloneWithStepVarZero) {
  std::string base = exampleInputInPlace();
  if (base.empty()) GTEST_SKIP() << "no pole or DE200 file";
  if (HasFatalFailure()) return;
  const auto replace = replaceOnce;
  replace(base, "STEP_VAR 1  \"1\"", "STEP_VAR 1  \"0\"");
  for (const char* k : {"R_D_SINCOS", "S_Y_SINCOS", "W_X_SINCOS"})
    replace(base, std::string(k) + " 1  \"1\"", std::string(k) + " 1  \"0\"");
  for (const bool drag : {false, true}) {
    SCOPED_TRACE(drag ? "drag scale estimated" : "elements alone");
    std::string text = base;
    if (!drag) replace(text, "ESTDRAG 1  \"1\"", "ESTDRAG 1  \"0\"");
    fresh();
    setCommandLine(std::vector<std::string>{file("LOWDYN.INP", text)});
    const int status = run(LOWDYN);
    // The example keeps its messages apart from the program output.
    const std::string listing =
        tltest::readFile(path("OUT/LOWDYN.OUT")) + tltest::readFile(path("OUT/LOWDYN.ERR"));
    if (!drag) {
      EXPECT_EQ(0, status) << listing;
      EXPECT_NE(std::string::npos, listing.find(" SUMMARY OF RUN")) << listing;
      EXPECT_NE(std::string::npos, listing.find("# PARMS =  6")) << listing;
    } else {
      EXPECT_EQ(1, status) << listing;
      EXPECT_NE(std::string::npos, listing.find("The value for keyword \"STEP_VAR\" exceeds the range.")) << listing;
      EXPECT_EQ(std::string::npos, listing.find(" SUMMARY OF RUN")) << listing;
    }
  }
}

}  // namespace
