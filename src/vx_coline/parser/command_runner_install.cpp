// The interpreter's side of the engine's command-runner hook
// (io/command_runner.h), installed when the library loads.
#include "parser/Coline.h"
#include "parser/ColineCallDisplacer.h"
#include "parser/Node.h"
#include "parser/ParseResult.h"
#include "parser/failure_text.h"
#include "parser/register_commands.h"

#include "io/command_runner.h"

#include <QThread>

#include <memory>

namespace coline2 {

namespace {

// The first variable without a value below `node`, not looking into
// sub-commands (a sub-command not chosen lacks nothing); else, in `choices`,
// the sub-commands of the first level that offers some.
const Node* firstMissingVariable(const Node& node, QStringList& choices)
{
    for (const Node* child : node.children()) {
        if (child->isCommand()) {
            choices << child->name;
        } else if (child->isVariable()) {
            if (!child->isFinished()) return child;
        } else {
            QStringList below;
            if (const Node* missing = firstMissingVariable(*child, below)) return missing;
            if (choices.isEmpty()) choices = below;
        }
    }
    return nullptr;
}

// What a line that ended too early still lacks: a variable's name, or the
// command and the sub-commands it waits for.
QString missingPart(const Node& waiting)
{
    if (waiting.isVariable()) return waiting.name;
    QStringList choices;
    if (const Node* variable = firstMissingVariable(waiting, choices)) return variable->name;
    const Node* command = &waiting;
    while (!command->isCommand() && command->parent()) command = command->parent();
    if (choices.isEmpty()) return command->name;
    return command->name + QStringLiteral(" (one of: ") + choices.join(QStringLiteral(", ")) + QLatin1Char(')');
}


vx::io::LineOutcome outcomeOf(const ParseResult& result, const QString& line)
{
    vx::io::LineOutcome outcome;
    if (result.status == ParseResult::Ok || result.status == ParseResult::ParsingFinished)
        outcome.status = vx::io::LineOutcome::Status::Done;
    else if (result.status == ParseResult::NoFurtherInput)
        outcome.status = vx::io::LineOutcome::Status::NoFurtherInput;
    else
        outcome.status = vx::io::LineOutcome::Status::Failed;
    outcome.success = result.isSuccess();
    outcome.message = result.message;
    // Only a line that did not simply run needs the failure text.
    if (outcome.status != vx::io::LineOutcome::Status::Done) outcome.text = failureText(result, line);
    return outcome;
}

// Owns a displacer living on the engine's thread; it is freed there, after
// anything still queued for it.
class DisplacedLineRunner : public vx::io::ThreadedLineRunner
{
public:
    explicit DisplacedLineRunner(QThread* engineThread) : displacer_(new ColineCallDisplacer(Coline::instance()))
    {
        displacer_->moveToThread(engineThread);
    }
    ~DisplacedLineRunner() override { displacer_->deleteLater(); }

    void parse(const QString& line, int mode) override
    {
        line_ = line;
        displacer_->parse(line, mode);
    }
    vx::io::LineOutcome result() const override { return outcomeOf(displacer_->result(), line_); }

private:
    ColineCallDisplacer* displacer_;
    QString line_;
};

vx::io::CommandRunner runner()
{
    vx::io::CommandRunner r;
    r.registerCommands = [] { registerCommands(); };
    r.setEcho = [](bool on) { Coline::instance()->setEcho(on); };
    r.isEcho = [] { return Coline::instance()->isEcho(); };
    r.currentModuleName = [] { return Coline::instance()->currentModuleName(); };
    r.sourcePosition = [] { return Coline::instance()->sourcePosition(); };
    r.setSourcePosition = [](const QString& position) { Coline::instance()->setSourcePosition(position); };
    r.runScriptLine = [](const QString& line) {
        Coline* engine = Coline::instance();
        const ParseResult result = engine->execute(line, 4, nullptr, false, true);
        // A line that leaves a command waiting for more input ran nothing; a
        // script has no further input to give it.
        if (result.status == ParseResult::Ok && result.node) {
            vx::io::LineOutcome waiting;
            waiting.status = vx::io::LineOutcome::Status::NoFurtherInput;
            waiting.success = false;
            waiting.text = QStringLiteral("missing value for ") + missingPart(*result.node);
            engine->clearContexts();
            return waiting;
        }
        return outcomeOf(result, line);
    };
    r.makeThreadedRunner = [](QThread* engineThread) -> std::unique_ptr<vx::io::ThreadedLineRunner> {
        return std::make_unique<DisplacedLineRunner>(engineThread);
    };
    return r;
}

[[maybe_unused]] const bool runnerInstalled = (vx::io::setCommandRunner(runner()), true);

} // namespace

} // namespace coline2
