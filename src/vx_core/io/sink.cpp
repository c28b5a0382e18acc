#include "io/sink.h"

#include "io/sink_manager.h"

#include <QMutexLocker>

#include <set>
#include <utility>

namespace vx::io {

namespace {

// The smallest positive id that no registered sink holds now.
std::uint64_t firstFreeId()
{
    auto registry = SinkManager::instance();
    std::set<std::uint64_t> taken;
    for (Sink* sink : registry->allSinks())
        taken.insert(sink->id());
    std::uint64_t candidate = 1;
    while (taken.count(candidate) != 0)
        ++candidate;
    return candidate;
}

} // namespace

Sink::Sink(std::string name, std::uint64_t id)
    : mutex_(std::make_unique<QRecursiveMutex>())
    , name_(std::move(name))
    , id_(id != 0 ? id : firstFreeId())
{
}

Sink::~Sink() = default;

Sink& Sink::lockedWrite(std::uint64_t category, const QString& text)
{
    if (isEnabled()) {
        QMutexLocker lock(mutex_.get());
        write(category, text);
        if (accepts(category) && !text.isEmpty()) lineOpen_ = !text.endsWith(QLatin1Char('\n'));
    }
    return *this;
}

Sink& Sink::lockedNewLine(std::uint64_t category)
{
    if (isEnabled()) {
        QMutexLocker lock(mutex_.get());
        newLine(category);
        if (accepts(category)) lineOpen_ = false;
    }
    return *this;
}

Sink& Sink::lockedFlush(std::uint64_t category)
{
    if (isEnabled()) {
        QMutexLocker lock(mutex_.get());
        flush(category);
    }
    return *this;
}

bool Sink::isLineOpen() const
{
    QMutexLocker lock(mutex_.get());
    return lineOpen_;
}

bool Sink::isEnabled() const
{
    QMutexLocker lock(mutex_.get());
    return enabled_;
}

Sink& Sink::setEnabled(bool enabled)
{
    QMutexLocker lock(mutex_.get());
    enabled_ = enabled;
    return *this;
}

const std::string& Sink::name() const
{
    QMutexLocker lock(mutex_.get());
    return name_;
}

Sink& Sink::setName(std::string name)
{
    QMutexLocker lock(mutex_.get());
    name_ = std::move(name);
    return *this;
}

std::uint64_t Sink::id() const
{
    QMutexLocker lock(mutex_.get());
    return id_;
}

Sink& Sink::setId(std::uint64_t id)
{
    QMutexLocker lock(mutex_.get());
    id_ = id;
    return *this;
}

} // namespace vx::io
