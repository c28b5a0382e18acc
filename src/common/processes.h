#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace common::environment {

// Whether the process with this id runs; false for ids of 0 and below, for
// ended processes (zombies included) and for processes of other users.
bool isProcessRunning(int pid);

// Whether another process runs an executable with exactly this file name
// (case-sensitive, no directory); empty when the process list cannot be read.
std::optional<bool> isOtherProcessRunning(const QString& executable);

// Appends `text` to the variable (no separator is added) for this process and
// the processes it starts; an unset variable becomes `text`.
bool appendToEnvironmentVariable(const char* name, const QByteArray& text);

// The command-history window hides itself while this is true; never here.
bool isHistoryWindowHidden();

} // namespace common::environment
