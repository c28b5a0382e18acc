// Text reports of a Gibbs system's settings: the kinetic and TTP simulation
// settings, the TTP buffer and the step calculation. Each report refills one
// process-wide text and returns its characters.
#include "gibbs/CVXGibbs.h"

#include "phase/CVXPhase.h"
#include "states/info_topics.h"

#include <QByteArray>

namespace {


constexpr double kZeroCelsius = 273.15;

CVXString& reportText()
{
    static CVXString text;
    return text;
}

const char* yesNo(bool on) { return on ? "yes" : "no"; }

// An empty heat treatment is shown, never stored, as an illegal index.
const char* heatTreatmentName(const CVXString& name) { return name.IsEmpty() ? "*** illegal index ***" : name.GetString(); }

struct Limit
{
    const char* label;
    double CVXGibbs::*value;
};

// The numerical limits of the kinetic time-step control, in report order.
constexpr Limit kPrecipitationLimits[] = {
    {"maximum ecdf change reduction                  ", &CVXGibbs::MaxEcdfChangeReduction},
    {"maximum initial nucleation density             ", &CVXGibbs::MaxInitialNucleationDensity},
    {"minimum particles to nucleate                  ", &CVXGibbs::MinParticlesToNucleate},
    {"maximum nucleation density increase rate       ", &CVXGibbs::MaxNucleationDensityIncreaseRate},
    {"maximum dfm change due to is_factor change     ", &CVXGibbs::MaxDfmChangeDueToIsFactor},
    {"maximum element content change by nucleation   ", &CVXGibbs::MaxElementContentChangeByNucleation},
    {"maximum radius change during growth            ", &CVXGibbs::MaxRadiusChangeGrowth},
    {"maximum radius change during shrink            ", &CVXGibbs::MaxRadiusChangeShrink},
    {"maximum volume change during growth            ", &CVXGibbs::MaxVolumeChangeGrowth},
    {"maximum volume change during shrink            ", &CVXGibbs::MaxVolumeChangeShrink},
    {"maximum vacancy site fraction change in matrix ", &CVXGibbs::MaxVacancySiteFractionChange},
    {"maximum element content change in matrix       ", &CVXGibbs::MaxElementContentChangeInMatrix},
    {"maximum element content change by comp.control ", &CVXGibbs::MaxElementContentChangeByCompositionControl},
    {"maximum element content change in precipitate  ", &CVXGibbs::MaxElementContentChangeInPrecipitate},
    {"maximum dfm change                             ", &CVXGibbs::MaxDfmChange},
    {"maximum standard deviation change              ", &CVXGibbs::MaxStandardDeviationChange},
    {"maximum partitioning ratio change              ", &CVXGibbs::MaxPartitioningRatioChange},
    {"diffusion reduction for negative driving force ", &CVXGibbs::NegativeDfmDiffusionReduction},
    {"maximum interstitial vacancy change            ", &CVXGibbs::MaxInterstitialVacancyChange},
};

constexpr Limit kMicrostructureLimits[] = {
    {"maximum accumulated strain change in matrix    ", &CVXGibbs::MaxAccumulatedStrainChange},
    {"maximum grain diameter change in matrix SC     ", &CVXGibbs::MaxGrainDiameterChange},
    {"maximum grain diameter change growth MC        ", &CVXGibbs::MaxGrainDiameterChangeGrowth},
    {"maximum grain diameter change shrink MC        ", &CVXGibbs::MaxGrainDiameterChangeShrink},
    {"maximum subgrain diameter change in matrix     ", &CVXGibbs::MaxSubgrainDiameterChange},
    {"maximum twin fraction change in matrix         ", &CVXGibbs::MaxTwinFractionChange},
    {"maximum rexx fraction change in matrix         ", &CVXGibbs::MaxRecrystallisedFractionChange},
    {"maximum stress load fraction change (relax.)   ", &CVXGibbs::MaxStressLoadFractionChangeRelaxation},
    {"maximum stress load fraction change (displ.)   ", &CVXGibbs::MaxStressLoadFractionChangeDisplacement},
    {"maximum rexx initial nucleation density        ", &CVXGibbs::MaxRecrystallisationInitialNucleationDensity},
    {"maximum rexx nucleation density increase factor", &CVXGibbs::MaxRecrystallisationDensityIncreaseFactor},
    {"maximum rexx fraction change during nucleation ", &CVXGibbs::MaxRecrystallisedFractionChangeNucleation},
    {"maximum dislocation density change in matrix   ", &CVXGibbs::MaxDislocationDensityChange},
    {"maximum dislocation density change in matrix MC", &CVXGibbs::MaxDislocationDensityChange2},
};

constexpr int kTemperatureIsothermal = 0;
constexpr int kTemperatureContinuous = 2;
constexpr int kTemperatureFromHeatTreatment = 10;
constexpr int kStartReset = 0x4;
constexpr int kStartLoad = 0x8;
constexpr int kStoreCounter = 20;
constexpr int kStoreLogarithmic = 10;
constexpr int kStoreLinear = 1;

constexpr std::uint32_t kStepTemperature = 1;
constexpr std::uint32_t kStepContent = 2;
constexpr std::uint32_t kStepDefectDensity = 3;
constexpr std::uint32_t kStepPhaseBoundary = 4;
constexpr std::uint32_t kStepTemperatureOnly = 5;
constexpr std::uint32_t kStepT0 = 6;
constexpr std::uint32_t kStepScheil = 100;
constexpr std::int32_t kFlagWeightPercent = 0x2;
constexpr std::int32_t kFlagCelsius = 0x4;
constexpr std::int32_t kFlagParaConstraints = 0x20;
constexpr std::int32_t kFlagLogarithmic = 0x800;
constexpr std::int32_t kReportedFlagBits = 0x3FFFFFFF;

const char* stepTypeText(std::uint32_t type)
{
    switch (type) {
    case kStepTemperature: return "vary temperature";
    case kStepContent: return "vary element content";
    case kStepDefectDensity: return "vary defect density";
    case kStepPhaseBoundary: return "follow phase boundary, vary element content";
    case kStepTemperatureOnly: return "vary temperature without equilibrium";
    case kStepT0: return "follow T0-temperature, vary element content";
    case kStepScheil: return "Scheil calculation, vary temperature";
    default: return nullptr;
    }
}

} // namespace

const char* CVXGibbs::WriteOutKineticInfoForSimulation()
{
    CVXString& t = reportText();
    t = "\n";
    t.AppendFormat("simulation end time: %g s\n", SimulationEndTime);
    t.AppendFormat("simulation end temp: %g C (%g K)", SimulationEndTemperature, SimulationEndTemperature + kZeroCelsius);

    t += "\ntime step control: ";
    if (AutomaticTimeStep) {
        t += "automatic\n";
        t.AppendFormat("   initial time step: %g\n", InitialTimeStep);
        t.AppendFormat("   maximum time step: %g\n", MaximumTimeStep);
    } else {
        t += "manual\n";
        t.AppendFormat("   manual time step: %g\n", ManualTimeStep);
        t.AppendFormat("   time step increase factor: %g\n", TimeStepIncreaseFactor);
    }

    t += "\nsimulation temperature: ";
    t += "\n   kinetic temperatures in: ";
    t += KineticTemperaturesInCelsius ? "C" : "K";
    t += "\n   temperature control: ";
    switch (TemperatureControl) {
    case kTemperatureIsothermal:
        t += "isothermal\n";
        t.AppendFormat("   isothermal temperature: %g\n", IsothermalTemperature);
        break;
    case kTemperatureContinuous:
        t += "continuous\n";
        t.AppendFormat("   starting temperature: %g\n", IsothermalTemperature);
        t.AppendFormat("   temperature gradient: %g\n", TemperatureGradient);
        t.AppendFormat("   maximum T-step: %g\n", MaxTemperatureChangePerStep);
        break;
    case kTemperatureFromHeatTreatment:
        t += "from tm treatment\n";
        t.AppendFormat("   tm treatment: %s\n", heatTreatmentName(HeatTreatmentName));
        t.AppendFormat("   maximum T-step: %g\n", MaxTemperatureChangePerStep);
        break;
    default: break;
    }

    t += "\ndeformation control: ";
    t += "\n   eps_dot: ";
    const double strainRate = EpsDot.GetCurrentValue(true);
    const double stressLoad = StressLoad.GetCurrentValue(true);
    if (strainRate == 0.0 && stressLoad == 0.0 && TemperatureControl == kTemperatureFromHeatTreatment) {
        t += "from tm treatment\n";
        t.AppendFormat("   tm treatment: %s\n", heatTreatmentName(HeatTreatmentName));
    } else {
        t.AppendFormat("from global eps_dot: value = %s (%g)\n", EpsDot.GetFuncDesc(), strainRate);
        t += "   stress_load: ";
        t.AppendFormat("from global stress load: value = %s (%g)\n", StressLoad.GetFuncDesc(), stressLoad);
    }

    t += "\nstarting conditions: ";
    if (!(StartFlags & (kStartReset | kStartLoad))) t += "none";
    if (StartFlags & kStartReset) t += "reset precipitates";
    if (StartFlags & kStartLoad) {
        t += "load from calc-state";
        const bool valid = StartStateIndex >= 0 && StartStateIndex < StateNames.GetSize();
        t.AppendFormat("\n   calc state: %s", valid ? StateNames[StartStateIndex].GetString() : "");
    }

    t += "\n\nconvergence control: ";
    t.AppendFormat("\n   use weighted prec. diffusion coefficients: %s", yesNo(UseWeightedDiffusion));
    t.AppendFormat("\n   use kinetic simulation accelerator: %s", yesNo(UseKineticAccelerator));
    t.AppendFormat("\n   use oscillation damping: %s", yesNo(UseOscillationDamping));
    t.AppendFormat("\n   ignore temperature limits in database: %s", yesNo(IgnoreDatabaseTemperatureLimits));
    t.AppendFormat("\n   dfm compensation rate: %g", DfmCompensationRate);
    t.AppendFormat("\n   mass balance tolerance: %g", MassBalanceTolerance);
    t.AppendFormat("\n   stop nucleation at number fraction: %g", StopNucleationFraction);
    t.AppendFormat("\n   minimum dfm for growth correction: %g", MinDfmForGrowthCorrection);
    t.AppendFormat("\n   maximum vol fraction on dissolve: %g", MaxVolumeFractionOnDissolve);

    t += "\n   numerical limits: ";
    for (const Limit& limit : kPrecipitationLimits) t.AppendFormat("\n     %s: %g", limit.label, this->*limit.value);
    t += "\n      ---";
    for (const Limit& limit : kMicrostructureLimits) t.AppendFormat("\n     %s: %g", limit.label, this->*limit.value);

    t += "\n\nmiscellaneous: ";
    switch (StoreEveryMode) {
    case kStoreCounter: t.AppendFormat("\n   store-every (%s): %d", "counter", StoreEveryCount); break;
    case kStoreLogarithmic: t.AppendFormat("\n   store-every (%s): %g", "log distance", StoreEveryLog); break;
    case kStoreLinear: t.AppendFormat("\n   store-every (%s): %g", "linear distance", StoreEveryLinear); break;
    default: break; // no storage line for an unknown mode
    }
    t.AppendFormat("\n   update-every: %d", UpdateEvery);
    t += "\n";
    t += "\n";
    return t.GetString();
}

const char* CVXGibbs::WriteOutKineticInfoForTTPSimulation()
{
    CVXString& t = reportText();
    t = "\n";
    t.AppendFormat("ttp-simulation end time: %g s\n", TTPEndTime);
    t.AppendFormat("ttp-simulation starting temperature: %g C (%g K)\n", TTPStartTemperature - kZeroCelsius,
                 TTPStartTemperature);
    t.AppendFormat("ttp-simulation stop temperature    : %g C (%g K)\n", TTPStopTemperature - kZeroCelsius,
                 TTPStopTemperature);
    t += "\ncalculation control: ";
    if (TTPContinuousCooling) {
        t += "continuous cooling\n";
        t.AppendFormat("   minimum T-dot: %g\n", TTPMinTDot);
        t.AppendFormat("   maximum T-dot: %g\n", TTPMaxTDot);
        t.AppendFormat("   delta-T-dot factor: %g\n", TTPDeltaTDotFactor);
    } else {
        t += "isothermal\n";
        t.AppendFormat("   delta T: %g\n", TTPDeltaT);
    }
    t += "\noptions: ";
    if (TTPStopFraction > 0.0) {
        t += "stop if N decreased: yes\n";
        t.AppendFormat("   stop at fraction: %g\n", TTPStopFraction);
    } else {
        t += "stop if N decreased: no\n";
    }
    t += "\n";
    t += "\n";
    return t.GetString();
}

const char* CVXGibbs::WriteOutTTPBufferContents()
{
    CVXString& t = reportText();
    t = "\n";
    t.AppendFormat("num records in ttp-buffer: %d\n", static_cast<int>(TTPBuffer.Records.size()));
    t += "\n";
    // A record with a cooling rate comes from a continuous-cooling run.
    for (const CVXTTPRecord& record : TTPBuffer.Records)
        t.AppendFormat("   %g (%g)\t%s\t%d\n", record.temperature, record.temperature - kZeroCelsius,
                     record.coolingRate != 0.0 ? "continuous" : "isothermal", static_cast<int>(record.times.size()));
    t += "\n";
    return t.GetString();
}

const char* CVXGibbs::WriteOutStepInfo()
{
    CVXString& t = reportText();
    t = "Current step calculation settings:\n";
    const char* type = stepTypeText(stepType);
    t.AppendFormat("type: %s", type ? type : "*** unknown ***");
    if (!type) return t.GetString();

    const bool buffer = ActiveBuffer >= 0 && ActiveBuffer < BufferNames.GetSize();
    t.AppendFormat("\nbuffer: %s", buffer ? BufferNames[ActiveBuffer].GetString() : "*** no buffer selected ***");
    if (!buffer) return t.GetString();

    const bool celsius = stepFlags & kFlagCelsius;
    if (stepType == kStepContent) {
        t.AppendFormat("\nvary: %s",
                     (stepFlags & kFlagParaConstraints) ? "para-equilibrium constraints" : "global composition");
        t.AppendFormat("\nat temperature: %g %s", stepTemperature, celsius ? " C" : " K");
    }
    if (stepType == kStepContent || stepType == kStepPhaseBoundary || stepType == kStepT0) {
        const bool known = stepElement >= 1 && stepElement < GetNumElements();
        t.AppendFormat("\nstep element: %s", known ? Elements[stepElement].Name : "*** unknown element ***");
        if (!known) return t.GetString();
    }
    if (stepType == kStepPhaseBoundary || stepType == kStepScheil) {
        CVXPhase* phase = (stepType == kStepScheil ? ScheilDepPhaseHandle : StepSolPhaseHandle).unchecked();
        const QByteArray name = phase ? phase->GetName(0).toLatin1() : QByteArray("*** unknown phase ***");
        t.AppendFormat(stepType == kStepScheil ? "\ndependent phase: %s" : "\nfollowing phase boundary of: %s",
                     name.constData());
        if (!phase) return t.GetString();
    }

    const char* unit = nullptr;
    if (stepType == kStepTemperature || stepType == kStepTemperatureOnly || stepType == kStepScheil)
        unit = celsius ? " C" : " K";
    else if (stepType == kStepDefectDensity)
        unit = "dim. less";
    else
        unit = (stepFlags & kFlagWeightPercent) ? "wt%" : "mf";
    t.AppendFormat("\nrange:  in %s", unit);

    if (stepType == kStepScheil) {
        t.AppendFormat("\nrange start:      %g", scheilStartTemperature);
        t.AppendFormat("\n      stop:       %g", scheilStopTemperature);
        t.AppendFormat("\n      step width: %g", scheilStepWidth);
    } else {
        const bool logarithmic = stepFlags & kFlagLogarithmic;
        t.AppendFormat("\nrange start:      %g", rangeStart);
        t.AppendFormat("\n      stop:       %g", rangeStop);
        t += logarithmic ? "\n      range type: logarithmic" : "\n      range type: linear";
        t.AppendFormat(logarithmic ? "\n      step incr:  %g" : "\n      step width: %g", stepWidth);
    }
    if (stepType == kStepPhaseBoundary) t.AppendFormat("\nmax. T-step: %g", maxTemperatureStep);
    if (stepType == kStepScheil) {
        t += "\nback diffusion for elements: ";
        bool any = false;
        for (int i = 0; i < backDiffusion.GetSize() && i < GetNumElements(); ++i) {
            if (!backDiffusion[i]) continue;
            if (any) t += ", ";
            t += Elements[i].Name;
            any = true;
        }
        if (!any) t += "*** none ***";
        t.AppendFormat("\nminimum liquid-fraction: %g", minimumLiquidFraction);
    }

    if (stepFlags & kReportedFlagBits) {
        t += "\nactive step flags:\n";
        if (stepFlags & 0x1) t += "   append\n";
        if (stepFlags & 0x8) t += "   append without load\n";
        if (stepFlags & 0x100) t += "   inverse sort order\n";
        if (stepFlags & 0x40) t += "   force parent to have dep-phase composition (T0-calc)\n";
    }
    return t.GetString();
}
