// Deformation control of a kinetic run: the mode from the system's
// expressions or the current heat-treatment segment, the elastic/plastic
// split of a strain increment and the strain-rate tensor.
#include "../gibbs/gibbs_fixture.h"

#include "precipitation/CVXHeatTreatment.h"
#include "precipitation/CVXPrecipitationDomain.h"

#include <cmath>
#include <limits>

namespace vx::test {
namespace {

class DeformationControlTest : public GibbsTest
{
protected:
    void SetExpressions(const char* epsDot, const char* stressLoad)
    {
        ASSERT_TRUE(Gibbs().EpsDot.SetFuncDesc(epsDot, &Gibbs()));
        ASSERT_TRUE(Gibbs().StressLoad.SetFuncDesc(stressLoad, &Gibbs()));
    }

    // A heat treatment run by the default system with one segment over
    // [0 s, 100 s); the kinetic run is at 50 s.
    CVXHTSegment& RunSegment(int loadControlMode, const char* epsDot, const char* stressLoad)
    {
        auto* treatment = new CVXHeatTreatment(&Gibbs());
        treatment->name = "forging";
        Gibbs().HeatTreatments.SetAtGrow(Gibbs().HeatTreatments.GetSize(), treatment);
        CVXHTSegment* segment = treatment->AppendSegment();
        segment->delta_time = 100.0;
        segment->load_control_mode = loadControlMode;
        EXPECT_TRUE(segment->eps_dot.SetFuncDesc(epsDot, &Gibbs()));
        EXPECT_TRUE(segment->stress_load.SetFuncDesc(stressLoad, &Gibbs()));
        Gibbs().TemperatureControl = 10;
        Gibbs().HeatTreatment = treatment;
        Gibbs().HeatTreatmentName = "forging";
        Gibbs().SimulationTime = 50.0;
        return *segment;
    }

    struct Control
    {
        int result = -1;
        unsigned int mode = 99;
        double rate = -1.0;
        double stress = -1.0;
    };
    Control Ask()
    {
        Control c;
        c.result = Gibbs().GetDeformationControl(c.mode, c.rate, c.stress);
        return c;
    }
};

TEST_F(DeformationControlTest, ModeFollowsTheSystemExpressions)
{
    struct Case
    {
        const char* epsDot;
        const char* stressLoad;
        unsigned int mode;
        double rate;
        double stress;
    };
    const Case cases[] = {
        {"0.001", "0", 1, 0.001, 0.0},
        {"0", "200e6", 3, 0.0, 200e6},
        {"0", "0", 1, 0.0, 0.0}, // no heat treatment: nothing to fall back on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.epsDot) + " / " + c.stressLoad);
        SetExpressions(c.epsDot, c.stressLoad);
        const Control got = Ask();
        EXPECT_EQ(got.result, 1);
        EXPECT_EQ(got.mode, c.mode);
        EXPECT_EQ(got.rate, c.rate);
        EXPECT_EQ(got.stress, c.stress);
    }
}

TEST_F(DeformationControlTest, BothStrainRateAndStressAreRefused)
{
    for (const char* stress : {"200e6", "sqrt(-1)"}) { // NaN counts as set
        SCOPED_TRACE(stress);
        Gibbs().EpsDot.SetFuncDesc("0.001", &Gibbs());
        Gibbs().StressLoad.SetFuncDesc(stress, &Gibbs(), true);
        printed_.Clear();
        const Control got = Ask();
        EXPECT_EQ(got.result, 0);
        EXPECT_EQ(got.mode, 99u) << "outputs stay untouched";
        EXPECT_NE(printed_.In(vx::io::CalcError)
                      .find("*** error *** Invalid settings for deformation control. \nUse either eps_dot or "
                            "stress_load, not both..."),
                  std::string::npos);
    }
}

TEST_F(DeformationControlTest, HeatTreatmentSegmentDecidesWhenBothExpressionsAreZero)
{
    SetExpressions("0", "0");
    RunSegment(3, "0.5", "100e6");
    Control got = Ask();
    EXPECT_EQ(got.result, 1);
    EXPECT_EQ(got.mode, 3u);
    EXPECT_EQ(got.rate, 0.0) << "stress control drops the segment's strain rate";
    EXPECT_EQ(got.stress, 100e6);

    Gibbs().HeatTreatments[0]->segments[0]->load_control_mode = 4;
    Gibbs().DynamicStressLoad = 37e6;
    got = Ask();
    EXPECT_EQ(got.mode, 4u);
    EXPECT_EQ(got.stress, 37e6) << "mode 4 holds the current stress";

    Gibbs().HeatTreatments[0]->segments[0]->load_control_mode = 2;
    got = Ask();
    EXPECT_EQ(got.mode, 2u);
    EXPECT_EQ(got.rate, 0.5);
    EXPECT_EQ(got.stress, 0.0);
}

TEST_F(DeformationControlTest, NoSegmentAtTheTimeGivesZeroSilently)
{
    SetExpressions("0", "0");
    RunSegment(1, "0.1", "0");
    Gibbs().SimulationTime = -1.0; // before the first segment
    printed_.Clear();
    EXPECT_EQ(Ask().result, 0);
    EXPECT_EQ(printed_.All(), "");
}

TEST_F(DeformationControlTest, HeatTreatmentIsFoundByNameWhenThePointerIsStale)
{
    SetExpressions("0", "0");
    RunSegment(3, "0", "80e6");
    // A pointer that names no heat treatment of any system is never followed.
    CVXHeatTreatment stale(&Gibbs());
    Gibbs().HeatTreatment = &stale;
    const Control got = Ask();
    EXPECT_EQ(got.stress, 80e6);
}

// Elastic loading up to the yield strength (mode 2) and the other modes,
// with E = 200 GPa and a yield strength of 100 MPa.
class StrainSplitTest : public DeformationControlTest
{
protected:
    void SetUp() override
    {
        DeformationControlTest::SetUp();
        ASSERT_TRUE(Read(QString::fromUtf8(VX_TESTS_DIR) + "/vx_core/gibbs/fixtures/fe_c_sets.tdb"));
        CVXPhase* matrix = Gibbs().PhaseList.unchecked();
        ASSERT_NE(matrix, nullptr);
        ASSERT_TRUE(matrix->KinMgr.expressions[CVXKineticsMgr::YoungsModulus].SetFuncDesc("200e9", &Gibbs()));
        const int index = Gibbs().CreatePrecipitationDomain("austenite", matrix);
        ASSERT_GE(index, 0);
        domain_ = Gibbs().GetPrecipitationDomain(index);
        domain_->yieldStrength = 100e6;
        Gibbs().ActivePrecipitationDomain = domain_;
    }

    struct Split
    {
        int result = -1;
        double elastic = kUnset;
        double plastic = kUnset;
        double stress = kUnset;
    };
    static constexpr double kUnset = -12345.0;
    Split Do(double increment, double rate)
    {
        Split s;
        s.result = Gibbs().SplitStrainIncrement(increment, rate, s.elastic, s.plastic, s.stress);
        return s;
    }

    CVXPrecipitationDomain* domain_ = nullptr;
};

TEST_F(StrainSplitTest, ElasticLoadingUpToTheYieldStrength)
{
    SetExpressions("0", "0");
    RunSegment(2, "1e-3", "0");
    struct Case
    {
        double d, rate, elastic, plastic, stress;
    };
    const Case cases[] = {
        {1e-4, 1e-3, 1e-4, 0.0, 20e6},        // E d = 20 MPa stays below Y
        {1e-3, 1e-3, 5e-4, 5e-4, 100e6},      // Y/E = 5e-4 elastic, the rest flows
        {-1e-3, -1e-3, -5e-4, -5e-4, -100e6}, // compression: -Y/E
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.d);
        const Split s = Do(c.d, c.rate);
        EXPECT_EQ(s.result, 1);
        EXPECT_NEAR(s.elastic, c.elastic, 1e-18);
        EXPECT_NEAR(s.plastic, c.plastic, 1e-18);
        EXPECT_NEAR(s.stress, c.stress, 1e-6);
    }
}

TEST_F(StrainSplitTest, PartlyLoadedElasticStrainAddsUp)
{
    SetExpressions("0", "0");
    RunSegment(2, "1e-3", "0");
    Gibbs().ElasticStrain = 3e-4;
    const Split s = Do(1e-3, 1e-3);
    EXPECT_NEAR(s.elastic, 2e-4, 1e-18);
    EXPECT_NEAR(s.plastic, 8e-4, 1e-18);
    EXPECT_NEAR(s.stress, 100e6, 1e-6);
}

TEST_F(StrainSplitTest, PlasticFlowAndStressControl)
{
    SetExpressions("0.001", "0");
    Split s = Do(2e-3, 0.001);
    EXPECT_EQ(s.elastic, 0.0);
    EXPECT_EQ(s.plastic, 2e-3);
    EXPECT_EQ(s.stress, 100e6) << "mode 1 flows at the yield strength";

    SetExpressions("0", "150e6");
    s = Do(2e-3, 0.0);
    EXPECT_EQ(s.elastic, 0.0);
    EXPECT_EQ(s.plastic, 2e-3);
    EXPECT_EQ(s.stress, kUnset) << "stress control leaves the stress alone";
}

TEST_F(StrainSplitTest, NothingWithoutAnActiveDomain)
{
    Gibbs().ActivePrecipitationDomain = nullptr;
    const Split s = Do(1e-3, 1e-3);
    EXPECT_EQ(s.result, 0);
    EXPECT_EQ(s.elastic, kUnset);
    EXPECT_EQ(s.plastic, kUnset);
    EXPECT_EQ(s.stress, kUnset);
}

TEST_F(DeformationControlTest, StrainRateTensor)
{
    int axis = -1, mode = -1;
    double tensor[9];
    std::fill(std::begin(tensor), std::end(tensor), 7.0);
    EXPECT_EQ(Gibbs().GetStrainRateTensor(axis, mode, tensor), 1);
    EXPECT_EQ(axis, 0);
    EXPECT_EQ(mode, 1);
    for (double v : tensor) EXPECT_EQ(v, 0.0);

    CVXHTSegment& segment = RunSegment(1, "0.1", "0");
    segment.def_axis = 2;
    segment.def_mode = 3;
    const double rolling[9] = {1, 0, 0, 0, -0.5, 0, 0, 0, -0.5};
    std::copy(std::begin(rolling), std::end(rolling), segment.strainRateTensor);
    EXPECT_EQ(Gibbs().GetStrainRateTensor(axis, mode, tensor), 1);
    EXPECT_EQ(axis, 2);
    EXPECT_EQ(mode, 3);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(tensor[i], rolling[i]);

    segment.strainRateTensorValid = false;
    printed_.Clear();
    EXPECT_EQ(Gibbs().GetStrainRateTensor(axis, mode, tensor), 0);
    EXPECT_NE(printed_.In(vx::io::CalcError).find("*** error *** Getting strain rate tensor. Check settings ..."),
              std::string::npos);

    Gibbs().SimulationTime = -5.0;
    printed_.Clear();
    EXPECT_EQ(Gibbs().GetStrainRateTensor(axis, mode, tensor), 0);
    EXPECT_NE(printed_.In(vx::io::CalcError).find("*** error *** no valid tmt segment found ..."), std::string::npos);
}

} // namespace
} // namespace vx::test
