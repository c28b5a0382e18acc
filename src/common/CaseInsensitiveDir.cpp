#include "CaseInsensitiveDir.h"

#include "CaseInsensitiveFile.h"
#include "case_insensitive_wrap.h"

#include <QFileInfo>

namespace common {

CaseInsensitiveDir::CaseInsensitiveDir(const QString& path) : QDir(path) {}

CaseInsensitiveDir::CaseInsensitiveDir(const QString& path, const QString& nameFilter,
                                       SortFlags sort, Filters filters)
    : QDir(path, nameFilter, sort, filters)
{
}

CaseInsensitiveDir::CaseInsensitiveDir(const QDir& dir) : QDir(dir) {}

QString CaseInsensitiveDir::resolvedEntry(const QString& name) const
{
    const QString resolved = CaseInsensitiveFile::resolvePath(name, path());
    // A resolved form already holds this directory's path; handing it to
    // QDir as it is would put the directory in front of it a second time.
    return resolved == name ? name : QFileInfo(resolved).absoluteFilePath();
}

unsigned int CaseInsensitiveDir::count()
{
    return wrapDir(this, [&] { return static_cast<unsigned int>(QDir::count()); });
}

bool CaseInsensitiveDir::isEmpty(Filters filters)
{
    return wrapDir(this, [&] { return QDir::isEmpty(filters); });
}

QString CaseInsensitiveDir::operator[](int position)
{
    return wrapDir(this, [&] {
        const bool inside = position >= 0 && unsigned(position) < QDir::count();
        return inside ? QDir::operator[](position) : QString();
    });
}

QStringList CaseInsensitiveDir::entryList(Filters filters, SortFlags sort)
{
    return wrapDir(this, [&] { return QDir::entryList(filters, sort); });
}

QStringList CaseInsensitiveDir::entryList(const QStringList& nameFilters, Filters filters,
                                          SortFlags sort)
{
    return wrapDir(this, [&] { return QDir::entryList(nameFilters, filters, sort); });
}

QFileInfoList CaseInsensitiveDir::entryInfoList(Filters filters, SortFlags sort)
{
    return wrapDir(this, [&] { return QDir::entryInfoList(filters, sort); });
}

QFileInfoList CaseInsensitiveDir::entryInfoList(const QStringList& nameFilters, Filters filters,
                                                SortFlags sort)
{
    return wrapDir(this, [&] { return QDir::entryInfoList(nameFilters, filters, sort); });
}

bool CaseInsensitiveDir::rmdir(const QString& dirName)
{
    return wrapDir(this, [&] { return QDir::rmdir(resolvedEntry(dirName)); });
}

bool CaseInsensitiveDir::rmpath(const QString& dirPath)
{
    return wrapDir(this, [&] { return QDir::rmpath(resolvedEntry(dirPath)); });
}

bool CaseInsensitiveDir::remove(const QString& fileName)
{
    return wrapDir(this, [&] { return QDir::remove(resolvedEntry(fileName)); });
}

bool CaseInsensitiveDir::rename(const QString& oldName, const QString& newName)
{
    return wrapDir(this, [&] { return QDir::rename(resolvedEntry(oldName), newName); });
}

bool CaseInsensitiveDir::exists(const QString& name)
{
    return wrapDir(this, [&] { return QDir::exists(resolvedEntry(name)); });
}

bool CaseInsensitiveDir::exists()
{
    return wrapDir(this, [&] { return QDir::exists(); });
}

bool CaseInsensitiveDir::removeRecursively()
{
    return wrapDir(this, [&] { return QDir::removeRecursively(); });
}

bool CaseInsensitiveDir::isReadable()
{
    return wrapDir(this, [&] { return QDir::isReadable(); });
}

bool CaseInsensitiveDir::makeAbsolute()
{
    return wrapDir(this, [&] { return QDir::makeAbsolute(); });
}

} // namespace common
