// The calculation exports: temperature parts, the searches' guard, the
// function managers, phase quantities behind the phase checks, and molar
// quantities of the ideal lens against its closed form.
#include "export_fixture.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using vx::test::ExportTest;

class CalculationExports : public ExportTest
{
protected:
    void SetUp() override
    {
        ExportTest::SetUp();
        ASSERT_TRUE(ReadThroughExports(vx::test::lensFixturePath(), "A")) << printed_.All();
        printed_.Clear();
    }
    static void* Phase(const char* name) { return Gibbs().GetPhaseHandleByName(name, true).unchecked(); }
};

TEST_F(CalculationExports, BaseTemperatureIsStoredWithoutReevaluation)
{
    VXC_SetTemperature(1100.0, 1);
    const double energy = VXC_GetMolarGibbsEnergy();
    const double evaluatedAt = Gibbs().LastEvalTemperature;
    EXPECT_EQ(VXC_SetExcessTemperature(25.0), 25.0);
    EXPECT_EQ(VXC_SetBaseTemperature(500.0), 500.0);
    EXPECT_DOUBLE_EQ(VXC_GetTemperature(), 525.0);
    EXPECT_DOUBLE_EQ(VXC_GetBaseTemperature(), 500.0);
    EXPECT_DOUBLE_EQ(VXC_GetExcessTemperature(), 25.0);
    EXPECT_EQ(VXC_GetMolarGibbsEnergy(), energy);
    EXPECT_EQ(Gibbs().LastEvalTemperature, evaluatedAt);

    EXPECT_EQ(VXC_SetSimulationTime(12.5), 12.5);
    EXPECT_EQ(VXC_GetSimulationTime(), 12.5);
    VXC_SetPressure(2.0e5, 0);
    EXPECT_EQ(VXC_GetPressure(), 2.0e5);
}

TEST_F(CalculationExports, SolubilityTemperatureWithoutTargetPhaseAnswersOne)
{
    const double T = VXC_GetTemperature();
    EXPECT_EQ(VXC_CalcSolubilityTemperature(1), 1);
    EXPECT_EQ(VXC_GetTemperature(), T);
}

// Pure A: the liquid lies 10 (1000 - T) J/mol above the solid, which is the
// zero of energy; the stable phase gives the molar Gibbs energy.
TEST_F(CalculationExports, MolarGibbsEnergyOfPureAIsTheStablePhasesFunction)
{
    struct Case
    {
        double T;
        double G;
    };
    App().ResetKernel();
    ASSERT_TRUE(ReadThroughExports(vx::test::lensFixturePath(), "A", {"VA", "A"})) << printed_.All();
    for (const Case c : {Case{900.0, 0.0}, Case{1100.0, 10.0 * (1000.0 - 1100.0)}}) {
        ASSERT_EQ(LensEquilibrium(c.T, 0.0), 0) << printed_.All();
        EXPECT_NEAR(VXC_GetMolarGibbsEnergy(), c.G, 1e-6) << c.T;
        double gm = 0.0;
        ASSERT_TRUE(VXC_GetCalcVariable("GM", &gm, true, true));
        EXPECT_NEAR(gm, c.G, 1e-6) << c.T;
    }
}

TEST_F(CalculationExports, FunctionManagersAreFoundByTypeAndIndex)
{
    void* liquid = Phase("LIQUID");
    ASSERT_NE(liquid, nullptr);
    void* own = VXC_GetThermFktMgrHandle(10, liquid, 0);
    ASSERT_NE(own, nullptr);
    EXPECT_GT(VXC_GetTFM_NumFunctions(own), 0);
    EXPECT_NE(VXC_GetThermFktMgrHandle(1, nullptr, 0), nullptr);
    const int diffusion = static_cast<int>(static_cast<CVXPhase*>(liquid)->DiffusionFunctions.GetSize());
    EXPECT_EQ(VXC_GetThermFktMgrHandle(11, liquid, diffusion), nullptr);
    EXPECT_EQ(VXC_GetThermFktMgrHandle(11, liquid, -1), nullptr);
    EXPECT_EQ(VXC_GetThermFktMgrHandle(99, liquid, 0), nullptr);

    printed_.Clear();
    EXPECT_EQ(VXC_GetThermFktMgrHandle(10, nullptr, 0), nullptr);
    EXPECT_NE(printed_.All().find("exception caugth in: CVXGibbs::GetThermFktMgrHandle(int Type, int PhaseHandle)"),
              std::string::npos)
        << printed_.All();

    // One scratch text: the first pointer shows the second listing.
    void* owner = nullptr;
    const char* first = VXC_GetTFM_FunctionData(own, 0, 0, &owner);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(owner, liquid);
    if (VXC_GetTFM_NumFunctions(own) > 1) {
        const std::string second = VXC_GetTFM_FunctionData(own, 1, 0, nullptr);
        EXPECT_EQ(std::string(first), second);
    }
    EXPECT_EQ(VXC_GetTFM_FunctionData(own, -1, 0, nullptr), nullptr);
    int notAManager = 0;
    EXPECT_EQ(VXC_GetTFM_NumFunctions(&notAManager), -1);

    char* error = reinterpret_cast<char*>(&notAManager);
    EXPECT_EQ(VXC_AppendTFM_Parameter("PARAMETER G(LIQUID,A;0) 298.15 +1 !", 1, &error), 0);
    EXPECT_EQ(error, nullptr);
    EXPECT_NE(printed_.All().find("error appending function 'PARAMETER G(LIQUID,A;0) 298.15 +1 !'"), std::string::npos)
        << printed_.All();
}

TEST_F(CalculationExports, PhaseQuantitiesCheckTheirHandle)
{
    ASSERT_EQ(LensEquilibrium(1300.0, 0.5), 0) << printed_.All();
    void* liquid = Phase("LIQUID");
    // (0.5 * 56 + 0.5 * 14) g/mol.
    EXPECT_NEAR(VXC_GetMolarMassOfPhase(liquid), 0.035, 1e-12);
    EXPECT_NEAR(VXC_GetMolarMass(), 0.035, 1e-12);
    EXPECT_DOUBLE_EQ(VXC_GetChemicalPotentialInPhase(liquid, VXC_GetElementIndex("A")),
                     VXC_GetGlobalChemicalPotential(VXC_GetElementIndex("A")));

    printed_.Clear();
    EXPECT_EQ(VXC_GetChemicalPotentialInPhase(nullptr, 0), 0.0);
    EXPECT_NE(printed_.In(vx::io::Error).find("invalid phase"), std::string::npos) << printed_.All();

    // A pointer that is no live phase is reported and never followed.
    int notAPhase = 0;
    printed_.Clear();
    EXPECT_EQ(VXC_GetChemicalPotentialInPhase(&notAPhase, 0), 0.0);
    EXPECT_EQ(VXC_GetMolarMassOfPhase(&notAPhase), 0.0);
    EXPECT_NE(printed_.All().find("VIRiveva exception: Invalid phase handle"), std::string::npos) << printed_.All();
    EXPECT_EQ(VXC_GetMolarMassOfPhase(nullptr), 0.0);
}

TEST_F(CalculationExports, MolarVolumeWithoutDensitiesIsTheDefault)
{
    EXPECT_EQ(VXC_GetMolarVolume(), Gibbs().DefaultMolarVolume);
    EXPECT_EQ(VXC_GetMolarVolumeOfPhase(Phase("SOLID")), Gibbs().DefaultMolarVolume);
}

} // namespace

namespace {

// The stored settings the step export hands the driver: 200-202 for a
// temperature step, not the Scheil range 300-302, which is made distinct so
// that a mix-up shows in the lines.
class StepExport : public CalculationExports
{
protected:
    void SetUp() override
    {
        CalculationExports::SetUp();
        ASSERT_EQ(LensEquilibrium(1300.0, 0.5), 0) << printed_.All();
        ASSERT_GE(Gibbs().CreateNewBuffer("steps"), 0);
        CVXGibbs& g = Gibbs();
        g.stepInCelsius = 0;
        g.stepFlags = 0;
        g.rangeStart = 1300.0;
        g.rangeStop = 1250.0;
        g.stepWidth = 25.0;
        g.scheilStartTemperature = 1150.0;
        g.scheilStopTemperature = 1000.0;
        g.scheilStepWidth = 10.0;
        g.ScheilDepPhaseHandle = static_cast<CVXPhase*>(Phase("LIQUID"));
        printed_.Clear();
    }
    static std::vector<double> Temperatures()
    {
        const CVXGibbsResultLines& lines = Gibbs().Buffers[Gibbs().ActiveBuffer];
        std::vector<double> out;
        for (int i = 0; i < lines.GetNumLines(); ++i) out.push_back(lines.GetLine(i).temperature);
        return out;
    }
};

TEST_F(StepExport, TemperatureStepRunsOverTheStepRange)
{
    Gibbs().stepType = 1;
    EXPECT_EQ(VXC_CalcEquilibriumStep(1), 1) << printed_.All();
    std::vector<double> T = Temperatures();
    std::sort(T.begin(), T.end());
    EXPECT_EQ(T, (std::vector<double>{1250.0, 1275.0, 1300.0}));
}

} // namespace
