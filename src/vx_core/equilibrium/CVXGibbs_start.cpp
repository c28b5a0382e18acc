// The reference phase, start values and phase amounts of a Gibbs system.
#include "gibbs/CVXGibbs.h"
#include "gibbs/for_each_phase.h"

#include "numerics/CVXSolverWorkArea.h"
#include "phase/CVXPhase.h"

#include <algorithm>

namespace {

constexpr std::uint32_t kHeldBySearch = 0x1000;

bool has(const CVXPhase& phase, std::uint32_t bits) { return (phase.flags & bits) != 0; }

// Neither suspended, fixed, fixed in formula units nor dormant.
bool isStartCandidate(const CVXPhase& phase)
{
    return !has(phase, CVXPhase::FlagSuspended | CVXPhase::FlagFixed | CVXPhase::FlagFixedFormulaUnits |
                           CVXPhase::FlagDormant);
}

bool isReferenceCandidate(const CVXPhase& phase)
{
    return isStartCandidate(phase) && has(phase, CVXPhase::FlagActive) && has(phase, CVXPhase::FlagMatrix) &&
           !has(phase, kHeldBySearch);
}

} // namespace

CVXPhaseHandle CVXGibbs::SelectReferencePhase()
{
    RefPhase.clear();
    CVXPhase* const scheilPhase = ScheilDepPhaseHandle.unchecked();
    if (CalcMode == 11 && scheilPhase && scheilPhase->f > 0.0 && !has(*scheilPhase, CVXPhase::FlagSuspended)) {
        RefPhase = scheilPhase;
        return scheilPhase;
    }
    double largest = 0.0;
    forEachPhase(*this, [&](CVXPhase& phase) {
        if (isReferenceCandidate(phase) && phase.f >= largest) {
            RefPhase = &phase;
            largest = phase.f;
        }
    });
    return RefPhase.unchecked();
}

int CVXGibbs::SetAllStartValues(std::int32_t flags, const CVXPhase* avoided)
{
    if (NumPhases < 1) return 0;
    const std::int32_t savedMode = CalcMode;
    CalcMode = 2;
    if (SolverWorkArea) {
        GetSystemVector(SolverWorkArea->Solution.GetData());
        GetPotentialVector(SolverWorkArea->Solution.GetData());
    }
    if (flags & 0x40000) SetAllStartValues(0);

    CVXPhase* start = nullptr;
    forEachPhase(*this, [&](CVXPhase& phase) {
        if (isStartCandidate(phase)) {
            // A later candidate must hold every element (the matrix bit); a
            // further composition set counts only with its first two
            // sublattices set equal.
            const bool eligible =
                has(phase, CVXPhase::FlagMatrix) &&
                (phase.CompositionSetNumber == 0 || has(phase, CVXPhase::FlagEqualFirstSublattices));
            // An avoided phase holds the place only until any other comes.
            const bool displaces = !start || start == avoided || (start->gm > phase.gm && eligible);
            if (displaces && (&phase != avoided || !start)) start = &phase;
        }
        phase.flags &= ~kHeldBySearch;
        phase.InitAmount();
        phase.CalcMoleFractions(2);
        if (isStartCandidate(phase)) phase.f = 0.0;
        phase.flags &= ~static_cast<std::uint32_t>(CVXPhase::FlagActive);
    });
    if (!start) {
        CalcMode = savedMode;
        return 0;
    }
    start->flags |= CVXPhase::FlagActive;
    start->f = 1.0;

    SelectReferencePhase();
    SetupEquilibriumVariables();
    if (SolverWorkArea) {
        GetSystemVector(SolverWorkArea->Solution.GetData());
        ResetSystemVector();
        GetPotentialVector(SolverWorkArea->Solution.GetData());
    }
    CalcMode = savedMode;
    return 1;
}

CVXPhase* CVXGibbs::AdjustAmountOfRefPhase()
{
    CVXPhase* const reference = RefPhase.unchecked();
    double others = 0.0;
    forEachPhase(*this, [&](CVXPhase& phase) {
        if (&phase != reference && !has(phase, CVXPhase::FlagSuspended)) others += phase.f;
    });
    if (reference) reference->f = 1.0 - others;
    return reference;
}

void CVXGibbs::NormalizePhaseAmounts(CVXPhaseHandle phase, double, double)
{
    CVXPhase* const kept = phase.unchecked();
    double sum = 0.0;
    forEachPhase(*this, [&](CVXPhase& p) {
        if (&p != kept && !has(p, CVXPhase::FlagSuspended)) sum += p.f;
    });
    const double balance = kept ? 1.0 - kept->f : 1.0;
    const double scale = balance / std::max(MinSiteFraction, sum);
    forEachPhase(*this, [&](CVXPhase& p) {
        if (&p != kept && !has(p, CVXPhase::FlagSuspended | CVXPhase::FlagDormant)) p.f *= scale;
    });
}
