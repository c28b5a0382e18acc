#pragma once

// How the engine runs command lines without knowing the command interpreter:
// the interpreter installs a CommandRunner when the library loads (as the
// application installs the message counter in print.h). Every entry is null
// until then; the callers treat a missing entry as "no interpreter".

#include <QString>

#include <memory>

class QThread;

namespace vx::io {

// The outcome of one command line as the engine needs it.
struct LineOutcome
{
    enum class Status {
        Done,            // ran, or finished parsing
        NoFurtherInput,  // the line ended before the command was complete
        Failed,          // any other failure
    };
    Status status = Status::Done;
    // The interpreter's success flag (a line that parsed but was not finished
    // by its own command also counts), its message and, unless the status is
    // Done, the text a user reads about the failure (the word that failed and
    // what would have been taken there).
    bool success = true;
    QString message;
    QString text;
};

// Runs lines on the thread given at creation. From another thread parse
// returns when the line has run; on that thread itself the line is only
// queued and runs when the event loop gets to it.
class ThreadedLineRunner
{
public:
    virtual ~ThreadedLineRunner() = default;
    // Failures come back in result() or as common::exc exceptions.
    virtual void parse(const QString& line, int mode) = 0;
    // The outcome of the last line that ran (before the first one a success
    // without message).
    virtual LineOutcome result() const = 0;
};

struct CommandRunner
{
    // Files every command of the interpreter.
    void (*registerCommands)() = nullptr;
    void (*setEcho)(bool on) = nullptr;
    bool (*isEcho)() = nullptr;
    QString (*currentModuleName)() = nullptr;
    // "file:line" of the script line being run, for the messages of a failure
    // (empty: a line typed at the console).
    QString (*sourcePosition)() = nullptr;
    void (*setSourcePosition)(const QString& position) = nullptr;
    // One script line in the calling thread (execute mode 4, split after
    // references). Failures come back in the outcome or as common::exc
    // exceptions whose text went to the line's output already.
    LineOutcome (*runScriptLine)(const QString& line) = nullptr;
    // A runner for lines from other threads that run on engineThread.
    std::unique_ptr<ThreadedLineRunner> (*makeThreadedRunner)(QThread* engineThread) = nullptr;
};

void setCommandRunner(const CommandRunner& runner);
const CommandRunner& commandRunner();

} // namespace vx::io
