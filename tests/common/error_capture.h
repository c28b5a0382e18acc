#pragma once

#include "io/buffer_sink.h"
#include "io/category.h"
#include "io/sink_manager.h"

#include <QString>

#include <string>
#include <vector>

namespace vx::test {

// Collects what is printed in the Error category while it lives.
class ErrorCapture
{
public:
    explicit ErrorCapture(std::string name = "test-error-capture")
    {
        auto registry = vx::io::SinkManager::instance();
        sink_ = static_cast<vx::io::BufferSink*>(registry->addSink(new vx::io::BufferSink(name)));
        registry->addCategory(sink_, vx::io::Error);
    }
    ErrorCapture(const ErrorCapture&) = delete;
    ErrorCapture& operator=(const ErrorCapture&) = delete;
    ~ErrorCapture() { vx::io::SinkManager::instance()->removeSink(sink_); }

    std::vector<QString> texts() const { return sink_->texts(); }

private:
    vx::io::BufferSink* sink_ = nullptr;
};

} // namespace vx::test
