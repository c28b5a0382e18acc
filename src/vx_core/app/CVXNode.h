#pragma once

#include "gibbs/CVXGibbs.h"

#include "CVXString.h"

#include <cstdint>
#include <type_traits>

class CVXNodeGroup;

// The record hosts keep with a node; they get a pointer to it, so its layout
// is fixed. The engine assigns the ID and otherwise only stores and streams it.
struct CVXNodeExtraData
{
    std::int32_t id = -1; // -1 until the node is complete
    std::int32_t values[3] = {};
    double doubles[6] = {};
};
static_assert(std::is_standard_layout_v<CVXNodeExtraData>);

// A calculation node: a Gibbs system of its own, built as a copy of the
// default system, in a node group. The exported node handle is its address.
class CVXNode
{
public:
    // The node's system is linked to the application and its database
    // manager and works in the group's solver work area.
    explicit CVXNode(CVXNodeGroup& owner);
    CVXNode(const CVXNode&) = delete;
    CVXNode& operator=(const CVXNode&) = delete;

    // The index of the group in the manager; -1 when it is no longer there.
    int GetGroupIndex() const;
    // Points the system at the group's work area again: a reset of the
    // system lets go of it.
    void AttachWorkArea();

    CVXNodeGroup* group;
    std::int32_t userData = 0;
    CVXString name;
    std::int32_t groupIndex = -1;   // the group's index when the node was made
    std::int32_t indexInGroup = -1; // the node's index when it was made
    CVXGibbs gibbs;
    CVXNodeExtraData extra;
};
