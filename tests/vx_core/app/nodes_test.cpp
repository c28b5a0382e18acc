// Calculation nodes: copies of the default system in named groups, their IDs,
// selection and removal, evaluation on a node, the database steps that reach
// every node, and the node section of the workspace stream.
#include "../gibbs/gibbs_fixture.h"
#include "../equilibrium/ideal_fixtures.h"

#include "app/CVXNode.h"
#include "app/CVXNodeGroup.h"
#include "app/CVXNodeMgr.h"

#include "expr/CVXParseVariable.h"

#include "ChunkedDataStream.h"

#include <QBuffer>
#include <QObject>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using vx::test::GibbsTest;

using vx::test::kGasConstant;
constexpr int kQuiet = 0x10000;

QString LensFixture() { return vx::test::SolverFixture("ideal_lens.tdb"); }

// The ideal lens A-B (melting points 1000 K and 1200 K, entropy of fusion
// 10 J/(mol K)) read into the default system at x_B = 0.5, 1100 K, all
// liquid: the start state of every node.
class Nodes : public GibbsTest
{
protected:
    void SetUp() override
    {
        GibbsTest::SetUp();
        ASSERT_TRUE(Read(LensFixture(), {"VA", "A", "B"}, "A")) << printed_.All();
        ASSERT_TRUE(Gibbs().SetTotalAmountOfElementByName("B", 0.5, false, 1));
        Gibbs().SetTemperature(1100.0, true);
        CVXPhase* const liquid = Gibbs().GetPhaseHandleByName("LIQUID", true).unchecked();
        CVXPhase* const solid = Gibbs().GetPhaseHandleByName("SOLID", true).unchecked();
        ASSERT_TRUE(liquid && solid);
        Start(liquid, 1.0);
        Start(solid, 0.0);
        solid->flags &= ~static_cast<std::uint32_t>(CVXPhase::FlagActive);
        Gibbs().CalcGibbsEnergies();
        printed_.Clear();
    }

    // Active with the amount and the overall composition.
    static void Start(CVXPhase* p, double amount)
    {
        p->flags = (p->flags | CVXPhase::FlagActive) & ~static_cast<std::uint32_t>(CVXPhase::FlagSuspended);
        p->f = amount;
        for (const char* element : {"A", "B"})
            p->y(0, p->GetConstituentPosition(0, Gibbs().GetElementIndex(element)) - 1) = 0.5;
        p->CalcMoleFractions(2);
    }

    static CVXNodeMgr& Mgr() { return App().nodeMgr; }

    // A new group with nodes of the given names (each must be made).
    static CVXNodeGroup& Group(const char* name, std::vector<const char*> nodes = {})
    {
        CVXNodeGroup* const group = Mgr().GetNodeGroup(Mgr().CreateNewNodeGroup(name));
        EXPECT_TRUE(group);
        for (const char* node : nodes) EXPECT_TRUE(group->CreateNewNode(node)) << node;
        return *group;
    }

    static std::vector<QString> PhaseNames(CVXGibbs& gibbs)
    {
        std::vector<QString> names;
        for (CVXPhase* p = gibbs.PhaseList.unchecked(); p; p = p->Next.unchecked()) names.push_back(p->GetName(0));
        return names;
    }
};

TEST_F(Nodes, NodeHoldsACopyOfTheDefaultSystemAndCalculatesOnItsOwn)
{
    CVXNode* const node = Group("G").CreateNewNode("n");
    ASSERT_TRUE(node) << printed_.All();
    CVXGibbs& copy = node->gibbs;
    EXPECT_EQ(copy.Node, node);
    EXPECT_EQ(copy.OwnsSolverWorkArea, 0);
    EXPECT_EQ(copy.GetSolverWorkArea(), &node->group->solverWorkArea);
    EXPECT_EQ(PhaseNames(copy), PhaseNames(Gibbs()));
    ASSERT_EQ(copy.GetNumElements(), Gibbs().GetNumElements());
    for (int i = 0; i < copy.GetNumElements(); ++i) {
        EXPECT_STREQ(copy.Elements[i].Name, Gibbs().Elements[i].Name);
        EXPECT_DOUBLE_EQ(copy.Elements[i].MoleFraction, Gibbs().Elements[i].MoleFraction);
    }
    EXPECT_EQ(copy.Temperature, 1100.0);
    // Ideal liquid at x_B = 0.5: G = 11000 - 10 T - R T ln 2 (J/mol), at 1100 K
    // just the mixing term.
    EXPECT_NEAR(Gibbs().GetPhaseHandleByName("LIQUID", true)->gm, -kGasConstant * 1100.0 * std::log(2.0), 1e-6);
    for (CVXPhase *p = copy.PhaseList.unchecked(), *q = Gibbs().PhaseList.unchecked(); p && q;
         p = p->Next.unchecked(), q = q->Next.unchecked())
        EXPECT_DOUBLE_EQ(p->gm, q->gm) << p->GetName(0).toStdString();
    EXPECT_EQ(copy.GetBufferHandle("_default_", true), 0);

    // The node's own equilibrium reaches the lens's closed form and leaves
    // the default system at its start state.
    CVXPhase* const liquid = copy.GetPhaseHandleByName("LIQUID", true).unchecked();
    CVXPhase* const solid = copy.GetPhaseHandleByName("SOLID", true).unchecked();
    ASSERT_TRUE(liquid && solid);
    ASSERT_LE(copy.CalcEquilibrium(1, kQuiet), 0) << printed_.All();
    const vx::test::LensCompositions lens = vx::test::LensAt(1100.0);
    const double xbL = lens.liquidB;
    const double xbS = lens.solidB;
    const int b = copy.GetElementIndex("B");
    EXPECT_NEAR(liquid->x[b], xbL, 1e-7);
    EXPECT_NEAR(solid->x[b], xbS, 1e-7);
    EXPECT_NEAR(liquid->f, (xbS - 0.5) / (xbS - xbL), 1e-7);
    EXPECT_DOUBLE_EQ(Gibbs().GetPhaseHandleByName("LIQUID", true)->f, 1.0);
}

TEST_F(Nodes, NamesAreUniqueIgnoringCase)
{
    EXPECT_EQ(Mgr().CreateNewNodeGroup("Group"), 0);
    EXPECT_EQ(Mgr().CreateNewNodeGroup("GROUP"), -1);
    EXPECT_EQ(Mgr().CreateNewNodeGroup("other"), 1);
    EXPECT_EQ(Mgr().GetNodeGroupIndex("OTHER"), 1);
    EXPECT_EQ(Mgr().GetNodeGroupIndex("none"), -1);

    CVXNodeGroup& group = *Mgr().GetNodeGroup(0);
    CVXNode* const a = group.CreateNewNode("A");
    ASSERT_TRUE(a);
    EXPECT_EQ(group.CreateNewNode("a"), nullptr);
    EXPECT_EQ(group.GetNumNodes(), 1);
    EXPECT_EQ(group.GetNodeByName("a"), a);
    // Unique within the group only.
    EXPECT_TRUE(Mgr().GetNodeGroup(1)->CreateNewNode("a"));
    EXPECT_EQ(a->GetGroupIndex(), 0);
    EXPECT_EQ(a->groupIndex, 0);
    EXPECT_EQ(a->indexInGroup, 0);
}

TEST_F(Nodes, IdsStartAtOneAndFollowTheLargestRemaining)
{
    CVXNodeGroup& first = Group("G1");
    CVXNodeGroup& second = Group("G2");
    CVXNode* const n1 = first.CreateNewNode("n1");
    CVXNode* const n2 = second.CreateNewNode("n2");
    CVXNode* const n3 = first.CreateNewNode("n3");
    ASSERT_TRUE(n1 && n2 && n3);
    EXPECT_EQ(Mgr().GetNodeID(n1), 1);
    EXPECT_EQ(Mgr().GetNodeID(n2), 2);
    EXPECT_EQ(Mgr().GetNodeID(n3), 3);

    ASSERT_EQ(Mgr().RemoveNode(n1), 1);
    ASSERT_EQ(Mgr().RemoveNode(n2), 1);
    // Handles are compared, never followed: a freed node is just unknown.
    EXPECT_EQ(Mgr().GetNodeID(n1), 0);
    EXPECT_EQ(Mgr().GetNodeExtraData(n1), nullptr);
    EXPECT_EQ(Mgr().RemoveNode(n1), 0);
    CVXNode* const n4 = second.CreateNewNode("n4");
    EXPECT_EQ(Mgr().GetNodeID(n4), 4);
    ASSERT_EQ(Mgr().RemoveNode(n3), 1);
    ASSERT_EQ(Mgr().RemoveNode(n4), 1);
    CVXNode* const n5 = first.CreateNewNode("n5");
    EXPECT_EQ(Mgr().GetNodeID(n5), 1);

    EXPECT_EQ(Mgr().GetNodeID(nullptr), -1);
    EXPECT_EQ(Mgr().GetNodeExtraData(n5), &n5->extra);
}

TEST_F(Nodes, RemovingANodeSelectsItsSuccessorInTheGroup)
{
    const struct
    {
        int removed;
        int selected; // index among the original three, -1: default system
    } cases[] = {{2, 1}, {0, 1}, {1, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.removed);
        CVXNodeGroup& group = Group("G", {"n0", "n1", "n2"});
        CVXNodeGroup& other = Group("other", {"x"});
        const std::vector<CVXNode*> nodes{group.GetNode(0), group.GetNode(1), group.GetNode(2)};
        // Also when a node of another group was selected.
        Mgr().SelectNode(other.GetNode(0));
        ASSERT_EQ(Mgr().RemoveNode(nodes[static_cast<size_t>(c.removed)]), 1);
        CVXNode* const expected = nodes[static_cast<size_t>(c.selected)];
        EXPECT_EQ(App().aktNode, expected);
        EXPECT_EQ(App().currentGibbs, &expected->gibbs);
        Mgr().RemoveAllNodeGroups();
    }

    // The group's last node: the default system.
    CVXNodeGroup& single = Group("single", {"only"});
    Mgr().SelectNode(single.GetNode(0));
    ASSERT_EQ(Mgr().RemoveNode(single.GetNode(0)), 1);
    EXPECT_EQ(App().aktNode, nullptr);
    EXPECT_EQ(App().currentGibbs, &Gibbs());
}

TEST_F(Nodes, SelectionFallsBackToTheDefaultSystem)
{
    CVXNodeGroup& group = Group("G", {"n"});
    CVXNode* const node = group.GetNode(0);
    int changes = 0;
    const QMetaObject::Connection connection =
        QObject::connect(&App(), &CVX_coreApp::aktNodeChanged, [&changes] { ++changes; });

    EXPECT_EQ(Mgr().SelectNode(node), 1);
    EXPECT_EQ(App().currentGibbs, &node->gibbs);
    EXPECT_EQ(Mgr().SelectNode(node), 1);
    EXPECT_EQ(changes, 1);

    // A pointer that is no node selects the default system.
    int notANode = 0;
    EXPECT_EQ(Mgr().SelectNode(reinterpret_cast<CVXNode*>(&notANode)), 1);
    EXPECT_EQ(App().aktNode, nullptr);
    EXPECT_EQ(App().currentGibbs, &Gibbs());
    EXPECT_EQ(changes, 2);

    // Removing a group deselects; a bad index changes nothing.
    Mgr().SelectNode(node);
    EXPECT_EQ(Mgr().RemoveNodeGroup(1), 0);
    EXPECT_EQ(Mgr().RemoveNodeGroup(-1), 0);
    EXPECT_EQ(App().currentGibbs, &node->gibbs);
    EXPECT_EQ(Mgr().RemoveNodeGroup(0), 1);
    EXPECT_EQ(Mgr().GetNumNodeGroups(), 0);
    EXPECT_EQ(App().currentGibbs, &Gibbs());
    EXPECT_EQ(changes, 4);
    QObject::disconnect(connection);
}

TEST_F(Nodes, BadGroupIndicesAndNodeHandlesChangeNothing)
{
    CVXNodeGroup& group = Group("G", {"n"});
    CVXNode* const node = group.GetNode(0);
    int notANode = 0;
    CVXNode* const bad = reinterpret_cast<CVXNode*>(&notANode);

    EXPECT_EQ(Mgr().SetNodeUserData(node, 7), 1);
    EXPECT_EQ(Mgr().SetNodeUserData(bad, 9), 0);
    EXPECT_EQ(Mgr().GetNodeUserData(node), 7);
    EXPECT_EQ(Mgr().GetNodeUserData(bad), 0);
    EXPECT_EQ(notANode, 0);

    EXPECT_EQ(Mgr().SetNodeGroupUserData(0, 5), 1);
    EXPECT_EQ(Mgr().SetNodeGroupUserData(1, 6), 0);
    EXPECT_EQ(Mgr().GetNodeGroupUserData(0), 5);
    EXPECT_EQ(Mgr().GetNodeGroupUserData(-1), 0);
    // Only the low byte of the protection flag is kept.
    EXPECT_EQ(Mgr().ProtectNodeGroup(0, 0x1FF), 1);
    EXPECT_EQ(Mgr().GetNodeGroupProtect(0), 0xFF);
    EXPECT_EQ(Mgr().ProtectNodeGroup(3, 1), 0);
    EXPECT_EQ(Mgr().GetNodeGroupProtect(3), 0);

    double value = 42.0;
    EXPECT_EQ(Mgr().GetCalcVariableFromNode(bad, "1+1", value), 0);
    EXPECT_EQ(value, 42.0);
    EXPECT_FALSE(Mgr().DuplicateGibbsProps(node, bad));
    EXPECT_EQ(Mgr().DuplicatePrecDomainSettings(bad, nullptr), 0);
    EXPECT_EQ(Mgr().DuplicatePrecDomainSettings(node, bad), 0);
}

TEST_F(Nodes, EvaluationOnANodeAndDoubleColonAddressing)
{
    ASSERT_EQ(Gibbs().SetVariableValue("v", 1.5, false), 1);
    CVXNode* const node = Group("G").CreateNewNode("n");
    ASSERT_TRUE(node);
    ASSERT_EQ(node->gibbs.SetVariableValue("v", 4.0, false), 1);
    node->gibbs.SetTemperature(900.0, true);

    const struct
    {
        const char* text;
        double value;
    } cases[] = {{"v", 4.0}, {"::v", 1.5}, {"v*2", 8.0}, {"::v+v", 5.5}, {"T", 900.0}};
    for (const auto& c : cases) {
        double value = 0.0;
        EXPECT_EQ(Mgr().GetCalcVariableFromNode(node, c.text, value), 1) << c.text << printed_.All();
        EXPECT_DOUBLE_EQ(value, c.value) << c.text;
    }
    // The default system is neither selected nor changed.
    EXPECT_EQ(App().currentGibbs, &Gibbs());
    double value = 0.0;
    ASSERT_EQ(Gibbs().GetVariableValue("v", value), 1);
    EXPECT_EQ(value, 1.5);
}

TEST_F(Nodes, ExpressionWarningsNameTheNode)
{
    CVXNode* const node = Group("Grp").CreateNewNode("nd");
    ASSERT_TRUE(node);
    CVXFunction function;
    ASSERT_TRUE(function.SetFuncDesc("no_such_name", &node->gibbs, true, true));
    printed_.Clear();
    EXPECT_EQ(function.GetCurrentValue(), 0.0);
    EXPECT_NE(printed_.All().find("Gibbs module: node group: Grp / node: nd, function descriptor: no_such_name"),
              std::string::npos)
        << printed_.All();
}

TEST_F(Nodes, ParsedDescriptorIsValuedOnTheNodesPhase)
{
    CVXNode* const node = Group("G").CreateNewNode("n");
    ASSERT_TRUE(node);
    CVXPhase* const liquid = node->gibbs.GetPhaseHandleByName("LIQUID", true).unchecked();
    ASSERT_TRUE(liquid);
    liquid->f = 0.25;

    CVXParseVariable descriptor(&Gibbs());
    ASSERT_TRUE(CVXParseVariable::Parse(&Gibbs(), "F$LIQUID", descriptor)) << printed_.All();
    double value = 0.0;
    ASSERT_EQ(Mgr().GetParsedCalcVariableFromNode(node, descriptor, value), 1) << printed_.All();
    EXPECT_EQ(descriptor.Phase.unchecked(), liquid);
    EXPECT_DOUBLE_EQ(value, 0.25);
}

TEST_F(Nodes, OpeningADatabaseRemovesEveryNode)
{
    CVXNodeGroup& group = Group("G", {"n"});
    Mgr().SelectNode(group.GetNode(0));
    ASSERT_TRUE(App().dataMgr.OpenDatabaseFile(LensFixture(), CVXDataMgr::Thermodynamic)) << printed_.All();
    EXPECT_EQ(Mgr().GetNumNodeGroups(), 0);
    EXPECT_EQ(App().aktNode, nullptr);
    EXPECT_EQ(App().currentGibbs, &Gibbs());
}

// ---- the node section of the workspace stream ----

QByteArray WriteSection(CVXNodeMgr& mgr)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QDataStream out(&buffer);
    ChunkedDataStream stream{std::numeric_limits<qint64>::max(), &out};
    EXPECT_TRUE(mgr.Write(stream));
    return bytes;
}

bool ReadSection(CVXNodeMgr& mgr, const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QDataStream in(&buffer);
    ChunkedDataStream stream{std::numeric_limits<qint64>::max(), &in};
    return mgr.Read(stream);
}

TEST_F(Nodes, UnlinkedSectionHasTheDocumentedLayout)
{
    CVXNodeGroup& group = Group("G", {"nd"});
    Mgr().ProtectNodeGroup(0, 1);
    CVXNodeExtraData& extra = group.GetNode(0)->extra;
    extra.values[2] = 9;
    extra.doubles[5] = 0.5;
    std::vector<std::string> status;
    static std::vector<std::string>* statusTexts = nullptr;
    statusTexts = &status;
    App().SetStatusHook([](const char* text, bool force) {
        if (force) statusTexts->push_back(text);
    });
    App().SetFlag(CVX_coreApp::SystemLinked, false);
    const QByteArray bytes = WriteSection(Mgr());
    App().SetStatusHook(nullptr);

    QByteArray expected;
    QDataStream out(&expected, QIODevice::WriteOnly);
    out << qint32(0) << qint32(1);                                    // manager: 0, group count
    out << quint8(1) << quint8('G') << qint32(1) << qint32(0) << qint32(1); // name, protect, 0, nodes
    out << qint32(1) << qint32(0) << qint32(0) << qint32(9);           // id, three values
    for (double d : {0.0, 0.0, 0.0, 0.0, 0.0, 0.5}) out << d;
    out << qint32(0) << qint32(0) << quint8(2) << quint8('n') << quint8('d');
    EXPECT_EQ(bytes.toHex(), expected.toHex());
    EXPECT_EQ(status, std::vector<std::string>{"processing node 1/1 of node group G  ...\n"});
    EXPECT_NE(printed_.All().find("processing 1 nodes ..."), std::string::npos) << printed_.All();
}

TEST_F(Nodes, UnlinkedSectionReadsBackAsNodesWithEmptySystems)
{
    Group("First", {"a", "b"});
    Group("Second", {"c"});
    Mgr().ProtectNodeGroup(1, 1);
    Mgr().GetNodeGroup(0)->GetNode(1)->extra.doubles[0] = 2.5;
    Mgr().RemoveNode(Mgr().GetNodeGroup(0)->GetNode(0)); // IDs 2 and 3 remain
    App().SetFlag(CVX_coreApp::SystemLinked, false);
    const QByteArray bytes = WriteSection(Mgr());

    Mgr().RemoveAllNodeGroups();
    ASSERT_TRUE(ReadSection(Mgr(), bytes)) << printed_.All();
    ASSERT_EQ(Mgr().GetNumNodeGroups(), 2);
    const struct
    {
        const char* group;
        int protect;
        std::vector<std::pair<const char*, int>> nodes; // name, ID
    } expected[] = {{"First", 0, {{"b", 2}}}, {"Second", 1, {{"c", 3}}}};
    for (int g = 0; g < 2; ++g) {
        const CVXNodeGroup& group = *Mgr().GetNodeGroup(g);
        EXPECT_STREQ(group.name.GetString(), expected[g].group);
        EXPECT_EQ(group.protect, expected[g].protect);
        ASSERT_EQ(group.GetNumNodes(), static_cast<int>(expected[g].nodes.size()));
        for (int i = 0; i < group.GetNumNodes(); ++i) {
            const CVXNode& node = *group.GetNode(i);
            EXPECT_STREQ(node.name.GetString(), expected[g].nodes[static_cast<size_t>(i)].first);
            EXPECT_EQ(node.extra.id, expected[g].nodes[static_cast<size_t>(i)].second);
            EXPECT_EQ(node.groupIndex, g);
            EXPECT_EQ(node.indexInGroup, i);
            EXPECT_EQ(node.gibbs.Node, &node);
            EXPECT_EQ(node.gibbs.GetNumPhases(), 0);
        }
    }
    EXPECT_EQ(Mgr().GetNodeGroup(0)->GetNode(0)->extra.doubles[0], 2.5);
    EXPECT_EQ(Mgr().NextNodeID(), 4);
}

TEST_F(Nodes, CorruptSectionsFailCleanly)
{
    Group("First", {"a", "b"});
    Group("Second", {"c"});
    App().SetFlag(CVX_coreApp::SystemLinked, false);
    const QByteArray bytes = WriteSection(Mgr());
    Mgr().RemoveAllNodeGroups();

    // Every proper prefix is truncated somewhere.
    for (int n = 0; n < bytes.size(); ++n) {
        EXPECT_FALSE(ReadSection(Mgr(), bytes.left(n))) << n;
        Mgr().RemoveAllNodeGroups();
    }

    // Counts beyond the data and negative counts: the group count at byte 4,
    // the first group's node count at byte 22.
    const struct
    {
        int offset;
        quint32 value;
    } flips[] = {{4, 0x80000000u}, {4, 0x7FFFFFFFu}, {4, 0xFFFFFFFFu}, {22, 0x80000000u}, {22, 0x40000000u}};
    for (const auto& f : flips) {
        QByteArray corrupt = bytes;
        for (int i = 0; i < 4; ++i) corrupt[f.offset + i] = static_cast<char>(f.value >> (24 - 8 * i));
        EXPECT_FALSE(ReadSection(Mgr(), corrupt)) << f.offset << " " << f.value;
        Mgr().RemoveAllNodeGroups();
    }
    ASSERT_TRUE(ReadSection(Mgr(), bytes));
    EXPECT_EQ(Mgr().GetNumNodeGroups(), 2);
}

TEST_F(Nodes, LinkedSectionRoundTripsTheNodeSystems)
{
    CVXNode* const node = Group("G").CreateNewNode("n");
    ASSERT_TRUE(node);
    node->gibbs.SetTemperature(950.0, true);
    ASSERT_LE(node->gibbs.CalcEquilibrium(1, 0x10000), 0) << printed_.All();
    const std::vector<QString> names = PhaseNames(node->gibbs);
    std::vector<double> energies;
    for (CVXPhase* p = node->gibbs.PhaseList.unchecked(); p; p = p->Next.unchecked()) energies.push_back(p->gm);
    // As the workspace writer does: the current values become line 0 first.
    ASSERT_TRUE(Mgr().StoreCurrentStateOfAllNodes());
    const QByteArray bytes = WriteSection(Mgr());

    Mgr().RemoveAllNodeGroups();
    ASSERT_TRUE(ReadSection(Mgr(), bytes)) << printed_.All();
    ASSERT_EQ(Mgr().GetNumNodeGroups(), 1);
    CVXNode& read = *Mgr().GetNodeGroup(0)->GetNode(0);
    EXPECT_EQ(PhaseNames(read.gibbs), names);
    EXPECT_DOUBLE_EQ(read.gibbs.Temperature, 950.0);
    EXPECT_EQ(read.gibbs.GetSolverWorkArea(), &read.group->solverWorkArea);
    EXPECT_EQ(read.extra.id, 1);
    // The phases come back with their constitution: the same energies.
    size_t k = 0;
    for (CVXPhase* p = read.gibbs.PhaseList.unchecked(); p; p = p->Next.unchecked(), ++k) {
        ASSERT_LT(k, energies.size());
        p->CalcGibbsEnergy(0);
        EXPECT_NEAR(p->gm, energies[k], 1e-9 * std::fabs(energies[k])) << p->GetName().toStdString();
    }
}

TEST_F(Nodes, DiffusionDataOfEveryNodeFollowsTheDatabase)
{
    const QString path = dir_.filePath("lens.ddb");
    vx::test::writeFile(path, "PARAMETER MQ(LIQUID&A,A;0) 298.15 -100000; 6000 N !\n"
                              "PARAMETER MQ(LIQUID&B,B;0) 298.15 -120000; 6000 N !\n");
    ASSERT_TRUE(App().dataMgr.OpenDatabaseFile(path, CVXDataMgr::Diffusion)) << printed_.All();
    // Nodes made between opening and reading get the data as well.
    CVXNode* const node = Group("G").CreateNewNode("n");
    ASSERT_TRUE(node);
    CVXPhase* const liquid = node->gibbs.GetPhaseHandleByName("LIQUID", true).unchecked();
    ASSERT_TRUE(liquid);
    EXPECT_EQ(liquid->DiffusionFunctions.GetSize(), 0);

    ASSERT_TRUE(App().dataMgr.DoOpenReadFile(CVXDataMgr::Diffusion, 0)) << printed_.All();
    EXPECT_EQ(liquid->DiffusionFunctions.GetSize(), node->gibbs.GetNumElements());
    App().dataMgr.Reset(CVXDataMgr::Diffusion);
    EXPECT_EQ(liquid->DiffusionFunctions.GetSize(), 0);
}

TEST_F(Nodes, StoringTheCurrentStateReachesEveryNode)
{
    CVXNode* const node = Group("G").CreateNewNode("n");
    ASSERT_TRUE(node);
    node->gibbs.SetTemperature(777.0, true);
    ASSERT_TRUE(Mgr().StoreCurrentStateOfAllNodes());
    ASSERT_GE(node->gibbs.CurrentLine.GetNumLines(), 1);
    node->gibbs.SetTemperature(500.0, true);
    node->gibbs.CurrentLine.LoadLine(0, node->gibbs);
    EXPECT_DOUBLE_EQ(node->gibbs.Temperature, 777.0);
}

} // namespace
