// DIFFEQ: solves one of ten test problems by collocation (DQLCOL) and compares
// the collocation polynomial with the exact solution.
#pragma once
#include "opttable.h"
#include "runfiles.h"
#include <string>
#include <vector>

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

// What RESCMP compared: the number of arguments (RESULT records) and the largest
// |error| with its argument (0 and 0 without arguments).
struct Comparison {
  int points = 0;
  double largestError = 0.0;
  double at = 0.0;
};

// RESCMP(ITYP, TA, TB, P, N, D, TMID, H, COEF, EXASOL): comparison of the polynomial
// with the exact solution at P equally spaced arguments of [TA, TB], on LUOUT and
// as records (t, value, error) in the RESULT file (unit LU995).  P = 1 compares at TA.
Comparison RESCMP(int ityp, double ta, double tb, int p, int n, int d, double tmid, double h, const double* coef,
                  const ExaSol& exasol);

// The closing summary on LUOUT, the last lines of the program output, written once every
// result is complete (RESULT closed): the RESULT file, the number of its records and
// the largest |error| with its argument.  A run that ends without it (killed, or
// ended by an error) is told apart by its absence:
//   " SUMMARY OF THE RUN" / " ------------------" /
//   " RESULT FILE       : " name / " RESULT RECORDS    : " count (I10) /
//   " LARGEST |ERROR|   : " (D17.10) " AT T = " (F20.10)   (when there were records)
void diffeqSummary(const std::string& resultName, const Comparison& comparison);

// ERROR_COLL's test of its solution: the collocation polynomial COEF (of DQLCOL on the
// problem PB with degree N; TMID, H) against the one of the same system formed and solved
// in 113-bit arithmetic (DQLSPR): its epochs, coefficients and elements at that
// precision.  Returned is their largest difference at the arguments the run writes (the
// comparison points, at most 2001 of them evenly spread over the comparison interval,
// the epoch of the error print and the interval's ends) relative to the largest value
// there of the 113-bit polynomial or the exact solution; HUGE_VAL when a value is not
// finite.  The run writes its results only when this is at most
// ERROR_COLL_MAX_SPREAD; so every value of an accepted run is the collocation
// polynomial to that part of the largest value.
constexpr double ERROR_COLL_MAX_SPREAD = 1.0e-6;
double errorCollSpread(const DiffeqOptions& options, const TestProblem& pb, int n, double tmid, double h,
                       const std::vector<double>& coef);

// Problem 10: the error at one epoch and the two derivative-amplification tables.
void errorReport(const DiffeqOptions& options, int n, double tmid, double h, const double* coef);

// The main program: fills the unit block, opens the system files, reads the
// options, opens RESULT, solves and reports; ends through EXITRC.
void DIFFEQ();

// The file keywords of DIFFEQ.
const FileTable& diffeqFileTable();

}  // namespace tl
