#pragma once

// The state in which the solver asks the system to check a step: a fresh
// run's switch bookkeeping, current energies and potentials, the equation
// layout, the solution vector loaded from the system and a zero step.

#include "gibbs/CVXGibbs.h"
#include "numerics/CVXSolverWorkArea.h"

#include <vector>

namespace vx::test {

inline void LoadStepCheckState(CVXGibbs& g, double*& x, std::vector<double>& dx)
{
    g.LastSwitchedPhase.clear();
    g.LastActivatedPhase.clear();
    g.SwitchCount = 0;
    g.SelectReferencePhase();
    g.CalcGibbsEnergies();
    g.CalcSystemChemicalPotentials();
    g.SetupEquilibriumVariables();
    CVXSolverWorkArea& w = *g.GetSolverWorkArea();
    g.GetSystemVector(w.Solution.GetData());
    g.GetPotentialVector(w.Solution.GetData());
    x = w.Solution.GetData();
    dx.assign(static_cast<size_t>(w.Solution.GetSize()), 0.0);
}

} // namespace vx::test
