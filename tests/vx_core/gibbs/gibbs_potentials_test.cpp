// The system side of the energies: the check of raw phase handles, system
// chemical potentials with their fallbacks, driving forces and the
// thermodynamic calculation variables on a linked system.
#include "gibbs_fixture.h"

#include "expr/evaluate_text.h"
#include "expr/hooks.h"

#include <array>
#include <cmath>
#include <memory>
#include <string>

namespace {

using vx::test::GibbsTest;

QString UnaryFixture()
{
    return QString::fromUtf8(VX_TESTS_DIR) + "/vx_core/phase/fixtures/sgte_unary.tdb";
}

CVXPhase* PhaseNamed(const char* name)
{
    return CVX_coreApp::instance().defaultGibbs.GetPhaseHandleByName(name, true).unchecked();
}

// Only the named phases take part, each active with its amount.
void UsePhases(std::initializer_list<std::pair<const char*, double>> amounts)
{
    for (CVXPhase* p = CVX_coreApp::instance().defaultGibbs.PhaseList.unchecked(); p; p = p->Next.unchecked()) {
        p->flags = (p->flags | CVXPhase::FlagSuspended) & ~static_cast<std::uint32_t>(CVXPhase::FlagActive);
        p->f = 0.0;
    }
    for (const auto& [name, f] : amounts) {
        CVXPhase* p = PhaseNamed(name);
        ASSERT_NE(p, nullptr) << name;
        p->flags = (p->flags | CVXPhase::FlagActive) & ~static_cast<std::uint32_t>(CVXPhase::FlagSuspended);
        p->f = f;
    }
}

// ---- phase handles ----

using CheckedPhase = GibbsTest;

TEST_F(CheckedPhase, AcceptsLivePhasesOfAnySystemAndRefusesTheRest)
{
    const std::string message = "VIRiveva exception: Invalid phase handle";
    printed_.Clear();
    EXPECT_TRUE(CVXGibbs::GetCheckedPhase(nullptr).isNull());
    EXPECT_EQ(printed_.All(), "");

    // A live phase of another registered system (a node's) is accepted.
    auto node = std::make_unique<CVXGibbs>();
    auto* live = new CVXPhase(node.get());
    node->PhaseList = live;
    EXPECT_EQ(CVXGibbs::GetCheckedPhase(live).unchecked(), live);
    EXPECT_EQ(printed_.All(), "");

    // A broken identity mark is refused.
    live->Magic = 0;
    EXPECT_TRUE(CVXGibbs::GetCheckedPhase(live).isNull());
    EXPECT_EQ(printed_.In(vx::io::Error), message);
    live->Magic = CVXPhase::kMagic;
    printed_.Clear();

    // A phase that no system holds any more, and an address that never was a
    // phase, are refused without being read.
    node->PhaseList.clear();
    delete live;
    EXPECT_TRUE(CVXGibbs::GetCheckedPhase(live).isNull());
    EXPECT_EQ(printed_.In(vx::io::Error), message);
    printed_.Clear();
    alignas(CVXPhase) static unsigned char garbage[64] = {};
    EXPECT_TRUE(CVXGibbs::GetCheckedPhase(reinterpret_cast<CVXPhase*>(garbage)).isNull());
    EXPECT_EQ(printed_.In(vx::io::Error), message);

    // A system that is gone takes its phases out of the check.
    printed_.Clear();
    auto* orphan = new CVXPhase(node.get());
    node->PhaseList = orphan;
    ASSERT_FALSE(CVXGibbs::GetCheckedPhase(orphan).isNull());
    node.reset();
    EXPECT_TRUE(CVXGibbs::GetCheckedPhase(orphan).isNull());
    EXPECT_EQ(printed_.In(vx::io::Error), message);
}

// ---- system chemical potentials ----

// Stoichiometric phases give no potentials of their own, so the system has to
// find them from the phases' energies. Pure FE gives mu(FE) by itself.
constexpr const char* kCompounds = R"(
ELEMENT VA VACUUM 0.0 0.0 0.0 !
ELEMENT CR BCC_A2 51.996 0.0 0.0 !
ELEMENT FE BCC_A2 55.845 0.0 0.0 !
FUNCTION GC 298.15 -8900+157*T-26.9*T*LN(T)+139250*T**(-1); 6000 N !
FUNCTION GD 298.15 +1200+124*T-23.5*T*LN(T)-.0044*T**2; 6000 N !
TYPE_DEFINITION % SEQ * !
PHASE FEPURE % 1 1 !
CONSTITUENT FEPURE :FE: !
PARAMETER G(FEPURE,FE;0) 298.15 +GD; 6000 N !
PHASE CRFE % 2 1 1 !
CONSTITUENT CRFE :CR:FE: !
PARAMETER G(CRFE,CR:FE;0) 298.15 +GC+GD-20000; 6000 N !
PHASE CRFE2 % 2 1 2 !
CONSTITUENT CRFE2 :CR:FE: !
PARAMETER G(CRFE2,CR:FE;0) 298.15 +GC+2*GD-27000; 6000 N !
PHASE CR2FE2 % 2 2 2 !
CONSTITUENT CR2FE2 :CR:FE: !
PARAMETER G(CR2FE2,CR:FE;0) 298.15 +2*GC+2*GD-38000; 6000 N !
)";

class SystemPotentials : public GibbsTest
{
protected:
    void SetUp() override
    {
        GibbsTest::SetUp();
        ASSERT_TRUE(ReadText(kCompounds, {"VA", "CR", "FE"}, "FE")) << printed_.All();
        cr_ = Gibbs().GetElementIndex("CR");
        fe_ = Gibbs().GetElementIndex("FE");
        Gibbs().Temperature = 1000.0;
    }

    int Solve()
    {
        Gibbs().CalcGibbsEnergies();
        return Gibbs().CalcSystemChemicalPotentials();
    }

    double Mu(int e) const { return Gibbs().SystemChemicalPotentials[e]; }
    // Gibbs energy per formula unit.
    static double Gf(const char* phase) { return PhaseNamed(phase)->gm / PhaseNamed(phase)->InvRealSites; }

    int cr_ = -1;
    int fe_ = -1;
};

TEST_F(SystemPotentials, OneMissingPotentialFollowsFromADrivingForce)
{
    UsePhases({{"FEPURE", 0.5}, {"CRFE", 0.5}});
    ASSERT_EQ(Solve(), 1);
    EXPECT_TRUE(Gibbs().RefPhase.isNull());
    EXPECT_NEAR(Mu(fe_), PhaseNamed("FEPURE")->gm, 1e-9 * std::fabs(Mu(fe_)));
    // Both phases lie on the tangent plane: mu(CR) + mu(FE) = Gf(CRFE).
    EXPECT_NEAR(Mu(cr_) + Mu(fe_), Gf("CRFE"), 1e-9 * std::fabs(Gf("CRFE")));
}

TEST_F(SystemPotentials, TwoCompoundsFixBothPotentials)
{
    UsePhases({{"CRFE", 0.5}, {"CRFE2", 0.5}});
    ASSERT_EQ(Solve(), 1);
    EXPECT_NEAR(Mu(cr_) + Mu(fe_), Gf("CRFE"), 1e-9 * std::fabs(Gf("CRFE")));
    EXPECT_NEAR(Mu(cr_) + 2.0 * Mu(fe_), Gf("CRFE2"), 1e-9 * std::fabs(Gf("CRFE2")));
}

TEST_F(SystemPotentials, CompoundsOfOneCompositionLeaveThePotentialsUnknown)
{
    // CRFE and CR2FE2 have the same composition: no tangent plane through both.
    UsePhases({{"CRFE", 0.5}, {"CR2FE2", 0.5}});
    EXPECT_EQ(Solve(), 0);
    EXPECT_EQ(Mu(cr_), 0.0);
    EXPECT_EQ(Mu(fe_), 0.0);
}

TEST_F(SystemPotentials, TemperatureUpdatesAndLimits)
{
    UsePhases({{"CRFE", 1.0}});
    Gibbs().SetTemperature(1000.0, true);
    const double g1000 = Gibbs().SystemGibbsEnergy;
    EXPECT_NEAR(g1000, PhaseNamed("CRFE")->gm, 1e-9 * std::fabs(g1000));

    // Without the update the conditions change but the energies stay.
    EXPECT_EQ(Gibbs().SetTemperature(1200.0, false), g1000);
    EXPECT_EQ(Gibbs().Temperature, 1200.0);
    EXPECT_EQ(Gibbs().SystemGibbsEnergy, g1000);
    EXPECT_NE(Gibbs().SetTemperature(1200.0, true), g1000);

    Gibbs().Temperature = 0.005;
    EXPECT_EQ(Gibbs().CalcGibbsEnergies(), -1);
    EXPECT_EQ(Gibbs().GetMultiPhaseIndicator(), 0.0);
}

// ---- calculation variables ----

class CalcVariables : public GibbsTest
{
protected:
    // Cr-Fe with BCC_A2 (Cr, Fe), FCC_A1 and LIQUID (Fe only) at 1000 K:
    // BCC_A2 holds 0.6 of the atoms with 30 % Cr, FCC_A1 the rest.
    void SetUp() override
    {
        GibbsTest::SetUp();
        ASSERT_TRUE(Read(UnaryFixture(), {"VA", "CR", "FE"}, "FE")) << printed_.All();
        bcc_ = PhaseNamed("BCC_A2");
        fcc_ = PhaseNamed("FCC_A1");
        ASSERT_TRUE(bcc_ && fcc_ && PhaseNamed("LIQUID"));
        UsePhases({{"BCC_A2", 0.6}, {"FCC_A1", 0.4}, {"LIQUID", 0.0}});
        bcc_->y(0, bcc_->GetConstituentPosition(0, Gibbs().GetElementIndex("CR")) - 1) = 0.3;
        bcc_->y(0, bcc_->GetConstituentPosition(0, Gibbs().GetElementIndex("FE")) - 1) = 0.7;
        Update(1000.0);
    }

    static void Update(double T)
    {
        Gibbs().SetTemperature(T, true);
        Gibbs().UpdatePhaseChemicalPotentials();
    }

    // The value of a descriptor or expression on the default context.
    static double Value(const char* text)
    {
        double value = std::nan("");
        EXPECT_TRUE(core::expr::EvaluateText(core::expr::defaultContext(), text, value, false, true)) << text;
        return value;
    }

    CVXPhase* bcc_ = nullptr;
    CVXPhase* fcc_ = nullptr;
};

TEST_F(CalcVariables, FractionsOfPhasesAndElements)
{
    EXPECT_EQ(Value("F$BCC_A2") + Value("F$FCC_A1") + Value("F$LIQUID"), 1.0);
    EXPECT_NEAR(Value("F$BCC_A2$W") + Value("F$FCC_A1$W"), 1.0, 1e-15);
    EXPECT_NEAR(Value("F$BCC_A2$WP"), 100.0 * Value("F$BCC_A2$W"), 1e-12);

    // 30 % Cr on the one real sublattice (the other is vacant).
    EXPECT_NEAR(Value("X$BCC_A2$CR"), 0.3, 1e-15);
    const double wCr = 0.3 * 51.996 / (0.3 * 51.996 + 0.7 * 55.847);
    EXPECT_NEAR(Value("X$BCC_A2$CR$W"), wCr, 1e-12);
    EXPECT_NEAR(Value("X$BCC_A2$CR$WP"), 100.0 * wCr, 1e-10);
    EXPECT_NEAR(Value("MASSP$BCC_A2"), 0.3 * 51.996 + 0.7 * 55.847, 1e-9);

    EXPECT_NEAR(Value("Y$BCC_A2$CR$0") + Value("Y$BCC_A2$FE$0"), 1.0, 1e-15);
    EXPECT_EQ(Value("Y$BCC_A2$VA$1"), 1.0);
    EXPECT_EQ(Value("Y$BCC_A2$CR$1"), 0.0); // no share of a sublattice it is not on
    EXPECT_NEAR(Value("XN$CR") + Value("XN$FE"), 1.0, 1e-12);
}

TEST_F(CalcVariables, EnergiesAreConsistentInTemperature)
{
    EXPECT_NEAR(Value("GM"), 0.6 * Value("GMP$BCC_A2") + 0.4 * Value("GMP$FCC_A1"), 1e-9 * std::fabs(Value("GM")));

    // G at T + h, T and T - h.
    const double T = 1000.0;
    const auto energies = [&](double h) {
        std::array<double, 3> g{};
        for (int i = 0; i < 3; ++i) {
            Update(T + (1 - i) * h);
            g[static_cast<size_t>(i)] = Value("GMP$BCC_A2");
        }
        Update(T);
        return g;
    };
    // The second difference needs a wider step to stay clear of rounding.
    const std::array<double, 3> narrow = energies(1e-3);
    const std::array<double, 3> wide = energies(0.1);
    const double dGdT = (narrow[0] - narrow[2]) / 2e-3;
    const double d2GdT2 = (wide[0] - 2.0 * wide[1] + wide[2]) / (0.1 * 0.1);
    EXPECT_NEAR(Value("SMP$BCC_A2"), -dGdT, 1e-6 * std::fabs(dGdT));
    EXPECT_NEAR(Value("HMP$BCC_A2"), narrow[1] - T * dGdT, 1e-6 * std::fabs(narrow[1]));
    EXPECT_NEAR(Value("CPP$BCC_A2"), -T * d2GdT2, 1e-5 * std::fabs(T * d2GdT2));
    EXPECT_NEAR(Value("HM"), Value("GM") + T * Value("SM"), 1e-9 * std::fabs(Value("GM")));
}

TEST_F(CalcVariables, PotentialsAndDrivingForces)
{
    CVXGibbs& gibbs = Gibbs();
    ASSERT_EQ(gibbs.RefPhase.unchecked(), bcc_); // the largest matrix phase
    const int cr = gibbs.GetElementIndex("CR");
    EXPECT_EQ(Value("MU$CR"), gibbs.SystemChemicalPotentials[cr]);
    EXPECT_EQ(Value("MUP$BCC_A2$CR"), bcc_->ChemicalPotentials[cr]);
    EXPECT_EQ(Value("MU$CR"), Value("MUP$BCC_A2$CR"));

    // The reference phase is on its own tangent plane; FCC_A1 with pure Fe
    // is not, and no precipitation domain gives a mechanical part.
    EXPECT_NEAR(Value("DFM$BCC_A2"), 0.0, 1e-9 * std::fabs(bcc_->gm));
    EXPECT_NEAR(gibbs.GetDrivingForce(bcc_, nullptr, true), 0.0, 1e-9 * std::fabs(bcc_->gm));
    EXPECT_EQ(Value("MDFM$FCC_A1"), 0.0);
    EXPECT_EQ(Value("DFM$FCC_A1"), Value("CDFM$FCC_A1"));
    EXPECT_NE(Value("CDFM$FCC_A1"), 0.0);
}

TEST_F(CalcVariables, UnitsAndFailures)
{
    EXPECT_NEAR(Value("T$C"), 1000.0 - 273.15, 1e-12);
    EXPECT_EQ(Value("TB"), 1000.0);
    EXPECT_EQ(Value("TE"), 0.0);
    EXPECT_EQ(Value("P"), 101325.0);

    double value = 42.0;
    CVXGibbs& gibbs = Gibbs();
    EXPECT_EQ(gibbs.GetCalcVariable("F$NOSUCHPHASE", value, true, true), 0);
    EXPECT_EQ(gibbs.GetCalcVariable("X$BCC_A2$NOSUCHELEMENT", value, true, true), 0);
    // Volumes need the density of a physical database.
    EXPECT_EQ(gibbs.GetCalcVariable("VMP$BCC_A2", value, true, true), 0);
    EXPECT_EQ(gibbs.GetCalcVariable("VM", value, true, true), 0);
    EXPECT_EQ(value, 42.0);
    EXPECT_EQ(gibbs.GetCalcVariable("1+T$C", value, false, true), 1);
    EXPECT_NEAR(value, 1000.0 - 272.15, 1e-12);
}

// The activity of a pure element in its database reference phase is 1, also
// with the magnetic term of BCC iron.
TEST_F(GibbsTest, ActivityOfAPureElementInItsReferencePhaseIsOne)
{
    ASSERT_TRUE(Read(UnaryFixture(), {"VA", "FE"}, "FE")) << printed_.All();
    UsePhases({{"BCC_A2", 1.0}, {"FCC_A1", 0.0}, {"LIQUID", 0.0}});
    Gibbs().SetTemperature(800.0, true);
    Gibbs().UpdatePhaseChemicalPotentials();
    ASSERT_EQ(Gibbs().RefPhase.unchecked(), PhaseNamed("BCC_A2"));
    double value = 0.0;
    ASSERT_EQ(Gibbs().GetCalcVariable("ACR$FE", value, true, true), 1);
    EXPECT_NEAR(value, 1.0, 1e-12);
}

} // namespace
