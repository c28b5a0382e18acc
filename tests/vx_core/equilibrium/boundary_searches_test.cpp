// The T0 and solubility-temperature searches on assessed databases: each
// result is checked against the physics (equal Gibbs energies at the alloy
// composition, the phase boundary one kelvin either side), not a number.
#include "../gibbs/gibbs_fixture.h"
#include "ideal_fixtures.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

using vx::test::GibbsTest;

using vx::test::kGasConstant;

class BoundarySearch : public GibbsTest
{
protected:
    CVXPhase* Phase(const char* name) { return Gibbs().GetPhaseHandleByName(name, true).unchecked(); }
};

// ---- T0 ----

// Molar Gibbs energy of a one-sublattice (AL,ZN)(VA) phase at x_Zn, set
// directly: its site fractions are the mole fractions.
double SubstitutionalGm(CVXGibbs& g, CVXPhase& p, int zn, double xZn, double T)
{
    g.SetTemperature(T, true);
    for (int j = 0; j < p.NumConstituentsOn[0]; ++j) p.y(0, j) = p.Constituents(0, j) == zn ? xZn : 1.0 - xZn;
    p.CalcMoleFractions(2);
    p.CalcGibbsEnergy(0);
    return p.gm;
}

TEST_F(BoundarySearch, T0OfFccAndHcpAlZnAtTheAlloyComposition)
{
    VX_REQUIRE_TESTDATA(databases, "databases");
    ASSERT_TRUE(Read(QString::fromStdString(databases) + "/alzn_mey.tdb", {"VA", "AL", "ZN"}, "AL",
                     {"LIQUID", "FCC_A1", "HCP_A3"}))
        << printed_.All();
    CVXGibbs& g = Gibbs();
    const int zn = g.GetElementIndex("ZN");
    CVXPhase* fcc = Phase("FCC_A1");
    CVXPhase* hcp = Phase("HCP_A3");
    const auto difference = [&](double x, double T) {
        return SubstitutionalGm(g, *fcc, zn, x, T) - SubstitutionalGm(g, *hcp, zn, x, T);
    };
    struct Case
    {
        double xZn;
        double start;
        bool equilibriumFirst; // a converged equilibrium at 1200 K before
    };
    for (const Case& c : {Case{0.86, 640.0, false}, Case{0.86, 1200.0, true}, Case{0.49, 640.0, false},
                          Case{0.50, 1200.0, true}}) {
        SCOPED_TRACE(testing::Message() << "x(Zn) " << c.xZn << " from " << c.start << " K");
        ASSERT_TRUE(g.SetTotalAmountOfElementByName("ZN", c.xZn, false, 1));
        g.SetTemperature(c.start, true);
        if (c.equilibriumFirst) ASSERT_LE(g.CalcEquilibrium(1, 0x10000), 0) << printed_.All();
        printed_.Clear();
        const int status = g.SearchT0Temperature(fcc, hcp, 0.0, 1);
        const double T0 = g.Temperature;
        // A crossing anywhere between 300 and 1700 K (the functions' range).
        bool crossing = false;
        for (double T = 300.0; T < 1700.0 && !crossing; T += 5.0)
            crossing = (difference(c.xZn, T) < 0.0) != (difference(c.xZn, T + 5.0) < 0.0);
        if (!crossing) {
            EXPECT_EQ(status, 1) << printed_.All();
            EXPECT_NE(printed_.In(vx::io::CalcError).find("*** Error ***: no T0 temperature"), std::string::npos)
                << printed_.All();
            EXPECT_EQ(T0, c.start);
            continue;
        }
        ASSERT_LE(status, 0) << printed_.All();
        EXPECT_NE(printed_.All().find("- OK -\n\n"), std::string::npos);
        EXPECT_GE(T0, 298.0);
        EXPECT_LE(T0, 1700.0);
        EXPECT_LE(std::fabs(difference(c.xZn, T0)), 1e-6 * kGasConstant * T0);
        EXPECT_LT(difference(c.xZn, T0 - 1.0) * difference(c.xZn, T0 + 1.0), 0.0);
        // The search leaves both phases at the alloy composition.
        g.SetTemperature(T0, true);
        EXPECT_NEAR(fcc->x[zn], c.xZn, 1e-9);
        EXPECT_NEAR(hcp->x[zn], c.xZn, 1e-9);
    }

    // An offset larger than any difference of the two phases: no crossing in
    // the range is a failure, and the temperature is put back.
    g.SetTemperature(640.0, true);
    printed_.Clear();
    EXPECT_EQ(g.SearchT0Temperature(fcc, hcp, 1e6, 0), 1);
    EXPECT_NE(printed_.In(vx::io::CalcError).find("T0(FCC_A1/HCP_A3): *** Error ***: no T0 temperature between "),
              std::string::npos)
        << printed_.All();
    EXPECT_EQ(printed_.All().find("- OK -"), std::string::npos);
    EXPECT_EQ(g.Temperature, 640.0);
}

} // namespace

namespace {

// ---- solubility temperature ----

// Al-5Mg-1Si (wt%) in COST 507 with the phases of the Al-Mg-Si system.
class CostAlMgSi : public BoundarySearch
{
protected:
    void SetUp() override
    {
        BoundarySearch::SetUp();
        const auto dir = vx::test::testDataSubDir("databases");
        if (!dir) GTEST_SKIP() << vx::test::missingTestDataMessage("databases");
        ASSERT_TRUE(Read(QString::fromStdString(*dir) + "/cost507r.TDB", {"VA", "AL", "MG", "SI"}, "AL",
                         {"LIQUID", "FCC_A1", "HCP_A3", "DIAMOND_A4", "MG2SI", "ALMG_BETA", "AL12MG17"}))
            << printed_.All();
        CVXGibbs& g = Gibbs();
        // Mole fractions of 5 wt% Mg and 1 wt% Si (molar masses 26.9815,
        // 24.305 and 28.0855 g/mol).
        const double mg = 5.0 / 24.305, si = 1.0 / 28.0855, al = 94.0 / 26.9815;
        ASSERT_TRUE(g.SetTotalAmountOfElementByName("MG", mg / (al + mg + si), false, 1));
        ASSERT_TRUE(g.SetTotalAmountOfElementByName("SI", si / (al + mg + si), false, 1));
        ASSERT_NEAR(g.Elements[g.GetElementIndex("MG")].MoleFraction, mg / (al + mg + si), 1e-12);
    }

    // The equilibrium at T from the liquid alone.
    int EquilibriumAt(double T)
    {
        CVXGibbs& g = Gibbs();
        g.SetTemperature(T, true);
        return g.CalcEquilibrium(1, 0x10000);
    }
    double Amount(const char* name)
    {
        CVXPhase* p = Phase(name);
        return (p->flags & CVXPhase::FlagActive) ? p->f : 0.0;
    }
};

TEST_F(CostAlMgSi, SolubilityTemperatureOfFccFromTheLiquid)
{
    CVXGibbs& g = Gibbs();
    ASSERT_LE(EquilibriumAt(923.15), 0) << printed_.All();
    ASSERT_NEAR(Amount("LIQUID"), 1.0, 1e-12) << printed_.All();
    printed_.Clear();
    ASSERT_LE(g.FindSolubilityTemperature(Phase("FCC_A1")), 0) << printed_.All();
    const double T = g.Temperature;
    ASSERT_LE(EquilibriumAt(T + 1.0), 0) << printed_.All();
    EXPECT_NEAR(Amount("LIQUID"), 1.0, 1e-12);
    ASSERT_LE(EquilibriumAt(T - 1.0), 0) << printed_.All();
    EXPECT_GT(Amount("FCC_A1"), 0.0);
}

} // namespace

namespace {

// The ideal lens of A and B with a third phase far above both: NEVER is
// stable at no temperature of the functions' range (298.15 K to 6000 K).
constexpr const char* kLensWithNeverStable = R"(
ELEMENT VA VACUUM 0.0 0.0 0.0 !
ELEMENT A SOLID 56.0 0.0 0.0 !
ELEMENT B SOLID 14.0 0.0 0.0 !
PHASE LIQUID % 1 1 !
CONSTITUENT LIQUID :A,B: !
PARAMETER G(LIQUID,A;0) 298.15 +10000-10*T; 6000 N !
PARAMETER G(LIQUID,B;0) 298.15 +12000-10*T; 6000 N !
PHASE SOLID % 1 1 !
CONSTITUENT SOLID :A,B: !
PARAMETER G(SOLID,A;0) 298.15 +0; 6000 N !
PARAMETER G(SOLID,B;0) 298.15 +0; 6000 N !
PHASE NEVER % 1 1 !
CONSTITUENT NEVER :A,B: !
PARAMETER G(NEVER,A;0) 298.15 +100000; 6000 N !
PARAMETER G(NEVER,B;0) 298.15 +100000; 6000 N !
)";

TEST_F(BoundarySearch, SolubilityTemperatureOfANeverStablePhaseFailsAndRestoresTheState)
{
    ASSERT_TRUE(ReadText(kLensWithNeverStable, {"VA", "A", "B"}, "A")) << printed_.All();
    CVXGibbs& g = Gibbs();
    ASSERT_TRUE(g.SetTotalAmountOfElementByName("B", 0.4, false, 1));
    g.SetTemperature(1020.0, true);
    ASSERT_LE(g.CalcEquilibrium(1, 0x10000), 0) << printed_.All();
    CVXPhase* solid = Phase("SOLID");
    CVXPhase* never = Phase("NEVER");
    const double y = solid->y(0, 0);
    printed_.Clear();
    EXPECT_EQ(g.FindSolubilityTemperature(never), 1);
    EXPECT_NE(printed_.In(vx::io::CalcError)
                  .find("Tsol 'NEVER': *** Error ***: NEVER is stable at no temperature between 298.15 K and 6000 K"),
              std::string::npos)
        << printed_.All();
    EXPECT_EQ(g.Temperature, 1020.0);
    EXPECT_TRUE(solid->flags & CVXPhase::FlagActive);
    EXPECT_EQ(solid->f, 1.0);
    EXPECT_EQ(solid->y(0, 0), y);
    EXPECT_FALSE(never->flags & (CVXPhase::FlagFixed | CVXPhase::FlagActive | 0x1000u));
}

} // namespace

namespace {

// ---- element content ----

class LensContent : public BoundarySearch
{
protected:
    void SetUp() override
    {
        BoundarySearch::SetUp();
        ASSERT_TRUE(ReadText(kLensWithNeverStable, {"VA", "A", "B"}, "A")) << printed_.All();
        b_ = Gibbs().GetElementIndex("B");
        ASSERT_TRUE(Gibbs().SetTotalAmountOfElementByName("B", 0.2, false, 1));
        Gibbs().SetTemperature(1100.0, true);
        ASSERT_LE(Gibbs().CalcEquilibrium(1, 0x10000), 0) << printed_.All();
        ASSERT_GT(Phase("LIQUID")->f, 0.999);
    }
    int b_ = -1;
};

// The ideal lens at T: x_B of the liquid on the liquidus, from the equal
// potentials of both components in the two phases, x_i^L = k_i x_i^S with
// k_i = exp(-dG_i / RT), dG_i = G_i^L - G_i^S: x_B^L = (1 - 1/kA) / (1/kB - 1/kA).
double LensLiquidusContent(double T)
{
    const double kA = std::exp(-(10000.0 - 10.0 * T) / (kGasConstant * T));
    const double kB = std::exp(-(12000.0 - 10.0 * T) / (kGasConstant * T));
    return (1.0 - 1.0 / kA) / (1.0 / kB - 1.0 / kA);
}

TEST_F(LensContent, BisectionFallBackFindsTheLiquidusContent)
{
    CVXGibbs& g = Gibbs();
    ASSERT_EQ(g.BisectSolubilityContent(Phase("SOLID"), b_), 0) << printed_.All();
    EXPECT_NEAR(g.Elements[b_].MoleFraction, LensLiquidusContent(1100.0), 1e-9);
    EXPECT_DOUBLE_EQ(g.Temperature, 1100.0);
}

TEST_F(LensContent, ContentSearchForANeverStablePhaseFailsAndRestoresTheComposition)
{
    CVXGibbs& g = Gibbs();
    CVXPhase* never = Phase("NEVER");
    printed_.Clear();
    EXPECT_GE(g.SolubilitySearch(never, CVXPhaseHandle(), b_, 0x80000), 1);
    EXPECT_NE(printed_.In(vx::io::CalcError).find("(no B content found at which NEVER is just stable)"),
              std::string::npos)
        << printed_.All();
    EXPECT_DOUBLE_EQ(g.Elements[b_].MoleFraction, 0.2);
    EXPECT_DOUBLE_EQ(g.Temperature, 1100.0);
    EXPECT_GT(Phase("LIQUID")->f, 0.999);
}

} // namespace
