// The Jacobian of the equilibrium equations against central finite
// differences of the residuals, column by column, for the equation-system
// switches and the constraints a phase can carry. The residuals and the
// Jacobian are assembled the way the solver's callback does it: unknowns into
// the system, Gibbs energies evaluated, every taking-part phase's share.

#include "../gibbs/gibbs_fixture.h"

#include "gibbs/CVXSolverWorkArea.h"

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
    // Spreads the site fractions of every sublattice over its constituents
    // unevenly, so that no fraction is near a bound.
    static void SpreadSiteFractions(CVXPhase& phase)
    {
        for (int s = 0; s < phase.GetNumSublattices(); ++s) {
            const int c = phase.NumConstituentsOn[s];
            double sum = 0.0;
            for (int k = 0; k < c; ++k) sum += 1.0 + k + 0.5 * s;
            for (int k = 0; k < c; ++k) phase.y(s, k) = (1.0 + k + 0.5 * s) / sum;
        }
        phase.CalcMoleFractions(2);
    }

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
