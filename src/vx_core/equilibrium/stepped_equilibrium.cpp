// Stepped equilibria: one quantity (temperature, an element content, the
// defect density, a phase boundary or the T0 line) is stepped through a range
// and every converged step becomes a line of the active result buffer. Where a
// phase comes or goes between two steps, the exact temperature or content of
// the change is searched and stored as an extra line. The loop keeps its
// snapshots in the system's state rows:
//   0 the state before the calculation, restored when it ends,
//   1 the first converged step (where the second pass starts),
//   2 the converged current step,
//   3 the state before the current step was solved,
//   4 the last junction of a followed phase boundary.
#include "gibbs/CVXGibbs.h"

#include "app/CVX_coreApp.h"
#include "gibbs/CalculationDoneGuard.h"
#include "app/calculation_activity.h"
#include "gibbs/for_each_phase.h"
#include "legacy/script_nesting_level.h"
#include "phase/CVXPhase.h"
#include "precipitation/CVXPrecipitationDomain.h"
#include "equilibrium/CVXSolidTransformation.h"
#include "app/busy_scope.h"
#include "equilibrium/calculation_report.h"
#include "numerics/solver_result.h"
#include "states/window_events.h"

#include "api/vx_core.h"
#include "io/category.h"
#include "io/print.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using vx::equilibrium::appendFormatted;
using vx::equilibrium::printFormatted;

enum StepType : std::uint32_t {
    StepTemperature = 1,
    StepContent = 2,
    StepDefectDensity = 3,
    StepBoundary = 4,
    StepTemperatureOnly = 5,
    StepT0 = 6,
    StepScheil = 100,
};

enum StateRow : int { RowBefore = 0, RowFirst = 1, RowCurrent = 2, RowPrevious = 3, RowJunction = 4 };

constexpr std::int32_t kAppend = 0x1;
constexpr std::int32_t kWeightPercent = 0x2;
constexpr std::int32_t kCelsius = 0x4;
constexpr std::int32_t kVaryParaConstraints = 0x20;
constexpr std::int32_t kT0ForceParent = 0x40;
constexpr std::int32_t kReverseSortOrder = 0x100;
constexpr std::int32_t kScheilSolubility = 0x400;
constexpr std::int32_t kLogarithmic = 0x800;
constexpr std::int32_t kFirstPass = 0x40000000;
constexpr std::uint32_t kDirectionTurned = 0x80000000u;

constexpr std::int32_t kKernelStepRunning = 0x100000 | 0x200000;
constexpr int kOutputQuiet = 0x10000;
constexpr int kOutputShort = 0x80000;

constexpr std::uint32_t kPresent = CVXPhase::FlagActive | CVXPhase::FlagFixed;
constexpr std::uint32_t kBoundaryMark = 0x1000;
constexpr std::uint32_t kMajorConstituentsDeclared = 0x40000;

constexpr int kUserBreak = 5;
constexpr int kStepFailed = 10;
// From the first converged step on, each step starts next to a solution.
constexpr std::int32_t kConvergedIterationLimit = 60;
// Retries halve the step factor down to this.
constexpr double kSmallestStepFactor = 1e-5;
// Relative offset of a search line's step value from the value found, so
// that it sorts on the side of the phase change it belongs to.
constexpr double kSearchLineOffset = 1e-6;
// Ranges narrower than this show no progress.
constexpr double kProgressRange = 1e-64;

bool has(const CVXPhase& p, std::uint32_t bits) { return (p.flags & bits) != 0; }

std::string nameOf(CVXPhase& p) { return p.GetName(0).toStdString(); }

// Temperature steps in degrees Celsius run on kelvin ranges; every way out
// gives the stored settings back in Celsius.
class CelsiusRangeScope
{
public:
    CelsiusRangeScope(CVXGibbs& g, bool active)
        : g_(g)
        , active_(active)
    {
        if (!active_) return;
        g_.rangeStart += 273.15;
        g_.rangeStop += 273.15;
    }
    ~CelsiusRangeScope()
    {
        if (!active_) return;
        g_.rangeStart -= 273.15;
        g_.rangeStop -= 273.15;
    }
    CelsiusRangeScope(const CelsiusRangeScope&) = delete;
    CelsiusRangeScope& operator=(const CelsiusRangeScope&) = delete;

private:
    CVXGibbs& g_;
    bool active_;
};


} // namespace

int CVXGibbs::CalcEquilibriumStep(int type, int element, CVXPhaseHandle stepPhase, CVXPhaseHandle t0Dependent,
                                  CVXPhaseHandle t0Parent, double t0Offset, double minimumLiquid, double start,
                                  double stop, double width, const std::int32_t* transformationActive,
                                  const std::int32_t* backDiffusionFlags, std::int32_t flags, int /*inCallingThread*/)
{
    stepFlags = flags;
    CalcMode = type == StepScheil ? 11 : 10;
    NoLimitExtension = false;
    SetKernelFlags(kKernelStepRunning);

    stepElement = type == StepContent ? element : 0;
    StepSolPhaseHandle.clear();
    StepParentT0PhaseHandle.clear();
    StepDepT0PhaseHandle.clear();
    if (type == StepScheil) {
        StepSolPhaseHandle = stepPhase.unchecked();
        ScheilDepPhaseHandle = stepPhase.unchecked();
        scheilStartTemperature = start;
        scheilStopTemperature = stop;
        scheilStepWidth = width;
        if (backDiffusionFlags)
            for (int i = 0; i < backDiffusion.GetSize(); ++i) backDiffusion[i] = backDiffusionFlags[i];
        minimumLiquidFraction = minimumLiquid;
        scheilFlags = flags & kScheilSolubility;
    }
    if (transformationActive)
        for (int i = 0; i < Transformations.GetSize(); ++i)
            if (Transformations[i]) Transformations[i]->Active = transformationActive[i];
    if (type == StepT0) {
        stepElement = element;
        StepSolPhaseHandle = stepPhase.unchecked();
        StepParentT0PhaseHandle = t0Parent.unchecked();
        StepDepT0PhaseHandle = t0Dependent.unchecked();
        t0DfmOffsetValue = t0Offset;
    } else if (type == StepBoundary) {
        stepElement = element;
        StepSolPhaseHandle = stepPhase.unchecked();
    }

    stepInWeightPercent = (flags & kWeightPercent) ? 1 : 0;
    stepInCelsius = (flags & kCelsius) ? 1 : 0;
    t0ForceParentComposition = (flags & kT0ForceParent) != 0;
    reverseSortOrder = (flags & kReverseSortOrder) ? 1 : 0;
    stepType = static_cast<std::uint32_t>(type);
    rangeStart = firstPassValue = start;
    rangeStop = stop;
    stepWidth = type == StepDefectDensity ? std::fabs(width) : width;
    varyParaConstraints = (flags & kVaryParaConstraints) ? 1 : 0;
    varyGlobalComposition = varyParaConstraints ? 0 : 1;

    UpdateActiveBufferHeader(2);
    if (!(flags & kAppend) && ActiveBuffer >= 0 && ActiveBuffer < Buffers.size()) ClearBufferContent(ActiveBuffer);

    int result = 0;
    {
        const vx::app::BusyScope busy;
        CVX_coreApp::instance().SetStopRequested(false);
        result = type == StepScheil ? RunScheilCalculation() : (RunEquilibriumStep() ? 1 : 0);
    }
    CVX_coreApp::instance().NotifyCalculationEnd(CVX_coreApp::StepResultEvent, result);
    return result;
}

int CVXGibbs::DetectPhaseJunction(const std::int32_t* snapshot, std::int32_t* current, CVXPhaseTracker& changed)
{
    int before = 0;
    int after = 0;
    int changes = 0;
    CVXPhase* came = nullptr;
    CVXPhase* went = nullptr;
    int i = 0;
    forEachPhase(*this, [&](CVXPhase& p) {
        current[i] = static_cast<std::int32_t>(p.flags);
        const bool was = (static_cast<std::uint32_t>(snapshot[i]) & kPresent) != 0;
        const bool is = has(p, kPresent);
        before += was ? 1 : 0;
        after += is ? 1 : 0;
        if (was != is) {
            ++changes;
            (is ? came : went) = &p;
        }
        ++i;
    });
    changed.clear();
    if (changes == 0) return 2;
    if (changes == 1) {
        changed = came ? came : went;
        return came ? 6 : 5;
    }
    if (changes == 2 && before == after) {
        changed = came;
        return 6;
    }
    return 1;
}

bool CVXGibbs::RunEquilibriumStep()
{
    const CalculationDoneGuard done(*this);
    CVX_coreApp& app = CVX_coreApp::instance();
    stepContinue = true;
    const vx::equilibrium::IterationLimitScope limit(*this);
    const std::int32_t rememberedFlags = stepFlags;
    const bool logarithmic = (rememberedFlags & kLogarithmic) != 0;
    const vx::equilibrium::ElapsedClock calculationClock;
    vx::equilibrium::ElapsedClock stepClock;
    StoreStateRow(RowBefore);

    const std::uint32_t type = stepType;
    // The defect phase's own expression comes back however the run ends.
    CVXPhase* defectPhase = nullptr;
    const auto restoreDefectExpression = [&] {
        if (!defectPhase) return;
        defectPhase->SiteShareExpression.SetFuncDesc(defectPhase->SavedSiteShareExpression.GetFuncDesc(), this, true);
        stepWidth = std::fabs(stepWidth);
    };
    // Every early way out leaves the system as it was before.
    const auto fail = [&](const char* text) {
        if (text) app.ReportError(text);
        restoreDefectExpression();
        LoadStateRow(RowBefore);
        return false;
    };

    if (ActiveBuffer < 0 || ActiveBuffer >= Buffers.size()) return fail("*Error* invalid or no buffer");

    forEachPhase(*this, [](CVXPhase& p) { p.flags &= ~kBoundaryMark; });
    TemperatureUnknown = type == StepBoundary;
    ElementAmountUnknown = false;
    PrecPhase1.clear();
    PrecPhase.clear();
    if (type == StepContent) {
        SetTemperature(stepTemperature + (stepInCelsius ? 273.15 : 0.0), true);
    } else {
        varyGlobalComposition = 1;
        varyParaConstraints = 0;
    }
    const CelsiusRangeScope celsius(*this, (type == StepTemperature || type == StepTemperatureOnly) && stepInCelsius);

    if (type == StepDefectDensity) {
        DefectPhase.clear();
        stepWidth = std::fabs(stepWidth);
        bool several = false;
        forEachPhase(*this, [&](CVXPhase& p) {
            if (has(p, CVXPhase::FlagSuspended) || p.SplitSublattice < 1) return;
            if (DefectPhase) several = true;
            DefectPhase = &p;
        });
        if (several) {
            DefectPhase.clear();
            return fail("*** Error *** Multiple phases with defect sublattice un-suspended. Only one phase allowed");
        }
        if (!DefectPhase) return fail("*** Error *** No phase with defect sublattice found");
        defectPhase = DefectPhase.unchecked();
        defectPhase->SavedSiteShareExpression.SetFuncDesc(defectPhase->SiteShareExpression.GetFuncDesc(), this, true);
    }

    // The step value control reports why it refuses.
    if (!SetStepValue(true)) return fail(nullptr);

    if (type == StepContent && stepElement < 0) return fail("*Error* No or wrong Variable selected");
    if ((type == StepBoundary && !StepSolPhaseHandle) ||
        (type == StepT0 && (!StepParentT0PhaseHandle || !StepDepT0PhaseHandle)))
        return fail("*Error* No or illegal phase selected");
    if (type == StepContent && !varyGlobalComposition && !varyParaConstraints)
        return fail("*Error* You have to vary either the global element content or the paraequilibrium constraint");
    if (type == StepContent && varyParaConstraints) {
        double constraint = 0.0;
        if (!GetParaEquilibriumConstraint(stepElement, constraint))
            return fail("*Error* There is no appropriate paraequilibrium constraint set for this element");
        stepValue = constraint;
    }

    app.ShowStatusString("Searching initial equilibrium ...", true);
    initialEquilibriumFound = false;
    std::vector<std::int32_t> snapshot(static_cast<std::size_t>(GetNumPhases()));
    std::vector<std::int32_t> current(snapshot.size());
    const auto takeSnapshot = [&] {
        std::size_t i = 0;
        forEachPhase(*this, [&](CVXPhase& p) { snapshot[i++] = static_cast<std::int32_t>(p.flags); });
    };
    int counter = 1;
    bool retry = false;
    const auto contentOfStepElement = [this] {
        double value = 0.0;
        GetTotalAmountOfElement(stepElement, value, stepInWeightPercent != 0);
        return value;
    };
    const auto storeLine = [this](const char* comment, bool sorted, bool append) {
        StoreStateInBufferLine(ActiveBuffer, comment, sorted, append);
    };
    // The second pass starts where the first one did, from the state of its
    // first converged step; the step value control does the turn.
    const auto turnToSecondPass = [&] {
        stepValue = rangeStop;
        Temperature = -1.0;
        SetStepValue(false);
        CalcStatus = 0;
        takeSnapshot();
        app.SetStopRequested(false);
    };
    // The windowed program may ask whether to go on in the other direction.
    const auto continueInOtherDirection = [&] {
        return app.AskQuestion(CVX_coreApp::ContinueInOtherDirectionEvent, "Continue in other direction?");
    };
    const bool showProgress = std::fabs(rangeStop - rangeStart) > kProgressRange;

    while (stepContinue) {
        if (showProgress) app.ShowProgress((stepValue - rangeStart) * 100.0 / (rangeStop - rangeStart));
        stepClock.Restart();
        const double startTemperature = Temperature;
        std::string line;

        if ((type == StepTemperature || type == StepTemperatureOnly) && !ApplyActiveTransformations(*this))
            stepContinue = false;

        SetupEquilibriumVariables();
        CalcGibbsEnergies();
        StoreStateRow(RowPrevious);
        takeSnapshot();
        // Every step may reset a phase's major constituents afresh.
        forEachPhase(*this, [](CVXPhase& p) { p.MajorEnforcementCount = 0; });

        if (type == StepTemperatureOnly) {
            CalcStatus = 0;
        } else {
            CalcStatus = SolveEquilibrium();
            if (type == StepT0 && CalcStatus < 1)
                CalcStatus = CalcT0Temperature(StepParentT0PhaseHandle.unchecked(), StepDepT0PhaseHandle.unchecked(),
                                               t0DfmOffset.GetCurrentValue(true), t0ForceParentComposition ? 1 : 0);
        }
        if (temperatureIndependent) stepValue = contentOfStepElement();

        if (!initialEquilibriumFound && CalcStatus < 1) {
            StoreStateRow(RowFirst);
            initialEquilibriumFound = true;
            IterationLimit = kConvergedIterationLimit;
            takeSnapshot();
        }
        if (CalcStatus < 1) StoreStateRow(RowCurrent);

        // Where a phase came or went since the step before: its exact
        // solubility temperature or content as an extra line.
        if ((type == StepTemperature || type == StepContent) && counter > 1 && CalcStatus < 1 &&
            !varyParaConstraints) {
            // A failed search stores no line; the step itself stays converged.
            const int stepStatus = CalcStatus;
            std::size_t i = 0;
            for (CVXPhase* p = PhaseList.unchecked(); p && i < snapshot.size() && CalcStatus != kUserBreak;
                 p = p->Next.unchecked(), ++i) {
                const bool activeNow = has(*p, CVXPhase::FlagActive);
                const bool activeBefore = (static_cast<std::uint32_t>(snapshot[i]) & CVXPhase::FlagActive) != 0;
                if (has(*p, CVXPhase::FlagDormant | CVXPhase::FlagSuspended) || activeNow == activeBefore ||
                    has(*p, kMajorConstituentsDeclared))
                    continue;
                const bool firstPass = (stepFlags & kFirstPass) != 0;
                const std::string name = nameOf(*p);
                CVXString comment;
                int r = 0;
                double found = 0.0;
                if (type == StepTemperature) {
                    // The search starts where the phase is not active.
                    LoadStateRow(activeNow ? RowPrevious : RowCurrent);
                    comment.Format("Tsol '%s': ", name.c_str());
                    r = FindSolubilityTemperature(p);
                    const bool vanished = !activeNow;
                    const double factor = vanished == firstPass ? 1.0 + kSearchLineOffset : 1.0 - kSearchLineOffset;
                    found = Temperature * factor;
                } else {
                    // The search starts where the phase is active.
                    LoadStateRow(activeNow ? RowCurrent : RowPrevious);
                    comment.Format("Xsol '%s': ", name.c_str());
                    vx::io::print(vx::io::Message, comment.GetString());
                    r = SolubilitySearch(p, CVXPhaseHandle(), stepElement, kOutputShort);
                    found = contentOfStepElement();
                }
                CalcStatus = r == kUserBreak ? kUserBreak : stepStatus;
                if (r < 1) {
                    const double value = stepValue;
                    stepValue = found;
                    storeLine(comment.GetString(), true, reverseSortOrder != 0);
                    stepValue = value;
                }
                TemperatureUnknown = ElementAmountUnknown = false;
                LoadStateRow(RowCurrent);
            }
        }

        if (type == StepBoundary && counter > 1 && CalcStatus < 1) {
            previousBoundaryTemperature = boundaryTemperature;
            previousBoundaryContent = boundaryContent;
            boundaryTemperature = Temperature;
            boundaryContent = contentOfStepElement();
            // A steep boundary is followed in temperature instead.
            if (!temperatureIndependent &&
                std::fabs((boundaryTemperature - previousBoundaryTemperature) / stepFactor) > maxTemperatureStep) {
                LoadStateRow(RowPrevious);
                temperatureIndependent = 1;
                vx::io::print(vx::io::Message, "changing independent variable to temperature ...\n");
                temperatureStep =
                    boundaryTemperature < previousBoundaryTemperature ? -maxTemperatureStep : maxTemperatureStep;
                stepValue -= stepWidth * stepFactor;
                SetStepValue(false);
                TemperatureUnknown = false;
                ElementAmountUnknown = true;
                StepElement = stepElement;
                SetupEquilibriumVariables();
                continue;
            }
        }

        if (type == StepBoundary && counter > 1 && CalcStatus < 1) {
            CVXPhaseTracker changed{[] { return QStringLiteral("step junction phase"); }};
            const int r = DetectPhaseJunction(snapshot.data(), current.data(), changed);
            CVXPhase* const followed = StepSolPhaseHandle.unchecked();
            CVXPhase* const other = changed.unchecked();
            if ((r == 5 || r == 6) && followed && other) {
                const std::string followedName = nameOf(*followed);
                const std::string otherName = nameOf(*other);
                LoadStateRow(r == 5 ? RowPrevious : RowCurrent);
                printFormatted(vx::io::Message, "Tj(%s/%s): ", followedName.c_str(), otherName.c_str());
                const int k = SolubilitySearch(followed, other, stepElement, kOutputQuiet);
                if (k >= 1) {
                    CVXString text;
                    text.Format("*** error calculating triple point %s/%s\n", followedName.c_str(), otherName.c_str());
                    app.ShowStatusString(text.GetString(), true);
                    CalcStatus = kStepFailed;
                    retry = true;
                } else {
                    const double content = contentOfStepElement();
                    const double value = stepValue;
                    stepValue = content;
                    CVXString comment;
                    comment.Format("junction '%s/%s'", followedName.c_str(), otherName.c_str());
                    storeLine(comment.GetString(), false, (stepFlags & kFirstPass) != 0);
                    stepValue = value;
                    const bool valid = IsValidElementIndex(StepElement);
                    const char* element = valid ? Elements[StepElement].Name : "";
                    double moleFraction = 0.0;
                    double weightPercent = 0.0;
                    GetTotalAmountOfElement(StepElement, moleFraction, false);
                    GetTotalAmountOfElement(StepElement, weightPercent, true);
                    printFormatted(vx::io::Message, "%6.2f C (%6.2f K), X(%s)=%g, WP(%s)=%g, its %ld\n",
                                   Temperature - 273.15, Temperature, element, moleFraction, element, weightPercent,
                                   static_cast<long>(vx::numerics::record().iterations));
                    StoreStateRow(RowJunction);
                    stepValue = content;
                }
                ElementAmountUnknown = temperatureIndependent != 0;
                TemperatureUnknown = !ElementAmountUnknown;
                StepElement = stepElement;
                PrecPhase = followed;
                if (r == 5) other->flags &= ~kPresent;
                PrecPhase1.clear();
                SetupEquilibriumVariables();
                followed->flags &= ~static_cast<std::uint32_t>(CVXPhase::FlagActive | CVXPhase::FlagDormant);
                followed->flags |= CVXPhase::FlagFixed | kBoundaryMark;
            } else if (r == 1) {
                CalcStatus = kStepFailed;
                retry = true;
            }
        }

        // End and step-width tests.
        const bool converged = CalcStatus < 1;
        bool increaseTest = converged;
        if ((stepValue == rangeStart && !(stepFlags & kFirstPass)) || Temperature <= 0.0) {
            if (converged) stepContinue = false;
        } else if (stepValue == rangeStop && firstPassValue == rangeStart && converged) {
            stepContinue = false;
        }
        if (increaseTest && stepFactor < 1.0 && !retry && !logarithmic) {
            stepFactor = std::min(2.0 * stepFactor, 1.0);
            printFormatted(vx::io::Message, "increasing stepwidth: %e\n", stepFactor);
        }

        if (!(retry && !converged)) {
            appendFormatted(line, "%d, %.2f s, ", counter, stepClock.Seconds());
            VXS_Result* const record = &vx::numerics::record();
            if (type == StepTemperatureOnly) {
                record->iterations = 0;
                CalcStatus = 0;
            }
            const long its = record->iterations;
            switch (type) {
            case StepContent:
            case StepT0: appendFormatted(line, "%g, its %ld, ", stepValue, its); break;
            case StepDefectDensity: appendFormatted(line, "%g [defect density], its %ld, ", stepValue, its); break;
            case StepBoundary:
                appendFormatted(line, "%f, T=%6.2f C (%6.2f K), its %ld, ", stepValue, Temperature - 273.15,
                                Temperature, its);
                break;
            default: appendFormatted(line, "%6.2f C (%6.2f K), its %ld, ", stepValue - 273.15, stepValue, its); break;
            }
            forEachPhase(*this, [&](CVXPhase& p) {
                if (has(p, CVXPhase::FlagActive) && !has(p, CVXPhase::FlagSuspended)) line += " " + nameOf(p);
            });
            app.ShowStatusString(line.c_str(), true);
        }

        if (converged) {
            for (int d = 0; d < PrecipitationDomains.GetSize(); ++d) {
                CVXPrecipitationDomain* const domain = PrecipitationDomains[d];
                if (!domain || !domain->matrixPhase) continue;
                domain->CalcTrapPartition(-1, 0);
                domain->CalcTrapPartitions();
            }
            if (type == StepBoundary)
                storeLine(nullptr, false, (stepFlags & kFirstPass) != 0);
            else
                storeLine(nullptr, true, reverseSortOrder != 0);
            retry = false;
            // A value that no longer moves ends the pass (the step value
            // control turns or ends it).
            SetStepValue(false);
        } else {
            const bool firstPass = (stepFlags & kFirstPass) != 0;
            if (CalcStatus == kUserBreak) {
                if (firstPass && continueInOtherDirection())
                    turnToSecondPass();
                else
                    stepContinue = false;
            } else if (stepFactor > kSmallestStepFactor && initialEquilibriumFound && !logarithmic) {
                LoadStateRow(RowPrevious);
                if (temperatureIndependent)
                    Temperature -= temperatureStep * stepFactor;
                else
                    stepValue -= stepWidth * stepFactor;
                stepFactor *= 0.5;
                SetStepValue(false);
                printFormatted(vx::io::Message, "decreasing stepwidth: %e\n", stepFactor);
                retry = true;
                continue;
            } else if (firstPass && (scriptNestingLevel.load() > 0 || continueInOtherDirection())) {
                turnToSecondPass();
            }
            if (CalcStatus >= 1) stepContinue = false;
        }

        // Types 1 and 5 stop on the temperatures of the active transformations.
        if (type == StepTemperature || type == StepTemperatureOnly) {
            for (int t = 0; t < Transformations.GetSize(); ++t) {
                const CVXSolidTransformation* const record = Transformations[t];
                if (!record || !record->Active) continue;
                const double high = std::max(record->UpperTemperature, record->LowerTemperature);
                const double low = std::min(record->UpperTemperature, record->LowerTemperature);
                const auto between = [&](double value) {
                    return (value > Temperature && value < startTemperature) ||
                           (value < Temperature && value > startTemperature);
                };
                if (between(high))
                    Temperature = high;
                else if (between(low))
                    Temperature = low;
            }
        }

        if (!retry) {
            bool consistent = true;
            forEachPhase(*this, [&](CVXPhase& p) {
                if (!has(p, CVXPhase::FlagSuspended) && has(p, CVXPhase::FlagEnforceMajorConstituents) &&
                    !p.CheckMajorConstituents())
                    consistent = false;
            });
            if (!converged) {
                line += " *** Error ***\n";
                vx::io::print(vx::io::CalcError, line);
            } else if (!consistent) {
                line += "\n          *** warning *** major constituents inconsistent, please check result\n";
                vx::io::print(vx::io::CalcWarning, line);
            } else {
                line += " - OK -\n";
                vx::io::print(vx::io::Message, line);
            }
        }
        if (static_cast<std::uint32_t>(stepFlags) & kDirectionTurned) {
            vx::io::print(vx::io::Message, "changing step direction ...\n");
            stepFlags = static_cast<std::int32_t>(static_cast<std::uint32_t>(stepFlags) & ~kDirectionTurned);
        }
        ++counter;
        NoLimitExtension = false;
    }
    if (showProgress) app.ShowProgress(-1.0);

    LastEvalTemperature = Temperature;
    LastEvalPressure = Pressure;
    if (type == StepContent || type == StepBoundary || type == StepT0) {
        if (!varyGlobalComposition) {
            SetParaEquilibriumConstraint(stepElement, initialStepContent);
        } else if (IsValidElementIndex(stepElement)) {
            Elements[stepElement].MoleFraction = initialStepContent;
            if (IsValidElementIndex(ReferenceElement))
                Elements[ReferenceElement].MoleFraction = initialReferenceContent;
            UpdateComposition(2);
        }
    }
    printFormatted(vx::io::Message, "Steps: %d, CalcTime: %.2f s\nAktStepVal: %f\n", counter,
                   calculationClock.Seconds(), stepValue);
    const std::string text = vx::equilibrium::solverStatusText(CalcStatus);
    if (CalcStatus < 1) {
        printFormatted(vx::io::Message, "- %s -\n\n", text.c_str());
    } else {
        printFormatted(vx::io::CalcError, "*** Error ***: %s\n\n", text.c_str());
        vx::app::SetLastEquilibriumError(CalcStatus, text.c_str());
    }
    app.ShowStatusString("", true);

    const bool converged = CalcStatus < 1;
    LoadStateRow(RowBefore);
    restoreDefectExpression();
    CalcGibbsEnergies();
    CalcSystemChemicalPotentials();
    emit app.bufferDataChanged(ActiveBuffer);
    vx::states::PostWindowEvent(vx::states::CoreBufferChanged, ActiveBuffer);
    return converged;
}
