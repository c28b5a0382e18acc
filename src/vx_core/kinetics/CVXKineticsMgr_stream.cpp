#include "kinetics/CVXKineticsMgr.h"

#include "expr/record_stream.h"
#include "gibbs/CVXGibbs.h"
#include "phase/CVXPhase.h"
#include "precipitation/CVXPrecipitationDomain.h"
#include "precipitation/CVXSlipSystemData.h"

#include "ChunkedDataStream.h"

#include <algorithm>
#include <iterator>

namespace {

namespace record = core::expr::record;

// The smallest stream forms, for bounding counts read from a file: an
// expression is at least its 4-byte QString length, a name its 1-byte length.
constexpr qint64 kMinExpressionBytes = 4;
constexpr qint64 kMinSoluteTrapBytes = 3 * 4 + 3 * 8 + 4 * kMinExpressionBytes + 1;
constexpr qint64 kMinTrapSystemBytes = 2 * 4 + 4 * 8;
constexpr qint64 kMinSlipSystemBytes = 1 + 4 + 10 * 4 + 4 + 1;

void WriteName(QDataStream& s, ChunkedDataStream& stream, const CVXString& name, bool stored)
{
    s << stored;
    name.Write(stream);
}

void ReadName(ChunkedDataStream& stream, CVXString& name, bool& stored)
{
    stored = record::read<bool>(stream);
    name.Read(stream);
}

// A grain-size class: its real fields in their fixed order and its
// recrystallisation class index.
constexpr qint64 kGrainClassBytes = static_cast<qint64>(std::size(kGrainSizeClassDoubles)) * 8 + 4;

template <class Item, class ReadOne>
bool ReadList(ChunkedDataStream& stream, std::vector<Item>& list, qint64 minBytes, ReadOne readOne)
{
    const qint64 n = record::readCount(stream, minBytes);
    if (n < 0) return false;
    list.clear();
    list.reserve(static_cast<size_t>(n));
    for (qint64 i = 0; i < n && record::inOrder(stream); ++i) readOne(list.emplace_back());
    return record::inOrder(stream);
}

} // namespace

bool CVXKineticsMgr::Write(ChunkedDataStream& stream) const
{
    QDataStream& s = *stream.stream;
    alias.Write(stream);
    WriteName(s, stream, smallClusterPhaseName, hasSmallClusterPhaseName);
    WriteName(s, stream, solTrapPhaseName, hasSolTrapPhaseName);
    WriteName(s, stream, kineticMatrixName, hasKineticMatrixName);
    WriteName(s, stream, precDomainName, hasPrecDomainName);
    s << isPrecipitate << qint32(nucleationModel) << autoBurgersVector << autoStackingFaultEnergy << autoMisfit
      << elasticFromParent << qint32(numSizeClasses_);

    s << qint32(NumExpressions);
    for (const CVXFunction& e : expressions) e.Write(stream);
    s << qint32(NumElementLists);
    for (const auto& list : elementLists) {
        s << static_cast<qint32>(list.size());
        for (const CVXFunction& e : list) e.Write(stream);
    }

    s << static_cast<qint32>(fsd_traps.size());
    for (const struct_Solute_Trap& trap : fsd_traps) {
        s << qint32(trap.active) << qint32(trap.element) << qint32(trap.kind) << trap.energy << trap.occupancyFactor
          << trap.siteDensity;
        for (const CVXFunction& e : trap.expressions) e.Write(stream);
        trap.phaseName.Write(stream);
    }
    s << qint32(soluteTrapModel);
    s << static_cast<qint32>(trapSystems.size());
    for (const struct_trap_system& pair : trapSystems)
        s << qint32(pair.element1) << qint32(pair.element2) << pair.pairFraction << pair.weight << pair.dp << pair.d2p;

    s << latticeVacancyFraction << vacancyChange << excessVacanciesInSubstDiffusion << precipitateMolarVolume;
    s << autoInterfaceEnergy;
    interfaceEnergy.Write(stream);
    s << qint32(interfaceEnergySizeCorrection) << qint32(interfaceEnergyVolumeCorrection)
      << qint32(diffuseInterfaceCorrection);

    const int classes = std::clamp(next_gsc_index, 0, static_cast<int>(grainSizeClasses.size()));
    s << qint32(classes);
    for (int i = 0; i < classes; ++i) {
        const CVXGrainSizeClass& c = grainSizeClasses[static_cast<size_t>(i)];
        for (auto field : kGrainSizeClassDoubles) s << c.*field;
        s << qint32(c.rexx_class_index);
    }

    s << static_cast<qint32>(slipSystems.size());
    for (const auto& slip : slipSystems) slip->Write(stream);
    s << qint32(0);
    return record::inOrder(stream);
}

bool CVXKineticsMgr::Read(ChunkedDataStream& stream)
{
    alias.Read(stream);
    ReadName(stream, smallClusterPhaseName, hasSmallClusterPhaseName);
    ReadName(stream, solTrapPhaseName, hasSolTrapPhaseName);
    ReadName(stream, kineticMatrixName, hasKineticMatrixName);
    ReadName(stream, precDomainName, hasPrecDomainName);
    isPrecipitate = record::read<bool>(stream);
    nucleationModel = record::read<qint32>(stream);
    autoBurgersVector = record::read<bool>(stream);
    autoStackingFaultEnergy = record::read<bool>(stream);
    autoMisfit = record::read<bool>(stream);
    elasticFromParent = record::read<bool>(stream);
    const qint32 sizeClasses = record::read<qint32>(stream);

    // A record of another build may hold fewer or more expressions: the known
    // ones are taken, the others read and dropped.
    const qint64 numExpressions = record::readCount(stream, kMinExpressionBytes);
    if (numExpressions < 0) return false;
    for (qint64 e = 0; e < numExpressions && record::inOrder(stream); ++e) {
        CVXFunction dropped;
        (e < NumExpressions ? expressions[e] : dropped).Read(stream);
    }
    const qint64 numLists = record::readCount(stream, 4);
    if (numLists < 0) return false;
    for (qint64 l = 0; l < numLists && record::inOrder(stream); ++l) {
        std::vector<CVXFunction> dropped;
        std::vector<CVXFunction>& list = l < NumElementLists ? elementLists[l] : dropped;
        if (!ReadList(stream, list, kMinExpressionBytes, [&](CVXFunction& e) {
                e.SetContext(gibbs_);
                e.Read(stream);
            }))
            return false;
    }

    if (!ReadList(stream, fsd_traps, kMinSoluteTrapBytes, [&](struct_Solute_Trap& trap) {
            trap.active = record::read<qint32>(stream);
            trap.element = record::read<qint32>(stream);
            trap.kind = record::read<qint32>(stream);
            trap.energy = record::read<double>(stream);
            trap.occupancyFactor = record::read<double>(stream);
            trap.siteDensity = record::read<double>(stream);
            for (CVXFunction& e : trap.expressions) {
                e.SetContext(gibbs_);
                e.Read(stream);
            }
            trap.phaseName.Read(stream);
        }))
        return false;
    soluteTrapModel = record::read<qint32>(stream);
    const size_t pairsBefore = trapSystems.size();
    if (!ReadList(stream, trapSystems, kMinTrapSystemBytes, [&](struct_trap_system& pair) {
            pair.element1 = record::read<qint32>(stream);
            pair.element2 = record::read<qint32>(stream);
            pair.pairFraction = record::read<double>(stream);
            pair.weight = record::read<double>(stream);
            pair.dp = record::read<double>(stream);
            pair.d2p = record::read<double>(stream);
        }))
        return false;

    latticeVacancyFraction = record::read<double>(stream);
    vacancyChange = record::read<double>(stream);
    excessVacanciesInSubstDiffusion = record::read<bool>(stream);
    precipitateMolarVolume = record::read<double>(stream);
    autoInterfaceEnergy = record::read<bool>(stream);
    interfaceEnergy.SetContext(gibbs_);
    interfaceEnergy.Read(stream);
    interfaceEnergySizeCorrection = record::read<qint32>(stream) != 0;
    interfaceEnergyVolumeCorrection = record::read<qint32>(stream) != 0;
    diffuseInterfaceCorrection = record::read<qint32>(stream) != 0;

    // Each class keeps the random factor it drew when it was made.
    if (!ReadList(stream, grainSizeClasses, kGrainClassBytes, [&](CVXGrainSizeClass& c) {
            for (auto field : kGrainSizeClassDoubles) c.*field = record::read<double>(stream);
            c.rexx_class_index = record::read<qint32>(stream);
        }))
        return false;
    next_gsc_index = static_cast<int>(grainSizeClasses.size());

    const qint64 slips = record::readCount(stream, kMinSlipSystemBytes);
    if (slips < 0) return false;
    slipSystems.clear();
    for (qint64 i = 0; i < slips; ++i) {
        auto slip = std::make_unique<CVXSlipSystemData>(gibbs_);
        if (!slip->Read(stream)) return false;
        slipSystems.push_back(std::move(slip));
    }
    if (record::read<qint32>(stream) != 0) record::read<qint32>(stream);
    if (!record::inOrder(stream)) return false;

    SetNumSizeClasses(sizeClasses);
    if (trapSystems.size() != pairsBefore) emit couplesPairsChanged();
    return true;
}

void CVXKineticsMgr::FinishRead()
{
    SetGibbs(gibbs_);
    interfaceEnergy.SetContext(gibbs_);
    for (struct_Solute_Trap& trap : fsd_traps)
        for (CVXFunction& e : trap.expressions) e.SetContext(gibbs_);
    for (const auto& slip : slipSystems) slip->Expression.SetContext(gibbs_);
}

void CVXKineticsMgr::BindPhaseNames()
{
    if (!gibbs_) return;
    auto bind = [this](common::null::Tracker<CVXPhase>& tracker, const CVXString& name, bool stored) {
        tracker = stored && name.GetLength() > 0 ? gibbs_->ResolvePhase(name.GetString()) : nullptr;
    };
    bind(small_cluster_phase, smallClusterPhaseName, hasSmallClusterPhaseName);
    bind(sol_trap_phase, solTrapPhaseName, hasSolTrapPhaseName);
    bind(KineticMatrix, kineticMatrixName, hasKineticMatrixName);
    for (struct_Solute_Trap& trap : fsd_traps) bind(trap.phase, trap.phaseName, true);
    PrecDomain = hasPrecDomainName ? gibbs_->GetPrecipitationDomain(
                                         gibbs_->GetPrecipitationDomainIndex(precDomainName.GetString()))
                                   : nullptr;
}
