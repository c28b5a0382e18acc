// The stored lines of a phase: its rows of the calculation states and its
// records of the result buffers, kept parallel to the lines of its Gibbs
// system.
#include "phase/CVXPhase.h"

#include "gibbs/CVXGibbs.h"

#include <algorithm>

namespace {

bool isRecord(const std::vector<CVXPhaseResultLines>& sets, int buffer)
{
    return buffer >= 0 && buffer < static_cast<int>(sets.size());
}

// The header lengths of new rows from the phase as it is now.
void refreshCounts(CVXPhaseResultLines& lines, const CVXPhase& phase)
{
    const int elements = phase.Gibbs ? phase.Gibbs->Elements.GetSize() : phase.IsFixedElementType.GetSize();
    lines.SetDimensions(phase.y.Rows() * phase.y.Cols(), elements, static_cast<int>(phase.KinMgr.nucleusComposition.size()));
    lines.SetSoluteTrapCount(static_cast<int>(phase.KinMgr.fsd_traps.size()));
    lines.SetCouplePairCount(static_cast<int>(phase.KinMgr.couples_pairs.size()));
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

int CVXPhase::InsertStateLine(int row)
{
    refreshCounts(StateLines, *this);
    StateLines.InsertLine(row);
    return 1;
}

int CVXPhase::RemoveStateLine(int row) { return StateLines.RemoveLine(row); }

int CVXPhase::StoreStateLine(int row)
{
    StateLines.StoreLine(row, this);
    return 1;
}

int CVXPhase::LoadStateLine(int row)
{
    if (!StateLines.IsStored(row)) return 0;
    return StateLines.LoadLine(row, this);
}

int CVXPhase::SetBufferCount(int buffer)
{
    BufferLineSets.resize(static_cast<size_t>(std::max(buffer + 1, 0)));
    return 1;
}

int CVXPhase::StoreBufferLine(int buffer, int row)
{
    if (isRecord(BufferLineSets, buffer)) BufferLineSets[static_cast<size_t>(buffer)].StoreLine(row, this);
    return 1;
}

int CVXPhase::LoadBufferLine(int buffer, int row)
{
    if (!isRecord(BufferLineSets, buffer)) return 0;
    const CVXPhaseResultLines& lines = BufferLineSets[static_cast<size_t>(buffer)];
    if (!lines.IsStored(row)) return 0;
    return lines.LoadLine(row, this) != 0 ? 1 : 0;
}
