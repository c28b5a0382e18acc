// The host's callbacks: calculation steps, the kinetic time step, result
// buffers and registered user variables.
#include "api/vx_core.h"

#include "api/export_guard.h"
#include "app/CVX_coreApp.h"

namespace {

CVX_coreApp& app() { return CVX_coreApp::instance(); }

// The index of the callback's first entry; a new entry when it has none. A
// null callback would only look like a freed slot: -1.
int registerBufferCallback(QList<CVX_coreApp::BufferCallback>& list, CVX_coreApp::BufferCallback callback)
{
    if (!callback) return -1;
    const qsizetype found = list.indexOf(callback);
    if (found >= 0) return static_cast<int>(found);
    list.append(callback);
    return static_cast<int>(list.size() - 1);
}

// Entries are only nulled, never removed, so handed-out indices stay valid.
int unregisterBufferCallback(QList<CVX_coreApp::BufferCallback>& list, int index)
{
    if (index < 0 || index >= list.size()) return 0;
    list[index] = nullptr;
    return 1;
}

} // namespace

int VXC_RegisterCalcCallback(void (*callback)(void* user), void* user)
{
    return vx::api::guardedExport("VXC_RegisterCalcCallback", 0, [&] {
        app().calcCallbacks.append({callback, user});
        return 1;
    });
}

int VXC_UnregisterCalcCallback(void (*callback)(void* user))
{
    return vx::api::guardedExport("VXC_UnregisterCalcCallback", 0, [&] {
        app().calcCallbacks.removeIf([&](const auto& entry) { return entry.first == callback; });
        return 1;
    });
}

void VXC_SetNextDeltaTimeStepCallback(double (*callback)(double asked, double chosen, double dT, double T))
{
    vx::api::guardedExport("VXC_SetNextDeltaTimeStepCallback",
                           [&] { app().currentGibbs->nextTimeStepCallback = callback; });
}

int VXC_RegisterBufferAppendCallback(void (*callback)(int buffer))
{
    return vx::api::guardedExport("VXC_RegisterBufferAppendCallback", -1,
                                  [&] { return registerBufferCallback(app().bufferAppendCallbacks, callback); });
}

int VXC_RegisterBufferChangedCallback(void (*callback)(int buffer))
{
    return vx::api::guardedExport("VXC_RegisterBufferChangedCallback", -1,
                                  [&] { return registerBufferCallback(app().bufferChangedCallbacks, callback); });
}

int VXC_UnregisterBufferAppendCallback(int index)
{
    return vx::api::guardedExport("VXC_UnregisterBufferAppendCallback", 0,
                                  [&] { return unregisterBufferCallback(app().bufferAppendCallbacks, index); });
}

int VXC_UnregisterBufferChangedCallback(int index)
{
    return vx::api::guardedExport("VXC_UnregisterBufferChangedCallback", 0,
                                  [&] { return unregisterBufferCallback(app().bufferChangedCallbacks, index); });
}

int VXC_SetUserVariableCallback(double (*callback)(const char* name))
{
    return vx::api::guardedExport("VXC_SetUserVariableCallback", 0, [&] {
        app().userVariableCallback = callback;
        return 1;
    });
}

int VXC_RegisterUserVariable(const char* name)
{
    return vx::api::guardedExport("VXC_RegisterUserVariable", VXC_ERROR_INVALID_ARGUMENT, [&] {
        if (!name) return VXC_ERROR_INVALID_ARGUMENT;
        CVXGibbs& gibbs = *app().currentGibbs;
        double value = 0.0;
        // Refusals (a function's or string variable's name, an existing
        // variable) still answer 1: the host only asks for the name to exist.
        if (!gibbs.GetVariableValue(name, value)) gibbs.SetVariableValue(name, 0.0, true);
        return 1;
    });
}

int VXC_UnregisterUserVariable(const char* name)
{
    return vx::api::guardedExport("VXC_UnregisterUserVariable", VXC_ERROR_INVALID_ARGUMENT, [&] {
        if (!name) return VXC_ERROR_INVALID_ARGUMENT;
        return app().currentGibbs->RemoveVariable(name) ? 1 : VXC_ERROR_INVALID_ARGUMENT;
    });
}
