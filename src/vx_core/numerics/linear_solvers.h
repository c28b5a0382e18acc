#pragma once

// Direct solvers for dense, tridiagonal and banded linear systems. Matrices
// are arrays of caller-owned row pointers (element (i, j) = mat[i][j]); no
// function keeps state or touches the solver record. Results are status codes:
// 0 solved, 1 invalid arguments, 4 pivot too small, 21 a zero row,
// 30 too small for the tridiagonal solver, 31 a tiny tridiagonal pivot.

namespace vx::numerics {

// (100·ε)² with ε = 2^-52: the smallest scaled pivot the LU factorisation accepts.
inline constexpr double kLuPivotLimit = 4.930380657631324e-28;
// 100·ε: the smallest diagonal the tridiagonal factorisation accepts.
inline constexpr double kTriDiagPivotLimit = 2.220446049250313e-14;

// LU factorisation with scaled partial pivoting of mat into lu (which may be
// mat itself). Rows are exchanged by swapping the row pointers of lu; perm[i]
// is the input row that ended up in row i, sign the parity of the exchanges
// (0 after a small pivot). scale is caller work storage of n values.
int luFactorize(int n, double* const* mat, double** lu, int* perm, int* sign, double* scale);

// Solves with a factorisation of luFactorize: x = U⁻¹·L⁻¹·(b permuted).
int luSolve(int n, double* x, const double* b, double* const* lu, const int* perm);

// luFactorize followed by luSolve; x and b must be different arrays (1 otherwise).
int gaussSolve(int n, double* x, const double* b, double* const* mat, double** lu, int* perm, int* sign,
               double* scale);

// Givens-rotation solve; mat becomes R, b the rotated right-hand side. A zero
// diagonal of R gives a zero component instead of an error.
int givensSolve(int n, double* x, double* b, double* const* mat);

// Tridiagonal solve without pivoting: lower[i] = (i, i-1), diag[i] = (i, i),
// upper[i] = (i, i+1). b becomes the solution; lower and diag the factors.
int triDiagSolve(int n, double* lower, double* diag, const double* upper, double* b);

// Banded solve in condensed storage: row i holds (i, j) at column ld + j - i,
// followed by ld fill-in entries (rows of 2·ld + ud + 1 values). Mode 0
// factorises and solves, 1 only factorises, 2 solves with an earlier
// factorisation; perm[i] is the offset of the row exchanged at step i.
int bandSolve(int mode, int n, int ld, int ud, double* const* pmat, double* b, int* perm, int* sign);

// The determinant of the n×n matrix; mat is not changed. 0 for n <= 0.
double determinant(double* const* mat, int n);

} // namespace vx::numerics

// The library's former namespace, kept for one release.
namespace vx { namespace solver = numerics; }
