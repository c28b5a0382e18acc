// The ten exports that read and write the settings of the current Gibbs
// system by numeric code. The system keeps every code with its conversions
// and side effects; this layer only reports an unknown code.
#include "api/vx_core.h"

#include "api/export_guard.h"
#include "app/CVX_coreApp.h"
#include "gibbs/CVXGibbs.h"

#include "CVXString.h"

#include <cstdint>

namespace {

constexpr const char* kNoSuchVariable = "No such Variable";
constexpr const char* kGetVariableGuard = "Exception caught in GetVariable()";

CVX_coreApp& app() { return CVX_coreApp::instance(); }
CVXGibbs& current() { return *app().currentGibbs; }

// An unknown code: reported, false.
bool unknownCode()
{
    app().ReportError(kNoSuchVariable);
    return false;
}

// The getters guard the report itself: when printing it fails, they say so
// with their own text and still answer false.
bool unknownCodeGuarded(const char* guardText)
{
    try {
        return unknownCode();
    } catch (...) {
        try {
            app().ReportErrorString(CVXString(guardText));
        } catch (...) {
            // Nothing is left to report through.
        }
        return false;
    }
}

} // namespace

bool VXC_SetGlobalParameter(int code, int value)
{
    return vx::api::guardedExport("VXC_SetGlobalParameter", false,
                                  [&] { return current().SetGlobalParameter(code, value) || unknownCode(); });
}

bool VXC_GetGlobalParameter(int code, int* out)
{
    return vx::api::guardedExport("VXC_GetGlobalParameter", false, [&] {
        return current().GetGlobalParameter(code, *out) || unknownCodeGuarded(kGetVariableGuard);
    });
}

bool VXC_SetGlobalDoubleParameter(int code, double value)
{
    return vx::api::guardedExport("VXC_SetGlobalDoubleParameter", false,
                                  [&] { return current().SetGlobalDoubleParameter(code, value) || unknownCode(); });
}

bool VXC_GetGlobalDoubleParameter(int code, double* out)
{
    return vx::api::guardedExport("VXC_GetGlobalDoubleParameter", false, [&] {
        return current().GetGlobalDoubleParameter(code, *out) || unknownCodeGuarded(kGetVariableGuard);
    });
}

bool VXC_SetGlobalHandleParameter(int code, void* value)
{
    return vx::api::guardedExport("VXC_SetGlobalHandleParameter", false,
                                  [&] { return current().SetGlobalHandleParameter(code, value) || unknownCode(); });
}

bool VXC_GetGlobalHandleParameter(int code, void** out)
{
    return vx::api::guardedExport("VXC_GetGlobalHandleParameter", false, [&] {
        return current().GetGlobalHandleParameter(code, *out) || unknownCodeGuarded(kGetVariableGuard);
    });
}

bool VXC_SetGlobalIndexParameter(int code, int value)
{
    return vx::api::guardedExport("VXC_SetGlobalIndexParameter", false,
                                  [&] { return current().SetGlobalIndexParameter(code, value) || unknownCode(); });
}

bool VXC_GetGlobalIndexParameter(int code, int* out)
{
    return vx::api::guardedExport("VXC_GetGlobalIndexParameter", false, [&] {
        std::intptr_t value = 0;
        if (!current().GetGlobalIndexParameter(code, value)) return unknownCodeGuarded(kGetVariableGuard);
        *out = static_cast<int>(value);
        return true;
    });
}

bool VXC_SetGlobalFunctionParameter(int code, const char* expression)
{
    return vx::api::guardedExport("VXC_SetGlobalFunctionParameter", false, [&] {
        // The text is stored even when it does not parse yet: it is parsed
        // again when it is used, with a warning then.
        return current().SetGlobalFunctionParameter(code, expression) || unknownCode();
    });
}

bool VXC_GetGlobalFunctionParameter(int code, const char** out)
{
    return vx::api::guardedExport("VXC_GetGlobalFunctionParameter", false, [&] {
        // One text of the library, overwritten by the next call.
        static CVXString text;
        CVXString value;
        if (!current().GetGlobalFunctionParameter(code, value))
            return unknownCodeGuarded("Exception caught in GetFunctionVariable()");
        text = value;
        *out = text.GetString();
        return true;
    });
}
