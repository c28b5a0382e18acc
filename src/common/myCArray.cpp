#include "myCArray.h"

#include "ChunkedDataStream.h"
#include "stream_limits.h"

#include <QDataStream>

bool WriteStringArray(ChunkedDataStream& stream, const myCArray<CVXString>& array)
{
    if (!stream.stream) return true;
    const int size = array.GetSize();
    *stream.stream << static_cast<qint32>(size);
    for (int i = 0; i < size; ++i) array[i].Write(stream);
    return true;
}

bool ReadStringArray(ChunkedDataStream& stream, myCArray<CVXString>& array)
{
    if (!stream.stream) {
        array.SetSize(0);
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
        array.SetSize(0);
        return true;
    }
    array.SetSize(count);
    // After an error every further string reads as empty, so no old text stays.
    for (int i = 0; i < count; ++i) array[i].Read(stream);
    return true;
}
