// Copies of member groups from another Gibbs system into this one: how the
// system of a calculation node is built from the default system, and how one
// node takes phase states or precipitation domains from another.
#include "gibbs/CVXGibbs.h"

#include "app/CVX_coreApp.h"
#include "gibbs/for_each_phase.h"
#include "phase/CVXPhase.h"
#include "precipitation/CVXHeatTreatment.h"
#include "precipitation/CVXPrecipitationDomain.h"

#include "expr/CVXGlobalArray.h"
#include "expr/CVXGlobalTable.h"
#include "io/category.h"
#include "io/print.h"
#include "kinetics/CVXKineticsMgr.h"

#include "kernel_helpers.h"

#include <algorithm>
#include <cstring>

namespace {

void printMessageLine(const char* text) { vx::io::print(vx::io::Message, text, vx::io::endl); }

bool missingSource(const CVXGibbs* source)
{
    if (source) return false;
    printMessageLine("error: source gibbs non existant");
    return true;
}

// Replaces the owned objects of `target` by copies of those of `source`.
template <class T>
void replaceWithCopies(myCArray<T*>& target, const myCArray<T*>& source)
{
    for (int i = 0; i < target.GetSize(); ++i) delete target[i];
    target.SetSize(0);
    for (int i = 0; i < source.GetSize(); ++i)
        target.SetAtGrow(target.GetSize(), source[i] ? new T(*source[i]) : nullptr);
}

// The phase of the system with exactly this full name (that of `phase`).
CVXPhase* namesakeOf(CVXGibbs& gibbs, CVXPhase* phase)
{
    if (!phase) return nullptr;
    return gibbs.GetPhaseHandleByName(phase->GetName(0).toLatin1().constData(), true).unchecked();
}

} // namespace

// ---- phases ----

int CVXGibbs::CreatePhasesFromDefault()
{
    if (OwnsSolverWorkArea || !App) return 1;
    CVXGibbs& source = App->defaultGibbs;

    RemoveAllPhases();
    for (CVXPhase* phase = source.PhaseList.unchecked(); phase; phase = phase->Next.unchecked())
        if (!CopyPhaseFrom(phase)) return 0;
    NumPhases = source.NumPhases;
    NumActivePhases = source.NumPhases;

    SetupPhaseTotal = 0;
    forEachPhase(*this, [&](CVXPhase& phase) { SetupPhaseTotal += phase.SetupPhase(SetupPhaseTotal); });
    SetupEquationSystem();

    WorkAreaCount = 0;
    NumLinkedFunctionsTotal = 0;
    forEachPhase(*this, [&](CVXPhase& phase) {
        WorkAreaCount += phase.NumUnknowns + phase.NumTrapRows + phase.NumSublatticeRows + phase.NumTrapUnknowns + 1;
        // A phase without parameters of its own reports -1; it adds nothing.
        if (phase.NumLinkedFunctions > 0)
            NumLinkedFunctionsTotal += static_cast<std::uint32_t>(phase.NumLinkedFunctions);
    });
    for (int i = 0; i < Elements.GetSize(); ++i)
        if (i != VacancyIndex && i != ReferenceElement) WorkAreaCount += 2;

    SetupSolverWorkArea(static_cast<unsigned int>(WorkAreaCount + SetupPhaseTotal + 10));
    CreateNewBuffer("_default_");
    return 1;
}

bool CVXGibbs::CopyPhaseProperties(CVXGibbs& source)
{
    CVXPhase* const first = PhaseList.unchecked();
    CVXPhase* const sourceFirst = source.PhaseList.unchecked();
    if (!first && !sourceFirst) return true;
    if (!first || !sourceFirst) {
        printMessageLine("error: phases differ in source and target modules");
        return false;
    }

    // Both lists must name the same phases in the same order before anything
    // is copied.
    CVXPhase* target = first;
    CVXPhase* from = sourceFirst;
    for (; target && from; target = target->Next.unchecked(), from = from->Next.unchecked())
        if (target->GetName(0) != from->GetName(0)) break;
    if (target || from) {
        printMessageLine("error: number of phases differ in source and target modules");
        return false;
    }

    for (target = first, from = sourceFirst; target && from;
         target = target->Next.unchecked(), from = from->Next.unchecked()) {
        if (CompareNoCase(target->FullName, from->FullName) != 0) return false;
        if (target->CopyDataFrom(from) == 0) return false;
    }

    const int common = std::min(Elements.GetSize(), source.Elements.GetSize());
    for (int i = 0; i < common; ++i) {
        Elements[i].MoleFraction = source.Elements[i].MoleFraction;
        Elements[i].WeightPercent = source.Elements[i].WeightPercent;
    }
    SetupEquilibriumVariables();
    SelectReferencePhase();
    return true;
}

// ---- precipitation domains ----

int CVXGibbs::CopyPrecipitationDomains(CVXGibbs& source)
{
    forEachPhase(*this, [](CVXPhase& phase) { phase.KinMgr.PrecDomain = nullptr; });
    ActivePrecipitationDomain = nullptr;
    for (int i = 0; i < PrecipitationDomains.GetSize(); ++i) delete PrecipitationDomains[i];
    PrecipitationDomains.SetSize(0);

    for (int d = 0; d < source.PrecipitationDomains.GetSize(); ++d) {
        CVXPrecipitationDomain* const from = source.PrecipitationDomains[d];
        // A domain whose matrix has no namesake here could hold neither a
        // kinetics manager nor trap records: it is left out.
        CVXPhase* const matrix = from ? namesakeOf(*this, from->matrixPhase.unchecked()) : nullptr;
        if (!matrix) continue;

        CVXPrecipitationDomain* const domain =
            GetPrecipitationDomain(CreatePrecipitationDomain(from->Name.GetString(), matrix));
        if (!domain) continue;
        matrix->KinMgr.PrecDomain = domain;
        domain->SettingsFlag = from->SettingsFlag;
        domain->SettingsValue1 = from->SettingsValue1;
        domain->SettingsValue2 = from->SettingsValue2;

        for (const auto& reference : from->Phases) {
            CVXPhase* const sourcePhase = reference ? reference->unchecked() : nullptr;
            CVXPhase* const phase = namesakeOf(*this, sourcePhase);
            if (!phase) continue;
            domain->AddPhase(phase);
            phase->KinMgr.PrecDomain = domain;
            if (CVXPhase* const kineticMatrix = namesakeOf(*this, sourcePhase->KinMgr.KineticMatrix.unchecked()))
                phase->KinMgr.KineticMatrix = kineticMatrix;
        }

        // The solute traps of the matrix, field by field; each trap phase is
        // looked up again by the stored name among this system's phases.
        const std::vector<struct_Solute_Trap>& sourceTraps = from->matrixPhase.unchecked()->KinMgr.fsd_traps;
        std::vector<struct_Solute_Trap>& traps = matrix->KinMgr.fsd_traps;
        traps.resize(sourceTraps.size());
        for (size_t t = 0; t < traps.size(); ++t) {
            struct_Solute_Trap& trap = traps[t];
            const struct_Solute_Trap& s = sourceTraps[t];
            trap.CopyValuesFrom(s);
            for (size_t e = 0; e < std::size(trap.expressions); ++e) {
                if (!trap.expressions[e].GetContext()) trap.expressions[e].SetContext(this);
                trap.expressions[e] = s.expressions[e];
            }
            CVXPhase* const trapPhase = GetPhaseHandleByName(s.phaseName.GetString(), true).unchecked();
            trap.phase = trapPhase;
            if (trapPhase) trap.phaseName = trapPhase->GetName(0).toLatin1().constData();
        }
        domain->UpdatePrecipitates();
    }
    emit precipitationDomainsChanged();
    return 1;
}

// ---- variables, functions, tables and arrays ----

int CVXGibbs::CopyVariables(const CVXGibbs* source)
{
    if (missingSource(source)) return 0;
    Variables = source->Variables;
    StringVariableNames.Copy(source->StringVariableNames);
    StringVariableValues.Copy(source->StringVariableValues);
    return 1;
}

int CVXGibbs::CopyFunctions(const CVXGibbs* source)
{
    if (missingSource(source)) return 0;
    FunctionNames.Copy(source->FunctionNames);
    FunctionComments.Copy(source->FunctionComments);
    replaceWithCopies(Functions, source->Functions);
    // Each copy works on this system's names from now on.
    for (int i = 0; i < Functions.GetSize(); ++i)
        if (Functions[i]) Functions[i]->SetContext(this);
    return 1;
}

int CVXGibbs::CopyTables(const CVXGibbs* source)
{
    if (missingSource(source)) return 0;
    replaceWithCopies(GlobalTables, source->GlobalTables);
    return 1;
}

int CVXGibbs::CopyGlobalArrays(const CVXGibbs* source)
{
    if (missingSource(source)) return 0;
    replaceWithCopies(GlobalArrays, source->GlobalArrays);
    emit arraysChanged();
    return 1;
}

// ---- kinetic-run settings and the heat treatment ----

int CVXGibbs::CopyKineticSettings(CVXGibbs& source)
{
    const CVXGibbs& s = source;
    DfmCompensationRate = s.DfmCompensationRate;
    KineticRunFlag = s.KineticRunFlag;
    UseKineticAccelerator = s.UseKineticAccelerator;
    UseWeightedDiffusion = s.UseWeightedDiffusion;
    UseOscillationDamping = s.UseOscillationDamping;
    IgnoreDatabaseTemperatureLimits = s.IgnoreDatabaseTemperatureLimits;
    MassBalanceTolerance = s.MassBalanceTolerance;
    StopNucleationFraction = s.StopNucleationFraction;
    SimulationEndTime = s.SimulationEndTime;
    SimulationEndTemperature = s.SimulationEndTemperature;
    ManualTimeStep = s.ManualTimeStep;
    CurrentManualTimeStep = s.CurrentManualTimeStep;
    TimeStepIncreaseFactor = s.TimeStepIncreaseFactor;
    AutomaticTimeStep = s.AutomaticTimeStep;
    InitialTimeStep = s.InitialTimeStep;
    MaximumTimeStep = s.MaximumTimeStep;
    HistoryDepth = s.HistoryDepth;
    HistoryFilled = s.HistoryFilled;
    HistoryPosition = s.HistoryPosition;
    AccumulatedComputationTime = s.AccumulatedComputationTime;
    // The expressions are parsed again for this system.
    if (!EpsDot.GetContext()) EpsDot.SetContext(this);
    if (!StressLoad.GetContext()) StressLoad.SetContext(this);
    EpsDot = s.EpsDot;
    StressLoad = s.StressLoad;
    Displacement = s.Displacement;
    AccumulatedPlasticStrain = s.AccumulatedPlasticStrain;
    AccumulatedEquivalentStrain = s.AccumulatedEquivalentStrain;
    ElasticStrain = s.ElasticStrain;
    ElasticStrainRate = s.ElasticStrainRate;
    PlasticStrainRate = s.PlasticStrainRate;
    DynamicStressLoad = s.DynamicStressLoad;
    TemperatureControl = s.TemperatureControl;
    IsothermalTemperature = s.IsothermalTemperature;
    TemperatureGradient = s.TemperatureGradient;
    KineticTemperaturesInCelsius = s.KineticTemperaturesInCelsius;
    MaxTemperatureChangePerStep = s.MaxTemperatureChangePerStep;
    KineticWorkValue = s.KineticWorkValue;
    SegmentEndReached = s.SegmentEndReached;
    KineticWorkWord = s.KineticWorkWord;
    StartStateIndex = s.StartStateIndex;
    UpdateEvery = s.UpdateEvery;
    StoreEveryMode = s.StoreEveryMode;
    StoreEveryCount = s.StoreEveryCount;
    StoreEveryLinear = s.StoreEveryLinear;
    StoreEveryLog = s.StoreEveryLog;
    LastStoreTime = s.LastStoreTime;
    LastUpdateTime = s.LastUpdateTime;
    StepCounter = s.StepCounter;
    StartFlags = s.StartFlags;
    CompositionUnit = s.CompositionUnit;
    NucleationScaleFactor = s.NucleationScaleFactor;

    // A pointer into the source's list would dangle once the source deletes
    // its treatments (a reset of the default system frees them under every
    // node), so the treatment is taken over by name. The source's own
    // treatment is named as seen from here: "::" marks one of the default
    // system.
    HeatTreatmentName = s.HeatTreatmentName;
    HeatTreatment = nullptr;
    if (const CVXHeatTreatment* const treatment = s.HeatTreatment; treatment && &source != this) {
        const auto holds = [treatment](const CVXGibbs& gibbs) {
            for (int i = 0; i < gibbs.HeatTreatments.GetSize(); ++i)
                if (gibbs.HeatTreatments[i] == treatment) return true;
            return false;
        };
        const bool ofDefault = App && holds(App->defaultGibbs) && &App->defaultGibbs != this;
        if (ofDefault) {
            HeatTreatmentName = "::";
            HeatTreatmentName += treatment->name;
        } else if (holds(source)) {
            HeatTreatmentName = treatment->name;
        }
    }
    ResolveHeatTreatment();
    return 1;
}

CVXHeatTreatment* CVXGibbs::ResolveHeatTreatment()
{
    if (!HeatTreatmentName.IsEmpty()) HeatTreatment = CVXHeatTreatment::Find(*this, HeatTreatmentName.GetString());
    return HeatTreatment;
}
