// Single-phase Newton solves on the ordered phases of a real Al-Cr-Ni
// database: a phase brought to a composition, back into the tangent plane of
// its own potentials, and the two routes to a given tangent plane, with
// everything else of the system left as it was.

#include "../gibbs/gibbs_fixture.h"

#include "app/stop_confirmation.h"

#include "api/vx_core.h"

#include <QDir>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

using vx::test::GibbsTest;

constexpr std::uint32_t kStatusBits =
    CVXPhase::FlagSuspended | CVXPhase::FlagActive | CVXPhase::FlagFixed | CVXPhase::FlagDormant;

// A composition of the system per element name (the rest 0).
myCArray<double> Composition(const CVXGibbs& g, std::initializer_list<std::pair<const char*, double>> values)
{
    myCArray<double> c;
    c.SetSize(g.GetNumElements());
    for (int i = 0; i < c.GetSize(); ++i) c[i] = 0.0;
    for (const auto& [name, value] : values) c[g.GetElementIndex(name)] = value;
    return c;
}

std::vector<double> SiteFractions(const CVXPhase& p)
{
    std::vector<double> y;
    for (int s = 0; s < p.GetNumSublattices(); ++s)
        for (int k = 0; k < p.NumConstituentsOn[s]; ++k) y.push_back(p.y(s, k));
    return y;
}

// What a single-phase solve must leave as it found it.
struct SystemSnapshot
{
    explicit SystemSnapshot(CVXGibbs& g)
    {
        for (CVXPhase* p = g.PhaseList.unchecked(); p; p = p->Next.unchecked()) {
            flags.push_back(p->flags);
            amounts.push_back(p->f);
        }
        for (int i = 0; i < g.GetNumElements(); ++i) composition.push_back(g.Elements[i].MoleFraction);
        ref = g.RefPhase.unchecked();
        prec = g.PrecPhase.unchecked();
        calcMode = g.CalcMode;
        std::memcpy(&record, VXS_GetSolverResultPtr(), sizeof record);
    }
    void ExpectSame(CVXGibbs& g, const CVXPhase* solved) const
    {
        size_t k = 0;
        for (CVXPhase* p = g.PhaseList.unchecked(); p; p = p->Next.unchecked(), ++k) {
            EXPECT_EQ(p->flags, flags[k]) << p->GetName(0).toStdString();
            if (p != solved) EXPECT_EQ(p->f, amounts[k]) << p->GetName(0).toStdString();
        }
        for (int i = 0; i < g.GetNumElements(); ++i) EXPECT_EQ(g.Elements[i].MoleFraction, composition[i]);
        EXPECT_EQ(g.RefPhase.unchecked(), ref);
        EXPECT_EQ(g.PrecPhase.unchecked(), prec);
        EXPECT_EQ(g.CalcMode, calcMode);
        EXPECT_EQ(std::memcmp(&record, VXS_GetSolverResultPtr(), sizeof record), 0);
    }

    std::vector<std::uint32_t> flags;
    std::vector<double> amounts;
    std::vector<double> composition;
    CVXPhase* ref = nullptr;
    CVXPhase* prec = nullptr;
    std::int32_t calcMode = 0;
    VXS_Result record;
};

class SinglePhaseSolve : public GibbsTest
{
protected:
    void SetUp() override
    {
        GibbsTest::SetUp();
        const auto dir = vx::test::testDataSubDir("databases");
        if (!dir) GTEST_SKIP() << vx::test::missingTestDataMessage("databases");
        ASSERT_TRUE(Read(QDir(QString::fromStdString(*dir)).filePath("alcrni.tdb"), {"AL", "CR", "NI"}, "NI"))
            << printed_.All();
        CVXGibbs& g = Gibbs();
        g.Temperature = 1200.0;
        g.SetTemperatureAndPressure(1200.0, g.Pressure, 2);
        for (CVXPhase* p : Phases()) p->flags = (p->flags & ~kStatusBits) | CVXPhase::FlagActive;
        // A recognisable outer solver record, which no nested solve may change.
        VXS_Result* record = VXS_GetSolverResultPtr();
        record->code = 0;
        record->iterations = 4321;
        record->residualNorm = 0.125;
    }

    CVXPhase& Phase(const char* name)
    {
        CVXPhase* p = Gibbs().GetPhaseHandleByName(name, true).unchecked();
        EXPECT_NE(p, nullptr) << name;
        return *p;
    }

    // The phase's own potentials become the system's.
    static void UsePotentialsOf(CVXGibbs& g, CVXPhase& p)
    {
        p.UpdateChemicalPotentials();
        for (int i = 0; i < g.SystemChemicalPotentials.GetSize(); ++i)
            g.SystemChemicalPotentials[i] = p.ChemicalPotentials[i];
    }
};

struct OrderedCase
{
    const char* phase;
    double al, cr, ni;
};

class OrderedPhaseSolve : public SinglePhaseSolve, public ::testing::WithParamInterface<OrderedCase>
{
};

// At a composition the phase settles into its internal equilibrium: its mole
// fractions are the composition, G is the tangent plane at x, and from a
// perturbed start the phase-local run in that tangent plane comes back.
TEST_P(OrderedPhaseSolve, CompositionAndTangentPlaneRoundTrip)
{
    CVXGibbs& g = Gibbs();
    CVXPhase& p = Phase(GetParam().phase);
    const myCArray<double> c = Composition(g, {{"AL", GetParam().al}, {"CR", GetParam().cr}, {"NI", GetParam().ni}});

    const SystemSnapshot before(g);
    ASSERT_EQ(p.SetComp(c, 0), 0);
    before.ExpectSame(g, &p);
    for (const char* e : {"AL", "CR", "NI"}) EXPECT_NEAR(p.x[g.GetElementIndex(e)], c[g.GetElementIndex(e)], 1e-8) << e;

    p.CalcGibbsEnergy(2);
    p.UpdateChemicalPotentials();
    double tangent = 0.0;
    for (const char* e : {"AL", "CR", "NI"}) tangent += p.x[g.GetElementIndex(e)] * p.ChemicalPotentials[g.GetElementIndex(e)];
    EXPECT_NEAR(tangent, p.gm, 1e-8 * std::fabs(p.gm));

    const std::vector<double> y = SiteFractions(p);
    UsePotentialsOf(g, p);
    // Each fraction changed by 20 %, the sublattice renormalised.
    for (int s = 0; s < p.GetNumSublattices(); ++s) {
        double sum = 0.0;
        for (int k = 0; k < p.NumConstituentsOn[s]; ++k) sum += p.y(s, k) *= k % 2 ? 0.8 : 1.2;
        for (int k = 0; k < p.NumConstituentsOn[s]; ++k) p.y(s, k) /= sum;
    }
    p.CalcMoleFractions(2);
    const SystemSnapshot beforeLocal(g);
    EXPECT_EQ(p.SetSFWithChemPot(0), 0);
    beforeLocal.ExpectSame(g, &p);
    const std::vector<double> back = SiteFractions(p);
    for (size_t k = 0; k < y.size(); ++k) EXPECT_NEAR(back[k], y[k], 1e-8) << "unknown " << k;
}

INSTANTIATE_TEST_SUITE_P(Alcrni, OrderedPhaseSolve,
                         ::testing::Values(OrderedCase{"B2", 0.35, 0.1, 0.55}, OrderedCase{"L12_FCC", 0.2, 0.08, 0.72}),
                         [](const ::testing::TestParamInfo<OrderedCase>& info) {
                             return std::string(info.param.phase);
                         });

// With the reference phase's potentials as the system's, the phase's own
// small system and the system's equations with the others suspended find the
// same site fractions.
TEST_F(SinglePhaseSolve, PhaseLocalAndSystemRoutesAgree)
{
    CVXGibbs& g = Gibbs();
    CVXPhase& fcc = Phase("FCC_A1");
    CVXPhase& b2 = Phase("B2");
    ASSERT_EQ(fcc.SetComp(Composition(g, {{"AL", 0.15}, {"CR", 0.2}, {"NI", 0.65}}), 0), 0);
    fcc.CalcGibbsEnergy(2);
    // The largest phase is the reference.
    for (CVXPhase* p : Phases()) p->f = 0.0;
    fcc.f = 1.0;
    g.RefPhase = &fcc;
    UsePotentialsOf(g, fcc);

    b2.SetStartValues();
    ASSERT_EQ(b2.SetSFWithChemPot(0), 0);
    const std::vector<double> local = SiteFractions(b2);

    // The system route takes full Newton steps: it starts near the answer.
    for (int s = 0; s < b2.GetNumSublattices(); ++s) {
        const int c = b2.NumConstituentsOn[s];
        for (int k = 0; k < c; ++k) b2.y(s, k) = 0.9 * b2.y(s, k) + 0.1 / c;
    }
    b2.CalcMoleFractions(2);
    g.SystemRouteSiteFractions = 1;
    // The route's tolerance is the square root of the phase-local one.
    g.AccuracyExponent = 12;
    const SystemSnapshot before(g);
    const int code = b2.SetSFWithChemPot(0);
    EXPECT_LE(code, 0) << printed_.All();
    before.ExpectSame(g, &b2);
    const std::vector<double> system = SiteFractions(b2);
    for (size_t k = 0; k < local.size(); ++k) EXPECT_NEAR(system[k], local[k], 1e-6) << "unknown " << k;
}

// The step limit of the phase-local run: a step away from the nearer bound
// brings a fraction at most 0.85 of the way to the other one, a step towards
// it at most 0.999 of the remaining distance; the whole step scales along.
TEST_F(SinglePhaseSolve, StepControlLimitsSiteFractionSteps)
{
    CVXPhase& p = Phase("FCC_A1");
    const int n = p.LocalUnknownCount + p.LocalMultiplierCount + p.LocalExtraCount;
    for (const auto& [step, limited] : {std::pair{-0.9, -0.55}, std::pair{0.9, 0.2997}, std::pair{0.1, 0.1}}) {
        std::vector<double> x(static_cast<size_t>(n), 0.0);
        std::vector<double> d(static_cast<size_t>(n), 0.0);
        x[0] = 0.3;
        x[1] = 0.5;
        d[0] = step;
        d[1] = step / 10.0;
        VXS_Result r{};
        r.code = VXS_REQUEST_STEP_CHECK;
        r.x = x.data();
        r.vector = d.data();
        r.n = n;
        EXPECT_EQ(p.SFNewtonCallback(&r), 0);
        EXPECT_NEAR(d[0], limited, 1e-12) << step;
        EXPECT_NEAR(d[1], limited / 10.0, 1e-12) << step;
        EXPECT_EQ(r.n, n);
    }

    // A runaway multiplier resets the point to the phase's site fractions.
    std::vector<double> x(static_cast<size_t>(n), 0.0);
    std::vector<double> d(static_cast<size_t>(n), 0.0);
    p.SublatticeMultipliers[0] = 5.0;
    x[p.NumUnknowns] = 2e8 * Gibbs().EquationScale;
    VXS_Result r{};
    r.code = VXS_REQUEST_STEP_CHECK;
    r.x = x.data();
    r.vector = d.data();
    r.n = n;
    EXPECT_EQ(p.SFNewtonCallback(&r), 1);
    EXPECT_EQ(p.SublatticeMultipliers[0], 0.0);
    EXPECT_EQ(x[0], p.y(0, 0));
    EXPECT_EQ(x[p.NumUnknowns], 0.0);
}

// An iteration limit of 150 allows a quarter of it; the run that cannot
// converge reports the limit, and the outer record is untouched.
TEST_F(SinglePhaseSolve, IterationLimitIsAQuarter)
{
    static std::string lastStatus;
    App().SetStatusHook([](const char* text, bool) { lastStatus = text; });
    CVXGibbs& g = Gibbs();
    CVXPhase& b2 = Phase("B2");
    UsePotentialsOf(g, Phase("FCC_A1"));
    g.AccuracyExponent = 40; // unreachable
    g.IterationLimit = 150;
    const SystemSnapshot before(g);
    EXPECT_EQ(b2.SetSFWithChemPot(0x40000), VXS_STATUS_ITERATION_LIMIT);
    before.ExpectSame(g, &b2);
    EXPECT_EQ(lastStatus.rfind("its 37, fv: ", 0), 0u) << lastStatus;
    App().SetStatusHook(nullptr);
}

// A pending stop breaks the run off with a user break, which reaches the
// outer record; the outer values otherwise stay.
TEST_F(SinglePhaseSolve, PendingStopGivesUserBreak)
{
    CVXGibbs& g = Gibbs();
    CVXPhase& b2 = Phase("B2");
    UsePotentialsOf(g, Phase("FCC_A1"));
    App().SetStopRequested(true);
    EXPECT_EQ(b2.SetSFWithChemPot(0), VXS_STATUS_USER_BREAK);
    EXPECT_EQ(VXS_GetSolverResultPtr()->code, VXS_STATUS_USER_BREAK);
    EXPECT_EQ(VXS_GetSolverResultPtr()->iterations, 4321);
    App().SetStopRequested(false);
}

// A declined stop confirmation withdraws the request and the run goes on.
TEST_F(SinglePhaseSolve, DeclinedStopLetsTheRunFinish)
{
    CVXGibbs& g = Gibbs();
    CVXPhase& l12 = Phase("L12_FCC");
    ASSERT_EQ(l12.SetComp(Composition(g, {{"AL", 0.2}, {"CR", 0.08}, {"NI", 0.72}}), 0), 0);
    UsePotentialsOf(g, l12);
    vx::app::SetStopConfirmation([] { return false; });
    App().SetStopRequested(true);
    EXPECT_EQ(l12.SetSFWithChemPot(0), 0);
    EXPECT_FALSE(App().IsStopRequested());
    vx::app::SetStopConfirmation(nullptr);
}

// Normalising a composition whose solutes sum to just below 1 caps them at
// 0.9999999999 and leaves 1e-10 to the reference element.
TEST_F(SinglePhaseSolve, SolveAtCompositionCapsTheSoluteSum)
{
    CVXGibbs& g = Gibbs();
    CVXPhase& fcc = Phase("FCC_A1");
    std::vector<double> p(static_cast<size_t>(g.GetNumElements()), 0.0);
    const int al = g.GetElementIndex("AL");
    const int cr = g.GetElementIndex("CR");
    const int ni = g.GetElementIndex("NI");
    p[al] = 0.5;
    p[cr] = 0.49999999995;
    EXPECT_EQ(fcc.SolveAtComposition(p.data(), 0x1000, true), 0);
    EXPECT_NEAR(p[al] + p[cr], 0.9999999999, 1e-16);
    EXPECT_NEAR(p[ni], 1e-10, 1e-16);
    EXPECT_NEAR(p[al] / p[cr], 0.5 / 0.49999999995, 1e-15);
    EXPECT_EQ(fcc.x[ni], p[ni]);
}

// The internal equilibrium at a composition restores the system; the phase
// keeps its new site fractions, with the mole fractions asked for.
TEST_F(SinglePhaseSolve, SolveAtCompositionRestoresTheSystem)
{
    CVXGibbs& g = Gibbs();
    CVXPhase& l12 = Phase("L12_FCC");
    const myCArray<double> c = Composition(g, {{"AL", 0.22}, {"CR", 0.05}, {"NI", 0.73}});
    std::vector<double> p(c.GetData(), c.GetData() + c.GetSize());
    const SystemSnapshot before(g);
    EXPECT_EQ(l12.SolveAtComposition(p.data(), 0, false), 0);
    before.ExpectSame(g, &l12);
    for (const char* e : {"AL", "CR", "NI"}) EXPECT_NEAR(l12.x[g.GetElementIndex(e)], c[g.GetElementIndex(e)], 1e-8) << e;
}

} // namespace

namespace {

// A phase with one constituent on every sublattice has nothing to solve on
// the system route: 0 and unchanged site fractions, or the user break when a
// stop is pending.
TEST_F(GibbsTest, StoichiometricPhaseOnTheSystemRoute)
{
    VX_REQUIRE_TESTDATA(dir, "databases");
    ASSERT_TRUE(Read(QDir(QString::fromStdString(dir)).filePath("ccrfe.TDB"), {}, "FE")) << printed_.All();
    CVXGibbs& g = Gibbs();
    CVXPhase* graphite = g.GetPhaseHandleByName("GRAPHITE", true).unchecked();
    ASSERT_NE(graphite, nullptr);
    g.SystemRouteSiteFractions = 1;
    const SystemSnapshot before(g);
    const double y = graphite->y(0, 0);
    EXPECT_EQ(graphite->SetSFWithChemPot(0), 0);
    before.ExpectSame(g, graphite);
    EXPECT_EQ(graphite->y(0, 0), y);

    App().SetStopRequested(true);
    EXPECT_EQ(graphite->SetSFWithChemPot(0), VXS_STATUS_USER_BREAK);
    App().SetStopRequested(false);
}

} // namespace
