#include "precipitation/CVXPrecipitationDomain.h"

#include <algorithm>

CVXPrecipitationDomain::CVXPrecipitationDomain(CVXGibbs* gibbs)
    : Gibbs(gibbs), matrixPhase([this] { return QStringLiteral("domain matrix phase ") + QString::fromUtf8(Name.GetString()); })
{
}

CVXPrecipitationDomain::~CVXPrecipitationDomain() = default;

void CVXPrecipitationDomain::AddPhase(CVXPhase* phase)
{
    Phases.push_back(std::make_unique<common::null::Tracker<CVXPhase>>(
        [this] { return QStringLiteral("domain phase ") + QString::fromUtf8(Name.GetString()); }, nullptr, phase));
}

void CVXPrecipitationDomain::RemovePhaseReferences(const common::null::Checker<CVXPhase>& phase)
{
    CVXPhase* const target = phase.unchecked();
    if (!target) return;
    std::erase_if(Phases, [target](const auto& tracker) { return tracker->unchecked() == target; });
    if (matrixPhase.unchecked() == target) matrixPhase.clear();
}

int CVXPrecipitationDomain::UpdatePrecipitates() { return 1; }

bool CVXPrecipitationDomain::SetCompositionOfElement(int /*element*/, double /*moleFraction*/, bool /*weightInput*/,
                                                     int /*adjustMode*/)
{
    return !matrixPhase.isNull();
}

void CVXPrecipitationDomain::CalcTrapPartition(int /*vacancyIndex*/, int /*option*/) {}

void CVXPrecipitationDomain::CalcTrapPartitions() {}

double CVXPrecipitationDomain::GetTrappingFactor(int /*element*/) const { return 1.0; }

double CVXPrecipitationDomain::GetShortCircuitDiffusionFactor(int /*element*/) const { return 1.0; }

double CVXPrecipitationDomain::GetVacancyDiffusionCorrection() const { return 1.0; }

double CVXPrecipitationDomain::GetTrapOccupancyFactor(int element) const
{
    if (element < 0 || element >= static_cast<int>(TrapOccupancyFactors.size())) return 1.0;
    return TrapOccupancyFactors[static_cast<size_t>(element)];
}
