// Result buffers of a Gibbs system: look-up, creation and the step-settings
// header that follows the active buffer.
#include "gibbs/CVXGibbs.h"

#include "phase/CVXPhase.h"

#include <cctype>
#include <cstring>

int CVXGibbs::GetBufferHandle(const char* name, bool exact) const
{
    if (!name || BufferNames.GetSize() == 0) return -1;
    const size_t length = std::strlen(name);
    int candidates = 0;
    int candidate = -1;
    int exactMatches = 0;
    int exactMatch = -1;
    for (int i = 0; i < BufferNames.GetSize(); ++i) {
        const char* bufferName = BufferNames[i].GetString();
        if (std::strlen(bufferName) < length) continue;
        bool prefix = true;
        for (size_t k = 0; k < length && prefix; ++k)
            prefix = std::toupper(static_cast<unsigned char>(name[k])) ==
                     std::toupper(static_cast<unsigned char>(bufferName[k]));
        if (!prefix) continue;
        ++candidates;
        candidate = i;
        if (std::strlen(bufferName) == length) {
            ++exactMatches;
            exactMatch = i;
        }
    }
    if (candidates == 1 && !exact) return candidate;
    return exactMatches == 1 ? exactMatch : -1;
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

    for (CVXPhase* phase = PhaseList.unchecked(); phase; phase = phase->Next.unchecked()) {
        CVXPhaseResultLines& lines = phase->BufferLineSets.emplace_back();
        lines.SetDimensions(phase->BufferLines.GetSiteValueCount(), phase->BufferLines.GetElementCount(),
                            phase->BufferLines.GetUnknownCount());
    }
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
    stepInWeightPercent = header.weightUnits;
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
