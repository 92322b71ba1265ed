// LOWDYN options: which keywords are read under which values, conversions,
// defaults and messages.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <set>

#include "constants.h"
#include "keys.h"
#include "lowdynfixture.h"
#include "rdldyx.h"

using namespace tl;

namespace {

// Every keyword in reading order, with a value that converts.
const std::vector<std::pair<std::string, std::string>> BASE = {
    {"SATTYP", "LEO"}, {"BOOK_VANTREL", "0"}, {"EPHORB", "ORBIT_DET(PSEUDO_OBS)"}, {"SCREEN_OBS", "1"},
    {"SCREEN_OBS_AFTER", "2"}, {"YEAR", "2004"}, {"MONTH", "3"}, {"DAY", "1.5"}, {"INT_LENGTH", "1.25"},
    {"LONG_NODE", "1"}, {"ECCENTRICITY", "0.001"}, {"INCLINATION", "98.5"}, {"NODE", "45"},
    {"PERIHELION", "90"}, {"PERIHELION_PASSING", "12.5"}, {"USE_REV", "0"}, {"REV_PER", "0.07"},
    {"SEMI_MAJOR", "7000"}, {"TAB_INT", "5"}, {"SAMP_TAB", "2"}, {"NUMBER_REV", "3"}, {"EOP_PA", "CORRECT"},
    {"UPPER_N", "70"}, {"UPPER_M", "60"}, {"POT_EST", "1"}, {"POT_LIM", "1"}, {"POT_LIM_N", "20"},
    {"POT_LIM_M", "10"}, {"POT_IND", "1"}, {"POT_IND_NM", "2 0"}, {"SUNGRAV", "1"}, {"MOONGRAV", "1"},
    {"TIDES", "1"}, {"GENREL", "1"}, {"NGR_ACC", "0"}, {"DRAG_AM_RATIO", "0.004"}, {"DRAG_COEFF_C", "2.2"},
    {"DRAG_SOLAR", "150"}, {"DRAG_MAG", "15"}, {"RPR_AM_RATIO", "0.005"}, {"RPR_COEFF_C", "1.3"},
    {"RPR0", "1"}, {"ROCKIV", "1"}, {"AIRDRAG", "1"}, {"ALBEDO", "1"}, {"RMS_APRIORI", "0.01"},
    {"INTEGRATION_ORDER", "10"}, {"INITIAL_STEP", "60"}, {"ITER_STEP", "3"}, {"MAXVEL", "1.0D-5"},
    {"CREATE_STD", "1"}, {"CREATE_EPHFILE", "1"}, {"CREATE_TABOUT", "0"}, {"SPAC_SP3_TAB", "30"},
    {"STD_ORDER", "12"}, {"STD_LENGTH", "3600"}, {"INTEGRATION_ORDER_VAR", "8"}, {"STEP_VAR", "1"},
    {"TABSP3", "SP3"}, {"RMS_RATIO_1", "3"}, {"RMS_RATIO_2", "4"}, {"RMS_MIN_POS", "0.5"},
    {"RMS_MIN_PPD", "0.6"}, {"SATNUM", "5"}, {"NUM_ITER_ODET", "4"}, {"NEW_ARC_GAP", "30"},
    {"NEW_ARC_AFTER", "1440"}, {"OFF_ACC", "1"}, {"SCL_ACC", "1"}, {"ESTDRAG", "1"},
    {"OFFSET_ESTIMATE", "1"}, {"NEW_OFFSET_GAP", "600"}, {"RSW_DYX", "RSW"}, {"R_D", "1"}, {"S_Y", "1"},
    {"W_X", "0"}, {"R_D_SINCOS", "1"}, {"S_Y_SINCOS", "0"}, {"W_X_SINCOS", "1"}, {"SC_DIRRAD", "1"},
    {"SC_ALBEDO", "1"}, {"STOPUL", "1"}, {"STOCH_MAN", "0"}, {"GAP_STOCH_R", "60"}, {"GAP_STOCH_S", "90"},
    {"GAP_STOCH_W", "120"}, {"RMS_STOCH_R", "1E-6"}, {"RMS_STOCH_S", "2E-6"}, {"RMS_STOCH_W", "3E-6"},
};

const std::set<std::string> EPHEMERIS_KEYS = {
    "YEAR", "MONTH", "DAY", "INT_LENGTH", "LONG_NODE", "ECCENTRICITY", "INCLINATION", "NODE", "PERIHELION",
    "PERIHELION_PASSING", "USE_REV", "REV_PER", "SEMI_MAJOR", "TAB_INT", "SAMP_TAB", "NUMBER_REV", "EOP_PA"};
const std::set<std::string> LEO_KEYS = {"OFF_ACC", "SCL_ACC", "ESTDRAG", "OFFSET_ESTIMATE", "NEW_OFFSET_GAP"};
const std::set<std::string> OUTPUT_KEYS = {"CREATE_STD",   "CREATE_EPHFILE", "CREATE_TABOUT",
                                           "SPAC_SP3_TAB", "STD_ORDER",      "STD_LENGTH"};
const std::set<std::string> RMS_KEYS = {"RMS_RATIO_1", "RMS_RATIO_2", "RMS_MIN_POS", "RMS_MIN_PPD"};
const std::set<std::string> DRAG_KEYS = {"DRAG_AM_RATIO", "DRAG_COEFF_C", "DRAG_SOLAR", "DRAG_MAG"};
const std::set<std::string> RPR_KEYS = {"RPR_AM_RATIO", "RPR_COEFF_C"};
const std::set<std::string> PULSE_KEYS = {"STOCH_MAN",   "GAP_STOCH_R", "GAP_STOCH_S", "GAP_STOCH_W",
                                          "RMS_STOCH_R", "RMS_STOCH_S", "RMS_STOCH_W"};
// What only an orbit determination uses: the ephemeris mode reads none of it.
const std::set<std::string> ESTIMATION_KEYS = {
    "POT_EST", "RMS_APRIORI", "INTEGRATION_ORDER_VAR", "STEP_VAR", "TABSP3", "SATNUM", "NUM_ITER_ODET",
    "NEW_ARC_GAP", "RSW_DYX", "R_D", "S_Y", "W_X", "R_D_SINCOS", "S_Y_SINCOS", "W_X_SINCOS", "STOPUL"};

std::set<std::string> unite(std::initializer_list<std::set<std::string>> sets) {
  std::set<std::string> u;
  for (const auto& s : sets) u.insert(s.begin(), s.end());
  return u;
}

}  // namespace

class Rdldyx : public LowdynEarthTest {
 protected:
  // The base keywords with CHANGES applied.
  void input(const std::map<std::string, std::string>& changes, const std::string& drop = "") {
    keys.clear();
    for (const auto& [k, v] : BASE) keys[k] = {v};
    for (const auto& [k, v] : changes) keys[k] = {v};
    if (!drop.empty()) keys.erase(drop);
    writeInput();
  }
  // Reads the options of the base keywords with CHANGES; expects a clean run.
  LowdynOptions read(const std::map<std::string, std::string>& changes, const ZonalC20& c20 = {}) {
    input(changes);
    clearOut();
    LowdynOptions o;
    EXPECT_EQ(0, run([&] { RDLDYX(o, c20); })) << out();
    return o;
  }
};

// Each row of the reading table: with the conditions of a case, a keyword is read
// exactly when its absence is reported.  The expected sets list the keywords
// that are NOT read.
TEST_F(Rdldyx, ConditionalReadingTable) {
  struct Case {
    const char* what;
    std::map<std::string, std::string> changes;
    std::set<std::string> notRead;
  } cases[] = {
      // POT_LIM 1: the limits replace the list of coefficients, which is not read.
      {"low satellite, pseudo-observations, everything on", {},
       unite({EPHEMERIS_KEYS, RMS_KEYS, {"ROCKIV", "SATNUM", "POT_IND", "POT_IND_NM"}})},
      {"navigation satellite, no radiation pressure, screening off, PPD file, no pulses",
       {{"SATTYP", "GPS/GLONASS"}, {"RPR0", "0"}, {"TABSP3", "PPD"}, {"STOPUL", "0"}, {"POT_LIM", "0"},
        {"POT_IND", "0"}, {"ALBEDO", "0"}},
       unite({EPHEMERIS_KEYS, LEO_KEYS, OUTPUT_KEYS, PULSE_KEYS, RPR_KEYS,
              {"SCREEN_OBS", "SCREEN_OBS_AFTER", "POT_LIM_N", "POT_LIM_M", "POT_IND_NM", "SC_DIRRAD",
               "SC_ALBEDO"}})},
      {"ephemeris with revolution period, accelerometer data, no estimated field",
       {{"EPHORB", "EPHEMERIS"}, {"USE_REV", "1"}, {"NGR_ACC", "1"}, {"POT_EST", "0"}},
       unite({RMS_KEYS, OUTPUT_KEYS, ESTIMATION_KEYS, PULSE_KEYS, LEO_KEYS,
              {"SCREEN_OBS", "SCREEN_OBS_AFTER", "SEMI_MAJOR", "POT_LIM", "POT_LIM_N", "POT_LIM_M", "POT_IND", "POT_IND_NM",
               "RPR0", "ROCKIV", "AIRDRAG", "ALBEDO", "SC_DIRRAD", "SC_ALBEDO", "NEW_ARC_AFTER"}})},
      {"ephemeris with semi-major axis",
       {{"EPHORB", "EPHEMERIS"}, {"SATTYP", "GPS/GLONASS"}},
       unite({RMS_KEYS, OUTPUT_KEYS, LEO_KEYS, ESTIMATION_KEYS, PULSE_KEYS,
              {"SCREEN_OBS", "SCREEN_OBS_AFTER", "REV_PER", "ROCKIV", "NEW_ARC_AFTER", "POT_LIM", "POT_LIM_N",
               "POT_LIM_M", "POT_IND", "POT_IND_NM", "SC_DIRRAD", "SC_ALBEDO"}})},
      {"angle observations, screening off",
       {{"EPHORB", "ORBIT_DET(ANGLES)"}, {"SCREEN_OBS", "0"}, {"CREATE_EPHFILE", "0"}},
       // The angles' a-priori sigma is one arcsecond whatever RMS_APRIORI says.
       // Nor the position mode's arc gaps and file kind.
       unite({EPHEMERIS_KEYS, RMS_KEYS, OUTPUT_KEYS,
              {"SCREEN_OBS_AFTER", "ROCKIV", "NEW_ARC_AFTER", "RMS_APRIORI", "SATNUM", "TABSP3", "NEW_ARC_GAP",
               "POT_IND", "POT_IND_NM"}})},
      {"navigation satellite, pseudo-observations, only the tabular output",
       {{"SATTYP", "GPS/GLONASS"}, {"RPR0", "0"}, {"TABSP3", "TAB"}},
       unite({EPHEMERIS_KEYS, RMS_KEYS, OUTPUT_KEYS, LEO_KEYS,
              {"SCREEN_OBS", "SCREEN_OBS_AFTER", "SC_DIRRAD", "POT_IND", "POT_IND_NM"}})},
      {"low satellite, no standard orbit, no result files",
       {{"CREATE_STD", "0"}, {"CREATE_EPHFILE", "0"}, {"CREATE_TABOUT", "0"}},
       unite({EPHEMERIS_KEYS, RMS_KEYS,
              {"ROCKIV", "SATNUM", "SPAC_SP3_TAB", "STD_ORDER", "STD_LENGTH", "POT_IND", "POT_IND_NM"}})},
      {"tabular output alone asks for the spacing",
       {{"CREATE_STD", "0"}, {"CREATE_EPHFILE", "0"}, {"CREATE_TABOUT", "1"}},
       unite({EPHEMERIS_KEYS, RMS_KEYS, {"ROCKIV", "SATNUM", "STD_ORDER", "STD_LENGTH", "POT_IND", "POT_IND_NM"}})},
      {"low satellite without direct radiation pressure: no block model",
       {{"RPR0", "0"}},
       unite({EPHEMERIS_KEYS, RMS_KEYS, {"ROCKIV", "SATNUM", "SC_DIRRAD", "POT_IND", "POT_IND_NM"}})},
      // The drag and radiation values belong to their forces, the offset gap to the
      // offsets.
      {"no air drag, no radiation pressure, no albedo, no offsets",
       {{"AIRDRAG", "0"}, {"RPR0", "0"}, {"ALBEDO", "0"}, {"OFFSET_ESTIMATE", "0"}, {"ESTDRAG", "0"}},
       unite({EPHEMERIS_KEYS, RMS_KEYS, DRAG_KEYS, RPR_KEYS,
              {"ROCKIV", "SATNUM", "SC_DIRRAD", "SC_ALBEDO", "POT_IND", "POT_IND_NM", "NEW_OFFSET_GAP"}})},
      // Accelerometer data: the drag and the albedo stand in where they have gaps.
      {"accelerometer data", {{"NGR_ACC", "1"}},
       unite({EPHEMERIS_KEYS, RMS_KEYS,
              {"RPR0", "ROCKIV", "AIRDRAG", "ALBEDO", "SATNUM", "SC_DIRRAD", "SC_ALBEDO", "POT_IND", "POT_IND_NM"}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::set<std::string> readSeen, notReadSeen;
    for (const auto& [key, value] : BASE) {
      input(c.changes, key);
      clearOut();
      LowdynOptions o;
      run([&] { RDLDYX(o, [](double) { return -4.84165e-4; }); });
      const bool reported = out().find("Keyword \"" + key + "\" not found") != std::string::npos;
      (reported ? readSeen : notReadSeen).insert(key);
    }
    EXPECT_EQ(c.notRead, notReadSeen);
  }
}

TEST_F(Rdldyx, LowSatelliteOrbitDetermination) {
  const LowdynOptions o = read({});
  const ForceOptions& f = o.frc;
  const EstimationOptions& e = o.est;
  EXPECT_EQ("", out());
  EXPECT_EQ(2, f.sattyp);
  EXPECT_EQ(2, o.ephorb);
  EXPECT_EQ(1, e.screenObs);
  EXPECT_EQ(2, e.screenObsAfter);
  EXPECT_EQ(1, f.eopPa);
  EXPECT_EQ(21, f.neq);
  EXPECT_EQ(70, f.upperN);
  EXPECT_EQ(60, f.upperM);
  EXPECT_EQ(1, f.potEst);
  EXPECT_EQ(20, f.potLimN);
  EXPECT_EQ(10, f.potLimM);
  // POT_LIM 1: the limits replace the list, which is not read.
  EXPECT_EQ(0, f.potInd);
  EXPECT_EQ(0, f.potIndNm[0][0]);
  EXPECT_EQ(1, f.genrel + f.sungrav + f.moongrav + f.tides - 3);
  EXPECT_EQ(0.004, f.dragAmRatio);
  EXPECT_EQ(2.2, f.dragCoeffC);
  EXPECT_EQ(150.0, f.dragSolar);
  EXPECT_EQ(15.0, f.dragMag);
  EXPECT_EQ(0.005, f.rprAmRatio);
  EXPECT_EQ(1.3, f.rprCoeffC);
  EXPECT_EQ(1, f.rpr0);
  EXPECT_EQ(0, f.rockiv);
  EXPECT_EQ(1, f.airdrag);
  EXPECT_EQ(1, f.albedo);
  EXPECT_EQ(10, f.integrationOrder);
  EXPECT_EQ(60.0, f.initialStep);
  EXPECT_EQ(3, f.iterStep);
  EXPECT_EQ(1.0e-5, f.maxvel);
  EXPECT_EQ(8, f.integrationOrderVar);
  EXPECT_EQ(1.0, f.stepVar);
  EXPECT_EQ(1, f.rswDyx);
  EXPECT_EQ(0.01, o.rmsApriori);
  EXPECT_EQ(1, o.createStd);
  EXPECT_EQ(12, o.stdOrder);
  EXPECT_EQ(3600.0, o.stdLength);
  EXPECT_EQ(1, o.createEphfile);
  EXPECT_EQ(30.0, o.spacSp3Tab);
  EXPECT_EQ(1, e.tabsp3);
  EXPECT_EQ(-99, e.satnum);  // a low satellite has no number, whatever the panel says
  EXPECT_EQ(4, e.numIterOdet);
  EXPECT_EQ(30, e.newArcGap);
  EXPECT_EQ(1440, e.newArcAfter);
  EXPECT_EQ(1, e.offAcc + e.sclAcc + e.estDrag + e.offsetEstimate - 3);
  EXPECT_EQ(600, e.newOffsetGap);
  EXPECT_EQ(0, e.rD);  // replaced by the radiation-pressure scale
  EXPECT_EQ(1, e.sY);
  EXPECT_EQ(1, e.rDSinCos);
  EXPECT_EQ(1, e.wXSinCos);
  EXPECT_EQ(1, e.scDirrad);
  EXPECT_EQ(1, e.scAlbedo);
  EXPECT_EQ(1, e.stopul);
  EXPECT_EQ(90.0, o.gapStoch[1]);
  EXPECT_EQ(3e-6, o.rmsStoch[2]);
  EXPECT_EQ(0, e.field25);
  EXPECT_EQ(0, e.field26);
  // Without direct radiation pressure a low satellite still gets no block model (the
  // panel's ROCKIV 1 is not read).
  EXPECT_EQ(0, read({{"RPR0", "0"}}).frc.rockiv);
}

TEST_F(Rdldyx, CodesAndDefaultsOfTheOtherModes) {
  {
    SCOPED_TRACE("navigation satellite");
    const LowdynOptions o = read({{"SATTYP", "GPS/GLONASS"}, {"RPR0", "0"}, {"ROCKIV", "1"}, {"SATNUM", " "},
                                  {"TABSP3", "PPD"}, {"RSW_DYX", "DYX"}, {"STOPUL", "0"}});
    EXPECT_EQ(1, o.frc.sattyp);
    EXPECT_EQ(1, o.frc.rockiv);
    EXPECT_EQ(0, o.est.newOffsetGap);  // not read: 0, not 2147483647
    EXPECT_EQ(0, o.createStd);
    EXPECT_EQ(-99, o.est.satnum);      // blank default
    EXPECT_EQ(4, o.est.tabsp3);        // PPD: the limits are read
    EXPECT_EQ(4.0, o.rmsRatio[1]);
    EXPECT_EQ(0.6, o.rmsMin[1]);
    EXPECT_EQ(2, o.frc.rswDyx);
    EXPECT_EQ(0, o.est.stopul);
    EXPECT_EQ(0.0, o.gapStoch[0]);
  }
  {
    SCOPED_TRACE("ephemeris");
    const LowdynOptions o = read({{"EPHORB", "EPHEMERIS"}, {"EOP_PA", "NONE"}, {"LONG_NODE", "0"},
                                  {"NEW_ARC_GAP", "30"}, {"NGR_ACC", "1"}, {"STOPUL", "1"}});
    EXPECT_EQ(1, o.ephorb);
    EXPECT_EQ(3, o.frc.neq);
    EXPECT_EQ(2, o.frc.eopPa);
    EXPECT_EQ(1, o.longNode);
    EXPECT_EQ(10000000, o.est.newArcGap);
    EXPECT_EQ(10000000, o.est.newArcAfter);
    EXPECT_EQ(53065.5, o.epoch);
    EXPECT_EQ(1.25, o.intLength);
    EXPECT_EQ(7000000.0, o.ele[0]);
    EXPECT_EQ(0.001, o.ele[1]);
    EXPECT_DOUBLE_EQ(98.5 / 180.0 * CONSTS.PI, o.ele[2]);
    EXPECT_DOUBLE_EQ(CONSTS.PI / 4, o.ele[3]);
    EXPECT_DOUBLE_EQ(CONSTS.PI / 2, o.ele[4]);
    EXPECT_EQ(12.5, o.ele[5]);
    EXPECT_EQ(5.0, o.tabInt);
    EXPECT_EQ(2, o.sampTab);
    EXPECT_EQ(3, o.numberRev);
    EXPECT_EQ(0, o.frc.rpr0 + o.frc.rockiv + o.frc.airdrag + o.frc.albedo);
    EXPECT_EQ(0, o.est.scDirrad);
    EXPECT_EQ(0, o.est.scAlbedo);
    EXPECT_EQ(0, o.createStd);
    EXPECT_EQ(0.0, o.stdLength);
    EXPECT_EQ(0, o.est.stopul);  // pulses belong to the orbit determination
    EXPECT_EQ(0.0, o.gapStoch[0]);
  }
  {
    SCOPED_TRACE("angle observations");
    const LowdynOptions o = read(
        {{"EPHORB", "ORBIT_DET(ANGLES)"}, {"SCREEN_OBS", "0"}, {"NEW_ARC_GAP", ""}, {"GAP_STOCH_S", ""}});
    EXPECT_EQ(3, o.ephorb);
    EXPECT_EQ(21, o.frc.neq);
    EXPECT_EQ(1, o.frc.eopPa);
    EXPECT_EQ(0, o.est.screenObsAfter);
    EXPECT_EQ(10000000, o.est.newArcGap);
    EXPECT_EQ(10000000, o.est.newArcAfter);
    EXPECT_EQ(60.0, o.gapStoch[0]);
    EXPECT_EQ(2147483647.0, o.gapStoch[1]);  // blank: no pulses in S
  }
  {
    // A word outside the choices of an option without a mode for other text (also in
    // other letters, blank) is refused with the keyword, the value and the choices.
    struct Choice {
      const char* key;
      const char* value;
      const char* allowed;
    };
    const Choice choices[] = {
        {"SATTYP", "GALILEO", "Choices:     LEO GPS/GLONASS"},
        {"SATTYP", "", "Choices:     LEO GPS/GLONASS"},
        {"STOPUL", "1.0", "Choices:     0 1"},
        {"STOPUL", "YES", "Choices:     0 1"},
    };
    for (const Choice& c : choices) {
      SCOPED_TRACE(std::string(c.key) + "=" + c.value);
      input({{c.key, c.value}});
      clearOut();
      LowdynOptions o;
      EXPECT_EQ(1, run([&] { RDLDYX(o); }));
      EXPECT_NE(std::string::npos,
                out().find(" *** SR RDLDYX: The value for keyword \"" + std::string(c.key) + "\" is not one of its choices."))
          << out();
      EXPECT_NE(std::string::npos, out().find(c.allowed)) << out();
    }
  }
  {
    // Options whose "any other text" selects a mode: the listed words silently, any
    // other text (a word of another case, a blank, a stored mode name) with a warning
    // naming the keyword, the value and the mode taken.
    struct Other {
      std::map<std::string, std::string> changes;
      const char* key;
      const char* value;
      int expected;
      bool warned;
    };
    const auto code = [](const LowdynOptions& o, const std::string& key) {
      if (key == "EPHORB") return o.ephorb;
      if (key == "EOP_PA") return o.frc.eopPa;
      if (key == "TABSP3") return o.est.tabsp3;
      return o.frc.rswDyx;
    };
    const Other cases[] = {
        {{}, "EPHORB", "ORBIT_DET(ANGLES)", 3, false},
        {{{"SCREEN_OBS", "0"}}, "EPHORB", "ORBIT", 3, true},
        {{{"SCREEN_OBS", "0"}}, "EPHORB", "", 3, true},
        {{{"SCREEN_OBS", "0"}}, "EPHORB", "ephemeris", 3, true},
        {{{"EPHORB", "EPHEMERIS"}}, "EOP_PA", "NONE", 2, false},
        {{{"EPHORB", "EPHEMERIS"}}, "EOP_PA", "correct", 2, true},
        {{{"EPHORB", "EPHEMERIS"}}, "EOP_PA", "NO_EOP", 2, true},
        {{}, "TABSP3", "PPD", 4, false},
        {{}, "TABSP3", "", 4, true},
        {{}, "TABSP3", "sp3", 4, true},
        {{}, "RSW_DYX", "DYX", 2, false},
        {{}, "RSW_DYX", "XYZ", 2, true},
    };
    for (const Other& c : cases) {
      SCOPED_TRACE(std::string(c.key) + "=" + c.value);
      auto changes = c.changes;
      changes[c.key] = c.value;
      const LowdynOptions o = read(changes);
      EXPECT_EQ(c.expected, code(o, c.key));
      const std::string head =
          " ### SR RDLDYX: The value for keyword \"" + std::string(c.key) + "\" is none of its words.";
      EXPECT_EQ(c.warned, out().find(head) != std::string::npos) << out();
      if (c.warned) {
        EXPECT_NE(std::string::npos, out().find("Mode taken:  ")) << out();
        EXPECT_NE(std::string::npos, out().find("Value:       \" " + std::string(c.value) + " \"")) << out();
      }
    }
  }
  {
    SCOPED_TRACE("gravity-field integers: the first number of the value");
    const LowdynOptions o = read({{"UPPER_N", "  2 5"}, {"UPPER_M", "0"}, {"POT_EST", "0"}});
    EXPECT_EQ(2, o.frc.upperN);
    EXPECT_EQ(0, o.frc.upperM);
    EXPECT_EQ(0, o.frc.potInd);
    EXPECT_EQ(0, o.frc.potIndNm[0][0]);
  }
}

// A blank degree, order or switch of the gravity field would be a field of degree 0
// or no estimated coefficient: each is refused naming its own keyword (a blank
// UPPER_N names UPPER_N, not the UPPER_M that then exceeds it); so is a value longer
// than four characters, read whole.
TEST_F(Rdldyx, BlankGravityFieldNumbersAreRefused) {
  for (const char* key : {"UPPER_N", "UPPER_M", "POT_EST", "POT_LIM", "POT_LIM_N", "POT_LIM_M", "POT_IND"}) {
    SCOPED_TRACE(key);
    // POT_IND is read where the coefficients are not limited by degree and order.
    if (std::string(key) == "POT_IND")
      input({{key, ""}, {"POT_LIM", "0"}});
    else
      input({{key, ""}});
    clearOut();
    LowdynOptions o;
    EXPECT_EQ(1, run([&] { RDLDYX(o); }));
    EXPECT_NE(std::string::npos, out().find("An integer string is expected for keyword \"" + std::string(key) + "\""))
        << out();
    // The message is about that keyword alone.
    for (const char* other : {"UPPER_N", "UPPER_M", "POT_LIM_N", "POT_LIM_M"})
      if (std::string(other) != key) {
        EXPECT_EQ(std::string::npos, out().find("keyword \"" + std::string(other) + "\"")) << out();
      }
  }
  {
    SCOPED_TRACE("UPPER_N 00070: read whole");
    const LowdynOptions o = read({{"UPPER_N", "00070"}});
    EXPECT_EQ(70, o.frc.upperN);
  }
}

TEST_F(Rdldyx, SemiMajorAxisFromTheRevolutionPeriod) {
  // Without C20 it is Kepler's third law with the sidereal day.
  const double t = 0.07 * 86164.09556313993;
  const double kepler = std::cbrt(CONSTS.GM * t * t / (4 * CONSTS.PI * CONSTS.PI));
  EXPECT_NEAR(kepler, revolutionSemiMajor(0.07, 0.1, 1.0, 0.5, 100.0, CONSTS.GM, CONSTS.AE, 0.0), 1e-8);
  // With the zonal term, worked by hand: (1 - e)^3 and 3 cos i - 1 as built.
  const LowdynOptions o =
      read({{"EPHORB", "EPHEMERIS"}, {"USE_REV", "1"}, {"ECCENTRICITY", "0.1"}, {"INCLINATION", "60"},
            {"PERIHELION", "30"}, {"PERIHELION_PASSING", "100"}},
           [](double mjd) {
             EXPECT_EQ(53065.5, mjd);
             return -4.84165e-4;
           });
  EXPECT_NEAR(7164405.857470452, o.ele[0], 1e-6);

  // Without a source of C20 it comes from the gravity-field file.
  input({{"EPHORB", "EPHEMERIS"}, {"USE_REV", "1"}, {"ECCENTRICITY", "0.1"}, {"INCLINATION", "60"},
         {"PERIHELION", "30"}, {"PERIHELION_PASSING", "100"}});
  // (the field's file name has at most 32 characters)
  const std::string pot = "/tmp/tlpot_" + std::to_string(getpid()) + ".pot";
  std::ofstream(pot) << "  TEG-4 test\nskip\n                        3.9860044150E+14    6.3781363000E+06\n"
                        "skip\n        2  0-4.84165371736000D-04 0.00000000000000D+00\n";
  keys["POTCOE"] = {pot};
  writeInput();
  LowdynOptions f;
  const int status = run([&] { RDLDYX(f); });
  std::filesystem::remove(pot);
  ASSERT_EQ(0, status) << out();
  EXPECT_DOUBLE_EQ(revolutionSemiMajor(0.07, 0.1, CONSTS.PI / 3, CONSTS.PI / 6, 100.0, CONSTS.GM, CONSTS.AE,
                                       -4.84165371736e-4),
                   f.ele[0]);
  EXPECT_NEAR(7164405.857470452, f.ele[0], 0.01);
}

// Every keyword RDLDYX reads has a row of the option table, and every row is read in
// some mode: run the reader in each mode and switch group and record what it asks for.
TEST_F(Rdldyx, EveryKeywordReadHasARow) {
  const std::vector<std::map<std::string, std::string>> modes = {
      {},
      {{"EPHORB", "EPHEMERIS"}, {"USE_REV", "0"}},
      {{"EPHORB", "EPHEMERIS"}, {"USE_REV", "1"}},
      {{"TABSP3", "PPD"}, {"POT_LIM", "0"}, {"CREATE_STD", "1"}, {"CREATE_TABOUT", "1"}},
      {{"SATTYP", "GPS/GLONASS"}, {"RPR0", "0"}},
      {{"EPHORB", "ORBIT_DET(ANGLES)"}},
      {{"NGR_ACC", "1"}},
  };
  const OptionTable& table = lowdynOptionTable();
  std::set<std::string> read;
  for (std::size_t m = 0; m < modes.size(); ++m) {
    SCOPED_TRACE("mode " + std::to_string(m));
    input(modes[m]);
    keyReaderState().asked.clear();
    clearOut();
    LowdynOptions o;
    ASSERT_EQ(0, run([&] { RDLDYX(o, [](double) { return -4.84165e-4; }); })) << out();
    for (const std::string& k : keyReaderState().asked) {
      EXPECT_NE(nullptr, table.find(k)) << k << " is read but has no row";
      read.insert(k);
    }
  }
  for (const OptionRow& r : table.rows()) EXPECT_EQ(1u, read.count(r.keyword)) << r.keyword << " is never read";
  // Each row's range is stated from its numbers, and a bound is of one stated kind.
  for (const OptionRow& r : table.rows()) {
    EXPECT_FALSE(r.description.empty()) << r.keyword;
    if (!r.isChoice()) EXPECT_LE(r.lo, r.hi) << r.keyword;
  }
}

TEST_F(Rdldyx, MessagesAndExitStatus) {
  {
    SCOPED_TRACE("negative interval");
    LowdynOptions o = read({{"EPHORB", "EPHEMERIS"}, {"INT_LENGTH", "-2.5"}});
    EXPECT_EQ(2.5, o.intLength);
    EXPECT_EQ("\n\n *** SR RDLDYX: Negative interval length set positive\n\n\n", out());
    o = read({{"EPHORB", "EPHEMERIS"}, {"INT_LENGTH", "0"}});
    EXPECT_EQ(0.0, o.intLength);
    EXPECT_EQ("", out());
  }
  {
    SCOPED_TRACE("120 pairs accepted, 121 refused");
    std::vector<std::string> pairs;
    for (int i = 0; i < 121; ++i) pairs.push_back(std::to_string(2 + i / 3) + " " + std::to_string(i % 3));
    input({{"POT_LIM", "0"}});
    keys["POT_IND_NM"] = std::vector<std::string>(pairs.begin(), pairs.end() - 1);
    writeInput();
    LowdynOptions o;
    ASSERT_EQ(0, run([&] { RDLDYX(o); })) << out();
    EXPECT_EQ(120, o.frc.potInd);
    EXPECT_EQ(41, o.frc.potIndNm[119][0]);
    EXPECT_EQ(2, o.frc.potIndNm[119][1]);
    keys["POT_IND_NM"] = pairs;
    writeInput();
    clearOut();
    EXPECT_EQ(1, run([&] { RDLDYX(o); }));
    EXPECT_EQ("\n ### SR RDLDYX: TOO MANY GEOPOTENTIAL PARAMETER REQUESTS\n"
              "                NUMBER REQUESTED:  121\n"
              "                MAXIMUM NUMBER:    120\n\n",
              out());
  }
  {
    // A degree beyond the gravity field's table: the limit and the keyword in the
    // where-block's layout.
    SCOPED_TRACE("UPPER_N 130");
    input({{"UPPER_N", " 130"}});
    clearOut();
    LowdynOptions o;
    EXPECT_EQ(1, run([&] { RDLDYX(o); }));
    EXPECT_EQ("\n *** SR RDLDYX: ORDER/DEGREE OF EARTH \n"
              "                POTENTIAL TERMS IS TOO LARGE\n"
              "                REQUESTED ORDER/DEGREE   >= 130\n"
              "                MAX. ORDER OF POTENTIAL   : 120\n"
              "                KEYWORD   : UPPER_N\n\n",
              out());
  }
  struct Bad {
    const char* key;
    const char* value;
  } bad[] = {{"GENREL", ""}, {"GENREL", "yes"}, {"MAXVEL", "1.0.0"}, {"UPPER_N", "7O"},
             {"POT_IND_NM", "2"}, {"POT_IND_NM", "2 0.5"}, {"NUM_ITER_ODET", "2.5"},
             {"STEP_VAR", "0"},  {"STEP_VAR", "-1"}, {"STEP_VAR", "nan"}, {"INTEGRATION_ORDER", "1"},
             // Values that convert but would run without end, overflow or write
             // outside an array.
             {"NUM_ITER_ODET", "0"}, {"NUM_ITER_ODET", "51"}, {"NEW_ARC_GAP", "0"}, {"NEW_ARC_AFTER", "-5"},
             {"STD_LENGTH", "0"}, {"STD_ORDER", "21"}, {"STD_ORDER", "-1"}, {"SPAC_SP3_TAB", "0"},
             {"INTEGRATION_ORDER_VAR", "31"}, {"INTEGRATION_ORDER_VAR", "0"}, {"UPPER_N", " 130"},
             {"POT_LIM_N", " 121"}, {"POT_IND_NM", "121 0"}, {"POT_IND_NM", "-2 0"}, {"POT_IND_NM", "2 -1"}};
  for (const Bad& b : bad) {
    SCOPED_TRACE(std::string(b.key) + "=" + b.value);
    // The list of coefficients is read without the limits (POT_LIM 0).
    if (std::string(b.key) == "POT_IND_NM")
      input({{b.key, b.value}, {"POT_LIM", "0"}});
    else
      input({{b.key, b.value}});
    clearOut();
    LowdynOptions o;
    EXPECT_EQ(1, run([&] { RDLDYX(o); }));
    EXPECT_NE(std::string::npos, out().find(" *** SR RDLDYX: ")) << out();
    EXPECT_NE(std::string::npos, out().find(b.key)) << out();
  }
}

// The limits that bound a loop of the run hold where the loop runs: STEP_VAR and
// INTEGRATION_ORDER_VAR only with dynamical parameters, TAB_INT only in the
// ephemeris mode, NUM_ITER_ODET and the arc limits only in the orbit determination.
TEST_F(Rdldyx, LimitsOnlyWhereTheValueIsUsed) {
  const std::map<std::string, std::string> elementsOnly = {
      {"R_D", "0"},      {"S_Y", "0"},       {"W_X", "0"},     {"R_D_SINCOS", "0"}, {"S_Y_SINCOS", "0"},
      {"W_X_SINCOS", "0"}, {"SC_DIRRAD", "0"}, {"SC_ALBEDO", "0"}, {"ESTDRAG", "0"},    {"OFF_ACC", "0"},
      {"SCL_ACC", "0"},  {"POT_EST", "0"}};
  {
    SCOPED_TRACE("six elements alone");
    auto changes = elementsOnly;
    changes["STEP_VAR"] = "0";
    changes["INTEGRATION_ORDER_VAR"] = "0";
    const LowdynOptions o = read(changes);
    EXPECT_EQ(0.0, o.frc.stepVar);
    EXPECT_FALSE(dynamicalParameters(o));
  }
  // Each switch alone makes the arc's variational equations needed.
  for (const char* key : {"R_D", "S_Y_SINCOS", "SC_DIRRAD", "SC_ALBEDO", "ESTDRAG", "OFF_ACC", "SCL_ACC"}) {
    SCOPED_TRACE(key);
    auto changes = elementsOnly;
    changes[key] = "1";
    changes["STEP_VAR"] = "0";
    input(changes);
    clearOut();
    LowdynOptions o;
    EXPECT_EQ(1, run([&] { RDLDYX(o); }));
    EXPECT_NE(std::string::npos, out().find(" *** SR RDLDYX: The value for keyword \"STEP_VAR\" exceeds the range."))
        << out();
  }
  {
    SCOPED_TRACE("coefficients: only a pair that is set up counts");
    auto changes = elementsOnly;
    changes["POT_EST"] = "1";
    changes["POT_LIM"] = "0";
    changes["POT_IND_NM"] = "1 0";
    changes["STEP_VAR"] = "0";
    EXPECT_FALSE(dynamicalParameters(read(changes)));
    changes["POT_IND_NM"] = "3 1";
    input(changes);
    LowdynOptions o;
    EXPECT_EQ(1, run([&] { RDLDYX(o); }));
  }
  {
    SCOPED_TRACE("ephemeris mode");
    const LowdynOptions o = read({{"EPHORB", "EPHEMERIS"}, {"STEP_VAR", "0"}, {"NUM_ITER_ODET", "0"},
                                  {"NEW_ARC_GAP", "0"}, {"TAB_INT", "0.1"}, {"INT_LENGTH", "60"}});
    EXPECT_EQ(0.1, o.tabInt);
    input({{"EPHORB", "EPHEMERIS"}, {"TAB_INT", "0.01"}, {"INT_LENGTH", "7"}});
    clearOut();
    LowdynOptions bad;
    EXPECT_EQ(1, run([&] { RDLDYX(bad); }));
    EXPECT_NE(std::string::npos, out().find("TAB_INT")) << out();
  }
  {
    SCOPED_TRACE("limits of the orbit determination");
    const LowdynOptions o = read({{"NUM_ITER_ODET", "50"}, {"NEW_ARC_GAP", "1"}, {"NEW_ARC_AFTER", "1"},
                                  {"STD_ORDER", "20"}, {"POT_IND_NM", "120 120"}, {"UPPER_N", " 120"},
                                  {"UPPER_M", "120"}, {"POT_LIM", "0"}});
    EXPECT_EQ(50, o.est.numIterOdet);
    EXPECT_EQ(120, o.frc.potIndNm[0][0]);
  }
}

// An estimated coefficient lies in the field the orbit is integrated with (degree up
// to UPPER_N, order up to UPPER_M), or the run is refused naming the keyword; a list
// POT_LIM replaces, the ephemeris mode and degrees below 2 (warned of when the
// parameters are set up) are not held to it.
TEST_F(Rdldyx, EstimatedCoefficientsLieInTheIntegratedField) {
  struct Case {
    std::map<std::string, std::string> changes;
    const char* refused;  // the keyword named, or nullptr
  };
  const std::map<std::string, std::string> list = {{"POT_LIM", "0"}, {"UPPER_N", "20"}, {"UPPER_M", "20"}};
  auto with = [&](std::map<std::string, std::string> base, const std::map<std::string, std::string>& more) {
    for (const auto& [k, v] : more) base[k] = v;
    return base;
  };
  const Case cases[] = {
      {with(list, {{"POT_IND_NM", "40 0"}}), "POT_IND_NM"},
      {with(list, {{"POT_IND_NM", "2 0"}, {"UPPER_N", "0"}, {"UPPER_M", "0"}}), "POT_IND_NM"},
      {with(list, {{"POT_IND_NM", "4 4"}, {"UPPER_M", "3"}}), "POT_IND_NM"},
      {{{"UPPER_N", "20"}, {"UPPER_M", "20"}, {"POT_LIM_N", "30"}, {"POT_LIM_M", "10"}}, "POT_LIM_N"},
      {{{"UPPER_N", "20"}, {"UPPER_M", "8"}, {"POT_LIM_N", "20"}, {"POT_LIM_M", "10"}}, "POT_LIM_M"},
      {with(list, {{"POT_IND_NM", "20 20"}}), nullptr},
      {with(list, {{"POT_IND_NM", "1 0"}, {"UPPER_N", "0"}, {"UPPER_M", "0"}}), nullptr},
      {{{"UPPER_N", "20"}, {"UPPER_M", "20"}, {"POT_IND_NM", "40 0"}}, nullptr},
      {with(list, {{"POT_IND_NM", "40 0"}, {"EPHORB", "EPHEMERIS"}}), nullptr},
  };
  for (const Case& c : cases) {
    std::string trace;
    for (const auto& [k, v] : c.changes) trace += k + "=" + v + " ";
    SCOPED_TRACE(trace);
    input(c.changes);
    clearOut();
    LowdynOptions o;
    if (!c.refused) {
      EXPECT_EQ(0, run([&] { RDLDYX(o); })) << out();
      continue;
    }
    EXPECT_EQ(1, run([&] { RDLDYX(o); }));
    EXPECT_NE(std::string::npos, out().find("keyword \"" + std::string(c.refused) + "\"")) << out();
    EXPECT_NE(std::string::npos, out().find("(THE FIELD INTEGRATED)")) << out();
  }
}

// A POT_IND_NM keyword with a negative count or a blank value is an empty list: no
// coefficient, no error.
TEST_F(Rdldyx, EmptyPairListSetsUpNoCoefficient) {
  {
    SCOPED_TRACE("blank value");
    const LowdynOptions o = read({{"POT_LIM", "0"}, {"POT_IND_NM", ""}});
    EXPECT_EQ(0, o.frc.potInd);
    EXPECT_EQ(0, o.frc.potIndNm[0][0]);
  }
  SCOPED_TRACE("negative count");
  input({{"POT_LIM", "0"}}, "POT_IND_NM");
  {
    std::ofstream f(dir / "LOWDYN.INP", std::ios::app);
    f << "POT_IND_NM -1\n";
  }
  LowdynOptions o;
  ASSERT_EQ(0, run([&] { RDLDYX(o); })) << out();
  EXPECT_EQ(0, o.frc.potInd);
  EXPECT_EQ(0, o.frc.potIndNm[0][0]);
  EXPECT_EQ(std::string::npos, out().find("POT_IND_NM")) << out();
}
