#pragma once

#include "numerics/CVXSolverWorkArea.h"

#include "CVXString.h"

#include <cstdint>
#include <memory>
#include <vector>

class CVXNode;
class CVXNodeMgr;

// A named group of calculation nodes. The Gibbs systems of its nodes share
// the group's solver work area.
class CVXNodeGroup
{
public:
    CVXNodeGroup(CVXNodeMgr& manager, const char* groupName);
    ~CVXNodeGroup();
    CVXNodeGroup(const CVXNodeGroup&) = delete;
    CVXNodeGroup& operator=(const CVXNodeGroup&) = delete;

    int GetNumNodes() const { return static_cast<int>(nodes.size()); }
    // Null outside 0..count-1.
    CVXNode* GetNode(int index) const;
    // The first node whose name equals the text ignoring case, or null.
    CVXNode* GetNodeByName(const char* nodeName) const;
    // A new node holding a copy of the default Gibbs system, appended to the
    // group, with the next free ID. Null for a null name, when the group has
    // a node of that name (case ignored), or when the phases of the default
    // system cannot be copied.
    CVXNode* CreateNewNode(const char* nodeName);

    CVXNodeMgr* mgr;
    std::int32_t userData = 0;
    std::int32_t protect = 0; // kept for the host; the engine does not consult it
    CVXString name;
    // Declared before the nodes: their systems use it until they are gone.
    CVXSolverWorkArea solverWorkArea;
    std::vector<std::unique_ptr<CVXNode>> nodes;
};
