// The step value of stepped calculations: range order, direction of the first
// pass, the clamped ends of element-content ranges, logarithmic ranges in both
// passes, rounding so that sums meet the range end exactly, the guards against
// values that never move, para-equilibrium constraints and the set-up of a
// followed phase boundary.
#include "../gibbs/gibbs_fixture.h"

#include "io/category.h"

#include <cmath>
#include <vector>

namespace {

using vx::test::GibbsTest;

constexpr std::int32_t kFirstPass = 0x40000000;
constexpr std::int32_t kTurned = static_cast<std::int32_t>(0x80000000u);

class StepValue : public GibbsTest
{
protected:
    void SetUp() override
    {
        GibbsTest::SetUp();
        ASSERT_TRUE(ReadText(QByteArray(vx::test::kGibbsTestElements) + vx::test::kFeCTwoPhases, {"FE", "C"}, "FE"))
            << printed_.All();
        carbon_ = Gibbs().GetElementIndex("C");
        ASSERT_GE(carbon_, 0);
    }

    // A temperature-type step (5: no equilibrium) from the system at T.
    void Temperature(double T, double start, double stop, double width, std::int32_t flags = 0)
    {
        CVXGibbs& g = Gibbs();
        g.SetTemperature(T, true);
        g.stepType = 5;
        g.stepFlags = flags;
        g.rangeStart = start;
        g.rangeStop = stop;
        g.stepWidth = width;
        g.initialEquilibriumFound = false;
        ASSERT_EQ(g.StoreStateRow(0), 1);
    }

    // The values of successive advances, the first one included.
    std::vector<double> Advance(int count)
    {
        std::vector<double> values{Gibbs().stepValue};
        for (int i = 0; i < count; ++i) {
            EXPECT_EQ(Gibbs().SetStepValue(false), 1);
            values.push_back(Gibbs().stepValue);
        }
        return values;
    }

    int carbon_ = -1;
};

TEST_F(StepValue, RangeOrderAndDirectionOfTheFirstPass)
{
    CVXGibbs& g = Gibbs();
    const struct
    {
        double T;
        double start, stop;
        double first;
        bool firstPass;
        double next;
    } cases[] = {
        {700.0, 800.0, 600.0, 700.0, true, 750.0}, // swapped range, upwards from the middle
        {900.0, 600.0, 800.0, 800.0, false, 750.0}, // above the range: one downward pass
        {500.0, 600.0, 800.0, 600.0, true, 650.0}, // below: one upward pass
        {300.0, 0.0, 800.0, 300.0, true, 350.0},   // start 0 is raised to 1e-9
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.T);
        Temperature(c.T, c.start, c.stop, -50.0);
        ASSERT_EQ(g.SetStepValue(true), 1);
        EXPECT_EQ(g.rangeStart, c.start == 0.0 ? 1e-9 : std::min(c.start, c.stop));
        EXPECT_EQ(g.rangeStop, std::max(c.start, c.stop));
        EXPECT_EQ(g.stepValue, c.first);
        EXPECT_EQ(g.firstPassValue, c.first);
        EXPECT_EQ(g.Temperature, c.first);
        EXPECT_EQ((g.stepFlags & kFirstPass) != 0, c.firstPass);
        EXPECT_EQ(g.stepWidth, c.firstPass ? 50.0 : -50.0);
        ASSERT_EQ(g.SetStepValue(false), 1);
        EXPECT_EQ(g.stepValue, c.next);
    }
}

TEST_F(StepValue, ContentRangesAreKeptInsideTheComposition)
{
    CVXGibbs& g = Gibbs();
    const struct
    {
        bool weightPercent;
        double top;
    } cases[] = {{false, 0.999999999999}, {true, 99.999999999999}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.weightPercent);
        g.stepType = 2;
        g.stepElement = carbon_;
        g.varyGlobalComposition = 1;
        g.stepInWeightPercent = c.weightPercent ? 1 : 0;
        g.rangeStart = 0.0;
        g.rangeStop = c.weightPercent ? 100.0 : 1.0;
        g.stepWidth = c.weightPercent ? 10.0 : 0.1;
        ASSERT_EQ(g.SetStepValue(true), 1);
        EXPECT_EQ(g.rangeStart, 1e-12);
        EXPECT_EQ(g.rangeStop, c.top);
        EXPECT_LE(g.stepValue, c.top);
        EXPECT_GE(g.stepValue, 1e-12);
    }
}

TEST_F(StepValue, LogarithmicRangesMultiplyUpAndDivideOnTheWayBack)
{
    CVXGibbs& g = Gibbs();
    // From below the start: one pass up, every value a power of ten exactly.
    Temperature(1e-7, 1e-6, 1e-2, 10.0, 0x800);
    ASSERT_EQ(g.SetStepValue(true), 1);
    EXPECT_EQ(Advance(4), (std::vector<double>{1e-6, 1e-5, 1e-4, 1e-3, 1e-2}));

    // From the middle: up to the end, then back down from the first value.
    Temperature(1e-4, 1e-6, 1e-2, 10.0, 0x800);
    ASSERT_EQ(g.SetStepValue(true), 1);
    EXPECT_EQ(Advance(2), (std::vector<double>{1e-4, 1e-3, 1e-2}));
    ASSERT_EQ(g.SetStepValue(false), 1); // the turn reloads the first state
    EXPECT_TRUE(g.stepFlags & kTurned);
    EXPECT_FALSE(g.stepFlags & kFirstPass);
    EXPECT_EQ(g.stepValue, 1e-5);
    EXPECT_EQ(Advance(1).back(), 1e-6);
    EXPECT_EQ(g.stepFactor, 1.0); // a logarithmic range never uses the factor

    // Multiplying from 0 would never move: refused at set-up.
    g.stepType = 3;
    g.stepFlags = 0x800;
    g.rangeStart = 0.0;
    g.rangeStop = 1.0;
    g.stepWidth = 10.0;
    printed_.Clear();
    EXPECT_EQ(g.SetStepValue(true), 0);
    EXPECT_EQ(printed_.In(vx::io::Error), "*** error *** logarithmic step range needs a positive start");
}

TEST_F(StepValue, RoundingMeetsTheRangeEndAndDefectRangesMayStartAtZero)
{
    CVXGibbs& g = Gibbs();
    // 0.1 + 0.2 is 0.30000000000000004 in binary; the step value is 0.3.
    Temperature(0.1, 0.1, 0.7, 0.2);
    ASSERT_EQ(g.SetStepValue(true), 1);
    EXPECT_EQ(Advance(3), (std::vector<double>{0.1, 0.3, 0.5, 0.7}));
    EXPECT_EQ(g.Temperature, 0.7);

    // A defect-density range keeps its start of 0 (no defect phase: value 0).
    g.stepType = 3;
    g.stepFlags = 0;
    g.rangeStart = 0.0;
    g.rangeStop = 0.1;
    g.stepWidth = 0.01;
    ASSERT_EQ(g.SetStepValue(true), 1);
    EXPECT_EQ(g.rangeStart, 0.0);
    EXPECT_EQ(g.stepValue, 0.0);
}

TEST_F(StepValue, AValueThatNoLongerMovesEndsThePass)
{
    CVXGibbs& g = Gibbs();
    const char* text = "*** error *** step value does not advance, step width too small\n";

    // First pass: the retry factor made the step vanish; the pass turns and
    // the second pass starts one full step below the first value.
    Temperature(700.0, 600.0, 800.0, 50.0);
    ASSERT_EQ(g.SetStepValue(true), 1);
    g.stepFactor = 1e-20;
    printed_.Clear();
    ASSERT_EQ(g.SetStepValue(false), 1);
    EXPECT_EQ(printed_.In(vx::io::CalcError), text);
    EXPECT_FALSE(g.stepFlags & kFirstPass);
    EXPECT_EQ(g.stepValue, 650.0);

    // Second pass: the calculation ends.
    Temperature(900.0, 600.0, 800.0, 1e-20);
    ASSERT_EQ(g.SetStepValue(true), 1);
    printed_.Clear();
    EXPECT_EQ(g.SetStepValue(false), 0);
    EXPECT_FALSE(g.stepContinue);
    EXPECT_EQ(printed_.In(vx::io::CalcError), text);

    // A logarithmic factor of 1 never moves either.
    Temperature(900.0, 600.0, 800.0, 1.0, 0x800);
    g.stepContinue = true;
    ASSERT_EQ(g.SetStepValue(true), 1);
    EXPECT_EQ(g.SetStepValue(false), 0);
    EXPECT_FALSE(g.stepContinue);

    // At the end of the range the value rests without an error: the loop ends there.
    Temperature(900.0, 600.0, 800.0, 100.0);
    ASSERT_EQ(g.SetStepValue(true), 1);
    EXPECT_EQ(Advance(3), (std::vector<double>{800.0, 700.0, 600.0, 600.0}));
}

TEST_F(StepValue, ParaEquilibriumConstraintIsTheSystemUFraction)
{
    CVXGibbs& g = Gibbs();
    CVXPhase* alpha = Phases()[0];
    CVXPhase* beta = Phases()[1];
    const int fe = g.GetElementIndex("FE");
    double u = 0.0;
    EXPECT_FALSE(g.GetParaEquilibriumConstraint(carbon_, u));

    alpha->IsFixedElementType[carbon_] = 3;
    beta->IsFixedElementType[carbon_] = 3;
    ASSERT_TRUE(g.GetParaEquilibriumConstraint(carbon_, u));
    // One substitutional element: u_C = x_C / x_Fe.
    EXPECT_DOUBLE_EQ(u, g.Elements[carbon_].MoleFraction / g.Elements[fe].MoleFraction);

    // Set writes into every constraining phase, suspended ones included; Get
    // looks only at phases that are not suspended.
    beta->flags |= CVXPhase::FlagSuspended;
    EXPECT_EQ(g.SetParaEquilibriumConstraint(carbon_, 0.05), 1);
    EXPECT_EQ(alpha->Fixed_X[carbon_], 0.05);
    EXPECT_EQ(beta->Fixed_X[carbon_], 0.05);
    alpha->IsFixedElementType[carbon_] = 0;
    EXPECT_FALSE(g.GetParaEquilibriumConstraint(carbon_, u));
}

TEST_F(StepValue, BoundaryFollowingSetUp)
{
    CVXGibbs& g = Gibbs();
    CVXPhase* beta = Phases()[1];
    g.stepType = 4;
    g.stepElement = carbon_;
    g.rangeStart = 0.01;
    g.rangeStop = 0.2;
    g.stepWidth = 0.01;

    const struct
    {
        CVXPhase* phase;
        bool suspended;
        const char* text;
    } refusals[] = {{nullptr, false, "Invalid or no selection of solution phase. Operation cancelled."},
                    {beta, true, "Sorry, but 'BETA' is suspended. Operation cancelled."}};
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.text);
        g.StepSolPhaseHandle = r.phase;
        if (r.suspended) beta->flags |= CVXPhase::FlagSuspended;
        printed_.Clear();
        EXPECT_EQ(g.SetStepValue(true), 0);
        EXPECT_EQ(printed_.In(vx::io::Error), r.text);
        beta->flags &= ~CVXPhase::FlagSuspended;
    }

    g.StepSolPhaseHandle = beta;
    g.varyGlobalComposition = 0;
    ASSERT_EQ(g.SetStepValue(true), 1) << printed_.All();
    EXPECT_EQ(beta->flags & 0x1860u, 0x1020u); // fixed with the boundary mark, not active or dormant
    EXPECT_EQ(beta->f, 0.0);
    EXPECT_EQ(g.PrecPhase.unchecked(), beta);
    EXPECT_EQ(g.varyGlobalComposition, 1);
    EXPECT_NE(g.RefPhase.unchecked(), nullptr);
    EXPECT_EQ(g.boundaryContent, g.stepValue);
}

} // namespace
