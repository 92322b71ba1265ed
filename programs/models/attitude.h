// Attitude of a low satellite: measured (attitude file, keyword ATTIT) or
// modelled from its position and velocity, and the inertial offset of an
// on-board sensor.
//
// Matrices are double[3][3] with A[i][k] = element (row i+1, column k+1), as in
// vecmat.h.  An attitude matrix holds the body axes x, y, z as its columns,
// expressed in the inertial frame: inertial vector = A * body vector.
// Epochs are Modified Julian Dates in GPS time.
#pragma once
#include <string>
#include <vector>

namespace tl {

// READATT: attitude matrix from the attitude file.
//   MODE    0 nearest record, 1 next record, 2 straight-line interpolation
//   ORIENT  0 the file's matrix; 1 the matrix with columns (-c3, c1, -c2) of the
//           file's columns c1, c2, c3; any other value leaves A untouched
//   EPOCH   in/out: MJD; modes 0 and 1 replace it by the epoch of the record used
//   A       out: attitude matrix
//   IRC     out: 0 found, 1 epoch outside the table (the nearest end record is
//           used, mode 0), 2 no attitude file, or no record for the epoch
//           (modes 1 and 2, or a table without records)
// The file is read on the first call (two variants: a reference epoch followed
// by records of days and nine matrix elements, or '%'-headed tagged "tim"/"att"
// lines holding quaternions) and kept for the run.
void READATT(int MODE, int ORIENT, double& EPOCH, double A[3][3], int& IRC);

// QUAMAT: rotation matrix of the quaternion Q (Q[0..2] vector part, Q[3] scalar
// part).  The matrix is divided by |Q|^2, so a slightly non-unit quaternion still
// gives a rotation.  A component above 1 in absolute value (or a zero
// quaternion) ends the run.
void QUAMAT(const double Q[4], double A[3][3]);

// ATTITUDE: attitude of satellite SVN at EPOCH (in/out, MJD GPS time: replaced
// like READATT's when the file is used) from the file when it holds the epoch,
// otherwise from the model chosen by the satellite's attitude flag (taken from
// the satellite-information file on the first call):
//   1 nadir pointing in the orbital frame, 2 velocity pointing,
//   3 nadir pointing with yaw steering, 4 nadir pointing with a
//   latitude-dependent tilt and yaw steering (3 and 4 use the Sun, J2000.0).
// STATE: position (m) and velocity (m/s), inertial J2000.0.  ITRANS 1 returns
// the transposed matrix.  Degenerate geometries (velocity along the position,
// Sun along the orbit normal, a satellite above a pole) give orthonormal
// matrices, never NaN.
void ATTITUDE(int SVN, double& EPOCH, const double STATE[6], int ITRANS, double A[3][3]);

// SENOFF: inertial offset of the sensor NAME (16 characters) of the satellite
// carrying it, at EPOCH (in/out as for ATTITUDE).
//   D     offset in the sensor frame (axes u2, u2 x u1, u1 of the file's unit vectors)
//   MODE  0 the file's offset plus D, 1 the file's offset, 2 D alone
//   STATE position and velocity of the satellite
//   OUT   out: offset in the inertial frame, in the unit of the file's offsets
void SENOFF(const std::string& NAME, double& EPOCH, const double D[3], int MODE,
            const double STATE[6], double OUT[3]);

// Saved data of READATT (one object for the run; reset() for tests).
struct ReadattState {
  bool first = true;
  bool haveFile = false;
  int variant = 1;                 // 1 reference epoch and matrices, 2 tagged quaternions
  double refEpoch = 0.0;           // MJD, 0 for the second variant
  std::vector<double> epoSeq;      // record epochs (days since refEpoch)
  std::vector<double> attmat;      // 9 elements per record, A[i][k] at 9*r + 3*i + k
  int interval = 0;                // interval of the last lookup (0-based)

  static ReadattState& instance();
  void reset() { *this = ReadattState(); }
};

// Saved data of ATTITUDE (one object for the run; reset() for tests).
struct AttitudeState {
  bool first = true;
  int flag = 0;         // attitude flag of the satellite
  double beta0 = 0.0;   // Sun elevation limit of the yaw steering, radians
  int lastIrc = 0;      // last return code of READATT

  static AttitudeState& instance();
  void reset() { *this = AttitudeState(); }
};

}  // namespace tl
