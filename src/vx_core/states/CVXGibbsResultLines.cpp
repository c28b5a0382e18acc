#include "states/CVXGibbsResultLines.h"

#include "gibbs/CVXGibbs.h"
#include "phase/CVXPhase.h"
#include "states/result_lines_stream.h"

#include "io/category.h"
#include "io/print.h"

#include "CVXString.h"

#include <algorithm>

CVXGibbsResultLines::CVXGibbsResultLines()
    : StepSolPhaseHandle([] { return QStringLiteral("GibbsResultLines step sol"); }),
      StepParentT0PhaseHandle([] { return QStringLiteral("GibbsResultLines parent t0"); }),
      StepDepT0PhaseHandle([] { return QStringLiteral("GibbsResultLines dep t0"); })
{
}

CVXGibbsResultLines::CVXGibbsResultLines(const CVXGibbsResultLines& other) = default;
CVXGibbsResultLines& CVXGibbsResultLines::operator=(const CVXGibbsResultLines& other) = default;

CVXGibbsResultLines::~CVXGibbsResultLines() { RemoveAllLines(); }

std::vector<QList<double>*> CVXGibbsResultLines::ValueLists()
{
    return {&TB, &TE, &P, &StepValues, &SIM_DT, &SIM_ACT, &DISPLACEMENT, &EPS_ELASTIC, &ACC_EPS, &ACC_EPS_EQU,
            &EPS_DOT_EL, &EPS_DOT_PL, &DYN_STRESS_LOAD};
}

std::vector<const QList<double>*> CVXGibbsResultLines::ValueLists() const
{
    return {&TB, &TE, &P, &StepValues, &SIM_DT, &SIM_ACT, &DISPLACEMENT, &EPS_ELASTIC, &ACC_EPS, &ACC_EPS_EQU,
            &EPS_DOT_EL, &EPS_DOT_PL, &DYN_STRESS_LOAD};
}

CVXGibbsResultLines::LineSummary CVXGibbsResultLines::GetLine(int row) const
{
    if (!IsStored(row)) return {};
    return {TB[row] + TE[row], P[row], StepValues[row]};
}

int CVXGibbsResultLines::InsertLine(int row)
{
    if (row < 0) return -1;
    for (QList<double>* list : ValueLists()) {
        while (list->size() < row) list->append(0.0);
        list->insert(row, 0.0);
    }
    while (Composition.size() < row) Composition.append(QList<double>());
    Composition.insert(row, QList<double>());
    while (ReferenceElements.size() < row) ReferenceElements.append(0);
    ReferenceElements.insert(row, -1);
    for (QList<QString>* texts : {&ReferencePhaseNames, &Comments}) {
        while (texts->size() < row) texts->append(QString());
        texts->insert(row, QString());
    }
    numLines = static_cast<std::int32_t>(TB.size());
    return row;
}

int CVXGibbsResultLines::RemoveLine(int row)
{
    if (row < 0 || row >= TB.size()) return 1;
    for (QList<double>* list : ValueLists())
        if (row < list->size()) list->removeAt(row);
    if (row < Composition.size()) Composition.removeAt(row);
    if (row < ReferenceElements.size()) ReferenceElements.removeAt(row);
    for (QList<QString>* texts : {&ReferencePhaseNames, &Comments})
        if (row < texts->size()) texts->removeAt(row);
    numLines = static_cast<std::int32_t>(TB.size());
    return 1;
}

int CVXGibbsResultLines::RemoveAllLines()
{
    for (QList<double>* list : ValueLists()) list->clear();
    Composition.clear();
    ReferenceElements.clear();
    ReferencePhaseNames.clear();
    Comments.clear();
    numLines = 0;
    return 1;
}

int CVXGibbsResultLines::StoreLine(int row, const CVXGibbs& gibbs)
{
    if (row < 0 || row >= TB.size()) return 0;
    const double values[kNumValueLists] = {gibbs.Temperature,       gibbs.TemperatureOffset,   gibbs.Pressure,
                                           gibbs.stepValue,         gibbs.TimeStep,            gibbs.AccumulatedComputationTime,
                                           gibbs.Displacement,      gibbs.ElasticStrain,       gibbs.AccumulatedPlasticStrain,
                                           gibbs.AccumulatedEquivalentStrain, gibbs.ElasticStrainRate,
                                           gibbs.PlasticStrainRate, gibbs.DynamicStressLoad};
    const std::vector<QList<double>*> lists = ValueLists();
    for (int k = 0; k < kNumValueLists; ++k) (*lists[static_cast<size_t>(k)])[row] = values[k];

    ReferencePhaseNames[row] = gibbs.RefPhase ? gibbs.RefPhase->GetName(0) : QString();

    elementCount = gibbs.Elements.GetSize();
    QList<double>& composition = Composition[row];
    while (composition.size() < 2 * elementCount) composition.append(0.0);
    for (int i = 0; i < elementCount; ++i) {
        composition[2 * i] = gibbs.Elements[i].MoleFraction;
        composition[2 * i + 1] = gibbs.Elements[i].WeightPercent;
    }
    ReferenceElements[row] = gibbs.ReferenceElement;
    return 1;
}

int CVXGibbsResultLines::LoadLine(int row, CVXGibbs& gibbs) const
{
    if (row < 0 || row >= TB.size()) return 0;
    const std::vector<const QList<double>*> lists = ValueLists();
    auto value = [&](int k) { return row < lists[static_cast<size_t>(k)]->size() ? (*lists[static_cast<size_t>(k)])[row] : 0.0; };
    gibbs.Temperature = value(0);
    gibbs.TemperatureOffset = value(1);
    gibbs.Pressure = value(2);
    gibbs.stepValue = value(3);
    // Kinetic simulation lines carry the simulation time as their step value.
    if (stepType == 200) gibbs.SimulationTime = gibbs.stepValue;
    gibbs.TimeStep = value(4);
    gibbs.CurrentManualTimeStep = value(4);
    gibbs.AccumulatedComputationTime = value(5);
    gibbs.Displacement = value(6);
    gibbs.ElasticStrain = value(7);
    gibbs.AccumulatedPlasticStrain = value(8);
    gibbs.AccumulatedEquivalentStrain = value(9);
    gibbs.ElasticStrainRate = value(10);
    gibbs.PlasticStrainRate = value(11);
    gibbs.DynamicStressLoad = value(12);

    const QString refPhase = row < ReferencePhaseNames.size() ? ReferencePhaseNames[row] : QString();
    if (!refPhase.isEmpty()) {
        const QByteArray name = refPhase.toLatin1();
        gibbs.RefPhase = gibbs.GetPhaseHandleByName(name.constData(), true).unchecked();
    }

    if (row < Composition.size()) {
        const QList<double>& composition = Composition[row];
        for (int i = 0; i < gibbs.Elements.GetSize() && 2 * i + 1 < composition.size(); ++i) {
            gibbs.Elements[i].MoleFraction = composition[2 * i];
            gibbs.Elements[i].WeightPercent = composition[2 * i + 1];
        }
    }
    if (row < ReferenceElements.size() && ReferenceElements[row] >= 0) gibbs.ReferenceElement = ReferenceElements[row];
    gibbs.HandPhaseConditions();
    gibbs.UpdateComposition(2);
    return 1;
}

namespace vx::states::stream {

bool fail(ChunkedDataStream& stream)
{
    stream.stream->setStatus(QDataStream::ReadCorruptData);
    vx::io::print(vx::io::Error, "*** error *** damaged or truncated state data", vx::io::endl);
    return false;
}

} // namespace vx::states::stream

namespace {

// Step types that name a phase: the solubility step of a phase and the
// T0 step between a parent and a dependent phase.
bool namesStepPhase(std::uint32_t stepType) { return stepType == 100 || stepType == 4; }
constexpr std::uint32_t kT0Step = 6;

QString phaseName(const common::null::Tracker<CVXPhase>& tracker, bool written)
{
    return written && tracker.unchecked() ? tracker.unchecked()->GetName(0) : QString();
}

// Bytes that every line record takes at least: its fixed fields, the
// composition and the closing continuation after the first chain link.
qint64 minLineBytes(qint64 elements) { return 3 * 8 + 16 * elements + 4 + 5 * 8 + 3 * 4 + 4; }

} // namespace

bool CVXGibbsResultLines::Write(ChunkedDataStream& stream) const
{
    using namespace vx::states::stream;
    QDataStream& out = *stream.stream;
    out << stepFlags << static_cast<std::int32_t>(stepType) << stepElement;
    writeLatin1(stream, phaseName(StepSolPhaseHandle, namesStepPhase(stepType)));
    writeLatin1(stream, phaseName(StepParentT0PhaseHandle, stepType == kT0Step));
    writeLatin1(stream, phaseName(StepDepT0PhaseHandle, stepType == kT0Step));
    out << t0StepValue << elementCount << numLines << reserved << weightUnits << rangeStart << rangeStop << stepWidth
        << fixedTemperature << varyGlobalComposition << varyParaConstraints << std::int32_t{0};

    const qint64 compositionLength = 2 * static_cast<qint64>(std::max(elementCount, 0));
    auto at = [](const QList<double>& list, int i) { return i < list.size() ? list[i] : 0.0; };
    for (int i = 0; i < numLines; ++i) {
        out << at(TB, i) << at(P, i) << at(StepValues, i);
        // An empty (or short) composition goes out as zeros, so that the
        // line keeps the length that E announces.
        const QList<double> composition = i < Composition.size() ? Composition[i] : QList<double>();
        for (qint64 k = 0; k < compositionLength; ++k) out << at(composition, static_cast<int>(k));
        out << (i < ReferenceElements.size() ? ReferenceElements[i] : std::int32_t{0});
        out << at(SIM_DT, i) << at(SIM_ACT, i) << at(DISPLACEMENT, i) << at(EPS_DOT_PL, i) << at(EPS_DOT_EL, i);
        out << std::int32_t{0} << std::int32_t{0} << std::int32_t{0};
        for (const QList<double>* chained : {&TE, &ACC_EPS_EQU, &DYN_STRESS_LOAD, &ACC_EPS, &EPS_ELASTIC})
            out << std::int32_t{1} << at(*chained, i);
        out << std::int32_t{0};
    }

    out << static_cast<std::int32_t>(elementFlags.size());
    for (std::int32_t flag : elementFlags) out << flag;
    for (const QList<QString>* texts : {&ReferencePhaseNames, &Comments}) {
        out << numLines;
        for (int i = 0; i < numLines; ++i) writeLatin1(stream, i < texts->size() ? (*texts)[i] : QString());
    }
    out << std::int32_t{0};
    return out.status() == QDataStream::Ok;
}

bool CVXGibbsResultLines::Read(ChunkedDataStream& stream, CVXGibbs* gibbs)
{
    using namespace vx::states::stream;
    CVXGibbsResultLines in;
    if (!in.ReadRecord(stream, gibbs)) {
        *this = CVXGibbsResultLines();
        return fail(stream);
    }
    // The lines of the phases are not part of this record; everything else is replaced.
    *this = in;
    return true;
}

bool CVXGibbsResultLines::ReadRecord(ChunkedDataStream& stream, CVXGibbs* gibbs)
{
    using namespace vx::states::stream;
    stepFlags = readInt(stream);
    stepType = static_cast<std::uint32_t>(readInt(stream));
    stepElement = readInt(stream);
    for (common::null::Tracker<CVXPhase>* tracker : {&StepSolPhaseHandle, &StepParentT0PhaseHandle, &StepDepT0PhaseHandle}) {
        const QString name = readLatin1(stream);
        if (gibbs && !name.isEmpty()) {
            const QByteArray latin1 = name.toLatin1();
            *tracker = gibbs->GetPhaseHandleByName(latin1.constData(), true).unchecked();
        }
    }
    t0StepValue = readDouble(stream);
    elementCount = readInt(stream);
    const std::int32_t lines = readInt(stream);
    reserved = readInt(stream);
    weightUnits = readInt(stream);
    rangeStart = readDouble(stream);
    rangeStop = readDouble(stream);
    stepWidth = readDouble(stream);
    fixedTemperature = readDouble(stream);
    varyGlobalComposition = readInt(stream);
    varyParaConstraints = readInt(stream);
    readInt(stream); // the header's continuation: nothing follows it yet
    if (!record::inOrder(stream) || elementCount < 0 || elementCount > kMaxCount ||
        !countFits(stream, lines, minLineBytes(elementCount)))
        return false;

    for (int i = 0; i < lines; ++i) InsertLine(i);
    for (int i = 0; i < lines; ++i) {
        TB[i] = readDouble(stream);
        P[i] = readDouble(stream);
        StepValues[i] = readDouble(stream);
        QList<double>& composition = Composition[i];
        for (int k = 0; k < 2 * elementCount; ++k) composition.append(readDouble(stream));
        ReferenceElements[i] = readInt(stream);
        SIM_DT[i] = readDouble(stream);
        SIM_ACT[i] = readDouble(stream);
        DISPLACEMENT[i] = readDouble(stream);
        EPS_DOT_PL[i] = readDouble(stream);
        EPS_DOT_EL[i] = readDouble(stream);
        for (int k = 0; k < 3; ++k) readInt(stream);
        FlagChain chain(stream);
        for (QList<double>* chained : {&TE, &ACC_EPS_EQU, &DYN_STRESS_LOAD, &ACC_EPS, &EPS_ELASTIC}) {
            if (!chain.next()) break;
            (*chained)[i] = readDouble(stream);
        }
        chain.close();
        if (!record::inOrder(stream)) return false;
    }

    const qint64 m = readInt(stream);
    if (!record::inOrder(stream) || !countFits(stream, m, 4)) return false;
    elementFlags.assign(static_cast<size_t>(m), 0);
    for (std::int32_t& flag : elementFlags) flag = readInt(stream);
    for (QList<QString>* texts : {&ReferencePhaseNames, &Comments}) {
        // Every text takes at least its length byte.
        const qint64 n = readInt(stream);
        if (!record::inOrder(stream) || !countFits(stream, n, 1)) return false;
        for (qint64 k = 0; k < n; ++k) {
            const QString text = readLatin1(stream);
            if (k < lines) (*texts)[static_cast<int>(k)] = text;
        }
    }
    readClosingFlag(stream);
    return record::inOrder(stream);
}
