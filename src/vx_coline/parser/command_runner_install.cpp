// The interpreter's side of the engine's command-runner hook
// (io/command_runner.h), installed when the library loads.
#include "parser/Coline.h"
#include "parser/ColineCallDisplacer.h"
#include "parser/ParseResult.h"
#include "parser/register_commands.h"

#include "io/command_runner.h"

#include <QThread>

#include <memory>

namespace coline2 {

namespace {

vx::io::LineOutcome outcomeOf(const ParseResult& result)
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
    // Only a line that did not simply run needs the status text (its making
    // complains on standard error about a code outside the table).
    if (outcome.status != vx::io::LineOutcome::Status::Done) outcome.text = result.toString();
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

    void parse(const QString& line, int mode) override { displacer_->parse(line, mode); }
    vx::io::LineOutcome result() const override { return outcomeOf(displacer_->result()); }

private:
    ColineCallDisplacer* displacer_;
};

vx::io::CommandRunner runner()
{
    vx::io::CommandRunner r;
    r.registerCommands = [] { registerCommands(); };
    r.setEcho = [](bool on) { Coline::instance()->setEcho(on); };
    r.isEcho = [] { return Coline::instance()->isEcho(); };
    r.currentModuleName = [] { return Coline::instance()->currentModuleName(); };
    r.runScriptLine = [](const QString& line) {
        return outcomeOf(Coline::instance()->execute(line, 4, nullptr, false, true));
    };
    r.makeThreadedRunner = [](QThread* engineThread) -> std::unique_ptr<vx::io::ThreadedLineRunner> {
        return std::make_unique<DisplacedLineRunner>(engineThread);
    };
    return r;
}

[[maybe_unused]] const bool runnerInstalled = (vx::io::setCommandRunner(runner()), true);

} // namespace

} // namespace coline2
