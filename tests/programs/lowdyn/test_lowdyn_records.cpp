// LOWDYN end to end on orbit files whose records cannot be what they claim, on data
// that fit, and on the epochs of the tables a run reads.  One table of cases; each
// ends either with exit status 0 and a fit at the level of its data, or with exit
// status 1 and a message that names the keyword, the file and the record:
//  - the example's Sentinel-3A file (GEN/S3A.SP3) with minute 61 in an epoch line;
//  - a precise orbit file whose first epoch block is repeated;
//  - a PPD file of positions and position differences in turn;
//  - a precise orbit file with one gross outlier, without and with screening;
//  - LOWDYN's own tabular orbit fitted back in 10 iterations (no warning), and with
//    a record repeated in the middle or at the end, the same or 10 km off;
//  - the ephemeris mode in the years 1, 1850, 5000 and 9999 (the analytical Sun and
//    Moon), and with a JPL ephemeris that does not cover the year;
//  - the messages of too many satellites, of epochs outside the JPL ephemeris and
//    outside the pole file.
// Simulated orbits are Kepler orbits in the central field of the fixture.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "calendar.h"
#include "constants.h"
#include "elements.h"
#include "lowdyn.h"
#include "lowdynrun.h"
#include "orbitout.h"
#include "testdata.h"

using namespace tl;

namespace {

constexpr double GM = 3.986004418e14;  // the fixture's constants file
constexpr double DEG = M_PI / 180.0;
constexpr double T0 = 57448.0;  // 2016-03-01 0h

// Position (m, inertial) of the fixture's Kepler orbit at MJD T.
void kepler(double t, double r[3]) {
  double v[3];
  ELEXYZ(GM, 7180000.0, 0.01, 98.6 * DEG, 40 * DEG, 30 * DEG, 100.0, (t - T0) * 86400.0, r, v);
}

// The lines of TEXT.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}
std::string join(const std::vector<std::string>& l) {
  std::string s;
  for (const auto& x : l) s += x + "\n";
  return s;
}

// The value after LABEL in TEXT (0 when absent).
double after(const std::string& text, const std::string& label) {
  const std::size_t k = text.find(label);
  return k == std::string::npos ? 0.0 : std::atof(text.c_str() + k + label.size());
}

struct Case {
  const char* name;
  std::function<void()> setUp;  // files and keywords; the input written
  int status;
  std::vector<std::string> messages;  // texts of the messages and listing
  double rmsLimit;                    // exit 0: the listed RMS (m) at most this (< 0: no fit)
  std::vector<std::string> absent;    // texts that must not appear
  std::function<void()> check = {};   // further checks of the results, after the run
};

class LowdynRecords : public LowdynRunTest {
 protected:
  std::string listing() const { return tltest::readFile(path("LOWDYN.OUT")); }
  // Runs the case C: its set-up, LOWDYN, and the checks of its exit status, texts and RMS.
  void runCase(const Case& c);

  // A precise orbit file NAME of the Kepler orbit, NEPO epochs STEP seconds apart
  // from the MJD FROM, and the keywords of its fit over the same span.
  // EOP: 1 the pole file's values in the rotation to the Earth-fixed frame, 2 none.
  void sp3Fit(const std::string& name, int nepo, double step, int niter, double from = T0, int eop = 1) {
    centralField(1.0);
    CONSTS.PI = M_PI;
    ASSERT_EQ(0, run([&] {
      PreciseOrbitCollector c;
      for (int k = 0; k < nepo; ++k) {
        const double t = from + k * step / 86400.0;
        double r[3], rf[3];
        kepler(t, r);
        inertialToEarthFixed(eop, t, r, rf);
        c.add(1, t, rf);
      }
      const std::string title[4] = {"SIMULATED OBSERVATIONS", "", "", ""};
      c.write(path(name.c_str()), 994, step, title, "TEST");
    })) << out();
    fitCentralField((nepo - 1) * step / 86400.0, niter);
    keys["PREFIL"] = {name};
    writeInput();
  }
  // Three hours of positions a minute apart, fitted in three iterations, the X of the
  // middle epoch (91) 99,999 km: a position no Earth orbit can meet.
  void grossOutlier() {
    sp3Fit("OBS.SP3", 181, 60.0, 3);
    edit("OBS.SP3", [](std::vector<std::string>& l) {
      int epochs = 0;
      for (std::size_t k = 0; k < l.size(); ++k)
        if (l[k].rfind("* ", 0) == 0 && ++epochs == 91) l[k + 1].replace(4, 14, "  99999.000000");
    });
  }
  // A PPD file OBS.PPD of 120 positions and 120 differences in turn, a minute apart from
  // the MJD REF (the position first at even epochs, the difference first at odd ones),
  // with its keywords; the position of pair REPEAT (from 1; 0 none) repeated after its
  // pair, DX km off in X.
  void writePpd(const char* title, double ref, int repeat = 0, double dx = 0.0) {
    sp3Fit("OBS.SP3", 3, 60.0, 2);
    std::string ppd = ppdHeader(title, 1, "", ref);
    for (int k = 0; k < 120; ++k) {
      const double t1 = k * 60.0 / 86400.0, t2 = (k + 1) * 60.0 / 86400.0;
      double r1[3], r2[3];
      kepler(T0 + t1, r1);
      kepler(T0 + t2, r2);
      const double diff[3] = {r2[0] - r1[0], r2[1] - r1[1], r2[2] - r1[2]};
      const std::string p = ppdRecord(1, t1, t1, r1, 0.001), d = ppdRecord(2, t1, t2, diff, 0.001);
      ppd += k % 2 == 0 ? p + d : d + p;
      if (k + 1 == repeat) {
        const double moved[3] = {r1[0] + dx * 1000.0, r1[1], r1[2]};
        ppd += ppdRecord(1, t1, t1, moved, 0.001);
      }
    }
    ppdKeys(ppd);
    writeInput();
  }
  // Writes PPD as OBS.PPD and sets the keywords of its fit (instead of PREFIL's).
  void ppdKeys(const std::string& ppd) {
    std::ofstream(path("OBS.PPD")) << ppd;
    keys["TABSP3"] = {"PPD"};
    keys["PPDFIL"] = {"OBS.PPD"};
    keys["INITIAL_STEP"] = {"600"};
    for (const char* k : {"RMS_RATIO_1", "RMS_RATIO_2"}) keys[k] = {"0"};
    for (const char* k : {"RMS_MIN_POS", "RMS_MIN_PPD"}) keys[k] = {"0.001"};
    keys.erase("PREFIL");
  }
  // Replaces the lines of the file NAME through EDIT.
  void edit(const std::string& name, const std::function<void(std::vector<std::string>&)>& change) {
    std::vector<std::string> l = lines(tltest::readFile(path(name.c_str())));
    change(l);
    std::ofstream(path(name.c_str())) << join(l);
  }
};

}  // namespace

TEST_F(LowdynRecords, EachRecordCheckedAndEveryMessageTrue) {
  if (!std::filesystem::exists(TL_MODELS_DATA_DIR "/pole.dat")) GTEST_SKIP() << "no pole file";
  const std::string de200 = TL_MODELS_DATA_DIR "/de200.eph";
  const std::string example = tltest::sourceDir() + "/examples/root/GEN/S3A.SP3";
  const std::vector<Case> cases = {
      {"SP3 epoch line with minute 61 (the example's file, epoch 150)",
       [&]() {
         sp3Fit("OBS.SP3", 3, 60.0, 1);
         std::vector<std::string> l = lines(tltest::readFile(example));
         int epochs = 0;
         for (auto& x : l)
           if (x.rfind("* ", 0) == 0 && ++epochs == 150) x.replace(17, 2, "61");
         std::ofstream(path("S3A.SP3")) << join(l);
         keys["PREFIL"] = {"S3A.SP3"};
         writeInput();
       },
       1,
       {" *** SR RDPREI : EPOCH FIELD OUT OF RANGE", "FIELD     : MINUTE = 61, RANGE 0 TO BELOW 60",
        "KEYWORD   : PREFIL", "S3A.SP3", "LINE      : ", "LINE TEXT : *  20"},
       0, {"SUMMARY OF RUN"}},
      {"first epoch block repeated",
       [&]() {
         sp3Fit("OBS.SP3", 181, 60.0, 2);
         edit("OBS.SP3", [](std::vector<std::string>& l) {
           std::size_t k = 0;
           while (l[k].rfind("* ", 0) != 0) ++k;
           l.insert(l.begin() + static_cast<long>(k) + 2, {l[k], l[k + 1]});
           l[0].replace(32, 7, "    182");
         });
       },
       0, {" ### SR GETOBS: REPEATED EPOCH SKIPPED", "KEYWORD   : PREFIL", "LINE      : 25", "FIELD     : EPOCH 2016-03-01 00:00:00"},
       0.005, {"NOT FINITE"}},
      {"PPD file of positions and differences in turn",
       [&]() { writePpd("PPD OF POSITIONS AND DIFFERENCES", T0); },
       0, {"ORBIT DETERMINATION USING *.PPD-FILES"}, 2.0, {"NOT FINITE"}},
      // Positions in the first hour, positions and differences of sigma 0 (left out of
      // the fit) after a gap of 4 minutes, an offset segment after each gap of more than
      // 2 minutes: no observation of weight depends on the second segment's offsets,
      // which are named as not estimated instead of listed with an RMS of 0.
      {"PPD offsets of a segment without weight",
       [&]() {
         sp3Fit("OBS.SP3", 3, 60.0, 2);
         std::string ppd = ppdHeader("PPD OFFSETS WITHOUT WEIGHT", 1, "", T0);
         for (int k = 0; k < 120; ++k) {
           if (k >= 60 && k < 63) continue;
           const double t1 = k * 60.0 / 86400.0, t2 = (k + 1) * 60.0 / 86400.0;
           double r1[3], r2[3];
           kepler(T0 + t1, r1);
           kepler(T0 + t2, r2);
           const double diff[3] = {r2[0] - r1[0], r2[1] - r1[1], r2[2] - r1[2]};
           ppd += k < 60 ? ppdRecord(1, t1, t1, r1, 0.001) : ppdRecord(1, t1, t1, r1, 0.0) + ppdRecord(2, t1, t2, diff, 0.0);
         }
         ppdKeys(ppd);
         keys["OFFSET_ESTIMATE"] = {"1"};
         keys["NEW_OFFSET_GAP"] = {"120"};
         writeInput();
       },
       0,
       {" OFFSET PARAMETERS", "COORX   NOT ESTIMATED: NO OBSERVATION DEPENDS ON IT\n",
        "COORY   NOT ESTIMATED: ", "COORZ   NOT ESTIMATED: "},
       2.0, {"NOT FINITE", "+-0.000000D+00"},
       [&]() {
         // The second segment's row: its three RMS columns read "---".
         for (const std::string& l : lines(listing()))
           if (l.rfind("    2 ", 0) == 0 && l.find("---") != std::string::npos) {
             int dashes = 0;
             for (std::size_t at = l.find("     ---"); at != std::string::npos; at = l.find("     ---", at + 8)) ++dashes;
             EXPECT_EQ(3, dashes) << l;
             return;
           }
         ADD_FAILURE() << listing();
       }},
      {"one gross outlier, no screening",
       [&]() {
         grossOutlier();
       },
       1,
       {" *** PGM LOWDYN: POSITION NO EARTH ORBIT CAN MEET", "KEYWORD   : PREFIL", "OBS.SP3", "SATELLITE : 1",
        "2016-03-01 01:30:00", "SCREEN_OBS 1 REJECTS SUCH A POSITION"},
       0, {"INTEGRATION FAILS", "SUMMARY OF RUN"}},
      {"one gross outlier, SCREEN_OBS 1 from iteration 3",
       [&]() {
         grossOutlier();
         keys["SCREEN_OBS"] = {"1"};
         keys["SCREEN_OBS_AFTER"] = {"2"};
         writeInput();
       },
       0, {" ### PGM LOWDYN: POSITION NO EARTH ORBIT CAN MEET, REJECTED (SCREEN_OBS 1)", "# OBS =  540"}, 0.005,
       {"INTEGRATION FAILS"}},
      {"LOWDYN's tabular orbit fitted back in 10 iterations",
       [&]() {
         sp3Fit("OBS.SP3", 181, 60.0, 2);
         keys["CREATE_TABOUT"] = {"1"};
         keys["SPAC_SP3_TAB"] = {"60"};
         keys["TABOUT"] = {"TABOUT.TAB"};
         writeInput();
         ASSERT_EQ(0, run(LOWDYN)) << out();
         resetModels();
         keys["CREATE_TABOUT"] = {"0"};
         keys["TABSP3"] = {"TAB"};
         keys["TABFILL"] = {"TABOUT.TAB"};
         keys["TABFILL_EXT_COL_2"] = {"."};
         keys["TABFILL_PTH_COL_2"] = {"."};
         keys["TABAUX"] = {"TABAUX.TMP"};
         keys["NUM_ITER_ODET"] = {"10"};
         keys.erase("PREFIL");
         writeInput();
       },
       0, {"ORBIT DETERMINATION USING *.TAB-FILES"}, 0.001, {"NOT CONVERGED"}},
  };
  // The ephemeris mode over a day in the years the help allows, with the analytical
  // Sun and Moon and no pole values: every one runs.
  std::vector<Case> all = cases;
  // LOWDYN's tabular orbit (181 records after 12 header lines) with record 91 or the
  // last repeated after itself, the same or 10 km off in X: the repeat is named, every
  // real record is fitted.
  for (int at : {91, 181})
    for (double dx : {0.0, 10.0}) {
      std::vector<std::string> expected = {dx == 0.0 ? " ### SR RDTFIL: REPEATED RECORD SKIPPED"
                                                     : " ### SR RDTFIL: REPEATED RECORD WITH A DIFFERENT POSITION SKIPPED",
                                           "KEYWORD   : TABFILL", "LINE      : " + std::to_string(13 + at) + "\n",
                                           "# OBS =  543"};
      all.push_back({"", [&, at, dx]() {
                       cases.back().setUp();  // writes TABOUT.TAB and the keywords that read it
                       if (HasFatalFailure()) return;
                       edit("TABOUT.TAB", [at, dx](std::vector<std::string>& l) {
                         std::string copy = l[static_cast<std::size_t>(11 + at)];
                         if (dx != 0.0) {  // X (km) in columns 6 to 30
                           std::string x = copy.substr(5, 25);
                           std::replace(x.begin(), x.end(), 'D', 'E');
                           char moved[40];
                           std::snprintf(moved, sizeof moved, "%25.15E", std::stod(x) + dx);
                           copy.replace(5, 25, moved);
                         }
                         l.insert(l.begin() + 12 + at, copy);
                       });
                       keys["NUM_ITER_ODET"] = {"3"};
                       writeInput();
                     },
                     0, expected, 0.001, {"NOT FINITE"}});
    }

  for (const char* year : {"1", "1850", "5000", "9999"}) {
    all.push_back({"", [&, year]() {
                     centralField(1.0);
                     keys["YEAR"] = {year};
                     keys["SUNGRAV"] = keys["MOONGRAV"] = {"1"};
                     keys["EPHFILE"] = {""};  // no SP3 file: its header holds 1980 to 2132 (TablesAndResults)
                     writeInput();
                   },
                   0, {" Initial Epoch   = " + std::string(5 - std::strlen(year), ' ') + year + "  3  1.00000"}, -1,
                   {"*********", "LITPOL"}});
  }
  // A JPL ephemeris of 1960 to 2060 (its first record starts 1959-12-10) does not hold
  // 1850: the option reader refuses YEAR.
  all.push_back({"YEAR 1850 with the DE200 file of 1960 to 2060", [&]() {
                   centralField(1.0);
                   keys["YEAR"] = {"1850"};
                   keys["JPLEPH"] = {de200};
                   keys["SUNGRAV"] = {"1"};
                   writeInput();
                 },
                 1, {"\"YEAR\"", "1850", "JPLEPH", "de200.eph", "SPAN: 1959-12-10 00:00:00 TO 2060-01-30", "A YEAR FROM 1959 TO 2060"}, -1, {"LITPOL"}});
  // EOP_PA CORRECT reads the pole file of 1972 to 2022: the year 5000 is refused the same way.
  all.push_back({"YEAR 5000 with EOP_PA CORRECT", [&]() {
                   centralField(1.0);
                   keys["YEAR"] = {"5000"};
                   keys["EOP_PA"] = {"CORRECT"};
                   writeInput();
                 },
                 1, {"\"YEAR\"", "5000", "POLE", "pole.dat", "EOP_PA CORRECT", "A YEAR FROM 1972 TO 2022"}, -1,
                 {"LITPOL"}});
  // Observations of 2030, beyond the pole file: the epoch with its four-digit year.
  all.push_back({"observations beyond the pole file", [&]() { sp3Fit("OBS.SP3", 31, 60.0, 1, 62502.0, 2); }, 1,
                 {" *** SR GETPL1: NO SUITABLE EPOCHS IN POLE FILE", "EPOCH: 2030-01-01 00:00:00", "pole.dat"}, -1,
                 {}});
  // A JPL file of 2000 and 2001 (the publisher's layout) and observations of 2016: the
  // epoch and the file's span.
  const std::string jpl2000 = tltest::sharedDataFile("jpl/lnxp2000p2001.200");
  if (std::filesystem::exists(jpl2000))
    all.push_back({"observations beyond the JPL ephemeris", [&]() {
                     sp3Fit("OBS.SP3", 31, 60.0, 1);
                     keys["JPLEPH"] = {jpl2000};
                     writeInput();
                   },
                   1,
                   {" *** SR JEPEPH: ERROR RETURN FROM CALL TO JESTAT", "KEYWORD   : JPLEPH", "lnxp2000p2001.200",
                    "EPOCH     : JD 2457448.5", "(2016-03-01",
                    "FILE SPAN : JD 2451536.5  (1999-12-24 00:00:00) TO 2452016.5"},
                   -1, {}});
  // The multi-system file of 71 satellites, 59 of them with a satellite number (the
  // run's satellites with SATNUM -99): counted, named, and SATNUM named.
  const std::string gbm = tltest::sharedDataFile("sp3/gbm18432.sp3");
  if (std::filesystem::exists(gbm))
    all.push_back({"71 satellites of one file with SATNUM -99", [&]() {
                     sp3Fit("OBS.SP3", 3, 60.0, 1);
                     keys["PREFIL"] = {gbm};
                     keys["SATTYP"] = {"GPS/GLONASS"};
                     keys["SATNUM"] = {"-99"};
                     writeInput();
                   },
                   1,
                   {"MORE SATELLITES IN THE PRECISE ORBIT FILES THAN ONE RUN HOLDS (KEYWORD PREFIL)",
                    "SATELLITES OF THE FILES (SATNUM -99): 59", "SATELLITES: E11 E12", " R23 R24\n",
                    "SATNUM SELECTS ONE OF THEM"},
                   -1, {"\"MAXSAT\""}});
  for (const Case& c : all) runCase(c);
}

void LowdynRecords::runCase(const Case& c) {
  {
    SCOPED_TRACE(*c.name ? std::string(c.name) : c.messages.front());
    resetModels();
    CONSTS.reset();
    keys.clear();
    clearOut();
    for (const char* f : {"LOWDYN.OUT", "RESIDU.RES", "RESPPD.RES"}) std::filesystem::remove(path(f));
    c.setUp();
    if (HasFatalFailure()) return;
    resetModels();
    CONSTS.reset();
    clearOut();
    std::filesystem::remove(path("LOWDYN.OUT"));
    EXPECT_EQ(c.status, run(LOWDYN)) << out() << listing();
    const std::string text = out() + listing();
    for (const std::string& m : c.messages) EXPECT_NE(std::string::npos, text.find(m)) << m << "\n" << text;
    for (const std::string& m : c.absent) EXPECT_EQ(std::string::npos, text.find(m)) << m << "\n" << text;
    if (c.status == 0 && c.rmsLimit >= 0) {
      const double rms = after(text, " SAT   1 : RMS=");
      std::printf("%s: RMS %.4f\n", c.name, rms);
      EXPECT_LE(rms, c.rmsLimit) << text;
      EXPECT_NE(std::string::npos, text.find(" SUMMARY OF RUN")) << text;
    }
    if (c.check) c.check();
  }
}

namespace {

// Lines of the file NAME that begin with PREFIX.
std::vector<std::string> linesBeginning(const std::string& name, const std::string& prefix) {
  std::vector<std::string> out;
  for (const std::string& l : lines(tltest::readFile(name)))
    if (l.rfind(prefix, 0) == 0) out.push_back(l);
  return out;
}

// Data rows of a result table: lines whose first non-blank character is a digit or a
// minus sign.
std::vector<std::string> dataRows(const std::string& name) {
  std::vector<std::string> out;
  for (const std::string& l : lines(tltest::readFile(name))) {
    const std::size_t k = l.find_first_not_of(' ');
    if (k != std::string::npos && (std::isdigit(static_cast<unsigned char>(l[k])) || l[k] == '-')) out.push_back(l);
  }
  return out;
}

}  // namespace

// Observations of two precise orbit files named in reverse order (the later file
// first, in TAI; the earlier in GPS time; one epoch in both) are sorted by epoch, the
// repeated epoch taken once, two gross positions rejected and a position that starts
// the arc 50 m off its neighbours left out (SCREEN_OBS 1).  Each message names the
// observation's own file, its line there and its epoch as that file gives it; the fit
// counts the positions left.
TEST_F(LowdynRecords, ObservationsOfTwoFilesKeepTheirFileLineAndEpoch) {
  if (!std::filesystem::exists(TL_MODELS_DATA_DIR "/pole.dat")) GTEST_SKIP() << "no pole file";
  // Epochs 0 to 90 minutes in A (GPS time), 90 to 180 minutes in B (TAI: 19 s later).
  const auto write = [&](const char* name, int first, double offset) {
    PreciseOrbitCollector c;
    for (int k = first; k <= first + 90; ++k) {
      const double t = T0 + k / 1440.0;
      double r[3], rf[3];
      kepler(t, r);
      inertialToEarthFixed(1, t, r, rf);
      c.add(1, t + offset / 86400.0, rf);
    }
    const std::string title[4] = {"SIMULATED OBSERVATIONS", "", "", ""};
    c.write(path(name), 994, 60.0, title, "TEST");
  };
  centralField(1.0);
  CONSTS.PI = M_PI;
  ASSERT_EQ(0, run([&] {
    write("A.SP3", 0, 0.0);
    write("B.SP3", 90, 19.0);
  })) << out();
  edit("B.SP3", [](std::vector<std::string>& l) {
    for (std::string& x : l)
      if (x.rfind("%c ", 0) == 0 && x.find(" GPS ") != std::string::npos) {
        x.replace(x.find(" GPS "), 5, " TAI ");
        break;
      }
  });
  // The position after the epoch line WHEN of the file NAME moved in X by DX km; returns
  // the line number of the epoch line.
  const auto move = [&](const char* name, const std::string& when, double dx) {
    long at = 0;
    edit(name, [&](std::vector<std::string>& l) {
      for (std::size_t k = 0; k + 1 < l.size(); ++k)
        if (l[k].rfind("*  2016  3  1 " + when, 0) == 0) {
          at = static_cast<long>(k) + 1;
          const double x = std::atof(l[k + 1].substr(4, 14).c_str()) + dx;
          char field[32];
          std::snprintf(field, sizeof field, "%14.6f", x);
          l[k + 1].replace(4, 14, field);
        }
    });
    return at;
  };
  const long gross1 = move("A.SP3", " 0 45  0.00000000", 99999.0);
  const long gross2 = move("B.SP3", " 2 15 19.00000000", 99999.0);
  const long start = move("A.SP3", " 0  1  0.00000000", 0.05);
  ASSERT_TRUE(gross1 > 0 && gross2 > 0 && start > 0);
  fitCentralField(180.0 / 1440.0, 3);
  keys["PREFIL"] = {"B.SP3", "A.SP3"};
  keys["SCREEN_OBS"] = {"1"};
  keys["SCREEN_OBS_AFTER"] = {"2"};
  writeInput();
  resetModels();
  CONSTS.reset();
  clearOut();
  ASSERT_EQ(0, run(LOWDYN)) << out() << listing();
  const std::string text = out() + listing();
  const std::string b16(16, ' ');
  // Each message's block: its first line, then the file, line and epoch of its observation.
  const struct {
    const char* message;
    const char* file;
    long line;
    const char* epoch;
  } blocks[] = {
      {" ### PGM LOWDYN: POSITION NO EARTH ORBIT CAN MEET, REJECTED (SCREEN_OBS 1)", "A.SP3", gross1,
       "2016-03-01 00:45:00 GPS  (MJD  57448.03125000)"},
      {" ### PGM LOWDYN: POSITION NO EARTH ORBIT CAN MEET, REJECTED (SCREEN_OBS 1)", "B.SP3", gross2,
       "2016-03-01 02:15:19 TAI  (AS THE FILE GIVES IT; GPS TIME 2016-03-01 02:15:00)"},
      {" ### PGM LOWDYN: POSITION AT THE START OF AN ARC OFF ITS NEIGHBOURS, LEFT OUT (SCREEN_OBS 1)",
       "A.SP3", start, "2016-03-01 00:01:00 GPS  (MJD  57448.00069444)"},
  };
  std::size_t from = 0;
  for (const auto& b : blocks) {
    SCOPED_TRACE(b.epoch);
    const std::size_t at = text.find(b.message, from);
    ASSERT_NE(std::string::npos, at) << text;
    const std::string block = text.substr(at, text.find("\n\n", at) - at);
    EXPECT_NE(std::string::npos, block.find(b16 + "KEYWORD   : PREFIL\n" + b16 + "FILE NAME : ")) << block;
    EXPECT_NE(std::string::npos, block.find(b.file + std::string("\n") + b16 + "LINE      : " + std::to_string(b.line) +
                                            "\n" + b16 + "EPOCH     : " + b.epoch + "\n" + b16 + "SATELLITE : 1\n"))
        << block;
    from = at + 1;
  }
  // The epoch of both files once, the three positions out of the fit: 178 of 182.
  EXPECT_NE(std::string::npos, text.find("EPOCHS DROPPED: 1")) << text;
  EXPECT_NE(std::string::npos, text.find("# OBS =  534")) << text;
}

// The tables a run reads are asked for over its arcs, repeated epochs cost no real
// one, every field of the results reads at every value the run gives, the ephemeris
// ends where it is asked to, and the messages name where.  One table of cases, each
// ending with exit status 0 and results that read as the help says, or exit status 1
// and a message naming the keyword, the file and the record:
//  - two hours of positions with a pole file that ends a day later (EOP_PA CORRECT);
//  - an epoch repeated in the middle and at the end, with the same position and with
//    one 10 km off, under a header that counts the real epochs;
//  - the ephemeris mode's SP3 file in the years 1, 1800, 2100 and 9999, and an orbit
//    determination's in 1, 1800, 2100, 2200 and 9999;
//  - an RMS above 10 km (positions with a 50 km step);
//  - geostationary and Molniya ephemerides over 10 days, 1441 epochs each;
//  - a velocity flag over a positions-only file; a TAI file beyond the pole file and a
//    gross error in it (the epochs as the file gives them); a tabular orbit named under
//    TABFIL for a low satellite.
TEST_F(LowdynRecords, TablesRepeatsResultFieldsAndMessages) {
  if (!std::filesystem::exists(TL_MODELS_DATA_DIR "/pole.dat")) GTEST_SKIP() << "no pole file";
  std::vector<Case> all;
  // The fixture's pole file (1972 on) cut after 2016-03-02 0h.
  all.push_back({"two hours, pole file ending a day later", [&]() {
                   sp3Fit("OBS.SP3", 121, 60.0, 2);
                   std::string cut;
                   for (const std::string& l : lines(tltest::readFile(path("pole.dat")))) {
                     int y = 0, m = 0, d = 0;
                     if (std::sscanf(l.c_str(), "%4d %2d %2d", &y, &m, &d) == 3 && y * 10000 + m * 100 + d > 20160302)
                       break;
                     cut += l + "\n";
                   }
                   std::ofstream(path("short.pol")) << cut;
                   keys["POLE"] = {"short.pol"};
                   keys["EOP_PA"] = {"CORRECT"};
                   writeInput();
                 },
                 0, {"# OBS =  363"}, 0.005, {"NO SUITABLE EPOCHS", "OUTSIDE TABLE"}});
  // Two hours of positions (2000-01-01 0h to 2h) with the Sun's and the Moon's
  // attraction from a JPL ephemeris whose last date is set to 3h (the publisher's
  // file of 2000-2001, its header's last Julian date edited): asked for over the
  // arc only, with and without the table of EOP_PA CORRECT (which reached 0.3 days,
  // and the Sun of EOP_PA NONE two days, past the arc).
  const std::string jpl2000cut = tltest::sharedDataFile("jpl/lnxp2000p2001.200");
  if (std::filesystem::exists(jpl2000cut))
    for (const char* eop : {"CORRECT", "NONE"})
      all.push_back({std::strcmp(eop, "NONE") == 0 ? "two hours, JPL file ending an hour later, EOP_PA NONE"
                                                   : "two hours, JPL file ending an hour later, EOP_PA CORRECT",
                     [&, eop]() {
                       sp3Fit("OBS.SP3", 121, 60.0, 2, 51544.0, std::strcmp(eop, "NONE") == 0 ? 2 : 1);
                       std::string jpl = tltest::readFile(jpl2000cut);
                       const double last = 2451544.5 + 3.0 / 24.0;
                       ASSERT_GT(jpl.size(), 2676u);
                       std::memcpy(&jpl[2652 + 8], &last, sizeof last);
                       std::ofstream(path("cut.200"), std::ios::binary) << jpl;
                       keys["JPLEPH"] = {"cut.200"};
                       keys["SUNGRAV"] = keys["MOONGRAV"] = {"1"};
                       keys["EOP_PA"] = {eop};
                       writeInput();
                     },
                     0, {"# OBS =  363"}, 2.0,
                     {"EPOCH OUT OF RANGE", "OUTSIDE TABLE"}});
  // Epoch 91 (line 203) or 181 (line 383) repeated after its record: the repeat at
  // line 205 or 385, its X the same or 10 km off.  The header counts the 181 real epochs.
  for (int at : {91, 181})
    for (double dx : {0.0, 10.0}) {
      const std::string line = std::to_string(23 + 2 * (at - 1) + 2);
      std::vector<std::string> expected = {"KEYWORD   : PREFIL", "OBS.SP3", "LINE      : " + line + "\n", "# OBS =  543"};
      expected.push_back(dx == 0.0 ? " ### SR GETOBS: REPEATED EPOCH SKIPPED"
                                   : " ### SR GETOBS: REPEATED EPOCH WITH A DIFFERENT POSITION SKIPPED");
      if (dx != 0.0) expected.push_back("SATELLITE : G01  POSITION DIFFERS BY       10000.000 M");
      all.push_back({"", [&, at, dx]() {
                       sp3Fit("OBS.SP3", 181, 60.0, 2);
                       edit("OBS.SP3", [&](std::vector<std::string>& l) {
                         int epochs = 0;
                         for (std::size_t k = 0; k < l.size(); ++k)
                           if (l[k].rfind("* ", 0) == 0 && ++epochs == at) {
                             std::string p = l[k + 1];
                             char x[16];
                             std::snprintf(x, sizeof x, "%14.6f", std::atof(p.substr(4, 14).c_str()) + dx);
                             p.replace(4, 14, x);
                             l.insert(l.begin() + static_cast<long>(k) + 2, {l[k], p});
                             break;
                           }
                       });
                     },
                     0, expected, 0.005,
                     {"NO EOF LINE", "ENDS BEFORE THE EPOCHS", "MORE EPOCHS THAN", dx == 0.0 ? "DIFFERENT" : "@"}});
    }

  // The position of pair 60 (the middle) or 120 (the last record) repeated after its
  // pair, the same or 10 km off in X; every real record kept (the count of the file
  // without the repeat).
  for (int at : {60, 120})
    for (double dx : {0.0, 10.0}) {
      std::vector<std::string> expected = {"KEYWORD   : PPDFIL", "OBS.PPD", "# OBS =  720"};
      expected.push_back(dx == 0.0 ? " ### SR GETOBS: REPEATED EPOCH SKIPPED"
                                   : " ### SR GETOBS: REPEATED EPOCH WITH A DIFFERENT POSITION SKIPPED");
      if (dx != 0.0) expected.push_back("SATELLITE : G01  POSITION DIFFERS BY       10000.000 M");
      // The line of the repeat: after the header and AT pairs.
      const std::string head = ppdHeader("PPD WITH A REPEATED RECORD", 1, "", T0);
      const long line = static_cast<long>(std::count(head.begin(), head.end(), '\n')) + 2 * at + 1;
      expected.push_back("LINE      : " + std::to_string(line) + "\n");
      all.push_back({"", [&, at, dx]() { writePpd("PPD WITH A REPEATED RECORD", T0, at, dx); }, 0, expected, 2.0,
                     {"NOT FINITE", dx == 0.0 ? "DIFFERENT" : "@"}});
    }
  // The SP3 file of an orbit determination (CREATE_EPHFILE 1) from a PPD file of the
  // years 1, 1800, 2200 and 9999 (its header holds 1980 to 2132): refused naming
  // CREATE_EPHFILE, EPHFILE and the first arc's start, before anything is computed.
  for (int year : {1, 1800, 2200, 9999}) {
    char start[40];
    std::snprintf(start, sizeof start, "START %04d-06-01 00:00:00", year);
    all.push_back({"", [&, year]() {
                     writePpd("PPD WITH A REPEATED RECORD", DATMJD(year, 6, 1.0));
                     keys["CREATE_EPHFILE"] = {"1"};
                     keys["EPHFILE"] = {"OD.SP3"};
                     keys["SPAC_SP3_TAB"] = {"60"};
                     writeInput();
                   },
                   1,
                   {"\"CREATE_EPHFILE\"", "FILE: OD.SP3",
                    std::string("THE SP3 FILE OF KEYWORD EPHFILE CANNOT HOLD THE FIRST ARC'S ") + start,
                    "1 FOR A FIRST ARC THAT STARTS FROM 1980-01-06 00:00:00 TO 2132-08-31 23:59:59"},
                   -1, {" SATELLITE   1    ARC"}, [&]() { EXPECT_FALSE(std::filesystem::exists(path("OD.SP3"))); }});
  }
  // The same SP3 file in 2100, which its header holds: every epoch of the two hours on the
  // one-minute grid.  The pole file is one of 2100 (a zero pole, GPS-UTC 18 s), since an
  // orbit determination always reads it.
  all.push_back({"orbit determination's SP3 file in 2100", [&]() {
                   writePpd("PPD OF 2100", DATMJD(2100, 6, 1.0));
                   std::string pole = tltest::readFile(path("pole.dat"));
                   std::size_t head = 0;
                   for (int k = 0; k < 6; ++k) head = pole.find('\n', head) + 1;
                   pole.resize(head);
                   for (int day = 29; day <= 34; ++day)
                     pole += std::string(day <= 30 ? "2100  5 " : "2100  6 ") + (day <= 30 ? std::to_string(day) : " " + std::to_string(day - 30)) +
                             "  0  0  0.00000  0.00000  0.000000  18. C04  0.01500 0.01500 0.001900\n";
                   std::ofstream(path("pole.dat")) << pole;
                   keys["CREATE_EPHFILE"] = {"1"};
                   keys["EPHFILE"] = {"OD.SP3"};
                   keys["SPAC_SP3_TAB"] = {"60"};
                   writeInput();
                 },
                 0, {" SATELLITE   1    ARC"}, -1, {"NOT FINITE", "CANNOT HOLD"}, [&]() {
                   const std::vector<std::string> epochs = linesBeginning(path("OD.SP3"), "* ");
                   ASSERT_GE(epochs.size(), 100u) << tltest::readFile(path("OD.SP3")).substr(0, 2000);
                   for (std::size_t k = 0; k < epochs.size(); ++k) {
                     char want[40];
                     const int minutes = static_cast<int>(k);
                     std::snprintf(want, sizeof want, "*  2100  6  1 %2d %2d  0.00000000", minutes / 60, minutes % 60);
                     EXPECT_EQ(want, epochs[k]);
                   }
                 }});
  // The ephemeris mode's SP3 file (EPHFILE): a day at 10 minutes, 145 epochs.  Its header
  // holds the first epoch as a GPS week and an MJD: 1, 1800 and 9999 are refused naming
  // EPHFILE; 2100 runs with every epoch on the grid (the labels drifted from 2100 on).
  for (const char* year : {"1", "1800", "9999"})
    all.push_back({"", [&, year]() {
                     centralField(1.0);
                     keys["YEAR"] = {year};
                     writeInput();
                   },
                   1,
                   {"\"YEAR\"", std::string("Bad value:   \" ") + year + " \"", "EPHFILE", "LOWDYN.SP3",
                    "A YEAR FROM 1980 TO 2132 WITH EPHFILE"},
                   -1, {"LITPOL"}});
  all.push_back({"YEAR 2100 with EPHFILE", [&]() {
                   centralField(1.0);
                   keys["YEAR"] = {"2100"};
                   writeInput();
                 },
                 0, {" Initial Epoch   =  2100  3  1.00000"}, -1, {"*********"}, [&]() {
                   const std::vector<std::string> epochs = linesBeginning(path("LOWDYN.SP3"), "* ");
                   ASSERT_EQ(145u, epochs.size());
                   for (std::size_t k = 0; k < epochs.size(); ++k) {
                     char want[40];
                     const int minutes = static_cast<int>(k) * 10;
                     std::snprintf(want, sizeof want, "*  2100  3 %2d %2d %2d  0.00000000", 1 + minutes / 1440,
                                   minutes % 1440 / 60, minutes % 60);
                     EXPECT_EQ(want, epochs[k]);
                   }
                   const std::vector<std::string> head = linesBeginning(path("LOWDYN.SP3"), "#");
                   ASSERT_GE(head.size(), 2u);
                   EXPECT_NE(std::string::npos, head[0].find("2100  3  1  0  0  0.00000000     145 "));
                   EXPECT_EQ(std::string::npos, head[1].find('*')) << head[1];
                 }});
  // Positions of the second half 50 km off in each coordinate: an RMS of some 20 km
  // (a field of 7 characters holds 9999.99), listed in full.
  all.push_back({"an RMS above 10 km", [&]() {
                   sp3Fit("OBS.SP3", 181, 60.0, 2);
                   edit("OBS.SP3", [](std::vector<std::string>& l) {
                     int epochs = 0;
                     for (std::size_t k = 0; k < l.size(); ++k)
                       if (l[k].rfind("* ", 0) == 0 && ++epochs > 90)
                         for (int c = 0; c < 3; ++c) {
                           char x[16];
                           std::snprintf(x, sizeof x, "%14.6f", std::atof(l[k + 1].substr(4 + 14 * c, 14).c_str()) + 50.0);
                           l[k + 1].replace(4 + 14 * c, 14, x);
                         }
                   });
                 },
                 0, {" SAT   1 : RMS=", " SUMMARY OF RUN"}, -1, {"RMS=*", "      6 *"}, [&]() {
                   const std::string text = listing();
                   EXPECT_GT(after(text, " SAT   1 : RMS="), 10000.0) << text;
                 }});
  // Ephemerides of 10 days at 10 minutes: 1441 epochs from the start to the end, in
  // TABPOS, ELEFIL and the SP3 file alike.
  const struct {
    const char* name;
    const char *a, *e, *i, *w;
  } orbits[] = {{"geostationary", "42164.2", "0.0002", "0.05", "30"}, {"Molniya", "26554", "0.72", "63.4", "270"}};
  for (const auto& orb : orbits)
    all.push_back({orb.name, [&, orb]() {
                     centralField(10.0);
                     keys["SEMI_MAJOR"] = {orb.a};
                     keys["ECCENTRICITY"] = {orb.e};
                     keys["INCLINATION"] = {orb.i};
                     keys["PERIHELION"] = {orb.w};
                     keys["TAB_INT"] = {"10"};
                     keys["SAMP_TAB"] = {"1"};
                     writeInput();
                   },
                   0, {" Interval Length =           10.0000 days"}, -1, {"*********"}, [&]() {
                     const std::vector<std::string> tab = dataRows(path("TABPOS.TAB"));
                     ASSERT_EQ(1441u, tab.size());
                     EXPECT_EQ("  10.00000000", tab.back().substr(0, 13));
                     const std::vector<std::string> ele = dataRows(path("ELEFIL.ELE"));
                     ASSERT_EQ(1441u, ele.size());
                     EXPECT_EQ("57458.0000000", ele.back().substr(1, 13));
                     const std::vector<std::string> sp3 = linesBeginning(path("LOWDYN.SP3"), "* ");
                     ASSERT_EQ(1441u, sp3.size());
                     EXPECT_EQ("*  2016  3 11  0  0  0.00000000", sp3.back());
                     EXPECT_NE(std::string::npos,
                               linesBeginning(path("LOWDYN.SP3"), "#c")[0].find(" 0.00000000    1441 "));
                   }});
  all.push_back({"velocity flag over positions only", [&]() {
                   sp3Fit("OBS.SP3", 31, 60.0, 1);
                   edit("OBS.SP3", [](std::vector<std::string>& l) { l[0][2] = 'V'; });
                 },
                 1,
                 {" *** SR RDPREI : PROBLEM WITH P-V FORMAT", "KEYWORD   : PREFIL", "OBS.SP3", "LINE      : 25\n",
                  "EPOCH     : 2016  3  1  0  0  0.00", "EXPECTED  : THE VELOCITY RECORD (V) OF SATELLITE G01"},
                 -1, {"FILE UNIT"}});
  // A file in TAI: its epochs as it gives them, not in GPS time (19 s earlier).
  auto tai = [&](std::vector<std::string>& l) {
    for (std::string& x : l)
      if (x.rfind("%c ", 0) == 0 && x.find(" GPS ") != std::string::npos) {
        x.replace(x.find(" GPS "), 5, " TAI ");
        break;
      }
  };
  all.push_back({"TAI file beyond the pole file", [&]() {
                   sp3Fit("OBS.SP3", 31, 60.0, 1, 62502.0, 2);
                   keys["EOP_PA"] = {"CORRECT"};
                   writeInput();
                   edit("OBS.SP3", tai);
                 },
                 1,
                 {" *** SR GETPL1: NO SUITABLE EPOCHS IN POLE FILE", "EPOCH: 2030-01-01 00:00:00  (MJD  62502.00000000)  TAI  (AS THE FILE GIVES IT)",
                  "KEYWORD   : PREFIL", "LINE      : 23", "pole.dat"},
                 -1, {"23:59:41"}});
  all.push_back({"gross error in a TAI file", [&]() {
                   grossOutlier();
                   edit("OBS.SP3", tai);
                 },
                 1,
                 {" *** PGM LOWDYN: POSITION NO EARTH ORBIT CAN MEET", "KEYWORD   : PREFIL", "LINE      : 203",
                  "EPOCH     : 2016-03-01 01:30:00 TAI  (AS THE FILE GIVES IT; GPS TIME 2016-03-01 01:29:41)"},
                 -1, {}});
  all.push_back({"tabular orbit under TABFIL for a low satellite", [&]() {
                   sp3Fit("OBS.SP3", 31, 60.0, 1);
                   keys["TABSP3"] = {"TAB"};
                   keys["TABFIL"] = {"OBS.TAB"};
                   keys["TABFIL_EXT_COL_2"] = {"."};
                   keys["TABFIL_PTH_COL_2"] = {"."};
                   keys["TABFILL"] = {""};
                   keys["TABFILL_EXT_COL_2"] = {"."};
                   keys["TABFILL_PTH_COL_2"] = {"."};
                   keys["TABAUX"] = {"TAB.AUX"};
                   keys.erase("PREFIL");
                   writeInput();
                 },
                 1,
                 {" *** PGM LOWDYN: NO OBSERVATIONS FOR THIS RUN: THE FILES OF KEYWORD TABFIL ARE NOT READ WITH SATTYP LEO",
                  "FILES NAMED UNDER TABFIL: 1  (FIRST: OBS.TAB)", "FILES NAMED UNDER TABFILL: 0"},
                 -1, {"KEYWORD TABFILL\n"}});
  for (const Case& c : all) runCase(c);
}
