#include "states/CVXGibbsResultLines.h"

#include "gibbs/CVXGibbs.h"
#include "phase/CVXPhase.h"
#include "states/result_lines_stream.h"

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
    gibbs.UpdateComposition(2);
    return 1;
}

bool CVXGibbsResultLines::Write(ChunkedDataStream& stream) const
{
    using namespace vx::states::stream;
    QDataStream& out = *stream.stream;
    out << numLines << reserved << stepFlags << stepType << stepElement;
    for (const common::null::Tracker<CVXPhase>* tracker :
         {&StepSolPhaseHandle, &StepParentT0PhaseHandle, &StepDepT0PhaseHandle}) {
        const CVXString name(tracker->unchecked() ? tracker->unchecked()->GetName(0).toLatin1().constData() : "");
        name.Write(stream);
    }
    out << t0StepValue << elementCount << weightUnits << varyGlobalComposition << varyParaConstraints << rangeStart
        << rangeStop << stepWidth << fixedTemperature;
    writeValues(out, elementFlags);
    for (const QList<double>* list : ValueLists()) writeValues(out, std::vector<double>(list->begin(), list->end()));
    out << static_cast<std::int32_t>(Composition.size());
    for (const QList<double>& composition : Composition)
        writeValues(out, std::vector<double>(composition.begin(), composition.end()));
    writeValues(out, std::vector<std::int32_t>(ReferenceElements.begin(), ReferenceElements.end()));
    for (const QList<QString>* texts : {&ReferencePhaseNames, &Comments}) {
        out << static_cast<std::int32_t>(texts->size());
        for (const QString& text : *texts) CVXString(text.toUtf8().constData()).Write(stream);
    }
    return out.status() == QDataStream::Ok;
}

bool CVXGibbsResultLines::Read(ChunkedDataStream& stream, CVXGibbs* gibbs)
{
    using namespace vx::states::stream;
    namespace rec = core::expr::record;
    CVXGibbsResultLines in;
    in.numLines = rec::read<std::int32_t>(stream);
    in.reserved = rec::read<std::int32_t>(stream);
    in.stepFlags = rec::read<std::int32_t>(stream);
    in.stepType = rec::read<std::uint32_t>(stream);
    in.stepElement = rec::read<std::int32_t>(stream);
    if (!rec::inOrder(stream) || in.numLines < 0) return fail(stream);
    for (common::null::Tracker<CVXPhase>* tracker :
         {&in.StepSolPhaseHandle, &in.StepParentT0PhaseHandle, &in.StepDepT0PhaseHandle}) {
        CVXString name;
        if (!name.Read(stream)) return false;
        if (gibbs && !name.IsEmpty()) *tracker = gibbs->GetPhaseHandleByName(name.GetString(), true).unchecked();
    }
    in.t0StepValue = rec::read<double>(stream);
    in.elementCount = rec::read<std::int32_t>(stream);
    in.weightUnits = rec::read<std::int32_t>(stream);
    in.varyGlobalComposition = rec::read<std::int32_t>(stream);
    in.varyParaConstraints = rec::read<std::int32_t>(stream);
    in.rangeStart = rec::read<double>(stream);
    in.rangeStop = rec::read<double>(stream);
    in.stepWidth = rec::read<double>(stream);
    in.fixedTemperature = rec::read<double>(stream);
    if (!rec::inOrder(stream) || in.elementCount < 0) return fail(stream);
    if (!readValues(stream, in.elementFlags)) return false;
    std::vector<double> values;
    for (QList<double>* list : in.ValueLists()) {
        if (!readValues(stream, values)) return false;
        *list = QList<double>(values.begin(), values.end());
    }
    // Each composition list takes at least its 4-byte count.
    const qint64 lines = rec::readCount(stream, 4);
    if (lines < 0) return false;
    for (qint64 i = 0; i < lines; ++i) {
        if (!readValues(stream, values)) return false;
        in.Composition.append(QList<double>(values.begin(), values.end()));
    }
    std::vector<std::int32_t> references;
    if (!readValues(stream, references)) return false;
    in.ReferenceElements = QList<std::int32_t>(references.begin(), references.end());
    for (QList<QString>* texts : {&in.ReferencePhaseNames, &in.Comments}) {
        const qint64 n = rec::readCount(stream, 1);
        if (n < 0) return false;
        for (qint64 i = 0; i < n; ++i) {
            CVXString text;
            if (!text.Read(stream)) return false;
            texts->append(QString::fromUtf8(text.GetString()));
        }
    }
    // Every per-line list must have the line count as length.
    const int n = in.TB.size();
    bool parallel = n == in.numLines && in.Composition.size() == n && in.ReferenceElements.size() == n &&
                    in.ReferencePhaseNames.size() == n && in.Comments.size() == n;
    for (const QList<double>* list : in.ValueLists()) parallel = parallel && list->size() == n;
    if (!parallel) return fail(stream);
    *this = in;
    return true;
}
