// The Pb-Sn database shipped with the example reproduces the measured
// eutectic of the system: 183 C (456.15 K) with the liquid at 73.9 at.% Sn
// (61.9 wt.%), the values of the published phase diagram.
#include "../gibbs/gibbs_fixture.h"

#include <cmath>

namespace {

using vx::test::GibbsTest;

class ShippedPbSn : public GibbsTest
{
protected:
    void SetUp() override
    {
        GibbsTest::SetUp();
        ASSERT_TRUE(Read(VX_TESTS_DIR "/../database/thermodynamic/PbSn.tdb", {"VA", "PB", "SN"}, "PB"))
            << printed_.All();
    }

    // The equilibrium at a mole fraction of tin and a temperature; the
    // fraction of the liquid, -1 when the calculation fails.
    double LiquidFraction(double xSn, double T)
    {
        CVXGibbs& g = Gibbs();
        g.SetTotalAmountOfElementByName("SN", xSn, false, 1);
        g.SetTemperature(T, true);
        g.SetAllStartValues(0);
        if (g.CalcEquilibrium(1, 0x10000) > 0) return -1.0;
        for (CVXPhase* phase : Phases())
            if (phase->GetName() == "LIQUID")
                return (phase->flags & CVXPhase::FlagActive) ? phase->f : 0.0;
        return -1.0;
    }

    CVXPhase* Phase(const char* name)
    {
        for (CVXPhase* phase : Phases())
            if (phase->GetName() == name) return phase;
        return nullptr;
    }
};

TEST_F(ShippedPbSn, EutecticTemperatureAndLiquidComposition)
{
    // A hypo-eutectic alloy: liquid and lead-rich solid above the eutectic,
    // the two solids below it.
    const double xSn = 0.6;
    double below = 430.0, above = 480.0;
    ASSERT_EQ(LiquidFraction(xSn, below), 0.0) << printed_.All();
    ASSERT_GT(LiquidFraction(xSn, above), 0.0) << printed_.All();
    while (above - below > 1e-3) {
        const double T = 0.5 * (below + above);
        const double f = LiquidFraction(xSn, T);
        ASSERT_GE(f, 0.0) << T << printed_.All();
        (f > 0.0 ? above : below) = T;
    }
    EXPECT_NEAR(above, 456.15, 2.0);

    ASSERT_GT(LiquidFraction(xSn, above + 0.01), 0.0);
    CVXPhase* liquid = Phase("LIQUID");
    ASSERT_NE(liquid, nullptr);
    const int sn = Gibbs().GetElementIndex("SN");
    ASSERT_GE(sn, 0);
    EXPECT_NEAR(liquid->x[sn], 0.739, 0.01);
}

} // namespace
