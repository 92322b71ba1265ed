// RDPREH and RDPREI: precise orbit file reader.
#include "rdpre.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "calendar.h"
#include "exitrc.h"
#include "files.h"
#include "fmt.h"
#include "precorb.h"
#include "satnum.h"
#include "textutil.h"
#include "unitnr.h"
#include "units.h"
#include "where.h"

namespace tl {

namespace {

const std::string B17(17, ' ');

char ch(const std::string& s) { return s.empty() ? ' ' : s[0]; }
bool startsWith(const std::string& s, const char* p) { return s.rfind(p, 0) == 0; }

void message(const std::vector<std::string>& lines) {
  const int lu = UNITNR.LUERR;
  writeLine(lu, "");
  for (const auto& l : lines) writeLine(lu, l);
  writeLine(lu, "");
}

// A header that cannot be read: the message, the file and unit, then the keyword that
// named the file and the line at fault with its text (LINE 0: the end of the file).
[[noreturn]] void headerError(const std::string& what, const std::string& name, int lfn,
                              const std::string& text = {}, const std::string& field = {}, long lineNumber = 0) {
  std::vector<std::string> l = {" *** SR RDPREH : " + what, B17 + "FILE NAME : " + trimRight(name),
                                B17 + "FILE UNIT : " + fmt::write("(I6)", {lfn})};
  if (!text.empty() || !field.empty()) {
    FilePlace p;
    p.file = name;
    p.line = lineNumber > 0 ? lineNumber : FileUnits::instance().lineNumber(lfn);
    p.field = field;
    p.text = text;
    p.withText = true;
    for (const std::string& w : whereLines(p))
      if (w.find("FILE NAME :") == std::string::npos) l.push_back(" " + w);
  }
  message(l);
  EXITRC(2);
}

[[noreturn]] void tooManySatellites(const char* routine, int nsat, int maxsat, const std::string& name) {
  message({std::string(" *** SR ") + routine + " : NUMBER OF SAT. (NSAT) > MAXIMUM",
           B17 + "NUMBER OF SATELLITES : " + fmt::write("(I3)", {nsat}),
           B17 + "MAXIMUM NUMBER OF SAT. ALLOWED : " + fmt::write("(I3)", {maxsat}),
           B17 + "FILE NAME: " + name});
  EXITRC(2);
}

// The number of satellite lines the count of the first SP3 satellite line needs
// (0 when there is no line or its count does not decode).
std::size_t nsatWanted(const std::vector<std::string>& satLines, bool sp3d) {
  int n = 0;
  if (satLines.empty() || fmt::read(sp3d ? "(3X,I3)" : "(4X,I2)", satLines.front(), {&n}) != 0 || n <= 0) return 0;
  return static_cast<std::size_t>((n + 16) / 17);
}

// Reads header lines; the end of the file or a field that does not decode ends the run.
class HeaderLines {
 public:
  HeaderLines(int lfn, const std::string& name) : lfn_(lfn), name_(name) {}
  std::string next() {
    std::string line;
    if (!readLine(lfn_, line)) headerError("NO COMPLETE HEADER FOUND", name_, lfn_);
    return line.substr(0, 80);
  }
  // LINE decoded through LAYOUT; NUMBER: its line number (0: the line last read).
  void decode(std::string_view layout, const std::string& line, const std::vector<fmt::Target>& t, long number = 0) {
    if (fmt::read(layout, line, t) != 0) headerError("FILE READING FAILED", name_, lfn_, line, {}, number);
  }
  // Next line, or false at the end of the file.
  bool nextOrEnd(std::string& line) {
    if (!readLine(lfn_, line)) return false;
    line = line.substr(0, std::min<std::size_t>(line.size(), 80));
    return true;
  }
  [[noreturn]] void fault(const std::string& what, const std::string& line, const std::string& field = {},
                          long number = 0) {
    headerError(what, name_, lfn_, line, field, number);
  }
  void skip(int n) {
    for (int i = 0; i < n; ++i) next();
  }

 private:
  int lfn_;
  std::string name_;
};

}  // namespace

int precSlots(int IFRMAT) { return IFRMAT <= 1 ? 34 : PREC_SLOTS_D; }

int precSatelliteNumber(char SYSCHR, int NUMBER) {
  const char c = SYSCHR == ' ' ? 'G' : SYSCHR;
  for (int i = 0; i < 10; ++i)
    if (SYSTEM_CHARS[i] == c && c != ' ') {
      int svn = 0;
      CHR2SVN(NUMBER, c, svn);
      return svn;
    }
  return -(100 * static_cast<int>(static_cast<unsigned char>(c)) + NUMBER);
}

std::string precSatelliteText(int SVN) {
  char buf[16];
  if (SVN < -100) {
    const int code = -SVN / 100, number = -SVN % 100;
    std::snprintf(buf, sizeof buf, "%c%02d", static_cast<char>(code), number);
    return buf;
  }
  if (SVN >= 0 && SVN <= 999 && SYSTEM_CHARS[SVN / 100] != ' ') {
    std::snprintf(buf, sizeof buf, "%c%02d", SYSTEM_CHARS[SVN / 100], SVN % 100);
    return buf;
  }
  return std::to_string(SVN);
}

void RDPREH(const std::string& FILNAM, int LFN, PreciseOrbitHeader& h) {
  const int lfn = LFN == -1 ? UNITNR.LU999 : LFN;
  int iostat = 0;
  OPNFIL(lfn, FILNAM, "OLD", "FORMATTED", "READONLY", "", iostat);
  OPNERR(UNITNR.LUERR, lfn, iostat, FILNAM, "RDPREH");
  h = PreciseOrbitHeader();
  HeaderLines in(lfn, FILNAM);

  std::string l1;
  do l1 = in.next();
  while (!(startsWith(l1, "#") || (l1.size() > 1 && l1[1] == '#')));
  const long n1 = FileUnits::instance().lineNumber(lfn);  // line number of header line 1
  const std::string l2 = in.next();

  if (l2.size() >= 3 && l2.compare(1, 2, "##") == 0) {
    h.ifrmat = 0;
  } else if (startsWith(l2, "##")) {
    const bool vel = l1.size() >= 3 && l1[2] == 'V';
    h.ifrmat = startsWith(l1, "#c") || startsWith(l1, "#d") ? (vel ? 5 : 4) : (vel ? 3 : 2);
  } else {
    h.ifrmat = 1;
  }

  // SP3-d ("#d"): read as SP3-c, with its longer satellite list and comment block.
  const bool sp3d = h.ifrmat >= 4 && startsWith(l1, "#d");
  h.version = h.ifrmat <= 1 ? ' ' : l1.size() > 1 ? l1[1] : ' ';
  int mjd = 0;
  double fraction = 0.0;
  int nsat = 0;
  std::vector<int> numbers(PREC_SLOTS, 0);
  std::vector<char> chars(PREC_SLOTS, ' ');
  std::vector<int> accuracy(PREC_SLOTS, 0);
  if (h.ifrmat <= 1) {
    std::string typ, agency, coo;
    std::vector<fmt::Target> sat;
    if (h.ifrmat == 0) {
      in.decode("(32X,I6,1X,A1,1X,A3)", l1, {&h.nepo, &typ, &agency}, n1);
      in.decode("(4X,F14.7,3X,I5,3X,F15.14)", l2, {&h.interval, &mjd, &fraction});
      sat = {&nsat};
      for (int i = 0; i < 17; ++i) sat.push_back(&numbers[static_cast<std::size_t>(i)]);
      in.decode("(4X,I3,3X,17I2)", in.next(), sat);
      sat.clear();
      for (int i = 17; i < 34; ++i) sat.push_back(&numbers[static_cast<std::size_t>(i)]);
      sat.push_back(&coo);
      in.decode("(4X,17I2,A2)", in.next(), sat);
    } else {
      in.decode("(32X,F14.7,1X,I5,1X,F15.14,1X,I6,A1,1X,A3)", l1,
                {&h.interval, &mjd, &fraction, &h.nepo, &typ, &agency}, n1);
      sat = {&nsat};
      for (int i = 0; i < 34; ++i) sat.push_back(&numbers[static_cast<std::size_t>(i)]);
      sat.push_back(&coo);
      in.decode("(3X,I2,1X,34I2,A2)", l2, sat);
    }
    h.orbitType = typ;
    h.agency = agency;
    h.coordSys = coo;
  } else {
    in.decode("(32X,I7,1X,A5,1X,A5,1X,A3,1X,A4)", l1, {&h.nepo, &h.dataUsed, &h.coordSys, &h.orbitType, &h.agency},
              n1);
    in.decode("(24X,F14.8,1X,I5,1X,F15.13)", l2, {&h.interval, &mjd, &fraction});
    // The header records after line 2 are known by their identifiers, in this order:
    // "+" satellite lines (the first with the count), "++" accuracy lines, "%c", "%f"
    // and "%i" lines, "/*" comment lines.  The first line of none of them ends the
    // header: it must be the first epoch line ("* ") or the "EOF" line.  No count of
    // lines is assumed (SP3-c has at least four comment lines, files of other
    // producers fewer or more; SP3-d as many satellite lines as its count needs).
    enum Kind { SATS, ACCURACY, CHARS, FLOATS, INTS, COMMENTS, END };
    static const char* const kindName[] = {"+ (SATELLITES)", "++ (ACCURACIES)", "%c", "%f", "%i", "/* (COMMENT)"};
    auto kindOf = [](const std::string& line) {
      if (startsWith(line, "++")) return ACCURACY;
      if (startsWith(line, "+")) return SATS;
      if (startsWith(line, "%f")) return FLOATS;
      if (startsWith(line, "%i")) return INTS;
      // "%c" (this system's writer puts the file's system character after the '%'
      // of SP3-a line 13).
      if (startsWith(line, "%")) return CHARS;
      if (startsWith(line, "/*")) return COMMENTS;
      return END;
    };
    std::vector<std::string> satLines, accLines;
    std::vector<long> satNo, accNo;  // their line numbers
    int nchars = 0, nfloats = 0, ncomments = 0;
    Kind last = SATS;
    std::string line;
    bool ended = false;
    while (true) {
      if (!in.nextOrEnd(line)) {
        ended = true;
        break;
      }
      const Kind k = kindOf(line);
      if (k == END) break;
      if (k < last)
        in.fault("HEADER LINE OUT OF ORDER", line,
                 std::string("A ") + kindName[k] + " LINE AFTER A " + kindName[last] + " LINE");
      last = k;
      switch (k) {
        case SATS:
          satLines.push_back(line);
          satNo.push_back(FileUnits::instance().lineNumber(lfn));
          break;
        case ACCURACY:
          accLines.push_back(line);
          accNo.push_back(FileUnits::instance().lineNumber(lfn));
          break;
        case CHARS:
          // The first %c line of SP3-c: file type and time system.
          if (nchars++ == 0 && h.ifrmat >= 4) in.decode("(3X,A2,4X,A3)", line, {&h.fileType, &h.timeSystem});
          break;
        case FLOATS:
          // The first %f line of SP3-c: the bases of the accuracy exponents.
          if (nfloats++ == 0 && h.ifrmat >= 4) in.decode("(3X,F10.7,1X,F12.7)", line, {&h.basePos, &h.baseClk});
          break;
        case COMMENTS:
          // The first four comment lines are kept.
          if (ncomments < 4) in.decode("(3X,A57)", line, {&h.comments[ncomments]});
          ++ncomments;
          break;
        default:
          break;
      }
    }
    const std::size_t wanted = nsatWanted(satLines, sp3d);
    if (ended && (satLines.empty() || accLines.size() < std::min(wanted, satLines.size()) || (h.ifrmat >= 4 && (nchars == 0 || nfloats == 0))))
      headerError("NO COMPLETE HEADER FOUND", FILNAM, lfn);
    if (satLines.empty()) {
      in.fault("HEADER WITHOUT ITS SATELLITE LINES", line, "A LINE BEGINNING '+' EXPECTED AFTER LINE 2");
    }
    // The satellite lines: 17 identifiers each, the first with the count (SP3 a and c:
    // I2 in columns 5-6; SP3-d: I3 in columns 4-6).
    const std::size_t nlines = satLines.size();
    std::vector<std::string> sys(17 * nlines);
    numbers.assign(sys.size(), 0);
    chars.assign(sys.size(), ' ');
    accuracy.assign(sys.size(), 0);
    for (std::size_t l = 0; l < nlines; ++l) {
      std::vector<fmt::Target> t;
      if (l == 0) t.push_back(&nsat);
      for (std::size_t k = 17 * l; k < 17 * l + 17; ++k) {
        t.push_back(&sys[k]);
        t.push_back(&numbers[k]);
      }
      in.decode(l > 0 ? "(9X,17(A1,I2))" : sp3d ? "(3X,I3,3X,17(A1,I2))" : "(4X,I2,3X,17(A1,I2))", satLines[l], t,
                satNo[l]);
    }
    for (std::size_t k = 0; k < sys.size(); ++k) chars[k] = ch(sys[k]);
    const std::size_t needed = nsat > 0 ? static_cast<std::size_t>((nsat + 16) / 17) : 0;
    if (nsat >= 0 && nsat <= (sp3d ? PREC_SLOTS_D : PREC_SLOTS) && nlines < needed)
      in.fault("HEADER WITH TOO FEW SATELLITE LINES", satLines.front(),
               std::to_string(nsat) + " SATELLITES NEED " + std::to_string(needed) + " LINES BEGINNING '+', FOUND " +
                   std::to_string(nlines),
               satNo.front());
    for (std::size_t l = 0; l < accLines.size() && l < nlines; ++l) {
      std::vector<fmt::Target> t;
      for (std::size_t k = 17 * l; k < 17 * l + 17; ++k) t.push_back(&accuracy[k]);
      in.decode("(9X,17(1X,I2))", accLines[l], t, accNo[l]);
    }
    if (accLines.size() < std::min(needed, nlines))
      in.fault("HEADER WITH TOO FEW ACCURACY LINES", accLines.empty() ? satLines.back() : accLines.back(),
               std::to_string(needed) + " LINES BEGINNING '++' NEEDED, FOUND " + std::to_string(accLines.size()),
               accLines.empty() ? satNo.back() : accNo.back());
    if (h.ifrmat >= 4 && (nchars == 0 || nfloats == 0))
      in.fault("SP3-C HEADER WITHOUT ITS %c OR %f LINE", ended ? std::string() : line,
               "FILE TYPE AND TIME SYSTEM (FIRST %c LINE) AND ACCURACY BASES (FIRST %f LINE) NEEDED");
    if (!ended) {
      if (!startsWith(line, "* ") && !startsWith(line, "EOF"))
        in.fault("LINE OF NO HEADER RECORD BEFORE THE FIRST EPOCH", line,
                 "THE HEADER ENDS WITH ITS '/*' LINES; THE FIRST EPOCH LINE BEGINS '* '");
      FileUnits::instance().backspace(lfn);
    }
  }

  // A count beyond the header's slots would read identifiers the file never wrote.
  const int slots = sp3d ? PREC_SLOTS_D : h.ifrmat <= 1 ? 34 : PREC_SLOTS;
  if (nsat > slots) tooManySatellites("RDPREH", nsat, slots, trimRight(FILNAM));
  h.nsat = nsat;
  h.satnum.assign(static_cast<std::size_t>(std::max(nsat, 0)), 0);
  h.accuracy.assign(accuracy.begin(), accuracy.begin() + std::max(nsat, 0));
  for (int i = 0; i < nsat; ++i)
    h.satnum[static_cast<std::size_t>(i)] =
        precSatelliteNumber(chars[static_cast<std::size_t>(i)], numbers[static_cast<std::size_t>(i)]);
  h.tfirst = mjd + fraction;
  if (LFN == -1) closeUnit(lfn);
}

namespace {

// State of one RDPREI call: the unit, the file name and keyword for messages, the
// epoch being read.
struct EpochReader {
  int lfn;
  std::string name;
  std::string keyword;
  int year = 0, month = 0, day = 0, hour = 0, minute = 0;
  double second = 0;

  // Where the line being read lies: the keyword, the file, the line, the field and
  // the line's text.
  FilePlace place(const std::string& field = {}, const std::string& line = {}) const {
    FilePlace p;
    p.keyword = keyword;
    p.file = name;
    p.line = FileUnits::instance().lineNumber(lfn);
    p.field = field;
    p.text = line;
    return p;
  }
  // An epoch line whose date or time field lies outside its range.  Second 60 (to
  // below 61) at 23:59 (UTC) or 02:59 (GLONASS time, UTC + 3 h) passes, marked in
  // SIXTY: the caller alone knows whether the file's time scale has a leap second there.
  void checkFields(const std::string& line, bool& sixty) const {
    sixty = (hour == 23 || hour == 2) && minute == 59 && second >= 60.0 && second < 61.0;
    const std::string fault = calendarFieldFault(year, month, day, hour, minute, sixty ? second - 1.0 : second);
    if (fault.empty()) return;
    fileFault(" *** SR RDPREI : EPOCH FIELD OUT OF RANGE", place(fault, line));
    EXITRC(2);
  }

  bool next(std::string& line) { return readLine(lfn, line); }
  void back() { FileUnits::instance().backspace(lfn); }

  // The keyword and the line number after the file name, when the caller named the keyword.
  void context(std::vector<std::string>& l) const {
    if (keyword.empty()) return;
    FilePlace p = place();
    p.file.clear();
    for (const std::string& w : whereLines(p)) l.push_back(w);
  }
  [[noreturn]] void readingError() const {
    std::vector<std::string> l = {" *** SR RDPREI : READING ERROR",
                                  B17 + "EPOCH:" + fmt::write("(I5,4I3,F6.2)", {year, month, day, hour, minute, second}),
                                  B17 + "FILE NAME: " + name};
    context(l);
    message(l);
    EXITRC(2);
  }
  // The epoch being read, after the label of a message line.
  std::string epochText() const {
    return fmt::write("(I5,4I3,F6.2)", {year, month, day, hour, minute, second});
  }
  // A position or velocity of satellite NUMBER that is no number or beyond any Earth
  // orbit: the file, the line, the epoch and the satellite.
  [[noreturn]] void valueError(int number) const {
    fileFault(" *** SR RDPREI : POSITION OR VELOCITY NOT FINITE OR BEYOND 1.0E9 M", place(), {},
              {"EPOCH     :" + epochText(), "SATELLITE :" + fmt::write("(I4)", {number})});
    EXITRC(2);
  }
  // A velocity record missing or of another satellite; with the caller's keyword the
  // file, the line and its text, the epoch and what the line must be.
  [[noreturn]] void pvError(const std::string& line, const std::string& expected) const {
    if (keyword.empty()) {
      message({" *** SR RDPREI : PROBLEM WITH P-V FORMAT", B17 + "FILE NAME : " + name,
               B17 + "FILE UNIT : " + fmt::write("(I6)", {lfn}), B17 + "SUBROUTINE RDPREI MUST STOP PROGRAM"});
      EXITRC(2);
    }
    fileFault(" *** SR RDPREI : PROBLEM WITH P-V FORMAT", place({}, line), {},
              {"EPOCH     :" + epochText(), "EXPECTED  : " + expected,
               "THE HEADER ANNOUNCES VELOCITIES ('V' IN COLUMN 3 OF ITS FIRST LINE): EVERY POSITION",
               "RECORD (P) MUST BE FOLLOWED BY THE VELOCITY RECORD (V) OF ITS SATELLITE"});
    EXITRC(2);
  }
  void decode(std::string_view layout, const std::string& line, const std::vector<fmt::Target>& t) const {
    if (fmt::read(layout, line, t) != 0) readingError();
  }
};

// One 'P' or 'V' record: system character, number, three values, clock, and for
// SP3-c the four exponents and four flags.
struct Sp3Record {
  std::string sys;
  int number = 0;
  double v[3] = {0, 0, 0};
  double clock = 0;
  int acc[4] = {0, 0, 0, 0};
  std::string flag[4];
};

void decodeRecord(const EpochReader& r, const std::string& line, Sp3Record& rec) {
  r.decode("(1X,A1,I2,3F14.6,F14.6,3(1X,I2),1X,I3,1X,2A1,2X,2A1)", line,
           {&rec.sys, &rec.number, &rec.v[0], &rec.v[1], &rec.v[2], &rec.clock, &rec.acc[0], &rec.acc[1],
            &rec.acc[2], &rec.acc[3], &rec.flag[0], &rec.flag[1], &rec.flag[2], &rec.flag[3]});
}

// An "EP"/"EV" record: three sigmas, clock sigma, six correlations (raw integers).
void decodeCorrelation(const EpochReader& r, const std::string& line, double fs, double fc,
                       std::array<double, 4>& sdev, std::array<double, 6>& corr) {
  int s[4] = {0, 0, 0, 0}, c[6] = {0, 0, 0, 0, 0, 0};
  r.decode("(3X,3(1X,I4),(1X,I7),6(1X,I8))", line,
           {&s[0], &s[1], &s[2], &s[3], &c[0], &c[1], &c[2], &c[3], &c[4], &c[5]});
  for (int j = 0; j < 3; ++j) sdev[j] = s[j] * fs;
  sdev[3] = s[3] * fc;
  for (int j = 0; j < 6; ++j) corr[j] = c[j] * 1.0e-7;
}

// The epoch line of the next epoch: lines up to one beginning "* " or " *", decoded
// into R's date and time, E.epoch (MJD), E.line and E.secondSixty.  Returned: false
// when the file ends first (E.eofLine when an SP3 "EOF" line ends it).
bool readEpochLine(EpochReader& r, int IFRMAT, PreciseOrbitEpoch& e) {
  std::string line;
  do {
    if (!r.next(line)) return false;
    if (IFRMAT >= 2 && startsWith(line, "EOF")) {
      e.eofLine = true;
      return false;
    }
  } while (!(startsWith(line, "* ") || startsWith(line, " *")));
  r.decode(IFRMAT <= 1 ? "(4X,I4,4(1X,I2),1X,F10.7)" : "(3X,I4,4(1X,I2),1X,F11.8)", line,
           {&r.year, &r.month, &r.day, &r.hour, &r.minute, &r.second});
  r.checkFields(line, e.secondSixty);
  e.line = FileUnits::instance().lineNumber(r.lfn);
  e.epoch = DATMJD(r.year, r.month, r.day + (r.minute * 60.0 + r.hour * 3600.0 + r.second) / 86400.0);
  return true;
}

// E's tables for N satellites, each at the value of a record without it: positions
// and velocities 0, clock and rate PREC_NOCLOCK, exponents 0, flags blank, no
// correlation record.
void resetEpoch(PreciseOrbitEpoch& e, std::size_t n) {
  e.pos.assign(n, {0, 0, 0});
  e.vel.assign(n, {0, 0, 0});
  e.clock.assign(n, PREC_NOCLOCK);
  e.rate.assign(n, PREC_NOCLOCK);
  e.accPos.assign(n, {0, 0, 0, 0});
  e.accVel.assign(n, {0, 0, 0, 0});
  e.flags.assign(n, {' ', ' ', ' ', ' '});
  e.corrRead.assign(n, {0, 0});
  e.sdevP.assign(n, {0, 0, 0, 0});
  e.sdevV.assign(n, {0, 0, 0, 0});
  e.corrP.assign(n, {0, 0, 0, 0, 0, 0});
  e.corrV.assign(n, {0, 0, 0, 0, 0, 0});
}

// What one satellite's records give besides E's tables: its system character and
// number, and its clock and clock rate as read (PREC_NOCLOCK: none).
struct SatelliteRead {
  char sys = ' ';
  int number = 0;
  double clock = PREC_NOCLOCK, rate = PREC_NOCLOCK;
};

// The optional SP3-c correlation record TAG ("EP" or "EV") after a record: decoded
// with the factors FS (sigmas) and FC (clock sigma) into SDEV and CORR, READ := 1;
// any other line is held back.  LINE: the line last read.  Returned: false when the
// file ends.
bool readCorrelation(EpochReader& r, const char* tag, double fs, double fc, std::array<double, 4>& sdev,
                     std::array<double, 6>& corr, int& read, std::string& line) {
  if (!r.next(line)) return false;
  if (startsWith(line, tag)) {
    decodeCorrelation(r, line, fs, fc, sdev, corr);
    read = 1;
  } else {
    r.back();
  }
  return true;
}

// The velocity record (V) that must follow the position record P of satellite I
// (codes 3 and 5): E.vel[I] (dm/s as read), S.rate (1E-4 microseconds per second as
// read), for code 5 the exponents and, with ICORR 1, the "EV" record.  A missing
// record or one of another satellite ends the run.  LINE: the line last read.
// Returned: false when the file ends.
bool readVelocity(EpochReader& r, int IFRMAT, int ICORR, std::size_t i, const Sp3Record& p, PreciseOrbitEpoch& e,
                  SatelliteRead& s, std::string& line) {
  if (!r.next(line)) return false;
  if (startsWith(line, "EP") && !r.next(line)) return false;
  const std::string pid = std::string(1, s.sys == ' ' ? 'G' : s.sys) + fmt::write("(I2.2)", {p.number});
  if (!startsWith(line, "V")) r.pvError(line, "THE VELOCITY RECORD (V) OF SATELLITE " + pid);
  Sp3Record v;
  decodeRecord(r, line, v);
  if (v.number != p.number || ch(v.sys) != s.sys)
    r.pvError(line, "THE VELOCITY RECORD (V) OF SATELLITE " + pid + ", NOT OF ANOTHER SATELLITE");
  for (int j = 0; j < 3; ++j) e.vel[i][j] = v.v[j];
  s.rate = v.clock;
  if (IFRMAT != 5) return true;
  for (int j = 0; j < 4; ++j) e.accVel[i][j] = v.acc[j];
  if (ICORR != 1) return true;
  return readCorrelation(r, "EV", 1.0e-7, 1.0e-16, e.sdevV[i], e.corrV[i], e.corrRead[i][1], line);
}

// The SP3 records (codes 2 to 5) of satellite I, LINE holding the first line after
// the previous satellite's records: a correlation line skipped, the position record
// (km, clock in microseconds as read), for SP3-c its exponents, flags and (ICORR 1)
// "EP" record, then the velocity record where the code has one.  Returned: false
// when the file ends within.
bool readSp3Satellite(EpochReader& r, int IFRMAT, int ICORR, std::size_t i, PreciseOrbitEpoch& e,
                      SatelliteRead& s, std::string& line) {
  if ((startsWith(line, "EP") || startsWith(line, "EV")) && !r.next(line)) return false;
  if (!startsWith(line, "P")) r.readingError();
  Sp3Record p;
  decodeRecord(r, line, p);
  s.sys = ch(p.sys);
  s.number = p.number;
  for (int j = 0; j < 3; ++j) e.pos[i][j] = p.v[j];
  s.clock = p.clock;
  if (IFRMAT >= 4) {
    for (int j = 0; j < 4; ++j) {
      e.accPos[i][j] = p.acc[j];
      e.flags[i][j] = ch(p.flag[j]);
    }
    if (ICORR == 1 && !readCorrelation(r, "EP", 0.001, 1.0e-12, e.sdevP[i], e.corrP[i], e.corrRead[i][0], line))
      return false;
  }
  return IFRMAT % 2 == 0 || readVelocity(r, IFRMAT, ICORR, i, p, e, s, line);
}

// Satellite I's values in SI units: positions km to m, velocities dm/s to m/s,
// clock microseconds to s and rate 1E-4 microseconds/s to s/s (PREC_NOCLOCK kept).
// A coordinate that is not a number or lies beyond any Earth orbit ends the run: it
// would spoil every estimate of its arc.
void storeSatellite(const EpochReader& r, std::size_t i, const SatelliteRead& s, PreciseOrbitEpoch& e) {
  for (int j = 0; j < 3; ++j) {
    e.pos[i][j] *= 1000.0;
    e.vel[i][j] *= 0.1;
  }
  for (int j = 0; j < 3; ++j)
    if (!(std::fabs(e.pos[i][j]) <= PREC_MAXCOORD) || !std::isfinite(e.vel[i][j])) r.valueError(s.number);
  e.clock[i] = s.clock < 999999.0 ? s.clock * 1.0e-6 : s.clock;
  e.rate[i] = s.rate < 999999.0 ? s.rate * 1.0e-10 : s.rate;
}

// A record of satellite SVN where the header's order puts satellite EXPECTED (number
// I + 1 of its list); LINE: the line last read.  Ends the run.
[[noreturn]] void wrongPosition(const EpochReader& r, int svn, int expected, std::size_t i, const std::string& line) {
  const std::string text = svn >= 0 ? fmt::write("(I3)", {svn}) : precSatelliteText(svn);
  const std::string headline = " *** SR RDPREI : SATELLITE" + text + " AT WRONG POSITION";
  // With the caller's keyword: the line, the epoch and the satellite the header's
  // order puts there.
  if (!r.keyword.empty())
    fileFault(headline, r.place({}, line), {},
              {"EPOCH     :" + r.epochText(), "EXPECTED  : SATELLITE " + precSatelliteText(expected) + " (NUMBER " +
                                                  std::to_string(i + 1) +
                                                  " OF THE HEADER'S LIST, WHOSE ORDER EVERY EPOCH KEEPS)"});
  else
    message({headline, B17 + "FILE NAME : " + r.name});
  EXITRC(2);
}

}  // namespace

void RDPREI(int LFN, int IFRMAT, int ICORR, int NSAT, const int* SATNUM, PreciseOrbitEpoch& e, int& IEOF,
            const std::string& KEYWORD) {
  EpochReader r{LFN, padTo(FileUnits::instance().fileName(LFN), 40).substr(0, 40), KEYWORD};
  r.name = trimRight(r.name);
  if (!KEYWORD.empty()) r.name = trimRight(FileUnits::instance().fileName(LFN));
  IEOF = 0;
  e.eofLine = e.cut = false;
  if (IFRMAT < 0 || IFRMAT > 5) {
    message({" *** SR RDPREI : FORMAT IFRMAT=" + fmt::write("(I4)", {IFRMAT}) + " IS NOT SUPPORTED",
             B17 + "FILE NAME : " + r.name, B17 + "FILE UNIT : " + fmt::write("(I6)", {LFN})});
    EXITRC(2);
  }
  if (!readEpochLine(r, IFRMAT, e)) {
    IEOF = 1;
    return;
  }
  if (NSAT > precSlots(IFRMAT)) tooManySatellites("RDPREI", NSAT, precSlots(IFRMAT), r.name);
  const auto n = static_cast<std::size_t>(std::max(NSAT, 0));
  resetEpoch(e, n);
  std::string line;
  for (std::size_t i = 0; i < n; ++i) {
    SatelliteRead s;
    bool whole = r.next(line);
    if (whole && IFRMAT == 0) {
      r.decode("(3X,I2,3F13.5)", line, {&s.number, &e.pos[i][0], &e.pos[i][1], &e.pos[i][2]});
    } else if (whole && IFRMAT == 1) {
      r.decode("(3X,I2,3(1X,F12.5),3(1X,F11.8))", line,
               {&s.number, &e.pos[i][0], &e.pos[i][1], &e.pos[i][2], &e.vel[i][0], &e.vel[i][1], &e.vel[i][2]});
    } else if (whole) {
      whole = readSp3Satellite(r, IFRMAT, ICORR, i, e, s, line);
    }
    if (!whole) {
      IEOF = 1;
      e.cut = true;
      return;
    }
    storeSatellite(r, i, s, e);
    const int svn = precSatelliteNumber(s.sys, s.number);
    if (svn != SATNUM[i]) wrongPosition(r, svn, SATNUM[i], i, line);
  }
}

}  // namespace tl
