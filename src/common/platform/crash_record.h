#pragma once

#include <QByteArray>
#include <QString>

namespace common::platform {

// The folder for crash records, which only this user may read:
// $XDG_RUNTIME_DIR when it names a folder, else the application's cache
// folder (created with mode 0700 when missing).
QString privateRecordDirectory();

// Writes a crash record: `text`, then "maps:" and the process's memory map.
// Whatever lies at `path` (an older record, a planted link) is removed first,
// the new file is created with mode 0600 and never through a link. False when
// the file cannot be created.
bool writeCrashRecord(const QByteArray& path, const QByteArray& text);

// Installs the handler of the fatal signals (SIGSEGV, SIGBUS, SIGFPE, SIGILL,
// SIGABRT) on an alternate stack, keeping the previous actions. On a signal it
// writes a record to `recordPath` (signal, address, raw back-trace, memory
// map) and the crash headings with the raw back-trace to standard error, then
// restores the previous action and raises the signal again. A second call only
// replaces the record path.
void installFatalSignalHandler(const QByteArray& recordPath);

} // namespace common::platform
