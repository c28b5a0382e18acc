#pragma once

// Collects what the engine prints in the given categories while it lives.

#include "io/buffer_sink.h"
#include "io/sink_manager.h"

#include <QString>

#include <cstdint>

namespace vx::solver::test {

class CapturedOutput
{
public:
    explicit CapturedOutput(std::uint64_t categories)
    {
        auto registry = vx::io::SinkManager::instance();
        sink_ = static_cast<vx::io::BufferSink*>(registry->addSink(new vx::io::BufferSink("solver test capture")));
        registry->addCategory(sink_, categories);
    }
    ~CapturedOutput() { vx::io::SinkManager::instance()->removeSink(sink_); }
    CapturedOutput(const CapturedOutput&) = delete;
    CapturedOutput& operator=(const CapturedOutput&) = delete;

    // Everything printed so far, lines joined.
    QString text() const
    {
        QString all;
        for (const QString& line : sink_->texts()) all += line;
        return all;
    }

private:
    vx::io::BufferSink* sink_;
};

} // namespace vx::solver::test
