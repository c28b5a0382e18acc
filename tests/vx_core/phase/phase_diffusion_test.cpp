// Mobilities and diffusion coefficients of a phase, and the system's means of
// them. Mobility data are given as MQ = -Q + R T ln D0, so the tracer
// coefficient has the closed form D0 exp(-Q / (R T)); the binary chemical
// coefficient of an ideal solution is Darken's x_A D*_B + x_B D*_A.
#include "linked_phase_fixture.h"

#include "app/CVX_coreApp.h"

#include <QTemporaryDir>

#include <cmath>
#include <initializer_list>

namespace {

using vx::test::LinkedPhases;
using vx::test::PhaseFixturePath;

constexpr double kR = 8.314472145136097;

// Activation energies and prefactors of the mobility file below: Ni self
// diffusion and Al in fcc Ni (A. Engstroem, J. Agren, Z. Metallkd. 87 (1996)
// 92). Fe of the ideal model phase borrows the Al set.
constexpr double kQNi = 287000.0;
constexpr double kD0Ni = 1.9e-4;
constexpr double kQAl = 284000.0;
constexpr double kD0Al = 7.5e-4;

// Chains the phases into the system's list for the test's lifetime and takes
// them out again, as the phases are owned by the fixture.
class PhaseListGuard
{
public:
    PhaseListGuard(CVXGibbs& gibbs, std::initializer_list<CVXPhase*> phases) : gibbs_(gibbs)
    {
        CVXPhase* previous = nullptr;
        for (CVXPhase* phase : phases) {
            (previous ? previous->Next : gibbs_.PhaseList) = phase;
            previous = phase;
            linked_.push_back(phase);
        }
    }
    ~PhaseListGuard()
    {
        for (CVXPhase* phase : linked_) phase->Next = nullptr;
        gibbs_.PhaseList = nullptr;
    }
    PhaseListGuard(const PhaseListGuard&) = delete;
    PhaseListGuard& operator=(const PhaseListGuard&) = delete;

private:
    CVXGibbs& gibbs_;
    std::vector<CVXPhase*> linked_;
};

// The model phases with a mobility file for the ideal FE-NI phase and the
// fcc phase with interstitial carbon.
class Diffusion : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sys_.Open(PhaseFixturePath("model_phases.tdb")));
        const QString path = dir_.filePath("mobility.ddb");
        vx::test::writeFile(path, "PARAMETER MQ(IDEAL&NI,FE;0) 298.15 -287000+R*T*LN(1.9E-4); 6000 N !\n"
                                  "PARAMETER MQ(IDEAL&NI,NI;0) 298.15 -287000+R*T*LN(1.9E-4); 6000 N !\n"
                                  "PARAMETER MQ(IDEAL&FE,FE;0) 298.15 -284000+R*T*LN(7.5E-4); 6000 N !\n"
                                  "PARAMETER MQ(IDEAL&FE,NI;0) 298.15 -284000+R*T*LN(7.5E-4); 6000 N !\n"
                                  "PARAMETER MQ(DIS_FCC&AL,AL:*;0) 298.15 -284000+R*T*LN(7.5E-4); 6000 N !\n"
                                  "PARAMETER MQ(DIS_FCC&AL,NI:*;0) 298.15 -284000+R*T*LN(7.5E-4); 6000 N !\n"
                                  "PARAMETER MQ(DIS_FCC&NI,AL:*;0) 298.15 -287000+R*T*LN(1.9E-4); 6000 N !\n"
                                  "PARAMETER MQ(DIS_FCC&NI,NI:*;0) 298.15 -287000+R*T*LN(1.9E-4); 6000 N !\n"
                                  "PARAMETER MQ(DIS_FCC&C,AL:VA;0) 298.15 -147000+R*T*LN(2.3E-5); 6000 N !\n"
                                  "PARAMETER MQ(DIS_FCC&C,NI:VA;0) 298.15 -147000+R*T*LN(2.3E-5); 6000 N !\n");
        ASSERT_TRUE(sys_.data.OpenDatabaseFile(path, CVXDataMgr::Diffusion));
        sys_.data.SetStatusFlag(CVXDataMgr::DiffusionRead, true);
    }

    // The phase with its mobility sums at the system's T; the diffusion data
    // are looked up by name in the default system, so the phase stands there
    // while they are set up.
    CVXPhase* CreateWithMobilities(const char* name)
    {
        CVXPhase* phase = sys_.Create(name);
        if (!phase) return nullptr;
        CVXGibbs& system = CVX_coreApp::instance().defaultGibbs;
        const CVXPhaseHandle saved = system.PhaseList;
        system.PhaseList = phase;
        phase->SetupDiffusionData(nullptr);
        system.PhaseList = saved;
        Evaluate(*phase);
        return phase;
    }

    void Evaluate(CVXPhase& phase)
    {
        const double T = sys_.gibbs.Temperature;
        phase.SetTemperaturePressure(T, sys_.gibbs.Pressure, 2);
        phase.CalcMoleFractions(1);
        phase.CalcGibbsEnergy(2);
        phase.UpdateChemicalPotentials();
        phase.EvaluateDiffusionParameters(T, sys_.gibbs.Pressure);
        phase.CalcDiffusionData();
    }

    void SetIdeal(CVXPhase& phase, double xNi)
    {
        LinkedPhases::SetY(phase, 0, {1.0 - xNi, xNi});
        Evaluate(phase);
    }

    int El(const char* name) const { return sys_.El(name); }

    LinkedPhases sys_;
    QTemporaryDir dir_;
};

TEST_F(Diffusion, TracerCoefficientFollowsArrhenius)
{
    sys_.Select({"FE", "NI"}, "FE");
    for (double T : {700.0, 1100.0, 1500.0}) {
        sys_.gibbs.Temperature = T;
        CVXPhase* phase = CreateWithMobilities("IDEAL");
        ASSERT_NE(phase, nullptr);
        SetIdeal(*phase, 0.3);
        const double expectedNi = kD0Ni * std::exp(-kQNi / (kR * T));
        const double expectedFe = kD0Al * std::exp(-kQAl / (kR * T));
        EXPECT_NEAR(phase->GetTracerDiffusionCoefficient(El("NI"), false) / expectedNi, 1.0, 1e-9) << T;
        EXPECT_NEAR(phase->GetTracerDiffusionCoefficient(El("FE"), false) / expectedFe, 1.0, 1e-9) << T;
        EXPECT_NEAR(phase->GetDiffusionMobility(El("NI"), false) * kR * T / expectedNi, 1.0, 1e-9);
        // The vacancy-formation term only enters with the flag.
        phase->hmva = 10000.0;
        EXPECT_NEAR(phase->GetTracerDiffusionCoefficient(El("NI"), true) / expectedNi, std::exp(10000.0 / (kR * T)),
                    1e-9);
        phase->hmva = 0.0;
    }
}

TEST_F(Diffusion, MissingOrZeroDataGiveZeroMobility)
{
    sys_.Select({"FE", "NI"}, "FE");
    CVXPhase* phase = CreateWithMobilities("IDEAL");
    ASSERT_NE(phase, nullptr);
    SetIdeal(*phase, 0.4);
    phase->mq_sum[El("NI")] = 0.0;
    phase->mf_sum[El("NI")] = 0.0;
    EXPECT_EQ(phase->GetDiffusionMobility(El("NI"), false), 0.0);
    EXPECT_EQ(phase->GetTracerDiffusionCoefficient(El("NI"), false), 0.0);
    // Indices outside the system's elements answer 0 instead of reading past
    // the sums.
    for (int i : {-1, sys_.gibbs.GetNumElements(), 1000}) {
        EXPECT_EQ(phase->GetDiffusionMobility(i, false), 0.0) << i;
        EXPECT_EQ(phase->GetL1(i, El("NI")), 0.0) << i;
        EXPECT_EQ(phase->GetChemicalDiffusionCoefficient(El("NI"), i), 0.0) << i;
    }
    // Fewer sums than elements: no mobility at all.
    phase->mq_sum.SetSize(1);
    EXPECT_EQ(phase->GetDiffusionMobility(El("FE"), false), 0.0);
}

TEST_F(Diffusion, OnsagerCoefficientsAndDarkenRelation)
{
    sys_.Select({"FE", "NI"}, "FE");
    sys_.gibbs.Temperature = 1200.0;
    CVXPhase* phase = CreateWithMobilities("IDEAL");
    ASSERT_NE(phase, nullptr);
    const int fe = El("FE");
    const int ni = El("NI");
    for (double xNi : {0.1, 0.5, 0.8}) {
        SetIdeal(*phase, xNi);
        // Mass conservation in the number-fixed frame.
        for (int k : {fe, ni}) EXPECT_NEAR(phase->GetL1(fe, k) + phase->GetL1(ni, k), 0.0, 1e-30) << k;
        // Darken's relation for an ideal binary (thermodynamic factor 1).
        const double dFe = phase->GetTracerDiffusionCoefficient(fe, false);
        const double dNi = phase->GetTracerDiffusionCoefficient(ni, false);
        const double darken = (1.0 - xNi) * dNi + xNi * dFe;
        EXPECT_NEAR(phase->GetChemicalDiffusionCoefficient(ni, ni) / darken, 1.0, 1e-8) << xNi;
        // The intrinsic coefficient of Ni is its tracer coefficient there.
        EXPECT_NEAR(phase->GetIntrinsicDiffusionCoefficient(ni, ni) / dNi, 1.0, 1e-8) << xNi;
        // Diagonal thermodynamic factor of the L'' form: L''_ii = L'_ii (1 - u_i).
        EXPECT_NEAR(phase->GetL2(ni, ni), phase->GetL1(ni, ni) * (1.0 - xNi) - phase->GetL1(ni, fe) * xNi,
                    1e-12 * std::fabs(phase->GetL1(ni, ni)));
    }
}

TEST_F(Diffusion, ManningFactorAndVacancyCoefficient)
{
    sys_.Select({"FE", "NI"}, "FE");
    CVXPhase* phase = CreateWithMobilities("IDEAL");
    ASSERT_NE(phase, nullptr);
    SetIdeal(*phase, 0.3);
    const int fe = El("FE");
    const int ni = El("NI");
    // Ni is the slower species here: the vacancy wind lowers its flux.
    EXPECT_LT(phase->GetManningCorrectionFactor(ni, fe), 1.0);
    EXPECT_GT(phase->GetManningCorrectionFactor(fe, ni), 1.0);
    phase->mq_sum[ni] = phase->mq_sum[fe];
    EXPECT_DOUBLE_EQ(phase->GetManningCorrectionFactor(ni, fe), 1.0);

    const double mean = 0.7 * phase->GetTracerDiffusionCoefficient(fe, false) +
                        0.3 * phase->GetTracerDiffusionCoefficient(ni, false);
    EXPECT_NEAR(phase->GetMeanSubstitutionalDiffusion(false) / mean, 1.0, 1e-12);
    const int va = El("VA");
    phase->x_va_eq = 0.0;
    EXPECT_DOUBLE_EQ(phase->GetTracerDiffusionCoefficient(va, false), phase->GetMeanSubstitutionalDiffusion(false));
    phase->x_va_eq = 1e-4;
    EXPECT_NEAR(phase->GetVacancyDiffusionCoefficient(false) / (mean / 1e-4), 1.0, 1e-12);
    // The stand-in enhancement factors are 1.
    EXPECT_DOUBLE_EQ(phase->GetDislocationTracerDiffusion(ni, false), phase->GetTracerDiffusionCoefficient(ni, false));
    EXPECT_DOUBLE_EQ(phase->GetGrainBoundaryTracerDiffusion(ni, false),
                     phase->GetTracerDiffusionCoefficient(ni, false));
}

TEST_F(Diffusion, InterstitialMagneticFactorWithoutReferenceActivation)
{
    sys_.Select({"AL", "NI", "C"}, "NI");
    sys_.gibbs.Temperature = 1000.0;
    CVXPhase* phase = CreateWithMobilities("DIS_FCC");
    ASSERT_NE(phase, nullptr);
    LinkedPhases::SetY(*phase, 0, {0.2, 0.8});
    LinkedPhases::SetY(*phase, 1, {0.05, 0.95});
    Evaluate(*phase);
    const int c = El("C");
    const double E = std::exp(phase->mq_sum[c] / (kR * 1000.0));
    ASSERT_GT(E, 0.0);
    phase->MagneticAlpha2[c] = 0.5;
    phase->xi_num = 0.3;
    // No activation of the reference element, or no reference element: the
    // magnetic term is left out; the site factor y_Va stays.
    for (int ref : {El("AL"), -1}) {
        if (ref >= 0) phase->mq_sum[ref] = 0.0;
        sys_.gibbs.ReferenceElement = ref;
        sys_.HandConditions();
        const double M = phase->GetDiffusionMobility(c, false);
        EXPECT_TRUE(std::isfinite(M));
        EXPECT_NEAR(M / (E / (kR * 1000.0) * phase->VacancyFraction), 1.0, 1e-12) << ref;
    }
    // A non-magnetic phase gives y_Va for the interstitial.
    sys_.gibbs.ReferenceElement = El("NI");
    sys_.HandConditions();
    phase->xi_num = 0.0;
    EXPECT_NEAR(phase->GetDiffusionMobility(c, false) / (E / (kR * 1000.0) * phase->VacancyFraction), 1.0, 1e-12);
}

TEST_F(Diffusion, TemporaryReferenceElementIsRestored)
{
    sys_.Select({"AL", "NI", "C"}, "NI");
    CVXPhase* phase = CreateWithMobilities("DIS_FCC");
    ASSERT_NE(phase, nullptr);
    LinkedPhases::SetY(*phase, 0, {0.2, 0.8});
    LinkedPhases::SetY(*phase, 1, {0.02, 0.98});
    Evaluate(*phase);
    const int al = El("AL");
    const int ni = El("NI");

    sys_.gibbs.ReferenceElement = al;
    sys_.HandConditions();
    const double chemical = phase->GetChemicalDiffusionCoefficient(ni, ni);
    const double intrinsic = phase->GetIntrinsicDiffusionCoefficient(ni, ni);
    sys_.gibbs.ReferenceElement = ni;
    sys_.HandConditions();

    EXPECT_DOUBLE_EQ(phase->GetChemicalDiffusionCoefficient(ni, ni, al), chemical);
    EXPECT_DOUBLE_EQ(phase->GetIntrinsicDiffusionCoefficient(ni, ni, al), intrinsic);
    EXPECT_EQ(sys_.gibbs.ReferenceElement, ni);
    EXPECT_EQ(phase->Conditions.ReferenceElement, ni);
    EXPECT_GT(chemical, 0.0);
    EXPECT_EQ(phase->GetChemicalDiffusionCoefficient(ni, ni, -1), 0.0);
    EXPECT_EQ(phase->GetIntrinsicDiffusionCoefficient(ni, ni, -1), 0.0);
    EXPECT_EQ(sys_.gibbs.ReferenceElement, ni);
}

// ---- the system's means ----

TEST_F(Diffusion, InterstitialPotentialDerivativeIsTakenAgainstTheVacancy)
{
    sys_.Select({"AL", "NI", "C"}, "NI");
    CVXPhase* phase = CreateWithMobilities("DIS_FCC");
    ASSERT_NE(phase, nullptr);
    LinkedPhases::SetY(*phase, 0, {0.2, 0.8});
    LinkedPhases::SetY(*phase, 1, {0.03, 0.97});
    Evaluate(*phase);
    PhaseListGuard list(sys_.gibbs, {phase});
    phase->flags = CVXPhase::FlagMatrix;
    phase->f = 2.0;
    const int c = El("C");
    const int al = El("AL");
    // Carbon: against the vacancy, as the reduced derivative is; aluminium
    // as the phase gives it.
    EXPECT_NEAR(sys_.gibbs.GetDeriveChemPot(c, c), phase->GetReducedChemPotDerivativeByX(c, c),
                1e-12 * std::fabs(phase->GetReducedChemPotDerivativeByX(c, c)));
    EXPECT_DOUBLE_EQ(sys_.gibbs.GetDeriveChemPot(al, al), phase->GetChemPotDerivativeByX(al, al));
    EXPECT_TRUE(std::isfinite(sys_.gibbs.GetDeriveChemPot_2(c, c)));
}

TEST_F(Diffusion, SystemMeansPreferMatrixPhases)
{
    sys_.Select({"FE", "NI"}, "FE");
    CVXPhase* a = CreateWithMobilities("IDEAL");
    CVXPhase* b = CreateWithMobilities("IDEAL");
    ASSERT_TRUE(a && b);
    SetIdeal(*a, 0.2);
    SetIdeal(*b, 0.6);
    PhaseListGuard list(sys_.gibbs, {a, b});
    const int ni = El("NI");
    const double Da = a->GetChemicalDiffusionCoefficient(ni, ni);
    const double Db = b->GetChemicalDiffusionCoefficient(ni, ni);
    const double Ta = a->GetTracerDiffusionCoefficient(ni, false);

    // Two matrix phases with amounts 1 and 3.
    a->flags = b->flags = CVXPhase::FlagMatrix;
    a->f = 1.0;
    b->f = 3.0;
    EXPECT_NEAR(sys_.gibbs.GetChemicalDiffusionCoefficient(ni, ni), (Da + 3.0 * Db) / 4.0, 1e-12 * Db);

    // The matrix phase without amount: the other phase answers, except for
    // the tracer coefficient, which only matrix phases give.
    a->f = 0.0;
    b->flags = 0;
    EXPECT_DOUBLE_EQ(sys_.gibbs.GetChemicalDiffusionCoefficient(ni, ni), Db);
    EXPECT_EQ(sys_.gibbs.GetTracerDiffusionCoefficient(ni), 0.0);
    a->f = 2.0;
    EXPECT_DOUBLE_EQ(sys_.gibbs.GetTracerDiffusionCoefficient(ni), Ta);
    EXPECT_DOUBLE_EQ(sys_.gibbs.GetChemicalDiffusionCoefficient(ni, ni), Da);

    // A suspended phase never counts.
    a->flags |= CVXPhase::FlagSuspended;
    EXPECT_DOUBLE_EQ(sys_.gibbs.GetChemicalDiffusionCoefficient(ni, ni), Db);
    b->flags |= CVXPhase::FlagSuspended;
    EXPECT_EQ(sys_.gibbs.GetChemicalDiffusionCoefficient(ni, ni), 0.0);

    // Element indices outside the system.
    a->flags = CVXPhase::FlagMatrix;
    for (int i : {-1, sys_.gibbs.GetNumElements()}) {
        EXPECT_EQ(sys_.gibbs.GetTracerDiffusionCoefficient(i), 0.0);
        EXPECT_EQ(sys_.gibbs.GetChemicalDiffusionCoefficient(ni, i), 0.0);
        EXPECT_EQ(sys_.gibbs.GetDeriveChemPot(i, ni), 0.0);
        EXPECT_EQ(sys_.gibbs.GetGlobalChemicalPotential(i), 0.0);
        EXPECT_EQ(sys_.gibbs.GetExtrapolatedX(i, 0.0), 0.0);
    }
}

TEST_F(Diffusion, SystemPotentialsAndExtrapolations)
{
    sys_.Select({"FE", "NI"}, "FE");
    CVXPhase* a = CreateWithMobilities("IDEAL");
    ASSERT_NE(a, nullptr);
    SetIdeal(*a, 0.25);
    PhaseListGuard list(sys_.gibbs, {a});
    a->flags = CVXPhase::FlagMatrix;
    a->f = 1.0;
    const int fe = El("FE");
    const int ni = El("NI");
    sys_.gibbs.SystemChemicalPotentials.SetSize(sys_.gibbs.GetNumElements());
    sys_.gibbs.SystemChemicalPotentials[fe] = -40000.0;
    sys_.gibbs.SystemChemicalPotentials[ni] = -55000.0;
    EXPECT_EQ(sys_.gibbs.GetGlobalChemicalPotential(ni), -55000.0);
    EXPECT_EQ(sys_.gibbs.GetGlobalReducedChemicalPotential(ni), -15000.0);
    EXPECT_EQ(sys_.gibbs.GetGlobalReducedChemicalPotential(fe), 0.0);

    const double mu = a->ChemicalPotentials[ni];
    EXPECT_NEAR(sys_.gibbs.GetExtrapolatedX(ni, mu), 0.25, 1e-14);
    EXPECT_NEAR(sys_.gibbs.GetExtrapolatedReducedChemPot(ni, 0.25), mu, 1e-9);
    EXPECT_NEAR(sys_.gibbs.GetExtrapolatedChemPot(ni, 0.25), mu, 1e-9);
    EXPECT_NEAR(sys_.gibbs.GetExtrapolatedXReduced(ni, mu - a->ChemicalPotentials[fe]), 0.25, 1e-14);
    // All substitutional: the plain and the reduced derivative agree with
    // the phase's.
    EXPECT_DOUBLE_EQ(sys_.gibbs.GetDeriveChemPot(ni, ni), a->GetChemPotDerivativeByX(ni, ni));
    EXPECT_DOUBLE_EQ(sys_.gibbs.GetReducedDeriveChemPot(ni, ni), a->GetReducedChemPotDerivativeByX(ni, ni));
    EXPECT_DOUBLE_EQ(sys_.gibbs.GetL1kjCoefficient(ni, fe), a->GetL1(ni, fe));
}

// ---- published mobility databases ----

struct DatabaseCase
{
    const char* file;
    const char* phase;
    std::vector<const char*> elements;
};

TEST(DiffusionDatabases, TracerCoefficientsArePositiveAndFinite)
{
    VX_REQUIRE_TESTDATA(databases, "databases");
    const DatabaseCase cases[] = {
        {"NiCrAl.tdb", "FCC_A1", {"NI", "AL", "CR"}},
        {"diffusion.tdb", "HCP_A3", {"MG", "AL", "ZN"}},
    };
    for (const DatabaseCase& c : cases) {
        SCOPED_TRACE(c.file);
        LinkedPhases sys;
        const QString path = QString::fromStdString(databases + "/" + c.file);
        ASSERT_TRUE(sys.Open(path));
        ASSERT_TRUE(sys.data.OpenDatabaseFile(path, CVXDataMgr::Diffusion));
        sys.data.SetStatusFlag(CVXDataMgr::DiffusionRead, true);
        sys.Select(c.elements, c.elements.front());
        // Mobilities need no Gibbs energy: the phase is only set up and
        // numbered (the mobility-only file has no energy parameters).
        const int index = sys.data.FindDBPhase(c.phase, false);
        ASSERT_GE(index, 0);
        auto owned = std::make_unique<CVXPhase>(&sys.gibbs);
        ASSERT_EQ(owned->SetupFromDBPhase(*sys.data.GetPhase(index), &sys.data, &sys.gibbs), 0);
        owned->SetupPhase(0);
        owned->SetupVariableIndex(0);
        CVXPhase* phase = owned.get();
        sys.phases.push_back(std::move(owned));
        CVXGibbs& system = CVX_coreApp::instance().defaultGibbs;
        const CVXPhaseHandle saved = system.PhaseList;
        system.PhaseList = phase;
        phase->SetupDiffusionData(nullptr);
        system.PhaseList = saved;
        // A dilute solution in the first element, vacancies on the other
        // sublattice.
        for (int s = 1; s < phase->GetNumSublattices(); ++s) phase->y(s, 0) = 1.0;
        const int c0 = phase->NumConstituentsOn[0];
        for (int k = 0; k < c0; ++k)
            phase->y(0, k) = phase->Constituents(0, k) == sys.El(c.elements.front()) ? 0.9 : 0.1 / (c0 - 1);
        std::vector<double> previous(c.elements.size(), 0.0);
        for (double T = 700.0; T <= 1500.0; T += 200.0) {
            sys.gibbs.Temperature = T;
            phase->CalcMoleFractions(1);
            phase->SetTemperaturePressure(T, 101325.0, 0);
            phase->CalcDiffusionData();
            for (size_t e = 0; e < c.elements.size(); ++e) {
                const double D = phase->GetTracerDiffusionCoefficient(sys.El(c.elements[e]), false);
                EXPECT_TRUE(std::isfinite(D) && D > 0.0) << c.elements[e] << " at " << T << ": " << D;
                // Thermally activated: faster at every higher temperature.
                EXPECT_GT(D, previous[e]) << c.elements[e] << " at " << T;
                previous[e] = D;
            }
        }
    }
}

} // namespace
