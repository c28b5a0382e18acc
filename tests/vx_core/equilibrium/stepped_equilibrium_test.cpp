// Stepped equilibria, solubility searches and T0 on the ideal lens (a) and
// the simple eutectic (b), whose phase boundaries have closed forms: both
// melt with the entropy of fusion 10 J/(mol K), A at 1000 K and B at 1200 K,
// and the solids are the reference states.
#include "../gibbs/gibbs_fixture.h"
#include "ideal_fixtures.h"

#include "api/vx_core.h"
#include "app/calculation_activity.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using vx::test::GibbsTest;

using vx::test::kFusionEntropy;
using vx::test::kMeltA;
using vx::test::kMeltB;

constexpr int kReverseSortOrder = 0x100;
constexpr int kWeightPercent = 0x2;
constexpr int kShort = 0x80000;


// The root of f on [lo, hi] by bisection (f changes sign there).
double Root(const std::function<double(double)>& f, double lo, double hi)
{
    double flo = f(lo);
    for (int i = 0; i < 200; ++i) {
        const double mid = 0.5 * (lo + hi);
        const double fm = f(mid);
        if ((fm < 0.0) == (flo < 0.0)) {
            lo = mid;
            flo = fm;
        } else {
            hi = mid;
        }
    }
    return 0.5 * (lo + hi);
}

double Fusion(double Tm, double T) { return vx::test::ReducedFusionEnergy(Tm, T); }

// Eutectic (b): the liquid in equilibrium with pure SOLA has x_A^L = exp(-Fusion_A),
// with pure SOLB x_B^L = exp(-Fusion_B).
double LiquidusA(double xB)
{
    return Root([&](double T) { return std::log(1.0 - xB) + Fusion(kMeltA, T); }, 300.0, kMeltA);
}
double EutecticTemperature()
{
    return Root([](double T) { return std::exp(-Fusion(kMeltA, T)) + std::exp(-Fusion(kMeltB, T)) - 1.0; }, 300.0,
                kMeltA);
}

// Lens (a).
void LensBoundaries(double T, double& xbL, double& xbS)
{
    const vx::test::LensCompositions lens = vx::test::LensAt(T);
    xbL = lens.liquidB;
    xbS = lens.solidB;
}
double LensLiquidus(double x0)
{
    return Root([&](double T) { double l, s; LensBoundaries(T, l, s); return l - x0; }, kMeltA + 1e-9, kMeltB - 1e-9);
}
double LensSolidus(double x0)
{
    return Root([&](double T) { double l, s; LensBoundaries(T, l, s); return s - x0; }, kMeltA + 1e-9, kMeltB - 1e-9);
}

// A binary fixture read into the default system with a result buffer.
class StepTest : public GibbsTest
{
protected:
    void Load(const char* fixture)
    {
        ASSERT_TRUE(Read(vx::test::SolverFixture(fixture), {"VA", "A", "B"}, "A")) << printed_.All();
        a_ = Gibbs().GetElementIndex("A");
        b_ = Gibbs().GetElementIndex("B");
        ASSERT_GE(Gibbs().CreateNewBuffer("steps"), 0);
    }

    CVXPhase* Phase(const char* name) { return Gibbs().GetPhaseHandleByName(name, true).unchecked(); }

    // The phase's one sublattice at x_B.
    void SetComposition(CVXPhase* p, double xB)
    {
        for (int k = 0; k < p->NumUnknowns; ++k) {
            const int s = p->UnknownPosition(0, k);
            const int j = p->UnknownPosition(1, k);
            p->y(s, j) = p->Constituents(s, j) == b_ ? xB : 1.0 - xB;
        }
        p->CalcMoleFractions(2);
    }

    // The system at T and x_B with one phase active (amount 1) and the
    // others inactive, solved.
    void Equilibrate(double T, double xB, const char* phase)
    {
        CVXGibbs& g = Gibbs();
        ASSERT_TRUE(g.SetTotalAmountOfElementByName("B", xB, false, 1));
        g.SetTemperature(T, true);
        for (CVXPhase* p : Phases()) {
            p->flags &= ~static_cast<std::uint32_t>(CVXPhase::FlagActive);
            p->f = 0.0;
        }
        CVXPhase* p = Phase(phase);
        ASSERT_TRUE(p);
        p->flags |= CVXPhase::FlagActive;
        p->f = 1.0;
        ASSERT_LE(g.CalcEquilibrium(1, 0x10000), 0) << printed_.All();
        printed_.Clear();
    }

    int Step(int type, double start, double stop, double width, int flags = 0, int element = 0,
             CVXPhase* stepPhase = nullptr, CVXPhase* t0Dependent = nullptr, CVXPhase* t0Parent = nullptr)
    {
        return Gibbs().CalcEquilibriumStep(type, element, stepPhase, t0Dependent, t0Parent, 0.0, 0.0, start, stop,
                                           width, nullptr, nullptr, flags);
    }

    const CVXGibbsResultLines& Lines() const { return Gibbs().Buffers[Gibbs().ActiveBuffer]; }
    std::vector<double> StepValues() const { return {Lines().StepValues.begin(), Lines().StepValues.end()}; }

    int a_ = -1;
    int b_ = -1;
};

// What a run must leave as it found: conditions, composition, phase states.
struct SystemState
{
    explicit SystemState(CVXGibbs& g)
    {
        T = g.Temperature;
        for (int i = 0; i < g.GetNumElements(); ++i) x.push_back(g.Elements[i].MoleFraction);
        for (CVXPhase* p = g.PhaseList.unchecked(); p; p = p->Next.unchecked()) {
            flags.push_back(p->flags);
            amounts.push_back(p->f);
        }
    }
    double T;
    std::vector<double> x;
    std::vector<std::uint32_t> flags;
    std::vector<double> amounts;
};

void ExpectSameState(const SystemState& before, const SystemState& after)
{
    EXPECT_DOUBLE_EQ(after.T, before.T);
    ASSERT_EQ(after.x.size(), before.x.size());
    for (std::size_t i = 0; i < before.x.size(); ++i) EXPECT_NEAR(after.x[i], before.x[i], 1e-14) << i;
    EXPECT_EQ(after.flags, before.flags);
    ASSERT_EQ(after.amounts.size(), before.amounts.size());
    for (std::size_t i = 0; i < before.amounts.size(); ++i) EXPECT_NEAR(after.amounts[i], before.amounts[i], 1e-12);
}

// ---- two passes and their order ----

TEST_F(StepTest, TwoPassesFromTheMiddleStoreSortedOrCalculationOrder)
{
    // The lens is all SOLID between 600 and 800 K at x_B = 0.5; the system
    // sits at 700 K, inside the range given upside down.
    Load("ideal_lens.tdb");
    struct Case
    {
        int flags;
        std::vector<double> values;
    };
    for (const Case& c : {Case{0, {600, 650, 700, 750, 800}}, Case{kReverseSortOrder, {700, 750, 800, 650, 600}}}) {
        SCOPED_TRACE(c.flags);
        Equilibrate(700.0, 0.5, "SOLID");
        const SystemState before(Gibbs());
        ASSERT_EQ(Step(1, 800.0, 600.0, 50.0, c.flags), 1) << printed_.All();
        EXPECT_EQ(StepValues(), c.values);
        ExpectSameState(before, SystemState(Gibbs()));
        EXPECT_FALSE(VXC_IsBusy());
        // Five steps; the counter starts at 1.
        EXPECT_NE(printed_.All().find("Steps: 6, CalcTime: "), std::string::npos) << printed_.All();
        EXPECT_NE(printed_.All().find("changing step direction ...\n"), std::string::npos);
        for (int line = 0; line < Lines().GetNumLines(); ++line) {
            const CVXGibbsResultLines::LineSummary values = Lines().GetLine(line);
            EXPECT_DOUBLE_EQ(values.temperature, Lines().StepValues[line]);
        }
        printed_.Clear();
    }
}

// ---- phase changes between steps ----

TEST_F(StepTest, TsolLinesLieOnTheLensBoundaries)
{
    // x_B = 0.4 heated from 1000 K: SOLID up to the solidus, where the
    // liquid appears, LIQUID + SOLID up to the liquidus, where SOLID goes.
    Load("ideal_lens.tdb");
    Equilibrate(1000.0, 0.4, "SOLID");
    ASSERT_EQ(Step(1, 1000.0, 1200.0, 25.0), 1) << printed_.All();
    struct Expected
    {
        const char* comment;
        double T;
        double relativeOffset; // of the step value from T
    };
    // Heating in the first pass: a phase that appears sorts just below its
    // temperature, one that goes just above.
    for (const Expected& e : {Expected{"Tsol 'LIQUID': ", LensSolidus(0.4), -1e-6},
                              Expected{"Tsol 'SOLID': ", LensLiquidus(0.4), 1e-6}}) {
        SCOPED_TRACE(e.comment);
        const int line = static_cast<int>(Lines().Comments.indexOf(QString::fromLatin1(e.comment)));
        ASSERT_GE(line, 0) << printed_.All();
        EXPECT_NEAR(Lines().GetLine(line).temperature, e.T, 1e-4);
        EXPECT_NEAR(Lines().StepValues[line], Lines().GetLine(line).temperature * (1.0 + e.relativeOffset), 1e-9);
    }
    // Nine steps and two search lines, sorted by step value.
    const std::vector<double> values = StepValues();
    EXPECT_EQ(values.size(), 11u);
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
}

TEST_F(StepTest, TsolLineOfTheLiquidAtTheEutectic)
{
    // x_B = 0.2 heated from 600 K: SOLA + SOLB up to the eutectic, where the
    // liquid appears.
    Load("simple_eutectic.tdb");
    Equilibrate(600.0, 0.2, "LIQUID");
    ASSERT_EQ(Step(1, 600.0, 900.0, 50.0), 1) << printed_.All();
    const double eutectic = EutecticTemperature();
    ASSERT_GT(eutectic, 650.0);
    ASSERT_LT(eutectic, 700.0);
    const int line = static_cast<int>(Lines().Comments.indexOf(QStringLiteral("Tsol 'LIQUID': ")));
    ASSERT_GE(line, 0) << printed_.All();
    EXPECT_NEAR(Lines().GetLine(line).temperature, eutectic, 1e-4);
    EXPECT_NEAR(Lines().StepValues[line], Lines().GetLine(line).temperature * (1.0 - 1e-6), 1e-9);
    // The liquidus of SOLA lies between 800 and 850 K.
    const double liquidus = LiquidusA(0.2);
    EXPECT_GT(liquidus, 800.0);
    EXPECT_LT(liquidus, 850.0);
}

TEST_F(StepTest, TsolLinesOfThePureSolidsLieOnTheLiquidusBranches)
{
    // x_B = 0.2 heated from 600 K: SOLB goes at the eutectic, SOLA at the
    // liquidus of the alloy. Both solids have no internal unknowns, so the
    // held condition is G(solid) - mu of its element alone.
    Load("simple_eutectic.tdb");
    Equilibrate(600.0, 0.2, "LIQUID");
    ASSERT_EQ(Step(1, 600.0, 900.0, 50.0), 1) << printed_.All();
    struct Expected
    {
        const char* comment;
        double T;
    };
    // Heating in the first pass: a phase that goes sorts just above its
    // temperature.
    for (const Expected& e : {Expected{"Tsol 'SOLB': ", EutecticTemperature()},
                              Expected{"Tsol 'SOLA': ", LiquidusA(0.2)}}) {
        SCOPED_TRACE(e.comment);
        const int line = static_cast<int>(Lines().Comments.indexOf(QString::fromLatin1(e.comment)));
        ASSERT_GE(line, 0) << printed_.All();
        EXPECT_NEAR(Lines().GetLine(line).temperature, e.T, 1e-4);
        EXPECT_NEAR(Lines().StepValues[line], Lines().GetLine(line).temperature * (1.0 + 1e-6), 1e-9);
    }
}

TEST_F(StepTest, SolubilityTemperatureOfAPureSolidIsItsLiquidus)
{
    // From the liquid at x_B, pure SOLA becomes stable where ln(1 - x_B)
    // = -dS (Tm_A - T) / RT; searched from above and from below, with its
    // one site fraction as an unknown and without internal unknowns.
    Load("simple_eutectic.tdb");
    struct Case
    {
        double xB;
        double offset; // of the start from the liquidus
        bool internalUnknowns;
    };
    std::vector<Case> cases;
    for (const bool internal : {true, false})
        for (const double xB : {0.1, 0.2, 0.3})
            for (const double offset : {60.0, -30.0}) cases.push_back({xB, offset, internal});
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.xB << " from " << c.offset << (c.internalUnknowns ? "" : " no unknowns"));
        const double liquidus = LiquidusA(c.xB);
        Equilibrate(liquidus + c.offset, c.xB, "LIQUID");
        CVXPhase* p = Phase("SOLA");
        if (!c.internalUnknowns) p->flags |= CVXPhase::FlagNoInternalUnknowns;
        ASSERT_LE(Gibbs().FindSolubilityTemperature(p), 0) << printed_.All();
        EXPECT_NEAR(Gibbs().Temperature, liquidus, 1e-6);
        EXPECT_NEAR(p->f, 0.0, 1e-12);
        p->flags &= ~static_cast<std::uint32_t>(CVXPhase::FlagNoInternalUnknowns);
        printed_.Clear();
    }
}

TEST_F(StepTest, TemperatureWithoutEquilibriumCountsNoIterations)
{
    Load("ideal_lens.tdb");
    Equilibrate(700.0, 0.5, "SOLID");
    ASSERT_EQ(Step(5, 700.0, 800.0, 50.0), 1) << printed_.All();
    EXPECT_EQ(StepValues(), (std::vector<double>{700, 750, 800}));
    EXPECT_NE(printed_.All().find("1, 0.00 s, 426.85 C (700.00 K), its 0,  SOLID - OK -\n"), std::string::npos)
        << printed_.All();
}

TEST_F(StepTest, ContentStepInWeightPercentRestoresTheComposition)
{
    // SOLID at 700 K for every content: the steps run 10, 20, 30 wt% B.
    Load("ideal_lens.tdb");
    Equilibrate(700.0, 0.5, "SOLID");
    const SystemState before(Gibbs());
    Gibbs().stepTemperature = 700.0;
    ASSERT_EQ(Step(2, 10.0, 30.0, 10.0, kWeightPercent, b_), 1) << printed_.All();
    EXPECT_EQ(StepValues(), (std::vector<double>{10, 20, 30}));
    for (int line = 0; line < Lines().GetNumLines(); ++line) {
        // x_B from w_B with the molar masses 56 (A) and 14 (B).
        const double w = Lines().StepValues[line] / 100.0;
        const double xB = (w / 14.0) / (w / 14.0 + (1.0 - w) / 56.0);
        Gibbs().LoadStateFromBufferLine(Gibbs().ActiveBuffer, line);
        EXPECT_NEAR(Gibbs().Elements[b_].MoleFraction, xB, 1e-10) << line;
    }
    Gibbs().LoadStateRow(0);
    ExpectSameState(before, SystemState(Gibbs()));
}

TEST_F(StepTest, SetUpErrorsReportTheirTexts)
{
    Load("ideal_lens.tdb");
    Equilibrate(700.0, 0.5, "SOLID");
    struct Case
    {
        int type;
        int element;
        const char* text;
    };
    // The lens has no phase with a defect sublattice; a type 4 step needs
    // its phase.
    for (const Case& c : {Case{3, 0, "*** Error *** No phase with defect sublattice found"},
                          Case{2, -1, "*Error* No or wrong Variable selected"}}) {
        SCOPED_TRACE(c.text);
        const SystemState before(Gibbs());
        EXPECT_EQ(Step(c.type, 0.0, 1.0, 0.1, 0, c.element), 0);
        EXPECT_NE(printed_.In(vx::io::Error).find(c.text), std::string::npos) << printed_.All();
        ExpectSameState(before, SystemState(Gibbs()));
        EXPECT_EQ(Lines().GetNumLines(), 0);
        printed_.Clear();
    }
    EXPECT_EQ(Step(4, 0.1, 0.2, 0.1, 0, b_), 0);
    EXPECT_NE(printed_.In(vx::io::Error).find("Invalid or no selection of solution phase. Operation cancelled."),
              std::string::npos)
        << printed_.All();
}

// ---- searches ----

TEST_F(StepTest, SolubilityTemperaturesAreTheLensBoundaries)
{
    // From the liquid, SOLID becomes stable at the liquidus of x0; from the
    // solid, LIQUID at the solidus.
    Load("ideal_lens.tdb");
    const double x0 = 0.4;
    struct Case
    {
        double T;
        const char* stable;
        const char* searched;
        double expected;
    };
    for (const Case& c : {Case{1180.0, "LIQUID", "SOLID", LensLiquidus(x0)},
                          Case{1020.0, "SOLID", "LIQUID", LensSolidus(x0)}}) {
        SCOPED_TRACE(c.searched);
        Equilibrate(c.T, x0, c.stable);
        CVXPhase* p = Phase(c.searched);
        ASSERT_LE(Gibbs().FindSolubilityTemperature(p), 0) << printed_.All();
        EXPECT_NEAR(Gibbs().Temperature, c.expected, 1e-6);
        EXPECT_FALSE(p->flags & (CVXPhase::FlagFixed | CVXPhase::FlagActive | 0x1000u));
        EXPECT_NEAR(p->f, 0.0, 1e-12);
        EXPECT_NE(printed_.All().find("Tsol '" + std::string(c.searched) + "': "), std::string::npos);
    }
}

TEST_F(StepTest, SolubilityTemperatureOfTheOnlyStablePhaseIsWhereItsAmountEnds)
{
    // SOLID alone at 1020 K: its amount ends at the liquidus of x0, where it
    // is still stable at zero amount.
    Load("ideal_lens.tdb");
    Equilibrate(1020.0, 0.4, "SOLID");
    CVXPhase* solid = Phase("SOLID");
    ASSERT_LE(Gibbs().FindSolubilityTemperature(solid), 0) << printed_.All();
    EXPECT_NEAR(Gibbs().Temperature, LensLiquidus(0.4), 1e-6);
    EXPECT_NEAR(solid->f, 0.0, 1e-12);
    EXPECT_FALSE(solid->flags & (CVXPhase::FlagFixed | CVXPhase::FlagActive | 0x1000u));
}

TEST_F(StepTest, ContentSearchFindsTheLiquidusContent)
{
    // At 1100 K SOLID just forms from the liquid at x_B^L(1100 K).
    Load("ideal_lens.tdb");
    Equilibrate(1100.0, 0.2, "LIQUID");
    double xbL = 0.0, xbS = 0.0;
    LensBoundaries(1100.0, xbL, xbS);
    CVXPhase* solid = Phase("SOLID");
    ASSERT_LE(Gibbs().SolubilitySearch(solid, CVXPhaseHandle(), b_, kShort), 0) << printed_.All();
    EXPECT_NEAR(Gibbs().Elements[b_].MoleFraction, xbL, 1e-7);
    EXPECT_DOUBLE_EQ(Gibbs().Temperature, 1100.0);
    EXPECT_TRUE(solid->flags & CVXPhase::FlagActive);
    EXPECT_FALSE(solid->flags & (CVXPhase::FlagFixed | 0x1000u));
    EXPECT_EQ(printed_.All().find("# extrapolation # "), std::string::npos);
}

TEST_F(StepTest, ContentSearchWithoutReferencePhaseExtrapolates)
{
    Load("ideal_lens.tdb");
    Equilibrate(1100.0, 0.2, "LIQUID");
    Gibbs().RefPhase.clear();
    Gibbs().SolubilitySearch(Phase("SOLID"), CVXPhaseHandle(), b_, kShort);
    EXPECT_NE(printed_.All().find("# extrapolation # "), std::string::npos);

    // An element without any amount (the vacancy) gives a relative
    // gradient step of zero.
    printed_.Clear();
    Equilibrate(1100.0, 0.2, "LIQUID");
    Gibbs().RefPhase.clear();
    EXPECT_EQ(Gibbs().SolubilitySearch(Phase("SOLID"), CVXPhaseHandle(), Gibbs().VacancyIndex, kShort), 1);
    EXPECT_NE(printed_.All().find(" *** ERROR *** could not calculate numerical gradient -> operation canceled.\n"),
              std::string::npos)
        << printed_.All();
}

// ---- T0 ----

TEST_F(StepTest, T0OfTheLensPhasesAtTheSameComposition)
{
    // Equal compositions: Gm(LIQUID) - Gm(SOLID) = 10 ((1 - x)(1000 - T) +
    // x (1200 - T)), zero at T0 = 1000 + 200 x.
    Load("ideal_lens.tdb");
    for (const double x : {0.2, 0.7}) {
        SCOPED_TRACE(x);
        Equilibrate(1300.0, x, "LIQUID");
        CVXPhase* liquid = Phase("LIQUID");
        CVXPhase* solid = Phase("SOLID");
        SetComposition(solid, x);
        ASSERT_LE(Gibbs().SearchT0Temperature(liquid, solid, 0.0, 0), 0) << printed_.All();
        EXPECT_NEAR(Gibbs().Temperature, 1000.0 + 200.0 * x, 1e-3);
        EXPECT_EQ(printed_.All().rfind("T0(LIQUID/SOLID): ", 0), 0u) << printed_.All();
        printed_.Clear();
    }
}

TEST_F(StepTest, T0ForcedParentCompositionAndMissingPhase)
{
    // Forcing the parent composition sets the dependent's nucleus, not its
    // own composition.
    Load("ideal_lens.tdb");
    Equilibrate(1300.0, 0.3, "LIQUID");
    SetComposition(Phase("SOLID"), 0.3);
    ASSERT_LE(Gibbs().SearchT0Temperature(Phase("LIQUID"), Phase("SOLID"), 0.0, 1), 0) << printed_.All();
    EXPECT_EQ(printed_.All().rfind("- OK -\nT0(LIQUID/SOLID): ", 0), 0u) << printed_.All();
    EXPECT_NEAR(Gibbs().Temperature, 1060.0, 1e-3);

    printed_.Clear();
    const double T = Gibbs().Temperature;
    EXPECT_EQ(Gibbs().SearchT0Temperature(Phase("LIQUID"), CVXPhaseHandle(), 0.0, 0), 1);
    EXPECT_EQ(printed_.In(vx::io::Error), "*** error *** T0 search needs a parent and a dependent phase\n");
    EXPECT_DOUBLE_EQ(Gibbs().Temperature, T);
    // The export takes the search phases, none of which is set here.
    EXPECT_EQ(VXC_CalcT0Temperature(0), 1);
    EXPECT_FALSE(VXC_IsBusy());
}

// ---- boundary and T0 lines ----

TEST_F(StepTest, BoundaryOfTheSolidFollowsTheLiquidus)
{
    // SOLID held at zero amount beside the liquid: each line lies on the
    // liquidus of its content. Upwards from 0.3 first, then down to 0.2,
    // which the second pass puts in front.
    Load("ideal_lens.tdb");
    Equilibrate(1150.0, 0.3, "LIQUID");
    const SystemState before(Gibbs());
    ASSERT_EQ(Step(4, 0.2, 0.4, 0.05, 0, b_, Phase("SOLID")), 1) << printed_.All();
    const std::vector<double> expected{0.2, 0.25, 0.3, 0.35, 0.4};
    ASSERT_EQ(StepValues().size(), expected.size()) << printed_.All();
    for (int line = 0; line < Lines().GetNumLines(); ++line) {
        SCOPED_TRACE(line);
        EXPECT_NEAR(Lines().StepValues[line], expected[static_cast<size_t>(line)], 1e-12);
        ASSERT_EQ(Gibbs().LoadStateFromBufferLine(Gibbs().ActiveBuffer, line), 1);
        const double x = Gibbs().Elements[b_].MoleFraction;
        EXPECT_NEAR(x, expected[static_cast<size_t>(line)], 1e-9);
        EXPECT_NEAR(Lines().GetLine(line).temperature, LensLiquidus(x), 1e-5);
    }
    Gibbs().LoadStateRow(0);
    ExpectSameState(before, SystemState(Gibbs()));
}

TEST_F(StepTest, T0StepStoresOneLinePerContent)
{
    // Both phases are taken at the alloy composition x whatever the dormant
    // solid held before: the mixing terms cancel and Gm(LIQUID, x) =
    // Gm(SOLID, x) at T0 = 1000 + 200 x.
    Load("ideal_lens.tdb");
    Equilibrate(1300.0, 0.2, "LIQUID");
    SetComposition(Phase("SOLID"), 0.5);
    ASSERT_EQ(Step(6, 0.2, 0.4, 0.1, 0, b_, nullptr, Phase("SOLID"), Phase("LIQUID")), 1) << printed_.All();
    ASSERT_EQ(StepValues(), (std::vector<double>{0.2, 0.3, 0.4}));
    for (int line = 0; line < Lines().GetNumLines(); ++line) {
        const double x = Lines().StepValues[line];
        EXPECT_NEAR(Lines().GetLine(line).temperature, 1000.0 + 200.0 * x, 1e-3) << line;
    }
}

// ---- retries and breaks ----

// Hooks of the host: the status line of each step and the poll of every
// Newton run (with the Jacobian-inspection flag).
struct HostHooks
{
    static inline std::function<void(const std::string&)> onStatus;
    static inline std::function<void()> onPoll;
    static void Status(const char* text, bool) { if (onStatus) onStatus(text); }
    static void Poll(CVXGibbs&) { if (onPoll) onPoll(); }
};

class StepHookTest : public StepTest
{
protected:
    void TearDown() override
    {
        App().SetStatusHook(nullptr);
        vx::app::SetSingleStepWait(nullptr);
        App().SetFlag(0x400000, false);
        HostHooks::onStatus = nullptr;
        HostHooks::onPoll = nullptr;
        StepTest::TearDown();
    }
};

TEST_F(StepHookTest, FailedStepsHalveTheWidthAndConvergedOnesDoubleIt)
{
    Load("ideal_lens.tdb");
    Equilibrate(700.0, 0.5, "SOLID");
    // After the first step no Newton run may iterate, for three runs.
    int failing = 0;
    HostHooks::onStatus = [&](const std::string& line) {
        if (line.rfind("1, ", 0) == 0) {
            Gibbs().IterationLimit = 0;
            failing = 3;
        }
    };
    HostHooks::onPoll = [&] {
        if (failing > 0 && --failing == 0) Gibbs().IterationLimit = 150;
    };
    App().SetStatusHook(&HostHooks::Status);
    vx::app::SetSingleStepWait(&HostHooks::Poll);
    App().SetFlag(0x400000, true);
    ASSERT_EQ(Step(1, 700.0, 800.0, 50.0), 1) << printed_.All();
    const std::string out = printed_.In(vx::io::Message);
    const auto at = [&](const char* text) { return out.find(text); };
    ASSERT_NE(at("decreasing stepwidth: 5.000000e-01\n"), std::string::npos) << out;
    ASSERT_NE(at("decreasing stepwidth: 2.500000e-01\n"), std::string::npos) << out;
    EXPECT_LT(at("decreasing stepwidth: 5.000000e-01\n"), at("decreasing stepwidth: 2.500000e-01\n"));
    ASSERT_NE(at("increasing stepwidth: 5.000000e-01\n"), std::string::npos) << out;
    EXPECT_LT(at("decreasing stepwidth: 2.500000e-01\n"), at("increasing stepwidth: 5.000000e-01\n"));
    // Every line stored lies in the range and the end is reached.
    const std::vector<double> values = StepValues();
    ASSERT_FALSE(values.empty());
    EXPECT_DOUBLE_EQ(values.front(), 700.0);
    EXPECT_DOUBLE_EQ(values.back(), 800.0);
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
}

// The solver does not swallow a throwing callback: the exception travels up
// to the export, which reports it under its own name and answers its failure
// value.
TEST_F(StepHookTest, ThrowingNewtonCallbackReachesTheExportBoundaryWithItsMessage)
{
    Load("ideal_lens.tdb");
    Equilibrate(700.0, 0.5, "SOLID");
    HostHooks::onPoll = [] { throw std::runtime_error("inspection window closed"); };
    vx::app::SetSingleStepWait(&HostHooks::Poll);
    App().SetFlag(0x400000, true);
    Gibbs().SetTemperature(720.0, true);
    EXPECT_EQ(VXC_CalcEquilibrium(1, 0), 1);
    const std::string errors = printed_.In(vx::io::Error);
    EXPECT_NE(errors.find("VXC_CalcEquilibrium: inspection window closed"), std::string::npos) << printed_.All();
    EXPECT_EQ(errors.find("VXS_Newton"), std::string::npos) << errors;
}

TEST_F(StepHookTest, LogarithmicRangeNeverChangesTheFactor)
{
    Load("ideal_lens.tdb");
    Equilibrate(700.0, 0.5, "SOLID");
    HostHooks::onStatus = [&](const std::string& line) {
        if (line.rfind("1, ", 0) == 0) Gibbs().IterationLimit = 0;
    };
    App().SetStatusHook(&HostHooks::Status);
    EXPECT_EQ(Step(1, 700.0, 800.0, 1.05, 0x800), 0);
    EXPECT_EQ(printed_.All().find("stepwidth"), std::string::npos) << printed_.All();
    EXPECT_EQ(StepValues(), (std::vector<double>{700.0}));
}

TEST_F(StepHookTest, FirstBreakTurnsTheSecondEndsTheRun)
{
    // 700 K in 600-800: the break before 800 K turns to the second pass,
    // the break before 600 K ends the run.
    Load("ideal_lens.tdb");
    Equilibrate(700.0, 0.5, "SOLID");
    HostHooks::onStatus = [&](const std::string& line) {
        if (line.rfind("2, ", 0) == 0 || line.rfind("4, ", 0) == 0) App().SetStopRequested(true);
    };
    App().SetStatusHook(&HostHooks::Status);
    EXPECT_EQ(Step(1, 600.0, 800.0, 50.0), 0);
    EXPECT_EQ(StepValues(), (std::vector<double>{650, 700, 750}));
    EXPECT_NE(printed_.In(vx::io::CalcError).find("*** Error ***: *** User Break ***\n\n"), std::string::npos)
        << printed_.All();
    EXPECT_FALSE(VXC_IsBusy());
}

} // namespace
