#include "remembered_files.h"

#include <QDir>
#include <QMutex>
#include <QMutexLocker>

#include <algorithm>

namespace {

QList<QRegExp> makePatterns(std::initializer_list<const char*> texts)
{
    QList<QRegExp> patterns;
    for (const char* text : texts) {
        patterns.append(QRegExp(QString::fromLatin1(text), Qt::CaseSensitive, QRegExp::RegExp));
    }
    return patterns;
}

// The leading ".*" makes a pattern match any name that ends with its text.
bool matchesAny(const QList<QRegExp>& patterns, const QString& name)
{
    return std::any_of(patterns.cbegin(), patterns.cend(), [&](const QRegExp& pattern) {
        // indexIn keeps the match as state; work on a copy so the shared
        // patterns stay read-only.
        QRegExp probe(pattern);
        return probe.indexIn(name, 0, QRegExp::CaretAtZero) != -1;
    });
}

struct RememberedList
{
    QMutex mutex;
    QStringList names;
};

RememberedList& rememberedList()
{
    static RememberedList list;
    return list;
}

} // namespace

QStringList rememberedFiles()
{
    RememberedList& list = rememberedList();
    QMutexLocker lock(&list.mutex);
    return list.names;
}

const QList<QRegExp>& notRememberedPatterns()
{
    static const QList<QRegExp> patterns = makePatterns({".*autoopen.vxs$", ".*autonew.vxs$"});
    return patterns;
}

const QList<QRegExp>& keptOnWorkspaceClosePatterns()
{
    static const QList<QRegExp> patterns =
        makePatterns({".*vx_log.*.txt$", ".*defaults.txt$", ".*user_defaults.txt$"});
    return patterns;
}

void rememberFile(const QString& name)
{
    const QString native = QDir::toNativeSeparators(name);
    if (matchesAny(notRememberedPatterns(), native)) return;
    RememberedList& list = rememberedList();
    QMutexLocker lock(&list.mutex);
    if (!list.names.contains(native)) list.names.append(native);
}

void forgetRememberedFile(const QString& name)
{
    RememberedList& list = rememberedList();
    QMutexLocker lock(&list.mutex);
    list.names.removeAll(QDir::toNativeSeparators(name));
}

void pruneRememberedFilesOnWorkspaceClose()
{
    const QList<QRegExp>& kept = keptOnWorkspaceClosePatterns();
    RememberedList& list = rememberedList();
    QMutexLocker lock(&list.mutex);
    list.names.removeIf([&](const QString& name) { return !matchesAny(kept, name); });
}
