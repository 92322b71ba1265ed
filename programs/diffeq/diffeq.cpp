#include "diffeq.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "dqlcol.h"
#include "exitrc.h"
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

void DIFFEQ() {
  fillUnitNumbers();
  useFileTable(&diffeqFileTable());
  // The run reads only its keyword file (and SYSINP); no result may be one of them.
  // The program output and message file first, before OPNSYS empties them; RESULT
  // then, so that its message lands in the message file.
  CKRUNF(RunFiles::beforeSystemFiles(diffeqFileTable()));
  OPNSYS();
  checkRunFiles(RunFiles(diffeqFileTable(), {}));

  DiffeqOptions o;
  RDDFQR(o);
  // The options are read and checked; RESULT is demanded with them, its name too (a
  // missing keyword or a blank name ends the run here, before anything is emptied or
  // computed).  RESULT is then locked and emptied, and held until the run ends.
  const RunFiles files(diffeqFileTable(), {});
  checkFileKeywords(files);
  std::string resultName;
  int resultIrc = 0;
  GTFLNA(1, "RESULT", resultName, resultIrc);
  claimResults(files);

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
    PRTCOE(UNITNR.LUOUT, n, pb.d, coef.data());
    openResult();
    RESCMP(pb.type, pb.tleft, pb.compareEnd, o.pointsTabular, n, pb.d, tmid, h, coef.data(), pb.exact);
    // A result with nothing to compare says so, so that an earlier run's table is
    // never taken for this run's (the line is no data line for the plots).
    if (o.pointsTabular == 0) writeLine(UNITNR.LU995, " NO COMPARISON POINTS IN THIS RUN (POINTS_TABULAR 0)");
    if (pb.type == 10) errorReport(o, n, tmid, h, coef.data());
  } else {
    openResult();
  }
  EXITRC(0);
}

}  // namespace tl
