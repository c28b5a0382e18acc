#include "expr/CVXGlobalTable.h"

#include "expr/global_data_files.h"
#include "expr/record_stream.h"
#include "io/category.h"
#include "io/print.h"

#include <algorithm>
#include <cmath>
#include <string>

CVXGlobalTable::CVXGlobalTable(const char* name) : name_(name) {}

int CVXGlobalTable::GetRecord(int index, double& x, double& y) const
{
    if (index < 0 || index >= GetNumberOfRecords()) return 0;
    x = x_[index];
    y = y_[index];
    return 1;
}

int CVXGlobalTable::AddRecord(double x, double y, bool sorted)
{
    size_t at = x_.size();
    if (sorted) {
        for (size_t i = 0; i < x_.size(); ++i) {
            if (x_[i] == x) {
                y_[i] = y;
                return 1;
            }
        }
        for (size_t i = 0; i < x_.size(); ++i) {
            if (x_[i] > x) {
                at = i;
                break;
            }
        }
    }
    x_.insert(x_.begin() + static_cast<std::ptrdiff_t>(at), x);
    y_.insert(y_.begin() + static_cast<std::ptrdiff_t>(at), y);
    return 1;
}

int CVXGlobalTable::RemoveContents()
{
    x_.clear();
    y_.clear();
    return 1;
}

double CVXGlobalTable::GetValueAt(double x) const
{
    const size_t n = x_.size();
    if (n == 0) return 0.0;
    if (n == 1) return y_[0];
    if (std::isnan(x)) return x;

    // The y of the last record of the run of equal x values starting at i.
    const auto laterOfRun = [this, n](size_t i) {
        while (i + 1 < n && x_[i + 1] == x_[i]) ++i;
        return y_[i];
    };

    for (size_t i = 0; i + 1 < n; ++i) {
        const double x0 = x_[i];
        const double x1 = x_[i + 1];
        if (x < std::min(x0, x1) || x > std::max(x0, x1)) continue;
        if (x == x1) return laterOfRun(i + 1);
        if (x == x0) return laterOfRun(i);
        return y_[i] + (x - x0) * (y_[i + 1] - y_[i]) / (x1 - x0);
    }

    // Outside the range: the two records nearest the end that x lies beyond,
    // ties going to the earlier record.
    const bool below = x < x_[0];
    const auto nearer = [below](double a, double b) { return below ? a < b : a > b; };
    size_t a = 0;
    for (size_t i = 1; i < n; ++i)
        if (nearer(x_[i], x_[a])) a = i;
    size_t b = a == 0 ? 1 : 0;
    for (size_t i = 0; i < n; ++i)
        if (i != a && nearer(x_[i], x_[b])) b = i;
    if (x_[a] == x_[b]) return y_[std::max(a, b)];
    return y_[a] + (x - x_[a]) * (y_[b] - y_[a]) / (x_[b] - x_[a]);
}

double CVXGlobalTable::GetDXToNextPinPoint(double x) const
{
    if (x_.empty()) return 0.0;
    for (size_t i = 0; i + 1 < x_.size(); ++i)
        if (x_[i] <= x && x < x_[i + 1]) return x_[i + 1] - x;
    return x_.back() - x;
}

int CVXGlobalTable::Export(const char* fileName) const
{
    std::string content;
    for (size_t i = 0; i < x_.size(); ++i) {
        const double record[2] = {x_[i], y_[i]};
        core::expr::files::appendLine(content, record, 2);
    }
    return core::expr::files::exportText("table", name_, core::expr::files::absolutePath(fileName), content) ? 1 : 0;
}

int CVXGlobalTable::Import(const char* fileName)
{
    namespace files = core::expr::files;
    const QString path = files::absolutePath(fileName);
    vx::io::print(vx::io::Message, QStringLiteral("importing table '%1' from %2 ... ")
                                       .arg(QString::fromUtf8(name_.GetString()), path));
    const auto lines = files::readNumberLines(path, 2);
    if (!lines) {
        vx::io::print(vx::io::Error, QStringLiteral("cannot open file '%1'\n").arg(path));
        return 0;
    }
    if (lines->badLine > 0) {
        files::reportBadLine(path, *lines);
        return 0;
    }
    RemoveContents();
    for (const auto& row : lines->rows) AddRecord(row[0], row[1], false);
    vx::io::print(vx::io::Message, QStringLiteral("done!\n"));
    return 1;
}

bool CVXGlobalTable::Write(ChunkedDataStream& stream) const
{
    name_.Write(stream);
    QDataStream& s = *stream.stream;
    s << static_cast<qint32>(x_.size());
    for (size_t i = 0; i < x_.size(); ++i) s << x_[i] << y_[i];
    return core::expr::record::inOrder(stream);
}

bool CVXGlobalTable::Read(ChunkedDataStream& stream)
{
    namespace record = core::expr::record;
    RemoveContents();
    name_.Read(stream);
    const qint64 n = record::readCount(stream, 2 * sizeof(double));
    for (qint64 i = 0; i < n && record::inOrder(stream); ++i) {
        const double x = record::read<double>(stream);
        const double y = record::read<double>(stream);
        AddRecord(x, y, false);
    }
    if (!record::inOrder(stream)) RemoveContents();
    return record::inOrder(stream);
}
