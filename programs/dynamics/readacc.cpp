// Accelerometer data: see readacc.h.
#include "readacc.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "calendar.h"
#include "dynmsg.h"
#include "exitrc.h"
#include "files.h"
#include "fmt.h"
#include "gtfile.h"
#include "keys.h"
#include "unitnr.h"
#include "units.h"
#include "vecmat.h"
#include "where.h"

namespace tl {

// Both flags are set before the file is opened. A failed open ends the run, so it is never
// retried.
void AccelerometerData::load() {
  loaded_ = true;
  current_ = 1;
  if (file_.empty()) {
    int nfil = 0;
    std::vector<std::string> names;
    gtfile("MISCFIL", 3, 3, nfil, names);
    // With fewer than two names from gtfile the name stays empty, and the open below then fails.
    file_ = names.size() > 1 ? names[1] : std::string();
  }
  const int lu = UNITNR.LU999;
  int iostat = 0;
  // Read-only: a missing file is an error and is never created.
  OPNFIL(lu, file_, "OLD", "FORMATTED", "READONLY", "", iostat);
  OPNERR(UNITNR.LUERR, lu, iostat, file_, "READACC");
  std::string line = RDLINE(lu, 0);
  frameLine_ = line;
  // Only the first three characters of the frame line are tested. A wrong frame still lets the
  // records load.
  frameBad_ = line.compare(0, 3, "RSW") != 0;
  // A line that ends with the file instead of a line end was cut: its last value may
  // have lost digits (0.0010 for 0.00100000000000 and the columns after it blank).
  auto refuseCut = [&](int record) {
    // This acts only when the unit's last line had no line end.
    if (!FileUnits::instance().lastRecordUnended(lu)) return;
    writeMessage(UNITNR.LUERR,
                 "(' *** SR READACC: THE ACCELEROMETER FILE ENDS INSIDE A RECORD (NO LINE END AFTER ITS LAST ',"
                 "'LINE)'/16X,'FILE: ',A/16X,'RECORD: ',I8)",
                 {file_, record});
    EXITRC(2);
  };
  line = RDLINE(lu, 0);
  // The cut test is skipped at EOF, because the missing epoch is reported just below.
  if (line.compare(0, 3, "EOF") != 0) refuseCut(0);
  if (line.compare(0, 3, "EOF") == 0 || fmt::read("(F7.0)", line, {&tref_}) != 0) {
    writeMessage(UNITNR.LUERR, "(' *** SR READACC: ERROR READING THE REFERENCE EPOCH'/16X,'FILE: ',A)", {file_});
    EXITRC(2);
  }
  time_.clear();
  val_.clear();
  // The record number printed is LINENUMBER-2, so the first data record is record 1.
  int lineNumber = 2;
  for (;;) {
    line = RDLINE(lu, 0);
    if (line.compare(0, 3, "EOF") == 0) break;
    ++lineNumber;
    double t = 0;
    std::array<double, 6> v{};
    if (fmt::read("(7F19.14)", line, {&t, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]}) != 0) {
      writeMessage(UNITNR.LUERR,
                   "(' *** SR READACC: ERROR READING AN ACCELEROMETER RECORD'/16X,'FILE: ',A/16X,'RECORD: ',I8)",
                   {file_, lineNumber - 2});
      EXITRC(2);
    }
    // The cut test follows the parse, so a record cut short but still readable is refused too.
    refuseCut(lineNumber - 2);
    time_.push_back(t);
    val_.push_back(v);
  }
  closeUnit(lu);
}

// STATUS 1 means a wrong frame on the first call or an epoch that is not bracketed. With a wrong
// frame A is still filled when the epoch is bracketed.
void AccelerometerData::READACC(double tmjd, double a[6], int& status) {
  status = 0;
  if (!loaded_) load();
  if (!called_) {
    // The frame is checked on the first call: the warning, and no values for it.
    called_ = true;
    if (frameBad_) {
      writeLine(UNITNR.LUERR, "*** SR READACC: THE ACCELERATIONS ARE STORED IN THE WRONG SYSTEM: ");
      writeLine(UNITNR.LUERR, frameLine_);
      status = 1;
    }
  }
  const int nrec = recordCount();
  // Record times are offsets from TREF_, so T is compared in the same offsets.
  const double t = tmjd - tref_;
  // TIME(k) with 1-based k.
  auto T = [this](int k) { return time_[k - 1]; };
  int k = 0;
  if (nrec >= 2) {
    // The search starts at the last bracket CURRENT_, backwards or forwards, so a steady walk
    // through time finds its record at once. Example: times 0, 10 and 20 with CURRENT_ 1 and t 15
    // fail at j 1 and stop at j 2.
    if (t < T(current_)) {
      for (int j = std::min(current_, nrec - 1); j >= 1; --j)
        if (T(j) <= t && t < T(j + 1)) {
          k = j;
          break;
        }
    } else {
      for (int j = std::max(current_ - 1, 1); j <= nrec - 1; ++j)
        if (T(j) <= t && t < T(j + 1)) {
          k = j;
          break;
        }
    }
  }
  if (k == 0) {
    status = 1;
    // After a miss the next search starts again from the first record.
    current_ = 1;
    return;
  }
  const double dt = T(k + 1) - T(k);
  // This is linear interpolation. For the example above (20-15) and (15-10) each weigh 5/10, so A
  // is the mean of records 2 and 3.
  for (int j = 0; j < 6; ++j) a[j] = ((T(k + 1) - t) * val_[k - 1][j] + (t - T(k)) * val_[k][j]) / dt;
  current_ = k;
}

// Interpolation needs two records, so fewer than two count as no span.
bool AccelerometerData::span(double& first, double& last) {
  if (!loaded_) load();
  if (recordCount() < 2) return false;
  first = tref_ + time_.front();
  last = tref_ + time_.back();
  return true;
}

std::vector<std::pair<double, double>> AccelerometerData::gaps(double start, double end) {
  if (!loaded_) load();
  std::vector<std::pair<double, double>> out;
  const std::size_t n = time_.size();
  // Fewer than two spacings give no usual spacing to compare against.
  if (n < 3) return out;
  std::vector<double> d(n - 1);
  for (std::size_t i = 0; i + 1 < n; ++i) d[i] = time_[i + 1] - time_[i];
  // The usual spacing is the element at index size/2, which is the upper median when the count is
  // even. Example: spacings 5, 5, 5 and 30 give 5, so the 30 is a gap.
  std::nth_element(d.begin(), d.begin() + static_cast<std::ptrdiff_t>(d.size() / 2), d.end());
  const double usual = d[d.size() / 2];
  for (std::size_t i = 0; i + 1 < n; ++i) {
    const double a = tref_ + time_[i], b = tref_ + time_[i + 1];
    // A gap is kept when it overlaps (START, END) in time. It counts even when only part of it
    // lies inside.
    if (time_[i + 1] - time_[i] > 2.0 * usual && b > start && a < end) out.push_back({a, b});
  }
  return out;
}

namespace {

// The gaps inside the accelerometer records over [START, END]: one warning naming
// them (the first 20 and their count).
void warnInnerGaps(AccelerometerData& acc, double start, double end, const std::string& what) {
  const std::vector<std::pair<double, double>> g = acc.gaps(start, end);
  if (g.empty()) return;
  auto mjd = [](double t) { return fmt::write("(F13.6)", {t}); };
  FilePlace p;
  p.file = acc.fileName();
  std::vector<std::string> lines = {"GAPS:    " + std::to_string(g.size()) +
                                    " (RECORDS MORE THAN TWICE THE FILE'S USUAL SPACING APART), INTERPOLATED ACROSS"};
  // At most 20 gaps are listed, and the rest are only counted.
  for (std::size_t k = 0; k < g.size() && k < 20; ++k)
    lines.push_back("FROM MJD" + mjd(g[k].first) + " TO" + mjd(g[k].second) + "  (" +
                    fmt::write("(F10.1)", {(g[k].second - g[k].first) * 86400.0}) + " S)");
  if (g.size() > 20) lines.push_back("AND " + std::to_string(g.size() - 20) + " MORE");
  fileFault(" ### SR ACCCOV: ACCELEROMETER DATA HAVE GAPS IN " + what, p, {}, lines);
}

}  // namespace

// The result is the number of spans without data, 0 to 2. Gaps between records are only warned of
// and not counted.
int ACCCOV(AccelerometerData& acc, double start, double end, const std::string& what) {
  double first = 0, last = 0;
  const bool records = acc.span(first, last);
  warnInnerGaps(acc, start, end, what);
  // The spans without data: the whole span when no record interval reaches into it.
  std::vector<std::pair<double, double>> gaps;
  // With no records, or records wholly before or after the span, the whole span is uncovered.
  if (!records || last <= start || first >= end) {
    gaps.push_back({start, end});
  } else {
    if (first > start) gaps.push_back({start, first});
    if (last < end) gaps.push_back({last, end});
  }
  if (gaps.empty()) return 0;
  auto mjd = [](double t) { return fmt::write("(F13.6)", {t}); };
  FilePlace p;
  p.file = acc.fileName();
  std::vector<std::string> lines = {
      "RECORDS: " + (records ? "MJD" + mjd(first) + " TO" + mjd(last)
                             : std::to_string(acc.recordCount()) + " (AT LEAST 2 ARE INTERPOLATED)"),
      "SPAN:    MJD" + mjd(start) + " TO" + mjd(end), "AIR DRAG (MSISE-90) AND EARTH ALBEDO STAND IN FOR THE DATA"};
  for (const auto& g : gaps) lines.push_back("FROM MJD" + mjd(g.first) + " TO" + mjd(g.second));
  fileFault(std::string(" ### SR ACCCOV: ") +
                (gaps.size() == 1 && gaps[0].first == start && gaps[0].second == end
                     ? "NO ACCELEROMETER DATA FOR "
                     : "ACCELEROMETER DATA COVER ONLY PART OF ") +
                what,
            p, {}, lines);
  return static_cast<int>(gaps.size());
}

double accelerometerBias(double mjd) {
  // 7.675 as its single-precision value.
  const double scale = static_cast<double>(7.675f);
  // D counts days since MJD of 1950-01-01, held at ACC_BIAS_START_DAYS as its lowest value. Before
  // that day the bias stays at -7.611e-6. Example: D = start + 7.675 gives -7.611e-6/e ≈ -2.80e-6.
  const double d = std::max(mjd - DATMJD(1950, 1, 1.0), ACC_BIAS_START_DAYS);
  return -7.611e-6 * std::exp(-(d - ACC_BIAS_START_DAYS) / scale);
}

void accelerometerAcceleration(double mjd, const double acc[3], const double accscl[3], const double accoff[3],
                               const double x[6], double f[3]) {
  double er[3], es[3], ew[3];
  RSWUNI(x, er, es, ew);
  // The bias enters the radial term only. The values are divided by 1000 after scaling.
  const double c1 = acc[0] * accscl[0] / 1000.0 + accoff[0] + accelerometerBias(mjd);
  const double c2 = acc[1] * accscl[1] / 1000.0 + accoff[1];
  // The cross-track value changes sign before its scale is applied. Example: ACC(3) = 2 with scale
  // 1 and offset 0 gives -0.002.
  const double c3 = -(acc[2] / 1000.0) * accscl[2] + accoff[2];
  for (int i = 0; i < 3; ++i) f[i] += c1 * er[i] + c2 * es[i] + c3 * ew[i];
}

}  // namespace tl
