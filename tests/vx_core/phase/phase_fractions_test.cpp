#include "phase_fixture.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

using vx::test::PhaseTest;

// Sets the site fractions of every sublattice, in unknown order.
void SetY(CVXPhase& phase, const std::vector<double>& values)
{
    int k = 0;
    for (int s = 0; s < phase.DBPhase.NumSublattices; ++s)
        for (int j = 0; j < phase.NumConstituentsOn[s]; ++j) phase.y(s, j) = values.at(k++);
}

TEST_F(PhaseTest, VacanciesReduceTheRealSites)
{
    Select({"VA", "C", "FE"});
    auto phase = MakeNumbered(Record("BCC", ":FE:C,VA:", {1, 3}));
    SetY(*phase, {1.0, 0.01, 0.99});
    phase->CalcMoleFractions(0);

    // 1 + 3 (1 - 0.99) = 1.03 atoms per formula unit.
    EXPECT_NEAR(phase->InvRealSites, 1.0 / 1.03, 1e-15);
    EXPECT_NEAR(phase->x[El("FE")], 1.0 / 1.03, 1e-15);
    EXPECT_NEAR(phase->x[El("C")], 0.03 / 1.03, 1e-15);
    EXPECT_EQ(phase->x[El("VA")], 0.0);
    EXPECT_DOUBLE_EQ(phase->VacancyFraction, 0.99);
    EXPECT_NEAR(phase->SubstitutionalFractionSum, 1.0 / 1.03, 1e-15); // C is interstitial
    EXPECT_NEAR(phase->GetUFraction(El("C")), 0.03, 1e-15);
}

struct FractionCase
{
    const char* text;
    std::vector<double> sites;
    std::vector<double> y; // deliberately not normalised: x(y) holds for any y
};

// dXdY and d2XdY2 against central differences of x, each fraction moved alone.
TEST_F(PhaseTest, MoleFractionDerivativesMatchCentralDifferences)
{
    Select({"VA", "C", "N", "AL", "CR", "FE", "NI"});
    const FractionCase cases[] = {
        {":AL,NI:", {1}, {0.3, 0.7}},
        {":FE:C,VA:", {1, 3}, {1.0, 0.01, 0.99}},
        {":FE,CR,VA:C,N,VA:", {2, 3}, {0.5, 0.3, 0.2, 0.1, 0.15, 0.75}},
        {":FE,CR:VA:", {1, 1}, {0.6, 0.4, 0.3}},
        {":AL,NI:AL,NI,VA:C,VA:", {0.75, 0.25, 1}, {0.2, 0.8, 0.5, 0.3, 0.2, 0.4, 0.6}},
    };
    for (const FractionCase& c : cases) {
        SCOPED_TRACE(c.text);
        auto phase = MakeNumbered(Record("FD", c.text, c.sites));
        SetY(*phase, c.y);
        phase->CalcMoleFractions(2);
        const int n = gibbs_.GetNumElements();
        const int m = phase->NumUnknowns;
        DoubleMatrix dx;
        dx.Copy(phase->dXdY);
        DoubleArray3 d2x;
        d2x.Copy(phase->d2XdY2);

        for (int u = 0; u < m; ++u) {
            double& yu = phase->y(phase->UnknownPosition(0, u), phase->UnknownPosition(1, u));
            const double y0 = yu;
            const double h = std::max(1e-6 * std::fabs(y0), 1e-8);
            std::vector<double> xPlus(n), xMinus(n);
            DoubleMatrix dPlus, dMinus;
            yu = y0 + h;
            phase->CalcMoleFractions(2);
            for (int e = 0; e < n; ++e) xPlus[e] = phase->x[e];
            dPlus.Copy(phase->dXdY);
            yu = y0 - h;
            phase->CalcMoleFractions(2);
            for (int e = 0; e < n; ++e) xMinus[e] = phase->x[e];
            dMinus.Copy(phase->dXdY);
            yu = y0;

            for (int e = 0; e < n; ++e) {
                const double fd = (xPlus[e] - xMinus[e]) / (2 * h);
                EXPECT_NEAR(dx(e, u), fd, 1e-6 * std::fabs(fd) + 1e-8) << "dx" << e << "/dy" << u;
                for (int v = 0; v < m; ++v) {
                    const double fd2 = (dPlus(e, v) - dMinus(e, v)) / (2 * h);
                    EXPECT_NEAR(d2x(e, v, u), fd2, 1e-6 * std::fabs(fd2) + 1e-7) << "d2x" << e << "/dy" << v << "dy" << u;
                }
            }
        }
        // The single-entry getters give the same values.
        phase->CalcMoleFractions(2);
        for (int e = 0; e < n; ++e) {
            for (int u = 0; u < m; ++u) {
                const int b = phase->UnknownPosition(0, u);
                const int k = phase->UnknownPosition(1, u);
                EXPECT_DOUBLE_EQ(phase->GetMoleFractionDerivative(e, b, k), dx(e, u));
                for (int v = 0; v < m; ++v)
                    EXPECT_DOUBLE_EQ(phase->GetMoleFractionSecondDerivative(e, b, k, phase->UnknownPosition(0, v),
                                                                            phase->UnknownPosition(1, v)),
                                     d2x(e, u, v));
            }
        }
    }
}

TEST_F(PhaseTest, StartValuesFavourMajorConstituents)
{
    Select({"VA", "C", "CR", "FE", "NI"});
    gibbs_.Elements[El("FE")].MoleFraction = 1.0;
    auto phase = MakeNumbered(Record("START", ":FE%,CR,NI:C,VA%:FE:", {1, 3, 1}));
    phase->SetStartValues();
    EXPECT_DOUBLE_EQ(phase->y(0, 0), 1000.0 / 1002.0);
    EXPECT_DOUBLE_EQ(phase->y(0, 1), 1.0 / 1002.0);
    EXPECT_DOUBLE_EQ(phase->y(0, 2), 1.0 / 1002.0);
    EXPECT_DOUBLE_EQ(phase->y(1, 0), 1.0 / 1001.0);
    EXPECT_DOUBLE_EQ(phase->y(1, 1), 1000.0 / 1001.0);
    EXPECT_EQ(phase->y(2, 0), 1.0);
    // The local Newton run starts from the site fractions in unknown order.
    EXPECT_EQ(phase->NewtonX[1], phase->y(0, 1));
    EXPECT_EQ(phase->NewtonX[4], phase->y(1, 1));
    // Mole fractions are current after the start values.
    EXPECT_NEAR(phase->x[El("CR")], phase->InvRealSites * phase->y(0, 1), 1e-15);
}

TEST_F(PhaseTest, SuspendedPhaseKeepsItsFractions)
{
    Select({"VA", "C", "FE"});
    auto phase = MakeNumbered(Record("BCC", ":FE:C,VA:", {1, 3}));
    SetY(*phase, {1.0, 0.2, 0.8});
    phase->CalcMoleFractions(0);
    const double xc = phase->x[El("C")];
    phase->flags |= CVXPhase::FlagSuspended;
    phase->SetStartValues();
    phase->y(1, 0) = 0.5; // a suspended phase does not follow its site fractions
    phase->CalcMoleFractions(2);
    EXPECT_EQ(phase->x[El("C")], xc);
}

TEST_F(PhaseTest, OrderedPhaseStartsDisorderedOnlyInItsFirstSet)
{
    Select({"VA", "AL", "NI"}, "NI");
    const CVXDBPhase record = Record("ORD", ":AL%,NI:AL,NI%:", {0.75, 0.25});
    for (int set : {0, 1}) {
        auto phase = MakeNumbered(record);
        phase->flags |= CVXPhase::FlagEqualFirstSublattices;
        phase->CompositionSetNumber = set;
        phase->SetStartValues();
        if (set == 0) {
            EXPECT_DOUBLE_EQ(phase->y(0, 0), 0.5);
            EXPECT_DOUBLE_EQ(phase->y(1, 0), 0.5);
        } else {
            EXPECT_DOUBLE_EQ(phase->y(0, 0), 1000.0 / 1001.0);
            EXPECT_DOUBLE_EQ(phase->y(1, 0), 1.0 / 1001.0);
        }
    }
}

TEST_F(PhaseTest, InitAmountByStatus)
{
    Select({"VA", "C", "AL", "NI"}, "NI");
    gibbs_.Elements[El("NI")].MoleFraction = 0.9;
    gibbs_.Elements[El("AL")].MoleFraction = 0.08;
    gibbs_.Elements[El("C")].MoleFraction = 0.02;
    // Only a phase selected in the database gets a start amount.
    ASSERT_TRUE(data_.SetPhaseSelected("A1", true));
    auto phase = MakeNumbered(DatabaseRecord("A1"));

    phase->flags = CVXPhase::FlagActive | CVXPhase::FlagMatrix;
    phase->f = 0.3;
    EXPECT_EQ(phase->InitAmount(), 1);
    EXPECT_EQ(phase->f, 1.0);

    phase->flags = CVXPhase::FlagDormant;
    phase->y(0, 0) = 0.123;
    phase->f = 0.3;
    EXPECT_EQ(phase->InitAmount(), 1);
    EXPECT_EQ(phase->f, 0.3);
    EXPECT_EQ(phase->y(0, 0), 0.123);

    // Otherwise the scarcest constituent bounds the start amount.
    phase->flags = CVXPhase::FlagActive;
    phase->f = 0.3;
    phase->InvRealSites = 1.0;
    EXPECT_EQ(phase->InitAmount(), 1);
    EXPECT_DOUBLE_EQ(phase->f, 0.01); // half of min(1, 0.08, 0.9, 0.02); VA does not count
}

TEST_F(PhaseTest, DisorderedFractionsAverageTheMergedSublattices)
{
    Select({"VA", "C", "AL", "NI"}, "NI");
    auto phase = MakeNumbered(DatabaseRecord("L12"));
    SetY(*phase, {0.1, 0.9, 0.2, 0.8, 0.3, 0.7, 0.6, 0.4, 0.05, 0.95});
    phase->CalcMoleFractions(2);
    EXPECT_DOUBLE_EQ(phase->MergedSites, 1.0);
    EXPECT_NEAR(phase->Ydis(0, 0), 0.3, 1e-15); // mean of 0.1, 0.2, 0.3, 0.6
    EXPECT_NEAR(phase->Ydis(0, 1), 0.7, 1e-15);
    EXPECT_EQ(phase->Ydis(1, 0), 0.05);
    EXPECT_EQ(phase->Ydis(1, 1), 0.95);
    EXPECT_DOUBLE_EQ(phase->dYdisdY(0, 0), 0.25);
    EXPECT_DOUBLE_EQ(phase->dYdisdY(1, 7), 0.25);
    EXPECT_EQ(phase->dYdisdY(0, 1), 0.0);
    EXPECT_EQ(phase->dYdisdY(2, 8), 1.0);
    EXPECT_EQ(phase->dYdisdY(3, 9), 1.0);
}

TEST_F(PhaseTest, SolverVectorClampsSiteFractionsAndAmount)
{
    Select({"VA", "AL", "CR", "NI"}, "NI");
    auto phase = MakeNumbered(Record("LIQ", ":AL,CR,NI:", {1}));
    phase->flags = CVXPhase::FlagActive;
    std::vector<double> v = {1.7, -0.1, std::numeric_limits<double>::quiet_NaN(), 1.5};
    EXPECT_EQ(phase->SetUnknowns(v.data()), 1);
    EXPECT_EQ(phase->f, 1.0);
    EXPECT_EQ(phase->y(0, 0), gibbs_.MinSiteFraction);
    EXPECT_EQ(phase->y(0, 1), gibbs_.MinSiteFraction);
    EXPECT_EQ(phase->y(0, 2), 1.0);

    std::vector<double> out(4, -1.0);
    EXPECT_EQ(phase->GetUnknowns(out.data()), 1);
    EXPECT_EQ(out[0], 1.0);
    EXPECT_EQ(out[3], 1.0);

    phase->flags |= CVXPhase::FlagNoInternalUnknowns;
    EXPECT_EQ(phase->GetUnknowns(out.data()), -1);
    EXPECT_EQ(phase->SetUnknowns(v.data()), -1);
}

TEST_F(PhaseTest, ReferencePhaseAmountComesFromTheBalance)
{
    Select({"VA", "AL", "NI"}, "NI");
    const CVXDBPhase record = Record("LIQ", ":AL,NI:", {1});
    auto reference = MakeNumbered(record);
    auto other = MakeNumbered(record);
    auto suspended = MakeNumbered(record);
    other->f = 0.3;
    suspended->f = 0.5;
    suspended->flags = CVXPhase::FlagSuspended;
    reference->flags = CVXPhase::FlagActive;
    reference->Next = other.get();
    other->Next = suspended.get();
    gibbs_.PhaseList = reference.get();
    gibbs_.RefPhase = reference.get();
    gibbs_.RefPhaseAmountFromBalance = 1;
    reference->SetupVariableIndex(0);

    std::vector<double> v = {0.4, 0.6, 0.0};
    reference->f = 0.9;
    EXPECT_EQ(reference->SetUnknowns(v.data()), 1);
    EXPECT_DOUBLE_EQ(reference->f, 0.7);
    EXPECT_EQ(reference->y(0, 0), 0.4);
    std::vector<double> out = {-1.0, -1.0};
    reference->GetUnknowns(out.data());
    EXPECT_EQ(out[0], 0.4); // no amount written, site fractions from position 0

    gibbs_.PhaseList.clear();
    gibbs_.RefPhase.clear();
}

TEST_F(PhaseTest, ContributionsRoundTrip)
{
    Select({"VA", "C", "CR", "FE"});
    auto phase = MakeNumbered(Record("BCC", ":FE,CR:C,VA:", {1, 3}));
    SetY(*phase, {0.8, 0.2, 0.05, 0.95});
    phase->CalcMoleFractions(2);
    std::vector<double> c(4);
    for (int j = 0; j < 4; ++j) c[j] = phase->GetConstituentFractionOfUnknown(j);
    EXPECT_NEAR(c[2], phase->x[El("C")], 1e-15);
    EXPECT_EQ(c[3], 0.0);
    EXPECT_NEAR(phase->GetVacancyFromContributions(c.data(), 4), 0.95, 1e-14);

    SetY(*phase, {0.5, 0.5, 0.5, 0.5});
    phase->CalcMoleFractions(2);
    EXPECT_EQ(phase->SetSiteFractionsFromContributions(c.data(), 4), 1);
    const double expected[] = {0.8, 0.2, 0.05, 0.95};
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(phase->y(phase->UnknownPosition(0, j), phase->UnknownPosition(1, j)), expected[j], 1e-13) << j;

    // A vacancy fraction that would not be positive is refused.
    const double tooMuchCarbon[] = {0.2, 0.0, 0.85, 0.0};
    EXPECT_EQ(phase->SetVacancyFromContributions(tooMuchCarbon, 4, true), 0);
}

TEST_F(PhaseTest, WeightAndFixedBasisFractions)
{
    Select({"VA", "C", "FE"});
    auto phase = MakeNumbered(Record("BCC", ":FE:C,VA:", {1, 3}));
    SetY(*phase, {1.0, 1.0 / 3.0, 2.0 / 3.0}); // x(C) = x(FE) = 0.5
    phase->CalcMoleFractions(0);
    EXPECT_NEAR(phase->GetWeightFraction(El("C")), 12.011 / (12.011 + 55.847), 1e-14);
    EXPECT_EQ(phase->GetWeightFraction(El("VA")), 0.0);
    // Only C counts towards the unfixed sum (FE is the reference element).
    EXPECT_NEAR(phase->UnfixedFractionSum, 0.5, 1e-15);
    EXPECT_NEAR(phase->GetFixedBasisFraction(El("FE")), 1.0, 1e-14);
}

TEST_F(PhaseTest, MergeParentIntoEmptySetTakesParentAmountAndComposition)
{
    Select({"VA", "AL", "NI"}, "NI");
    const CVXDBPhase record = Record("LIQ", ":AL,NI:", {1});
    auto parent = MakeNumbered(record);
    auto set = MakeNumbered(record);
    SetY(*parent, {0.25, 0.75});
    parent->CalcMoleFractions(0);
    parent->f = 0.2;
    set->f = 0.0;
    set->Parent = parent.get();
    EXPECT_EQ(set->MergeParent(), 1);
    EXPECT_EQ(set->f, 0.2);
    EXPECT_EQ(parent->f, 0.0);
    ASSERT_EQ(set->KinMgr.nucleusComposition.size(), 2u);
    EXPECT_EQ(set->KinMgr.nucleusComposition[0], 0.25);
    EXPECT_EQ(set->KinMgr.nucleusComposition[1], 0.75);
    set->Parent.clear();
}

TEST_F(PhaseTest, MolarVolumeFromDensity)
{
    Select({"VA", "FE"});
    auto phase = MakeNumbered(Record("BCC", ":FE:", {1}));
    EXPECT_EQ(phase->GetMolarVolume(), gibbs_.DefaultMolarVolume); // no density parameter
    EXPECT_EQ(phase->GetLinearExpansionToDensity(), 0.0);

    // Iron: 55.85 g/mol at 7874 kg/m^3.
    gibbs_.DensityParameterIndex = 0;
    phase->PhysicalValues.SetSize(1);
    phase->PhysicalValues[0] = 7874.0;
    phase->MolarMass = 0.05585;
    EXPECT_NEAR(phase->GetMolarVolume(), 7.093e-6, 5e-10);
    EXPECT_NEAR(phase->GetAtomicVolume(), 1.178e-29, 5e-33);
    phase->KinMgr.autoBurgersVector = true;
    EXPECT_NEAR(phase->GetBurgersVector(), 2.275e-10, 5e-14);

    phase->PhysicalValues[0] = 0.0; // a non-positive density falls back
    EXPECT_EQ(phase->GetMolarVolume(), gibbs_.DefaultMolarVolume);
    gibbs_.DensityParameterIndex = -1;
}

TEST_F(PhaseTest, DefaultParametersNeedAReferenceElement)
{
    Select({"VA", "FE"}, nullptr);
    auto phase = MakeNumbered(Record("BCC", ":FE:", {1}));
    EXPECT_FALSE(phase->ReadDefaultParameters());
}

} // namespace
