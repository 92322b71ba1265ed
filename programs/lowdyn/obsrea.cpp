// BNGOBS and OBSREA: angle observations and a-priori elements of LOWDYN.
#include "obsrea.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "calendar.h"
#include "constants.h"
#include "dimtst.h"
#include "elements.h"
#include "exitrc.h"
#include "files.h"
#include "fmt.h"
#include "getobs.h"
#include "getsta.h"
#include "pole.h"
#include "textutil.h"
#include "unitnr.h"
#include "units.h"
#include "vecmat.h"
#include "where.h"

namespace tl {

namespace {


[[noreturn]] void readError(const char* routine, const std::string& file, int line, const std::string& text) {
  FilePlace p;
  p.file = file;
  p.line = line;
  p.text = text;
  p.withText = true;
  fileFault(std::string(" *** SR ") + routine + ": ERROR READING FILE", p);
  EXITRC(2);
}

// Largest depression below the observer's horizon an observed direction may have, in
// degrees: refraction lifts a direction about 0.6 degrees at the horizon and a
// mountain station sees some 2 degrees below its horizon, so that 5 degrees
// leaves room for both.  A direction further down passes through the Earth: a wrong
// station, epoch or angle that would be fitted without a word.
constexpr double kMaxDepression = 5.0;

// Elevation in degrees of the unit direction U above the plane normal to the
// geocentric station vector R (both of one frame); 90 when R is no position
// (|R| below 1000 km: a geocentric observer).
double elevationDegrees(const double u[3], const double r[3]) {
  const double d = norm(r);
  if (!(d > 1.0e6)) return 90.0;
  const double s = (dot(u, r)) / d;
  return std::asin(std::max(-1.0, std::min(1.0, s))) * 180.0 / 3.141592653589793;
}

// A listing line on the program output and, when that is not the console, on the console too.
void listLine(const std::string& line) {
  writeLine(UNITNR.LUOUT, line);
  if (UNITNR.LUOUT != 6) writeLine(6, line);
}

}  // namespace

std::string packedAngleFault(const std::string& field, bool rightAscension) {
  double v = 0.0;
  if (readRealAsWritten(field, v) != FIELD_NUMBER) return "NOT A NUMBER";
  std::string t = trimRight(field);
  t = t.substr(t.find_first_not_of(' '));
  // Exponent forms and signs aside, the digits after the point are MMSSsss.
  if (t.find_first_of("EeDd") != std::string::npos) return "NOT IN THE PACKED FORM (AN EXPONENT)";
  const bool negative = t[0] == '-';
  if (rightAscension && negative) return "NEGATIVE (HOURS 0 TO BELOW 24)";
  const std::size_t point = t.find('.');
  std::string digits = point == std::string::npos ? std::string() : t.substr(point + 1);
  if (digits.size() < 4) digits.append(4 - digits.size(), '0');
  const int minutes = std::stoi(digits.substr(0, 2));
  const double seconds = std::stod(digits.substr(2, 2) + "." + digits.substr(4) + "0");
  if (minutes >= 60) return "MINUTES " + digits.substr(0, 2) + " (0 TO 59)";
  if (seconds >= 60.0) return "SECONDS " + digits.substr(2, 2) + " (0 TO BELOW 60)";
  const double whole = std::fabs(unpackAngle(v));
  if (rightAscension && !(whole < 24.0)) return "HOURS 24 OR MORE (0 TO BELOW 24)";
  if (!rightAscension && !(whole <= 90.0)) return "BEYOND 90 DEGREES";
  return {};
}

double unpackAngle(double v) {
  const double h = std::trunc(v);
  const double m = std::trunc(100.0 * v - 100.0 * h);
  const double s = 10000.0 * v - 10000.0 * h - 100.0 * m;
  return h + m / 60.0 + s / 3600.0;
}

namespace {

// One record of OBSFIL as read: its line and line number, the station, the object,
// the epoch (MJD, UTC) and the packed right ascension and declination.
struct DirectionRecord {
  std::string line, station, object;
  long lineNumber = 0;
  double epoch = 0, ra = 0, de = 0;
};

// The record LINE (line LINENUMBER of FILE, open on LFN) decoded and checked into R:
// the columns the layout passes over blank, nothing beyond its last column, one
// number a field as written, packed angles in range, a finite epoch the listing holds
// and a station name.  A faulty record ends the run naming OBSFIL, the file, the line
// and the field.
void readDirectionRecord(int lfn, const std::string& file, const std::string& line, long lineNumber,
                         DirectionRecord& r) {
  auto refuse = [&](const std::string& what, const std::string& field = {}) {
    FilePlace p = placeOnUnit(lfn);
    p.keyword = "OBSFIL";
    p.field = field;
    p.text = line;
    p.withText = true;
    fileFault(" *** SR BNGOBS: " + what, p, {},
              {"A RECORD HOLDS (1X,A16,1X,A35,F17.9,F13.9,F13.8): STATION, OBJECT,",
               "EPOCH (MJD, UTC), RIGHT ASCENSION HH.MMSSsss, DECLINATION DD.MMSSsss"});
    closeUnit(lfn);
    EXITRC(2);
  };
  // A record shorter than its layout (cut in the file, or the file ending inside
  // it) would be read with blanks, that is zeros, in its last fields.
  if (trimRight(line).size() < BNGOBS_RECLEN)
    refuse(FileUnits::instance().lastRecordUnended(lfn)
               ? "THE FILE ENDS INSIDE A RECORD (" + std::to_string(trimRight(line).size()) + " OF " +
                     std::to_string(BNGOBS_RECLEN) + " COLUMNS, NO LINE END) (KEYWORD OBSFIL)"
               : "RECORD SHORTER THAN ITS LAYOUT (" + std::to_string(trimRight(line).size()) + " OF " +
                     std::to_string(BNGOBS_RECLEN) + " COLUMNS) (KEYWORD OBSFIL)");
  // Columns the layout passes over, and columns beyond its last field, must be
  // blank: a character there is a value shifted out of its field (or running past it).
  if (line[0] != ' ')
    refuse("CHARACTER IN A COLUMN THE LAYOUT DOES NOT READ (KEYWORD OBSFIL)",
           "COLUMN 1 (BLANK, OR '#', '!', '*' FOR A COMMENT LINE)");
  if (line[17] != ' ')
    refuse("CHARACTER IN A COLUMN THE LAYOUT DOES NOT READ (KEYWORD OBSFIL)", "COLUMN 18 (BETWEEN STATION AND OBJECT)");
  if (trimRight(line).size() > BNGOBS_RECLEN)
    refuse("VALUE RUNNING PAST THE LAST COLUMN OF THE LAYOUT (KEYWORD OBSFIL)",
           "COLUMNS FROM " + std::to_string(BNGOBS_RECLEN + 1) + " ON (THE DECLINATION ENDS IN COLUMN " +
               std::to_string(BNGOBS_RECLEN) + ")");
  r.line = line;
  r.lineNumber = lineNumber;
  if (fmt::read("(1X,A16,1X,A35,F17.9,F13.9,F13.8)", line, {&r.station, &r.object, &r.epoch, &r.ra, &r.de}) != 0)
    readError("BNGOBS", file, static_cast<int>(lineNumber), line);
  // The numbers as written: one number a field (no blank inside), a number without
  // a decimal point taken as written (no implied decimals), no blank field.
  struct NumberField {
    std::size_t first, width;
    const char* name;
    double* target;
  };
  for (const NumberField& f : {NumberField{54, 17, "EPOCH", &r.epoch}, NumberField{71, 13, "RIGHT ASCENSION", &r.ra},
                               NumberField{84, 13, "DECLINATION", &r.de}}) {
    const std::string text = line.substr(f.first - 1, f.width);
    const FieldRead fr = readRealAsWritten(text, *f.target);
    const std::string cols = " (COLUMNS " + std::to_string(f.first) + "-" + std::to_string(f.first + f.width - 1) + ")";
    if (fr == FIELD_BLANK) refuse("BLANK FIELD (KEYWORD OBSFIL)", std::string(f.name) + cols);
    if (fr == FIELD_BAD) refuse("FIELD THAT HOLDS NO NUMBER (KEYWORD OBSFIL)", std::string(f.name) + cols);
    if (f.target == &r.epoch) continue;
    const std::string fault = packedAngleFault(text, f.target == &r.ra);
    if (!fault.empty()) refuse("ANGLE OUT OF RANGE (KEYWORD OBSFIL)", std::string(f.name) + cols + ": " + fault);
  }
  // An epoch the calendar and the listing cannot hold (not finite, or beyond the
  // listing's five-digit years) is a read error of its record.
  if (!(std::fabs(r.epoch) <= BNGOBS_MAXMJD)) readError("BNGOBS", file, static_cast<int>(lineNumber), line);
  // A record without a station name belongs to no station.
  if (trimRight(r.station).find_first_not_of(' ') == std::string::npos)
    refuse("RECORD WITHOUT A STATION NAME (COLUMNS 2-17) (KEYWORD OBSFIL)");
}

// Every record of FILE (open on LFN, closed here), at most BNGOBS_MAXREC: blank lines
// and comment lines ('#', '!' or '*' in column 1, which the layout does not read)
// passed over, every other record decoded and checked.
std::vector<DirectionRecord> readDirectionRecords(int lfn, const std::string& file) {
  std::vector<DirectionRecord> records;
  std::string line;
  long lineNumber = 0;
  while (static_cast<int>(records.size()) < BNGOBS_MAXREC && readLine(lfn, line)) {
    ++lineNumber;
    // A blank line holds no observation (an editor's last line).
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    // Tabs at the end of a record are trailing blanks, as an editor shows them.
    line.erase(line.find_last_not_of(" \t") + 1);
    if (line[0] == '#' || line[0] == '!' || line[0] == '*') continue;
    DirectionRecord r;
    readDirectionRecord(lfn, file, line, lineNumber, r);
    records.push_back(std::move(r));
  }
  closeUnit(lfn);
  return records;
}

// The order of RECORDS (of FILE) by epoch, stable for equal epochs (several stations at
// one epoch keep the order of the file).  A file out of order is said once, with its
// first line out of order; a station observing twice at one epoch is named with both
// lines.
std::vector<std::size_t> timeOrder(const std::vector<DirectionRecord>& records, const std::string& file) {
  std::vector<std::size_t> order(records.size());
  for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return records[a].epoch < records[b].epoch; });
  auto place = [&](const DirectionRecord& r) {
    FilePlace p;
    p.keyword = "OBSFIL";
    p.file = file;
    p.line = r.lineNumber;
    p.text = r.line;
    return p;
  };
  for (std::size_t k = 1; k < records.size(); ++k) {
    if (records[k].epoch >= records[k - 1].epoch) continue;
    fileFault(" ### SR BNGOBS: OBSERVATIONS NOT IN TIME ORDER (FIRST LINE OUT OF ORDER BELOW)", place(records[k]), {},
              {"THE OBSERVATIONS ARE TAKEN IN THE ORDER OF THEIR EPOCHS (THE LISTING'S NUMBERS)"});
    break;
  }
  for (std::size_t k = 1; k < order.size(); ++k) {
    const DirectionRecord& b = records[order[k]];
    for (std::size_t j = k; j-- > 0 && records[order[j]].epoch == b.epoch;) {
      const DirectionRecord& a = records[order[j]];
      if (trimRight(a.station) != trimRight(b.station)) continue;
      fileFault(" ### SR BNGOBS: STATION AND EPOCH OF LINE " + std::to_string(a.lineNumber) + " REPEATED", place(b), {},
                {"BOTH OBSERVATIONS ARE USED"});
      break;
    }
  }
  return order;
}

// The listing's line of observation NUMBER, REC, seen from the station of number
// STATION: the epoch to the millisecond, carried into the minute, hour and day (59.9996
// s is listed as the next minute's 0.000 s, never as 60.000), right ascension (hours)
// and declination (degrees) ALPHA, DELTA (radians).  The observation number in six
// columns: every record the reader takes (up to BNGOBS_MAXREC) fits; the columns from
// the station number on are those of the layout.
std::string observationLine(int number, int station, const DirectionRecord& rec, double alpha, double delta) {
  const double pi = CONSTS.PI;
  double mjd0 = std::floor(rec.epoch);
  long long ms = std::llround((rec.epoch - mjd0) * 86400000.0);
  if (ms >= 86400000LL) {
    mjd0 += 1.0;
    ms -= 86400000LL;
  }
  int year = 0, month = 0;
  double day = 0;
  MJDDAT(mjd0, year, month, day);
  const int hour = static_cast<int>(ms / 3600000LL), minute = static_cast<int>(ms / 60000LL % 60LL);
  const double second = static_cast<double>(ms % 60000LL) / 1000.0;
  return fmt::write("(I6,3X,I3,3X,A8,2X,I5,2I3,I4,I3,F7.3,F13.6,F13.5)",
                    {number, station, rec.object.substr(0, 8), year, month, static_cast<int>(std::lround(day)), hour,
                     minute, second, alpha * 12.0 / pi, delta * 180.0 / pi});
}

// The inertial position R (m, J2000.0) of the station at the Earth-fixed XYZ at the
// UTC epoch EPOCH (no GPS-UTC in the sidereal time), with the pole file's values; a
// direction U from it more than kMaxDepression below the horizon ends the run naming
// the record (ASKER) and the station.
void stationPosition(const std::array<double, 3>& xyz, double epoch, const double u[3], const FilePlace& asker,
                     const std::string& station, double r[3]) {
  double xp = 0, yp = 0, ut1utc = 0, gpsutc = 0, m[3][3];
  POLVAL(epoch, 0, xp, yp, ut1utc, gpsutc);
  earthFixedToInertial(epoch, xp, yp, ut1utc, 0.0, m);
  MATV3(xyz.data(), m, r);
  const double elevation = elevationDegrees(u, r);
  if (elevation < -kMaxDepression) {
    FilePlace p = asker;
    std::string e = fmt::write("(F7.2)", {elevation}), lim = fmt::write("(F5.1)", {-kMaxDepression});
    LFTADJ(e);
    LFTADJ(lim);
    e = trimRight(e);
    lim = trimRight(lim);
    p.field = "ELEVATION " + e + " DEG, BELOW " + lim + " DEG, STATION " + trimRight(station);
    fileFault(" *** SR BNGOBS: OBSERVED DIRECTION BELOW THE OBSERVER'S HORIZON (KEYWORD OBSFIL)", p);
    EXITRC(2);
  }
}

}  // namespace

void BNGOBS(int mode, AngleObservations& obs, int& irc) {
  irc = 0;
  obs = AngleObservations();
  obs.title = padTo(" ORBIT DETERMINATION FOR OBJECT ", 80);
  const std::string dateLine = " DATE: " + CONSTS.DATE + " TIME: " + CONSTS.TIME;
  std::string file;
  int krc = 0;
  GTFLNA(1, "OBSFIL", file, krc);
  const int lfn = UNITNR.LUWORK;
  int iostat = 0;
  OPNFIL(lfn, file, "OLD", "FORMATTED", "READONLY", "", iostat);
  OPNERR(UNITNR.LUERR, lfn, iostat, file, "BNGOBS");
  if (mode != 2) {
    closeUnit(lfn);
    return;
  }
  // Every record is read whole before any is used: the records are taken in the
  // order of their epochs, whatever the order of the file.
  const std::vector<DirectionRecord> records = readDirectionRecords(lfn, file);
  const double pi = CONSTS.PI;
  for (std::size_t k : timeOrder(records, file)) {
    const DirectionRecord& rec = records[k];
    FilePlace asker;
    asker.keyword = "OBSFIL";
    asker.file = file;
    asker.line = rec.lineNumber;
    asker.text = rec.line;
    StationCoordinates st;
    st.names = {rec.station};
    GETSTA(st, GETSTA_MAXSTA, &asker);
    if (obs.epoch.empty()) {
      // The object of the first observation, whole (the rows below hold its first 8
      // characters): the title names it from column 33.
      obs.title = padTo(" ORBIT DETERMINATION FOR OBJECT " + trimRight(rec.object), 80);
      for (const std::string& l :
           {std::string(), std::string(), trimRight(obs.title), std::string(), dateLine, " " + std::string(76, '-'),
            std::string(), std::string("  OBSERVATIONS"), std::string("  ------------"), std::string(),
            std::string("    NR STATION OBJECT     YYYY MM DD  HH MM SS.SSS      RA(H)        DE(DEG) "),
            std::string()})
        listLine(l);
    }
    const double alpha = unpackAngle(rec.ra) / 12.0 * pi;
    const double delta = unpackAngle(rec.de) / 180.0 * pi;
    listLine(observationLine(static_cast<int>(obs.epoch.size()) + 1, st.numbers[0], rec, alpha, delta));
    obs.epoch.push_back(rec.epoch);
    obs.radec.push_back({alpha, delta});
    const double u[3] = {std::cos(alpha) * std::cos(delta), std::sin(alpha) * std::cos(delta), std::sin(delta)};
    obs.unit.push_back({u[0], u[1], u[2]});
    obs.stationNumber.push_back(st.numbers[0]);
    double r[3];
    stationPosition(st.xyz[0], rec.epoch, u, asker, rec.station, r);
    obs.station.push_back({r[0], r[1], r[2]});
  }
}

void OBSREA(int maxobs, AngleData& d) {
  d = AngleData();
  int irc = 0;
  BNGOBS(2, d.obs, irc);
  const int nobs = static_cast<int>(d.obs.epoch.size());
  int st = 0;
  DIMTST(1, 1, 2, "OBSREA", "MAXEPO", "OBSERVATIONS", "", nobs, maxobs, st);
  for (const auto& rd : d.obs.radec) {
    d.values.push_back({rd[0], rd[1], 0.0});
    d.kind.push_back(3);
  }

  std::string file;
  GTFLNA(1, "ELEAPR", file, irc);
  const int lfn = UNITNR.LU999;
  int iostat = 0;
  OPNFIL(lfn, file, "OLD", "FORMATTED", "READONLY", "", iostat);
  OPNERR(UNITNR.LUERR, lfn, iostat, file, "OBSREA");
  std::string line;
  int lineNumber = 0;
  auto next = [&]() {
    ++lineNumber;
    if (!readLine(lfn, line)) readError("OBSREA", file, lineNumber, "(END OF FILE)");
    return line;
  };
  for (int i = 0; i < 3; ++i) next();
  if (fmt::read("(23X,F20.9)", next(), {&d.refEpoch}) != 0) readError("OBSREA", file, lineNumber, line);
  d.fileEpoch = d.refEpoch;
  next();
  next();
  for (double& x : d.ele)
    if (fmt::read("(7X,F20.6)", next(), {&x}) != 0) readError("OBSREA", file, lineNumber, line);
  closeUnit(lfn);

  const int lu = UNITNR.LUOUT;
  for (const std::string& l : {std::string(), std::string(), std::string(), std::string(" A Priori Elements"),
                               std::string(" -----------------"), std::string()})
    writeLine(lu, l);
  writeLine(lu, fmt::write("(' Reference Epoch (MJD)=',F19.9)", {d.refEpoch}));
  writeLine(lu, fmt::write("(' A    =',F20.6,' (M)')", {d.ele[0]}));
  writeLine(lu, fmt::write("(' E    =',F20.10,' ---')", {d.ele[1]}));
  writeLine(lu, fmt::write("(' I    =',F20.7,' (DEG)')", {d.ele[2]}));
  writeLine(lu, fmt::write("(' NODE =',F20.7,' (DEG)')", {d.ele[3]}));
  writeLine(lu, fmt::write("(' PER  =',F20.7,' (DEG)')", {d.ele[4]}));
  writeLine(lu, fmt::write("(' TPER =',F20.7,' (SEC)')", {d.ele[5]}));
  writeLine(lu, "");
  for (int k = 2; k <= 4; ++k) d.ele[k] = d.ele[k] / 180.0 * CONSTS.PI;

  // Propagated to the first observation; without observations the elements stay.
  if (nobs == 0) return;
  const double dt = (d.obs.epoch[0] - d.refEpoch) * 86400.0;
  double r[3], v[3];
  ELEXYZ(CONSTS.GM, d.ele[0], d.ele[1], d.ele[2], d.ele[3], d.ele[4], d.ele[5], dt, r, v);
  d.refEpoch = d.obs.epoch[0];
  XYZELE(CONSTS.GM, 0.0, r, v, d.ele[0], d.ele[1], d.ele[2], d.ele[3], d.ele[4], d.ele[5]);
  for (int j = 0; j < 3; ++j) {
    d.state[j] = r[j];
    d.state[3 + j] = v[j];
  }
}

}  // namespace tl
