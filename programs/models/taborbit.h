// Tabular orbit files: satellite positions at equally spaced epochs.
//
// Layout (lines; the number lines are read free-format, the others in fixed
// columns):
//    1  columns 44-53 title field, 63-69 reference system "B1950.0" or "J2000.0"
//       (blank = "B1950.0")
//    2  not read
//    3  first epoch: month, day, year, hour, minute, second
//    4  last epoch, same order
//    5  spacing in seconds, number of epochs (not used)
//    6  three numbers (UT1-UTC, pole x, y; not used)
//  7-9  not read
//   10  number of satellites n
//  then per satellite two lines: the number in columns 9-11, a line not read
//  then data lines: record number m, x, y, z (km); record m belongs to epoch
//       (m-1)/n + 1 and to the satellite at position m - (e-1)*n of the list.
//       A position (0, 0, 0) marks a missing value.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "refsys.h"

namespace tl {

// One record of the auxiliary work file written by RDTFIL (unformatted, 40
// bytes: two 4-byte integers and four doubles, without padding).
struct TabAuxRecord {
  int fileIndex = 0;   // the caller's number of the file
  int svn = 0;         // satellite number
  double epoch = 0.0;  // days since the run's reference epoch
  double xyz[3] = {0.0, 0.0, 0.0};  // metres

  static constexpr std::size_t SIZE = 40;
  std::vector<char> pack() const;
  // False when DATA does not hold one record.
  bool unpack(const std::vector<char>& data);
};

// Saved data of RDTFIL (one object for the run; reset() for tests).
struct RdtfilState {
  static constexpr int MAXSAT = 48;       // satellites per file and in the caller's list
  static constexpr long MAXLIN = 100000;  // data lines read from one file
  double refEpoch = 0.0;   // the run's reference epoch (MJD), set by the caller
  std::string system;      // reference system of the first file read ("" before)
  std::string keyword;     // the caller's keyword of the files, named in the messages ("" none)
  double resolution = 0.0; // coarsest last digit of the coordinates read (m)

  static RdtfilState& instance();
  void reset() { *this = RdtfilState(); }
};

// RDTFIL: reads the tabular orbit file open on UNIT.
//   IFIL     the caller's number of the file (written into the work records)
//   ITIM     2: the file's UTC epochs are turned into GPS time (POLVAL)
//   TSTART, TEND  requested window, MJD (both ends belong to it)
//   FOUND    in/out: set to 1 when a record is copied
//   SPACING  out: spacing of the file, seconds
//   SVNS     in/out: the caller's satellite list; the file's satellites are
//            appended (at most RdtfilState::MAXSAT)
//   TITLE    out: the title field of line 1 (10 characters)
//   TLAST    out: last epoch of the file, MJD
//   NREC     in/out: count of copied records
// Every position in the window is written as a TabAuxRecord on the work unit
// UNITNR.LUWORK.  Sets REFSYS (refsys.h) from the file.
// Checked where read: the month, day, hour, minute and second of the header's
// epochs in their ranges; record numbers in ascending order (a repeated number is
// skipped with a warning).  A record that breaks them ends the run naming the keyword
// (RdtfilState::keyword), the file, the line and the field.
void RDTFIL(int UNIT, int IFIL, int ITIM, double TSTART, double TEND, int& FOUND, double& SPACING,
            std::vector<int>& SVNS, std::string& TITLE, double& TLAST, long& NREC);

}  // namespace tl
