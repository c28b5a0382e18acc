// The region module's result buffers. Region simulations keep none yet, so
// there is never an active region buffer.
#include "region/region_module.h"

#include "api/vx_core.h"

namespace vx::region {

void* ActiveBufferHandle() { return nullptr; }

int NumberOfBufferRecords(void* /*buffer*/) { return 0; }

int LoadFromBuffer(void* /*buffer*/, int /*record*/) { return 0; }

} // namespace vx::region

void* VXR_GetActiveRegionBufferHandle(void) { return vx::region::ActiveBufferHandle(); }

int VXR_GetNumberOfRegionBufferRecords(void* buffer) { return vx::region::NumberOfBufferRecords(buffer); }

int VXR_LoadFromRegionBuffer(void* buffer, int record) { return vx::region::LoadFromBuffer(buffer, record); }
