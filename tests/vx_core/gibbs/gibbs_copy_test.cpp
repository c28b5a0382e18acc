// Copies of member groups between Gibbs systems: phase states only between
// equal phase lists, domains rebuilt on the target's phases, deep copies of
// functions, tables and arrays, and heat treatments taken over by name.
#include "gibbs_fixture.h"

#include "app/CVXNode.h"
#include "app/CVXNodeGroup.h"
#include "app/CVXNodeMgr.h"
#include "precipitation/CVXHeatTreatment.h"
#include "precipitation/CVXPrecipitationDomain.h"

#include "expr/CVXGlobalArray.h"
#include "expr/CVXGlobalTable.h"
#include "kinetics/CVXKineticsMgr.h"

#include <QObject>

#include <memory>
#include <string>
#include <vector>

namespace {

using vx::test::GibbsTest;

QString LensFixture() { return QString::fromUtf8(VX_TESTS_DIR) + "/vx_core/equilibrium/fixtures/ideal_lens.tdb"; }

// Counts a signal of a system while it lives.
class SignalCounter
{
public:
    SignalCounter(CVXGibbs& gibbs, void (CVXGibbs::*signal)())
    {
        connection_ = QObject::connect(&gibbs, signal, [this] { ++count; });
    }
    ~SignalCounter() { QObject::disconnect(connection_); }
    SignalCounter(const SignalCounter&) = delete;
    SignalCounter& operator=(const SignalCounter&) = delete;
    int count = 0;

private:
    QMetaObject::Connection connection_;
};

// The ideal lens A-B (phases LIQUID and SOLID) in the default system.
class GibbsCopy : public GibbsTest
{
protected:
    void SetUp() override
    {
        GibbsTest::SetUp();
        ASSERT_TRUE(Read(LensFixture(), {"VA", "A", "B"}, "A")) << printed_.All();
        printed_.Clear();
    }

    static CVXNode* NewNode(const char* name)
    {
        CVXNodeMgr& mgr = App().nodeMgr;
        int group = mgr.GetNodeGroupIndex("G");
        if (group < 0) group = mgr.CreateNewNodeGroup("G");
        return mgr.GetNodeGroup(group)->CreateNewNode(name);
    }

    // A system of the application holding copies of the default system's
    // phases in the given order.
    static std::unique_ptr<CVXGibbs> SystemWith(std::vector<const char*> phases)
    {
        auto gibbs = std::make_unique<CVXGibbs>();
        gibbs->App = &App();
        gibbs->DataMgr = &App().dataMgr;
        gibbs->Elements.Copy(Gibbs().Elements);
        for (const char* name : phases) gibbs->CopyPhaseFrom(Gibbs().GetPhaseHandleByName(name, true));
        return gibbs;
    }
};

TEST_F(GibbsCopy, PhaseStatesOnlyBetweenEqualPhaseLists)
{
    const struct
    {
        std::vector<const char*> target;
        std::vector<const char*> source;
        bool copied;
        const char* message;
    } cases[] = {
        {{}, {}, true, ""},
        {{"LIQUID"}, {}, false, "error: phases differ in source and target modules\n"},
        {{}, {"LIQUID"}, false, "error: phases differ in source and target modules\n"},
        {{"LIQUID", "SOLID"}, {"SOLID", "LIQUID"}, false, "error: number of phases differ in source and target modules\n"},
        {{"LIQUID", "SOLID"}, {"LIQUID"}, false, "error: number of phases differ in source and target modules\n"},
        {{"LIQUID", "SOLID"}, {"LIQUID", "SOLID"}, true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.target.size()) + " / " + std::to_string(c.source.size()));
        std::unique_ptr<CVXGibbs> target = SystemWith(c.target);
        std::unique_ptr<CVXGibbs> source = SystemWith(c.source);
        for (CVXPhase* p = source->PhaseList.unchecked(); p; p = p->Next.unchecked()) p->f = 0.375;
        for (CVXPhase* p = target->PhaseList.unchecked(); p; p = p->Next.unchecked()) p->f = 0.75;
        source->Elements[source->GetElementIndex("B")].MoleFraction = 0.125;
        target->Elements[target->GetElementIndex("B")].MoleFraction = 0.5;
        printed_.Clear();

        EXPECT_EQ(target->CopyPhaseProperties(*source), c.copied);
        if (*c.message) {
            EXPECT_NE(printed_.All().find(c.message), std::string::npos) << printed_.All();
        } else {
            EXPECT_EQ(printed_.All().find("error"), std::string::npos) << printed_.All();
        }
        for (CVXPhase* p = target->PhaseList.unchecked(); p; p = p->Next.unchecked())
            EXPECT_EQ(p->f, c.copied ? 0.375 : 0.75);
        // The element amounts come along only with the phases.
        const bool amounts = c.copied && !c.target.empty();
        EXPECT_EQ(target->Elements[target->GetElementIndex("B")].MoleFraction, amounts ? 0.125 : 0.5);
    }
}

TEST_F(GibbsCopy, DefaultSystemKeepsItsPhases)
{
    CVXPhase* const first = Gibbs().PhaseList.unchecked();
    const int phases = Gibbs().GetNumPhases();
    EXPECT_EQ(Gibbs().CreatePhasesFromDefault(), 1);
    EXPECT_EQ(Gibbs().PhaseList.unchecked(), first);
    EXPECT_EQ(Gibbs().GetNumPhases(), phases);
}

TEST_F(GibbsCopy, DomainsAreRebuiltOnTheTargetsPhases)
{
    CVXPhase* const liquid = Gibbs().GetPhaseHandleByName("LIQUID", true).unchecked();
    CVXPhase* const solid = Gibbs().GetPhaseHandleByName("SOLID", true).unchecked();
    ASSERT_TRUE(liquid && solid);
    for (const char* name : {"matrix", "second"}) {
        CVXPrecipitationDomain* const domain =
            Gibbs().GetPrecipitationDomain(Gibbs().CreatePrecipitationDomain(name, liquid));
        ASSERT_TRUE(domain);
        domain->AddPhase(solid);
        domain->SettingsFlag = 3;
        domain->SettingsValue2 = 0.5;
    }
    liquid->KinMgr.PrecDomain = Gibbs().GetPrecipitationDomain(0);
    liquid->KinMgr.fsd_traps.resize(2);
    liquid->KinMgr.fsd_traps[0].energy = -20000.0;
    liquid->KinMgr.fsd_traps[0].phaseName = "SOLID";
    liquid->KinMgr.fsd_traps[1].phaseName = "NONE";

    CVXNode* const node = NewNode("n");
    ASSERT_TRUE(node) << printed_.All();
    CVXGibbs& copy = node->gibbs;
    CVXPhase* const nodeLiquid = copy.GetPhaseHandleByName("LIQUID", true).unchecked();
    CVXPhase* const nodeSolid = copy.GetPhaseHandleByName("SOLID", true).unchecked();
    ASSERT_EQ(copy.PrecipitationDomains.GetSize(), 2);
    for (int i = 0; i < 2; ++i) {
        const CVXPrecipitationDomain& domain = *copy.PrecipitationDomains[i];
        EXPECT_STREQ(domain.Name.GetString(), Gibbs().PrecipitationDomains[i]->Name.GetString());
        EXPECT_EQ(domain.Gibbs, &copy);
        EXPECT_EQ(domain.matrixPhase.unchecked(), nodeLiquid);
        ASSERT_EQ(domain.GetNumPhases(), 1);
        EXPECT_EQ(domain.Phases[0]->unchecked(), nodeSolid);
        EXPECT_EQ(domain.SettingsFlag, 3);
        EXPECT_EQ(domain.SettingsValue2, 0.5);
    }
    // The node's liquid joins the domain of the default liquid's name.
    EXPECT_EQ(nodeLiquid->KinMgr.PrecDomain, copy.PrecipitationDomains[0]);
    ASSERT_EQ(nodeLiquid->KinMgr.fsd_traps.size(), 2u);
    EXPECT_EQ(nodeLiquid->KinMgr.fsd_traps[0].energy, -20000.0);
    EXPECT_EQ(nodeLiquid->KinMgr.fsd_traps[0].phase.unchecked(), nodeSolid);
    EXPECT_EQ(nodeLiquid->KinMgr.fsd_traps[1].phase.unchecked(), nullptr);

    // A domain whose matrix the target lacks is left out.
    std::unique_ptr<CVXGibbs> solidOnly = SystemWith({"SOLID"});
    SignalCounter changed(*solidOnly, &CVXGibbs::precipitationDomainsChanged);
    EXPECT_EQ(solidOnly->CopyPrecipitationDomains(Gibbs()), 1);
    EXPECT_EQ(solidOnly->PrecipitationDomains.GetSize(), 0);
    EXPECT_GE(changed.count, 1);
}

TEST_F(GibbsCopy, FunctionsTablesAndArraysAreOwnCopies)
{
    ASSERT_EQ(Gibbs().SetVariableValue("v", 3.0, false), 1);
    Gibbs().FunctionNames.SetAtGrow(0, "F1");
    Gibbs().FunctionComments.SetAtGrow(0, "twice v");
    auto* const function = new CVXFunction;
    ASSERT_TRUE(function->SetFuncDesc("v*2", &Gibbs()));
    Gibbs().Functions.SetAtGrow(0, function);
    auto* const table = new CVXGlobalTable("tab");
    table->AddRecord(1.0, 10.0, false);
    Gibbs().GlobalTables.SetAtGrow(0, table);
    auto* const array = new CVXGlobalArray("arr");
    array->SetSize(2, 2);
    array->SetValue(1, 1, 4.0);
    Gibbs().GlobalArrays.SetAtGrow(0, array);

    std::unique_ptr<CVXGibbs> target = SystemWith({});
    SignalCounter arrays(*target, &CVXGibbs::arraysChanged);
    SignalCounter tables(*target, &CVXGibbs::tableNamesChanged);
    ASSERT_EQ(target->CopyVariables(&Gibbs()), 1);
    ASSERT_EQ(target->CopyFunctions(&Gibbs()), 1);
    ASSERT_EQ(target->CopyTables(&Gibbs()), 1);
    ASSERT_EQ(target->CopyGlobalArrays(&Gibbs()), 1);
    EXPECT_EQ(arrays.count, 1);
    EXPECT_EQ(tables.count, 0);

    ASSERT_EQ(target->Functions.GetSize(), 1);
    CVXFunction* const copy = target->Functions[0];
    EXPECT_NE(copy, function);
    EXPECT_EQ(copy->GetContext(), target.get());
    EXPECT_STREQ(target->FunctionNames[0].GetString(), "F1");
    EXPECT_STREQ(target->FunctionComments[0].GetString(), "twice v");
    // Bound to the target: its own v counts.
    ASSERT_EQ(target->SetVariableValue("v", 5.0, false), 1);
    EXPECT_DOUBLE_EQ(copy->GetCurrentValue(), 10.0);
    EXPECT_DOUBLE_EQ(function->GetCurrentValue(), 6.0);

    ASSERT_EQ(target->GlobalTables.GetSize(), 1);
    ASSERT_EQ(target->GlobalArrays.GetSize(), 1);
    EXPECT_NE(target->GlobalTables[0], table);
    EXPECT_NE(target->GlobalArrays[0], array);
    // The source's tables and arrays go and its function changes; the copies
    // stay as they were.
    Gibbs().Reset();
    Gibbs().Functions[0]->SetFuncDesc("0.0", &Gibbs());
    double x = 0.0, y = 0.0;
    ASSERT_EQ(target->GlobalTables[0]->GetRecord(0, x, y), 1);
    EXPECT_EQ(y, 10.0);
    EXPECT_EQ(target->GlobalArrays[0]->GetValue(1, 1), 4.0);
    EXPECT_DOUBLE_EQ(copy->GetCurrentValue(), 10.0);
}

TEST_F(GibbsCopy, MissingSourceChangesNothing)
{
    std::unique_ptr<CVXGibbs> target = SystemWith({});
    target->FunctionNames.SetAtGrow(0, "keep");
    for (int (CVXGibbs::*copy)(const CVXGibbs*) :
         {&CVXGibbs::CopyVariables, &CVXGibbs::CopyFunctions, &CVXGibbs::CopyTables, &CVXGibbs::CopyGlobalArrays}) {
        printed_.Clear();
        EXPECT_EQ(((*target).*copy)(nullptr), 0);
        EXPECT_EQ(printed_.All(), "error: source gibbs non existant\n");
    }
    EXPECT_STREQ(target->FunctionNames[0].GetString(), "keep");
}

TEST_F(GibbsCopy, HeatTreatmentIsTakenOverByName)
{
    auto* const treatment = new CVXHeatTreatment(&Gibbs());
    treatment->name = "quench";
    Gibbs().HeatTreatments.SetAtGrow(0, treatment);
    Gibbs().HeatTreatment = treatment;
    Gibbs().TemperatureControl = 10;
    Gibbs().StoreEveryLog = 1.5;
    ASSERT_TRUE(Gibbs().EpsDot.SetFuncDesc("T/1000", &Gibbs()));

    CVXNode* const node = NewNode("n");
    ASSERT_TRUE(node) << printed_.All();
    CVXGibbs& copy = node->gibbs;
    EXPECT_STREQ(copy.HeatTreatmentName.GetString(), "::quench");
    EXPECT_EQ(copy.HeatTreatment, treatment);
    EXPECT_EQ(copy.TemperatureControl, 10);
    EXPECT_EQ(copy.StoreEveryLog, 1.5);
    EXPECT_STREQ(copy.EpsDot.GetFuncDesc(), "T/1000");
    EXPECT_EQ(copy.EpsDot.GetContext(), &copy);
    copy.SetTemperature(500.0, true);
    EXPECT_DOUBLE_EQ(copy.EpsDot.GetCurrentValue(), 0.5);

    // The reset frees the treatment under the node; the node finds none by
    // name, and the new one of that name afterwards.
    Gibbs().Reset();
    EXPECT_EQ(copy.ResolveHeatTreatment(), nullptr);
    EXPECT_EQ(copy.HeatTreatment, nullptr);
    auto* const renewed = new CVXHeatTreatment(&Gibbs());
    renewed->name = "QUENCH";
    Gibbs().HeatTreatments.SetAtGrow(0, renewed);
    EXPECT_EQ(copy.ResolveHeatTreatment(), renewed);

    // A treatment of the default system stays one of the default system; a
    // treatment of another source is named plainly and must be the target's
    // own.
    std::unique_ptr<CVXGibbs> target = SystemWith({});
    EXPECT_EQ(target->CopyKineticSettings(copy), 1);
    EXPECT_STREQ(target->HeatTreatmentName.GetString(), "::QUENCH");
    EXPECT_EQ(target->HeatTreatment, renewed);
    auto* const local = new CVXHeatTreatment(&copy);
    local->name = "local";
    copy.HeatTreatments.SetAtGrow(0, local);
    copy.HeatTreatment = local;
    EXPECT_EQ(target->CopyKineticSettings(copy), 1);
    EXPECT_STREQ(target->HeatTreatmentName.GetString(), "local");
    EXPECT_EQ(target->HeatTreatment, nullptr);
}

} // namespace
