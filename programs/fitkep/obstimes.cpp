#include "obstimes.h"

#include <algorithm>
#include <cmath>

#include "calfields.h"
#include "files.h"
#include "fitkepio.h"
#include "fmt.h"
#include "pole.h"
#include "textutil.h"
#include "unitnr.h"
#include "units.h"
#include "where.h"

namespace tl {

namespace {
// TT - TAI and TAI - GPS time, seconds.
constexpr double kTtMinusTai = 32.184, kTaiMinusGps = 19.0;
// UT1-UTC is kept within this many seconds by the leap seconds.
constexpr double kUt1UtcBound = 0.9;
// The observatory's speed in the Earth's rotation at the equator: metres per second of UT1.
constexpr double kRotationMetres = 465.1;
constexpr double kAuMetres = 149597870700.0;
constexpr double kArcsec = 206264.80624709636;
// Observations of one station this close in time (days) give its observed motion: far
// enough apart that the observations' noise (some 0.3") is small against the angle, near
// enough that the motion is the one at the epoch.
constexpr double kMotionMin = 0.002, kMotionMax = 0.5;

// The date of MJD as YYYY-MM-DD.
std::string dateText(double mjd) {
  int y = 0, m = 0;
  double d = 0;
  MJDDAT(std::floor(mjd), y, m, d);
  return fmt::write("(I4.4,'-',I2.2,'-',I2.2)", {y, m, static_cast<int>(d)});
}

// The first day (MJD, 0h UTC) after the epoch T on which a leap second can have taken
// effect: the first day of the next month (a leap second is the last second of a UTC
// month; since 1972 only June and December were used).
double firstLeapAfter(double t) {
  int y = 0, m = 0;
  double d = 0;
  MJDDAT(t, y, m, d);
  return m == 12 ? DATMJD(y + 1, 1, 1.0) : DATMJD(y, m + 1, 1.0);
}

// The angle (arcseconds) between the unit vectors A and B.
double angleBetween(const std::array<double, 3>& a, const std::array<double, 3>& b) {
  const double d = std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                             (a[2] - b[2]) * (a[2] - b[2]));
  return 2.0 * std::asin(std::min(1.0, d / 2.0)) * kArcsec;
}

// The observed motion (arcseconds per second) of observation I: the angle to the
// observation of its station nearest in time among those kMotionMin to kMotionMax days
// away, over the time between them; -1 without one.
double observedMotion(const FitkepObservations& OBS, int i) {
  double best = -1.0, rate = -1.0;
  for (int j = 0; j < OBS.NOBS; ++j) {
    const double dt = std::fabs(OBS.T[j] - OBS.T[i]);
    if (j == i || OBS.STACOD[j] != OBS.STACOD[i] || dt < kMotionMin || dt > kMotionMax) continue;
    if (best < 0.0 || dt < best) best = dt, rate = angleBetween(OBS.EOBS[i], OBS.EOBS[j]) / (dt * 86400.0);
  }
  return rate;
}

// The observations of kinds KINDS, as the warnings and refusals name them: their count,
// epochs (UTC, MJD) and numbers, and the largest change of their computed directions.
struct TimeScaleGroup {
  int count = 0, estimated = 0, first = 0, last = 0;
  double from = 0, to = 0, largest = 0;
};
TimeScaleGroup group(const FitkepObservations& OBS, std::initializer_list<int> kinds, bool usedOnly = false) {
  TimeScaleGroup g;
  for (int i = 0; i < OBS.NOBS; ++i) {
    if (std::find(kinds.begin(), kinds.end(), OBS.TSCALE[i]) == kinds.end()) continue;
    if (usedOnly && (OBS.MARK[i] != ' ' || !(OBS.TMOVE[i] > FITKEP_TIMESCALE_TOLERANCE))) continue;
    if (g.count++ == 0) g.first = i + 1, g.from = g.to = OBS.T[i];
    g.last = i + 1;
    g.from = std::min(g.from, OBS.T[i]);
    g.to = std::max(g.to, OBS.T[i]);
    if (OBS.TMOVE[i] >= 0.0) ++g.estimated, g.largest = std::max(g.largest, OBS.TMOVE[i]);
  }
  return g;
}

// "OBSERVATIONS a TO b" (or "n OF THE OBSERVATIONS a TO b" when others lie between).
std::string numbersText(const TimeScaleGroup& g) {
  const std::string range = g.first == g.last ? "OBSERVATION " + std::to_string(g.first)
                                              : "OBSERVATIONS " + std::to_string(g.first) + " TO " +
                                                    std::to_string(g.last);
  return g.count == g.last - g.first + 1 ? range : std::to_string(g.count) + " OF THE " + range;
}

// A change of a direction in arcseconds as written: three decimals.
std::string arcsecText(double v) {
  std::string t = fmt::write("(F12.3)", {v});
  LFTADJ(t);
  return trimRight(t) + "\"";
}

// The lines of one group's warning that say what a second off would change (CAUSE and
// CAUSE2 the first two, that say why).
std::vector<std::string> effectLines(const TimeScaleGroup& g, const std::string& cause, const std::string& cause2) {
  std::vector<std::string> l = {cause, cause2 + " MOVE THEIR COMPUTED DIRECTIONS BY UP TO " + arcsecText(g.largest),
                                "(THEIR OBSERVED MOTION OVER THAT TIME)"};
  if (g.estimated < g.count)
    l.push_back(std::to_string(g.count - g.estimated) +
                " WITHOUT ANOTHER OBSERVATION FROM THEIR STATION 3 MINUTES TO HALF A DAY AWAY: NOT ESTIMATED");
  l.push_back("AN IMPROVEMENT REFUSES THOSE AMONG ITS OBSERVATIONS THAT WOULD MOVE BY MORE THAN " +
              arcsecText(FITKEP_TIMESCALE_TOLERANCE));
  return l;
}

// The epochs (MJD, TT) and dates of a group, and its numbers.
std::string spanText(const TimeScaleGroup& g) {
  return "MJD" + fmt::write("(F11.4,' TO',F11.4)", {g.from, g.to}) + " TT (" + dateText(g.from) + " TO " +
         dateText(g.to) + "), " + numbersText(g);
}

// The warning LINES (the headline first) on LUERR, the program output and the console.
void warn(const std::string& headline, const std::vector<std::string>& lines) {
  FilePlace p;
  p.keyword = "POLE";
  p.file = bngobsState().poleName;
  for (int u : fitkepMessageUnits())
    for (const std::string& l : faultLines(headline, p, {}, lines)) writeLine(u, l);
}

// The UT1 lines: what an error of UT1-UTC does to an observatory.
std::string rotationLine() {
  return "AN ERROR OF 1 S IN UT1-UTC MOVES AN OBSERVATORY BY UP TO " +
         std::to_string(static_cast<int>(std::lround(kRotationMetres))) + " M: " +
         arcsecText(kRotationMetres / kAuMetres * kArcsec) + " AT 1 AU, " +
         arcsecText(kRotationMetres / (0.01 * kAuMetres) * kArcsec) + " AT 0.01 AU";
}

// The warning of the observations after the pole file's last record.
void reportAfter(const FitkepObservations& OBS) {
  const TimeScaleGroup g = group(OBS, {TSCALE_AFTER, TSCALE_AFTER_LEAP});
  if (g.count == 0) return;
  const BngobsState& st = bngobsState();
  const TimeScaleGroup leap = group(OBS, {TSCALE_AFTER_LEAP});
  std::vector<std::string> lines = {
      "LAST EPOCH: MJD" + fmt::write("(F10.3)", {st.poleLast}) + " (" + dateText(st.poleLast) + ")",
      "OBSERVED  : " + spanText(g), "TAKEN WITH: THE LAST RECORD'S GPS-UTC " +
          std::to_string(static_cast<int>(st.poleLastGps)) + " S (TT = UTC +" +
          fmt::write("(F7.3)", {kTtMinusTai + kTaiMinusGps + st.poleLastGps}) + " S) AND UT1-UTC" +
          fmt::write("(F10.6)", {st.poleLastUt1}) + " S, HELD"};
  if (leap.count < g.count)
    lines.push_back("NO LEAP SECOND CAN LIE BETWEEN THE LAST RECORD AND THE " + std::to_string(g.count - leap.count) +
                    " OBSERVED BEFORE " + dateText(st.poleFirstLeap));
  if (leap.count > 0) {
    for (const std::string& l :
         effectLines(leap, "EACH LEAP SECOND FROM " + dateText(st.poleFirstLeap) + " ON, NOT IN THE POLE FILE, WOULD MAKE",
                     "THE EPOCHS OF " + std::to_string(leap.count) + " OF THEM 1 S EARLY IN TT AND UT1 AND"))
      lines.push_back(l);
  }
  lines.push_back(rotationLine());
  lines.push_back("EXTEND THE POLE FILE (tools/make_pole.py WITH THE IERS FINALS SERIES) FOR THEIR EXACT TIME SCALE");
  warn(" ### SR BNGOBS: " + std::to_string(g.count) +
           " OBSERVATIONS AFTER THE LAST RECORD OF THE POLE FILE (KEYWORD POLE)",
       lines);
}

// The warning of the observations from 1972 before the pole file's first record.
void reportBefore(const FitkepObservations& OBS) {
  const TimeScaleGroup g = group(OBS, {TSCALE_BEFORE});
  if (g.count == 0) return;
  const BngobsState& st = bngobsState();
  std::vector<std::string> lines = {
      "FIRST EPOCH: MJD" + fmt::write("(F10.3)", {st.poleFirst}) + " (" + dateText(st.poleFirst) + ")",
      "OBSERVED  : " + spanText(g),
      "TAKEN WITH: ET-UT OF THE ET-UT TABLE (KEYWORD ET-UT) AS TT-UTC AND UT1 = UTC, AS BEFORE 1972"};
  for (const std::string& l : effectLines(g, "UT1-UTC, UP TO 0.9 S, NOT IN THE POLE FILE, MAY MAKE THEIR EPOCHS",
                                          "AS FAR OFF IN TT AND UT1 AND"))
    lines.push_back(l);
  lines.push_back("EXTEND THE POLE FILE (tools/make_pole.py, FROM 1972) FOR THEIR EXACT TIME SCALE");
  warn(" ### SR BNGOBS: " + std::to_string(g.count) +
           " OBSERVATIONS FROM 1972 BEFORE THE FIRST RECORD OF THE POLE FILE (KEYWORD POLE)",
       lines);
}
}  // namespace

double fitkepTimeScaleError(int kind) {
  if (kind == TSCALE_AFTER_LEAP) return 1.0;
  if (kind == TSCALE_BEFORE) return kUt1UtcBound;
  return 0.0;
}

bool fitkepPoleSpan() {
  BngobsState& st = bngobsState();
  if (!st.poleSpanRead) {
    st.poleSpanRead = true;
    int irc = 0, cpo = 1;
    GTFLNA(1, "POLE", st.poleName, irc);
    st.poleSpan = POLSPN(st.poleName, st.poleFirst, st.poleLast, cpo);
  }
  return st.poleSpan;
}

void minorPlanetTimes(double UT, double& TT, double& UT1, int& KIND) {
  KIND = TSCALE_EXACT;
  BngobsState& st = bngobsState();
  if (UT < FITKEP_FIRST_LEAP_MJD || (fitkepPoleSpan() && UT < st.poleFirst)) {
    if (UT >= FITKEP_FIRST_LEAP_MJD) KIND = TSCALE_BEFORE;
    TT = UT + ETUTF(UT);
    UT1 = UT;
    return;
  }
  double xp = 0, yp = 0, ut1utc = 0, gpsutc = 0;
  // POLVAL serves the last record's values to one minute after it; later epochs take
  // them as they stand there.
  const double minute = 1.0 / 1440.0;
  if (UT > st.poleLast + minute) {
    if (st.poleFirstLeap == 0.0) {
      POLVAL(st.poleLast, 0, xp, yp, ut1utc, gpsutc);
      st.poleLastGps = std::round(gpsutc * 86400.0);
      st.poleLastUt1 = ut1utc * 86400.0;
      st.poleFirstLeap = firstLeapAfter(st.poleLast);
    }
    KIND = UT < st.poleFirstLeap ? TSCALE_AFTER : TSCALE_AFTER_LEAP;
    TT = UT + (kTtMinusTai + kTaiMinusGps + st.poleLastGps) / 86400.0;
    UT1 = UT + st.poleLastUt1 / 86400.0;
    return;
  }
  POLVAL(UT, 0, xp, yp, ut1utc, gpsutc);
  // GPS-UTC is a whole number of seconds; the rounding keeps the interpolation's
  // rounding out of the time scale.
  const double taiutc = std::round(gpsutc * 86400.0) + kTaiMinusGps;
  TT = UT + (kTtMinusTai + taiutc) / 86400.0;
  UT1 = UT + ut1utc;
}

void reportTimeScales(FitkepObservations& OBS) {
  for (int i = 0; i < OBS.NOBS; ++i) {
    const double err = fitkepTimeScaleError(OBS.TSCALE[i]);
    if (err == 0.0) continue;
    const double rate = observedMotion(OBS, i);
    OBS.TMOVE[i] = rate < 0.0 ? -1.0 : rate * err;
  }
  reportAfter(OBS);
  reportBefore(OBS);
}

bool fitkepEpochsUsable(const std::string& routine, const FitkepObservations& OBS, bool REPORT, int AUTO) {
  const TimeScaleGroup g = group(OBS, {TSCALE_AFTER_LEAP, TSCALE_BEFORE}, true);
  if (g.count == 0) return true;
  if (!REPORT) return false;
  const std::vector<std::string> lines = {
      "",
      std::string(" ") + (AUTO == 1 ? "***" : "###") + " SR " + routine + ": ORBIT IMPROVEMENT REFUSED: " +
          std::to_string(g.count) + " OBSERVATIONS USED WHOSE EPOCHS THE POLE FILE DOES NOT GIVE",
      std::string(16, ' ') + "WOULD MOVE BY MORE THAN " + arcsecText(FITKEP_TIMESCALE_TOLERANCE) + " (UP TO " +
          arcsecText(g.largest) + ") IN THE SECOND THEIR TIME SCALE MAY BE OFF: " + numbersText(g),
      std::string(16, ' ') + "EXTEND THE POLE FILE (KEYWORD POLE) OR MARK THEM; NO RESULT FILE WRITTEN",
      ""};
  for (int u : fitkepMessageUnits())
    for (const std::string& l : lines) writeLine(u, l);
  return false;
}

}  // namespace tl
