// The T0 temperature of two phases (where their molar Gibbs energies differ by
// a given offset), found by minimising the squared difference over the
// temperature, and the partition ratios of the precipitation domains.
#include "gibbs/CVXGibbs.h"

#include "app/CVX_coreApp.h"
#include "app/calculation_activity.h"
#include "phase/CVXPhase.h"
#include "precipitation/CVXPrecipitationDomain.h"
#include "equilibrium/calculation_report.h"

#include "api/vx_core.h"
#include "io/category.h"
#include "io/print.h"

#include <string>

namespace {

using vx::equilibrium::printFormatted;

constexpr int kForceParentComposition = 0x1;
// The minimiser's start step in K and its absolute tolerance.
constexpr double kInitialStep = 20.0;
constexpr double kAbsoluteTolerance = 1e-8;
constexpr int kT0SearchMode = 5;

// The objective is a plain function of the minimiser: it finds its phases,
// system and offset here. One T0 search runs at a time in the process.
struct T0SearchState
{
    CVXPhaseTracker parent{[] { return QStringLiteral("T0 search parent"); }};
    CVXPhaseTracker dependent{[] { return QStringLiteral("T0 search dependent"); }};
    CVXGibbs* gibbs = nullptr;
    double offset = 0.0;
};

T0SearchState& t0State()
{
    static T0SearchState state;
    return state;
}

double T0Objective(double* x, int /*mode*/)
{
    T0SearchState& s = t0State();
    CVXPhase* const parent = s.parent.unchecked();
    CVXPhase* const dependent = s.dependent.unchecked();
    if (!s.gibbs || !parent || !dependent) return 0.0;
    s.gibbs->Temperature = x[0];
    s.gibbs->CalcGibbsEnergies();
    parent->CalcGibbsEnergy(0);
    dependent->CalcGibbsEnergy(0);
    const double difference = parent->gm - s.offset - dependent->gm;
    return difference * difference;
}

} // namespace

int CVXGibbs::SearchT0Temperature(CVXPhaseHandle parent, CVXPhaseHandle dependent, double offset, int flags)
{
    // Nothing to search for: a clear failure rather than a silent success.
    if (!parent || !dependent) {
        vx::io::print(vx::io::Error, "*** error *** T0 search needs a parent and a dependent phase\n");
        return 1;
    }
    const std::int32_t mode = CalcMode;
    CalcMode = 2;
    NoLimitExtension = false;
    vx::equilibrium::ElapsedClock clock;
    if (flags & kForceParentComposition) {
        dependent->StoreSiteFractionsOf(parent);
        vx::io::print(vx::io::Message, "- OK -\n");
    }
    CalcMode = kT0SearchMode;
    NoLimitExtension = false;

    std::string line;
    vx::equilibrium::appendFormatted(line, "T0(%s/%s): ", parent->BaseName, dependent->GetName(0).toLatin1().constData());
    T0SearchState& state = t0State();
    state.parent = parent.unchecked();
    state.dependent = dependent.unchecked();
    state.gibbs = this;
    state.offset = offset;

    // The equilibrium callback, the minimiser's control callback, takes the
    // system from the record.
    VXS_GetSolverResultPtr()->user = this;
    double x = Temperature;
    double direction = 0.0;
    double* directions[1] = {&direction};
    const VXS_Result* result = VXS_Powell(&T0Objective, &x, directions, kInitialStep, 1, AccuracyExponent,
                                          kAbsoluteTolerance, IterationLimit, IterationLimit,
                                          &CVXGibbs::EquilibriumCallback);
    const int status = result ? result->code : VXS_STATUS_USER_BREAK;
    const long iterations = result ? result->iterations : 0;
    const double seconds = clock.Seconds();
    CalcGibbsEnergies();
    CalcSystemChemicalPotentials();

    vx::equilibrium::appendFormatted(line, " %4g C (%4g K)\n", Temperature - 273.15, Temperature);
    vx::io::print(vx::io::Message, line);
    printFormatted(vx::io::Message, "iter: %ld, time used: %.2f s\n", iterations, seconds);
    CalcMode = mode;

    const std::string text = vx::equilibrium::solverStatusText(status);
    if (status <= 0) {
        vx::io::print(vx::io::Message, "- OK -\n\n");
    } else {
        printFormatted(vx::io::CalcError, "*** Error ***: %s\n\n", text.c_str());
        vx::app::SetLastEquilibriumError(status, text.c_str());
    }
    CVX_coreApp::instance().ShowStatusString("", true);
    return status;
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
