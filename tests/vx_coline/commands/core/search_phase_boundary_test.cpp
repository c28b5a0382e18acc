// "search-phase-boundary": the input it stores for the searches, its
// suggestions, and the boundaries the searches find on the lead-tin system.
#include "command_line_fixture.h"

#include "api/vx_core.h"
#include "commands/core/search_phase_boundary.h"

#include <cmath>

namespace {

using vx::test::CommandLineTest;

constexpr int kTargetPhase = 405;
constexpr int kParentPhase = 406;
constexpr int kSearchElement = 410;
constexpr int kEnteredTemperature = 411;
constexpr int kEnteredInCelsius = 412;
constexpr int kT0Offset = 420;
constexpr int kForceParentComposition = 421;

class SearchPhaseBoundary : public CommandLineTest
{
protected:
    void SetUp() override
    {
        CommandLineTest::SetUp();
        ReadPbSn();
        ASSERT_TRUE(Gibbs().SetTotalAmountOfElementByName("SN", 0.2, false, 1));
    }

    static int IntParameter(int code)
    {
        int value = -1;
        EXPECT_TRUE(VXC_GetGlobalParameter(code, &value)) << code;
        return value;
    }
    static double DoubleParameter(int code)
    {
        double value = -1.0;
        EXPECT_TRUE(VXC_GetGlobalDoubleParameter(code, &value)) << code;
        return value;
    }
    static void* HandleParameter(int code)
    {
        void* value = nullptr;
        EXPECT_TRUE(VXC_GetGlobalHandleParameter(code, &value)) << code;
        return value;
    }

    CVXPhase* Phase(const char* name)
    {
        for (CVXPhase* phase : Phases())
            if (phase->GetName() == name) return phase;
        return nullptr;
    }

    // Whether the phase is stable in the equilibrium at T; fails the test
    // when the calculation fails.
    bool StableAt(const char* name, double T)
    {
        CVXGibbs& g = Gibbs();
        g.SetTemperature(T, true);
        g.SetAllStartValues(0);
        EXPECT_LE(g.CalcEquilibrium(1, 0x10000), 0) << T << printed_.All();
        const CVXPhase* phase = Phase(name);
        return phase && (phase->flags & CVXPhase::FlagActive) && phase->f > 0.0;
    }
};

TEST_F(SearchPhaseBoundary, ElementContentStoresItsInputBeforeItChecksTheUnit)
{
    void* fcc = VXC_GetPhaseHandleByName("FCC_A1");
    ASSERT_NE(fcc, nullptr);
    EXPECT_EQ(Run("search-phase-boundary fcc_a1 element-content sn 700 1").toStdString(),
              "Can not execute element-content, ERROR! Invalid expression!");
    EXPECT_EQ(HandleParameter(kTargetPhase), fcc);
    EXPECT_EQ(IntParameter(kSearchElement), Gibbs().GetElementIndex("SN"));
    EXPECT_EQ(DoubleParameter(kEnteredTemperature), 700.0);

    // "yes" in capitals: the temperature is taken in Celsius, the entered
    // value is kept as typed.
    EXPECT_EQ(Run("search-phase-boundary fcc_a1 element-content sn 700 YES").toStdString(), "");
    EXPECT_NEAR(VXC_GetTemperature(), 973.15, 1e-9);
    EXPECT_EQ(DoubleParameter(kEnteredTemperature), 700.0);
    EXPECT_EQ(IntParameter(kEnteredInCelsius), 1);
    EXPECT_EQ(coline2::command::temperature_suggester().suggest({}, {}), QStringList{"700"});

    EXPECT_EQ(Run("search-phase-boundary fcc_a1 element-content sn 500 no").toStdString(), "");
    EXPECT_EQ(IntParameter(kEnteredInCelsius), 0);
    EXPECT_NEAR(VXC_GetTemperature(), 500.0, 1e-9);
}

TEST_F(SearchPhaseBoundary, OffsetIsSuggestedWithSixDigits)
{
    struct Case
    {
        const char* offset;
        const char* suggestion;
    };
    const Case cases[] = {{"1500.5", "1500.5"}, {"1234567.89", "1.23457e+06"}, {"-2*50", "-100"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        // A tiny driving-force offset keeps the searches quick; the input is
        // stored before the search runs.
        const QString line = QStringLiteral("search-phase-boundary fcc_a1 t0-temperature liquid no %1")
                                     .arg(QLatin1String(c.offset));
        EXPECT_EQ(Run(line).toStdString(), "");
        EXPECT_EQ(coline2::command::dfm_suggester().suggest({}, {}), QStringList{c.suggestion});
    }
    EXPECT_EQ(HandleParameter(kTargetPhase), VXC_GetPhaseHandleByName("FCC_A1"));
    EXPECT_EQ(HandleParameter(kParentPhase), VXC_GetPhaseHandleByName("LIQUID"));
    EXPECT_EQ(IntParameter(kForceParentComposition), 0);
    EXPECT_EQ(DoubleParameter(kT0Offset), -100.0);
}

TEST_F(SearchPhaseBoundary, SolutionTemperatureSeparatesTheTwoSides)
{
    ASSERT_EQ(Run("set-temperature-celsius 280").toStdString(), "");
    ASSERT_EQ(Run("calculate-equilibrium").toStdString(), "");
    ASSERT_EQ(Run("search-phase-boundary fcc_a1 temperature").toStdString(), "");
    const double T = VXC_GetTemperature();
    EXPECT_NE(printed_.All().find("Tsol 'FCC_A1': "), std::string::npos) << printed_.All();
    // From liquid plus lead-rich solid the search lands on the liquidus:
    // the published Pb-Sn diagram puts it near 295 C (568 K) for 20 at.% Sn
    // (12.5 wt.%).
    EXPECT_NEAR(T, 568.0, 10.0);
    EXPECT_TRUE(StableAt("FCC_A1", T - 1.0));
    EXPECT_FALSE(StableAt("FCC_A1", T + 1.0));
}

TEST_F(SearchPhaseBoundary, SolutionTemperatureFromTheSolidIsTheLiquidusToo)
{
    // At 250 C the alloy is lead-rich solid alone. Its amount ends where the
    // liquid takes the whole alloy: the same liquidus as from the liquid side.
    ASSERT_EQ(Run("set-temperature-celsius 250").toStdString(), "");
    ASSERT_EQ(Run("calculate-equilibrium").toStdString(), "");
    ASSERT_FALSE(StableAt("LIQUID", 523.15));
    ASSERT_TRUE(StableAt("FCC_A1", 523.15));
    printed_.Clear();
    ASSERT_EQ(Run("search-phase-boundary fcc_a1 temperature").toStdString(), "");
    const double T = VXC_GetTemperature();
    EXPECT_NE(printed_.All().find("Tsol 'FCC_A1': "), std::string::npos) << printed_.All();
    EXPECT_NEAR(T, 568.0, 10.0);
    EXPECT_TRUE(StableAt("FCC_A1", T - 1.0));
    EXPECT_FALSE(StableAt("FCC_A1", T + 1.0));
}

TEST_F(SearchPhaseBoundary, T0TemperatureEqualisesTheMolarGibbsEnergies)
{
    ASSERT_EQ(Run("set-temperature-celsius 250").toStdString(), "");
    ASSERT_EQ(Run("calculate-equilibrium").toStdString(), "");
    ASSERT_EQ(Run("search-phase-boundary fcc_a1 t0-temperature liquid yes 0").toStdString(), "");
    EXPECT_EQ(IntParameter(kForceParentComposition), 1);
    EXPECT_NE(printed_.All().find("T0(LIQUID/FCC_A1): "), std::string::npos) << printed_.All();

    // At T0 the target, holding the parent's composition, has the parent's
    // molar Gibbs energy.
    CVXPhase* liquid = Phase("LIQUID");
    CVXPhase* fcc = Phase("FCC_A1");
    ASSERT_TRUE(liquid && fcc);
    Gibbs().CalcGibbsEnergies();
    liquid->CalcGibbsEnergy(0);
    fcc->CalcGibbsEnergy(0);
    EXPECT_LT(std::abs(liquid->gm - fcc->gm), 1e-6 * std::abs(liquid->gm))
            << "T0 " << VXC_GetTemperature() << " K: " << liquid->gm << " vs " << fcc->gm;
}

} // namespace
