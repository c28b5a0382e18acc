// The equilibrium equations of a whole Gibbs system as the Newton solver asks
// for them: the balance terms of the system and the share of every phase that
// takes part, the requests around them (iteration limit, Jacobian copy, the
// trivial equilibrium) and the callback that routes the solver's requests.
#include "gibbs/CVXGibbs.h"

#include "numerics/CVXSolverWorkArea.h"
#include "app/CVX_coreApp.h"
#include "app/calculation_activity.h"
#include "app/app_services.h"
#include "phase/CVXPhase.h"

#include "api/vx_core.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Phases that neither start a run nor leave the set when it restarts.
constexpr std::uint32_t kOutOfStart = CVXPhase::FlagSuspended | CVXPhase::FlagFixed | CVXPhase::FlagFixedFormulaUnits |
                                      CVXPhase::FlagDormant;

bool takesPart(const CVXPhase& p)
{
    return !(p.flags & (CVXPhase::FlagSuspended | CVXPhase::FlagDormant)) &&
           (p.flags & (CVXPhase::FlagActive | CVXPhase::FlagFixed));
}

// Out of the equilibrium but not out of the system: its amount stays.
bool countsAsDormant(const CVXPhase& p)
{
    return (p.flags & CVXPhase::FlagDormant) && !(p.flags & CVXPhase::FlagSuspended);
}

template <class F>
void forEachTakingPart(const CVXGibbs& gibbs, F&& f)
{
    for (CVXPhase* phase = gibbs.PhaseList.unchecked(); phase; phase = phase->Next.unchecked())
        if (takesPart(*phase)) f(*phase);
}

int equationCount(const CVXGibbs& g) { return g.NumPrimaryUnknowns + g.NumMultipliers + g.NumSignUnknowns; }

// Takes the unknowns from x and evaluates every phase. The equations need the
// Gibbs energies and mole fractions; the phases' chemical potentials only when
// the element amount is an unknown (its condition reads the step element's
// potential in every phase). The system's update of them is not used, as it
// would also choose the reference phase anew in the middle of a run.
void evaluateAt(CVXGibbs& g, double* x)
{
    g.SetSystemVector(x);
    // A reference phase whose amount follows from the balance must see the
    // new amounts of the phases listed after it.
    if (CVXPhase* ref = g.RefPhase.unchecked(); ref && g.RefPhaseAmountFromBalance) ref->SetUnknowns(x);
    g.SetPotentialVector(x);
    g.CalcGibbsEnergies();
    if (g.ElementAmountUnknown) forEachTakingPart(g, [](CVXPhase& phase) { phase.UpdateChemicalPotentials(); });
}

// d b_l / d v: how the system mole fraction of element l moves with the amount
// v of the step element as SetSystemVector sets it (weight percent, or a mole
// fraction under the step element's adjust mode).
double systemFractionByStepAmount(const CVXGibbs& g, int l)
{
    const int s = g.StepElement;
    const int ref = g.IsValidElementIndex(g.ReferenceElement) ? g.ReferenceElement : -1;
    const auto& E = g.Elements;
    if (g.CompositionUnit == CVXGibbs::WeightPercent) {
        // b_l = (w_l / M_l) / U with U the sum over the elements other than
        // the vacancy; the reference element takes 100 minus the others.
        const auto inverseMass = [&](int e) { return e >= 0 && E[e].Mass > 0.0 ? 1.0 / E[e].Mass : 0.0; };
        double U = 0.0;
        for (int e = 0; e < E.GetSize(); ++e)
            if (e != g.VacancyIndex) U += E[e].WeightPercent * inverseMass(e);
        if (U <= 0.0) return 0.0;
        const double dU = inverseMass(s) - inverseMass(ref);
        const double du = (l == s ? inverseMass(s) : 0.0) - (l == ref ? inverseMass(ref) : 0.0);
        return (du - E[l].MoleFraction * dU) / U;
    }
    int mode = g.StepElementMode;
    if (mode == 5) mode = g.IsSubstitutionalElement(s) ? 1 : 3;
    switch (mode) {
    case 0:
    case 1: return l == s ? 1.0 : 0.0;
    case 2: {
        // b = c / sum c with c_s = v and the other c as they stand.
        double sum = 0.0;
        for (int e = 0; e < E.GetSize(); ++e) sum += E[e].MoleFraction;
        return sum != 0.0 ? ((l == s ? sum : 0.0) - E[l].MoleFraction) / (sum * sum) : 0.0;
    }
    case 3: {
        if (l == s) return 1.0;
        const double others = 1.0 - E[s].MoleFraction;
        return others > 0.0 ? -E[l].MoleFraction / others : 0.0;
    }
    default: return 0.0;
    }
}

} // namespace

void CVXGibbs::AssembleResiduals(double* r, int n)
{
    for (int i = 0; i < n; ++i) r[i] = 0.0;
    if (!SolverWorkArea) return;
    int row = NumPrimaryUnknowns;
    for (int l = 0; l < ComponentFlags.GetSize() && l < Elements.GetSize(); ++l)
        if (ComponentFlags[l]) r[row++] -= Elements[l].MoleFraction;
    if (!RefPhaseAmountFromBalance) r[row] -= 1.0;
    // A dormant phase has no unknowns, but the matter it holds (a Scheil
    // companion's solid formed earlier) still counts in the balances and the
    // amount sum; leaving it out would hand that matter to the others again.
    for (CVXPhase* phase = PhaseList.unchecked(); phase; phase = phase->Next.unchecked())
        if (takesPart(*phase) || countsAsDormant(*phase)) phase->AddResiduals(r);
}

void CVXGibbs::AssembleJacobian(double** J, int n)
{
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) J[i][j] = 0.0;
    if (!SolverWorkArea) return;
    if (ElementAmountUnknown) {
        const int column = TemperatureUnknown ? 2 : 0;
        int row = NumPrimaryUnknowns;
        for (int l = 0; l < ComponentFlags.GetSize() && l < Elements.GetSize(); ++l)
            if (ComponentFlags[l]) J[row++][column] -= systemFractionByStepAmount(*this, l);
    }
    forEachTakingPart(*this, [&](CVXPhase& phase) { phase.AddJacobian(J); });
}

int CVXGibbs::CalcSystemResiduals(double* x, double* f)
{
    if (!RefPhase.unchecked()) SelectReferencePhase();
    evaluateAt(*this, x);
    AssembleResiduals(f, equationCount(*this));
    return 1;
}

int CVXGibbs::CalcSystemJacobian(double* x, double** J)
{
    // The solver asks at the point of its last residuals, but a caller may
    // ask at any point: the phases are evaluated there first.
    evaluateAt(*this, x);
    AssembleJacobian(J, equationCount(*this));
    return 1;
}

int CVXGibbs::SaveJacobianCopy()
{
    const int n = equationCount(*this);
    if (!SolverWorkArea || SolverWorkArea->WorkRows.GetSize() < n || SolverWorkArea->Jacobian.GetSize() < n) return n;
    for (int i = 0; i < n; ++i) std::copy_n(SolverWorkArea->Jacobian[i], n, SolverWorkArea->WorkRows[i]);
    return n;
}

int CVXGibbs::ExtendIterationLimit(int& limit, int& n, int& m)
{
    if (NoLimitExtension) return 1;
    std::vector<const CVXPhase*> held;
    for (const CVXPhase* p = PhaseList.unchecked(); p; p = p->Next.unchecked())
        if ((p->flags & CVXPhase::FlagActive) && !(p->flags & kOutOfStart)) held.push_back(p);
    // A run that exhausted its iterations starts over from fresh start
    // values; repeating the start-value pass lets the phases settle on the
    // reference phase chosen by the pass before.
    const auto restart = [this](const CVXPhase* avoided) {
        for (int pass = 0; pass < 3; ++pass) SetAllStartValues(0, avoided);
    };
    restart(nullptr);
    // A start phase that the run still held would only retrace its path: a
    // single phase can converge to a state inside its own spinodal, a saddle
    // of the Gibbs energy at which the linearised step drains every phase
    // that joins it, however large its driving force. Another start phase
    // reaches the equilibrium from the other side.
    const CVXPhase* start = nullptr;
    for (const CVXPhase* p = PhaseList.unchecked(); p && !start; p = p->Next.unchecked())
        if (p->flags & CVXPhase::FlagActive) start = p;
    if (start && std::find(held.begin(), held.end(), start) != held.end()) restart(start);
    SetupEquilibriumVariables();
    if (SolverWorkArea) GetSystemVector(SolverWorkArea->Solution.GetData());
    ExtraIteration = true;
    n = m = equationCount(*this);
    limit *= 2;
    NoLimitExtension = true;
    return 0;
}

int CVXGibbs::CalcTrivialEquilibrium()
{
    int fixedCount = 0;
    double fixedAmount = 0.0;
    for (CVXPhase* p = PhaseList.unchecked(); p; p = p->Next.unchecked())
        if (p->flags & CVXPhase::FlagFixed) {
            ++fixedCount;
            fixedAmount += p->f;
        }
    if (fixedCount == NumActivePhases) return 0;

    CVXPhase* lowest = nullptr;
    for (CVXPhase* p = PhaseList.unchecked(); p; p = p->Next.unchecked()) {
        if (p->flags & (CVXPhase::FlagSuspended | CVXPhase::FlagDormant)) continue;
        p->CalcGibbsEnergy(1);
        if (p->flags & CVXPhase::FlagFixed) continue;
        if (p->gm < 1e30 && (!lowest || p->gm < lowest->gm)) lowest = p;
    }
    for (CVXPhase* p = PhaseList.unchecked(); p; p = p->Next.unchecked())
        if (!(p->flags & (CVXPhase::FlagFixed | CVXPhase::FlagSuspended))) p->f = p == lowest ? 1.0 - fixedAmount : 0.0;

    SystemGibbsEnergy = 0.0;
    for (CVXPhase* p = PhaseList.unchecked(); p; p = p->Next.unchecked())
        if (!(p->flags & CVXPhase::FlagSuspended)) SystemGibbsEnergy += p->gm * p->f;
    SolverResidualNorm = SolverStepNorm = 0.0;
    SolverIterations = 1;
    CalcStatus = 0;
    return 0;
}

bool CVXGibbs::NeedsNumericalJacobian() const
{
    if (!AnalyticJacobian) return true;
    if (TrapsFollowSiteFractions) return false;
    bool traps = false;
    forEachTakingPart(*this, [&](CVXPhase& phase) { traps = traps || phase.NumTrapRows > 0; });
    return traps;
}

namespace {

constexpr std::int32_t kSingleStep = 0x400000;

// The progress line of an equilibrium run for the status line; empty when
// the run shows none.
std::string progressLine(CVXGibbs& g, const VXS_Result& r)
{
    char text[400];
    text[0] = '\0';
    const char* changed = g.ExtraIteration ? "p" : "";
    const long its = r.iterations;
    const int n = equationCount(g);
    const double celsius = g.Temperature - 273.15;
    if (g.CalcMode == 2 && g.OutputFlags > 0 && (g.OutputFlags & 0x60000)) {
        const int e = g.StepElement;
        const bool content = g.ElementAmountUnknown && g.IsValidElementIndex(e);
        const char* name = content ? g.Elements[e].Name : "";
        const double amount = content ? g.Elements[e].MoleFraction : 0.0;
        if (content && g.TemperatureUnknown)
            std::snprintf(text, sizeof text, "its %ld, X(%s): %4.1f, T: %4.1f C, fv: %g%s %d/%d", its, name, amount,
                          celsius, r.residualNorm, changed, r.n, n);
        else if (content)
            std::snprintf(text, sizeof text, "its %ld, X(%s): %4.1f, fv: %g%s %d/%d", its, name, amount,
                          r.residualNorm, changed, r.n, n);
        else if (g.TemperatureUnknown)
            std::snprintf(text, sizeof text, "its %ld, T: %4.1f C, fv: %g%s %d/%d", its, celsius, r.residualNorm,
                          changed, r.n, n);
        else
            std::snprintf(text, sizeof text, "its %ld, fv: %g%s %d/%d", its, r.residualNorm, changed, r.n, n);
        std::string line = text;
        for (CVXPhase* p = g.PhaseList.unchecked(); p; p = p->Next.unchecked())
            if ((p->flags & CVXPhase::FlagActive) && !(p->flags & CVXPhase::FlagSuspended) &&
                p->Kind != CVXPhase::KindPrecipitate)
                line += " " + p->GetName(0).toStdString();
        return line;
    }
    if (g.CalcMode == 5 && g.OutputFlags == 0) {
        std::snprintf(text, sizeof text, "its %ld, fv: %g%s. AktT = %8.8f C (%8.8f K)", its, r.residualNorm, changed,
                      celsius, g.Temperature);
        return text;
    }
    return {};
}

} // namespace

int CVXGibbs::EquilibriumCallback(VXS_Result* result)
{
    CVXGibbs* user = static_cast<CVXGibbs*>(result->user);
    CVXGibbs& g = user && IsLiveSystem(user) ? *user : *CVX_coreApp::instance().currentGibbs;
    const bool singleStep = g.App && (g.GetKernelFlags() & kSingleStep);
    switch (result->code) {
    case VXS_REQUEST_RESIDUALS: return g.CalcSystemResiduals(result->x, result->vector);
    case VXS_REQUEST_JACOBIAN: return g.CalcSystemJacobian(result->x, result->jacobian);
    case VXS_REQUEST_STEP_CHECK:
        return g.CheckNewtonStep(result->x, result->vector, result->n, result->m, result->iterations);
    case VXS_REQUEST_RESTART: return 0;
    case VXS_REQUEST_CONVERGENCE: return g.IsCalcFinished(result) ? 1 : 0;
    case VXS_REQUEST_ITERATION_LIMIT: return g.ExtendIterationLimit(result->updates, result->n, result->m);
    case VXS_REQUEST_BEFORE_SOLVE:
        if (singleStep) g.SaveJacobianCopy();
        return 1;
    default: {
        if (vx::app::isStopConfirmed()) {
            result->code = VXS_STATUS_USER_BREAK;
            return 0;
        }
        CVX_coreApp& app = CVX_coreApp::instance();
        if (const std::string line = progressLine(g, *result); !line.empty())
            app.ShowStatusString(line.c_str(), g.CalcMode == 5);
        if (singleStep)
            if (const vx::app::SingleStepWait wait = vx::app::GetSingleStepWait()) {
                // The solver's own vectors stay untouched while the user looks.
                std::vector<double> residuals(static_cast<size_t>(equationCount(g)));
                g.CalcSystemResiduals(result->x, residuals.data());
                wait(g);
            }
        return 1;
    }
    }
}
