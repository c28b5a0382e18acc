// Batch runs: the order of points over nested ranges, the buffers and states
// named after them, the command lines run at each point and the values the
// batch variables read.
#include "gibbs_fixture.h"

#include "api/vx_core.h"
#include "legacy/line_processor.h"

#include <string>
#include <utility>
#include <vector>

namespace {

using vx::test::GibbsTest;

// What the injected line processor saw: per call the line and the three
// recorded iterations and the value of dimension 0.
struct Call
{
    std::string line;
    int iterations[3];
    double value0;
};
std::vector<Call> g_calls;
int g_failAt = -1; // the call that answers 5

int recordingProcessor(const char* line)
{
    g_calls.push_back({line, {VXC_BatchIter(0), VXC_BatchIter(1), VXC_BatchIter(2)}, VXC_BatchValue(0)});
    return static_cast<int>(g_calls.size()) - 1 == g_failAt ? 5 : 0;
}

class BatchRuns : public GibbsTest
{
protected:
    void SetUp() override
    {
        GibbsTest::SetUp();
        g_calls.clear();
        g_failAt = -1;
        vx::legacy::SetLineProcessor(&recordingProcessor);
    }
    void TearDown() override
    {
        vx::legacy::SetLineProcessor(nullptr);
        for (int d = 0; d < 3; ++d) VXC_BatchSetRange(d, 0.0, 0.0, 0.0, "");
        GibbsTest::TearDown();
    }
    static std::vector<std::string> BufferNames()
    {
        std::vector<std::string> names;
        for (int i = 0; i < Gibbs().BufferNames.GetSize(); ++i) names.emplace_back(Gibbs().BufferNames[i].GetString());
        return names;
    }
};

TEST_F(BatchRuns, NothingRunsWithoutAStep)
{
    EXPECT_EQ(VXC_BatchRun(1, 0), 0);
    EXPECT_TRUE(g_calls.empty());
    EXPECT_TRUE(BufferNames().empty());
    // A minimum above the maximum runs no point either.
    ASSERT_TRUE(VXC_BatchSetRange(0, 1.0, 0.0, 0.5, "cmd"));
    EXPECT_EQ(VXC_BatchRun(1, 0), 0);
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(BatchRuns, AccumulatedStepsEndBeforeTheMaximum)
{
    ASSERT_TRUE(VXC_BatchSetRange(0, 0.0, 0.3, 0.1, "step-once"));
    EXPECT_STREQ(VXC_BatchCommand(0), "step-once");
    EXPECT_EQ(VXC_BatchRun(1, 0), 0);
    // 0.1 + 0.1 + 0.1 lies above 0.3 in binary arithmetic.
    ASSERT_EQ(g_calls.size(), 3u);
    EXPECT_EQ(g_calls[0].value0, 0.0);
    EXPECT_EQ(g_calls[1].value0, 0.1);
    EXPECT_EQ(g_calls[2].value0, 0.1 + 0.1);
    EXPECT_EQ(g_calls[2].line, "step-once");
    EXPECT_EQ(BufferNames(), (std::vector<std::string>{"BATCH_0_0_0", "BATCH_1_0_0", "BATCH_2_0_0"}));
    // The batch variables read the last point.
    double iteration = -1.0;
    double value = -1.0;
    ASSERT_TRUE(Gibbs().GetCalcVariable("BATCH_ITER_1", iteration, false, true));
    ASSERT_TRUE(Gibbs().GetCalcVariable("BATCH_VALUE_1", value, false, true));
    EXPECT_EQ(iteration, 2.0);
    EXPECT_EQ(value, 0.1 + 0.1);
}

TEST_F(BatchRuns, OuterPointsComeBeforeTheirInnerPoints)
{
    ASSERT_TRUE(VXC_BatchSetRange(0, 0.0, 1.0, 1.0, "outer"));
    ASSERT_TRUE(VXC_BatchSetRange(1, 10.0, 12.0, 1.0, "inner"));
    EXPECT_EQ(VXC_BatchRun(1, 0), 0);
    // 2 outer + 2 x 3 inner points; the second outer visit still sees the
    // inner iteration left by the first walk.
    const std::vector<std::pair<std::string, std::vector<int>>> expected = {
        {"outer", {0, 0, 0}}, {"inner", {0, 0, 0}}, {"inner", {0, 1, 0}}, {"inner", {0, 2, 0}},
        {"outer", {1, 2, 0}}, {"inner", {1, 0, 0}}, {"inner", {1, 1, 0}}, {"inner", {1, 2, 0}},
    };
    ASSERT_EQ(g_calls.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(g_calls[i].line, expected[i].first) << i;
        EXPECT_EQ(std::vector<int>(g_calls[i].iterations, g_calls[i].iterations + 3), expected[i].second) << i;
    }
    const std::vector<std::string> names = {"BATCH_0_0_0", "BATCH_0_1_0", "BATCH_0_2_0",
                                            "BATCH_1_2_0", "BATCH_1_0_0", "BATCH_1_1_0"};
    EXPECT_EQ(BufferNames(), names);
    EXPECT_EQ(VXC_BatchValue(1), 12.0);

    // A second run selects the buffers of the first by name.
    EXPECT_EQ(VXC_BatchRun(1, 0), 0);
    EXPECT_EQ(BufferNames(), names);
}

TEST_F(BatchRuns, StatesInsteadOfBuffers)
{
    ASSERT_TRUE(VXC_BatchSetRange(0, 0.0, 1.0, 1.0, "<<none>>"));
    EXPECT_EQ(VXC_BatchRun(1, 1), 0);
    EXPECT_TRUE(g_calls.empty()); // "<<none>>" runs no command
    EXPECT_TRUE(BufferNames().empty());
    const int states = Gibbs().StateNames.GetSize();
    EXPECT_GE(Gibbs().GetStateHandle("BATCH_0_0_0", true), 0);
    EXPECT_GE(Gibbs().GetStateHandle("BATCH_1_0_0", true), 0);
    EXPECT_EQ(Gibbs().ActiveState, Gibbs().GetStateHandle("BATCH_1_0_0", true));
    EXPECT_EQ(VXC_BatchRun(1, 1), 0);
    EXPECT_EQ(Gibbs().StateNames.GetSize(), states);
}

TEST_F(BatchRuns, FailuresStopTheRun)
{
    ASSERT_TRUE(VXC_BatchSetRange(0, 0.0, 5.0, 1.0, "cmd"));
    g_failAt = 1;
    EXPECT_EQ(VXC_BatchRun(1, 0), 5);
    EXPECT_EQ(g_calls.size(), 2u);
    EXPECT_EQ(BufferNames(), std::vector<std::string>{"BATCH_0_0_0"});

    // Without a line processor the command is not processed.
    vx::legacy::SetLineProcessor(nullptr);
    EXPECT_NE(VXC_BatchRun(1, 0), 0);

    // A kinetic point cannot run its simulation here.
    ASSERT_TRUE(VXC_BatchSetRange(0, 0.0, 5.0, 1.0, "<<none>>"));
    EXPECT_EQ(VXC_BatchRun(0, 0), 6);

    // An unknown type runs nothing but keeps the store switch.
    EXPECT_EQ(VXC_BatchRun(2, 1), 0);
    EXPECT_EQ(App().batch.storeInStates, 1);
}

TEST_F(BatchRuns, DimensionsAndStepsOutsideTheRanges)
{
    EXPECT_FALSE(VXC_BatchSetRange(3, 0.0, 1.0, 1.0, "x"));
    EXPECT_FALSE(VXC_BatchSetRange(-1, 0.0, 1.0, 1.0, "x"));
    EXPECT_EQ(VXC_BatchMin(-1), 0.0);
    EXPECT_EQ(VXC_BatchMax(3), 0.0);
    EXPECT_EQ(VXC_BatchStep(-2), 0.0);
    EXPECT_EQ(VXC_BatchIter(3), 0);
    EXPECT_EQ(VXC_BatchValue(-1), 0.0);
    EXPECT_STREQ(VXC_BatchCommand(7), "");

    // A step that no longer changes the value would never end.
    ASSERT_TRUE(VXC_BatchSetRange(0, 1e20, 2e20, 1.0, "<<none>>"));
    printed_.Clear();
    EXPECT_EQ(VXC_BatchRun(1, 0), 6);
    EXPECT_EQ(printed_.In(vx::io::Error), "*** error *** batch step too small for its range");
}

} // namespace
