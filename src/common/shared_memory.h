#pragma once

namespace common {

// A block of memory that processes of the same user open by one name. Both
// fields are null when opening failed. The caller gives them back with
// releaseSharedMemory.
struct SharedMemoryView
{
    void* handle = nullptr;
    void* data = nullptr;
};

// Opens the block `name`, or creates it zeroed with `size` bytes, and maps
// `size` bytes of it. Failure is logged at the critical level ("Cannot map
// shared memory" when the existing block is smaller than asked, "Cannot
// open/create shared memory" otherwise, each followed by the name); nothing
// is thrown.
SharedMemoryView openSharedMemory(const char* name, int size);

// Unmaps the view when `data` is not null, then gives the handle back. The
// block vanishes with its last holder.
void releaseSharedMemory(void* data, void* handle);

} // namespace common
