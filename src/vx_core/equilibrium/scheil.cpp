// Scheil solidification: the temperature falls step by step; at each step the
// dependent (liquid) phase is in equilibrium with the solids forming from it,
// while what formed earlier has moved into the "_S" companions and keeps its
// composition. The run ends at the stop temperature or when the dependent
// phase falls below its minimum amount.
#include "gibbs/CVXGibbs.h"

#include "app/CVX_coreApp.h"
#include "gibbs/CalculationDoneGuard.h"
#include "app/calculation_activity.h"
#include "phase/CVXPhase.h"
#include "equilibrium/CVXSolidTransformation.h"
#include "equilibrium/calculation_report.h"

#include "api/vx_core.h"
#include "io/category.h"
#include "io/print.h"

#include "CVXString.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using vx::equilibrium::printFormatted;

constexpr int kQuiet = 0x10000;
constexpr int kStatusOnly = 0x20000;
constexpr int kUserBreak = 5;
constexpr int kStepFailed = 10;
constexpr int kAppend = 0x1;
constexpr int kSearchSolubilityTemperatures = 0x400;
constexpr int kConvergedIterationLimit = 100;
constexpr double kSmallestStepFactor = 1e-6;
// Above this amount of the dependent phase a phase that came or went gets
// its solubility temperature searched.
constexpr double kTsolMinimumLiquid = 0.01;

// Row numbers of the system's state rows during the run.
enum ScheilRow : int {
    RowBefore = 0,    // the system before the run
    RowFirst = 1,     // the first converged step
    RowCurrent = 2,   // the converged current step
    RowPrevious = 3,  // the last converged step before the current one
};

bool has(const CVXPhase& p, std::uint32_t bits) { return (p.flags & bits) != 0; }



bool anyNegativeTransfer(const CVXGibbs& g)
{
    for (int i = 0; i < g.Transformations.GetSize(); ++i) {
        const CVXSolidTransformation* t = g.Transformations[i];
        if (t && t->Active && t->LastTransferredAmount < 0.0) return true;
    }
    return false;
}

} // namespace

int CVXGibbs::RunScheilCalculation()
{
    const CalculationDoneGuard done(*this);
    CVX_coreApp& app = App ? *App : CVX_coreApp::instance();
    const vx::equilibrium::IterationLimitScope limit(*this);
    initialEquilibriumFound = false;
    stepType = 100;
    CalcMode = 11;
    NoLimitExtension = false;
    const vx::equilibrium::ElapsedClock runClock;
    StoreStateRow(RowBefore);

    // Refusals leave the buffer and the settings untouched.
    if (scheilStopTemperature >= scheilStartTemperature) {
        app.ReportError("Sorry, start temperature must be higher than stop temperature. Operation cancelled.");
        return 0;
    }
    if (scheilStepWidth == 0.0) {
        app.ReportError("Sorry, illegal step temperature. Operation cancelled.");
        return 0;
    }
    scheilStepWidth = std::fabs(scheilStepWidth);
    anyBackDiffusion = false;
    for (int i = 0; i < backDiffusion.GetSize(); ++i) anyBackDiffusion = anyBackDiffusion || backDiffusion[i] != 0;

    const bool hasBuffer = ActiveBuffer >= 0 && ActiveBuffer < Buffers.size();
    const int linesBefore = hasBuffer ? Buffers[ActiveBuffer].GetNumLines() : 0;
    if (linesBefore == 0) {
        vx::io::print(vx::io::Message, "Checking solid phases ...");
        if (!CreateScheilSolidPhases(anyBackDiffusion)) {
            vx::io::print(vx::io::Message, " * error *\n");
            return 0;
        }
        vx::io::print(vx::io::Message, " - OK -\n");
        bool anyAmount = false;
        for (CVXPhase* p = PhaseList.unchecked(); p; p = p->Next.unchecked()) {
            if (p->Kind == CVXPhase::KindNone) continue;
            p->flags &= ~CVXPhase::FlagActive;
            anyAmount = anyAmount || p->f > 0.0;
        }
        if (anyAmount)
            for (CVXPhase* p = PhaseList.unchecked(); p; p = p->Next.unchecked())
                if (p->Kind != CVXPhase::KindNone) p->f = 0.0;
    }
    StoreStateRow(RowBefore);

    // Kelvin copies: the stored settings keep the user's unit.
    const double celsius = stepInCelsius ? 273.15 : 0.0;
    const double startT = scheilStartTemperature + celsius;
    const double stopT = scheilStopTemperature + celsius;

    if (!(stepFlags & kAppend)) {
        Temperature = startT;
        if (linesBefore == 0) {
            app.ShowStatusString("Searching initial equilibrium ...", true);
            vx::io::print(vx::io::Message, "Searching initial equilibrium ...\n");
            if (RunEquilibrium(kStatusOnly) >= 1) {
                vx::io::print(vx::io::CalcError, " *** ERROR *** could not calculate initial equilibrium\n");
                app.ReportError(" *** ERROR *** could not find initial equilibrium\n");
                LoadStateRow(RowBefore);
                return 0;
            }
        }
    } else if (linesBefore > 0) {
        LoadStateFromBufferLine(ActiveBuffer, linesBefore - 1);
        Temperature -= scheilStepWidth;
    }
    StoreStateRow(RowPrevious);

    CVXPhase* const dependent = ScheilDepPhaseHandle.unchecked();
    if (!dependent || !has(*dependent, CVXPhase::FlagActive) ||
        has(*dependent, CVXPhase::FlagSuspended | CVXPhase::FlagDormant | CVXPhase::FlagFixed)) {
        CVXString text;
        text.Format("Sorry, but phase '%s' is not among the stable phases at start temperature. Operation cancelled.",
                    dependent ? dependent->GetName(0).toLatin1().constData() : "");
        app.ReportErrorString(text);
        LoadStateRow(RowBefore);
        return 0;
    }

    stepFactor = 1.0;
    std::vector<std::uint32_t> snapshot;
    const auto takeSnapshot = [&] {
        snapshot.clear();
        for (CVXPhase* p = PhaseList.unchecked(); p; p = p->Next.unchecked()) snapshot.push_back(p->flags);
    };
    const auto resetStatus = [&] {
        SetScheilSolidPhaseStatus(anyBackDiffusion);
        SetupEquilibriumVariables();
    };
    double previousT = Temperature;
    bool goOn = true;
    int counter = 1;
    bool transformationFailed = false; // a solid transformation failed in the last iteration
    bool failed = false;               // the last step failed in a way that is retried
    bool finished = false;             // ended converged at the stop temperature or the minimum liquid
    int result = 0;

    do {
        const vx::equilibrium::ElapsedClock stepClock;
        stepValue = Temperature;
        CalcGibbsEnergies();
        if (!failed && !transformationFailed) {
            const double T = Temperature;
            Temperature = previousT;
            StoreStateRow(RowPrevious);
            Temperature = T;
        }
        takeSnapshot();
        resetStatus();

        // The solid formed in the last step moves into the companions.
        int h = 0;
        bool transferError = false;
        if (!transformationFailed) {
            for (CVXPhase* p = PhaseList.unchecked(); p; p = p->Next.unchecked()) {
                if (p->Kind != CVXPhase::KindS || has(*p, CVXPhase::FlagSuspended)) continue;
                h = p->TakeOverParentAmount();
                if (h == kUserBreak) break;
                if (h == 0) {
                    printFormatted(vx::io::Message, "Error updating variables for phase '%s'\n",
                                   p->GetName(0).toLatin1().constData());
                    transferError = true;
                    break;
                }
            }
        }
        resetStatus();

        const bool transformationFailedNow = !ApplyActiveTransformations(*this);
        if (transformationFailedNow) h = 1;
        transformationFailed = transformationFailedNow;
        resetStatus();

        if (transformationFailedNow || transferError)
            result = kStepFailed;
        else if (h == kUserBreak)
            result = kUserBreak;
        else
            result = RunEquilibrium(kQuiet);

        if (result >= 1 || transformationFailedNow) {
            if (result != kUserBreak && h < 1) failed = true;
        } else {
            failed = false;
        }
        const bool converged = result < 1 && !transformationFailedNow;

        if (converged && !initialEquilibriumFound) {
            StoreStateRow(RowFirst);
            initialEquilibriumFound = true;
            IterationLimit = kConvergedIterationLimit;
            takeSnapshot();
        }
        if (converged) StoreStateRow(RowCurrent);

        // Exact lines where a phase came or went since the last step.
        if (counter > 1 && converged && dependent->f > kTsolMinimumLiquid && (scheilFlags & kSearchSolubilityTemperatures) &&
            !anyNegativeTransfer(*this)) {
            std::vector<std::pair<CVXPhase*, bool>> changed; // phase, active after the step
            size_t k = 0;
            for (CVXPhase* p = PhaseList.unchecked(); p; p = p->Next.unchecked(), ++k) {
                if (p->Kind != CVXPhase::KindNone || has(*p, CVXPhase::FlagDormant | CVXPhase::FlagSuspended)) continue;
                const bool active = has(*p, CVXPhase::FlagActive);
                if (k < snapshot.size() && active != ((snapshot[k] & CVXPhase::FlagActive) != 0))
                    changed.emplace_back(p, active);
            }
            for (auto [p, nowActive] : changed) {
                if (result == kUserBreak) break;
                LoadStateRow(RowPrevious);
                CVXString text;
                text.Format("Tsol '%s': ", p->GetName(0).toLatin1().constData());
                const int r = FindSolubilityTemperature(p);
                if (r == kUserBreak) {
                    result = kUserBreak;
                } else if (r < 1) {
                    const double kept = stepValue;
                    stepValue = Temperature * (nowActive ? 1.0 + 1e-10 : 1.0 - 1e-10);
                    ApplyActiveTransformations(*this);
                    StoreStateInBufferLine(ActiveBuffer, text.GetString(), false, true);
                    stepValue = kept;
                }
                TemperatureUnknown = false;
                ElementAmountUnknown = false;
            }
            if (!changed.empty()) LoadStateRow(RowCurrent);
        }

        if (converged) {
            CVXString line;
            line.Format("%d, %.2f s, ", counter, stepClock.Seconds());
            CVXString part;
            part.Format("%6.2f C (%6.2f K), its %ld, f=%.8f, ", stepValue - 273.15, stepValue,
                        static_cast<long>(SolverIterations), dependent->f);
            line += part;
            for (CVXPhase* p = PhaseList.unchecked(); p; p = p->Next.unchecked())
                if (p->Kind == CVXPhase::KindNone && has(*p, CVXPhase::FlagActive) && !has(*p, CVXPhase::FlagSuspended)) {
                    line += " ";
                    line += p->GetName(0).toLatin1().constData();
                }
            app.ShowStatusString(line.GetString(), true);
            line += "\n";
            vx::io::print(vx::io::Message, line.GetString());
        }

        if (Temperature == stopT || result == kUserBreak) goOn = false;

        if (converged) {
            SetScheilSolidPhaseStatus(0);
            failed = false;
            StoreStateInBufferLine(ActiveBuffer, nullptr, false, true);
            if (Temperature == stopT) finished = true;
        } else if (!transformationFailedNow && !failed && result != kUserBreak) {
            app.ReportError("*Error* in scheil calculation");
            goOn = false;
        } else if (result == kUserBreak) {
            goOn = false;
        }

        // The next temperature, or back to the last converged one.
        if (!transformationFailedNow && !failed) {
            stepFactor = std::min(2.0 * stepFactor, 1.0);
            previousT = Temperature;
            Temperature -= stepFactor * scheilStepWidth;
            if (goOn && !(Temperature < previousT)) {
                vx::io::print(vx::io::CalcError, "*** error *** step value does not advance, step width too small\n");
                goOn = false;
            }
        } else {
            Temperature = previousT;
        }
        if (Temperature < stopT) Temperature = stopT;
        Temperature = PullOntoTransformationTemperature(*this, Temperature, previousT);

        if ((transformationFailedNow || failed) && result != kUserBreak) {
            if (stepFactor >= kSmallestStepFactor) {
                LoadStateRow(RowPrevious);
                stepFactor /= 2.0;
                Temperature -= stepFactor * scheilStepWidth;
                result = RunEquilibrium(kStatusOnly);
                printFormatted(vx::io::Message, "decreasing Stepwidth: %g, T=%g C (%g K)\n", scheilStepWidth * stepFactor,
                               Temperature - 273.15, Temperature);
                goOn = true;
            } else {
                goOn = false;
            }
        }
        ++counter;

        if (dependent->f < minimumLiquidFraction) {
            SetScheilSolidPhaseStatus(0);
            for (CVXPhase* p = PhaseList.unchecked(); p; p = p->Next.unchecked())
                if (p->Kind != CVXPhase::KindNone && !has(*p, CVXPhase::FlagSuspended)) p->flags |= CVXPhase::FlagDormant;
            dependent->f = 0.0;
            dependent->flags |= CVXPhase::FlagDormant;
            printFormatted(vx::io::Message, "fraction of phase '%s' smaller than %g. Calc finished\n",
                           dependent->GetName(0).toLatin1().constData(), minimumLiquidFraction);
            finished = converged;
            break;
        }
    } while (result != kUserBreak && goOn);

    LastEvalTemperature = Temperature;
    LastEvalPressure = Pressure;
    printFormatted(vx::io::Message, "Steps: %d, CalcTime: %.2f s\nAktStepVal: %f\n", counter, runClock.Seconds(),
                   stepValue);
    const std::string statusText = vx::equilibrium::solverStatusText(result);
    const char* const text = statusText.c_str();
    if (result < 1) {
        printFormatted(vx::io::Message, "- %s -\n\n", text);
    } else {
        printFormatted(vx::io::CalcError, "*** Error ***: %s\n\n", text);
        vx::app::SetLastEquilibriumError(result, text);
    }
    app.ShowStatusString("", true);
    LoadStateRow(RowBefore);
    CalcGibbsEnergies();
    CalcSystemChemicalPotentials();
    emit app.bufferDataChanged(ActiveBuffer);
    return finished ? 1 : 0;
}
