#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CVXPhase;

// The phase's own values in one stored line.
struct CVXPhaseLineValues
{
    bool stored = false;
    std::int32_t flags = 0;
    double amount = 0.0; // f
    double gm = 0.0;
    std::int32_t siteColumns = 0;      // constituents per sublattice row
    std::vector<double> siteFractions; // sublattice rows times constituents
    std::vector<double> moleFractions; // per element
    std::vector<double> unknowns;      // per unknown
    std::vector<double> soluteTraps;   // per solute trap
    std::vector<double> couplePairs;   // per coupled pair
};

// A phase's lines for one result buffer or for the calculation states,
// parallel to the lines of the system's record.
class CVXPhaseResultLines
{
public:
    // The three sizes of a line; lines stored before keep their own sizes.
    void SetDimensions(int siteValues, int elements, int unknowns);
    void SetSoluteTrapCount(int count) { soluteTraps_ = count > 0 ? count : 0; }
    void SetCouplePairCount(int count) { couplePairs_ = count > 0 ? count : 0; }
    int GetSiteValueCount() const { return siteValues_; }
    int GetElementCount() const { return elements_; }
    int GetUnknownCount() const { return unknowns_; }

    int GetNumLines() const { return static_cast<int>(lines_.size()); }
    bool IsStored(int row) const;
    const CVXPhaseLineValues& GetLine(int row) const { return lines_.at(static_cast<std::size_t>(row)); }

    // An empty line at the row; a row past the end first grows the lines up to it.
    void InsertLine(int row);
    void RemoveLine(int row);
    void RemoveAllLines();

    // The phase's values into the row, sized by the current dimensions; false
    // for a row outside the lines.
    bool StoreLine(int row, const CVXPhase& phase);
    // The row's values into the phase. 0 when the row is missing or was never
    // stored, or when a stored count exceeds the phase's; 1 otherwise.
    // keepFlags leaves the phase's status bits as they are.
    int LoadLine(int row, CVXPhase& phase, bool keepFlags = false) const;

private:
    int siteValues_ = 0;
    int elements_ = 0;
    int unknowns_ = 0;
    int soluteTraps_ = 0;
    int couplePairs_ = 0;
    std::vector<CVXPhaseLineValues> lines_;
};
