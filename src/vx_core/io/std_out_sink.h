#pragma once

#include "io/sink.h"

#include <cstdint>
#include <string>

namespace vx::io {

// Writes to the process's standard streams: Error to standard error, every
// other category to standard output. On a terminal, Warning is yellow and
// Error red.
class StdOutSink : public Sink
{
public:
    explicit StdOutSink(std::string name);

    bool isValid() const override { return true; }
    void flush(std::uint64_t category) override;
    void newLine(std::uint64_t category) override;
    void write(std::uint64_t category, QString text) override;
};

} // namespace vx::io
