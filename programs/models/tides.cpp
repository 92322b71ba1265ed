// Tidal arguments and the ocean-tide model file.
#include "tides.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "constants.h"
#include "exitrc.h"
#include "files.h"
#include "fmt.h"
#include "unitnr.h"
#include "units.h"
#include "where.h"

namespace tl {

void TIDARG(double TT, double THETA, double D[6], double F[5]) {
  const double pi = CONSTS.PI;
  // Julian centuries since MJD 51544.5. At TT = 51544.5, t is 0 and each argument below is its
  // constant term; for example, Omega = 450160.28 arcsec, about 125.04 degrees.
  const double t = (TT - 51544.5) / 36525.0;
  // pi/648000 turns arcseconds into radians, since 648000 = 180 * 3600.
  const double c = pi / 648000.0;
  const double t2 = t * t, t3 = t2 * t;
  // Fundamental arguments of the IAU 1980 theory of nutation (arcseconds).
  const double l = 485866.733 + 1717915922.633 * t + 31.31 * t2 + 0.064 * t3;
  const double lp = 1287099.804 + 129596581.224 * t - 0.577 * t2 - 0.012 * t3;
  const double f = 335778.877 + 1739527263.137 * t - 13.257 * t2 + 0.011 * t3;
  const double d = 1072261.307 + 1602961601.328 * t - 6.891 * t2 + 0.019 * t3;
  const double om = 450160.28 - 6962890.539 * t + 7.455 * t2 + 0.008 * t3;
  F[0] = l * c;
  F[1] = lp * c;
  F[2] = f * c;
  F[3] = d * c;
  F[4] = om * c;
  // Doodson arguments.
  const double s = F[2] + F[4];
  D[0] = THETA + pi - s;
  D[1] = s;
  D[2] = s - F[3];
  D[3] = s - F[0];
  D[4] = -F[4];
  D[5] = s - F[3] - F[1];
}

OtidesState& OtidesState::instance() {
  // The function-local static is built on the first call, and every caller shares this one object.
  static OtidesState state;
  return state;
}

namespace {

const char* const kOtides = " ### SR OTIDES: ";

// A record that does not read as its layout says ends the run like a failed
// read of the run-time library would.
[[noreturn]] void readFailure(int unit, long record, const char* what) {
  FilePlace p = placeOnUnit(unit);
  p.keyword = "OTIDES";
  p.line = record;
  fileFault(" *** I/O ERROR: " + std::string(what), p);
  closeUnit(unit);
  EXITRC(2);
}

// Reads the next record of UNIT or ends the run at the end of the file.
std::string nextRecord(int unit, long& count) {
  std::string rec;
  // The count is raised before the read, so a failure at the end of the file names the record that
  // was asked for.
  ++count;
  if (!readLine(unit, rec)) readFailure(unit, count, "END OF FILE");
  return rec;
}

void warnBlock(const std::string& first, const std::string& second) {
  const int lu = UNITNR.LUERR;
  writeLine(lu, "");
  writeLine(lu, "");
  writeLine(lu, first);
  if (!second.empty()) writeLine(lu, second);
  writeLine(lu, "");
  writeLine(lu, "");
}

// Reads the ocean-tide file on the first call of OTIDES.
void readOtidesFile(OtidesState& st, int nmax, double amin) {
  std::string name;
  int irc = 0;
  GTFLNA(0, "OTIDES", name, irc);
  // Without a file name only a warning is written. haveFile stays false, so OTIDES adds nothing on
  // this call or any later one.
  if (irc != 0 || name.empty()) {
    warnBlock(std::string(kOtides) + "NO OTIDES-FILE FOUND", "");
    return;
  }
  const int lu = UNITNR.LU999;
  int ios = 0;
  OPNFIL(lu, name, "OLD", "FORMATTED", "READONLY", "", ios);
  OPNERR(UNITNR.LUERR, lu, ios, name, "OTIDES");

  long nrec = 0;
  nextRecord(lu, nrec);  // title
  // counts[0] is the number of comment records and counts[1] the number of wave records. The other
  // two counts are read but not used.
  int counts[4] = {0, 0, 0, 0};
  if (fmt::read("(4I4)", nextRecord(lu, nrec), {&counts[0], &counts[1], &counts[2], &counts[3]}) != 0)
    readFailure(lu, nrec, "BAD INTEGER IN COUNT RECORD");
  int dummy = 0;
  if (fmt::read("(4I4)", nextRecord(lu, nrec), {&dummy}) != 0)
    readFailure(lu, nrec, "BAD INTEGER IN RECORD 3");
  double rec4[5] = {0, 0, 0, 0, 0};
  if (fmt::read("(6F21.14)", nextRecord(lu, nrec),
                {&rec4[0], &rec4[1], &rec4[2], &rec4[3], &rec4[4]}) != 0)
    readFailure(lu, nrec, "BAD NUMBER IN RECORD 4");
  // Only the second value of record 4 is kept, as the water density.
  st.rhoWater = rec4[1];
  std::vector<std::string> loveRecs;
  // The four records are gathered first and read together into the 20 Love-number targets. On
  // failure, the message names the last of the four records.
  for (int i = 0; i < 4; ++i) loveRecs.push_back(nextRecord(lu, nrec));
  std::vector<fmt::Target> loveTargets;
  for (auto& k : st.love) loveTargets.emplace_back(&k);
  if (fmt::readRecords("(6F21.14)", loveRecs, loveTargets) != 0)
    readFailure(lu, nrec, "BAD LOVE NUMBER");

  // Comment records are skipped; each one is only checked to begin with a readable integer.
  for (int i = 0; i < counts[0]; ++i) {
    int first = 0;
    if (fmt::read("(4I4)", nextRecord(lu, nrec), {&first}) != 0)
      readFailure(lu, nrec, "BAD COMMENT RECORD");
  }

  for (int i = 0; i < counts[1]; ++i) {
    const std::string rec = nextRecord(lu, nrec);
    int dig[6];
    int n = 0, m = 0;
    double cs[4];
    if (fmt::read("(13X,3I1,1X,3I1,4X,2I2,2X,4D22.14)", rec,
                  {&dig[0], &dig[1], &dig[2], &dig[3], &dig[4], &dig[5], &n, &m, &cs[0], &cs[1],
                   &cs[2], &cs[3]}) != 0)
      readFailure(lu, nrec, "BAD WAVE RECORD");
    OtidesState::Term term;
    term.k[0] = dig[0];
    // Digit 5 stands for multiplier 0. For example, Doodson number 255.555 gives k = {2, 0, 0, 0,
    // 0, 0}.
    for (int j = 1; j < 6; ++j) term.k[j] = dig[j] - 5;
    term.n = n;
    term.m = m;
    bool large = false;
    for (int j = 0; j < 4; ++j) {
      term.c[j] = static_cast<float>(cs[j]);
      // The comparison uses the value already rounded to float, in centimetres like AMIN.
      if (std::fabs(term.c[j]) > amin) large = true;
    }
    // Waves above NMAX, or with all four coefficients at or below AMIN, are dropped without a
    // message.
    if (n > nmax || !large) continue;
    // The arrays start at degree 2: the degree-1 (geocentre) terms have no place.
    if (n < 2 && m >= 0 && m <= n) continue;
    // n > 20 would pass the end of love[n-1], n + m > 30 the end of fact, and m outside 0..n would
    // make an invalid factorial index n - m.
    if (n > 20 || m < 0 || m > n || n + m > 30) {
      char doodson[16];
      std::snprintf(doodson, sizeof doodson, "%d%d%d.%d%d%d", dig[0], dig[1], dig[2], dig[3], dig[4],
                    dig[5]);
      FilePlace p = placeOnUnit(lu);
      p.keyword = "OTIDES";
      fileFault(std::string(kOtides) + "WAVE NOT USED: DEGREE OR ORDER OUTSIDE THE MODEL TABLES", p,
                {"DOODSON NUMBER: " + std::string(doodson) + "  DEGREE: " + std::to_string(n) +
                 "  ORDER: " + std::to_string(m)});
      continue;
    }
    st.terms.push_back(term);
    // Once the table holds MAXTRM terms, the rest of the file is not read and a warning is
    // written.
    if (static_cast<int>(st.terms.size()) >= OtidesState::MAXTRM) {
      warnBlock(std::string(kOtides) + "NOT ALL TERMS AVAILABLE IN FILE",
                "               COULD BE USED (MAXTRM TOO SMALL)");
      break;
    }
  }
  closeUnit(lu);
  st.fact[0] = 1.0;
  // Factorials 0! to 30! are used by the normalisation in OTIDES.
  for (int i = 1; i <= 30; ++i) st.fact[i] = st.fact[i - 1] * i;
  st.haveFile = true;
}

}  // namespace

void OTIDES(int NMAX, double AMIN, const double D[6], double* DC, double* DS) {
  OtidesState& st = OtidesState::instance();
  if (st.first) {
    // The flag is cleared before reading, so a missing file is looked for only once.
    st.first = false;
    readOtidesFile(st, NMAX, AMIN);
  }
  if (!st.haveFile) return;

  const double pi = CONSTS.PI;
  const double G = 6.67259e-11;     // gravitational constant, m^3/(kg s^2)
  const double ge = 9.780327;       // mean equatorial gravity, m/s^2
  const double f0 = 4.0 * pi * G * st.rhoWater / ge;
  for (const auto& t : st.terms) {
    const int n = t.n, m = t.m;
    const double delta = (m == 0) ? 1.0 : 0.0;
    // For (n, m) = (2, 0): sqrt(2!/(2! * 5 * 2)) = sqrt(0.1), about 0.316, times (1 + k'2)/5.
    // love[n-1] holds k'n because the array starts at k'1, and dividing by 100 turns centimetres
    // into metres.
    const double amp = f0 *
                       std::sqrt(st.fact[n + m] / (st.fact[n - m] * (2 * n + 1) * (2.0 - delta))) *
                       (1.0 + st.love[n - 1]) / (2 * n + 1) / 100.0;
    double theta = 0.0;
    // The angles are not reduced; cos and sin take them as they are.
    for (int j = 0; j < 6; ++j) theta += t.k[j] * D[j];
    const double ct = std::cos(theta), sn = std::sin(theta);
    const double cp = t.c[0], sp = t.c[1], cm = t.c[2], sm = t.c[3];
    // Example: (3,1) gives 3*4/2 + 1 - 3 = 4.
    const int idx = otidesIndex(n, m);
    // Prograde (+) and retrograde (-) waves combine as in the IERS Conventions
    // (2010), eq. 6.15: dC - i dS = A * sum over +/- of (C -/+ i S) exp(+/- i theta).
    DC[idx] += amp * ((cp + cm) * ct + (sp + sm) * sn);
    DS[idx] += amp * ((sp - sm) * ct - (cp - cm) * sn);
  }
}

}  // namespace tl
