#include "grammar_steps.h"

#include "parser/GrammarExceptions.h"
#include "parser/container/IfContainer.h"
#include "parser/container/SetContainer.h"

#include <gtest/gtest.h>

#include <memory>

namespace coline2 {
namespace {

using test::line;
using test::names;
using test::statusOf;
using test::variable;

// The engine setting the IF's condition reads in these tests.
bool gSetting = true;

bool readSetting(const IfContainer&)
{
    return gSetting;
}

// Nodes are not copyable; branches are built on the heap.
std::unique_ptr<YesCase> branch(bool noBranch, const char* parameter = nullptr)
{
    auto result = std::make_unique<YesCase>(noBranch);
    if (parameter) *result << variable(parameter);
    return result;
}

struct Branch
{
    bool noBranch;
    const char* parameter;
};

std::unique_ptr<IfContainer> makeIf(IfContainer::Predicate predicate, Branch first, Branch second)
{
    return std::make_unique<IfContainer>(std::move(predicate), *branch(first.noBranch, first.parameter),
                                         *branch(second.noBranch, second.parameter));
}

// IF (setting) yes: p, no: q.
std::unique_ptr<IfContainer> pOrQ()
{
    return makeIf(&readSetting, {false, "p"}, {true, "q"});
}

class IfContainerTest : public testing::Test
{
protected:
    void TearDown() override { gSetting = true; }
};

TEST_F(IfContainerTest, OnlyTheActiveBranchTakesInputAndTheConditionIsReadAtEveryCall)
{
    struct Case
    {
        bool setting;
        const char* taken;
        const char* refused;
    };
    const Case cases[] = {{true, "p", "q"}, {false, "q", "p"}, {true, "p", "q"}};

    // One container for all rows: switching the setting between calls must
    // switch the branch, so nothing may be cached.
    auto ifc = pOrQ();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.taken);
        gSetting = c.setting;
        const QString refused = QString::fromLatin1(c.refused) + QStringLiteral(" = 1");
        const QString taken = QString::fromLatin1(c.taken) + QStringLiteral(" = 1");
        EXPECT_EQ(statusOf(*ifc, line(refused)), ParseResult::NoMatch);
        EXPECT_FALSE(ifc->accepts(line(refused), nullptr));
        EXPECT_TRUE(ifc->accepts(line(taken), nullptr));
        EXPECT_EQ(names(std::as_const(*ifc).suggestions(0, QString(), {})), QStringList{c.taken});
        EXPECT_FALSE(ifc->isFinished());
    }
}

TEST_F(IfContainerTest, ParseChoosesTheActiveBranchThenAnswersNoMatchOnceItIsComplete)
{
    auto ifc = pOrQ();
    QStringList tokens = line("p = 1");
    const ParseResult result = test::parseDown(*ifc, tokens);
    EXPECT_EQ(result.status, ParseResult::ParsingFinished);
    EXPECT_EQ(result.node->name, QStringLiteral("p"));
    EXPECT_TRUE(ifc->isChosen());

    // The branch is complete: further tokens belong to the enclosing node.
    EXPECT_TRUE(ifc->isFinished());
    EXPECT_TRUE(ifc->isFulfilled());
    EXPECT_EQ(statusOf(*ifc, line("p = 2")), ParseResult::NoMatch);
    EXPECT_EQ(statusOf(*ifc, line("q = 2")), ParseResult::NoMatch);
}

TEST_F(IfContainerTest, AnActiveBranchWithoutContentIsFinishedAndTakesNothing)
{
    auto owned = makeIf(&readSetting, {false, nullptr}, {true, "q"});
    IfContainer& ifc = *owned;
    EXPECT_TRUE(ifc.isFinished());
    EXPECT_EQ(statusOf(ifc, line("q = 1")), ParseResult::NoMatch);
    EXPECT_EQ(statusOf(ifc, line("anything")), ParseResult::NoMatch);

    // The other branch still decides when the setting changes.
    gSetting = false;
    EXPECT_FALSE(ifc.isFinished());
    EXPECT_EQ(statusOf(ifc, line("q = 1")), ParseResult::ParsingContinues);
}

TEST_F(IfContainerTest, TwoBranchesOfTheSameKindGiveAnEmptyFinishedContainer)
{
    for (bool noBranch : {false, true}) {
        auto owned = makeIf(&readSetting, {noBranch, "p"}, {noBranch, "q"});
        IfContainer& ifc = *owned;
        EXPECT_TRUE(ifc.children().isEmpty());
        EXPECT_TRUE(ifc.isFinished());
        EXPECT_FALSE(ifc.accepts(line("p = 1"), nullptr));
        EXPECT_EQ(statusOf(ifc, line("p = 1")), ParseResult::LocalParsingFinished);
        EXPECT_EQ(statusOf(ifc, {}), ParseResult::LocalParsingFinished);
    }
}

TEST_F(IfContainerTest, ContentComesOnlyThroughTheConstructor)
{
    auto ifc = pOrQ();
    try {
        *ifc << *branch(false, "r");
        FAIL() << "operator<< must raise";
    } catch (const common::exc::NoShiftOperatorException& error) {
        EXPECT_STREQ(error.what(), "No shift operator allowed for IfContainer!(1) shift operator!");
    }

    // A node that is not a branch is reported and dropped.
    testing::internal::CaptureStderr();
    ifc->addChild(variable("r"));
    const std::string reported = testing::internal::GetCapturedStderr();
    EXPECT_EQ(reported.rfind("src/vx_coline/parser/container/IfContainer:", 0), 0u) << reported;
    EXPECT_NE(reported.find(" ASSERT"), std::string::npos);
    EXPECT_EQ(ifc->children().size(), 2);

    // On a branch, operator<< replaces the content.
    std::unique_ptr<YesCase> owned = branch(false, "p");
    YesCase& yes = *owned;
    yes << variable("r");
    ASSERT_NE(yes.child(), nullptr);
    EXPECT_EQ(yes.child()->name, QStringLiteral("r"));
    EXPECT_EQ(yes.children().size(), 1);
}

TEST_F(IfContainerTest, CopiedBranchesAskTheirOwnContainer)
{
    // The condition tells containers apart: only one that stands in a tree
    // has a parent. A branch still owned by the unattached original would
    // pick the NO-CASE.
    const auto attached = [](const IfContainer& container) { return container.parent() != nullptr; };
    auto original = makeIf(attached, {false, "p"}, {true, "q"});
    SetContainer outer;
    outer << *original;
    original.reset();

    auto* copy = dynamic_cast<IfContainer*>(outer.children().first());
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->accepts(line("p = 1"), nullptr));
    EXPECT_FALSE(copy->accepts(line("q = 1"), nullptr));
    EXPECT_EQ(names(std::as_const(outer).suggestions(0, QString(), {})), QStringList{QStringLiteral("p")});

    // The branches were copied at once, each with its content.
    for (const Node* child : copy->children()) {
        const auto* yesCase = dynamic_cast<const YesCase*>(child);
        ASSERT_NE(yesCase, nullptr);
        EXPECT_EQ(yesCase->parent(), copy);
        EXPECT_NE(yesCase->child(), nullptr);
    }
}

TEST_F(IfContainerTest, AnEmptyPredicateRaisesAtTheFirstEvaluation)
{
    auto owned = makeIf(IfContainer::Predicate(), {false, "p"}, {true, "q"});
    IfContainer& ifc = *owned;
    EXPECT_THROW(ifc.condition(), std::bad_function_call);
    EXPECT_THROW(ifc.isFinished(), std::bad_function_call);
}

} // namespace
} // namespace coline2
