#pragma once

// Field readers of the stream records in this folder: each steps over chunk
// headers and unknown chunks before the field, as every record reader must.

#include "common/ChunkedDataStream.h"
#include "common/stream_limits.h"

#include <QDataStream>
#include <QtGlobal>

namespace core::expr::record {

template <class T>
T read(ChunkedDataStream& stream)
{
    ChunkedDataStream::SkipUnknownChunks(stream.version, *stream.stream);
    T value{};
    *stream.stream >> value;
    return value;
}

// Whether n items of itemBytes bytes each can follow; when not, the stream
// is marked ReadCorruptData.
inline bool fits(ChunkedDataStream& stream, qint64 n, qint64 itemBytes)
{
    // Counts come from 32-bit fields, so n * itemBytes overflows only for
    // products that no device could hold anyway.
    constexpr qint64 kLimit = qint64{1} << 56;
    QDataStream& s = *stream.stream;
    if (n < 0 || (itemBytes > 0 && n > kLimit / itemBytes) || common::ExceedsBytesLeft(s, n * itemBytes)) {
        s.setStatus(QDataStream::ReadCorruptData);
        return false;
    }
    return true;
}

// A count of items of itemBytes bytes each; -1 with ReadCorruptData when it
// is negative or more than the data left can hold.
inline qint64 readCount(ChunkedDataStream& stream, qint64 itemBytes)
{
    const qint32 n = read<qint32>(stream);
    if (stream.stream->status() != QDataStream::Ok || !fits(stream, n, itemBytes)) return -1;
    return n;
}

inline bool inOrder(const ChunkedDataStream& stream)
{
    return stream.stream->status() == QDataStream::Ok;
}

} // namespace core::expr::record
