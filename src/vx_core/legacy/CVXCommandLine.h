#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The numeric-code command interpreter ("old console"), one per process. This
// build runs scripts and command lines through the command language only:
// lines that the command language does not accept are reported as errors.
class CVXCommandLine
{
public:
    // Results of the runs besides 0 (every line ran, or a stop request ended
    // the run).
    static constexpr int kCommandFailed = 1;
    static constexpr int kInvalidSyntax = 5;
    static constexpr int kFileNotFound = 51;

    // The process-wide interpreter, built on first use.
    static CVXCommandLine& instance();

    CVXCommandLine(const CVXCommandLine&) = delete;
    CVXCommandLine& operator=(const CVXCommandLine&) = delete;

    // Runs a script file. A name ending in ".py" goes to the Python runner;
    // any other name gets ".vxs" appended unless it ends so (any case) and is
    // looked up in the current directory, then in the "scripts" folders of
    // the user data directory and of the application directory. The
    // outermost script sets the last file path to its folder when `setPath`
    // is on. Results: see ProcessLines; 51 when no file could be opened.
    int RunScriptFile(const QString& name, bool setPath);
    // RunScriptFile, then clears the script-stop request, also when the run
    // throws.
    int RunScriptFileGuarded(const QString& name, bool setPath);

    // Runs the lines one by one through the command language, skipping empty
    // lines and "$" comments, up to the first failure: 1 for a rejected line
    // or a thrown error, 5 for invalid syntax (the engine wanted more input
    // than the line gave). A pending script-stop request ends the run with 0 before the
    // next line (and is cleared).
    int ProcessLines(const QStringList& lines, bool consoleInput);

    // A line of a script and the number (from 1) of the file line it starts on.
    struct ScriptLine
    {
        QString text;
        int number = 0;
    };
    // The same for the lines of a script file: a failure is reported with
    // "<source>:<number>: ", the message, and the line as written.
    int ProcessLines(const QList<ScriptLine>& lines, const QString& source);

    // The lines of a script text: "\" continuations joined (not on "$"
    // lines), "$$" ... "$$" blocks removed. A block still open at the end
    // sets `unclosedBlockLine` (when given) to the line it opened on, else 0.
    static QStringList ScriptLines(const QString& text, int* unclosedBlockLine = nullptr);
    static QList<ScriptLine> NumberedScriptLines(const QString& text, int* unclosedBlockLine = nullptr);

private:
    CVXCommandLine() = default;
};
