#include "io/forwarding_sink.h"

#include "io/sink_manager.h"

#include <utility>

namespace vx::io {

ForwardingSink::ForwardingSink(std::string name, Sink* underlying, std::uint64_t id)
    : Sink(std::move(name), id)
    , underlying_(underlying)
{
    // Direct: a queued announcement could arrive after a delivery to the freed sink.
    QObject::connect(SinkManager::instance().get(), &SinkManager::invalidateSink, this,
                     &ForwardingSink::underlyingSinkInvalidated, Qt::DirectConnection);
}

void ForwardingSink::underlyingSinkInvalidated(vx::io::Sink* sink)
{
    if (sink != nullptr && sink == underlying_)
        valid_ = false;
}

Sink* ForwardingSink::target() const
{
    return valid_ ? underlying_ : nullptr;
}

bool ForwardingSink::isValid() const
{
    if (!valid_)
        return false;
    return underlying_ == nullptr || underlying_->isValid();
}

bool ForwardingSink::isLineOpen() const
{
    const Sink* sink = valid_ ? underlying_ : nullptr;
    return sink ? sink->isLineOpen() : Sink::isLineOpen();
}

void ForwardingSink::flush(std::uint64_t category)
{
    if (Sink* sink = target())
        sink->lockedFlush(category);
}

void ForwardingSink::newLine(std::uint64_t category)
{
    if (Sink* sink = target())
        sink->lockedNewLine(category);
}

void ForwardingSink::write(std::uint64_t category, QString text)
{
    if (Sink* sink = target())
        sink->lockedWrite(category, text);
}

} // namespace vx::io
