// The global-parameter exports where they meet the rest of the system: heat
// treatments by index, phase references, the active buffer's header, the
// per-element back-diffusion array and the deformation expressions.
#include "gibbs_fixture.h"

#include "api/vx_core.h"
#include "app/CVXNode.h"
#include "app/CVXNodeGroup.h"
#include "app/CVXNodeMgr.h"
#include "precipitation/CVXHeatTreatment.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

using vx::test::GibbsTest;

QString LensFixture() { return QString::fromUtf8(VX_TESTS_DIR) + "/vx_core/equilibrium/fixtures/ideal_lens.tdb"; }

int GetInt(int code)
{
    int value = -12345;
    EXPECT_TRUE(VXC_GetGlobalParameter(code, &value)) << code;
    return value;
}

void* GetHandle(int code)
{
    void* value = &value;
    EXPECT_TRUE(VXC_GetGlobalHandleParameter(code, &value)) << code;
    return value;
}

// The ideal A-B lens (liquid and solid) in the default system.
class GlobalParameterSystem : public GibbsTest
{
protected:
    void SetUp() override
    {
        GibbsTest::SetUp();
        ASSERT_TRUE(Read(LensFixture(), {"VA", "A", "B"}, "A")) << printed_.All();
        liquid_ = VXC_GetPhaseHandleByName("LIQUID");
        solid_ = VXC_GetPhaseHandleByName("SOLID");
        ASSERT_TRUE(liquid_ && solid_);
        printed_.Clear();
    }

    static CVXHeatTreatment* AddTreatment(CVXGibbs& gibbs, const char* name)
    {
        auto* treatment = new CVXHeatTreatment(&gibbs);
        treatment->name = name;
        gibbs.HeatTreatments.SetAtGrow(gibbs.HeatTreatments.GetSize(), treatment);
        return treatment;
    }

    void* liquid_ = nullptr;
    void* solid_ = nullptr;
};

// Non-negative values pick the current system's treatment, negative ones the
// default system's; anything else clears the selection. Always true.
TEST_F(GlobalParameterSystem, HeatTreatmentByIndex)
{
    CVXHeatTreatment* const quench = AddTreatment(Gibbs(), "quench");
    CVXHeatTreatment* const anneal = AddTreatment(Gibbs(), "anneal");

    const struct
    {
        int value;
        CVXHeatTreatment* treatment;
        const char* name;
        int readBack;
    } cases[] = {{1, anneal, "anneal", 1}, {-1, quench, "quench", 0}, {-2, anneal, "anneal", 1},
                 {2, nullptr, "", 100000}, {-3, nullptr, "", 100000}};
    for (const auto& c : cases) {
        EXPECT_TRUE(VXC_SetGlobalParameter(1016, c.value)) << c.value;
        EXPECT_EQ(Gibbs().HeatTreatment, c.treatment) << c.value;
        EXPECT_STREQ(Gibbs().HeatTreatmentName.GetString(), c.name) << c.value;
        EXPECT_EQ(GetInt(1016), c.readBack) << c.value;
        EXPECT_EQ(GetHandle(1017), c.treatment) << c.value;
    }

    // On a node, -1 names the default system's first treatment as "::quench"
    // and reads back as -1; the node's own come first for 0 and up.
    CVXNodeMgr& mgr = App().nodeMgr;
    CVXNode* const node = mgr.GetNodeGroup(mgr.CreateNewNodeGroup("G"))->CreateNewNode("n");
    ASSERT_NE(node, nullptr);
    ASSERT_EQ(mgr.SelectNode(node), 1);
    ASSERT_EQ(App().currentGibbs, &node->gibbs);
    CVXHeatTreatment* const own = AddTreatment(node->gibbs, "temper");
    EXPECT_TRUE(VXC_SetGlobalParameter(1016, -1));
    EXPECT_EQ(node->gibbs.HeatTreatment, quench);
    EXPECT_STREQ(node->gibbs.HeatTreatmentName.GetString(), "::quench");
    EXPECT_EQ(GetInt(1016), -1);
    EXPECT_TRUE(VXC_SetGlobalParameter(1016, 0));
    EXPECT_EQ(node->gibbs.HeatTreatment, own);
    EXPECT_EQ(GetInt(1016), 0);

    // By handle the pointer is stored and the name left as it was.
    EXPECT_TRUE(VXC_SetGlobalHandleParameter(1017, anneal));
    EXPECT_EQ(node->gibbs.HeatTreatment, anneal);
    EXPECT_STREQ(node->gibbs.HeatTreatmentName.GetString(), "temper");
    EXPECT_EQ(GetInt(1016), -2);
}

TEST_F(GlobalParameterSystem, PhaseReferencesByHandle)
{
    // 207 sets the dependent T0 phase and the step phase together.
    ASSERT_TRUE(VXC_SetGlobalHandleParameter(207, solid_));
    EXPECT_EQ(GetHandle(206), solid_);
    EXPECT_EQ(GetHandle(207), solid_);
    ASSERT_TRUE(VXC_SetGlobalHandleParameter(206, liquid_));
    EXPECT_EQ(GetHandle(206), liquid_);
    EXPECT_EQ(GetHandle(207), solid_);

    const int separate[] = {208, 305, 405, 406};
    for (int code : separate) {
        ASSERT_TRUE(VXC_SetGlobalHandleParameter(code, liquid_)) << code;
        EXPECT_EQ(GetHandle(code), liquid_) << code;
    }
    EXPECT_EQ(printed_.All(), "");

    // A reference follows its phase: removed, it reads null.
    void* variant = VXC_CreateNewPhaseFrom(liquid_, 2, 0);
    ASSERT_NE(variant, nullptr);
    ASSERT_TRUE(VXC_SetGlobalHandleParameter(405, variant));
    ASSERT_EQ(VXC_RemovePhase(variant, 1), 1);
    EXPECT_EQ(GetHandle(405), nullptr);

    // A handle that is no live phase is not kept.
    ASSERT_TRUE(VXC_SetGlobalHandleParameter(406, variant));
    EXPECT_EQ(GetHandle(406), nullptr);
    EXPECT_NE(printed_.In(vx::io::Error).find("VIRiveva exception: Invalid phase handle"), std::string::npos);
}

// The step settings reach the header of the active buffer as soon as they
// are set; the Scheil settings (300-302) are copied only with a step type of
// 100.
TEST_F(GlobalParameterSystem, StepSettingsRefreshTheActiveBufferHeader)
{
    ASSERT_GE(Gibbs().CreateNewBuffer("steps"), 0);
    const CVXGibbsResultLines& header = Gibbs().Buffers[Gibbs().ActiveBuffer];

    ASSERT_TRUE(VXC_SetGlobalParameter(204, 1));
    EXPECT_EQ(header.stepType, 1u);
    const struct
    {
        int code;
        double value;
        const double CVXGibbsResultLines::*field;
    } cases[] = {{200, 900.0, &CVXGibbsResultLines::rangeStart},
                 {201, 1300.0, &CVXGibbsResultLines::rangeStop},
                 {202, 25.0, &CVXGibbsResultLines::stepWidth},
                 {205, 1111.0, &CVXGibbsResultLines::fixedTemperature}};
    for (const auto& c : cases) {
        ASSERT_TRUE(VXC_SetGlobalDoubleParameter(c.code, c.value)) << c.code;
        EXPECT_EQ(header.*(c.field), c.value) << c.code;
    }
    ASSERT_TRUE(VXC_SetGlobalParameter(215, 0x21));
    EXPECT_EQ(header.stepFlags, 0x21);
    ASSERT_TRUE(VXC_SetGlobalHandleParameter(206, solid_));
    EXPECT_EQ(header.StepSolPhaseHandle.unchecked(), solid_);

    ASSERT_TRUE(VXC_SetGlobalDoubleParameter(300, 1700.0));
    EXPECT_EQ(header.rangeStart, 900.0);
}

TEST_F(GlobalParameterSystem, BackDiffusionFlagsAreOnePerElement)
{
    const int elements = Gibbs().GetNumElements();
    ASSERT_EQ(elements, 3);
    std::vector<std::int32_t> given = {1, 0, 1, 99}; // one more than the system has
    ASSERT_TRUE(VXC_SetGlobalHandleParameter(310, given.data()));
    given.assign(4, 7); // the system keeps its own copy
    auto* flags = static_cast<std::int32_t*>(GetHandle(310));
    ASSERT_NE(flags, nullptr);
    EXPECT_EQ(std::vector<std::int32_t>(flags, flags + elements), (std::vector<std::int32_t>{1, 0, 1}));
    EXPECT_EQ(Gibbs().backDiffusion.GetSize(), elements);
}

// The deformation expressions: the text is kept and its value cached; an
// unparsable text is kept too.
TEST_F(GlobalParameterSystem, DeformationExpressions)
{
    Gibbs().SetTemperature(500.0, true);
    char rate[] = "T/1000";
    ASSERT_TRUE(VXC_SetGlobalHandleParameter(1018, rate));
    EXPECT_STREQ(static_cast<const char*>(GetHandle(1018)), "T/1000");
    EXPECT_DOUBLE_EQ(Gibbs().PlasticStrainRate, 0.5);
    char load[] = "2*100";
    ASSERT_TRUE(VXC_SetGlobalHandleParameter(1019, load));
    EXPECT_DOUBLE_EQ(Gibbs().DynamicStressLoad, 200.0);

    EXPECT_TRUE(VXC_SetGlobalFunctionParameter(209, "1+"));
    const char* text = nullptr;
    ASSERT_TRUE(VXC_GetGlobalFunctionParameter(209, &text));
    EXPECT_STREQ(text, "1+");
}

TEST_F(GlobalParameterSystem, SettingsWithSideEffects)
{
    // A shorter update interval lowers the running countdown.
    Gibbs().StepCounter = 50;
    ASSERT_TRUE(VXC_SetGlobalParameter(1020, 10));
    EXPECT_EQ(Gibbs().StepCounter, 10);
    ASSERT_TRUE(VXC_SetGlobalParameter(1020, 30));
    EXPECT_EQ(Gibbs().StepCounter, 10);

    // The composition type is also the active composition table's unit.
    ASSERT_EQ(Gibbs().CreateNewCompositionTable("t"), 1);
    ASSERT_TRUE(VXC_SetGlobalParameter(100, 3));
    EXPECT_EQ(Gibbs().CompositionTables[Gibbs().GetActiveCompositionTableIndex()].Unit, 3);

    // The last stepped calculation varied the para-equilibrium constraints, or not.
    for (int varied : {0, 1}) {
        Gibbs().varyParaConstraints = varied;
        Gibbs().varyGlobalComposition = 1 - varied;
        EXPECT_EQ(GetInt(101), 1 - varied);
        EXPECT_EQ(GetInt(102), varied);
    }
}

} // namespace
