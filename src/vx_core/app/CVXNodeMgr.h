#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class CVX_coreApp;
class CVXNode;
class CVXNodeGroup;
class CVXParseVariable;
struct CVXNodeExtraData;
struct ChunkedDataStream;

// The calculation nodes of the core application, kept in named groups; the
// index of a group is its handle, a node's address the node handle. Every
// group index and node handle a caller passes is checked: a bad one gives
// the operation's failure value and changes nothing.
class CVXNodeMgr
{
public:
    explicit CVXNodeMgr(CVX_coreApp& app);
    ~CVXNodeMgr();
    CVXNodeMgr(const CVXNodeMgr&) = delete;
    CVXNodeMgr& operator=(const CVXNodeMgr&) = delete;

    CVX_coreApp& GetApp() const { return *app_; }

    // ---- groups ----
    int GetNumNodeGroups() const { return static_cast<int>(groups_.size()); }
    // Null outside 0..count-1.
    CVXNodeGroup* GetNodeGroup(int index) const;
    // The first group whose name equals the text ignoring case, or -1.
    int GetNodeGroupIndex(const char* name) const;
    // The new group's index; -1 when a group of that name exists.
    int CreateNewNodeGroup(const char* name);
    // Deletes the group with its nodes; no node is selected afterwards. 1;
    // 0 for an index out of range.
    int RemoveNodeGroup(int index);
    // Deletes every group; the default Gibbs system becomes current.
    void RemoveAllNodeGroups();

    // ---- nodes ----
    // Makes the node's system current; null or a pointer that is no node
    // selects the default system. 1.
    int SelectNode(CVXNode* node);
    // Deletes the node and selects the node that takes its place in the
    // group (the new last one when it was last, none when the group is
    // empty). 1; 0 when it is no node.
    int RemoveNode(CVXNode* node);
    // Compares addresses only: the pointer is never followed.
    bool IsValidNodeHandle(const void* node) const;
    // 1, or the value; 0 for a bad node or group.
    int SetNodeUserData(CVXNode* node, std::int32_t value);
    std::int32_t GetNodeUserData(const CVXNode* node) const;
    int SetNodeGroupUserData(int group, std::int32_t value);
    std::int32_t GetNodeGroupUserData(int group) const;
    // Keeps the low 8 bits of the flag.
    int ProtectNodeGroup(int group, std::int32_t flag);
    std::int32_t GetNodeGroupProtect(int group) const;
    // -1 for null, 0 for a pointer that is no node.
    std::int32_t GetNodeID(const CVXNode* node) const;
    CVXNodeExtraData* GetNodeExtraData(CVXNode* node) const;
    // One more than the largest ID of all nodes (1 without nodes).
    std::int32_t NextNodeID() const;

    // ---- evaluation on a node, without selecting it ----
    // 1 with the value; 0 (value untouched) when it cannot be valued or the
    // node is bad.
    int GetCalcVariableFromNode(CVXNode* node, const char* text, double& value);
    // The descriptor's phase is pointed at the namesake phase of the node's
    // system first.
    int GetParsedCalcVariableFromNode(CVXNode* node, CVXParseVariable& descriptor, double& value);

    // ---- copies between nodes ----
    // The phase states of the source node; false for bad nodes.
    bool DuplicateGibbsProps(CVXNode* target, CVXNode* source);
    // The precipitation domains of the source node (the default system for
    // null); 0 for a bad target or a source that is no node.
    int DuplicatePrecDomainSettings(CVXNode* target, CVXNode* source);

    // ---- the same step on the system of every node ----
    // The callers run it on the default system first. Each gives true.
    bool RemoveDiffusionDataOfAllNodes();
    bool RemovePhysicalDataOfAllNodes();
    bool RelinkDiffusionDataOfAllNodes();
    bool RelinkPhysicalDataOfAllNodes();
    bool StoreCurrentStateOfAllNodes();

    // ---- stream form ----
    // The groups and nodes, with every node's Gibbs system while the system
    // is linked. True unless the stream fails.
    bool Write(ChunkedDataStream& stream);
    // Appends the groups and nodes of a section. False for a corrupt or
    // truncated section: counts are checked against the bytes left, and what
    // was read up to the fault stays.
    bool Read(ChunkedDataStream& stream);

private:
    template <class Step>
    bool ForEachNode(Step step) const;

    CVX_coreApp* app_;
    std::vector<std::unique_ptr<CVXNodeGroup>> groups_;
};
