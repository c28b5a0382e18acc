// Chemical potentials of a phase and their derivatives. Each element is read
// off the tangent plane of the molar Gibbs energy at an end member chosen by
// how the element is spread over the sublattices; the method is classified
// once and kept with the phase. Everything here reads the arrays of the last
// Gibbs-energy evaluation in place and allocates nothing once the end-member
// tables exist.
#include "phase/CVXPhase.h"

#include "gibbs/CVXGibbs.h"

#include "database/TThermFkt.h"
#include "database/TThermFktMgr.h"
#include "database/ThermFktRange.h"
#include "numerics/linear_solvers.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

constexpr double kR = kThermFktGasConstant;

// Method codes of ChemPotMethod.
enum Method : int {
    NotInPhase = -1,
    VacancyPathNoEndMembers = 0,
    EndMemberSystem = 2,
    Completion = 5,
    SingleSublattice = 7,
    Interstitial = 10,
    VacancyPathChosen = 11,
    VacancyPath = 50,
    Vacancy = 1000,
};

// The mole-fraction window of GetChemicalPotentialAtFraction.
constexpr double kSmallestFraction = 1e-64;

double temperatureOf(const CVXPhase& phase)
{
    return phase.Conditions.T;
}

// Column of the temperature derivative in the derivative arrays.
int tIndex(const CVXPhase& phase) { return phase.NumUnknowns; }

double sites(const CVXPhase& phase, int t) { return phase.DBPhase.Sites[t]; }

// Sum over all unknowns of y times the column `col` of `values` (col < 0: the
// first derivatives).
double yWeightedSum(const CVXPhase& phase, const double* values)
{
    double sum = 0.0;
    for (int t = 0; t < phase.GetNumSublattices(); ++t)
        for (int k = 0; k < phase.NumConstituentsOn[t]; ++k) sum += phase.y(t, k) * values[phase.VariableIndex(t, k)];
    return sum;
}

double yg(const CVXPhase& phase) { return yWeightedSum(phase, phase.dgm.GetData()); }

// Sum over all unknowns v of y(v) * H[row][v].
double yWeightedRow(const CVXPhase& phase, const DoubleMatrix& matrix, int row)
{
    return yWeightedSum(phase, matrix[row]);
}

// Sum over all unknowns v of y(v) * H[v][col].
double yWeightedColumn(const CVXPhase& phase, const DoubleMatrix& matrix, int col)
{
    double sum = 0.0;
    for (int t = 0; t < phase.GetNumSublattices(); ++t)
        for (int k = 0; k < phase.NumConstituentsOn[t]; ++k)
            sum += phase.y(t, k) * matrix(phase.VariableIndex(t, k), col);
    return sum;
}

// S_e: the sites of the sublattices that hold the element.
double siteSumOf(const CVXPhase& phase, int e)
{
    double sum = 0.0;
    for (int t = 0; t < phase.GetNumSublattices(); ++t)
        if (phase.GetConstituentPosition(t, e) > 0) sum += sites(phase, t);
    return sum;
}

// The end-member constituent of the vacancy path on sublattice t: the
// element's 1-based position, else the vacancy's, else 0.
int pathPosition(const CVXPhase& phase, int t, int e)
{
    const int p = phase.GetConstituentPosition(t, e);
    return p > 0 ? p : phase.GetConstituentPosition(t, phase.Conditions.VacancyIndex);
}

bool isVacancy(const CVXPhase& phase, int element) { return element >= 0 && element == phase.Conditions.VacancyIndex; }

bool validVariable(const CVXPhase& phase, int sub, int pos)
{
    return sub >= 0 && sub < phase.GetNumSublattices() && pos >= 0 && pos < phase.NumConstituentsOn[sub];
}

// The evaluation arrays exist for the numbered unknowns.
bool hasEvaluationArrays(const CVXPhase& phase)
{
    return phase.dgm.GetSize() > phase.NumUnknowns && phase.d2gm.Rows() > phase.NumUnknowns;
}

// Scratch of the elimination's row scaling; grows once to the largest system.
double* scaleScratch(int n)
{
    thread_local std::vector<double> scale;
    if (scale.size() < static_cast<size_t>(n)) scale.resize(static_cast<size_t>(n));
    return scale.data();
}

} // namespace

// ======== classification ========

int CVXPhase::GetChemicalPotentialMethod(int e, int s)
{
    if (GetConstituentPosition(s, e) == 0) return NotInPhase;
    const int S = GetNumSublattices();
    if (S == 1) return SingleSublattice;
    const int va = Conditions.VacancyIndex;
    if (GetConstituentPosition(s, va) > 0) {
        int shared = 0;
        for (int t = 0; t < S; ++t)
            if (GetConstituentPosition(t, e) > 0 && GetConstituentPosition(t, va) > 0) ++shared;
        return shared == 1 ? Interstitial : VacancyPathChosen;
    }
    bool everyHoldsElementOrVacancy = true;
    for (int t = 0; t < S; ++t)
        if (pathPosition(*this, t, e) == 0) everyHoldsElementOrVacancy = false;
    if (everyHoldsElementOrVacancy) return VacancyPath;
    if (!SetupEndMemberSystem()) return VacancyPathNoEndMembers;
    return SolveEndMemberSystem() == 0 ? EndMemberSystem : VacancyPathNoEndMembers;
}

int CVXPhase::ClassifyChemicalPotentialMethods()
{
    UsesCompletionMethod = 0;
    const int n = std::min(Conditions.NumElements, ChemPotMethod.GetSize());
    const int va = Conditions.VacancyIndex;
    const int S = GetNumSublattices();

    for (int i = 0; i < n; ++i) {
        int method = NotInPhase;
        int sublattice = -1;
        if (ElementStatus[i] == ElementAbsent) {
        } else if (i == va) {
            method = Vacancy;
        } else if (S > 0) {
            method = GetChemicalPotentialMethod(i, 0);
            sublattice = 0;
            for (int t = 1; t < S; ++t) {
                const int m = GetChemicalPotentialMethod(i, t);
                if (m > method) {
                    method = m;
                    sublattice = t;
                }
            }
            if (method == VacancyPathChosen) sublattice = -1;
        }
        ChemPotMethod[i] = method;
        ChemPotSublattice[i] = sublattice;
    }

    // Completion: an element beside single constituents whose potentials are
    // known is what remains of the end member after those are taken off.
    // Earlier completions in this pass count, so element order matters.
    for (int i = 0; i < n; ++i) {
        if (i == va || ElementStatus[i] == ElementAbsent || ChemPotMethod[i] >= 1) continue;
        bool onMixedSublattice = false;
        bool othersKnown = true;
        int last = -1;
        for (int t = 0; t < S; ++t) {
            if (GetConstituentPosition(t, i) > 0) {
                if (NumConstituentsOn[t] >= 2) {
                    onMixedSublattice = true;
                    last = t;
                }
            } else if (NumConstituentsOn[t] != 1 || ChemPotMethod[Constituents(t, 0)] < 1) {
                othersKnown = false;
            }
        }
        if (onMixedSublattice && othersKnown) {
            ChemPotMethod[i] = Completion;
            ChemPotSublattice[i] = last;
            UsesCompletionMethod = 1;
        }
    }

    // Where the end members leave potentials undefined, no per-element method
    // keeps the Gibbs-Duhem sum: the projection takes over for every element.
    // An element whose potential needs the system's to be complete gets the
    // code of an end-member system that cannot be solved, so that the system
    // never takes such a value as its own and the phase is no matrix.
    if (PotentialProjection.Build(*this)) {
        for (int i = 0; i < n; ++i)
            if (i != va && ElementStatus[i] != ElementAbsent && !PotentialProjection.Defines(i))
                ChemPotMethod[i] = std::min(ChemPotMethod[i], static_cast<std::int32_t>(VacancyPathNoEndMembers));
    }

    for (int i = 0; i < n; ++i)
        if (i != va && ElementStatus[i] != ElementAbsent && ChemPotMethod[i] < 1) return 0;
    return 1;
}

// ======== end-member system ========

int CVXPhase::SetupEndMemberSystem()
{
    if (EndMemberElements.GetSize() > 0) return 1;
    // The table names unknowns, so it waits until they are numbered.
    if (NumUnknowns <= 0 || VariableIndex.IsEmpty()) return 0;

    const int va = Conditions.VacancyIndex;
    std::vector<int> elements;
    for (int i = 0; i < ElementStatus.GetSize(); ++i)
        if (ElementStatus[i] != ElementAbsent && i != va) elements.push_back(i);
    const int n = static_cast<int>(elements.size());
    if (n == 0) return 0;

    const int S = GetNumSublattices();
    // At most 8 sublattices of few constituents each: the product fits.
    std::int64_t endMembers = 1;
    for (int t = 0; t < S; ++t) endMembers *= NumConstituentsOn[t];
    if (endMembers < n) return 0;

    EndMemberElements.SetSize(n);
    for (int j = 0; j < n; ++j) EndMemberElements[j] = elements[static_cast<size_t>(j)];
    EndMemberMatrix.Resize(n, n);
    EndMemberWork.Resize(n, n);
    EndMemberScratch.Resize(n, n);
    EndMemberEnergies.SetSize(0);
    EndMemberEnergies.SetSize(n);
    EndMemberSolution.SetSize(0);
    EndMemberSolution.SetSize(n);
    EndMemberPivots.SetSize(0);
    EndMemberPivots.SetSize(n);
    EndMemberPivots2.SetSize(0);
    EndMemberPivots2.SetSize(n);

    // Only the first n end members enter the square system, so only they are
    // kept: listing every combination of a large phase would be huge.
    EndMembers.Resize(n, S);
    if (S >= 2 && S <= 5) {
        int choice[CVXDBPhase::kMaxSublattices] = {};
        for (int i = 0; i < n; ++i) {
            for (int t = 0; t < S; ++t) EndMembers(i, t) = VariableIndex(t, choice[t]);
            for (int t = S - 1; t >= 0; --t) {
                if (++choice[t] < NumConstituentsOn[t]) break;
                choice[t] = 0;
            }
        }
    }

    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            double a = 0.0;
            for (int t = 0; t < S; ++t) {
                const int unknown = EndMembers(i, t);
                const int element = Constituents(UnknownPosition(0, unknown), UnknownPosition(1, unknown));
                if (element == EndMemberElements[j]) a += sites(*this, t);
            }
            EndMemberMatrix[i][j] = a;
        }
    }
    return 1;
}

int CVXPhase::GetEndMemberEnergy(int row, double& result) const
{
    if (row < 0 || row >= EndMembers.Rows() || !hasEvaluationArrays(*this)) return 0;
    // N_e gm + (sum - Yg) / q: G = N gm with N linear in the vacancy
    // fractions, so an end member with N_e atoms takes N_e gm, not N gm.
    double sum = -yg(*this);
    double atoms = 0.0;
    for (int t = 0; t < GetNumSublattices(); ++t) {
        const int unknown = EndMembers(row, t);
        sum += dgm[unknown];
        if (!isVacancy(*this, Constituents(UnknownPosition(0, unknown), UnknownPosition(1, unknown))))
            atoms += sites(*this, t);
    }
    result = atoms * gm + sum / InvRealSites;
    return 1;
}

int CVXPhase::SolveEndMemberSystem()
{
    const int n = EndMemberElements.GetSize();
    if (n == 0) return -1;
    for (int i = 0; i < n; ++i) {
        std::copy_n(EndMemberMatrix[i], n, EndMemberWork[i]);
        if (!GetEndMemberEnergy(i, EndMemberEnergies[i])) return -1;
    }
    const int code = vx::numerics::gaussSolve(n, EndMemberSolution.GetData(), EndMemberEnergies.GetData(),
                                            EndMemberWork.Pointers(), EndMemberScratch.Pointers(),
                                            EndMemberPivots.GetData(), EndMemberPivots2.GetData(), scaleScratch(n));
    for (int j = 0; j < n; ++j) ChemicalPotentials[EndMemberElements[j]] = EndMemberSolution[j];
    return code;
}

// ======== chemical potentials ========

double CVXPhase::GetConstituentChemicalPotential(int s, int k, bool siteFractionForm)
{
    if (!validVariable(*this, s, k) || !hasEvaluationArrays(*this)) return 0.0;
    const int e = Constituents(s, k);
    if (isVacancy(*this, e)) return 0.0;
    const int S = GetNumSublattices();
    const double q = InvRealSites;

    // Where the end members leave potentials undefined, an element has one
    // potential whichever sublattice it is asked on.
    if (!siteFractionForm && PotentialProjection.IsActive()) return PotentialProjection.SolveFor(*this, e);

    int method = -2; // the site-fraction form
    if (!siteFractionForm) {
        method = s == ChemPotSublattice[e] ? ChemPotMethod[e] : GetChemicalPotentialMethod(e, s);
        if (method == NotInPhase) return 0.0;
    }

    switch (method) {
    case SingleSublattice:
        return gm + (dgm[VariableIndex(0, k)] - yg(*this)) / q;
    case Interstitial: {
        const int p = GetConstituentPosition(s, Conditions.VacancyIndex);
        return gm + (dgm[VariableIndex(s, k)] - dgm[VariableIndex(s, p - 1)]) / (sites(*this, s) * q);
    }
    case VacancyPathNoEndMembers:
    case VacancyPathChosen:
    case VacancyPath: {
        double sum = -yg(*this);
        for (int t = 0; t < S; ++t) {
            const int c = pathPosition(*this, t, e);
            if (c > 0) sum += dgm[VariableIndex(t, c - 1)];
        }
        return gm + sum / (siteSumOf(*this, e) * q);
    }
    case EndMemberSystem:
        SolveEndMemberSystem();
        return ChemicalPotentials[e];
    case Completion: {
        double sum = gm - yg(*this);
        double known = 0.0;
        for (int t = 0; t < S; ++t) {
            int c = pathPosition(*this, t, e);
            if (c == 0) {
                c = 1;
                known += sites(*this, t) * ChemicalPotentials[Constituents(t, 0)];
            }
            sum += dgm[VariableIndex(t, c - 1)];
        }
        return (sum - q * known) / (siteSumOf(*this, e) * q);
    }
    default:
        break;
    }

    // Site-fraction form: against the reference element, else the vacancy, of
    // the same sublattice.
    const int ref = Conditions.ReferenceElement;
    const int va = Conditions.VacancyIndex;
    const int r = GetConstituentPosition(s, ref);
    const int p = GetConstituentPosition(s, va);
    const double as = sites(*this, s);
    if (r != 0) {
        double F = gm * q + (dgm[VariableIndex(s, k)] - dgm[VariableIndex(s, r - 1)]) / as;
        for (int t = 0; t < S; ++t) {
            if (NumConstituentsOn[t] <= 1) continue;
            const int rt = GetConstituentPosition(t, ref);
            const int pt = GetConstituentPosition(t, va);
            const double D = rt ? dgm[VariableIndex(t, rt - 1)] : pt ? dgm[VariableIndex(t, pt - 1)] : 0.0;
            for (int j = 0; j < NumConstituentsOn[t]; ++j) F -= y(t, j) * (dgm[VariableIndex(t, j)] - D);
        }
        return F / q;
    }
    if (p != 0) return gm + (dgm[VariableIndex(s, k)] - dgm[VariableIndex(s, p - 1)]) / (as * q);
    return gm + dgm[VariableIndex(s, k)] / (as * q);
}

double CVXPhase::GetChemicalPotential(int e, int s, bool preferredOnly)
{
    if (e < 0 || e >= ChemPotMethod.GetSize() || isVacancy(*this, e)) return 0.0;
    const int preferred = ChemPotSublattice[e];
    if (preferredOnly && !(s == preferred && preferred >= 0 && ChemPotMethod[e] >= EndMemberSystem)) return 0.0;
    if (s >= 0) {
        const int p = GetConstituentPosition(s, e);
        return p == 0 ? 0.0 : GetConstituentChemicalPotential(s, p - 1, false);
    }
    if (preferred >= 0)
        return GetConstituentChemicalPotential(preferred, GetConstituentPosition(preferred, e) - 1, false);
    if (ChemPotMethod[e] == VacancyPathChosen) {
        const int va = Conditions.VacancyIndex;
        for (int t = GetNumSublattices() - 1; t >= 0; --t) {
            const int p = GetConstituentPosition(t, e);
            const int pv = GetConstituentPosition(t, va);
            if (p > 0 && pv > 0 && y(t, pv - 1) > 0.0) return GetConstituentChemicalPotential(t, p - 1, false);
        }
    }
    return 0.0;
}

int CVXPhase::UpdateChemicalPotentials()
{
    if (flags & FlagSuspended) return 1;
    const int n = ChemicalPotentials.GetSize();
    if (PotentialProjection.IsActive()) {
        for (int i = 0; i < n; ++i) ChemicalPotentials[i] = 0.0;
        PotentialProjection.Solve(*this, ChemicalPotentials.GetData());
        return 1;
    }
    // Methods that read a preferred sublattice first; the completion formula
    // reads the entries as they stand, so lower elements are already fresh.
    for (int i = 0; i < n; ++i) {
        const bool inPhase = ElementStatus[i] != ElementAbsent;
        ChemicalPotentials[i] = inPhase ? GetChemicalPotential(i, ChemPotSublattice[i], true) : 0.0;
    }
    // Then the vacancy paths and whatever is still exactly 0.
    const int va = Conditions.VacancyIndex;
    for (int i = 0; i < n; ++i)
        if (i != va && ElementStatus[i] != ElementAbsent && ChemicalPotentials[i] == 0.0)
            ChemicalPotentials[i] = GetChemicalPotential(i, ChemPotSublattice[i], false);
    return 1;
}

bool CVXPhase::CheckChemicalPotentials() const
{
    const int va = Conditions.VacancyIndex;
    const int n = std::min(Conditions.NumElements, ChemicalPotentials.GetSize());
    if (n < Conditions.NumElements) return false;
    double sum = 0.0;
    for (int i = 0; i < n; ++i) {
        if (i == va) continue;
        if (ElementStatus[i] == ElementAbsent) return false;
        if (x[i] != 0.0) sum += x[i] * ChemicalPotentials[i];
    }
    const double larger = std::max(sum, gm);
    return larger != 0.0 && std::fabs(sum - gm) / std::fabs(larger) <= 1e-6;
}

void CVXPhase::FillSystemChemicalPotentials()
{
    if (!CheckChemicalPotentials() || !hasEvaluationArrays(*this)) return;
    myCArray<double>& system = Gibbs->SystemChemicalPotentials;
    const int va = Conditions.VacancyIndex;
    const int S = GetNumSublattices();
    const double q = InvRealSites;
    const double Yg = yg(*this);

    for (int i = 0; i < system.GetSize(); ++i) {
        if (i == va || system[i] != 0.0) continue;
        // Per sublattice, the 0-based constituent of the end member.
        int choice[10];
        bool onSome = false;
        bool complete = true;
        for (int t = 0; t < S && complete; ++t) {
            const int p = GetConstituentPosition(t, i);
            const int pv = GetConstituentPosition(t, va);
            if (p > 0) {
                choice[t] = p - 1;
                onSome = true;
            } else if (pv > 0) {
                choice[t] = pv - 1;
            } else {
                choice[t] = -1;
                for (int k = 0; k < NumConstituentsOn[t] && choice[t] < 0; ++k)
                    if (system[Constituents(t, k)] != 0.0) choice[t] = k;
                complete = choice[t] >= 0;
            }
        }
        if (!complete || !onSome) continue;

        // The tangent-plane energy of the chosen end member per formula unit
        // is N_e gm + (sum - Yg) / q with N_e its atoms (G = N gm, N linear
        // in the site fractions); its known constituents are taken off and
        // the rest shared over the sites of element i.
        double Si = 0.0;
        double B = 0.0;
        double atoms = 0.0;
        double sum = 0.0;
        for (int t = 0; t < S; ++t) {
            const bool vacant = Constituents(t, choice[t]) == va;
            if (!vacant) atoms += sites(*this, t);
            if (GetConstituentPosition(t, i) > 0)
                Si += sites(*this, t);
            else if (!vacant)
                B += sites(*this, t) * system[Constituents(t, choice[t])];
            sum += dgm[VariableIndex(t, choice[t])];
        }
        system[i] = (atoms * gm + (sum - Yg) / q - B) / Si;
    }
}

int CVXPhase::CalcPureElementChemicalPotentials()
{
    const int n = PureElementChemPot.GetSize();
    for (myCArray<double>* values : {&PureElementChemPot, &PureElementG, &PureElementTC, &PureElementBMAGN})
        for (int i = 0; i < values->GetSize(); ++i) (*values)[i] = 0.0;

    if (ThermFunctions) {
        for (int p = 0; p < ThermFunctions->GetSize(); ++p) {
            const TThermFkt* parameter = ThermFunctions->At(p);
            const int e = parameter->elementMark;
            if (e < 0 || e >= n || parameter->disabled) continue;
            switch (parameter->Type()) {
            case TThermFkt::TypeG: PureElementG[e] += parameter->Value(); break;
            case TThermFkt::TypeSE: PureElementG[e] += parameter->Value() / InvRealSites; break;
            case TThermFkt::TypeTC: PureElementTC[e] += parameter->Value(); break;
            case TThermFkt::TypeBMAGN: PureElementBMAGN[e] += parameter->Value(); break;
            default: break;
            }
        }
    }

    const int va = Conditions.VacancyIndex;
    const int S = GetNumSublattices();
    for (int i = 0; i < n; ++i) {
        if (i == va) continue;
        double gmag = 0.0;
        if ((flags & FlagMagnetic) && tc != 0.0 && PureElementBMAGN[i] > 0.0) {
            // A copy, so that the phase keeps the results of its own evaluation.
            CVXMagneticModel model = Magnetic;
            model.Calc(PureElementTC[i], 0);
            gmag = kR * model.Temperature() * std::log(PureElementBMAGN[i] + 1.0) * model.f();
        }
        double siteCount = 0.0;
        // A vacant sublattice only counts for an interstitial element.
        for (int t = 0; t < S; ++t)
            if (GetConstituentPosition(t, va) == 0 || ElementStatus[i] == ElementInterstitial)
                siteCount += sites(*this, t);
        // A substitutional element of a phase whose every sublattice holds the
        // vacancy has no sites to be pure on.
        PureElementChemPot[i] = siteCount != 0.0 ? (gmag + PureElementG[i]) / siteCount : 0.0;
    }
    return 1;
}

double CVXPhase::GetChemicalPotentialAtFraction(int e, double xNew) const
{
    if (e < 0 || e >= ChemicalPotentials.GetSize() || x[e] <= 0.0) return 0.0;
    const double clamped = std::clamp(xNew, kSmallestFraction, 1.0);
    return ChemicalPotentials[e] + kR * temperatureOf(*this) * (std::log(clamped) - std::log(x[e]));
}

// ======== derivatives by mole fractions ========

namespace {

// Sum over the unknowns of element i of values[v] / a_t.
template <class Value>
double sumOverElement(const CVXPhase& phase, int i, Value value)
{
    double sum = 0.0;
    if (i < 0) return sum;
    for (int t = 0; t < phase.GetNumSublattices(); ++t) {
        const int p = phase.GetConstituentPosition(t, i);
        if (p > 0) sum += value(phase.VariableIndex(t, p - 1)) / sites(phase, t);
    }
    return sum;
}

} // namespace

double CVXPhase::GetGibbsEnergyDerivativeByX(int i) const
{
    if (!hasEvaluationArrays(*this)) return 0.0;
    return sumOverElement(*this, i, [&](int v) { return dgm[v]; });
}

double CVXPhase::GetGibbsEnergyTDerivativeByX(int i) const
{
    if (!hasEvaluationArrays(*this)) return 0.0;
    const int T = tIndex(*this);
    return sumOverElement(*this, i, [&](int v) { return d2gm(v, T); });
}

double CVXPhase::GetEnthalpyDerivativeByX(int i) const
{
    return GetGibbsEnergyDerivativeByX(i) - temperatureOf(*this) * GetGibbsEnergyTDerivativeByX(i);
}

double CVXPhase::GetGibbsEnergySecondDerivativeByX(int i, int j) const
{
    if (!hasEvaluationArrays(*this)) return 0.0;
    return sumOverElement(*this, i, [&](int v) { return sumOverElement(*this, j, [&](int w) { return d2gm(v, w); }); });
}

double CVXPhase::GetGibbsEnergySecondTDerivativeByX(int i, int j) const
{
    if (!hasEvaluationArrays(*this) || d3gT.Rows() < NumUnknowns) return 0.0;
    return sumOverElement(*this, i, [&](int v) { return sumOverElement(*this, j, [&](int w) { return d3gT(v, w); }); });
}

double CVXPhase::GetEnthalpySecondDerivativeByX(int i, int j) const
{
    return GetGibbsEnergySecondDerivativeByX(i, j) - temperatureOf(*this) * GetGibbsEnergySecondTDerivativeByX(i, j);
}

// ======== derivatives of the chemical potentials ========

double CVXPhase::GetRelativeChemicalPotential(int i) const
{
    if (i < 0 || i >= ChemicalPotentials.GetSize()) return 0.0;
    const int ref = Conditions.ReferenceElement;
    const double refValue = ref >= 0 && ref < ChemicalPotentials.GetSize() ? ChemicalPotentials[ref] : 0.0;
    return ChemicalPotentials[i] - refValue;
}

double CVXPhase::GetChemicalPotentialDerivative(int e, int varSub, int varPos)
{
    return GetChemicalPotentialDerivativeOnSublattice(e, -1, varSub, varPos);
}

double CVXPhase::GetChemicalPotentialDerivativeOnSublattice(int e, int s, int varSub, int varPos)
{
    if (e < 0 || e >= ChemPotSublattice.GetSize() || isVacancy(*this, e)) return 0.0;
    const int S = GetNumSublattices();
    if (s < 0) {
        s = ChemPotSublattice[e];
        if (s < 0 && ChemPotMethod[e] == VacancyPathChosen) {
            const int va = Conditions.VacancyIndex;
            for (int t = S - 1; t >= 0 && s < 0; --t) {
                const int pv = GetConstituentPosition(t, va);
                if (GetConstituentPosition(t, e) > 0 && pv > 0 && y(t, pv - 1) > 0.0) s = t;
            }
        }
        if (s < 0) return 0.0;
    }
    if (s >= S) return 0.0;
    const int p = GetConstituentPosition(s, e);
    return p == 0 ? 0.0 : GetConstituentChemicalPotentialDerivative(s, p - 1, varSub, varPos);
}

double CVXPhase::GetConstituentChemicalPotentialDerivative(int s, int k, int varSub, int varPos)
{
    if (!validVariable(*this, s, k) || !hasEvaluationArrays(*this)) return 0.0;
    if (varSub >= 0 && !validVariable(*this, varSub, varPos)) return 0.0;
    const int e = Constituents(s, k);
    if (isVacancy(*this, e)) return 0.0;
    if (PotentialProjection.IsActive())
        return PotentialProjection.DerivativeFor(*this, e, varSub < 0 ? -1 : VariableIndex(varSub, varPos));
    const int method = s == ChemPotSublattice[e] ? ChemPotMethod[e] : GetChemicalPotentialMethod(e, s);
    if (method == NotInPhase) return 0.0;

    const int S = GetNumSublattices();
    const int T = tIndex(*this);
    const double q = InvRealSites;
    const double as = sites(*this, s);
    const int va = Conditions.VacancyIndex;
    const int p = GetConstituentPosition(s, va);
    const int vsk = VariableIndex(s, k);
    const bool pathMethod = method == VacancyPathNoEndMembers || method == VacancyPathChosen || method == VacancyPath;

    if (varSub < 0) {
        const double GT = dgm[T];
        if (pathMethod) {
            double sum = -yWeightedColumn(*this, d2gm, T);
            for (int t = 0; t < S; ++t) {
                const int c = pathPosition(*this, t, e);
                if (c > 0) sum += d2gm(VariableIndex(t, c - 1), T);
            }
            return GT + sum / (siteSumOf(*this, e) * q);
        }
        if (method == SingleSublattice) return GT + (d2gm(vsk, T) - yWeightedColumn(*this, d2gm, T)) / q;
        if (method == Interstitial) return GT + (d2gm(vsk, T) - d2gm(VariableIndex(s, p - 1), T)) / (as * q);
        return GT;
    }

    // By the unknown w; N = 1/q falls by a_b when w is a vacancy.
    const int w = VariableIndex(varSub, varPos);
    const double h = dgm[w];
    const double dN = isVacancy(*this, Constituents(varSub, varPos)) ? -sites(*this, varSub) : 0.0;
    switch (method) {
    case SingleSublattice:
        // The exact derivative of gm + (dgm[v] - Yg) N.
        return h + (d2gm(vsk, w) - h - yWeightedRow(*this, d2gm, w)) / q + dN * (dgm[vsk] - yg(*this));
    case Interstitial: {
        const int u = VariableIndex(s, p - 1);
        return h + (d2gm(vsk, w) - d2gm(u, w)) / (as * q) + dN * (dgm[vsk] - dgm[u]) / as;
    }
    case VacancyPathNoEndMembers:
    case VacancyPathChosen:
    case VacancyPath: {
        double path = 0.0;
        double pathEnergy = 0.0;
        for (int t = 0; t < S; ++t) {
            const int c = pathPosition(*this, t, e);
            if (c == 0) continue;
            path += d2gm(w, VariableIndex(t, c - 1));
            pathEnergy += dgm[VariableIndex(t, c - 1)];
        }
        const double Se = siteSumOf(*this, e);
        return h + (path - yWeightedRow(*this, d2gm, w) - h) / (Se * q) + dN * (pathEnergy - yg(*this)) / Se;
    }
    default:
        return h;
    }
}

double CVXPhase::GetRelativeChemicalPotentialDerivative(int i, int varSub, int varPos)
{
    return GetChemicalPotentialDerivative(i, varSub, varPos) -
           GetChemicalPotentialDerivative(Conditions.ReferenceElement, varSub, varPos);
}

double CVXPhase::GetChemicalPotentialSecondDerivative(int a, int sub1, int pos1, int sub2, int pos2)
{
    if (!hasEvaluationArrays(*this) || a < 0 || isVacancy(*this, a)) return 0.0;
    if (sub1 >= 0 && !validVariable(*this, sub1, pos1)) return 0.0;
    if (sub2 >= 0 && !validVariable(*this, sub2, pos2)) return 0.0;

    // Two site fractions: only the ideal mixing term is kept.
    if (sub1 >= 0 && sub2 >= 0) {
        if (sub1 != sub2 || pos1 != pos2 || Constituents(sub1, pos1) != a) return 0.0;
        const double yv = y(sub1, pos1);
        return -kR * temperatureOf(*this) / (yv * yv);
    }

    const int S = GetNumSublattices();
    const int T = tIndex(*this);
    const int ref = Conditions.ReferenceElement;
    const int va = Conditions.VacancyIndex;
    const double q = InvRealSites;
    // The H or D3 entry of the constituent at 1-based position `pos` of
    // sublattice t, 0 when pos is 0.
    const auto at = [&](const DoubleMatrix& m, int t, int pos, int col) {
        return pos ? m(VariableIndex(t, pos - 1), col) : 0.0;
    };

    double result = 0.0;
    if (sub1 >= 0 || sub2 >= 0) {
        // One site fraction and temperature.
        const int sp = sub1 >= 0 ? sub1 : sub2;
        const int kp = sub1 >= 0 ? pos1 : pos2;
        const int w = VariableIndex(sp, kp);
        const bool wIsVacancy = Constituents(sp, kp) == va;
        const double asp = sites(*this, sp);
        for (int i = 0; i < S; ++i) {
            const int h = GetConstituentPosition(i, a);
            if (h == 0) continue;
            const int o = GetConstituentPosition(i, ref);
            const int r = GetConstituentPosition(i, va);
            const double ai = sites(*this, i);
            double G = d2gm(w, T);
            if (a != ref && NumConstituentsOn[i] > 0) {
                G += (at(d3gT, i, h, w) - at(d3gT, i, o, w) - at(d3gT, i, r, w)) / (q * ai);
                if (wIsVacancy) G += (-at(d2gm, i, h, T) + at(d2gm, i, o, T) + at(d2gm, i, r, T)) * asp / ai;
            }
            if (o != 0) {
                for (int j = 0; j < S; ++j) {
                    const int qj = GetConstituentPosition(j, ref);
                    const int rj = GetConstituentPosition(j, va);
                    for (int k = 0; k < NumConstituentsOn[j]; ++k) {
                        const int el = Constituents(j, k);
                        if (el == va || el == ref) continue;
                        const double F = y(j, k);
                        const int E = VariableIndex(j, k);
                        if (j == sp && k == kp) G += (-d2gm(E, T) + at(d2gm, j, qj, T) + at(d2gm, j, rj, T)) / q;
                        G += (-d3gT(E, w) + at(d3gT, j, qj, w) + at(d3gT, j, rj, w)) * F / q;
                        if (wIsVacancy) G += F * asp * (d2gm(E, T) - at(d2gm, j, qj, T) - at(d2gm, j, rj, T));
                    }
                }
            }
            result = G;
        }
        return result;
    }

    // Both temperature; the "(T3)" column of d2gm carries the third derivative.
    const int T3 = T + 1;
    for (int i = 0; i < S; ++i) {
        const int h = GetConstituentPosition(i, a);
        if (h == 0) continue;
        const int o = GetConstituentPosition(i, ref);
        const int r = GetConstituentPosition(i, va);
        double l = d2gm(T, T) * q;
        if (a != ref && NumConstituentsOn[i] > 1)
            l += (at(d2gm, i, h, T3) - at(d2gm, i, o, T3) - at(d2gm, i, r, T3)) / sites(*this, i);
        if (o != 0) {
            for (int j = 0; j < S; ++j) {
                if (NumConstituentsOn[j] <= 1) continue;
                const int qj = GetConstituentPosition(j, ref);
                const int rj = GetConstituentPosition(j, va);
                for (int k = 0; k < NumConstituentsOn[j]; ++k) {
                    const int el = Constituents(j, k);
                    if (el == va || el == ref) continue;
                    l -= y(j, k) * (d2gm(VariableIndex(j, k), T3) - at(d2gm, j, qj, T3) - at(d2gm, j, rj, T3));
                }
            }
        }
        result = l / q;
    }
    return result;
}

double CVXPhase::GetChemPotDerivativeByX(int a, int b)
{
    double sum = 0.0;
    if (b < 0) return sum;
    for (int t = 0; t < GetNumSublattices(); ++t) {
        const int p = GetConstituentPosition(t, b);
        if (p > 0) sum += GetChemicalPotentialDerivative(a, t, p - 1) / (sites(*this, t) * InvRealSites);
    }
    return sum;
}

double CVXPhase::GetChemPotSecondDerivativeByX(int a, int b)
{
    double sum = 0.0;
    if (b < 0) return sum;
    for (int t = 0; t < GetNumSublattices(); ++t) {
        const int p = GetConstituentPosition(t, b);
        if (p == 0) continue;
        const double scale = sites(*this, t) * InvRealSites;
        sum += GetChemicalPotentialSecondDerivative(a, t, p - 1, t, p - 1) / (scale * scale);
    }
    return sum;
}

double CVXPhase::GetChemPotMixedDerivativeByX(int a, int b, int varSub, int varPos)
{
    double sum = 0.0;
    if (b < 0) return sum;
    for (int t = 0; t < GetNumSublattices(); ++t) {
        const int p = GetConstituentPosition(t, b);
        if (p > 0)
            sum += GetChemicalPotentialSecondDerivative(a, varSub, varPos, t, p - 1) / (sites(*this, t) * InvRealSites);
    }
    return sum;
}

double CVXPhase::GetReducedChemPotDerivativeByX(int a, int b)
{
    const double value = GetChemPotDerivativeByX(a, b);
    if (b < 0 || b >= ElementStatus.GetSize()) return value;
    if (ElementStatus[b] == ElementInterstitial) return value - GetChemPotDerivativeByX(a, Conditions.VacancyIndex);
    if (ElementStatus[b] == ElementSubstitutional) return value - GetChemPotDerivativeByX(a, Conditions.ReferenceElement);
    return value;
}

double CVXPhase::GetThermodynamicFactor(int i)
{
    if (i < 0 || i >= ElementStatus.GetSize()) return 0.0;
    const int status = ElementStatus[i];
    if (status != ElementSubstitutional && status != ElementInterstitial) return 0.0;
    const double q = InvRealSites;

    double B = 0.0;
    double W = 0.0;
    double P = 0.0;
    for (int t = 0; t < GetNumSublattices(); ++t) {
        const double at = sites(*this, t);
        for (int k = 0; k < NumConstituentsOn[t]; ++k) {
            const int el = Constituents(t, k);
            if (ElementStatus[el] != status) continue;
            const double d = GetChemicalPotentialDerivative(i, t, k);
            if (el == i) {
                B += status == ElementInterstitial ? d / (q * at) : d / at;
            } else {
                W += y(t, k) * at;
                P += status == ElementInterstitial ? y(t, k) * d / q : y(t, k) * d;
            }
        }
    }
    double M = 0.0;
    if (status == ElementInterstitial) {
        M = P / (W == 0.0 ? 1.0 : W);
    } else {
        if (W == 0.0) return 1.0;
        M = P / W;
    }
    return (B - M) * x[i] / (kR * temperatureOf(*this));
}

double CVXPhase::GetDiagonalThermodynamicFactor(int i)
{
    if (i < 0 || i >= ElementStatus.GetSize()) return 0.0;
    double value = x[i] / (kR * temperatureOf(*this)) * GetReducedChemPotDerivativeByX(i, i);
    if (ElementStatus[i] == ElementSubstitutional) value *= InvRealSites;
    return value;
}
