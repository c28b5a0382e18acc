#include "parser/StdInput.h"

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <string>

namespace coline2 {
namespace {

// Feeds the console input from a text for the time of one test.
class StdInputTest : public ::testing::Test
{
protected:
    void feed(const std::string& text)
    {
        source_.str(text);
        std::cin.clear();
    }
    void TearDown() override
    {
        std::cin.rdbuf(previous_);
        std::cin.clear();
    }

    std::istringstream source_;
    std::streambuf* previous_ = std::cin.rdbuf(source_.rdbuf());
    StdInput input_;
};

TEST_F(StdInputTest, WholeLinesWithoutTheirLineEnd)
{
    const std::string long999(999, 'x');
    const std::string long2000 = std::string(1500, 'y') + std::string(500, 'z');
    feed("abc\n\n" + long999 + "\n" + long2000 + "\r\nlast");
    EXPECT_EQ(input_.readLine(), QStringLiteral("abc"));
    EXPECT_EQ(input_.readLine(), QString());
    EXPECT_EQ(input_.readLine(), QString::fromStdString(long999));
    EXPECT_EQ(input_.readLine(), QString::fromStdString(long2000));
    EXPECT_EQ(input_.readLine(), QStringLiteral("last"));
}

TEST_F(StdInputTest, EndOfInputGivesAnEmptyLineEveryTime)
{
    feed("only\n");
    EXPECT_EQ(input_.readLine(), QStringLiteral("only"));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(input_.readLine(), QString()) << i;
}

} // namespace
} // namespace coline2
