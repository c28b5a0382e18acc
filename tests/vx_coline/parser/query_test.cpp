#include "engine_commands.h"

#include "parser/Coline.h"
#include "parser/Command.h"
#include "parser/Variable.h"
#include "parser/container/ModuleContainer.h"
#include "parser/container/OneOfContainer.h"
#include "parser/container/OptionalSingleContainer.h"
#include "parser/container/SetContainer.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QStringList>

namespace coline2 {
namespace {

class QueryTest : public test::EngineFixture
{
protected:
    // The listing of a line (its echo left out by "@"), one entry a line.
    QStringList listing(const QString& arguments)
    {
        output_->clear();
        EXPECT_EQ(run(QStringLiteral("@query ") + arguments).status, ParseResult::ParsingFinished);
        QString text;
        for (const auto& line : lines()) {
            EXPECT_EQ(line.category, std::uint64_t{vx::io::Message});
            text += line.text;
        }
        EXPECT_TRUE(text.endsWith(QLatin1Char('\n'))) << text.toStdString();
        text.chop(1);
        return text.split(QLatin1Char('\n'));
    }

    static QString countLine()
    {
        return QString::number(test::registeredCommandCount()) + QStringLiteral(" commands available: ");
    }
};

TEST_F(QueryTest, FilterSearchesDescriptionsAndCountsEveryCommand)
{
    EXPECT_EQ(listing(QStringLiteral("filter=query")), QStringList({countLine(), "\t[Module: core]::query"}));
    // The module's name is part of every description; only the first word of the value counts.
    EXPECT_EQ(listing(QStringLiteral("filter=\"testing.::needs-two other\"")),
              QStringList({countLine(), "\t[Module: testing]::needs-two"}));
    // An invalid pattern matches nothing.
    EXPECT_EQ(listing(QStringLiteral("filter=(")), QStringList({countLine()}));
}

TEST_F(QueryTest, ListsCommandsLastModuleFirstInReverseFilingOrder)
{
    const QStringList all = listing(QString());
    ASSERT_EQ(all.size(), test::registeredCommandCount() + 1);
    EXPECT_EQ(all.front(), countLine());
    // "core" was created first and "query" is its first command; the
    // commands of the test module were filed after the registry's.
    EXPECT_EQ(all.back(), QStringLiteral("\t[Module: core]::query"));
    const qsizetype probe = all.indexOf(QStringLiteral("\t[Module: testing]::probe"));
    const qsizetype needsTwo = all.indexOf(QStringLiteral("\t[Module: testing]::needs-two"));
    ASSERT_GT(probe, 0);
    EXPECT_GT(probe, needsTwo);
}

TEST_F(QueryTest, RecursesOnlyForTrueOrYes)
{
    const QStringList flat = listing(QStringLiteral("filter=needs-two recurse=1"));
    EXPECT_EQ(flat, QStringList({countLine(), "\t[Module: testing]::needs-two"}));
    for (const char* word : {"True", "Yes", "no"}) {
        SCOPED_TRACE(word);
        EXPECT_EQ(listing(QStringLiteral("filter=needs-two recurse=") + QLatin1String(word)), flat);
    }

    // Below the command its grammar: the variables come last first.
    const QStringList deep = listing(QStringLiteral("filter=needs-two recurse=yes"));
    ASSERT_GE(deep.size(), 4);
    EXPECT_EQ(deep.at(1), QStringLiteral("\t[Module: testing]::needs-two"));
    const qsizetype second = deep.indexOf(QRegularExpression(QStringLiteral("^\t.*::second$")));
    const qsizetype first = deep.indexOf(QRegularExpression(QStringLiteral("^\t.*::first$")));
    ASSERT_GT(second, 1);
    EXPECT_GT(first, second);
    EXPECT_EQ(listing(QStringLiteral("filter=needs-two recurse=true")), deep);

    // A container that does not match is not written, but its children are visited.
    const QStringList variables = listing(QStringLiteral("filter=first$ recurse=yes"));
    ASSERT_EQ(variables.size(), 2);
    EXPECT_TRUE(variables.at(1).endsWith(QStringLiteral("needs-two::first"))) << variables.at(1).toStdString();

    // A value the verifier refuses is not taken: the line fails.
    EXPECT_TRUE(run(QStringLiteral("@query recurse=maybe")).isFailure());
}

TEST(KindCount, CountsTheTypePredicatesButNotModules)
{
    struct Case
    {
        const char* kind;
        const Node* node;
        int count;
    };
    const Variable variable(QStringLiteral("v"));
    const Command command(QStringLiteral("c"));
    const SetContainer set;
    const OptionalSingleContainer optional;
    const OneOfContainer oneOf;
    const ModuleContainer module(QStringLiteral("m"));
    const Case cases[] = {
        {"variable", &variable, 1}, {"command", &command, 1}, {"set", &set, 0},
        {"optional", &optional, 0}, {"one-of", &oneOf, 0},    {"module", &module, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(c.node->kindCount(), c.count);
    }
}

} // namespace
} // namespace coline2
