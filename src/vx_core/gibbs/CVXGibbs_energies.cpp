// Temperature, pressure and the system energies: when the functions are
// evaluated again, the Gibbs energies of all phases summed into the system
// totals, the system's chemical potentials and the driving forces.
#include "gibbs/CVXGibbs.h"
#include "gibbs/for_each_phase.h"

#include "app/CVX_coreApp.h"

#include "database/CVXDataMgr.h"
#include "database/TThermFktMgr.h"
#include "kinetics/CVXKineticsMgr.h"
#include "phase/CVXPhase.h"
#include "precipitation/CVXPrecipitationDomain.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Below this temperature no energy is evaluated.
constexpr double kLowestTemperature = 0.01;
// A driving force this small cannot give the one missing potential.
constexpr double kSmallDrivingForce = 1e-4;

bool isSuspended(const CVXPhase& phase) { return phase.flags & CVXPhase::FlagSuspended; }
bool isActive(const CVXPhase& phase) { return phase.flags & CVXPhase::FlagActive; }

} // namespace

double CVXGibbs::SetTemperature(double T, bool update)
{
    if (!(T > 0.0) || !std::isfinite(T)) {
        if (App)
            App->lastError = "temperature " + QByteArray::number(T, 'g', 10)
                             + (std::isfinite(T) ? " K is not above 0 K" : " K is not a finite number");
        return SystemGibbsEnergy;
    }
    Temperature = T;
    if (!update) return SystemGibbsEnergy;
    LastEvalTemperature = -1.0;
    CalcGibbsEnergies();
    CalcSystemChemicalPotentials();
    // The forced evaluation above already brought every phase's mobility and
    // physical functions to the new temperature; only their sums follow the
    // new state.
    forEachPhase(*this, [&](CVXPhase& phase) {
        phase.CalcDiffusionData();
        phase.CalcPhysicalData();
        phase.KinMgr.precipitateMolarVolume = phase.GetMolarVolume();
    });
    return SystemGibbsEnergy;
}

double CVXGibbs::SetPressure(double p, bool update)
{
    if (!(p > 0.0) || !std::isfinite(p)) {
        if (App)
            App->lastError = "pressure " + QByteArray::number(p, 'g', 10)
                             + (std::isfinite(p) ? " Pa is not above 0 Pa" : " Pa is not a finite number");
        return SystemGibbsEnergy;
    }
    Pressure = p;
    if (update) {
        CalcGibbsEnergies();
        CalcSystemChemicalPotentials();
    }
    return SystemGibbsEnergy;
}

vx::phase::PhaseConditions CVXGibbs::CurrentPhaseConditions() const
{
    vx::phase::PhaseConditions c;
    c.SetTemperaturePressure(EffectiveTemperature(), Pressure);
    c.NumElements = Elements.GetSize();
    c.VacancyIndex = VacancyIndex;
    c.ReferenceElement = ReferenceElement;
    c.MinSiteFraction = MinSiteFraction;
    return c;
}

void CVXGibbs::HandPhaseConditions()
{
    const vx::phase::PhaseConditions c = CurrentPhaseConditions();
    forEachPhase(*this, [&](CVXPhase& phase) { phase.Conditions.TakeElements(c); });
}

bool CVXGibbs::HasTemperatureOrPressureChanged(double T, double p) const
{
    return T != LastEvalTemperature || p != LastEvalPressure;
}

void CVXGibbs::SetTemperatureAndPressure(double T, double p, int order)
{
    // Every evaluation starts here, so the phases see the system's present
    // elements even when T and p stay.
    HandPhaseConditions();
    if (!HasTemperatureOrPressureChanged(T, p)) return;
    if (DataMgr) {
        DataMgr->GetFunctionManager(CVXDataMgr::Thermodynamic).UpdateValues(T, p, order);
        DataMgr->GetFunctionManager(CVXDataMgr::Diffusion).UpdateValues(T, p, 0);
        DataMgr->GetFunctionManager(CVXDataMgr::Physical).UpdateValues(T, p, 1);
    }
    forEachPhase(*this, [&](CVXPhase& phase) { phase.SetTemperaturePressure(T, p, order); });
    LastEvalTemperature = T;
    LastEvalPressure = p;
}

int CVXGibbs::CalcGibbsEnergies()
{
    if (EffectiveTemperature() < kLowestTemperature) return -1;
    SetTemperatureAndPressure(EffectiveTemperature(), Pressure, 2);
    SystemGibbsEnergy = SystemEntropy = SystemConfigEntropy = 0.0;
    if (!PhaseList) return 0;

    const auto evaluate = [&](CVXPhase& phase) {
        CVXPrecipitationDomain* const domain = phase.KinMgr.PrecDomain;
        if (domain && phase.KinMgr.soluteTrapModel == 1) domain->CalcTrapPartitions();
        phase.CalcGibbsEnergy(2);
        if (domain) domain->CalcTrapPartition(VacancyIndex, 0);
        SystemGibbsEnergy += phase.gm * phase.f;
        if (const int t = phase.TemperatureDerivativeIndex(); phase.dgm.GetSize() > t) SystemEntropy -= phase.dgm[t] * phase.f;
        SystemConfigEntropy += phase.sconf * phase.f;
    };
    // The reference phase first: with calculation mode 3 it is neither
    // evaluated nor summed.
    CVXPhase* const ref = RefPhase.unchecked();
    if (CalcMode != 3 && ref && !isSuspended(*ref)) evaluate(*ref);
    forEachPhase(*this, [&](CVXPhase& phase) {
        if (!isSuspended(phase) && &phase != ref) evaluate(phase);
    });

    double mass = 0.0;
    for (int i = 0; i < Elements.GetSize(); ++i) mass += Elements[i].MoleFraction * Elements[i].Mass;
    MolarMass = mass / 1000.0;
    return 0;
}

int CVXGibbs::CalcSystemChemicalPotentials()
{
    // A phase whose end members leave part of its potentials undefined takes
    // that part from the system's, so it is read again once they are found.
    struct RefreshFollowers
    {
        CVXGibbs& gibbs;
        ~RefreshFollowers()
        {
            forEachPhase(gibbs, [](CVXPhase& phase) {
                if (phase.PotentialProjection.IsActive()) phase.UpdateChemicalPotentials();
            });
        }
    } refresh{*this};
    SelectReferencePhase();
    const int n = SystemChemicalPotentials.GetSize();
    for (int i = 0; i < n; ++i) SystemChemicalPotentials[i] = 0.0;
    forEachPhase(*this, [](CVXPhase& phase) { phase.UpdateChemicalPotentials(); });

    if (CVXPhase* ref = RefPhase.unchecked()) {
        // The potentials are a common tangent of every phase in the set. A
        // reference phase whose own potentials leave another present phase
        // off it (a minor constituent near its bound can leave them off)
        // gives way to the present phase whose potentials fit them all best.
        const auto worstFit = [&](const CVXPhase& source) {
            double worst = 0.0;
            forEachPhase(*this, [&](const CVXPhase& phase) {
                if (isSuspended(phase) || !isActive(phase) || phase.f <= 0.0) return;
                double tangent = 0.0;
                for (int i = 0; i < n && i < phase.x.GetSize() && i < source.ChemicalPotentials.GetSize(); ++i)
                    if (i != VacancyIndex) tangent += phase.x[i] * source.ChemicalPotentials[i];
                worst = std::max(worst, std::fabs(tangent - phase.gm) / std::max(1.0, std::fabs(phase.gm)));
            });
            return worst;
        };
        constexpr double kTangentFit = 1e-6;
        if (double best = worstFit(*ref); best > kTangentFit)
            forEachPhase(*this, [&](CVXPhase& phase) {
                if (&phase == ref || isSuspended(phase) || !isActive(phase) || phase.f <= 0.0) return;
                if (const double fit = worstFit(phase); fit < best) {
                    best = fit;
                    ref = &phase;
                }
            });
        for (int i = 0; i < n && i < ref->ChemicalPotentials.GetSize(); ++i)
            SystemChemicalPotentials[i] = ref->ChemicalPotentials[i];
        return 1;
    }

    // Every active phase gives the potentials its methods can read.
    int contributing = 0;
    forEachPhase(*this, [&](CVXPhase& phase) {
        if (isSuspended(phase) || !isActive(phase)) return;
        phase.UpdateChemicalPotentials();
        for (int j = 0; j < n && j < phase.ChemPotMethod.GetSize(); ++j)
            if (phase.ChemPotMethod[j] > 0) SystemChemicalPotentials[j] = phase.ChemicalPotentials[j];
        ++contributing;
    });

    // The vacancy never counts as missing, nor does an element that no phase
    // of the system can hold (the electron of a database without charged
    // phases among those selected): it is no component and takes part in no
    // balance, so its potential is not needed.
    std::vector<char> component(static_cast<size_t>(n), 0);
    forEachPhase(*this, [&](CVXPhase& phase) {
        if (isSuspended(phase)) return;
        for (int i = 0; i < n; ++i)
            if (!component[static_cast<size_t>(i)] && phase.HasConstituent(i)) component[static_cast<size_t>(i)] = 1;
    });
    const auto missing = [&] {
        int count = 0;
        for (int i = 0; i < n; ++i)
            if (i != VacancyIndex && component[static_cast<size_t>(i)] && SystemChemicalPotentials[i] == 0.0) ++count;
        return count;
    };
    if (missing() == 0) return 1;

    // Each pass lets every active phase fill what the others left.
    for (int pass = 0; pass < contributing; ++pass) {
        forEachPhase(*this, [&](CVXPhase& phase) {
            if (!isSuspended(phase) && isActive(phase)) phase.FillSystemChemicalPotentials();
        });
        if (missing() == 0) return 1;
    }

    if (missing() == 1) {
        int e = 0;
        while (e == VacancyIndex || !component[static_cast<size_t>(e)] || SystemChemicalPotentials[e] != 0.0) ++e;
        for (CVXPhase* phase = PhaseList.unchecked(); phase; phase = phase->Next.unchecked()) {
            if (isSuspended(*phase) || !isActive(*phase)) continue;
            // The potential that puts the phase on the tangent plane,
            // G_m = sum x_i mu_i: h / x_e. (The sites of e times 1/N are x_e
            // only where e fills its sublattices alone.)
            const double h = GetDrivingForce(phase, nullptr, true);
            const double xe = e < phase->x.GetSize() ? phase->x[e] : 0.0;
            if (std::fabs(h) > kSmallDrivingForce && xe > 0.0) {
                SystemChemicalPotentials[e] = -h / xe;
                break;
            }
        }
        if (missing() == 0) return 1;
    }

    // Two missing potentials and two phases: the potentials solve the two
    // phases' energies per formula unit. A phase need not hold both elements
    // (two pure solids give mu = G of each), only the system must be regular.
    if (missing() != 2) return 0;
    int e0 = -1;
    int e1 = -1;
    for (int i = 0; i < n; ++i) {
        if (i == VacancyIndex || !component[static_cast<size_t>(i)] || SystemChemicalPotentials[i] != 0.0) continue;
        (e0 < 0 ? e0 : e1) = i;
    }
    CVXPhase* phases[2] = {nullptr, nullptr};
    int count = 0;
    forEachPhase(*this, [&](CVXPhase& phase) {
        const bool usable = !isSuspended(phase) && !(phase.flags & CVXPhase::FlagDormant) &&
                            (phase.flags & (CVXPhase::FlagActive | CVXPhase::FlagFixed));
        if (usable && count++ < 2) phases[count - 1] = &phase;
    });
    if (count != 2) return 0;
    double a[2];
    double b[2];
    double g[2];
    for (int k = 0; k < 2; ++k) {
        const CVXPhase& phase = *phases[k];
        a[k] = phase.x[e0] / phase.InvRealSites;
        b[k] = phase.x[e1] / phase.InvRealSites;
        g[k] = phase.gm / phase.InvRealSites;
    }
    // Phases of the same composition leave the potentials unknown.
    const double determinant = a[0] * b[1] - b[0] * a[1];
    if (determinant == 0.0) return 0;
    SystemChemicalPotentials[e0] = (g[0] * b[1] - b[0] * g[1]) / determinant;
    SystemChemicalPotentials[e1] = (a[0] * g[1] - g[0] * a[1]) / determinant;
    return 1;
}

int CVXGibbs::UpdatePhaseChemicalPotentials()
{
    SelectReferencePhase();
    forEachPhase(*this, [](CVXPhase& phase) {
        phase.UpdateChemicalPotentials();
        phase.CalcPureElementChemicalPotentials();
    });
    return 1;
}

double CVXGibbs::GetDrivingForce(CVXPhaseHandle phase, CVXPhaseHandle other, bool chemicalOnly)
{
    if (!phase || (!other && SystemChemicalPotentials.GetSize() == 0)) return 0.0;
    const CVXPhase& P = *phase;
    int n = std::min(Elements.GetSize(), P.x.GetSize());
    n = std::min(n, other ? std::min(other->ChemicalPotentials.GetSize(), other->IsFixedElementType.GetSize())
                          : SystemChemicalPotentials.GetSize());
    double a = 0.0;
    for (int i = 0; i < n; ++i) {
        if (i == VacancyIndex) continue;
        const double mu = other ? other->ChemicalPotentials[i] : SystemChemicalPotentials[i];
        if (!std::isfinite(mu)) return 0.0;
        a += P.x[i] * mu;
        if (!other || chemicalOnly) continue;
        // A fixed element of the other phase is held on its own basis.
        const CVXPhase& Q = *other;
        double d = 0.0;
        switch (Q.IsFixedElementType[i]) {
        case 0: continue;
        case 1: d = P.x[i] - Q.x[i]; break;
        case 3: d = (P.GetUFraction(i) - Q.GetUFraction(i)) * P.SubstitutionalFractionSum; break;
        default:
            d = (1.0 - P.UnfixedFractionSum) * (P.GetFixedBasisFraction(i) - Q.GetFixedBasisFraction(i));
            break;
        }
        a -= Q.GetRelativeChemicalPotential(i) * d;
    }
    return a - P.gm;
}

double CVXGibbs::GetMechanicalDrivingForce(CVXPhaseHandle phase)
{
    const CVXPrecipitationDomain* const domain = phase->KinMgr.PrecDomain;
    if (!domain || !domain->matrixPhase) return 0.0;
    const CVXPhase& matrix = *domain->matrixPhase;
    const double E = matrix.KinMgr.GetYoungsModulus();
    const double nu = matrix.KinMgr.GetPoissonRatio();
    const double delta = phase->KinMgr.GetVolumetricMisfit();
    const double V = matrix.GetMolarVolume();
    // An incompressible matrix would divide by zero; it carries no strain energy here.
    if (nu == 1.0) return 0.0;
    return (delta / 3.0) * (delta / 3.0) * E / (1.0 - nu) * V;
}

double CVXGibbs::GetMultiPhaseIndicator() const
{
    const CVXPhase* const first = PhaseList.unchecked();
    return first && first->Next.unchecked() ? 0.0 : -1.0;
}
