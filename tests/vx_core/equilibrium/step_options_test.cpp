// Step options of a Gibbs system: the defaults of a new system, the settings
// whose global-parameter codes also update the active buffer's header, and
// settings that follow the selected buffer.
#include "../gibbs/gibbs_fixture.h"

namespace {

using vx::test::GibbsTest;

constexpr const char* kOnePhase = R"(
PHASE BETA % 1 1 !
CONSTITUENT BETA :FE,C: !
PARAMETER G(BETA,FE;0) 298.15 -9000; 6000 N !
PARAMETER G(BETA,C;0) 298.15 -4000+T; 6000 N !
)";

class StepOptions : public GibbsTest
{
};

TEST_F(StepOptions, NewSystemDefaults)
{
    const CVXGibbs& g = Gibbs();
    EXPECT_EQ(g.stepType, 0xFFFFFFFFu); // none
    EXPECT_EQ(g.stepFlags, 0);
    EXPECT_EQ(g.stepElement, -1);
    EXPECT_EQ(g.scheilStartTemperature, 1550.0);
    EXPECT_EQ(g.scheilStopTemperature, 1000.0);
    EXPECT_EQ(g.scheilStepWidth, 1.0);
    EXPECT_EQ(g.minimumLiquidFraction, 0.01);
    EXPECT_EQ(g.maxTemperatureStep, 20.0);
    EXPECT_STREQ(g.t0DfmOffset.GetFuncDesc(), "0.0");
    EXPECT_FALSE(g.anyBackDiffusion);
    EXPECT_TRUE(g.stepContinue);
}

TEST_F(StepOptions, HeaderCodesCopyTheSettingsIntoTheActiveBuffer)
{
    ASSERT_TRUE(ReadText(QByteArray(vx::test::kGibbsTestElements) + kOnePhase, {"FE", "C"}, "FE")) << printed_.All();
    CVXGibbs& g = Gibbs();
    CVXPhase* beta = Phases()[0];
    const int buffer = g.CreateNewBuffer("options");
    ASSERT_GE(buffer, 0);
    const CVXGibbsResultLines& header = g.Buffers[buffer];

    // Each setter changes the member and, for these codes, the header too.
    ASSERT_TRUE(g.SetGlobalParameter(204, 2));
    EXPECT_EQ(header.stepType, 2u);
    ASSERT_TRUE(g.SetGlobalParameter(203, 1));
    EXPECT_EQ(header.stepElement, 1);
    ASSERT_TRUE(g.SetGlobalParameter(215, 0x102));
    EXPECT_EQ(header.stepFlags, 0x102);
    ASSERT_TRUE(g.SetGlobalHandleParameter(206, beta));
    EXPECT_EQ(header.StepSolPhaseHandle.unchecked(), beta);
    const std::int32_t back[] = {0, 1, 0};
    ASSERT_TRUE(g.SetGlobalHandleParameter(310, const_cast<std::int32_t*>(back)));
    EXPECT_EQ(header.elementFlags, (std::vector<std::int32_t>(back, back + g.Elements.GetSize())));

    // The double step settings are header codes as well: the header follows at once.
    const double start = header.rangeStart;
    ASSERT_TRUE(g.SetGlobalDoubleParameter(200, start + 123.0));
    EXPECT_EQ(g.rangeStart, start + 123.0);
    EXPECT_EQ(header.rangeStart, start + 123.0);
    ASSERT_TRUE(g.SetGlobalFunctionParameter(209, "1.5"));
    EXPECT_EQ(header.rangeStart, start + 123.0);

    // Settings follow the selected buffer.
    const int other = g.CreateNewBuffer("other");
    EXPECT_EQ(g.stepType, 1u); // a new buffer's header
    ASSERT_EQ(g.SelectBuffer(buffer), 1);
    EXPECT_EQ(g.stepType, 2u);
    EXPECT_EQ(g.stepFlags, 0x102);
    EXPECT_EQ(g.StepSolPhaseHandle.unchecked(), beta);
    EXPECT_EQ(g.backDiffusion[1], 1);
    ASSERT_EQ(g.SelectBuffer(other), 1);
    EXPECT_EQ(g.stepType, 1u);
}

} // namespace
