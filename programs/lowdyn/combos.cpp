// Combinations of LOWDYN options checked before any result file is opened.
#include "combos.h"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "arctables.h"
#include "constants.h"
#include "files.h"
#include "gtfile.h"
#include "keys.h"
#include "ldyrefusal.h"
#include "lowdyn.h"
#include "opttable.h"
#include "rdldyx.h"
#include "textutil.h"
#include "unitnr.h"
#include "units.h"
#include "where.h"

namespace tl {

namespace {

using namespace ldyrefusal;


// Column N (2 or 3) of the first file of the list MISCFIL as the readers build it:
// blank when the list or that column is empty.
// The keywords KEYWORDS a check is about to read, demanded first: a missing one is
// named as missing (READKEYS and CKKEYS end the run), not blamed on the option that
// asked for its file.
void demandKeywords(const std::vector<std::string>& keywords) {
  for (const std::string& k : keywords) {
    if (KEYEXI(k)) continue;
    std::vector<std::string> v;
    int irc = 0;
    READKEYS(k, v, irc);
  }
  CKKEYS();
}

// Column N of the first file of MISCFIL (its keywords demanded).
std::string miscFile(int n) {
  demandKeywords({"MISCFIL", "MISCFIL_EXT_COL_" + std::to_string(n), "MISCFIL_PTH_COL_" + std::to_string(n)});
  const std::vector<std::vector<std::string>> rows = gtfileRows("MISCFIL", 3);
  return rows.empty() ? std::string() : trimRight(rows.front()[static_cast<std::size_t>(n - 1)]);
}

void warn(const std::vector<std::string>& lines) {
  fileFault(" ### PGM LOWDYN: " + lines.front(), FilePlace(), std::vector<std::string>(lines.begin() + 1, lines.end()));
}

void ephemerisCombinations(const LowdynOptions& o) {
  // Mean elements over NUMBER_REV revolutions (ELEFIL): a mean is taken over the
  // window from half a tabulation interval before its first epoch to NUMBER_REV
  // periods later, so NUMBER_REV periods must reach half an interval, or the window
  // holds no epoch.  The osculating period changes along the orbit (by some tenths
  // of a percent for a low satellite); one percent is kept in hand.
  const std::string elefil = firstKeyValue("ELEFIL");
  if (!elefil.empty() && o.numberRev >= 1 && o.ele[0] > 0.0 && CONSTS.GM > 0.0) {
    const double period = periodSeconds(o.ele[0]) / 60.0;
    const double margin = 1.01;
    if (o.numberRev * period < o.tabInt / 2.0 * margin) {
      const long nrev = static_cast<long>(std::ceil(o.tabInt / 2.0 * margin / period));
      refuse("TAB_INT",
             {"THE MEAN ELEMENTS OVER NUMBER_REV = " + std::to_string(o.numberRev) + " REVOLUTION(S) OF " +
                  number(period, 2) + " MINUTES",
              "HOLD NO TABULATION EPOCH (A MEAN SPANS NUMBER_REV PERIODS FROM HALF AN INTERVAL",
              "BEFORE ITS FIRST EPOCH); OR NUMBER_REV AT LEAST " + std::to_string(nrev) + ", OR 0 (ONE EPOCH PER MEAN)"},
             "MAXIMUM: ", downTo(2.0 * o.numberRev * period / margin, 3) + " (MINUTES)");
    }
  }
  // The Sun/Moon and Earth-orientation table of EOP_PA CORRECT spans the arc and a
  // little more on a half-hour grid, in a table of limited size.
  if (o.frc.eopPa == 1) {
    const double end = o.epoch + o.intLength;
    if (arcTablePoints(o.epoch, end + TABLE_EXTRA, TABLE_STEP) > ArcTableState::kMaxPoints) {
      // The longest arc whose table fits: just below the last grid point plus the
      // table's end tolerance, found downwards in steps of 0.001 days.
      double most = (ArcTableState::kMaxPoints - 1) * TABLE_STEP / 24.0 + 1.0 / 1440.0 - TABLE_EXTRA;
      while (most > 0 && arcTablePoints(o.epoch, o.epoch + most + TABLE_EXTRA, TABLE_STEP) > ArcTableState::kMaxPoints)
        most = std::floor(most * 1000.0 - 0.5) / 1000.0;
      refuse("INT_LENGTH",
             {"THE SUN/MOON AND EARTH-ORIENTATION TABLE OF EOP_PA CORRECT HOLDS " +
                  std::to_string(ArcTableState::kMaxPoints) + " HALF-HOUR POINTS",
              "(OR EOP_PA NONE: SUN AND MOON COMPUTED AT EVERY STEP, NO EARTH ORIENTATION)"},
             "MAXIMUM: ", downTo(most, 3) + " (DAYS)");
    }
  }
}
}  // namespace

void checkCombinations(const LowdynOptions& o) {
  const ForceOptions& f = o.frc;
  const EstimationOptions& e = o.est;
  // The momentum a body takes per mass: at most that of a perfectly reflecting sheet
  // of one layer of atoms.
  const double most = 4.0 * kLightestAmRatio;
  if (f.dragCoeffC * f.dragAmRatio > most)
    refuse("DRAG_COEFF_C",
           {"DRAG_COEFF_C * DRAG_AM_RATIO = " + OptionTable::numberText(f.dragCoeffC * f.dragAmRatio) +
            " M**2/KG: MORE MOMENTUM PER MASS THAN A SHEET OF ONE LAYER OF ATOMS TAKES"},
           "MAXIMUM: ", downTo(most / f.dragAmRatio, 6) + " WITH DRAG_AM_RATIO " + firstKeyValue("DRAG_AM_RATIO"));
  if (f.rprCoeffC * f.rprAmRatio > most)
    refuse("RPR_COEFF_C",
           {"RPR_COEFF_C * RPR_AM_RATIO = " + OptionTable::numberText(f.rprCoeffC * f.rprAmRatio) +
            " M**2/KG: MORE MOMENTUM PER MASS THAN A SHEET OF ONE LAYER OF ATOMS TAKES"},
           "MAXIMUM: ", downTo(most / f.rprAmRatio, 6) + " WITH RPR_AM_RATIO " + firstKeyValue("RPR_AM_RATIO"));
  // Air drag is computed in the Earth-fixed frame of the gravity field, which a
  // central field alone does not set up.
  if (f.airdrag == 1 && f.upperN == 0)
    refuse("UPPER_N", {"AIR DRAG (AIRDRAG 1) NEEDS THE EARTH'S ROTATION OF THE GRAVITY FIELD"}, "MINIMUM: ",
           "1 WITH AIRDRAG 1");
  // The accelerometer and manoeuvre files are the second and third column of the
  // first file of MISCFIL (names built from MISCFIL_EXT_COL_n, MISCFIL_PTH_COL_n).
  if (f.ngrAcc == 1 && miscFile(2).empty())
    refuse("NGR_ACC", {"ACCELEROMETER DATA ARE ASKED FOR, BUT MISCFIL NAMES NO ACCELEROMETER FILE",
                       "(COLUMN 2 OF ITS FIRST FILE, EXTENSION MISCFIL_EXT_COL_2)"},
           "ALLOWED: ", "0, OR A FILE IN MISCFIL WITH MISCFIL_EXT_COL_2 SET");
  if (o.ephorb == 1) {
    ephemerisCombinations(o);
    return;
  }
  // The estimated pulses are written to STOCHP: a run that sets them up needs its name
  // (without it the pulses would be estimated and lost).
  if (e.stopul == 1) {
    demandKeywords({"STOCHP"});
    std::string name;
    int irc = 0;
    GTFLNA(1, "STOCHP", name, irc);
  }
  // Calibration of accelerometer data that are not used: the partials vanish and the
  // printed values mean nothing.
  for (const auto& [on, key] : {std::pair<int, const char*>{e.offAcc, "OFF_ACC"}, {e.sclAcc, "SCL_ACC"}})
    if (on == 1 && f.ngrAcc != 1)
      refuse(key, {std::string(key) + " 1 ESTIMATES THE ACCELEROMETER CALIBRATION, BUT NO ACCELEROMETER DATA ARE",
                   "USED (NGR_ACC " + std::to_string(f.ngrAcc) + ")"},
             "ALLOWED: ", "0, OR NGR_ACC 1");
  if (e.stopul == 1 && e.stochMan == 1 && miscFile(3).empty())
    refuse("STOCH_MAN", {"PULSES AT MANOEUVRES ARE ASKED FOR, BUT MISCFIL NAMES NO MANOEUVRE FILE",
                         "(COLUMN 3 OF ITS FIRST FILE, EXTENSION MISCFIL_EXT_COL_3)"},
           "ALLOWED: ", "0, OR A FILE IN MISCFIL WITH MISCFIL_EXT_COL_3 SET");
  // A drag scale estimated for a drag that is not computed: its partials vanish and
  // the printed scale means nothing.  (With NGR_ACC 1 the drag model stands in for
  // missing accelerometer data.)
  if (e.estDrag == 1 && f.ngrAcc == 0 && f.airdrag != 1)
    refuse("ESTDRAG", {"THE AIR-DRAG SCALE IS ESTIMATED, BUT AIR DRAG IS SWITCHED OFF (AIRDRAG " +
                           std::to_string(f.airdrag) + ")"},
           "ALLOWED: ", "0, OR AIRDRAG 1");
  // Options the fit of navigation satellites does not read are named: SATNUM selects
  // one satellite (its first value) or every one (-99), and their observations are
  // not screened.
  if (o.ephorb == 2 && f.sattyp != 2) {
    std::vector<std::string> v, set;
    int irc = 0;
    if (KEYEXI("SATNUM")) READKEYS("SATNUM", v, irc);
    for (const std::string& x : v)
      if (x.find_first_not_of(' ') != std::string::npos) set.push_back(trimRight(x));
    if (set.size() > 1)
      warn({"SATNUM HOLDS " + std::to_string(set.size()) + " VALUES: ONLY THE FIRST (" + set.front() +
                ") IS READ AND FITTED;",
            "SATNUM -99 FITS EVERY SATELLITE OF THE FILES"});
    if (firstKeyValue("SCREEN_OBS") == "1")
      warn({"SCREEN_OBS 1 IGNORED: THE POSITIONS OF NAVIGATION SATELLITES (SATTYP GPS/GLONASS) ARE NOT",
            "SCREENED; EVERY POSITION OF THE FILES IS FITTED"});
  }
  // The orbit files are written from a low satellite's positions only; in another
  // mode the switches are not read, and the user is told so.
  if (!(o.ephorb == 2 && f.sattyp == 2)) {
    std::vector<std::string> set;
    for (const OrbitFileSwitch& s : orbitFileSwitches()) {
      const std::string v = firstKeyValue(s.keyword);
      if (!v.empty() && v != "0") set.push_back(s.keyword);
    }
    if (!set.empty()) {
      std::string list;
      for (const std::string& k : set) list += (list.empty() ? "" : ", ") + k;
      warn({list + " IGNORED:",
            "THE STANDARD ORBIT, EPHFILE AND TABOUT ARE WRITTEN ONLY FROM THE POSITIONS OF A",
            "LOW SATELLITE (EPHORB ORBIT_DET(PSEUDO_OBS), SATTYP LEO); NO ORBIT FILE IS WRITTEN"});
    }
    return;
  }
  // An orbit file asked for needs a name: without one the run would fit the orbit
  // (and, for the standard orbit, align its arcs to the standard grid) and end
  // without the file.
  for (const OrbitFileSwitch& s : orbitFileSwitches()) {
    if (o.*s.on != 1) continue;
    const std::string file = orbitFileOfSwitch(s.keyword);
    demandKeywords({file});
    std::string name;
    int irc = 1;
    GTFLNA(0, file, name, irc);
    if (irc == 0 && name.find_first_not_of(' ') != std::string::npos) continue;
    refuse(s.keyword, {std::string(s.what) + " IS ASKED FOR, BUT KEYWORD " + file + " NAMES NO FILE"}, "ALLOWED: ",
           "0, OR A FILE NAME FOR KEYWORD " + file);
  }
}
}  // namespace tl
