#include "bngobs.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "beosta.h"
#include "calendar.h"
#include "constants.h"
#include "dimtst.h"
#include "exitrc.h"
#include "files.h"
#include "getsta.h"
#include "jplephem.h"
#include "obstimes.h"
#include "fitkepio.h"
#include "fmt.h"
#include "pole.h"
#include "precnut.h"
#include "sunmoon.h"
#include "textutil.h"
#include "unitnr.h"
#include "units.h"
#include "where.h"
#include "vecmat.h"

namespace tl {

BngobsState& bngobsState() {
  static BngobsState s;
  return s;
}

void FitkepObservations::push(double t, double ra, double de, const double obspos[3], const std::string& code,
                              int tscale) {
  TSCALE.push_back(tscale);
  TMOVE.push_back(0.0);
  T.push_back(t);
  RADE.push_back({ra, de});
  const double cd = std::cos(de);
  EOBS.push_back({cd * std::cos(ra), cd * std::sin(ra), std::sin(de)});
  OBSPOS.push_back({obspos[0], obspos[1], obspos[2]});
  STACOD.push_back(padTo(code, 3));
  MARK.push_back(' ');
  NOBS = static_cast<int>(T.size());
}

static void loadEtut();

void BngobsState::leaveOut(const std::string& code, const std::string& reason) {
  for (LeftOut& l : leftOut)
    if (l.code == code && l.reason == reason) {
      ++l.count;
      return;
    }
  leftOut.push_back({code, reason, 1});
}

namespace {

void listRecords(std::string_view layout, const fmt::Values& values = {}) { fitkepBoth(layout, values); }

// One more record of the file on UNIT skipped: more than BNGOBS_MAXUNREAD of them
// make no observation file, and the run ends naming the file and the line.
void countSkipped(int unit) {
  BngobsState& st = bngobsState();
  if (++st.unreadable > BNGOBS_MAXUNREAD) {
    FilePlace p = placeOnUnit(unit);
    p.keyword = "OBSFIL";
    fileFault(" *** SR BNGOBS: TOO MANY UNREADABLE RECORDS, NOT AN OBSERVATION FILE", p, {},
              {"SKIPPED   : " + std::to_string(BNGOBS_MAXUNREAD) + " RECORDS"});
    EXITRC(2);
  }
}

// An unreadable record REC (observation number I) of the file on UNIT: skipped with a
// message showing its first WIDTH columns, unless there were too many of them already.
void skipRecord(int unit, int I, const std::string& rec, std::size_t width = 120) {
  countSkipped(unit);
  writeLine(UNITNR.LUERR, " " + std::to_string(I) + ": READING ERROR, OBSERVATION SKIPPED");
  writeLine(UNITNR.LUERR, std::string(6, ' ') + trimRight(rec.substr(0, width)));
}

void readError(int unit, int I) {
  FileUnits::instance().backspace(unit);
  std::string rec;
  readLine(unit, rec);
  skipRecord(unit, I, rec);
}

// Earth-fixed coordinates (m) and number of the satellite station NAME from the
// coordinate file (GETSTA of the station-coordinate routines).
// A station without coordinates ends the run inside GETSTA.
void satelliteStation(const std::string& name, const FilePlace& asker, int& number, double xsta[3]) {
  StationCoordinates st;
  st.names.push_back(padTo(name, 16));
  GETSTA(st, GETSTA_MAXSTA, &asker);
  number = st.numbers.at(0);
  for (int k = 0; k < 3; ++k) xsta[k] = st.xyz.at(0)[k];
}

// The end of the run for the record REC of the observation file on UNIT that cannot
// be read as its layout (WHAT says why), naming the file and showing the record.
[[noreturn]] void recordFault(int unit, const std::string& rec, const char* what) {
  FilePlace p = placeOnUnit(unit);
  p.keyword = "OBSFIL";
  p.text = rec.substr(0, 96);
  fileFault(std::string(" *** SR BNGOBS: OBSERVATION RECORD THAT CANNOT BE READ AS ITS LAYOUT: ") + what, p);
  EXITRC(2);
}

// The fields of a record of the MPC and NEO layouts as read: the UT date (day with
// its fraction), the right ascension (hours, minutes, seconds), the declination's sign
// ("-" or "+"/blank), degrees, minutes and seconds, and the observatory code.
struct MpcFields {
  int year = 0, month = 0, rh = 0, rm = 0, dd = 0, dm = 0;
  double day = 0, rs = 0, ds = 0;
  std::string sign, code;
};

// A record of the MPC and NEO layouts whose fields cannot be a date and a direction
// (month outside 1 to 12, day outside 0 to 32, right ascension of 24 h or more,
// minutes or seconds of 60 or more, a declination beyond 90 degrees) ends the run,
// naming the file and the record: the orbit would be fitted to a place no telescope
// saw.
// Given:    UNIT and REC the file's unit and the record; F its fields
void checkMpcFields(int unit, const std::string& rec, const MpcFields& f) {
  const int month = f.month, rh = f.rh, rm = f.rm, dd = f.dd, dm = f.dm;
  const double day = f.day, rs = f.rs, ds = f.ds;
  const char* what = nullptr;
  if (month < 1 || month > 12) what = "MONTH OUTSIDE 1 TO 12";
  else if (!(day >= 0.0 && day < 32.0)) what = "DAY OUTSIDE 0 TO 32";
  else if (rh < 0 || rm < 0 || !(rs >= 0.0) || rm >= 60 || !(rs < 60.0) || rh * 3600.0 + rm * 60.0 + rs >= 86400.0)
    what = "RIGHT ASCENSION NOT BELOW 24 H (OR MINUTES, SECONDS NOT BELOW 60)";
  else if (dd < 0 || dm < 0 || !(ds >= 0.0) || dm >= 60 || !(ds < 60.0) || dd * 3600.0 + dm * 60.0 + ds > 324000.0)
    what = "DECLINATION BEYOND 90 DEGREES (OR MINUTES, SECONDS NOT BELOW 60)";
  if (what) recordFault(unit, rec, what);
}

// A satellite direction field V of the form HH.MMSSsss (DD.MMSSss): its whole part,
// the two digits of minutes and the seconds with decimals (each with the sign of V).
void sexagesimalParts(double v, double& whole, double& minutes, double& seconds) {
  whole = std::trunc(v);
  minutes = std::trunc(100.0 * v - 100.0 * whole);
  seconds = 10000.0 * v - 10000.0 * whole - 100.0 * minutes;
}

// A satellite record whose direction fields (HH.MMSSsss, DD.MMSSss; a negative
// declination negative in every part) cannot be a direction: hours of 24 or more,
// degrees beyond 90, minutes or seconds of 60 or more, or a negative right
// ascension, ends the run naming the file and the record, as for the MPC layout.
void checkSatelliteFields(int unit, const std::string& rec, double raField, double deField) {
  double h, rm, rs, d, dm, ds;
  sexagesimalParts(raField, h, rm, rs);
  sexagesimalParts(std::fabs(deField), d, dm, ds);
  const char* what = nullptr;
  if (!(raField >= 0.0) || !(rm < 60.0) || !(rs < 60.0) || !(h * 3600.0 + rm * 60.0 + rs < 86400.0))
    what = "RIGHT ASCENSION NOT BELOW 24 H (OR MINUTES, SECONDS NOT BELOW 60)";
  else if (!(dm < 60.0) || !(ds < 60.0) || !(d * 3600.0 + dm * 60.0 + ds <= 324000.0))
    what = "DECLINATION BEYOND 90 DEGREES (OR MINUTES, SECONDS NOT BELOW 60)";
  if (what) recordFault(unit, rec, what);
}

// Largest depression below the observer's horizon an observed direction may have, in
// degrees: refraction lifts a direction about 0.6 degrees at the horizon and a
// mountain station sees some 2 degrees below its horizon; a direction further down
// passes through the Earth (a wrong station, epoch or angle).
constexpr double kMaxDepression = 5.0;

// Ends the run when the direction (RA, DE, radians) of observation I, record REC of
// the observation file FILE, lies more than kMaxDepression below the horizon of the
// station at the geocentric position XSTA (m, the frame of RA and DE).  A station
// within 1000 km of the geocentre (a geocentric observer) has no horizon.
void checkAboveHorizon(const std::string& file, int I, const std::string& rec, const std::string& station, double ra,
                       double de, const double xsta[3]) {
  const double d = norm(xsta);
  if (!(d > 1.0e6)) return;
  const double u[3] = {std::cos(de) * std::cos(ra), std::cos(de) * std::sin(ra), std::sin(de)};
  const double s = (dot(u, xsta)) / d;
  const double elevation = std::asin(std::max(-1.0, std::min(1.0, s))) * 180.0 / 3.141592653589793;
  if (!(elevation < -kMaxDepression)) return;
  std::string e = fmt::write("(F7.2)", {elevation}), m = fmt::write("(F5.1)", {-kMaxDepression});
  LFTADJ(e);
  LFTADJ(m);
  e = trimRight(e);
  m = trimRight(m);
  FilePlace p;
  p.keyword = "OBSFIL";
  p.file = file;
  p.field = "ELEVATION " + e + " DEG, BELOW " + m + " DEG, STATION " + trimRight(station) + ", OBSERVATION " +
            std::to_string(I);
  p.text = rec.substr(0, 96);
  fileFault(" *** SR BNGOBS: OBSERVED DIRECTION BELOW THE OBSERVER'S HORIZON (KEYWORD OBSFIL)", p);
  EXITRC(2);
}

void checkEpochInPoleFile(int unit, const std::string& rec, double mjd, bool planet = false);

// A minor planet's epoch (UT, MJD) outside the JPL ephemeris named under JPLEPH (whose
// Sun places the observer) ends the run naming the observation file, the record and the
// ephemeris's span, before the ephemeris is asked for it (a year 9999 for 2024 would
// fail there without naming the record).  Dynamical time lies within a day of UT.
void checkEpochInEphemeris(int unit, const std::string& rec, double ut) {
  std::string name;
  int irc = 0;
  GTFLNA(0, "JPLEPH", name, irc);
  if (irc != 0 || name.empty()) return;
  double first = 0, last = 0;
  JPLSPN(first, last);
  const double jd = ut + 2400000.5;
  if (jd - 1.0 >= first && jd + 1.0 <= last) return;
  FilePlace p = placeOnUnit(unit);
  p.keyword = "OBSFIL";
  p.epoch = "MJD" + fmt::write("(F16.6)", {ut});
  p.text = trimRight(rec).substr(0, 120);
  fileFault(" *** SR BNGOBS: OBSERVATION EPOCH OUTSIDE THE JPL EPHEMERIS (KEYWORD JPLEPH)", p,
            {"EPHEMERIS : MJD" + fmt::write("(F11.3,' TO',F11.3)", {first - 2400000.5, last - 2400000.5}) + ", FILE " +
             trimRight(name)});
  EXITRC(2);
}

// An observation epoch (UT, MJD) that takes ET-UT (before 1972, or from 1972 before the
// pole file's first record) outside the ET-UT table (keyword ET-UT) ends the run,
// naming the observation file, the record and the table's range: an epoch far
// outside it (a year 0001) has no ET-UT and would fail, far from its cause, in the
// interpolation of the models or of the ephemeris.  A UTC epoch from 1972 on needs a
// pole file with records, which gives its leap seconds (after its last record those of
// the last record).
void checkEpochInTables(int unit, const std::string& rec, double ut) {
  if (ut >= FITKEP_FIRST_LEAP_MJD) {
    if (!fitkepPoleSpan()) checkEpochInPoleFile(unit, rec, ut, true);
    if (ut >= bngobsState().poleFirst) {
      checkEpochInEphemeris(unit, rec, ut);
      return;
    }
  }
  loadEtut();
  const BngobsState& st = bngobsState();
  if (ut >= st.te.front() && ut <= st.te.back()) {
    checkEpochInEphemeris(unit, rec, ut);
    return;
  }
  std::string etut;
  int irc = 0;
  GTFLNA(1, "ET-UT", etut, irc);
  FilePlace p = placeOnUnit(unit);
  p.keyword = "OBSFIL";
  p.text = rec.substr(0, 96);
  fileFault(" *** SR BNGOBS: OBSERVATION EPOCH OUTSIDE THE ET-UT TABLE (KEYWORD ET-UT)", p,
            {"TABLE     : " + std::to_string(st.years.front()) + " TO " + std::to_string(st.years.back()) +
             ", FILE " + trimRight(etut)});
  EXITRC(2);
}

// A satellite epoch (MJD) outside the records of the pole file (keyword POLE; served
// to one minute after its last record) ends the run naming the observation file, the
// line and the record, and the pole file with its first and last epoch: the station
// cannot be placed without the Earth's orientation.  A pole file without records is
// left to the pole routines.  PLANET: a minor-planet epoch (UTC from 1972), whose
// leap seconds and UT1-UTC come from the pole file: called for a pole file without
// records, which it refuses.
void checkEpochInPoleFile(int unit, const std::string& rec, double mjd, bool planet) {
  const BngobsState& st = bngobsState();
  fitkepPoleSpan();
  if (!st.poleSpan && !planet) return;
  if (st.poleSpan && mjd >= st.poleFirst && mjd <= st.poleLast + 1.0 / 1440.0) return;
  FilePlace p = placeOnUnit(unit);
  p.keyword = "OBSFIL";
  p.epoch = "MJD" + fmt::write("(F16.6)", {mjd}) + (planet ? " UTC" : "");
  p.text = trimRight(rec).substr(0, 120);
  std::vector<std::string> before = {
      "POLE FILE : " +
      (st.poleSpan ? "MJD" + fmt::write("(F10.3,' TO',F10.3)", {st.poleFirst, st.poleLast}) : std::string("NO RECORDS")) +
      ", FILE " + trimRight(st.poleName)};
  if (planet)
    before.push_back("FROM 1972 ON A UTC EPOCH TAKES ITS LEAP SECONDS (GPS-UTC) AND UT1-UTC FROM THE POLE FILE");
  fileFault(" *** SR BNGOBS: OBSERVATION EPOCH OUTSIDE THE POLE FILE (KEYWORD POLE)", p, before);
  EXITRC(2);
}

// One record of the MPC and NEO layouts read (RC the status of the read) taken as
// observation I: an unreadable one skipped with a message, one without a year passed
// over, one whose fields cannot be a date and a direction, or whose epoch lies outside
// the ET-UT table, ends the run.
// Given:    UNIT and REC the file's unit and the record; I; RC; F its fields
// Returned: O the observation (UT epoch MJD, J2000.0 direction in radians, code) with
//           its listing row; true when the record was taken
bool takeMpcRecord(int unit, const std::string& rec, int I, int rc, const MpcFields& f, RawObservation& o) {
  if (rc != 0) {
    readError(unit, I);
    return false;
  }
  if (f.year == 0) return false;
  checkMpcFields(unit, rec, f);
  checkEpochInTables(unit, rec, DATMJD(f.year, f.month, f.day));
  const char sg = f.sign.empty() ? ' ' : f.sign[0];
  o.rowLayout = "(I4,3X,I4,1X,I2,1X,F8.5,2X,I2,1X,I2,1X,F5.2,1X,I1,1X,A1,I2,1X,I2,1X,F4.1,3X,A3)";
  o.rowValues = fmt::Values(I, f.year, f.month, f.day, f.rh, f.rm, f.rs, 2, std::string(1, sg), f.dd, f.dm, f.ds,
                            f.code);
  o.flag = 2;
  o.ut = DATMJD(f.year, f.month, f.day);
  DMSRAD(0, ' ', f.rh, f.rm, f.rs, o.ra);
  DMSRAD(1, sg, f.dd, f.dm, f.ds, o.de);
  o.code = padTo(f.code, 3);
  return true;
}

// A file that ends inside its last record (no line end after it) short of the
// record's last column WIDTH was cut: the fields there may have lost digits or the
// station code.  A whole record without a line end is read as it is.
void refuseCutRecord(int unit, const std::string& rec, std::size_t width, const char* caller) {
  if (!FileUnits::instance().lastRecordUnended(unit) || trimRight(rec).size() >= width) return;
  FilePlace p = placeOnUnit(unit);
  p.keyword = "OBSFIL";
  p.text = trimRight(rec).substr(0, 96);
  fileFault(std::string(" *** SR ") + caller +
                ": THE OBSERVATION FILE ENDS INSIDE A RECORD (NO LINE END AFTER ITS LAST LINE)",
            p);
  closeUnit(unit);
  EXITRC(2);
}

// Keywords of the header lines of the MPC's 80-column observation submissions (code,
// contact, observers, measurers, telescope, acknowledgement, comment, number of
// records, catalogue, band): "COD 703", "OBS J. Smith".
constexpr const char* kMpcHeaderKeywords[] = {"COD", "CON", "OBS", "MEA", "TEL", "ACK", "AC2",
                                              "COM", "NUM", "NET", "BND"};

// REC is a comment: '#' is its first character other than a blank (no record of the
// three layouts begins so: an MPC record opens with the object's number or blanks).
bool commentLine(const std::string& rec) {
  const std::size_t b = rec.find_first_not_of(" \t");
  return b != std::string::npos && rec[b] == '#';
}

// REC is a header line of an MPC submission: one of its keywords in columns 1-3, then a
// blank or the end of the line, shorter than a record (80 columns).
bool mpcHeaderLine(const std::string& rec) {
  const std::string text = trimRight(rec);
  if (text.size() >= 80 || text.size() < 3 || (text.size() > 3 && text[3] != ' ' && text[3] != '\t')) return false;
  for (const char* k : kMpcHeaderKeywords)
    if (text.compare(0, 3, k) == 0) return true;
  return false;
}

// A comment line of the observation file on UNIT skipped, with a warning naming the
// file, the line and the text, on LUERR, the program output and the console.
void skipCommentLine(int unit, const std::string& rec, const char* caller) {
  FilePlace p = placeOnUnit(unit);
  p.keyword = "OBSFIL";
  p.text = trimRight(rec).substr(0, 120);
  const std::vector<std::string> lines =
      faultLines(std::string(" ### SR ") + caller + ": COMMENT LINE ('#') SKIPPED, NO OBSERVATION", p);
  for (int u : fitkepMessageUnits())
    for (const std::string& l : lines) writeLine(u, l);
}

// A record shorter than the last column WIDTH of its layout (cut in the file, or a
// field lost): its last fields would be read as blanks, so zeros or no station.  It
// is skipped with a warning naming the file, the line and the record, on LUERR, the
// program output and the console.  True when REC was such a record.
bool skipShortRecord(int unit, const std::string& rec, std::size_t width, const char* caller) {
  const std::string text = trimRight(rec);
  if (text.empty() || text.size() >= width) return false;
  countSkipped(unit);
  FilePlace p = placeOnUnit(unit);
  p.keyword = "OBSFIL";
  p.text = text.substr(0, 120);
  const std::vector<std::string> lines = faultLines(std::string(" ### SR ") + caller + ": RECORD SHORTER THAN ITS " +
                                                        std::to_string(width) + " COLUMNS (" +
                                                        std::to_string(text.size()) + "), OBSERVATION SKIPPED",
                                                    p);
  for (int u : fitkepMessageUnits())
    for (const std::string& l : lines) writeLine(u, l);
  return true;
}

}  // namespace

const MpcNote2* mpcNote2(char code) {
  // Codes of column 15 that FITKEP acts on; every other code (blank, P, e, C, B, T, M,
  // c, E, H, N, n, A, K, ...) marks how a position was measured or reduced, and the
  // record is used as a position.
  static const MpcNote2 rules[] = {
      {'S', true, "SPACE-BASED OBSERVER (COLUMN 15 'S')"},
      {'s', true, ""},  // its second line
      {'V', true, "ROVING OBSERVER (COLUMN 15 'V')"},
      {'v', true, ""},
      {'R', true, "RADAR (COLUMN 15 'R', DELAY OR DOPPLER, NO ANGLES)"},
      {'r', true, ""},
      {'X', true, "REPLACED BY A REMEASURED OBSERVATION (COLUMN 15 'X', NOT TO BE USED)"},
      {'x', true, "REPLACED BY A REMEASURED OBSERVATION (COLUMN 15 'x', NOT TO BE USED)"},
      {'O', true, "OFFSET FROM ANOTHER BODY (COLUMN 15 'O', NOT A POSITION)"},
  };
  for (const MpcNote2& r : rules)
    if (r.code == code) return &r;
  return nullptr;
}

void RDMPC(int unit, int I, RawObservation& o, int& status) {
  status = 0;
  for (;;) {
    std::string rec;
    if (!readLine(unit, rec)) {
      status = 1;
      return;
    }
    // A comment ('#'; also a record a user commented out) is never read as data, nor
    // the header line of a submission (its column 15 is no note: "CON J. Smith, O...").
    if (commentLine(rec)) {
      skipCommentLine(unit, rec, "RDMPC");
      continue;
    }
    if (mpcHeaderLine(rec) && skipShortRecord(unit, rec, 80, "RDMPC")) continue;
    refuseCutRecord(unit, rec, 80, "RDMPC");
    // Column 15 (note 2 of the format): the records that hold no position of the
    // object seen from the ground are left out before any field is read (a radar
    // delay in the columns of the right ascension is no angle), each counted with its
    // reason; the second lines of the observers not on the ground and of radar carry
    // the observer's position or the radar uncertainties and nothing for this reader.
    const char note2 = rec.size() > 14 ? rec[14] : ' ';
    const std::string obsCode = trimRight(padTo(rec, 80).substr(77, 3));
    if (const MpcNote2* rule = mpcNote2(note2); rule && rule->leftOut) {
      if (*rule->reason != '\0') bngobsState().leaveOut(obsCode, rule->reason);
      continue;
    }
    if (skipShortRecord(unit, rec, 80, "RDMPC")) continue;
    std::string name, n1, n2, mag, band;
    MpcFields f;
    const int rc = fmt::read("(A13,A1,A1,I4,1X,I2,1X,F9.6,I2,1X,I2,1X,F6.3,A1,I2,1X,I2,1X,F5.2,9X,A5,A1,6X,A3)",
                             rec, {&name, &n1, &n2, &f.year, &f.month, &f.day, &f.rh, &f.rm, &f.rs, &f.sign, &f.dd,
                                   &f.dm, &f.ds, &mag, &band, &f.code});
    if (takeMpcRecord(unit, rec, I, rc, f, o)) return;
  }
}

void RDNEO(int unit, int I, RawObservation& o, int& status) {
  status = 0;
  BngobsState& st = bngobsState();
  if (!st.neoHeaderSkipped) {
    st.neoHeaderSkipped = true;
    std::string h;
    for (int k = 0; k < 4; ++k)
      if (!readLine(unit, h)) {
        status = 1;
        return;
      }
  }
  for (;;) {
    std::string rec;
    if (!readLine(unit, rec)) {
      status = 1;
      return;
    }
    if (skipShortRecord(unit, rec, 117, "RDNEO")) continue;
    std::string obj, note, band;
    double mag = 0;
    MpcFields f;
    const int rc = fmt::read(
        "(1X,A8,3X,A1,2X,I4,1X,I2,1X,F9.6,2X,I2,1X,I2,1X,F6.3,17X,A1,I2,1X,I2,1X,F5.2,18X,F4.1,1X,A1,15X,A3)", rec,
        {&obj, &note, &f.year, &f.month, &f.day, &f.rh, &f.rm, &f.rs, &f.sign, &f.dd, &f.dm, &f.ds, &mag, &band,
         &f.code});
    if (takeMpcRecord(unit, rec, I, rc, f, o)) return;
  }
}

void RDOLD(int unit, int I, RawObservation& o, int& status) {
  status = 0;
  for (;;) {
    std::string rec;
    if (!readLine(unit, rec)) {
      status = 1;
      return;
    }
    int year = 0, month = 0, flag = 0;
    std::string dayText, timeText, raText, deText, code, mark;
    const int rc = fmt::read("(1X,I4,I3,1X,A8,2X,A8,2X,I1,1X,A12,2X,A12,4X,A3,3X,A1)", rec,
                             {&year, &month, &dayText, &timeText, &flag, &raText, &deText, &code, &mark});
    if (rc != 0) {
      readError(unit, I);
      continue;
    }
    if (year == 0 || trimRight(raText).empty()) continue;
    if (flag == 0) flag = 1;
    o.rowLayout = "(I4,3X,I4,1X,I2,1X,A8,2X,A8,I3,1X,A12,2X,A12,4X,A3,3X,A1)";
    o.rowValues = fmt::Values(I, year, month, dayText, timeText, flag, raText, deText, code, mark);
    std::string d = padTo(dayText, 8), t = padTo(timeText, 8);
    for (char& c : d)
      if (c == ' ') c = '0';
    for (char& c : t)
      if (c == ' ') c = '0';
    bool ok = true;
    for (char c : t) ok = ok && std::isdigit(static_cast<unsigned char>(c));
    for (int k = 0; k < 8; ++k)
      ok = ok && (std::isdigit(static_cast<unsigned char>(d[k])) || (k == 2 && d[k] == '.'));
    if (!ok) {
      readError(unit, I);
      continue;
    }
    const double DD = std::stoi(d.substr(0, 2));
    const double DF = d[2] == '.' ? std::stoi(d.substr(3, 5)) / 100000.0 : 0.0;
    const double TF = std::stoi(t.substr(0, 2)) / 24.0 + std::stoi(t.substr(3, 2)) / 1440.0 +
                      std::stoi(t.substr(6, 2)) / 86400.0;
    if (DF != 0.0 && TF != 0.0 && std::fabs(DF - TF) > 6e-6) {
      for (const auto& r : fmt::writeRecords("(11X,I3,': DAYFRACTION AND TIME NOT CONSISTENT')", {I}))
        writeLine(UNITNR.LUERR, r);
      for (const auto& r : fmt::writeRecords("(14X,'  TIME  ',A2,1X,A2,1X,A2,'  TAKEN')",
                                             {t.substr(0, 2), t.substr(3, 2), t.substr(6, 2)}))
        writeLine(UNITNR.LUERR, r);
    }
    o.ut = DATMJD(year, month, DD + (TF != 0.0 ? TF : DF));
    checkEpochInTables(unit, rec, o.ut);
    o.flag = flag;
    o.code = padTo(code, 3);
    if (trimRight(deText).empty()) {
      o.ra = o.de = 0.0;
      return;
    }
    std::string ra = padTo(raText, 12), de = padTo(deText, 12);
    ra[8] = '.';
    de[9] = '.';
    int h = 0, m = 0, dg = 0, dm = 0;
    double s = 0, ds = 0;
    std::string sign;
    if (fmt::read("(I2,I3,F7.3)", ra, {&h, &m, &s}) != 0 ||
        fmt::read("(A1,I2,I3,F6.2)", de, {&sign, &dg, &dm, &ds}) != 0) {
      readError(unit, I);
      continue;
    }
    DMSRAD(0, ' ', h, m, s, o.ra);
    DMSRAD(1, sign.empty() ? ' ' : sign[0], dg, dm, ds, o.de);
    return;
  }
}

// Reads the ET-UT table of the keyword ET-UT once per run (ETUTF's first call).
static void loadEtut() {
  BngobsState& st = bngobsState();
  if (!st.etutLoaded) {
    st.etutLoaded = true;
    std::string name;
    int irc = 0, ios = 0;
    GTFLNA(1, "ET-UT", name, irc);
    const int lu = UNITNR.LU999;
    OPNFIL(lu, name, "OLD", "FORMATTED", " ", " ", ios);
    OPNERR(UNITNR.LUERR, lu, ios, name, "ETUTF");
    std::string rec;
    while (readLine(lu, rec)) {
      double epoch = 0, sec = 0;
      int flag = 0;
      // A record that cannot be read is passed over (a heading, for example).
      if (fmt::read("(1X,F6.1,F8.2,2X,I1)", rec, {&epoch, &sec, &flag}) != 0 || trimRight(rec).empty()) continue;
      // Numbers that the fields hold only with an exponent (a year beyond 99999, a
      // difference beyond 99999.99 s) are no table values: the table cannot be used.
      if (!(std::fabs(epoch) <= 99999.9) || !(std::fabs(sec) <= 99999.99)) {
        FilePlace p = placeOnUnit(lu);
        p.keyword = "ET-UT";
        p.text = trimRight(rec).substr(0, 80);
        fileFault(" *** SR ETUTF: UNREADABLE RECORD IN THE ET-UT FILE", p);
        closeUnit(lu);
        EXITRC(2);
      }
      // The whole table is read: a longer file than the table holds is refused (a
      // table cut without a word would extrapolate where the file has values).
      if (static_cast<int>(st.te.size()) >= ETUTF_MAXREC) {
        FilePlace p;
        p.keyword = "ET-UT";
        p.file = name;
        fileFault(" *** SR ETUTF: MORE THAN " + std::to_string(ETUTF_MAXREC) +
                      " RECORDS IN THE ET-UT FILE (THE TABLE'S LIMIT; KEYWORD ET-UT)",
                  p);
        closeUnit(lu);
        EXITRC(2);
      }
      const int y = static_cast<int>(epoch);
      const int m = static_cast<int>((epoch - y) * 12.0 + 1.0);
      st.te.push_back(DATMJD(y, m, 1.0));
      st.dt.push_back(sec / 86400.0);
      st.years.push_back(y);
    }
    closeUnit(lu);
    if (st.te.empty()) {
      FilePlace p;
      p.keyword = "ET-UT";
      p.file = name;
      fileFault(" *** SR ETUTF: NO RECORDS IN THE ET-UT FILE", p);
      EXITRC(2);
    }
  }
}

double ETUTF(double T) {
  loadEtut();
  BngobsState& st = bngobsState();
  const std::size_t n = st.te.size();
  if (T < st.te[0]) {
    if (st.lastMessage != 1)
      for (const auto& r : fmt::writeRecords("(9X,' T EARLIER THAN ',I5,': ET EXTRAPOLATED')", {st.years[0]}))
        writeLine(UNITNR.LUERR, r);
    st.lastMessage = 1;
    if (n < 2) return st.dt[0];
    return st.dt[0] - (st.te[0] - T) * (st.dt[1] - st.dt[0]) / (st.te[1] - st.te[0]);
  }
  if (T > st.te[n - 1]) {
    if (st.lastMessage != 2)
      for (const auto& r : fmt::writeRecords("(9X,' T LATER THAN ',I5,'. ET EXTRAPOLATED')", {st.years[n - 1]}))
        writeLine(UNITNR.LUERR, r);
    st.lastMessage = 2;
    return st.dt[n - 1];
  }
  std::size_t k = n - 1;
  while (k > 0 && st.te[k] > T) --k;
  if (k == n - 1) return st.dt[k];
  return st.dt[k] + (T - st.te[k]) * (st.dt[k + 1] - st.dt[k]) / (st.te[k + 1] - st.te[k]);
}

namespace {
// Observations out of time order are kept in the order of the file (the numbers of the
// listing are those the dialogue uses), but the window, the boundary epochs and the
// integration of the improvement assume ascending epochs: the first record earlier
// than the one before it is named on LUERR, the program output and the console.
void warnTimeOrder(const FitkepObservations& OBS) {
  for (int i = 1; i < OBS.NOBS; ++i) {
    if (OBS.T[i] >= OBS.T[i - 1]) continue;
    const std::vector<std::string> lines =
        fmt::writeRecords("(/' ### SR BNGOBS: OBSERVATIONS NOT IN TIME ORDER: OBSERVATION',I5,' IS EARLIER THAN',"
                          "' OBSERVATION',I5/16X,'THEY ARE USED IN THE ORDER OF THE FILE (NOT SORTED);',"
                          "' SORT THE FILE BY EPOCH FOR A SOUND FIT')",
                          {i + 1, i});
    for (int unit : fitkepMessageUnits())
      for (const std::string& l : lines) writeLine(unit, l);
    return;
  }
}

// The observations left out of the table, in one summary on the message file, the
// program output and the console: one line per observatory code and reason with
// the count.
void reportLeftOut(const std::string& file) {
  BngobsState& st = bngobsState();
  if (st.leftOut.empty()) return;
  int total = 0;
  for (const auto& l : st.leftOut) total += l.count;
  std::vector<std::string> codes;
  for (const auto& l : st.leftOut)
    codes.push_back("CODE " + padTo(l.code, 3) + fmt::write("(I7)", {l.count}) + "  " + l.reason);
  FilePlace p;
  p.keyword = "OBSFIL";
  p.file = file;
  const std::vector<std::string> lines =
      faultLines(" ### SR BNGOBS: " + std::to_string(total) + " OBSERVATIONS LEFT OUT (NOT NUMBERED, NOT USED)", p,
                 codes);
  for (int u : fitkepMessageUnits())
    for (const std::string& l : lines) writeLine(u, l);
  st.leftOut.clear();
}

// The observation file as BNGOBS reads it, and what the reading is asked:
//   lu, name   the unit the file is open on, and its name (keyword OBSFIL)
//   maxobs     the table's limit (observations)
//   isys       minor planets: 2 the ecliptic J2000.0 (B1950.0 directions turned to
//              J2000.0), else the directions as the records give them
//   ccdMode    satellites: 1 the stations from the CCD station file (GSTACCD),
//              else from the coordinate file (GETSTA)
//   autoMode   1: an observatory missing from the station list is left out without
//              a question
struct ObservationSource {
  int lu = 0;
  std::string name;
  int maxobs = 0, isys = 0, ccdMode = 0, autoMode = 0;
};

// The observation file opened on the work unit, the count of unreadable records reset.
// Given:    the keyword OBSFIL
// Returned: NAME the file's name; the unit (LUWORK)
int openObservationFile(std::string& name) {
  int irc = 0, ios = 0;
  GTFLNA(1, "OBSFIL", name, irc);
  const int lu = UNITNR.LUWORK;
  OPNFIL(lu, name, "OLD", "FORMATTED", " ", " ", ios);
  OPNERR(UNITNR.LUERR, lu, ios, name, "BNGOBS");
  bngobsState().unreadable = 0;
  return lu;
}

// The heading of the listing on LUOUT and the console.
// Given:    OBS.TITLE (80 characters, naming the object); the run's date and time
void listTitle(const FitkepObservations& OBS) {
  listRecords("(//A80)", {OBS.TITLE});
  listRecords("(/A80/' ',76('-')/)", {" DATE: " + CONSTS.DATE + " TIME: " + CONSTS.TIME});
}

// The table full at SRC.maxobs observations: the dimension warning when another
// record follows.
// Given:    SRC.lu, SRC.maxobs; READREST true: the rest of the file is searched for
//           a record that is not blank (false: one follows)
// Returned: STATUS 2
void tableFull(const ObservationSource& src, bool readRest, int& STATUS) {
  const int lu = src.lu, MAXOBS = src.maxobs;
  STATUS = 2;
  bool more = !readRest;
  std::string rest;
  while (!more && readLine(lu, rest)) more = !trimRight(rest).empty();
  if (!more) return;
  int dimRc = 0;
  DIMTST(0, 1, 2, "BNGOBS", "MAXOBS", "OBSERVATIONS", "THE FIRST " + std::to_string(MAXOBS) + " OBSERVATIONS ARE USED",
         MAXOBS + 1LL, MAXOBS, dimRc);
}

// The layout of a minor planet's file from its first record, the object named in the
// title and the heading listed; the OLD layout's header skipped (the line "JJJJ"
// within the 100 lines after its first) and the ET-UT table read.  Blank lines,
// comments ('#') and the header lines of an MPC submission ("COD 703", "OBS ...")
// before the first record decide nothing: an MPC file is read from its start (its
// reader skips them with its warnings, as anywhere in the file); a NEO or OLD file
// from its first line after them (each such line not blank skipped with the warning
// of a comment or of a short record).
// Given:    LU the unit of the file, at its start
// Returned: LAYOUT 1 MPC (an observatory code in columns 78-80), 2 NEO ('!' in
//           column 1), 3 OLD; OBS.TITLE; false when the file holds no observations
bool minorPlanetLayout(int lu, FitkepObservations& OBS, int& layout) {
  std::string first;
  long leading = 0;
  bool found = false;
  while (readLine(lu, first)) {
    if (!trimRight(first).empty() && !commentLine(first) && !mpcHeaderLine(first)) {
      found = true;
      break;
    }
    ++leading;
  }
  if (!found) return false;
  first = padTo(first, 80);
  if (trimRight(first.substr(77, 3)).size() > 0) layout = 1;
  else if (first[0] == '!') layout = 2;
  else layout = 3;
  FileUnits::instance().rewind(lu);
  if (layout != 1)
    for (long k = 0; k < leading; ++k) {
      std::string rec;
      readLine(lu, rec);
      if (commentLine(rec)) skipCommentLine(lu, rec, "BNGOBS");
      else skipShortRecord(lu, rec, 80, "BNGOBS");
    }
  // MPC: the designation of the first record (columns 1-13: number or provisional
  // designation) names the object in the headings that follow, as the OLD layout's name does.
  if (layout == 1) {
    std::string designation = first.substr(0, 13);
    LFTADJ(designation);
    OBS.TITLE = padTo(OBS.TITLE.substr(0, 32) + trimRight(designation), 80);
  } else if (layout == 3) {
    std::string objectName;
    fmt::read("(9X,A16)", first, {&objectName});
    OBS.TITLE = padTo(OBS.TITLE.substr(0, 32) + padTo(objectName, 16), 80);
  }
  listTitle(OBS);  // the first heading names the object as well
  if (layout != 3) return true;
  std::string line;
  readLine(lu, line);
  std::string objectName;
  fmt::read("(9X,A16)", line, {&objectName});
  OBS.TITLE = padTo(OBS.TITLE.substr(0, 32) + padTo(objectName, 16), 80);
  // The header line "JJJJ" is searched in the 100 lines after the first (lines 2 to
  // 101 of a file that begins with it); without it the observations are taken from the
  // line after them (one more when the last of them is blank).
  bool eof = false;
  for (int k = 0; k < 100; ++k) {
    if (!readLine(lu, line)) {
      eof = true;
      break;
    }
    if (padTo(line, 5).substr(1, 4) == "JJJJ") break;
  }
  std::string skip;
  if (eof || !readLine(lu, skip)) return false;
  loadEtut();  // the table read once; nothing is asked of it outside the observations
  if (!trimRight(line).empty()) FileUnits::instance().backspace(lu);
  return true;
}

// One minor-planet observation into the table, its row listed.  An observatory not
// in the station list (BEOSTA), or off the ground, leaves the observation out,
// counted for the summary.
// Given:    SRC.isys, SRC.autoMode; O as a record reader returned it (UT epoch MJD,
//           direction in radians, B1950.0 with flag 1)
// Returned: OBS with one more observation: T the epoch in dynamical time (MJD), the
//           direction (radians; J2000.0 when SRC.isys is 2), the observer's
//           heliocentric position (AU: the Sun's geocentric position reversed, less
//           the observatory's) and the observatory code
void minorPlanetObservation(const ObservationSource& src, const RawObservation& o, FitkepObservations& OBS) {
  const int ISYS = src.isys, AUTO = src.autoMode;
  double t = 0.0, ut1 = 0.0;
  int tscale = TSCALE_EXACT;
  minorPlanetTimes(o.ut, t, ut1, tscale);
  double ra = o.ra, de = o.de;
  if (o.flag == 1 && ISYS == 2) {
    const double e[3] = {std::cos(de) * std::cos(ra), std::cos(de) * std::sin(ra), std::sin(de)};
    const double zero[3] = {0, 0, 0};
    double e2[3], rate[3], par, rv;
    FK4TO5(e, zero, 0.0, 0.0, e2, rate, par, rv);
    ra = std::atan2(e2[1], e2[0]);
    if (ra < 0) ra += 2.0 * 3.141592653589793;
    de = std::asin(e2[2]);
  }
  double xsun[4], xsta[3];
  std::string code = o.code;
  const int found = BEOSTA(ISYS, code, ut1, xsta, AUTO);
  if (found == 2) {
    bngobsState().leaveOut(trimRight(o.code), AUTO == 1 ? "NOT IN THE STATION LIST (KEYWORD STACOO)"
                                                        : "NOT IN THE STATION LIST, NO ANSWER");
    return;
  }
  if (found == 3) {
    bngobsState().leaveOut(trimRight(code), "NO PARALLAX CONSTANTS IN THE STATION LIST (NOT ON THE GROUND)");
    return;
  }
  // Used: listed with its number (the one the dialogue and AUTO_FOBS/AUTO_LOBS use).
  if (!o.rowLayout.empty()) listRecords(o.rowLayout, o.rowValues);
  SUNPOS(2, 0.5, t, xsun);
  const double pos[3] = {-xsun[0] / 149597870000.0 - xsta[0], -xsun[1] / 149597870000.0 - xsta[1],
                         -xsun[2] / 149597870000.0 - xsta[2]};
  OBS.push(t, ra, de, pos, code, tscale);
}

// A minor planet's file: its layout, then every record by the layout's reader.
// Given:    SRC (the file open at its start)
// Returned: OBS the observations used; STATUS 2 when the table was full
void readMinorPlanets(const ObservationSource& src, FitkepObservations& OBS, int& STATUS) {
  const int lu = src.lu, MAXOBS = src.maxobs;
  // The ET-UT table named is read and checked whole, also when every epoch is UTC from
  // 1972 on and takes no value of it.
  loadEtut();
  int layout = 1;
  if (!minorPlanetLayout(lu, OBS, layout)) return;
  if (layout == 3)
    listRecords("('  OBSERVATIONS'/'  ------------'//'  NR   JJJJ MM DD.DDDDD  HH MM SS JB HH MM SS.SSS  ',"
                "'VDD MM SS.SS    STA   M'/)");
  else
    listRecords("('  OBSERVATIONS'/'  ------------'//'  NR   JJJJ MM DD.DDDDD  HH MM SS.SS JB ',"
                "'HH MM SS.S   STA'/)");
  for (;;) {
    if (OBS.NOBS >= MAXOBS) {
      // The table is full: the file is not read further (nothing beyond the limit
      // is read or listed); a warning when records follow.
      tableFull(src, true, STATUS);
      return;
    }
    const int I = OBS.NOBS + 1;
    RawObservation o;
    int st = 0;
    if (layout == 1) RDMPC(lu, I, o, st);
    else if (layout == 2) RDNEO(lu, I, o, st);
    else RDOLD(lu, I, o, st);
    if (st != 0) return;
    minorPlanetObservation(src, o, OBS);
  }
}

// The listed row of satellite observation I, on LUOUT and the console: the epoch's
// seconds to the millisecond, rounded as a whole, so that 59.9996 s shows as the next
// minute, never as 60.000.
// Given:    I; NUMBER and OBJECT the station's number and the object's name; MJD the
//           epoch (UTC); RAHOURS (hours), DEDEGREES (degrees) the direction
void listSatelliteRow(int I, int number, const std::string& object, double mjd, double raHours, double deDegrees) {
  int year = 0, month = 0;
  double day = 0;
  const double whole = std::floor(mjd);
  long long ms = std::llround((mjd - whole) * 86400000.0);
  double dayStart = whole;
  if (ms >= 86400000LL) ms -= 86400000LL, dayStart += 1.0;
  MJDDAT(dayStart, year, month, day);
  const int hh = static_cast<int>(ms / 3600000LL);
  const int mm = static_cast<int>(ms / 60000LL % 60LL);
  const double ss = static_cast<double>(ms % 60000LL) / 1000.0;
  for (const auto& r : fmt::writeRecords("(I4,5X,I3,3X,A8,2X,I5,2I3,I4,I3,F7.3,F13.6,F13.5)",
                                         {I, number, padTo(object, 8), year, month, static_cast<int>(day), hh, mm, ss,
                                          raHours, deDegrees})) {
    if (UNITNR.LUOUT != 6) writeLine(6, r);
    writeLine(UNITNR.LUOUT, r);
  }
}

// A station's terrestrial position turned into the equator and equinox J2000.0: polar
// motion, sidereal time, nutation and precession.
// Given:    XSTA Earth-fixed position (m); MJD the epoch (UTC)
// Returned: B the position in the equator J2000.0 (m)
void stationInJ2000(const double xsta[3], double mjd, double b[3]) {
  double xp = 0, yp = 0, ut1utc = 0, gpsutc = 0;
  POLVAL(mjd, 0, xp, yp, ut1utc, gpsutc);
  const double W[3][3] = {{1.0, 0.0, -xp}, {0.0, 1.0, yp}, {xp, -yp, 1.0}};
  const double tt = mjd + 0.0005924074074074074;
  double P[3][3], N[3][3], R[3][3];
  PRECMT(2, 5.0, tt, P);
  NUTAMT(2, 2.0, tt, N);
  const double theta = GMSTRA(mjd + ut1utc) + N[1][0];
  ROTAXS(3, theta, R);
  double a[3];
  MATV3(xsta, W, a);
  MATTV3(a, R, b);
  MATTV3(b, N, a);
  MATTV3(a, P, b);
}

// A record repeating the station and epoch of an earlier one is the same observation
// twice (or two that contradict each other): both are used, with a warning naming
// them on LUERR, LUOUT and the console, so that one can be marked.
// Given:    LU and REC the file's unit and the record; OBS the observations stored,
//           STATIONNAMES their stations; MJD and STATION those of the record
void warnRepeatedEpoch(int lu, const std::string& rec, const FitkepObservations& OBS,
                       const std::vector<std::string>& stationNames, double mjd, const std::string& station) {
  for (int k = 0; k < OBS.NOBS; ++k) {
    if (OBS.TMJD[k] != mjd || stationNames[k] != trimRight(station)) continue;
    FilePlace p = placeOnUnit(lu);
    p.keyword = "OBSFIL";
    p.text = trimRight(rec).substr(0, 120);
    const std::vector<std::string> lines = faultLines(
        " ### SR BNGOBS: OBSERVATION " + std::to_string(OBS.NOBS + 1) +
            " REPEATS THE STATION AND EPOCH OF OBSERVATION " + std::to_string(k + 1) + "; BOTH ARE USED (MARK ONE)",
        p);
    for (int u : fitkepMessageUnits())
      for (const std::string& l : lines) writeLine(u, l);
    return;
  }
}

// One satellite record of 96 columns (station, object, MJD, right ascension in hours
// and declination in degrees as sexagesimal fields): checked, listed, its station
// placed in the equator J2000.0 and stored.  A record that cannot be read is skipped
// with a message.
// Given:    SRC.lu, SRC.name, SRC.ccdMode; REC the record
// Returned: OBS with one more observation: T and TMJD the epoch (MJD, UTC), the
//           direction (radians), the station's geocentric position (m, equator
//           J2000.0) and name; STATIONNAMES with the station's name
void satelliteRecord(const ObservationSource& src, const std::string& rec, FitkepObservations& OBS,
                     std::vector<std::string>& stationNames) {
  const int lu = src.lu;
  refuseCutRecord(lu, rec, 96, "BNGOBS");
  if (skipShortRecord(lu, rec, 96, "BNGOBS")) return;
  std::string station, object;
  double mjd = 0, raField = 0, deField = 0;
  // A record without a station (cut after its first columns) is unreadable too.
  if (fmt::read("(1X,A16,1X,A35,F17.9,F13.9,F13.8)", rec, {&station, &object, &mjd, &raField, &deField}) != 0 ||
      trimRight(station).empty()) {
    skipRecord(lu, OBS.NOBS + 1, trimRight(rec), 96);  // the whole record (96 columns)
    return;
  }
  checkSatelliteFields(lu, rec, raField, deField);
  checkEpochInPoleFile(lu, rec, mjd);
  double xsta[3] = {0, 0, 0};
  int number = 0;
  if (src.ccdMode == 1) {
    int rc = 0;
    GSTACCD(station, number, xsta, rc);
  } else {
    FilePlace asker = placeOnUnit(lu);
    asker.keyword = "OBSFIL";
    asker.text = trimRight(rec).substr(0, 120);
    satelliteStation(station, asker, number, xsta);
  }
  if (OBS.NOBS == 0) {
    OBS.TITLE = padTo(OBS.TITLE.substr(0, 32) + padTo(object, 35), 80);
    listTitle(OBS);
    listRecords("('  OBSERVATIONS'/'  ------------'//'  NR   STATION OBJECT     YYYY MM DD  HH MM SS.SSS',"
                "'      RA(H)        DE(DEG) '/)");
  }
  const double pi = CONSTS.PI != 0.0 ? CONSTS.PI : 3.141592653589793;
  auto sexa = [](double v) {
    double H, M, S;
    sexagesimalParts(v, H, M, S);
    return H + M / 60.0 + S / 3600.0;
  };
  const double raHours = sexa(raField), deDegrees = sexa(deField);
  const double ra = raHours * pi / 12.0, de = deDegrees * pi / 180.0;
  listSatelliteRow(OBS.NOBS + 1, number, object, mjd, raHours, deDegrees);
  double b[3];
  stationInJ2000(xsta, mjd, b);
  checkAboveHorizon(src.name, OBS.NOBS + 1, rec, station, ra, de, b);
  warnRepeatedEpoch(lu, rec, OBS, stationNames, mjd, station);
  OBS.push(mjd, ra, de, b, station);
  OBS.TMJD.push_back(mjd);
  stationNames.push_back(trimRight(station));
}

// A satellite's file: every record (blank lines are no observations).
// Given:    SRC (the file open at its start)
// Returned: OBS the observations; STATUS 2 when the table was full
void readSatellites(const ObservationSource& src, FitkepObservations& OBS, int& STATUS) {
  std::vector<std::string> stationNames;  // of the observations stored
  std::string rec;
  while (readLine(src.lu, rec)) {
    if (OBS.NOBS >= src.maxobs) {
      tableFull(src, false, STATUS);
      return;
    }
    if (trimRight(rec).empty()) continue;
    satelliteRecord(src, rec, OBS, stationNames);
  }
}
}  // namespace

void BNGOBS(int MODE, int MAXOBS, int& ISYS, int CCD_MODE, int AUTO, FitkepObservations& OBS, int& STATUS) {
  STATUS = 0;
  bngobsState().leftOut.clear();
  OBS.clear();
  OBS.TITLE = padTo(" ORBIT DETERMINATION FOR OBJECT ", 80);
  ObservationSource src;
  src.lu = openObservationFile(src.name);
  if (MODE != 1) ISYS = 0;
  src.maxobs = MAXOBS;
  src.isys = ISYS;
  src.ccdMode = CCD_MODE;
  src.autoMode = AUTO;
  // Minor planets: the celestial pole offsets of the observatories' nutation held
  // beyond the pole file's records, as the epochs there take its last values.
  if (MODE == 1) poleState().offsetsHeld = true;
  if (MODE == 1) readMinorPlanets(src, OBS, STATUS);
  else readSatellites(src, OBS, STATUS);
  closeUnit(src.lu);
  reportLeftOut(src.name);
  if (MODE == 1) reportTimeScales(OBS);
  // Without a single observation there is nothing to choose from or to fit.
  if (OBS.NOBS == 0) {
    FilePlace p;
    p.keyword = "OBSFIL";
    p.file = src.name;
    fileFault(" *** SR BNGOBS: NO OBSERVATIONS FOUND IN THE OBSERVATION FILE (KEYWORD OBSFIL)", p);
    EXITRC(2);
  }
  warnTimeOrder(OBS);
}

}  // namespace tl
