#pragma once

#include <QRecursiveMutex>

#include <memory>

namespace vx::io {

class SinkManager;

// The handle through which every caller reaches the sink registry. It locks
// the registry's recursive mutex on first access and keeps it until the handle
// is destroyed, so one handle guards a whole sequence of registry calls.
class LockedSinkManager
{
public:
    // An empty mutex pointer gets a private mutex (the registry's own is gone
    // only after process teardown).
    LockedSinkManager(SinkManager* manager, std::shared_ptr<QRecursiveMutex> mutex);
    LockedSinkManager(LockedSinkManager&& other) noexcept;
    LockedSinkManager(const LockedSinkManager&) = delete;
    LockedSinkManager& operator=(const LockedSinkManager&) = delete;
    LockedSinkManager& operator=(LockedSinkManager&&) = delete;
    ~LockedSinkManager();

    SinkManager* get();
    SinkManager* operator->() { return get(); }

private:
    SinkManager* manager_;
    std::shared_ptr<QRecursiveMutex> mutex_;
    bool locked_ = false;
};

} // namespace vx::io
