// Result buffers of a Gibbs system: look-up, creation, the step-settings
// header that follows the active buffer, storing lines in step order,
// clearing, thinning and removal.
#include "gibbs/CVXGibbs.h"

#include "app/CVX_coreApp.h"
#include "gibbs/for_each_phase.h"
#include "phase/CVXPhase.h"
#include "states/window_events.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

// The step-value window of clearing and thinning, with a small relative
// allowance so that values printed and read back still match.
struct StepRange
{
    double lo;
    double hi;
    bool Contains(double v) const { return lo <= v * 1.0000000001 && hi >= v / 1.0000000001; }
};

// A negative upper bound stands for the largest step value of the buffer, as
// a negative line index stands for the last line.
StepRange stepRange(const CVXGibbsResultLines& buffer, double a, double b)
{
    if (b < 0.0) {
        b = -std::numeric_limits<double>::infinity();
        for (double v : buffer.StepValues) b = std::max(b, v);
    }
    return {std::min(a, b), std::max(a, b)};
}

// The index of the name in the list: a unique candidate (a name the text is
// a prefix of, case ignored) unless exact, else the one exact match; -1 when
// the text is ambiguous or matches nothing.
int findName(const myCArray<CVXString>& names, const char* name, bool exact)
{
    const size_t length = std::strlen(name);
    int candidates = 0;
    int candidate = -1;
    int exactMatches = 0;
    int exactMatch = -1;
    for (int i = 0; i < names.GetSize(); ++i) {
        const char* listed = names[i].GetString();
        if (std::strlen(listed) < length) continue;
        bool prefix = true;
        for (size_t k = 0; k < length && prefix; ++k)
            prefix = std::toupper(static_cast<unsigned char>(name[k])) ==
                     std::toupper(static_cast<unsigned char>(listed[k]));
        if (!prefix) continue;
        ++candidates;
        candidate = i;
        if (std::strlen(listed) == length) {
            ++exactMatches;
            exactMatch = i;
        }
    }
    if (candidates == 1 && !exact) return candidate;
    return exactMatches == 1 ? exactMatch : -1;
}

// One line out of the buffer and out of every phase's record of it.
void removeLine(CVXGibbs& gibbs, int buffer, int line)
{
    gibbs.Buffers[buffer].RemoveLine(line);
    forEachPhase(gibbs, [buffer, line](CVXPhase& phase) { phase.RemoveBufferLine(buffer, line); });
}

// A phase created after some buffers gets their records first, each as long
// as its buffer (`lines` for the buffer being filled), up to `buffer`.
void addMissingLineSets(const CVXGibbs& gibbs, CVXPhase& phase, int buffer, int lines)
{
    while (static_cast<int>(phase.BufferLineSets.size()) <= buffer) {
        const int index = static_cast<int>(phase.BufferLineSets.size());
        phase.AddBufferLineSet(index, index == buffer ? lines : gibbs.Buffers[index].GetNumLines());
    }
}

} // namespace

int CVXGibbs::GetBufferHandle(const char* name, bool exact) const
{
    if (!name) return -1;
    return findName(BufferNames, name, exact);
}

int CVXGibbs::GetStateHandle(const char* name, bool exact) const
{
    if (!name) return -1;
    return findName(StateNames, name, exact);
}

bool CVXGibbs::IsValidStateHandle(int index) const
{
    if (index >= 0 && index < StateNames.GetSize()) return true;
    CVX_coreApp::instance().ReportErrorQString(QStringLiteral("Invalid handle for state-buffer: %1").arg(index));
    return false;
}

int CVXGibbs::CreateNewBuffer(const char* name)
{
    if (GetBufferHandle(name, true) >= 0) return -1;
    const int index = BufferNames.GetSize();
    BufferNames.SetAtGrow(index, CVXString(name));
    Buffers.append(CVXGibbsResultLines());
    ActiveBuffer = index;

    CVXGibbsResultLines& header = Buffers.last();
    header.stepType = 1;
    header.stepFlags = 4 | (CompositionUnit != 0 ? 2 : 0);
    header.stepElement = VacancyIndex == 0 ? 1 : 0;
    header.StepSolPhaseHandle.clear();
    header.StepParentT0PhaseHandle.clear();
    header.StepDepT0PhaseHandle.clear();
    header.t0StepValue = 0.0;
    header.rangeStart = rangeStart;
    header.rangeStop = rangeStop;
    header.stepWidth = 25.0;
    header.elementFlags.assign(static_cast<size_t>(Elements.GetSize()), 0);
    UpdateActiveBufferHeader(1);

    forEachPhase(*this, [&](CVXPhase& phase) { addMissingLineSets(*this, phase, index, 0); });
    vx::states::PostWindowEvent(vx::states::BuffersChanged, index);
    emit bufferNamesChanged();
    return index;
}

int CVXGibbs::UpdateActiveBufferHeader(int kind)
{
    if (ActiveBuffer < 0 || ActiveBuffer >= Buffers.size()) return 0;
    CVXGibbsResultLines& header = Buffers[ActiveBuffer];
    const bool scheil = (kind == 1 ? header.stepType : stepType) == 100;
    double& start = scheil ? scheilStartTemperature : rangeStart;
    double& stop = scheil ? scheilStopTemperature : rangeStop;
    double& width = scheil ? scheilStepWidth : stepWidth;
    CVXPhaseTracker& firstPhase = scheil ? ScheilDepPhaseHandle : StepSolPhaseHandle;
    if (kind == 2) {
        header.stepFlags = stepFlags;
        header.stepType = stepType;
        header.stepElement = stepElement;
        header.StepSolPhaseHandle = firstPhase.unchecked();
        header.StepParentT0PhaseHandle = StepParentT0PhaseHandle.unchecked();
        header.StepDepT0PhaseHandle = StepDepT0PhaseHandle.unchecked();
        header.t0StepValue = t0DfmOffsetValue;
        header.weightUnits = stepInWeightPercent;
        header.varyGlobalComposition = varyGlobalComposition;
        header.varyParaConstraints = varyParaConstraints;
        header.rangeStart = start;
        header.rangeStop = stop;
        header.stepWidth = width;
        header.fixedTemperature = stepTemperature;
        header.elementFlags.assign(backDiffusion.GetData(), backDiffusion.GetData() + backDiffusion.GetSize());
        return 1;
    }
    stepFlags = header.stepFlags;
    stepType = header.stepType;
    stepElement = header.stepElement;
    firstPhase = header.StepSolPhaseHandle.unchecked();
    StepParentT0PhaseHandle = header.StepParentT0PhaseHandle.unchecked();
    StepDepT0PhaseHandle = header.StepDepT0PhaseHandle.unchecked();
    t0DfmOffsetValue = header.t0StepValue;
    stepInWeightPercent = header.weightUnits != 0 ? 1 : 0;
    varyGlobalComposition = header.varyGlobalComposition;
    varyParaConstraints = header.varyParaConstraints;
    start = header.rangeStart;
    stop = header.rangeStop;
    width = header.stepWidth;
    stepTemperature = header.fixedTemperature;
    backDiffusion.SetSize(Elements.GetSize());
    for (int i = 0; i < backDiffusion.GetSize(); ++i)
        backDiffusion[i] = i < static_cast<int>(header.elementFlags.size()) ? header.elementFlags[static_cast<size_t>(i)] : 0;
    if (stepType == 2) {
        stepInCelsius = (stepFlags & 4) != 0 ? 1 : 0;
        SetTemperature(header.fixedTemperature + (stepInCelsius ? 273.15 : 0.0), true);
    }
    return 1;
}

int CVXGibbs::SelectBuffer(int index)
{
    ActiveBuffer = index;
    if (index < 0 || index >= Buffers.size()) {
        CVX_coreApp::instance().ReportError("*Error* Invalid Buffer-Handle");
        return 0;
    }
    UpdateActiveBufferHeader(1);
    vx::states::PostWindowEvent(vx::states::BufferListChanged, index);
    return 1;
}

int CVXGibbs::RemoveBuffer(int index)
{
    if (index < 0 || index >= Buffers.size()) return 0;
    Buffers.removeAt(index);
    BufferNames.RemoveAt(index);
    emit bufferNamesChanged();
    forEachPhase(*this, [index](CVXPhase& phase) { phase.RemoveBufferLineSet(index); });
    const int selected = index == Buffers.size() ? index - 1 : index;
    vx::states::PostWindowEvent(vx::states::BuffersChanged, selected);
    SelectBuffer(selected);
    return 1;
}

int CVXGibbs::StoreStateInBufferLine(int buffer, const char* comment, bool sorted, bool append)
{
    if (buffer < 0 || buffer >= Buffers.size()) return 0;
    CVXGibbsResultLines& lines = Buffers[buffer];
    const int n = lines.GetNumLines();
    int row = 0;
    bool replace = false;
    if (append) {
        row = n;
    } else if (sorted) {
        // From the end backwards: a step value not below the last one is placed
        // after a single comparison.
        int k = n - 1;
        while (k >= 0 && !(lines.StepValues[k] <= stepValue)) --k;
        if (k >= 0) {
            const double tolerance = stepValue == 0.0 ? 1e-8 : 1e-8 * std::fabs(stepValue);
            replace = std::fabs(lines.StepValues[k] - stepValue) <= tolerance;
            row = replace ? k : k + 1;
        }
    }
    if (!replace) lines.InsertLine(row);
    lines.stepType = stepType;
    lines.StoreLine(row, *this);
    lines.StepValues[row] = stepValue;
    if (comment) lines.Comments[row] = QString::fromLatin1(comment);

    const int numElements = Elements.GetSize();
    forEachPhase(*this, [&](CVXPhase& phase) {
        addMissingLineSets(*this, phase, buffer, n);
        CVXPhaseResultLines& record = phase.BufferLineSets[static_cast<size_t>(buffer)];
        if (!replace) {
            record.SetDimensions(phase.GetNumSublattices() * std::max(phase.MaxConstituents, 0), numElements,
                                 record.GetUnknownCount());
            record.SetSoluteTrapCount(phase.KinMgr.GetNumSoluteTraps());
            record.SetCouplePairCount(phase.KinMgr.GetNumCoupledPairs());
            record.InsertLine(row);
        }
        record.StoreLine(row, phase);
    });
    ActiveState = row;
    return 1;
}

int CVXGibbs::ClearBufferContent(int buffer)
{
    if (buffer < 0 || buffer >= Buffers.size()) return 0;
    Buffers[buffer].RemoveAllLines();
    forEachPhase(*this, [buffer](CVXPhase& phase) { phase.ClearBufferLineSet(buffer); });
    emit bufferDataChanged();
    vx::states::PostWindowEvent(vx::states::CoreBufferChanged, buffer);
    return 1;
}

int CVXGibbs::ClearBufferRecords(int buffer, double from, double to)
{
    if (buffer < 0 || buffer >= Buffers.size()) return 0;
    CVXGibbsResultLines& lines = Buffers[buffer];
    const StepRange range = stepRange(lines, from, to);
    int removed = 0;
    for (int row = 0; row < lines.GetNumLines();) {
        if (!range.Contains(lines.StepValues[row])) {
            ++row;
            continue;
        }
        removeLine(*this, buffer, row);
        ++removed;
    }
    if (removed > 0) {
        emit bufferDataChanged();
        vx::states::PostWindowEvent(vx::states::CoreBufferChanged, buffer);
    }
    return removed;
}

int CVXGibbs::ClearBufferRecordsIndex(int buffer, int from, int to)
{
    if (buffer < 0 || buffer >= Buffers.size()) return 0;
    const int n = Buffers[buffer].GetNumLines();
    if (to < 0) to = n - 1;
    if (from < 0 || from >= n || to < 0 || to >= n) return 0;
    const int first = std::min(from, to);
    const int count = std::abs(from - to) + 1;
    for (int i = 0; i < count; ++i) removeLine(*this, buffer, first);
    emit bufferDataChanged();
    vx::states::PostWindowEvent(vx::states::CoreBufferChanged, buffer);
    return count;
}

int CVXGibbs::ReduceBufferRecords(int buffer, double from, double to)
{
    if (buffer < 0 || buffer >= Buffers.size()) return 0;
    CVXGibbsResultLines& lines = Buffers[buffer];
    const StepRange range = stepRange(lines, from, to);
    int removed = 0;
    bool keep = true;
    // The first and the last line always stay.
    for (int row = 1; row < lines.GetNumLines() - 1;) {
        if (!range.Contains(lines.StepValues[row])) {
            ++row;
        } else if (lines.Comments[row].contains(QLatin1String("- PP -"))) {
            keep = false;
            ++row;
        } else if (keep) {
            keep = false;
            ++row;
        } else {
            removeLine(*this, buffer, row);
            ++removed;
            keep = true;
        }
    }
    if (removed > 0) {
        emit bufferDataChanged();
        vx::states::PostWindowEvent(vx::states::CoreBufferChanged, buffer);
    }
    return removed;
}

int CVXGibbs::RemoveBufferRecord(int buffer, int line)
{
    if (buffer < 0 || buffer >= Buffers.size() || line < 0 || line >= Buffers[buffer].GetNumLines()) return 0;
    removeLine(*this, buffer, line);
    emit bufferDataChanged();
    vx::states::PostWindowEvent(vx::states::CoreBufferChanged, buffer);
    return 1;
}

double CVXGibbs::GetLastBufferLineStepValue() const
{
    if (ActiveBuffer < 0 || ActiveBuffer >= Buffers.size()) return 0.0;
    const CVXGibbsResultLines& lines = Buffers[ActiveBuffer];
    return lines.GetNumLines() > 0 ? lines.StepValues.last() : 0.0;
}

