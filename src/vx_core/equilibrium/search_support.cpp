#include "equilibrium/search_support.h"

#include "database/TThermFkt.h"
#include "database/TThermFktMgr.h"
#include "gibbs/CVXGibbs.h"
#include "phase/CVXPhase.h"

#include <QByteArray>
#include <QSet>

#include <cmath>
#include <utility>

namespace vx::equilibrium {

namespace {

// Upper-case names of the constituents the phase holds in the system.
QSet<QByteArray> constituentNames(const CVXGibbs& gibbs, const CVXPhase& phase)
{
    QSet<QByteArray> names;
    for (int s = 0; s < phase.GetNumSublattices() && s < phase.NumConstituentsOn.GetSize(); ++s)
        for (int j = 0; j < phase.NumConstituentsOn[s]; ++j) {
            const int element = phase.Constituents(s, j);
            if (gibbs.IsValidElementIndex(element)) names.insert(QByteArray(gibbs.Elements[element].Name).toUpper());
        }
    return names;
}

// A parameter of constituents the phase does not hold is never part of its
// energy here, whatever its range.
bool appliesTo(const TThermFkt& function, const QSet<QByteArray>& names)
{
    for (const auto& sublattice : function.Constituents())
        for (const QByteArray& name : sublattice)
            if (name != "*" && !names.contains(name.toUpper())) return false;
    return true;
}

} // namespace

TemperatureRange FunctionTemperatureRange(const CVXGibbs& gibbs, const std::vector<CVXPhase*>& phases)
{
    TemperatureRange range;
    if (gibbs.IgnoreDatabaseTemperatureLimits) return range;
    double lower = 0.0;
    double upper = 1e300;
    for (const CVXPhase* phase : phases) {
        if (!phase || !phase->ThermFunctions) continue;
        const QSet<QByteArray> names = constituentNames(gibbs, *phase);
        const TThermFktMgr& functions = *phase->ThermFunctions;
        for (int i = 0; i < functions.GetSize(); ++i) {
            const TThermFkt* function = functions.At(i);
            if (function && appliesTo(*function, names)) function->NarrowToDefinedRange(lower, upper);
        }
    }
    // The searches move the nominal temperature; the functions see it with
    // the system's offset.
    if (upper < 1e300) range.upper = upper - gibbs.TemperatureOffset;
    if (lower > 0.0) range.lower = lower - gibbs.TemperatureOffset;
    return range;
}

SearchSnapshot::SearchSnapshot(CVXGibbs& gibbs)
    : gibbs_(gibbs)
    , temperature_(gibbs.Temperature)
{
    for (int i = 0; i < gibbs.Elements.GetSize(); ++i) moleFractions_.push_back(gibbs.Elements[i].MoleFraction);
    for (CVXPhase* p = gibbs.PhaseList.unchecked(); p; p = p->Next.unchecked())
    {
        PhaseState state{p, p->flags, p->f, p->y.Rows(), p->y.Cols(), {}};
        for (int r = 0; r < state.rows; ++r)
            for (int c = 0; c < state.cols; ++c) state.y.push_back(p->y(r, c));
        phases_.push_back(std::move(state));
    }
}

std::uint32_t SearchSnapshot::FlagsOf(const CVXPhase& phase) const
{
    for (const PhaseState& s : phases_)
        if (s.phase == &phase) return s.flags;
    return 0;
}

void SearchSnapshot::Restore(const CVXPhase* keepConstitution, const CVXPhase* alsoKeep) const
{
    CVXGibbs& g = gibbs_;
    g.Temperature = temperature_;
    for (int i = 0; i < g.Elements.GetSize() && i < static_cast<int>(moleFractions_.size()); ++i)
        g.Elements[i].MoleFraction = moleFractions_[static_cast<size_t>(i)];
    for (const PhaseState& s : phases_) {
        s.phase->flags = s.flags;
        s.phase->f = s.f;
        const bool sameShape = s.phase->y.Rows() == s.rows && s.phase->y.Cols() == s.cols;
        if (s.phase != keepConstitution && s.phase != alsoKeep && sameShape)
            for (int r = 0; r < s.rows; ++r)
                for (int c = 0; c < s.cols; ++c) s.phase->y(r, c) = s.y[static_cast<size_t>(r * s.cols + c)];
        s.phase->CalcMoleFractions(2);
    }
    g.TemperatureUnknown = g.ElementAmountUnknown = false;
    g.SetTemperatureAndPressure(g.EffectiveTemperature(), g.Pressure, 2);
    g.CalcGibbsEnergies();
    g.SetupEquilibriumVariables();
}

bool RelaxAtAlloyComposition(CVXGibbs& g, CVXPhase& phase)
{
    constexpr std::uint32_t kHeld = CVXPhase::FlagFixed | CVXPhase::FlagFixedAtZero | CVXPhase::FlagDormant |
                                    CVXPhase::FlagSuspended | 0x1000u | 0x8000u;
    for (CVXPhase* p = g.PhaseList.unchecked(); p; p = p->Next.unchecked()) {
        if (p == &phase) {
            p->flags = (p->flags & ~kHeld) | CVXPhase::FlagActive;
            p->f = 1.0;
        } else {
            p->flags = (p->flags | CVXPhase::FlagSuspended) & ~static_cast<std::uint32_t>(CVXPhase::FlagActive);
            p->f = 0.0;
        }
    }
    g.TemperatureUnknown = g.ElementAmountUnknown = false;
    g.PrecPhase1.clear();
    g.PrecPhase.clear();
    g.SetTemperatureAndPressure(g.EffectiveTemperature(), g.Pressure, 2);
    g.ExtraIteration = true;
    g.SetupEquilibriumVariables();
    // The phase alone, even inside its miscibility gap: the global-minimum
    // check would split it into composition sets.
    const std::int32_t check = g.GlobalMinimumCheck;
    g.GlobalMinimumCheck = 0;
    const int status = g.SolveEquilibrium();
    g.GlobalMinimumCheck = check;
    // The phase must hold the whole alloy at its composition.
    if (status > 0 || !(phase.flags & CVXPhase::FlagActive) || std::fabs(phase.f - 1.0) > 1e-6) return false;
    phase.CalcGibbsEnergy(0);
    for (int i = 0; i < g.Elements.GetSize(); ++i) {
        if (i == g.VacancyIndex) continue;
        if (std::fabs(phase.x[i] - g.Elements[i].MoleFraction) > 1e-6) return false;
    }
    return true;
}

} // namespace vx::equilibrium
