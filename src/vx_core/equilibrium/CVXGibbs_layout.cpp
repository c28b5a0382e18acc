// The layout of the equilibrium solution vector: primary unknowns (condition
// unknowns, then per phase its amount, site fractions and trap unknowns),
// multipliers (element potentials, amount multiplier, per-phase site-balance,
// trap, fixed-element and fixed-amount multipliers) and sign unknowns. The
// positions are a contract with the phases' equations and the solver.
#include "gibbs/CVXGibbs.h"
#include "gibbs/for_each_phase.h"

#include "numerics/CVXSolverWorkArea.h"
#include "app/CVX_coreApp.h"
#include "phase/CVXPhase.h"

namespace {

// Held at zero amount by a phase-boundary search.
constexpr std::uint32_t kHeldBySearch = 0x1000;

bool isSuspended(const CVXPhase& p) { return (p.flags & CVXPhase::FlagSuspended) != 0; }
bool isDormant(const CVXPhase& p) { return (p.flags & CVXPhase::FlagDormant) != 0; }
bool isOutOfSystem(const CVXPhase& p) { return isSuspended(p) || isDormant(p); }
// Takes part in an equilibrium: in the system, and active or fixed.
bool takesPart(const CVXPhase& p)
{
    return !isOutOfSystem(p) && (p.flags & (CVXPhase::FlagActive | CVXPhase::FlagFixed)) != 0;
}

void zero(myCArray<double>& values)
{
    for (int i = 0; i < values.GetSize(); ++i) values[i] = 0.0;
}

void copyInto(myCArray<double>& to, const myCArray<double>& from, int count)
{
    for (int i = 0; i < count && i < to.GetSize() && i < from.GetSize(); ++i) to[i] = from[i];
}

} // namespace

int CVXGibbs::SetupEquationSystem()
{
    // 1, 2
    NumPrimaryUnknowns = NumMultipliers = 0;
    TotalSiteFractionUnknowns = TotalTrapRows = TotalSublatticeRows = TotalTrapUnknowns = TotalFixedElementRows = 0;
    VacancyIndex = GetElementIndex("VA");
    HandPhaseConditions();
    if (VacancyIndex < 0 && Elements.GetSize() > 0) {
        if (App) App->ReportError("No Vacancies found");
        return 0;
    }

    // 3: the largest complete matrix phase; the last one wins a tie.
    RefPhase.clear();
    double largest = 0.0;
    forEachPhase(*this, [&](CVXPhase& phase) {
        phase.UpdateMatrixFlag(false);
        if (phase.f >= largest && !isSuspended(phase) && (phase.flags & CVXPhase::FlagMatrix) &&
            !(phase.flags & kHeldBySearch)) {
            largest = phase.f;
            RefPhase = &phase;
        }
    });

    // 4
    int setupTotal = 0;
    forEachPhase(*this, [&](CVXPhase& phase) {
        const int size = phase.SetupPhase(setupTotal);
        NumPrimaryUnknowns += phase.SetupVariableIndex(NumPrimaryUnknowns);
        if (!isOutOfSystem(phase)) {
            TotalSiteFractionUnknowns += phase.NumUnknowns;
            TotalTrapRows += phase.NumTrapRows;
            TotalSublatticeRows += phase.NumSublatticeRows;
            TotalFixedElementRows += phase.NumFixedElementRows;
        }
        setupTotal += size;
    });

    // 5
    const bool amountMultiplier = RefPhaseAmountFromBalance == 0;
    NumMultipliers = NumSelectedElements - (VacancyIndex >= 0 ? 1 : 0) + (amountMultiplier ? 1 : 0) -
                     (ReferenceElement >= 0 ? 1 : 0);
    NumPotentialUnknowns = NumMultipliers - (amountMultiplier ? 1 : 0);

    // 6, 7
    int rows = 0;
    int trapUnknowns = 0;
    if (PhaseList.unchecked()) {
        int position = NumPrimaryUnknowns + NumMultipliers;
        forEachPhase(*this, [&](CVXPhase& phase) {
            phase.StructuralSlot = 0;
            phase.FixedAmountPos = 0;
            phase.SiteBalancePos = position;
            phase.RowBlockPos = position;
            phase.SiteBalanceOffset = rows;
            if (!isOutOfSystem(phase)) {
                const int n = phase.NumSublatticeRows + phase.NumTrapRows + phase.NumFixedElementRows;
                rows += n;
                position += n;
            }
        });
        forEachPhase(*this, [&](CVXPhase& phase) {
            if (isOutOfSystem(phase)) return;
            phase.TrapMultiplierPos = position + trapUnknowns;
            TotalTrapUnknowns += phase.NumTrapUnknowns;
            trapUnknowns += phase.NumTrapUnknowns;
        });
    }
    NumMultipliers += rows + trapUnknowns;

    // 8, 9
    SolverSize = static_cast<std::uint32_t>(setupTotal + NumSelectedElements + 5 * NumPhases + 1);
    int slot = NumPrimaryUnknowns + NumMultipliers;
    forEachPhase(*this, [&](CVXPhase& phase) {
        phase.PhaseSlot = slot;
        if (!isDormant(phase)) ++slot;
    });

    // 10
    NumSignUnknowns = 0;
    if (App) SetKernelFlags(CVX_coreApp::EquationSystemCounted);
    return 1;
}

int CVXGibbs::SetupEquilibriumVariables()
{
    // 1
    NumPrimaryUnknowns = NumMultipliers = NumActivePhases = NumSignUnknowns = 0;
    TotalSiteFractionUnknowns = TotalTrapRows = TotalSublatticeRows = TotalTrapUnknowns = TotalFixedElementRows = 0;
    for (int i = 0; i < UnknownFlags.GetSize(); ++i) UnknownFlags[i] = 0;

    // 2: condition unknowns, each with its multiplier.
    if (TemperatureUnknown) NumPrimaryUnknowns += 2;
    if (ElementAmountUnknown) NumPrimaryUnknowns += 2;

    // 3: an element gets a potential when some taking part phase holds it
    // and does not fix its fraction.
    NumPotentialUnknowns = 0;
    ComponentFlags.SetSize(Elements.GetSize());
    for (int i = 0; i < Elements.GetSize(); ++i) {
        ComponentFlags[i] = 0;
        if (i == ReferenceElement || i == VacancyIndex || !PhaseList.unchecked()) continue;
        bool needed = false;
        forEachPhase(*this, [&](CVXPhase& phase) {
            if (!needed && takesPart(phase) && i < phase.IsFixedElementType.GetSize() && i < phase.ElementStatus.GetSize())
                needed = phase.IsFixedElementType[i] == 0 && phase.ElementStatus[i] != 0;
        });
        if (needed) {
            ComponentFlags[i] = 1;
            ++NumPotentialUnknowns;
        }
    }

    // 4: phase blocks.
    forEachPhase(*this, [&](CVXPhase& phase) {
        phase.AmountPos = NumPrimaryUnknowns;
        if (isOutOfSystem(phase)) return;
        const bool active = (phase.flags & CVXPhase::FlagActive) != 0;
        const bool fixed = (phase.flags & CVXPhase::FlagFixed) != 0;
        if (active && !fixed) {
            if (!(RefPhaseAmountFromBalance && RefPhase.unchecked() == &phase)) ++NumPrimaryUnknowns;
            ++NumActivePhases;
        }
        phase.SiteFractionPos = NumPrimaryUnknowns;
        phase.TrapUnknownPos = phase.SiteFractionPos + phase.NumUnknowns;
        if (active || fixed) {
            TotalSiteFractionUnknowns += phase.NumUnknowns;
            TotalTrapRows += phase.NumTrapRows;
            NumPrimaryUnknowns += phase.NumUnknowns + phase.NumTrapRows;
            for (int k = 0; k < phase.NumTrapRows; ++k) {
                const int position = phase.TrapUnknownPos + k;
                if (position < UnknownFlags.GetSize()) UnknownFlags[position] = 1;
            }
        }
    });

    // 5: potentials in element order, then the amount multiplier.
    NumMultipliers = NumPotentialUnknowns + (RefPhaseAmountFromBalance == 0 ? 1 : 0);

    // 6: site-balance multipliers.
    int position = NumPrimaryUnknowns + NumMultipliers;
    int offset = 0;
    forEachPhase(*this, [&](CVXPhase& phase) {
        if (!takesPart(phase)) return;
        phase.SiteBalancePos = position;
        phase.SiteBalanceOffset = offset;
        TotalSublatticeRows += phase.NumSublatticeRows;
        NumMultipliers += phase.NumSublatticeRows;
        position += phase.NumSublatticeRows;
        offset += phase.NumSublatticeRows;
    });

    // 7: trap multipliers.
    int trapsBefore = 0;
    forEachPhase(*this, [&](CVXPhase& phase) {
        if (!takesPart(phase)) return;
        phase.TrapMultiplierPos = position + trapsBefore;
        trapsBefore += phase.NumTrapUnknowns;
        TotalTrapUnknowns += phase.NumTrapUnknowns;
        NumMultipliers += phase.NumTrapUnknowns;
    });

    // 8: fixed-element multipliers.
    forEachPhase(*this, [&](CVXPhase& phase) {
        phase.NumFixedElementRows = 0;
        if (isOutOfSystem(phase)) return;
        if (takesPart(phase)) {
            for (int i = 0; i < phase.IsFixedElementType.GetSize() && i < phase.ElementStatus.GetSize(); ++i)
                if (phase.IsFixedElementType[i] != 0 && phase.ElementStatus[i] != 0) ++phase.NumFixedElementRows;
        }
        phase.FixedElementPos = NumPrimaryUnknowns + NumMultipliers;
        NumMultipliers += phase.NumFixedElementRows;
        TotalFixedElementRows += phase.NumFixedElementRows;
    });

    // 9: fixed-amount multipliers.
    forEachPhase(*this, [&](CVXPhase& phase) {
        if (isOutOfSystem(phase) || !(phase.flags & CVXPhase::FlagFixedFormulaUnits)) return;
        phase.FixedAmountPos = NumPrimaryUnknowns + NumMultipliers;
        ++NumMultipliers;
    });

    // 10: sign unknowns.
    forEachPhase(*this, [&](CVXPhase& phase) {
        const int work = phase.NumUnknowns + phase.NumTrapRows;
        if (isOutOfSystem(phase) || work <= 0) return;
        for (int k = 0; k < work && k < phase.SignFlags.GetSize(); ++k) {
            if (!phase.SignFlags[k]) continue;
            if (k < phase.SignPositions.GetSize())
                phase.SignPositions[k] = NumPrimaryUnknowns + NumMultipliers + NumSignUnknowns;
            ++NumSignUnknowns;
        }
    });

    // 11
    if (SolverWorkArea) {
        GetSystemVector(SolverWorkArea->Solution.GetData());
        GetPotentialVector(SolverWorkArea->Solution.GetData());
    }
    return 1;
}

int CVXGibbs::GetSystemVector(double* vector)
{
    int i = 0;
    if (TemperatureUnknown) {
        vector[0] = Temperature;
        vector[1] = SolverWorkArea ? SolverWorkArea->TemperatureMultiplier : 0.0;
        i = 2;
    }
    if (ElementAmountUnknown) {
        double amount = 0.0;
        GetTotalAmountOfElement(StepElement, amount, CompositionUnit != 0);
        vector[i] = amount;
        vector[i + 1] = SolverWorkArea ? SolverWorkArea->ElementAmountMultiplier : 0.0;
    }
    forEachPhase(*this, [&](CVXPhase& phase) { phase.GetUnknowns(vector); });
    return 0;
}

int CVXGibbs::SetSystemVector(double* vector)
{
    int i = 0;
    if (TemperatureUnknown) {
        Temperature = vector[0];
        if (SolverWorkArea) SolverWorkArea->TemperatureMultiplier = vector[1];
        i = 2;
    }
    if (ElementAmountUnknown) {
        const bool weight = CompositionUnit != 0;
        if (vector[i] >= MinSiteFraction) {
            SetTotalAmountOfElement(StepElement, vector[i], weight, StepElementMode, true, false);
        } else {
            SetTotalAmountOfElement(StepElement, MinSiteFraction, weight, StepElementMode, true, false);
            vector[i] = MinSiteFraction;
        }
        if (SolverWorkArea) SolverWorkArea->ElementAmountMultiplier = vector[i + 1];
    }
    forEachPhase(*this, [&](CVXPhase& phase) { phase.SetUnknowns(vector); });
    return 0;
}

int CVXGibbs::GetPotentialVector(double* vector) const
{
    if (!SolverWorkArea) return 0;
    const CVXSolverWorkArea& w = *SolverWorkArea;
    int i = NumPrimaryUnknowns;
    for (int j = 0; j < ComponentFlags.GetSize(); ++j)
        if (ComponentFlags[j]) vector[i++] = j < w.ElementPotentials.GetSize() ? w.ElementPotentials[j] : 0.0;
    if (RefPhaseAmountFromBalance == 0) vector[i++] = w.AmountMultiplier;
    for (int k = 0; k < TotalSublatticeRows && k < w.SiteBalanceMultipliers.GetSize(); ++k)
        vector[i++] = w.SiteBalanceMultipliers[k];
    for (int k = 0; k < TotalTrapRows / 2 && k < w.TrapMultipliers.GetSize(); ++k) vector[i++] = w.TrapMultipliers[k];
    return 0;
}

int CVXGibbs::SetPotentialVector(const double* vector)
{
    if (!SolverWorkArea) return 0;
    CVXSolverWorkArea& w = *SolverWorkArea;
    int i = NumPrimaryUnknowns;
    for (int j = 0; j < ComponentFlags.GetSize(); ++j) {
        if (!ComponentFlags[j]) continue;
        if (j < w.ElementPotentials.GetSize()) w.ElementPotentials[j] = vector[i];
        ++i;
    }
    if (RefPhaseAmountFromBalance == 0) w.AmountMultiplier = vector[i++];
    for (int k = 0; k < TotalSublatticeRows && k < w.SiteBalanceMultipliers.GetSize(); ++k)
        w.SiteBalanceMultipliers[k] = vector[i++];
    for (int k = 0; k < TotalTrapRows / 2 && k < w.TrapMultipliers.GetSize(); ++k) w.TrapMultipliers[k] = vector[i++];
    return 0;
}

void CVXGibbs::ResetSystemVector()
{
    if (!SolverWorkArea) return;
    CVXSolverWorkArea& w = *SolverWorkArea;
    zero(w.ElementPotentials);
    zero(w.SiteBalanceMultipliers);
    zero(w.TrapMultipliers);
    w.AmountMultiplier = w.TemperatureMultiplier = w.ElementAmountMultiplier = 0.0;
    forEachPhase(*this, [](CVXPhase& phase) {
        zero(phase.SignValues);
        zero(phase.FixedElementMultipliers);
        phase.FixedAmountMultiplier = 0.0;
    });
    const int multipliersEnd = NumPrimaryUnknowns + NumMultipliers;
    const int signsEnd = multipliersEnd + NumSignUnknowns;
    for (int i = NumPrimaryUnknowns; i < signsEnd && i < w.Solution.GetSize(); ++i)
        w.Solution[i] = i < multipliersEnd || w.Solution[i] >= 0.0 ? 0.0 : -1.0;
}

void CVXGibbs::SaveSystemVector()
{
    if (!SolverWorkArea) return;
    CVXSolverWorkArea& w = *SolverWorkArea;
    GetSystemVector(w.Solution.GetData());
    copyInto(w.SavedSolution, w.Solution, w.Solution.GetSize());
    copyInto(w.SavedStep, w.Step, w.Step.GetSize());
}

void CVXGibbs::RestoreSystemVector()
{
    if (!SolverWorkArea) return;
    CVXSolverWorkArea& w = *SolverWorkArea;
    copyInto(w.Solution, w.SavedSolution, w.SavedSolution.GetSize());
    SetSystemVector(w.Solution.GetData());
    SetPotentialVector(w.Solution.GetData());
    copyInto(w.Step, w.SavedStep, w.SavedStep.GetSize());
}

int CVXGibbs::StoreStateRow(int row)
{
    if (row < 0) return 1;
    if (row >= StateLines.GetNumLines()) StateLines.InsertLine(row);
    StateLines.StoreLine(row, *this);
    forEachPhase(*this, [row](CVXPhase& phase) {
        if (row >= phase.StateLines.GetNumLines()) phase.StateLines.InsertLine(row);
        phase.StateLines.StoreLine(row, phase);
    });
    return 1;
}

int CVXGibbs::LoadStateRow(int row)
{
    if (!StateLines.IsStored(row)) return 0;
    StateLines.LoadLine(row, *this);
    SetTemperatureAndPressure(EffectiveTemperature(), Pressure, 2);
    forEachPhase(*this, [row](CVXPhase& phase) { phase.StateLines.LoadLine(row, phase); });
    CalcGibbsEnergies();
    SetupEquilibriumVariables();
    return 1;
}
