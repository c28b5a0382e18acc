#pragma once

/*
 * Output: the standard-output echo and the message sinks.
 * Part of the exported C interface of libvx_core (api/vx_core.h).
 */

#include "vx_base.h"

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
/* A sink that calls back the host with the category and the UTF-8 text of
 * every part it receives: "\n" for a line end, a null text for a flush. The
 * user pointer is passed through. -3 for a null name or callback. */
VX_EXPORT int VXC_ColineOutputSinkAddCallbackSink(const char* name,
                                                  void (*callback)(int category, const char* text, void* user),
                                                  void* user);
