#include "precipitation/CVXTTPBuffer.h"

#include "expr/record_stream.h"

#include "ChunkedDataStream.h"

bool CVXTTPBuffer::Write(ChunkedDataStream& stream) const
{
    *stream.stream << qint32(0) << qint32(0);
    return core::expr::record::inOrder(stream);
}

bool CVXTTPBuffer::Read(ChunkedDataStream& stream)
{
    namespace record = core::expr::record;
    Clear();
    const qint32 count = record::read<qint32>(stream);
    if (!record::inOrder(stream)) return false;
    if (count != 0) {
        // Lines this build cannot represent: refuse rather than misread the
        // rest of the system's record.
        stream.stream->setStatus(QDataStream::ReadCorruptData);
        return false;
    }
    if (record::read<qint32>(stream) != 0) record::read<qint32>(stream);
    return record::inOrder(stream);
}
