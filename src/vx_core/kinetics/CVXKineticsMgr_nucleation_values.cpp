#include "kinetics/CVXKineticsMgr.h"

#include <QByteArray>

#include <algorithm>
#include <cmath>
#include <numbers>

// Until the nucleation model exists these getters give the stored values,
// with the switch, radius and matrix rules that callers rely on already in
// place.

double CVXKineticsMgr::GetEffectiveInterfaceEnergy(double /*radius*/, bool /*sizeCorrection*/,
                                                   bool /*volumeCorrection*/) const
{
    const double value = storedValues.effectiveInterfaceEnergy;
    return KineticMatrix.isNull() ? value : std::max(value, 1e-12);
}

double CVXKineticsMgr::GetRadiusDrivingForce(double /*r*/) const
{
    return storedValues.radiusDrivingForce;
}

double CVXKineticsMgr::GetRadiusInterfaceEnergy(double /*r*/) const
{
    return storedValues.radiusInterfaceEnergy;
}

double CVXKineticsMgr::GetInterfaceEnergySizeFactor(double r) const
{
    return r <= 0.0 || !interfaceEnergySizeCorrection ? 1.0 : storedValues.sizeFactor;
}

double CVXKineticsMgr::GetInterfaceEnergyVolumeFactor(double r) const
{
    return r <= 0.0 || !interfaceEnergyVolumeCorrection ? 1.0 : std::clamp(storedValues.volumeFactor, 0.0, 1.0);
}

double CVXKineticsMgr::GetVolumeCorrectionFunction(double /*r*/) const
{
    const bool positive = precipitateMolarVolume > 0.0 && nucleationDrivingForce / precipitateMolarVolume > 0.0;
    return positive ? storedValues.volumeCorrection : 1.0;
}

void CVXKineticsMgr::GetHeterogeneousEnergyTerms(double /*r*/, double& first, double& second) const
{
    const bool matrix = !KineticMatrix.isNull();
    first = matrix ? storedValues.heterogeneousTerms[0] : 0.0;
    second = matrix ? storedValues.heterogeneousTerms[1] : 0.0;
}

double CVXKineticsMgr::GetNucleationFreeEnergy(double r, bool diffuseInterface, bool sizeCorrection,
                                               bool volumeCorrection, bool heterogeneous) const
{
    constexpr double pi = std::numbers::pi;
    double surface = GetRadiusInterfaceEnergy(r) * 4.0 * pi * r * r;
    if (diffuseInterface) surface *= storedValues.diffuseInterfaceFactor;
    if (sizeCorrection) surface *= GetInterfaceEnergySizeFactor(r);
    double volume = precipitateMolarVolume > 0.0
                        ? GetRadiusDrivingForce(r) / precipitateMolarVolume * 4.0 / 3.0 * pi * r * r * r
                        : 0.0;
    if (volumeCorrection) volume *= GetVolumeCorrectionFunction(r);
    double het = 0.0;
    if (heterogeneous) {
        double second = 0.0;
        GetHeterogeneousEnergyTerms(r, het, second);
    }
    return surface - volume - het;
}

double CVXKineticsMgr::CalcEquilibriumClusterDistribution(double& N_star, double& n_star_dot)
{
    N_star = storedValues.N_star;
    n_star_dot = storedValues.n_star_dot;
    return storedValues.clusterNucleationRate;
}

double CVXKineticsMgr::GetKCN(double n) const
{
    if (!(n >= 1.0)) return 0.0;
    const double index = std::floor(n) - 1.0;
    return index < static_cast<double>(storedValues.kcn.size()) ? storedValues.kcn[static_cast<size_t>(index)] : 0.0;
}

void CVXKineticsMgr::GetTimeStepLimitName(int code, CVXString& out) const
{
    out = code == 0 ? "-" : QByteArray::number(code).constData();
}
