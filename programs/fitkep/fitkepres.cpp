/*
 * Holds the helpers that FITKEP's fits share for angles, residual listings and the messages of an
 * improvement. Residuals are reduced with fitkepReduceAngle and differentiated with
 * fitkepAnglePartials. The residual table opens RESIDU through fitkepOpenResult, which records
 * each keyword in the run-wide list. The remaining writers describe deviations that a fit could
 * not give, and decide whether an improvement's result is used.
 */
#include "fitkepres.h"

#include <cmath>

#include "files.h"
#include "fitkepio.h"
#include "textutil.h"
#include "unitnr.h"
#include "units.h"
#include "where.h"

namespace tl {

namespace {
constexpr double kTwoPi = 6.283185307179586476925;
}

double fitkepReduceAngle(double x) {
  // fmod keeps the sign of X, so the value lies in (-2pi, 2pi) before the shifts; x = 4 gives 4 -
  // 2pi, about -2.283.
  x = std::fmod(x, kTwoPi);
  if (x > kTwoPi / 2) x -= kTwoPi;
  if (x < -kTwoPi / 2) x += kTwoPi;
  return x;
}

void fitkepAnglePartials(const double d[3], double rho, double cosde, double dAlpha[3], double dDelta[3]) {
  // S is the length of D's equatorial projection and must not be 0. The alpha partials are those
  // of atan2(d1, d0) times COSDE; the delta partials are those of atan2(d2, S).
  const double s2 = d[0] * d[0] + d[1] * d[1], s = std::sqrt(s2), r2 = rho * rho;
  dAlpha[0] = -d[1] * cosde / s2;
  dAlpha[1] = d[0] * cosde / s2;
  dAlpha[2] = 0.0;
  dDelta[0] = -d[2] * d[0] / (r2 * s);
  dDelta[1] = -d[2] * d[1] / (r2 * s);
  dDelta[2] = s / r2;
}

std::vector<std::string>& fitkepResultsWritten() {
  // This is a function-local static: one list for the whole run, shared by every caller.
  static std::vector<std::string> written;
  return written;
}

int fitkepOpenResult(const std::string& keyword, const std::string& routine) {
  fitkepResultsWritten().push_back(keyword);
  std::string name;
  int irc = 0, ios = 0;
  GTFLNA(1, keyword, name, irc);
  // Every result file uses the same unit LUPGM, so each must be closed before the next is opened,
  // as the residual table does.
  const int lf = UNITNR.LUPGM;
  OPNFIL(lf, name, "UNKNOWN", "FORMATTED", " ", " ", ios);
  OPNERR(UNITNR.LUERR, lf, ios, name, routine);
  return lf;
}

void fitkepResidualTable(const std::string& routine, const std::string& headB, const FitkepObservations& OBS,
                         const std::vector<std::array<double, 2>>& post, const std::vector<double>& dist, double RMS) {
  // Degrees per radian, for the observed angles written on the file.
  const double deg = 360.0 / kTwoPi;
  const int lf = fitkepOpenResult("RESIDU", routine), lu = UNITNR.LUOUT;
  const std::string headA = "(//' RESIDUALS IN RIGHT ASCENSION AND DECLINATION'/"
                            "' --------------------------------------------'/"
                            "'   #             TIME          RA*COS(DE)     DE    MARK'/"
                            "'                                  (\")         (\")'/)";
  fitkepWrite(lu, headA);
  fitkepWrite(lf, headB);
  // Header A and the short rows reach the console separately only when LUOUT is not the console.
  if (lu != 6) fitkepWrite(6, headA);
  for (int i = 0; i < OBS.NOBS; ++i) {
    const std::string mark(1, OBS.MARK[i]);
    const std::string shortRow = fmt::write("(I4,2X,F20.7,2F12.2,5X,A1)", {i + 1, OBS.T[i], post[i][0], post[i][1], mark});
    if (lu != 6) writeLine(6, shortRow);
    writeLine(lu, shortRow);
    // The file row adds the observed angles in degrees and DIST to the short row.
    fitkepWrite(lf, "(I4,2X,F20.7,2F12.2,5X,A1,2F14.7,D20.10)",
                {i + 1, OBS.T[i], post[i][0], post[i][1], mark, OBS.RADE[i][0] * deg, OBS.RADE[i][1] * deg, dist[i]});
  }
  // The RMS goes to the console only.
  fitkepWrite(6, "(A7,F10.2)", {"RMS = ", RMS});
  closeUnit(lf);
}

void fitkepHkpqDeviations(double E, double XI, double XNODE, double PER, const std::function<double(int, int)>& cov,
                          double scale, double sd[4]) {
  // LP is the longitude of pericentre. Row a of J holds the partials of h, k, P, Q by e, i, node,
  // per; h = e sin(lp) gives sin(lp), 0, e cos(lp), e cos(lp).
  const double lp = XNODE + PER, si = std::sin(XI), ci = std::cos(XI), sn = std::sin(XNODE), cn = std::cos(XNODE);
  const double J[4][4] = {{std::sin(lp), 0.0, E * std::cos(lp), E * std::cos(lp)},
                          {std::cos(lp), 0.0, -E * std::sin(lp), -E * std::sin(lp)},
                          {0.0, ci * sn, si * cn, 0.0},
                          {0.0, ci * cn, -si * sn, 0.0}};
  for (int a = 0; a < 4; ++a) {
    double var = 0.0;
    for (int j = 0; j < 4; ++j)
      for (int k = 0; k < 4; ++k) var += J[a][j] * J[a][k] * cov(j, k);
    // The variance is J C J^T for row a. fabs turns a slightly negative rounded value into its
    // magnitude.
    sd[a] = std::sqrt(std::fabs(var)) * scale;
  }
}

void fitkepWriteElements(int unit, std::string_view layout, const fmt::Values& values,
                         const std::vector<std::string>& undetermined, const std::vector<std::string>& held) {
  for (std::string line : fmt::writeRecords(layout, values)) {
    const std::size_t eq = line.find('='), pm = line.find(" +/-");
    // Only a line with '=', ' +/-' and at least 24 columns from ' +/-' is edited.
    if (eq != std::string::npos && pm != std::string::npos && line.size() >= pm + 24) {
      // The label runs from the second column to '=', with trailing blanks dropped, so "E    "
      // matches "E".
      const std::string label = trimRight(line.substr(1, eq - 1));
      for (const std::string& u : undetermined)
        if (u == label) line.replace(pm + 4, 20, "      NOT DETERMINED");
      for (const std::string& h : held)
        if (h == label) line.replace(pm, 24, "                    HELD");
    }
    writeLine(unit, line);
  }
}

void fitkepConditionalNote(int unit, const std::vector<std::string>& held,
                           const std::vector<std::string>& undetermined) {
  if (held.empty() && undetermined.empty()) return;
  std::string text = " STANDARD DEVIATIONS CONDITIONAL ON";
  if (!held.empty()) {
    for (const std::string& h : held) text += " " + h;
    text += " HELD";
  }
  if (!undetermined.empty()) {
    // With both lists the line reads "... ON E HELD AND ON PER (NOT DETERMINED) HELD AT THE VALUES
    // LISTED".
    if (!held.empty()) text += " AND ON";
    for (const std::string& u : undetermined) text += " " + u;
    text += " (NOT DETERMINED) HELD AT THE VALUES LISTED";
  }
  writeLine(unit, text);
}

void fitkepUndeterminedReport(const std::string& routine, const std::vector<std::string>& names,
                              const std::vector<std::string>& elements) {
  std::string params, listed;
  for (const std::string& n : names) params += " " + n;
  for (const std::string& e : elements) listed += " " + e;
  const std::vector<std::string> lines =
      faultLines(" ### SR " + routine + ": NOT DETERMINED BY THE OBSERVATIONS:" + params, FilePlace(),
                 {"(NORMAL MATRIX REGULARIZED: NOT CORRECTED, NO STANDARD DEVIATION)",
                  "LISTED WITHOUT STANDARD DEVIATION:" + listed, "USE MORE OR LONGER-SPREAD OBSERVATIONS"});
  for (int unit : {UNITNR.LUERR, UNITNR.LUOUT}) {
    for (const std::string& l : lines) writeLine(unit, l);
    // When LUOUT equals LUERR the loop stops after one unit, so the report appears once.
    if (UNITNR.LUOUT == UNITNR.LUERR) break;
  }
}

double fitkepTimeSpan(const FitkepObservations& OBS) {
  bool any = false;
  double lo = 0.0, hi = 0.0;
  for (int i = 0; i < OBS.NOBS; ++i) {
    // Only blank-marked observations count; the first of them sets both LO and HI.
    if (OBS.MARK[i] != ' ') continue;
    lo = any ? std::fmin(lo, OBS.T[i]) : OBS.T[i];
    hi = any ? std::fmax(hi, OBS.T[i]) : OBS.T[i];
    any = true;
  }
  return hi - lo;
}

bool fitkepEnoughObservations(const std::string& routine, const FitkepObservations& OBS, int NFREE, bool REPORT,
                              int AUTO) {
  int n = 0;
  for (int i = 0; i < OBS.NOBS; ++i)
    if (OBS.MARK[i] == ' ') ++n;
  // Each observation gives two angles: 3 observations allow 6 parameters, while 2 observations (4
  // angles) are refused.
  if (2 * n >= NFREE) return true;
  if (!REPORT) return false;
  const std::vector<std::string> lines = fmt::writeRecords(
      "(/' ',A,' SR ',A,': ORBIT IMPROVEMENT REFUSED: ',I4,' OBSERVATIONS USED (',I4,' ANGLES) FOR',I2,"
      "' PARAMETERS'/16X,'UN-MARK OBSERVATIONS OR CHOOSE A LONGER WINDOW; NO RESULT FILE WRITTEN')",
      {std::string(AUTO == 1 ? "***" : "###"), routine, n, 2 * n, NFREE});
  for (const std::string& l : lines) writeLine(UNITNR.LUERR, l);
  // The refusal goes to LUERR and the console, not to LUOUT unless it is one of those.
  if (UNITNR.LUERR != 6)
    for (const std::string& l : lines) writeLine(6, l);
  return false;
}

std::string fitkepRatioText(double ratio) {
  // F10.3 holds up to 99999.999; a ratio that would round to 100000.000 takes E10.3.
  std::string t = fmt::write(ratio < 99999.9995 ? "(F10.3)" : "(E10.3)", {ratio});
  LFTADJ(t);
  return trimRight(t);
}

namespace {
// The line that says how large the last corrections were: the largest, of the element
// or state component LABEL, as a multiple of its standard deviation.
std::string correctionSizeLine(double ratio, const std::string& label) {
  // An infinite ratio means a correction without a deviation and is worded instead of printed.
  if (!std::isfinite(ratio))
    return std::string(16, ' ') + "LARGEST CORRECTION (" + label + ") WITHOUT A STANDARD DEVIATION (RMS 0)";
  return std::string(16, ' ') + "LARGEST CORRECTION (" + label + ") = " + fitkepRatioText(ratio) +
         " TIMES ITS STANDARD DEVIATION";
}
}  // namespace

void fitkepIterationLimit(const std::string& routine, int NITER, double RMS, const std::vector<std::string>& labels,
                          const std::vector<double>& corr, const std::vector<std::string>& units, double ratio,
                          const std::string& largest) {
  std::vector<std::string> lines = fmt::writeRecords(
      "(/' ### SR ',A,': NO CONVERGENCE AFTER',I4,' ITERATIONS (AUTO_MODE 1: THE RESULT IS WRITTEN)'/"
      "16X,'RMS =',F12.2,' \"   CORRECTIONS OF THE LAST ITERATION:')",
      {routine, NITER, RMS});
  // LABELS and UNITS need at least as many entries as CORR.
  for (std::size_t j = 0; j < corr.size(); ++j)
    for (const std::string& l : fmt::writeRecords("(16X,A6,'=',E16.6,1X,A)", {labels[j], corr[j], units[j]}))
      lines.push_back(l);
  lines.push_back(correctionSizeLine(ratio, largest));
  for (int unit : fitkepMessageUnits())
    for (const std::string& l : lines) writeLine(unit, l);
}

bool fitkepProceedAnyway(int AUTO, double RMS, double ratio) {
  if (AUTO == 1) return true;
  fitkepBothFree(" UNSATISFACTORY CONVERGENCE");
  // An infinite ratio is left out of the console text.
  if (std::isfinite(ratio))
    fitkepBothFree("LAST CORRECTIONS UP TO " + fitkepRatioText(ratio) + " TIMES THEIR STANDARD DEVIATIONS");
  fitkepWrite(6, "(' RMS=',F12.2,' PROCEED ANYWAY? (YES=\"Y\")')", {RMS});
  char answer = 'n';
  if (!fitkepReadAnswer(answer)) return false;
  // Only 'Y' or 'y' proceeds; an empty line reads as blank, which means no.
  return answer == 'Y' || answer == 'y';
}

}  // namespace tl
