#include "region/CVXRegionManager.h"

#include "region/region_module.h"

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

namespace vx::region {

int InitializeModule(int)
{
    return 1;
}

} // namespace vx::region

int VXR_InitializeRegionModule(int verbose) { return vx::region::InitializeModule(verbose); }
