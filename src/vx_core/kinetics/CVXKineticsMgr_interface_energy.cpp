// Energies of forming the own (precipitate) phase out of a matrix phase: the
// enthalpy and Gibbs energy of precipitation, the calculated interfacial
// energy built on the enthalpy, and the atomic interaction energy of an
// element pair. All read the phases' last Gibbs-energy evaluation.
#include "kinetics/CVXKineticsMgr.h"

#include "gibbs/CVXGibbs.h"
#include "phase/CVXPhase.h"
#include "precipitation/CVXPrecipitationDomain.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

constexpr double kAvogadro = 6.02214199e23;
// The broken-bond estimate of a planar, coherent interface: the share of the
// enthalpy of one atom layer that crosses the interface.
constexpr double kInterfaceBondFactor = 0.329;

double temperatureOf(const CVXPhase& phase)
{
    return phase.Gibbs->EffectiveTemperature();
}

// The matrix of a precipitate that names none explicitly.
CVXPhase* defaultMatrix(const CVXPhase& own)
{
    if (const CVXPrecipitationDomain* domain = own.KinMgr.PrecDomain; domain && domain->matrixPhase)
        return domain->matrixPhase.unchecked();
    return own.Gibbs ? own.Gibbs->current_kinetic_matrix.unchecked() : nullptr;
}

void evaluate(CVXPhase& phase)
{
    phase.CalcGibbsEnergy(2);
    phase.UpdateChemicalPotentials();
}

// Runs `body` on the precipitate p (and the matrix m, when given) with the
// magnetic contribution switched off where p asks for Gibbs-energy variables
// without it: on m when p has that request and m is magnetic, on p when p is
// magnetic itself. When a bit was cleared, or `recalculate` asks for it, the
// phases are evaluated before `body` and again after the status words are
// restored, so that the caller finds them as they were.
template <class Body>
double withMagneticHandling(CVXPhase& p, CVXPhase* m, bool recalculate, Body body)
{
    const std::uint32_t pFlags = p.flags;
    const std::uint32_t mFlags = m ? m->flags : 0u;
    bool cleared = false;
    if (p.flags & CVXPhase::FlagGbbVarsMagnetic) {
        if (m && (m->flags & CVXPhase::FlagMagnetic)) {
            m->flags &= ~static_cast<std::uint32_t>(CVXPhase::FlagMagnetic);
            cleared = true;
        }
        if (p.flags & CVXPhase::FlagMagnetic) {
            p.flags &= ~static_cast<std::uint32_t>(CVXPhase::FlagMagnetic);
            cleared = true;
        }
    }
    const bool recalculated = cleared || recalculate;
    const auto evaluateBoth = [&] {
        evaluate(p);
        if (m) evaluate(*m);
    };
    const auto restore = [&] {
        p.flags = pFlags;
        if (m) m->flags = mFlags;
        if (recalculated) evaluateBoth();
    };

    double result = 0.0;
    try {
        if (recalculated) evaluateBoth();
        result = body();
    } catch (...) {
        restore();
        throw;
    }
    restore();
    return result;
}

// H = G - T dG/dT per mole of atoms from the last evaluation.
double enthalpyOf(const CVXPhase& phase, double T)
{
    const int t = phase.TemperatureDerivativeIndex();
    const double dGdT = phase.dgm.GetSize() > t ? phase.dgm[t] : 0.0;
    return phase.gm - T * dGdT;
}

// The elements whose exchange between the phases the matrix's potentials
// price: every element present in m except the reference element (whose
// potential the relative potentials are measured from).
template <class Term>
void forExchangedElements(const CVXPhase& m, Term term)
{
    const int ref = m.Gibbs->ReferenceElement;
    const int n = std::min(m.Gibbs->GetNumElements(), m.x.GetSize());
    for (int i = 0; i < n; ++i)
        if (i != ref && m.x[i] != 0.0) term(i);
}

} // namespace

double CVXKineticsMgr::GetPrecipitationEnthalpy(common::null::Checker<CVXPhase> reference, bool recalculate)
{
    CVXPhase* p = myPhase.unchecked();
    if (!p || !p->Gibbs) return 0.0;
    CVXPhase* m = reference ? reference.unchecked() : defaultMatrix(*p);
    if (!m || m == p) return 0.0;

    return withMagneticHandling(*p, m, recalculate, [&] {
        const double T = temperatureOf(*p);
        double sum = enthalpyOf(*p, T) - enthalpyOf(*m, T);
        bool finite = std::isfinite(sum);
        forExchangedElements(*m, [&](int i) {
            // Partial enthalpy of i relative to the reference element in m.
            const double h = m->GetRelativeChemicalPotential(i) - T * m->GetRelativeChemicalPotentialDerivative(i, -1, 0);
            const double term = h * (m->x[i] - p->x[i]);
            finite = finite && std::isfinite(term);
            sum += term;
        });
        return finite ? -sum : 0.0;
    });
}

double CVXKineticsMgr::GetCalculatedInterfaceEnergy(common::null::Checker<CVXPhase> reference, bool recalculate)
{
    const CVXPhase* p = myPhase.unchecked();
    if (!p) return 0.0;
    const double enthalpy = GetPrecipitationEnthalpy(reference, recalculate);
    const double atomicVolume = p->GetVolumePerAtom();
    const double energy = kInterfaceBondFactor * enthalpy / (std::pow(atomicVolume, 2.0 / 3.0) * kAvogadro);
    return std::isfinite(energy) ? energy : 0.0;
}

double CVXKineticsMgr::GetPrecipitationGibbsEnergy(bool recalculate)
{
    CVXPhase* p = myPhase.unchecked();
    if (!p || !p->Gibbs) return 0.0;
    CVXPhase* m = defaultMatrix(*p);
    if (!m || m == p) return 0.0;

    return withMagneticHandling(*p, m, recalculate, [&] {
        double sum = p->gm - m->gm;
        forExchangedElements(*m, [&](int i) { sum += (m->x[i] - p->x[i]) * m->GetRelativeChemicalPotential(i); });
        return -sum;
    });
}

double CVXKineticsMgr::GetAtomicInteractionEnergy(int i, int j, bool recalculate)
{
    CVXPhase* p = myPhase.unchecked();
    if (!p || !p->Gibbs) return 0.0;

    return withMagneticHandling(*p, nullptr, recalculate, [&] {
        // The cross derivatives by the elements' site fractions, each divided
        // by the site numbers of the two sublattices; their temperature
        // derivative removes the entropic part. The phase's energy is held
        // per mole of atoms already, so the result is an energy per mole of
        // atoms without a further division by the atoms of the formula unit
        // (a second division would scale every multi-site phase down by it).
        const double second = p->GetGibbsEnergySecondDerivativeByX(i, j);
        const double secondT = p->GetGibbsEnergySecondTDerivativeByX(i, j);
        return second - temperatureOf(*p) * secondT;
    });
}
