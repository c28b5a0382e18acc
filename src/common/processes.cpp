#include "processes.h"

#include "platform/processes.h"

#include <QtGlobal>

namespace common::environment {

bool isProcessRunning(int pid)
{
    return platform::isProcessRunning(pid);
}

std::optional<bool> isOtherProcessRunning(const QString& executable)
{
    return platform::isOtherProcessRunning(executable);
}

bool appendToEnvironmentVariable(const char* name, const QByteArray& text)
{
    if (!name || !*name) return false;
    return qputenv(name, qgetenv(name) + text);
}

bool isHistoryWindowHidden()
{
    return false;
}

} // namespace common::environment
