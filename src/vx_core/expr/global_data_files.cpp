#include "expr/global_data_files.h"

#include "io/category.h"
#include "io/print.h"

#include "common/CVXString.h"
#include "common/scoped_c_locale.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cstdio>
#include <cstdlib>

namespace core::expr::files {

QString absolutePath(const char* fileName)
{
    return QFileInfo(QString::fromUtf8(fileName ? fileName : "")).absoluteFilePath();
}

void appendLine(std::string& out, const double* values, int count)
{
    const common::ScopedCLocale cLocale;
    char buffer[64];
    for (int i = 0; i < count; ++i) {
        if (i > 0) out += '\t';
        const int n = std::snprintf(buffer, sizeof buffer, "%.12e", values[i]);
        out.append(buffer, static_cast<size_t>(n));
    }
    out += "\r\n";
}

bool exportText(const char* kind, const CVXString& name, const QString& path,
                const std::string& content)
{
    vx::io::print(vx::io::Message, QStringLiteral("exporting %1 %2 to %3 ... ")
                                       .arg(QLatin1String(kind), QString::fromUtf8(name.GetString()), path));
    // A save file replaces the target only when everything was written, so a
    // failed export never leaves half a file behind.
    QSaveFile file(path);
    const bool written = file.open(QIODevice::WriteOnly)
        && file.write(content.data(), static_cast<qint64>(content.size())) == static_cast<qint64>(content.size())
        && file.commit();
    if (!written) {
        vx::io::print(vx::io::CalcError,
                      QStringLiteral("*** error *** cannot write file '%1': %2\n").arg(path, file.errorString()));
        return false;
    }
    vx::io::print(vx::io::Message, QStringLiteral("done!\n"));
    return true;
}

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r';
}

// The numbers of one line; false when a token is not a whole number.
bool parseLine(const char* begin, const char* end, std::vector<double>& values)
{
    const char* p = begin;
    while (true) {
        while (p < end && isBlank(*p)) ++p;
        if (p == end) return true;
        const char* tokenEnd = p;
        while (tokenEnd < end && !isBlank(*tokenEnd)) ++tokenEnd;
        const std::string token(p, tokenEnd);
        char* stop = nullptr;
        const double value = strtod_l(token.c_str(), &stop, common::ScopedCLocale::handle());
        if (stop != token.c_str() + token.size()) return false;
        values.push_back(value);
        p = tokenEnd;
    }
}

} // namespace

std::optional<NumberLines> readNumberLines(const QString& path, int requiredCount)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray data = file.readAll();

    NumberLines result;
    const char* p = data.constData();
    const char* const end = p + data.size();
    int lineNumber = 0;
    while (p < end) {
        const char* lineEnd = p;
        while (lineEnd < end && *lineEnd != '\n') ++lineEnd;
        ++lineNumber;
        const char* first = p;
        while (first < lineEnd && isBlank(*first)) ++first;
        if (first != lineEnd && *first != '#' && *first != '$') {
            std::vector<double> values;
            const bool valid = parseLine(first, lineEnd, values)
                && (requiredCount <= 0 || static_cast<int>(values.size()) == requiredCount);
            if (!valid) {
                result.badLine = lineNumber;
                result.badText = QString::fromUtf8(p, lineEnd - p).trimmed();
                return result;
            }
            result.rows.push_back(std::move(values));
        }
        p = lineEnd < end ? lineEnd + 1 : end;
    }
    return result;
}

void reportBadLine(const QString& path, const NumberLines& lines)
{
    vx::io::print(vx::io::Error, QStringLiteral("*** error *** line %1 of file '%2' is not valid: '%3'\n")
                                     .arg(lines.badLine)
                                     .arg(path, lines.badText));
}

} // namespace core::expr::files
