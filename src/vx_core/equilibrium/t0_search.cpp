// The T0 temperature of two phases: where their molar Gibbs energies, both
// at the alloy composition, differ by a given offset. The search brackets a
// sign change of the difference inside the temperature range of the phases'
// functions and narrows the bracket down; and the partition ratios of the
// precipitation domains.
#include "gibbs/CVXGibbs.h"

#include "app/CVX_coreApp.h"
#include "app/calculation_activity.h"
#include "phase/CVXPhase.h"
#include "precipitation/CVXPrecipitationDomain.h"
#include "equilibrium/calculation_report.h"
#include "equilibrium/search_support.h"

#include "api/vx_core.h"
#include "io/calculation_warnings.h"
#include "io/category.h"
#include "io/print.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

namespace {

using vx::equilibrium::printFormatted;

constexpr int kForceParentComposition = 0x1;
// The first step of the bracket search in K; each further step doubles.
constexpr double kFirstStep = 10.0;
// Converged once |difference| <= this times RT, or the bracket is this narrow (K).
constexpr double kRelativeTolerance = 1e-10;
constexpr double kBracketWidth = 1e-7;
constexpr int kRefinementLimit = 200;
constexpr int kT0Failed = 1;
constexpr double kGasConstant = 8.31451;

// The difference Gm(parent) - offset - Gm(dependent) of the phases each alone
// at the alloy composition, as a function of the temperature.
class T0Difference
{
public:
    T0Difference(CVXGibbs& g, CVXPhase& parent, CVXPhase& dependent, double offset)
        : g_(g)
        , parent_(parent)
        , dependent_(dependent)
        , offset_(offset)
    {
    }

    // Nothing when a phase cannot be brought to the alloy composition at T;
    // `failed` then names it.
    std::optional<double> operator()(double T)
    {
        ++evaluations;
        g_.Temperature = T;
        if (!vx::equilibrium::RelaxAtAlloyComposition(g_, parent_)) {
            failed = &parent_;
            return std::nullopt;
        }
        const double parentGm = parent_.gm;
        g_.Temperature = T;
        if (!vx::equilibrium::RelaxAtAlloyComposition(g_, dependent_)) {
            failed = &dependent_;
            return std::nullopt;
        }
        return parentGm - offset_ - dependent_.gm;
    }

    long evaluations = 0;
    CVXPhase* failed = nullptr;

private:
    CVXGibbs& g_;
    CVXPhase& parent_;
    CVXPhase& dependent_;
    double offset_;
};

bool differentSigns(double a, double b) { return (a < 0.0) != (b < 0.0); }

} // namespace

int CVXGibbs::SearchT0Temperature(CVXPhaseHandle parent, CVXPhaseHandle dependent, double offset, int flags)
{
    // Nothing to search for: a clear failure rather than a silent success.
    if (!parent || !dependent) {
        vx::io::print(vx::io::Error, "*** error *** T0 search needs a parent and a dependent phase\n");
        return 1;
    }
    const vx::io::CalculationWarningScope warnings;
    const std::int32_t mode = CalcMode;
    CalcMode = 2;
    NoLimitExtension = false;
    vx::equilibrium::ElapsedClock clock;
    if (flags & kForceParentComposition) {
        dependent->StoreSiteFractionsOf(parent);
        vx::io::print(vx::io::Message, "- OK -\n");
    }

    std::string line;
    vx::equilibrium::appendFormatted(line, "T0(%s/%s): ", parent->BaseName, dependent->GetName(0).toLatin1().constData());
    CVXPhase& p = *parent;
    CVXPhase& d = *dependent;
    const vx::equilibrium::SearchSnapshot start(*this);
    const vx::equilibrium::TemperatureRange range = vx::equilibrium::FunctionTemperatureRange(*this, {&p, &d});
    T0Difference difference(*this, p, d, offset);

    // A failure puts the system back as it was and says why.
    const auto fail = [&](const std::string& reason) {
        start.Restore();
        CalcMode = mode;
        vx::equilibrium::appendFormatted(line, "*** Error ***: %s\n\n", reason.c_str());
        vx::io::print(vx::io::CalcError, line);
        vx::app::SetLastEquilibriumError(kT0Failed, reason.c_str());
        CVX_coreApp::instance().ShowStatusString("", true);
        return kT0Failed;
    };
    const auto phaseFailure = [&](double T) {
        std::string reason;
        vx::equilibrium::appendFormatted(reason, "phase %s cannot be calculated alone at the alloy composition at %g K",
                                    difference.failed->GetName(0).toLatin1().constData(), T);
        return reason;
    };
    for (CVXPhase* phase : {&p, &d})
        if (start.FlagsOf(*phase) & CVXPhase::FlagSuspended)
            return fail("phase " + phase->GetName(0).toStdString() + " is suspended");
    if (!(range.lower < range.upper)) {
        std::string reason;
        vx::equilibrium::appendFormatted(reason, "the functions of %s and %s have no common temperature range",
                                    p.GetName(0).toLatin1().constData(), d.GetName(0).toLatin1().constData());
        return fail(reason);
    }

    // Bracket: from the start (inside the range) step out, first in the
    // direction in which the difference falls towards zero, then the other.
    double a = range.Clamp(Temperature);
    std::optional<double> fa = difference(a);
    if (!fa) return fail(phaseFailure(a));
    double lo = a, hi = a, flo = *fa, fhi = *fa;
    bool bracketed = *fa == 0.0;
    if (!bracketed) {
        const double probe = a + 1.0 <= range.upper ? a + 1.0 : a - 1.0;
        const std::optional<double> fp = difference(probe);
        if (!fp) return fail(phaseFailure(probe));
        const double slope = (*fp - *fa) / (probe - a);
        const double first = slope * *fa > 0.0 ? -1.0 : 1.0;
        for (const double direction : {first, -first}) {
            double previous = a, fprevious = *fa;
            for (double step = kFirstStep; !bracketed; step *= 2.0) {
                const double T = range.Clamp(previous + direction * step);
                if (T == previous) break;
                const std::optional<double> f = difference(T);
                if (!f) return fail(phaseFailure(T));
                if (*f == 0.0 || differentSigns(*f, fprevious)) {
                    bracketed = true;
                    lo = previous;
                    flo = fprevious;
                    hi = T;
                    fhi = *f;
                }
                previous = T;
                fprevious = *f;
            }
            if (bracketed) break;
        }
    }
    if (!bracketed) {
        std::string reason;
        vx::equilibrium::appendFormatted(reason,
                                    "no T0 temperature between %g K and %g K: Gm(%s) - offset - Gm(%s) "
                                    "keeps its sign (%g J/mol at %g K)",
                                    range.lower, range.upper, p.GetName(0).toLatin1().constData(),
                                    d.GetName(0).toLatin1().constData(), *fa, a);
        return fail(reason);
    }

    // Narrow the bracket: regula falsi with the Illinois correction, a
    // bisection whenever the new point would not lie inside.
    double T = flo == 0.0 ? lo : hi;
    double fT = flo == 0.0 ? flo : fhi;
    int side = 0;
    for (int i = 0; i < kRefinementLimit && fT != 0.0 && std::fabs(hi - lo) > kBracketWidth; ++i) {
        T = (lo * fhi - hi * flo) / (fhi - flo);
        if (!(T > std::min(lo, hi) && T < std::max(lo, hi))) T = 0.5 * (lo + hi);
        const std::optional<double> f = difference(T);
        if (!f) return fail(phaseFailure(T));
        fT = *f;
        if (std::fabs(fT) <= kRelativeTolerance * kGasConstant * T) break;
        if (differentSigns(fT, flo)) {
            hi = T;
            fhi = fT;
            if (side == -1) flo *= 0.5;
            side = -1;
        } else {
            lo = T;
            flo = fT;
            if (side == +1) fhi *= 0.5;
            side = +1;
        }
    }
    // The last evaluation was at T unless the bracket started on a root.
    if (Temperature != T && !difference(T)) return fail(phaseFailure(T));

    // Both phases keep their constitution at the alloy composition; status
    // and amounts of all phases are put back, at the T0 temperature.
    const long iterations = difference.evaluations;
    start.Restore(&p, &d);
    Temperature = T;
    SetTemperatureAndPressure(EffectiveTemperature(), Pressure, 2);
    CalcGibbsEnergies();
    p.CalcGibbsEnergy(0);
    d.CalcGibbsEnergy(0);
    CalcSystemChemicalPotentials();
    SetupEquilibriumVariables();

    vx::equilibrium::appendFormatted(line, " %4g C (%4g K)\n", Temperature - 273.15, Temperature);
    vx::io::print(vx::io::Message, line);
    printFormatted(vx::io::Message, "iter: %ld, time used: %.2f s\n", iterations, clock.Seconds());
    CalcMode = mode;
    vx::io::print(vx::io::Message, "- OK -\n\n");
    CVX_coreApp::instance().ShowStatusString("", true);
    return 0;
}

int CVXGibbs::CalcT0Temperature(CVXPhase* parent, CVXPhase* dependent, double offset, std::int32_t flags)
{
    const int status = SearchT0Temperature(GetCheckedPhase(parent), GetCheckedPhase(dependent), offset, flags);
    CVX_coreApp::instance().NotifyCalculationEnd(CVX_coreApp::EquilibriumResultEvent, status);
    return status;
}

int CVXGibbs::CalcPartitionRatios()
{
    for (int i = 0; i < PrecipitationDomains.GetSize(); ++i) {
        CVXPrecipitationDomain* const domain = PrecipitationDomains[i];
        if (!domain) continue;
        domain->CalcTrapPartition(-1, 0);
        domain->CalcTrapPartitions();
    }
    return 1;
}
