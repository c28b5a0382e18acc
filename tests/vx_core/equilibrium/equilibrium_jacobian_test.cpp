// The analytic Jacobian of the equilibrium equations against forward
// differences of the residuals, and the size of the equation system, for
// every layout of the unknowns: fixed conditions, free temperature, free
// content and the reference phase's amount taken from the amount balance.
#include "../gibbs/gibbs_fixture.h"

#include "api/vx_core.h"
#include "numerics/solver_result.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using vx::test::GibbsTest;

struct Content
{
    const char* element;
    double moleFraction;
};

struct JacobianSystem
{
    const char* name;
    bool realDatabase; // file in the test databases, else a fixture
    const char* file;
    const char* reference;
    std::vector<Content> contents;
    double T;
    std::vector<const char*> active; // the first one takes the larger amount
    // Unknowns with fixed conditions, counted by hand: per active phase its
    // amount, per constituent its site fraction and per sublattice a
    // site-balance multiplier; a potential per element except the reference
    // element and the vacancy; one multiplier for the sum of the amounts.
    int count;
};

// Ideal lens: 2 amounts + 4 fractions + 2 balances + 1 potential + 1 = 10.
// Eutectic, LIQUID + SOLA: 2 + (2 + 1) + 2 + 1 + 1 = 9.
// Ternary, LIQUID (A,B,C) + SOLID (A,B)(C,VA): 2 + 7 + 3 + 2 + 1 = 15.
// Fe-Cr-C, BCC_A2 (CR,FE)(C,VA) + CEMENTITE (CR,FE)(C): 2 + 7 + 4 + 2 + 1 = 16.
const JacobianSystem kSystems[] = {
    {"IdealLens", false, "ideal_lens.tdb", "A", {{"B", 0.5}}, 1100.0, {"LIQUID", "SOLID"}, 10},
    {"SimpleEutectic", false, "simple_eutectic.tdb", "A", {{"B", 0.3}}, 900.0, {"LIQUID", "SOLA"}, 9},
    {"TernaryInterstitial", false, "ternary_interstitial.tdb", "A", {{"B", 0.3}, {"C", 0.2}}, 1000.0,
     {"LIQUID", "SOLID"}, 15},
    {"FeCrC", true, "ccrfe.TDB", "FE", {{"CR", 0.01}, {"C", 0.02}}, 900.0, {"BCC_A2", "CEMENTITE"}, 16},
};

struct Layout
{
    const char* name;
    bool freeTemperature;
    bool freeContent; // of the first element in the contents
    bool amountFromBalance;
    int extra; // unknowns beyond the fixed-condition count
};

// A free condition brings its value and its multiplier; the reference
// phase's amount from the balance drops that amount and the multiplier of
// the amount sum.
const Layout kLayouts[] = {
    {"Fixed", false, false, false, 0},
    {"FreeTemperature", true, false, false, 2},
    {"FreeContent", false, true, false, 2},
    {"FreeTemperatureAndContent", true, true, false, 4},
    {"AmountFromBalance", false, false, true, -2},
};

class EquilibriumJacobian : public GibbsTest,
                            public ::testing::WithParamInterface<std::tuple<JacobianSystem, Layout>>
{
};

TEST_P(EquilibriumJacobian, AnalyticEqualsForwardDifferences)
{
    const auto& [s, layout] = GetParam();
    QString path = QString::fromUtf8(VX_TESTS_DIR) + "/vx_core/equilibrium/fixtures/" + s.file;
    if (s.realDatabase) {
        VX_REQUIRE_TESTDATA(databases, "databases");
        path = QString::fromStdString(databases) + "/" + s.file;
    }
    std::vector<const char*> elements = {"VA", s.reference};
    for (const Content& c : s.contents) elements.push_back(c.element);
    ASSERT_TRUE(Read(path, elements, s.reference)) << printed_.All();
    CVXGibbs& g = Gibbs();
    for (const Content& c : s.contents)
        ASSERT_TRUE(g.SetTotalAmountOfElementByName(c.element, c.moleFraction, false, 1));
    g.SetTemperature(s.T, true);
    g.SetAllStartValues(0);

    // Only the listed phases take part, with amounts 0.7 and 0.3 and equal
    // site fractions: far from the bounds, where forward differences with
    // their step of 1.5e-7 stay accurate.
    for (CVXPhase* p : Phases()) {
        p->flags &= ~static_cast<std::uint32_t>(CVXPhase::FlagActive | CVXPhase::FlagFixed);
        p->f = 0.0;
    }
    for (size_t k = 0; k < s.active.size(); ++k) {
        CVXPhase* p = g.GetPhaseHandleByName(s.active[k], true).unchecked();
        ASSERT_TRUE(p) << s.active[k];
        p->flags = (p->flags | CVXPhase::FlagActive) & ~static_cast<std::uint32_t>(CVXPhase::FlagSuspended);
        p->f = k == 0 ? 0.7 : 0.3;
        for (int sub = 0; sub < p->GetNumSublattices(); ++sub)
            for (int j = 0; j < p->NumConstituentsOn[sub]; ++j) p->y(sub, j) = 1.0 / p->NumConstituentsOn[sub];
        p->CalcMoleFractions(2);
    }

    g.TemperatureUnknown = layout.freeTemperature;
    g.ElementAmountUnknown = layout.freeContent;
    g.StepElement = g.GetElementIndex(s.contents.front().element);
    g.RefPhaseAmountFromBalance = layout.amountFromBalance ? 1 : 0;
    g.SelectReferencePhase();
    g.SetupEquilibriumVariables();
    const int n = g.NumPrimaryUnknowns + g.NumMultipliers + g.NumSignUnknowns;
    EXPECT_EQ(n, s.count + layout.extra);
    ASSERT_GT(n, 0);
    g.SetupSolverWorkArea(static_cast<unsigned int>(n + 10));
    ASSERT_TRUE(g.SolverWorkArea);

    std::vector<double> x(static_cast<size_t>(n + 10), 0.0);
    g.GetSystemVector(x.data());
    g.GetPotentialVector(x.data());
    // Multipliers of a plausible size, so that every term of the equations
    // weighs in.
    for (int i = g.NumPrimaryUnknowns; i < n; ++i) x[static_cast<size_t>(i)] = -1000.0 * (1 + i % 3);

    std::vector<double> f(static_cast<size_t>(n)), trial(static_cast<size_t>(n));
    std::vector<std::vector<double>> numerical(static_cast<size_t>(n), std::vector<double>(static_cast<size_t>(n)));
    std::vector<std::vector<double>> analytic = numerical;
    std::vector<double*> numericalRows, analyticRows;
    for (int i = 0; i < n; ++i) {
        numericalRows.push_back(numerical[static_cast<size_t>(i)].data());
        analyticRows.push_back(analytic[static_cast<size_t>(i)].data());
    }

    // The residuals at x, the differences through the solver's callback on
    // this system, then the analytic Jacobian at the same x.
    vx::numerics::record().user = &g;
    ASSERT_EQ(g.CalcSystemResiduals(x.data(), f.data()), 1);
    VXS_numjaco(n, n, x.data(), numericalRows.data(), f.data(), trial.data(), &CVXGibbs::EquilibriumCallback);
    ASSERT_EQ(g.CalcSystemJacobian(x.data(), analyticRows.data()), 1);
    vx::numerics::record().user = nullptr;

    // Not vacuous: the equations couple every unknown to some residual.
    int nonzero = 0;
    for (const auto& row : analytic)
        nonzero += static_cast<int>(std::count_if(row.begin(), row.end(), [](double v) { return v != 0.0; }));
    EXPECT_GT(nonzero, n);

    // Relative to the largest entry of the row: rows mix energies (~1e4) with
    // fractions (~1), and an entry that is exactly zero carries the
    // rounding noise of its row in the differences.
    for (int i = 0; i < n; ++i) {
        const auto& row = analytic[static_cast<size_t>(i)];
        double scale = 0.0;
        for (double v : row) scale = std::max(scale, std::fabs(v));
        for (int j = 0; j < n; ++j)
            EXPECT_NEAR(numerical[static_cast<size_t>(i)][static_cast<size_t>(j)], row[static_cast<size_t>(j)],
                        1e-5 * std::max(scale, 1.0))
                << "row " << i << ", column " << j;
    }
}

INSTANTIATE_TEST_SUITE_P(Systems, EquilibriumJacobian,
                         ::testing::Combine(::testing::ValuesIn(kSystems), ::testing::ValuesIn(kLayouts)),
                         [](const ::testing::TestParamInfo<std::tuple<JacobianSystem, Layout>>& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

} // namespace
