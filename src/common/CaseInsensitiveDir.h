#pragma once

#include <QDir>
#include <QFileInfoList>
#include <QString>
#include <QStringList>

namespace common {

// A QDir whose operations first replace its path by the spelling it has on
// disk; names given to an operation are resolved against the directory.
// Errors on the way are printed in the Error category and give the
// operation's "failed" result.
class CaseInsensitiveDir : public QDir
{
public:
    explicit CaseInsensitiveDir(const QString& path = QString());
    CaseInsensitiveDir(const QString& path, const QString& nameFilter,
                       SortFlags sort = SortFlags(Name | IgnoreCase), Filters filters = AllEntries);
    explicit CaseInsensitiveDir(const QDir& dir);

    unsigned int count();
    bool isEmpty(Filters filters = Filters(AllEntries | NoDotAndDotDot));
    // Empty for a position outside the entry list.
    QString operator[](int position);
    QStringList entryList(Filters filters = NoFilter, SortFlags sort = NoSort);
    QStringList entryList(const QStringList& nameFilters, Filters filters = NoFilter,
                          SortFlags sort = NoSort);
    QFileInfoList entryInfoList(Filters filters = NoFilter, SortFlags sort = NoSort);
    QFileInfoList entryInfoList(const QStringList& nameFilters, Filters filters = NoFilter,
                                SortFlags sort = NoSort);

    bool rmdir(const QString& dirName);
    bool rmpath(const QString& dirPath);
    bool remove(const QString& fileName);
    // The new name is used as written.
    bool rename(const QString& oldName, const QString& newName);
    bool exists(const QString& name);
    bool exists();
    bool removeRecursively();
    bool isReadable();
    bool makeAbsolute();

private:
    // `name` resolved against this directory, in a form the QDir operation
    // reads once: unchanged when nothing matched, else absolute.
    QString resolvedEntry(const QString& name) const;
};

} // namespace common
