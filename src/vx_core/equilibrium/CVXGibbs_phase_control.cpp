// Phase-set control of the equilibrium Newton run: the step check (request
// 1002) and the convergence test (request 1004).
#include "gibbs/CVXGibbs.h"

#include "api/vx_core.h"
#include "app/CVX_coreApp.h"
#include "numerics/CVXSolverWorkArea.h"
#include "numerics/linear_solvers.h"
#include "numerics/solver_result.h"
#include "gibbs/for_each_phase.h"
#include "io/category.h"
#include "io/print.h"
#include "phase/CVXPhase.h"
#include "precipitation/CVXPrecipitationDomain.h"

#include <QByteArray>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// Comparisons against the control thresholds count only when the difference
// exceeds the rounding of one double near 1.
constexpr double kEps = 2.220446049250313e-16;

constexpr std::uint32_t kHeldBySearch = 0x1000;
constexpr std::uint32_t kSuspendedBySolver = 0x8000;

// An amount step above this size is scaled down for every active phase.
constexpr double kLargeAmountStep = 100.0;
constexpr double kAmountStepTarget = 5.0;
// Any step component above this means the iteration diverged.
constexpr double kDivergedStep = 1e10;
// Step factor above which the amounts are normalised again.
constexpr double kStrongLimitFactor = 1000.0;
// Lower and upper bounds of the two constraint variables of a trapped constituent.
constexpr double kTrapLowerBound = 1e-16;
constexpr double kTrapUpperBound = 0.9999999999999999;
// A new amount below this leaves the phase set (the Scheil step keeps phases longer).
constexpr double kRemovalAmount = 1e-10;
constexpr double kScheilRemovalAmount = 1e-16;
// A switch of one phase this often in a row drops the other active phases.
constexpr int kSwitchRepeatLimit = 3;
// Addition scan: the smallest driving force that makes a phase preferred by
// its addition count, the smallest that adds anything and the band around
// the best in which the first candidate in list order wins.
constexpr double kPreferredDrivingForce = 1e-5;
constexpr double kAddingDrivingForce = 0.001;
constexpr double kAddingBand = 0.001;
// Iterations after which a changed phase set that has not converged is
// scanned for additions again.
constexpr int kStalledIterations = 8;
// Active phases at equilibrium have no driving force left.
constexpr double kConvergedDrivingForce = 1e-6;
// A phase with wrong major constituents is reset at most this often per
// run; a reset phase with less than this amount starts from none.
constexpr int kMajorEnforcementLimit = 5;
constexpr double kEnforcedAmountFloor = 0.2;

bool has(const CVXPhase& phase, std::uint32_t bits) { return (phase.flags & bits) != 0; }

// The solution-vector position of the phase's amount; -1 when its amount is
// no unknown (inactive, fixed, or the reference phase whose amount follows
// from the balance).
int amountPosition(const CVXGibbs& gibbs, const CVXPhase& phase)
{
    constexpr std::uint32_t kNoAmount = CVXPhase::FlagFixed | CVXPhase::FlagSuspended | CVXPhase::FlagDormant;
    if (!has(phase, CVXPhase::FlagActive) || has(phase, kNoAmount)) return -1;
    if (gibbs.RefPhaseAmountFromBalance && gibbs.RefPhase.unchecked() == &phase) return -1;
    return phase.AmountPos;
}

// Phases that follow the system's potentials in the driving-force tests.
bool comparesWithSystem(const CVXGibbs& gibbs, const CVXPhase& phase)
{
    return !has(phase, CVXPhase::FlagSuspended | CVXPhase::FlagFixed | CVXPhase::FlagFixedAtZero) &&
           gibbs.RefPhase.unchecked() != &phase;
}

// One bound of a variable of the solution vector with its flag and multiplier.
struct BoundedVariable
{
    std::uint8_t& flag;
    int multiplierPos;
    int pos;
    double bound;
    bool upper;
};

enum class BoundChange { None, Activated, Released };

// Activates the bound when the step would carry the variable past it, or
// releases it when its multiplier turned negative.
BoundChange checkBound(const BoundedVariable& v, const double* x, const double* dx)
{
    if (!v.flag) {
        const double next = x[v.pos] - dx[v.pos];
        const double beyond = v.upper ? next - v.bound : v.bound - next;
        if (beyond > kEps) {
            v.flag = 1;
            return BoundChange::Activated;
        }
        return BoundChange::None;
    }
    if (v.multiplierPos >= 0 && -x[v.multiplierPos] > kEps) {
        v.flag = 0;
        return BoundChange::Released;
    }
    return BoundChange::None;
}

// Gibbs' phase rule: at fixed temperature, pressure and composition a system
// of C components holds at most C phases. A phase beyond that leaves the
// equations singular and the run cycles between phase sets.
int phaseRuleLimit(const CVXGibbs& gibbs)
{
    return gibbs.GetNumElements() - (gibbs.IsValidElementIndex(gibbs.VacancyIndex) ? 1 : 0);
}

// The phases the rule counts: active or fixed, neither suspended nor
// dormant. A phase held at a given amount (a Scheil companion) only carries
// material and is left out.
bool countsInPhaseRule(const CVXPhase& phase)
{
    return !has(phase, CVXPhase::FlagSuspended | CVXPhase::FlagDormant | CVXPhase::FlagFixedFormulaUnits) &&
           has(phase, CVXPhase::FlagActive | CVXPhase::FlagFixed);
}

int presentPhaseCount(CVXGibbs& gibbs)
{
    int present = 0;
    forEachPhase(gibbs, [&](CVXPhase& phase) { present += countsInPhaseRule(phase) ? 1 : 0; });
    return present;
}

// Makes room for the candidate when the set is already at the limit: the
// mass balance sum_j f_j x_j = b is moved along the candidate's composition
// (X d = x_candidate); the phase whose amount reaches zero first leaves and
// the others keep the balance with the candidate's new amount (the ratio
// test of the linear programme over the phase amounts). A phase already at
// zero or below, or compositions that give no leaving phase, let the
// removable phase with the smallest amount leave. False when no phase may
// leave: then the candidate must not join either. Runs with a free
// temperature or content (each allowing one phase more) hold their phases
// themselves and are left to the solver.
bool makeRoomForPhase(CVXGibbs& gibbs, CVXPhase& candidate)
{
    if (gibbs.TemperatureUnknown || gibbs.ElementAmountUnknown) return true;
    if (presentPhaseCount(gibbs) < phaseRuleLimit(gibbs)) return true;
    constexpr std::uint32_t kKept = CVXPhase::FlagFixed | CVXPhase::FlagFixedFormulaUnits | CVXPhase::FlagDormant |
                                    CVXPhase::FlagSuspended | kHeldBySearch;
    const auto movable = [](const CVXPhase& phase) { return has(phase, CVXPhase::FlagActive) && !has(phase, kKept); };
    const auto leave = [](CVXPhase& phase) {
        phase.f = 0.0;
        phase.flags &= ~static_cast<std::uint32_t>(CVXPhase::FlagActive);
        ++phase.DeactivationCount;
        return true;
    };
    std::vector<CVXPhase*> present;
    CVXPhase* smallest = nullptr;
    forEachPhase(gibbs, [&](CVXPhase& phase) {
        if (!countsInPhaseRule(phase)) return;
        present.push_back(&phase);
        if (movable(phase) && gibbs.RefPhase.unchecked() != &phase && (!smallest || phase.f < smallest->f))
            smallest = &phase;
    });
    const auto fallback = [&] { return smallest ? leave(*smallest) : false; };
    if (smallest && smallest->f <= 0.0) return leave(*smallest);

    std::vector<int> elements;
    for (int e = 0; e < gibbs.GetNumElements(); ++e)
        if (e != gibbs.VacancyIndex) elements.push_back(e);
    const auto n = elements.size();
    if (n == 0 || present.size() != n) return fallback();
    const auto fraction = [](const CVXPhase& phase, int e) { return e < phase.x.GetSize() ? phase.x[e] : 0.0; };
    std::vector<std::vector<double>> rows(n, std::vector<double>(n));
    std::vector<std::vector<double>> factors = rows;
    std::vector<double*> matrix;
    std::vector<double*> lu;
    std::vector<double> target(n);
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = 0; j < n; ++j) rows[i][j] = fraction(*present[j], elements[i]);
        target[i] = fraction(candidate, elements[i]);
        matrix.push_back(rows[i].data());
        lu.push_back(factors[i].data());
    }
    std::vector<double> d(n);
    std::vector<int> perm(n);
    std::vector<double> scale(n);
    int sign = 0;
    if (vx::numerics::gaussSolve(static_cast<int>(n), d.data(), target.data(), matrix.data(), lu.data(), perm.data(),
                                 &sign, scale.data()) != 0)
        return fallback();
    std::size_t leaving = n;
    for (std::size_t j = 0; j < n; ++j) {
        if (!movable(*present[j]) || d[j] <= kEps) continue;
        if (leaving == n || present[j]->f / d[j] < present[leaving]->f / d[leaving]) leaving = j;
    }
    if (leaving == n) return fallback();
    const double ratio = present[leaving]->f / d[leaving];
    for (std::size_t j = 0; j < n; ++j) present[j]->f -= ratio * d[j];
    candidate.f = ratio;
    return leave(*present[leaving]);
}

// The reference phase when it is told to keep its major constituents, lost
// them, and may still be sent back to them; null otherwise. As the phase
// alone it sets the potentials, so an ordered phase in its disordered state
// leaves the disordered solution no driving force to join: the run settles
// on a stationary point above the two-phase minimum.
CVXPhase* strayReference(CVXGibbs& gibbs)
{
    CVXPhase* const reference = gibbs.RefPhase.unchecked();
    if (!reference || !has(*reference, CVXPhase::FlagEnforceMajorConstituents) ||
        !has(*reference, CVXPhase::FlagActive) ||
        has(*reference, CVXPhase::FlagDormant | CVXPhase::FlagSuspended | CVXPhase::FlagFixed) ||
        reference->MajorEnforcementCount >= kMajorEnforcementLimit || reference->CheckMajorConstituents())
        return nullptr;
    return reference;
}

// An inactive phase that touches the tangent plane of the system: one that
// describes the state of the stray reference phase as well, and can take it
// over. Null when there is none.
CVXPhase* stateTwin(CVXGibbs& gibbs)
{
    constexpr std::uint32_t kNoCandidate =
        CVXPhase::FlagSuspended | CVXPhase::FlagFixed | CVXPhase::FlagDormant | CVXPhase::FlagActive;
    for (CVXPhase* p = gibbs.PhaseList.unchecked(); p; p = p->Next.unchecked()) {
        if (has(*p, kNoCandidate)) continue;
        p->SetSFWithMaxDrivingForce(0);
        if (gibbs.GetDrivingForce(p, nullptr, true) + kConvergedDrivingForce > 0.0) return p;
    }
    return nullptr;
}

// A phase that the run suspended was taken out with no amount; start values
// set in the meantime may have given it one (a "matrix" phase that is no
// start candidate gets 1). Outside the set it must come back empty, or the
// amount balances and the total Gibbs energy would count it.
void endSolverSuspension(CVXPhase& phase)
{
    phase.flags &= ~(kSuspendedBySolver | CVXPhase::FlagSuspended);
    if (!has(phase, CVXPhase::FlagActive)) phase.f = 0.0;
}

} // namespace

int CVXGibbs::CheckNewtonStep(double* x, double* dx, int& n, int& m, int iteration)
{
    const auto count = [this] { return NumPrimaryUnknowns + NumMultipliers + NumSignUnknowns; };
    const auto rebuild = [&] {
        SetupEquilibriumVariables();
        n = m = count();
    };
    const bool siteFractionRun = CalcMode == 3;

    // The switch bookkeeping covers one calculation.
    if (iteration <= 1) {
        LastSwitchedPhase.clear();
        SwitchCount = 0;
        ScanHeldSince = -1;
    }

    // One huge amount step would throw every phase out of its range.
    forEachPhase(*this, [&](CVXPhase& phase) {
        const int a = amountPosition(*this, phase);
        if (a < 0 || std::fabs(dx[a]) <= kLargeAmountStep) return;
        const double divisor = std::fabs(dx[a]) / kAmountStepTarget;
        forEachPhase(*this, [&](CVXPhase& other) {
            if (const int b = amountPosition(*this, other); b >= 0) dx[b] /= divisor;
        });
    });

    // A new reference phase changes the layout of the equations.
    if (!siteFractionRun) {
        CVXPhase* const previous = RefPhase.unchecked();
        CVXPhase* const chosen = SelectReferencePhase().unchecked();
        if (chosen && chosen != previous) {
            rebuild();
            return 1;
        }
        CalcSystemChemicalPotentials();
    }

    // The driving force of every phase that follows the system's potentials
    // adds up over the step checks.
    forEachPhase(*this, [&](CVXPhase& phase) {
        if (comparesWithSystem(*this, phase)) phase.AccumulatedDrivingForce += GetDrivingForce(&phase, nullptr, true);
    });

    // Runaway potentials start from zero again.
    const double limit = 1e8 * EquationScale;
    const int balanceEnd = NumPrimaryUnknowns + NumPotentialUnknowns + (RefPhaseAmountFromBalance == 0 ? 1 : 0);
    for (int i = NumPrimaryUnknowns; i < balanceEnd; ++i) {
        if (std::fabs(x[i]) > limit) {
            ResetSystemVector();
            return 1;
        }
    }

    // So do runaway multipliers of a free temperature or element content.
    const int contentPos = TemperatureUnknown ? 2 : 0;
    if (TemperatureUnknown && std::fabs(x[1]) > 1000.0 * limit) {
        x[1] = 0.0;
        return 1;
    }
    if (ElementAmountUnknown && std::fabs(x[contentPos + 1]) > 1000.0 * limit) {
        x[contentPos + 1] = 0.0;
        return 1;
    }

    // A diverged iteration starts from fresh start values.
    const auto auxiliary = [this](int j) { return j < UnknownFlags.GetSize() && UnknownFlags[j] != 0; };
    // n and m are only written here: the vectors span the current count.
    const int size = count();
    double largest = 0.0;
    for (int i = 0; i < size; ++i)
        if (!auxiliary(i)) largest = std::max(largest, std::fabs(dx[i]));
    if (largest > kDivergedStep) {
        SetAllStartValues(0);
        rebuild();
        return 1;
    }

    // Step limits; the step is scaled as a whole, so its direction is kept.
    double F = 1.0;
    const auto limitBy = [&](double factor) {
        if (factor <= 1.0) return;
        for (int i = 0; i < size; ++i) dx[i] /= factor;
        F = std::max(F, factor);
    };
    for (int j = 0; j < NumPrimaryUnknowns; ++j) {
        if (TemperatureUnknown && j < 2) {
            limitBy(std::fabs(dx[0]) / (200.0 * TemperatureStepLimit));
            continue;
        }
        if ((ElementAmountUnknown && (j == contentPos || j == contentPos + 1)) || auxiliary(j)) continue;
        const double v = x[j];
        const double h = v <= 0.5 ? v : 1.0 - v;
        const bool awayFromBound = (v <= 0.5 && dx[j] <= 0.0) || (v >= 0.5 && dx[j] >= 0.0);
        if (awayFromBound) {
            limitBy(std::fabs(dx[j] / (0.85 - h)));
        } else {
            double d = 0.999 * h;
            if (d < MinSiteFraction) d = MinSiteFraction < h ? MinSiteFraction : 1e-12;
            limitBy(std::fabs(dx[j]) / d);
        }
    }
    // A search keeps a free temperature inside its bounds.
    if (TemperatureUnknown && FreeTemperatureLower < FreeTemperatureUpper) {
        const double T = x[0] - dx[0];
        if (T < FreeTemperatureLower) dx[0] = x[0] - FreeTemperatureLower;
        if (T > FreeTemperatureUpper) dx[0] = x[0] - FreeTemperatureUpper;
    }
    // The auxiliary unknowns are fractions too; a run of them moves together.
    for (int j = 1; j < NumPrimaryUnknowns;) {
        if (!auxiliary(j)) {
            ++j;
            continue;
        }
        const int first = j;
        int end = j;
        while (end < NumPrimaryUnknowns && auxiliary(end)) ++end;
        for (int k = first; k < end; ++k) {
            const double r = std::fabs(dx[k]) > 0.5 * x[k] ? 0.5 * x[k] / std::fabs(dx[k]) : 1.0;
            if (x[k] - dx[k] > 1.0) dx[k] = x[k] - 1.0 + 1e-16;
            if (r != 1.0)
                for (int i = first; i < end; ++i) dx[i] *= r;
        }
        j = end;
    }
    if (F > kStrongLimitFactor) {
        NormalizePhaseAmounts(nullptr, 0.0, 0.0);
        GetSystemVector(x);
    }

    // Site fractions and constraint variables that reach a bound are held there.
    int counted = 0;
    for (CVXPhase* p = PhaseList.unchecked(); p; p = p->Next.unchecked()) {
        CVXPhase& phase = *p;
        if (has(phase, CVXPhase::FlagSuspended | CVXPhase::FlagDormant) ||
            !has(phase, CVXPhase::FlagFixed | CVXPhase::FlagActive))
            continue;
        ++counted;
        const auto signPos = [&](int k) { return k < phase.SignPositions.GetSize() ? phase.SignPositions[k] : -1; };
        for (int j = 0; j < phase.NumUnknowns && j < phase.SignFlags.GetSize(); ++j) {
            const int pos = phase.SiteFractionPos + j;
            switch (checkBound({phase.SignFlags[j], signPos(j), pos, MinSiteFraction, false}, x, dx)) {
            case BoundChange::Activated:
                phase.y(phase.UnknownPosition(0, j), phase.UnknownPosition(1, j)) = MinSiteFraction;
                x[pos] = MinSiteFraction;
                rebuild();
                x[phase.SignPositions[j]] = 0.0;
                return 1;
            case BoundChange::Released: rebuild(); return 1;
            case BoundChange::None: break;
            }
        }
        if (TrapsFollowSiteFractions || phase.TrapUnknownPos < 0) continue;
        // The constraint variables come in pairs: the regular share with a
        // lower bound, the trapped share with an upper bound.
        int k = 0;
        for (int s = 0; s < phase.GetNumSublattices(); ++s) {
            if (s >= phase.TrapSublattice.GetSize() || !phase.TrapSublattice[s]) continue;
            for (int c = 0; c < phase.NumConstituentsOn[s]; ++c) {
                const int el = phase.Constituents(s, c);
                if (el == VacancyIndex || el == ReferenceElement) continue;
                for (int half = 0; half < 2; ++half, ++k) {
                    const int sign = phase.NumUnknowns + k;
                    if (k >= phase.NumTrapRows || sign >= phase.SignFlags.GetSize()) break;
                    const bool upper = half == 1;
                    const double bound = upper ? kTrapUpperBound : kTrapLowerBound;
                    const int pos = phase.TrapUnknownPos + k;
                    switch (checkBound({phase.SignFlags[sign], signPos(sign), pos, bound, upper}, x, dx)) {
                    case BoundChange::Activated:
                        (upper ? phase.beta_trap : phase.beta_regular)(s, c) = bound;
                        x[pos] = bound;
                        rebuild();
                        x[phase.SignPositions[sign]] = 0.0;
                        return 1;
                    case BoundChange::Released: rebuild(); return 1;
                    case BoundChange::None: break;
                    }
                }
            }
        }
    }

    if (siteFractionRun) {
        n = m = count();
        return 0;
    }

    // Same phase again raises the repeat counter; another phase starts it anew.
    const auto recordSwitch = [this](CVXPhase& phase) {
        if (LastSwitchedPhase.unchecked() == &phase) return SwitchCount++;
        LastSwitchedPhase = &phase;
        SwitchCount = 0;
        return -1;
    };

    // A phase whose amount vanishes leaves the set.
    const double removalAmount = CalcMode == 11 ? kScheilRemovalAmount : kRemovalAmount;
    for (CVXPhase* p = PhaseList.unchecked(); p; p = p->Next.unchecked()) {
        CVXPhase& phase = *p;
        constexpr std::uint32_t kKept = CVXPhase::FlagFixed | CVXPhase::FlagFixedFormulaUnits | CVXPhase::FlagDormant |
                                        CVXPhase::FlagSuspended | kHeldBySearch;
        if (!has(phase, CVXPhase::FlagActive) || has(phase, kKept)) continue;
        if (RefPhaseAmountFromBalance && RefPhase.unchecked() == &phase) continue;
        const int a = amountPosition(*this, phase);
        if (a < 0 || removalAmount - (x[a] - dx[a]) <= kEps) continue;

        phase.UpdateChemicalPotentials();
        if (phase.FixCountdown >= 1) {
            if (--phase.FixCountdown == 0) phase.flags &= ~static_cast<std::uint32_t>(CVXPhase::FlagFixed);
            continue;
        }
        if (recordSwitch(phase) >= kSwitchRepeatLimit) {
            DeactivateOtherPhases();
        } else {
            phase.f = 0.0;
            phase.flags &= ~static_cast<std::uint32_t>(CVXPhase::FlagActive);
            ++phase.DeactivationCount;
        }
        if (LastActivatedPhase.unchecked() == &phase) {
            phase.flags |= CVXPhase::FlagSuspended | kSuspendedBySolver;
            phase.f = 0.0;
            ++phase.DeactivationCount;
        }
        rebuild();
        ExtraIteration = true;
        return 1;
    }

    // The candidate with the largest driving force joins the set. A changed
    // set holds the scan back until it has converged once; a set that cannot
    // converge (a start phase that cannot hold the composition alone: its
    // residuals stall) is scanned after a few iterations all the same.
    bool scanning = !ExtraIteration || counted == 0;
    if (ExtraIteration) {
        if (ScanHeldSince < 0 || iteration < ScanHeldSince) ScanHeldSince = iteration;
        if (iteration - ScanHeldSince >= kStalledIterations) scanning = true;
    } else {
        ScanHeldSince = -1;
    }
    if (scanning) {
        struct Candidate
        {
            CVXPhase* phase;
            double drivingForce;
        };
        std::vector<Candidate> candidates;
        double best = -100000.0;
        int fewest = 1000000;
        for (CVXPhase* p = PhaseList.unchecked(); p; p = p->Next.unchecked()) {
            CVXPhase& phase = *p;
            constexpr std::uint32_t kNoCandidate =
                CVXPhase::FlagSuspended | CVXPhase::FlagFixed | CVXPhase::FlagDormant | CVXPhase::FlagActive;
            if (has(phase, kNoCandidate)) continue;
            if (OutputFlags == 0x40000) {
                const QByteArray text = QStringLiteral("Checking driving force /%1/").arg(phase.GetName()).toUtf8();
                CVX_coreApp::instance().ShowStatusString(text.constData(), true);
            }
            phase.SetSFWithMaxDrivingForce(0);
            if (vx::numerics::record().code == VXS_STATUS_USER_BREAK) return 0;
            const double d = GetDrivingForce(&phase, nullptr, true);
            candidates.push_back({&phase, d});
            // Phases added less often are preferred, so that a cycling pair
            // gives way to others.
            if (phase.SwitchCount < fewest && d - kPreferredDrivingForce > kEps) {
                fewest = phase.SwitchCount;
                best = d;
            }
            if (d - best > kEps && phase.SwitchCount <= fewest) best = d;
        }
        // The stray reference phase hands its state to its twin and starts
        // again from its own start values, outside the set; the next scans
        // find its driving force there.
        if (best - kAddingDrivingForce <= kEps && !ExtraIteration)
            if (CVXPhase* const reference = strayReference(*this))
                if (CVXPhase* const twin = stateTwin(*this)) {
                    twin->flags |= CVXPhase::FlagActive;
                    twin->f = reference->f;
                    SetPhaseStartValues(reference);
                    reference->f = 0.0;
                    reference->flags &= ~static_cast<std::uint32_t>(CVXPhase::FlagActive);
                    ++reference->MajorEnforcementCount;
                    ++reference->DeactivationCount;
                    SelectReferencePhase();
                    rebuild();
                    ExtraIteration = true;
                    return 1;
                }
        if (best - kAddingDrivingForce > kEps && (!ExtraIteration || scanning)) {
            for (const Candidate& c : candidates) {
                if (kAddingBand - (best - c.drivingForce) <= kEps) continue;
                if (!makeRoomForPhase(*this, *c.phase)) break;
                CVXPhase& phase = *c.phase;
                recordSwitch(phase);
                phase.flags |= CVXPhase::FlagActive;
                ++phase.SwitchCount;
                LastActivatedPhase = &phase;
                if (ElementAmountUnknown) ResetSystemVector();
                rebuild();
                ExtraIteration = true;
                ScanHeldSince = iteration;
                return 1;
            }
        }
    }

    // The step stands.
    n = m = count();
    return 0;
}

int CVXGibbs::DeactivateOtherPhases()
{
    CVXPhase* const reference = RefPhase.unchecked();
    forEachPhase(*this, [&](CVXPhase& phase) {
        constexpr std::uint32_t kKept = CVXPhase::FlagSuspended | CVXPhase::FlagFixed | CVXPhase::FlagDormant;
        if (&phase == reference || has(phase, kKept) || !has(phase, CVXPhase::FlagActive)) return;
        phase.f = 0.0;
        phase.flags &= ~static_cast<std::uint32_t>(CVXPhase::FlagActive);
    });
    AdjustAmountOfRefPhase();
    return 1;
}

bool CVXGibbs::IsCalcFinished(VXS_Result* result)
{
    const int digits = AnalyticJacobian ? AccuracyExponent : AccuracyExponent / 2;
    const double tolerance = std::pow(10.0, -digits);
    CVXPhase* const reference = RefPhase.unchecked();

    // Converged residuals, and no phase outside the set that wants in.
    bool finished = false;
    if (result->residualNorm < tolerance) {
        // A changed phase set needs one more converged iteration.
        if (ExtraIteration) {
            ExtraIteration = false;
            return false;
        }
        if (!CalcSystemChemicalPotentials()) {
            vx::io::print(vx::io::CalcError, "IsCalcFinished(): *** error *** evaluating global potentials ...\n");
            return true;
        }
        finished = true;
        forEachPhase(*this, [&](CVXPhase& phase) {
            constexpr std::uint32_t kOutside =
                CVXPhase::FlagActive | CVXPhase::FlagDormant | CVXPhase::FlagSuspended | CVXPhase::FlagFixed;
            if (&phase != reference && !has(phase, kOutside) && phase.HasPositiveDrivingForce()) finished = false;
            if (has(phase, kSuspendedBySolver) && CalcMode != 3) {
                endSolverSuspension(phase);
                finished = false;
            }
        });
    }

    // Phases in the set must lie on the tangent plane of the system.
    forEachPhase(*this, [&](CVXPhase& phase) {
        if (has(phase, CVXPhase::FlagActive) && comparesWithSystem(*this, phase) &&
            std::fabs(GetDrivingForce(&phase, nullptr, true)) > kConvergedDrivingForce)
            finished = false;
        if (phase.FixCountdown > 0) {
            phase.FixCountdown = 0;
            phase.flags &= ~static_cast<std::uint32_t>(CVXPhase::FlagFixed);
            finished = false;
        }
    });

    // A composition set that slid to the wrong side of its miscibility gap
    // starts again from its own start values; a few times per run only, so
    // that a set that keeps sliding cannot hold the run forever.
    forEachPhase(*this, [&](CVXPhase& phase) {
        if (&phase == reference || !has(phase, CVXPhase::FlagEnforceMajorConstituents) ||
            !has(phase, CVXPhase::FlagActive) || has(phase, CVXPhase::FlagDormant | CVXPhase::FlagSuspended))
            return;
        if (phase.CheckMajorConstituents() || phase.MajorEnforcementCount >= kMajorEnforcementLimit) return;
        SetPhaseStartValues(&phase);
        if (phase.f < kEnforcedAmountFloor) phase.f = 0.0;
        if (SolverWorkArea) phase.GetUnknowns(SolverWorkArea->Solution.GetData());
        ++phase.MajorEnforcementCount;
        finished = false;
    });

    // The reference phase cannot be reset in place; the step check hands its
    // state over when another phase can take it.
    if (strayReference(*this) && stateTwin(*this)) finished = false;

    // Trapping follows the new state of the matrix phases.
    forEachPhase(*this, [](CVXPhase& phase) {
        if (!has(phase, CVXPhase::FlagActive) || has(phase, CVXPhase::FlagDormant | CVXPhase::FlagSuspended)) return;
        if (CVXPrecipitationDomain* const domain = phase.KinMgr.PrecDomain) domain->CalcTrapPartition(-1, 0);
    });

    // A converged equilibrium leaves no step behind.
    if (finished && CalcMode == 2 && SolverWorkArea)
        std::fill_n(SolverWorkArea->Step.GetData(), SolverWorkArea->Step.GetSize(), 0.0);
    return finished;
}
