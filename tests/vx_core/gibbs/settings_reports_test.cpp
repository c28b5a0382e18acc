// The settings reports of a Gibbs system: exact texts for the settings that
// choose between their branches.
#include "gibbs_fixture.h"

#include "api/vx_core.h"

#include <string>

namespace {

using vx::test::GibbsTest;

class SettingsReports : public GibbsTest
{
protected:
    static bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
};

TEST_F(SettingsReports, KineticSimulation)
{
    CVXGibbs& g = Gibbs();
    g.SimulationEndTemperature = 500.0;
    g.TemperatureControl = 10;
    g.HeatTreatmentName.Empty();
    g.EpsDot.SetFuncDesc("0", &g);
    g.StressLoad.SetFuncDesc("0", &g);
    g.StartFlags = 0x4 | 0x8;
    g.StoreEveryMode = 20;
    g.StoreEveryCount = 7;
    const std::string text = g.WriteOutKineticInfoForSimulation();
    EXPECT_EQ(text.rfind("\nsimulation end time: ", 0), 0u);
    EXPECT_TRUE(Has(text, "simulation end temp: 500 C (773.15 K)\ntime step control: ")) << text;
    // The empty heat treatment shows twice and stays empty.
    EXPECT_TRUE(Has(text, "\n   temperature control: from tm treatment\n   tm treatment: *** illegal index ***\n"));
    EXPECT_TRUE(Has(text, "\n   eps_dot: from tm treatment\n   tm treatment: *** illegal index ***\n")) << text;
    EXPECT_TRUE(g.HeatTreatmentName.IsEmpty());
    EXPECT_TRUE(Has(text, "\nstarting conditions: reset precipitatesload from calc-state\n   calc state: \n\n"));
    EXPECT_TRUE(Has(text, "\n     maximum interstitial vacancy change            : 0.01\n      ---\n     maximum "
                          "accumulated strain change in matrix    : 0.05"));
    EXPECT_TRUE(Has(text, "\n     maximum dislocation density change in matrix MC: 1\n\nmiscellaneous: \n   "
                          "store-every (counter): 7\n   update-every: 100\n\n"));
    EXPECT_EQ(text.substr(text.size() - 2), "\n\n");

    // Without the heat treatment the expressions are shown with their values.
    g.TemperatureControl = 0;
    g.EpsDot.SetFuncDesc("2*0.5", &g);
    g.StartFlags = 0;
    const std::string plain = g.WriteOutKineticInfoForSimulation();
    EXPECT_TRUE(Has(plain, "\n   eps_dot: from global eps_dot: value = 2*0.5 (1)\n   stress_load: from global stress "
                           "load: value = 0 (0)\n"))
        << plain;
    EXPECT_TRUE(Has(plain, "\nstarting conditions: none\n\n"));
}

TEST_F(SettingsReports, TtpSimulation)
{
    CVXGibbs& g = Gibbs();
    g.TTPStopFraction = 0.0;
    g.TTPContinuousCooling = 0;
    g.TTPDeltaT = 25.0;
    g.TTPStartTemperature = 1173.15;
    EXPECT_EQ(std::string(VXC_WriteOutKineticInfoForTTPSimulation()),
              "\nttp-simulation end time: 1e+16 s\n"
              "ttp-simulation starting temperature: 900 C (1173.15 K)\n"
              "ttp-simulation stop temperature    : 200 C (473.15 K)\n"
              "\ncalculation control: isothermal\n   delta T: 25\n"
              "\noptions: stop if N decreased: no\n\n\n");
}

TEST_F(SettingsReports, StepInfo)
{
    CVXGibbs& g = Gibbs();
    g.stepType = 1;
    g.ActiveBuffer = -1;
    EXPECT_EQ(std::string(g.WriteOutStepInfo()),
              "Current step calculation settings:\ntype: vary temperature\nbuffer: *** no buffer selected ***");

    ASSERT_GE(g.CreateNewBuffer("B1"), 0);
    g.stepType = 2;
    g.stepFlags = 0x4;
    g.stepTemperature = 600.0;
    // No element 1 in an empty system: the report ends at the element line.
    EXPECT_EQ(std::string(g.WriteOutStepInfo()),
              "Current step calculation settings:\ntype: vary element content\nbuffer: B1\nvary: global "
              "composition\nat temperature: 600  C\nstep element: *** unknown element ***");

    g.stepType = 100;
    g.ScheilDepPhaseHandle.clear();
    EXPECT_TRUE(Has(g.WriteOutStepInfo(), "\ndependent phase: *** unknown phase ***"));

    g.stepType = 1;
    g.stepFlags = 0x4;
    g.rangeStart = 1000;
    g.rangeStop = 500;
    g.stepWidth = 10;
    EXPECT_EQ(std::string(g.WriteOutStepInfo()),
              "Current step calculation settings:\ntype: vary temperature\nbuffer: B1\nrange:  in  C\n"
              "range start:      1000\n      stop:       500\n      range type: linear\n      step width: 10"
              "\nactive step flags:\n");

    g.stepType = 77;
    EXPECT_EQ(std::string(g.WriteOutStepInfo()), "Current step calculation settings:\ntype: *** unknown ***");
}

} // namespace
