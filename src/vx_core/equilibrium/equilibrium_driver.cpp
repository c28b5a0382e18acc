// The equilibrium of a Gibbs system: the entry that callers use, the run
// around one Newton solve (phase flags before, report and refresh after) and
// the solve itself. The equations and the phase-set control are reached
// through the system's Newton callback.
#include "gibbs/CVXGibbs.h"
#include "gibbs/for_each_phase.h"

#include "numerics/CVXSolverWorkArea.h"
#include "numerics/newton.h"
#include "numerics/solver_result.h"
#include "app/CVX_coreApp.h"
#include "gibbs/CalculationDoneGuard.h"
#include "app/calculation_activity.h"
#include "database/ThermFktRange.h"
#include "kinetics/CVXKineticsMgr.h"
#include "phase/CVXPhase.h"
#include "precipitation/CVXPrecipitationDomain.h"

#include "api/vx_core.h"
#include "io/category.h"
#include "io/print.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kNoLimitExtension = 0x100;
constexpr int kOutputMask = 0xF0000;
constexpr int kOutputQuiet = 0x10000;
constexpr int kOutputStatusOnly = 0x20000;
constexpr int kOutputNormal = 0x40000;
constexpr int kOutputShort = 0x80000;
constexpr std::uint32_t kStepMark = 0x1000;
constexpr std::uint32_t kSolverSuspended = 0x8000;
// The result check warns above this driving force; smaller ones are the
// noise of a converged solution.
constexpr double kDrivingForceWarning = 0.2;

// Rounds of the global-minimum check and solve after a converged run.
constexpr int kGlobalMinimumRounds = 8;

// The status of a run that did not calculate; its text is the generic one.
constexpr int kNotCalculated = 1;
// Merged sublattices closer than this are the disordered state; an ordered
// constitution must lower the energy by more than this share of R T.
constexpr double kDisorderedSpread = 1e-6;
constexpr double kOrderingGain = 1e-5;
// A second run from an ordered start is kept when it ends lower than this
// share of the energy below the first.
constexpr double kLowerEnergy = 1e-8;

bool has(const CVXPhase& p, std::uint32_t bits) { return (p.flags & bits) != 0; }

// A phase amount at or below this is none.
constexpr double kNoAmount = 1e-12;

const CVXPhase* rootOf(const CVXPhase& phase)
{
    const CVXPhase* p = &phase;
    while (p->Parent) p = p->Parent.unchecked();
    return p;
}

bool presentIn(const CVXPhase& p) { return has(p, CVXPhase::FlagActive) && p.f > kNoAmount; }

// A composition set made during this run that ends as the only present set
// of its phase found no gap: the phase takes back its state and amount and
// the set leaves the run. True when a set was given back.
bool returnLoneSets(CVXGibbs& g, const std::vector<const CVXPhase*>& before)
{
    bool returned = false;
    forEachPhase(g, [&](CVXPhase& set) {
        if (!set.Parent || std::find(before.begin(), before.end(), &set) != before.end() || !presentIn(set)) return;
        CVXPhase* root = const_cast<CVXPhase*>(rootOf(set));
        bool alone = true;
        forEachPhase(g, [&](CVXPhase& q) {
            if (&q != &set && rootOf(q) == root && presentIn(q)) alone = false;
        });
        if (!alone || root->GetNumSublattices() != set.GetNumSublattices()) return;
        for (int s = 0; s < set.GetNumSublattices(); ++s)
            for (int k = 0; k < set.NumConstituentsOn[s]; ++k) root->y(s, k) = set.y(s, k);
        root->flags |= CVXPhase::FlagActive;
        root->f = set.f;
        root->CalcGibbsEnergy(2);
        set.flags &= ~CVXPhase::FlagActive;
        set.f = 0.0;
        returned = true;
    });
    return returned;
}

// An order-disorder phase whose merged sublattices hold equal fractions.
bool inDisorderedState(const CVXPhase& p)
{
    if (p.DBPhase.Model != CVXDBPhase::OrderDisorder || p.NumMergedSublattices < 2 || p.Ydis.IsEmpty()) return false;
    for (int s = 1; s < p.NumMergedSublattices; ++s)
        for (int k = 0; k < p.NumConstituentsOn[0]; ++k)
            if (std::fabs(p.y(s, k) - p.y(0, k)) > kDisorderedSpread) return false;
    return true;
}

// The disordered state of an ordered phase is a stationary point of its
// energy: a run that starts there (the start values set the merged
// sublattices equal) never leaves it, also where ordering lowers the energy.
// Each present phase in that state is searched for an ordered constitution
// at the converged potentials; one that lies below the tangent plane is kept
// as the phase's new start. Whether any phase was given one.
bool orderPresentDisorderedPhases(CVXGibbs& g)
{
    const double RT = kThermFktGasConstant * g.EffectiveTemperature();
    bool ordered = false;
    forEachPhase(g, [&](CVXPhase& p) {
        if (has(p, CVXPhase::FlagSuspended | CVXPhase::FlagDormant | CVXPhase::FlagNoInternalUnknowns) ||
            !has(p, CVXPhase::FlagActive) || !(p.f > 0.0) || !inDisorderedState(p))
            return;
        p.SaveSiteFractions();
        const int code = p.SetSFWithMaxDrivingForce(0);
        p.UpdateChemicalPotentials();
        const double gain = g.GetDrivingForce(&p, nullptr, true);
        if (code < 1 && std::isfinite(gain) && gain > kOrderingGain * RT && !inDisorderedState(p)) {
            ordered = true;
            return;
        }
        p.RestoreSiteFractions();
        p.CalcGibbsEnergy(2);
        p.UpdateChemicalPotentials();
    });
    if (ordered) g.CalcSystemChemicalPotentials();
    return ordered;
}

// Statuses, amounts and site fractions of every phase with the system's
// energy: the converged state a second run falls back to when it ends no
// lower.
class ConvergedState
{
public:
    explicit ConvergedState(CVXGibbs& g)
        : g_(g)
        , energy_(g.SystemGibbsEnergy)
        , iterations_(g.SolverIterations)
    {
        forEachPhase(g, [&](CVXPhase& p) {
            Entry e{&p, p.flags, p.f, {}};
            for (int s = 0; s < p.GetNumSublattices(); ++s)
                for (int k = 0; k < p.NumConstituentsOn[s]; ++k) e.y.push_back(p.y(s, k));
            entries_.push_back(std::move(e));
        });
    }
    double Energy() const { return energy_; }
    void Restore() const
    {
        for (const Entry& e : entries_) {
            CVXPhase& p = *e.phase;
            p.flags = e.flags;
            p.f = e.f;
            size_t i = 0;
            for (int s = 0; s < p.GetNumSublattices(); ++s)
                for (int k = 0; k < p.NumConstituentsOn[s]; ++k) p.y(s, k) = e.y[i++];
            p.CalcMoleFractions(2);
        }
        g_.SetupEquilibriumVariables();
        g_.CalcGibbsEnergies();
        g_.CalcSystemChemicalPotentials();
        if (CVXSolverWorkArea* w = g_.SolverWorkArea) {
            g_.GetSystemVector(w->Solution.GetData());
            g_.GetPotentialVector(w->Solution.GetData());
        }
        g_.SystemGibbsEnergy = energy_;
        g_.SolverIterations = iterations_;
    }

private:
    struct Entry
    {
        CVXPhase* phase;
        std::uint32_t flags;
        double f;
        std::vector<double> y;
    };
    CVXGibbs& g_;
    double energy_;
    decltype(CVXGibbs::SolverIterations) iterations_;
    std::vector<Entry> entries_;
};

void printFormatted(std::uint64_t category, const char* format, ...)
{
    char text[1200];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    vx::io::print(category, text);
}

// Output flags and calculation mode of a run, put back however it ends.
class RunSettingsScope
{
public:
    RunSettingsScope(CVXGibbs& g, int flags)
        : g_(g)
        , mode_(g.CalcMode)
    {
        g.CalcMode = 2;
        g.OutputFlags = flags & kOutputMask;
    }
    ~RunSettingsScope()
    {
        g_.OutputFlags = -1;
        g_.CalcMode = mode_;
    }
    RunSettingsScope(const RunSettingsScope&) = delete;
    RunSettingsScope& operator=(const RunSettingsScope&) = delete;

private:
    CVXGibbs& g_;
    std::int32_t mode_;
};

std::string phaseName(CVXPhase& p) { return p.GetName(0).toStdString(); }

// Phases that are neither active, suspended, dormant nor fixed start at zero
// amount, so that none of them enters the run with an amount it never solved
// for.
void zeroInactiveAmounts(CVXGibbs& g)
{
    const std::uint32_t excluded =
        CVXPhase::FlagActive | CVXPhase::FlagSuspended | CVXPhase::FlagDormant | CVXPhase::FlagFixed;
    bool positive = false;
    forEachPhase(g, [&](CVXPhase& p) { positive = positive || (!has(p, excluded) && p.f > 0.0); });
    if (!positive) return;
    forEachPhase(g, [&](CVXPhase& p) {
        if (!has(p, excluded)) p.f = 0.0;
    });
}

// The solver suspends phases for the run only. A suspended phase was taken
// out with no amount; should start values have given it one meanwhile, it
// comes back outside the set without it.
void endSolverSuspensions(CVXGibbs& g)
{
    forEachPhase(g, [](CVXPhase& p) {
        if (!has(p, kSolverSuspended)) return;
        p.flags &= ~(kSolverSuspended | CVXPhase::FlagSuspended);
        if (!has(p, CVXPhase::FlagActive)) p.f = 0.0;
    });
}

// Warnings when the converged state is not a plausible equilibrium: an active
// phase off the common tangent, or an inactive one that should have entered.
void checkResult(CVXGibbs& g)
{
    CVXPhase* const ref = g.RefPhase.unchecked();
    if (ref) ref->UpdateChemicalPotentials();
    bool warned = false;
    const std::uint32_t outOfRun = CVXPhase::FlagSuspended | CVXPhase::FlagDormant;
    forEachPhase(g, [&](CVXPhase& p) {
        if (&p == ref || has(p, outOfRun) || !has(p, CVXPhase::FlagActive)) return;
        if (p.HasPositiveDrivingForce() > 0) {
            printFormatted(vx::io::Message, "### Warning ###: %s - CP differs\n", phaseName(p).c_str());
            warned = true;
        }
    });
    forEachPhase(g, [&](CVXPhase& p) {
        if (&p == ref || has(p, outOfRun | CVXPhase::FlagActive | CVXPhase::FlagFixed)) return;
        if (g.GetDrivingForce(&p, CVXPhaseHandle(), false) > kDrivingForceWarning) {
            printFormatted(vx::io::Message, "### Warning ###: %s\n   inactive Phase with positive Driving Force\n",
                           phaseName(p).c_str());
            warned = true;
        }
    });
    if (warned) vx::io::print(vx::io::Message, "### Warning ###: Thermodynamic equilibrium possibly incorrect ...\n\n");
}

// Phases that were told to keep their major constituents and still lost
// them after the resets of the run.
void warnInconsistentMajorConstituents(CVXGibbs& g)
{
    forEachPhase(g, [&](CVXPhase& p) {
        if (has(p, CVXPhase::FlagSuspended | CVXPhase::FlagDormant) ||
            !has(p, CVXPhase::FlagEnforceMajorConstituents) || p.MajorEnforcementCount <= 0 ||
            p.CheckMajorConstituents())
            return;
        printFormatted(vx::io::CalcWarning,
                       "*** warning *** major constituents inconsistent in phase /%s/ (%1dx enforced) ...\n",
                       phaseName(p).c_str(), static_cast<int>(p.MajorEnforcementCount));
    });
}

// Phase data that follow the new state: the grain geometry of the active
// domain's matrix, diffusion and physical properties and the solute traps.
void refreshPhaseData(CVXGibbs& g)
{
    if (CVXPrecipitationDomain* const active = g.ActivePrecipitationDomain)
        if (CVXPhase* const matrix = active->matrixPhase.unchecked()) matrix->KinMgr.CalcGrainGeometry();
    // The functions follow the temperature only when it changed.
    g.SetTemperatureAndPressure(g.EffectiveTemperature(), g.Pressure, 2);
    forEachPhase(g, [&](CVXPhase& p) {
        p.CalcDiffusionData();
        p.CalcPhysicalData();
        if (CVXPrecipitationDomain* const domain = p.KinMgr.PrecDomain) {
            domain->CalcTrapPartition(-1, 0);
            domain->CalcTrapPartitions();
        }
    });
}

// Precipitates of the kinetic simulation follow the new matrix state: the
// trapping of their domain and, unless still current, their nucleation data.
void refreshPrecipitates(CVXGibbs& g)
{
    forEachPhase(g, [](CVXPhase& p) {
        if (!p.Parent || !p.KinMgr.IsKineticPrecipitate(&p, true)) return;
        if (CVXPrecipitationDomain* const domain = p.KinMgr.PrecDomain) domain->UpdateTrapping();
        if (!p.KinMgr.nucleationDataCurrent) p.KinMgr.UpdateNucleationData(0);
    });
}

} // namespace

int CVXGibbs::CalcEquilibrium(int synchronous, int flags)
{
    const vx::app::CalculationRunningScope running;
    CVX_coreApp::instance().SetStopRequested(false);
    if ((synchronous & 0xFF) == 0)
        if (const vx::app::EquilibriumWorker worker = vx::app::GetEquilibriumWorker()) return worker(*this, flags);
    return RunEquilibrium(flags);
}

int CVXGibbs::RunEquilibrium(int flags)
{
    const CalculationDoneGuard done(*this);
    if (!App || !(GetKernelFlags() & CVX_coreApp::SystemLinked)) {
        // Callers that step or iterate must see a failed point here.
        vx::io::print(vx::io::Error, "*** error *** Gibbs system not linked\n");
        CalcStatus = kNotCalculated;
        return CalcStatus;
    }
    const auto start = std::chrono::steady_clock::now();

    LastActivatedPhase.clear();
    forEachPhase(*this, [](CVXPhase& p) {
        p.flags &= ~(kStepMark | kSolverSuspended);
        if (has(p, CVXPhase::FlagFixed | CVXPhase::FlagFixedFormulaUnits)) p.flags |= CVXPhase::FlagActive;
        p.MajorEnforcementCount = 0;
    });
    zeroInactiveAmounts(*this);

    TemperatureUnknown = ElementAmountUnknown = false;
    PrecPhase1.clear();
    PrecPhase.clear();
    const RunSettingsScope settings(*this, flags);
    NoLimitExtension = (flags & kNoLimitExtension) != 0;
    SetTemperatureAndPressure(EffectiveTemperature(), Pressure, 2);
    ExtraIteration = true;

    SetupEquilibriumVariables();
    CalcStatus = SolveEquilibrium();
    if (CalcStatus <= 0) {
        const ConvergedState disordered(*this);
        if (orderPresentDisorderedPhases(*this)) {
            ExtraIteration = true;
            SetupEquilibriumVariables();
            const int status = SolveEquilibrium();
            // Kept only when it converged lower; else back to the first result.
            const double G = disordered.Energy();
            if (status <= 0 && SystemGibbsEnergy < G - kLowerEnergy * std::fabs(G))
                CalcStatus = status;
            else
                disordered.Restore();
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    endSolverSuspensions(*this);
    // Without any phase in the system there are no potentials to miss.
    bool anyPhase = false;
    forEachPhase(*this, [&](CVXPhase& p) {
        anyPhase = anyPhase || (!has(p, CVXPhase::FlagSuspended | CVXPhase::FlagDormant) &&
                                has(p, CVXPhase::FlagActive | CVXPhase::FlagFixed));
    });
    const bool potentialsKnown = CalcSystemChemicalPotentials() != 0 || !anyPhase;

    if (OutputFlags & kOutputNormal) {
        printFormatted(vx::io::Message, "iter: %ld, time used: %.2f s\n", static_cast<long>(SolverIterations), seconds);
        printFormatted(vx::io::Message, "T: %4g C (%4g K), GibbsEnergy: %8.8g J\n", Temperature - 273.15, Temperature,
                       SystemGibbsEnergy);
    }
    if (OutputFlags & kOutputShort)
        printFormatted(vx::io::Message, "its: %ld, T: %4g C (%4g K): ", static_cast<long>(SolverIterations),
                       Temperature - 273.15, Temperature);
    warnInconsistentMajorConstituents(*this);

    if (CalcStatus > 0) {
        const std::string text = vx::numerics::statusText(CalcStatus);
        printFormatted(vx::io::CalcError, "*** Error ***: %s\n", text.c_str());
        vx::app::SetLastEquilibriumError(CalcStatus, text.c_str());
    } else if (!potentialsKnown) {
        vx::io::print(vx::io::CalcError, "   *** error ***: unknown global chemical potential\n");
        CalcStatus = kNotCalculated;
    } else {
        if (OutputFlags != kOutputQuiet && OutputFlags != kOutputStatusOnly) vx::io::print(vx::io::Message, "- OK -\n");
        if (OutputFlags & kOutputNormal) checkResult(*this);
    }

    refreshPhaseData(*this);
    if (OutputFlags != kOutputQuiet) App->ShowStatusString("", true);
    return CalcStatus;
}

int CVXGibbs::SolveEquilibrium()
{
    SolverIterations = 0;
    forEachPhase(*this, [](CVXPhase& p) { p.SwitchCount = p.DeactivationCount = p.FixCountdown = 0; });

    const int n = NumPrimaryUnknowns + NumMultipliers + NumSignUnknowns;
    if (!SolverWorkArea || SolverWorkArea->Solution.GetSize() < n || SolverWorkArea->Jacobian.GetSize() < n)
        SetupSolverWorkArea(static_cast<unsigned int>(n + 10));
    CVXSolverWorkArea* const w = SolverWorkArea;
    if (!w || w->Solution.GetSize() < n || w->Jacobian.GetSize() < n || w->Factors.GetSize() < n)
        return VXS_STATUS_DIMENSION;
    GetSystemVector(w->Solution.GetData());

    bool anyUnknowns = false;
    forEachPhase(*this, [&](CVXPhase& p) {
        anyUnknowns = anyUnknowns || !has(p, CVXPhase::FlagSuspended | CVXPhase::FlagNoInternalUnknowns);
    });
    if (!anyUnknowns) {
        CalcTrivialEquilibrium();
        GetSystemVector(w->Solution.GetData());
        refreshPrecipitates(*this);
        return 0;
    }

    // Separate trap unknowns have no analytic Jacobian entries.
    const bool numerical = !AnalyticJacobian || (!TrapsFollowSiteFractions && TotalTrapUnknowns > 0);
    const int precision = AnalyticJacobian ? AccuracyExponent : AccuracyExponent / 2;
    const auto solve = [&](int size) {
        const vx::numerics::NewtonArrays arrays{w->Solution.GetData(),    w->Step.GetData(),
                                                w->Residuals.GetData(),   w->Trial.GetData(),
                                                w->SavedResiduals.GetData(), w->Pivots.GetData(),
                                                w->Jacobian.Rows(),       w->Factors.Rows()};
        return vx::numerics::Newton(size, size, arrays, {NewtonMode, numerical, precision, 0, IterationLimit},
                                    &CVXGibbs::EquilibriumCallback, this);
    };
    const VXS_Result* r = solve(n);
    SolverIterations = r->iterations;
    int status = r->code;

    // A converged equilibrium or step point that is not the global minimum
    // over the selected phases is solved again with the phase set the check
    // changed; a few rounds at most.
    const bool checked = GlobalMinimumCheck != 0 && (CalcMode == 2 || CalcMode == 10) && !TemperatureUnknown &&
                         !ElementAmountUnknown;
    // A run that cycled to the iteration limit with a single phase inside
    // its miscibility gap gets the check as well: the composition set it
    // lacked lets the next run converge.
    const auto checkable = [&](int round) {
        return status <= 0 || (round == 0 && IterationLimit > 0 &&
                               (status == VXS_STATUS_ITERATION_LIMIT || status == VXS_STATUS_UPDATE_LIMIT));
    };
    std::vector<const CVXPhase*> before;
    forEachPhase(*this, [&](CVXPhase& p) { before.push_back(&p); });
    // Solves again after the phase set changed; false when the work area
    // cannot hold the new system.
    const auto solveChangedSet = [&] {
        SetupEquilibriumVariables();
        const int size = NumPrimaryUnknowns + NumMultipliers + NumSignUnknowns;
        if (w->Solution.GetSize() < size || w->Jacobian.GetSize() < size || w->Factors.GetSize() < size) {
            SetupSolverWorkArea(static_cast<unsigned int>(size + 10));
            if (SolverWorkArea != w) return false;
        }
        GetSystemVector(w->Solution.GetData());
        ExtraIteration = true;
        r = solve(size);
        SolverIterations += r->iterations;
        status = r->code;
        return true;
    };
    int round = 0;
    for (; checked && checkable(round) && round < kGlobalMinimumRounds; ++round) {
        // The check's phase solves write their trial states into the
        // solution vector; a state that stands keeps the converged one.
        SetSystemVector(w->Solution.GetData());
        const std::vector<double> converged(w->Solution.GetData(), w->Solution.GetData() + w->Solution.GetSize());
        if (!CheckGlobalMinimum(status > 0)) {
            std::copy(converged.begin(), converged.end(), w->Solution.GetData());
            break;
        }
        if (!solveChangedSet()) return VXS_STATUS_DIMENSION;
    }
    // A phase set that still changes after the last round is no minimum
    // the run may report.
    if (round == kGlobalMinimumRounds && status <= 0) status = VXS_STATUS_ITERATION_LIMIT;
    // A set the check made that holds its phase alone was no gap; the
    // phase solves once more in its own name.
    if (round > 0 && status <= 0) {
        SetSystemVector(w->Solution.GetData());
        if (returnLoneSets(*this, before)) {
            if (!solveChangedSet()) return VXS_STATUS_DIMENSION;
        }
    }
    SolverResidualNorm = r->residualNorm;
    SolverStepNorm = r->stepNorm;

    SystemGibbsEnergy = 0.0;
    forEachPhase(*this, [&](CVXPhase& p) {
        if (!has(p, CVXPhase::FlagSuspended)) SystemGibbsEnergy += p.f * p.gm;
    });
    SetSystemVector(w->Solution.GetData());
    refreshPrecipitates(*this);
    return status;
}

int CVXGibbs::SetSiteFractionsByChemPot()
{
    CVX_coreApp& app = CVX_coreApp::instance();
    app.SetStopRequested(false);
    TemperatureUnknown = ElementAmountUnknown = false;
    // The phase solves print one line each while this is set; the user's own
    // setting comes back afterwards.
    const bool verbose = Verbose;
    Verbose = true;
    int counted = 0;
    const std::uint32_t skipped = CVXPhase::FlagActive | CVXPhase::FlagDormant | CVXPhase::FlagSuspended;
    for (CVXPhase* p = PhaseList.unchecked(); p; p = p->Next.unchecked()) {
        if (has(*p, skipped)) continue;
        if (p->SetSFWithChemPot(kOutputNormal) == VXS_STATUS_USER_BREAK) break;
        ++counted;
    }
    if (counted == 0) vx::io::print(vx::io::Message, "no inactive phases found ...\n");
    app.ShowStatusString("", true);
    OutputFlags = -1;
    Verbose = verbose;
    return 1;
}
