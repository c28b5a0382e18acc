// Phases derived from others: composition sets, variants and precipitates,
// their names and places in the list, the description check, removal, and
// the composition sets a database asks for.
#include "gibbs_fixture.h"

#include "numerics/CVXSolverWorkArea.h"

#include <QFile>

#include <memory>
#include <string>
#include <vector>

namespace {

using vx::test::GibbsTest;

QString FeCFixture()
{
    return QString::fromUtf8(VX_TESTS_DIR) + "/vx_core/gibbs/fixtures/fe_c_sets.tdb";
}

std::vector<std::string> PhaseNames()
{
    std::vector<std::string> names;
    for (CVXPhase* p = CVX_coreApp::instance().defaultGibbs.PhaseList.unchecked(); p; p = p->Next.unchecked())
        names.push_back(p->GetName(0).toStdString());
    return names;
}

class DerivedPhases : public GibbsTest
{
protected:
    void SetUp() override
    {
        GibbsTest::SetUp();
        ASSERT_TRUE(Read(FeCFixture(), {}, "FE"));
        ASSERT_EQ(PhaseNames(), (std::vector<std::string>{"BCC_A2", "FCC_A1", "GRAPHITE"}));
        printed_.Clear();
    }

    static CVXPhase* Named(const char* name) { return Gibbs().GetPhaseHandleByName(name, true).unchecked(); }

    // The phase list and its counter agree.
    static void ExpectCounted() { EXPECT_EQ(Gibbs().NumPhases, static_cast<int>(PhaseNames().size())); }
};

TEST_F(DerivedPhases, CompositionSetsFollowTheirParentAndAreRenumberedOnRemoval)
{
    CVXPhase* fcc = Named("FCC_A1");
    CVXPhase* first = Gibbs().CreateNewPhaseFrom(fcc, 0, 0).unchecked();
    CVXPhase* second = Gibbs().CreateNewPhaseFrom(first, 0, 0).unchecked(); // a set of a set is one of the parent
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(PhaseNames(), (std::vector<std::string>{"BCC_A2", "FCC_A1", "FCC_A1#01", "FCC_A1#02", "GRAPHITE"}));
    ExpectCounted();
    EXPECT_EQ(fcc->NumChildren, 2);
    EXPECT_EQ(second->Parent.unchecked(), fcc);
    EXPECT_EQ(second->OriginalParent.unchecked(), fcc);
    EXPECT_TRUE(second->flags & CVXPhase::FlagPlainCompositionSet);
    EXPECT_EQ(second->NumUnknowns, fcc->NumUnknowns);

    EXPECT_EQ(Gibbs().RemovePhase(first, 0), 1);
    EXPECT_EQ(PhaseNames(), (std::vector<std::string>{"BCC_A2", "FCC_A1", "FCC_A1#01", "GRAPHITE"}));
    EXPECT_EQ(Named("FCC_A1#01"), second);
    EXPECT_EQ(fcc->NumChildren, 1);
    ExpectCounted();

    // The parent is referred to by its set (and is the reference phase):
    // refused, and with force still refused because it has a child.
    printed_.Clear();
    EXPECT_EQ(Gibbs().RemovePhase(fcc, 0), 0);
    const std::string used = printed_.In(vx::io::Error);
    EXPECT_EQ(used.rfind("Can not delete phase which is used:\n", 0), 0u) << used;
    EXPECT_NE(used.find("child FCC_A1#01\r\n"), std::string::npos) << used;
    EXPECT_EQ(used.find("TThermFkt"), std::string::npos) << used;
    printed_.Clear();
    EXPECT_EQ(Gibbs().RemovePhase(fcc, 1), 0);
    EXPECT_EQ(printed_.In(vx::io::Error), "Can not delete phase which has children");
    EXPECT_EQ(PhaseNames().size(), 4u);

    // A parent without sets goes, and its database phase is no longer selected.
    EXPECT_EQ(Gibbs().RemovePhase(second, 0), 1);
    Gibbs().RefPhase.clear();
    EXPECT_EQ(Gibbs().RemovePhase(fcc, 0), 1);
    EXPECT_EQ(PhaseNames(), (std::vector<std::string>{"BCC_A2", "GRAPHITE"}));
    const CVXDataMgr& data = App().dataMgr;
    EXPECT_FALSE(data.GetPhase(data.FindDBPhase("FCC_A1", false))->Selected);
    ExpectCounted();
    EXPECT_EQ(Gibbs().RemovePhase(nullptr, 1), 0);
}

TEST_F(DerivedPhases, PrecipitatesAreAppendedNumberedAndMarked)
{
    CVXPhase* set = Gibbs().CreateNewPhaseFrom(Named("FCC_A1"), 0, 0).unchecked();
    ASSERT_NE(set, nullptr);
    int error = -1;
    CVXPhase* p0 = Gibbs().CreateNewPrecipitateFrom(set, error, nullptr).unchecked();
    EXPECT_EQ(error, 0);
    CVXPhase* p1 = Gibbs().CreateNewPrecipitateFrom(set, error, "CARBIDE").unchecked();
    ASSERT_NE(p0, nullptr);
    ASSERT_NE(p1, nullptr);
    EXPECT_EQ(PhaseNames(), (std::vector<std::string>{"BCC_A2", "FCC_A1", "FCC_A1#01", "GRAPHITE", "FCC_A1#01_P0",
                                                      "FCC_A1#01_P1"}));
    ExpectCounted();
    EXPECT_STREQ(p0->KinMgr.alias.GetString(), "FCC_A1#01_P0");
    EXPECT_STREQ(p1->KinMgr.alias.GetString(), "CARBIDE");
    EXPECT_EQ(p0->flags & 0x20040u, 0x20040u);
    EXPECT_EQ(set->flags & 0x20020u, 0x20020u);
    EXPECT_EQ(p0->KinMgr.GetNumSizeClasses(), 25);
    EXPECT_EQ(Gibbs().GetNumKineticPrecipitates(), 2);
    // The alias names the precipitate in look-ups.
    EXPECT_EQ(Named("CARBIDE"), p1);

    // A precipitate of a precipitate is one of its parent.
    CVXPhase* p2 = Gibbs().CreateNewPrecipitateFrom(p1, error, nullptr).unchecked();
    ASSERT_NE(p2, nullptr);
    EXPECT_EQ(p2->GetName(0), "FCC_A1#01_P2");
    EXPECT_EQ(p2->Parent.unchecked(), set);

    // An alias in use is refused.
    printed_.Clear();
    EXPECT_EQ(Gibbs().CreateNewPrecipitateFrom(set, error, "CARBIDE").unchecked(), nullptr);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(printed_.In(vx::io::Message), "Gibbs: * Error * alias name is already used\n");

    // The parent keeps its precipitate mark while one precipitate is left.
    for (CVXPhase* p : {p0, p1}) EXPECT_EQ(Gibbs().RemovePhase(p, 1), 1);
    EXPECT_TRUE(set->flags & CVXPhase::FlagPrecipitate);
    EXPECT_EQ(Gibbs().RemovePhase(p2, 1), 1);
    EXPECT_FALSE(set->flags & CVXPhase::FlagPrecipitate);
    EXPECT_EQ(set->NumChildren, 0);
    ExpectCounted();
}

TEST_F(DerivedPhases, VariantsAndTheirPrecipitatesShareTheBaseName)
{
    CVXPhase* fcc = Named("FCC_A1");
    CVXPhase* strained = Gibbs().CreateNewPhaseFrom(fcc, 1, 0).unchecked();
    ASSERT_NE(strained, nullptr);
    EXPECT_EQ(strained->GetName(0), "FCC_A1_S");
    EXPECT_EQ(Gibbs().CreateNewPhaseFrom(fcc, 1, 0).unchecked(), nullptr);
    EXPECT_EQ(Gibbs().CreateNewPhaseFrom(fcc, 2, 0)->GetName(0), "FCC_A1_T");
    EXPECT_EQ(Gibbs().CreateNewPhaseFrom(fcc, 3, 0)->GetName(0), "FCC_A1_TS");

    int error = -1;
    EXPECT_EQ(Gibbs().CreateNewPrecipitateFrom(strained, error, nullptr)->GetName(0), "FCC_A1_P0");
    EXPECT_EQ(Gibbs().CreateNewPrecipitateFrom(fcc, error, nullptr)->GetName(0), "FCC_A1_P1");
    EXPECT_EQ(PhaseNames().back(), "FCC_A1_P1");
    ExpectCounted();
}

// Another system (a node's) takes copies of the phases, sets included.
TEST_F(DerivedPhases, CopiesKeepNamesFlagsAndTheirParentInTheNewSystem)
{
    CVXPhase* fcc = Named("FCC_A1");
    CVXPhase* set = Gibbs().CreateNewPhaseFrom(fcc, 0, 0).unchecked();
    ASSERT_NE(set, nullptr);
    set->flags |= CVXPhase::FlagDormant;
    set->KinMgr.InitializeKineticData(7);

    CVXSolverWorkArea shared;
    CVXGibbs node;
    node.App = &App();
    node.DataMgr = &App().dataMgr;
    node.SolverWorkArea = &shared;
    node.LinkSystem(0, true);
    ASSERT_EQ(node.GetNumElements(), Gibbs().GetNumElements());

    const CVXPhaseHandle parentCopy = node.CopyPhaseFrom(fcc);
    const CVXPhaseHandle setCopy = node.CopyPhaseFrom(set);
    ASSERT_TRUE(parentCopy);
    ASSERT_TRUE(setCopy);
    EXPECT_EQ(parentCopy->GetName(0), "FCC_A1");
    EXPECT_EQ(setCopy->GetName(0), "FCC_A1#01");
    EXPECT_EQ(setCopy->Parent.unchecked(), parentCopy.unchecked());
    EXPECT_EQ(setCopy->flags, set->flags);
    EXPECT_EQ(setCopy->CreationIndex, set->CreationIndex);
    EXPECT_EQ(setCopy->KinMgr.GetNumSizeClasses(), 7);
    EXPECT_EQ(setCopy->NumUnknowns, set->NumUnknowns);
    EXPECT_EQ(node.NumPhases, 2);
    // The source system is untouched.
    EXPECT_EQ(PhaseNames(), (std::vector<std::string>{"BCC_A2", "FCC_A1", "FCC_A1#01", "GRAPHITE"}));
    node.RemoveAllPhases();
}

TEST_F(DerivedPhases, StoredPrecipitateNamesAreConverted)
{
    const struct
    {
        const char* stored;
        const char* read;
    } cases[] = {{"ALN_K3", "ALN_P3"}, {"ALN_K12", "ALN_K12"}, {"ALN_k3", "ALN_k3"}, {"_K", "_K"}, {"K3", "K3"}};
    for (const auto& c : cases) {
        CVXString name(c.stored);
        EXPECT_EQ(CVXGibbs::ConvertStoredPrecipitateName(name), 1);
        EXPECT_STREQ(name.GetString(), c.read) << c.stored;
    }
}

// A phase made with a description of its own constituents and a name.
TEST_F(DerivedPhases, DescriptionsAndNamesAreChecked)
{
    enum Outcome { Accepted, Refused, SetupFails };
    const struct
    {
        const char* description;
        const char* name;
        Outcome outcome;
    } cases[] = {
        {":FE:C:", "CEMENTITE_LIKE", Accepted},
        {":fe%:c:", "PERCENT", Accepted},
        {":FE%50:C:", "SHARE", Accepted},
        {"\t:FE:C,VA:\n", "BLANKS", Accepted},
        {"FE:C:", "NO_OPENING", Refused},
        {":FE:C", "NOT_CLOSED", Refused},
        {":C:FE:", "WRONG_SUBLATTICE", Refused},
        {":FE:N:", "UNKNOWN_ELEMENT", Refused},
        {":FEFEFEFEFEFEFEFEFEFEF:C:", "LONG_CONSTITUENT", Refused},
        {":FE:C:", "BCC_A2", Refused},   // the name is taken
        {":FE:C:", nullptr, Refused},    // the parent's own name
        // Passes the check; a phase without constituents on a sublattice
        // cannot be set up.
        {":FE:", "OPEN_END", SetupFails},
    };
    CVXPhase* fcc = Named("FCC_A1");
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.description) + " / " + (c.name ? c.name : "(none)"));
        printed_.Clear();
        const std::vector<std::string> before = PhaseNames();
        const CVXPhaseHandle created = Gibbs().CreateNewCompositionSetFrom(fcc, c.description, c.name);
        if (c.outcome == Accepted) {
            ASSERT_TRUE(created);
            EXPECT_EQ(PhaseNames().size(), before.size() + 1);
            EXPECT_EQ(created->CompositionSetNumber, 0);
            EXPECT_TRUE(created->Parent.isNull());
            EXPECT_FALSE(created->flags & CVXPhase::FlagPlainCompositionSet);
            EXPECT_EQ(created->GetName(0), QString::fromLatin1(c.name).toUpper());
            EXPECT_EQ(created->NumConstituentsOn[0], 1);
            EXPECT_EQ(printed_.In(vx::io::Message), "");
        } else {
            EXPECT_FALSE(created);
            EXPECT_EQ(PhaseNames(), before);
            EXPECT_EQ(printed_.In(vx::io::Message), c.outcome == SetupFails
                                          ? "Gibbs: * Error * initializing new composition sets for phase /OPEN_END/\n"
                                          : "");
        }
        ExpectCounted();
    }
    EXPECT_EQ(fcc->NumChildren, 0);

    const std::string message = "Gibbs: * Error * new phase name can only contain letters, numbers and underline\n";
    printed_.Clear();
    EXPECT_FALSE(Gibbs().CreateNewCompositionSetFrom(fcc, ":FE:C:", "NEW-PHASE"));
    EXPECT_EQ(printed_.In(vx::io::Message), message);
    EXPECT_TRUE(Gibbs().CreateNewCompositionSetFrom(fcc, ":FE:C:", "NEW_PHASE2"));
    // Empty texts are none: a plain composition set, never a phase without a name.
    EXPECT_EQ(Gibbs().CreateNewCompositionSetFrom(fcc, "", "")->GetName(0), "FCC_A1#01");
}

// The record's fields hold 31 name and 399 description characters; longer
// texts are refused before anything is built.
TEST_F(DerivedPhases, OverlongNamesAndDescriptionsGiveAnEmptyHandle)
{
    CVXPhase* fcc = Named("FCC_A1");
    const int texts = App().dataMgr.GetConstituentTexts().size();
    const std::string message = "Gibbs: * Error * new phase name can only contain letters, numbers and underline\n";

    printed_.Clear();
    EXPECT_FALSE(Gibbs().CreateNewCompositionSetFrom(fcc, ":FE:C:", std::string(32, 'A').c_str()));
    EXPECT_EQ(printed_.In(vx::io::Message), message);
    std::string description = ":FE:C:";
    description.resize(400, ' ');
    printed_.Clear();
    EXPECT_FALSE(Gibbs().CreateNewCompositionSetFrom(fcc, description.c_str(), "LONG_TEXT"));
    EXPECT_EQ(printed_.In(vx::io::Message), "");
    EXPECT_EQ(App().dataMgr.GetConstituentTexts().size(), texts);
    EXPECT_EQ(PhaseNames().size(), 3u);

    description.resize(399);
    const CVXPhaseHandle created = Gibbs().CreateNewCompositionSetFrom(fcc, description.c_str(), std::string(31, 'A').c_str());
    ASSERT_TRUE(created);
    EXPECT_EQ(created->GetName(0).toStdString(), std::string(31, 'A'));
    ExpectCounted();
}

TEST_F(DerivedPhases, CompositionSetHasTheParentsEnergyIncludingAntiferromagnetism)
{
    CVXPhase* fcc = Named("FCC_A1");
    CVXPhase* set = Gibbs().CreateNewPhaseFrom(fcc, 0, 0).unchecked();
    ASSERT_NE(set, nullptr);
    // Nearly pure iron: fcc Fe orders anti-ferromagnetically (TC = -201 K).
    for (CVXPhase* p : {fcc, set}) {
        p->y(0, 0) = 1.0;
        p->y(1, 0) = 0.01;
        p->y(1, 1) = 0.99;
        p->CalcMoleFractions(2);
    }
    for (const double T : {300.0, 800.0, 1200.0}) {
        for (CVXPhase* p : {fcc, set}) {
            p->SetTemperaturePressure(T, 101325.0, 2);
            p->CalcGibbsEnergy(2);
        }
        EXPECT_LT(fcc->tc, 0.0) << T;
        EXPECT_NE(fcc->gmagn, 0.0) << T;
        EXPECT_DOUBLE_EQ(set->gmagn, fcc->gmagn) << T;
        EXPECT_DOUBLE_EQ(set->gm, fcc->gm) << T;
    }
}

// A network alias belongs to the phases of its phase's base name.
TEST_F(GibbsTest, NeuralNetworkAliasFollowsTheBaseName)
{
    QFile file(FeCFixture());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll() + "NEURAL_NETWORK FEC FCC_A1 GM\n  INPUTS T 500 1500 C 0 0.2 FE\n"
                                             "  LAYER LINEAR 1 0.5 0.5 0.1 OUTPUT 1 0 !\n";
    ASSERT_TRUE(ReadText(text, {}, "FE"));
    CVXPhase* fcc = Gibbs().GetPhaseHandleByName("FCC_A1", true).unchecked();
    ASSERT_NE(fcc, nullptr);
    EXPECT_EQ(fcc->NeuralNetworkAlias, 0);
    EXPECT_EQ(Gibbs().GetPhaseHandleByName("BCC_A2", true)->NeuralNetworkAlias, -1);
    EXPECT_EQ(Gibbs().CreateNewPhaseFrom(fcc, 0, 0)->NeuralNetworkAlias, 0);
    EXPECT_EQ(Gibbs().CreateNewCompositionSetFrom(fcc, ":FE:C:", "FEC_PHASE")->NeuralNetworkAlias, -1);
}

// Reads the fixture with the composition-set switch of the database read.
class DatabaseCompositionSets : public GibbsTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(DatabaseCompositionSets, AreCreatedOnlyWithTheSwitch)
{
    const int withSets = GetParam();
    CVXDataMgr& data = App().dataMgr;
    ASSERT_TRUE(data.OpenDatabaseFile(FeCFixture(), CVXDataMgr::Thermodynamic));
    for (int i = 0; i < data.GetNumElements(); ++i) data.SelectElement(i, true);
    for (int i = 0; i < data.GetNumPhases(); ++i) data.GetPhase(i)->Selected = 1;
    data.SetDefaultReferenceElement("FE");
    printed_.Clear();
    ASSERT_TRUE(data.DoOpenReadFile(CVXDataMgr::Thermodynamic, withSets));

    const std::string line = withSets ? "Gibbs: 3 Phases / 1 Composition-Set(s) created\n"
                                      : "Gibbs: 3 Phases / 0 Composition-Set(s) created\n";
    EXPECT_NE(printed_.In(vx::io::Message).find(line), std::string::npos) << printed_.In(vx::io::Message);
    EXPECT_EQ(printed_.In(vx::io::CalcError), "");
    if (!withSets) {
        EXPECT_EQ(PhaseNames(), (std::vector<std::string>{"BCC_A2", "FCC_A1", "GRAPHITE"}));
        return;
    }
    EXPECT_EQ(PhaseNames(), (std::vector<std::string>{"BCC_A2", "FCC_A1", "FCC_A1#01", "GRAPHITE"}));
    CVXPhase* set = Gibbs().GetPhaseHandleByName("FCC_A1#01", true).unchecked();
    ASSERT_NE(set, nullptr);
    // The set's major constituents are the database's (FE:C), the parent's its own (FE%:VA%).
    EXPECT_STREQ(Gibbs().GetPhaseMajorConstituents(set, 1), ":FE:C:");
    EXPECT_STREQ(Gibbs().GetPhaseMajorConstituents(set->Parent.unchecked(), 1), ":FE:VA:");
    EXPECT_EQ(Gibbs().NumPhases, 4);
    EXPECT_TRUE(App().IsFlagSet(CVX_coreApp::SystemLinked));
}

INSTANTIATE_TEST_SUITE_P(Switch, DatabaseCompositionSets, ::testing::Values(0, 1));

// The database's composition sets come with their phase: reading without
// FCC_A1 creates none and succeeds; with it, its set is created.
class SelectedCompositionSets : public GibbsTest
{
};

TEST_F(SelectedCompositionSets, FollowThePhaseSelection)
{
    const auto readWithSets = [this](std::initializer_list<const char*> phases) {
        printed_.Clear();
        CVXDataMgr& data = App().dataMgr;
        if (!data.OpenDatabaseFile(FeCFixture(), CVXDataMgr::Thermodynamic)) return false;
        for (const char* element : {"FE", "C"}) data.SelectElement(data.GetElementIndex(element), true);
        for (const char* phase : phases) data.SetPhaseSelected(phase, true);
        data.SetDefaultReferenceElement("FE");
        return data.DoOpenReadFile(CVXDataMgr::Thermodynamic, 1);
    };
    ASSERT_TRUE(readWithSets({"BCC_A2", "GRAPHITE"})) << printed_.All();
    EXPECT_NE(printed_.In(vx::io::Message).find("Gibbs: 2 Phases / 0 Composition-Set(s) created\n"), std::string::npos)
        << printed_.All();
    EXPECT_EQ(PhaseNames(), (std::vector<std::string>{"BCC_A2", "GRAPHITE"}));
    EXPECT_TRUE(App().IsFlagSet(CVX_coreApp::SystemLinked));

    ASSERT_TRUE(readWithSets({"FCC_A1", "GRAPHITE"})) << printed_.All();
    EXPECT_EQ(PhaseNames(), (std::vector<std::string>{"FCC_A1", "FCC_A1#01", "GRAPHITE"}));
}

} // namespace
