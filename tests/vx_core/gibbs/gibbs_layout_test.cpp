// The layout of the equilibrium solution vector and the state rows, on a
// linked Fe-C-VA system.

#include "gibbs_fixture.h"

#include "numerics/CVXSolverWorkArea.h"

namespace {

using vx::test::GibbsTest;

// Two phases of (Fe,C)(C,Va); the energies are plain constants and an ideal
// mixing, which is all the layout and the state rows need.
constexpr const char* kLayoutDatabase = R"(
PHASE ALPHA % 2 1 1 !
CONSTITUENT ALPHA :FE,C:C,VA: !
PARAMETER G(ALPHA,FE:VA;0) 298.15 -10000; 6000 N !
PARAMETER G(ALPHA,C:VA;0) 298.15 -5000; 6000 N !
PARAMETER G(ALPHA,FE:C;0) 298.15 -20000; 6000 N !
PARAMETER G(ALPHA,C:C;0) 298.15 -15000; 6000 N !
PHASE BETA % 2 1 1 !
CONSTITUENT BETA :FE,C:C,VA: !
PARAMETER G(BETA,FE:VA;0) 298.15 -9000; 6000 N !
PARAMETER G(BETA,C:VA;0) 298.15 -5000; 6000 N !
PARAMETER G(BETA,FE:C;0) 298.15 -20000; 6000 N !
PARAMETER G(BETA,C:C;0) 298.15 -15000; 6000 N !
)";

class Layout : public GibbsTest
{
protected:
    void SetUp() override
    {
        GibbsTest::SetUp();
        ASSERT_TRUE(ReadText(QByteArray(vx::test::kGibbsTestElements) + kLayoutDatabase, {"FE", "C"}, "FE"))
            << printed_.All();
        const auto phases = Phases();
        ASSERT_EQ(phases.size(), 2u);
        alpha_ = phases[0];
        beta_ = phases[1];
        ASSERT_EQ(alpha_->NumUnknowns, 4);
        ASSERT_EQ(alpha_->NumSublatticeRows, 2);
    }

    // Only ALPHA takes part, as an active phase.
    void OnlyAlpha()
    {
        alpha_->flags |= CVXPhase::FlagActive;
        beta_->flags = (beta_->flags & ~static_cast<std::uint32_t>(CVXPhase::FlagActive)) | CVXPhase::FlagSuspended;
    }

    int Total() const
    {
        const CVXGibbs& g = Gibbs();
        return g.NumPrimaryUnknowns + g.NumMultipliers + g.NumSignUnknowns;
    }

    CVXPhase* alpha_ = nullptr;
    CVXPhase* beta_ = nullptr;
};

TEST_F(Layout, OneActivePhaseOfFeCVa)
{
    CVXGibbs& g = Gibbs();
    OnlyAlpha();
    g.SetupEquilibriumVariables();
    // [f, y(Fe), y(C), y(C), y(VA)] | mu(C), amount multiplier, two site balances
    EXPECT_EQ(alpha_->AmountPos, 0);
    EXPECT_EQ(alpha_->SiteFractionPos, 1);
    EXPECT_EQ(alpha_->TrapUnknownPos, 5);
    EXPECT_EQ(g.NumPrimaryUnknowns, 5);
    EXPECT_EQ(g.NumPotentialUnknowns, 1);
    EXPECT_EQ(g.ComponentFlags[g.GetElementIndex("C")], 1);
    EXPECT_EQ(g.ComponentFlags[g.GetElementIndex("FE")], 0);
    EXPECT_EQ(alpha_->SiteBalancePos, 7);
    EXPECT_EQ(g.NumActivePhases, 1);
    EXPECT_EQ(Total(), 9);
    // A suspended phase gets only the running position.
    EXPECT_EQ(beta_->AmountPos, 5);
}

TEST_F(Layout, ReferencePhaseAmountFromBalance)
{
    CVXGibbs& g = Gibbs();
    OnlyAlpha();
    g.RefPhase = alpha_;
    g.RefPhaseAmountFromBalance = 1;
    g.SetupEquilibriumVariables();
    EXPECT_EQ(alpha_->AmountPos, alpha_->SiteFractionPos);
    EXPECT_EQ(g.NumPrimaryUnknowns, 4);
    EXPECT_EQ(g.NumMultipliers, 3); // no amount multiplier
    EXPECT_EQ(Total(), 7);
}

TEST_F(Layout, StatusDecidesThePositions)
{
    CVXGibbs& g = Gibbs();
    struct Case
    {
        const char* what;
        std::uint32_t betaFlags;
        int primary;     // block 1
        int multipliers; // block 2
        int betaSiteFractionPos;
    };
    const Case cases[] = {
        {"active", CVXPhase::FlagActive, 10, 2 + 4, 6},
        {"fixed: no amount", CVXPhase::FlagFixed, 9, 2 + 4, 5},
        {"entered, not active: positions only", 0, 5, 2 + 2, 5},
        {"dormant: running position only", CVXPhase::FlagDormant | CVXPhase::FlagActive, 5, 2 + 2, -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        alpha_->flags |= CVXPhase::FlagActive;
        beta_->flags &= ~static_cast<std::uint32_t>(CVXPhase::FlagActive | CVXPhase::FlagFixed | CVXPhase::FlagDormant |
                                                    CVXPhase::FlagSuspended);
        beta_->flags |= c.betaFlags;
        beta_->SiteFractionPos = -2;
        g.SetupEquilibriumVariables();
        EXPECT_EQ(beta_->AmountPos, 5);
        EXPECT_EQ(beta_->SiteFractionPos, c.betaSiteFractionPos);
        EXPECT_EQ(g.NumPrimaryUnknowns, c.primary);
        EXPECT_EQ(g.NumMultipliers, c.multipliers);
    }
}

TEST_F(Layout, FixedAmountPositionsFollowTheFixedElementRows)
{
    CVXGibbs& g = Gibbs();
    alpha_->flags |= CVXPhase::FlagActive | CVXPhase::FlagFixedFormulaUnits;
    beta_->flags |= CVXPhase::FlagActive | CVXPhase::FlagFixedFormulaUnits;
    g.SetupEquilibriumVariables();
    const int afterFixedElements = g.NumPrimaryUnknowns + g.NumMultipliers - 2;
    EXPECT_EQ(alpha_->FixedAmountPos, afterFixedElements);
    EXPECT_EQ(beta_->FixedAmountPos, afterFixedElements + 1);
}

TEST_F(Layout, SolverSizeAndWorkArea)
{
    CVXGibbs& g = Gibbs();
    // Phase set-up sizes, three elements, five per phase and one.
    EXPECT_EQ(g.SolverSize, static_cast<std::uint32_t>(g.SetupPhaseTotal + 3 + 5 * 2 + 1));
    ASSERT_NE(g.GetSolverWorkArea(), nullptr);
    EXPECT_EQ(g.GetSolverWorkArea()->Solution.GetSize(), static_cast<int>(g.SolverSize) + 10);
    EXPECT_EQ(g.GetSolverWorkArea()->Jacobian.GetSize(), static_cast<int>(g.SolverSize) + 10);
}

TEST_F(Layout, ResetSystemVectorKeepsTheSignOfBlockThree)
{
    CVXGibbs& g = Gibbs();
    OnlyAlpha();
    ASSERT_GE(alpha_->SignFlags.GetSize(), 2);
    alpha_->SignFlags[0] = 1;
    alpha_->SignFlags[1] = 1;
    g.SetupEquilibriumVariables();
    ASSERT_EQ(g.NumSignUnknowns, 2);
    double* v = g.GetSolverWorkArea()->Solution.GetData();
    const int signs = g.NumPrimaryUnknowns + g.NumMultipliers;
    EXPECT_EQ(alpha_->SignPositions[0], signs);
    v[g.NumPrimaryUnknowns] = 5.0;
    v[signs] = -0.5;
    v[signs + 1] = 2.0;
    g.ResetSystemVector();
    EXPECT_EQ(v[g.NumPrimaryUnknowns], 0.0);
    EXPECT_EQ(v[signs], -1.0);
    EXPECT_EQ(v[signs + 1], 0.0);
}

TEST_F(Layout, StateRowsReproduceTheEnergy)
{
    CVXGibbs& g = Gibbs();
    g.SetTemperatureAndPressure(g.Temperature, g.Pressure, 2);
    alpha_->CalcGibbsEnergy(2);
    const double T0 = g.Temperature;
    const double gm0 = alpha_->gm;
    ASSERT_EQ(g.StoreStateRow(0), 1);

    g.Temperature = 600.0;
    g.SetTemperatureAndPressure(g.Temperature, g.Pressure, 2);
    alpha_->CalcGibbsEnergy(2);
    ASSERT_NE(alpha_->gm, gm0);

    ASSERT_EQ(g.LoadStateRow(0), 1);
    EXPECT_EQ(g.Temperature, T0);
    EXPECT_DOUBLE_EQ(alpha_->gm, gm0);
    EXPECT_EQ(g.LoadStateRow(1), 0);
    EXPECT_EQ(g.Temperature, T0);
}

} // namespace
