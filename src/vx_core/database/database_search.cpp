#include "database/database_search.h"

#include "common/CaseInsensitiveFile.h"
#include "common/environment.h"
#include "common/file_helpers.h"

#include <QDir>
#include <QFileInfo>

namespace vx::database {

namespace {

int directoryKind(int databaseKind)
{
    switch (databaseKind) {
    case 2: return common::environment::Diffusion;
    case 3: return common::environment::Physical;
    default: return common::environment::Thermodynamic;
    }
}

// The spelling on disk, or nothing when the path names no file.
QString existingFile(const QString& path)
{
    try {
        const QString resolved = common::CaseInsensitiveFile::resolvePath(path, QString());
        if (QFileInfo(resolved).isFile()) return resolved;
    } catch (const common::exc::AmbiguousPathException&) {
        // Several spellings that differ only in case: none of them is meant.
    }
    return {};
}

} // namespace

QStringList databaseSearchCandidates(const QString& name, int kind)
{
    const int dirKind = directoryKind(kind);
    QStringList folders;
    for (const QString& folder : {common::environment::dataSubDirectory(dirKind),
                                  common::environment::applicationSubDirectory(dirKind),
                                  common::environment::secondarySubDirectory(dirKind)}) {
        if (!folder.isEmpty() && !folders.contains(folder)) folders << folder;
    }

    const QString fileName = QDir::fromNativeSeparators(name);
    const int lastSlash = fileName.lastIndexOf('/');
    const int dot = fileName.lastIndexOf('.');
    const QString base = dot > lastSlash ? fileName.left(dot) : fileName;

    QStringList candidates;
    for (const QString& folder : folders) {
        for (const QString& sub : {QString(), QStringLiteral("examples")}) {
            const QString dir = common::joinPath(folder, sub);
            for (const QString& file : {base, fileName}) {
                const QString candidate = common::environment::normalizePath(common::joinPath(dir, file));
                if (!candidates.contains(candidate)) candidates << candidate;
            }
        }
    }
    return candidates;
}

QString findDatabaseFile(const QString& name, int kind)
{
    if (name.isEmpty()) return {};
    if (const QString direct = existingFile(name); !direct.isEmpty()) return direct;
    if (QDir::isAbsolutePath(QDir::fromNativeSeparators(name))) return {};
    for (const QString& candidate : databaseSearchCandidates(name, kind))
        if (const QString found = existingFile(candidate); !found.isEmpty()) return found;
    return {};
}

} // namespace vx::database
