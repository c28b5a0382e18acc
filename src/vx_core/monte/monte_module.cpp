// The Monte Carlo module's start-up. The module has no grid yet, so there is
// nothing to reset and no banner to show.
#include "api/vx_core.h"

int VXM_InitializeMonteModule(int)
{
    return 1;
}
