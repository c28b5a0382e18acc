// Scheil solidification on the simple eutectic, whose solids hold one element
// each: the solid formed never takes B, so the liquid keeps all of it and its
// amount follows f_L = x0_B / x_B^L(T) along the SOLA liquidus down to the
// eutectic. The companions, the refusals and back diffusion on the ternary
// with an interstitial.
#include "../gibbs/gibbs_fixture.h"

#include "equilibrium/CVXSolidTransformation.h"

#include <cmath>
#include <cstdio>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

using vx::test::GibbsTest;

// The gas constant of the engine's energy functions (J/(mol K)).
constexpr double kR = 8.314472145136097;
constexpr double kX0 = 0.2; // x_B of the alloy
constexpr int kSearchTsol = 0x400;

QString Fixture(const char* name) { return QString::fromUtf8(VX_TESTS_DIR) + "/vx_core/equilibrium/fixtures/" + name; }

// Liquidus branches with dS_fus = 10 J/(mol K): ln x_A^L = -10 (1000 - T)/(RT)
// (SOLA, Tm 1000 K) and ln x_B^L = -10 (1200 - T)/(RT) (SOLB, Tm 1200 K).
double LiquidBOnSolaLiquidus(double T) { return 1.0 - std::exp(-10.0 * (1000.0 - T) / (kR * T)); }
double LiquidBOnSolbLiquidus(double T) { return std::exp(-10.0 * (1200.0 - T) / (kR * T)); }
// Where the SOLA liquidus holds x0: 10 (1000 - T) = -R T ln(1 - x0).
double LiquidusOfAlloy() { return 10000.0 / (10.0 - kR * std::log(1.0 - kX0)); }
// Eutectic: both branches meet.
double Eutectic()
{
    double lo = 600.0, hi = 900.0;
    for (int i = 0; i < 200; ++i) {
        const double mid = 0.5 * (lo + hi);
        (LiquidBOnSolaLiquidus(mid) > LiquidBOnSolbLiquidus(mid) ? lo : hi) = mid;
    }
    return 0.5 * (lo + hi);
}

struct Questions
{
    static std::vector<std::string>& asked()
    {
        static std::vector<std::string> texts;
        return texts;
    }
    static bool& answer()
    {
        static bool yes = true;
        return yes;
    }
    static bool Ask(int event, const char* text)
    {
        EXPECT_EQ(event, 1152);
        asked().push_back(text);
        return answer();
    }
};

class Scheil : public GibbsTest
{
protected:
    void SetUp() override
    {
        GibbsTest::SetUp();
        ASSERT_TRUE(Read(Fixture("simple_eutectic.tdb"), {"VA", "A", "B"}, "A")) << printed_.All();
        CVXGibbs& g = Gibbs();
        liquid_ = g.GetPhaseHandleByName("LIQUID", true).unchecked();
        sola_ = g.GetPhaseHandleByName("SOLA", true).unchecked();
        solb_ = g.GetPhaseHandleByName("SOLB", true).unchecked();
        ASSERT_TRUE(liquid_ && sola_ && solb_);
        a_ = g.GetElementIndex("A");
        b_ = g.GetElementIndex("B");
        ASSERT_TRUE(g.SetTotalAmountOfElementByName("B", kX0, false, 1));
        g.SetTemperature(900.0, true);
        liquid_->y(0, liquid_->GetConstituentPosition(0, a_) - 1) = 1.0 - kX0;
        liquid_->y(0, liquid_->GetConstituentPosition(0, b_) - 1) = kX0;
        liquid_->CalcMoleFractions(1);
        liquid_->flags |= CVXPhase::FlagActive;
        liquid_->f = 1.0;
        for (CVXPhase* p : {sola_, solb_}) {
            p->flags &= ~static_cast<std::uint32_t>(CVXPhase::FlagActive);
            p->f = 0.0;
        }
        buffer_ = g.CreateNewBuffer("scheil");
        ASSERT_GE(buffer_, 0);
        g.ScheilDepPhaseHandle = liquid_;
        g.scheilStartTemperature = 900.0;
        g.scheilStopTemperature = 600.0;
        g.scheilStepWidth = 1.0;
        g.minimumLiquidFraction = 0.01;
        g.stepFlags = 0;
        g.scheilFlags = 0;
        g.stepInCelsius = 0;
        Questions::asked().clear();
        Questions::answer() = true;
        App().SetQuestionHook(&Questions::Ask);
        printed_.Clear();
    }
    void TearDown() override
    {
        App().SetQuestionHook(nullptr);
        GibbsTest::TearDown();
    }

    const CVXGibbsResultLines& Lines() const { return Gibbs().Buffers[buffer_]; }

    CVXPhase* liquid_ = nullptr;
    CVXPhase* sola_ = nullptr;
    CVXPhase* solb_ = nullptr;
    int a_ = -1;
    int b_ = -1;
    int buffer_ = -1;
};

TEST_F(Scheil, LiquidFollowsTheClosedFormDownToTheEutectic)
{
    CVXGibbs& g = Gibbs();
    ASSERT_EQ(g.RunScheilCalculation(), 1) << printed_.All();
    const std::string out = printed_.All();
    EXPECT_NE(out.find("Checking solid phases ...creating phases: "), std::string::npos) << out;
    EXPECT_NE(out.find(".- OK -\n - OK -\nSearching initial equilibrium ...\n"), std::string::npos) << out;
    ASSERT_EQ(Questions::asked().size(), 1u);
    EXPECT_EQ(Questions::asked()[0], "Vantrel needs to create 2 solid phases. Do you want to continue?");
    EXPECT_NE(out.find("fraction of phase 'LIQUID' smaller than 0.01. Calc finished\n"), std::string::npos) << out;
    EXPECT_TRUE(g.GetPhaseHandleByName("SOLA_S", true) && g.GetPhaseHandleByName("SOLB_S", true));

    // The system is as before the run.
    EXPECT_EQ(g.Temperature, 900.0);
    EXPECT_NEAR(liquid_->f, 1.0, 1e-12);
    EXPECT_EQ(g.scheilStartTemperature, 900.0);

    const double liquidus = LiquidusOfAlloy();
    const double eutectic = Eutectic();
    const int n = Lines().GetNumLines();
    ASSERT_GT(n, 200);
    double previousF = 1.0;
    for (int k = 0; k < n; ++k) {
        ASSERT_EQ(g.LoadStateFromBufferLine(buffer_, k), 1) << k;
        const double T = Lines().StepValues[k];
        EXPECT_EQ(T, 900.0 - k) << k;
        EXPECT_TRUE(Lines().Comments[k].isEmpty()) << k;
        EXPECT_LE(liquid_->f, previousF + 1e-12) << T;
        previousF = liquid_->f;
        if (T >= liquidus)
            EXPECT_NEAR(liquid_->f, 1.0, 1e-9) << T;
        else if (T > eutectic)
            EXPECT_NEAR(liquid_->f, kX0 / LiquidBOnSolaLiquidus(T), 1e-7) << T;
    }
    // The run ends at the first step below the eutectic.
    const double last = Lines().StepValues[n - 1];
    EXPECT_LT(last, eutectic);
    EXPECT_GT(last + 1.0, eutectic);
    EXPECT_LT(liquid_->f, 0.01);
}

TEST_F(Scheil, SecondRunCreatesNoCompanionsAndAsksNothing)
{
    CVXGibbs& g = Gibbs();
    ASSERT_EQ(g.RunScheilCalculation(), 1) << printed_.All();
    const int phases = g.GetNumPhases();
    const int lines = Lines().GetNumLines();
    g.ClearBufferContent(buffer_);
    printed_.Clear();
    ASSERT_EQ(g.RunScheilCalculation(), 1) << printed_.All();
    EXPECT_EQ(g.GetNumPhases(), phases);
    EXPECT_EQ(Questions::asked().size(), 1u);
    EXPECT_EQ(printed_.All().find("creating phases"), std::string::npos);
    EXPECT_EQ(Lines().GetNumLines(), lines);
}

// The run makes the dependent phase the reference phase; that must re-point
// the system's reference tracker, not hand it the dependent tracker's name.
TEST_F(Scheil, RunLeavesEveryPhaseTrackerItsOwnName)
{
    CVXGibbs& g = Gibbs();
    ASSERT_EQ(g.RunScheilCalculation(), 1) << printed_.All();
    const std::pair<CVXPhaseTracker*, const char*> trackers[] = {
        {&g.RefPhase, "Gibbs ref phase"},       {&g.PrecPhase, "Gibbs prec phase"},
        {&g.StepSolPhaseHandle, "Gibbs step sol"}, {&g.ScheilDepPhaseHandle, "Gibbs scheil dep"},
    };
    for (const auto& [tracker, name] : trackers) {
        tracker->clear();
        try {
            tracker->check();
            ADD_FAILURE() << name << ": a cleared tracker passed its check";
        } catch (const common::exc::InvalidObjectException& e) {
            EXPECT_EQ(std::string(e.what()), std::string("invalid phase: ") + name);
        }
    }
}

// With flag 0x400 the run marks where SOLA (a phase of one constituent)
// appears: one exact "Tsol" line on the liquidus of the alloy.
TEST_F(Scheil, SolubilityTemperatureLineMarksTheLiquidus)
{
    CVXGibbs& g = Gibbs();
    g.scheilFlags = kSearchTsol;
    ASSERT_EQ(g.RunScheilCalculation(), 1) << printed_.All();
    // One exact line where SOLA appears; at the eutectic the liquid is
    // already below its minimum, so nothing is searched there.
    int found = 0;
    for (int k = 0; k < Lines().GetNumLines(); ++k) {
        if (Lines().Comments[k].isEmpty()) continue;
        ++found;
        EXPECT_EQ(Lines().Comments[k], QStringLiteral("Tsol 'SOLA': "));
        const double T = Lines().TB[k];
        EXPECT_NEAR(T, LiquidusOfAlloy(), 1e-4);
        EXPECT_NEAR(Lines().StepValues[k], T * (1.0 + 1e-10), 1e-12 * T);
        // Calculation order: between the steps above and below it.
        ASSERT_GT(k, 0);
        ASSERT_LT(k + 1, Lines().GetNumLines());
        EXPECT_GT(Lines().StepValues[k - 1], T);
        EXPECT_LT(Lines().StepValues[k + 1], T);
    }
    EXPECT_EQ(found, 1) << printed_.All();
}

// The solid handed over to the dormant companions stays part of the alloy:
// on every stored line the amounts, companions included, add up to 1 and B
// is conserved. Were the companions left out of the balances, the solid
// would form a second time (one step below the liquidus the sum would
// already exceed 1 by the first step's solid, about 0.0034).
TEST_F(Scheil, CompanionsHoldTheSolidFormedEarlier)
{
    CVXGibbs& g = Gibbs();
    g.scheilStopTemperature = 700.0;
    ASSERT_EQ(g.RunScheilCalculation(), 1) << printed_.All();
    CVXPhase* const companion = g.GetPhaseHandleByName("SOLA_S", true).unchecked();
    ASSERT_TRUE(companion);
    const double liquidus = LiquidusOfAlloy();
    const double eutectic = Eutectic();
    int checked = 0;
    for (int k = 0; k < Lines().GetNumLines(); ++k) {
        ASSERT_EQ(g.LoadStateFromBufferLine(buffer_, k), 1) << k;
        const double T = Lines().StepValues[k];
        double sum = 0.0, sumB = 0.0;
        for (CVXPhase* p : Phases()) {
            sum += p->f;
            sumB += p->f * p->x[b_];
        }
        EXPECT_NEAR(sum, 1.0, 1e-9) << T;
        EXPECT_NEAR(sumB, kX0, 1e-9) << T;
        // The companion holds all solid of the steps before (pure A), the
        // parent only what formed in this step.
        const double before = T + 1.0;
        if (before < liquidus && T > eutectic) {
            const double solidBefore = 1.0 - kX0 / LiquidBOnSolaLiquidus(before);
            EXPECT_NEAR(companion->f, solidBefore, 1e-7) << T;
            EXPECT_NEAR(sola_->f, kX0 / LiquidBOnSolaLiquidus(before) - kX0 / LiquidBOnSolaLiquidus(T), 1e-7) << T;
            ++checked;
        }
    }
    EXPECT_GT(checked, 100);
}

TEST_F(Scheil, CompanionsOnlyForUnsuspendedCandidates)
{
    CVXGibbs& g = Gibbs();
    g.stepFlags = 0x1000; // create without asking
    solb_->flags |= CVXPhase::FlagSuspended;
    ASSERT_TRUE(g.CreateScheilSolidPhases(0));
    EXPECT_TRUE(Questions::asked().empty());
    EXPECT_EQ(printed_.All().substr(0, 17), "creating phases: ");
    CVXPhase* companion = g.GetPhaseHandleByName("SOLA_S", true).unchecked();
    ASSERT_TRUE(companion);
    EXPECT_FALSE(g.GetPhaseHandleByName("SOLB_S", true));
    EXPECT_EQ(companion->Kind, CVXPhase::KindS);
    EXPECT_EQ(companion->Parent.unchecked(), sola_);
    EXPECT_TRUE(companion->flags & CVXPhase::FlagDormant);

    sola_->flags |= CVXPhase::FlagSuspended;
    printed_.Clear();
    EXPECT_FALSE(g.CreateScheilSolidPhases(0));
    EXPECT_EQ(printed_.All(), "Error: there are no phases other than the dependent phase available. Operation canceled");
}

TEST_F(Scheil, RefusalsReturnZeroAndKeepTheSettings)
{
    struct Case
    {
        const char* label;
        double start, stop, width; // degrees Celsius
        bool dependentIsSolb;
        bool noDependent;
        bool answer;
        const char* message;
    };
    const Case cases[] = {
        {"start below stop", 326.85, 626.85, 1.0, false, false, true,
         "Sorry, start temperature must be higher than stop temperature. Operation cancelled."},
        {"start equals stop", 326.85, 326.85, 1.0, false, false, true,
         "Sorry, start temperature must be higher than stop temperature. Operation cancelled."},
        {"zero width", 626.85, 326.85, 0.0, false, false, true, "Sorry, illegal step temperature. Operation cancelled."},
        {"dependent not stable", 626.85, 326.85, 1.0, true, false, true,
         "Sorry, but phase 'SOLB' is not among the stable phases at start temperature. Operation cancelled."},
        {"no dependent phase", 626.85, 326.85, 1.0, false, true, true,
         "Error: no dependent phase available. Operation canceled"},
        {"creation declined", 626.85, 326.85, 1.0, false, false, false, " * error *"},
    };
    for (const Case& c : cases) {
        SetUp();
        CVXGibbs& g = Gibbs();
        g.stepInCelsius = 1;
        g.scheilStartTemperature = c.start;
        g.scheilStopTemperature = c.stop;
        g.scheilStepWidth = c.width;
        if (c.dependentIsSolb) g.ScheilDepPhaseHandle = solb_;
        if (c.noDependent) g.ScheilDepPhaseHandle.clear();
        Questions::answer() = c.answer;
        EXPECT_EQ(g.RunScheilCalculation(), 0) << c.label;
        EXPECT_NE(printed_.All().find(c.message), std::string::npos) << c.label << ": " << printed_.All();
        EXPECT_EQ(g.scheilStartTemperature, c.start) << c.label;
        EXPECT_EQ(g.scheilStopTemperature, c.stop) << c.label;
        EXPECT_EQ(Lines().GetNumLines(), 0) << c.label;
        EXPECT_EQ(g.Temperature, 900.0) << c.label;
        TearDown();
    }
}

TEST_F(Scheil, RunInCelsiusKeepsTheStoredRange)
{
    CVXGibbs& g = Gibbs();
    g.stepInCelsius = 1;
    g.scheilStartTemperature = 626.85;
    g.scheilStopTemperature = 500.0;
    ASSERT_EQ(g.RunScheilCalculation(), 1) << printed_.All();
    EXPECT_EQ(g.scheilStartTemperature, 626.85);
    EXPECT_EQ(g.scheilStopTemperature, 500.0);
    // Stops at 500 C = 773.15 K, above the liquidus end: the last line is there.
    const int n = Lines().GetNumLines();
    ASSERT_GT(n, 1);
    EXPECT_DOUBLE_EQ(Lines().StepValues[0], 900.0);
    EXPECT_DOUBLE_EQ(Lines().StepValues[n - 1], 773.15);
}

TEST_F(Scheil, FailedStepsAreRetriedWithHalvedWidthThenTheRunEnds)
{
    // A transformation that cannot be applied fails every step.
    CVXGibbs& g = Gibbs();
    CVXSolidTransformation* t = g.CreateTransformation("broken");
    t->Active = 1;
    EXPECT_EQ(g.RunScheilCalculation(), 0);
    const std::string out = printed_.All();
    EXPECT_NE(out.find("Error reported by SolidTransformation object 'broken'"), std::string::npos) << out;
    std::string expected;
    double factor = 1.0;
    while (factor >= 1e-6) {
        factor /= 2.0;
        char line[200];
        std::snprintf(line, sizeof line, "decreasing Stepwidth: %g, T=%g C (%g K)\n", factor, 900.0 - factor - 273.15,
                      900.0 - factor);
        const size_t at = out.find(line);
        EXPECT_NE(at, std::string::npos) << line;
    }
    EXPECT_EQ(factor, std::ldexp(1.0, -20));
    EXPECT_EQ(out.find("decreasing Stepwidth: 4.76837e-07"), std::string::npos);
    EXPECT_EQ(Lines().GetNumLines(), 0);
}

TEST_F(Scheil, TemperatureThatNoLongerFallsEndsTheRun)
{
    // 1e-14 K is below the resolution of a double near 900 K.
    Gibbs().scheilStepWidth = 1e-14;
    EXPECT_EQ(Gibbs().RunScheilCalculation(), 0);
    EXPECT_NE(printed_.All().find("*** error *** step value does not advance, step width too small\n"),
              std::string::npos)
        << printed_.All();
    EXPECT_EQ(Lines().GetNumLines(), 1);
}

// The ternary with C on interstitial sites: with back diffusion of C a
// companion keeps its substitutional B content while its C content follows
// the liquid's chemical potential.
class ScheilBackDiffusion : public GibbsTest
{
};

TEST_F(ScheilBackDiffusion, CompanionKeepsBAndFollowsTheLiquidInC)
{
    ASSERT_TRUE(Read(Fixture("ternary_interstitial.tdb"), {"VA", "A", "B", "C"}, "A")) << printed_.All();
    CVXGibbs& g = Gibbs();
    CVXPhase* liquid = g.GetPhaseHandleByName("LIQUID", true).unchecked();
    CVXPhase* solid = g.GetPhaseHandleByName("SOLID", true).unchecked();
    ASSERT_TRUE(liquid && solid);
    const int a = g.GetElementIndex("A"), b = g.GetElementIndex("B"), c = g.GetElementIndex("C");
    ASSERT_TRUE(g.SetTotalAmountOfElementByName("B", 0.2, false, 1));
    ASSERT_TRUE(g.SetTotalAmountOfElementByName("C", 0.02, false, 1));
    liquid->flags |= CVXPhase::FlagActive;
    liquid->f = 1.0;
    // A temperature where the liquid and the solid coexist.
    bool both = false;
    for (double T = 1100.0; T > 950.0 && !both; T -= 2.0) {
        g.SetTemperature(T, true);
        ASSERT_LE(g.CalcEquilibrium(1, 0x10000), 0) << T << printed_.All();
        both = (liquid->flags & CVXPhase::FlagActive) && (solid->flags & CVXPhase::FlagActive) && solid->f > 0.1 &&
               liquid->f > 0.1;
    }
    ASSERT_TRUE(both);

    g.ScheilDepPhaseHandle = liquid;
    g.backDiffusion[c] = 1;
    ASSERT_TRUE(g.CreateScheilSolidPhases(1));
    CVXPhase* companion = g.GetPhaseHandleByName("SOLID_S", true).unchecked();
    ASSERT_TRUE(companion);
    EXPECT_EQ(companion->Parent.unchecked(), solid);
    // Without an amount it is out of the equilibrium.
    EXPECT_TRUE(companion->flags & CVXPhase::FlagDormant);

    ASSERT_EQ(companion->TakeOverParentAmount(), 1);
    EXPECT_EQ(solid->f, 0.0);
    g.SetScheilSolidPhaseStatus(1);
    EXPECT_TRUE(companion->flags & CVXPhase::FlagFixed);
    EXPECT_FALSE(companion->flags & (CVXPhase::FlagDormant | CVXPhase::FlagActive));
    for (int i = 0; i < g.GetNumElements(); ++i) EXPECT_EQ(companion->IsFixedElementType[i], i == b ? 3 : 0) << i;
    const double uB = companion->GetUFraction(b);
    EXPECT_NEAR(companion->Fixed_X[b], uB, 1e-15);
    const double amount = companion->f;

    g.SetTemperature(g.Temperature - 20.0, true);
    ASSERT_LE(g.RunEquilibrium(0x10000), 0) << printed_.All();
    EXPECT_NEAR(companion->GetUFraction(b), uB, 1e-9);
    EXPECT_NEAR(companion->f, amount, 1e-12);

    // C in equilibrium: with mu_VA = 0 on the interstices,
    // sum_X y_X (G(X:C) - G(X:VA)) + RT ln(y_C / y_VA) = G(LIQUID,C) + RT ln x_C^L.
    const double T = g.Temperature;
    const double yA = companion->y(0, companion->GetConstituentPosition(0, a) - 1);
    const double yB = companion->y(0, companion->GetConstituentPosition(0, b) - 1);
    const double yC = companion->y(1, companion->GetConstituentPosition(1, c) - 1);
    const double yVa = companion->y(1, companion->GetConstituentPosition(1, g.VacancyIndex) - 1);
    const double muSolid = yA * (-20000.0 + 5.0 * T) + yB * (-10000.0 + 5.0 * T) + kR * T * std::log(yC / yVa);
    const double xC = liquid->y(0, liquid->GetConstituentPosition(0, c) - 1);
    const double muLiquid = 10.0 * (1500.0 - T) + kR * T * std::log(xC);
    // The solver ends at residuals of 1e-7 on energies scaled by 1e-5: about
    // 0.01 J per unit of the companion's amount.
    EXPECT_NEAR(muSolid, muLiquid, 0.1);

    // Without back diffusion the companion leaves the equilibrium and keeps its constraints.
    g.SetScheilSolidPhaseStatus(0);
    EXPECT_TRUE(companion->flags & CVXPhase::FlagDormant);
    EXPECT_FALSE(companion->flags & (CVXPhase::FlagFixed | CVXPhase::FlagActive));
    EXPECT_EQ(companion->IsFixedElementType[b], 3);
}

} // namespace
