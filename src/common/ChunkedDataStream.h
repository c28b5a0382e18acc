#pragma once

#include <QDataStream>
#include <QtGlobal>

// The wrapper through which state and workspace files are written and read.
// Fields added by later program versions are wrapped in chunks:
//
//   offset  0, 9 bytes: "cHoNkMrK" and one zero byte (raw)
//   offset  9, 8 bytes: chunk id, qint64 (the program version that added the data)
//   offset 17, 8 bytes: end position, qint64 (absolute device position after the chunk)
//   offset 25:          the content, ordinary fields that may hold chunks themselves
//
// A reader enters a chunk whose id is at most its own version and skips one with
// a higher id, so an older program steps over data it does not know.
struct ChunkedDataStream
{
    // Size of a chunk header, and so of a chunk without content.
    static constexpr qint64 kHeaderSize = 25;

    // An open chunk. Closes itself when it leaves its scope, also while an error
    // unwinds the writer, so the end position never stays a placeholder.
    class ChunkHandle
    {
    public:
        ChunkHandle() = default;
        ChunkHandle(const ChunkHandle&) = delete;
        ChunkHandle& operator=(const ChunkHandle&) = delete;
        ~ChunkHandle();

        qint64 position = -1; // of the end-position field; -1 when no header was written
        ChunkedDataStream* owner = nullptr;
    };

    qint64 version = 0;            // a reader enters chunks whose id is at most this
    QDataStream* stream = nullptr; // its device must support pos and seek

    // Writes a chunk header at the current position and fills the handle.
    static void BeginChunk(ChunkHandle& handle, qint64 id, ChunkedDataStream& stream);

    // Writes the chunk's end into its header. Returns the stream's status (Ok for a
    // handle without header). A closed handle is reset, so closing twice is harmless.
    static QDataStream::Status EndChunk(ChunkHandle& handle);

    // Whether a chunk header with an id of at least wantedId follows. Consumes
    // nothing, except that an empty chunk is stepped over.
    static bool PeekChunk(qint64 wantedId, ChunkedDataStream& stream);

    // Steps over chunk headers and over whole chunks newer than readerVersion, so
    // the next read sees the next field this reader knows.
    static void SkipUnknownChunks(qint64 readerVersion, QDataStream& stream);

    // Reads the 1-, 3- or 7-byte length prefix of a kernel string, skipping chunk
    // headers before each part. 65534 in the short form stands for -1.
    static qint64 ReadStringLength(ChunkedDataStream& stream);
};
