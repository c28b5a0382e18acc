// The stream form of a phase inside its Gibbs system's record. Only what the
// databases cannot give again is stored; the constituent tables, the numbering
// of the unknowns and the work arrays are rebuilt from the database record
// while reading.

#include "phase/CVXPhase.h"

#include "database/CVXDataMgr.h"
#include "database/TThermFktMgr.h"
#include "expr/record_stream.h"
#include "gibbs/CVXGibbs.h"
#include "phase/linking_from_stream.h"

#include "ChunkedDataStream.h"

#include <QDataStream>

#include <memory>

namespace {

namespace record = core::expr::record;

// The smallest manager record: an empty name and a count.
constexpr qint64 kMinManagerBytes = 1 + sizeof(qint32);

void writeRaw(QDataStream& out, const char* bytes, int n) { out.writeRawData(bytes, n); }

// A fixed text field; the last byte is forced to the terminator, whatever the
// file holds, so the field is always a zero-terminated text.
void readText(ChunkedDataStream& stream, char* field, int n)
{
    ChunkedDataStream::SkipUnknownChunks(stream.version, *stream.stream);
    if (stream.stream->readRawData(field, n) != n) stream.stream->setStatus(QDataStream::ReadPastEnd);
    field[n - 1] = '\0';
}

// An int32 marker that announces one int32 to drop when it is not 0.
void skipMarkedInt(ChunkedDataStream& stream)
{
    if (record::read<qint32>(stream) != 0) record::read<qint32>(stream);
}

// A marker (1 with the full name of the phase, else 0) for a phase reference.
void writeReference(ChunkedDataStream& stream, const common::null::Tracker<CVXPhase>& reference)
{
    CVXPhase* phase = reference.unchecked();
    *stream.stream << qint32(phase ? 1 : 0);
    if (phase) CVXString(phase->GetName(0).toLatin1().constData()).Write(stream);
}

// Points the reference at the phase of that exact name in the system; an
// unknown name, or marker 0, leaves it on no phase.
void readReference(ChunkedDataStream& stream, CVXGibbs& gibbs, common::null::Tracker<CVXPhase>& reference)
{
    reference.clear();
    if (record::read<qint32>(stream) == 0) return;
    CVXString name;
    name.Read(stream);
    if (record::inOrder(stream) && !name.IsEmpty())
        reference = gibbs.GetPhaseHandleByName(name.GetString(), true).unchecked();
}

template <class T>
void writeArray(QDataStream& out, const myCArray<T>& values)
{
    out << static_cast<qint32>(values.GetSize());
    for (int i = 0; i < values.GetSize(); ++i) out << values[i];
}

// A counted array into a per-element array of `size` entries: stored values
// beyond the size are dropped, missing ones stay 0, so the array always
// matches the system's elements whatever count the file holds.
template <class T>
void readArray(ChunkedDataStream& stream, myCArray<T>& values, int size)
{
    const qint64 n = record::readCount(stream, sizeof(T));
    values.SetSize(0);
    values.SetSize(size);
    for (qint64 i = 0; i < n && record::inOrder(stream); ++i) {
        const T value = record::read<T>(stream);
        if (i < size) values[static_cast<int>(i)] = value;
    }
}

void writeManagers(ChunkedDataStream& stream, const myCArray<TThermFktMgr*>& managers)
{
    *stream.stream << static_cast<qint32>(managers.GetSize());
    const TThermFktMgr empty;
    for (int i = 0; i < managers.GetSize(); ++i) (managers[i] ? *managers[i] : empty).Write(stream);
}

bool readManagers(ChunkedDataStream& stream, myCArray<TThermFktMgr*>& managers)
{
    const qint64 n = record::readCount(stream, kMinManagerBytes);
    if (n < 0) return false;
    managers.SetSize(static_cast<int>(n));
    for (int i = 0; i < managers.GetSize(); ++i) managers[i] = nullptr;
    for (int i = 0; i < managers.GetSize(); ++i) {
        auto manager = std::make_unique<TThermFktMgr>();
        if (!manager->Read(stream) || !record::inOrder(stream)) return false;
        managers[i] = manager.release();
    }
    return true;
}

} // namespace

int CVXPhase::Write(ChunkedDataStream& stream)
{
    QDataStream& out = *stream.stream;

    // 1-13: the database record.
    out << qint32(DBPhase.Tag) << qint32(DBPhase.TextIndex);
    writeRaw(out, DBPhase.Name, CVXDBPhase::kNameSize);
    writeRaw(out, DBPhase.Description, CVXDBPhase::kTextSize);
    writeRaw(out, DBPhase.Options, CVXDBPhase::kNameSize);
    out << qint32(DBPhase.NumSublattices);
    for (double sites : DBPhase.Sites) out << sites;
    out << DBPhase.StructureFactor << qint32(DBPhase.Selected) << qint32(DBPhase.SelectedAtRead)
        << qint32(DBPhase.Possible) << qint32(DBPhase.DisorderedIndex);
    out << qint32(1) << qint32(DBPhase.Model) << qint32(0);

    // 14, 15
    const TThermFktMgr none;
    (ThermFunctions ? *ThermFunctions : none).Write(stream);
    out << qint32(0);

    // 16-23
    out << MagneticAlpha;
    writeArray(out, MagneticAlpha2);
    out << qint32(CompositionSetNumber) << qint32(Kind) << qint32(PrecipitateNumber) << f << qint32(flags)
        << qint32(0);

    // 24-29
    CVXString majors;
    GetConstituentsText(majors, 7);
    majors.Write(stream);
    writeArray(out, IsFixedElementType);
    writeArray(out, Fixed_X);
    out << FixedFormulaUnits;
    KinMgr.Write(stream);
    out << qint32(0);

    // 30-36
    StateLines.Write(stream);
    BufferLines.Write(stream);
    out << qint32(0);
    writeReference(stream, Parent);
    for (const CVXPhaseResultLines& lines : BufferLineSets) lines.Write(stream);
    out << qint32(0) << qint32(0);

    // 37
    out << qint32(1) << qint32(NeuralNetworkAlias) << qint32(1);
    SiteShareExpression.Write(stream);
    out << qint32(SplitSublattice) << SplitSites;
    out << qint32(1) << 0.0 << 0.0;
    CVXFunction().Write(stream);
    CVXFunction().Write(stream);
    out << qint32(0);

    // 38, 39
    writeManagers(stream, DiffusionFunctions);
    writeManagers(stream, PhysicalFunctions);

    // 40
    out << qint32(1);
    writeReference(stream, OriginalParent);
    out << qint32(0);
    return 1;
}

int CVXPhase::Read(ChunkedDataStream& stream, CVXGibbs* gibbs, CVXDataMgr* dataMgr)
{
    if (!gibbs || !dataMgr || !stream.stream) return 0;

    // 1: the database record, as the constructor's copy would start it.
    CVXDBPhase db;
    db.Tag = record::read<qint32>(stream);
    db.TextIndex = record::read<qint32>(stream);
    readText(stream, db.Name, CVXDBPhase::kNameSize);
    readText(stream, db.Description, CVXDBPhase::kTextSize);
    readText(stream, db.Options, CVXDBPhase::kNameSize);
    db.NumSublattices = record::read<qint32>(stream);
    for (double& sites : db.Sites) sites = record::read<double>(stream);
    db.StructureFactor = record::read<double>(stream);
    db.Selected = record::read<qint32>(stream);
    db.SelectedAtRead = record::read<qint32>(stream);
    db.Possible = record::read<qint32>(stream);
    db.DisorderedIndex = record::read<qint32>(stream);
    if (record::read<qint32>(stream) != 0) {
        db.Model = record::read<qint32>(stream);
        skipMarkedInt(stream);
    }
    if (!record::inOrder(stream) || db.NumSublattices < 1 || db.NumSublattices > CVXDBPhase::kMaxSublattices)
        return 0;

    // 2, 3
    if (SetupFromDBPhase(db, dataMgr, gibbs) < 0) return 0;
    delete ThermFunctions;
    ThermFunctions = new TThermFktMgr();
    if (!ThermFunctions->Read(stream)) return 0;
    // Protected functions come without their ranges; the open database has them.
    if (!dataMgr->RebindProtected(*ThermFunctions)) return 0;

    // 4, 5
    if (record::read<qint32>(stream) != 0) CVXString().Read(stream);
    if (!record::inOrder(stream)) return 0;
    {
        const LinkingFromStreamScope linking;
        if (SetupPhase(0) == 0) return 0;
    }
    SetupVariableIndex(0);

    // 6
    const int n = gibbs->GetNumElements();
    MagneticAlpha = record::read<double>(stream);
    readArray(stream, MagneticAlpha2, n);
    CompositionSetNumber = record::read<qint32>(stream);
    Kind = record::read<qint32>(stream);
    PrecipitateNumber = record::read<qint32>(stream);
    f = record::read<double>(stream);
    flags = static_cast<std::uint32_t>(record::read<qint32>(stream));
    skipMarkedInt(stream);

    // 7
    CVXString majors;
    majors.Read(stream);
    if (!record::inOrder(stream) || SetupConstituents(majors.GetString(), 0) < 0) return 0;

    // 8
    readArray(stream, IsFixedElementType, n);
    readArray(stream, Fixed_X, n);
    FixedFormulaUnits = record::read<double>(stream);
    if (!record::inOrder(stream) || !KinMgr.Read(stream)) return 0;
    skipMarkedInt(stream);

    // 9
    if (!StateLines.Read(stream) || !record::inOrder(stream)) return 0;
    StateLines.LoadLine(0, *this);
    if (!BufferLines.Read(stream) || !record::inOrder(stream)) return 0;
    // The current values a state or workspace file was written with are the
    // current-line record (the system stores them there before writing):
    // they win over state row 0, which may hold nothing or an older state.
    if (BufferLines.IsStored(0)) BufferLines.LoadLine(0, *this);
    record::read<qint32>(stream);

    // 10, 11
    readReference(stream, *gibbs, Parent);
    BufferLineSets.clear();
    BufferLineSets.resize(static_cast<std::size_t>(gibbs->Buffers.size()));
    for (CVXPhaseResultLines& lines : BufferLineSets)
        if (!record::inOrder(stream) || !lines.Read(stream)) return 0;

    // 12
    record::read<qint32>(stream);
    record::read<qint32>(stream);
    if (record::read<qint32>(stream) != 0) {
        NeuralNetworkAlias = record::read<qint32>(stream);
        if (record::read<qint32>(stream) != 0) {
            SiteShareExpression.SetContext(gibbs);
            SiteShareExpression.Read(stream);
            SplitSublattice = record::read<qint32>(stream);
            SplitSites = record::read<double>(stream);
            if (SplitSublattice < -1 || SplitSublattice >= DBPhase.NumSublattices) return 0;
            if (record::read<qint32>(stream) != 0) {
                record::read<double>(stream);
                record::read<double>(stream);
                CVXFunction dropped;
                dropped.Read(stream);
                dropped.Read(stream);
                skipMarkedInt(stream);
            }
        }
    }
    if (!record::inOrder(stream)) return 0;

    // 13
    RemoveDiffusionData();
    RemovePhysicalData();
    if (!readManagers(stream, DiffusionFunctions) || !readManagers(stream, PhysicalFunctions)) return 0;
    for (const myCArray<TThermFktMgr*>* managers : {&DiffusionFunctions, &PhysicalFunctions})
        for (int i = 0; i < managers->GetSize(); ++i)
            if ((*managers)[i] && !dataMgr->RebindProtected(*(*managers)[i])) return 0;

    // 14
    if (record::read<qint32>(stream) != 0) {
        readReference(stream, *gibbs, OriginalParent);
        skipMarkedInt(stream);
    }
    if (!record::inOrder(stream)) return 0;

    // 15
    KinMgr.FinishRead();
    return 1;
}
