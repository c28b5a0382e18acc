// The shared listing text of the information topics and the topics of the
// equilibrium equation system: the names of the solver's unknowns, the state
// of the last Newton iteration and the analytical against a numerical
// Jacobian.
#include "states/info_topics.h"

#include "gibbs/CVXGibbs.h"
#include "numerics/CVXSolverWorkArea.h"
#include "phase/CVXPhase.h"
#include "numerics/numerics.h"
#include "numerics/solver_result.h"
#include "states/window_events.h"

#include "io/category.h"
#include "io/print.h"

#include <QByteArray>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <vector>

namespace {


constexpr int kSiteFractionCalculation = 3;
constexpr int kAmountNameLength = 9;
constexpr int kSiteNameLength = 6;

// Site fractions solved for one phase from given potentials.
CVXPhase* singlePhase(const CVXGibbs& gibbs)
{
    return gibbs.CalcMode == kSiteFractionCalculation && gibbs.SystemRouteSiteFractions == 0
               ? gibbs.PrecPhase.unchecked()
               : nullptr;
}

bool singlePhaseMode(const CVXGibbs& gibbs)
{
    return gibbs.CalcMode == kSiteFractionCalculation && gibbs.SystemRouteSiteFractions == 0;
}

int localSize(const CVXPhase& phase)
{
    return phase.LocalUnknownCount + phase.LocalMultiplierCount + phase.LocalExtraCount;
}

CVXString formatted(const char* format, const char* a, const char* b = "")
{
    CVXString text;
    text.AppendFormat(format, a, b);
    return text;
}

CVXString numbered(const char* format, int i)
{
    CVXString text;
    text.AppendFormat(format, i);
    return text;
}

void add(myCArray<CVXString>& names, const CVXString& name) { names.SetAtGrow(names.GetSize(), name); }

QByteArray nameOf(CVXPhase& phase, int length) { return phase.GetName(length).toLatin1(); }

bool takesPart(const CVXPhase& phase)
{
    const std::uint32_t f = phase.flags;
    return !(f & (CVXPhase::FlagSuspended | CVXPhase::FlagDormant)) &&
           (f & (CVXPhase::FlagActive | CVXPhase::FlagFixed));
}

void appendSiteFractionNames(const CVXGibbs& gibbs, CVXPhase& phase, myCArray<CVXString>& names)
{
    const QByteArray name = nameOf(phase, kSiteNameLength);
    for (int s = 0; s < phase.GetNumSublattices(); ++s)
        for (int j = 0; j < phase.NumConstituentsOn[s]; ++j)
            add(names, formatted("*%s*%s", name.constData(), gibbs.Elements[phase.Constituents(s, j)].Name));
}

// A square matrix as a section of topic 101.
void appendMatrix(CVXString& text, const char* title, const myCArray<CVXString>& names,
                  const std::vector<std::vector<double>>& matrix)
{
    CVXString section(title);
    for (int i = 0; i < names.GetSize(); ++i) {
        section += names[i];
        section += "\t";
    }
    for (std::size_t r = 0; r < matrix.size(); ++r) {
        section += "\n";
        section += names[static_cast<int>(r)];
        for (double value : matrix[r]) section.AppendFormat("\t%6e", value);
    }
    section += "\n";
    text += section;
}

double symmetryFactor(const std::vector<std::vector<double>>& a, double threshold)
{
    const std::size_t n = a.size();
    if (n == 0) return 0.0;
    double sum = 0.0;
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = i + 1; j < n; ++j)
            if (std::fabs(a[i][j]) > threshold) sum += std::fabs((a[i][j] - a[j][i]) / a[i][j]);
    return sum / static_cast<double>(n * n);
}

} // namespace

namespace vx::states {

CVXString& ListingText()
{
    static CVXString text;
    return text;
}

void OutputListing(void* receiver)
{
    const CVXString& text = ListingText();
    if (!SendListingToReceiver(receiver, text.GetString())) vx::io::print(vx::io::Message, text, "\n");
}

void OutputListingLine(void* receiver, const char* line)
{
    ListingText() = line;
    OutputListing(receiver);
}

bool IsSystemLinked(const CVXGibbs& gibbs)
{
    constexpr std::int32_t kSystemLinked = 0x10000;
    return (gibbs.GetKernelFlags() & kSystemLinked) != 0;
}


bool ListJacobianCheck(CVXGibbs& gibbs, void* receiver)
{
    if (!IsSystemLinked(gibbs)) return false;
    CVXString& text = ListingText();
    text.Empty();
    myCArray<CVXString> names;
    gibbs.GetSolverVariableNames(names);
    const int n = gibbs.GetNumSolverVariables();
    CVXSolverWorkArea* area = gibbs.GetSolverWorkArea();
    CVXPhase* phase = singlePhase(gibbs);
    const bool sizesFit = phase ? phase->NewtonX.GetSize() >= n && phase->NewtonStep.GetSize() >= n &&
                                      phase->NewtonF.GetSize() >= n
                                : area && area->Solution.GetSize() >= n && area->Step.GetSize() >= n &&
                                      area->Residuals.GetSize() >= n && area->SavedResiduals.GetSize() >= n;
    if (n != names.GetSize() || !sizesFit) {
        OutputListingLine(receiver, "Set inconsistent...\n");
        return true;
    }
    text += "VarName\tX[i]\tdeltax[i]\tfv[i]\tfvnum[i]\n";
    for (int i = 0; i < n; ++i) {
        const char* name = names[i].GetString();
        if (phase)
            text.AppendFormat("%s\t%6e\t%6e\t%6e\t%6e\n", name, phase->NewtonX[i], phase->NewtonStep[i],
                         phase->NewtonF[i], 0.0);
        else
            text.AppendFormat("%s\t%6e\t%6e\t%6e\t%6e\n", name, area->Solution[i], area->Step[i], area->Residuals[i],
                         area->SavedResiduals[i]);
    }
    OutputListing(receiver);
    return true;
}

bool ListNumericalJacobian(CVXGibbs& gibbs, void* receiver)
{
    if (!IsSystemLinked(gibbs)) return false;
    CVXString& text = ListingText();
    text.Empty();
    if (gibbs.RefPhaseAmountFromBalance) {
        if (CVXPhase* ref = gibbs.RefPhase.unchecked())
            text.AppendFormat("RefPhase: %s, ", nameOf(*ref, 0).constData());
        else
            text += "RefPhase: +++ unknown +++";
    }
    myCArray<CVXString> names;
    gibbs.GetSolverVariableNames(names);
    const int n = gibbs.GetNumSolverVariables();
    CVXSolverWorkArea* area = gibbs.GetSolverWorkArea();
    CVXPhase* phase = singlePhase(gibbs);
    const bool sizesFit = area && area->Solution.GetSize() >= n && area->Residuals.GetSize() >= n &&
                          area->SavedResiduals.GetSize() >= n && area->Jacobian.GetSize() >= n &&
                          (!phase || phase->NewtonX.GetSize() >= n);
    if (n != names.GetSize() || !sizesFit) {
        OutputListingLine(receiver, "Set inconsistent...\n");
        return false;
    }

    double* x = area->Solution.GetData();
    double* f = area->Residuals.GetData();
    std::vector<std::vector<double>> numerical(static_cast<std::size_t>(n), std::vector<double>(n, 0.0));
    std::vector<double*> rows;
    for (auto& row : numerical) rows.push_back(row.data());
    vx::numerics::record().user = &gibbs;
    if (phase) {
        for (int i = 0; i < n; ++i) x[i] = phase->NewtonX[i];
        VXS_Result& r = vx::numerics::record();
        r.code = VXS_REQUEST_RESIDUALS;
        r.n = n;
        r.x = x;
        r.vector = f;
        phase->SFNewtonCallback(&r);
        vx::numerics::numericalJacobian(n, n, x, rows.data(), f, area->SavedResiduals.GetData(),
                                      [](VXS_Result* result) {
                                          auto* g = static_cast<CVXGibbs*>(result->user);
                                          CVXPhase* p = g ? g->PrecPhase.unchecked() : nullptr;
                                          return p ? p->SFNewtonCallback(result) : 0;
                                      });
        for (int i = 0; i < n; ++i) phase->NewtonX[i] = x[i];
    } else {
        gibbs.CalcSystemResiduals(x, f);
        vx::numerics::numericalJacobian(n, n, x, rows.data(), f, area->SavedResiduals.GetData(),
                                      &CVXGibbs::EquilibriumCallback);
        gibbs.CalcSystemJacobian(x, area->Jacobian.Rows());
        gibbs.SetSystemVector(x);
    }

    std::vector<std::vector<double>> analytical(static_cast<std::size_t>(n), std::vector<double>(n, 0.0));
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) analytical[r][c] = area->Jacobian[r][c];
    std::vector<std::vector<double>> difference = analytical;
    std::vector<std::vector<double>> relative = analytical;
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) {
            difference[r][c] = analytical[r][c] - numerical[r][c];
            relative[r][c] = difference[r][c] / numerical[r][c];
        }

    appendMatrix(text, "numerical\n\t", names, numerical);
    text.AppendFormat("Symmetry-factor: %e\n", symmetryFactor(numerical, gibbs.MinSiteFraction));
    appendMatrix(text, "analytical:\n\t", names, analytical);
    text.AppendFormat("Symmetry-factor: %e\n", symmetryFactor(analytical, gibbs.MinSiteFraction));
    appendMatrix(text, "Differences ...\n\t", names, difference);
    appendMatrix(text, "relative differences ...\n\t", names, relative);
    OutputListing(receiver);
    return true;
}

} // namespace vx::states

int CVXGibbs::GetNumSolverVariables() const
{
    if (singlePhaseMode(*this)) {
        const CVXPhase* phase = PrecPhase.unchecked();
        return phase ? localSize(*phase) : 0;
    }
    return NumPrimaryUnknowns + NumMultipliers + NumSignUnknowns;
}

void CVXGibbs::GetSolverVariableNames(myCArray<CVXString>& names)
{
    if (singlePhaseMode(*this)) {
        CVXPhase* phase = PrecPhase.unchecked();
        if (!phase) return;
        appendSiteFractionNames(*this, *phase, names);
        for (int s = 0; s < phase->GetNumSublattices(); ++s) add(names, numbered("lambda%d", s));
        // The multipliers and extra unknowns after the sublattice balances.
        const int mu = localSize(*phase) - phase->LocalUnknownCount - phase->GetNumSublattices();
        for (int i = 0; i < mu; ++i) add(names, numbered("mu%d", i));
        return;
    }

    if (TemperatureUnknown) {
        add(names, "T");
        add(names, "theta");
    }
    if (ElementAmountUnknown && IsValidElementIndex(StepElement)) {
        add(names, formatted("X_%s", Elements[StepElement].Name));
        add(names, formatted("beta_%s", Elements[StepElement].Name));
    }

    for (CVXPhase* phase = PhaseList.unchecked(); phase; phase = phase->Next.unchecked()) {
        const std::uint32_t f = phase->flags;
        if (f & (CVXPhase::FlagSuspended | CVXPhase::FlagDormant)) continue;
        const bool ownsAmount = !(RefPhaseAmountFromBalance && RefPhase.unchecked() == phase);
        if ((f & CVXPhase::FlagActive) && !(f & CVXPhase::FlagFixed) && ownsAmount)
            add(names, nameOf(*phase, kAmountNameLength).constData());
        if (!takesPart(*phase) || phase->NumUnknowns == 0) continue;
        appendSiteFractionNames(*this, *phase, names);
        if (phase->NumTrapRows == 0) continue;
        // Trap unknowns: a lattice and a trapped share per trapped constituent.
        const QByteArray name = nameOf(*phase, kSiteNameLength);
        for (int s = 0; s < phase->GetNumSublattices(); ++s) {
            if (s >= phase->TrapSublattice.GetSize() || !phase->TrapSublattice[s]) continue;
            for (int j = 0; j < phase->NumConstituentsOn[s]; ++j) {
                const int el = phase->Constituents(s, j);
                if (el == VacancyIndex || el == ReferenceElement) continue;
                add(names, formatted("*%s*%s*L", name.constData(), Elements[el].Name));
                add(names, formatted("*%s*%s*T", name.constData(), Elements[el].Name));
            }
        }
    }

    for (int i = 0; i < ComponentFlags.GetSize() && i < GetNumElements(); ++i)
        if (ComponentFlags[i]) add(names, formatted("gamma_%s", Elements[i].Name));
    if (!RefPhaseAmountFromBalance) add(names, "alpha");
    for (int i = 0; i < TotalSublatticeRows; ++i) add(names, numbered("lambda%d", i));
    // The trap multipliers come in pairs.
    for (int i = 0; i < TotalTrapUnknowns / 2; ++i) add(names, numbered("lambda%di", i));
    for (int i = 0; i < TotalFixedElementRows; ++i) add(names, numbered("tau%d", i));
    for (CVXPhase* phase = PhaseList.unchecked(); phase; phase = phase->Next.unchecked()) {
        const std::uint32_t f = phase->flags;
        if (!(f & (CVXPhase::FlagSuspended | CVXPhase::FlagDormant)) && (f & CVXPhase::FlagFixedFormulaUnits))
            add(names, formatted("nu_%s", nameOf(*phase, kAmountNameLength).constData()));
    }
    for (int i = 0; i < NumSignUnknowns; ++i) add(names, numbered("mu%d", i));
}
