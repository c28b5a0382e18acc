// The value of the stepped quantity of a stepped calculation: the range and
// the direction of the first pass, the turn to the second pass, the next
// value (linear or logarithmic, rounded so that the end of the range is met
// exactly) and what applying a value means for each step type.
#include "gibbs/CVXGibbs.h"
#include "gibbs/for_each_phase.h"

#include "app/CVX_coreApp.h"
#include "numerics/CVXSolverWorkArea.h"
#include "io/category.h"
#include "io/print.h"
#include "phase/CVXPhase.h"

#include <cmath>
#include <cstdint>
#include <utility>

namespace {

constexpr std::int32_t kFirstPass = 0x40000000;
constexpr std::int32_t kTurned = static_cast<std::int32_t>(0x80000000u);
constexpr std::int32_t kInternalBits = kFirstPass | kTurned;
constexpr std::int32_t kLogarithmicRange = 0x800;
// A phase whose boundary is followed: fixed at zero amount with this mark.
constexpr std::uint32_t kBoundaryMark = 0x1000;
constexpr int kParaConstraint = 3;

bool isContentType(std::uint32_t type) { return type == 2 || type == 4 || type == 6; }

// The defect phase's structural defect fraction, evaluated quietly.
double defectDensity(CVXGibbs& gibbs)
{
    CVXPhase* const phase = gibbs.DefectPhase.unchecked();
    return phase ? phase->SiteShareExpression.GetCurrentValue(true) : 0.0;
}

double systemContent(const CVXGibbs& gibbs, int element, bool weightPercent)
{
    double value = 0.0;
    gibbs.GetTotalAmountOfElement(element, value, weightPercent);
    return value;
}

void fixAtZeroWithMark(CVXPhase& phase)
{
    phase.flags &= ~(CVXPhase::FlagActive | CVXPhase::FlagDormant);
    phase.flags |= CVXPhase::FlagFixed | kBoundaryMark;
    phase.f = 0.0;
}

// The step value that a content step starts from: the system content, or
// the para-equilibrium constraint when that is what varies.
void contentStartValue(CVXGibbs& gibbs)
{
    if (gibbs.varyGlobalComposition) {
        gibbs.stepValue = systemContent(gibbs, gibbs.stepElement, gibbs.stepInWeightPercent != 0);
    } else {
        gibbs.GetParaEquilibriumConstraint(gibbs.stepElement, gibbs.stepValue);
    }
}

} // namespace

bool CVXGibbs::GetParaEquilibriumConstraint(int element, double& value) const
{
    for (CVXPhase* phase = PhaseList.unchecked(); phase; phase = phase->Next.unchecked()) {
        if (phase->flags & CVXPhase::FlagSuspended) continue;
        if (element < 0 || element >= phase->IsFixedElementType.GetSize()) continue;
        if (phase->IsFixedElementType[element] != kParaConstraint) continue;
        const double substitutional = GetSubstitutionalElementFraction(true);
        if (substitutional == 0.0 || element >= Elements.GetSize()) return false;
        value = Elements[element].MoleFraction / substitutional;
        return true;
    }
    return false;
}

int CVXGibbs::SetParaEquilibriumConstraint(int element, double value)
{
    forEachPhase(*this, [&](CVXPhase& phase) {
        if (element < 0 || element >= phase.IsFixedElementType.GetSize() || element >= phase.Fixed_X.GetSize()) return;
        if (phase.IsFixedElementType[element] == kParaConstraint) phase.Fixed_X[element] = value;
    });
    return 1;
}

int CVXGibbs::SetStepValue(bool initialise)
{
    auto apply = [this](double value) {
        if (isContentType(stepType)) {
            if (varyGlobalComposition)
                SetTotalAmountOfElement(stepElement, value, stepInWeightPercent != 0, StepElementMode, true, false);
            else
                SetParaEquilibriumConstraint(stepElement, value);
        } else if (stepType == 1 || stepType == 5) {
            Temperature = value;
        } else if (stepType == 3) {
            if (CVXPhase* const phase = DefectPhase.unchecked()) {
                CVXString text;
                text.Format("%12.12e", value);
                phase->SiteShareExpression.SetFuncDesc(text.GetString(), this);
            }
        }
    };
    // Fixes the boundary phase of a type 4 step at zero amount and gives the
    // system a reference phase; false (reported, undone) when none is found.
    auto setupBoundaryPhase = [this](CVXPhase& phase) {
        fixAtZeroWithMark(phase);
        PrecPhase = &phase;
        CVXPhase* const remembered = RefPhase.unchecked();
        if (!SelectReferencePhase()) {
            CVX_coreApp::instance().ReportError("Unable to set a reference-phase. Operation cancelled.");
            RefPhase = remembered;
            phase.flags = (phase.flags & ~(CVXPhase::FlagFixed | kBoundaryMark)) | CVXPhase::FlagActive;
            SetupEquilibriumVariables();
            if (SolverWorkArea) GetSystemVector(SolverWorkArea->Solution.GetData());
            return false;
        }
        AdjustAmountOfRefPhase();
        return true;
    };

    if (initialise) {
        stepFlags &= ~kInternalBits;
        ExtraIteration = true;
        CalcMode = 2;
        NoLimitExtension = false;
        stepFactor = 1.0;
        temperatureIndependent = 0;
        temperatureStep = maxTemperatureStep;
        boundaryContent = boundaryTemperature = previousBoundaryContent = previousBoundaryTemperature = 0.0;
        if (rangeStart > rangeStop) std::swap(rangeStart, rangeStop);
        stepWidth = std::fabs(stepWidth);

        switch (stepType) {
        case 1:
        case 5:
            stepValue = Temperature;
            stepElement = 0;
            break;
        case 3:
            stepValue = defectDensity(*this);
            stepElement = 0;
            break;
        case 4: {
            CVXPhase* const phase = StepSolPhaseHandle.unchecked();
            if (!phase) {
                CVX_coreApp::instance().ReportError("Invalid or no selection of solution phase. Operation cancelled.");
                return 0;
            }
            if (phase->flags & CVXPhase::FlagSuspended) {
                CVXString text;
                text.Format("Sorry, but '%s' is suspended. Operation cancelled.", phase->GetName(0).toLatin1().constData());
                CVX_coreApp::instance().ReportErrorString(text);
                return 0;
            }
            if (!setupBoundaryPhase(*phase)) return 0;
            SetupEquilibriumVariables();
            varyGlobalComposition = 1;
            varyParaConstraints = 0;
            [[fallthrough]];
        }
        case 2:
            if (!varyGlobalComposition) {
                GetParaEquilibriumConstraint(stepElement, stepValue);
                initialStepContent = stepValue;
            } else {
                stepValue = systemContent(*this, stepElement, stepInWeightPercent != 0);
                initialStepContent = systemContent(*this, stepElement, false);
                initialReferenceContent = systemContent(*this, ReferenceElement, false);
                if (rangeStart <= 0.0) rangeStart = 1e-12;
                const double top = stepInWeightPercent ? 99.999999999999 : 0.999999999999;
                if (rangeStop > top) rangeStop = top;
            }
            break;
        case 6: {
            initialStepContent = systemContent(*this, stepElement, false);
            initialReferenceContent = systemContent(*this, ReferenceElement, false);
            stepValue = systemContent(*this, stepElement, stepInWeightPercent != 0);
            CVXPhase* const dependent = StepDepT0PhaseHandle.unchecked();
            CVXPhase* const parent = StepParentT0PhaseHandle.unchecked();
            forEachPhase(*this, [&](CVXPhase& phase) {
                if (&phase == dependent) {
                    phase.flags |= CVXPhase::FlagDormant;
                    phase.f = 0.0;
                } else if (&phase == parent) {
                    phase.flags |= CVXPhase::FlagActive;
                    phase.f = 1.0;
                } else {
                    phase.flags |= CVXPhase::FlagSuspended;
                }
            });
            break;
        }
        default:
            break;
        }
        if (stepType != 3 && rangeStart <= 0.0) rangeStart = 1e-9;
        // A logarithmic range multiplies from its start: 0 or below never moves.
        if ((stepFlags & kLogarithmicRange) && rangeStart <= 0.0) {
            CVX_coreApp::instance().ReportError("*** error *** logarithmic step range needs a positive start");
            return 0;
        }

        if (stepValue <= rangeStart) {
            firstPassValue = stepValue = rangeStart;
            stepFlags |= kFirstPass;
        } else if (stepValue >= rangeStop) {
            firstPassValue = stepValue = rangeStop;
            stepFlags &= ~kFirstPass;
            stepWidth = -stepWidth;
        } else {
            firstPassValue = stepValue;
            stepFlags |= kFirstPass;
        }
        previousBoundaryTemperature = boundaryTemperature = Temperature;
        apply(stepValue);
        if (isContentType(stepType)) previousBoundaryContent = boundaryContent = stepValue;
        ExtraIteration = true;
        return 1;
    }

    // Turns to the second pass: back to the first value, from the state of
    // the first converged step.
    auto turn = [&]() {
        stepFlags &= ~kFirstPass;
        stepValue = firstPassValue;
        stepWidth = -std::fabs(stepWidth);
        stepFactor = 1.0;
        temperatureIndependent = 0;
        if (stepType >= 1 && stepType <= 6) {
            ElementAmountUnknown = false;
            TemperatureUnknown = stepType == 4;
        }
        SetupEquilibriumVariables();
        stepFlags |= kTurned;
        LoadStateRow(initialEquilibriumFound ? 1 : 0);
        if (stepType == 2 && !varyGlobalComposition) SetParaEquilibriumConstraint(stepElement, firstPassValue);
        switch (stepType) {
        case 1:
        case 5:
            stepValue = Temperature;
            break;
        case 3:
            if (CVXPhase* const phase = DefectPhase.unchecked()) {
                phase->SiteShareExpression.SetFuncDesc(phase->SavedSiteShareExpression.GetFuncDesc(), this);
                stepValue = defectDensity(*this);
            }
            break;
        case 4:
            if (CVXPhase* const phase = StepSolPhaseHandle.unchecked()) {
                fixAtZeroWithMark(*phase);
                PrecPhase = phase;
                SelectReferencePhase();
                AdjustAmountOfRefPhase();
            }
            contentStartValue(*this);
            break;
        case 2:
        case 6:
            contentStartValue(*this);
            break;
        default:
            break;
        }
        SetupEquilibriumVariables();
    };

    if (temperatureIndependent) stepValue = systemContent(*this, stepElement, stepInWeightPercent != 0);
    if (stepValue >= rangeStop && (stepFlags & kFirstPass)) turn();

    if (temperatureIndependent) {
        SetTemperature(Temperature + temperatureStep * stepFactor, true);
        if (Temperature <= 273.15 && !(stepFlags & kFirstPass)) {
            temperatureIndependent = 0;
            stepContinue = false;
        }
        ExtraIteration = true;
        return 1;
    }

    // The next value, rounded to 14 significant digits (15 from 1 up) and
    // clamped to the range.
    auto nextValue = [this]() {
        double next = 0.0;
        if (stepFlags & kLogarithmicRange)
            next = stepWidth > 0.0 ? stepValue * stepWidth : stepValue / std::fabs(stepWidth);
        else
            next = stepValue + stepWidth * stepFactor;
        RoundToSignificantDigits(next, 14);
        if (next > rangeStop) next = rangeStop;
        if (next < rangeStart) next = rangeStart;
        return next;
    };
    double next = nextValue();
    // A width below the rounding (or a factor of 1) leaves the value where it
    // is; every later step would then recalculate the same line for ever.
    // At the end of the range in the direction of the pass the loop ends by
    // itself.
    const bool atEnd = stepWidth > 0.0 ? stepValue >= rangeStop : stepValue <= rangeStart;
    if (next == stepValue && !atEnd) {
        vx::io::print(vx::io::CalcError, "*** error *** step value does not advance, step width too small\n");
        if (!(stepFlags & kFirstPass)) {
            stepContinue = false;
            return 0;
        }
        turn();
        next = nextValue();
        if (next == stepValue) {
            stepContinue = false;
            return 0;
        }
    }

    previousBoundaryContent = boundaryContent;
    previousBoundaryTemperature = boundaryTemperature;
    boundaryTemperature = Temperature;
    if (stepType == 4) boundaryContent = systemContent(*this, stepElement, stepInWeightPercent != 0);
    stepValue = next;
    apply(stepValue);
    ExtraIteration = true;
    return 1;
}
