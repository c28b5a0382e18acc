#pragma once

// The conditions every converged equilibrium must meet, checked from the
// system's state: the phase amounts lie in [0, 1] and add to one, the mass
// balance holds, the total energy and that of every stable phase are
// sum x_i mu_i, and (when asked) no absent phase lies below the tangent
// plane of the potentials by more than 1e-6 R T.

#include "database/ThermFktRange.h"
#include "gibbs/CVXGibbs.h"
#include "phase/CVXPhase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace vx::test {

// Relative tolerance of G = sum x_i mu_i: well inside the solver's own
// convergence, far below any physically meaningful difference.
inline constexpr double kPotentialIdentityTolerance = 1e-7;

// The names of the stable phases.
inline std::set<std::string> CheckEquilibriumConditions(CVXGibbs& g, bool checkAbsentPhases)
{
    const int n = g.GetNumElements();
    const double RT = kThermFktGasConstant * g.EffectiveTemperature();
    std::vector<double> balance(static_cast<size_t>(n), 0.0);
    std::set<std::string> stable;
    double amounts = 0.0;
    double sumXMu = 0.0;
    for (int i = 0; i < n; ++i)
        if (i != g.VacancyIndex) sumXMu += g.Elements[i].MoleFraction * g.SystemChemicalPotentials[i];
    EXPECT_NEAR(g.SystemGibbsEnergy, sumXMu, kPotentialIdentityTolerance * std::fabs(sumXMu));
    for (CVXPhase* p = g.PhaseList.unchecked(); p; p = p->Next.unchecked()) {
        if (p->flags & CVXPhase::FlagSuspended) continue;
        const std::string name = p->GetName().toStdString();
        const bool present = (p->flags & CVXPhase::FlagActive) && p->f > 0.0;
        amounts += p->f;
        EXPECT_GE(p->f, 0.0) << name;
        EXPECT_LE(p->f, 1.0) << name;
        if (!present) {
            if (!checkAbsentPhases) continue;
            p->SetSFWithMaxDrivingForce(0);
            p->UpdateChemicalPotentials();
            EXPECT_LE(g.GetDrivingForce(p, nullptr, true), 1e-6 * RT) << name;
            continue;
        }
        stable.insert(name);
        double gm = 0.0;
        for (int i = 0; i < n; ++i) {
            if (i == g.VacancyIndex) continue;
            gm += p->x[i] * g.SystemChemicalPotentials[i];
            balance[static_cast<size_t>(i)] += p->f * p->x[i];
        }
        EXPECT_NEAR(p->gm, gm, kPotentialIdentityTolerance * std::fabs(p->gm)) << name;
    }
    EXPECT_NEAR(amounts, 1.0, 1e-10);
    for (int i = 0; i < n; ++i)
        if (i != g.VacancyIndex) EXPECT_NEAR(balance[static_cast<size_t>(i)], g.Elements[i].MoleFraction, 1e-9) << i;
    return stable;
}

} // namespace vx::test
