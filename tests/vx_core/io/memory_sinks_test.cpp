#include "io/buffer_sink.h"
#include "io/category.h"
#include "io/function_sink.h"
#include "io/std_out_sink.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace vx::io::test {
namespace {

TEST(BufferSink, NewLineEndsTheLastLineOrStartsOne)
{
    BufferSink sink("buffer");
    sink.setCategory(Message | Warning);
    sink.lockedNewLine(Warning); // nothing to end: a line of its own
    sink.lockedWrite(Message, QStringLiteral("a"));
    sink.lockedNewLine(Warning);
    sink.lockedWrite(Message, QStringLiteral("b\n"));
    sink.lockedNewLine(Warning);
    sink.lockedWrite(Error, QStringLiteral("not in the mask"));
    sink.lockedNewLine(Error);
    sink.lockedFlush(Message);

    const std::vector<BufferSink::Line> expected = {
        {Warning, QStringLiteral("\n")},
        {Message, QStringLiteral("a\n")}, // keeps the category of its text
        {Message, QStringLiteral("b\n")},
        {Warning, QStringLiteral("\n")},
    };
    EXPECT_EQ(sink.lines(), expected);
    EXPECT_EQ(sink.texts(), (std::vector<QString>{QStringLiteral("\n"), QStringLiteral("a\n"),
                                                  QStringLiteral("b\n"), QStringLiteral("\n")}));
    EXPECT_FALSE(sink.isValid());

    sink.clear();
    EXPECT_TRUE(sink.lines().empty());

    // Also when called directly, a disabled buffer takes nothing.
    sink.setEnabled(false);
    sink.write(Message, QStringLiteral("x"));
    sink.newLine(Message);
    EXPECT_TRUE(sink.lines().empty());
}

std::vector<std::string>& received()
{
    static std::vector<std::string> calls;
    return calls;
}

int record(const char* text)
{
    received().emplace_back(text);
    return -1; // ignored
}

TEST(FunctionSink, PassesUtf8AndEachNewLineSeparately)
{
    received().clear();
    FunctionSink sink("function", &record);
    EXPECT_TRUE(sink.isValid());
    sink.setCategory(Message);
    sink.lockedWrite(Message, QStringLiteral("Fe–Cr 1.5"));
    sink.lockedNewLine(Message);
    sink.lockedNewLine(Message);
    sink.lockedWrite(Warning, QStringLiteral("not in the mask"));
    sink.lockedFlush(Message);
    EXPECT_EQ(received(), (std::vector<std::string>{"Fe\xE2\x80\x93" "Cr 1.5", "\n", "\n"}));

    FunctionSink none("none", nullptr);
    none.setCategory(Message);
    EXPECT_FALSE(none.isValid());
    none.lockedWrite(Message, QStringLiteral("dropped"));
    none.lockedNewLine(Message);
}

// Captures what the sink writes to std::cout and std::cerr.
class StdOutSinkTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        oldOut = std::cout.rdbuf(out.rdbuf());
        oldErr = std::cerr.rdbuf(err.rdbuf());
    }
    void TearDown() override
    {
        std::cout.rdbuf(oldOut);
        std::cerr.rdbuf(oldErr);
    }

    std::ostringstream out;
    std::ostringstream err;
    std::streambuf* oldOut = nullptr;
    std::streambuf* oldErr = nullptr;
};

// Colour codes appear only when the real stream is a terminal.
std::string coloured(int fd, const char* colour, const std::string& text)
{
    return isatty(fd) ? colour + text + "\x1b[0m" : text;
}

TEST_F(StdOutSinkTest, OnlyWarningAndErrorAreColoured)
{
    StdOutSink sink("console");
    EXPECT_TRUE(sink.isValid());
    sink.setCategory(Warning | CalcWarning | Error | LogError);
    sink.lockedWrite(CalcWarning, QStringLiteral("calc "));
    sink.lockedWrite(Warning, QStringLiteral("warn"));
    sink.lockedNewLine(Warning);
    sink.lockedWrite(Message, QStringLiteral("not in the mask"));
    sink.lockedNewLine(Message);
    sink.lockedWrite(Error, QStringLiteral("größe"));
    sink.lockedNewLine(Error);
    sink.lockedWrite(LogError, QStringLiteral("log"));
    sink.lockedFlush(Error);

    EXPECT_EQ(out.str(), "calc " + coloured(STDOUT_FILENO, "\x1b[33m", "warn") + "\nlog");
    EXPECT_EQ(err.str(), coloured(STDERR_FILENO, "\x1b[31m", "größe") + "\n");
}

} // namespace
} // namespace vx::io::test
