#include "fitkepres.h"

#include <cmath>

#include "files.h"
#include "fitkepio.h"
#include "unitnr.h"
#include "units.h"

namespace tl {

namespace {
constexpr double kTwoPi = 6.283185307179586476925;
}

double fitkepReduceAngle(double x) {
  x = std::fmod(x, kTwoPi);
  if (x > kTwoPi / 2) x -= kTwoPi;
  if (x < -kTwoPi / 2) x += kTwoPi;
  return x;
}

void fitkepAnglePartials(const double d[3], double rho, double cosde, double dAlpha[3], double dDelta[3]) {
  const double s2 = d[0] * d[0] + d[1] * d[1], s = std::sqrt(s2), r2 = rho * rho;
  dAlpha[0] = -d[1] * cosde / s2;
  dAlpha[1] = d[0] * cosde / s2;
  dAlpha[2] = 0.0;
  dDelta[0] = -d[2] * d[0] / (r2 * s);
  dDelta[1] = -d[2] * d[1] / (r2 * s);
  dDelta[2] = s / r2;
}

int fitkepOpenResult(const std::string& keyword, const std::string& routine) {
  std::string name;
  int irc = 0, ios = 0;
  GTFLNA(1, keyword, name, irc);
  const int lf = UNITNR.LUPGM;
  OPNFIL(lf, name, "UNKNOWN", "FORMATTED", " ", " ", ios);
  OPNERR(UNITNR.LUERR, lf, ios, name, routine);
  return lf;
}

void fitkepResidualTable(const std::string& routine, const std::string& headB, const FitkepObservations& OBS,
                         const std::vector<std::array<double, 2>>& post, const std::vector<double>& dist, double RMS) {
  const double deg = 360.0 / kTwoPi;
  const int lf = fitkepOpenResult("RESIDU", routine), lu = UNITNR.LUOUT;
  const std::string headA = "(//' RESIDUALS IN RIGHT ASCENSION AND DECLINATION'/"
                            "' --------------------------------------------'/"
                            "'   #             TIME          RA*COS(DE)     DE    MARK'/"
                            "'                                  (\")         (\")'/)";
  fitkepWrite(lu, headA);
  fitkepWrite(lf, headB);
  if (lu != 6) fitkepWrite(6, headA);
  for (int i = 0; i < OBS.NOBS; ++i) {
    const std::string mark(1, OBS.MARK[i]);
    const std::string shortRow = fmt::write("(I4,2X,F20.7,2F12.2,5X,A1)", {i + 1, OBS.T[i], post[i][0], post[i][1], mark});
    if (lu != 6) writeLine(6, shortRow);
    writeLine(lu, shortRow);
    fitkepWrite(lf, "(I4,2X,F20.7,2F12.2,5X,A1,2F14.7,D20.10)",
                {i + 1, OBS.T[i], post[i][0], post[i][1], mark, OBS.RADE[i][0] * deg, OBS.RADE[i][1] * deg, dist[i]});
  }
  fitkepWrite(6, "(A7,F10.2)", {"RMS = ", RMS});
  closeUnit(lf);
}

void fitkepHkpqDeviations(double E, double XI, double XNODE, double PER, const std::function<double(int, int)>& cov,
                          double scale, double sd[4]) {
  const double lp = XNODE + PER, si = std::sin(XI), ci = std::cos(XI), sn = std::sin(XNODE), cn = std::cos(XNODE);
  const double J[4][4] = {{std::sin(lp), 0.0, E * std::cos(lp), E * std::cos(lp)},
                          {std::cos(lp), 0.0, -E * std::sin(lp), -E * std::sin(lp)},
                          {0.0, ci * sn, si * cn, 0.0},
                          {0.0, ci * cn, -si * sn, 0.0}};
  for (int a = 0; a < 4; ++a) {
    double var = 0.0;
    for (int j = 0; j < 4; ++j)
      for (int k = 0; k < 4; ++k) var += J[a][j] * J[a][k] * cov(j, k);
    sd[a] = std::sqrt(std::fabs(var)) * scale;
  }
}

bool fitkepProceedAnyway(int AUTO, double RMS) {
  if (AUTO == 1) return true;
  fitkepFree(UNITNR.LUOUT, " UNSATISFACTORY CONVERGENCE");
  if (UNITNR.LUOUT != 6) fitkepFree(6, " UNSATISFACTORY CONVERGENCE");
  fitkepWrite(6, "(' RMS=',F12.2,' PROCEED ANYWAY? (YES=\"Y\")')", {RMS});
  char answer = 'n';
  if (!fitkepReadAnswer(answer)) return false;
  return answer == 'Y' || answer == 'y';
}

}  // namespace tl
