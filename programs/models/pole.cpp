// Pole file and Earth-orientation values: reading, windows, interpolation and models.
#include "pole.h"

#include <cmath>
#include <cstdlib>

#include "calendar.h"
#include "exitrc.h"
#include "files.h"
#include "fmt.h"
#include "freefmt.h"
#include "m2util.h"
#include "textutil.h"
#include "unitnr.h"
#include "units.h"
#include "where.h"

namespace tl {

namespace {

constexpr double kMinute = 1.0 / 1440.0;
constexpr double kArcsecPerRad = 206264.806;  // the pole file's conversion, not 206264.80625
constexpr double kTwoPi = 6.283185307179586;
const char* const kHeaderMjd = " MJD    X-POLE   Y-POLE   UT1-UTC";
const char* const kHeaderDate = "    DATE   TIME   X-POLE";

std::string cols(const std::string& line, std::size_t first, std::size_t last) {
  // Columns FIRST..LAST (1-based) of LINE, blank-padded.
  std::string s = first - 1 < line.size() ? line.substr(first - 1, last - first + 1) : std::string();
  s.resize(last - first + 1, ' ');
  return s;
}

bool startsWith(const std::string& s, const std::string& prefix) {
  return s.compare(0, prefix.size(), prefix) == 0;
}

bool blankAt(const std::string& line, std::size_t col) { return col > line.size() || line[col - 1] == ' '; }

// Free-format reading of N numbers (exponent letter E or D).
bool readFree(const std::string& line, double* out, int n) {
  const FreeItems items = splitFree(line, static_cast<std::size_t>(n));
  if (static_cast<int>(items.items.size()) < n) return false;
  for (int i = 0; i < n; ++i) {
    const FreeItem& item = items.items[i];
    if (item.null || item.quoted) return false;
    std::string text = item.text;
    for (char& c : text) {
      if (c == 'D' || c == 'd') c = 'E';
    }
    char* end = nullptr;
    out[i] = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0' || !std::isfinite(out[i])) return false;
  }
  return true;
}

void openPoleFile(const std::string& name, const char* routine) {
  int ios = 0;
  OPNFIL(UNITNR.LU999, name, "OLD", "FORMATTED", "READONLY", "", ios);
  OPNERR(UNITNR.LUERR, UNITNR.LU999, ios, name, routine);
}

std::string poleFileName() {
  std::string name;
  int irc = 0;
  GTFLNA(1, "POLE", name, irc);
  return name;
}

// Reads the next record that carries an epoch (lines of no known layout are passed over).
void nextRecord(int unit, PoleRecord& rec) {
  do {
    RDPOLI(unit, rec);
  } while (rec.end == 0 && rec.layout == 0);
}

[[noreturn]] void fail(const std::vector<std::string>& lines) {
  m2::message(lines);
  EXITRC(2);
}

void UT1TIDdays(double t, double& d);

// The values of a record that the programs use, by layout: a blank one would read as 0
// (GPS-UTC 0 puts GPS epochs 18 s off), so it ends the run naming POLE, the file, the
// line and the field.  Layouts 1 and 4 (date records) and 2 (MJD records); the free
// format of layout 3 has no blank fields.
struct PoleField {
  int layout;  // 1 for the date records (1 and 4), 2 for the MJD records
  std::size_t first, width;
  const char* name;
};
constexpr PoleField kPoleValues[] = {
    {1, 18, 8, "X-POLE"}, {1, 27, 8, "Y-POLE"}, {1, 36, 9, "UT1-UTC"}, {1, 47, 3, "GPS-UTC"},
    {2, 7, 8, "X-POLE"},  {2, 15, 9, "Y-POLE"}, {2, 24, 10, "UT1-UTC"}, {2, 34, 8, "GPS-UTC"},
};

// A record of a known layout whose fields cannot be decoded: taking it as the end of
// the data would drop every later record (and the epochs they cover) without a word, so
// the run ends naming POLE, the file and the line.
// Ends the run with HEADLINE and HINT, naming POLE, the file, the line LINE and FIELD.
[[noreturn]] void refusePoleLine(int unit, const std::string& line, const std::string& field,
                                 const std::string& headline, const std::string& hint) {
  FilePlace p = placeOnUnit(unit);
  p.keyword = "POLE";
  p.field = field;
  p.text = line;
  p.withText = true;
  closeUnit(unit);
  fileFault(headline, p, {}, {hint});
  EXITRC(2);
}

[[noreturn]] void refuseRecord(int unit, const std::string& line) {
  refusePoleLine(unit, line, "", " *** SR RDPOLI: ERROR READING POLE FILE RECORD",
                 "A RECORD GIVES ITS EPOCH, X, Y, UT1-UTC AND GPS-UTC AS NUMBERS IN ITS COLUMNS");
}

void refuseBlankValue(int unit, const std::string& line, int layout) {
  const int kind = layout == 4 ? 1 : layout;
  for (const PoleField& f : kPoleValues) {
    if (f.layout != kind || cols(line, f.first, f.first + f.width - 1).find_first_not_of(' ') != std::string::npos)
      continue;
    refusePoleLine(unit, line,
                   std::string(f.name) + " (COLUMNS " + std::to_string(f.first) + "-" +
                       std::to_string(f.first + f.width - 1) + "): BLANK",
                   " *** SR RDPOLI: BLANK VALUE IN A POLE FILE RECORD",
                   "EVERY RECORD GIVES X, Y, UT1-UTC AND GPS-UTC (A BLANK IS NO VALUE)");
  }
}

// The epoch (MJD, 0h UTC) of the leap second that lies between the pole-file epochs
// T0 < T1 whose GPS-UTC differ by one second: a leap second is the last second of a
// UTC month, so the step takes effect at 0h of the first day of a month, T0 < step <= T1.
// First preference goes to 1 January and 1 July (where every leap second since 1972
// lies), then to any other month (ITU-R TF.460).  Returns false when no such epoch or
// more than one of the preferred kind lies between the two.
bool leapEpoch(double t0, double t1, double& step) {
  int year = 0, month = 0;
  double day = 0;
  MJDDAT(t0, year, month, day);
  int found[2] = {0, 0};  // preferred (January, July), other months
  double first[2] = {0, 0};
  for (int k = 0; k < 1200; ++k) {  // at most a century of months after T0
    if (++month > 12) {
      month = 1;
      ++year;
    }
    const double c = DATMJD(year, month, 1.0);
    if (c > t1) break;
    if (c <= t0) continue;
    const int kind = (month == 1 || month == 7) ? 0 : 1;
    if (found[kind]++ == 0) first[kind] = c;
  }
  const int kind = found[0] > 0 ? 0 : 1;
  if (found[kind] != 1) return false;
  step = first[kind];
  return true;
}

// The leap-second and UT1 checks on a pair (radians and days), and the place of a leap
// second between its epochs.  A GPS-UTC step of one second is told once per run; UT1-UTC
// of the second epoch is referred to the GPS-UTC of the first for the check of its
// jump.  When the step lies inside the pair (records more than a day apart, or not at
// 0h), the pair is cut at the step: for T before it, the values at the step
// interpolated in the first epoch's time scale; from the step on, the values at the
// step in the second epoch's scale.  GPS-UTC is then constant over the returned pair
// and equal to the step itself on either side, whatever the spacing of the records;
// UT1-UTC is interpolated across the step as across any other pair (zonal tides taken
// out and put back).  With no such midnight between them, records a day apart or
// closer take the step at the second record; farther apart, the step cannot be placed
// and the run ends naming the file.
void checkPair(const char* routine, double t, const std::string& file, double tpol[2], double x[2], double y[2],
               double ut1[2], double gps[2]) {
  const std::string sr = std::string(" SR ") + routine + ": ";
  const double dd = std::round((gps[1] - gps[0]) * 86400.0);
  if (std::fabs(dd) > 1.0) {
    fail({" ***" + sr + "JUMP IN GPS-UTC",
          m2::indent16() + "JUMP IN SEC        :" + m2::field("(F10.0)", dd),
          m2::indent16() + "EPOCHS IN POLE FILE: " + m2::epochText(tpol[0], tpol[1])});
  }
  if (std::fabs(dd) == 1.0) {
    if (poleState().leapsTold.insert(std::llround(tpol[1] * 1440.0)).second)
      m2::message({" ###" + sr + "LEAP SECOND DETECTED",
                   m2::indent16() + "EPOCHS IN POLE FILE: " + m2::epochText(tpol[0], tpol[1])});
    gps[1] -= dd / 86400.0;
    ut1[1] -= dd / 86400.0;
  }
  if (std::fabs(ut1[1] - ut1[0]) > 0.5 / 86400.0) {
    fail({" ***" + sr + "INCONSISTENCY BETWEEN UT1-UTC AND GPS-UTC",
          m2::indent16() + "PROBABLY LEAP SECOND PROBLEM",
          m2::indent16() + "EPOCHS IN POLE FILE: " + m2::epochText(tpol[0], tpol[1])});
  }
  if (dd == 0.0) return;
  double step = 0;
  const bool placed = leapEpoch(tpol[0], tpol[1], step);
  // Records a day apart or closer with no month's first 0h between them: the step is
  // taken at the second record, as the records give it.
  if (!placed && tpol[1] - tpol[0] <= 1.0 + 1e-9) return;
  if (!placed) {
    fail({" ***" + sr + "LEAP SECOND CANNOT BE PLACED BETWEEN POLE FILE RECORDS",
          m2::indent16() + "GPS-UTC CHANGES BY" + m2::field("(F3.0)", dd) + " S BETWEEN THE RECORDS, WITH NO",
          m2::indent16() + "SINGLE 0H UTC OF A MONTH'S FIRST DAY BETWEEN THEM",
          m2::indent16() + "EPOCHS IN POLE FILE: " + m2::epochText(tpol[0], tpol[1]),
          m2::indent16() + "POLE FILE: " + trimRight(file)});
  }
  if (step >= tpol[1]) return;  // the step at the second record: the pair as it is
  const double q = (step - tpol[0]) / (tpol[1] - tpol[0]);
  double tide0 = 0, tide1 = 0, tideStep = 0;
  UT1TIDdays(tpol[0], tide0);
  UT1TIDdays(tpol[1], tide1);
  UT1TIDdays(step, tideStep);
  const double xs = x[0] + q * (x[1] - x[0]), ys = y[0] + q * (y[1] - y[0]);
  const double us = (ut1[0] - tide0) + q * ((ut1[1] - tide1) - (ut1[0] - tide0)) + tideStep;
  if (t < step) {
    tpol[1] = step;
    x[1] = xs;
    y[1] = ys;
    ut1[1] = us;
    gps[1] = gps[0];
  } else {
    tpol[0] = step;
    x[0] = xs;
    y[0] = ys;
    ut1[0] = us + dd / 86400.0;
    gps[0] = gps[0] + dd / 86400.0;
    ut1[1] += dd / 86400.0;
    gps[1] = gps[0];
  }
}

struct PairValues {
  double t[2], x[2], y[2], ut1[2], gps[2], deps[2], dpsi[2];
  void set(int k, const PoleRecord& r) {
    t[k] = r.epoch;
    x[k] = r.pol[0];
    y[k] = r.pol[1];
    ut1[k] = r.pol[2];
    gps[k] = r.gpsutc;
    deps[k] = r.pol[3];
    dpsi[k] = r.pol[4];
  }
  void copy(int to, int from, double epoch) {
    t[to] = epoch;
    x[to] = x[from];
    y[to] = y[from];
    ut1[to] = ut1[from];
    gps[to] = gps[from];
    deps[to] = deps[from];
    dpsi[to] = dpsi[from];
  }
};

// The pair search of GETPL1 and GETCPO on an open file.  CLOSED: the search
// accepts T equal to the second epoch (GETCPO).  Returns false when no pair fits.
bool searchPair(int unit, double t, bool closed, PairValues& p) {
  PoleRecord rec;
  nextRecord(unit, rec);
  if (rec.end != 0) return false;
  p.set(0, rec);
  if (p.t[0] - kMinute < t && t < p.t[0]) {
    p.copy(1, 0, p.t[0] - kMinute);  // descending pair: the first epoch's values
    return true;
  }
  for (int n = 0; n < 100000; ++n) {
    nextRecord(unit, rec);
    if (rec.end != 0) break;
    p.set(1, rec);
    const bool inside = closed ? (p.t[0] <= t && t <= p.t[1]) : (p.t[0] <= t && t < p.t[1]);
    if (p.t[1] - p.t[0] < 10.0 && inside) return true;
    p.copy(0, 1, p.t[1]);
  }
  // End of the data: the last epoch serves up to one minute after it.
  const bool last = closed ? (p.t[0] - kMinute < t && t < p.t[0] + kMinute)
                           : (p.t[0] <= t && t < p.t[0] + kMinute);
  if (!last) return false;
  if (t < p.t[0]) {
    p.copy(1, 0, p.t[0] - kMinute);  // keep T inside the pair
  } else {
    p.copy(1, 0, p.t[0] + kMinute);
  }
  return true;
}

// The observed offsets of the first record (T before it) or of the last (T after it) of
// the file on UNIT, read again from its start, as a pair around T with equal values.
// False when the file holds no record.
bool heldOffsets(int unit, double t, PairValues& p) {
  FileUnits::instance().rewind(unit);
  std::string title;
  int mod[2] = {1, 1}, header = 0, end = 0;
  RDPOLH(unit, title, mod, header, end);
  PoleRecord rec;
  PairValues ends{};  // the earliest record (0) and the latest (1)
  bool any = false;
  for (long n = 0; end == 0 && n < 10000000L; ++n) {
    nextRecord(unit, rec);
    if (rec.end != 0) break;
    if (!any || rec.epoch < ends.t[0]) ends.set(0, rec);
    if (!any || rec.epoch > ends.t[1]) ends.set(1, rec);
    any = true;
  }
  if (!any) return false;
  const int k = t < ends.t[0] ? 0 : 1;
  p = ends;
  p.copy(0, k, t - 1.0);
  p.copy(1, k, t + 1.0);
  return true;
}

}  // namespace

PoleState& poleState() {
  static PoleState state;
  return state;
}

// ---------------------------------------------------------------- header and records

void RDPOLH(int unit, std::string& title, int models[2], int& header, int& end) {
  models[0] = models[1] = 1;
  header = 0;
  end = 0;
  title.clear();
  std::string line;
  if (!readLine(unit, line)) { end = 1; return; }
  title = trimRight(line.substr(0, 80));
  if (!readLine(unit, line)) { end = 1; return; }
  if (!readLine(unit, line)) { end = 1; return; }
  line = line.substr(0, std::min<std::size_t>(line.size(), 132));
  const bool mjdHeader = startsWith(line, kHeaderMjd);
  const std::string cpo = cols(line, 24, 33);
  const std::string sub = cols(line, 70, 79);
  const std::string cpoName = trimRight(cpo), subName = trimRight(sub);
  if (cpoName == "NO" || mjdHeader || cpoName.empty()) {
    models[0] = 1;
  } else if (cpoName == "OBSERVED") {
    models[0] = 2;
  } else if (cpoName == "HERRING") {
    models[0] = 3;
  } else {
    fail({" *** SR RDPOLH: CELESTIAL POLE OFFSET MODEL NOT VALID: " + cpo,
          m2::indent16() + "CHECK POLE FILE HEADER"});
  }
  if (subName == "NO" || mjdHeader || subName.empty()) {
    models[1] = 1;
  } else if (subName == "RAY") {
    models[1] = 2;
  } else {
    fail({" *** SR RDPOLH: SUBDAILY POLE MODEL NOT VALID: " + sub,
          m2::indent16() + "CHECK POLE FILE HEADER"});
  }
  if (!readLine(unit, line)) { end = 1; return; }
  const std::string units = std::string(9, ' ') + "(\")" + std::string(6, ' ') + "(\")";
  if (startsWith(line, kHeaderDate)) {
    header = 1;
    for (int i = 0; i < 2; ++i) {
      if (!readLine(unit, line)) { end = 1; return; }
    }
  } else if (startsWith(line, units)) {
    header = 2;
  }
}

void RDPOLI(int unit, PoleRecord& rec) {
  rec = PoleRecord();
  std::string line;
  if (!readLine(unit, line) || trimRight(line).empty()) {
    rec.end = 1;
    return;
  }
  if (line.size() > 132) line.resize(132);
  const int last = LSTNB0(line);
  int rc = 0;
  if (blankAt(line, 5) && blankAt(line, 8)) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0;
    std::vector<fmt::Target> targets = {&year, &month, &day, &hour, &minute, &rec.pol[0], &rec.pol[1],
                                        &rec.pol[2], &rec.gpsutc, &rec.remark, &rec.rms[0],
                                        &rec.rms[1], &rec.rms[2]};
    if (last < 80) {
      rec.layout = 1;
      rc = fmt::read("(I4,4(1X,I2),2(1X,F8.5),1X,F9.6,2X,F3.0,1X,A3,1X,2F8.5,F9.6)", line, targets);
    } else {
      rec.layout = 4;
      for (double* p : {&rec.pol[3], &rec.pol[4], &rec.rms[3], &rec.rms[4]}) targets.push_back(p);
      rc = fmt::read("(I4,4(1X,I2),2(1X,F8.5),1X,F9.6,2X,F3.0,1X,A3,1X,2F8.5,F9.6,2(1X,F8.5),2F8.5)",
                     line, targets);
    }
    // A month outside 1-12 is carried over into the neighbouring years by DATMJD.
    if (rc == 0) rec.epoch = DATMJD(year, month, day) + hour / 24.0 + minute / 1440.0;
  } else if (line.size() >= 6 && line[5] == '.' && blankAt(line, 7)) {
    rec.layout = 2;
    rc = fmt::read("(F6.0,F8.4,F9.4,F10.5,F8.0,16X,A3)", line,
                   {&rec.epoch, &rec.pol[0], &rec.pol[1], &rec.pol[2], &rec.gpsutc, &rec.remark});
  } else if (line.size() >= 6 && line[5] == '.') {
    rec.layout = 3;
    double v[5];
    if (readFree(line, v, 5)) {
      rec.epoch = v[0];
      rec.pol[0] = v[1];
      rec.pol[1] = v[2];
      rec.pol[2] = v[3];
      rec.gpsutc = v[4];
    } else {
      rc = 1;
    }
  }
  rec.remark = trimRight(rec.remark);
  if (rc > 0) refuseRecord(unit, line);
  refuseBlankValue(unit, line, rec.layout);
}

// ---------------------------------------------------------------- interpolation and models

void LITPOL(int n, int m, const double* t, const double* f, double tx, double* fx, const std::string& table) {
  const bool ascending = t[0] <= t[n - 1];
  const double lo = ascending ? t[0] : t[n - 1];
  const double hi = ascending ? t[n - 1] : t[0];
  if (!(tx >= lo && tx <= hi)) {
    // Epochs of any year (MJD of seven digits and a sign) with their dates.
    auto epoch = [](double x) { return m2::field("(F16.6)", x) + (std::isfinite(x) ? "  " + m2::epochText(x) : ""); };
    fail({" *** SR LITPOL: ARGUMENT OUT OF RANGE",
          m2::indent16() + "TABLE       : " + (table.empty() ? std::string("(UNNAMED)") : table),
          m2::indent16() + "ARGUMENT    :" + epoch(tx),
          m2::indent16() + "LOWER RANGE :" + epoch(t[0]),
          m2::indent16() + "UPPER RANGE :" + epoch(t[n - 1]),
          m2::indent16() + "EPOCH NUMBER:" + m2::field("(I4)", n)});
  }
  int k = 1;
  while (k < n - 1 && (ascending ? tx > t[k] : tx < t[k])) ++k;
  const double q = (tx - t[k - 1]) / (t[k] - t[k - 1]);
  for (int i = 0; i < m; ++i) fx[i] = f[(k - 1) * m + i] + q * (f[k * m + i] - f[(k - 1) * m + i]);
}

namespace {
struct TideTerm {
  int n[5];
  float coef;  // 0.1 ms
};
const TideTerm kUt1Tides[41] = {
#include "ut1tide_terms.inc"
};
}  // namespace

void UT1TID(double t, double& dut1) {
  const double d = t - 51544.5;
  const float deg = static_cast<float>(3.141592653589793 / 180.0);
  auto arg = [&](float a0, float rate) {
    return static_cast<float>(std::fmod(static_cast<double>(a0) + static_cast<double>(rate) * d, 360.0)) *
           deg;
  };
  const float a[5] = {arg(134.96f, 13.064993f), arg(357.53f, 0.9856f), arg(93.27f, 13.22935f),
                      arg(297.85f, 12.190749f), arg(125.04f, -0.052954f)};
  double sum = 0.0;
  for (const TideTerm& term : kUt1Tides) {
    double x = 0.0;
    for (int j = 0; j < 5; ++j) x += term.n[j] * static_cast<double>(a[j]);
    sum += static_cast<double>(term.coef) * std::sin(x);
  }
  dut1 = sum / 10.0;
}

namespace {
// UT1TID in days.
void UT1TIDdays(double t, double& d) {
  double ms = 0;
  UT1TID(t, ms);
  d = ms / 86400000.0;
}
}  // namespace

void SUBPOL(int model, double t, double& dx, double& dy, double& dut1) {
  dx = dy = dut1 = 0.0;
  if (model == 1) return;
  if (model != 2) {
    fail({" *** SR SUBPOL: UNKNOWN SUBDAILY POLE MODEL",
          m2::indent16() + "MODEL NUMBER :" + m2::field("(I2)", model - 1)});
  }
  struct Tide {
    int n[6];
    float c[6];
  };
  static const Tide tides[8] = {
      {{-1, 0, -2, 0, -2, 1}, {-26.f, 6.f, 0.f, 0.f, -2.45f, -5.03f}},
      {{0, 0, -2, 0, -2, 1}, {-133.f, 49.f, 0.f, 0.f, -12.10f, -16.05f}},
      {{0, 0, -2, 2, -2, 1}, {-50.f, 25.f, 0.f, 0.f, -2.86f, -5.16f}},
      {{0, 0, 0, 0, 0, 1}, {152.f, -78.f, 0.f, 0.f, 8.64f, 17.71f}},
      {{-1, 0, -2, 0, -2, 2}, {12.f, -12.f, 1.f, 45.f, -1.54f, 3.80f}},
      {{0, 0, -2, 0, -2, 2}, {32.5f, -67.f, -4.5f, 263.f, -7.20f, 16.17f}},
      {{0, 0, -2, 2, -2, 2}, {-2.5f, -29.f, -61.5f, 116.f, -0.04f, 7.59f}},
      {{0, 0, 0, 0, 0, 2}, {0.5f, -7.f, -17.5f, 29.f, -0.38f, 1.96f}},
  };
  const double T = (t - 51544.5) / 36525.0;
  const double T2 = T * T, T3 = T2 * T, T4 = T3 * T;
  auto red = [](double a) { return std::fmod(a, 1296000.0); };
  const double arg[6] = {
      red(485868.249036 + 1717915923.2178 * T + 31.8792 * T2 + 0.051635 * T3 - 0.0002447 * T4),
      red(1287104.79305 + 129596581.0481 * T - 0.5532 * T2 + 0.000136 * T3 - 0.00001149 * T4),
      red(335779.526232 + 1739527262.8478 * T - 12.7512 * T2 - 0.001037 * T3 + 0.00000417 * T4),
      red(1072260.70369 + 1602961601.2090 * T - 6.3706 * T2 + 0.006593 * T3 - 0.00003169 * T4),
      red(450160.398036 - 6962890.2665 * T + 7.4722 * T2 + 0.007702 * T3 - 0.00005939 * T4),
      15.0 * (67310.54841 + 3164400184.812866 * T + 0.093104 * T2 - 0.0000062 * T3) + 648000.0};
  const double pi = 3.141592653589793;
  for (const Tide& tide : tides) {
    double s = 0.0;
    for (int j = 0; j < 6; ++j) s += tide.n[j] * arg[j];
    const double a = std::fmod(s * pi / 648000.0, kTwoPi);
    const double ca = std::cos(a), sa = std::sin(a);
    const double c1 = tide.c[0], c2 = tide.c[1], c3 = tide.c[2], c4 = tide.c[3], c5 = tide.c[4],
                 c6 = tide.c[5];
    dx += -c1 * ca + c2 * sa - c3 * ca - c4 * sa;
    dy += c1 * sa + c2 * ca - c3 * sa + c4 * ca;
    dut1 += c5 * ca - c6 * sa;
  }
  dx *= 0.000001;
  dy *= 0.000001;
  dut1 *= 0.000001;
}

void CPOMOD(double t, double& dpsi, double& deps) {
  static const int n[4][5] = {{0, 0, 2, 0, 2}, {0, 0, 2, -2, 2}, {0, 1, 0, 0, 0}, {0, 0, 0, 0, 1}};
  static const double c[4][4] = {{-0.81, 0.00, 0.00, 0.32},
                                 {1.02, -1.18, -0.47, -0.41},
                                 {5.23, 0.61, -0.24, 2.08},
                                 {-7.25, 4.17, 2.24, 2.13}};
  const double d = t - 51544.5;
  const double arg[5] = {2.3555469735776957 + 0.22802714377941224 * d,
                         6.23999539093451 + 0.0172019696145333 * d,
                         1.6279174629258688 + 0.23089572016382112 * d,
                         5.198468414239831 + 0.2127687103026498 * d,
                         2.182417293057336 - 0.0009242183361865248 * d};
  dpsi = 0.0;
  deps = 0.0;
  for (int k = 0; k < 4; ++k) {
    double s = 0.0;
    for (int j = 0; j < 5; ++j) s += n[k][j] * arg[j];
    const double a = std::fmod(s, 6.2831853);
    dpsi += c[k][0] * std::sin(a) + c[k][1] * std::cos(a);
    deps += c[k][2] * std::sin(a) + c[k][3] * std::cos(a);
  }
  dpsi -= 3.0 * (t - 45700.0) / 365.2422;
}

// ---------------------------------------------------------------- file windows

void GETPOL(double t, double tpol[2], double x[2], double y[2], double ut1[2], double gps[2],
            int models[2]) {
  PoleState::Window& w = poleState().window;
  const int cap = PoleState::kWindow;
  if (!w.loaded || t < w.epoch[0] || t >= w.epoch[w.count - 1]) {
    w.file = poleFileName();
    openPoleFile(w.file, "GETPOL");
    ++w.loads;
    const int lu = UNITNR.LU999;
    std::string title;
    int header = 0, end = 0;
    RDPOLH(lu, title, w.models, header, end);
    PoleRecord rec;
    if (end == 0) nextRecord(lu, rec);
    auto noEpochs = [&]() {
      closeUnit(lu);
      fail({" *** SR GETPOL: NO SUITABLE EPOCHS IN POLE FILE",
            m2::indent16() + "EPOCH    : " + m2::epochText(t),
            m2::indent16() + "POLE FILE: " + w.file});
    };
    if (end != 0 || rec.end != 0 || t < rec.epoch - kMinute) noEpochs();
    auto put = [&](int i, double epoch, const PoleRecord& r) {
      w.epoch[i] = epoch;
      w.x[i] = r.pol[0];
      w.y[i] = r.pol[1];
      w.ut1[i] = r.pol[2];
      w.gps[i] = r.gpsutc;
    };
    auto slide = [&]() {
      for (int i = 1; i < cap; ++i) {
        w.epoch[i - 1] = w.epoch[i];
        w.x[i - 1] = w.x[i];
        w.y[i - 1] = w.y[i];
        w.ut1[i - 1] = w.ut1[i];
        w.gps[i - 1] = w.gps[i];
      }
      --w.count;
    };
    put(0, rec.epoch - kMinute, rec);
    put(1, rec.epoch, rec);
    w.count = 2;
    w.loaded = true;
    bool atEnd = false;
    for (int n = 0; n < 100000; ++n) {
      nextRecord(lu, rec);
      if (rec.end != 0) {
        atEnd = true;
        break;
      }
      if (w.count == cap) {
        if (t <= w.epoch[1]) break;
        slide();
      }
      put(w.count++, rec.epoch, rec);
    }
    if (atEnd) {
      PoleRecord lastRec;
      lastRec.pol[0] = w.x[w.count - 1];
      lastRec.pol[1] = w.y[w.count - 1];
      lastRec.pol[2] = w.ut1[w.count - 1];
      lastRec.gpsutc = w.gps[w.count - 1];
      const double lastEpoch = w.epoch[w.count - 1] + kMinute;
      if (w.count < cap) {
        put(w.count++, lastEpoch, lastRec);
      } else if (t > w.epoch[1]) {
        slide();
        put(w.count++, lastEpoch, lastRec);
      }
      if (t >= w.epoch[w.count - 1]) noEpochs();
    }
    closeUnit(lu);
  }
  int i = -1;
  for (int k = 0; k + 1 < w.count; ++k) {
    if (w.epoch[k] <= t && t < w.epoch[k + 1]) {
      i = k;
      break;
    }
  }
  if (i < 0) {
    fail({" *** SR GETPOL: UNEXPECTED ERROR READING POLE FILE",
          m2::indent16() + "NO SUITABLE INTERVAL FOUND IN BUFFER",
          m2::indent16() + "POLE FILE: " + w.file});
  }
  for (int k = 0; k < 2; ++k) {
    tpol[k] = w.epoch[i + k];
    x[k] = w.x[i + k] / kArcsecPerRad;
    y[k] = w.y[i + k] / kArcsecPerRad;
    ut1[k] = w.ut1[i + k] / 86400.0;
    gps[k] = w.gps[i + k] / 86400.0;
  }
  models[0] = w.models[0];
  models[1] = w.models[1];
  if (tpol[1] - tpol[0] > 10.0) {
    m2::message({" ### SR GETPOL: POLE VALUES FURTHER APART THAN 10 DAYS",
                 m2::indent16() + "INTERPOLATION ERRORS MAY RESULT",
                 m2::indent16() + "POLE FILE: " + w.file,
                 m2::indent16() + "EPOCHS   : " + m2::epochText(tpol[0], tpol[1])});
  }
  checkPair("GETPOL", t, w.file, tpol, x, y, ut1, gps);
}

std::vector<std::string>& poleRequestNote() {
  static std::vector<std::string> note;
  return note;
}

void GETPL1(const std::string& filnam, double t, double tpol[2], double x[2], double y[2],
            double ut1[2], double gps[2], int* models) {
  openPoleFile(filnam, "GETPL1");
  const int lu = UNITNR.LU999;
  std::string title;
  int mod[2] = {1, 1}, header = 0, end = 0;
  RDPOLH(lu, title, mod, header, end);
  if (models) {
    models[0] = mod[0];
    models[1] = mod[1];
  }
  PairValues p{};
  const bool found = end == 0 && searchPair(lu, t, false, p);
  closeUnit(lu);
  if (!found) {
    std::vector<std::string> l = {" *** SR GETPL1: NO SUITABLE EPOCHS IN POLE FILE"};
    if (poleRequestNote().empty()) l.push_back(m2::indent16() + "EPOCH: " + m2::epochText(t));
    for (const std::string& n : poleRequestNote()) l.push_back(m2::indent16() + n);
    l.push_back(m2::indent16() + "POLE FILE: " + trimRight(filnam));
    fail(l);
  }
  for (int k = 0; k < 2; ++k) {
    tpol[k] = p.t[k];
    x[k] = p.x[k] / kArcsecPerRad;
    y[k] = p.y[k] / kArcsecPerRad;
    ut1[k] = p.ut1[k] / 86400.0;
    gps[k] = p.gps[k] / 86400.0;
  }
  checkPair("GETPL1", t, filnam, tpol, x, y, ut1, gps);
}

void GETCPO(double t, double tcpo[2], double deps[2], double dpsi[2]) {
  const std::string name = poleFileName();
  openPoleFile(name, "GETCPO");
  const int lu = UNITNR.LU999;
  std::string title;
  int mod[2] = {1, 1}, header = 0, end = 0;
  RDPOLH(lu, title, mod, header, end);
  if (mod[0] == 2) {
    PairValues p{};
    bool found = end == 0 && searchPair(lu, t, true, p);
    if (!found && end == 0 && poleState().offsetsHeld) found = heldOffsets(lu, t, p);
    closeUnit(lu);
    if (!found) {
      fail({" *** SR GETCPO: NO SUITABLE EPOCHS IN POLE FILE", m2::indent16() + "EPOCH: " + m2::epochText(t),
            m2::indent16() + "POLE FILE: " + name});
    }
    for (int k = 0; k < 2; ++k) {
      tcpo[k] = p.t[k];
      deps[k] = p.deps[k] / kArcsecPerRad;
      dpsi[k] = p.dpsi[k] / kArcsecPerRad;
    }
    return;
  }
  closeUnit(lu);
  if (mod[0] == 3) {
    tcpo[0] = t;
    tcpo[1] = t + 1.0 / 24.0;
    for (int k = 0; k < 2; ++k) {
      double ps = 0, ep = 0;
      CPOMOD(tcpo[k], ps, ep);
      dpsi[k] = ps / 206264806.0;
      deps[k] = ep / 206264806.0;
    }
    return;
  }
  // No model: the offsets are zero at every epoch, a "table" without ends (not the
  // MJD 0 to 1000000 of years 1858 to 4596, which ended runs of other years).
  tcpo[0] = -1.0e30;
  tcpo[1] = 1.0e30;
  deps[0] = deps[1] = dpsi[0] = dpsi[1] = 0.0;
}

// ---------------------------------------------------------------- span of a file

bool POLSPN(const std::string& filnam, double& first, double& last, int& cpoModel) {
  openPoleFile(filnam, "POLSPN");
  const int lu = UNITNR.LU999;
  std::string title;
  int mod[2] = {1, 1}, header = 0, end = 0;
  RDPOLH(lu, title, mod, header, end);
  cpoModel = mod[0];
  bool any = false;
  PoleRecord rec;
  for (long n = 0; end == 0 && n < 10000000L; ++n) {
    nextRecord(lu, rec);
    if (rec.end != 0) break;
    if (!any || rec.epoch < first) first = rec.epoch;
    if (!any || rec.epoch > last) last = rec.epoch;
    any = true;
  }
  closeUnit(lu);
  return any;
}

// ---------------------------------------------------------------- values at an epoch

namespace {
void interpolate(PoleState::Buffer& b, double t, int isub, double& x, double& y, double& ut1utc,
                 double& gpsutc) {
  const std::string table = "POLE FILE " + (b.file.empty() ? poleState().window.file : b.file);
  LITPOL(2, 1, b.tpol, b.x, t, &x, table);
  LITPOL(2, 1, b.tpol, b.y, t, &y, table);
  LITPOL(2, 1, b.tpol, b.ut1, t, &ut1utc, table);
  LITPOL(2, 1, b.tpol, b.gps, t, &gpsutc, table);
  if (isub == 1) {
    double dx = 0, dy = 0, du = 0;
    SUBPOL(b.models[1], t, dx, dy, du);
    x += dx / kArcsecPerRad;
    y += dy / kArcsecPerRad;
    ut1utc += du / 86400.0;
  }
  double tide = 0;
  UT1TID(t, tide);
  ut1utc += tide / 86400000.0;
}

void removeTides(PoleState::Buffer& b) {
  for (int k = 0; k < 2; ++k) {
    double tide = 0;
    UT1TID(b.tpol[k], tide);
    b.ut1[k] -= tide / 86400000.0;
  }
}
}  // namespace

void POLVAL(double t, int isub, double& x, double& y, double& ut1utc, double& gpsutc) {
  PoleState::Buffer& b = poleState().polval;
  if (t < b.tpol[0] || t >= b.tpol[1]) {
    GETPOL(t, b.tpol, b.x, b.y, b.ut1, b.gps, b.models);
    removeTides(b);
  }
  interpolate(b, t, isub, x, y, ut1utc, gpsutc);
}

void POLVL1(const std::string& filnam, double t, int isub, double& x, double& y, double& ut1utc,
            double& gpsutc) {
  PoleState::Buffer& b = poleState().polvl1;
  // The whole name: callers pass the expanded path of the POLE keyword (GTFLNA).
  const std::string name = trimRight(filnam);
  if (t < b.tpol[0] || t >= b.tpol[1] || name != b.file) {
    GETPL1(name, t, b.tpol, b.x, b.y, b.ut1, b.gps, b.models);
    removeTides(b);
    b.file = name;
  }
  interpolate(b, t, isub, x, y, ut1utc, gpsutc);
}

}  // namespace tl
