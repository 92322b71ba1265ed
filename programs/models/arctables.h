// Sun, Moon, precession, nutation and Earth-orientation tables over an arc.
//
// MOSUPN computes the quantities that the force model needs at every evaluation
// once per grid point over the whole arc and afterwards interpolates each of
// them quadratically on three neighbouring grid points.  Epochs are MJD in GPS
// time.  The table is built in the reference system REFSYS holds at the build.  Its
// values depend on the build's arc and step alone (PRECMT, NUTAMT, SUNPOS and MOONPOS
// interpolate on fixed grids), so that each arc, building its own, gets the same
// table whatever was integrated before.
#pragma once
#include <vector>

namespace tl {

// MOSUPN: EPOCH exactly 0 builds the table over [START, END] with a grid of STEP
// hours (the outputs are not written).  Otherwise evaluates at EPOCH: SELECTION
// -1 all outputs, 1 the Earth-orientation values and both matrices, 2 the Sun,
// 3 the Moon; any other value writes nothing, and outputs that the selection
// does not cover are left untouched.  XPOLE, YPOLE radians; UT1UTC, GPSUTC days;
// PRE, NUT 3x3 matrices; SUN, MOON x, y, z, distance (m).
void MOSUPN(double epoch, int selection, double start, double end, double step, double& xpole,
            double& ypole, double& ut1utc, double& gpsutc, double pre[3][3], double nut[3][3],
            double sun[4], double moon[4]);

// Days the table of an arc reaches past the arc's end.
constexpr double ARC_TABLE_REACH = 0.3;

// The table of an arc [START, END] (MJD, GPS time) with a grid of STEP hours: MOSUPN's
// build over [START, END + ARC_TABLE_REACH], so that every epoch of the arc, and the
// millisecond the integration's last step may pass its end, lies well inside the grid
// whatever the arc's length.  The pole file is asked for over the arc only: the grid
// points after END take the values at END (over 0.3 days the pole moves by about a
// milliarcsecond).  The Sun and the Moon are the bodies' values at every grid point;
// a JPL ephemeris that ends within the reach ends the grid at its last point the file
// holds, never before END.
void buildArcTables(double start, double end, double step);

// Number of grid points of the table MOSUPN builds over [START, END] (MJD) with a
// grid of STEP hours and the end TOLERANCE (days) of the table: at least three, the
// last one less than TOLERANCE before END or past it, so that the evaluation takes
// every epoch up to END.  At most ArcTableState::kMaxPoints can be built.
double arcTablePoints(double start, double end, double step, double tolerance = 1.0 / 1440.0);

// QITCEN: the quadratic through YM, Y0, YP at u = -1, 0, +1, evaluated at U (U2 = U*U).
double QITCEN(double u, double u2, double ym, double y0, double yp);

// The table of MOSUPN (31 values per grid point).  reset() empties it (tests).
struct ArcTableState {
  static constexpr int kMaxPoints = 20000;
  int count = 0;
  double origin = 0.0, end = 0.0, h = 0.0;
  double tolerance = 1.0 / 1440.0;
  double poleUntil = 1e300;  // last epoch of the build whose pole values are read (buildArcTables)
  std::vector<double> epoch, pre, nut, sun, moon, xp, yp, ut1, gps;
  void reset() { *this = ArcTableState(); }
};
ArcTableState& arcTableState();

}  // namespace tl
