#include "test_node.h"

#include "parser/ParseResult.h"

#include <gtest/gtest.h>

#include <memory>

namespace coline2 {
namespace {

TEST(ParseResult, StatusClasses)
{
    struct Case
    {
        int status;
        bool success;
        bool finished;
        bool parsingFinished;
    };
    const Case cases[] = {
        {0, true, false, false}, {1, true, true, false},   {2, true, true, true},
        {3, true, false, false}, {4, false, false, false}, {14, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        const ParseResult result(nullptr, c.status, QString(), nullptr);
        EXPECT_EQ(result.isSuccess(), c.success);
        EXPECT_EQ(result.isFailure(), !c.success);
        EXPECT_EQ(isFailure(result), !c.success);
        EXPECT_EQ(result.isFinished(), c.finished);
        EXPECT_EQ(result.isParsingFinished(), c.parsingFinished);
    }
}

TEST(ParseResult, NewResultCarriesABareContextForTheSink)
{
    int sinkTag = 0;
    auto* sink = reinterpret_cast<vx::io::Sink*>(&sinkTag); // only carried, never used
    const ParseResult result(sink);
    EXPECT_EQ(result.node, nullptr);
    EXPECT_EQ(result.status, ParseResult::Ok);
    EXPECT_TRUE(result.message.isEmpty());
    EXPECT_EQ(result.context.root(), nullptr);
    EXPECT_TRUE(result.context.callStackIsEmpty());
    EXPECT_EQ(result.context.text(), QStringLiteral("context"));
    EXPECT_EQ(result.context.outputSink(), sink);
    EXPECT_FALSE(result.context.isParseOnly());
    EXPECT_FALSE(result.context.isSplitAfterReference());

    const QString nullAddress = QString::asprintf("%8p", static_cast<void*>(nullptr));
    EXPECT_EQ(result.toString(), QStringLiteral("OK loc(null) @") + nullAddress + QStringLiteral(" } with msg="));
}

TEST(ParseResult, TextNamesStatusNodeAndMessage)
{
    test::TestNode echo(QStringLiteral("echo|e"));
    const ParseResult noMatch(&echo, ParseResult::NoMatch, QStringLiteral("bad"), nullptr);
    const QString address = QString::asprintf("%8p", static_cast<void*>(&echo));
    EXPECT_EQ(noMatch.toString(),
              QStringLiteral("NO MATCH loc(echo) @") + address + QStringLiteral(" } with msg=bad"));

    EXPECT_TRUE(ParseResult(nullptr, 7, QString(), nullptr).toString().startsWith(QStringLiteral("CONTAINER EMPTY ")));
    EXPECT_TRUE(ParseResult(nullptr, 14, QString(), nullptr).toString().startsWith(QStringLiteral("NO FURTHER INPUT ")));

    for (const int bad : {15, -1}) {
        SCOPED_TRACE(bad);
        testing::internal::CaptureStderr();
        const QString unknown = ParseResult(nullptr, bad, QStringLiteral("m"), nullptr).toString();
        const std::string assertion = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(unknown.startsWith(QStringLiteral("UNKNOWN ERROR(%1) loc(null) @").arg(bad)));
        EXPECT_TRUE(unknown.endsWith(QStringLiteral(" } with msg=m")));
        EXPECT_NE(assertion.find(" ASSERT"), std::string::npos);
    }
}

TEST(ParseResult, CopySharesTheContextTree)
{
    auto tree = std::make_shared<test::TestNode>(QStringLiteral("root"));
    ParseResult result(nullptr);
    result.context = Context(tree, nullptr, QStringLiteral("context for x"), false, false);
    result.context.push(common::any(1L));

    const ParseResult copy = result;
    EXPECT_EQ(copy.context.root(), tree.get());
    EXPECT_EQ(copy.context.text(), QStringLiteral("context for x"));
    EXPECT_FALSE(copy.context.isEmpty());
}

} // namespace
} // namespace coline2
