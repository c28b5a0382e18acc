// Thermodynamic identities of every phase of the public and shipped
// databases, evaluated at random site fractions and several temperatures:
// G = H - T S, S = -dG/dT, Cp = -T d2G/dT2, dG/dy and the chemical
// potentials against central differences of G; the mole fractions sum to 1.
#include "identity_fixture.h"

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace {

using vx::test::IdentityTest;

// The largest violation of a set of comparisons, relative to the tolerance of
// each, with what it was.
class WorstDeviation
{
public:
    void Compare(double engine, double expected, double tolerance, const std::string& what)
    {
        const double ratio = std::fabs(engine - expected) / tolerance;
        if (!(ratio <= worst_)) { // NaN counts as a violation
            worst_ = std::isnan(ratio) ? INFINITY : ratio;
            std::ostringstream text;
            text.precision(12);
            text << what << ": engine " << engine << ", expected " << expected << ", difference "
                 << engine - expected << ", tolerance " << tolerance;
            text_ = text.str();
        }
    }
    void Expect() const { EXPECT_LE(worst_, 1.0) << text_; }

private:
    double worst_ = 0.0;
    std::string text_;
};

// Temperature step of the differences in T: with G ~ 1e5 J/mol the rounding
// error of a second difference stays near 1e-6 J/(mol K).
constexpr double kStepT = 0.1;

class PhaseIdentities : public IdentityTest
{
protected:
    // Every drawn point at every clear temperature, the phase evaluated there.
    template <class Body>
    void ForEachState(Body body)
    {
        int point = 0;
        for (const SiteFractions& y : RandomSiteFractions(3)) {
            SetSiteFractions(y);
            for (double T : ClearTemperatures(kStepT)) {
                std::ostringstream where;
                where << "point " << point << " at " << T << " K";
                Evaluate(T);
                body(y, T, where.str());
            }
            ++point;
        }
    }

    // True when all constituents but the vacancy share one sublattice that
    // holds no vacancy: the phase's amounts of its elements then vary
    // independently, and each potential is a derivative of its total energy.
    bool HasOneMixingSublattice() const
    {
        const CVXPhase& phase = *phase_;
        const int va = Gibbs().VacancyIndex;
        int mixing = -1;
        for (int s = 0; s < phase.GetNumSublattices(); ++s) {
            bool vacancy = false, other = false;
            for (int k = 0; k < phase.NumConstituentsOn[s]; ++k) (phase.Constituents(s, k) == va ? vacancy : other) = true;
            if (!other) continue;
            if (vacancy || mixing >= 0) return false;
            mixing = s;
        }
        return mixing >= 0;
    }
};

TEST_P(PhaseIdentities, GibbsEnergyIsEnthalpyMinusTemperatureTimesEntropy)
{
    VX_LOAD_IDENTITY_CASE();
    WorstDeviation worst;
    ForEachState([&](const SiteFractions&, double T, const std::string& where) {
        const double H = PhaseValue("HMP"), S = PhaseValue("SMP");
        worst.Compare(PhaseValue("GMP"), H - T * S, 1e-9 * (std::fabs(H) + T * std::fabs(S)) + 1e-9, where);
    });
    worst.Expect();
}

TEST_P(PhaseIdentities, EntropyIsMinusTheTemperatureDerivativeOfG)
{
    VX_LOAD_IDENTITY_CASE();
    WorstDeviation worst;
    ForEachState([&](const SiteFractions&, double T, const std::string& where) {
        const double S = PhaseValue("SMP");
        const double G = PhaseValue("GMP");
        Evaluate(T + kStepT);
        const double plus = PhaseValue("GMP");
        Evaluate(T - kStepT);
        const double minus = PhaseValue("GMP");
        const double tolerance = 1e-7 * std::fabs(S) + 1e-7 + 1e-13 * std::fabs(G) / kStepT;
        worst.Compare(S, -(plus - minus) / (2.0 * kStepT), tolerance, where);
    });
    worst.Expect();
}

TEST_P(PhaseIdentities, HeatCapacityIsMinusTTimesTheSecondTemperatureDerivativeOfG)
{
    VX_LOAD_IDENTITY_CASE();
    WorstDeviation worst;
    ForEachState([&](const SiteFractions&, double T, const std::string& where) {
        const double Cp = PhaseValue("CPP");
        const double G = PhaseValue("GMP");
        Evaluate(T + kStepT);
        const double plus = PhaseValue("GMP");
        Evaluate(T - kStepT);
        const double minus = PhaseValue("GMP");
        const double second = (plus - 2.0 * G + minus) / (kStepT * kStepT);
        const double tolerance = 1e-6 * std::fabs(Cp) + 1e-6 + 1e-13 * T * std::fabs(G) / (kStepT * kStepT);
        worst.Compare(Cp, -T * second, tolerance, where);
    });
    worst.Expect();
}

// The vacancy is no atom: the mole fractions of the elements sum to 1 at any
// site fractions, vacancies on mixing sublattices included.
TEST_P(PhaseIdentities, MoleFractionsWithoutVacanciesSumToOne)
{
    VX_LOAD_IDENTITY_CASE();
    const int va = G().VacancyIndex;
    int point = 0;
    for (const SiteFractions& y : RandomSiteFractions(3)) {
        const std::vector<double> x = MoleFractions(y);
        double sum = 0.0;
        for (int i = 0; i < static_cast<int>(x.size()); ++i)
            if (i != va) {
                EXPECT_GE(x[static_cast<size_t>(i)], 0.0) << "point " << point << ", " << G().Elements[i].Name;
                sum += x[static_cast<size_t>(i)];
            }
        EXPECT_NEAR(sum, 1.0, 1e-12) << "point " << point;
        ++point;
    }
}

// Each site fraction moved alone (off the site balance, as the solver's
// Jacobian needs the derivatives).
TEST_P(PhaseIdentities, SiteFractionDerivativesMatchCentralDifferences)
{
    VX_LOAD_IDENTITY_CASE();
    CVXPhase& phase = Phase();
    WorstDeviation worst;
    ForEachState([&](const SiteFractions&, double, const std::string& where) {
        const int t = phase.NumConstituents;
        phase.CalcGibbsEnergy(2);
        const std::vector<double> dgm(phase.dgm.GetData(), phase.dgm.GetData() + t);
        double scale = 0.0;
        for (double d : dgm) scale = std::max(scale, std::fabs(d));
        for (int j = 0; j < t; ++j) {
            double& y = phase.y(phase.UnknownPosition(0, j), phase.UnknownPosition(1, j));
            const double y0 = y;
            const double h = 1e-6 * std::max(y0, 1e-2);
            const auto gm = [&](double at) {
                y = at;
                phase.CalcGibbsEnergy(0);
                return phase.gm;
            };
            // A fraction at 1 (the only constituent of its sublattice) sits on
            // the edge of the domain: the second-order difference from below.
            const double numerical = y0 + h <= 1.0 ? (gm(y0 + h) - gm(y0 - h)) / (2.0 * h)
                                                   : (3.0 * gm(y0) - 4.0 * gm(y0 - h) + gm(y0 - 2.0 * h)) / (2.0 * h);
            y = y0;
            const double tolerance = 1e-6 * std::max(std::fabs(dgm[static_cast<size_t>(j)]), std::fabs(numerical)) +
                                     1e-7 * scale + 1e-6;
            worst.Compare(dgm[static_cast<size_t>(j)], numerical, tolerance, where + ", unknown " + std::to_string(j));
        }
        phase.CalcGibbsEnergy(2);
    });
    worst.Expect();
}

// With one mixing sublattice the site fractions are the amounts of the
// elements over their sum: mu_i = d(n gm)/dn_i with the other amounts held.
// Other phases have their potentials checked at internal equilibrium, where
// the single-phase equilibrium identities take them.
TEST_P(PhaseIdentities, ChemicalPotentialsAreAmountDerivativesOfTheTotalGibbsEnergy)
{
    VX_LOAD_IDENTITY_CASE();
    if (!HasOneMixingSublattice()) return;
    CVXPhase& phase = Phase();
    const int va = G().VacancyIndex;
    WorstDeviation worst;
    ForEachState([&](const SiteFractions& y, double, const std::string& where) {
        phase.UpdateChemicalPotentials();
        std::vector<double> mu(phase.ChemicalPotentials.GetData(),
                               phase.ChemicalPotentials.GetData() + G().Elements.GetSize());
        for (int s = 0; s < phase.GetNumSublattices(); ++s)
            for (int k = 0; k < phase.NumConstituentsOn[s]; ++k) {
                const int element = phase.Constituents(s, k);
                if (element == va) continue;
                const double h = 1e-4 * y[static_cast<size_t>(s)][static_cast<size_t>(k)];
                const auto total = [&](double dn) {
                    SiteFractions moved = y;
                    for (double& v : moved[static_cast<size_t>(s)]) v /= 1.0 + dn;
                    moved[static_cast<size_t>(s)][static_cast<size_t>(k)] += dn / (1.0 + dn);
                    SetSiteFractions(moved);
                    phase.CalcGibbsEnergy(0);
                    return (1.0 + dn) * phase.gm;
                };
                const double numerical = (total(h) - total(-h)) / (2.0 * h);
                SetSiteFractions(y);
                const double engine = mu[static_cast<size_t>(element)];
                worst.Compare(engine, numerical, 1e-7 * std::fabs(engine) + 1e-4 + 1e-15 * std::fabs(phase.gm) / h,
                              where + ", " + Gibbs().Elements[element].Name);
            }
        phase.CalcGibbsEnergy(2);
    });
    worst.Expect();
}

INSTANTIATE_TEST_SUITE_P(EveryPhase, PhaseIdentities, ::testing::ValuesIn(vx::test::IdentityCases()),
                         vx::test::IdentityCaseName);

} // namespace
