#include "io/sink_manager.h"

#include <utility>

namespace vx::io {

// Runs at process exit: the registry itself is never freed, so printing from
// later static destructors finds an empty registry instead of a dead one.
class SinkManagerTeardown
{
public:
    SinkManagerTeardown(SinkManager* manager, std::shared_ptr<QRecursiveMutex> mutex)
        : manager_(manager)
        , mutex_(std::move(mutex))
    {
    }
    SinkManagerTeardown(const SinkManagerTeardown&) = delete;
    SinkManagerTeardown& operator=(const SinkManagerTeardown&) = delete;
    // Locked, because threads that outlive main may still be printing.
    ~SinkManagerTeardown() { LockedSinkManager(manager_, mutex_)->destroyAllSinks(); }

private:
    SinkManager* manager_;
    std::shared_ptr<QRecursiveMutex> mutex_;
};

LockedSinkManager SinkManager::instance()
{
    // Leaked on purpose; the order matters: the teardown is destroyed first.
    static auto* const mutex = new std::shared_ptr<QRecursiveMutex>(std::make_shared<QRecursiveMutex>());
    static auto* const manager = new SinkManager;
    static const SinkManagerTeardown teardown(manager, *mutex);
    return LockedSinkManager(manager, *mutex);
}

void SinkManager::destroyAllSinks()
{
    // Emptied first, so that a sink printing from its destructor meets an
    // empty registry.
    auto sinks = std::exchange(sinks_, {});
    for (const auto& entry : sinks)
        emit invalidateSink(entry.first);
    for (const auto& entry : sinks)
        delete entry.first;
}

Sink* SinkManager::addSink(Sink* sink)
{
    if (sink == nullptr || sinks_.count(sink) != 0)
        return sink;
    if (Sink* registered = findSinkByName(sink->name())) {
        delete sink;
        return registered;
    }
    sinks_.emplace(sink, 0);
    return sink;
}

bool SinkManager::removeSink(Sink* sink)
{
    if (sinks_.erase(sink) == 0)
        return false;
    delete sink;
    emit invalidateSink(sink);
    return true;
}

Sink* SinkManager::findSinkById(std::uint64_t id) const
{
    for (const auto& entry : sinks_)
        if (entry.first->id() == id)
            return entry.first;
    return nullptr;
}

Sink* SinkManager::findSinkByName(const std::string& name) const
{
    for (const auto& entry : sinks_)
        if (entry.first->name() == name)
            return entry.first;
    return nullptr;
}

std::vector<Sink*> SinkManager::allSinks() const
{
    std::vector<Sink*> result;
    result.reserve(sinks_.size());
    for (const auto& entry : sinks_)
        result.push_back(entry.first);
    return result;
}

std::vector<Sink*> SinkManager::sinksForCategory(std::uint64_t mask, bool skipReserved) const
{
    std::vector<Sink*> result;
    for (const auto& [sink, routing] : sinks_)
        if ((routing & mask) != 0 && !(skipReserved && sink->isReserved()))
            result.push_back(sink);
    return result;
}

std::uint64_t SinkManager::categoryOf(Sink* sink) const
{
    const auto it = sinks_.find(sink);
    return it == sinks_.end() ? 0 : it->second;
}

bool SinkManager::hasValidSinkFor(std::uint64_t mask) const
{
    for (const auto& [sink, routing] : sinks_)
        if ((routing & mask) != 0 && sink->isValid())
            return true;
    return false;
}

bool SinkManager::addCategory(Sink* sink, std::uint64_t mask)
{
    const auto it = sinks_.find(sink);
    if (it == sinks_.end())
        return false;
    it->second |= mask;
    sink->setCategory(it->second);
    emit sinkCategoryChanged(sink);
    return true;
}

bool SinkManager::removeCategory(Sink* sink, std::uint64_t mask)
{
    const auto it = sinks_.find(sink);
    if (it == sinks_.end())
        return false;
    it->second &= ~mask;
    emit sinkCategoryChanged(sink);
    return true;
}

bool SinkManager::removeAllCategories(Sink* sink)
{
    return removeCategory(sink, ~std::uint64_t{0});
}

bool SinkManager::removeCategoryFromAll(std::uint64_t mask)
{
    // A receiver may change the registry; walk a snapshot.
    for (Sink* sink : allSinks()) {
        const auto it = sinks_.find(sink);
        if (it == sinks_.end())
            continue;
        it->second &= ~mask;
        emit sinkCategoryChanged(sink);
    }
    return true;
}

} // namespace vx::io
