#pragma once

#include "io/sink.h"

#include <cstdint>
#include <string>

namespace vx::io {

// Hands each text to a host's callback together with its category, so one
// sink lets the host choose the stream, colour or count of every message
// (vx_run puts errors on standard error). A flush reaches the callback as a
// null text; a line end as "\n". The text is UTF-8 and valid during the call.
class CallbackSink : public Sink
{
public:
    using Callback = void (*)(int category, const char* text, void* user);

    CallbackSink(std::string name, Callback callback, void* user);

    bool isValid() const override { return callback_ != nullptr; }
    void flush(std::uint64_t category) override;
    void newLine(std::uint64_t category) override;
    void write(std::uint64_t category, QString text) override;

private:
    void deliver(std::uint64_t category, const char* text);

    Callback callback_;
    void* user_;
};

} // namespace vx::io
