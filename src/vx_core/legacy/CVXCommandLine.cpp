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
    return ProcessLines(ScriptLines(text), false);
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
    const auto runLine = vx::io::commandRunner().runScriptLine;
    for (const QString& line : lines) {
        if (legacy::isScriptStopRequested()) {
            legacy::setScriptStopRequested(false);
            return 0;
        }
        if (isCommentOrEmpty(line.trimmed())) continue;

        if (!runLine) return kCommandFailed;
        vx::io::LineOutcome result;
        try {
            result = runLine(line);
        } catch (const common::exc::Exception&) {
            // The engine wrote the text to the line's sink already.
            return kCommandFailed;
        } catch (const std::exception& e) {
            vx::io::print(vx::io::Error, e.what(), vx::io::endl);
            return kCommandFailed;
        }

        if (result.status == vx::io::LineOutcome::Status::Done) continue;
        if (result.status == vx::io::LineOutcome::Status::NoFurtherInput) {
            vx::io::print(vx::io::Error, "*** error *** invalid syntax", vx::io::endl);
            return kInvalidSyntax;
        }
        vx::io::print(vx::io::Error,
                      QStringLiteral("*** error *** illegal command '%1': %2").arg(line, result.text),
                      vx::io::endl);
        return kCommandFailed;
    }
    return 0;
}

QStringList CVXCommandLine::ScriptLines(const QString& text)
{
    QStringList raw = text.split(QLatin1Char('\n'));
    for (QString& line : raw)
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
    // A text ending in a line break has no further line after it.
    if (!raw.isEmpty() && raw.back().isEmpty()) raw.removeLast();

    QStringList lines;
    bool inBlock = false;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        QString line = raw[i];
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
                break;
            }
            line.remove(open, close + 2 - open);
        }
        if (!inBlock) lines.append(line);
    }
    return lines;
}
