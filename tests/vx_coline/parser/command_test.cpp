#include "parser/Command.h"
#include "parser/Context.h"
#include "parser/ParseResult.h"
#include "parser/Tokenizer.h"
#include "parser/ValueSuggester.h"
#include "parser/Variable.h"
#include "parser/container/OptionalSingleContainer.h"
#include "parser/container/SetContainer.h"

#include "io/buffer_sink.h"

#include <gtest/gtest.h>

#include <memory>

namespace coline2 {
namespace {

Context bareContext()
{
    return Context(nullptr, nullptr, QStringLiteral("context"), false, false);
}

ParseResult parseLine(Node& node, const QString& line, bool dryRun = false, QStringList* rest = nullptr)
{
    QStringList tokens = tokenize(line, true);
    Context context = bareContext();
    ParseResult result = node.parse(tokens, context, dryRun, false);
    if (rest) *rest = tokens;
    return result;
}

Variable& variableIn(Node& root, const char* name)
{
    Node* node = root.find(QString::fromLatin1(name));
    EXPECT_TRUE(node && node->isVariable()) << name;
    return *static_cast<Variable*>(node);
}

Command& commandIn(Node& root, const char* name)
{
    Node* node = root.find(QString::fromLatin1(name));
    EXPECT_TRUE(node && node->isCommand()) << name;
    return *static_cast<Command*>(node);
}

TEST(Command, ExecuteOnParseRunsWhenParsingReachesTheCommand)
{
    struct Case
    {
        bool incomplete;
        bool dryRun;
        bool flag;
        int runs;
    };
    const Case cases[] = {
        {true, false, false, 1},  {true, true, false, 1},  {false, false, false, 1},
        {false, true, false, 0},  {true, false, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.incomplete << c.dryRun << c.flag);
        int runs = 0;
        QStringList seen;
        Command command(QStringLiteral("init"));
        command.setExecuteOnParse(true).setExecuteIncomplete(c.incomplete);
        command.setExecuteFunction([&](Coline*, Command* self, QStringList& tokens, Context&) {
            EXPECT_EQ(self, &command);
            seen = tokens;
            ++runs;
        });
        QStringList tokens{QStringLiteral("init"), QStringLiteral("more")};
        Context context = bareContext();
        const ParseResult result = command.parse(tokens, context, c.dryRun, c.flag);
        EXPECT_EQ(result.status, ParseResult::LocalParsingFinished);
        EXPECT_EQ(result.node, &command);
        EXPECT_EQ(runs, c.runs);
        // The body sees the line with the command's name still in front.
        if (runs) EXPECT_EQ(seen, (QStringList{QStringLiteral("init"), QStringLiteral("more")}));
    }
}

TEST(Command, ParseStatusesFollowTheGrammar)
{
    Command command(QStringLiteral("set-temperature"));
    command << Variable(QStringLiteral("value"));

    const std::unique_ptr<Command> wrong(command.clone());
    ParseResult result = parseLine(*wrong, QStringLiteral("list-phases"));
    EXPECT_EQ(result.status, ParseResult::CommandNameWrong);
    EXPECT_EQ(result.node, nullptr);
    EXPECT_FALSE(wrong->isNameParsed());

    const std::unique_ptr<Command> full(command.clone());
    QStringList rest;
    result = parseLine(*full, QStringLiteral("s-t value = 5"), false, &rest);
    EXPECT_EQ(result.status, ParseResult::ParsingContinues);
    EXPECT_EQ(result.node, full->child());
    EXPECT_EQ(rest.size(), 3);
    EXPECT_TRUE(full->isParsed(false));
    EXPECT_EQ(parseLine(*full->child(), rest.join(QLatin1Char(' '))).status, ParseResult::ParsingFinished);
    EXPECT_EQ(parseLine(*full, QString()).status, ParseResult::ParsingFinished);

    const std::unique_ptr<Command> waiting(command.clone());
    result = parseLine(*waiting, QStringLiteral("set-temperature"));
    EXPECT_EQ(result.status, ParseResult::NoFurtherInput);
    EXPECT_EQ(result.node, waiting.get());

    const std::unique_ptr<Command> refused(command.clone());
    result = parseLine(*refused, QStringLiteral("set-temperature other = 1"));
    EXPECT_EQ(result.status, ParseResult::NoMatch);
    EXPECT_EQ(result.node, refused.get());

    // An optional grammar is finished but not fulfilled until its variable is given.
    Command optional(QStringLiteral("list"));
    optional << (OptionalSingleContainer() << Variable(QStringLiteral("filter")));
    EXPECT_EQ(parseLine(optional, QStringLiteral("list")).status, ParseResult::LocalParsingFinished);
    EXPECT_TRUE(optional.isFinished());
    EXPECT_FALSE(optional.isFulfilled());

    // Without arguments a command is finished but never fulfilled.
    Command bare(QStringLiteral("exit"));
    parseLine(bare, QStringLiteral("exit"));
    EXPECT_TRUE(bare.isFinished());
    EXPECT_FALSE(bare.isFulfilled());
}

TEST(Command, ExecuteRunsFinishedCommandsAndEchoesThem)
{
    int runs = 0;
    Command prototype(QStringLiteral("set-temperature"));
    prototype << Variable(QStringLiteral("value"));
    prototype.setExecuteFunction([&runs](Coline*, Command*, QStringList&, Context&) { ++runs; });
    vx::io::BufferSink sink("command-test");

    // A dry run never runs the body.
    {
        std::shared_ptr<Node> tree(prototype.clone());
        Context context(tree, &sink, QStringLiteral("context"), false, false);
        QStringList tokens = tokenize(QStringLiteral("set-temperature value = 5"), true);
        static_cast<Command&>(*tree).parse(tokens, context, true, false);
        parseLine(*static_cast<Command&>(*tree).child(), QStringLiteral("value = 5"));
        static_cast<Command&>(*tree).execute({}, context);
        EXPECT_EQ(runs, 0);
    }
    // Unfinished: only with execute-incomplete, and then without echo.
    for (const bool incomplete : {false, true}) {
        std::shared_ptr<Node> tree(prototype.clone());
        auto& command = static_cast<Command&>(*tree);
        command.setExecuteIncomplete(incomplete);
        Context context(tree, &sink, QStringLiteral("context"), false, false);
        parseLine(command, QStringLiteral("set-temperature"));
        command.execute({}, context);
        EXPECT_EQ(runs, incomplete ? 1 : 0);
        EXPECT_FALSE(context.isEchoed());
    }
    // Finished: echo first, then the body.
    std::shared_ptr<Node> tree(prototype.clone());
    auto& command = static_cast<Command&>(*tree);
    Context context(tree, &sink, QStringLiteral("context"), false, false);
    parseLine(command, QStringLiteral("set-temperature"));
    parseLine(*command.child(), QStringLiteral("value = 5"));
    command.execute({}, context);
    EXPECT_EQ(runs, 2);
    EXPECT_TRUE(context.isEchoed());
}

TEST(Command, CommandStringOfTopLevelAndCompactForms)
{
    Command command(QStringLiteral("set-temperature"));
    command << Variable(QStringLiteral("value"));
    EXPECT_EQ(command.commandString(), QString());
    parseLine(command, QStringLiteral("set-temperature value = 5"));
    variableIn(command, "value").setValue(QStringLiteral("5"));
    EXPECT_EQ(command.commandString(), QStringLiteral(" set-temperature value=5"));
    command.setPrintName(false);
    EXPECT_EQ(command.commandString(), QStringLiteral(" value=5"));

    // A nested command with one immediate, set variable is written name=value.
    Command outer(QStringLiteral("outer"));
    outer << (Command(QStringLiteral("sub")) << Variable(QStringLiteral("v")).setImmediate(true));
    parseLine(outer, QStringLiteral("outer"));
    Command& sub = commandIn(outer, "sub");
    parseLine(sub, QStringLiteral("sub"));
    variableIn(sub, "v").setValue(QStringLiteral("5"));
    EXPECT_EQ(sub.commandString(), QStringLiteral(" sub=5"));
    variableIn(sub, "v").setCompactFormDisabled(true);
    EXPECT_EQ(sub.commandString(), QStringLiteral(" sub v=5"));
    EXPECT_EQ(outer.commandString(), QStringLiteral(" outer sub v=5"));
}

// outer { x, sub { x } }: the sub-command's x may stand for the outer one.
std::unique_ptr<Command> nestedCommand(const Variable::Trigger& subTrigger, bool subHasBody)
{
    Command sub(QStringLiteral("sub"));
    Variable subX(QStringLiteral("x"));
    if (subTrigger) subX.setTrigger(subTrigger);
    sub << subX;
    if (subHasBody) sub.setExecuteFunction([](Coline*, Command*, QStringList&, Context&) {});
    auto outer = std::make_unique<Command>(QStringLiteral("outer"));
    *outer << (SetContainer() << Variable(QStringLiteral("x")) << sub);
    parseLine(*outer, QStringLiteral("outer"));
    Command& nested = commandIn(*outer, "sub");
    parseLine(nested, QStringLiteral("sub"));
    static_cast<Variable*>(nested.child())->setValue(QStringLiteral("5"));
    return outer;
}

TEST(Command, BodilessSubCommandActingLikeItsOuterCommandIsLeftOut)
{
    EXPECT_EQ(nestedCommand(nullptr, false)->commandString(), QStringLiteral(" outer x=5"));
    // A trigger of another kind, or a body, keeps the sub-command's name.
    const auto otherTrigger = [](QStringList&, Variable&) {};
    EXPECT_EQ(nestedCommand(otherTrigger, false)->commandString(), QStringLiteral(" outer sub x=5"));
    EXPECT_EQ(nestedCommand(nullptr, true)->commandString(), QStringLiteral(" outer sub x=5"));
}

TEST(Command, VariablesListsTheGrammarInWalkOrder)
{
    Command command(QStringLiteral("c"));
    command << (SetContainer() << Variable(QStringLiteral("a")) << (SetContainer() << Variable(QStringLiteral("b")))
                               << (Command(QStringLiteral("sub")) << Variable(QStringLiteral("s")))
                               << Variable(QStringLiteral("d")) << (SetContainer() << Variable(QStringLiteral("e"))));
    QStringList names;
    for (const Variable* variable : command.variables()) names.append(variable->name);
    // Containers wait on a last-in-first-out list; a nested command's
    // variables stand where it is met.
    EXPECT_EQ(names, (QStringList{"a", "s", "d", "e", "b"}));

    Command single(QStringLiteral("one"));
    single << Variable(QStringLiteral("only"));
    ASSERT_EQ(single.variables().size(), 1);
    EXPECT_EQ(single.variables().first()->name, QStringLiteral("only"));
    EXPECT_TRUE(Command(QStringLiteral("none")).variables().isEmpty());
}

class ListSuggester : public ValueSuggester
{
public:
    explicit ListSuggester(QStringList entries) : entries_(std::move(entries)) {}
    ListSuggester* clone() const override { return new ListSuggester(*this); }
    QStringList suggest(const QString&, const QStringList&) const override { return entries_; }

private:
    QStringList entries_;
};

TEST(Command, SuggestsItsNameThenItsArguments)
{
    Command command(QStringLiteral("use-module"));
    Variable module(QStringLiteral("module-name"));
    module.setImmediate(true).setSuggester(ListSuggester({QStringLiteral("core"), QStringLiteral("sim")}));
    command << module;

    EXPECT_EQ(command.suggestions(1, QString(), {}), QList<Node*>{&command});
    EXPECT_EQ(command.textSuggestions(1, QString(), {}), QStringList{QStringLiteral("use-module")});
    // Flag bit 2 looks into the grammar before the name is given.
    EXPECT_EQ(command.textSuggestions(2, QString(), {}),
              (QStringList{QStringLiteral("=core"), QStringLiteral("=sim")}));

    parseLine(command, QStringLiteral("use-module"));
    EXPECT_EQ(command.textSuggestions(1, QString(), {}), (QStringList{QStringLiteral("core"), QStringLiteral("sim")}));
    command.child()->setCompactFormDisabled(true);
    EXPECT_TRUE(command.textSuggestions(1, QString(), {}).isEmpty());

    Command hidden(QStringLiteral("secret"));
    hidden.setCompactFormDisabled(true);
    EXPECT_TRUE(hidden.textSuggestions(1, QString(), {}).isEmpty());
}

TEST(Command, SearchesReachVariablesAndTheCommand)
{
    Command command(QStringLiteral("list-phase-status"));
    command << (SetContainer() << Variable(QStringLiteral("phase")) << Variable(QStringLiteral("details")));
    Variable& phase = variableIn(command, "phase");
    EXPECT_EQ(phase.find(QStringLiteral("details")), command.find(QStringLiteral("details")));
    EXPECT_EQ(phase.find(QStringLiteral("list-phase-status")), &command);
    EXPECT_EQ(command.find(QStringLiteral("nothing")), nullptr);
    // findAll takes abbreviations for commands, exact names for variables.
    EXPECT_EQ(command.findAll(QStringLiteral("l-p-s")), QList<Node*>{&command});
    EXPECT_EQ(command.findAll(QStringLiteral("ph")), QList<Node*>{});
    EXPECT_EQ(command.findAll(QStringLiteral("phase")), QList<Node*>{&phase});
}

} // namespace
} // namespace coline2
