// The Jacobian of the equilibrium equations against central finite
// differences of the residuals, column by column, for the equation-system
// switches and the constraints a phase can carry. The residuals and the
// Jacobian are assembled the way the solver's callback does it: unknowns into
// the system, Gibbs energies evaluated, every taking-part phase's share.
// Separate trap unknowns are left out: that mode has no analytic trap entries
// and is solved with the numerical Jacobian.

#include "../gibbs/gibbs_fixture.h"

#include "numerics/CVXSolverWorkArea.h"

#include "api/vx_core.h"

#include <QDir>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

using vx::test::GibbsTest;

constexpr std::uint32_t kStatusBits = CVXPhase::FlagSuspended | CVXPhase::FlagActive | CVXPhase::FlagFixed |
                                      CVXPhase::FlagDormant | CVXPhase::FlagFixedFormulaUnits;
// Held at zero amount by a phase-boundary search.
constexpr std::uint32_t kHeld = 0x1000;

// Spreads the site fractions of every sublattice over its constituents
// unevenly, so that no fraction is near a bound.
void SpreadSiteFractions(CVXPhase& phase)
{
    for (int s = 0; s < phase.GetNumSublattices(); ++s) {
        const int c = phase.NumConstituentsOn[s];
        double sum = 0.0;
        for (int k = 0; k < c; ++k) sum += 1.0 + k + 0.5 * s;
        for (int k = 0; k < c; ++k) phase.y(s, k) = (1.0 + k + 0.5 * s) / sum;
    }
    phase.CalcMoleFractions(2);
}

// The phase fixed at zero amount and held by a search.
void Hold(CVXPhase& phase)
{
    phase.flags = (phase.flags & ~kStatusBits) | CVXPhase::FlagFixed | kHeld;
    phase.f = 0.0;
}

// A third phase, BCC_A2, held as well.
CVXPhase& HoldBcc(CVXGibbs& g)
{
    CVXPhase* bcc = g.GetPhaseHandleByName("BCC_A2", true).unchecked();
    EXPECT_NE(bcc, nullptr);
    Hold(*bcc);
    SpreadSiteFractions(*bcc);
    return *bcc;
}

// The amount of Cr as unknown, entered in the given unit.
void StepCr(CVXGibbs& g, int unit)
{
    g.ElementAmountUnknown = true;
    g.StepElement = g.GetElementIndex("CR");
    g.CompositionUnit = unit;
}

struct JacobianCase
{
    const char* name;
    // Run after the two phases FCC_A1 (f 0.4) and B2 (f 0.6) were made the
    // only active ones and before the unknowns are numbered.
    std::function<void(CVXGibbs&, CVXPhase& fcc, CVXPhase& b2)> setUp;
    // Multipliers no equation of these phases uses (that of a temperature
    // condition without a held phase).
    int unusedColumns = 0;
};

class EquationJacobian : public GibbsTest, public ::testing::WithParamInterface<JacobianCase>
{
protected:
    // The solver's requests for residuals and Jacobian at x.
    static int Request(int code, std::vector<double> x, std::vector<double>& r, double** J = nullptr)
    {
        VXS_Result request{};
        request.code = code;
        request.x = x.data();
        request.vector = r.data();
        request.jacobian = J;
        request.user = &Gibbs();
        return CVXGibbs::EquilibriumCallback(&request);
    }
    static void Residuals(const std::vector<double>& x, std::vector<double>& r) { Request(VXS_REQUEST_RESIDUALS, x, r); }
};

TEST_P(EquationJacobian, ColumnsMatchCentralDifferences)
{
    VX_REQUIRE_TESTDATA(dir, "databases");
    ASSERT_TRUE(Read(QDir(QString::fromStdString(dir)).filePath("alcrni.tdb"), {"AL", "CR", "NI"}, "NI"))
        << printed_.All();
    CVXGibbs& g = Gibbs();
    CVXPhase* fcc = g.GetPhaseHandleByName("FCC_A1", true).unchecked();
    CVXPhase* b2 = g.GetPhaseHandleByName("B2", true).unchecked();
    ASSERT_TRUE(fcc && b2);

    g.SetTemperatureAndPressure(1200.0, g.Pressure, 2);
    g.Temperature = 1200.0;
    for (CVXPhase* p : Phases()) p->flags = (p->flags & ~kStatusBits) | CVXPhase::FlagSuspended;
    for (CVXPhase* p : {fcc, b2}) {
        p->flags = (p->flags & ~kStatusBits) | CVXPhase::FlagActive;
        SpreadSiteFractions(*p);
    }
    fcc->f = 0.4;
    b2->f = 0.6;
    g.RefPhase = b2;
    GetParam().setUp(g, *fcc, *b2);
    g.SetupEquilibriumVariables();

    const int n = g.NumPrimaryUnknowns + g.NumMultipliers + g.NumSignUnknowns;
    ASSERT_GT(n, 0);
    ASSERT_LE(n, g.SolverWorkArea->Jacobian.GetSize());
    std::vector<double> x(static_cast<size_t>(n), 0.0);
    g.GetSystemVector(x.data());
    // Multipliers and sign values away from zero, so that every term counts.
    for (int i = g.NumPrimaryUnknowns; i < n; ++i) x[i] = 0.05 * (1 + i % 5) * (i % 2 ? -1.0 : 1.0);
    // So are the multipliers of the temperature and element-amount conditions.
    if (g.TemperatureUnknown) x[1] = 0.3;
    if (g.ElementAmountUnknown) x[g.TemperatureUnknown ? 3 : 1] = -0.2;

    std::vector<double> r(static_cast<size_t>(n));
    Request(VXS_REQUEST_JACOBIAN, x, r, g.SolverWorkArea->Jacobian.Rows());
    Residuals(x, r);
    std::vector<std::vector<double>> J(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) J[i].assign(g.SolverWorkArea->Jacobian[i], g.SolverWorkArea->Jacobian[i] + n);

    std::vector<double> rPlus(r.size());
    std::vector<double> rMinus(r.size());
    int columnsWithEntries = 0;
    for (int k = 0; k < n; ++k) {
        const double h = 1e-6 * std::max(1.0, std::fabs(x[k]));
        std::vector<double> xp = x;
        std::vector<double> xm = x;
        xp[k] += h;
        xm[k] -= h;
        Residuals(xp, rPlus);
        Residuals(xm, rMinus);
        bool any = false;
        for (int i = 0; i < n; ++i) {
            const double fd = (rPlus[i] - rMinus[i]) / (2.0 * h);
            any = any || J[i][k] != 0.0;
            EXPECT_NEAR(J[i][k], fd, 1e-8 + 1e-6 * std::max(std::fabs(fd), std::fabs(J[i][k])))
                << "row " << i << " column " << k;
        }
        columnsWithEntries += any ? 1 : 0;
    }
    // Every unknown enters some equation.
    EXPECT_EQ(columnsWithEntries, n - GetParam().unusedColumns);
}

void noChange(CVXGibbs&, CVXPhase&, CVXPhase&) {}

INSTANTIATE_TEST_SUITE_P(
    Alcrni, EquationJacobian,
    ::testing::Values(
        JacobianCase{"TwoPhases", noChange},
        JacobianCase{"RefPhaseAmountFromBalance",
                     [](CVXGibbs& g, CVXPhase&, CVXPhase&) { g.RefPhaseAmountFromBalance = 1; }},
        JacobianCase{"SiteRowsTimesAmount",
                     [](CVXGibbs& g, CVXPhase&, CVXPhase&) { g.SiteEquationsWithoutAmount = 0; }},
        JacobianCase{"BalanceAndSiteRowsTimesAmount",
                     [](CVXGibbs& g, CVXPhase&, CVXPhase&) {
                         g.RefPhaseAmountFromBalance = 1;
                         g.SiteEquationsWithoutAmount = 0;
                     }},
        JacobianCase{"TemperatureUnknown", [](CVXGibbs& g, CVXPhase&, CVXPhase&) { g.TemperatureUnknown = true; }, 1},
        JacobianCase{"FixedPhase",
                     [](CVXGibbs&, CVXPhase& fcc, CVXPhase&) {
                         fcc.flags = (fcc.flags & ~CVXPhase::FlagActive) | CVXPhase::FlagFixed;
                         fcc.f = 0.0;
                     }},
        JacobianCase{"FixedMoleFraction",
                     [](CVXGibbs& g, CVXPhase& fcc, CVXPhase&) {
                         const int cr = g.GetElementIndex("CR");
                         fcc.IsFixedElementType[cr] = 1;
                         fcc.Fixed_X[cr] = 0.1;
                     }},
        JacobianCase{"FixedWeightPercent",
                     [](CVXGibbs& g, CVXPhase& fcc, CVXPhase&) {
                         const int cr = g.GetElementIndex("CR");
                         fcc.IsFixedElementType[cr] = 2;
                         fcc.Fixed_X[cr] = 10.0;
                     }},
        JacobianCase{"FixedUFractionTwoElements",
                     [](CVXGibbs& g, CVXPhase& fcc, CVXPhase&) {
                         for (const char* e : {"CR", "AL"}) {
                             fcc.IsFixedElementType[g.GetElementIndex(e)] = 3;
                             fcc.Fixed_X[g.GetElementIndex(e)] = 0.2;
                         }
                     }},
        JacobianCase{"FixedFormulaUnits",
                     [](CVXGibbs&, CVXPhase& fcc, CVXPhase&) {
                         fcc.flags |= CVXPhase::FlagFixedFormulaUnits;
                         fcc.FixedFormulaUnits = 0.3;
                     }},
        JacobianCase{"FixedFormulaUnitsOfBalanceReference",
                     [](CVXGibbs& g, CVXPhase&, CVXPhase& b2) {
                         g.RefPhaseAmountFromBalance = 1;
                         g.SiteEquationsWithoutAmount = 0;
                         b2.flags |= CVXPhase::FlagFixedFormulaUnits;
                         b2.FixedFormulaUnits = 0.3;
                     }},
        JacobianCase{"TemperatureUnknownWithHeldPhase",
                     [](CVXGibbs& g, CVXPhase& fcc, CVXPhase&) {
                         g.TemperatureUnknown = true;
                         Hold(fcc);
                     }},
        JacobianCase{"TemperatureUnknownWithHeldPhaseAndBalance",
                     [](CVXGibbs& g, CVXPhase& fcc, CVXPhase&) {
                         g.TemperatureUnknown = true;
                         g.RefPhaseAmountFromBalance = 1;
                         Hold(fcc);
                     }},
        JacobianCase{"ElementAmountInMoleFraction",
                     [](CVXGibbs& g, CVXPhase& fcc, CVXPhase&) {
                         StepCr(g, CVXGibbs::MoleFraction);
                         Hold(fcc);
                     }},
        JacobianCase{"ElementAmountInWeightPercent",
                     [](CVXGibbs& g, CVXPhase& fcc, CVXPhase&) {
                         StepCr(g, CVXGibbs::WeightPercent);
                         Hold(fcc);
                     }},
        JacobianCase{"ElementAmountWithBalance",
                     [](CVXGibbs& g, CVXPhase& fcc, CVXPhase&) {
                         StepCr(g, CVXGibbs::MoleFraction);
                         g.RefPhaseAmountFromBalance = 1;
                         Hold(fcc);
                     }},
        JacobianCase{"BothUnknownsWithPrecPhases",
                     [](CVXGibbs& g, CVXPhase& fcc, CVXPhase&) {
                         g.TemperatureUnknown = true;
                         StepCr(g, CVXGibbs::WeightPercent);
                         Hold(fcc);
                         g.PrecPhase = &fcc;
                         g.PrecPhase1 = &HoldBcc(g);
                     }},
        JacobianCase{"SignUnknown",
                     [](CVXGibbs&, CVXPhase& fcc, CVXPhase&) {
                         fcc.SignFlags[0] = 1;
                         fcc.SignValues[0] = 0.25;
                     }}),
    [](const ::testing::TestParamInfo<JacobianCase>& info) { return std::string(info.param.name); });

} // namespace

namespace {

class PhaseResiduals : public vx::test::GibbsTest
{
};

// The site-fraction rows of a phase without amount keep the energy gradient
// while they are not multiplied by the amount, and vanish with it otherwise;
// a suspended or dormant phase adds nothing at all.
TEST_F(PhaseResiduals, SiteRowsAmountSwitchAndPhasesOutOfTheSystem)
{
    VX_REQUIRE_TESTDATA(dir, "databases");
    ASSERT_TRUE(Read(QDir(QString::fromStdString(dir)).filePath("alcrni.tdb"), {"AL", "CR", "NI"}, "NI"))
        << printed_.All();
    CVXGibbs& g = Gibbs();
    CVXPhase* fcc = g.GetPhaseHandleByName("FCC_A1", true).unchecked();
    ASSERT_NE(fcc, nullptr);
    for (CVXPhase* p : Phases()) p->flags = (p->flags & ~kStatusBits) | CVXPhase::FlagSuspended;
    fcc->flags = (fcc->flags & ~kStatusBits) | CVXPhase::FlagActive;
    fcc->f = 0.0;
    g.SetupEquilibriumVariables();
    g.ResetSystemVector();
    g.CalcGibbsEnergies();
    const int n = g.NumPrimaryUnknowns + g.NumMultipliers + g.NumSignUnknowns;

    for (const int withoutAmount : {1, 0}) {
        g.SiteEquationsWithoutAmount = withoutAmount;
        std::vector<double> r(static_cast<size_t>(n), 0.0);
        fcc->AddResiduals(r.data());
        for (int j = 0; j < fcc->NumUnknowns; ++j)
            EXPECT_DOUBLE_EQ(r[fcc->SiteFractionPos + j], withoutAmount ? g.EquationScale * fcc->dgm[j] : 0.0)
                << "unknown " << j << " switch " << withoutAmount;
    }

    for (const std::uint32_t out : {CVXPhase::FlagSuspended, CVXPhase::FlagDormant}) {
        fcc->flags |= out;
        std::vector<double> r(static_cast<size_t>(n), 7.0);
        fcc->AddResiduals(r.data());
        g.AssembleJacobian(g.SolverWorkArea->Jacobian.Rows(), n);
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(r[i], 7.0) << i;
            for (int j = 0; j < n; ++j) EXPECT_EQ(g.SolverWorkArea->Jacobian[i][j], 0.0) << i << "," << j;
        }
        fcc->flags &= ~out;
    }
}

} // namespace

namespace {

class ElementAmountColumn : public vx::test::GibbsTest
{
};

// Entered as a mole fraction, the amount of the step element moves the system
// composition by the element's adjust mode; the Jacobian's element-amount
// column of the mass balances is minus that change. Modes 2 and 3 rescale the
// other elements from wherever they stand, so every difference starts from
// the same composition, and around the fraction the element holds there
// (mode 2 normalises, so that is not quite the amount entered).
TEST_F(ElementAmountColumn, MassBalancesFollowTheAdjustMode)
{
    VX_REQUIRE_TESTDATA(dir, "databases");
    ASSERT_TRUE(Read(QDir(QString::fromStdString(dir)).filePath("alcrni.tdb"), {"AL", "CR", "NI"}, "NI"))
        << printed_.All();
    CVXGibbs& g = Gibbs();
    CVXPhase* fcc = g.GetPhaseHandleByName("FCC_A1", true).unchecked();
    ASSERT_NE(fcc, nullptr);
    for (CVXPhase* p : Phases()) p->flags = (p->flags & ~kStatusBits) | CVXPhase::FlagSuspended;
    fcc->flags = (fcc->flags & ~kStatusBits) | CVXPhase::FlagActive;
    fcc->f = 1.0;
    SpreadSiteFractions(*fcc);
    const int al = g.GetElementIndex("AL");
    const int cr = g.GetElementIndex("CR");
    g.ElementAmountUnknown = true;
    g.StepElement = cr;
    g.SetupEquilibriumVariables();
    const int n = g.NumPrimaryUnknowns + g.NumMultipliers + g.NumSignUnknowns;

    for (const int mode : {0, 1, 2, 3, 5}) {
        g.StepElementMode = mode;
        g.SetTotalAmountOfElement(al, 0.15, false, 1, false);
        g.SetTotalAmountOfElement(cr, 0.2, false, mode, false);
        std::vector<double> start;
        for (int e = 0; e < g.Elements.GetSize(); ++e) start.push_back(g.Elements[e].MoleFraction);
        g.CalcGibbsEnergies();
        g.AssembleJacobian(g.SolverWorkArea->Jacobian.Rows(), n);

        const double h = 1e-6;
        const auto fractionsAt = [&](double v) {
            for (int e = 0; e < g.Elements.GetSize(); ++e) g.Elements[e].MoleFraction = start[e];
            g.SetTotalAmountOfElement(cr, v, false, mode, false);
            std::vector<double> b;
            for (int e = 0; e < g.Elements.GetSize(); ++e) b.push_back(g.Elements[e].MoleFraction);
            return b;
        };
        const std::vector<double> plus = fractionsAt(start[cr] + h);
        const std::vector<double> minus = fractionsAt(start[cr] - h);
        EXPECT_EQ(g.CompositionUnit, CVXGibbs::MoleFraction);
        int row = g.NumPrimaryUnknowns;
        for (int l = 0; l < g.ComponentFlags.GetSize(); ++l) {
            if (!g.ComponentFlags[l]) continue;
            const double fd = (plus[l] - minus[l]) / (2.0 * h);
            EXPECT_NEAR(g.SolverWorkArea->Jacobian[row++][0], -fd, 1e-7) << "mode " << mode << " element " << l;
        }
    }
}

} // namespace

namespace {

class HeldPhaseSolve : public vx::test::GibbsTest
{
protected:
    // Fcc of the whole amount and a liquid held at zero amount, both of the
    // system composition with Al at 1e-7 and the given Cr fraction, at T.
    void SetUpFccWithHeldLiquid(double xCr, double T)
    {
        VX_REQUIRE_TESTDATA(dir, "databases");
        ASSERT_TRUE(Read(QDir(QString::fromStdString(dir)).filePath("alcrni.tdb"), {"AL", "CR", "NI"}, "NI"))
            << printed_.All();
        CVXGibbs& g = Gibbs();
        fcc_ = g.GetPhaseHandleByName("FCC_A1", true).unchecked();
        liquid_ = g.GetPhaseHandleByName("LIQUID", true).unchecked();
        ASSERT_TRUE(fcc_ && liquid_);
        g.SetTotalAmountOfElement(g.GetElementIndex("AL"), 1e-7, false, 1, false);
        g.SetTotalAmountOfElement(g.GetElementIndex("CR"), xCr, false, 1, false);
        for (CVXPhase* p : Phases()) p->flags = (p->flags & ~kStatusBits) | CVXPhase::FlagSuspended;
        fcc_->flags = (fcc_->flags & ~kStatusBits) | CVXPhase::FlagActive;
        fcc_->f = 1.0;
        Hold(*liquid_);
        for (CVXPhase* p : {fcc_, liquid_}) {
            for (int s = 0; s < p->GetNumSublattices(); ++s)
                for (int k = 0; k < p->NumConstituentsOn[s]; ++k) {
                    const int e = p->Constituents(s, k);
                    p->y(s, k) = e == g.VacancyIndex ? 1.0 : g.Elements[e].MoleFraction;
                }
            p->CalcMoleFractions(2);
        }
        g.RefPhase = fcc_;
        g.SetTemperatureAndPressure(T, g.Pressure, 2);
        g.Temperature = T;
    }

    // Numbers the unknowns, starts the potentials at those of the fcc phase
    // and runs the Newton solver on the equilibrium equations.
    const VXS_Result* Solve()
    {
        CVXGibbs& g = Gibbs();
        g.SetupEquilibriumVariables();
        g.CalcGibbsEnergies();
        fcc_->UpdateChemicalPotentials();
        CVXSolverWorkArea& w = *g.SolverWorkArea;
        const double S = g.EquationScale;
        const double muRef = fcc_->ChemicalPotentials[g.ReferenceElement];
        w.AmountMultiplier = -S * muRef;
        for (int l = 0; l < g.ComponentFlags.GetSize(); ++l)
            if (g.ComponentFlags[l]) w.ElementPotentials[l] = -S * (fcc_->ChemicalPotentials[l] - muRef);
        const int n = g.NumPrimaryUnknowns + g.NumMultipliers + g.NumSignUnknowns;
        g.GetSystemVector(w.Solution.GetData());
        g.GetPotentialVector(w.Solution.GetData());
        return VXS_Newton(n, static_cast<int>(g.SolverSize), 0, w.Solution.GetData(), w.Step.GetData(),
                          w.Residuals.GetData(), w.Trial.GetData(), w.SavedResiduals.GetData(), w.Pivots.GetData(),
                          w.Jacobian.Rows(), w.Factors.Rows(), 2, 0, g.AccuracyExponent, 0, 0, g.IterationLimit,
                          &CVXGibbs::EquilibriumCallback, &g);
    }

    CVXPhase* fcc_ = nullptr;
    CVXPhase* liquid_ = nullptr;
};

// With the temperature as unknown, a liquid held at zero amount next to fcc
// nickel of the whole amount closes the system at the melting point: 1728 K
// for pure Ni (the published unary value the database carries). Al and Cr at
// 1e-7 each move it by far less than the tolerance.
TEST_F(HeldPhaseSolve, TemperatureConditionFindsTheMeltingPointOfNickel)
{
    SetUpFccWithHeldLiquid(1e-7, 1700.0);
    if (HasFatalFailure() || IsSkipped()) return;
    Gibbs().TemperatureUnknown = true;
    const VXS_Result* r = Solve();
    EXPECT_EQ(r->code, 0) << "residual norm " << r->residualNorm;
    EXPECT_NEAR(Gibbs().Temperature, 1728.0, 0.5);
    EXPECT_EQ(liquid_->f, 0.0);
}

// The two conditions are inverse to each other: the solidus temperature found
// for 5 % Cr, held fixed, gives back 5 % Cr when the Cr amount is the unknown
// (started at 3 %).
TEST_F(HeldPhaseSolve, ElementAmountConditionInvertsTheTemperatureCondition)
{
    SetUpFccWithHeldLiquid(0.05, 1700.0);
    if (HasFatalFailure() || IsSkipped()) return;
    CVXGibbs& g = Gibbs();
    const int cr = g.GetElementIndex("CR");
    g.TemperatureUnknown = true;
    const VXS_Result* r = Solve();
    ASSERT_EQ(r->code, 0) << "residual norm " << r->residualNorm;
    const double solidus = g.Temperature;
    EXPECT_LT(solidus, 1728.0);

    SetUpFccWithHeldLiquid(0.03, solidus);
    g.ElementAmountUnknown = true;
    g.StepElement = cr;
    r = Solve();
    EXPECT_EQ(r->code, 0) << "residual norm " << r->residualNorm;
    EXPECT_NEAR(g.Elements[cr].MoleFraction, 0.05, 1e-7);
    EXPECT_DOUBLE_EQ(g.Temperature, solidus);
}

} // namespace
