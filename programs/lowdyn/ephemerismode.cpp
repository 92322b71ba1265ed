#include "ephemerismode.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "adjust.h"
#include "arcintegration.h"
#include "arctables.h"
#include "calendar.h"
#include "constants.h"
#include "elements.h"
#include "ephout.h"
#include "exitrc.h"
#include "files.h"
#include "lowdynput.h"
#include "orbitout.h"
#include "poleva.h"
#include "precnut.h"
#include "readacc.h"
#include "refsys.h"
#include "resultfiles.h"
#include "shadow.h"
#include "sunmoon.h"
#include "unitnr.h"
#include "vecmat.h"

namespace tl {

namespace {
constexpr int MAXTAB = 10000;  // tabulation epochs per interval
constexpr double DEG = 180.0 / 3.14159265358979323846;
}  // namespace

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

void ephemerisMode(LowdynOptions& o) {
  ForceOptions& f = o.frc;
  const int luout = UNITNR.LUOUT;
  int year, month;
  double day;
  MJDDAT(o.epoch, year, month, day);
  put(luout, "(' Ephemeris Computation of a Test Satellite'/41('-')/' Initial Epoch   = ',I5,I3,F9.5/"
             "' Interval Length = ',F17.4,' days'/)",
      {year, month, day, o.intLength});
  put(luout, "(' A            =',F14.3,' M'/' E            =',F14.10,' --'/' INCL         =',F14.5,' DEG'/"
             "' NODE         =',F14.5,' DEG'/' ARG OF PER   =',F14.5,' DEG'/' T0 - T(INI)  =',F14.5,' SEC'/)",
      {o.ele[0], o.ele[1], o.ele[2] * DEG, o.ele[3] * DEG, o.ele[4] * DEG, o.ele[5]});
  const double start = o.epoch, end = o.epoch + o.intLength;
  // The accelerometer file is read, and its span told, before any result is opened.
  if (f.ngrAcc == 1) {
    AccelerometerData acc;
    ACCCOV(acc, start, end, "THE EPHEMERIS (INT_LENGTH)");
  }
  ForceModel fm(f);
  fm.arc.start = start;
  fm.arc.end = end;
  fm.arc.svn = 1;
  fm.values = ForceValues();
  fm.values.sclalb = 0.3;
  if (f.eopPa == 1) buildArcTables(start, end, 0.5);
  f.neq = 3;
  const int neq = 3;
  int q = f.integrationOrder;
  double ele[6];
  std::copy(o.ele, o.ele + 6, ele);
  if (o.longNode == 2) ele[3] = nodeFromLongitude(f.eopPa, start, ele[3]);
  // The force model loads the gravity field (and its GM) on its first evaluation:
  // evaluate once before GM is used for the initial state.
  double y0[6], acc0[3];
  ELEXYZ(CONSTS.GM, ele[0], ele[1], ele[2], ele[3], ele[4], ele[5], 0.0, y0, y0 + 3);
  fm.DEQLDY(0.0, y0, acc0);
  // That evaluation has read every file of the force model (gravity field, ocean tides,
  // datum, JPL ephemeris): a faulty one has ended the run before a result is opened.
  const bool tabpos = openOptional("TABPOS", UNITNR.LU992);
  const bool elefil = openOptional("ELEFIL", UNITNR.LU994);
  const double gm = CONSTS.GM;
  ELEXYZ(gm, ele[0], ele[1], ele[2], ele[3], ele[4], ele[5], 0.0, y0, y0 + 3);
  double sun[4];
  sunAt(f.eopPa, start, sun);
  int ishad = 0;
  SHDTST(y0, sun, ishad);

  double h = f.initialStep;
  limitStep(1, gm, ele[0], h);
  limitTolerance(1, y0 + 3, f.maxvel);

  // Tabulation epochs inside the usable span [t1, t1 + L) of every interval, from the
  // arc's start to its end (INT_LENGTH), the end included: the last interval reaches
  // past the end by up to a step (hours for a high orbit), whose epochs are not asked for.
  const double tabEnd = end + 1e-6 / 86400.0;
  const int sampTab = std::max(o.sampTab, 1);
  double ttab = start;
  long long ntab = 0;
  int counter = 0;
  PreciseOrbitCollector prec;
  auto tabulate = [&](const ArcOrbit& orbit, int i) {
    const double t1 = start + orbit.t[i] / 86400.0, len = orbit.len[i];
    const double* coef = orbit.coef[i].data();
    // The interval that reaches the arc's end holds the end epoch also when it ends
    // exactly there.
    const bool last = t1 + len / 86400.0 >= end - 1e-6 / 86400.0;
    for (int k = 0; k < MAXTAB && (ttab < t1 + len / 86400.0 || last) && ttab <= tabEnd; ++k) {
      double state[9];
      const double tarc = arcSeconds(ttab, start);
      POLEVA(3, orbit.q, neq, tarc - orbit.t[i], orbit.h[i], coef, state);
      double e6[6];
      XYZELE(gm, tarc, state, state + 3, e6[0], e6[1], e6[2], e6[3], e6[4], e6[5]);
      e6[5] = -std::sqrt(gm / (e6[0] * e6[0] * e6[0])) * e6[5];
      ADJUST(1, 1, e6);
      if (elefil) MEASEL(UNITNR.LU994, o.numberRev, gm, ttab, start, o.tabInt * 60.0, e6);
      if (counter % sampTab == 0) {
        double rf[3];
        inertialToEarthFixed(f.eopPa, ttab, state, rf);
        prec.add(1, ttab, rf);
        if (tabpos) EPHOUT(UNITNR.LU992, f.eopPa, gm, tarc, ttab, state, ele);
        counter = 0;
      }
      ++counter;
      // The next epoch from the start and its number (whole microseconds), not from the
      // previous epoch: the steps of an MJD of a far year (40 microseconds in 9999)
      // would add up along the arc.
      ++ntab;
      ttab = start + std::round(static_cast<double>(ntab) * o.tabInt * 60.0 * 1e6) / (86400.0 * 1e6);
    }
  };
  // The precise orbit of the tabulated positions, when EPHFILE names a file; also
  // of those tabulated before an orbit that ends early.
  auto writeEphfile = [&]() {
    std::string name;
    int irc = 0;
    GTFLNA(0, "EPHFILE", name, irc);
    if (irc == 0 && name.find_first_not_of(' ') != std::string::npos)
      prec.write(name, UNITNR.LU995, o.tabInt * 60.0 * sampTab, ephfileTitle(o), ephfileAgency(o));
  };
  integrateArc(fm, q, f.iterStep, f.maxvel, h, y0, start, o.intLength, ele[0], ishad, 1, 1, 1, false, tabulate,
               [&]() {
                 if (!prec.empty()) writeEphfile();
               });
  writeEphfile();
  EXITRC(0);
}

}  // namespace tl
