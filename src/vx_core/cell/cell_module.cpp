// The cell simulation module's start-up. The module has no grid yet, so there
// is nothing to reset and no banner to show.
#include "api/vx_core.h"

int VXF_InitializeCAFEModule(int)
{
    return 1;
}
