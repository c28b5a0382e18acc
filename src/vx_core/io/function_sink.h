#pragma once

#include "io/sink.h"

#include <cstdint>
#include <functional>
#include <string>

namespace vx::io {

// Hands each text to a host's callback as NUL-terminated UTF-8, valid only
// during the call; each newLine is a separate "\n".
class FunctionSink : public Sink
{
public:
    using Callback = int (*)(const char*);

    FunctionSink(std::string name, Callback callback);

    bool isValid() const override { return static_cast<bool>(callback_); }
    void flush(std::uint64_t) override {}
    void newLine(std::uint64_t category) override;
    void write(std::uint64_t category, QString text) override;

private:
    std::function<int(const char*)> callback_;
};

} // namespace vx::io
