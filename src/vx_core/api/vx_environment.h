#pragma once

/*
 * Environment: kernel directories, start-up and modules, scripts and command
 * lines, flags, activity and status, the numeric-code interpreter, host
 * callbacks and test hooks.
 * Part of the exported C interface of libvx_core (api/vx_core.h).
 */

#include "vx_base.h"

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

/* ---- Numeric-code interpreter: module and threads -------------------------- */

/* Sets the interpreter's current module and the previous one (core 0, sim 1,
 * monte 2, region 3). The command language passes its new module code as
 * both whenever its module changes. */
VX_EXPORT void VXCOL_UseModul(int module, int previousModule);
/* Allows (non-zero) or forbids worker threads for calculations started by
 * commands; forbidden at start. Returns 1. */
VX_EXPORT int VXCOL_SetAllowThreads(int allow);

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

/* ---- Host callbacks --------------------------------------------------------
 * Register from the host's thread while no calculation runs. The buffer
 * callbacks run on the thread that owns the engine's application object, the
 * others on the thread that calculates.
 */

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

/* ---- Tests ------------------------------------------------------------------ */

/* Keeps and answers the low 8 bits. */
VX_EXPORT int VXC_SetTest(int value);
/* 1 when the text evaluates on the current system (also stored in
 * "test_result"), else 0. */
VX_EXPORT int VXC_TestValidExpression(const char* text);
/* 1 when the text parses as a function expression; 0 for null or empty. */
VX_EXPORT int VXC_TestValidFunctionExpression(const char* text);
