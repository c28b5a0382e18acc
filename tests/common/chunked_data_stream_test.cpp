#include "ChunkedDataStream.h"

#include <QBuffer>
#include <QByteArray>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

constexpr qint64 kReader = 6110047;

// A buffer with a data stream and its chunk wrapper, positioned at the start.
class Chunks : public ::testing::Test
{
protected:
    void SetUp() override { reopen(); }

    void reopen()
    {
        device.close();
        device.setBuffer(&bytes);
        device.open(QIODevice::ReadWrite);
        stream.setDevice(&device);
        stream.resetStatus();
        chunked.version = kReader;
        chunked.stream = &stream;
    }

    // Header written by hand, to build framings the writer never makes.
    void rawHeader(qint64 id, qint64 end)
    {
        stream.writeRawData("cHoNkMrK", 9);
        stream << id << end;
    }

    QByteArray bytes;
    QBuffer device;
    QDataStream stream;
    ChunkedDataStream chunked;
};

TEST_F(Chunks, HeaderIsByteExact)
{
    {
        ChunkedDataStream::ChunkHandle h;
        ChunkedDataStream::BeginChunk(h, 6040148, chunked);
        EXPECT_EQ(h.position, 17);
        EXPECT_EQ(h.owner, &chunked);
        stream << qint32(7);
    }
    const QByteArray expected = QByteArray::fromHex("63486f4e6b4d724b00"
                                                    "00000000005c2a54"
                                                    "000000000000001d"
                                                    "00000007");
    EXPECT_EQ(bytes.toHex(), expected.toHex());
    EXPECT_EQ(device.pos(), 29);
}

TEST_F(Chunks, EndPositionsAreAbsoluteAndNestedChunksCloseInnerFirst)
{
    stream << qint8(1) << qint8(2) << qint8(3);
    {
        ChunkedDataStream::ChunkHandle outer;
        ChunkedDataStream::BeginChunk(outer, 6040148, chunked);
        {
            ChunkedDataStream::ChunkHandle inner;
            ChunkedDataStream::BeginChunk(inner, 6050015, chunked);
            stream << qint32(1);
            EXPECT_EQ(ChunkedDataStream::EndChunk(inner), QDataStream::Ok);
            EXPECT_EQ(inner.position, -1); // the scope exit must not close it again
            stream << qint32(2);
        }
        stream << qint32(3);
    }
    ASSERT_EQ(bytes.size(), 3 + 25 + 25 + 4 + 4 + 4);
    QDataStream in(bytes);
    qint64 outerEnd = 0;
    qint64 innerEnd = 0;
    in.device()->seek(3 + 17);
    in >> outerEnd;
    in.device()->seek(3 + 25 + 17);
    in >> innerEnd;
    EXPECT_EQ(outerEnd, bytes.size());
    EXPECT_EQ(innerEnd, 3 + 25 + 25 + 4);
}

TEST_F(Chunks, ScopeExitClosesTheChunkWhileUnwinding)
{
    try {
        ChunkedDataStream::ChunkHandle h;
        ChunkedDataStream::BeginChunk(h, 6040148, chunked);
        stream << qint32(7);
        throw std::runtime_error("writer failed");
    } catch (const std::runtime_error&) {
    }
    QDataStream in(bytes);
    in.device()->seek(17);
    qint64 end = 0;
    in >> end;
    EXPECT_EQ(end, 29);
}

TEST_F(Chunks, WithoutDeviceNothingIsFramed)
{
    QDataStream detached;
    ChunkedDataStream none{kReader, &detached};
    ChunkedDataStream::ChunkHandle h;
    ChunkedDataStream::BeginChunk(h, 6040148, none);
    EXPECT_EQ(h.position, -1);
    EXPECT_EQ(h.owner, &none);
    EXPECT_EQ(ChunkedDataStream::EndChunk(h), QDataStream::Ok);
    EXPECT_FALSE(ChunkedDataStream::PeekChunk(0, none));
    ChunkedDataStream::SkipUnknownChunks(kReader, detached); // must not crash
}

TEST_F(Chunks, PeekComparesIdsAndConsumesNothing)
{
    {
        ChunkedDataStream::ChunkHandle h;
        ChunkedDataStream::BeginChunk(h, 6040148, chunked);
        stream << qint32(7);
    }
    device.seek(0);
    EXPECT_FALSE(ChunkedDataStream::PeekChunk(6050015, chunked));
    EXPECT_EQ(device.pos(), 0);
    EXPECT_TRUE(ChunkedDataStream::PeekChunk(6040148, chunked));
    EXPECT_EQ(device.pos(), 0);
    EXPECT_TRUE(ChunkedDataStream::PeekChunk(-1, chunked)); // signed comparison
    EXPECT_EQ(device.pos(), 0);
    EXPECT_EQ(stream.status(), QDataStream::Ok);
}

TEST_F(Chunks, PeekConsumesAnEmptyChunk)
{
    for (qint64 wanted : {6040148LL, 6050015LL}) {
        SCOPED_TRACE(wanted);
        bytes.clear();
        reopen();
        {
            ChunkedDataStream::ChunkHandle h;
            ChunkedDataStream::BeginChunk(h, 6040148, chunked);
        }
        stream << qint32(9);
        device.seek(0);
        EXPECT_EQ(ChunkedDataStream::PeekChunk(wanted, chunked), wanted <= 6040148);
        EXPECT_EQ(device.pos(), 25);
    }
}

TEST_F(Chunks, SkipEntersKnownAndSkipsNewerChunksWithTheirNestedChunks)
{
    {
        ChunkedDataStream::ChunkHandle known;
        ChunkedDataStream::BeginChunk(known, 6040148, chunked);
        stream << qint32(7);
    }
    {
        ChunkedDataStream::ChunkHandle newer;
        ChunkedDataStream::BeginChunk(newer, 6200000, chunked);
        stream << qint32(100);
        ChunkedDataStream::ChunkHandle nested;
        ChunkedDataStream::BeginChunk(nested, 6040148, chunked);
        stream << qint32(101);
    }
    {
        ChunkedDataStream::ChunkHandle older;
        ChunkedDataStream::BeginChunk(older, 6050015, chunked);
        stream << qint32(8);
    }
    device.seek(0);

    qint32 v = 0;
    ChunkedDataStream::SkipUnknownChunks(kReader, stream);
    EXPECT_EQ(device.pos(), 25);
    stream >> v;
    EXPECT_EQ(v, 7);
    // The newer chunk goes whole, the older one after it is entered in the same call.
    ChunkedDataStream::SkipUnknownChunks(kReader, stream);
    stream >> v;
    EXPECT_EQ(v, 8);
    EXPECT_TRUE(device.atEnd());
    // At the end of the data there is nothing to skip and nothing wrong.
    ChunkedDataStream::SkipUnknownChunks(kReader, stream);
    EXPECT_EQ(stream.status(), QDataStream::Ok);
}

TEST_F(Chunks, OneSkipEntersAChunkAndSkipsTheNewerChunkInsideIt)
{
    {
        ChunkedDataStream::ChunkHandle known;
        ChunkedDataStream::BeginChunk(known, 6040148, chunked);
        {
            ChunkedDataStream::ChunkHandle newer;
            ChunkedDataStream::BeginChunk(newer, 6200000, chunked);
            ChunkedDataStream::ChunkHandle nested;
            ChunkedDataStream::BeginChunk(nested, 6000000, chunked);
            stream << qint32(100);
        }
        stream << qint32(7);
    }
    device.seek(0);
    ChunkedDataStream::SkipUnknownChunks(kReader, stream);
    qint32 v = 0;
    stream >> v;
    EXPECT_EQ(v, 7);
    EXPECT_TRUE(device.atEnd());
}

TEST_F(Chunks, UnmarkedDataIsLeftUntouched)
{
    const QByteArray cases[] = {
        QByteArray("cHoNkMrX", 9) + QByteArray(16, '\0'), // wrong marker
        QByteArray("cHoNkMrK!") + QByteArray(16, '\0'),   // marker without its zero byte
        QByteArray("cHoNk"),                              // shorter than a marker
        QByteArray(),
    };
    for (const QByteArray& data : cases) {
        SCOPED_TRACE(data.toHex().toStdString());
        bytes = data;
        reopen();
        EXPECT_FALSE(ChunkedDataStream::PeekChunk(0, chunked));
        EXPECT_EQ(device.pos(), 0);
        ChunkedDataStream::SkipUnknownChunks(kReader, stream);
        EXPECT_EQ(device.pos(), 0);
        EXPECT_EQ(stream.status(), QDataStream::Ok);
        EXPECT_EQ(bytes, data);
    }
}

// End positions that would send a skipping reader backwards, in place, or off the
// data: the header is rejected as corrupt instead of looping or seeking blindly.
struct CorruptEnd
{
    const char* name;
    qint64 endOffset; // relative to the chunk's start
};

class CorruptChunks : public Chunks, public ::testing::WithParamInterface<CorruptEnd>
{};

TEST_P(CorruptChunks, AreRejectedAfterTheirHeader)
{
    constexpr qint64 start = 4;
    for (qint64 id : {6040148LL, 6200000LL}) { // entered and skipped alike
        SCOPED_TRACE(id);
        bytes.clear();
        reopen();
        stream << qint32(0);
        rawHeader(id, start + GetParam().endOffset);
        stream << qint32(1) << qint32(2);
        device.seek(start);

        EXPECT_FALSE(ChunkedDataStream::PeekChunk(0, chunked));
        EXPECT_EQ(device.pos(), start);
        EXPECT_EQ(stream.status(), QDataStream::ReadCorruptData);

        stream.resetStatus();
        ChunkedDataStream::SkipUnknownChunks(kReader, stream);
        EXPECT_EQ(stream.status(), QDataStream::ReadCorruptData);
        EXPECT_EQ(device.pos(), start + 25);
    }
}

INSTANTIATE_TEST_SUITE_P(Ends, CorruptChunks,
                         ::testing::Values(CorruptEnd{"Zero", -4}, CorruptEnd{"Start", 0},
                                           CorruptEnd{"InsideHeader", 24}, CorruptEnd{"Backwards", -1000},
                                           CorruptEnd{"PastDevice", 25 + 8 + 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Chunks, TruncatedHeaderIsCorrupt)
{
    bytes = QByteArray("cHoNkMrK", 9) + QByteArray(10, '\0');
    reopen();
    ChunkedDataStream::SkipUnknownChunks(kReader, stream);
    EXPECT_EQ(stream.status(), QDataStream::ReadCorruptData);
}

} // namespace
