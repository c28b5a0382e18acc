#include "platform/shared_memory.h"

#include <QSharedMemory>
#include <QString>

#include <memory>

#include <unistd.h>

namespace common::platform {

namespace {

// Blocks of different users never meet under one name: the user id is part
// of the key.
QString perUserKey(const QByteArray& name)
{
    return QStringLiteral("vx-%1-%2").arg(getuid()).arg(QString::fromUtf8(name));
}

} // namespace

SharedMemoryAttempt createOrAttachSharedMemory(const QByteArray& name, qsizetype size,
                                               SharedMemoryBlock& block)
{
    block = {};
    if (name.isEmpty() || size <= 0) return SharedMemoryAttempt::Failed;

    auto memory = std::make_unique<QSharedMemory>(perUserKey(name));
    // The system hands out a new block filled with zeros, and Qt creates it
    // readable and writable by the owner only.
    if (!memory->create(size)) {
        if (memory->error() != QSharedMemory::AlreadyExists) return SharedMemoryAttempt::Failed;
        if (!memory->attach()) {
            return memory->error() == QSharedMemory::NotFound ? SharedMemoryAttempt::Vanished
                                                               : SharedMemoryAttempt::Failed;
        }
    }
    block.data = memory->data();
    block.size = memory->size();
    block.handle = memory.release();
    return SharedMemoryAttempt::Opened;
}

void detachSharedMemory(void* handle)
{
    if (handle) static_cast<QSharedMemory*>(handle)->detach();
}

void closeSharedMemory(void* handle)
{
    delete static_cast<QSharedMemory*>(handle);
}

} // namespace common::platform
