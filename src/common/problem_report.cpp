#include "problem_report.h"

#include "environment.h"
#include "path_markers.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryDir>

#include <atomic>
#include <cstring>

namespace common::report {

namespace {

enum RecordKind : qint32 {
    VersionRecord = 1,
    SystemRecord = 2,
    BacktraceRecord = 3,
    ScriptRecord = 4,
    MessageRecord = 5,
    FileRecord = 6,
    DumpRecord = 7,
};

constexpr char kMagic[6] = {'_', 'V', 'X', 'R', '_', '\0'};
constexpr qint32 kFormatVersion = 1;
constexpr QLatin1String kExtension(".vxr");

std::atomic<bool>& writerEnabled()
{
    static std::atomic<bool> enabled{false};
    return enabled;
}

struct SaveAsState
{
    QMutex mutex;
    SaveAsHook hook;
};

SaveAsState& saveAsState()
{
    static SaveAsState state;
    return state;
}

QString askSaveAs()
{
    SaveAsState& state = saveAsState();
    QMutexLocker lock(&state.mutex);
    if (!state.hook) return {};
    return state.hook(QStringLiteral("Save As"), QStringLiteral("Vantrel Report (*.vxr)"),
                      markers::cachedWorkingDirectory());
}

QString defaultReportName()
{
    return QStringLiteral("report-%1.vxr").arg(QDateTime::currentDateTime().toString(QStringLiteral("dd-MM-yyyy-hh-mm")));
}

QString couldNotOpen(const QString& path) { return QStringLiteral("could not open \"%1\"").arg(path); }

// Opens the script where the user most likely meant it: as given, under the
// working directory, and for command scripts in the scripts folders.
bool openScript(QFile& script, const QString& scriptPath)
{
    QStringList candidates{scriptPath};
    const auto under = [&](const QString& folder) {
        if (!folder.isEmpty()) candidates << QStringLiteral("%1/%2").arg(folder, scriptPath);
    };
    under(environment::workingDirectory());
    if (scriptPath.endsWith(QLatin1String(".vxs"))) {
        under(environment::dataSubDirectory(environment::Scripts));
        under(environment::primarySubDirectory(environment::Scripts));
    }
    for (const QString& candidate : candidates) {
        script.setFileName(candidate);
        if (script.open(QIODevice::ReadOnly)) return true;
    }
    return false;
}

// --- unpacking -------------------------------------------------------------

enum class Outcome { Written, Skipped, Failed };

// A path named by the report, as a "/" path relative to the unpack folder,
// or empty when it is not one: an absolute path, a drive, a network path or
// a parent step could lead outside.
QString safeRelativePath(QString path)
{
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:"));
    if (path.isEmpty() || path.startsWith(QLatin1Char('/')) || drive.match(path).hasMatch()) return {};
    const QStringList parts = path.split(QLatin1Char('/'));
    if (parts.contains(QStringLiteral(".."))) return {};
    return QDir::cleanPath(path);
}

// The absolute path of `relative` inside `folder`, or empty when it would lie
// elsewhere.
QString insideFolder(const QDir& folder, const QString& relative)
{
    const QString root = folder.absolutePath();
    const QString full = QDir::cleanPath(folder.filePath(relative));
    return full.startsWith(root + QLatin1Char('/')) ? full : QString();
}

// Creates the folders from `root` down to `folder`, refusing to pass through
// a symbolic link: an entry must not be redirected outside the unpack folder.
Outcome makeFolders(const QString& root, const QString& folder)
{
    QString current = root;
    for (const QStringView part : QStringView(folder).mid(root.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        current += QLatin1Char('/');
        current += part;
        const QFileInfo info(current);
        if (info.isSymLink()) return Outcome::Skipped;
        if (info.isDir()) continue;
        if (info.exists() || !QDir().mkdir(current)) return Outcome::Failed;
    }
    return Outcome::Written;
}

// Writes a new file; an existing one (a link included) is left alone. The
// exclusive creation refuses a link planted after the check as well.
Outcome writeNewFile(const QString& path, const QByteArray& content)
{
    const QFileInfo info(path);
    if (info.exists() || info.isSymLink()) return Outcome::Skipped;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return Outcome::Failed;
    const bool written = file.write(content) == content.size();
    file.close();
    return written && file.error() == QFileDevice::NoError ? Outcome::Written : Outcome::Failed;
}

// Writes a file named by the report below the unpack folder, creating its
// folders; unsafe names are skipped like existing files.
Outcome writeEntry(const QDir& folder, const QString& relative, const QByteArray& content, QString* writtenPath)
{
    const QString full = relative.isEmpty() ? QString() : insideFolder(folder, relative);
    if (full.isEmpty()) return Outcome::Skipped;
    const Outcome folders = makeFolders(folder.absolutePath(), QFileInfo(full).path());
    if (folders != Outcome::Written) return folders;
    const Outcome outcome = writeNewFile(full, content);
    if (outcome == Outcome::Written && writtenPath) *writtenPath = full;
    return outcome;
}

class Unpacker
{
public:
    Unpacker(const QDir& folder, QString& version, QString& system, QStringList& backtrace, QString& message,
             QString& name, QStringList& writtenFiles)
        : folder_(folder), version_(version), system_(system), backtrace_(backtrace), message_(message),
          name_(name), writtenFiles_(writtenFiles)
    {
    }

    // Reads records to the end of the data; false on an unknown kind, broken
    // data or a file that cannot be created.
    bool unpack(const QByteArray& data)
    {
        QDataStream records(data);
        while (!records.atEnd()) {
            qint32 kind = 0;
            records >> kind;
            const Outcome outcome = record(kind, records);
            if (records.status() != QDataStream::Ok || outcome == Outcome::Failed) return false;
        }
        return true;
    }

private:
    Outcome record(qint32 kind, QDataStream& records)
    {
        switch (kind) {
        case VersionRecord: records >> version_; return Outcome::Written;
        case SystemRecord: records >> system_; return Outcome::Written;
        case BacktraceRecord: {
            records >> backtrace_;
            QByteArray text;
            for (const QString& line : std::as_const(backtrace_)) text += line.toUtf8() + '\n';
            return ok(records) ? writeEntry(folder_, QStringLiteral("backtrace.txt"), text, nullptr) : Outcome::Failed;
        }
        case ScriptRecord: {
            QString scriptName;
            QByteArray content;
            records >> scriptName >> content;
            if (!ok(records)) return Outcome::Failed;
            // An unsafe name must not come back as the script's path either.
            name_ = scriptName.isEmpty() ? QString() : safeRelativePath(scriptName);
            return writeEntry(folder_, name_, content, nullptr);
        }
        case MessageRecord:
            records >> message_;
            return ok(records) ? writeEntry(folder_, QStringLiteral("message.txt"), message_.toUtf8(), nullptr)
                               : Outcome::Failed;
        case FileRecord: {
            QString marked;
            QByteArray content;
            records >> marked >> content;
            return ok(records) ? writeListed(fileRecordPath(marked), content) : Outcome::Failed;
        }
        case DumpRecord: {
            QByteArray dump;
            records >> dump;
            return ok(records) ? writeListed(QStringLiteral("vxg.dmp"), dump) : Outcome::Failed;
        }
        default: return Outcome::Failed;
        }
    }

    static bool ok(const QDataStream& records) { return records.status() == QDataStream::Ok; }

    // A marked path as a folder-relative path. A user data directory set
    // with a trailing separator leaves its marker glued to the next part.
    static QString fileRecordPath(QString marked)
    {
        marked.replace(QLatin1Char('\\'), QLatin1Char('/'));
        static const QRegularExpression glued(QStringLiteral("^USER_DIRdatabase"));
        marked.replace(glued, QStringLiteral("USER_DIR/database"));
        if (marked.endsWith(QLatin1Char('/'))) marked.chop(1);
        return safeRelativePath(marked);
    }

    Outcome writeListed(const QString& relative, const QByteArray& content)
    {
        QString written;
        const Outcome outcome = writeEntry(folder_, relative, content, &written);
        if (outcome == Outcome::Written) writtenFiles_ << written;
        return outcome;
    }

    const QDir& folder_;
    QString& version_;
    QString& system_;
    QStringList& backtrace_;
    QString& message_;
    QString& name_;
    QStringList& writtenFiles_;
};

// The records of a report body; nothing for an empty or missing block. False
// for a block that is cut short or does not uncompress.
bool recordData(QDataStream& in, QByteArray& data)
{
    if (in.atEnd()) return true;
    QByteArray block;
    in >> block;
    if (in.status() != QDataStream::Ok) return false;
    if (block.isEmpty()) return true;
    data = qUncompress(block);
    // qUncompress answers empty for broken data; a block that declares an
    // empty body is the one legitimate empty result.
    const bool declaresEmpty = block.size() >= 4 && block.startsWith(QByteArray(4, '\0'));
    return !data.isEmpty() || declaresEmpty;
}

} // namespace

void setReportWriterEnabled(bool enabled) { writerEnabled().store(enabled); }

bool reportWriterEnabled() { return writerEnabled().load(); }

void setSaveAsHook(SaveAsHook hook)
{
    SaveAsState& state = saveAsState();
    QMutexLocker lock(&state.mutex);
    state.hook = std::move(hook);
}

bool writeProblemReport(const QString& applicationDirectory, const QString& version, const QString& system,
                        const QStringList& backtrace, const QString& scriptPath, const QString& dumpPath,
                        const QString& message, const QStringList& files, QString& target,
                        bool& temporaryLocation)
{
    if (!reportWriterEnabled()) return false;

    const QString folder = environment::dataSubDirectory(environment::Log);
    const bool folderExists = !folder.isEmpty() && (QFileInfo(folder).isDir() || QDir().mkpath(folder));
    if (!folderExists && !target.isEmpty()) target = askSaveAs();

    const QString defaultName = defaultReportName();
    if (target.isEmpty() && folderExists) target = QStringLiteral("%1/%2").arg(folder, defaultName);

    temporaryLocation = false;
    if (target.isEmpty()) {
        temporaryLocation = true;
        QTemporaryDir temporary;
        temporary.setAutoRemove(false);
        if (!temporary.isValid()) {
            target = QStringLiteral("could not get temporary file name");
            return false;
        }
        target = QStringLiteral("%1/%2").arg(temporary.path(), defaultName);
    }
    if (!target.endsWith(kExtension)) target += kExtension;

    // Written aside and moved into place at the end, so a failure leaves no
    // stub that would unpack as an empty report.
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly)) {
        target = couldNotOpen(target);
        return false;
    }
    QDataStream out(&file);
    out.writeRawData(kMagic, sizeof kMagic);
    out << kFormatVersion;

    QBuffer buffer;
    if (!buffer.open(QIODevice::ReadWrite)) {
        target = QStringLiteral("could not open temporary buffer");
        return false;
    }
    QDataStream records(&buffer);
    records << qint32(VersionRecord) << version << qint32(SystemRecord) << system << qint32(BacktraceRecord)
            << backtrace << qint32(MessageRecord) << message;

    if (!scriptPath.isEmpty()) {
        records << qint32(ScriptRecord) << scriptPath.section(QLatin1Char('/'), -1);
        QFile script;
        if (!openScript(script, scriptPath)) {
            target = couldNotOpen(scriptPath);
            return false;
        }
        QByteArray content = script.readAll();
        markers::shortenPathsInContent(applicationDirectory, content);
        records << content;
    }

    for (const QString& path : files) writeReportFileEntry(applicationDirectory, records, path);

    if (!dumpPath.isEmpty()) {
        QFile dump(dumpPath);
        if (dump.open(QIODevice::ReadOnly)) records << qint32(DumpRecord) << dump.readAll();
    }

    out << qCompress(buffer.data());
    buffer.close();
    if (!file.commit()) {
        target = QStringLiteral("could not write \"%1\"").arg(target);
        return false;
    }
    return true;
}

void writeReportFileEntry(const QString& applicationDirectory, QDataStream& records, const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return;
    records << qint32(FileRecord) << markers::shortenPath(applicationDirectory, path);
    QByteArray content = file.readAll();
    if (path.endsWith(QLatin1String(".txt")) || path.endsWith(QLatin1String(".vxs")))
        markers::shortenPathsInContent(applicationDirectory, content);
    records << content;
}

bool readProblemReport(const QString& reportPath, QString& version, QString& system, QStringList& backtrace,
                       QString& message, QString& name, QStringList& writtenFiles)
{
    QFile file(reportPath);
    if (!file.open(QIODevice::ReadOnly)) return false;

    // The folder is made before the content is checked. It is entered as a
    // QDir only: the process's current directory stays where it is.
    const QFileInfo info(reportPath);
    QString subName = info.fileName();
    if (const qsizetype at = subName.indexOf(kExtension); at >= 0) subName.truncate(at);
    const bool usableName = !subName.isEmpty() && subName != QLatin1String(".") && subName != QLatin1String("..");
    QDir folder = info.absoluteDir();
    if (usableName && QFileInfo(folder.filePath(subName)).isSymLink()) {
        name = QStringLiteral("cannot change into sub directory");
        return false;
    }
    if (!usableName || !folder.cd(subName)) {
        if (!usableName || !folder.mkdir(subName)) {
            name = QStringLiteral("cannot create sub directory");
            return false;
        }
        if (!folder.cd(subName)) {
            name = QStringLiteral("cannot change into sub directory");
            return false;
        }
    }

    QDataStream in(&file);
    char magic[sizeof kMagic];
    if (in.readRawData(magic, sizeof magic) != sizeof magic || std::memcmp(magic, kMagic, sizeof magic) != 0) {
        name = QStringLiteral("not a report file");
        return false;
    }
    qint32 formatVersion = 0;
    in >> formatVersion;
    if (in.status() != QDataStream::Ok) {
        name = QStringLiteral("not a report file");
        return false;
    }
    if (formatVersion != kFormatVersion) {
        name = QStringLiteral("unknown version %1").arg(formatVersion);
        return false;
    }

    QByteArray data;
    if (!recordData(in, data)) return false;
    Unpacker unpacker(folder, version, system, backtrace, message, name, writtenFiles);
    if (!unpacker.unpack(data)) return false;
    if (!name.isEmpty()) name = folder.absoluteFilePath(name);
    return true;
}

} // namespace common::report
