#pragma once

// Problem reports (".vxr"): one compressed file with what a user can send
// about a crash or a problem. Layout, big-endian as QDataStream writes it:
// "_VXR_" and a zero byte, the format version 1 (i32), then one byte block
// (u32 length) holding the qCompress form of the records. A record is an i32
// kind and its payload: 1 version text, 2 system text, 3 back-trace lines,
// 4 script name and content, 5 message, 6 marked path and content (one per
// further file), 7 crash dump. Directory names inside are hidden by the path
// markers.

#include <QByteArray>
#include <QDataStream>
#include <QString>
#include <QStringList>

#include <functional>

namespace common::report {

// Writes a report of the given items. `target` names the report file (the
// log folder and a default name "report-dd-MM-yyyy-hh-mm.vxr" when empty, a
// new temporary folder when that is missing too; `temporaryLocation` tells
// which); ".vxr" is appended when missing. On success `target` holds the
// report's path, on failure the error text. The writer is off unless
// switched on: then it writes nothing and answers false.
bool writeProblemReport(const QString& applicationDirectory, const QString& version, const QString& system,
                        const QStringList& backtrace, const QString& scriptPath, const QString& dumpPath,
                        const QString& message, const QStringList& files, QString& target,
                        bool& temporaryLocation);

// Appends the record of one further file (kind 6); nothing when it cannot
// be opened. Texts and scripts have their directories marked inside too.
void writeReportFileEntry(const QString& applicationDirectory, QDataStream& records, const QString& path);

// Unpacks the report into a folder beside it, named by the file name up to
// its first ".vxr". Files already there are never overwritten, and no entry
// is written outside that folder or through a symbolic link. On success
// `name` holds the absolute path of the unpacked script (when there is one);
// on failure the error text, or is left unchanged when the report cannot be
// opened or its data are broken. `writtenFiles` receives the further files
// and the dump written by this call.
bool readProblemReport(const QString& reportPath, QString& version, QString& system, QStringList& backtrace,
                       QString& message, QString& name, QStringList& writtenFiles);

// The writer is a feature of the windowed program; the library keeps it off.
void setReportWriterEnabled(bool enabled);
bool reportWriterEnabled();

// Asks the user for a report file name when the log folder cannot be
// created; answers an empty text when cancelled or when no hook is set.
using SaveAsHook = std::function<QString(const QString& title, const QString& filter, const QString& directory)>;
void setSaveAsHook(SaveAsHook hook);

} // namespace common::report
