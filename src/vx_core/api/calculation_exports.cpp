// The exports of the thermodynamic-function managers and of the quantities a
// calculation of the current Gibbs system produces. The engine operations
// report their own exception texts; the guard only keeps anything else from
// crossing the C boundary.
#include "api/export_guard.h"
#include "api/phase_argument.h"
#include "api/vx_core.h"
#include "app/CVX_coreApp.h"
#include "gibbs/CVXGibbs.h"
#include "gibbs/for_each_phase.h"
#include "phase/CVXPhase.h"

namespace {

using vx::api::guardedExport;

CVXGibbs* current() { return CVX_coreApp::instance().currentGibbs; }

const TThermFktMgr* asManager(void* handle) { return static_cast<const TThermFktMgr*>(handle); }

// A quantity of the system; `failure` when there is none or it throws.
template <class Body>
double systemValue(const char* function, double failure, Body body)
{
    return guardedExport(function, failure, [&] {
        CVXGibbs* g = current();
        return g ? static_cast<double>(body(*g)) : failure;
    });
}

template <class Result, class Body>
Result phaseValue(const char* function, void* handle, Result failure, Body body)
{
    return guardedExport(function, failure, [&]() -> Result {
        CVXPhase* phase = vx::api::plainPhase(handle);
        return phase ? static_cast<Result>(body(*phase)) : failure;
    });
}

} // namespace

// ---- thermodynamic-function managers ----

void* VXC_GetThermFktMgrHandle(int type, void* phase, int index)
{
    return guardedExport("VXC_GetThermFktMgrHandle", static_cast<void*>(nullptr), [&]() -> void* {
        return current()->GetThermFktMgrHandle(type, static_cast<CVXPhase*>(phase), index);
    });
}

int VXC_GetTFM_NumFunctions(void* manager)
{
    return guardedExport("VXC_GetTFM_NumFunctions", -1,
                         [&] { return current()->GetTFM_NumFunctions(asManager(manager)); });
}

const char* VXC_GetTFM_FunctionData(void* manager, int index, int options, void** phase)
{
    return guardedExport("VXC_GetTFM_FunctionData", static_cast<const char*>(nullptr), [&] {
        CVXPhase* owner = nullptr;
        const char* text = current()->GetTFM_FunctionData(asManager(manager), index, options, phase ? &owner : nullptr);
        if (text && phase) *phase = owner;
        return text;
    });
}

bool VXC_SetTFM_FunctionData(void* manager, int index, const char* text, int kind)
{
    return guardedExport("VXC_SetTFM_FunctionData", false,
                         [&] { return current()->SetTFM_FunctionData(asManager(manager), index, text, kind); });
}

int VXC_LookupTFM_Function(void* manager, const char* name, const char* constituents, int order, int element)
{
    return guardedExport("VXC_LookupTFM_Function", -1, [&] {
        return current()->LookupTFM_Function(asManager(manager), name, constituents, order, element);
    });
}

int VXC_AppendTFM_Parameter(const char* statement, int kind, char** error)
{
    if (error) *error = nullptr;
    return guardedExport("VXC_AppendTFM_Parameter", 0,
                         [&] { return current()->AppendTFM_Parameter(statement, kind, nullptr); });
}

// ---- calculation status, temperature, pressure and time ----

int VXC_GetCalcStatus()
{
    return guardedExport("VXC_GetCalcStatus", 1, [] { return static_cast<int>(current()->CalcStatus); });
}

double VXC_SetTemperature(double T, int update)
{
    return systemValue("VXC_SetTemperature", 0.0, [&](CVXGibbs& g) { return g.SetTemperature(T, (update & 0xFF) != 0); });
}

double VXC_GetTemperature()
{
    return systemValue("VXC_GetTemperature", -1.0, [](CVXGibbs& g) { return g.EffectiveTemperature(); });
}

double VXC_GetBaseTemperature()
{
    return systemValue("VXC_GetBaseTemperature", -1.0, [](CVXGibbs& g) { return g.Temperature; });
}

double VXC_GetExcessTemperature()
{
    return systemValue("VXC_GetExcessTemperature", -1.0, [](CVXGibbs& g) { return g.TemperatureOffset; });
}

double VXC_SetBaseTemperature(double T)
{
    if (CVXGibbs* g = current()) g->Temperature = T;
    return T;
}

double VXC_SetExcessTemperature(double T)
{
    if (CVXGibbs* g = current()) g->TemperatureOffset = T;
    return T;
}

double VXC_SetPressure(double p, int update)
{
    return systemValue("VXC_SetPressure", 0.0, [&](CVXGibbs& g) { return g.SetPressure(p, update != 0); });
}

double VXC_GetPressure()
{
    return systemValue("VXC_GetPressure", 0.0, [](CVXGibbs& g) { return g.Pressure; });
}

double VXC_SetSimulationTime(double t)
{
    if (CVXGibbs* g = current()) g->SimulationTime = t;
    return t;
}

double VXC_GetSimulationTime()
{
    return systemValue("VXC_GetSimulationTime", 0.0, [](CVXGibbs& g) { return g.SimulationTime; });
}

// ---- system quantities ----

double VXC_GetMolarGibbsEnergy()
{
    return systemValue("VXC_GetMolarGibbsEnergy", 0.0, [](CVXGibbs& g) { return g.SystemGibbsEnergy; });
}

double VXC_GetEpsDotValue()
{
    // The plastic part is the cached value of the deformation-rate expression.
    return systemValue("VXC_GetEpsDotValue", 0.0,
                       [](CVXGibbs& g) { return g.ElasticStrainRate + g.PlasticStrainRate; });
}

double VXC_GetMolarMass()
{
    return systemValue("VXC_GetMolarMass", 0.0, [](CVXGibbs& g) { return g.MolarMass; });
}

double VXC_GetMolarVolume()
{
    return systemValue("VXC_GetMolarVolume", 0.0, [](CVXGibbs& g) {
        if (g.DensityParameterIndex < 0) return g.DefaultMolarVolume;
        double volume = 0.0;
        forEachPhase(g, [&](const CVXPhase& phase) {
            if (!(phase.flags & CVXPhase::FlagSuspended)) volume += phase.f * phase.GetMolarVolume();
        });
        return volume;
    });
}

double VXC_GetMolarMassOfPhase(void* phase)
{
    return guardedExport("VXC_GetMolarMassOfPhase", 0.0, [&] {
        const CVXPhaseHandle p = CVXGibbs::GetCheckedPhase(static_cast<CVXPhase*>(phase));
        return p ? p->GetMolarMass() : 0.0;
    });
}

double VXC_GetMolarVolumeOfPhase(void* phase)
{
    return guardedExport("VXC_GetMolarVolumeOfPhase", 0.0, [&] {
        const CVXPhaseHandle p = CVXGibbs::GetCheckedPhase(static_cast<CVXPhase*>(phase));
        return p ? p->GetMolarVolume() : 0.0;
    });
}

double VXC_GetTracerDiffusionCoefficient(int element)
{
    return systemValue("VXC_GetTracerDiffusionCoefficient", 0.0,
                       [&](CVXGibbs& g) { return g.GetTracerDiffusionCoefficient(element); });
}

double VXC_GetChemicalDiffusionCoefficient(int element, int element2)
{
    return systemValue("VXC_GetChemicalDiffusionCoefficient", 0.0,
                       [&](CVXGibbs& g) { return g.GetChemicalDiffusionCoefficient(element, element2); });
}

double VXC_GetIntrinsicDiffusionCoefficient(int element, int element2)
{
    return systemValue("VXC_GetIntrinsicDiffusionCoefficient", 0.0,
                       [&](CVXGibbs& g) { return g.GetIntrinsicDiffusionCoefficient(element, element2); });
}

double VXC_GetL1kjCoefficient(int element, int element2)
{
    return systemValue("VXC_GetL1kjCoefficient", 0.0,
                       [&](CVXGibbs& g) { return g.GetL1kjCoefficient(element, element2); });
}

double VXC_GetGlobalChemicalPotential(int element)
{
    return systemValue("VXC_GetGlobalChemicalPotential", 0.0,
                       [&](CVXGibbs& g) { return g.GetGlobalChemicalPotential(element); });
}

double VXC_GetGlobalReducedChemicalPotential(int element)
{
    return systemValue("VXC_GetGlobalReducedChemicalPotential", 0.0,
                       [&](CVXGibbs& g) { return g.GetGlobalReducedChemicalPotential(element); });
}

double VXC_GetExtrapolatedChemPot(int element, double x)
{
    return systemValue("VXC_GetExtrapolatedChemPot", 0.0,
                       [&](CVXGibbs& g) { return g.GetExtrapolatedChemPot(element, x); });
}

double VXC_GetExtrapolatedReducedChemPot(int element, double x)
{
    return systemValue("VXC_GetExtrapolatedReducedChemPot", 0.0,
                       [&](CVXGibbs& g) { return g.GetExtrapolatedReducedChemPot(element, x); });
}

double VXC_GetExtrapolatedX(int element, double mu)
{
    return systemValue("VXC_GetExtrapolatedX", 0.0, [&](CVXGibbs& g) { return g.GetExtrapolatedX(element, mu); });
}

double VXC_GetExtrapolatedXReduced(int element, double mu)
{
    return systemValue("VXC_GetExtrapolatedXReduced", 0.0,
                       [&](CVXGibbs& g) { return g.GetExtrapolatedXReduced(element, mu); });
}

double VXC_GetDeriveChemPot(int element, int element2)
{
    return systemValue("VXC_GetDeriveChemPot", 0.0, [&](CVXGibbs& g) { return g.GetDeriveChemPot(element, element2); });
}

double VXC_GetDeriveChemPot_2(int element, int element2)
{
    return systemValue("VXC_GetDeriveChemPot_2", 0.0,
                       [&](CVXGibbs& g) { return g.GetDeriveChemPot_2(element, element2); });
}

double VXC_GetReducedDeriveChemPot(int element, int element2)
{
    return systemValue("VXC_GetReducedDeriveChemPot", 0.0,
                       [&](CVXGibbs& g) { return g.GetReducedDeriveChemPot(element, element2); });
}

// ---- phase quantities ----

double VXC_GetEquilibriumVacancyConcentration(void* phase)
{
    return phaseValue("VXC_GetEquilibriumVacancyConcentration", phase, 0.0,
                      [](CVXPhase& p) { return p.GetEquilibriumVacancyConcentration(); });
}

double VXC_GetLatticeVacancyConcentration(void* phase)
{
    return phaseValue("VXC_GetLatticeVacancyConcentration", phase, 0.0,
                      [](CVXPhase& p) { return p.GetLatticeVacancyConcentration(); });
}

int VXC_SetLatticeVacancyConcentration(void* phase, double c)
{
    return phaseValue("VXC_SetLatticeVacancyConcentration", phase, 0,
                      [&](CVXPhase& p) { return p.SetLatticeVacancyConcentration(c); });
}

// The kinetics manager has no composition transfer of its own: the phase's
// operation keeps the flags and updates the dependent quantities.
int VXC_TransferCompositionIntoPhase(void* phase, const double* values, int count)
{
    return phaseValue("VXC_TransferCompositionIntoPhase", phase, 0,
                      [&](CVXPhase& p) { return values ? p.SetPhaseComposition(values, count) : 0; });
}

int VXC_SetPhaseComposition(void* phase, const double* values, int count)
{
    return phaseValue("VXC_SetPhaseComposition", phase, 0,
                      [&](CVXPhase& p) { return values ? p.SetPhaseComposition(values, count) : 0; });
}

double VXC_GetDiffusionMobility(void* phase, int element)
{
    return phaseValue("VXC_GetDiffusionMobility", phase, 0.0,
                      [&](CVXPhase& p) { return p.GetDiffusionMobility(element, false); });
}

double VXC_GetDiffusionCoefficient(void* phase, int element, int element2)
{
    return phaseValue("VXC_GetDiffusionCoefficient", phase, 0.0,
                      [&](CVXPhase& p) { return p.GetChemicalDiffusionCoefficient(element, element2); });
}

double VXC_GetChemicalPotentialInPhase(void* phase, int element)
{
    return phaseValue("VXC_GetChemicalPotentialInPhase", phase, 0.0,
                      [&](CVXPhase& p) { return p.GetChemicalPotential(element, -1); });
}

double VXC_GetExtrapolatedChemPotInPhase(void* phase, int element, double x)
{
    return phaseValue("VXC_GetExtrapolatedChemPotInPhase", phase, 0.0,
                      [&](CVXPhase& p) { return p.GetChemicalPotentialAtFraction(element, x); });
}

double VXC_GetExtrapolatedReducedChemPotInPhase(void* phase, int element, double x)
{
    return phaseValue("VXC_GetExtrapolatedReducedChemPotInPhase", phase, 0.0,
                      [&](CVXPhase& p) { return p.GetExtrapolatedReducedChemPot(element, x); });
}

// Only the precipitate is an argument of the caller that must be given; an
// empty reference selects the precipitate's default matrix, a given one must
// be a live phase.
double VXC_GetCalculatedPlanarSharpInterfaceEnergy(void* phase, void* phase2, int option)
{
    return phaseValue("VXC_GetCalculatedPlanarSharpInterfaceEnergy", phase2, 0.0, [&](CVXPhase& precipitate) {
        const CVXPhaseHandle reference = CVXGibbs::GetCheckedPhase(static_cast<CVXPhase*>(phase));
        if (phase && !reference) return 0.0;
        return precipitate.KinMgr.GetCalculatedInterfaceEnergy(reference, option != 0);
    });
}

double VXC_GetAtomicInteractionEnergy(void* phase, int element, int element2, int option)
{
    return phaseValue("VXC_GetAtomicInteractionEnergy", phase, 0.0, [&](CVXPhase& p) {
        const int n = p.Gibbs ? p.Gibbs->GetNumElements() : 0;
        if (element < 0 || element >= n || element2 < 0 || element2 >= n) return 0.0;
        return p.KinMgr.GetAtomicInteractionEnergy(element, element2, option != 0);
    });
}
