// Matrix utilities shared by the estimation code of all programs.
#pragma once

namespace tl {

// PCKIDX: position (1-based) of element (I, K) of a symmetric matrix held packed
// (lower triangle row by row = upper triangle column by column):
// i(i-1)/2 + k for K <= I, else k(k-1)/2 + i.  No bound check.
int PCKIDX(int i, int k);

// MATINV: inverts the general N x N matrix A (column-major, element (i,j) at
// A[(j-1)N + i-1]) in place by Gauss-Jordan elimination with complete pivoting.
//   DET  out: 1 for a completed inversion, 0 when a pivot is exactly zero (A is then
//        left partly transformed).  It is not the determinant.
//   L, M work arrays of N integers: row and column (1-based) of each pivot.
void MATINV(double* a, int n, double& det, int* l, int* m);

}  // namespace tl
