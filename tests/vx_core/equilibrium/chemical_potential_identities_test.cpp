// Chemical potentials after converged equilibria on the public databases:
// G_m = sum x_i mu_i in every stable phase and for the system, and
// Gibbs-Duhem (sum X_i dmu_i = 0 at constant T and P) between two close
// compositions. Whatever route found the potentials, the run reports no
// error about them.
#include "../gibbs/gibbs_fixture.h"
#include "equilibrium_conditions.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

using vx::test::GibbsTest;

struct PotentialCase
{
    const char* name;
    const char* database;
    std::vector<const char*> elements; // the first is the reference element
    std::vector<std::pair<const char*, double>> content;
    bool weightPercent;
    double T;
};

std::ostream& operator<<(std::ostream& os, const PotentialCase& c) { return os << c.name; }

class ChemicalPotentialIdentities : public GibbsTest, public ::testing::WithParamInterface<PotentialCase>
{
protected:
    bool Calculate(const std::vector<std::pair<const char*, double>>& content, bool weightPercent, double T)
    {
        CVXGibbs& g = Gibbs();
        for (const auto& [element, value] : content)
            if (!g.SetTotalAmountOfElementByName(element, value, weightPercent, 1)) return false;
        g.SetTemperature(T, true);
        g.SetAllStartValues(0);
        return g.CalcEquilibrium(1, 0x10000) <= 0;
    }
};

TEST_P(ChemicalPotentialIdentities, HoldAfterEveryConvergedEquilibrium)
{
    VX_REQUIRE_TESTDATA(databases, "databases");
    const PotentialCase& c = GetParam();
    std::vector<const char*> selected = c.elements;
    selected.push_back("VA");
    ASSERT_TRUE(Read(QString::fromStdString(databases) + "/" + c.database, selected, c.elements.front()))
        << printed_.All();
    CVXGibbs& g = Gibbs();
    ASSERT_TRUE(Calculate(c.content, c.weightPercent, c.T)) << printed_.All();
    EXPECT_FALSE(vx::test::CheckEquilibriumConditions(g, false).empty());
    EXPECT_EQ(printed_.In(vx::io::CalcError), "");

    // Gibbs-Duhem: a little more of the first solute, at mole fractions.
    const int n = g.GetNumElements();
    std::vector<double> X(static_cast<size_t>(n)), mu(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        X[static_cast<size_t>(i)] = g.Elements[i].MoleFraction;
        mu[static_cast<size_t>(i)] = g.SystemChemicalPotentials[i];
    }
    const char* solute = c.content.front().first;
    const int e = g.GetElementIndex(solute);
    ASSERT_GE(e, 0);
    std::vector<std::pair<const char*, double>> moved;
    for (const auto& [element, value] : c.content) {
        (void)value;
        const int i = g.GetElementIndex(element);
        moved.emplace_back(element, X[static_cast<size_t>(i)] + (i == e ? 1e-4 : 0.0));
    }
    ASSERT_TRUE(Calculate(moved, false, c.T)) << printed_.All();
    vx::test::CheckEquilibriumConditions(g, false);
    double sum = 0.0, scale = 0.0;
    for (int i = 0; i < n; ++i) {
        if (i == g.VacancyIndex) continue;
        const double mean = 0.5 * (X[static_cast<size_t>(i)] + g.Elements[i].MoleFraction);
        const double dmu = g.SystemChemicalPotentials[i] - mu[static_cast<size_t>(i)];
        sum += mean * dmu;
        scale += std::fabs(mean * dmu);
    }
    EXPECT_GT(scale, 0.0);
    EXPECT_NEAR(sum, 0.0, 1e-4 * scale + 1e-9);
    EXPECT_EQ(printed_.In(vx::io::CalcError), "");
}

// The database's electron "/-", selected as its default system elements
// ask: no selected phase holds it, so it is no component, its potential is
// not missing and the others are those of the stable phases.
TEST_F(ChemicalPotentialIdentities, AnElementNoPhaseHoldsLeavesThePotentialsDetermined)
{
    VX_REQUIRE_TESTDATA(databases, "databases");
    ASSERT_TRUE(Read(QString::fromStdString(databases) + "/alzn_mey.tdb", {"AL", "ZN", "VA", "/-"}, "AL"))
        << printed_.All();
    ASSERT_TRUE(Calculate({{"ZN", 0.3}}, false, 700.0)) << printed_.All();
    EXPECT_EQ(printed_.In(vx::io::CalcError), "");
    CVXGibbs& g = Gibbs();
    int stable = 0;
    for (CVXPhase* p : Phases()) {
        if (!(p->flags & CVXPhase::FlagActive) || !(p->f > 0.0)) continue;
        ++stable;
        double gm = 0.0;
        for (int i = 0; i < g.GetNumElements(); ++i)
            if (i != g.VacancyIndex) gm += p->x[i] * g.SystemChemicalPotentials[i];
        EXPECT_NEAR(p->gm, gm, vx::test::kPotentialIdentityTolerance * std::fabs(p->gm));
    }
    EXPECT_EQ(stable, 1);
}

const PotentialCase kCases[] = {
    {"AlZnFcc", "alzn_mey.tdb", {"AL", "ZN"}, {{"ZN", 0.3}}, false, 700.0},
    {"AlZnLiquid", "alzn_mey.tdb", {"AL", "ZN"}, {{"ZN", 0.5}}, false, 900.0},
    {"AlZnZnRich", "alzn_mey.tdb", {"AL", "ZN"}, {{"ZN", 0.9}}, false, 500.0},
    {"FeCrCAustenite", "ccrfe.TDB", {"FE", "CR", "C"}, {{"CR", 0.1}, {"C", 0.02}}, false, 1100.0},
    {"FeCrCCarbides", "ccrfe.TDB", {"FE", "CR", "C"}, {{"CR", 0.05}, {"C", 0.01}}, false, 900.0},
    {"FeCrCHighCr", "ccrfe.TDB", {"FE", "CR", "C"}, {{"CR", 0.2}, {"C", 0.05}}, false, 1300.0},
    {"AlMgSiSolid", "cost507r.TDB", {"AL", "MG", "SI"}, {{"MG", 5.0}, {"SI", 1.0}}, true, 773.15},
    {"AlMgSiLiquid", "cost507r.TDB", {"AL", "MG", "SI"}, {{"MG", 5.0}, {"SI", 1.0}}, true, 923.15},
    {"AlMgSiLean", "cost507r.TDB", {"AL", "MG", "SI"}, {{"MG", 1.0}, {"SI", 0.5}}, true, 800.0},
};

INSTANTIATE_TEST_SUITE_P(PublicDatabases, ChemicalPotentialIdentities, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<PotentialCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
