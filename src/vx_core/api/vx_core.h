#pragma once

/*
 * The exported C interface of libvx_core. Every function a host may call is
 * declared here; all other symbols of the library are hidden.
 *
 * Texts are NUL-terminated 8-bit strings (file names and directories UTF-8).
 * Sink ids are the low 32 bits of the engine's 64-bit ids; a negative id
 * never names a sink.
 */

#include "common/vx_export.h"

#ifndef __cplusplus
#include <stdbool.h>
#endif

/* ---- Standard output echo ------------------------------------------------ */

/* Messages of the echoed categories are also written to stdout or stderr. */
VX_EXPORT void VXC_EnableStdOut(void);
VX_EXPORT void VXC_DisableStdOut(void);
/* Flushes every sink that receives messages; true when one was served. */
VX_EXPORT bool VXC_FlushStdOut(void);

/* ---- Output sinks ----------------------------------------------------------
 * A sink added here receives nothing until categories are routed to it with
 * VXC_ColineOutputSinkSetCategory. Calls may come from any thread.
 */

/* The number of registered sinks. */
VX_EXPORT int VXC_ColineOutputSinkCount(void);
/* The id of the sink at this position, or -1 when the index is out of range. */
VX_EXPORT int VXC_ColineOutputSinkIdOfSink(int index);
/* Stores in *name the sink's name, valid while the sink keeps it; 1 on
 * success. 0 when name or *name is null on entry, or no sink has the id. */
VX_EXPORT int VXC_ColineOutputSinkName(int id, const char** name);
/* 1 after enabling or disabling the sink; 0 when no sink has the id. */
VX_EXPORT int VXC_ColineOutputSinkEnable(int id);
VX_EXPORT int VXC_ColineOutputSinkDisable(int id);
/* The sink's category mask, 2147483647 when it exceeds an int; 0 when no sink
 * has the id. */
VX_EXPORT int VXC_ColineOutputSinkGetCategory(int id);
/* Adds the categories (sign-extended: -1 routes all) to the sink; 1 on
 * success, 0 when no sink has the id. Categories are never removed. */
VX_EXPORT int VXC_ColineOutputSinkSetCategory(int id, int category);
/* 1 after removing and destroying the sink; 0 when no sink has the id. */
VX_EXPORT int VXC_ColineOutputSinkDelete(int id);
/* The add functions return the id of the new sink, or of the sink already
 * registered under the name. Errors: -1 the file cannot be opened, -2 the
 * directory neither exists nor can be created, -3 any other failure
 * (a null argument included). */
VX_EXPORT int VXC_ColineOutputSinkAddFileSink(const char* name, const char* fileName);
VX_EXPORT int VXC_ColineOutputSinkAddDirSink(const char* name, const char* directory);
VX_EXPORT int VXC_ColineOutputSinkAddStdOutSink(const char* name);

/* ---- Kernel directories and state ------------------------------------------
 * Paths are UTF-8. The getter's text belongs to the library and stays valid
 * until the getter is called again.
 */

/* Stores the path made absolute (it need not exist); false for an empty path. */
VX_EXPORT bool VXC_SetApplicationDirectoryChar(const char* path);
/* Makes the path the current directory and stores it as the working directory;
 * "." stands for the path of the last file operation. 1 on success; 0 for an
 * empty path or one that cannot be entered, which store nothing. */
VX_EXPORT int VXC_SetWorkingDirectoryChar(const char* path);
/* The working directory last stored; empty before one was. */
VX_EXPORT const char* VXC_GetWorkingDirectoryChar(void);
/* True while a long calculation runs. */
VX_EXPORT bool VXC_IsBusy(void);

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

/* ---- Numeric-code interpreter: module and threads -------------------------- */

/* Sets the interpreter's current module and the previous one (core 0, sim 1,
 * monte 2, region 3). The command language passes its new module code as
 * both whenever its module changes. */
VX_EXPORT void VXCOL_UseModul(int module, int previousModule);
/* Allows (non-zero) or forbids worker threads for calculations started by
 * commands; forbidden at start. Returns 1. */
VX_EXPORT int VXCOL_SetAllowThreads(int allow);

/* ---- User and string variables ---------------------------------------------
 * A name that begins with "::" addresses the default Gibbs system.
 */

/* 1 with the value of the user variable of the current system; 0 when the
 * variable is unknown or has no value (*value is then untouched). */
VX_EXPORT int VXC_GetVariableValue(const char* name, double* value);
/* 1 with *text pointing at the string variable's text (owned by the system);
 * 0 when it is unknown (*text untouched). Names compare ignoring case. The
 * built-in names io_application_directory, io_working_directory and
 * io_last_file_path give those paths in Latin-1, in one text of the library
 * that the next such call overwrites; a string variable of the same name
 * hides them. */
VX_EXPORT int VXC_GetVariableString(const char* name, char** text);

/* ---- Kernel start-up and modules -------------------------------------------
 * Each start-up brings the engine back to an empty state (no nodes, no
 * database data, no conditional commands, both message counts 0); the loaded
 * library stays. Paths are UTF-8; an empty or null path keeps the
 * application directory. The verbose switch prints the banners.
 */

/* Starts the kernel without touching the application directory. Always true. */
VX_EXPORT bool VXC_InitializeKernel(bool verbose);
/* Starts the kernel after making the path the application directory. Always
 * true. The Char form is the same function. */
VX_EXPORT bool VXC_InitializeKernelPathConst(const char* path, bool verbose);
VX_EXPORT bool VXC_InitializeKernelPathChar(const char* path, bool verbose);
/* Start-up for a host without an application object of its own: creates the
 * library's application (only when the process has none), registers the
 * commands, starts the kernel with the path, loads the key store and reads the
 * defaults. Repeatable; always true. The Char form is the same function. */
VX_EXPORT bool VXC_InitializeExternalConstChar(const char* path, bool verbose);
VX_EXPORT bool VXC_InitializeExternalChar(const char* path, bool verbose);
/* Starts the kernel, then the cell, Monte Carlo and region modules; false as
 * soon as a module's start-up answers 0 (later ones are not started). */
VX_EXPORT bool VXC_InitializeModules(int verbose);
/* Module start-ups; 1 on success. */
VX_EXPORT int VXF_InitializeCAFEModule(int verbose);
VX_EXPORT int VXM_InitializeMonteModule(int verbose);
VX_EXPORT int VXR_InitializeRegionModule(int verbose);
/* The application directory last stored; empty before one was. Same text
 * rules as VXC_GetWorkingDirectoryChar. */
VX_EXPORT const char* VXC_GetApplicationDirectoryChar(void);

/* ---- Script files and command lines ------------------------------------------
 * Results: 0 when every line ran (or a stop request ended the run); 1 a line
 * was rejected or failed; 5 invalid syntax; 51 no script file could be
 * opened. The text of a failure goes to the Error category.
 */

/* Runs a script file (UTF-8 name). ".vxs" is appended unless the name ends so
 * (any case); the file is looked up in the current directory, then in the
 * "scripts" folders of the user data directory and of the application
 * directory. A name ending in ".py" is handed to the Python runner. */
VX_EXPORT int VXCOL_RunScriptFileChar(const char* fileName);
/* Runs one command line (UTF-8) through the command language. */
VX_EXPORT int VXCOL_ProcessCommandLineInputNewColine(char* line);

/* ---- Phases: flags, kinetic properties; stop request -------------------------
 * A phase handle is checked first: null gives the failure value silently; a
 * handle of a broken phase reports "VIRiveva exception: Invalid phase handle".
 */

/* Sets the bits in the phase's flag word when the low byte of `set` is
 * non-zero, else clears them; 1, or 0 for no phase. */
VX_EXPORT int VXC_SetPhaseFlags(void* phase, int bits, int set);
/* Reads a kinetic property of the phase; code 2: *text points at the
 * precipitate alias (owned by the phase). 1 when served, else 0. */
VX_EXPORT int VXC_GetKineticPropertyFromHandle(void* phase, int code, int* intValue, double* doubleValue,
                                               char** text);
/* Writes a kinetic property of the phase; code 2: the alias becomes `text`.
 * 1 when served, else 0. */
VX_EXPORT int VXC_SetKineticPropertyFromHandle(void* phase, int code, int intValue, double doubleValue,
                                               const char* text);
/* Whether a stop of the current activity was requested. */
VX_EXPORT bool VXC_IsStopActivity(void);

/* ---- Kernel flags, activity and status -------------------------------------
 * The kernel flag word: 0x2/0x4 thermodynamic database open/read, 0x8/0x10
 * diffusion, 0x20/0x40 physical, 0x10000 Gibbs system linked.
 */

/* True when any bit of the mask is set. */
VX_EXPORT bool VXC_IsFlagSet(int mask);
/* Sets (on) or clears the mask's bits; true when any of them is set after. */
VX_EXPORT bool VXC_SetFlag(int mask, bool on);
/* The stop request that long calculations poll (read by VXC_IsStopActivity);
 * set and clear. Both answer true. */
VX_EXPORT bool VXC_StopCurrentActivity(void);
VX_EXPORT bool VXC_ClearStopActivity(void);
/* The engine never pauses: false, and the two thread calls only answer 1. */
VX_EXPORT bool VXC_IsPaused(void);
VX_EXPORT int VXC_PauseThreads(void);
VX_EXPORT int VXC_ResumeThreads(void);
/* Stores the switch and answers it. */
VX_EXPORT bool VXC_SetRemoteControlMode(bool on);
/* The last status text as a new UTF-8 copy. The library allocates it with
 * C++ new[]: a C host cannot release it; null after an internal error. */
VX_EXPORT char* VXC_GetLastStatus(void);
/* The last recorded error text, owned by the library; empty while none. */
VX_EXPORT const char* VXC_GetLastError(void);
/* The echo of command lines: switch (non-zero on; answers true) and state
 * (1 or 0). */
VX_EXPORT bool VXC_SetEcho(int on);
VX_EXPORT int VXC_IsEcho(void);
/* The value of a key of the windowed program's settings store, read once on
 * the first call, as UTF-8 owned by the library and valid until the next
 * call; the empty text for an unknown category or name. */
VX_EXPORT const char* VXC_GetSettingsValue(const char* category, const char* name);

/* ---- Precipitation domains ----------------------------------------------- */

/* The handle of the matrix phase of the current Gibbs system's precipitation
 * domain `index`; null when the domain has none or the index names no domain. */
VX_EXPORT void* VXC_GetPrecDomainMatrixPhase(int index);

/* ---- Equilibrium of the current Gibbs system -----------------------------
 * flags: 0x100 keeps the iteration limit from being raised; 0x10000 quiet,
 * 0x20000 status line only, 0x40000 normal report with the result check,
 * 0x80000 one-line report.
 */

/* The solver status: 0 or -1 converged, > 0 failed (1 also when the system is
 * not linked). A zero low byte of `synchronous` lets the windowed program run
 * the calculation on its worker; the library always runs it on the caller. */
VX_EXPORT int VXC_CalcEquilibrium(int synchronous, int flags);
/* Gives the inactive phases the site fractions that minimise their energy at
 * the current chemical potentials; 1 (0 after an internal error). The
 * argument is not used. */
VX_EXPORT int VXC_SetSiteFractionsByChemPot(int unused);
