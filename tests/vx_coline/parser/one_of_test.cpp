#include "test_leaf.h"

#include "parser/Command.h"
#include "parser/Context.h"
#include "parser/ParseResult.h"
#include "parser/container/ModuleContainer.h"
#include "parser/container/OneOfContainer.h"
#include "parser/container/OneOfOrFirstContainer.h"

#include <gtest/gtest.h>

#include <memory>

namespace coline2 {
namespace {

using test::Leaf;

Leaf command(const char* text)
{
    return Leaf(QString::fromLatin1(text), Leaf::Command);
}

// A working copy of a choice between two commands, as every command line parses one.
struct Choice
{
    Choice()
    {
        OneOfContainer prototype;
        prototype << Command(QStringLiteral("calculate-equilibrium")) << Command(QStringLiteral("calculate-partition-ratio"));
        container.reset(prototype.clone());
    }

    ParseResult parse(QStringList tokens) { return container->parse(tokens, context, false, false); }
    QList<const Node*> suggestions() const
    {
        return static_cast<const OneOfContainer&>(*container).suggestions(1, QString(), {});
    }

    std::unique_ptr<OneOfContainer> container;
    Context context{nullptr, nullptr, QStringLiteral("context"), false, false};
};

TEST(OneOfChoice, ChoosesByExactNameOrUniqueAbbreviation)
{
    struct Case
    {
        const char* token;
        int status;
        const char* node;
    };
    const Case cases[] = {
        {"calc", ParseResult::MultipleMatches, "ONE-OF-CONTAINER"},
        {"calc-e", ParseResult::ParsingContinues, "calculate-equilibrium"},
        {"CALCULATE-EQUILIBRIUM", ParseResult::ParsingContinues, "calculate-equilibrium"},
        {"c-p-r", ParseResult::ParsingContinues, "calculate-partition-ratio"},
        {"calculate-x", ParseResult::NoMatch, "ONE-OF-CONTAINER"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.token);
        Choice choice;
        const ParseResult result = choice.parse({QString::fromLatin1(c.token)});
        EXPECT_EQ(result.status, c.status);
        ASSERT_NE(result.node, nullptr);
        EXPECT_EQ(result.node->name, QString::fromLatin1(c.node));
        EXPECT_EQ(choice.container->isChosen(), c.status == ParseResult::ParsingContinues);
    }
}

TEST(OneOfChoice, ChoiceStandsForTheRestOfTheLine)
{
    Choice choice;
    EXPECT_EQ(choice.suggestions().size(), 2);
    ASSERT_EQ(choice.parse({"calc-e"}).status, ParseResult::ParsingContinues);
    EXPECT_TRUE(choice.suggestions().isEmpty());

    const ParseResult again = choice.parse({"calc-p"});
    EXPECT_EQ(again.status, ParseResult::SecondaryParseInSingleParseContainer);
    EXPECT_EQ(again.node, choice.container.get());
    EXPECT_FALSE(choice.container->accepts({"calc-p"}, nullptr));

    // A copy of the working tree keeps the choice.
    std::unique_ptr<OneOfContainer> copy(choice.container->clone());
    EXPECT_TRUE(copy->isChosen());
}

TEST(OneOfContainer, ExactNameBeatsAnEarlierAlias)
{
    OneOfContainer choice;
    choice << command("list") << command("show|list");
    Context context(nullptr, nullptr, QStringLiteral("context"), false, false);
    QStringList tokens = {"LIST"};
    const ParseResult result = choice.parse(tokens, context, false, false);
    EXPECT_EQ(result.status, ParseResult::ParsingContinues);
    EXPECT_EQ(result.node, choice.children()[0]);
    EXPECT_EQ(tokens, QStringList({"LIST"}));
}

TEST(OneOfContainer, EmptyAndFinishedStates)
{
    OneOfContainer empty;
    Context context(nullptr, nullptr, QStringLiteral("context"), false, false);
    QStringList tokens = {"anything"};
    EXPECT_FALSE(empty.accepts(tokens, nullptr));
    EXPECT_FALSE(empty.isFinished());
    EXPECT_FALSE(empty.isFulfilled());
    EXPECT_EQ(empty.parse(tokens, context, false, false).status, ParseResult::NoMatch);

    OneOfContainer choice;
    choice << command("a-one") << command("b-two");
    static_cast<Leaf*>(choice.children()[1])->taken = true;
    EXPECT_TRUE(choice.isFinished());
    EXPECT_TRUE(choice.isFulfilled());
    EXPECT_FALSE(choice.isUnfinished());
}

TEST(OneOfOrFirstContainer, FirstChildParsesWhatNoChildAccepts)
{
    OneOfOrFirstContainer choice;
    EXPECT_EQ(choice.name, QStringLiteral("ONE-OF-OR-FIRST-CONTAINER"));
    choice << Leaf(QStringLiteral("phase-name")) << Leaf(QStringLiteral("precipitate-index"));
    Context context(nullptr, nullptr, QStringLiteral("context"), false, false);

    QStringList tokens = {"fcc_a1"};
    const ParseResult result = choice.parse(tokens, context, false, false);
    EXPECT_EQ(result.status, ParseResult::ParsingFinished);
    EXPECT_EQ(result.node, choice.children()[0]);
    EXPECT_EQ(static_cast<Leaf*>(choice.children()[0])->value, QStringLiteral("fcc_a1"));
    EXPECT_TRUE(tokens.isEmpty());
    EXPECT_TRUE(choice.isChosen());
}

// The engine's root: one-of over modules, each a one-of over its commands.
class Modules : public testing::Test
{
protected:
    Modules()
    {
        ModuleContainer core(QStringLiteral("core"));
        core << command("list-phases") << command("monte-phase");
        ModuleContainer monte(QStringLiteral("monte"));
        monte << command("list-phases") << command("lattice");
        root << core << monte;
    }

    ModuleContainer& module(int index) { return *static_cast<ModuleContainer*>(root.children()[index]); }

    OneOfContainer root;
    Context context{nullptr, nullptr, QStringLiteral("context"), false, false};
};

TEST_F(Modules, ExactCommandNameAtTheRootSelectsTheCommandOfTheFirstActiveModule)
{
    std::unique_ptr<OneOfContainer> working(root.clone());
    QStringList tokens = {"list-phases"};
    const ParseResult result = working->parse(tokens, context, false, false);
    EXPECT_EQ(result.status, ParseResult::ParsingContinues);
    EXPECT_EQ(result.node, working->children()[0]->children()[0]);

    module(0).setActive(false);
    std::unique_ptr<OneOfContainer> switched(root.clone());
    EXPECT_EQ(switched->parse(tokens, context, false, false).node, switched->children()[1]->children()[0]);
}

TEST_F(Modules, InactiveModuleAcceptsNothingAndOffersCandidatesOnlyWithFlagTwo)
{
    ModuleContainer& monte = module(1);
    const ModuleContainer& constMonte = monte;
    const QList<const Node*> active = constMonte.suggestions(1, QString(), {});
    EXPECT_EQ(active.size(), 2);

    monte.setActive(false);
    EXPECT_FALSE(monte.accepts({"lattice"}, nullptr));
    EXPECT_TRUE(constMonte.suggestions(1, QString(), {}).isEmpty());
    EXPECT_EQ(constMonte.suggestions(2, QString(), {}), active);
}

TEST_F(Modules, ModuleNameIsNoWordOfTheLanguage)
{
    EXPECT_FALSE(module(1).accepts({"monte"}, nullptr));
    // ... unless one of its commands is so named (here by abbreviation).
    EXPECT_TRUE(module(0).accepts({"monte"}, nullptr));
    EXPECT_TRUE(module(0).isModule());
    EXPECT_EQ(module(0).kindCount(), 0);
}

TEST_F(Modules, Descriptions)
{
    EXPECT_EQ(ModuleContainer(QStringLiteral("core")).description(false), QStringLiteral("[Module: core]"));
    EXPECT_EQ(module(0).description(false), QStringLiteral("[Module: core]"));
    EXPECT_EQ(module(0).description(true), QStringLiteral("::ONE-OF-CONTAINER::[Module: core]"));
    EXPECT_EQ(module(0).children()[0]->description(false), QStringLiteral("[Module: core]::list-phases"));
}

TEST_F(Modules, ModuleThatChoseACommandIsDoneForTheLine)
{
    std::unique_ptr<ModuleContainer> working(module(1).clone());
    QStringList tokens = {"lat"};
    ASSERT_EQ(working->parse(tokens, context, false, false).status, ParseResult::ParsingContinues);
    EXPECT_FALSE(working->accepts({"list-phases"}, nullptr));
    EXPECT_TRUE(static_cast<const ModuleContainer&>(*working).suggestions(2, QString(), {}).isEmpty());
    EXPECT_TRUE(working->isActive());
}

} // namespace
} // namespace coline2
