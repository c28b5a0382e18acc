#include "api/vx_core.h"

#include "api/export_guard.h"
#include "gibbs/CVX_coreApp.h"

#include <cstdint>

namespace {

CVXGibbs& current() { return *CVX_coreApp::instance().currentGibbs; }

CVXPhase* asPhase(void* handle) { return static_cast<CVXPhase*>(handle); }

} // namespace

int VXC_SetPhaseFlags(void* phase, int bits, int set)
{
    return vx::api::guardedExport("VXC_SetPhaseFlags", 0, [&] {
        return current().SetPhaseFlags(asPhase(phase), static_cast<std::uint32_t>(bits), set);
    });
}

int VXC_GetKineticPropertyFromHandle(void* phase, int code, int* intValue, double* doubleValue, char** text)
{
    return vx::api::guardedExport("VXC_GetKineticPropertyFromHandle", 0, [&] {
        return current().GetKineticPropertyFromHandle(asPhase(phase), code, intValue, doubleValue, text);
    });
}

int VXC_SetKineticPropertyFromHandle(void* phase, int code, int intValue, double doubleValue, const char* text)
{
    return vx::api::guardedExport("VXC_SetKineticPropertyFromHandle", 0, [&] {
        return current().SetKineticPropertyFromHandle(asPhase(phase), code, intValue, doubleValue, text);
    });
}

bool VXC_IsStopActivity()
{
    return CVX_coreApp::instance().IsStopRequested();
}
