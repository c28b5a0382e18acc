// Single-phase Newton solves: the site fractions of a phase in the tangent
// plane of given chemical potentials (its own small equation system, or the
// system's equations with every other phase suspended), at a given
// composition, and its internal equilibrium at a composition. Each runs inside
// other Newton runs, so everything it changes on the system and the solver
// record is put back before it returns.
#include "phase/CVXPhase.h"

#include "gibbs/CVXGibbs.h"
#include "numerics/CVXSolverWorkArea.h"
#include "app/app_services.h"
#include "phase/site_fraction_step.h"

#include "api/vx_core.h"
#include "io/category.h"
#include "io/print.h"
#include "numerics/newton.h"
#include "numerics/numerics.h"
#include "numerics/solver_result.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Kernel flag of the equilibrium driver that must not be seen during a
// single-phase run; it is set again afterwards when it was set.
constexpr std::int32_t kResultValid = 0x200000;
constexpr std::uint32_t kSetSFReportMajor = 0x2000;
constexpr std::uint32_t kSetSFReportProgress = 0x40000;
// Potentials closer than this times T (about 1e-4 RT) count as the same for
// the multi-start constitution search.
constexpr double kSamePotentials = 8.31451e-4;
constexpr std::uint32_t kSolveNormalise = 0x1000;
constexpr std::uint32_t kSolveReport = 0x40000 | 0x80000;

int localSize(const CVXPhase& p) { return p.LocalUnknownCount + p.LocalMultiplierCount + p.LocalExtraCount; }

// NewtonX := the site fractions in unknown order, then the sublattice multipliers.
void fillLocalVector(CVXPhase& p)
{
    int k = 0;
    for (int s = 0; s < p.GetNumSublattices(); ++s)
        for (int j = 0; j < p.NumConstituentsOn[s] && k < p.NewtonX.GetSize(); ++j) p.NewtonX[k++] = p.y(s, j);
    for (int s = 0; s < p.SublatticeMultipliers.GetSize() && k < p.NewtonX.GetSize(); ++s)
        p.NewtonX[k++] = p.SublatticeMultipliers[s];
}

// Writes an unknown vector of the phase-local system into the phase; values
// below the smallest site fraction, and values that are not finite, become it.
void writeLocalVector(CVXPhase& p, const double* v)
{
    const double minY = p.Conditions.MinSiteFraction;
    int k = 0;
    for (int s = 0; s < p.GetNumSublattices(); ++s)
        for (int j = 0; j < p.NumConstituentsOn[s]; ++j, ++k)
            p.y(s, j) = std::isfinite(v[k]) && v[k] >= minY ? v[k] : minY;
    for (int s = 0; s < p.SublatticeMultipliers.GetSize(); ++s) p.SublatticeMultipliers[s] = v[k++];
    p.CalcMoleFractions(2);
}

// mu_j - mu_ref of the system potentials; 0 for the reference element and the vacancy.
double relativeSystemPotential(const CVXGibbs& g, int j)
{
    if (j == g.ReferenceElement || j == g.VacancyIndex || j >= g.SystemChemicalPotentials.GetSize()) return 0.0;
    const int ref = g.ReferenceElement;
    const double muRef = ref >= 0 && ref < g.SystemChemicalPotentials.GetSize() ? g.SystemChemicalPotentials[ref] : 0.0;
    return g.SystemChemicalPotentials[j] - muRef;
}

int phaseLocalCallback(VXS_Result* result)
{
    auto* g = static_cast<CVXGibbs*>(result->user);
    CVXPhase* phase = g ? g->PrecPhase.unchecked() : nullptr;
    return phase ? phase->SFNewtonCallback(result) : 0;
}

// The values a solve changes on its Gibbs system, put back by Restore.
struct SavedConditions
{
    explicit SavedConditions(CVXGibbs& gibbs)
        : g(gibbs)
        , calcMode(gibbs.CalcMode)
        , temperatureUnknown(gibbs.TemperatureUnknown)
        , elementAmountUnknown(gibbs.ElementAmountUnknown)
        , precPhase(gibbs.PrecPhase.unchecked())
    {
    }
    void Restore() const
    {
        g.CalcMode = calcMode;
        g.TemperatureUnknown = temperatureUnknown;
        g.ElementAmountUnknown = elementAmountUnknown;
        if (precPhase)
            g.PrecPhase = precPhase;
        else
            g.PrecPhase.clear();
    }

    CVXGibbs& g;
    std::int32_t calcMode;
    bool temperatureUnknown;
    bool elementAmountUnknown;
    CVXPhase* precPhase;
};

void appendFormat(std::string& text, const char* format, auto... args)
{
    char buffer[1100];
    std::snprintf(buffer, sizeof buffer, format, args...);
    text += buffer;
}

// The end of a Verbose progress text: iterations and residual norm, or the
// solver's error text.
void finishReport(std::string& text, const VXS_Result& r)
{
    if (r.code < 1) {
        appendFormat(text, " iter: %d (fvnorm=%g)\n", r.iterations, r.residualNorm);
    } else {
        appendFormat(text, "*** %s ***\n", vx::numerics::statusText(r.code).c_str());
    }
    vx::io::print(vx::io::Message, text);
}

// Runs the system's equilibrium equations on the phase with its work area.
// The result record of the run, or null when the work area cannot hold it.
VXS_Result* runSystemNewton(CVXGibbs& g, int accuracy, int linearKind, int halvings)
{
    CVXSolverWorkArea* w = g.SolverWorkArea;
    const int n = g.NumPrimaryUnknowns + g.NumMultipliers + g.NumSignUnknowns;
    if (!w || n > w->Jacobian.GetSize() || n > w->Solution.GetSize()) return nullptr;
    const vx::numerics::NewtonArrays arrays{w->Solution.GetData(), w->Step.GetData(),         w->Residuals.GetData(),
                                            w->Trial.GetData(),    w->SavedResiduals.GetData(), w->Pivots.GetData(),
                                            w->Jacobian.Rows(),    w->Factors.GetSize() >= n ? w->Factors.Rows() : nullptr};
    return vx::numerics::Newton(n, n, arrays,
                                {linearKind, g.NeedsNumericalJacobian() != 0, accuracy, halvings, g.IterationLimit / 4},
                                &CVXGibbs::EquilibriumCallback, &g);
}

// A phase whose major constituents do not fit its composition starts over.
void forceStartValuesOnInconsistentMajors(CVXPhase& p, std::uint32_t flags)
{
    if ((flags & CVXPhase::SetSFKeepStart) || p.CheckMajorConstituents()) return;
    p.SetStartValues();
    if ((flags & kSetSFReportMajor) || p.Gibbs->Verbose)
        vx::io::print(vx::io::Message, "SetSFWithChemPot(): MajorConstituents /", p.GetName(0).toStdString(),
                      "/ nonconsistent, SFValues forced ...\n");
}

// How the system route sets the system up for one phase.
struct SystemRoute
{
    const char* label;         // of the Verbose text
    const double* composition; // the system's mole fractions for the run
    CVXPhase* partner;         // the one other phase that stays, with amount 1 (or none)
    bool holdPhase;            // the phase fixed and active (else its status stays)
    double amount;             // of the phase during the run
};

// Runs the system's equations on the phase with every other phase but the
// partner suspended, then puts the statuses, amounts, composition, condition
// switches and the system vector back: only the phase keeps its new site
// fractions. The Newton result code.
int runOnSystem(CVXPhase& phase, const SystemRoute& route, const SavedConditions& conditions)
{
    CVXGibbs& g = *phase.Gibbs;
    CVXPhase* const partner = route.partner;
    std::vector<double> composition(static_cast<size_t>(g.GetNumElements()));
    for (int j = 0; j < g.GetNumElements(); ++j) {
        composition[j] = g.Elements[j].MoleFraction;
        g.Elements[j].MoleFraction = route.composition[j];
    }
    std::vector<std::uint32_t> statuses;
    for (CVXPhase* p = g.PhaseList.unchecked(); p; p = p->Next.unchecked()) {
        statuses.push_back(p->flags);
        if (p != partner && p != &phase) p->flags |= CVXPhase::FlagSuspended;
    }
    const bool extraIteration = g.ExtraIteration;
    if (route.holdPhase) phase.flags |= CVXPhase::FlagActive | CVXPhase::FlagFixed;
    const double ownAmount = phase.f;
    phase.f = route.amount;
    const double partnerAmount = partner ? partner->f : 0.0;
    if (partner) partner->f = 1.0;
    const bool resultValid = g.App && (g.GetKernelFlags() & kResultValid);
    if (g.App) g.ClearKernelFlags(kResultValid);
    g.SetupEquilibriumVariables();

    std::string text;
    if (g.Verbose) appendFormat(text, "%s: /%s/ ", route.label, phase.GetName(0).toUtf8().constData());
    g.ExtraIteration = true;
    const int accuracy = g.AnalyticJacobian ? g.AccuracyExponent / 2 : g.AccuracyExponent / 4;
    const VXS_Result* r = runSystemNewton(g, accuracy, 2, 0);
    const int code = r ? r->code : VXS_STATUS_DIMENSION;
    if (g.Verbose && r) finishReport(text, *r);

    size_t k = 0;
    for (CVXPhase* p = g.PhaseList.unchecked(); p; p = p->Next.unchecked()) p->flags = statuses[k++];
    phase.f = ownAmount;
    if (partner) partner->f = partnerAmount;
    for (int j = 0; j < g.GetNumElements(); ++j) g.Elements[j].MoleFraction = composition[j];
    conditions.Restore();
    g.SetupEquilibriumVariables();
    if (resultValid) g.SetKernelFlags(kResultValid);
    g.ExtraIteration = extraIteration;

    fillLocalVector(phase);
    const std::vector<double> local(phase.NewtonX.GetData(), phase.NewtonX.GetData() + phase.NewtonX.GetSize());
    g.RestoreSystemVector();
    writeLocalVector(phase, local.data());
    if (g.SolverWorkArea) g.GetSystemVector(g.SolverWorkArea->Solution.GetData());
    g.CalcSystemChemicalPotentials();
    return code;
}

} // namespace

int CVXPhase::SFNewtonCallback(VXS_Result* result)
{
    CVXGibbs& g = *Gibbs;
    const int n = localSize(*this);
    const int ny = NumUnknowns;
    const int S = GetNumSublattices();
    const double sc = g.EquationScale;
    switch (result->code) {
    case VXS_REQUEST_RESIDUALS: {
        double* F = result->vector;
        for (int i = 0; i < n; ++i) F[i] = 0.0;
        writeLocalVector(*this, result->x);
        CalcGibbsEnergy(2);
        UpdateChemicalPotentials();
        for (int i = 0; i < ny; ++i) {
            double sum = 0.0;
            for (int j = 0; j < dXdY.Rows(); ++j) sum += relativeSystemPotential(g, j) * dXdY(j, i);
            F[i] = sc * dgm[i] - sc * sum + SublatticeMultipliers[UnknownPosition(0, i)];
        }
        for (int t = 0; t < S; ++t) {
            double sum = -1.0;
            for (int k = 0; k < NumConstituentsOn[t]; ++k) sum += y(t, k);
            F[ny + t] = sum;
        }
        return 1;
    }
    case VXS_REQUEST_JACOBIAN: {
        double** J = result->jacobian;
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) J[i][j] = 0.0;
        for (int i = 0; i < ny; ++i) {
            for (int j = 0; j < ny; ++j) {
                double sum = 0.0;
                for (int k = 0; k < d2XdY2.A(); ++k) sum += relativeSystemPotential(g, k) * d2XdY2(k, i, j);
                J[i][j] = sc * d2gm(i, j) - sc * sum;
            }
            const int s = UnknownPosition(0, i);
            J[i][ny + s] = 1.0;
            J[ny + s][i] = 1.0;
        }
        return 1;
    }
    case VXS_REQUEST_STEP_CHECK: {
        double* x = result->x;
        double* d = result->vector;
        const int multipliersEnd = std::min(n, ny + S + g.GetNumElements());
        for (int i = ny; i < multipliersEnd; ++i) {
            if (std::fabs(x[i]) <= 1e8 * sc) continue;
            for (int s = 0; s < S; ++s) SublatticeMultipliers[s] = SublatticeMultipliers2[s] = 0.0;
            fillLocalVector(*this);
            for (int k = 0; k < n && k < NewtonX.GetSize(); ++k) x[k] = NewtonX[k];
            return 1;
        }
        double worst = 1.0;
        for (int i = 0; i < ny; ++i) worst = std::max(worst, std::fabs(vx::phase::SiteFractionStepRatio(x[i], d[i], Conditions.MinSiteFraction)));
        if (worst > 1.0)
            for (int i = 0; i < n; ++i) d[i] /= worst;
        result->n = n;
        return 0;
    }
    case VXS_REQUEST_RESTART: return 0;
    case VXS_REQUEST_CONVERGENCE: {
        const double tol = std::pow(10.0, -(g.AnalyticJacobian ? g.AccuracyExponent : g.AccuracyExponent / 2));
        if (!(result->residualNorm < tol)) return 0;
        return result->stepNorm < 1000.0 * tol * vx::numerics::l2norm(n, result->x) ? 1 : 0;
    }
    case VXS_REQUEST_ITERATION_LIMIT:
    case VXS_REQUEST_BEFORE_SOLVE: return 1;
    default:
        if (vx::app::isStopConfirmed()) {
            result->code = VXS_STATUS_USER_BREAK;
            return 0;
        }
        if (SetSFFlags & kSetSFReportProgress) {
            char text[200];
            std::snprintf(text, sizeof text, "its %ld, fv: %g %d/%d", static_cast<long>(result->iterations),
                          result->residualNorm, result->n, n);
            vx::app::showStatusText(text);
        }
        return 1;
    }
}

int CVXPhase::SetSFWithChemPot(std::uint32_t flags)
{
    CVXGibbs& g = *Gibbs;
    const vx::numerics::NestedSolverRun outerRecord;
    const SavedConditions saved(g);
    SetSFFlags = flags;
    forceStartValuesOnInconsistentMajors(*this, flags);

    bool systemRoute = g.SystemRouteSiteFractions != 0;
    for (int i = 0; i < IsFixedElementType.GetSize(); ++i) systemRoute = systemRoute || IsFixedElementType[i] != 0;

    int code = 0;
    if (!systemRoute) {
        g.CalcMode = 3;
        g.TemperatureUnknown = g.ElementAmountUnknown = false;
        g.PrecPhase = this;
        std::string text;
        if (g.Verbose) appendFormat(text, "SetSF: /%s/ ", GetName(0).toUtf8().constData());
        fillLocalVector(*this);
        const int n = localSize(*this);
        const int accuracy = g.AnalyticJacobian ? g.AccuracyExponent : g.AccuracyExponent / 2;
        const vx::numerics::NewtonArrays arrays{NewtonX.GetData(),      NewtonStep.GetData(),   NewtonF.GetData(),
                                                NewtonXTrial.GetData(), NewtonFSaved.GetData(), nullptr,
                                                NewtonJacobian.Pointers(), nullptr};
        VXS_Result* r = vx::numerics::Newton(
            n, n, arrays, {vx::numerics::NewtonGivens, g.NeedsNumericalJacobian() != 0, accuracy, 0, g.IterationLimit / 4},
            phaseLocalCallback, &g);
        code = r->code;
        if (g.Verbose) finishReport(text, *r);
    } else {
        g.SetupEquilibriumVariables();
        g.SaveSystemVector();
        g.CalcMode = 3;
        g.TemperatureUnknown = g.ElementAmountUnknown = false;
        g.PrecPhase = this;

        int constituents = 0;
        for (int s = 0; s < GetNumSublattices(); ++s) constituents += NumConstituentsOn[s];
        if (constituents == GetNumSublattices()) {
            saved.Restore();
            return vx::app::isStopConfirmed() ? VXS_STATUS_USER_BREAK : 0;
        }

        // The phase, held at zero amount, against the reference phase alone
        // at the reference phase's composition.
        CVXPhase* const ref = g.RefPhase.unchecked();
        std::vector<double> composition(static_cast<size_t>(g.GetNumElements()));
        for (int j = 0; j < g.GetNumElements(); ++j)
            composition[j] = ref && j < ref->x.GetSize() ? ref->x[j] : g.Elements[j].MoleFraction;
        code = runOnSystem(*this, {"SetSF", composition.data(), ref, true, 0.0}, saved);
    }

    saved.Restore();
    if (g.SolverWorkArea) g.GetSystemVector(g.SolverWorkArea->Solution.GetData());
    return code;
}

int CVXPhase::SetSFWithMaxDrivingForce(std::uint32_t flags)
{
    CVXGibbs& g = *Gibbs;
    const int S = GetNumSublattices();
    std::vector<double> initial;
    for (int s = 0; s < S; ++s)
        for (int k = 0; k < NumConstituentsOn[s]; ++k) initial.push_back(y(s, k));

    // Start -1 is the current constitution; start (s, k) puts constituent k
    // of sublattice s at nearly 1 and leaves the other sublattices as they were.
    const auto applyStart = [&](int s0, int k0) {
        size_t i = 0;
        for (int s = 0; s < S; ++s)
            for (int k = 0; k < NumConstituentsOn[s]; ++k) y(s, k) = initial[i++];
        if (s0 < 0) return;
        const int n = NumConstituentsOn[s0];
        const double minor = 1e-3 / n;
        for (int k = 0; k < n; ++k) y(s0, k) = k == k0 ? 1.0 - (n - 1) * minor : minor;
    };
    const auto solve = [&](double& drivingForce, std::uint32_t extra) {
        const int code = SetSFWithChemPot(flags | extra);
        UpdateChemicalPotentials();
        drivingForce = g.GetDrivingForce(this, nullptr, true);
        return code;
    };

    // The corners were searched at the same potentials: the constitution
    // kept then is the one to solve from, and when the phase still holds the
    // solution found then at the very same potentials, nothing is left to do.
    const double T = g.Temperature + g.TemperatureOffset;
    const myCArray<double>& mu = g.SystemChemicalPotentials;
    bool same = T == MultiStartTemperature && static_cast<int>(MultiStartPotentials.size()) == mu.GetSize();
    bool identical = same && initial == MultiStartSolution;
    for (int i = 0; same && i < mu.GetSize(); ++i) {
        const double change = std::fabs(mu[i] - MultiStartPotentials[static_cast<size_t>(i)]);
        same = change <= kSamePotentials * T;
        identical = identical && change == 0.0;
    }
    if (identical) {
        // The energy is evaluated afresh all the same: the phase's functions
        // may have changed since.
        CalcGibbsEnergy(2);
        UpdateChemicalPotentials();
        return 0;
    }

    double best = 0.0;
    int code = solve(best, 0);
    if (code == VXS_STATUS_USER_BREAK) return code;
    const auto keep = [&] {
        MultiStartTemperature = T;
        MultiStartPotentials.assign(mu.GetData(), mu.GetData() + mu.GetSize());
        MultiStartSolution.clear();
        if (code >= 1) return;
        for (int s = 0; s < S; ++s)
            for (int k = 0; k < NumConstituentsOn[s]; ++k) MultiStartSolution.push_back(y(s, k));
    };
    if (same) {
        // The potentials moved a little: the solution kept is kept at the
        // potentials of the full search.
        const std::vector<double> potentials = MultiStartPotentials;
        keep();
        MultiStartPotentials = potentials;
        return code;
    }
    bool converged = code < 1;
    int bestS = -1, bestK = -1;
    bool lastIsBest = true;
    for (int s = 0; s < S; ++s) {
        if (NumConstituentsOn[s] < 2) continue;
        for (int k = 0; k < NumConstituentsOn[s]; ++k) {
            // A substitutional sublattice filled with vacancies is no start.
            if (Constituents(s, k) == g.VacancyIndex && HasSubstitutionalVacancy(s)) continue;
            applyStart(s, k);
            double d = 0.0;
            const int c = solve(d, SetSFKeepStart);
            if (c == VXS_STATUS_USER_BREAK) return c;
            lastIsBest = false;
            if (c >= 1 || !std::isfinite(d)) continue;
            if (!converged || d > best + 1e-9) {
                best = d;
                bestS = s;
                bestK = k;
                code = c;
                converged = true;
                lastIsBest = true;
            }
        }
    }
    // Ordered starts of an order-disorder phase: constituent k0 fills the
    // first merged sublattice, another constituent k1 the other merged ones.
    // The one-sublattice starts above leave the ordered minimum unreached
    // where the disordered state is a saddle between its variants.
    const int merged = DBPhase.Model == CVXDBPhase::OrderDisorder ? NumMergedSublattices : 0;
    const int count = merged >= 2 ? NumConstituentsOn[0] : 0;
    const auto defect = [&](int k) { return Constituents(0, k) == g.VacancyIndex && HasSubstitutionalVacancy(0); };
    const auto applyOrdered = [&](int k0, int k1) {
        const double minor = 1e-3 / count;
        for (int s = 0; s < merged; ++s) {
            const int major = s == 0 ? k0 : k1;
            for (int k = 0; k < count; ++k) y(s, k) = k == major ? 1.0 - (count - 1) * minor : minor;
        }
    };
    int bestK0 = -1, bestK1 = -1;
    for (int k0 = 0; k0 < count; ++k0) {
        for (int k1 = 0; k1 < count; ++k1) {
            if (k0 == k1 || defect(k0) || defect(k1)) continue;
            applyStart(-1, -1);
            applyOrdered(k0, k1);
            double d = 0.0;
            const int c = solve(d, 0);
            if (c == VXS_STATUS_USER_BREAK) return c;
            lastIsBest = false;
            if (c >= 1 || !std::isfinite(d)) continue;
            if (!converged || d > best + 1e-9) {
                best = d;
                bestK0 = k0;
                bestK1 = k1;
                code = c;
                converged = true;
                lastIsBest = true;
            }
        }
    }
    if (!lastIsBest) {
        // The winner again, solved as it was found.
        const bool ordered = bestK0 >= 0;
        applyStart(ordered ? -1 : bestS, ordered ? -1 : bestK);
        if (ordered) applyOrdered(bestK0, bestK1);
        code = solve(best, ordered || bestS < 0 ? 0 : SetSFKeepStart);
    }
    keep();
    return code;
}

int CVXPhase::SetComp(const myCArray<double>& c, std::uint32_t flags)
{
    CVXGibbs& g = *Gibbs;
    const vx::numerics::NestedSolverRun outerRecord;
    const SavedConditions saved(g);
    SetSFFlags = flags;
    forceStartValuesOnInconsistentMajors(*this, flags);

    g.SetupEquilibriumVariables();
    g.SaveSystemVector();
    g.TemperatureUnknown = g.ElementAmountUnknown = false;

    std::vector<double> composition(static_cast<size_t>(g.GetNumElements()));
    for (int j = 0; j < g.GetNumElements(); ++j) composition[j] = j < c.GetSize() ? c[j] : g.Elements[j].MoleFraction;
    const int code = runOnSystem(*this, {"SetComp", composition.data(), nullptr, false, 1.0}, saved);

    saved.Restore();
    if (g.SolverWorkArea) g.GetSystemVector(g.SolverWorkArea->Solution.GetData());
    return code;
}

int CVXPhase::SolveAtComposition(double* p, std::uint32_t outputFlags, bool copyOnly)
{
    CVXGibbs& g = *Gibbs;
    const int n = g.GetNumElements();
    const int refElement = Conditions.ReferenceElement;
    const int va = Conditions.VacancyIndex;

    if (outputFlags & kSolveNormalise) {
        double sum = 0.0;
        for (int i = 0; i < n; ++i) {
            if (i == refElement || i == va) continue;
            p[i] = std::max(p[i], 1e-48);
            sum += p[i];
        }
        constexpr double kMaxSum = 0.9999999999;
        if (sum > kMaxSum) {
            for (int i = 0; i < n; ++i)
                if (i != refElement && i != va) p[i] *= kMaxSum / sum;
            sum = kMaxSum;
        }
        if (refElement >= 0) p[refElement] = 1.0 - sum;
    }
    if (copyOnly) {
        for (int i = 0; i < n && i < x.GetSize(); ++i) x[i] = p[i];
        return 0;
    }

    const vx::numerics::NestedSolverRun outerRecord;
    std::vector<std::int32_t> fixedTypes(IsFixedElementType.GetData(),
                                         IsFixedElementType.GetData() + IsFixedElementType.GetSize());
    for (int i = 0; i < IsFixedElementType.GetSize(); ++i) IsFixedElementType[i] = 0;
    std::vector<double> composition(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        composition[i] = g.Elements[i].MoleFraction;
        g.Elements[i].MoleFraction = p[i];
    }
    g.UpdateComposition(2);
    CVXPhase* const refPhase = g.RefPhase.unchecked();
    if ((flags & FlagDormant) && g.DormantAsFixed) flags = (flags & ~FlagDormant) | FlagFixed;
    std::vector<std::uint32_t> statuses;
    for (CVXPhase* q = g.PhaseList.unchecked(); q; q = q->Next.unchecked()) {
        statuses.push_back(q->flags);
        if (q != this) q->flags |= FlagSuspended;
    }
    flags = (flags & ~(FlagSuspended | FlagFixed | FlagDormant)) | FlagActive;
    const double ownAmount = f;
    f = 1.0;
    g.RefPhase = this;
    const bool resultValid = g.App && (g.GetKernelFlags() & kResultValid);
    if (g.App) g.ClearKernelFlags(kResultValid);
    const std::int32_t calcMode = g.CalcMode;
    g.CalcMode = 6;
    const bool temperatureUnknown = g.TemperatureUnknown;
    const bool elementAmountUnknown = g.ElementAmountUnknown;
    g.TemperatureUnknown = g.ElementAmountUnknown = false;
    const std::int32_t singlePhase = g.SinglePhaseSolve;
    g.SinglePhaseSolve = 1;
    g.SetupEquilibriumVariables();
    fillLocalVector(*this);

    CVXSolverWorkArea* w = g.SolverWorkArea;
    const int size = g.NumPrimaryUnknowns + g.NumMultipliers + g.NumSignUnknowns;
    int status = VXS_STATUS_DIMENSION;
    double residualNorm = 0.0;
    int iterations = 0;
    if (w && size <= w->Jacobian.GetSize() && size <= w->Solution.GetSize()) {
        const vx::numerics::NewtonArrays arrays{
            w->Solution.GetData(),       w->Step.GetData(),  w->Residuals.GetData(),
            w->Trial.GetData(),          w->SavedResiduals.GetData(),
            w->Pivots.GetData(),         w->Jacobian.Rows(), w->Factors.GetSize() >= size ? w->Factors.Rows() : nullptr};
        const VXS_Result* r = vx::numerics::Newton(
            size, static_cast<int>(g.SolverSize), arrays,
            {vx::numerics::NewtonGivens, g.NeedsNumericalJacobian() != 0, g.AccuracyExponent, 0, g.IterationLimit},
            &CVXGibbs::EquilibriumCallback, &g);
        status = r->code;
        residualNorm = r->residualNorm;
        iterations = r->iterations;
    }
    if (residualNorm < 1e-8 && status > 0 && status != VXS_STATUS_USER_BREAK && status != VXS_STATUS_DIMENSION)
        status = 0;
    if (outputFlags & kSolveReport) {
        std::string text;
        appendFormat(text, " iter: %d (fvnorm=%g)", iterations, residualNorm);
        if (status == 0) {
            text += "\n";
        } else {
            appendFormat(text, " : *** %s ***\n", vx::numerics::statusText(status).c_str());
        }
        vx::io::print(vx::io::Message, text);
    }

    size_t k = 0;
    for (CVXPhase* q = g.PhaseList.unchecked(); q; q = q->Next.unchecked()) q->flags = statuses[k++];
    f = ownAmount;
    if (refPhase)
        g.RefPhase = refPhase;
    else
        g.RefPhase.clear();
    for (int i = 0; i < n; ++i) g.Elements[i].MoleFraction = composition[i];
    g.UpdateComposition(2);
    g.TemperatureUnknown = temperatureUnknown;
    g.ElementAmountUnknown = elementAmountUnknown;
    g.SetupEquilibriumVariables();
    if (resultValid) g.SetKernelFlags(kResultValid);
    g.CalcMode = calcMode;
    g.SinglePhaseSolve = singlePhase;

    fillLocalVector(*this);
    writeLocalVector(*this, NewtonX.GetData());
    CalcGibbsEnergy(2);
    for (int i = 0; i < IsFixedElementType.GetSize(); ++i) IsFixedElementType[i] = fixedTypes[i];
    CalcMoleFractions(1);
    for (int i = 0; i < IsFixedElementType.GetSize() && i < Fixed_X.GetSize(); ++i)
        if (IsFixedElementType[i] != 0) Fixed_X[i] = GetUFraction(i);
    return status;
}
