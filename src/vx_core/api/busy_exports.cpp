#include "api/vx_core.h"

#include "gibbs/CVX_coreApp.h"

bool VXC_IsBusy()
{
    return CVX_coreApp::instance().IsBusy();
}
