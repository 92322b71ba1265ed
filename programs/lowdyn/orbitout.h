// Orbit files of LOWDYN's orbit determination: the tabular orbit TABOUT, the
// precise orbit EPHFILE (SP3-c) and the standard orbit STDORB, evaluated from the
// interval polynomials of an arc.  The precise orbit is collected over the run and
// written at its end, so that a run with several satellites gives one file with
// every satellite in its header and each satellite's own number in its records.
#pragma once
#include <array>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "lowdyn.h"

namespace tl {

// Position correction (m) of the estimated stochastic pulses at an epoch (MJD);
// empty: no pulses (first iteration, or an arc without pulses).
using PulseCorrection = std::function<void(double mjd, double dr[3])>;

// Seconds since the arc start START of the epoch T (both MJD), to the microsecond:
// an MJD in double precision resolves only about 0.6 microseconds (4 mm along the
// track of a low satellite), so each epoch is taken to its nearest whole
// microsecond before the difference is formed; epochs that are whole microseconds
// (any spacing or start of whole microseconds) are recovered exactly.
double arcSeconds(double t, double start);

// State of the orbit at TSEC (s since the arc start): position (m) of the interval
// polynomial that contains it (the first one whose usable span holds TSEC, searched
// from HINT on, which is updated), plus the pulse correction; false when no interval
// contains it.
bool arcPosition(const ArcOrbit& orbit, double tsec, int& hint, const PulseCorrection& pulses, double r[3]);

// Earth-fixed position RF (m) of the inertial (J2000.0) position R at the epoch T
// (MJD, GPS time): the inverse of the rotation with which GETOBS reads precise
// orbit files (with EOP_PA code 1 the pole of the pole file with its subdaily
// model, otherwise zero pole values and time differences; precession and nutation
// on GETOBS's grids at T + 51.184 s, an interpolation interval of another grid
// left by another caller being dropped), so that a written file read back with
// the same EOP_PA code gives the same inertial orbit.
void inertialToEarthFixed(int eoppa, double t, const double r[3], double rf[3]);

// Precise-orbit records of a run: Earth-fixed positions per epoch and satellite.
class PreciseOrbitCollector {
 public:
  // Adds the Earth-fixed position RF (m) of satellite SVN at the epoch T (MJD).
  void add(int svn, double t, const double rf[3]);
  bool empty() const { return epochs_.empty(); }
  // Writes the SP3-c file NAME on UNIT: header (satellites in the order first seen,
  // first epoch, number of epochs, SPACING s, agency AGENCY and the comment
  // lines TITLE), per epoch every satellite (a satellite without a position at an
  // epoch gets zero coordinates, the format's mark of a missing position), "EOF".
  void write(const std::string& name, int unit, double spacing, const std::string title[4],
             const std::string& agency) const;

 private:
  std::vector<int> satellites_;
  std::map<long long, std::map<int, std::array<double, 3>>> epochs_;  // key: epoch in 0.1 ms
  std::map<long long, double> epochMjd_;
};

// Orbit files of modes 2 and 3 over a run.
class OrbitFiles {
 public:
  // TABOUT header (once per run): satellite SVN, first epoch: the whole day of
  // FIRSTSTART, the epoch of the last record (LASTEND before any record), SPACING
  // (s), the number of epochs the records hold (an epoch of two records, such as the
  // join of two arcs, counted once), UT1-UTC and the pole (POLVAL at TLASTOBS).  Unit
  // 992 must be open.  The file is written again from its start whenever an arc adds
  // records, so that its header always counts them and names the last one's epoch.
  void writeTaboutHeader(int unit, int svn, double firstStart, double lastEnd, double spacing, double tLastObs);
  // Tabulation of one arc [START, END] (MJD) at the grid of SPACING seconds from the
  // day of START: TABOUT records (epoch number, inertial position in km) when
  // TABOUT is true, Earth-fixed positions for the precise orbit when EPH is set
  // (inertialToEarthFixed with the EOP_PA code EOPPA).
  void tabulateArc(const ArcOrbit& orbit, int svn, double start, double end, double spacing, int eoppa, bool tabout,
                   PreciseOrbitCollector* eph, const PulseCorrection& pulses);
  double t0() const { return t0_; }

 private:
  void rewrite();
  int unit_ = 992;
  int svn_ = 0;
  double t0_ = 0;
  double lastEnd_ = 0, spacing_ = 0, lastRecord_ = 0;
  double eop_[3] = {0, 0, 0};
  bool header_ = false;
  std::vector<std::string> records_;
  std::set<int> epochs_;  // the epoch numbers of the records
};

// Sample epochs TEPO (ORDER + 1, MJD) and positions POS (3 (ORDER + 1), m) of the
// standard interval K (1-based) of the boundaries BOUNDS: at the nodes STDNOD(ORDER)
// of the LENGTH seconds from the interval start, from the polynomials of ORBIT with the pulse
// correction; an epoch outside the orbit gives the position 0.
void standardOrbitSamples(const ArcOrbit& orbit, const std::vector<double>& bounds, int k, int order, double length,
                          const PulseCorrection& pulses, std::vector<double>& tepo, std::vector<double>& pos);

// Standard orbit of one arc (last iteration, CREATE_STD 1): for each of the NSTD
// intervals of the boundaries BOUNDS (MJD), STD_ORDER + 1 equidistant positions
// from the polynomials (with the pulse correction), handed to WTSTDO.
void standardOrbit(const ArcOrbit& orbit, int nsat, const int* satnum, int narc, int iarc, int isat,
                   const std::vector<double>& bounds, int order, double length, const PulseCorrection& pulses);

// Standard orbit of a run.  The file holds per arc one header and per interval the
// polynomials of all satellites, so WTSTDO must be called in the order arc,
// interval, satellite, while the orbits come satellite by satellite: the samples are
// collected over the run and written at its end.
class StandardOrbitCollector {
 public:
  // The samples of arc IARC (1-based) of the satellite counter ISAT (1-based) over
  // the standard intervals BOUNDS (MJD), from ORBIT with the pulse correction.  The
  // first satellite that adds an arc fixes that arc's intervals.  Returns the largest
  // distance (m) between the polynomials and ORBIT halfway between the samples.
  double add(int isat, int iarc, const ArcOrbit& orbit, const std::vector<double>& bounds, int order, double length,
           const PulseCorrection& pulses);
  bool empty() const { return arcs_.empty(); }
  // WTSTDO for every arc, interval and satellite 1..NSAT (numbers SATNUM); a
  // satellite without samples of an interval gets zero positions.
  void write(int nsat, const int* satnum, int order, double length) const;

 private:
  struct Arc {
    std::vector<double> bounds;
    std::vector<std::vector<double>> epochs;                    // per interval
    std::map<int, std::vector<std::vector<double>>> positions;  // per satellite, per interval
  };
  std::map<int, Arc> arcs_;
};

}  // namespace tl
