// Atomic mobilities and diffusion coefficients of a phase. The activation
// sums (mq_sum, mf_sum, cr_sum) and the magnetic terms come from the last
// evaluation of the diffusion data and of the Gibbs energy; nothing here is
// stored, every coefficient is formed on demand.
#include "phase/CVXPhase.h"

#include "gibbs/CVXGibbs.h"
#include "precipitation/CVXPrecipitationDomain.h"

#include "database/ThermFktRange.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kR = kThermFktGasConstant;
// The factor M0 of the vacancy-wind correction for the fcc lattice.
constexpr double kManningM0 = 7.15;

double temperatureOf(const CVXPhase& phase)
{
    return phase.Conditions.T;
}

bool isElement(const CVXPhase& phase, int i)
{
    return i >= 0 && i < phase.Conditions.NumElements && i < phase.x.GetSize() && i < phase.ElementStatus.GetSize();
}

int kindOf(const CVXPhase& phase, int i)
{
    return isElement(phase, i) ? phase.ElementStatus[i] : CVXPhase::ElementAbsent;
}

// x_i over the substitutional fraction sum (1 when that sum is not positive).
double uFraction(const CVXPhase& phase, int i)
{
    const double sum = phase.SubstitutionalFractionSum > 0.0 ? phase.SubstitutionalFractionSum : 1.0;
    return phase.x[i] / sum;
}

// Dislocation-pipe and grain-boundary enhancement of an element: 1 until the
// kinetic model supplies its own factors.
double dislocationFactor(const CVXPhase&, int) { return 1.0; }
double grainBoundaryFactor(const CVXPhase&, int) { return 1.0; }

// Runs `body` with the system's reference element, and the phase's copy of
// it, set to `reference` and puts the old ones back, also when the body
// throws.
template <class Body>
double withReferenceElement(CVXPhase& phase, int reference, Body body)
{
    if (reference < 0 || reference >= phase.Conditions.NumElements) return 0.0;
    struct Restore
    {
        CVXPhase& phase;
        int saved;
        ~Restore()
        {
            phase.Gibbs->ReferenceElement = saved;
            phase.Conditions.ReferenceElement = saved;
        }
    } restore{phase, phase.Gibbs->ReferenceElement};
    phase.Gibbs->ReferenceElement = reference;
    phase.Conditions.ReferenceElement = reference;
    return body();
}

} // namespace

double CVXPhase::GetDiffusionMobility(int i, bool withVa) const
{
    const int n = Conditions.NumElements;
    if (mq_sum.GetSize() < n || mf_sum.GetSize() < n || !isElement(*this, i)) return 0.0;
    const double RT = kR * temperatureOf(*this);
    if (RT <= 0.0) return 0.0;

    double Q = mq_sum[i] + mf_sum[i];
    if (withVa) Q += hmva;
    const double E = Q != 0.0 ? std::exp(Q / RT) : 0.0;

    double G = 1.0;
    if (ElementStatus[i] == ElementSubstitutional) {
        const double xi = xi_den != 0.0 ? xi_num / xi_den : 0.0;
        G = std::exp(6.0 * MagneticAlpha * xi + MagneticAlpha * xi * mq_sum[i] / RT);
    } else if (ElementStatus[i] == ElementInterstitial && E != 0.0) {
        // The magnetic term is scaled by the reference element's activation
        // energy; without one (or with a zero one) the term is left out.
        const int ref = Conditions.ReferenceElement;
        const double alpha2 = i < MagneticAlpha2.GetSize() ? MagneticAlpha2[i] : 0.0;
        if (ref >= 0 && ref < n && mq_sum[ref] != 0.0)
            G = std::exp((6.0 / mq_sum[ref] - 1.0 / RT) * alpha2 * xi_num);
        if (HasConstituent(Conditions.VacancyIndex)) G *= VacancyFraction;
    }
    return E / RT * G;
}

double CVXPhase::GetTracerDiffusionCoefficient(int i, bool withVa) const
{
    if (i >= 0 && i == Conditions.VacancyIndex) return GetVacancyDiffusionCoefficient(withVa);
    return kR * temperatureOf(*this) * GetDiffusionMobility(i, withVa);
}

double CVXPhase::GetVacancyDiffusionCoefficient(bool withVa) const
{
    const double mean = GetMeanSubstitutionalDiffusion(withVa);
    return x_va_eq > 0.0 ? mean / x_va_eq : mean;
}

double CVXPhase::GetMeanSubstitutionalDiffusion(bool withVa) const
{
    double weighted = 0.0;
    double sum = 0.0;
    const int n = std::min(Conditions.NumElements, x.GetSize());
    for (int i = 0; i < n; ++i) {
        if (i == Conditions.VacancyIndex || kindOf(*this, i) != ElementSubstitutional) continue;
        weighted += x[i] * GetTracerDiffusionCoefficient(i, withVa);
        sum += x[i];
    }
    return weighted / (sum != 0.0 ? sum : 1.0) * GetSubstitutionalDiffusionFactor();
}

double CVXPhase::GetSubstitutionalDiffusionFactor() const
{
    // The kinetic data carry no factor expression of their own yet (1); the
    // domain's vacancy trapping applies.
    const CVXPrecipitationDomain* domain = KinMgr.PrecDomain;
    return domain ? domain->GetTrappingFactor(Conditions.VacancyIndex) : 1.0;
}

double CVXPhase::GetDislocationTracerDiffusion(int i, bool withVa) const
{
    return GetTracerDiffusionCoefficient(i, withVa) * dislocationFactor(*this, i);
}

double CVXPhase::GetGrainBoundaryTracerDiffusion(int i, bool withVa) const
{
    return GetTracerDiffusionCoefficient(i, withVa) * grainBoundaryFactor(*this, i);
}

double CVXPhase::GetL0(int k) const
{
    if (!isElement(*this, k) || cr_sum.GetSize() <= k) return 0.0;
    return GetDiffusionMobility(k, false) * uFraction(*this, k) * (1.0 + cr_sum[k]);
}

double CVXPhase::GetL1(int i, int k) const
{
    if (!isElement(*this, i) || !isElement(*this, k)) return 0.0;
    const double delta = i == k ? 1.0 : 0.0;
    const double u = kindOf(*this, k) == ElementSubstitutional ? uFraction(*this, i) : 0.0;
    return GetL0(k) * (delta - u);
}

double CVXPhase::GetL2(int i, int j) const
{
    if (!isElement(*this, i) || !isElement(*this, j)) return 0.0;
    double sum = 0.0;
    const int n = Conditions.NumElements;
    for (int k = 0; k < n; ++k) {
        if (k == Conditions.VacancyIndex) continue;
        const double delta = k == j ? 1.0 : 0.0;
        const double u = kindOf(*this, k) == ElementSubstitutional ? uFraction(*this, j) : 0.0;
        sum += GetL1(i, k) * (delta - u);
    }
    return sum;
}

double CVXPhase::GetIntrinsicDiffusionCoefficient(int i, int j)
{
    if (!isElement(*this, i) || !isElement(*this, j)) return 0.0;
    return GetL0(i) * InvRealSites * GetReducedChemPotDerivativeByX(i, j);
}

double CVXPhase::GetIntrinsicDiffusionCoefficient(int i, int j, int reference)
{
    return withReferenceElement(*this, reference, [&] { return GetIntrinsicDiffusionCoefficient(i, j); });
}

double CVXPhase::GetChemicalDiffusionCoefficient(int i, int j)
{
    if (!isElement(*this, i) || !isElement(*this, j)) return 0.0;
    double D = 0.0;
    const int n = Conditions.NumElements;
    for (int k = 0; k < n; ++k) {
        if (k == Conditions.VacancyIndex) continue;
        const double L = GetL1(i, k);
        if (L != 0.0) D += L * InvRealSites * GetReducedChemPotDerivativeByX(k, j);
    }

    // The matrix enhancements of the kinetic data are 1 until the kinetic
    // model supplies them; the domain's corrections apply.
    const CVXPrecipitationDomain* domain = KinMgr.PrecDomain;
    if (!domain) return D;
    if (KinMgr.excessVacanciesInSubstDiffusion && ElementStatus[i] == ElementSubstitutional) {
        const double correction = domain->GetVacancyDiffusionCorrection();
        if (correction > 0.0) D *= correction;
    }
    return D * domain->GetShortCircuitDiffusionFactor(i) * domain->GetTrappingFactor(i);
}

double CVXPhase::GetChemicalDiffusionCoefficient(int i, int j, int reference)
{
    return withReferenceElement(*this, reference, [&] { return GetChemicalDiffusionCoefficient(i, j); });
}

double CVXPhase::GetManningCorrectionFactor(int i, int j) const
{
    if (!isElement(*this, i) || !isElement(*this, j)) return 0.0;
    const double Di = GetTracerDiffusionCoefficient(i, false);
    const double Dj = GetTracerDiffusionCoefficient(j, false);
    const double denominator = x[i] * Di + x[j] * Dj;
    if (denominator == 0.0) return 1.0;
    return 1.0 + 2.0 * x[i] / kManningM0 * (Di - Dj) / denominator;
}
