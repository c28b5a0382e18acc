#include "api/vx_core.h"

#include "api/export_guard.h"
#include "app/CVX_coreApp.h"
#include "precipitation/CVXPrecipitationDomain.h"

void* VXC_GetPrecDomainMatrixPhase(int index)
{
    return vx::api::guardedExport("VXC_GetPrecDomainMatrixPhase", static_cast<void*>(nullptr), [&]() -> void* {
        const CVXPrecipitationDomain* domain = CVX_coreApp::instance().currentGibbs->GetPrecipitationDomain(index);
        return domain ? static_cast<CVXPhase*>(domain->matrixPhase) : nullptr;
    });
}
