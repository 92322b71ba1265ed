// Earth gravity field: file reader, Legendre functions, field sums and Cartesian
// acceleration and gradient.
#include "gravity.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include "calendar.h"
#include "constants.h"
#include "dynmsg.h"
#include "exitrc.h"
#include "files.h"
#include "fmt.h"
#include "keys.h"
#include "unitnr.h"
#include "units.h"
#include "where.h"
#include "vecmat.h"

namespace tl {

namespace {

// Reads the gravity-field file open on a unit, line by line, and ends the run with a
// message naming the file and line when the file is short or a field is not a number.
class FieldReader {
 public:
  FieldReader(int unit, std::string name) : unit_(unit), name_(std::move(name)) {}

  // Next line; false at the end of the file.
  bool next(std::string& line) {
    if (!readLine(unit_, line)) return false;
    ++line_;
    return true;
  }
  // True when the last line read ended with the file instead of a line end: the file
  // was cut inside that record, whose last value may have lost digits and exponent.
  bool cutInsideRecord() const { return FileUnits::instance().lastRecordUnended(unit_); }
  // Next header line, which must exist.
  std::string header() {
    std::string line;
    if (!next(line)) fail("EARTH GRAVITY FILE ENDS INSIDE ITS HEADER");
    return line;
  }
  // Reads a header line through LAYOUT; fails on a missing line or a bad field.
  void header(const char* layout, const std::vector<fmt::Target>& targets) {
    const std::string line = header();
    if (fmt::read(layout, line, targets) != 0) fail("ERROR READING EARTH GRAVITY FILE");
  }
  // True when no line but blank ones follows (the file's end); the lines are read.
  bool onlyBlankLinesLeft() {
    std::string line;
    while (next(line))
      if (line.find_first_not_of(" \t\r") != std::string::npos) return false;
    return true;
  }
  // Puts the last line read back: the next call of next() returns it again.
  void unread() {
    FileUnits::instance().backspace(unit_);
    --line_;
  }
  long lineNumber() const { return line_; }
  void setLineNumber(long n) { line_ = n; }
  [[noreturn]] void fail(const std::string& what) {
    FilePlace p;
    p.keyword = "POTCOE";
    p.file = name_;
    p.line = line_;
    fileFault(" *** SR GETPOT: " + what, p);
    closeUnit(unit_);
    EXITRC(2);
  }

 private:
  int unit_;
  std::string name_;
  long line_ = 0;
};

// The coefficient record of each layout (1 "GEM" to 6 "EIG").
const char* const kRecordLayouts[6] = {"(6X,2I2,2D15.8)",  "(6X,2I2,2D21.14)", "(2I3,3X,2D21.14)",
                                       "(2I4,2E20.12)",    "(6X,2I3,2D21.14)", "(A6,2I5,2(1X,E18.12))"};

// True when LINE is a coefficient record of LAYOUT (1 to 6): it reads through the
// record's layout and every field of it holds something (a blank field would read as
// 0, so a comment or a blank line never passes for a record).  The fields are told by
// the same layout with each of its edit descriptors read as text.
bool isCoefficientRecord(int layout, const std::string& line) {
  const std::string numeric = kRecordLayouts[layout - 1];
  std::string text;  // the layout with Iw, Dw.d, Ew.d read as Aw
  for (std::size_t k = 0; k < numeric.size(); ++k) {
    const char ch = numeric[k];
    const bool descriptor = (ch == 'I' || ch == 'D' || ch == 'E') && k + 1 < numeric.size() &&
                            std::isdigit(static_cast<unsigned char>(numeric[k + 1]));
    if (!descriptor) {
      text += ch;
      continue;
    }
    text += 'A';
    for (++k; k < numeric.size() && std::isdigit(static_cast<unsigned char>(numeric[k])); ++k) text += numeric[k];
    if (k < numeric.size() && numeric[k] == '.') {
      for (++k; k < numeric.size() && std::isdigit(static_cast<unsigned char>(numeric[k])); ++k) {
      }
    }
    --k;
  }
  std::string f[5];
  int n = 0, m = 0;
  double cv = 0.0, sv = 0.0;
  std::string kw;
  if (layout == 6) {
    if (fmt::read(text, line, {&f[0], &f[1], &f[2], &f[3], &f[4]}) != 0) return false;
    if (fmt::read(numeric, line, {&kw, &n, &m, &cv, &sv}) != 0) return false;
  } else {
    if (fmt::read(text, line, {&f[0], &f[1], &f[2], &f[3]}) != 0) return false;
    if (fmt::read(numeric, line, {&n, &m, &cv, &sv}) != 0) return false;
  }
  for (int i = 0; i < (layout == 6 ? 5 : 4); ++i)
    if (f[i].find_first_not_of(' ') == std::string::npos) return false;
  return n >= 0 && m >= 0 && m <= n;
}

// The number of header lines of each layout, the title included.
constexpr int kHeaderLines[6] = {2, 4, 10, 9, 4, 16};

constexpr double kGemGm = 3.986004375e14;
constexpr double kGemAe = 6378137.20703125;
constexpr double kC20Offset = 4.201e-9;  // subtracted from C20 by layouts 4 and 6

}  // namespace

void GETPOT(int nmax, double tmjd, int& ndeg, std::string& title, double& gm, double& ae,
            std::vector<double>& c, std::vector<double>& s) {
  if (nmax > MAXDEG) {
    writeMessage(UNITNR.LUERR,
                 "(/' *** SR GETPOT: ORDER/DEGREE OF EARTH '/16X,'POTENTIAL TERMS IS TOO LARGE'/"
                 "16X,'REQUESTED ORDER/DEGREE   >=',I4/16X,'MAX. ORDER OF POTENTIAL   :',I4/)",
                 {nmax, MAXDEG});
    EXITRC(2);
  }
  std::string name;
  int irc = 0;
  GTFLNA(1, "POTCOE", name, irc);
  // One gravity field a run: a second file named under POTCOE would not be read.
  {
    std::vector<std::string> values;
    int krc = 0;
    READKEYS("POTCOE", values, krc);
    int files = 0;
    for (const std::string& v : values)
      if (v.find_first_not_of(' ') != std::string::npos) ++files;
    if (files > 1) {
      FilePlace p;
      p.keyword = "POTCOE";
      p.file = name;
      fileFault(" *** SR GETPOT: POTCOE NAMES " + std::to_string(files) + " FILES", p, {},
                {"A RUN USES ONE GRAVITY FIELD: NAME ONE FILE UNDER POTCOE"});
      EXITRC(2);
    }
  }
  const int lu = UNITNR.LU999;
  int ios = 0;
  OPNFIL(lu, name, "OLD", "FORMATTED", "READONLY", "", ios);
  OPNERR(UNITNR.LUERR, lu, ios, name, "GETPOT");

  c.resize(MAXCOE);
  s.resize(MAXCOE);
  const int nclear = nmax >= 0 ? (nmax + 1) * (nmax + 2) / 2 : 0;
  std::fill(c.begin(), c.begin() + nclear, 0.0);
  std::fill(s.begin(), s.begin() + nclear, 0.0);
  ndeg = 0;

  FieldReader rd(lu, name);
  title = rd.header();
  if (title.size() > 80) title.resize(80);
  while (!title.empty() && title.back() == ' ') title.pop_back();
  const std::string key = title.size() >= 5 ? title.substr(2, 3) : std::string();
  int layout = 0;
  const char* const keys[6] = {"GEM", "JGM", "GRI", "EGM", "TEG", "EIG"};
  for (int i = 0; i < 6; ++i)
    if (key == keys[i]) layout = i + 1;
  if (layout == 0) {
    fmt::Values v;
    v.add(name);
    for (int i = 0; i < 20; ++i) v.add(i < static_cast<int>(title.size()) ? title[i] : ' ');
    writeMessage(UNITNR.LUERR,
                 "(' *** SR GETPOT: UNKNOW EARTH GRAVITY FILE FORMAT'/16X,'FILE  : ',A32/"
                 "16X,'TITLE : ',20A1/)",
                 v);
    closeUnit(lu);
    EXITRC(2);
  }

  // Header.  A line the layout passes over is taken by what it is: a coefficient record
  // among the last header lines (a file without its column-header or comment lines)
  // opens the records; one between header values leaves the header short of its lines,
  // which is refused.
  const auto skip = [&](bool last) {
    const std::string line = rd.header();
    if (!isCoefficientRecord(layout, line)) return true;
    if (last) {
      rd.unread();
      return false;
    }
    rd.fail("COEFFICIENT RECORD IN THE HEADER OF THE EARTH GRAVITY FILE: THE \"" + key + "\" LAYOUT HAS " +
            std::to_string(kHeaderLines[layout - 1]) + " HEADER LINES");
  };
  double dummy = 0.0, year = 0.0, tref = 0.0;
  double rate[3] = {0.0, 0.0, 0.0};  // layout 3: C20, C30, C40; layout 4: C20, C21, S21
  switch (layout) {
    case 1:
      rd.header("(19X,F9.2,4X,F8.3)", {&dummy, &dummy});
      gm = kGemGm;
      ae = kGemAe;
      break;
    case 2:
    case 5:
      skip(false);
      rd.header("(20X,2E20.10)", {&gm, &ae});
      skip(true);
      break;
    case 3:
      skip(false);
      skip(false);
      rd.header("(4E20.14)", {&ae, &dummy, &gm, &dummy});
      rd.header("(16X,F8.2)", {&year});
      skip(false);
      skip(false);
      for (double& r : rate) rd.header("(9X,E21.14)", {&r});
      break;
    case 4:
      skip(false);
      skip(false);
      rd.header("(F9.2,6X,E15.3)", {&ae, &gm});
      rd.header("(16X,F8.2)", {&year});
      skip(false);
      skip(false);
      rd.header("(11X,E17.10,1X,E19.12)", {&rate[0], &dummy});
      rd.header("(11X,E17.10,1X,E19.12)", {&rate[1], &rate[2]});
      break;
    default:
      skip(false);
      rd.header("(6X,E16.10,1X,E16.10)", {&gm, &ae});
      for (int i = 4; i <= kHeaderLines[5] && skip(true); ++i) {
      }
      break;
  }
  if (!(gm > 0.0) || !(ae > 0.0) || !std::isfinite(gm) || !std::isfinite(ae))
    rd.fail("GM OR REFERENCE RADIUS OF EARTH GRAVITY FILE NOT POSITIVE");
  if (layout == 3 || layout == 4) {
    if (!(std::fabs(year) < 1e5)) rd.fail("INVALID REFERENCE YEAR IN EARTH GRAVITY FILE");
    tref = DATMJD(static_cast<int>(std::lround(year)), 1, 1.0);
  }
  const double years = (tmjd - tref) / 365.25;

  // Coefficient records.
  long records = 0;
  std::string line;
  while (rd.next(line)) {
    // A blank line inside the coefficients would read as the record 0 0 that ends
    // them: every coefficient after it would be lost.  Blank lines at the file's end
    // are no records.
    if (line.find_first_not_of(" \t\r") == std::string::npos) {
      const long blank = rd.lineNumber();
      if (rd.onlyBlankLinesLeft()) break;
      rd.setLineNumber(blank);
      rd.fail("BLANK LINE INSIDE THE COEFFICIENTS OF THE EARTH GRAVITY FILE");
    }
    int n = 0, m = 0;
    double cv = 0.0, sv = 0.0;
    std::string kw;
    const int st = layout == 6 ? fmt::read(kRecordLayouts[5], line, {&kw, &n, &m, &cv, &sv})
                               : fmt::read(kRecordLayouts[layout - 1], line, {&n, &m, &cv, &sv});
    if (st != 0) rd.fail("ERROR READING EARTH GRAVITY FILE");
    if (layout != 6 && n == 0 && m == 0) break;
    if (n < 0 || m < 0 || m > n) rd.fail("INVALID DEGREE/ORDER IN EARTH GRAVITY FILE");
    if (!std::isfinite(cv) || !std::isfinite(sv)) rd.fail("ERROR READING EARTH GRAVITY FILE");
    // A coefficient of a record cut short (-1.3442445 for -1.344244504695E-09) would
    // wreck the field; a cut record beyond the degree in use changes nothing.
    if (n <= nmax && m <= nmax && rd.cutInsideRecord())
      rd.fail("EARTH GRAVITY FILE ENDS INSIDE A RECORD (NO LINE END AFTER ITS LAST LINE)");
    ++records;
    if (n > nmax || m > nmax) {
      if (layout == 4) break;
      continue;
    }
    ndeg = std::max(ndeg, n);
    const int k = cindex(n, m);
    switch (layout) {
      case 3:
        if (m == 0 && n >= 2 && n <= 4) cv += years * rate[n - 2];
        c[k] = cv;
        s[k] = sv;
        break;
      case 4:
        if (n == 2 && m == 0) cv += years * rate[0] - kC20Offset;
        if (n == 2 && m == 1) {
          cv += years * rate[1];
          sv += years * rate[2];
        }
        c[k] = cv;
        s[k] = sv;
        break;
      case 6:
        if (kw == "GRCOEF") {
          if (n == 2 && m == 0) cv -= kC20Offset;
          c[k] += cv;
          s[k] += sv;
        } else if (kw == "GRDOTA") {
          c[k] += (tmjd - 50449.0) * cv / 365.25;
        }
        break;
      default:
        c[k] = cv;
        s[k] = sv;
        break;
    }
  }
  if (records == 0) rd.fail("NO COEFFICIENTS IN EARTH GRAVITY FILE");
  closeUnit(lu);
}

// ---------------------------------------------------------------------------------------
// Legendre functions.

LegendreTables::LegendreTables()
    : a_(MAXCOE, 0.0), b_(MAXCOE, 0.0), sect_(MAXDEG + 1, 0.0),
      pmm_(MAXDEG + 1, 0.0), dpmm_(MAXDEG + 1, 0.0), d2pmm_(MAXDEG + 1, 0.0) {
  // Pnm = a(n,m) cos(theta) Pn-1,m - b(n,m) Pn-2,m, with
  // a = sqrt((2n+1)(2n-1)/((n+m)(n-m))), b = sqrt((2n+1)(n+m-1)(n-m-1)/((2n-3)(n+m)(n-m))).
  for (int m = 0; m <= MAXDEG; ++m) {
    for (int n = m + 1; n <= MAXDEG; ++n) {
      const double nm = static_cast<double>(n + m) * (n - m);
      a_[cindex(n, m)] = std::sqrt((2.0 * n + 1.0) * (2.0 * n - 1.0) / nm);
      b_[cindex(n, m)] = n == m + 1 ? 0.0
                                    : std::sqrt((2.0 * n + 1.0) * (n + m - 1.0) * (n - m - 1.0) /
                                                ((2.0 * n - 3.0) * nm));
    }
    sect_[m] = m == 1 ? std::sqrt(3.0) : m >= 2 ? std::sqrt((2.0 * m + 1.0) / (2.0 * m)) : 1.0;
  }
}

void LegendreTables::LEGPO2(int& first, int m, int n, double theta, int ider, double* p,
                            double* dp, double* d2p) {
  columns(first, m, n, std::cos(theta), std::sin(theta), ider, p, dp, d2p);
}

void LegendreTables::columns(int& first, int m, int n, double cost, double sint, int ider,
                             double* p, double* dp, double* d2p) {
  if (first != 1) {
    first = 1;
    if (n > MAXDEG) {
      writeMessage(UNITNR.LUERR,
                   "(' *** SR LEGPO2 : ORDER/DEGREE OF EARTH '/16X,'POTENTIAL TERMS IS TOO LARGE'/"
                   "16X,'REQUESTED ORDER/DEGREE   >=',I4/16X,'MAX. ORDER OF POTENTIAL   :',I4/)",
                   {n, MAXDEG});
      EXITRC(2);
    }
    ct_ = cost;
    st_ = sint;
    nTab_ = n;
    iderTab_ = ider;
    pmm_[0] = 1.0;
    dpmm_[0] = 0.0;
    d2pmm_[0] = 0.0;
    for (int k = 1; k <= n; ++k) {
      const double f = sect_[k];
      pmm_[k] = f * st_ * pmm_[k - 1];
      if (ider != 0) dpmm_[k] = f * (ct_ * pmm_[k - 1] + st_ * dpmm_[k - 1]);
      if (ider == 2)
        d2pmm_[k] = f * (2.0 * ct_ * dpmm_[k - 1] - st_ * pmm_[k - 1] + st_ * d2pmm_[k - 1]);
    }
  }
  const double ct = ct_, st = st_;
  p[m] = pmm_[m];
  // Row n of order m sits at cindex(n, m) = n(n+1)/2 + m: step by n+1 from row n to n+1.
  int k = cindex(m, m);
  if (ider == 0) {
    double p2 = 0.0, p1 = p[m];
    for (int j = m + 1; j <= n; ++j) {
      k += j;
      const double pj = a_[k] * ct * p1 - b_[k] * p2;
      p[j] = pj;
      p2 = p1;
      p1 = pj;
    }
    return;
  }
  dp[m] = dpmm_[m];
  if (ider == 1) {
    double p2 = 0.0, p1 = p[m], d2 = 0.0, d1 = dp[m];
    for (int j = m + 1; j <= n; ++j) {
      k += j;
      const double aj = a_[k], bj = b_[k];
      const double pj = aj * ct * p1 - bj * p2;
      const double dj = aj * (ct * d1 - st * p1) - bj * d2;
      p[j] = pj;
      dp[j] = dj;
      p2 = p1;
      p1 = pj;
      d2 = d1;
      d1 = dj;
    }
    return;
  }
  d2p[m] = d2pmm_[m];
  double p2 = 0.0, p1 = p[m], d2 = 0.0, d1 = dp[m], e2 = 0.0, e1 = d2p[m];
  for (int j = m + 1; j <= n; ++j) {
    k += j;
    const double aj = a_[k], bj = b_[k];
    const double pj = aj * ct * p1 - bj * p2;
    const double dj = aj * (ct * d1 - st * p1) - bj * d2;
    const double ej = aj * (ct * e1 - 2.0 * st * d1 - ct * p1) - bj * e2;
    p[j] = pj;
    dp[j] = dj;
    d2p[j] = ej;
    p2 = p1;
    p1 = pj;
    d2 = d1;
    d1 = dj;
    e2 = e1;
    e1 = ej;
  }
}

// ---------------------------------------------------------------------------------------
// Field sums.

PotentialWork::PotentialWork()
    : cosm(MAXDEG + 1), sinm(MAXDEG + 1), qn(MAXDEG + 1), p(MAXDEG + 1), dp(MAXDEG + 1),
      d2p(MAXDEG + 1) {}

PotentialWork& potentialWork() {
  static PotentialWork work;
  return work;
}

void POTSPH(double ae, double gm, int n, const double* c, const double* s, const double x[3],
            int ider, double& v, double dv[3], double d2v[9]) {
  POTSPH(potentialWork(), ae, gm, n, c, s, x, ider, v, dv, d2v);
}

void POTSPH(PotentialWork& w, double ae, double gm, int n, const double* c, const double* s,
            const double x[3], int ider, double& v, double dv[3], double d2v[9]) {
  CONSTS.PI = std::acos(-1.0);
  if (n > MAXDEG) {  // LEGPO2's degree check, before any table is filled
    int first = 0;
    w.legendre.LEGPO2(first, 0, n, 0.0, 0, nullptr, nullptr, nullptr);
  }
  const double rho = std::hypot(x[0], x[1]);
  const double r = std::sqrt(rho * rho + x[2] * x[2]);
  const double cl = rho > 0.0 ? x[0] / rho : 1.0;
  const double sl = rho > 0.0 ? x[1] / rho : 0.0;
  // cos and sin of the colatitude from the coordinates: exact to rounding at both poles,
  // where a colatitude near pi would lose the relative precision of its sine.
  const double ct = r > 0.0 ? x[2] / r : 1.0, sth = r > 0.0 ? rho / r : 0.0;
  const double q = ae / r;
  double* cosm = w.cosm.data();
  double* sinm = w.sinm.data();
  double* qn = w.qn.data();
  cosm[0] = 1.0;
  sinm[0] = 0.0;
  qn[0] = 1.0;
  for (int m = 1; m <= n; ++m) {
    cosm[m] = cl * cosm[m - 1] - sl * sinm[m - 1];
    sinm[m] = cl * sinm[m - 1] + sl * cosm[m - 1];
    qn[m] = q * qn[m - 1];
  }

  // Per order m, sums over n of the cosine (c) and sine (s) parts; the longitude factors
  // are applied once per order.
  double s0 = 0, sr = 0, sl_ = 0, st = 0, srr = 0, srl = 0, srt = 0, sll = 0, slt = 0, stt = 0;
  int first = 0;
  double* P = w.p.data();
  double* DP = w.dp.data();
  double* D2P = w.d2p.data();
  for (int m = n; m >= 0; --m) {
    w.legendre.columns(first, m, n, ct, sth, ider, P, DP, D2P);
    const int n0 = std::max(m, 1);
    const double cm = cosm[m], sm = sinm[m];
    const double dm = m;
    double gc0 = 0, gs0 = 0, gc1 = 0, gs1 = 0, gc2 = 0, gs2 = 0;
    double hc0 = 0, hs0 = 0, hc1 = 0, hs1 = 0, kc = 0, ks = 0;
    int k = cindex(n0, m);
    if (ider == 0) {
      for (int j = n0; j <= n; k += ++j) {
        const double wp = qn[j] * P[j];
        gc0 += wp * c[k];
        gs0 += wp * s[k];
      }
    } else if (ider == 1) {
      for (int j = n0; j <= n; k += ++j) {
        const double wc = qn[j] * c[k], ws = qn[j] * s[k];
        const double pc = wc * P[j], ps = ws * P[j];
        gc0 += pc;
        gs0 += ps;
        gc1 += (j + 1) * pc;
        gs1 += (j + 1) * ps;
        hc0 += wc * DP[j];
        hs0 += ws * DP[j];
      }
    } else {
      for (int j = n0; j <= n; k += ++j) {
        const double wc = qn[j] * c[k], ws = qn[j] * s[k];
        const double pc = wc * P[j], ps = ws * P[j];
        const double n1 = j + 1.0, n12 = n1 * (j + 2.0);
        gc0 += pc;
        gs0 += ps;
        gc1 += n1 * pc;
        gs1 += n1 * ps;
        gc2 += n12 * pc;
        gs2 += n12 * ps;
        hc0 += wc * DP[j];
        hs0 += ws * DP[j];
        hc1 += n1 * wc * DP[j];
        hs1 += n1 * ws * DP[j];
        kc += wc * D2P[j];
        ks += ws * D2P[j];
      }
    }
    // A = C cos + S sin, B = S cos - C sin.
    s0 += cm * gc0 + sm * gs0;
    if (ider >= 1) {
      sr += cm * gc1 + sm * gs1;
      sl_ += dm * (cm * gs0 - sm * gc0);
      st += cm * hc0 + sm * hs0;
    }
    if (ider >= 2) {
      srr += cm * gc2 + sm * gs2;
      srl += dm * (cm * gs1 - sm * gc1);
      srt += cm * hc1 + sm * hs1;
      sll += dm * dm * (cm * gc0 + sm * gs0);
      slt += dm * (cm * hs0 - sm * hc0);
      stt += cm * kc + sm * ks;
    }
  }
  v = s0;
  if (ider >= 1) {
    const double g1 = gm / r, g2 = g1 / r;
    dv[0] = -g2 * sr;
    dv[1] = g1 * sl_;
    dv[2] = -g1 * st;
    if (ider >= 2) {
      const double g3 = g2 / r;
      d2v[0] = g3 * srr;
      d2v[3] = d2v[1] = -g2 * srl;
      d2v[6] = d2v[2] = g2 * srt;
      d2v[4] = -g1 * sll;
      d2v[7] = d2v[5] = -g1 * slt;
      d2v[8] = g1 * stt;
    }
  }
}

void POTXYZ(const double x[3], int mode, const double dv[3], const double* d2v, double acc[3],
            double grad[9]) {
  const double rho2raw = x[0] * x[0] + x[1] * x[1];
  const double r2 = rho2raw + x[2] * x[2];
  const double r = std::sqrt(r2);
  // On the axis the longitude terms vanish (DV(2) and the longitude rows of D2V are 0);
  // a tiny distance keeps the products finite.
  const double rho2 = std::max(rho2raw, r2 * 1e-200);
  const double rho = std::sqrt(rho2);
  const double xr = x[0] / r, yr = x[1] / r, zr = x[2] / r;
  // Jacobian rows: d(r, lambda, phi)/d(x, y, z).
  const double J[3][3] = {{xr, yr, zr},
                          {-x[1] / rho2, x[0] / rho2, 0.0},
                          {-x[0] * x[2] / (r2 * rho), -x[1] * x[2] / (r2 * rho), rho / r2}};
  if (mode != 2) {
    for (int i = 0; i < 3; ++i) acc[i] = J[0][i] * dv[0] + J[1][i] * dv[1] + J[2][i] * dv[2];
  }
  if (mode == 1) return;
  double h[9];  // D2V copied: GRAD may be D2V
  for (int i = 0; i < 9; ++i) h[i] = d2v[i];
  // Second derivatives of r, lambda and phi (symmetric, column-major).
  double hr[9], hl[9], hp[9];
  const double xs[3] = {x[0], x[1], x[2]};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) hr[i + 3 * j] = ((i == j ? 1.0 : 0.0) - xs[i] * xs[j] / r2) / r;
  const double rho4 = rho2 * rho2;
  hl[0] = 2.0 * x[0] * x[1] / rho4;
  hl[4] = -hl[0];
  hl[1] = hl[3] = (x[1] * x[1] - x[0] * x[0]) / rho4;
  hl[2] = hl[6] = hl[5] = hl[7] = hl[8] = 0.0;
  // phi = atan2(z, rho): second derivatives in (rho, z), then chained.
  const double r4 = r2 * r2, z = x[2];
  const double prr = 2.0 * z * rho / r4, pzz = -2.0 * rho * z / r4, prz = (z * z - rho2) / r4;
  const double pr = -z / r2;
  const double u[2] = {x[0] / rho, x[1] / rho};
  const double d2rho[2][2] = {{x[1] * x[1] / (rho2 * rho), -x[0] * x[1] / (rho2 * rho)},
                              {-x[0] * x[1] / (rho2 * rho), x[0] * x[0] / (rho2 * rho)}};
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) hp[i + 3 * j] = prr * u[i] * u[j] + pr * d2rho[i][j];
  hp[2] = hp[6] = prz * u[0];
  hp[5] = hp[7] = prz * u[1];
  hp[8] = pzz;
  for (int i = 0; i < 3; ++i) {
    for (int j = i; j < 3; ++j) {
      double sum = 0.0;
      for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b) sum += J[a][i] * h[a + 3 * b] * J[b][j];
      sum += dv[0] * hr[i + 3 * j] + dv[1] * hl[i + 3 * j] + dv[2] * hp[i + 3 * j];
      grad[i + 3 * j] = grad[j + 3 * i] = sum;
    }
  }
}

// ---------------------------------------------------------------------------------------
// Loaded field.

void GravityField::load(int nmax, double tmjd) {
  GETPOT(nmax, tmjd, ndeg_, title_, gm_, ae_, c_, s_);
  nmax_ = std::min(nmax, ndeg_);
  if (nmax_ < 0) nmax_ = 0;
  loaded_ = true;
}

void GravityField::set(int nmax, double gm, double ae, std::vector<double> c,
                       std::vector<double> s) {
  c.resize(MAXCOE, 0.0);
  s.resize(MAXCOE, 0.0);
  nmax_ = std::clamp(nmax, 0, MAXDEG);
  ndeg_ = nmax_;
  gm_ = gm;
  ae_ = ae;
  c_ = std::move(c);
  s_ = std::move(s);
  loaded_ = true;
}

void GravityField::evaluateOffAxis(const double x[3], double& u, double acc[3], double* grad) {
  double v = 0.0, dv[3] = {0, 0, 0}, d2v[9] = {};
  const int ider = grad ? 2 : 1;
  POTSPH(work_, ae_, gm_, nmax_, c_.data(), s_.data(), x, ider, v, dv, d2v);
  u = gm_ / norm(x) * v;
  POTXYZ(x, grad ? 3 : 1, dv, d2v, acc, grad ? grad : d2v);
}

void GravityField::evaluate(const double x[3], double& u, double acc[3], double* grad) {
  const double rho = std::hypot(x[0], x[1]);
  const double r = std::hypot(rho, x[2]);
  if (rho >= AXIS_RADIUS * r || r == 0.0) {
    evaluateOffAxis(x, u, acc, grad);
    return;
  }
  // Means of the points displaced by +-h and +-2h along x, combined so that the terms of
  // second order in h cancel (Richardson): the error is of fourth order in h.
  double means[2][13];
  for (int k = 0; k < 2; ++k) {
    const double h = (k + 1) * AXIS_OFFSET * r;
    const double xp[3] = {x[0] + h, x[1], x[2]}, xm[3] = {x[0] - h, x[1], x[2]};
    double up = 0, um = 0, ap[3], am[3], gp[9] = {}, gmx[9] = {};
    evaluateOffAxis(xp, up, ap, grad ? gp : nullptr);
    evaluateOffAxis(xm, um, am, grad ? gmx : nullptr);
    means[k][0] = 0.5 * (up + um);
    for (int i = 0; i < 3; ++i) means[k][1 + i] = 0.5 * (ap[i] + am[i]);
    for (int i = 0; i < 9; ++i) means[k][4 + i] = 0.5 * (gp[i] + gmx[i]);
  }
  double res[13];
  for (int i = 0; i < 13; ++i) res[i] = (4.0 * means[0][i] - means[1][i]) / 3.0;
  u = res[0];
  for (int i = 0; i < 3; ++i) acc[i] = res[1 + i];
  if (grad)
    for (int i = 0; i < 9; ++i) grad[i] = res[4 + i];
}

}  // namespace tl
