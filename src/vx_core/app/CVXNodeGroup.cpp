#include "app/CVXNodeGroup.h"

#include "app/CVXNode.h"
#include "app/CVXNodeMgr.h"
#include "app/CVX_coreApp.h"
#include "gibbs/for_each_phase.h"
#include "phase/CVXPhase.h"
#include "precipitation/CVXPrecipitationDomain.h"

#include "kernel_helpers.h"

#include <exception>

CVXNodeGroup::CVXNodeGroup(CVXNodeMgr& manager, const char* groupName) : mgr(&manager), name(groupName) {}

CVXNodeGroup::~CVXNodeGroup()
{
    // The nodes' systems let go of the work area before it goes.
    nodes.clear();
}

CVXNode* CVXNodeGroup::GetNode(int index) const
{
    return index >= 0 && index < GetNumNodes() ? nodes[static_cast<size_t>(index)].get() : nullptr;
}

CVXNode* CVXNodeGroup::GetNodeByName(const char* nodeName) const
{
    if (!nodeName) return nullptr;
    for (const auto& node : nodes)
        if (CompareNoCase(node->name.GetString(), nodeName) == 0) return node.get();
    return nullptr;
}

CVXNode* CVXNodeGroup::CreateNewNode(const char* nodeName)
{
    if (!nodeName || GetNodeByName(nodeName)) return nullptr;
    CVX_coreApp& app = mgr->GetApp();
    CVXGibbs& from = app.defaultGibbs;

    auto node = std::make_unique<CVXNode>(*this);
    node->groupIndex = mgr->GetNodeGroupIndex(name.GetString());
    node->indexInGroup = GetNumNodes();
    node->name = nodeName;
    CVXGibbs& gibbs = node->gibbs;

    // The elements and the composition of the default system.
    const int numElements = from.Elements.GetSize();
    gibbs.Elements.Copy(from.Elements);
    gibbs.ElementContentChange.SetSize(numElements);
    for (int i = 0; i < numElements; ++i) gibbs.ElementContentChange[i] = 0.0;
    gibbs.CompositionControl.SetSize(numElements);
    emit gibbs.elementsChanged();
    gibbs.VacancyIndex = from.VacancyIndex;
    gibbs.ReferenceElement = from.ReferenceElement;
    gibbs.CompositionTables.SetSize(from.CompositionTables.GetSize());
    for (int i = 0; i < from.CompositionTables.GetSize(); ++i) {
        CVXCompositionTable& table = gibbs.CompositionTables[i];
        const CVXCompositionTable& source = from.CompositionTables[i];
        table.Values.Copy(source.Values);
        table.Unit = source.Unit;
        table.Name = source.Name;
        table.ReferenceElement = source.ReferenceElement;
    }
    gibbs.ActiveCompositionTable = from.ActiveCompositionTable;
    gibbs.StepElementMode = from.StepElementMode;
    // The conditions as well: a copy at another temperature would not have
    // the energies of the default system.
    gibbs.Temperature = from.Temperature;
    gibbs.TemperatureOffset = from.TemperatureOffset;
    gibbs.Pressure = from.Pressure;

    // The phases with their states and domains; a phase that cannot be
    // copied leaves the node unmade.
    try {
        if (!gibbs.CreatePhasesFromDefault()) return nullptr;
        gibbs.CopyPhaseProperties(from);
        gibbs.CopyPrecipitationDomains(from);
        gibbs.LinkSystem(0, true);
    } catch (const std::exception& e) {
        app.ReportError(e.what());
        return nullptr;
    }

    // Each phase joins the domain of the name its namesake in the default
    // system belongs to.
    forEachPhase(gibbs, [&](CVXPhase& phase) {
        const CVXPhase* const original =
            from.GetPhaseHandleByName(gibbs.GetPhaseName(&phase).toLatin1().constData(), true).unchecked();
        if (original && original->KinMgr.PrecDomain)
            phase.KinMgr.PrecDomain = gibbs.GetPrecipitationDomain(
                gibbs.GetPrecipitationDomainIndex(original->KinMgr.PrecDomain->Name.GetString()));
    });

    gibbs.CopyVariables(&from);
    gibbs.CopyFunctions(&from);
    gibbs.CopyTables(&from);
    gibbs.CopyKineticSettings(from);

    node->extra.id = mgr->NextNodeID();
    nodes.push_back(std::move(node));
    return nodes.back().get();
}
