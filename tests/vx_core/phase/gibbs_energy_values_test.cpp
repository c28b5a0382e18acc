// Values of a phase's Gibbs energy against closed forms, the published SGTE
// unary data, the transition temperatures of pure iron and the degeneracy of
// ordered phases at their disordered point.
#include "linked_phase_fixture.h"

#include <cmath>
#include <string>

namespace {

using vx::test::LinkedPhases;
using vx::test::PhaseFixturePath;

constexpr double kR = 8.314472145136097;

double IdealMixing(double T, double x) { return kR * T * (x * std::log(x) + (1.0 - x) * std::log(1.0 - x)); }

// ---- closed forms ----

constexpr const char* kClosedFormPhases = R"(
ELEMENT VA VACUUM 0.0 0.0 0.0 !
ELEMENT C  GRAPHITE 12.011 0.0 0.0 !
ELEMENT FE BCC_A2 55.847 0.0 0.0 !
ELEMENT NI FCC_A1 58.69 0.0 0.0 !
PHASE IDL % 1 1 !
CONSTITUENT IDL :FE,NI: !
PARAMETER G(IDL,FE;0) 298.15 0; 6000 N !
PARAMETER G(IDL,NI;0) 298.15 0; 6000 N !
PHASE RK % 1 1 !
CONSTITUENT RK :FE,NI: !
PARAMETER G(RK,FE;0) 298.15 0; 6000 N !
PARAMETER G(RK,NI;0) 298.15 0; 6000 N !
PARAMETER L(RK,FE,NI;0) 298.15 -20000+5*T; 6000 N !
PARAMETER L(RK,FE,NI;1) 298.15 8000; 6000 N !
PHASE SEPH % 2 1 1 !
CONSTITUENT SEPH :FE:NI: !
PARAMETER G(SEPH,FE:NI;0) 298.15 0; 6000 N !
PARAMETER SE(SEPH,FE:NI;0) 298.15 1000; 6000 N !
PHASE FEC % 2 1 3 !
CONSTITUENT FEC :FE:C,VA: !
PARAMETER G(FEC,FE:VA;0) 298.15 -10000; 6000 N !
PARAMETER G(FEC,FE:C;0) 298.15 50000; 6000 N !
PHASE VAC % 1 1 !
CONSTITUENT VAC :FE: !
PARAMETER G(VAC,FE;0) 298.15 -1000-20*T+7E-06*P; 20000 N !
PARAMETER HMVA(VAC,FE;0) 298.15 100000; 20000 N !
PARAMETER SMVA(VAC,FE;0) 298.15 10; 20000 N !
)";

class GibbsEnergyClosedForms : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sys_.OpenText(kClosedFormPhases));
        sys_.Select({"FE", "NI", "C"}, "FE");
        sys_.gibbs.Temperature = 1000.0;
    }
    LinkedPhases sys_;
};

TEST_F(GibbsEnergyClosedForms, IdealSolutionIsConfigurationalEntropyOnly)
{
    CVXPhase* ph = sys_.Create("IDL");
    ASSERT_NE(ph, nullptr);
    const double T = sys_.gibbs.Temperature;
    for (double x : {0.5, 0.1, 1e-3}) {
        LinkedPhases::SetY(*ph, 0, {x, 1.0 - x});
        ph->CalcGibbsEnergy(2);
        EXPECT_NEAR(ph->gm, IdealMixing(T, x), 1e-9 * kR * T) << x;
        EXPECT_NEAR(ph->dgm[0], kR * T * (std::log(x) + 1.0), 1e-9 * kR * T) << x;
        EXPECT_NEAR(ph->sconf, -IdealMixing(T, x) / T, 1e-12) << x;
    }
}

TEST_F(GibbsEnergyClosedForms, RedlichKisterFollowsTheListedOrder)
{
    CVXPhase* ph = sys_.Create("RK");
    ASSERT_NE(ph, nullptr);
    const double T = sys_.gibbs.Temperature;
    const double L0 = -20000.0 + 5.0 * T;
    const double L1 = 8000.0;
    for (double xFe : {0.2, 0.5, 0.9}) {
        const double xNi = 1.0 - xFe;
        LinkedPhases::SetY(*ph, 0, {xFe, xNi});
        ph->CalcGibbsEnergy(0);
        EXPECT_NEAR(ph->gm - IdealMixing(T, xFe), xFe * xNi * (L0 + L1 * (xFe - xNi)), 1e-9 * std::fabs(L0)) << xFe;
    }
}

TEST_F(GibbsEnergyClosedForms, EvaluatesAtTheTemperatureItIsHanded)
{
    // Parameters, RT and the entropy all follow the temperature handed to
    // the phase, whatever the system holds meanwhile.
    CVXPhase* ph = sys_.Create("RK");
    ASSERT_NE(ph, nullptr);
    sys_.gibbs.TemperatureOffset = 37.0;
    const double T = 1500.0;
    ph->SetTemperaturePressure(T, sys_.gibbs.Pressure, 2);
    const double x = 0.3;
    LinkedPhases::SetY(*ph, 0, {x, 1.0 - x});
    ph->CalcGibbsEnergy(2);
    const double excess = x * (1.0 - x) * (-20000.0 + 5.0 * T + 8000.0 * (2.0 * x - 1.0));
    EXPECT_NEAR(ph->gm, IdealMixing(T, x) + excess, 1e-9 * std::fabs(ph->gm));
    // dG/dT = -S: the ideal entropy and the 5 J/(mol K) of L0.
    const double dGdT = IdealMixing(T, x) / T + 5.0 * x * (1.0 - x);
    EXPECT_NEAR(ph->dgm[ph->TemperatureDerivativeIndex()], dGdT, 1e-9 * std::fabs(dGdT));
    EXPECT_DOUBLE_EQ(ph->Conditions.RT, kR * T);
}

TEST_F(GibbsEnergyClosedForms, SeParameterIsPerMoleOfAtoms)
{
    CVXPhase* ph = sys_.Create("SEPH"); // two sites per formula unit
    ASSERT_NE(ph, nullptr);
    ph->CalcGibbsEnergy(2);
    EXPECT_DOUBLE_EQ(ph->gf, 2000.0);
    EXPECT_DOUBLE_EQ(ph->gm, 1000.0);
}

TEST_F(GibbsEnergyClosedForms, VacanciesLeaveTheAtomCount)
{
    CVXPhase* ph = sys_.Create("FEC");
    ASSERT_NE(ph, nullptr);
    LinkedPhases::SetY(*ph, 0, {1.0});
    LinkedPhases::SetY(*ph, 1, {0.01, 0.99});
    ph->CalcGibbsEnergy(2);
    const double T = sys_.gibbs.Temperature;
    // Three interstitial sites, 1% of them carbon: 1.03 atoms per formula unit.
    EXPECT_NEAR(ph->x[sys_.El("C")], 0.03 / 1.03, 1e-15);
    const double gf = 0.01 * 50000.0 + 0.99 * -10000.0 + 3.0 * kR * T * (0.01 * std::log(0.01) + 0.99 * std::log(0.99));
    EXPECT_NEAR(ph->gf, gf, 1e-9 * std::fabs(gf));
    EXPECT_NEAR(ph->gm, gf / 1.03, 1e-9 * std::fabs(gf));
}

TEST_F(GibbsEnergyClosedForms, EquilibriumVacancyFraction)
{
    CVXPhase* ph = sys_.Create("VAC");
    ASSERT_NE(ph, nullptr);
    sys_.SetTemperature(1000.0);
    ph->CalcGibbsEnergy(0);
    EXPECT_NEAR(ph->x_va_eq, std::exp(-90000.0 / (kR * 1000.0)), 1e-20);
    EXPECT_DOUBLE_EQ(ph->GetEquilibriumVacancyConcentration(), ph->x_va_eq);
    sys_.SetTemperature(10000.0); // H - T S = 0: no vacancies
    ph->CalcGibbsEnergy(0);
    EXPECT_EQ(ph->x_va_eq, 0.0);
}

TEST_F(GibbsEnergyClosedForms, PressureEntersThroughTheParameters)
{
    CVXPhase* ph = sys_.Create("VAC");
    ASSERT_NE(ph, nullptr);
    sys_.SetTemperature(1000.0, 101325.0);
    ph->CalcGibbsEnergy(0);
    const double g0 = ph->gm;
    sys_.SetTemperature(1000.0, 1e9);
    ph->CalcGibbsEnergy(0);
    EXPECT_NEAR(ph->gm - g0, 7e-6 * (1e9 - 101325.0), 1e-6);
}

// ---- magnetic factors ----

// The structure factor and the anti-ferromagnetic factor come from the
// database's MAGNETIC type definition, never from the phase name: an ordered
// phase without one of its own takes its disordered part's, composition sets
// and precipitates the one of their database phase.
TEST(MagneticFactors, ComeFromTheTypeDefinition)
{
    LinkedPhases sys;
    ASSERT_TRUE(sys.Open(PhaseFixturePath("model_phases.tdb")));
    sys.Select({"AL", "CR", "FE", "NI", "C"}, "FE");
    const struct
    {
        const char* phase;
        int setNumber;
        int kind;
        double p;
        double afm;
    } cases[] = {{"FCCAFM", 0, 0, 0.28, -3.0},  {"BCCMAG", 0, 0, 0.4, -1.0},
                 {"ORD_L12", 0, 0, 0.28, -3.0}, {"ORD_B2", 0, 0, 0.4, -1.0},
                 {"DIS_FCC", 1, 0, 0.28, -3.0}, {"DIS_FCC", 0, CVXPhase::KindPrecipitate, 0.28, -3.0}};
    for (const auto& c : cases) {
        CVXPhase* ph = sys.Create(c.phase);
        ASSERT_NE(ph, nullptr);
        ph->CompositionSetNumber = c.setNumber;
        ph->Kind = c.kind;
        EXPECT_TRUE(ph->SetupMagneticModel()) << ph->GetName(0).toStdString();
        EXPECT_TRUE(ph->flags & CVXPhase::FlagMagnetic);
        EXPECT_DOUBLE_EQ(ph->Magnetic.StructureFactor(), c.p) << ph->GetName(0).toStdString();
        EXPECT_DOUBLE_EQ(ph->Magnetic.AntiFerromagneticFactor(), c.afm) << ph->GetName(0).toStdString();
    }
    CVXPhase* ideal = sys.Create("IDEAL");
    ASSERT_NE(ideal, nullptr);
    EXPECT_FALSE(ideal->SetupMagneticModel());
    EXPECT_FALSE(ideal->flags & CVXPhase::FlagMagnetic);
}

// ---- SGTE unary data at 298.15 K and 1 atm ----

struct UnaryCase
{
    const char* element;
    const char* phase;
    double s298; // J/(mol K), Dinsdale, Calphad 15 (1991) 317
};

class SgteUnary : public ::testing::TestWithParam<UnaryCase>
{
};

// With the SER reference H(298.15 K) = 0; the entropies are those of the
// element records of the same compilation.
TEST_P(SgteUnary, EnthalpyZeroAndPublishedEntropy)
{
    const UnaryCase& c = GetParam();
    LinkedPhases sys;
    ASSERT_TRUE(sys.Open(PhaseFixturePath("sgte_unary.tdb")));
    sys.Select({c.element}, c.element);
    sys.gibbs.Temperature = 298.15;
    CVXPhase* ph = sys.Create(c.phase);
    ASSERT_NE(ph, nullptr);
    ph->CalcGibbsEnergy(2);
    const double T = 298.15;
    const double dGdT = ph->dgm[ph->NumConstituents];
    EXPECT_NEAR(ph->gm - T * dGdT, 0.0, 1.0);
    EXPECT_NEAR(-dGdT, c.s298, 0.005);
}

INSTANTIATE_TEST_SUITE_P(Elements, SgteUnary,
                         ::testing::Values(UnaryCase{"AL", "FCC_A1", 28.30}, UnaryCase{"CR", "BCC_A2", 23.543},
                                           UnaryCase{"FE", "BCC_A2", 27.280}, UnaryCase{"NI", "FCC_A1", 29.796},
                                           UnaryCase{"CU", "FCC_A1", 33.150}, UnaryCase{"AG", "FCC_A1", 42.551}),
                         [](const ::testing::TestParamInfo<UnaryCase>& info) {
                             return std::string(info.param.element);
                         });

// ---- pure iron: transitions from G alone ----

// The temperature between lo and hi where gm(a) = gm(b), by bisection.
double CrossingTemperature(LinkedPhases& sys, CVXPhase& a, CVXPhase& b, double lo, double hi)
{
    const auto difference = [&](double T) {
        sys.SetTemperature(T);
        a.CalcGibbsEnergy(0);
        b.CalcGibbsEnergy(0);
        return a.gm - b.gm;
    };
    double dlo = difference(lo);
    EXPECT_LT(dlo * difference(hi), 0.0) << "no crossing in [" << lo << ", " << hi << "]";
    while (hi - lo > 1e-6) {
        const double mid = 0.5 * (lo + hi);
        const double dmid = difference(mid);
        if ((dmid < 0.0) == (dlo < 0.0)) {
            lo = mid;
            dlo = dmid;
        } else {
            hi = mid;
        }
    }
    return 0.5 * (lo + hi);
}

// alpha -> gamma 1184.8 K, gamma -> delta 1667.5 K, melting 1811 K (the
// values the SGTE description of iron is fitted to).
void CheckIronTransitions(const QString& path)
{
    LinkedPhases sys;
    ASSERT_TRUE(sys.Open(path));
    sys.Select({"FE"}, "FE");
    CVXPhase* bcc = sys.Create("BCC_A2");
    CVXPhase* fcc = sys.Create("FCC_A1");
    CVXPhase* liquid = sys.Create("LIQUID");
    ASSERT_TRUE(bcc && fcc && liquid);
    EXPECT_NEAR(CrossingTemperature(sys, *bcc, *fcc, 1000.0, 1400.0), 1184.8, 0.5);
    EXPECT_NEAR(CrossingTemperature(sys, *bcc, *fcc, 1500.0, 1750.0), 1667.5, 0.5);
    EXPECT_NEAR(CrossingTemperature(sys, *bcc, *liquid, 1750.0, 1900.0), 1811.0, 1.0);
}

TEST(PureIron, TransitionTemperaturesOfTheFixture) { CheckIronTransitions(PhaseFixturePath("sgte_unary.tdb")); }

TEST(PureIron, TransitionTemperaturesOfCrFeDatabase)
{
    VX_REQUIRE_TESTDATA(databases, "databases");
    CheckIronTransitions(QString::fromStdString(databases + "/crfe.TDB"));
}

// ---- order-disorder degeneracy ----

struct DegeneracyCase
{
    const char* name;
    const char* file;
    std::vector<const char*> elements;
    const char* ordered;
    const char* disordered;
    std::vector<std::pair<const char*, double>> x; // fractions on the merged sublattices
    double vacancyOnDisordered;                    // on the further sublattice, if any
    double T;
};

std::ostream& operator<<(std::ostream& os, const DegeneracyCase& c) { return os << c.name; }

class OrderDisorderDegeneracy : public ::testing::TestWithParam<DegeneracyCase>
{
};

// An ordered phase whose ordered sublattices hold the same fractions is its
// disordered description: the ordered parameters and the ordered entropy
// cancel, the magnetic term follows the disordered part's TC and beta with
// its anti-ferromagnetic factor.
TEST_P(OrderDisorderDegeneracy, OrderedAtDisorderedPointEqualsDisorderedPhase)
{
    const DegeneracyCase& c = GetParam();
    VX_REQUIRE_TESTDATA(databases, "databases");
    LinkedPhases sys;
    ASSERT_TRUE(sys.Open(QString::fromStdString(databases + "/" + c.file)));
    sys.Select(c.elements, c.elements.front());
    sys.gibbs.Temperature = c.T;
    CVXPhase* ordered = sys.Create(c.ordered);
    CVXPhase* disordered = sys.Create(c.disordered);
    ASSERT_TRUE(ordered && disordered);
    ASSERT_GT(ordered->NumMergedSublattices, 1);

    const auto fill = [&](CVXPhase& ph, int sublattices) {
        for (int s = 0; s < sublattices; ++s)
            for (const auto& [element, x] : c.x) {
                double* y = ph.GetSiteFractionPtr(s, sys.El(element));
                ASSERT_NE(y, nullptr) << ph.GetName(0).toStdString() << ' ' << element;
                *y = x;
            }
        for (int s = sublattices; s < ph.GetNumSublattices(); ++s) {
            if (double* va = ph.GetSiteFractionPtr(s, sys.El("VA"))) *va = 1.0 - c.vacancyOnDisordered;
            for (int k = 0; k < ph.NumConstituentsOn[s]; ++k)
                if (ph.Constituents(s, k) != sys.El("VA")) ph.y(s, k) = c.vacancyOnDisordered;
        }
    };
    fill(*ordered, ordered->NumMergedSublattices);
    fill(*disordered, 1);
    ordered->CalcGibbsEnergy(2);
    disordered->CalcGibbsEnergy(2);

    const double scale = std::fabs(disordered->gm);
    EXPECT_NEAR(ordered->gm, disordered->gm, 1e-9 * scale);
    EXPECT_NEAR(ordered->dgm[ordered->NumConstituents], disordered->dgm[disordered->NumConstituents], 1e-9 * scale);
    EXPECT_NEAR(ordered->gmagn * ordered->InvRealSites, disordered->gmagn * disordered->InvRealSites, 1e-9 * scale);
}

INSTANTIATE_TEST_SUITE_P(
    Databases, OrderDisorderDegeneracy,
    ::testing::Values(
        // Cr-rich fcc: TC < 0, divided by the fcc factor -3 the ordered phase takes from FCC_A1.
        DegeneracyCase{
            "L12CrRich", "alcrni.tdb", {"CR", "NI"}, "L12_FCC", "FCC_A1", {{"CR", 0.8}, {"NI", 0.2}}, 0.0, 300.0},
        DegeneracyCase{"L12AlCrNi",
                       "alcrni.tdb",
                       {"AL", "CR", "NI"},
                       "L12_FCC",
                       "FCC_A1",
                       {{"AL", 0.1}, {"CR", 0.2}, {"NI", 0.7}},
                       0.0,
                       1000.0},
        DegeneracyCase{"B2WithVacancies",
                       "alcrni.tdb",
                       {"AL", "CR", "NI"},
                       "B2",
                       "BCC_A2",
                       {{"AL", 0.3}, {"CR", 0.1}, {"NI", 0.55}, {"VA", 0.05}},
                       0.0,
                       1200.0},
        DegeneracyCase{"DupinFccL12",
                       "alni_dupin_2001.tdb",
                       {"AL", "NI"},
                       "FCC_L12",
                       "FCC_A1",
                       {{"AL", 0.22}, {"NI", 0.78}},
                       0.0,
                       900.0},
        DegeneracyCase{"DupinBccB2",
                       "alni_dupin_2001.tdb",
                       {"AL", "NI"},
                       "BCC_B2",
                       "BCC_A2",
                       {{"AL", 0.45}, {"NI", 0.5}, {"VA", 0.05}},
                       0.0,
                       1100.0}),
    [](const ::testing::TestParamInfo<DegeneracyCase>& info) { return std::string(info.param.name); });

} // namespace
