#pragma once

#include <QDataStream>
#include <QIODevice>

#include <istream>

// A length or count read from a file is only trusted as far as the data can
// hold it: on a device that knows its size, a value beyond the bytes left can
// only come from corrupt data, and reading it would allocate for nothing.
// Sequential devices cannot tell; their readers read in bounded slices.

namespace common {

inline bool ExceedsBytesLeft(QDataStream& stream, qint64 n)
{
    const QIODevice* device = stream.device();
    return device && !device->isSequential() && n > device->bytesAvailable();
}

inline bool ExceedsBytesLeft(std::istream& is, long long n)
{
    const std::istream::pos_type here = is.tellg();
    if (here == std::istream::pos_type(-1)) return false; // not seekable: unknown
    is.seekg(0, std::ios::end);
    const std::istream::pos_type end = is.tellg();
    is.seekg(here);
    return end != std::istream::pos_type(-1) && n > static_cast<long long>(end - here);
}

} // namespace common
