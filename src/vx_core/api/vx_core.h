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
