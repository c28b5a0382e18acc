#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace common::platform {

// A per-user block of named shared memory as this process holds it. The
// handle owns the mapping; `size` is what the block really holds, which may
// be more than a caller asked for when another process created it.
struct SharedMemoryBlock
{
    void* handle = nullptr;
    void* data = nullptr;
    qsizetype size = 0;
};

enum class SharedMemoryAttempt {
    Opened,   // created (zeroed) or attached; the block is filled in
    Vanished, // it existed when creating, but was gone before it could be attached
    Failed,   // any other error; retrying will not help
};

// One attempt to create the block `name` of `size` bytes for the current user
// (mode 0600), or to attach to it when it exists already.
SharedMemoryAttempt createOrAttachSharedMemory(const QByteArray& name, qsizetype size,
                                               SharedMemoryBlock& block);

// Unmaps the block from this process; the handle stays valid.
void detachSharedMemory(void* handle);

// Gives the handle back; the block vanishes with its last holder.
void closeSharedMemory(void* handle);

} // namespace common::platform
