#pragma once

class CVX_coreApp;

// The calculation nodes of the core application. Nodes and node groups come
// later; removing them all already makes the default system current again.
class CVXNodeMgr
{
public:
    explicit CVXNodeMgr(CVX_coreApp& app) : app_(&app) {}
    CVXNodeMgr(const CVXNodeMgr&) = delete;
    CVXNodeMgr& operator=(const CVXNodeMgr&) = delete;

    // Removes every node group; the default Gibbs system becomes current.
    void RemoveAllNodeGroups();
    int GetNumNodeGroups() const { return 0; }

private:
    CVX_coreApp* app_;
};
