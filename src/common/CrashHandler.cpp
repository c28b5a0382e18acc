#include "CrashHandler.h"

#include "path_markers.h"
#include "platform/crash_record.h"
#include "platform/stack_frames.h"
#include "report_flag.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace {

constexpr int kBacktraceFrames = 62;
constexpr int kMegabyteShift = 20;

void printLine(const QByteArray& text)
{
    std::fwrite(text.constData(), 1, std::size_t(text.size()), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

QString hex(std::uintptr_t value)
{
    return QString::number(quint64(value), 16);
}

} // namespace

CrashHandler& CrashHandler::instance()
{
    static CrashHandler handler;
    return handler;
}

CrashHandler::CrashHandler() : reportFlag(common::report::reportFlag())
{
    installCrashFilter();
}

void CrashHandler::installCrashFilter()
{
    common::platform::installFatalSignalHandler(QFile::encodeName(crashDumpPath()));
}

void CrashHandler::setDumpName(DumpName name)
{
    dumpName_.store(name);
    // The signal handler writes to a path fixed in advance.
    installCrashFilter();
}

QString CrashHandler::crashDumpPath() const
{
    const char* name = dumpName() == DumpName::Windowed ? "vxg.dmp" : "vxc.dmp";
    return QDir::toNativeSeparators(QStringLiteral("%1/%2").arg(
        common::platform::privateRecordDirectory(), QString::fromLatin1(name)));
}

QString CrashHandler::existingCrashDumpPath()
{
    const QString path = instance().crashDumpPath();
    return QFile::exists(path) ? path : QString();
}

void CrashHandler::writeDumpNow(const QString& message)
{
    writeCrashDump(message);
}

void CrashHandler::writeCrashDump(const QString& message)
{
    CrashHandler& handler = instance();
    const QString text = QStringLiteral("signal: none\nmessage: %1\nbacktrace:\n%2\n")
                             .arg(message, captureBacktrace().join(QLatin1Char('\n')));
    common::platform::writeCrashRecord(QFile::encodeName(handler.crashDumpPath()), text.toUtf8());
    reportCrash(handler.applicationDirectory, message);
}

void CrashHandler::reportCrash(const QString& applicationDirectory, const QString& message)
{
    const CrashHandler& handler = instance();
    const QString dump = existingCrashDumpPath();
    QStringList lines = captureBacktrace();
    for (QString& line : lines) line = common::markers::shortenPath(applicationDirectory, line);

    if (handler.crashDialogHook) {
        if (handler.stopLogThreadHook) handler.stopLogThreadHook();
        handler.crashDialogHook({message, lines, handler.lastScript, dump});
        return;
    }
    printLine("Application crashed:");
    printLine(" dump:" + dump.toUtf8());
    printLine(" backtrace:");
    for (const QString& line : lines) printLine(line.toLatin1());
}

QStringList CrashHandler::captureBacktrace()
{
    const QString applicationDirectory = instance().applicationDirectory;
    QStringList lines;
    for (const auto& frame : common::platform::captureStackFrames(kBacktraceFrames)) {
        // An address no symbol covers shows itself rather than a start.
        const QString name = frame.function.isEmpty() ? QStringLiteral("??") : frame.function;
        const std::uintptr_t start = frame.function.isEmpty() ? frame.address : frame.start;
        if (!frame.sourceFile.isEmpty()) {
            lines.append(QStringLiteral("%1 in %2: line: %3: address: 0x%4")
                             .arg(name,
                                  common::markers::shortenPath(applicationDirectory,
                                                               frame.sourceFile),
                                  QString::number(frame.line), hex(start)));
        } else {
            lines.append(QStringLiteral("%1, address 0x%2").arg(name, hex(start)));
        }
    }
    return lines;
}

QString CrashHandler::systemInformation()
{
    return formatSystemInformation(common::platform::readSystemFacts());
}

QString CrashHandler::formatSystemInformation(const common::platform::SystemFacts& facts)
{
    const std::uint64_t available = std::min(facts.availableMemory, facts.totalMemory);
    const std::uint64_t used = facts.totalMemory - available;
    const std::uint64_t load = facts.totalMemory ? used * 100 / facts.totalMemory : 0;
    return QStringLiteral("Processor: %1 - %2 cores\nMemory: %3MB of %4MB used (%5%)\n"
                          "        %6MB by Vantrel")
        .arg(facts.architecture)
        .arg(facts.logicalProcessors)
        .arg(used >> kMegabyteShift)
        .arg(facts.totalMemory >> kMegabyteShift)
        .arg(load)
        .arg(facts.residentMemory >> kMegabyteShift);
}
