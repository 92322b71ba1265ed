// JPL planetary ephemeris reader (DE200 in the publisher's binary export layout).
//
// File (keyword JPLEPH): direct access, fixed-length records, little-endian: the
// publisher's 6608-byte records (826 doubles) or copies padded to 26432 bytes, the
// length found when the file is opened from the dates of its first data record (see
// JplState::recordLength).  Record 1 is the header
// (title, constant names, first/last Julian date and days per record, constant
// count, km per AU, Earth/Moon mass ratio, pointer table, ephemeris number,
// libration pointers), record 2 the constant values, records 3.. the Chebyshev
// coefficients (826 doubles read per record: start and end Julian date, then the
// items' coefficients).  The file stays open on LU990 for the run.
//
// The reader refuses a file it cannot read correctly, with a message and the end
// of the run: a pointer table that leaves the 826-coefficient buffer or exceeds
// 18 coefficients per component, a first data record whose dates do not match
// the header (a file written with another record length), and, while reading,
// any record whose start and end dates are not those its number implies.  A file
// that ends before the last record of its header's span (a copy cut short) is
// refused when it is opened, naming the file; a date outside a whole file gets the
// out-of-range message, which names the file as well.
#pragma once
#include <string>
#include <vector>

namespace tl {

// Header of the open ephemeris (module JEHEAD).
struct JplHeader {
  std::string title[3];           // three 84-character lines
  std::vector<std::string> names; // 400 constant names of 6 characters
  double ss[3] = {};              // first JD, last JD, days per record
  int ncon = 0;                   // number of constants
  double au = 0;                  // km per astronomical unit
  double emrat = 0;               // Earth/Moon mass ratio
  int ipt[12][3] = {};            // per item: first coefficient (1-based), coefficients, sub-intervals
  int numde = 0;                  // ephemeris number
  int lpt[3] = {};                // the same for the librations
  std::vector<double> cval;       // values of record 2 (400)
};

// Switches shared by the callers and the reader (module JECTRL).
struct JplControl {
  double sun[6] = {};  // barycentric Sun of the last JESTAT call, output units
  bool km = false;     // false: AU and days; true: km and seconds (fixed at the first JESTAT)
  bool bary = false;   // true: planets barycentric; false: heliocentric
  int ncomp = 0;       // 1 positions only, 2 positions and velocities
};

// Saved state of the reader: header, switches, record buffer and Chebyshev tables.
struct JplState {
  static constexpr int kCoeff = 826;
  static constexpr int kMaxCoef = 18;
  static constexpr double kMaxRecords = 1e8;  // data records a header may promise
  std::size_t recordLength = 26432;  // bytes per record: tried first, then 26432 and 6608 (JEOPEN)
  JplHeader head;
  JplControl ctrl;
  bool opened = false;     // JEOPEN done
  std::string fileName;    // the file's name (for messages)
  bool statFirst = true;   // JESTAT's first call pending
  long record = 0;         // record in memory
  double buf[kCoeff] = {};
  double tp2 = 0;          // length of a record in the time unit of the velocities
  double scale = 1;        // output scale (1 or 1/AU)
  long reads = 0;          // records read (tests)
  // JECHEB's tables
  double pc[kMaxCoef] = {}, vc[kMaxCoef] = {};
  int np = 2, nv = 3;
  double twot = 0, lastT = 2.0;
  // JEPEPH
  bool pephFirst = true;
  double e1 = 0, e2 = 0;
  int list[12] = {};
  void reset() { *this = JplState(); }
};
JplState& jplState();

// JEOPEN: opens the file of keyword JPLEPH on LU990 (first call only) and, when
// READHEADER, reads records 1 and 2 into the header and checks them.
void JEOPEN(bool readHeader);

// JESPLT: PARTS[0] = whole part, PARTS[1] = fraction in [0, 1) of VALUE.
void JESPLT(double value, double parts[2]);

// JECHEB: Chebyshev evaluation of one item.  BUF: the item's first coefficient;
// T[0] normalised time in the record (0..1), T[1] record length in the time unit
// of the rates; NCF coefficients, NCM components, NA sub-intervals; IFL 2 adds
// the rates.  PV: NCM values, then NCM rates.
void JECHEB(const double* buf, const double t[2], int ncf, int ncm, int na, int ifl, double* pv);

// JESTAT: states of the requested items at the Julian date ET2[0] + ET2[1].
// LIST[0..9] items 1-10 (0 none, 1 positions, 2 with velocities), LIST[10]
// nutations, LIST[11] librations (into PV[10]).  Returns 0, or 1 when the date is
// outside the file or the record cannot be read.
int JESTAT(const double et2[2], const int list[12], double pv[11][6], double nut[4]);

// JPLSPN: first and last Julian date of the ephemeris file of keyword JPLEPH (opened
// and its header read when not yet done).
void JPLSPN(double& first, double& last);

// JEPEPH: state of TARGET relative to CENTRE at Julian date JD (ephemeris time).
// Bodies: 1 Mercury .. 9 Pluto, 10 Moon, 11 Sun, 12 solar-system barycentre,
// 13 Earth-Moon barycentre; target 14 nutations, 15 librations.  RRD gets 3 or 6
// values by JECTRL's component count (AU, AU/day; or km, km/s).  Returns 0, or 1
// after a message.
int JEPEPH(double jd, int target, int centre, double* rrd);

}  // namespace tl
