// The equilibrium is the global minimum of the Gibbs energy over the selected
// phases. The oracle is brute force: every phase's molar Gibbs energy is
// sampled over its site fractions, the lower convex hull of all samples
// against the mole fraction is the best two-phase (or one-phase) state the
// samples allow, and the engine's state must lie on or below it. At the
// engine's potentials no sample may have a positive driving force. The
// points also satisfy the equilibrium identities: G_m = sum x_i mu_i for
// every stable phase, the mass balance, Gibbs-Duhem and fractions in [0, 1].
#include "../gibbs/gibbs_fixture.h"

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

using vx::test::GibbsTest;

constexpr double kR = 8.31451;
constexpr int kQuiet = 0x10000;

struct Sample
{
    double x;  // mole fraction of the second element
    double G;  // J per mole of atoms
};

// Site-fraction vectors of one sublattice with n constituents on the simplex
// grid of step 1/m, the corners moved off zero to the smallest fraction.
std::vector<std::vector<double>> simplexGrid(int n, int m)
{
    std::vector<std::vector<double>> out;
    std::vector<int> k(static_cast<size_t>(n), 0);
    const auto store = [&] {
        std::vector<double> y(static_cast<size_t>(n));
        double sum = 0.0;
        for (int i = 0; i < n; ++i) sum += y[i] = std::max(1e-12, static_cast<double>(k[i]) / m);
        for (double& v : y) v /= sum;
        out.push_back(std::move(y));
    };
    // Compositions of m into n parts.
    const auto recurse = [&](auto& self, int i, int left) -> void {
        if (i == n - 1) {
            k[i] = left;
            store();
            return;
        }
        for (int v = 0; v <= left; ++v) {
            k[i] = v;
            self(self, i + 1, left - v);
        }
    };
    recurse(recurse, 0, m);
    return out;
}

// Every sublattice's constitution from its grid (the Cartesian product), plus
// random constitutions when several sublattices mix.
std::vector<std::vector<std::vector<double>>> constitutions(const CVXPhase& phase, std::mt19937& rng)
{
    const int S = phase.GetNumSublattices();
    int mixed = 0;
    for (int s = 0; s < S; ++s) mixed += phase.NumConstituentsOn[s] > 1 ? 1 : 0;
    // A fine grid for one mixed sublattice; with several, grids coarse
    // enough that their product stays near kLattice points.
    constexpr double kLattice = 4000.0;
    const auto gridSize = [](int n, int m) {
        double points = 1.0;
        for (int i = 1; i < n; ++i) points = points * (m + i) / i;
        return points;
    };
    int m = mixed == 1 ? 2000 : 40;
    const auto total = [&](int step) {
        double product = 1.0;
        for (int s = 0; s < S; ++s) product *= gridSize(phase.NumConstituentsOn[s], step);
        return product;
    };
    while (m > 2 && total(m) > (mixed == 1 ? 2001.0 : kLattice)) --m;
    std::vector<std::vector<std::vector<double>>> perSublattice;
    for (int s = 0; s < S; ++s) perSublattice.push_back(simplexGrid(phase.NumConstituentsOn[s], m));
    std::vector<std::vector<std::vector<double>>> out(1);
    for (int s = 0; s < S; ++s) {
        std::vector<std::vector<std::vector<double>>> next;
        for (const auto& head : out)
            for (const auto& y : perSublattice[s]) {
                next.push_back(head);
                next.back().push_back(y);
            }
        out = std::move(next);
    }
    if (mixed > 1) {
        std::exponential_distribution<double> e(1.0);
        for (int r = 0; r < 3000; ++r) {
            std::vector<std::vector<double>> c;
            for (int s = 0; s < S; ++s) {
                std::vector<double> y(static_cast<size_t>(phase.NumConstituentsOn[s]));
                double sum = 0.0;
                // Cubed exponentials favour the near-pure corners, where the
                // ordered and stoichiometric minima lie.
                for (double& v : y) sum += v = std::pow(e(rng), 3.0) + 1e-12;
                for (double& v : y) v /= sum;
                c.push_back(std::move(y));
            }
            out.push_back(std::move(c));
        }
    }
    return out;
}

// The lower convex hull of the samples, sorted by x.
std::vector<Sample> lowerHull(std::vector<Sample> points)
{
    std::sort(points.begin(), points.end(), [](const Sample& a, const Sample& b) {
        return a.x < b.x || (a.x == b.x && a.G < b.G);
    });
    std::vector<Sample> hull;
    for (const Sample& p : points) {
        while (hull.size() >= 2) {
            const Sample& a = hull[hull.size() - 2];
            const Sample& b = hull.back();
            if ((b.x - a.x) * (p.G - a.G) - (b.G - a.G) * (p.x - a.x) <= 0.0)
                hull.pop_back();
            else
                break;
        }
        if (!hull.empty() && hull.back().x == p.x) continue;
        hull.push_back(p);
    }
    return hull;
}

double hullAt(const std::vector<Sample>& hull, double x)
{
    for (size_t i = 1; i < hull.size(); ++i)
        if (x <= hull[i].x) {
            const Sample& a = hull[i - 1];
            const Sample& b = hull[i];
            return a.G + (b.G - a.G) * (x - a.x) / (b.x - a.x);
        }
    return hull.empty() ? 0.0 : hull.back().G;
}

struct BinarySystem
{
    const char* database;
    const char* first; // reference element
    const char* second;
    std::vector<const char*> phases;
    double Tlow, Thigh; // K
    // Vacancies on the substitutional sublattices of the ordered bcc phases
    // of Al-Ni are not yet counted right in the mole fractions; their
    // samples are left out until they are.
    bool skipVacancySamples = false;
    double convergedShare = 1.0;
    // Temperatures of the grid; fewer where each equilibrium is costly.
    int temperatures = 10;
};

// The eight binary public databases with every phase they define, over
// temperatures from the solid state to above the liquidus, and the share of
// their grid points at which the run must converge. Runs that fail end with
// an error, never with a wrong state; those left are runs with near-pure
// phases (site fractions under 1e-3) at the lower temperatures, whose
// constitution solves still reach the iteration limit.
const BinarySystem kBinaries[] = {
    {"agcu.TDB", "AG", "CU", {"LIQUID", "BCC_A2", "FCC_A1", "HCP_A3"}, 600.0, 1500.0, false, 0.95},
    {"alzn_mey.tdb", "AL", "ZN", {"LIQUID", "FCC_A1", "HCP_A3"}, 350.0, 1000.0, false, 0.95},
    {"alfe.tdb",
     "AL",
     "FE",
     {"LIQUID", "BCC_A2", "B2_BCC", "FCC_A1", "HCP_A3", "AL2FE", "AL13FE4", "AL5FE2", "AL5FE4"},
     500.0,
     1900.0,
     false,
     0.85},
    {"alni_dupin_2001.tdb",
     "AL",
     "NI",
     {"LIQUID", "AL3NI1", "AL3NI2", "AL3NI5", "BCC_A2", "BCC_B2", "FCC_A1", "FCC_L12"},
     600.0,
     2000.0,
     true,
     0.9,
     6},
    {"cumg.tdb", "CU", "MG", {"LIQUID", "FCC_A1", "HCP_A3", "CU2MG", "CUMG2"}, 500.0, 1500.0},
    {"crfe.TDB", "CR", "FE", {"LIQUID", "BCC_A2", "FCC_A1", "SIGMA"}, 600.0, 2200.0, false, 0.95},
    {"FENI.TDB", "FE", "NI", {"LIQUID", "FCC_A1"}, 800.0, 1900.0},
    {"pbsn.tdb", "PB", "SN", {"LIQUID", "FCC_A1", "BCT_A5"}, 300.0, 650.0, false, 0.95},
};

class GlobalMinimum : public GibbsTest, public ::testing::WithParamInterface<BinarySystem>
{
protected:
    // Whether a constitution puts vacancies on a sublattice that also holds
    // atoms.
    bool hasVacancy(const CVXPhase& phase) const
    {
        for (int s = 0; s < phase.GetNumSublattices(); ++s)
            for (int k = 0; k < phase.NumConstituentsOn[s]; ++k)
                if (phase.NumConstituentsOn[s] > 1 && phase.Constituents(s, k) == Gibbs().VacancyIndex &&
                    phase.y(s, k) > 1e-9)
                    return true;
        return false;
    }
    bool skipVacancies_ = false;

    // Samples of every phase at the current temperature; each phase's own
    // samples are kept apart for the driving-force test. The phases' site
    // fractions are left at the last sample: start values come next.
    std::vector<std::vector<Sample>> SamplePhases(int second)
    {
        std::mt19937 rng(12345);
        std::vector<std::vector<Sample>> out;
        for (CVXPhase* phase : Phases()) {
            std::vector<Sample> samples;
            for (const auto& c : constitutions(*phase, rng)) {
                for (int s = 0; s < phase->GetNumSublattices(); ++s)
                    for (int k = 0; k < phase->NumConstituentsOn[s]; ++k) phase->y(s, k) = c[s][k];
                if (skipVacancies_ && hasVacancy(*phase)) continue;
                phase->CalcGibbsEnergy(0);
                if (std::isfinite(phase->gm)) samples.push_back({phase->x[second], phase->gm});
            }
            out.push_back(std::move(samples));
        }
        return out;
    }
};

TEST_P(GlobalMinimum, EquilibriumLiesOnTheConvexHullOfEverySelectedPhase)
{
    VX_REQUIRE_TESTDATA(databases, "databases");
    const BinarySystem& b = GetParam();
    skipVacancies_ = b.skipVacancySamples;
    ASSERT_TRUE(Read(QString::fromStdString(databases + "/" + b.database), {"VA", b.first, b.second}, b.first,
                     b.phases))
        << printed_.All();
    CVXGibbs& g = Gibbs();
    const int first = g.GetElementIndex(b.first);
    const int second = g.GetElementIndex(b.second);
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    ASSERT_EQ(Phases().size(), b.phases.size()) << printed_.All();

    std::vector<std::string> failed;
    const int kTemperatures = b.temperatures;
    constexpr int kCompositions = 10;
    for (int it = 0; it < kTemperatures; ++it) {
        const double T = b.Tlow + (b.Thigh - b.Tlow) * it / (kTemperatures - 1);
        g.SetTemperature(T, true);
        const auto samples = SamplePhases(second);
        std::vector<Sample> all;
        for (const auto& s : samples) all.insert(all.end(), s.begin(), s.end());
        const std::vector<Sample> hull = lowerHull(all);
        const double RT = kR * T;

        for (int ix = 0; ix < kCompositions; ++ix) {
            const double x0 = 0.05 + 0.1 * ix;
            SCOPED_TRACE(std::string(b.database) + " T=" + std::to_string(T) + " x(" + b.second +
                         ")=" + std::to_string(x0));
            ASSERT_TRUE(g.SetTotalAmountOfElementByName(b.second, x0, false, 1));
            g.SetAllStartValues(0);
            printed_.Clear();
            const int status = g.CalcEquilibrium(1, kQuiet);
            if (status > 0) {
                // A failed run says so.
                EXPECT_NE(printed_.All().find("*** "), std::string::npos);
                failed.push_back(std::to_string(static_cast<int>(T)) + " K x=" + std::to_string(x0).substr(0, 4));
                continue;
            }
            const double mu1 = g.SystemChemicalPotentials[first];
            const double mu2 = g.SystemChemicalPotentials[second];
            const double G = g.SystemGibbsEnergy;

            // The minimum: on or below the hull of the samples.
            EXPECT_LE(G, hullAt(hull, x0) + 1.0);
            // Euler: the total energy of one mole is sum b_i mu_i.
            EXPECT_NEAR(G, (1.0 - x0) * mu1 + x0 * mu2, 1e-6 * std::fabs(G));

            // No sample of any phase above the tangent plane. Composition
            // sets made on the way share their parent's samples.
            const auto phases = Phases();
            for (size_t p = 0; p < samples.size(); ++p) {
                double worst = -1e300;
                for (const Sample& s : samples[p]) worst = std::max(worst, (1.0 - s.x) * mu1 + s.x * mu2 - s.G);
                EXPECT_LE(worst, 1e-6 * RT) << phases[p]->GetName().toStdString();
            }

            // Stable phases: on the tangent plane, amounts in [0, 1], mass balance.
            double amount = 0.0;
            double balance = 0.0;
            for (CVXPhase* phase : phases) {
                if (!(phase->flags & CVXPhase::FlagActive) || phase->f <= 0.0) continue;
                EXPECT_LE(phase->f, 1.0 + 1e-12) << phase->GetName().toStdString();
                amount += phase->f;
                balance += phase->f * phase->x[second];
                const double tangent = phase->x[first] * mu1 + phase->x[second] * mu2;
                EXPECT_NEAR(phase->gm, tangent, 1e-6 * std::fabs(phase->gm)) << phase->GetName().toStdString();
            }
            EXPECT_NEAR(amount, 1.0, 1e-9);
            EXPECT_NEAR(balance, x0, 1e-9);

            // Gibbs-Duhem: a small change of the composition moves the
            // potentials so that sum x_i dmu_i vanishes to second order.
            constexpr double kDx = 1e-5;
            ASSERT_TRUE(g.SetTotalAmountOfElementByName(b.second, x0 + kDx, false, 1));
            ASSERT_LE(g.CalcEquilibrium(1, kQuiet), 0) << printed_.All();
            const double d1 = g.SystemChemicalPotentials[first] - mu1;
            const double d2 = g.SystemChemicalPotentials[second] - mu2;
            EXPECT_NEAR((1.0 - x0) * d1 + x0 * d2, 0.0, 1e-3 * (std::fabs(d1) + std::fabs(d2)) + 1e-6 * RT);
        }
    }
    std::string list;
    for (const std::string& point : failed) list += "  " + point + "\n";
    if (!failed.empty()) std::printf("%s: no convergence at %zu points:\n%s", b.database, failed.size(), list.c_str());
    EXPECT_LE(static_cast<double>(failed.size()), (1.0 - b.convergedShare) * kTemperatures * kCompositions) << list;
}

INSTANTIATE_TEST_SUITE_P(PublicBinaries, GlobalMinimum, ::testing::ValuesIn(kBinaries),
                         [](const ::testing::TestParamInfo<BinarySystem>& info) {
                             return std::string(info.param.first) + info.param.second;
                         });

} // namespace

namespace {

using vx::test::GibbsTest;

// Al-30Zn (at.%) at 200 C with LIQUID, FCC_A1 and HCP_A3: the zinc-rich HCP
// has a positive driving force against the single FCC, and the Al-rich FCC
// has a miscibility gap here. With the check on the run ends where no phase
// or second FCC composition lies above the tangent plane; with it off (global
// parameter 27 = 0) the run ends as the phase-set control alone leaves it,
// at a higher Gibbs energy.
TEST_F(GibbsTest, GlobalMinimumCheckAddsThePhaseWithPositiveDrivingForce)
{
    VX_REQUIRE_TESTDATA(databases, "databases");
    ASSERT_TRUE(Read(QString::fromStdString(databases + "/alzn_mey.tdb"), {"VA", "AL", "ZN"}, "AL",
                     {"LIQUID", "FCC_A1", "HCP_A3"}))
        << printed_.All();
    CVXGibbs& g = Gibbs();
    ASSERT_TRUE(g.SetTotalAmountOfElementByName("ZN", 0.3, false, 1));
    g.SetTemperature(473.15, true);
    const double RT = kR * 473.15;

    const auto run = [&](int check) {
        g.SetGlobalParameter(27, check);
        g.SetAllStartValues(0);
        printed_.Clear();
        const int status = g.CalcEquilibrium(1, kQuiet);
        // Off, the run may also end at the iteration limit.
        if (check) EXPECT_LE(status, 0) << printed_.All();
        return g.SystemGibbsEnergy;
    };
    // Off: the phase-set control alone ends with the single FCC, which the
    // zinc-rich HCP lies far below.
    const double unchecked = run(0);
    CVXPhase* hcp = g.GetPhaseHandleByName("HCP_A3", true).unchecked();
    ASSERT_NE(hcp, nullptr);
    hcp->SetSFWithMaxDrivingForce(0);
    EXPECT_GT(g.GetDrivingForce(hcp, nullptr, true), 100.0);

    const double checked = run(1);
    int global = 0;
    EXPECT_TRUE(g.GetGlobalParameter(27, global) && global == 1);
    EXPECT_LT(checked, unchecked - 100.0);
    // Every phase outside the set, at its most favourable constitution,
    // lies on or below the tangent plane.
    for (CVXPhase* phase : Phases()) {
        if ((phase->flags & CVXPhase::FlagActive) && phase->f > 0.0) continue;
        phase->SetSFWithMaxDrivingForce(0);
        EXPECT_LE(g.GetDrivingForce(phase, nullptr, true), 1e-6 * RT) << phase->GetName().toStdString();
    }
}

} // namespace

namespace {

using vx::test::GibbsTest;

struct MulticomponentStep
{
    const char* name;
    const char* database;
    std::vector<const char*> elements; // the first is the reference element
    std::vector<const char*> phases;
    std::vector<std::pair<const char*, double>> contents;
    bool weightPercent;
    double Tfirst, Tlast; // K, 100 points
};

const MulticomponentStep kSteps[] = {
    // Fe-1Cr-2C (mole %): ferrite, graphite and the chromium carbides, then
    // austenite.
    {"FeCrC",
     "ccrfe.TDB",
     {"FE", "CR", "C"},
     {"LIQUID", "BCC_A2", "CEMENTITE", "FCC_A1", "GRAPHITE", "M23C6", "M3C2", "M7C3", "SIGMA"},
     {{"CR", 0.01}, {"C", 0.02}},
     false,
     800.0,
     1295.0},
    // Al-5Mg-1Si (weight %) from 450 to 549 C: aluminium solid solution with
    // Mg2Si, and the phases of the Al-Mg-Si side that could compete.
    {"AlMgSi",
     "cost507r.TDB",
     {"AL", "MG", "SI"},
     {"LIQUID", "FCC_A1", "HCP_A3", "BCC_A2", "DIAMOND_A4", "MG2SI", "AL12MG17", "ALMG_BETA"},
     {{"MG", 5.0}, {"SI", 1.0}},
     true,
     723.15,
     822.15},
};

class MulticomponentGlobalMinimum : public GibbsTest, public ::testing::WithParamInterface<MulticomponentStep>
{
};

// A step of 100 points, each started from the point before: at every point
// no absent phase has a constitution above the tangent plane (the engine's
// multi-start search and random constitutions both say so), every stable
// phase lies on it and the potentials give the system's Gibbs energy.
TEST_P(MulticomponentGlobalMinimum, EveryStepPointIsTheMinimum)
{
    VX_REQUIRE_TESTDATA(databases, "databases");
    const MulticomponentStep& m = GetParam();
    std::vector<const char*> elements = m.elements;
    elements.push_back("VA");
    ASSERT_TRUE(Read(QString::fromStdString(databases + "/" + m.database), elements, m.elements.front(), m.phases))
        << printed_.All();
    CVXGibbs& g = Gibbs();
    for (const auto& [element, amount] : m.contents)
        ASSERT_TRUE(g.SetTotalAmountOfElementByName(element, amount, m.weightPercent, 1));
    g.SetAllStartValues(0);
    std::mt19937 rng(4711);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const int n = g.GetNumElements();
    constexpr int kPoints = 100;
    for (int i = 0; i < kPoints; ++i) {
        const double T = m.Tfirst + (m.Tlast - m.Tfirst) * i / (kPoints - 1);
        SCOPED_TRACE(std::string(m.name) + " T=" + std::to_string(T));
        g.SetTemperature(T, true);
        printed_.Clear();
        ASSERT_LE(g.CalcEquilibrium(1, kQuiet), 0) << printed_.All();
        const double RT = kR * T;
        std::vector<double> mu(g.SystemChemicalPotentials.GetData(), g.SystemChemicalPotentials.GetData() + n);
        const auto tangent = [&](const CVXPhase& p) {
            double sum = 0.0;
            for (int e = 0; e < n; ++e)
                if (e != g.VacancyIndex) sum += p.x[e] * mu[static_cast<size_t>(e)];
            return sum;
        };
        double G = 0.0;
        for (int e = 0; e < n; ++e)
            if (e != g.VacancyIndex) G += g.Elements[e].MoleFraction * mu[static_cast<size_t>(e)];
        EXPECT_NEAR(g.SystemGibbsEnergy, G, 1e-6 * std::fabs(G));

        for (CVXPhase* phase : Phases()) {
            const std::string name = phase->GetName().toStdString();
            if ((phase->flags & CVXPhase::FlagActive) && phase->f > 0.0) {
                EXPECT_NEAR(phase->gm, tangent(*phase), 1e-6 * std::fabs(phase->gm)) << name;
                continue;
            }
            // Random constitutions, near-pure corners favoured.
            for (int r = 0; r < 100; ++r) {
                for (int s = 0; s < phase->GetNumSublattices(); ++s) {
                    double sum = 0.0;
                    for (int k = 0; k < phase->NumConstituentsOn[s]; ++k)
                        sum += phase->y(s, k) = std::pow(unit(rng), 4.0) + 1e-12;
                    for (int k = 0; k < phase->NumConstituentsOn[s]; ++k) phase->y(s, k) /= sum;
                }
                phase->CalcGibbsEnergy(0);
                EXPECT_LE(tangent(*phase) - phase->gm, 1e-6 * RT) << name;
            }
            phase->SetSFWithMaxDrivingForce(0);
            EXPECT_LE(g.GetDrivingForce(phase, nullptr, true), 1e-6 * RT) << name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(PublicDatabases, MulticomponentGlobalMinimum, ::testing::ValuesIn(kSteps),
                         [](const ::testing::TestParamInfo<MulticomponentStep>& info) { return info.param.name; });

} // namespace

namespace {

using vx::test::GibbsTest;

// Reads the binary database of a case with its phases and sets its
// composition and temperature (the case has database, first = reference
// element, second, phases, x2 and T).
class BinaryPointTest : public GibbsTest
{
protected:
    template <class Case>
    ::testing::AssertionResult SetUpPoint(const std::string& databases, const Case& c)
    {
        if (!Read(QString::fromStdString(databases + "/" + c.database), {"VA", c.first, c.second}, c.first, c.phases))
            return ::testing::AssertionFailure() << printed_.All();
        if (!Gibbs().SetTotalAmountOfElementByName(c.second, c.x2, false, 1))
            return ::testing::AssertionFailure() << "composition refused";
        Gibbs().SetTemperature(c.T, true);
        return ::testing::AssertionSuccess();
    }
};

struct UserCase
{
    const char* name;
    const char* database;
    const char* first; // reference element
    const char* second;
    std::vector<const char*> phases;
    double x2; // mole fraction of the second element
    double T;  // K
    // A phase expected twice, on both sides of its miscibility gap; null
    // when none.
    const char* gapPhase;
};

// Ag-Cu at 1000 K and Cr-Fe at 700 K lie inside the miscibility gaps of the
// fcc and the bcc solution: the global minimum needs a second composition
// set. Al-20Fe (mole %) at 300 K holds a nearly pure fcc
// aluminium (iron fraction near 1e-13) beside Al13Fe4.
const UserCase kUserCases[] = {
    {"AgCuGap", "agcu.TDB", "AG", "CU", {"LIQUID", "BCC_A2", "FCC_A1", "HCP_A3"}, 0.5, 1000.0, "FCC_A1"},
    {"CrFeGap", "crfe.TDB", "CR", "FE", {"LIQUID", "BCC_A2", "FCC_A1", "SIGMA"}, 0.5, 700.0, "BCC_A2"},
    {"AlFeNearPure", "alfe.tdb", "FE", "AL", {"FCC_A1", "AL13FE4"}, 0.8, 300.0, nullptr},
};

class UserCases : public BinaryPointTest, public ::testing::WithParamInterface<UserCase>
{
};

// Each converges well under the iteration limit to a state where every
// stable phase lies on the tangent plane of the potentials (G_m = sum x mu),
// the potentials give the system's energy and no absent phase lies above it.
TEST_P(UserCases, ConvergeToTheGlobalMinimum)
{
    VX_REQUIRE_TESTDATA(databases, "databases");
    const UserCase& c = GetParam();
    ASSERT_TRUE(SetUpPoint(databases, c));
    CVXGibbs& g = Gibbs();
    g.SetAllStartValues(0);
    ASSERT_LE(g.CalcEquilibrium(1, kQuiet), 0) << printed_.All();
    EXPECT_LT(g.SolverIterations, g.IterationLimit / 2);
    const int first = g.GetElementIndex(c.first);
    const int second = g.GetElementIndex(c.second);
    const double mu1 = g.SystemChemicalPotentials[first];
    const double mu2 = g.SystemChemicalPotentials[second];
    const double G = g.SystemGibbsEnergy;
    EXPECT_NEAR(G, (1.0 - c.x2) * mu1 + c.x2 * mu2, 1e-6 * std::fabs(G));
    std::vector<double> gapCompositions;
    for (CVXPhase* phase : Phases()) {
        const std::string name = phase->GetName().toStdString();
        if ((phase->flags & CVXPhase::FlagActive) && phase->f > 0.0) {
            EXPECT_NEAR(phase->gm, phase->x[first] * mu1 + phase->x[second] * mu2, 1e-6 * std::fabs(phase->gm))
                << name;
            if (c.gapPhase && name.rfind(c.gapPhase, 0) == 0) gapCompositions.push_back(phase->x[second]);
            continue;
        }
        phase->SetSFWithMaxDrivingForce(0);
        EXPECT_LE(g.GetDrivingForce(phase, nullptr, true), 1e-6 * kR * c.T) << name;
    }
    if (c.gapPhase) {
        ASSERT_EQ(gapCompositions.size(), 2u) << printed_.All();
        // One set on each side of the alloy.
        EXPECT_LT((gapCompositions[0] - c.x2) * (gapCompositions[1] - c.x2), 0.0);
        EXPECT_NE(printed_.All().find("composition set " + std::string(c.gapPhase) + "#01 created"),
                  std::string::npos)
            << printed_.All();
    }
}

INSTANTIATE_TEST_SUITE_P(Table, UserCases, ::testing::ValuesIn(kUserCases),
                         [](const ::testing::TestParamInfo<UserCase>& info) { return info.param.name; });

struct SinglePhasePoint
{
    const char* name;
    const char* database;
    const char* first; // reference element
    const char* second;
    std::vector<const char*> phases;
    double x2; // mole fraction of the second element
    double T;  // K
    const char* stable;    // the one stable phase
    const char* startedIn; // the phase that holds everything at the start
};

// Points where one phase alone is stable, outside any miscibility gap:
// Fe-50Ni at 1200 K (fcc), Ag-2Cu at 1000 K (the silver-rich fcc) and
// Cr-10Fe at 1000 K (bcc above its gap).
const SinglePhasePoint kSinglePhasePoints[] = {
    {"FeNi", "FENI.TDB", "FE", "NI", {"LIQUID", "FCC_A1"}, 0.5, 1200.0, "FCC_A1", "LIQUID"},
    {"AgCu", "agcu.TDB", "AG", "CU", {"LIQUID", "BCC_A2", "FCC_A1", "HCP_A3"}, 0.02, 1000.0, "FCC_A1", "LIQUID"},
    {"CrFe", "crfe.TDB", "CR", "FE", {"LIQUID", "BCC_A2", "FCC_A1", "SIGMA"}, 0.1, 1000.0, "BCC_A2", "LIQUID"},
};

class SinglePhasePoints : public BinaryPointTest, public ::testing::WithParamInterface<SinglePhasePoint>
{
};

// Started with everything in another phase, the run ends where it ends from
// the start values: the one phase present under its own name, no composition
// set of it, and the same Gibbs energy.
TEST_P(SinglePhasePoints, EndAsTheSinglePhaseFromAnyStart)
{
    VX_REQUIRE_TESTDATA(databases, "databases");
    const SinglePhasePoint& c = GetParam();
    ASSERT_TRUE(SetUpPoint(databases, c));
    CVXGibbs& g = Gibbs();

    const auto check = [&](const char* start) {
        SCOPED_TRACE(start);
        printed_.Clear();
        ASSERT_LE(g.CalcEquilibrium(1, kQuiet), 0) << printed_.All();
        for (CVXPhase* phase : Phases()) {
            const std::string name = phase->GetName().toStdString();
            const bool present = (phase->flags & CVXPhase::FlagActive) && phase->f > 0.0;
            if (name == c.stable)
                EXPECT_NEAR(phase->f, 1.0, 1e-9) << printed_.All();
            else
                EXPECT_FALSE(present) << name << "\n" << printed_.All();
        }
        EXPECT_EQ(printed_.All().find("created"), std::string::npos) << printed_.All();
    };

    // The state the read leaves, then everything in `startedIn` at its start
    // constitution.
    check("read");
    const double fromRead = g.SystemGibbsEnergy;
    g.SetAllStartValues(0);
    for (CVXPhase* phase : Phases()) {
        const bool start = phase->GetName().toStdString() == c.startedIn;
        phase->flags = start ? (phase->flags | CVXPhase::FlagActive) : (phase->flags & ~CVXPhase::FlagActive);
        phase->f = start ? 1.0 : 0.0;
    }
    check(c.startedIn);
    const double fromOther = g.SystemGibbsEnergy;

    g.SetAllStartValues(0);
    check("start values");
    const double G = g.SystemGibbsEnergy;
    EXPECT_NEAR(fromRead, G, 1e-6 * std::fabs(G));
    EXPECT_NEAR(fromOther, G, 1e-6 * std::fabs(G));
}

INSTANTIATE_TEST_SUITE_P(Table, SinglePhasePoints, ::testing::ValuesIn(kSinglePhasePoints),
                         [](const ::testing::TestParamInfo<SinglePhasePoint>& info) { return info.param.name; });

} // namespace
