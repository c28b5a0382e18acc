#pragma once

// Commands that the engine tests file into the process-wide engine, in a
// module of their own ("testing", always active), after the registry's.

#include "io/buffer_sink.h"
#include "io/category.h"
#include "io/sink_manager.h"
#include "parser/Coline.h"
#include "parser/Command.h"
#include "parser/container/ModuleContainer.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <QThread>

#include <climits>
#include <functional>
#include <utility>
#include <vector>

namespace coline2::test {

// What the commands saw; tests reset it before they run a line.
struct EngineRecord
{
    // "probe": the tokens that follow its name.
    QStringList probeTokens;
    // "needs-two first=... second=...": the two values once the body ran.
    QStringList twoValues;
    int twoRuns = 0;
    QThread* bodyThread = nullptr;
    // Run by the body of "hook".
    std::function<void()> hook;
    // The execute-on-parse commands: one entry per body run, the command's
    // name and, for "run-with-value", the value its body saw.
    QStringList onParseRuns;
};
EngineRecord& engineRecord();

// Runs the registry, then files the test commands once per process:
//   probe            records the tokens after its name
//   needs-two        two variables in sequence; records their values
//   hook             runs EngineRecord::hook
//   fail-on-parse    its body, run on parse, throws a common exception
//   fail-common      its body throws "Can not execute x, Gibbs system not linked"
//   fail-std         its body throws std::runtime_error "bad state"
//   run-bare         execute-on-parse and execute-incomplete, no arguments
//   run-on-parse     execute-on-parse only, no arguments
//   run-outer        both flags; one of the sub-commands "run-a", "run-b"
//                    (both flags each)
//   run-with-value   both flags; one variable "value"
void fileTestCommands();

// Every test starts on an empty context stack, with "core" current and with
// one buffer that receives messages and errors; it leaves no sink behind.
class EngineFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fileTestCommands();
        engine()->clearContexts();
        engine()->useModule(QStringLiteral("core"));
        engineRecord() = test::EngineRecord();
        auto registry = vx::io::SinkManager::instance();
        output_ = static_cast<vx::io::BufferSink*>(registry->addSink(new vx::io::BufferSink("engine-output")));
        registry->addCategory(output_, vx::io::Message | vx::io::Error);
    }

    void TearDown() override
    {
        engine()->clearContexts();
        auto registry = vx::io::SinkManager::instance();
        for (const char* name : {"engine-output", "TemporarySinkForColine", "FallbackStdOut"})
            if (vx::io::Sink* sink = registry->findSinkByName(name)) registry->removeSink(sink);
    }

    static Coline* engine() { return Coline::instance(); }

    static ParseResult run(const QString& line, int mode = 1, bool parseOnly = false)
    {
        return engine()->execute(line, mode, nullptr, parseOnly, false);
    }

    // The lines the buffer received, category and text.
    std::vector<vx::io::BufferSink::Line> lines() const { return output_->lines(); }

    vx::io::BufferSink* output_ = nullptr;
};

// The number of commands of the registered grammar, counted independently of
// the listing code.
inline int registeredCommandCount()
{
    int count = 0;
    for (const ModuleContainer* module : std::as_const(*Coline::instance()).modules(INT_MAX))
        count += static_cast<int>(module->children().size());
    return count;
}

} // namespace coline2::test
