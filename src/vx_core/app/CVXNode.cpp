#include "app/CVXNode.h"

#include "app/CVXNodeGroup.h"
#include "app/CVXNodeMgr.h"
#include "app/CVX_coreApp.h"

CVXNode::CVXNode(CVXNodeGroup& owner) : group(&owner)
{
    CVX_coreApp& app = owner.mgr->GetApp();
    gibbs.App = &app;
    gibbs.DataMgr = &app.dataMgr;
    gibbs.Node = this;
    gibbs.OwnsSolverWorkArea = 0;
    AttachWorkArea();
}

int CVXNode::GetGroupIndex() const
{
    const CVXNodeMgr& manager = *group->mgr;
    for (int i = 0; i < manager.GetNumNodeGroups(); ++i)
        if (manager.GetNodeGroup(i) == group) return i;
    return -1;
}

void CVXNode::AttachWorkArea() { gibbs.SolverWorkArea = &group->solverWorkArea; }
