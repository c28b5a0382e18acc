#pragma once

// Path markers hide the user's directories in texts that leave the machine:
// file names and contents of problem reports and the file names of crash
// back-traces. A directory at the start of a path becomes "APP_DIR",
// "USER_DIR", "WORKING_DIR" or "TEMP_DIR"; a path that only shares leading
// parts with one is written relative to it, one "BACK/" per level up. The
// markers work one way only. Paths use "/"; runs of "/" count as one.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace common::markers {

// The user data and working directories as they were at their first use;
// later changes do not reach the markers. Empty while unset.
const QString& cachedUserDataDirectory();
const QString& cachedWorkingDirectory();

// The path with its leading directory replaced by a marker: the application
// directory (as the caller holds it), the temporary, the user data and the
// working directory are tested in this order, case-sensitively. Otherwise
// the directory sharing the most leading parts (compared ignoring case)
// gives a relative form ending in "/"; scores tie to WORKING_DIR, then
// USER_DIR, then APP_DIR. A path sharing nothing comes back as given.
QString shortenPath(const QString& applicationDirectory, const QString& path);

// Replaces the application, user data and working directories inside file
// content by their markers, then their ancestors by marker and BACK steps.
// Byte-wise and case-sensitive; the bare root "/" is never replaced.
void shortenPathsInContent(const QString& applicationDirectory, QByteArray& content);

// One candidate of shortenPath: the score is the directory's part count, or
// 0 (with an empty text) when the directory is empty or shares no leading
// part with the path.
struct ParentSteps
{
    int score = 0;
    QString text;
};
ParentSteps shortenByParentSteps(const QStringList& pathParts, const QString& directory, const QString& marker);

} // namespace common::markers
