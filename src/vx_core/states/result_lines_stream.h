#pragma once

// Field writers and validating readers shared by the stream records of the
// result lines: flag chains, chunks of later program versions, Latin-1 texts
// and the common failure report.

#include "expr/record_stream.h"

#include "CVXString.h"

#include <QByteArray>
#include <QDataStream>
#include <QIODevice>
#include <QString>

#include <cstdint>
#include <vector>

namespace vx::states::stream {

namespace record = core::expr::record;

// No count of a result record comes near this; anything above is damage, also
// on sequential devices whose remaining size is unknown.
inline constexpr qint64 kMaxCount = qint64{1} << 24;

// Marks the stream corrupt and reports the damaged record once.
bool fail(ChunkedDataStream& stream);

// Whether the count is sane and n items of itemBytes bytes fit the data left.
inline bool countFits(ChunkedDataStream& stream, qint64 n, qint64 itemBytes)
{
    if (n > kMaxCount) {
        stream.stream->setStatus(QDataStream::ReadCorruptData);
        return false;
    }
    return record::fits(stream, n, itemBytes);
}

inline std::int32_t readInt(ChunkedDataStream& stream) { return record::read<std::int32_t>(stream); }
inline double readDouble(ChunkedDataStream& stream) { return record::read<double>(stream); }

// A chain of groups, each announced by the flag 1; the flag 0 ends it.
class FlagChain
{
public:
    explicit FlagChain(ChunkedDataStream& stream) : stream_(stream) {}

    // Reads the next flag: whether its group follows.
    bool next()
    {
        if (open_) open_ = readInt(stream_) != 0 && record::inOrder(stream_);
        return open_;
    }

    // After the last known group: the writer's closing flag. A newer writer's
    // flag 1 there announces one more int32, which is dropped.
    void close()
    {
        if (next()) readInt(stream_);
        open_ = false;
    }

private:
    ChunkedDataStream& stream_;
    bool open_ = true;
};

// A value that ends a one-value chain: the flag 0, or 1 and one dropped int32.
inline void readClosingFlag(ChunkedDataStream& stream) { FlagChain(stream).close(); }

// Whether the next item is the chunk of exactly this program version and the
// reader knows it. Chunks newer than the reader are stepped over first; an
// empty chunk of the id is stepped over and counts as absent. Any other chunk
// stays for the next read.
inline bool chunkFollows(ChunkedDataStream& stream, qint64 id)
{
    QDataStream& s = *stream.stream;
    QIODevice* device = s.device();
    if (id > stream.version || !device || s.status() != QDataStream::Ok) return false;
    static constexpr char kMarker[] = "cHoNkMrK";
    for (;;) {
        const QByteArray head = device->peek(ChunkedDataStream::kHeaderSize);
        if (head.size() < ChunkedDataStream::kHeaderSize || !head.startsWith(QByteArray(kMarker, sizeof kMarker)))
            return false;
        QDataStream fields(head.mid(sizeof kMarker));
        fields.setByteOrder(s.byteOrder());
        qint64 chunkId = 0, end = 0;
        fields >> chunkId >> end;
        const qint64 contentStart = device->pos() + ChunkedDataStream::kHeaderSize;
        if (end < contentStart) return false; // damaged: the next read reports it
        if (chunkId == id) {
            if (end > contentStart) return true;
            device->seek(end);
            return false;
        }
        if (chunkId <= stream.version || !device->seek(end)) return false;
    }
}

// Texts are stored as Latin-1 bytes and decoded the same way.
inline void writeLatin1(ChunkedDataStream& stream, const QString& text)
{
    CVXString(text.toLatin1().constData()).Write(stream);
}

inline QString readLatin1(ChunkedDataStream& stream)
{
    CVXString text;
    text.Read(stream);
    return QString::fromLatin1(text.GetString());
}

// n doubles, each 0.0 where the values end early.
inline void writePadded(QDataStream& out, const std::vector<double>& values, qint64 n)
{
    for (qint64 i = 0; i < n; ++i) out << (static_cast<size_t>(i) < values.size() ? values[static_cast<size_t>(i)] : 0.0);
}

inline bool readDoubles(ChunkedDataStream& stream, std::vector<double>& values, qint64 n)
{
    if (!countFits(stream, n, 8)) return false;
    values.assign(static_cast<size_t>(n), 0.0);
    for (double& v : values) v = readDouble(stream);
    return record::inOrder(stream);
}

} // namespace vx::states::stream
