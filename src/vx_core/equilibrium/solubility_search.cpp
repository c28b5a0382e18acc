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
#include "equilibrium/search_support.h"

#include "api/vx_core.h"

#include "io/category.h"
#include "io/print.h"

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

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
// The bracket of the solubility temperature: a probe this far (K) from the
// start gives the direction, the steps out begin at kFirstBracketStep and
// double. Newton may go kBracketMargin beyond the bracket; bisection retries
// Newton once the bracket is narrower than kNewtonRetryWidth and ends at
// kBisectionWidth.
constexpr double kProbeStep = 1.0;
constexpr double kFirstBracketStep = 5.0;
constexpr double kBracketMargin = 1e-6;
constexpr double kNewtonRetryWidth = 1.0;
constexpr double kBisectionWidth = 1e-7;
constexpr int kBisections = 200;
constexpr int kSearchFailed = 1;
// The bracket of the content in u = ln(c / (cmax - c)): probe, first step
// and the step at which the search gives up; bisection ends once the content
// bracket is narrower than kContentWidth times cmax.
constexpr double kContentProbe = 0.01;
constexpr double kFirstContentStep = 0.25;
constexpr double kLastContentStep = 64.0;
constexpr double kContentWidth = 1e-12;

bool has(const CVXPhase& p, std::uint32_t bits) { return (p.flags & bits) != 0; }

// A phase held at zero amount is on the edge of stability only when it
// touches the common tangent: a solve that converged elsewhere is no result.
constexpr double kTangentTolerance = 1e-5; // times RT
constexpr double kGasConstant = 8.31451;
bool onTheTangent(CVXGibbs& g, CVXPhase& p)
{
    return std::fabs(g.GetDrivingForce(&p, CVXPhaseHandle(), true)) <= kTangentTolerance * kGasConstant * g.Temperature;
}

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

    const vx::equilibrium::SearchSnapshot start(*this);
    std::vector<CVXPhase*> phases;
    forEachPhase(*this, [&](CVXPhase& other) {
        if (!has(other, CVXPhase::FlagSuspended)) phases.push_back(&other);
    });
    const vx::equilibrium::TemperatureRange range = vx::equilibrium::FunctionTemperatureRange(*this, phases);
    const std::string name = p.GetName(0).toStdString();
    std::string line;
    vx::equilibrium::appendFormatted(line, "Tsol '%s': ", name.c_str());

    // A failure puts the system back as it was and says which phase and why.
    const auto fail = [&](int status, const std::string& reason) {
        FreeTemperatureLower = FreeTemperatureUpper = 0.0;
        p.flags &= ~kHeldAtZero;
        PrecPhase1.clear();
        PrecPhase.clear();
        start.Restore();
        vx::equilibrium::appendFormatted(line, "*** Error ***: %s\n\n", reason.c_str());
        vx::app::SetLastEquilibriumError(status, reason.c_str());
        vx::io::print(vx::io::CalcError, line);
        if (SolverWorkArea) GetSystemVector(SolverWorkArea->Solution.GetData());
        CVX_coreApp::instance().ShowStatusString("", true);
        CalcStatus = status;
        return status;
    };
    if (!(range.lower < range.upper)) return fail(kSearchFailed, "the functions of the phases have no common temperature range");

    // The measure of the bracket: the amount of the phase in the equilibrium
    // at T while it is there, else its driving force (negative while it stays
    // out). It changes sign at the solubility temperature.
    long equilibria = 0;
    const auto measure = [&](double T) -> std::optional<double> {
        ++equilibria;
        Temperature = T;
        if (RunEquilibrium(kOutputQuiet) > 0) return std::nullopt;
        if (has(p, CVXPhase::FlagActive) && p.f > 0.0) return p.f;
        p.SetSFWithMaxDrivingForce(0);
        return GetDrivingForce(&p, CVXPhaseHandle(), true);
    };
    const auto equilibriumFailure = [&](double T) {
        std::string reason;
        vx::equilibrium::appendFormatted(reason, "no equilibrium at %g K while bracketing the solubility temperature of %s",
                                    T, name.c_str());
        return reason;
    };

    // Bracket: step out from the start, first in the direction in which the
    // measure moves towards zero, never beyond the functions' range.
    const double a = range.Clamp(Temperature);
    const std::optional<double> ma = measure(a);
    if (!ma) return fail(kSearchFailed, equilibriumFailure(a));
    double lo = a, mlo = *ma, hi = a, mhi = *ma;
    bool bracketed = false;
    {
        const double probe = a - kProbeStep >= range.lower ? a - kProbeStep : a + kProbeStep;
        const std::optional<double> mp = measure(probe);
        if (!mp) return fail(kSearchFailed, equilibriumFailure(probe));
        if ((*mp > 0.0) != (*ma > 0.0)) {
            bracketed = true;
            hi = probe;
            mhi = *mp;
        }
        const double slope = (*mp - *ma) / (probe - a);
        const double first = slope * *ma > 0.0 ? -1.0 : 1.0;
        for (const double direction : {first, -first}) {
            double previous = a, mprevious = *ma;
            for (double step = kFirstBracketStep; !bracketed; step *= 2.0) {
                const double T = range.Clamp(previous + direction * step);
                if (T == previous) break;
                const std::optional<double> m = measure(T);
                if (!m) return fail(kSearchFailed, equilibriumFailure(T));
                if ((*m > 0.0) != (mprevious > 0.0)) {
                    bracketed = true;
                    lo = previous;
                    mlo = mprevious;
                    hi = T;
                    mhi = *m;
                }
                previous = T;
                mprevious = *m;
            }
            if (bracketed) break;
        }
    }
    if (!bracketed) {
        std::string reason;
        vx::equilibrium::appendFormatted(reason, "%s is stable at %s temperature between %g K and %g K", name.c_str(),
                                    *ma > 0.0 ? "every" : "no", range.lower, range.upper);
        return fail(kSearchFailed, reason);
    }
    if (lo > hi) {
        std::swap(lo, hi);
        std::swap(mlo, mhi);
    }

    // Newton on the whole system with the temperature free, started from the
    // equilibrium inside the bracket and held inside it; when it does not
    // converge there, bisection narrows the bracket and Newton tries again.
    const auto newton = [&](double T) {
        if (!measure(T)) return false;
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
        FreeTemperatureLower = lo - kBracketMargin;
        FreeTemperatureUpper = hi + kBracketMargin;
        CalcStatus = SolveEquilibrium();
        equilibria += 1;
        FreeTemperatureLower = FreeTemperatureUpper = 0.0;
        const bool found = CalcStatus < 1 && Temperature >= lo - kBracketMargin &&
                           Temperature <= hi + kBracketMargin && onTheTangent(*this, p);
        p.flags &= ~(kHeldAtZero | CVXPhase::FlagActive);
        PrecPhase.clear();
        TemperatureUnknown = false;
        return found;
    };
    bool found = newton(0.5 * (lo + hi));
    for (int i = 0; !found && i < kBisections; ++i) {
        const double mid = 0.5 * (lo + hi);
        const std::optional<double> m = measure(mid);
        if (!m) return fail(kSearchFailed, equilibriumFailure(mid));
        if ((*m > 0.0) == (mlo > 0.0)) {
            lo = mid;
            mlo = *m;
        } else {
            hi = mid;
            mhi = *m;
        }
        if (hi - lo < kNewtonRetryWidth && i % 4 == 3) found = newton(0.5 * (lo + hi));
        if (!found && hi - lo < kBisectionWidth) {
            // The boundary is this narrow bracket: the equilibrium on the side
            // where the phase is present, with (close to) no amount of it.
            const double T = mlo > 0.0 ? lo : hi;
            if (!measure(T)) return fail(kSearchFailed, equilibriumFailure(T));
            CalcStatus = 0;
            found = true;
        }
    }
    if (!found) {
        std::string reason;
        vx::equilibrium::appendFormatted(reason, "the solubility temperature of %s between %g K and %g K did not converge",
                                    name.c_str(), lo, hi);
        return fail(VXS_STATUS_ITERATION_LIMIT, reason);
    }

    vx::equilibrium::appendFormatted(line, "%6.2f C (%6.2f K) iter: %ld, time used: %.2f s\n", Temperature - 273.15,
                                Temperature, static_cast<long>(SolverIterations), clock.Seconds());
    vx::io::print(vx::io::Message, line);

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
    return CalcStatus < 1 ? CalcStatus : 0;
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

    // A failure puts the system back; with a second phase the free
    // temperature stays inside the functions' range.
    const vx::equilibrium::SearchSnapshot start(*this);
    std::vector<CVXPhase*> inSystem;
    forEachPhase(*this, [&](CVXPhase& p) {
        if (!has(p, CVXPhase::FlagSuspended)) inSystem.push_back(&p);
    });
    const vx::equilibrium::TemperatureRange range = vx::equilibrium::FunctionTemperatureRange(*this, inSystem);
    ElementAmountUnknown = true;
    TemperatureUnknown = static_cast<bool>(second);
    StepElement = element;
    if (second) {
        FreeTemperatureLower = range.lower;
        FreeTemperatureUpper = range.upper;
    }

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
        FreeTemperatureLower = FreeTemperatureUpper = 0.0;
        double content = 0.0;
        const bool inside = IsValidElementIndex(element) && GetTotalAmountOfElement(element, content, false) &&
                            content > 0.0 && content < 1.0 && range.Contains(Temperature) &&
                            onTheTangent(*this, t) && (!second || onTheTangent(*this, *second));
        if (status < 1 && !inside) status = VXS_STATUS_ITERATION_LIMIT;
        // Without a second phase the content alone is searched: when Newton
        // fails, bisection on a bracket of the content takes over.
        if (status >= 1 && !second) {
            for (CVXPhase* p : {&t}) p->flags &= ~kHeldAtZero;
            PrecPhase.clear();
            start.Restore();
            status = BisectSolubilityContent(target, element);
        }
    } else {
        vx::io::print(vx::io::Message, "# extrapolation # ");
        status = ExtrapolateSolubility(target, element);
    }
    FreeTemperatureLower = FreeTemperatureUpper = 0.0;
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
        printFormatted(vx::io::CalcError, "\n*** Error ***: %s (no %s content found at which %s is just stable)\n",
                       vx::equilibrium::solverStatusText(status).c_str(), name, t.GetName(0).toLatin1().constData());
    }

    if (status > 0) start.Restore();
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

int CVXGibbs::BisectSolubilityContent(CVXPhaseHandle target, int element)
{
    CVXPhase& t = *target;
    if (!IsValidElementIndex(element) || element == ReferenceElement || !IsValidElementIndex(ReferenceElement))
        return kSearchFailed;
    // The content c runs over (0, c0 + x_ref): the reference element takes up
    // the rest. The bracket is searched in u = ln(c / (cmax - c)), which
    // covers that interval without reaching its ends.
    double c0 = 0.0;
    GetTotalAmountOfElement(element, c0, false);
    const double cmax = c0 + Elements[ReferenceElement].MoleFraction;
    if (!(c0 > 0.0) || !(cmax > c0)) return kSearchFailed;
    const auto contentOf = [cmax](double u) { return cmax / (1.0 + std::exp(-u)); };
    const auto measure = [&](double u) -> std::optional<double> {
        SetTotalAmountOfElement(element, contentOf(u), false, StepElementMode, true);
        UpdateComposition(2);
        if (RunEquilibrium(kOutputQuiet) > 0) return std::nullopt;
        if (has(t, CVXPhase::FlagActive) && t.f > 0.0) return t.f;
        t.SetSFWithMaxDrivingForce(0);
        return GetDrivingForce(&t, CVXPhaseHandle(), true);
    };
    const double u0 = std::log(c0 / (cmax - c0));
    const std::optional<double> m0 = measure(u0);
    if (!m0) return kSearchFailed;
    const std::optional<double> mp = measure(u0 + kContentProbe);
    if (!mp) return kSearchFailed;
    const double first = (*mp - *m0) * *m0 > 0.0 ? -1.0 : 1.0;
    double lo = u0, mlo = *m0, hi = u0;
    bool bracketed = false;
    for (const double direction : {first, -first}) {
        double previous = u0, mprevious = *m0;
        for (double step = kFirstContentStep; !bracketed && step < kLastContentStep; step *= 2.0) {
            const double u = previous + direction * step;
            const std::optional<double> m = measure(u);
            if (!m) return kSearchFailed;
            if ((*m > 0.0) != (mprevious > 0.0)) {
                bracketed = true;
                lo = previous;
                mlo = mprevious;
                hi = u;
            }
            previous = u;
            mprevious = *m;
        }
        if (bracketed) break;
    }
    if (!bracketed) return kSearchFailed;
    for (int i = 0; i < kBisections && std::fabs(contentOf(hi) - contentOf(lo)) > kContentWidth * cmax; ++i) {
        const double mid = 0.5 * (lo + hi);
        const std::optional<double> m = measure(mid);
        if (!m) return kSearchFailed;
        if ((*m > 0.0) == (mlo > 0.0)) {
            lo = mid;
            mlo = *m;
        } else {
            hi = mid;
        }
    }
    // The equilibrium on the side where the phase is present, with (close
    // to) no amount of it.
    return measure(mlo > 0.0 ? lo : hi) ? 0 : kSearchFailed;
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
