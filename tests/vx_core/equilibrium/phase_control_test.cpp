// The phase-set control of the equilibrium Newton run, rule by rule, on the
// simple eutectic of two pure solids SOLA, SOLB and an ideal LIQUID.
#include "../gibbs/gibbs_fixture.h"
#include "step_check_state.h"

#include "api/vx_core.h"
#include "numerics/CVXSolverWorkArea.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using vx::test::GibbsTest;

// The gas constant of the engine's energy functions, J/(mol K).
constexpr double kR = 8.314472145136097;

QString EutecticFixture()
{
    return QString::fromUtf8(VX_TESTS_DIR) + "/vx_core/equilibrium/fixtures/simple_eutectic.tdb";
}

class PhaseControl : public GibbsTest
{
protected:
    void SetUp() override
    {
        GibbsTest::SetUp();
        ASSERT_TRUE(Read(EutecticFixture(), {"VA", "A", "B"}, "A")) << printed_.All();
        liquid_ = Gibbs().GetPhaseHandleByName("LIQUID", true).unchecked();
        sola_ = Gibbs().GetPhaseHandleByName("SOLA", true).unchecked();
        solb_ = Gibbs().GetPhaseHandleByName("SOLB", true).unchecked();
        ASSERT_TRUE(liquid_ && sola_ && solb_);
        a_ = Gibbs().GetElementIndex("A");
        b_ = Gibbs().GetElementIndex("B");
        ASSERT_GE(a_, 0);
        ASSERT_GE(b_, 0);
        Gibbs().CalcMode = 2;
        // A leftover user break of an earlier run would end every addition scan.
        VXS_GetSolverResultPtr()->code = VXS_REQUEST_STEP_CHECK;
    }

    // The system at temperature T and content xB of B; the liquid holds xB as
    // well. Each phase of `amounts` is active with its amount, each of
    // `suspended` suspended, the others inactive candidates.
    void Prepare(double T, double xB, std::vector<std::pair<CVXPhase*, double>> amounts,
                 std::vector<CVXPhase*> suspended = {})
    {
        CVXGibbs& g = Gibbs();
        std::vector<double> content(static_cast<size_t>(g.Elements.GetSize()), 0.0);
        content[static_cast<size_t>(a_)] = 1.0 - xB;
        content[static_cast<size_t>(b_)] = xB;
        g.SetCompositionFromArray(content.data());
        g.SetTemperature(T, true);
        SetLiquidB(xB);
        for (CVXPhase* p : {liquid_, sola_, solb_}) {
            p->flags &= ~static_cast<std::uint32_t>(CVXPhase::FlagActive | CVXPhase::FlagSuspended | 0x8000u);
            p->f = 0.0;
            p->FixCountdown = 0;
        }
        for (auto [p, f] : amounts) {
            p->flags |= CVXPhase::FlagActive;
            p->f = f;
        }
        for (CVXPhase* p : suspended) p->flags |= CVXPhase::FlagSuspended;
        g.ExtraIteration = false;
        vx::test::LoadStepCheckState(g, x_, dx_);
    }

    void SetLiquidB(double xB)
    {
        for (int j = 0; j < liquid_->NumUnknowns; ++j) {
            const int s = liquid_->UnknownPosition(0, j);
            const int k = liquid_->UnknownPosition(1, j);
            liquid_->y(s, k) = liquid_->Constituents(s, k) == b_ ? xB : 1.0 - xB;
        }
        liquid_->CalcMoleFractions(2);
    }

    // The solution-vector position of B's site fraction in the liquid.
    int LiquidBPosition() const
    {
        for (int j = 0; j < liquid_->NumUnknowns; ++j)
            if (liquid_->Constituents(liquid_->UnknownPosition(0, j), liquid_->UnknownPosition(1, j)) == b_)
                return liquid_->SiteFractionPos + j;
        return -1;
    }

    int Check(int iteration = 1)
    {
        int n = 0;
        int m = 0;
        const int answer = Gibbs().CheckNewtonStep(x_, dx_.data(), n, m, iteration);
        const CVXGibbs& g = Gibbs();
        if (answer == 0) EXPECT_EQ(n, g.NumPrimaryUnknowns + g.NumMultipliers + g.NumSignUnknowns);
        return answer;
    }

    static bool Active(const CVXPhase* p) { return (p->flags & CVXPhase::FlagActive) != 0; }

    CVXPhase* liquid_ = nullptr;
    CVXPhase* sola_ = nullptr;
    CVXPhase* solb_ = nullptr;
    int a_ = -1;
    int b_ = -1;
    double* x_ = nullptr;
    std::vector<double> dx_;
};

// ---- step limiting ----

TEST_F(PhaseControl, OneHugeAmountStepScalesTheAmountStepsOfAllActivePhases)
{
    Prepare(600.0, 0.4, {{liquid_, 0.3}, {sola_, 0.3}, {solb_, 0.4}});
    // Steps that raise every amount, so that no phase leaves the set.
    dx_[static_cast<size_t>(liquid_->AmountPos)] = -500.0;
    dx_[static_cast<size_t>(sola_->AmountPos)] = -2.0;
    dx_[static_cast<size_t>(solb_->AmountPos)] = -3.0;
    EXPECT_EQ(Check(), 0) << printed_.All();
    // 500 becomes 5, the others are divided by 100; then the whole step is
    // limited so that the liquid amount 0.3 moves at most to 0.85.
    const double limit = 5.0 / (0.85 - 0.3);
    EXPECT_NEAR(dx_[static_cast<size_t>(liquid_->AmountPos)], -5.0 / limit, 1e-15);
    EXPECT_NEAR(dx_[static_cast<size_t>(sola_->AmountPos)], -0.02 / limit, 1e-15);
    EXPECT_NEAR(dx_[static_cast<size_t>(solb_->AmountPos)], -0.03 / limit, 1e-15);
}

TEST_F(PhaseControl, SiteFractionStepsAreLimitedTowardsAndAwayFromTheBounds)
{
    struct Case
    {
        double y;
        double step;
        double factor;
    };
    const Case cases[] = {
        {0.3, -1.0, 1.0 / (0.85 - 0.3)},            // away from 0, towards 1.3
        {0.01, 0.02, 0.02 / (0.999 * 0.01)},        // towards -0.01
        {0.9, -0.5, 0.5 / (0.999 * (1.0 - 0.9))},   // towards 1.4 from the upper side
        {0.2, 0.1, 1.0},                             // inside the range: untouched
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        Prepare(1300.0, c.y, {{liquid_, 1.0}}, {sola_, solb_});
        const int pos = LiquidBPosition();
        ASSERT_GE(pos, 0);
        dx_[static_cast<size_t>(pos)] = c.step;
        EXPECT_EQ(Check(), 0) << printed_.All();
        EXPECT_NEAR(dx_[static_cast<size_t>(pos)], c.step / c.factor, 1e-14);
    }
}

TEST_F(PhaseControl, ADivergedStepStartsAgain)
{
    Prepare(1300.0, 0.3, {{liquid_, 1.0}}, {sola_, solb_});
    dx_[static_cast<size_t>(LiquidBPosition())] = 1e11;
    EXPECT_EQ(Check(), 1);
}

// ---- bounds ----

TEST_F(PhaseControl, ASiteFractionStepBelowTheMinimumSetsItsBoundAndTheNegativeMultiplierReleasesIt)
{
    Prepare(1300.0, 0.3, {{liquid_, 1.0}}, {sola_, solb_});
    CVXGibbs& g = Gibbs();
    const int pos = LiquidBPosition();
    const int j = pos - liquid_->SiteFractionPos;
    const int before = g.NumSignUnknowns;
    // The step limit lets a site fraction fall to a thousandth of its value,
    // which is below a minimum of 1e-10 when it starts at 1e-9.
    g.MinSiteFraction = 1e-10;
    x_[pos] = 1e-9;
    dx_[static_cast<size_t>(pos)] = 0.999e-9;
    EXPECT_EQ(Check(), 1);
    EXPECT_EQ(liquid_->SignFlags[j], 1);
    EXPECT_EQ(g.NumSignUnknowns, before + 1);
    EXPECT_EQ(x_[pos], g.MinSiteFraction);
    EXPECT_EQ(x_[liquid_->SignPositions[j]], 0.0);

    // A multiplier that turned negative lets the site fraction go again.
    x_[liquid_->SignPositions[j]] = -1e-3;
    std::fill(dx_.begin(), dx_.end(), 0.0);
    EXPECT_EQ(Check(2), 1);
    EXPECT_EQ(liquid_->SignFlags[j], 0);
    EXPECT_EQ(g.NumSignUnknowns, before);
}

// ---- removal ----

TEST_F(PhaseControl, AVanishingAmountLeavesTheSetInAnEquilibriumButNotInAScheilStep)
{
    for (const int mode : {2, 11}) {
        SCOPED_TRACE(mode);
        Prepare(600.0, 0.3, {{liquid_, 1.0 - 1e-9}, {sola_, 1e-9}}, {solb_});
        Gibbs().CalcMode = mode;
        // The new amount x - dx is 1e-12.
        dx_[static_cast<size_t>(sola_->AmountPos)] = 1e-9 - 1e-12;
        const int answer = Check();
        if (mode == 2) {
            EXPECT_EQ(answer, 1);
            EXPECT_FALSE(Active(sola_));
            EXPECT_EQ(sola_->f, 0.0);
            EXPECT_EQ(sola_->DeactivationCount, 1);
            EXPECT_TRUE(Gibbs().ExtraIteration);
            EXPECT_EQ(Gibbs().LastSwitchedPhase.unchecked(), sola_);
        } else {
            EXPECT_EQ(answer, 0);
            EXPECT_TRUE(Active(sola_));
            EXPECT_FALSE(Gibbs().ExtraIteration);
        }
    }
}

TEST_F(PhaseControl, AHeldPhaseCountsDownInsteadOfLeaving)
{
    Prepare(600.0, 0.3, {{liquid_, 1.0 - 1e-9}, {sola_, 1e-9}}, {solb_});
    sola_->FixCountdown = 1;
    dx_[static_cast<size_t>(sola_->AmountPos)] = 1e-9 - 1e-12;
    Check();
    EXPECT_TRUE(Active(sola_));
    EXPECT_EQ(sola_->FixCountdown, 0);
}

TEST_F(PhaseControl, TheFifthSwitchOfOnePhaseDropsAllOtherActivePhases)
{
    struct Case
    {
        int iteration;
        int switchesBefore; // repeat count of SOLA as the last switched phase
        bool dropsOthers;
        int switchesAfter;
    };
    // Removed, added, removed, added: the counter stands at 3. The first
    // iteration starts the count again.
    const Case cases[] = {{2, 3, true, 4}, {2, 2, false, 3}, {1, 3, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.iteration << "/" << c.switchesBefore);
        Prepare(600.0, 0.3, {{liquid_, 0.8}, {sola_, 1e-9}, {solb_, 0.2 - 1e-9}});
        CVXGibbs& g = Gibbs();
        ASSERT_EQ(g.RefPhase.unchecked(), liquid_);
        g.LastSwitchedPhase = sola_;
        g.SwitchCount = c.switchesBefore;
        dx_[static_cast<size_t>(sola_->AmountPos)] = 1e-9 - 1e-12;
        EXPECT_EQ(Check(c.iteration), 1);
        EXPECT_FALSE(Active(sola_));
        EXPECT_EQ(Active(solb_), !c.dropsOthers);
        EXPECT_EQ(g.SwitchCount, c.switchesAfter);
        if (c.dropsOthers) {
            EXPECT_EQ(solb_->f, 0.0);
            EXPECT_DOUBLE_EQ(liquid_->f, 1.0);
        }
    }
}

TEST_F(PhaseControl, TheLastAddedPhaseLeavingIsSuspendedByTheSolver)
{
    Prepare(600.0, 0.3, {{liquid_, 1.0 - 1e-9}, {sola_, 1e-9}}, {solb_});
    Gibbs().LastActivatedPhase = sola_;
    dx_[static_cast<size_t>(sola_->AmountPos)] = 1e-9 - 1e-12;
    EXPECT_EQ(Check(), 1);
    EXPECT_EQ(sola_->flags & 0x8001u, 0x8001u);
    EXPECT_EQ(sola_->DeactivationCount, 2);
}

// ---- addition ----

TEST_F(PhaseControl, OnlyADrivingForceAboveTheThresholdAddsAPhase)
{
    // The liquid of x_B = 0.3 alone; SOLA's driving force is mu_A of the
    // liquid, 10000 - 10 T + R T ln(0.7), set by the temperature.
    const double xB = 0.3;
    for (const double target : {0.0005, 0.002}) {
        SCOPED_TRACE(target);
        const double T = (10000.0 - target) / (10.0 - kR * std::log(1.0 - xB));
        Prepare(T, xB, {{liquid_, 1.0}});
        CVXGibbs& g = Gibbs();
        EXPECT_NEAR(g.GetDrivingForce(sola_, nullptr, true), target, 1e-8);
        EXPECT_LT(g.GetDrivingForce(solb_, nullptr, true), 0.0);
        const bool adds = target > 0.001;
        EXPECT_EQ(Check(), adds ? 1 : 0);
        EXPECT_EQ(Active(sola_), adds);
        EXPECT_FALSE(Active(solb_));
        EXPECT_EQ(g.ExtraIteration, adds);
        if (adds) {
            EXPECT_EQ(sola_->SwitchCount, 1);
            EXPECT_EQ(g.LastActivatedPhase.unchecked(), sola_);
            EXPECT_EQ(g.LastSwitchedPhase.unchecked(), sola_);
        }
    }
}

TEST_F(PhaseControl, APhaseAddedLessOftenWinsWithinTheBand)
{
    // Below the eutectic both solids gain from a liquid of x_B = 0.5; SOLA,
    // which gains less, is taken because SOLB was added before.
    Prepare(600.0, 0.5, {{liquid_, 1.0}});
    CVXGibbs& g = Gibbs();
    const double dA = g.GetDrivingForce(sola_, nullptr, true);
    const double dB = g.GetDrivingForce(solb_, nullptr, true);
    // mu_A = 4000 + R T ln 0.5 and mu_B = 6000 + R T ln 0.5 against solids at 0.
    EXPECT_NEAR(dA, 4000.0 + kR * 600.0 * std::log(0.5), 1e-6);
    EXPECT_NEAR(dB, 6000.0 + kR * 600.0 * std::log(0.5), 1e-6);
    solb_->SwitchCount = 1;
    EXPECT_EQ(Check(), 1);
    EXPECT_TRUE(Active(sola_));
    EXPECT_FALSE(Active(solb_));

    // Without that history the larger driving force wins.
    Prepare(600.0, 0.5, {{liquid_, 1.0}});
    sola_->SwitchCount = 0;
    solb_->SwitchCount = 0;
    EXPECT_EQ(Check(), 1);
    EXPECT_TRUE(Active(solb_));
    EXPECT_FALSE(Active(sola_));
}

// ---- convergence test ----

TEST_F(PhaseControl, ConvergenceNeedsTheToleranceAStablePhaseSetAndNoPositiveDrivingForce)
{
    // Above both melting points the liquid alone is stable.
    Prepare(1300.0, 0.3, {{liquid_, 1.0}});
    CVXGibbs& g = Gibbs();
    VXS_Result r{};
    r.residualNorm = 1e-12;

    g.ExtraIteration = true;
    EXPECT_FALSE(g.IsCalcFinished(&r));
    EXPECT_FALSE(g.ExtraIteration);
    EXPECT_TRUE(g.IsCalcFinished(&r));

    // 10^-7 with the analytic Jacobian, 10^-(7/2) = 10^-3 without.
    r.residualNorm = 5e-4;
    EXPECT_FALSE(g.IsCalcFinished(&r));
    g.AnalyticJacobian = false;
    EXPECT_TRUE(g.IsCalcFinished(&r));
    g.AnalyticJacobian = true;

    // A phase the solver suspended is given back, at the cost of one test.
    r.residualNorm = 1e-12;
    sola_->flags |= CVXPhase::FlagSuspended | 0x8000u;
    EXPECT_FALSE(g.IsCalcFinished(&r));
    EXPECT_EQ(sola_->flags & 0x8001u, 0u);
    EXPECT_TRUE(g.IsCalcFinished(&r));

    // So is a phase still held by the step check.
    solb_->flags |= CVXPhase::FlagFixed;
    solb_->FixCountdown = 2;
    EXPECT_FALSE(g.IsCalcFinished(&r));
    EXPECT_EQ(solb_->FixCountdown, 0);
    EXPECT_EQ(solb_->flags & CVXPhase::FlagFixed, 0u);
    EXPECT_TRUE(g.IsCalcFinished(&r));
}

TEST_F(PhaseControl, APositiveDrivingForceOutsideTheSetIsNotConverged)
{
    // Below the eutectic the liquid alone is unstable against both solids.
    Prepare(600.0, 0.5, {{liquid_, 1.0}});
    VXS_Result r{};
    r.residualNorm = 1e-12;
    EXPECT_FALSE(Gibbs().IsCalcFinished(&r));
}

TEST_F(PhaseControl, DeactivateOtherPhasesLeavesTheReferencePhaseWithEverything)
{
    Prepare(600.0, 0.3, {{liquid_, 0.6}, {sola_, 0.3}, {solb_, 0.1}});
    CVXGibbs& g = Gibbs();
    ASSERT_EQ(g.RefPhase.unchecked(), liquid_);
    EXPECT_EQ(g.DeactivateOtherPhases(), 1);
    EXPECT_FALSE(Active(sola_));
    EXPECT_FALSE(Active(solb_));
    EXPECT_TRUE(Active(liquid_));
    EXPECT_DOUBLE_EQ(liquid_->f, 1.0);
}

// ---- whole runs ----

TEST_F(PhaseControl, ALiquidOnlyStartBelowTheEutecticEndsWithBothSolids)
{
    // Below the eutectic (about 692 K) the two pure solids are stable at any
    // content; their amounts follow the lever rule between x_B = 0 and 1, and
    // with no phase holding both elements the potentials are the solids'
    // own energies: mu_A = G(SOLA), mu_B = G(SOLB).
    struct Case {
        double T;
        double xB;
    };
    for (const Case c : {Case{600.0, 0.5}, Case{600.0, 0.414}, Case{600.0, 0.6}, Case{650.0, 0.5}, Case{600.0, 0.8},
                         Case{600.0, 0.3}, Case{680.0, 0.5}}) {
        SCOPED_TRACE(testing::Message() << "T " << c.T << " x_B " << c.xB);
        Prepare(c.T, c.xB, {{liquid_, 1.0}});
        CVXGibbs& g = Gibbs();
        ASSERT_LE(g.CalcEquilibrium(1, 0), 0) << printed_.All();
        EXPECT_FALSE(Active(liquid_));
        ASSERT_TRUE(Active(sola_));
        ASSERT_TRUE(Active(solb_));
        EXPECT_NEAR(sola_->f, 1.0 - c.xB, 1e-9);
        EXPECT_NEAR(solb_->f, c.xB, 1e-9);
        EXPECT_NEAR(g.SystemChemicalPotentials[a_], sola_->gm, 1e-6);
        EXPECT_NEAR(g.SystemChemicalPotentials[b_], solb_->gm, 1e-6);
        // Both solids lie at their reference energy 0, so the system does too.
        EXPECT_NEAR(g.SystemGibbsEnergy, 0.0, 1e-6);
    }
    EXPECT_EQ(printed_.All().find("unknown global chemical potential"), std::string::npos) << printed_.All();
}

TEST_F(PhaseControl, ABinaryNeverHoldsThreePhasesAtFixedTemperature)
{
    // Below the eutectic a start with the liquid and one solid must end with
    // the two solids: adding the second solid to the two phases present would
    // give three phases in a binary at fixed T and composition, which the
    // phase rule forbids. The liquid, whose amount runs out first when the
    // new solid takes over the mass balance, gives way instead of the run
    // cycling until its iteration limit.
    struct Case {
        double T;
        double xB;
        bool fromSolA; // start LIQUID + SOLA, else LIQUID + SOLB
    };
    for (const Case c : {Case{600.0, 0.3, true}, Case{680.0, 0.5, false}, Case{600.0, 0.3, false},
                         Case{680.0, 0.5, true}}) {
        SCOPED_TRACE(testing::Message() << "T " << c.T << " x_B " << c.xB << (c.fromSolA ? " SOLA" : " SOLB"));
        Prepare(c.T, c.xB, {{liquid_, 0.9}, {c.fromSolA ? sola_ : solb_, 0.1}});
        CVXGibbs& g = Gibbs();
        ASSERT_LE(g.CalcEquilibrium(1, 0), 0) << printed_.All();
        EXPECT_FALSE(Active(liquid_));
        ASSERT_TRUE(Active(sola_));
        ASSERT_TRUE(Active(solb_));
        EXPECT_NEAR(sola_->f, 1.0 - c.xB, 1e-9);
        EXPECT_NEAR(solb_->f, c.xB, 1e-9);
    }
}

} // namespace
