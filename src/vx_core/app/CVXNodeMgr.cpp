#include "app/CVXNodeMgr.h"

#include "cell/cell_module.h"

#include "app/CVXNode.h"
#include "app/CVXNodeGroup.h"
#include "app/CVX_coreApp.h"
#include "phase/CVXPhase.h"

#include "expr/CVXParseVariable.h"
#include "expr/record_stream.h"
#include "io/category.h"
#include "io/print.h"

#include "ChunkedDataStream.h"
#include "kernel_helpers.h"

#include <algorithm>

namespace {

namespace record = core::expr::record;

// The fewest bytes a group and a node take in the section: the bound of
// the counts read from it.
constexpr qint64 kMinGroupBytes = 1 + 3 * 4;
constexpr qint64 kMinNodeBytes = 4 * 4 + 6 * 8 + 2 * 4 + 1;

void printProcessing(int count)
{
    CVXString line;
    line.Format("processing %d nodes ...", count);
    vx::io::print(vx::io::Message, line, vx::io::endl);
}

void showNodeStatus(const CVX_coreApp& app, int number, int count, const CVXString& groupName)
{
    CVXString line;
    line.Format("processing node %d/%d of node group %s  ...\n", number, count, groupName.GetString());
    app.ShowStatusString(line.GetString(), true);
}

} // namespace

CVXNodeMgr::CVXNodeMgr(CVX_coreApp& app) : app_(&app) {}

// The application is being destroyed as well: nothing is selected anew.
CVXNodeMgr::~CVXNodeMgr() = default;

template <class Step>
bool CVXNodeMgr::ForEachNode(Step step) const
{
    for (const auto& group : groups_)
        for (const auto& node : group->nodes) step(*node);
    return true;
}

// ---- groups ----

CVXNodeGroup* CVXNodeMgr::GetNodeGroup(int index) const
{
    return index >= 0 && index < GetNumNodeGroups() ? groups_[static_cast<size_t>(index)].get() : nullptr;
}

int CVXNodeMgr::GetNodeGroupIndex(const char* name) const
{
    if (!name) return -1;
    for (int i = 0; i < GetNumNodeGroups(); ++i)
        if (CompareNoCase(groups_[static_cast<size_t>(i)]->name.GetString(), name) == 0) return i;
    return -1;
}

int CVXNodeMgr::CreateNewNodeGroup(const char* name)
{
    if (!name || GetNodeGroupIndex(name) >= 0) return -1;
    groups_.push_back(std::make_unique<CVXNodeGroup>(*this, name));
    return GetNumNodeGroups() - 1;
}

int CVXNodeMgr::RemoveNodeGroup(int index)
{
    if (!GetNodeGroup(index)) return 0;
    // Taken out and deselected before it goes, so that the current system
    // is never one being destroyed.
    std::unique_ptr<CVXNodeGroup> removed = std::move(groups_[static_cast<size_t>(index)]);
    groups_.erase(groups_.begin() + index);
    SelectNode(nullptr);
    return 1;
}

void CVXNodeMgr::RemoveAllNodeGroups()
{
    std::vector<std::unique_ptr<CVXNodeGroup>> removed;
    removed.swap(groups_);
    SelectNode(nullptr);
}

// ---- nodes ----

int CVXNodeMgr::SelectNode(CVXNode* node)
{
    if (!node || !IsValidNodeHandle(node)) {
        app_->SetActiveNode(nullptr);
        return 1;
    }
    app_->SetActiveNode(node, &node->gibbs);
    // The cell linked to the node becomes the cell simulation's current
    // cell; the last match wins.
    constexpr int kCurrentCell = 1070;
    for (int cell = 0, n = vx::cell::NumberOfCells(); cell < n; ++cell)
        if (vx::cell::CellNodeHandle(cell) == node) vx::cell::SetGlobalParameter(kCurrentCell, cell);
    return 1;
}

int CVXNodeMgr::RemoveNode(CVXNode* node)
{
    if (!node) return 0;
    for (const auto& group : groups_) {
        auto& nodes = group->nodes;
        const auto found = std::find_if(nodes.begin(), nodes.end(), [node](const auto& n) { return n.get() == node; });
        if (found == nodes.end()) continue;
        const auto position = static_cast<size_t>(found - nodes.begin());
        std::unique_ptr<CVXNode> removed = std::move(*found);
        nodes.erase(found);
        CVXNode* const next = nodes.empty() ? nullptr : nodes[std::min(position, nodes.size() - 1)].get();
        SelectNode(next);
        return 1;
    }
    return 0;
}

bool CVXNodeMgr::IsValidNodeHandle(const void* node) const
{
    if (!node) return false;
    for (const auto& group : groups_)
        for (const auto& n : group->nodes)
            if (n.get() == node) return true;
    return false;
}

int CVXNodeMgr::SetNodeUserData(CVXNode* node, std::int32_t value)
{
    if (!IsValidNodeHandle(node)) return 0;
    node->userData = value;
    return 1;
}

std::int32_t CVXNodeMgr::GetNodeUserData(const CVXNode* node) const
{
    return IsValidNodeHandle(node) ? node->userData : 0;
}

int CVXNodeMgr::SetNodeGroupUserData(int group, std::int32_t value)
{
    CVXNodeGroup* const g = GetNodeGroup(group);
    if (!g) return 0;
    g->userData = value;
    return 1;
}

std::int32_t CVXNodeMgr::GetNodeGroupUserData(int group) const
{
    const CVXNodeGroup* const g = GetNodeGroup(group);
    return g ? g->userData : 0;
}

int CVXNodeMgr::ProtectNodeGroup(int group, std::int32_t flag)
{
    CVXNodeGroup* const g = GetNodeGroup(group);
    if (!g) return 0;
    g->protect = static_cast<std::uint8_t>(flag);
    return 1;
}

std::int32_t CVXNodeMgr::GetNodeGroupProtect(int group) const
{
    const CVXNodeGroup* const g = GetNodeGroup(group);
    return g ? g->protect : 0;
}

std::int32_t CVXNodeMgr::GetNodeID(const CVXNode* node) const
{
    if (!node) return -1;
    return IsValidNodeHandle(node) ? node->extra.id : 0;
}

CVXNodeExtraData* CVXNodeMgr::GetNodeExtraData(CVXNode* node) const
{
    return IsValidNodeHandle(node) ? &node->extra : nullptr;
}

std::int32_t CVXNodeMgr::NextNodeID() const
{
    std::int32_t largest = 0;
    ForEachNode([&](const CVXNode& node) { largest = std::max(largest, node.extra.id); });
    return largest + 1;
}

// ---- evaluation ----

int CVXNodeMgr::GetCalcVariableFromNode(CVXNode* node, const char* text, double& value)
{
    if (!text || !IsValidNodeHandle(node)) return 0;
    return node->gibbs.GetCalcVariable(text, value, false, false, -2, -1) == 1 ? 1 : 0;
}

int CVXNodeMgr::GetParsedCalcVariableFromNode(CVXNode* node, CVXParseVariable& descriptor, double& value)
{
    if (!IsValidNodeHandle(node)) return 0;
    if (CVXPhase* const phase = descriptor.Phase.unchecked()) {
        const QByteArray name = phase->GetName(0).toLatin1();
        descriptor.Phase = node->gibbs.GetPhaseHandleByName(name.constData(), true).unchecked();
    }
    return node->gibbs.GetParsedCalcVariable(descriptor, value, false, false);
}

// ---- copies ----

bool CVXNodeMgr::DuplicateGibbsProps(CVXNode* target, CVXNode* source)
{
    if (!IsValidNodeHandle(target) || !IsValidNodeHandle(source)) return false;
    return target->gibbs.CopyPhaseProperties(source->gibbs);
}

int CVXNodeMgr::DuplicatePrecDomainSettings(CVXNode* target, CVXNode* source)
{
    if (!IsValidNodeHandle(target) || (source && !IsValidNodeHandle(source))) return 0;
    return target->gibbs.CopyPrecipitationDomains(source ? source->gibbs : app_->defaultGibbs);
}

// ---- every node ----

bool CVXNodeMgr::RemoveDiffusionDataOfAllNodes()
{
    return ForEachNode([](CVXNode& node) { node.gibbs.RemoveDiffusionData(); });
}

bool CVXNodeMgr::RemovePhysicalDataOfAllNodes()
{
    return ForEachNode([](CVXNode& node) { node.gibbs.RemovePhysicalData(); });
}

bool CVXNodeMgr::RelinkDiffusionDataOfAllNodes()
{
    return ForEachNode([](CVXNode& node) { node.gibbs.SetupDiffusionData(); });
}

bool CVXNodeMgr::RelinkPhysicalDataOfAllNodes()
{
    return ForEachNode([](CVXNode& node) { node.gibbs.SetupPhysicalData(); });
}

bool CVXNodeMgr::StoreCurrentStateOfAllNodes()
{
    return ForEachNode([](CVXNode& node) { node.gibbs.StoreCurrentValues(); });
}

// ---- stream form ----

bool CVXNodeMgr::Write(ChunkedDataStream& stream)
{
    QDataStream& out = *stream.stream;
    const bool linked = app_->IsFlagSet(CVX_coreApp::SystemLinked);
    out << qint32(0) << qint32(GetNumNodeGroups());
    for (const auto& group : groups_) {
        const int count = group->GetNumNodes();
        printProcessing(count);
        group->name.Write(stream);
        out << qint32(group->protect) << qint32(0) << qint32(count);
        for (int i = 0; i < count; ++i) {
            CVXNode& node = *group->nodes[static_cast<size_t>(i)];
            showNodeStatus(*app_, i + 1, count, group->name);
            out << qint32(node.extra.id);
            for (const std::int32_t v : node.extra.values) out << qint32(v);
            for (const double v : node.extra.doubles) out << v;
            out << qint32(0) << qint32(0);
            node.name.Write(stream);
            if (linked && !node.gibbs.Write(stream)) return false;
        }
    }
    return out.status() == QDataStream::Ok;
}

bool CVXNodeMgr::Read(ChunkedDataStream& stream)
{
    const bool linked = app_->IsFlagSet(CVX_coreApp::SystemLinked);
    record::read<qint32>(stream);
    const qint64 numGroups = record::readCount(stream, kMinGroupBytes);
    if (numGroups < 0) return false;

    const size_t first = groups_.size();
    for (qint64 g = 0; g < numGroups; ++g) groups_.push_back(std::make_unique<CVXNodeGroup>(*this, ""));

    for (qint64 g = 0; g < numGroups; ++g) {
        CVXNodeGroup& group = *groups_[first + static_cast<size_t>(g)];
        CVXString line;
        line.Format("CVXNodeMgr: group %d, ", static_cast<int>(g + 1));
        vx::io::print(vx::io::Message, line);
        if (!group.name.Read(stream)) return false;
        group.protect = record::read<qint32>(stream);
        record::read<qint32>(stream);
        const qint64 count = record::readCount(stream, kMinNodeBytes);
        if (count < 0) return false;
        printProcessing(static_cast<int>(count));

        const int groupIndex = GetNodeGroupIndex(group.name.GetString());
        for (qint64 i = 0; i < count; ++i) {
            showNodeStatus(*app_, static_cast<int>(i + 1), static_cast<int>(count), group.name);
            auto node = std::make_unique<CVXNode>(group);
            node->groupIndex = groupIndex;
            node->indexInGroup = static_cast<std::int32_t>(i);
            node->extra.id = record::read<qint32>(stream);
            for (std::int32_t& v : node->extra.values) v = record::read<qint32>(stream);
            for (double& v : node->extra.doubles) v = record::read<double>(stream);
            record::read<qint32>(stream);
            record::read<qint32>(stream);
            if (!record::inOrder(stream) || !node->name.Read(stream)) return false;
            CVXNode& added = *group.nodes.emplace_back(std::move(node));
            if (!linked) continue;
            CVXGibbs& gibbs = added.gibbs;
            gibbs.LinkSystem(0, true);
            const bool read = gibbs.Read(stream);
            // Reading may reset the system, which lets go of the group's
            // work area; it is taken up and sized again.
            added.AttachWorkArea();
            gibbs.SetupSolverWorkArea(gibbs.SolverSize + 10);
            if (!read) return false;
        }
    }
    return record::inOrder(stream);
}
