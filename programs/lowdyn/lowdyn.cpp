#include "lowdyn.h"

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "adjust.h"
#include "arctables.h"
#include "calendar.h"
#include "collocation.h"
#include "constants.h"
#include "deqldy.h"
#include "elements.h"
#include "ephout.h"
#include "error1.h"
#include "exitrc.h"
#include "files.h"
#include "fmt.h"
#include "poleva.h"
#include "precnut.h"
#include "precorb.h"
#include "refsys.h"
#include "shadow.h"
#include "sunmoon.h"
#include "sysfiles.h"
#include "unitnr.h"
#include "units.h"
#include "vecmat.h"

namespace tl {

namespace {

constexpr int MAXINT = 4000;      // intervals per arc
constexpr int MAXSHD = 500;       // shadow entries (and exits) per arc
constexpr int MAXTAB = 10000;     // tabulation epochs per interval
constexpr double DEG = 180.0 / 3.14159265358979323846;
constexpr double TT_GPS = 51.184 / 86400.0;  // TT - GPS time (days)

void put(int lu, const char* layout, const fmt::Values& values) {
  for (const auto& record : fmt::writeRecords(layout, values)) writeLine(lu, record);
}

// Opens the optional result file of KEYWORD on UNIT; false when no name is given.
bool openOptional(const std::string& keyword, int unit, const std::string& form = "FORMATTED") {
  std::string name;
  int irc = 0, iostat = 0;
  GTFLNA(0, keyword, name, irc, 255);
  if (irc != 0 || name.find_first_not_of(' ') == std::string::npos) return false;
  OPNFIL(unit, name, "UNKNOWN", form, "", "", iostat);
  OPNERR(UNITNR.LUERR, unit, iostat, name, "LOWDYN");
  return true;
}

// Sun (m, distance in [3]) at the epoch T (MJD, GPS time).
void sunAt(int eoppa, double t, double sun[4]) {
  if (eoppa == 1) {
    double xp, yp, ut1, gps, pre[3][3], nut[3][3], moon[4];
    MOSUPN(t, 2, 0, 0, 0, xp, yp, ut1, gps, pre, nut, sun, moon);
  } else {
    SUNPOS(REFSYS, 24.0, t + TT_GPS, sun);
  }
}

// A geographic longitude of the node at the epoch T turned into a right ascension.
double nodeFromLongitude(int eoppa, double t, double lon) {
  double xp = 0, yp = 0, ut1 = 0, gps = 0, pre[3][3], nut[3][3];
  if (eoppa == 1) {
    double sun[4], moon[4];
    MOSUPN(t, 1, 0, 0, 0, xp, yp, ut1, gps, pre, nut, sun, moon);
  } else {
    PRECMT(REFSYS, 24.0, t + TT_GPS, pre);
    NUTAMT(2, 24.0, t + TT_GPS, nut);
  }
  const double theta = GMSTRA(t + ut1 - gps) + nut[1][0];
  double rot[3][3], rn[3][3], m[3][3];
  ERTPOL(theta, xp, yp, rot);
  MATM3(rot, nut, rn);
  MATM3(rn, pre, m);
  const double e[3] = {std::cos(lon), std::sin(lon), 0.0};
  double w[3];
  MATTV3(e, m, w);
  return std::atan2(w[1], w[0]);
}

// Step and tolerance limits at the start of an iteration (messages on LUERR).
void limitStep(int iter, double gm, double a, double& h) {
  const double period = 2.0 * CONSTS.PI / std::sqrt(gm / (a * a * a));
  const double r = h / period;
  if (r < 0.001 || r > 0.1) {
    h = 0.02 * period;
    put(UNITNR.LUERR, "(' *** PGM LOWDYN, ITER=',I3,', INITIAL STEPSIZE ADJUSTED TO',F12.2,' MIN')", {iter, h / 60.0});
  }
}
void limitTolerance(int iter, const double v[3], double& maxvel) {
  const double speed = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  const double tolmax = 1e-10 * speed, tolmin = std::pow(16.0, -13.0) * speed;
  if (maxvel > tolmax) {
    maxvel = tolmax;
    put(UNITNR.LUERR, "(' *** PGM LOWDYN, ITER=',I3,', TOLXV ADJUSTED TO           ',D14.5,' M/S (=TOLMAX)')",
        {iter, maxvel});
  }
  if (maxvel < tolmin) {
    maxvel = tolmin;
    put(UNITNR.LUERR, "(' *** PGM LOWDYN, ITER=',I3,', TOLXV ADJUSTED TO           ',D12.5,' M/S (=TOLMIN)')",
        {iter, maxvel});
  }
}

// One record of the mode-1 precise orbit: epoch and Earth-fixed position.
struct PrecRecord {
  double t;
  double r[3];
};

void writeMode1Ephfile(const std::vector<PrecRecord>& recs, double spacing) {
  std::string name;
  int irc = 0;
  GTFLNA(0, "EPHFILE", name, irc, 255);
  if (irc != 0 || name.find_first_not_of(' ') == std::string::npos || recs.empty()) return;
  const int unit = UNITNR.LU995;
  const int sat = 1, acc = 0;
  const std::string title[4] = {"(REDUCED) DYNAMICS ORBIT USING", "TAURELON ORBIT COMPUTATION", "PROGRAM LOWDYN ",
                                ""};
  std::string agency = "TAUR";
  WTPREH(name, unit, 4, 1, &sat, &acc, recs.front().t, static_cast<int>(recs.size()), spacing, title, "d    ",
         "IGS97", "EST", agency, "GPS", 0.0, 0.0);
  const int iwrte[2] = {0, 0};
  for (const PrecRecord& rec : recs) {
    double pos[3] = {rec.r[0], rec.r[1], rec.r[2]}, vel[3] = {0, 0, 0};
    double clk = 999999.999999, dclk = 0;
    int accpos[4] = {0, 0, 0, 0}, accvel[4] = {0, 0, 0, 0};
    int jrc = 0;
    WTPREI(unit, 4, iwrte, 1, &sat, rec.t, pos, vel, &clk, &dclk, accpos, accvel, nullptr, nullptr, nullptr,
           nullptr, nullptr, jrc);
  }
  writeLine(unit, "EOF");
  closeUnit(unit);
}

// Mode 1: ephemeris of a test satellite.
void ephemerisMode(LowdynOptions& o) {
  ForceOptions& f = o.frc;
  const int luout = UNITNR.LUOUT;
  int year, month;
  double day;
  MJDDAT(o.epoch, year, month, day);
  put(luout, "(' Ephemeris Computation of a Test Satellite'/' ',41('-')/' Initial Epoch   = ',I5,I3,F9.5/"
             "' Interval Length = ',F17.4,' days'/)",
      {year, month, day, o.intLength});
  put(luout, "(' A            =',F14.3,' M'/' E            =',F14.10,' --'/' INCL         =',F14.5,' DEG'/"
             "' NODE         =',F14.5,' DEG'/' ARG OF PER   =',F14.5,' DEG'/' T0 - T(INI)  =',F14.5,' SEC'/)",
      {o.ele[0], o.ele[1], o.ele[2] * DEG, o.ele[3] * DEG, o.ele[4] * DEG, o.ele[5]});
  const bool tabpos = openOptional("TABPOS", UNITNR.LU992);
  const bool elefil = openOptional("ELEFIL", UNITNR.LU994);

  const double start = o.epoch, end = o.epoch + o.intLength;
  ForceModel fm(f);
  fm.arc.start = start;
  fm.arc.end = end;
  fm.arc.svn = 1;
  fm.values = ForceValues();
  fm.values.sclalb = 0.3;
  if (f.eopPa == 1) {
    double xp, yp, ut1, gps, pre[3][3], nut[3][3], sun[4], moon[4];
    MOSUPN(0.0, -1, start, end + 0.3, 0.5, xp, yp, ut1, gps, pre, nut, sun, moon);
  }
  f.neq = 3;
  const int neq = 3;
  int q = f.integrationOrder;
  int incr = 1;
  double ele[6];
  std::copy(o.ele, o.ele + 6, ele);
  if (o.longNode == 2) ele[3] = nodeFromLongitude(f.eopPa, start, ele[3]);
  // The force model loads the gravity field (and its GM) on its first evaluation:
  // evaluate once before GM is used for the initial state.
  double y0[6], acc0[3];
  ELEXYZ(CONSTS.GM, ele[0], ele[1], ele[2], ele[3], ele[4], ele[5], 0.0, y0, y0 + 3);
  fm.DEQLDY(0.0, y0, acc0);
  const double gm = CONSTS.GM;
  ELEXYZ(gm, ele[0], ele[1], ele[2], ele[3], ele[4], ele[5], 0.0, y0, y0 + 3);
  std::vector<double> shEntry, shExit;
  double sun[4];
  sunAt(f.eopPa, start, sun);
  int ishad = 0;
  SHDTST(y0, sun, ishad);
  if (ishad == 1) shEntry.push_back(start);
  fm.arc.shadow = ishad;

  double h = f.initialStep;
  limitStep(1, gm, ele[0], h);
  limitTolerance(1, y0 + 3, f.maxvel);

  CollocationIntegrator integ(2.0);
  Error1 err;
  err.NV = neq / 3 - 1;
  const ErrPrc errprc = err.procedure();
  const DeqRhs rhs = fm.rhs();
  std::vector<double> coef(static_cast<std::size_t>(neq) * (std::max(q, 2) + 16), 0.0);
  std::vector<double> derr(2 * neq);

  const double arcSec = o.intLength * 86400.0;
  const double tabStep = o.tabInt / 1440.0;
  const int sampTab = std::max(o.sampTab, 1);
  double ttab = start;
  int counter = 0;
  std::vector<PrecRecord> prec;
  double T = 0.0;
  std::ostream& console = FileUnits::instance().consoleOut();
  for (int i = 1;; ++i) {
    if (i > MAXINT) {
      put(UNITNR.LUERR, "(//' *** PGM LOWDYN: # INT. INTERVALS EXCEEDED:',I6//)", {i});
      EXITRC(2);
    }
    const long p = std::lround(1e4 * T / (86400.0 * o.intLength > 0 ? 86400.0 * o.intLength : 1.0));
    if (p % 1000 < 10)
      console << fmt::write("(' sat,arc,iter=',3I5,'  % CPU=',F6.2,' HCUR=',F7.2,' MIN')", {1, 1, 1, p / 100.0, h / 60.0})
              << '\n';
    double hnew = 0;
    int ier = 0;
    integ.COLLEC(rhs, errprc, 2, q, incr, i == 1 ? 1 : 0, f.iterStep, neq, h, T, y0, f.maxvel, coef.data(), hnew,
                 derr.data(), ier);
    const double t1 = start + T / 86400.0;
    int ishnew = ishad;
    double tcross = 0;
    SHDCHG(t1, t1 + hnew / 86400.0, 0.0, 400, h, q, coef.data(), neq, ele[0], ishad, ishnew, tcross);
    double len = hnew;
    if (ishnew != ishad) {
      ishad = ishnew;
      fm.arc.shadow = ishad;
      len = (tcross - t1) * 86400.0;
      if (ishad == 1 && shEntry.size() < MAXSHD) shEntry.push_back(tcross);
      if (ishad == 0 && shExit.size() < MAXSHD) shExit.push_back(tcross);
    }
    // Tabulation epochs inside [t1, t1 + L).
    for (int k = 0; k < MAXTAB && ttab < t1 + len / 86400.0 && ttab <= end + 1e-9; ++k) {
      const double tsec = (ttab - t1) * 86400.0;
      double ys[9];
      POLEVA(3, q, neq, tsec, h, coef.data(), ys);
      double state[9] = {ys[0], ys[1], ys[2], ys[3], ys[4], ys[5], ys[6], ys[7], ys[8]};
      double e6[6];
      const double tarc = (ttab - start) * 86400.0;
      XYZELE(gm, tarc, state, state + 3, e6[0], e6[1], e6[2], e6[3], e6[4], e6[5]);
      e6[5] = -std::sqrt(gm / (e6[0] * e6[0] * e6[0])) * e6[5];
      ADJUST(1, 1, e6);
      if (elefil) MEASEL(UNITNR.LU994, o.numberRev, gm, ttab, start, o.tabInt * 60.0, e6);
      if (counter % sampTab == 0) {
        if (tabpos) EPHOUT(UNITNR.LU992, f.eopPa, gm, tarc, ttab, state, ele);
        PrecRecord rec{ttab, {0, 0, 0}};
        earthFixedPosition(f.eopPa, ttab, state, rec.r);
        prec.push_back(rec);
        counter = 0;
      }
      ++counter;
      ttab = start + std::round((ttab - start + tabStep) * 86400.0 * 1e6) / (86400.0 * 1e6);
    }
    double ynext[6];
    POLEVA(2, q, neq, len, h, coef.data(), ynext);
    std::copy(ynext, ynext + 6, y0);
    h = hnew;
    T += len;
    if (T >= arcSec) break;
  }
  if (ishad == 1 && shExit.size() < MAXSHD) shExit.push_back(end);
  writeMode1Ephfile(prec, o.tabInt * 60.0 * sampTab);
  EXITRC(0);
}

}  // namespace

int ArcOrbit::find(double tsec, int hint) const {
  const int n = static_cast<int>(t.size());
  auto inside = [&](int i) { return tsec >= t[i] && tsec <= t[i] + len[i]; };
  if (hint >= 0 && hint < n && inside(hint)) return hint;
  for (int i = 0; i < n; ++i)
    if (inside(i)) return i;
  return -1;
}

void resetLowdynRun() {
  adjustState().reset();
  elePosState().reset();
  ephOutState().reset();
  measelState().reset();
}

void LOWDYN() {
  resetLowdynRun();
  fillUnitNumbers();
  OPNSYS();
  DEFCON();
  REFSYS = 2;
  LowdynOptions o;
  RDLDYX(o);
  if (o.ephorb == 1) ephemerisMode(o);
  writeLine(UNITNR.LUERR, "");
  writeLine(UNITNR.LUERR, " *** PGM LOWDYN: ORBIT DETERMINATION (EPHORB OTHER THAN EPHEMERIS) IS NOT AVAILABLE");
  writeLine(UNITNR.LUERR, "                 IN THIS VERSION OF THE PROGRAM");
  writeLine(UNITNR.LUERR, "");
  EXITRC(2);
}

}  // namespace tl
