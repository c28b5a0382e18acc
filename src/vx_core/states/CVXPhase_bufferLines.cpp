// The per-buffer line records of a phase, kept parallel to the buffers and
// buffer lines of its Gibbs system.
#include "phase/CVXPhase.h"

namespace {

bool isRecord(const std::vector<CVXPhaseResultLines>& sets, int buffer)
{
    return buffer >= 0 && buffer < static_cast<int>(sets.size());
}

} // namespace

void CVXPhase::AddBufferLineSet(int buffer, int lines)
{
    if (buffer < 0 || buffer > static_cast<int>(BufferLineSets.size())) return;
    CVXPhaseResultLines record;
    record.SetDimensions(BufferLines.GetSiteValueCount(), BufferLines.GetElementCount(), BufferLines.GetUnknownCount());
    record.SetSoluteTrapCount(KinMgr.GetNumSoluteTraps());
    record.SetCouplePairCount(KinMgr.GetNumCoupledPairs());
    for (int row = 0; row < lines; ++row) record.InsertLine(row);
    BufferLineSets.insert(BufferLineSets.begin() + buffer, std::move(record));
}

void CVXPhase::ClearBufferLineSet(int buffer)
{
    if (isRecord(BufferLineSets, buffer)) BufferLineSets[static_cast<size_t>(buffer)].RemoveAllLines();
}

void CVXPhase::RemoveBufferLine(int buffer, int line)
{
    if (isRecord(BufferLineSets, buffer)) BufferLineSets[static_cast<size_t>(buffer)].RemoveLine(line);
}

void CVXPhase::RemoveBufferLineSet(int buffer)
{
    if (!isRecord(BufferLineSets, buffer)) return;
    ClearBufferLineSet(buffer);
    BufferLineSets.erase(BufferLineSets.begin() + buffer);
}
