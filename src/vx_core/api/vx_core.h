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
/* Cell simulation grid: the number of cells, the calculation node linked to
 * a cell (null outside the grid) and its integer global parameters by code
 * (1070: the current cell); 1 when stored, 0 and "No such Variable" for an
 * unknown code. The grid is empty until the cell simulation is built. */
VX_EXPORT int VXF_GetNumberOfCells(void);
VX_EXPORT void* VXF_GetCellNodeHandle(int cell);
VX_EXPORT int VXF_SetGlobalParameter(int code, int value);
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

/* ---- Host callbacks --------------------------------------------------------
 * Register from the host's thread while no calculation runs. The buffer
 * callbacks run on the thread that owns the engine's application object, the
 * others on the thread that calculates.
 */

/* The failure code of an export given an argument it cannot use. */
#define VXC_ERROR_INVALID_ARGUMENT ((int)0xF00000C8)

/* Called with its user data at the end of every kinetic time step, in
 * registration order; a pair registered twice is called twice. 1. */
VX_EXPORT int VXC_RegisterCalcCallback(void (*callback)(void* user), void* user);
/* Removes every registration of the callback, whatever its user data. 1. */
VX_EXPORT int VXC_UnregisterCalcCallback(void (*callback)(void* user));
/* The current Gibbs system's replacement of the kinetic time step, called
 * with (asked step, chosen step, temperature change over it, temperature);
 * its result is the step taken. Null clears it. Other systems (nodes) keep
 * their own. */
VX_EXPORT void VXC_SetNextDeltaTimeStepCallback(double (*callback)(double asked, double chosen, double dT,
                                                                   double T));
/* Called with the buffer index when lines were appended to a result buffer
 * (Append) or when a buffer's lines changed otherwise (Changed). The index of
 * the callback's registration; a callback already registered keeps its first
 * index. Indices are never reused. -1 for a null callback. */
VX_EXPORT int VXC_RegisterBufferAppendCallback(void (*callback)(int buffer));
VX_EXPORT int VXC_RegisterBufferChangedCallback(void (*callback)(int buffer));
/* Frees the registration of that index: 1; 0 for an index that was never
 * handed out. */
VX_EXPORT int VXC_UnregisterBufferAppendCallback(int index);
VX_EXPORT int VXC_UnregisterBufferChangedCallback(int index);
/* The value source of every registered user variable of every Gibbs system,
 * asked with the variable's name. Null clears it. 1. */
VX_EXPORT int VXC_SetUserVariableCallback(double (*callback)(const char* name));
/* Makes the name (Latin-1) a registered user variable of the current Gibbs
 * system with the value 0, unless a user variable of that name has a value or
 * the name is taken by a user function or string variable (nothing changes
 * then). 1; VXC_ERROR_INVALID_ARGUMENT for a null name. */
VX_EXPORT int VXC_RegisterUserVariable(const char* name);
/* Removes the user variable ("::" names address the default system): 1;
 * VXC_ERROR_INVALID_ARGUMENT when there is no such variable. */
VX_EXPORT int VXC_UnregisterUserVariable(const char* name);

/* ---- Stepped calculations and searches of the current Gibbs system -------
 * Each runs on the calling thread with the system's stored settings; the
 * busy flag (VXC_IsBusy) is set while it runs. The int arguments are kept
 * for the windowed program's worker threads and are not used here.
 */

/* The stepped calculation of the stored step type (1-6: 1 converged, 0
 * failed; 100 Scheil: 1 when the run ended converged, else 0). */
VX_EXPORT int VXC_CalcEquilibriumStep(int synchronous);
/* 1 when the search target phase is no phase of the system; otherwise the
 * solubility temperature of that phase is searched and the answer is 0 (the
 * search's status is the system's calculation status). */
VX_EXPORT int VXC_CalcSolubilityTemperature(int synchronous);
/* The element content (search element) at which the search target phase is
 * just stable, with the normal report: the search's status (0 or -1 found). */
VX_EXPORT int VXC_CalcSolubilityElementContent(int synchronous);
/* The T0 temperature of the search parent and target phases with the stored
 * offset: the minimiser's status (0 found; 1 when a phase is missing). */
VX_EXPORT int VXC_CalcT0Temperature(int unused);
/* The trap partitions of every precipitation domain. 1. */
VX_EXPORT int VXC_CalcPartitionRatio(void);

/* ---- Phases of the current Gibbs system ------------------------------------
 * Handles are checked first (see the phase section above): null gives the
 * failure value silently; a handle that is no live phase of any Gibbs system
 * (a removed phase included) reports "VIRiveva exception: Invalid phase
 * handle" and gives the failure value. A live phase of another system (a
 * node's) is served. Names are Latin-1. Indices count the phase list from 0.
 */

VX_EXPORT int VXC_GetNumPhases(void);
/* The phase whose full name matches ignoring case; a unique prefix of a full
 * name or of a precipitate's alias also matches; among several prefix
 * matches only a single exact match counts. Null for none, for an ambiguous
 * prefix and for an empty or null name. */
VX_EXPORT void* VXC_GetPhaseHandleByName(const char* name);
/* Null for a negative index silently; null with the message past the end. */
VX_EXPORT void* VXC_GetPhaseHandleByIndex(int index);
/* The index-th kinetic precipitate; null with the message when none. */
VX_EXPORT void* VXC_GetPrecPhaseHandleByIndex(int index);
/* Null gives the first phase, else the phase after the given one; null at
 * the end and for an invalid handle. */
VX_EXPORT void* VXC_GetNextPhaseHandle(void* phase);
/* The phase a composition set or precipitate was made from; null for none. */
VX_EXPORT void* VXC_GetParentPhaseHandle(void* phase);
/* 1 for a live phase, else 0. */
VX_EXPORT int VXC_IsValidPhaseHandle(void* phase);
VX_EXPORT void* VXC_GetReferencePhaseHandle(void);
VX_EXPORT bool VXC_SetPhaseAsReferencePhase(void* phase);

/* The full name as a new copy (C++ new[]; a C++ host frees it with
 * delete[]); null for no phase or past the end. */
VX_EXPORT char* VXC_GetPhaseName(void* phase);
VX_EXPORT char* VXC_GetPhaseNameFromIndex(int index);

/* A new phase from the given one, null on failure. kind 0 composition set
 * (of the parent when the phase has one), 1 "_S", 2 "_T", 3 "_TS" (1 and 2
 * fail when the suffixed name exists), 10 precipitate "_P<number>". */
VX_EXPORT void* VXC_CreateNewPhaseFrom(void* phase, int kind, int number);
/* A composition set of the top-most parent; both texts are optional. Null
 * when the name exists or the set cannot be made. */
VX_EXPORT void* VXC_CreateNewCompositionSetFrom(void* phase, const char* majorConstituents, const char* name);
/* A precipitate "<name less _S>_P<n>" with the first free n below 100, of the
 * parent when the phase is a precipitate itself; its alias is the given one
 * or its own name, and it has 25 size classes. Null with *error 1051 when
 * all 100 names are taken, 1050 when the creation failed, 0 otherwise (an
 * alias in use is reported). error may be null. */
VX_EXPORT void* VXC_CreateNewPrecipitateFrom(void* phase, int* error, const char* alias);
/* 1 when removed. 0 for a phase with children ("Can not delete phase which
 * has children") and, unless force, for one that is still used ("Can not
 * delete phase which is used:" and the users). */
VX_EXPORT int VXC_RemovePhase(void* phase, int force);

/* Flags (0 for no phase) and amounts (-1.0 for no phase). */
VX_EXPORT int VXC_GetPhaseFlags(void* phase);
VX_EXPORT bool VXC_SetPhaseAmount(void* phase, double amount);
VX_EXPORT bool VXC_SetUPhaseAmount(void* phase, double amount);
VX_EXPORT bool VXC_SetFixedUPhaseAmount(void* phase, double amount);
VX_EXPORT double VXC_GetPhaseAmount(void* phase);
VX_EXPORT double VXC_GetUPhaseAmount(void* phase);
VX_EXPORT double VXC_GetFixedUPhaseAmount(void* phase);
/* Mole fraction of the element in the phase; with weight non-zero its weight
 * percent. -1.0 for no phase or an element outside the system. */
VX_EXPORT double VXC_GetAmountOfElementInPhase(void* phase, int element, int weight);
/* Mole fraction over the phase's substitutional fraction (when positive). */
VX_EXPORT double VXC_GetUFractionOfElementInPhase(void* phase, int element);
/* Divides the amount of every phase without flag bits 0x1 and 0x40 by the
 * sum of the amounts of the phases without bit 0x1 (at least the site
 * fraction floor, global parameter 10). */
VX_EXPORT void VXC_NormalizePhaseAmounts(void);
/* The reference phase takes 1 less the amounts of the other phases. */
VX_EXPORT void VXC_AdjustAmountOfRefPhase(void);
/* The value of the defect-fraction expression; *text (may be null) the
 * expression, owned by the phase. 0.0 and null for no phase. */
VX_EXPORT double VXC_GetStructuralDefectFraction(void* phase, char** text);
VX_EXPORT int VXC_SetStructuralDefectFraction(void* phase, const char* text);
/* The constituents of every sublattice, or the major constituents (options
 * plus bits 2 and 4). Both share one text that the next call of either
 * overwrites; null for no phase. */
VX_EXPORT const char* VXC_GetPhaseConstituents(void* phase);
VX_EXPORT const char* VXC_GetPhaseMajorConstituents(void* phase, int options);
VX_EXPORT bool VXC_SetPhaseMajorConstituents(void* phase, const char* text);
/* New start site fractions, repeated while they change by more than 1e-8
 * (at most six times). */
VX_EXPORT bool VXC_SetPhaseStartValues(void* phase);

/* Element status and sublattices. Element indices are the system's; an index
 * outside them reports "Invalid element" (as does an unknown name) and gives
 * the failure value. Status -1: not a constituent; 0 free; 3 fixed u-fraction. */
VX_EXPORT bool VXC_ExistsElementInPhase(void* phase, const char* element);
VX_EXPORT bool VXC_ExistsElementOnSublattice(void* phase, const char* element, int sublattice);
VX_EXPORT int VXC_GetElementStatusInPhase(void* phase, int element, int* status, double* value);
VX_EXPORT int VXC_SetElementStatusInPhase(void* phase, int element, int status, double value);
/* Every element free (status 0, value 0). 1, or 0 for no phase. */
VX_EXPORT int VXC_SetOrthoEquilibriumConstraints(void* phase);
/* Free, then every substitutional element but the reference element fixed
 * at its u-fraction in the reference phase (null: in the whole system). */
VX_EXPORT int VXC_SetParaEquilibriumConstraints(void* phase, void* referencePhase);
VX_EXPORT int VXC_GetElementSublatticeTypeInPhase(void* phase, int element, int* type);
VX_EXPORT int VXC_GetNumOfSublattices(void* phase);
VX_EXPORT int VXC_GetNumOfSiteFractionVars(void* phase);
/* 0 also for a sublattice outside the phase. */
VX_EXPORT int VXC_GetNumOfElementsOnSublattice(void* phase, int sublattice);
/* -1 for no phase and for positions outside the phase. */
VX_EXPORT int VXC_GetElementIndexOnSiteFractionPos(void* phase, int sublattice, int position);
VX_EXPORT int VXC_GetElementIndexOfSiteFractionVar(void* phase, int variable);
/* 1 with both values; no phase: 0 and both -1; variable out of range: 0,
 * both untouched. */
VX_EXPORT int VXC_GetSublatticeAndPosFromSFVar(void* phase, int variable, int* sublattice, int* position);

/* ---- Global parameters by numeric code --------------------------------------
 * The settings of the current Gibbs system, one setter and one getter per
 * kind. True when the code is known for that kind; an unknown code reports
 * "No such Variable", stores nothing and leaves *out unchanged. No value is
 * range-checked. Code 23 is accepted and ignored. Code 1001 (end temperature)
 * is in degrees Celsius while 1025 is set; 1025 may also be set (truncated)
 * through the double setter. Code 1016 selects heat treatment v of the
 * current system, or -v-1 of the default system for negative v; the getter
 * answers 100000 for none. Handle codes of phases store only live phases
 * (anything else reports the invalid handle and stores null). Code 310 takes
 * and gives an array of one int per element. The function getter's text
 * lives until its next call.
 */
VX_EXPORT bool VXC_SetGlobalParameter(int code, int value);
VX_EXPORT bool VXC_SetGlobalDoubleParameter(int code, double value);
VX_EXPORT bool VXC_SetGlobalHandleParameter(int code, void* value);
VX_EXPORT bool VXC_SetGlobalIndexParameter(int code, int value);
VX_EXPORT bool VXC_SetGlobalFunctionParameter(int code, const char* expression);
VX_EXPORT bool VXC_GetGlobalParameter(int code, int* out);
VX_EXPORT bool VXC_GetGlobalDoubleParameter(int code, double* out);
VX_EXPORT bool VXC_GetGlobalHandleParameter(int code, void** out);
VX_EXPORT bool VXC_GetGlobalIndexParameter(int code, int* out);
VX_EXPORT bool VXC_GetGlobalFunctionParameter(int code, const char** out);

/* ---- Thermodynamic-function managers ------------------------------------
 * A manager handle is the address handed out by VXC_GetThermFktMgrHandle.
 */

/* type 1, 2, 3: the database's function manager of thermodynamic, diffusion
 * or physical data; 10: the phase's own manager; 11, 12: the phase's
 * diffusion or physical parameter manager `index` (null outside the list);
 * any other type null. */
VX_EXPORT void* VXC_GetThermFktMgrHandle(int type, void* phase, int index);
/* The number of functions of the manager; -1 for an unknown handle. */
VX_EXPORT int VXC_GetTFM_NumFunctions(void* manager);
/* The listing of function `index` in one text of the library that the next
 * call overwrites; *phase (when not null) receives the function's phase.
 * Null for an unknown manager or index. */
VX_EXPORT const char* VXC_GetTFM_FunctionData(void* manager, int index, int options, void** phase);
/* kind 2: a new definition (true when it parses); kind 4: an integer that
 * enables (non-zero) or disables the function. False for other kinds. */
VX_EXPORT bool VXC_SetTFM_FunctionData(void* manager, int index, const char* text, int kind);
/* The index of the first function matching the name, constituent text, order
 * and element, or -1. */
VX_EXPORT int VXC_LookupTFM_Function(void* manager, const char* name, const char* constituents, int order,
                                     int element);
/* Appends a database parameter statement (kinds 10, 11, 12 select the
 * thermodynamic, diffusion or physical data first). 1 on success; 0 after
 * printing "error appending function '...'". *error becomes null. */
VX_EXPORT int VXC_AppendTFM_Parameter(const char* statement, int kind, char** error);

/* ---- Calculation status, temperature, pressure and time ------------------
 * The temperature of a system is its base plus its excess temperature (K).
 */

/* The result code of the current system's last equilibrium calculation. */
VX_EXPORT int VXC_GetCalcStatus(void);
/* Sets the base temperature; a non-zero low byte of `update` re-evaluates the
 * system. Answers the molar Gibbs energy. A temperature not above 0 K is
 * refused: nothing changes and VXC_GetLastError tells why. */
VX_EXPORT double VXC_SetTemperature(double T, int update);
/* Base plus excess temperature. */
VX_EXPORT double VXC_GetTemperature(void);
VX_EXPORT double VXC_GetBaseTemperature(void);
VX_EXPORT double VXC_GetExcessTemperature(void);
/* Store the part without re-evaluation; answer the argument. */
VX_EXPORT double VXC_SetBaseTemperature(double T);
VX_EXPORT double VXC_SetExcessTemperature(double T);
/* Sets the pressure (Pa), as VXC_SetTemperature does the temperature. */
VX_EXPORT double VXC_SetPressure(double p, int update);
VX_EXPORT double VXC_GetPressure(void);
VX_EXPORT double VXC_SetSimulationTime(double t);
VX_EXPORT double VXC_GetSimulationTime(void);

/* ---- System quantities of the current Gibbs system ----------------------
 * Element indices must lie in 0 .. VXC_GetNumElements() - 1.
 */

VX_EXPORT double VXC_GetMolarGibbsEnergy(void);
/* The elastic plus the plastic strain rate (1/s). */
VX_EXPORT double VXC_GetEpsDotValue(void);
/* kg/mol. */
VX_EXPORT double VXC_GetMolarMass(void);
/* m^3/mol: with densities in the physical data the amount-weighted sum over
 * the phases, else the system's default molar volume. */
VX_EXPORT double VXC_GetMolarVolume(void);
/* 0.0 for a handle that is no phase. */
VX_EXPORT double VXC_GetMolarMassOfPhase(void* phase);
VX_EXPORT double VXC_GetMolarVolumeOfPhase(void* phase);
VX_EXPORT double VXC_GetTracerDiffusionCoefficient(int element);
VX_EXPORT double VXC_GetChemicalDiffusionCoefficient(int element, int element2);
VX_EXPORT double VXC_GetIntrinsicDiffusionCoefficient(int element, int element2);
VX_EXPORT double VXC_GetL1kjCoefficient(int element, int element2);
/* J/mol. */
VX_EXPORT double VXC_GetGlobalChemicalPotential(int element);
VX_EXPORT double VXC_GetGlobalReducedChemicalPotential(int element);
VX_EXPORT double VXC_GetExtrapolatedChemPot(int element, double x);
VX_EXPORT double VXC_GetExtrapolatedReducedChemPot(int element, double x);
VX_EXPORT double VXC_GetExtrapolatedX(int element, double mu);
VX_EXPORT double VXC_GetExtrapolatedXReduced(int element, double mu);
VX_EXPORT double VXC_GetDeriveChemPot(int element, int element2);
VX_EXPORT double VXC_GetDeriveChemPot_2(int element, int element2);
VX_EXPORT double VXC_GetReducedDeriveChemPot(int element, int element2);

/* ---- Phase quantities ----------------------------------------------------
 * A null phase prints "invalid phase" (Error) and answers 0; a handle that is
 * no live phase prints "VIRiveva exception: Invalid phase handle" and answers
 * 0.
 */

VX_EXPORT double VXC_GetEquilibriumVacancyConcentration(void* phase);
VX_EXPORT double VXC_GetLatticeVacancyConcentration(void* phase);
VX_EXPORT int VXC_SetLatticeVacancyConcentration(void* phase, double c);
/* Both take `count` values as the phase composition. */
VX_EXPORT int VXC_TransferCompositionIntoPhase(void* phase, const double* values, int count);
VX_EXPORT int VXC_SetPhaseComposition(void* phase, const double* values, int count);
VX_EXPORT double VXC_GetDiffusionMobility(void* phase, int element);
VX_EXPORT double VXC_GetDiffusionCoefficient(void* phase, int element, int element2);
/* J/mol, on any suitable sublattice. */
VX_EXPORT double VXC_GetChemicalPotentialInPhase(void* phase, int element);
VX_EXPORT double VXC_GetExtrapolatedChemPotInPhase(void* phase, int element, double x);
VX_EXPORT double VXC_GetExtrapolatedReducedChemPotInPhase(void* phase, int element, double x);

/* ---- Calculation-variable names ------------------------------------------
 * The lists handed out by VXC_GetCategoryVariables and
 * VXC_ExpandVariableWildcards stay valid until the next call of either.
 */

/* 30. */
VX_EXPORT int VXC_GetNumVariableCategories(void);
/* The code and title (held by the library) of category `index`; false (and
 * nothing stored) outside 0..29. */
VX_EXPORT bool VXC_GetVariableCategory(int index, int* code, const char** title);
/* The variables of a category code, each key followed by one "$*" per index;
 * 105 the user variables, 107 the user functions. Always true. */
VX_EXPORT bool VXC_GetCategoryVariables(int category, int* count, const char*** names);
/* Fills the "*" number `position` (from 0) of the pattern with every index the
 * current system has, keeping the texts that still hold a "*" or that
 * evaluate. False (lists unchanged) for an unknown key, a position without
 * index, or too few "*". */
VX_EXPORT bool VXC_ExpandVariableWildcards(const char* pattern, int position, int* count, const char*** names);
/* The key of the first variable with the code (held by the library), or null. */
VX_EXPORT const char* VXC_VariableName(int code);
/* The code of the first variable whose key starts the name (ignoring case)
 * followed by the end or "$"; 0 for none. */
VX_EXPORT int VXC_VariableCode(const char* name);
/* Evaluates the name on the current system; with `namesOnly` only variable
 * descriptors are taken, with `quiet` a bad name prints nothing. */
VX_EXPORT bool VXC_GetCalcVariable(const char* name, double* value, bool namesOnly, bool quiet);

/* ---- Elements and composition of the current Gibbs system ----------------
 * Composition types: 1 mole fraction, 2 weight fraction, 3 weight percent,
 * 4 u-fraction, 5 mole percent, 6 u-percent.
 */

VX_EXPORT int VXC_GetNumElements(void);
/* The element's name; null outside 0 .. count - 1. */
VX_EXPORT const char* VXC_GetElement(int index);
/* The element's index, the vacancy's for "SV"; -1 when unknown. */
VX_EXPORT int VXC_GetElementIndex(const char* name);
VX_EXPORT int VXC_GetReferenceElementIndex(void);
/* Makes the element the reference element. 1; 0 for a bad index. */
VX_EXPORT int VXC_SetReferenceElement(int index);
VX_EXPORT int VXC_GetVacancyIndex(void);
VX_EXPORT bool VXC_IsSubstitutionalElement(int index);
/* True when every sublattice of the phase that holds the element holds it
 * alone; a null phase prints "invalid phase". */
VX_EXPORT bool VXC_IsElementStochiometric(void* phase, int index);
/* The value of the name as VXC_GetCalcVariable gives it (both options off);
 * a failed evaluation is not told apart. */
VX_EXPORT double VXC_GetVXVariable(const char* name);
/* The description and unit of a variable; for an unknown name false with
 * "no help text available" and "*none*". */
VX_EXPORT bool VXC_GetCalcVariableHelpText(const char* name, const char** description, const char** unit);
/* 1 with the value of the name on the node's system; 0 for a handle that is
 * no node or a name that cannot be valued. */
VX_EXPORT int VXC_GetCalcVariableFromNodeHandle(void* node, const char* name, double* value);
/* The same for a parsed variable handed out by the engine. */
VX_EXPORT int VXC_GetParsedCalcVarFromNodeHandle(void* node, void* parsedVariable, double* value);
/* Values every variable on every line of the buffer into its column; false
 * when a variable does not parse, a line cannot be loaded or a stop was
 * requested. */
VX_EXPORT bool VXC_GetBufferVariables(const char** variables, double** columns, int count, int buffer);
/* Values every variable (its "%0%" placeholder the class index) over the
 * size classes in use of its precipitate, or over the grain-size classes of
 * its precipitation domain, into its column; false when one cannot be read. */
VX_EXPORT bool VXC_GetParticleArrayVariables(const char** variables, double** columns, int count);
VX_EXPORT bool VXC_GetGrainArrayVariables(const char** variables, double** columns, int count);
/* Element indices below 0 answer false and change nothing. With `weight` the
 * value is in weight percent, else a mole fraction set in adjustment mode
 * `adjust`. A value outside [0, 1] ([0, 100] in weight percent), a content of
 * the reference element where the balance sets it (adjust 1 or 5, weight
 * percent, u-fraction) or contents summing to more than 1 answer false,
 * change nothing and leave the reason in VXC_GetLastError. */
VX_EXPORT bool VXC_SetTotalAmountOfElement(int element, double value, int weight, int adjust);
VX_EXPORT bool VXC_GetTotalAmountOfElement(int element, double* value, int weight);
VX_EXPORT bool VXC_SetTotalUFractionOfElement(int element, double u, int unused);
/* Sets `count` contents as one entry, all or nothing, under the rules above:
 * `type` 1 mole fractions (in adjustment mode `adjust`), 3 weight percents,
 * 4 u-fractions. A content that fits only once a later one has gone down is
 * set after it. Answers -1 when all are set, else the index of the refused
 * content (0 also for null arrays), with nothing changed and the reason in
 * VXC_GetLastError. */
VX_EXPORT int VXC_SetElementContents(int count, const int* elements, const double* values, int type, int adjust);
VX_EXPORT bool VXC_GetTotalUFractionOfElement(int element, double* u);
VX_EXPORT double VXC_GetSubstitutionalElementFraction(void);
/* kind 1 from the weight percents, 2 from the mole fractions. */
VX_EXPORT void VXC_UpdateComposition(int kind);
/* One mole fraction per element. 1. */
VX_EXPORT int VXC_SetGlobalCompositionFromArray(const double* values);
VX_EXPORT int VXC_GetGlobalCompositionIntoArray(double* values);
/* Sets the phase's composition from its parent; 0 for a bad handle. */
VX_EXPORT int VXC_SetCompositionFromParent(void* phase, void* parent, int option);
VX_EXPORT int VXC_SetAllStartValues(int flags);
/* The element's composition-control expression (null for none): true; false
 * for an element out of range. */
VX_EXPORT bool VXC_GetElementCompositionControl(int element, const char** text);
/* Sets the expression, or removes it for null. */
VX_EXPORT bool VXC_SetElementCompositionControl(int element, const char* text);
/* The library keeps no default composition: true. */
VX_EXPORT bool VXC_SaveDefaultComposition(void);

/* ---- Composition tables -------------------------------------------------- */

/* A new table with the current composition becomes the active one. true. */
VX_EXPORT bool VXC_CreateNewCompositionTable(const char* name);
VX_EXPORT int VXC_GetNumberOfCompositionTables(void);
/* 0 out of range; removing the active table activates the one before. 1. */
VX_EXPORT int VXC_RemoveCompositionTable(int index);
/* -1 deactivates; false unless -1 <= index < count. `apply` takes the
 * table's values into the system. */
VX_EXPORT bool VXC_SetActiveCompositionTable(int index, int apply);
VX_EXPORT int VXC_GetActiveCompositionTableIndex(void);
VX_EXPORT int VXC_GetCompositionTableIndex(const char* name);
/* property 1 name (text), 2 convert to type `column`, 3 value of element
 * `column`, 4 reference element `column`; false for a bad table or property. */
VX_EXPORT bool VXC_SetCompositionTableProperty(int table, int property, int column, double value,
                                               const char* text);
VX_EXPORT bool VXC_GetCompositionTableProperty(int table, int property, int* column, double* value,
                                               const char** text);

/* ---- Composition files ---------------------------------------------------- */

/* Writes the current composition to the file; true on success. */
VX_EXPORT bool VXC_SaveComposition(const char* file);
/* Applies the composition of a file; false (nothing changed) for a missing
 * or malformed file. */
VX_EXPORT bool VXC_ReadComposition(const char* file);
/* Prints the contents of a composition file; false when it cannot be opened. */
VX_EXPORT bool VXC_ViewCompositionFile(const char* file);

/* ---- Calculation nodes ----------------------------------------------------
 * Groups are indices, nodes the handles handed out below. A bad group or
 * node gives 0, -1 or null as stated and changes nothing.
 */

VX_EXPORT int VXC_GetNumberOfNodeGroups(void);
/* 0 for a bad group. */
VX_EXPORT int VXC_GetNumberOfNodesInGroup(int group);
VX_EXPORT void* VXC_GetNodeHandle(int group, int index);
/* -1 for a handle that is no node. */
VX_EXPORT int VXC_GetNodeGroupIndexFromHandle(void* node);
/* -1 for null, 0 for a handle that is no node. */
VX_EXPORT int VXC_GetNodeID(void* node);
/* Held by the node; null for a handle that is no node. */
VX_EXPORT const char* VXC_GetNodeName(void* node);
/* "<<none>>" for -1; null for another bad group. */
VX_EXPORT const char* VXC_GetNodeGroupName(int group);
VX_EXPORT void* VXC_GetNodeByName(int group, const char* name);
/* Makes the node's system current (the default system for null or a handle
 * that is no node). 1. */
VX_EXPORT int VXC_SetSelectedNode(void* node);
VX_EXPORT void* VXC_GetSelectedNodeHandle(void);
VX_EXPORT int VXC_IsValidNodeHandle(void* node);
VX_EXPORT bool VXC_IsValidNodeGroup(int group);
VX_EXPORT bool VXC_IsValidNode(int group, int index);
/* The new group's index; -1 when the name is taken (ignoring case). */
VX_EXPORT int VXC_CreateNewNodeGroup(const char* name);
VX_EXPORT int VXC_GetNodeGroupIndex(const char* name);
VX_EXPORT int VXC_ProtectNodeGroup(int group, int protect);
VX_EXPORT int VXC_GetNodeGroupProtect(int group);
/* A node with a copy of the default system; null when the name is taken. */
VX_EXPORT void* VXC_CreateNewNode(int group, const char* name);
VX_EXPORT int VXC_DuplicateGibbsProps(void* node, void* source);
/* null source: the default system's precipitation domains. */
VX_EXPORT int VXC_DuplicatePrecDomainSettings(void* node, void* source);
/* Removes the group; no node stays selected. 0 for a bad group. */
VX_EXPORT int VXC_RemoveNodeGroup(int group);
/* Removes the node and selects the one now at its place (the new last one,
 * or none). 0 for a handle that is no node. */
VX_EXPORT int VXC_RemoveNode(void* node);
VX_EXPORT int VXC_SetNodeUserData(void* node, int value);
VX_EXPORT int VXC_GetNodeUserData(void* node);
VX_EXPORT int VXC_SetNodeGroupUserData(int group, int value);
VX_EXPORT int VXC_GetNodeGroupUserData(int group);
/* The node's extra-data block: its first int is the node's id. */
VX_EXPORT void* VXC_GetNodeExtraDataPtr(void* node);

/* ---- Databases --------------------------------------------------------------
 * Kinds: 1 thermodynamic, 2 diffusion, 3 physical. Record indices outside
 * 0 .. count - 1 answer null or false and store nothing.
 */

VX_EXPORT bool VXC_OpenDatabaseFile(const char* file, int kind, int option);
/* kind > 0: whether the file opens as such a database (nothing kept);
 * kind <= 0: stores 1 or 0 in "test_result" as the file opens; true. */
VX_EXPORT bool VXC_TestExistFile(const char* file, int kind);
/* The open file of the kind in one buffer that the next call overwrites. */
VX_EXPORT const char* VXC_GetOpenDatabaseFileChar(int kind);
/* Reads the selection from the open database of the kind; another kind reads
 * nothing and answers true. */
VX_EXPORT bool VXC_ReadDatabaseFile(int kind, int option, int unused);
VX_EXPORT bool VXC_RemoveDiffusionData(void);
VX_EXPORT bool VXC_RemovePhysicalData(void);
/* True when the selection changed since the last read. */
VX_EXPORT bool VXC_CheckDBReload(void);
VX_EXPORT int VXC_GetNumDBElements(int selectedOnly);
VX_EXPORT int VXC_GetNumDBPhases(int selectedOnly);
VX_EXPORT int VXC_GetDBElementIndex(const char* name);
VX_EXPORT int VXC_GetDBPhaseIndex(const char* name);
/* The record; its first field is the name. */
VX_EXPORT void* VXC_GetDBElement(int index);
VX_EXPORT void* VXC_GetDBPhase(int index);
VX_EXPORT bool VXC_SelectDBElement(int index, int select);
/* Selecting needs a phase the selected elements can form. */
VX_EXPORT bool VXC_SelectDBPhase(int index, int select);
VX_EXPORT bool VXC_IsPhasePossible(const char* phase, char* info);
VX_EXPORT int VXC_SetDefaultReferenceElement(const char* name);
VX_EXPORT int VXC_GetNumPhysicalParameters(void);
VX_EXPORT int VXC_GetPhysicalParameterIndex(const char* name);
VX_EXPORT const char* VXC_GetPhysicalParameterCode(int index);

/* ---- Tests ------------------------------------------------------------------ */

/* Keeps and answers the low 8 bits. */
VX_EXPORT int VXC_SetTest(int value);
/* 1 when the text evaluates on the current system (also stored in
 * "test_result"), else 0. */
VX_EXPORT int VXC_TestValidExpression(const char* text);
/* 1 when the text parses as a function expression; 0 for null or empty. */
VX_EXPORT int VXC_TestValidFunctionExpression(const char* text);

/* ---- Information topics, export file and line processing -------------------
 * They act on the current node's Gibbs system.
 */

/* Builds the text of an information topic and prints it (a windowed host's
 * receiver hook may take it instead). `text` names the phase of the one-phase
 * topics; for the variable topics (20, 21, 30, 31) `text` is really an array
 * of `option` descriptor pointers, which the call trusts to hold that many
 * entries. `index` is the buffer of topic 21. Without a current system it
 * writes "Select a node first ..." to standard output and answers true. */
VX_EXPORT bool VXC_SendInfoOn(void* receiver, int topic, const char* text, void* unused, int option, int index);
/* Opens the export file, truncating it; an open one is closed first. */
VX_EXPORT bool VXC_OpenExportFileChar(const char* fileName);
/* UTF-8 texts, valid until the next call; empty while no file is open. */
VX_EXPORT const char* VXC_GetExportFileNameChar(void);
VX_EXPORT const char* VXC_GetExportFilePathChar(void);
VX_EXPORT bool VXC_CloseExportFile(void);
/* Leaves the open file empty; false when none is open or it could not be deleted. */
VX_EXPORT bool VXC_ClearExportFile(void);
/* One line laid out by the format. `names` is trusted to be null-terminated
 * or to hold at least as many entries as the format has '%' signs.
 * 1 written, 0 not (no open file, a name that does not evaluate), 8 too few names. */
VX_EXPORT int VXC_FileExportVariables(const char* format, const char* const* names);
/* One line per line of the active buffer; module 0 core, 3 region. The
 * system's state is as before afterwards. */
VX_EXPORT bool VXC_FileExportBufferVariables(const char* format, const char* const* names, int module);
/* Settings reports of the current system; the text stays valid until the
 * next report. */
VX_EXPORT const char* VXC_WriteOutKineticInfoForSimulation(void);
VX_EXPORT const char* VXC_WriteOutKineticInfoForTTPSimulation(void);
VX_EXPORT const char* VXC_WriteOutTTPBufferContents(void);
VX_EXPORT const char* VXC_WriteOutStepInfo(void);
/* Verification records of the current system. Modes: 1 |difference| and
 * 2 |relative deviation| against the thresholds, 10 and 11 the signed values.
 * Print level 100 prints the result of a calculation-state record. Remove and
 * evaluate give 0 for an index outside the records; the calc-state append
 * gives 0 and appends nothing for a count below 1. */
VX_EXPORT int VXC_ClearVerificationRecords(void);
VX_EXPORT int VXC_GetNumVerificationRecords(void);
VX_EXPORT int VXC_AppendVerificationBufferRecord(const char* table, const char* variable, const char* title, int mode,
                                                 double warning, double critical);
VX_EXPORT int VXC_AppendVerificationCalcStateRecord(int count, const char* const* names, const double* expected,
                                                    const char* title, int mode, double warning, double critical);
VX_EXPORT int VXC_RemoveVerificationRecord(int index);
VX_EXPORT int VXC_EvaluateVerificationRecord(int index, int printLevel);
/* Batch runs over up to three nested ranges (dimensions 0 to 2; the reading
 * functions give 0, 0.0 or the empty text outside them). Type 0 kinetics,
 * 1 stepped; storeInStates chooses calculation states over result buffers.
 * The run gives 0 when done, else the result of the point that stopped it
 * (6 for a failed buffer, state or kinetic run, or a step too small for its
 * range). */
VX_EXPORT bool VXC_BatchSetRange(int dimension, double minimum, double maximum, double step, const char* command);
VX_EXPORT double VXC_BatchMin(int dimension);
VX_EXPORT double VXC_BatchMax(int dimension);
VX_EXPORT double VXC_BatchStep(int dimension);
VX_EXPORT const char* VXC_BatchCommand(int dimension);
VX_EXPORT int VXC_BatchIter(int dimension);
VX_EXPORT double VXC_BatchValue(int dimension);
VX_EXPORT int VXC_BatchRun(int type, int storeInStates);
/* Runs the precipitation-kinetics simulation of the current system to the end
 * time; non-zero on success. Always 0 while the kinetic simulation is not part
 * of the library. */
VX_EXPORT int VXC_CalcKineticStepEndTime(double endTime, int unused, int startFlags);
/* Size distribution of a kinetic precipitate as a text file; false for any
 * other phase. The import leaves the distribution unchanged when any line
 * fails. */
VX_EXPORT bool VXC_ExportPrecipitateDistribution(void* phase, const char* fileName);
VX_EXPORT bool VXC_ImportPrecipitateDistribution(void* phase, const char* fileName);
/* The precipitate's composition from its size classes; 0 without precipitates. */
VX_EXPORT int VXC_SetCompositionFromPrecArray(void* phase);
/* Runs one line through the installed line processor: 0 processed, else the
 * interpreter's result (1 while no processor is installed). */
VX_EXPORT int VXCOL_ProcessCommandLineInputNewColineConst(const char* line);

/* ---- Region result buffers ------------------------------------------------- */

/* Null while there is no active region buffer. */
VX_EXPORT void* VXR_GetActiveRegionBufferHandle(void);
VX_EXPORT int VXR_GetNumberOfRegionBufferRecords(void* buffer);
/* 0 on failure. */
VX_EXPORT int VXR_LoadFromRegionBuffer(void* buffer, int record);

/* ---- States, buffers, variables, functions, tables and arrays --------------
 * All act on the current system. An index or handle outside its list answers
 * the failure value and changes nothing: null for name and handle getters, ""
 * for state and buffer names, 0.0 for line values and array cells. A table or
 * array handle counts only while the current or the default system lists it.
 * Names starting "::" address the default system where noted in the engine.
 */

/* The new state's index; -1 when the name exists. */
VX_EXPORT int VXC_CreateNewState(const char* name);
VX_EXPORT int VXC_GetNumStates(void);
VX_EXPORT const char* VXC_GetStateName(int state);
VX_EXPORT int VXC_GetActiveStateHandle(void);

/* The new buffer's index (it becomes active); -1 when the name exists. */
VX_EXPORT int VXC_CreateNewBuffer(const char* name);
/* By name ignoring case; option non-zero asks for the exact name, else a
 * unique prefix counts. -1 when none. */
VX_EXPORT int VXC_GetBufferHandle(const char* name, int option);
VX_EXPORT int VXC_SelectBuffer(int buffer);
VX_EXPORT int VXC_GetActiveBufferHandle(void);
VX_EXPORT int VXC_GetNumBuffers(void);
VX_EXPORT int VXC_GetNumLinesInBuffer(int buffer);
VX_EXPORT const char* VXC_GetBufferName(int buffer);
VX_EXPORT int VXC_SetBufferName(int buffer, const char* name);
VX_EXPORT double VXC_GetBufferLineStepVal(int buffer, int line);
/* Base plus excess temperature of the line, K. */
VX_EXPORT double VXC_GetBufferLineTemperature(int buffer, int line);
/* Always a new array ("" without a comment); free it with delete[]. */
VX_EXPORT char* VXC_GetBufferLineComment(int buffer, int line);
VX_EXPORT int VXC_ClearBufferContent(int buffer);
/* Stores the system as a line ordered by the step value; option non-zero
 * appends instead. */
VX_EXPORT int VXC_StoreStateInBufferLine(int buffer, double stepValue, const char* comment, int option);
VX_EXPORT int VXC_LoadStateFromBufferLine(int buffer, int line);

VX_EXPORT int VXC_GetNumberOfVariables(void);
VX_EXPORT const char* VXC_GetVariableName(int index);
/* Sets or creates the variable; 0 for an empty name or one that names a
 * function or string variable. */
VX_EXPORT int VXC_SetVariableValue(const char* name, double value);

VX_EXPORT int VXC_GetNumberOfStringVariables(void);
VX_EXPORT const char* VXC_GetStringVariableName(int index);
VX_EXPORT int VXC_SetVariableString(const char* name, const char* text);
VX_EXPORT int VXC_IsValidStringVariableName(const char* name);
/* *count: the '%' signs not directly behind a backslash. Always 1. */
VX_EXPORT int VXC_GetNumVarArgs(const char* format, int* count);
/* One argument text per conversion (a null entry ends them early); 1 stored
 * in the target, else 0 and the target unchanged. */
VX_EXPORT int VXC_FormatVariableString(const char* format, char** arguments, const char* target);

VX_EXPORT int VXC_GetNumberOfFunctions(void);
VX_EXPORT const char* VXC_GetFunctionName(int index);
VX_EXPORT int VXC_GetFunctionDataIndex(int index, char** name, char** expression);
VX_EXPORT int VXC_GetFunctionData(const char* name, char** expression, int unused);
VX_EXPORT int VXC_GetFunctionValue(int index, double* value);
/* The new index, or -1 (name taken, or no expression). */
VX_EXPORT int VXC_CreateNewFunction(const char* name, const char* expression);
VX_EXPORT int VXC_SetFunctionData(const char* name, const char* expression);

VX_EXPORT int VXC_GetNumberOfTables(void);
VX_EXPORT void* VXC_GetTableHandle(int index);
VX_EXPORT const char* VXC_GetTableName(void* table);
/* -1 unknown; -2 for a "::" name while a node's own system is current. */
VX_EXPORT int VXC_GetTableIndex(const char* name);
VX_EXPORT int VXC_CreateNewTable(const char* name);
VX_EXPORT int VXC_RemoveTable(void* table);
VX_EXPORT int VXC_GetNumberOfTableRecords(void* table);
VX_EXPORT int VXC_GetTableRecord(void* table, int index, double* x, double* y);
/* Sorted: an equal x takes the new y, else the point goes before the first
 * larger x. Only the low byte of `sorted` counts. */
VX_EXPORT int VXC_AddTableRecord(void* table, double x, double y, int sorted);
VX_EXPORT int VXC_ImportGlobalTable(void* table, const char* file);
VX_EXPORT int VXC_ExportGlobalTable(void* table, const char* file);

VX_EXPORT int VXC_GetNumberOfGlobalArrays(void);
VX_EXPORT void* VXC_GetGlobalArrayHandle(int index);
VX_EXPORT const char* VXC_GetGlobalArrayName(void* array);
VX_EXPORT int VXC_GetGlobalArrayIndex(const char* name);
VX_EXPORT int VXC_CreateNewGlobalArray(const char* name);
VX_EXPORT int VXC_RemoveGlobalArray(void* array);
VX_EXPORT int VXC_GetNumberOfGlobalArrayRows(void* array);
VX_EXPORT int VXC_GetNumberOfGlobalArrayCols(void* array);
VX_EXPORT double VXC_GetGlobalArrayValue(void* array, int row, int column);
/* Grows the array to hold the cell (new cells 0.0); 0 for a negative index
 * or a growth past 10^7 cells. */
VX_EXPORT int VXC_SetGlobalArrayValue(void* array, int row, int column, double value);
VX_EXPORT int VXC_ImportGlobalArray(void* array, const char* file);
VX_EXPORT int VXC_ExportGlobalArray(void* array, const char* file);

/* Prints the text as a Message; with newline the line end is part of the
 * same message. */
VX_EXPORT void VXC_WriteOutString(const char* text, bool newline);

/* ---- Precipitate energies and size distribution ---------------------------
 * A null precipitate handle prints "invalid phase" (Error) and gives 0.
 */

/* The calculated planar sharp interfacial energy (J/m^2) of the precipitate
 * `phase2` against the reference phase `phase` (null: the matrix of the
 * precipitate's domain, else the current kinetic matrix). A non-zero option
 * evaluates both phases first. 0 without a reference or against itself. */
VX_EXPORT double VXC_GetCalculatedPlanarSharpInterfaceEnergy(void* phase, void* phase2, int option);
/* The atomic interaction energy (J/mol) of the element pair in the phase at
 * its current composition; a non-zero option evaluates the phase first. 0 for
 * an element index outside the system. */
VX_EXPORT double VXC_GetAtomicInteractionEnergy(void* phase, int element, int element2, int option);
/* Histogram of the phase's precipitate size classes in `classes` equal bins
 * between the radii `lower` and `upper` (negative: the smallest or largest
 * class radius). `histogram` holds 2 * classes doubles: first the bin
 * centres, then the bin values. A non-zero `scaled` divides radii (and gives
 * bounds and centres) in units of the mean radius. The values are the number
 * densities (1/m^3) of the classes whose radius falls in the bin, or with a
 * non-zero `volume` their volume fractions 4/3 pi r^3 N; `normalise` 1
 * divides them by their sum, 2 also by the bin width. Classes outside the
 * bounds are not counted. 1 when written; 0, writing nothing, for a phase
 * without size classes, a single-radius distribution or an empty range. */
VX_EXPORT int VXC_GetParticleDistribution(void* phase, double* histogram, int classes, double lower, double upper,
                                          int scaled, int normalise, int volume);
