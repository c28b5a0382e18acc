// The Gibbs system as an object: defaults, reset, kernel flags, the registry
// of live systems, rounding, name look-ups, the default reference element,
// and the reference phase, start values and phase amounts.

#include "gibbs_fixture.h"

#include "numerics/CVXSolverWorkArea.h"

#include <cmath>
#include <map>

namespace {

using vx::test::GibbsTest;

TEST(GibbsObject, NewSystemDefaults)
{
    CVXGibbs g;
    EXPECT_EQ(g.Temperature, 1273.15);
    EXPECT_EQ(g.Pressure, 101325.0);
    EXPECT_EQ(g.PhaseList.unchecked(), nullptr);
    EXPECT_EQ(g.GetNumElements(), 0);
    EXPECT_EQ(g.ActiveBuffer, -1);
    EXPECT_EQ(g.ActiveState, -1);
    ASSERT_EQ(g.Variables.size(), 1);
    EXPECT_EQ(g.Variables[0].name, "x");
    EXPECT_EQ(g.Variables[0].values.value(0, -1.0), 0.0);
    // Step and Scheil settings
    EXPECT_EQ(g.stepType, 0xFFFFFFFFu);
    EXPECT_EQ(g.scheilStartTemperature, 1550.0);
    EXPECT_EQ(g.scheilStopTemperature, 1000.0);
    EXPECT_EQ(g.scheilStepWidth, 1.0);
    EXPECT_EQ(g.minimumLiquidFraction, 0.01);
    EXPECT_EQ(g.maxTemperatureStep, 20.0);
    EXPECT_EQ(g.FourthEquationSwitch, 1);
    EXPECT_STREQ(g.t0DfmOffset.GetFuncDesc(), "0.0");
}

TEST(GibbsObject, ResetKeepsVariablesUnitAndLinks)
{
    CVXGibbs g;
    g.SetVariableValue("kept", 3.0, false);
    g.CompositionUnit = CVXGibbs::WeightPercent;
    CVXNode* const node = reinterpret_cast<CVXNode*>(&g);
    g.Node = node;
    g.Temperature = 500.0;
    g.stepFlags = 0x800;
    g.MaxDfmChange = 7.0;
    for (int pass = 0; pass < 2; ++pass) EXPECT_EQ(g.Reset(), 1);
    EXPECT_EQ(g.Temperature, 1273.15);
    EXPECT_EQ(g.stepFlags, 0);
    EXPECT_EQ(g.MaxDfmChange, 0.2);
    EXPECT_EQ(g.Variables.size(), 2);
    EXPECT_EQ(g.CompositionUnit, CVXGibbs::WeightPercent);
    EXPECT_EQ(g.Node, node);
}

TEST(GibbsObject, WorkAreaOwnership)
{
    // A node system shares its group's work area: its reset lets it live.
    CVXSolverWorkArea shared;
    CVXGibbs node;
    node.SolverWorkArea = &shared;
    node.Reset();
    EXPECT_EQ(node.SolverWorkArea, nullptr);
    shared.Solution.SetSize(3); // still a live object

    CVXGibbs owner;
    owner.OwnsSolverWorkArea = 1;
    owner.SetupSolverWorkArea(4);
    ASSERT_NE(owner.SolverWorkArea, nullptr);
    EXPECT_EQ(owner.SolverWorkArea->Solution.GetSize(), 4);
    owner.Reset();
    EXPECT_EQ(owner.SolverWorkArea, nullptr);
}

TEST(GibbsObject, RoundToSignificantDigits)
{
    struct Case
    {
        double value;
        int digits;
        double rounded;
        double fraction;
    };
    const Case cases[] = {
        {0.0, 3, 0.0, 0.0},
        {0.0123456, 3, 0.0123, 0.456},
        {-0.0123456, 3, -0.0123, 0.456},
        {1.23456, 3, 1.235, 0.56}, // |x| >= 1 keeps one digit more
        {-2.5, 0, -3.0, 0.5},      // halves away from zero
        {987654.321, 2, 988000.0, 0.654321},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        double value = c.value;
        EXPECT_NEAR(RoundToSignificantDigits(value, c.digits), c.fraction, 1e-9);
        EXPECT_NEAR(value, c.rounded, std::fabs(c.rounded) * 1e-15);
    }
}

TEST(GibbsObject, RegistryHooksSeeLaterSystems)
{
    // The application's default system exists before the hooks are added.
    CVXGibbs& defaultSystem = CVX_coreApp::instance().defaultGibbs;
    std::map<const CVXGibbs*, int> events;
    CVXGibbs before;
    CVXGibbs::AddRegistryHooks(
        4711, [&](CVXGibbs& g) { events[&g] += 1; }, [&](CVXGibbs& g) { events[&g] += 10; });
    EXPECT_TRUE(CVXGibbs::LiveSystems().contains(&before));
    EXPECT_TRUE(CVXGibbs::LiveSystems().contains(&defaultSystem));
    const CVXGibbs* address = nullptr;
    {
        CVXGibbs later;
        address = &later;
        EXPECT_TRUE(CVXGibbs::IsLiveSystem(&later));
    }
    EXPECT_FALSE(CVXGibbs::IsLiveSystem(address));
    CVXGibbs::RemoveRegistryHooks(4711);
    { CVXGibbs unseen; }
    EXPECT_EQ(events.size(), 1u);
    EXPECT_EQ(events[address], 11);
    EXPECT_EQ(events.count(&before), 0u);
}

TEST_F(GibbsTest, KernelFlagsBelongToTheApplication)
{
    CVXGibbs& g = Gibbs();
    CVXGibbs other;
    other.App = &App();
    g.SetKernelFlags(0x10000);
    EXPECT_TRUE(App().IsFlagSet(0x10000));
    EXPECT_EQ(other.GetKernelFlags() & 0x10000, 0x10000);
    other.ClearKernelFlags(0x10000);
    EXPECT_EQ(g.GetKernelFlags() & 0x10000, 0);
}

// ---- look-ups ----

constexpr const char* kLookupDatabase = R"(
PHASE FCC_A1 % 2 1 1 !
CONSTITUENT FCC_A1 :FE,C:VA,C: !
PHASE FCC_B % 2 1 1 !
CONSTITUENT FCC_B :FE,C:VA,C: !
PHASE BCC_A2 % 2 1 3 !
CONSTITUENT BCC_A2 :FE:VA,C: !
PARAMETER G(BCC_A2,FE:VA;0) 298.15 -8000; 6000 N !
)";

TEST_F(GibbsTest, PhaseAndElementLookUps)
{
    ASSERT_TRUE(ReadText(QByteArray(vx::test::kGibbsTestElements) + kLookupDatabase, {"FE", "C"}, "FE"))
        << printed_.All();
    CVXGibbs& g = Gibbs();
    const auto phases = Phases();
    ASSERT_EQ(phases.size(), 3u);
    // The second fcc phase becomes the first one's composition set by name.
    phases[1]->SetBaseName("FCC_A1");
    phases[1]->CompositionSetNumber = 1;
    ASSERT_EQ(phases[1]->GetName(0), "FCC_A1#01");

    struct Case
    {
        const char* query;
        bool exactOnly;
        CVXPhase* expected;
    };
    const Case cases[] = {
        {"fcc_a1", false, phases[0]},    // two prefix matches, one exact
        {"FCC", false, nullptr},         // ambiguous abbreviation
        {"fcc_a1#01", true, phases[1]},
        {"bcc", false, phases[2]},       // unique abbreviation
        {"bcc", true, nullptr},
        {"BCC_A2", true, phases[2]},
        {"LIQUID", false, nullptr},
        {"", false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(g.GetPhaseHandleByName(c.query, c.exactOnly).unchecked(), c.expected);
    }
    EXPECT_EQ(g.GetPhaseHandleByName(nullptr, false).unchecked(), nullptr);

    const int va = g.GetElementIndex("VA");
    ASSERT_GE(va, 0);
    EXPECT_EQ(g.GetElementIndex("sv"), va);
    EXPECT_EQ(g.GetElementIndex("va"), va);
    EXPECT_EQ(g.GetElementIndex("fe"), g.ReferenceElement);
    EXPECT_EQ(g.GetElementIndex("CR"), -1); // not selected
    EXPECT_EQ(g.GetElementIndex(nullptr), -1);
}

TEST_F(GibbsTest, DefaultReferenceElement)
{
    const QByteArray database = QByteArray(vx::test::kGibbsTestElements) + kLookupDatabase;
    ASSERT_TRUE(ReadText(database, {"FE", "C"})) << printed_.All();
    EXPECT_EQ(Gibbs().ReferenceElement, Gibbs().GetElementIndex("FE"));
    EXPECT_NE(printed_.In(vx::io::CalcWarning).find("*** warning *** default reference element set to 'FE', please check\n"),
              std::string::npos);
    EXPECT_TRUE(App().IsFlagSet(CVX_coreApp::SystemLinked));

    // C-N-VA: nothing heavier than 18 g/mol.
    const QByteArray light = QByteArray(vx::test::kGibbsTestElements) + "PHASE GAS % 1 1 !\nCONSTITUENT GAS :C,N: !\n";
    printed_.Clear();
    ASSERT_TRUE(ReadText(light, {"C", "N"})) << printed_.All();
    EXPECT_EQ(Gibbs().ReferenceElement, -1);
    EXPECT_NE(printed_.In(vx::io::CalcError).find("*** error *** no reference element found\n"), std::string::npos);
    EXPECT_FALSE(App().IsFlagSet(CVX_coreApp::SystemLinked));
}

TEST_F(GibbsTest, PhaseOrderAndMagneticFlag)
{
    const QByteArray database = QByteArray(vx::test::kGibbsTestElements) +
                                "TYPE_DEFINITION & GES A_P_D BCC_A2 MAGNETIC -1.0 0.4 !\n" +
                                QByteArray(kLookupDatabase).replace("PHASE BCC_A2 %", "PHASE BCC_A2 %&");
    ASSERT_TRUE(ReadText(database, {"FE", "C"}, "FE")) << printed_.All();
    const auto phases = Phases();
    ASSERT_EQ(phases.size(), 3u);
    EXPECT_EQ(phases[0]->CreationIndex, 2);
    EXPECT_EQ(phases[2]->CreationIndex, 0);
    EXPECT_EQ(phases[0]->flags & CVXPhase::FlagMagnetic, 0u);
    EXPECT_NE(phases[2]->flags & CVXPhase::FlagMagnetic, 0u);
    EXPECT_EQ(Gibbs().ActiveBuffer, Gibbs().GetBufferHandle("_default_", true));
    EXPECT_EQ(Gibbs().stepType, 1u); // the default buffer's header
}

TEST_F(GibbsTest, LinkingTemperature)
{
    // Reference-element defaults would set T at every link: an application
    // folder without defaults keeps them out, whatever earlier tests loaded.
    const QString savedApplicationDirectory = App().GetApplicationDirectory();
    QTemporaryDir emptyApplication;
    ASSERT_TRUE(emptyApplication.isValid());
    App().SetApplicationDirectory(emptyApplication.path());
    vx::test::clearDefaultsTree(App().defaultsModel);
    const QByteArray database = QByteArray(vx::test::kGibbsTestElements) + kLookupDatabase;
    ASSERT_TRUE(ReadText(database, {"FE", "C"}, "FE"));
    Gibbs().Temperature = -5.0;
    ASSERT_GT(Gibbs().LinkSystem(0, false), 0);
    EXPECT_EQ(Gibbs().Temperature, 1000.0);

    // Linking leaves the offset apart: it counts once, however often the
    // system is linked.
    Gibbs().TemperatureOffset = 10.0;
    ASSERT_GT(Gibbs().LinkSystem(0, false), 0);
    ASSERT_GT(Gibbs().LinkSystem(0, false), 0);
    EXPECT_EQ(Gibbs().Temperature, 1000.0);
    EXPECT_EQ(Gibbs().EffectiveTemperature(), 1010.0);
    App().SetApplicationDirectory(savedApplicationDirectory.isEmpty() ? QDir::currentPath()
                                                                      : savedApplicationDirectory);
}

TEST_F(GibbsTest, PhasesAreHandedTheElementConditionsWhereverTheyChange)
{
    ASSERT_TRUE(ReadText(QByteArray(vx::test::kGibbsTestElements) + kLookupDatabase, {"FE", "C"}, "FE"));
    CVXGibbs& g = Gibbs();
    const auto expectHanded = [&](const char* where) {
        for (CVXPhase* p : Phases()) {
            SCOPED_TRACE(std::string(where) + " " + p->GetName(0).toStdString());
            EXPECT_EQ(p->Conditions.NumElements, g.GetNumElements());
            EXPECT_EQ(p->Conditions.VacancyIndex, g.VacancyIndex);
            EXPECT_EQ(p->Conditions.ReferenceElement, g.ReferenceElement);
            EXPECT_EQ(p->Conditions.MinSiteFraction, g.MinSiteFraction);
        }
    };
    ASSERT_FALSE(Phases().empty());
    expectHanded("linked");
    ASSERT_TRUE(g.SetReferenceElement(g.GetElementIndex("C")));
    expectHanded("new reference element");
    ASSERT_TRUE(g.SetGlobalDoubleParameter(10, 1e-20));
    expectHanded("new smallest site fraction");
}

// ---- reference phase, start values and amounts ----

class Amounts : public GibbsTest
{
protected:
    void SetUp() override
    {
        GibbsTest::SetUp();
        ASSERT_TRUE(ReadText(QByteArray(vx::test::kGibbsTestElements) + kLookupDatabase, {"FE", "C"}, "FE"));
        phases_ = Phases();
        ASSERT_EQ(phases_.size(), 3u);
        for (CVXPhase* p : phases_) p->flags |= CVXPhase::FlagMatrix | CVXPhase::FlagActive;
    }
    std::vector<CVXPhase*> phases_;
};

TEST_F(Amounts, StartPhaseHasTheLowestEnergy)
{
    CVXGibbs& g = Gibbs();
    phases_[0]->gm = -50000.0;
    phases_[1]->gm = -52000.0;
    phases_[2]->gm = -51000.0;
    phases_[2]->flags |= CVXPhase::FlagFixed;
    phases_[2]->f = 0.3;
    ASSERT_EQ(g.SetAllStartValues(0), 1);
    EXPECT_EQ(phases_[1]->f, 1.0);
    EXPECT_NE(phases_[1]->flags & CVXPhase::FlagActive, 0u);
    EXPECT_EQ(phases_[0]->f, 0.0);
    EXPECT_EQ(phases_[0]->flags & CVXPhase::FlagActive, 0u);
    EXPECT_EQ(phases_[2]->flags & CVXPhase::FlagActive, 0u); // fixed: loses the bit
    EXPECT_EQ(g.CalcMode, 0);

    // A second composition set without equal first sublattices never replaces it.
    for (CVXPhase* p : phases_) p->flags |= CVXPhase::FlagMatrix;
    phases_[1]->CompositionSetNumber = 1;
    ASSERT_EQ(g.SetAllStartValues(0), 1);
    EXPECT_EQ(phases_[0]->f, 1.0);
    EXPECT_EQ(phases_[1]->f, 0.0);
}

TEST_F(Amounts, ReferencePhaseAndBalances)
{
    CVXGibbs& g = Gibbs();
    phases_[0]->f = 0.5;
    phases_[1]->f = 0.5;
    phases_[2]->f = 0.0;
    EXPECT_EQ(g.SelectReferencePhase().unchecked(), phases_[1]); // the later of equal amounts

    phases_[0]->f = 2.0;
    phases_[1]->f = 2.0;
    g.NormalizePhaseAmounts(nullptr, 0.0, 0.0);
    EXPECT_DOUBLE_EQ(phases_[0]->f, 0.5);
    EXPECT_DOUBLE_EQ(phases_[1]->f, 0.5);

    phases_[0]->f = 2.0;
    phases_[1]->f = 2.0;
    phases_[2]->f = 1.0;
    phases_[2]->flags |= CVXPhase::FlagDormant;
    g.NormalizePhaseAmounts(nullptr, 0.0, 0.0);
    EXPECT_DOUBLE_EQ(phases_[0]->f, 0.4);
    EXPECT_DOUBLE_EQ(phases_[1]->f, 0.4);
    EXPECT_DOUBLE_EQ(phases_[2]->f, 1.0);

    // The reference phase takes the balance; a suspended amount does not count.
    phases_[2]->flags = (phases_[2]->flags & ~static_cast<std::uint32_t>(CVXPhase::FlagDormant)) | CVXPhase::FlagSuspended;
    phases_[2]->f = 5.0;
    phases_[0]->f = 0.25;
    g.RefPhase = phases_[1];
    EXPECT_EQ(g.AdjustAmountOfRefPhase(), phases_[1]);
    EXPECT_DOUBLE_EQ(phases_[1]->f, 0.75);
}

} // namespace

namespace {

TEST(GibbsObject, GlobalParameterCodes)
{
    CVXGibbs g;
    g.CompositionTables.SetSize(1);

    EXPECT_TRUE(g.SetGlobalParameter(100, CVXGibbs::WeightPercent));
    EXPECT_EQ(g.CompositionUnit, CVXGibbs::WeightPercent);
    EXPECT_EQ(g.CompositionTables[0].Unit, CVXGibbs::WeightPercent);
    EXPECT_TRUE(g.SetGlobalParameter(20, 7));
    EXPECT_TRUE(g.AnalyticJacobian);
    EXPECT_TRUE(g.SetGlobalParameter(204, 100));
    EXPECT_EQ(g.stepType, 100u);

    // The end temperature is passed in degrees Celsius while kinetic
    // temperatures are Celsius.
    EXPECT_TRUE(g.SetGlobalDoubleParameter(1001, 500.0));
    EXPECT_DOUBLE_EQ(g.SimulationEndTemperature, 773.15);
    double value = 0.0;
    EXPECT_TRUE(g.GetGlobalDoubleParameter(1001, value));
    EXPECT_DOUBLE_EQ(value, 500.0);
    EXPECT_TRUE(g.SetGlobalDoubleParameter(1135, 0.3));
    EXPECT_EQ(g.MaxDfmChange, 0.3);

    EXPECT_TRUE(g.SetGlobalFunctionParameter(209, "1+1"));
    CVXString text;
    EXPECT_TRUE(g.GetGlobalFunctionParameter(209, text));
    EXPECT_STREQ(text.GetString(), "1+1");

    int readOnly = -5;
    EXPECT_FALSE(g.SetGlobalParameter(101, 1));
    EXPECT_TRUE(g.GetGlobalParameter(101, readOnly));
    EXPECT_EQ(readOnly, 0);
    EXPECT_FALSE(g.SetGlobalParameter(99999, 1));
    EXPECT_FALSE(g.SetGlobalDoubleParameter(99999, 1.0));
}

} // namespace

namespace {

TEST(GibbsObject, DestructionSurvivesAFailingStep)
{
    vx::test::PrintedText printed;
    const CVXGibbs* address = nullptr;
    CVXGibbs::AddRegistryHooks(4712, nullptr, [](CVXGibbs&) { throw std::runtime_error("hook failed"); });
    {
        CVXGibbs g;
        address = &g;
    }
    CVXGibbs::RemoveRegistryHooks(4712);
    EXPECT_FALSE(CVXGibbs::IsLiveSystem(address));
    EXPECT_NE(printed.In(vx::io::Error).find("hook failed"), std::string::npos);
}

} // namespace
