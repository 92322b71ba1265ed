// Small numeric and file utilities: inversion of a packed symmetric matrix,
// an index sort and a line count.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace tl {

// Position (0-based) of element (i,k), 1-based with i <= k, of a packed symmetric
// matrix: the upper triangle stored column by column, i + k(k-1)/2 counted from 1.
inline std::size_t packedIndex(std::size_t i, std::size_t k) {
  return i <= k ? i + k * (k - 1) / 2 - 1 : k + i * (i - 1) / 2 - 1;
}

// SYMIN8: inverts the packed symmetric matrix of order DIMENSION in place by
// Gauss-Jordan sweeps with the pivot on the diagonal (largest absolute value among
// the parameters not yet swept; on equal values the later one).  A pivot below
// 1.0E-10 in absolute value (or not a number) is regularised: its parameter's row
// and column of the result are 0 and the line " *** SR SYMIN8: MATRIX REGULARIZED
// IN STEP NO:" with the step and the pivot goes to LUERR.  WORK1, WORK2 and FLAGS
// are work lists of DIMENSION elements; STATUS is 0 on return.
void SYMIN8(int dimension, double* matrix, double* work1, double* work2, char* flags, int& status);
// The call with the unused seventh argument (callers pass 1).
inline void SYMIN8(int dimension, double* matrix, double* work1, double* work2, char* flags, int unused,
                   int& status) {
  (void)unused;
  SYMIN8(dimension, matrix, work1, work2, flags, status);
}
// The same with its own work lists.
void SYMIN8(int dimension, std::vector<double>& matrix);
// The same, with REGULARISED := the parameters (1-based) whose pivot was
// regularised: their rows and columns of the result are 0 (not determined by the
// equations).
void SYMIN8(int dimension, std::vector<double>& matrix, std::vector<int>& regularised);

// The sweep of SYMIN8 with the report of a regularised step left to the caller:
// REGULARISED(step, pivot) is called for every pivot below 1.0E-10 (or not a number).
void symmetricSweep(int dimension, double* matrix, double* work1, double* work2, char* flags,
                    const std::function<void(int, int)>& regularised);
void symmetricSweep(int dimension, double* matrix, const std::function<void(int, int)>& regularised);
// The same with the pivots taken group by group: every parameter of the lowest GROUP
// (an integer per parameter) is swept before one of a higher group, each group by the
// rule above.  A parameter that depends on those swept before it only (a pivot that
// has become too small) is regularised, so the groups say which parameters keep their
// place when some cannot be told apart.
void symmetricSweep(int dimension, double* matrix, const std::vector<int>& group,
                    const std::function<void(int, int)>& regularised);
// SYMIN8's line on LUERR for a regularised pivot: " *** SR SYMIN8: MATRIX REGULARIZED
// IN STEP NO:" with the step and the pivot (the parameter's number).
void reportRegularised(int step, int pivot);

// IDXSRT: ORDER (1-based indices) such that numbers(order(1)) <= numbers(order(2))
// <= ...; equal numbers keep their index order.  Numbers outside (-1.7E38, 1.7E38)
// and NaNs are placed last, in index order.
void IDXSRT(const double* numbers, int n, int* order);
std::vector<int> IDXSRT(const std::vector<double>& numbers);

// linCount: number of non-blank lines, after SKIP lines, up to the first blank
// line of the file named by the keyword FILEORKEYWORD, or else of the file of that
// name; 0 when there is neither.  A file that exists but cannot be opened ends the
// run (OPNERR, routine "linCount").
int linCount(const std::string& fileOrKeyword, int skip);

}  // namespace tl
