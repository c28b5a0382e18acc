#include "grammar_steps.h"

#include "parser/Reference.h"
#include "parser/container/AnyOfContainer.h"
#include "parser/container/SetContainer.h"
#include "parser/container/SwitchCase.h"
#include "parser/container/SwitchContainer.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace coline2 {
namespace {

using test::line;
using test::names;
using test::statusOf;
using test::variable;

bool startsWithDigit(const Variable& variable)
{
    const QString text = variable.value().toQString();
    return !text.isEmpty() && text.front().isDigit();
}

// A case with its content, as the switch takes it (nodes are not copyable).
const SwitchCase& holding(SwitchCase&& c, const Node& content)
{
    c << content;
    return c;
}

// mode, then SWITCH(mode): "a" -> p, "b" -> q, a number -> r.
std::unique_ptr<SetContainer> modeGrammar()
{
    SwitchContainer choice(QStringLiteral("mode"));
    choice << holding(SwitchCase(QStringLiteral("a")), variable("p"))
           << holding(SwitchCase(QStringLiteral("b")), variable("q"))
           << holding(SwitchCase(&startsWithDigit), variable("r"));
    auto top = std::make_unique<SetContainer>();
    *top << variable("mode") << choice;
    return top;
}

Variable& modeOf(SetContainer& top)
{
    return *static_cast<Variable*>(top.children().at(0));
}

SwitchContainer& switchOf(SetContainer& top)
{
    return *static_cast<SwitchContainer*>(top.children().at(1));
}

QString accepted(SwitchContainer& choice)
{
    QString result;
    for (const char* parameter : {"p", "q", "r"})
        if (choice.accepts(line(QString::fromLatin1(parameter) + QStringLiteral(" = 1")), nullptr))
            result += QString::fromLatin1(parameter);
    return result;
}

TEST(SwitchContainerTest, TheCaseMatchingTheVariableTakesTheInput)
{
    struct Case
    {
        std::optional<QString> mode;
        const char* accepted;
    };
    const Case cases[] = {
        {QStringLiteral("A"), "p"}, {QStringLiteral("a"), "p"}, {QStringLiteral("B"), "q"},
        {QStringLiteral("12"), "r"}, {QStringLiteral("c"), ""},  {std::nullopt, ""},
    };
    // One grammar for all rows: the cases must test the value held now.
    auto top = modeGrammar();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode.value_or(QStringLiteral("<unset>")).toStdString());
        if (c.mode)
            modeOf(*top).setValue(*c.mode);
        else
            modeOf(*top).setSet(false);
        EXPECT_EQ(accepted(switchOf(*top)), QString::fromLatin1(c.accepted));
        EXPECT_EQ(names(std::as_const(switchOf(*top)).suggestions(0, QString(), {})).join(QLatin1Char(',')),
                  QString::fromLatin1(c.accepted));
    }
}

TEST(SwitchContainerTest, ACopyTestsTheVariableOfItsOwnTree)
{
    auto original = modeGrammar();
    modeOf(*original).setValue(QStringLiteral("a"));
    EXPECT_EQ(accepted(switchOf(*original)), QStringLiteral("p"));

    // The copied cases still hold the original's variable until the copy's
    // switch hands them its own.
    std::unique_ptr<SetContainer> copy(original->clone());
    modeOf(*copy).setValue(QStringLiteral("b"));
    EXPECT_EQ(accepted(switchOf(*copy)), QStringLiteral("q"));
    EXPECT_EQ(accepted(switchOf(*original)), QStringLiteral("p"));
}

TEST(SwitchContainerTest, AMissingVariableRaisesTheReferenceError)
{
    SwitchContainer choice(QStringLiteral("nothing"));
    choice << holding(SwitchCase(QStringLiteral("a")), variable("p"));
    const auto expectMissing = [](const auto& call) {
        try {
            call();
            ADD_FAILURE() << "no error";
        } catch (const common::exc::ReferentNotFoundException& error) {
            EXPECT_STREQ(
                error.what(),
                "Located referent is not of type Variable! (is: nullptr/nullptr) expected: Variable 'nothing'");
        }
    };
    expectMissing([&] { choice.accepts(line("p = 1"), nullptr); });
    expectMissing([&] { statusOf(choice, line("p = 1")); });
    expectMissing([&] { std::as_const(choice).suggestions(0, QString(), {}); });

    // A case asked before any switch handed it a variable.
    SwitchCase alone(QStringLiteral("a"));
    alone << variable("p");
    try {
        alone.accepts(line("p = 1"), nullptr);
        FAIL() << "no error";
    } catch (const common::exc::ReferentNotFoundException& error) {
        EXPECT_STREQ(error.what(), "Variable in case statement not set!");
    }
}

TEST(SwitchContainerTest, AFinishedCaseEndsTheSwitch)
{
    auto top = modeGrammar();
    modeOf(*top).setValue(QStringLiteral("a"));
    SwitchContainer& choice = switchOf(*top);
    QStringList tokens = line("p = 1");
    const ParseResult result = test::parseDown(choice, tokens);
    EXPECT_EQ(result.status, ParseResult::ParsingFinished);
    EXPECT_EQ(result.node->name, QStringLiteral("p"));
    EXPECT_EQ(statusOf(choice, line("q = 1")), ParseResult::LocalParsingFinished);
    EXPECT_EQ(statusOf(choice, {}), ParseResult::LocalParsingFinished);
}

TEST(SwitchContainerTest, TwoMatchingCasesNeedTheExactName)
{
    const auto always = [](const Variable&) { return true; };
    SwitchContainer choice(QStringLiteral("mode"));
    choice << holding(SwitchCase(QStringLiteral("a")), variable("width"))
           << holding(SwitchCase(+always), variable("width-max"));
    SetContainer top;
    top << variable("mode") << choice;
    modeOf(top).setValue(QStringLiteral("a"));
    SwitchContainer& attached = switchOf(top);

    EXPECT_EQ(statusOf(attached, line("wid = 1")), ParseResult::MultipleMatches);
    EXPECT_FALSE(attached.isChosen());
    QStringList tokens = line("width = 1");
    const ParseResult result = test::parseDown(attached, tokens);
    EXPECT_EQ(result.status, ParseResult::ParsingFinished);
    EXPECT_EQ(result.node->name, QStringLiteral("width"));
}

TEST(SwitchContainerTest, WideSuggestionsIncludeCasesThatDoNotMatch)
{
    auto top = modeGrammar();
    modeOf(*top).setValue(QStringLiteral("a"));
    const SwitchContainer& choice = switchOf(*top);
    EXPECT_EQ(names(choice.suggestions(0, QString(), {})), QStringList{QStringLiteral("p")});
    EXPECT_EQ(names(choice.suggestions(2, QString(), {})),
              (QStringList{QStringLiteral("p"), QStringLiteral("q"), QStringLiteral("r")}));
}

TEST(SwitchContainerTest, CasesAreNamedAfterTheirTestAndCopyIt)
{
    EXPECT_EQ(SwitchCase(QStringLiteral("a")).name, QStringLiteral("Case on a"));
    EXPECT_EQ(SwitchCase(&startsWithDigit).name, QStringLiteral("Case on function"));
    const SwitchCaseValueComparison test(QStringLiteral("x"));
    SwitchCase byFunctor(test);
    EXPECT_EQ(byFunctor.name, QStringLiteral("Case on functor"));

    Variable mode = variable("mode");
    EXPECT_FALSE(test.matches(mode)); // an unset variable matches no value
    mode.setValue(QStringLiteral("X"));
    EXPECT_TRUE(test.matches(mode));

    byFunctor << variable("p");
    byFunctor.setVariable(&mode);
    std::unique_ptr<SwitchCase> copy(byFunctor.clone());
    EXPECT_TRUE(copy->accepts(line("p = 1"), nullptr));
}

TEST(SwitchContainerTest, TakesOnlyCases)
{
    SwitchContainer choice(QStringLiteral("mode"));
    testing::internal::CaptureStderr();
    choice << variable("p");
    const std::string reported = testing::internal::GetCapturedStderr();
    EXPECT_EQ(reported.rfind("src/vx_coline/parser/container/SwitchContainer:", 0), 0u) << reported;
    EXPECT_NE(reported.find(" ASSERT"), std::string::npos);
    EXPECT_TRUE(choice.children().isEmpty());
}

TEST(AnyOfContainerTest, NeedsAtLeastOneFinishedChild)
{
    AnyOfContainer empty;
    EXPECT_EQ(empty.name, QStringLiteral("ANY-OF-CONTAINER"));
    EXPECT_FALSE(empty.isFinished());
    EXPECT_TRUE(empty.isUnfinished());
    EXPECT_TRUE(empty.isFulfilled());
    SetContainer emptySet;
    EXPECT_TRUE(emptySet.isFinished());
    EXPECT_TRUE(emptySet.isFulfilled());

    AnyOfContainer two;
    two << variable("p") << variable("q");
    EXPECT_FALSE(two.isFinished());
    QStringList tokens = line("q = 1");
    EXPECT_EQ(test::parseDown(two, tokens).status, ParseResult::ParsingFinished);
    EXPECT_TRUE(two.isFinished());
    EXPECT_FALSE(two.isFulfilled());

    std::unique_ptr<Node> copy(two.clone());
    EXPECT_TRUE(dynamic_cast<AnyOfContainer*>(copy.get()));
    EXPECT_TRUE(copy->isFinished());
}

} // namespace
} // namespace coline2
