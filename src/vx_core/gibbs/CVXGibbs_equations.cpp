// The equilibrium equations of a whole Gibbs system as the Newton solver asks
// for them: the balance terms of the system, the share of every phase that
// takes part, a step limit on site fractions and the convergence test.
#include "gibbs/CVXGibbs.h"

#include "gibbs/CVXSolverWorkArea.h"
#include "gibbs/CVX_coreApp.h"
#include "gibbs/stop_confirmation.h"
#include "phase/CVXPhase.h"
#include "phase/site_fraction_step.h"

#include "api/vx_core.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace {

bool takesPart(const CVXPhase& p)
{
    return !(p.flags & (CVXPhase::FlagSuspended | CVXPhase::FlagDormant)) &&
           (p.flags & (CVXPhase::FlagActive | CVXPhase::FlagFixed));
}

template <class F>
void forEachTakingPart(const CVXGibbs& gibbs, F&& f)
{
    for (CVXPhase* phase = gibbs.PhaseList.unchecked(); phase; phase = phase->Next.unchecked())
        if (takesPart(*phase)) f(*phase);
}

std::atomic<vx::gibbs::StopConfirmation> stopConfirmation{nullptr};

int equationCount(const CVXGibbs& g) { return g.NumPrimaryUnknowns + g.NumMultipliers + g.NumSignUnknowns; }

// Takes the unknowns from x and evaluates every phase. The equations need the
// Gibbs energies and mole fractions only; the phases' chemical potentials are
// left alone, as updating them would also choose the reference phase anew in
// the middle of a run.
void evaluateAt(CVXGibbs& g, double* x)
{
    g.SetSystemVector(x);
    // A reference phase whose amount follows from the balance must see the
    // new amounts of the phases listed after it.
    if (CVXPhase* ref = g.RefPhase.unchecked(); ref && g.RefPhaseAmountFromBalance) ref->SetUnknowns(x);
    g.SetPotentialVector(x);
    g.CalcGibbsEnergies();
}

} // namespace

namespace vx::gibbs {

void SetStopConfirmation(StopConfirmation hook) { stopConfirmation.store(hook); }

bool IsStopConfirmed()
{
    CVX_coreApp& app = CVX_coreApp::instance();
    if (!app.IsStopRequested()) return false;
    const StopConfirmation hook = stopConfirmation.load();
    if (!hook || hook()) return true;
    app.SetStopRequested(false);
    return false;
}

} // namespace vx::gibbs

void CVXGibbs::AssembleResiduals(double* r, int n)
{
    for (int i = 0; i < n; ++i) r[i] = 0.0;
    if (!SolverWorkArea) return;
    int row = NumPrimaryUnknowns;
    for (int l = 0; l < ComponentFlags.GetSize() && l < Elements.GetSize(); ++l)
        if (ComponentFlags[l]) r[row++] -= Elements[l].MoleFraction;
    if (!RefPhaseAmountFromBalance) r[row] -= 1.0;
    forEachTakingPart(*this, [&](CVXPhase& phase) { phase.AddResiduals(r); });
}

void CVXGibbs::AssembleJacobian(double** J, int n)
{
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) J[i][j] = 0.0;
    if (!SolverWorkArea) return;
    forEachTakingPart(*this, [&](CVXPhase& phase) { phase.AddJacobian(J); });
}

int CVXGibbs::EquilibriumCallback(VXS_Result* result)
{
    CVXGibbs* user = static_cast<CVXGibbs*>(result->user);
    CVXGibbs& g = user && IsLiveSystem(user) ? *user : *CVX_coreApp::instance().currentGibbs;
    const int n = equationCount(g);
    switch (result->code) {
    case VXS_REQUEST_RESIDUALS:
        evaluateAt(g, result->x);
        g.AssembleResiduals(result->vector, n);
        return 1;
    case VXS_REQUEST_JACOBIAN:
        evaluateAt(g, result->x);
        g.AssembleJacobian(result->jacobian, n);
        return 1;
    case VXS_REQUEST_STEP_CHECK: {
        // No site fraction may leave its range in one step.
        double worst = 1.0;
        forEachTakingPart(g, [&](CVXPhase& phase) {
            if (phase.flags & CVXPhase::FlagNoInternalUnknowns) return;
            for (int j = 0; j < phase.NumUnknowns; ++j) {
                const int k = phase.SiteFractionPos + j;
                const double ratio = vx::phase::SiteFractionStepRatio(result->x[k], result->vector[k], g.MinSiteFraction);
                worst = std::max(worst, std::fabs(ratio));
            }
        });
        if (worst > 1.0)
            for (int i = 0; i < result->n; ++i) result->vector[i] /= worst;
        return 0;
    }
    case VXS_REQUEST_RESTART: return 0;
    case VXS_REQUEST_CONVERGENCE:
        if (g.ExtraIteration) {
            g.ExtraIteration = false;
            return 0;
        }
        return 1;
    case VXS_REQUEST_ITERATION_LIMIT:
    case VXS_REQUEST_BEFORE_SOLVE: return 1;
    default:
        if (vx::gibbs::IsStopConfirmed()) {
            result->code = VXS_STATUS_USER_BREAK;
            return 0;
        }
        return 1;
    }
}
