#include "io/buffer_sink.h"

#include <QMutexLocker>

#include <utility>

namespace vx::io {

BufferSink::BufferSink(std::string name) : Sink(std::move(name)) {}

// The sink's own mutex also guards the lines, so that reading them while
// another thread prints is safe.

void BufferSink::write(std::uint64_t category, QString text)
{
    if (!accepts(category) || !isEnabled())
        return;
    QMutexLocker lock(&mutex());
    lines_.push_back({category, std::move(text)});
}

void BufferSink::newLine(std::uint64_t category)
{
    if (!accepts(category) || !isEnabled())
        return;
    QMutexLocker lock(&mutex());
    if (!lines_.empty() && !lines_.back().text.endsWith(QLatin1Char('\n')))
        lines_.back().text += QLatin1Char('\n');
    else
        lines_.push_back({category, QStringLiteral("\n")});
}

std::vector<BufferSink::Line> BufferSink::lines() const
{
    QMutexLocker lock(&mutex());
    return lines_;
}

std::vector<QString> BufferSink::texts() const
{
    QMutexLocker lock(&mutex());
    std::vector<QString> result;
    result.reserve(lines_.size());
    for (const Line& line : lines_)
        result.push_back(line.text);
    return result;
}

void BufferSink::clear()
{
    QMutexLocker lock(&mutex());
    lines_.clear();
}

} // namespace vx::io
