#pragma once

// Marks a function of the exported C interface of libvx_core. Everything else
// in the library is hidden (-fvisibility=hidden), so a host sees only these.
#ifdef __cplusplus
#define VX_EXPORT extern "C" __attribute__((visibility("default")))
#else
#define VX_EXPORT __attribute__((visibility("default")))
#endif
