#pragma once

/*
 * The exported solver library (VXS_): result record, status texts, linear
 * systems, numerical Jacobian and norm, Newton, SVD and condition, Powell and
 * Hooke-Jeeves. It needs nothing of the engine. Part of the exported C
 * interface of libvx_core (api/vx_core.h).
 */

#include "common/vx_export.h"

#ifndef __cplusplus
#include <stdbool.h>
#endif

/* ---- Solver library: result record and status texts ------------------------
 * Every iterative solver reports through one process-wide record. While a
 * solver runs, `code` holds the request of the current callback; when it
 * returns, the status. Solvers must not run on two threads at once; a solver
 * run inside another run's callback saves and restores the record around it.
 */

#ifdef __cplusplus
#include <cstdint>
#else
#include <stdint.h>
#endif

/* Callback requests (values of `code` during a callback). */
#define VXS_REQUEST_POLL 0
#define VXS_REQUEST_RESIDUALS 1000
#define VXS_REQUEST_JACOBIAN 1001
#define VXS_REQUEST_STEP_CHECK 1002
#define VXS_REQUEST_RESTART 1003
#define VXS_REQUEST_CONVERGENCE 1004
#define VXS_REQUEST_ITERATION_LIMIT 1010
#define VXS_REQUEST_BEFORE_SOLVE 1100

/* Status codes (values of `code` after a run; texts by VXS_GetSolverErrorText). */
#define VXS_STATUS_ABOVE_128_EPS (-1)
#define VXS_STATUS_OK 0
#define VXS_STATUS_SMALL_PIVOT 4
#define VXS_STATUS_USER_BREAK 5
#define VXS_STATUS_ITERATION_LIMIT 10
#define VXS_STATUS_UPDATE_LIMIT 11
#define VXS_STATUS_ILL_CONDITIONED 20
#define VXS_STATUS_SINGULAR 21
#define VXS_STATUS_DIMENSION 30
#define VXS_STATUS_NO_LU 31
#define VXS_STATUS_STEP_UNDERFLOW 50

/* 96 bytes on every 64-bit platform; phases store exactly these bytes. */
typedef struct VXS_Result {
    int32_t code;         /* request during a callback, status after the run */
    int32_t iterations;   /* Newton: passes; minimisers: iterations */
    int32_t updates;      /* Newton: pass of the iteration / limit at 1010; minimisers: restarts */
    double fmin;          /* minimisers: objective at the returned point (mode 1) */
    double fdiff;         /* minimisers: objective with mode 0 minus fmin */
    double stepNorm;      /* Newton: norm of the last step; minimisers: norm of the point */
    double residualNorm;  /* Newton: norm of the residuals at the current point */
    double* x;            /* the point the current request refers to */
    double* vector;       /* residuals or step, by request */
    double** jacobian;    /* rows of the Jacobian to fill at request 1001 */
    int64_t reserved;     /* never read or written by a solver */
    int32_t n;            /* current number of equations and variables */
    int32_t m;            /* second dimension of the linear solve */
    void* user;           /* the caller's pointer, passed through */
} VXS_Result;

/* The callback of every iterative solver: gets the record, answers the request. */
typedef int (*VXS_Callback)(VXS_Result* result);

/* Prints "Solver version 2.1, built <date> <time>" as a Message when the low
 * byte of verbose is non-zero. Always true. */
VX_EXPORT bool VXS_InitializeSolver(int verbose);
/* The address of the record; it never changes. */
VX_EXPORT VXS_Result* VXS_GetSolverResultPtr(void);
/* Copies the record into the one saved copy, and back. */
VX_EXPORT void VXS_SaveSolverStatus(void);
VX_EXPORT void VXS_RestoreSolverStatus(void);
/* Writes the status text of code into buffer, cut to size - 1 characters and
 * terminated; size <= 0 writes nothing. */
VX_EXPORT void VXS_GetSolverErrorText(int code, char* buffer, int size);

/* ---- Solver library: linear systems ----------------------------------------
 * Matrices are arrays of caller-owned row pointers, element (i, j) = mat[i][j].
 * Results: 0 solved, 1 invalid arguments (null array or row, bad dimension),
 * 4 pivot too small, 21 a zero row, 30 n < 2 (tridiagonal), 31 a tridiagonal
 * pivot below 100 machine epsilons. These functions keep no state.
 */

/* Solves mat·x = b by LU with scaled partial pivoting into lu (which may be
 * mat). The row pointers of lu are exchanged in place; perm[i] is the input
 * row now in row i, *sign the parity (0 after a small pivot). x != b. */
VX_EXPORT int VXS_Gauss(int n, double* x, double* b, double** mat, double** lu, int* perm, int* sign);
/* Solves mat·x = b by Givens rotations; mat and b are overwritten. A zero
 * diagonal of the triangle gives a zero component. */
VX_EXPORT int VXS_rot(int n, double* x, double* b, double** mat);
/* Tridiagonal solve: lower[i] = (i, i-1), diag[i] = (i, i), upper[i] =
 * (i, i+1); b becomes the solution, lower and diag the factors. */
VX_EXPORT int VXS_TriDiag(int n, double* lower, double* diag, double* upper, double* b);
/* Band solve in condensed rows of 2·ld + ud + 1 values, (i, j) at column
 * ld + j - i, the last ld being fill-in. Mode 0 factorises and solves in b,
 * 1 only factorises, 2 solves with an earlier factorisation; others give 4. */
VX_EXPORT int VXS_Band(int mode, int n, int ld, int ud, double** pmat, double* b, int* perm, int* sign);
/* The determinant of the n×n matrix (0 for n <= 0); mat is not changed. */
VX_EXPORT double VXS_determ(double** mat, int n);

/* ---- Solver library: numerical Jacobian and norm --------------------------- */

/* Forward differences through the callback (request 1000, record n = 1): column
 * i of jac gets (f(x + h·e_i) - fbase) / h with h = +1.490116119384766e-07 for
 * x[i] <= 0.5 and its negative above. x comes back bit for bit. Returns the
 * record's code on entry, which is restored; -1 on a null argument. */
VX_EXPORT int VXS_numjaco(int m, int n, double* x, double** jac, double* fbase, double* ftrial,
                          VXS_Callback callback);
/* The Euclidean norm of n values without overflow or underflow; 0 for n <= 0. */
VX_EXPORT double VXS_l2norm(int n, double* x);

/* ---- Solver library: Newton solver -----------------------------------------
 * Solves f(x) = 0 by callback requests (see the request codes above). Every
 * array belongs to the caller and holds the largest n the callback may set.
 * solverKind: 1 Gauss, 2 Givens, 3 SVD, 10 band (width m); any other value
 * leaves the step to the callback. eps = 10^-precision; halvings 0 takes each
 * full step. Returns the record: code 0 converged, -1 converged above 128·eps,
 * 5 user break, 10 iteration limit, 21 singular, 1 the callback threw. The
 * third and fifteenth arguments are not used.
 */
VX_EXPORT VXS_Result* VXS_Newton(int n, int m, int unused3, double* x, double* dx, double* f, double* xt,
                                 double* fsave, int* pivots, double** J, double** W, int solverKind,
                                 int numericalJacobian, int precision, int unused15, int halvings,
                                 int maxIterations, VXS_Callback callback, void* user);

/* ---- Solver library: singular value decomposition and condition ------------
 * No state is kept and the result record is not touched.
 */

/* Decomposes the mxn matrix a (m >= n) into U*diag(w)*V^T and solves a*x = b
 * in the least-squares sense. a becomes U, v receives V (not V^T), w the
 * singular values in no particular order, each below 1e-12 times the largest
 * set to exactly 0 (their directions drop out: minimum-norm solution), and
 * b[0 ... n-1] the intermediate vector diag(1/w)*U^T*b. Nothing is allocated;
 * a value that does not converge within 30 sweeps is kept silently.
 * 1 when m < n or an array or row is missing (nothing changed), else 0.
 * VXS_svd takes arrays of row pointers, VXS_svd1 a (m*n values) and v
 * (n*n values) in row order. */
VX_EXPORT int VXS_svd(int m, int n, double** a, double* b, double* x, double** v, double* w);
VX_EXPORT int VXS_svd1(int m, int n, double* a, double* b, double* x, double* v, double* w);
/* Condition estimate of the nxn matrix a (unchanged) by kind: 1 the
 * determinant against the row sizes, 2 iterative refinement, 3 a triangular
 * growth estimate; 0 for any other kind; -3.0 when the LU factorisation or,
 * for kind 2, a solve fails, and for n < 1. */
VX_EXPORT double VXS_MatrixCondition(int n, double** a, int kind);

/* ---- Solver library: Powell and Hooke-Jeeves minimisers --------------------
 * The objective gets the point and a mode: 1 for the start, accepted and final
 * points, 0 for trial points. The optional control callback is polled
 * (request 0: return 0 to stop) and asked before a restart (request 1003:
 * non-zero grants it). Both return the result record: code 0, 5 (stopped),
 * 10 (iteration limit) or 11 (restart limit), iterations, updates (restarts
 * granted), fmin and fdiff (objective at the point in mode 1, and mode 0 minus
 * fmin), stepNorm (norm of the point); code 1 when n < 1, an argument is
 * missing or the objective or callback threw.
 */
typedef double (*VXS_Objective)(double* x, int mode);

/* Powell's direction set method. directions: n row pointers, set to the
 * identity and overwritten; step: initial step of the line searches. */
VX_EXPORT VXS_Result* VXS_Powell(VXS_Objective objective, double* x, double** directions, double step, int n,
                                 int precision, double absoluteTolerance, int maxIterations, int maxRestarts,
                                 VXS_Callback callback);
/* Hooke and Jeeves pattern search. steps: initial step per variable, changed
 * in place; work: n values of work space. */
VX_EXPORT VXS_Result* VXS_HookJeevs(VXS_Objective objective, int n, double* x, double* steps, double* work,
                                    int precision, double absoluteTolerance, int maxIterations, int maxRestarts,
                                    VXS_Callback callback);
