#include "gibbs/CVXNodeMgr.h"

#include "gibbs/CVX_coreApp.h"

void CVXNodeMgr::RemoveAllNodeGroups() { app_->SetActiveNode(nullptr); }
