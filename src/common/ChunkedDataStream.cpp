#include "ChunkedDataStream.h"

#include <QByteArray>
#include <QIODevice>

#include <cstring>

namespace {

constexpr char kMarker[] = "cHoNkMrK"; // with its terminating zero: 9 bytes
constexpr int kMarkerSize = sizeof(kMarker);
static_assert(kMarkerSize == 9);

struct ChunkHeader
{
    qint64 start = 0;
    qint64 id = 0;
    qint64 end = 0;
};

enum class HeaderRead { NoMarker, Corrupt, Ok };

// Reads a header at the current position. Without a marker the position is
// restored. The end is accepted only where seeking to it makes progress and
// stays on the device: anything else would send a skipping reader backwards
// (forever) or off the data, so the stream is marked corrupt instead.
HeaderRead readHeader(QDataStream& stream, ChunkHeader& header)
{
    // The device is read directly: running into the end of the data while looking
    // for a marker is no error of the stream.
    QIODevice* device = stream.device();
    header.start = device->pos();
    char marker[kMarkerSize];
    if (device->read(marker, kMarkerSize) != kMarkerSize || std::memcmp(marker, kMarker, kMarkerSize) != 0) {
        device->seek(header.start);
        return HeaderRead::NoMarker;
    }
    const QByteArray fields = device->read(2 * sizeof(qint64));
    QDataStream in(fields);
    in.setByteOrder(stream.byteOrder());
    in >> header.id >> header.end;
    const bool pastDevice = !device->isSequential() && header.end > device->size();
    if (in.status() != QDataStream::Ok || header.end < header.start + ChunkedDataStream::kHeaderSize
        || pastDevice) {
        stream.setStatus(QDataStream::ReadCorruptData);
        return HeaderRead::Corrupt;
    }
    return HeaderRead::Ok;
}

} // namespace

ChunkedDataStream::ChunkHandle::~ChunkHandle()
{
    EndChunk(*this);
}

void ChunkedDataStream::BeginChunk(ChunkHandle& handle, qint64 id, ChunkedDataStream& stream)
{
    handle.position = -1;
    handle.owner = &stream;
    QDataStream* s = stream.stream;
    if (!s || !s->device()) return;
    if (s->writeRawData(kMarker, kMarkerSize) != kMarkerSize) return;
    *s << id;
    handle.position = s->device()->pos();
    *s << qint64(0);
}

QDataStream::Status ChunkedDataStream::EndChunk(ChunkHandle& handle)
{
    if (handle.position == -1 || !handle.owner || !handle.owner->stream) return QDataStream::Ok;
    QDataStream& s = *handle.owner->stream;
    const qint64 placeholder = handle.position;
    handle.position = -1;
    QIODevice* device = s.device();
    if (!device) return s.status();
    const qint64 end = device->pos();
    device->seek(placeholder);
    s << end;
    device->seek(end);
    return s.status();
}

bool ChunkedDataStream::PeekChunk(qint64 wantedId, ChunkedDataStream& stream)
{
    if (!stream.stream || !stream.stream->device()) return false;
    QDataStream& s = *stream.stream;
    ChunkHeader header;
    const HeaderRead r = readHeader(s, header);
    if (r != HeaderRead::Ok) {
        if (r == HeaderRead::Corrupt) s.device()->seek(header.start);
        return false;
    }
    if (header.end - header.start == kHeaderSize)
        s.device()->seek(header.end);
    else
        s.device()->seek(header.start);
    return header.id >= wantedId;
}

void ChunkedDataStream::SkipUnknownChunks(qint64 readerVersion, QDataStream& stream)
{
    QIODevice* device = stream.device();
    if (!device) return;
    for (;;) {
        ChunkHeader header;
        const HeaderRead r = readHeader(stream, header);
        // A corrupt header stays consumed: the caller sees the status and reads no further.
        if (r != HeaderRead::Ok) return;
        // A newer chunk is skipped whole, nested chunks included; an older one is
        // entered and its content is read as ordinary fields.
        if (header.id > readerVersion && !device->seek(header.end)) return;
    }
}

qint64 ChunkedDataStream::ReadStringLength(ChunkedDataStream& stream)
{
    QDataStream& s = *stream.stream;
    SkipUnknownChunks(stream.version, s);
    qint8 byteLength = 0;
    s >> byteLength;
    if (byteLength != -1) return static_cast<quint8>(byteLength);
    SkipUnknownChunks(stream.version, s);
    qint16 shortLength = 0;
    s >> shortLength;
    if (shortLength == -2) return -1;
    if (shortLength != -1) return static_cast<quint16>(shortLength);
    SkipUnknownChunks(stream.version, s);
    qint32 longLength = 0;
    s >> longLength;
    return longLength;
}

