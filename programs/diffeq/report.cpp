#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "diffeq.h"
#include "exitrc.h"
#include "fmt.h"
#include "poleva.h"
#include "unitnr.h"
#include "units.h"

namespace tl {

namespace {

void writeRecords(int unit, std::string_view layout, const fmt::Values& values = {}) {
  for (const auto& record : fmt::writeRecords(layout, values)) writeLine(unit, record);
}

// The argument's field of a listing line: F12.6 holds -9999.999999 to 99999.999999; an
// argument down to -99999.999999 (TRIGHT's range) gives up the decimals it must to
// stay within the twelve columns.
std::string argumentField(double t) {
  if (t > -9999.0 && t < 99999.0) return "F12.6";
  for (int d = 6; d >= 0; --d) {
    const std::string f = "F12." + std::to_string(d);
    if (fmt::write("(" + f + ")", {t}).find('*') == std::string::npos) return f;
  }
  return "D12.5";
}

// Kepler's equation M = E - e sin E solved for E (0 <= e < 1) by Newton's method from
// E = M (from pi for e above 0.8), to convergence: until a step changes E by no more than
// its rounding, at most 50 steps (from these starts Newton's method converges within a
// handful for every e < 1).  A fixed count of the plain iteration E := M + e sin E
// leaves an error of about e^5 after four steps, which the derivatives of order 20
// amplify beyond every digit of the table.
double eccentricAnomaly(double m, double e) {
  double ea = e > 0.8 ? 4.0 * std::atan(1.0) : m;
  for (int it = 0; it < 50; ++it) {
    const double step = (ea - e * std::sin(ea) - m) / (1.0 - e * std::cos(ea));
    ea -= step;
    if (std::fabs(step) <= 4.0e-16 * std::max(1.0, std::fabs(ea))) break;
  }
  return ea;
}

}  // namespace

void PRTCOE(int lu, int n, int d, const double* coef) {
  for (int c = 1; c <= d; ++c) {
    writeRecords(lu,
                 "(//' COLUMN-NR',I3,' OF',I3,' COLUMNS'/' --------------------------'/"
                 "'   I      COEFFICIENT'/)",
                 {c, d});
    for (int i = 0; i <= n; ++i)
      writeRecords(lu, "(I4,D25.15)", {i, coef[static_cast<long>(i) * d + (c - 1)]});
  }
}

Comparison RESCMP(int ityp, double ta, double tb, int p, int n, int d, double tmid, double h, const double* coef,
                  const ExaSol& exasol) {
  Comparison c;
  writeRecords(UNITNR.LUOUT,
               "(//' TEST OF NUMERICAL INTEGRATION'/' -----------------------------'/"
               "' Problem Type        = ',I5/' Interval Boundaries =',2F20.8/"
               "' Order of Development=',I5/' Dimension of System =',I5/"
               "' Number of Argument Values for Comparison=',I5//"
               "'    Argument i   Solution (Num. Int)      Error'/)",
               {ityp, ta, tb, n, d, p});
  std::vector<double> y(2 * static_cast<std::size_t>(d));
  for (int k = 0; k < p; ++k) {
    // A single point (P = 1) is the start of the interval.
    const double frac = p > 1 ? static_cast<double>(k) / (p - 1) : 0.0;
    const double t = ta + (tb - ta) * frac;
    const double yex = exasol(t);
    POLEVA(2, n, d, t - tmid, h, coef, y.data());
    if (!std::isfinite(y[0]) || !std::isfinite(yex)) {
      writeRecords(UNITNR.LUERR,
                   "(/' *** SR RESCMP: ',A,' NOT FINITE AT T =',D22.14/)",
                   {std::string(std::isfinite(y[0]) ? "EXACT SOLUTION" : "COLLOCATION SOLUTION"), t});
      EXITRC(2);
    }
    writeRecords(UNITNR.LU995, "(F20.10,2D24.10)", {t, y[0], y[0] - yex});
    ++c.points;
    if (c.points == 1 || std::fabs(y[0] - yex) > c.largestError) {
      c.largestError = std::fabs(y[0] - yex);
      c.at = t;
    }
    // The compared first component carries its error under the heading "Error"; a second
    // component (the derivative in problems 6 and 7) is listed without one.
    const std::string line = "(" + argumentField(t) + ",I2,102D20.10)";
    writeRecords(UNITNR.LUOUT, line, {t, 1, y[0], y[0] - yex});
    for (int i = 2; i <= d; ++i) writeRecords(UNITNR.LUOUT, line, {t, i, y[i - 1]});
  }
  return c;
}

void diffeqSummary(const std::string& resultName, const Comparison& c) {
  writeRecords(UNITNR.LUOUT, "(//' SUMMARY OF THE RUN'/' ------------------')");
  writeLine(UNITNR.LUOUT, " RESULT FILE       : " + resultName.substr(0, resultName.find_last_not_of(' ') + 1));
  writeRecords(UNITNR.LUOUT, "(' RESULT RECORDS    : ',I10)", {c.points});
  if (c.points > 0)
    writeRecords(UNITNR.LUOUT, "(' LARGEST |ERROR|   : ',D17.10,' AT T = ',F20.10)", {c.largestError, c.at});
}

void errorReport(const DiffeqOptions& o, int n, double tmid, double h, const double* coef) {
  const double pi = 4.0 * std::atan(1.0);
  // Error function and its derivative at one epoch.
  const double tleft = -o.errorT0;
  const double ts = o.errorT0 != 0 ? tleft + o.errorT0 + 1 : tleft + o.errorQ - 2;
  double eps[2];
  POLEVA(2, n, 1, ts - tmid, h, coef, eps);
  writeRecords(UNITNR.LUOUT, "(//' TIME   = ',F12.1/' EPS    = ',D12.4/' EPSDOT = ',D12.4)",
               {ts, eps[0], eps[1]});

  // Amplification of the derivatives at perigee and apogee.
  const int deg = 20;
  const double e = static_cast<double>(0.048f);
  std::vector<double> rp(2 * (deg + 1)), ra(2 * (deg + 1));
  KEPDER(deg, e, 0.0, rp.data());
  KEPDER(deg, e, pi, ra.data());
  writeRecords(UNITNR.LUOUT,
               "(/' AMPLIFICATION OF DERIVATIVES, E=',F10.4/' ------------------------------------------'/"
               "'         I                     PERIGEE','                      APOGEE')",
               {e});
  for (int i = 0; i <= deg; ++i) {
    const double ap = std::sqrt(rp[2 * i] * rp[2 * i] + rp[2 * i + 1] * rp[2 * i + 1]);
    const double aa = std::sqrt(ra[2 * i] * ra[2 * i] + ra[2 * i + 1] * ra[2 * i + 1]);
    writeRecords(UNITNR.LUOUT, "(I10,'  &',F25.3,'  &',F25.3,' \\\\')", {i, ap, aa});
  }

  // Amplification in the semi-major axis over one revolution.
  const double step = static_cast<double>(0.025f);
  double ek[6], sum[6][deg + 1] = {};
  std::vector<double> r(2 * (deg + 1));
  for (int k = 0; k < 6; ++k) {
    ek[k] = k * step;
    for (int j = 1; j <= 200; ++j) {
      const double m = (2 * j - 2) * pi / 200;
      const double ea = eccentricAnomaly(m, ek[k]);
      KEPDER(deg, ek[k], ea, r.data());
      for (int i = 1; i <= deg; ++i) {
        const int base = (i % 2) ? 1 : 0;  // odd orders with r', even with r
        sum[k][i] += r[2 * base] * r[2 * i] + r[2 * base + 1] * r[2 * i + 1];
      }
    }
  }
  fmt::Values head;
  for (double x : ek) head.add(static_cast<float>(x));
  writeRecords(UNITNR.LUOUT,
               "(/' AMPLIFICATION IN A OVER REVOLUTION, E='/' -------------------------------------------------'/"
               "'I',2X,6('      e=',F10.3)/)",
               head);
  for (int i = 1; i <= deg; ++i) {
    fmt::Values row(i);
    for (int k = 0; k < 6; ++k) row.add(sum[k][i] / 200);
    writeRecords(UNITNR.LUOUT, "(I3,6(' & ',F15.3),' \\\\')", row);
  }
}

}  // namespace tl
