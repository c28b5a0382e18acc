// Solubility searches on the equilibrium driver: the temperature at which a
// phase is just stable at zero amount, and the element content at which it is
// (with a second phase also the temperature where both are).
#include "gibbs/CVXGibbs.h"

#include "numerics/CVXSolverWorkArea.h"
#include "app/CVX_coreApp.h"
#include "gibbs/CalculationDoneGuard.h"
#include "app/calculation_activity.h"
#include "gibbs/for_each_phase.h"
#include "phase/CVXPhase.h"
#include "equilibrium/calculation_report.h"

#include "io/category.h"
#include "io/print.h"

#include <cmath>
#include <cstdint>
#include <string>

namespace {

using vx::equilibrium::printFormatted;

constexpr int kNoLimitExtension = 0x100;
constexpr int kOutputMask = 0xF0000;
constexpr int kOutputQuiet = 0x10000;
constexpr int kOutputStatusOnly = 0x20000;
constexpr int kOutputNormal = 0x40000;
constexpr int kOutputShort = 0x80000;
// A phase held at zero amount while the search solves for its edge.
constexpr std::uint32_t kBoundaryMark = 0x1000;
constexpr std::uint32_t kSolverSuspended = 0x8000;
constexpr std::uint32_t kHeldAtZero = kBoundaryMark | CVXPhase::FlagFixed;

// The extrapolation ends once the target has no amount and at most this
// driving force left.
constexpr double kEdgeDrivingForce = 1e-4;
// Relative change of the element amount for the numerical gradient.
constexpr double kGradientStep = 0.001;
// Passes of the extrapolation; the last one that is reached reports failure.
constexpr int kExtrapolationPasses = 6;

bool has(const CVXPhase& p, std::uint32_t bits) { return (p.flags & bits) != 0; }

void holdAtZero(CVXPhase& p)
{
    p.flags |= kHeldAtZero;
    p.f = 0.0;
}

} // namespace

int CVXGibbs::FindSolubilityTemperature(CVXPhaseHandle phase)
{
    const CalculationDoneGuard done(*this);
    vx::equilibrium::ElapsedClock clock;
    CVXPhase& p = *phase;
    // A refused phase leaves the system as it is.
    if (has(p, CVXPhase::FlagSuspended)) {
        CVXString text;
        text.Format("Sorry, but '%s' is suspended. Operation cancelled.", p.GetName(0).toLatin1().constData());
        CVX_coreApp::instance().ReportErrorString(text);
        return 1;
    }

    // A search that fails puts the temperature back: the solver leaves its
    // last, diverged iterate there.
    const double startTemperature = Temperature;
    TemperatureUnknown = true;
    ElementAmountUnknown = false;
    PrecPhase1.clear();
    PrecPhase.clear();
    CalcMode = 2;
    NoLimitExtension = false;
    SetTemperatureAndPressure(EffectiveTemperature(), Pressure, 2);
    ExtraIteration = true;

    p.flags &= ~static_cast<std::uint32_t>(CVXPhase::FlagActive | CVXPhase::FlagDormant);
    holdAtZero(p);
    PrecPhase = &p;
    if (!SelectReferencePhase())
        vx::io::print(vx::io::CalcWarning,
                      "\n*** warning *** could not define reference phase. no convergence in finding Tsol?\n\n");
    SetupEquilibriumVariables();

    std::string line;
    vx::equilibrium::appendFormatted(line, "Tsol '%s': ", p.GetName(0).toLatin1().constData());
    CalcStatus = SolveEquilibrium();
    if (CalcStatus < 1) {
        vx::equilibrium::appendFormatted(line, "%6.2f C (%6.2f K) iter: %ld, time used: %.2f s\n", Temperature - 273.15,
                                    Temperature, static_cast<long>(SolverIterations), clock.Seconds());
        vx::io::print(vx::io::Message, line);
    } else {
        const std::string text = vx::equilibrium::solverStatusText(CalcStatus);
        vx::equilibrium::appendFormatted(line, "*** Error ***: %s\n\n", text.c_str());
        vx::app::SetLastEquilibriumError(CalcStatus, text.c_str());
        vx::io::print(vx::io::CalcError, line);
    }

    if (CalcStatus >= 1) {
        Temperature = startTemperature;
        SetTemperatureAndPressure(EffectiveTemperature(), Pressure, 2);
    }

    // The phase stays at zero amount but is no longer held there; phases the
    // solver set aside take part again.
    p.flags &= ~(kHeldAtZero | CVXPhase::FlagActive);
    forEachPhase(*this, [](CVXPhase& other) {
        if (has(other, CVXPhase::FlagSuspended) && has(other, kSolverSuspended))
            other.flags &= ~(CVXPhase::FlagSuspended | kSolverSuspended);
    });
    SetupEquilibriumVariables();
    if (SolverWorkArea) GetSystemVector(SolverWorkArea->Solution.GetData());
    CVX_coreApp::instance().ShowStatusString("", true);
    return CalcStatus;
}

int CVXGibbs::CalcSolubilityTemperature(CVXPhase* phase, int /*unused*/)
{
    const CVXPhaseHandle checked = GetCheckedPhase(phase);
    bool inSystem = false;
    forEachPhase(*this, [&](CVXPhase& p) { inSystem = inSystem || &p == checked.unchecked(); });
    if (!inSystem) return 1;
    CVX_coreApp::instance().SetStopRequested(false);
    FindSolubilityTemperature(checked);
    return 0;
}

int CVXGibbs::CalcSolubilityElementContent(CVXPhaseHandle target, CVXPhaseHandle second, int element, int flags)
{
    CVX_coreApp::instance().SetStopRequested(false);
    return SolubilitySearch(target, second, element, flags);
}

int CVXGibbs::SolubilitySearch(CVXPhaseHandle target, CVXPhaseHandle second, int element, int flags)
{
    const CalculationDoneGuard done(*this);
    CVXPhase& t = *target;
    const int outputFlags = flags & kOutputMask;
    OutputFlags = outputFlags;
    vx::equilibrium::ElapsedClock clock;

    ElementAmountUnknown = true;
    TemperatureUnknown = static_cast<bool>(second);
    StepElement = element;

    CVXPhase* const ref = RefPhase.unchecked();
    const bool direct = (t.HasConstituent(element) || second) && ref && ref != &t;
    int status = 0;
    if (direct) {
        forEachPhase(*this, [&](CVXPhase& p) {
            if (&p == &t || &p == second.unchecked())
                holdAtZero(p);
            else
                p.flags &= ~kBoundaryMark;
        });
        PrecPhase = &t;
        PrecPhase1 = second.unchecked();
        CalcMode = 2;
        NoLimitExtension = (flags & kNoLimitExtension) != 0;
        SetTemperatureAndPressure(EffectiveTemperature(), Pressure, 2);
        ExtraIteration = true;
        SetupEquilibriumVariables();
        status = SolveEquilibrium();
    } else {
        vx::io::print(vx::io::Message, "# extrapolation # ");
        status = ExtrapolateSolubility(target, element);
    }
    CalcStatus = status;
    const double seconds = clock.Seconds();
    // The inner equilibria of the extrapolation reset the output flags.
    OutputFlags = outputFlags;

    const bool valid = IsValidElementIndex(element);
    const char* name = valid ? Elements[element].Name : "";
    double moleFraction = 0.0;
    double weightPercent = 0.0;
    if (valid) {
        GetTotalAmountOfElement(element, moleFraction, false);
        GetTotalAmountOfElement(element, weightPercent, true);
    }
    if (outputFlags & kOutputNormal) {
        printFormatted(vx::io::Message, "iter: %ld, time used: %.2f s, GibbsEnergy: %8.8g J\n",
                       static_cast<long>(SolverIterations), seconds, SystemGibbsEnergy);
        printFormatted(vx::io::Message, "X(%s): %8.8g, WP(%s): %8.8g, T: %4g C (%4g K)", name, moleFraction, name,
                       weightPercent, Temperature - 273.15, Temperature);
    }
    if (outputFlags & kOutputShort)
        printFormatted(vx::io::Message, "X(%s): %8.8g, WP(%s): %8.8g", name, moleFraction, name, weightPercent);
    if (status <= 0) {
        if (outputFlags != kOutputQuiet && outputFlags != kOutputStatusOnly)
            vx::io::print(vx::io::Message, " - OK -\n");
    } else {
        printFormatted(vx::io::CalcError, "\n*** Error ***: %s\n", vx::equilibrium::solverStatusText(status).c_str());
    }

    // Whichever branch ran, the searched phases are active and free again.
    for (CVXPhase* p : {&t, second.unchecked()}) {
        if (!p) continue;
        p->flags &= ~kHeldAtZero;
        p->flags |= CVXPhase::FlagActive;
    }
    SetTemperatureAndPressure(EffectiveTemperature(), Pressure, 2);
    forEachPhase(*this, [&](CVXPhase& p) {
        p.CalcDiffusionData();
        p.CalcPhysicalData();
    });
    if (outputFlags != kOutputQuiet) CVX_coreApp::instance().ShowStatusString("", true);
    OutputFlags = -1;
    PrecPhase1.clear();
    PrecPhase.clear();
    return CalcStatus;
}

int CVXGibbs::ExtrapolateSolubility(CVXPhaseHandle target, int element)
{
    CVXPhase& t = *target;
    const bool weight = CompositionUnit == WeightPercent;
    const auto equilibrium = [this](const char* failure) {
        const int status = RunEquilibrium(kOutputQuiet);
        if (status > 0) vx::io::print(vx::io::CalcError, failure);
        return status;
    };
    const auto setAmount = [&](double value) {
        SetTotalAmountOfElement(element, value, weight, StepElementMode, true, false);
        UpdateComposition(weight ? 1 : 2);
    };
    // The amount of the target while it has one, else its driving force.
    const auto measure = [&](bool byAmount) {
        return byAmount ? t.f : GetDrivingForce(&t, CVXPhaseHandle(), true);
    };

    if (const int status = equilibrium(" *** ERROR *** could not calculate initial equilibrium\n"); status > 0)
        return status;
    bool converged = false;
    for (int pass = kExtrapolationPasses;;) {
        double b = 0.0;
        GetTotalAmountOfElement(element, b, weight);
        const bool byAmount = t.f > 0.0;
        const double c = measure(byAmount);
        const double d = b + kGradientStep * b;
        setAmount(d);
        if (const int status = equilibrium(" *** ERROR *** could not calculate (pre) test-equilibrium\n"); status > 0)
            return status;
        const double e = measure(byAmount);
        if (b - d == 0.0 || c - e == 0.0) {
            vx::io::print(vx::io::CalcError,
                          " *** ERROR *** could not calculate numerical gradient -> operation canceled.\n");
            return 1;
        }
        setAmount(b - c / ((c - e) / (b - d)));
        if (const int status = equilibrium(" *** ERROR *** could not calculate (pre) test-equilibrium\n"); status > 0)
            return status;
        --pass;
        const double drivingForce = GetDrivingForce(&t, CVXPhaseHandle(), true);
        converged = converged || (std::fabs(drivingForce) <= kEdgeDrivingForce && !(t.f > 0.0));
        // The pass counter is tested first: a convergence in the last pass
        // still reports that the search gave up.
        if (pass < 2) return 1;
        if (converged) return 0;
    }
}
