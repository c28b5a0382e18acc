#include "states/CVXPhaseResultLines.h"

#include "phase/CVXPhase.h"

#include <algorithm>

void CVXPhaseResultLines::SetDimensions(int siteValues, int elements, int unknowns)
{
    siteValues_ = std::max(siteValues, 0);
    elements_ = std::max(elements, 0);
    unknowns_ = std::max(unknowns, 0);
}

bool CVXPhaseResultLines::IsStored(int row) const { return row >= 0 && row < GetNumLines() && lines_[static_cast<size_t>(row)].stored; }

void CVXPhaseResultLines::InsertLine(int row)
{
    if (row < 0) row = 0;
    // A row past the end grows the lines up to it.
    if (row > GetNumLines()) lines_.resize(static_cast<size_t>(row));
    lines_.insert(lines_.begin() + row, CVXPhaseLineValues());
}

void CVXPhaseResultLines::RemoveLine(int row)
{
    if (row >= 0 && row < GetNumLines()) lines_.erase(lines_.begin() + row);
}

void CVXPhaseResultLines::RemoveAllLines() { lines_.clear(); }

bool CVXPhaseResultLines::StoreLine(int row, const CVXPhase& phase)
{
    if (row < 0 || row >= GetNumLines()) return false;
    CVXPhaseLineValues& line = lines_[static_cast<size_t>(row)];
    line.stored = true;
    line.flags = static_cast<std::int32_t>(phase.flags);
    line.amount = phase.f;
    line.gm = phase.gm;
    line.siteColumns = phase.y.Cols();
    const int sites = std::min(siteValues_, phase.y.Rows() * phase.y.Cols());
    line.siteFractions.assign(phase.y.Data(), phase.y.Data() + sites);
    const int elements = std::min(elements_, phase.x.GetSize());
    line.moleFractions.assign(phase.x.GetData(), phase.x.GetData() + elements);
    line.unknowns.assign(static_cast<size_t>(unknowns_), 0.0);
    for (int k = 0; k < unknowns_ && k < phase.UnknownPosition.Cols() && phase.UnknownPosition.Rows() >= 2; ++k) {
        const int s = phase.UnknownPosition(0, k);
        const int c = phase.UnknownPosition(1, k);
        if (s >= 0 && s < phase.y.Rows() && c >= 0 && c < phase.y.Cols()) line.unknowns[static_cast<size_t>(k)] = phase.y(s, c);
    }
    line.soluteTraps.assign(static_cast<size_t>(soluteTraps_), 0.0);
    line.couplePairs.assign(static_cast<size_t>(couplePairs_), 0.0);
    return true;
}

int CVXPhaseResultLines::LoadLine(int row, CVXPhase& phase, bool keepFlags) const
{
    if (!IsStored(row)) return 0;
    const CVXPhaseLineValues& line = lines_[static_cast<size_t>(row)];
    const int sites = static_cast<int>(line.siteFractions.size());
    if (sites > phase.y.Rows() * phase.y.Cols() || line.siteColumns != phase.y.Cols() ||
        static_cast<int>(line.moleFractions.size()) > phase.x.GetSize())
        return 0;
    if (!keepFlags) phase.flags = static_cast<std::uint32_t>(line.flags);
    phase.f = line.amount;
    phase.gm = line.gm;
    std::copy(line.siteFractions.begin(), line.siteFractions.end(), phase.y.Data());
    std::copy(line.moleFractions.begin(), line.moleFractions.end(), phase.x.GetData());
    return 1;
}
