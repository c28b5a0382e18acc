// Chemical potentials of a phase: the method each element gets, the tangent
// property sum x_i mu_i = gm, the potentials as derivatives of the total
// Gibbs energy, and their analytical derivatives against central differences.
#include "linked_phase_fixture.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using vx::test::LinkedPhases;
using vx::test::PhaseFixturePath;

constexpr double kR = 8.314472145136097;

struct Fraction
{
    const char* element;
    double y;
};
using SiteFractions = std::vector<std::vector<Fraction>>; // per sublattice

// The system's elements: the vacancy first, then the names in order.
void SelectElements(LinkedPhases& sys, const std::vector<const char*>& names, const char* reference)
{
    sys.gibbs.Elements.SetSize(0);
    std::vector<const char*> all{"VA"};
    all.insert(all.end(), names.begin(), names.end());
    for (const char* name : all) {
        const int index = sys.data.GetElementIndex(name);
        ASSERT_GE(index, 0) << name;
        sys.gibbs.Elements.SetAtGrow(sys.gibbs.Elements.GetSize(), *sys.data.GetElement(index));
    }
    sys.gibbs.VacancyIndex = sys.El("VA");
    sys.gibbs.ReferenceElement = sys.El(reference);
}

void SetFractions(LinkedPhases& sys, CVXPhase& phase, const SiteFractions& fractions)
{
    for (int s = 0; s < static_cast<int>(fractions.size()); ++s)
        for (const Fraction& f : fractions[static_cast<size_t>(s)]) {
            const int p = phase.GetConstituentPosition(s, sys.El(f.element));
            ASSERT_GT(p, 0) << f.element << " on sublattice " << s;
            phase.y(s, p - 1) = f.y;
        }
}

void Evaluate(CVXPhase& phase)
{
    phase.CalcGibbsEnergy(2);
    phase.UpdateChemicalPotentials();
}

double SumOfPotentials(const LinkedPhases& sys, const CVXPhase& phase)
{
    double sum = 0.0;
    for (int i = 0; i < sys.gibbs.GetNumElements(); ++i)
        if (i != sys.gibbs.VacancyIndex) sum += phase.x[i] * phase.ChemicalPotentials[i];
    return sum;
}

// A phase of a fixture at 1000 K with the given element selection.
struct PhaseSetup
{
    const char* fixture;
    const char* phase;
    std::vector<const char*> elements;
    const char* reference;
};

CVXPhase* CreatePhase(LinkedPhases& sys, const PhaseSetup& setup)
{
    if (!sys.Open(PhaseFixturePath(setup.fixture))) return nullptr;
    SelectElements(sys, setup.elements, setup.reference);
    sys.SetTemperature(1000.0);
    return sys.Create(setup.phase);
}

const PhaseSetup kLiquid{"model_phases.tdb", "LIQ3", {"AL", "CR", "NI"}, "NI"};
const PhaseSetup kFeC{"model_phases.tdb", "FEC", {"C", "FE"}, "FE"};
const PhaseSetup kB2{"model_phases.tdb", "ORD_B2", {"AL", "NI"}, "NI"};
const PhaseSetup kDisorderedBcc{"model_phases.tdb", "DIS_BCC", {"AL", "NI"}, "NI"};
const PhaseSetup kSigma{"end_member_phases.tdb", "SIGMA", {"CR", "FE"}, "FE"};
const PhaseSetup kSix{"end_member_phases.tdb", "SIX", {"CR", "FE"}, "FE"};

// ---- methods and the tangent property ----

struct Method
{
    const char* element;
    int code;
};

struct MethodCase
{
    const char* name;
    PhaseSetup setup;
    std::vector<Method> methods;
    std::vector<SiteFractions> points;
};

std::ostream& operator<<(std::ostream& os, const MethodCase& c) { return os << c.name; }

const SiteFractions kVacant4{{{"VA", 1.0}}, {{"VA", 1.0}}, {{"VA", 1.0}}, {{"VA", 1.0}}};

SiteFractions SixAt(double yFe)
{
    SiteFractions f{{{"CR", 1.0 - yFe}, {"FE", yFe}}, {{"CR", 1.0}}};
    f.insert(f.end(), kVacant4.begin(), kVacant4.end());
    return f;
}

// Method codes: 7 one sublattice, 10 interstitial, 50 the vacancy path, 2 the
// end-member system, 5 completed from the potentials already known.
const MethodCase kMethodCases[] = {
    {"OneSublattice", kLiquid, {{"AL", 7}, {"CR", 7}, {"NI", 7}},
     {{{{"AL", 0.2}, {"CR", 0.3}, {"NI", 0.5}}}, {{{"AL", 0.05}, {"CR", 0.9}, {"NI", 0.05}}}}},
    {"InterstitialAndVacancyPath", kFeC, {{"FE", 50}, {"C", 10}},
     {{{{"FE", 1.0}}, {{"C", 0.08}, {"VA", 0.92}}}, {{{"FE", 1.0}}, {{"C", 0.6}, {"VA", 0.4}}}}},
    {"EndMemberSystem", kSigma, {{"CR", 2}, {"FE", 2}},
     {{{{"FE", 1.0}}, {{"CR", 1.0}}, {{"CR", 0.3}, {"FE", 0.7}}},
      {{{"FE", 1.0}}, {{"CR", 1.0}}, {{"CR", 0.85}, {"FE", 0.15}}}}},
    {"Completion", kSix, {{"CR", 50}, {"FE", 5}}, {SixAt(0.6), SixAt(0.03)}},
};

class ChemicalPotentialMethods : public ::testing::TestWithParam<MethodCase>
{
};

TEST_P(ChemicalPotentialMethods, PotentialsSumToTheMolarGibbsEnergy)
{
    const MethodCase& c = GetParam();
    LinkedPhases sys;
    CVXPhase* phase = CreatePhase(sys, c.setup);
    ASSERT_NE(phase, nullptr);

    for (const Method& m : c.methods) EXPECT_EQ(phase->ChemPotMethod[sys.El(m.element)], m.code) << m.element;
    EXPECT_EQ(phase->ChemPotMethod[sys.El("VA")], phase->ElementStatus[sys.El("VA")] ? 1000 : -1);

    for (const SiteFractions& point : c.points) {
        SetFractions(sys, *phase, point);
        Evaluate(*phase);
        EXPECT_NEAR(SumOfPotentials(sys, *phase), phase->gm, 1e-6 * std::fabs(phase->gm));
        EXPECT_TRUE(phase->CheckChemicalPotentials());
    }
}

INSTANTIATE_TEST_SUITE_P(Phases, ChemicalPotentialMethods, ::testing::ValuesIn(kMethodCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Both sublattices of B2 hold the elements and the vacancy, so the path is
// chosen at run time (method 11). At the disordered point the ordered phase
// is its disordered part, potentials included. (With substitutional
// vacancies sum x_i mu_i = gm only holds where the vacancy's own potential
// vanishes, so that is not asked here.)
TEST(ChemicalPotentials, OrderedB2AtTheDisorderedPointHasTheDisorderedPotentials)
{
    const SiteFractions dis{{{"AL", 0.35}, {"NI", 0.6}, {"VA", 0.05}}};
    const SiteFractions ord{dis[0], dis[0]};

    LinkedPhases bccSys;
    CVXPhase* bcc = CreatePhase(bccSys, kDisorderedBcc);
    LinkedPhases b2Sys;
    CVXPhase* b2 = CreatePhase(b2Sys, kB2);
    ASSERT_TRUE(bcc && b2);
    SetFractions(bccSys, *bcc, dis);
    SetFractions(b2Sys, *b2, ord);
    Evaluate(*bcc);
    Evaluate(*b2);

    ASSERT_NEAR(b2->gm, bcc->gm, 1e-9 * std::fabs(bcc->gm));
    for (const char* el : {"AL", "NI"}) {
        const int e = b2Sys.El(el);
        EXPECT_EQ(b2->ChemPotMethod[e], 11) << el;
        EXPECT_EQ(b2->ChemPotSublattice[e], -1) << el;
        EXPECT_NEAR(b2->ChemicalPotentials[e], bcc->ChemicalPotentials[bccSys.El(el)],
                    1e-7 * std::fabs(bcc->ChemicalPotentials[bccSys.El(el)]))
            << el;
    }
}

// In a one-sublattice phase mu_i = d(n G_m)/dn_i with the total Gibbs energy
// of n_1 + n_2 + ... moles.
TEST(ChemicalPotentials, OneSublatticePotentialsAreDerivativesOfTheTotalEnergy)
{
    LinkedPhases sys;
    CVXPhase* phase = CreatePhase(sys, kLiquid);
    ASSERT_NE(phase, nullptr);
    const std::vector<const char*> names{"AL", "CR", "NI"};
    const std::vector<double> n0{0.25, 0.15, 0.6};

    const auto totalEnergy = [&](const std::vector<double>& n) {
        double total = 0.0;
        for (double v : n) total += v;
        for (size_t k = 0; k < names.size(); ++k)
            phase->y(0, phase->GetConstituentPosition(0, sys.El(names[k])) - 1) = n[k] / total;
        phase->CalcGibbsEnergy(0);
        return total * phase->gm;
    };

    totalEnergy(n0);
    Evaluate(*phase);
    std::vector<double> mu;
    for (const char* el : names) mu.push_back(phase->ChemicalPotentials[sys.El(el)]);

    for (size_t k = 0; k < names.size(); ++k) {
        const double h = 1e-6;
        std::vector<double> up = n0, down = n0;
        up[k] += h;
        down[k] -= h;
        const double numerical = (totalEnergy(up) - totalEnergy(down)) / (2.0 * h);
        EXPECT_NEAR(mu[k], numerical, 1e-6 * std::fabs(mu[k])) << names[k];
    }
}

// ---- derivatives ----

struct DerivativeCase
{
    const char* name;
    PhaseSetup setup;
    SiteFractions point;
};

std::ostream& operator<<(std::ostream& os, const DerivativeCase& c) { return os << c.name; }

// Methods whose potential is a closed form of gm and its derivatives: their
// derivatives are exact and must match central differences. The vacancy of
// the disordered BCC makes N depend on a site fraction of the one sublattice.
const DerivativeCase kDerivativeCases[] = {
    {"OneSublattice", kLiquid, {{{"AL", 0.2}, {"CR", 0.3}, {"NI", 0.5}}}},
    {"OneSublatticeWithVacancy", kDisorderedBcc, {{{"AL", 0.3}, {"NI", 0.6}, {"VA", 0.1}}}},
    {"InterstitialAndVacancyPath", kFeC, {{{"FE", 1.0}}, {{"C", 0.1}, {"VA", 0.9}}}},
    {"ChosenVacancyPath", kB2,
     {{{"AL", 0.6}, {"NI", 0.3}, {"VA", 0.1}}, {{"AL", 0.2}, {"NI", 0.75}, {"VA", 0.05}}}},
};

class ChemicalPotentialDerivatives : public ::testing::TestWithParam<DerivativeCase>
{
};

TEST_P(ChemicalPotentialDerivatives, MatchCentralDifferences)
{
    const DerivativeCase& c = GetParam();
    LinkedPhases sys;
    CVXPhase* phase = CreatePhase(sys, c.setup);
    ASSERT_NE(phase, nullptr);
    SetFractions(sys, *phase, c.point);
    Evaluate(*phase);

    std::vector<int> elements;
    for (int e = 0; e < sys.gibbs.GetNumElements(); ++e)
        if (e != sys.gibbs.VacancyIndex && phase->ElementStatus[e] != 0) elements.push_back(e);
    const auto potentials = [&] {
        Evaluate(*phase);
        std::vector<double> mu;
        for (int e : elements) mu.push_back(phase->ChemicalPotentials[e]);
        return mu;
    };
    const auto expectClose = [](double analytical, double numerical, const std::string& what) {
        const double tol = 1e-6 * std::max(std::fabs(analytical), std::fabs(numerical)) + 1e-3;
        EXPECT_NEAR(analytical, numerical, tol) << what;
    };

    for (int s = 0; s < phase->GetNumSublattices(); ++s) {
        for (int k = 0; k < phase->NumConstituentsOn[s]; ++k) {
            std::vector<double> analytical;
            for (int e : elements) analytical.push_back(phase->GetChemicalPotentialDerivative(e, s, k));
            const double y0 = phase->y(s, k);
            const double h = 1e-6 * std::max(y0, 1e-2);
            phase->y(s, k) = y0 + h;
            const std::vector<double> up = potentials();
            phase->y(s, k) = y0 - h;
            const std::vector<double> down = potentials();
            phase->y(s, k) = y0;
            potentials();
            for (size_t i = 0; i < elements.size(); ++i)
                expectClose(analytical[i], (up[i] - down[i]) / (2.0 * h),
                            "mu(" + std::string(sys.gibbs.Elements[elements[i]].Name) + ") by y(" +
                                std::to_string(s) + "," + std::to_string(k) + ")");
        }
    }

    std::vector<double> analytical;
    for (int e : elements) analytical.push_back(phase->GetChemicalPotentialDerivative(e, -1, 0));
    const double T0 = sys.gibbs.Temperature;
    const double hT = 1e-6 * T0;
    sys.SetTemperature(T0 + hT);
    const std::vector<double> up = potentials();
    sys.SetTemperature(T0 - hT);
    const std::vector<double> down = potentials();
    sys.SetTemperature(T0);
    for (size_t i = 0; i < elements.size(); ++i)
        expectClose(analytical[i], (up[i] - down[i]) / (2.0 * hT),
                    "mu(" + std::string(sys.gibbs.Elements[elements[i]].Name) + ") by T");
}

INSTANTIATE_TEST_SUITE_P(Phases, ChemicalPotentialDerivatives, ::testing::ValuesIn(kDerivativeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Darken's thermodynamic factor of a binary solution: (x_A / RT) dmu_A/dx_A
// along the composition line; exactly 1 in an ideal solution.
TEST(ChemicalPotentials, ThermodynamicFactorIsTheSlopeOfTheActivity)
{
    for (const PhaseSetup& setup : {PhaseSetup{"model_phases.tdb", "IDEAL", {"FE", "NI"}, "NI"},
                                    PhaseSetup{"model_phases.tdb", "RKBIN", {"AL", "NI"}, "NI"}}) {
        SCOPED_TRACE(setup.phase);
        LinkedPhases sys;
        CVXPhase* phase = CreatePhase(sys, setup);
        ASSERT_NE(phase, nullptr);
        const int a = sys.El(setup.elements[0]);
        const int pa = phase->GetConstituentPosition(0, a) - 1;
        const auto potentialAt = [&](double xa) {
            phase->y(0, pa) = xa;
            phase->y(0, 1 - pa) = 1.0 - xa;
            Evaluate(*phase);
            return phase->ChemicalPotentials[a];
        };
        const double x = 0.3;
        const double h = 1e-6;
        const double slope = (potentialAt(x + h) - potentialAt(x - h)) / (2.0 * h);
        potentialAt(x);
        const double expected = x / (kR * 1000.0) * slope;
        EXPECT_NEAR(phase->GetThermodynamicFactor(a), expected, 1e-6 * std::fabs(expected));
        if (std::string(setup.phase) == "IDEAL") EXPECT_NEAR(phase->GetThermodynamicFactor(a), 1.0, 1e-12);
    }
}

// ---- edges ----

TEST(ChemicalPotentials, ValuesThatCannotBeFormedAreZero)
{
    LinkedPhases sys;
    // AL is selected but no constituent of FEC.
    CVXPhase* phase = CreatePhase(sys, {"model_phases.tdb", "FEC", {"AL", "C", "FE"}, "FE"});
    ASSERT_NE(phase, nullptr);
    SetFractions(sys, *phase, {{{"FE", 1.0}}, {{"C", 0.1}, {"VA", 0.9}}});
    Evaluate(*phase);
    const int fe = sys.El("FE");
    const int c = sys.El("C");

    EXPECT_EQ(phase->ChemPotMethod[sys.El("AL")], -1);
    EXPECT_EQ(phase->ChemicalPotentials[sys.El("AL")], 0.0);
    EXPECT_FALSE(phase->CheckChemicalPotentials()); // AL is missing from the phase
    EXPECT_EQ(phase->GetChemicalPotential(sys.El("VA"), 1, false), 0.0);
    EXPECT_EQ(phase->GetChemicalPotential(c, 0, false), 0.0); // C is not on sublattice 0
    EXPECT_EQ(phase->GetChemicalPotential(fe, 7, false), 0.0);
    EXPECT_NE(phase->GetChemicalPotential(fe, -1, false), 0.0);

    // The ideal extrapolation to another mole fraction, clamped to [1e-64, 1];
    // an element without content has nothing to extrapolate from.
    const double RT = kR * 1000.0;
    const double xc = phase->x[c];
    EXPECT_NEAR(phase->GetChemicalPotentialAtFraction(c, 0.5 * xc), phase->ChemicalPotentials[c] + RT * std::log(0.5),
                1e-9 * RT);
    EXPECT_NEAR(phase->GetChemicalPotentialAtFraction(c, 2.0), phase->ChemicalPotentials[c] - RT * std::log(xc),
                1e-9 * RT);
    EXPECT_NEAR(phase->GetChemicalPotentialAtFraction(c, 0.0),
                phase->ChemicalPotentials[c] + RT * (std::log(1e-64) - std::log(xc)), 1e-9 * RT);
    SetFractions(sys, *phase, {{{"FE", 1.0}}, {{"C", 0.0}, {"VA", 1.0}}});
    Evaluate(*phase);
    EXPECT_EQ(phase->GetChemicalPotentialAtFraction(c, 0.1), 0.0);
}

// The pure-element energy is the phase's own energy at the pure end member,
// magnetic term included; an element without sites of its own stores 0.
TEST(ChemicalPotentials, PureElementEnergies)
{
    LinkedPhases sys;
    // End-member parameters are marked with their element only in a system
    // that owns its work area (the default system).
    sys.gibbs.OwnsSolverWorkArea = 1;
    CVXPhase* fec = CreatePhase(sys, kFeC);
    ASSERT_NE(fec, nullptr);
    SetFractions(sys, *fec, {{{"FE", 1.0}}, {{"C", 0.0}, {"VA", 1.0}}});
    Evaluate(*fec);
    fec->CalcPureElementChemicalPotentials();
    EXPECT_NEAR(fec->PureElementChemPot[sys.El("FE")], fec->gm, 1e-9 * std::fabs(fec->gm));

    LinkedPhases b2Sys;
    b2Sys.gibbs.OwnsSolverWorkArea = 1;
    CVXPhase* b2 = CreatePhase(b2Sys, kB2);
    ASSERT_NE(b2, nullptr);
    Evaluate(*b2);
    b2->CalcPureElementChemicalPotentials();
    // Every sublattice of B2 holds the vacancy: substitutional elements have no sites.
    EXPECT_EQ(b2->PureElementChemPot[b2Sys.El("AL")], 0.0);
}

} // namespace
