#include "engine_commands.h"

#include "api/vx_core.h"
#include "app/CVX_coreApp.h"
#include "io/buffer_sink.h"
#include "io/category.h"
#include "io/print.h"
#include "io/sink_manager.h"
#include "legacy/interpreter_flags.h"
#include "parser/Coline.h"
#include "parser/Input.h"
#include "parser/ParsingException.h"
#include "parser/Variable.h"
#include "parser/container/ModuleContainer.h"
#include "parser/container/OneOfContainer.h"
#include "parser/register_commands.h"

#include "exceptions.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <chrono>
#include <future>
#include <map>
#include <set>
#include <stdexcept>
#include <thread>

namespace coline2 {

// Reaches the engine's substitution step on its own.
class ColineTestAccess
{
public:
    static QStringList substitute(QStringList tokens)
    {
        Coline::substituteVariables(tokens);
        return tokens;
    }
};

namespace {

using test::engineRecord;
using test::registeredCommandCount;

class EngineTest : public test::EngineFixture
{
};

// ---- Registry

TEST_F(EngineTest, FilingListHoldsEveryCommandOnceInItsModule)
{
    const std::map<QString, int> expectedCounts = {{"core", 149}, {"workspace", 19}, {"sim", 65},  {"monte", 100},
                                                   {"symbolic", 14}, {"internal", 2}, {"region", 14}};
    std::map<QString, int> counts;
    std::map<QString, std::set<QString>> names;
    QStringList moduleOrder;
    for (const CommandFiling& filing : commandFilings()) {
        const QString module = QString::fromLatin1(filing.module);
        const QString name = QString::fromLatin1(filing.nameText).section(QLatin1Char('|'), 0, 0);
        if (!moduleOrder.contains(module)) moduleOrder << module;
        ++counts[module];
        EXPECT_TRUE(names[module].insert(name).second) << "repeated in " << filing.module << ": " << filing.nameText;
        if (filing.factory) EXPECT_EQ(filing.factory()->name, name);
    }
    EXPECT_EQ(counts, expectedCounts);
    EXPECT_EQ(moduleOrder, QStringList({"core", "workspace", "sim", "monte", "symbolic", "internal", "region"}));
    ASSERT_FALSE(commandFilings().empty());
    EXPECT_STREQ(commandFilings().front().nameText, "query");
    EXPECT_STREQ(commandFilings().front().module, "core");
}

TEST_F(EngineTest, SecondRegistryRunFilesNothing)
{
    const int before = registeredCommandCount();
    const ModuleContainer* core = std::as_const(*engine()).modules(INT_MAX).front();
    ASSERT_EQ(core->name, QStringLiteral("core"));
    registerCommands();
    EXPECT_EQ(registeredCommandCount(), before);
    EXPECT_EQ(core->children().front()->name, QStringLiteral("query"));
}

// ---- Modules

TEST_F(EngineTest, UseModuleKeepsExactlyOneSwitchableModuleActive)
{
    // A command in each module that the library files later.
    static const bool filed = [] {
        for (const char* module : {"workspace", "sim", "monte", "region"}) {
            Command command(QStringLiteral("only-in-") + QLatin1String(module));
            engine()->addCommand(QString::fromLatin1(module), &command);
        }
        return true;
    }();
    (void)filed;
    const auto activeState = [] {
        std::map<QString, bool> state;
        for (const ModuleContainer* module : std::as_const(*engine()).modules(INT_MAX))
            state[module->name] = module->isActive();
        return state;
    };
    EXPECT_FALSE(activeState().at("sim"));
    EXPECT_FALSE(activeState().at("region"));

    ASSERT_TRUE(engine()->useModule(QStringLiteral("region")));
    const std::map<QString, bool> state = activeState();
    EXPECT_TRUE(state.at("region"));
    EXPECT_FALSE(state.at("core"));
    EXPECT_FALSE(state.at("sim"));
    EXPECT_FALSE(state.at("monte"));
    EXPECT_TRUE(state.at("workspace"));
    EXPECT_TRUE(state.at("testing"));
    EXPECT_EQ(engine()->currentModuleName(), QStringLiteral("region"));
    EXPECT_EQ(engine()->currentModule(), QStringLiteral("region"));
    EXPECT_EQ(engine()->currentModuleCode(), 3);
    EXPECT_EQ(engine()->previousModuleCode(), 0);
    EXPECT_EQ(legacy::moduleCodes().module, 3);
    EXPECT_EQ(legacy::moduleCodes().previousModule, 3);

    // Lines see the switch once the base context is built again.
    EXPECT_EQ(run(QStringLiteral("only-in-region")).status, ParseResult::ParsingFinished);
    engine()->clearContexts();

    for (const char* refused : {"Core", "workspace", "nosuch"}) {
        SCOPED_TRACE(refused);
        EXPECT_FALSE(engine()->useModule(QString::fromLatin1(refused)));
        EXPECT_EQ(activeState(), state);
        EXPECT_EQ(engine()->currentModuleName(), QStringLiteral("region"));
    }
    ASSERT_TRUE(engine()->useModule(QStringLiteral("core")));
    EXPECT_EQ(engine()->previousModuleCode(), 3);
    EXPECT_EQ(legacy::moduleCodes().module, 0);
    EXPECT_EQ(run(QStringLiteral("only-in-region")).status, ParseResult::NoMatch);
    // The prompt: several modules are active, so only the current name.
    engine()->clearContexts();
    EXPECT_EQ(engine()->prompt(), QStringLiteral("core$ "));
}

TEST(InterpreterFlags, AllowThreadsIsSetOnlyByTheExport)
{
    EXPECT_FALSE(GetAllowThreads());
    EXPECT_EQ(VXCOL_SetAllowThreads(5), 1);
    EXPECT_TRUE(GetAllowThreads());
    EXPECT_EQ(VXCOL_SetAllowThreads(0), 1);
    EXPECT_FALSE(GetAllowThreads());
}

TEST_F(EngineTest, ScriptStopRequestReachesTheInterpreter)
{
    legacy::setScriptStopRequested(false);
    engine()->requestScriptStop();
    EXPECT_TRUE(engine()->isScriptStopRequested());
    EXPECT_TRUE(legacy::isScriptStopRequested());
    legacy::setScriptStopRequested(false);
}

// ---- Return values, value history, input

TEST_F(EngineTest, ReturnValuesAndValueHistory)
{
    try {
        engine()->returnValue(QStringLiteral("no-such-key"));
        ADD_FAILURE() << "an absent key must raise";
    } catch (const common::exc::ReturnValueDoesNotExistException& e) {
        EXPECT_STREQ(e.what(), "Return value does not exist!");
    }
    bool found = true;
    EXPECT_TRUE(engine()->returnValue(QStringLiteral("no-such-key"), &found).isEmpty());
    EXPECT_FALSE(found);

    engine()->setReturnValue(QStringLiteral("key"), QStringLiteral("first"));
    engine()->setReturnValue(QStringLiteral("key"), QStringLiteral("second"));
    EXPECT_EQ(engine()->returnValue(QStringLiteral("key")), QStringLiteral("second"));
    EXPECT_EQ(engine()->returnValue(QStringLiteral("key"), &found), QStringLiteral("second"));
    EXPECT_TRUE(found);

    engine()->recordValue(QStringLiteral("history-a"), QStringLiteral("old"));
    engine()->recordValue(QStringLiteral("history-b"), QStringLiteral("other"));
    engine()->recordValue(QStringLiteral("history-a"), QStringLiteral("new"));
    EXPECT_EQ(engine()->recordedValues(QStringLiteral("history-a")), QStringList({"new", "old"}));
    EXPECT_EQ(engine()->recordedValues(QStringLiteral("history-b")), QStringList({"other"}));
}

class CountedInput : public Input
{
public:
    explicit CountedInput(int& destroyed) : destroyed_(destroyed) {}
    ~CountedInput() override { ++destroyed_; }
    QString readLine() override { return QStringLiteral("answer"); }

private:
    int& destroyed_;
};

TEST_F(EngineTest, InstalledInputIsOwnedUntilReplaced)
{
    Input* const console = engine()->input();
    int destroyed = 0;
    engine()->setInput(new CountedInput(destroyed));
    EXPECT_EQ(engine()->input()->readLine(), QStringLiteral("answer"));
    engine()->setInput(nullptr);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(engine()->input(), console);
    engine()->setInput(nullptr);
    EXPECT_EQ(engine()->input(), console);
}

// ---- The context stack

TEST_F(EngineTest, EmptyContextStackRaisesWhereATopIsNeeded)
{
    const auto expectEmpty = [](const std::function<void()>& call) {
        try {
            call();
            ADD_FAILURE() << "no exception";
        } catch (const common::exc::StackEmptyException& e) {
            EXPECT_STREQ(e.what(), "Stack is empty.");
        }
    };
    expectEmpty([] { engine()->currentContext(); });
    expectEmpty([] { engine()->currentNode(); });
    expectEmpty([] { engine()->accepts(QStringLiteral("query")); });
    expectEmpty([] { engine()->popContext(); });
    expectEmpty([] { engine()->dropBaseContext(); });
    engine()->popContextIfAny();
    EXPECT_EQ(engine()->prompt(), QStringLiteral("core$ "));
}

TEST_F(EngineTest, DropBaseContextKeepsTheUpperContextsInOrder)
{
    for (const char* text : {"first", "second", "third"})
        engine()->pushContext(Context(nullptr, nullptr, QString::fromLatin1(text), false, false));
    engine()->dropBaseContext();
    ASSERT_EQ(engine()->contexts().size(), 2u);
    EXPECT_EQ(engine()->contexts().front().text(), QStringLiteral("second"));
    EXPECT_EQ(engine()->contextText(), QStringLiteral("third"));
}

// ---- Running lines

TEST_F(EngineTest, SubstitutionLooksVariablesUpLevelByLevel)
{
    CVXGibbs& gibbs = *CVX_coreApp::instance().currentGibbs;
    const int first = gibbs.StringVariableNames.GetSize();
    const std::pair<const char*, const char*> strings[] = {{"v", "w"}, {"chain", "v"}, {"empty", ""}};
    for (int i = 0; i < 3; ++i) {
        gibbs.StringVariableNames.SetAtGrow(first + i, CVXString(strings[i].first));
        gibbs.StringVariableValues.SetAtGrow(first + i, CVXString(strings[i].second));
    }
    ASSERT_TRUE(gibbs.SetVariableValue("x", 0.5, false));
    ASSERT_TRUE(gibbs.SetVariableValue("big", 1234567.0, false));

    struct Case
    {
        QStringList tokens;
        QStringList expected;
    };
    const Case cases[] = {
        {{"cmd", "#v"}, {"cmd", "w"}},
        {{"cmd", "#x"}, {"cmd", "0.5"}},
        {{"cmd", "#big"}, {"cmd", "1.23457e+06"}},  // six significant digits
        {{"cmd", "V#"}, {"cmd", "w"}},              // "#" anywhere; names ignore case
        {{"cmd", "##chain"}, {"cmd", "w"}},         // chain -> v -> w
        {{"cmd", "##v"}, {"cmd", "##v"}},           // w is no variable: unchanged
        {{"cmd", "#nosuch", "plain"}, {"cmd", "#nosuch", "plain"}},
        {{"cmd", "#empty"}, {"cmd", "0"}},          // an empty string reads as the number 0
        {{"send-console-string", "#v"}, {"send-console-string", "#v"}},
        {{"SEND_CONSOLE_STRING", "#v"}, {"SEND_CONSOLE_STRING", "#v"}},
        {{"set-variable-string", "\"#v\"", "a\"b"}, {"set-variable-string", "w", "ab"}},
        {{"SET_VARIABLE_STRING", "\"x\""}, {"SET_VARIABLE_STRING", "x"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tokens.join(QLatin1Char(' ')).toStdString());
        EXPECT_EQ(ColineTestAccess::substitute(c.tokens), c.expected);
    }

    // The line's own tokens are substituted before parsing.
    run(QStringLiteral("probe #v #x"));
    EXPECT_EQ(engineRecord().probeTokens, QStringList({"w", "0.5"}));
}

TEST_F(EngineTest, EmptyLineBuildsOnlyTheBaseContext)
{
    for (const char* line : {"", "   ", "$ a comment"}) {
        SCOPED_TRACE(line);
        engine()->clearContexts();
        const ParseResult result = run(QString::fromLatin1(line));
        EXPECT_TRUE(result.isFailure());
        ASSERT_EQ(engine()->contexts().size(), 1u);
        EXPECT_EQ(engine()->contexts().front().callStackSize(), 1);
    }
    EXPECT_TRUE(lines().empty());
}

TEST_F(EngineTest, WaitingCommandContinuesInThePushedContext)
{
    const ParseResult waiting = run(QStringLiteral("needs-two first=1"));
    EXPECT_EQ(waiting.status, ParseResult::Ok);
    ASSERT_NE(waiting.node, nullptr);
    EXPECT_FALSE(waiting.node->isFinished());
    EXPECT_EQ(engineRecord().twoRuns, 0);
    EXPECT_EQ(engine()->contexts().size(), 1u) << "only the base context stays";

    engine()->pushContext(waiting.context);
    const ParseResult done = run(QStringLiteral("second=2"));
    EXPECT_EQ(done.status, ParseResult::ParsingFinished);
    EXPECT_EQ(engineRecord().twoRuns, 1);
    EXPECT_EQ(engineRecord().twoValues, QStringList({"1", "2"}));
    EXPECT_EQ(engine()->contexts().size(), 1u);

    // Without the push the next line starts at the root.
    run(QStringLiteral("needs-two first=1"));
    EXPECT_EQ(run(QStringLiteral("second=2")).status, ParseResult::NoMatch);
    EXPECT_EQ(engineRecord().twoRuns, 1);
}

TEST_F(EngineTest, BodyRunOnParseIsTheLinesOnlyRunUnlessItsArgumentsChange)
{
    struct Case
    {
        const char* line;
        QStringList runs;
    };
    const Case cases[] = {
        {"run-bare", {"run-bare"}},
        {"run-on-parse", {"run-on-parse"}},
        {"run-outer run-b", {"run-outer", "run-b"}},
        // The parse run comes before the value is taken; the line's end runs
        // the body again because it now has an argument it did not see.
        {"run-with-value value=3", {"run-with-value=", "run-with-value=3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        engineRecord().onParseRuns.clear();
        EXPECT_TRUE(run(QString::fromLatin1(c.line)).isSuccess());
        EXPECT_EQ(engineRecord().onParseRuns, c.runs);
    }

    // Each line runs the body afresh, and the line is echoed once.
    engineRecord().onParseRuns.clear();
    output_->clear();
    run(QStringLiteral("run-bare"));
    run(QStringLiteral("run-bare"));
    EXPECT_EQ(engineRecord().onParseRuns, QStringList({"run-bare", "run-bare"}));
    QStringList echoed;
    for (const auto& line : lines())
        if (line.category == vx::io::Message) echoed << line.text;
    EXPECT_EQ(echoed, QStringList({"run-bare\n", "run-bare\n"}));
}

TEST_F(EngineTest, EchoDryRunAndParseOnly)
{
    const auto messages = [this] {
        QStringList texts;
        for (const auto& line : lines())
            if (line.category == vx::io::Message) texts << line.text;
        return texts;
    };
    run(QStringLiteral("needs-two first=1 second = 2"));
    EXPECT_EQ(messages(), QStringList({"needs-two first=1 second=2\n"}));
    output_->clear();
    run(QStringLiteral("@needs-two first=1 second=2"));
    EXPECT_TRUE(messages().isEmpty());
    EXPECT_EQ(engineRecord().twoRuns, 2);

    // A dry run parses the whole line, runs nothing and leaves the stack as it was.
    const Context& base = engine()->contexts().front();
    const qsizetype baseDepth = base.callStackSize();
    const ParseResult dry = run(QStringLiteral("needs-two first=3 second=4"), Coline::kDryRun);
    EXPECT_TRUE(dry.isSuccess());
    EXPECT_EQ(engineRecord().twoRuns, 2);
    ASSERT_EQ(engine()->contexts().size(), 1u);
    EXPECT_EQ(&engine()->contexts().front(), &base);
    EXPECT_EQ(base.callStackSize(), baseDepth);

    // Parse only: taken, not run.
    EXPECT_EQ(run(QStringLiteral("needs-two first=5 second=6"), 1, true).status, ParseResult::ParsingFinished);
    EXPECT_EQ(engineRecord().twoRuns, 2);
    EXPECT_TRUE(messages().isEmpty());
}

TEST_F(EngineTest, BodyErrorGoesBareToTheLineSinkAndOnToTheCaller)
{
    run(QStringLiteral("probe"));
    ASSERT_EQ(engine()->contexts().size(), 1u);
    output_->clear();
    try {
        run(QStringLiteral("@fail-common"));
        ADD_FAILURE() << "the body's error must reach the caller";
    } catch (const common::exc::GeneralException& e) {
        EXPECT_STREQ(e.what(), "Can not execute x, Gibbs system not linked");
    }
    const std::vector<vx::io::BufferSink::Line> expected = {
        {vx::io::Error, QStringLiteral("Can not execute x, Gibbs system not linked\n")}};
    EXPECT_EQ(lines(), expected);
    EXPECT_EQ(engine()->contexts().size(), 1u) << "a body at the end of the line keeps the base context";

    // Errors of other kinds pass without the line.
    output_->clear();
    EXPECT_THROW(run(QStringLiteral("@fail-std")), std::runtime_error);
    EXPECT_TRUE(lines().empty());

    // An error raised while parsing empties the context stack.
    EXPECT_THROW(run(QStringLiteral("@fail-on-parse")), common::exc::GeneralException);
    EXPECT_TRUE(engine()->contexts().empty());
    const std::vector<vx::io::BufferSink::Line> parseError = {
        {vx::io::Error, QStringLiteral("broken grammar\n")}};
    EXPECT_EQ(lines(), parseError);

    // Quiet lines keep their own error text out of the sink.
    output_->clear();
    EXPECT_THROW(run(QStringLiteral("@fail-common"), Coline::kQuiet), common::exc::GeneralException);
    EXPECT_TRUE(lines().empty());
}

// ---- Mends

TEST_F(EngineTest, WithoutMessageSinkTheLineGoesToStandardOutput)
{
    {
        auto registry = vx::io::SinkManager::instance();
        registry->removeSink(output_);
        output_ = nullptr;
    }
    testing::internal::CaptureStdout();
    run(QStringLiteral("@query filter=core.::query$"));
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("\t[Module: core]::query\n"), std::string::npos) << printed;

    auto registry = vx::io::SinkManager::instance();
    vx::io::Sink* fallback = registry->findSinkByName("FallbackStdOut");
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(registry->categoryOf(fallback), std::uint64_t{vx::io::Message | vx::io::Warning | vx::io::Error});
    testing::internal::CaptureStdout();
    run(QStringLiteral("@query filter=x"));
    EXPECT_NE(testing::internal::GetCapturedStdout().find(" commands available: \n"), std::string::npos);
    EXPECT_EQ(registry->findSinkByName("FallbackStdOut"), fallback);
    EXPECT_EQ(registry->sinksForCategory(vx::io::Message, false).size(), 1u);
}

TEST_F(EngineTest, BodyMayWaitForAThreadThatPrints)
{
    std::future<void> worker;
    std::future_status waited = std::future_status::deferred;
    engineRecord().hook = [&] {
        worker = std::async(std::launch::async, [] { vx::io::print(vx::io::Message, "from worker", vx::io::endl); });
        // A line holding the sink registry would block the worker for good.
        waited = worker.wait_for(std::chrono::seconds(20));
    };
    run(QStringLiteral("@hook"));
    EXPECT_EQ(waited, std::future_status::ready);
    worker.wait();
    ASSERT_FALSE(lines().empty());
    EXPECT_EQ(lines().back().text, QStringLiteral("from worker\n"));
}

} // namespace
} // namespace coline2
