#pragma once

#include "ChunkedDataStream.h"

#include <QBuffer>
#include <QByteArray>
#include <QDataStream>

namespace vx::test {

// A chunked stream over an in-memory buffer, as the state files use it:
// written from empty, or read from the given bytes.
struct MemoryStream
{
    QByteArray bytes;
    QBuffer device{&bytes};
    QDataStream data;
    ChunkedDataStream chunked;

    explicit MemoryStream(const QByteArray& content = QByteArray()) : bytes(content)
    {
        device.open(content.isEmpty() ? QIODevice::WriteOnly : QIODevice::ReadOnly);
        data.setDevice(&device);
        chunked.version = 6110047;
        chunked.stream = &data;
    }
};

} // namespace vx::test
