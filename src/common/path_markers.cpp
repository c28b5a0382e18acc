#include "path_markers.h"

#include "environment.h"

#include <QDir>

#include <algorithm>
#include <array>

namespace common::markers {

namespace {

constexpr QChar kSeparator = QLatin1Char('/');
constexpr QLatin1String kBack("BACK/");

QString markerFor(const QString& directory, const QString& applicationDirectory)
{
    if (directory == applicationDirectory) return QStringLiteral("APP_DIR");
    if (directory == cachedUserDataDirectory()) return QStringLiteral("USER_DIR");
    return QStringLiteral("WORKING_DIR");
}

} // namespace

const QString& cachedUserDataDirectory()
{
    static const QString directory = environment::normalizePath(environment::userDataDirectory());
    return directory;
}

const QString& cachedWorkingDirectory()
{
    static const QString directory = environment::normalizePath(environment::workingDirectory());
    return directory;
}

ParentSteps shortenByParentSteps(const QStringList& pathParts, const QString& directory, const QString& marker)
{
    if (directory.isEmpty()) return {};
    const QStringList directoryParts = directory.split(kSeparator);
    const qsizetype shorter = std::min(pathParts.size(), directoryParts.size());
    qsizetype shared = 0;
    while (shared < shorter && pathParts[shared].compare(directoryParts[shared], Qt::CaseInsensitive) == 0)
        ++shared;
    if (shared == 0) return {};

    QString text = marker + kSeparator;
    for (qsizetype i = shared; i < directoryParts.size(); ++i) text += kBack;
    for (qsizetype i = shared; i < pathParts.size(); ++i) text += pathParts[i] + kSeparator;
    return {static_cast<int>(directoryParts.size()), text};
}

QString shortenPath(const QString& applicationDirectory, const QString& path)
{
    if (path.isEmpty()) return path;
    const QString p = environment::normalizePath(path);
    const QString a = environment::normalizePath(applicationDirectory);
    const QString& u = cachedUserDataDirectory();
    const QString& w = cachedWorkingDirectory();
    const QString t = environment::normalizePath(QDir::tempPath());

    const std::array<std::pair<const QString&, const char*>, 4> prefixes{{
        {a, "APP_DIR"}, {t, "TEMP_DIR"}, {u, "USER_DIR"}, {w, "WORKING_DIR"}}};
    for (const auto& [directory, marker] : prefixes)
        if (!directory.isEmpty() && p.startsWith(directory))
            return QString(p).replace(directory, QLatin1String(marker));

    const QStringList parts = p.split(kSeparator);
    const ParentSteps app = shortenByParentSteps(parts, a, QStringLiteral("APP_DIR"));
    const ParentSteps user = shortenByParentSteps(parts, u, QStringLiteral("USER_DIR"));
    const ParentSteps working = shortenByParentSteps(parts, w, QStringLiteral("WORKING_DIR"));
    // The highest score wins; ties go to the working, then the user data
    // directory, and a score of 0 never wins.
    if (app.score > user.score) return app.score > working.score ? app.text : working.text;
    if (user.score > working.score) return user.text;
    return working.score > 0 ? working.text : path;
}

void shortenPathsInContent(const QString& applicationDirectory, QByteArray& content)
{
    const QString a = environment::normalizePath(applicationDirectory);
    const std::array<QString, 3> directories{a, cachedUserDataDirectory(), cachedWorkingDirectory()};

    for (const QString& directory : directories)
        if (!directory.isEmpty())
            content.replace(directory.toUtf8(), markerFor(directory, a).toUtf8());

    // Ancestors after whole directories, so an ancestor the application
    // directory shares with another is written relative to APP_DIR.
    for (const QString& directory : directories) {
        if (directory.isEmpty()) continue;
        const QStringList parts = directory.split(kSeparator);
        QString text = markerFor(directory, a) + kSeparator;
        for (qsizetype up = 1; up < parts.size(); ++up) {
            text += kBack;
            const QString prefix = parts.mid(0, parts.size() - up).join(kSeparator) + kSeparator;
            // The bare root would mark every "/" of the content.
            if (prefix == kSeparator) continue;
            content.replace(prefix.toUtf8(), text.toUtf8());
        }
    }
}

} // namespace common::markers
