#include "io/buffer_sink.h"
#include "io/calculation_warnings.h"
#include "io/category.h"
#include "io/sink_manager.h"

#include <gtest/gtest.h>

#include <QString>

#include <string>
#include <vector>

namespace vx::io {
namespace {

class CalculationWarnings : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto registry = SinkManager::instance();
        buffer_ = static_cast<BufferSink*>(registry->addSink(new BufferSink("calculation-warnings-test")));
        registry->addCategory(buffer_, Message | CalcWarning | Warning);
    }
    void TearDown() override { SinkManager::instance()->removeSink(buffer_); }

    std::vector<std::string> lines() const
    {
        std::vector<std::string> out;
        for (const QString& text : buffer_->texts()) out.push_back(text.toStdString());
        return out;
    }

    BufferSink* buffer_ = nullptr;
};

TEST_F(CalculationWarnings, OneLinePerSourceWhenTheOutermostCalculationEnds)
{
    {
        const CalculationWarningScope calculation;
        EXPECT_TRUE(calculationWarningsGathered());
        EXPECT_FALSE(printFoldedWarning(CalcWarning, "f", "f at 10", 10.0));
        {
            // An inner calculation (an equilibrium of a search) reports nothing itself.
            const CalculationWarningScope inner;
            printFoldedWarning(CalcWarning, "g", "g at 1", 1.0);
            printFoldedWarning(CalcWarning, "f", "f at 30", 30.0);
        }
        EXPECT_TRUE(lines().empty());
        printFoldedWarning(CalcWarning, "f", "f at 20", 20.0);
        // The same source in another category is another line.
        printFoldedWarning(Warning, "f", "f warned", 0.0);
    }
    EXPECT_FALSE(calculationWarningsGathered());
    // In the order of first occurrence, each with the text of its worst case.
    EXPECT_EQ(lines(), (std::vector<std::string>{"f at 30 (3 times in this calculation)\n", "g at 1\n", "f warned\n"}));

    // Outside a calculation each warning is printed at once, and nothing
    // gathered earlier comes back.
    buffer_->clear();
    EXPECT_TRUE(printFoldedWarning(CalcWarning, "f", "f at 5", 5.0));
    EXPECT_TRUE(printFoldedWarning(CalcWarning, "f", "f at 5", 5.0));
    EXPECT_EQ(lines(), (std::vector<std::string>{"f at 5\n", "f at 5\n"}));
}

TEST_F(CalculationWarnings, FlushReportsWhatWasGatheredSoFar)
{
    const CalculationWarningScope calculation;
    printFoldedWarning(CalcWarning, "f", "f", 0.0);
    printFoldedWarning(CalcWarning, "f", "f", 0.0);
    flushCalculationWarnings();
    EXPECT_EQ(lines(), (std::vector<std::string>{"f (2 times in this calculation)\n"}));
    printFoldedWarning(CalcWarning, "f", "f", 0.0);
    flushCalculationWarnings();
    EXPECT_EQ(lines(), (std::vector<std::string>{"f (2 times in this calculation)\n", "f\n"}));
}

} // namespace
} // namespace vx::io
