// Accelerometer data of a low satellite: READACC reads the accelerometer file once
// and interpolates its records linearly; accelerometerAcceleration turns the
// interpolated values into the calibrated non-gravitational acceleration.
#pragma once
#include <array>
#include <string>
#include <utility>
#include <vector>

namespace tl {

// Saved state of READACC: the records of the file, read on the first call.
class AccelerometerData {
 public:
  // FILE: the accelerometer file; empty: the second file of the first entry of the
  // file list MISCFIL (gtfile, 3 columns, at most 3 files), looked up on the first call.
  explicit AccelerometerData(std::string file = "") : file_(std::move(file)) {}

  // READACC: values at the epoch TMJD (MJD in the time scale of the file's
  // reference epoch), interpolated to first order between the two records that
  // enclose it.
  //   A(6)    out: A(1..3) the first triple, A(4..6) the second; unchanged when the
  //           epoch is outside the records
  //   STATUS  out: 0 values interpolated; 1 the epoch is before the first record or
  //           at or after the last one (or fewer than two records), or, on the first
  //           call only, the file's frame is not "RSW"
  // File (lines through RDLINE, so comment and blank lines are skipped): line 1 the
  // frame, whose first three characters must be "RSW" (otherwise the warning
  // "*** SR READACC: THE ACCELERATIONS ARE STORED IN THE WRONG SYSTEM: " and the
  // line on LUERR); line 2 the reference epoch T_REF (F7.0, MJD); then records
  // (7F19.14): time since T_REF (days) and the six values, in increasing time, up
  // to a line beginning with "EOF" or the end of the file.  The file is opened
  // read-only; a missing file or a record that cannot be read ends the run
  // (EXITRC 2) with its message.
  void READACC(double tmjd, double a[6], int& status);

  int recordCount() const { return static_cast<int>(time_.size()); }
  double referenceEpoch() const { return tref_; }
  // The file READACC reads (its name once the file has been read).
  const std::string& fileName() const { return file_; }

  // The epochs READACC interpolates at: from FIRST (the first record) up to LAST
  // (the last record, which is itself outside); false when the file holds fewer
  // than two records.  Reads the file when READACC has not; the frame is checked
  // by READACC's first call all the same.
  bool span(double& first, double& last);

  // The gaps between records within [START, END] (MJD): intervals of two neighbouring
  // records longer than twice the file's usual spacing (the median of its intervals),
  // as (from, to) in MJD.  READACC interpolates across them.
  std::vector<std::pair<double, double>> gaps(double start, double end);

 private:
  void load();

  std::string file_;
  bool loaded_ = false;
  bool called_ = false;     // READACC has been called (its first call checks the frame)
  bool frameBad_ = false;   // the first line does not begin with "RSW"
  std::string frameLine_;   // the first line of the file
  double tref_ = 0;
  std::vector<double> time_;                 // TIME(NREC), days since T_REF
  std::vector<std::array<double, 6>> val_;   // VAL(1..3,1..2,NREC)
  int current_ = 1;                          // interval used last (1-based)
};

// ACCCOV: the span START to END (MJD, GPS time) against the records of ACC.  Where
// READACC finds no records (before the first, from the last on, or the whole span
// when the file holds fewer than two or none in the span), the force model takes air
// drag and Earth albedo instead; this is said on LUERR, naming WHAT (the arc), the
// file, its records and each span the models stand in for:
//   " ### SR ACCCOV: NO ACCELEROMETER DATA FOR " WHAT  (none in the span), or
//   " ### SR ACCCOV: ACCELEROMETER DATA COVER ONLY PART OF " WHAT
// Gaps inside the records that reach into the span (gaps()) are warned of as well,
// each named: " ### SR ACCCOV: ACCELEROMETER DATA HAVE GAPS IN " WHAT, with the file,
// its usual spacing and "INTERPOLATED ACROSS" (READACC draws a straight line between
// the records at a gap's ends).
// Returns the number of uncovered spans (0: no message), gaps inside not counted.
int ACCCOV(AccelerometerData& acc, double start, double end, const std::string& what);

// Days from 1950 January 1, 0 h, to the start of the mission the built-in bias of
// the first accelerometer axis was made for (2000 July 27, MJD 51752).
constexpr double ACC_BIAS_START_DAYS = 18470.0;

// Calibrated accelerometer acceleration (m/s^2) in the inertial frame.
//   MJD      epoch (MJD, GPS time)
//   ACC(3)   interpolated first triple of READACC (units of 1e-3 m/s^2)
//   ACCSCL(3), ACCOFF(3)  scale factors and offsets (m/s^2) of the three axes
//   X(6)     satellite position and velocity (axes radial, along-track, cross-track)
//   F(3)     in/out: the acceleration is added
// First axis: ACC(1)*ACCSCL(1)/1000 + ACCOFF(1) - 7.611e-6*exp(-(d - 18470)/7.675)
// with d the days since 1950 January 1 (7.675 as the single-precision value
// 7.675000190734863); before the mission start (d < 18470) the bias is held at its
// value of the mission start, since the exponential grows without bound backwards.
// Second axis ACC(2)*ACCSCL(2)/1000 + ACCOFF(2); third axis -(ACC(3)/1000)*ACCSCL(3)
// + ACCOFF(3) (reversed sign).
void accelerometerAcceleration(double mjd, const double acc[3], const double accscl[3],
                               const double accoff[3], const double x[6], double f[3]);

// The first-axis bias alone (m/s^2, without ACCOFF(1)) at MJD.
double accelerometerBias(double mjd);

}  // namespace tl
