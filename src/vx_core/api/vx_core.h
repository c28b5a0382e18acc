#pragma once

/*
 * The exported C interface of libvx_core. Every function a host may call is
 * declared by the family headers included here; all other symbols of the
 * library are hidden.
 *
 * Texts are NUL-terminated 8-bit strings (file names and directories UTF-8).
 * Sink ids are the low 32 bits of the engine's 64-bit ids; a negative id
 * never names a sink.
 *
 * This header includes the family headers; a host may include only the
 * families it uses.
 */

#include "vx_base.h"

#include "vx_output.h"
#include "vx_environment.h"
#include "../numerics/vxs.h"
#include "vx_database_phases.h"
#include "vx_calculation.h"
#include "vx_variables_buffers.h"
#include "vx_nodes.h"
#include "vx_kinetics.h"
