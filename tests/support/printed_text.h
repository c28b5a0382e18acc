#pragma once

// Captures everything the engine prints while the object lives, for tests of
// programs linked with the engine's objects.

#include "io/buffer_sink.h"
#include "io/category.h"
#include "io/sink_manager.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace vx::test {

// Everything the engine prints while it lives, per category as one text.
class PrintedText
{
public:
    PrintedText()
    {
        // A name of its own, so that two captures never share one sink.
        static std::atomic<int> serial{0};
        const std::string name = "printed-text-" + std::to_string(serial.fetch_add(1));
        auto registry = vx::io::SinkManager::instance();
        sink_ = static_cast<vx::io::BufferSink*>(registry->addSink(new vx::io::BufferSink(name)));
        registry->addCategory(sink_, vx::io::AllCategories);
    }
    ~PrintedText() { vx::io::SinkManager::instance()->removeSink(sink_); }
    PrintedText(const PrintedText&) = delete;
    PrintedText& operator=(const PrintedText&) = delete;

    std::string In(std::uint64_t categories) const
    {
        std::string out;
        for (const auto& line : sink_->lines())
            if (line.category & categories) out += line.text.toStdString();
        return out;
    }
    std::string All() const { return In(vx::io::AllCategories); }
    void Clear() { sink_->clear(); }

private:
    vx::io::BufferSink* sink_ = nullptr;
};

} // namespace vx::test
