#include "parser/ParseResult.h"

#include <gtest/gtest.h>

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
        const ParseResult result(c.status, QString());
        EXPECT_EQ(result.isSuccess(), c.success);
        EXPECT_EQ(result.isFailure(), !c.success);
        EXPECT_EQ(result.isFinished(), c.finished);
        EXPECT_EQ(result.isParsingFinished(), c.parsingFinished);
    }
}

TEST(ParseResult, TextNamesStatusLocationAndMessage)
{
    const QString noMatch = ParseResult(ParseResult::NoMatch, QStringLiteral("bad")).toString();
    EXPECT_TRUE(noMatch.startsWith(QStringLiteral("NO MATCH loc(null) @"))) << noMatch.toStdString();
    EXPECT_TRUE(noMatch.endsWith(QStringLiteral(" } with msg=bad"))) << noMatch.toStdString();

    EXPECT_TRUE(ParseResult().toString().startsWith(QStringLiteral("OK loc(null) @")));
    EXPECT_TRUE(ParseResult(7, QString()).toString().startsWith(QStringLiteral("CONTAINER EMPTY ")));
    EXPECT_TRUE(ParseResult(14, QString()).toString().startsWith(QStringLiteral("NO FURTHER INPUT ")));

    testing::internal::CaptureStderr();
    const QString unknown = ParseResult(15, QStringLiteral("m")).toString();
    const std::string assertion = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(unknown.startsWith(QStringLiteral("UNKNOWN ERROR(15) loc(null) @")));
    EXPECT_NE(assertion.find(" ASSERT"), std::string::npos);
}

} // namespace
} // namespace coline2
