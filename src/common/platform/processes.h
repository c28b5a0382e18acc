#pragma once

#include <QString>

#include <optional>

namespace common::platform {

// True while a process of that id exists, may be signalled by this process
// and has not ended (a zombie counts as ended). Ids of 0 and below are never
// running: the system reads them as process groups.
bool isProcessRunning(int pid);

// Whether a process other than this one runs an executable whose file name
// (without directory) is exactly `executable`; empty when the process list
// cannot be read.
std::optional<bool> isOtherProcessRunning(const QString& executable);

} // namespace common::platform
