#include "expr/CVXGlobalArray.h"

#include "expr/global_data_files.h"
#include "expr/record_stream.h"
#include "io/category.h"
#include "io/print.h"

#include <algorithm>
#include <string>

CVXGlobalArray::CVXGlobalArray(const char* name) : name_(name) {}

double CVXGlobalArray::GetValue(int row, int col) const
{
    if (row < 0 || row >= GetNumberOfRows() || col < 0 || col >= cols_) return 0.0;
    return rows_[row][col];
}

int CVXGlobalArray::SetSize(int rows, int cols)
{
    if (rows < 0 || cols < 0) return 0;
    if (rows < GetNumberOfRows() && cols < cols_) return 1;
    rows_.resize(static_cast<size_t>(rows));
    for (auto& row : rows_) row.resize(static_cast<size_t>(cols), 0.0);
    cols_ = cols;
    return 1;
}

int CVXGlobalArray::SetValue(int row, int col, double value)
{
    if (row < 0 || col < 0) return 0;
    if (row >= GetNumberOfRows() || col >= cols_)
        SetSize(std::max(row + 1, GetNumberOfRows()), std::max(col + 1, cols_));
    rows_[row][col] = value;
    return 1;
}

int CVXGlobalArray::Export(const char* fileName) const
{
    std::string content;
    for (const auto& row : rows_) core::expr::files::appendLine(content, row.data(), cols_);
    return core::expr::files::exportText("array", name_, core::expr::files::absolutePath(fileName), content) ? 1 : 0;
}

int CVXGlobalArray::Import(const char* fileName)
{
    namespace files = core::expr::files;
    const QString path = files::absolutePath(fileName);
    vx::io::print(vx::io::Message, QStringLiteral("importing array '%1' from %2 ... ")
                                       .arg(QString::fromUtf8(name_.GetString()), path));
    auto lines = files::readNumberLines(path, 0);
    if (!lines) {
        vx::io::print(vx::io::Message, QStringLiteral("*** error: file '%1' not found. ***\n").arg(path));
        return 0;
    }
    if (lines->badLine > 0) {
        files::reportBadLine(path, *lines);
        return 0;
    }
    size_t cols = 0;
    for (const auto& row : lines->rows) cols = std::max(cols, row.size());
    for (auto& row : lines->rows) row.resize(cols, 0.0);
    rows_ = std::move(lines->rows);
    cols_ = static_cast<int>(cols);
    vx::io::print(vx::io::Message, QStringLiteral("done!\n"));
    return 1;
}

bool CVXGlobalArray::Write(ChunkedDataStream& stream) const
{
    name_.Write(stream);
    QDataStream& s = *stream.stream;
    s << static_cast<qint32>(rows_.size()) << static_cast<qint32>(cols_);
    for (const auto& row : rows_)
        for (double value : row) s << value;
    return core::expr::record::inOrder(stream);
}

bool CVXGlobalArray::Read(ChunkedDataStream& stream)
{
    namespace record = core::expr::record;
    rows_.clear();
    cols_ = 0;
    name_.Read(stream);
    const qint64 rows = record::readCount(stream, 0);
    const qint64 cols = rows < 0 ? -1 : record::readCount(stream, 0);
    // Rows without columns hold no values but still cost memory: they count
    // as one value each against the bytes left.
    if (cols < 0 || !record::fits(stream, rows * std::max<qint64>(cols, 1), sizeof(double))) return false;
    SetSize(static_cast<int>(rows), static_cast<int>(cols));
    for (auto& row : rows_)
        for (double& value : row) value = record::read<double>(stream);
    if (record::inOrder(stream)) return true;
    rows_.clear();
    cols_ = 0;
    return false;
}
