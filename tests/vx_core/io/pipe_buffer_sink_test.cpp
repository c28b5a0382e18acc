#include "io/pipe_buffer_sink.h"

#include "io/category.h"

#include <gtest/gtest.h>

#include <QString>

namespace vx::io::test {
namespace {

class PipeBufferSinkTest : public ::testing::Test
{
protected:
    static constexpr qsizetype kLimit = 40;

    PipeBufferSinkTest() { sink.setCategory(AllCategories); }

    PipeBufferSink sink{"pipe", kLimit};
};

TEST_F(PipeBufferSinkTest, TakeJoinsAndEmpties)
{
    sink.write(Message, QStringLiteral("a"));
    sink.newLine(Message);
    sink.write(Error, QStringLiteral("b\n"));
    const PipeBufferSink::Output output = sink.take();
    EXPECT_EQ(output.text, QStringLiteral("a\nb\n"));
    EXPECT_FALSE(output.dropped);
    EXPECT_TRUE(sink.texts().empty());
}

TEST_F(PipeBufferSinkTest, OldestLinesGoBeyondTheLimit)
{
    // Lines "00\n" .. "29\n": 90 characters in all.
    for (int i = 0; i < 30; ++i) sink.write(Message, QStringLiteral("%1\n").arg(i, 2, 10, QLatin1Char('0')));
    const PipeBufferSink::Output output = sink.take();
    EXPECT_TRUE(output.dropped);
    EXPECT_LE(output.text.size(), kLimit);
    EXPECT_TRUE(output.text.endsWith(QStringLiteral("28\n29\n")));
    // Whole lines only: the kept text starts where a line starts.
    EXPECT_EQ(output.text.size() % 3, 0);

    // The report of dropped lines goes with one take only.
    sink.write(Message, QStringLiteral("next"));
    const PipeBufferSink::Output later = sink.take();
    EXPECT_FALSE(later.dropped);
    EXPECT_EQ(later.text, QStringLiteral("next"));
}

TEST_F(PipeBufferSinkTest, AnOverlongLineKeepsItsEnd)
{
    sink.write(Message, QStringLiteral("old\n"));
    const QString longLine = QString(50, QLatin1Char('x')) + QStringLiteral("end\n");
    sink.write(Message, longLine);
    const PipeBufferSink::Output output = sink.take();
    EXPECT_TRUE(output.dropped);
    EXPECT_LE(output.text.size(), kLimit);
    EXPECT_TRUE(output.text.endsWith(QStringLiteral("xxend\n")));
    EXPECT_FALSE(output.text.contains(QStringLiteral("old")));
}

TEST_F(PipeBufferSinkTest, IgnoredCategoriesDoNotCount)
{
    sink.setCategory(Message);
    for (int i = 0; i < 30; ++i) sink.write(Error, QStringLiteral("ignored\n"));
    sink.write(Message, QStringLiteral("kept"));
    const PipeBufferSink::Output output = sink.take();
    EXPECT_FALSE(output.dropped);
    EXPECT_EQ(output.text, QStringLiteral("kept"));
}

} // namespace
} // namespace vx::io::test
