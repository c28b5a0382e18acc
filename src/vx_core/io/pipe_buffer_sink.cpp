#include "io/pipe_buffer_sink.h"

#include <QMutexLocker>

#include <iterator>
#include <utility>
#include <vector>

namespace vx::io {

PipeBufferSink::PipeBufferSink(std::string name, qsizetype limit)
    : BufferSink(std::move(name)), limit_(limit)
{
}

void PipeBufferSink::newLine(std::uint64_t category)
{
    if (!accepts(category) || !isEnabled()) return;
    QMutexLocker lock(&mutex());
    BufferSink::newLine(category);
    size_ += 1;
    trimToLimit();
}

void PipeBufferSink::write(std::uint64_t category, QString text)
{
    if (!accepts(category) || !isEnabled()) return;
    QMutexLocker lock(&mutex());
    size_ += text.size();
    BufferSink::write(category, std::move(text));
    trimToLimit();
}

PipeBufferSink::Output PipeBufferSink::take()
{
    QMutexLocker lock(&mutex());
    Output output;
    for (const QString& text : texts()) output.text += text;
    clear();
    size_ = 0;
    output.dropped = std::exchange(dropped_, false);
    return output;
}

void PipeBufferSink::trimToLimit()
{
    if (size_ <= limit_) return;
    // Trim to three quarters of the limit, so that a steady stream of output
    // copies the buffer only once per quarter of the limit.
    const qsizetype target = limit_ - limit_ / 4;
    std::vector<Line> kept = lines();
    qsizetype keptSize = 0;
    auto first = kept.end();
    while (first != kept.begin() && keptSize + std::prev(first)->text.size() <= target) {
        --first;
        keptSize += first->text.size();
    }
    if (first == kept.end() && !kept.empty()) {
        // The newest line alone is too long: keep its end.
        --first;
        first->text = first->text.right(target);
        keptSize = first->text.size();
    }
    clear();
    for (auto line = first; line != kept.end(); ++line) BufferSink::write(line->category, line->text);
    size_ = keptSize;
    dropped_ = true;
}

} // namespace vx::io
