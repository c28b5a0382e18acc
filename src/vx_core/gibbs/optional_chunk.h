#pragma once

#include "ChunkedDataStream.h"

#include <QByteArray>
#include <QDataStream>
#include <QIODevice>

// Whether the optional chunk `id` follows and this reader may read its
// content (a chunk newer than the reader is skipped whole by the field
// readers, so its content must not be read as ours).
//
// A record may end before its optional chunks. A chunk header that is cut
// off, or that ends past the data, is no such end but a truncated record: the
// stream is marked ReadCorruptData then.
inline bool OptionalChunkFollows(ChunkedDataStream& stream, qint64 id)
{
    if (stream.version >= id && ChunkedDataStream::PeekChunk(id, stream)) return true;
    QDataStream& s = *stream.stream;
    QIODevice* device = s.device();
    if (!device || device->isSequential()) return false;

    static const QByteArray marker("cHoNkMrK", 9); // with its terminating zero
    constexpr int kEndField = 17;                   // offset of the end position in a header
    const QByteArray head = device->peek(ChunkedDataStream::kHeaderSize);
    bool broken = false;
    if (head.size() < marker.size()) {
        broken = !head.isEmpty() && marker.startsWith(head) && device->bytesAvailable() == head.size();
    } else if (head.startsWith(marker)) {
        if (head.size() < ChunkedDataStream::kHeaderSize) {
            broken = true;
        } else {
            QDataStream in(head.mid(kEndField));
            in.setByteOrder(s.byteOrder());
            qint64 end = 0;
            in >> end;
            broken = end > device->size();
        }
    }
    if (broken) s.setStatus(QDataStream::ReadCorruptData);
    return false;
}
