#include "CaseInsensitiveFile.h"

#include "case_insensitive_wrap.h"
#include "file_helpers.h"
#include "error_report.h"

#include <QDir>
#include <QMap>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>

namespace common {

namespace {

// Resolutions asked for so far, by joined path. Never evicted; a stored value
// is only trusted while it names an existing directory.
struct ResolvedPathCache
{
    QMutex mutex;
    QMap<QString, QString> paths;
};

ResolvedPathCache& resolvedPathCache()
{
    static ResolvedPathCache cache;
    return cache;
}

void storeResolved(const QString& key, const QString& value)
{
    ResolvedPathCache& cache = resolvedPathCache();
    QMutexLocker lock(&cache.mutex);
    cache.paths.insert(key, value);
}

QString cachedCandidate(const QString& key)
{
    ResolvedPathCache& cache = resolvedPathCache();
    QMutexLocker lock(&cache.mutex);
    const QString stored = cache.paths.value(key);
    if (!cache.paths.contains(key)) cache.paths.insert(key, QString());
    return stored.isEmpty() ? key : stored;
}

// The entry of `dir` that names `part`: the exact spelling when it exists,
// else the one entry equal to it ignoring case. Empty when nothing matches.
QString matchingEntry(const QDir& dir, const QString& part, bool lastPart)
{
    QDir::Filters filters = QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    if (lastPart) filters |= QDir::Files;
    QString found;
    int caseMatches = 0;
    for (const QString& entry : dir.entryList(filters, QDir::NoSort)) {
        if (entry == part) return entry;
        if (entry.compare(part, Qt::CaseInsensitive) == 0) {
            found = entry;
            ++caseMatches;
        }
    }
    // Twins like "Foo" and "foo" are normal here; only a name that could
    // mean either of them is an error.
    if (caseMatches > 1) {
        throw exc::AmbiguousPathException(exc::kNotAvailable, exc::kNotAvailable,
                                          "ambiguous path on case-sensitive filesystem");
    }
    return found;
}

} // namespace

namespace detail {

void printWrappedError(const std::exception& error)
{
    reportError(error.what());
}

void resolveName(QFile& file)
{
    if (file.isOpen()) return;
    const QString resolved = CaseInsensitiveFile::resolvePath(file.fileName(), QString());
    if (resolved != file.fileName()) file.setFileName(resolved);
}

void resolveName(QDir& dir)
{
    const QString resolved = CaseInsensitiveFile::resolvePath(dir.path(), QString());
    if (resolved != dir.path()) dir.setPath(resolved);
}

} // namespace detail

QString CaseInsensitiveFile::resolvePath(const QString& path, const QString& base)
{
    const QString key = joinPath(base, path);
    const QString candidate = cachedCandidate(key);
    if (QDir(candidate).exists()) {
        storeResolved(key, candidate);
        return candidate;
    }

    QDir current(!base.isEmpty()                   ? base
                 : QDir::isRelativePath(candidate) ? QStringLiteral(".")
                                                   : QDir::rootPath());
    // "/" is the only separator; a backslash is an ordinary character of a name.
    QStringList parts = path.split(QLatin1Char('/'));
    if (base.isEmpty() && QDir::isAbsolutePath(candidate)) parts.removeFirst();

    for (qsizetype i = 0; i < parts.size(); ++i) {
        const bool lastPart = i == parts.size() - 1;
        const QString entry = matchingEntry(current, parts.at(i), lastPart);
        if (entry.isEmpty()) return path;
        if (current.cd(entry)) continue;
        // Only a file may end the path; an entry that cannot be entered in
        // the middle (a broken link, say) means the path cannot exist.
        if (!lastPart) return path;
        const QString resolved = joinPath(current.path(), entry);
        storeResolved(key, resolved);
        return resolved;
    }
    storeResolved(key, current.path());
    return current.path();
}

CaseInsensitiveFile::CaseInsensitiveFile() = default;
CaseInsensitiveFile::CaseInsensitiveFile(const QString& name) : QFile(name) {}
CaseInsensitiveFile::CaseInsensitiveFile(QObject* parent) : QFile(parent) {}
CaseInsensitiveFile::CaseInsensitiveFile(const QString& name, QObject* parent)
    : QFile(name, parent)
{
}
CaseInsensitiveFile::~CaseInsensitiveFile() = default;

bool CaseInsensitiveFile::open(OpenMode mode)
{
    return wrapFile(this, [&] { return QFile::open(mode); });
}

bool CaseInsensitiveFile::resize(qint64 size)
{
    return wrapFile(this, [&] { return QFile::resize(size); });
}

QFileDevice::Permissions CaseInsensitiveFile::permissions() const
{
    QFile resolved(fileName());
    return wrapFile(&resolved, [&] { return resolved.permissions(); });
}

bool CaseInsensitiveFile::setPermissions(Permissions permissions)
{
    return wrapFile(this, [&] { return QFile::setPermissions(permissions); });
}

bool CaseInsensitiveFile::exists()
{
    return wrapFile(this, [&] { return QFile::exists(); });
}

QString CaseInsensitiveFile::symLinkTarget()
{
    return wrapFile(this, [&] { return QFile::symLinkTarget(); });
}

bool CaseInsensitiveFile::remove()
{
    return wrapFile(this, [&] { return QFile::remove(); });
}

bool CaseInsensitiveFile::moveToTrash()
{
    return wrapFile(this, [&] { return QFile::moveToTrash(); });
}

bool CaseInsensitiveFile::rename(const QString& newName)
{
    return wrapFile(this, [&] { return QFile::rename(newName); });
}

bool CaseInsensitiveFile::link(const QString& linkName)
{
    return wrapFile(this, [&] { return QFile::link(linkName); });
}

bool CaseInsensitiveFile::copy(const QString& newName)
{
    return wrapFile(this, [&] { return QFile::copy(newName); });
}

bool CaseInsensitiveFile::exists(const QString& fileName)
{
    return CaseInsensitiveFile(fileName).exists();
}

QString CaseInsensitiveFile::symLinkTarget(const QString& fileName)
{
    return CaseInsensitiveFile(fileName).symLinkTarget();
}

bool CaseInsensitiveFile::remove(const QString& fileName)
{
    return CaseInsensitiveFile(fileName).remove();
}

bool CaseInsensitiveFile::moveToTrash(const QString& fileName, QString* pathInTrash)
{
    QFile file(fileName);
    return wrapFile(&file, [&] { return QFile::moveToTrash(file.fileName(), pathInTrash); });
}

bool CaseInsensitiveFile::rename(const QString& oldName, const QString& newName)
{
    return CaseInsensitiveFile(oldName).rename(newName);
}

bool CaseInsensitiveFile::link(const QString& fileName, const QString& linkName)
{
    return CaseInsensitiveFile(fileName).link(linkName);
}

bool CaseInsensitiveFile::copy(const QString& fileName, const QString& newName)
{
    return CaseInsensitiveFile(fileName).copy(newName);
}

bool CaseInsensitiveFile::resize(const QString& fileName, qint64 size)
{
    return CaseInsensitiveFile(fileName).resize(size);
}

QFileDevice::Permissions CaseInsensitiveFile::permissions(const QString& fileName)
{
    return CaseInsensitiveFile(fileName).permissions();
}

bool CaseInsensitiveFile::setPermissions(const QString& fileName, Permissions permissions)
{
    return CaseInsensitiveFile(fileName).setPermissions(permissions);
}

} // namespace common
