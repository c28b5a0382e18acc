// The global parameters: members of the current Gibbs system that the
// exported set and get functions reach by code.
#include "gibbs/CVXGibbs.h"

#include "app/CVX_coreApp.h"
#include "kinetics/CVXKineticAccelerator.h"
#include "phase/CVXPhase.h"
#include "precipitation/CVXHeatTreatment.h"

#include <cmath>
#include <iterator>

namespace {

struct DoubleCode
{
    int code;
    double CVXGibbs::*member;
};

struct IntCode
{
    int code;
    std::int32_t CVXGibbs::*member;
};

// Plain double members, read and written alike.
constexpr DoubleCode kDoubleCodes[] = {
    {10, &CVXGibbs::MinSiteFraction},
    {200, &CVXGibbs::rangeStart},
    {201, &CVXGibbs::rangeStop},
    {202, &CVXGibbs::stepWidth},
    {205, &CVXGibbs::stepTemperature},
    {210, &CVXGibbs::maxTemperatureStep},
    {300, &CVXGibbs::scheilStartTemperature},
    {301, &CVXGibbs::scheilStopTemperature},
    {302, &CVXGibbs::scheilStepWidth},
    {306, &CVXGibbs::minimumLiquidFraction},
    {411, &CVXGibbs::searchTemperatureLimit},
    {420, &CVXGibbs::t0SearchOffset},
    {1000, &CVXGibbs::SimulationEndTime},
    {1005, &CVXGibbs::ManualTimeStep},
    {1007, &CVXGibbs::InitialTimeStep},
    {1008, &CVXGibbs::MaximumTimeStep},
    {1015, &CVXGibbs::IsothermalTemperature},
    {1022, &CVXGibbs::StoreEveryLinear},
    {1023, &CVXGibbs::StoreEveryLog},
    {1041, &CVXGibbs::TimeStepIncreaseFactor},
    {1042, &CVXGibbs::TemperatureGradient},
    {1045, &CVXGibbs::MaxTemperatureChangePerStep},
    {1060, &CVXGibbs::NucleationScaleFactor},
    {1070, &CVXGibbs::MassBalanceTolerance},
    {1071, &CVXGibbs::StopNucleationFraction},
    {1100, &CVXGibbs::MaxInitialNucleationDensity},
    {1101, &CVXGibbs::MaxElementContentChangeByNucleation},
    {1102, &CVXGibbs::MaxNucleationDensityIncreaseRate},
    {1103, &CVXGibbs::MinParticlesToNucleate},
    {1105, &CVXGibbs::MaxDfmChangeDueToIsFactor},
    {1106, &CVXGibbs::MinDfmForGrowthCorrection},
    {1107, &CVXGibbs::MaxVolumeFractionOnDissolve},
    {1110, &CVXGibbs::MaxRadiusChangeGrowth},
    {1111, &CVXGibbs::MaxRadiusChangeShrink},
    {1114, &CVXGibbs::MaxVolumeChangeGrowth},
    {1115, &CVXGibbs::MaxVolumeChangeShrink},
    {1116, &CVXGibbs::MaxVacancySiteFractionChange},
    {1117, &CVXGibbs::MaxAccumulatedStrainChange},
    {1118, &CVXGibbs::MaxDislocationDensityChange},
    {1119, &CVXGibbs::MaxDislocationDensityChange2},
    {1120, &CVXGibbs::MaxSubgrainDiameterChange},
    {1121, &CVXGibbs::MaxTwinFractionChange},
    {1122, &CVXGibbs::MaxGrainDiameterChange},
    {1123, &CVXGibbs::MaxGrainDiameterChangeGrowth},
    {1124, &CVXGibbs::MaxGrainDiameterChangeShrink},
    {1125, &CVXGibbs::MaxRecrystallisedFractionChange},
    {1126, &CVXGibbs::MaxRecrystallisedFractionChangeNucleation},
    {1127, &CVXGibbs::MaxRecrystallisationInitialNucleationDensity},
    {1128, &CVXGibbs::MaxRecrystallisationDensityIncreaseFactor},
    {1129, &CVXGibbs::MaxElementContentChangeInPrecipitate},
    {1130, &CVXGibbs::MaxElementContentChangeInMatrix},
    {1131, &CVXGibbs::MaxElementContentChangeByCompositionControl},
    {1132, &CVXGibbs::MaxInterstitialVacancyChange},
    {1133, &CVXGibbs::MaxPartitioningRatioChange},
    {1134, &CVXGibbs::MaxStandardDeviationChange},
    {1135, &CVXGibbs::MaxDfmChange},
    {1136, &CVXGibbs::UnnamedLimit1},
    {1137, &CVXGibbs::NegativeDfmDiffusionReduction},
    {1138, &CVXGibbs::MaxStressLoadFractionChangeRelaxation},
    {1139, &CVXGibbs::MaxStressLoadFractionChangeDisplacement},
    {1141, &CVXGibbs::KeptSetting},
    {1143, &CVXGibbs::DfmCompensationRate},
    {1150, &CVXGibbs::DistributionListingMin},
    {1151, &CVXGibbs::DistributionListingMax},
    {1200, &CVXGibbs::TTPStartTemperature},
    {1201, &CVXGibbs::TTPStopTemperature},
    {1202, &CVXGibbs::TTPEndTime},
    {1210, &CVXGibbs::TTPDeltaT},
    {1220, &CVXGibbs::TTPMinTDot},
    {1221, &CVXGibbs::TTPMaxTDot},
    {1222, &CVXGibbs::TTPDeltaTDotFactor},
    {1225, &CVXGibbs::TTPStopFraction},
};

// Plain integer members, read and written alike.
constexpr IntCode kIntCodes[] = {
    {21, &CVXGibbs::NewtonMode},
    {22, &CVXGibbs::RefPhaseAmountFromBalance},
    {24, &CVXGibbs::SiteEquationsWithoutAmount},
    {25, &CVXGibbs::SystemRouteSiteFractions},
    {26, &CVXGibbs::FourthEquationSwitch},
    {27, &CVXGibbs::GlobalMinimumCheck},
    {203, &CVXGibbs::stepElement},
    {215, &CVXGibbs::stepFlags},
    {400, &CVXGibbs::searchIterations},
    {410, &CVXGibbs::searchElement},
    {412, &CVXGibbs::searchOption},
    {421, &CVXGibbs::t0SearchOption},
    {1006, &CVXGibbs::AutomaticTimeStep},
    {1010, &CVXGibbs::TemperatureControl},
    {1020, &CVXGibbs::UpdateEvery},
    {1021, &CVXGibbs::StoreEveryCount},
    {1024, &CVXGibbs::StoreEveryMode},
    {1030, &CVXGibbs::StartFlags},
    {1144, &CVXGibbs::UseWeightedDiffusion},
    {1145, &CVXGibbs::UseKineticAccelerator},
    {1148, &CVXGibbs::UseOscillationDamping},
    {1149, &CVXGibbs::IgnoreDatabaseTemperatureLimits},
    {1152, &CVXGibbs::DistributionListingClasses},
    {1153, &CVXGibbs::DistributionListingMode},
    {1250, &CVXGibbs::StepElementMode},
};

constexpr int kDefectDensityStep = 3;
constexpr int kNoHeatTreatment = 100000;

// Settings that the header of the active buffer keeps a copy of.
bool isBufferHeaderCode(int code)
{
    switch (code) {
    case 200: case 201: case 202: case 203: case 204: case 205: case 206: case 207: case 209: case 210: case 215:
    case 305: case 310:
        return true;
    default:
        return false;
    }
}

// Integer settings of the kinetic accelerator carried by the double functions.
bool isIntegerCarriedAsDouble(int code) { return code >= 1160 && code <= 1164; }

int indexOf(const myCArray<CVXHeatTreatment*>& list, const CVXHeatTreatment* treatment)
{
    for (int i = 0; i < list.GetSize(); ++i)
        if (list[i] == treatment) return i;
    return -1;
}

template <class Table>
auto findCode(const Table& table, int code) -> decltype(&table[0])
{
    for (const auto& entry : table)
        if (entry.code == code) return &entry;
    return nullptr;
}

} // namespace

bool CVXGibbs::SetGlobalParameter(int code, int value)
{
    bool known = true;
    if (const IntCode* entry = findCode(kIntCodes, code)) {
        this->*(entry->member) = value;
    } else {
        switch (code) {
        case 20:
            AnalyticJacobian = value != 0;
            break;
        case 100:
            CompositionUnit = value;
            if (ActiveCompositionTable >= 0 && ActiveCompositionTable < CompositionTables.GetSize())
                CompositionTables[ActiveCompositionTable].Unit = value;
            break;
        case 204:
            stepType = static_cast<std::uint32_t>(value);
            break;
        case 23:
            // Accepted for old scripts; the switch no longer exists.
            break;
        case 1016:
            SelectHeatTreatment(value);
            break;
        case 1025:
            KineticTemperaturesInCelsius = value != 0 ? 1 : 0;
            break;
        case 1205:
            TTPContinuousCooling = value;
            break;
        default:
            known = false;
        }
    }
    // A shorter update interval takes effect at once.
    if (code == 1020 && StepCounter > value) StepCounter = value;
    if (known && isBufferHeaderCode(code)) UpdateActiveBufferHeader(2);
    return known;
}

bool CVXGibbs::GetGlobalParameter(int code, int& value) const
{
    if (const IntCode* entry = findCode(kIntCodes, code)) {
        value = this->*(entry->member);
        return true;
    }
    switch (code) {
    case 20: value = AnalyticJacobian ? 1 : 0; return true;
    case 23: return true; // accepted, nothing to read
    case 100: value = CompositionUnit; return true;
    case 101: value = varyGlobalComposition; return true;
    case 102: value = varyParaConstraints; return true;
    case 1016: value = HeatTreatmentIndex(); return true;
    case 204: value = static_cast<int>(stepType); return true;
    case 1025: value = KineticTemperaturesInCelsius; return true;
    case 1205: value = TTPContinuousCooling; return true;
    default: return false;
    }
}

bool CVXGibbs::SetGlobalDoubleParameter(int code, double value)
{
    if (code == 202 && stepType == kDefectDensityStep) value = std::fabs(value);
    if (isIntegerCarriedAsDouble(code)) value = std::trunc(value);
    bool known = true;
    if (const DoubleCode* entry = findCode(kDoubleCodes, code)) {
        this->*(entry->member) = value;
        // The smallest site fraction is one of the phases' conditions.
        if (entry->member == &CVXGibbs::MinSiteFraction) HandPhaseConditions();
    } else {
        switch (code) {
        case 1001:
            SimulationEndTemperature = KineticTemperaturesInCelsius == 1 ? value + 273.15 : value;
            break;
        case 1025:
            // Truncated first: 0.7 clears the switch.
            KineticTemperaturesInCelsius = std::trunc(value) != 0.0 ? 1 : 0;
            break;
        case 1146:
            GrainSizeClasses = static_cast<std::int32_t>(value);
            break;
        default:
            known = code >= 1160 && code <= 1166 && KineticAccelerator;
            if (known) KineticAccelerator->settings[code - 1160] = value;
        }
    }
    if (known && isBufferHeaderCode(code)) UpdateActiveBufferHeader(2);
    return known;
}

bool CVXGibbs::GetGlobalDoubleParameter(int code, double& value) const
{
    if (const DoubleCode* entry = findCode(kDoubleCodes, code)) {
        value = this->*(entry->member);
        return true;
    }
    switch (code) {
    case 1001:
        value = KineticTemperaturesInCelsius == 1 ? SimulationEndTemperature - 273.15 : SimulationEndTemperature;
        return true;
    case 1146:
        value = GrainSizeClasses;
        return true;
    default:
        if (code >= 1160 && code <= 1166 && KineticAccelerator) {
            value = KineticAccelerator->settings[code - 1160];
            return true;
        }
        return false;
    }
}

bool CVXGibbs::SetGlobalHandleParameter(int code, void* value)
{
    auto phase = [&] { return GetCheckedPhase(static_cast<CVXPhase*>(value)).unchecked(); };
    switch (code) {
    case 206: StepSolPhaseHandle = phase(); break;
    case 207: {
        CVXPhase* const p = phase();
        StepSolPhaseHandle = p;
        StepDepT0PhaseHandle = p;
        break;
    }
    case 208: StepParentT0PhaseHandle = phase(); break;
    case 305: ScheilDepPhaseHandle = phase(); break;
    case 310: {
        const auto* flagsIn = static_cast<const std::int32_t*>(value);
        backDiffusion.SetSize(Elements.GetSize());
        for (int i = 0; i < Elements.GetSize(); ++i) backDiffusion[i] = flagsIn ? flagsIn[i] : 0;
        break;
    }
    case 405: SearchTargetPhaseHandle = phase(); break;
    case 406: SearchParentPhaseHandle = phase(); break;
    // The name is left as it was: a treatment given by pointer is taken as is.
    case 1017: HeatTreatment = static_cast<CVXHeatTreatment*>(value); break;
    case 1018:
        EpsDot.SetFuncDesc(value ? static_cast<const char*>(value) : "0.0", this, false, true);
        PlasticStrainRate = EpsDot.GetCurrentValue(true);
        break;
    case 1019:
        StressLoad.SetFuncDesc(value ? static_cast<const char*>(value) : "0.0", this, false, true);
        DynamicStressLoad = StressLoad.GetCurrentValue(true);
        break;
    default: return false;
    }
    if (isBufferHeaderCode(code)) UpdateActiveBufferHeader(2);
    return true;
}

bool CVXGibbs::GetGlobalHandleParameter(int code, void*& value) const
{
    switch (code) {
    case 206: value = StepSolPhaseHandle.unchecked(); return true;
    case 207: value = StepDepT0PhaseHandle.unchecked(); return true;
    case 208: value = StepParentT0PhaseHandle.unchecked(); return true;
    case 305: value = ScheilDepPhaseHandle.unchecked(); return true;
    case 310: value = const_cast<std::int32_t*>(backDiffusion.GetData()); return true;
    case 405: value = SearchTargetPhaseHandle.unchecked(); return true;
    case 406: value = SearchParentPhaseHandle.unchecked(); return true;
    case 1017: value = HeatTreatment; return true;
    case 1018: value = const_cast<char*>(EpsDot.GetFuncDesc()); return true;
    case 1019: value = const_cast<char*>(StressLoad.GetFuncDesc()); return true;
    default: return false;
    }
}

bool CVXGibbs::SetGlobalIndexParameter(int code, std::intptr_t value)
{
    if (code != 1040) return false;
    StartStateIndex = static_cast<std::int32_t>(value);
    return true;
}

bool CVXGibbs::GetGlobalIndexParameter(int code, std::intptr_t& value) const
{
    if (code != 1040) return false;
    value = StartStateIndex;
    return true;
}

bool CVXGibbs::SetGlobalFunctionParameter(int code, const char* text)
{
    if (code != 209) return false;
    t0DfmOffset.SetFuncDesc(text ? text : "0.0", this, false, true);
    UpdateActiveBufferHeader(2);
    return true;
}

bool CVXGibbs::GetGlobalFunctionParameter(int code, CVXString& text) const
{
    if (code != 209) return false;
    text = t0DfmOffset.GetFuncDesc();
    return true;
}

void CVXGibbs::SelectHeatTreatment(int index)
{
    CVXGibbs& defaultSystem = CVX_coreApp::instance().defaultGibbs;
    CVXHeatTreatment* treatment = nullptr;
    CVXString name;
    if (index >= 0 && index < HeatTreatments.GetSize()) {
        treatment = HeatTreatments[index];
        if (treatment) name = treatment->name;
    } else if (index < 0 && -(index + 1) < defaultSystem.HeatTreatments.GetSize()) {
        treatment = defaultSystem.HeatTreatments[-(index + 1)];
        if (treatment) {
            // The name finds the treatment again after the lists change
            // (ResolveHeatTreatment); a node's reference to one of the
            // default system's is marked as such.
            if (this != &defaultSystem) name = "::";
            name += treatment->name;
        }
    }
    HeatTreatment = treatment;
    HeatTreatmentName = name;
}

int CVXGibbs::HeatTreatmentIndex() const
{
    if (!HeatTreatment) return kNoHeatTreatment;
    if (const int own = indexOf(HeatTreatments, HeatTreatment); own >= 0) return own;
    const CVXGibbs& defaultSystem = CVX_coreApp::instance().defaultGibbs;
    if (this != &defaultSystem)
        if (const int shared = indexOf(defaultSystem.HeatTreatments, HeatTreatment); shared >= 0) return -(shared + 1);
    return kNoHeatTreatment;
}
