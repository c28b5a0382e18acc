#include "io/buffer_sink.h"

#include "app/CVX_coreApp.h"
#include "io/category.h"
#include "io/print.h"
#include "legacy/script_nesting_level.h"

#include <gtest/gtest.h>

#include <QString>

#include <string>

namespace vx::io::test {
namespace {

// Sink::print writes to its own sink only; the sink need not be registered.
TEST(SinkPrint, PartsInOrderWithEveryLineEndTag)
{
    BufferSink sink("sink-print");
    sink.setCategory(Message | Warning);
    sink.lockedWrite(Message, QStringLiteral("open"));
    sink.print(Message, endl, "gr\xc3\xbc\xc3\x9f ", QStringLiteral("q "), -42, " ", 7u, endl, endl);
    sink.print(Warning, 0.1234567, "|", 1e-7, "|", 2.0, "|", 123456789.0);
    QString message, warning;
    for (const BufferSink::Line& line : sink.lines()) (line.category == Message ? message : warning) += line.text;
    // A leading tag ends the open line; two tags in a row give an empty line.
    EXPECT_EQ(message, QStringLiteral("open\ngr\u00fc\u00df q -42 7\n\n"));
    // Six significant digits, exponent form where 'g' needs it.
    EXPECT_EQ(warning, QStringLiteral("0.123457|1e-07|2|1.23457e+08"));
}

TEST(SinkPrint, NeitherCountsNorEchoesNorFolds)
{
    CVX_coreApp& app = CVX_coreApp::instance();
    const int warningsBefore = app.warningCount();
    const int errorsBefore = app.errorCount();
    BufferSink sink("sink-print");
    sink.setCategory(Message | CalcWarning | CalcError);
    echoEnabled = true;
    scriptNestingLevel = 1;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    for (int i = 0; i < 3; ++i) sink.print(Message, "same", endl);
    sink.print(CalcWarning, "warning", endl);
    sink.print(CalcError, "error", endl);
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    scriptNestingLevel = 0;
    echoEnabled = false;

    EXPECT_EQ(sink.lines().size(), 5u);
    EXPECT_EQ(app.warningCount(), warningsBefore);
    EXPECT_EQ(app.errorCount(), errorsBefore);
    EXPECT_TRUE(out.empty()) << out;
    EXPECT_TRUE(err.empty()) << err;
}

} // namespace
} // namespace vx::io::test
