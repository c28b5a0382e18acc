#include "api/vx_core.h"

#include "app/CVX_coreApp.h"

bool VXC_IsBusy()
{
    return CVX_coreApp::instance().IsBusy();
}
