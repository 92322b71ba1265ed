// Warnings on panel switches that other options exclude: ROCKIV, SC_DIRRAD and
// SATNUM never go unused without a word, nor pulses that too few iterations hold.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "ldywrn.h"
#include "lowdynfixture.h"

using namespace tl;

using Ldywrn = LowdynFileTest;

TEST_F(Ldywrn, ExcludedSwitchesAreNamed) {
  const std::string rockiv = "\n ### SR LDYWRN: ROCKIV 1 NOT USED: NO NAVIGATION-SATELLITE RADIATION MODEL\n";
  const std::string scdirrad = "\n ### SR LDYWRN: SC_DIRRAD 1 NOT USED: NO RADIATION-PRESSURE SCALE ESTIMATED\n";
  const std::string satnum = "\n ### SR LDYWRN: SATNUM NOT USED WITH SATTYP LEO\n";
  const std::string b16(16, ' ');
  struct Case {
    const char* name;
    std::map<std::string, std::string> panel;
    std::function<void(LowdynOptions&)> options;  // from a GNSS orbit determination with RPR0 0, ROCKIV 1
    std::string expected;
  } cases[] = {
      {"ROCKIV with RPR0", {{"ROCKIV", "1"}, {"RPR0", "1"}},
       [](LowdynOptions& o) { o.frc.rpr0 = 1, o.frc.rockiv = 0; },
       rockiv + b16 + "RPR0 1: THE DIRECT RADIATION PRESSURE EXCLUDES IT (SET RPR0 0 FOR ROCKIV)\n\n"},
      {"ROCKIV with NGR_ACC", {{"ROCKIV", "1"}}, [](LowdynOptions& o) { o.frc.ngrAcc = 1, o.frc.rockiv = 0; },
       rockiv + b16 + "NGR_ACC 1: THE ACCELEROMETER DATA STAND FOR THE NON-GRAVITATIONAL FORCES\n\n"},
      {"ROCKIV of a low satellite", {{"ROCKIV", "1"}, {"SATNUM", "-99"}},
       [](LowdynOptions& o) { o.frc.sattyp = 2, o.frc.rockiv = 0; },
       rockiv + b16 + "SATTYP LEO: THE MODEL IS ONE OF NAVIGATION SATELLITES (SATTYP GPS/GLONASS)\n\n"},
      {"ROCKIV of an ephemeris", {{"ROCKIV", " 1 "}}, [](LowdynOptions& o) { o.ephorb = 1, o.frc.rockiv = 0; },
       rockiv + b16 + "ONLY AN ORBIT DETERMINATION (EPHORB ORBIT_DET(PSEUDO_OBS)) USES IT\n\n"},
      {"ROCKIV used", {{"ROCKIV", "1"}, {"SATNUM", "5"}}, [](LowdynOptions&) {}, ""},
      {"no ROCKIV keyword", {{"RPR0", "1"}}, [](LowdynOptions& o) { o.frc.rpr0 = 1, o.frc.rockiv = 0; }, ""},
      {"ROCKIV 0", {{"ROCKIV", "0"}}, [](LowdynOptions& o) { o.frc.rockiv = 0; }, ""},
      {"SC_DIRRAD with ROCKIV", {{"SC_DIRRAD", "1"}}, [](LowdynOptions&) {},
       scdirrad + b16 + "THE SCALE BELONGS TO THE DIRECT RADIATION PRESSURE OF RPR0, WHICH IS OFF\n" + b16 +
           "ROCKIV'S MODEL HAS NO SCALE: ITS CONSTANT D (R_D 1, RSW_DYX DYX) TAKES IT\n\n"},
      {"SC_DIRRAD without radiation", {{"SC_DIRRAD", "1"}}, [](LowdynOptions& o) { o.frc.rockiv = 0; },
       scdirrad + b16 + "THE SCALE BELONGS TO THE DIRECT RADIATION PRESSURE OF RPR0, WHICH IS OFF\n\n"},
      {"SC_DIRRAD used", {{"SC_DIRRAD", "1"}}, [](LowdynOptions& o) { o.frc.rpr0 = 1, o.frc.rockiv = 0, o.est.scDirrad = 1; },
       ""},
      {"SC_DIRRAD with NGR_ACC", {{"SC_DIRRAD", "1"}}, [](LowdynOptions& o) { o.frc.ngrAcc = 1, o.frc.rockiv = 0; }, ""},
      {"SATNUM of a GPS satellite with LEO", {{"SATNUM", "5"}},
       [](LowdynOptions& o) { o.frc.sattyp = 2, o.frc.rockiv = 0, o.est.satnum = -99; },
       satnum + b16 + "SATNUM 5: EVERY SATELLITE OF THE ORBIT FILES IS FITTED\n" + b16 +
           "THE NUMBER IS ONE OF A NAVIGATION SATELLITE: SATTYP GPS/GLONASS FITS IT ALONE\n\n"},
      {"SATNUM of a low satellite with LEO", {{"SATNUM", "974"}},
       [](LowdynOptions& o) { o.frc.sattyp = 2, o.frc.rockiv = 0, o.est.satnum = -99; },
       satnum + b16 + "SATNUM 974: EVERY SATELLITE OF THE ORBIT FILES IS FITTED\n\n"},
      {"SATNUM -99 with LEO", {{"SATNUM", "-99"}}, [](LowdynOptions& o) { o.frc.sattyp = 2, o.frc.rockiv = 0; }, ""},
      {"SATNUM blank with LEO", {{"SATNUM", ""}}, [](LowdynOptions& o) { o.frc.sattyp = 2, o.frc.rockiv = 0; }, ""},
      // Pulses are held in iterations 1 to 3: fewer than 4 never estimate them.
      {"pulses in 3 iterations", {}, [](LowdynOptions& o) { o.est.stopul = 1, o.est.numIterOdet = 3; },
       "\n ### SR LDYWRN: STOPUL 1 WITH NUM_ITER_ODET 3: THE PULSES ARE NOT ESTIMATED\n" + b16 +
           "THEY ARE HELD BY THE WEIGHT 1E10 IN ITERATIONS 1 TO 3 AND FREE FROM ITERATION 4 ON\n" + b16 +
           "TAKE NUM_ITER_ODET 4 OR MORE (6 FOR RESIDU TO SHOW THEM)\n\n"},
      {"pulses in 4 iterations", {}, [](LowdynOptions& o) { o.est.stopul = 1, o.est.numIterOdet = 4; }, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    keys.clear();
    for (const auto& [k, v] : c.panel) keys[k] = {v};
    keys["DUMMY_KEY"] = {"0"};
    writeInput();
    clearOut();
    LowdynOptions o;
    o.ephorb = 2;
    o.frc.sattyp = 1;
    o.frc.rockiv = 1;
    o.est.satnum = 5;
    c.options(o);
    ASSERT_EQ(0, run([&] { LDYWRN(o); })) << out();
    EXPECT_EQ(c.expected, out());
  }
}
