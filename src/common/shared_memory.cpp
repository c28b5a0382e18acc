#include "shared_memory.h"

#include "platform/shared_memory.h"

#include <QByteArray>
#include <QDebug>

namespace common {

namespace {
// Several processes may race to create the block; each lost race is one attempt.
constexpr int kMaxAttempts = 5;
}

SharedMemoryView openSharedMemory(const char* name, int size)
{
    const char* shownName = name ? name : "";
    const QByteArray key(shownName);
    for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
        platform::SharedMemoryBlock block;
        const auto result = platform::createOrAttachSharedMemory(key, size, block);
        if (result == platform::SharedMemoryAttempt::Failed) break;
        if (result == platform::SharedMemoryAttempt::Vanished) continue;
        if (block.size < size) {
            platform::closeSharedMemory(block.handle);
            qCritical() << "Cannot map shared memory" << shownName;
            return {};
        }
        return {block.handle, block.data};
    }
    qCritical() << "Cannot open/create shared memory" << shownName;
    return {};
}

void releaseSharedMemory(void* data, void* handle)
{
    if (data) platform::detachSharedMemory(handle);
    platform::closeSharedMemory(handle);
}

} // namespace common
