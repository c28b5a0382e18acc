#include "test_leaf.h"

#include "parser/Context.h"
#include "parser/ParseResult.h"
#include "parser/container/OptionalSingleContainer.h"
#include "parser/container/RequiredSingleContainer.h"
#include "parser/container/SequentialContainer.h"
#include "parser/container/SetContainer.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

namespace coline2 {
namespace {

using test::Leaf;

Leaf leaf(const char* text)
{
    return Leaf(QString::fromLatin1(text));
}

// Finished from the start, yet still accepting its name.
std::unique_ptr<Leaf> finishedLeaf(const char* text)
{
    auto node = std::make_unique<Leaf>(QString::fromLatin1(text));
    node->finishedFromStart = true;
    return node;
}

template <class Container, class... Children>
std::unique_ptr<Container> holding(const Children&... children)
{
    auto container = std::make_unique<Container>();
    (*container << ... << children);
    return container;
}

// What the engine would see: each line step starts at the top container and
// follows "PARSING CONTINUES" down to the node that takes a token.
struct Outcome
{
    int status = -1;       // the last result before the input ran out or failed
    QString node;          // its node
    QString firstStep;     // the node the top container continued with first
    int endStatus = -1;    // the top container's answer once no tokens are left
    bool finished = false; // of the top container at the end
    bool fulfilled = false;
};

Outcome drive(Node& top, QStringList tokens)
{
    Context context(nullptr, nullptr, QStringLiteral("context"), false, false);
    Outcome outcome;
    while (!tokens.isEmpty()) {
        Node* node = &top;
        ParseResult result = node->parse(tokens, context, false, false);
        if (outcome.firstStep.isEmpty() && result.status == ParseResult::ParsingContinues)
            outcome.firstStep = result.node->name;
        while (result.status == ParseResult::ParsingContinues) {
            node = result.node;
            result = node->parse(tokens, context, false, false);
        }
        outcome.status = result.status;
        outcome.node = result.node ? result.node->name : QString();
        if (result.isFailure()) break;
    }
    if (tokens.isEmpty()) outcome.endStatus = top.parse(tokens, context, false, false).status;
    outcome.finished = top.isFinished();
    outcome.fulfilled = top.isFulfilled();
    return outcome;
}

struct ContainerCase
{
    const char* what;
    std::function<std::unique_ptr<Node>()> grammar;
    QStringList tokens;
    Outcome expected;
};

void PrintTo(const ContainerCase& c, std::ostream* os)
{
    *os << c.what;
}

class ContainerEdgeCases : public testing::TestWithParam<ContainerCase>
{};

TEST_P(ContainerEdgeCases, Parse)
{
    const ContainerCase& c = GetParam();
    std::unique_ptr<Node> grammar = c.grammar();
    // Parse a working copy, as the engine does.
    std::unique_ptr<Node> working(grammar->clone());
    const Outcome outcome = drive(*working, c.tokens);
    EXPECT_EQ(outcome.status, c.expected.status);
    EXPECT_EQ(outcome.node, c.expected.node);
    EXPECT_EQ(outcome.firstStep, c.expected.firstStep);
    EXPECT_EQ(outcome.endStatus, c.expected.endStatus);
    EXPECT_EQ(outcome.finished, c.expected.finished);
    EXPECT_EQ(outcome.fulfilled, c.expected.fulfilled);
}

using Set = SetContainer;
using Seq = SequentialContainer;
using Opt = OptionalSingleContainer;
using Req = RequiredSingleContainer;

const ContainerCase kContainerCases[] = {
    {"empty set refuses tokens", [] { return holding<Set>(); }, {"xy"}, {4, "SET-CONTAINER", "", -1, true, true}},
    {"empty set without tokens", [] { return holding<Set>(); }, {}, {-1, "", "", 0, true, true}},
    {"empty sequence without tokens", [] { return holding<Seq>(); }, {}, {-1, "", "", 2, true, true}},
    {"set takes its children in any order", [] { return holding<Set>(leaf("one"), leaf("two")); }, {"two", "one"},
     {2, "one", "two", 0, true, true}},
    {"set refuses a repeated child", [] { return holding<Set>(leaf("one"), leaf("two")); }, {"one", "one"},
     {4, "SET-CONTAINER", "one", -1, true, false}},
    {"set continues with an exactly named grandchild",
     [] { return holding<Set>(*holding<Opt>(leaf("one")), leaf("two")); }, {"one"}, {2, "one", "one", 0, true, false}},
    {"set: the one accepting child is fulfilled and named only ignoring case",
     [] { return holding<Set>(*finishedLeaf("xy")); }, {"XY"}, {4, "SET-CONTAINER", "", -1, true, true}},
    {"set: an alias of the last named child decides",
     [] { return holding<Set>(leaf("alps"), leaf("alpha|al")); }, {"al"}, {2, "alpha", "alpha", 0, true, false}},
    {"set: an abbreviation of two children", [] { return holding<Set>(leaf("alps"), leaf("alpha")); }, {"al"},
     {5, "SET-CONTAINER", "", -1, false, false}},
    {"sequence skips an optional child",
     [] { return holding<Seq>(*holding<Opt>(leaf("one")), *holding<Req>(leaf("two"))); }, {"two"},
     {2, "two", "REQUIRED-SINGLE-CONTAINER", 2, true, true}},
    {"sequence without tokens and a required child open",
     [] { return holding<Seq>(*holding<Opt>(leaf("one")), *holding<Req>(leaf("two"))); }, {},
     {-1, "", "", 0, false, false}},
    {"sequence refuses a token no open child takes", [] { return holding<Seq>(leaf("one"), leaf("two")); }, {"three"},
     {4, "SEQUENTIAL-CONTAINER", "", -1, false, false}},
    {"optional container without a child", [] { return holding<Opt>(); }, {"xy"},
     {4, "OPTIONAL-SINGLE-CONTAINER", "", -1, true, false}},
    {"required container without a child", [] { return holding<Req>(); }, {"xy"},
     {4, "REQUIRED-SINGLE-CONTAINER", "", -1, true, true}},
    {"required container hands its child the tokens", [] { return holding<Req>(leaf("one")); }, {"one"},
     {2, "one", "one", 4, true, true}},
};

INSTANTIATE_TEST_SUITE_P(Table, ContainerEdgeCases, testing::ValuesIn(kContainerCases));

TEST(SingleContainer, StreamingReplacesTheChild)
{
    OptionalSingleContainer container;
    container << leaf("first") << leaf("second");
    ASSERT_EQ(container.children().size(), 1);
    EXPECT_EQ(container.child()->name, QStringLiteral("second"));
    EXPECT_EQ(container.child()->parent(), &container);
    // The copy of a single container holds its own copy of the child at once.
    std::unique_ptr<OptionalSingleContainer> copy(container.clone());
    EXPECT_NE(copy->child(), container.child());
    EXPECT_EQ(copy->child()->parent(), copy.get());
}

TEST(SetContainer, DescriptionAddsItsNameOnlyWhenQualified)
{
    Leaf command(QStringLiteral("c"), Leaf::Command);
    command << *holding<Set>(leaf("xy"));
    const Node* set = command.children()[0];
    EXPECT_EQ(set->description(false), QStringLiteral("c"));
    EXPECT_EQ(set->description(true), QStringLiteral("c::SET-CONTAINER"));
    EXPECT_EQ(SetContainer().description(true), QStringLiteral("::SET-CONTAINER"));
    EXPECT_EQ(set->children()[0]->description(false), QStringLiteral("c::xy"));
}

TEST(SequentialContainer, SuggestsTheNextOpenChildOrAllWithFlagTwo)
{
    auto sequence = holding<SequentialContainer>(leaf("one"), *holding<OptionalSingleContainer>(leaf("two")), leaf("three"));
    const auto names = [](const QList<const Node*>& nodes) {
        QStringList list;
        for (const Node* node : nodes) list << node->name;
        return list;
    };
    const SequentialContainer& constSequence = *sequence;
    EXPECT_EQ(names(constSequence.suggestions(1, QString(), {})), QStringList({"one"}));
    EXPECT_EQ(names(constSequence.suggestions(2, QString(), {})), QStringList({"one", "two", "three"}));

    static_cast<Leaf*>(sequence->children()[0])->taken = true;
    EXPECT_EQ(names(constSequence.suggestions(1, QString(), {})), QStringList({"two"}));
}

TEST(SetContainer, CommandStringJoinsTheChildrenAndSuggestionsDropFulfilled)
{
    auto set = holding<SetContainer>(leaf("a"), leaf("b"));
    static_cast<Leaf*>(set->children()[0])->value = QStringLiteral(" a=1");
    static_cast<Leaf*>(set->children()[0])->taken = true;
    static_cast<Leaf*>(set->children()[1])->value = QStringLiteral(" b=2");
    EXPECT_EQ(set->commandString(), QStringLiteral(" a=1 b=2"));

    const SetContainer& constSet = *set;
    const QList<const Node*> candidates = constSet.suggestions(1, QString(), {});
    ASSERT_EQ(candidates.size(), 1);
    EXPECT_EQ(candidates[0]->name, QStringLiteral("b"));
}

} // namespace
} // namespace coline2
