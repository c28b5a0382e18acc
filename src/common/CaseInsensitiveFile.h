#pragma once

#include "common/exceptions.h"

#include <QFile>
#include <QString>

namespace common {

// A QFile whose operations first replace its name by the spelling the path
// has on disk (see resolvePath). Errors on the way are printed in the Error
// category and give the operation's "failed" result.
class CaseInsensitiveFile : public QFile
{
public:
    CaseInsensitiveFile();
    explicit CaseInsensitiveFile(const QString& name);
    explicit CaseInsensitiveFile(QObject* parent);
    CaseInsensitiveFile(const QString& name, QObject* parent);
    ~CaseInsensitiveFile() override;

    // `path` (joined to `base` when that is not empty) in its on-disk
    // spelling. Each part is matched exactly when possible, else ignoring
    // case; the path comes back unchanged as soon as a part has no match.
    // A relative path stays relative. Results naming existing directories are
    // kept for the life of the process and answer later calls at once.
    // Throws exc::AmbiguousPathException when a part has no exact match but
    // several that differ only in case.
    static QString resolvePath(const QString& path, const QString& base);

    bool open(OpenMode mode) override;
    bool resize(qint64 size) override;
    // Reports the permissions of the resolved name; the object keeps its name.
    Permissions permissions() const override;
    bool setPermissions(Permissions permissions) override;

    bool exists();
    QString symLinkTarget();
    bool remove();
    bool moveToTrash();
    // The new or link name is used as written.
    bool rename(const QString& newName);
    bool link(const QString& linkName);
    bool copy(const QString& newName);

    static bool exists(const QString& fileName);
    static QString symLinkTarget(const QString& fileName);
    static bool remove(const QString& fileName);
    static bool moveToTrash(const QString& fileName, QString* pathInTrash = nullptr);
    static bool rename(const QString& oldName, const QString& newName);
    static bool link(const QString& fileName, const QString& linkName);
    static bool copy(const QString& fileName, const QString& newName);
    static bool resize(const QString& fileName, qint64 size);
    static Permissions permissions(const QString& fileName);
    static bool setPermissions(const QString& fileName, Permissions permissions);
};

} // namespace common

namespace common::exc {
VX_DECLARE_EXCEPTION(AmbiguousPathException);
} // namespace common::exc
