// Chemical potentials, their derivatives, extrapolations and diffusion
// coefficients of one element of the system, without naming a phase: each
// value is the amount-weighted mean over the phases present, taken from the
// matrix phases when any of them has an amount. Nothing is recalculated; the
// phases answer from their last evaluation.
#include "gibbs/CVXGibbs.h"

#include "phase/CVXPhase.h"

namespace {

struct WeightedSum
{
    double sum = 0.0;
    double weight = 0.0;
};

// Mean of the phase quantity q over the phases that are not suspended,
// weighted by their amounts: over the matrix phases when they have any
// amount, else over the others. A phase without amount is not asked, so a
// quantity that is not finite there (the logarithm of a zero fraction)
// cannot spoil the mean.
template <class Quantity>
double weightedMean(const CVXGibbs& gibbs, bool matrixOnly, Quantity quantity)
{
    WeightedSum matrix;
    WeightedSum others;
    for (CVXPhase* p = gibbs.PhaseList.unchecked(); p; p = p->Next.unchecked()) {
        if ((p->flags & CVXPhase::FlagSuspended) || p->f == 0.0) continue;
        const bool isMatrix = p->flags & CVXPhase::FlagMatrix;
        if (matrixOnly && !isMatrix) continue;
        WeightedSum& target = isMatrix ? matrix : others;
        target.sum += p->f * quantity(*p);
        target.weight += p->f;
    }
    if (matrix.weight > 0.0) return matrix.sum / matrix.weight;
    if (others.weight > 0.0) return others.sum / others.weight;
    return 0.0;
}

} // namespace

double CVXGibbs::GetTracerDiffusionCoefficient(int i)
{
    if (!IsValidElementIndex(i)) return 0.0;
    return weightedMean(*this, true, [&](CVXPhase& p) { return p.GetTracerDiffusionCoefficient(i, false); });
}

double CVXGibbs::GetChemicalDiffusionCoefficient(int i, int j)
{
    if (!IsValidElementIndex(i) || !IsValidElementIndex(j)) return 0.0;
    return weightedMean(*this, false, [&](CVXPhase& p) { return p.GetChemicalDiffusionCoefficient(i, j); });
}

double CVXGibbs::GetIntrinsicDiffusionCoefficient(int i, int j)
{
    if (!IsValidElementIndex(i) || !IsValidElementIndex(j)) return 0.0;
    return weightedMean(*this, false, [&](CVXPhase& p) { return p.GetIntrinsicDiffusionCoefficient(i, j); });
}

double CVXGibbs::GetL1kjCoefficient(int k, int j)
{
    if (!IsValidElementIndex(k) || !IsValidElementIndex(j)) return 0.0;
    return weightedMean(*this, false, [&](CVXPhase& p) { return p.GetL1(k, j); });
}

double CVXGibbs::GetReducedDeriveChemPot(int i, int j)
{
    if (!IsValidElementIndex(i) || !IsValidElementIndex(j)) return 0.0;
    return weightedMean(*this, false, [&](CVXPhase& p) { return p.GetReducedChemPotDerivativeByX(i, j); });
}

// In a phase where i is interstitial its potential is taken against the
// vacancy, so the derivative by the vacancy's fraction is subtracted before
// weighting; the second derivative is treated the same way, which keeps both
// means consistent with the reduced derivative.
namespace {

template <class Derivative>
double againstVacancyWhereInterstitial(CVXPhase& p, int i, int j, int vacancy, Derivative derivative)
{
    double q = derivative(p, i, j);
    if (i < p.ElementStatus.GetSize() && p.ElementStatus[i] == CVXPhase::ElementInterstitial)
        q -= derivative(p, i, vacancy);
    return q;
}

} // namespace

double CVXGibbs::GetDeriveChemPot(int i, int j)
{
    if (!IsValidElementIndex(i) || !IsValidElementIndex(j)) return 0.0;
    return weightedMean(*this, false, [&](CVXPhase& p) {
        return againstVacancyWhereInterstitial(p, i, j, VacancyIndex,
                                               [](CVXPhase& q, int a, int b) { return q.GetChemPotDerivativeByX(a, b); });
    });
}

double CVXGibbs::GetDeriveChemPot_2(int i, int j)
{
    if (!IsValidElementIndex(i) || !IsValidElementIndex(j)) return 0.0;
    return weightedMean(*this, false, [&](CVXPhase& p) {
        return againstVacancyWhereInterstitial(
            p, i, j, VacancyIndex, [](CVXPhase& q, int a, int b) { return q.GetChemPotSecondDerivativeByX(a, b); });
    });
}

double CVXGibbs::GetExtrapolatedX(int i, double mu)
{
    if (!IsValidElementIndex(i)) return 0.0;
    return weightedMean(*this, false, [&](CVXPhase& p) { return p.GetExtrapolatedX(i, mu); });
}

double CVXGibbs::GetExtrapolatedChemPot(int i, double x)
{
    if (!IsValidElementIndex(i)) return 0.0;
    return weightedMean(*this, false, [&](CVXPhase& p) { return p.GetChemicalPotentialAtFraction(i, x); });
}

double CVXGibbs::GetExtrapolatedReducedChemPot(int i, double x)
{
    if (!IsValidElementIndex(i)) return 0.0;
    return weightedMean(*this, false, [&](CVXPhase& p) { return p.GetExtrapolatedReducedChemPot(i, x); });
}

double CVXGibbs::GetExtrapolatedXReduced(int i, double mu)
{
    if (!IsValidElementIndex(i)) return 0.0;
    return weightedMean(*this, false, [&](CVXPhase& p) { return p.GetExtrapolatedXReduced(i, mu); });
}

double CVXGibbs::GetGlobalChemicalPotential(int i) const
{
    if (!IsValidElementIndex(i) || i >= SystemChemicalPotentials.GetSize()) return 0.0;
    return SystemChemicalPotentials[i];
}

double CVXGibbs::GetGlobalReducedChemicalPotential(int i) const
{
    if (!IsValidElementIndex(i)) return 0.0;
    return GetGlobalChemicalPotential(i) - GetGlobalChemicalPotential(ReferenceElement);
}
