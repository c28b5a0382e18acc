#pragma once

#include "app/CVX_coreApp.h"

namespace vx::app {

// The busy word of the core application (read by VXC_IsBusy) while a long
// calculation runs; cleared on every way out.
class BusyScope
{
public:
    BusyScope() { CVX_coreApp::instance().SetBusy(1); }
    ~BusyScope() { CVX_coreApp::instance().SetBusy(0); }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;
};

} // namespace vx::app
