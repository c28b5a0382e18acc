// The T0 and solubility-temperature searches on assessed databases: each
// result is checked against the physics (equal Gibbs energies at the alloy
// composition, the phase boundary one kelvin either side), not a number.
#include "../gibbs/gibbs_fixture.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

using vx::test::GibbsTest;

constexpr double kR = 8.31451;

class BoundarySearch : public GibbsTest
{
protected:
    CVXPhase* Phase(const char* name) { return Gibbs().GetPhaseHandleByName(name, true).unchecked(); }

    // Takes every phase but the named ones out of the system.
    void Keep(const std::vector<std::string>& names)
    {
        for (CVXPhase* p : Phases()) {
            bool kept = false;
            for (const std::string& name : names) kept = kept || p->GetName().toStdString() == name;
            if (!kept) {
                p->flags |= CVXPhase::FlagSuspended;
                p->flags &= ~static_cast<std::uint32_t>(CVXPhase::FlagActive);
                p->f = 0.0;
            }
        }
    }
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
    ASSERT_TRUE(Read(QString::fromStdString(databases) + "/alzn_mey.tdb", {"VA", "AL", "ZN"}, "AL"))
        << printed_.All();
    Keep({"LIQUID", "FCC_A1", "HCP_A3"});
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
        EXPECT_LE(std::fabs(difference(c.xZn, T0)), 1e-6 * kR * T0);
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
