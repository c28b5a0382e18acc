#pragma once

#include "io/sink.h"

#include <QString>

#include <cstdint>
#include <string>
#include <vector>

namespace vx::io {

// Keeps the texts in memory as lines with their categories, without a limit.
class BufferSink : public Sink
{
public:
    struct Line
    {
        std::uint64_t category;
        QString text;

        bool operator==(const Line&) const = default;
    };

    explicit BufferSink(std::string name);

    // A buffer delivers nothing by itself.
    bool isValid() const override { return false; }
    void flush(std::uint64_t) override {}
    // Ends the last line; a new line "\n" when there is none or it is ended.
    void newLine(std::uint64_t category) override;
    void write(std::uint64_t category, QString text) override;

    std::vector<Line> lines() const;
    std::vector<QString> texts() const;
    void clear();

private:
    std::vector<Line> lines_;
};

} // namespace vx::io
