#include "environment.h"

#include "CSettings.h"
#include "report_flag.h"

#include <QRegularExpression>

#include <array>
#include <atomic>

namespace common::environment {

namespace {

constexpr int kAllLocations = AppDir | UserDataDir | AppDirMarker | WorkingDirMarker | UserDirMarker;
constexpr int kKindCount = 16;

Directory makeEntry(const Directory* parent, int kind, const char* name, int locations)
{
    return Directory{parent, kind, QString::fromLatin1(name), locations};
}

// Indexed by kind. The parents point into the table itself, so it is built
// in place; kind 11 is a gap that answers like any unlisted kind.
const std::array<Directory, kKindCount>& catalogue()
{
    static const std::array<Directory, kKindCount> e{
        makeEntry(&Directory::none(), Root, "", kAllLocations),
        makeEntry(&e[Root], Database, "database", kAllLocations),
        makeEntry(&e[Database], Thermodynamic, "thermodynamic", kAllLocations),
        makeEntry(&e[Database], Diffusion, "diffusion", kAllLocations),
        makeEntry(&e[Database], Physical, "physical", kAllLocations),
        makeEntry(&e[Root], Include, "include", AppDir),
        makeEntry(&e[Root], Preset, "preset", kAllLocations),
        makeEntry(&e[Root], Scripts, "scripts", kAllLocations),
        makeEntry(&e[Scripts], FrameScripts, "frame_scripts", kAllLocations),
        makeEntry(&e[Scripts], ScriptMenu, "script_menu", kAllLocations),
        makeEntry(&e[ScriptMenu], Examples, "Examples", kAllLocations),
        makeEntry(&Directory::none(), -1, "", 0),
        makeEntry(&e[Root], Keys, "keys", kAllLocations),
        makeEntry(&e[Root], Log, "log", kAllLocations),
        makeEntry(&e[Root], Projects, "projects", UserDataDir),
        makeEntry(&e[Root], Modules, "modules", kAllLocations),
    };
    return e;
}

QString rootOf(int location)
{
    switch (location) {
    case AppDir: return applicationDirectory();
    case UserDataDir: return userDataDirectory();
    case AppDirMarker: return appDirMarkerRoot();
    case WorkingDirMarker: return workingDirMarkerRoot();
    case UserDirMarker: return userDirMarkerRoot();
    default: return {};
    }
}

QString folderUnder(const QString& root, int kind, int location)
{
    if (root.isEmpty()) return {};
    const Directory& entry = Directory::lookup(kind, location);
    if (entry.kind < 0) return {};
    return normalizePath(root + QLatin1Char('/') + entry.path());
}

QString subDirectory(int kind, int location) { return folderUnder(rootOf(location), kind, location); }

// Every kind's folder under one location; the root is read once per list.
QStringList everyKindUnder(int location)
{
    QStringList folders;
    const QString root = rootOf(location);
    if (root.isEmpty()) return folders;
    for (int kind = 0; kind < kKindCount; ++kind) {
        const QString folder = folderUnder(root, kind, location);
        if (!folder.isEmpty()) folders << folder;
    }
    return folders;
}

QStringList overKinds(const DirectoryKinds& kinds, int location)
{
    QStringList folders;
    for (const int kind : kinds) folders << subDirectory(kind, location);
    folders.removeDuplicates();
    return folders;
}

QStringList deduplicated(QStringList list)
{
    list.removeDuplicates();
    return list;
}

// The three marker lists of the kinds, as a shown report lays them out;
// duplicates across the three stay.
QStringList markerSubDirectories(const DirectoryKinds& kinds)
{
    return appDirMarkerSubDirectories(kinds) + userDirMarkerSubDirectories(kinds)
           + workingDirMarkerSubDirectories(kinds);
}

// The first non-empty folder of the kind among the steps.
QString firstNonEmpty(int kind, std::initializer_list<QString (*)(int)> steps)
{
    for (const auto step : steps)
        if (QString folder = step(kind); !folder.isEmpty()) return folder;
    return {};
}

// The first non-empty list of every kind's folder among the locations.
QStringList firstNonEmptyList(std::initializer_list<int> locations)
{
    for (const int location : locations)
        if (QStringList folders = everyKindUnder(location); !folders.isEmpty()) return folders;
    return {};
}

bool showingReport() { return report::reportFlag().load(); }

QString markerRoot(const char* marker)
{
    const QString working = workingDirectory();
    // Without a working directory a marker root would land at "/".
    if (working.isEmpty()) return {};
    return normalizePath(working + QLatin1Char('/') + QLatin1String(marker));
}

} // namespace

const Directory& Directory::none()
{
    static const Directory entry{&entry, -1, QString(), 0};
    return entry;
}

const Directory& Directory::lookup(int kind, int location)
{
    if (kind < 0 || kind >= kKindCount) return none();
    const Directory& entry = catalogue()[kind];
    return (entry.locations & location) != 0 ? entry : none();
}

QString Directory::path() const
{
    QString parentPath;
    if (parent != &none()) parentPath = parent->path();
    return parentPath + QLatin1Char('/') + name;
}

std::vector<Directory> directoryEntries(int kind)
{
    if (showingReport())
        return {Directory::lookup(kind, AppDirMarker), Directory::lookup(kind, WorkingDirMarker),
                Directory::lookup(kind, UserDirMarker)};
    return {Directory::lookup(kind, AppDir), Directory::lookup(kind, UserDataDir)};
}

QString normalizePath(const QString& path)
{
    static const QRegularExpression runs(QStringLiteral("/{2,}"));
    QString result = path;
    return result.replace(runs, QStringLiteral("/"));
}

namespace {

constinit std::atomic<const QString& (*)()> applicationSource{nullptr};
constinit std::atomic<const QString& (*)()> workingSource{nullptr};

} // namespace

void setDirectorySource(DirectorySource source)
{
    applicationSource.store(source.application);
    workingSource.store(source.working);
}

QString applicationDirectory()
{
    const auto source = applicationSource.load();
    return source ? source() : QString();
}

QString workingDirectory()
{
    const auto source = workingSource.load();
    return source ? source() : QString();
}

QString userDataDirectory()
{
    return CSettings::instance()->value(QStringLiteral("UserDataDirectory")).toString();
}

QString appDirMarkerRoot() { return markerRoot("APP_DIR"); }
QString workingDirMarkerRoot() { return markerRoot("WORKING_DIR"); }
QString userDirMarkerRoot() { return markerRoot("USER_DIR"); }

QString applicationSubDirectory(int kind) { return subDirectory(kind, AppDir); }
QString userDataSubDirectory(int kind) { return subDirectory(kind, UserDataDir); }
QString appDirMarkerSubDirectory(int kind) { return subDirectory(kind, AppDirMarker); }
QString workingDirMarkerSubDirectory(int kind) { return subDirectory(kind, WorkingDirMarker); }
QString userDirMarkerSubDirectory(int kind) { return subDirectory(kind, UserDirMarker); }

QString dataSubDirectory(int kind)
{
    if (showingReport())
        return firstNonEmpty(kind, {userDirMarkerSubDirectory, workingDirMarkerSubDirectory, appDirMarkerSubDirectory});
    return firstNonEmpty(kind, {userDataSubDirectory, primarySubDirectory});
}

QString primarySubDirectory(int kind)
{
    return showingReport() ? userDataSubDirectory(kind) : applicationSubDirectory(kind);
}

QString secondarySubDirectory(int kind)
{
    return showingReport() ? applicationSubDirectory(kind) : QString();
}

QStringList applicationSubDirectories() { return everyKindUnder(AppDir); }
QStringList userDataSubDirectories() { return everyKindUnder(UserDataDir); }

QStringList primarySubDirectories()
{
    return showingReport() ? everyKindUnder(WorkingDirMarker) : applicationSubDirectories();
}

QStringList secondarySubDirectories()
{
    return showingReport() ? everyKindUnder(AppDirMarker) : QStringList();
}

QStringList dataSubDirectories()
{
    if (showingReport())
        return firstNonEmptyList({UserDirMarker, WorkingDirMarker, AppDirMarker});
    // With the flag clear the primary list is the application's.
    return firstNonEmptyList({UserDataDir, AppDir});
}

QStringList allSubDirectories()
{
    if (showingReport())
        return everyKindUnder(AppDirMarker) + everyKindUnder(WorkingDirMarker) + everyKindUnder(UserDirMarker);
    return deduplicated(applicationSubDirectories() + userDataSubDirectories());
}

QStringList applicationSubDirectories(const DirectoryKinds& kinds) { return overKinds(kinds, AppDir); }
QStringList userDataSubDirectories(const DirectoryKinds& kinds) { return overKinds(kinds, UserDataDir); }
QStringList appDirMarkerSubDirectories(const DirectoryKinds& kinds) { return overKinds(kinds, AppDirMarker); }
QStringList workingDirMarkerSubDirectories(const DirectoryKinds& kinds) { return overKinds(kinds, WorkingDirMarker); }
QStringList userDirMarkerSubDirectories(const DirectoryKinds& kinds) { return overKinds(kinds, UserDirMarker); }

QStringList allSubDirectories(const DirectoryKinds& kinds)
{
    if (showingReport()) return markerSubDirectories(kinds);
    return deduplicated(userDataSubDirectories(kinds) + applicationSubDirectories(kinds));
}

QStringList secondarySubDirectories(const DirectoryKinds&) { return {}; }

QStringList applicationSubDirectories(int kind) { return applicationSubDirectories(DirectoryKinds{kind}); }
QStringList userDataSubDirectories(int kind) { return userDataSubDirectories(DirectoryKinds{kind}); }

QStringList allSubDirectories(int kind)
{
    if (showingReport()) return markerSubDirectories(DirectoryKinds{kind});
    return deduplicated(applicationSubDirectories(kind) + userDataSubDirectories(kind));
}

QStringList secondarySubDirectories(int) { return {}; }

} // namespace common::environment
