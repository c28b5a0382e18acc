// Chemical potentials of phases with a sublattice that holds one constituent
// (carbides such as (Cr,Fe)3C), and equilibria of Fe-Cr-C in which such
// carbides take part. Such a phase fixes only the combinations of potentials
// along its own compositions: the tangent-plane energy of each end member.
// Whatever single values it reports must keep the Gibbs-Duhem sum
// sum_i x_i mu_i = gm and those end-member relations, and take the undefined
// part from the system, so that a stable carbide shows the system's values.
#include "../gibbs/gibbs_fixture.h"

#include <cmath>
#include <cstdint>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using vx::test::GibbsTest;

constexpr double kR = 8.314472145136097;

// Every end member of the phase: one constituent position per sublattice.
std::vector<std::vector<int>> EndMembers(const CVXPhase& p)
{
    std::vector<std::vector<int>> all{{}};
    for (int t = 0; t < p.GetNumSublattices(); ++t) {
        std::vector<std::vector<int>> next;
        for (const std::vector<int>& partial : all)
            for (int k = 0; k < p.NumConstituentsOn[t]; ++k) {
                next.push_back(partial);
                next.back().push_back(k);
            }
        all = std::move(next);
    }
    return all;
}

// The tangent plane of the phase's Gibbs energy at its current state, read at
// an end member, per formula unit. G = N gm with N the atoms per formula unit,
// which is linear in the site fractions, so G_e = N_e gm + N (sum_t dgm[e_t] -
// sum y dgm).
double TangentEnergy(const CVXPhase& p, const std::vector<int>& member, int vacancy)
{
    double atoms = 0.0;
    double slope = 0.0;
    for (int t = 0; t < p.GetNumSublattices(); ++t) {
        const int k = member[static_cast<size_t>(t)];
        if (p.Constituents(t, k) != vacancy) atoms += p.DBPhase.Sites[t];
        slope += p.dgm[p.VariableIndex(t, k)];
        for (int j = 0; j < p.NumConstituentsOn[t]; ++j) slope -= p.y(t, j) * p.dgm[p.VariableIndex(t, j)];
    }
    return atoms * p.gm + slope / p.InvRealSites;
}

// The same end member's energy from element potentials: sum of sites times
// the potential of the constituent's element.
double PotentialEnergy(const CVXPhase& p, const std::vector<int>& member, const double* mu, int vacancy)
{
    double sum = 0.0;
    for (int t = 0; t < p.GetNumSublattices(); ++t) {
        const int element = p.Constituents(t, member[static_cast<size_t>(t)]);
        if (element != vacancy) sum += p.DBPhase.Sites[t] * mu[element];
    }
    return sum;
}

double GibbsDuhemSum(const CVXGibbs& g, const CVXPhase& p)
{
    double sum = 0.0;
    for (int i = 0; i < g.GetNumElements(); ++i)
        if (i != g.VacancyIndex) sum += p.x[i] * p.ChemicalPotentials[i];
    return sum;
}

std::string NameOf(CVXPhase& p) { return p.GetName().toStdString(); }

// ---- a made-up system of stoichiometric carbides at an arbitrary state ----

constexpr double kT = 1000.0;

class StoichiometricSublattice : public GibbsTest
{
protected:
    void SetUp() override
    {
        GibbsTest::SetUp();
        const QString path = QString::fromUtf8(VX_TESTS_DIR) + "/vx_core/equilibrium/fixtures/stoichiometric_carbides.tdb";
        ASSERT_TRUE(Read(path, {"VA", "A", "B", "C"}, "A")) << printed_.All();
        Gibbs().SetTemperature(kT, true);
        for (const char* name : {"CARB", "M23", "COMP"})
            ASSERT_TRUE(Gibbs().GetPhaseHandleByName(name, true).unchecked()) << name;
    }

    int El(const char* name) { return Gibbs().GetElementIndex(name); }

    // One of the phases that SetUp found.
    static CVXPhase& Phase(const char* name) { return *Gibbs().GetPhaseHandleByName(name, true).unchecked(); }

    // Sets the first sublattice's site fractions of A and B (where it holds
    // them) and the second's as given, then evaluates the phase's energy and
    // potentials against the system's potentials as they stand.
    void Evaluate(CVXPhase& p, double yA0, double yA1 = 1.0)
    {
        const double yA[2] = {yA0, yA1};
        for (int t = 0; t < 2 && t < p.GetNumSublattices(); ++t) {
            const int a = p.GetConstituentPosition(t, El("A"));
            const int b = p.GetConstituentPosition(t, El("B"));
            if (a > 0 && b > 0) {
                p.y(t, a - 1) = yA[t];
                p.y(t, b - 1) = 1.0 - yA[t];
            }
        }
        p.CalcMoleFractions(2);
        Gibbs().CalcGibbsEnergies();
        p.UpdateChemicalPotentials();
    }

    void SetSystemPotentials(double a, double b, double c)
    {
        myCArray<double>& mu = Gibbs().SystemChemicalPotentials;
        mu[El("A")] = a;
        mu[El("B")] = b;
        mu[El("C")] = c;
    }

    double Mu(const CVXPhase& p, const char* element) { return p.ChemicalPotentials[El(element)]; }

    // CARB's end-member energies per formula unit, from the regular-solution
    // closed form: G(A3C) = G(A:C) + 3RT ln yA + L yB^2, and the same for B.
    static double CarbideA3C(double yA)
    {
        return -100000.0 + 20.0 * kT + 3 * kR * kT * std::log(yA) - 12000.0 * (1 - yA) * (1 - yA);
    }
    static double CarbideB3C(double yA)
    {
        return -130000.0 + 25.0 * kT + 3 * kR * kT * std::log(1 - yA) - 12000.0 * yA * yA;
    }
};

TEST_F(StoichiometricSublattice, CarbidePotentialsMeetTheEndMembersAndGibbsDuhem)
{
    CVXPhase& carb = Phase("CARB");
    // Unknown system potentials (all 0) and two arbitrary sets: the defined
    // combinations are the same whatever the system says.
    const double anchors[][3] = {{0.0, 0.0, 0.0}, {-40000.0, -45000.0, -20000.0}, {-10000.0, -90000.0, 5000.0}};
    for (const double yA : {0.3, 0.9, 0.02}) {
        for (const auto& anchor : anchors) {
            SCOPED_TRACE(testing::Message() << "yA " << yA << " mu_C(system) " << anchor[2]);
            SetSystemPotentials(anchor[0], anchor[1], anchor[2]);
            Evaluate(carb, yA);
            const double muA = Mu(carb, "A"), muB = Mu(carb, "B"), muC = Mu(carb, "C");
            EXPECT_NEAR(3 * muA + muC, CarbideA3C(yA), 1e-9 * std::fabs(CarbideA3C(yA)));
            EXPECT_NEAR(3 * muB + muC, CarbideB3C(yA), 1e-9 * std::fabs(CarbideB3C(yA)));
            EXPECT_NEAR(GibbsDuhemSum(Gibbs(), carb), carb.gm, 1e-10 * std::fabs(carb.gm));
            // A single query gives what the update stored.
            for (const char* e : {"A", "B", "C"}) EXPECT_DOUBLE_EQ(carb.GetChemicalPotential(El(e)), Mu(carb, e)) << e;
        }
    }
}

TEST_F(StoichiometricSublattice, UndefinedPartFollowsTheSystem)
{
    CVXPhase& carb = Phase("CARB");
    const double yA = 0.4;
    Evaluate(carb, yA);
    // System potentials on the carbide's tangent plane, for two values of
    // mu_C: the phase shows exactly them and touches the plane (no driving
    // force).
    for (const double muC : {-20000.0, -60000.0}) {
        SCOPED_TRACE(muC);
        const double muA = (CarbideA3C(yA) - muC) / 3, muB = (CarbideB3C(yA) - muC) / 3;
        SetSystemPotentials(muA, muB, muC);
        carb.UpdateChemicalPotentials();
        EXPECT_NEAR(Mu(carb, "A"), muA, 1e-10 * std::fabs(muA));
        EXPECT_NEAR(Mu(carb, "B"), muB, 1e-10 * std::fabs(muB));
        EXPECT_NEAR(Mu(carb, "C"), muC, 1e-10 * std::fabs(muC));
        EXPECT_NEAR(Gibbs().GetDrivingForce(&carb, nullptr, true), 0.0, 1e-6);
    }
}

TEST_F(StoichiometricSublattice, LineCompoundTakesTheNearestPotentialsOfItsLine)
{
    CVXPhase& comp = Phase("COMP");
    // Only 3 mu_B + 2 mu_C = G(B3C2) is fixed; the potentials are the point
    // of that line nearest to the system's: the anchor moved along (3, 2) by
    // r / 13 with r the energy the anchor misses. Unknown system potentials
    // anchor at 0.
    const double G = -250000.0 + 30.0 * kT;
    for (const auto& [muB, muC] : {std::pair{0.0, 0.0}, std::pair{-50000.0, -20000.0}}) {
        SCOPED_TRACE(muB);
        SetSystemPotentials(-30000.0, muB, muC);
        Evaluate(comp, 1.0);
        const double r = G - (3 * muB + 2 * muC);
        EXPECT_NEAR(Mu(comp, "B"), muB + 3 * r / 13, 1e-9 * std::fabs(G));
        EXPECT_NEAR(Mu(comp, "C"), muC + 2 * r / 13, 1e-9 * std::fabs(G));
        EXPECT_NEAR(GibbsDuhemSum(Gibbs(), comp), G / 5, 1e-10 * std::fabs(G));
        EXPECT_EQ(Mu(comp, "A"), 0.0);
    }
}

TEST_F(StoichiometricSublattice, ReciprocalCarbideKeepsGibbsDuhemAtAnyConstitution)
{
    // M23's end-member energies are not additive, so at these constitutions
    // no potentials meet all four end members; the Gibbs-Duhem sum still
    // holds exactly.
    CVXPhase& m23 = Phase("M23");
    for (const auto& [y0, y1] : {std::pair{0.3, 0.8}, std::pair{0.95, 0.05}, std::pair{0.5, 0.5}}) {
        SCOPED_TRACE(testing::Message() << y0 << " " << y1);
        SetSystemPotentials(-40000.0, -45000.0, -20000.0);
        Evaluate(m23, y0, y1);
        EXPECT_NEAR(GibbsDuhemSum(Gibbs(), m23), m23.gm, 1e-10 * std::fabs(m23.gm));
    }
}

TEST_F(StoichiometricSublattice, ReciprocalCarbideInInternalEquilibriumMeetsEveryEndMember)
{
    // M23 is ideal, its energy bilinear in the metal fractions: the tangent
    // plane at end member i:j:C is G*(i:j) = sum_l y1_l G(i:l) + sum_k y0_k
    // G(k:j) - sum_kl y0_k y1_l G(k:l) + 20 RT ln y0_i + 3 RT ln y1_j. In
    // internal equilibrium the exchange of A for B costs the same per atom on
    // both metal sublattices, and then one set of potentials meets all four
    // end members.
    const double G[2][2] = {{-800000.0, -830000.0}, {-900000.0, -950000.0}}; // [sub 0: A, B][sub 1: A, B]
    const double RT = kR * kT;
    const double y0 = 0.35;
    const auto imbalance = [&](double y1) {
        const double first =
            (y1 * (G[0][0] - G[1][0]) + (1 - y1) * (G[0][1] - G[1][1])) / 20 + RT * std::log(y0 / (1 - y0));
        const double second =
            (y0 * (G[0][0] - G[0][1]) + (1 - y0) * (G[1][0] - G[1][1])) / 3 + RT * std::log(y1 / (1 - y1));
        return first - second;
    };
    // The imbalance falls monotonically from +inf to -inf in y1.
    double lo = 1e-15, hi = 1.0 - 1e-15;
    for (int i = 0; i < 200; ++i) (imbalance(0.5 * (lo + hi)) > 0.0 ? lo : hi) = 0.5 * (lo + hi);
    const double y1 = 0.5 * (lo + hi);

    CVXPhase& m23 = Phase("M23");
    SetSystemPotentials(-40000.0, -45000.0, -20000.0);
    Evaluate(m23, y0, y1);
    const double y[2][2] = {{y0, 1 - y0}, {y1, 1 - y1}};
    const double mu[2] = {Mu(m23, "A"), Mu(m23, "B")};
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) {
            double expected = 20 * RT * std::log(y[0][i]) + 3 * RT * std::log(y[1][j]);
            for (int k = 0; k < 2; ++k) {
                expected += y[1][k] * G[i][k] + y[0][k] * G[k][j];
                for (int l = 0; l < 2; ++l) expected -= y[0][k] * y[1][l] * G[k][l];
            }
            EXPECT_NEAR(20 * mu[i] + 3 * mu[j] + 6 * Mu(m23, "C"), expected, 1e-9 * std::fabs(expected)) << i << j;
        }
    EXPECT_NEAR(GibbsDuhemSum(Gibbs(), m23), m23.gm, 1e-10 * std::fabs(m23.gm));
}

TEST_F(StoichiometricSublattice, PotentialDerivativesMatchCentralDifferences)
{
    // With the system's potentials held, the carbides' potentials are smooth
    // functions of their site fractions and temperature.
    struct State
    {
        const char* phase;
        double y0;
        double y1;
    };
    for (const State& state : {State{"CARB", 0.3, 1.0}, State{"M23", 0.3, 0.8}, State{"M23", 0.9, 0.15}}) {
        SCOPED_TRACE(testing::Message() << state.phase << " " << state.y0 << " " << state.y1);
        CVXPhase& p = Phase(state.phase);
        SetSystemPotentials(-40000.0, -45000.0, -20000.0);
        Evaluate(p, state.y0, state.y1);
        const auto potential = [&](int e) {
            Gibbs().CalcGibbsEnergies();
            p.UpdateChemicalPotentials();
            return p.ChemicalPotentials[e];
        };
        for (const char* name : {"A", "B", "C"}) {
            const int e = El(name);
            for (int t = 0; t < p.GetNumSublattices(); ++t)
                for (int k = 0; k < p.NumConstituentsOn[t]; ++k) {
                    Evaluate(p, state.y0, state.y1);
                    const double analytic = p.GetChemicalPotentialDerivative(e, t, k);
                    constexpr double h = 1e-6;
                    const double y = p.y(t, k);
                    p.y(t, k) = y + h;
                    const double up = potential(e);
                    p.y(t, k) = y - h;
                    const double down = potential(e);
                    p.y(t, k) = y;
                    const double numeric = (up - down) / (2 * h);
                    EXPECT_NEAR(analytic, numeric, 1e-5 * std::fabs(numeric) + 1e-3)
                        << name << " by y(" << t << "," << k << ")";
                }
            Evaluate(p, state.y0, state.y1);
            const double analytic = p.GetChemicalPotentialDerivative(e, -1, -1);
            Gibbs().SetTemperature(kT + 1e-3, true);
            const double up = potential(e);
            Gibbs().SetTemperature(kT - 1e-3, true);
            const double down = potential(e);
            Gibbs().SetTemperature(kT, true);
            EXPECT_NEAR(analytic, (up - down) / 2e-3, 1e-5 * std::fabs(up - down) / 2e-3 + 1e-6) << name << " by T";
        }
    }
}

TEST_F(StoichiometricSublattice, MissingSystemPotentialsFollowFromTheCarbide)
{
    CVXPhase& carb = Phase("CARB");
    const double yA = 0.7;
    const double muC = -25000.0;
    SetSystemPotentials(0.0, 0.0, muC);
    Evaluate(carb, yA);
    carb.FillSystemChemicalPotentials();
    const myCArray<double>& mu = Gibbs().SystemChemicalPotentials;
    EXPECT_NEAR(mu[El("A")], (CarbideA3C(yA) - muC) / 3, 1e-9 * std::fabs(CarbideA3C(yA)));
    EXPECT_NEAR(mu[El("B")], (CarbideB3C(yA) - muC) / 3, 1e-9 * std::fabs(CarbideB3C(yA)));
    EXPECT_EQ(mu[El("C")], muC);
}

// ---- Fe-Cr-C equilibria ----

struct TernaryPoint
{
    const char* name;
    double xCr;
    double xC;
    double T; // K
    // Graphite suspended: the metastable iron-cementite equilibria that
    // steels follow, since graphite nucleates too slowly to form.
    bool withoutGraphite;
    std::set<std::string> stable;
};

// Ferrite with the carbide that its chromium content favours: cementite in
// low-chromium steel, M7C3 at about 10 % and M23C6 at 20 % Cr; with graphite
// allowed, graphite joins ferrite and M7C3 in a low-alloy steel; and a
// three-phase field of ferrite with two carbides.
const TernaryPoint kTernaryPoints[] = {
    {"FerriteCementite", 0.01, 0.02, 900.0, true, {"BCC_A2", "CEMENTITE"}},
    {"FerriteM7C3", 0.10, 0.05, 900.0, false, {"BCC_A2", "M7C3"}},
    {"FerriteM23C6", 0.20, 0.05, 1000.0, false, {"BCC_A2", "M23C6"}},
    {"FerriteGraphiteM7C3", 0.01, 0.02, 900.0, false, {"BCC_A2", "GRAPHITE", "M7C3"}},
    {"FerriteCementiteM7C3", 0.06, 0.08, 1000.0, true, {"BCC_A2", "CEMENTITE", "M7C3"}},
    // Ferrite alone at this composition lies inside its own spinodal (Cr and
    // C cluster): a saddle of the Gibbs energy, from which every carbide that
    // joins it is drained again by the linearised step.
    {"FerriteM7C3HighCarbon", 0.10, 0.08, 900.0, true, {"BCC_A2", "M7C3"}},
};

void PrintTo(const TernaryPoint& p, std::ostream* os) { *os << p.name; }

class FeCrCEquilibrium : public GibbsTest, public ::testing::WithParamInterface<TernaryPoint>
{
};

TEST_P(FeCrCEquilibrium, ObeysTheEquilibriumConditions)
{
    VX_REQUIRE_TESTDATA(databases, "databases");
    const TernaryPoint& p = GetParam();
    ASSERT_TRUE(Read(QString::fromStdString(databases) + "/ccrfe.TDB", {"VA", "FE", "CR", "C"}, "FE"))
        << printed_.All();
    CVXGibbs& g = Gibbs();
    ASSERT_TRUE(g.SetTotalAmountOfElementByName("CR", p.xCr, false, 1));
    ASSERT_TRUE(g.SetTotalAmountOfElementByName("C", p.xC, false, 1));
    g.SetTemperature(p.T, true);
    if (p.withoutGraphite) {
        CVXPhase* graphite = g.GetPhaseHandleByName("GRAPHITE", true).unchecked();
        ASSERT_TRUE(graphite);
        graphite->flags |= CVXPhase::FlagSuspended;
    }
    g.SetAllStartValues(0);
    ASSERT_LE(g.CalcEquilibrium(1, 0x10000), 0) << printed_.All();

    const int n = g.GetNumElements();
    const int va = g.VacancyIndex;
    std::set<std::string> stable;
    double amounts = 0.0;
    std::vector<double> balance(static_cast<size_t>(n), 0.0);
    for (CVXPhase* phase : Phases()) {
        if (phase->flags & CVXPhase::FlagSuspended) continue;
        SCOPED_TRACE(NameOf(*phase));
        amounts += phase->f;
        const bool present = (phase->flags & CVXPhase::FlagActive) && phase->f > 0.0;
        if (!present) {
            // An absent phase lies above the common tangent plane even at its
            // most favourable constitution.
            phase->SetSFWithMaxDrivingForce(0);
            EXPECT_LT(g.GetDrivingForce(phase, nullptr, true), 0.0);
            continue;
        }
        stable.insert(NameOf(*phase));
        for (int i = 0; i < n; ++i)
            if (i != va) balance[static_cast<size_t>(i)] += phase->f * phase->x[i];
        // Energies are of the size RT ~ 1e4 J/mol.
        EXPECT_NEAR(g.GetDrivingForce(phase, nullptr, true), 0.0, 1e-5);
        // Every end member of a stable phase lies on the system's tangent
        // plane. For a carbide with a one-constituent sublattice these are
        // all that its Gibbs energy fixes of the potentials; for the other
        // phases they fix every potential.
        for (const std::vector<int>& member : EndMembers(*phase)) {
            const double G = TangentEnergy(*phase, member, va);
            EXPECT_NEAR(PotentialEnergy(*phase, member, g.SystemChemicalPotentials.GetData(), va), G,
                        1e-6 * std::fabs(G));
        }
        // The potentials the phase reports: for a carbide its undefined part
        // is the system's, so every stable phase shows the system's values,
        // and each keeps the Gibbs-Duhem sum.
        phase->UpdateChemicalPotentials();
        EXPECT_NEAR(GibbsDuhemSum(g, *phase), phase->gm, 1e-9 * std::fabs(phase->gm));
        for (int i = 0; i < n; ++i) {
            if (i == va || phase->ElementStatus[i] == CVXPhase::ElementAbsent) continue;
            const double mu = g.SystemChemicalPotentials[i];
            EXPECT_NEAR(phase->GetChemicalPotential(i), mu, 1e-6 * std::fabs(mu)) << g.Elements[i].Name;
        }
    }
    EXPECT_EQ(stable, p.stable);
    // Gibbs' phase rule: three components at fixed T and p.
    EXPECT_LE(stable.size(), 3u);
    EXPECT_NEAR(amounts, 1.0, 1e-12);
    for (int i = 0; i < n; ++i)
        if (i != va)
            EXPECT_NEAR(balance[static_cast<size_t>(i)], g.Elements[i].MoleFraction, 1e-9) << g.Elements[i].Name;

    // Started from each phase alone, the run reaches the same minimum.
    const double G = g.SystemGibbsEnergy;
    for (CVXPhase* start : Phases()) {
        if (start->flags & CVXPhase::FlagSuspended) continue;
        SCOPED_TRACE("start " + NameOf(*start));
        ExpectSameMinimumFrom(*start, G);
    }
}

INSTANTIATE_TEST_SUITE_P(Points, FeCrCEquilibrium, ::testing::ValuesIn(kTernaryPoints),
                         [](const ::testing::TestParamInfo<TernaryPoint>& info) { return info.param.name; });

} // namespace
