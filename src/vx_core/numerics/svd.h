#pragma once

// Singular value decomposition A = U·diag(w)·Vᵀ (Golub-Reinsch) with the
// least-squares solve of A·x = b in the same call. The Newton solver uses the
// row form as one of its linear-step methods; the exported VXS_svd and
// VXS_svd1 are thin wrappers around these.
//
// On return A holds U (m×n), w the n singular values (unsorted, every value
// below 1e-12 times the largest exactly 0), V the n×n matrix V (not Vᵀ), x the
// minimum-norm least-squares solution and b[0 … n-1] the intermediate vector
// diag(1/w)·Uᵀ·b. x is the only work storage; nothing is allocated.
//
// Result: 1 when m < n or an array is missing (nothing is changed), else 0;
// n < 1 changes nothing and gives 0. Non-convergence of a singular value
// within 30 QR sweeps is not reported.

namespace vx::numerics {

// A and V as arrays of row pointers.
int svdSolve(int m, int n, double* const* a, double* b, double* x, double* const* v, double* w);

// A (m·n values) and V (n·n values) each in one array in row order.
int svdSolveDense(int m, int n, double* a, double* b, double* x, double* v, double* w);

} // namespace vx::numerics

// The library's former namespace, kept for one release.
namespace vx { namespace solver = numerics; }
