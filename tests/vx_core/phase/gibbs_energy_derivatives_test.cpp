// The analytical derivatives of a phase's Gibbs energy against central
// differences: gm -> dgm (every unknown and T), dgm -> d2gm (with the T row),
// d2gm in T -> d3gT. Each site fraction is perturbed alone, so the phases
// are evaluated off the site-balance constraint, as the solver's Jacobian
// needs them.
#include "linked_phase_fixture.h"

#include "precipitation/CVXPrecipitationDomain.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <utility>
#include <vector>

namespace {

using vx::test::LinkedPhases;
using vx::test::PhaseFixturePath;

struct Fraction
{
    const char* element;
    double y;
};

struct DerivativeCase
{
    const char* name; // test name
    const char* phase;
    std::vector<const char*> elements;
    std::vector<std::vector<Fraction>> y; // per sublattice
    double T;
};

std::ostream& operator<<(std::ostream& os, const DerivativeCase& c) { return os << c.name; }

// What one evaluation gives, copied out of the phase.
struct Snapshot
{
    double gm = 0.0;
    std::vector<double> dgm;
    std::vector<std::vector<double>> d2gm; // (t + 1) x (t + 1)
    std::vector<std::vector<double>> d3gT; // t x t
};

Snapshot Evaluate(CVXPhase& ph)
{
    ph.CalcGibbsEnergy(2);
    const int t = ph.NumConstituents;
    Snapshot s;
    s.gm = ph.gm;
    s.dgm.assign(ph.dgm.GetData(), ph.dgm.GetData() + t + 1);
    s.d2gm.assign(t + 1, std::vector<double>(t + 1));
    s.d3gT.assign(t, std::vector<double>(t));
    for (int j = 0; j <= t; ++j)
        for (int l = 0; l <= t; ++l) {
            s.d2gm[j][l] = ph.d2gm(j, l);
            if (j < t && l < t) s.d3gT[j][l] = ph.d3gT(j, l);
        }
    return s;
}

double MaxAbs(const std::vector<double>& v)
{
    double m = 0.0;
    for (double x : v) m = std::max(m, std::fabs(x));
    return m;
}

// Central differences carry a relative error near 1e-6 at these steps; the
// floor covers entries that are (near) zero in a row of large ones.
void ExpectClose(double analytical, double numerical, double scale, const std::string& what)
{
    const double tol = 1e-6 * std::max(std::fabs(analytical), std::fabs(numerical)) + 1e-6 * scale + 1e-9;
    EXPECT_NEAR(analytical, numerical, tol) << what;
}

// A system on the model phases, with the trap data of a precipitation domain
// at hand.
class ModelPhaseSystem
{
protected:
    // The trap data of a precipitation domain for the phase TRAPPED: C is
    // trapped on two kinds of traps, NI is not, FE is the reference element.
    void AddTraps(CVXPhase& ph, double carbonFactor = 0.8)
    {
        domain_ = std::make_unique<CVXPrecipitationDomain>(&sys_.gibbs);
        domain_->ReciprocalRegularSiteFraction = 1.0 / (1.0 - 0.05);
        domain_->TrapOccupancyFactors.assign(static_cast<size_t>(sys_.gibbs.GetNumElements()), 1.0);
        domain_->TrapOccupancyFactors[static_cast<size_t>(sys_.El("C"))] = carbonFactor;
        domain_->NumTrapKinds = 2;
        ph.KinMgr.PrecDomain = domain_.get();
        const struct
        {
            int kind;
            double energy, occupancy, density;
        } traps[] = {{0, 20000.0, 1.5, 0.03}, {1, 10000.0, 0.7, 0.02}};
        for (const auto& t : traps) {
            struct_Solute_Trap& trap = ph.KinMgr.fsd_traps.emplace_back();
            trap.active = 1;
            trap.element = sys_.El("C");
            trap.kind = t.kind;
            trap.energy = t.energy;
            trap.occupancyFactor = t.occupancy;
            trap.siteDensity = t.density;
        }
    }

    LinkedPhases sys_;
    std::unique_ptr<CVXPrecipitationDomain> domain_;
};

class GibbsEnergyDerivatives : public ModelPhaseSystem, public ::testing::TestWithParam<DerivativeCase>
{
protected:
    void SetUp() override { ASSERT_TRUE(sys_.Open(PhaseFixturePath("model_phases.tdb"))); }
};

class GibbsEnergyEdges : public ModelPhaseSystem, public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sys_.Open(PhaseFixturePath("model_phases.tdb")));
        sys_.Select({"FE", "NI", "C"}, "FE");
        sys_.gibbs.Temperature = 900.0;
    }
};

// Occupancies that leave no free regular or trap sites (v, w_k <= 0) add no
// logarithm of them: the energy stays finite.
TEST_F(GibbsEnergyEdges, FullTrapsLeaveNoFreeSiteTerms)
{
    CVXPhase* ph = sys_.Create("TRAPPED");
    ASSERT_NE(ph, nullptr);
    AddTraps(*ph, 2.0);
    LinkedPhases::SetY(*ph, 0, {0.0, 0.6, 0.4}); // regular carbon 0.8 + nickel 0.6 > 1
    ph->CalcGibbsEnergy(2);
    ASSERT_TRUE(ph->HasTrap);
    EXPECT_TRUE(std::isfinite(ph->gm));
    for (int j = 0; j <= ph->NumConstituents; ++j) EXPECT_TRUE(std::isfinite(ph->dgm[j])) << j;
}

// A share of 0 or below counts as 1e-8 of the shared sites.
TEST_F(GibbsEnergyEdges, SplitShareNotPositiveCountsAsTiny)
{
    CVXPhase* ph = sys_.Create("SPLIT");
    ASSERT_NE(ph, nullptr);
    ASSERT_EQ(ph->SplitSublattice, 2);
    for (const char* share : {"0.0", "-0.5"}) {
        ASSERT_TRUE(ph->SiteShareExpression.SetFuncDesc(share, &sys_.gibbs));
        ph->CalcGibbsEnergy(2);
        EXPECT_DOUBLE_EQ(ph->DBPhase.Sites[2], 2.0 * 1e-8) << share;
        EXPECT_DOUBLE_EQ(ph->DBPhase.Sites[1], 2.0 * (1.0 - 1e-8)) << share;
        EXPECT_TRUE(std::isfinite(ph->gm));
    }
}

TEST_P(GibbsEnergyDerivatives, MatchCentralDifferences)
{
    const DerivativeCase& c = GetParam();
    sys_.Select(c.elements, c.elements.front());
    sys_.gibbs.Temperature = c.T;
    CVXPhase* ph = sys_.Create(c.phase);
    ASSERT_NE(ph, nullptr);
    if (ph->SplitSublattice >= 0) ASSERT_TRUE(ph->SiteShareExpression.SetFuncDesc("0.3", &sys_.gibbs));
    if (std::string(c.phase) == "TRAPPED") AddTraps(*ph);

    for (size_t s = 0; s < c.y.size(); ++s)
        for (const Fraction& f : c.y[s]) {
            double* y = ph->GetSiteFractionPtr(static_cast<int>(s), sys_.El(f.element));
            ASSERT_NE(y, nullptr) << f.element << " on " << s;
            *y = f.y;
        }

    const int t = ph->NumConstituents;
    const Snapshot base = Evaluate(*ph);
    ASSERT_TRUE(std::isfinite(base.gm));

    // Differences by each unknown.
    std::vector<double> fdDgm(t + 1);
    std::vector<std::vector<double>> fdD2gm(t + 1, std::vector<double>(t + 1));
    for (int j = 0; j < t; ++j) {
        double& y = ph->y(ph->UnknownPosition(0, j), ph->UnknownPosition(1, j));
        const double y0 = y;
        const double h = 1e-6 * std::max(y0, 1e-2);
        y = y0 + h;
        const Snapshot plus = Evaluate(*ph);
        y = y0 - h;
        const Snapshot minus = Evaluate(*ph);
        y = y0;
        fdDgm[j] = (plus.gm - minus.gm) / (2.0 * h);
        for (int l = 0; l <= t; ++l) fdD2gm[j][l] = (plus.dgm[l] - minus.dgm[l]) / (2.0 * h);
    }
    // And by temperature.
    const double hT = 1e-6 * c.T;
    sys_.SetTemperature(c.T + hT);
    const Snapshot plus = Evaluate(*ph);
    sys_.SetTemperature(c.T - hT);
    const Snapshot minus = Evaluate(*ph);
    sys_.SetTemperature(c.T);
    fdDgm[t] = (plus.gm - minus.gm) / (2.0 * hT);
    for (int l = 0; l <= t; ++l) fdD2gm[t][l] = (plus.dgm[l] - minus.dgm[l]) / (2.0 * hT);

    const auto label = [&](const char* array, int j, int l = -1) {
        std::ostringstream os;
        os << c.name << ' ' << array << '[' << (j == t ? "T" : std::to_string(j));
        if (l >= 0) os << "][" << (l == t ? "T" : std::to_string(l));
        os << ']';
        return os.str();
    };
    const double scale1 = MaxAbs(base.dgm);
    for (int j = 0; j <= t; ++j) ExpectClose(base.dgm[j], fdDgm[j], scale1, label("dgm", j));
    for (int j = 0; j <= t; ++j) {
        const double scale2 = std::max(MaxAbs(base.d2gm[j]), MaxAbs(fdD2gm[j]));
        for (int l = 0; l <= t; ++l) ExpectClose(base.d2gm[j][l], fdD2gm[j][l], scale2, label("d2gm", j, l));
    }
    for (int j = 0; j < t; ++j) {
        std::vector<double> fd(t);
        for (int l = 0; l < t; ++l) fd[l] = (plus.d2gm[j][l] - minus.d2gm[j][l]) / (2.0 * hT);
        const double scale3 = std::max(MaxAbs(base.d3gT[j]), MaxAbs(fd));
        for (int l = 0; l < t; ++l) ExpectClose(base.d3gT[j][l], fd[l], scale3, label("d3gT", j, l));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Phases, GibbsEnergyDerivatives,
    ::testing::Values(
        DerivativeCase{"Ideal", "IDEAL", {"FE", "NI"}, {{{"FE", 0.3}, {"NI", 0.7}}}, 1000.0},
        DerivativeCase{"RedlichKisterBinary", "RKBIN", {"AL", "NI"}, {{{"AL", 0.35}, {"NI", 0.65}}}, 1200.0},
        DerivativeCase{"TernaryLiquid", "LIQ3", {"AL", "CR", "NI"}, {{{"AL", 0.2}, {"CR", 0.3}, {"NI", 0.5}}}, 1800.0},
        DerivativeCase{"LoneTernary", "LONE3", {"AL", "CR", "NI"}, {{{"AL", 0.25}, {"CR", 0.35}, {"NI", 0.4}}}, 1500.0},
        // TC about 880 K: below the Curie temperature.
        DerivativeCase{"BccPositiveTC", "BCCMAG", {"CR", "FE"}, {{{"CR", 0.3}, {"FE", 0.7}}, {{"VA", 0.99}}}, 800.0},
        // TC and beta negative: divided by the anti-ferromagnetic factor -3.
        DerivativeCase{"FccNegativeTC",
                       "FCCAFM",
                       {"CR", "FE", "NI"},
                       {{{"CR", 0.2}, {"FE", 0.75}, {"NI", 0.05}}, {{"VA", 0.99}}},
                       600.0},
        DerivativeCase{"L12OffDisorderedPoint",
                       "ORD_L12",
                       {"AL", "NI", "C"},
                       {{{"AL", 0.2}, {"NI", 0.8}}, {{"AL", 0.7}, {"NI", 0.3}}, {{"C", 0.05}, {"VA", 0.95}}},
                       1000.0},
        DerivativeCase{"B2WithVacancies",
                       "ORD_B2",
                       {"AL", "NI"},
                       {{{"AL", 0.6}, {"NI", 0.35}, {"VA", 0.05}}, {{"AL", 0.2}, {"NI", 0.7}, {"VA", 0.1}}},
                       900.0},
        DerivativeCase{"InterstitialFeC", "FEC", {"FE", "C"}, {{{"FE", 1.0}}, {{"C", 0.02}, {"VA", 0.98}}}, 900.0},
        DerivativeCase{"SplitSites",
                       "SPLIT",
                       {"FE", "NI", "C"},
                       {{{"FE", 0.6}, {"NI", 0.4}}, {{"C", 0.1}, {"VA", 0.9}}, {{"C", 0.2}, {"VA", 0.8}}},
                       1000.0},
        DerivativeCase{"SoluteTraps", "TRAPPED", {"FE", "NI", "C"}, {{{"FE", 0.7}, {"NI", 0.25}, {"C", 0.05}}}, 700.0}),
    [](const ::testing::TestParamInfo<DerivativeCase>& info) { return std::string(info.param.name); });

} // namespace
