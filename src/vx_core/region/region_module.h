#pragma once

// The region module as the engine sees it; the VXR_ exports forward here.
namespace vx::region {

// 1 (CVXRegionManager.cpp).
int InitializeModule(int verbose);

// ---- result buffers (region_buffers.cpp) ----
// Region simulations keep none yet: no active buffer, no records, no load.
void* ActiveBufferHandle();
int NumberOfBufferRecords(void* buffer);
int LoadFromBuffer(void* buffer, int record);

} // namespace vx::region
