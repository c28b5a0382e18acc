#pragma once

// The user's own data folder, named by the setting "UserDataDirectory". It
// repeats the application's folder tree for the user's databases, presets,
// scripts, keys, logs, modules and projects.

#include <QString>

namespace common::environment {

// Stores the path under "UserDataDirectory", replacing an earlier value.
void setUserDataDirectory(const QString& path);

// True when the setting names an existing directory.
bool userDataDirectoryExists();

// Creates every catalogue folder of the user data directory and seeds the
// user defaults file from the application's template. Without force an
// existing template copy ends the call with true; with force it is replaced.
// A file of the user's is never overwritten. False while the setting is
// empty (nothing is created then), when a folder cannot be created, or when
// the template is missing or cannot be copied.
bool createUserDataDirectory(bool force);

// The folder name proposed for a new user data directory: "VantrelUserData".
const QString& defaultUserDataFolderName();

} // namespace common::environment
