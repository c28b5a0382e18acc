// The ten exports that read and write the settings of the current Gibbs
// system by numeric code. The system keeps the storage of every code; this
// layer adds what belongs to the interface: the codes that are answered here
// (23, 1016), the unit and kind conversions, the refresh of the active
// buffer's header after a step setting changed, and the report of an unknown
// code.
#include "api/vx_core.h"

#include "api/export_guard.h"
#include "gibbs/CVX_coreApp.h"
#include "gibbs/CVXGibbs.h"
#include "precipitation/CVXHeatTreatment.h"

#include "CVXString.h"

#include <cmath>
#include <cstdint>

namespace {

constexpr int kIgnoredSwitch = 23;
constexpr int kLastParaVariationOff = 101;
constexpr int kLastParaVariationOn = 102;
constexpr int kStepWidth = 202;
constexpr int kT0DependentPhase = 207;
constexpr int kDefectDensityStep = 3;
constexpr int kUpdateEvery = 1020;
constexpr int kHeatTreatmentByIndex = 1016;
constexpr int kCelsiusSwitch = 1025;
constexpr int kNoHeatTreatment = 100000;

constexpr const char* kNoSuchVariable = "No such Variable";

CVX_coreApp& app() { return CVX_coreApp::instance(); }
CVXGibbs& current() { return *app().currentGibbs; }

// The double step settings whose change the active buffer's header follows.
// (The integer, handle and expression step settings are refreshed by the
// system itself.)
bool refreshesBufferHeader(int code)
{
    switch (code) {
    case 200: case 201: case 202: case 205: case 210:
        return true;
    default:
        return false;
    }
}

// Integer settings of the kinetic accelerator carried by the double functions.
bool isIntegerCarriedAsDouble(int code) { return code >= 1160 && code <= 1164; }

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

// Code 1016: the value selects a heat treatment of the current system (0 and
// up) or of the default system (-1 and down). The name is kept with the
// pointer so that the treatment can be found again after the lists change; a
// node names a treatment of the default system with "::".
void selectHeatTreatment(CVXGibbs& g, int value)
{
    CVXGibbs& defaultSystem = app().defaultGibbs;
    CVXHeatTreatment* treatment = nullptr;
    CVXString name;
    if (value >= 0 && value < g.HeatTreatments.GetSize()) {
        treatment = g.HeatTreatments[value];
        if (treatment) name = treatment->name;
    } else if (value < 0 && -(value + 1) < defaultSystem.HeatTreatments.GetSize()) {
        treatment = defaultSystem.HeatTreatments[-(value + 1)];
        if (treatment) {
            if (&g != &defaultSystem) name = "::";
            name += treatment->name;
        }
    }
    g.HeatTreatment = treatment;
    g.HeatTreatmentName = name;
}

int indexOf(const myCArray<CVXHeatTreatment*>& list, const CVXHeatTreatment* treatment)
{
    for (int i = 0; i < list.GetSize(); ++i)
        if (list[i] == treatment) return i;
    return -1;
}

int heatTreatmentIndex(const CVXGibbs& g)
{
    if (!g.HeatTreatment) return kNoHeatTreatment;
    if (const int own = indexOf(g.HeatTreatments, g.HeatTreatment); own >= 0) return own;
    const CVXGibbs& defaultSystem = app().defaultGibbs;
    if (&g != &defaultSystem)
        if (const int shared = indexOf(defaultSystem.HeatTreatments, g.HeatTreatment); shared >= 0) return -(shared + 1);
    return kNoHeatTreatment;
}

} // namespace

bool VXC_SetGlobalParameter(int code, int value)
{
    return vx::api::guardedExport("VXC_SetGlobalParameter", false, [&] {
        CVXGibbs& g = current();
        switch (code) {
        case kIgnoredSwitch:
            return true;
        case kHeatTreatmentByIndex:
            selectHeatTreatment(g, value);
            return true;
        case kCelsiusSwitch:
            value = value != 0 ? 1 : 0;
            break;
        default:
            break;
        }
        if (!g.SetGlobalParameter(code, value)) return unknownCode();
        // A shorter update interval takes effect at once.
        if (code == kUpdateEvery && g.StepCounter > value) g.StepCounter = value;
        return true;
    });
}

bool VXC_GetGlobalParameter(int code, int* out)
{
    return vx::api::guardedExport("VXC_GetGlobalParameter", false, [&] {
        const CVXGibbs& g = current();
        switch (code) {
        case kIgnoredSwitch:
            return true;
        case kHeatTreatmentByIndex:
            *out = heatTreatmentIndex(g);
            return true;
        case kLastParaVariationOff:
            *out = g.varyParaConstraints ? 0 : 1;
            return true;
        case kLastParaVariationOn:
            *out = g.varyParaConstraints ? 1 : 0;
            return true;
        default:
            break;
        }
        int value = 0;
        if (!g.GetGlobalParameter(code, value)) return unknownCodeGuarded("Exception caught in GetVariable()");
        *out = value;
        return true;
    });
}

bool VXC_SetGlobalDoubleParameter(int code, double value)
{
    return vx::api::guardedExport("VXC_SetGlobalDoubleParameter", false, [&] {
        CVXGibbs& g = current();
        if (code == kCelsiusSwitch) {
            // Truncated: 0.7 clears the switch.
            g.KineticTemperaturesInCelsius = std::trunc(value) != 0.0 ? 1 : 0;
            return true;
        }
        if (code == kStepWidth && g.stepType == kDefectDensityStep) value = std::fabs(value);
        if (isIntegerCarriedAsDouble(code)) value = std::trunc(value);
        if (!g.SetGlobalDoubleParameter(code, value)) return unknownCode();
        if (refreshesBufferHeader(code)) g.UpdateActiveBufferHeader(2);
        return true;
    });
}

bool VXC_GetGlobalDoubleParameter(int code, double* out)
{
    return vx::api::guardedExport("VXC_GetGlobalDoubleParameter", false, [&] {
        double value = 0.0;
        // The Celsius switch is an integer setting; only its setter is shared.
        if (code == kCelsiusSwitch || !current().GetGlobalDoubleParameter(code, value))
            return unknownCodeGuarded("Exception caught in GetVariable()");
        *out = value;
        return true;
    });
}

bool VXC_SetGlobalHandleParameter(int code, void* value)
{
    return vx::api::guardedExport("VXC_SetGlobalHandleParameter", false, [&] {
        return current().SetGlobalHandleParameter(code, value) || unknownCode();
    });
}

bool VXC_GetGlobalHandleParameter(int code, void** out)
{
    return vx::api::guardedExport("VXC_GetGlobalHandleParameter", false, [&] {
        const CVXGibbs& g = current();
        void* value = nullptr;
        if (!g.GetGlobalHandleParameter(code, value)) return unknownCodeGuarded("Exception caught in GetVariable()");
        // Setting the dependent T0 phase also sets the step phase; reading it
        // answers the dependent phase itself.
        if (code == kT0DependentPhase) value = g.StepDepT0PhaseHandle.unchecked();
        *out = value;
        return true;
    });
}

bool VXC_SetGlobalIndexParameter(int code, int value)
{
    return vx::api::guardedExport("VXC_SetGlobalIndexParameter", false, [&] {
        return current().SetGlobalIndexParameter(code, value) || unknownCode();
    });
}

bool VXC_GetGlobalIndexParameter(int code, int* out)
{
    return vx::api::guardedExport("VXC_GetGlobalIndexParameter", false, [&] {
        std::intptr_t value = 0;
        if (!current().GetGlobalIndexParameter(code, value))
            return unknownCodeGuarded("Exception caught in GetVariable()");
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
