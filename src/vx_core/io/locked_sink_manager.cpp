#include "io/locked_sink_manager.h"

#include <utility>

namespace vx::io {

LockedSinkManager::LockedSinkManager(SinkManager* manager, std::shared_ptr<QRecursiveMutex> mutex)
    : manager_(manager)
    , mutex_(mutex ? std::move(mutex) : std::make_shared<QRecursiveMutex>())
{
}

LockedSinkManager::LockedSinkManager(LockedSinkManager&& other) noexcept
    : manager_(other.manager_)
    , mutex_(other.mutex_)
    , locked_(std::exchange(other.locked_, false))
{
}

LockedSinkManager::~LockedSinkManager()
{
    if (locked_)
        mutex_->unlock();
}

SinkManager* LockedSinkManager::get()
{
    if (!locked_) {
        mutex_->lock();
        locked_ = true;
    }
    return manager_;
}

} // namespace vx::io
