// The stream form of a whole Gibbs system: a fixed leading part, optional
// items behind int32 markers and optional trailing chunks. The phases are
// relinked against the database manager while the record is read, so that
// the rest of the record is applied to a working system.
//
// A record read from a file is not trusted: every count is checked against
// the data left before anything is allocated for it, and the reader stops at
// the first stream error and answers false.

#include "gibbs/CVXGibbs.h"

#include "database/CVXDataMgr.h"
#include "expr/CVXGlobalArray.h"
#include "expr/CVXGlobalTable.h"
#include "expr/record_stream.h"
#include "gibbs/optional_chunk.h"
#include "app/CVX_coreApp.h"
#include "gibbs/for_each_phase.h"
#include "mse/SimpleMse.h"
#include "phase/CVXPhase.h"
#include "phase/linking_from_stream.h"
#include "precipitation/CVXHeatTreatment.h"
#include "precipitation/CVXPrecipitationDomain.h"
#include "equilibrium/CVXSolidTransformation.h"

#include "ChunkedDataStream.h"

#include <QDataStream>

#include <initializer_list>
#include <memory>

namespace {

namespace record = core::expr::record;

// Heat-treatment indices in the fixed part are only meaningful in files of
// this version and older; newer files name the heat treatment instead.
constexpr std::int32_t kLastVersionWithHeatTreatmentIndex = 6000001;
// The constant of the fixed part after the isothermal temperature.
constexpr qint32 kFixedPartMark = 189797175;
// Items 72 to 103 behind markers.
constexpr int kNumOptionalItems = 32;

constexpr qint64 kTwinFractionChunk = 6040123;
constexpr qint64 kInterstitialVacancyChunk = 6040132;
constexpr qint64 kVariablesChunk = 6050015;
constexpr qint64 kMinParticlesChunk = 6050106;

// Smallest records, for the checks of counts against the data left.
constexpr qint64 kMinRecordBytes = sizeof(qint32);
constexpr qint64 kMinVariableBytes = sizeof(quint32) + 1 + sizeof(quint32);
constexpr qint64 kMinCompositionTableBytes = 4 * sizeof(qint32) + 1;

template <class T>
void deleteAll(myCArray<T*>& pointers)
{
    for (int i = 0; i < pointers.GetSize(); ++i) delete pointers[i];
    pointers.SetSize(0);
}

template <class T>
void append(myCArray<T*>& pointers, std::unique_ptr<T> item)
{
    pointers.SetAtGrow(pointers.GetSize(), item.release());
}

// Reads and writes one field per call with the same code, so the two
// directions of a run of settings cannot drift apart. A reader leaves the
// member unchanged once the stream has failed.
class Fields
{
public:
    Fields(ChunkedDataStream& stream, bool writing) : stream_(stream), writing_(writing) {}

    bool writing() const { return writing_; }
    bool ok() const { return record::inOrder(stream_); }
    ChunkedDataStream& stream() { return stream_; }

    template <class T>
    void operator()(T& value)
    {
        if (writing_) {
            *stream_.stream << value;
            return;
        }
        const T read = record::read<T>(stream_);
        if (ok()) value = read;
    }
    void operator()(std::initializer_list<double*> values)
    {
        for (double* v : values) (*this)(*v);
    }
    void operator()(CVXString& text)
    {
        if (writing_) {
            text.Write(stream_);
            return;
        }
        CVXString read;
        read.Read(stream_);
        if (ok()) text = read;
    }
    void expression(CVXFunction& expression, CVXGibbs& gibbs)
    {
        if (writing_) {
            expression.Write(stream_);
            return;
        }
        expression.SetContext(&gibbs);
        expression.Read(stream_);
    }
    // Values written as constants and dropped by the reader.
    template <class T>
    void ignored(T written, int count = 1)
    {
        for (int i = 0; i < count; ++i) {
            if (writing_)
                *stream_.stream << written;
            else
                record::read<T>(stream_);
        }
    }

private:
    ChunkedDataStream& stream_;
    bool writing_;
};

bool isPhaseOf(const CVXGibbs& gibbs, const CVXPhase* phase)
{
    for (CVXPhase* p = gibbs.PhaseList.unchecked(); p; p = p->Next.unchecked())
        if (p == phase) return true;
    return false;
}

// The full name of the reference's phase; empty when it has none or the
// phase belongs to another system.
CVXString referenceName(const CVXGibbs& gibbs, const CVXPhaseTracker& reference)
{
    CVXPhase* phase = reference.unchecked();
    if (!phase || !isPhaseOf(gibbs, phase)) return CVXString();
    return CVXString(phase->GetName(0).toLatin1().constData());
}

void pointAt(CVXGibbs& gibbs, CVXPhaseTracker& reference, const CVXString& name)
{
    reference = name.IsEmpty() ? nullptr : gibbs.GetPhaseHandleByName(name.GetString(), true).unchecked();
}

// ---- leading part ----

// The states and buffers (each written twice in the record).
void writeStatesAndBuffers(ChunkedDataStream& stream, const CVXGibbs& gibbs)
{
    *stream.stream << static_cast<qint32>(gibbs.ActiveBuffer);
    gibbs.StateNames.Write(stream);
    gibbs.BufferNames.Write(stream);
    gibbs.StateLines.Write(stream);
    // A buffer name without its buffer gets an empty record.
    const CVXGibbsResultLines empty;
    for (int b = 0; b < gibbs.BufferNames.GetSize(); ++b)
        (b < gibbs.Buffers.size() ? gibbs.Buffers[b] : empty).Write(stream);
}

bool readStatesAndBuffers(ChunkedDataStream& stream, CVXGibbs& gibbs)
{
    const qint32 active = record::read<qint32>(stream);
    gibbs.StateNames.Read(stream);
    gibbs.BufferNames.Read(stream);
    if (!record::inOrder(stream)) return false;
    emit gibbs.bufferNamesChanged();
    if (active < -1 || active >= gibbs.BufferNames.GetSize()) return false;
    gibbs.ActiveBuffer = active;
    if (!gibbs.StateLines.Read(stream, &gibbs)) return false;
    gibbs.Buffers.resize(gibbs.BufferNames.GetSize());
    for (CVXGibbsResultLines& lines : gibbs.Buffers)
        if (!record::inOrder(stream) || !lines.Read(stream, &gibbs)) return false;
    return record::inOrder(stream);
}

bool readPhases(ChunkedDataStream& stream, CVXGibbs& gibbs)
{
    // The caller hands over a system without phases; any left are deleted
    // rather than orphaned.
    gibbs.DeletePhaseList();
    gibbs.NumActivePhases = 0;
    gibbs.NumPhases = 0;

    CVXPhase* last = nullptr;
    bool ok = true;
    while (record::read<qint32>(stream) != 0 && record::inOrder(stream)) {
        auto* phase = new CVXPhase(&gibbs);
        CVXPhaseHandle& link = last ? last->Next : gibbs.PhaseList;
        link = phase;
        if (!phase->Read(stream, &gibbs, gibbs.DataMgr)) {
            // A half-read phase must not stay in the list: nothing could use it.
            link.clear();
            delete phase;
            ok = false;
            break;
        }
        last = phase;
        phase->SetupMagneticModel();
        ++gibbs.NumActivePhases;
        ++gibbs.NumPhases;
    }
    emit gibbs.phaseNamesChanged();
    return ok && record::inOrder(stream);
}

// A counted list of records: each place gets a new record made by `make`,
// which reads itself. False at the first failure (what was read stays).
template <class T, class Make>
bool readRecords(ChunkedDataStream& stream, myCArray<T*>& list, Make make)
{
    const qint64 n = record::readCount(stream, kMinRecordBytes);
    if (n < 0) return false;
    deleteAll(list);
    for (qint64 i = 0; i < n; ++i) {
        std::unique_ptr<T> item = make();
        if (!item->Read(stream) || !record::inOrder(stream)) return false;
        append(list, std::move(item));
    }
    return true;
}

template <class T>
void writeRecords(ChunkedDataStream& stream, const myCArray<T*>& list)
{
    *stream.stream << static_cast<qint32>(list.GetSize());
    for (int i = 0; i < list.GetSize(); ++i) list[i]->Write(stream);
}

// Domains, transformations, function names, tables, old-style variables and
// functions, with the steps the reader takes between them.
void writeOwnedRecords(ChunkedDataStream& stream, const CVXGibbs& gibbs)
{
    QDataStream& out = *stream.stream;
    writeRecords(stream, gibbs.PrecipitationDomains);
    out << qint32(0) << qint32(0);
    writeRecords(stream, gibbs.Transformations);
    gibbs.FunctionNames.Write(stream);
    gibbs.FunctionComments.Write(stream);
    writeRecords(stream, gibbs.GlobalTables);
    myCArray<CVXString>().Write(stream); // old-style user variables: none
    writeRecords(stream, gibbs.Functions);
}

bool readOwnedRecords(ChunkedDataStream& stream, CVXGibbs& gibbs)
{
    CVXGibbs* const self = &gibbs;
    if (!readRecords(stream, gibbs.PrecipitationDomains, [self] { return std::make_unique<CVXPrecipitationDomain>(self); }))
        return false;
    for (int i = 0; i < gibbs.PrecipitationDomains.GetSize(); ++i) {
        gibbs.PrecipitationDomains[i]->NormalizeComposition(2);
        gibbs.PrecipitationDomains[i]->FinishRead();
    }
    emit gibbs.precipitationDomainsChanged();

    record::read<qint32>(stream);
    if (record::read<qint32>(stream) != 0) record::read<qint32>(stream);

    // A count of 0 keeps the transformations there are.
    const qint64 transformations = record::readCount(stream, kMinRecordBytes);
    if (transformations < 0) return false;
    if (transformations > 0) deleteAll(gibbs.Transformations);
    for (qint64 i = 0; i < transformations; ++i) {
        auto transformation = std::make_unique<CVXSolidTransformation>(self);
        if (!transformation->Read(stream) || !record::inOrder(stream)) return false;
        append(gibbs.Transformations, std::move(transformation));
    }

    gibbs.FunctionNames.Read(stream);
    gibbs.FunctionComments.Read(stream);
    if (!record::inOrder(stream)) return false;
    if (!readRecords(stream, gibbs.GlobalTables, [] { return std::make_unique<CVXGlobalTable>(); })) return false;

    myCArray<CVXString> oldNames;
    oldNames.Read(stream);
    for (int i = 0; i < oldNames.GetSize() && record::inOrder(stream); ++i) {
        const double value = record::read<double>(stream);
        if (!record::inOrder(stream)) break;
        CVXGibbsVariable variable;
        variable.name = oldNames[i].GetString();
        variable.values.insert(0, value);
        gibbs.Variables.append(variable);
    }
    if (!record::inOrder(stream)) return false;

    if (!readRecords(stream, gibbs.Functions, [self] {
            auto function = std::make_unique<CVXFunction>();
            function->SetContext(self);
            return function;
        }))
        return false;
    for (int i = 0; i < gibbs.PrecipitationDomains.GetSize(); ++i) {
        gibbs.PrecipitationDomains[i]->ResolveTrapPrecipitates();
        gibbs.PrecipitationDomains[i]->UpdateTrapping();
    }
    return true;
}

// ---- settings of the kinetic run, TTP runs and composition (fixed part) ----

bool streamSettings(Fields& io, CVXGibbs& g, std::int32_t& oldHeatTreatmentIndex)
{
    ChunkedDataStream& stream = io.stream();
    io.ignored(qint32(0));
    io({&g.SimulationEndTime, &g.ManualTimeStep});
    io(g.AutomaticTimeStep);
    io({&g.InitialTimeStep, &g.MaximumTimeStep});
    io(g.TemperatureControl);
    io(g.IsothermalTemperature);
    io.ignored(kFixedPartMark);
    for (std::int32_t* v : {&g.KineticTemperaturesInCelsius, &g.UpdateEvery, &g.StoreEveryCount, &g.StartFlags,
                            &g.StartStateIndex})
        io(*v);
    io.ignored(qint32(0));
    io.ignored(0.0);
    io(g.NucleationScaleFactor);
    io.ignored(0.0);
    io.ignored(qint32(0));
    io({&g.MaxInitialNucleationDensity, &g.MaxElementContentChangeByNucleation, &g.MaxRadiusChangeGrowth,
        &g.MaxRadiusChangeShrink, &g.MaxVolumeChangeGrowth, &g.MaxVolumeChangeShrink,
        &g.MaxElementContentChangeInPrecipitate, &g.MaxElementContentChangeInMatrix, &g.MaxDfmChange,
        &g.UnnamedLimit2});
    io.ignored(0.0, 3);
    io({&g.MaxTemperatureChangePerStep, &g.KeptSetting});
    for (std::int32_t* v : {&g.KeptSwitch, &g.ActiveState, &g.StoreEveryMode}) io(*v);
    io.ignored(qint32(0), 2);
    io({&g.TimeStepIncreaseFactor, &g.MaxNucleationDensityIncreaseRate, &g.TemperatureGradient,
        &g.SimulationEndTemperature, &g.MaxEcdfChangeReduction});
    if (!io.ok()) return false;

    if (io.writing()) {
        g.TTPBuffer.Write(stream);
        g.WriteCompositionBlock(stream);
    } else if (!g.TTPBuffer.Read(stream) || !record::inOrder(stream) || !g.ReadCompositionBlock(stream)) {
        return false;
    }
    io({&g.TTPEndTime, &g.TTPStartTemperature, &g.TTPStopTemperature, &g.TTPDeltaT});
    io(g.TTPContinuousCooling);
    io({&g.TTPMinTDot, &g.TTPMaxTDot, &g.TTPDeltaTDotFactor, &g.TTPStopFraction, &g.StoreEveryLog,
        &g.StoreEveryLinear});
    io.ignored(0.0);
    io.ignored(qint32(0), 2);
    if (!io.ok()) return false;

    // The reference phase by name, then chosen again.
    CVXString reference = io.writing() ? referenceName(g, g.RefPhase) : CVXString();
    qint32 hasReference = reference.IsEmpty() ? 0 : 1;
    io(hasReference);
    if (hasReference != 0) io(reference);
    if (!io.ok()) return false;
    if (!io.writing()) {
        pointAt(g, g.RefPhase, reference);
        g.SelectReferencePhase();
    }

    io.ignored(qint32(0));
    for (std::int32_t* v : {&g.UseWeightedDiffusion, &g.UseKineticAccelerator, &g.UseOscillationDamping}) io(*v);
    oldHeatTreatmentIndex = 0;
    io(oldHeatTreatmentIndex);
    io.ignored(qint32(0), 6);
    io.ignored(qint32(1), 5);
    io({&g.StopNucleationFraction, &g.MassBalanceTolerance});
    io.ignored(0.0, 5);
    io.ignored(1.0, 4);
    if (!io.ok()) return false;

    // Settings that a zero would break are kept from older files' zeros.
    if (!io.writing()) {
        if (g.MaxEcdfChangeReduction <= 0.0) g.MaxEcdfChangeReduction = 0.01;
        if (g.StoreEveryLog <= 0.0) g.StoreEveryLog = 1.5;
        if (g.StoreEveryLinear <= 0.0) g.StoreEveryLinear = 1.0;
    }
    return true;
}

// ---- optional items ----

void writeCompositionTables(ChunkedDataStream& stream, const CVXGibbs& g)
{
    QDataStream& out = *stream.stream;
    out << static_cast<qint32>(g.CompositionTables.GetSize());
    for (int t = 0; t < g.CompositionTables.GetSize(); ++t) {
        const CVXCompositionTable& table = g.CompositionTables[t];
        out << static_cast<qint32>(table.Values.GetSize());
        for (int i = 0; i < table.Values.GetSize(); ++i) out << table.Values[i];
        out << static_cast<qint32>(table.Unit);
        table.Name.Write(stream);
        out << qint32(1) << static_cast<qint32>(table.ReferenceElement) << qint32(0);
    }
    out << static_cast<qint32>(g.ActiveCompositionTable);
}

bool readCompositionTables(ChunkedDataStream& stream, CVXGibbs& g)
{
    const qint64 n = record::readCount(stream, kMinCompositionTableBytes);
    if (n < 0) return false;
    myCArray<CVXCompositionTable> tables;
    tables.SetSize(static_cast<int>(n));
    for (int t = 0; t < tables.GetSize(); ++t) {
        CVXCompositionTable& table = tables[t];
        const qint64 values = record::readCount(stream, sizeof(double));
        if (values < 0) return false;
        table.Values.SetSize(static_cast<int>(values));
        for (int i = 0; i < table.Values.GetSize(); ++i) table.Values[i] = record::read<double>(stream);
        table.Unit = record::read<qint32>(stream);
        table.Name.Read(stream);
        if (record::read<qint32>(stream) != 0) {
            table.ReferenceElement = record::read<qint32>(stream);
            record::read<qint32>(stream);
        } else {
            table.ReferenceElement = -1;
        }
        if (!record::inOrder(stream)) return false;
    }
    const qint32 active = record::read<qint32>(stream);
    if (!record::inOrder(stream)) return false;
    g.CompositionTables = std::move(tables);
    g.ActiveCompositionTable = active;
    return true;
}

void writeCompositionControls(ChunkedDataStream& stream, const CVXGibbs& g)
{
    QDataStream& out = *stream.stream;
    out << static_cast<qint32>(g.CompositionControl.GetSize());
    for (int i = 0; i < g.CompositionControl.GetSize(); ++i) {
        const CVXFunction* control = g.CompositionControl[i];
        out << qint32(control ? 1 : 0);
        if (control) control->Write(stream);
    }
}

bool readCompositionControls(ChunkedDataStream& stream, CVXGibbs& g)
{
    const qint64 n = record::readCount(stream, kMinRecordBytes);
    if (n < 0) return false;
    deleteAll(g.CompositionControl);
    g.CompositionControl.SetSize(static_cast<int>(n));
    for (int i = 0; i < g.CompositionControl.GetSize(); ++i) g.CompositionControl[i] = nullptr;
    for (int i = 0; i < g.CompositionControl.GetSize() && record::inOrder(stream); ++i) {
        if (record::read<qint32>(stream) == 0) continue;
        auto control = std::make_unique<CVXFunction>();
        control->SetContext(&g);
        control->Read(stream);
        g.CompositionControl[i] = control.release();
    }
    return record::inOrder(stream);
}

// The run's heat treatment once the heat treatments were read: by index in
// old files, else by the name (a pointer into the old list must not survive
// the list).
void resolveHeatTreatment(CVXGibbs& g, std::int32_t oldIndex)
{
    if (oldIndex >= 0 && oldIndex < g.HeatTreatments.GetSize()) {
        g.HeatTreatment = g.HeatTreatments[oldIndex];
        g.HeatTreatmentName = g.HeatTreatment->name;
    } else {
        g.HeatTreatment = CVXHeatTreatment::Find(g, g.HeatTreatmentName.GetString());
    }
}

// Item 72 + `item`; false when the stream failed.
bool streamOptionalItem(Fields& io, CVXGibbs& g, int item, std::int32_t oldHeatTreatmentIndex)
{
    ChunkedDataStream& stream = io.stream();
    const bool w = io.writing();
    switch (item + 72) {
    case 72:
        if (w) {
            writeRecords(stream, g.HeatTreatments);
        } else {
            CVXGibbs* const self = &g;
            g.HeatTreatment = nullptr;
            if (!readRecords(stream, g.HeatTreatments, [self] { return std::make_unique<CVXHeatTreatment>(self); }))
                return false;
            resolveHeatTreatment(g, oldHeatTreatmentIndex);
        }
        break;
    case 73:
        if (w) {
            g.StringVariableNames.Write(stream);
            g.StringVariableValues.Write(stream);
        } else {
            g.StringVariableNames.Read(stream);
            g.StringVariableValues.Read(stream);
        }
        break;
    case 74:
        io.expression(g.EpsDot, g);
        io({&g.Displacement, &g.PlasticStrainRate, &g.MaxVacancySiteFractionChange});
        break;
    case 75:
        if (w) {
            writeRecords(stream, g.GlobalArrays);
        } else {
            const bool ok = readRecords(stream, g.GlobalArrays, [] { return std::make_unique<CVXGlobalArray>(); });
            emit g.arraysChanged();
            if (!ok) return false;
        }
        break;
    case 76: io(g.MaxDislocationDensityChange); break;
    case 77: io(g.MaxSubgrainDiameterChange); break;
    case 78: io(g.MaxGrainDiameterChange); break;
    case 79:
        if (w)
            writeCompositionControls(stream, g);
        else if (!readCompositionControls(stream, g))
            return false;
        io(g.MaxElementContentChangeByCompositionControl);
        break;
    case 80: io(g.MinDfmForGrowthCorrection); break;
    case 81: io(g.MaxDfmChangeDueToIsFactor); break;
    case 82: io(g.UnnamedLimit1); break;
    case 83: io(g.MaxPartitioningRatioChange); break;
    case 84: {
        // Old files chose the run's heat treatment by index; the name then
        // only follows that choice.
        CVXString name = g.HeatTreatmentName;
        io(name);
        if (!w && io.ok() && oldHeatTreatmentIndex == -1) {
            g.HeatTreatmentName = name;
            g.HeatTreatment = CVXHeatTreatment::Find(g, name.GetString());
        }
        break;
    }
    case 85: io(g.TemperatureOffset); break;
    case 86: io(g.MaxRecrystallisedFractionChange); break;
    case 87: io(g.MaxDislocationDensityChange2); break;
    case 88: io(g.MaxRecrystallisedFractionChangeNucleation); break;
    case 89: io(g.NegativeDfmDiffusionReduction); break;
    case 90: io({&g.MaxGrainDiameterChangeGrowth, &g.MaxGrainDiameterChangeShrink}); break;
    case 91: io({&g.MaxVolumeFractionOnDissolve, &g.MaxStandardDeviationChange}); break;
    case 92:
        io({&g.MaxRecrystallisationInitialNucleationDensity, &g.MaxRecrystallisationDensityIncreaseFactor});
        break;
    case 93: io(g.AccumulatedEquivalentStrain); break;
    case 94: io(g.MaxAccumulatedStrainChange); break;
    case 95:
        if (!g.SimpleMse) g.SimpleMse = std::make_unique<core::SimpleMse>(g);
        if (!(w ? g.SimpleMse->Write(stream) : g.SimpleMse->Read(stream))) return false;
        break;
    case 96:
        io.expression(g.StressLoad, g);
        io(g.DynamicStressLoad);
        break;
    case 97: io(g.MaxStressLoadFractionChangeRelaxation); break;
    case 98:
        if (w)
            writeCompositionTables(stream, g);
        else if (!readCompositionTables(stream, g))
            return false;
        break;
    case 99: io(g.AccumulatedPlasticStrain); break;
    case 100: io({&g.ElasticStrain, &g.ElasticStrainRate, &g.MaxStressLoadFractionChangeDisplacement}); break;
    case 101: io(g.IgnoreDatabaseTemperatureLimits); break;
    case 102: io(g.StepElementMode); break;
    case 103: io(g.GrainSizeClasses); break;
    default: break;
    }
    return io.ok();
}

// ---- trailing chunks ----

void writeTrailingChunks(ChunkedDataStream& stream, const CVXGibbs& g)
{
    QDataStream& out = *stream.stream;
    const auto chunk = [&](qint64 id, auto&& content) {
        ChunkedDataStream::ChunkHandle handle;
        ChunkedDataStream::BeginChunk(handle, id, stream);
        content();
    };
    chunk(kTwinFractionChunk, [&] { out << g.MaxTwinFractionChange; });
    chunk(kInterstitialVacancyChunk, [&] { out << g.MaxInterstitialVacancyChange; });
    chunk(kVariablesChunk, [&] {
        out << static_cast<qint32>(g.Variables.size());
        for (const CVXGibbsVariable& v : g.Variables) out << v.name << v.registered << v.values;
    });
    chunk(kMinParticlesChunk, [&] { out << g.MinParticlesToNucleate; });
}

// Replaces the list only when the whole list was read.
bool readVariables(ChunkedDataStream& stream, QList<CVXGibbsVariable>& variables)
{
    const qint64 n = record::readCount(stream, kMinVariableBytes);
    if (n < 0) return false;
    QList<CVXGibbsVariable> read;
    QDataStream& in = *stream.stream;
    for (qint64 i = 0; i < n && record::inOrder(stream); ++i) {
        CVXGibbsVariable v;
        in >> v.name >> v.registered >> v.values;
        read.append(std::move(v));
    }
    if (!record::inOrder(stream)) return false;
    variables = std::move(read);
    return true;
}

bool readTrailingChunks(ChunkedDataStream& stream, CVXGibbs& g)
{
    Fields io(stream, false);
    if (OptionalChunkFollows(stream, kTwinFractionChunk)) io(g.MaxTwinFractionChange);
    if (io.ok() && OptionalChunkFollows(stream, kInterstitialVacancyChunk)) io(g.MaxInterstitialVacancyChange);
    if (io.ok() && OptionalChunkFollows(stream, kVariablesChunk) && !readVariables(stream, g.Variables)) return false;
    if (io.ok() && OptionalChunkFollows(stream, kMinParticlesChunk)) io(g.MinParticlesToNucleate);
    return io.ok();
}

} // namespace

bool CVXGibbs::Write(ChunkedDataStream& stream)
{
    QDataStream& out = *stream.stream;

    out << static_cast<qint32>(OwnsSolverWorkArea) << Temperature << Pressure;
    writeStatesAndBuffers(stream, *this);
    forEachPhase(*this, [&](CVXPhase& phase) {
        out << qint32(1);
        phase.Write(stream);
    });
    out << qint32(0);
    writeOwnedRecords(stream, *this);
    out << 0.0 << 0.0;

    writeStatesAndBuffers(stream, *this);
    CurrentLine.Write(stream);
    out << static_cast<qint32>(searchIterations) << static_cast<qint32>(searchElement)
        << static_cast<qint32>(searchOption) << static_cast<qint32>(t0SearchOption);
    out << searchTemperatureLimit << t0SearchOffset;
    referenceName(*this, SearchTargetPhaseHandle).Write(stream);
    referenceName(*this, SearchParentPhaseHandle).Write(stream);

    Fields io(stream, true);
    std::int32_t oldHeatTreatmentIndex = 0;
    streamSettings(io, *this, oldHeatTreatmentIndex);
    for (int item = 0; item < kNumOptionalItems; ++item) {
        out << qint32(1);
        streamOptionalItem(io, *this, item, oldHeatTreatmentIndex);
    }
    out << qint32(0);
    writeTrailingChunks(stream, *this);
    return out.status() == QDataStream::Ok;
}

bool CVXGibbs::Read(ChunkedDataStream& stream)
{
    if (!stream.stream || !DataMgr) return false;

    // Who owns the solver work area follows the system's role (the default
    // system owns its own, a node shares its group's), never the file: a
    // node that believed it owned the shared area would free it on reset.
    record::read<qint32>(stream);
    const double T = record::read<double>(stream);
    const double p = record::read<double>(stream);
    if (!record::inOrder(stream)) return false;
    Temperature = T;
    Pressure = p;
    LastEvalTemperature = -1.0;
    LastEvalPressure = -1.0;

    if (!readStatesAndBuffers(stream, *this) || !readPhases(stream, *this) || !readOwnedRecords(stream, *this))
        return false;
    record::read<double>(stream);
    record::read<double>(stream);
    if (!record::inOrder(stream) || !readStatesAndBuffers(stream, *this)) return false;

    // The phases are bound to the database again; their stored rows stay.
    {
        const LinkingFromStreamScope linking;
        LinkSystem(0, true);
    }
    if (!CurrentLine.Read(stream, this)) return false;
    CurrentLine.LoadLine(0, *this);
    SetupEquilibriumVariables();
    CalcGibbsEnergies();
    CalcSystemChemicalPotentials();

    Fields io(stream, false);
    for (std::int32_t* v : {&searchIterations, &searchElement, &searchOption, &t0SearchOption}) io(*v);
    io({&searchTemperatureLimit, &t0SearchOffset});
    CVXString target;
    CVXString parent;
    io(target);
    io(parent);
    if (!io.ok()) return false;
    pointAt(*this, SearchTargetPhaseHandle, target);
    pointAt(*this, SearchParentPhaseHandle, parent);
    // The energies above evaluated every function at the read temperature.
    forEachPhase(*this, [&](CVXPhase& phase) {
        phase.CalcDiffusionData();
        phase.CalcPhysicalData();
        phase.KinMgr.BindPhaseNames();
    });
    DensityParameterIndex = DataMgr->GetPhysicalParameterIndex("DP");

    std::int32_t oldHeatTreatmentIndex = 0;
    if (!streamSettings(io, *this, oldHeatTreatmentIndex)) return false;
    // Version 0 means no file is being read (a copy within the process).
    const std::int32_t version = CurrentReadFileVersion;
    if (version <= 0 || version > kLastVersionWithHeatTreatmentIndex) oldHeatTreatmentIndex = -1;

    // The part ends with a marker 0; another item after the last one known
    // is corrupt data.
    for (int item = 0;; ++item) {
        const qint32 marker = record::read<qint32>(stream);
        if (!io.ok()) return false;
        if (marker == 0) break;
        if (item >= kNumOptionalItems) {
            stream.stream->setStatus(QDataStream::ReadCorruptData);
            return false;
        }
        if (!streamOptionalItem(io, *this, item, oldHeatTreatmentIndex)) return false;
    }
    if (!readTrailingChunks(stream, *this)) return false;

    UpdateActiveBufferHeader(1);
    CurrentLine.LoadLine(0, *this);
    // Nothing evaluated while reading counts as evaluated at the restored
    // conditions: the next calculation evaluates every phase again.
    LastEvalTemperature = -1.0;
    LastEvalPressure = -1.0;
    emit tableNamesChanged();
    emit variablesChanged();
    emit functionNamesChanged();
    return true;
}
