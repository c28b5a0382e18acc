#include "platform/system_facts.h"

#include <QByteArray>
#include <QFile>
#include <QList>

#include <sys/utsname.h>
#include <unistd.h>

namespace common::platform {

namespace {

QString architectureOf(const char* machine)
{
    const QByteArray m(machine);
    if (m == "x86_64") return QStringLiteral("x86_64");
    if (m == "i386" || m == "i486" || m == "i586" || m == "i686") return QStringLiteral("x86");
    return QStringLiteral("unknown");
}

QByteArray readProcFile(const char* path)
{
    QFile file(QString::fromLatin1(path));
    // Files under /proc report size 0, so read until the end.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A "<Key>: <n> kB" line of /proc/meminfo, in bytes.
std::uint64_t memInfoBytes(const QByteArray& memInfo, const QByteArray& key)
{
    for (const QByteArray& line : memInfo.split('\n')) {
        if (!line.startsWith(key + ':')) continue;
        const QList<QByteArray> fields = line.mid(key.size() + 1).simplified().split(' ');
        return fields.value(0).toULongLong() * 1024;
    }
    return 0;
}

} // namespace

SystemFacts readSystemFacts()
{
    SystemFacts facts;
    utsname name{};
    facts.architecture = uname(&name) == 0 ? architectureOf(name.machine)
                                           : QStringLiteral("unknown");
    const long processors = sysconf(_SC_NPROCESSORS_ONLN);
    facts.logicalProcessors = processors > 0 ? int(processors) : 0;

    const QByteArray memInfo = readProcFile("/proc/meminfo");
    facts.totalMemory = memInfoBytes(memInfo, "MemTotal");
    facts.availableMemory = memInfoBytes(memInfo, "MemAvailable");

    // statm: total and resident size, in pages.
    const QList<QByteArray> statm = readProcFile("/proc/self/statm").simplified().split(' ');
    const long pageSize = sysconf(_SC_PAGESIZE);
    const std::uint64_t pageBytes = pageSize > 0 ? std::uint64_t(pageSize) : 0;
    facts.residentMemory = statm.value(1).toULongLong() * pageBytes;
    return facts;
}

} // namespace common::platform
