#include "mse/SimpleMse.h"

#include "expr/record_stream.h"
#include "gibbs/optional_chunk.h"
#include "gibbs/CVXGibbs.h"

#include "ChunkedDataStream.h"

namespace {

namespace record = core::expr::record;

constexpr qint64 kSettingsChunk = 6110021;
constexpr qint64 kCategoryChunks[core::SimpleMse::kNumCategories] = {6110022, 6110025, 6110033, 6110036};
constexpr qint64 kRowExtraChunk = 6050115;
constexpr qint64 kRowLastChunk = 6110022;

// Row values stored per row in the main block; -1 marks a reserved place
// (written as 0.0, dropped on reading).
constexpr int kMainRowIndices[] = {0,  6,  7,  8,  65, 22, 14, 16, 23, 15, 21, -1, 25, -1, 1,  -1, -1, 2,
                                   69, 39, 40, 75, 76, -1, 74, -1, -1, 77, 79, 80, 81, 82, 83, 84, 85, 12};
constexpr int kExtraRowIndices[] = {47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, -1, 62, 63, 64, 67, 68};
constexpr int kLastRowIndex = 66;
static_assert(std::size(kMainRowIndices) == 36 && std::size(kExtraRowIndices) == 21);

// Smallest row in the stream: the main doubles and the int32.
constexpr qint64 kMinRowBytes = 36 * sizeof(double) + sizeof(qint32);

void writeRowValues(QDataStream& out, const core::SimpleMse::ResultRow& row, const int* indices, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i) out << (indices[i] < 0 ? 0.0 : row[static_cast<std::size_t>(indices[i])]);
}

void readRowValues(ChunkedDataStream& stream, core::SimpleMse::ResultRow& row, const int* indices, std::size_t n)
{
    for (std::size_t i = 0; i < n && record::inOrder(stream); ++i) {
        const double value = record::read<double>(stream);
        if (indices[i] >= 0) row[static_cast<std::size_t>(indices[i])] = value;
    }
}

} // namespace

core::SimpleMse::~SimpleMse() = default;

bool core::SimpleMse::Write(ChunkedDataStream& stream) const
{
    QDataStream& out = *stream.stream;
    {
        ChunkedDataStream::ChunkHandle chunk;
        ChunkedDataStream::BeginChunk(chunk, kSettingsChunk, stream);
        for (std::int32_t v : IntSettings) out << static_cast<qint32>(v);
        for (double v : DoubleSettings) out << v;
    }
    for (int c = 0; c < kNumCategories; ++c) {
        ChunkedDataStream::ChunkHandle chunk;
        ChunkedDataStream::BeginChunk(chunk, kCategoryChunks[c], stream);
        if (c == 1)
            for (double v : FurtherSettings) out << v;
        for (const std::unique_ptr<CVXFunction>& p : Parameters[static_cast<std::size_t>(c)]) p->Write(stream);
    }
    out << static_cast<qint32>(ResultRows.size());
    for (const ResultRow& row : ResultRows) {
        writeRowValues(out, row, kMainRowIndices, std::size(kMainRowIndices));
        out << qint32(0);
        {
            ChunkedDataStream::ChunkHandle chunk;
            ChunkedDataStream::BeginChunk(chunk, kRowExtraChunk, stream);
            writeRowValues(out, row, kExtraRowIndices, std::size(kExtraRowIndices));
        }
        ChunkedDataStream::ChunkHandle chunk;
        ChunkedDataStream::BeginChunk(chunk, kRowLastChunk, stream);
        out << row[kLastRowIndex];
    }
    return out.status() == QDataStream::Ok;
}

bool core::SimpleMse::Read(ChunkedDataStream& stream)
{
    if (OptionalChunkFollows(stream, kSettingsChunk)) {
        for (std::int32_t& v : IntSettings) v = record::read<qint32>(stream);
        for (double& v : DoubleSettings) v = record::read<double>(stream);
    }
    for (int c = 0; c < kNumCategories && record::inOrder(stream); ++c) {
        if (!OptionalChunkFollows(stream, kCategoryChunks[c])) continue;
        if (c == 1)
            for (double& v : FurtherSettings) v = record::read<double>(stream);
        for (const std::unique_ptr<CVXFunction>& p : Parameters[static_cast<std::size_t>(c)]) {
            if (!record::inOrder(stream)) break;
            p->SetContext(gibbs_);
            p->Read(stream);
        }
    }
    if (!record::inOrder(stream)) return false;

    const qint64 n = record::readCount(stream, kMinRowBytes);
    ResultRows.clear();
    for (qint64 r = 0; r < n && record::inOrder(stream); ++r) {
        ResultRow row{};
        readRowValues(stream, row, kMainRowIndices, std::size(kMainRowIndices));
        if (record::read<qint32>(stream) != 0) record::read<qint32>(stream);
        if (OptionalChunkFollows(stream, kRowExtraChunk))
            readRowValues(stream, row, kExtraRowIndices, std::size(kExtraRowIndices));
        if (OptionalChunkFollows(stream, kRowLastChunk)) row[kLastRowIndex] = record::read<double>(stream);
        if (record::inOrder(stream)) ResultRows.push_back(row);
    }
    return record::inOrder(stream);
}
