#pragma once

// Symmetric indefinite linear systems in packed storage, by the diagonal
// pivoting factorisation of Bunch and Kaufman (1×1 and 2×2 pivot blocks),
// with a condition estimate. Arrays are indexed from 1: ap[1] is the first
// element, ap[0] is never touched.
//
// Packed storage: the upper triangle column by column, element (i, j) with
// i <= j at ap[j(j-1)/2 + i]; the same bytes are the lower triangle row by
// row. After factorisation ap holds the block diagonal D and the multipliers
// of U (A = U·D·Uᵀ), and kpvt the pivots: kpvt[k] = k for an unswapped 1×1
// block, the row swapped with k for a swapped one; a 2×2 block at (k-1, k)
// has kpvt[k-1] = kpvt[k] < 0, minus the row swapped with k-1 (1 - k when
// none was).

namespace vx::numerics {

// Factorises the n×n matrix in place. Returns 0, or the index of the last
// zero pivot block (the matrix is singular, the factors are still complete
// but a solve would divide by zero).
int packedSymmetricFactor(double* ap, int n, int* kpvt);

// Factorises like packedSymmetricFactor and estimates the reciprocal of the
// 1-norm condition number into rcond (0 for a zero matrix, 1 + rcond == 1
// when singular to working precision). Returns false when its work vector
// of n values cannot be obtained; ap and kpvt are then untouched.
bool packedSymmetricFactorWithCondition(double* ap, int n, int* kpvt, double& rcond);

// Solves A·x = b with the factors, b[1 … n] becoming x.
void packedSymmetricSolve(const double* ap, int n, const int* kpvt, double* b);

} // namespace vx::numerics

// The library's former namespace, kept for one release.
namespace vx { namespace solver = numerics; }
