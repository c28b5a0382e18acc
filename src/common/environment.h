#pragma once

// The catalogue of the system's well-known folders and the functions that
// compose their paths. Subsystems ask for a folder by kind instead of
// building paths themselves; look-ups for a file of a kind go through
// dataSubDirectory, primarySubDirectory and secondarySubDirectory, in this
// order. Paths use "/" throughout. Nothing here checks that a folder exists.

#include <QString>
#include <QStringList>

#include <vector>

namespace common::environment {

// The places a folder of the catalogue can lie in; bit values, combined in masks.
enum Location : int {
    AppDir = 1,           // the stored application directory
    UserDataDir = 2,      // the setting "UserDataDirectory"
    AppDirMarker = 4,     // <working directory>/APP_DIR of an unpacked report
    WorkingDirMarker = 8, // <working directory>/WORKING_DIR
    UserDirMarker = 16,   // <working directory>/USER_DIR
};

// The kinds of the catalogue. 11 is not used.
enum DirectoryKind : int {
    Root = 0,
    Database = 1,
    Thermodynamic = 2,
    Diffusion = 3,
    Physical = 4,
    Include = 5,
    Preset = 6,
    Scripts = 7,
    FrameScripts = 8,
    ScriptMenu = 9,
    Examples = 10,
    Keys = 12,
    Log = 13,
    Projects = 14,
    Modules = 15,
};

using DirectoryKinds = std::vector<int>;

// One entry of the catalogue.
struct Directory
{
    const Directory* parent; // the root's parent is the none entry
    int kind;
    QString name;            // empty for the root
    int locations;           // mask of Location bits

    // The entry a look-up gives when a kind has no folder in a location:
    // kind -1, no name, no location, itself as parent.
    static const Directory& none();

    // The kind's entry when it exists in the location (one bit), else none().
    static const Directory& lookup(int kind, int location);

    // The path below a location root, each folder preceded by "/": the root's
    // path is "/", that of Thermodynamic "//database/thermodynamic" before
    // the runs are collapsed by the callers.
    QString path() const;
};

// The kind's entries for the application and the user data directory (for
// the three report folders while a problem report is shown); the none entry
// stands in where the kind does not exist.
std::vector<Directory> directoryEntries(int kind);

// Collapses every run of "/" into one.
QString normalizePath(const QString& path);

// The application and the working directory are stored by the application;
// it installs their source at load (app/app_services.cpp). Without a source
// both are empty.
struct DirectorySource
{
    const QString& (*application)();
    const QString& (*working)();
};
void setDirectorySource(DirectorySource source);
QString workingDirectory();

// Location roots, read anew on every call. A marker root is empty while no
// working directory is stored.
QString applicationDirectory();
QString userDataDirectory();
QString appDirMarkerRoot();
QString workingDirMarkerRoot();
QString userDirMarkerRoot();

// The kind's folder under one location; empty when the root is empty or the
// kind has no folder there.
QString applicationSubDirectory(int kind);
QString userDataSubDirectory(int kind);
QString appDirMarkerSubDirectory(int kind);
QString workingDirMarkerSubDirectory(int kind);
QString userDirMarkerSubDirectory(int kind);

// The three steps of a look-up by kind.
QString dataSubDirectory(int kind);
QString primarySubDirectory(int kind);
QString secondarySubDirectory(int kind);

// Every kind's folder under a location, in ascending kind order.
QStringList applicationSubDirectories();
QStringList userDataSubDirectories();
QStringList primarySubDirectories();
QStringList secondarySubDirectories();
QStringList dataSubDirectories();
QStringList allSubDirectories();

// The folders of the given kinds, in the given order, empty texts included,
// duplicates removed. Note the orders of allSubDirectories: user data first
// for a list of kinds, application first for one kind.
QStringList applicationSubDirectories(const DirectoryKinds& kinds);
QStringList userDataSubDirectories(const DirectoryKinds& kinds);
QStringList appDirMarkerSubDirectories(const DirectoryKinds& kinds);
QStringList workingDirMarkerSubDirectories(const DirectoryKinds& kinds);
QStringList userDirMarkerSubDirectories(const DirectoryKinds& kinds);
QStringList allSubDirectories(const DirectoryKinds& kinds);
QStringList secondarySubDirectories(const DirectoryKinds& kinds);

QStringList applicationSubDirectories(int kind);
QStringList userDataSubDirectories(int kind);
QStringList allSubDirectories(int kind);
QStringList secondarySubDirectories(int kind);

} // namespace common::environment
