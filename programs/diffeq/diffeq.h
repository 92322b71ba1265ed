// DIFFEQ: solves one of ten test problems by collocation (DQLCOL) and compares
// the collocation polynomial with the exact solution.
#pragma once
#include "opttable.h"
#include "runfiles.h"
#include <string>

#include "problems.h"

namespace tl {

// Options of a DIFFEQ run (RDDFQR).
struct DiffeqOptions {
  int ityp = 0;               // problem type 1..10, 0 = not recognised
  double tleft = 0, tright = 0;
  int pointsTabular = 0;      // number of comparison points
  int collocEpoch = 0;        // 1 equidistant, 2 Chebyshev, 3 Legendre, 0 = not recognised
  int integrationOrder = 0;   // degree N of the polynomial
  int besselPointer = 0;
  int legendreDegree = 0;
  int errorT0 = 0, errorQ = 0;
};

// RDDFQR: reads the options through READKEYS.  Equidistant epochs for problems
// 3, 5, 6 and 8 write a message and end the run with return code 2; so does a
// value that cannot be read or lies outside its row of the option table (after the
// table's report, see opttable.h).
void RDDFQR(DiffeqOptions& options);

// The option table of RDDFQR: one row per keyword it reads.
const OptionTable& diffeqOptionTable();

// PRTCOE(LU, N, D, COEF): the coefficient listing, one block per component.
void PRTCOE(int lu, int n, int d, const double* coef);

// RESCMP(ITYP, TA, TB, P, N, D, TMID, H, COEF, EXASOL): comparison of the polynomial
// with the exact solution at P equally spaced arguments of [TA, TB], on LUOUT and
// as records (t, value, error) in the RESULT file (unit LU995).  P = 1 compares at TA.
void RESCMP(int ityp, double ta, double tb, int p, int n, int d, double tmid, double h,
            const double* coef, const ExaSol& exasol);

// Problem 10: the error at one epoch and the two derivative-amplification tables.
void errorReport(const DiffeqOptions& options, int n, double tmid, double h, const double* coef);

// The main program: fills the unit block, opens the system files, reads the
// options, opens RESULT, solves and reports; ends through EXITRC.
void DIFFEQ();

// The file keywords of DIFFEQ.
const FileTable& diffeqFileTable();

}  // namespace tl
