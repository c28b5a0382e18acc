#include "legacy/CVXCommandLine.h"

#include "legacy/interpreter_flags.h"
#include "legacy/script_nesting_level.h"
#include "python/python_runner.h"

#include "app/CVX_coreApp.h"
#include "io/category.h"
#include "io/command_runner.h"
#include "io/print.h"

#include "CaseInsensitiveFile.h"
#include "RememberedQFile.h"
#include "environment.h"
#include "exceptions.h"
#include "remembered_files.h"

#include <QDir>
#include <QFileInfo>

#include <exception>
#include <memory>
#include <optional>

namespace {

// The script nesting level for the life of a run, restored on every way out.
class NestingLevelRaise
{
public:
    NestingLevelRaise() { ++scriptNestingLevel; }
    ~NestingLevelRaise() { --scriptNestingLevel; }
    NestingLevelRaise(const NestingLevelRaise&) = delete;
    NestingLevelRaise& operator=(const NestingLevelRaise&) = delete;
};

// `name` in its on-disk spelling; nothing when several spellings match
// (reported), which counts as not found.
std::optional<QString> resolveScriptPath(const QString& name)
{
    try {
        return common::CaseInsensitiveFile::resolvePath(name, QString());
    } catch (const common::exc::Exception& e) {
        vx::io::print(vx::io::Error, e.what(), vx::io::endl);
        return std::nullopt;
    }
}

// The file open for reading, or null; its name is recorded either way.
std::unique_ptr<RememberedQFile> openRemembered(const QString& path)
{
    auto file = std::make_unique<RememberedQFile>(path);
    if (!file->open(QIODevice::ReadOnly)) return nullptr;
    return file;
}

// The current directory first; a name that fails there is forgotten again.
// Then the scripts folders, whose names stay recorded.
std::unique_ptr<RememberedQFile> findScript(const QString& name)
{
    if (const auto path = resolveScriptPath(name)) {
        if (auto file = openRemembered(*path)) return file;
        forgetRememberedFile(*path);
    }
    namespace env = common::environment;
    for (const QString& folder : {env::userDataSubDirectory(env::Scripts), env::applicationSubDirectory(env::Scripts)}) {
        if (folder.isEmpty()) continue;
        if (const auto path = resolveScriptPath(QStringLiteral("%1/%2").arg(folder, name)))
            if (auto file = openRemembered(*path)) return file;
    }
    return nullptr;
}

bool isCommentOrEmpty(const QString& trimmed)
{
    return trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('$'));
}

// The line a failure belongs to, indented below its message.
void printFailedLine(const QString& line)
{
    vx::io::print(vx::io::Error, QStringLiteral("    ") + line.trimmed(), vx::io::endl);
}

// A script line's failure: its position, the message and the line; a line
// typed at the console gets the message alone.
void printFailure(const QString& position, const QString& message, const QString& line)
{
    if (position.isEmpty()) {
        vx::io::print(vx::io::Error, QStringLiteral("*** error *** ") + message, vx::io::endl);
        return;
    }
    vx::io::print(vx::io::Error, position + QStringLiteral(": ") + message, vx::io::endl);
    printFailedLine(line);
}

// Keeps the interpreter's source position of the enclosing run.
class PositionScope
{
public:
    explicit PositionScope(const vx::io::CommandRunner& runner)
        : runner_(runner), saved_(runner.sourcePosition ? runner.sourcePosition() : QString())
    {}
    ~PositionScope()
    {
        if (runner_.setSourcePosition) runner_.setSourcePosition(saved_);
    }
    PositionScope(const PositionScope&) = delete;
    PositionScope& operator=(const PositionScope&) = delete;

private:
    const vx::io::CommandRunner& runner_;
    QString saved_;
};

} // namespace

CVXCommandLine& CVXCommandLine::instance()
{
    static CVXCommandLine commandLine;
    return commandLine;
}

int CVXCommandLine::RunScriptFile(const QString& name, bool setPath)
{
    if (name.endsWith(QLatin1String(".py"))) return core::python::runFile(name.toUtf8().constData());

    legacy::setScriptStopRequested(false);
    QString fileName = name;
    if (!fileName.endsWith(QLatin1String(".vxs"), Qt::CaseInsensitive)) fileName += QLatin1String(".vxs");

    std::unique_ptr<RememberedQFile> file = findScript(fileName);
    if (!file) return kFileNotFound;

    CVX_coreApp& app = CVX_coreApp::instance();
    if (setPath && scriptNestingLevel.load() == 0) app.SetLastFilePath(QFileInfo(*file).absolutePath());

    const NestingLevelRaise nesting;
    app.SetStopRequested(false);
    QString text = QString::fromUtf8(file->readAll());
    file->close();
    // A byte-order mark survives the decoding as U+FEFF.
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    // A block left open would swallow the rest of the script unseen: the
    // script does not run at all.
    int unclosedBlock = 0;
    const QList<ScriptLine> lines = NumberedScriptLines(text, &unclosedBlock);
    if (unclosedBlock > 0) {
        vx::io::print(vx::io::Error,
                      QStringLiteral("*** error *** '%1', end of file: the \"$$\" block opened on line %2 is not closed")
                          .arg(fileName)
                          .arg(unclosedBlock),
                      vx::io::endl);
        return kCommandFailed;
    }
    return ProcessLines(lines, QDir::cleanPath(file->fileName()));
}

int CVXCommandLine::RunScriptFileGuarded(const QString& name, bool setPath)
{
    struct ClearStopRequest
    {
        ~ClearStopRequest() { legacy::setScriptStopRequested(false); }
    } clearAfterwards;
    return RunScriptFile(name, setPath);
}

int CVXCommandLine::ProcessLines(const QStringList& lines, bool /*consoleInput*/)
{
    QList<ScriptLine> numbered;
    for (const QString& line : lines) numbered.append({line, 0});
    return ProcessLines(numbered, QString());
}

int CVXCommandLine::ProcessLines(const QList<ScriptLine>& lines, const QString& source)
{
    const vx::io::CommandRunner& runner = vx::io::commandRunner();
    // A nested script shows its own positions and hands the outer ones back.
    const PositionScope scope(runner);
    for (const ScriptLine& line : lines) {
        if (legacy::isScriptStopRequested()) {
            legacy::setScriptStopRequested(false);
            return 0;
        }
        if (isCommentOrEmpty(line.text.trimmed())) continue;
        const QString position = source.isEmpty() ? QString() : QStringLiteral("%1:%2").arg(source).arg(line.number);
        if (!runner.runScriptLine) return kCommandFailed;
        if (runner.setSourcePosition) runner.setSourcePosition(position);

        vx::io::LineOutcome result;
        try {
            result = runner.runScriptLine(line.text);
        } catch (const common::exc::Exception&) {
            // The engine wrote the message, with the position, already.
            if (!source.isEmpty()) printFailedLine(line.text);
            return kCommandFailed;
        } catch (const std::exception& e) {
            if (position.isEmpty())
                vx::io::print(vx::io::Error, e.what(), vx::io::endl);
            else
                printFailure(position, QString::fromUtf8(e.what()), line.text);
            return kCommandFailed;
        }

        if (result.status == vx::io::LineOutcome::Status::Done) continue;
        printFailure(position, result.text, line.text);
        return result.status == vx::io::LineOutcome::Status::NoFurtherInput ? kInvalidSyntax : kCommandFailed;
    }
    return 0;
}

QStringList CVXCommandLine::ScriptLines(const QString& text, int* unclosedBlockLine)
{
    QStringList lines;
    for (const ScriptLine& line : NumberedScriptLines(text, unclosedBlockLine)) lines.append(line.text);
    return lines;
}

QList<CVXCommandLine::ScriptLine> CVXCommandLine::NumberedScriptLines(const QString& text, int* unclosedBlockLine)
{
    if (unclosedBlockLine) *unclosedBlockLine = 0;
    int openedOn = 0;
    QStringList raw = text.split(QLatin1Char('\n'));
    for (QString& line : raw)
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
    // A text ending in a line break has no further line after it.
    if (!raw.isEmpty() && raw.back().isEmpty()) raw.removeLast();

    QList<ScriptLine> lines;
    bool inBlock = false;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        QString line = raw[i];
        const int number = static_cast<int>(i) + 1;
        if (!line.trimmed().startsWith(QLatin1Char('$'))) {
            while (line.endsWith(QLatin1Char('\\')) && i + 1 < raw.size()) {
                line.chop(1);
                while (!line.isEmpty() && line.back().isSpace()) line.chop(1);
                const QString& next = raw[++i];
                qsizetype start = 0;
                while (start < next.size() && next[start].isSpace()) ++start;
                line += QLatin1Char(' ') + next.mid(start);
            }
        }

        if (inBlock) {
            const qsizetype end = line.indexOf(QLatin1String("$$"));
            if (end < 0) continue;
            line.remove(0, end + 2);
            inBlock = false;
        }
        for (qsizetype open = line.indexOf(QLatin1String("$$")); open >= 0;
             open = line.indexOf(QLatin1String("$$"))) {
            const qsizetype close = line.indexOf(QLatin1String("$$"), open + 1);
            if (close < 0) {
                line.truncate(open);
                inBlock = true;
                openedOn = static_cast<int>(i) + 1;
                break;
            }
            line.remove(open, close + 2 - open);
        }
        if (!inBlock) lines.append({line, number});
    }
    if (inBlock && unclosedBlockLine) *unclosedBlockLine = openedOn;
    return lines;
}
