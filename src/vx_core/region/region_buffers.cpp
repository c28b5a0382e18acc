// The region module's result buffers. Region simulations keep none yet, so
// there is never an active region buffer.
#include "api/vx_core.h"

void* VXR_GetActiveRegionBufferHandle(void) { return nullptr; }

int VXR_GetNumberOfRegionBufferRecords(void* /*buffer*/) { return 0; }

int VXR_LoadFromRegionBuffer(void* /*buffer*/, int /*record*/) { return 0; }
