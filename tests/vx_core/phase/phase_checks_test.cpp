// Phase checks and estimates: fractions from driving forces, the positive
// driving-force and major-constituent checks, the ideal extrapolations
// between mole fraction and chemical potential, and the vacancy estimate.
#include "linked_phase_fixture.h"
#include "phase_fixture.h"

#include <cmath>
#include <cstring>
#include <vector>
#include <string>

namespace {

using vx::test::LinkedPhases;
using vx::test::PhaseFixturePath;

constexpr double kR = 8.314472145136097;

class PhaseChecks : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(sys_.Open(PhaseFixturePath("model_phases.tdb"))); }

    CVXPhase* Ideal(double xNi)
    {
        CVXPhase* phase = sys_.Create("IDEAL");
        if (phase) SetIdeal(*phase, xNi);
        return phase;
    }
    void SetIdeal(CVXPhase& phase, double xNi)
    {
        LinkedPhases::SetY(phase, 0, {1.0 - xNi, xNi});
        phase.CalcMoleFractions(1);
        phase.CalcGibbsEnergy(2);
        phase.UpdateChemicalPotentials();
    }

    LinkedPhases sys_;
};

TEST_F(PhaseChecks, FractionFromDrivingForce)
{
    sys_.Select({"FE", "NI"}, "FE");
    sys_.gibbs.Temperature = 1000.0;
    CVXPhase* phase = Ideal(0.2);
    CVXPhase* other = Ideal(0.4);
    ASSERT_TRUE(phase && other);
    const int ni = sys_.El("NI");
    EXPECT_DOUBLE_EQ(phase->GetFractionFromDrivingForce(ni, other, 0.0), 0.4);
    const double df = 500.0;
    EXPECT_NEAR(phase->GetFractionFromDrivingForce(ni, other, df), 0.4 * std::exp(-df / (0.2 * kR * 1000.0)), 1e-15);
    // Limited to [y_min, 1].
    EXPECT_EQ(phase->GetFractionFromDrivingForce(ni, other, -1e6), 1.0);
    EXPECT_EQ(phase->GetFractionFromDrivingForce(ni, other, 1e9), sys_.gibbs.MinSiteFraction);
    // The vacancy takes the other phase's fraction as it is (0 here, so the
    // lower limit).
    EXPECT_EQ(phase->GetFractionFromDrivingForce(sys_.El("VA"), other, df), sys_.gibbs.MinSiteFraction);
}

TEST_F(PhaseChecks, PositiveDrivingForceAboveTwoTenthsJoule)
{
    sys_.Select({"FE", "NI"}, "FE");
    CVXPhase* phase = Ideal(0.3);
    ASSERT_NE(phase, nullptr);
    auto& mu = sys_.gibbs.SystemChemicalPotentials;
    mu.SetSize(sys_.gibbs.GetNumElements());
    // Equal potentials gm + d make the driving force d.
    struct Case
    {
        double df;
        int expected;
    };
    for (const Case c : {Case{0.0, 0}, Case{0.1999999, 0}, Case{0.2000001, 2}, Case{-50.0, 0}, Case{30.0, 2}}) {
        for (int i = 0; i < mu.GetSize(); ++i) mu[i] = i == sys_.gibbs.VacancyIndex ? 0.0 : phase->gm + c.df;
        EXPECT_EQ(phase->HasPositiveDrivingForce(), c.expected) << c.df;
    }
}

// Major constituents come from the "%" marks of the constituent text.
class MajorConstituents : public vx::test::PhaseTest
{
protected:
    void SetUp() override
    {
        PhaseTest::SetUp();
        Select({"VA", "CR", "FE", "NI"}, "FE");
    }

    std::unique_ptr<CVXPhase> Phase(const char* text, const std::vector<double>& sites)
    {
        auto phase = MakeNumbered(Record("M", text, sites));
        // The database keeps the text without the outer colons.
        const std::string inner = std::string(text).substr(1, std::strlen(text) - 2);
        std::snprintf(phase->DBPhase.Description, sizeof phase->DBPhase.Description, "%s", inner.c_str());
        return phase;
    }
    void SystemContent(double cr, double fe, double ni)
    {
        gibbs_.Elements[El("CR")].MoleFraction = cr;
        gibbs_.Elements[El("FE")].MoleFraction = fe;
        gibbs_.Elements[El("NI")].MoleFraction = ni;
    }
};

TEST_F(MajorConstituents, LargestFractionAndContentShare)
{
    auto phase = Phase(":CR,FE%,NI%:", {1.0});
    ASSERT_EQ(phase->NumConstituentsOn[0], 3);
    SystemContent(0.2, 0.5, 0.3);
    struct Case
    {
        double cr, fe, ni;
        int expected;
    };
    // Ni at 4 % and 6 % of its system content; Cr with the largest fraction.
    for (const Case c : {Case{0.1, 0.9 - 0.012, 0.012, 0}, Case{0.1, 0.9 - 0.018, 0.018, 1},
                         Case{0.5, 0.3, 0.2, 0}, Case{0.2, 0.5, 0.3, 1}}) {
        LinkedPhases::SetY(*phase, 0, {c.cr, c.fe, c.ni});
        phase->CalcMoleFractions(0);
        EXPECT_EQ(phase->CheckMajorConstituents(), c.expected) << c.cr << " " << c.fe << " " << c.ni;
    }
    EXPECT_EQ(phase->IsMajorConstituent(0, 0), 0);
    EXPECT_EQ(phase->IsMajorConstituent(0, 1), 1);
    EXPECT_EQ(phase->IsMajorConstituent(0, 2), 1);
    EXPECT_EQ(phase->IsMajorConstituent(0, 3), 0);
    EXPECT_EQ(phase->IsMajorConstituent(1, 0), 0);
}

TEST_F(MajorConstituents, EqualFirstSublattices)
{
    auto phase = Phase(":FE,NI:FE,NI:", {0.5, 0.5});
    phase->flags |= CVXPhase::FlagEqualFirstSublattices;
    phase->CompositionSetNumber = 0;
    for (const auto& [second, expected] : {std::pair{0.504, 1}, std::pair{0.506, 0}, std::pair{0.496, 1}}) {
        LinkedPhases::SetY(*phase, 0, {0.5, 0.5});
        LinkedPhases::SetY(*phase, 1, {second, 1.0 - second});
        EXPECT_EQ(phase->CheckMajorConstituents(), expected) << second;
    }
    // A zero fraction on the first sublattice compares without dividing by it.
    LinkedPhases::SetY(*phase, 0, {0.0, 1.0});
    LinkedPhases::SetY(*phase, 1, {0.0, 1.0});
    EXPECT_EQ(phase->CheckMajorConstituents(), 1);
    LinkedPhases::SetY(*phase, 1, {0.001, 0.999});
    EXPECT_EQ(phase->CheckMajorConstituents(), 0);
}

TEST_F(PhaseChecks, IdealExtrapolationsRoundTrip)
{
    sys_.Select({"FE", "NI"}, "FE");
    sys_.gibbs.Temperature = 1100.0;
    CVXPhase* phase = Ideal(0.3);
    ASSERT_NE(phase, nullptr);
    const int ni = sys_.El("NI");
    const int fe = sys_.El("FE");
    const double mu = phase->ChemicalPotentials[ni];
    EXPECT_NEAR(phase->GetExtrapolatedX(ni, mu), 0.3, 1e-15);
    EXPECT_NEAR(phase->GetExtrapolatedReducedChemPot(ni, 0.3), mu, 1e-9);
    EXPECT_NEAR(phase->GetExtrapolatedXReduced(fe, 0.0), 0.7, 1e-15);

    // The phase is an ideal solution: the extrapolation is exact.
    const double muAt05 = phase->GetExtrapolatedReducedChemPot(ni, 0.5);
    const double x = phase->GetExtrapolatedX(ni, muAt05);
    SetIdeal(*phase, 0.5);
    EXPECT_NEAR(phase->ChemicalPotentials[ni], muAt05, 1e-7);
    EXPECT_NEAR(x, 0.5, 1e-13);
    // Element indices outside the system answer 0.
    EXPECT_EQ(phase->GetExtrapolatedX(-1, mu), 0.0);
    EXPECT_EQ(phase->GetExtrapolatedX(sys_.gibbs.GetNumElements(), mu), 0.0);
}

TEST_F(PhaseChecks, DrivingForceDerivativesWithoutReferencePhase)
{
    sys_.Select({"FE", "NI"}, "FE");
    CVXPhase* phase = Ideal(0.3);
    ASSERT_NE(phase, nullptr);
    ASSERT_FALSE(sys_.gibbs.RefPhase);
    EXPECT_EQ(phase->GetDrivingForceDerivative(-1, 0, false), -phase->dgm[phase->NumUnknowns]);
    EXPECT_EQ(phase->GetDrivingForceDerivativeByX(sys_.El("NI"), true), 0.0);
    EXPECT_EQ(phase->GetDrivingForceSecondDerivative(0, 0, 0, false), 0.0);
    EXPECT_EQ(phase->GetDrivingForceSecondDerivative(-1, -1, 0, false),
              -phase->d2gm(phase->NumUnknowns, phase->NumUnknowns));
    // The reference-phase variable needs a reference phase.
    EXPECT_THROW(phase->GetDrivingForceMixedDerivative(sys_.El("NI"), 0, 0, true), common::exc::InvalidObjectException);
}

TEST_F(PhaseChecks, VacancyEstimateOnTheLastSublattice)
{
    sys_.Select({"CR", "FE", "NI", "C", "AL"}, "FE");
    CVXPhase* onlyVacancy = sys_.Create("BCCMAG"); // CR,FE : VA
    CVXPhase* noVacancy = sys_.Create("IDEAL");    // FE,NI
    CVXPhase* interstitial = sys_.Create("FEC");   // FE : C,VA
    ASSERT_TRUE(onlyVacancy && noVacancy && interstitial);
    EXPECT_EQ(onlyVacancy->CalcLastSublatticeVacancyFraction(), 1.0);
    EXPECT_EQ(noVacancy->CalcLastSublatticeVacancyFraction(), 0.0);

    // With the phase's own potentials at y_Va = 0.98 as the system's, that
    // point satisfies the condition (tangent plane): the step is 0; from
    // 0.97 the step heads for 0.98 (its curvature keeps only the vacancy's
    // own column, so it overshoots).
    const auto evaluate = [&](double yVa) {
        LinkedPhases::SetY(*interstitial, 1, {1.0 - yVa, yVa});
        interstitial->CalcMoleFractions(1);
        interstitial->CalcGibbsEnergy(2);
    };
    evaluate(0.98);
    interstitial->UpdateChemicalPotentials();
    auto& mu = sys_.gibbs.SystemChemicalPotentials;
    mu.SetSize(sys_.gibbs.GetNumElements());
    for (int i = 0; i < mu.GetSize(); ++i)
        mu[i] = i < interstitial->ChemicalPotentials.GetSize() ? interstitial->ChemicalPotentials[i] : 0.0;
    EXPECT_NEAR(interstitial->CalcLastSublatticeVacancyFraction(), 0.98, 1e-9);
    evaluate(0.97);
    EXPECT_GT(interstitial->CalcLastSublatticeVacancyFraction(), 0.975);
    EXPECT_EQ(interstitial->y(1, 1), 0.97); // the phase is not changed
}

// Linear networks with constant outputs, so the values have closed forms.
TEST(PhaseNetworks, ActivityAndGibbsEnergyTerms)
{
    LinkedPhases sys;
    ASSERT_TRUE(sys.OpenText("ELEMENT VA VACUUM 0.0 0.0 0.0 !\n"
                             "ELEMENT FE BCC_A2 55.847 4489.0 27.28 !\n"
                             "ELEMENT NI FCC_A1 58.69 4787.0 29.796 !\n"
                             "PHASE IDEAL % 1 1 !\n"
                             "CONSTITUENT IDEAL :FE,NI: !\n"
                             "PARAMETER G(IDEAL,FE;0) 298.15 -10000; 6000 N !\n"
                             "PARAMETER G(IDEAL,NI;0) 298.15 -12000; 6000 N !\n"
                             "NEURAL_NETWORK NN IDEAL ACC NI INPUTS T 500 1500 NI 0 1 FE OUTPUT 0 0 0.5 !\n"
                             "NEURAL_NETWORK NN IDEAL GM INPUTS T 500 1500 NI 0 1 FE OUTPUT 0 0 -0.2 !\n"));
    sys.Select({"FE", "NI"}, "FE");
    sys.gibbs.Temperature = 1000.0;
    CVXPhase* phase = sys.Create("IDEAL");
    ASSERT_NE(phase, nullptr);
    const int ni = sys.El("NI");
    std::vector<double> x(size_t(sys.gibbs.GetNumElements()), 0.0);
    x[size_t(ni)] = 0.25;
    x[size_t(sys.El("FE"))] = 0.75;

    // Without an alias every network value fails.
    phase->NeuralNetworkAlias = -1;
    double v = 1.0;
    EXPECT_FALSE(phase->GetNetworkActivityTerm(ni, x.data(), v));
    EXPECT_EQ(phase->GetNetworkGibbsEnergy(x.data()), 0.0);
    EXPECT_EQ(phase->GetNetworkActivityCoefficient(ni, x.data()), 0.0);

    phase->NeuralNetworkAlias = sys.data.GetNeuralNetworks().FindByPhase("IDEAL");
    ASSERT_GE(phase->NeuralNetworkAlias, 0);
    ASSERT_TRUE(phase->GetNetworkActivityTerm(ni, x.data(), v));
    EXPECT_NEAR(v, 0.5, 1e-15);
    const double gamma = std::exp(1000.0 * 0.5 / 1000.0);
    EXPECT_NEAR(phase->GetNetworkActivityCoefficient(ni, x.data()), gamma, 1e-14);
    EXPECT_NEAR(phase->GetNetworkActivity(ni, x.data()), 0.25 * gamma, 1e-14);
    EXPECT_NEAR(phase->GetNetworkChemicalPotential(ni, x.data()), kR * 1000.0 * std::log(0.25 * gamma), 1e-9);
    EXPECT_NEAR(phase->GetNetworkGibbsEnergy(x.data()), -2000.0, 1e-9);
    // An element without a network, and one outside the system.
    EXPECT_FALSE(phase->GetNetworkActivityTerm(sys.El("FE"), x.data(), v));
    EXPECT_FALSE(phase->GetNetworkActivityTerm(7, x.data(), v));
}

TEST_F(PhaseChecks, CompositionTransferRejectsBadInput)
{
    sys_.Select({"FE", "NI"}, "FE");
    CVXPhase* phase = Ideal(0.3);
    ASSERT_NE(phase, nullptr);
    const double x[4] = {0.0, 0.5, 0.5, 0.0};
    EXPECT_EQ(phase->SetPhaseComposition(nullptr, 3), 20);
    EXPECT_EQ(phase->SetPhaseComposition(x, 0), 20);
    EXPECT_EQ(phase->SetPhaseComposition(x, sys_.gibbs.GetNumElements() + 1), 20);
    EXPECT_EQ(phase->y(0, 1), 0.3);
}

} // namespace
