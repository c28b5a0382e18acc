// Checks and estimates a phase answers between Gibbs-energy evaluations:
// lattice vacancies, fractions from driving forces, the stability and
// major-constituent checks, network terms, ideal extrapolations between mole
// fraction and chemical potential, driving-force derivatives and the one-step
// vacancy estimate on the last sublattice.
#include "phase/CVXPhase.h"

#include "gibbs/CVXGibbs.h"

#include "database/CVXDataMgr.h"
#include "database/ThermFktRange.h"

#include <QByteArray>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr double kR = kThermFktGasConstant;
// A driving force above this (J/mol) counts as positive.
constexpr double kPositiveDrivingForce = 0.2;
// Relative difference allowed between the first two sublattices of a phase
// whose start values set them equal.
constexpr double kEqualSublatticeTolerance = 0.01;
// A major constituent's element must hold at least this share of its system
// content in the phase.
constexpr double kMajorContentShare = 0.05;

double temperatureOf(const CVXPhase& phase)
{
    return phase.Conditions.T;
}

bool isElement(const CVXPhase& phase, int i)
{
    return i >= 0 && i < phase.Conditions.NumElements && i < phase.x.GetSize() &&
           i < phase.ChemicalPotentials.GetSize();
}

bool hasEvaluationArrays(const CVXPhase& phase)
{
    return phase.dgm.GetSize() > phase.NumUnknowns && phase.d2gm.Rows() > phase.NumUnknowns;
}

double systemPotential(const CVXPhase& phase, int i)
{
    const auto& mu = phase.Gibbs->SystemChemicalPotentials;
    return i < mu.GetSize() ? mu[i] : 0.0;
}

// Calls f(i) for every element other than the vacancy with a non-zero mole
// fraction in the phase.
template <class F>
void forPresentElements(const CVXPhase& phase, F f)
{
    const int n = std::min(phase.Conditions.NumElements, phase.x.GetSize());
    for (int i = 0; i < n; ++i)
        if (i != phase.Conditions.VacancyIndex && phase.x[i] != 0.0) f(i);
}

// The system's reference phase, or null when none is set.
CVXPhase* referencePhaseOf(const CVXPhase& phase)
{
    return phase.Gibbs->RefPhase.unchecked();
}

bool validVariable(const CVXPhase& phase, int s, int k)
{
    return s >= 0 && s < phase.GetNumSublattices() && k >= 0 && k < phase.NumConstituentsOn[s] &&
           phase.VariableIndex(s, k) >= 0 && phase.VariableIndex(s, k) < phase.NumUnknowns;
}

} // namespace

// ======== vacancies, driving forces and major constituents ========

double CVXPhase::GetLatticeVacancyConcentration() const
{
    return KinMgr.latticeVacancyFraction;
}

int CVXPhase::SetLatticeVacancyConcentration(double value)
{
    KinMgr.vacancyChange += value - KinMgr.latticeVacancyFraction;
    KinMgr.latticeVacancyFraction = value;
    return 1;
}

double CVXPhase::GetFractionFromDrivingForce(int i, common::null::Checker<CVXPhase> other, double df) const
{
    const double yMin = Conditions.MinSiteFraction;
    if (!isElement(*this, i) || i >= other->x.GetSize()) return yMin;
    const double xOther = other->x[i];
    double b = xOther;
    const double RT = kR * temperatureOf(*this);
    if (i != Conditions.VacancyIndex && xOther > 0.0 && x[i] > 0.0 && RT > 0.0)
        b = xOther * std::exp(-df / (x[i] * RT));
    return std::clamp(b, yMin, 1.0);
}

int CVXPhase::HasPositiveDrivingForce()
{
    UpdateChemicalPotentials();
    return Gibbs->GetDrivingForce(this, nullptr, false) > kPositiveDrivingForce ? 2 : 0;
}

int CVXPhase::CheckMajorConstituents() const
{
    const int S = GetNumSublattices();
    if ((flags & FlagEqualFirstSublattices) && CompositionSetNumber == 0 && S >= 2) {
        const int c = std::min(NumConstituentsOn[0], NumConstituentsOn[1]);
        for (int k = 0; k < c; ++k) {
            // Written without the division, so that a zero fraction on the
            // first sublattice cannot give NaN.
            if (std::fabs(y(0, k) - y(1, k)) > kEqualSublatticeTolerance * y(0, k)) return 0;
        }
        return 1;
    }

    const int ref = Conditions.ReferenceElement;
    const int va = Conditions.VacancyIndex;
    for (int s = 0; s < S; ++s) {
        const int c = NumConstituentsOn[s];
        if (c <= 1) continue;
        int largest = 0;
        bool anyMajor = false;
        for (int k = 0; k < c; ++k) {
            if (y(s, k) >= y(s, largest)) largest = k;
            if (!Major(s, k)) continue;
            anyMajor = true;
            const int e = Constituents(s, k);
            if (e == va || e < 0 || e >= x.GetSize() || e >= Gibbs->GetNumElements()) continue;
            if (kMajorContentShare * Gibbs->Elements[e].MoleFraction > x[e]) return 0;
        }
        if (Major(s, largest)) continue;
        if (anyMajor) return 0;
        const int e = Constituents(s, largest);
        const CVXPhase* parent = Parent.unchecked();
        if ((flags & FlagPlainCompositionSet) && parent && (parent->flags & FlagMatrix) && (e == ref || e == va))
            return 0;
    }
    return 1;
}

int CVXPhase::IsMajorConstituent(int s, int k) const
{
    if (s < 0 || s >= GetNumSublattices() || k < 0 || k >= NumConstituentsOn[s]) return 0;
    const int e = Constituents(s, k);
    if (e < 0 || e >= Gibbs->GetNumElements()) return 0;
    const char* name = Gibbs->Elements[e].Name;
    const size_t nameLength = std::strlen(name);

    const char* text = DBPhase.Description;
    const char* end = text + strnlen(text, sizeof(DBPhase.Description));
    const char* p = text;
    for (int skipped = 0; skipped < s && p < end; ++p)
        if (*p == ':') ++skipped;

    const auto separator = [](char ch) {
        return ch == ' ' || ch == '%' || ch == ',' || ch == ':' || ch == '\n' || ch == '\r' || ch == '\t';
    };
    while (p < end && *p != ':') {
        if (separator(*p)) {
            ++p;
            continue;
        }
        const char* start = p;
        while (p < end && !separator(*p)) ++p;
        const size_t length = size_t(p - start);
        if (length == nameLength && qstrnicmp(start, name, uint(length)) == 0) return p < end && *p == '%' ? 1 : 0;
    }
    return 0;
}

// ======== neural-network terms ========

namespace {

bool evaluateNetwork(const CVXPhase& phase, CVXNetworkSetKind kind, int element, const double* fractions,
                     double& value)
{
    const CVXDataMgr* data = phase.DataMgr ? phase.DataMgr : phase.Gibbs->DataMgr;
    if (!data || phase.NeuralNetworkAlias < 0 || !fractions) return false;
    const int n = phase.Gibbs->GetNumElements();
    std::vector<QByteArray> names;
    names.reserve(size_t(n));
    for (int i = 0; i < n; ++i) names.emplace_back(phase.Gibbs->Elements[i].Name);
    return data->EvaluateNetwork(kind, phase.NeuralNetworkAlias, element, temperatureOf(phase), names,
                                 std::span<const double>(fractions, size_t(n)), value);
}

} // namespace

bool CVXPhase::GetNetworkActivityTerm(int i, const double* fractions, double& value) const
{
    if (i < 0 || i >= Conditions.NumElements) return false;
    return evaluateNetwork(*this, CVXNetworkSetKind::ACC, i, fractions, value);
}

double CVXPhase::GetNetworkActivityCoefficient(int i, const double* fractions) const
{
    double v = 0.0;
    if (!GetNetworkActivityTerm(i, fractions, v)) return 0.0;
    return std::exp(1000.0 * v / temperatureOf(*this));
}

double CVXPhase::GetNetworkActivity(int i, const double* fractions) const
{
    return fractions && i >= 0 ? fractions[i] * GetNetworkActivityCoefficient(i, fractions) : 0.0;
}

double CVXPhase::GetNetworkChemicalPotential(int i, const double* fractions) const
{
    const double activity = GetNetworkActivity(i, fractions);
    return activity > 0.0 ? kR * temperatureOf(*this) * std::log(activity) : 0.0;
}

bool CVXPhase::GetNetworkGibbsEnergyTerm(const double* fractions, double& value) const
{
    return evaluateNetwork(*this, CVXNetworkSetKind::GM, -1, fractions, value);
}

double CVXPhase::GetNetworkGibbsEnergy(const double* fractions) const
{
    double v = 0.0;
    return GetNetworkGibbsEnergyTerm(fractions, v) ? 10000.0 * v : 0.0;
}

// ======== extrapolations ========

double CVXPhase::GetExtrapolatedX(int i, double mu) const
{
    if (!isElement(*this, i)) return 0.0;
    return std::exp(std::log(x[i]) + (mu - ChemicalPotentials[i]) / (kR * temperatureOf(*this)));
}

double CVXPhase::GetExtrapolatedReducedChemPot(int i, double xNew) const
{
    if (!isElement(*this, i)) return 0.0;
    return ChemicalPotentials[i] + kR * temperatureOf(*this) * (std::log(xNew) - std::log(x[i]));
}

double CVXPhase::GetExtrapolatedXReduced(int i, double mu) const
{
    if (!isElement(*this, i)) return 0.0;
    const int ref = Conditions.ReferenceElement;
    const double muRef = isElement(*this, ref) ? ChemicalPotentials[ref] : 0.0;
    return std::exp(std::log(x[i]) + (mu - (ChemicalPotentials[i] - muRef)) / (kR * temperatureOf(*this)));
}

// ======== driving-force derivatives ========

double CVXPhase::GetDrivingForceDerivative(int s, int k, bool ofReference)
{
    if (!hasEvaluationArrays(*this)) return 0.0;
    CVXPhase* r = referencePhaseOf(*this);
    double sum = 0.0;
    if (s < 0) {
        if (r) forPresentElements(*this, [&](int i) { sum += x[i] * r->GetChemicalPotentialDerivative(i, -1, 0); });
        return sum - dgm[TemperatureDerivativeIndex()];
    }
    if (ofReference) {
        if (r) forPresentElements(*this, [&](int i) { sum += x[i] * r->GetChemicalPotentialDerivative(i, s, k); });
        return sum;
    }
    if (!validVariable(*this, s, k)) return 0.0;
    const int w = VariableIndex(s, k);
    forPresentElements(*this, [&](int i) {
        if (i < dXdY.Rows()) sum += dXdY(i, w) * systemPotential(*this, i);
    });
    return sum - dgm[w];
}

double CVXPhase::GetDrivingForceDerivativeByX(int a, bool ofReference)
{
    if (a < 0 || a >= Conditions.NumElements) return 0.0;
    double sum = 0.0;
    if (ofReference) {
        CVXPhase* r = referencePhaseOf(*this);
        if (r) forPresentElements(*this, [&](int i) { sum += x[i] * r->GetChemPotDerivativeByX(i, a); });
        return sum;
    }
    if (a >= dXdY.Rows()) return 0.0;
    for (int t = 0; t < GetNumSublattices(); ++t)
        for (int k = 0; k < NumConstituentsOn[t]; ++k) {
            if (Constituents(t, k) == Conditions.VacancyIndex || !validVariable(*this, t, k)) continue;
            const double d = dXdY(a, VariableIndex(t, k));
            if (d > 0.0) sum += GetDrivingForceDerivative(t, k, false) / d;
        }
    return sum;
}

double CVXPhase::GetDrivingForceMixedDerivative(int a, int b, int k, bool ofReference)
{
    if (a < 0 || a >= Conditions.NumElements) return 0.0;
    CVXPhase* r = referencePhaseOf(*this);
    double sum = 0.0;
    if (b < 0) {
        sum = -GetRelativeChemicalPotentialDerivative(a, -1, 0);
        if (r) {
            forPresentElements(*this, [&](int i) { sum += x[i] * r->GetChemPotMixedDerivativeByX(i, a, -1, 0); });
            sum += r->GetChemicalPotentialDerivative(a, -1, 0);
        }
        return sum;
    }
    if (ofReference) {
        const int n = std::min(Conditions.NumElements, x.GetSize());
        if (r)
            for (int i = 0; i < n; ++i) sum += x[i] * r->GetChemPotMixedDerivativeByX(i, a, b, k);
        // Without a reference phase there is no variable to differentiate
        // by: the named reference reports that.
        return sum + Gibbs->RefPhase->GetChemicalPotentialDerivative(a, b, k);
    }
    if (!r || !validVariable(*this, b, k)) return 0.0;
    const int w = VariableIndex(b, k);
    forPresentElements(*this, [&](int i) {
        if (i < dXdY.Rows()) sum += dXdY(i, w) * r->GetChemPotDerivativeByX(i, a);
    });
    return sum;
}

double CVXPhase::GetDrivingForceSecondDerivative(int first, int b, int k, bool ofReference)
{
    if (first >= 0 || !hasEvaluationArrays(*this)) return 0.0;
    CVXPhase* r = referencePhaseOf(*this);
    const int T = NumUnknowns;
    double sum = 0.0;
    if (b < 0) {
        if (r)
            forPresentElements(*this,
                               [&](int i) { sum += x[i] * r->GetChemicalPotentialSecondDerivative(i, -1, 0, -1, 0); });
        return sum - d2gm(T, T);
    }
    if (ofReference) {
        if (r)
            forPresentElements(*this,
                               [&](int i) { sum += x[i] * r->GetChemicalPotentialSecondDerivative(i, -1, 0, b, k); });
        return sum;
    }
    if (!validVariable(*this, b, k)) return 0.0;
    const int w = VariableIndex(b, k);
    if (r)
        forPresentElements(*this, [&](int i) {
            if (i < dXdY.Rows()) sum += dXdY(i, w) * r->GetChemicalPotentialDerivative(i, -1, 0);
        });
    return sum - d2gm(T, w);
}

// ======== vacancy estimate ========

double CVXPhase::CalcLastSublatticeVacancyFraction() const
{
    const int L = GetNumSublattices() - 1;
    const int va = Conditions.VacancyIndex;
    if (L < 0) return 0.0;
    const int pv = GetConstituentPosition(L, va);
    if (pv == 0) return 0.0;
    const int c = NumConstituentsOn[L];
    if (c == 1) return 1.0;
    if (!hasEvaluationArrays(*this) || !validVariable(*this, L, pv - 1)) return y(L, pv - 1);

    // One Newton step on y(L,Va) with the system's potentials held, the other
    // constituents of L scaled in proportion.
    double Y = 0.0;
    for (int k = 0; k < c; ++k)
        if (k != pv - 1) Y += y(L, k);
    const int cv = VariableIndex(L, pv - 1);
    const auto z = [&](int k) { return Y != 0.0 ? y(L, k) / Y : 0.0; };

    const int n = std::min({Conditions.NumElements, dXdY.Rows(), d2XdY2.A()});
    double A = 0.0;
    double Q = 0.0;
    for (int i = 0; i < n; ++i) {
        if (i == va) continue;
        double first = dXdY(i, cv);
        double second = d2XdY2(i, cv, cv);
        for (int k = 0; k < c; ++k) {
            if (k == pv - 1) continue;
            const int u = VariableIndex(L, k);
            first -= z(k) * dXdY(i, u);
            second -= z(k) * d2XdY2(i, u, cv);
        }
        A += first * systemPotential(*this, i);
        Q += second * systemPotential(*this, i);
    }
    double B = dgm[cv];
    double H = d2gm(cv, cv);
    for (int k = 0; k < c; ++k) {
        if (k == pv - 1) continue;
        const int u = VariableIndex(L, k);
        B -= z(k) * dgm[u];
        H -= z(k) * d2gm(u, cv);
    }
    Q -= H;
    const double step = Q != 0.0 ? (A - B) / Q : 0.0;
    return y(L, pv - 1) - step;
}

// ======== composition transfer ========

int CVXPhase::SetPhaseComposition(const double* values, int count)
{
    constexpr int kFailed = 20;
    if (!values || count < 1 || count > Conditions.NumElements) return kFailed;
    myCArray<double> composition;
    composition.SetSize(count);
    for (int i = 0; i < count; ++i) composition[i] = values[i];
    return SetComp(composition, 0) == 0 ? 0 : kFailed;
}
