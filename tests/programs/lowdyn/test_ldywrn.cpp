// Warnings on panel switches that other options exclude: ROCKIV, SC_DIRRAD and
// SATNUM never go unused without a word, nor pulses that too few iterations hold.  Each
// case is the example's LOWDYN panel with a few values changed, read by RDLDYX as a run
// reads it, then checked by LDYWRN.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "constants.h"
#include "ldywrn.h"
#include "lowdynfixture.h"
#include "rdldyx.h"
#include "testdata.h"

using namespace tl;

namespace {

// TEXT (a panel file) with the single value of KEYWORD replaced by VALUE.
void setValue(std::string& text, const std::string& keyword, const std::string& value) {
  const std::string head = "\n" + keyword + " 1  \"";
  const std::size_t at = text.find(head);
  ASSERT_NE(std::string::npos, at) << keyword;
  const std::size_t from = at + head.size(), to = text.find('"', from);
  text.replace(from, to - from, value);
}

}  // namespace

using Ldywrn = LowdynEarthTest;

TEST_F(Ldywrn, ExcludedSwitchesAreNamed) {
  const std::string example = tltest::readFile(tltest::sourceDir() + "/examples/root/INP/LOWDYN.INP");
  const std::string rockiv = "\n ### SR LDYWRN: ROCKIV 1 NOT USED: NO NAVIGATION-SATELLITE RADIATION MODEL\n";
  const std::string scdirrad = "\n ### SR LDYWRN: SC_DIRRAD 1 NOT USED: NO RADIATION-PRESSURE SCALE ESTIMATED\n";
  const std::string satnum = "\n ### SR LDYWRN: SATNUM NOT USED WITH SATTYP LEO\n";
  const std::string b16(16, ' ');
  // A navigation satellite fitted to its orbit files with ROCKIV's model.
  const std::map<std::string, std::string> gnss = {{"SATTYP", "GPS/GLONASS"}, {"SATNUM", "5"}, {"RPR0", "0"},
                                                   {"ROCKIV", "1"}};
  auto with = [](std::map<std::string, std::string> base, const std::map<std::string, std::string>& changes) {
    for (const auto& [k, v] : changes) base[k] = v;
    return base;
  };
  struct Case {
    const char* name;
    std::map<std::string, std::string> panel;  // changes to the example's panel (a LEO orbit determination)
    std::string expected;
  } cases[] = {
      {"ROCKIV with RPR0", with(gnss, {{"RPR0", "1"}}),
       rockiv + b16 + "RPR0 1: THE DIRECT RADIATION PRESSURE EXCLUDES IT (SET RPR0 0 FOR ROCKIV)\n\n"},
      {"ROCKIV with NGR_ACC", {{"ROCKIV", "1"}, {"RPR0", "0"}, {"NGR_ACC", "1"}},
       rockiv + b16 + "NGR_ACC 1: THE ACCELEROMETER DATA STAND FOR THE NON-GRAVITATIONAL FORCES\n\n"},
      {"ROCKIV of a low satellite", {{"ROCKIV", "1"}, {"RPR0", "0"}},
       rockiv + b16 + "SATTYP LEO: THE MODEL IS ONE OF NAVIGATION SATELLITES (SATTYP GPS/GLONASS)\n\n"},
      {"ROCKIV of an ephemeris", with(gnss, {{"EPHORB", "EPHEMERIS"}, {"ROCKIV", " 1 "}}),
       rockiv + b16 + "ONLY AN ORBIT DETERMINATION (EPHORB ORBIT_DET(PSEUDO_OBS)) USES IT\n\n"},
      {"ROCKIV used", gnss, ""},
      {"ROCKIV 0", {{"ROCKIV", "0"}, {"RPR0", "1"}}, ""},
      {"SC_DIRRAD with ROCKIV", with(gnss, {{"SC_DIRRAD", "1"}}),
       scdirrad + b16 + "THE SCALE BELONGS TO THE DIRECT RADIATION PRESSURE OF RPR0, WHICH IS OFF\n" + b16 +
           "ROCKIV'S MODEL HAS NO SCALE: ITS CONSTANT D (R_D 1, RSW_DYX DYX) TAKES IT\n\n"},
      {"SC_DIRRAD without radiation", {{"SC_DIRRAD", "1"}, {"RPR0", "0"}},
       scdirrad + b16 + "THE SCALE BELONGS TO THE DIRECT RADIATION PRESSURE OF RPR0, WHICH IS OFF\n\n"},
      {"SC_DIRRAD used", {{"SC_DIRRAD", "1"}, {"RPR0", "1"}}, ""},
      {"SC_DIRRAD with NGR_ACC", {{"SC_DIRRAD", "1"}, {"RPR0", "0"}, {"NGR_ACC", "1"}}, ""},
      {"SATNUM of a GPS satellite with LEO", {{"SATNUM", "5"}},
       satnum + b16 + "SATNUM 5: EVERY SATELLITE OF THE ORBIT FILES IS FITTED\n" + b16 +
           "THE NUMBER IS ONE OF A NAVIGATION SATELLITE: SATTYP GPS/GLONASS FITS IT ALONE\n\n"},
      {"SATNUM of a low satellite with LEO", {{"SATNUM", "974"}},
       satnum + b16 + "SATNUM 974: EVERY SATELLITE OF THE ORBIT FILES IS FITTED\n\n"},
      {"SATNUM -99 with LEO", {{"SATNUM", "-99"}}, ""},
      {"SATNUM blank with LEO", {{"SATNUM", ""}}, ""},
      // Pulses are held in iterations 1 to 3: fewer than 4 never estimate them.
      {"pulses in 3 iterations", {{"STOPUL", "1"}, {"NUM_ITER_ODET", "3"}},
       "\n ### SR LDYWRN: STOPUL 1 WITH NUM_ITER_ODET 3: THE PULSES ARE NOT ESTIMATED\n" + b16 +
           "THEY ARE HELD BY THE WEIGHT 1E10 IN ITERATIONS 1 TO 3 AND FREE FROM ITERATION 4 ON\n" + b16 +
           "TAKE NUM_ITER_ODET 4 OR MORE (6 FOR RESIDU TO SHOW THEM)\n\n"},
      {"pulses in 4 iterations", {{"STOPUL", "1"}, {"NUM_ITER_ODET", "4"}}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = example;
    for (const auto& [k, v] : c.panel) setValue(text, k, v);
    if (HasFatalFailure()) return;
    fresh();
    setCommandLine(std::vector<std::string>{file("LOWDYN.INP", text)});
    LowdynOptions o;
    ASSERT_EQ(0, run([&] { RDLDYX(o); })) << out();
    clearOut();
    ASSERT_EQ(0, run([&] { LDYWRN(o); })) << out();
    EXPECT_EQ(c.expected, out());
  }
}
