#include "region/CVXRegionManager.h"

#include "api/vx_core.h"

CVXRegionManager& CVXRegionManager::instance()
{
    static CVXRegionManager* const manager = new CVXRegionManager;
    return *manager;
}

int CVXRegionManager::RemoveAllRegions()
{
    return 1;
}

int VXR_InitializeRegionModule(int)
{
    return 1;
}
