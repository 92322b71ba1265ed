// Parameter set-up of LOWDYN: arcs of one satellite's observations (SETLCQ), the
// parameter descriptors PARDSC of each arc, offset segments and stochastic pulses
// with their epochs; the manoeuvre list of the pulses (READMAN).
#pragma once
#include <array>
#include <string>
#include <vector>

#include "frcopt.h"
#include "rdldyx.h"

namespace tl {

constexpr int MAXPAR = 1000;  // parameters per arc
constexpr int MAXSTC = 1000;  // stochastic pulses per arc
constexpr int MAXLCQ = 7;     // integers per parameter descriptor
constexpr int MAXARC = 20;    // arcs per satellite
// The fewest observations an arc holds: 5 directions (EPHORB 3) or 22 positions; an
// arc of fewer is left out.
constexpr int minArcObservations(int ephorb) { return ephorb == 3 ? 5 : 22; }

// PARDSC: one parameter descriptor (fields 1..7 at [0..6]).
//   class 3: {3, arc, satellite, type, degree or pulse number, NPAR of the arc, field 7}
//   class 4: {4, arc, coordinate 1..3, first obs. index, last obs. index, NPAR, segment}
// Types of class 3: 1-6 elements; 7-9 constant, 10-12 cosine, 13-15 sine empirical
// accelerations; 16 C(n,m), 17 S(n,m) (field 7 = order); 19 radiation-pressure
// scale; 20 drag scale; 21-23 accelerometer offsets; 24-26 accelerometer scales;
// 27 albedo scale (field 7 = 1); 101-103 pulses in R, S, W (field 7 = 1 at a
// manoeuvre).  Field 7 of types 7-15 is the decomposition code.  Observation
// indices are 1-based positions in the satellite's epoch list.
using ParDesc = std::array<int, MAXLCQ>;

// One arc of a satellite.
struct LcqArc {
  int first = 0, last = 0;        // first and last observation index (1-based)
  int nobs = 0;                   // observations in the arc
  double start = 0, end = 0;      // start and end epoch (MJD)
  std::vector<ParDesc> pardsc;    // the arc's parameters (NPAR = size)
  std::vector<double> pulseEpochs;  // epochs of the stochastic pulses (MJD), one per pulse
  int noffsets = 0;               // offset segments
  int npar() const { return static_cast<int>(pardsc.size()); }
};

// Options SETLCQ reads.
struct LcqOptions {
  int ephorb = 2;
  EstimationOptions est;
  ForceOptions frc;               // POT_EST, POT_LIM(_N/_M), POT_IND and the pair list, RSW_DYX
  double gapStoch[3] = {0, 0, 0}; // minutes
  int createStd = 0;
  double stdLength = 0;           // seconds
};
LcqOptions lcqOptions(const LowdynOptions& o);

// The arcs of a satellite's NEPO epochs T (MJD, ascending), as SETLCQ cuts them:
// at data gaps and the arc-length limit, on the standard-orbit grid when
// CREATE_STD is 1, short arcs dropped (added to DROPPED when given, those that hold
// observations); no parameters.
std::vector<LcqArc> cutArcs(const LcqOptions& opt, int nepo, const double* t, std::vector<LcqArc>* dropped = nullptr);

// SETLCQ: arcs and parameters of satellite SVN from its NEPO epochs T (MJD,
// ascending).  FORCES: decomposition code set to RSW_DYX per arc, then the
// empirical coefficients 0 and the drag and radiation-pressure scales 1.
// POTFLAG := 1 when a geopotential coefficient is a parameter.
// More than MAXPAR parameters ("MXCPAR") or MAXARC arcs ("MAXARC") end the run
// with the dimension message; more than MAXSTC pulses with
// " *** SR SETLCQ: MAX # STOCH. PULSES EXCEEDED".
void SETLCQ(int svn, const LcqOptions& opt, int nepo, const double* t, std::vector<LcqArc>& arcs, int& potflag,
            ForceParameters& forces);

// Manoeuvre list of READMAN: read at its first use in a run; each run starts with
// it empty (resetLowdynRun), so a run never sees the file an earlier run read.
struct ManoeuvreList {
  bool read = false;
  double mjd0 = 0;                         // reference epoch (MJD)
  struct Entry {
    double t = 0;                          // days since mjd0
    double value = 0;
    std::array<int, 14> flags{};
  };
  std::vector<Entry> entries;
  void reset() { *this = ManoeuvreList(); }
};
ManoeuvreList& manoeuvreList();

// READMAN: manoeuvres with start <= epoch <= end; EPOCHS and VALUES get three
// entries per manoeuvre; NMAN their number; NOREC := 1 when the file holds no
// records.  The file (third column of the first MISCFIL entry) is read on the
// first call, opened read-only as an existing file.
void READMAN(double start, double end, std::vector<double>& epochs, std::vector<double>& values, int& nman,
             int& norec);

}  // namespace tl
