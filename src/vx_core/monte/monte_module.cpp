// The Monte Carlo module's start-up. The module has no grid yet, so there is
// nothing to reset and no banner to show.
#include "monte/monte_module.h"

#include "api/vx_core.h"

namespace vx::monte {

int InitializeModule(int)
{
    return 1;
}

} // namespace vx::monte

int VXM_InitializeMonteModule(int verbose) { return vx::monte::InitializeModule(verbose); }
