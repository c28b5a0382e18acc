// The Gibbs system as a whole: construction, reset, destruction, the registry
// of live systems and the small system-level operations.
#include "gibbs/CVXGibbs.h"

#include "numerics/CVXSolverWorkArea.h"
#include "app/CVX_coreApp.h"
#include "mse/SimpleMse.h"
#include "phase/CVXPhase.h"
#include "precipitation/CVXHeatTreatment.h"
#include "precipitation/CVXPrecipitationDomain.h"
#include "equilibrium/CVXSolidTransformation.h"

#include "expr/CVXGlobalArray.h"
#include "expr/CVXGlobalTable.h"
#include "io/category.h"
#include "io/print.h"
#include "kinetics/CVXKineticAccelerator.h"

#include "kernel_helpers.h"

#include <cmath>
#include <deque>
#include <exception>
#include <map>
#include <utility>

namespace {

// Every live system in construction order, and the subscribers' hooks.
struct LiveSystemRegistry
{
    std::deque<CVXGibbs*> systems;
    std::map<int, std::pair<CVXGibbs::RegistryHook, CVXGibbs::RegistryHook>> hooks;
};

LiveSystemRegistry& registry()
{
    static LiveSystemRegistry r;
    return r;
}

template <class T>
void deleteAll(myCArray<T*>& pointers)
{
    for (int i = 0; i < pointers.GetSize(); ++i) delete pointers[i];
    pointers.SetSize(0);
}

} // namespace

// ---- registry ----

QList<CVXGibbs*> CVXGibbs::LiveSystems()
{
    const auto& systems = registry().systems;
    return QList<CVXGibbs*>(systems.begin(), systems.end());
}

bool CVXGibbs::IsLiveSystem(const CVXGibbs* gibbs)
{
    for (const CVXGibbs* g : registry().systems)
        if (g == gibbs) return true;
    return false;
}

void CVXGibbs::AddRegistryHooks(int key, RegistryHook created, RegistryHook destroyed)
{
    registry().hooks[key] = {std::move(created), std::move(destroyed)};
}

void CVXGibbs::RemoveRegistryHooks(int key) { registry().hooks.erase(key); }

// ---- construction and destruction ----

CVXGibbs::CVXGibbs()
{
    LiveSystemRegistry& r = registry();
    r.systems.push_back(this);
    for (auto& [key, hooks] : r.hooks)
        if (hooks.first) hooks.first(*this);
    Reset();
    SetVariableValue("x", 0.0, false);
}

CVXGibbs::~CVXGibbs()
{
    LiveSystemRegistry& r = registry();
    for (auto it = r.systems.begin(); it != r.systems.end(); ++it) {
        if (*it == this) {
            r.systems.erase(it);
            break;
        }
    }
    // A destructor must not throw: a failing hook or reset is reported and
    // the rest of the system is released all the same.
    auto guarded = [](const auto& step) {
        try {
            step();
        } catch (const std::exception& e) {
            vx::io::print(vx::io::Error, "Gibbs system destruction: ", e.what(), vx::io::endl);
        } catch (...) {
            vx::io::print(vx::io::Error, "Gibbs system destruction: unknown exception", vx::io::endl);
        }
    };
    guarded([&] {
        for (auto& [key, hooks] : r.hooks)
            if (hooks.second) hooks.second(*this);
    });
    guarded([&] {
        Reset();
        RemoveDiffusionData();
        RemovePhysicalData();
    });
    ReleaseSolverWorkArea();
    deleteAll(CompositionControl);
    deleteAll(Functions);
    deleteAll(PrecipitationDomains);
    deleteAll(HeatTreatments);
    deleteAll(Transformations);
    deleteAll(GlobalTables);
    deleteAll(GlobalArrays);
}

void CVXGibbs::ReleaseSolverWorkArea()
{
    if (SolverWorkArea && OwnsSolverWorkArea) delete SolverWorkArea;
    SolverWorkArea = nullptr;
}

// ---- reset ----

int CVXGibbs::Reset()
{
    // 1: the phases, successor first.
    DeletePhaseList();

    // 2: plain members.
    Temperature = 1273.15;
    TemperatureOffset = 0.0;
    LastEvalTemperature = -1.0;
    SimulationTime = 0.0;
    Pressure = 101325.0;
    LastEvalPressure = -1.0;
    CalcStatus = 0;
    SystemGibbsEnergy = SystemEntropy = SystemConfigEntropy = MolarMass = 0.0;
    SolverStepNorm = SolverResidualNorm = 0.0;
    SolverIterations = 0;
    ExtraIteration = CalculationRunning = false;
    ActiveBuffer = -1;
    ActiveState = -1;

    CalcMode = NumActivePhases = NumPhases = NumSelectedElements = 0;
    NumLinkedFunctionsTotal = SolverSize = 0;
    NumPrimaryUnknowns = NumMultipliers = SetupPhaseTotal = WorkAreaCount = NumSignUnknowns = 0;
    TotalSiteFractionUnknowns = TotalTrapRows = TotalSublatticeRows = TotalTrapUnknowns = 0;
    TotalFixedElementRows = NumPotentialUnknowns = SinglePhaseSolve = 0;
    TemperatureUnknown = ElementAmountUnknown = false;
    StepElement = 1;
    ComponentFlags.SetSize(0);
    VacancyIndex = -1;
    ReferenceElement = -1;
    DensityParameterIndex = -1;

    for (CVXPhaseTracker* tracker :
         {&RefPhase, &PrecPhase, &PrecPhase1, &LastSwitchedPhase, &LastActivatedPhase, &DefectPhase,
          &StepSolPhaseHandle, &StepParentT0PhaseHandle, &StepDepT0PhaseHandle, &SearchTargetPhaseHandle,
          &SearchParentPhaseHandle, &ScheilDepPhaseHandle})
        tracker->clear();
    SwitchCount = 0;
    TestResult = 0;
    LastSegmentIndex = -1;
    DefaultMolarVolume = 7e-6;

    stepContinue = true;
    stepFlags = 0;
    stepType = 0xFFFFFFFFu;
    stepElement = -1;
    t0ForceParentComposition = false;
    t0DfmOffsetValue = 0.0;
    stepInWeightPercent = stepInCelsius = 0;
    stepValue = rangeStart = firstPassValue = rangeStop = stepWidth = 0.0;
    initialStepContent = initialReferenceContent = stepTemperature = 0.0;
    varyGlobalComposition = reverseSortOrder = varyParaConstraints = 0;
    initialEquilibriumFound = false;
    maxTemperatureStep = 20.0;
    stepFactor = 0.0;
    temperatureIndependent = 0;
    temperatureStep = boundaryContent = boundaryTemperature = 0.0;
    previousBoundaryContent = previousBoundaryTemperature = 0.0;
    searchIterations = 10;
    searchElement = -1;
    searchOption = 1;
    t0SearchOption = 1;
    searchTemperatureLimit = 1000.0;
    t0SearchOffset = 0.0;
    scheilStartTemperature = 1550.0;
    scheilStopTemperature = 1000.0;
    scheilStepWidth = 1.0;
    minimumLiquidFraction = 0.01;
    scheilFlags = 0;
    backDiffusion.SetSize(0);
    anyBackDiffusion = false;
    DormantAsFixed = false;

    TimeStep = 0.0;
    DfmCompensationRate = 0.03;
    KineticRunFlag = 0;
    UseKineticAccelerator = 0;
    UseWeightedDiffusion = 1;
    UseOscillationDamping = 1;
    IgnoreDatabaseTemperatureLimits = 0;
    MassBalanceTolerance = 0.0;
    StopNucleationFraction = 1e-8;
    SimulationEndTime = 1e24;
    SimulationEndTemperature = 273.15;
    ManualTimeStep = 1.0;
    TimeStepIncreaseFactor = 0.0;
    AutomaticTimeStep = 1;
    InitialTimeStep = 1e-12;
    MaximumTimeStep = 1e24;
    HistoryDepth = 10;
    HistoryFilled = HistoryPosition = 0;
    AccumulatedComputationTime = 0.0;
    Displacement = AccumulatedPlasticStrain = AccumulatedEquivalentStrain = 0.0;
    ElasticStrain = ElasticStrainRate = PlasticStrainRate = DynamicStressLoad = 0.0;
    TemperatureControl = 0;
    IsothermalTemperature = 600.0;
    TemperatureGradient = -100.0;
    HeatTreatment = nullptr;
    KineticTemperaturesInCelsius = 1;
    HeatTreatmentName.Empty();
    MaxTemperatureChangePerStep = 10.0;
    KineticWorkValue = 0.0;
    SegmentEndReached = false;
    KineticWorkWord = 0;
    StartStateIndex = -1;
    UpdateEvery = 100;
    StoreEveryMode = 10;
    StoreEveryCount = 1;
    StoreEveryLinear = 1.0;
    StoreEveryLog = 1.02;
    LastStoreTime = LastUpdateTime = 0.0;
    StepCounter = 0;
    StartFlags = 4;
    NucleationScaleFactor = 1.2;
    ActivePrecipitationDomain = nullptr;
    GrowthDebugSizeClass = 0;
    SegmentStartTime = SegmentEndTime = 0.0;

    TTPEndTime = 1e16;
    TTPStartTemperature = 1173.15;
    TTPStopTemperature = 473.15;
    TTPDeltaT = 25.0;
    TTPContinuousCooling = 0;
    TTPMinTDot = 0.001;
    TTPMaxTDot = 1000.0;
    TTPDeltaTDotFactor = 5.0;
    TTPStopFraction = 0.1;
    TTPWorkWord1 = TTPWorkWord2 = 0;
    TTPWorkTemperatures.SetSize(0);
    TTPWorkRates.SetSize(0);
    DistributionListingMode = DistributionListingClasses = 0;
    DistributionListingMin = DistributionListingMax = 0.0;

    MaxEcdfChangeReduction = 0.01;
    MaxInitialNucleationDensity = 1e15;
    MinParticlesToNucleate = 1.0;
    MaxNucleationDensityIncreaseRate = 1e6;
    MaxDfmChangeDueToIsFactor = 200.0;
    MaxElementContentChangeByNucleation = 0.05;
    MaxRadiusChangeGrowth = 0.2;
    MaxRadiusChangeShrink = 0.75;
    MaxVolumeChangeGrowth = 0.2;
    MaxVolumeChangeShrink = 0.5;
    MaxElementContentChangeInPrecipitate = 0.1;
    MaxElementContentChangeInMatrix = 0.2;
    MaxElementContentChangeByCompositionControl = 0.1;
    MaxDfmChange = 0.2;
    UnnamedLimit1 = 0.0;
    UnnamedLimit2 = 5e-10;
    MaxAccumulatedStrainChange = 0.05;
    MaxVacancySiteFractionChange = 0.25;
    MaxDislocationDensityChange = 0.25;
    MaxDislocationDensityChange2 = 1.0;
    MaxSubgrainDiameterChange = 0.25;
    MaxTwinFractionChange = 0.02;
    MaxGrainDiameterChange = 0.25;
    MaxGrainDiameterChangeGrowth = 0.05;
    MaxGrainDiameterChangeShrink = 0.75;
    MaxRecrystallisedFractionChange = 0.05;
    MaxStressLoadFractionChangeRelaxation = 0.01;
    MaxStressLoadFractionChangeDisplacement = 0.25;
    MaxRecrystallisedFractionChangeNucleation = 0.1;
    MaxRecrystallisationInitialNucleationDensity = 1000.0;
    MaxRecrystallisationDensityIncreaseFactor = 2.0;
    MaxPartitioningRatioChange = 0.25;
    MaxStandardDeviationChange = 1e8;
    MaxInterstitialVacancyChange = 0.01;
    MinDfmForGrowthCorrection = 100.0;
    MaxVolumeFractionOnDissolve = 0.05;
    GrainSizeClasses = 101;
    KineticWorkFlag1 = false;
    NegativeDfmDiffusionReduction = 1.0;
    KeptSetting = 1e-6;
    KeptSwitch = 1;
    KineticWorkFlag2 = false;
    KineticCounter1 = KineticCounter2 = 0;
    KineticWorkWord2 = 0;
    KineticWorkValue2 = 0.0;

    RefPhaseAmountFromBalance = 0;
    SiteEquationsWithoutAmount = 1;
    SystemRouteSiteFractions = 0;
    FourthEquationSwitch = 1;
    GlobalMinimumCheck = 1;
    UnknownFlags.SetSize(0);
    MinSiteFraction = 1e-64;
    EquationScale = 1e-5;
    TemperatureStepLimit = 1.0;
    NewtonMode = 2;
    AnalyticJacobian = true;
    AccuracyExponent = 7;
    IterationLimit = 150;
    TrapsFollowSiteFractions = true;
    Verbose = false;
    RunningOptionBits = -1;

    t0DfmOffset.SetFuncDesc("0.0", this);
    EpsDot.SetFuncDesc("0.0", this);
    StressLoad.SetFuncDesc("0.0", this);
    TTPBuffer.Gibbs = this;
    VerificationRecords.Owner = this;

    // 3: the work area.
    ReleaseSolverWorkArea();

    // 4-7: element data.
    RemoveDiffusionData();
    RemovePhysicalData();
    Elements.SetSize(0);
    ElementContentChange.SetSize(0);
    SystemChemicalPotentials.SetSize(0);
    emit elementsChanged();
    deleteAll(CompositionControl);
    for (int i = 0; i < CompositionTables.GetSize(); ++i) CompositionTables[i].Values.SetSize(0);
    CompositionTables.SetSize(0);
    ActiveCompositionTable = 0;
    StepElementMode = 1;

    // 8-14: phases, owned records and buffers.
    RemoveAllPhases();
    deleteAll(Transformations);
    deleteAll(GlobalTables);
    emit tableNamesChanged();
    deleteAll(GlobalArrays);
    emit arraysChanged();
    deleteAll(HeatTreatments);
    deleteAll(PrecipitationDomains);
    emit precipitationDomainsChanged();
    TTPBuffer.Clear();

    // 15: the kinetic accelerator, set up anew and restarted.
    SetupKineticAccelerator(true);

    // 16, 17
    StringVariableRegExp = "(:{2})?\\w+";
    SimpleMse = std::make_unique<core::SimpleMse>(*this);
    return 1;
}

void CVXGibbs::SetupKineticAccelerator(bool restart)
{
    if (!KineticAccelerator) KineticAccelerator = std::make_unique<CVXKineticAccelerator>();
    KineticAccelerator->Setup(this, 1000, 500);
    if (restart) KineticAccelerator->Restart();
}

void CVXGibbs::DeletePhaseList()
{
    for (CVXPhase* phase = PhaseList.unchecked(); phase;) {
        CVXPhase* const next = phase->Next.unchecked();
        delete phase;
        phase = next;
    }
    PhaseList.clear();
}

int CVXGibbs::RemoveAllPhases()
{
    DeletePhaseList();
    NumActivePhases = 0;
    NumPhases = 0;
    CurrentLine.RemoveAllLines();
    StateLines.RemoveAllLines();
    Buffers.clear();
    BufferNames.SetSize(0);
    StateNames.SetSize(0);
    ActiveBuffer = -1;
    return 1;
}

int CVXGibbs::RemoveDiffusionData()
{
    for (CVXPhase* phase = PhaseList.unchecked(); phase; phase = phase->Next.unchecked()) phase->RemoveDiffusionData();
    return 1;
}

int CVXGibbs::RemovePhysicalData()
{
    for (CVXPhase* phase = PhaseList.unchecked(); phase; phase = phase->Next.unchecked()) phase->RemovePhysicalData();
    DensityParameterIndex = -1;
    return 1;
}

int CVXGibbs::SetupDiffusionData()
{
    RemoveDiffusionData();
    for (CVXPhase* phase = PhaseList.unchecked(); phase; phase = phase->Next.unchecked()) {
        phase->SetupDiffusionData(phase->Parent);
        // The mobility magnetic correction of the phase's root phase.
        if (OwnsSolverWorkArea && DataMgr) {
            CVXPhase* root = phase;
            while (root->Parent.unchecked()) root = root->Parent.unchecked();
            const char* rootName = root->DBPhase.Name;
            double alpha = 0.0;
            phase->MagneticAlpha = DataMgr->GetMagneticAlpha(rootName, alpha) ? alpha : 0.0;
            phase->MagneticAlpha2.SetSize(Elements.GetSize());
            for (int i = 0; i < Elements.GetSize(); ++i)
                phase->MagneticAlpha2[i] = DataMgr->GetMagneticAlpha2(rootName, Elements[i].Name);
        }
    }
    return 1;
}

int CVXGibbs::SetupPhysicalData()
{
    RemovePhysicalData();
    for (CVXPhase* phase = PhaseList.unchecked(); phase; phase = phase->Next.unchecked())
        phase->SetupPhysicalData(phase->Parent);
    DensityParameterIndex = DataMgr ? DataMgr->GetPhysicalParameterIndex("DP") : -1;
    return 1;
}

void CVXGibbs::StoreCurrentValues()
{
    if (CurrentLine.GetNumLines() < 1) CurrentLine.InsertLine(0);
    CurrentLine.StoreLine(0, *this);
    for (CVXPhase* phase = PhaseList.unchecked(); phase; phase = phase->Next.unchecked()) {
        if (phase->BufferLines.GetNumLines() < 1) phase->BufferLines.InsertLine(0);
        phase->BufferLines.StoreLine(0, *phase);
    }
}

bool CVXGibbs::TestValidExpression(const char* text)
{
    double value = 0.0;
    const bool valid = text && GetCalcVariable(text, value, true, false, -2, -1) == 1;
    TestResult = valid ? 1 : 0;
    return valid;
}

std::int32_t CVXGibbs::GetKernelFlags() const { return static_cast<std::int32_t>(App->flags); }

void CVXGibbs::SetKernelFlags(std::int32_t mask) { App->flags |= static_cast<std::uint32_t>(mask); }

void CVXGibbs::ClearKernelFlags(std::int32_t mask) { App->flags &= ~static_cast<std::uint32_t>(mask); }

// ---- precipitation domains ----

CVXPrecipitationDomain* CVXGibbs::GetPrecipitationDomain(int index) const
{
    return index >= 0 && index < PrecipitationDomains.GetSize() ? PrecipitationDomains[index] : nullptr;
}

int CVXGibbs::GetPrecipitationDomainIndex(const char* name) const
{
    if (!name) return -1;
    for (int i = 0; i < PrecipitationDomains.GetSize(); ++i)
        if (CompareNoCase(PrecipitationDomains[i]->Name.GetString(), name) == 0) return i;
    return -1;
}

// ---- rounding ----

double RoundToSignificantDigits(double& value, std::int32_t digits)
{
    if (value == 0.0) return 0.0;
    const double magnitude = std::fabs(value);
    const int t = static_cast<int>(std::trunc(std::log10(magnitude)));
    const double b = std::pow(10.0, digits - t);
    const double c = magnitude * b;
    const double r = c - std::floor(c);
    const double rounded = r >= 0.5 ? (c - r + 1.0) / b : (c - r) / b;
    value = std::copysign(rounded, value);
    return r;
}
