#pragma once

#include "platform/system_facts.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

class CSettings;

// The process-wide crash-handler record. Building it installs the handler of
// fatal signals, which leaves a private crash record behind and prints a
// short report with the raw back-trace to standard error. Anything more (the
// windowed program's crash dialog) cannot run in a signal handler: it runs
// from writeDumpNow, or at the next start when existingCrashDumpPath finds
// the record.
class CrashHandler
{
public:
    // What the crash dialog is shown.
    struct CrashReport
    {
        QString message;
        QStringList backtrace;
        QString lastScript;
        QString dumpPath;
    };

    // The record's name: "vxc.dmp" for the library, "vxg.dmp" for the
    // windowed program.
    enum class DumpName { Console, Windowed };

    // The one handler, built on first use (thread-safe) and kept to process exit.
    static CrashHandler& instance();

    CrashHandler(const CrashHandler&) = delete;
    CrashHandler& operator=(const CrashHandler&) = delete;

    // --- the record ---------------------------------------------------------
    // The directory that back-traces and reports call APP_DIR; empty in the library.
    QString applicationDirectory;
    // The script last run or opened (windowed program).
    QString lastScript;
    // The settings store; the application object puts it here.
    CSettings* settings = nullptr;
    // Set while the windowed program shows a problem report. The same flag as
    // common::report::reportFlag, which can be read without building the handler.
    std::atomic<bool>& reportFlag;

    // --- switches of the windowed program -------------------------------------
    void setDumpName(DumpName name);
    DumpName dumpName() const { return dumpName_.load(); }
    // Shows the crash dialog; when set, reportCrash calls it instead of
    // printing to standard error.
    std::function<void(const CrashReport&)> crashDialogHook;
    // Stops the event-log writer thread before the dialog is shown.
    std::function<void()> stopLogThreadHook;

    // --- operations ------------------------------------------------------------
    // Writes a record (no signal; the message and the symbolic back-trace),
    // then reports the crash. For faults that were caught but must still be
    // reported.
    static void writeDumpNow(const QString& message);
    static void writeCrashDump(const QString& message);

    // The dialog hook when one is set (after the log-thread hook); otherwise
    // "Application crashed:", " dump:" with the record's path and
    // " backtrace:" with one line per frame, to standard error.
    static void reportCrash(const QString& applicationDirectory, const QString& message);

    // The calling thread's frames, innermost first, at most 62:
    // "%1 in %2: line: %3: address: 0x%4" (function, shortened source file,
    // line, the function's start address) or "%1, address 0x%2" when no
    // source line is known; "??" names an address no symbol covers.
    static QStringList captureBacktrace();

    // "Processor: ... cores", "Memory: ...MB of ...MB used (..%)" and the
    // memory this process uses.
    static QString systemInformation();
    static QString formatSystemInformation(const common::platform::SystemFacts& facts);

    // The record's path, whether or not the file exists.
    QString crashDumpPath() const;
    // The record's path when the file exists, else empty.
    static QString existingCrashDumpPath();

private:
    CrashHandler();
    ~CrashHandler() = default;

    void installCrashFilter();

    std::atomic<DumpName> dumpName_{DumpName::Console};
};
