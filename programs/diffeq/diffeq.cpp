#include "diffeq.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "dqlcol.h"
#include "exitrc.h"
#include "fmt.h"
#include "files.h"
#include "runfiles.h"
#include "sysfiles.h"
#include "unitnr.h"
#include "units.h"

namespace tl {

const FileTable& diffeqFileTable() {
  static const FileTable table("DIFFEQ", {}, {resultRow("RESULT")});
  return table;
}

namespace {

// The largest relative spread of the collocation polynomial that the run writes as a
// result: beyond it the solution of the system in double precision cannot be trusted.
constexpr double kMaxSpread = ERROR_COLL_MAX_SPREAD;

}  // namespace

double errorCollSpread(const DiffeqOptions& o, const TestProblem& pb, int n, double tmid, double h,
                       const std::vector<double>& coef) {
  std::vector<double> ts;
  const int points = std::min(o.pointsTabular, 2001);
  for (int k = 0; k < points; ++k)
    ts.push_back(points > 1 ? pb.tleft + (pb.compareEnd - pb.tleft) * k / (points - 1.0) : pb.tleft);
  ts.push_back(o.errorT0 != 0 ? pb.tleft + o.errorT0 + 1 : pb.tleft + o.errorQ - 2);
  ts.push_back(pb.tleft);
  ts.push_back(pb.tright);
  std::vector<double> tau;
  double scale = 0.0;
  for (double t : ts) {
    tau.push_back((t - tmid) / h);
    scale = std::max(scale, std::fabs(pb.exact(t)));
  }
  double largest = 0.0;
  const double spread = DQLSPR(pb.coefficientsQ, pb.tleft, pb.tright, o.collocEpoch, pb.q, pb.d, n, pb.tcond.data(),
                               pb.kcond.data(), pb.ycond.data(), coef.data(), tau, largest);
  scale = std::max(scale, largest);
  if (spread == 0.0) return 0.0;
  return scale > 0.0 ? spread / scale : HUGE_VAL;
}

namespace {

// Judges the solution COEF of the collocation system (errorCollSpread) at the
// arguments an ERROR_COLL run writes (the comparison points, at most 2001 of them evenly
// spread over the comparison interval, and the epoch of the error print): a
// solution that differs by more than kMaxSpread from the one of the system formed and
// solved in 113-bit arithmetic has lost its digits to the conditioning of the system
// (conditions far outside the interval, a high degree), and the run is refused naming
// the keywords, before RESULT is touched.
void trustSolution(const DiffeqOptions& o, const TestProblem& pb, int n, double tmid, double h,
                   const std::vector<double>& coef) {
  const double spread = errorCollSpread(o, pb, n, tmid, h, coef);
  if (spread <= kMaxSpread) return;
  double far = 0.0;
  for (double t : pb.tcond) far = std::max(far, std::fabs(t - tmid) / h);
  const std::vector<std::string> why = {
      "ERROR_T0" + fmt::write("(I3)", {o.errorT0}) + " AND ERROR_Q" + fmt::write("(I3)", {o.errorQ}) +
          " PUT THE CONDITIONS AT T = 0," + fmt::write("(F7.1)", {far}) + " HALF-INTERVALS FROM THE INTERVAL'S MIDDLE:",
      "THE POWERS OF DEGREE" + fmt::write("(I3)", {n}) +
          " (INTEGRATION_ORDER) THERE SWAMP THE SYSTEM; A LOWER INTEGRATION_ORDER OR ERROR_T0"};
  writeLine(UNITNR.LUERR, "");
  writeLine(UNITNR.LUERR, " *** SR DIFFEQ: THE COLLOCATION SYSTEM GIVES NO TRUSTWORTHY RESULT");
  writeLine(UNITNR.LUERR, "                ITS SOLUTION CHANGES BY" +
                              (std::isfinite(spread) ? fmt::write("(D10.2)", {spread}) : std::string(" ALL DIGITS")) +
                              " (RELATIVE) FROM DOUBLE TO 113-BIT ARITHMETIC," +
                              " MORE THAN" + fmt::write("(D9.1)", {kMaxSpread}));
  for (const std::string& l : why) writeLine(UNITNR.LUERR, "                " + l);
  writeLine(UNITNR.LUERR, "                NO RESULT IS WRITTEN; RESULT KEEPS WHAT IT HELD");
  writeLine(UNITNR.LUERR, "");
  EXITRC(2);
}

}  // namespace

void DIFFEQ() {
  fillUnitNumbers();
  useFileTable(&diffeqFileTable());
  // The run reads only its keyword file (and SYSINP); no result may be one of them.
  // The program output and message file first, before OPNSYS empties them; RESULT
  // then, so that its message lands in the message file.
  openSystemFiles(diffeqFileTable());
  checkRunFiles(RunFiles(diffeqFileTable(), {}));

  DiffeqOptions o;
  RDDFQR(o);
  // The options are read and checked; RESULT is demanded with them, its name too (a
  // missing keyword or a blank name ends the run here, before anything is emptied or
  // computed).
  checkFileKeywords(RunFiles(diffeqFileTable(), {}));
  std::string resultName;
  int resultIrc = 0;
  GTFLNA(1, "RESULT", resultName, resultIrc);

  // Result file (no header).  The name is taken whole (up to a value line).
  auto openResult = [&resultName] {
    int iostat = 0;
    OPNFIL(UNITNR.LU995, resultName, "UNKNOWN", "FORMATTED", "", "", iostat);
    OPNERR(UNITNR.LUERR, UNITNR.LU995, iostat, resultName, "DIFFEQ");
  };

  ProblemOptions po;
  po.type = o.ityp;
  po.tleft = o.tleft;
  po.tright = o.tright;
  po.besselPointer = o.besselPointer;
  po.legendreDegree = o.legendreDegree;
  po.errorT0 = o.errorT0;
  po.errorQ = o.errorQ;
  const TestProblem pb = setupProblem(po);
  // The options are read and checked and the collocation system is solved and judged
  // (below): RESULT is locked and emptied then, and held until the run ends.
  auto claim = [] { claimResults(RunFiles(diffeqFileTable(), {})); };
  if (pb.type != 0) {
    const int n = o.integrationOrder;
    // DQLCOL refuses degrees outside 0..40 before it touches the arrays.
    const int nAlloc = std::clamp(n, 0, DQLCOL_MAXN);
    const int nunk = pb.d * (nAlloc + 1);
    std::vector<double> amat(static_cast<std::size_t>(nunk) * nunk), bvec(nunk);
    std::vector<double> wcoe(static_cast<std::size_t>(pb.d) * pb.d * (pb.q + 1)), fvec(pb.d);
    std::vector<double> coef(nunk);
    double tmid = 0, h = 0;
    DQLCOL(pb.coefficients, pb.tleft, pb.tright, o.collocEpoch, pb.q, pb.d, n, pb.tcond.data(),
           pb.kcond.data(), pb.ycond.data(), amat.data(), bvec.data(), wcoe.data(), fvec.data(), tmid,
           h, coef.data());
    // Only ERROR_COLL puts its conditions outside the interval (at t = 0, ERROR_T0
    // half-intervals away and more), where the powers of the degree swamp the system;
    // the other problems hold their conditions at the interval's ends, and their
    // errors are those of the help's tables.
    if (pb.type == 10) trustSolution(o, pb, n, tmid, h, coef);
    claim();
    PRTCOE(UNITNR.LUOUT, n, pb.d, coef.data());
    openResult();
    const Comparison c =
        RESCMP(pb.type, pb.tleft, pb.compareEnd, o.pointsTabular, n, pb.d, tmid, h, coef.data(), pb.exact);
    // A result with nothing to compare says so, so that an earlier run's table is
    // never taken for this run's (the line is no data line for the plots).
    if (o.pointsTabular == 0) writeLine(UNITNR.LU995, " NO COMPARISON POINTS IN THIS RUN (POINTS_TABULAR 0)");
    if (pb.type == 10) errorReport(o, n, tmid, h, coef.data());
    // Every result is complete (a failed close ends the run here, with its message):
    // the summary is the last thing the run writes, so that a run that dies before
    // lacks it.
    closeUnit(UNITNR.LU995);
    diffeqSummary(resultName, c);
  } else {
    claim();
    openResult();
    closeUnit(UNITNR.LU995);
    diffeqSummary(resultName, Comparison{});
  }
  EXITRC(0);
}

}  // namespace tl
