#include "myCArray.h"

#include "ChunkedDataStream.h"
#include "stream_limits.h"

#include <QDataStream>

template <>
bool myCArray<CVXString>::Write(ChunkedDataStream& stream) const
{
    if (!stream.stream) return true;
    *stream.stream << static_cast<qint32>(size_);
    for (int i = 0; i < size_; ++i) data_[i].Write(stream);
    return true;
}

template <>
bool myCArray<CVXString>::Read(ChunkedDataStream& stream)
{
    if (!stream.stream) {
        SetSize(0);
        return true;
    }
    QDataStream& s = *stream.stream;
    ChunkedDataStream::SkipUnknownChunks(stream.version, s);
    qint32 count = 0;
    s >> count;
    // Every string takes at least its one-byte prefix.
    if (s.status() == QDataStream::Ok && (count < 0 || common::ExceedsBytesLeft(s, count))) {
        s.setStatus(QDataStream::ReadCorruptData);
    }
    if (s.status() != QDataStream::Ok) {
        SetSize(0);
        return true;
    }
    SetSize(count);
    // After an error every further string reads as empty, so no old text stays.
    for (int i = 0; i < size_; ++i) data_[i].Read(stream);
    return true;
}
