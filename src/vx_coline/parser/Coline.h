#pragma once

#include "parser/Context.h"
#include "parser/ParseResult.h"
#include "parser/StdInput.h"

#include "exceptions.h"

#include <QFile>
#include <QList>
#include <QMap>
#include <QMultiMap>
#include <QString>
#include <QStringList>

#include <deque>
#include <memory>

class QJsonDocument;

namespace vx::io {
class Sink;
}

namespace coline2 {

class Command;
class Input;
class ModuleContainer;
class Node;
class OneOfContainer;
class Variable;

// The command-language engine: one per process. It owns the registered
// grammar (a root one-of container holding one module container per
// module), the module switch, the named return values of commands, a history
// of entered values, the input commands read answers from, and the stack of
// parsing contexts through which command lines run.
//
// Apart from its creation the engine is not thread-safe: it belongs to the
// thread that runs command lines (other threads hand lines over through a
// ColineCallDisplacer).
class Coline
{
public:
    // Bits of the `mode` of execute: a dry run parses without running
    // anything; a quiet line keeps its own output out of its sink.
    static constexpr int kDryRun = 2;
    static constexpr int kQuiet = 8;

    // The process-wide engine, built on first use (thread-safe) and destroyed
    // at exit. instancePointer is the same.
    static Coline* instance();
    static Coline* instancePointer();

    Coline(const Coline&) = delete;
    Coline& operator=(const Coline&) = delete;
    virtual ~Coline();

    // ---- Grammar

    OneOfContainer* root();
    const OneOfContainer* root() const;
    // Files a copy of the command under the module, creating the module on
    // its first filing. "sim", "monte" and "region" stay inactive until
    // useModule picks one of them; every other module is active.
    void addCommand(const QString& module, Command* command);
    // The module containers under the root, in filing order. The walk does
    // not descend below the root, so the depth changes nothing.
    QList<ModuleContainer*> modules(int maxDepth);
    QList<const ModuleContainer*> modules(int maxDepth) const;
    // Whether the node waiting on the top context takes the text.
    bool accepts(const QString& text);
    // The registered grammar as a JSON array of the modules, each entry with
    // its "name", a "type" for commands, modules, references and variables,
    // and its "children" when it has any.
    QJsonDocument toJsonDocument() const;

    // ---- Modules

    // Makes one of "core", "monte", "sim" and "region" (exact names) the
    // active switchable module and tells the numeric-code interpreter. False
    // for any other name and when no module of that name was filed; the
    // switchable modules are inactive afterwards in the latter case. Lines
    // see the switch once the base context is built again (dropBaseContext).
    bool useModule(const QString& name);
    // The first active switchable module; a null text when none is.
    QString currentModule() const;
    QString currentModuleName() const;
    void setCurrentModuleName(QString name);
    int currentModuleCode() const { return currentModuleCode_; }
    int previousModuleCode() const { return previousModuleCode_; }
    // The current module's name and "$ ", then what the waiting command has
    // parsed so far.
    QString prompt() const;

    // ---- Return values of commands

    // Raises ReturnValueDoesNotExistException for an absent key.
    QString returnValue(const QString& key) const;
    // An empty text and *found false for an absent key.
    QString returnValue(const QString& key, bool* found) const;
    void setReturnValue(const QString& key, const QString& value);
    // The variable's value under the variable's name.
    void setReturnValue(const Variable& variable);

    // ---- History of entered values, newest first under each key

    void recordValue(const QString& key, const QString& value);
    void recordValue(const Node& node, const QString& value);
    QStringList recordedValues(const QString& key) const;

    // ---- Input

    Input* input() const { return input_; }
    // Takes the input over (deleting the previous one unless it is the
    // console); null restores the console input.
    void setInput(Input* input);

    // ---- Echo, script stop, debugging

    bool isEcho() const { return echoOn_; }
    void setEcho(bool on) { echoOn_ = on; }
    // Also asks the numeric-code interpreter to end its script after the
    // current line. Nothing in the engine clears the request.
    void requestScriptStop();
    bool isScriptStopRequested() const { return scriptStopRequested_; }
    // Runs the script file (name resolved ignoring case) with the
    // numeric-code interpreter's runner and clears its script-stop request
    // afterwards; the runner's result.
    int runScript(const QFile& file);
    int debugFlags() const { return debugFlags_; }
    void setDebugFlags(int flags) { debugFlags_ = flags; }
    void setDebugFlag(int bit, bool on);

    // Where the lines now run come from ("file:line"), or empty. An error the
    // engine writes for a line is prefixed with it.
    void setSourcePosition(QString position);
    const QString& sourcePosition() const { return sourcePosition_; }

    // ---- Lists kept for the windowed program

    QStringList recentScripts() const { return recentScripts_; }
    void appendHistory(QString line);

    void setHistory(QStringList lines);
    QStringList& history() { return history_; }

    // ---- The context stack (the last is the top)
    // Every operation on the top raises StackEmptyException ("Stack is
    // empty.") when the stack is empty.

    Context& currentContext();
    const Context& currentContext() const;
    Node* currentNode();
    const Node* currentNode() const;
    Node* currentRoot();
    const Node* currentRoot() const;
    const QString& contextText() const;
    // A caller continues a waiting command by pushing the context of the
    // result that reported it (status OK) before it runs the next line.
    void pushContext(Context context);
    void pushContext(const std::shared_ptr<Context>& context);
    void popContext();
    // Does nothing on an empty stack.
    void popContextIfAny();
    void clearContexts();
    // Removes the bottom context; the next line builds a new one from the
    // registered grammar.
    void dropBaseContext();
    const std::deque<Context>& contexts() const { return contexts_; }

    // ---- Running lines

    // Runs one command line: picks the output sink when none is given (see
    // the .cpp), splits the line, replaces "#" variable references and
    // parses. Failures come back as a result of status 4 and above, or as a
    // common::exc::Exception after its text went to the line's sink.
    ParseResult execute(QString line, int mode, vx::io::Sink* sink, bool parseOnly,
                        bool splitAfterReference);
    // Parses and runs tokens in the context stack.
    ParseResult parseAndExecute(QStringList tokens, int mode, vx::io::Sink* sink, bool parseOnly,
                                bool splitAfterReference);

private:
    friend class ColineTestAccess;

    Coline();

    Context& topContext() const;
    // The forwarding sink a line writes through (see the .cpp).
    vx::io::Sink* lineSink(vx::io::Sink* given);
    // Replaces every token holding "#" by the variable it names, each "#"
    // one level of look-up; a token whose look-up fails stays as it is.
    // Lines of "send-console-string" keep their tokens, lines of
    // "set-variable-string" lose their double quotes first.
    static void substituteVariables(QStringList& tokens);

    int currentModuleCode_ = 0;
    int previousModuleCode_ = 0;
    bool echoOn_ = true;
    bool scriptStopRequested_ = false;
    int debugFlags_ = 0;
    std::unique_ptr<OneOfContainer> root_;
    QMap<QString, QString> returnValues_;
    QMultiMap<QString, QString> valueHistory_;
    Input* input_ = nullptr;
    StdInput standardInput_;
    QString currentModuleName_;
    QStringList recentScripts_;
    QStringList history_;
    QString sourcePosition_;
    // A deque keeps references to the contexts below the top valid while a
    // command body runs further lines.
    mutable std::deque<Context> contexts_;
    // The forwarding sink this engine registered and the sink it forwards
    // to; compared only, never read through.
    vx::io::Sink* forwarder_ = nullptr;
    vx::io::Sink* forwardedTarget_ = nullptr;
};

} // namespace coline2

namespace common::exc {

// Coline::returnValue of a key that holds nothing ("Return value does not exist!").
VX_DECLARE_EXCEPTION(ReturnValueDoesNotExistException);

} // namespace common::exc
