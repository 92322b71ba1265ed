// JPL planetary ephemeris reader.
#include "jplephem.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "exitrc.h"
#include "files.h"
#include "m2util.h"
#include "textutil.h"
#include "unitnr.h"
#include "units.h"
#include "where.h"

namespace tl {

JplState& jplState() {
  static JplState state;
  return state;
}

namespace {

template <class T>
T get(const std::vector<char>& rec, std::size_t offset) {
  T v;
  std::memcpy(&v, rec.data() + offset, sizeof(T));
  return v;
}

// The place of the JPL ephemeris in messages: its keyword and file NAME.
FilePlace jplPlace(const std::string& name) {
  FilePlace p;
  p.keyword = "JPLEPH";
  p.file = name;
  return p;
}

[[noreturn]] void refuse(const std::string& what, const std::string& name,
                         std::initializer_list<std::string> details = {}) {
  JplState& s = jplState();
  closeUnit(UNITNR.LU990);
  s.opened = false;
  std::vector<std::string> lines(details);
  lines.push_back("RECORD LENGTH : " + std::to_string(s.recordLength));
  fileFault(" *** SR JEOPEN: " + what, jplPlace(name), lines);
  EXITRC(2);
}

std::string num(double v) {
  char b[40];
  std::snprintf(b, sizeof b, "%.1f", v);
  return b;
}

// Record length of the file NAME: the publisher's files have records of 826 doubles
// (6608 bytes), padded copies 26432 bytes.  The header (record 1) sits at the start in
// both; the first data record (record 3) starts at twice the record length and must
// begin with the header's first date and that date plus the days per record.  The
// lengths are tried in the order CURRENT, 26432, 6608; when none fits, CURRENT is kept
// and the header checks of JEOPEN refuse the file.
std::size_t detectRecordLength(const std::string& name, std::size_t current) {
  // Only a regular file is looked into: a pipe or device is not opened a second time
  // (JEOPEN's own open refuses what cannot be read by record).
  std::error_code ec;
  if (!std::filesystem::is_regular_file(name, ec)) return current;
  std::ifstream in(name, std::ios::binary);
  if (!in) return current;
  double ss[3];
  in.seekg(2652);
  if (!in.read(reinterpret_cast<char*>(ss), sizeof ss)) return current;
  for (const std::size_t len : {current, std::size_t(26432), std::size_t(6608)}) {
    if (len < 3200) continue;
    double d[2];
    in.clear();
    in.seekg(static_cast<std::streamoff>(2 * len));
    if (!in.read(reinterpret_cast<char*>(d), sizeof d)) continue;
    if (d[0] == ss[0] && d[1] == ss[0] + ss[2]) return len;
  }
  return current;
}

// Record number of the Julian date W (0 h) as JESTAT finds it.
long recordOf(const JplHeader& h, double w) {
  long nr = static_cast<long>(std::trunc((w - h.ss[0]) / h.ss[2])) + 3;
  if (w == h.ss[1]) --nr;
  return nr;
}

// The last record that a date of the header's span needs: the span's last date, or
// the last 0 h before it.
long lastRecordOfSpan(const JplHeader& h) {
  long last = recordOf(h, h.ss[1]);
  double w = std::ceil(h.ss[1] - 0.5) - 0.5;
  if (w >= h.ss[1]) w -= 1.0;
  if (w >= h.ss[0]) last = std::max(last, recordOf(h, w));
  return std::max(last, 3L);
}

}  // namespace

void JEOPEN(bool readHeader) {
  JplState& s = jplState();
  if (s.opened) return;
  std::string name;
  int irc = 0;
  GTFLNA(1, "JPLEPH", name, irc);
  RPLENVAR(2, name);
  if (readHeader) s.recordLength = detectRecordLength(name, s.recordLength);
  OpenSpec spec;
  spec.status = readHeader ? "OLD" : "UNKNOWN";
  spec.form = UnitForm::Unformatted;
  spec.readonly = readHeader;
  spec.direct = true;
  spec.recl = s.recordLength;
  const int lu = UNITNR.LU990;
  const int ios = FileUnits::instance().open(lu, name, spec);
  OPNERR(UNITNR.LUERR, lu, ios, name, "JEOPEN");
  s.opened = true;
  if (!readHeader) return;

  std::vector<char> rec(s.recordLength);
  if (s.recordLength < 3200 || !FileUnits::instance().readDirect(lu, 1, rec.data())) {
    refuse("CANNOT READ THE HEADER OF THE JPL EPHEMERIS", name);
  }
  JplHeader& h = s.head;
  for (int i = 0; i < 3; ++i) h.title[i].assign(rec.data() + 84 * i, 84);
  h.names.assign(400, std::string());
  for (int i = 0; i < 400; ++i) h.names[i].assign(rec.data() + 252 + 6 * i, 6);
  for (int i = 0; i < 3; ++i) h.ss[i] = get<double>(rec, 2652 + 8 * i);
  h.ncon = get<int>(rec, 2676);
  h.au = get<double>(rec, 2680);
  h.emrat = get<double>(rec, 2688);
  for (int i = 0; i < 12; ++i)
    for (int j = 0; j < 3; ++j) h.ipt[i][j] = get<int>(rec, 2696 + 12 * i + 4 * j);
  h.numde = get<int>(rec, 2840);
  for (int j = 0; j < 3; ++j) h.lpt[j] = get<int>(rec, 2844 + 4 * j);
  if (!FileUnits::instance().readDirect(lu, 2, rec.data())) {
    refuse("CANNOT READ THE CONSTANTS OF THE JPL EPHEMERIS", name);
  }
  h.cval.assign(400, 0.0);
  for (int i = 0; i < 400; ++i) h.cval[i] = get<double>(rec, 8 * i);

  // The header must describe records that this reader holds whole.
  // The span must also hold a number of records whose byte offsets the file can
  // have (kMaxRecords), so record numbers and offsets of any epoch stay finite.
  if (!(h.ss[2] > 0.0) || !(h.ss[1] > h.ss[0]) || !(h.au > 0.0) || !(h.emrat > 0.0) ||
      !((h.ss[1] - h.ss[0]) / h.ss[2] <= JplState::kMaxRecords)) {
    refuse("INVALID HEADER OF THE JPL EPHEMERIS", name,
           {"START, END, DAYS PER RECORD: " + num(h.ss[0]) + " " + num(h.ss[1]) + " " + num(h.ss[2])});
  }
  auto checkItem = [&](const int p[3], int ncm, int item) {
    if (p[1] == 0) return;
    // Each factor is tested before the product is formed, so it cannot overflow.
    const bool inRange = p[0] >= 3 && p[0] <= JplState::kCoeff && p[1] >= 2 && p[1] <= JplState::kMaxCoef &&
                         p[2] >= 1 && p[2] <= JplState::kCoeff;
    const long long last =
        inRange ? static_cast<long long>(p[0]) - 1 + static_cast<long long>(p[1]) * ncm * p[2] : 0;
    if (!inRange || last > JplState::kCoeff || static_cast<std::size_t>(last) * 8 > s.recordLength) {
      refuse("POINTER TABLE OUTSIDE THE LIMITS OF THE READER", name,
             {"ITEM " + std::to_string(item) + ": " + std::to_string(p[0]) + " " + std::to_string(p[1]) +
              " " + std::to_string(p[2]) + " (AT MOST 826 COEFFICIENTS, 18 PER COMPONENT)"});
    }
  };
  for (int i = 0; i < 12; ++i) checkItem(h.ipt[i], i == 11 ? 2 : 3, i + 1);
  checkItem(h.lpt, 3, 13);
  // The first data record must cover the first span of the header: a file written
  // with another record length puts other data there.
  if (!FileUnits::instance().readDirect(lu, 3, rec.data())) {
    refuse("JPL EPHEMERIS HAS NO DATA RECORD", name);
  }
  const double d0 = get<double>(rec, 0), d1 = get<double>(rec, 8);
  if (d0 != h.ss[0] || d1 != h.ss[0] + h.ss[2]) {
    refuse("JPL EPHEMERIS RECORDS DO NOT MATCH ITS HEADER", name,
           {"FIRST RECORD  : " + num(d0) + " " + num(d1),
            "EXPECTED      : " + num(h.ss[0]) + " " + num(h.ss[0] + h.ss[2])});
  }
  // A file cut short (a copy or download that stopped) lacks the last records of the
  // span its header gives; without this check its later dates would be reported as
  // out of range.  The last record any date of the span needs must be whole.
  const long last = lastRecordOfSpan(h);
  if (!FileUnits::instance().readDirect(lu, last, rec.data())) {
    std::error_code ec;
    std::string path = trimRight(name);
    LFTADJ(path);
    const auto size = std::filesystem::file_size(path, ec);
    const std::string found = ec ? std::string("?") : std::to_string(size / s.recordLength);
    refuse("JPL EPHEMERIS SHORTER THAN ITS HEADER SAYS", name,
           {"RECORDS NEEDED: " + std::to_string(last) + " (HEADER, CONSTANTS AND " + std::to_string(last - 2) +
                " DATA RECORDS)",
            "RECORDS FOUND : " + found + " WHOLE RECORDS"});
  }
  s.fileName = trimRight(name);
}

void JESPLT(double value, double parts[2]) {
  parts[0] = std::trunc(value);
  parts[1] = value - parts[0];
  if (value < 0.0 && parts[1] != 0.0) {
    parts[0] -= 1.0;
    parts[1] += 1.0;
  }
}

void JECHEB(const double* buf, const double t[2], int ncf, int ncm, int na, int ifl, double* pv) {
  JplState& s = jplState();
  const double dna = na;
  const double dt1 = std::trunc(t[0]);
  const double temp = dna * t[0];
  const int l = static_cast<int>(std::trunc(temp - dt1));  // sub-interval, 0-based
  const double tc = 2.0 * (std::fmod(temp, 1.0) + dt1) - 1.0;
  if (tc != s.lastT) {
    s.np = 2;
    s.nv = 3;
    s.lastT = tc;
    s.twot = tc + tc;
    s.pc[0] = 1.0;
    s.pc[1] = tc;
    s.vc[0] = 0.0;
    s.vc[1] = 1.0;
    s.vc[2] = 4.0 * tc;
  }
  if (s.np < ncf) {
    for (int i = s.np; i < ncf; ++i) s.pc[i] = s.twot * s.pc[i - 1] - s.pc[i - 2];
    s.np = ncf;
  }
  const double* c = buf + static_cast<std::ptrdiff_t>(l) * ncf * ncm;
  for (int j = 0; j < ncm; ++j) {
    double sum = 0.0;
    for (int i = ncf - 1; i >= 0; --i) sum += s.pc[i] * c[j * ncf + i];
    pv[j] = sum;
  }
  if (ifl <= 1) return;
  const double vfac = (dna + dna) / t[1];
  if (s.nv < ncf) {
    for (int i = s.nv; i < ncf; ++i) s.vc[i] = s.twot * s.vc[i - 1] + s.pc[i - 1] + s.pc[i - 1] - s.vc[i - 2];
    s.nv = ncf;
  }
  for (int j = 0; j < ncm; ++j) {
    double sum = 0.0;
    for (int i = ncf - 1; i >= 1; --i) sum += s.vc[i] * c[j * ncf + i];
    pv[ncm + j] = sum * vfac;
  }
}

void JPLSPN(double& first, double& last) {
  JplState& s = jplState();
  JEOPEN(true);
  first = s.head.ss[0];
  last = s.head.ss[1];
}

int JESTAT(const double et2[2], const int list[12], double pv[11][6], double nut[4]) {
  JplState& s = jplState();
  if (s.statFirst) {
    JEOPEN(true);
    s.statFirst = false;
    if (s.ctrl.km) {
      s.tp2 = s.head.ss[2] * 86400.0;
      s.scale = 1.0;
    } else {
      s.tp2 = s.head.ss[2];
      s.scale = 1.0 / s.head.au;
    }
  }
  const JplHeader& h = s.head;
  double a[2], b[2], c[2];
  JESPLT(et2[0] - 0.5, a);
  JESPLT(et2[1], b);
  double w = a[0] + b[0] + 0.5;
  JESPLT(a[1] + b[1], c);
  w += c[0];
  const double f = c[1];
  if (!(w >= h.ss[0]) || !(w + f <= h.ss[1])) return 1;  // also a NaN epoch
  const long nr = recordOf(h, w);
  const double t1 = ((w - (static_cast<double>(nr - 3) * h.ss[2] + h.ss[0])) + f) / h.ss[2];
  if (nr != s.record) {
    s.record = nr;
    std::vector<char> rec(s.recordLength);
    if (!FileUnits::instance().readDirect(UNITNR.LU990, nr, rec.data())) {
      s.record = 0;
      return 1;
    }
    ++s.reads;
    std::memcpy(s.buf, rec.data(), sizeof s.buf);
    const double start = h.ss[0] + static_cast<double>(nr - 3) * h.ss[2];
    if (s.buf[0] != start || s.buf[1] != start + h.ss[2]) {
      s.record = 0;
      fileFault(" *** SR JESTAT: WRONG DATES IN JPL EPHEMERIS RECORD", jplPlace(s.fileName),
                {"RECORD NUMBER : " + std::to_string(nr), "DATES FOUND   : " + num(s.buf[0]) + " " + num(s.buf[1]),
                 "DATES EXPECTED: " + num(start) + " " + num(start + h.ss[2])});
      return 1;
    }
  }
  const double t[2] = {t1, s.tp2};
  auto cheb = [&](const int p[3], int ncm, int ifl, double* out) {
    JECHEB(s.buf + (p[0] - 1), t, p[1], ncm, p[2], ifl, out);
  };
  if (h.ipt[10][1] > 0) {
    cheb(h.ipt[10], 3, 2, s.ctrl.sun);
    for (double& v : s.ctrl.sun) v *= s.scale;
  }
  for (int i = 0; i < 10; ++i) {
    if (list[i] <= 0 || h.ipt[i][1] == 0) continue;
    const int ifl = list[i] > 2 ? 2 : list[i];
    cheb(h.ipt[i], 3, ifl, pv[i]);
    for (int j = 0; j < 3 * ifl; ++j) pv[i][j] *= s.scale;
    if (i <= 8 && !s.ctrl.bary) {
      for (int j = 0; j < 3 * ifl; ++j) pv[i][j] -= s.ctrl.sun[j];
    }
  }
  if (list[10] > 0 && h.ipt[11][1] > 0) cheb(h.ipt[11], 2, list[10], nut);
  if (list[11] > 0 && h.lpt[1] > 0) cheb(h.lpt, 3, list[11], pv[10]);
  return 0;
}

int JEPEPH(double jd, int target, int centre, double* rrd) {
  JplState& s = jplState();
  if (s.pephFirst) {
    JEOPEN(true);
    s.pephFirst = false;
    s.e1 = 1.0 / (1.0 + s.head.emrat);
    s.e2 = s.e1 * s.head.emrat;
  }
  const int n = s.ctrl.ncomp;
  const int nv = 3 * n;
  const double et2[2] = {jd, 0.0};
  double pv[11][6] = {};
  auto outOfRange = [&]() {
    // The epoch and the file's span as Julian dates and as dates, so that the user
    // sees which file to extend or which epoch to move.
    auto date = [](double jd) {
      return num(jd) + (std::isfinite(jd) ? "  (" + m2::epochText(jd - 2400000.5) + ")" : std::string());
    };
    FilePlace p = jplPlace(s.fileName);
    p.epoch = "JD " + date(jd);
    fileFault(" *** SR JEPEPH: ERROR RETURN FROM CALL TO JESTAT", p, {" EPOCH OUT OF RANGE"},
              {"FILE SPAN : JD " + date(s.head.ss[0]) + " TO " + date(s.head.ss[1])});
    return 1;
  };
  if (target < 1 || target > 15 || (target < 14 && (centre < 1 || centre > 13))) {
    fileFault(" *** SR JEPEPH: ILLEGAL BODY NUMBER", FilePlace(),
              {"TARGET: " + std::to_string(target), "CENTRE: " + std::to_string(centre)});
    return 1;
  }
  if (target == 14) {
    if (s.head.ipt[11][1] == 0) return 1;
    s.list[10] = n;
    const int irc = JESTAT(et2, s.list, pv, rrd);
    s.list[10] = 0;
    return irc == 0 ? 0 : outOfRange();
  }
  if (target == 15) {
    if (s.head.lpt[1] == 0) return 1;
    s.list[11] = n;
    const int irc = JESTAT(et2, s.list, pv, nullptr);
    s.list[11] = 0;
    if (irc != 0) return outOfRange();
    for (int i = 0; i < nv; ++i) rrd[i] = pv[10][i];
    return 0;
  }
  if (target == centre) {
    for (int i = 0; i < nv; ++i) rrd[i] = 0.0;
    return 0;
  }
  const bool saveBary = s.ctrl.bary;
  s.ctrl.bary = true;
  static const int entryOf[14] = {0, 1, 2, 10, 4, 5, 6, 7, 8, 9, 10, 11, 11, 3};
  double factor = 0.0, sign = 0.0;
  int marked = 0;
  auto mapBody = [&](int body, double bsign) {
    const int e = entryOf[body];
    if (e < 11) s.list[e - 1] = n;
    if (body == 3) {
      factor = -s.e1;
      marked = 3;
    } else if (body == 10) {
      factor = s.e2;
      marked = 10;
    } else if (body == 13) {
      sign = bsign;
    }
    return e;
  };
  const int et = mapBody(target, -1.0);
  const int ec = mapBody(centre, 1.0);
  const bool moon = s.list[9] > 0;
  if (moon && et != ec) s.list[2] = n - s.list[2];
  const int irc = JESTAT(et2, s.list, pv, nullptr);
  auto restore = [&]() {
    s.list[2] = 0;
    if (et < 11) s.list[et - 1] = 0;
    if (ec < 11) s.list[ec - 1] = 0;
    s.list[9] = 0;
    s.ctrl.bary = saveBary;
  };
  if (irc != 0) {
    restore();
    return outOfRange();
  }
  if (target == 10 && centre == 3) {
    for (int i = 0; i < nv; ++i) rrd[i] = pv[9][i];
  } else if (target == 3 && centre == 10) {
    for (int i = 0; i < nv; ++i) rrd[i] = -pv[9][i];
  } else if (moon && (target == 13 || centre == 13)) {
    for (int i = 0; i < nv; ++i) rrd[i] = factor * pv[9][i] * sign;
  } else {
    auto column = [&](int body, int i) {
      if (body == 11) return s.ctrl.sun[i];
      if (body == 12) return 0.0;
      if (body == 13) return pv[2][i];
      if (body == marked) return pv[2][i] + factor * pv[9][i];
      return pv[body - 1][i];
    };
    for (int i = 0; i < nv; ++i) rrd[i] = column(target, i) - column(centre, i);
  }
  restore();
  return 0;
}

}  // namespace tl
