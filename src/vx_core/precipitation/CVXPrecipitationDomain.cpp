#include "precipitation/CVXPrecipitationDomain.h"

#include "expr/record_stream.h"
#include "gibbs/CVXGibbs.h"
#include "phase/CVXPhase.h"
#include "precipitation/CVXSlipSystemData.h"
#include "precipitation/slip_system_state_file.h"

#include "ChunkedDataStream.h"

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

double CVXPrecipitationDomain::GetYieldStrength(double /*strainRate*/, double* parts) const
{
    if (parts) *parts = yieldStrength;
    return yieldStrength;
}

namespace {

void WritePhaseName(ChunkedDataStream& stream, const CVXPhase* phase)
{
    CVXString(phase ? phase->FullName : "").Write(stream);
}

CVXPhase* PhaseNamed(CVXGibbs* gibbs, const CVXString& name)
{
    return gibbs && name.GetLength() > 0 ? gibbs->ResolvePhase(name.GetString()) : nullptr;
}

} // namespace

bool CVXPrecipitationDomain::Write(ChunkedDataStream& stream) const
{
    QDataStream& s = *stream.stream;
    Name.Write(stream);
    WritePhaseName(stream, matrixPhase.unchecked());
    s << qint32(SettingsFlag) << SettingsValue1 << SettingsValue2 << ReciprocalRegularSiteFraction
      << qint32(NumTrapKinds);
    s << static_cast<qint32>(TrapOccupancyFactors.size());
    for (double factor : TrapOccupancyFactors) s << factor;
    s << static_cast<qint32>(Phases.size());
    for (const auto& phase : Phases) WritePhaseName(stream, phase->unchecked());
    s << qint32(0);
    return core::expr::record::inOrder(stream);
}

bool CVXPrecipitationDomain::Read(ChunkedDataStream& stream)
{
    namespace record = core::expr::record;
    Name.Read(stream);
    CVXString matrixName;
    matrixName.Read(stream);
    matrixPhase = PhaseNamed(Gibbs, matrixName);
    SettingsFlag = record::read<qint32>(stream);
    SettingsValue1 = record::read<double>(stream);
    SettingsValue2 = record::read<double>(stream);
    ReciprocalRegularSiteFraction = record::read<double>(stream);
    NumTrapKinds = record::read<qint32>(stream);
    const qint64 factors = record::readCount(stream, sizeof(double));
    if (factors < 0) return false;
    TrapOccupancyFactors.assign(static_cast<size_t>(factors), 1.0);
    for (double& factor : TrapOccupancyFactors) factor = record::read<double>(stream);
    // Each name takes at least its one-byte length.
    const qint64 phases = record::readCount(stream, 1);
    if (phases < 0) return false;
    Phases.clear();
    for (qint64 i = 0; i < phases && record::inOrder(stream); ++i) {
        CVXString phaseName;
        phaseName.Read(stream);
        AddPhase(PhaseNamed(Gibbs, phaseName));
    }
    if (record::read<qint32>(stream) != 0) record::read<qint32>(stream);
    return record::inOrder(stream);
}

void CVXPrecipitationDomain::NormalizeComposition(int /*form*/) {}

void CVXPrecipitationDomain::FinishRead() {}

void CVXPrecipitationDomain::ResolveTrapPrecipitates() {}

bool CVXPrecipitationDomain::UpdateTrapping()
{
    return !matrixPhase.isNull();
}

bool CVXPrecipitationDomain::ExportSlipSystemEntries(const char* path) const
{
    matrixPhase.check();
    std::vector<CVXSlipSystemEntry> entries;
    for (const auto& slip : matrixPhase.unchecked()->KinMgr.slipSystems) entries.push_back(*slip);
    return WriteSlipSystemStateFile(path, entries);
}

bool CVXPrecipitationDomain::ImportSlipSystemEntries(const char* path)
{
    std::vector<CVXSlipSystemEntry> entries;
    const bool read = ReadSlipSystemStateFile(path, entries);
    matrixPhase.check();
    if (!read) return false;
    auto& slipSystems = matrixPhase.unchecked()->KinMgr.slipSystems;
    slipSystems.clear();
    for (const CVXSlipSystemEntry& entry : entries)
        slipSystems.push_back(std::make_unique<CVXSlipSystemData>(Gibbs, entry));
    return true;
}
