// Identities of a single-phase equilibrium, for every phase of the public and
// shipped databases: the phase alone at a composition it can take (the one of
// random site fractions), solved for its internal equilibrium. There the
// potentials are the tangent plane: sum x_i mu_i = Gm, their changes obey
// Gibbs-Duhem in temperature and in composition, and they are the slope of
// the equilibrium energy along the compositions the phase can take.
#include "../phase/identity_fixture.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <sstream>
#include <string>
#include <vector>

namespace {

using vx::test::IdentityTest;

// Temperature step of the differences of equilibrium potentials: wide, as the
// potentials carry the solver's tolerance.
constexpr double kStepT = 0.5;
// Step along a composition path, relative to the smaller of the two site
// fractions it moves.
constexpr double kStepY = 1e-3;

class SinglePhaseEquilibrium : public IdentityTest
{
protected:
    // What one solved equilibrium gives.
    struct State
    {
        double G = 0.0; // J per mole of atoms
        std::vector<double> mu;
        std::vector<double> x;
    };

    // Solves the phase alone at composition x (vacancy excluded) and T;
    // fails the test when the solver does.
    State Solve(const std::vector<double>& x, double T)
    {
        CVXGibbs& g = G();
        const int n = g.Elements.GetSize();
        // From nothing up, so that the balance of the reference element never
        // goes below zero on the way.
        for (double fill : {0.0, 1.0})
            for (int i = 0; i < n; ++i)
                if (i != g.VacancyIndex && i != g.ReferenceElement)
                    EXPECT_TRUE(
                        g.SetTotalAmountOfElementByName(g.Elements[i].Name, fill * x[static_cast<size_t>(i)], false, 1))
                        << printed_.All();
        g.SetTemperature(T, true);
        g.SetAllStartValues(0);
        const int status = g.CalcEquilibrium(1, 0x10000);
        EXPECT_LE(status, 0) << "no equilibrium at " << T << " K";
        State state;
        state.G = g.SystemGibbsEnergy;
        state.mu.assign(g.SystemChemicalPotentials.GetData(), g.SystemChemicalPotentials.GetData() + n);
        state.x.assign(n, 0.0);
        for (int i = 0; i < n; ++i)
            if (i != g.VacancyIndex) state.x[static_cast<size_t>(i)] = g.Elements[i].MoleFraction;
        return state;
    }

    // Sum over the elements (vacancy excluded) of a[i] * b[i].
    double Dot(const std::vector<double>& a, const std::vector<double>& b) const
    {
        double sum = 0.0;
        for (size_t i = 0; i < a.size(); ++i)
            if (static_cast<int>(i) != Gibbs().VacancyIndex) sum += a[i] * b[i];
        return sum;
    }

    // Each drawn composition at each clear temperature.
    template <class Body>
    void ForEachComposition(int points, Body body)
    {
        int point = 0;
        for (const SiteFractions& y : RandomSiteFractions(points)) {
            const std::vector<double> x = MoleFractions(y);
            for (double T : ClearTemperatures(kStepT, {500.0, 1200.0})) {
                std::ostringstream where;
                where << "point " << point << " at " << T << " K";
                SCOPED_TRACE(where.str());
                body(y, x, T);
                if (HasFatalFailure()) return;
            }
            ++point;
        }
    }

    // The changes of the mole fractions (vacancy excluded) that moving kStepY
    // between two constituents of a sublattice gives, for every such pair,
    // as the pair of compositions on either side of y.
    std::vector<std::pair<std::vector<double>, std::vector<double>>> CompositionMoves(const SiteFractions& y)
    {
        std::vector<std::pair<std::vector<double>, std::vector<double>>> moves;
        for (size_t s = 0; s < y.size(); ++s)
            for (size_t a = 0; a + 1 < y[s].size(); ++a) {
                const double step = kStepY * std::min(y[s][a], y[s][a + 1]);
                SiteFractions plus = y, minus = y;
                plus[s][a] += step;
                plus[s][a + 1] -= step;
                minus[s][a] -= step;
                minus[s][a + 1] += step;
                moves.emplace_back(MoleFractions(plus), MoleFractions(minus));
            }
        MoleFractions(y);
        return moves;
    }

    // Two compositions the phase can take on either side of y, along the
    // first move that changes the mole fractions; empty for a compound of
    // fixed composition.
    std::vector<std::vector<double>> CompositionPath(const SiteFractions& y)
    {
        for (const auto& [plus, minus] : CompositionMoves(y)) {
            double change = 0.0;
            for (size_t i = 0; i < plus.size(); ++i) change += std::fabs(plus[i] - minus[i]);
            if (change > 1e-9) return {plus, minus};
        }
        return {};
    }

    // Whether the phase alone fixes every chemical potential, from its
    // statements, before any database is opened: the composition changes
    // that moves between the constituents of a sublattice give span all
    // changes of its elements. A compound of restricted composition leaves
    // some potentials open, and the system refuses the equilibrium ("unknown
    // global chemical potential").
    static bool FixesEveryPotential(const vx::test::PhaseModel& model)
    {
        std::vector<std::string> elements;
        for (const auto& sublattice : model.constituents)
            for (const std::string& name : sublattice)
                if (name != "VA" && std::find(elements.begin(), elements.end(), name) == elements.end())
                    elements.push_back(name);
        // Mole fractions at site fractions y: sites times fraction per element
        // over the atoms of the formula.
        const auto fractions = [&](const std::vector<std::vector<double>>& y) {
            std::vector<double> x(elements.size(), 0.0);
            double atoms = 0.0;
            for (size_t s = 0; s < y.size(); ++s)
                for (size_t k = 0; k < y[s].size(); ++k) {
                    const std::string& name = model.constituents[s][k];
                    if (name == "VA") continue;
                    const double n = model.sites[s] * y[s][k];
                    x[static_cast<size_t>(std::find(elements.begin(), elements.end(), name) - elements.begin())] += n;
                    atoms += n;
                }
            for (double& v : x) v /= atoms;
            return x;
        };
        // At an inner point of every sublattice, moves of a small step.
        std::vector<std::vector<double>> y;
        for (const auto& sublattice : model.constituents) {
            y.emplace_back();
            for (size_t k = 0; k < sublattice.size(); ++k) y.back().push_back((1.0 + 0.1 * k) / sublattice.size());
            double sum = 0.0;
            for (double v : y.back()) sum += v;
            for (double& v : y.back()) v /= sum;
        }
        std::vector<std::vector<double>> basis;
        for (size_t s = 0; s < y.size(); ++s)
            for (size_t a = 0; a + 1 < y[s].size(); ++a) {
                auto plus = y, minus = y;
                plus[s][a] += 1e-4;
                plus[s][a + 1] -= 1e-4;
                minus[s][a] -= 1e-4;
                minus[s][a + 1] += 1e-4;
                const std::vector<double> xPlus = fractions(plus), xMinus = fractions(minus);
                std::vector<double> v(elements.size());
                for (size_t i = 0; i < v.size(); ++i) v[i] = xPlus[i] - xMinus[i];
                for (const auto& b : basis) {
                    double dot = 0.0;
                    for (size_t i = 0; i < v.size(); ++i) dot += v[i] * b[i];
                    for (size_t i = 0; i < v.size(); ++i) v[i] -= dot * b[i];
                }
                double norm = 0.0;
                for (double d : v) norm += d * d;
                if (norm > 1e-18) { // changes of 1e-4 leave norms near 1e-8
                    for (double& d : v) d /= std::sqrt(norm);
                    basis.push_back(std::move(v));
                }
            }
        return basis.size() + 1 == elements.size();
    }

    // Loads the case; skips, before opening the database, a phase that does
    // not fix every potential.
    void LoadSolvable()
    {
        const auto model = vx::test::DatabasePhaseModel(GetParam().path, GetParam().phase);
        ASSERT_TRUE(model) << "no PHASE and CONSTITUENT statements of " << Name();
        if (!FixesEveryPotential(*model))
            GTEST_SKIP() << "not applicable: " << Name()
                         << " alone does not fix every chemical potential (restricted composition)";
        ASSERT_NO_FATAL_FAILURE(Load());
        if (IsSkipped()) return;
        // The statements as read here are the phase the engine made.
        ASSERT_EQ(static_cast<int>(model->constituents.size()), Phase().GetNumSublattices());
        for (int s = 0; s < Phase().GetNumSublattices(); ++s)
            ASSERT_EQ(static_cast<int>(model->constituents[static_cast<size_t>(s)].size()), Phase().NumConstituentsOn[s]);
    }
};

TEST_P(SinglePhaseEquilibrium, MoleFractionsWithoutVacanciesSumToOne)
{
    ASSERT_NO_FATAL_FAILURE(LoadSolvable());
    if (IsSkipped()) return;
    ForEachComposition(2, [&](const SiteFractions&, const std::vector<double>& x, double T) {
        const State state = Solve(x, T);
        double system = 0.0, phase = 0.0;
        for (int i = 0; i < G().Elements.GetSize(); ++i)
            if (i != G().VacancyIndex) {
                system += state.x[static_cast<size_t>(i)];
                phase += Phase().x[i];
            }
        EXPECT_NEAR(system, 1.0, 1e-12);
        EXPECT_NEAR(phase, 1.0, 1e-12);
        EXPECT_NEAR(Phase().f, 1.0, 1e-9);
    });
}

TEST_P(SinglePhaseEquilibrium, PotentialsWeightedByMoleFractionsSumToTheMolarGibbsEnergy)
{
    ASSERT_NO_FATAL_FAILURE(LoadSolvable());
    if (IsSkipped()) return;
    ForEachComposition(2, [&](const SiteFractions&, const std::vector<double>& x, double T) {
        const State state = Solve(x, T);
        EXPECT_NEAR(Dot(state.x, state.mu), state.G, 1e-9 * std::fabs(state.G) + 1e-6);
        EXPECT_NEAR(Phase().gm, state.G, 1e-9 * std::fabs(state.G) + 1e-6);
    });
}

// sum x_i dmu_i/dT = -S at fixed composition and pressure; the entropy of
// the phase at its internal equilibrium.
TEST_P(SinglePhaseEquilibrium, PotentialsObeyGibbsDuhemInTemperature)
{
    ASSERT_NO_FATAL_FAILURE(LoadSolvable());
    if (IsSkipped()) return;
    ForEachComposition(2, [&](const SiteFractions&, const std::vector<double>& x, double T) {
        Solve(x, T);
        const double S = PhaseValue("SMP");
        const State plus = Solve(x, T + kStepT);
        const State minus = Solve(x, T - kStepT);
        std::vector<double> dmu(plus.mu.size());
        for (size_t i = 0; i < dmu.size(); ++i) dmu[i] = (plus.mu[i] - minus.mu[i]) / (2.0 * kStepT);
        EXPECT_NEAR(Dot(x, dmu), -S, 1e-5 * std::fabs(S) + 1e-4);
    });
}

// sum x_i dmu_i = 0 along a composition path at fixed T and p.
TEST_P(SinglePhaseEquilibrium, PotentialsObeyGibbsDuhemInComposition)
{
    ASSERT_NO_FATAL_FAILURE(LoadSolvable());
    if (IsSkipped()) return;
    ForEachComposition(2, [&](const SiteFractions& y, const std::vector<double>& x, double T) {
        const auto path = CompositionPath(y);
        if (path.empty()) return; // a compound of fixed composition
        const State plus = Solve(path[0], T);
        const State minus = Solve(path[1], T);
        const State centre = Solve(x, T);
        std::vector<double> dmu(plus.mu.size());
        double size = 0.0;
        for (size_t i = 0; i < dmu.size(); ++i) {
            dmu[i] = plus.mu[i] - minus.mu[i];
            if (static_cast<int>(i) != G().VacancyIndex) size += std::fabs(centre.x[i] * dmu[i]);
        }
        EXPECT_NEAR(Dot(centre.x, dmu), 0.0, 1e-5 * size + 1e-5);
    });
}

// dG = sum mu_i dx_i along the path: the potentials are the slope of the
// equilibrium energy, whatever the phase's sublattices.
TEST_P(SinglePhaseEquilibrium, PotentialsAreTheSlopeOfTheEquilibriumGibbsEnergy)
{
    ASSERT_NO_FATAL_FAILURE(LoadSolvable());
    if (IsSkipped()) return;
    ForEachComposition(2, [&](const SiteFractions& y, const std::vector<double>& x, double T) {
        const auto path = CompositionPath(y);
        if (path.empty()) return;
        const State plus = Solve(path[0], T);
        const State minus = Solve(path[1], T);
        const State centre = Solve(x, T);
        std::vector<double> dx(x.size());
        double size = 0.0;
        for (size_t i = 0; i < dx.size(); ++i) {
            dx[i] = plus.x[i] - minus.x[i];
            if (static_cast<int>(i) != G().VacancyIndex) size += std::fabs(centre.mu[i] * dx[i]);
        }
        EXPECT_NEAR(plus.G - minus.G, Dot(centre.mu, dx), 1e-6 * size + 1e-5);
    });
}

INSTANTIATE_TEST_SUITE_P(EveryPhase, SinglePhaseEquilibrium, ::testing::ValuesIn(vx::test::IdentityCases()),
                         vx::test::IdentityCaseName);

} // namespace
