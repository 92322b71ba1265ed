// Tabular orbit file reader.
#include "taborbit.h"

#include <climits>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <cstdio>
#include <cmath>

#include "calendar.h"
#include "exitrc.h"
#include "fmt.h"
#include "freefmt.h"
#include "pole.h"
#include "satnum.h"
#include "textutil.h"
#include "unitnr.h"
#include "units.h"
#include "where.h"

namespace tl {

RdtfilState& RdtfilState::instance() {
  static RdtfilState state;
  return state;
}

std::vector<char> TabAuxRecord::pack() const {
  std::vector<char> out(SIZE);
  char* p = out.data();
  std::memcpy(p, &fileIndex, 4);
  std::memcpy(p + 4, &svn, 4);
  std::memcpy(p + 8, &epoch, 8);
  std::memcpy(p + 16, xyz, 24);
  return out;
}

bool TabAuxRecord::unpack(const std::vector<char>& data) {
  if (data.size() != SIZE) return false;
  const char* p = data.data();
  std::memcpy(&fileIndex, p, 4);
  std::memcpy(&svn, p + 4, 4);
  std::memcpy(&epoch, p + 8, 8);
  std::memcpy(xyz, p + 16, 24);
  return true;
}

namespace {

const std::string kBlank16(16, ' ');

[[noreturn]] void readFailure(int unit, const std::string& what) {
  FilePlace p;
  p.keyword = RdtfilState::instance().keyword;
  p.file = FileUnits::instance().fileName(unit);
  fileFault(" *** I/O ERROR: " + what, p);
  EXITRC(2);
}

// Sequential reader of the file's lines with list-directed number lists.
class TabReader {
 public:
  explicit TabReader(int unit) : unit_(unit) {}

  // Next line; false at the end of the file.
  bool line(std::string& rec) {
    if (!readLine(unit_, rec)) return false;
    ++count_;
    return true;
  }
  std::string required() {
    std::string rec;
    if (!line(rec)) readFailure(unit_, "END OF FILE IN HEADER (LINE " + std::to_string(count_ + 1) + ")");
    return rec;
  }

  // Reads N list-directed items starting with the next line; a list continues on
  // the following lines until N items (or a slash) are seen.  Missing items
  // (after a slash) stay null.  False at the end of the file before the first
  // item (blank lines up to the end included).
  bool items(std::size_t n, std::vector<FreeItem>& out, bool atEofFails = true) {
    out.clear();
    bool any = false;
    while (out.size() < n) {
      std::string rec;
      if (!line(rec)) {
        if (!any && !atEofFails) return false;
        readFailure(unit_, "END OF FILE IN A NUMBER LIST (LINE " + std::to_string(count_ + 1) + ")");
      }
      FreeItems it = splitFree(rec, n - out.size());
      for (auto& i : it.items) out.push_back(i);
      if (!out.empty() || it.slash) any = true;  // blank lines before the list are passed over
      if (it.slash) break;
    }
    out.resize(n);
    for (auto& i : out)
      if (i.quoted) readFailure(unit_, "TEXT IN A NUMBER LIST (LINE " + std::to_string(count_) + ")");
    return true;
  }

  int integer(const FreeItem& item, int fallback = 0) {
    if (item.null || item.text.empty()) return fallback;
    long long v = 0;
    if (!freeInteger(item, v) || v < INT_MIN || v > INT_MAX) readFailure(unit_, "BAD INTEGER \"" + item.text + "\" (LINE " + std::to_string(count_) + ")");
    return static_cast<int>(v);
  }

  double real(const FreeItem& item, double fallback = 0.0) {
    if (item.null || item.text.empty()) return fallback;
    std::string t = item.text;
    for (char& c : t)
      if (c == 'd' || c == 'D') c = 'E';
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(t.c_str(), &end);
    if (end == t.c_str() || *end != '\0' || errno == ERANGE || t.find_first_of("xXnNiI") != std::string::npos)
      readFailure(unit_, "BAD NUMBER \"" + item.text + "\" (LINE " + std::to_string(count_) + ")");
    return v;
  }

  long count() const { return count_; }
  int unit() const { return unit_; }

 private:
  int unit_;
  long count_ = 0;
};

// A record that cannot be what it claims: the keyword (when the caller named it), the
// file, the line and the field.  The run ends.
[[noreturn]] void badRecord(int unit, long line, const std::string& what, const std::string& field) {
  FilePlace p;
  p.keyword = RdtfilState::instance().keyword;
  p.file = FileUnits::instance().fileName(unit);
  p.line = line;
  p.field = field;
  fileFault(" *** SR RDTFIL: " + what, p);
  EXITRC(2);
}

// Epoch of a header line: month, day, year, hour, minute, second, each in its range
// (a day of the month that exists, an hour below 24, a minute and a second below 60).
double headerEpoch(TabReader& rd) {
  std::vector<FreeItem> it;
  rd.items(6, it);
  const int month = rd.integer(it[0]);
  const int day = rd.integer(it[1]);
  const int year = rd.integer(it[2]);
  const double hour = rd.real(it[3]), minute = rd.real(it[4]), second = rd.real(it[5]);
  const std::string fault = calendarFieldFault(year, month, day, hour, minute, second);
  if (!fault.empty())
    badRecord(rd.unit(), rd.count(), "EPOCH FIELD OUT OF RANGE IN THE HEADER OF A TABULAR ORBIT FILE", fault);
  // The whole day and the seconds of the day added once: each sum rounds an MJD by
  // up to a third of a microsecond.
  return DATMJD(year, month, day) + (hour * 3600.0 + minute * 60.0 + second) / 86400.0;
}

// Last digit (m) of a coordinate written as TEXT in km: 1000 m times ten to the power
// of the exponent less the decimals of the mantissa.
double lastDigit(const std::string& text) {
  std::string t = text;
  for (char& c : t)
    if (c == 'd' || c == 'D' || c == 'e') c = 'E';
  const std::size_t e = t.find('E');
  const std::string mant = t.substr(0, e);
  const std::size_t dot = mant.find('.');
  const int decimals = dot == std::string::npos ? 0 : static_cast<int>(mant.size() - dot - 1);
  const int expo = e == std::string::npos ? 0 : std::atoi(t.c_str() + e + 1);
  return 1000.0 * std::pow(10.0, expo - decimals);
}

std::string f186(double x) { return fmt::write("(F18.6)", {x}); }

// Spacing (s) of header line 5: two numbers in free format, a list that may go on
// on the next line (LOWDYN writes (D19.12,1X,I5)), or the columns (D19.12,I5) of
// older files, where an epoch count of five digits follows the spacing without a
// blank (" 0.300000000000D+0285801").  The count is read, not used.
double spacingRecord(TabReader& rd) {
  const std::string rec = rd.required();
  const FreeItems free = splitFree(rec, 2);
  if (free.items.size() == 1 && !free.slash && rec.size() > 19) {
    const auto trimmed = [](const std::string& t) {
      const std::size_t a = t.find_first_not_of(' ');
      return a == std::string::npos ? std::string() : trimRight(t.substr(a));
    };
    FreeItem spacing, count;
    spacing.text = trimmed(rec.substr(0, 19));
    count.text = trimmed(rec.substr(19, 5));
    // A count too wide for I5 is written as stars.
    const bool digits = count.text.find_first_not_of("0123456789") == std::string::npos;
    const bool stars = count.text.find_first_not_of('*') == std::string::npos;
    if (!spacing.text.empty() && spacing.text.find(' ') == std::string::npos && !count.text.empty() &&
        (digits || stars) && trimmed(rec.substr(19)) == count.text) {
      if (digits) rd.integer(count);
      return rd.real(spacing);
    }
  }
  std::vector<FreeItem> items = free.items;
  if (items.size() < 2 && !free.slash) {
    std::vector<FreeItem> more;
    rd.items(2 - items.size(), more);
    items.insert(items.end(), more.begin(), more.end());
  }
  items.resize(2);
  for (const auto& i : items)
    if (i.quoted) readFailure(rd.unit(), "TEXT IN A NUMBER LIST (LINE " + std::to_string(rd.count()) + ")");
  const double spacing = rd.real(items[0]);
  rd.integer(items[1]);
  return spacing;
}

}  // namespace

void RDTFIL(int UNIT, int IFIL, int ITIM, double TSTART, double TEND, int& FOUND, double& SPACING,
            std::vector<int>& SVNS, std::string& TITLE, double& TLAST, long& NREC) {
  RdtfilState& st = RdtfilState::instance();
  const int lu = UNITNR.LUERR;
  TabReader rd(UNIT);

  // Line 1: title field and reference system.
  std::string title, system;
  if (fmt::read("(43X,A10,9X,A7)", rd.required(), {&title, &system}) != 0)
    readFailure(UNIT, "BAD FIRST LINE");
  TITLE = trimRight(title);
  system = trimRight(system);
  if (system.empty()) system = "B1950.0";
  if (system != "B1950.0" && system != "J2000.0") {
    writeLine(lu, "");
    writeLine(lu, " *** SR RDTFIL: INVALID REFERENCE SYSTEM");
    writeLine(lu, kBlank16 + "REFERENCE SYSTEM: " + padTo(system, 7));
    writeLine(lu, kBlank16 + "ALLOWED SYSTEMS ARE B1950.0 AND J2000.0");
    writeLine(lu, "");
    EXITRC(2);
  }
  if (!st.system.empty() && st.system != system) {
    writeLine(lu, "");
    writeLine(lu, " *** SR RDTFIL: INCONSISTENT REFERENCE SYSTEMS");
    writeLine(lu, kBlank16 + "IN TABULAR ORBITS");
    writeLine(lu, kBlank16 + "REFERENCE SYSTEM 1: " + st.system);
    writeLine(lu, kBlank16 + "REFERENCE SYSTEM 2: " + system);
    writeLine(lu, "");
    EXITRC(2);
  }
  st.system = system;
  REFSYS = (system == "B1950.0") ? 1 : 2;

  // Lines 2 to 6: epochs and spacing.
  rd.required();
  const double tfirst = headerEpoch(rd);
  const double tlast = headerEpoch(rd);
  std::vector<FreeItem> it;
  SPACING = spacingRecord(rd);
  rd.items(3, it);
  for (const auto& i : it) rd.real(i);
  TLAST = tlast;

  // Lines 7 to 10 and the satellite lines.
  for (int i = 0; i < 3; ++i) rd.required();
  rd.items(1, it);
  const int nsat = rd.integer(it[0]);
  if (nsat > RdtfilState::MAXSAT) {
    writeLine(lu, "");
    writeLine(lu, " *** SR RDTFIL: TOO MANY SATELLITES IN TAB. ORBIT FILE");
    writeLine(lu, kBlank16 + "NUMBER OF SATELLITES:" + fmt::write("(I3)", {nsat}));
    writeLine(lu, kBlank16 + "MAX. NUMBER ALLOWED :" + fmt::write("(I3)", {RdtfilState::MAXSAT}));
    writeLine(lu, "");
    EXITRC(2);
  }
  std::vector<int> fileSvn(std::max(nsat, 0));
  for (int k = 0; k < nsat; ++k) {
    if (fmt::read("(8X,I3)", rd.required(), {&fileSvn[k]}) != 0)
      readFailure(UNIT, "BAD SATELLITE NUMBER (LINE " + std::to_string(rd.count()) + ")");
    rd.required();
  }

  // Window checks.
  if (TSTART > TEND) {
    writeLine(lu, "");
    writeLine(lu, " *** SR RDTFIL: START TIME GREATER THAN END TIME");
    writeLine(lu, kBlank16 + "START TIME:" + f186(TSTART));
    writeLine(lu, kBlank16 + "END   TIME:" + f186(TEND));
    writeLine(lu, "");
    return;
  }
  if (TSTART > tlast) {
    writeLine(lu, "");
    writeLine(lu, " *** SR RDTFIL: START TIME GREATER THAN LAST TAB. EPOCH");
    writeLine(lu, kBlank16 + "START TIME     :" + f186(TSTART));
    writeLine(lu, kBlank16 + "LAST TAB. EPOCH:" + f186(tlast));
    writeLine(lu, "");
    return;
  }
  if (TEND < tfirst) {
    if (FOUND == 0) {
      writeLine(lu, "");
      writeLine(lu, " *** SR RDTFIL: LAST REQ. TIME LOWER THAN FIRST TAB. EPOCH");
      writeLine(lu, kBlank16 + "LAST REQ. TIME  :" + f186(TEND));
      writeLine(lu, kBlank16 + "FIRST TAB. EPOCH:" + f186(tfirst));
      writeLine(lu, "");
    }
    return;
  }

  // Satellites the caller knows under the number 50 higher take the file's positions.
  for (int s : SVNS) {
    const int base = SVNMOD(s);
    if (base == s) continue;
    for (int& f : fileSvn) {
      if (f == base) {
        f = base + 50;
        break;
      }
    }
  }
  for (int f : fileSvn) {
    if (std::find(SVNS.begin(), SVNS.end(), f) != SVNS.end()) continue;
    if (static_cast<int>(SVNS.size()) >= RdtfilState::MAXSAT) {
      writeLine(lu, "");
      writeLine(lu, " *** SR RDTFIL: TOO MANY SATELLITES");
      writeLine(lu, kBlank16 + "NUMBER OF SATELLITES ALLOWED:" + fmt::write("(I3)", {RdtfilState::MAXSAT}));
      writeLine(lu, "");
      EXITRC(2);
    }
    SVNS.push_back(f);
  }

  // Data lines.
  int previous = 0;
  double previousXyz[3] = {0, 0, 0};
  for (long line = 0; line < RdtfilState::MAXLIN; ++line) {
    if (!rd.items(4, it, false)) break;
    const int m = rd.integer(it[0]);
    // Record numbers in the order of the file's epochs: a repeated one is skipped (the
    // first line of the record is used; one whose position differs by more than the
    // file's last digit is named as such), one below its predecessor refused (it
    // would go to an earlier epoch).
    if (m >= 1 && m == previous) {
      FilePlace p;
      p.keyword = st.keyword;
      p.file = FileUnits::instance().fileName(UNIT);
      p.line = rd.count();
      p.field = "RECORD NUMBER = " + std::to_string(m);
      double diff = 0;
      for (int i = 0; i < 3; ++i) {
        const double x = rd.real(it[1 + i]) * 1000.0 - previousXyz[i];
        diff += x * x;
      }
      diff = std::sqrt(diff);
      const bool differs = !(diff <= 0.5 * st.resolution);
      std::vector<std::string> after;
      if (differs) {
        after.push_back("POSITION DIFFERS BY" + fmt::write("(F16.3)", {diff}) + " M FROM THE RECORD'S FIRST LINE");
        after.push_back("THE FIRST LINE OF THE RECORD IS USED; CORRECT OR REMOVE THE OTHER");
      }
      fileFault(differs ? " ### SR RDTFIL: REPEATED RECORD WITH A DIFFERENT POSITION SKIPPED"
                        : " ### SR RDTFIL: REPEATED RECORD SKIPPED",
                p, {}, after);
      continue;
    }
    if (m >= 1 && m < previous)
      badRecord(UNIT, rd.count(), "RECORD NUMBER BELOW ITS PREDECESSOR IN A TABULAR ORBIT FILE",
                "RECORD NUMBER = " + std::to_string(m) + ", PREVIOUS " + std::to_string(previous));
    if (m >= 1) previous = m;
    for (int i = 0; i < 3; ++i)
      if (!it[1 + i].null && !it[1 + i].text.empty())
        st.resolution = std::max(st.resolution, lastDigit(it[1 + i].text));
    double xyz[3];
    for (int i = 0; i < 3; ++i) xyz[i] = previousXyz[i] = rd.real(it[1 + i]) * 1000.0;
    if (nsat <= 0) {
      FilePlace p;
      p.keyword = RdtfilState::instance().keyword;
      p.file = FileUnits::instance().fileName(UNIT);
      p.line = rd.count();
      fileFault(" *** SR RDTFIL: DATA LINES IN A TAB. ORBIT FILE WITHOUT SATELLITES", p,
                {"NUMBER OF SATELLITES:" + fmt::write("(I3)", {nsat})});
      EXITRC(2);
    }
    if (m < 1) readFailure(UNIT, "BAD RECORD NUMBER (LINE " + std::to_string(rd.count()) + ")");
    if (xyz[0] == 0.0 && xyz[1] == 0.0 && xyz[2] == 0.0) continue;
    const int e = (m - 1) / nsat + 1;
    const int k = m - (e - 1) * nsat;
    double epoch = MJDSEC(tfirst, (e - 1) * SPACING);
    if (epoch < TSTART || epoch > TEND) continue;
    if (ITIM == 2) {
      double xp = 0.0, yp = 0.0, ut1utc = 0.0, gpsutc = 0.0;
      POLVAL(epoch, 0, xp, yp, ut1utc, gpsutc);
      epoch += gpsutc;
    }
    FOUND = 1;
    ++NREC;
    TabAuxRecord rec;
    rec.fileIndex = IFIL;
    rec.svn = fileSvn[k - 1];
    rec.epoch = epoch - st.refEpoch;
    for (int i = 0; i < 3; ++i) rec.xyz[i] = xyz[i];
    const std::vector<char> bytes = rec.pack();
    FileUnits::instance().writeRecord(UNITNR.LUWORK, bytes.data(), bytes.size());
  }
}

}  // namespace tl
