#pragma once

#include "io/buffer_sink.h"

#include <QString>

#include <cstdint>
#include <string>

namespace vx::io {

// The buffer behind the command pipe. It gathers everything printed in the
// process between two replies, also while no client is connected, so it keeps
// at most about `limit` characters: beyond that the oldest lines are dropped,
// and the next take reports that they were.
class PipeBufferSink : public BufferSink
{
public:
    static constexpr qsizetype kDefaultLimit = qsizetype{1} << 20;

    struct Output
    {
        QString text;
        bool dropped = false;
    };

    explicit PipeBufferSink(std::string name, qsizetype limit = kDefaultLimit);

    void newLine(std::uint64_t category) override;
    void write(std::uint64_t category, QString text) override;

    // The lines joined, and whether older lines were dropped before them;
    // empties the sink in the same step, so nothing printed meanwhile is lost.
    Output take();

private:
    void trimToLimit();

    qsizetype limit_;
    // Characters held; may overestimate after a clear through the base class,
    // which only makes the next trim come early.
    qsizetype size_ = 0;
    bool dropped_ = false;
};

} // namespace vx::io
