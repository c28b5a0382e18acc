// The exports of the equilibrium driver on the current Gibbs system.
#include "api/export_guard.h"
#include "api/vx_core.h"
#include "app/CVX_coreApp.h"
#include "gibbs/CVXGibbs.h"

int VXC_CalcEquilibrium(int synchronous, int flags)
{
    return vx::api::guardedExport("VXC_CalcEquilibrium", 1, [&] {
        return CVX_coreApp::instance().currentGibbs->CalcEquilibrium(synchronous, flags);
    });
}

int VXC_SetSiteFractionsByChemPot(int)
{
    return vx::api::guardedExport("VXC_SetSiteFractionsByChemPot", 0,
                                  [] { return CVX_coreApp::instance().currentGibbs->SetSiteFractionsByChemPot(); });
}
