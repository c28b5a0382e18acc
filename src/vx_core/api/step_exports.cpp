// The exports of the stepped calculations and searches on the current Gibbs
// system, each with its stored settings. They always compute on the calling
// thread; the busy word is set while they run.
#include "api/export_guard.h"
#include "api/vx_core.h"
#include "app/CVX_coreApp.h"
#include "gibbs/CVXGibbs.h"
#include "app/busy_scope.h"

namespace {

constexpr int kScheil = 100;
constexpr int kNormalReport = 0x40000;
constexpr int kForceParentComposition = 0x1;

CVXGibbs& current() { return *CVX_coreApp::instance().currentGibbs; }

} // namespace

int VXC_CalcEquilibriumStep(int synchronous)
{
    return vx::api::guardedExport("VXC_CalcEquilibriumStep", 0, [&] {
        const vx::app::BusyScope busy;
        CVXGibbs& g = current();
        const bool scheil = g.stepType == kScheil;
        return g.CalcEquilibriumStep(static_cast<int>(g.stepType), g.stepElement,
                                     (scheil ? g.ScheilDepPhaseHandle : g.StepSolPhaseHandle).unchecked(),
                                     g.StepDepT0PhaseHandle.unchecked(), g.StepParentT0PhaseHandle.unchecked(),
                                     g.t0DfmOffset.GetCurrentValue(true), g.minimumLiquidFraction,
                                     scheil ? g.scheilStartTemperature : g.rangeStart,
                                     scheil ? g.scheilStopTemperature : g.rangeStop,
                                     scheil ? g.scheilStepWidth : g.stepWidth, nullptr, nullptr, g.stepFlags,
                                     synchronous);
    });
}

int VXC_CalcSolubilityTemperature(int /*synchronous*/)
{
    return vx::api::guardedExport("VXC_CalcSolubilityTemperature", 1, [] {
        const vx::app::BusyScope busy;
        CVXGibbs& g = current();
        const int result = g.CalcSolubilityTemperature(g.SearchTargetPhaseHandle.unchecked(), 0);
        if (result == 0)
            CVX_coreApp::instance().NotifyCalculationEnd(CVX_coreApp::EquilibriumResultEvent, g.CalcStatus);
        return result;
    });
}

int VXC_CalcSolubilityElementContent(int /*synchronous*/)
{
    return vx::api::guardedExport("VXC_CalcSolubilityElementContent", 1, [] {
        const vx::app::BusyScope busy;
        CVXGibbs& g = current();
        return g.CalcSolubilityElementContent(g.SearchTargetPhaseHandle.unchecked(), CVXPhaseHandle(), g.searchElement,
                                              kNormalReport);
    });
}

int VXC_CalcT0Temperature(int /*unused*/)
{
    return vx::api::guardedExport("VXC_CalcT0Temperature", 1, [] {
        const vx::app::BusyScope busy;
        CVXGibbs& g = current();
        return g.CalcT0Temperature(g.SearchParentPhaseHandle.unchecked(), g.SearchTargetPhaseHandle.unchecked(),
                                   g.t0SearchOffset,
                                   kNormalReport | (g.t0SearchOption ? kForceParentComposition : 0));
    });
}

int VXC_CalcPartitionRatio()
{
    return vx::api::guardedExport("VXC_CalcPartitionRatio", 0, [] {
        const vx::app::BusyScope busy;
        return current().CalcPartitionRatios();
    });
}
