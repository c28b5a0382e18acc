#include "platform/processes.h"

#include <QByteArray>
#include <QFile>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include <dirent.h>
#include <signal.h>
#include <unistd.h>

namespace common::platform {

namespace {

QByteArray procPath(long pid, const char* entry)
{
    return QByteArray("/proc/") + QByteArray::number(qlonglong(pid)) + '/' + entry;
}

// The state letter of /proc/<pid>/stat: it follows the last ")" because the
// command name before it may itself hold brackets and blanks.
char processState(int pid)
{
    QFile stat(QString::fromLatin1(procPath(pid, "stat")));
    if (!stat.open(QIODevice::ReadOnly)) return '?';
    const QByteArray text = stat.readAll();
    const qsizetype close = text.lastIndexOf(')');
    if (close < 0 || close + 2 >= text.size()) return '?';
    return text.at(close + 2);
}

QByteArray baseName(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash < 0 ? path : path.mid(slash + 1);
}

// The executable's file name: the target of "exe" (which other users'
// processes do not show), else argv[0]. Never "comm", which the system cuts
// to 15 characters.
QByteArray executableName(long pid)
{
    char target[PATH_MAX];
    const ssize_t n = readlink(procPath(pid, "exe").constData(), target, sizeof target);
    if (n > 0) {
        QByteArray path(target, n);
        // A replaced or removed executable still runs under its old name.
        static const QByteArray deleted(" (deleted)");
        if (path.endsWith(deleted)) path.chop(deleted.size());
        return baseName(path);
    }
    QFile cmdline(QString::fromLatin1(procPath(pid, "cmdline")));
    if (!cmdline.open(QIODevice::ReadOnly)) return {};
    const QByteArray args = cmdline.readAll();
    return baseName(args.left(args.indexOf('\0') < 0 ? args.size() : args.indexOf('\0')));
}

long numericName(const char* name)
{
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(name, &end, 10);
    if (errno != 0 || end == name || *end != '\0' || value <= 0) return -1;
    return value;
}

} // namespace

bool isProcessRunning(int pid)
{
    if (pid <= 0) return false;
    // EPERM (another user's process) counts as not running, as a query that
    // may not open the process does.
    if (kill(pid, 0) != 0) return false;
    return processState(pid) != 'Z';
}

std::optional<bool> isOtherProcessRunning(const QString& executable)
{
    DIR* proc = opendir("/proc");
    if (!proc) return std::nullopt;
    const QByteArray wanted = executable.toLocal8Bit();
    const long self = getpid();
    bool found = false;
    while (const dirent* entry = readdir(proc)) {
        const long pid = numericName(entry->d_name);
        if (pid < 0 || pid == self) continue;
        const QByteArray name = executableName(pid);
        // Kernel threads have neither an executable nor arguments.
        if (!name.isEmpty() && name == wanted) {
            found = true;
            break;
        }
    }
    closedir(proc);
    return found;
}

} // namespace common::platform
