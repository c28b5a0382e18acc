// The node and database exports: selection and its signal, removal with
// re-selection, group names, user data, bad handles, the reading signals,
// phase selection, the reload check and range-checked database records.
#include "export_fixture.h"

#include "app/CVXNode.h"

#include <QObject>

#include <string>

namespace {

using vx::test::ExportTest;

class NodeExports : public ExportTest
{
protected:
    void SetUp() override
    {
        ExportTest::SetUp();
        ASSERT_TRUE(ReadThroughExports(vx::test::lensFixturePath(), "A")) << printed_.All();
        connection_ = QObject::connect(&App(), &CVX_coreApp::aktNodeChanged, [this] { ++changes_; });
    }
    void TearDown() override
    {
        QObject::disconnect(connection_);
        ExportTest::TearDown();
    }

    // A group of that name with the named nodes; its index.
    static int Group(const char* name, std::initializer_list<const char*> nodes)
    {
        const int group = VXC_CreateNewNodeGroup(name);
        for (const char* node : nodes) EXPECT_NE(VXC_CreateNewNode(group, node), nullptr) << node;
        return group;
    }

    QMetaObject::Connection connection_;
    int changes_ = 0;
};

TEST_F(NodeExports, SelectionRetargetsTheCurrentSystemAndSignalsOnlyChanges)
{
    const int group = Group("G", {"one", "two"});
    void* one = VXC_GetNodeHandle(group, 0);

    EXPECT_EQ(VXC_SetSelectedNode(one), 1);
    EXPECT_EQ(VXC_SetSelectedNode(one), 1);
    EXPECT_EQ(changes_, 1);
    EXPECT_EQ(VXC_GetSelectedNodeHandle(), one);
    EXPECT_EQ(App().currentGibbs, &static_cast<CVXNode*>(one)->gibbs);

    VXC_SetSelectedNode(nullptr);
    EXPECT_EQ(changes_, 2);
    EXPECT_EQ(VXC_GetSelectedNodeHandle(), nullptr);
    EXPECT_EQ(App().currentGibbs, &Gibbs());

    // A pointer that is no node is never followed: the default system stays.
    int notANode = 0;
    VXC_SetSelectedNode(&notANode);
    EXPECT_EQ(VXC_GetSelectedNodeHandle(), nullptr);
    EXPECT_EQ(App().currentGibbs, &Gibbs());
}

TEST_F(NodeExports, RemovalSelectsTheNodeThatTakesThePlace)
{
    const int group = Group("G", {"a", "b", "c"});
    void* a = VXC_GetNodeHandle(group, 0);
    void* b = VXC_GetNodeHandle(group, 1);
    void* c = VXC_GetNodeHandle(group, 2);

    EXPECT_EQ(VXC_RemoveNode(c), 1); // the last: the one before
    EXPECT_EQ(VXC_GetSelectedNodeHandle(), b);
    EXPECT_EQ(VXC_RemoveNode(a), 1); // the first: the one now at its place
    EXPECT_EQ(VXC_GetSelectedNodeHandle(), b);
    EXPECT_EQ(VXC_RemoveNode(b), 1); // the only one: none
    EXPECT_EQ(VXC_GetSelectedNodeHandle(), nullptr);
    EXPECT_EQ(App().currentGibbs, &Gibbs());
    EXPECT_EQ(VXC_RemoveNode(b), 0);
    EXPECT_EQ(VXC_GetNumberOfNodesInGroup(group), 0);
}

TEST_F(NodeExports, GroupsAreFoundByNameIgnoringCase)
{
    const int alpha = Group("Alpha", {"n"});
    EXPECT_EQ(VXC_CreateNewNodeGroup("ALPHA"), -1);
    EXPECT_EQ(VXC_GetNodeGroupIndex("alpha"), alpha);
    EXPECT_EQ(VXC_GetNodeGroupIndex("beta"), -1);
    EXPECT_STREQ(VXC_GetNodeGroupName(alpha), "Alpha");
    EXPECT_STREQ(VXC_GetNodeGroupName(-1), "<<none>>");
    EXPECT_EQ(VXC_GetNodeGroupName(alpha + 1), nullptr);
    EXPECT_EQ(VXC_GetNodeByName(alpha, "N"), VXC_GetNodeHandle(alpha, 0));
    EXPECT_EQ(VXC_CreateNewNode(alpha, "n"), nullptr);
    EXPECT_EQ(VXC_GetNodeGroupIndexFromHandle(VXC_GetNodeHandle(alpha, 0)), alpha);

    EXPECT_EQ(VXC_RemoveNodeGroup(alpha + 1), 0);
    VXC_SetSelectedNode(VXC_GetNodeHandle(alpha, 0));
    EXPECT_EQ(VXC_RemoveNodeGroup(alpha), 1);
    EXPECT_EQ(VXC_GetNumberOfNodeGroups(), 0);
    EXPECT_EQ(VXC_GetSelectedNodeHandle(), nullptr);
}

TEST_F(NodeExports, UserDataRoundTripsAndBadHandlesGiveTheFailureValue)
{
    const int group = Group("G", {"n"});
    void* node = VXC_GetNodeHandle(group, 0);
    EXPECT_EQ(VXC_SetNodeUserData(node, 4711), 1);
    EXPECT_EQ(VXC_GetNodeUserData(node), 4711);
    EXPECT_EQ(VXC_SetNodeGroupUserData(group, -5), 1);
    EXPECT_EQ(VXC_GetNodeGroupUserData(group), -5);
    EXPECT_EQ(VXC_ProtectNodeGroup(group, 0x1FF), 1);
    EXPECT_EQ(VXC_GetNodeGroupProtect(group), 0xFF);
    EXPECT_STREQ(VXC_GetNodeName(node), "n");
    ASSERT_NE(VXC_GetNodeExtraDataPtr(node), nullptr);
    EXPECT_EQ(*static_cast<int*>(VXC_GetNodeExtraDataPtr(node)), VXC_GetNodeID(node));
    EXPECT_TRUE(VXC_IsValidNode(group, 0));
    EXPECT_EQ(VXC_IsValidNodeHandle(node), 1);

    int notANode = 0;
    void* bad = &notANode;
    EXPECT_EQ(VXC_SetNodeUserData(bad, 1), 0);
    EXPECT_EQ(VXC_GetNodeUserData(bad), 0);
    EXPECT_EQ(VXC_GetNodeName(bad), nullptr);
    EXPECT_EQ(VXC_GetNodeExtraDataPtr(bad), nullptr);
    EXPECT_EQ(VXC_GetNodeID(bad), 0);
    EXPECT_EQ(VXC_GetNodeID(nullptr), -1);
    EXPECT_EQ(VXC_GetNodeGroupIndexFromHandle(bad), -1);
    EXPECT_EQ(VXC_IsValidNodeHandle(bad), 0);
    for (const auto& [g, i] : {std::pair{group, -1}, {group, 1}, {-1, 0}, {group + 1, 0}}) {
        EXPECT_EQ(VXC_GetNodeHandle(g, i), nullptr) << g << " " << i;
        EXPECT_FALSE(VXC_IsValidNode(g, i)) << g << " " << i;
    }
    EXPECT_FALSE(VXC_IsValidNodeGroup(-1));
    EXPECT_EQ(VXC_GetNumberOfNodesInGroup(group + 1), 0);
    EXPECT_EQ(VXC_SetNodeGroupUserData(group + 1, 3), 0);
}

TEST_F(NodeExports, NodeValuesComeFromTheNodesSystem)
{
    void* node = VXC_CreateNewNode(Group("G", {}), "n");
    ASSERT_NE(node, nullptr);
    static_cast<CVXNode*>(node)->gibbs.Temperature = 777.0;
    double value = 0.0;
    EXPECT_EQ(VXC_GetCalcVariableFromNodeHandle(node, "TB", &value), 1);
    EXPECT_DOUBLE_EQ(value, 777.0);
    int notANode = 0;
    value = -1.0;
    EXPECT_EQ(VXC_GetCalcVariableFromNodeHandle(&notANode, "TB", &value), 0);
    EXPECT_EQ(value, -1.0);
}

// ---- databases ----

// A phase on two sublattices needs both elements; one on one sublattice
// forms from either.
constexpr const char* kTwoSublattices = R"(
ELEMENT VA VACUUM 0.0 0.0 0.0 !
ELEMENT A  SOLID 56.0 0.0 0.0 !
ELEMENT B  SOLID 14.0 0.0 0.0 !
PHASE SOLID % 1 1 !
CONSTITUENT SOLID :A,B: !
PARAMETER G(SOLID,A;0) 298.15 +0; 6000 N !
PARAMETER G(SOLID,B;0) 298.15 +0; 6000 N !
PHASE AB % 2 1 1 !
CONSTITUENT AB :A:B: !
PARAMETER G(AB,A:B;0) 298.15 -1000; 6000 N !
)";

class DatabaseExports : public ExportTest
{
protected:
    void SetUp() override
    {
        ExportTest::SetUp();
        connections_[0] = QObject::connect(&App(), &CVX_coreApp::readingDatabase, [this] { ++reading_; });
        connections_[1] = QObject::connect(&App(), &CVX_coreApp::doneReadingDatabase, [this] { ++done_; });
    }
    void TearDown() override
    {
        for (const QMetaObject::Connection& connection : connections_) QObject::disconnect(connection);
        ExportTest::TearDown();
    }

    QByteArray WriteDatabase(const char* text)
    {
        const QString path = dir_.filePath("two.tdb");
        vx::test::writeFile(path, text);
        return path.toUtf8();
    }

    QMetaObject::Connection connections_[2];
    int reading_ = 0;
    int done_ = 0;
};

TEST_F(DatabaseExports, EveryReadEmitsBothSignals)
{
    EXPECT_TRUE(VXC_ReadDatabaseFile(7, 0, 0));
    EXPECT_EQ(reading_, 1);
    EXPECT_EQ(done_, 1);
    // Nothing open: the read fails, and still ends with its signal.
    EXPECT_FALSE(VXC_ReadDatabaseFile(1, 1, 0));
    EXPECT_EQ(reading_, 2);
    EXPECT_EQ(done_, 2);
    EXPECT_FALSE(VXC_OpenDatabaseFile((dir_.path() + "/missing.tdb").toUtf8().constData(), 1, 0));
    EXPECT_EQ(reading_, 3);
    EXPECT_EQ(done_, 3);
}

TEST_F(DatabaseExports, APhaseTheSelectedElementsCannotFormStaysUnselected)
{
    ASSERT_TRUE(VXC_OpenDatabaseFile(WriteDatabase(kTwoSublattices).constData(), 1, 0));
    const int ab = VXC_GetDBPhaseIndex("ab");
    ASSERT_GE(ab, 0);
    VXC_SelectDBElement(VXC_GetDBElementIndex("B"), 0);
    VXC_SelectDBElement(VXC_GetDBElementIndex("A"), 1);
    const auto selected = [&] { return static_cast<CVXDBPhase*>(VXC_GetDBPhase(ab))->Selected; };
    const int before = selected();
    EXPECT_FALSE(VXC_SelectDBPhase(ab, 1));
    EXPECT_EQ(selected(), before);
    EXPECT_TRUE(VXC_SelectDBPhase(VXC_GetDBPhaseIndex("SOLID"), 1));
    EXPECT_TRUE(VXC_SelectDBPhase(ab, 0));
    EXPECT_EQ(selected(), 0);
}

TEST_F(DatabaseExports, ReloadIsNeededOnlyAfterASelectionChange)
{
    ASSERT_TRUE(ReadThroughExports(vx::test::lensFixturePath(), "A")) << printed_.All();
    EXPECT_FALSE(VXC_CheckDBReload());
    const int b = VXC_GetDBElementIndex("b");
    ASSERT_GE(b, 0);
    EXPECT_TRUE(VXC_SelectDBElement(b, 0));
    EXPECT_TRUE(VXC_CheckDBReload());
    EXPECT_TRUE(VXC_SelectDBElement(b, 1));
    EXPECT_FALSE(VXC_CheckDBReload());
    EXPECT_STREQ(VXC_GetOpenDatabaseFileChar(1), vx::test::lensFixturePath().toUtf8().constData());
    EXPECT_STREQ(VXC_GetOpenDatabaseFileChar(9), "");
}

TEST_F(DatabaseExports, RecordIndicesOutsideTheListsGiveNullOrFalse)
{
    ASSERT_TRUE(VXC_OpenDatabaseFile(WriteDatabase(kTwoSublattices).constData(), 1, 0));
    const int elements = VXC_GetNumDBElements(0);
    const int phases = VXC_GetNumDBPhases(0);
    ASSERT_EQ(elements, 3);
    ASSERT_EQ(phases, 2);
    EXPECT_STREQ(static_cast<const char*>(VXC_GetDBElement(1)), "A");
    for (const int index : {-1, elements}) {
        EXPECT_EQ(VXC_GetDBElement(index), nullptr) << index;
        EXPECT_FALSE(VXC_SelectDBElement(index, 1)) << index;
    }
    for (const int index : {-1, phases}) {
        EXPECT_EQ(VXC_GetDBPhase(index), nullptr) << index;
        EXPECT_FALSE(VXC_SelectDBPhase(index, 0)) << index;
    }
    EXPECT_EQ(VXC_GetPhysicalParameterCode(-1), nullptr);
    EXPECT_EQ(VXC_GetPhysicalParameterCode(VXC_GetNumPhysicalParameters()), nullptr);
}

TEST_F(DatabaseExports, TestExistFileStoresTheOutcomeInTestResult)
{
    const QByteArray present = WriteDatabase(kTwoSublattices);
    const QByteArray missing = (dir_.path() + "/missing.tdb").toUtf8();
    for (const auto& [file, expected] : {std::pair{present, 1.0}, {missing, 0.0}}) {
        EXPECT_TRUE(VXC_TestExistFile(file.constData(), 0));
        double value = -1.0;
        ASSERT_TRUE(VXC_GetCalcVariable("test_result", &value, false, true));
        EXPECT_EQ(value, expected) << file.constData();
    }
    // With a kind the file is tested as a database of that kind.
    EXPECT_TRUE(VXC_TestExistFile(present.constData(), 1));
    EXPECT_FALSE(VXC_TestExistFile(missing.constData(), 1));
}

TEST_F(DatabaseExports, ExpressionTestsStoreAndAnswerTheOutcome)
{
    for (const auto& [text, valid] : {std::pair{"TB", 1}, {"2*TB+1", 1}, {"no_such_name_at_all", 0}, {"2*(", 0}}) {
        printed_.Clear();
        EXPECT_EQ(VXC_TestValidExpression(text), valid) << text;
        EXPECT_EQ(Gibbs().TestResult, valid) << text;
        EXPECT_EQ(printed_.In(vx::io::Error), "") << text;
    }
    EXPECT_EQ(VXC_TestValidExpression(nullptr), 0);
    EXPECT_EQ(VXC_TestValidFunctionExpression("2*TB+1"), 1);
    EXPECT_EQ(VXC_TestValidFunctionExpression(""), 0);
    EXPECT_EQ(VXC_TestValidFunctionExpression(nullptr), 0);
    EXPECT_EQ(VXC_SetTest(0x1234), 0x34);
}

} // namespace
