// The exports of calculation nodes and node groups, of the databases (open,
// read, select) and of the small test helpers. Selecting a node retargets
// every later export, because they all read the current Gibbs system.
#include "api/export_guard.h"
#include "api/vx_core.h"
#include "database/CVXDataMgr.h"
#include "expr/CVXFunction.h"
#include "app/CVX_coreApp.h"
#include "gibbs/CVXGibbs.h"
#include "app/CVXNode.h"
#include "app/CVXNodeGroup.h"
#include "app/CVXNodeMgr.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdint>

namespace {

using vx::api::guardedExport;

CVX_coreApp& app() { return CVX_coreApp::instance(); }
CVXNodeMgr& nodes() { return app().nodeMgr; }
CVXDataMgr& data() { return app().dataMgr; }

// Null unless the handle is a node of some group: the pointer is compared,
// never followed, before that.
CVXNode* validNode(void* handle)
{
    return nodes().IsValidNodeHandle(handle) ? static_cast<CVXNode*>(handle) : nullptr;
}

// Announces a database operation and its end on every way out, an exception
// included, so that a window never stays in its reading state.
class DatabaseReadingScope
{
public:
    DatabaseReadingScope() { emit app().readingDatabase(); }
    ~DatabaseReadingScope() { emit app().doneReadingDatabase(); }
    DatabaseReadingScope(const DatabaseReadingScope&) = delete;
    DatabaseReadingScope& operator=(const DatabaseReadingScope&) = delete;
};

bool openDatabase(const char* file, int kind, bool testMode, int option)
{
    const DatabaseReadingScope reading;
    return file && data().OpenDatabaseFile(QString::fromUtf8(file), kind, testMode, option);
}

// The kernel flag that tells a database of the kind is open.
std::uint32_t openFlag(int kind)
{
    switch (kind) {
    case CVXDataMgr::Thermodynamic: return CVXDataMgr::ThermodynamicOpen;
    case CVXDataMgr::Diffusion: return CVXDataMgr::DiffusionOpen;
    default: return CVXDataMgr::PhysicalOpen;
    }
}

bool isDatabaseKind(int kind) { return kind >= CVXDataMgr::Thermodynamic && kind <= CVXDataMgr::Physical; }

// The node of the group, or null.
CVXNode* nodeAt(int group, int index)
{
    const CVXNodeGroup* g = nodes().GetNodeGroup(group);
    return g ? g->GetNode(index) : nullptr;
}

} // namespace

// ---- node groups and nodes ----

int VXC_GetNumberOfNodeGroups()
{
    return nodes().GetNumNodeGroups();
}

int VXC_GetNumberOfNodesInGroup(int group)
{
    const CVXNodeGroup* g = nodes().GetNodeGroup(group);
    return g ? g->GetNumNodes() : 0;
}

void* VXC_GetNodeHandle(int group, int index)
{
    return nodeAt(group, index);
}

int VXC_GetNodeGroupIndexFromHandle(void* node)
{
    const CVXNode* n = validNode(node);
    return n ? n->GetGroupIndex() : -1;
}

int VXC_GetNodeID(void* node)
{
    return nodes().GetNodeID(static_cast<const CVXNode*>(node));
}

const char* VXC_GetNodeName(void* node)
{
    const CVXNode* n = validNode(node);
    return n ? n->name.GetString() : nullptr;
}

const char* VXC_GetNodeGroupName(int group)
{
    if (group == -1) return "<<none>>";
    const CVXNodeGroup* g = nodes().GetNodeGroup(group);
    return g ? g->name.GetString() : nullptr;
}

void* VXC_GetNodeByName(int group, const char* name)
{
    const CVXNodeGroup* g = nodes().GetNodeGroup(group);
    return g && name ? g->GetNodeByName(name) : nullptr;
}

int VXC_SetSelectedNode(void* node)
{
    // A handle that is no node selects the default system; no cell of the
    // cell module can name a node before that module is built.
    return nodes().SelectNode(validNode(node));
}

void* VXC_GetSelectedNodeHandle()
{
    return app().aktNode;
}

int VXC_IsValidNodeHandle(void* node)
{
    return validNode(node) ? 1 : 0;
}

bool VXC_IsValidNodeGroup(int group)
{
    return nodes().GetNodeGroup(group) != nullptr;
}

bool VXC_IsValidNode(int group, int index)
{
    return nodeAt(group, index) != nullptr;
}

int VXC_CreateNewNodeGroup(const char* name)
{
    return guardedExport("VXC_CreateNewNodeGroup", -1, [&] { return name ? nodes().CreateNewNodeGroup(name) : -1; });
}

int VXC_GetNodeGroupIndex(const char* name)
{
    return name ? nodes().GetNodeGroupIndex(name) : -1;
}

int VXC_ProtectNodeGroup(int group, int protect)
{
    return nodes().ProtectNodeGroup(group, protect);
}

int VXC_GetNodeGroupProtect(int group)
{
    return nodes().GetNodeGroupProtect(group);
}

void* VXC_CreateNewNode(int group, const char* name)
{
    return guardedExport("VXC_CreateNewNode", static_cast<void*>(nullptr), [&]() -> void* {
        CVXNodeGroup* g = nodes().GetNodeGroup(group);
        return g && name ? g->CreateNewNode(name) : nullptr;
    });
}

int VXC_DuplicateGibbsProps(void* node, void* source)
{
    return guardedExport("VXC_DuplicateGibbsProps", 0, [&] {
        return nodes().DuplicateGibbsProps(static_cast<CVXNode*>(node), static_cast<CVXNode*>(source)) ? 1 : 0;
    });
}

int VXC_DuplicatePrecDomainSettings(void* node, void* source)
{
    return guardedExport("VXC_DuplicatePrecDomainSettings", 0, [&] {
        return nodes().DuplicatePrecDomainSettings(static_cast<CVXNode*>(node), static_cast<CVXNode*>(source));
    });
}

int VXC_RemoveNodeGroup(int group)
{
    return guardedExport("VXC_RemoveNodeGroup", 0, [&] { return nodes().RemoveNodeGroup(group); });
}

int VXC_RemoveNode(void* node)
{
    return guardedExport("VXC_RemoveNode", 0, [&] { return nodes().RemoveNode(validNode(node)); });
}

int VXC_SetNodeUserData(void* node, int value)
{
    return nodes().SetNodeUserData(validNode(node), value);
}

int VXC_GetNodeUserData(void* node)
{
    return nodes().GetNodeUserData(validNode(node));
}

int VXC_SetNodeGroupUserData(int group, int value)
{
    return nodes().SetNodeGroupUserData(group, value);
}

int VXC_GetNodeGroupUserData(int group)
{
    return nodes().GetNodeGroupUserData(group);
}

void* VXC_GetNodeExtraDataPtr(void* node)
{
    return nodes().GetNodeExtraData(validNode(node));
}

// ---- databases ----

bool VXC_OpenDatabaseFile(const char* file, int kind, int option)
{
    return guardedExport("VXC_OpenDatabaseFile", false, [&] { return openDatabase(file, kind, false, option); });
}

bool VXC_TestExistFile(const char* file, int kind)
{
    return guardedExport("VXC_TestExistFile", false, [&] {
        if (kind > 0) return openDatabase(file, kind, true, 0);
        QFile probe(QString::fromUtf8(file ? file : ""));
        app().defaultGibbs.TestResult = file && probe.open(QIODevice::ReadOnly) ? 1 : 0;
        return true;
    });
}

const char* VXC_GetOpenDatabaseFileChar(int kind)
{
    // One buffer for the process; the next call overwrites it.
    static QByteArray name;
    name = isDatabaseKind(kind) ? data().GetFileName(kind).toUtf8() : QByteArray();
    return name.constData();
}

bool VXC_ReadDatabaseFile(int kind, int option, int)
{
    return guardedExport("VXC_ReadDatabaseFile", false, [&] {
        const DatabaseReadingScope reading;
        if (!isDatabaseKind(kind)) return true;
        if (data().GetFileName(kind).isEmpty() || !app().IsFlagSet(openFlag(kind))) return false;
        return data().DoOpenReadFile(kind, option);
    });
}

bool VXC_RemoveDiffusionData()
{
    // The manager's reset removes the parameters of every system as well.
    return guardedExport("VXC_RemoveDiffusionData", false, [] { return data().Reset(CVXDataMgr::Diffusion); });
}

bool VXC_RemovePhysicalData()
{
    return guardedExport("VXC_RemovePhysicalData", false, [] { return data().Reset(CVXDataMgr::Physical); });
}

bool VXC_CheckDBReload()
{
    return data().CheckDBReload();
}

int VXC_GetNumDBElements(int selectedOnly)
{
    return data().GetNumElements(selectedOnly != 0);
}

int VXC_GetNumDBPhases(int selectedOnly)
{
    return data().GetNumPhases(selectedOnly != 0);
}

int VXC_GetDBElementIndex(const char* name)
{
    return name ? data().GetElementIndex(name) : -1;
}

int VXC_GetDBPhaseIndex(const char* name)
{
    return name ? data().FindDBPhase(name, false) : -1;
}

void* VXC_GetDBElement(int index)
{
    return data().GetElement(index);
}

void* VXC_GetDBPhase(int index)
{
    return data().GetPhase(index);
}

bool VXC_SelectDBElement(int index, int select)
{
    CVXDBElement* element = data().GetElement(index);
    if (!element) return false;
    element->Selected = select & 0xFF;
    return true;
}

bool VXC_SelectDBPhase(int index, int select)
{
    return guardedExport("VXC_SelectDBPhase", false, [&] {
        CVXDBPhase* phase = data().GetPhase(index);
        if (!phase) return false;
        if (select && !data().IsPhasePossible(phase->Name)) return false;
        phase->Selected = select & 0xFF;
        return true;
    });
}

bool VXC_IsPhasePossible(const char* phase, char* info)
{
    return guardedExport("VXC_IsPhasePossible", false,
                         [&] { return phase && data().IsPhasePossible(phase, info); });
}

int VXC_SetDefaultReferenceElement(const char* name)
{
    return guardedExport("VXC_SetDefaultReferenceElement", 0, [&] {
        data().SetDefaultReferenceElement(name, name ? app().defaultGibbs.GetElementIndex(name) : -1);
        return 1;
    });
}

int VXC_GetNumPhysicalParameters()
{
    return data().GetNumPhysicalParameters();
}

int VXC_GetPhysicalParameterIndex(const char* name)
{
    return name ? data().GetPhysicalParameterIndex(name) : -1;
}

const char* VXC_GetPhysicalParameterCode(int index)
{
    if (index < 0 || index >= data().GetNumPhysicalParameters()) return nullptr;
    return data().GetPhysicalParameter(index).Code.GetString();
}

// ---- tests ----

int VXC_SetTest(int value)
{
    // Kept for hosts; nothing in the library reads it.
    static int testValue = 0;
    testValue = value & 0xFF;
    return testValue;
}

int VXC_TestValidExpression(const char* text)
{
    return guardedExport("VXC_TestValidExpression", 0, [&] {
        // Expressions count as well as variable names; a bad text prints nothing.
        CVXGibbs& gibbs = *app().currentGibbs;
        double value = 0.0;
        gibbs.TestResult = text && gibbs.GetCalcVariable(text, value, false, true) == 1 ? 1 : 0;
        return static_cast<int>(gibbs.TestResult);
    });
}

int VXC_TestValidFunctionExpression(const char* text)
{
    return guardedExport("VXC_TestValidFunctionExpression", 0, [&] {
        if (!text || !*text) return 0;
        CVXFunction probe;
        return probe.SetFuncDesc(text, app().currentGibbs) ? 1 : 0;
    });
}
