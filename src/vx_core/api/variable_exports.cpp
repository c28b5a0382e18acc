// The thin variable exports the command engine's "#" substitution uses.
#include "api/vx_core.h"

#include "api/export_guard.h"
#include "app/CVX_coreApp.h"

int VXC_GetVariableValue(const char* name, double* value)
{
    return vx::api::guardedExport("VXC_GetVariableValue", 0, [&] {
        if (!name || !value) return 0;
        double found = 0.0;
        if (CVX_coreApp::instance().currentGibbs->GetVariableValue(name, found) == 0) return 0;
        *value = found;
        return 1;
    });
}

int VXC_GetVariableString(const char* name, char** text)
{
    return vx::api::guardedExport("VXC_GetVariableString", 0, [&] {
        if (!name || !text) return 0;
        const char* found = nullptr;
        if (!CVX_coreApp::instance().currentGibbs->GetVariableString(name, found)) return 0;
        *text = const_cast<char*>(found);
        return 1;
    });
}
