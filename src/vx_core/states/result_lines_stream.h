#pragma once

// Field writers and validating readers shared by the stream records of the
// result lines: counted value lists, optional size-class columns and grain
// size class records.

#include "expr/record_stream.h"
#include "precipitation/CVXGrainSizeClass.h"

#include <QDataStream>

#include <cstdint>
#include <optional>
#include <vector>

namespace vx::states::stream {

inline bool fail(ChunkedDataStream& stream)
{
    stream.stream->setStatus(QDataStream::ReadCorruptData);
    return false;
}

template <class T>
void writeValues(QDataStream& out, const std::vector<T>& values)
{
    out << static_cast<std::int32_t>(values.size());
    for (const T& v : values) out << v;
}

template <class T>
bool readValues(ChunkedDataStream& stream, std::vector<T>& values)
{
    const qint64 n = core::expr::record::readCount(stream, static_cast<qint64>(sizeof(T)));
    if (n < 0) return false;
    values.resize(static_cast<size_t>(n));
    for (T& v : values) *stream.stream >> v;
    return core::expr::record::inOrder(stream);
}

// An absent column is written as the count -1.
inline void writeColumn(QDataStream& out, const std::optional<std::vector<double>>& column)
{
    if (!column) {
        out << std::int32_t{-1};
        return;
    }
    writeValues(out, *column);
}

inline bool readColumn(ChunkedDataStream& stream, std::optional<std::vector<double>>& column)
{
    const auto n = core::expr::record::read<std::int32_t>(stream);
    if (!core::expr::record::inOrder(stream)) return false;
    if (n == -1) {
        column.reset();
        return true;
    }
    if (!core::expr::record::fits(stream, n, 8)) return false;
    column.emplace(static_cast<size_t>(n));
    for (double& v : *column) *stream.stream >> v;
    return core::expr::record::inOrder(stream);
}

using ColumnMatrix = std::optional<std::vector<std::optional<std::vector<double>>>>;

inline void writeMatrix(QDataStream& out, const ColumnMatrix& matrix)
{
    if (!matrix) {
        out << std::int32_t{-1};
        return;
    }
    out << static_cast<std::int32_t>(matrix->size());
    for (const auto& column : *matrix) writeColumn(out, column);
}

inline bool readMatrix(ChunkedDataStream& stream, ColumnMatrix& matrix)
{
    const auto n = core::expr::record::read<std::int32_t>(stream);
    if (!core::expr::record::inOrder(stream)) return false;
    if (n == -1) {
        matrix.reset();
        return true;
    }
    // Every column takes at least its 4-byte count.
    if (!core::expr::record::fits(stream, n, 4)) return false;
    matrix.emplace(static_cast<size_t>(n));
    for (auto& column : *matrix)
        if (!readColumn(stream, column)) return false;
    return true;
}

inline void writeGrainSizeClass(QDataStream& out, const CVXGrainSizeClass& g)
{
    for (auto field : kGrainSizeClassDoubles) out << g.*field;
    out << g.rexx_class_index << g.rs_h_i_factor;
}

inline void readGrainSizeClass(ChunkedDataStream& stream, CVXGrainSizeClass& g)
{
    for (auto field : kGrainSizeClassDoubles) *stream.stream >> g.*field;
    *stream.stream >> g.rexx_class_index >> g.rs_h_i_factor;
}

} // namespace vx::states::stream
