// GETOBS and SETXYZ: position pseudo-observations.
#include "getobs.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numeric>
#include <string>
#include <vector>

#include "calendar.h"
#include "datetext.h"
#include "dimtst.h"
#include "exitrc.h"
#include "files.h"
#include "fmt.h"
#include "freefmt.h"
#include "gtfile.h"
#include "keys.h"
#include "lowdyn.h"
#include "numutil.h"
#include "pole.h"
#include "precnut.h"
#include "rdpre.h"
#include "refsys.h"
#include "taborbit.h"
#include "textutil.h"
#include "unitnr.h"
#include "units.h"
#include "vecmat.h"
#include "where.h"

namespace tl {

double precEpochToGps(double epoch, const std::string& timeSystem, double gpsutc, bool& known) {
  const std::string ts = trimRight(timeSystem);
  known = true;
  // Through the epoch's whole microsecond (MJDSEC): a subtraction of MJDs alone would
  // add its rounding to the label's.  GPS, Galileo, QZSS and IRNSS system times share
  // GPS time's origin and have no leap seconds; BeiDou time began 14 s later
  // (BDT = GPS - 14 s); TAI = GPS + 19 s; GLONASS time is UTC(SU) + 3 h.  "ccc" is
  // the format's unfilled field, which the older versions define as GPS time.
  if (ts.empty() || ts == "GPS" || ts == "GAL" || ts == "QZS" || ts == "IRN" || ts == "ccc") return epoch;
  if (ts == "TAI") return MJDSEC(epoch, -19.0);
  if (ts == "BDT") return MJDSEC(epoch, 14.0);
  if (ts == "UTC") return MJDSEC(epoch, gpsutc * 86400.0);
  if (ts == "GLO") return MJDSEC(epoch, gpsutc * 86400.0 - 10800.0);
  known = false;
  return epoch;
}

// True for the time systems whose epochs follow UTC's leap seconds ("UTC", "GLO").
static bool precTimeSystemOnUtc(const std::string& timeSystem) {
  const std::string ts = trimRight(timeSystem);
  return ts == "UTC" || ts == "GLO";
}

void earthFixedToInertial(double t, double xp, double yp, double ut1utc, double gpsutc, double m[3][3]) {
  const double w[3][3] = {{1.0, 0.0, -xp}, {0.0, 1.0, yp}, {xp, -yp, 1.0}};
  const double tt = t + 0.0005924074074074074;
  double p[3][3], n[3][3], r[3][3], a[3][3], b[3][3];
  PRECMT(2, 5.0, tt, p);
  NUTAMT(2, 2.0, tt, n);
  const double theta = GMSTRA(t - gpsutc + ut1utc) + n[1][0];
  ROTAXS(3, theta, r);
  // m = P^T N^T R^T W = (R N P)^T W
  MATM3(n, p, a);
  MATM3(r, a, b);
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) m[i][k] = b[0][i] * w[0][k] + b[1][i] * w[1][k] + b[2][i] * w[2][k];
}

namespace {

// The indent of the lines of a message below its headline (whereLines).
const std::string B16(16, ' ');

// An epoch (MJD) as its date, time and MJD for messages.
std::string epochText(double t) {
  const double e[1] = {t};
  return WINTXT(1, 1, e) + "  (MJD " + fmt::write("(F15.8)", {t}) + ")";
}

// Two epochs of a file closer than this are one epoch (days; 1 microsecond, below the
// last digit of the seconds of any orbit file).
constexpr double kSameEpoch = 1.0e-6 / 86400.0;

// Smallest geocentric distance a position of an orbit file may have: 6000 km, some
// 357 km below the Earth's polar radius (6357 km), so that no orbit is refused for
// the flattening, rounding or a low perigee, while a position inside the Earth (a
// wrong unit, a coordinate dropped) is named where it is read instead of
// spoiling the collocation of its arc far from its cause.
constexpr double kMinOrbitRadius = 6.0e6;  // m

// Ends the run when the position R (m, of the file's frame) of satellite SVN at EPOCH
// (MJD) lies within kMinOrbitRadius of the geocentre, naming the keyword, the file,
// the epoch, the satellite and the distance.
void checkAboveEarth(const char* keyword, const std::string& file, double epoch, int svn, const double* r) {
  const double d = norm(r);
  if (d >= kMinOrbitRadius) return;
  FilePlace p;
  p.keyword = keyword;
  p.file = file;
  fileFault(" *** SR GETOBS: POSITION INSIDE THE EARTH IN AN ORBIT FILE (KEYWORD " + std::string(keyword) + ")", p,
            {}, {"DISTANCE FROM THE GEOCENTRE: " + fmt::write("(F12.3)", {d / 1000.0}) + " KM, BELOW " +
                     fmt::write("(F7.1)", {kMinOrbitRadius / 1000.0}) + " KM",
                 "SATELLITE : " + formatI(svn, 4), "EPOCH     : " + fmt::write("(F15.6)", {epoch})});
  EXITRC(2);
}

// Index of SVN in the output list, appended when APPEND (dimension MAXSAT checked).
int satelliteIndex(PseudoObservations& obs, int svn, bool append) {
  for (int k = 0; k < obs.nsat(); ++k)
    if (obs.sats[static_cast<std::size_t>(k)].svn == svn) return k;
  if (!append) return -1;
  int st = 0;
  DIMTST(1, 1, 2, "GETOBS", "MAXSAT", "SATELLITES", "", obs.nsat() + 1LL, GETOBS_MAXSAT, st);
  obs.sats.emplace_back();
  obs.sats.back().svn = svn;
  return obs.nsat() - 1;
}

// The observation R of satellite K (index) at the epoch T (MJD, GPS time) from the file
// SRC: its sigma, length (s) and type, its epoch as the file gives it (FILEEPOCH; T
// when not a number) and its LINE in the file (0: not kept).
void addObservation(PseudoObservations& obs, int k, int src, double t, const double r[3], double sigma = 1.0,
                    double length = 0.0, int type = 1, double fileEpoch = std::nan(""), long line = 0) {
  SatObservations& so = obs.sats[static_cast<std::size_t>(k)];
  int st = 0;
  DIMTST(1, 1, 2, "GETOBS", "MAXEPO", "OBSERVATIONS", "", static_cast<long long>(so.obs.size()) + 1, GETOBS_MAXEPO,
         st);
  Observation ob;
  ob.epoch = t;
  ob.value = {r[0], r[1], r[2]};
  ob.sigma = sigma;
  ob.length = length;
  ob.type = type;
  ob.source = src;
  ob.fileEpoch = std::isnan(fileEpoch) ? t : fileEpoch;
  ob.line = line;
  ob.satellite = so.svn;
  so.obs.push_back(ob);
}

// A record of an orbit file that cannot be what it claims: the keyword, the file, the
// line, the field and what it must be (AFTER), the line's text.  The run ends.
[[noreturn]] void refuseRecord(const std::string& what, const std::string& keyword, const std::string& file,
                               long line, const std::string& field, const std::vector<std::string>& after = {},
                               const std::string& text = {}) {
  FilePlace p;
  p.keyword = keyword;
  p.file = file;
  p.line = line;
  p.field = field;
  p.text = text;
  fileFault(" *** SR GETOBS: " + what, p, {}, after);
  EXITRC(2);
}

// A record that repeats an earlier one of its epoch: skipped, with a warning.  DIFF
// (m) the largest difference of its positions from those of the first record of the
// epoch, of satellite SVN; a difference above the last digit of the file, RESOLUTION
// (m), is named as such: the first record is the one used.
void repeatedEpoch(const std::string& keyword, const std::string& file, long line, double epoch, double diff = 0.0,
                   int svn = 0, double resolution = 0.0) {
  const bool differs = diff > resolution;
  FilePlace p;
  p.keyword = keyword;
  p.file = file;
  p.line = line;
  p.field = "EPOCH " + epochText(epoch);
  std::vector<std::string> after;
  if (differs) {
    after.push_back("SATELLITE : " + precSatelliteText(svn) + "  POSITION DIFFERS BY" +
                    fmt::write("(F16.3)", {diff}) + " M FROM THE EPOCH'S FIRST RECORD");
    after.push_back("THE FIRST RECORD OF THE EPOCH IS USED; CORRECT OR REMOVE THE OTHER");
  }
  fileFault(differs ? " ### SR GETOBS: REPEATED EPOCH WITH A DIFFERENT POSITION SKIPPED"
                    : " ### SR GETOBS: REPEATED EPOCH SKIPPED",
            p, {}, after);
}

// File list of KEYWORD with COLUMNS columns; more than MAXFIL files end the run
// with the dimension message before the list is built.
int fileList(const std::string& keyword, int columns, std::vector<std::string>& names) {
  std::vector<std::string> v;
  int irc = 0, st = 0;
  READKEYS(keyword, v, irc);
  DIMTST(1, 1, 2, "GETOBS", "MAXFIL", "FILES", "", static_cast<long long>(v.size()), GETOBS_MAXFIL, st);
  int nfil = 0;
  gtfile(keyword, columns, GETOBS_MAXFIL, nfil, names);
  return nfil;
}

// How a precise orbit file ended, after its data were read to their end: the number
// of distinct epochs READ (and the repeats skipped, REPEATS) against the count of the
// header H (either count may be the file's: a header that counts its repeated blocks
// too agrees), an epoch cut off inside its records (CUT, its epoch line CUTLINE: not
// used), and, for SP3 files whose data are complete, an "EOF" line that does not
// follow them (EOFLINE false).  One warning naming the file and the counts.
// FIRST and LAST: the first and last epoch read (MJD as the file gives them), which
// tell where epochs the header counts are missing: at the start (the first epoch read
// is later than the header's), at the end (the last one earlier than the header's
// first epoch plus its count of intervals) or in between.
void endOfFileWarning(const std::string& name, const PreciseOrbitHeader& h, int read, int repeats, bool cut,
                      long cutLine, bool eofLine, double first, double last) {
  const bool countDiffers = h.nepo != read && h.nepo != read + repeats;
  std::string what;
  std::vector<std::string> span;
  if (countDiffers && read < h.nepo) {
    // Half an interval (at least a millisecond) tells epochs apart.
    const double tol = std::max(h.interval * 0.5, 1.0e-3) / 86400.0;
    const double lastOfHeader = h.tfirst + (h.nepo - 1) * h.interval / 86400.0;
    const bool lateStart = read > 0 && first > h.tfirst + tol;
    const bool earlyEnd = read == 0 || (h.interval > 0.0 && last < lastOfHeader - tol);
    if (lateStart && earlyEnd)
      what = "PRECISE ORBIT FILE STARTS AFTER AND ENDS BEFORE THE EPOCHS OF ITS HEADER";
    else if (lateStart)
      what = "PRECISE ORBIT FILE STARTS AFTER THE FIRST EPOCH OF ITS HEADER";
    else if (earlyEnd)
      what = "PRECISE ORBIT FILE ENDS BEFORE THE EPOCHS OF ITS HEADER";
    else
      what = "PRECISE ORBIT FILE HOLDS FEWER EPOCHS THAN ITS HEADER COUNTS (GAPS BETWEEN ITS EPOCHS)";
    span.push_back("FIRST EPOCH OF THE HEADER: " + epochText(h.tfirst));
    if (read > 0) {
      span.push_back("FIRST EPOCH READ:          " + epochText(first));
      span.push_back("LAST EPOCH READ:           " + epochText(last));
    }
  } else if (countDiffers)
    what = "PRECISE ORBIT FILE HOLDS MORE EPOCHS THAN ITS HEADER COUNTS (ALL ARE USED)";
  else if (cut)
    what = "PRECISE ORBIT FILE ENDS INSIDE THE RECORDS OF AN EPOCH";
  else if (h.ifrmat >= 2 && !eofLine)  // the system's older layouts have no EOF line
    what = "NO EOF LINE AFTER THE EPOCHS OF A PRECISE ORBIT FILE";
  else
    return;
  FilePlace p;
  p.keyword = "PREFIL";
  p.file = name;
  std::vector<std::string> after = {
      "EPOCHS IN THE HEADER: " + std::to_string(h.nepo),
      "EPOCHS READ:          " + std::to_string(read) +
          (repeats > 0 ? "  (AND " + std::to_string(repeats) + " REPEATED, SKIPPED)" : std::string())};
  after.insert(after.end(), span.begin(), span.end());
  if (cut)
    after.push_back("THE EPOCH OF LINE " + std::to_string(cutLine) +
                    " IS CUT OFF INSIDE ITS RECORDS BY THE FILE'S END AND NOT USED");
  fileFault(" ### SR GETOBS: " + what, p, {}, after);
}

// All satellites of the precise files FILES (SATNUM -99 takes every one with a
// satellite number): more than MAXSAT end the run before any epoch is read, with
// their count and names and the option that selects one.
void tooManySatellites(const std::vector<std::string>& files) {
  std::vector<int> all;
  for (const std::string& name : files) {
    PreciseOrbitHeader h;
    RDPREH(name, -1, h);
    for (int s : h.satnum)
      if (s >= 0 && std::find(all.begin(), all.end(), s) == all.end()) all.push_back(s);
  }
  if (static_cast<int>(all.size()) <= GETOBS_MAXSAT) return;
  std::vector<std::string> lines = {"SATELLITES OF THE FILES (SATNUM -99): " + std::to_string(all.size()),
                                    "MAXIMUM OF A RUN (MAXSAT):           " + std::to_string(GETOBS_MAXSAT)};
  std::string line;
  for (std::size_t k = 0; k < all.size(); ++k) {
    line += " " + precSatelliteText(all[k]);
    if (k % 16 == 15 || k + 1 == all.size()) {
      lines.push_back((k < 16 ? "SATELLITES:" : "           ") + line);
      line.clear();
    }
  }
  lines.push_back("SATNUM SELECTS ONE OF THEM (ITS NUMBER, E.G. " + std::to_string(all.front()) + " FOR " +
                  precSatelliteText(all.front()) + ", SATTYP GPS/GLONASS); OR SPLIT THE FILES");
  FilePlace p;
  p.keyword = "PREFIL";
  fileFault(" *** SR GETOBS: MORE SATELLITES IN THE PRECISE ORBIT FILES THAN ONE RUN HOLDS (KEYWORD PREFIL)", p, lines);
  EXITRC(2);
}

// SATNUM below 1 and not -99 with precise files: the run ends.
[[noreturn]] void illegalSatellite(int satnum) {
  const int lu = UNITNR.LUERR;
  writeLine(lu, "");
  writeLine(lu, "");
  writeLine(lu, " *** SR GETOBS: ILLEGAL SVN:" + formatI(satnum, 6));
  writeLine(lu, "");
  writeLine(lu, "");
  EXITRC(2);
}

// The satellites of the precise file NAME (header H) that join the output list OBS:
// with SATNUM -99 every satellite with a satellite number (those of systems without
// one are named in a warning), else SATNUM alone.  Returned: false when the file
// does not hold the selected satellite (the file is then skipped).
bool selectSatellites(const GetobsOptions& o, const PreciseOrbitHeader& h, const std::string& name,
                      PseudoObservations& obs) {
  if (o.satnum != -99) {
    if (std::find(h.satnum.begin(), h.satnum.end(), o.satnum) == h.satnum.end()) return false;
    satelliteIndex(obs, o.satnum, true);
    return true;
  }
  int foreign = 0;
  std::vector<std::string> lines = {"", "SATELLITES:         "};
  for (int s : h.satnum) {
    if (s < 0) {
      // Named 16 to a line.
      if (foreign > 0 && foreign % 16 == 0) lines.emplace_back(20, ' ');
      lines.back() += " " + precSatelliteText(s);
      ++foreign;
      continue;
    }
    satelliteIndex(obs, s, true);
  }
  if (foreign > 0) {
    lines.front() = "SATELLITES LEFT OUT: " + std::to_string(foreign);
    FilePlace p;
    p.keyword = "PREFIL";
    p.file = name;
    fileFault(" ### SR GETOBS: SATELLITES OF SYSTEMS WITHOUT A SATELLITE NUMBER LEFT OUT", p, lines);
  }
  return true;
}

// Position in the header H of every satellite of the output list OBS (-1: not in
// the file).
std::vector<int> headerSlots(const PseudoObservations& obs, const PreciseOrbitHeader& h) {
  std::vector<int> slot(obs.sats.size(), -1);
  for (std::size_t k = 0; k < obs.sats.size(); ++k) {
    const auto it = std::find(h.satnum.begin(), h.satnum.end(), obs.sats[k].svn);
    if (it != h.satnum.end()) slot[k] = static_cast<int>(it - h.satnum.begin());
  }
  return slot;
}

// What the pole routine names when the pole file does not reach the epoch EP of
// the file NAME (time system TS): the epoch as the file gives it, the keyword, the
// file and the line.
void notePoleRequest(const std::string& name, const PreciseOrbitEpoch& ep, const std::string& ts) {
  FilePlace p;
  p.keyword = "PREFIL";
  p.file = name;
  p.line = ep.line;
  std::vector<std::string>& note = poleRequestNote();
  note = {"EPOCH: " + epochText(ep.epoch) + (ts.empty() ? "" : "  " + ts) + "  (AS THE FILE GIVES IT)"};
  // The pole routine indents the note's lines itself.
  for (const std::string& w : whereLines(p)) note.push_back(w.substr(B16.size()));
}

// The epoch EP of the precise file NAME (header H) in GPS time (MJD), the run's time
// scale; a file on UTC (UTC, or GLONASS time = UTC + 3 h) takes GPS-UTC from the pole
// file POLE at its UTC epoch.  The time system is known (readPreciseFile refuses any
// other).  Second 60 passes only at a leap second of a file on UTC (23:59:60 UTC,
// 02:59:60 GLONASS time); elsewhere it ends the run.
double gpsEpoch(const std::string& pole, const PreciseOrbitHeader& h, const PreciseOrbitEpoch& ep,
                const std::string& name) {
  const std::string ts = trimRight(h.timeSystem);
  double xp = 0, yp = 0, ut1utc = 0, gpsutc = 0;
  bool known = true;
  double t = ep.epoch;
  // 23:59:60 exists only in UTC, at a leap second: the pole file's GPS-UTC grows by
  // one second at the next midnight.  The label's MJD is that midnight; the second
  // takes the GPS-UTC of the second before it, so that GPS time runs on.
  bool leap = false;
  const bool onUtc = precTimeSystemOnUtc(ts);
  if (onUtc) {
    const double utc = ts == "GLO" ? MJDSEC(t, -10800.0) : t;
    POLVL1(pole, ep.secondSixty ? utc - 2.0 / 86400.0 : utc, 0, xp, yp, ut1utc, gpsutc);
    if (ep.secondSixty) {
      double after = 0;
      POLVL1(pole, utc, 0, xp, yp, ut1utc, after);
      leap = std::llround((after - gpsutc) * 86400.0) == 1;
    }
  }
  t = precEpochToGps(t, h.timeSystem, gpsutc, known);
  if (ep.secondSixty && !leap)
    refuseRecord("EPOCH FIELD OUT OF RANGE IN A PRECISE ORBIT FILE", "PREFIL", name, ep.line,
                 "SECOND = 60, RANGE 0 TO BELOW 60",
                 {onUtc ? "THE POLE FILE'S GPS-UTC HAS NO LEAP SECOND AT THE END OF THIS "
                              + std::string(ts == "GLO" ? "UTC DAY (03:00 GLONASS TIME)" : "DAY")
                        : "SECOND 60 EXISTS ONLY IN A FILE LABELLED UTC OR GLO (TIME SYSTEM " +
                              (ts.empty() ? std::string("BLANK") : ts) + "), AT A LEAP SECOND"});
  return t;
}

// The largest distance (m) between the positions of the epoch EP and those of the
// previous record PREVIOUS, over the satellites with a position in both; SVN the
// satellite (header H's number) where it lies, 0 when none.
double largestDifference(const PreciseOrbitEpoch& ep, const std::vector<std::array<double, 3>>& previous,
                         const PreciseOrbitHeader& h, int& svn) {
  double diff = 0.0;
  svn = 0;
  for (std::size_t k = 0; k < ep.pos.size() && k < previous.size(); ++k) {
    const auto& a = ep.pos[k];
    const auto& b = previous[k];
    // All three zero: no position of the satellite in one of the two records.
    if ((a[0] == 0.0 && a[1] == 0.0 && a[2] == 0.0) || (b[0] == 0.0 && b[1] == 0.0 && b[2] == 0.0)) continue;
    const double ab[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
    const double d = norm(ab);
    if (d > diff) {
      diff = d;
      svn = h.satnum[k];
    }
  }
  return diff;
}

// The positions of the epoch EP (file F of the list, NAME), at T (MJD, GPS time),
// turned from the Earth-fixed frame into J2000.0 (with the pole file POLE's values
// when EOP_PA is CORRECT) and added to the satellites of OBS whose header slot SLOT
// holds a position.  A position inside the Earth ends the run.
void addEpochPositions(const GetobsOptions& o, const std::string& pole, int f, const std::string& name, double t,
                       const PreciseOrbitEpoch& ep, const std::vector<int>& slot, PseudoObservations& obs) {
  double xp = 0, yp = 0, ut1utc = 0, gpsutc = 0;
  if (o.eopPa == 1) POLVL1(pole, t, 1, xp, yp, ut1utc, gpsutc);
  poleRequestNote().clear();
  double m[3][3];
  earthFixedToInertial(t, xp, yp, ut1utc, gpsutc, m);
  for (std::size_t k = 0; k < obs.sats.size(); ++k) {
    if (slot[k] < 0) continue;
    const auto& r = ep.pos[static_cast<std::size_t>(slot[k])];
    // All three zero: the satellite has no position at this epoch.
    if (r[0] == 0.0 && r[1] == 0.0 && r[2] == 0.0) continue;
    checkAboveEarth("PREFIL", name, ep.epoch, obs.sats[k].svn, r.data());
    double ri[3];
    MATV3(r.data(), m, ri);
    addObservation(obs, static_cast<int>(k), f, t, ri, 1.0, 0.0, 1, ep.epoch, ep.line);
  }
}

// The precise orbit file NAME declares the time system TS, which the program cannot
// convert to GPS time: named with the systems it can, and the run ends.
[[noreturn]] void unknownTimeSystem(const std::string& name, const std::string& ts) {
  FilePlace p;
  p.keyword = "PREFIL";
  p.file = name;
  fileFault(" *** SR GETOBS: TIME SYSTEM OF A PRECISE ORBIT FILE NOT KNOWN", p,
            {"TIME SYSTEM: " + trimRight(ts) + "  (HEADER LINE 13, COLUMNS 10-12)"},
            {"KNOWN: GPS, GAL, QZS, IRN, BDT, TAI, UTC, GLO"});
  EXITRC(2);
}

// File F of the precise-file list, NAME, read on LUWORK into OBS: its header, the
// satellites it adds, then its epochs up to the end of its data, whatever the header
// counts (a repeated epoch must not take the place of a real one): a repeated epoch
// skipped with a warning, one before the last refused, each in GPS time with its
// positions in J2000.0.  POLE: the pole file.  A warning tells how the file ended.
void readPreciseFile(const GetobsOptions& o, const std::string& pole, int f, const std::string& name,
                     PseudoObservations& obs) {
  const int lfn = UNITNR.LUWORK;
  PreciseOrbitHeader h;
  RDPREH(name, lfn, h);
  if (!selectSatellites(o, h, name, obs)) {
    closeUnit(lfn);
    return;
  }
  // A time system the program cannot convert is refused before any epoch is taken.
  bool known = true;
  precEpochToGps(0.0, h.timeSystem, 0.0, known);
  if (!known) unknownTimeSystem(name, h.timeSystem);
  const std::vector<int> slot = headerSlots(obs, h);
  int nread = 0, nrepeat = 0;
  // Coordinates in km with six decimals (SP3), five in the compact layouts.
  const double resolution = h.ifrmat <= 1 ? 1.0e-2 : 1.0e-3;
  obs.resolution = std::max(obs.resolution, resolution);
  double previous = 0.0, previousLabel = 0.0;  // GPS time, and as the file gives it
  double firstLabel = 0.0;                      // the first epoch read, as the file gives it
  std::vector<std::array<double, 3>> previousPos;
  bool eofLine = false, cut = false;
  long cutLine = 0;
  // Every pass reads a line at least.
  for (long e = 0; e < std::numeric_limits<long>::max(); ++e) {
    PreciseOrbitEpoch ep;
    int eof = 0;
    RDPREI(lfn, h.ifrmat, 0, h.nsat, h.satnum.data(), ep, eof, "PREFIL");
    if (eof) {
      eofLine = ep.eofLine;
      cut = ep.cut;
      cutLine = ep.line;
      break;
    }
    // The epoch in GPS time, the run's time scale.  A pole file that does not reach
    // it is told of it as the file gives it.
    const std::string ts = trimRight(h.timeSystem);
    obs.timeSystems[static_cast<std::size_t>(f)] = ts;
    notePoleRequest(name, ep, ts);
    const double t = gpsEpoch(pole, h, ep, name);
    // Epochs in the order of time (GPS time, which runs on across a leap second of a
    // UTC file): a repeated one is skipped, one before the last refused (the arcs and
    // the start of the orbit rely on the order).
    if (nread > 0 && std::fabs(t - previous) < kSameEpoch) {
      ++nrepeat;
      int svn = 0;
      const double diff = largestDifference(ep, previousPos, h, svn);
      poleRequestNote().clear();
      repeatedEpoch("PREFIL", name, ep.line, ep.epoch, diff, svn, 0.5 * resolution);
      continue;
    }
    ++nread;
    if (nread == 1) firstLabel = ep.epoch;
    if (nread > 1 && t < previous)
      refuseRecord("EPOCH BEFORE THE PREVIOUS EPOCH OF A PRECISE ORBIT FILE", "PREFIL", name, ep.line,
                   "EPOCH " + epochText(ep.epoch), {"PREVIOUS  : EPOCH " + epochText(previousLabel)});
    previous = t;
    previousLabel = ep.epoch;
    previousPos = ep.pos;
    addEpochPositions(o, pole, f, name, t, ep, slot, obs);
  }
  endOfFileWarning(name, h, nread, nrepeat, cut, cutLine, eofLine, firstLabel, previousLabel);
  closeUnit(lfn);
}

// A selected satellite (SATNUM) that none of the precise files NAMES holds, or
// holds only without positions, would leave the run without observations: named,
// with the files read, and the run ends.
[[noreturn]] void satelliteNotFound(int satnum, const std::vector<std::string>& files) {
  FilePlace p;
  p.keyword = "PREFIL";
  if (!files.empty()) p.file = files.front();
  // The other files in the where-block's spelling, below the first.
  std::vector<std::string> others;
  for (std::size_t f = 1; f < files.size(); ++f) {
    FilePlace q;
    q.file = files[f];
    others.push_back(whereLines(q).back().substr(B16.size()));
  }
  fileFault(" *** SR GETOBS: SATELLITE NOT FOUND IN THE PRECISE ORBIT FILES", p,
            {"SATELLITE NUMBER (SATNUM): " + std::to_string(satnum) + "  (" + precSatelliteText(satnum) + ")",
             "FILES READ:                " + std::to_string(files.size())},
            others);
  EXITRC(2);
}

// The precise orbit files of the list PREFIL (and the pole file POLE) into OBS, in
// the list's order.
void preciseFiles(const GetobsOptions& o, PseudoObservations& obs) {
  if (o.satnum != -99 && o.satnum < 1) illegalSatellite(o.satnum);
  std::vector<std::string> names;
  const int nfil = fileList("PREFIL", 2, names);
  std::string pole;
  int poleIrc = 1;
  GTFLNA(1, "POLE", pole, poleIrc);
  obs.keyword = "PREFIL";
  for (int f = 0; f < nfil; ++f) obs.files.push_back(trimRight(names[static_cast<std::size_t>(2 * f)]));
  obs.timeSystems.assign(obs.files.size(), std::string());
  if (o.satnum == -99) tooManySatellites(obs.files);
  obs.resolution = 0.0;
  for (int f = 0; f < nfil; ++f) readPreciseFile(o, pole, f, names[static_cast<std::size_t>(2 * f)], obs);
  if (o.satnum != -99 && (obs.nsat() == 0 || obs.sats[0].obs.empty())) satelliteNotFound(o.satnum, obs.files);
}

void tabularFiles(const GetobsOptions& o, PseudoObservations& obs) {
  // The list of SATTYP: TABFILL for a low satellite, TABFIL for any other.
  const std::string keyword = lowdynObservationKeyword(2, 2, o.sattyp);
  std::vector<std::string> names;
  const int nfil = fileList(keyword, 2, names);
  std::vector<std::string> files;
  for (int f = 0; f < nfil; ++f) files.push_back(names[static_cast<std::size_t>(2 * f)]);
  obs.keyword = keyword;
  for (const std::string& f : files) obs.files.push_back(trimRight(f));
  RdtfilState::instance().keyword = obs.keyword;
  std::vector<int> svns;
  SETXYZ(files, 0.0, 1.0e33, svns);
  obs.resolution = RdtfilState::instance().resolution;
  if (o.satnum == -99) {
    for (int s : svns) satelliteIndex(obs, s, true);
  } else {
    satelliteIndex(obs, o.satnum, true);
  }
  const int lfn = UNITNR.LUWORK;
  FileUnits::instance().rewind(lfn);
  std::vector<char> data;
  int last = 0;
  for (long n = 0; n < 10000000L && FileUnits::instance().readRecord(lfn, data); ++n) {
    TabAuxRecord rec;
    if (!rec.unpack(data)) break;
    int k = -1;
    if (o.satnum == -99) {
      k = satelliteIndex(obs, rec.svn, false);
      if (k < 0) break;
    } else {
      if (rec.svn != o.satnum) continue;
      k = 0;
    }
    if (!std::isfinite(rec.epoch) || !(std::fabs(rec.xyz[0]) <= PREC_MAXCOORD) ||
        !(std::fabs(rec.xyz[1]) <= PREC_MAXCOORD) || !(std::fabs(rec.xyz[2]) <= PREC_MAXCOORD)) {
      // A position that is not a number or lies beyond any Earth orbit: unreadable.
      FilePlace p;
      p.keyword = keyword;
      if (rec.fileIndex >= 1 && rec.fileIndex <= nfil) p.file = files[static_cast<std::size_t>(rec.fileIndex - 1)];
      fileFault(" *** SR GETOBS: POSITION OF A TABULAR ORBIT FILE NOT FINITE OR BEYOND 1.0E9 M", p, {},
                {"SATELLITE : " + formatI(rec.svn, 4),
                 "EPOCH     : " + fmt::write("(F15.6)", {rec.epoch + RdtfilState::instance().refEpoch})});
      EXITRC(2);
    }
    checkAboveEarth(keyword.c_str(), rec.fileIndex >= 1 && rec.fileIndex <= nfil ? files[static_cast<std::size_t>(rec.fileIndex - 1)] : std::string(),
                    rec.epoch + RdtfilState::instance().refEpoch, rec.svn, rec.xyz);
    addObservation(obs, k, rec.fileIndex - 1, rec.epoch + RdtfilState::instance().refEpoch, rec.xyz);
    last = k + 1;
  }
  writeLine(6, " NEPSAT,ISAT= " + std::to_string(obs.nsat() > 0 ? obs.sats[0].size() : 0) + " " +
                   std::to_string(last));
  closeUnit(lfn);
}

void ppdFile(const GetobsOptions& o, PseudoObservations& obs) {
  std::string name;
  int irc = 0;
  GTFLNA(1, "PPDFIL", name, irc);
  const int lfn = UNITNR.LUWORK;
  int iostat = 0;
  OPNFIL(lfn, name, "OLD", "FORMATTED", "READONLY", "", iostat);
  OPNERR(UNITNR.LUERR, lfn, iostat, name, "GETOBS");
  int lineNumber = 0;
  auto bad = [&](const std::string& line) {
    FilePlace p;
    p.keyword = "PPDFIL";
    p.file = name;
    p.line = lineNumber;
    p.text = line;
    p.withText = true;
    fileFault(" *** SR GETOBS: ERROR READING THE PPD FILE", p);
    EXITRC(2);
  };
  int svn = 0;
  double timref = 0.0;
  std::string text;
  {
    std::vector<std::string> header;
    std::string line;
    while (header.size() < 9 && readLine(lfn, line)) header.push_back(line);
    lineNumber = static_cast<int>(header.size());
    if (header.size() < 9 ||
        fmt::readRecords("(////22X,I4,12X,A16/21X,F10.1)", header, {&svn, &text, &timref}) != 0)
      bad(header.empty() ? std::string() : header.back());
  }
  obs.text = text;
  obs.keyword = "PPDFIL";
  obs.files = {trimRight(name)};
  obs.resolution = 1.0e-4;  // F14.4 (m)
  if (!std::isfinite(timref)) bad(fmt::write("(F10.1)", {timref}));
  writeLine(6, " SATNUM,TIMREF= " + std::to_string(svn) + " " + fmt::write("(F10.1)", {timref}));
  const int k = satelliteIndex(obs, svn, true);
  std::string line;
  // The records of the current start time t1 (type, t1, t2, x, y, z) for the repetition test.
  std::vector<std::array<double, 6>> atEpoch;
  for (long n = 0; n < 10000000L && readLine(lfn, line); ++n) {
    ++lineNumber;
    int type = 0;
    double t1 = 0, t2 = 0, r[3] = {0, 0, 0}, s = 0;
    if (fmt::read("(I3,1X,2(F17.12,1X),3(F14.4,1X),F8.4)", line, {&type, &t1, &t2, &r[0], &r[1], &r[2], &s}) != 0)
      bad(line);
    // Values that are not numbers or a position beyond any Earth orbit: unreadable.
    if (!std::isfinite(t1) || !std::isfinite(t2) || !std::isfinite(s) || !(std::fabs(r[0]) <= PREC_MAXCOORD) ||
        !(std::fabs(r[1]) <= PREC_MAXCOORD) || !(std::fabs(r[2]) <= PREC_MAXCOORD))
      bad(line);
    // Start times in the order of time; a difference ends after it starts; a record
    // that repeats one of its start time is skipped.
    if (!atEpoch.empty() && t1 < atEpoch.front()[1] - kSameEpoch)
      refuseRecord("RECORD BEFORE THE PREVIOUS RECORD OF THE PPD FILE", "PPDFIL", name, lineNumber,
                   "START TIME T1 = " + fmt::write("(F17.12)", {t1}) + " DAYS",
                   {"PREVIOUS  : START TIME T1 = " + fmt::write("(F17.12)", {atEpoch.front()[1]}) + " DAYS"}, line);
    if (type == 2 && t2 < t1)
      refuseRecord("POSITION DIFFERENCE ENDING BEFORE ITS START IN THE PPD FILE", "PPDFIL", name, lineNumber,
                   "END TIME T2 = " + fmt::write("(F17.12)", {t2}) + " DAYS, BEFORE T1 = " +
                       fmt::write("(F17.12)", {t1}),
                   {}, line);
    if (!atEpoch.empty() && std::fabs(t1 - atEpoch.front()[1]) >= kSameEpoch) atEpoch.clear();
    // A repeat whose position (or difference) differs from the first record's by more
    // than the file's last digit is named as such.
    const std::array<double, 6>* first = nullptr;
    for (const auto& a : atEpoch)
      if (!first && a[0] == type && std::fabs(a[2] - t2) < kSameEpoch) first = &a;
    if (first) {
      const double d[3] = {r[0] - (*first)[3], r[1] - (*first)[4], r[2] - (*first)[5]};
      repeatedEpoch("PPDFIL", name, lineNumber, t1 + timref, norm(d), svn,
                    0.5 * obs.resolution);
      continue;
    }
    atEpoch.push_back({static_cast<double>(type), t1, t2, r[0], r[1], r[2]});
    double sigma = s;
    const double q1 = o.rmsRatio[0], q2 = o.rmsRatio[1];
    if (q1 != 0.0 || q2 != 0.0) {
      if (type == 1) {
        sigma = q1 == 0.0 ? 0.0 : 1.0;
      } else {
        sigma = q1 == 0.0 ? q2 : q2 / q1;
      }
    } else if (type == 1) {
      if (s < o.rmsMin[0]) sigma = o.rmsMin[0];
    } else if (s < o.rmsMin[1]) {
      sigma = o.rmsMin[1];
    }
    if (s == 0.0) sigma = 0.0;
    if (type == 2 && std::fabs(sigma - 0.1) <= 1e-10) sigma = 0.0;
    addObservation(obs, k, 0, t1 + timref, r, sigma, (t2 - t1) * 86400.0, type);
  }
  writeLine(6, " NEPSAT= " + std::to_string(obs.sats[static_cast<std::size_t>(k)].size()));
  closeUnit(lfn);
}

}  // namespace

double SETXYZ(const std::vector<std::string>& files, double tstart, double tend, std::vector<int>& svns) {
  int st = 0;
  DIMCHK(1, "SETXYZ", "MAXFIL", 100, GETOBS_MAXFIL, st);
  if (st != 0) EXITRC(2);
  const int lu = UNITNR.LUERR;
  const int lfn = UNITNR.LU999;
  std::vector<double> first(files.size(), 0.0);
  for (std::size_t f = 0; f < files.size(); ++f) {
    int iostat = 0;
    OPNFIL(lfn, files[f], "OLD", "FORMATTED", "READONLY", "", iostat);
    OPNERR(lu, lfn, iostat, files[f], "SETXYZ");
    std::string line;
    bool ok = readLine(lfn, line) && readLine(lfn, line);
    // The first epoch, list-directed from the third line on: the list may continue
    // on the following lines (blank lines hold no items) until six items or a slash.
    std::vector<FreeItem> items;
    bool slash = false;
    while (ok && items.size() < 6 && !slash) {
      ok = readLine(lfn, line);
      if (!ok) break;
      const FreeItems part = splitFree(line, 6 - items.size());
      items.insert(items.end(), part.items.begin(), part.items.end());
      slash = part.slash;
    }
    FreeItem none;
    none.null = true;
    items.resize(6, none);
    long long mo = 0, d = 0, y = 0;
    double h = 0, mi = 0, s = 0;  // the file writes them as reals
    // A null item (after a slash or between two commas) leaves its value 0.
    auto integer = [](const FreeItem& it, long long& v) { return it.null || freeInteger(it, v); };
    auto real = [](const FreeItem& it, double& v) { return it.null || freeReal(it, v); };
    ok = ok && integer(items[0], mo) && integer(items[1], d) && integer(items[2], y) && real(items[3], h) &&
         real(items[4], mi) && real(items[5], s);
    if (!ok) {
      // The list of the run that named the file.
      FilePlace p;
      p.keyword = RdtfilState::instance().keyword;
      p.file = files[f];
      fileFault(" *** SR SETXYZ: ERROR READING THE FIRST EPOCH OF A TABULAR ORBIT FILE", p);
      EXITRC(2);
    }
    first[f] = DATMJD(static_cast<int>(y), static_cast<int>(mo), static_cast<double>(d)) + h / 24.0 +
               mi / 1440.0 + s / 86400.0;
    closeUnit(lfn);
  }
  const std::vector<int> order = IDXSRT(first);

  std::string aux;
  int irc = 0;
  GTFLNA(1, "TABAUX", aux, irc);
  int iostat = 0;
  OPNFIL(UNITNR.LUWORK, aux, "UNKNOWN", "UNFORMATTED", "", "", iostat);
  OPNERR(lu, UNITNR.LUWORK, iostat, aux, "SETXYZ");

  // Every file over the whole window: the files are merged by their records, whatever
  // their order and the first epochs of their headers (an epoch two files hold is
  // taken once by GETOBS, from the file sorted first).  A file that gives no position
  // would be lost without a trace: it is refused.
  int found = 0;
  long nrec = 0;
  for (int idx : order) {
    const std::string& name = files[static_cast<std::size_t>(idx - 1)];
    OPNFIL(lfn, name, "OLD", "FORMATTED", "READONLY", "", iostat);
    OPNERR(lu, lfn, iostat, name, "SETXYZ");
    double spacing = 0.0, tlast = tstart;
    std::string title;
    const long before = nrec;
    RDTFIL(lfn, idx, 1, tstart, tend, found, spacing, svns, title, tlast, nrec);
    closeUnit(lfn);
    if (nrec == before) {
      FilePlace p;
      p.keyword = RdtfilState::instance().keyword;
      p.file = name;
      fileFault(" *** SR SETXYZ: TABULAR ORBIT FILE WITHOUT A POSITION", p, {},
                {"THE FILE HOLDS NO DATA LINE AFTER ITS HEADER, OR ONLY POSITIONS 0 0 0 (MISSING ONES)",
                 "CORRECT THE FILE, OR REMOVE IT FROM THE LIST"});
      EXITRC(2);
    }
  }
  return 1.0 / 1440.0;
}

void GETOBS(const GetobsOptions& o, PseudoObservations& obs) {
  obs = PseudoObservations();
  REFSYS = 2;
  if (o.tabsp3 == 1) {
    preciseFiles(o, obs);
  } else if (o.tabsp3 == 2) {
    tabularFiles(o, obs);
  } else {
    ppdFile(o, obs);
  }

  // Epochs in ascending order per satellite (files may come in any order); the
  // arcs and the spacing rely on it.  An epoch of two files (daily files that both
  // hold midnight) is taken once: the first file's.
  for (SatObservations& so : obs.sats) {
    sortByEpoch(so.obs);
    const std::size_t dropped = dropRepeatedEpochs(so.obs, kSameEpoch);
    if (dropped > 0) {
      FilePlace p;
      p.keyword = obs.keyword;
      fileFault(" ### SR GETOBS: EPOCHS HELD BY MORE THAN ONE FILE TAKEN ONCE (KEYWORD " + obs.keyword + ")", p, {},
                {"SATELLITE:      " + precSatelliteText(so.svn), "EPOCHS DROPPED: " + std::to_string(dropped)});
    }
  }

  double spacing = 9.99e33;
  for (const SatObservations& so : obs.sats)
    for (std::size_t i = 1; i < so.obs.size(); ++i) {
      const double d = so.obs[i].epoch - so.obs[i - 1].epoch;
      if (d != 0.0 && d < spacing) spacing = d;
    }
  obs.spacing = spacing * 86400.0;
}

std::vector<int> PseudoObservations::svns() const {
  std::vector<int> v;
  for (const SatObservations& so : sats) v.push_back(so.svn);
  return v;
}

}  // namespace tl
