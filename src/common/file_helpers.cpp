#include "file_helpers.h"

#include <QFile>
#include <QIODevice>
#include <QStringList>

#include <algorithm>

namespace common {

namespace {

[[noreturn]] void failProbe(const char* text)
{
    throw exc::CaseProbeException(exc::kNotAvailable, exc::kNotAvailable, text);
}

constexpr qint64 kMarkerSearchLimit = 5000;

} // namespace

QString joinPath(const QString& first, const QString& second)
{
    if (first.isEmpty()) return second;
    if (second.isEmpty()) return first;
    return QStringLiteral("%1/%2").arg(first, second);
}

bool isCaseSensitiveDirectory(const QString& directory)
{
    QFile lower(directory + QStringLiteral("/.vx_cins"));
    QFile upper(directory + QStringLiteral("/.Vx_cins"));
    if (lower.exists() && !lower.remove()) failProbe("cannot remove temporary lower case file");
    if (upper.exists() && !upper.remove()) failProbe("cannot remove temporary upper case file");
    if (!lower.open(QIODevice::WriteOnly)) failProbe("cannot create temporary lower case file");
    lower.close();

    const bool upperSeen = upper.exists();
    if (!upperSeen) lower.remove();
    // On a case-insensitive system this removes the file just created.
    upper.remove();
    return !upperSeen;
}

bool findStreamMarker(QIODevice& device)
{
    if (!device.isOpen()) return false;
    const qint64 start = device.pos();
    const auto markerSize = qsizetype(kStreamMarker.size());
    qsizetype matched = 0;
    while (matched < markerSize && !device.atEnd()) {
        char byte = 0;
        // A device that cannot deliver a byte would never reach its end.
        if (!device.getChar(&byte)) break;
        matched = byte == kStreamMarker[std::size_t(matched)] ? matched + 1 : 0;
        if (device.pos() - start >= kMarkerSearchLimit) break;
    }
    if (matched == markerSize) return true;
    device.seek(start);
    return false;
}

QString abbreviatePath(QString text, int maxLength)
{
    if (text.size() < maxLength) return text;
    const QStringList parts = text.split(QLatin1Char('/'));
    if (parts.size() >= 2) return parts.last();
    return QStringLiteral("... ") + text.right(16);
}

} // namespace common
