#pragma once

/*
 * What every family header of the exported C interface shares: the export
 * attribute, bool for C hosts and the common failure code.
 */

#include "common/vx_export.h"

#ifndef __cplusplus
#include <stdbool.h>
#endif

/* The failure code of an export given an argument it cannot use. */
#define VXC_ERROR_INVALID_ARGUMENT ((int)0xF00000C8)
